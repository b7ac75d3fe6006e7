/*
 * Prints a table view's visible rows as paged text, for a preview, the default printer or a PDF
 * file. The static helpers build a job and set its page header; orient then picks portrait or
 * landscape, and print is handed to PagedOutput. print opens a painter, and paint lays the whole
 * grid out once in points before painting page after page, with a Sheet scaling points to device
 * dots. layOut reads every row, picks the font and splits the columns into parts that fit the page
 * width. layOutHeadings measures the header, titles, bands and captions, and layOutRows cuts the
 * rows into stretches, giving one page per stretch and part; paintPage then draws each page from
 * that layout.
 */
#include "core/widgets/GridPrinter.h"

#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedOutput.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/PrintText.h"

#include <QAbstractItemModel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <algorithm>

namespace {

// Reads the model's TextAlignmentRole as flags and keeps only the horizontal bits. A missing role
// reads as 0, so it comes out left-aligned, and so does a purely vertical alignment.
Qt::Alignment alignmentOf(const QVariant& value) {
    const Qt::Alignment horizontal = Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    return horizontal == Qt::Alignment() ? Qt::AlignLeft : horizontal;
}

// One line of text in `box`, not clipped to it: the print preview draws
// Chinese of a fallback font (the grids' font has none of its own) about a
// fifth of a line lower than the printer measured it, and a clip at the box's
// foot cut those glyphs' feet off there.
void drawLine(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    painter.drawText(box, flags | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// A row of one line is half as tall again as the line, so that a wide grid
// spends its page on its values.
double oneLineRowHeight(double line) {
    return line * 1.5;
}

// How many lines a page header or a title line takes at most.
constexpr qsizetype TitleLines = 3;
// What a wrapped line keeps clear of its box's width.
constexpr double LineSlack = 0.5;

// The font the pages grow from, in points.
QFont inPoints(QFont font) {
    // A font sized in pixels reports a point size of -1, so such a font is given 9 points to grow
    // from.
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(9);
    return font;
}

QString pageNumber(int page, int part, int parts) {
    // Takes the page number, the part of the columns this page shows, and how many parts there
    // are. paintPage uses it only when the columns span more than one part.
    return QStringLiteral("第 %1 页（第 %2 部分，共 %3 部分）").arg(page).arg(part).arg(parts);
}

} // namespace

// Each title line becomes a listing with no names, so layOutHeadings wraps it as plain text.
GridPrinter::GridPrinter(const QTableView& grid, QStringList titleLines) : m_grid(grid) {
    for (QString& line : titleLines)
        m_titleLines << PrintText::Listing{std::move(line), {}, {}};
}

// Scales a rectangle in points to device units, where x and y are device dots per point. At 600
// dpi the scale is 600 / 72 ≈ 8.33, so a 10-point box spans about 83 dots.
QRectF GridPrinter::Sheet::at(const QRectF& points) const {
    return QRectF(points.x() * x, points.y() * y, points.width() * x, points.height() * y);
}

GridPrinter::Lines GridPrinter::linesOf(const QFont& font, const QList<Column>& columns,
                                        const QStringList& texts, double room) {
    // most caps the lines a wrapped cell may keep. A room of 100 with a line of 10 gives (100 - 5)
    // / 10 = 9 lines, and the cap is never below 1.
    const double line = PrintText::lineHeight(font);
    const double pad = PrintedColumns::padding(font);
    // A row no taller than the page holds below its headers.
    const qsizetype most = std::max<qsizetype>(1, qsizetype((room - line / 2) / line));
    Lines out;
    qsizetype tallest = 1;
    // Cells follow the order of the columns. A column that does not wrap keeps its text as a
    // single line; for each wrapping column, cut is handed to wrapped.
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QString text = texts.value(c);
        // Only a column narrower than its widest text has any text to wrap.
        out.cells << (columns[c].wraps
                          ? PrintText::wrapped(text, font, columns[c].width - 2 * pad - LineSlack,
                                               most, &out.cut)
                          : QStringList{text});
        tallest = std::max(tallest, out.cells.last().size());
    }
    // A row of 3 lines of 10 points is 15 + 2 × 10 = 35 points tall.
    out.height = oneLineRowHeight(line) + double(tallest - 1) * line;
    return out;
}

void GridPrinter::paintLines(const Sheet& sheet, const QRectF& cell, const QStringList& lines,
                             Qt::Alignment horizontal) {
    const QFont& font = sheet.painter.font();
    const double line = PrintText::lineHeight(font);
    const double pad = PrintedColumns::padding(font);
    // Centres the block of lines in the cell: 3 lines of 10 in a 35-point cell start 2.5 below its
    // top. Positions stay in points until each box goes through the sheet's scale.
    double top = cell.top() + (cell.height() - line * double(lines.size())) / 2;
    for (const QString& text : lines) {
        drawLine(sheet.painter,
                 sheet.at(QRectF(cell.left() + pad, top, cell.width() - 2 * pad, line)),
                 int(horizontal | Qt::AlignVCenter), text);
        top += line;
    }
}

void GridPrinter::paintCells(const Sheet& sheet, Cells kind, const QList<Column>& columns,
                             const Lines& lines, double top, double height, int row) const {
    QPainter& painter = sheet.painter;
    const QAbstractItemModel* model = m_grid.model();
    painter.save();
    // Caption cells are bold, light grey and centred. Footer cells are a lighter grey and
    // right-aligned. Row cells are unfilled and take the model's colour and alignment. Every cell
    // is outlined with the painter's pen.
    if (kind == Cells::Captions)
        painter.setFont(PrintText::bold(painter.font()));
    double left = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // Cells are laid from x 0 in the given order, each as wide as its column.
        const QRectF cell(left, top, columns[c].width, height);
        left += cell.width();
        const QRectF box = sheet.at(cell);
        if (kind != Cells::Row)
            painter.fillRect(box, kind == Cells::Captions ? QColor(230, 230, 230)
                                                          : QColor(240, 240, 240));
        painter.drawRect(box);
        if (kind != Cells::Row) {
            paintLines(sheet, cell, lines.cells[c],
                       kind == Cells::Captions ? Qt::AlignHCenter : Qt::AlignRight);
            continue;
        }
        // Lines are picked by the position c, while the model index uses the column's logical
        // number.
        const QModelIndex index = model->index(row, columns[c].logical);
        const QVariant colour = index.data(Qt::ForegroundRole);
        // The nested save keeps one row cell's colour from reaching the next cell.
        painter.save();
        if (colour.canConvert<QColor>() && colour.value<QColor>().isValid())
            painter.setPen(colour.value<QColor>());
        paintLines(sheet, cell, lines.cells[c], alignmentOf(index.data(Qt::TextAlignmentRole)));
        painter.restore();
    }
    painter.restore();
}

