#pragma once

// What the document benchmarks share: a reporter that keeps each run's wall
// time so main() can print the figures, and the floor a document's save is
// measured against (its lines as plain prepared inserts in one transaction).

#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDate>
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

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double scale = run.time_unit == benchmark::kMillisecond ? 1000.0 : 1.0;
                m_micros[run.benchmark_name()] = run.GetAdjustedRealTime() * scale;
            }
        }
        ConsoleReporter::ReportRuns(reports);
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
};

// Runs a fixture statement; says on stderr what the database refused.
inline bool Exec(TdmPublic& dm, const QString& statement, const QVariantList& values = {}) {
    if (dm.ExecSql(statement, values))
        return true;
    std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(statement),
                 qPrintable(dm.qryCom1.lastErrorText()));
    return false;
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

// The floor: `lines` stock rows of a kind-0 receipt through one prepared
// INSERT in one transaction, each iteration with its own serial.
inline void SaveFloor(benchmark::State& state, TdmPublic& dm, int lines) {
    const Backend backend = dm.acnDB.backend();
    QSqlQuery insert(dm.acnDB.database());
    insert.prepare(
        QStringLiteral("INSERT INTO TabStoreDuct (PID, WinFlag, PlaceID, DuctID, itemNo, RecDate, "
                       "Remark, SNumber, UPrice, Rebate, TaxRate, CostPrice, CostMoney, TotMoney, "
                       "cDefine, PriorSubID, PriorNo, WholeNo, BillNo, CUnit, cBatch, BatDate, "
                       "batrefID, Number1, BackNum, hasOutNo, batrefNum) "
                       "VALUES (?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"));
    const auto money = [](const char* text) {
        return Money::parse(QString::fromLatin1(text))->toVariant();
    };
    qlonglong wholeNo = 900000000;
    for (auto _ : state) {
        bool ok = dm.acnDB.beginTransaction();
        ++wholeNo;
        for (int i = 0; i < lines && ok; ++i) {
            const QVariantList values{wholeNo,
                                      0,
                                      1,
                                      i + 1,
                                      QString(),
                                      QDate(2024, 3, 1),
                                      QStringLiteral("进货入库"),
                                      money("10"),
                                      money("5"),
                                      money("1"),
                                      money("0.17"),
                                      money("5"),
                                      money("58.5"),
                                      money("58.5"),
                                      QString(),
                                      -1,
                                      QString(),
                                      wholeNo,
                                      QStringLiteral("CG-20240301-0001"),
                                      QStringLiteral("个"),
                                      QStringLiteral("B1"),
                                      QDate(2026, 6, 30),
                                      -1,
                                      money("0")};
            for (int v = 0; v < values.size(); ++v)
                insert.bindValue(v, SqlDialect::bindable(values[v], backend));
            ok = insert.exec();
        }
        ok = dm.acnDB.commitTransaction() && ok;
        if (!ok)
            state.SkipWithError("the floor rows were not written");
    }
}

// The body of a benchmark's main(): an offscreen application on a fresh
// seeded account set of the backend under test (`dm` points at its data
// module while the benchmarks run), prompts recorded, then every benchmark
// asked for. `print` gets the reporter and the backend's name for the figures.
template <class Print> int RunOnAccountSet(int argc, char** argv, TdmPublic*& dm, Print print) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("SALES_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TdmPublic module;
    dm = &module;
    TestDatabase database;
    QString error;
    if (!database.openWithSchema(module, &error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    RecordingPrompt prompt;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print(reporter, module.acnDB.backend() == Backend::PostgreSQL ? "postgresql" : "sqlite");
    dm = nullptr;
    return 0;
}

} // namespace BenchFigures
