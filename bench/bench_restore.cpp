// Speed of restoring a PostgreSQL account set from its backup: 100,000 sales
// bills with 300,000 stock lines, backed up with the program's backup and
// restored onto the set. Run with SALES_TEST_BACKEND=postgresql (pg_virtualenv
// gives a server); SALES_BENCH_SCALE=10 runs a tenth of them.
#include "BenchFigures.h"
#include "core/maintenance/DatabaseMaintenance.h"
#include "core/platform/PublicDBUnit.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

bool fill(TdmPublic& dm, int bills) {
    TransactionGuard guard(dm.acnDB);
    const QVariantList count{bills};
    bool ok =
        guard.begun() &&
        dm.ExecSql(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) WITH "
                     "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "SELECT 1000 + i, 'P' || CAST(i AS TEXT), '商品' || CAST(i AS TEXT), '1', "
                     "'个' FROM n")) &&
        dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, WholeNo, "
                     "AuditFlag, RecNum, Remark) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                     "i + 1 FROM n WHERE i < ?) SELECT 100000 + i, 'XS-' || CAST(i AS TEXT), "
                     "'2024-03-10 00:00:00', 2, 1, 100000 + i, 1, 30, '' FROM n"),
                   count) &&
        dm.ExecSql(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, "
                     "SNumber, UPrice, TotMoney, PriorSubID, WinFlag, WholeNo, BillNo, batrefID, "
                     "batrefNum, StrikeFlag) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i "
                     "+ 1 FROM n WHERE i < ? * 3 - 1) SELECT 100001 + i / 3, 1, 1001 + i % 1000, "
                     "'2024-03-10 00:00:00', '销售出货', '个', -1, 10, -10, -1, 1, 100001 + i / 3, "
                     "'XS', -1, 0, 0 FROM n"),
                   count);
    return ok && guard.commit() && BenchFigures::SettleAfterFill(dm);
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    TdmPublic& dm = session.dm;
    if (dm.acnDB.backend() != Backend::PostgreSQL) {
        std::fprintf(stderr, "set SALES_TEST_BACKEND=postgresql\n");
        return 1;
    }
    const int scale = std::max(1, qEnvironmentVariableIntValue("SALES_BENCH_SCALE"));
    const int bills = 100000 / scale;
    if (!fill(dm, bills)) {
        std::fprintf(stderr, "filling failed: %s\n", qPrintable(dm.qryCom1.lastErrorText()));
        return 1;
    }
    const QString file = session.filePath(S("bench.DAT"));
    QElapsedTimer timer;
    timer.start();
    DatabaseMaintenance maintenance(dm);
    if (!maintenance.backup(file)) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(maintenance.lastError()));
        return 1;
    }
    std::printf("postgresql: backup of %d bills with %d stock lines in %.2f s (%.1f MB)\n", bills,
                bills * 3, timer.nsecsElapsed() / 1e9, QFileInfo(file).size() / 1e6);
    // Three restores: the first also warms the server's caches.
    double best = 0;
    for (int run = 1; run <= 3; ++run) {
        timer.restart();
        const auto result = maintenance.restore(file);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (result != DatabaseMaintenance::RestoreResult::Restored) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(maintenance.lastError()));
            return 1;
        }
        best = run == 1 ? seconds : std::min(best, seconds);
        std::printf("postgresql: restore %d of %d bills in %.2f s\n", run, bills, seconds);
    }
    DataQuery check(dm.acnDB);
    check.run(S("SELECT COUNT(*) FROM TabStoreDuct"), {}, 1);
    std::printf("postgresql: restore of %d bills with %lld stock lines: best %.2f s\n", bills,
                check.int64(0), best);
    return 0;
}
