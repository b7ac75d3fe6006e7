// Speed of the production windows' rules on the backend named by
// SALES_TEST_BACKEND ("sqlite" or "postgresql"), over 1,000,000 stock lines
// of 10,000 products in 5 warehouses: a production bill of a product whose
// bill of materials has 50 materials (its save against the floor of the same
// rows written bare, one statement per table, and its stock check alone), and
// a bill of materials of 50 lines saved.

#include "BenchFigures.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/StockOnHand.h"
#include "core/platform/DbConnection.h"
#include "production/PMBillRules.h"
#include "production/ProduceRules.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Every product has 1,000,000 / 10,000 = 100 stock lines, and each warehouse holds 20 of them.
constexpr int Products = 10000;
constexpr int Places = 5;
constexpr int StockLines = 1000000;
// These are the materials of P1's bill of materials: products 2 to 51, one of each per P1.
constexpr int Materials = 50;

// This is the session handed to RunOnAccountSet in main. Every benchmark here reads and writes
// through it.
TdmPublic* dm = nullptr;

bool fill() {
    // Every benchmark calls fill first and skips itself when the fill answers false.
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
               BenchFigures::SettleAfterFill(*dm);
    });
}

// A new bill of one P1 in warehouse 1, its materials built.
void prepare(ProduceDocument& bill) {
    // The bill is cleared to today, so a bill reused by the stock check starts out empty. Taking
    // P1 reads its 50 materials, which BM_ProductionSave checks.
    bill.clear(QDate::currentDate());
    bill.header.PlaceId = QStringLiteral("1");
    bill.header.PlaceName = QStringLiteral("主仓库");
    bill.header.StepName = QStringLiteral("装配");
    bill.header.ManId = QStringLiteral("M1");
    bill.header.QuantityText = QStringLiteral("1");
    bill.takeProduct(QStringLiteral("P1"));
}

