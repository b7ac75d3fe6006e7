// The goods receipt on the backend named by SALES_TEST_BACKEND, on a ledger
// of 1,000,000 rows (the ledger benchmark's fixture): a 50-line receipt saved
// end to end through the document controller against the floor of one bare
// 50-row insert, paging prior and next over 1,000 receipts of 50 lines
// and loading one, and the warnings window's every page over 100,000 sales
// bills and 10,000 products.

#include "BenchFigures.h"
#include "BenchLedger.h"
#include "core/documents/DocumentController.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/warnings/WarningQueries.h"
#include "core/warnings/WarningsWindow.h"
#include "stock/StockBillRules.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Sets the lines of each saved receipt and the lines per fixture receipt; the fixture's line rows
// map to receipts by `i / DocumentLines`, and the paging and loading checks expect exactly this
// many rows.
constexpr int DocumentLines = 50;
constexpr int Products = 10000;
constexpr int Places = 5;
// Besides sizing the ledger fill, this count is the first argument `fillFixture` hands to
// `BenchFigures::FillOnce`.
constexpr int LedgerRows = 1000000;
constexpr int Receipts = 1000;
constexpr int SalesBills = 100000;
// The receipts of the paging fixture take IDs from here on.
constexpr int FirstReceipt = 2000000;

// Every helper and benchmark here dereferences this pointer, so it must point at the open module
// before any of them runs; `main` passes it to `RunOnAccountSet`.
TdmPublic* dm = nullptr;

using BenchLedger::money;

// Values default to empty, so statements with no placeholders need only the SQL.
bool run(const QString& statement, const QVariantList& values = {}) {
    return BenchFigures::Exec(*dm, statement, values);
}

// 1,000,000 ledger rows: each (product, warehouse) holds 20, three in four of
// them incoming batches partly issued, one in four outgoing; 10,000
// products; 1,000 goods receipts of 50 lines each; 100,000 sales bills.
bool fillFixture() {
    // Every benchmark but the floor calls this first. The steps are chained with `&&`, so the
    // first failing statement stops the rest and the call returns false.
    return BenchFigures::FillOnce(LedgerRows, [] {
        // In the receipt lines, row `i` goes to receipt `FirstReceipt + i / 50`, product `i %
        // 10000 + 1`, and bill number `'CG-B-' || i / 50`. For example, `i = 75` gives receipt
        // 2000001, product 76 and `CG-B-1`, matching that receipt's `ComeInNo`. Receipt dates
        // cycle over 700 days and sales dates over 900. Sales bills alternate `FinFlag` 0 and 1.
        return BenchLedger::FillLedgerRows(*dm, LedgerRows, Products, Places) &&
               run(QStringLiteral(
                       "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, "
                       "StorFlag, LowLimit) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                       "SELECT i + 1 FROM n WHERE i < ?) SELECT i, 'P' || CAST(i AS TEXT), "
                       "'产品' || CAST(i AS TEXT), '001', '个', 1, i % 300 FROM n"),
                   {Products}) &&
               run(QStringLiteral("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                                  "PayModeID, PayNum, ManID, PayDate, FinFlag, PlaceID, WholeNo, "
                                  "StrikeFlag, WinFlag) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                                  "SELECT i + 1 FROM n WHERE i < ?) SELECT ? + i, 'CG-B-' || "
                                  "CAST(i AS TEXT), AddDays(?, i % 700), 1, 0, 500, '-1', "
                                  "AddDays(?, i % 700), 0, 1, ? + i, 0, 0 FROM n"),
                   {Receipts - 1, FirstReceipt, QDate(2022, 1, 1), QDate(2022, 1, 1),
                    FirstReceipt}) &&
               run(QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, "
                                  "SNumber, batrefNum, "
                                  "WinFlag, batrefID, BatDate, cBatch, WholeNo, CostPrice, "
                                  "CostMoney, TotMoney, "
                                  "UPrice, TaxRate, Rebate, BillNo, Remark, BackNum, hasOutNo) "
                                  "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < ?) "
                                  "SELECT ? + i / ?, 1, i % ? + 1, ?, 10, 0, 0, -1, ?, 'R' || "
                                  "CAST(i AS TEXT), "
                                  "? + i / ?, 1, 10, 10, 1, 0, 1, 'CG-B-' || CAST(i / ? AS TEXT), "
                                  "'进货入库', 0, 0 "
                                  "FROM n"),
                   {Receipts * DocumentLines - 1, FirstReceipt, DocumentLines, Products,
                    QDate(2022, 1, 1), QDate(2025, 1, 1), FirstReceipt, DocumentLines,
                    DocumentLines}) &&
               run(QStringLiteral(
                       "INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, ManID, "
                       "PlaceID, RecDate, RecNum, FinFlag, StrikeFlag, WholeNo, WinFlag) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < ?) SELECT i, 'XS-B-' || CAST(i AS TEXT), AddDays(?, i % "
                       "900), 2, '001', 1, AddDays(?, i % 900), 100, i % 2, 0, 3000000 + i, "
                       "1 FROM n"),
                   {SalesBills, QDate(2022, 1, 1), QDate(2022, 2, 1)}) &&
               // New receipts take serials past every fixture document.
               run(QStringLiteral("UPDATE TabAuthor SET AuthorNum = 10000000 WHERE ID = 0")) &&
               BenchFigures::SettleAfterFill(*dm);
    });
}

