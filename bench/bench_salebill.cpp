// The sales bill end to end on the backend named by SALES_TEST_BACKEND: a
// 50-line bill saved through the document controller (number check, credit,
// stock check, serial and counter, header, lines, stock on hand, reload)
// against the floor of one bare 50-row insert, and loading a bill by its
// number, on a ledger of 1,000,000 rows (the ledger benchmark's fixture).

#include "BenchFigures.h"
#include "BenchLedger.h"
#include "core/documents/BillLookup.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "sales/SaleBillRules.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int DocumentLines = 50;
constexpr int Products = 10000;
constexpr int Places = 5;
constexpr int LedgerRows = 1000000;

TdmPublic* dm = nullptr;
QString savedNumber;

using BenchLedger::money;

// 1,000,000 ledger rows: each (product, warehouse) holds 20, three in four of
// them incoming batches partly issued, one in four outgoing.
bool fillLedger() {
    static bool filled = false;
    if (filled)
        return true;
    std::fprintf(stderr, "filling the ledger with %d rows...\n", LedgerRows);
    const bool ok =
        BenchLedger::FillLedgerRows(*dm, LedgerRows, Products, Places) &&
        dm->ExecSql(QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                   "CUnit) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
                                   "1 FROM n WHERE i < ?) SELECT i, 'P' || CAST(i AS TEXT), "
                                   "'产品' || CAST(i AS TEXT), '001', '个' FROM n"),
                    {Products}) &&
        // The fixture's outgoing rows belong to documents 0 to 49,999; new
        // bills take serials past them.
        dm->ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = 10000000 WHERE ID = 0")) &&
        BenchFigures::SettleAfterFill(*dm);
    filled = ok;
    return ok;
}

// The bill's 50 lines, each on an open batch of its product in warehouse 1.
QList<StoreDuctRecord> billLines() {
    static QList<StoreDuctRecord> lines;
    if (!lines.isEmpty())
        return lines;
    for (int i = 0; i < DocumentLines; ++i) {
        StoreDuctRecord r;
        r.EditState = LineState::New;
        r.Ductid = QString::number(i * Places * 7 + 1); // stocked in warehouse 1
        r.CUnit = QStringLiteral("个");
        r.Snumber = -1;
        r.Uprice = money("12.5");
        r.Rebate = money("1");
        r.TaxRate = money("0.17");
        r.CostPrice = money("10");
        r.costMoney = money("-10");
        r.TotMoney = money("-14.625");
        r.Number1 = money("1");
        r.batrefID = FindOpenBatch(*dm, r.Ductid, QStringLiteral("1"), 1).id;
        lines << r;
    }
    return lines;
}

