// Salesman and department performance on both backends: the choice list and
// its level menu, the staff a unit selects, sales, collections and returns
// per salesman with reversed bills left out, rates, the level summary,
// sorting, the double click into the detail, and both printed reports.

#include "LedgerCase.h"

#include "core/widgets/DateInput.h"
#include "reports/SaleDetail.h"
#include "reports/SaleSucess.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace ReportFixture;

// Checks the salesman and unit performance window TfrmSaleSucess against a fixed unit tree, three
// salesmen and a month of bills. resetRows rebuilds the units and staff before each test. bill and
// march add sales with their collections and returns. choose picks an entry and recalculates over
// a date range given backwards. Each test then reads the window's salesmen() or units() lists, its
// grids and level menu, or drives its level summary, sorting, detail and PDF paths.
class TestSaleSucess : public LedgerCase {
    Q_OBJECT

    void resetRows() override {
        LedgerCase::resetRows();
        QVERIFY(TestRows::clearTables(dm, {"tabMan", "tabReceiveSub"}));
        // Every unit except the root '0' is removed, so the rows inserted next form the whole
        // organisation: 01 with children 0101 (itself parent of 010101) and 0102, and 02 beside
        // it.
        QVERIFY(run(dm, S("DELETE FROM tabOrg WHERE OrgID <> '0'")));
        QVERIFY(run(dm, S("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES "
                          "('01', '0', 1, '销售部', 2), ('0101', '01', 2, '一组', 1), ('0102', "
                          "'01', 2, '二组', 0), ('010101', '0101', 3, '甲班', 0), ('02', '0', 1, "
                          "'市场部', 0)")));
        // There is one salesman each in 0101, 0102 and 02; 010101 gets no staff.
        QVERIFY(run(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('0101001', '0101', "
                          "'张三'), ('0102001', '0102', '李四'), ('02001', '02', '王五')")));
    }
    // A bill of `man` with its collected part and a return line of it.
    void bill(int id, const char* man, const char* day, const char* total, const char* collected,
              const char* returned = nullptr, int strike = 0) {
        // The total goes to RecNum and strike to StrikeFlag; SaleNO is XS- plus the id, the same
        // text a return line names in PriorNo.
        QVERIFY(run(dm,
                    S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, ManID, RecNum, "
                      "StrikeFlag, SaleFlag, PlaceID, WholeNo) VALUES (?, ?, ?, 21, ?, ?, ?, 0, 1, "
                      "?)"),
                    {id, S("XS-%1").arg(id), QDate::fromString(S(day), Qt::ISODate), S(man),
                     amount(total), strike, id}));
        // Each bill gets exactly one collection row holding the collected amount.
        QVERIFY(run(dm, S("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt) VALUES (1, ?, ?)"),
                    {id, amount(collected)}));
        // A return line is written only when a returned amount is given; it is keyed 900 plus the
        // bill id and dated on the bill's day.
        if (returned)
            QVERIFY(run(dm,
                        S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                          "TotMoney, WinFlag, WholeNo, BillNo, PriorNo) VALUES (?, 1, 31, ?, 1, "
                          "?, 3, ?, 'XT', ?)"),
                        {900 + id, QDate::fromString(S(day), Qt::ISODate), amount(returned),
                         900 + id, S("XS-%1").arg(id)}));
    }
    // Worked March figures: salesman 0101001 counts only bill 1 (sales 1000, collected 855,
    // returned 100), because bill 2 is reversed and bill 4 falls in April; 02001 has 200 sold and
    // 200 collected; 0102001 has nothing.
    void march() {
        bill(1, "0101001", "2024-03-02", "1000", "855", "100");
        bill(2, "0101001", "2024-03-03", "5000", "100", "50", 1); // reversed
        bill(3, "02001", "2024-03-04", "200", "200");
        bill(4, "0101001", "2024-04-01", "700", "700"); // after the range
    }
    // Every entry whose id matches is selected in turn, so a repeated id would leave the last one
    // chosen.
    static void choose(TfrmSaleSucess& window, const QString& id) {
        for (int i = 0; i < window.entries().size(); ++i)
            if (window.entries()[i].id == id)
                window.cbPost->setCurrentIndex(i);
        // From is set later than To, so the run must swap them; the detail and report tests then
        // see 2024-03-01 to 2024-03-31.
        window.dtpFrom->setDate(QDate(2024, 3, 31));
        window.dtpTo->setDate(QDate(2024, 3, 1)); // swapped by the run
        window.Recalculate();
    }
    // Gives one character per level action in menu order; '-Xoo' means level 0 disabled, level 1
    // checked, and levels 2 and 3 enabled.
    static QString levels(const TfrmSaleSucess& window) {
        QString out;
        for (QAction* item : window.gradeMenu->actions())
            out += item->isChecked() ? QLatin1Char('X')
                                     : (item->isEnabled() ? QLatin1Char('o') : QLatin1Char('-'));
        return out;
    }
    // Returns the ids in the list's current order, which is what the sorting checks compare.
    static QStringList ids(const QList<SalerGrade>& rows) {
        QStringList out;
        for (const SalerGrade& row : rows)
            out << row.id;
        return out;
    }

