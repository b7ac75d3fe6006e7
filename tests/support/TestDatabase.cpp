/*
 * Creates and removes the throwaway databases behind TestDatabase, as SQLite files or databases on
 * a PostgreSQL cluster. An empty one comes from opening a new file in create mode, or from CREATE
 * DATABASE followed by the dialect prelude. A schema-bearing one is copied from a per-process
 * template that AccountSetSchema builds once, by file copy or by CREATE DATABASE TEMPLATE.
 * m_created marks that a database exists; drop, called first by each create and last by the
 * destructor, removes it once after closing data-module connections still on it.
 */
#include "support/TestDatabase.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/schema/AccountSetSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

QString uniqueName() {
    // Sixteen hex digits of a fresh UUID behind the prefix, for example sales_t_3f9a0c1e2b4d5a67;
    // lowercase so the unquoted PostgreSQL name and the file name match.
    return QStringLiteral("sales_t_") +
           QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
}

// Fills error only when the caller gave a place for it; ExistingOnly unless a caller asks for
// CreateIfMissing, which createEmpty alone does.
bool openOn(DbConnection& connection, const ConnectionParams& params, QString* error,
            DbConnection::OpenMode mode = DbConnection::OpenMode::ExistingOnly) {
    if (connection.open(params, mode))
        return true;
    if (error)
        *error = connection.lastErrorText();
    return false;
}

bool runOn(DbConnection& connection, const QString& statement, QString* error) {
    DataQuery query(connection);
    if (query.run(statement, {}, 0))
        return true;
    if (error)
        *error = query.lastErrorText();
    return false;
}

// The account-set template of this test process: built on first use, dropped
// when the application object goes.
struct SchemaTemplate {
    // tried stops a second build after a failure, built says a template exists to copy and drop,
    // and error keeps the failure text for every later caller.
    bool tried = false;
    bool built = false;
    QString error;
    ConnectionParams params;
};

SchemaTemplate& schemaTemplate() {
    static SchemaTemplate instance;
    return instance;
}

// Removes a database file with its journal, or drops the database on the
// PostgreSQL test cluster, sessions still on it included.
void removeDatabase(const ConnectionParams& params, const QString& connectionName) {
    // SQLite may keep -wal and -shm files beside the database, so all three names are removed; a
    // missing file is simply skipped.
    if (params.backend == Backend::SQLite) {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(params.database + QString::fromLatin1(suffix));
        return;
    }
    // Dropping needs a connection to another database on the server; WITH (FORCE) ends sessions
    // still attached. If the server will not open, nothing is dropped and nothing is reported.
    DbConnection server(connectionName);
    if (server.open(TestDatabase::postgresServer()))
        runOn(server,
              QStringLiteral("DROP DATABASE IF EXISTS ") + params.database +
                  QStringLiteral(" WITH (FORCE)"),
              nullptr);
}

void dropSchemaTemplate() {
    SchemaTemplate& t = schemaTemplate();
    if (!t.built)
        return;
    // Cleared before removal so a repeated call does nothing.
    t.built = false;
    removeDatabase(t.params, QStringLiteral("test_template_drop"));
}

const SchemaTemplate& builtSchemaTemplate() {
    SchemaTemplate& t = schemaTemplate();
    // One attempt per process: after a failure, later callers get the stored error instead of a
    // retry.
    if (t.tried)
        return t;
    t.tried = true;
    // mid(8) cuts the 8-character "sales_t_" prefix, leaving sales_tmpl_ plus the sixteen hex
    // digits.
    const QString name = QStringLiteral("sales_tmpl_") + uniqueName().mid(8);
    if (TestDatabase::backendUnderTest() == Backend::SQLite) {
        t.params.backend = Backend::SQLite;
        t.params.database = QDir::temp().filePath(name + QStringLiteral(".db"));
    } else {
        t.params = TestDatabase::postgresServer().withDatabase(name);
    }
    t.built = AccountSetSchema::createDatabase(t.params, &t.error);
    // The drop is registered only after a successful build and runs when the application object is
    // destroyed.
    if (t.built)
        qAddPostRoutine(dropSchemaTemplate);
    return t;
}

} // namespace

TestDatabase::~TestDatabase() {
    drop();
}

Backend TestDatabase::backendUnderTest() {
    // Any other value, including an unset variable, selects SQLite; "PostgreSQL" in any case
    // selects PostgreSQL.
    return qEnvironmentVariable("SALES_TEST_BACKEND")
                       .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
               ? Backend::PostgreSQL
               : Backend::SQLite;
}

ConnectionParams TestDatabase::postgresServer() {
    ConnectionParams params;
    params.backend = Backend::PostgreSQL;
    params.host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    // A missing, non-numeric or non-positive PGPORT falls back to 5432.
    params.port =
        qEnvironmentVariableIntValue("PGPORT") > 0 ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    params.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    params.password = qEnvironmentVariable("PGPASSWORD");
    params.database = QStringLiteral("postgres");
    return params;
}

