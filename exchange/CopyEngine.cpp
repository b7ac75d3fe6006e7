#include "exchange/CopyEngine.h"

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PostgresCopyIn.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/platform/SqliteRowInserter.h"
#include "core/schema/MonthlyQuantities.h"
#include "core/schema/ProductValueTotals.h"
#include "exchange/BackgroundPlainCheck.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ExportReads.h"
#include "exchange/ImportFileChecks.h"
#include "exchange/ImportTables.h"
#include "exchange/IndexesAside.h"
#include "exchange/PlainColumns.h"
#include "exchange/RowWriter.h"
#include "exchange/RunStatement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sqlite3.h>

using ExchangeFiles::ColumnType;
using ExchangeFiles::FileKind;
using ExchangeSteps::Column;
using ExchangeSteps::Kind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

constexpr int ChunkRows = 5000;

QString textOf(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return SqlDialect::dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return SqlDialect::dateText(value.toDate());
    case QMetaType::Double:
    case QMetaType::Float: {
        const auto amount = Money::fromVariant(value);
        if (!amount)
            return QString::number(value.toDouble(), 'g', 17);
        QString text = amount->toString(4);
        while (text.contains(QLatin1Char('.')) &&
               (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
        return text;
    }
    default:
        return value.toString();
    }
}

bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<Money> numberOf(const QVariant& value, const QString& text) {
    // An empty number column (PostgreSQL types its nulls) reads as its text.
    if (value.isNull())
        return Money::parse(text);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromVariant(value);
    case QMetaType::Double:
    case QMetaType::Float: {
        // Whole amounts (most quantities and many prices) without the
        // decimal-text rounding a fraction needs.
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::fabs(number) < 1e14)
            return Money::fromInt(qint64(number));
        return Money::fromVariant(value);
    }
    default:
        return Money::parse(text);
    }
}

// Two-digit (or four-digit) field of a date text; -1 when it is not all digits.
int digitsAt(const QString& text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A date or date-time in the dialect's text form ("yyyy-MM-dd", optionally
// " HH:mm:ss" or "THH:mm:ss..."), read without the time zone: the engine reads
// one per line, and a local-time conversion would cost a zone lookup each.
std::optional<QString> dialectDate(const QVariant& value, const QString& text) {
    // An empty date column (PostgreSQL types its nulls) reads as its text.
    if ((value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) &&
        !value.isNull())
        return textOf(value);
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    if (text.size() == 10)
        return text + QStringLiteral(" 00:00:00");
    if (text.size() < 19 || (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) ||
        text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
        return std::nullopt;
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    // Most stored dates are already in the form written.
    if (text.size() == 19 && text[10] == QLatin1Char(' '))
        return text;
    return text.left(10) + QLatin1Char(' ') + text.mid(11, 8);
}

QVariant nullOf(ColumnType type) {
    switch (type) {
    case ColumnType::Integer:
        return QVariant(QMetaType(QMetaType::LongLong));
    case ColumnType::Number:
        return QVariant(QMetaType(QMetaType::Double));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

// A number for a column of the type.
std::optional<QVariant> numberFor(Money number, ColumnType type, const QString& text,
                                  QString* why) {
    switch (type) {
    case ColumnType::Integer:
        if (number.units() % Money::Scale != 0) {
            *why = S("\"") + text + S("\" 不是整数");
            return std::nullopt;
        }
        return QVariant(qint64(number.units() / Money::Scale));
    case ColumnType::Text:
        return QVariant(number.units() % Money::Scale == 0
                            ? QString::number(number.units() / Money::Scale)
                            : textOf(number.toDouble()));
    case ColumnType::DateTime:
        *why = S("\"") + text + S("\" 不是日期");
        return std::nullopt;
    default:
        return QVariant::fromValue(number);
    }
}

// The shape of one step: columns read (source expressions) and written.
struct StepShape {
    QString table;           // destination table
    QStringList written;     // destination columns
    QList<Kind> kinds;       // per written column
    QList<ColumnType> types; // per written column
};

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

// Walks the rows of `select` (which ends in a WHERE clause) in chunks ordered by
// `key`, a whole-number column; without a key in one read, in the order read.
bool walk(DbConnection& source, const QString& select, const QVariantList& values,
          const QString& key, const std::function<bool(const DataQuery&)>& row, QString* why) {
    DataQuery query(source);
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
            lastKey = query.value(query.fieldCount() - 1);
            if (!row(query))
                return false;
        }
        if (read < ChunkRows)
            return true;
        last = lastKey;
    }
}

// Walks the lines of `select` (which joins its header as h and ends in a
// WHERE clause) a block of headers at a time, by the header's key: each block
// reads the lines of the next headers through the line table's index on its
// link, so a large file costs the same per line as a small one.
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

// A line walk when `linesOf` names the header (table, key, condition), else a plain one.
bool walkAny(DbConnection& source, const QString& select, const QVariantList& values,
             const QString& key, const QStringList& linesOf,
             const std::function<bool(const DataQuery&)>& row, QString* why) {
    if (linesOf.size() == 3)
        return walkLines(source, select, values, linesOf[0], linesOf[1], linesOf[2], key, row, why);
    return walk(source, select, values, key, row, why);
}

QString marks(int count) {
    return QStringList(count, S("?")).join(S(", "));
}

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

// ---------------------------------------------------------------- making a file

// The account set's own file, attached to the exchange file's connection when
// the set is an SQLite one: a step then copies by one INSERT ... SELECT inside
// SQLite instead of reading and writing every value through Qt.
const QString AttachedSet = QStringLiteral("exchange_source");

// How the in-database copy treats a column, by the row path's kind and the
// column's type: one letter each, read by the classifying function below.
//   i  whole number, empty becoming 0 (N or T0 into an integer column)
//   I  whole number, empty staying empty (T into an integer column)
//   r  amount, empty becoming 0 (N into a number column)
//   R  amount, empty staying empty (T into a number column)
//   t  text as read (T into a text column)
//   n  a number kept as text (N into a text column)
//   d  a date kept as text (D into a text column)
//   D  a date, empty becoming 1999-01-01 (D into a date column)
//   T  a date, empty staying empty (T into a date column)
char insideCode(Kind kind, ColumnType type) {
    switch (type) {
    case ColumnType::Integer:
        return kind == Kind::T ? 'I' : kind == Kind::D ? 0 : 'i';
    case ColumnType::Number:
        return kind == Kind::N ? 'r' : kind == Kind::T ? 'R' : 0;
    case ColumnType::Text:
        return kind == Kind::T ? 't' : kind == Kind::N ? 'n' : kind == Kind::D ? 'd' : 0;
    case ColumnType::DateTime:
        return kind == Kind::D ? 'D' : kind == Kind::T ? 'T' : 0;
    default:
        return 0;
    }
}

// The expression writing a column of the code as the row path would, for a
// column whose values are all regular (see insideValueAsks).
QString insideExpression(const QString& c, char code) {
    const QString withTime = S("CASE WHEN length(") + c + S(") = 10 THEN ") + c +
                             S(" || ' 00:00:00' ELSE ") + c + S(" END");
    switch (code) {
    case 'i':
    case 'r':
        return S("COALESCE(") + c + S(", 0)");
    case 'n':
        return S("CASE WHEN ") + c + S(" IS NULL OR ") + c + S(" = '' THEN '0' ELSE ") + c +
               S(" END");
    case 'D':
        return S("CASE WHEN ") + c + S(" IS NULL OR ") + c +
               S(" = '' THEN '1999-01-01 00:00:00' ELSE ") + withTime + S(" END");
    case 'T':
        return S("CASE WHEN ") + c + S(" = '' THEN NULL ELSE ") + withTime + S(" END");
    default:
        return c;
    }
}

// "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" naming a real day and time, the
// forms the row path writes as they stand (a bare day gains a midnight).
bool insidePlainDate(const unsigned char* text, int size) {
    if (size != 10 && size != 19)
        return false;
    auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text[4] != '-' || text[7] != '-' ||
        !QDate::isValid(digits(0, 4), digits(5, 2), digits(8, 2)))
        return false;
    return size == 10 || (text[10] == ' ' && text[13] == ':' && text[16] == ':' &&
                          QTime::isValid(digits(11, 2), digits(14, 2), digits(17, 2)));
}

// What one value asks of the in-database copy: 0 written as it stands, 1
// through the column's expression (empty, or a bare day), 2 only the row
// path converts it as it must be (or refuses it).
int insideValueAsks(char code, sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL)
        return code == 'd' ? 2 : code == 't' || code == 'T' || code == 'I' || code == 'R' ? 0 : 1;
    if (code == 'i' || code == 'I')
        return type == SQLITE_INTEGER && std::llabs(sqlite3_value_int64(value)) < 100000000000000
                   ? 0
                   : 2;
    if (code == 'r' || code == 'R') {
        // Money keeps four places: an amount is regular when it is exactly
        // the double of a whole number of ten-thousandths.
        const double amount = sqlite3_value_double(value);
        return type == SQLITE_FLOAT && std::fabs(amount) < 1e11 &&
                       std::round(amount * 10000) / 10000.0 == amount
                   ? 0
                   : 2;
    }
    if (type != SQLITE_TEXT)
        return 2;
    const auto* text = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    switch (code) {
    case 't': {
        // Qt would mend bytes that are not UTF-8; the copy would not.
        for (int i = 0; i < size; ++i)
            if (text[i] >= 0x80)
                return QtPrivate::isValidUtf8(
                           QByteArrayView(reinterpret_cast<const char*>(text), size))
                           ? 0
                           : 2;
        return 0;
    }
    case 'n': {
        if (size == 0)
            return 1;
        if (size > 13 || (text[0] == '0' && size > 1))
            return 2;
        for (int i = 0; i < size; ++i)
            if (text[i] < '0' || text[i] > '9')
                return 2;
        return 0;
    }
    case 'd':
        return insidePlainDate(text, size) ? 0 : 2;
    default: // 'D', 'T'
        if (size == 0)
            return 1;
        return insidePlainDate(text, size) ? (size == 10 ? 1 : 0) : 2;
    }
}

// exchange_shape(codes, v1, ..., vn), an aggregate over a step's rows: per
// column the most any of its values asks ('0', '1' or '2'); NULL for no rows.
struct InsideShapeState {
    int columns; // 0 until the first row
    char asks[128];
};

void insideShapeStep(sqlite3_context* context, int count, sqlite3_value** values) {
    auto* state = static_cast<InsideShapeState*>(
        sqlite3_aggregate_context(context, sizeof(InsideShapeState)));
    const auto* codes = sqlite3_value_text(values[0]);
    const int columns = count - 1;
    if (!state || !codes || columns > int(sizeof(state->asks)) ||
        sqlite3_value_bytes(values[0]) != columns) {
        sqlite3_result_error(context, "exchange_shape: bad call", -1);
        return;
    }
    if (state->columns == 0) {
        state->columns = columns;
        std::fill(state->asks, state->asks + columns, char(0));
    }
    for (int i = 0; i < columns; ++i)
        if (state->asks[i] < 2)
            state->asks[i] =
                char(std::max(int(state->asks[i]), insideValueAsks(char(codes[i]), values[i + 1])));
}

