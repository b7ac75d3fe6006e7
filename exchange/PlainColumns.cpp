#include "exchange/PlainColumns.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"

using ExchangeFiles::ColumnType;
using ExchangeSteps::Kind;

namespace PlainColumns {
namespace {

// %1 stands for the column in each piece.
QString onColumn(const char* pattern, const QString& column) {
    return QString::fromLatin1(pattern).arg(column);
}

QString emptyOf(const QString& x) {
    return onColumn("%1 IS NULL OR %1 = ''", x);
}

// Whole numbers the program reads exactly as amounts too.
QString wholeOf(const QString& x) {
    return onColumn("(typeof(%1) = 'integer' AND abs(%1) < 100000000000000)", x);
}

QString wholeRealOf(const QString& x) {
    return onColumn("(typeof(%1) = 'real' AND abs(%1) < 100000000000000 AND "
                    "%1 = CAST(%1 AS INTEGER))",
                    x);
}

// Amounts of at most four decimals, small enough that a double holds their
// ten-thousandths exactly: the amount read is the amount written.
QString amountOf(const QString& x) {
    return onColumn("(typeof(%1) IN ('integer', 'real') AND abs(%1) < 100000000000 AND "
                    "(%1 = CAST(%1 AS INTEGER) OR %1 = round(%1, 4)))",
                    x);
}

// "yyyy-MM-dd HH:mm:ss" naming a real moment: SQLite takes 02-30 and 24:00
// as written, but moves them on once asked to add to them, so a date that
// comes back changed is not one.
QString dateOf(const QString& x) {
    return onColumn("(typeof(%1) = 'text' AND length(%1) = 19 AND %1 GLOB "
                    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "
                    "AND substr(%1, 1, 4) <> '0000' AND datetime(%1, '+0 seconds') IS %1)",
                    x);
}

// A text that does not start with a space of any kind, so it is not empty
// once trimmed (ASCII letters and signs, or CJK and above).
QString filledTextOf(const QString& x) {
    return onColumn("(typeof(%1) = 'text' AND ((unicode(%1) > 32 AND unicode(%1) < 127) OR "
                    "unicode(%1) >= 13312))",
                    x);
}

// The checks stop at the first that holds, so the usual value comes first.
QString either(const QStringList& parts) {
    return QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// What an empty value becomes, as SQL; the value itself otherwise.
QString emptyBecomes(const QString& x, const char* empty, const QString& otherwise) {
    return onColumn("CASE WHEN %1 IS NULL OR %1 = '' THEN ", x) + QString::fromLatin1(empty) +
           QStringLiteral(" ELSE ") + otherwise + QStringLiteral(" END");
}

} // namespace

QString condition(const FileColumn& column) {
    const QString& x = column.expression;
    switch (column.kind) {
    case Kind::N:
        switch (column.type) {
        case ColumnType::Integer:
            return either({wholeOf(x), emptyOf(x), wholeRealOf(x)});
        case ColumnType::Number:
            return either({amountOf(x), emptyOf(x)});
        case ColumnType::Text:
            return either({wholeOf(x), emptyOf(x)});
        default:
            return {};
        }
    case Kind::T:
    case Kind::T0:
        switch (column.type) {
        case ColumnType::Integer:
            return either({wholeOf(x), emptyOf(x)});
        case ColumnType::Number:
            return either({amountOf(x), emptyOf(x)});
        case ColumnType::Text:
            return column.kind == Kind::T ? onColumn("(%1 IS NULL OR typeof(%1) = 'text')", x)
                                          : either({emptyOf(x), filledTextOf(x)});
        case ColumnType::DateTime:
            return column.kind == Kind::T ? either({emptyOf(x), dateOf(x)}) : QString();
        default:
            return {};
        }
    case Kind::D:
        // Into a text column an empty date's text depends on how it was
        // empty: only written dates are plain there.
        if (column.type == ColumnType::Text)
            return dateOf(x);
        return column.type == ColumnType::DateTime ? either({emptyOf(x), dateOf(x)}) : QString();
    }
    return {};
}

QString value(const FileColumn& column) {
    const QString& x = column.expression;
    const bool zero = column.kind != Kind::T; // N and T0 write 0 for empty
    switch (column.type) {
    case ColumnType::Integer:
        return emptyBecomes(x, zero ? "0" : "NULL",
                            QStringLiteral("CAST(") + x + QStringLiteral(" AS INTEGER)"));
    case ColumnType::Number:
        return emptyBecomes(x, zero ? "0.0" : "NULL",
                            QStringLiteral("CAST(") + x + QStringLiteral(" AS REAL)"));
    case ColumnType::Text:
        if (column.kind == Kind::T || column.kind == Kind::D)
            return x;
        return emptyBecomes(x, "'0'", QStringLiteral("CAST(") + x + QStringLiteral(" AS TEXT)"));
    case ColumnType::DateTime:
        return emptyBecomes(x, column.kind == Kind::D ? "'1999-01-01 00:00:00'" : "NULL", x);
    default:
        return x;
    }
}

std::optional<bool> allPlain(DbConnection& file, const QString& from,
                             const QList<FileColumn>& columns, QString* why) {
    QStringList conditions;
    for (const FileColumn& column : columns) {
        // A column without a plain form leaves only an empty table plain.
        const QString plain = condition(column);
        conditions << (plain.isEmpty() ? QStringLiteral("0") : plain);
    }
    // IS NOT 1: a condition that comes out NULL is not a plain value either.
    DataQuery query(file);
    if (!query.run(QStringLiteral("SELECT 1 FROM ") + from + QStringLiteral(" AND (") +
                       conditions.join(QStringLiteral(" AND ")) +
                       QStringLiteral(") IS NOT 1 LIMIT 1"),
                   {}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    return query.eof();
}

} // namespace PlainColumns
