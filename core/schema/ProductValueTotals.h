#pragma once

#include "core/platform/ConnectionParams.h"

#include <QString>
#include <QStringList>

class DbConnection;

// The running quantity and value of each product's stock ledger
// (tabDuctValue: ProductID, SNumber, CostMoney), which the cost price reads
// instead of summing a product's whole history. A row counts as the cost
// price sums it: kinds below 12 and the cost-only kinds 22 and 23, not
// reversed. Triggers on TabStoreDuct keep the table in step with every
// insert, update and delete in the writing transaction, whoever writes.
//
// On PostgreSQL inserts and deletes are summed once per statement and the
// products are added to in ID order, so two clerks saving documents over the
// same products take their row locks in one order.
namespace ProductValueTotals {

// The table and its triggers, for a new account set (the table starts empty).
QStringList statements(Backend backend);

// Brings an account set made before the table existed, or restored from such
// a backup, up to date: when the triggers are missing it (re)creates the
// table and the triggers and fills the table from the ledger, in one
// transaction. Does nothing on a set that has them.
bool ensure(DbConnection& connection, QString* error = nullptr);

// Whether the triggers are in place (false when the catalogue cannot be read).
bool present(DbConnection& connection);

// For a load writing many ledger rows in one transaction (see KeptTotals):
// the triggers set aside and back, and the statement that adds (sign 1) or
// takes away (-1) the rows a condition on TabStoreDuct d selects.
bool mayStepAside(DbConnection& connection);
bool stepAside(DbConnection& connection, QString* error);
bool stepBack(DbConnection& connection, QString* error);
QString changeBy(const QString& rows, int sign);

// The values the product's CostMoney sums, one a row, the product bound to
// the one marker: what the total must be, read row by row.
QString summedValues();

} // namespace ProductValueTotals
