/*
 * Keeps tabDuctValue, one row per product holding the summed SNumber and CostMoney of the
 * TabStoreDuct lines that counted() accepts, in step through triggers on TabStoreDuct.
 * statements() builds the table and the backend's triggers. kept() bundles them with the trigger
 * names, the summed table and a fill query for KeptTotals, to which present, ensure, mayStepAside,
 * stepAside and stepBack forward. changeBy() gives a bulk load the same additions by set while the
 * triggers are set aside. Every addition is an upsert, so a product's first counted line creates
 * its row and later lines add to it.
 */
#include "core/schema/ProductValueTotals.h"

#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"
#include "core/schema/KeptTotals.h"

namespace ProductValueTotals {

namespace {

// KeptTotals looks the triggers up by these names, so they must stay equal to the names in both
// backends' CREATE TRIGGER statements.
const char* const TriggerNames[] = {"TR_TabStoreDuct_ValueIns", "TR_TabStoreDuct_ValueDel",
                                    "TR_TabStoreDuct_ValueUpd"};

// Whether a ledger row (NEW, OLD or a table alias) enters the product's
// running quantity and value: as the cost price has always summed them.
QString counted(const QString& row) {
    // A line with WinFlag 5 or 22 and StrikeFlag NULL counts. One with WinFlag 15, or StrikeFlag
    // 1, or no DuctID does not.
    return QStringLiteral("%1.DuctID IS NOT NULL AND (%1.WinFlag < 12 OR %1.WinFlag IN (22, 23)) "
                          "AND COALESCE(%1.StrikeFlag, 0) = 0")
        .arg(row);
}

// excluded holds the row the INSERT proposed. A product at SNumber 10 that receives -3 ends at 7,
// and nothing here deletes a product's row, so it can stay at 0.
const QString AddToTotals =
    QStringLiteral(" ON CONFLICT (ProductID) DO UPDATE SET "
                   "SNumber = tabDuctValue.SNumber + excluded.SNumber, "
                   "CostMoney = tabDuctValue.CostMoney + excluded.CostMoney");

// One row's quantity and value, with `sign`, added to its product.
QString addRow(const QString& row, const char* sign) {
    // The SELECT has no FROM, so it yields one row when counted() holds and none otherwise, in
    // which case nothing is inserted. With sign "-", a line of 4 pieces costing 20 adds -4 and
    // -20.
    return QStringLiteral("INSERT INTO tabDuctValue (ProductID, SNumber, CostMoney) "
                          "SELECT %1.DuctID, %2COALESCE(%1.SNumber, 0), %2COALESCE(%1.CostMoney, "
                          "0) WHERE %3")
               .arg(row, QString::fromLatin1(sign), counted(row)) +
           AddToTotals;
}

} // namespace

// Lists the CostMoney of each counted line of one product, whose ID is bound to the single "?".
QString summedValues() {
    return QStringLiteral("SELECT d.CostMoney FROM TabStoreDuct d WHERE d.DuctID = ? AND ") +
           counted(QStringLiteral("d"));
}

namespace {

// IF NOT EXISTS leaves an existing tabDuctValue and its rows as they are.
QString createTable(Backend backend) {
    return SqlDialect::translateSchema(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tabDuctValue (ProductID INTEGER NOT NULL "
                       "PRIMARY KEY, SNumber {money} NOT NULL DEFAULT 0, CostMoney {money} NOT "
                       "NULL DEFAULT 0)"),
        backend);
}

// The update trigger has no WHEN clause, but taking OLD away and adding NEW nets to zero when
// nothing changed. When SNumber goes from 5 to 8, it applies -5 then +8, a net +3. When StrikeFlag
// goes from 0 to 1, only the -5 applies, because NEW no longer counts.
QStringList sqliteTriggers() {
    // Row triggers: SQLite runs one writer at a time, so the order in which
    // products are added to does not matter.
    return {QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_ValueIns AFTER INSERT ON TabStoreDuct "
                           "FOR EACH ROW BEGIN ") +
                addRow(QStringLiteral("NEW"), "") + QStringLiteral("; END"),
            QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_ValueDel AFTER DELETE ON TabStoreDuct "
                           "FOR EACH ROW BEGIN ") +
                addRow(QStringLiteral("OLD"), "-") + QStringLiteral("; END"),
            QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_ValueUpd AFTER UPDATE OF DuctID, "
                           "WinFlag, StrikeFlag, SNumber, CostMoney ON TabStoreDuct "
                           "FOR EACH ROW BEGIN ") +
                addRow(QStringLiteral("OLD"), "-") + QStringLiteral("; ") +
                addRow(QStringLiteral("NEW"), "") + QStringLiteral("; END")};
}

