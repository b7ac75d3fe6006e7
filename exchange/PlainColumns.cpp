#include "exchange/PlainColumns.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"

#include <QDate>
#include <QSqlDriver>
#include <QTime>
#include <cmath>
#include <cstdlib>
#include <sqlite3.h>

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

// The same conditions in C, for whole tables: SQLite evaluates the SQL form
// of a wide table's conditions slower than it reads the table, and the check
// reads every value of the file once more. One letter per column, by the pair
// of kind and destination type:
//   a  whole number, or empty, or a double holding a whole number
//   b  amount of at most four decimals, or empty
//   c  whole number, or empty
//   e  text, or NULL
//   f  empty, or text not starting with a space
//   g  empty, or date
//   h  date
//   x  no plain form
char plainCheckCode(const FileColumn& column) {
    switch (column.kind) {
    case Kind::N:
        return column.type == ColumnType::Integer  ? 'a'
               : column.type == ColumnType::Number ? 'b'
               : column.type == ColumnType::Text   ? 'c'
                                                   : 'x';
    case Kind::T:
    case Kind::T0:
        switch (column.type) {
        case ColumnType::Integer:
            return 'c';
        case ColumnType::Number:
            return 'b';
        case ColumnType::Text:
            return column.kind == Kind::T ? 'e' : 'f';
        case ColumnType::DateTime:
            return column.kind == Kind::T ? 'g' : 'x';
        default:
            return 'x';
        }
    case Kind::D:
        return column.type == ColumnType::Text       ? 'h'
               : column.type == ColumnType::DateTime ? 'g'
                                                     : 'x';
    }
    return 'x';
}

constexpr sqlite3_int64 PlainWholeLimit = 100000000000000; // 1e14, as wholeOf

bool plainCheckEmpty(int type, sqlite3_value* value) {
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

bool plainCheckWhole(int type, sqlite3_value* value) {
    if (type != SQLITE_INTEGER)
        return false;
    const sqlite3_int64 number = sqlite3_value_int64(value);
    return number > -PlainWholeLimit && number < PlainWholeLimit;
}

bool plainCheckWholeReal(int type, sqlite3_value* value) {
    if (type != SQLITE_FLOAT)
        return false;
    const double number = sqlite3_value_double(value);
    return std::fabs(number) < 1e14 && number == std::trunc(number);
}

// Exactly the double of a whole number of ten-thousandths, as round(x, 4).
bool plainCheckAmount(int type, sqlite3_value* value) {
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 number = sqlite3_value_int64(value);
        return number > -100000000000 && number < 100000000000;
    }
    if (type != SQLITE_FLOAT)
        return false;
    const double number = sqlite3_value_double(value);
    return std::fabs(number) < 1e11 &&
           (number == std::trunc(number) || std::round(number * 10000) / 10000.0 == number);
}

// "yyyy-MM-dd HH:mm:ss" naming a real moment from year 1 on.
bool plainCheckDate(int type, sqlite3_value* value) {
    if (type != SQLITE_TEXT || sqlite3_value_bytes(value) != 19)
        return false;
    const auto* text = sqlite3_value_text(value);
    auto digits = [text](int from, int count) {
        int number = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            number = number * 10 + (text[i] - '0');
        }
        return number;
    };
    const int year = digits(0, 4);
    return text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
           text[16] == ':' && year >= 1 && QDate::isValid(year, digits(5, 2), digits(8, 2)) &&
           QTime::isValid(digits(11, 2), digits(14, 2), digits(17, 2));
}

// The first character of a text as SQLite's unicode() reads it.
unsigned plainCheckFirstCharacter(const unsigned char* text, int size) {
    unsigned c = text[0];
    if (c < 0xc0)
        return c;
    c = c < 0xe0   ? c - 0xc0
        : c < 0xf0 ? c - 0xe0
        : c < 0xf8 ? c - 0xf0
        : c < 0xfc ? c - 0xf8
        : c < 0xfe ? c - 0xfc
                   : 0;
    for (int i = 1; i < size && (text[i] & 0xc0) == 0x80; ++i)
        c = (c << 6) + (text[i] & 0x3f);
    if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
        c = 0xFFFD;
    return c;
}

bool plainCheckFilledText(int type, sqlite3_value* value) {
    if (type != SQLITE_TEXT)
        return false;
    const auto* text = sqlite3_value_text(value);
    const int size = sqlite3_value_bytes(value);
    if (size == 0)
        return false;
    const unsigned first = plainCheckFirstCharacter(text, size);
    return (first > 32 && first < 127) || first >= 13312;
}

bool plainCheckValue(char code, sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    switch (code) {
    case 'a':
        return plainCheckWhole(type, value) || plainCheckEmpty(type, value) ||
               plainCheckWholeReal(type, value);
    case 'b':
        return plainCheckAmount(type, value) || plainCheckEmpty(type, value);
    case 'c':
        return plainCheckWhole(type, value) || plainCheckEmpty(type, value);
    case 'e':
        return type == SQLITE_NULL || type == SQLITE_TEXT;
    case 'f':
        return plainCheckEmpty(type, value) || plainCheckFilledText(type, value);
    case 'g':
        return plainCheckEmpty(type, value) || plainCheckDate(type, value);
    case 'h':
        return plainCheckDate(type, value);
    default:
        return false;
    }
}

