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
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace {

Qt::Alignment alignmentOf(const QVariant& value) {
    const Qt::Alignment horizontal = Qt::Alignment(value.toInt()) & Qt::AlignHorizontal_Mask;
    return horizontal == Qt::Alignment() ? Qt::AlignLeft : horizontal;
}

// A list's separators: a line breaks after them first, so a name stays whole.
bool breaksAfter(QChar c) {
    static const QString separators = QStringLiteral(",;\u3001\uFF0C\uFF1B");
    return c.isSpace() || separators.contains(c);
}

// `text` in lines no wider than `width`, where the script allows a break and,
// in a word longer than the line, anywhere.
QStringList breakAnywhere(const QString& text, const QFont& font, QPaintDevice* device,
                          double width) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{text} : lines;
}

// `text` in lines no wider than `width` in `font` on `device`: broken after a
// list's separators first, so each name of a list stays whole, else where the
// script allows, else anywhere. A line break prints as a space, as on screen.
// Past `most` lines the text is cut with "…", as the screen cuts it.
QStringList wrapped(QString text, const QFont& font, QPaintDevice* device, double width,
                    qsizetype most, bool* cut = nullptr) {
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    const QFontMetricsF metrics(font, device);
    if (width <= 0 || metrics.horizontalAdvance(text) <= width)
        return {text};
    QStringList lines;
    QString line;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i + 1 < text.size() && !breaksAfter(text[i]))
            continue;
        const QString piece = text.mid(start, i + 1 - start);
        start = i + 1;
        if (metrics.horizontalAdvance(line + piece) <= width) {
            line += piece;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = piece;
        if (metrics.horizontalAdvance(piece) > width) {
            QStringList broken = breakAnywhere(piece, font, device, width);
            line = broken.takeLast();
            lines << broken;
        }
    }
    lines << line;
    if (lines.size() > most) {
        const QString rest = lines[most - 1] + lines[most];
        lines.resize(std::max<qsizetype>(1, most));
        lines.last() = metrics.elidedText(rest, Qt::ElideRight, width);
        if (cut)
            *cut = true;
    }
    return lines;
}

// One line of text in `box`, not clipped to it: the print preview draws
// Chinese of a fallback font (the grids' font has none of its own) about a
// fifth of a line lower than the printer measured it, and a clip at the box's
// foot cut those glyphs' feet off there.
void drawLine(QPainter& painter, const QRectF& box, int flags, const QString& text) {
    painter.drawText(box, flags | Qt::TextSingleLine | Qt::TextDontClip, text);
}

// A row of one line is half as tall again as the line; its text keeps an
// eighth of a line's height clear of the cell's sides, so that a wide grid
// spends its page on its values.
int oneLineRowHeight(int lineHeight) {
    return lineHeight * 3 / 2;
}
double cellPadding(int lineHeight) {
    return lineHeight / 8.0;
}

// The widest part of `text` that a line cannot break: the text itself when it
// has no space and no Chinese (a number, a date, a code, a list of codes),
// else the widest run between the places the script allows a break.
QString widestPiece(const QString& text, const QFontMetricsF& metrics) {
    const bool breaks = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isSpace() || c.script() == QChar::Script_Han;
    });
    if (!breaks)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    QString widest;
    double most = -1;
    qsizetype start = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        const QString run = text.mid(start, at - start).trimmed();
        start = at;
        if (const double w = metrics.horizontalAdvance(run); w > most) {
            most = w;
            widest = run;
        }
    }
    return widest;
}

// How many lines a page header or a title line takes at most.
constexpr qsizetype TitleLines = 3;

// A font `factor` times as large, in points or pixels as it was given.
QFont scaledFont(QFont font, double factor) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor)));
    return font;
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

