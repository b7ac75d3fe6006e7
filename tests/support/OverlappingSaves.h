#pragma once

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include <array>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

// Two clerks whose saves truly overlap. A third connection holds a table
// that every save writes last (the operation log), so the first clerk's
// save runs through its checks and waits there with its transaction open;
// then the second clerk saves, and runs until it waits too (on the rows the
// first holds, or on the same table); then the holder lets go and both
// finish. On PostgreSQL each wait is seen in pg_stat_activity. On SQLite the
// holder takes the one writer lock, so the clerks queue on it one after the
// other instead (or one is refused as busy): there only the outcome counts.
namespace OverlappingSaves {

// What one clerk's save came to.
struct Outcome {
    bool saved = false;
    QStringList said; // what the prompt layer told this clerk
    QString failure;  // the clerk could not even start
};

// One clerk's save on its own connection; true when it was saved.
using Clerk = std::function<bool(TdmPublic& own)>;

// Records the prompts of each thread apart; every question is answered Yes.
class ThreadPrompts : public PromptSink {
public:
    ThreadPrompts() { m_previous = Prompt::setSink(this); }
    ~ThreadPrompts() override { Prompt::setSink(m_previous); }
    PromptAnswer answer(const PromptRequest& request) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_said[std::this_thread::get_id()] << request.text;
        return request.buttons == PromptButtons::Ok || request.buttons == PromptButtons::OkCancel
                   ? PromptAnswer::Ok
                   : PromptAnswer::Yes;
    }
    QStringList said(std::thread::id thread) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_said[thread];
    }

private:
    PromptSink* m_previous = nullptr;
    std::mutex m_mutex;
    std::map<std::thread::id, QStringList> m_said;
};

// Connections of this database waiting on a lock (PostgreSQL). The server
// keeps one view of the activity through a transaction; it is let go first,
// so a caller inside its own transaction sees the waits as they come.
inline qint64 lockWaiters(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT pg_stat_clear_snapshot()"), {}, 1) ||
        !TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname "
                                             "= current_database() AND wait_event_type = 'Lock'"),
                              {}, 1) ||
        query.eof())
        return -1;
    return query.int64(0);
}

// Until `waiters` connections wait on a lock or `finished` clerks are done
// (PostgreSQL), or a moment (SQLite).
inline void settle(TdmPublic& dm, qint64 waiters, const std::atomic<int>& finished, int done) {
    if (dm.acnDB.backend() != Backend::PostgreSQL) {
        QThread::msleep(400);
        return;
    }
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000 && finished.load() < done && lockWaiters(dm) < waiters)
        QThread::msleep(20);
}

// Sets a clerk's flag when its thread leaves its work, whichever way it leaves.
struct Leaving {
    std::atomic<int>& finished;
    ~Leaving() { ++finished; }
};

// For a test that holds a transaction on `dm` while a clerk's write waits on
// it: until the clerk waits on a lock or is done (PostgreSQL), or a moment
// (SQLite, where a waiting writer shows nowhere).
inline void untilClerkWaits(TdmPublic& dm, const std::atomic<int>& finished) {
    settle(dm, 1, finished, 1);
}

// Sets when a PostgreSQL session that waits on a lock checks for a
// deadlock: of two waits that close a cycle, the one checked first ends.
inline bool checkDeadlocksAfter(TdmPublic& own, const char* timeout) {
    return own.acnDB.backend() != Backend::PostgreSQL ||
           own.ExecSql(QStringLiteral("SET deadlock_timeout = '") + QLatin1String(timeout) +
                       QStringLiteral("'"));
}

// A clerk's save in a thread of its own, on its own connection whose
// deadlock check waits `timeout`. The test lets go of whatever the save
// waits on before it joins.
class SavingClerk {
public:
    SavingClerk(const QString& connStr, ThreadPrompts& prompts, const char* timeout,
                const Clerk& save)
        : m_thread([this, connStr, &prompts, timeout, save] {
              const Leaving leaving{finished};
              TdmPublic own;
              if (own.ConnectMain(connStr) && checkDeadlocksAfter(own, timeout))
                  saved = save(own);
              said = prompts.said(std::this_thread::get_id());
              own.CloseMain();
          }) {}
    ~SavingClerk() { join(); }
    SavingClerk(const SavingClerk&) = delete;
    SavingClerk& operator=(const SavingClerk&) = delete;

    void join() {
        if (m_thread.joinable())
            m_thread.join();
    }

    std::atomic<int> finished{0};
    bool saved = false;
    QStringList said; // what the prompt layer told the clerk

private:
    std::thread m_thread; // last, so it starts once the rest is in place
};

// One statement of the other clerk's, with its values.
struct Statement {
    QString sql;
    QVariantList values;
};

// What came of another clerk's transaction that held one row and asked
// for a second while this clerk's save waited.
struct Overlap {
    QString failure; // the overlap could not even be set up
    bool tookSecond = false;
    bool committed = false;
    bool saved = false;
    QStringList said;   // what the prompt layer told the saving clerk
    QString otherError; // the other clerk's last error
};