QStringList GridPrinter::captionsOf(const QList<Column>& columns) const {
    QStringList texts;
    for (const Column& column : columns)
        texts << m_grid.model()->headerData(column.logical, Qt::Horizontal).toString();
    return texts;
}

QList<GridPrinter::Column> GridPrinter::bandRunsOf(const QList<Column>& columns,
                                                   QStringList* captions) const {
    auto bandOf = [this](int logical) -> qsizetype {
        for (qsizetype b = 0; b < m_bands.size(); ++b)
            if (logical >= m_bands[b].first && logical <= m_bands[b].last)
                return b;
        return -1;
    };
    QList<Column> runs;
    // -2 matches no band, so the first column always opens a run. Columns outside any band (-1)
    // never merge and each gets a run with an empty caption. For example, a band over logical 2 to
    // 3 with columns 1, 2, 3 and 5 of widths 10, 20, 30 and 40 gives runs of 10, 50 and 40.
    qsizetype last = -2;
    for (const Column& column : columns) {
        const qsizetype band = bandOf(column.logical);
        if (band >= 0 && band == last) {
            runs.last().width += column.width;
            continue;
        }
        // A caption wraps in its run only when wider than the run.
        runs << Column{-1, column.width, true};
        *captions << (band >= 0 ? m_bands[band].caption : QString());
        last = band;
    }
    return runs;
}

