#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class TdmPublic;

// Row holds taken in one order. Two transactions that hold overlapping rows
// in whatever order their statements meet them can each hold a row the other
// waits for (on PostgreSQL a deadlock, one of the saves failing). Held in
// ascending key order, the second waits for the first at the first row they
// share and then goes on.
namespace RowLocks {

// Holds the rows of `table` whose `keyColumn` is one of `keys` until the
// transaction ends, in ascending key order. On SQLite the transaction's
// write lock already holds every row, and nothing is run.
bool HoldInKeyOrder(TdmPublic& dm, const QString& table, const QString& keyColumn,
                    const QList<qint64>& keys);
// The same for keys as bound values (whole numbers).
bool HoldInKeyOrder(TdmPublic& dm, const QString& table, const QString& keyColumn,
                    const QVariantList& keys);

// Sorts whole-number keys ascending, for a caller that holds their rows
// chunk by chunk between other statements: the chunks then come in key order.
void SortKeys(QVariantList& keys);

// The same for the rows `condition` (a WHERE clause with "?" markers for
// `values`) picks. A key of several columns is given as their list, in
// order ("Source, Year, ProductID").
bool HoldWhereInKeyOrder(TdmPublic& dm, const QString& table, const QString& keyColumn,
                         const QString& condition, const QVariantList& values);

} // namespace RowLocks
