// Speed of the chart windows over 1,000,000 sales stock lines in 100,000
// bills (bench/BenchReports.h) on the backend named by SALES_TEST_BACKEND:
// the sales detail ledger of a month (table made and first page), one
// analysis grouping over it, the bill totals of a year, the price curves of
// all products over a year and the in/out frequency of a warehouse over a
// month, the whole window shown with its charts. Each reads the database with
// one or two grouped statements: every figure comes with its CPU time and, on
// SQLite, the statements it started. SALES_BENCH_SCALE=10 fills a tenth.

#include "BenchReports.h"

#include "core/platform/DisplayFormats.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "reports/BillCollect.h"
#include "reports/ChartKit.h"
#include "reports/DuctPrice.h"
#include "reports/PrdtInOut.h"
#include "reports/SaleDuct.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <time.h>

namespace {

// Wall and CPU time of a piece of work, and the statements it started.
struct Figure {
    double wall = 0;
    double cpu = 0;
    int statements = -1; // -1: not counted (PostgreSQL)
};

double cpuMillis() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Counts the statements the account set's connection starts, through
// SQLite's trace hook; PostgreSQL runs the same code, so the same statements.
class StatementCount {
public:
    explicit StatementCount(TdmPublic& dm) {
        const QVariant handle = dm.acnDB.database().driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3* const*>(handle.data());
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCount::seen, this);
    }
    ~StatementCount() {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;

    Figure measure(const std::function<void()>& work) {
        m_count = 0;
        QElapsedTimer timer;
        const double cpu = cpuMillis();
        timer.start();
        work();
        return {double(timer.nsecsElapsed()) / 1e6, cpuMillis() - cpu, m_db ? m_count : -1};
    }

private:
    static int seen(unsigned, void* self, void*, void* text) {
        // Trigger programs report themselves as "-- …"; they are part of their statement.
        if (qstrncmp(static_cast<const char*>(text), "--", 2) != 0)
            ++static_cast<StatementCount*>(self)->m_count;
        return 0;
    }

    sqlite3* m_db = nullptr;
    int m_count = 0;
};

QString said(const Figure& figure) {
    QString text = QString::asprintf("%.1f ms (CPU %.1f ms", figure.wall, figure.cpu);
    if (figure.statements >= 0)
        text += QString::asprintf(", %d statements", figure.statements);
    return text + QLatin1Char(')');
}

const QDate MonthFrom(2022, 6, 1);
const QDate MonthTo(2022, 6, 30);
const QDate YearFrom(2022, 1, 1);
const QDate YearTo(2022, 12, 31);

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession opened(argc, argv);
    if (!opened.open())
        return 1;
    TdmPublic& dm = opened.dm;
    LoadDisplayFormats();
    if (!BenchReports::Fill(dm) ||
        !BenchFigures::Exec(dm, QStringLiteral("INSERT INTO tabStorage (PlaceID, ProductID, "
                                               "SNumber) SELECT 1, ID, 10 FROM tabProduct")) ||
        // Goods-receipt lines for the in/out window: one per receipt.
        !BenchFigures::Exec(
            dm,
            QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, "
                           "CUnit, SNumber, UPrice, CostPrice, CostMoney, TotMoney, WinFlag, "
                           "WholeNo, BillNo, StrikeFlag) SELECT ComeInID, 1, ComeInID % ? + "
                           "1, InDate, '进货入库', '个', 5, 3, 3, 15, 15, 0, WholeNo, "
                           "ComeInNo, 0 FROM tabComeIn"),
            {BenchReports::Products}) ||
        !BenchFigures::Exec(dm, QStringLiteral("ANALYZE"))) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    StatementCount count(dm);
    for (int run = 0; run < 2; ++run) {
        const char* when = run == 0 ? "first run" : "again";
        TfrmSaleDuct ledger;
        ReportConditions month;
        month.from = MonthFrom;
        month.to = MonthTo;
        bool ok = false;
        const Figure table = count.measure([&] { ok = ledger.RunQuery(month); });
        std::printf("%s: sales ledger of a month: %s, %s, %d rows on the first page, "
                    "footer %s (goal < 1000 ms) [%s]\n",
                    backend, qPrintable(said(table)), ok ? "made" : "FAILED",
                    ledger.model()->rowCount(), qPrintable(ledger.grid()->footerText(17)), when);
        QList<TfrmSaleDuct::AnalysisPoint> points;
        const Figure products = count.measure([&] { ledger.Analyse(0, 4, &points); });
        std::printf("%s: analysis product x sales money: %s, %lld points (goal < 300 ms) "
                    "[%s]\n",
                    backend, qPrintable(said(products)), qlonglong(points.size()), when);
        const Figure days = count.measure([&] { ledger.Analyse(7, 1, &points); });
        std::printf("%s: analysis day x sale price: %s, %lld points (goal < 300 ms) [%s]\n",
                    backend, qPrintable(said(days)), qlonglong(points.size()), when);
        const Figure grouped = count.measure([&] { ledger.GroupBy(3); });
        std::printf("%s: sales ledger grouped by client, first page and group sums: %s "
                    "[%s]\n",
                    backend, qPrintable(said(grouped)), when);

        TFrmBillCollect bills;
        bills.SetPeriod(YearFrom, YearTo);
        const Figure year = count.measure([&] { bills.ChooseBill(2); });
        std::printf("%s: bill totals of a year: %s, %lld months, total %s (goal < 300 ms) "
                    "[%s]\n",
                    backend, qPrintable(said(year)), qlonglong(bills.months().size()),
                    qPrintable(bills.totalText()), when);

        TfrmDuctPrice prices;
        const Figure curves =
            count.measure([&] { prices.Analyse(0, QString(), 7, YearFrom, YearTo); });
        std::printf("%s: price curves of all products over a year: %s, %lld points "
                    "(goal < 1000 ms) [%s]\n",
                    backend, qPrintable(said(curves)), qlonglong(prices.points().size()), when);
        const Figure daily =
            count.measure([&] { prices.Analyse(0, QString(), 1, YearFrom, YearTo); });
        std::printf("%s: price curves of all products over a year, a point a day: %s, %lld "
                    "points (goal < 1000 ms) [%s]\n",
                    backend, qPrintable(said(daily)), qlonglong(prices.points().size()), when);

        // The whole window: made (it loads the last week), a month chosen,
        // shown and painted with its charts laid out.
        std::unique_ptr<TFrmPrdtInOut> inOut;
        const Figure opening = count.measure([&] { inOut = std::make_unique<TFrmPrdtInOut>(); });
        const Figure frequency = count.measure([&] { inOut->SetPeriod(MonthFrom, MonthTo); });
        const Figure drawn = count.measure([&] {
            inOut->resize(1200, 900);
            inOut->show();
            inOut->grab();
            inOut->ChooseChart(1);
            inOut->grab();
        });
        std::printf("%s: in/out frequency of a warehouse over a month: opened %s, month "
                    "loaded %s, both chart kinds drawn %s, together %.1f ms; %lld products, "
                    "%lld bars charted (goal < 1000 ms) [%s]\n",
                    backend, qPrintable(said(opening)), qPrintable(said(frequency)),
                    qPrintable(said(drawn)), opening.wall + frequency.wall + drawn.wall,
                    qlonglong(inOut->products().size()),
                    qlonglong(inOut->soldBars()->seriesData().value(0).points.size()), when);
    }
    return 0;
}
