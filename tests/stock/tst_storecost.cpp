/*
 * Tests the storage-cost rules (month lengths, the days offered for a computation), the day-range
 * dialog, and the cost window opened from the main window's command. Test rows are written with
 * ledger() in the current month. compute() answers the range dialog through a modal interceptor
 * and can count progress steps. The window stores one row per warehouse and day, which stored()
 * and rowsOfMonth() read back by month number. Each test starts from cleared tables, a unit cost
 * of 1 on place 1 and 2 on place 2, product 10, and a shown main window.
 */
#include "StockFixture.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/Progress.h"
#include "stock/SelTime.h"
#include "stock/StockWindows.h"
#include "stock/StoreCostRules.h"
#include "stock/StoreCostWindow.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

using namespace StockFixture;

namespace {

// One stored row of TabStoreCost: the OldNum, InNum, OutNum and NewNum quantities as integers, and
// the StoreFree fee.
struct StoredRow {
    qint64 opening, in, out, closing;
    Money fee;
};

} // namespace

class TestStoreCost : public AccountSetCase {
    Q_OBJECT
    const QDate today = QDate::currentDate();

    // Tests query by today's month, so their ledger days are built in it. Callers keep d within
    // the month: days up to 10, or at most its length.
    QDate day(int d) const { return QDate(today.year(), today.month(), d); }

    // Returns nullptr when the command is absent from the bar. main exists only because resetRows
    // calls showMainWindow.
    TfrmStoreCost* openFromCommand() {
        QAction* item = main->commandAction(CommandBar::Loose, S("仓储费用..."));
        if (!item)
            return nullptr;
        item->trigger();
        return main->Get<TfrmStoreCost>();
    }

    // Looks a row up by month number, warehouse and day. Returns nullopt both when the query fails
    // and when no row exists.
    std::optional<StoredRow> stored(int place, int d) {
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query,
                                  S("SELECT OldNum, InNum, OutNum, NewNum, StoreFree FROM "
                                    "TabStoreCost WHERE SelMonth = ? AND StoreID = ? AND "
                                    "SelDate = ?"),
                                  {today.month(), place, d}, 1) ||
            query.eof())
            return std::nullopt;
        return StoredRow{qint64(query.number(0)), qint64(query.number(1)), qint64(query.number(2)),
                         qint64(query.number(3)), query.money(4)};
    }

    // Counts the stored rows of the current month across all warehouses.
    qint64 rowsOfMonth() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreCost WHERE SelMonth = ?"),
                     {today.month()});
    }

    // Runs "计算仓储费用" with the days a user picks in the range dialog.
    void compute(TfrmStoreCost* window, int begin, int end, int* steps = nullptr) {
        // A dialog that is not the range dialog, or a day the dialog refuses, is rejected so
        // nothing is computed. Otherwise OK is clicked, and the dialog's own result is returned.
        ModalRunner::setInterceptor([begin, end](QDialog& dialog) {
            auto* range = qobject_cast<TfrmSelTime*>(&dialog);
            if (!range || !range->SetBeginDay(begin) || !range->SetEndDay(end))
                return int(QDialog::Rejected);
            range->okButton()->click();
            return dialog.result();
        });
        // This stays an empty connection when no count is asked for. Disconnecting it afterwards
        // then does nothing.
        QMetaObject::Connection counting;
        if (steps) {
            *steps = 0;
            counting = connect(
                window, &TfrmStoreCost::progressShown, this, [steps](TfrmProgress* progress) {
                    QObject::connect(progress->bar(), &QProgressBar::valueChanged,
                                     [steps, progress](int value) {
                                         // Keeps the highest value seen that is not above the
                                         // bar's maximum, so a final reset of the bar does not
                                         // lower the count.
                                         if (value <= progress->bar()->maximum() && value > *steps)
                                             *steps = value;
                                     });
                });
        }
        window->ComputeClick();
        // Both hooks are removed at once, so later dialogs and progress windows in the same test
        // are not answered or counted.
        disconnect(counting);
        ModalRunner::setInterceptor({});
    }

