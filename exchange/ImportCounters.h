#pragma once

#include <QList>
#include <QString>
#include <optional>

class TdmPublic;

// The set's counters as an import draws from them or raises them.
namespace CopyEngine {

bool raiseCounter(TdmPublic& dm, int row, qint64 value, QString* why);
bool raiseSequence(TdmPublic& dm, const QString& table, const QString& column, qint64 value,
                   QString* why);

// New IDs for `count` rows of an identity column, inside the import's
// transaction. On PostgreSQL the caller holds a lock on `table` that keeps
// every other writer's INSERT out until the import ends.
std::optional<QList<qint64>> reserveIds(TdmPublic& dm, const QString& table, int count,
                                        QString* why);

// Draws `count` values of a TabAuthor row inside the import's transaction: a
// refused import leaves the row as it was, and the row takes no other
// drawer until the import ends. The last value drawn; -1 when it failed.
qint64 drawInImport(TdmPublic& dm, int counter, int count, QString* why);

} // namespace CopyEngine