void insideShapeFinal(sqlite3_context* context) {
    auto* state = static_cast<InsideShapeState*>(sqlite3_aggregate_context(context, 0));
    if (!state || state->columns == 0) {
        sqlite3_result_null(context);
        return;
    }
    char text[sizeof(state->asks)];
    for (int i = 0; i < state->columns; ++i)
        text[i] = char('0' + state->asks[i]);
    sqlite3_result_text(context, text, state->columns, SQLITE_TRANSIENT);
}

// Adds exchange_shape to an SQLite connection; false when it cannot.
bool addShapeFunction(DbConnection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
    return raw && sqlite3_create_function_v2(
                      raw, "exchange_shape", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                      nullptr, insideShapeStep, insideShapeFinal, nullptr) == SQLITE_OK;
}

// How a PostgreSQL set sends a column, whose typed columns hold only numbers
// and times: the server gives each value in the form the row path would
// write (amounts as doubles, times as text), so rows are only written here.
// The test finds a value only the row path converts as it must be.
struct ConvertedColumn {
    QString expression;
    QString irregular;
};

std::optional<ConvertedColumn> convertedColumn(const QString& c, Kind kind, ColumnType type) {
    const QString time = S("to_char(") + c + S(", 'YYYY-MM-DD HH24:MI:SS')");
    // Years of four digits only: others print otherwise through Qt.
    const QString oddTime = S("(") + c + S(" < '1000-01-01' OR ") + c + S(" >= '9999-12-31')");
    const QString wholeNumber = S("abs(") + c + S(") >= 100000000000000");
    // A double keeps an amount exactly as money would only to four places.
    const QString amount = S("(abs(") + c + S(") >= 100000000000 OR ") + c + S(" <> round(CAST(") +
                           c + S(" AS NUMERIC), 4))");
    switch (type) {
    case ColumnType::Integer:
        if (kind == Kind::N || kind == Kind::T0)
            return ConvertedColumn{S("COALESCE(") + c + S(", 0)"), wholeNumber};
        if (kind == Kind::T)
            return ConvertedColumn{c, wholeNumber};
        return std::nullopt;
    case ColumnType::Number:
        if (kind == Kind::N)
            return ConvertedColumn{S("CAST(COALESCE(") + c + S(", 0) AS DOUBLE PRECISION)"),
                                   amount};
        if (kind == Kind::T)
            return ConvertedColumn{S("CAST(") + c + S(" AS DOUBLE PRECISION)"), amount};
        return std::nullopt;
    case ColumnType::Text:
        if (kind == Kind::T)
            return ConvertedColumn{S("CAST(") + c + S(" AS TEXT)"), S("FALSE")};
        if (kind == Kind::N)
            return ConvertedColumn{S("CASE WHEN ") + c + S(" IS NULL OR ") + c +
                                       S(" = '' THEN '0' ELSE CAST(") + c + S(" AS TEXT) END"),
                                   S("NOT (") + c + S(" IS NULL OR ") + c + S(" = '' OR ") + c +
                                       S(" ~ '^(0|[1-9][0-9]{0,12})$')")};
        return std::nullopt;
    case ColumnType::DateTime:
        if (kind == Kind::D)
            return ConvertedColumn{S("COALESCE(") + time + S(", '1999-01-01 00:00:00')"), oddTime};
        if (kind == Kind::T)
            return ConvertedColumn{time, oddTime};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

struct FileMaker {
    TdmPublic& dm;
    const Progress& progress;
    QString why;
    bool setAttached = false;    // the set's file is attached as AttachedSet
    bool serverConverts = false; // a PostgreSQL set sends values as written
    bool directWrites = false;   // rows go to the file through SqliteRowInserter

    // Copies one step inside SQLite: the rows of `from` (tables of the
    // attached set) that meet `condition`, in `order`. Nullopt when the step
    // must go row by row: no set attached, or a value the row path converts
    // otherwise than as it stands.
    std::optional<bool> copyInside(const QString& caption, const StepShape& shape,
                                   const QString& alias, const QString& from,
                                   const QString& condition, const QVariantList& values,
                                   const QString& order) {
        if (!setAttached)
            return std::nullopt;
        QString codes;
        QStringList columns;
        for (int i = 0; i < shape.written.size(); ++i) {
            const char code = insideCode(shape.kinds[i], shape.types[i]);
            if (code == 0)
                return std::nullopt;
            codes += QLatin1Char(code);
            columns << alias + QLatin1Char('.') + shape.written[i];
        }
        // First what the step's values ask: NULL for no rows (an INSERT of
        // none would still note the table in sqlite_sequence, which the row
        // path does not), else per column '0' as it stands, '1' through its
        // expression, '2' row by row.
        DataQuery query(dm.acnLocal);
        if (!query.run(S("SELECT exchange_shape('") + codes + S("', ") + columns.join(S(", ")) +
                           S(") FROM ") + from + S(" WHERE ") + condition,
                       values, 1)) {
            why = query.lastErrorText();
            return false;
        }
        if (query.isNull(0)) {
            startStep(progress, 0, caption);
            finishStep(progress);
            return true;
        }
        const QString asks = query.text(0);
        if (asks.contains(QLatin1Char('2')))
            return std::nullopt;
        QStringList expressions;
        for (int i = 0; i < columns.size(); ++i)
            expressions << (asks[i] == QLatin1Char('0')
                                ? columns[i]
                                : insideExpression(columns[i], codes[i].toLatin1()));
        startStep(progress, 0, caption);
        const bool ok = query.run(
            S("INSERT INTO main.") + shape.table + S(" (") + shape.written.join(S(", ")) +
                S(") SELECT ") + expressions.join(S(", ")) + S(" FROM ") + from + S(" WHERE ") +
                condition + (order.isEmpty() ? QString() : S(" ORDER BY ") + order),
            values, 0);
        finishStep(progress);
        if (!ok)
            why = query.lastErrorText();
        return ok;
    }

    // Copies the rows of `from` (its tables named "{set}table") meeting
    // `condition` in the order of `key` (a whole-number column): inside SQLite
    // when it can, else row by row (a line walk when `linesOf` names the header).
    bool copyStep(const QString& caption, const StepShape& shape, const QString& alias,
                  const QString& from, const QString& condition, const QVariantList& values,
                  const QString& key, const QStringList& linesOf = {},
                  const QString& linesOfOneHeader = {}) {
        // Rows written with their own key land in its order whatever the
        // order of writing; others take their row IDs from it.
        QString order;
        if (key.section(QLatin1Char('.'), 1).compare(shape.written.value(0), Qt::CaseInsensitive) !=
            0)
            order = linesOf.size() == 3 ? S("h.") + linesOf[1] + S(", ") + key : key;
        const auto inside = copyInside(caption, shape, alias,
                                       QString(from).replace(S("{set}"), AttachedSet + S(".")),
                                       condition, values, order);
        if (inside)
            return *inside;
        const auto converted =
            copyConverted(caption, shape, alias, QString(from).remove(S("{set}")), condition,
                          values, key, linesOf, QString(linesOfOneHeader).remove(S("{set}")));
        if (converted)
            return *converted;
        return copy(caption, shape,
                    S("SELECT ") + prefixed(alias, shape.written) + S(", ") + key + S(" FROM ") +
                        QString(from).remove(S("{set}")) + S(" WHERE ") + condition,
                    values, key, -1, linesOf);
    }

    // Copies one step from a PostgreSQL set that converts every value itself;
    // nullopt when the step must go row by row (as copyInside).
    std::optional<bool> copyConverted(const QString& caption, const StepShape& shape,
                                      const QString& alias, const QString& from,
                                      const QString& condition, const QVariantList& values,
                                      const QString& key, const QStringList& linesOf,
                                      const QString& linesOfOneHeader) {
        if (!serverConverts)
            return std::nullopt;
        QStringList expressions;
        QStringList irregular;
        QList<int> amounts; // columns read as doubles
        for (int i = 0; i < shape.written.size(); ++i) {
            const auto column = convertedColumn(alias + QLatin1Char('.') + shape.written[i],
                                                shape.kinds[i], shape.types[i]);
            if (!column)
                return std::nullopt;
            expressions << column->expression;
            irregular << column->irregular;
            if (shape.types[i] == ColumnType::Number)
                amounts << i;
        }
        DataQuery query(dm.acnDB);
        // An empty step (a kind without documents in the range, a sub-table
        // no longer written) is done at once instead of block by block.
        if (!query.run(S("SELECT 1 FROM ") + from + S(" WHERE ") + condition + S(" LIMIT 1"),
                       values, 1)) {
            why = query.lastErrorText();
            return false;
        }
        if (query.eof()) {
            startStep(progress, 0, caption);
            finishStep(progress);
            return true;
        }
        // A block of headers' lines: the planner would rather scan the whole
        // line table once per block than look each header's lines up by its
        // index, so each header's lines are asked for on their own (OFFSET 0
        // keeps the subquery from being merged back into a join).
        QString readFrom = from;
        QString readCondition = condition;
        if (linesOf.size() == 3 && !linesOfOneHeader.isEmpty()) {
            readFrom = linesOf[0] + S(" h CROSS JOIN LATERAL (SELECT * FROM ") + linesOfOneHeader +
                       S(" OFFSET 0) ") + alias;
            readCondition = linesOf[2];
        }
        if (directWrites) {
            const auto straight =
                copyStraight(caption, shape, alias, readFrom, readCondition, values, key, linesOf);
            if (straight)
                return *straight;
        }
        if (!query.run(S("SELECT 1 FROM ") + from + S(" WHERE ") + condition + S(" AND (") +
                           irregular.join(S(" OR ")) + S(") LIMIT 1"),
                       values, 1)) {
            why = query.lastErrorText();
            return false;
        }
        if (!query.eof())
            return std::nullopt;
        const int columns = int(shape.written.size());
        return writeRows(caption, shape,
                         S("SELECT ") + expressions.join(S(", ")) + S(", ") + key + S(" FROM ") +
                             readFrom + S(" WHERE ") + readCondition,
                         values, key, linesOf, [&](const DataQuery& read, QVariantList& row) {
                             for (int i = 0; i < columns; ++i)
                                 row << read.value(i);
                             // Under high precision the driver may hand a double over as text.
                             for (const int i : amounts)
                                 if (row[i].typeId() == QMetaType::QString &&
                                     !row[i].toString().isEmpty())
                                     row[i] = row[i].toString().toDouble();
                             return true;
                         });
    }

    // Copies one step of a PostgreSQL set read in the server's binary form
    // (ExportReads); nullopt when it must go another way.
    std::optional<bool> copyStraight(const QString& caption, const StepShape& shape,
                                     const QString& alias, const QString& from,
                                     const QString& condition, const QVariantList& values,
                                     const QString& key, const QStringList& linesOf) {
        ExportReads::Step step;
        step.table = shape.table;
        step.columns = shape.written;
        QStringList expressions;
        for (int i = 0; i < shape.written.size(); ++i) {
            const auto take = ExportReads::takeOf(shape.kinds[i], shape.types[i]);
            if (!take)
                return std::nullopt;
            step.takes << *take;
            expressions << ExportReads::expressionOf(alias + QLatin1Char('.') + shape.written[i],
                                                     *take);
        }
        if (linesOf.size() == 3) {
            // Lines come a block of headers at a time.
            step.keys = S("SELECT h.") + linesOf[1] + S(" FROM ") + linesOf[0] + S(" h WHERE ") +
                        linesOf[2] + S(" ORDER BY h.") + linesOf[1];
            step.blockKey = S("h.") + linesOf[1];
            step.order = step.blockKey + S(", ") + key;
            step.perBlock = ChunkRows / 3;
        } else {
            step.keys = S("SELECT ") + key + S(" FROM ") + from + S(" WHERE ") + condition +
                        S(" ORDER BY ") + key;
            step.blockKey = key;
            step.order = key;
            step.perBlock = ChunkRows;
        }
        step.select = S("SELECT ") + expressions.join(S(", ")) + S(", ") + step.blockKey +
                      S(" FROM ") + from + S(" WHERE ") + condition;
        startStep(progress, 0, caption);
        const auto done = ExportReads::copyStep(dm.acnDB, dm.acnLocal, step, values, &why);
        finishStep(progress);
        return done;
    }

    // Walks `select` and writes into the file's table each row `fill` makes;
    // `fill` answers false to stop (with `why` said) and may leave the row
    // empty to skip it.
    bool writeRows(const QString& caption, const StepShape& shape, const QString& select,
                   const QVariantList& values, const QString& key, const QStringList& linesOf,
                   const std::function<bool(const DataQuery&, QVariantList&)>& fill) {
        startStep(progress, 0, caption);
        // The fastest filling hands each row straight to SQLite; the other
        // keeps the driver's multi-row inserts, the way the first must equal.
        std::optional<SqliteRowInserter> direct;
        if (directWrites) {
            direct.emplace(dm.acnLocal, shape.table, shape.written);
            if (!direct->isReady()) {
                why = direct->lastErrorText();
                finishStep(progress);
                return false;
            }
        }
        RowWriter writer(dm.acnLocal, shape.table, shape.written);
        QVariantList row;
        const bool ok = walkAny(
            dm.acnDB, select, values, key, linesOf,
            [&](const DataQuery& read) {
                row.clear();
                if (!fill(read, row))
                    return false;
                if (row.isEmpty())
                    return true;
                if (direct ? !direct->insert(row) : !writer.add(row)) {
                    why = direct ? direct->lastErrorText() : writer.error();
                    return false;
                }
                return true;
            },
            &why);
        finishStep(progress);
        if (ok && !writer.flush()) {
            why = writer.error();
            return false;
        }
        return ok;
    }

    // Copies the rows of `select` (source expressions in written order, then
    // the chunk key when `key` is given) into the file's table.
    bool copy(const QString& caption, const StepShape& shape, const QString& select,
              const QVariantList& values, const QString& key, int uniqueColumn = -1,
              const QStringList& linesOf = {}) {
        QSet<QString> seen;
        return writeRows(caption, shape, select, values, key, linesOf,
                         [&](const DataQuery& query, QVariantList& row) {
                             if (!convertRow(query, shape, row, &why))
                                 return false;
                             if (uniqueColumn >= 0) {
                                 const QString keyText = row[uniqueColumn].toString();
                                 if (seen.contains(keyText)) {
                                     row.clear();
                                     return true;
                                 }
                                 seen.insert(keyText);
                             }
                             stepRow(progress);
                             return true;
                         });
    }
};

Result makeFile(TdmPublic& dm, const QString& path, FileKind kind, const Progress& progress,
                const std::function<bool(FileMaker&)>& fill, const QVariantList& marker,
                Filling filling = Filling::Fastest) {
    QString error;
    if (!ExchangeFiles::ensureTemplate(kind, &error))
        return {false, error};
    const QString part = path + S(".part");
    QFile::remove(part);
    if (!QFile::copy(ExchangeFiles::templatePath(kind), part))
        return {false, S("未能创建 ") + part};
    // The shared local connection leaves any file it was open on first.
    dm.acnLocal.close();
    auto fail = [&](const QString& why) -> Result {
        dm.acnLocal.close();
        QFile::remove(part);
        QFile::remove(part + S("-wal"));
        QFile::remove(part + S("-shm"));
        return {false, why};
    };
    if (!dm.ConnectAccessFile(part))
        return fail(S("未能成功连接 ") + part);
    // The copy is new and thrown away on failure: its pages are written once,
    // not first to a write-ahead log; the log is back before it is put in place.
    QString ignored;
    RunStatement(dm.acnLocal, S("PRAGMA main.journal_mode = MEMORY"), {}, &ignored);
    // An SQLite set is read by the file's own connection (ATTACH works only
    // outside a transaction); when it cannot be attached, rows go through Qt.
    const QString setFile =
        dm.acnDB.backend() == Backend::SQLite ? dm.acnDB.params().database : QString();
    const bool setAttached =
        filling == Filling::Fastest && !setFile.isEmpty() && QFileInfo(setFile).isFile() &&
        addShapeFunction(dm.acnLocal) &&
        RunStatement(dm.acnLocal, S("ATTACH DATABASE ? AS ") + AttachedSet, {setFile}, &ignored);
    {
        TransactionGuard guard(dm.acnLocal);
        if (!guard.begun())
            return fail(dm.acnLocal.lastErrorText());
        FileMaker maker{dm,
                        progress,
                        {},
                        setAttached,
                        filling == Filling::Fastest && dm.acnDB.backend() == Backend::PostgreSQL,
                        filling == Filling::Fastest};
        if (!fill(maker))
            return fail(maker.why);
        QString why;
        if (!RunStatement(dm.acnLocal,
                          S("INSERT INTO ") + ExchangeFiles::MarkerTable +
                              S(" (Kind, SchemaVersion, FromDate, ToDate) VALUES (?, ?, ?, ?)"),
                          QVariantList{ExchangeFiles::kindText(kind), ExchangeFiles::SchemaVersion}
                              << marker,
                          &why))
            return fail(why);
        if (!guard.commit())
            return fail(dm.acnLocal.lastErrorText());
    }
    if (!RunStatement(dm.acnLocal, S("PRAGMA main.journal_mode = WAL"), {}, &error))
        return fail(error);
    dm.acnLocal.close();
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(part).constData(),
                            QFile::encodeName(path).constData(), code);
    if (code)
        return fail(QString::fromLocal8Bit(code.message().c_str()));
    return {true, {}};
}

QString rangeCondition(const QString& column) {
    return column + S(" >= ? AND ") + column + S(" < ?");
}

QString stockCondition(const ExchangeSteps::DocumentKind& kind) {
    if (kind.stockKinds.startsWith(S("h.")))
        return S("d.WinFlag = ") + kind.stockKinds;
    return S("d.WinFlag IN (") + kind.stockKinds + S(")");
}

// ---------------------------------------------------------------- importing

// What a file's document kind holds, learnt while checking it.
struct KindInFile {
    bool header = false;
    bool sub = false;
    bool stock = false;
    QList<qint64> ids;
    QList<QString> numbers;
    QList<qint64> wholeNos;
    QList<int> winFlags; // per header: its own kind of stock line (purchase-in)
    // Every value of the table is plain (PlainColumns): SQL may copy it.
    bool headerPlain = false;
    bool subPlain = false;
    bool stockPlain = false;
    int stockLines = 0;
    // The file's IDs of its stock lines in the order of their new IDs; read
    // only when the import goes value by value, which links lines by them.
    QList<qint64> lineIds;
};

QList<PlainColumns::FileColumn> plainColumnsOf(const QString& alias, const StepShape& shape) {
    QList<PlainColumns::FileColumn> out;
    for (int i = 0; i < shape.written.size(); ++i)
        out << PlainColumns::FileColumn{alias + QLatin1Char('.') + shape.written[i], shape.kinds[i],
                                        shape.types[i]};
    return out;
}

int indexOf(const QList<Column>& columns, const QString& name) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Empty when the table is absent; "" + missing column when it is not whole.
std::optional<bool> tablePresent(TdmPublic& dm, const QString& table, const QStringList& columns,
                                 QString* why) {
    const QStringList inFile = ExchangeFiles::fileColumns(dm.acnLocal, table);
    if (inFile.isEmpty())
        return false;
    for (const QString& column : columns)
        if (!inFile.contains(column.toLower())) {
            *why = S("文件的表 ") + table + S(" 缺少列 ") + column;
            return std::nullopt;
        }
    return true;
}

bool raiseCounter(TdmPublic& dm, int row, qint64 value, QString* why) {
    DataQuery query(dm.acnDB);
    if (!query.run(S("SELECT AuthorNum FROM tabAuthor WHERE ID = ?"), {row}, 1)) {
        *why = query.lastErrorText();
        return false;
    }
    if (query.eof()) {
        if (value <= 2)
            return true;
        return RunStatement(dm.acnDB, S("INSERT INTO tabAuthor (ID, AuthorNum) VALUES (?, ?)"),
                            {row, value}, why);
    }
    return RunStatement(
        dm.acnDB,
        S("UPDATE tabAuthor SET AuthorNum = ? WHERE ID = ? AND COALESCE(AuthorNum, 0) < ?"),
        {value, row, value}, why);
}

bool raiseSequence(TdmPublic& dm, const QString& table, const QString& column, qint64 value,
                   QString* why) {
    if (dm.acnDB.backend() != Backend::PostgreSQL || value <= 0)
        return true;
    DataQuery query(dm.acnDB);
    if (query.run(S("SELECT setval(s, ?) FROM (SELECT pg_get_serial_sequence(?, ?) AS s) t "
                    "WHERE ? > COALESCE(pg_sequence_last_value(CAST(s AS regclass)), 0)"),
                  {value, table.toLower(), column.toLower(), value}, 1))
        return true;
    *why = query.lastErrorText();
    return false;
}

// New IDs for `count` rows of an identity column, inside the import's
// transaction. On PostgreSQL the caller holds a lock on `table` that keeps
// every other writer's INSERT out until the import ends.
std::optional<QList<qint64>> reserveIds(TdmPublic& dm, const QString& table, int count,
                                        QString* why) {
    QList<qint64> ids;
    if (count == 0)
        return ids;
    DataQuery query(dm.acnDB);
    if (dm.acnDB.backend() == Backend::PostgreSQL) {
        // The whole range in one step: the sequence moves past its last
        // value. Its other drawers are the INSERTs into `table`, which wait
        // for the caller's lock before they draw, so no value can be taken
        // between this nextval and this setval. Like nextval, setval is not
        // undone by a rollback: a failed import leaves a gap, no reuse.
        if (!query.run(S("SELECT setval(s, nextval(s) + ? - 1) FROM (SELECT "
                         "CAST(pg_get_serial_sequence(?, 'id') AS regclass) AS s) t"),
                       {count, table.toLower()}, 1)) {
            *why = query.lastErrorText();
            return std::nullopt;
        }
        const qint64 first = query.int64(0) - count + 1;
        ids.reserve(count);
        for (int i = 0; i < count; ++i)
            ids << first + i;
        return ids;
    }
    if (!query.run(S("SELECT MAX(COALESCE((SELECT MAX(ID) FROM ") + table +
                       S("), 0), COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?), 0))"),
                   {table}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    const qint64 base = query.int64(0);
    ids.reserve(count);
    for (int i = 1; i <= count; ++i)
        ids << base + i;
    return ids;
}

template <class T> QList<QVariantList> chunks(const QList<T>& values, int size = 500) {
    QList<QVariantList> out;
    for (int i = 0; i < values.size(); i += size) {
        QVariantList chunk;
        for (int j = i; j < std::min<int>(int(values.size()), i + size); ++j)
            chunk << QVariant::fromValue(values[j]);
        out << chunk;
    }
    return out;
}

// The serials whose stock lines the import replaces and the sales bills and
// goods receipts it writes, for the kept totals' statements.
const QString SerialsTable = QStringLiteral("ExchangeSerials");
const QString DocumentsTable = QStringLiteral("ExchangeDocuments");

// The file's documents (kind index, header ID, serial), for the statements
// of an import to join.
const QString FileDocumentsTable = QStringLiteral("ExchangeFileDocuments");

// Sets the kept totals' triggers aside for the import's transaction, after
// noting what it replaces in two temporary tables: the serials of the file's
// documents that carry stock lines and of this branch's older copies, and
// the sales and purchases the file brings.
bool keptTotalsStepAside(TdmPublic& dm, const QList<ExchangeSteps::DocumentKind>& kinds,
                         const QList<KindInFile>& found, const QList<qint64>& localSerials,
                         QString* why) {
    if (!RunStatement(dm.acnDB,
                      S("CREATE TEMP TABLE IF NOT EXISTS ") + SerialsTable + S(" (WholeNo BIGINT)"),
                      {}, why) ||
        !RunStatement(dm.acnDB,
                      S("CREATE TEMP TABLE IF NOT EXISTS ") + DocumentsTable +
                          S(" (Source INTEGER, ID BIGINT)"),
                      {}, why) ||
        !RunStatement(dm.acnDB, S("DELETE FROM ") + SerialsTable, {}, why) ||
        !RunStatement(dm.acnDB, S("DELETE FROM ") + DocumentsTable, {}, why) ||
        !WriteWholeRows(dm.acnDB, SerialsTable, {S("WholeNo")}, localSerials, why))
        return false;
    for (int k = 0; k < kinds.size(); ++k) {
        const int source = kinds[k].header == QLatin1String("tabSales") ? MonthlyQuantities::Sales
                           : kinds[k].header == QLatin1String("tabComeIn")
                               ? MonthlyQuantities::Purchases
                               : 0;
        if (found[k].stock &&
            !RunStatement(dm.acnDB,
                          S("INSERT INTO ") + SerialsTable + S(" (WholeNo) SELECT WholeNo FROM ") +
                              FileDocumentsTable + S(" WHERE Kind = ?"),
                          {k}, why))
            return false;
        if (source != 0 && found[k].header &&
            !RunStatement(dm.acnDB,
                          S("INSERT INTO ") + DocumentsTable +
                              S(" (Source, ID) SELECT ?, ID FROM ") + FileDocumentsTable +
                              S(" WHERE Kind = ?"),
                          {source, k}, why))
            return false;
    }
    if (dm.acnDB.backend() == Backend::PostgreSQL &&
        (!RunStatement(dm.acnDB, S("ANALYZE ") + SerialsTable, {}, why) ||
         !RunStatement(dm.acnDB, S("ANALYZE ") + DocumentsTable, {}, why)))
        return false;
    return ProductValueTotals::stepAside(dm.acnDB, why) &&
           MonthlyQuantities::stepAside(dm.acnDB, why);
}

// Adds (1) or takes away (-1) what the lines of the noted serials and the
// lines of the noted documents count in the kept totals: before the old
// copies leave and after the file's rows came, the triggers' work by set.
bool changeKeptTotals(TdmPublic& dm, int sign, QString* why) {
    // No ANALYZE first: a mass import built the tables' indexes again, which
    // counted their rows for the planner, and a smaller one leaves the
    // counts about as they were.
    QStringList statements{ProductValueTotals::changeBy(
        S("d.WholeNo IN (SELECT WholeNo FROM ") + SerialsTable + S(")"), sign)};
    statements << MonthlyQuantities::changeBy(
        dm.acnDB.backend(), S("l.WholeNo IN (SELECT WholeNo FROM ") + SerialsTable + S(")"),
        S("SELECT ID FROM ") + DocumentsTable + S(" WHERE Source = 1"),
        S("SELECT ID FROM ") + DocumentsTable + S(" WHERE Source = 2"), sign);
    for (const QString& statement : statements)
        if (!RunStatement(dm.acnDB, statement, {}, why))
            return false;
    return true;
}

bool keptTotalsStepBack(TdmPublic& dm, QString* why) {
    return ProductValueTotals::stepBack(dm.acnDB, why) &&
           MonthlyQuantities::stepBack(dm.acnDB, why) &&
           RunStatement(dm.acnDB, S("DROP TABLE ") + SerialsTable, {}, why) &&
           RunStatement(dm.acnDB, S("DROP TABLE ") + DocumentsTable, {}, why);
}

QStringList plainValuesOf(const QList<PlainColumns::FileColumn>& columns) {
    QStringList out;
    for (const auto& column : columns)
        out << PlainColumns::value(column);
    return out;
}

// Old stock-line IDs of the file and the new ones the import gives them.
const QString LineMapTable = QStringLiteral("ExchangeLineMap");

// The new ID of the line a stock line's link (`old`, as SQL reads it) names,
// through the line map; -1 when the line is not in the file.
QString relinked(const QString& old) {
    return S("CASE WHEN ") + old + S(" > 0 THEN COALESCE((SELECT l.New FROM ") + LineMapTable +
           S(" l WHERE l.Old = ") + old + S("), -1) ELSE -1 END");
}

// What SQL writes for the file's stock lines (alias d): the new ID, and links
// that follow a linked line of the file (through the line map), -1 for any
// other.
QStringList mappedStockValues(const StepShape& stockShape, const QString& newId) {
    QStringList values = plainValuesOf(plainColumnsOf(S("d"), stockShape));
    values[0] = newId;
    for (const char* link : {"batrefID", "PriorSubID"}) {
        const int at = int(stockShape.written.indexOf(S(link)));
        values[at] = relinked(values[at]);
    }
    return values;
}

// The file attached to an SQLite set's own connection, so that SQL copies its
// rows straight across; detached when the import is over, committed or not.
class AttachedExchangeFile {
public:
    static constexpr const char* Name = "ExchangeFile";

    AttachedExchangeFile(DbConnection& connection, const QString& path) : m_connection(connection) {
        m_attached =
            RunStatement(connection, S("ATTACH DATABASE ? AS ") + S(Name), {path}, &m_error);
        // Each file has its own page cache, and this one is read whole.
        QString ignored;
        if (m_attached)
            RunStatement(connection, S("PRAGMA ") + S(Name) + S(".cache_size = -131072"), {},
                         &ignored);
    }
    ~AttachedExchangeFile() {
        QString ignored;
        if (m_attached)
            RunStatement(m_connection, S("DETACH DATABASE ") + S(Name), {}, &ignored);
    }
    AttachedExchangeFile(const AttachedExchangeFile&) = delete;
    AttachedExchangeFile& operator=(const AttachedExchangeFile&) = delete;

    bool attached() const { return m_attached; }
    const QString& error() const { return m_error; }
    static QString table(const QString& name) { return S(Name) + QLatin1Char('.') + name; }

private:
    DbConnection& m_connection;
    bool m_attached = false;
    QString m_error;
};

// SQLite's page cache for the length of an import: the ledger's indexes are
// keyed by product, date and serial, so a large import writes each of them
// out of order, and the default cache of 2 MB sends most steps to the disk.
// The sorts that rebuild those indexes and order the copied rows share their
// work with helper threads meanwhile, and the temporary tables of the import
// keep their pages in memory.
class ImportPageCache {
public:
    explicit ImportPageCache(DbConnection& connection) : m_connection(connection) {
        m_cache = setFor(S("cache_size"), S("-262144")); // 256 MB
        m_tempCache = setFor(S("temp.cache_size"), S("-65536"));
        m_threads = setFor(S("threads"), S("4"));
    }
    ~ImportPageCache() {
        restore(S("cache_size"), m_cache);
        restore(S("temp.cache_size"), m_tempCache);
        restore(S("threads"), m_threads);
    }
    ImportPageCache(const ImportPageCache&) = delete;
    ImportPageCache& operator=(const ImportPageCache&) = delete;

private:
    // The setting's value before, invalid when it could not be read.
    QVariant setFor(const QString& pragma, const QString& value) {
        DataQuery query(m_connection);
        QVariant previous;
        if (query.run(S("PRAGMA ") + pragma, {}, 1) && !query.eof())
            previous = query.value(0);
        query.close();
        QString ignored;
        if (previous.isValid())
            RunStatement(m_connection, S("PRAGMA ") + pragma + S(" = ") + value, {}, &ignored);
        return previous;
    }
    void restore(const QString& pragma, const QVariant& previous) {
        QString ignored;
        if (previous.isValid())
            RunStatement(m_connection,
                         S("PRAGMA ") + pragma + S(" = ") + QString::number(previous.toLongLong()),
                         {}, &ignored);
    }

    DbConnection& m_connection;
    QVariant m_cache;
    QVariant m_tempCache;
    QVariant m_threads;
};

// A table of the file as a statement names it: attached to an SQLite set's
// connection, or on the file's own connection (a PostgreSQL set's import).
QString fileTable(bool attached, const QString& name) {
    return attached ? AttachedExchangeFile::table(name) : name;
}

// One kind's stock lines in the file (alias d) with their header (h), walked
// header by header through the file's serial index, so that they come in the
// order of their new IDs without a sort.
QString fileLinesOf(const ExchangeSteps::DocumentKind& kind, bool attached = true) {
    return fileTable(attached, kind.header) + S(" h CROSS JOIN ") +
           fileTable(attached, S("TabStoreDuct")) + S(" d ON d.WholeNo = h.WholeNo WHERE ") +
           stockCondition(kind);
}

// The new ID of each line, from the kind's first (`first`, a marker or a
// number) on: by header and then by line, as the value-by-value copy
// numbers them.
QString newLineIdOf(const ExchangeSteps::DocumentKind& kind, const QString& first = S("?")) {
    return first + S(" - 1 + ROW_NUMBER() OVER (ORDER BY h.") + kind.idColumn + S(", d.ID)");
}

// Numbers the file's stock lines from `firstId` on, kind after kind (each
// kind's first in `firsts`), and keeps in the line map the lines that another
// line of the file links to: only those are looked up. `db` holds the file
// attached, or is the file's own connection.
bool mapLinesBySql(DbConnection& db, bool attached, const QList<ExchangeSteps::DocumentKind>& kinds,
                   const QList<KindInFile>& found, const StepShape& stockShape, qint64 firstId,
                   QList<qint64>& firsts, QString* why) {
    if (!RunStatement(db,
                      S("CREATE TEMP TABLE IF NOT EXISTS ") + LineMapTable +
                          S(" (Old INTEGER PRIMARY KEY, New INTEGER)"),
                      {}, why) ||
        !RunStatement(db, S("DELETE FROM ") + LineMapTable, {}, why))
        return false;
    // The links as the copy reads them.
    const auto columns = plainColumnsOf(S("d"), stockShape);
    const QString fileStock = fileTable(attached, S("TabStoreDuct")) + S(" d WHERE ");
    QStringList links;
    QStringList linked;
    for (const char* link : {"batrefID", "PriorSubID"}) {
        const QString old = PlainColumns::value(columns[stockShape.written.indexOf(S(link))]);
        links << old + S(" > 0");
        linked << S("SELECT ") + old + S(" FROM ") + fileStock + links.last();
    }
    // Numbering every line for the map costs more than the copy of them; a
    // file without links (or without the lines' table) needs no map.
    bool mapped = false;
    for (const KindInFile& in : found)
        mapped = mapped || (in.header && in.stock && in.stockLines > 0);
    if (mapped) {
        DataQuery any(db);
        if (!any.run(S("SELECT 1 FROM ") + fileStock + links.join(S(" OR ")) + S(" LIMIT 1"), {},
                     1)) {
            *why = any.lastErrorText();
            return false;
        }
        mapped = !any.eof();
    }
    qint64 next = firstId;
    firsts.clear();
    for (int k = 0; k < kinds.size(); ++k) {
        firsts << next;
        if (!found[k].header || !found[k].stock || found[k].stockLines == 0)
            continue;
        if (!mapped) {
            next += found[k].stockLines;
            continue;
        }
        const auto& kind = kinds[k];
        if (!RunStatement(db,
                          S("INSERT INTO ") + LineMapTable +
                              S(" (Old, New) SELECT Old, New FROM (SELECT d.ID AS Old, ") +
                              newLineIdOf(kind) + S(" AS New FROM ") + fileLinesOf(kind, attached) +
                              S(") WHERE Old IN (") + linked.join(S(" UNION ")) + S(")"),
                          {next}, why))
            return false;
        next += found[k].stockLines;
    }
    return true;
}

// One kind's headers, sub-table lines and stock lines copied from the
// attached file by three statements; every value of them is plain.
bool copyKindBySql(DbConnection& db, const ExchangeSteps::DocumentKind& kind, const KindInFile& in,
                   const StepShape& stockShape, qint64 firstLine, const Progress& progress,
                   QString* why) {
    const StepShape header = shapeOf(kind.header, kind.headerColumns);
    const QString fileHeader = AttachedExchangeFile::table(kind.header) + S(" h");
    startStep(progress, int(in.ids.size()), kind.headerCaption);
    bool ok = RunStatement(
        db,
        S("INSERT INTO ") + kind.header + S(" (") + header.written.join(S(", ")) + S(") SELECT ") +
            plainValuesOf(plainColumnsOf(S("h"), header)).join(S(", ")) + S(" FROM ") + fileHeader,
        {}, why);
    finishStep(progress);
    if (ok && in.sub) {
        const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
        startStep(progress, 0, kind.linesCaption);
        ok = RunStatement(
            db,
            S("INSERT INTO ") + kind.subTable + S(" (") + sub.written.join(S(", ")) +
                S(") SELECT ") + plainValuesOf(plainColumnsOf(S("s"), sub)).join(S(", ")) +
                S(" FROM ") + AttachedExchangeFile::table(kind.subTable) + S(" s JOIN ") +
                fileHeader + S(" ON h.") + kind.idColumn + S(" = s.") + kind.subLink +
                S(" ORDER BY h.") + kind.idColumn + S(", s.ID"),
            {}, why);
        finishStep(progress);
    }
    if (ok && in.stock && in.stockLines > 0) {
        startStep(progress, in.stockLines, S(" 正在进行—复制") + kind.title + S("库存明细记录"));
        const QStringList values = mappedStockValues(stockShape, newLineIdOf(kind));
        ok = RunStatement(db,
                          S("INSERT INTO TabStoreDuct (") + stockShape.written.join(S(", ")) +
                              S(") SELECT ") + values.join(S(", ")) + S(" FROM ") +
                              fileLinesOf(kind) + S(" ORDER BY h.") + kind.idColumn + S(", d.ID"),
                          {firstLine}, why);
        finishStep(progress);
    }
    return ok;
}

// What the stock lines from `firstId` on add to the stock on hand.
bool noteNewLines(DbConnection& db, qint64 firstId, StockOnHandChanges& stock, QString* why) {
    DataQuery query(db);
    if (!query.run(S("SELECT PlaceID, DuctID, WinFlag, SUM(SNumber) FROM TabStoreDuct WHERE ID >= "
                     "? AND COALESCE(StrikeFlag, 0) <> 1 GROUP BY PlaceID, DuctID, WinFlag"),
                   {firstId}, 1)) {
        *why = query.lastErrorText();
        return false;
    }
    for (; !query.eof(); query.next())
        stock.add(query.value(0), query.value(1), query.value(2), query.money(3), +1);
    return true;
}

// A shape's columns as the bulk copy reads them from the file (alias
// `alias`): each column itself, and what an empty value becomes by the
// copy's rules, which write the values value() would.
struct CopyRead {
    QStringList values;
    CopyRowRules rules;
};

CopyRead copyReadOf(const QString& alias, const StepShape& shape) {
    CopyRead read;
    for (const auto& column : plainColumnsOf(alias, shape)) {
        read.values << column.expression;
        read.rules.emptyAs << PlainColumns::emptyCopyText(column);
    }
    return read;
}

// The same copy into PostgreSQL by COPY, on the set's own libpq session: the
// file's rows read one by one and their lines made in C. Every kind's
// headers, sub-table lines and stock lines, the lines numbered from `firsts`
// and linked as the line map says.
bool copyAllByCopy(TdmPublic& dm, const QList<ExchangeSteps::DocumentKind>& kinds,
                   const QList<KindInFile>& found, const StepShape& stockShape,
                   const QList<qint64>& firsts, const Progress& progress, QString* why) {
    PostgresCopyIn copy(dm.acnDB);
    if (!copy.available()) {
        *why = S("PostgreSQL 连接不支持批量复制");
        return false;
    }
    auto send = [&](const StepShape& shape, const CopyRead& read, const QString& from,
                    const QString& order) {
        return copy.copyRowsOf(dm.acnLocal,
                               S("SELECT ") + read.values.join(S(", ")) + S(" FROM ") + from +
                                   S(" ORDER BY ") + order,
                               shape.table, shape.written, why, read.rules);
    };
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        const KindInFile& in = found[k];
        if (!in.header)
            continue;
        const StepShape header = shapeOf(kind.header, kind.headerColumns);
        startStep(progress, int(in.ids.size()), kind.headerCaption);
        bool ok = send(header, copyReadOf(S("h"), header), kind.header + S(" h"),
                       S("h.") + kind.idColumn);
        finishStep(progress);
        if (ok && in.sub) {
            const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
            startStep(progress, 0, kind.linesCaption);
            ok = send(sub, copyReadOf(S("s"), sub),
                      kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") + kind.idColumn +
                          S(" = s.") + kind.subLink,
                      S("h.") + kind.idColumn + S(", s.ID"));
            finishStep(progress);
        }
        if (ok && in.stock && in.stockLines > 0) {
            startStep(progress, in.stockLines,
                      S(" 正在进行—复制") + kind.title + S("库存明细记录"));
            CopyRead read = copyReadOf(S("d"), stockShape);
            read.rules.numberFrom = firsts[k];
            const auto plain = plainColumnsOf(S("d"), stockShape);
            for (const char* link : {"batrefID", "PriorSubID"}) {
                const int at = int(stockShape.written.indexOf(S(link)));
                read.values[at] = relinked(PlainColumns::value(plain[at]));
                read.rules.emptyAs[at] = QByteArray();
            }
            ok = send(stockShape, read, fileLinesOf(kind, false),
                      S("h.") + kind.idColumn + S(", d.ID"));
            finishStep(progress);
        }
        if (!ok)
            return false;
    }
    return true;
}

// Wall and CPU time of each phase of an import, written to the standard error
// when SALES_IMPORT_PHASES is set: where a slow import spends its time.
class ImportPhaseClock {
public:
    ImportPhaseClock() : m_on(qEnvironmentVariableIsSet("SALES_IMPORT_PHASES")) {
        if (m_on) {
            m_wall.start();
            m_cpu = std::clock();
        }
    }
    void lap(const char* phase) {
        if (!m_on)
            return;
        const std::clock_t now = std::clock();
        std::fprintf(stderr, "import phase %-22s %7.3f s wall %7.3f s CPU\n", phase,
                     m_wall.restart() / 1000.0, double(now - m_cpu) / CLOCKS_PER_SEC);
        m_cpu = now;
    }

private:
    bool m_on;
    QElapsedTimer m_wall;
    std::clock_t m_cpu = 0;
};

} // namespace

std::optional<QVariant> ConvertValue(const QVariant& value, int kindNumber, ColumnType type,
                                     QString* why) {
    const Kind kind = Kind(kindNumber);
    // A number read into a number column, the bulk of every file: no text
    // is made unless the value is refused.
    if ((type == ColumnType::Integer || type == ColumnType::Number) && kind != Kind::D &&
        isNumeric(value) && !value.isNull()) {
        const auto number = numberOf(value, QString());
        if (number && type == ColumnType::Number)
            return QVariant::fromValue(*number);
        if (number && number->units() % Money::Scale == 0)
            return QVariant(qint64(number->units() / Money::Scale));
        // A number beyond what Money holds goes on as it stands: the import's
        // range checks refuse it, naming its document, before anything is written.
        if (!number)
            return value;
    }
    // Text read into a text column as it stands.
    if (type == ColumnType::Text && kind == Kind::T && value.typeId() == QMetaType::QString)
        return QVariant(value.toString());
    QString text = textOf(value).trimmed();
    switch (kind) {
    case Kind::N: {
        if (text.isEmpty())
            return numberFor(Money(), type, text, why);
        const auto number = numberOf(value, text);
        if (!number) {
            *why = S("\"") + text + S("\" 不是数字");
            return std::nullopt;
        }
        return numberFor(*number, type, text, why);
    }
    case Kind::D: {
        if (text.isEmpty())
            text = S("1999-01-01");
        const auto date = dialectDate(value, text);
        if (!date) {
            *why = S("\"") + text + S("\" 不是日期");
            return std::nullopt;
        }
        if (type == ColumnType::Text)
            return QVariant(value.typeId() == QMetaType::QString ? text : *date);
        if (type != ColumnType::DateTime) {
            *why = S("\"") + text + S("\" 不能写入非日期列");
            return std::nullopt;
        }
        return QVariant(*date);
    }
    case Kind::T:
    case Kind::T0:
        if (kind == Kind::T0 && text.isEmpty())
            text = S("0");
        switch (type) {
        case ColumnType::Integer:
        case ColumnType::Number: {
            if (text.isEmpty())
                return nullOf(type);
            const auto number = numberOf(value, text);
            if (!number) {
                *why = S("\"") + text + S("\" 不是数字");
                return std::nullopt;
            }
            return numberFor(*number, type, text, why);
        }
        case ColumnType::DateTime: {
            if (text.isEmpty())
                return nullOf(type);
            const auto date = dialectDate(value, text);
            if (!date) {
                *why = S("\"") + text + S("\" 不是日期");
                return std::nullopt;
            }
            return QVariant(*date);
        }
        default:
            // Text as read; dates keep the dialect's text form whatever the backend gave.
            return QVariant(kind == Kind::T0 && text == QLatin1String("0") ? text : textOf(value));
        }
    }
    return std::nullopt;
}

Result MakeBusinessFile(TdmPublic& dm, const QString& path, QDate from, QDate to,
                        const Progress& progress, Filling filling) {
    if (to < from)
        std::swap(from, to);
    const QString fromText = from.toString(S("yyyy-MM-dd"));
    const QString untilText = to.addDays(1).toString(S("yyyy-MM-dd"));
    return makeFile(
        dm, path, FileKind::Business, progress,
        [&](FileMaker& live) {
            auto done = [](bool ok) { return ok; };
            for (const auto& master : ExchangeSteps::businessMasters()) {
                const StepShape shape = shapeOf(master.table, master.columns);
                if (!live.copy(master.caption, shape,
                               S("SELECT ") + shape.written.join(S(", ")) + S(" FROM ") +
                                   master.table + S(" WHERE 1 = 1"),
                               {}, QString(), 0))
                    return done(false);
            }
            const QVariantList range{fromText, untilText};
            for (const auto& kind : ExchangeSteps::documentKinds()) {
                const QString inRange = rangeCondition(S("h.") + kind.dateColumn);
                const QStringList linesOf{kind.header, kind.idColumn, inRange};
                if (!live.copyStep(kind.headerCaption, shapeOf(kind.header, kind.headerColumns),
                                   S("h"), S("{set}") + kind.header + S(" h"), inRange, range,
                                   S("h.") + kind.idColumn))
                    return done(false);
                const QString subLink = S("h.") + kind.idColumn + S(" = s.") + kind.subLink;
                if (!kind.subTable.isEmpty() &&
                    !live.copyStep(kind.linesCaption, shapeOf(kind.subTable, kind.subColumns),
                                   S("s"),
                                   S("{set}") + kind.subTable + S(" s JOIN {set}") + kind.header +
                                       S(" h ON ") + subLink,
                                   inRange, range, S("s.ID"), linesOf,
                                   S("{set}") + kind.subTable + S(" s WHERE ") + subLink))
                    return done(false);
                if (!kind.stockKinds.isEmpty() &&
                    !live.copyStep(
                        S(" 正在进行—复制") + kind.title + S("库存明细记录"),
                        shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns()), S("d"),
                        S("{set}TabStoreDuct d JOIN {set}") + kind.header +
                            S(" h ON h.WholeNo = d.WholeNo"),
                        stockCondition(kind) + S(" AND ") + inRange, range, S("d.ID"), linesOf,
                        S("{set}TabStoreDuct d WHERE h.WholeNo = d.WholeNo AND ") +
                            stockCondition(kind)))
                    return done(false);
            }
            return done(true);
        },
        {fromText, to.toString(S("yyyy-MM-dd"))}, filling);
}

