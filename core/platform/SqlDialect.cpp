/*
 * Bridges SQLite and PostgreSQL: it turns values into forms both bind alike, reads stored
 * date-times back, finds which column a "?" marker feeds, escapes LIKE patterns, expands schema
 * placeholders per backend and splits scripts into statements. Date-times are stored as
 * 19-character text in DateTimeFormat, with dates at midnight, and the date helpers read the first
 * ten characters. For SQLite, registerSqliteFunctions adds date functions and a Unicode-aware
 * NOCASE to one open connection's handle; postgresPrelude defines the same function names in SQL,
 * so statements can call DaysBetween, YearOf and the rest on either backend.
 */
#include "core/platform/SqlDialect.h"

#include "core/platform/Money.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace SqlDialect {

QString dateTimeText(const QDateTime& value) {
    return value.toString(QString::fromLatin1(DateTimeFormat));
}

// A date becomes midnight of that day in the full layout, "yyyy-MM-dd 00:00:00", so date and
// date-time values compare as text.
QString dateText(const QDate& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Accepts a native QDateTime or QDate, or text; null gives an invalid QDateTime, and so does text
// that parses neither as a full date-time nor as a date.
QDateTime parseDateTime(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    QString text = value.toString().trimmed();
    // Turns the ISO form yyyy-MM-ddThh:mm:ss into the stored layout; fractions of seconds or a
    // zone after position 19 are cut by left(19).
    if (text.size() >= 19 && text[10] == QLatin1Char('T'))
        text[10] = QLatin1Char(' ');
    QDateTime parsed = QDateTime::fromString(text.left(19), QString::fromLatin1(DateTimeFormat));
    if (!parsed.isValid())
        parsed = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return parsed;
}

// Stricter than parseDateTime: text counts only when exactly 19 characters in the full format, so
// a bare date or an ISO "T" form gives an invalid result, as does any type other than text, QDate
// or QDateTime.
QDateTime storedDateTime(const QVariant& value) {
    const int type = value.typeId();
    if (type == QMetaType::QDateTime || type == QMetaType::QDate)
        return parseDateTime(value);
    if (type != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.size() != 19)
        return {};
    return QDateTime::fromString(text, QString::fromLatin1(DateTimeFormat));
}

QVariant bindable(const QVariant& value, Backend backend) {
    // An invalid QVariant binds as a typed null string, so the driver receives NULL with a text
    // type.
    if (!value.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    const int type = value.typeId();
    if (type == qMetaTypeId<Money>()) {
        const Money money = value.value<Money>();
        // Money reaches PostgreSQL as text, so NUMERIC(19,4) receives it without passing through a
        // double; SQLite gets a double, matching the REAL affinity translateSchema gives {money}.
        return backend == Backend::PostgreSQL ? QVariant(money.toString())
                                              : QVariant(money.toDouble());
    }
    switch (type) {
    case QMetaType::QDateTime:
        // Invalid dates and date-times become typed NULLs, not empty text.
        return value.toDateTime().isValid() ? QVariant(dateTimeText(value.toDateTime()))
                                            : QVariant(QMetaType(QMetaType::QString));
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(dateText(value.toDate()))
                                        : QVariant(QMetaType(QMetaType::QString));
    case QMetaType::Bool:
        // Booleans bind as 1 or 0 on both backends.
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

namespace {

// Hands each place of [from, to) outside quoted text to `stop` until it
// answers true; that place, or -1.
template <class Stop>
qsizetype unquotedWhere(const QString& statement, qsizetype from, qsizetype to, Stop stop) {
    // quote holds the open quote character; a doubled quote as in 'it''s' closes and reopens it,
    // which leaves the state correct.
    QChar quote;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = statement[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (stop(c)) {
            return i;
        }
    }
    return -1;
}

// Where the `marker`-th "?" outside quoted text stands, or -1.
qsizetype markerAt(const QString& statement, int marker) {
    int seen = 0;
    // seen counts every unquoted "?"; the lambda stops at the one whose index from 0 equals
    // marker, e.g. marker 1 in "a = ? AND b = ?" is the second.
    return unquotedWhere(statement, 0, statement.size(),
                         [&](QChar c) { return c == QLatin1Char('?') && seen++ == marker; });
}

// The place, from 0, of the list item holding `at`, the list's items
// starting at `from`; -1 when the list ends before it.
int itemAt(const QString& statement, qsizetype from, qsizetype at) {
    int depth = 0;
    int item = 0;
    // Commas inside nested parentheses are not counted, and a ")" closing the list before at stops
    // the scan; e.g. "(?, COALESCE(?, 0), ?)" with at on the last "?" gives item 2.
    const qsizetype end = unquotedWhere(statement, from, at, [&](QChar c) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return true;
        else if (c == QLatin1Char(',') && depth == 0)
            ++item;
        return false;
    });
    // No stop means at still lies inside the list.
    return end < 0 ? item : -1;
}

} // namespace

// Fills table from an INSERT, UPDATE or DELETE head, and column from the VALUES position matched
// against the column list, or else from a "column = ?" before the marker.
MarkedColumn markedColumn(const QString& statement, int marker) {
    static const QRegularExpression head(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+[A-Za-z_][A-Za-z0-9_]*\\s*\\(([^)]*)\\)\\s*"
                       "VALUES\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    MarkedColumn found;
    // The table is filled even when no column is found or the marker does not exist.
    if (const QRegularExpressionMatch named = head.match(statement); named.hasMatch())
        found.table = named.captured(1);
    const qsizetype at = markerAt(statement, marker);
    if (at < 0)
        return found;
    // Only markers after the opening "VALUES (" are matched by position; any other marker falls to
    // the "= ?" scan.
    if (const QRegularExpressionMatch values = insert.match(statement);
        values.hasMatch() && at >= values.capturedEnd(0)) {
        const QStringList columns = values.captured(1).split(QLatin1Char(','));
        const int item = itemAt(statement, values.capturedEnd(0), at);
        // A value position past the column list falls through to the "= ?" scan.
        if (item >= 0 && item < columns.size()) {
            found.column = columns[item].trimmed();
            return found;
        }
    }
    // "column = ?", the column perhaps behind an alias.
    qsizetype i = at - 1;
    while (i >= 0 && statement[i].isSpace())
        --i;
    // A marker not preceded by "=", as in "IN (?)", leaves column empty.
    if (i < 0 || statement[i] != QLatin1Char('='))
        return found;
    --i;
    while (i >= 0 && statement[i].isSpace())
        --i;
    const qsizetype end = i + 1;
    // Stops at the first character that is not a letter, digit or "_", so for "t.Qty = ?" the
    // alias is left out and column is Qty.
    while (i >= 0 && (statement[i].isLetterOrNumber() || statement[i] == QLatin1Char('_')))
        --i;
    found.column = statement.mid(i + 1, end - i - 1);
    return found;
}

namespace {
QString escapeLike(QString text) {
    // Backslash is escaped first; otherwise the backslashes added before % and _ would be doubled
    // again.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}
} // namespace

// E.g. 50%_off becomes %50\%\_off%.
QString containsPattern(const QString& text) {
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

QString startsWithPattern(const QString& text) {
    return escapeLike(text) + QLatin1Char('%');
}

QString wholePattern(const QString& text) {
    QString pattern = text;
    // Only backslashes are escaped, so % and _ in the text keep their wildcard meaning.
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return pattern;
}

// Fixed placeholders are plain string replacements; {text} and {text(n)} then go through a regex,
// becoming CITEXT on PostgreSQL with the length dropped, or TEXT / VARCHAR(n) with COLLATE NOCASE
// on SQLite, the collation registerSqliteFunctions redefines.
QString translateSchema(const QString& script, Backend backend) {
    const bool pg = backend == Backend::PostgreSQL;
    QString out = script;
    // SQLite gives a NUMERIC column integer storage for whole values, and then
    // divides them as integers (100 / 3 = 33); REAL affinity keeps every
    // amount a number with decimals, as NUMERIC(19,4) on PostgreSQL.
    out.replace(QStringLiteral("{money}"),
                pg ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("NUMERIC REAL(19,4)"));
    // A text built by an expression (COALESCE in a view) keeps the columns'
    // comparison without case; PostgreSQL's CITEXT carries it by itself.
    out.replace(QStringLiteral("{nocase}"), pg ? QString() : QStringLiteral("COLLATE NOCASE"));
    // {float} and {int64} read the same on both backends.
    out.replace(QStringLiteral("{float}"), QStringLiteral("DOUBLE PRECISION"));
    out.replace(QStringLiteral("{int64}"), QStringLiteral("BIGINT"));
    out.replace(QStringLiteral("{datetime}"),
                pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("DATETIME"));
    out.replace(QStringLiteral("{image}"), pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
    // Both identity forms carry PRIMARY KEY themselves.
    out.replace(QStringLiteral("{identity}"),
                pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    static const QRegularExpression text(QStringLiteral("\\{text(?:\\((\\d+)\\))?\\}"));
    QString result;
    qsizetype last = 0;
    // The result is rebuilt from the pieces between matches, since each replacement depends on the
    // captured length.
    for (auto it = text.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        result += out.mid(last, m.capturedStart() - last);
        if (pg)
            result += QStringLiteral("CITEXT");
        else if (m.captured(1).isEmpty())
            result += QStringLiteral("TEXT COLLATE NOCASE");
        else
            result +=
                QStringLiteral("VARCHAR(") + m.captured(1) + QStringLiteral(") COLLATE NOCASE");
        last = m.capturedEnd();
    }
    result += out.mid(last);
    return result;
}

// Splits on ";" outside quoted text, "--" comments and $$ bodies, so a PostgreSQL function body
// keeps its semicolons; each statement is trimmed and empty ones are dropped.
QStringList splitStatements(const QString& script) {
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        // The comment is dropped up to its newline, and a newline is kept so the statement's lines
        // stay apart.
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            current += c;
            // An unclosed quote runs to the end of the script.
            for (++i; i < n; ++i) {
                current += script[i];
                if (script[i] == c)
                    break;
            }
            continue;
        }
        if (c == QLatin1Char('$') && i + 1 < n && script[i + 1] == QLatin1Char('$')) {
            // An unmatched $$ takes the rest of the script; only the bare $$ form is recognised,
            // not $tag$.
            const qsizetype end = script.indexOf(QStringLiteral("$$"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            current += script.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

namespace {

// Stored date-times start with "yyyy-MM-dd"; the functions read that part.
// Read digit by digit: these run once per row of a grouped report, where a
// format parser per call cost more than the rest of the statement.
bool readDate(sqlite3_value* value, QDate& date) {
    // Needs at least 10 bytes with "-" at 4 and 7 and digits elsewhere; NULL, short text or
    // anything else gives false, and an impossible date such as month 13 fails QDate validity.
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return false;
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!raw || sqlite3_value_bytes(value) < 10 || raw[4] != '-' || raw[7] != '-')
        return false;
    auto number = [raw](int from, int to, int* out) {
        *out = 0;
        for (int i = from; i < to; ++i) {
            if (raw[i] < '0' || raw[i] > '9')
                return false;
            *out = *out * 10 + (raw[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0;
    if (!number(0, 4, &year) || !number(5, 7, &month) || !number(8, 10, &day))
        return false;
    date = QDate(year, month, day);
    return date.isValid();
}

void resultText(sqlite3_context* context, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since bytes is freed when this returns.
    sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// NULL when either side is not a date; otherwise whole days from a to b, negative when b is
// earlier, with the time of day ignored.
void daysBetween(sqlite3_context* context, int, sqlite3_value** args) {
    QDate a, b;
    if (!readDate(args[0], a) || !readDate(args[1], b))
        return sqlite3_result_null(context);
    sqlite3_result_int64(context, a.daysTo(b));
}

// Part selects the year (0), month (1) or day (2) at compile time.
template <int Part> void datePart(sqlite3_context* context, int, sqlite3_value** args) {
    QDate d;
    if (!readDate(args[0], d))
        return sqlite3_result_null(context);
    sqlite3_result_int(context, Part == 0 ? d.year() : Part == 1 ? d.month() : d.day());
}

// Cuts to midnight in the stored layout, as date_trunc('day', d) does in the PostgreSQL version.
void dateOnly(sqlite3_context* context, int, sqlite3_value** args) {
    QDate d;
    if (!readDate(args[0], d))
        return sqlite3_result_null(context);
    resultText(context, dateText(d));
}

void dateAsText(sqlite3_context* context, int, sqlite3_value** args) {
    QDate d;
    if (!readDate(args[0], d))
        return sqlite3_result_null(context);
    // A valid date's first ten characters are already its text.
    sqlite3_result_text(context, reinterpret_cast<const char*>(sqlite3_value_text(args[0])), 10,
                        SQLITE_TRANSIENT);
}

// Compares two UTF-8 texts by their case-folded code points. ASCII goes the
// fast way; from the first other byte on, the rest is folded in full, so that
// "émile" equals "Émile" as it does under PostgreSQL's CITEXT. Texts without
// cased letters beyond ASCII order exactly as under SQLite's own NOCASE, so
// indexes built before keep their order.
int foldedCompare(void*, int sizeA, const void* dataA, int sizeB, const void* dataB) {
    const auto* a = static_cast<const unsigned char*>(dataA);
    const auto* b = static_cast<const unsigned char*>(dataB);
    const int common = std::min(sizeA, sizeB);
    int i = 0;
    for (; i < common; ++i) {
        unsigned ca = a[i], cb = b[i];
        // A byte with the high bit set belongs to a multibyte UTF-8 character, so the ASCII path
        // stops at the first such byte in either text.
        if ((ca | cb) & 0x80)
            break;
        if (ca >= 'A' && ca <= 'Z')
            ca += 32;
        if (cb >= 'A' && cb <= 'Z')
            cb += 32;
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // All common bytes matched as ASCII: the shorter text sorts first.
    if (i == common)
        return sizeA == sizeB ? 0 : (sizeA < sizeB ? -1 : 1);
    // Decoding from i starts on a character boundary, because every byte before it was ASCII.
    const QList<uint> restA =
        QString::fromUtf8(reinterpret_cast<const char*>(a + i), sizeA - i).toCaseFolded().toUcs4();
    const QList<uint> restB =
        QString::fromUtf8(reinterpret_cast<const char*>(b + i), sizeB - i).toCaseFolded().toUcs4();
    const qsizetype n = std::min(restA.size(), restB.size());
    // Compares case-folded code points, so É and é fold to the same value and "Émile" equals
    // "émile".
    for (qsizetype k = 0; k < n; ++k) {
        if (restA[k] != restB[k])
            return restA[k] < restB[k] ? -1 : 1;
    }
    return restA.size() == restB.size() ? 0 : (restA.size() < restB.size() ? -1 : 1);
}

// Unlike the other functions, this parses the whole text through parseDateTime, so the time of day
// is kept and the "T" form is accepted; the day count is read as a 64-bit integer.
void addDays(sqlite3_context* context, int, sqlite3_value** args) {
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const QDateTime when = parseDateTime(
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(args[0]))));
    if (!when.isValid())
        return sqlite3_result_null(context);
    resultText(context, dateTimeText(when.addDays(sqlite3_value_int64(args[1]))));
}

} // namespace

bool registerSqliteFunctions(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // Works only on Qt's SQLite driver, whose handle carries the type name sqlite3*; any other
    // driver gets false with nothing registered.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.data());
    // The handle is null when the connection is not open.
    if (!raw)
        return false;
    struct Function {
        const char* name;
        int arity;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    const Function functions[] = {
        {"DaysBetween", 2, daysBetween}, {"YearOf", 1, datePart<0>}, {"MonthOf", 1, datePart<1>},
        {"DayOf", 1, datePart<2>},       {"DateOnly", 1, dateOnly},  {"DateText", 1, dateAsText},
        {"AddDays", 2, addDays},
    };
    for (const Function& f : functions) {
        // SQLITE_DETERMINISTIC lets SQLite use these in indexes and fold constant calls; the first
        // failure returns false and leaves the functions already registered in place.
        if (sqlite3_create_function_v2(raw, f.name, f.arity, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       nullptr, f.call, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    // Replaces the built-in NOCASE, which folds ASCII letters only.
    return sqlite3_create_collation_v2(raw, "NOCASE", SQLITE_UTF8, nullptr, foldedCompare,
                                       nullptr) == SQLITE_OK;
}

// Gives a PostgreSQL database the functions the SQLite side registers; CREATE OR REPLACE and IF
// NOT EXISTS let the list run again, and citext supplies the CITEXT type translateSchema writes.
QStringList postgresPrelude() {
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION DaysBetween(a TIMESTAMP, b TIMESTAMP) RETURNS INTEGER "
            "AS $$ SELECT CAST(b AS DATE) - CAST(a AS DATE) $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION YearOf(d TIMESTAMP) RETURNS INTEGER "
            "AS $$ SELECT CAST(EXTRACT(YEAR FROM d) AS INTEGER) $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION MonthOf(d TIMESTAMP) RETURNS INTEGER "
            "AS $$ SELECT CAST(EXTRACT(MONTH FROM d) AS INTEGER) $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION DayOf(d TIMESTAMP) RETURNS INTEGER "
            "AS $$ SELECT CAST(EXTRACT(DAY FROM d) AS INTEGER) $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral("CREATE OR REPLACE FUNCTION DateOnly(d TIMESTAMP) RETURNS TIMESTAMP(0) "
                       "AS $$ SELECT date_trunc('day', d) $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral("CREATE OR REPLACE FUNCTION DateText(d TIMESTAMP) RETURNS TEXT "
                       "AS $$ SELECT to_char(d, 'YYYY-MM-DD') $$ LANGUAGE SQL IMMUTABLE"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION AddDays(d TIMESTAMP, n INTEGER) RETURNS TIMESTAMP(0) "
            "AS $$ SELECT d + n * INTERVAL '1 day' $$ LANGUAGE SQL IMMUTABLE"),
    };
}

} // namespace SqlDialect
