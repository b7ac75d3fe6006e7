// Ten clerks, each a process of its own, saving 50-line sales bills into one
// account set at the same time (on the backend SALES_TEST_BACKEND names; the
// figure that matters is PostgreSQL's). Each save runs as the sales bill's
// does: number and serial drawn first (together, in one short transaction
// of their own), then one transaction with the number
// checked, the header, the 50 stock lines with their stock on hand and
// running product totals, and the money row. Prints the documents saved per
// second over all clerks, the failed saves and the duplicate numbers.
//
// The same executable plays each clerk: SALES_CLERK_CONN names the account
// set, SALES_CLERK the clerk's number.

#include "BenchLedger.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/PublicDBUnit.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QRandomGenerator>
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
int Products = 10000; // SALES_CLERK_PRODUCTS may change it (how often two bills share a product)
constexpr int SaleBillCounter = 6;

TdmPublic* dm = nullptr;

using BenchLedger::money;

StoreDuctRecord saleLine(int product, const QString& wholeNo, const QString& billNo) {
    return BenchLedger::SoldLine(wholeNo, product, wholeNo, billNo);
}

// One sales bill of 50 lines over products the clerk picks at random.
bool saveBill(TdmPublic& own, QRandomGenerator& random, QString* number) {
    const SerialAndBillNo drawn =
        DrawSerialAndBillNo(own, SaleBillCounter, QStringLiteral("XS"), QDate(2024, 3, 1));
    if (!drawn.ok())
        return false;
    *number = drawn.billNo;
    const QString& wholeNo = drawn.wholeNo;
    TransactionGuard save(own.acnDB);
    if (!save.begun() ||
        !BillNoFree(own, QStringLiteral("tabSales"), QStringLiteral("SaleNO"), *number))
        return false;
    if (!own.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, "
                                    "PlaceID, RecNum, WholeNo, WinFlag) "
                                    "VALUES (?, ?, ?, 2, 1, ?, ?, 1)"),
                     {wholeNo.toLongLong(), *number, QDate(2024, 3, 1), money("1462.5").toVariant(),
                      wholeNo.toLongLong()}))
        return false;
    StoreDuctRecordList lines;
    for (int i = 0; i < DocumentLines; ++i)
        lines << saleLine(random.bounded(Products) + 1, wholeNo, *number);
    return WriteStoreDucts(own, lines) &&
           SaveMoney(own,
                     {QStringLiteral("1"), QStringLiteral("2024-03-01"), QStringLiteral("销售收款"),
                      money("1462.5"), QStringLiteral("1"), wholeNo, QString()}) &&
           save.commit();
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
    for (int i = 0; i < DocumentsPerClerk; ++i) {
        QString number;
        const bool saved = saveBill(own, random, &number);
        std::printf("%s %s\n", saved ? "SAVED" : "FAILED", qPrintable(number));
    }
    std::printf("END %lld\n", QDateTime::currentMSecsSinceEpoch());
    std::fflush(stdout);
    return 0;
}

bool seed() {
    return dm->ExecSql(
        QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "?) SELECT i, 'P' || CAST(i AS TEXT), '产品' || CAST(i AS TEXT), '001', "
                       "'个' FROM n"),
        {Products});
}

struct Outcome {
    qint64 start = 0; // ms since the epoch
    qint64 end = 0;   // the last clerk's last save
    int saved = 0;
    int failed = 0;
    int clerkFailures = 0;
};

Outcome runClerks() {
    Outcome outcome;
    // Time enough for every clerk to start and connect on a busy machine.
    outcome.start = QDateTime::currentMSecsSinceEpoch() + 3000;
    QList<std::shared_ptr<QProcess>> clerks;
    for (int c = 0; c < Clerks; ++c) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SALES_CLERK"), QString::number(c));
        env.insert(QStringLiteral("SALES_CLERK_CONN"), dm->ConnStr); // not on the command line
        env.insert(QStringLiteral("SALES_CLERK_START"), QString::number(outcome.start));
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
            else if (line.startsWith("END "))
                outcome.end = std::max(outcome.end, line.mid(4).trimmed().toLongLong());
        }
    }
    return outcome;
}

double documentsPerSecond = -1;
Outcome lastOutcome;
qint64 duplicateNumbers = -1;

void BM_TenClerks(benchmark::State& state) {
    for (auto _ : state) {
        lastOutcome = runClerks();
        const double seconds = std::max<qint64>(lastOutcome.end - lastOutcome.start, 1) / 1e3;
        state.SetIterationTime(seconds);
        documentsPerSecond = lastOutcome.saved / seconds;
    }
    if (dm->ExecSql(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT SaleNO) FROM tabSales"), {},
                    1) &&
        !dm->qryCom1.eof())
        duplicateNumbers = dm->qryCom1.int64(0);
    dm->qryCom1.close();
    state.counters["documents_per_s"] = documentsPerSecond;
    state.counters["failed"] = lastOutcome.failed;
}
BENCHMARK(BM_TenClerks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
        std::printf("%s: %d clerks saving %d-line bills: %.0f documents/s (aim 200), %d saved, "
                    "%d failed, %d clerks failed, %lld duplicate numbers\n",
                    backend, Clerks, DocumentLines, documentsPerSecond, lastOutcome.saved,
                    lastOutcome.failed, lastOutcome.clerkFailures,
                    static_cast<long long>(duplicateNumbers));
    return 0;
}
