// Customer receipts on the backend named by SALES_TEST_BACKEND, in the report
// benchmarks' set (100,000 sales bills, 1,000,000 stock lines) with one
// client holding 1,000 open bills: listing that client's open bills with
// their lines, and a receipt giving parts to 50 bills of 10 lines saved end to
// end through the document controller (checks, counters, receipt row, parts,
// line parts, settled flags, cash row, log) against its floor: the same rows
// (counters, cash row, receipt, parts and line parts of the same bills, log
// row) in bare statements, one per table, in one transaction.

#include "BenchFigures.h"
#include "BenchReports.h"
#include "core/documents/DocumentController.h"
#include "core/platform/DbConnection.h"
#include "finance/ReceiveRules.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

constexpr int PaidBills = 50;
constexpr int Client = 100;

TdmPublic* dm = nullptr;

bool fill() {
    return BenchFigures::FillOnce(1000000, [] {
        return BenchReports::Fill(*dm) &&
               // Client 100 takes client 101's bills too: 1,000 open bills.
               BenchFigures::Exec(*dm,
                                  QStringLiteral("UPDATE tabSales SET ClientID = ? WHERE "
                                                 "ClientID = ?"),
                                  {Client, Client + 1}) &&
               // The filled receipts took IDs the counter never handed out.
               BenchFigures::Exec(*dm, QStringLiteral("DELETE FROM TabAuthor WHERE ID = 57")) &&
               BenchFigures::Exec(*dm, QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) "
                                                      "VALUES (57, 1000000)")) &&
               // The save and its floor are timed on a settled database.
               BenchFigures::SettleAfterFill(*dm);
    });
}

void BM_ListOpenBills(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("not filled");
        return;
    }
    ReceiptAllocation alloc;
    for (auto _ : state) {
        if (!alloc.listOpenBills(*dm, QString::number(Client)) || alloc.bills.size() < 1000) {
            state.SkipWithError("the bills were not listed");
            return;
        }
    }
    state.counters["bills"] = double(alloc.bills.size());
}
BENCHMARK(BM_ListOpenBills)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SaveReceipt_Controller(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("not filled");
        return;
    }
    DocumentController controller(*dm);
    ReceiptDocument receipt(*dm);
    receipt.isChanged = [] { return true; };
    controller.setSaveAction(receipt.saveAction(controller, {}));
    // Only the save counts: the listing of each round is left out.
    qint64 roundTrips = 0;
    qint64 statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        receipt.startNew(QString::number(Client), QDate(2024, 3, 1));
        // A part of one unit per bill leaves every bill open for the next round.
        for (int b = 0; b < PaidBills; ++b) {
            receipt.alloc.amount = Money::fromInt(b + 1);
            receipt.alloc.setBillPart(b, Money::fromInt(1));
        }
        receipt.header.TotReceiveIt = Money::fromInt(PaidBills);
        receipt.header.BankID = QStringLiteral("1");
        receipt.alloc.amount = receipt.header.TotReceiveIt;
        const DbConnection::Traffic before = dm->acnDB.traffic();
        state.ResumeTiming();
        if (!controller.save()) {
            state.SkipWithError("the receipt was not saved");
            return;
        }
        state.PauseTiming();
        roundTrips += dm->acnDB.traffic().roundTrips() - before.roundTrips();
        statements += dm->acnDB.traffic().executed - before.executed;
        state.ResumeTiming();
    }
    state.counters["round_trips"] = double(roundTrips) / double(state.iterations());
    state.counters["statements"] = double(statements) / double(state.iterations());
}
BENCHMARK(BM_SaveReceipt_Controller)->Unit(benchmark::kMicrosecond)->Iterations(30);

