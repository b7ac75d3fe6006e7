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
    return QStringLiteral("sales_t_") +
           QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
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
    bool tried = false;
    bool built = false;
    QString error;
    ConnectionParams params;
};

SchemaTemplate& schemaTemplate() {
    static SchemaTemplate instance;
    return instance;
}

void dropSchemaTemplate() {
    SchemaTemplate& t = schemaTemplate();
    if (!t.built)
        return;
    t.built = false;
    if (t.params.backend == Backend::SQLite) {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(t.params.database + QString::fromLatin1(suffix));
        return;
    }
    DbConnection server(QStringLiteral("test_template_drop"));
    if (server.open(TestDatabase::postgresServer()))
        runOn(server,
              QStringLiteral("DROP DATABASE IF EXISTS ") + t.params.database +
                  QStringLiteral(" WITH (FORCE)"),
              nullptr);
}

const SchemaTemplate& builtSchemaTemplate() {
    SchemaTemplate& t = schemaTemplate();
    if (t.tried)
        return t;
    t.tried = true;
    const QString name = QStringLiteral("sales_tmpl_") + uniqueName().mid(8);
    if (TestDatabase::backendUnderTest() == Backend::SQLite) {
        t.params.backend = Backend::SQLite;
        t.params.database = QDir::temp().filePath(name + QStringLiteral(".db"));
    } else {
        t.params = TestDatabase::postgresServer().withDatabase(name);
    }
    t.built = AccountSetSchema::createDatabase(t.params, &t.error);
    if (t.built)
        qAddPostRoutine(dropSchemaTemplate);
    return t;
}

} // namespace

TestDatabase::~TestDatabase() {
    drop();
}

Backend TestDatabase::backendUnderTest() {
    return qEnvironmentVariable("SALES_TEST_BACKEND")
                       .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0
               ? Backend::PostgreSQL
               : Backend::SQLite;
}

ConnectionParams TestDatabase::postgresServer() {
    ConnectionParams params;
    params.backend = Backend::PostgreSQL;
    params.host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    params.port =
        qEnvironmentVariableIntValue("PGPORT") > 0 ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    params.user = qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    params.password = qEnvironmentVariable("PGPASSWORD");
    params.database = QStringLiteral("postgres");
    return params;
}

bool TestDatabase::unavailable(QString* why) {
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
    drop();
    if (backendUnderTest() == Backend::SQLite) {
        m_design = ConnectionParams{};
        m_design.database = AppFolder() + uniqueName() + QStringLiteral(".db");
        QFile::remove(m_design.database);
        DbConnection maker(QStringLiteral("test_maker"));
        if (!maker.open(m_design, DbConnection::OpenMode::CreateIfMissing)) {
            if (error)
                *error = maker.lastErrorText();
            return false;
        }
        m_created = true;
        return true;
    }
    m_design = postgresServer().withDatabase(uniqueName());
    DbConnection server(QStringLiteral("test_server"));
    if (!server.open(postgresServer())) {
        if (error)
            *error = server.lastErrorText();
        return false;
    }
    if (!runOn(server, QStringLiteral("CREATE DATABASE ") + m_design.database, error))
        return false;
    m_created = true;
    DbConnection fresh(QStringLiteral("test_fresh"));
    if (!fresh.open(m_design)) {
        if (error)
            *error = fresh.lastErrorText();
        return false;
    }
    for (const QString& statement : SqlDialect::postgresPrelude()) {
        if (!runOn(fresh, statement, error))
            return false;
    }
    return true;
}

bool TestDatabase::openEmpty(TdmPublic& dm, QString* error) {
    if (!createEmpty(error))
        return false;
    dm.ConnStr = m_design.toConnStr();
    dm.DBName = m_design.database;
    dm.MainConnected = dm.ConnectMain(dm.ConnStr);
    if (!dm.MainConnected && error)
        *error = dm.acnDB.lastErrorText();
    return dm.MainConnected;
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
        if (!QFile::copy(tmpl.params.database, m_design.database)) {
            if (error)
                *error = QStringLiteral("cannot copy the account-set template");
            return false;
        }
        m_created = true;
        return true;
    }
    m_design = postgresServer().withDatabase(uniqueName());
    DbConnection server(QStringLiteral("test_server"));
    if (!server.open(postgresServer())) {
        if (error)
            *error = server.lastErrorText();
        return false;
    }
    if (!runOn(server,
               QStringLiteral("CREATE DATABASE ") + m_design.database +
                   QStringLiteral(" TEMPLATE ") + tmpl.params.database,
               error))
        return false;
    m_created = true;
    return true;
}

bool TestDatabase::openWithSchema(TdmPublic& dm, QString* error) {
    if (!createWithSchema(error))
        return false;
    dm.ConnStr = m_design.toConnStr();
    dm.DBName = m_design.database;
    dm.MainConnected = dm.ConnectMain(dm.ConnStr);
    if (!dm.MainConnected && error)
        *error = dm.acnDB.lastErrorText();
    return dm.MainConnected;
}

void TestDatabase::drop() {
    if (!m_created)
        return;
    m_created = false;
    if (dmPublic && dmPublic->acnDB.isOpen() &&
        dmPublic->acnDB.params().database == m_design.database)
        dmPublic->CloseMain();
    if (dmPublic && dmPublic->acnLocal.isOpen() &&
        dmPublic->acnLocal.params().database == m_design.database)
        dmPublic->acnLocal.close();
    if (m_design.backend == Backend::SQLite) {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(m_design.database + QString::fromLatin1(suffix));
        return;
    }
    DbConnection server(QStringLiteral("test_server"));
    if (server.open(postgresServer()))
        runOn(server,
              QStringLiteral("DROP DATABASE IF EXISTS ") + m_design.database +
                  QStringLiteral(" WITH (FORCE)"),
              nullptr);
}
