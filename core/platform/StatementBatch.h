#pragma once

#include <QString>
#include <QVariantList>

class DbConnection;

// Runs a series of statements on one connection and stops at the first one the
// database refuses; the caller asks once at the end whether all of them ran.
// Used by the routines that build and reset an account set, which run inside
// one transaction and report the first failure with its statement.
class StatementBatch {
public:
    explicit StatementBatch(DbConnection& connection) : m_connection(connection) {}

    // Does nothing once a statement has failed.
    bool run(const QString& statement, const QVariantList& values = {});
    // Runs a query and returns its first column of the first row (invalid when
    // there is no row or the batch has failed).
    QVariant value(const QString& statement, const QVariantList& values = {});

    bool ok() const { return m_error.isEmpty(); }
    // The database's message followed by the refused statement.
    const QString& error() const { return m_error; }
    void fail(const QString& message);

private:
    DbConnection& m_connection;
    QString m_error;
};
