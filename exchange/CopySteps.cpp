/*
 * Holds what making a file and importing one share. A step's shape pairs each written column with
 * its kind and schema type, and convertRow uses that shape to turn the row a query stands on into
 * destination values. The walks run prepared selects on a source connection and hand each row to a
 * callback, a chunk at a time. A walk stops at the first callback that returns false and leaves
 * the reason to it; a failed query sets the reason itself. The progress wrappers let a default
 * Progress with no callbacks be passed.
 */
#include "exchange/CopySteps.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"

#include <limits>

using ExchangeSteps::Column;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Types come from the SQLite schema script through columnType, Other for a column it does not
// declare. The three lists stay parallel: index i describes written column i.
StepShape shapeOf(const QString& table, const QList<Column>& columns) {
    StepShape shape;
    shape.table = table;
    for (const Column& column : columns) {
        shape.written << column.name;
        shape.kinds << column.kind;
        shape.types << ExchangeFiles::columnType(table, column.name);
    }
    return shape;
}

QString prefixed(const QString& alias, const QStringList& names) {
    QStringList out;
    for (const QString& name : names)
        out << alias + QLatin1Char('.') + name;
    return out.join(QStringLiteral(", "));
}

// Converts the row the query stands on; false with the reason when a value does not fit.
bool convertRow(const DataQuery& query, const StepShape& shape, QVariantList& out, QString* why) {
    out.clear();
    out.reserve(shape.written.size());
    // Query column i is read as written column i, so the select must list its columns in the
    // shape's order. The first value that fails stops the row with a reason such as table.column:
    // why.
    for (int i = 0; i < shape.written.size(); ++i) {
        QString reason;
        const auto value =
            ConvertValue(query.value(i), int(shape.kinds[i]), shape.types[i], &reason);
        if (!value) {
            *why = shape.table + QLatin1Char('.') + shape.written[i] + S(": ") + reason;
            return false;
        }
        out << *value;
    }
    return true;
}

bool walk(DbConnection& source, const QString& select, const QVariantList& values,
          const QString& key, const std::function<bool(const DataQuery&)>& row, QString* why) {
    DataQuery query(source);
    // Without a key the whole select runs as one read, in the order the source returns.
    if (key.isEmpty()) {
        if (!query.run(select, values, 1)) {
            *why = query.lastErrorText();
            return false;
        }
        for (; !query.eof(); query.next())
            if (!row(query))
                return false;
        return true;
    }
    // Keyset paging: each read takes the next ChunkRows rows whose key exceeds the last one seen.
    // So 12000 rows read as 5000, 5000 and 2000, and the short read ends the walk; exactly 10000
    // rows end on an empty third read. `values` are bound before the key marker.
    const QString statement = select + S(" AND ") + key + S(" > ? ORDER BY ") + key + S(" LIMIT ") +
                              QString::number(ChunkRows);
    // The smallest value an INTEGER column holds: PostgreSQL types the marker by the column.
    QVariant last = std::numeric_limits<int>::min();
    for (;;) {
        QVariantList bound = values;
        bound << last;
        if (!query.run(statement, bound, 1)) {
            *why = query.lastErrorText();
            return false;
        }
        int read = 0;
        QVariant lastKey;
        for (; !query.eof(); query.next(), ++read) {
            // The next bound is taken from the last field, so the key must be the select's last
            // column.
            lastKey = query.value(query.fieldCount() - 1);
            if (!row(query))
                return false;
        }
        if (read < ChunkRows)
            return true;
        last = lastKey;
    }
}

// Each block first looks up the header ID at offset ChunkRows / 3 - 1 = 1665 past the last bound,
// the 1666th header. It then reads the lines of headers in (last, that ID]; when fewer headers
// remain, it reads all the rest and stops. `values` is bound first in both statements, so it must
// fill the placeholders of headerCondition and of select alike.
bool walkLines(DbConnection& source, const QString& select, const QVariantList& values,
               const QString& header, const QString& headerId, const QString& headerCondition,
               const QString& lineOrder, const std::function<bool(const DataQuery&)>& row,
               QString* why) {
    DataQuery bound(source);
    DataQuery lines(source);
    QVariant last = std::numeric_limits<int>::min();
    for (;;) {
        QVariantList boundValues = values;
        boundValues << last;
        if (!bound.run(S("SELECT h.") + headerId + S(" FROM ") + header + S(" h WHERE ") +
                           headerCondition + S(" AND h.") + headerId + S(" > ? ORDER BY h.") +
                           headerId + S(" LIMIT 1 OFFSET ") + QString::number(ChunkRows / 3 - 1),
                       boundValues, 1)) {
            *why = bound.lastErrorText();
            return false;
        }
        const bool more = !bound.eof();
        // Without an upper bound the line read has no <= clause and takes every remaining header.
        const QVariant upper = more ? bound.value(0) : QVariant();
        QVariantList lineValues = values;
        lineValues << last;
        QString statement = select + S(" AND h.") + headerId + S(" > ?");
        if (more) {
            statement += S(" AND h.") + headerId + S(" <= ?");
            lineValues << upper;
        }
        statement += S(" ORDER BY h.") + headerId + S(", ") + lineOrder;
        if (!lines.run(statement, lineValues, 1)) {
            *why = lines.lastErrorText();
            return false;
        }
        for (; !lines.eof(); lines.next())
            if (!row(lines))
                return false;
        if (!more)
            return true;
        last = upper;
    }
}

bool walkAny(DbConnection& source, const QString& select, const QVariantList& values,
             const QString& key, const QStringList& linesOf,
             const std::function<bool(const DataQuery&)>& row, QString* why) {
    // The key passed in becomes the lines' order within each header.
    if (linesOf.size() == 3)
        return walkLines(source, select, values, linesOf[0], linesOf[1], linesOf[2], key, row, why);
    return walk(source, select, values, key, row, why);
}

// marks(3) gives "?, ?, ?".
QString marks(int count) {
    return QStringList(count, S("?")).join(S(", "));
}

// Each wrapper skips its callback when it is empty.
void startStep(const Progress& progress, int rows, const QString& caption) {
    if (progress.start)
        progress.start(rows, caption);
}
void stepRow(const Progress& progress) {
    if (progress.step)
        progress.step();
}
void finishStep(const Progress& progress) {
    if (progress.finish)
        progress.finish();
}

// A stockKinds starting with h. names a header column, matched by equality; otherwise it is a list
// of flag values for IN.
QString stockCondition(const ExchangeSteps::DocumentKind& kind) {
    if (kind.stockKinds.startsWith(S("h.")))
        return S("d.WinFlag = ") + kind.stockKinds;
    return S("d.WinFlag IN (") + kind.stockKinds + S(")");
}

// Names each column as alias.name, as a select over the aliased table needs them.
QList<PlainColumns::FileColumn> plainColumnsOf(const QString& alias, const StepShape& shape) {
    QList<PlainColumns::FileColumn> out;
    for (int i = 0; i < shape.written.size(); ++i)
        out << PlainColumns::FileColumn{alias + QLatin1Char('.') + shape.written[i], shape.kinds[i],
                                        shape.types[i]};
    return out;
}

// Matched without regard to case; -1 when absent.
int indexOf(const QList<Column>& columns, const QString& name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList plainValuesOf(const QList<PlainColumns::FileColumn>& columns) {
    QStringList out;
    for (const auto& column : columns)
        out << PlainColumns::value(column);
    return out;
}

} // namespace CopyEngine
