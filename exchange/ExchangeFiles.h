#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

class DbConnection;

// Where exchange files live and what they are: SQLite files holding the
// tables the copy engines write, under the schema script's definitions, plus
// a marker table saying which engine made the file, under which schema
// version and for which date range.
namespace ExchangeFiles {

enum class FileKind { Business, Base };

inline constexpr int SchemaVersion = 1;
inline const QString MarkerTable = QStringLiteral("ExchangeInfo");

QString uploadFolder();   // data folder + "UpLoadFiles"
QString downloadFolder(); // data folder + "DownLoadFiles"
QString templatePath(FileKind kind);
// The open and save dialogs' filter ("上传文件|*.db").
QString dialogFilter();
// "yy-mm-dd.db" for the day.
QString proposedName(const QDate& day);
// Makes the folder when missing; false when it cannot be made.
bool ensureFolder(const QString& path);

// The tables a file of the kind holds.
QStringList tablesOf(FileKind kind);
QString kindText(FileKind kind);

// Builds the template of the kind when it is missing; false (with the reason)
// when it cannot be made.
bool ensureTemplate(FileKind kind, QString* error = nullptr);

// The column types of the schema script, by lower-case table and column name.
enum class ColumnType { Integer, Number, Text, DateTime, Other };
ColumnType columnType(const QString& table, const QString& column);

// The columns the schema script gives a table of the set, lower case.
QStringList schemaColumns(const QString& table);
// Whether the schema keeps a table's rows unique by the column (its primary key).
bool uniqueBy(const QString& table, const QString& column);

// The columns of a table in an open file, lower case; empty when the table is absent.
QStringList fileColumns(DbConnection& file, const QString& table);

// What a refusal says of a file's table that lacks a column the import
// reads, and of one whose definition is damaged so that it cannot be read.
QString missingColumn(const QString& table, const QString& column);
QString unreadable(const QString& table);
// What a refusal says of a file whose marker or digest record is not of the
// form the program writes.
QString damagedMarker();
QString damagedDigestRecord();

} // namespace ExchangeFiles
