// The grid printer's pages as the print preview shows them.

#include "core/platform/Money.h"
#include "core/platform/Prompt.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridPrinter.h"
#include "support/PdfBoxes.h"
#include "support/PreviewImage.h"
#include "support/PreviewPdf.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace {

using TestRows::S;

// A grid of made-up texts: each cell's text from its row and column.
class MadeUpModel : public QAbstractTableModel {
public:
    QStringList captions;
    int rows = 0;
    int leading = 0; // the columns that name a row, left-aligned; the figures right
    std::function<QString(int, int)> cell;

    int rowCount(const QModelIndex& = {}) const override { return rows; }
    int columnCount(const QModelIndex& = {}) const override { return int(captions.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole)
            return cell(index.row(), index.column());
        if (role == Qt::TextAlignmentRole && index.column() >= leading)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return captions.value(section);
        return {};
    }
};

// "1,234,592.89" of a whole number of cents.
QString amount(qint64 cents) {
    return FooterGrid::groupedText(Money::fromUnits(cents * 100), 2);
}

// A grid as the reports print them: its columns, rows, footers, bands and
// page header; every figure and every row's number different, so that each
// can be found on the printed pages.
struct PrintedGrid {
    MadeUpModel model;
    FooterGrid grid;
    QList<ColumnBand> bands;
    QStringList headerNames;
    QString reportName;
    QStringList titles;
    int leading = 1; // the columns of text, which have no footer

    PrintedGrid(const QString& shape) {
        model.cell = [](int, int) { return QString(); };
        if (shape.startsWith(QLatin1String("in/out")))
            inOut(shape.endsWith(QLatin1String("12-digit figures")) ? 12345678900000 : 123400089,
                  shape.endsWith(QLatin1String("12-digit figures")) ? 20 : 153);
        else if (shape == QLatin1String("40 columns"))
            figures({S("编号"), S("名称")}, 38, S("金额%1"), 30, 1234567);
        else if (shape == QLatin1String("quarterly summary over 10 years"))
            quarters();
        else if (shape == QLatin1String("one column"))
            oneColumn();
        else
            ledger(shape == QLatin1String("10,002 rows") ? 10002 : 30,
                   shape == QLatin1String("500-character header"));
        model.leading = leading;
        grid.setModel(&model);
        for (int c = leading; c < model.captions.size(); ++c)
            grid.setSummary(c, ColumnSummary::fixed(amount(987654300 + c * 100)));
    }

    // The product in/out table: number, name, model and unit, then
    // twenty quantities and amounts under seven bands.
    void inOut(qint64 base, int rows) {
        model.captions = {S("商品编号"), S("商品名称"), S("规格"), S("单位")};
        for (const char* caption :
             {"数    量",     "金  额",       "采购数量",     "采购金额",     "销售退货数量",
              "销售退货金额", "其它入库数量", "其它入库金额", "数量合计",     "金额合计",
              "销售出库数量", "销售出库金额", "采购退货数量", "采购退货金额", "其它出库数量",
              "其它出库金额", "数量合计",     "金额合计",     " 数  量",      "金  额"})
            model.captions << S(caption);
        bands = {{S("基 础 信 息"), 0, 3},         {S("期 初 合 计"), 4, 5},
                 {S("期 间 入 库 明 细"), 6, 11},  {S("入 库 合 计"), 12, 13},
                 {S("期 间 出 库 明 细"), 14, 19}, {S("出 库 合 计"), 20, 21},
                 {S("期 末 合 计"), 22, 23}};
        model.rows = rows;
        model.cell = [base](int row, int column) {
            switch (column) {
            case 0:
                return S("SP%1").arg(row, 5, 10, QLatin1Char('0'));
            case 1:
                return S("商品%1").arg(row);
            case 2:
                return S("M%1").arg(row);
            case 3:
                return S("件");
            default:
                return amount(base + (row * 100 + column) * 100);
            }
        };
        reportName = S("商品存储进销存表");
        titles = {S("日期：2024-03-01 至 2024-03-31"), QString()};
        leading = 4;
    }

