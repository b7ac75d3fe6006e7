// The quarterly product sales on both backends: the quarter columns of a
// range of years, the sales lines of bills saved through the sales bill
// window and of imported bills holding only their sale lines (each once),
// reversed bills left out, and the year fields' refusals.

#include "LedgerCase.h"
#include "LedgerDocuments.h"

#include "core/widgets/FooterGrid.h"
#include "reports/ByQuarterCollect.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QLineEdit>

using namespace ReportFixture;

class TestByQuarterCollect : public LedgerCase {
    Q_OBJECT

    TfrmByQuarterCollect* open(const QString& from, const QString& to) {
        showMainWindow();
        main->OpenHandler(S("dxBarButton9Click"));
        auto* window = main->Get<TfrmByQuarterCollect>();
        if (!window)
            return nullptr;
        window->edtFrom->setText(from);
        window->edtTo->setText(to);
        window->Recalculate();
        return window;
    }
    static QStringList captions(const TfrmByQuarterCollect& window) {
        QStringList out;
        for (int column = 0; column < window.model()->columnCount(); ++column)
            out << window.model()->headerData(column, Qt::Horizontal).toString();
        return out;
    }
    static Money cell(const TfrmByQuarterCollect& window, int row, const char* caption) {
        return Money::fromVariant(window.model()->cell(row, window.columnOf(S(caption))))
            .value_or(Money::fromInt(-999));
    }
    // An imported bill: a header and tabSaleSub lines, no stock lines.
    void importedSale(int id, const QVariant& day, const char* amount31, int strike = 0) {
        QVERIFY(run(dm,
                    S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, WholeNo, "
                      "SaleFlag, StrikeFlag, PlaceID) VALUES (?, ?, ?, 21, ?, ?, 0, ?, 1)"),
                    {id, S("DR-%1").arg(id), day, amount(amount31), 900 + id, strike}));
        QVERIFY(run(dm,
                    S("INSERT INTO tabSaleSub (SaleID, ProductID, CurNumber, TolMoney) VALUES "
                      "(?, 31, 1, ?)"),
                    {id, amount(amount31)}));
    }

