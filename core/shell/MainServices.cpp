/*
 * Implements each MainServices function by opening the matching dialog or starting the matching
 * maintenance command. The password and user dialogs open only while dmPublic exists. Login turns
 * the dialog's own result into the MainServices::LoginResult the main window uses.
 */
#include "core/shell/MainServices.h"

#include "core/accounts/PassDlg.h"
#include "core/accounts/Pwd.h"
#include "core/accounts/UserSetup.h"
#include "core/maintenance/MaintenanceDialogs.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

namespace MainServices {

std::optional<LoginResult> login(QWidget* parent, int mode) {
    ::LoginResult result;
    // The int mode is cast straight to LoginMode. A false return from RunLogin means the dialog
    // was cancelled and gives nullopt; otherwise account and rights are copied field by field into
    // the namespace's own LoginResult.
    if (!RunLogin(static_cast<LoginMode>(mode), parent, &result))
        return std::nullopt;
    return LoginResult{result.account, result.rights};
}

void changePassword(QWidget* parent) {
    // Without the shared database module, the dialog is not opened at all and nothing is reported.
    if (!dmPublic)
        return;
    TfrmPwd dialog(parent);
    ModalRunner::exec(dialog);
}

void userSetup(QWidget* parent) {
    if (!dmPublic)
        return;
    TfrmUserSetup dialog(parent);
    ModalRunner::exec(dialog);
}

void initialiseData(QWidget* parent) {
    RunInitialiseCommand(parent);
}

void backupData(QWidget* parent) {
    RunBackupCommand(parent);
}

void restoreData(QWidget* parent, const std::function<bool()>& closeWindows) {
    RunRestoreCommand(parent, closeWindows);
}

void shrinkData(QWidget* parent) {
    RunShrinkCommand(parent);
}

} // namespace MainServices
