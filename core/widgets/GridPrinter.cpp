#include "core/widgets/GridPrinter.h"

#include "core/platform/Prompt.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedOutput.h"
#include "core/widgets/PagedQueryModel.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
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
        const QVariant colour = index.data(Qt::ForegroundRole);
        painter.save();
        if (colour.canConvert<QColor>() && colour.value<QColor>().isValid())
            painter.setPen(colour.value<QColor>());
        painter.drawText(cell.adjusted(pad, 0, -pad, 0),
                         int(alignmentOf(index.data(Qt::TextAlignmentRole)) | Qt::AlignVCenter) |
                             Qt::TextSingleLine,
                         index.data(Qt::DisplayRole).toString());
        painter.restore();
        left += cell.width();
    }
}

void GridPrinter::paintFooter(QPainter& painter, const QList<Column>& columns, double scale,
                              int top, int height) const {
    const auto* grid = qobject_cast<const FooterGrid*>(&m_grid);
    const double pad = height / 6.0;
    double left = 0;
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    for (const Column& column : columns) {
        const QRectF cell(left, top, column.width * scale, height);
        painter.drawRect(cell);
        painter.drawText(cell.adjusted(pad, 0, -pad, 0),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         grid->footerText(column.logical));
        left += cell.width();
    }
    painter.restore();
}

int GridPrinter::paintPageHeader(QPainter& painter, int width) const {
    if (m_pageHeader.isEmpty())
        return 0;
    QFont big = painter.font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    painter.save();
    painter.setFont(big);
    const int height = QFontMetrics(big, painter.device()).height() * 2;
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter | Qt::TextSingleLine,
                     m_pageHeader);
    painter.restore();
    return height;
}

int GridPrinter::print(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const int pages = paint(painter, QSize(device.width(), device.height()),
                            [&device] { return device.newPage(); });
    painter.end();
    return pages;
}

int GridPrinter::paint(QPainter& painter, const QSize& page,
                       const std::function<bool()>& newPage) const {
    if (QAbstractItemModel* model = m_grid.model()) {
        // A paged list reads the rest in one statement, not page by page.
        if (auto* paged = qobject_cast<PagedQueryModel*>(model))
            paged->fetchAll();
        while (model->canFetchMore({}))
            model->fetchMore({});
    }
    const QList<Column> cols = columns();
    double total = 0;
    for (const Column& column : cols)
        total += column.width;
    const int pageWidth = page.width();
    const int pageHeight = page.height();
    const double scale = total > 0 ? pageWidth / total : 1.0;
    const QFontMetrics metrics(painter.font(), painter.device());
    const int lineHeight = metrics.height();
    const int rowHeight = lineHeight * 3 / 2;

    int pages = 1;
    int top = paintPageHeader(painter, pageWidth);
    painter.save();
    if (m_titleFont)
        painter.setFont(*m_titleFont);
    const int titleHeight = QFontMetrics(painter.font(), painter.device()).height();
    for (const QString& line : m_titleLines) {
        painter.drawText(QRect(0, top, pageWidth, titleHeight), Qt::AlignLeft | Qt::TextSingleLine,
                         line);
        top += titleHeight;
    }
    painter.restore();
    const int rows = m_grid.model() && !cols.isEmpty() ? m_grid.model()->rowCount() : 0;
    if (!cols.isEmpty()) {
        paintHeader(painter, cols, scale, top, rowHeight);
        top += rowHeight;
    }
    int rowsOnPage = 0;
    for (int row = 0; row < rows; ++row) {
        if (m_grid.isRowHidden(row))
            continue;
        if (top + rowHeight > pageHeight && rowsOnPage > 0) {
            rowsOnPage = 0;
            if (!newPage())
                return pages;
            ++pages;
            top = paintPageHeader(painter, pageWidth);
            paintHeader(painter, cols, scale, top, rowHeight);
            top += rowHeight;
        }
        paintRow(painter, cols, scale, row, top, rowHeight);
        top += rowHeight;
        ++rowsOnPage;
    }
    const auto* footerGrid = qobject_cast<const FooterGrid*>(&m_grid);
    if (footerGrid && footerGrid->isFooterVisible() && !cols.isEmpty()) {
        if (top + rowHeight > pageHeight) {
            if (!newPage())
                return pages;
            ++pages;
            top = paintPageHeader(painter, pageWidth);
            paintHeader(painter, cols, scale, top, rowHeight);
            top += rowHeight;
        }
        paintFooter(painter, cols, scale, top, rowHeight);
    }
    return pages;
}

void GridPrinter::showPreview(const QString& docName, QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    PagedOutput::preview(
        printer, [this](QPagedPaintDevice& device) { return print(device); }, parent);
}

bool GridPrinter::printToDefault(const QString& docName) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    return PagedOutput::print(printer, [this](QPagedPaintDevice& device) { return print(device); });
}

void GridPrinter::preview(const QTableView& grid, const QStringList& titleLines, QWidget* parent,
                          const QString& pageHeader) {
    GridPrinter job(grid, titleLines);
    job.setPageHeader(pageHeader);
    job.showPreview(pageHeader, parent);
}

bool GridPrinter::printTo(const QTableView& grid, const QStringList& titleLines,
                          const QString& docName, const QString& pageHeader) {
    GridPrinter job(grid, titleLines);
    job.setPageHeader(pageHeader);
    return job.printToDefault(docName);
}

void GridPrinter::previewCaptioned(const QTableView& grid, const QString& caption,
                                   QWidget* parent) {
    preview(grid, {}, parent, caption);
}

bool GridPrinter::printCaptioned(const QTableView& grid, const QString& caption) {
    return printTo(grid, {}, caption, caption);
}

bool GridPrinter::pdfCaptioned(const QTableView& grid, const QString& caption,
                               const QString& path) {
    QPdfWriter writer(path);
    writer.setTitle(caption);
    writer.setResolution(300);
    GridPrinter job(grid, {});
    job.setPageHeader(caption);
    return job.print(writer) > 0;
}