GridPrinter::Lines GridPrinter::linesOf(const QPainter& painter, const QFont& font,
                                        const QList<Column>& columns, const QStringList& texts,
                                        int room) {
    const QFontMetrics metrics(font, painter.device());
    const int line = metrics.height();
    const double pad = cellPadding(line);
    // A row no taller than the page holds below its headers.
    const qsizetype most = std::max(1, (room - line / 2) / std::max(1, line));
    Lines out;
    qsizetype tallest = 1;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QString text = texts.value(c);
        // Only a column narrower than its widest text has any text to wrap.
        out.cells << (columns[c].wraps ? wrapped(text, font, painter.device(),
                                                 columns[c].width - 2 * pad - 1, most, &out.cut)
                                       : QStringList{text});
        tallest = std::max(tallest, out.cells.last().size());
    }
    out.height = oneLineRowHeight(line) + int(tallest - 1) * line;
    return out;
}

void GridPrinter::paintLines(QPainter& painter, const QRectF& cell, const QStringList& lines,
                             Qt::Alignment horizontal) {
    const int line = QFontMetrics(painter.font(), painter.device()).height();
    const double pad = cellPadding(line);
    double top = cell.top() + (cell.height() - double(line) * lines.size()) / 2;
    for (const QString& text : lines) {
        drawLine(painter, QRectF(cell.left() + pad, top, cell.width() - 2 * pad, line),
                 int(horizontal | Qt::AlignVCenter), text);
        top += line;
    }
}

void GridPrinter::paintHeader(QPainter& painter, const QList<Column>& columns, const Lines& lines,
                              int top) const {
    QFont bold = painter.font();
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    double left = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QRectF cell(left, top, columns[c].width, lines.height);
        painter.fillRect(cell, QColor(230, 230, 230));
        painter.drawRect(cell);
        paintLines(painter, cell, lines.cells[c], Qt::AlignHCenter);
        left += cell.width();
    }
    painter.restore();
}

void GridPrinter::paintRow(QPainter& painter, const QList<Column>& columns, int row,
                           const Lines& lines, int top) const {
    const QAbstractItemModel* model = m_grid.model();
    double left = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QRectF cell(left, top, columns[c].width, lines.height);
        const QModelIndex index = model->index(row, columns[c].logical);
        painter.drawRect(cell);
        const QVariant colour = index.data(Qt::ForegroundRole);
        painter.save();
        if (colour.canConvert<QColor>() && colour.value<QColor>().isValid())
            painter.setPen(colour.value<QColor>());
        paintLines(painter, cell, lines.cells[c], alignmentOf(index.data(Qt::TextAlignmentRole)));
        painter.restore();
        left += cell.width();
    }
}

void GridPrinter::paintFooter(QPainter& painter, const QList<Column>& columns, const Lines& lines,
                              int top) const {
    double left = 0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QRectF cell(left, top, columns[c].width, lines.height);
        painter.fillRect(cell, QColor(240, 240, 240));
        painter.drawRect(cell);
        paintLines(painter, cell, lines.cells[c], Qt::AlignRight);
        left += cell.width();
    }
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

int GridPrinter::paintPageHeader(QPainter& painter, int width, const QFont& font) const {
    if (m_pageHeader.isEmpty())
        return 0;
    QFont bold = font;
    bold.setBold(true);
    // Half as large again as the grid; a caption wider than the page comes
    // down towards the grid's own size, and what is still too wide wraps.
    QFont big = scaledFont(bold, 1.5);
    const double wide = QFontMetricsF(big, painter.device()).horizontalAdvance(m_pageHeader);
    if (wide > width)
        big = scaledFont(bold, std::max(1.0, 1.5 * width / wide * 0.98));
    painter.save();
    painter.setFont(big);
    const int line = QFontMetrics(big, painter.device()).height();
    int top = line / 2;
    for (const QString& text :
         wrapped(m_pageHeader, big, painter.device(), width - 1, TitleLines)) {
        drawLine(painter, QRect(0, top, width, line), Qt::AlignCenter, text);
        top += line;
    }
    painter.restore();
    return top + line / 2;
}

