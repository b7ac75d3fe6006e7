// Speed of the summary reports on the backend named by SALES_TEST_BACKEND,
// over the account set of BenchReports.h with every kind of document its
// modes read (a million sales lines, 100,000 sales bills, goods receipts with
// their lines, 20,000 receipts and payments, 2,000 clients, returns, orders,
// other income and expense, production bills):
// each mode's first page over a month (its footers follow in one aggregate,
// timed apart), grouping a month of sales by client, and the export of
// about 100,000 rows.

#include "BenchReports.h"
#include "core/platform/DataQuery.h"
#include "core/platform/SqlDialect.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/PagedQueryModel.h"
#include "reports/Collection.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <ctime>
#include <functional>

namespace {

// Wall time and this process's CPU time (on PostgreSQL the server's share is
// the difference), in milliseconds.
struct Took {
    double wall = 0;
    double cpu = 0;
};

Took took(const std::function<void()>& work) {
    QElapsedTimer timer;
    const std::clock_t cpu = std::clock();
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e6, double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC};
}

CollectionState month() {
    CollectionState state;
    state.from = QDate(2021, 6, 1);
    state.to = QDate(2021, 6, 30);
    return state;
}

// SALES_BENCH_PLANS=1: the plan of a mode's first page on stderr, as the
// backend reads it (EXPLAIN QUERY PLAN on SQLite, EXPLAIN ANALYZE on
// PostgreSQL), for whoever looks for the slow part.
void printPlan(TdmPublic& dm, const CollectionMode& mode, const CollectionState& state) {
    if (qEnvironmentVariableIntValue("SALES_BENCH_PLANS") == 0)
        return;
    const CollectionStatement statement = CollectionModes::statement(mode, state);
    QStringList order;
    for (const QString& key : mode.keys)
        order << QStringLiteral("k.") + key;
    const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
    QString sql = QStringLiteral("SELECT * FROM (") + statement.sql +
                  QStringLiteral(") k ORDER BY ") + order.join(QStringLiteral(", ")) +
                  QStringLiteral(" LIMIT 201");
    QVariantList values = statement.values;
    if (pg) {
        // PostgreSQL prepares no EXPLAIN: the bench's own dates and numbers
        // go in as literals, in their order.
        QString literal;
        for (const QVariant& value : std::as_const(values)) {
            const QVariant bound = SqlDialect::bindable(value, Backend::PostgreSQL);
            literal = bound.typeId() == QMetaType::QString
                          ? QStringLiteral("'") + bound.toString() + QStringLiteral("'")
                          : bound.toString();
            sql.replace(sql.indexOf(QLatin1Char('?')), 1, literal);
        }
        values.clear();
    }
    DataQuery query(dm.acnDB);
    if (!query.run((pg ? QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ")
                       : QStringLiteral("EXPLAIN QUERY PLAN ")) +
                       sql,
                   values, 1)) {
        std::fprintf(stderr, "no plan: %s\n", qPrintable(query.lastErrorText()));
        return;
    }
    std::fprintf(stderr, "plan of mode %d:\n", mode.mode);
    for (; !query.eof(); query.next())
        std::fprintf(stderr, "  %s\n", qPrintable(query.text(query.fieldCount() - 1)));
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession opened(argc, argv);
    if (!opened.open())
        return 1;
    TdmPublic& dm = opened.dm;
    std::fprintf(stderr, "filling the account set...\n");
    if (!BenchReports::Fill(dm) || !BenchReports::FillEveryKind(dm)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    for (const CollectionMode& mode : CollectionModes::all()) {
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(mode.mode);
        window.setState(month());
        bool ok = false;
        const Took first = took([&] { ok = window.RunReport(); });
        const Took footers = took([&] { window.LoadFooters(); });
        printPlan(dm, mode, window.state());
        // The stock modes' footers add up every stock line on hand.
        const char* footerGoal = mode.mode == 0 || mode.mode == 18 ? "; goal < 1000" : "";
        std::printf("%s: mode %2d %s: first page %.1f ms (CPU %.1f; goal < 300), footers %.1f ms "
                    "(CPU %.1f%s), %d rows shown, %s rows in all%s\n",
                    backend, mode.mode, qPrintable(mode.title), first.wall, first.cpu, footers.wall,
                    footers.cpu, footerGoal, window.model()->rowCount(),
                    qPrintable(window.grid()->footerText(0)),
                    ok ? "" : qPrintable(QStringLiteral(", FAILED: ") + window.lastError()));
    }
    {
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(2);
        window.setState(month());
        window.RunReport();
        const int byClient = 6; // "按客户名称汇总"
        bool ok = false;
        const Took grouped = took([&] { ok = window.cbGrpColumnChange(byClient); });
        std::printf("%s: mode 2 over a month grouped by client: %.1f ms (CPU %.1f)%s (goal < "
                    "300)\n",
                    backend, grouped.wall, grouped.cpu, ok ? "" : ", REFUSED");
    }
    {
        // 100,000 sales lines at full scale: every line of 150 days.
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(2);
        CollectionState state;
        state.from = QDate(2021, 1, 1);
        state.to = QDate(2021, 5, 30);
        window.setState(state);
        window.RunReport();
        const QString path = opened.filePath(QStringLiteral("collection.xlsx"));
        QString error;
        bool ok = false;
        const Took fetch = took([&] { window.model()->fetchAll(); });
        const Took write = took(
            [&] { ok = GridExporter::write(*window.grid(), path, QStringLiteral("x"), &error); });
        std::printf("%s: export of %d rows of mode 2: %.1f ms (CPU %.1f; rows read %.1f ms, CPU "
                    "%.1f; workbook written %.1f ms, CPU %.1f)%s (goal < 5000 ms)\n",
                    backend, window.model()->rowCount(), fetch.wall + write.wall,
                    fetch.cpu + write.cpu, fetch.wall, fetch.cpu, write.wall, write.cpu,
                    ok ? "" : ", FAILED");
    }
    return 0;
}