void BM_SaveReceipt_Floor(benchmark::State& state) {
    if (!fill()) {
        state.SkipWithError("not filled");
        return;
    }
    // The rows the save writes, for the same bills and lines: the receipt
    // gives its parts to the first 50 open bills of the client.
    ReceiptAllocation open;
    if (!open.listOpenBills(*dm, QString::number(Client)) || open.bills.size() < PaidBills) {
        state.SkipWithError("the bills were not listed");
        return;
    }
    QVariantList saleIds;
    QList<QVariantList> lineIds;
    int lineCount = 0;
    for (int b = 0; b < PaidBills; ++b) {
        saleIds << open.bills[b].SaleID.toLongLong();
        QVariantList ids;
        for (const TPayDuctRec& line : open.bills[b].lines)
            ids << line.ID.toLongLong();
        lineCount += int(ids.size());
        lineIds << ids;
    }
    const Backend backend = dm->acnDB.backend();
    const QSqlDatabase db = dm->acnDB.database();
    // The counters the save draws: serial, number, receipt ID and one key per part.
    QSqlQuery counters(db);
    counters.prepare(QStringLiteral("UPDATE TabAuthor SET AuthorNum = AuthorNum + CASE ID WHEN 23 "
                                    "THEN 50 ELSE 1 END WHERE ID IN (0, 7, 23, 57)"));
    QSqlQuery cash(db);
    cash.prepare(QStringLiteral("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag, "
                                "WholeNo) VALUES (1, '2024-03-01', ?, 50, '1', ?)"));
    QSqlQuery head(db);
    head.prepare(QStringLiteral("INSERT INTO tabReceive (ID, RecNo, RecDate, ClientID, "
                                "TotReceiveIt, ReceiveIt, WholeNo, TypeFlag) VALUES (?, ?, "
                                "'2024-03-01', ?, 50, 50, ?, 0)"));
    QStringList subRows;
    for (int b = 0; b < PaidBills; ++b)
        subRows << QStringLiteral("(?, ?, 1, ?)");
    QSqlQuery subs(db);
    subs.prepare(QStringLiteral("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt, WholeNo) "
                                "VALUES ") +
                 subRows.join(QStringLiteral(", ")));
    QStringList lineRows;
    for (int l = 0; l < lineCount; ++l)
        lineRows << QStringLiteral("(?, ?, 0.1)");
    QSqlQuery lines(db);
    lines.prepare(QStringLiteral("INSERT INTO TabDuctReceive (RecSubID, SaleSubID, ReceiveIt) "
                                 "VALUES ") +
                  lineRows.join(QStringLiteral(", ")));
    QSqlQuery log(db);
    log.prepare(QStringLiteral("INSERT INTO TabOperRecord (ManID, OperDate, IpAddress, OperType, "
                               "WinFlag, Remark) VALUES ('admin', ?, '', '新增', '收款单', ?)"));
    qlonglong id = 8000000;
    // The floor's own statements run past the data module: BEGIN, the
    // counters, cash row, receipt, parts, line parts, log row, COMMIT.
    for (auto _ : state) {
        ++id;
        const QString number = QStringLiteral("FLOOR-%1").arg(id);
        bool ok = dm->acnDB.beginTransaction() && counters.exec();
        cash.bindValue(0, QString(QStringLiteral("收款单[") + number + QStringLiteral("]收入")));
        cash.bindValue(1, id);
        ok = ok && cash.exec();
        head.bindValue(0, id);
        head.bindValue(1, number);
        head.bindValue(2, Client);
        head.bindValue(3, id);
        ok = ok && head.exec();
        for (int b = 0; b < PaidBills; ++b) {
            subs.bindValue(b * 3, id);
            subs.bindValue(b * 3 + 1, saleIds[b]);
            subs.bindValue(b * 3 + 2, SqlDialect::bindable(id * 100 + b, backend));
        }
        ok = ok && subs.exec();
        int position = 0;
        for (int b = 0; b < PaidBills; ++b) {
            for (const QVariant& line : lineIds[b]) {
                lines.bindValue(position++, SqlDialect::bindable(id * 100 + b, backend));
                lines.bindValue(position++, line);
            }
        }
        ok = ok && lines.exec();
        log.bindValue(0, QDateTime::currentDateTime().toString(Qt::ISODate));
        log.bindValue(1, QString(QStringLiteral("新增收款单[") + number + QStringLiteral("]")));
        ok = ok && log.exec();
        ok = dm->acnDB.commitTransaction() && ok;
        if (!ok) {
            state.SkipWithError("the floor rows were not written");
            return;
        }
    }
}
BENCHMARK(BM_SaveReceipt_Floor)->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    RecordingPrompt prompt;
    BenchFigures::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double list = reporter.figure("BM_ListOpenBills");
    const double save = reporter.figure("BM_SaveReceipt_Controller");
    const double floor = reporter.figure("BM_SaveReceipt_Floor");
    std::printf("[%s] listing of 1,000 open bills with 10,000 lines: %.1f ms (goal 500)\n",
                session.backend(), list / 1000.0);
    if (save > 0 && floor > 0) {
        const auto saveTimes = reporter.timesOf("BM_SaveReceipt_Controller");
        const auto floorTimes = reporter.timesOf("BM_SaveReceipt_Floor");
        std::printf("[%s] receipt over 50 bills of 10 lines: %.0f us, floor %.0f us, ratio %.2f "
                    "(goal <= 2); CPU %.0f us, floor %.0f us; %.0f statements, %.0f round trips "
                    "per save (floor 8)\n",
                    session.backend(), save, floor, save / floor, saveTimes.cpu, floorTimes.cpu,
                    reporter.counter("BM_SaveReceipt_Controller", "statements"),
                    reporter.counter("BM_SaveReceipt_Controller", "round_trips"));
    }
    benchmark::Shutdown();
    return 0;
}