QStringList GridPrinter::textsOf(const QList<Column>& columns, int row) const {
    QStringList texts;
    for (const Column& column : columns)
        texts << m_grid.model()->index(row, column.logical).data(Qt::DisplayRole).toString();
    return texts;
}

QStringList GridPrinter::footersOf(const QList<Column>& columns) const {
    const auto* grid = qobject_cast<const FooterGrid*>(&m_grid);
    QStringList texts;
    for (const Column& column : columns)
        texts << grid->footerText(column.logical);
    return texts;
}

void GridPrinter::readAllRows() const {
    QAbstractItemModel* model = m_grid.model();
    if (!model)
        return;
    // A paged list reads the rest in one statement, not page by page.
    if (auto* paged = qobject_cast<PagedQueryModel*>(model))
        paged->fetchAll();
    // After fetchAll this loop still drains whatever the model can fetch. A lazy model thus
    // reaches its full row count before rows are measured.
    while (model->canFetchMore({}))
        model->fetchMore({});
}

QPageLayout GridPrinter::orient(const QPageLayout& portrait) const {
    // A landscape page is returned as it stands; only portrait is weighed.
    if (portrait.orientation() != QPageLayout::Portrait)
        return portrait;
    readAllRows();
    // A painter on the page starts with the application's font.
    QFont body = inPoints(QFont());
    body.setPointSizeF(std::max(body.pointSizeF(), LegiblePoints));
    const PrintedColumns measured(m_grid, body);
    if (measured.isEmpty())
        return portrait;
    auto across = [&measured](const QPageLayout& page) {
        return measured.fit(page.paintRect(QPageLayout::Point).width(), LegiblePoints);
    };
    const PrintedColumns::Fit upright = across(portrait);
    const double points = upright.font.pointSizeF();
    // Portrait stays when its columns fit at a legible size with at least 8 kept digits.
    if (points >= LegiblePoints && upright.keptDigits >= 8)
        return portrait;
    QPageLayout landscape = portrait;
    landscape.setOrientation(QPageLayout::Landscape);
    const PrintedColumns::Fit turned = across(landscape);
    // Landscape wins only with a strictly larger font, or with the same font and more kept digits.
    // A tie keeps portrait.
    if (turned.font.pointSizeF() < points ||
        (turned.font.pointSizeF() == points && turned.keptDigits <= upright.keptDigits))
        return portrait;
    return landscape;
}

GridPrinter::Layout GridPrinter::layOut(const QSizeF& page, const QFont& font) const {
    readAllRows();
    Layout layout;
    layout.page = page;
    layout.pageFont = inPoints(font);
    // Never smaller than reads well, the grid's size when its columns go across pages.
    QFont body = layout.pageFont;
    body.setPointSizeF(std::max(body.pointSizeF(), LegiblePoints));
    layout.font = body;
    const PrintedColumns measured(m_grid, body);
    // When every column fits across at a legible size, one part holds them all in the fitted font.
    // Otherwise the columns split into parts at the legible size. An empty measurement leaves no
    // parts, and the pages then carry only the header and the titles.
    if (!measured.isEmpty()) {
        const PrintedColumns::Fit across = measured.fit(page.width(), LegiblePoints);
        if (across.font.pointSizeF() >= LegiblePoints) {
            layout.font = across.font;
            layout.parts = {across.columns};
        } else {
            layout.parts = measured.parts(page.width(), m_bands);
        }
    }
    layOutHeadings(layout);
    layOutRows(layout);
    return layout;
}

