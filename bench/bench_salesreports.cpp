// Speed of the sales report windows over the shared report fill (10,000
// products, 100,000 sales bills holding 1,000,000 stock lines) with 100
// salesmen, on the backend named by SALES_TEST_BACKEND: the business
// history and the salesman sales detail over a month (first page), the
// product in/out table over a month, the quarterly sales over two years and
// the whole organisation's performance over a month, each through its
// window's own load. SALES_BENCH_SCALE=10 fills a tenth.

#include "BenchFigures.h"
#include "BenchReports.h"
#include "core/widgets/DateInput.h"
#include "reports/ByQuarterCollect.h"
#include "reports/DealHistory.h"
#include "reports/DuctInOut.h"
#include "reports/SaleDetail.h"
#include "reports/SaleSucess.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <functional>
#include <time.h>

namespace {

const QDate MonthFrom(2022, 6, 1);
const QDate MonthTo(2022, 6, 30);

// Wall and this process's CPU time of a piece of work (on PostgreSQL the
// server's share is in the difference; on a busy machine the wall time also
// waits for a core).
struct Spent {
    double wall = 0;
    double cpu = 0;
};

double cpuNow() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

Spent millis(const std::function<void()>& work) {
    QElapsedTimer timer;
    const double cpu = cpuNow();
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e6, cpuNow() - cpu};
}

// 100 salesmen under the company ("0"), the bills spread over them and
// audited, as the history lists only audited bills.
bool addStaff(TdmPublic& dm) {
    using BenchFigures::Exec;
    return Exec(dm, QStringLiteral("DELETE FROM tabMan")) &&
           Exec(dm, QStringLiteral(
                        "INSERT INTO tabMan (ManID, OrgID, ManName) WITH RECURSIVE n(i) AS "
                        "(SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 199) SELECT "
                        "'00' || CAST(i AS TEXT), '0', '业务员' || CAST(i AS TEXT) FROM n")) &&
           Exec(dm, QStringLiteral("UPDATE tabSales SET AuditFlag = 1, ManID = '00' || CAST(100 + "
                                   "SaleID % 100 AS TEXT)")) &&
           Exec(dm, QStringLiteral("ANALYZE"));
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession opened(argc, argv);
    if (!opened.open())
        return 1;
    TdmPublic& dm = opened.dm;
    if (!BenchReports::Fill(dm) || !addStaff(dm)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    for (int run = 0; run < 2; ++run) {
        const char* when = run == 0 ? "first run" : "again";
        {
            TFrmDealHistory history;
            history.dtpFrom->setDate(MonthFrom);
            history.dtpTo->setDate(MonthTo);
            const Spent ms = millis([&] { history.LoadHistory(); });
            std::printf("%s: history, one month: %.1f ms (CPU %.1f) for the first page and footers "
                        "(%d rows "
                        "read; goal < 300 ms) [%s]\n",
                        backend, ms.wall, ms.cpu, history.rowCount(), when);
        }
        {
            TFrmSaleDetail detail;
            detail.dtpFrom->setDate(MonthFrom);
            detail.dtpTo->setDate(MonthTo);
            const Spent ms = millis([&] { detail.LoadDetail(); });
            std::printf("%s: sales detail, one month: %.1f ms (CPU %.1f) for the first page and "
                        "footers (%d "
                        "rows read; goal < 300 ms) [%s]\n",
                        backend, ms.wall, ms.cpu, detail.rowCount(), when);
        }
        {
            TfrmDuctInOut table;
            ReportConditions c;
            c.from = MonthFrom;
            c.to = MonthTo;
            const Spent ms = millis([&] { table.ShowConditions(c); });
            std::printf(
                "%s: in/out table, one month, every product: %.1f ms (CPU %.1f; %d rows; goal < "
                "1000 ms) [%s]\n",
                backend, ms.wall, ms.cpu, table.rowCount(), when);
        }
        {
            TfrmByQuarterCollect quarters;
            quarters.edtFrom->setText(QStringLiteral("2021"));
            quarters.edtTo->setText(QStringLiteral("2022"));
            const Spent ms = millis([&] { quarters.Recalculate(); });
            std::printf("%s: quarterly sales, two years: %.1f ms (CPU %.1f; goal < 1000 ms) [%s]\n",
                        backend, ms.wall, ms.cpu, when);
        }
        {
            TfrmSaleSucess performance;
            performance.cbPost->setCurrentIndex(0);
            performance.dtpFrom->setDate(MonthFrom);
            performance.dtpTo->setDate(MonthTo);
            const Spent ms = millis([&] { performance.Recalculate(); });
            std::printf(
                "%s: performance, whole organisation, one month: %.1f ms (CPU %.1f; %d salesmen; "
                "goal < 1000 ms) [%s]\n",
                backend, ms.wall, ms.cpu, int(performance.salesmen().size()), when);
        }
    }
    return 0;
}
