/*
 * Checks a table grid's footer strip, which shows per-column summaries (a count, an exact decimal
 * sum or fixed text) under the rows. The summaries follow the model as rows are edited, added and
 * removed, and figures set from outside take their place until cleared or until the model changes.
 * The strip keeps each column's order, width, hiddenness and sideways scroll in step with the
 * header. Each test owns its model and keeps it alive longer than the grid that shows it.
 */
#include "core/widgets/FooterGrid.h"
#include "support/TestMain.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

// Three columns: a name, an amount and a quantity.
std::unique_ptr<QStandardItemModel> makeModel(const QList<QVariantList>& rows) {
    // Starts with no rows, so every row comes from the caller's lists; a list shorter than three
    // values leaves the last cells of its row empty.
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    for (const QVariantList& values : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& value : values) {
            auto* item = new QStandardItem;
            // Setting EditRole puts raw numbers, texts and null values in the cells, so the
            // summary has to make sense of each kind itself.
            item->setData(value, Qt::EditRole);
            items.append(item);
        }
        model->appendRow(items);
    }
    return model;
}

} // namespace

class TestFooterGrid : public QObject {
    Q_OBJECT

private slots:
    void sumsAreExact_data() {
        QTest::addColumn<QVariantList>("amounts");
        QTest::addColumn<QString>("footer");
        QTest::newRow("tenths that a double would miss")
            << QVariantList{0.1, 0.2, 0.3} << QStringLiteral("合计为: 0.60");
        // 1234.5 + 0.0001 − 34.5 is 1200.0001, shown to two places with grouping as 1,200.00.
        QTest::newRow("decimal texts")
            << QVariantList{QStringLiteral("1234.5"), QStringLiteral("0.0001"),
                            QStringLiteral("-34.5")}
            << QStringLiteral("合计为: 1,200.00");
        // "abc" and the null value add nothing, so only the 5 counts: 5.00.
        QTest::newRow("texts that are no number count nothing")
            << QVariantList{QStringLiteral("abc"), QVariant(), 5} << QStringLiteral("合计为: 5.00");
        QTest::newRow("negative total")
            << QVariantList{-1234567.891} << QStringLiteral("合计为: -1,234,567.89");
        QTest::newRow("empty list") << QVariantList{} << QStringLiteral("合计为: 0.00");
    }
    void sumsAreExact() {
        QFETCH(QVariantList, amounts);
        QFETCH(QString, footer);
        QList<QVariantList> rows;
        for (const QVariant& amount : amounts)
            rows.append({QStringLiteral("x"), amount, 1});
        auto model = makeModel(rows);
        FooterGrid grid;
        grid.setModel(model.get());
        // A sum with only a label shows two decimals and thousands grouping, as every footer row
        // above expects.
        grid.setSummary(1, ColumnSummary::sum(QStringLiteral("合计为: ")));
        grid.setSummary(0, ColumnSummary::count(QStringLiteral("记录为: ")));
        QCOMPARE(grid.footerText(1), footer);
        QCOMPARE(grid.footerText(0), QStringLiteral("记录为: ") + QString::number(amounts.size()));
        // Column 2 has no summary, so its footer text is empty.
        QCOMPARE(grid.footerText(2), QString());
    }