Result MakeBaseFile(TdmPublic& dm, const QString& path, const Progress& progress) {
    return makeFile(dm, path, FileKind::Base, progress,
                    [&](FileMaker& live) {
                        for (const auto& table : ExchangeSteps::baseTables()) {
                            const StepShape shape = shapeOf(table.table, table.columns);
                            if (!live.copy(table.caption, shape,
                                           S("SELECT ") + shape.written.join(S(", ")) +
                                               S(" FROM ") + table.table + S(" WHERE 1 = 1"),
                                           {}, QString(), table.firstRowPerKey ? 0 : -1))
                                return false;
                        }
                        return true;
                    },
                    {QString(), QString()});
}

QString CheckFile(TdmPublic& dm, FileKind kind) {
    DataQuery query(dm.acnLocal);
    if (!query.run(S("PRAGMA quick_check"), {}, 1) || query.eof() ||
        query.text(0) != QLatin1String("ok"))
        return S("文件已损坏或不是交换文件");
    if (!query.run(S("SELECT Kind, SchemaVersion FROM ") + ExchangeFiles::MarkerTable, {}, 1) ||
        query.eof())
        return S("文件不是交换文件");
    if (query.text(0) != ExchangeFiles::kindText(kind))
        return kind == FileKind::Business ? S("文件不是业务数据文件") : S("文件不是基础资料文件");
    if (query.integer(1) > ExchangeFiles::SchemaVersion)
        return S("文件来自较新的版本");
    return {};
}