void BM_SaveSaleBill_Controller(benchmark::State& state) {
    if (!fillLedger()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    const QList<StoreDuctRecord> lines = billLines();
    for (const StoreDuctRecord& line : lines) {
        if (line.batrefID == QLatin1String("-1")) {
            state.SkipWithError("a line found no open batch");
            return;
        }
    }
    DocumentController controller(*dm);
    SaleBillDocument bill(*dm);
    controller.setSaveAction(bill.saveAction(controller, {}));
    for (auto _ : state) {
        bill.header.PlaceID = QStringLiteral("1");
        bill.header.PlaceName = QStringLiteral("主仓库");
        bill.header.ClientID = QStringLiteral("2");
        bill.clear(QDate(2024, 3, 1));
        for (const StoreDuctRecord& line : lines)
            bill.lines.append(line);
        bill.header.RecNum = bill.total();
        if (!controller.save()) {
            // What the bill said, and the database's last complaint.
            std::fprintf(stderr, "not saved: %s | %s\n",
                         qPrintable(BenchFigures::Said->texts().join(QStringLiteral(" / "))),
                         qPrintable(dm->qryCom1.lastErrorText()));
            state.SkipWithError("the bill was not saved");
            return;
        }
        savedNumber = bill.header.SaleNO;
    }
}
BENCHMARK(BM_SaveSaleBill_Controller)->Unit(benchmark::kMicrosecond);

// The floor: 50 outgoing stock rows in one multi-row INSERT in one transaction.
void BM_SaveDocument_Floor(benchmark::State& state) {
    if (!fillLedger()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    BenchFigures::FloorLine sale;
    sale.winFlag = 1;
    sale.remark = "销售出货";
    sale.quantity = "-1";
    sale.price = "12.5";
    sale.costPrice = "10";
    sale.costMoney = "-10";
    sale.total = "-14.625";
    sale.billNo = "XS-20240301-0001";
    sale.batch = "";
    sale.batchDate = QDate(1999, 1, 1);
    sale.number1 = "1";
    // Every row the save writes: counters, the bill's header, its lines on
    // their batches (the triggers book each batch's issue and the month's
    // quantities, as for the save) and stock on hand.
    BenchFigures::FloorDocument bill;
    bill.counters =
        QStringLiteral("UPDATE TabAuthor SET AuthorNum = AuthorNum + 1 WHERE ID IN (0, 6)");
    bill.header = QStringLiteral(
        "INSERT INTO tabSales (SaleID, SaleNO, WholeNo, SaleTime, ClientID, PayModeID, Rebate, "
        "RecNum, ManID, Remark, RecDate, FinFlag, SndFlag, Terminal, GoWhere, PlaceID, SaleFlag, "
        "StrikeFlag, optType, WinFlag, Givedate, BillNo) VALUES (?, ?, ?, '2024-03-01', 2, 1, 1, "
        "731.25, '', '', '2024-03-01', 0, 0, 0, '', 1, 0, 0, '', 0, '2024-03-01', '')");
    for (const StoreDuctRecord& line : billLines()) {
        bill.products << line.Ductid.toLongLong();
        bill.batches << line.batrefID.toLongLong();
    }
    bill.stockSign = -1;
    BenchFigures::SaveFloor(state, *dm, DocumentLines, sale, bill);
}
BENCHMARK(BM_SaveDocument_Floor)->Unit(benchmark::kMicrosecond);

// Save and audit of the 50-line bill, once with the audit's check of its
// batches inside the transaction and once without it, alternating in every
// iteration so that both meet the same ledger and cache; each audit is
// withdrawn again outside the timing, so the batches never run dry.
double auditWithRecheckMs = 0;
double auditWithoutRecheckMs = 0;

void BM_SaveAndAuditSaleBill_Recheck(benchmark::State& state) {
    if (!fillLedger()) {
        state.SkipWithError("the ledger was not filled");
        return;
    }
    const QList<StoreDuctRecord> lines = billLines();
    DocumentController controller(*dm);
    SaleBillDocument bill(*dm);
    controller.setSaveAction(bill.saveAction(controller, {}));
    auto audit = [&bill](bool on, bool recheck) {
        auto book = [&bill, on] {
            StoreDuctRecordList stored;
            return LoadBillStoreDucts(*dm, bill.header.SaleID, QStringLiteral("1"), stored) &&
                   bill.PostOrderFetch(stored, on ? 1 : -1) &&
                   AddBatchRefNums(*dm, stored, on ? 1 : -1);
        };
        return BillAudit::Action(
            *dm, QStringLiteral("tabSales"), QStringLiteral("SaleID"),
            [&bill] { return bill.header.SaleID; }, on, SaleRows::Audit, book, {}, recheck);
    };
    auto saveAndAudit = [&](bool recheck, double* elapsedMs) {
        QElapsedTimer timer;
        timer.start();
        bill.header.PlaceID = QStringLiteral("1");
        bill.header.PlaceName = QStringLiteral("主仓库");
        bill.header.ClientID = QStringLiteral("2");
        bill.clear(QDate(2024, 3, 1));
        for (const StoreDuctRecord& line : lines)
            bill.lines.append(line);
        bill.header.RecNum = bill.total();
        const bool ok = controller.save() && controller.run(audit(true, recheck));
        *elapsedMs += double(timer.nsecsElapsed()) / 1e6;
        return ok && controller.run(audit(false, false));
    };
    double with = 0;
    double without = 0;
    int rounds = 0;
    for (auto _ : state) {
        // Which of the two goes first alternates: work that comes round at a
        // fixed period (SQLite folds its write-ahead log into the file every
        // so many pages) would otherwise land on the same one each time.
        const bool withFirst = rounds % 2 == 0;
        if (!saveAndAudit(withFirst, withFirst ? &with : &without) ||
            !saveAndAudit(!withFirst, withFirst ? &without : &with)) {
            std::fprintf(stderr, "not saved or audited: %s | %s\n",
                         qPrintable(BenchFigures::Said->texts().join(QStringLiteral(" / "))),
                         qPrintable(dm->qryCom1.lastErrorText()));
            state.SkipWithError("the bill was not saved and audited");
            return;
        }
        ++rounds;
    }
    if (rounds > 0) {
        auditWithRecheckMs = with / rounds;
        auditWithoutRecheckMs = without / rounds;
        state.counters["with_ms"] = auditWithRecheckMs;
        state.counters["without_ms"] = auditWithoutRecheckMs;
    }
}
BENCHMARK(BM_SaveAndAuditSaleBill_Recheck)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_LoadSaleBillByNo(benchmark::State& state) {
    if (savedNumber.isEmpty()) {
        state.SkipWithError("no bill was saved");
        return;
    }
    SaleBillDocument bill(*dm);
    for (auto _ : state) {
        if (!bill.load(SaleBillFind::ByNo, savedNumber) || bill.lines.rowCount() != DocumentLines) {
            std::fprintf(stderr, "bill %s: %d lines\n", qPrintable(savedNumber),
                         int(bill.lines.rowCount()));
            state.SkipWithError("the bill was not loaded");
            return;
        }
    }
}
BENCHMARK(BM_LoadSaleBillByNo)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchFigures::RunOnAccountSet(
        argc, argv, dm, [](const auto& reporter, const char* backend) {
            const double save = reporter.figure("BM_SaveSaleBill_Controller");
            const double floor = reporter.figure("BM_SaveDocument_Floor");
            const double load = reporter.figure("BM_LoadSaleBillByNo");
            if (save > 0 && floor > 0)
                std::printf("%s: 50-line sales bill through the controller %.2f ms, floor %.2f ms, "
                            "ratio %.2f (goal <= 2)\n",
                            backend, save / 1000, floor / 1000, save / floor);
            if (load > 0)
                std::printf("%s: loading the bill by number %.3f ms (goal < 50 ms)\n", backend,
                            load / 1000);
            if (auditWithRecheckMs > 0 && auditWithoutRecheckMs > 0)
                std::printf("%s: save and audit of the 50-line bill %.2f ms with the audit's "
                            "batch check, %.2f ms without, ratio %.3f (goal <= 1.1)\n",
                            backend, auditWithRecheckMs, auditWithoutRecheckMs,
                            auditWithRecheckMs / auditWithoutRecheckMs);
        });
}