    void figures(const QStringList& naming, int count, const QString& caption, int rows,
                 qint64 base) {
        model.captions = naming;
        for (int c = 0; c < count; ++c)
            model.captions << caption.arg(c + 1);
        model.rows = rows;
        const qsizetype named = naming.size();
        model.cell = [named, base](int row, int column) {
            if (column == 0)
                return S("SP%1").arg(row, 5, 10, QLatin1Char('0'));
            if (column < named)
                return S("商品%1").arg(row);
            return amount(base + (row * 100 + column) * 100);
        };
        reportName = S("商品分析表");
        leading = int(named);
    }

    // The quarterly sales summary over ten years: a column a quarter.
    void quarters() {
        figures({S("产品编号"), S("产品名称"), S("规格")}, 0, QString(), 50, 0);
        for (int year = 2015; year < 2025; ++year)
            for (int quarter = 1; quarter <= 4; ++quarter)
                model.captions << S("%1年%2季度").arg(year).arg(quarter);
        model.cell = [](int row, int column) {
            if (column == 0)
                return S("SP%1").arg(row, 5, 10, QLatin1Char('0'));
            if (column == 1)
                return S("商品%1").arg(row);
            if (column == 2)
                return S("M%1").arg(row);
            return amount(345600 + (row * 100 + column) * 100);
        };
        reportName = S("商品按季销售汇总");
    }

    void oneColumn() {
        model.captions = {S("商品名称")};
        model.rows = 40;
        model.cell = [](int row, int) { return S("商品%1").arg(row); };
        reportName = S("商品列表");
        leading = 1;
    }

    // The receivables ledger; with a list of clients of 500 characters
    // before its name in the page header.
    void ledger(int rows, bool longHeader) {
        model.captions = {S("时间"),   S("客户编号"), S("客户名称"), S("摘要"),
                          S("单据号"), S("应收款"),   S("收款"),     S("期末结余")};
        model.rows = rows;
        model.cell = [](int row, int column) {
            switch (column) {
            case 0:
                return S("2024-03-%1").arg(2 + row % 28, 2, 10, QLatin1Char('0'));
            case 1:
                return S("C%1").arg(row, 5, 10, QLatin1Char('0'));
            case 2:
                return S("华联超市%1").arg(row % 50);
            case 3:
                return S("销售开单");
            case 4:
                return S("XS-%1").arg(row, 6, 10, QLatin1Char('0'));
            default:
                return amount(1234567 + (row * 100 + column) * 100);
            }
        };
        QStringList clients;
        while (longHeader && clients.join(QLatin1Char(',')).size() < 500)
            clients << S("客户%1").arg(clients.size() + 1, 3, 10, QLatin1Char('0'));
        headerNames = longHeader ? clients : QStringList{S("华东商贸")};
        reportName = S("应收明细帐 ");
        titles = {S("起始日期: 2024-03-01 终止日期： 2024-03-31"), QString()};
        leading = 5;
    }

    GridPrinter job() const {
        GridPrinter job(grid, titles);
        job.setPageHeader(headerNames, reportName);
        job.setBands(bands);
        return job;
    }
};

// How many times each text of the grid's cells and footers should print:
// once, a cell that names its row once on each part's page.
QHash<QString, int> expectedTexts(const PrintedGrid& printed, int parts, int naming) {
    // Texts the page header and titles print too are left out.
    QHash<QString, int> texts;
    const MadeUpModel& model = printed.model;
    for (int column = 0; column < model.columnCount(); ++column) {
        for (int row = 0; row < model.rows; ++row)
            texts[model.cell(row, column).normalized(QString::NormalizationForm_KC)] +=
                column < naming ? parts : 1;
        const QString footer = printed.grid.footerText(column);
        if (!footer.isEmpty())
            texts[footer] += 1;
    }
    return texts;
}

