// Speed of the record browser on the backend named by SALES_TEST_BACKEND
// ("sqlite" or "postgresql") over 100,000 sales bills holding 1,000,000 stock
// lines, all of this year: the sales journal's first screen with its footers
// and the first bill's lines, a page read at row 50,000 and the last page,
// the move to the last bill after an add, the export of the whole journal to
// .xlsx, and the monthly sales summary (mode 21). Also what keeping the
// monthly quantities adds to writing a sales bill of 50 lines: the bill
// written with the month triggers and without them.

#include "BenchReports.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/MonthlyQuantities.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/DBTab.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using BenchReports::Products;
const int Sales = BenchReports::Sales();

TdmPublic* dm = nullptr;
TfrmDBTab* window = nullptr;
const QDate FirstDay(QDate::currentDate().year(), 1, 1);

// The bills of the journal's range as the database holds them now (the
// write benchmark below adds some).
qint64 billsNow() {
    DataQuery query(dm->acnDB);
    return TdmPublic::ExecQuery(query, QStringLiteral("SELECT COUNT(*) FROM tabSales"), {}, 1) &&
                   !query.eof()
               ? query.int64(0)
               : -1;
}

// The journal as a user opens it: rows of the first screen, footers over the
// whole list, the first bill's lines.
bool salesJournal() {
    window->LoadMode(4, QString());
    return window->mainModel()->rowCount() > 0 && window->detailModel()->rowCount() > 0 &&
           window->mainGrid()->footerText(1) == QStringLiteral("记录为: %1").arg(billsNow());
}

// The time of one page read after `row` rows, in ms (the journal open).
double pageAt(int row, bool* ok) {
    PagedQueryModel* model = window->mainModel();
    *ok = model->fetchTo(row - 1) && model->canFetchMore();
    if (!*ok)
        return 0;
    const int before = model->rowCount();
    QElapsedTimer timer;
    timer.start();
    model->fetchMore();
    const double took = timer.nsecsElapsed() / 1e6;
    *ok = model->rowCount() > before;
    return took;
}

bool monthlySummary() {
    window->LoadMode(21, QString());
    return window->mainModel()->rowCount() > 0;
}

void BM_SalesJournalFirstScreen(benchmark::State& state) {
    for (auto _ : state)
        if (!salesJournal())
            state.SkipWithError("the journal did not load");
}
BENCHMARK(BM_SalesJournalFirstScreen)->Unit(benchmark::kMillisecond);

void BM_MonthlySalesSummary(benchmark::State& state) {
    for (auto _ : state)
        if (!monthlySummary())
            state.SkipWithError("the summary did not load");
}
BENCHMARK(BM_MonthlySalesSummary)->Unit(benchmark::kMillisecond);

// A sales bill's header and its 50 lines in one multi-row statement, in one
// transaction, as a save writes them; bills take serials past the fixture's.
bool writeBill() {
    static int serial = Sales + 1;
    const int bill = serial++;
    QString lines;
    QVariantList values;
    for (int i = 0; i < 50; ++i) {
        lines += QStringLiteral("%1(?, 1, ?, ?, -1, -10, 1, ?)")
                     .arg(i ? QStringLiteral(", ") : QString());
        values << bill << (bill * 50 + i) % Products + 1
               << QDateTime(QDate::currentDate(), QTime(9, 0)) << bill;
    }
    TransactionGuard save(dm->acnDB);
    return save.begun() &&
           dm->ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, "
                                      "WholeNo, StrikeFlag) VALUES (?, ?, ?, 2, ?, 0)"),
                       {bill, QStringLiteral("XS-%1").arg(bill),
                        QDateTime(QDate::currentDate(), QTime(9, 0)), bill}) &&
           dm->ExecSql(QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, "
                                      "SNumber, CostMoney, WinFlag, WholeNo) VALUES ") +
                           lines,
                       values) &&
           save.commit();
}

