#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;
struct sqlite3;
struct sqlite3_stmt;

// Writes rows into one table of an SQLite connection through one prepared
// single-row INSERT whose values go straight to SQLite. For copies of many
// thousands of rows: binding each value through the Qt driver costs several
// times SQLite's own work. A value is bound as a runner binds it (the same
// storage class and text), so either way fills a table alike.
//
// A refused row counts as a refused statement of the connection (inside a
// transaction it dooms it).
class SqliteRowInserter {
public:
    SqliteRowInserter(DbConnection& connection, const QString& table, const QStringList& columns);
    ~SqliteRowInserter();
    SqliteRowInserter(const SqliteRowInserter&) = delete;
    SqliteRowInserter& operator=(const SqliteRowInserter&) = delete;

    // False when the connection is not an open SQLite one or the statement
    // was refused.
    bool isReady() const { return m_statement != nullptr; }
    // Writes one row, a value per column; false with the reason when refused.
    bool insert(const QVariantList& row);
    QString lastErrorText() const { return m_error; }

    // A row bound value by value (positions from 1) and then written: for a
    // reader that has its values in SQLite's own forms already. A binding
    // stays until the next one at its position.
    bool bindNull(int position);
    bool bindWhole(int position, qint64 value);
    bool bindReal(int position, double value);
    bool bindUtf8(int position, const char* text, int size);
    bool insertBound();

private:
    bool bind(int position, const QVariant& value);
    bool fail();

    DbConnection& m_connection;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    int m_columns = 0;
    QString m_error;
};
