#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

// The seeded model tests' replay settings: SALES_MODEL_SEED and
// SALES_MODEL_STEPS, each in place of the test's own when set, and
// SALES_MODEL_BUDGET, the seconds one run may take (0: no limit).
namespace ModelRunEnvironment {

inline quint32 seed(quint32 fallback) {
    bool ok = false;
    const quint32 value = qEnvironmentVariable("SALES_MODEL_SEED").toUInt(&ok);
    return ok ? value : fallback;
}

inline int steps(int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("SALES_MODEL_STEPS", &ok);
    return ok && value > 0 ? value : fallback;
}

// The time one run of a model test may take before it stops early. Each run
// is one data row, and QtTest's watchdog ends a row after 300 s; on a loaded
// machine a run of full length can take that long, so a run ends when it has
// taken its steps or spent this budget, whichever comes first. On an
// unloaded two-core machine the runs take their full steps well inside it.
constexpr int BudgetSeconds = 120;

inline int budgetSeconds() {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("SALES_MODEL_BUDGET", &ok);
    return ok && value >= 0 ? value : BudgetSeconds;
}

// Counts one run's steps against its step count and time budget.
class Limit {
public:
    explicit Limit(int steps) : m_steps(steps), m_budgetMs(qint64(budgetSeconds()) * 1000) {
        m_clock.start();
    }

    // Whether the run takes another step; counts it when it does.
    bool next() {
        if (m_taken >= m_steps || (m_budgetMs > 0 && m_clock.elapsed() >= m_budgetMs))
            return false;
        ++m_taken;
        return true;
    }

    int taken() const { return m_taken; }
    // The budget ended the run before its steps were taken.
    bool cut() const { return m_taken < m_steps; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // "1000 steps in 41234 ms", or for a run its budget cut short
    // "612 of 1000 steps in 120012 ms (time budget of 120 s spent)".
    QString said() const {
        if (!cut())
            return QStringLiteral("%1 steps in %2 ms").arg(m_taken).arg(elapsedMs());
        return QStringLiteral("%1 of %2 steps in %3 ms (time budget of %4 s spent)")
            .arg(m_taken)
            .arg(m_steps)
            .arg(elapsedMs())
            .arg(m_budgetMs / 1000);
    }

private:
    int m_steps;
    qint64 m_budgetMs;
    int m_taken = 0;
    QElapsedTimer m_clock;
};

} // namespace ModelRunEnvironment
