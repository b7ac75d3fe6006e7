// The sales detail ledger on both backends: the table of sales lines it
// makes for the conditions, the figures of a line, reversed and ten-digit-type
// products, the column choice, and the analysis charts it draws from the table.

#include "ChartCase.h"

#include "core/platform/DisplayFormats.h"
#include "core/reports/QryCont.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GroupBands.h"
#include "reports/ChartKit.h"
#include "reports/SaleDuct.h"
#include "reports/SelColumn.h"
#include "reports/SelFengxi.h"
#include "reports/ShwColeChart.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"

#include <QListWidget>

// Each case seeds the bills from sales() or its own, runs the ledger over the conditions, and
// checks the rows of tablxc, the footers, the analysis points, the group bands and the column
// choice.
class TestSaleDuct : public ChartCase {
    Q_OBJECT

    const QDate March5{2024, 3, 5};

    // March: bill 1 (client 21) sells 5 of product 31 with 2 returned and 1
    // of the ten-digit-type product 34; bill 2 (the odd-named supplier's
    // twin: client 22) 4 of product 33; bill 3 is reversed. April: bill 4
    // sells 3 of product 32.
    void sales() {
        // Client 22 gets the odd name, so quoting is tested in the table, the analysis axes and
        // the group bands.
        TestRows::execOrFail(dm, S("UPDATE tabClient SET ClientName = ? WHERE ID = 22"),
                             {ReportFixture::OddName});
        // The bill total 47 is bill 1's lines: 3 net × 15 + 1 × 2 = 45 + 2.
        saleBill(1, S("XS-1"), March5, 21, "47");
        // The arguments after the product are the sold quantity (negative), the number returned,
        // the cost price and the sale price.
        saleLine(1, S("XS-1"), March5, 31, -5, 2, 10, 15);
        saleLine(1, S("XS-1"), March5, 34, -1, 0, 1, 2);
        saleBill(2, S("XS-2"), QDate(2024, 3, 20), 22, "20");
        saleLine(2, S("XS-2"), QDate(2024, 3, 20), 33, -4, 0, 3, 5);
        // The trailing 1 reverses bill 3 and, on the next line, its line.
        saleBill(3, S("XS-3"), QDate(2024, 3, 6), 21, "70", 1);
        saleLine(3, S("XS-3"), QDate(2024, 3, 6), 31, -7, 0, 10, 10, 1);
        saleBill(4, S("XS-4"), QDate(2024, 4, 10), 21, "18");
        saleLine(4, S("XS-4"), QDate(2024, 4, 10), 32, -3, 0, 4, 6);
    }

    // Only the dates are set; empty lists of products, types and places restrict nothing.
    static ReportConditions period(const QDate& from, const QDate& to) {
        ReportConditions c;
        c.from = from;
        c.to = to;
        return c;
    }
    // Covers March and April, so bill 4 of April 10 is included.
    static ReportConditions spring() { return period(QDate(2024, 3, 1), QDate(2024, 4, 30)); }