Result ImportBusinessFile(TdmPublic& dm, const Progress& progress) {
    if (const QString bad = CheckFile(dm, FileKind::Business); !bad.isEmpty())
        return {false, bad};
    const auto& kinds = ExchangeSteps::documentKinds();
    const StepShape stockShape = shapeOf(S("TabStoreDuct"), ExchangeSteps::stockColumns());
    const QStringList stockNames = stockShape.written;
    const int stockId = 0;
    const int stockPlace = indexOf(ExchangeSteps::stockColumns(), S("PlaceID"));
    const int stockProduct = indexOf(ExchangeSteps::stockColumns(), S("DuctID"));
    const int stockQuantity = indexOf(ExchangeSteps::stockColumns(), S("SNumber"));
    const int stockKind = indexOf(ExchangeSteps::stockColumns(), S("WinFlag"));
    const int stockStrike = indexOf(ExchangeSteps::stockColumns(), S("StrikeFlag"));
    const int stockBatch = indexOf(ExchangeSteps::stockColumns(), S("batrefID"));
    const int stockPrior = indexOf(ExchangeSteps::stockColumns(), S("PriorSubID"));
    QString why;
    ImportPhaseClock phases;

    // The file is read several times over: its pages stay in memory.
    ImportPageCache fileCache(dm.acnLocal);

    // 1. The file: every step's table whole or absent, every value of its kind.
    QList<KindInFile> found(kinds.size());
    qint64 stockLines = 0;
    QVariantList row;
    qint64 largestSerial = 0;
    qint64 largestCheck = 0;
    const auto stockPresent = tablePresent(dm, S("TabStoreDuct"), stockNames, &why);
    if (!stockPresent)
        return {false, why};
    // The stock lines of each kind that has them are checked in the
    // background while the headers are read here.
    QList<int> stockStep(kinds.size(), -1);
    std::optional<BackgroundPlainCheck> stockCheck;
    if (*stockPresent) {
        QList<BackgroundPlainCheck::Step> steps;
        for (int k = 0; k < kinds.size(); ++k) {
            if (kinds[k].stockKinds.isEmpty())
                continue;
            stockStep[k] = int(steps.size());
            steps << BackgroundPlainCheck::Step{fileLinesOf(kinds[k], false),
                                                plainColumnsOf(S("d"), stockShape)};
        }
        stockCheck.emplace(dm.acnLocal.params().database, steps);
    }
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        KindInFile& in = found[k];
        const StepShape header = shapeOf(kind.header, kind.headerColumns);
        const auto present = tablePresent(dm, kind.header, header.written, &why);
        if (!present)
            return {false, why};
        in.header = *present;
        if (!in.header)
            continue;
        const int numberAt = indexOf(kind.headerColumns, kind.numberColumn);
        const int wholeAt = indexOf(kind.headerColumns, S("WholeNo"));
        const int flagAt = indexOf(kind.headerColumns, S("WinFlag"));
        auto noteHeader = [&](qint64 id, const QString& number, qint64 serial, int flag) {
            in.ids << id;
            in.numbers << number;
            in.wholeNos << serial;
            in.winFlags << flag;
            largestSerial = std::max({largestSerial, id, serial});
            if (kind.header == QLatin1String("tabCheck"))
                largestCheck = std::max(largestCheck, id);
        };
        const auto headerColumns = plainColumnsOf(S("h"), header);
        const QString headerFrom = kind.header + S(" h WHERE 1 = 1");
        const auto headerPlain =
            PlainColumns::allPlain(dm.acnLocal, headerFrom, headerColumns, &why);
        if (!headerPlain)
            return {false, why};
        in.headerPlain = *headerPlain;
        // A plain table is read for its keys alone; any other value by value.
        if (in.headerPlain) {
            DataQuery keys(dm.acnLocal);
            if (!keys.run(S("SELECT ") + PlainColumns::value(headerColumns[0]) + S(", ") +
                              PlainColumns::value(headerColumns[numberAt]) + S(", ") +
                              PlainColumns::value(headerColumns[wholeAt]) + S(", ") +
                              (flagAt >= 0 ? PlainColumns::value(headerColumns[flagAt]) : S("0")) +
                              S(" FROM ") + headerFrom + S(" ORDER BY h.") + kind.idColumn,
                          {}, 1))
                return {false, keys.lastErrorText()};
            for (; !keys.eof(); keys.next())
                noteHeader(keys.int64(0), keys.text(1), keys.int64(2), keys.integer(3));
        } else if (!walk(
                       dm.acnLocal,
                       S("SELECT ") + prefixed(S("h"), header.written) + S(", h.") + kind.idColumn +
                           S(" FROM ") + headerFrom,
                       {}, S("h.") + kind.idColumn,
                       [&](const DataQuery& query) {
                           if (!convertRow(query, header, row, &why))
                               return false;
                           noteHeader(row[0].toLongLong(), row[numberAt].toString(),
                                      row[wholeAt].toLongLong(),
                                      flagAt >= 0 ? row[flagAt].toInt() : 0);
                           return true;
                       },
                       &why))
            return {false, why};
        if (!kind.subTable.isEmpty()) {
            const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
            const auto subPresent = tablePresent(dm, kind.subTable, sub.written, &why);
            if (!subPresent)
                return {false, why};
            in.sub = *subPresent;
            const QString subFrom = kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") +
                                    kind.idColumn + S(" = s.") + kind.subLink + S(" WHERE 1 = 1");
            if (in.sub) {
                const auto subPlain =
                    PlainColumns::allPlain(dm.acnLocal, subFrom, plainColumnsOf(S("s"), sub), &why);
                if (!subPlain)
                    return {false, why};
                in.subPlain = *subPlain;
            }
            if (in.sub && !in.subPlain &&
                !walkAny(
                    dm.acnLocal,
                    S("SELECT ") + prefixed(S("s"), sub.written) + S(", s.ID FROM ") + subFrom, {},
                    S("s.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                    [&](const DataQuery& query) { return convertRow(query, sub, row, &why); },
                    &why))
                return {false, why};
        }
    }

    phases.lap("file checked");
    // 2. This branch's own documents: the file's may only replace themselves.
    // The file's documents, for the statements below to join.
    ImportTempTable fileDocuments(dm.acnDB, FileDocumentsTable,
                                  S("(Kind INTEGER, ID BIGINT, WholeNo BIGINT)"));
    {
        QList<qint64> rows;
        for (int k = 0; k < kinds.size(); ++k)
            for (int i = 0; i < found[k].ids.size() && found[k].header; ++i)
                rows << k << found[k].ids[i] << found[k].wholeNos[i];
        if (!fileDocuments.fill({S("Kind"), S("ID"), S("WholeNo")}, rows, &why))
            return {false, why};
    }
    QStringList clashes;
    QHash<qint64, QString> fileSerials;              // serial -> document
    QHash<qint64, std::pair<int, int>> serialPlaces; // serial -> kind, position
    QList<qint64> localSerialsToDrop;
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        const KindInFile& in = found[k];
        if (!in.header)
            continue;
        QHash<qint64, std::pair<QString, qint64>> localById;
        QHash<QString, qint64> localByNumber;
        QHash<qint64, qint64> localBySerial;
        DataQuery local(dm.acnDB);
        if (!local.run(S("SELECT ") + kind.idColumn + S(", ") + kind.numberColumn +
                           S(", WholeNo FROM ") + kind.header,
                       {}, 1))
            return {false, local.lastErrorText()};
        for (; !local.eof(); local.next()) {
            localById.insert(local.int64(0), {local.text(1), local.int64(2)});
            localByNumber.insert(local.text(1).toLower(), local.int64(0));
            localBySerial.insert(local.int64(2), local.int64(0));
        }
        for (int i = 0; i < in.ids.size(); ++i) {
            const qint64 id = in.ids[i];
            const QString label = kind.title + S(" ") + in.numbers[i];
            if (const auto it = localById.constFind(id); it != localById.cend()) {
                if (it->first.compare(in.numbers[i], Qt::CaseInsensitive) != 0)
                    clashes << label + S("：本地同一ID的单据编号为 ") + it->first;
                else if (it->second != in.wholeNos[i])
                    localSerialsToDrop << it->second;
            }
            if (const auto it = localByNumber.constFind(in.numbers[i].toLower());
                it != localByNumber.cend() && *it != id)
                clashes << label + S("：本地已有同一编号的其他单据");
            if (const auto it = localBySerial.constFind(in.wholeNos[i]);
                it != localBySerial.cend() && *it != id)
                clashes << label + S("：单据序号 ") + QString::number(in.wholeNos[i]) +
                               S(" 是本地其他单据的");
            if (fileSerials.contains(in.wholeNos[i]))
                clashes << label + S("：单据序号 ") + QString::number(in.wholeNos[i]) +
                               S(" 在文件中重复");
            fileSerials.insert(in.wholeNos[i], label);
            serialPlaces.insert(in.wholeNos[i], {k, i});
        }
    }
    // Stock lines of the file's serials that belong to another document here.
    {
        DataQuery lines(dm.acnDB);
        if (!lines.run(S("SELECT DISTINCT WholeNo, PID, WinFlag FROM TabStoreDuct WHERE WholeNo "
                         "IN (SELECT WholeNo FROM ") +
                           FileDocumentsTable + S(")"),
                       {}, 1))
            return {false, lines.lastErrorText()};
        for (; !lines.eof(); lines.next()) {
            const auto [k, i] = serialPlaces.value(lines.int64(0), {-1, -1});
            if (k < 0)
                continue;
            const auto& kind = kinds[k];
            const KindInFile& in = found[k];
            const int flag = lines.integer(2);
            bool own = lines.int64(1) == in.ids[i];
            if (kind.stockKinds.isEmpty())
                own = false;
            else if (kind.stockKinds.startsWith(S("h.")))
                own = own && flag == in.winFlags[i];
            else
                own = own && kind.stockKinds.split(S(", ")).contains(QString::number(flag));
            if (!own)
                clashes << kind.title + S(" ") + in.numbers[i] + S("：单据序号 ") +
                               QString::number(in.wholeNos[i]) + S(" 是本地其他单据的");
        }
    }
    if (!clashes.isEmpty()) {
        clashes.removeDuplicates();
        const qsizetype shown = std::min<qsizetype>(clashes.size(), 20);
        QString text = S("以下单据与本地单据冲突：\n") + clashes.mid(0, shown).join(S("\n"));
        if (clashes.size() > shown)
            text += S("\n……共 ") + QString::number(clashes.size()) + S(" 项");
        return {false, text};
    }

    phases.lap("local clashes");
    // 3. The stock lines, checked meanwhile in the background.
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        KindInFile& in = found[k];
        in.stock = in.header && stockStep[k] >= 0;
        if (!in.stock)
            continue;
        const auto& outcome = stockCheck->outcomes()[stockStep[k]];
        if (!outcome.plain)
            return {false, outcome.why};
        in.stockPlain = *outcome.plain;
        if (in.stockPlain) {
            in.stockLines = int(outcome.rows);
        } else if (!walkAny(
                       dm.acnLocal,
                       S("SELECT ") + prefixed(S("d"), stockNames) + S(", d.ID FROM ") +
                           fileLinesOf(kind, false),
                       {}, S("d.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                       [&](const DataQuery& query) {
                           if (!convertRow(query, stockShape, row, &why))
                               return false;
                           in.lineIds << row[stockId].toLongLong();
                           return true;
                       },
                       &why)) {
            return {false, why};
        } else {
            in.stockLines = int(in.lineIds.size());
        }
        stockLines += in.stockLines;
    }
    // A file of plain values is copied by SQL: into an SQLite set attached to
    // the set's connection (outside a transaction, as SQLite asks), into
    // PostgreSQL by COPY. Any other goes value by value, its lines linked by
    // their old IDs.
    bool plain = true;
    for (const KindInFile& in : found)
        if ((in.header && !in.headerPlain) || (in.sub && !in.subPlain) ||
            (in.stock && !in.stockPlain))
            plain = false;
    QList<qint64> oldStockIds;
    for (int k = 0; k < kinds.size() && !plain; ++k) {
        KindInFile& in = found[k];
        if (!in.stock)
            continue;
        if (in.stockPlain) {
            DataQuery lineIds(dm.acnLocal);
            if (!lineIds.run(S("SELECT d.ID FROM ") + fileLinesOf(kinds[k], false) +
                                 S(" ORDER BY h.") + kinds[k].idColumn + S(", d.ID"),
                             {}, 1))
                return {false, lineIds.lastErrorText()};
            for (; !lineIds.eof(); lineIds.next())
                in.lineIds << lineIds.int64(0);
        }
        oldStockIds << in.lineIds;
    }
    phases.lap("stock lines checked");

    // The kept totals follow by set when this connection may set their
    // triggers aside, else row by row through the triggers.
    const bool bySet =
        ProductValueTotals::mayStepAside(dm.acnDB) && MonthlyQuantities::mayStepAside(dm.acnDB);
    const bool bySql = plain && dm.acnDB.backend() == Backend::SQLite;
    const bool byCopy = plain && dm.acnDB.backend() == Backend::PostgreSQL;
    std::optional<AttachedExchangeFile> attached;
    std::optional<ImportPageCache> cache;
    if (dm.acnDB.backend() == Backend::SQLite)
        cache.emplace(dm.acnDB);
    if (bySql) {
        attached.emplace(dm.acnDB, dm.acnLocal.params().database);
        if (!attached->attached())
            return {false, attached->error()};
    }
    // 5. One transaction: old copies out, the file's rows in.
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {false, dm.acnDB.lastErrorText()};
    // What the file's values and the set must be, before anything is written.
    if (const QString refused = ImportFileChecks::businessFile(dm.acnLocal, dm.acnDB);
        !refused.isEmpty())
        return {false, refused};
    phases.lap("file values checked");
    // 4. Counters past what the file brings.
    if (!raiseCounter(dm, WholeNoCounter, largestSerial, &why) ||
        !raiseSequence(dm, S("tabCheck"), S("ID"), largestCheck, &why))
        return {false, why};
    // The writes are multi-row statements run many times: planning each run
    // afresh for its thousands of values costs more than the write itself.
    if (dm.acnDB.backend() == Backend::PostgreSQL &&
        !RunStatement(dm.acnDB, S("SET LOCAL plan_cache_mode = force_generic_plan"), {}, &why))
        return {false, why};
    // The ledger takes no other writer until the import ends: the file's
    // lines get a range of IDs no concurrent save may draw from, and a second
    // import waits its turn instead of mixing its lines with these.
    if (dm.acnDB.backend() == Backend::PostgreSQL && stockLines > 0 &&
        !RunStatement(dm.acnDB, S("LOCK TABLE TabStoreDuct IN SHARE ROW EXCLUSIVE MODE"), {}, &why))
        return {false, why};
    StockOnHandChanges stock;
    DataQuery writer(dm.acnDB);
    QList<qint64> serialsToDrop = localSerialsToDrop;
    for (int k = 0; k < kinds.size(); ++k)
        if (found[k].stock)
            serialsToDrop << found[k].wholeNos;
    phases.lap("counters, begin");
    if (bySet && (!keptTotalsStepAside(dm, kinds, found, localSerialsToDrop, &why) ||
                  !changeKeptTotals(dm, -1, &why)))
        return {false, why};
    phases.lap("kept totals aside");
    // The serials are noted in a table when the kept totals go by set: what
    // the old lines held is summed and they leave, each by one statement
    // joined to it.
    if (bySet) {
        const QString oldLines =
            S("FROM TabStoreDuct WHERE WholeNo IN (SELECT WholeNo FROM ") + SerialsTable + S(")");
        if (!writer.run(S("SELECT PlaceID, DuctID, WinFlag, SUM(SNumber) ") + oldLines +
                            S(" AND COALESCE(StrikeFlag, 0) <> 1 GROUP BY PlaceID, DuctID, "
                              "WinFlag"),
                        {}, 1))
            return {false, writer.lastErrorText()};
        for (; !writer.eof(); writer.next())
            stock.add(writer.value(0), writer.value(1), writer.value(2), writer.money(3), -1);
        if (!RunStatement(dm.acnDB, S("DELETE ") + oldLines, {}, &why))
            return {false, why};
    }
    for (const QVariantList& chunk : bySet ? QList<QVariantList>{} : chunks(serialsToDrop)) {
        if (!writer.run(S("DELETE FROM TabStoreDuct WHERE WholeNo IN (") +
                            marks(int(chunk.size())) +
                            S(") RETURNING PlaceID, DuctID, SNumber, WinFlag, StrikeFlag"),
                        chunk, 1))
            return {false, writer.lastErrorText()};
        for (; !writer.eof(); writer.next())
            stock.addRow(writer, -1);
    }
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        if (!found[k].header)
            continue;
        const QString ids = S(" IN (SELECT ID FROM ") + FileDocumentsTable + S(" WHERE Kind = ?)");
        if (!kind.subTable.isEmpty() &&
            !RunStatement(dm.acnDB,
                          S("DELETE FROM ") + kind.subTable + S(" WHERE ") + kind.subLink + ids,
                          {k}, &why))
            return {false, why};
        if (!RunStatement(dm.acnDB,
                          S("DELETE FROM ") + kind.header + S(" WHERE ") + kind.idColumn + ids, {k},
                          &why))
            return {false, why};
    }
    phases.lap("old copies out");
    const auto newIds = reserveIds(dm, S("TabStoreDuct"), int(stockLines), &why);
    if (!newIds)
        return {false, why};
    phases.lap("line IDs drawn");
    // The ledger's indexes and those of every header table the file fills.
    std::vector<std::pair<IndexesAside, qint64>> indexes;
    indexes.emplace_back(IndexesAside(S("TabStoreDuct")), stockLines);
    for (int k = 0; k < kinds.size(); ++k)
        if (found[k].header)
            indexes.emplace_back(IndexesAside(kinds[k].header), found[k].ids.size());
    for (auto& [aside, incoming] : indexes)
        if (!aside.setAside(dm.acnDB, incoming, &why))
            return {false, why};
    phases.lap("indexes aside");
    // A plain file is copied by SQL: within SQLite from the attached file,
    // into PostgreSQL by COPY from the file's own connection.
    if (bySql || byCopy) {
        DbConnection& mapOn = bySql ? dm.acnDB : dm.acnLocal;
        const qint64 firstId = newIds->isEmpty() ? 0 : newIds->first();
        QList<qint64> firsts;
        if (!mapLinesBySql(mapOn, bySql, kinds, found, stockShape, firstId, firsts, &why))
            return {false, why};
        phases.lap("line map");
        if (bySql) {
            for (int k = 0; k < kinds.size(); ++k)
                if (found[k].header && !copyKindBySql(dm.acnDB, kinds[k], found[k], stockShape,
                                                      firsts[k], progress, &why))
                    return {false, why};
        } else if (!copyAllByCopy(dm, kinds, found, stockShape, firsts, progress, &why)) {
            return {false, why};
        }
        phases.lap("rows copied");
        if (!newIds->isEmpty() && !noteNewLines(dm.acnDB, firstId, stock, &why))
            return {false, why};
        if (!RunStatement(mapOn, S("DROP TABLE ") + LineMapTable, {}, &why))
            return {false, why};
        phases.lap("stock sums read");
    }
    QHash<qint64, qint64> remap;
    remap.reserve(oldStockIds.size());
    for (int i = 0; i < oldStockIds.size() && !plain; ++i)
        remap.insert(oldStockIds[i], newIds->at(i));
    int nextStock = 0;
    auto relink = [&](QVariant& link) {
        const qint64 old = link.isNull() ? -1 : link.toLongLong();
        link = old > 0 && remap.contains(old) ? remap.value(old) : qint64(-1);
    };
    for (int k = 0; k < kinds.size() && !plain; ++k) {
        const auto& kind = kinds[k];
        if (!found[k].header)
            continue;
        const StepShape header = shapeOf(kind.header, kind.headerColumns);
        const KindInFile& in = found[k];
        startStep(progress, int(in.ids.size()), kind.headerCaption);
        RowWriter headers(dm.acnDB, kind.header, header.written);
        if (!walk(
                dm.acnLocal,
                S("SELECT ") + prefixed(S("h"), header.written) + S(", h.") + kind.idColumn +
                    S(" FROM ") + kind.header + S(" h WHERE 1 = 1"),
                {}, S("h.") + kind.idColumn,
                [&](const DataQuery& query) {
                    stepRow(progress);
                    return convertRow(query, header, row, &why) &&
                           (headers.add(row) || (why = headers.error(), false));
                },
                &why) ||
            !headers.flush()) {
            finishStep(progress);
            return {false, why.isEmpty() ? headers.error() : why};
        }
        finishStep(progress);
        if (in.sub) {
            const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
            startStep(progress, 0, kind.linesCaption);
            RowWriter lines(dm.acnDB, kind.subTable, sub.written);
            const bool ok = walkAny(
                                dm.acnLocal,
                                S("SELECT ") + prefixed(S("s"), sub.written) + S(", s.ID FROM ") +
                                    kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") +
                                    kind.idColumn + S(" = s.") + kind.subLink + S(" WHERE 1 = 1"),
                                {}, S("s.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                                [&](const DataQuery& query) {
                                    stepRow(progress);
                                    return convertRow(query, sub, row, &why) &&
                                           (lines.add(row) || (why = lines.error(), false));
                                },
                                &why) &&
                            lines.flush();
            finishStep(progress);
            if (!ok)
                return {false, why.isEmpty() ? lines.error() : why};
        }
        if (in.stock) {
            startStep(progress, 0, S(" 正在进行—复制") + kind.title + S("库存明细记录"));
            RowWriter lines(dm.acnDB, S("TabStoreDuct"), stockNames);
            const bool ok =
                walkAny(
                    dm.acnLocal,
                    S("SELECT ") + prefixed(S("d"), stockNames) +
                        S(", d.ID FROM TabStoreDuct d JOIN ") + kind.header +
                        S(" h ON h.WholeNo = d.WholeNo WHERE ") + stockCondition(kind),
                    {}, S("d.ID"), {kind.header, kind.idColumn, S("1 = 1")},
                    [&](const DataQuery& query) {
                        stepRow(progress);
                        if (!convertRow(query, stockShape, row, &why))
                            return false;
                        row[stockId] = newIds->at(nextStock++);
                        relink(row[stockBatch]);
                        relink(row[stockPrior]);
                        if (row[stockStrike].toInt() != 1)
                            stock.add(row[stockPlace], row[stockProduct], row[stockKind],
                                      row[stockQuantity].value<Money>(), +1);
                        return lines.add(row) || (why = lines.error(), false);
                    },
                    &why) &&
                lines.flush();
            finishStep(progress);
            if (!ok)
                return {false, why.isEmpty() ? lines.error() : why};
        }
    }
    phases.lap("value by value");
    for (auto& [aside, incoming] : indexes)
        if (!aside.buildAgain(dm.acnDB, &why))
            return {false, why};
    phases.lap("indexes built");
    if (bySet && (!changeKeptTotals(dm, +1, &why) || !keptTotalsStepBack(dm, &why)))
        return {false, why};
    phases.lap("kept totals");
    if (!stock.apply(dm))
        return {false, dm.qryCom1.lastErrorText()};
    phases.lap("stock on hand");
    if (!RecalcBatchRefNums(dm))
        return {false, S("批次数量重算失败")};
    phases.lap("batch counts");
    if (!guard.commit())
        return {false, dm.acnDB.lastErrorText()};
    phases.lap("commit");
    // The tables' fresh column statistics are left to the server's
    // autovacuum, which analyses a table changed this much in its next round.
    return {true, {}};
}

