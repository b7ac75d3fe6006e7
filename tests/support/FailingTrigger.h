#pragma once

#include "core/platform/PublicDBUnit.h"
#include "support/TestDatabase.h"

// A trigger that makes every statement of one kind on a table fail, on
// either backend: the tests of a save's rollback use it to break the save
// halfway.
namespace TestTriggers {

// Makes every `event` ("INSERT" or "DELETE") on `table` fail, or stops doing so.
inline bool failOn(TdmPublic& dm, const QString& table, const QString& event, bool on) {
    const bool pg = TestDatabase::backendUnderTest() == Backend::PostgreSQL;
    const QString name = QStringLiteral("fail_") + table + QStringLiteral("_") + event;
    if (!on)
        return dm.ExecSql(QStringLiteral("DROP TRIGGER IF EXISTS ") + name +
                          (pg ? QStringLiteral(" ON ") + table : QString()));
    if (pg)
        return dm.ExecSql(QStringLiteral("CREATE OR REPLACE FUNCTION forced_failure() RETURNS "
                                         "trigger AS $$ BEGIN RAISE EXCEPTION 'forced'; END $$ "
                                         "LANGUAGE plpgsql")) &&
               dm.ExecSql(QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE ") +
                          event + QStringLiteral(" ON ") + table +
                          QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION forced_failure()"));
    return dm.ExecSql(QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE ") +
                      event + QStringLiteral(" ON ") + table +
                      QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'forced'); END"));
}

// Drops a trigger by name; PostgreSQL names triggers per table.
inline bool dropTrigger(TdmPublic& dm, const QString& name, const QString& table) {
    const bool pg = TestDatabase::backendUnderTest() == Backend::PostgreSQL;
    return dm.ExecSql(QStringLiteral("DROP TRIGGER ") + name +
                      (pg ? QStringLiteral(" ON ") + table : QString()));
}

} // namespace TestTriggers