int GridPrinter::paintTitles(QPainter& painter, int width, int top, const QFont& font) const {
    painter.save();
    painter.setFont(font);
    const int line = QFontMetrics(font, painter.device()).height();
    for (const QString& title : m_titleLines)
        for (const QString& text : wrapped(title, font, painter.device(), width - 1, TitleLines)) {
            drawLine(painter, QRect(0, top, width, line), Qt::AlignLeft, text);
            top += line;
        }
    painter.restore();
    // The grid's header would cover the feet of the last title's Chinese in
    // the preview (see drawLine): a quarter line keeps them apart.
    return m_titleLines.isEmpty() ? top : top + line / 4;
}

QList<GridPrinter::Column> GridPrinter::fitColumns(QPaintDevice* device, int pageWidth, QFont& font,
                                                   int* keptDigits) const {
    QList<Column> cols = columns();
    if (cols.isEmpty() || pageWidth <= 0)
        return cols;
    const QAbstractItemModel* model = m_grid.model();
    const auto* footerGrid = qobject_cast<const FooterGrid*>(&m_grid);
    const bool footer = footerGrid && footerGrid->isFooterVisible();
    // The widest text of each column, and its widest piece that cannot
    // break: its caption in bold, its printed rows and footer in the body
    // font. Measured once in full; a smaller font measures only these again.
    struct Widest {
        QString plain;
        QString bold;
    };
    QList<Widest> widest(cols.size());
    QList<Widest> piece(cols.size());
    auto widthOf = [device](const QFont& f, const QString& text) {
        return QFontMetricsF(f, device).horizontalAdvance(text);
    };
    {
        QFont bold = font;
        bold.setBold(true);
        const QFontMetricsF plainMetrics(font, device);
        const QFontMetricsF boldMetrics(bold, device);
        // Keeps `text` and its widest piece when they are the widest so far.
        auto measure = [](const QFontMetricsF& metrics, const QString& text, double& most,
                          QString& widestText, double& pieceMost, QString& pieceText) {
            const double w = metrics.horizontalAdvance(text);
            if (w > most) {
                most = w;
                widestText = text;
            }
            if (w <= pieceMost)
                return;
            const QString p = widestPiece(text, metrics);
            if (const double pw = p.size() == text.size() ? w : metrics.horizontalAdvance(p);
                pw > pieceMost) {
                pieceMost = pw;
                pieceText = p;
            }
        };
        const int rows = model->rowCount();
        for (int c = 0; c < cols.size(); ++c) {
            const int logical = cols[c].logical;
            double boldMost = -1, boldPiece = -1, plainMost = -1, plainPiece = -1;
            measure(boldMetrics, model->headerData(logical, Qt::Horizontal).toString(), boldMost,
                    widest[c].bold, boldPiece, piece[c].bold);
            if (footer)
                measure(plainMetrics, footerGrid->footerText(logical), plainMost, widest[c].plain,
                        plainPiece, piece[c].plain);
            for (int row = 0; row < rows; ++row) {
                if (m_grid.isRowHidden(row))
                    continue;
                measure(plainMetrics, model->index(row, logical).data(Qt::DisplayRole).toString(),
                        plainMost, widest[c].plain, plainPiece, piece[c].plain);
            }
        }
    }
    // What a column takes on the page for its texts at a font: the widest,
    // the cell's padding either side, and a little room for rounding.
    auto padOf = [device](const QFont& f) { return cellPadding(QFontMetrics(f, device).height()); };
    auto needs = [&](const QFont& f, const QList<Widest>& texts) {
        QFont bold = f;
        bold.setBold(true);
        const double pad = padOf(f);
        QList<double> out;
        for (const Widest& w : texts)
            out << std::max(widthOf(f, w.plain), widthOf(bold, w.bold)) * 1.02 + 2 * pad + 2;
        return out;
    };
    // What each column keeps on one line at a font: what cannot break
    // (dates, amounts, document numbers) up to 24 digits, and of a text that
    // can wrap up to `keep` digits' width (a Chinese character is about two).
    auto unbroken = [&](const QFont& f, const QList<double>& need, int keep) {
        const double pad = 2 * padOf(f) + 2;
        const double digit = widthOf(f, QStringLiteral("0")) * 1.02;
        const QList<double> pieces = needs(f, piece);
        QList<double> out;
        for (qsizetype c = 0; c < need.size(); ++c)
            out << std::min(need[c],
                            std::max(std::min(pieces[c], digit * 24 + pad), digit * keep + pad));
        return out;
    };
    auto sum = [](const QList<double>& widths) {
        return std::accumulate(widths.cbegin(), widths.cend(), 0.0);
    };
    // A text rather wraps, down to lines of about four Chinese characters,
    // than the grid's font shrinks; one long text thus takes the room the
    // page has left instead of shrinking the whole grid.
    const QFont pageFont = font;
    int keep = 24;
    for (const int k : {24, 16, 12, 8}) {
        keep = k;
        if (sum(unbroken(font, needs(font, widest), keep)) <= pageWidth)
            break;
    }
    // Too many columns for the page even so: the grid's font shrinks until
    // they fit; below a legible size texts wrap into shorter lines first,
    // down to about two Chinese characters.
    QList<double> needed = needs(font, widest);
    QList<double> kept = unbroken(font, needed, keep);
    double least = sum(kept);
    if (least > pageWidth) {
        for (const int k : {8, 6, 4}) {
            keep = k;
            font = pageFont;
            needed = needs(font, widest);
            kept = unbroken(font, needed, keep);
            least = sum(kept);
            for (int tries = 0; least > pageWidth && tries < 8; ++tries) {
                const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
                font.setPointSizeF(size * pageWidth / least * 0.98);
                needed = needs(font, widest);
                kept = unbroken(font, needed, keep);
                least = sum(kept);
            }
            if (font.pointSizeF() >= LegiblePoints)
                break;
        }
    }
    if (keptDigits)
        *keptDigits = keep;
    const double total = std::accumulate(needed.cbegin(), needed.cend(), 0.0);
    QList<double> widths;
    if (total <= pageWidth) {
        // Room to spare goes to the columns in their on-screen proportions: a
        // column gets its share of the page, never less than it needs; what the
        // needy columns take comes from the others' spare room.
        double screen = 0;
        for (const Column& column : cols)
            screen += column.width;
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
    } else {
        // The columns with longer texts share what the page has left, the
        // least wanting first: a text that fits in its even share prints whole.
        widths = kept;
        QList<int> longer;
        for (int c = 0; c < cols.size(); ++c)
            if (needed[c] > kept[c])
                longer << c;
        std::sort(longer.begin(), longer.end(),
                  [&](int a, int b) { return needed[a] - kept[a] < needed[b] - kept[b]; });
        double room = std::max(0.0, pageWidth - least);
        for (qsizetype i = 0; i < longer.size(); ++i) {
            const int c = longer[i];
            const double given = std::min(needed[c] - kept[c], room / double(longer.size() - i));
            widths[c] += given;
            room -= given;
        }
    }
    for (int c = 0; c < cols.size(); ++c) {
        cols[c].width = widths[c];
        cols[c].wraps = widths[c] < needed[c];
    }
    return cols;
}

