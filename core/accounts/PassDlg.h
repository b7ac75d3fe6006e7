#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// How the main window asks for a login: at start-up, to change user, or to
// unlock the locked window (same account, no way out but its password).
enum class LoginMode { Startup = 0, Relogin = 1, Unlock = 2 };

// The login dialog "用户登录".
class TPassDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPassDlg(LoginMode mode, QWidget* parent = nullptr);

    // After OK: the account as stored and its rights string (tabPower.Qx).
    QString account() const { return m_account; }
    QString rights() const { return m_rights; }
    int failures() const { return m_failures; }

    QLineEdit* edtUser = nullptr;
    QLineEdit* edtPwd = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    // Cancel, Esc and the close box: unlock cannot be left this way; the other
    // modes ask first, unless three tries have already failed.
    void reject() override;

private slots:
    void btnOkClick();

private:
    LoginMode m_mode;
    int m_failures = 0;
    QString m_account;
    QString m_rights;
};

struct LoginResult {
    QString account;
    QString rights; // "code,code," as stored
};

// Shows the login dialog in the mode. On OK sets CurAcct, fills the result and
// returns true; false when it was cancelled or three tries failed.
bool RunLogin(LoginMode mode, QWidget* parent = nullptr, LoginResult* result = nullptr);

// The account last logged in on this machine.
QString ReadLastUser();
// Remembers it; a settings file that cannot be written is no failure of the login.
void WriteLastUser(const QString& account);
