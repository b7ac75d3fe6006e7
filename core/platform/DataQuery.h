#pragma once

#include "core/platform/Money.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QVariant>
#include <memory>
#include <vector>

class DbConnection;
class QSqlQuery;

// A query on one connection with the described cursor semantics: after a
// statement that opens a result set, the cursor stands on the first row
// (eof() when there is none) and fields are read by position. Running the
// next statement discards the previous result.
//
// A result set is read whole when the statement runs and walked from memory:
// the walk sees the rows as they stood then, so a caller may write rows of
// the same table through another runner while it walks (on SQLite a cursor
// would otherwise meet the rows being written).
//
// A statement the database refuses inside a transaction dooms that
// transaction (see DbConnection); a doomed transaction refuses every later
// statement until it ends.
//
// Statements with bound values stay prepared on the connection for their next
// run by any query (PreparedStatements), so a document saving fifty lines
// prepares its line statement once, and a routine making a query of its own
// for each call does not prepare its statements again on every call.
class DataQuery {
public:
    explicit DataQuery(DbConnection& connection);
    ~DataQuery();
    DataQuery(const DataQuery&) = delete;
    DataQuery& operator=(const DataQuery&) = delete;

    // Mode 1 opens a result set; any other mode executes. Values are bound to
    // the statement's "?" markers in order. False when the database refused it.
    bool run(const QString& statement, const QVariantList& values, int mode);
    void close();

    bool isActive() const;
    bool eof() const;
    bool next();
    int fieldCount() const;
    QString fieldName(int index) const;
    // The type the driver gives the result column (PostgreSQL's NUMERIC and
    // SQLite's numeric columns both say Double, whatever form the value takes).
    QMetaType fieldType(int index) const;
    int rowsAffected() const;
    QString lastErrorText() const { return m_lastError; }

    QVariant value(int index) const;
    bool isNull(int index) const;
    QString text(int index) const;
    int integer(int index) const;
    qint64 int64(int index) const;
    double number(int index) const;
    // Null or unreadable money reads as zero.
    Money money(int index) const;
    QDateTime dateTime(int index) const;
    QDate date(int index) const;

    DbConnection& connection() const { return m_connection; }

private:
    friend class DbConnection;
    // Drops the result (the connection is closing).
    void reset();
    bool execBound(QSqlQuery& query, const QVariantList& values);
    bool runBound(const QString& statement, const QVariantList& values, QSqlQuery*& ran);
    void readResult(QSqlQuery& query, int mode);

    DbConnection& m_connection;
    QString m_lastError;
    bool m_open = false;
    QSqlRecord m_record;
    std::vector<std::vector<QVariant>> m_rows; // the result set, read at once
    size_t m_row = 0;
    int m_rowsAffected = -1;
};
