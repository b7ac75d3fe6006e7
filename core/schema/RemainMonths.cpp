/*
 * Builds the SQL that keeps tabRemainMonth, the per-party, per-month sums of tabRemain movements,
 * for SQLite and PostgreSQL. monthExpression turns a date into the month key in each dialect.
 * addRow builds one upsert that adds or takes away a single row's amount and count, and the
 * trigger builders wrap it for insert, delete and an update of a watched column. kept bundles the
 * table, trigger names, creation statements and a fill statement built on freshRows for
 * KeptTotals, and present and ensure pass their work to KeptTotals.
 */
#include "core/schema/RemainMonths.h"

#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"
#include "core/schema/KeptTotals.h"

namespace RemainMonths {

namespace {

// The names both trigger sets create. They reach KeptTotals through kept, so a set missing any of
// them counts as not kept.
const QStringList TriggerNames{QStringLiteral("TR_tabRemain_MonthIns"),
                               QStringLiteral("TR_tabRemain_MonthDel"),
                               QStringLiteral("TR_tabRemain_MonthUpd")};

// The columns a change of which moves a movement.
const QString Watched = QStringLiteral("ClientID, RecDate, SNumber");

// Gives the same key as monthOf, year * 100 + month: year 2023 and month 11 give 202311. It is
// cast to INTEGER so the key compares and groups as a whole number in both dialects.
QString monthExpression(Backend backend, const QString& date) {
    return backend == Backend::PostgreSQL
               ? QStringLiteral("CAST(EXTRACT(YEAR FROM %1) * 100 + EXTRACT(MONTH FROM %1) AS "
                                "INTEGER)")
                     .arg(date)
               : QStringLiteral("CAST(strftime('%Y%m', %1) AS INTEGER)").arg(date);
}

} // namespace

// The first marker is the party and the second is a month key such as monthOf gives. Each
// movement's date goes through the same expression the triggers use, so the rows read here are the
// ones summed into that month.
QString summedValues(Backend backend) {
    return QStringLiteral("SELECT r.SNumber FROM tabRemain r WHERE r.ClientID = ? AND ") +
           monthExpression(backend, QStringLiteral("r.RecDate")) + QStringLiteral(" = ?");
}

namespace {

// Adds the movement `row` (NEW or OLD) to its party's month, with `sign`.
QString addRow(Backend backend, const QString& row, const QString& sign) {
    // The sign is empty to add and "-" to take away, so LineCount gets "1" or "-1". A null amount
    // counts as 0 but still counts as a line. Rows without a party or date are skipped, as in
    // freshRows. An existing month row is added to rather than replaced, and a row taken down to
    // LineCount 0 stays.
    return QStringLiteral("INSERT INTO tabRemainMonth (ClientID, Month, SNumber, LineCount) "
                          "SELECT %1.ClientID, %2, %3COALESCE(%1.SNumber, 0), %4 ")
               .arg(row, monthExpression(backend, row + QStringLiteral(".RecDate")), sign,
                    sign + QStringLiteral("1")) +
           // SQLite reads "WHERE" here as the end of the SELECT, not the upsert's.
           QStringLiteral("WHERE %1.ClientID IS NOT NULL AND %1.RecDate IS NOT NULL ").arg(row) +
           QStringLiteral("ON CONFLICT (ClientID, Month) DO UPDATE SET SNumber = "
                          "tabRemainMonth.SNumber + excluded.SNumber, LineCount = "
                          "tabRemainMonth.LineCount + excluded.LineCount");
}

// Gives "OLD.ClientID IS DISTINCT FROM NEW.ClientID OR ..." over the watched columns, a comparison
// that treats two nulls as equal. An update that rewrites a column with the same value therefore
// leaves the totals alone.
QString changed(Backend backend) {
    const QString differs = backend == Backend::PostgreSQL ? QStringLiteral(" IS DISTINCT FROM ")
                                                           : QStringLiteral(" IS NOT ");
    QStringList any;
    for (const QString& column : Watched.split(QStringLiteral(", ")))
        any << QStringLiteral("OLD.") + column + differs + QStringLiteral("NEW.") + column;
    return any.join(QStringLiteral(" OR "));
}

// {money} is replaced with the backend's money type. IF NOT EXISTS lets a rerun of the statements
// keep an existing table.
QString createTable(Backend backend) {
    return SqlDialect::translateSchema(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tabRemainMonth (ClientID INTEGER NOT NULL, "
                       "Month INTEGER NOT NULL, SNumber {money} NOT NULL DEFAULT 0, LineCount "
                       "INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (ClientID, Month))"),
        backend);
}

// The update trigger takes the old row away before adding the new one. A movement moved to another
// party or month therefore leaves its old month and enters the new one, and an amount change nets
// to the difference.
QStringList sqliteTriggers() {
    const Backend b = Backend::SQLite;
    const QString added = addRow(b, QStringLiteral("NEW"), {});
    const QString taken = addRow(b, QStringLiteral("OLD"), QStringLiteral("-"));
    return {QStringLiteral("CREATE TRIGGER TR_tabRemain_MonthIns AFTER INSERT ON tabRemain FOR "
                           "EACH ROW BEGIN ") +
                added + QStringLiteral("; END"),
            QStringLiteral("CREATE TRIGGER TR_tabRemain_MonthDel AFTER DELETE ON tabRemain FOR "
                           "EACH ROW BEGIN ") +
                taken + QStringLiteral("; END"),
            QStringLiteral("CREATE TRIGGER TR_tabRemain_MonthUpd AFTER UPDATE OF %1 ON tabRemain "
                           "FOR EACH ROW WHEN %2 BEGIN ")
                    .arg(Watched, changed(b)) +
                taken + QStringLiteral("; ") + added + QStringLiteral("; END")};
}

// One function serves all three triggers, and TG_OP picks its steps: an insert only adds, a delete
// only takes away, and an update does both in that order. CREATE OR REPLACE lets the function be
// rebuilt over an existing one.
QStringList postgresTriggers() {
    const Backend b = Backend::PostgreSQL;
    const QString added = addRow(b, QStringLiteral("NEW"), {});
    const QString taken = addRow(b, QStringLiteral("OLD"), QStringLiteral("-"));
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION tabremainmonth_row() RETURNS trigger AS $$ "
                       "BEGIN IF TG_OP <> 'INSERT' THEN %1; END IF; IF TG_OP <> 'DELETE' THEN "
                       "%2; END IF; RETURN NULL; END $$ LANGUAGE plpgsql")
            .arg(taken, added),
        QStringLiteral("CREATE TRIGGER TR_tabRemain_MonthIns AFTER INSERT ON tabRemain FOR EACH "
                       "ROW EXECUTE FUNCTION tabremainmonth_row()"),
        QStringLiteral("CREATE TRIGGER TR_tabRemain_MonthDel AFTER DELETE ON tabRemain FOR EACH "
                       "ROW EXECUTE FUNCTION tabremainmonth_row()"),
        QStringLiteral("CREATE TRIGGER TR_tabRemain_MonthUpd AFTER UPDATE OF %1 ON tabRemain FOR "
                       "EACH ROW WHEN (%2) EXECUTE FUNCTION tabremainmonth_row()")
            .arg(Watched, changed(b))};
}