    // Columns are found by field name through columnOf, so a change in column order does not break
    // the checks.
    static QStringList columnTexts(const TfrmSaleDuct& ledger, const char* field) {
        QStringList texts;
        for (int row = 0; row < ledger.model()->rowCount(); ++row)
            texts << ledger.model()->cellText(row, ledger.columnOf(S(field)));
        return texts;
    }
    // A cell that is not a money value reads as zero.
    static Money cell(const TfrmSaleDuct& ledger, int row, const char* field) {
        return Money::fromVariant(ledger.model()->cell(row, ledger.columnOf(S(field))))
            .value_or(Money());
    }

private slots:
    void aLineShowsNetFigures() {
        sales();
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        // Twenty columns, the last being the hidden paging key checked below.
        QCOMPARE(ledger.model()->columnCount(), 20);
        // Reversed bill 3 is nowhere; the ten-digit type's product is listed.
        QCOMPARE(columnTexts(ledger, "BillNo"),
                 (QStringList{S("XS-1"), S("XS-1"), S("XS-2"), S("XS-4")}));
        QCOMPARE(columnTexts(ledger, "ProductNO"),
                 (QStringList{S("P31"), S("P34"), S("P33"), S("P32")}));
        const int row = 0;
        // Bill 1's product 31: 5 sold and 2 returned make 3 net. Cost is 3 × 10 = 30, sales 3 × 15
        // = 45, profit 45 - 30 = 15.
        QCOMPARE(cell(ledger, row, "snumber"), Money::fromInt(5));
        QCOMPARE(cell(ledger, row, "BackNum"), Money::fromInt(2));
        QCOMPARE(cell(ledger, row, "CostMoney"), Money::fromInt(30));
        QCOMPARE(cell(ledger, row, "salMoney"), Money::fromInt(45));
        QCOMPARE(cell(ledger, row, "fitMoney"), Money::fromInt(15));
        QCOMPARE(ledger.model()->cellText(row, ledger.columnOf(S("cBatch"))), S("B-01"));
        QCOMPARE(ledger.model()->cellText(row, ledger.columnOf(S("manName"))), S("张三"));
        QCOMPARE(ledger.model()->cellText(row, ledger.columnOf(S("CltName"))), S("批发客户"));
        QCOMPARE(ledger.model()->cellText(1, ledger.columnOf(S("prdtName"))), S("十位分类"));
        QCOMPARE(ledger.model()->cellText(2, ledger.columnOf(S("Clientname"))),
                 ReportFixture::OddName);
        // Footers sum the whole table: 45 + 2 + 20 + 18.
        QCOMPARE(ledger.grid()->footerText(0), S("记录为: 4"));
        QCOMPARE(ledger.grid()->footerText(ledger.columnOf(S("salMoney"))), S("￥85.00"));
        QVERIFY(ledger.grid()->isColumnHidden(19)); // the paging key
    }

    // A bill number, a date or a figure of the rows read is never cut, the
    // 80-pixel columns' too.
    void columnsHoldTheirWidestText() {
        sales();
        // Widening bill XS-2's number and quantity makes the widest texts come from one row other
        // than the first.
        TestRows::execOrFail(dm, S("UPDATE TabStoreDuct SET BillNo = 'XS-20261216-000123', "
                                   "SNumber = -123456789 WHERE BillNo = 'XS-2'"));
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        const QTableView& grid = *ledger.grid();
        const QFontMetrics metrics(grid.font());
        for (const char* field : {"BillNo", "RecDate", "snumber"}) {
            const int column = ledger.columnOf(S(field));
            for (int row = 0; row < ledger.model()->rowCount(); ++row) {
                const QString text = ledger.model()->cellText(row, column);
                // Strict room: a column exactly as wide as its text fails.
                QVERIFY2(grid.columnWidth(column) > metrics.horizontalAdvance(text),
                         qPrintable(text + S(" in ") + QString::number(grid.columnWidth(column))));
            }
        }
    }

