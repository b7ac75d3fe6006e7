#pragma once

#include "exchange/PlainColumns.h"

#include <QList>
#include <QString>
#include <future>
#include <optional>

// Whole-table checks of an exchange file (PlainColumns::allPlain, with the
// rows counted), run in a thread of their own on a connection of their own
// while the caller reads the rest of the file: the file's largest table, its
// stock lines, is checked beside the headers instead of after them. The
// thread ends before the object does.
class BackgroundPlainCheck {
public:
    struct Step {
        QString from; // tables, joins and a WHERE clause of the file
        QList<PlainColumns::FileColumn> columns;
    };
    struct Outcome {
        std::optional<bool> plain; // nullopt: the step could not be read (why)
        qint64 rows = 0;           // counted only when plain
        QString why;
    };

    // Starts the checks on the SQLite file at `path`.
    BackgroundPlainCheck(const QString& path, QList<Step> steps);
    ~BackgroundPlainCheck();
    BackgroundPlainCheck(const BackgroundPlainCheck&) = delete;
    BackgroundPlainCheck& operator=(const BackgroundPlainCheck&) = delete;

    // Waits for the checks; one outcome per step, in their order.
    const QList<Outcome>& outcomes();

private:
    std::future<QList<Outcome>> m_running;
    std::optional<QList<Outcome>> m_outcomes;
};