void GridPrinter::layOutHeadings(Layout& layout) const {
    const double width = layout.page.width();
    if (!m_pageHeader.isEmpty() || !m_headerNames.isEmpty()) {
        // Half as large again as the page's font; a caption wider than the
        // page comes down towards that size, and what is still too wide wraps.
        const QFont bold = PrintText::bold(layout.pageFont);
        QFont big = PrintText::scaled(bold, 1.5);
        const PrintText::Listing header{QString(), m_headerNames, m_pageHeader};
        const double wide = PrintText::width(big, header.text());
        // A header too wide shrinks in proportion, with 2% to spare, but never below the bold page
        // font. Text 600 points wide on a 500-point page gives 1.5 × 500 / 600 × 0.98 = 1.225
        // times that font.
        if (wide > width)
            big = PrintText::scaled(bold, std::max(1.0, 1.5 * width / wide * 0.98));
        layout.headerFont = big;
        layout.headerLines = PrintText::listed(header, big, width - LineSlack, TitleLines);
        const double line = PrintText::lineHeight(big);
        // The extra line gives half a line above the first header line and half a line below the
        // last.
        layout.headerHeight = line * (double(layout.headerLines.size()) + 1);
    }
    layout.titleFont = m_titleFont ? inPoints(*m_titleFont) : layout.pageFont;
    for (const PrintText::Listing& title : m_titleLines)
        layout.titleLines << (title.names.isEmpty()
                                  ? PrintText::wrapped(title.text(), layout.titleFont,
                                                       width - LineSlack, TitleLines)
                                  : PrintText::listed(title, layout.titleFont, width - LineSlack,
                                                      TitleLines));
    const QFont bold = PrintText::bold(layout.font);
    // Caption and band heights are the tallest over all parts, each held to a quarter of the page.
    // This way, every part's page starts its rows at the same height.
    for (const QList<Column>& part : std::as_const(layout.parts)) {
        layout.captionsHeight =
            std::max(layout.captionsHeight,
                     linesOf(bold, part, captionsOf(part), layout.page.height() / 4).height);
        if (m_bands.isEmpty())
            continue;
        QStringList captions;
        const QList<Column> runs = bandRunsOf(part, &captions);
        layout.bandsHeight = std::max(
            layout.bandsHeight, linesOf(bold, runs, captions, layout.page.height() / 4).height);
    }
    // A page-number strip of 1.5 lines is kept at the foot only when the columns span several
    // parts.
    if (layout.parts.size() > 1)
        layout.numberHeight = PrintText::lineHeight(layout.pageFont) * 1.5;
}

void GridPrinter::layOutRows(Layout& layout) const {
    const double bottom = layout.page.height() - layout.numberHeight;
    // Where the rows of a following page start, and the room they have there.
    const double freshTop = layout.headerHeight + layout.bandsHeight + layout.captionsHeight;
    layout.room = bottom - freshTop;
    layout.firstRoom = layout.room;
    Layout::Stretch stretch{0, 0, true, false};
    const QAbstractItemModel* model = m_grid.model();
    // With no parts or no model, one empty stretch still gives a page with the header and titles.
    if (layout.parts.isEmpty() || !model) {
        layout.stretches = {stretch};
        return;
    }
    // Every printed column once: a row is as tall on every part's page, so
    // the pages of one stretch of rows lie side by side.
    QList<Column> all;
    for (const QList<Column>& part : std::as_const(layout.parts))
        for (const Column& column : part)
            if (std::none_of(all.cbegin(), all.cend(),
                             [&column](const Column& c) { return c.logical == column.logical; }))
                all << column;
    // This matches paintPage: one line per title line, plus a quarter line before the grid.
    double titles = 0;
    if (!layout.titleLines.isEmpty()) {
        const double line = PrintText::lineHeight(layout.titleFont);
        titles = line * double(layout.titleLines.size()) + line / 4;
    }
    double top = freshTop + titles;
    const double rowsTop = top;
    const int rows = model->rowCount();
    layout.rowHeights.fill(0, rows);
    for (int row = 0; row < rows; ++row) {
        // A hidden row keeps height 0 and is skipped again when painting.
        if (m_grid.isRowHidden(row))
            continue;
        Lines lines = linesOf(layout.font, all, textsOf(all, row), layout.room);
        // A row cut even on a page of its own is cut to the room left below
        // the first page's titles instead of leaving that page empty.
        if (top + lines.height > bottom && lines.cut && top == rowsTop) {
            layout.firstRoom = bottom - top;
            lines = linesOf(layout.font, all, textsOf(all, row), layout.firstRoom);
        }
        // paintPage rewraps this first visible row with firstRoom.
        if (layout.firstRow < 0)
            layout.firstRow = row;
        // The page breaks only when the row overflows a page that already holds something below
        // its headings. A row taller than a fresh page is placed anyway instead of breaking again.
        if (top + lines.height > bottom && top > freshTop) {
            stretch.end = row;
            layout.stretches << stretch;
            // The new stretch starts at the row that did not fit, on a fresh page, with no room
            // kept for titles.
            stretch = Layout::Stretch{row, row, false, false};
            top = freshTop;
        }
        layout.rowHeights[row] = lines.height;
        top += lines.height;
    }
    const auto* footerGrid = qobject_cast<const FooterGrid*>(&m_grid);
    if (footerGrid && footerGrid->isFooterVisible()) {
        layout.footerHeight = linesOf(layout.font, all, footersOf(all), layout.room).height;
        // A footer that does not fit closes the stretch after the last row and opens an empty one,
        // whose pages hold only the headings and the footer.
        if (top + layout.footerHeight > bottom) {
            stretch.end = rows;
            layout.stretches << stretch;
            stretch = Layout::Stretch{rows, rows, false, false};
        }
        stretch.footer = true;
    }
    stretch.end = rows;
    layout.stretches << stretch;
}