    void conditionsRestrictTheLines_data() {
        QTest::addColumn<QList<qint64>>("products");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QList<qint64>>("places");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("everything") << QList<qint64>{} << QStringList{} << QList<qint64>{}
                                    << QStringList{S("XS-1"), S("XS-1"), S("XS-2"), S("XS-4")}
                                    << S("所选商品名称：(全部商品)");
        // With product 31 given, type 3 is ignored, and only bill 1 holds product 31 once reversed
        // bill 3 is left out.
        QTest::newRow("products win over types")
            << QList<qint64>{31} << QStringList{S("3")} << QList<qint64>{} << QStringList{S("XS-1")}
            << S("所选商品类别：配件");
        // Type code 2 keeps bills 1 and 4. The panel's first line names the type whenever a type
        // code is given.
        QTest::newRow("a type") << QList<qint64>{} << QStringList{S("2")} << QList<qint64>{}
                                << QStringList{S("XS-1"), S("XS-4")} << S("所选商品类别：配件");
        // The ten-digit code keeps only product 34, which is on bill 1.
        QTest::newRow("the ten-digit type")
            << QList<qint64>{} << QStringList{S("1000000001")} << QList<qint64>{}
            << QStringList{S("XS-1")} << S("所选商品类别：配件");
        // Place 2 holds none of the lines, so the table is empty; with no type code, the panel
        // reports all products even though a product name was set.
        QTest::newRow("another warehouse") << QList<qint64>{} << QStringList{} << QList<qint64>{2}
                                           << QStringList{} << S("所选商品名称：(全部商品)");
    }
    void conditionsRestrictTheLines() {
        QFETCH(QList<qint64>, products);
        QFETCH(QStringList, types);
        QFETCH(QList<qint64>, places);
        QFETCH(QStringList, bills);
        QFETCH(QString, firstLine);
        sales();
        ReportConditions c = spring();
        c.productIds = products;
        c.productTypeCodes = types;
        c.placeIds = places;
        c.productNames = {S("螺丝")};
        c.typeNames = {S("配件")};
        c.placeNames = {S("二号库")};
        TfrmSaleDuct ledger;
        // The product, type and place names feed only the panel's lines, not the filter.
        QVERIFY(ledger.RunQuery(c));
        QCOMPARE(columnTexts(ledger, "BillNo"), bills);
        QCOMPARE(ledger.panel()->line(0), firstLine);
        QCOMPARE(ledger.panel()->line(2), S("所选时间范围：从 [2024-03-01] 到 [2024-04-30]"));
        // The same conditions again make the table afresh.
        ledger.tbRefreshClick();
        QCOMPARE(columnTexts(ledger, "BillNo"), bills);
    }

    void openedFromItsCommandAsksItsRange() {
        sales();
        showMainWindow();
        // Cancelled: an empty window without its panel.
        {
            // Cancelling the range dialog leaves the window open but empty, with its panel hidden.
            ModalScript script({[](QDialog& dialog) { as<TfrmQryCont>(dialog).reject(); }});
            main->OpenHandler(S("btnSalesDuctClick"));
        }
        auto* ledger = main->Get<TfrmSaleDuct>();
        QVERIFY(ledger);
        QCOMPARE(ledger->model()->rowCount(), 0);
        QVERIFY(ledger->panel()->isHidden());
        // The next OK makes the table.
        ModalScript script({[](QDialog& dialog) {
            // March only: bill 1's two lines and bill 2's one make 3. Bill 4 is in April and bill
            // 3 is reversed.
            auto& range = as<TfrmQryCont>(dialog);
            range.dpO_prior->setDate(QDate(2024, 3, 1));
            range.dpO_Next->setDate(QDate(2024, 3, 31));
            range.btnO_YesClick();
        }});
        // The query button asks for the range again, through the script set up just above.
        ledger->tbQueryClick();
        QCOMPARE(ledger->model()->rowCount(), 3);
        QVERIFY(!ledger->panel()->isHidden());
    }

    void columnChoiceHidesAndEmptyShowsAll() {
        sales();
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        {
            ModalScript script({[](QDialog& dialog) {
                auto& chooser = as<TfrmSelColumn>(dialog);
                // The chooser lists 19 columns; the hidden paging key is not offered.
                QCOMPARE(chooser.list()->count(), 19);
                for (int i = 0; i < chooser.list()->count(); ++i)
                    chooser.list()->item(i)->setCheckState(i == 3 || i == 17 ? Qt::Checked
                                                                             : Qt::Unchecked);
                chooser.btnOkClick();
            }});
            ledger.tbVisibleClick();
        }
        // The choice is saved as a comma list of column indexes under a key for the user and this
        // ledger.
        QCOMPARE(TestRows::column(dm, S("SELECT VisiCol FROM tabVisiCol WHERE mankey = ?"),
                                  {S("SetCol_admin_50")}),
                 QStringList{S("3,17")});
        for (int column = 0; column < 19; ++column)
            QCOMPARE(ledger.grid()->isColumnHidden(column), column != 3 && column != 17);
        // A new query keeps the choice.
        QVERIFY(ledger.RunQuery(spring()));
        QVERIFY(ledger.grid()->isColumnHidden(0));
        // Unchecking everything is read as showing every column, not hiding them all.
        ModalScript script({[](QDialog& dialog) {
            auto& chooser = as<TfrmSelColumn>(dialog);
            for (int i = 0; i < chooser.list()->count(); ++i)
                chooser.list()->item(i)->setCheckState(Qt::Unchecked);
            chooser.btnOkClick();
        }});
        ledger.tbVisibleClick();
        for (int column = 0; column < 19; ++column)
            QVERIFY(!ledger.grid()->isColumnHidden(column));
    }

