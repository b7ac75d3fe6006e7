// The purchase and sales returns on the backend named by SALES_TEST_BACKEND,
// over a ledger of 200,000 stock lines and 10,000 products: a 50-line return
// of each kind saved end to end through the document controller against the
// floor of one bare 50-row insert, and each return's own check on its own
// (the warehouse stock of a purchase return; the returnable quantities and
// the refund account of a sales return).

#include "BenchFigures.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/StockOnHand.h"
#include "core/platform/PublicDBUnit.h"
#include "sales/SaleBackRules.h"
#include "stock/ComeInBackRules.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int DocumentLines = 50;
constexpr int Products = 10000;
constexpr int LedgerRows = 200000;
// The sale the sales returns draw from, and its stock lines' serial.
constexpr int SaleId = 5000000;
const QString SaleNo = QStringLiteral("XS-B-RETURN");

TdmPublic* dm = nullptr;

bool run(const QString& statement, const QVariantList& values = {}) {
    return BenchFigures::Exec(*dm, statement, values);
}

// 200,000 incoming batch lines in warehouse 1 (20 per product, 1,000 each,
// so no return runs short), a sale of 50 lines that issued from them, and an
// account holding enough for every cash refund.
bool fillFixture() {
    return BenchFigures::FillOnce(LedgerRows, [] {
        return run(QStringLiteral("DELETE FROM TabStoreDuct")) &&
               run(QStringLiteral(
                       "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, "
                       "StorFlag) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                       "SELECT i + 1 FROM n WHERE i < ?) SELECT i, 'P' || CAST(i AS TEXT), "
                       "'产品' || CAST(i AS TEXT), '001', '个', 1 FROM n"),
                   {Products}) &&
               run(QStringLiteral(
                       "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                       "batrefNum, "
                       "WinFlag, batrefID, BatDate, cBatch, WholeNo, UPrice, CostPrice, CostMoney, "
                       "TotMoney, Remark, BackNum, hasOutNo) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "?) "
                       "SELECT i / 50 + 1000000, 1, i % ? + 1, AddDays(?, i % 700), 1000, 0, 0, "
                       "-1, "
                       "AddDays(?, i % 700), 'B' || CAST(i AS TEXT), i / 50 + 1000000, 10, 10, "
                       "10000, "
                       "10000, '进货入库', 0, 0 FROM n"),
                   {LedgerRows - 1, Products, QDate(2022, 1, 1), QDate(2026, 1, 1)}) &&
               run(QStringLiteral(
                       "INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, ManID, "
                       "PlaceID, RecDate, RecNum, FinFlag, StrikeFlag, WholeNo, WinFlag) "
                       "VALUES (?, ?, ?, 2, '-1', 1, ?, 5000, 0, 0, ?, 1)"),
                   {SaleId, SaleNo, QDate(2024, 3, 1), QDate(2024, 3, 1), SaleId}) &&
               // Each sold line issued 10 from the first batch line of its product.
               run(QStringLiteral(
                       "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                       "batrefNum, "
                       "WinFlag, batrefID, BatDate, cBatch, WholeNo, UPrice, CostPrice, CostMoney, "
                       "TotMoney, Rebate, TaxRate, BillNo, Remark, BackNum, hasOutNo) "
                       "SELECT ?, 1, d.DuctID, ?, -10, 0, 1, d.ID, d.BatDate, d.cBatch, ?, 12, 10, "
                       "-100, -120, 1, 0, ?, '销售出货', 0, 0 FROM TabStoreDuct d "
                       "WHERE d.WinFlag = 0 AND d.PID = 1000000 AND d.DuctID <= ?"),
                   {SaleId, QDate(2024, 3, 1), SaleId, SaleNo, DocumentLines}) &&
               run(QStringLiteral("DELETE FROM tabBank")) &&
               run(QStringLiteral("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金')")) &&
               run(QStringLiteral(
                       "INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag) "
                       "VALUES (1, ?, '期初', 1000000000, 0)"),
                   {QDate(2022, 1, 1)}) &&
               // New returns take serials past every fixture document.
               run(QStringLiteral("UPDATE TabAuthor SET AuthorNum = 10000000 WHERE ID = 0")) &&
               RebuildStockOnHand(*dm) && BenchFigures::SettleAfterFill(*dm);
    });
}

// A return line of product `i + 1` from its first batch line, as the line
// editor hands it in mode 3 (the batch picked).
tagComeInSub returnLine(int i, const QString& batchLine) {
    tagComeInSub l;
    l.ProductID = QString::number(i + 1);
    l.ProductNO = QStringLiteral("P%1").arg(l.ProductID);
    l.ProductName = QStringLiteral("产品");
    l.CUnit = QStringLiteral("个");
    l.Quantity = 2;
    l.Price = Money::fromInt(10);
    l.Money = ComeInLineAmount(l.Price, l.Quantity, 0);
    l.cBatch = QStringLiteral("B%1").arg(i);
    l.batrefID = batchLine;
    return l;
}

