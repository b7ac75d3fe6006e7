// Speed of the document counters, the postings and the stock ledger on the
// backend named by SALES_TEST_BACKEND ("sqlite" or "postgresql"): writing a
// 50-line document against the floor of one bare multi-row insert, GetWholeNo
// calls per second, and the stock check and batch lookup on a ledger of
// 1,000,000 rows (10,000 products in 5 warehouses), the batch lookup and cost
// price of one product with a history of 200,000 rows, and a rebuild of every
// batch count of the 1,000,000-row ledger.

#include "BenchLedger.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/BatchRecount.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/PublicDBUnit.h"
#include "stock/CheckBillRules.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int DocumentLines = 50;
constexpr int Products = 10000;
constexpr int Places = 5;
constexpr int LedgerRows = 1000000;
constexpr int LongHistoryRows = 200000;
constexpr int LongHistoryProduct = Products + 1;

TdmPublic* dm = nullptr;
int nextSaleId = 1;

using BenchLedger::money;

StoreDuctRecord saleLine(int i, const QString& wholeNo) {
    return BenchLedger::SoldLine(QString::number(nextSaleId), i + 1, wholeNo,
                                 QStringLiteral("XS-20240301-0001"));
}

// A sales bill's save as its window runs it.
void saveDocument(bool listWriter, benchmark::State& state) {
    // Counters first, then the save's transaction.
    const QString wholeNo = GetWholeNo(*dm);
    bool ok = AdvanceCounter(*dm, 6);
    TransactionGuard guard(dm->acnDB);
    ok = ok && !wholeNo.isEmpty() &&
         dm->ExecSql(
             QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, "
                            "RecNum, WholeNo, WinFlag) VALUES (?, ?, ?, 2, 1, ?, ?, 1)"),
             {nextSaleId, QStringLiteral("XS-20240301-%1").arg(nextSaleId), QDate(2024, 3, 1),
              money("1462.5").toVariant(), wholeNo.toLongLong()});
    StoreDuctRecordList lines;
    for (int i = 0; i < DocumentLines; ++i)
        lines << saleLine(i, wholeNo);
    if (listWriter) {
        ok = ok && WriteStoreDucts(*dm, lines);
    } else {
        for (const StoreDuctRecord& line : lines)
            ok = ok && WriteStoreDuct(*dm, line);
    }
    ok = ok && SaveMoney(*dm, {QStringLiteral("1"), QStringLiteral("2024-03-01"),
                               QStringLiteral("销售收款"), money("1462.5"), QStringLiteral("1"),
                               wholeNo, QString()});
    ok = ok && guard.commit();
    ++nextSaleId;
    if (!ok)
        state.SkipWithError("the document was not saved");
}

void BM_SaveDocument_ListWriter(benchmark::State& state) {
    for (auto _ : state)
        saveDocument(true, state);
}
BENCHMARK(BM_SaveDocument_ListWriter)->Unit(benchmark::kMicrosecond);

void BM_SaveDocument_LineByLine(benchmark::State& state) {
    for (auto _ : state)
        saveDocument(false, state);
}
BENCHMARK(BM_SaveDocument_LineByLine)->Unit(benchmark::kMicrosecond);

// The list writer alone: the 50 lines of a document (and their stock on
// hand) in one transaction, as the floor below writes its rows.
void BM_WriteStoreDucts_50Lines(benchmark::State& state) {
    qlonglong wholeNo = 800000000;
    for (auto _ : state) {
        StoreDuctRecordList lines;
        const QString serial = QString::number(++wholeNo);
        for (int i = 0; i < DocumentLines; ++i)
            lines << saleLine(i, serial);
        TransactionGuard guard(dm->acnDB);
        if (!WriteStoreDucts(*dm, lines) || !guard.commit())
            state.SkipWithError("the lines were not written");
    }
}
BENCHMARK(BM_WriteStoreDucts_50Lines)->Unit(benchmark::kMicrosecond);

// The floor: the same 50 stock rows in one multi-row INSERT in
// one transaction, values bound as the data module binds them.
void BM_SaveDocument_Floor(benchmark::State& state) {
    BenchFigures::FloorLine sale;
    sale.winFlag = 1;
    sale.remark = "销售出货";
    sale.quantity = "-2";
    sale.price = "12.5";
    sale.costPrice = "10";
    sale.costMoney = "-20";
    sale.total = "-29.25";
    sale.billNo = "XS-20240301-0001";
    sale.batch = nullptr;
    sale.batchDate = QDate(1999, 1, 1);
    sale.number1 = "2";
    BenchFigures::SaveFloor(state, *dm, DocumentLines, sale);
}
BENCHMARK(BM_SaveDocument_Floor)->Unit(benchmark::kMicrosecond);

