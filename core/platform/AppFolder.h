#pragma once

#include <QString>

// The program folder of the described program is one data folder here:
// $SALES_HOME when set, else the user's application data folder. The result
// ends with "/" and the folder exists after the call (when it can be made).
QString AppFolder();

// Creates the file empty (replacing any content) and closes it; false when it cannot.
bool CreateEmptyFile(const QString& path);
// Creates the file when missing, then appends the text and CR LF; false when it cannot.
bool AppendLine(const QString& path, const QString& text);
