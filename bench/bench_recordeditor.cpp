// Speed of the record editor's client page over 100,000 clients on the backend
// named by SALES_TEST_BACKEND ("sqlite" or "postgresql"): one OK of a new
// client runs both duplicate checks (number and name), draws the ID from its
// counter, inserts the client and writes its log row. Goal: under 50 ms on
// SQLite.

#include "BenchFigures.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "masterdata/DBEdit.h"
#include "support/RecordingPrompt.h"

#include <QPushButton>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int Clients = 100000;

TfrmDBEdit* dialog = nullptr;
TdmPublic* module = nullptr;
int added = 0;

// Generates i = 1..Clients with a recursive CTE: i = 1 gives ID 1001, number C1000001 and name
// 客户1, and CSFlag alternates with i % 2. No filled number starts with N, so the final LIKE 'N%'
// count sees only rows the benchmark added.
bool fillClients(TdmPublic& dm) {
    return dm.ExecSql(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, AccountRec) "
            "SELECT 1000 + i, 'C' || CAST(1000000 + i AS VARCHAR(20)), '客户' || CAST(i AS "
            "VARCHAR(20)), i % 2, 0, 0 FROM n"),
        {Clients});
}

// The global added keeps rising across every run the library makes, so each OK gets an unused
// number and name (N1 with 新客户1, N2 with 新客户2, …) and both duplicate checks pass.
void BM_ClientPageOk(benchmark::State& state) {
    for (auto _ : state) {
        ++added;
        dialog->setFieldText(QStringLiteral("ClientNO"), QStringLiteral("N%1").arg(added));
        dialog->setFieldText(QStringLiteral("ClientName"), QStringLiteral("新客户%1").arg(added));
        dialog->okButton()->click();
    }
}
BENCHMARK(BM_ClientPageOk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    TdmPublic& dm = session.dm;
    module = &dm;
    CurAcct = QStringLiteral("admin");
    RecordingPrompt prompt;
    std::fprintf(stderr, "filling %d clients...\n", Clients);
    if (!fillClients(dm)) {
        std::fprintf(stderr, "filling failed: %s\n", qPrintable(dm.qryCom1.lastErrorText()));
        return 1;
    }
    // The page is prepared as a new record in mode 7 and shown before the benchmarks run, so only
    // the field entry and the OK click are timed.
    TfrmDBEdit editor;
    dialog = &editor;
    editor.IsNew = true;
    editor.SetMode(7);
    editor.FillPickLists(7);
    editor.ClearPage(7);
    editor.Mode = 7;
    editor.show();

    const char* backend = session.backend();
    BenchFigures::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Yields -1 when the count query fails, which cannot equal added.
    const int saved = dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ClientNO "
                                                "LIKE 'N%'"),
                                 {}, 1)
                          ? dm.qryCom1.integer(0)
                          : -1;
    std::printf("%s: client page OK over %d clients (two duplicate checks, ID, insert, log): "
                "%.2f ms (goal < 50 ms on SQLite); %d of %d saved\n",
                backend, Clients, reporter.figure("BM_ClientPageOk") / 1000, saved, added);
    for (const QString& said : prompt.texts())
        std::fprintf(stderr, "said: %s\n", qPrintable(said));
    // Succeeds only when every click saved exactly one client and no prompt asked for an answer.
    return saved == added && prompt.requests().isEmpty() ? 0 : 1;
}
