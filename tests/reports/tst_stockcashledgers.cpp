// The product ledger and the cash and bank journal on both backends:
// openings, running figures, kinds left out, reversed rows, colours,
// footers, drill-down into real stock and sales windows, and a transfer
// saved through its own window.

#include "LedgerCase.h"
#include "LedgerDocuments.h"

#include "core/ledger/StockOnHand.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/InOutBank.h"
#include "reports/MoneyJournal.h"
#include "reports/StoreDuct.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>

using namespace ReportFixture;

// Checks the product ledger TfrmStoreDuct and the cash and bank journal TfrmMoney against stock
// and money rows, some written straight into the tables and some saved through document windows.
// movements seeds fixed stock lines for products 31 and 32, march gives the March range, and
// column reads one field down every row. Each test shows a ledger through ShowConditions,
// ShowProduct, ShowAccount or a reload, then compares cell texts, figures, colours and footers
// through the fixture helpers. Other tests page the model, drill into documents under granted
// rights, save a transfer and measure where the footer row sits.
class TestStockCashLedgers : public LedgerCase {
    Q_OBJECT

    const QDate March1{2024, 3, 1};
    const QDate March31{2024, 3, 31};

    // Before March 10 of product 31 and 5 of 32 in stock; in March goods in,
    // a sale, a count loss, a scrap line, a cost line (kind 12) and a transfer.
    void movements() {
        // Arguments read as place, product, day, remark, quantity, kind, bill number and serial.
        // Opening stock before March is 10 of product 31 and 5 of product 32, 15 in all; the
        // kind-12 line of 99 stays out of it.
        QVERIFY(stockLine(dm, 1, 31, S("2024-02-01"), S("进货入库"), "10", 0, S("JH-1"), 1));
        QVERIFY(stockLine(dm, 1, 32, S("2024-02-01"), S("进货入库"), "5", 0, S("JH-1"), 1));
        QVERIFY(stockLine(dm, 1, 31, S("2024-02-02"), S("费用分摊"), "99", 12, S("FT-1"), 2));
        // Product 31 in March moves +8, −3, −2, −1 and 0, then −4 at place 1 and +4 at place 2,
        // ending at 12.
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-02"), S("商品入库"), "8", 4, S("JR-1"), 10));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-03"), S("销售出货"), "-3", 1, S("XS-1"), 11));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-04"), S("商品盘亏"), "-2", 5, S("PD-1"), 12));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-05"), S("商品报废"), "-1", 11, S("BF-1"), 13));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-06"), S("存货调价"), "0", 13, S("TJ-1"), 14));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-07"), S("商品出库(调拨)"), "-4", 7, S("DB-1"), 15));
        QVERIFY(stockLine(dm, 2, 31, S("2024-03-07"), S("商品入库(调拨)"), "4", 7, S("DB-1"), 15));
        // This is product 32's only March line, +6.
        QVERIFY(stockLine(dm, 1, 32, S("2024-03-08"), S("进货入库"), "6", 0, S("JH-2"), 16));
    }
    // Returns the texts of one field, from row 0 to the last row the ledger reports.
    QStringList column(const LedgerWindow& ledger, const char* field) {
        QStringList texts;
        for (int row = 0; row < ledger.rowCount(); ++row)
            texts << ledger.cellText(row, field);
        return texts;
    }
    // Only the March range is set, so every product and place counts.
    ReportConditions march() {
        ReportConditions c;
        c.from = March1;
        c.to = March31;
        return c;
    }

