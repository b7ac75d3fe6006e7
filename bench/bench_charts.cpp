// Speed of the chart windows over 1,000,000 sales stock lines in 100,000
// bills (bench/BenchReports.h) on the backend named by SALES_TEST_BACKEND:
// the sales detail ledger of a month (table made and first page), one
// analysis grouping over it, the bill totals of a year, the price curves of
// all products over a year and the in/out frequency of a warehouse over a
// month. Each reads the database with one or two grouped statements.
// SALES_BENCH_SCALE=10 fills a tenth.

#include "BenchReports.h"

#include "core/platform/DisplayFormats.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "reports/BillCollect.h"
#include "reports/DuctPrice.h"
#include "reports/PrdtInOut.h"
#include "reports/SaleDuct.h"

#include <QElapsedTimer>
#include <functional>

namespace {

double millis(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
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
    for (int run = 0; run < 2; ++run) {
        const char* when = run == 0 ? "first run" : "again";
        TfrmSaleDuct ledger;
        ReportConditions month;
        month.from = MonthFrom;
        month.to = MonthTo;
        bool ok = false;
        const double table = millis([&] { ok = ledger.RunQuery(month); });
        std::printf("%s: sales ledger of a month: %.1f ms, %s, %d rows on the first page, "
                    "footer %s (goal < 1000 ms) [%s]\n",
                    backend, table, ok ? "made" : "FAILED", ledger.model()->rowCount(),
                    qPrintable(ledger.grid()->footerText(17)), when);
        QList<TfrmSaleDuct::AnalysisPoint> points;
        const double products = millis([&] { ledger.Analyse(0, 4, &points); });
        std::printf("%s: analysis product x sales money: %.1f ms, %lld points (goal < 300 ms) "
                    "[%s]\n",
                    backend, products, qlonglong(points.size()), when);
        const double days = millis([&] { ledger.Analyse(7, 1, &points); });
        std::printf("%s: analysis day x sale price: %.1f ms, %lld points (goal < 300 ms) [%s]\n",
                    backend, days, qlonglong(points.size()), when);

        TFrmBillCollect bills;
        bills.SetPeriod(YearFrom, YearTo);
        const double year = millis([&] { bills.ChooseBill(2); });
        std::printf("%s: bill totals of a year: %.1f ms, %lld months, total %s (goal < 300 ms) "
                    "[%s]\n",
                    backend, year, qlonglong(bills.months().size()), qPrintable(bills.totalText()),
                    when);

        TfrmDuctPrice prices;
        const double curves = millis([&] { prices.Analyse(0, QString(), 7, YearFrom, YearTo); });
        std::printf("%s: price curves of all products over a year: %.1f ms, %lld points "
                    "(goal < 1000 ms) [%s]\n",
                    backend, curves, qlonglong(prices.points().size()), when);

        TFrmPrdtInOut inOut;
        const double frequency = millis([&] { inOut.SetPeriod(MonthFrom, MonthTo); });
        std::printf("%s: in/out frequency of a warehouse over a month: %.1f ms, %lld products "
                    "(goal < 1000 ms) [%s]\n",
                    backend, frequency, qlonglong(inOut.products().size()), when);
    }
    return 0;
}