// The fastest of 30 bills written, in ms.
double billWrite(bool* ok) {
    double best = 1e9;
    for (int i = 0; i < 30 && *ok; ++i) {
        QElapsedTimer timer;
        timer.start();
        *ok = writeBill();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

bool dropMonthTriggers() {
    const bool postgres = dm->acnDB.backend() == Backend::PostgreSQL;
    for (const char* table : {"TabStoreDuct", "tabSales", "tabComeIn"})
        for (const char* op : {"Ins", "Del", "Upd"})
            if (!dm->ExecSql(QStringLiteral("DROP TRIGGER TR_%1_Month%2%3")
                                 .arg(QString::fromLatin1(table), QString::fromLatin1(op),
                                      postgres ? QStringLiteral(" ON ") + QString::fromLatin1(table)
                                               : QString())))
                return false;
    return true;
}

double once(bool (*load)(), bool* ok) {
    QElapsedTimer timer;
    timer.start();
    *ok = load();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    TdmPublic& module = session.dm;
    dm = &module;
    // The report benchmarks' account set with every sale in this year; the
    // fill leaves out the kept monthly totals, which the bill writes below measure.
    const int days = std::max(1, int(FirstDay.daysTo(QDate::currentDate())) + 1);
    if (!BenchReports::Fill(module, {FirstDay, days}) || !MonthlyQuantities::ensure(module.acnDB)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    TfrmDBTab list;
    window = &list;
    list.dtpFrom->setDate(FirstDay);
    list.dtpTo->setDate(QDate::currentDate().addDays(1));
    const char* backend = session.backend();
    bool ok = false;
    const double journal = once(salesJournal, &ok);
    std::printf("%s: sales journal over 100,000 bills and 1,000,000 stock lines, first screen "
                "with footers and first detail %.1f ms%s (goal on SQLite < 300 ms)\n",
                backend, journal, ok ? "" : " FAILED");
    double deep = pageAt(50000, &ok);
    std::printf("%s: sales journal, the page after row 50,000 %.2f ms%s (goal < 20 ms)\n", backend,
                deep, ok ? "" : " FAILED");
    {
        window->LoadMode(4, QString());
        QElapsedTimer timer;
        timer.start();
        const int last = window->mainModel()->locateLast();
        const double took = timer.nsecsElapsed() / 1e6;
        ok = last == billsNow() - 1 && window->mainModel()->cell(last, 0).toLongLong() == Sales;
        std::printf("%s: sales journal, the last page (row %d) %.2f ms%s (goal < 20 ms)\n", backend,
                    last, took, ok ? "" : " FAILED");
        timer.start();
        window->ReloadAndLocate(QString::number(Sales));
        const double located = timer.nsecsElapsed() / 1e6;
        ok = window->CurrentKey() == QString::number(Sales);
        std::printf("%s: sales journal reloaded onto its newest bill after an add %.1f ms%s\n",
                    backend, located, ok ? "" : " FAILED");
    }
    {
        window->LoadMode(4, QString());
        const QString path = session.filePath(QStringLiteral("journal.xlsx"));
        QElapsedTimer timer;
        timer.start();
        QString error;
        ok = GridExporter::write(*window->mainGrid(), path, QStringLiteral("销售流水账"), &error);
        const double took = timer.nsecsElapsed() / 1e6;
        ok = ok && window->mainModel()->rowCount() == Sales;
        std::printf("%s: export of the sales journal's %d rows to .xlsx %.0f ms%s (goal < 5000 "
                    "ms)\n",
                    backend, window->mainModel()->rowCount(), took,
                    ok ? "" : qPrintable(QStringLiteral(" FAILED ") + error));
    }
    const double summary = once(monthlySummary, &ok);
    std::printf("%s: monthly sales summary (mode 21) over the same %.1f ms%s (goal < 1000 ms)\n",
                backend, summary, ok ? "" : " FAILED");
    // With and without the month triggers, twice, the fastest of each.
    double with = 1e9, without = 1e9;
    ok = true;
    for (int round = 0; round < 2 && ok; ++round) {
        with = std::min(with, billWrite(&ok));
        ok = ok && dropMonthTriggers();
        without = std::min(without, billWrite(&ok));
        ok = ok && MonthlyQuantities::ensure(module.acnDB);
    }
    std::printf("%s: a sales bill of 50 lines written with the kept months %.2f ms, without "
                "%.2f ms%s\n",
                backend, with, without, ok ? "" : " FAILED");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