private slots:
    void openingSummaryFollowsTheProducts_data() {
        QTest::addColumn<QList<qint64>>("products");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("opening");
        // Two products sum their openings, 10 + 5 = 15, under the total label.
        QTest::newRow("two products") << QList<qint64>{31, 32} << QStringList{S("螺丝"), S("螺母")}
                                      << S("『期初库存数量总计』") << 15;
        QTest::newRow("one product")
            << QList<qint64>{31} << QStringList{S("螺丝")} << S("『期初库存数量』") << 10;
        // One product, a comma in its name: one, not a total.
        QTest::newRow("one product named with a comma")
            << QList<qint64>{31} << QStringList{S("螺丝,M8")} << S("『期初库存数量』") << 10;
    }
    void openingSummaryFollowsTheProducts() {
        QFETCH(QList<qint64>, products);
        QFETCH(QStringList, names);
        QFETCH(QString, summary);
        QFETCH(int, opening);
        movements();
        TfrmStoreDuct ledger;
        ReportConditions c = march();
        c.productIds = products;
        c.productNames = names;
        ledger.ShowConditions(c);
        // Row 0 is the opening, numbered 0, and its product text is the chosen names joined with
        // commas.
        QCOMPARE(ledger.cellText(0, "Summary"), summary);
        QCOMPARE(ledger.cellText(0, "ProductText"), names.join(QLatin1Char(',')));
        QCOMPARE(ledger.cellText(0, "Seq"), S("0"));
        QCOMPARE(figure(ledger, 0, "InQty"), Money::fromInt(opening));
        // The panel's three lines echo the products, the places (all of them, since none was
        // chosen) and the range.
        QCOMPARE(ledger.panel()->line(0), S("所选商品名称：") + names.join(QLatin1Char(',')));
        QCOMPARE(ledger.panel()->line(1), S("所选仓库名称：(全部仓库)"));
        QCOMPARE(ledger.panel()->line(2), S("所选时间范围：从 [2024-03-01] 到 [2024-03-31]"));
    }

    void kindsTwelveAndAboveCountNowhere() {
        movements();
        TfrmStoreDuct ledger;
        // ShowProduct takes the id, name and range as text.
        ledger.ShowProduct(S("31"), S("螺丝"), S("2024-03-01"), S("2024-03-31"));
        // The cost line before March is not in the opening, the one in March not listed.
        QCOMPARE(figure(ledger, 0, "InQty"), Money::fromInt(10));
        // TJ-1 (kind 13) is not listed, so the rows are the opening and six movements, numbered 0
        // to 6.
        QCOMPARE(column(ledger, "BillNo"), (QStringList{QString(), S("JR-1"), S("XS-1"), S("PD-1"),
                                                        S("BF-1"), S("DB-1"), S("DB-1")}));
        QCOMPARE(column(ledger, "Seq"),
                 (QStringList{S("0"), S("1"), S("2"), S("3"), S("4"), S("5"), S("6")}));
        QCOMPARE(ledger.cellText(1, "ProductText"), S("螺丝(M3)"));
        QCOMPARE(ledger.cellText(1, "PlaceName"), S("主仓库"));
        // A count loss goes to "出库数量" as a positive figure, its row red.
        QCOMPARE(figure(ledger, 3, "OutQty"), Money::fromInt(2));
        QVERIFY(isNull(ledger, 3, "InQty"));
        // Only the remark cell turns red; the quantity cell does not.
        QVERIFY(red(ledger, 3, "Summary"));
        QVERIFY(!red(ledger, 3, "OutQty"));
        QVERIFY(!red(ledger, 1, "Summary"));
        // Running stock after the last row is 10 + 8 − 3 − 2 − 1 − 4 + 4 = 12.
        QCOMPARE(figure(ledger, 6, "Stock"), Money::fromInt(12));
        QCOMPARE(footer(ledger, "Seq"), S("合计: 7 项"));
        // "库存数量" = in − out, the opening included; quantities as the set
        // shows them (two places).
        QCOMPARE(footer(ledger, "InQty"), S("22.00"));
        QCOMPARE(footer(ledger, "OutQty"), S("10.00"));
        QCOMPARE(footer(ledger, "Stock"), S("12.00"));
        // The export name joins the caption and the range.
        QCOMPARE(ledger.ExportName(), S("商品明细帐2024-03-01到2024-03-31"));
        QCOMPARE(ledger.PageHeader(), S("商品明细帐"));
        TestRows::screenshot(ledger, S("product_ledger"));
    }

    void productListWinsOverTypesAndPlacesCondition() {
        movements();
        TfrmStoreDuct ledger;
        ReportConditions c = march();
        // Type 3 matches no moved product, so only the opening row comes back.
        c.productTypeCodes = {S("3")};
        c.typeNames = {S("配件")};
        ledger.ShowConditions(c);
        QCOMPARE(ledger.rowCount(), 1); // only the opening: no product of type 3 moved
        QCOMPARE(ledger.panel()->line(0), S("所选商品类别：配件"));
        c.productTypeCodes = {S("2")};
        c.typeNames = {S("五金")};
        // Type 2 at place 2 lists only the incoming half of the transfer.
        c.placeIds = {2};
        c.placeNames = {S("1号仓库")};
        ledger.ShowConditions(c);
        QCOMPARE(column(ledger, "BillNo"), (QStringList{QString(), S("DB-1")}));
        QCOMPARE(ledger.panel()->line(1), S("所选仓库名称：1号仓库"));
        // The product list now narrows the run to product 32 across all places, giving its opening
        // and JH-2.
        c.productIds = {32};
        c.productNames = {S("螺母")};
        c.placeIds.clear();
        c.placeNames.clear();
        ledger.ShowConditions(c);
        QCOMPARE(column(ledger, "BillNo"), (QStringList{QString(), S("JH-2")}));
    }

    // A page reads only the lines up to its last row's day; page after page
    // the list is the one a single read gives: the same rows in the same
    // order (by day, then serial, whatever the time of day), numbers and
    // running stock, and the footers count every line.
    void pagesReadTheLedgerOneReadGives_data() {
        QTest::addColumn<int>("pageSize");
        QTest::newRow("one row a page") << 1;
        QTest::newRow("two rows") << 2;
        QTest::newRow("three rows") << 3;
        QTest::newRow("seven rows") << 7;
    }
    void pagesReadTheLedgerOneReadGives() {
        QFETCH(int, pageSize);
        movements();
        // Three lines of one day whose times run against their serials, and
        // a reversed one among them.
        QVERIFY(stockLine(dm, 1, 32, S("2024-03-03"), S("进货入库"), "2", 0, S("JH-7"), 20));
        // The trailing 1 marks JH-8 as reversed: it is listed but counts in no footer.
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-03"), S("进货入库"), "1", 0, S("JH-8"), 21, 1));
        QVERIFY(stockLine(dm, 2, 32, S("2024-03-03"), S("进货入库"), "3", 0, S("JH-9"), 5));
        // JH-7 gets a morning time and JH-9 a late one, against serials 20 and 5, so ordering by
        // time of day would put JH-7 before JH-9.
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET RecDate = ? WHERE BillNo = 'JH-7'"),
                           {QDateTime(QDate(2024, 3, 3), QTime(6, 0))}));
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET RecDate = ? WHERE BillNo = 'JH-9'"),
                           {QDateTime(QDate(2024, 3, 3), QTime(23, 30))}));
        TfrmStoreDuct whole;
        whole.ShowConditions(march());
        QCOMPARE(whole.rowCount(), 11);
        // By serial on 3 March the order is JH-9 (5), XS-1 (11), JH-7 (20), JH-8 (21), after the
        // opening and JR-1.
        QCOMPARE(column(whole, "BillNo").mid(2, 4),
                 (QStringList{S("JH-9"), S("XS-1"), S("JH-7"), S("JH-8")}));
        TfrmStoreDuct paged;
        // Only the first page is read, so the row count equals the page size until fetchAll reads
        // the rest.
        paged.model()->setPageSize(pageSize);
        paged.ShowConditions(march());
        QCOMPARE(paged.rowCount(), pageSize);
        paged.model()->fetchAll();
        for (const char* field : {"Seq", "RowDate", "BillNo", "InQty", "OutQty", "Stock"})
            QCOMPARE(column(paged, field), column(whole, field));
        for (const char* field : {"Seq", "InQty", "OutQty", "Stock"})
            QCOMPARE(footer(paged, field), footer(whole, field));
        QCOMPARE(footer(paged, "Seq"), S("合计: 11 项"));
        // In: the opening 15 and every counted line in; the reversed JH-8 counts nowhere.
        QCOMPARE(footer(paged, "InQty"), S("38.00"));
        QCOMPARE(footer(paged, "OutQty"), S("10.00"));
        // Stock is 38 − 10 = 28, the same as the last running figure.
        QCOMPARE(footer(paged, "Stock"), S("28.00"));
        QCOMPARE(figure(paged, 10, "Stock"),
                 Money::fromInt(15 + 8 - 3 - 2 - 1 - 4 + 4 + 6 + 2 + 3));
    }

    // Every product's footers sum the whole period (a million lines over all
    // time): the first page shows before them, and a later run's rows never
    // take an earlier run's late footers. Chosen products get theirs at once.
    void footersOfEveryProductFollowTheFirstPage() {
        movements();
        TfrmStoreDuct ledger;
        // The count footer's column index is taken before any run.
        const int count = ledger.columnOf("Seq");
        ledger.ShowConditions(march());
        // With no product chosen, the rows are the opening plus seven listed movements; TJ-1 and
        // the kind-12 line are left out.
        QCOMPARE(ledger.rowCount(), 8);
        // Right after the run the count footer is still empty; the full-period sums arrive later.
        QCOMPARE(ledger.grid()->footerText(count), QString());
        ReportConditions february = march();
        february.from = QDate(2024, 2, 1);
        february.to = QDate(2024, 2, 29);
        // February holds an empty opening and the two JH-1 lines, so 3 items and 10 + 5 = 15 in;
        // the wait allows up to 30 s for those footers to arrive.
        ledger.ShowConditions(february);
        QTRY_COMPARE_WITH_TIMEOUT(ledger.grid()->footerText(count), S("合计: 3 项"), 30000);
        QCOMPARE(ledger.grid()->footerText(ledger.columnOf("InQty")), S("15.00"));
        ReportConditions one = march();
        one.productIds = {32};
        one.productNames = {S("垫圈")};
        // With chosen products the footers appear at once: opening 5 and JH-2's 6 give 2 items and
        // stock 11.
        ledger.ShowConditions(one);
        QCOMPARE(ledger.grid()->footerText(count), S("合计: 2 项"));
        QCOMPARE(ledger.grid()->footerText(ledger.columnOf("Stock")), S("11.00"));
    }

    void reversedRowsShowRedAndMatchTheStockTable() {
        movements();
        // Striking XS-1 and rebuilding stock on hand leaves product 31 at 10 + 8 − 2 − 1 − 4 + 4 =
        // 15.
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET StrikeFlag = 1 WHERE BillNo = 'XS-1'")));
        QVERIFY(RebuildStockOnHand(dm));
        TfrmStoreDuct ledger;
        // The wide range makes the last running stock equal the product's whole stock.
        ledger.ShowProduct(S("31"), S("螺丝"), S("2000-01-01"), S("2030-12-31"));
        const int last = ledger.rowCount() - 1;
        const Money onHand = TestRows::moneyOf(
            dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabStorage WHERE ProductID = 31"));
        QCOMPARE(figure(ledger, last, "Stock"), onHand);
        QCOMPARE(onHand, Money::fromInt(15));
        // focus makes XS-1's row current, which is how its index is read.
        QVERIFY(focus(ledger, "BillNo", S("XS-1")));
        const int reversed = ledger.grid()->currentIndex().row();
        QVERIFY(red(ledger, reversed, "Summary"));
        // The reversed sale still shows its 3 out, in red, while the footer counts only 2 + 1 + 4
        // = 7.
        QCOMPARE(figure(ledger, reversed, "OutQty"), Money::fromInt(3));
        QCOMPARE(footer(ledger, "OutQty"), S("7.00"));
    }

    void freshWindowRefreshesToOneOpeningRow() {
        movements();
        showMainWindow();
        // Opened from its menu handler, the ledger stays empty until LoadLedger runs.
        main->OpenHandler(S("ntProductSubClick"));
        auto* ledger = main->Get<TfrmStoreDuct>();
        QVERIFY(ledger);
        QCOMPARE(ledger->rowCount(), 0);
        ledger->LoadLedger();
        QCOMPARE(ledger->rowCount(), 1);
        // LoadLedger on the fresh window yields a single opening row whose in and out add up to
        // zero.
        QCOMPARE(figure(*ledger, 0, "InQty") + figure(*ledger, 0, "OutQty"), Money());
        QCOMPARE(ledger->cellText(0, "Summary"), S("『期初库存数量』"));
    }

    void remarksOpenTheirWindows_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("window");
        QTest::newRow("goods in") << S("JR-1") << S("302") << S("TfrminStoreBill");
        QTest::newRow("stock count") << S("PD-1") << S("303") << S("TfrmCheckBill");
        QTest::newRow("transfer") << S("DB-1") << S("304") << S("TfrmMoveBill");
        QTest::newRow("sale") << S("XS-1") << S("406") << S("TfrmSaleBill");
        QTest::newRow("scrap opens nothing") << S("BF-1") << S("302") << QString();
    }
    void remarksOpenTheirWindows() {
        QFETCH(QString, number);
        QFETCH(QString, right);
        QFETCH(QString, window);
        movements();
        // sale writes a sale bill numbered XS-1, so the sale row has a document to open.
        QVERIFY(sale(dm, 1, S("XS-1"), S("2024-03-03"), 21, "30", 11));
        showMainWindow();
        main->OpenHandler(S("ntProductSubClick"));
        auto* ledger = main->Get<TfrmStoreDuct>();
        ledger->ShowProduct(S("31"), S("螺丝"), S("2024-03-01"), S("2024-03-31"));

        // With no rights, every row that has a window is refused with a prompt and opens nothing.
        main->PowerList = {};
        QVERIFY(focus(*ledger, "BillNo", number));
        ledger->tbLocateClick();
        if (!window.isEmpty()) {
            QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
            QVERIFY(!main->remembered(window.toLatin1().constData()));
        }
        prompt->clear();
        // Granting the row's right opens its window with no prompt; the scrap row opens nothing,
        // leaving the ledger as the main window's only child.
        main->PowerList = {right};
        ledger->tbLocateClick();
        QVERIFY(prompt->texts().isEmpty());
        if (!window.isEmpty())
            QVERIFY(main->remembered(window.toLatin1().constData()));
        else
            QCOMPARE(main->Children().count(), 1);
    }

    void journalOfTwoAccounts() {
        // Openings of 1000 in account 1 and −300 in account 2 make a total opening of 700; the
        // April row lies past the range.
        QVERIFY(moneyRow(dm, 1, S("2024-02-01"), S("期初"), "1000", 1));
        QVERIFY(moneyRow(dm, 2, S("2024-02-01"), S("期初"), "-300", 2));
        QVERIFY(moneyRow(dm, 1, S("2024-03-02"), S("销售收款"), "200", 10));
        QVERIFY(moneyRow(dm, 2, S("2024-03-03"), S("付款"), "-50", 11));
        QVERIFY(moneyRow(dm, 1, S("2024-04-01"), S("later"), "7", 12));
        auto* journal = openLedger<TfrmMoney>("nlCurrencyBankClick", {});
        QVERIFY(journal);
        // Nothing before a choice.
        QCOMPARE(journal->rowCount(), 0);
        QVERIFY(!journal->button(S("tbRefresh"))->isVisibleTo(journal));
        journal->ShowAccount({1, 2}, {S("现金"), S("工商银行")}, QDate(2024, 3, 1),
                             QDate(2024, 3, 31));
        QCOMPARE(column(*journal, "Summary"),
                 (QStringList{S("『期初余额总计』"), S("销售收款"), S("付款")}));
        // Balance after the last row is 700 + 200 − 50 = 850; income is 700 + 200 = 900 and
        // expense is 50.
        QCOMPARE(figure(*journal, 0, "Income"), Money::fromInt(700));
        QCOMPARE(journal->cellText(2, "BankName"), S("工商银行"));
        QCOMPARE(figure(*journal, 2, "Balance"), Money::fromInt(850));
        QCOMPARE(footer(*journal, "Seq"), S("合计: 3 项"));
        QCOMPARE(footer(*journal, "Income"), S("￥900.00"));
        QCOMPARE(footer(*journal, "Expense"), S("￥50.00"));
        QCOMPARE(footer(*journal, "Balance"), S("￥850.00"));
        QCOMPARE(journal->panel()->line(0), S("所选帐户：现金,工商银行"));
        // Both titles begin with the account names joined by commas.
        QCOMPARE(journal->ExportName(), S("现金,工商银行现金银行流水帐 2024-03-01到2024-03-31"));
        QCOMPARE(journal->PageHeader(), S("现金,工商银行流水帐 "));

        // A negative opening shows as an expense, red.
        journal->ShowAccount(S("2"), S("工商银行"), S("2024-03-01"), S("2024-03-31"));
        QCOMPARE(journal->cellText(0, "Summary"), S("『期初余额』"));
        // The text overload for account 2 alone shows its −300 opening as 300 of expense, and the
        // balance ends at −300 − 50 = −350.
        QCOMPARE(figure(*journal, 0, "Expense"), Money::fromInt(300));
        QVERIFY(red(*journal, 0, "Summary"));
        QVERIFY(red(*journal, 0, "Balance"));
        QCOMPARE(footer(*journal, "Balance"), S("-￥350.00"));
        TestRows::screenshot(*journal, S("cash_journal"));
    }

    void transferAddsTwoRowsAndKeepsTheBalance() {
        FinanceFixture::resetTables(dm);
        // The opening lies 40 days back, before the range of yesterday and today.
        QVERIFY(moneyRow(dm, 1, QDate::currentDate().addDays(-40).toString(Qt::ISODate), S("期初"),
                         "1500", 1));
        TfrmMoney journal;
        const QDate today = QDate::currentDate();
        // Both accounts are shown, so a transfer between them leaves the combined balance footer
        // unchanged.
        journal.ShowAccount({1, 2}, {S("现金"), S("工商银行")}, today.addDays(-1), today);
        const QString before = footer(journal, "Balance");
        const int rows = journal.rowCount();

        TfrmInOutBank bill;
        bill.show();
        auto* out = bill.findChild<QComboBox*>(S("pedtOutBank"));
        auto* in = bill.findChild<QComboBox*>(S("pedtInBank"));
        // Moves 1000 from account 1 to account 2; the combo data holds each account id as text.
        out->setCurrentIndex(out->findData(S("1")));
        in->setCurrentIndex(in->findData(S("2")));
        bill.findChild<QLineEdit*>(S("edtCurrency"))->setText(S("1000"));
        bill.findChild<QComboBox*>(S("pedtMan"))->setEditText(S("张三"));
        QVERIFY(bill.Save());

        // The reload adds the out and in rows; income is 1500 + 1000 = 2500 and expense is 1000.
        journal.LoadJournal();
        QCOMPARE(journal.rowCount(), rows + 2);
        QCOMPARE(footer(journal, "Balance"), before);
        QCOMPARE(footer(journal, "Income"), S("￥2,500.00"));
        QCOMPARE(footer(journal, "Expense"), S("￥1,000.00"));
    }

    // A receipt, a goods-in, a sale and its return, a transfer and a
    // requisition saved through their own classes and windows, and a receipt
    // reversed: each shows under its remark with the quantity it moved, the
    // reversed one red and counted nowhere, the last running stock is the
    // stock table's, and each row opens its document.
    void productLedgerReadsSavedDocuments() {
        using namespace LedgerDocuments;
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 100000000")));
        // The February receipt of 10 is the opening, and its row gives the batch that the sale,
        // move and draw lines name.
        const auto receipt = stockBill(dm, ComeInBillKind(), QDate(2024, 2, 10), S("11"), S("1"),
                                       {stockLine(31, 10, "5")});
        QVERIFY(receipt);
        const QString batch = rowOf(dm, receipt->number, 31);
        const auto goodsIn = stockBill(dm, InStoreBillKind(), QDate(2024, 3, 2), S("1"), S("1"),
                                       {stockLine(31, 8, "5")});
        QVERIFY(goodsIn);
        auto bills = shown<TfrmSaleBill>();
        const auto sold =
            sale(*bills, 21, 1, QDate(2024, 3, 3), {LedgerDocuments::saleLine(31, "3", batch)});
        QVERIFY(sold);
        bills->AuditAs(true);
        // The refund leaves the cash account, which holds money.
        QVERIFY(moneyRow(dm, 1, S("2024-01-01"), S("期初"), "1000", 1));
        auto returns = shown<TfrmSaleBackBill>();
        // The return is made against the sold bill.
        const auto returned = saleReturn(*returns, *sold, 21, 1, QDate(2024, 3, 4));
        QVERIFY2(returned, qPrintable(prompt->texts().join(S(" | "))));
        const auto moved = stockBill(dm, MoveBillKind(), QDate(2024, 3, 5), S("1"), S("1"),
                                     {stockLine(31, 4, "5", batch)}, S("2"));
        QVERIFY(moved);
        const auto drawn = stockBill(dm, DrawBillKind(), QDate(2024, 3, 6), S("1"), S("1"),
                                     {stockLine(31, 2, "5", batch)});
        QVERIFY(drawn);
        const auto reversed = stockBill(dm, ComeInBillKind(), QDate(2024, 3, 7), S("11"), S("1"),
                                        {stockLine(31, 5, "5")});
        QVERIFY(reversed);
        // The March 7 receipt of 5 is reversed on March 8; it stays listed in red and counts
        // nowhere.
        QVERIFY(reverse(dm, ReceiptJournal, reversed->number, QDate(2024, 3, 8)));

        showMainWindow();
        main->OpenHandler(S("ntProductSubClick"));
        auto* ledger = main->Get<TfrmStoreDuct>();
        QVERIFY(ledger);
        ledger->ShowProduct(S("31"), S("螺丝"), S("2024-03-01"), S("2024-03-31"));
        QCOMPARE(column(*ledger, "BillNo"),
                 (QStringList{QString(), goodsIn->number, sold->number, returned->number,
                              moved->number, moved->number, drawn->number, reversed->number}));
        QCOMPARE(
            column(*ledger, "Summary"),
            (QStringList{S("『期初库存数量』"), S("商品入库"), S("销售出货"), S("销售退货"),
                         S("商品出库(调拨)"), S("商品入库(调拨)"), S("领料出库"), S("进货入库")}));
        // Running stock goes 10, +8 = 18, −3 = 15, +3 = 18, −4 = 14, +4 = 18, −2 = 16, and stays
        // 16 after the reversed receipt.
        QCOMPARE(column(*ledger, "Stock"),
                 (QStringList{S("10.00"), S("18.00"), S("15.00"), S("18.00"), S("14.00"),
                              S("18.00"), S("16.00"), S("16.00")}));
        const int last = ledger->rowCount() - 1;
        QVERIFY(red(*ledger, last, "Summary"));
        QVERIFY(!red(*ledger, 1, "Summary"));
        // The last running stock must equal the sum in tabStorage.
        QCOMPARE(
            TestRows::moneyOf(
                dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabStorage WHERE ProductID = 31")),
            figure(*ledger, last, "Stock"));
        QCOMPARE(footer(*ledger, "Stock"), S("16.00"));

        // Rights are granted for every window the jumps open, so no authorisation prompt may
        // appear.
        main->PowerList = {S("302"), S("304"), S("305"), S("402"), S("406"), S("408")};
        const struct {
            QString number;
            const char* window;
        } jumps[] = {{goodsIn->number, "TfrminStoreBill"},   {sold->number, "TfrmSaleBill"},
                     {returned->number, "TfrmSaleBackBill"}, {moved->number, "TfrmMoveBill"},
                     {drawn->number, "TfrmDrawBill"},        {receipt->number, "TfrmComeInBill"}};
        // Starting in February brings the receipt itself into the list, so it can be jumped to.
        ledger->ShowProduct(S("31"), S("螺丝"), S("2024-02-01"), S("2024-03-31"));
        for (const auto& jump : jumps) {
            QVERIFY2(focus(*ledger, "BillNo", jump.number), jump.window);
            ledger->tbLocateClick();
            QWidget* window = main->remembered(jump.window);
            QVERIFY2(window, jump.window);
            // Each opened window shows the document's number in edtNo.
            QCOMPARE(window->findChild<QLineEdit*>(S("edtNo"))->text(), jump.number);
        }
        QVERIFY(prompt->texts().filter(S("授权")).isEmpty());
    }

    // Every ledger opened from its menu item under its own caption, as
    // opened, squeezed and maximized: the footer row lies whole inside the
    // list, above its horizontal scroll bar, and its count is not cut.
    void footerRowStaysInSight_data() {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("frame"); // empty: as opened; (-1, -1): maximized
        const struct {
            const char* name;
            const char* handler;
            const char* caption;
        } ledgers[] = {{"payables", "ntPaySubClick", "应付明细账"},
                       {"receivables", "ntRecSubClick", "应收明细账"},
                       {"cash journal", "nlCurrencyBankClick", "现金银行明细账"},
                       {"product ledger", "ntProductSubClick", "商品明细帐"}};
        // Each ledger gets three rows: as opened, squeezed to 520×360, and maximized.
        for (const auto& ledger : ledgers) {
            const QString handler = QString::fromLatin1(ledger.handler);
            const QString caption = S(ledger.caption);
            QTest::addRow("%s as opened", ledger.name) << handler << caption << QSize();
            QTest::addRow("%s squeezed", ledger.name) << handler << caption << QSize(520, 360);
            QTest::addRow("%s maximized", ledger.name) << handler << caption << QSize(-1, -1);
        }
    }
    void footerRowStaysInSight() {
        QFETCH(QString, handler);
        QFETCH(QString, caption);
        QFETCH(QSize, frame);
        movements();
        showMainWindow();
        // A fixed main window size keeps the starting layout the same on every run.
        main->resize(1024, 700);
        main->OpenHandler(handler);
        auto* ledger = main->findChild<LedgerWindow*>();
        QVERIFY(ledger);
        QCOMPARE(ledger->windowTitle(), caption);
        auto* subWindow = qobject_cast<QMdiSubWindow*>(ledger->parentWidget());
        QVERIFY(subWindow);
        if (frame == QSize(-1, -1))
            subWindow->showMaximized();
        else if (frame.isValid())
            subWindow->resize(frame);
        // The ledger is loaded after resizing, then a short wait lets the layout settle before
        // geometry is read.
        ledger->LoadLedger();
        QVERIFY(ledger->rowCount() > 0);
        QTest::qWait(50);

        FooterGrid* grid = ledger->grid();
        QHeaderView* footer = grid->footer();
        QVERIFY(footer->isVisible());
        // The footer strip must be at least its hinted height and lie inside both the grid's
        // contents and the ledger window.
        const QRect strip = footer->geometry();
        QVERIFY2(strip.height() >= footer->sizeHint().height(),
                 qPrintable(S("strip %1 high").arg(strip.height())));
        QVERIFY(grid->contentsRect().contains(strip));
        QVERIFY(ledger->rect().contains(QRect(grid->mapTo(ledger, strip.topLeft()), strip.size())));
        QScrollBar* bar = grid->horizontalScrollBar();
        // Only the squeezed frame is valid with a positive width, and there the horizontal scroll
        // bar must show; whenever the bar shows, the strip must end above it.
        if (frame.isValid() && frame.width() > 0)
            QVERIFY(bar->isVisible());
        if (bar->isVisible()) {
            const QRect barRect(bar->mapTo(grid, QPoint()), bar->size());
            QVERIFY2(strip.bottom() < barRect.top(),
                     qPrintable(S("strip ends at %1, the scroll bar starts at %2")
                                    .arg(strip.bottom())
                                    .arg(barRect.top())));
        }
        // The first visual section, whichever column sits there, holds the count and must be wide
        // enough for its text.
        const int first = footer->logicalIndex(0);
        QVERIFY(grid->footerText(first).startsWith(S("合计: ")));
        QVERIFY2(footer->sectionSize(first) >=
                     grid->fontMetrics().horizontalAdvance(grid->footerText(first)),
                 qPrintable(grid->footerText(first)));
        // Each data row saves its own screenshot, named by its tag.
        TestRows::screenshot(*main,
                             S("ledger_footer_") + QString::fromLatin1(QTest::currentDataTag()));
    }
};

SALES_DB_TEST_MAIN(TestStockCashLedgers)
#include "tst_stockcashledgers.moc"
