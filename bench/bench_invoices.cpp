// Sales invoices on the backend named by SALES_TEST_BACKEND, in the report
// benchmarks' set (100,000 sales bills, 1,000,000 stock lines) with one
// client holding 1,000 open bills of 20 lines each: listing that client's
// open documents with their lines, and an invoice over 50 of them saved end
// to end through the document controller (checks, counters, invoice row,
// document rows, every line row, invoiced flags, log) against its floor: the
// same rows in three bare multi-row inserts in one transaction.

#include "BenchFigures.h"
#include "BenchReports.h"
#include "core/documents/DocumentController.h"
#include "core/platform/DbConnection.h"
#include "finance/InvoiceRules.h"

#include <QSqlQuery>

namespace {

// Each invoice covers this many of the client's open bills. The floor's tabInvoiceSub insert holds
// one group of three parameters per bill, so 150 binds.
constexpr int InvoicedBills = 50;
// The fill copies every outgoing line of the client's bills once, which doubles the report set's
// lines per sale. With 20 lines per bill, the floor's line insert holds 50 × 20 = 1,000 groups of
// two parameters.
constexpr int LinesPerBill = BenchReports::LinesPerSale * 2;
// The fill folds client 101's bills into this client. The benchmarks pass it as text to the
// allocation and invoice, and the floor binds it as ClientID.
constexpr int Client = 100;

// main sets this from the session before RunSpecifiedBenchmarks. Every fill and benchmark
// dereferences it.
TdmPublic* dm = nullptr;

// Each benchmark calls this first and skips with an error when it returns false. The steps chain
// with &&, so the first failure stops the rest.
bool fill() {
    return BenchFigures::FillOnce(1000000, [] {
        // The UPDATE must come before the INSERT, because the INSERT picks its lines by joining on
        // ClientID = 100. Reversed, client 101's former bills would keep their single set of
        // lines.
        return BenchReports::Fill(*dm) &&
               // Client 100 takes client 101's bills too: 1,000 open bills.
               BenchFigures::Exec(*dm,
                                  QStringLiteral("UPDATE tabSales SET ClientID = ? WHERE "
                                                 "ClientID = ?"),
                                  {Client, Client + 1}) &&
               // And each of its bills sells twice the lines: 20,000 in all.
               BenchFigures::Exec(
                   *dm,
                   QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, "
                                  "SNumber, TotMoney, UPrice, WinFlag, WholeNo, BillNo) SELECT "
                                  "d.PID, d.PlaceID, d.DuctID, d.RecDate, d.SNumber, d.TotMoney, "
                                  "d.UPrice, d.WinFlag, d.WholeNo, d.BillNo FROM TabStoreDuct d "
                                  "JOIN tabSales s ON s.SaleID = d.PID WHERE s.ClientID = ? AND "
                                  "d.WinFlag = 1"),
                   {Client}) &&
               BenchFigures::SettleAfterFill(*dm);
    });
}

void BM_ListOpenDocuments(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("not filled");
        return;
    }
    // The allocation is reused across rounds. bills() holds the last listing, which the counters
    // read after the loop.
    InvoiceAllocation alloc(InvoiceAllocation::Mode::Sales);
    qsizetype lines = 0;
    for (auto _ : state) {
        // The 1,000 threshold is the open-bill count the fill gives client 100. Fewer means the
        // fill or the listing lost documents.
        if (!alloc.ListOpenDocuments(*dm, QString::number(Client)) || alloc.bills().size() < 1000) {
            state.SkipWithError("the documents were not listed");
            return;
        }
    }
    // The lines are summed after the timed loop, so counting them stays out of the measurement.
    for (const tagRecDuctMon& d : alloc.bills())
        lines += d.lines.size();
    state.counters["documents"] = double(alloc.bills().size());
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_ListOpenDocuments)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveInvoice_Controller(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("not filled");
        return;
    }
    DocumentController controller(*dm);
    InvoiceDocument invoice(*dm, InvoiceAllocation::Mode::Sales);
    // The invoice always reports a change, whatever startNew and tickLine leave behind.
    invoice.isChanged = [] { return true; };
    // The save action is bound once. Each round's save() runs it over the invoice as that round's
    // startNew and tickLine left it.
    controller.setSaveAction(invoice.saveAction(controller, {}));
    for (auto _ : state) {
        state.PauseTiming();
        // Starting a new invoice and ticking lines run with timing paused, so only save() is
        // measured.
        invoice.startNew(QString::number(Client), QDate(2024, 3, 1), QDate(2024, 3, 1));
        // One line of each bill: every bill stays open for the next round.
        for (int b = 0; b < InvoicedBills; ++b)
            invoice.alloc.tickLine(b, 0);
        state.ResumeTiming();
        // SkipWithError followed by return ends the loop on the first failed save.
        if (!controller.save()) {
            state.SkipWithError("the invoice was not saved");
            return;
        }
    }
}
BENCHMARK(BM_SaveInvoice_Controller)->Unit(benchmark::kMicrosecond)->Iterations(30);

