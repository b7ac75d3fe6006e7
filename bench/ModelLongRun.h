#pragma once

// The long run of a seeded model test, shared by its benchmarks: an
// offscreen application with a home of its own, a new account set on the
// backend SALES_TEST_BACKEND names, `steps` random steps from `seed` checked
// after every step, progress every 1,000 steps (a long run is watched
// through a redirected file), the steps per second, the model's tally and
// the first broken check with the steps before it.
//
//   build/bench/<bench> [steps] [seed]

#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace ModelLongRun {

// `Run` is a model's run: made from the set, its parameters and the seed,
// set up once, then stepped. `printTally` prints what the steps did.
template <class Run>
int main(int argc, char** argv, qint64 defaultSteps,
         const std::function<void(const Run&)>& printTally) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("SALES_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 steps = args.size() > 1 ? args[1].toLongLong() : defaultSteps;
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
    RecordingPrompt prompt;
    Run run(dm, db.params(), seed);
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
            std::fflush(stdout);
        }
    }
    const double perSecond = run.steps() * 1000.0 / std::max<qint64>(1, timer.elapsed());
    std::printf("%s, seed %u: %lld steps, %.1f steps per second\n", backend, seed, run.steps(),
                perSecond);
    printTally(run);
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

} // namespace ModelLongRun
