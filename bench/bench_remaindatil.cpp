// Speed of the advance ledger on the backend named by SALES_TEST_BACKEND
// ("sqlite" or "postgresql"): 1,000,000 balance movements of 200 customers
// and 200 suppliers over four years from 2020-01-01; from a chosen range to
// the first page with its opening row and footers.

#include "BenchFigures.h"
#include "BenchPlans.h"
#include "core/schema/RemainMonths.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/RemainDatil.h"

#include <QElapsedTimer>
#include <functional>

namespace {

constexpr int Movements = 1000000;

bool Fill(TdmPublic& dm) {
    using BenchFigures::Exec;
    if (dm.acnDB.backend() == Backend::SQLite)
        dm.ExecSql(QStringLiteral("PRAGMA cache_size = -400000"));
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < ?) ");
    // The kept months are filled once after the million rows, as the upgrade
    // of an older set fills them, instead of by a trigger per row.
    const bool postgres = dm.acnDB.backend() == Backend::PostgreSQL;
    for (const char* op : {"Ins", "Del", "Upd"})
        dm.ExecSql(QStringLiteral("DROP TRIGGER IF EXISTS TR_tabRemain_Month") +
                   QString::fromLatin1(op) +
                   (postgres ? QStringLiteral(" ON tabRemain") : QString()));
    // Parties 100-299 are customers, 300-499 suppliers; one movement in ten
    // takes money off the balance.
    return Exec(dm,
                QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                               "classID) ") +
                    n +
                    QStringLiteral("SELECT i + 99, 'C' || CAST(i AS TEXT), '单位' || CAST(i AS "
                                   "TEXT), CASE WHEN i > 200 THEN 1 ELSE 0 END, 0, 0 FROM n"),
                {400}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, "
                               "WinFlag, WholeNo) ") +
                    n +
                    QStringLiteral("SELECT 100 + i % 400, AddDays(?, i % 1500), CASE WHEN i % 10 = "
                                   "0 THEN '收款单[SK-' || CAST(i AS TEXT) || ']减少' ELSE "
                                   "'预收款录入单[JYK-' || CAST(i AS TEXT) || ']' END, CASE WHEN "
                                   "i % 10 = 0 THEN -70 ELSE 20 END, 6, i FROM n"),
                {Movements, QDate(2020, 1, 1)}) &&
           RemainMonths::ensure(dm.acnDB) &&
           // As autovacuum would by the time anyone reads the ledger: the
           // visibility map lets PostgreSQL sum the footers from the index alone.
           Exec(dm, postgres ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

struct Case {
    const char* name;
    std::function<int()> run; // answers the rows on the first page
};

const QList<Case>& cases() {
    static const QList<Case> all{
        {"all customers over a month",
         [] {
             TfrmRemainDatil ledger;
             ledger.ShowClient(QList<qint64>{}, {}, QDate(2022, 6, 1), QDate(2022, 6, 30), 0);
             return ledger.rowCount();
         }},
        {"one customer over a year",
         [] {
             TfrmRemainDatil ledger;
             ledger.ShowClient({150}, {QStringLiteral("单位51")}, QDate(2022, 1, 1),
                               QDate(2022, 12, 31), 0);
             return ledger.rowCount();
         }},
        {"five suppliers over a quarter",
         [] {
             TfrmRemainDatil ledger;
             ledger.ShowClient({300, 310, 320, 330, 340},
                               {QStringLiteral("单位201"), QStringLiteral("单位211")},
                               QDate(2023, 4, 1), QDate(2023, 6, 30), 1);
             return ledger.rowCount();
         }},
    };
    return all;
}

double millis(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

void BM_Case(benchmark::State& state, int index) {
    int rows = 0;
    for (auto _ : state)
        rows = cases()[index].run();
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession opened(argc, argv);
    if (!opened.open())
        return 1;
    std::fprintf(stderr, "filling %d balance movements...\n", Movements);
    if (!Fill(opened.dm)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    for (const Case& c : cases()) {
        int rows = 0;
        c.run(); // the first run reads the pages from disk
        const double ms = millis([&] { rows = c.run(); });
        std::printf("%s: advance ledger, %s: %.1f ms to the first page with its opening row (%d "
                    "rows shown; goal < 100 ms)\n",
                    backend, c.name, ms, rows);
    }
    {
        // Where the time goes: the opening, the first page, the footers.
        TfrmRemainDatil ledger;
        ledger.SetKind(0);
        ledger.ShowClient(QList<qint64>{}, {}, QDate(2022, 6, 1), QDate(2022, 6, 30), 0);
        std::optional<Money> opening;
        const double sum = millis([&] { opening = ledger.Opening(); });
        const LedgerStatement statement = ledger.Statement(opening);
        PagedQueryModel page(opened.dm.acnDB);
        const double first = millis([&] { page.setQuery(statement.sql, statement.values); });
        DataQuery footers(opened.dm.acnDB);
        const double sums = millis([&] {
            TdmPublic::ExecQuery(footers,
                                 QStringLiteral("SELECT COUNT(*) FROM (") + statement.footerSql +
                                     QStringLiteral(") q"),
                                 statement.footerValues, 1);
        });
        std::printf("%s: advance ledger, all customers over a month: opening %.1f ms, first page "
                    "%.1f ms, footer rows %.1f ms\n",
                    backend, sum, first, sums);
        BenchPlans::Print(opened.dm, "first page", statement.sql + QStringLiteral(" LIMIT 201"),
                          statement.values);
        BenchPlans::Print(opened.dm, "footers",
                          QStringLiteral("SELECT COUNT(*) FROM (") + statement.footerSql +
                              QStringLiteral(") q"),
                          statement.footerValues);
    }
    {
        // Where the time goes: the window alone, then the ledger it loads.
        TfrmRemainDatil* ledger = nullptr;
        const double built = millis([&] { ledger = new TfrmRemainDatil; });
        const double loaded = millis([&] {
            ledger->ShowClient(QList<qint64>{}, {}, QDate(2022, 6, 1), QDate(2022, 6, 30), 0);
        });
        std::printf("%s: advance ledger window built in %.1f ms, a month of all customers loaded "
                    "in %.1f ms\n",
                    backend, built, loaded);
        delete ledger;
    }
    for (int i = 0; i < cases().size(); ++i)
        benchmark::RegisterBenchmark(cases()[i].name, BM_Case, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
