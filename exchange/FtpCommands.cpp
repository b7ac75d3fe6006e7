/*
 * Runs the upload and download commands of the exchange windows. Each reads the FTP settings and
 * opens its own FtpClient connection. The user then picks files, through a local file dialog for
 * upload or the server-listing dialog for download. The files are transferred and the connection
 * closed before one message is shown. The full libcurl text of a failure goes to the error log,
 * while the user gets a short text chosen from FtpClient's failure kind. A download is checked as
 * a whole exchange file of the window's kind before the server's copy is deleted.
 */
#include "exchange/FtpCommands.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/CopyEngine.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/FtpClient.h"
#include "exchange/FtpList.h"
#include "exchange/FtpSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace FtpCommands {
namespace {

// Turns UTF-8 literals, including the Chinese message texts, into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A base name has no folder part and cannot climb out of a folder. "a.db" passes, while "..",
// "in/a.db", "x\\y" and names with control characters fail.
bool isBaseName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 ||
            c.unicode() == 127)
            return false;
    return true;
}

// The transfers' plain messages: the program's name as title and an OK button.
void plain(const QString& text) {
    Prompt::show(
        {QApplication::applicationDisplayName(), text, PromptIcon::Information, PromptButtons::Ok});
}

// Reports why and returns nullopt when ftp.ini is missing or its password cannot be read on this
// machine, so callers only need to test the result.
std::optional<FtpSettings> settingsOrSay() {
    auto settings = FtpSettingsFile::read();
    if (!settings) {
        Prompt::warning(S("没有找到FTP设置文件ftp.ini！"));
        return settings;
    }
    // Sending an empty password instead would be a failed login at best.
    if (settings->passwordUnreadable) {
        Prompt::warning(S("ftp.ini 中的FTP密码在本机无法读取，请重新输入密码后再试！"));
        return std::nullopt;
    }
    return settings;
}

// Why a command failed goes to the error log; the user sees the short message.
void logFailure(const QString& what, const FtpClient& client) {
    // Keeps the full libcurl text, which the short message shown to the user leaves out.
    AppendLine(TdmPublic::errorLogPath(), S("F: FTP ") + what + S(": ") + client.lastError());
}

// Why a connection failed, in words the user can act on.
QString connectionText(const FtpClient& client) {
    // Only the three certificate failures get their own text. Any other reason, a stall included,
    // gets the generic retry message.
    switch (client.failure()) {
    case FtpClient::Failure::Untrusted:
        return S("连接失败！服务器证书不受信任：请把这台FTP服务器的证书加入本机信任的证书后再试。");
    case FtpClient::Failure::WrongName:
        return S("连接失败！证书与服务器名称不符：服务器证书上的名称必须与 ftp.ini 中的 Host "
                 "一致。");
    case FtpClient::Failure::CertificateFile:
        return S("连接失败！无法读取环境变量 CURL_CA_BUNDLE 指定的证书文件。");
    default:
        return S("连接失败！请重试");
    }
}

// A command that failed on a connection that failed says why; any other
// failure is the command's own.
QString failureText(const FtpClient& client, const char* failed) {
    // An upload that stalled shows connectionText's retry message, while a failed size check,
    // which is Other, shows the command's own text `failed`.
    switch (client.failure()) {
    case FtpClient::Failure::Stalled:
    case FtpClient::Failure::Untrusted:
    case FtpClient::Failure::WrongName:
    case FtpClient::Failure::CertificateFile:
        return connectionText(client);
    default:
        return S(failed);
    }
}

// A fetched file whole as an exchange file of the kind; empty when it is.
QString wholeExchangeFile(const QString& path, ExchangeFiles::FileKind kind) {
    // The inner scope closes the SQLite connection before the caller renames the file. The -wal
    // and -shm side files that opening may leave next to it are then removed so they do not
    // linger.
    QString refused;
    {
        DbConnection file(S("ftp_fetched_file"));
        ConnectionParams params;
        params.backend = Backend::SQLite;
        params.database = path;
        refused =
            file.open(params) ? CopyEngine::CheckFile(file, kind) : S("文件已损坏或不是交换文件");
        file.close();
    }
    QFile::remove(path + S("-wal"));
    QFile::remove(path + S("-shm"));
    return refused;
}

} // namespace