// Run before the saves, which draw the warehouse's materials down.
void BM_ProductionStockCheck(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    ProduceDocument bill(*dm);
    prepare(bill);
    for (auto _ : state) {
        // A non-empty answer lists shortages. The check is repeated with nothing saved in between,
        // so every pass reads the same stock.
        if (!bill.CheckStock().isEmpty()) {
            state.SkipWithError("the warehouse was short");
            return;
        }
    }
}
BENCHMARK(BM_ProductionStockCheck)->Unit(benchmark::kMicrosecond);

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
        // Timing is paused while the traffic deltas are added up, so the counting does not count
        // against the save.
        state.PauseTiming();
        roundTrips += dm->acnDB.traffic().roundTrips() - before.roundTrips();
        statements += dm->acnDB.traffic().executed - before.executed;
        state.ResumeTiming();
    }
    // These are averages per iteration. They are printed in main beside the floor of 9 round
    // trips.
    state.counters["round_trips"] = double(roundTrips) / double(state.iterations());
    state.counters["statements"] = double(statements) / double(state.iterations());
}
BENCHMARK(BM_ProductionSave)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ProductionFloor(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    // The rows the save writes, the bare way: counters, bill, invoicing row,
    // the 51 stock rows (each material out of its oldest batch), the batches'
    // issued quantities, stock on hand and cost prices, one statement each.
    DataQuery batches(dm->acnDB);
    // The lowest ID per material in warehouse 1 is its oldest incoming batch, the first one the
    // fill wrote. Products 2 to 51 should give 50 rows.
    if (!TdmPublic::ExecQuery(batches,
                              QStringLiteral("SELECT DuctID, MIN(ID) FROM TabStoreDuct WHERE "
                                             "PlaceID = 1 AND DuctID BETWEEN 2 AND ? AND "
                                             "batrefID = -1 GROUP BY DuctID ORDER BY DuctID"),
                              {Materials + 1}, 1)) {
        state.SkipWithError("no batches");
        return;
    }
    QList<std::pair<qlonglong, qlonglong>> drawn; // material, batch
    for (; !batches.eof(); batches.next())
        drawn.append({batches.int64(0), batches.int64(1)});
    batches.close();
    if (drawn.size() != Materials) {
        state.SkipWithError("no batches");
        return;
    }
    // Bare QSqlQuery objects on the same connection are prepared once, outside the loop, so each
    // iteration pays only for execution.
    const QSqlDatabase db = dm->acnDB.database();
    QSqlQuery counters(db);
    // One statement raises both counters together.
    counters.prepare(
        QStringLiteral("UPDATE TabAuthor SET AuthorNum = AuthorNum + 1 WHERE ID IN (0, 27)"));
    QSqlQuery work(db);
    work.prepare(QStringLiteral(
        "INSERT INTO TabWork (WorkNo, WrokData, WorkProduceId, ProductId, ColorStr, WNumber, "
        "ManId, WorkPay, PlaceId, Remark, IsWork, WholeNo, StrikeFlag) VALUES (?, '2024-03-01', "
        "1, 'P1', '', 1, 'M1', 1.5, 1, '', 0, ?, 0)"));
    QSqlQuery invoicing(db);
    invoicing.prepare(QStringLiteral(
        "INSERT INTO TabInvoiceManage (BillNo, iDate, iClient, iProduct, iMoney, remark, "
        "wholeNo, formFlag) VALUES (?, '2024-03-01', -1, 1, 1.5, '员工 【李四】生产商品', ?, 5)"));
    // There are 51 rows: 50 materials and then P1 itself. Each row has 8 placeholders, so one
    // iteration binds 408 values.
    QStringList stockRows;
    for (int i = 0; i <= Materials; ++i)
        stockRows << QStringLiteral("(?, 6, 1, ?, '2024-03-01', '商品组装', ?, 3, 1, 0, 3, ?, ?, "
                                    "-1, ?, ?, '个', ?)");
    QSqlQuery stock(db);
    stock.prepare(QStringLiteral("INSERT INTO TabStoreDuct (PID, WinFlag, PlaceID, DuctID, "
                                 "RecDate, Remark, SNumber, UPrice, Rebate, TaxRate, CostPrice, "
                                 "CostMoney, TotMoney, PriorSubID, WholeNo, BillNo, CUnit, "
                                 "batrefID) VALUES ") +
                  stockRows.join(QStringLiteral(", ")));
    QString issuedCases;
    QString storageRows;
    QString costCases;
    QStringList ids;
    // The batch and material IDs are fixed for the run, so they are written into the statements as
    // text rather than bound.
    for (const auto& [material, batch] : drawn) {
        issuedCases += QStringLiteral(" WHEN %1 THEN 1").arg(batch);
        ids << QString::number(batch);
        storageRows += QStringLiteral("(1, %1, -1), ").arg(material);
        costCases += QStringLiteral(" WHEN %1 THEN 3").arg(material);
    }
    QSqlQuery issued(db);
    issued.prepare(QStringLiteral("UPDATE TabStoreDuct SET batrefNum = batrefNum + CASE ID") +
                   issuedCases + QStringLiteral(" END WHERE ID IN (") +
                   ids.join(QStringLiteral(", ")) + QStringLiteral(")"));
    QSqlQuery storage(db);
    // This is one upsert for all 51 rows. Each material's on-hand count drops by 1, and P1's rises
    // by 1.
    storage.prepare(QStringLiteral("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES ") +
                    storageRows +
                    QStringLiteral("(1, 1, 1) ON CONFLICT (PlaceID, ProductID) DO "
                                   "UPDATE SET SNumber = tabStorage.SNumber + "
                                   "excluded.SNumber"));
    QSqlQuery cost(db);
    // P1's cost becomes 150, which is 50 materials at 3 each. Every material stays at 3. The range
    // 1 to 51 covers exactly the rows that the CASE names.
    cost.prepare(QStringLiteral("UPDATE tabProduct SET CostPrice = CASE ID WHEN 1 THEN 150") +
                 costCases + QStringLiteral(" END WHERE ID BETWEEN 1 AND %1").arg(Materials + 1));
    const Backend backend = dm->acnDB.backend();
    // Each pass takes the next number, so the bills read FLOOR-900000001, FLOOR-900000002 and so
    // on. No two iterations write the same number.
    qlonglong wholeNo = 900000000;
    for (auto _ : state) {
        ++wholeNo;
        const QString number = QStringLiteral("FLOOR-%1").arg(wholeNo);
        // Begin, seven statements and commit make the 9 round trips that main prints as the floor.
        bool ok = dm->acnDB.beginTransaction() && counters.exec();
        work.bindValue(0, number);
        work.bindValue(1, SqlDialect::bindable(wholeNo, backend));
        ok = ok && work.exec();
        invoicing.bindValue(0, number);
        invoicing.bindValue(1, SqlDialect::bindable(wholeNo, backend));
        ok = ok && invoicing.exec();
        int position = 0;
        // The order of the values matches the placeholders: PID, DuctID, SNumber, CostMoney,
        // TotMoney, WholeNo, BillNo, batrefID. A material row takes out 1 at -3 from its batch.
        // P1's row puts in 1 at 150, with no batch.
        for (int i = 0; i <= Materials; ++i) {
            const bool product = i == Materials;
            const QVariantList values{SqlDialect::bindable(wholeNo, backend),
                                      product ? 1 : drawn[i].first,
                                      product ? 1 : -1,
                                      product ? 150 : -3,
                                      product ? 150 : -3,
                                      SqlDialect::bindable(wholeNo, backend),
                                      number,
                                      product ? -1 : drawn[i].second};
            for (const QVariant& value : values)
                stock.bindValue(position++, value);
        }
        ok = ok && stock.exec() && issued.exec() && storage.exec() && cost.exec();
        // The commit comes first in the expression, so it runs even when a step failed. The
        // iteration still counts as failed in that case.
        ok = dm->acnDB.commitTransaction() && ok;
        if (!ok) {
            state.SkipWithError("the floor rows were not written");
            return;
        }
    }
}
BENCHMARK(BM_ProductionFloor)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_BillOfMaterialsSave(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("no ledger");
        return;
    }
    // The number is raised before use, so the 100 iterations save bills for products P1001 to
    // P1100, each one a different product.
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
            // The benchmarks are registered in microseconds, so each figure is divided by 1000 for
            // milliseconds. A figure of zero or less leaves its line out.
            const double save = reporter.figure("BM_ProductionSave");
            const double floor = reporter.figure("BM_ProductionFloor");
            const double check = reporter.figure("BM_ProductionStockCheck");
            const double materials = reporter.figure("BM_BillOfMaterialsSave");
            // The goal is that the full save takes at most twice the bare rows of the floor. For
            // example, 3 ms against 1.5 ms gives a ratio of 2.
            if (save > 0 && floor > 0)
                std::printf("%s: production bill of a 50-material product %.2f ms, floor of the "
                            "same rows %.2f ms, ratio %.2f (goal <= 2); CPU %.2f ms, floor "
                            "%.2f ms; %.0f statements, %.0f round trips per save (floor 9)\n",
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
