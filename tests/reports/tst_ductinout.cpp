// The product in/out table on both backends: empty at opening, opening,
// movements by kind and closing per product from one grouped pass,
// reversed and cost-only lines, the warehouse condition, figures as plain
// decimal text, footers over non-negative cells, the stored column choice
// and the export.

#include "LedgerCase.h"

#include "core/widgets/ColSelect.h"
#include "reports/DuctInOut.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QJsonArray>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ReportFixture;

class TestDuctInOut : public LedgerCase {
    Q_OBJECT

    void resetRows() override {
        // Besides the base reset, tabvisible is emptied too, so rows that one test leaves there
        // cannot change the columns another test opens with.
        LedgerCase::resetRows();
        QVERIFY(TestRows::clearTables(dm, {"tabvisible"}));
    }
    // A stock line whose cost amount differs from its quantity.
    void line(int place, int product, const char* day, const char* quantity, const char* cost,
              int kind, int strike = 0) {
        // Each line gets PID 0, WholeNo 1, bill 'B' and TotMoney 0. Only place, product, day,
        // quantity (SNumber), cost (CostMoney), kind (WinFlag) and the reversed flag (StrikeFlag)
        // vary. The day must be ISO text, or QDate::fromString yields an invalid date.
        QVERIFY(run(dm,
                    S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, "
                      "SNumber, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag) VALUES "
                      "(0, ?, ?, ?, '', '个', ?, ?, 0, ?, 1, 'B', ?)"),
                    {place, product, QDate::fromString(S(day), Qt::ISODate), amount(quantity),
                     amount(cost), kind, strike}));
    }
    // Product 31: 10 before March; in March every kind, a reversed sale and
    // a cost line of quantity 0; one line after March. Product 32: 5 before,
    // 8 sold in March (closing -3). Product 33: nothing.
    void movements() {
        // Product 31 over March at every warehouse, traced into its 20 figures. The opening 10/100
        // comes from this line. The kind 0, 3 and 4 lines, plus warehouse 2's 6, fill the inflow
        // pairs 5/50, 2/20 and 10/100, a total of 17/170. Kinds 1, 2 and 11 show as positive
        // outflows 3/30, 1/10 and 2/20, a total of 6/60. Closing is 10 + 17 - 6 = 21, and 100 +
        // 170 - 60 plus the cost line's 9 = 219.
        line(1, 31, "2024-02-10", "10", "100", 0);
        line(1, 31, "2024-03-01", "5", "50", 0);
        line(1, 31, "2024-03-02", "2", "20", 3);
        line(1, 31, "2024-03-03", "4", "40", 4);
        line(1, 31, "2024-03-04", "-3", "-30", 1);
        line(1, 31, "2024-03-05", "-1", "-10", 2);
        line(1, 31, "2024-03-06", "-2", "-20", 11);
        // StrikeFlag 1, so its 7 appears in no column at all.
        line(1, 31, "2024-03-07", "-7", "-70", 1, 1);
        // Quantity 0 but cost 9: it raises the closing amount by 9 without touching any quantity.
        line(1, 31, "2024-03-08", "0", "9", 13);
        // This is the only line at place 2. The warehouse-1 row lacks its 6/60, so the fourth pair
        // drops from 10/100 to 4/40 and the closing from 21/219 to 15/159.
        line(2, 31, "2024-03-09", "6", "60", 7);
        // Dated after the 31 March end, so it counts neither in the March columns nor in the
        // opening.
        line(1, 31, "2024-04-01", "100", "1000", 0);
        // Product 32 opens at 5/50 and sells 8/80 on the period's last day, which is still inside
        // the range. That gives a closing of 5 - 8 = -3 and 50 - 80 = -30.
        line(1, 32, "2024-02-01", "5", "50", 0);
        line(1, 32, "2024-03-31", "-8", "-80", 1);
    }
    // Only the range is set. Product, type and warehouse lists stay empty, which the panel reports
    // as all of each.
    ReportConditions march() {
        ReportConditions c;
        c.from = QDate(2024, 3, 1);
        c.to = QDate(2024, 3, 31);
        return c;
    }
    // Builds the expected footer text by parsing and formatting with QtyFormat, so the expectation
    // follows that format's rules. An unparsable value falls back to a default Money.
    static QString qty(const char* value) {
        return DisplayFormat::format(QtyFormat, Money::parse(S(value)).value_or(Money()));
    }
    // The 20 figures of a row, from column 4, as numbers.
    static QList<Money> figures(const LedgerWindow& table, int row) {
        // Columns 4 to 23 hold the quantity and amount pairs. A cell that does not read as a
        // number becomes -999, which no expected figure equals, so the comparison fails instead of
        // passing as zero.
        QList<Money> out;
        for (int column = 4; column < 24; ++column)
            out << Money::fromVariant(table.model()->cell(row, column))
                       .value_or(Money::fromInt(-999));
        return out;
    }
    static QList<Money> money(std::initializer_list<int> values) {
        QList<Money> out;
        for (int v : values)
            out << Money::fromInt(v);
        return out;
    }

