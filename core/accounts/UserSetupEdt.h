#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The account editor of user management; the caller gives the title. For a
// change, originalAccount is the name the account had when the editor opened.
class TFrmUserSetup_Edt : public QDialog {
    Q_OBJECT
public:
    explicit TFrmUserSetup_Edt(bool isNew, const QString& originalAccount = {},
                               QWidget* parent = nullptr);

    QLineEdit* edtAcct = nullptr;
    QLineEdit* edtPwd = nullptr;
    QLineEdit* edtRemark = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private slots:
    void btnOkClick();

private:
    bool m_isNew;
    QString m_original;
};
