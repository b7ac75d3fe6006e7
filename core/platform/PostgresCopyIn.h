#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class DbConnection;
struct pg_conn;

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

    // SQLite text of one field of the format: \N for NULL, and for a text
    // the backslash, tab, newline and carriage return escaped.
    static QString field(const QString& value, bool text);

private:
    bool fail(QString* why);

    pg_conn* m_connection = nullptr;
    bool m_copying = false;
};
