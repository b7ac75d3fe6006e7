// The salesman sales detail on both backends: sales lines and return lines
// with their signs and the bill's rebate, reversed documents left out, the
// salesman pick, totals by key and by organisation level with their footers
// and sorting, titles, and the export.

#include "LedgerCase.h"
#include "LedgerDocuments.h"

#include "core/widgets/DateInput.h"
#include "reports/SaleDetail.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>

using namespace ReportFixture;

// Each case seeds sales bills, return bills and their lines, opens the detail through its ledger
// command, and then reads grid cells, footers, the totals panel and the logs.
class TestSaleDetail : public LedgerCase {
    Q_OBJECT

    void resetRows() override {
        LedgerCase::resetRows();
        // Only the returns and salesmen are cleared here, after the base reset, so no return or
        // salesman from an earlier case reaches the next one.
        QVERIFY(TestRows::clearTables(dm, {"tabSaleBack", "tabMan"}));
        // Only the root unit '0' is kept, and two first-grade units with no children are added;
        // the level totals below group salesmen under these two.
        QVERIFY(run(dm, S("DELETE FROM tabOrg WHERE OrgID <> '0'")));
        QVERIFY(run(dm, S("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES "
                          "('01', '0', 1, '销售部', 0), ('02', '0', 1, '市场部', 0)")));
        // Two salesmen sit under unit 01 and one under 02; the doubled quote is SQL escaping for
        // the name O'Neil 李, which later checks quoting in the pick and the title.
        QVERIFY(run(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('01001', '01', "
                          "'张三'), ('01002', '01', 'O''Neil 李'), ('02001', '02', '王五')")));
    }
    // A sales bill with one line of product 31: quantity and total stored
    // negative, as sold lines are.
    void sale(int id, const char* day, const char* man, int client, const char* quantity,
              const char* total, const QVariant& rebate = 1.0, int strike = 0) {
        // The header gets WholeNo = id, which ties it to the line inserted next; strike 1 marks
        // the bill reversed, and the rebate is stored as given, null included.
        QVERIFY(run(dm,
                    S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, ManID, Rebate, "
                      "StrikeFlag, SaleFlag, PlaceID, WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 1, "
                      "?)"),
                    {id, S("XS-%1").arg(id), QDate::fromString(S(day), Qt::ISODate), client, S(man),
                     rebate, strike, id}));
        // The line uses WinFlag 1, where returns use 3, and repeats the bill number and strike
        // flag, so a reversed bill has a reversed line too.
        QVERIFY(run(dm,
                    S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, CUnit, SNumber, "
                      "TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag) VALUES (?, 1, 31, ?, '个', "
                      "?, ?, 1, ?, ?, ?)"),
                    {id, QDate::fromString(S(day), Qt::ISODate), amount(quantity), amount(total),
                     id, S("XS-%1").arg(id), strike}));
    }
    // Callers pass positive return figures ("2", "200"); the detail shows them negated (-2, -200).
    // The header carries no rebate or strike flag.
    void saleReturn(int id, const char* day, const char* man, int client, const char* quantity,
                    const char* total) {
        QVERIFY(run(
            dm,
            S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, "
              "ManID, WholeNo) VALUES (?, ?, ?, ?, ?, ?)"),
            {id, S("XT-%1").arg(id), QDate::fromString(S(day), Qt::ISODate), client, S(man), id}));
        // A return line is told apart from a sale line only by WinFlag 3 and its XT- number.
        QVERIFY(run(dm,
                    S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, CUnit, SNumber, "
                      "TotMoney, WinFlag, WholeNo, BillNo) VALUES (?, 1, 31, ?, '个', ?, ?, 3, ?, "
                      "?)"),
                    {id, QDate::fromString(S(day), Qt::ISODate), amount(quantity), amount(total),
                     id, S("XT-%1").arg(id)}));
    }
    // The fixed range of March 2024 with every salesman means a bill dated 2024-04-01 is never
    // listed.
    TFrmSaleDetail* open() {
        auto* detail = openLedger<TFrmSaleDetail>("ntManSaleSubClick", {S("613")});
        // A null window skips the pick; callers check the pointer with QVERIFY.
        if (detail)
            detail->ShowSalesman(S("所有业务员"), S("2024-03-01"), S("2024-03-31"));
        return detail;
    }
    // Reads only the rows loaded so far, in grid order; after paging, rows not yet fetched are
    // absent.
    static QStringList column(const LedgerWindow& ledger, const char* field) {
        QStringList texts;
        for (int row = 0; row < ledger.rowCount(); ++row)
            texts << ledger.cellText(row, field);
        return texts;
    }
    // Column 0 holds the group's name and column 2 its amount as UserRole data. An unreadable
    // amount reads as zero, and toString(0) drops the decimals, so 100.00 becomes "100".
    static QStringList totals(const TFrmSaleDetail& detail) {
        QStringList out;
        for (int row = 0; row < detail.totals()->rowCount(); ++row)
            out << detail.totals()->item(row, 0)->text() + S("=") +
                       Money::fromVariant(detail.totals()->item(row, 2)->data(Qt::UserRole))
                           .value_or(Money())
                           .toString(0);
        return out;
    }