    void figuresFollowTheModel() {
        auto model = makeModel({{QStringLiteral("a"), 10, 1}, {QStringLiteral("b"), 20, 2}});
        FooterGrid grid;
        grid.setModel(model.get());
        grid.setSummary(0, ColumnSummary::count(QStringLiteral("记录为: ")));
        // Zero decimals: 10 + 20 shows as 30.
        grid.setSummary(1, ColumnSummary::sum(QString(), 0));
        grid.setSummary(2, ColumnSummary::fixed(QStringLiteral("—")));
        QCOMPARE(grid.footerText(1), QStringLiteral("30"));

        model->item(0, 1)->setData(15.5, Qt::EditRole); // edited
        // 15.5 + 20 is 35.5, which shows as 36 with no decimals.
        QCOMPARE(grid.footerText(1), QStringLiteral("36"));
        // The new row has only two cells; its text "4" still adds to the sum, giving 15.5 + 20 + 4
        // = 39.5, shown as 40.
        model->appendRow(
            {new QStandardItem(QStringLiteral("c")), new QStandardItem(QStringLiteral("4"))});
        QCOMPARE(grid.footerText(0), QStringLiteral("记录为: 3"));
        QCOMPARE(grid.footerText(1), QStringLiteral("40"));
        // Only row "c" is left, so the count is 1 and the sum is 4.
        model->removeRows(0, 2);
        QCOMPARE(grid.footerText(0), QStringLiteral("记录为: 1"));
        QCOMPARE(grid.footerText(1), QStringLiteral("4"));
        QCOMPARE(grid.footerText(2), QStringLiteral("—"));

        // A figure computed elsewhere (an aggregate over a lazily fetched list) wins.
        grid.setSummaryValue(1, QStringLiteral("123456.789"));
        grid.setSummaryValue(0, 100000);
        // The outside text 123456.789 is shown with the column's zero decimals and grouping, while
        // the count's outside figure is shown without grouping.
        QCOMPARE(grid.footerText(1), QStringLiteral("123,457"));
        QCOMPARE(grid.footerText(0), QStringLiteral("记录为: 100000"));
        grid.clearSummaryValues();
        QCOMPARE(grid.footerText(1), QStringLiteral("4"));

        // A new model starts without the old figures.
        auto other = makeModel({{QStringLiteral("z"), 7, 0}});
        // This outside figure is set for the old model; after setModel the footer shows the new
        // model's own sum of 7, not 99.
        grid.setSummaryValue(1, 99);
        grid.setModel(other.get());
        QCOMPARE(grid.footerText(1), QStringLiteral("7"));
    }

    void stripFollowsTheColumns() {
        auto model = makeModel({{QStringLiteral("a"), 1, 2}, {QStringLiteral("b"), 3, 4}});
        FooterGrid grid;
        grid.setModel(model.get());
        grid.setSummary(1, ColumnSummary::sum(QStringLiteral("S: ")));
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        QHeaderView* footer = grid.footer();
        // Compares the footer with the column header for each logical column: its visual place,
        // whether it is hidden, its width when shown and its position in the viewport, and then
        // the scroll offset of both.
        auto inStep = [&] {
            for (int column = 0; column < 3; ++column) {
                if (footer->visualIndex(column) != header->visualIndex(column) ||
                    footer->isSectionHidden(column) != header->isSectionHidden(column) ||
                    (!header->isSectionHidden(column) &&
                     footer->sectionSize(column) != header->sectionSize(column)) ||
                    footer->sectionViewportPosition(column) !=
                        header->sectionViewportPosition(column))
                    return false;
            }
            return footer->offset() == header->offset();
        };
        QVERIFY(inStep());

        grid.setColumnWidth(1, 173);
        QVERIFY(inStep());
        // Moving the header's section also moves the footer's, so logical column 1 becomes the
        // footer's first visual section.
        header->moveSection(header->visualIndex(1), 0); // the sum column dragged to the front
        QVERIFY(inStep());
        QCOMPARE(footer->logicalIndex(0), 1);
        grid.setColumnHidden(0, true);
        QVERIFY(inStep());
        grid.setColumnHidden(0, false);
        QVERIFY(inStep());
        QCOMPARE(grid.footerText(1), QStringLiteral("S: 4.00"));

        // Wide columns scroll sideways; the strip scrolls with them.
        for (int column = 0; column < 3; ++column)
            grid.setColumnWidth(column, 300);
        // Three columns of 300 pixels do not fit in the 400-pixel grid, but the scroll range is
        // updated later, so the check waits for it.
        QTRY_VERIFY(grid.horizontalScrollBar()->maximum() > 0);
        grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
        QVERIFY(header->offset() > 0);
        QVERIFY(inStep());

        // The strip lies under the rows, inside the grid, as wide as the rows' area.
        const QRect rows = grid.viewport()->geometry();
        // The strip starts on the pixel right after the viewport ends and is exactly as wide as
        // it.
        QCOMPARE(footer->geometry().top(), rows.bottom() + 1);
        QCOMPARE(footer->geometry().width(), rows.width());
        QVERIFY(footer->geometry().bottom() < grid.height());
        QVERIFY(footer->isVisible());

        grid.setFooterVisible(false);
        QVERIFY(!footer->isVisible());
        // Once the strip is hidden, the viewport grows down into the room it freed.
        QVERIFY(grid.viewport()->geometry().bottom() >
                rows.bottom()); // the rows take the room back
    }

