/*
 * Copies each shipped file from a source tree, recursively, into the same relative path under a
 * target folder, skipping schema.sql and any file already present. A failed copy marks the result
 * false, but the walk still goes on, so the other files are written.
 */
#include "core/platform/DataFolderSeed.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Shipped files that are not copied out.
bool staysInside(const QString& relative) {
    return relative == QLatin1String("schema.sql");
}

} // namespace

bool SeedDataFolderFrom(const QString& source, const QString& target, QStringList* copied) {
    const QDir from(source);
    const QDir to(target);
    bool ok = true;
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Paths relative to the source rebuild the same tree under the target, and the schema
        // check matches against them.
        const QString relative = from.relativeFilePath(path);
        if (staysInside(relative))
            continue;
        const QString destination = to.filePath(relative);
        // A file already at the destination is kept as it is and is not reported in copied.
        if (QFileInfo::exists(destination))
            continue;
        // Parent folders are created first, so nested files can be written.
        if (!QDir().mkpath(QFileInfo(destination).absolutePath()) ||
            !QFile::copy(path, destination)) {
            ok = false;
            continue;
        }
        // Files copied out of the program's resources are read-only; the user owns the copy.
        QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
        if (copied)
            *copied << relative;
    }
    return ok;
}

bool SeedDataFolder(const QString& target, QStringList* copied) {
    return SeedDataFolderFrom(QStringLiteral(":/resources"), target, copied);
}
