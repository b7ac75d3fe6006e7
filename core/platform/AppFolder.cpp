/*
 * Finds the program's data folder from SALES_HOME, then the application data location, then
 * ~/.sales, and makes it owner-only when missing. The line helpers open, write and close their
 * file on each call and keep no state between calls.
 */
#include "core/platform/AppFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString AppFolder() {
    QString folder = qEnvironmentVariable("SALES_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.sales");
    MakeOwnerOnlyFolder(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

bool MakeOwnerOnlyFolder(const QString& path) {
    // Without its trailing "/", so the last name is the folder's own.
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    // Parents made by mkpath get the default permissions; only the last folder gets the owner-only
    // mode.
    if (!QDir().mkpath(parent))
        return false;
    // Made with its mode rather than changed after, so it is never open to others.
    return QDir().mkdir(info.absoluteFilePath(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           info.absoluteDir().exists(info.fileName());
}

bool CreateEmptyFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool AppendLine(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Each line is UTF-8 ending in CR LF; a short write answers false.
    const QByteArray line = text.toUtf8() + "\r\n";
    return file.write(line) == line.size();
}
