#pragma once

#include "core/platform/ConnectionSpec.h"

#include <QSqlDatabase>
#include <QString>
#include <set>

class DataQuery;

// One named database connection of the data module (acnDB, acnLocal). It owns
// the Qt connection, applies the dialect's settings when it opens, and keeps
// the transaction depth so that routines called inside a document's save join
// the caller's transaction instead of committing on their own.
class DbConnection {
public:
    explicit DbConnection(QString name);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    enum class OpenMode { ExistingOnly, CreateIfMissing };
    // Closes, then opens on the given database; false when opening fails. A
    // SQLite file is made only when asked, so a mistyped path is an error.
    bool open(const ConnectionSpec& params, OpenMode mode = OpenMode::ExistingOnly);
    void close();
    bool isOpen() const;

    const QString& name() const { return m_name; }
    Backend backend() const { return m_spec.backend; }
    const ConnectionSpec& params() const { return m_spec; }
    QSqlDatabase database() const;
    QString lastErrorText() const { return m_lastError; }

    // Nested transactions: only the outermost begin and commit reach the
    // database. A rollback at any depth dooms the whole transaction; the
    // outermost commit then rolls back and reports failure.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    int transactionDepth() const { return m_depth; }

    // Queries attached to this connection; they are reset before it closes.
    void attach(DataQuery* query);
    void detach(DataQuery* query);

private:
    bool runControl(const QString& statement);
    void resetQueries();

    QString m_name;
    ConnectionSpec m_spec;
    QString m_lastError;
    int m_depth = 0;
    bool m_doomed = false;
    std::set<DataQuery*> m_queries;
};

// Rolls the connection's transaction back unless commit() succeeded.
class TransactionGuard {
public:
    explicit TransactionGuard(DbConnection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    bool begun() const { return m_begun; }
    // False when the transaction could not be committed (it is then rolled back).
    bool commit();
    void rollback();

private:
    DbConnection& m_connection;
    bool m_begun = false;
    bool m_done = false;
};
