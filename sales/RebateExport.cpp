/*
 * Copies a table view's model into a one-sheet .xlsx workbook through libxlsxwriter. The title
 * goes in the first cell, each visible column's header goes in the second row with its cells below
 * it, and hidden columns are skipped. It returns false when there is no model or the workbook
 * cannot be created or closed.
 */
#include "sales/RebateExport.h"

#include <QHeaderView>
#include <QTableView>
#include <xlsxwriter.h>

bool ExportGridToXlsx(const QTableView& grid, const QString& path, const QString& title) {
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return false;
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, title.toUtf8().constData(), nullptr);
    // The sheet column advances only for written columns. For example, with model column 1 hidden,
    // model column 2 lands in sheet column 1.
    lxw_col_t column = 0;
    for (int logical = 0; logical < model->columnCount(); ++logical) {
        if (grid.isColumnHidden(logical))
            continue;
        const QString caption = model->headerData(logical, Qt::Horizontal).toString();
        worksheet_write_string(sheet, 1, column, caption.toUtf8().constData(), nullptr);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, logical).data().toString();
            worksheet_write_string(sheet, lxw_row_t(row + 2), column, text.toUtf8().constData(),
                                   nullptr);
        }
        ++column;
    }
    return workbook_close(book) == LXW_NO_ERROR;
}
