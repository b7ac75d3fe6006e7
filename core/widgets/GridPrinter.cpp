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

#include <numeric>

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

int GridPrinter::paintPageHeader(QPainter& painter, int width, const QFont& font) const {
    if (m_pageHeader.isEmpty())
        return 0;
    QFont big = font;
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

int GridPrinter::rowHeightOf(const QPainter& painter) {
    return QFontMetrics(painter.font(), painter.device()).height() * 3 / 2;
}

QList<GridPrinter::Column> GridPrinter::fitColumns(QPainter& painter, int pageWidth,
                                                   QFont& font) const {
    QList<Column> cols = columns();
    if (cols.isEmpty() || pageWidth <= 0)
        return cols;
    const QAbstractItemModel* model = m_grid.model();
    const auto* footerGrid = qobject_cast<const FooterGrid*>(&m_grid);
    const bool footer = footerGrid && footerGrid->isFooterVisible();
    // The widest text of each column: its caption and footer in bold, its
    // printed rows in the body font. Measured once in full; a smaller font
    // measures only these again.
    struct Widest {
        QString plain;
        QString bold;
    };
    QList<Widest> widest(cols.size());
    auto widthOf = [&painter](const QFont& f, const QString& text) {
        return QFontMetricsF(f, painter.device()).horizontalAdvance(text);
    };
    {
        QFont bold = font;
        bold.setBold(true);
        const QFontMetricsF plainMetrics(font, painter.device());
        const QFontMetricsF boldMetrics(bold, painter.device());
        const int rows = model->rowCount();
        for (int c = 0; c < cols.size(); ++c) {
            const int logical = cols[c].logical;
            double boldMost = boldMetrics.horizontalAdvance(
                model->headerData(logical, Qt::Horizontal).toString());
            widest[c].bold = model->headerData(logical, Qt::Horizontal).toString();
            if (footer) {
                const QString text = footerGrid->footerText(logical);
                if (const double w = boldMetrics.horizontalAdvance(text); w > boldMost) {
                    boldMost = w;
                    widest[c].bold = text;
                }
            }
            double plainMost = 0;
            for (int row = 0; row < rows; ++row) {
                if (m_grid.isRowHidden(row))
                    continue;
                const QString text = model->index(row, logical).data(Qt::DisplayRole).toString();
                if (const double w = plainMetrics.horizontalAdvance(text); w > plainMost) {
                    plainMost = w;
                    widest[c].plain = text;
                }
            }
        }
    }
    // What each column needs on the page at a font: its widest text, the
    // cell's padding either side, and a little room for rounding.
    auto needs = [&](const QFont& f) {
        QFont bold = f;
        bold.setBold(true);
        const double pad = QFontMetrics(f, painter.device()).height() * 3 / 2 / 6.0;
        QList<double> out;
        for (const Widest& w : widest)
            out << std::max(widthOf(f, w.plain), widthOf(bold, w.bold)) * 1.02 + 2 * pad + 2;
        return out;
    };
    QList<double> needed = needs(font);
    double total = std::accumulate(needed.cbegin(), needed.cend(), 0.0);
    // Too wide for the page: the grid's font shrinks until every value fits.
    for (int tries = 0; total > pageWidth && tries < 8; ++tries) {
        const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
        font.setPointSizeF(size * pageWidth / total * 0.98);
        needed = needs(font);
        total = std::accumulate(needed.cbegin(), needed.cend(), 0.0);
    }
    // Room to spare goes to the columns in their on-screen proportions: a
    // column gets its share of the page, never less than it needs; what the
    // needy columns take comes from the others' spare room.
    double screen = 0;
    for (const Column& column : cols)
        screen += column.width;
    QList<double> widths;
    double over = 0;
    double spare = 0;
    for (int c = 0; c < cols.size(); ++c) {
        const double share = cols[c].width * pageWidth / screen;
        widths << std::max(share, needed[c]);
        over += std::max(0.0, needed[c] - share);
        spare += std::max(0.0, share - needed[c]);
    }
    if (over > 0 && spare > 0) {
        const double taken = std::min(1.0, over / spare);
        for (int c = 0; c < cols.size(); ++c)
            if (widths[c] > needed[c])
                widths[c] -= (widths[c] - needed[c]) * taken;
    }
    for (int c = 0; c < cols.size(); ++c)
        cols[c].width = widths[c];
    return cols;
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
    const QFont pageFont = painter.font();
    QFont gridFont = pageFont;
    const QList<Column> cols = fitColumns(painter, page.width(), gridFont);
    const double scale = 1.0;
    const int pageWidth = page.width();
    const int pageHeight = page.height();
    painter.setFont(gridFont);
    const int rowHeight = rowHeightOf(painter);

    int pages = 1;
    int top = paintPageHeader(painter, pageWidth, pageFont);
    painter.save();
    painter.setFont(m_titleFont ? *m_titleFont : pageFont);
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
            top = paintPageHeader(painter, pageWidth, pageFont);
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
            top = paintPageHeader(painter, pageWidth, pageFont);
            paintHeader(painter, cols, scale, top, rowHeight);
            top += rowHeight;
        }
        paintFooter(painter, cols, scale, top, rowHeight);
    }
    painter.setFont(pageFont);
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
