// Speed of the detail ledgers, the pick list and a ledger's export on the
// backend named by SALES_TEST_BACKEND ("sqlite" or "postgresql"), over the
// account set of BenchReports.h: from the filter's OK to the first page with
// its footers (one statement for the rows, one for the footers). A ledger of
// every product shows its first page before its footers: both are printed.
// The summary ledger of products and the receivables of all clients are also
// timed on screen: to the first paint of their rows and to their footers.

#include "BenchReports.h"
#include "core/reports/QryShow.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "reports/MoneyJournal.h"
#include "reports/SldPaySub.h"
#include "reports/SldPaySum.h"
#include "reports/SldRecSub.h"
#include "reports/StoreDuct.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>
#include <QWindow>
#include <ctime>
#include <functional>
#include <tuple>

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
             c.productNames = {QStringLiteral("商品4712")};
             ledger.ShowConditions(c);
             return shown(ledger);
         }},
        {"product ledger, a type (100 products) over a month",
         [] {
             TfrmStoreDuct ledger;
             ReportConditions c = period(MonthFrom, MonthTo);
             c.productTypeCodes = {QStringLiteral("13")};
             c.typeNames = {QStringLiteral("类12")};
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
             ledger.ShowParty({350}, {QStringLiteral("单位251")}, Year2021From, Year2021To);
             return shown(ledger);
         }},
        {"payables, all suppliers over a month",
         [] {
             TfrmSldPaySub ledger;
             ledger.ShowParty(QList<qint64>{}, {}, MonthFrom, MonthTo);
             return shown(ledger);
         }},
        {"payables, all suppliers over all time",
         [] {
             TfrmSldPaySub ledger;
             ledger.ShowParty(QList<qint64>{}, {}, AllFrom, AllTo);
             return shown(ledger);
         }},
        {"receivables, one client over a year",
         [] {
             TfrmSldRecSub ledger;
             ledger.ShowParty({150}, {QStringLiteral("单位51")}, Year2021From, Year2021To);
             return shown(ledger);
         }},
        {"receivables, all clients over a month",
         [] {
             TfrmSldRecSub ledger;
             ledger.ShowParty(QList<qint64>{}, {}, MonthFrom, MonthTo);
             return shown(ledger);
         }},
        {"receivables, all clients over all time",
         [] {
             TfrmSldRecSub ledger;
             ledger.ShowParty(QList<qint64>{}, {}, AllFrom, AllTo);
             return shown(ledger);
         }},
        {"receivables, 17,001 chosen clients over a year (goal < 1000 ms)",
         [] {
             QList<qint64> chosen;
             for (qint64 id = 100; id < 100 + 17001; ++id)
                 chosen << id;
             TfrmSldRecSub ledger;
             ledger.ShowParty(chosen, {QStringLiteral("单位1"), QStringLiteral("单位2")},
                              Year2021From, Year2021To);
             return shown(ledger);
         }},
        {"cash journal, all accounts over a month",
         [] {
             TfrmMoney journal;
             journal.ShowAccount(QList<qint64>{}, {}, MonthFrom, MonthTo);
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

// What a clerk waits for on screen, from the filter's OK: the call's return,
// the first paint of the grid with rows, and the footers filled.
struct Screen {
    double returned = -1;
    double painted = -1;
    double footers = -1;
};

class FirstPaintClock : public QObject {
public:
    FirstPaintClock(FooterGrid& grid, int column, QEventLoop& loop)
        : m_grid(grid), m_column(column), m_loop(loop) {
        grid.viewport()->installEventFilter(this);
        QAbstractItemModel* strip = grid.footer()->model();
        connect(strip, &QAbstractItemModel::headerDataChanged, this, &FirstPaintClock::strip);
        connect(strip, &QAbstractItemModel::modelReset, this, &FirstPaintClock::strip);
    }
    // Starts the clock; the footers empty until the run reads them.
    void start() { m_timer.start(); }
    Screen figures;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_timer.isValid() && event->type() == QEvent::Paint && figures.painted < 0 &&
            m_grid.model() && m_grid.model()->rowCount() > 0) {
            figures.painted = now();
            done();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    double now() const { return m_timer.nsecsElapsed() / 1e6; }
    void strip() {
        if (m_timer.isValid() && figures.footers < 0 && !m_grid.footerText(m_column).isEmpty()) {
            figures.footers = now();
            done();
        }
    }
    void done() {
        if (figures.painted >= 0 && figures.footers >= 0)
            m_loop.quit();
    }

    FooterGrid& m_grid;
    int m_column;
    QEventLoop& m_loop;
    QElapsedTimer m_timer;
};

// The ledger shown on the offscreen screen, then run; the event loop turns
// until its rows are painted and its footers filled (at most ten minutes).
Screen onScreen(LedgerWindow& ledger, const char* counted, const std::function<void()>& run) {
    ledger.resize(1200, 700);
    ledger.show();
    QEventLoop loop;
    while (!ledger.windowHandle() || !ledger.windowHandle()->isExposed())
        loop.processEvents(QEventLoop::AllEvents, 50);
    loop.processEvents();
    FirstPaintClock clock(*ledger.grid(), ledger.columnOf(counted), loop);
    clock.start();
    QElapsedTimer call;
    call.start();
    run();
    const double returned = call.nsecsElapsed() / 1e6;
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    if (clock.figures.painted < 0 || clock.figures.footers < 0)
        loop.exec();
    Screen figures = clock.figures;
    figures.returned = returned;
    return figures;
}

void printScreen(const char* backend, const char* name, const Screen& figures, int rows) {
    std::printf("%s: %s on screen: the call returns in %.1f ms, first paint with rows %.1f ms "
                "(%d rows; goal < 300 ms), footers filled %.1f ms%s\n",
                backend, name, figures.returned, figures.painted, rows, figures.footers,
                figures.painted >= 0 && figures.footers >= 0 && figures.painted > figures.footers
                    ? " (FOOTERS BEFORE THE FIRST PAINT)"
                    : "");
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
        // The windows that read their footers after their first page, as a
        // clerk sees them: the first page painted, then the footers.
        const ReportConditions year = period(Year2021From, Year2021To);
        {
            TfrmSldPaySum summary;
            summary.SetMode(2);
            const Screen figures =
                onScreen(summary, "ProductNo", [&] { summary.ApplyConditions(year); });
            printScreen(backend, "summary ledger mode 2 over a year", figures, summary.rowCount());
        }
        for (const auto& [name, from, to] :
             {std::tuple{"receivables of all clients over a year", Year2021From, Year2021To},
              std::tuple{"receivables of all clients over all time", AllFrom, AllTo}}) {
            TfrmSldRecSub receivables;
            const Screen figures = onScreen(receivables, "RowDate", [&] {
                receivables.ShowParty(QList<qint64>{}, {}, from, to);
            });
            printScreen(backend, name, figures, receivables.rowCount());
        }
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
