#include "exchange/SqliteInDatabaseCopy.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportLines.h"
#include "exchange/ImportLinks.h"
#include "exchange/RunStatement.h"

#include <QSqlDriver>
#include <cmath>
#include <sqlite3.h>

using ExchangeFiles::ColumnType;
using ExchangeSteps::Kind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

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

} // namespace

bool addShapeFunction(DbConnection& connection) {
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
    return raw && sqlite3_create_function_v2(
                      raw, "exchange_shape", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                      nullptr, insideShapeStep, insideShapeFinal, nullptr) == SQLITE_OK;
}

std::optional<bool> copyInsideSqlite(DbConnection& file, const Progress& progress,
                                     const QString& caption, const StepShape& shape,
                                     const QString& alias, const QString& from,
                                     const QString& condition, const QVariantList& values,
                                     const QString& order, QString* why) {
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
    DataQuery query(file);
    if (!query.run(S("SELECT exchange_shape('") + codes + S("', ") + columns.join(S(", ")) +
                       S(") FROM ") + from + S(" WHERE ") + condition,
                   values, 1)) {
        *why = query.lastErrorText();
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
        *why = query.lastErrorText();
    return ok;
}

AttachedExchangeFile::AttachedExchangeFile(DbConnection& connection, const QString& path)
    : m_connection(connection) {
    m_attached = RunStatement(connection, S("ATTACH DATABASE ? AS ") + S(Name), {path}, &m_error);
    // Each file has its own page cache, and this one is read whole.
    QString ignored;
    if (m_attached)
        RunStatement(connection, S("PRAGMA ") + S(Name) + S(".cache_size = -131072"), {}, &ignored);
}

AttachedExchangeFile::~AttachedExchangeFile() {
    QString ignored;
    if (m_attached)
        RunStatement(m_connection, S("DETACH DATABASE ") + S(Name), {}, &ignored);
}

ImportPageCache::ImportPageCache(DbConnection& connection) : m_connection(connection) {
    m_cache = setFor(S("cache_size"), S("-262144")); // 256 MB
    m_tempCache = setFor(S("temp.cache_size"), S("-65536"));
    m_threads = setFor(S("threads"), S("4"));
}

ImportPageCache::~ImportPageCache() {
    restore(S("cache_size"), m_cache);
    restore(S("temp.cache_size"), m_tempCache);
    restore(S("threads"), m_threads);
}

QVariant ImportPageCache::setFor(const QString& pragma, const QString& value) {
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

void ImportPageCache::restore(const QString& pragma, const QVariant& previous) {
    QString ignored;
    if (previous.isValid())
        RunStatement(m_connection,
                     S("PRAGMA ") + pragma + S(" = ") + QString::number(previous.toLongLong()), {},
                     &ignored);
}

bool copyKindBySql(DbConnection& db, int k, const KindInFile& in, const StepShape& stockShape,
                   qint64 firstLine, int origin, const Progress& progress, QString* why) {
    const auto& kind = ExchangeSteps::documentKinds()[k];
    const StepShape header = shapeOf(kind.header, kind.headerColumns);
    const QString fileHeader = AttachedExchangeFile::table(kind.header) + S(" h");
    startStep(progress, int(in.ids.size()), kind.headerCaption);
    bool ok = RunStatement(db,
                           S("INSERT INTO ") + kind.header + S(" (") +
                               header.written.join(S(", ")) + S(", ExchOrigin) SELECT ") +
                               linkedValues(k, header, S("h")).join(S(", ")) + S(", ?") +
                               S(" FROM ") + fileHeader + ownDocumentJoin(k),
                           {origin}, why);
    finishStep(progress);
    if (ok && in.sub) {
        const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
        startStep(progress, 0, kind.linesCaption);
        ok = RunStatement(db,
                          S("INSERT INTO ") + kind.subTable + S(" (") + sub.written.join(S(", ")) +
                              S(") SELECT ") + linkedValues(k, sub, S("s")).join(S(", ")) +
                              S(" FROM ") + AttachedExchangeFile::table(kind.subTable) +
                              S(" s JOIN ") + fileHeader + S(" ON h.") + kind.idColumn +
                              S(" = s.") + kind.subLink + ownDocumentJoin(k) + S(" ORDER BY h.") +
                              kind.idColumn + S(", s.ID"),
                          {}, why);
        finishStep(progress);
    }
    if (ok && in.stock && in.stockLines > 0) {
        startStep(progress, in.stockLines, S(" 正在进行—复制") + kind.title + S("库存明细记录"));
        const QStringList values = mappedStockValues(k, stockShape, newLineIdOf(kind));
        ok = RunStatement(db,
                          S("INSERT INTO TabStoreDuct (") + stockShape.written.join(S(", ")) +
                              S(") SELECT ") + values.join(S(", ")) + S(" FROM ") +
                              fileLinesOf(kind, true, ownDocumentJoin(k)) + S(" ORDER BY h.") +
                              kind.idColumn + S(", d.ID"),
                          {firstLine}, why);
        finishStep(progress);
    }
    return ok;
}

} // namespace CopyEngine