Result ImportBaseFile(TdmPublic& dm, const Progress& progress) {
    if (const QString bad = CheckFile(dm, FileKind::Base); !bad.isEmpty())
        return {false, bad};
    if (const QString refused = ImportFileChecks::baseFile(dm.acnLocal); !refused.isEmpty())
        return {false, refused};
    QString why;
    struct Loaded {
        bool present = false;
        QList<QVariantList> rows;
    };
    const auto& tables = ExchangeSteps::baseTables();
    QList<Loaded> loaded(tables.size());
    for (int t = 0; t < tables.size(); ++t) {
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        const auto present = tablePresent(dm, table.table, shape.written, &why);
        if (!present)
            return {false, why};
        loaded[t].present = *present;
        if (!*present)
            continue;
        QSet<QString> seen;
        QVariantList row;
        qint64 largest = 0;
        if (!walk(
                dm.acnLocal,
                S("SELECT ") + shape.written.join(S(", ")) + S(" FROM ") + table.table +
                    S(" WHERE 1 = 1 ORDER BY rowid"),
                {}, QString(),
                [&](const DataQuery& query) {
                    if (!convertRow(query, shape, row, &why))
                        return false;
                    if (table.firstRowPerKey) {
                        const QString key = row[0].toString().toLower();
                        if (seen.contains(key))
                            return true;
                        seen.insert(key);
                    }
                    largest = std::max(largest, row[0].toLongLong());
                    loaded[t].rows << row;
                    return true;
                },
                &why))
            return {false, why};
        if (table.counter >= 0 && !raiseCounter(dm, table.counter, largest, &why))
            return {false, why};
    }
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {false, dm.acnDB.lastErrorText()};
    for (int t = 0; t < tables.size(); ++t) {
        if (!loaded[t].present)
            continue;
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        if (!RunStatement(dm.acnDB, S("DELETE FROM ") + table.table, {}, &why))
            return {false, why};
        startStep(progress, int(loaded[t].rows.size()), table.caption);
        RowWriter writer(dm.acnDB, table.table, shape.written);
        for (const QVariantList& row : loaded[t].rows) {
            stepRow(progress);
            if (!writer.add(row)) {
                finishStep(progress);
                return {false, writer.error()};
            }
        }
        finishStep(progress);
        if (!writer.flush())
            return {false, writer.error()};
    }
    if (!guard.commit())
        return {false, dm.acnDB.lastErrorText()};
    return {true, {}};
}

} // namespace CopyEngine
