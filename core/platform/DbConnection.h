#pragma once

#include "core/platform/ConnectionParams.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <set>

class DataQuery;
class PreparedStatements;
class QSqlError;
class QSqlQuery;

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
    bool open(const ConnectionParams& params, OpenMode mode = OpenMode::ExistingOnly);
    void close();
    bool isOpen() const;

    const QString& name() const { return m_name; }
    Backend backend() const { return m_design.backend; }
    const ConnectionParams& params() const { return m_design; }
    QSqlDatabase database() const;
    QString lastErrorText() const { return m_lastError; }

    // Nested transactions: only the outermost begin and commit reach the
    // database. A rollback at any depth, or any statement the database
    // refuses inside the transaction, dooms the whole transaction: from then
    // on every statement on the connection is refused, and the outermost
    // commit rolls back and reports failure. When the outermost BEGIN itself
    // is refused (a busy lock), the level still counts until its guard ends,
    // so work nested inside is refused instead of committing on its own.
    // Every begin, successful or not, is paired with one commit or rollback.
    bool beginTransaction();
    bool commitTransaction();
    void rollbackTransaction();
    int transactionDepth() const { return m_depth; }
    bool inTransaction() const { return m_depth > 0; }
    bool transactionDoomed() const { return m_depth > 0 && m_doomed; }

    // A statement on this connection failed. Inside a transaction this dooms
    // it, unless the failure happened under a savepoint scope.
    void markFailed();
    // Why a statement or a commit failed: the database turned it away because
    // it met another session's transaction (PostgreSQL broke a deadlock, or a
    // serialization failure). Tried again whole, the transaction may pass.
    void noteFailure(const QSqlError& error);
    // A statement or the commit of the transaction begun last met another
    // session's that way; cleared when the next outermost transaction begins.
    bool metConcurrentWork() const { return m_metConcurrentWork; }
    // A statement was refused before it ran because an amount bound to it
    // passes what a stored amount keeps (Money::fitsStored): the table and
    // column it was bound to, as far as the statement says them. Cleared when
    // the next outermost transaction begins.
    void notePastStoredLimit(const QString& table, const QString& column);
    bool metPastStoredLimit() const { return m_pastLimit; }
    const QString& pastLimitTable() const { return m_pastLimitTable; }
    const QString& pastLimitColumn() const { return m_pastLimitColumn; }
    // Statements may run: the connection is open and no doomed transaction is
    // waiting for its end.
    bool acceptsWork() const { return isOpen() && !transactionDoomed(); }

    // Queries attached to this connection; they are reset before it closes.
    void attach(DataQuery* query);
    void detach(DataQuery* query);

    // A query on the connection set up the way every runner reads results.
    std::unique_ptr<QSqlQuery> newQuery() const;
    // The statements kept prepared on this connection for every runner.
    PreparedStatements& prepared() { return *m_prepared; }
    // The schema changed through this connection: kept statements are
    // prepared afresh, and again once the transaction ends (a rollback undoes
    // the change, a temporary table vanishes).
    void schemaChanged();

    // What this connection asked of the database since it was made: every
    // statement run (BEGIN, COMMIT and savepoints included), every statement
    // prepared and every prepared one released. On PostgreSQL each is one
    // round trip; benchmarks read the figures to count them per document.
    struct Traffic {
        qint64 executed = 0;
        qint64 prepared = 0;
        qint64 released = 0;
        qint64 roundTrips() const { return executed + prepared + released; }
    };
    const Traffic& traffic() const { return m_traffic; }
    Traffic& countTraffic() { return m_traffic; }

private:
    bool runControl(const QString& statement);
    void resetQueries();
    void endOutermost(bool commit, bool& committed);

    friend class SavepointScope;

    QString m_name;
    ConnectionParams m_design;
    QString m_lastError;
    int m_depth = 0;
    bool m_doomed = false;
    bool m_begunOnServer = false;
    int m_shielded = 0;          // open savepoint scopes
    bool m_shieldFailed = false; // a statement failed under the innermost scope
    int m_savepoints = 0;        // names savepoints uniquely per transaction
    bool m_schemaChangedInTransaction = false;
    bool m_metConcurrentWork = false;
    bool m_pastLimit = false;
    QString m_pastLimitTable;
    QString m_pastLimitColumn;
    std::set<DataQuery*> m_queries;
    Traffic m_traffic;
    std::unique_ptr<PreparedStatements> m_prepared;
};

// Work whose failure must not doom the surrounding transaction (the operation
// log). Inside a transaction it runs under a savepoint: a failure rolls back
// to it and the transaction goes on. Outside one it changes nothing.
class SavepointScope {
public:
    explicit SavepointScope(DbConnection& connection);
    ~SavepointScope();
    SavepointScope(const SavepointScope&) = delete;
    SavepointScope& operator=(const SavepointScope&) = delete;

private:
    DbConnection& m_connection;
    QString m_name;
    bool m_active = false;
    bool m_outerFailed = false;
};

// Rolls the connection's transaction back unless commit() succeeded.
class TransactionGuard {
public:
    explicit TransactionGuard(DbConnection& connection);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // False when BEGIN was refused or the surrounding transaction is doomed:
    // the caller writes nothing and returns false.
    bool begun() const { return m_begun; }
    // False when the transaction could not be committed (it is then rolled back).
    bool commit();
    void rollback();

private:
    DbConnection& m_connection;
    bool m_holds = false; // a level of the connection's depth belongs to this guard
    bool m_begun = false;
    bool m_done = false;
};
