#pragma once

#include "core/platform/ConnectionParams.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

// The one portable dialect: statements are written once and run unchanged on
// SQLite and PostgreSQL. This unit holds what differs between the two and is
// applied by the data module, never by windows.
namespace SqlDialect {

// The fixed text form of a date-time in the database and in bound values.
inline constexpr const char* DateTimeFormat = "yyyy-MM-dd HH:mm:ss";
QString dateTimeText(const QDateTime& value);
QString dateText(const QDate& value); // "yyyy-MM-dd 00:00:00": a date is midnight of its day
// Reads a stored date-time in any of the forms a backend hands back.
QDateTime parseDateTime(const QVariant& value);
// Whether a value read from a list is a date: a date or date-time value
// (PostgreSQL) or text in exactly the stored form (SQLite). Invalid otherwise.
QDateTime storedDateTime(const QVariant& value);

// Converts a value a caller binds into what the backend's driver takes:
// Money becomes exact decimal text (PostgreSQL) or a double (SQLite, whose
// NUMERIC columns are REAL); dates become the fixed text form.
QVariant bindable(const QVariant& value, Backend backend);

// The table a writing statement names and the column its `marker`-th "?"
// (from 0) goes to: a place in an INSERT's VALUES list, or "column = ?".
// Empty parts when the statement does not say.
struct MarkedColumn {
    QString table;
    QString column;
};
MarkedColumn markedColumn(const QString& statement, int marker);

// A LIKE pattern matching text that contains `text` literally; use it as
// "Column LIKE ? ESCAPE '\\'" (the same on both backends).
QString containsPattern(const QString& text);
QString startsWithPattern(const QString& text);
// The user's own whole pattern: % and _ stay wildcards, only the backslash is
// escaped, so a typed backslash matches itself under the same ESCAPE clause.
QString wholePattern(const QString& text);

// Replaces the schema's type words with the backend's types:
//   {money} {float} {datetime} {image} {identity} {text(n)} {int64}
// and {nocase}, written after a text expression of a view, with what keeps
// it comparing without case (nothing on PostgreSQL).
QString translateSchema(const QString& script, Backend backend);

// Splits a script into statements at ";" outside quotes, comments and
// dollar-quoted bodies. Empty statements are dropped.
QStringList splitStatements(const QString& script);

// Registers the date functions (DaysBetween, YearOf, MonthOf, DayOf, DateOnly,
// DateText, AddDays) and a NOCASE collation that folds every letter (not only
// ASCII) on an open SQLite connection. PostgreSQL gets them from
// the database prelude instead.
bool registerSqliteFunctions(QSqlDatabase& db);

// The statements that prepare a fresh PostgreSQL database for the dialect:
// case-insensitive text and the date functions.
QStringList postgresPrelude();

} // namespace SqlDialect