    void monthsBySalesMoneyGiveSharedPoints() {
        sales();
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        QList<TfrmSaleDuct::AnalysisPoint> points;
        // Axis 6 with value 4: months by sales money. March: 45 + 2 + 20 = 67; April: 18.
        QVERIFY(ledger.Analyse(6, 4, &points));
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[0].axis, S("2024-03"));
        QCOMPARE(points[0].value, 67);
        QCOMPARE(points[1].value, 18);

        // The analysis button through its dialogs: titles and labels with shares.
        TfrmShwColeChart* shown = nullptr;
        QList<double> values;
        QStringList labels;
        QString title;
        // The first dialog picks the axis and the value; the second shows the chart, whose figures
        // are captured while it is open.
        ModalScript script({[](QDialog& dialog) {
                                as<TfrmSelFengxi>(dialog).choose(6, 4);
                                dialog.accept();
                            },
                            [&](QDialog& dialog) {
                                shown = &as<TfrmShwColeChart>(dialog);
                                QCOMPARE(shown->page(), int(TfrmShwColeChart::LinePage));
                                title = shown->ChartPie->title();
                                values = shown->ChartPie->drawnValues();
                                for (const ChartPoint& point :
                                     shown->ChartLine->seriesData().constFirst().points)
                                    labels << point.label;
                            }});
        ledger.tbLocateClick();
        QCOMPARE(title, S("销售月份--销售金额 图表分析图"));
        QCOMPARE(values, (QList<double>{67, 18}));
        // The shares are computed over 85: 67 / 85 = 78.82% and 18 / 85 = 21.18%, with two
        // decimals.
        QCOMPARE(labels, (QStringList{S("2024-03 78.82%"), S("2024-04 21.18%")}));
    }

    void analysisAxesAndValues_data() {
        QTest::addColumn<int>("axis");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("axes");
        QTest::addColumn<QList<qint64>>("values");
        // Averages divide net money by the quantity sold: (30 + 1 + 12 + 12) / 13.
        QTest::newRow("salesman x cost price")
            << 4 << 0 << QStringList{S("张三")} << QList<qint64>{4};
        QTest::newRow("client type x quantity")
            << 3 << 2 << QStringList{QString(), S("批发客户")} << QList<qint64>{4, 9};
        QTest::newRow("client x returns")
            << 2 << 3 << QStringList{ReportFixture::OddName, S("华东商贸")} << QList<qint64>{0, 2};
        // Profit for the year: 15 + (2 - 1) + (20 - 12) + (18 - 6 × ... ) is not needed here; the
        // total is 15 + 1 + 8 + 6 = 30.
        QTest::newRow("year x profit") << 5 << 5 << QStringList{S("2024")} << QList<qint64>{30};
        // One point per product type, each averaging its sales money over the quantity sold.
        QTest::newRow("product type x sale price")
            << 1 << 1 << QStringList{S("五金"), S("十位分类"), S("配件")} << QList<qint64>{8, 2, 5};
    }
    void analysisAxesAndValues() {
        QFETCH(int, axis);
        QFETCH(int, value);
        QFETCH(QStringList, axes);
        QFETCH(QList<qint64>, values);
        sales();
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        QList<TfrmSaleDuct::AnalysisPoint> points;
        QVERIFY(ledger.Analyse(axis, value, &points));
        QStringList gotAxes;
        QList<qint64> gotValues;
        for (const auto& point : points) {
            gotAxes << point.axis;
            gotValues << point.value;
        }
        QCOMPARE(gotAxes, axes);
        QCOMPARE(gotValues, values);
    }

    // Bill 1's line of product 31 billed at 80%: 3 net at 15 x 0.8 = 36.00,
    // 6.00 over its cost of 10.
    void rebateCountsInAmountsAndProfits_data() {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line amount and profit") << "line"
                                                << "36.00 6.00";
        QTest::newRow("sales amount by client")
            << "clients" << S("%1 20, 华东商贸 56").arg(ReportFixture::OddName);
        // Profit for 2024 falls from 30 to 6 + 1 + 8 + 6 = 21.
        QTest::newRow("profit by year") << "years"
                                        << "2024 21";
    }
    void rebateCountsInAmountsAndProfits() {
        QFETCH(QString, figure);
        QFETCH(QString, expected);
        sales();
        // The rebate is set on the line, not the bill, and touches only product 31 of XS-1.
        TestRows::execOrFail(dm, S("UPDATE TabStoreDuct SET Rebate = 0.8 WHERE BillNo = 'XS-1' AND "
                                   "DuctID = 31"));
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        QStringList shown;
        if (figure == S("line")) {
            shown << cell(ledger, 0, "salMoney").toString(2)
                  << cell(ledger, 0, "fitMoney").toString(2);
            QCOMPARE(shown.join(QLatin1Char(' ')), expected);
            return;
        }
        QList<TfrmSaleDuct::AnalysisPoint> points;
        // Axis 2 with value 4 gives clients by sales money; axis 5 with value 5 gives years by
        // profit.
        QVERIFY(ledger.Analyse(figure == S("clients") ? 2 : 5, figure == S("clients") ? 4 : 5,
                               &points));
        for (const auto& point : points)
            shown << point.axis + QLatin1Char(' ') + QString::number(point.value);
        QCOMPARE(shown.join(S(", ")), expected);
    }

    void emptyTableAndZeroQuantities() {
        // A line whose whole quantity came back: its group averages 0, others draw.
        saleBill(5, S("XS-5"), March5, 21, "0");
        // Quantity 0: with nothing to divide by, this line's group averages 0 instead of failing.
        saleLine(5, S("XS-5"), March5, 31, 0, 0, 10, 15);
        saleBill(6, S("XS-6"), March5, 21, "20");
        // 2 sold at price 10 average to 10, so the two points sum to 0 + 10.
        saleLine(6, S("XS-6"), March5, 33, -2, 0, 3, 10);
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        QList<TfrmSaleDuct::AnalysisPoint> points;
        QVERIFY(ledger.Analyse(0, 1, &points));
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[0].value + points[1].value, 10);

        // A range with no sales gives an empty table, yet the analysis still succeeds with no
        // points.
        QVERIFY(ledger.RunQuery(period(QDate(2020, 1, 1), QDate(2020, 1, 31))));
        QCOMPARE(ledger.model()->rowCount(), 0);
        QVERIFY(ledger.Analyse(6, 4, &points));
        QVERIFY(points.isEmpty());
        TfrmShwColeChart chart;
        // Filling a chart from no points leaves the first bar series empty, without an error.
        TfrmSaleDuct::FillChart(chart, TfrmSaleDuct::AnalysisTitle(6, 4), points);
        QVERIFY(chart.ChartBar->seriesData().constFirst().points.isEmpty());
    }

    // Grouped by a text column: each group opens with a band naming it, its
    // line count and its sums; a line without the text groups with the empty
    // ones; a new query keeps the grouping, -1 ends it; dates and figures
    // do not group.
    void groupBandsCountAndSumEachGroup_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("figures");
        // The group line as the bands write it: each sum closes with "; " and
        // the next opens with a space.
        auto figures = [](int lines, int quantity, int back, const char* money) {
            // Each sum closes with "; " and the next opens with a space, hence the double space
            // between sums.
            return S("记录为: %1; 数量: %2;  退货数量: %3;  %4")
                .arg(lines)
                .arg(DisplayFormat::format(QtyFormat, Money::fromInt(quantity)),
                     DisplayFormat::format(QtyFormat, Money::fromInt(back)), S(money));
        };
        // Client 21: P31 5 (2 back) at 10/15, P34 1 at 1/2, P32 3 at 4/6;
        // client 22: P33 4 at 3/5.
        const QString first = figures(3, 9, 2,
                                      "成本价: ￥15.00;  成本金额: ￥43.00;  销售价: ￥23.00;  "
                                      "销售金额: ￥65.00;  利润: ￥22.00;");
        const QString second = figures(1, 4, 0,
                                       "成本价: ￥3.00;  成本金额: ￥12.00;  销售价: ￥5.00;  "
                                       "销售金额: ￥20.00;  利润: ￥8.00;");
        // Client 22 has no client type, so its band's name is empty and it comes first.
        QTest::newRow("client type, one client without")
            << 2 << QStringList{S("客户分类: "), S("客户分类: 批发客户")}
            << QStringList{second, first};
        QTest::newRow("client") << 3
                                << QStringList{S("客户名称: ") + ReportFixture::OddName,
                                               S("客户名称: 华东商贸")}
                                << QStringList{second, first};
    }
    void groupBandsCountAndSumEachGroup() {
        QFETCH(int, column);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, figures);
        sales();
        TfrmSaleDuct ledger;
        QVERIFY(ledger.RunQuery(spring()));
        QVERIFY(ledger.GroupBy(column));
        // Two passes: the second runs after a refresh and must find the same bands, showing that
        // the grouping survives a new query.
        for (int pass = 0; pass < 2; ++pass) {
            QStringList bands;
            for (int row = 0; row < ledger.model()->rowCount(); ++row)
                if (const QString band = ledger.bands()->bandText(row); !band.isEmpty())
                    bands << band;
            QStringList expected;
            for (int i = 0; i < groups.size(); ++i)
                expected << groups[i] + S("    ") + figures[i];
            QCOMPARE(bands, expected);
            // The grid's own footers still sum every line.
            QCOMPARE(ledger.grid()->footerText(0), S("记录为: 4"));
            ledger.tbRefreshClick();
        }
        QCOMPARE(ledger.groupColumn(), column);
        // Column 4 and the sales money column are refused, and the current grouping stays.
        QVERIFY(!ledger.GroupBy(4));
        QVERIFY(!ledger.GroupBy(ledger.columnOf(S("salMoney"))));
        QCOMPARE(ledger.groupColumn(), column);
        // Ending the grouping with -1 clears every band and restores bill order.
        QVERIFY(ledger.GroupBy(-1));
        for (int row = 0; row < ledger.model()->rowCount(); ++row)
            QVERIFY(ledger.bands()->bandText(row).isEmpty());
        QCOMPARE(columnTexts(ledger, "BillNo"),
                 (QStringList{S("XS-1"), S("XS-1"), S("XS-2"), S("XS-4")}));
    }

    void closingDropsTheTable() {
        sales();
        {
            TfrmSaleDuct ledger;
            QVERIFY(ledger.RunQuery(spring()));
            // While the ledger lives, its rows are held in tablxc: 4 lines.
            QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM tablxc")), 4);
        }
        // Once the ledger is destroyed at the end of the block, the table is gone, so the count
        // fails.
        QVERIFY(!dm.ExecSql(S("SELECT COUNT(*) FROM tablxc"), {}, 1));
    }
};

SALES_DB_TEST_MAIN(TestSaleDuct)
#include "tst_saleduct.moc"
