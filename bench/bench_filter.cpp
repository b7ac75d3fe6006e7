// Speed of the filter dialog's line page on the backend named by
// SALES_TEST_BACKEND ("sqlite" or "postgresql"): page 1 ("销售单明细查询")
// by product name over the report benchmarks' account set (100,000 sales
// bills holding 1,000,000 stock lines), the list's first screen (first 100
// rows) and its footer figures, as the list window asks for them.

#include "BenchReports.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/DBQryFilter.h"
#include "masterdata/DBQryPages.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

TdmPublic* dm = nullptr;

// The list window's first screen of mode 14 under a filter: its rows and its
// footer figures over the same bound condition.
bool firstScreen(const QryFilter& filter, int* rows) {
    const QString from =
        QStringLiteral(" FROM tabSales LEFT JOIN tabClient ON tabClient.ID = tabSales.ClientID AND "
                       "tabClient.CSFlag = 0 LEFT JOIN tabMan ON tabMan.ManID = tabSales.ManID "
                       "LEFT JOIN tabPlace ON tabPlace.ID = tabSales.PlaceID WHERE (") +
        filter.condition.mid(6) + QLatin1Char(')');
    DataQuery page(dm->acnDB);
    if (!TdmPublic::ExecQuery(page,
                              QStringLiteral("SELECT tabSales.SaleID, tabSales.SaleNO, "
                                             "tabClient.ClientName, tabSales.SaleTime, "
                                             "tabSales.RecNum, tabPlace.PlaceName") +
                                  from + QStringLiteral(" ORDER BY tabSales.SaleID LIMIT 100"),
                              filter.values, 1))
        return false;
    *rows = 0;
    while (!page.eof()) {
        ++*rows;
        page.next();
    }
    DataQuery footer(dm->acnDB);
    return TdmPublic::ExecQuery(
        footer, QStringLiteral("SELECT COUNT(*), SUM(tabSales.RecNum)") + from, filter.values, 1);
}

QryFilter pageOneByName(const QString& name) {
    const QryPage& page = *QryPages::find(1);
    QList<QryInput> inputs(page.conditions.size());
    inputs[0].ticked = true;
    inputs[0].text = name;
    return BuildQryFilter(page, inputs);
}

void BM_PageOne_ProductName(benchmark::State& state, const char* pattern) {
    const QryFilter filter = pageOneByName(QString::fromUtf8(pattern));
    int rows = 0;
    for (auto _ : state) {
        if (!firstScreen(filter, &rows))
            state.SkipWithError("the list query failed");
    }
    state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_PageOne_ProductName, one_product, "商品4711")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageOne_ProductName, many_products, "商品47%")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageOne_ProductName, no_product, "无此商品")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    if (!BenchReports::Fill(*dm)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = session.backend();
    // The first screen a user waits for once, after the dialog closes.
    int rows = 0;
    QElapsedTimer timer;
    timer.start();
    const bool ok = firstScreen(pageOneByName(QStringLiteral("商品4711")), &rows);
    std::printf("%s: page 1 by product name over 1,000,000 stock lines, first screen %.1f ms "
                "(%d rows%s; goal < 1000 ms)\n",
                backend, timer.nsecsElapsed() / 1e6, rows, ok ? "" : ", FAILED");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
