// Speed of "重新计算成本" (PriceChangeStore::RecalcCosts) on the backend named
// by SALES_TEST_BACKEND over 10,000 products with stock, three ledger rows
// each, beside the same work done product by product (DuctChangedHook per
// product) as the yardstick.

#include "BenchFigures.h"
#include "core/ledger/StockPostings.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "stock/PriceChangeStore.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Ten thousand products; the ledger fill writes three rows for each, 30,000 in all.
constexpr int Products = 10000;

// Given to BenchFigures::RunOnAccountSet in main; fill() and both benchmarks dereference it
// without a null check.
TdmPublic* dm = nullptr;

// FillOnce receives the row count 30,000 together with the filling lambda; the && chain stops at
// the first failing statement, so ANALYZE runs only after both inserts succeed.
bool fill() {
    return BenchFigures::FillOnce(Products * 3, [] {
        // The recursive CTE counts i from 1 to the bound Products, giving product IDs 1 to 10,000,
        // each with cost price 1.
        return BenchFigures::Exec(
                   *dm,
                   QStringLiteral(
                       "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, "
                       "CostPrice) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < ?) SELECT i, 'P' || CAST(i AS TEXT), '商品' || "
                       "CAST(i AS TEXT), '1001', '个', 1 FROM n"),
                   {Products}) &&
               // Two receipts and an issue per product: 7 + 5 - 3 on hand.
               BenchFigures::Exec(
                   *dm,
                   QStringLiteral(
                       "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                       "CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag, "
                       "batrefID, batrefNum) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT "
                       "i + 1 FROM n WHERE i < ?) SELECT i, 1, i / 3 + 1, ?, "
                       "CASE i % 3 WHEN 0 THEN 7 WHEN 1 THEN 5 ELSE -3 END, 3, "
                       "CASE i % 3 WHEN 0 THEN 21.0007 WHEN 1 THEN 17.5 ELSE -9 END, 0, "
                       "CASE i % 3 WHEN 2 THEN 1 ELSE 0 END, i + 1, 'B', 0, -1, 0 FROM n"),
                   {Products * 3 - 1, QDate(2024, 3, 1)}) &&
               BenchFigures::Exec(*dm, QStringLiteral("ANALYZE"));
    });
}

void BM_RecalcCosts(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    // Each iteration times a single RecalcCosts call over the filled set; a false result marks the
    // run with an error.
    for (auto _ : state)
        if (!PriceChangeStore::RecalcCosts(*dm))
            state.SkipWithError("the recount failed");
}
BENCHMARK(BM_RecalcCosts)->Unit(benchmark::kMillisecond);

// The yardstick: each iteration calls DuctChangedHook for IDs 1 to 10,000 inside one transaction,
// so the per-product path is timed without a commit per product.
void BM_RecalcCostsPerProduct(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    for (auto _ : state) {
        TransactionGuard guard(dm->acnDB);
        bool ok = guard.begun();
        // The loop ends at the first hook that returns false, and the commit is then never tried
        // because !ok short-circuits.
        for (int id = 1; id <= Products && ok; ++id)
            ok = DuctChangedHook(*dm, QString::number(id));
        if (!ok || !guard.commit())
            state.SkipWithError("the recount failed");
    }
}
// Fixed at three iterations rather than letting the library pick the count.
BENCHMARK(BM_RecalcCostsPerProduct)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return BenchFigures::RunOnAccountSet(
        argc, argv, dm, [](const BenchFigures::FigureReporter& reporter, const char* backend) {
            // Both wall figures are divided by 1000 before printing with the ms label; the 300 ms
            // goal is printed beside the set-wide recount only.
            const double set = reporter.timesOf("BM_RecalcCosts").wall;
            const double each = reporter.timesOf("BM_RecalcCostsPerProduct").wall;
            std::printf("%s: 重新计算成本 over %d products %.1f ms (goal < 300 ms); "
                        "product by product %.1f ms\n",
                        backend, Products, set / 1000.0, each / 1000.0);
        });
}
