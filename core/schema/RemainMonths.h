#pragma once

#include "core/platform/ConnectionParams.h"

#include <QDate>
#include <QString>
#include <QStringList>

class DbConnection;

// The sum of each party's balance movements (tabRemain.SNumber) per month of
// their date, one row per party and month (tabRemainMonth: ClientID, Month as
// year * 100 + month, SNumber, LineCount). The advance ledger's opening
// balance reads the months before its start instead of every movement since
// the first. A row whose LineCount is 0 holds no movement (rows are not
// deleted, so writers never wait on a delete); a movement without a party or
// a date is in no month.
//
// Triggers on tabRemain keep the table in step in the writing transaction,
// whoever writes: an insert adds, a delete takes away, a changed party, date
// or amount moves the movement.
namespace RemainMonths {

// The table and its triggers, for a new account set (the table starts empty).
QStringList statements(Backend backend);

// The rows computed afresh from tabRemain, as columns ClientID, Month,
// SNumber, LineCount: what the kept table must hold (months with movements).
QString freshRows(Backend backend);

// Brings an account set made before the table existed up to date: when a
// trigger is missing it (re)creates the table and the triggers and fills the
// table from the movements, in one transaction. Does nothing on a set that has them.
bool ensure(DbConnection& connection, QString* error = nullptr);

// Whether the triggers are in place (false when the catalogue cannot be read).
bool present(DbConnection& connection);

// The movements a party's month sums, one a row, the party and the month
// bound to the two markers.
QString summedValues(Backend backend);

// The month key of a day, as the table keeps it.
inline int monthOf(const QDate& day) {
    return day.year() * 100 + day.month();
}

} // namespace RemainMonths
