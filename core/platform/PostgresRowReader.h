#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class DbConnection;
struct pg_conn;
struct pg_result;

// Reads the rows of a statement on a PostgreSQL connection's own libpq
// session in the binary format, for copies of many thousands of rows: the
// Qt driver turns every value into text and then into a QVariant, several
// times the work of reading the value itself. Values are bound as text (the
// server types each by its place in the statement).
//
// A statement is sent, then its rows received, so the caller may send the
// next statement before it works through the rows it has: the server then
// prepares the next rows meanwhile. Unavailable when the connection's driver
// does not hand out its libpq connection.
class PostgresRowReader {
public:
    explicit PostgresRowReader(DbConnection& connection);
    ~PostgresRowReader();
    PostgresRowReader(const PostgresRowReader&) = delete;
    PostgresRowReader& operator=(const PostgresRowReader&) = delete;

    bool available() const { return m_session != nullptr; }

    // Sends a statement; a null QByteArray binds NULL. At most one statement
    // waits for receive().
    bool send(const QByteArray& statement, const QList<QByteArray>& values, QString* why);
    // Waits for the rows of the statement sent last; they replace the rows
    // received before.
    bool receive(QString* why);

    int rows() const;
    int columns() const;
    // The column's type (PostgreSQL's type OID).
    unsigned type(int column) const;
    bool isNull(int row, int column) const;
    const char* data(int row, int column) const;
    int size(int row, int column) const;

    // Binary values of the common types (network byte order).
    static qint64 wholeNumber(const char* data, int size);

private:
    bool fail(QString* why);
    void drain();

    DbConnection& m_connection;
    pg_conn* m_session = nullptr;
    pg_result* m_result = nullptr;
    bool m_waiting = false;
};
