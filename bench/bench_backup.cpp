// Backing up and restoring a large SQLite account set: 1,000,000 stock-ledger rows.
#include "core/maintenance/DatabaseMaintenance.h"
#include "core/platform/PublicDBUnit.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The recursive CTE counts i from 1 to this value, one ledger row for each i.
constexpr int LedgerRows = 1000000;

// One statement fills the ledger, so setting up takes seconds, not minutes.
bool fillLedger(TdmPublic& dm) {
    // Rows are grouped five per PID/WholeNo by i/5, with quantity −(i%7)−1; for example, i = 12
    // gives PID 2, PlaceID 1, DuctID 13, SNumber −6, CostMoney 61.5 and TotMoney 87.75. Because i
    // starts at 1, group 0 holds only four rows.
    const QString fill =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, itemNo, RecDate, Remark, CUnit, "
            "SNumber, UPrice, "
            "Rebate, TaxRate, CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, cBatch, "
            "BatDate, "
            "StrikeFlag) "
            "SELECT i / 5, 1 + i % 2, 1 + i % 5000, 'item' || (i % 5), '2024-01-01 00:00:00', "
            "'销售出库', '个', "
            "-(i % 7) - 1, 12.5, 1, 0.17, 10.25, 10.25 * (i % 7 + 1), 14.625 * (i % 7 + 1), 1, i / "
            "5, "
            "'XS-' || (i / 5), 'B' || (i % 100), '2025-01-01 00:00:00', 0 FROM n")
            .arg(LedgerRows);
    // The million-row insert runs in a single transaction and is committed only if ExecSql
    // succeeded.
    TransactionGuard guard(dm.acnDB);
    return dm.ExecSql(fill) && guard.commit();
}

} // namespace

// Builds and fills the set once, runs the registered backup benchmark, then times one more backup
// and a restore of that backup outside the benchmark library.
int main(int argc, char** argv) {
    QTemporaryDir home;
    // The home folder and the backend must be set before the application and the set are opened.
    qputenv("SALES_HOME", home.path().toUtf8());
    qputenv("SALES_TEST_BACKEND", "sqlite");
    QCoreApplication app(argc, argv);

    TdmPublic dm;
    TestDatabase db;
    QString error;
    if (!db.openWithSchema(dm, &error) || !fillLedger(dm)) {
        std::fprintf(stderr, "cannot prepare the account set: %s\n", qPrintable(error));
        return 1;
    }
    // The benchmark, the later backup and the restore all use this one path.
    const QString target = DatabaseMaintenance::backupFolder(dm) +
                           DatabaseMaintenance::proposedBackupName(QDate::currentDate());

    // Three iterations of wall-clock time, reported in seconds.
    benchmark::RegisterBenchmark(
        "BackupSqlite/1000000_TabStoreDuct_rows",
        [&](benchmark::State& state) {
            for (auto _ : state) {
                DatabaseMaintenance maintenance(dm);
                if (!maintenance.backup(target))
                    state.SkipWithError(qPrintable(maintenance.lastError()));
            }
            // Size of the file left at the target, recorded once after the iterations.
            state.counters["MB"] = double(QFile(target).size()) / (1024.0 * 1024.0);
        })
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    QElapsedTimer timer;
    timer.start();
    DatabaseMaintenance maintenance(dm);
    const bool done = maintenance.backup(target);
    std::printf("backup of %d TabStoreDuct rows on SQLite: %.2f s (goal under 10 s)%s\n",
                LedgerRows, double(timer.nsecsElapsed()) / 1e9, done ? "" : " FAILED");
    // The restore writes every page back into the open file in one transaction.
    timer.restart();
    // Only the Restored result counts as success.
    const bool restored =
        maintenance.restore(target) == DatabaseMaintenance::RestoreResult::Restored;
    std::printf("restore of %d TabStoreDuct rows on SQLite: %.2f s%s\n", LedgerRows,
                double(timer.nsecsElapsed()) / 1e9, restored ? "" : " FAILED");
    // Returns 0 only when both the final backup and the restore succeeded.
    return done && restored ? 0 : 1;
}