// Every page of `boxes` as `printed` prints in `parts` parts, the first
// `naming` columns on each part's page; its values only when the pages read
// are `whole`.
void checkPages(const QString& way, const PdfBoxes& boxes, const PrintedGrid& printed, int parts,
                int naming, bool whole) {
    static const double BoxPerPoint = PdfBoxes::boxPerPoint();
    QVERIFY(BoxPerPoint > 0.5);
    const QString name = printed.reportName.trimmed();
    const qsizetype names = printed.headerNames.size();
    const QRegularExpression cut(S("^(.*)\\.\\.\\.等(\\d+)个未列出") + name);
    for (int page = 0; page < boxes.pages.size(); ++page) {
        const QString text = boxes.pageText(page);
        const QString where = way + S(", page %1: ").arg(page + 1);
        QVERIFY2(text.contains(name), qPrintable(where + name + S(" not printed")));
        // A long list of names says how many it leaves out.
        if (printed.headerNames.join(QLatin1Char(',')).size() > 100) {
            const QRegularExpressionMatch m = cut.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(where + text.left(600)));
            QCOMPARE(m.captured(1).split(QLatin1Char(',')).size() + m.captured(2).toInt(), names);
        }
        if (parts > 1) {
            const QString number =
                S("第%1页(第%2部分,共%3部分)").arg(page + 1).arg(page % parts + 1).arg(parts);
            QVERIFY2(text.contains(number), qPrintable(where + number + S(" not printed")));
        }
    }
    if (!whole)
        return;
    // Each value as often as it should print, at a legible size.
    const QHash<QString, int> expected = expectedTexts(printed, parts, naming);
    QHash<QString, int> found;
    QHash<QString, QList<int>> namingPages;
    double least = 100;
    for (const PdfBoxes::Word& word : boxes.words) {
        if (!expected.contains(word.text))
            continue;
        ++found[word.text];
        namingPages[word.text] << word.page;
        const bool han = std::any_of(word.text.cbegin(), word.text.cend(),
                                     [](QChar c) { return c.script() == QChar::Script_Han; });
        if (!han)
            least = std::min(least, word.box.height() / BoxPerPoint);
    }
    QStringList wrong;
    for (auto it = expected.cbegin(); it != expected.cend() && wrong.size() < 5; ++it)
        if (found.value(it.key()) != it.value())
            wrong << S("%1 printed %2 times, not %3")
                         .arg(it.key())
                         .arg(found.value(it.key()))
                         .arg(it.value());
    QVERIFY2(wrong.isEmpty(), qPrintable(way + S(": ") + wrong.join(S("; "))));
    // pdftotext's box rounds the size by a little.
    QVERIFY2(least >= GridPrinter::LegiblePoints - 0.1,
             qPrintable(way + S(": values at %1 pt").arg(least)));
    // A row's number on each page of its rows, one after the other.
    if (parts > 1)
        for (int row = 0; row < printed.model.rows; ++row) {
            const QList<int> on = namingPages.value(printed.model.cell(row, 0));
            QVERIFY2(on.size() == parts && on.first() % parts == 0 &&
                         on.last() == on.first() + parts - 1,
                     qPrintable(way + S(": row %1 on pages %2").arg(row).arg([&on] {
                         QStringList t;
                         for (int p : on)
                             t << QString::number(p + 1);
                         return t.join(QLatin1Char(','));
                     }())));
        }
}

// Pages drawn at 300 dots per inch from the printer's 1200.
constexpr double Scale = 0.25;

// The heights of the texts on a page of a one-column grid printed in
// `inside`: what stands above the grid (page header, titles), the caption in
// the header's shade, the row below it.
QList<int> textHeights(const QImage& page, const QRect& inside) {
    const int left = inside.left() + 3;
    const int right = inside.right() - 3;
    auto shade = [&page, left](int y) { return qGray(page.pixel(left, y)); };
    int header = 0;
    while (header < page.height() && shade(header) == 255)
        ++header;
    int row = header + 1;
    while (row < page.height() && shade(row) > 200 && shade(row) < 240)
        ++row;
    auto rows = [left, right](int from, int to) {
        return QRect(left, from, right - left, to - from);
    };
    return {PreviewImage::inkHeight(page, rows(0, header)),
            PreviewImage::inkHeight(page, rows(header, row)),
            PreviewImage::inkHeight(page, rows(row, page.height()))};
}

} // namespace

