#include "core/platform/DbConnection.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PreparedStatements.h"
#include "core/platform/SqlDialect.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

DbConnection::DbConnection(QString name)
    : m_name(std::move(name)), m_prepared(std::make_unique<PreparedStatements>(*this)) {}

DbConnection::~DbConnection() {
    close();
    for (DataQuery* query : m_queries)
        query->reset();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase DbConnection::database() const {
    return QSqlDatabase::database(m_name, false);
}

std::unique_ptr<QSqlQuery> DbConnection::newQuery() const {
    auto query = std::make_unique<QSqlQuery>(database());
    // PostgreSQL hands NUMERIC over as exact text only under high precision.
    query->setNumericalPrecisionPolicy(backend() == Backend::PostgreSQL ? QSql::HighPrecision
                                                                        : QSql::LowPrecisionDouble);
    if (backend() == Backend::SQLite)
        query->setForwardOnly(true);
    return query;
}

void DbConnection::schemaChanged() {
    m_prepared->markStale();
    if (m_depth > 0)
        m_schemaChangedInTransaction = true;
}

bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

bool DbConnection::open(const ConnectionParams& params, OpenMode mode) {
    close();
    m_design = params;
    m_lastError.clear();
    const QString driver =
        params.backend == Backend::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (QSqlDatabase::contains(m_name) && database().driverName() != driver)
        QSqlDatabase::removeDatabase(m_name);
    QSqlDatabase db =
        QSqlDatabase::contains(m_name) ? database() : QSqlDatabase::addDatabase(driver, m_name);
    db.setDatabaseName(params.database);
    if (params.backend == Backend::SQLite) {
        if (mode == OpenMode::ExistingOnly && !QFileInfo::exists(params.database)) {
            m_lastError = QStringLiteral("database file not found");
            return false;
        }
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    if (params.backend == Backend::SQLite) {
        bool walOn = false;
        {
            QSqlQuery pragma(db);
            walOn = pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
        // The collation can only be replaced while no statement is active.
        if (!walOn || !SqlDialect::registerSqliteFunctions(db)) {
            m_lastError = QStringLiteral("SQLite connection set-up failed");
            db.close();
            return false;
        }
    } else {
        QSqlQuery setup(db);
        setup.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        // The server compiles costly statements to machine code first; for the
        // reports' grouped reads that compile took longer than the reading
        // itself (a summary's first page: 220 ms of compile for 100 ms of
        // work). A server without the setting just refuses it.
        setup.exec(QStringLiteral("SET jit = off"));
        // The server prices a jump to another page at four sequential reads,
        // as for a spinning disk; an account set's working pages sit in
        // memory. At that price a month's 2,000 bills fetching their lines
        // by the line table's document index looked as dear as reading all
        // million lines, and the summaries read the whole table: 400-700 ms
        // for what the index gives in 20-40.
        setup.exec(QStringLiteral("SET random_page_cost = 1.1"));
        // Outside a transaction (the lists and reports) a kept statement is
        // planned for its values each time. After five runs the server would
        // otherwise settle on one plan for any values, priced for a few rows:
        // a ledger over all time, run the sixth time, then fetched its
        // million lines by the day index (735 ms, not 170). Transactions go
        // back to the server's choice (beginTransaction): a save runs its
        // small statements many times, and planning each doubled its time.
        setup.exec(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
    }
    return true;
}

void DbConnection::close() {
    resetQueries();
    // Kept statements are released while the connection can still take it.
    m_prepared->clear();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = database();
        if (db.isOpen())
            db.close();
    }
    m_depth = 0;
    m_doomed = false;
    m_begunOnServer = false;
    m_shielded = 0;
    m_shieldFailed = false;
    m_schemaChangedInTransaction = false;
}

void DbConnection::attach(DataQuery* query) {
    m_queries.insert(query);
}

void DbConnection::detach(DataQuery* query) {
    m_queries.erase(query);
}

void DbConnection::resetQueries() {
    for (DataQuery* query : m_queries)
        query->reset();
}

bool DbConnection::runControl(const QString& statement) {
    ++m_traffic.executed;
    // Begin, commit and rollback in the statement trace (SALES_SQL_TRACE) too.
    static const bool trace = qEnvironmentVariableIsSet("SALES_SQL_TRACE");
    QElapsedTimer timer;
    if (trace)
        timer.start();
    QSqlQuery query(database());
    const bool ok = query.exec(statement);
    if (trace)
        std::fprintf(stderr, "sql %8.3f ms %s\n", double(timer.nsecsElapsed()) / 1e6,
                     qPrintable(statement));
    if (!ok) {
        m_lastError = query.lastError().text();
        noteFailure(query.lastError());
        return false;
    }
    return true;
}

void DbConnection::noteFailure(const QSqlError& error) {
    // deadlock_detected and serialization_failure
    const QString state = error.nativeErrorCode();
    if (m_design.backend == Backend::PostgreSQL &&
        (state == QLatin1String("40P01") || state == QLatin1String("40001")))
        m_metConcurrentWork = true;
    // numeric_value_out_of_range: a sum PostgreSQL keeps itself (a trigger's
    // total) grew past what its column holds. The server names no column;
    // the save is refused for the amount all the same, as SQLite's is.
    if (m_design.backend == Backend::PostgreSQL && state == QLatin1String("22003"))
        notePastStoredLimit(QString(), QString());
}

void DbConnection::notePastStoredLimit(const QString& table, const QString& column) {
    if (m_pastLimit)
        return;
    m_pastLimit = true;
    m_pastLimitTable = table;
    m_pastLimitColumn = column;
}

bool DbConnection::beginTransaction() {
    if (!isOpen())
        return false;
    if (m_depth > 0) {
        ++m_depth;
        return !m_doomed;
    }
    m_depth = 1;
    m_doomed = false;
    m_metConcurrentWork = false;
    m_pastLimit = false;
    m_pastLimitTable.clear();
    m_pastLimitColumn.clear();
    m_shielded = 0;
    m_shieldFailed = false;
    m_savepoints = 0;
    // IMMEDIATE takes SQLite's write lock up front, so two writers queue on
    // the busy timeout instead of failing half-way through a document.
    const QString begin = m_design.backend == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                              : QStringLiteral("BEGIN");
    m_begunOnServer = runControl(begin);
    // Undone by the transaction's end (see open()). Were it refused, the
    // transaction's next statement fails and the whole is rolled back.
    if (m_begunOnServer && m_design.backend == Backend::PostgreSQL)
        runControl(QStringLiteral("SET LOCAL plan_cache_mode = auto"));
    if (!m_begunOnServer) {
        // Nothing may commit on its own while this level stands.
        m_doomed = true;
        return false;
    }
    return true;
}

void DbConnection::endOutermost(bool commit, bool& committed) {
    committed = false;
    const bool onServer = m_begunOnServer;
    m_depth = 0;
    m_begunOnServer = false;
    m_shielded = 0;
    m_shieldFailed = false;
    const bool doomed = m_doomed;
    m_doomed = false;
    if (onServer) {
        if (commit && !doomed)
            committed = runControl(QStringLiteral("COMMIT"));
        if (!committed)
            runControl(QStringLiteral("ROLLBACK"));
    }
    m_prepared->releaseRetired();
    if (m_schemaChangedInTransaction) {
        m_schemaChangedInTransaction = false;
        m_prepared->markStale();
    }
}

bool DbConnection::commitTransaction() {
    if (m_depth == 0)
        return false;
    if (m_depth > 1) {
        --m_depth;
        return !m_doomed;
    }
    bool committed = false;
    endOutermost(true, committed);
    return committed;
}

void DbConnection::rollbackTransaction() {
    if (m_depth == 0)
        return;
    if (m_depth > 1) {
        --m_depth;
        m_doomed = true;
        return;
    }
    bool committed = false;
    endOutermost(false, committed);
}

void DbConnection::markFailed() {
    if (m_depth == 0)
        return;
    if (m_shielded > 0)
        m_shieldFailed = true;
    else
        m_doomed = true;
}

SavepointScope::SavepointScope(DbConnection& connection) : m_connection(connection) {
    if (!connection.inTransaction() || connection.transactionDoomed())
        return;
    m_name = QStringLiteral("keep_") + QString::number(++connection.m_savepoints);
    if (!connection.runControl(QStringLiteral("SAVEPOINT ") + m_name))
        return;
    m_active = true;
    m_outerFailed = connection.m_shieldFailed;
    connection.m_shieldFailed = false;
    ++connection.m_shielded;
}

SavepointScope::~SavepointScope() {
    if (!m_active || !m_connection.inTransaction())
        return;
    --m_connection.m_shielded;
    bool ok = true;
    if (m_connection.m_shieldFailed)
        ok = m_connection.runControl(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    ok = ok && m_connection.runControl(QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_connection.m_shieldFailed = m_outerFailed;
    // The transaction cannot be trusted when the savepoint could not be undone.
    if (!ok)
        m_connection.markFailed();
}

TransactionGuard::TransactionGuard(DbConnection& connection) : m_connection(connection) {
    const int before = connection.transactionDepth();
    m_begun = connection.beginTransaction();
    m_holds = connection.transactionDepth() > before;
}

TransactionGuard::~TransactionGuard() {
    rollback();
}

bool TransactionGuard::commit() {
    if (!m_holds || m_done)
        return false;
    m_done = true;
    return m_connection.commitTransaction() && m_begun;
}

void TransactionGuard::rollback() {
    if (!m_holds || m_done)
        return;
    m_done = true;
    m_connection.rollbackTransaction();
}