// Another clerk's transaction holds a row (`holdFirst`); this clerk's save
// starts and waits on it; the other then asks for a second row
// (`askSecond`) and commits. Were there a deadlock, the other's statement
// is the one that ends: its session checks after 20ms, the saving clerk's
// after 60s.
inline Overlap holdFirstThenSecond(TdmPublic& dm, const Statement& holdFirst,
                                   const Statement& askSecond, const Clerk& save) {
    Overlap overlap;
    TdmPublic other;
    if (!other.ConnectMain(dm.ConnStr) || !checkDeadlocksAfter(other, "20ms")) {
        overlap.failure = QStringLiteral("no connection for the other clerk");
        return overlap;
    }
    {
        ThreadPrompts prompts;
        TransactionGuard guard(other.acnDB);
        if (!guard.begun() || !other.ExecSql(holdFirst.sql, holdFirst.values)) {
            overlap.failure =
                QStringLiteral("the first row not held: ") + other.qryCom1.lastErrorText();
            return overlap;
        }
        SavingClerk clerk(dm.ConnStr, prompts, "60s", save);
        untilClerkWaits(dm, clerk.finished);
        overlap.tookSecond = other.ExecSql(askSecond.sql, askSecond.values);
        overlap.otherError = other.qryCom1.lastErrorText();
        overlap.committed = overlap.tookSecond && guard.commit();
        guard.rollback();
        clerk.join();
        overlap.saved = clerk.saved;
        overlap.said = clerk.said;
    }
    other.CloseMain();
    return overlap;
}

// A second clerk's work in a thread on its own connection, while the test
// holds its first clerk's transaction open. The work calls `reached` once it
// has come as far as the test waits for (it has checked, or is in its
// action), and returns why it could not go on (empty when it could).
using SecondWork = std::function<QString(TdmPublic& own, const std::function<void()>& reached)>;

class SecondClerk {
public:
    SecondClerk(const QString& connStr, const SecondWork& work)
        : m_thread([this, connStr, work] {
              const Leaving leaving{m_finished};
              TdmPublic own;
              if (own.ConnectMain(connStr))
                  m_failure = work(own, [this] { reach(); });
              else
                  m_failure = QStringLiteral("no connection");
              reach();
              own.CloseMain();
          }) {}
    ~SecondClerk() { join(); }
    SecondClerk(const SecondClerk&) = delete;
    SecondClerk& operator=(const SecondClerk&) = delete;

    // Until the work has come to its point and then waits on a lock or is
    // done (PostgreSQL), or a moment more (SQLite).
    void untilWaiting(TdmPublic& dm) {
        m_reached.get_future().wait();
        untilClerkWaits(dm, m_finished);
    }
    // Joins the thread; why the work could not go on, empty when it could.
    QString join() {
        if (m_thread.joinable())
            m_thread.join();
        return m_failure;
    }

private:
    void reach() {
        if (!m_told.exchange(true))
            m_reached.set_value();
    }

    std::atomic<int> m_finished{0};
    std::atomic<bool> m_told{false};
    std::promise<void> m_reached;
    QString m_failure;
    std::thread m_thread; // last, so it starts once the rest is in place
};

// Runs the two clerks as above; `dm` is the test's own connection, used
// only to watch the waits.
inline std::array<Outcome, 2> run(TdmPublic& dm, const Clerk& first, const Clerk& second,
                                  const QString& heldTable = QStringLiteral("TabOperRecord")) {
    std::array<Outcome, 2> outcomes;
    TdmPublic holder;
    if (!holder.ConnectMain(dm.ConnStr)) {
        outcomes[0].failure = outcomes[1].failure = QStringLiteral("no holder connection");
        return outcomes;
    }
    ThreadPrompts prompts;
    std::atomic<int> finished{0};
    {
        TransactionGuard held(holder.acnDB);
        // SQLite's BEGIN IMMEDIATE has already taken the writer lock.
        if (!held.begun() || (holder.acnDB.backend() == Backend::PostgreSQL &&
                              !holder.ExecSql(QStringLiteral("LOCK TABLE ") + heldTable +
                                              QStringLiteral(" IN SHARE MODE")))) {
            outcomes[0].failure = outcomes[1].failure = QStringLiteral("no lock held");
            return outcomes;
        }
        auto clerk = [&](const Clerk& save, Outcome& outcome) {
            {
                TdmPublic own;
                if (own.ConnectMain(dm.ConnStr))
                    outcome.saved = save(own);
                else
                    outcome.failure = QStringLiteral("no connection");
                own.CloseMain();
            }
            outcome.said = prompts.said(std::this_thread::get_id());
            ++finished;
        };
        std::thread one(clerk, std::cref(first), std::ref(outcomes[0]));
        settle(dm, 1, finished, 1);
        std::thread two(clerk, std::cref(second), std::ref(outcomes[1]));
        settle(dm, 2, finished, 2);
        held.rollback();
        one.join();
        two.join();
    }
    holder.CloseMain();
    return outcomes;
}

} // namespace OverlappingSaves
