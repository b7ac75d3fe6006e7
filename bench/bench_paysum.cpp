// Speed of the summary ledgers and the receivables ageing on the backend
// named by SALES_TEST_BACKEND, over the account set of BenchReports.h with
// its sales spread over 2,000 clients, each sale due 30 days after it and
// settled by a receipt line of half its amount.

#include "BenchPlans.h"
#include "BenchReports.h"
#include "core/platform/DataQuery.h"
#include "core/widgets/PagedQueryModel.h"
#include "reports/ShwBillAnaly.h"
#include "reports/SldPaySum.h"

#include <QElapsedTimer>
#include <QTableWidget>
#include <ctime>
#include <functional>

namespace {

// The clients table ends up with 2,000 clients a sale can point at: the 200 IDs 100 to 299 that
// every tenth sale uses, and 1,800 added ones.
constexpr int Clients = 2000;
const QDate MonthFrom(2021, 6, 1);
const QDate MonthTo(2021, 6, 30);

// Each step runs only if the one before it succeeded, so the first failure answers false. It adds
// clients 10001 to 11800, numbered K1 to K1800. It then moves each sale to a client: sale 40 goes
// to 100 + 40 % 200 = 140, and sale 37 goes to 10001 + 37 % 1800 = 10038. Each sale is made due 30
// days on, with FinFlag 0. Finally it swaps the receipts for one receipt per sale of 50, dated 10
// days after it and tied to the sale by a sub line. With no sales the function answers false, so
// main reports the fill as failed.
bool MoreClientsAndReceipts(TdmPublic& dm) {
    using BenchFigures::Exec;
    // This is a counting CTE put in front of a statement, running from 1 up to the bound value.
    // The insert below uses it to make one client per number.
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < ?) ");
    const int sales = BenchReports::Sales();
    return Exec(dm,
                QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                               "classID) ") +
                    n +
                    QStringLiteral("SELECT 10000 + i, 'K' || CAST(i AS TEXT), '客户' || CAST(i "
                                   "AS TEXT), 0, 0, 0 FROM n"),
                {Clients - 200}) &&
           Exec(dm,
                QStringLiteral("UPDATE tabSales SET ClientID = CASE WHEN SaleID % 10 = 0 THEN "
                               "100 + SaleID % 200 ELSE 10001 + SaleID % ? END, RecDate = "
                               "AddDays(SaleTime, 30), FinFlag = 0"),
                {Clients - 200}) &&
           Exec(dm, QStringLiteral("DELETE FROM tabReceive")) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabReceive (ID, RecNo, RecDate, ClientID, "
                               "TotReceiveIt, ReceiveIt, WholeNo, TypeFlag) SELECT SaleID, 'SK-' "
                               "|| CAST(SaleID AS TEXT), DateText(AddDays(SaleTime, 10)), "
                               "ClientID, 50, 50, 400000 + SaleID, 0 FROM tabSales")) &&
           Exec(dm, QStringLiteral("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID, WholeNo) "
                                   "SELECT SaleID, 50, SaleID, 400000 + SaleID FROM tabSales")) &&
           // As autovacuum would by the time anyone reads the summaries: the
           // visibility map lets PostgreSQL sum from the indexes alone.
           sales > 0 &&
           Exec(dm, dm.acnDB.backend() == Backend::PostgreSQL ? QStringLiteral("VACUUM ANALYZE")
                                                              : QStringLiteral("ANALYZE"));
}