// The first batch line of each of the 50 products the returns take back.
QStringList batchLines() {
    QStringList ids;
    DataQuery query(dm->acnDB);
    if (TdmPublic::ExecQuery(query,
                             QStringLiteral("SELECT ID FROM TabStoreDuct WHERE WinFlag = 0 AND "
                                            "PID = 1000000 AND DuctID <= ? ORDER BY DuctID"),
                             {DocumentLines}, 1))
        for (; !query.eof(); query.next())
            ids << query.text(0);
    return ids;
}

// A purchase return of 50 lines out of warehouse 1, refunded into account 1.
void fillPurchaseReturn(ComeInBackDocument& back, const QStringList& batches) {
    back.header.PlaceID = QStringLiteral("1");
    back.clear(QDate(2024, 3, 1));
    back.header.SupplyID = QStringLiteral("1");
    back.BankID = QStringLiteral("1");
    back.PlaceName = QStringLiteral("主仓库");
    for (int i = 0; i < DocumentLines; ++i)
        back.addLine(returnLine(i, batches.value(i)));
}

// A sales return of the whole sale into warehouse 1, refunded from account 1.
bool fillSalesReturn(SaleBackDocument& back) {
    back.clear(QDate(2024, 3, 1));
    back.header.PlaceID = QStringLiteral("1");
    back.header.BankID = QStringLiteral("1");
    return back.drawSale(QString::number(SaleId), SaleNo) && back.lines.rowCount() == DocumentLines;
}

void BM_SavePurchaseReturn(benchmark::State& state) {
    const QStringList batches = fillFixture() ? batchLines() : QStringList();
    if (batches.size() != DocumentLines) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    DocumentController controller(*dm);
    ComeInBackDocument back(*dm);
    controller.setSaveAction(back.saveAction(controller, {}));
    for (auto _ : state) {
        fillPurchaseReturn(back, batches);
        if (!controller.save()) {
            state.SkipWithError("the purchase return was not saved");
            return;
        }
    }
}
BENCHMARK(BM_SavePurchaseReturn)->Unit(benchmark::kMicrosecond);

void BM_SaveSalesReturn(benchmark::State& state) {
    if (!fillFixture()) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    DocumentController controller(*dm);
    SaleBackDocument back(*dm);
    // The window's check, without its dialog: nothing to list.
    const auto verify = [&back] {
        QString refusal;
        return back.checkLines(&refusal).isEmpty() && refusal.isEmpty();
    };
    controller.setSaveAction(back.saveAction(controller, verify, {}));
    for (auto _ : state) {
        state.PauseTiming();
        const bool drawn = fillSalesReturn(back);
        state.ResumeTiming();
        if (!drawn || !controller.save()) {
            state.SkipWithError("the sales return was not saved");
            return;
        }
    }
}
BENCHMARK(BM_SaveSalesReturn)->Unit(benchmark::kMicrosecond);

void BM_SaveDocument_Floor(benchmark::State& state) {
    BenchFigures::SaveFloor(state, *dm, DocumentLines);
}
BENCHMARK(BM_SaveDocument_Floor)->Unit(benchmark::kMicrosecond);

// The checks alone, as the check command runs them on a 50-line return.
void BM_CheckPurchaseReturn(benchmark::State& state) {
    const QStringList batches = fillFixture() ? batchLines() : QStringList();
    if (batches.size() != DocumentLines) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    ComeInBackDocument back(*dm);
    fillPurchaseReturn(back, batches);
    for (auto _ : state) {
        if (!back.stockShortages().isEmpty()) {
            state.SkipWithError("the purchase return was found short");
            return;
        }
    }
}
BENCHMARK(BM_CheckPurchaseReturn)->Unit(benchmark::kMicrosecond);

void BM_CheckSalesReturn(benchmark::State& state) {
    SaleBackDocument back(*dm);
    if (!fillFixture() || !fillSalesReturn(back)) {
        state.SkipWithError("the fixture was not filled");
        return;
    }
    for (auto _ : state) {
        QString refusal;
        if (!back.checkLines(&refusal).isEmpty() || !refusal.isEmpty()) {
            state.SkipWithError("the sales return did not pass its check");
            return;
        }
    }
}
BENCHMARK(BM_CheckSalesReturn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchFigures::RunOnAccountSet(
        argc, argv, dm, [](const BenchFigures::FigureReporter& reporter, const char* backend) {
            const double floor = reporter.figure("BM_SaveDocument_Floor");
            for (const auto& [name, label] : {std::pair{"BM_SavePurchaseReturn", "purchase"},
                                              std::pair{"BM_SaveSalesReturn", "sales"}}) {
                const double save = reporter.figure(name);
                if (save > 0 && floor > 0)
                    std::printf(
                        "%s: 50-line %s return through the controller %.2f ms, floor %.2f ms, "
                        "ratio %.2f (goal <= 2)\n",
                        backend, label, save / 1000, floor / 1000, save / floor);
            }
            const double checkBack = reporter.figure("BM_CheckPurchaseReturn");
            const double checkSale = reporter.figure("BM_CheckSalesReturn");
            if (checkBack > 0 && checkSale > 0)
                std::printf(
                    "%s: checking a 50-line return over 200,000 stock lines: purchase %.3f ms, "
                    "sales %.3f ms\n",
                    backend, checkBack / 1000, checkSale / 1000);
        });
}
