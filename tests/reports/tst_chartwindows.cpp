// The bill totals chart, the product in/out frequency and the price curves
// on both backends: what each reads for its conditions, the points its
// charts draw, and the refusals and empty cases a clerk meets.

#include "ChartCase.h"

#include "reports/AlyPrice.h"
#include "reports/BillCollect.h"
#include "reports/ChartKit.h"
#include "reports/DuctPrice.h"
#include "reports/PrdtInOut.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using Day = TfrmDuctPrice::Day;
using Point = TfrmDuctPrice::Point;
// Registering the list type lets QTest::addColumn and QFETCH carry whole day tables in the
// price-walk data rows.
Q_DECLARE_METATYPE(QList<Day>)

namespace {

// Parses a decimal literal into Money; text that does not parse gives a default Money instead of
// stopping the test.
Money M(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value_or(Money());
}

// Builds one Day per inner list on consecutive dates from the given date. Each inner list needs
// three figures: quantity, cost total and sale total, as the expected points show ("4", "20", "40"
// averages to 5.00/10.00).
QList<Day> daysOf(const QDate& from, const QList<QList<const char*>>& figures) {
    QList<Day> days;
    for (int i = 0; i < figures.size(); ++i)
        days << Day{from.addDays(i), M(figures[i][0]), M(figures[i][1]), M(figures[i][2])};
    return days;
}

// Turns each point into "date cost/sale" with two decimals, so a whole curve compares as one
// string list and a mismatch prints readably.
QStringList texts(const QList<Point>& points) {
    QStringList out;
    for (const Point& point : points)
        out << point.date + QLatin1Char(' ') + point.cost.toString(2) + QLatin1Char('/') +
                   point.sale.toString(2);
    return out;
}

} // namespace

// Runs the bill totals, in/out frequency and price windows against rows that each slot inserts
// through the ChartCase helpers, and checks prompts through the shared prompt recorder.
class TestChartWindows : public ChartCase {
    Q_OBJECT

    void resetRows() override {
        // The base reset runs first; then receipts and stock rows are cleared too, because the
        // in/out tests insert into both tables and would otherwise see rows left by earlier slots.
        ChartCase::resetRows();
        QVERIFY(TestRows::clearTables(dm, {"tabComeIn", "tabStorage"}));
    }

    // Reads only the first series. value(0) yields an empty series when the chart has none, so an
    // empty chart gives an empty list rather than an out-of-range access.
    static QStringList labels(const ChartPanel& chart) {
        QStringList out;
        for (const ChartPoint& point : chart.seriesData().value(0).points)
            out << point.label;
        return out;
    }
    static QList<double> values(const ChartPanel& chart) {
        QList<double> out;
        for (const ChartPoint& point : chart.seriesData().value(0).points)
            out << point.value;
        return out;
    }

private slots:
    // --- bill totals

    void billTotalsByMonthAcrossTheYearEnd() {
        // December holds 100, January 50 + 25.5 = 75.5. XS-4 carries the reversal flag and XS-5
        // falls after the period, so neither adds to January.
        saleBill(1, S("XS-1"), QDate(2023, 12, 15), 21, "100");
        saleBill(2, S("XS-2"), QDate(2024, 1, 10), 21, "50");
        saleBill(3, S("XS-3"), QDate(2024, 1, 31), 22, "25.5");
        saleBill(4, S("XS-4"), QDate(2024, 1, 5), 21, "999", 1); // reversed
        saleBill(5, S("XS-5"), QDate(2024, 2, 1), 21, "7");      // after the range
        TFrmBillCollect window;
        // Before any period or kind is chosen, the footer already shows a zero total.
        QCOMPARE(window.grid()->footerText(1), S("累计：￥0.00"));
        window.SetPeriod(QDate(2023, 12, 1), QDate(2024, 1, 31));
        // Setting the period alone reads nothing; the months appear only once a bill kind is
        // chosen.
        QVERIFY(window.months().isEmpty()); // no kind chosen yet
        // Kind index 2 picks the sale bills inserted above.
        window.ChooseBill(2);
        QCOMPARE(labels(*window.chart()), (QStringList{S("2023年12月"), S("2024年1月")}));
        QCOMPARE(values(*window.chart()), (QList<double>{100, 75.5}));
        // The footer is the sum of the monthly rows: 100 + 75.5 = 175.50.
        QCOMPARE(window.grid()->footerText(1), S("累计：￥175.50"));
        // Row 1 is January, so months are ordered by date across the year end, not by month
        // number.
        QCOMPARE(window.grid()->model()->index(1, 0).data().toString(), S("2024年1月"));

        // Purchases of the same months: none, so an empty list and chart.
        window.ChooseBill(0);
        QVERIFY(window.months().isEmpty());
        // An empty result draws no series at all rather than one series of zeros.
        QCOMPARE(window.chart()->drawnSeriesCount(), 0);
        QCOMPARE(window.grid()->footerText(1), S("累计：￥0.00"));
    }