// This is wall-clock time only, in milliseconds, taken from the nanosecond timer. The CPU time of
// the first page is measured apart with std::clock.
double millis(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession opened(argc, argv);
    if (!opened.open())
        return 1;
    TdmPublic& dm = opened.dm;
    std::fprintf(stderr, "filling the account set...\n");
    // The base fill of BenchReports comes first, so that the sales and clients exist before they
    // are reshaped.
    if (!BenchReports::Fill(dm) || !MoreClientsAndReceipts(dm)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    ReportConditions monthOnly;
    monthOnly.from = MonthFrom;
    monthOnly.to = MonthTo;
    ReportConditions year;
    year.from = QDate(2021, 1, 1);
    year.to = QDate(2021, 12, 31);
    // Mode 5 is timed over the year; the other modes are timed over June only.
    for (const int mode : {1, 2, 0, 3, 5}) {
        // The client price table over a year; the others over a month.
        const ReportConditions& month = mode == 5 ? year : monthOnly;
        // The first page alone, then the whole run with its footers.
        const LedgerStatement statement = TfrmSldPaySum::Statement(mode, month);
        // Each mode gets a fresh model, so that no rows from the mode before it are reused.
        PagedQueryModel page(dm.acnDB);
        const std::clock_t cpu = std::clock();
        // A statement with pages is read by key. Its callback starts at offset 0 when it has no
        // last key, and otherwise at the rows already loaded. It asks for one row more than a
        // page.
        const double first = millis([&] {
            if (statement.pages)
                page.setKeyedQuery([&](const QVariantList& last) {
                    return statement.pages(last.isEmpty() ? 0 : page.rowCount(),
                                           page.pageSize() + 1);
                });
            else
                page.setQuery(statement.sql, statement.values);
        });
        // These are ticks of process CPU time, turned into milliseconds, so they can be set beside
        // the wall time of the same load.
        const double firstCpu = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
        const char* span = mode == 5 ? "a year" : "a month";
        std::printf("%s: summary mode %d over %s: first page %.1f ms (CPU %.1f; %d rows; goal < "
                    "300 ms)\n",
                    backend, mode, span, first, firstCpu, page.rowCount());
        if (statement.pages) {
            // Where a first page's time goes: picking the clients its rows
            // belong to, then reading the rows.
            const LedgerStatement fresh = TfrmSldPaySum::Statement(mode, month);
            PagedQueryModel::KeyedPage keyed;
            // Offset 0 and 201 rows, the same as the LIMIT 201 that the plans below are read with.
            const double pick = millis([&] { keyed = fresh.pages(0, 201); });
            const double read = millis([&] {
                DataQuery query(dm.acnDB);
                TdmPublic::ExecQuery(query, keyed.statement + QStringLiteral(" LIMIT 201"),
                                     keyed.values, 1);
                // Walking to the end makes every row of the page actually arrive, not just the
                // first.
                while (!query.eof())
                    query.next();
            });
            std::printf("%s: summary mode %d: of which picking the page's clients %.1f ms, "
                        "reading its rows %.1f ms\n",
                        backend, mode, pick, read);
            BenchPlans::Print(dm, "first page of the pages",
                              keyed.statement + QStringLiteral(" LIMIT 201"), keyed.values);
            // The pages read what the whole list reads, row for row.
            PagedQueryModel whole(dm.acnDB);
            whole.setQuery(statement.sql, statement.values);
            // The comparison stops at the first cell or row count that differs. The cells are
            // compared by their edit-role values, not by the text shown.
            bool same = whole.rowCount() == page.rowCount();
            for (int row = 0; same && row < page.rowCount(); ++row)
                for (int column = 0; same && column < page.columnCount(); ++column)
                    same = page.index(row, column).data(Qt::EditRole) ==
                           whole.index(row, column).data(Qt::EditRole);
            std::printf("%s: summary mode %d: the first page is the whole list's: %s\n", backend,
                        mode, same ? "yes" : "NO");
        }
        BenchPlans::Print(dm, "first page", statement.sql + QStringLiteral(" LIMIT 201"),
                          statement.values);
        // Some statements have no footers, and no plan is printed for those.
        if (!statement.footerSql.isEmpty())
            BenchPlans::Print(dm, "footers", statement.footerSql, statement.footerValues);
        TfrmSldPaySum summary;
        summary.SetMode(mode);
        // This is the window's own path, footers included. It is compared against the bare first
        // page timed above.
        const double ms = millis([&] { summary.ApplyConditions(month); });
        std::printf("%s: summary mode %d over %s: %.1f ms to the first page with its "
                    "footers (%d rows; goal < 300 ms for the page)\n",
                    backend, mode, span, ms, summary.rowCount());
    }
    {
        // The IDs and names are kept in step, one entry per client with CSFlag 0, ordered by
        // number.
        QList<qint64> ids;
        QStringList names;
        DataQuery query(dm.acnDB);
        TdmPublic::ExecQuery(query,
                             QStringLiteral("SELECT ID, ClientName FROM tabClient WHERE CSFlag = "
                                            "0 ORDER BY ClientNO, ID"),
                             {}, 1);
        for (; !query.eof(); query.next()) {
            ids << query.int64(0);
            names << query.text(1);
        }
        // There are ten ageing limits in days, ending with -1. Each one is paired with an empty
        // range string built just below.
        const QStringList limits{QStringLiteral("15"),  QStringLiteral("30"),
                                 QStringLiteral("45"),  QStringLiteral("60"),
                                 QStringLiteral("90"),  QStringLiteral("180"),
                                 QStringLiteral("270"), QStringLiteral("365"),
                                 QStringLiteral("730"), QStringLiteral("-1")};
        QStringList ranges;
        for (int i = 0; i < 10; ++i)
            ranges << QString();
        TfrmBillAnaly analysis;
        // The ageing is measured from a fixed moment, so every run sorts the same sales into the
        // same columns.
        const double ms = millis([&] {
            analysis.ShowAnalysis(false, ids, ranges, limits, names,
                                  QDateTime(QDate(2021, 12, 31), QTime(12, 0)));
        });
        std::printf("%s: receivables ageing of %d clients: %.1f ms (goal < 1000 ms)\n", backend,
                    int(ids.size()), ms);
        // Compute and FillGrid are timed on their own after the full call, to split its time
        // between the reads and the grid.
        const double reads = millis([&] { analysis.Compute(); });
        const double fill = millis([&] { analysis.FillGrid(); });
        std::printf("%s: of which the two grouped reads %.1f ms, filling the table %.1f ms\n",
                    backend, reads, fill);
    }
    return 0;
}