// Product IDs step by 37 from 1: `i = 0` gives 1 and `i = 49` gives 1814. All 50 are distinct and
// lie within the 10,000 seeded products.
tagComeInSub receiptLine(int i) {
    tagComeInSub l;
    l.ProductID = QString::number(i * 37 + 1);
    l.ProductNO = QStringLiteral("P%1").arg(l.ProductID);
    l.ProductName = QStringLiteral("产品");
    l.CUnit = QStringLiteral("个");
    l.Quantity = 10;
    l.Price = money("5");
    l.TaxRate = 0.17;
    // The amount comes from `ComeInLineAmount` with price 5, quantity 10 and rate 0.17, not from a
    // literal, so it follows whatever rounding that function applies.
    l.Money = ComeInLineAmount(l.Price, l.Quantity, l.TaxRate);
    l.cBatch = QStringLiteral("B1");
    l.ValidDate = QStringLiteral("2026-6-30");
    return l;
}

// One controller and one document serve every iteration. Each round refills the same bill from the
// warehouse and date, then saves it as a new receipt.
void BM_SaveComeInBill_Controller(benchmark::State& state) {
    if (!fillFixture()) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    DocumentController controller(*dm);
    StockBillDocument bill(*dm, ComeInBillKind());
    // `controller.save()` in the loop relies on this action being set before the first iteration.
    controller.setSaveAction(bill.saveAction(controller, {}));
    for (auto _ : state) {
        // The warehouse is set again every round, ahead of `clear` with the bill date, before the
        // 50 lines are added.
        bill.header.PlaceID = QStringLiteral("1");
        bill.clear(QDate(2024, 3, 1));
        for (int i = 0; i < DocumentLines; ++i)
            bill.addLine(receiptLine(i));
        // A failed save ends the benchmark with an error instead of timing a partial run.
        if (!controller.save()) {
            state.SkipWithError("the receipt was not saved");
            return;
        }
    }
}
BENCHMARK(BM_SaveComeInBill_Controller)->Unit(benchmark::kMicrosecond);

// The floor: the rows the save writes, one bare statement per table, in one
// transaction: counters, the receipt's header, its 50 stock rows (the lines'
// products) and their stock on hand.
void BM_SaveDocument_Floor(benchmark::State& state) {
    BenchFigures::FloorDocument receipt;
    // A single statement bumps both counter rows, 0 and 2, as one write.
    receipt.counters =
        QStringLiteral("UPDATE TabAuthor SET AuthorNum = AuthorNum + 1 WHERE ID IN (0, 2)");
    receipt.header = QStringLiteral(
        "INSERT INTO tabComeIn (ComeInID, ComeInNo, WholeNo, InDate, SupplyID, PayModeID, PayNum, "
        "ManID, Remark, PayDate, FinFlag, Contract, PlaceID, StrikeFlag, OptType, WinFlag) VALUES "
        "(?, ?, ?, '2024-03-01', 1, 1, 2925, '-1', '', '2024-03-01', 0, '', 1, 0, '', 0)");
    // These are the same product IDs `receiptLine` gives, so the floor writes the same stock rows
    // as the controller save.
    for (int i = 0; i < DocumentLines; ++i)
        receipt.products << receiptLine(i).ProductID.toLongLong();
    // This is the same 10 that each receipt line carries as its quantity.
    receipt.stockSign = 10;
    BenchFigures::SaveFloor(state, *dm, DocumentLines, {}, receipt);
}
BENCHMARK(BM_SaveDocument_Floor)->Unit(benchmark::kMicrosecond);

// One step prior or next from a receipt in the middle of the 1,000, with its 50 lines.
void BM_PageComeInBill(benchmark::State& state) {
    if (!fillFixture()) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    StockBillDocument bill(*dm, ComeInBillKind());
    int step = 0;
    for (auto _ : state) {
        // Starting points run from 2000200 to 2000799, so one step either way always lands on a
        // fixture receipt within 2000000–2000999. For example, step 3 starts at 2000203 and goes
        // Next.
        const QString from = QString::number(FirstReceipt + 200 + step % 600);
        // Odd steps page Next and even steps page Prior, so consecutive iterations do not repeat
        // one direction.
        const StockBillFind find = step % 2 ? StockBillFind::Next : StockBillFind::Prior;
        ++step;
        // The row count check makes sure a step that found a receipt also read all 50 of its
        // lines.
        if (!bill.load(find, from) || bill.lines.rowCount() != DocumentLines) {
            state.SkipWithError("the receipt was not paged to");
            return;
        }
    }
}
BENCHMARK(BM_PageComeInBill)->Unit(benchmark::kMicrosecond);