bool TestDatabase::unavailable(QString* why) {
    // Only a PostgreSQL run may skip, and not when SALES_REQUIRE_PG is set; then the test proceeds
    // and its own connection failure is reported.
    if (backendUnderTest() != Backend::PostgreSQL || qEnvironmentVariableIsSet("SALES_REQUIRE_PG"))
        return false;
    DbConnection probe(QStringLiteral("pg_probe"));
    if (probe.open(postgresServer()))
        return false;
    if (why)
        *why = QStringLiteral("no PostgreSQL test cluster (run ./test.sh)");
    return true;
}

bool TestDatabase::createEmpty(QString* error) {
    // A database this fixture made earlier is dropped before m_design is replaced.
    drop();
    if (backendUnderTest() == Backend::SQLite) {
        m_design = ConnectionParams{};
        m_design.database = AppFolder() + uniqueName() + QStringLiteral(".db");
        // Removes any leftover file of that name so the create-mode open starts from nothing.
        QFile::remove(m_design.database);
        DbConnection maker(QStringLiteral("test_maker"));
        if (!openOn(maker, m_design, error, DbConnection::OpenMode::CreateIfMissing))
            return false;
        m_created = true;
        return true;
    }
    // createOnServer sets m_created before the prelude runs, so if a prelude statement fails, drop
    // still removes the half-made database.
    if (!createOnServer(QString(), error))
        return false;
    DbConnection fresh(QStringLiteral("test_fresh"));
    if (!openOn(fresh, m_design, error))
        return false;
    for (const QString& statement : SqlDialect::postgresPrelude()) {
        if (!runOn(fresh, statement, error))
            return false;
    }
    return true;
}

bool TestDatabase::openEmpty(TdmPublic& dm, QString* error) {
    return createEmpty(error) && connectMain(dm, error);
}

bool TestDatabase::createWithSchema(QString* error) {
    drop();
    const SchemaTemplate& tmpl = builtSchemaTemplate();
    if (!tmpl.built) {
        if (error)
            *error = QStringLiteral("account-set template: ") + tmpl.error;
        return false;
    }
    if (backendUnderTest() == Backend::SQLite) {
        m_design = ConnectionParams{};
        m_design.database = AppFolder() + uniqueName() + QStringLiteral(".db");
        // QFile::copy refuses to overwrite, so an existing file with the new name makes this fail.
        if (!QFile::copy(tmpl.params.database, m_design.database)) {
            if (error)
                *error = QStringLiteral("cannot copy the account-set template");
            return false;
        }
        m_created = true;
        return true;
    }
    return createOnServer(tmpl.params.database, error);
}

bool TestDatabase::openWithSchema(TdmPublic& dm, QString* error) {
    return createWithSchema(error) && connectMain(dm, error);
}

bool TestDatabase::createOnServer(const QString& templateName, QString* error) {
    // m_design is set before the create runs, so after a failure it names a database that
    // m_created says was never made.
    m_design = postgresServer().withDatabase(uniqueName());
    DbConnection server(QStringLiteral("test_server"));
    QString statement = QStringLiteral("CREATE DATABASE ") + m_design.database;
    if (!templateName.isEmpty())
        statement += QStringLiteral(" TEMPLATE ") + templateName;
    // Connects to the maintenance database, since the new one does not exist yet.
    if (!openOn(server, postgresServer(), error) || !runOn(server, statement, error))
        return false;
    m_created = true;
    return true;
}

bool TestDatabase::connectMain(TdmPublic& dm, QString* error) {
    dm.ConnStr = m_design.toConnStr();
    dm.DBName = m_design.database;
    // MainConnected records the outcome; on failure the main connection's error text is handed
    // back.
    dm.MainConnected = dm.ConnectMain(dm.ConnStr);
    if (!dm.MainConnected && error)
        *error = dm.acnDB.lastErrorText();
    return dm.MainConnected;
}

void TestDatabase::drop() {
    if (!m_created)
        return;
    // Cleared first so a second drop, such as the destructor's after an explicit call, does
    // nothing.
    m_created = false;
    // The global data module's connections are closed first when they point at this database, so
    // none is left open on a removed one.
    if (dmPublic && dmPublic->acnDB.isOpen() &&
        dmPublic->acnDB.params().database == m_design.database)
        dmPublic->CloseMain();
    if (dmPublic && dmPublic->acnLocal.isOpen() &&
        dmPublic->acnLocal.params().database == m_design.database)
        dmPublic->acnLocal.close();
    removeDatabase(m_design, QStringLiteral("test_server"));
}