// The fill statement inserts the freshly grouped rows into the table.
KeptTotals::KeptTable kept(Backend backend) {
    return {QStringLiteral("tabRemainMonth"), TriggerNames, QStringLiteral("tabRemain"),
            statements(backend),
            QStringLiteral("INSERT INTO tabRemainMonth (ClientID, Month, SNumber, LineCount) ") +
                freshRows(backend)};
}

} // namespace

QStringList statements(Backend backend) {
    QStringList all{createTable(backend)};
    all << (backend == Backend::PostgreSQL ? postgresTriggers() : sqliteTriggers());
    return all;
}

// Groups by the same month expression the triggers use. COUNT(*) counts rows with a null amount,
// as addRow's 1 does, so a filled table matches one kept by the triggers.
QString freshRows(Backend backend) {
    return QStringLiteral("SELECT r.ClientID, %1 AS Month, SUM(COALESCE(r.SNumber, 0)), COUNT(*) "
                          "FROM tabRemain r WHERE r.ClientID IS NOT NULL AND r.RecDate IS NOT "
                          "NULL GROUP BY r.ClientID, %1")
        .arg(monthExpression(backend, QStringLiteral("r.RecDate")));
}

bool present(DbConnection& connection) {
    return KeptTotals::present(connection, kept(connection.backend()));
}

bool ensure(DbConnection& connection, QString* error) {
    return KeptTotals::ensure(connection, kept(connection.backend()), error);
}

} // namespace RemainMonths
