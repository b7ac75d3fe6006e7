/*
 * Runs the System menu's database commands as user-facing steps around DatabaseMaintenance. Each
 * command builds a short-lived DatabaseMaintenance on the global dmPublic, does its work under a
 * WaitCursor, and turns the result into a prompt. Backup, restore and shrink all begin with
 * ChooseBackupFile, which opens in the set's backup folder. Restore keeps a fixed order: choose
 * the file, check it, confirm, close the windows, then restore. A refused file, a No answer or a
 * window that will not close therefore leaves the data untouched.
 */
#include "core/maintenance/MaintenanceDialogs.h"

#include "core/maintenance/DatabaseMaintenance.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/BusyWork.h"

#include <QApplication>
#include <QFileDialog>

namespace {

// Title of every success notice, and of the failure warnings of restore and shrink; initialise and
// backup failures use Prompt::DefaultTitle instead.
const QString NoticeTitle = QStringLiteral("系统提示！");

} // namespace

// Returns the first selected path, or nullopt on cancel or an empty selection. In Save mode the
// dialog proposes today's dated name, and the default suffix adds DAT to a typed name that has no
// suffix.
std::optional<QString> ChooseBackupFile(QWidget* parent, BackupFileMode mode) {
    const bool saving = mode == BackupFileMode::Save;
    QFileDialog dialog(parent, saving ? QStringLiteral("数据库备份！") : QStringLiteral("打开"),
                       DatabaseMaintenance::backupFolder(*dmPublic),
                       QStringLiteral("数据库备份文件 (*.dat)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QStringLiteral("DAT"));
    if (saving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(DatabaseMaintenance::proposedBackupName(QDate::currentDate()));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

bool RunInitialiseCommand(QWidget* /*parent*/) {
    PromptRequest question{QStringLiteral("警告"),
                           QStringLiteral("初始化之前请备份数据，是否初始化?"),
                           PromptIcon::Question, PromptButtons::YesNo};
    // No is the default, so pressing Enter alone does not empty the set.
    question.defaultNo = true;
    if (Prompt::show(question) != PromptAnswer::Yes)
        return false;
    // The inner block ends before the prompt: the wait cursor and the maintenance object are gone
    // while the message shows.
    bool done = false;
    {
        WaitCursor wait;
        DatabaseMaintenance maintenance(*dmPublic);
        done = maintenance.initialise();
    }
    if (done)
        Prompt::information(QStringLiteral("数据初始化成功！"), NoticeTitle);
    else
        Prompt::warning(QStringLiteral("数据库初始化失败！请与软件供应商联系！"),
                        Prompt::DefaultTitle);
    return done;
}

bool RunBackupCommand(QWidget* parent) {
    const std::optional<QString> path = ChooseBackupFile(parent, BackupFileMode::Save);
    if (!path)
        return false;
    // Same scoping as in initialise: the wait cursor is released before the result is reported.
    bool done = false;
    {
        WaitCursor wait;
        DatabaseMaintenance maintenance(*dmPublic);
        done = maintenance.backup(*path);
    }
    if (done)
        Prompt::information(QStringLiteral("数据备份成功！"), NoticeTitle);
    else
        Prompt::warning(QStringLiteral("数据库备份失败！请与软件供应商联系！"),
                        Prompt::DefaultTitle);
    return done;
}

namespace {

// Shown for NotOurs and for any check result that has no text of its own in refusalText.
const QString NotABackupText =
    QStringLiteral("所选文件不是本系统的数据库备份文件，数据库未作任何改动！");
const QString RestoreFailedText = QStringLiteral("数据库恢复失败！请与软件供应商联系！");
// The data is the backup's, but not all of this version's schema could be made
// on it: plain success would be untrue.
const QString RestoredNotWholeText =
    QStringLiteral("数据库已恢复，但有索引未能建立（多为备份中的单据号重复），原因已记入错误日志 "
                   "Bak.Txt。修正之前，每次打开帐套都会重新检查。");

// Why a file is not restored, in the user's words; nothing has been changed.
QString refusalText(DatabaseMaintenance::BackupCheck check, Backend openSet) {
    using Check = DatabaseMaintenance::BackupCheck;
    // Unreadable reuses the general restore-failure text, since the file could not be examined at
    // all; NotOurs and Ours fall through to the not-a-backup text.
    switch (check) {
    case Check::OtherBackend:
        return openSet == Backend::SQLite
                   ? QStringLiteral("所选文件是PostgreSQL帐套的备份文件，不能恢复到当前的SQLite帐"
                                    "套，数据库未作任何改动！")
                   : QStringLiteral("所选文件是SQLite帐套的备份文件，不能恢复到当前的PostgreSQL帐"
                                    "套，数据库未作任何改动！");
    case Check::OwnDatabase:
        return QStringLiteral("所选文件就是当前帐套正在使用的数据库文件，不能用它恢复，数据库未作任"
                              "何改动！");
    case Check::WithoutLog:
        return QStringLiteral("所选文件是一个正在使用的数据库文件的副本，缺少它的日志文件（-wal），"
                              "其中的数据可能不完整，数据库未作任何改动！请用\"数据备份...\"制作"
                              "备份文件。");
    case Check::Unreadable:
        return RestoreFailedText;
    case Check::NotOurs:
    case Check::Ours:
        break;
    }
    return NotABackupText;
}

} // namespace

bool RunRestoreCommand(QWidget* parent, const std::function<bool()>& closeWindows) {
    const std::optional<QString> path = ChooseBackupFile(parent, BackupFileMode::Open);
    if (!path)
        return false;
    DatabaseMaintenance maintenance(*dmPublic);
    // Read before anything else, so a refusal can name the open set's backend, for example a
    // PostgreSQL backup offered to a SQLite set.
    const Backend openSet = dmPublic->acnDB.backend();
    // Anything but Ours stops here with nothing changed. Unreadable is reported under the notice
    // title as a failure; the other refusals use the default title.
    DatabaseMaintenance::BackupCheck check = DatabaseMaintenance::BackupCheck::NotOurs;
    {
        WaitCursor wait;
        check = maintenance.checkBackup(*path);
    }
    if (check != DatabaseMaintenance::BackupCheck::Ours) {
        const bool failed = check == DatabaseMaintenance::BackupCheck::Unreadable;
        Prompt::warning(refusalText(check, openSet), failed ? NoticeTitle : Prompt::DefaultTitle);
        return false;
    }
    // Every document of the company is replaced: the user confirms first, and
    // Enter alone must not do it.
    PromptRequest question{
        QStringLiteral("警告"),
        QStringLiteral("恢复数据将以备份文件中的数据替换当前帐套的全部数据，是否继续?"),
        PromptIcon::Question, PromptButtons::YesNo};
    question.defaultNo = true;
    if (Prompt::show(question) != PromptAnswer::Yes)
        return false;
    // Windows holding documents of the old data must not save over the restored set.
    if (closeWindows && !closeWindows())
        return false;
    // restore checks the file again itself; if it refuses, lastCheck() holds the reason, and the
    // Refused case shows it with the same texts as above.
    DatabaseMaintenance::RestoreResult result = DatabaseMaintenance::RestoreResult::Failed;
    {
        WaitCursor wait;
        result = maintenance.restore(*path);
    }
    switch (result) {
    case DatabaseMaintenance::RestoreResult::Restored:
        Prompt::information(QStringLiteral("恭喜！数据库成功恢复！"), NoticeTitle);
        return true;
    // Counts as success, because the data is the backup's; only the message warns that an index is
    // still missing.
    case DatabaseMaintenance::RestoreResult::RestoredNotWhole:
        Prompt::warning(RestoredNotWholeText, NoticeTitle);
        return true;
    case DatabaseMaintenance::RestoreResult::Refused:
        Prompt::warning(refusalText(maintenance.lastCheck(), openSet), Prompt::DefaultTitle);
        return false;
    case DatabaseMaintenance::RestoreResult::Failed:
        break;
    }
    Prompt::warning(RestoreFailedText, NoticeTitle);
    return false;
}

bool RunShrinkCommand(QWidget* parent) {
    // The command shows the backup dialog first; the file chosen is not used.
    if (!ChooseBackupFile(parent, BackupFileMode::Save))
        return false;
    // A cancelled dialog has already returned false, so shrink runs only once a file has been
    // chosen, even though the file itself is ignored.
    bool done = false;
    {
        WaitCursor wait;
        DatabaseMaintenance maintenance(*dmPublic);
        done = maintenance.shrink();
    }
    if (done)
        Prompt::information(QStringLiteral("数据库及日志文件成功压缩！"), NoticeTitle);
    else
        Prompt::warning(QStringLiteral("数据库及日志文件成功压缩失败！请与软件供应商联系！"),
                        NoticeTitle);
    return done;
}
