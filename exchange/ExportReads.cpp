/*
 * Fast path of an export step. copyStep reads the step's block keys in order and cuts them into
 * blocks of perBlock keys. It sends each block's query while the rows of the block before are
 * being written. exportValue checks and formats every value through its Take and binds it into the
 * file's row inserter. Any value or column type that does not fit rolls the step back to its
 * savepoint and gives nullopt, so the caller can copy the slower way. A failed query or write
 * gives false, with the reason in `why`.
 */
#include "exchange/ExportReads.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PostgresRowReader.h"
#include "core/platform/SqliteRowInserter.h"
#include "exchange/RunStatement.h"

#include <charconv>
#include <cstdlib>

using ExchangeFiles::ColumnType;
using ExchangeSteps::Kind;

namespace ExportReads {
namespace {

// PostgreSQL's type OIDs of the values this read takes.
constexpr unsigned SmallIntOid = 21;
constexpr unsigned IntegerOid = 23;
constexpr unsigned BigIntOid = 20;
constexpr unsigned TextOid = 25;
constexpr unsigned TimestampOid = 1114;

// Savepoint around one step's rows, so they can be taken back without ending the file's
// transaction.
const QString StepSavepoint = QStringLiteral("exchange_straight_step");

// Whole takes accept smallint, integer and bigint. Time takes accept only timestamp. Every other
// take expects text, since expressionOf casts those columns to TEXT.
bool exportTypeFits(Take take, unsigned type) {
    switch (take) {
    case Take::Whole:
    case Take::WholeOrZero:
        return type == SmallIntOid || type == IntegerOid || type == BigIntOid;
    case Take::Time:
    case Take::TimeOrFirstDay:
        return type == TimestampOid;
    default:
        return type == TextOid;
    }
}

// Rounds toward minus infinity: -1 by 1000000 gives -1 rather than 0, so times before 2000 fall on
// the earlier second and day.
qint64 exportFloorDiv(qint64 value, qint64 by) {
    const qint64 quotient = value / by;
    return (value % by != 0 && (value < 0) != (by < 0)) ? quotient - 1 : quotient;
}

// "yyyy-MM-dd HH:mm:ss" of a binary timestamp (microseconds from
// 2000-01-01); false for a year the row-by-row copy writes otherwise (it
// prints four-digit years only) or past 9999-12-30.
bool exportTimeText(qint64 micros, char* out) {
    // Trace for micros 0: days2000 0, z 730425, era 4, dayOfEra 146037, yearOfEra 399, dayOfYear
    // 306, shifted 10, giving day 1, month 1 and year 2000. The result is "2000-01-01 00:00:00".
    const qint64 seconds = exportFloorDiv(micros, 1000000);
    const qint64 days2000 = exportFloorDiv(seconds, 86400);
    const qint64 ofDay = seconds - days2000 * 86400;
    // Days to a civil date (proleptic Gregorian), counted from 0000-03-01.
    const qint64 z = days2000 + 10957 + 719468;
    const qint64 era = exportFloorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shifted = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Years with other than four digits are refused, as is the last day of 9999.
    if (year < 1000 || year > 9999 || (year == 9999 && month == 12 && day == 31))
        return false;
    // Writes the digits from the right, zero-padded: put(5, 3, 2) writes "03".
    auto put = [&](int at, qint64 value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    out[4] = '-';
    put(5, month, 2);
    out[7] = '-';
    put(8, day, 2);
    out[10] = ' ';
    put(11, ofDay / 3600, 2);
    out[13] = ':';
    put(14, ofDay / 60 % 60, 2);
    out[16] = ':';
    put(17, ofDay % 60, 2);
    return true;
}

// An amount as the server prints a number: at most 11 whole digits and 4
// decimals (what money holds exactly), else nullopt.
std::optional<double> exportAmount(const char* text, int size) {
    int at = 0;
    if (at < size && text[at] == '-')
        ++at;
    const int wholeFrom = at;
    while (at < size && text[at] >= '0' && text[at] <= '9')
        ++at;
    // Leading zeros are not counted, but the last whole digit is: "0012.50" has 2 whole digits and
    // "000" has 1.
    int whole = at - wholeFrom;
    if (whole == 0)
        return std::nullopt;
    for (int i = wholeFrom; i < at - 1 && text[i] == '0'; ++i)
        --whole;
    int decimals = 0;
    if (at < size && text[at] == '.') {
        const int from = ++at;
        while (at < size && text[at] >= '0' && text[at] <= '9')
            ++at;
        int last = at;
        // Trailing zeros are not counted: ".50" has 1 decimal, so "12.3000" passes with 4 or
        // fewer.
        while (last > from && text[last - 1] == '0')
            --last;
        decimals = last - from;
        // A dot with no digits after it, as in "12.", is refused.
        if (at == from)
            return std::nullopt;
    }
    if (at != size || whole > 11 || decimals > 4)
        return std::nullopt;
    double value = 0;
    // The whole text, sign included, must parse as a double.
    const auto read = std::from_chars(text, text + size, value);
    if (read.ec != std::errc() || read.ptr != text + size)
        return std::nullopt;
    return value;
}

// A number kept as text: "0" or up to 13 digits without a leading zero.
bool exportPlainNumber(const char* text, int size) {
    if (size == 0 || size > 13 || (text[0] == '0' && size > 1))
        return false;
    for (int i = 0; i < size; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Irregular sends the step the slower way; Failed is a write error that ends the copy.
enum class Written { Done, Irregular, Failed };

Written exportValue(const PostgresRowReader& read, int row, int column, Take take,
                    SqliteRowInserter& into) {
    // Binding positions start at 1.
    const int position = column + 1;
    const bool empty = read.isNull(row, column);
    const char* data = empty ? nullptr : read.data(row, column);
    const int size = empty ? 0 : read.size(row, column);
    bool ok = true;
    switch (take) {
    case Take::Whole:
    case Take::WholeOrZero: {
        if (empty) {
            ok = take == Take::Whole ? into.bindNull(position) : into.bindWhole(position, 0);
            break;
        }
        const qint64 value = PostgresRowReader::wholeNumber(data, size);
        // Values of 15 or more digits are refused.
        if (value >= 100000000000000LL || value <= -100000000000000LL)
            return Written::Irregular;
        ok = into.bindWhole(position, value);
        break;
    }
    case Take::Amount:
    case Take::AmountOrZero: {
        if (empty) {
            ok = take == Take::Amount ? into.bindNull(position) : into.bindReal(position, 0.0);
            break;
        }
        const auto value = exportAmount(data, size);
        if (!value)
            return Written::Irregular;
        ok = into.bindReal(position, *value);
        break;
    }
    case Take::Text:
        ok = empty ? into.bindNull(position) : into.bindUtf8(position, data, size);
        break;
    case Take::NumberText:
        // A null or zero-length value is written as "0".
        if (empty || size == 0)
            ok = into.bindUtf8(position, "0", 1);
        else if (!exportPlainNumber(data, size))
            return Written::Irregular;
        else
            ok = into.bindUtf8(position, data, size);
        break;
    case Take::Time:
    case Take::TimeOrFirstDay: {
        if (empty) {
            ok = take == Take::Time ? into.bindNull(position)
                                    : into.bindUtf8(position, "1999-01-01 00:00:00", 19);
            break;
        }
        // 19 characters with no terminator; the length is passed to bindUtf8.
        char text[19];
        // A binary timestamp is 8 bytes; any other size is refused.
        if (size != 8 || !exportTimeText(PostgresRowReader::wholeNumber(data, size), text))
            return Written::Irregular;
        ok = into.bindUtf8(position, text, 19);
        break;
    }
    }
    return ok ? Written::Done : Written::Failed;
}

// libpq numbers its markers.
QByteArray exportNumbered(const QString& statement) {
    QByteArray numbered;
    int marker = 0;
    for (const char c : statement.toUtf8()) {
        if (c == '?') {
            numbered += '$';
            numbered += QByteArray::number(++marker);
        } else {
            numbered += c;
        }
    }
    return numbered;
}

} // namespace

// Integer columns take WholeOrZero for kind N or T0 and Whole for T. Number columns take
// AmountOrZero for N and Amount for T. Text columns take Text for T and NumberText for N. DateTime
// columns take TimeOrFirstDay for D and Time for T. Every other pairing has no take.
std::optional<Take> takeOf(Kind kind, ColumnType type) {
    switch (type) {
    case ColumnType::Integer:
        if (kind == Kind::N || kind == Kind::T0)
            return Take::WholeOrZero;
        if (kind == Kind::T)
            return Take::Whole;
        return std::nullopt;
    case ColumnType::Number:
        if (kind == Kind::N)
            return Take::AmountOrZero;
        if (kind == Kind::T)
            return Take::Amount;
        return std::nullopt;
    case ColumnType::Text:
        if (kind == Kind::T)
            return Take::Text;
        if (kind == Kind::N)
            return Take::NumberText;
        return std::nullopt;
    case ColumnType::DateTime:
        if (kind == Kind::D)
            return Take::TimeOrFirstDay;
        if (kind == Kind::T)
            return Take::Time;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Whole numbers and times are read in binary as stored. Others are cast so the server prints them:
// "price" becomes "CAST(price AS TEXT)".
QString expressionOf(const QString& c, Take take) {
    switch (take) {
    case Take::Whole:
    case Take::WholeOrZero:
    case Take::Time:
    case Take::TimeOrFirstDay:
        return c;
    default:
        return QStringLiteral("CAST(") + c + QStringLiteral(" AS TEXT)");
    }
}

std::optional<bool> copyStep(DbConnection& source, DbConnection& file, const Step& step,
                             const QVariantList& values, QString* why) {
    PostgresRowReader read(source);
    if (!read.available())
        return std::nullopt;
    QList<QByteArray> bound;
    for (const QVariant& value : values)
        bound << (value.isNull() ? QByteArray() : value.toString().toUtf8());
    // The block keys first: each block's rows are then asked for while the
    // rows of the one before are written.
    if (!read.send(exportNumbered(step.keys), bound, why) || !read.receive(why))
        return false;
    // The keys must come as one integer column; zero rows pass.
    if (read.columns() != 1 || (read.rows() > 0 && !exportTypeFits(Take::Whole, read.type(0))))
        return std::nullopt;
    QList<QByteArray> edges; // the last key of each block
    // The key edges are taken from the end. With 12000 keys and perBlock 5000, the edges are the
    // keys at rows 1999, 6999 and 11999, so the first block holds 2000 keys and later blocks 5000.
    for (int row = read.rows() - 1; row >= 0; row -= step.perBlock)
        edges.prepend(read.isNull(row, 0) ? QByteArray()
                                          : QByteArray::number(PostgresRowReader::wholeNumber(
                                                read.data(row, 0), read.size(row, 0))));
    // No keys means there are no rows to copy, which counts as success.
    if (edges.isEmpty())
        return true;
    if (edges.contains(QByteArray()))
        return std::nullopt;
    // The first block reads keys up to edge 0, and each later block reads the keys above the
    // previous edge up to its own. The edge values follow the step's own values, so their markers
    // are numbered after those of `select`.
    const QByteArray first = exportNumbered(step.select + QStringLiteral(" AND ") + step.blockKey +
                                            QStringLiteral(" <= ? ORDER BY ") + step.order);
    const QByteArray later = exportNumbered(step.select + QStringLiteral(" AND ") + step.blockKey +
                                            QStringLiteral(" > ? AND ") + step.blockKey +
                                            QStringLiteral(" <= ? ORDER BY ") + step.order);
    auto sendBlock = [&](int block) {
        QList<QByteArray> blockValues = bound;
        if (block > 0)
            blockValues << edges[block - 1];
        blockValues << edges[block];
        return read.send(block == 0 ? first : later, blockValues, why);
    };
    SqliteRowInserter into(file, step.table, step.columns);
    if (!into.isReady()) {
        *why = into.lastErrorText();
        return false;
    }
    if (!RunStatement(file, QStringLiteral("SAVEPOINT ") + StepSavepoint, {}, why))
        return false;
    // Gives nullopt once the rows are taken back, or false if the rollback itself fails.
    auto takeBack = [&]() -> std::optional<bool> {
        if (!RunStatement(file, QStringLiteral("ROLLBACK TO ") + StepSavepoint, {}, why) ||
            !RunStatement(file, QStringLiteral("RELEASE ") + StepSavepoint, {}, why))
            return false;
        return std::nullopt;
    };
    const int columns = int(step.takes.size());
    if (!sendBlock(0))
        return false;
    for (int block = 0; block < edges.size(); ++block) {
        if (!read.receive(why))
            return false;
        // `select` reads the step's columns and then the block key, hence one extra column.
        if (read.columns() != columns + 1)
            return takeBack();
        for (int column = 0; column < columns; ++column)
            if (!exportTypeFits(step.takes[column], read.type(column)))
                return takeBack();
        // The next block is requested before this block's rows are written, so the server works
        // while the file is written.
        if (block + 1 < edges.size() && !sendBlock(block + 1))
            return false;
        const int rows = read.rows();
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                switch (exportValue(read, row, column, step.takes[column], into)) {
                case Written::Done:
                    break;
                case Written::Irregular:
                    return takeBack();
                case Written::Failed:
                    *why = into.lastErrorText();
                    return false;
                }
            }
            // One file row is inserted once every column of the row is bound.
            if (!into.insertBound()) {
                *why = into.lastErrorText();
                return false;
            }
        }
    }
    // Releasing the savepoint keeps the rows inside the file's open transaction.
    if (!RunStatement(file, QStringLiteral("RELEASE ") + StepSavepoint, {}, why))
        return false;
    return true;
}

} // namespace ExportReads
