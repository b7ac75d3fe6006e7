#include "core/maintenance/PostgresRestore.h"

#include "core/maintenance/ArchiveText.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PostgresCopyIn.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/StatementBatch.h"
#include "core/schema/AccountSetSchema.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <tuple>

namespace PostgresRestore {

namespace {

ItemColumn& itemColumnRule() {
    static ItemColumn rule;
    return rule;
}

// The sheets that carry one column per wage item.
const char* const SheetTables[] = {"tabsalary", "tabsalerptsub", "tabsalaryex"};

// How many left-out entries one log line names.
constexpr int NamedLeftOut = 60;

// PostgreSQL keeps a name to its first 63 bytes, whole characters.
QString catalogName(const QString& name) {
    QString out;
    qsizetype bytes = 0;
    for (const char32_t code : name.toUcs4()) {
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes > 63)
            break;
        out += QString::fromUcs4(&code, 1);
    }
    return out;
}

// What the program's schema makes, by kind.
struct ProgramSchema {
    QMap<QString, QString> tables;        // catalog name -> CREATE TABLE
    QList<QPair<QString, QString>> views; // catalog name, CREATE VIEW; in the script's order
    QStringList functions;                // the prelude and the functions the views use
    QSet<QString> derived;                // the totals the set check fills, and the mark
};

ProgramSchema programSchema() {
    static const QRegularExpression table(QStringLiteral("^\\s*CREATE TABLE (\\w+) \\("));
    static const QRegularExpression view(QStringLiteral("^\\s*CREATE VIEW (\\w+)"));
    static const QRegularExpression totals(
        QStringLiteral("^\\s*CREATE TABLE IF NOT EXISTS (\\w+)"));
    static const QRegularExpression function(
        QStringLiteral("^\\s*CREATE (EXTENSION|OR REPLACE FUNCTION) "));
    ProgramSchema schema;
    // Tables made by "IF NOT EXISTS" are totals the set check fills from the
    // ledger, like its triggers, statistics and indexes: left to it.
    for (const QString& statement : AccountSetSchema::statements(Backend::PostgreSQL)) {
        if (const auto m = table.match(statement); m.hasMatch())
            schema.tables.insert(m.captured(1).toLower(), statement);
        else if (const auto v = view.match(statement); v.hasMatch())
            schema.views.append({v.captured(1).toLower(), statement});
        else if (const auto t = totals.match(statement); t.hasMatch())
            schema.derived.insert(t.captured(1).toLower());
        else if (function.match(statement).hasMatch())
            schema.functions << statement;
    }
    // The mark is never taken from a file: the set check makes it.
    schema.tables.remove(QStringLiteral("tabschemalevel"));
    schema.derived.insert(QStringLiteral("tabschemalevel"));
    return schema;
}

// Drops everything the set holds in its schema, save what belongs to an
// extension (CITEXT's type and functions).
void dropSetObjects(DbConnection& connection, StatementBatch& batch) {
    if (!batch.ok())
        return;
    // Neither what belongs to an extension nor what belongs to another object
    // (an identity column's sequence goes with its table).
    const QString ownObject =
        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.objid = %1 AND "
                       "d.deptype IN ('e', 'i'))");
    const QString list =
        QStringLiteral("SELECT k, n FROM (SELECT CASE c.relkind WHEN 'v' THEN 1 WHEN 'm' THEN 1 "
                       "WHEN 'S' THEN 3 ELSE 2 END AS o, CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN "
                       "'m' THEN 'MATERIALIZED VIEW' WHEN 'S' THEN 'SEQUENCE' WHEN 'f' THEN "
                       "'FOREIGN TABLE' ELSE 'TABLE' END AS k, CAST(CAST(c.oid AS regclass) AS "
                       "TEXT) AS n FROM pg_class c WHERE c.relnamespace = "
                       "to_regnamespace(current_schema()) AND c.relkind IN ('r', 'p', 'v', 'm', "
                       "'S', 'f')") +
        ownObject.arg(QStringLiteral("c.oid")) +
        QStringLiteral(" UNION ALL SELECT 4, CASE p.prokind WHEN 'p' THEN 'PROCEDURE' WHEN 'a' "
                       "THEN 'AGGREGATE' ELSE 'FUNCTION' END, CAST(CAST(p.oid AS regprocedure) AS "
                       "TEXT) FROM pg_proc p WHERE p.pronamespace = "
                       "to_regnamespace(current_schema())") +
        ownObject.arg(QStringLiteral("p.oid")) +
        QStringLiteral(" UNION ALL SELECT 5, 'TYPE', CAST(CAST(t.oid AS regtype) AS TEXT) FROM "
                       "pg_type t LEFT JOIN pg_class r ON r.oid = t.typrelid WHERE "
                       "t.typnamespace = to_regnamespace(current_schema()) AND (t.typtype IN "
                       "('d', 'e', 'r') OR (t.typtype = 'c' AND r.relkind = 'c'))") +
        ownObject.arg(QStringLiteral("t.oid")) + QStringLiteral(") objects ORDER BY o");
    QStringList drops;
    {
        DataQuery query(connection);
        if (!query.run(list, {}, 1)) {
            batch.fail(query.lastErrorText());
            return;
        }
        // The names come from the set's own catalogue, quoted by the server.
        for (; !query.eof(); query.next())
            drops
                << QStringLiteral("DROP %1 IF EXISTS %2 CASCADE").arg(query.text(0), query.text(1));
    }
    for (const QString& drop : drops)
        batch.run(drop);
}

