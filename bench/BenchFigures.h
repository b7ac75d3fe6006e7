#pragma once

// What the document benchmarks share: a reporter that keeps each run's wall
// time so main() can print the figures, and the floor a document's save is
// measured against (its lines in one multi-row insert in one transaction).

#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace BenchFigures {

class FigureReporter : public benchmark::ConsoleReporter {
public:
    FigureReporter() : ConsoleReporter(OO_None) {}

    // Wall and CPU time per iteration, in microseconds; -1 for a benchmark that did not run.
    struct Times {
        double wall = -1.0;
        double cpu = -1.0;
    };

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double scale = run.time_unit == benchmark::kMillisecond ? 1000.0 : 1.0;
                m_micros[run.benchmark_name()] = run.GetAdjustedRealTime() * scale;
                m_byFunction[run.run_name.function_name] = {run.GetAdjustedRealTime() * scale,
                                                            run.GetAdjustedCPUTime() * scale};
                for (const auto& [name, counter] : run.counters)
                    m_counters[run.run_name.function_name + "/" + name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(reports);
    }
    // The times of the benchmark function `function`, whatever its arguments
    // or fixed iteration count add to the run's name.
    Times timesOf(const std::string& function) const {
        const auto it = m_byFunction.find(function);
        return it == m_byFunction.end() ? Times{} : it->second;
    }
    // A counter the benchmark function set (its last run); -1 when none.
    double counter(const std::string& function, const std::string& name) const {
        const auto it = m_counters.find(function + "/" + name);
        return it == m_counters.end() ? -1.0 : it->second;
    }
    // Wall time in microseconds of the first run whose name starts with
    // `name`; -1 when none ran.
    double figure(const std::string& name) const {
        for (const auto& [key, value] : m_micros) {
            if (key.rfind(name, 0) == 0)
                return value;
        }
        return -1.0;
    }

private:
    std::map<std::string, double> m_micros;
    std::map<std::string, Times> m_byFunction;
    std::map<std::string, double> m_counters;
};

// Runs a fixture statement; says on stderr what the database refused.
inline bool Exec(TdmPublic& dm, const QString& statement, const QVariantList& values = {}) {
    if (dm.ExecSql(statement, values))
        return true;
    std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(statement),
                 qPrintable(dm.qryCom1.lastErrorText()));
    return false;
}

// After a bulk fill, before anything is timed: the planner's figures of every
// table, and on PostgreSQL the filled tables vacuumed (hint bits and the
// visibility map set now, so autovacuum does not start on a million new rows
// while a timed loop runs) and their dirty pages written by a checkpoint (not
// by the background writer in the middle of a save and its floor). The
// checkpoint needs a role allowed to ask for it; without one it is skipped.
inline bool SettleAfterFill(TdmPublic& dm) {
    if (dm.acnDB.backend() != Backend::PostgreSQL)
        return Exec(dm, QStringLiteral("ANALYZE"));
    if (!Exec(dm, QStringLiteral("VACUUM ANALYZE")))
        return false;
    dm.ExecSql(QStringLiteral("CHECKPOINT"));
    return true;
}

// Fills a benchmark's ledger the first time any benchmark asks for it (a
// failed fill is not tried again); later calls answer how it went.
template <class Fill> bool FillOnce(int rows, Fill fill) {
    static std::optional<bool> filled;
    if (!filled) {
        std::fprintf(stderr, "filling the ledger with %d rows...\n", rows);
        filled = fill();
    }
    return *filled;
}

// What one floor row holds where documents differ: a receipt's incoming
// batch line by default; a sale passes its outgoing line.
struct FloorLine {
    int winFlag = 0;
    const char* remark = "进货入库";
    const char* quantity = "10";
    const char* price = "5";
    const char* costPrice = "5";
    const char* costMoney = "58.5";
    const char* total = "58.5";
    const char* billNo = "CG-20240301-0001";
    const char* batch = "B1";
    QDate batchDate = QDate(2026, 6, 30);
    const char* number1 = "0";
};

// The floor: the fastest bare way to store a document's `lines` stock rows of
// `line`'s kind on either backend: one multi-row INSERT, prepared once, in
// one transaction, each iteration with its own serial.
// What else a document's save writes beside its stock rows, each the bare
// way, so that the floor writes every row the save writes: its counters, its
// header (bound with the serial, a number and the serial again), each line's product and batch
// (the batch triggers then book the issue, as they do for the save), and the
// lines' stock on hand.
struct FloorDocument {
    QString counters;          // an UPDATE of TabAuthor rows, nothing bound
    QString header;            // an INSERT of the header, bound (serial, number, serial)
    QList<qlonglong> products; // each line's product; empty: 1, 2, 3...
    QList<qlonglong> batches;  // each line's batch (batrefID); empty: none
    int stockSign = 0;         // tabStorage moves by this per line; 0: not written
};

