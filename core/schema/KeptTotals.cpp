/*
 * Keeps a table of running totals up to date through triggers on the tables it sums, as described
 * by a KeptTable: the trigger names, the statements that create the table and triggers, the
 * statement that fills it, and the tables to lock. ensure checks the catalogue and, when a trigger
 * or the table is missing, rebuilds the triggers and the contents in one transaction. stepAside
 * and stepBack turn the triggers off and on again inside the caller's transaction; on PostgreSQL
 * they are disabled, and on SQLite they are dropped and recreated. mayStepAside tells beforehand
 * whether PostgreSQL lets the current user do that.
 */
#include "core/schema/KeptTotals.h"

#include "core/platform/DbConnection.h"
#include "core/platform/StatementBatch.h"

namespace KeptTotals {

bool present(DbConnection& connection, const KeptTable& kept) {
    StatementBatch batch(connection);
    QStringList quoted;
    for (const QString& name : kept.triggers)
        quoted << QLatin1Char('\'') + name.toLower() + QLatin1Char('\'');
    const QString names = quoted.join(QLatin1Char(','));
    const QString table = kept.table.toLower();
    const QVariant found =
        connection.backend() == Backend::PostgreSQL
            ? batch.value(QStringLiteral("SELECT COUNT(*) FROM pg_trigger WHERE lower(tgname) IN "
                                         "(%1) AND to_regclass('%2') IS NOT NULL")
                              .arg(names, table))
            : batch.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                         "'trigger' AND lower(name) IN (%1) AND EXISTS (SELECT 1 "
                                         "FROM sqlite_master WHERE type = 'table' AND "
                                         "lower(name) = '%2')")
                              .arg(names, table));
    // Returns true only when the table exists and the count matches the number of kept triggers;
    // for example, 3 names with 2 found gives false. A failed query also gives false.
    return batch.ok() && found.toInt() == kept.triggers.size();
}

bool ensure(DbConnection& connection, const KeptTable& kept, QString* error) {
    // A first check outside any transaction lets a set that is already complete open without
    // taking a lock.
    if (present(connection, kept))
        return true;
    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    const bool postgres = connection.backend() == Backend::PostgreSQL;
    // Writers wait until the totals are filled, so no row is counted twice or
    // missed; a second program doing the same waits and then finds them.
    if (postgres)
        batch.run(
            QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(kept.summedTables));
    // Checked again under the lock, because another program may have rebuilt the totals between
    // the first check and the lock; in that case nothing is redone.
    if (batch.ok() && present(connection, kept))
        return guard.commit();
    // PostgreSQL's DROP TRIGGER needs the table, which is taken from the second '_'-separated part
    // of the name; for example, TR_tabX_Ins gives tabX.
    for (const QString& name : kept.triggers)
        batch.run(
            QStringLiteral("DROP TRIGGER IF EXISTS ") + name +
            (postgres ? QStringLiteral(" ON ") + name.section(QLatin1Char('_'), 1, 1) : QString()));
    for (const QString& statement : kept.create)
        batch.run(statement);
    // The old contents are discarded and the table is filled from scratch with kept.fill, after
    // the triggers have been recreated and before the commit.
    batch.run(QStringLiteral("DELETE FROM ") + kept.table);
    batch.run(kept.fill);
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok() && error)
        *error = batch.error();
    return batch.ok();
}

namespace {

// The table a trigger named "TR_<table>_<what>" is on.
QString triggerTable(const QString& name) {
    return name.section(QLatin1Char('_'), 1, 1);
}

// Copies the batch's error out when it failed; the result is the batch's state.
bool finish(StatementBatch& batch, QString* error) {
    if (!batch.ok() && error)
        *error = batch.error();
    return batch.ok();
}

} // namespace

// On PostgreSQL, each distinct table carrying a kept trigger must be an ordinary table in the
// current schema whose owner role the user holds, since disabling a trigger needs that ownership.
// Duplicates are removed first, so two triggers on one table count it once. SQLite always allows
// it.
bool mayStepAside(DbConnection& connection, const KeptTable& kept) {
    if (connection.backend() != Backend::PostgreSQL)
        return true;
    QStringList tables;
    for (const QString& name : kept.triggers)
        tables << QLatin1Char('\'') + triggerTable(name).toLower() + QLatin1Char('\'');
    tables.removeDuplicates();
    StatementBatch batch(connection);
    const QVariant owned = batch.value(
        QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname IN (%1) AND relkind = 'r' AND "
                       "relnamespace = to_regnamespace(current_schema()) AND "
                       "pg_has_role(relowner, 'USAGE')")
            .arg(tables.join(QLatin1Char(','))));
    return batch.ok() && owned.toInt() == tables.size();
}

bool stepAside(DbConnection& connection, const KeptTable& kept, QString* error) {
    StatementBatch batch(connection);
    // Refuses to run outside a transaction, so the caller's commit or rollback decides whether the
    // triggers stay off; the failure is recorded before any statement runs.
    if (!connection.inTransaction())
        batch.fail(QStringLiteral("outside a transaction"));
    const bool postgres = connection.backend() == Backend::PostgreSQL;
    // The same lock as in ensure, so writers to the summed tables wait while the triggers are off.
    if (postgres)
        batch.run(
            QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(kept.summedTables));
    for (const QString& name : kept.triggers)
        batch.run(
            postgres
                ? QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER %2").arg(triggerTable(name), name)
                : QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
    return finish(batch, error);
}

bool stepBack(DbConnection& connection, const KeptTable& kept, QString* error) {
    StatementBatch batch(connection);
    if (connection.backend() == Backend::PostgreSQL) {
        for (const QString& name : kept.triggers)
            batch.run(
                QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER %2").arg(triggerTable(name), name));
    } else {
        // Only the CREATE TRIGGER statements of kept.create are run again, so the totals table is
        // neither recreated nor refilled here.
        for (const QString& statement : kept.create)
            if (statement.startsWith(QLatin1String("CREATE TRIGGER")))
                batch.run(statement);
    }
    return finish(batch, error);
}

} // namespace KeptTotals
