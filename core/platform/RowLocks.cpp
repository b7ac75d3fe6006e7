#include "core/platform/RowLocks.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <algorithm>

namespace RowLocks {

namespace {

// Keys per statement: well inside every backend's limit of bound values.
constexpr qsizetype KeysPerStatement = 500;

} // namespace

bool HoldWhereInKeyOrder(TdmPublic& dm, const QString& table, const QString& keyColumn,
                         const QString& condition, const QVariantList& values) {
    if (dm.acnDB.backend() != Backend::PostgreSQL)
        return true;
    // The lock is taken row by row as the sorted result comes out. NO KEY
    // UPDATE is what an UPDATE of other columns takes: it waits for the same
    // writers and blocks no reader.
    DataQuery query(dm.acnDB);
    return TdmPublic::ExecQuery(query,
                                QStringLiteral("SELECT ") + keyColumn + QStringLiteral(" FROM ") +
                                    table + QStringLiteral(" WHERE ") + condition +
                                    QStringLiteral(" ORDER BY ") + keyColumn +
                                    QStringLiteral(" FOR NO KEY UPDATE"),
                                values, 1);
}

bool HoldInKeyOrder(TdmPublic& dm, const QString& table, const QString& keyColumn,
                    const QList<qint64>& keys) {
    if (keys.isEmpty() || dm.acnDB.backend() != Backend::PostgreSQL)
        return true;
    QList<qint64> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Chunks in ascending order keep the whole hold in key order.
    for (qsizetype first = 0; first < sorted.size(); first += KeysPerStatement) {
        const QList<qint64> chunk = sorted.mid(first, KeysPerStatement);
        QVariantList values;
        for (const qint64 key : chunk)
            values << key;
        if (!HoldWhereInKeyOrder(
                dm, table, keyColumn,
                keyColumn + QStringLiteral(" IN (") +
                    QStringList(chunk.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                    QStringLiteral(")"),
                values))
            return false;
    }
    return true;
}

bool HoldInKeyOrder(TdmPublic& dm, const QString& table, const QString& keyColumn,
                    const QVariantList& keys) {
    QList<qint64> whole;
    for (const QVariant& key : keys)
        whole << key.toLongLong();
    return HoldInKeyOrder(dm, table, keyColumn, whole);
}

void SortKeys(QVariantList& keys) {
    std::sort(keys.begin(), keys.end(),
              [](const QVariant& a, const QVariant& b) { return a.toLongLong() < b.toLongLong(); });
}

} // namespace RowLocks
