#pragma once

#include "core/platform/ConnectionParams.h"

#include <QString>

class TdmPublic;

// A fresh database on the backend under test (SALES_TEST_BACKEND: "sqlite" or
// "postgresql"), dropped when the fixture goes. The PostgreSQL one lives on
// the cluster named by PGHOST / PGPORT / PGUSER / PGPASSWORD.
class TestDatabase {
public:
    TestDatabase() = default;
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    static Backend backendUnderTest();
    // True when the backend under test cannot be reached and the test may skip
    // (never under ./test.sh, which sets SALES_REQUIRE_PG).
    static bool unavailable(QString* why);
    // The server of the PostgreSQL test cluster, on its maintenance database.
    static ConnectionParams postgresServer();
    // A fresh empty database; nothing is opened.
    bool createEmpty(QString* error = nullptr);
    // A fresh empty database, opened as the data module's main connection.
    bool openEmpty(TdmPublic& dm, QString* error = nullptr);
    // A fresh account set (full schema and seed), nothing opened. The schema
    // is built once per test process into a template and copied from there.
    bool createWithSchema(QString* error = nullptr);
    // A fresh account set, opened as the data module's main connection.
    bool openWithSchema(TdmPublic& dm, QString* error = nullptr);
    void drop();

    const ConnectionParams& params() const { return m_design; }

private:
    // A fresh database on the PostgreSQL test cluster, copied from `templateName` when given.
    bool createOnServer(const QString& templateName, QString* error);
    // Opens the database as the data module's main connection.
    bool connectMain(TdmPublic& dm, QString* error);

    ConnectionParams m_design;
    bool m_created = false;
};
