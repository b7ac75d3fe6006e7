// Speed of the invoicing list ("开票管理") over 1,000,000 TabInvoiceManage
// rows on the backend named by SALES_TEST_BACKEND ("sqlite" or
// "postgresql"): the first page of the rows, the footer sums, and the
// window's whole load (rows and footers), for the whole span and one month.
// SALES_BENCH_SCALE=10 fills a tenth of the rows.

#include "BenchFigures.h"
#include "core/platform/DataQuery.h"
#include "core/widgets/FooterGrid.h"
#include "finance/InvoiceManage.h"
#include "finance/InvoiceManageStore.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <functional>

namespace {

// Start of the filled span; the all-years period runs from here to First + Days.
const QDate First(2021, 1, 1);
// 1,460 days, so First.addDays(Days) is 2024-12-31, with the leap day of 2024 included.
const int Days = 4 * 365;

// A missing, zero or negative SALES_BENCH_SCALE counts as 1; a value of 10 gives 100,000 rows.
int rowsToFill() {
    const int scale = qEnvironmentVariableIntValue("SALES_BENCH_SCALE");
    return 1000000 / (scale > 0 ? scale : 1);
}

// Clears products and the clients above ID 2, then inside one transaction writes 1,000 products
// (IDs 1 to 1,000) and 1,000 clients (IDs 11 to 1,010) before the invoicing rows; the commit is
// tried even after a failure.
bool fill(TdmPublic& dm, int rows) {
    using BenchFigures::Exec;
    bool ok = Exec(dm, QStringLiteral("DELETE FROM tabProduct")) &&
              Exec(dm, QStringLiteral("DELETE FROM tabClient WHERE ID > 2"));
    ok = ok && dm.acnDB.beginTransaction();
    for (int i = 1; ok && i <= 1000; ++i)
        ok = Exec(dm,
                  QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                 "specs, CUnit) VALUES (?, ?, ?, '1', ?, '个')"),
                  {i, QStringLiteral("P%1").arg(i), QStringLiteral("商品%1").arg(i),
                   QStringLiteral("S%1").arg(i)}) &&
             Exec(dm,
                  QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                                 "(?, ?, ?, 0)"),
                  {i + 10, QStringLiteral("C%1").arg(i), QStringLiteral("单位%1").arg(i)});
    // Each statement carries 500 rows of ten placeholders, which is 5,000 bound values.
    const int batch = 500;
    QStringList marks;
    for (int i = 0; i < batch; ++i)
        marks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insert =
        QStringLiteral("INSERT INTO TabInvoiceManage (BillNo, iDate, iClient, iProduct, iMoney, "
                       "InvoiceMoney, remark, wholeNo, formFlag, StrikeFlag) VALUES ") +
        marks.join(QStringLiteral(", "));
    for (int start = 0; ok && start < rows; start += batch) {
        QVariantList values;
        for (int n = start; n < start + batch; ++n) {
            // For row n: formFlag is n % 5 + 1; the client is -1 when that kind is 5 and n % 1000
            // + 11 otherwise, which falls within the clients written above; the product is n %
            // 1000 + 1; the amount is 100 + n % 900; invoiced is 50 on every third row and null
            // otherwise; StrikeFlag is 1 on every 97th row.
            const int kind = n % 5 + 1;
            // BillNo is n padded to eight digits, so n = 42 gives D00000042; the date offset n *
            // Days / rows is taken in 64 bits, and with 1,000,000 rows n = 500,000 lands on day
            // 730, which is 2023-01-01.
            values << QStringLiteral("D%1").arg(n, 8, 10, QLatin1Char('0'))
                   << QDateTime(First.addDays(qint64(n) * Days / rows), QTime(9, 0))
                   << (kind == 5 ? -1 : n % 1000 + 11) << n % 1000 + 1
                   << Money::fromInt(100 + n % 900).toVariant()
                   << (n % 3 == 0 ? Money::fromInt(50).toVariant() : QVariant())
                   << QStringLiteral("摘要") << n + 1 << kind << (n % 97 == 0 ? 1 : 0);
        }
        ok = Exec(dm, insert, values);
    }
    ok = dm.acnDB.commitTransaction() && ok;
    return ok && Exec(dm, QStringLiteral("ANALYZE"));
}

// Wall time of one call of work, in milliseconds.
double millis(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

struct Period {
    const char* name;
    QDate from;
    QDate to;
};
// BM_WindowLoad takes an index into this array, so the registration loop in main depends on its
// order.
const Period Periods[] = {
    {"all four years", First, First.addDays(Days)},
    {"one month", QDate(2023, 6, 1), QDate(2023, 6, 30)},
};

// One window is built per period and its load repeated; the rows counter reports rowCount after
// the last load.
void BM_WindowLoad(benchmark::State& state, int period) {
    TFrmInvoiceManage list;
    list.dtpFrom->setDate(Periods[period].from);
    list.dtpTo->setDate(Periods[period].to);
    for (auto _ : state)
        list.LoadInvoiceList();
    state.counters["rows"] = list.rowCount();
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession opened(argc, argv);
    if (!opened.open())
        return 1;
    TdmPublic& dm = opened.dm;
    const int rows = rowsToFill();
    std::fprintf(stderr, "filling %d invoicing rows...\n", rows);
    if (!fill(dm, rows)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    for (const Period& period : Periods) {
        const LedgerStatement statement = InvoiceManage::listStatement(period.from, period.to);
        // Each period is measured twice, labelled first run and again, so a cold read and a warmed
        // read can be told apart.
        for (int run = 0; run < 2; ++run) {
            PagedQueryModel model(dm.acnDB);
            int shown = 0;
            const double page = millis([&] {
                model.setQuery(statement.sql, statement.values);
                shown = model.rowCount();
            });
            // The window's footer statement: one aggregate over the list.
            DataQuery sums(dm.acnDB);
            // Stays empty when the footer query fails or returns no row, so the printed total is
            // then blank.
            QString total;
            const double footer = millis([&] {
                // The footer statement is wrapped as a subquery whose Amount and Invoiced columns
                // are summed; COALESCE turns the null sums of an empty span into 0.
                if (TdmPublic::ExecQuery(sums,
                                         QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Amount), "
                                                        "0), COALESCE(SUM(Invoiced), 0) FROM (") +
                                             statement.footerSql + QStringLiteral(") q"),
                                         statement.footerValues, 1) &&
                    !sums.eof())
                    total = QStringLiteral("%1 rows, %2")
                                .arg(sums.int64(0))
                                .arg(sums.money(1).toString(2));
            });
            // A new window for each run, so the window load is timed on a newly built form.
            TFrmInvoiceManage list;
            list.dtpFrom->setDate(period.from);
            list.dtpTo->setDate(period.to);
            const double whole = millis([&] { list.LoadInvoiceList(); });
            std::printf("%s: %s (%s): first page %.1f ms (%d rows; goal < 100 ms), footer sums "
                        "%.1f ms (goal < 1000 ms), window load %.1f ms [%s]\n",
                        backend, period.name, qPrintable(total), page, shown, footer, whole,
                        run == 0 ? "first run" : "again");
        }
    }
    // Registered only after the manual timings, with three fixed iterations per period.
    for (int i = 0; i < int(std::size(Periods)); ++i)
        benchmark::RegisterBenchmark(Periods[i].name, BM_WindowLoad, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
