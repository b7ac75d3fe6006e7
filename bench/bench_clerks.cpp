// Ten clerks, each a process of its own, saving 50-line sales bills into one
// account set at the same time (on the backend SALES_TEST_BACKEND names; the
// figure that matters is PostgreSQL's). Each clerk saves through the sales
// bill's own document and controller, as the window does: number and serial
// drawn, the number, credit and stock checks, the header, the 50 stock lines
// with their stock on hand and running product totals, the money row, and
// the reload of the saved bill. Prints the documents saved per second over
// all clerks, the failed saves and the duplicate numbers.
//
// A second run has the clerks' bills meet on the same rows: each bill has
// two lines on the batches of products 1 and 2, the line order alternating
// from bill to bill and clerk to clerk, so two saves at once take the same
// two batch rows named in opposite order. Every bill must be saved.
//
// The same executable plays each clerk: SALES_CLERK_CONN names the account
// set, SALES_CLERK the clerk's number.

#include "BenchLedger.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/PublicDBUnit.h"
#include "sales/SaleBillRules.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

int Clerks = 10; // SALES_CLERKS may change it (one clerk alone gives the latency of a save)
constexpr int DocumentsPerClerk = 60;
constexpr int DocumentLines = 50;
constexpr int SharedDocumentsPerClerk = 20;
constexpr int SharedDocumentLines = 2;
int Products = 10000; // SALES_CLERK_PRODUCTS may change it (how often two bills share a product)

TdmPublic* dm = nullptr;

using BenchLedger::money;

// One line of a product taken from its open batch in warehouse 1, as the
// bill's grid leaves it (batch found once per product and clerk).
StoreDuctRecord saleLine(TdmPublic& own, int product) {
    static QHash<int, QString> batches;
    const QString id = QString::number(product);
    if (!batches.contains(product))
        batches.insert(product, FindOpenBatch(own, id, QStringLiteral("1"), 1).id);
    StoreDuctRecord r;
    r.EditState = LineState::New;
    r.Ductid = id;
    r.CUnit = QStringLiteral("个");
    r.Snumber = -1;
    r.Uprice = money("12.5");
    r.Rebate = money("1");
    r.TaxRate = money("0.17");
    r.CostPrice = money("10");
    r.costMoney = money("-10");
    r.TotMoney = money("-14.625");
    r.Number1 = money("1");
    r.batrefID = batches.value(product);
    return r;
}

// What the clerk's saves asked of the database (the batch look-ups that
// build the lines are left out).
DbConnection::Traffic savesTraffic;

// One sales bill of 50 lines over products the clerk picks at random (each
// once), saved as the window saves it.
bool saveBill(TdmPublic& own, DocumentController& controller, SaleBillDocument& bill,
              QRandomGenerator& random, QString* number) {
    bill.header.PlaceID = QStringLiteral("1");
    bill.header.PlaceName = QStringLiteral("主仓库");
    bill.header.ClientID = QStringLiteral("2");
    bill.clear(QDate(2024, 3, 1));
    QSet<int> chosen;
    while (chosen.size() < DocumentLines) {
        const int product = random.bounded(Products) + 1;
        if (!chosen.contains(product)) {
            chosen.insert(product);
            bill.lines.append(saleLine(own, product));
        }
    }
    bill.header.RecNum = bill.total();
    const DbConnection::Traffic before = own.acnDB.traffic();
    const bool saved = controller.save();
    savesTraffic.executed += own.acnDB.traffic().executed - before.executed;
    savesTraffic.prepared += own.acnDB.traffic().prepared - before.prepared;
    savesTraffic.released += own.acnDB.traffic().released - before.released;
    *number = bill.header.SaleNO;
    return saved;
}

// Two lines on the shared batches of products 1 and 2, in the order `flip` says.
bool saveSharedBill(TdmPublic& own, DocumentController& controller, SaleBillDocument& bill,
                    bool flip, QString* number) {
    bill.header.PlaceID = QStringLiteral("1");
    bill.header.PlaceName = QStringLiteral("主仓库");
    bill.header.ClientID = QStringLiteral("2");
    bill.clear(QDate(2024, 3, 1));
    bill.lines.append(saleLine(own, flip ? 2 : 1));
    bill.lines.append(saleLine(own, flip ? 1 : 2));
    bill.header.RecNum = bill.total();
    const bool saved = controller.save();
    *number = bill.header.SaleNO;
    return saved;
}

