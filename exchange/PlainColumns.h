#pragma once

#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeSteps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class DbConnection;

// Values of an exchange file that the import writes without changing them, or
// by a rule simple enough for SQL: whole numbers, amounts of at most four
// decimals, texts, and dates in the dialect's text form. A file made here
// holds nothing else, so the import checks whole tables by one SQL statement
// on the file and copies them by SQL instead of reading every value into the
// program; a table holding any other value goes the long way, value by value,
// with the reason of a refusal.
namespace PlainColumns {

struct FileColumn {
    QString expression; // the file's column as the statement names it, e.g. "d.SNumber"
    ExchangeSteps::Kind kind;
    ExchangeFiles::ColumnType type;
};

// SQL (SQLite) that is true when the value is plain; empty when the pair of
// kind and destination type has no plain form.
QString condition(const FileColumn& column);
// SQL (SQLite) giving what the import writes for a plain value, as converting
// it value by value would.
QString value(const FileColumn& column);

// What the bulk copy into PostgreSQL writes for an empty value (NULL or empty
// text) of a plain column, in COPY's text form ("\\N" for NULL); a null array
// when an empty value is written as it stands. Every other plain value is
// written as it stands, which is what value() gives for it.
QByteArray emptyCopyText(const FileColumn& column);

// SQLite giving 1 when every column of the row is plain and 0 when one is not,
// through a function of ours that addRowCheck adds to the file's connection
// (the conditions above, evaluated in C instead of by SQLite).
QString rowCheck(const QList<FileColumn>& columns);
bool addRowCheck(DbConnection& file);

// Whether every row of `from` (tables and joins of the file, then a WHERE
// clause) holds only plain values in the columns; nullopt with the reason when
// the file cannot be read.
std::optional<bool> allPlain(DbConnection& file, const QString& from,
                             const QList<FileColumn>& columns, QString* why);

} // namespace PlainColumns