private slots:
    void opensEmptyWithoutPanel() {
        movements();
        // Opening through the main window's handler, with the rights list given, queries nothing
        // yet. So the row count is 0 and the condition panel stays hidden.
        auto* table = openLedger<TfrmDuctInOut>("btnInOutStoreClick", {S("626")});
        QVERIFY(table);
        QCOMPARE(table->windowTitle(), S("商品存储进销存表"));
        QCOMPARE(table->mode(), 0);
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(table->panel()->isHidden());
        QCOMPARE(table->model()->columnCount(), 25);
    }

    void figuresOfEachProduct_data() {
        QTest::addColumn<QList<qint64>>("places");
        QTest::addColumn<QList<Money>>("screw");
        QTest::newRow("all warehouses")
            << QList<qint64>{} << money({10, 100, 5, 50, 2, 20, 10, 100, 17, 170,
                                         3,  30,  1, 10, 2, 20, 6,  60,  21, 219});
        QTest::newRow("warehouse 1")
            << QList<qint64>{1}
            << money({10, 100, 5, 50, 2, 20, 4, 40, 11, 110, 3, 30, 1, 10, 2, 20, 6, 60, 15, 159});
    }
    void figuresOfEachProduct() {
        QFETCH(QList<qint64>, places);
        QFETCH(QList<Money>, screw);
        movements();
        TfrmDuctInOut table;
        ReportConditions c = march();
        c.placeIds = places;
        c.placeNames = places.isEmpty() ? QStringList() : QStringList{S("总仓")};
        table.ShowConditions(c);
        QVERIFY(!table.panel()->isHidden());
        QCOMPARE(table.panel()->line(0), S("所选商品名称：(全部商品)"));
        QCOMPARE(table.panel()->line(1),
                 places.isEmpty() ? S("所选仓库名称：(全部仓库)") : S("所选仓库名称：总仓"));
        QCOMPARE(table.panel()->line(2), S("所选时间范围：从 [2024-03-01] 到 [2024-03-31]"));
        // Three rows even though product 33 has no movement: it is listed with 20 default (zero)
        // figures.
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.cellText(0, "ProductName"), S("螺丝"));
        // The reversed sale counts nowhere; the cost line moves amounts only.
        QCOMPARE(figures(table, 0), screw);
        QCOMPARE(figures(table, 1),
                 money({5, 50, 0, 0, 0, 0, 0, 0, 0, 0, 8, 80, 0, 0, 0, 0, 8, 80, -3, -30}));
        QCOMPARE(figures(table, 2), QList<Money>(20, Money()));
        // Opening + column 12 - column 20 = closing, for every product.
        for (int row = 0; row < table.rowCount(); ++row) {
            const QList<Money> f = figures(table, row);
            // Indices 0, 8, 16 and 18 are opening, total in, total out and closing quantity. For
            // product 31 at all warehouses that is 10 + 17 - 6 = 21; for product 32 it is 5 + 0 -
            // 8 = -3.
            QCOMPARE(f[0] + f[8] - f[16], f[18]);
        }
        // The negative closing shows, red, and stays out of the footer.
        QVERIFY(red(table, 1, "CloseQty"));
        // The closing footer adds product 31's 21 (15 at warehouse 1) and product 33's 0, leaving
        // out product 32's -3. The sale footer is 3 + 8 = 11, and the opening amount is 100 + 50 =
        // 150.
        QCOMPARE(footer(table, "CloseQty"), qty(places.isEmpty() ? "21" : "15"));
        QCOMPARE(footer(table, "SaleQty"), qty("11"));
        QCOMPARE(footer(table, "OpenAmt"), S("￥150.00"));
    }

    // A figure shows as plain decimal text, exact to the fourth place; the
    // footers keep their formats.
    void cellsShowPlainDecimals() {
        line(1, 31, "2024-03-01", "1234.5", "5600.7525", 0);
        line(1, 31, "2024-03-02", "-1240", "-5603", 1);
        TfrmDuctInOut table;
        table.ShowConditions(march());
        // The opening is 0 because nothing precedes March. Closing is 1234.5 - 1240 = -5.5 and
        // 5600.7525 - 5603 = -2.2475, shown without padding zeros or grouping, while the money
        // footer rounds to two places.
        QCOMPARE(table.cellText(0, "OpenQty"), S("0"));
        QCOMPARE(table.cellText(0, "BuyQty"), S("1234.5"));
        QCOMPARE(table.cellText(0, "BuyAmt"), S("5600.7525"));
        QCOMPARE(table.cellText(0, "SaleQty"), S("1240"));
        QCOMPARE(table.cellText(0, "CloseQty"), S("-5.5"));
        QCOMPARE(table.cellText(0, "CloseAmt"), S("-2.2475"));
        QCOMPARE(footer(table, "BuyAmt"), S("￥5,600.75"));
        QCOMPARE(footer(table, "BuyQty"), qty("1234.5"));
    }

    // A product list wins over types; types alone restrict the products.
    void productsOrTypes() {
        movements();
        TfrmDuctInOut table;
        ReportConditions c = march();
        // Type code 3 alone leaves only P33 among the products in these rows, and the panel's
        // first line names the type.
        c.productTypeCodes = {S("3")};
        c.typeNames = {S("配件")};
        table.ShowConditions(c);
        QCOMPARE(table.panel()->line(0), S("所选商品类别：配件"));
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.cellText(0, "ProductNo"), S("P33"));
        // The type stays set while a product list is added. The list decides, so P32 shows and the
        // panel names the product, not the type.
        c.productIds = {32};
        c.productNames = {S("螺母")};
        table.ShowConditions(c);
        QCOMPARE(table.panel()->line(0), S("所选商品名称：螺母"));
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.cellText(0, "ProductNo"), S("P32"));
    }

    // A failing statement leaves the table empty and its line in Bak.Txt,
    // with nothing said on screen.
    void failingStatementLeavesTheTableEmpty() {
        movements();
        TfrmDuctInOut table;
        // A first refresh proves the data gives 3 rows, so the empty table after the second comes
        // from the failing statement rather than from the data.
        table.ShowConditions(march());
        QCOMPARE(table.rowCount(), 3);
        const QString logged =
            loggedWithout("TabStoreDuct", [&] { table.ShowConditions(march()); });
        QCOMPARE(table.rowCount(), 0);
        // The logged text carries the failed statement after the 'F: ' mark, and no prompt may
        // have been shown.
        QVERIFY2(logged.contains(S("F: SELECT p.ProductNO")), qPrintable(logged));
        QVERIFY(prompt->texts().isEmpty());
    }

    void columnChoiceSurvivesReopening() {
        auto* table = openLedger<TfrmDuctInOut>("btnInOutStoreClick", {S("626")});
        // The scripted dialog ticks item 1 and items 22 and up, then confirms through tbOkClick;
        // any other dialog is rejected. The interceptor is cleared right after the click so later
        // dialogs run unscripted.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* chooser = qobject_cast<TfrmColSelect*>(&dialog);
            if (!chooser)
                return int(QDialog::Rejected);
            for (int i = 0; i < chooser->list()->count(); ++i)
                chooser->list()->item(i)->setCheckState(i == 1 || i >= 22 ? Qt::Checked
                                                                          : Qt::Unchecked);
            chooser->tbOkClick();
            return int(QDialog::Accepted);
        });
        table->findChild<QToolButton*>(S("btnVisi"))->click();
        ModalRunner::setInterceptor({});
        // Column 0 hidden and column 1 shown confirm that the choice applied at once, before the
        // window is closed.
        QVERIFY(table->grid()->isColumnHidden(0));
        QVERIFY(!table->grid()->isColumnHidden(1));
        table->close();
        // QTRY waits until the main window no longer holds the closed table, so the reopening
        // builds a new window that has to read the stored choice back.
        QTRY_VERIFY(!main->Get<TfrmDuctInOut>());
        main->OpenHandler(S("btnInOutStoreClick"));
        table = main->Get<TfrmDuctInOut>();
        QVERIFY(table);
        QList<int> shown;
        for (int column = 0; column < 24; ++column)
            if (!table->grid()->isColumnHidden(column))
                shown << column;
        // Of the 24 grid columns, exactly the three ticked ones come back shown.
        QCOMPARE(shown, (QList<int>{1, 22, 23}));
    }

    void exportReadsBack() {
        movements();
        TfrmDuctInOut table;
        table.ShowConditions(march());
        QTemporaryDir folder;
        const QString file = folder.filePath(S("inout.xlsx"));
        QString offered;
        // The file dialog is answered with the temporary path, and the proposed name is captured
        // in offered.
        ModalRunner::setInterceptor(chooseFileAs(file, &offered));
        table.tbSaveToXlsClick();
        QVERIFY(offered.contains(S("商品存储进销存表2024-03-01到2024-03-31")));
        const QJsonArray rows = ReadWorkbookRows(file);
        QVERIFY(rows.size() >= 4);
        QCOMPARE(rows.at(0).toArray().at(1).toString(), S("商品名称"));
        QCOMPARE(rows.at(1).toArray().at(1).toString(), S("螺丝"));
        // Column 22 is the closing quantity (column 4 plus index 18). It holds 21 for product 31
        // and -3 for product 32, written as numbers.
        QCOMPARE(rows.at(1).toArray().at(22).toDouble(), 21.0);
        QCOMPARE(rows.at(2).toArray().at(22).toDouble(), -3.0);
    }
};

SALES_DB_TEST_MAIN(TestDuctInOut)
#include "tst_ductinout.moc"
