#pragma once

#include <QString>

// The program folder of the described program is one data folder here:
// $SALES_HOME when set, else the user's application data folder. The result
// ends with "/" and the folder exists after the call (when it can be made).
// Made here, it is its owner's only: it holds the sets and their passwords.
QString AppFolder();

// Makes the folder (and any missing parents) when missing; the folder itself
// is made readable, writable and enterable by its owner only. An existing
// folder is left as it is. False when it cannot be made.
bool MakeOwnerOnlyFolder(const QString& path);

// Creates the file empty (replacing any content) and closes it; false when it cannot.
bool CreateEmptyFile(const QString& path);
// Creates the file when missing, then appends the text and CR LF; false when it cannot.
bool AppendLine(const QString& path, const QString& text);
