#include "exchange/FtpCommands.h"

#include "core/platform/Prompt.h"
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
    if (!settings)
        Prompt::warning(S("没有找到FTP设置文件ftp.ini！"));
    return settings;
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
    const bool sent = client.upload(path, settings->loadPath + QFileInfo(path).fileName());
    client.disconnect();
    plain(sent ? S("上传成功！") : S("上传失败！"));
}

void Download(QWidget* parent) {
    const auto settings = settingsOrSay();
    if (!settings)
        return;
    FtpClient client(*settings);
    if (!client.connect()) {
        plain(S("连接失败！请重试"));
        return;
    }
    const auto listed = client.list();
    std::optional<QStringList> picked;
    if (listed)
        picked = ChooseServerFiles(parent, OfferedNames(*listed));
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
            ok = false;
            break;
        }
    }
    client.disconnect();
    plain(ok ? S("下载成功！") : S("下载失败！"));
}

} // namespace FtpCommands
