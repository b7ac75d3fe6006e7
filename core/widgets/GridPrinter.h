#pragma once

#include "core/widgets/ColumnBand.h"
#include "core/widgets/PrintText.h"
#include "core/widgets/PrintedColumns.h"

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class QTableView;
class QWidget;

// Prints the rows of a grid on pages: every row (a lazy model reads its
// remaining pages first), the page header (a caption centred on every page),
// the title lines on the first page (of each part, below), the column headers
// on every page (below
// the bands over them, when given), the visible columns fitted to the page
// width (see PrintedColumns), each cell with its model's text, alignment and
// colour, and the footer row of a FooterGrid after the last row. Any grid of
// the program can be handed in.
//
// The pages are laid out in points, whatever prints them, so the preview
// shows the pages and page breaks that print. A grid that would print smaller
// than `LegiblePoints` across a portrait page is printed on landscape pages;
// one that would still be smaller there prints its columns across pages, in
// parts at the page's own size: the leading columns that name a row in every part,
// each band and footer with its columns, the pages of the same rows one after
// the other, each numbered "第 2 页（第 2 部分，共 2 部分）". A page header
// or title wider than the page wraps, the header first coming down towards
// the grid's size. A list of names in the header or a title breaks only
// between names and is cut after three lines after a whole name, saying how
// many it leaves out; the report's name after it always prints whole. A
// value is cut (with "…") only past what a page holds: a row taller than the
// page below its headers, a title of more than three lines.
class GridPrinter {
public:
    // The least size of the grid's text that reads well on paper.
    static constexpr double LegiblePoints = 7.0;

    using Column = PrintedColumns::Column;
    // How the grid lies on pages, in points.
    struct Layout {
        // A run of rows down one page's height, printed once for each part.
        struct Stretch {
            int first = 0; // model rows [first, end), the hidden ones not printed
            int end = 0;
            bool titles = false;
            bool footer = false;
        };
        QSizeF page;
        QFont pageFont; // what the page header, titles and page numbers grow from
        QFont font;     // the grid's
        QList<QList<Column>> parts;
        QStringList headerLines;
        QFont headerFont;
        double headerHeight = 0;
        QStringList titleLines;
        QFont titleFont;
        double bandsHeight = 0;
        double captionsHeight = 0;
        double numberHeight = 0;  // the page number's line at the foot
        QList<double> rowHeights; // by model row
        double room = 0;          // what a row may take at most
        int firstRow = -1;        // the first printed row, which may take
        double firstRoom = 0;     // only what is left below the titles
        double footerHeight = 0;
        QList<Stretch> stretches;

        int pageCount() const {
            return int(stretches.size() * std::max<qsizetype>(1, parts.size()));
        }
    };

    GridPrinter(const QTableView& grid, QStringList titleLines);

    // A caption printed centred at the top of every page.
    void setPageHeader(const QString& caption) { setPageHeader(QStringList(), caption); }
    // The same of a list of names followed by the report's name: the list may
    // be cut after a whole name, the name never.
    void setPageHeader(const QStringList& names, const QString& name) {
        m_headerNames = names;
        m_pageHeader = name;
    }
    // Title lines of which some list names (a condition's products), in
    // place of those the printer was made with.
    void setTitleLines(QList<PrintText::Listing> lines) { m_titleLines = std::move(lines); }
    // The bands over the columns, printed in a row above the column captions
    // on every page: a band spans its printed columns, its caption wrapping
    // as theirs do; a column in no band has an empty cell there.
    void setBands(QList<ColumnBand> bands) { m_bands = std::move(bands); }
    // The font of the title lines (else the painter's).
    void setTitleFont(const QFont& font) { m_titleFont = font; }

    // The pages in the print preview (through the modal runner), and straight
    // to the default printer as the document `docName` (without a printer:
    // into a PDF file the user names; false when nothing printed). Both start
    // on the pages `orient` chooses; the preview then keeps what the clerk
    // turns the pages to.
    void showPreview(const QString& docName, QWidget* parent = nullptr) const;
    bool printToDefault(const QString& docName) const;
    // The printed pages into a PDF file titled `title`, on the printer's
    // pages; false when nothing was written.
    bool writePdf(const QString& path, const QString& title) const;

