/*
 * Entry points for login, password change, user setup and data maintenance. Each opens a modal
 * dialog or hands off to a maintenance routine. Password change and user setup do nothing while
 * dmPublic is null.
 */
#include "core/MainServices.h"

#include "core/AccountSetClear.h"
#include "core/MaintenanceDialogs.h"
#include "core/PassDlg.h"
#include "core/Prompt.h"
#include "core/PublicDBUnit.h"
#include "core/Pwd.h"
#include "core/UserSetup.h"

namespace MainServices {

// The int mode is cast to LoginMode, and the global result is mapped into this namespace's own
// LoginResult. Cancel or failure gives nullopt.
std::optional<LoginResult> login(QWidget* parent, int mode) {
    ::LoginResult result;
    if (!RunLogin(static_cast<LoginMode>(mode), parent, &result))
        return std::nullopt;
    return LoginResult{result.account, result.rights};
}

void changePassword(QWidget* parent) {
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
    Q_UNUSED(parent);
    // Clearing runs only after a yes answer. A null dmPublic is reported the same way as a failed
    // clear.
    if (!Prompt::askYesNo(QStringLiteral("初始化之前请备份数据，是否初始化?"), QStringLiteral("警告")))
        return;
    if (dmPublic && ClearData(*dmPublic))
        Prompt::information(QStringLiteral("数据初始化成功！"), QStringLiteral("系统提示！"));
    else
        Prompt::warning(QStringLiteral("数据库初始化失败！请与软件供应商联系！"));
}

void backupData(QWidget* parent) { RunBackupCommand(parent); }

void restoreData(QWidget* parent) { RunRestoreCommand(parent); }

void shrinkData(QWidget* parent) { RunShrinkCommand(parent); }

} // namespace MainServices