double GridPrinter::paintHeadings(const Sheet& sheet, const Layout& layout,
                                  const QList<Column>& columns, double top) const {
    const QFont bold = PrintText::bold(layout.font);
    // Bands form a row of merged caption cells above the column captions. They are wrapped with
    // the same quarter-page room as in layOutHeadings.
    if (!m_bands.isEmpty()) {
        QStringList captions;
        const QList<Column> runs = bandRunsOf(columns, &captions);
        paintCells(sheet, Cells::Captions, runs,
                   linesOf(bold, runs, captions, layout.page.height() / 4), top,
                   layout.bandsHeight);
        top += layout.bandsHeight;
    }
    paintCells(sheet, Cells::Captions, columns,
               linesOf(bold, columns, captionsOf(columns), layout.page.height() / 4), top,
               layout.captionsHeight);
    return top + layout.captionsHeight;
}

void GridPrinter::paintPage(const Sheet& sheet, const Layout& layout, int stretchAt,
                            int part) const {
    QPainter& painter = sheet.painter;
    const double width = layout.page.width();
    const Layout::Stretch& stretch = layout.stretches[stretchAt];
    if (!layout.headerLines.isEmpty()) {
        painter.setFont(layout.headerFont);
        const double line = PrintText::lineHeight(layout.headerFont);
        // Header lines start half a line down, inside the height reserved by layOutHeadings.
        double at = line / 2;
        for (const QString& text : layout.headerLines) {
            drawLine(painter, sheet.at(QRectF(0, at, width, line)), Qt::AlignCenter, text);
            at += line;
        }
    }
    double top = layout.headerHeight;
    // Title lines print only on a stretch flagged for them; other pages put the grid right under
    // the header.
    if (stretch.titles && !layout.titleLines.isEmpty()) {
        painter.setFont(layout.titleFont);
        const double line = PrintText::lineHeight(layout.titleFont);
        for (const QString& text : layout.titleLines) {
            drawLine(painter, sheet.at(QRectF(0, top, width, line)), Qt::AlignLeft, text);
            top += line;
        }
        // The grid's header would cover the feet of the last title's Chinese
        // in the preview (see drawLine): a quarter line keeps them apart.
        top += line / 4;
    }
    const qsizetype parts = layout.parts.size();
    // Without parts, the page holds only the header and the titles.
    if (parts == 0)
        return;
    const QList<Column>& columns = layout.parts[part];
    painter.setFont(layout.font);
    top = paintHeadings(sheet, layout, columns, top);
    for (int row = stretch.first; row < stretch.end; ++row) {
        if (m_grid.isRowHidden(row))
            continue;
        // Each row is rewrapped with the room it was measured with, so its lines match its stored
        // height.
        const double room = row == layout.firstRow ? layout.firstRoom : layout.room;
        paintCells(sheet, Cells::Row, columns,
                   linesOf(layout.font, columns, textsOf(columns, row), room), top,
                   layout.rowHeights[row], row);
        top += layout.rowHeights[row];
    }
    if (stretch.footer)
        paintCells(sheet, Cells::Footer, columns,
                   linesOf(layout.font, columns, footersOf(columns), layout.room), top,
                   layout.footerHeight);
    if (parts > 1) {
        painter.setFont(layout.pageFont);
        const double line = PrintText::lineHeight(layout.pageFont);
        // Pages are numbered in painting order. Stretch 1, part 0 of 3 gives page 1 × 3 + 0 + 1 =
        // 4, part 1 of 3.
        drawLine(painter, sheet.at(QRectF(0, layout.page.height() - line, width, line)),
                 Qt::AlignCenter,
                 pageNumber(int(stretchAt * parts + part + 1), part + 1, int(parts)));
    }
}