    // A list whose columns arrive only with its first rows (a report before
    // its first run): the strip takes its room below the rows, above the
    // horizontal scroll bar, and the last row still scrolls into sight.
    void stripKeepsItsRoomWhenColumnsArriveLate() {
        // The model starts with no columns, so at first the grid has no columns to size the strip
        // against.
        QStandardItemModel model(0, 0);
        FooterGrid grid;
        grid.setModel(&model);
        grid.verticalHeader()->hide();
        grid.resize(300, 240);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Columns and rows come only after the grid is shown; six columns of 120 pixels are wider
        // than the 300-pixel grid, which brings in a horizontal scroll bar.
        model.setColumnCount(6);
        model.setRowCount(40);
        for (int row = 0; row < 40; ++row)
            model.setItem(row, 0, new QStandardItem(QString::number(row)));
        for (int column = 0; column < 6; ++column)
            grid.setColumnWidth(column, 120);
        grid.setSummary(0, ColumnSummary::count(QStringLiteral("合计: ")));
        QTRY_VERIFY(grid.horizontalScrollBar()->isVisible());
        // A short wait lets any layout that is still pending take effect before the geometry is
        // read.
        QTest::qWait(20);

        const QRect strip = grid.footer()->geometry();
        QScrollBar* bar = grid.horizontalScrollBar();
        // The scroll bar's rectangle is mapped into the grid's coordinates, so it can be compared
        // with the strip's geometry.
        const QRect barRect(bar->mapTo(&grid, QPoint()), bar->size());
        QVERIFY(strip.height() >= grid.footer()->sizeHint().height());
        QCOMPARE(strip.top(), grid.viewport()->geometry().bottom() + 1);
        QVERIFY2(strip.bottom() < barRect.top(),
                 qPrintable(QStringLiteral("%1 / %2").arg(strip.bottom()).arg(barRect.top())));
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        // After scrolling to the end, the last of the 40 rows must lie fully inside the viewport
        // and not behind the strip.
        QVERIFY(grid.visualRect(model.index(39, 0)).bottom() < grid.viewport()->height());
    }

    void groupedTextKeepsEveryDigit_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << 2 << QStringLiteral("0.00");
        // The units are ten-thousandths: 10000000 units is 1000, shown as 1,000.00.
        QTest::newRow("thousand") << qint64(10000000) << 2 << QStringLiteral("1,000.00");
        // −12345 units is −1.2345, shown to two places as −1.23.
        QTest::newRow("rounded half away") << qint64(-12345) << 2 << QStringLiteral("-1.23");
        // The largest qint64 with four decimals keeps all nineteen digits, which a double's 53-bit
        // mantissa could not hold.
        QTest::newRow("large") << qint64(9223372036854775807LL) << 4
                               << QStringLiteral("922,337,203,685,477.5807");
        QTest::newRow("no decimals")
            << qint64(1234567 * 10000LL) << 0 << QStringLiteral("1,234,567");
    }
    void groupedTextKeepsEveryDigit() {
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(FooterGrid::groupedText(Money::fromUnits(units), decimals), text);
    }
};

SALES_TEST_MAIN(TestFooterGrid)
#include "tst_footergrid.moc"
