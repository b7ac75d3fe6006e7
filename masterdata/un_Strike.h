#pragma once

#include "masterdata/StrikeRules.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "…红字反冲": reverses one document in red ink. The list window sets the
// mode and the bill number, shows it modally and reloads when it returns OK.
class Tfm_Strike : public QDialog {
    Q_OBJECT
public:
    explicit Tfm_Strike(QWidget* parent = nullptr);

    Q_INVOKABLE void SetMode(int mode);
    static QString GetStrikeCaption(int mode);
    void setBillNo(const QString& billNo);

    // "确定": asks, checks, reverses (tried again whole when the server ends it
    // to break a deadlock); closes with OK only after a complete reversal.
    bool DoStrike(int mode);
    bool CheckInput();

    int mode() const { return m_mode; }
    QString lastSerial() const { return m_serial; }

    QLineEdit* edtBillNo = nullptr;
    QDateEdit* dtpStrikeDate = nullptr; // at its minimum it shows empty
    QComboBox* cbMan = nullptr;
    QPlainTextEdit* memRemark = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    static constexpr int RemarkLimit = 50;

private:
    void loadStaff();
    // After a failed reversal was rolled back: why, or "反冲失败…".
    void explainFailure(int mode, const QString& billNo, const StrikeRules::StrikeOutcome& outcome);
    void sayFailed();

    int m_mode = 0;
    QString m_serial;
};