int runClerk() {
    TdmPublic own;
    if (!own.ConnectMain(qEnvironmentVariable("SALES_CLERK_CONN"))) {
        std::fprintf(stderr, "clerk: no connection: %s\n", qPrintable(own.acnDB.lastErrorText()));
        return 1;
    }
    RecordingPrompt prompt;
    QRandomGenerator random(qEnvironmentVariable("SALES_CLERK").toUInt() + 1);
    // Every clerk starts at the moment the parent named, connected and ready:
    // the figure leaves out starting the programs.
    const qint64 start = qEnvironmentVariable("SALES_CLERK_START").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < start)
        QThread::msleep(1);
    DocumentController controller(own);
    SaleBillDocument bill(own);
    controller.setSaveAction(bill.saveAction(controller, {}));
    const bool shared = qEnvironmentVariableIsSet("SALES_CLERK_SHARED");
    const int clerk = qEnvironmentVariableIntValue("SALES_CLERK");
    for (int i = 0; i < (shared ? SharedDocumentsPerClerk : DocumentsPerClerk); ++i) {
        QString number;
        const bool saved =
            shared ? saveSharedBill(own, controller, bill, (clerk + i) % 2 != 0, &number)
                   : saveBill(own, controller, bill, random, &number);
        if (!saved)
            std::fprintf(stderr, "not saved: %s | %s\n",
                         qPrintable(prompt.texts().join(QStringLiteral(" / "))),
                         qPrintable(own.qryCom1.lastErrorText()));
        std::printf("%s %s\n", saved ? "SAVED" : "FAILED", qPrintable(number));
    }
    std::printf("TRAFFIC %lld %lld\n", static_cast<long long>(savesTraffic.executed),
                static_cast<long long>(savesTraffic.roundTrips()));
    std::printf("END %lld\n", QDateTime::currentMSecsSinceEpoch());
    std::fflush(stdout);
    return 0;
}

// The products, each with one incoming batch in warehouse 1 deep enough for
// every clerk's bills.
bool seed() {
    return dm->ExecSql(
               QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ?) SELECT i, 'P' || CAST(i AS TEXT), '产品' || CAST(i AS "
                              "TEXT), '001', '个' FROM n"),
               {Products}) &&
           dm->ExecSql(
               QStringLiteral(
                   "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, batrefNum, "
                   "WinFlag, batrefID, BatDate, cBatch, WholeNo, CostMoney, CostPrice, BackNum, "
                   "hasOutNo, StrikeFlag) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                   "FROM n WHERE i < ?) SELECT i, 1, i, ?, 100000, 0, 0, -1, ?, 'B' || CAST(i AS "
                   "TEXT), i, 1000000, 10, 0, 0, 0 FROM n"),
               {Products, QDate(2024, 1, 1), QDate(2026, 1, 1)}) &&
           dm->ExecSql(QStringLiteral("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) "
                                      "SELECT 1, ID, 100000 FROM tabProduct")) &&
           dm->ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = 10000000 WHERE ID = 0")) &&
           dm->ExecSql(QStringLiteral("ANALYZE"));
}

struct Outcome {
    qint64 start = 0; // ms since the epoch
    qint64 end = 0;   // the last clerk's last save
    int saved = 0;
    int failed = 0;
    int clerkFailures = 0;
    qint64 statements = 0; // of the saves, over all clerks
    qint64 roundTrips = 0;
};

