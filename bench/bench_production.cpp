// Speed of the production windows' rules on the backend named by
// SALES_TEST_BACKEND ("sqlite" or "postgresql"), over 1,000,000 stock lines
// of 10,000 products in 5 warehouses: a production bill of a product whose
// bill of materials has 50 materials (its save against the floor of its 51
// stock rows in one bare insert, and its stock check alone), and a bill of
// materials of 50 lines saved.

#include "BenchFigures.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/StockOnHand.h"
#include "production/PMBillRules.h"
#include "production/ProduceRules.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Products = 10000;
constexpr int Places = 5;
constexpr int StockLines = 1000000;
constexpr int Materials = 50;

TdmPublic* dm = nullptr;

bool fill() {
    return BenchFigures::FillOnce(StockLines, [] {
        using BenchFigures::Exec;
        return Exec(*dm, QStringLiteral("INSERT INTO tabPlace (ID, PlaceNo, PlaceName) VALUES "
                                        "(3, '003', '3号仓库'), (4, '004', '4号仓库'), (5, "
                                        "'005', '5号仓库')")) &&
               Exec(*dm,
                    QStringLiteral(
                        "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, "
                        "CostPrice) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                        "n WHERE i < ?) SELECT i, 'P' || CAST(i AS TEXT), '商品' || CAST(i AS "
                        "TEXT), '1001', '个', 3 FROM n"),
                    {Products}) &&
               // Incoming batches of 10 of every product in every warehouse.
               Exec(
                   *dm,
                   QStringLiteral(
                       "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, UPrice, "
                       "CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag, "
                       "batrefID, batrefNum) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT "
                       "i + 1 FROM n WHERE i < ?) SELECT i + 1, (i / ?) % ? + 1, i % ? + 1, ?, 10, "
                       "3, 3, 30, 30, 0, i + 1, 'JH-' || CAST(i + 1 AS TEXT), 0, -1, 0 FROM n"),
                   {StockLines - 1, Products, Places, Products, QDate(2024, 1, 1)}) &&
               RebuildStockOnHand(*dm) &&
               Exec(*dm,
                    QStringLiteral("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, "
                                   "WorkPiece, ProductGroupId) VALUES ('装配', 1, 1.5, 'P1')")) &&
               Exec(*dm, QStringLiteral("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES "
                                        "('M1', '0', '李四')")) &&
               Exec(*dm, QStringLiteral("INSERT INTO TabGroupMaterial (MaterialNo, "
                                        "MaterialGroup, WholeNo, ProductId) VALUES ('WL-P1', "
                                        "'P1料', 1, 'P1')")) &&
               Exec(*dm,
                    QStringLiteral(
                        "INSERT INTO TabGroupMaterielGroup (MaterielGroupId, MaterielId, "
                        "MaterielNumber, WholeNo) WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL "
                        "SELECT i + 1 FROM n WHERE i < ?) SELECT (SELECT MaterialID FROM "
                        "TabGroupMaterial WHERE ProductId = 'P1'), i, 1, i FROM n"),
                    {Materials + 1}) &&
               Exec(*dm, QStringLiteral("ANALYZE"));
    });
}

// A new bill of one P1 in warehouse 1, its materials built.
void prepare(ProduceDocument& bill) {
    bill.clear(QDate::currentDate());
    bill.header.PlaceId = QStringLiteral("1");
    bill.header.PlaceName = QStringLiteral("主仓库");
    bill.header.StepName = QStringLiteral("装配");
    bill.header.ManId = QStringLiteral("M1");
    bill.header.QuantityText = QStringLiteral("1");
    bill.takeProduct(QStringLiteral("P1"));
}

void BM_ProductionSave(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    qint64 roundTrips = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        // The bill as the clerk leaves it before pressing save: product
        // chosen, its materials read.
        state.PauseTiming();
        ProduceDocument bill(*dm);
        prepare(bill);
        if (bill.materials.size() != Materials) {
            state.SkipWithError("the bill of materials was not read");
            return;
        }
        DocumentController controller(*dm);
        const DbConnection::Traffic before = dm->acnDB.traffic();
        state.ResumeTiming();
        if (!controller.run(bill.saveAction(controller, {}, {}))) {
            state.SkipWithError("the save failed");
            return;
        }
        state.PauseTiming();
        roundTrips += dm->acnDB.traffic().roundTrips() - before.roundTrips();
        statements += dm->acnDB.traffic().executed - before.executed;
        state.ResumeTiming();
    }
    state.counters["round_trips"] = double(roundTrips) / double(state.iterations());
    state.counters["statements"] = double(statements) / double(state.iterations());
}
BENCHMARK(BM_ProductionSave)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ProductionFloor(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    BenchFigures::SaveFloor(state, *dm, Materials + 1);
}
BENCHMARK(BM_ProductionFloor)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ProductionStockCheck(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    ProduceDocument bill(*dm);
    prepare(bill);
    for (auto _ : state) {
        if (!bill.CheckStock().isEmpty()) {
            state.SkipWithError("the warehouse was short");
            return;
        }
    }
}
BENCHMARK(BM_ProductionStockCheck)->Unit(benchmark::kMicrosecond);

void BM_BillOfMaterialsSave(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    int product = 1000;
    for (auto _ : state) {
        PMBillDocument bill(*dm);
        bill.clear(QDate::currentDate());
        bill.header.ProductNo = QStringLiteral("P%1").arg(++product);
        bill.header.MaterialGroup = QStringLiteral("物料");
        for (int i = 0; i < Materials; ++i) {
            tagRecPrdt line;
            line.ProductID = QString::number(2000 + i);
            line.Quantity = 1 + i % 3;
            bill.lines.append(line);
        }
        DocumentController controller(*dm);
        if (!controller.run(bill.saveAction(controller, {}))) {
            state.SkipWithError("the save failed");
            return;
        }
    }
}
BENCHMARK(BM_BillOfMaterialsSave)->Unit(benchmark::kMicrosecond)->Iterations(100);

} // namespace

int main(int argc, char** argv) {
    return BenchFigures::RunOnAccountSet(
        argc, argv, dm, [](const BenchFigures::FigureReporter& reporter, const char* backend) {
            const double save = reporter.figure("BM_ProductionSave");
            const double floor = reporter.figure("BM_ProductionFloor");
            const double check = reporter.figure("BM_ProductionStockCheck");
            const double materials = reporter.figure("BM_BillOfMaterialsSave");
            if (save > 0 && floor > 0)
                std::printf("%s: production bill of a 50-material product %.2f ms, floor of its "
                            "51 stock rows %.2f ms, ratio %.2f (goal <= 2); CPU %.2f ms, floor "
                            "%.2f ms; %.0f statements, %.0f round trips per save (floor 3)\n",
                            backend, save / 1000, floor / 1000, save / floor,
                            reporter.timesOf("BM_ProductionSave").cpu / 1000,
                            reporter.timesOf("BM_ProductionFloor").cpu / 1000,
                            reporter.counter("BM_ProductionSave", "statements"),
                            reporter.counter("BM_ProductionSave", "round_trips"));
            if (check > 0)
                std::printf("%s: its stock check over 1,000,000 stock lines %.2f ms (goal < 20 "
                            "ms)\n",
                            backend, check / 1000);
            if (materials > 0)
                std::printf("%s: bill of materials of 50 lines saved %.2f ms (goal < 100 ms)\n",
                            backend, materials / 1000);
        });
}
