#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QStringList>

class DateInput;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QTableWidget;

// "账龄分析": the age limits of one run, the cut-off date and the suppliers
// or clients to analyse. The limits edited here are for this run only; the
// account set's own limits stay as they are.
class TfrmBillAge : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBillAge(QWidget* parent = nullptr);

    void SetMode(bool payable);
    bool payable() const { return m_payable; }

    void LoadLimits();
    // "yyyy-mm-dd --> yyyy-mm-dd" counted back from the cut-off; "从前" for -1.
    QString RangeText(int limit, int previous) const;
    void RefreshRanges();
    // Takes the row's typed limit when it keeps the limits in order, else
    // shows the old one again; false when refused.
    bool CheckLimit(int row);
    void LoadTypes();
    void LoadParties(qint64 typeId);
    void SelectAll(bool ticked);
    void btnEdtYesClick();
    void SetCutOff(const QDate& day);

    // What the caller reads after OK.
    QList<qint64> chosenIds() const;
    QStringList chosenNames() const;
    QStringList rangeTexts() const;
    QStringList limitTexts() const;
    QDateTime cutOff() const { return m_cutOff; }
    int limit(int row) const { return m_limits[row]; }

    QTableWidget* sgAgeDef = nullptr;
    QListWidget* chkListBox = nullptr;
    QComboBox* cboxType = nullptr;
    DateInput* dtpBillAge = nullptr;
    QPushButton* btnEdtYes = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAll = nullptr;
    QPushButton* btnClear = nullptr;
    QGroupBox* gbLimits = nullptr;
    QGroupBox* gbParties = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dtpBillAgeChange();
    void writeRange(int row);

    bool m_payable = false;
    bool m_writing = false;
    QDateTime m_cutOff;
    QDate m_lastSeen;
    int m_limits[11] = {};
    QList<qint64> m_partyIds;
    QList<qint64> m_typeIds;
};