private slots:
    void quartersOfTheYears() {
        auto* window = open(S("2023"), S("2024"));
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), S("商品按季销售汇总"));
        QStringList expected{S("ID"), S("产品编号"), S("产品名称"), S("规格")};
        for (int y : {2023, 2024})
            for (int q = 1; q <= 4; ++q)
                expected << S("%1年%2季度").arg(y).arg(q);
        QCOMPARE(captions(*window), expected);
        QVERIFY(window->grid()->isColumnHidden(0));
        QCOMPARE(window->model()->rowCount(), 3);
        QCOMPARE(window->grid()->footerText(1), S("合计: 3 项"));
        // Every product, sold or not, with 0 where it sold nothing.
        QCOMPARE(cell(*window, 2, "2024年4季度"), Money());
        QCOMPARE(window->PmVisible->actions().size(), 11);
    }

    void savedAndImportedBillsCountOnce() {
        using namespace LedgerDocuments;
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 100000000")));
        const auto receipt = stockBill(dm, ComeInBillKind(), QDate(2024, 1, 10), S("11"), S("1"),
                                       {stockLine(31, 10, "5")});
        QVERIFY(receipt);
        auto bills = shown<TfrmSaleBill>();
        // 3 at 10 in May: quarter 2 of 2024.
        const auto sold =
            sale(*bills, 21, 1, QDate(2024, 5, 3),
                 {LedgerDocuments::saleLine(31, "3", rowOf(dm, receipt->number, 31))});
        QVERIFY2(sold, qPrintable(prompt->texts().join(S(" | "))));
        importedSale(801, QDate(2024, 5, 20), "70");
        importedSale(802, QDate(2024, 12, 31), "15");
        importedSale(803, QDate(2024, 6, 1), "1000", 1); // reversed
        importedSale(804, QDate(2025, 1, 1), "500");     // after the range
        auto* window = open(S("2024"), S("2024"));
        QVERIFY(window);
        QCOMPARE(window->model()->cell(0, 1).toString(), S("P31"));
        QCOMPARE(cell(*window, 0, "2024年1季度"), Money());
        QCOMPARE(cell(*window, 0, "2024年2季度"), Money::fromInt(100));
        QCOMPARE(cell(*window, 0, "2024年4季度"), Money::fromInt(15));
        QCOMPARE(cell(*window, 1, "2024年2季度"), Money());
    }

    // A bill lands in the quarter of its day, whatever its time, in the right
    // year of a range; a day outside the range counts nowhere.
    void eachBillInItsQuarter_data() {
        QTest::addColumn<QVariant>("when");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first day") << QVariant(QDate(2023, 1, 1)) << S("2023年1季度");
        QTest::newRow("last moment of a quarter")
            << QVariant(QDateTime(QDate(2023, 3, 31), QTime(23, 59, 59))) << S("2023年1季度");
        QTest::newRow("next quarter") << QVariant(QDate(2023, 4, 1)) << S("2023年2季度");
        QTest::newRow("third") << QVariant(QDate(2023, 9, 30)) << S("2023年3季度");
        QTest::newRow("second year") << QVariant(QDate(2024, 1, 1)) << S("2024年1季度");
        QTest::newRow("second year, fourth") << QVariant(QDate(2024, 10, 1)) << S("2024年4季度");
        QTest::newRow("last day") << QVariant(QDateTime(QDate(2024, 12, 31), QTime(18, 0)))
                                  << S("2024年4季度");
        QTest::newRow("day before") << QVariant(QDate(2022, 12, 31)) << QString();
        QTest::newRow("day after") << QVariant(QDate(2025, 1, 1)) << QString();
    }
    void eachBillInItsQuarter() {
        QFETCH(QVariant, when);
        QFETCH(QString, caption);
        importedSale(801, when, "70");
        auto* window = open(S("2023"), S("2024"));
        QVERIFY(window);
        for (int y : {2023, 2024})
            for (int q = 1; q <= 4; ++q) {
                const QString column = S("%1年%2季度").arg(y).arg(q);
                QCOMPARE(cell(*window, 0, column.toUtf8().constData()),
                         column == caption ? Money::fromInt(70) : Money());
            }
    }

    void yearFieldsRefuseAndKeepTheList() {
        importedSale(801, QDate(2024, 5, 20), "70");
        auto* window = open(S("2024"), S("2024"));
        QVERIFY(window);
        QCOMPARE(window->model()->columnCount(), 8);
        window->edtFrom->setText(S("202"));
        QVERIFY(!window->Recalculate());
        window->edtFrom->setText(S("2025"));
        QVERIFY(!window->Recalculate());
        QCOMPARE(window->model()->columnCount(), 8);
        QCOMPARE(cell(*window, 0, "2024年2季度"), Money::fromInt(70));
        // Typed keys: digits only; Backspace is refused too.
        window->edtTo->setText(S("20"));
        window->edtTo->setFocus();
        window->edtTo->end(false);
        QTest::keyClicks(window->edtTo, S("a2-"));
        QTest::keyClick(window->edtTo, Qt::Key_Backspace);
        QTest::keyClicks(window->edtTo, S("7"));
        QCOMPARE(window->edtTo->text(), S("2027"));
        QVERIFY(window->Recalculate());
        QCOMPARE(window->model()->columnCount(), 4 + 4 * 3);
    }

    // A range of more years than one list lays out is refused with a
    // message before any statement runs, and the list stays as it was; a
    // hundred years still lay out, a column a quarter.
    void longRangesAreRefusedBeforeTheQuery_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a hundred years") << S("1925") << S("2024") << false;
        QTest::newRow("a hundred and one years") << S("1924") << S("2024") << true;
        QTest::newRow("several hundred years") << S("1600") << S("2024") << true;
        QTest::newRow("to the last year a field takes") << S("2024") << S("9999") << true;
    }
    void longRangesAreRefusedBeforeTheQuery() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, refused);
        importedSale(801, QDate(2024, 5, 20), "70");
        auto* window = open(S("2024"), S("2024"));
        QVERIFY(window);
        prompt->clear();
        window->edtFrom->setText(from);
        window->edtTo->setText(to);
        if (refused) {
            // Nothing reaches the database: a statement would fail without its table.
            bool ran = true;
            const QString logged =
                loggedWithout("tabSaleSub", [&] { ran = window->Recalculate(); });
            QVERIFY(!ran);
            QVERIFY2(logged.isEmpty(), qPrintable(logged.left(200)));
            QCOMPARE(prompt->lastText(), S("年份范围过大：一次最多统计 100 年，请缩小年份范围。"));
            QCOMPARE(window->model()->columnCount(), 8);
            QCOMPARE(cell(*window, 0, "2024年2季度"), Money::fromInt(70));
        } else {
            QVERIFY(window->Recalculate());
            QVERIFY(prompt->texts().isEmpty());
            QCOMPARE(window->model()->columnCount(), 4 + 4 * 100);
            QCOMPARE(cell(*window, 0, "2024年2季度"), Money::fromInt(70));
            QCOMPARE(cell(*window, 0, "1925年1季度"), Money());
        }
    }

    // A failing statement leaves no figures and its line in Bak.Txt, with
    // nothing said on screen.
    void failingStatementLeavesNoFigures() {
        importedSale(801, QDate(2024, 5, 20), "70");
        auto* window = open(S("2024"), S("2024"));
        QVERIFY(window);
        QCOMPARE(window->model()->rowCount(), 3);
        bool ran = true;
        const QString logged = loggedWithout("tabSaleSub", [&] { ran = window->Recalculate(); });
        QVERIFY(!ran);
        QCOMPARE(window->model()->rowCount(), 0);
        QVERIFY(window->PmVisible->actions().isEmpty());
        QVERIFY2(logged.contains(S("F: SELECT p.ID, p.ProductNO")), qPrintable(logged));
        QVERIFY(prompt->texts().isEmpty());
    }
};

SALES_DB_TEST_MAIN(TestByQuarterCollect)
#include "tst_byquartercollect.moc"
