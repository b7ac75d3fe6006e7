#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The cells of an .xls workbook as texts, read with FreeXL. FreeXL cannot tell
// which sheet was active when the file was saved, so the first worksheet is read.
// Numbers come as plain text ("1001", not "1001.0"; "12.5"), dates as
// "yyyy-MM-dd", empty cells as empty texts; every row has as many cells as the
// sheet has columns.
namespace ExcelSheetReader {

// Rows from `firstRow` (0 is the sheet's first row) to the sheet's last row;
// nothing, with the reason in `error`, when the file cannot be read.
std::optional<QList<QStringList>> readFirstSheet(const QString& path, int firstRow = 0,
                                                 QString* error = nullptr);

// A number cell as the plain text a user typed.
QString numberText(double value);

} // namespace ExcelSheetReader