int GridPrinter::print(QPagedPaintDevice& device) const {
    QPainter painter;
    // If the painter cannot open the device, nothing is printed and 0 pages are returned.
    if (!painter.begin(&device))
        return 0;
    // The page size is taken in points, the unit the layout is built in.
    const int pages = paint(painter, device.pageLayout().paintRect(QPageLayout::Point).size(),
                            [&device] { return device.newPage(); });
    painter.end();
    return pages;
}

int GridPrinter::paint(QPainter& painter, const QSizeF& page,
                       const std::function<bool()>& newPage) const {
    const QFont pageFont = painter.font();
    const Layout layout = layOut(page, pageFont);
    const QPaintDevice* device = painter.device();
    // Device dots per point, at 72 points to the inch.
    const Sheet sheet{painter, device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0};
    // At least one part, so a layout without columns still gives one page per stretch.
    const int parts = int(std::max<qsizetype>(1, layout.parts.size()));
    int pages = 0;
    for (int stretch = 0; stretch < layout.stretches.size(); ++stretch)
        for (int part = 0; part < parts; ++part) {
            // Every page after the first needs a new page. A refused one stops the loop, restores
            // the starting font and returns the pages painted so far.
            if (pages > 0 && !newPage()) {
                painter.setFont(pageFont);
                return pages;
            }
            paintPage(sheet, layout, stretch, part);
            ++pages;
        }
    painter.setFont(pageFont);
    return pages;
}

void GridPrinter::showPreview(const QString& docName, QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    // The orientation orient picks from the printer's page is set before the preview paints.
    printer.setPageOrientation(orient(printer.pageLayout()).orientation());
    PagedOutput::preview(
        printer, [this](QPagedPaintDevice& device) { return print(device); }, parent);
}

bool GridPrinter::printToDefault(const QString& docName) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    printer.setPageOrientation(orient(printer.pageLayout()).orientation());
    return PagedOutput::print(printer, [this](QPagedPaintDevice& device) { return print(device); });
}

bool GridPrinter::writePdf(const QString& path, const QString& title) const {
    // The printer's pages, so that the file holds the pages that print.
    const QPageLayout layout = orient(QPrinter(QPrinter::HighResolution).pageLayout());
    return PagedOutput::writePdf(
        path, layout, [this](QPagedPaintDevice& device) { return print(device); }, title);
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
    // There are no title lines; the caption serves as both the page header and the document name.
    preview(grid, {}, parent, caption);
}

bool GridPrinter::printCaptioned(const QTableView& grid, const QString& caption) {
    return printTo(grid, {}, caption, caption);
}

bool GridPrinter::pdfCaptioned(const QTableView& grid, const QString& caption,
                               const QString& path) {
    GridPrinter job(grid, {});
    job.setPageHeader(caption);
    return job.writePdf(path, caption);
}
