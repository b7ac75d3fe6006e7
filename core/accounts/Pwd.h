#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// "修改用户密码": the logged-in account (CurAcct) changes its own password.
class TfrmPwd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPwd(QWidget* parent = nullptr);

    QLineEdit* edtOld = nullptr;
    QLineEdit* edtNew = nullptr;
    QLineEdit* edtConfirm = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private slots:
    void btnOkClick();
};