inline void SaveFloor(benchmark::State& state, TdmPublic& dm, int lines, const FloorLine& line = {},
                      const FloorDocument& document = {}) {
    const Backend backend = dm.acnDB.backend();
    QSqlQuery counters(dm.acnDB.database());
    if (!document.counters.isEmpty())
        counters.prepare(document.counters);
    QSqlQuery header(dm.acnDB.database());
    if (!document.header.isEmpty())
        header.prepare(document.header);
    QSqlQuery storage(dm.acnDB.database());
    if (document.stockSign != 0) {
        QStringList storageRows;
        for (int i = 0; i < lines; ++i)
            storageRows << QStringLiteral("(1, ?, ?)");
        storage.prepare(
            QStringLiteral("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES ") +
            storageRows.join(QStringLiteral(", ")) +
            QStringLiteral(" ON CONFLICT (PlaceID, ProductID) DO UPDATE SET SNumber = "
                           "tabStorage.SNumber + excluded.SNumber"));
        for (int i = 0; i < lines; ++i) {
            storage.bindValue(2 * i, document.products.value(i, i + 1));
            storage.bindValue(2 * i + 1, document.stockSign);
        }
    }
    QSqlQuery insert(dm.acnDB.database());
    QStringList rows;
    for (int i = 0; i < lines; ++i)
        rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, 0, 0, 0)");
    insert.prepare(
        QStringLiteral("INSERT INTO TabStoreDuct (PID, WinFlag, PlaceID, DuctID, itemNo, RecDate, "
                       "Remark, SNumber, UPrice, Rebate, TaxRate, CostPrice, CostMoney, TotMoney, "
                       "cDefine, PriorSubID, PriorNo, WholeNo, BillNo, CUnit, cBatch, BatDate, "
                       "batrefID, Number1, BackNum, hasOutNo, batrefNum) VALUES ") +
        rows.join(QStringLiteral(", ")));
    const auto money = [](const char* text) {
        return Money::parse(QString::fromLatin1(text))->toVariant();
    };
    // Serials go on across the runs a benchmark makes: headers are unique by them.
    static qlonglong wholeNo = 900000000;
    for (auto _ : state) {
        bool ok = dm.acnDB.beginTransaction();
        ++wholeNo;
        if (!document.counters.isEmpty())
            ok = ok && counters.exec();
        if (!document.header.isEmpty()) {
            header.bindValue(0, SqlDialect::bindable(wholeNo, backend));
            header.bindValue(1, QStringLiteral("FLOOR-%1").arg(wholeNo));
            header.bindValue(2, SqlDialect::bindable(wholeNo, backend));
            ok = ok && header.exec();
        }
        int position = 0;
        for (int i = 0; i < lines; ++i) {
            const QVariantList values{wholeNo,
                                      line.winFlag,
                                      1,
                                      document.products.value(i, i + 1),
                                      QString(),
                                      QDate(2024, 3, 1),
                                      QString::fromUtf8(line.remark),
                                      money(line.quantity),
                                      money(line.price),
                                      money("1"),
                                      money("0.17"),
                                      money(line.costPrice),
                                      money(line.costMoney),
                                      money(line.total),
                                      QString(),
                                      -1,
                                      QString(),
                                      wholeNo,
                                      QString::fromUtf8(line.billNo),
                                      QStringLiteral("个"),
                                      QString::fromUtf8(line.batch),
                                      line.batchDate,
                                      document.batches.value(i, -1),
                                      money(line.number1)};
            for (const QVariant& value : values)
                insert.bindValue(position++, SqlDialect::bindable(value, backend));
        }
        ok = ok && insert.exec();
        if (document.stockSign != 0)
            ok = ok && storage.exec();
        ok = dm.acnDB.commitTransaction() && ok;
        if (!ok) {
            for (const QSqlQuery* q : {&counters, &header, &insert, &storage})
                if (q->lastError().isValid())
                    std::fprintf(stderr, "floor: %s\n", qPrintable(q->lastError().text()));
            state.SkipWithError("the floor rows were not written");
        }
    }
}

// A benchmark program's set-up: an offscreen application and a fresh seeded
// account set of the backend under test (SALES_TEST_BACKEND), its home in a
// temporary folder. Build it first thing in main(); then call open().
class AccountSetSession {
public:
    AccountSetSession(int& argc, char** argv) : m_ready(prepare(m_home)), m_app(argc, argv) {
        benchmark::Initialize(&argc, argv);
    }

    // Opens the account set; says on stderr why not.
    bool open() {
        QString error;
        if (m_database.openWithSchema(dm, &error))
            return true;
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return false;
    }
    const char* backend() const {
        return dm.acnDB.backend() == Backend::PostgreSQL ? "postgresql" : "sqlite";
    }
    // A file in the session's temporary home.
    QString filePath(const QString& name) const { return m_home.filePath(name); }

private:
    static bool prepare(const QTemporaryDir& home) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("SALES_HOME", home.path().toUtf8());
        return true;
    }

    QTemporaryDir m_home;
    bool m_ready;
    QApplication m_app;

public:
    TdmPublic dm;

private:
    TestDatabase m_database;
};

// What the program said while the benchmarks of RunOnAccountSet run.
inline RecordingPrompt* Said = nullptr;

// The body of a benchmark's main(): the session, prompts recorded, then every
// benchmark asked for. `dm` points at the data module while the benchmarks
// run; `print` gets the reporter and the backend's name for the figures.
template <class Print> int RunOnAccountSet(int argc, char** argv, TdmPublic*& dm, Print print) {
    AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    RecordingPrompt prompt;
    Said = &prompt;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print(reporter, session.backend());
    Said = nullptr;
    dm = nullptr;
    return 0;
}

} // namespace BenchFigures
