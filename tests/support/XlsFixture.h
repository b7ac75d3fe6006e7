#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QVariant>

// Writes a real .xls workbook with python3-xlwt, the way a user's spreadsheet
// program would: numbers as number cells, texts as text cells, an invalid
// QVariant as an empty cell. Each entry of `sheets` is one worksheet, named
// "Sheet1", "Sheet2", ... in order.
bool WriteXlsFixture(const QString& path, const QList<QList<QVariantList>>& sheets,
                     QString* error = nullptr);
inline bool WriteXlsFixture(const QString& path, const QList<QVariantList>& rows,
                            QString* error = nullptr) {
    return WriteXlsFixture(path, QList<QList<QVariantList>>{rows}, error);
}

// Reads an .xlsx workbook back with python3-openpyxl: one array per row of the
// active sheet, each cell's value (numbers as numbers, dates as "yyyy-MM-dd",
// with " HH:mm:ss" when not midnight). Empty when unreadable.
QJsonArray ReadWorkbookRows(const QString& path);

// Each cell of the active sheet as the spreadsheet program holds it, one
// array per row: {"value": the value (dates as "yyyy-MM-dd", with
// " HH:mm:ss" when not midnight), "date": whether it is a date cell,
// "number": whether it holds a number (a date does), "format": its number
// format}. Empty when unreadable.
QJsonArray ReadWorkbookCells(const QString& path);
