#pragma once

#include "staff/WageRange.h"

#include <QDialog>
#include <QList>
#include <optional>

class DateInput;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class TdmPublic;

// One entry of an object list: an organisation (its staff are the numbers
// beginning with its ID) or one employee (exact).
struct MangeRec {
    QString id;
    QString name;
    bool exact = false;
};

// "设置计算工资范围": the object, algorithm, sales period and steps of one wage
// run, starting from the last run's choices.
class TfrmQryWages : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQryWages(QWidget* parent = nullptr);

    // The chosen range, after OK; it is also written to tabNetMsg 10 to 19.
    // Nothing (and nothing written) when no object is selected.
    std::optional<WageRange> GetWageRange();

    const QList<MangeRec>& entries() const { return m_entries; }
    // The memo's three lines as shown.
    QString memoText() const;
    // The summary in the pickers' own order.
    QString summaryText() const;

    QComboBox* cbObject = nullptr;
    QComboBox* cbAlgorithm = nullptr;
    DateInput* dtpStart = nullptr; // "某日之后："
    DateInput* dtpEnd = nullptr;   // "某日之前："
    QCheckBox* ckInitialise = nullptr;
    QCheckBox* ckSales = nullptr;
    QCheckBox* ckAlgorithm = nullptr;
    QPlainTextEdit* mmChoice = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void fillObjects();
    void fillAlgorithms();
    void restore();
    void writeMemo();

    TdmPublic& m_dm;
    QList<MangeRec> m_entries;
    bool m_loading = true;
};
