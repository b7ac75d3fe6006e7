/*
 * Runs PlainColumns::allPlain and a row count for each step on a private SQLite connection inside
 * a std::async thread. The constructor starts the work, outcomes() blocks once on the future and
 * caches the list, and the destructor waits when nobody collected it.
 */
#include "exchange/BackgroundPlainCheck.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"

#include <QUuid>

namespace {

QList<BackgroundPlainCheck::Outcome> runChecks(const QString& path,
                                               const QList<BackgroundPlainCheck::Step>& steps) {
    // Sized up front so every step still gets an outcome when the file cannot be opened.
    QList<BackgroundPlainCheck::Outcome> outcomes(steps.size());
    // Qt's connections belong to the thread that makes them: this one is
    // made, used and closed here.
    DbConnection file(QStringLiteral("plain_check_") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces));
    ConnectionParams params;
    params.backend = Backend::SQLite;
    params.database = path;
    if (!file.open(params)) {
        for (auto& outcome : outcomes)
            outcome.why = file.lastErrorText();
        return outcomes;
    }
    for (int i = 0; i < steps.size(); ++i) {
        auto& outcome = outcomes[i];
        outcome.plain = PlainColumns::allPlain(file, steps[i].from, steps[i].columns, &outcome.why);
        // A step that is not plain or could not be read is not counted, so its rows stay 0.
        if (!outcome.plain || !*outcome.plain)
            continue;
        DataQuery rows(file);
        if (rows.run(QStringLiteral("SELECT COUNT(*) FROM ") + steps[i].from, {}, 1)) {
            outcome.rows = rows.int64(0);
        } else {
            // A failed count turns a plain step into an unread one with the query's error.
            outcome.plain.reset();
            outcome.why = rows.lastErrorText();
        }
    }
    file.close();
    return outcomes;
}

} // namespace

BackgroundPlainCheck::BackgroundPlainCheck(const QString& path, QList<Step> steps)
    : m_running(std::async(std::launch::async,
                           [path, steps = std::move(steps)] { return runChecks(path, steps); })) {}

BackgroundPlainCheck::~BackgroundPlainCheck() {
    // valid() is false once get() has run, so a collected future is not waited on again.
    if (m_running.valid())
        m_running.wait();
}

const QList<BackgroundPlainCheck::Outcome>& BackgroundPlainCheck::outcomes() {
    if (!m_outcomes)
        m_outcomes = m_running.get();
    return *m_outcomes;
}