// plain_values(codes, v1, ..., vn): 1 when every value is plain for its
// column's letter, else 0.
void plainCheckRow(sqlite3_context* context, int count, sqlite3_value** values) {
    const auto* codes = sqlite3_value_text(values[0]);
    if (!codes || sqlite3_value_bytes(values[0]) != count - 1) {
        sqlite3_result_error(context, "plain_values: bad call", -1);
        return;
    }
    for (int i = 1; i < count; ++i)
        if (!plainCheckValue(char(codes[i - 1]), values[i])) {
            sqlite3_result_int(context, 0);
            return;
        }
    sqlite3_result_int(context, 1);
}

constexpr const char* PlainCheckFunction = "plain_values";

// What an empty value (NULL or empty text) of a column is written as, by the
// pair of kind and destination type: N and T0 write 0 for an empty number,
// an empty date of kind D is the first day the program knows.
enum class EmptyBecomes { AsItStands, Null, Zero, FirstDay };

EmptyBecomes emptyBecomesOf(const FileColumn& column) {
    const bool zero = column.kind != Kind::T;
    switch (column.type) {
    case ColumnType::Integer:
    case ColumnType::Number:
        return zero ? EmptyBecomes::Zero : EmptyBecomes::Null;
    case ColumnType::Text:
        return column.kind == Kind::T || column.kind == Kind::D ? EmptyBecomes::AsItStands
                                                                : EmptyBecomes::Zero;
    case ColumnType::DateTime:
        return column.kind == Kind::D ? EmptyBecomes::FirstDay : EmptyBecomes::Null;
    default:
        return EmptyBecomes::AsItStands;
    }
}

// Adds plain_values to an SQLite connection; false when it cannot.
bool addPlainCheck(DbConnection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
    return raw && sqlite3_create_function_v2(raw, PlainCheckFunction, -1,
                                             SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                             plainCheckRow, nullptr, nullptr, nullptr) == SQLITE_OK;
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
    const EmptyBecomes empty = emptyBecomesOf(column);
    if (empty == EmptyBecomes::AsItStands)
        return x;
    const char* emptyValue = empty == EmptyBecomes::Null         ? "NULL"
                             : empty == EmptyBecomes::FirstDay   ? "'1999-01-01 00:00:00'"
                             : column.type == ColumnType::Number ? "0.0"
                             : column.type == ColumnType::Text   ? "'0'"
                                                                 : "0";
    switch (column.type) {
    case ColumnType::Integer:
        return emptyBecomes(x, emptyValue,
                            QStringLiteral("CAST(") + x + QStringLiteral(" AS INTEGER)"));
    case ColumnType::Number:
        return emptyBecomes(x, emptyValue,
                            QStringLiteral("CAST(") + x + QStringLiteral(" AS REAL)"));
    case ColumnType::Text:
        return emptyBecomes(x, emptyValue,
                            QStringLiteral("CAST(") + x + QStringLiteral(" AS TEXT)"));
    default:
        return emptyBecomes(x, emptyValue, x);
    }
}

QByteArray emptyCopyText(const FileColumn& column) {
    switch (emptyBecomesOf(column)) {
    case EmptyBecomes::Null:
        return QByteArrayLiteral("\\N");
    case EmptyBecomes::Zero:
        return QByteArrayLiteral("0");
    case EmptyBecomes::FirstDay:
        return QByteArrayLiteral("1999-01-01 00:00:00");
    default:
        return {};
    }
}

QString rowCheck(const QList<FileColumn>& columns) {
    QString codes;
    QStringList arguments;
    for (const FileColumn& column : columns) {
        codes += QLatin1Char(plainCheckCode(column));
        arguments << column.expression;
    }
    return QString::fromLatin1(PlainCheckFunction) + QStringLiteral("('") + codes +
           QStringLiteral("', ") + arguments.join(QStringLiteral(", ")) + QStringLiteral(")");
}

std::optional<bool> allPlain(DbConnection& file, const QString& from,
                             const QList<FileColumn>& columns, QString* why) {
    QString check;
    if (addPlainCheck(file)) {
        check = rowCheck(columns);
    } else {
        QStringList conditions;
        for (const FileColumn& column : columns) {
            // A column without a plain form leaves only an empty table plain.
            const QString plain = condition(column);
            conditions << (plain.isEmpty() ? QStringLiteral("0") : plain);
        }
        check =
            QStringLiteral("(") + conditions.join(QStringLiteral(" AND ")) + QStringLiteral(")");
    }
    // IS NOT 1: a condition that comes out NULL is not a plain value either.
    DataQuery query(file);
    if (!query.run(QStringLiteral("SELECT 1 FROM ") + from + QStringLiteral(" AND ") + check +
                       QStringLiteral(" IS NOT 1 LIMIT 1"),
                   {}, 1)) {
        *why = query.lastErrorText();
        return std::nullopt;
    }
    return query.eof();
}

bool addRowCheck(DbConnection& file) {
    return addPlainCheck(file);
}

} // namespace PlainColumns
