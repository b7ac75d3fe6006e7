#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The electronic signature "电子署名": an account and its password confirm who
// approves. After OK the caller takes the signer from signer().
class TfrmSign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSign(QWidget* parent = nullptr);

    QString signer() const { return m_signer; }

    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPwd = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private slots:
    void btnOkClick();

private:
    int m_failures = 0;
    QString m_signer;
};
