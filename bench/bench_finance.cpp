// Finance bills on the backend named by SALES_TEST_BACKEND: a 50-line expense
// bill saved end to end through the document controller (checks, serial and
// counter, journal row, header, lines, reload) against the floor of 50 plain
// prepared line inserts, and the balance check of a transfer over 1,000,000
// journal rows of 100 accounts.

#include "BenchFigures.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/MoneyPostings.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "finance/OtherEarningRules.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// Lines per expense bill, shared by the controller save and the floor, so both write the same
// number of lines.
constexpr int DocumentLines = 50;
// Journal rows go to BankID i % 100 + 1, so each of the 100 accounts holds 10,000 of the million
// rows.
constexpr int Accounts = 100;
constexpr int JournalRows = 1000000;

TdmPublic* dm = nullptr;

// The static flag makes the million-row fill happen once per process although two benchmarks call
// it; it is set only on success, so a failed fill is tried again by the next caller.
bool fillJournal() {
    static bool filled = false;
    if (filled)
        return true;
    std::fprintf(stderr, "filling the journal with %d rows...\n", JournalRows);
    // The old journal is deleted first. Row i then goes to bank i % 100 + 1, dated 2020-01-01 plus
    // i % 1500 days, with -7.5 on every third row and 12.25 otherwise, and WholeNo i / 2 + 1000,
    // so rows 0 and 1 share WholeNo 1000.
    const bool ok =
        dm->ExecSql(QStringLiteral("DELETE FROM TabMoney")) &&
        dm->ExecSql(QStringLiteral(
                        "INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                        "?) SELECT i % ? + 1, AddDays(?, i % 1500), 'row', "
                        "CASE WHEN i % 3 = 0 THEN -7.5 ELSE 12.25 END, 5, i / 2 + 1000 FROM n"),
                    {JournalRows - 1, Accounts, QDate(2020, 1, 1)}) &&
        dm->ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = 10000000 WHERE ID = 0")) &&
        dm->ExecSql(QStringLiteral("ANALYZE"));
    // A server that has vacuumed the journal (as its autovacuum does) answers the balance from
    // the index alone.
    if (ok && dm->acnDB.backend() == Backend::PostgreSQL)
        dm->ExecSql(QStringLiteral("VACUUM ANALYZE TabMoney"));
    filled = ok;
    return ok;
}

// Builds the save action once; each iteration then clears the bill to 2024-03-01, appends 50 lines
// and saves through the controller, and a failed save ends the benchmark at once.
void BM_SaveExpenseBill_Controller(benchmark::State& state) {
    if (!fillJournal()) {
        state.SkipWithError("the journal was not filled");
        return;
    }
    DocumentController controller(*dm);
    OtherEarningDocument bill(*dm, 0);
    controller.setSaveAction(bill.saveAction(controller, {}));
    for (auto _ : state) {
        bill.header.PayModeID = QStringLiteral("0");
        bill.header.goWhere = QStringLiteral("1");
        bill.clear(QDate(2024, 3, 1));
        bill.header.ManID = QStringLiteral("M01");
        // Line amounts run from 1 to 50 and total 1275, the figure the floor writes into its
        // header and, negated, into its journal row.
        for (int i = 0; i < DocumentLines; ++i) {
            EarnSub line;
            line.eType = QStringLiteral("002");
            line.CMoney = Money::fromInt(i + 1);
            line.remark = QStringLiteral("差旅");
            bill.lines.append(line);
        }
        if (!controller.save()) {
            state.SkipWithError("the bill was not saved");
            return;
        }
    }
}
BENCHMARK(BM_SaveExpenseBill_Controller)->Unit(benchmark::kMicrosecond);

