// Speed of the detail ledgers, the pick list and a ledger's export on the
// backend named by SALES_TEST_BACKEND ("sqlite" or "postgresql"), over the
// account set of BenchReports.h: from the filter's OK to the first page with
// its footers (one statement for the rows, one for the footers). A ledger of
// every product shows its first page before its footers: both are printed.

#include "BenchReports.h"
#include "core/reports/QryShow.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "reports/MoneyJournal.h"
#include "reports/SldPaySub.h"
#include "reports/SldRecSub.h"
#include "reports/StoreDuct.h"

#include <QElapsedTimer>
#include <ctime>
#include <functional>

namespace {

TdmPublic* dm = nullptr;
BenchFigures::AccountSetSession* session = nullptr;

const QDate Year2021From(2021, 1, 1);
const QDate Year2021To(2021, 12, 31);
const QDate MonthFrom(2021, 6, 1);
const QDate MonthTo(2021, 6, 30);
// "All time" as the filter's widest range gives it.
const QDate AllFrom(1900, 1, 1);
const QDate AllTo(9999, 12, 31);

struct Case {
    const char* name;
    std::function<int()> run; // answers the rows on the first page
};

// The time the last ledger shown took for footers it read after its first page.
double lateFooterMillis = 0;

double millis(const std::function<void()>& work);

// The rows on the ledger's first page, once its footers are read too.
int shown(LedgerWindow& ledger) {
    lateFooterMillis = millis([&] { ledger.FinishFooters(); });
    return ledger.rowCount();
}

ReportConditions period(const QDate& from, const QDate& to) {
    ReportConditions c;
    c.from = from;
    c.to = to;
    return c;
}

const QList<Case>& cases() {
    static const QList<Case> all{
        {"product ledger, one product over a year",
         [] {
             TfrmStoreDuct ledger;
             ReportConditions c = period(Year2021From, Year2021To);
             // Its lines fall on 2021-07-22 (and days in other years).
             c.productIds = {4712};
             c.productNames = QStringLiteral("商品4712");
             ledger.ShowConditions(c);
             return shown(ledger);
         }},
        {"product ledger, a type (100 products) over a month",
         [] {
             TfrmStoreDuct ledger;
             ReportConditions c = period(MonthFrom, MonthTo);
             c.productTypeCodes = {QStringLiteral("13")};
             c.typeNames = QStringLiteral("类12");
             ledger.ShowConditions(c);
             return shown(ledger);
         }},
        {"product ledger, all products over a year",
         [] {
             TfrmStoreDuct ledger;
             ledger.ShowConditions(period(Year2021From, Year2021To));
             return shown(ledger);
         }},
        {"product ledger, all products over all time",
         [] {
             TfrmStoreDuct ledger;
             ledger.ShowConditions(period(AllFrom, AllTo));
             return shown(ledger);
         }},
        {"payables, one supplier over a year",
         [] {
             TfrmSldPaySub ledger;
             ledger.ShowParty({350}, QStringLiteral("单位251"), Year2021From, Year2021To);
             return shown(ledger);
         }},
        {"payables, all suppliers over a month",
         [] {
             TfrmSldPaySub ledger;
             ledger.ShowParty(QList<qint64>{}, QString(), MonthFrom, MonthTo);
             return shown(ledger);
         }},
        {"payables, all suppliers over all time",
         [] {
             TfrmSldPaySub ledger;
             ledger.ShowParty(QList<qint64>{}, QString(), AllFrom, AllTo);
             return shown(ledger);
         }},
        {"receivables, one client over a year",
         [] {
             TfrmSldRecSub ledger;
             ledger.ShowParty({150}, QStringLiteral("单位51"), Year2021From, Year2021To);
             return shown(ledger);
         }},
        {"receivables, all clients over a month",
         [] {
             TfrmSldRecSub ledger;
             ledger.ShowParty(QList<qint64>{}, QString(), MonthFrom, MonthTo);
             return shown(ledger);
         }},
        {"receivables, all clients over all time",
         [] {
             TfrmSldRecSub ledger;
             ledger.ShowParty(QList<qint64>{}, QString(), AllFrom, AllTo);
             return shown(ledger);
         }},
        {"receivables, 17,001 chosen clients over a year (goal < 1000 ms)",
         [] {
             QList<qint64> chosen;
             for (qint64 id = 100; id < 100 + 17001; ++id)
                 chosen << id;
             TfrmSldRecSub ledger;
             ledger.ShowParty(chosen, QStringLiteral("单位1,单位2"), Year2021From, Year2021To);
             return shown(ledger);
         }},
        {"cash journal, all accounts over a month",
         [] {
             TfrmMoney journal;
             journal.ShowAccount(QList<qint64>{}, QString(), MonthFrom, MonthTo);
             return shown(journal);
         }},
        {"pick list of 10,000 products",
         [] {
             TfrmQryShow list;
             list.ShowList(0, true);
             return list.rows()->rowCount();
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
    session = &opened;
    dm = &opened.dm;
    std::fprintf(stderr, "filling the account set...\n");
    if (!BenchReports::Fill(*dm)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    for (const Case& c : cases()) {
        int rows = 0;
        lateFooterMillis = 0;
        const double ms = millis([&] { rows = c.run(); });
        // A ledger of every product shows its first page before its footers.
        if (lateFooterMillis >= 0.05)
            std::printf("%s: %s: %.1f ms to the first page (%d rows shown; goal < 300 ms), its "
                        "footers after it %.1f ms\n",
                        backend, c.name, ms - lateFooterMillis, rows, lateFooterMillis);
        else
            std::printf("%s: %s: %.1f ms to the first page with its footers (%d rows shown; goal "
                        "< 300 ms)\n",
                        backend, c.name, ms, rows);
    }
    {
        // About 100,000 rows at full scale: every product over 100 days.
        TfrmStoreDuct ledger;
        ledger.ShowConditions(period(QDate(2020, 3, 1), QDate(2020, 6, 8)));
        const QString path = opened.filePath(QStringLiteral("ledger.xlsx"));
        QString error;
        bool ok = false;
        // As "保存到Excel" does it: every row in large pages, then the workbook.
        // This process's CPU time beside the wall time (PostgreSQL's share is
        // the difference; on a busy machine the wall time waits for a core).
        const std::clock_t cpu = std::clock();
        const double fetch = millis([&] { ledger.FetchAllRows(); });
        const std::clock_t fetched = std::clock();
        const double write = millis(
            [&] { ok = GridExporter::write(*ledger.grid(), path, QStringLiteral("x"), &error); });
        const auto cpuMillis = [](std::clock_t from, std::clock_t to) {
            return double(to - from) * 1000.0 / CLOCKS_PER_SEC;
        };
        std::printf("%s: export of a %d-row product ledger: %.1f ms (CPU %.1f; rows read %.1f ms, "
                    "CPU %.1f; workbook written %.1f ms, CPU %.1f)%s (goal < 5000 ms)\n",
                    backend, ledger.rowCount(), fetch + write, cpuMillis(cpu, std::clock()), fetch,
                    cpuMillis(cpu, fetched), write, cpuMillis(fetched, std::clock()),
                    ok ? "" : ", FAILED");
    }
    for (int i = 0; i < cases().size(); ++i)
        benchmark::RegisterBenchmark(cases()[i].name, BM_Case, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