// One function serves inserts and deletes, and TG_OP gives the factor: 1 for the NEW transition
// table, -1 for the OLD one. ORDER BY DuctID makes concurrent writers lock product rows in one
// order.
QStringList postgresTriggers() {
    // Inserts and deletes: summed per statement from the transition table and
    // added in product order. Updates: per row, and only when a column the
    // totals depend on changed (the batch counts change far more often).
    const QString perStatement =
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION tabductvalue_statement() RETURNS trigger AS $$ "
            "BEGIN INSERT INTO tabDuctValue (ProductID, SNumber, CostMoney) "
            "SELECT r.DuctID, %1 * SUM(COALESCE(r.SNumber, 0)), "
            "%1 * SUM(COALESCE(r.CostMoney, 0)) FROM value_rows r WHERE %2 "
            "GROUP BY r.DuctID ORDER BY r.DuctID%3; RETURN NULL; END $$ LANGUAGE plpgsql")
            .arg(QStringLiteral("(CASE TG_OP WHEN 'DELETE' THEN -1 ELSE 1 END)"),
                 counted(QStringLiteral("r")), AddToTotals);
    // Takes OLD away and adds NEW; addRow's WHERE skips either side that is not counted.
    const QString perRow =
        QStringLiteral("CREATE OR REPLACE FUNCTION tabductvalue_row() RETURNS trigger AS $$ "
                       "BEGIN %1; %2; RETURN NULL; END $$ LANGUAGE plpgsql")
            .arg(addRow(QStringLiteral("OLD"), "-"), addRow(QStringLiteral("NEW"), ""));
    // IS DISTINCT FROM treats NULL on both sides as equal and NULL against a value as a change, so
    // the row trigger runs only on a real change.
    QStringList changed;
    for (const char* column : {"DuctID", "WinFlag", "StrikeFlag", "SNumber", "CostMoney"})
        changed
            << QStringLiteral("OLD.%1 IS DISTINCT FROM NEW.%1").arg(QString::fromLatin1(column));
    return {perStatement, perRow,
            QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_ValueIns AFTER INSERT ON TabStoreDuct "
                           "REFERENCING NEW TABLE AS value_rows FOR EACH STATEMENT "
                           "EXECUTE FUNCTION tabductvalue_statement()"),
            QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_ValueDel AFTER DELETE ON TabStoreDuct "
                           "REFERENCING OLD TABLE AS value_rows FOR EACH STATEMENT "
                           "EXECUTE FUNCTION tabductvalue_statement()"),
            QStringLiteral("CREATE TRIGGER TR_TabStoreDuct_ValueUpd AFTER UPDATE OF DuctID, "
                           "WinFlag, StrikeFlag, SNumber, CostMoney ON TabStoreDuct FOR EACH ROW "
                           "WHEN (") +
                changed.join(QStringLiteral(" OR ")) +
                QStringLiteral(") EXECUTE FUNCTION tabductvalue_row()")};
}

} // namespace

// The table comes first because every trigger inserts into it.
QStringList statements(Backend backend) {
    QStringList all{createTable(backend)};
    all << (backend == Backend::PostgreSQL ? postgresTriggers() : sqliteTriggers());
    return all;
}

namespace {

// The fill query is a plain grouped INSERT without an upsert, which relies on the table being
// empty when KeptTotals fills it; it sums per product the same lines counted() lets the triggers
// add.
KeptTotals::KeptTable kept(Backend backend) {
    QStringList triggers;
    for (const char* name : TriggerNames)
        triggers << QString::fromLatin1(name);
    return {QStringLiteral("tabDuctValue"), triggers, QStringLiteral("TabStoreDuct"),
            statements(backend),
            QStringLiteral("INSERT INTO tabDuctValue (ProductID, SNumber, CostMoney) "
                           "SELECT d.DuctID, SUM(COALESCE(d.SNumber, 0)), "
                           "SUM(COALESCE(d.CostMoney, 0)) FROM TabStoreDuct d WHERE ") +
                counted(QStringLiteral("d")) + QStringLiteral(" GROUP BY d.DuctID")};
}

} // namespace

bool present(DbConnection& connection) {
    return KeptTotals::present(connection, kept(connection.backend()));
}

bool ensure(DbConnection& connection, QString* error) {
    return KeptTotals::ensure(connection, kept(connection.backend()), error);
}

bool mayStepAside(DbConnection& connection) {
    return KeptTotals::mayStepAside(connection, kept(connection.backend()));
}

bool stepAside(DbConnection& connection, QString* error) {
    return KeptTotals::stepAside(connection, kept(connection.backend()), error);
}

bool stepBack(DbConnection& connection, QString* error) {
    return KeptTotals::stepBack(connection, kept(connection.backend()), error);
}

// rows is a condition on the alias d. Any negative sign takes away and anything else adds.
// Grouping and DuctID order match the statement trigger, so a load run before deleting (-1) and
// after writing (1) over the same condition leaves the totals as the triggers would.
QString changeBy(const QString& rows, int sign) {
    const QString factor = sign < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral(
               "INSERT INTO tabDuctValue (ProductID, SNumber, CostMoney) SELECT d.DuctID, "
               "%1SUM(COALESCE(d.SNumber, 0)), %1SUM(COALESCE(d.CostMoney, 0)) FROM "
               "TabStoreDuct d WHERE (%2) AND %3 GROUP BY d.DuctID ORDER BY d.DuctID")
               .arg(factor, rows, counted(QStringLiteral("d"))) +
           AddToTotals;
}

} // namespace ProductValueTotals
