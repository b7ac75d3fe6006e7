#include "exchange/FtpCommands.h"

#include "core/platform/AppFolder.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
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

QString S(const char* text) {
    return QString::fromUtf8(text);
}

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
    AppendLine(TdmPublic::errorLogPath(), S("F: FTP ") + what + S(": ") + client.lastError());
}

// A server that went silent is a connection that failed, whatever the command.
QString failureText(const FtpClient& client, const char* failed) {
    return client.stalled() ? S("连接失败！请重试") : S(failed);
}

} // namespace

QStringList OfferedNames(const QStringList& listed) {
    QStringList names;
    for (const QString& name : listed)
        if (isBaseName(name) && !names.contains(name))
            names << name;
    return names;
}

QString LoadFolderName(const QString& loadPath) {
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
        plain(S("连接失败！请重试"));
        return;
    }
    const QString folder = ExchangeFiles::uploadFolder();
    ExchangeFiles::ensureFolder(folder);
    QFileDialog dialog(parent, QString(), folder, ExchangeFiles::dialogFilter());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(S("db"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        client.disconnect();
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    if (!QFileInfo(path).isFile()) {
        client.disconnect();
        return;
    }
    const QString remote = settings->loadPath + QFileInfo(path).fileName();
    const bool sent = client.upload(path, remote);
    if (!sent)
        logFailure(S("上传 ") + remote, client);
    client.disconnect();
    plain(sent ? S("上传成功！") : failureText(client, "上传失败！"));
}

void Download(QWidget* parent) {
    const auto settings = settingsOrSay();
    if (!settings)
        return;
    FtpClient client(*settings);
    if (!client.connect()) {
        logFailure(S("连接"), client);
        plain(S("连接失败！请重试"));
        return;
    }
    const auto listed = client.list();
    if (!listed) {
        logFailure(S("列出文件"), client);
        client.disconnect();
        plain(S("连接失败！请重试"));
        return;
    }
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
    bool ok = true;
    for (const QString& name : *picked) {
        if (!isBaseName(name)) {
            ok = false;
            break;
        }
        const QString local = folder + QLatin1Char('/') + name;
        if (!client.fetch(name, local) || !client.remove(name)) {
            logFailure(S("下载 ") + name, client);
            ok = false;
            break;
        }
    }
    client.disconnect();
    plain(ok ? S("下载成功！") : failureText(client, "下载失败！"));
}

} // namespace FtpCommands