// The floor: the bill's bare writes in one transaction, each through a
// prepared INSERT: its header, its 50 lines and its journal row.
void BM_SaveLines_Floor(benchmark::State& state) {
    const Backend backend = dm->acnDB.backend();
    QSqlQuery header(dm->acnDB.database());
    header.prepare(QStringLiteral(
        "INSERT INTO tabEarningOther (earningNo, eDate, tolMoney, PayModeID, ManID, goWhere, "
        "ContractNo, dxOpetType, pedtName, remark, CltId, ExFlag, WholeNo) VALUES (?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery insert(dm->acnDB.database());
    insert.prepare(QStringLiteral(
        "INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney, remark) VALUES (?, ?, ?, ?)"));
    QSqlQuery journal(dm->acnDB.database());
    journal.prepare(QStringLiteral("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, "
                                   "WinFlag, WholeNo) VALUES (?, ?, ?, ?, ?, ?)"));
    // Binds each value by position after SqlDialect::bindable converts it for the backend,
    // executes, and prints the driver's error text on failure.
    auto run = [backend](QSqlQuery& query, const QVariantList& values) {
        for (int v = 0; v < values.size(); ++v)
            query.bindValue(v, SqlDialect::bindable(values[v], backend));
        if (query.exec())
            return true;
        std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
        return false;
    };
    // Static, so bill numbers keep rising across every run of this benchmark in the process; it
    // starts at 900,000,000 and is incremented before use, so the first bill is FLOOR-900000001.
    static qlonglong bill = 900000000;
    for (auto _ : state) {
        bool ok = dm->acnDB.beginTransaction();
        ++bill;
        const QString number = QStringLiteral("FLOOR-%1").arg(bill);
        ok = ok && run(header, {number, QDate(2024, 3, 1), Money::fromInt(1275).toVariant(), 0,
                                QStringLiteral("M01"), 1, QString(), QString(), QString(),
                                QString(), -1, 0, bill});
        for (int i = 0; i < DocumentLines && ok; ++i)
            ok = run(insert, {bill, QStringLiteral("002"), Money::fromInt(i + 1).toVariant(),
                              QStringLiteral("差旅")});
        ok = ok && run(journal,
                       {1, QDate(2024, 3, 1), number, Money::fromInt(-1275).toVariant(), 5, bill});
        // commitTransaction is called first, so the transaction is closed even when a write
        // failed; ok still carries that failure.
        ok = dm->acnDB.commitTransaction() && ok;
        if (!ok)
            state.SkipWithError("the floor rows were not written");
    }
}
BENCHMARK(BM_SaveLines_Floor)->Unit(benchmark::kMicrosecond);

void BM_CheckBankMoney(benchmark::State& state) {
    if (!fillJournal()) {
        state.SkipWithError("the journal was not filled");
        return;
    }
    int account = 0;
    for (auto _ : state) {
        // Cycles through accounts "1" to "100": iteration 0 checks "1", iteration 99 checks "100",
        // and iteration 100 returns to "1".
        const QString id = QString::number(account++ % Accounts + 1);
        // DoNotOptimize keeps the result in use, so the check cannot be optimised away.
        benchmark::DoNotOptimize(CheckBankMoney(*dm, id, Money::fromInt(1), QStringLiteral("5")));
    }
}
BENCHMARK(BM_CheckBankMoney)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchFigures::RunOnAccountSet(
        argc, argv, dm, [](const auto& reporter, const char* backend) {
            // Figures are divided by 1000 for the ms labels; each line prints only when its
            // figures are positive, and the ratio save / floor is printed beside a goal of 2.
            const double save = reporter.figure("BM_SaveExpenseBill_Controller");
            const double floor = reporter.figure("BM_SaveLines_Floor");
            const double check = reporter.figure("BM_CheckBankMoney");
            if (save > 0 && floor > 0)
                std::printf(
                    "%s: 50-line expense bill through the controller %.2f ms, floor %.2f ms, "
                    "ratio %.2f (goal <= 2)\n",
                    backend, save / 1000, floor / 1000, save / floor);
            if (check > 0)
                std::printf(
                    "%s: CheckBankMoney over %d journal rows of %d accounts %.3f ms (goal < "
                    "20 ms on SQLite)\n",
                    backend, JournalRows, Accounts, check / 1000);
        });
}