// The columns of the set's tables, in their order, by table.
QHash<QString, QStringList> tableColumns(DbConnection& connection, StatementBatch& batch) {
    QHash<QString, QStringList> columns;
    if (!batch.ok())
        return columns;
    DataQuery query(connection);
    if (!query.run(QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class "
                                  "c ON c.oid = a.attrelid WHERE c.relnamespace = "
                                  "to_regnamespace(current_schema()) AND c.relkind = 'r' AND "
                                  "a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, "
                                  "a.attnum"),
                   {}, 1)) {
        batch.fail(query.lastErrorText());
        return columns;
    }
    for (; !query.eof(); query.next())
        columns[query.text(0)] << query.text(1);
    return columns;
}

QList<QByteArrayView> fieldsOf(QByteArrayView line) {
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i)
        if (i == line.size() || line.at(i) == '\t') {
            fields << line.sliced(start, i - start);
            start = i + 1;
        }
    return fields;
}

template <typename Each>
void eachLine(const QByteArray& text, const ArchiveText::TableRows& rows, Each each) {
    qsizetype at = rows.begin;
    while (at < rows.end) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0 || end > rows.end)
            end = rows.end;
        each(QByteArrayView(text.constData() + at, end - at));
        at = end + 1;
    }
}

// The wage items of the file's TabSalDefine, in ID order: name and type.
QList<QPair<QString, int>> fileItems(const QByteArray& text, const ArchiveText::TableRows* rows) {
    QList<QPair<QString, int>> items;
    if (!rows)
        return items;
    const int id = int(rows->columns.indexOf(QStringLiteral("id")));
    const int name = int(rows->columns.indexOf(QStringLiteral("fldname")));
    const int type = int(rows->columns.indexOf(QStringLiteral("fldtype")));
    if (name < 0)
        return items;
    QList<std::tuple<qint64, QString, int>> read;
    eachLine(text, *rows, [&](QByteArrayView line) {
        const QList<QByteArrayView> fields = fieldsOf(line);
        if (fields.size() != rows->columns.size())
            return;
        read.append({id < 0 ? 0 : ArchiveText::fieldValue(fields.at(id)).toLongLong(),
                     ArchiveText::fieldValue(fields.at(name)),
                     type < 0 ? 0 : ArchiveText::fieldValue(fields.at(type)).toInt()});
    });
    std::stable_sort(read.begin(), read.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    for (const auto& [key, itemName, itemType] : read)
        items.append({itemName, itemType});
    return items;
}

// Each wage item the editor would make gets its column on every sheet, as the
// editor makes it; one whose column a sheet already has (its own columns, an
// item before it of the same column) gets none.
void addItemColumns(DbConnection& connection, StatementBatch& batch,
                    const QList<QPair<QString, int>>& items, QHash<QString, QStringList>& columns,
                    QStringList* leftOut) {
    const ItemColumn& rule = itemColumnRule();
    for (const auto& [name, type] : items) {
        const QString definition = rule ? rule(name, type, connection) : QString();
        if (definition.isEmpty()) {
            *leftOut << QStringLiteral("wage item column ") + name;
            continue;
        }
        const QString column = catalogName(name.toLower());
        for (const char* sheet : SheetTables) {
            const QString table = QString::fromLatin1(sheet);
            if (!columns.contains(table) || columns.value(table).contains(column))
                continue;
            batch.run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") +
                      definition);
            columns[table] << column;
        }
    }
}

constexpr qsizetype CopyPiece = 1 << 20;

