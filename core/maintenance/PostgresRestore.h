#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class DbConnection;

// A PostgreSQL backup put onto the open set as rows. The set's tables are made
// from the program's own schema; the backup gives only the rows of those
// tables (in the columns the program names) and the positions of their
// sequences, written by COPY statements composed here; then the set check
// makes the indexes, triggers, totals and the mark, and the program's views
// are made. Nothing of the backup's own text (definitions, functions, checks,
// defaults, triggers, rules, owners, grants) reaches the server; what it holds
// beyond the program's tables is named in the error log. One transaction: a
// failure leaves the set as it was.
namespace PostgresRestore {

// How a wage item of a backup becomes a column of the sheets that carry one
// column per item: its definition after ADD COLUMN (quoted name and type),
// empty when the wage editor would not make an item of that name. Set by
// the wage folder; without it no item column is restored.
using ItemColumn =
    std::function<QString(const QString& name, int type, const DbConnection& connection)>;
void setItemColumn(ItemColumn rule);

// `data`: what `pg_restore --data-only -f -` wrote; `list`: what
// `pg_restore --list` wrote. False with the reason when the set was left as it
// was. A set whose upgrade left an index out is restored, unmarked.
bool restore(DbConnection& connection, const QByteArray& data, const QByteArray& list,
             QString* why);

} // namespace PostgresRestore
