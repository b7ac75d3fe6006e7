#include "app/Program.h"
#include "core/accounts/Book.h"
#include "core/accounts/BookCreate.h"
#include "core/accounts/PassDlg.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/schema/AccountSetSchema.h"
#include "core/shell/Main.h"
#include "core/shell/QtTranslations.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <optional>

// Creating a new account set: the schema script and the seed, on each
// backend. Then what a clerk meets on a new set, on each backend: the
// wizard's creation of the set, and for each start of the program (a fresh
// process, SALES_BENCH_STARTS of them, 3 by default) the account-set chooser
// painted, the login dialog painted after the chooser's OK, and the main
// window painted after the login's OK.

namespace {

QString uniqueName() {
    return QStringLiteral("sales_b_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

bool postgresReachable() {
    DbConnection probe(QStringLiteral("bench_probe"));
    return probe.open(TestDatabase::postgresServer());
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
    if (!postgresReachable()) {
        state.SkipWithError("no PostgreSQL server (PGHOST, PGPORT, PGUSER)");
        return;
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

// What every opening of a current SQLite set checks: the mark alone, and the
// mark with the triggers and views compared with the program's.
void openingCheck(benchmark::State& state, bool whole) {
    ConnectionParams params;
    params.database = QDir::temp().filePath(uniqueName() + QStringLiteral(".db"));
    QString error;
    if (!AccountSetSchema::createDatabase(params, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    {
        DbConnection set(QStringLiteral("bench_opening"));
        if (!set.open(params))
            state.SkipWithError(qPrintable(set.lastErrorText()));
        else
            for (auto _ : state)
                if (!(whole ? AccountSetSchema::bringUpToDate(set, &error)
                            : AccountSetSchema::upToDate(set)))
                    state.SkipWithError("the new set is not current");
    }
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(params.database + QString::fromLatin1(suffix));
}

void BM_OpeningMarkOnly_SQLite(benchmark::State& state) {
    openingCheck(state, false);
}

void BM_OpeningCheck_SQLite(benchmark::State& state) {
    openingCheck(state, true);
}

// ---- What a clerk meets ----------------------------------------------------

const QString Admin = QStringLiteral("admin");
const QString AdminPassword = QStringLiteral("Day-one-2026");

qint64 monotonicNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One start of the program, in this process: the program's own start-up with
// the chooser and the login answered at once, each shown and painted first.
// Prints when each was painted, in ms after `started` (the parent's clock
// when it started this process), and ends once the main window has painted.
class ClerkStart : public QObject {
public:
    explicit ClerkStart(qint64 started) : m_started(started) {}

    int run(QApplication& app) {
        RecordingPrompt prompt;
        ModalRunner::setInterceptor([this](QDialog& dialog) { return answer(dialog); });
        app.installEventFilter(this);
        const int code = RunProgram(app);
        if (!m_mainPainted) {
            std::printf("FAILED %s\n", qPrintable(prompt.texts().join(QStringLiteral(" | "))));
            return 1;
        }
        return code;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window == m_showing)
            m_showingPainted = true;
        else if (m_loggedIn && !m_mainPainted && qobject_cast<TfrmMain*>(window)) {
            m_mainPainted = true;
            // Once this paint and its children's are through.
            QTimer::singleShot(0, window, [this] {
                mark("MAIN");
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    void mark(const char* what) const {
        std::printf("%s %.0f\n", what, double(monotonicNow() - m_started) / 1e6);
        std::fflush(stdout);
    }

    // Shows the dialog and lets it paint, as the clerk sees it appear.
    void showPainted(QDialog& dialog) {
        m_showing = &dialog;
        m_showingPainted = false;
        dialog.show();
        while (!m_showingPainted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        m_showing = nullptr;
    }

    int answer(QDialog& dialog) {
        if (auto* chooser = qobject_cast<TFrmBook*>(&dialog)) {
            showPainted(dialog);
            mark("CHOOSER");
            chooser->btnOk->click();
            return chooser->result();
        }
        if (auto* login = qobject_cast<TPassDlg*>(&dialog)) {
            showPainted(dialog);
            mark("LOGIN");
            login->edtUser->setText(Admin);
            login->edtPwd->setText(AdminPassword);
            m_loggedIn = true;
            login->btnOk->click();
            return login->result();
        }
        std::printf("FAILED unexpected dialog %s\n", dialog.metaObject()->className());
        return QDialog::Rejected;
    }

    qint64 m_started;
    QDialog* m_showing = nullptr;
    bool m_showingPainted = false;
    bool m_loggedIn = false;
    bool m_mainPainted = false;
};

// What one start took, in ms: to the chooser painted, from its OK to the
// login dialog painted, from the login's OK to the main window painted.
struct StartTimes {
    double chooser = -1;
    double loginDialog = -1;
    double mainWindow = -1;
};

std::optional<StartTimes> startProgram(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SALES_HOME"), home);
    env.insert(QStringLiteral("SALES_CLERK_STARTED"), QString::number(monotonicNow()));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationFilePath(), {});
    if (!program.waitForFinished(300000) || program.exitCode() != 0) {
        std::printf("a start failed: %s\n", program.readAllStandardOutput().constData());
        return std::nullopt;
    }
    std::optional<double> chooser, login, main;
    for (const QByteArray& line : program.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() != 2)
            continue;
        const double ms = parts[1].toDouble();
        if (parts[0] == "CHOOSER")
            chooser = ms;
        else if (parts[0] == "LOGIN")
            login = ms;
        else if (parts[0] == "MAIN")
            main = ms;
    }
    if (!chooser || !login || !main)
        return std::nullopt;
    return StartTimes{*chooser, *login - *chooser, *main - *login};
}

// A new set made as the wizard makes it, then the program started `starts`
// times on it.
void clerkDayOne(Backend backend, int starts) {
    const char* name = backend == Backend::PostgreSQL ? "PostgreSQL" : "SQLite";
    if (backend == Backend::PostgreSQL && !postgresReachable()) {
        std::printf("%s: no server (PGHOST, PGPORT, PGUSER), not measured\n", name);
        return;
    }
    // SALES_BENCH_HOME keeps the data folder (with the set) for a profiler's
    // later start of this program with SALES_HOME and SALES_CLERK_STARTED.
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("SALES_BENCH_HOME");
    if (!kept.isEmpty())
        QDir().mkpath(kept);
    const QString home = kept.isEmpty() ? temporary.path() : kept;
    qputenv("SALES_HOME", home.toUtf8());
    NewBookRequest request;
    RecBook& book = request.book;
    book.BookNo = QStringLiteral("001");
    book.Company = QStringLiteral("测试公司");
    book.StartDate = QStringLiteral("2026-01-01");
    book.SvrType = backendName(backend);
    book.SvrDB = uniqueName();
    if (backend == Backend::PostgreSQL) {
        const ConnectionParams server = TestDatabase::postgresServer();
        book.SvrName = server.host + QLatin1Char(':') + QString::number(server.port);
        book.SvrUser = server.user;
        book.SvrPass = server.password;
    } else {
        QDir(home).mkpath(QStringLiteral("Data"));
    }
    request.admin = Admin;
    request.adminPassword = AdminPassword;
    AccountSetFile file;
    file.load();
    const qint64 before = monotonicNow();
    const BookOutcome made = BookCreate::create(request, file);
    const double creation = double(monotonicNow() - before) / 1e6;
    if (!made.ok) {
        std::printf("%s: the set was not made: %s\n", name, qPrintable(made.message));
        return;
    }
    std::printf("%s: the wizard made the set in %.2f s\n", name, creation / 1000);
    for (int start = 1; start <= starts; ++start) {
        const std::optional<StartTimes> times = startProgram(home);
        if (!times) {
            std::printf("%s: start %d failed\n", name, start);
            break;
        }
        std::printf("%s: start %d: chooser shown after %.2f s, login dialog %.2f s after its "
                    "OK, main window %.2f s after the login's OK\n",
                    name, start, times->chooser / 1000, times->loginDialog / 1000,
                    times->mainWindow / 1000);
    }
    if (backend == Backend::PostgreSQL && kept.isEmpty())
        dropPostgres(book.SvrDB);
    std::fflush(stdout);
}

} // namespace

BENCHMARK(BM_CreateAccountSet_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreateAccountSet_PostgreSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpeningMarkOnly_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpeningCheck_SQLite)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsSet("SALES_CLERK_STARTED")) {
        const qint64 started = qgetenv("SALES_CLERK_STARTED").toLongLong();
        // The program's own main(), then its start-up.
        PrepareChineseLocale();
        QApplication app(argc, argv);
        ClerkStart clerk(started);
        return clerk.run(app);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int starts = qEnvironmentVariableIntValue("SALES_BENCH_STARTS");
    for (Backend backend : {Backend::SQLite, Backend::PostgreSQL})
        clerkDayOne(backend, starts > 0 ? starts : 3);
    return 0;
}
