#pragma once

#include <QDialog>

class DateInput;
class QLineEdit;
class QPushButton;
class TdmPublic;

// "新建报表": names the report a wage run will fill and makes its row.
class TfrmMonthSalary : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMonthSalary(QWidget* parent = nullptr);

    // 确定: an empty name is refused; otherwise the report row is made and
    // the dialog closes with OK.
    void btnOkClick();
    // The report made, 0 while none.
    qint64 reportId() const { return m_reportId; }

    QLineEdit* edtName = nullptr;
    DateInput* dtpCreate = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TdmPublic& m_dm;
    qint64 m_reportId = 0;
};
