#pragma once

#include <QDate>
#include <QString>

class QTableView;
class QWidget;

// Writes a grid to a real .xlsx workbook (libxlsxwriter), as the user sees it:
// every row (a lazy model reads its remaining pages first), the visible
// columns in their on-screen order under their captions, each cell's
// displayed text, columns in a price, quantity or money format as numbers in
// that format, and the footer row of a FooterGrid last.
class GridExporter {
public:
    static inline const QString Filter = QStringLiteral("Microsoft Excel file (*.xlsx)");

    // False (and why) when the file could not be written.
    static bool write(QTableView& grid, const QString& path, const QString& sheetName,
                      QString* error = nullptr);

    // "<data folder>xls/<caption><yyyymmdd>.xlsx"; the folder is made when missing.
    static QString defaultPath(const QString& caption, const QDate& day = QDate::currentDate());

    // The save dialog (through the modal runner) in the data folder's "xls/"
    // with the default name, then write. Nothing happens for an empty grid.
    // Answers the file written, empty when nothing was (a failure is told).
    static QString saveAs(QTableView& grid, const QString& caption, QWidget* parent = nullptr);

    // "<data folder>xls/<name>.xlsx" for a whole proposed name (a report's
    // title and period); a character a file name cannot hold ("/" included)
    // becomes "_". The folder is made when missing.
    static QString namedPath(const QString& name);
    // As saveAs, proposing `name` as it stands. The workbook is written beside
    // the chosen file first and takes its place only when complete, so a
    // failed export (told, with why) leaves no partial file.
    static QString saveAsNamed(QTableView& grid, const QString& name, const QString& sheetName,
                               QWidget* parent = nullptr);

    // An Excel number format for one of our display masks ("￥,0.00;-￥,0.00").
    static QString excelFormat(const QString& mask);
};
