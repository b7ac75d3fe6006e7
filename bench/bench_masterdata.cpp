// Speed of the master-data windows on the backend named by SALES_TEST_BACKEND
// ("sqlite" or "postgresql"): the product window opening over 100,000
// products and 1,000,000 stock lines (its tree, first page and footer sums),
// an Excel import of 10,000 clients, and a client added with the client
// window open over 50,000 clients until the window stands on its row.

#include "BenchFigures.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/Client.h"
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

// Products get IDs 1 to 100,000, with even IDs in category 1001 and odd IDs in 1002.
constexpr int Products = 100000;
// Stock row i (0 to 999,999) belongs to product i % 100,000 + 1, so each product has 10 rows.
// Every 50th row has StrikeFlag 1.
constexpr int StockLines = 1000000;
constexpr int ImportedClients = 10000;
// The client window lists this many clients before the two adds.
constexpr int ListedClients = 50000;

TdmPublic* dm = nullptr;

// main calls this once, before any timing. The statements chain with &&, and ANALYZE runs last so
// queries see statistics for the new rows.
bool fill() {
    std::fprintf(stderr, "filling %d products with %d stock lines...\n", Products, StockLines);
    // The two categories sit under parent 1. Products point at them through TypeID as text.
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
    // The timer starts before the window is built, so the opening time includes construction and
    // the first page.
    QElapsedTimer timer;
    timer.start();
    // The window lives on the stack and closes on return, so every call opens a new one.
    TFrm_Product window;
    *rows = window.grid->rows();
    // This opening time is taken before any events run. The footer time below counts from the same
    // start and so includes it.
    const double opened = timer.nsecsElapsed() / 1e6;
    if (withFooters) {
        // The loop spins the event loop until the grid has no footers pending. When withFooters is
        // null, the function returns without waiting.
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
    // The counter shows the first-page rows of the last of the three opens.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenProductWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

double importClients(const QString& path, bool* ok) {
    RecordingPrompt prompt;
    QElapsedTimer timer;
    timer.start();
    *ok = ClientStore::ImportClients(*dm, path);
    // nsecsElapsed divided by 1e6 gives milliseconds. The import's result goes out through ok.
    return timer.nsecsElapsed() / 1e6;
}

// 50,000 clients numbered K00001.. in the root category.
bool fillClients() {
    // IDs run from 100,001 to 150,000. ClientNO drops the leading 1 of 100000 + i, so i = 1 gives
    // K00001 and i = 50,000 gives K50000.
    return dm->ExecSql(
        QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, classID) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "?) SELECT 100000 + i, 'K' || SUBSTR(CAST(100000 + i AS TEXT), 2), "
                       "'客户' || CAST(i AS TEXT), 0, 0 FROM n"),
        {ListedClients});
}

// A client written as the record editor writes one, then the window's reload
// onto it; the time of both in ms, the row it landed on in `row`.
double addClient(TFrm_client& window, int serial, const QString& number, int* row) {
    QElapsedTimer timer;
    timer.start();
    // IDs of 900,001 and up lie above those of the 50,000 filled clients.
    const QString id = QString::number(900000 + serial);
    const bool saved = dm->ExecSql(
        QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, classID) VALUES "
                       "(?, ?, ?, 0, 0)"),
        {id.toLongLong(), number, QStringLiteral("新客户%1").arg(serial)});
    // The timer covers both the insert and the reload, as a user waits for both.
    window.ReloadAndLocate(id);
    const double took = timer.nsecsElapsed() / 1e6;
    *row = saved && window.grid->currentId() == id ? window.grid->currentIndex().row() : -1;
    return took;
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    // Only WriteXlsFixture fills this, with the reason the workbook could not be written.
    QString error;
    if (!fill()) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = session.backend();
    int rows = 0;
    double withFooters = 0;
    // This one open also waits for the footers. It runs outside the benchmark library, so it
    // measures a first open.
    const double opened = openProductWindow(&rows, &withFooters);
    std::printf("%s: product window over %d products and %d stock lines opens in %.1f ms "
                "(%d rows on its first page; goal < 500 ms on SQLite), footers filled after "
                "%.1f ms\n",
                backend, Products, StockLines, opened, rows, withFooters);

    // The header row names two columns. Each data row leaves its first cell empty and fills the
    // other ten.
    QList<QVariantList> sheet{{QStringLiteral("客户编号"), QStringLiteral("客户名称")}};
    // i runs from 1 to 10,000, giving one data row per imported client.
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
    // The 50,000 clients are added after the import, so the client window opens over them and the
    // imported clients too.
    if (!fillClients()) {
        std::fprintf(stderr, "filling the clients failed\n");
        return 1;
    }
    {
        // The window lives in this block and closes before the registered benchmarks run.
        TFrm_client clients;
        int row = -1;
        // In string order, K25000A falls between K25000 and K25001, halfway through K00001 to
        // K50000. K99999 comes after every filled number.
        const double middle = addClient(clients, 1, QStringLiteral("K25000A"), &row);
        std::printf("%s: client added in the middle of %d with the client window open, window on "
                    "its row %d after %.1f ms%s (goal < 300 ms)\n",
                    backend, ListedClients, row, middle, row > 0 ? "" : " FAILED");
        const double last = addClient(clients, 2, QStringLiteral("K99999"), &row);
        std::printf("%s: client added at the end, window on its row %d after %.1f ms%s (goal < "
                    "300 ms)\n",
                    backend, row, last, row > 0 ? "" : " FAILED");
    }
    // The registered product-window benchmark runs last, after the one-off figures above.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
