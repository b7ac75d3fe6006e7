// Speed of the stock table and the storage cost on the backend named by
// SALES_TEST_BACKEND ("sqlite" or "postgresql") over 1,000,000 stock lines of
// 10,000 products in 5 warehouses, spread over this year: 200,000 batches and
// 800,000 issues drawing on them, one batch in ten still holding stock.
// Figures: the batch recount, the stock table's first screen with its footers
// after it, and a whole month of storage cost for the 5 warehouses.

#include "BenchFigures.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "stock/StockTable.h"
#include "stock/StoreCostRules.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// 200,000 batches, each with 4 issues, give 200,000 × (1 + 4) = 1,000,000 stock lines.
constexpr int Products = 10000;
constexpr int Places = 5;
constexpr int Batches = 200000;
constexpr int IssuesPerBatch = 4;

TdmPublic* dm = nullptr;
TfrmStorage* window = nullptr;
// Both dates are fixed once at startup: today and January 1 of the current year.
const QDate Today = QDate::currentDate();
const QDate FirstDay(Today.year(), 1, 1);

bool fill() {
    std::fprintf(stderr, "filling %d stock lines...\n", Batches * (IssuesPerBatch + 1));
    // Counts the days from January 1 to today, inclusive. On January 1 itself daysTo gives 0, so
    // days = 1; the max keeps it at least 1 in any case.
    const int days = std::max(1, int(FirstDay.daysTo(Today)) + 1);
    // Batches are the first rows, so batch i (from 0) has the ID i + 1. One
    // batch in ten gives out 4 of its 10, the others all of it.
    return dm->ExecSql(QStringLiteral("INSERT INTO tabPlace (ID, PlaceNo, PlaceName, StoreCost) "
                                      "VALUES (3, '003', '3号仓库', 0.5), (4, '004', '4号仓库', "
                                      "0.5), (5, '005', '5号仓库', 0.5)")) &&
           dm->ExecSql(QStringLiteral("UPDATE tabPlace SET StoreCost = 0.25 WHERE ID IN (1, 2)")) &&
           dm->ExecSql(
               QStringLiteral(
                   "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, CostPrice, "
                   "Unit1, Rate1, Unit2, Rate2) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT i, 'P' || CAST(i AS TEXT), '商品' || CAST(i AS TEXT), '1001', '个', 3, "
                   "'盒', 10, '箱', 100 FROM n"),
               {Products}) &&
           dm->ExecSql(
               QStringLiteral(
                   "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, UPrice, "
                   "CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag, "
                   "batrefID, batrefNum, cBatch, BatDate) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT i + 1, i % ? + 1, i % ? + 1, AddDays(?, i % ?), 10, 3, 3, 30, 30, 0, "
                   "i + 1, 'JH-' || CAST(i + 1 AS TEXT), 0, -1, 0, 'B' || CAST(i AS TEXT), "
                   "AddDays(?, 365) FROM n"),
               {Batches - 1, Places, Products, FirstDay, days, FirstDay}) &&
           dm->ExecSql(
               QStringLiteral(
                   "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, UPrice, "
                   "CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag, "
                   "batrefID, batrefNum) "
                   "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT i + 1, (i / ?) % ? + 1, (i / ?) % ? + 1, AddDays(?, (i / ?) % ?), "
                   "CASE WHEN (i / ?) % 10 = 0 THEN -1 ELSE -2.5 END, 5, 3, 0, 0, 1, "
                   "? + i + 1, 'XS-' || CAST(i AS TEXT), 0, i / ? + 1, 0 FROM n"),
               {Batches * IssuesPerBatch - 1, IssuesPerBatch, Places, IssuesPerBatch, Products,
                FirstDay, IssuesPerBatch, days, IssuesPerBatch, Batches, IssuesPerBatch}) &&
           dm->ExecSql(QStringLiteral("ANALYZE"));
}

// Recounts how much each batch has left. The stock table and its footers depend on this count, so
// it must run before firstScreen.
bool recount() {
    return RecalcBatchRefNums(*dm);
}

// The stock table as it shows after the recount: first screen and footers.
bool firstScreen() {
    window->RunList();
    // The footer must report 20,000 records, one batch in ten. Those are the batches whose four
    // issues of -1 leave 6 of 10 units; the others give out 4 × 2.5 = 10.
    return window->model()->rowCount() > 0 &&
           window->grid()->footerText(1) == QStringLiteral("记录为: %1").arg(Batches / 10);
}

bool storageMonth() {
    // Covers the whole current month, from day 1 to its last day.
    return StoreCost::Compute(*dm, Today, 1, StoreCost::DaysInMonth(Today.year(), Today.month()));
}

void BM_StockTableFirstScreen(benchmark::State& state) {
    for (auto _ : state)
        if (!firstScreen())
            state.SkipWithError("the stock table did not load");
}
BENCHMARK(BM_StockTableFirstScreen)->Unit(benchmark::kMillisecond);

void BM_StorageCostMonth(benchmark::State& state) {
    for (auto _ : state)
        if (!storageMonth())
            state.SkipWithError("the computation failed");
}
BENCHMARK(BM_StorageCostMonth)->Unit(benchmark::kMillisecond);

// Runs a step once and returns its wall time in milliseconds. Whether it succeeded goes to ok.
double once(bool (*run)(), bool* ok) {
    QElapsedTimer timer;
    timer.start();
    *ok = run();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    // If filling fails, the error text is read from the qryCom1 query.
    if (!fill()) {
        std::fprintf(stderr, "filling failed: %s\n",
                     qPrintable(session.dm.qryCom1.lastErrorText()));
        return 1;
    }
    const char* backend = session.backend();
    bool ok = false;
    const double recounted = once(recount, &ok);
    std::printf("%s: batch recount (RecalcBatchRefNums) over 1,000,000 stock lines %.1f ms%s\n",
                backend, recounted, ok ? "" : " FAILED");
    // The global pointer must be set before firstScreen and the benchmarks use it. The table lives
    // until main returns, so the pointer stays valid through RunSpecifiedBenchmarks.
    TfrmStorage table;
    window = &table;
    const double screen = once(firstScreen, &ok);
    std::printf("%s: stock table first screen with footers after the recount, %d open batches "
                "%.1f ms%s (goal < 300 ms)\n",
                backend, Batches / 10, screen, ok ? "" : " FAILED");
    const double month = once(storageMonth, &ok);
    std::printf("%s: a month of storage cost for %d warehouses %.1f ms%s (goal < 5000 ms)\n",
                backend, Places, month, ok ? "" : " FAILED");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