    // With a single month, the pie (index 4) and vertical bars (index 0) draw, but the band line
    // (index 2) is refused.
    void oneMonthRefusesLineCharts() {
        saleBill(1, S("XS-1"), QDate(2024, 3, 15), 21, "100");
        TFrmBillCollect window;
        window.SetPeriod(QDate(2024, 1, 1), QDate(2024, 12, 31));
        window.ChooseBill(2);
        window.ChooseChart(4);
        QCOMPARE(window.chart()->kind(), ChartKind::Pie);
        QCOMPARE(window.chart()->drawnValues(), (QList<double>{100}));
        window.ChooseChart(2);
        QCOMPARE(prompt->requests().size(), 1);
        QCOMPARE(prompt->requests()[0].text, S("只有1条数据，无法绘制带形折线图"));
        QCOMPARE(prompt->requests()[0].title, S("提示"));
        QCOMPARE(prompt->requests()[0].icon, PromptIcon::Information);
        // The chart and the kind field stay as they were.
        QCOMPARE(window.chart()->kind(), ChartKind::Pie);
        // The combo box is put back to the pie as well, so the box and the drawn chart stay in
        // step after a refusal.
        QCOMPARE(window.chartBox()->currentIndex(), 4);
        window.ChooseChart(0);
        QCOMPARE(window.chart()->kind(), ChartKind::VerticalBars);
        QCOMPARE(values(*window.chart()), (QList<double>{100}));
        QCOMPARE(prompt->requests().size(), 1);
    }