private slots:
    // Amount = −line total × the bill's rebate (none counts 1); returns
    // carry no factor and show negative, red.
    void linesAndTheirSigns_data() {
        QTest::addColumn<QVariant>("rebate");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("total");
        QTest::addColumn<Money>("amount");
        // A rebate of 1 leaves the negated total as is: -(-300) × 1 = 300.
        QTest::newRow("rebate 1") << QVariant(1.0) << S("-3") << S("-300") << Money::fromInt(300);
        // A null bill rebate counts as 1, so the amount is still 300.
        QTest::newRow("no rebate") << QVariant() << S("-3") << S("-300") << Money::fromInt(300);
        // Price 100, line rebate 0.9, quantity 3: the line total holds it.
        QTest::newRow("line rebate")
            << QVariant(1.0) << S("-3") << S("-270") << Money::fromInt(270);
        // -(-300) × 0.5 = 150: the bill's rebate scales the line total.
        QTest::newRow("bill rebate")
            << QVariant(0.5) << S("-3") << S("-300") << Money::fromInt(150);
    }
    // Bill 2, the return, is dated before bill 1 but listed after it. Bill 3 is reversed and bill
    // 4 falls after March, so neither appears.
    void linesAndTheirSigns() {
        QFETCH(QVariant, rebate);
        QFETCH(QString, quantity);
        QFETCH(QString, total);
        QFETCH(Money, amount);
        sale(1, "2024-03-02", "01001", 21, qPrintable(quantity), qPrintable(total), rebate);
        saleReturn(2, "2024-03-01", "01001", 21, "2", "200");
        sale(3, "2024-03-03", "01001", 21, "-5", "-500", 1.0, 1); // reversed
        sale(4, "2024-04-01", "01001", 21, "-1", "-100");         // after the range
        auto* detail = open();
        QVERIFY(detail);
        QCOMPARE(column(*detail, "BillNo"), (QStringList{S("XS-1"), S("XT-2")}));
        // The stored quantity -3 is shown as 3.
        QCOMPARE(figure(*detail, 0, "Qty"), Money::fromInt(3));
        QCOMPARE(figure(*detail, 0, "Amount"), amount);
        QCOMPARE(figure(*detail, 1, "Qty"), Money::fromInt(-2));
        QCOMPARE(figure(*detail, 1, "Amount"), Money::fromInt(-200));
        QVERIFY(!red(*detail, 0, "BillNo"));
        QVERIFY(red(*detail, 1, "BillNo"));
        QCOMPARE(detail->cellText(0, "ManName"), S("张三"));
        QCOMPARE(detail->cellText(0, "ClientName"), S("华东商贸"));
        QCOMPARE(detail->cellText(0, "TypeName"), S("五金"));
        // 3 sold minus 2 returned gives 1, shown with three decimals.
        QCOMPARE(footer(*detail, "Qty"), S("1.000"));
        // With the plain rebate: 300 - 200 = 100. The format has separate sections for positive
        // and negative sums.
        QCOMPARE(footer(*detail, "Amount"),
                 DisplayFormat::format(S("￥,0.00;-￥,0.00"), amount - Money::fromInt(200)));
    }

    // Pages follow one another without a gap or a repeat, sales before
    // returns and each side in the order of its lines (not of its days);
    // the footers sum every line, not the page read.
    void pagesFollowInOrder() {
        sale(1, "2024-03-05", "01001", 21, "-1", "-100");
        sale(2, "2024-03-02", "01002", 21, "-2", "-200");
        saleReturn(3, "2024-03-01", "01001", 21, "1", "100");
        sale(4, "2024-03-03", "02001", 21, "-4", "-400");
        saleReturn(5, "2024-03-04", "01001", 21, "1", "50");
        auto* detail = open();
        QVERIFY(detail);
        // With pages of two rows, the reload reads only bills 1 and 2 at first.
        detail->model()->setPageSize(2);
        detail->LoadDetail();
        QCOMPARE(detail->rowCount(), 2);
        // The footers count all five lines, not just the page: quantity 1 + 2 + 4 - 1 - 1 = 5,
        // amount 100 + 200 + 400 - 100 - 50 = 550.
        QCOMPARE(footer(*detail, "Qty"), S("5.000"));
        QCOMPARE(footer(*detail, "Amount"),
                 DisplayFormat::format(S("￥,0.00;-￥,0.00"), Money::fromInt(550)));
        // Once the rest is fetched, the sales come by id (1, 2, 4) even though their days are 5, 2
        // and 3; the returns follow.
        QVERIFY(detail->model()->fetchAll());
        QCOMPARE(column(*detail, "BillNo"),
                 (QStringList{S("XS-1"), S("XS-2"), S("XS-4"), S("XT-3"), S("XT-5")}));
        QCOMPARE(column(*detail, "ManName"),
                 (QStringList{S("张三"), S("O'Neil 李"), S("王五"), S("张三"), S("张三")}));
    }

    // A bill number, a date or a figure of the first page is never cut: a
    // column opens as wide as its widest text, the 80-pixel ones too.
    void columnsHoldTheirWidestText() {
        // The widest values stand on the last rows of the page, below what
        // the window shows.
        for (int id = 1; id <= 40; ++id)
            sale(id, "2024-03-05", "01001", 21, "-2", "-200");
        // Bill 41 carries the longest quantity and total and is the last row of the page.
        sale(41, "2024-03-06", "01002", 21, "-1234567", "-123456789.5");
        // The bill number is lengthened on the header and on the line alike, so whichever one the
        // detail shows is the long one.
        QVERIFY(run(dm, S("UPDATE tabSales SET SaleNO = 'XS-20261216-000001' WHERE SaleID = 41")));
        QVERIFY(run(dm, S("UPDATE TabStoreDuct SET BillNo = 'XS-20261216-000001' WHERE PID = 41")));
        auto* detail = open();
        QVERIFY(detail);
        // At 250 pixels high, bill 41 lies below the visible rows, so the widths must come from
        // the data read and not from what is painted.
        detail->parentWidget()->resize(900, 250);
        // The short wait lets the resize take effect before the reload sizes the columns.
        QTest::qWait(20);
        detail->LoadDetail();
        QCOMPARE(detail->rowCount(), 41);
        const QTableView& grid = *detail->grid();
        const QFontMetrics metrics(grid.font());
        int checked = 0;
        for (int column = 0; column < grid.model()->columnCount(); ++column) {
            if (grid.isColumnHidden(column))
                continue;
            for (int row = 0; row < detail->rowCount(); ++row) {
                const QString text = grid.model()->index(row, column).data().toString();
                // The test needs strict room: a column exactly as wide as its text fails.
                QVERIFY2(grid.columnWidth(column) > metrics.horizontalAdvance(text),
                         qPrintable(text + S(" in ") + QString::number(grid.columnWidth(column))));
                ++checked;
            }
        }
        // Makes sure the loops really checked cells, so an empty grid cannot pass.
        QVERIFY(checked > 10);
    }

    void pickAndShowSalesman() {
        sale(1, "2024-03-02", "01001", 21, "-1", "-10");
        sale(2, "2024-03-03", "01002", 22, "-1", "-20");
        // A salesman of "-1" gives a bill with no salesman; it is still listed, with an empty
        // ManID.
        sale(3, "2024-03-04", "-1", 22, "-1", "-30");
        auto* detail = open();
        QCOMPARE(detail->pedtMan->itemText(0), S("所有业务员"));
        // Four entries: the all-salesmen entry plus the three salesmen.
        QCOMPARE(detail->pedtMan->count(), 4);
        QCOMPARE(column(*detail, "ManID"), (QStringList{S("01001"), S("01002"), QString()}));
        // Choosing by name keeps only O'Neil 李's bill. The name also goes into the title, with its
        // quote kept.
        detail->ShowSalesman(S("O'Neil 李"), S("2024-03-01"), S("2024-03-31"));
        QCOMPARE(column(*detail, "BillNo"), QStringList{S("XS-2")});
        QCOMPARE(detail->TitleLines().first(),
                 S("业务员O'Neil 李销售明表从2024-03-01到2024-03-31"));
        // A name no entry holds lists all salesmen.
        detail->ShowSalesman(S("无此人"), S("2024-03-01"), S("2024-03-03"));
        QCOMPARE(column(*detail, "BillNo"), (QStringList{S("XS-1"), S("XS-2")}));
        QCOMPARE(detail->TitleLines().first(), S("业务员销售明细表从2024-03-01到2024-03-03"));
        // Choosing a salesman in the pick reloads at once.
        detail->pedtMan->setCurrentIndex(1);
        QCOMPARE(column(*detail, "BillNo"), QStringList{S("XS-1")});
    }

    void totalsByKeyAndLevel() {
        // Worked totals by client. Client 21: 300 - 200 = 100. Client 22: 50 - 100 + 70 = 20,
        // where bill 5 has no salesman but does have a client.
        sale(1, "2024-03-02", "01001", 21, "-3", "-300");
        saleReturn(2, "2024-03-03", "01001", 21, "2", "200");
        sale(3, "2024-03-04", "02001", 22, "-1", "-50");
        saleReturn(4, "2024-03-05", "02001", 22, "1", "100");
        sale(5, "2024-03-06", "-1", 22, "-1", "-70");
        auto* detail = open();
        QVERIFY(detail->totalsPanel->isHidden());
        detail->ShowTotals(TFrmSaleDetail::TotalKey::Client);
        QVERIFY(!detail->totalsPanel->isHidden());
        QCOMPARE(detail->totalsTitle->text(), S("客户销售统计表"));
        QCOMPARE(totals(*detail), (QStringList{S("华东商贸=100"), S("南方零售=20")}));
        // The quantity column nets client 21's 3 sold against 2 returned, giving 1.
        QCOMPARE(detail->totals()->item(0, 1)->text(), FormatValue(NumberKind::Quantity, 1.0));
        detail->ShowTotals(TFrmSaleDetail::TotalKey::Level, 1);
        QCOMPARE(detail->totalsTitle->text(), S("组织级别为(1)的统计表"));
        // The row of no salesman belongs to no unit.
        QCOMPARE(totals(*detail), (QStringList{S("销售部=100"), S("市场部=-50")}));
        // The footer adds only the figures not below zero.
        QCOMPARE(detail->dxtlSale->footerText(2), S("100"));
        // Showing level 1 checks the menu entry at index 1.
        QVERIFY(detail->gradeMenu->actions().at(1)->isChecked());
        // First click descending, then ascending.
        detail->SortTotals(2);
        QCOMPARE(totals(*detail), (QStringList{S("销售部=100"), S("市场部=-50")}));
        detail->SortTotals(2);
        QCOMPARE(totals(*detail), (QStringList{S("市场部=-50"), S("销售部=100")}));
        detail->ShowTotals(TFrmSaleDetail::TotalKey::Salesman);
        QCOMPARE(detail->totalsTitle->text(), S("业务员销售统计表"));
        // Switching to salesman totals keeps the level menu at two entries.
        QCOMPARE(detail->gradeMenu->actions().size(), 2);
        // A reload hides the totals.
        detail->LoadDetail();
        QVERIFY(detail->totalsPanel->isHidden());
    }

    void billSavedThroughItsWindowAndExport() {
        using namespace LedgerDocuments;
        // Every client's CreditDegree is raised before the sale is entered through the bill
        // window.
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 100000000")));
        // The receipt puts product 31 into stock; rowOf gives the receipt row that the sale line
        // then draws from.
        const auto receipt = stockBill(dm, ComeInBillKind(), QDate(2024, 2, 10), S("11"), S("1"),
                                       {stockLine(31, 10, "5")});
        QVERIFY(receipt);
        auto bills = shown<TfrmSaleBill>();
        const auto sold = LedgerDocuments::sale(
            *bills, 21, 1, QDate(2024, 3, 3),
            {LedgerDocuments::saleLine(31, "3", rowOf(dm, receipt->number, 31))});
        // On failure, the message lists every prompt the bill window raised.
        QVERIFY2(sold, qPrintable(prompt->texts().join(S(" | "))));
        auto* detail = open();
        QCOMPARE(column(*detail, "BillNo"), QStringList{sold->number});
        QCOMPARE(figure(*detail, 0, "Qty"), Money::fromInt(3));
        QCOMPARE(figure(*detail, 0, "Amount"), Money::fromInt(30));

        QTemporaryDir folder;
        const QString file = folder.filePath(S("detail.xlsx"));
        QString offered;
        // The interceptor answers the save dialog with the file path and records the name the
        // window offered.
        ModalRunner::setInterceptor(chooseFileAs(file, &offered));
        detail->tbSaveToXlsClick();
        // The offered name joins the salesman pick, the title and the range.
        QVERIFY2(offered.contains(S("所有业务员业务员销售明细表 2024-03-01到2024-03-31")),
                 qPrintable(offered));
        const QJsonArray rows = ReadWorkbookRows(file);
        QVERIFY(rows.size() >= 2);
        // Row 0 holds the headers: column 3 is the bill number caption, and row 1 carries the sold
        // bill's number there and its amount 30 in column 10.
        QCOMPARE(rows.at(0).toArray().at(3).toString(), S("单据编号及摘要"));
        QCOMPARE(rows.at(1).toArray().at(3).toString(), sold->number);
        QCOMPARE(rows.at(1).toArray().at(10).toDouble(), 30.0);
    }

    // A failing statement leaves the detail, or the totals, empty and its
    // line in Bak.Txt, with nothing said on screen.
    void failingStatementsLeaveTheListsEmpty() {
        sale(1, "2024-03-02", "01001", 21, "-3", "-300");
        auto* detail = open();
        QCOMPARE(detail->rowCount(), 1);
        // The reload runs with tabSaleBack out of reach and returns the lines logged meanwhile;
        // the detail empties rather than keeping its old row.
        const QString lines = loggedWithout("tabSaleBack", [&] { detail->LoadDetail(); });
        QCOMPARE(detail->rowCount(), 0);
        // A failed statement is logged as "F: " followed by its text.
        QVERIFY2(lines.contains(S("F: SELECT ManID, ManName")), qPrintable(lines));
        // With the table back, the same reload brings the row back, so the failure left nothing
        // behind.
        detail->LoadDetail();
        QCOMPARE(detail->rowCount(), 1);
        // The client totals read tabSaleBack as well, so their statement fails in the same way and
        // leaves the totals empty.
        const QString totals = loggedWithout(
            "tabSaleBack", [&] { detail->ShowTotals(TFrmSaleDetail::TotalKey::Client); });
        QCOMPARE(detail->totals()->rowCount(), 0);
        QVERIFY2(totals.contains(S("F: SELECT r.ClientName")), qPrintable(totals));
        // Neither failure raised a prompt.
        QVERIFY(prompt->texts().isEmpty());
    }

    void emptyOrganisationGivesNoLevels() {
        // Deleting every unit, the root included, leaves no level to offer.
        QVERIFY(run(dm, S("DELETE FROM tabOrg")));
        auto* detail = open();
        QVERIFY(detail->gradeMenu->actions().isEmpty());
    }
};

SALES_DB_TEST_MAIN(TestSaleDetail)
#include "tst_saledetail.moc"