// The file's rows of one table into the columns both name; the file's other
// columns are left out.
bool copyRows(DbConnection& connection, const QByteArray& text, const ArchiveText::TableRows& rows,
              const QStringList& programColumns, QString* why) {
    if (rows.begin >= rows.end)
        return true;
    QList<int> kept;
    QStringList names;
    for (int i = 0; i < rows.columns.size(); ++i)
        if (programColumns.contains(rows.columns.at(i))) {
            kept << i;
            names << AccountSetSchema::quotedIdentifier(rows.columns.at(i));
        }
    if (kept.isEmpty())
        return true;
    PostgresCopyIn copy(connection);
    if (!copy.start(AccountSetSchema::quotedIdentifier(rows.name), names, why))
        return false;
    bool sent = true;
    if (kept.size() == rows.columns.size()) {
        for (qsizetype at = rows.begin; sent && at < rows.end; at += CopyPiece)
            sent = copy.put(
                QByteArray::fromRawData(text.constData() + at, qMin(CopyPiece, rows.end - at)),
                why);
    } else {
        QByteArray piece;
        eachLine(text, rows, [&](QByteArrayView line) {
            if (!sent)
                return;
            const QList<QByteArrayView> fields = fieldsOf(line);
            // Refused here as the server refuses it in a whole row: cut to
            // the kept columns, a row of another width would look whole.
            if (fields.size() != rows.columns.size()) {
                *why = QStringLiteral("a row of %1 fields for %2 columns")
                           .arg(fields.size())
                           .arg(rows.columns.size());
                sent = false;
                return;
            }
            for (int k = 0; k < kept.size(); ++k) {
                if (k > 0)
                    piece += '\t';
                piece += fields.at(kept.at(k));
            }
            piece += '\n';
            if (piece.size() >= CopyPiece) {
                sent = copy.put(piece, why);
                piece.clear();
            }
        });
        if (sent && !piece.isEmpty())
            sent = copy.put(piece, why);
    }
    if (!sent) {
        QString ignored;
        copy.finish(&ignored);
        return false;
    }
    return copy.finish(why);
}

// The positions of the file's sequences that are the program's identity
// counters; the others are left out.
void placeSequences(DbConnection& connection, StatementBatch& batch,
                    const QList<ArchiveText::SequencePosition>& positions, QStringList* leftOut) {
    QHash<QString, QString> own; // sequence name -> its qualified name
    {
        DataQuery query(connection);
        if (!query.run(QStringLiteral("SELECT c.relname, CAST(CAST(c.oid AS regclass) AS TEXT) "
                                      "FROM pg_class c WHERE c.relkind = 'S' AND "
                                      "c.relnamespace = to_regnamespace(current_schema())"),
                       {}, 1)) {
            batch.fail(query.lastErrorText());
            return;
        }
        for (; !query.eof(); query.next())
            own.insert(query.text(0), query.text(1));
    }
    for (const ArchiveText::SequencePosition& position : positions) {
        const bool ours =
            (position.schema.isEmpty() || position.schema == QLatin1String("public")) &&
            own.contains(position.name);
        if (!ours) {
            *leftOut << QStringLiteral("sequence position ") + position.name;
            continue;
        }
        batch.value(QStringLiteral("SELECT setval(CAST(? AS regclass), ?, ? = 1)"),
                    {own.value(position.name), position.value, position.called ? 1 : 0});
    }
}

void makeViews(StatementBatch& batch, const ProgramSchema& schema) {
    for (const auto& [name, statement] : schema.views) {
        const QVariant held = batch.value(
            QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE oid = to_regclass(?)"), {name});
        if (batch.ok() && held.toInt() == 0)
            batch.run(statement);
    }
}

// The names the set holds once restored: an entry of the file's list bearing
// one is the program's own.
QSet<QString> heldNames(DbConnection& connection) {
    QSet<QString> names;
    DataQuery query(connection);
    if (!query.run(QStringLiteral(
                       "SELECT relname FROM pg_class WHERE relnamespace = "
                       "to_regnamespace(current_schema()) UNION SELECT proname FROM pg_proc WHERE "
                       "pronamespace = to_regnamespace(current_schema()) UNION SELECT tgname FROM "
                       "pg_trigger UNION SELECT conname FROM pg_constraint WHERE connamespace = "
                       "to_regnamespace(current_schema()) UNION SELECT stxname FROM "
                       "pg_statistic_ext UNION SELECT extname FROM pg_extension UNION SELECT "
                       "current_schema()"),
                   {}, 1))
        return names;
    for (; !query.eof(); query.next())
        names.insert(query.text(0));
    return names;
}

QStringList foreignEntries(DbConnection& connection, const QByteArray& list,
                           const QSet<QString>& takenTables) {
    static const QSet<QString> setup{QStringLiteral("ENCODING"), QStringLiteral("STDSTRINGS"),
                                     QStringLiteral("SEARCHPATH")};
    const QSet<QString> held = heldNames(connection);
    QStringList foreign;
    for (const ArchiveText::Entry& entry : ArchiveText::readList(list)) {
        if (setup.contains(entry.kind))
            continue;
        const QString name = entry.objectName();
        const bool table =
            entry.kind == QLatin1String("TABLE") || entry.kind == QLatin1String("TABLE DATA");
        if (table ? takenTables.contains(entry.tag) : held.contains(name))
            continue;
        foreign << entry.shown();
    }
    return foreign;
}

void logLeftOut(const QStringList& leftOut) {
    if (leftOut.isEmpty())
        return;
    QString line = QStringLiteral("F: restore: not taken from the backup (not the program's): ") +
                   leftOut.mid(0, NamedLeftOut).join(QStringLiteral("; "));
    if (leftOut.size() > NamedLeftOut)
        line += QStringLiteral("; and %1 more").arg(leftOut.size() - NamedLeftOut);
    AppendLine(TdmPublic::errorLogPath(), line);
}

} // namespace

