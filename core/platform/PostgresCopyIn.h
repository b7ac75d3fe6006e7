#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
struct pg_conn;

// How PostgresCopyIn::copyRowsOf writes some values instead of as they stand.
struct CopyRowRules {
    // Per column, the field written for an empty value (NULL or empty
    // text), e.g. "0" or "\\N"; a null array writes it as it stands.
    QList<QByteArray> emptyAs;
    // Above 0, the first column is this number for the first row and one
    // more for each row after, whatever the statement gives there.
    qint64 numberFrom = 0;
};

// Rows into a PostgreSQL table by COPY ... FROM STDIN in the text format, on
// the connection's own session and so inside its open transaction: the
// server reads rows as they stand instead of parsing a statement's values,
// the cheapest way in for a mass import. Unavailable when the connection's
// driver does not hand out its libpq connection.
class PostgresCopyIn {
public:
    explicit PostgresCopyIn(DbConnection& connection);
    ~PostgresCopyIn();
    PostgresCopyIn(const PostgresCopyIn&) = delete;
    PostgresCopyIn& operator=(const PostgresCopyIn&) = delete;

    bool available() const { return m_connection != nullptr; }

    // Starts copying into `table`'s `columns`; then rows (lines of
    // tab-separated fields, each line ending in a newline), then finish.
    bool start(const QString& table, const QStringList& columns, QString* why);
    bool put(const QByteArray& lines, QString* why);
    // Ends the copy; false with the server's reason when it refused a row.
    bool finish(QString* why);

    // Copies every row of `select`, a statement on the SQLite connection
    // `source`, into `table`'s `columns`: texts as they stand, numbers in
    // the shortest decimal that reads back as the same value (a double with
    // no fraction without one), NULL as \N, the lines made here rather than
    // by SQL, and `rules` applied. Starts and ends the copy itself; starts
    // none when no row comes.
    bool copyRowsOf(DbConnection& source, const QString& select, const QString& table,
                    const QStringList& columns, QString* why, const CopyRowRules& rules = {});

    // Copies rows of whole numbers, `values` holding one row after another
    // (as many values a row as there are `columns`). Starts none when empty.
    bool copyWholeNumbers(const QString& table, const QStringList& columns,
                          const QList<qint64>& values, QString* why);

private:
    bool fail(QString* why);
    // Sends a piece of lines, starting the copy first when it has not begun.
    bool send(const QString& table, const QStringList& columns, const QByteArray& lines,
              QString* why);

    pg_conn* m_connection = nullptr;
    bool m_copying = false;
};