private slots:
    void entriesAndLevels_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("levels"); // X checked, o enabled, - disabled
        QTest::addColumn<QStringList>("staff");
        // A salesman entry leaves all four levels disabled and selects only that person.
        QTest::newRow("person") << S("02001") << S("----") << QStringList{S("02001")};
        // Unit 01 checks its own level 1, disables the whole-company level above it, and selects
        // the staff of 0101 and 0102 but not 02.
        QTest::newRow("level 1") << S("01") << S("-Xoo") << QStringList{S("0101001"), S("0102001")};
        QTest::newRow("level 2") << S("0101") << S("--Xo") << QStringList{S("0101001")};
        // The root 0 checks level 0, enables every level below it, and selects all three salesmen.
        QTest::newRow("whole company")
            << S("0") << S("Xooo") << QStringList{S("0101001"), S("0102001"), S("02001")};
    }
    void entriesAndLevels() {
        QFETCH(QString, entry);
        QFETCH(QString, levels);
        QFETCH(QStringList, staff);
        TfrmSaleSucess window;
        // Entries run from the whole company first to the last salesman, which is flagged exact.
        QCOMPARE(window.entries().first().id, S("0"));
        QCOMPARE(window.entries().last().id, S("02001"));
        QVERIFY(window.entries().last().exact);
        QCOMPARE(window.gradeMenu->actions().first()->text(), S("第 0 级别"));
        choose(window, entry);
        QCOMPARE(this->levels(window), levels);
        QCOMPARE(ids(window.salesmen()), staff);
    }

    void figuresAndRates() {
        march();
        TfrmSaleSucess window;
        choose(window, S("0"));
        const QList<SalerGrade>& rows = window.salesmen();
        QCOMPARE(rows[0].sales, Money::fromInt(1000));
        QCOMPARE(rows[0].collected, Money::fromInt(855));
        QCOMPARE(rows[0].returned, Money::fromInt(100));
        // The rate is collected over sales, 855 / 1000 = 85.50%, right-aligned in eleven
        // characters.
        QCOMPARE(window.sgSaler->item(0, 6)->text(), S("     85.50%"));
        // 0102001 has no bills, so it shows zero money, and zero sales give a 0.00% rate.
        QCOMPARE(window.sgSaler->item(1, 3)->text(), S("￥0.00"));
        QCOMPARE(window.sgSaler->item(1, 6)->text(), S("      0.00%"));
        // Column 0 numbers the rows from 1.
        QCOMPARE(window.sgSaler->item(2, 0)->text(), S("3"));
        // 02001 collected all 200 of its 200.
        QCOMPARE(window.sgSaler->item(2, 6)->text(), S("    100.00%"));
    }

    void levelSummaryAndSorting() {
        march();
        TfrmSaleSucess window;
        choose(window, S("0101"));
        // The unit summary panel stays hidden until a level is summarised.
        QVERIFY(window.plTotal->isHidden());
        window.SummariseByGrade(2);
        QVERIFY(!window.plTotal->isHidden());
        // Units outside the entry are listed, with zeros.
        QCOMPARE(ids(window.units()), (QStringList{S("0101"), S("0102")}));
        // Only bill 1 counts for 0101, just as for its salesman.
        QCOMPARE(window.units()[0].sales, Money::fromInt(1000));
        QCOMPARE(window.units()[1].sales, Money());
        // Units show as their id followed by the name in brackets.
        QCOMPARE(window.sgTotal->item(0, 1)->text(), S("0101(一组)"));
        QCOMPARE(window.sgTotal->item(0, 5)->text(), S("     85.50%"));
        // The first sort puts 0102, with zero sales, before 0101; the second call reverses that
        // order.
        window.SortUnits(2);
        QCOMPARE(ids(window.units()), (QStringList{S("0102"), S("0101")}));
        window.SortUnits(2);
        QCOMPARE(ids(window.units()), (QStringList{S("0101"), S("0102")}));
        // One direction shared by both grids; "未收回" is sales minus collected.
        choose(window, S("0"));
        // Choosing an entry again hides the unit summary.
        QVERIFY(window.plTotal->isHidden());
        // Outstanding amounts are 145 for 0101001 (1000 − 855) and 0 for the other two. The first
        // call sorts them upward and the second downward, and the tied pair stays in id order both
        // times.
        window.SortSalesmen(4);
        QCOMPARE(ids(window.salesmen()), (QStringList{S("0102001"), S("02001"), S("0101001")}));
        window.SortSalesmen(4);
        QCOMPARE(ids(window.salesmen()), (QStringList{S("0101001"), S("0102001"), S("02001")}));
        // Column 1 carries the salesman id.
        QCOMPARE(window.sgSaler->item(0, 1)->text(), S("0101001"));
    }

    // A failing read leaves its list empty and its statement in Bak.Txt,
    // with nothing said on screen.
    void failingReadsLeaveTheListsEmpty() {
        march();
        TfrmSaleSucess window;
        choose(window, S("0"));
        // Three salesmen exist before the failure, so an empty list afterwards shows the old rows
        // were dropped, not kept.
        QCOMPARE(window.salesmen().size(), 3);
        // The run inside loggedWithout must fail the salesmen query, and the returned text is
        // searched for that statement.
        const QString salesmen = loggedWithout("tabReceiveSub", [&] { choose(window, S("0")); });
        QVERIFY(window.salesmen().isEmpty());
        QCOMPARE(window.sgSaler->rowCount(), 0); // no blank row
        QVERIFY2(salesmen.contains(S("F: SELECT m.ManID, m.ManName")), qPrintable(salesmen));
        // A fresh choice refills the salesmen before the unit query is made to fail.
        choose(window, S("0"));
        const QString units = loggedWithout("tabOrg", [&] { window.SummariseByGrade(1); });
        QVERIFY(window.units().isEmpty());
        QCOMPARE(window.sgTotal->rowCount(), 0);
        QVERIFY2(units.contains(S("F: SELECT OrgID, OrgName FROM tabOrg")), qPrintable(units));
        // Neither failure raises a prompt.
        QVERIFY(prompt->texts().isEmpty());
    }

    void emptyOrganisationGivesNoLevels() {
        // The root row is removed too, leaving no units at all.
        QVERIFY(run(dm, S("DELETE FROM tabOrg")));
        TfrmSaleSucess window;
        QVERIFY(window.gradeMenu->actions().isEmpty());
        // Three entries remain, as many as the salesmen in tabMan.
        QCOMPARE(window.entries().size(), 3);
    }

    void doubleClickOpensTheDetail() {
        march();
        // The window opens through the main window's handler, so main->Get can find the detail it
        // opens.
        auto* window = openLedger<TfrmSaleSucess>("naSaleSucessClick", {S("612"), S("613")});
        QVERIFY(window);
        choose(*window, S("0"));
        // Row 0 is 0101001, so the detail opens on 张三 with the window's already swapped dates.
        window->OpenDetail(0);
        auto* detail = main->Get<TFrmSaleDetail>();
        QVERIFY(detail);
        QCOMPARE(detail->pedtMan->currentText(), S("张三"));
        QCOMPARE(detail->dtpFrom->date(), QDate(2024, 3, 1));
        QCOMPARE(detail->dtpTo->date(), QDate(2024, 3, 31));
    }

    void bothReports() {
        march();
        TfrmSaleSucess window;
        choose(window, S("01"));
        // The level 1 summary fills the units grid that the units report prints.
        window.SummariseByGrade(1);
        QTemporaryDir folder;
        const QString salesmen = folder.filePath(S("salesmen.pdf"));
        const QString units = folder.filePath(S("units.pdf"));
        // false prints the salesmen grid and true the units grid; both headings name the chosen
        // entry as 销售部(01).
        QVERIFY(window.SavePdf(false, salesmen));
        QVERIFY(window.SavePdf(true, units));
        // The start date shows the range after the swap.
        QVERIFY(pdfText(salesmen).contains(S("业务员业绩汇总表起始日期:2024-03-01")));
        QVERIFY(pdfText(salesmen).contains(S("销售部(01)业务员汇总")));
        QVERIFY(pdfText(units).contains(S("业务部门业绩汇总表")));
        QVERIFY(pdfText(units).contains(S("销售部(01)业务部门汇总")));
    }
};

SALES_DB_TEST_MAIN(TestSaleSucess)
#include "tst_salesucess.moc"
