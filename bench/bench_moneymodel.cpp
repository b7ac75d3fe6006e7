// The long run of the money model (tests/finance/MoneyModel.h): by default
// 20,000 random steps on the backend SALES_TEST_BACKEND names (SQLite unless
// "postgresql"), checked after every step. Prints progress every 1,000
// steps, the steps per second, the tally of applied and refused steps per
// kind and the first broken check with its seed. Not part of CI.
// SALES_MODEL_MENDS, SALES_MODEL_SKIP and SALES_MODEL_TRACE act as in the
// model test.
//
//   build/bench/bench_moneymodel [steps] [seed]

#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "finance/MoneyModelDocs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("SALES_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 steps = args.size() > 1 ? args[1].toLongLong() : 20000;
    const quint32 seed =
        args.size() > 2 ? args[2].toUInt() : quint32(QDateTime::currentSecsSinceEpoch());

    TdmPublic dm;
    TestDatabase db;
    QString error;
    if (!db.openWithSchema(dm, &error)) {
        std::printf("cannot open an account set: %s\n", qPrintable(error));
        return 1;
    }
    CurAcct = QStringLiteral("admin");
    MoneyModel::Run run(dm, db.params(), seed);
    if (!run.setUp(&error)) {
        std::printf("set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    const char* backend =
        TestDatabase::backendUnderTest() == Backend::PostgreSQL ? "PostgreSQL" : "SQLite";
    std::printf("%s, seed %u: %lld steps\n", backend, seed, steps);
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    QString failure;
    bool held = true;
    while (run.steps() < steps && held) {
        held = run.step(&failure);
        if (run.steps() % 1000 == 0) {
            std::printf("%lld steps, %.1f steps/s\n", run.steps(),
                        run.steps() * 1000.0 / std::max<qint64>(1, timer.elapsed()));
            std::fflush(stdout); // a long run is watched through a redirected file
        }
    }
    const double perSecond = run.steps() * 1000.0 / std::max<qint64>(1, timer.elapsed());
    std::printf("%s, seed %u: %lld steps, %.1f steps per second\n", backend, seed, run.steps(),
                perSecond);
    const auto outcomes = run.outcomes();
    for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
        std::printf("  %-50s applied %6d refused %6d\n", qPrintable(it.key()), it->first,
                    it->second);
    if (held) {
        std::printf("first broken check: none\n");
        return 0;
    }
    std::printf("first broken check (seed %u, step %lld): %s\nsteps before it:\n%s\n", seed,
                run.steps(), qPrintable(failure),
                qPrintable(run.recentSteps().join(QLatin1Char('\n'))));
    std::fflush(stdout);
    return 2;
}
