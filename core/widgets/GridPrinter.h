#pragma once

#include "core/widgets/ColumnBand.h"

#include <QFont>
#include <QStringList>
#include <functional>
#include <optional>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;
class QRectF;
class QSize;
class QTableView;
class QWidget;

// Prints the rows of a grid on pages: every row (a lazy model reads its
// remaining pages first), the page header (a caption centred on every page),
// the title lines on the first page, the column headers on every page (below
// the bands over them, when given), the
// visible columns in their on-screen proportions scaled to the page width,
// each cell with its model's text, alignment and colour, and the footer row
// of a FooterGrid after the last row. Any grid of the program can be handed in.
// Each column is as wide as its widest printed text (caption, cells, footer)
// when the page has room. Otherwise a column keeps what cannot break (dates,
// amounts, numbers, codes) on one line and a text that can wrap (Chinese,
// words) wraps within its cell, the row growing to hold it, down to lines of
// about four characters before the grid's font shrinks; below
// `LegiblePoints` shorter lines come first. A grid that would so come out
// smaller than `LegiblePoints`, or its texts in lines shorter than four
// characters, across a portrait page is printed on landscape pages. A page header or title wider
// than the page wraps too, the header first coming down towards the grid's size. A value is cut
// (with "…") only past what a page holds: a row taller than the page below its headers, a header or
// title of more than three lines.
class GridPrinter {
public:
    // The least size of the grid's text that reads well on paper.
    static constexpr double LegiblePoints = 7.0;

    GridPrinter(const QTableView& grid, QStringList titleLines);

    // A caption printed centred at the top of every page.
    void setPageHeader(const QString& caption) { m_pageHeader = caption; }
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
    // The printed pages into a PDF file titled `title`; false when nothing was written.
    bool writePdf(const QString& path, const QString& title) const;

    // Turns a portrait page to landscape when the grid prints smaller than
    // `LegiblePoints` across it and larger across the landscape page.
    void orient(QPagedPaintDevice& device) const;
    // Renders on the device's pages as they are laid out; answers the number
    // of pages, 0 when the device could not be painted on.
    int print(QPagedPaintDevice& device) const;
    // The same pages on any painter: `page` is the printable size, `newPage`
    // moves to a fresh page (false stops). Answers the number of pages.
    int paint(QPainter& painter, const QSize& page, const std::function<bool()>& newPage) const;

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
    struct Column {
        int logical;
        double width;
        bool wraps = false; // narrower than its widest text
    };
    // A printed row: the lines of each cell and the row's height.
    struct Lines {
        QList<QStringList> cells;
        int height = 0;
        bool cut = false; // a cell ends in "…"
    };
    QList<Column> columns() const;
    // Every row of the grid's model, a lazy one's too.
    void readAllRows() const;
    // The printed columns' widths on a page `pageWidth` wide on `device`, and
    // the grid's font (made smaller when the columns need it); `keptDigits`:
    // how many digits' width of a text that wraps stays on one line (a
    // Chinese character takes about two).
    QList<Column> fitColumns(QPaintDevice* device, int pageWidth, QFont& font,
                             int* keptDigits = nullptr) const;
    // `room`: the height a row may take at most.
    static Lines linesOf(const QPainter& painter, const QFont& font, const QList<Column>& columns,
                         const QStringList& texts, int room);
    static void paintLines(QPainter& painter, const QRectF& cell, const QStringList& lines,
                           Qt::Alignment horizontal);
    QStringList captionsOf(const QList<Column>& columns) const;
    // The printed columns in runs of one band each (a column in no band a run
    // of its own), as wide as their columns; `captions` gets the bands' captions.
    QList<Column> bandRunsOf(const QList<Column>& columns, QStringList* captions) const;
    QStringList textsOf(const QList<Column>& columns, int row) const;
    QStringList footersOf(const QList<Column>& columns) const;
    void paintHeader(QPainter& painter, const QList<Column>& columns, const Lines& lines,
                     int top) const;
    void paintRow(QPainter& painter, const QList<Column>& columns, int row, const Lines& lines,
                  int top) const;
    void paintFooter(QPainter& painter, const QList<Column>& columns, const Lines& lines,
                     int top) const;
    int paintPageHeader(QPainter& painter, int width, const QFont& font) const;
    int paintTitles(QPainter& painter, int width, int top, const QFont& font) const;

    const QTableView& m_grid;
    QStringList m_titleLines;
    QString m_pageHeader;
    std::optional<QFont> m_titleFont;
    QList<ColumnBand> m_bands;
};