    // A return's StrikeFlag 1 also records a refund set off against
    // receivables (TH-3): only a reversal in TabStrike leaves it out.
    void returnsCountUnlessReversed() {
        // TH-1 (30, flag 0) and TH-3 (50, flag 1, no TabStrike row) count; TH-2 (40) is matched in
        // TabStrike, so kind 3 totals 30 + 50 = 80.
        TestRows::execOrFail(dm,
                             S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, "
                               "ClientID, RecNum, PlaceID, StrikeFlag) VALUES (1, 'TH-1', ?, 21, "
                               "30, 1, 0), (2, 'TH-2', ?, 21, 40, 1, 1), (3, 'TH-3', ?, 21, 50, "
                               "1, 1)"),
                             {QDate(2024, 3, 2), QDate(2024, 3, 9), QDate(2024, 3, 10)});
        // The exclusion matches on both the bill type text and the bill number; only TH-2 has such
        // a row.
        TestRows::execOrFail(dm, S("INSERT INTO TabStrike (BillType, BillNo, WholeNo) VALUES "
                                   "('销售退货', 'TH-2', 9)"));
        TFrmBillCollect window;
        window.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
        window.ChooseBill(3);
        QCOMPARE(values(*window.chart()), (QList<double>{80}));
    }

    // --- in/out frequency

    void inOutOfAWarehouse() {
        // Warehouse 1 stocks 31 and 33, and 32 with zero quantity, which still has to appear in
        // the list.
        TestRows::execOrFail(dm, S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES "
                                   "(1, 31, 7), (1, 32, 0), (1, 33, 4)"));
        // Two days back keeps these movements inside the window's recent range, while the bill 30
        // days earlier falls outside it.
        const QDate day = QDate::currentDate().addDays(-2);
        // A goods receipt of 10 of product 31 and a reversed one of 50.
        QVERIFY(ReportFixture::purchase(dm, 1, S("JH-1"), day.toString(Qt::ISODate), 11, "100", 1));
        QVERIFY(ReportFixture::stockLine(dm, 1, 31, day.toString(Qt::ISODate), S("进货入库"), "10",
                                         0, S("JH-1"), 1, 0, 1));
        QVERIFY(
            ReportFixture::purchase(dm, 2, S("JH-2"), day.toString(Qt::ISODate), 11, "500", 2, 1));
        QVERIFY(ReportFixture::stockLine(dm, 1, 31, day.toString(Qt::ISODate), S("进货入库"), "50",
                                         0, S("JH-2"), 2, 1, 2));
        // Sold: 3 of 31 and 4 of 33 by stock lines, 2 of 33 by an older sale's tabSaleSub line.
        saleBill(10, S("XS-10"), day, 21, "60");
        saleLine(10, S("XS-10"), day, 31, -3, 0, 1, 10);
        saleLine(10, S("XS-10"), day, 33, -4, 0, 1, 10);
        saleBill(11, S("XS-11"), day, 21, "20");
        TestRows::execOrFail(dm,
                             S("INSERT INTO tabSaleSub (SaleID, ProductID, CurNumber, TolMoney) "
                               "VALUES (11, 33, 2, 20)"));
        // Outside the week and of the other warehouse: neither counts.
        saleBill(12, S("XS-12"), day.addDays(-30), 21, "50");
        saleLine(12, S("XS-12"), day.addDays(-30), 31, -50, 0, 1, 10);
        saleBill(13, S("XS-13"), day, 21, "70");
        TestRows::execOrFail(dm, S("UPDATE tabSales SET PlaceID = 2 WHERE SaleID = 13"));
        saleLine(13, S("XS-13"), day, 33, -70, 0, 1, 10, 0, 2);

        TFrmPrdtInOut window;
        // Two warehouses are offered; index 1 is the one with no stock rows, used at the end.
        QCOMPARE(window.places().size(), 2);
        window.ChoosePlace(0);
        // All three stocked products are listed, in the order 31, 32, 33, which the bar values
        // below follow.
        QCOMPARE(window.products().size(), 3);
        const auto& products = window.products();
        QCOMPARE(products[0].nameSpec, S("螺丝 (M3)"));
        QCOMPARE(products[0].received, Money::fromInt(10));
        QCOMPARE(products[0].sold, Money::fromInt(3));
        // Stocked without movements: 0 and 0.
        QCOMPARE(products[1].received, Money());
        QCOMPARE(products[1].sold, Money());
        // Product 33 sold 4 by its stock line plus 2 by the tabSaleSub line of XS-11: 6. The 70
        // sold from warehouse 2 is not counted.
        QCOMPARE(products[2].sold, Money::fromInt(6));
        QCOMPARE(values(*window.receivedBars()), (QList<double>{10, 0, 0}));
        QCOMPARE(values(*window.soldBars()), (QList<double>{3, 0, 6}));
        QCOMPARE(window.receivedBars()->seriesData()[0].colour, QColor(0x00, 0x80, 0x00));
        // Footer column 3 totals received (10) and column 4 totals sold (3 + 6 = 9), both shown
        // with three decimals.
        QCOMPARE(window.grid()->footerText(3), S("10.000"));
        QCOMPARE(window.grid()->footerText(4), S("9.000"));
        // Each product has one colour, the same in both pies.
        const auto& in = window.receivedPie()->seriesData()[0].points;
        const auto& out = window.soldPie()->seriesData()[0].points;
        for (int i = 0; i < in.size(); ++i) {
            QVERIFY(in[i].colour.isValid());
            QCOMPARE(in[i].colour, out[i].colour);
        }
        // The first two products get different colours, so colours are assigned per product, not
        // one per chart.
        QVERIFY(in[0].colour != in[1].colour);
        // The same figures loaded again keep their colours.
        const QList<ChartPoint> before = in;
        // Reloading must hand out colours the same way, or the pies would change colour every time
        // the figures are refreshed.
        QVERIFY(window.LoadProducts());
        const auto& again = window.receivedPie()->seriesData()[0].points;
        QCOMPARE(again.size(), before.size());
        for (int i = 0; i < again.size(); ++i)
            QCOMPARE(again[i].colour, before[i].colour);
        // Chart index 1 shows the two pies and hides the bars.
        window.ChooseChart(1);
        QCOMPARE(window.shownCharts(),
                 (QList<const ChartPanel*>{window.receivedPie(), window.soldPie()}));

        // A warehouse without stocked products: an empty list and empty charts.
        window.ChoosePlace(1);
        QVERIFY(window.products().isEmpty());
        QCOMPARE(window.grid()->model()->rowCount(), 0);
        QVERIFY(values(*window.receivedPie()).isEmpty());
        QCOMPARE(window.receivedPie()->drawnSeriesCount(), 0);
        QVERIFY(values(*window.soldBars()).isEmpty());
    }

    // The two pies stand side by side, each as tall as the chart page: a
    // pie takes most of its chart's height, not a sliver of half of it.
    void inOutPiesAreLarge() {
        // Only two products are stocked here, so the sold pie draws two slices.
        TestRows::execOrFail(dm, S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES "
                                   "(1, 31, 7), (1, 33, 4)"));
        const QDate day = QDate::currentDate().addDays(-2);
        saleBill(10, S("XS-10"), day, 21, "60");
        saleLine(10, S("XS-10"), day, 31, -3, 0, 1, 10);
        saleLine(10, S("XS-10"), day, 33, -4, 0, 1, 10);
        TFrmPrdtInOut window;
        // The window has to be shown and exposed before the pies get real sizes; without this,
        // height() and the drawn radius would be those of a widget that was never laid out.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.ChoosePlace(0);
        window.ChooseChart(1);
        // The short wait lets the chart page be laid out and painted after the switch to pies.
        QTest::qWait(50);
        for (const ChartPanel* pie : {window.soldPie()}) {
            QCOMPARE(pie->drawnSeriesCount(), 1);
            const double radius = pie->drawnPieRadius();
            // The diameter must exceed 45% of the panel height, and the radius must exceed 90
            // pixels, so a small window can't pass by shrinking both.
            QVERIFY2(
                radius * 2 > pie->height() * 0.45,
                qPrintable(QString::number(radius) + S(" in ") + QString::number(pie->height())));
            QVERIFY2(radius > 90, qPrintable(QString::number(radius)));
        }
    }

    // Beyond the charted count the leading products by movement are drawn,
    // largest first, and the rest as one "其它" bar and slice; the list keeps
    // every product.
    void inOutChartsTheLeadingProducts() {
        // Five more products than the charts show, so exactly five are folded into "其它".
        const int count = TFrmPrdtInOut::ChartedProducts + 5;
        const QDate day = QDate::currentDate().addDays(-1);
        saleBill(10, S("XS-10"), day, 21, "1");
        for (int i = 1; i <= count; ++i) {
            const int id = 100 + i;
            TestRows::execOrFail(dm,
                                 S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                   "specs, CUnit) VALUES (?, ?, ?, '2', 'S', '个')"),
                                 {id, S("N%1").arg(id), S("品%1").arg(id)});
            TestRows::execOrFail(
                dm, S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (1, ?, 1)"),
                {id});
            // Product 100 + i sells i.
            saleLine(10, S("XS-10"), day, id, -i, 0, 1, 2);
        }
        // Product 101 leads by what it received.
        QVERIFY(ReportFixture::purchase(dm, 1, S("JH-1"), day.toString(Qt::ISODate), 11, "9", 1));
        QVERIFY(ReportFixture::stockLine(dm, 1, 101, day.toString(Qt::ISODate), S("进货入库"),
                                         "1000", 0, S("JH-1"), 1, 0, 1));

        TFrmPrdtInOut window;
        window.ChoosePlace(0);
        QCOMPARE(window.products().size(), count);
        QCOMPARE(window.grid()->model()->rowCount(), count);
        // Every product stays in the list and grid; only the charts are cut down.
        QCOMPARE(window.grid()->footerText(4), S("325.000")); // 1 + 2 + ... + 25

        // 101 (1,001 moved), then 125 down to 107; 102..106 fold into "其它".
        QStringList leading{S("品101 (S)")};
        QList<double> sold{1};
        // Builds the expected order: 101 first, then ids from the highest down until the charted
        // count is reached. The skipped 102..106 are the ones summed into "其它".
        for (int id = 100 + count; leading.size() < TFrmPrdtInOut::ChartedProducts; --id) {
            leading << S("品%1 (S)").arg(id);
            sold << id - 100;
        }
        leading << S("其它");
        sold << 2 + 3 + 4 + 5 + 6;
        QCOMPARE(labels(*window.soldBars()), leading);
        QCOMPARE(values(*window.soldBars()), sold);
        QCOMPARE(window.soldBars()->drawnValues(), sold);
        QCOMPARE(values(*window.receivedBars()).constFirst(), 1000.0);
        // The last bar is "其它", and none of the folded products received anything, so it is 0.
        QCOMPARE(values(*window.receivedBars()).constLast(), 0.0);
        // Both the bar and pie titles carry the same note giving the charted count and the five
        // folded products.
        const QString note = S("（前%1种，其余5种并入“其它”）").arg(TFrmPrdtInOut::ChartedProducts);
        QCOMPARE(window.receivedBars()->title(), S("进货合计") + note);
        QCOMPARE(window.soldPie()->title(), S("销售合计") + note);
        const auto& in = window.receivedPie()->seriesData()[0].points;
        const auto& out = window.soldPie()->seriesData()[0].points;
        // One slice per charted product plus one for "其它", and the leading slices keep the same
        // labels and colours in both pies.
        QCOMPARE(out.size(), TFrmPrdtInOut::ChartedProducts + 1);
        QCOMPARE(window.soldPie()->drawnValues(), sold);
        for (int i = 0; i < in.size(); ++i) {
            QCOMPARE(in[i].label, leading[i]);
            QCOMPARE(in[i].colour, out[i].colour);
        }
        // The "其它" slice always gets a fixed grey instead of a per-product colour.
        QCOMPARE(out.constLast().colour, QColor(0xc0, 0xc0, 0xc0));

        // Down to three stocked products: all charted in the list's order,
        // the titles without a note.
        TestRows::execOrFail(dm, S("DELETE FROM tabStorage WHERE ProductID > 103"));
        // Switching away and back reloads the warehouse, because the rows were changed under the
        // open window.
        window.ChoosePlace(1);
        window.ChoosePlace(0);
        // Below the limit, the charts keep the list's order: 102 (sold 2) comes before 103 (sold
        // 3), with no sort by movement.
        QCOMPARE(labels(*window.soldBars()),
                 (QStringList{S("品101 (S)"), S("品102 (S)"), S("品103 (S)")}));
        QCOMPARE(window.soldBars()->title(), S("销售合计"));
    }

    // --- price curves

    void walkOverTheDayTable_data() {
        QTest::addColumn<QList<Day>>("days");
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("points");
        const QDate d(2024, 3, 1);
        // Entry 0 holds everything up to the from date.
        const QList<Day> week = daysOf(d, {{"4", "20", "40"},
                                           {"0", "0", "0"},
                                           {"2", "14", "30"},
                                           {"0", "0", "0"},
                                           {"1", "8", "12"}});
        QTest::newRow("period 1: a point a day")
            << week << 1
            << QStringList{S("2024-03-01 5.00/10.00"), S("2024-03-02 5.00/10.00"),
                           S("2024-03-03 7.00/15.00"), S("2024-03-04 7.00/15.00"),
                           S("2024-03-05 8.00/12.00")};
        // Points fall on the from date and then every period days: days 1, 3 and 5.
        QTest::newRow("period 2") << week << 2
                                  << QStringList{S("2024-03-01 5.00/10.00"),
                                                 S("2024-03-03 7.00/15.00"),
                                                 S("2024-03-05 8.00/12.00")};
        // Steps of three land on days 1 and 4, and the last day is added because the steps miss
        // it.
        QTest::newRow("period 3 adds the last day")
            << week << 3
            << QStringList{S("2024-03-01 5.00/10.00"), S("2024-03-04 7.00/15.00"),
                           S("2024-03-05 8.00/12.00")};
        // A period longer than the range leaves only the from-date point; here the last day is not
        // added.
        QTest::newRow("range shorter than the period")
            << week << 9 << QStringList{S("2024-03-01 5.00/10.00")};
        QTest::newRow("from equals to")
            << week.mid(0, 1) << 1 << QStringList{S("2024-03-01 5.00/10.00")};
        // Until a day has quantity the averages are 0/0; on the third day 9/3 = 3 and 12/3 = 4.
        QTest::newRow("0 before the first sale")
            << daysOf(d, {{"0", "0", "0"}, {"0", "0", "0"}, {"3", "9", "12"}}) << 1
            << QStringList{S("2024-03-01 0.00/0.00"), S("2024-03-02 0.00/0.00"),
                           S("2024-03-03 3.00/4.00")};
        // 10/3 and 20/3 are shown rounded to two decimals.
        QTest::newRow("averages over thirds")
            << daysOf(d, {{"3", "10", "20"}}) << 1 << QStringList{S("2024-03-01 3.33/6.67")};
    }
    void walkOverTheDayTable() {
        QFETCH(QList<Day>, days);
        QFETCH(int, period);
        QFETCH(QStringList, points);
        QCOMPARE(texts(TfrmDuctPrice::Walk(days, period)), points);
    }

    void priceCurvesReadTheSales() {
        const QDate from(2024, 3, 10);
        // Before the range (entry 0): 2 at 5/10 and on the from date 2 at 6/12.
        saleLine(1, S("XS-1"), QDate(2024, 2, 1), 31, -2, 0, 5, 10);
        // Entry 0 takes the February line and the from-date line: cost (10 + 12) / 4 = 5.5, sale
        // (20 + 24) / 4 = 11.
        saleLine(2, S("XS-2"), from, 31, -2, 0, 6, 12);
        // Two lines of March 12 add up: 1 at 8/20 and 3 at 8/16.
        saleLine(3, S("XS-3"), QDate(2024, 3, 12), 31, -1, 0, 8, 20);
        saleLine(4, S("XS-4"), QDate(2024, 3, 12), 31, -3, 0, 8, 16);
        // Reversed, another product, a product of another type: left out.
        saleLine(5, S("XS-5"), QDate(2024, 3, 11), 31, -9, 0, 100, 100, 1);
        saleLine(6, S("XS-6"), QDate(2024, 3, 11), 33, -1, 0, 50, 70);
        TfrmDuctPrice window;
        // Arguments are product id, type, period and range; id 0 with an empty type means all
        // products.
        window.Analyse(31, {}, 1, from, QDate(2024, 3, 13));
        QCOMPARE(texts(window.points()),
                 (QStringList{S("2024-03-10 5.50/11.00"), S("2024-03-11 5.50/11.00"),
                              S("2024-03-12 8.00/17.00"), S("2024-03-13 8.00/17.00")}));
        QCOMPARE(window.days()[2].quantity, Money::fromInt(4));
        // The chart draws the same points: cost in blue, sale in red.
        const auto& series = window.chart()->seriesData();
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0].name, S("成本价"));
        QCOMPARE(series[0].colour, QColor(Qt::blue));
        QCOMPARE(series[1].colour, QColor(Qt::red));
        QCOMPARE(values(*window.chart()), (QList<double>{5.5, 5.5, 8, 8}));
        QCOMPARE(window.chart()->drawnSeriesCount(), 2);
        QCOMPARE(window.chart()->drawnValues(1), (QList<double>{11, 11, 17, 17}));
        QCOMPARE(window.table()->model()->rowCount(), 4);

        // A type: products 31 and 32 (type 2), not 33.
        window.Analyse(0, S("2"), 10, from, QDate(2024, 3, 13));
        QCOMPARE(texts(window.points()), QStringList{S("2024-03-10 5.50/11.00")});
        // All products; then a reversed range does nothing.
        window.Analyse(0, {}, 1, QDate(2024, 3, 11), QDate(2024, 3, 11));
        QCOMPARE(texts(window.points()), QStringList{S("2024-03-11 14.40/22.80")});
        // A from date after the to date leaves the previous single point in place.
        window.Analyse(0, {}, 1, QDate(2024, 3, 13), QDate(2024, 3, 11));
        QCOMPARE(window.points().size(), 1);
    }

    // Lines keep the time they were saved: each counts on its own day, and a
    // late line of the from date still belongs to entry 0.
    void priceCurvesCountEachLineOnItsDay() {
        const QDate from(2024, 3, 10);
        saleLine(1, S("XS-1"), from, 31, -2, 0, 5, 10);
        saleLine(2, S("XS-2"), from, 31, -1, 0, 8, 20);
        saleLine(3, S("XS-3"), from, 31, -3, 0, 8, 16);
        saleLine(4, S("XS-4"), from, 31, -1, 0, 1, 1);
        const QDate next = from.addDays(1);
        const QList<std::pair<int, QDateTime>> times{{1, QDateTime(from, QTime(23, 30))},
                                                     {2, QDateTime(next, QTime(0, 0))},
                                                     {3, QDateTime(next, QTime(18, 45))},
                                                     {4, QDateTime(next.addDays(1), QTime(7, 5))}};
        // Rewrites each stock line's RecDate by bill id, so the day a line counts on comes from
        // its saved time, not from its bill date.
        for (const auto& [bill, when] : times)
            TestRows::execOrFail(dm, S("UPDATE TabStoreDuct SET RecDate = ? WHERE PID = ?"),
                                 {when, bill});
        TfrmDuctPrice window;
        window.Analyse(0, {}, 1, from, from.addDays(2));
        QCOMPARE(window.days().size(), 3);
        // The 23:30 line of the from date stays in entry 0: 2 units.
        QCOMPARE(window.days()[0].quantity, Money::fromInt(2));
        QCOMPARE(window.days()[1].quantity, Money::fromInt(4));
        // Midnight and 18:45 of the next day both count there: 1 + 3 units, sales 20 + 48 = 68,
        // averaging 8/17.
        QCOMPARE(window.days()[1].sales, Money::fromInt(68));
        QCOMPARE(window.days()[2].quantity, Money::fromInt(1));
        QCOMPARE(texts(window.points()),
                 (QStringList{S("2024-03-10 5.00/10.00"), S("2024-03-11 8.00/17.00"),
                              S("2024-03-12 1.00/1.00")}));
    }

    // A long range draws its points at once; one of more points than a
    // curve can show (to the last day a date field takes) is refused with a
    // message before anything is read, and the last curve stays.
    void longRangesDrawOrAreRefused_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("points"); // 0: refused
        // 27,759 days from 2000-01-01 to 2075-12-31 (19 leap years). Steps of seven cover offsets
        // 0 to 3965, which is 3966 points, plus the last day: 3967.
        QTest::newRow("seventy-six years in weeks")
            << QDate(2000, 1, 1) << QDate(2075, 12, 31) << 7 << 3967;
        // 10000 daily points is the largest range accepted; one more day gives 10001 and is
        // refused.
        QTest::newRow("ten thousand points")
            << QDate(2000, 1, 1) << QDate(2000, 1, 1).addDays(9999) << 1 << 10000;
        QTest::newRow("one point more")
            << QDate(2000, 1, 1) << QDate(2000, 1, 1).addDays(10000) << 1 << 0;
        QTest::newRow("to the last day in weeks")
            << QDate(2026, 12, 1) << QDate(9999, 12, 31) << 7 << 0;
        QTest::newRow("to the last day in hundred-day steps")
            << QDate(2026, 12, 1) << QDate(9999, 12, 31) << 100 << 0;
    }
    void longRangesDrawOrAreRefused() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, period);
        QFETCH(int, points);
        saleLine(1, S("XS-1"), QDate(2024, 3, 12), 31, -2, 0, 5, 10);
        TfrmDuctPrice window;
        // A two-day curve is drawn first, so a refused range can be checked for leaving it intact:
        // March 13 repeats March 12's 5/10.
        window.Analyse(31, {}, 1, QDate(2024, 3, 12), QDate(2024, 3, 13));
        QCOMPARE(window.points().size(), 2);
        // The prompt log is cleared, so an accepted range can be checked for showing no message at
        // all.
        prompt->clear();
        window.Analyse(31, {}, period, from, to);
        if (points == 0) {
            // The message names the period that was asked for.
            QCOMPARE(prompt->lastText(), S("分析的时间范围过长：每 %1 天一个点，最多 10000 "
                                           "个点。请缩短分析时间或加大分析周期。")
                                             .arg(period));
            QCOMPARE(window.days().size(), 2);
            QCOMPARE(texts(window.points()),
                     (QStringList{S("2024-03-12 5.00/10.00"), S("2024-03-13 5.00/10.00")}));
            QCOMPARE(window.table()->model()->rowCount(), 2);
        } else {
            QVERIFY(prompt->texts().isEmpty());
            QCOMPARE(window.points().size(), points);
            QCOMPARE(window.table()->model()->rowCount(), points);
            QCOMPARE(window.chart()->drawnValues(0).size(), points);
        }
    }

    void conditionsDialogBoxesExcludeEachOther() {
        TfrmAlyPrice dialog;
        // Both picker buttons start disabled until a product or type is chosen.
        QVERIFY(!dialog.productButton()->isEnabled() && !dialog.typeButton()->isEnabled());
        dialog.SetProduct(31, S("螺丝"));
        QVERIFY(dialog.productBox()->isChecked() && !dialog.typeBox()->isChecked());
        QVERIFY(dialog.productButton()->isEnabled());
        // Choosing by type clears the chosen product id and its text and swaps which button is
        // enabled.
        dialog.TypeBoxClicked(true);
        QCOMPARE(dialog.productId(), 0);
        QVERIFY(dialog.productField()->text().isEmpty());
        QVERIFY(dialog.typeButton()->isEnabled() && !dialog.productButton()->isEnabled());
        QCOMPARE(dialog.periodField()->minimum(), 1);
        QCOMPARE(dialog.periodField()->maximum(), 100);
        // The spin box clamps to its maximum, so 250 reads back as 100.
        dialog.periodField()->setValue(250);
        QCOMPARE(dialog.period(), 100);

        // "分析条件" runs the analysis with what the dialog holds.
        saleLine(1, S("XS-1"), QDate(2024, 3, 1), 31, -2, 0, 5, 10);
        TfrmDuctPrice window;
        // The script answers the conditions dialog that tbAnalyzeClick opens modally, filling in
        // product 31 over two days before accepting it.
        ModalScript script({[](QDialog& shown) {
            auto& conditions = as<TfrmAlyPrice>(shown);
            conditions.SetProduct(31, S("螺丝"));
            conditions.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 2), 1);
            conditions.accept();
        }});
        // Accepting the dialog runs the analysis at once, giving two days of 5/10 from the single
        // March 1 line.
        window.tbAnalyzeClick();
        QCOMPARE(texts(window.points()),
                 (QStringList{S("2024-03-01 5.00/10.00"), S("2024-03-02 5.00/10.00")}));
    }
};

SALES_DB_TEST_MAIN(TestChartWindows)
#include "tst_chartwindows.moc"