void setItemColumn(ItemColumn rule) {
    itemColumnRule() = std::move(rule);
}

bool restore(DbConnection& connection, const QByteArray& data, const QByteArray& list,
             QString* why) {
    ArchiveText::DataSection section;
    if (!ArchiveText::readData(data, &section, why))
        return false;
    const ProgramSchema schema = programSchema();
    // The program's tables the file holds rows of, each once.
    QMap<QString, const ArchiveText::TableRows*> taken;
    QSet<QString> takenNames = schema.derived;
    QStringList leftOut;
    for (const ArchiveText::TableRows& rows : section.tables) {
        const bool ownSchema = rows.schema.isEmpty() || rows.schema == QLatin1String("public");
        if (!ownSchema || !schema.tables.contains(rows.name)) {
            if (ownSchema && schema.derived.contains(rows.name))
                continue;
            leftOut << QStringLiteral("rows of ") +
                           (rows.schema.isEmpty() ? QString() : rows.schema + QLatin1Char('.')) +
                           rows.name;
            continue;
        }
        if (taken.contains(rows.name)) {
            *why = QStringLiteral("the backup holds the rows of ") + rows.name +
                   QStringLiteral(" twice");
            return false;
        }
        taken.insert(rows.name, &rows);
        takenNames.insert(rows.name);
    }

    TransactionGuard guard(connection);
    StatementBatch batch(connection);
    if (!guard.begun())
        batch.fail(connection.lastErrorText());
    // Other clerks were sent away: a lock one keeps after all fails the
    // restore after a minute instead of holding it.
    batch.run(QStringLiteral("SET LOCAL lock_timeout = 60000"));
    dropSetObjects(connection, batch);
    for (const QString& statement : schema.functions)
        batch.run(statement);
    // A table the file lacks is one an earlier version did not have: the set
    // check makes those it knows, as for a set of that version.
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        batch.run(schema.tables.value(it.key()));
    QHash<QString, QStringList> columns = tableColumns(connection, batch);
    if (batch.ok())
        addItemColumns(connection, batch,
                       fileItems(data, taken.value(QStringLiteral("tabsaldefine"))), columns,
                       &leftOut);
    for (auto it = taken.cbegin(); it != taken.cend() && batch.ok(); ++it) {
        const ArchiveText::TableRows& rows = *it.value();
        // A column the file lacks is one an earlier version did not have:
        // dropped, the set check adds it and fills it as it does for a set
        // of that version.
        QStringList present;
        for (const QString& column : columns.value(it.key())) {
            if (rows.columns.contains(column))
                present << column;
            else
                batch.run(
                    QStringLiteral("ALTER TABLE ") + AccountSetSchema::quotedIdentifier(it.key()) +
                    QStringLiteral(" DROP COLUMN ") + AccountSetSchema::quotedIdentifier(column));
        }
        for (const QString& column : rows.columns)
            if (!present.contains(column))
                leftOut << QStringLiteral("column ") + it.key() + QLatin1Char('.') + column;
        if (!batch.ok())
            break;
        QString refused;
        if (!copyRows(connection, data, rows, present, &refused)) {
            connection.markFailed();
            batch.fail(QStringLiteral("rows of ") + it.key() + QStringLiteral(": ") + refused);
        }
    }
    if (batch.ok())
        placeSequences(connection, batch, section.sequences, &leftOut);
    QString reason;
    if (batch.ok() && !AccountSetSchema::upgrade(connection, &reason))
        batch.fail(QStringLiteral("cannot bring the restored data up to date: ") + reason);
    if (batch.ok())
        makeViews(batch, schema);
    if (batch.ok())
        leftOut << foreignEntries(connection, list, takenNames);
    if (batch.ok() && !guard.commit())
        batch.fail(connection.lastErrorText());
    if (!batch.ok()) {
        *why = batch.error();
        return false;
    }
    logLeftOut(leftOut);
    return true;
}

} // namespace PostgresRestore
