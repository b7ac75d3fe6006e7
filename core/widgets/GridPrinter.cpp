#include "core/widgets/GridPrinter.h"

#include "core/platform/Prompt.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>

namespace {

Qt::Alignment alignmentOf(const QVariant& value) {
    const Qt::Alignment horizontal = Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    return horizontal == Qt::Alignment() ? Qt::AlignLeft : horizontal;
}

} // namespace

GridPrinter::GridPrinter(const QTableView& grid, QStringList titleLines)
    : m_grid(grid), m_titleLines(std::move(titleLines)) {}

QList<GridPrinter::Column> GridPrinter::columns() const {
    QList<Column> list;
    const QAbstractItemModel* model = m_grid.model();
    if (!model)
        return list;
    const QHeaderView* header = m_grid.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || m_grid.isColumnHidden(logical))
            continue;
        list << Column{logical, double(std::max(1, m_grid.columnWidth(logical)))};
    }
    return list;
}

void GridPrinter::paintHeader(QPainter& painter, const QList<Column>& columns, double scale,
                              int top, int height) const {
    const QAbstractItemModel* model = m_grid.model();
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    double left = 0;
    for (const Column& column : columns) {
        const QRectF cell(left, top, column.width * scale, height);
        painter.fillRect(cell, QColor(230, 230, 230));
        painter.drawRect(cell);
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine,
                         model->headerData(column.logical, Qt::Horizontal).toString());
        left += cell.width();
    }
    painter.restore();
}

void GridPrinter::paintRow(QPainter& painter, const QList<Column>& columns, double scale, int row,
                           int top, int height) const {
    const QAbstractItemModel* model = m_grid.model();
    const double pad = height / 6.0;
    double left = 0;
    for (const Column& column : columns) {
        const QRectF cell(left, top, column.width * scale, height);
        const QModelIndex index = model->index(row, column.logical);
        painter.drawRect(cell);
        painter.drawText(cell.adjusted(pad, 0, -pad, 0),
                         int(alignmentOf(index.data(Qt::TextAlignmentRole)) | Qt::AlignVCenter) |
                             Qt::TextSingleLine,
                         index.data(Qt::DisplayRole).toString());
        left += cell.width();
    }
}

int GridPrinter::print(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QList<Column> cols = columns();
    double total = 0;
    for (const Column& column : cols)
        total += column.width;
    const int pageWidth = device.width();
    const int pageHeight = device.height();
    const double scale = total > 0 ? pageWidth / total : 1.0;
    const QFontMetrics metrics(painter.font(), &device);
    const int lineHeight = metrics.height();
    const int rowHeight = lineHeight * 3 / 2;

    int pages = 1;
    int top = 0;
    for (const QString& line : m_titleLines) {
        painter.drawText(QRect(0, top, pageWidth, lineHeight), Qt::AlignLeft | Qt::TextSingleLine,
                         line);
        top += lineHeight;
    }
    const int rows = m_grid.model() && !cols.isEmpty() ? m_grid.model()->rowCount() : 0;
    if (!cols.isEmpty()) {
        paintHeader(painter, cols, scale, top, rowHeight);
        top += rowHeight;
    }
    for (int row = 0; row < rows; ++row) {
        if (m_grid.isRowHidden(row))
            continue;
        if (top + rowHeight > pageHeight && top > rowHeight) {
            if (!device.newPage())
                break;
            ++pages;
            top = 0;
            paintHeader(painter, cols, scale, top, rowHeight);
            top += rowHeight;
        }
        paintRow(painter, cols, scale, row, top, rowHeight);
        top += rowHeight;
    }
    painter.end();
    return pages;
}

void GridPrinter::preview(const QTableView& grid, const QStringList& titleLines, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent);
    const GridPrinter job(grid, titleLines);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&job](QPrinter* target) { job.print(*target); });
    ModalRunner::exec(dialog);
}