    // `portrait` turned landscape when the grid prints smaller than
    // `LegiblePoints` across it and larger across the landscape page.
    QPageLayout orient(const QPageLayout& portrait) const;
    // The pages on a printable area `page` points large, the grid's font
    // growing from `font`.
    Layout layOut(const QSizeF& page, const QFont& font) const;
    // Renders on the device's pages as they are laid out; answers the number
    // of pages, 0 when the device could not be painted on.
    int print(QPagedPaintDevice& device) const;
    // The same pages on any painter: `page` is the printable size in points,
    // `newPage` moves to a fresh page (false stops). Answers the number of pages.
    int paint(QPainter& painter, const QSizeF& page, const std::function<bool()>& newPage) const;

    // The print preview of the grid (through the modal runner), with
    // `pageHeader` on every page when one is given.
    static void preview(const QTableView& grid, const QStringList& titleLines,
                        QWidget* parent = nullptr, const QString& pageHeader = QString());
    // Straight to the default printer as the document `docName`, no dialog
    // (without a printer: into a PDF file the user names);
    // false when nothing printed.
    static bool printTo(const QTableView& grid, const QStringList& titleLines,
                        const QString& docName, const QString& pageHeader = QString());

    // A grid with its caption as page header, the way list windows print.
    static void previewCaptioned(const QTableView& grid, const QString& caption,
                                 QWidget* parent = nullptr);
    // Straight to the default printer, no dialog (or a PDF, as printTo);
    // false when nothing printed.
    static bool printCaptioned(const QTableView& grid, const QString& caption);
    // The same pages into a PDF file.
    static bool pdfCaptioned(const QTableView& grid, const QString& caption, const QString& path);

private:
    // A printed row: the lines of each cell and the row's height.
    struct Lines {
        QList<QStringList> cells;
        double height = 0;
        bool cut = false; // a cell ends in "…"
    };
    // Where the pages' points land on a painter's device.
    struct Sheet {
        QPainter& painter;
        double x;
        double y;
        QRectF at(const QRectF& points) const;
    };

    // Every row of the grid's model, a lazy one's too.
    void readAllRows() const;
    // `room`: the height a row may take at most.
    static Lines linesOf(const QFont& font, const QList<Column>& columns, const QStringList& texts,
                         double room);
    static void paintLines(const Sheet& sheet, const QRectF& cell, const QStringList& lines,
                           Qt::Alignment horizontal);
    QStringList captionsOf(const QList<Column>& columns) const;
    // The printed columns in runs of one band each (a column in no band a run
    // of its own), as wide as their columns; `captions` gets the bands' captions.
    QList<Column> bandRunsOf(const QList<Column>& columns, QStringList* captions) const;
    QStringList textsOf(const QList<Column>& columns, int row) const;
    QStringList footersOf(const QList<Column>& columns) const;
    // The heights of the page header, the titles and the column headers.
    void layOutHeadings(Layout& layout) const;
    // The rows down the pages.
    void layOutRows(Layout& layout) const;
    void paintPage(const Sheet& sheet, const Layout& layout, int stretch, int part) const;
    // The bands and captions of `columns`; answers where the rows start.
    double paintHeadings(const Sheet& sheet, const Layout& layout, const QList<Column>& columns,
                         double top) const;
    enum class Cells { Captions, Row, Footer };
    // A row of cells: captions shaded and centred, a row's cells aligned and
    // coloured as its model says (`row`), footers shaded and to the right.
    void paintCells(const Sheet& sheet, Cells kind, const QList<Column>& columns,
                    const Lines& lines, double top, double height, int row = -1) const;

    const QTableView& m_grid;
    QList<PrintText::Listing> m_titleLines;
    QStringList m_headerNames;
    QString m_pageHeader;
    std::optional<QFont> m_titleFont;
    QList<ColumnBand> m_bands;
};