// This floor writes the rows of a 50-bill invoice with nothing around them: one head row, 50 sub
// rows and 1,000 line rows, in three prepared statements inside one transaction.
void BM_SaveInvoice_Floor(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("not filled");
        return;
    }
    // backend is used only to pass the sub rows' WholeNo through SqlDialect::bindable. All other
    // values are bound as they are.
    const Backend backend = dm->acnDB.backend();
    QSqlQuery head(dm->acnDB.database());
    head.prepare(QStringLiteral("INSERT INTO tabInvoice (ID, RecNo, RecDate, ClientID, "
                                "TotReceiveIt, ReceiveIt, WholeNo, CurPayNum) VALUES (?, ?, "
                                "'2024-03-01', ?, 50, 50, ?, 50)"));
    QStringList subRows;
    // There is one value group per bill, so a single exec writes all 50 rows. Bill b owns
    // parameters 3b to 3b+2.
    for (int b = 0; b < InvoicedBills; ++b)
        subRows << QStringLiteral("(?, ?, 1, ?, 0, 1, 0)");
    QSqlQuery subs(dm->acnDB.database());
    subs.prepare(QStringLiteral("INSERT INTO tabInvoiceSub (RecID, SaleID, ReceiveIt, WholeNo, "
                                "AlPayNum, CurPayNum, CTFlag) VALUES ") +
                 subRows.join(QStringLiteral(", ")));
    QStringList lineRows;
    // There is one group per line, and line l owns parameters 2l and 2l+1. All are prepared once,
    // outside the loop.
    for (int l = 0; l < InvoicedBills * LinesPerBill; ++l)
        lineRows << QStringLiteral("(?, ?, 0.1, 0, 1)");
    QSqlQuery lines(dm->acnDB.database());
    lines.prepare(QStringLiteral("INSERT INTO TabInvoiceDuct (RecSubID, SaleSubID, ReceiveIt, "
                                 "AlPayNum, CurPayNum) VALUES ") +
                  lineRows.join(QStringLiteral(", ")));
    // The first round writes ID 8,000,001, and each round adds one. ID, RecNo and WholeNo are
    // therefore new every round.
    qlonglong id = 8000000;
    for (auto _ : state) {
        ++id;
        // ok chains through the steps, so after a failure the later execs are skipped.
        bool ok = dm->acnDB.beginTransaction();
        head.bindValue(0, id);
        head.bindValue(1, QStringLiteral("FLOOR-%1").arg(id));
        head.bindValue(2, Client);
        head.bindValue(3, id);
        ok = ok && head.exec();
        for (int b = 0; b < InvoicedBills; ++b) {
            subs.bindValue(b * 3, id);
            subs.bindValue(b * 3 + 1, b + 1);
            // In round 8,000,001, bill 2 binds parameters 6, 7 and 8 to 8000001, SaleID 3 and
            // WholeNo 800000102.
            subs.bindValue(b * 3 + 2, SqlDialect::bindable(id * 100 + b, backend));
        }
        ok = ok && subs.exec();
        for (int l = 0; l < InvoicedBills * LinesPerBill; ++l) {
            lines.bindValue(l * 2, id);
            // SaleSubID runs from 1 to 1,000 across the invoice's lines.
            lines.bindValue(l * 2 + 1, l + 1);
        }
        ok = ok && lines.exec();
        // commitTransaction comes first in the expression, so the transaction is always closed,
        // even when a step failed.
        ok = dm->acnDB.commitTransaction() && ok;
        if (!ok) {
            state.SkipWithError("the floor rows were not written");
            return;
        }
    }
}
BENCHMARK(BM_SaveInvoice_Floor)->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    RecordingPrompt prompt;
    BenchFigures::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The list figure is divided by 1,000 to print milliseconds, and the save figures print as
    // microseconds.
    const double list = reporter.figure("BM_ListOpenDocuments");
    const double save = reporter.figure("BM_SaveInvoice_Controller");
    const double floor = reporter.figure("BM_SaveInvoice_Floor");
    std::printf("[%s] listing of 1,000 open documents with 20,000 lines: %.1f ms (goal 500)\n",
                session.backend(), list / 1000.0);
    // The ratio prints only when both figures are positive, so a skipped benchmark never divides
    // by zero.
    if (save > 0 && floor > 0)
        std::printf("[%s] invoice over 50 documents of 20 lines: %.0f us, floor %.0f us, ratio "
                    "%.2f (goal <= 2)\n",
                    session.backend(), save, floor, save / floor);
    benchmark::Shutdown();
    return 0;
}
