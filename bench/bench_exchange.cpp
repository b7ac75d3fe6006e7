// Speed of the data exchange on the backend named by SALES_TEST_BACKEND
// ("sqlite" or "postgresql"): a business file made from 100,000 sales bills
// with 300,000 stock lines, and that file imported, all or nothing, into a set
// that lacks those bills. SALES_BENCH_SCALE=10 runs a tenth of them. Then
// base files whose 10,000 product types form a ring or a chain, refused.
#include "BenchFigures.h"
#include "BenchSalesBills.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/CopyEngine.h"
#include "exchange/FileDigest.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <ctime>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

bool fill(TdmPublic& dm, int bills) {
    return BenchSalesBills::Fill(dm, bills) && dm.ExecSql(S("ANALYZE"));
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    TdmPublic& dm = session.dm;
    const int scale = std::max(1, qEnvironmentVariableIntValue("SALES_BENCH_SCALE"));
    const int bills = 100000 / scale;
    if (!fill(dm, bills)) {
        std::fprintf(stderr, "filling failed: %s\n", qPrintable(dm.qryCom1.lastErrorText()));
        return 1;
    }
    const char* backend = session.backend();
    const QString file = session.filePath(S("bench.db"));
    // CPU time beside the wall clock: on a machine shared with other work the
    // wall clock also counts the time this process waited for a core.
    QElapsedTimer timer;
    timer.start();
    std::clock_t cpu = std::clock();
    const auto made =
        CopyEngine::MakeBusinessFile(dm, file, QDate(2024, 3, 10), QDate(2024, 3, 10));
    const double makeSeconds = timer.nsecsElapsed() / 1e9;
    const double makeCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    if (!made.ok) {
        std::fprintf(stderr, "making failed: %s\n", qPrintable(made.reason));
        return 1;
    }
    std::printf("%s: %d bills with %d stock lines exported in %.2f s, CPU %.2f s (%.1f MB; goal "
                "< 5 s)\n",
                backend, bills, bills * 3, makeSeconds, makeCpu, QFileInfo(file).size() / 1e6);
    // The receiving branch lacks the bills, and is settled as a working set
    // would be: the server's clean-up of the rows just removed would else run
    // inside the timed import and hold its locks.
    // It is another set: a set's own file is not imported into it.
    if (!dm.ExecSql(S("UPDATE tabExchangeOrigin SET Identity = 'receiving-branch' WHERE ID = 0")) ||
        !dm.ExecSql(S("DELETE FROM TabStoreDuct")) || !dm.ExecSql(S("DELETE FROM tabSales")) ||
        !dm.ExecSql(S("DELETE FROM tabStorage")) || !BenchFigures::SettleAfterFill(dm)) {
        std::fprintf(stderr, "emptying failed\n");
        return 1;
    }
    if (!dm.ConnectAccessFile(file))
        return 1;
    timer.restart();
    cpu = std::clock();
    const auto imported = CopyEngine::ImportBusinessFile(dm);
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    const double importCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
    dm.acnLocal.close();
    if (!imported.ok) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(imported.reason));
        return 1;
    }
    DataQuery check(dm.acnDB);
    check.run(S("SELECT COUNT(*) FROM TabStoreDuct"), {}, 1);
    std::printf("%s: imported in %.2f s, CPU %.2f s, %lld stock lines now (goal < 10 s)\n", backend,
                importSeconds, importCpu, check.int64(0));
    // Product types 2 to 10001 in a ring, or in a chain under the root: each
    // refused at once, in a message of a few lines.
    const struct {
        const char* shape;
        const char* parent;
    } typeFiles[] = {{"a ring", "CASE WHEN i = 10001 THEN 2 ELSE i + 1 END"}, {"a chain", "i - 1"}};
    for (const auto& types : typeFiles) {
        const QString base = session.filePath(S("base-") + S(types.shape).mid(2) + S(".db"));
        QString why;
        if (!CopyEngine::MakeBaseFile(dm, base).ok || !dm.ConnectAccessFile(base) ||
            !DataQuery(dm.acnLocal)
                 .run(S("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i "
                        "< 10001) INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, "
                        "remark) SELECT i, ") +
                          S(types.parent) + S(", 'c' || i, '' FROM n"),
                      {}, 0) ||
            !FileDigest::write(dm.acnLocal, ExchangeFiles::FileKind::Base, &why)) {
            std::fprintf(stderr, "making the base file failed: %s\n", qPrintable(why));
            return 1;
        }
        timer.restart();
        cpu = std::clock();
        const auto refused = CopyEngine::ImportBaseFile(dm);
        const double refusedSeconds = timer.nsecsElapsed() / 1e9;
        const double refusedCpu = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        dm.acnLocal.close();
        if (refused.ok) {
            std::fprintf(stderr, "%s of product types was imported\n", types.shape);
            return 1;
        }
        std::printf("%s: %s of 10,000 product types refused in %.3f s, CPU %.3f s, in %lld "
                    "characters (goal < 1 s)\n",
                    backend, types.shape, refusedSeconds, refusedCpu,
                    qlonglong(refused.reason.size()));
    }
    return 0;
}