// Keeps listing order and drops duplicates, names that are not base names, and names with the
// uploading suffix. ["a.db", "a.db", "b.db.uploading", "../x"] gives ["a.db"].
QStringList OfferedNames(const QStringList& listed) {
    QStringList names;
    for (const QString& name : listed)
        if (isBaseName(name) && !FtpClient::isUploadingName(name) && !names.contains(name))
            names << name;
    return names;
}

QString LoadFolderName(const QString& loadPath) {
    // Splits on either slash and drops empty parts, so a trailing separator does not matter:
    // "out/shopA/" gives "shopA", and "out/.." gives an empty name.
    QStringList parts = loadPath.split(QRegularExpression(S("[/\\\\]")), Qt::SkipEmptyParts);
    const QString last = parts.isEmpty() ? QString() : parts.last().trimmed();
    return isBaseName(last) ? last : QString();
}

void Upload(QWidget* parent) {
    const auto settings = settingsOrSay();
    if (!settings)
        return;
    FtpClient client(*settings);
    if (!client.connect()) {
        logFailure(S("连接"), client);
        plain(connectionText(client));
        return;
    }
    const QString folder = ExchangeFiles::uploadFolder();
    ExchangeFiles::ensureFolder(folder);
    QFileDialog dialog(parent, QString(), folder, ExchangeFiles::dialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(S("db"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling, or choosing something that is not a file, closes the connection without a
    // message.
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        client.disconnect();
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    if (!QFileInfo(path).isFile()) {
        client.disconnect();
        return;
    }
    // Loadpath and the file name are joined as text, so "in/" + "a.db" gives "in/a.db".
    const QString remote = settings->loadPath + QFileInfo(path).fileName();
    const bool sent = client.upload(path, remote);
    if (!sent)
        logFailure(S("上传 ") + remote, client);
    // Disconnected before the message so the connection is not held while the user reads it;
    // failure() and lastError() outlive the disconnect.
    client.disconnect();
    plain(sent ? S("上传成功！")
               : failureText(client, "上传失败！文件没有完整送到服务器，请重新上传。"));
}

void Download(QWidget* parent, ExchangeFiles::FileKind kind) {
    const auto settings = settingsOrSay();
    if (!settings)
        return;
    FtpClient client(*settings);
    if (!client.connect()) {
        logFailure(S("连接"), client);
        plain(connectionText(client));
        return;
    }
    const auto listed = client.list();
    if (!listed) {
        logFailure(S("列出文件"), client);
        client.disconnect();
        plain(connectionText(client));
        return;
    }
    // A cancelled dialog and an OK with nothing checked both count as no choice.
    const std::optional<QStringList> picked = ChooseServerFiles(parent, OfferedNames(*listed));
    if (!picked || picked->isEmpty()) {
        plain(S("没有选中要下载的文件！"));
        client.disconnect();
        return;
    }
    const QString folder = ExchangeFiles::downloadFolder();
    ExchangeFiles::ensureFolder(folder);
    const QString loadFolder = LoadFolderName(settings->loadPath);
    if (!loadFolder.isEmpty())
        ExchangeFiles::ensureFolder(folder + QLatin1Char('/') + loadFolder);
    const auto whole = [kind](const QString& path) { return wholeExchangeFile(path, kind); };
    QString failed;
    // Files are fetched one by one, and each is deleted on the server right after it arrives
    // whole. The loop stops at the first failure, so earlier files stay fetched and the rest stay
    // on the server.
    for (const QString& name : *picked) {
        // The names come from OfferedNames, but each is checked again before it becomes part of a
        // local path.
        if (!isBaseName(name)) {
            failed = S("下载失败！");
            break;
        }
        const QString local = folder + QLatin1Char('/') + name;
        if (!client.fetch(name, local, whole)) {
            logFailure(S("下载 ") + name, client);
            // The server's copy stays: it is the only one until a whole one is here.
            failed = client.failure() == FtpClient::Failure::Incomplete
                         ? S("下载失败！文件“%1”没有完整收到（%2），服务器上的文件已保留。"
                             "请对方重新上传这个文件后再下载。")
                               .arg(name, client.lastError())
                         : failureText(client, "下载失败！");
            break;
        }
        // A failed deletion also stops the loop: the file is here, but the server still offers it.
        if (!client.remove(name)) {
            logFailure(S("删除 ") + name, client);
            failed = failureText(client, "下载失败！");
            break;
        }
    }
    client.disconnect();
    plain(failed.isEmpty() ? S("下载成功！") : failed);
}

} // namespace FtpCommands
