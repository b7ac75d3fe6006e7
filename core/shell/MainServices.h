#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// What the main window asks of the login, user and maintenance windows. Each
// is one small function, so the main window does not depend on how those
// windows are built.
namespace MainServices {

struct LoginResult {
    QString account;
    QString rights;
};

// The login dialog in mode 0 (start-up), 1 (re-login) or 2 (unlock); nothing
// when it was cancelled.
std::optional<LoginResult> login(QWidget* parent, int mode);
void changePassword(QWidget* parent);
void userSetup(QWidget* parent);

void initialiseData(QWidget* parent);
void backupData(QWidget* parent);
void restoreData(QWidget* parent, const std::function<bool()>& closeWindows);
void shrinkData(QWidget* parent);

} // namespace MainServices
