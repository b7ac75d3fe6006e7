#pragma once

#include <QString>

class QTableView;

// Writes the grid's visible columns and rows, as shown, to an .xlsx file
// (the window caption as the sheet's title row). False when the file could not be written.
bool ExportGridToXlsx(const QTableView& grid, const QString& path, const QString& title);