void GridPrinter::readAllRows() const {
    QAbstractItemModel* model = m_grid.model();
    if (!model)
        return;
    // A paged list reads the rest in one statement, not page by page.
    if (auto* paged = qobject_cast<PagedQueryModel*>(model))
        paged->fetchAll();
    while (model->canFetchMore({}))
        model->fetchMore({});
}

void GridPrinter::orient(QPagedPaintDevice& device) const {
    const QPageLayout portrait = device.pageLayout();
    if (portrait.orientation() != QPageLayout::Portrait)
        return;
    readAllRows();
    // The size the grid prints at across the page (a painter on the page
    // starts with the application's font), and how much of a text that
    // wraps stays on one line.
    struct Fit {
        double points = 0;
        int kept = 0;
    };
    auto fitAcross = [this, &device] {
        QFont font;
        Fit fit;
        fitColumns(&device, device.width(), font, &fit.kept);
        fit.points = font.pointSizeF();
        return fit;
    };
    const Fit across = fitAcross();
    if (across.points <= 0 || (across.points >= LegiblePoints && across.kept >= 8))
        return;
    if (!device.setPageOrientation(QPageLayout::Landscape))
        return;
    const Fit turned = fitAcross();
    if (turned.points < across.points ||
        (turned.points == across.points && turned.kept <= across.kept))
        device.setPageLayout(portrait);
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
    readAllRows();
    const QFont pageFont = painter.font();
    QFont gridFont = pageFont;
    const QList<Column> cols = fitColumns(painter.device(), page.width(), gridFont);
    const int pageWidth = page.width();
    const int pageHeight = page.height();
    painter.setFont(gridFont);
    QFont boldFont = gridFont;
    boldFont.setBold(true);
    const Lines captions = cols.isEmpty()
                               ? Lines()
                               : linesOf(painter, boldFont, cols, captionsOf(cols), pageHeight / 4);
    // The bands' row above the captions, when the grid has bands.
    QStringList bandCaptions;
    const QList<Column> runs =
        m_bands.isEmpty() || cols.isEmpty() ? QList<Column>() : bandRunsOf(cols, &bandCaptions);
    const Lines bands =
        runs.isEmpty() ? Lines() : linesOf(painter, boldFont, runs, bandCaptions, pageHeight / 4);
    auto paintHeaders = [&](int at) {
        if (!runs.isEmpty()) {
            paintHeader(painter, runs, bands, at);
            at += bands.height;
        }
        paintHeader(painter, cols, captions, at);
        return at + captions.height;
    };

    int pages = 1;
    int top = paintPageHeader(painter, pageWidth, pageFont);
    // Where the rows of a following page start, and the room they have there.
    const int freshTop = top + bands.height + captions.height;
    const int room = pageHeight - freshTop;
    top = paintTitles(painter, pageWidth, top, m_titleFont ? *m_titleFont : pageFont);
    const int rows = m_grid.model() && !cols.isEmpty() ? m_grid.model()->rowCount() : 0;
    if (!cols.isEmpty())
        top = paintHeaders(top);
    const int rowsTop = top;
    for (int row = 0; row < rows; ++row) {
        if (m_grid.isRowHidden(row))
            continue;
        Lines lines = linesOf(painter, gridFont, cols, textsOf(cols, row), room);
        // A row cut even on a page of its own is cut to the room left below
        // the first page's titles instead of leaving that page empty.
        if (top + lines.height > pageHeight && lines.cut && top == rowsTop)
            lines = linesOf(painter, gridFont, cols, textsOf(cols, row), pageHeight - top);
        if (top + lines.height > pageHeight && top > freshTop) {
            if (!newPage())
                return pages;
            ++pages;
            top = paintHeaders(paintPageHeader(painter, pageWidth, pageFont));
        }
        paintRow(painter, cols, row, lines, top);
        top += lines.height;
    }
    const auto* footerGrid = qobject_cast<const FooterGrid*>(&m_grid);
    if (footerGrid && footerGrid->isFooterVisible() && !cols.isEmpty()) {
        const Lines lines = linesOf(painter, gridFont, cols, footersOf(cols), room);
        if (top + lines.height > pageHeight) {
            if (!newPage())
                return pages;
            ++pages;
            top = paintHeaders(paintPageHeader(painter, pageWidth, pageFont));
        }
        paintFooter(painter, cols, lines, top);
    }
    painter.setFont(pageFont);
    return pages;
}

void GridPrinter::showPreview(const QString& docName, QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    orient(printer);
    PagedOutput::preview(
        printer, [this](QPagedPaintDevice& device) { return print(device); }, parent);
}

bool GridPrinter::printToDefault(const QString& docName) const {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(docName);
    orient(printer);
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
    GridPrinter job(grid, {});
    job.setPageHeader(caption);
    return job.writePdf(path, caption);
}

bool GridPrinter::writePdf(const QString& path, const QString& title) const {
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setResolution(300);
    orient(writer);
    return print(writer) > 0;
}
