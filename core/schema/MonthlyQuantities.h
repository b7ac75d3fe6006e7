#pragma once

#include "core/platform/ConnectionParams.h"

#include <QString>
#include <QStringList>

class DbConnection;

// The quantity of each product's stock lines per month of their document's
// date, one row per source, year and product (tabMonthQuantity: Source,
// Year, ProductID, M1 to M12, LineCount), which the monthly, quarterly and
// yearly summaries read instead of a year's million lines. Two sources:
//  - Sales: lines whose PID is a tabSales bill that is not reversed, in the
//    month of its SaleTime;
//  - Purchases: lines whose PID is a tabComeIn bill, in the month of its
//    InDate, unless the line itself was reversed (StrikeFlag 1).
// LineCount says how many lines of the year a row holds: a row at 0 holds
// none and is read as absent (rows are not deleted, so saves never wait on a
// delete).
//
// Triggers on TabStoreDuct and on both document tables keep the table in step
// in the writing transaction, whoever writes: a changed date or reversal of a
// document moves all its lines, a changed line moves itself.
namespace MonthlyQuantities {

enum Source { Sales = 1, Purchases = 2 };

// The table and its triggers, for a new account set (the table starts empty).
QStringList statements(Backend backend);

// The rows computed afresh from the lines and their documents, as columns
// Source, Year, ProductID, M1 to M12, LineCount: what the kept table must
// hold (rows with lines). Used to fill it and to check it.
QString freshRows(Backend backend);

// Brings an account set made before the table existed up to date: when a
// trigger is missing it (re)creates the table and the triggers and fills the
// table from the lines, in one transaction. Does nothing on a set that has them.
bool ensure(DbConnection& connection, QString* error = nullptr);

// Whether the triggers are in place (false when the catalogue cannot be read).
bool present(DbConnection& connection);

// For a load writing many lines and documents in one transaction (see
// KeptTotals): the triggers set aside and back, and the statements that add
// (sign 1) or take away (-1) the months of the lines a condition on
// TabStoreDuct l selects and of every line of the sales bills and goods
// receipts whose IDs the two subqueries select. Run before deleting what
// leaves and after writing what comes, over the same sets.
bool mayStepAside(DbConnection& connection);
bool stepAside(DbConnection& connection, QString* error);
bool stepBack(DbConnection& connection, QString* error);
QStringList changeBy(Backend backend, const QString& lines, const QString& salesBills,
                     const QString& receipts, int sign);

} // namespace MonthlyQuantities
