// Speed of restoring a PostgreSQL account set from its backup: 100,000 sales
// bills with 300,000 stock lines, backed up with the program's backup and
// restored onto the set. Run with SALES_TEST_BACKEND=postgresql (pg_virtualenv
// gives a server); SALES_BENCH_SCALE=10 runs a tenth of them.
#include "BenchFigures.h"
#include "BenchSalesBills.h"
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
    return BenchSalesBills::Fill(dm, bills) && BenchFigures::SettleAfterFill(dm);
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