class TestGridPrinter : public QObject {
    Q_OBJECT

private slots:
    // The preview draws Chinese from a fallback font a little lower than the
    // printer measured it: the page header, titles, captions and cells show
    // whole there, as tall as on paper, not cut at the line's foot.
    void previewShowsTextsWhole_data() {
        QTest::addColumn<QString>("pageHeader");
        QTest::addColumn<QStringList>("titles");
        QTest::addRow("page header") << QStringLiteral("商品存储进销存表") << QStringList();
        QTest::addRow("title line") << QString() << QStringList{QStringLiteral("日期：本月")};
    }
    void previewShowsTextsWhole() {
        QFETCH(QString, pageHeader);
        QFETCH(QStringList, titles);
        QStandardItemModel model(1, 1);
        model.setHorizontalHeaderLabels({QStringLiteral("商品名称")});
        model.setItem(0, 0, new QStandardItem(QStringLiteral("螺丝钉")));
        QTableView grid;
        grid.setModel(&model);
        GridPrinter job(grid, titles);
        job.setPageHeader(pageHeader);
        QList<int> shown;
        QList<int> printed;
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            auto& preview = static_cast<QPrintPreviewDialog&>(dialog);
            const QPrinter& printer = *preview.printer();
            const QRect inside = PreviewImage::printableOf(printer, Scale);
            shown = textHeights(PreviewImage::shownPage(preview, Scale), inside);
            printed = textHeights(
                PreviewImage::paintedPage(
                    printer, Scale,
                    [&](QPainter& painter) {
                        job.paint(painter,
                                  printer.pageLayout().paintRect(QPageLayout::Point).size(),
                                  [] { return false; });
                    }),
                inside);
            return int(QDialog::Rejected);
        });
        job.showPreview(QStringLiteral("grid"));
        ModalRunner::setInterceptor({});
        QCOMPARE(printed.size(), 3);
        const QStringList texts{QStringLiteral("above the grid"), QStringLiteral("caption"),
                                QStringLiteral("cell")};
        QStringList cut;
        for (qsizetype i = 0; i < printed.size(); ++i) {
            QVERIFY2(printed[i] > 10, qPrintable(texts[i] + QStringLiteral(" not printed")));
            if (shown[i] < printed[i] - 2)
                cut << QStringLiteral("%1 shown %2 dots tall, printed %3")
                           .arg(texts[i])
                           .arg(shown[i])
                           .arg(printed[i]);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Wide grids, a long page header and a long ledger, by every way a clerk
    // prints: straight to the printer (a PDF without one), the preview's
    // print button, save as PDF, and the preview turned back to portrait.
    // Every way prints the pages the preview shows, the grid at 7 points or
    // more, each value once (the columns that name a row once on each page
    // of its rows), the report's name on every page; a grid that would print
    // smaller goes across pages, numbered, each band over its columns.
    void gridsPrintWholeAndLegible_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("across"); // the columns across pages
        QTest::addColumn<int>("naming");  // the leading columns that name a row
        QTest::newRow("in/out table, 24 columns") << S("in/out") << true << true << 2;
        QTest::newRow("in/out table, 12-digit figures")
            << S("in/out, 12-digit figures") << true << true << 2;
        QTest::newRow("40 columns") << S("40 columns") << true << true << 2;
        QTest::newRow("quarterly summary over 10 years, 43 columns")
            << S("quarterly summary over 10 years") << true << true << 2;
        QTest::newRow("one column") << S("one column") << false << false << 1;
        QTest::newRow("500-character page header")
            << S("500-character header") << false << false << 3;
        QTest::newRow("10,002 rows") << S("10,002 rows") << false << false << 3;
    }
    void gridsPrintWholeAndLegible() {
        QFETCH(QString, shape);
        QFETCH(bool, landscape);
        QFETCH(bool, across);
        QFETCH(int, naming);
        const PrintedGrid printed(shape);
        QCOMPARE(printed.model.columnCount(), shape.startsWith(QLatin1String("in/out"))      ? 24
                                              : shape == QLatin1String("40 columns")         ? 40
                                              : shape.startsWith(QLatin1String("quarterly")) ? 43
                                              : shape == QLatin1String("one column")         ? 1
                                                                                             : 8);
        const GridPrinter job = printed.job();
        QTemporaryDir dir;
        const QPageLayout printerPage = job.orient(QPrinter(QPrinter::HighResolution).pageLayout());
        QStringList ways{S("print"), S("preview"), S("save as PDF")};
        if (landscape)
            ways << S("preview turned portrait");
        int printedPages = -1;
        for (const QString& way : std::as_const(ways)) {
            const QString pdf =
                dir.filePath(QString(way).replace(QLatin1Char(' '), QLatin1Char('_')) + S(".pdf"));
            PreviewPdf::Capture capture;
            const ModalRunner::Interceptor answer = PreviewPdf::printInto(pdf, capture);
            QPageLayout page = printerPage;
            ModalRunner::setInterceptor([&](QDialog& dialog) {
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
                    if (way == QLatin1String("preview turned portrait"))
                        preview->findChild<QPrintPreviewWidget*>()->setPortraitOrientation();
                    page = preview->printer()->pageLayout();
                }
                return answer(dialog);
            });
            if (way == QLatin1String("print"))
                QVERIFY(job.printToDefault(printed.reportName));
            else if (way == QLatin1String("save as PDF"))
                QVERIFY(job.writePdf(pdf, printed.reportName));
            else
                job.showPreview(printed.reportName);
            ModalRunner::setInterceptor({});
            // A long ledger is read back whole once: pdftotext takes seconds on it.
            const bool whole = printedPages < 0 || printed.model.rows < 1000;
            const PdfBoxes boxes = PdfBoxes::read(pdf, whole ? 0 : 2);
            const int pages = whole ? int(boxes.pages.size()) : PdfBoxes::pageCount(pdf);
            QVERIFY2(pages > 0, qPrintable(way + S(": nothing printed")));
            const bool portrait = way == QLatin1String("preview turned portrait");
            for (const QSizeF& size : boxes.pages)
                QVERIFY2(
                    (size.width() > size.height()) == (landscape && !portrait),
                    qPrintable(way + S(": a page %1 x %2").arg(size.width()).arg(size.height())));
            // The preview's pages are the printed pages, whichever way printed.
            if (capture.pages >= 0)
                QVERIFY2(capture.pages == pages,
                         qPrintable(way + S(": the preview shows %1 pages, %2 printed")
                                              .arg(capture.pages)
                                              .arg(pages)));
            if (!portrait) {
                if (printedPages < 0)
                    printedPages = pages;
                QVERIFY2(
                    pages == printedPages,
                    qPrintable(way + S(": %1 pages, printed %2").arg(pages).arg(printedPages)));
            }
            // The layout says so too.
            const GridPrinter::Layout layout =
                job.layOut(page.paintRect(QPageLayout::Point).size(), QFont());
            QVERIFY2(
                layout.pageCount() == pages,
                qPrintable(
                    way +
                    S(": laid out on %1 pages, %2 printed").arg(layout.pageCount()).arg(pages)));
            checkPages(way, boxes, printed, int(layout.parts.size()), naming, whole);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(layout.font.pointSizeF() >= GridPrinter::LegiblePoints);
            if (!portrait)
                QCOMPARE(layout.parts.size() > 1, across);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

SALES_TEST_MAIN(TestGridPrinter)
#include "tst_gridprinter.moc"
