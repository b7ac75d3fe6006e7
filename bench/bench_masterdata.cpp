// Speed of the master-data windows on the backend named by SALES_TEST_BACKEND
// ("sqlite" or "postgresql"): the product window opening over 100,000
// products and 1,000,000 stock lines (its tree, first page and footer sums),
// and an Excel import of 10,000 clients.

#include "BenchFigures.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/ClientStore.h"
#include "masterdata/MasterGrid.h"
#include "masterdata/Product.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"
#include "support/XlsFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Products = 100000;
constexpr int StockLines = 1000000;
constexpr int ImportedClients = 10000;

TdmPublic* dm = nullptr;

bool fill() {
    std::fprintf(stderr, "filling %d products with %d stock lines...\n", Products, StockLines);
    return dm->ExecSql(QStringLiteral("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) "
                                      "VALUES (1001, 1, '五金'), (1002, 1, '电料')")) &&
           dm->ExecSql(
               QStringLiteral(
                   "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, SellPrice, "
                   "CostPrice, UpLimit, LowLimit, SafeNum, DuctClass) "
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "SELECT i, 'P' || CAST(100000 + i AS TEXT), '商品' || CAST(i AS TEXT), "
                   "CASE WHEN i % 2 = 0 THEN '1001' ELSE '1002' END, '个', 12.5, 8, 100, 1, 5, 0 "
                   "FROM n"),
               {Products}) &&
           dm->ExecSql(
               QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, "
                              "StrikeFlag) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                              "FROM n WHERE i < ?) SELECT i, 1, i % ? + 1, 3, 0, "
                              "CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END FROM n"),
               {StockLines - 1, Products}) &&
           dm->ExecSql(QStringLiteral("ANALYZE"));
}

// The window as a user opens it: its first page shows; the footers (count,
// sums, the stock of every product) follow when the event loop runs.
double openProductWindow(int* rows, double* withFooters = nullptr) {
    QElapsedTimer timer;
    timer.start();
    TFrm_Product window;
    *rows = window.grid->rows();
    const double opened = timer.nsecsElapsed() / 1e6;
    if (withFooters) {
        while (window.grid->footersPending())
            QCoreApplication::processEvents();
        *withFooters = timer.nsecsElapsed() / 1e6;
    }
    return opened;
}

void BM_OpenProductWindow(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state)
        openProductWindow(&rows);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenProductWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

double importClients(const QString& path, bool* ok) {
    RecordingPrompt prompt;
    QElapsedTimer timer;
    timer.start();
    *ok = ClientStore::ImportClients(*dm, path);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    QString error;
    if (!fill()) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = session.backend();
    int rows = 0;
    double withFooters = 0;
    const double opened = openProductWindow(&rows, &withFooters);
    std::printf("%s: product window over %d products and %d stock lines opens in %.1f ms "
                "(%d rows on its first page; goal < 500 ms on SQLite), footers filled after "
                "%.1f ms\n",
                backend, Products, StockLines, opened, rows, withFooters);

    QList<QVariantList> sheet{{QStringLiteral("客户编号"), QStringLiteral("客户名称")}};
    for (int i = 1; i <= ImportedClients; ++i)
        sheet << QVariantList{QVariant(),
                              QStringLiteral("导入客户%1").arg(i),
                              QStringLiteral("联系人"),
                              QStringLiteral("经理"),
                              QStringLiteral("010-%1").arg(i),
                              QVariant(),
                              QStringLiteral("北京市海淀区%1号").arg(i),
                              QStringLiteral("送货地址"),
                              QStringLiteral("A"),
                              5000.0,
                              0.95};
    const QString path = session.filePath(QStringLiteral("clients.xls"));
    if (!WriteXlsFixture(path, sheet, &error)) {
        std::fprintf(stderr, "no workbook: %s\n", qPrintable(error));
        return 1;
    }
    bool imported = false;
    const double took = importClients(path, &imported);
    std::printf("%s: import of %d clients from Excel in %.1f ms (%s; goal < 20 s on SQLite)\n",
                backend, ImportedClients, took, imported ? "ok" : "FAILED");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
