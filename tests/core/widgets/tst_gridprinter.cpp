// The grid printer's pages as the print preview shows them.

#include "core/platform/Prompt.h"
#include "core/widgets/GridPrinter.h"
#include "support/PreviewImage.h"
#include "support/TestMain.h"

#include <QStandardItemModel>
#include <QTableView>

namespace {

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
                        job.paint(painter, printer.pageRect(QPrinter::DevicePixel).size().toSize(),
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
};

SALES_TEST_MAIN(TestGridPrinter)
#include "tst_gridprinter.moc"
