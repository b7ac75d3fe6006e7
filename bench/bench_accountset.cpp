#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/schema/AccountSetSchema.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <benchmark/benchmark.h>

// Creating a new account set: the schema script and the seed, on each backend.

namespace {

QString uniqueName() {
    return QStringLiteral("sales_b_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

void dropPostgres(const QString& name) {
    DbConnection server(QStringLiteral("bench_drop"));
    if (!server.open(TestDatabase::postgresServer()))
        return;
    DataQuery drop(server);
    drop.run(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"),
             {}, 0);
}

void BM_CreateAccountSet_SQLite(benchmark::State& state) {
    for (auto _ : state) {
        ConnectionParams params;
        params.database = QDir::temp().filePath(uniqueName() + QStringLiteral(".db"));
        QString error;
        if (!AccountSetSchema::createDatabase(params, &error))
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(params.database + QString::fromLatin1(suffix));
        state.ResumeTiming();
    }
}

void BM_CreateAccountSet_PostgreSQL(benchmark::State& state) {
    {
        DbConnection probe(QStringLiteral("bench_probe"));
        if (!probe.open(TestDatabase::postgresServer())) {
            state.SkipWithError("no PostgreSQL server (PGHOST, PGPORT, PGUSER)");
            return;
        }
    }
    for (auto _ : state) {
        const QString name = uniqueName();
        QString error;
        if (!AccountSetSchema::createDatabase(TestDatabase::postgresServer().withDatabase(name),
                                              &error))
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        dropPostgres(name);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CreateAccountSet_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreateAccountSet_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