void BM_GetWholeNo(benchmark::State& state) {
    for (auto _ : state) {
        if (GetWholeNo(*dm).isEmpty())
            state.SkipWithError("no serial");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetWholeNo)->Unit(benchmark::kMicrosecond);

// 1,000,000 ledger rows: each (product, warehouse) holds 20, three in four of
// them incoming batches partly issued, one in four outgoing.
bool fillLedger() {
    static bool filled = false;
    if (filled)
        return true;
    std::fprintf(stderr, "filling the ledger with %d rows...\n", LedgerRows);
    const bool ok = BenchLedger::FillLedgerRows(*dm, LedgerRows, Products, Places) &&
                    dm->ExecSql(QStringLiteral("ANALYZE TabStoreDuct"));
    filled = ok;
    return ok;
}

// One product in warehouse 1 with 200,000 rows: closed batches (fully
// issued) from 2010 on, the outgoing rows that drew on them, and ten open
// batches at the end.
bool fillLongHistory() {
    static bool filled = false;
    if (filled)
        return true;
    if (!fillLedger())
        return false;
    std::fprintf(stderr, "adding a product with %d rows...\n", LongHistoryRows);
    const bool ok =
        dm->ExecSql(
            QStringLiteral(
                "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, batrefNum, "
                "WinFlag, batrefID, BatDate, cBatch, WholeNo, CostMoney, BackNum, hasOutNo) "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "SELECT i, 1, ?, AddDays(?, i / 20), CASE WHEN i % 2 = 0 THEN 10 ELSE -10 END, "
                "CASE WHEN i % 2 = 0 AND i < ? THEN 10 ELSE 0 END, CASE WHEN i % 2 = 0 THEN 0 ELSE "
                "1 END, -1, AddDays(?, 400), 'L' || CAST(i AS TEXT), i + 3000000, "
                "CASE WHEN i % 2 = 0 THEN 100 ELSE -100 END, 0, 0 FROM n"),
            {LongHistoryRows - 1, LongHistoryProduct, QDate(2010, 1, 1), LongHistoryRows - 20,
             QDate(2010, 1, 1)}) &&
        dm->ExecSql(QStringLiteral("ANALYZE TabStoreDuct"));
    filled = ok;
    return ok;
}

void BM_FindOpenBatch_LongHistory(benchmark::State& state) {
    if (!fillLongHistory()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    for (auto _ : state) {
        const OpenBatch batch =
            FindOpenBatch(*dm, QString::number(LongHistoryProduct), QStringLiteral("1"), -2);
        if (!batch.found())
            state.SkipWithError("no open batch found");
    }
}
BENCHMARK(BM_FindOpenBatch_LongHistory)->Unit(benchmark::kMicrosecond);

void BM_DuctChangedHook_LongHistory(benchmark::State& state) {
    if (!fillLongHistory()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    for (auto _ : state) {
        if (!DuctChangedHook(*dm, QString::number(LongHistoryProduct)))
            state.SkipWithError("the cost price was not written");
    }
}
BENCHMARK(BM_DuctChangedHook_LongHistory)->Unit(benchmark::kMicrosecond);

BatchRecount::Outcome lastRebuild; // of the first rebuild, for the summary

void BM_RecalcBatchRefNums_1M(benchmark::State& state) {
    if (!fillLedger()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    for (auto _ : state) {
        lastRebuild = BatchRecount::Rebuild(*dm);
        if (!lastRebuild.ok)
            state.SkipWithError("the rebuild failed");
    }
}
BENCHMARK(BM_RecalcBatchRefNums_1M)->Unit(benchmark::kMicrosecond)->Iterations(1);

// The usual rebuild (the stock table runs one before it loads): the counts
// are already right, so the pass reads the whole ledger and writes nothing.
void BM_RecalcBatchRefNums_1M_Steady(benchmark::State& state) {
    if (!fillLedger() || !RecalcBatchRefNums(*dm)) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    for (auto _ : state) {
        if (!RecalcBatchRefNums(*dm))
            state.SkipWithError("the rebuild failed");
    }
}
BENCHMARK(BM_RecalcBatchRefNums_1M_Steady)->Unit(benchmark::kMicrosecond)->Iterations(3);

void BM_FindOpenBatch_1M(benchmark::State& state) {
    if (!fillLedger()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    int product = 0;
    for (auto _ : state) {
        product = (product + 7919) % Products;
        const OpenBatch batch = FindOpenBatch(*dm, QString::number(product + 1),
                                              QString::number(product % Places + 1), -2);
        benchmark::DoNotOptimize(batch);
    }
}
BENCHMARK(BM_FindOpenBatch_1M)->Unit(benchmark::kMicrosecond);

void BM_CheckStoreEnough_50Lines_1M(benchmark::State& state) {
    if (!fillLedger()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    // Each line draws on an open batch of its product in warehouse 1.
    StoreDuctRecordList lines;
    for (int i = 0; i < DocumentLines; ++i) {
        const int product = i * 197 % Products + 1;
        StoreDuctRecord line = saleLine(i, QStringLiteral("1"));
        line.Ductid = QString::number(product);
        line.Snumber = -1;
        line.batrefID = FindOpenBatch(*dm, line.Ductid, QStringLiteral("1"), -1).id;
        lines << line;
    }
    for (auto _ : state) {
        if (!CheckStoreEnough(*dm, lines, QStringLiteral("1"), QStringLiteral("主仓")))
            state.SkipWithError("a line was short");
    }
}
BENCHMARK(BM_CheckStoreEnough_50Lines_1M)->Unit(benchmark::kMicrosecond);

// Warehouse 6 of the 1,000,000-row ledger holds one open batch of each of
// the 10,000 products, which have their product rows.
constexpr int CountedPlace = 6;

bool fillCountedPlace() {
    static bool filled = false;
    if (filled)
        return true;
    if (!fillLedger())
        return false;
    std::fprintf(stderr, "adding %d products and a warehouse of open batches...\n", Products);
    const bool ok =
        dm->ExecSql(QStringLiteral("DELETE FROM tabProduct")) &&
        dm->ExecSql(
            QStringLiteral(
                "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, CostPrice) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < ?) SELECT i, 'P' || CAST(i AS TEXT), "
                "'Product ' || CAST(i AS TEXT), '001', 'pc', 10 FROM n"),
            {Products}) &&
        dm->ExecSql(
            QStringLiteral(
                "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, batrefNum, "
                "WinFlag, batrefID, BatDate, cBatch, WholeNo, CostPrice, CostMoney, BackNum, "
                "hasOutNo) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < ?) SELECT i, ?, i, ?, 10, 0, 0, -1, ?, 'C' || CAST(i AS TEXT), "
                "i + 5000000, 10, 100, 0, 0 FROM n"),
            {Products, CountedPlace, QDate(2024, 1, 1), QDate(2026, 1, 1)}) &&
        dm->ExecSql(QStringLiteral("ANALYZE TabStoreDuct")) &&
        dm->ExecSql(QStringLiteral("ANALYZE tabProduct"));
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(dm->qryCom1.lastErrorText()));
    filled = ok;
    return ok;
}

void BM_CheckBuildLines_10000(benchmark::State& state) {
    if (!fillCountedPlace()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    CheckBillDocument count(*dm);
    for (auto _ : state) {
        if (!count.BuildLines(QString::number(CountedPlace)) || count.bill.Lines.size() != Products)
            state.SkipWithError("the lines were not built");
    }
}
BENCHMARK(BM_CheckBuildLines_10000)->Unit(benchmark::kMicrosecond);

// A count of warehouse 6 with a shortage on every 100th batch, saved once;
// each iteration audits it (its rows and the rebuild of every batch count)
// and, untimed, withdraws the audit again.
void BM_CheckAudit_1M(benchmark::State& state) {
    if (!fillCountedPlace()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    DocumentController controller(*dm);
    CheckBillDocument count(*dm);
    count.clear(QDate(2024, 6, 30));
    count.bill.ChkNo = QStringLiteral("PD-BENCH-%1").arg(nextSaleId++);
    bool ok = count.BuildLines(QString::number(CountedPlace));
    count.bill.PlaceID = QString::number(CountedPlace);
    for (int i = 0; i < count.bill.Lines.size(); i += 100)
        CheckBillDocument::setCounted(count.bill.Lines[i], QStringLiteral("9"));
    ok = ok && controller.run(count.saveAction(controller, {}));
    // The filled ledger starts with its batch counts unset; a ledger in use
    // has them right, so the first rebuild is not the audit's
    // (BM_RecalcBatchRefNums_1M measures that one).
    ok = ok && RecalcBatchRefNums(*dm);
    if (!ok) {
        state.SkipWithError("the count was not saved");
        return;
    }
    for (auto _ : state) {
        if (!controller.run(count.auditAction(true, {})))
            state.SkipWithError("the audit failed");
        state.PauseTiming();
        controller.run(count.auditAction(false, {}));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckAudit_1M)->Unit(benchmark::kMicrosecond)->Iterations(2);

void printFigures(const BenchFigures::FigureReporter& reporter, const char* backend) {
    // By the function's name: a fixed iteration count adds "/iterations:1".
    const auto figure = [&](const char* name) { return reporter.timesOf(name).wall; };
    const auto floor = reporter.timesOf("BM_SaveDocument_Floor");
    for (const char* writer : {"BM_WriteStoreDucts_50Lines", "BM_SaveDocument_ListWriter",
                               "BM_SaveDocument_LineByLine"}) {
        const auto time = reporter.timesOf(writer);
        if (time.wall > 0 && floor.wall > 0)
            std::printf(
                "%s: 50-line document (%s) %.2f ms, floor %.2f ms, ratio %.2f (goal <= 1.5); "
                "CPU of this process %.2f ms vs %.2f ms, ratio %.2f\n",
                backend, writer + 3, time.wall / 1000, floor.wall / 1000, time.wall / floor.wall,
                time.cpu / 1000, floor.cpu / 1000, time.cpu / floor.cpu);
    }
    if (const double serial = figure("BM_GetWholeNo"); serial > 0)
        std::printf("%s: GetWholeNo %.0f calls/s\n", backend, 1e6 / serial);
    if (const double check = figure("BM_CheckStoreEnough_50Lines_1M"); check > 0)
        std::printf("%s: CheckStoreEnough 50 lines, 1,000,000 rows %.3f ms (goal < 20 ms)\n",
                    backend, check / 1000);
    if (const double batch = figure("BM_FindOpenBatch_LongHistory"); batch > 0)
        std::printf("%s: FindOpenBatch, one product with 200,000 rows %.3f ms (goal < 5 ms)\n",
                    backend, batch / 1000);
    if (const double hook = figure("BM_DuctChangedHook_LongHistory"); hook > 0)
        std::printf("%s: DuctChangedHook, one product with 200,000 rows %.3f ms (goal < 5 ms)\n",
                    backend, hook / 1000);
    if (const double rebuild = figure("BM_RecalcBatchRefNums_1M"); rebuild > 0)
        std::printf("%s: RecalcBatchRefNums over 1,000,000 rows, every batch count wrong "
                    "(%lld rewritten%s) %.2f s (goal < 3 s)\n",
                    backend, static_cast<long long>(lastRebuild.changed),
                    lastRebuild.indexesRebuilt ? ", indexes set aside and rebuilt" : "",
                    rebuild / 1e6);
    if (const double rebuild = figure("BM_RecalcBatchRefNums_1M_Steady"); rebuild > 0)
        std::printf("%s: RecalcBatchRefNums over 1,000,000 rows, counts already right %.2f s "
                    "(goal < 3 s)\n",
                    backend, rebuild / 1e6);
    if (const double build = figure("BM_CheckBuildLines_10000"); build > 0)
        std::printf("%s: stock count BuildLines, 10,000 open batches in a 1,000,000-row ledger "
                    "%.1f ms (goal < 500 ms)\n",
                    backend, build / 1000);
    if (const double audit = figure("BM_CheckAudit_1M"); audit > 0)
        std::printf("%s: stock count audit end to end, 1,000,000 rows %.2f s (goal < 3 s)\n",
                    backend, audit / 1e6);
    if (const double batch = figure("BM_FindOpenBatch_1M"); batch > 0)
        std::printf("%s: FindOpenBatch, 1,000,000 rows %.3f ms (goal < 20 ms)\n", backend,
                    batch / 1000);
}

} // namespace

int main(int argc, char** argv) {
    return BenchFigures::RunOnAccountSet(argc, argv, dm, printFigures);
}