public:
    // An empty account means no user is signed in for these documents.
    TestStoreCost() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterStockWindows();
    }
    // The fee is the closing quantity times the place's unit cost. Place 1 closing 10 costs 10 × 1
    // = 10; place 2 closing -1 costs -1 × 2 = -2.
    void resetRows() override {
        QVERIFY(clear(dm));
        QVERIFY(
            run(dm, S("UPDATE tabPlace SET StoreCost = ? WHERE ID = 1"), {money("1").toVariant()}));
        QVERIFY(
            run(dm, S("UPDATE tabPlace SET StoreCost = ? WHERE ID = 2"), {money("2").toVariant()}));
        QVERIFY(product(dm, 10, S("螺丝"), S("1001"), "5"));
        showMainWindow();
    }

private slots:
    void daysInMonth_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("january") << 2026 << 1 << 31;
        QTest::newRow("april") << 2026 << 4 << 30;
        QTest::newRow("november") << 2026 << 11 << 30;
        QTest::newRow("february") << 2026 << 2 << 28;
        // 2028 is a leap year, so its February has 29 days.
        QTest::newRow("leap february") << 2028 << 2 << 29;
        QTest::newRow("december") << 2026 << 12 << 31;
    }
    void daysInMonth() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(StoreCost::DaysInMonth(year, month), days);
    }

    // What the range dialog offers: the days after the first stored one, the
    // begin at the position of the last stored day, the end at today's.
    void offeredDays_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("offeredFrom");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        // Columns are first and last stored day and today, then the expected first offered day,
        // begin and end. A 0 for first and last means nothing is stored; a 0 for begin or end
        // means no day is chosen.
        QTest::newRow("days 1 to 10 stored, the 15th") << 1 << 10 << 15 << 2 << 11 << 16;
        QTest::newRow("nothing stored, the 15th") << 0 << 0 << 15 << 1 << 0 << 15;
        QTest::newRow("month start only") << 1 << 1 << 1 << 2 << 2 << 2;
        QTest::newRow("today past the list") << 1 << 1 << 31 << 2 << 2 << 0;
    }
    void offeredDays() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, today);
        QFETCH(int, offeredFrom);
        QFETCH(int, begin);
        QFETCH(int, end);
        const StoreCost::DayChoice choice = StoreCost::OfferedDays({first, last}, 31, today);
        QCOMPARE(choice.days.first(), offeredFrom);
        QCOMPARE(choice.days.last(), 31);
        QCOMPARE(choice.beginDay, begin);
        QCOMPARE(choice.endDay, end);

        TfrmSelTime dialog;
        // December 2026 has 31 days, matching the 31 passed to OfferedDays, so the dialog and the
        // rule should agree.
        dialog.LoadDays({first, last}, QDate(2026, 12, today));
        QCOMPARE(dialog.windowTitle(), S("选择计算时间"));
        QCOMPARE(dialog.beginBox()->itemText(0), QString::number(offeredFrom));
        QCOMPARE(dialog.BeginDay(), begin);
        QCOMPARE(dialog.EndDay(), end);
        // OK only while both days are chosen.
        QCOMPARE(dialog.okButton()->isEnabled(), begin > 0 && end > 0);
        QVERIFY(dialog.SetBeginDay(offeredFrom));
        QVERIFY(dialog.SetEndDay(31));
        QVERIFY(dialog.okButton()->isEnabled());
        // Day 0 is accepted and clears the end, which disables OK again.
        QVERIFY(dialog.SetEndDay(0));
        QVERIFY(!dialog.okButton()->isEnabled());
        // A day before the first one offered is refused. When the list starts at 1, 99 serves
        // instead, since it lies past any month.
        QVERIFY(!dialog.SetBeginDay(offeredFrom - 1 > 0 ? offeredFrom - 1 : 99));
    }

    // Two warehouses and days 1 to 10: twenty steps and twenty rows; a
    // receipt of 10 on day 2 and a sale of 4 on day 3 move the first
    // warehouse; reversed rows and cost lines move nothing.
    void computeTenDaysOfTwoWarehouses() {
        // The receipt's returned id becomes the sale's batrefId on day 3.
        const qint64 batch = ledger(dm, {.quantity = "10", .wholeNo = 960, .day = day(2)});
        QVERIFY(batch);
        QVERIFY(ledger(
            dm,
            {.quantity = "-4", .winFlag = 1, .batrefId = batch, .wholeNo = 961, .day = day(3)}));
        QVERIFY(ledger(dm, {.quantity = "5", .wholeNo = 962, .day = day(3), .strike = 1}));
        QVERIFY(ledger(
            dm,
            {.quantity = "0", .winFlag = 22, .wholeNo = 963, .day = day(3), .costMoney = "150"}));
        QVERIFY(ledger(
            dm, {.place = 2, .quantity = "-1", .winFlag = 7, .wholeNo = 964, .day = day(4)}));
        // Last month's receipt of 99 must not count, which is why day 1 closes at 0.
        QVERIFY(ledger(dm, {.quantity = "99", .wholeNo = 965, .day = day(1).addMonths(-1)}));

        TfrmStoreCost* window = openFromCommand();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), S("仓储费用计算"));
        int steps = 0;
        compute(window, 1, 10, &steps);
        // Two warehouses times ten days gives 20 steps, one per stored row.
        QCOMPARE(steps, 20);
        QCOMPARE(rowsOfMonth(), 20);

        const auto d1 = stored(1, 1), d2 = stored(1, 2), d3 = stored(1, 3), d10 = stored(1, 10);
        QVERIFY(d1 && d2 && d3 && d10);
        QCOMPARE(d1->closing, 0);
        QCOMPARE(d2->in, 10);
        QCOMPARE(d2->out, 0);
        QCOMPARE(d2->closing, 10);
        QCOMPARE(d2->fee, Money::fromInt(10));
        QCOMPARE(d3->opening, 10);
        QCOMPARE(d3->in, 0);
        QCOMPARE(d3->out, 4);
        QCOMPARE(d3->closing, 6);
        // Day 3 closes at 10 - 4 = 6, so its fee is 6 × 1.
        QCOMPARE(d3->fee, Money::fromInt(6));
        QCOMPARE(d10->closing, 6);
        const auto w2 = stored(2, 4);
        QVERIFY(w2);
        QCOMPARE(w2->out, 1);
        // Stock may go negative: an issue of 1 with nothing in place 2 closes at -1 and costs -1 ×
        // 2.
        QCOMPARE(w2->closing, -1);
        QCOMPARE(w2->fee, Money::fromInt(-2));

        // The window shows the first warehouse's month with its footers.
        QCOMPARE(window->model()->rowCount(), 10);
        // Column 0 is hidden, so column 1 is the day; row 2 is day 3.
        QCOMPARE(window->model()->cellText(2, 1), S("3"));
        QCOMPARE(window->grid()->footerText(6), S("58.00")); // day 2: 10, days 3 to 10: 8 x 6
        // The total is shown with a leading space, and no question is asked during the
        // computation.
        QCOMPARE(window->promptPanel()->text(), S(" 总费用: 58.00"));
        QVERIFY(prompt->requests().isEmpty());
    }

    // 9999-12-31 is the last day a date field takes: a range ending on it
    // counts what came in on it.
    void theLastDayCounts_data() {
        QTest::addColumn<int>("first");
        QTest::newRow("the last day alone") << 31;
        QTest::newRow("two days up to it") << 30;
    }
    void theLastDayCounts() {
        QFETCH(int, first);
        // The receipt is dated on the last day of December 9999.
        QVERIFY(ledger(dm, {.quantity = "10", .wholeNo = 990, .day = QDate(9999, 12, 31)}));
        // Compute is called directly, without the window, for December 9999 from day `first` to
        // 31.
        QVERIFY(StoreCost::Compute(dm, QDate(9999, 12, 1), first, 31, {}));
        QCOMPARE(
            count(dm, S("SELECT COUNT(*) FROM TabStoreCost WHERE SelMonth = 12 AND StoreID = 1 "
                        "AND SelDate = 31 AND InNum = 10 AND NewNum = 10")),
            qint64(1));
    }

    // Days 5 to 3 compute days 3 to 5; the days before stay and open day 3.
    void reversedRangeIsExchanged() {
        QVERIFY(ledger(dm, {.quantity = "8", .wholeNo = 970, .day = day(2)}));
        TfrmStoreCost* window = openFromCommand();
        // Days 1 and 2 for two warehouses give 4 rows.
        compute(window, 1, 2);
        QCOMPARE(rowsOfMonth(), 4);
        QVERIFY(ledger(dm, {.quantity = "-3", .winFlag = 11, .wholeNo = 971, .day = day(4)}));
        int steps = 0;
        // Days 3 to 5 for two warehouses give 6 steps, for 4 + 6 = 10 rows.
        compute(window, 5, 3, &steps);
        QCOMPARE(steps, 6);
        QCOMPARE(rowsOfMonth(), 10);
        const auto d3 = stored(1, 3), d4 = stored(1, 4), d5 = stored(1, 5);
        QVERIFY(d3 && d4 && d5);
        // Day 3 opens with day 2's closing of 8; the issue of 3 on day 4 leaves 5 by day 5.
        QCOMPARE(d3->opening, 8);
        QCOMPARE(d4->out, 3);
        QCOMPARE(d5->closing, 5);
        // Computing a day again replaces its row.
        compute(window, 4, 4);
        QCOMPARE(rowsOfMonth(), 10);
    }

    // "设月初值": the month starts from the stock on hand; the dialog then
    // offers the days from 2 and day 2 opens with the month start.
    void monthStart() {
        // Place 1 holds 7 + 3 = 10 over two products; place 2 holds 5.
        QVERIFY(run(dm, S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES "
                          "(1, 10, 7), (1, 11, 3), (2, 10, 5)")));
        // This stray row on day 9 shows whether the month's rows are kept or replaced.
        QVERIFY(run(dm,
                    S("INSERT INTO TabStoreCost (SelMonth, SelDate, StoreID, OldNum, InNum, "
                      "OutNum, NewNum, StoreFree) VALUES (?, 9, 1, 1, 1, 1, 1, 1)"),
                    {today.month()}));
        TfrmStoreCost* window = openFromCommand();

        prompt->queue(PromptAnswer::Cancel);
        window->SetMonthStartClick();
        QCOMPARE(prompt->lastText(), S("是否要重新设置月仓储数值？"));
        // The question defaults to No, and Cancel leaves the stray row in place.
        QVERIFY(prompt->requests().last().defaultNo);
        QCOMPARE(prompt->requests().last().buttons, PromptButtons::OkCancel);
        QCOMPARE(rowsOfMonth(), 1);

        prompt->queue(PromptAnswer::Ok);
        window->SetMonthStartClick();
        // Confirming replaces the month's rows with one day-1 row per warehouse. Place 2's fee is
        // 5 × 2 = 10.
        QCOMPARE(rowsOfMonth(), 2);
        const auto start1 = stored(1, 1), start2 = stored(2, 1);
        QVERIFY(start1 && start2);
        QCOMPARE(start1->opening, 10);
        QCOMPARE(start1->closing, 10);
        QCOMPARE(start1->fee, Money::fromInt(10));
        QCOMPARE(start2->closing, 5);
        QCOMPARE(start2->fee, Money::fromInt(10));
        QCOMPARE(window->model()->rowCount(), 1);

        int offeredFrom = 0, begin = 0;
        // Records the first offered day's item data and the preset begin, then computes day 2
        // alone.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            auto* range = qobject_cast<TfrmSelTime*>(&dialog);
            offeredFrom = range->beginBox()->itemData(0).toInt();
            begin = range->BeginDay();
            range->SetBeginDay(2);
            range->SetEndDay(2);
            range->okButton()->click();
            return dialog.result();
        });
        window->ComputeClick();
        // Day 1 is stored, so the offer starts at 2.
        QCOMPARE(offeredFrom, 2);
        QCOMPARE(begin, 2);
        const auto d2 = stored(1, 2);
        QVERIFY(d2);
        QCOMPARE(d2->opening, 10);
        // Two month-start rows plus two day-2 rows make 4.
        QCOMPARE(rowsOfMonth(), 4);
    }

    // Cancel in the range dialog computes nothing and only reloads.
    void cancelComputesNothing() {
        QVERIFY(ledger(dm, {.quantity = "8", .wholeNo = 980, .day = day(1)}));
        TfrmStoreCost* window = openFromCommand();
        // Every dialog is rejected, so the range dialog's Cancel is all that happens.
        ModalRunner::setInterceptor([](QDialog&) { return int(QDialog::Rejected); });
        window->ComputeClick();
        QCOMPARE(rowsOfMonth(), 0);
    }

    void windowShape() {
        TfrmStoreCost* window = openFromCommand();
        QCOMPARE(window->monthBox()->count(), 12);
        // The month captions are compared exactly, including their uneven spacing.
        QCOMPARE(window->monthBox()->itemText(0), S("1 月 "));
        QCOMPARE(window->monthBox()->itemText(1), S("2 月"));
        QCOMPARE(window->monthBox()->itemText(9), S("10月"));
        QCOMPARE(window->monthBox()->currentIndex(), today.month() - 1);
        QCOMPARE(window->placeBox()->currentText(), S("主仓库"));
        // The title joins the month caption and the chosen warehouse.
        QCOMPARE(window->ReportTitle(),
                 window->monthBox()->currentText() + S(" , 主仓库 费用计算表"));
        const QStringList captions = {S("日期"), S("已存"), S("入库"),
                                      S("出库"), S("现存"), S("费用")};
        for (int column = 1; column <= 6; ++column)
            QCOMPARE(window->model()->headerData(column, Qt::Horizontal).toString(),
                     captions[column - 1]);
        // Column 0 is hidden, and the captions sit on columns 1 to 6.
        QVERIFY(window->grid()->isColumnHidden(0));
    }

    // The export proposes the report title as the file name and reads back
    // with the grid's rows and the fee footer.
    void exportReadsBack() {
        QVERIFY(ledger(dm, {.quantity = "4", .wholeNo = 995, .day = day(1)}));
        TfrmStoreCost* window = openFromCommand();
        compute(window, 1, 2);
        const QString path = QDir::temp().filePath(
            QStringLiteral("storage-cost-%1.xlsx").arg(QCoreApplication::applicationPid()));
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        window->ExportClick();
        QVERIFY2(offered.endsWith(S("xls/") + window->ReportTitle() + S(".xlsx")),
                 qPrintable(offered));
        const QJsonArray rows = ReadWorkbookRows(path);
        QFile::remove(path);
        // Four rows: the header, days 1 and 2, and the footer.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].toArray()[0].toString(), S("日期"));
        // Column 4 of the export is the closing quantity; day 2 closes at 4.
        QCOMPARE(rows[2].toArray()[4].toVariant().toString(), S("4"));
        // The fee footer's sum is a number cell.
        QCOMPARE(rows[3].toArray()[5].toDouble(), 8.0);
    }

    void screenshots() {
        QVERIFY(ledger(dm, {.quantity = "10", .wholeNo = 990, .day = day(1)}));
        TfrmStoreCost* window = openFromCommand();
        // The computation is capped at 12 days, or the month's length if that is shorter.
        const int days = std::min(12, today.daysInMonth());
        compute(window, 1, days);
        window->parentWidget()->resize(900, 480);
        QCoreApplication::processEvents();
        // What the picture must show: the title, a row per day holding the 10
        // in store, and their fees (10 a day at 1 yuan) summed under them.
        QCOMPARE(window->parentWidget()->windowTitle(), window->windowTitle());
        QVERIFY2(window->ReportTitle().endsWith(S("主仓库 费用计算表")),
                 qPrintable(window->ReportTitle()));
        // rowCount is read after fetchAll, so the count covers every computed day.
        window->model()->fetchAll();
        QCOMPARE(window->model()->rowCount(), days);
        QCOMPARE(window->model()->index(0, 5).data().toString(), S("10"));
        QVERIFY2(window->grid()->footerText(6).contains(QString::number(10 * days) + S(".00")),
                 qPrintable(window->grid()->footerText(6)));
        screenshot(*window->parentWidget(), QStringLiteral("storage_cost"));
        TfrmSelTime dialog;
        // The dialog is loaded with this month's stored days, as the window would load it, so both
        // lists have days to show.
        dialog.LoadDays(StoreCost::StoredDayRange(dm, today.month()), today);
        dialog.show();
        QCoreApplication::processEvents();
        QVERIFY(dialog.beginBox()->count() > 0);
        QVERIFY(dialog.endBox()->count() > 0);
        screenshot(dialog, QStringLiteral("storage_cost_days"));
        TfrmProgress progress;
        // The progress window is shown at 7 of 20 steps.
        progress.StartProgress(20, S("计算仓储费用"));
        for (int i = 0; i < 7; ++i)
            progress.StepProgress(true);
        progress.show();
        QCoreApplication::processEvents();
        QCOMPARE(progress.bar()->maximum(), 20);
        QCOMPARE(progress.bar()->value(), 7);
        screenshot(progress, QStringLiteral("storage_cost_progress"));
    }
};

SALES_DB_TEST_MAIN(TestStoreCost)
#include "tst_storecost.moc"
