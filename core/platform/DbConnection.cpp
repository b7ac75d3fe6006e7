#include "core/platform/DbConnection.h"

#include "core/platform/DataQuery.h"
#include "core/platform/SqlDialect.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

DbConnection::DbConnection(QString name) : m_name(std::move(name)) {}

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

bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(m_name) && database().isOpen();
}

bool DbConnection::open(const ConnectionSpec& params, OpenMode mode) {
    close();
    m_spec = params;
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
        QSqlQuery pragma(db);
        if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
            !SqlDialect::registerSqliteFunctions(db)) {
            m_lastError = QStringLiteral("SQLite connection set-up failed");
            db.close();
            return false;
        }
    } else {
        QSqlQuery setup(db);
        setup.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    return true;
}

void DbConnection::close() {
    resetQueries();
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = database();
        if (db.isOpen())
            db.close();
    }
    m_depth = 0;
    m_doomed = false;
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
    QSqlQuery query(database());
    if (!query.exec(statement)) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

bool DbConnection::beginTransaction() {
    if (!isOpen())
        return false;
    if (m_depth == 0) {
        // IMMEDIATE takes SQLite's write lock up front, so two writers queue on
        // the busy timeout instead of failing half-way through a document.
        const QString begin = m_spec.backend == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                : QStringLiteral("BEGIN");
        if (!runControl(begin))
            return false;
        m_doomed = false;
    }
    ++m_depth;
    return true;
}

bool DbConnection::commitTransaction() {
    if (m_depth == 0)
        return false;
    if (--m_depth > 0)
        return !m_doomed;
    if (m_doomed) {
        runControl(QStringLiteral("ROLLBACK"));
        m_doomed = false;
        return false;
    }
    if (runControl(QStringLiteral("COMMIT")))
        return true;
    runControl(QStringLiteral("ROLLBACK"));
    return false;
}

void DbConnection::rollbackTransaction() {
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_doomed = true;
        return;
    }
    m_doomed = false;
    runControl(QStringLiteral("ROLLBACK"));
}

TransactionGuard::TransactionGuard(DbConnection& connection)
    : m_connection(connection), m_begun(connection.beginTransaction()) {}

TransactionGuard::~TransactionGuard() {
    rollback();
}

bool TransactionGuard::commit() {
    if (!m_begun || m_done)
        return false;
    m_done = true;
    return m_connection.commitTransaction();
}

void TransactionGuard::rollback() {
    if (!m_begun || m_done)
        return;
    m_done = true;
    m_connection.rollbackTransaction();
}
