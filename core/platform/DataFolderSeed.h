#pragma once

#include <QString>
#include <QStringList>

// Fills the data folder with what ships inside the program (home pages,
// templates, help), file by file. Files already there are left as they are,
// so a user's changes survive; only missing ones are copied. The schema script
// stays inside the program. Returns false when a file could not be written;
// `copied` receives the relative paths written.
bool SeedDataFolder(const QString& target, QStringList* copied = nullptr);
// The same from another source folder (tests seed from a folder of their own).
bool SeedDataFolderFrom(const QString& source, const QString& target,
                        QStringList* copied = nullptr);
