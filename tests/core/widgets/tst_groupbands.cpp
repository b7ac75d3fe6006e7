// A group band's text stays inside the cells of its row: laid out piece by
// piece from the first shown column on, a piece too wide for its cell cut
// short, and nothing drawn over a column border.

#include "core/widgets/GroupBands.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

using TestRows::S;

namespace {

// Two rows of one type, a third of another; the band groups by type.
struct BandedList {
    QStandardItemModel model{0, 4};
    QTableView view;
    GroupBands* bands = nullptr;

    explicit BandedList(const QList<int>& widths) {
        model.setHorizontalHeaderLabels({S("类型"), S("名称"), S("金额"), S("备注")});
        for (const char* type : {"办公用品采购", "办公用品采购", "差旅"})
            model.appendRow({new QStandardItem(S(type)), new QStandardItem(S("铅笔")),
                             new QStandardItem(S("12.00")), new QStandardItem(S("无"))});
        view.setModel(&model);
        bands = new GroupBands(view);
        view.setItemDelegate(bands);
        for (int column = 0; column < widths.size(); ++column)
            view.setColumnWidth(column, widths[column]);
        bands->setColumns({0});
        bands->setFigures({{GroupBands::groupKey({S("办公用品采购")}),
                            S("共 2 条; 金额为: 24.00; 数量为: 2.00;")}});
        view.resize(700, 200);
        view.show();
    }
    QFontMetrics metrics() const {
        QFont bold = view.font();
        bold.setBold(true);
        return QFontMetrics(bold);
    }
};

} // namespace

class TestGroupBands : public QObject {
    Q_OBJECT

private slots:
    void bandTextIsLaidOutWithinItsCells_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("hidden"); // a hidden column, -1: none
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("each cell takes the pieces it can hold")
            << QList<int>{150, 150, 150, 150} << -1
            << QStringList{S("类型: 办公用品采购"), S("共 2 条; 金额为: 24.00;"),
                           S("数量为: 2.00;"), QString()};
        QTest::newRow("a hidden column holds nothing")
            << QList<int>{150, 150, 150, 150} << 1
            << QStringList{S("类型: 办公用品采购"), QString(), S("共 2 条; 金额为: 24.00;"),
                           S("数量为: 2.00;")};
        QTest::newRow("a piece too wide for its cell is cut short")
            << QList<int>{60, 150, 150, 150} << -1
            << QStringList{S("…"), S("共 2 条; 金额为: 24.00;"), S("数量为: 2.00;"), QString()};
        QTest::newRow("what the last cell cannot hold is cut short")
            << QList<int>{150, 100, 150, 0} << -1
            << QStringList{S("类型: 办公用品采购"), S("共 2 条;"), S("…"), QString()};
    }
    void bandTextIsLaidOutWithinItsCells() {
        QFETCH(QList<int>, widths);
        QFETCH(int, hidden);
        QFETCH(QStringList, cells);
        BandedList list(widths);
        if (hidden >= 0)
            list.view.setColumnHidden(hidden, true);
        QCOMPARE(list.bands->bandText(0),
                 S("类型: 办公用品采购    共 2 条; 金额为: 24.00; 数量为: 2.00;"));
        const QFontMetrics metrics = list.metrics();
        for (int column = 0; column < cells.size(); ++column) {
            const QString text = list.bands->bandTextIn(0, column);
            // "…": cut short, ending with the ellipsis.
            if (cells[column] == S("…"))
                QVERIFY2(text.endsWith(QChar(0x2026)), qPrintable(text));
            else
                QCOMPARE(text, cells[column]);
            if (!list.view.isColumnHidden(column) && list.view.columnWidth(column) > 0)
                QVERIFY2(metrics.horizontalAdvance(text) <= list.view.columnWidth(column) - 7,
                         qPrintable(text));
        }
        // A row that continues its group has no band.
        QCOMPARE(list.bands->bandTextIn(1, 0), QString());
        QVERIFY(!list.bands->bandTextIn(2, 0).isEmpty());
    }

    // Drawn, no dark text pixel touches a column border inside the band.
    void noBandTextCrossesAColumnBorder() {
        BandedList list({70, 60, 90, 80});
        QCoreApplication::processEvents();
        const QImage image = list.view.viewport()->grab().toImage();
        const int top = list.view.rowViewportPosition(0);
        const int band = list.view.verticalHeader()->defaultSectionSize();
        int dark = 0;
        for (int column = 0; column < 4; ++column) {
            const int border =
                list.view.columnViewportPosition(column) + list.view.columnWidth(column) - 1;
            for (int x = border - 1; x <= border + 1; ++x)
                for (int y = top + 2; y < top + band - 2; ++y)
                    if (x >= 0 && x < image.width() && qGray(image.pixel(x, y)) < 110)
                        ++dark;
        }
        QCOMPARE(dark, 0);
        // The band's text is drawn: its first cell shows dark pixels.
        int inked = 0;
        for (int x = 4; x < 60; ++x)
            for (int y = top + 2; y < top + band - 2; ++y)
                if (qGray(image.pixel(x, y)) < 110)
                    ++inked;
        QVERIFY(inked > 0);
    }
};

SALES_TEST_MAIN(TestGroupBands)
#include "tst_groupbands.moc"