void BM_LoadComeInBillByID(benchmark::State& state) {
    if (!fillFixture()) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    StockBillDocument bill(*dm, ComeInBillKind());
    int step = 0;
    for (auto _ : state) {
        // Cycles over all 1,000 receipts: step 999 loads 2000999 and step 1000 wraps to 2000000.
        const QString id = QString::number(FirstReceipt + step++ % Receipts);
        if (!bill.load(StockBillFind::ById, id) || bill.lines.rowCount() != DocumentLines) {
            state.SkipWithError("the receipt was not loaded");
            return;
        }
    }
}
BENCHMARK(BM_LoadComeInBillByID)->Unit(benchmark::kMicrosecond);

// Every page of the warnings window filled, as the main window opens it at login.
void BM_ShowWarnings_All(benchmark::State& state) {
    if (!fillFixture()) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    TfrmMain main;
    // The list is set on the main window before any `TfrmPrompt` is built, both the warm one and
    // the timed ones.
    main.PowerList = {QStringLiteral("414"), QStringLiteral("415"), QStringLiteral("416"),
                      QStringLiteral("417"), QStringLiteral("440"), QStringLiteral("441")};
    {
        // One untimed run: the figure is for a database the server has read before.
        TfrmPrompt warm;
        warm.ShowWarnings(0);
    }
    for (auto _ : state) {
        TfrmPrompt window;
        window.ShowWarnings(0);
        // Page 1 being shown is taken as the sign that the pages were filled. Anything else ends
        // the benchmark with an error.
        if (!window.pageShown(1)) {
            state.SkipWithError("the warnings were not shown");
            return;
        }
    }
}
BENCHMARK(BM_ShowWarnings_All)->Unit(benchmark::kMillisecond)->Iterations(3);

// The queries behind the pages, without the grids, to tell which part costs.
void BM_WarningQuery(benchmark::State& state) {
    if (!fillFixture()) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    const WarningQueries queries(*dm);
    // The queries are relative to the day of the run, so their row counts and timings shift with
    // the calendar over the fixed fixture dates.
    const QDate today = QDate::currentDate();
    QList<ClntMoney> money;
    QList<DuctInfo> stock;
    QList<CreditInfo> credit;
    for (auto _ : state) {
        bool ok = true;
        // `DenseRange(1, 5)` registers arguments 1 through 5. Argument 5 falls to the default
        // branch, the sales shortfall.
        switch (state.range(0)) {
        case 1:
            ok = queries.OverdueReceivables(today, money);
            break;
        case 2:
            ok = queries.OverduePayables(today, money);
            break;
        case 3:
            ok = queries.LowStock(stock);
            break;
        case 4:
            ok = queries.CreditOverrun(credit);
            break;
        default:
            // The window covers the month ending today; for example, a run on March 15 covers
            // February 15 to March 15.
            ok = queries.SalesShortfall(today.addMonths(-1), today, credit);
            break;
        }
        if (!ok) {
            state.SkipWithError("the query failed");
            return;
        }
    }
}
BENCHMARK(BM_WarningQuery)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

} // namespace

// The lambda runs with the collected figures and turns them into one summary line per measurement.
int main(int argc, char** argv) {
    return BenchFigures::RunOnAccountSet(
        argc, argv, dm, [](const BenchFigures::FigureReporter& reporter, const char* backend) {
            // These four benchmarks report in microseconds, hence the division by 1000 to print
            // milliseconds.
            const double save = reporter.figure("BM_SaveComeInBill_Controller");
            const double floor = reporter.figure("BM_SaveDocument_Floor");
            const double page = reporter.figure("BM_PageComeInBill");
            const double load = reporter.figure("BM_LoadComeInBillByID");
            const double warnings = reporter.figure("BM_ShowWarnings_All");
            // A skipped or missing benchmark gives no positive figure, so its line is left out.
            // Worked example: a save of 3.0 ms against a floor of 1.5 ms prints a ratio of 2.00,
            // which meets the goal.
            if (save > 0 && floor > 0)
                std::printf(
                    "%s: 50-line goods receipt through the controller %.2f ms, floor %.2f ms, "
                    "ratio %.2f (goal <= 2)\n",
                    backend, save / 1000, floor / 1000, save / floor);
            if (page > 0)
                std::printf("%s: paging to a 50-line receipt among 1,000 %.3f ms (goal < 50 ms)\n",
                            backend, page / 1000);
            if (load > 0)
                std::printf("%s: loading a 50-line receipt by ID %.3f ms (goal < 50 ms)\n", backend,
                            load / 1000);
            // Prints only when the warnings benchmark produced a positive figure.
            if (warnings > 0)
                std::printf(
                    "%s: every warnings page over 100,000 sales bills and 1,000,000 stock lines "
                    "%.0f ms (goal < 1000 ms on SQLite)\n",
                    backend, warnings / 1000);
        });
}