Outcome runClerks(bool shared) {
    Outcome outcome;
    // Time enough for every clerk to start and connect on a busy machine.
    outcome.start = QDateTime::currentMSecsSinceEpoch() + 3000;
    QList<std::shared_ptr<QProcess>> clerks;
    for (int c = 0; c < Clerks; ++c) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SALES_CLERK"), QString::number(c));
        env.insert(QStringLiteral("SALES_CLERK_CONN"), dm->ConnStr); // not on the command line
        env.insert(QStringLiteral("SALES_CLERK_START"), QString::number(outcome.start));
        if (shared)
            env.insert(QStringLiteral("SALES_CLERK_SHARED"), QStringLiteral("1"));
        auto clerk = std::make_shared<QProcess>();
        clerk->setProcessEnvironment(env);
        clerk->start(QCoreApplication::applicationFilePath(), {});
        clerks << clerk;
    }
    for (const auto& clerk : clerks) {
        if (!clerk->waitForFinished(600000) || clerk->exitCode() != 0) {
            ++outcome.clerkFailures;
            std::fprintf(stderr, "%s", clerk->readAllStandardError().constData());
        }
        const QList<QByteArray> lines = clerk->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("SAVED"))
                ++outcome.saved;
            else if (line.startsWith("FAILED"))
                ++outcome.failed;
            else if (line.startsWith("TRAFFIC ")) {
                const QList<QByteArray> figures = line.mid(8).trimmed().split(' ');
                outcome.statements += figures.value(0).toLongLong();
                outcome.roundTrips += figures.value(1).toLongLong();
            } else if (line.startsWith("END "))
                outcome.end = std::max(outcome.end, line.mid(4).trimmed().toLongLong());
        }
    }
    return outcome;
}

double documentsPerSecond = -1;
Outcome lastOutcome;
qint64 duplicateNumbers = -1;
double sharedDocumentsPerSecond = -1;
Outcome sharedOutcome;

double timedRun(benchmark::State& state, bool shared, Outcome* outcome) {
    double perSecond = -1;
    for (auto _ : state) {
        *outcome = runClerks(shared);
        const double seconds = std::max<qint64>(outcome->end - outcome->start, 1) / 1e3;
        state.SetIterationTime(seconds);
        perSecond = outcome->saved / seconds;
    }
    state.counters["documents_per_s"] = perSecond;
    state.counters["failed"] = outcome->failed;
    return perSecond;
}

void BM_TenClerks(benchmark::State& state) {
    documentsPerSecond = timedRun(state, false, &lastOutcome);
    if (dm->ExecSql(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT SaleNO) FROM tabSales"), {},
                    1) &&
        !dm->qryCom1.eof())
        duplicateNumbers = dm->qryCom1.int64(0);
    dm->qryCom1.close();
}
BENCHMARK(BM_TenClerks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_TenClerksOnTwoSharedBatches(benchmark::State& state) {
    sharedDocumentsPerSecond = timedRun(state, true, &sharedOutcome);
}
BENCHMARK(BM_TenClerksOnTwoSharedBatches)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int products = qEnvironmentVariableIntValue("SALES_CLERK_PRODUCTS"); products > 0)
        Products = products;
    if (const int clerks = qEnvironmentVariableIntValue("SALES_CLERKS"); clerks > 0)
        Clerks = clerks;
    if (qEnvironmentVariableIsSet("SALES_CLERK_CONN"))
        return runClerk();
    QTemporaryDir home;
    qputenv("SALES_HOME", home.path().toUtf8());
    benchmark::Initialize(&argc, argv);
    TdmPublic module;
    dm = &module;
    TestDatabase database;
    QString error;
    if (!database.openWithSchema(module, &error) || !seed()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    RecordingPrompt prompt;
    const char* backend = module.acnDB.backend() == Backend::PostgreSQL ? "postgresql" : "sqlite";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (documentsPerSecond >= 0)
        std::printf("%s: %d clerks saving %d-line bills: %.0f documents/s (aim 400), %d saved, "
                    "%d failed, %d clerks failed, %lld duplicate numbers; %.1f statements, "
                    "%.1f round trips per document\n",
                    backend, Clerks, DocumentLines, documentsPerSecond, lastOutcome.saved,
                    lastOutcome.failed, lastOutcome.clerkFailures,
                    static_cast<long long>(duplicateNumbers),
                    double(lastOutcome.statements) / std::max(lastOutcome.saved, 1),
                    double(lastOutcome.roundTrips) / std::max(lastOutcome.saved, 1));
    if (sharedDocumentsPerSecond >= 0)
        std::printf("%s: %d clerks saving %d-line bills on two shared batches, line order "
                    "alternating: %.0f documents/s, %d saved, %d failed, %d clerks failed\n",
                    backend, Clerks, SharedDocumentLines, sharedDocumentsPerSecond,
                    sharedOutcome.saved, sharedOutcome.failed, sharedOutcome.clerkFailures);
    return 0;
}
