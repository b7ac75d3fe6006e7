/*
 * Places exchange files on disk and answers schema questions from the SQLite form of the
 * account-set schema script. The script is split once into one CREATE TABLE statement per
 * lowercased table name. A second, lazily built map parses those statements into column types,
 * which columnType, schemaColumns and uniqueBy read. ensureTemplate builds a kind's empty template
 * from the same statements the first time it is missing. The template also gets the marker table
 * and the indexes the line walks read through.
 */
#include "exchange/ExchangeFiles.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/schema/AccountSetSchema.h"
#include "exchange/ExchangeSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace ExchangeFiles {
namespace {

// table -> statement that creates it, from the SQLite form of the schema script.
const QHash<QString, QString>& createStatements() {
    // Built once on first use. Statements not starting with CREATE TABLE, such as indexes, are
    // left out, and a table declared twice keeps the later statement.
    static const QHash<QString, QString> statements = [] {
        QHash<QString, QString> out;
        static const QRegularExpression head(QStringLiteral("^\\s*CREATE TABLE\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite)) {
            const auto match = head.match(statement);
            if (match.hasMatch())
                out.insert(match.captured(1).toLower(), statement);
        }
        return out;
    }();
    return statements;
}

using TypeMap = QHash<QString, QHash<QString, ColumnType>>;

// Reads the type word as captured: VARCHAR(20) gives Text, and NUMERIC(18, where the capture stops
// at a comma, still gives Number. DATE, BLOB and any unlisted word give Other.
ColumnType typeOfWord(const QString& word) {
    const QString w = word.toUpper();
    if (w.startsWith(QLatin1String("INTEGER")) || w == QLatin1String("SMALLINT") ||
        w == QLatin1String("BIGINT"))
        return ColumnType::Integer;
    if (w.startsWith(QLatin1String("NUMERIC")) || w.startsWith(QLatin1String("DOUBLE")) ||
        w == QLatin1String("REAL"))
        return ColumnType::Number;
    if (w.startsWith(QLatin1String("VARCHAR")) || w == QLatin1String("TEXT"))
        return ColumnType::Text;
    if (w == QLatin1String("DATETIME"))
        return ColumnType::DateTime;
    return ColumnType::Other;
}

const TypeMap& types() {
    static const TypeMap map = [] {
        TypeMap out;
        // Each indented line whose first two words are a name and a word starting with letters
        // becomes a column, keyed in lowercase.
        static const QRegularExpression line(QStringLiteral("^\\s+(\\w+)\\s+([A-Za-z]+[^\\s,]*)"),
                                             QRegularExpression::MultilineOption);
        for (auto it = createStatements().begin(); it != createStatements().end(); ++it) {
            QHash<QString, ColumnType>& columns = out[it.key()];
            for (auto m = line.globalMatch(it.value()); m.hasNext();) {
                const auto match = m.next();
                columns.insert(match.captured(1).toLower(), typeOfWord(match.captured(2)));
            }
        }
        return out;
    }();
    return map;
}

} // namespace

QString uploadFolder() {
    return AppFolder() + QStringLiteral("UpLoadFiles");
}

QString downloadFolder() {
    return AppFolder() + QStringLiteral("DownLoadFiles");
}

QString templatePath(FileKind kind) {
    return AppFolder() + (kind == FileKind::Business ? QStringLiteral("RADIZADB/upload.db")
                                                     : QStringLiteral("RADIZADB/BaseTable.db"));
}

QString dialogFilter() {
    return QStringLiteral("上传文件 (*.db)");
}

// A two-digit year, month and day joined by dashes, then .db.
QString proposedName(const QDate& day) {
    return day.toString(QStringLiteral("yy-MM-dd")) + QStringLiteral(".db");
}

// True when the folder is already there or could be made along with its parents.
bool ensureFolder(const QString& path) {
    return QFileInfo(path).isDir() || QDir().mkpath(path);
}

QString kindText(FileKind kind) {
    return kind == FileKind::Business ? QStringLiteral("business") : QStringLiteral("base");
}

QStringList tablesOf(FileKind kind) {
    QStringList tables;
    // Business files hold the masters, then each kind's header and line table, then the stock
    // lines.
    if (kind == FileKind::Business) {
        for (const auto& master : ExchangeSteps::businessMasters())
            tables << master.table;
        for (const auto& document : ExchangeSteps::documentKinds()) {
            tables << document.header;
            if (!document.subTable.isEmpty())
                tables << document.subTable;
        }
        tables << QStringLiteral("TabStoreDuct");
    } else {
        for (const auto& table : ExchangeSteps::baseTables())
            tables << table.table;
    }
    return tables;
}

bool ensureTemplate(FileKind kind, QString* error) {
    const QString path = templatePath(kind);
    // An existing template is used as it is and never rebuilt.
    if (QFileInfo(path).isFile())
        return true;
    // Every failure removes the partial file, so the next call starts over.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        QFile::remove(path + QStringLiteral(".part"));
        return false;
    };
    if (!ensureFolder(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("cannot make ") + QFileInfo(path).absolutePath());
    const QString part = path + QStringLiteral(".part");
    // A .part left by an earlier failed run is dropped before building into it.
    QFile::remove(part);
    {
        DbConnection file(QStringLiteral("exchange_template"));
        ConnectionParams params;
        params.backend = Backend::SQLite;
        params.database = part;
        if (!file.open(params, DbConnection::OpenMode::CreateIfMissing))
            return fail(file.lastErrorText());
        DataQuery query(file);
        QStringList statements;
        for (const QString& table : tablesOf(kind))
            statements << createStatements().value(table.toLower());
        // The indexes the copy engine reads lines through.
        if (kind == FileKind::Business) {
            statements << QStringLiteral(
                "CREATE INDEX ExchangeDuctSerial ON TabStoreDuct (WholeNo)");
            for (const auto& document : ExchangeSteps::documentKinds())
                if (!document.subTable.isEmpty())
                    statements << QStringLiteral("CREATE INDEX Exchange") + document.subTable +
                                      QStringLiteral(" ON ") + document.subTable +
                                      QStringLiteral(" (") + document.subLink + QStringLiteral(")");
        }
        statements << QStringLiteral("CREATE TABLE ") + MarkerTable +
                          QStringLiteral(" (Kind TEXT, SchemaVersion INTEGER, FromDate TEXT, "
                                         "ToDate TEXT)");
        for (const QString& statement : statements)
            if (statement.isEmpty() || !query.run(statement, {}, 0)) {
                const QString why = query.lastErrorText();
                file.close();
                return fail(why);
            }
        file.close();
    }
    // SQLite may leave these beside the database; they are removed so only the finished file is
    // renamed into place.
    QFile::remove(part + QStringLiteral("-wal"));
    QFile::remove(part + QStringLiteral("-shm"));
    // QFile::rename does not overwrite; the target was found absent above.
    if (!QFile::rename(part, path))
        return fail(QStringLiteral("cannot write ") + path);
    return true;
}

// Looked up without regard to case; Other for an unknown table or column.
ColumnType columnType(const QString& table, const QString& column) {
    return types().value(table.toLower()).value(column.toLower(), ColumnType::Other);
}

// Lowercased names, in no set order.
QStringList schemaColumns(const QString& table) {
    return types().value(table.toLower()).keys();
}

// True when the column carries PRIMARY KEY on its own line, or when the table's key is that column
// alone. PRIMARY KEY (ID) counts; PRIMARY KEY (ID, Line) does not.
bool uniqueBy(const QString& table, const QString& column) {
    const QString statement = createStatements().value(table.toLower());
    const QString name = QRegularExpression::escape(column);
    const QRegularExpression own(
        QStringLiteral("^\\s+") + name + QStringLiteral("\\s[^\\n]*PRIMARY KEY"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression whole(QStringLiteral("PRIMARY KEY\\s*\\(\\s*") + name +
                                       QStringLiteral("\\s*\\)"),
                                   QRegularExpression::CaseInsensitiveOption);
    return statement.contains(own) || statement.contains(whole);
}

// Names are lowercased. The result is empty both when the table is absent and when the query
// fails.
QStringList fileColumns(DbConnection& file, const QString& table) {
    QStringList columns;
    DataQuery query(file);
    if (!query.run(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, 1))
        return columns;
    for (; !query.eof(); query.next())
        columns << query.text(0).toLower();
    return columns;
}

QString missingColumn(const QString& table, const QString& column) {
    return QStringLiteral("文件的表 ") + table + QStringLiteral(" 缺少列 ") + column;
}

QString unreadable(const QString& table) {
    return QStringLiteral("文件已损坏：表 ") + table + QStringLiteral(" 的定义有误，不能读取");
}

QString damagedMarker() {
    return QStringLiteral("文件已损坏：交换文件的标记有误，请重新获取此文件");
}

QString damagedDigestRecord() {
    return QStringLiteral("文件已损坏：文件校验码的记录有误，请重新获取此文件");
}

} // namespace ExchangeFiles
