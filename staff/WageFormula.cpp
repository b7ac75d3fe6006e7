/*
 * Splits a text of wage statements into single statements, screens them, and relates the stored
 * item definitions to the sheet tables' real columns on SQLite or PostgreSQL. `split` cuts the
 * text at semicolons outside strings after dropping "//" comments. `statementAllowed` scans each
 * statement against lists of words, items and operators and then takes `parse`'s refusal; `check`
 * adds `readTypes` and gathers failing lines. `storedItems` reads the item rows and marks each
 * with a fault against the catalogue; `itemNames`, `check` and `rebuildSalaryEx` use only the
 * items without one. `storeStatements` and `storedStatements` keep statements in TabSalCount with
 * quotes encoded.
 */
#include "staff/WageFormula.h"

#include "staff/WageExpression.h"
#include "staff/WageScan.h"
#include "staff/WageTypes.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/widgets/TextInput.h"

#include <QRegularExpression>

#include <optional>

namespace WageFormula {

using namespace Scan;

// Returns the offset of the first "//" outside a string, or -1. `inString` carries the string
// state into and out of the line, and a doubled quote inside a string stays inside it.
int commentStart(const QString& line, bool& inString) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inString) {
            if (c == u'\'') {
                if (i + 1 < line.size() && line.at(i + 1) == u'\'')
                    ++i;
                else
                    inString = false;
            }
        } else if (c == u'\'') {
            inString = true;
        } else if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/') {
            return int(i);
        }
    }
    return -1;
}

Split split(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    Split result;
    QString current;
    QList<int> currentLines;
    bool inString = false;

    for (int number = 0; number < lines.size(); ++number) {
        const QString& line = lines.at(number);
        // The comment scan gets a copy of the state; the string state the next line starts with is
        // restored from it at the end of the line.
        bool scanState = inString;
        const int comment = commentStart(line, scanState);
        const QString code = comment < 0 ? line : line.left(comment);

        // Cut the comment-free part at every ";" outside a string.
        QStringList pieces;
        QList<bool> ended;
        QString piece;
        for (qsizetype i = 0; i < code.size(); ++i) {
            const QChar c = code.at(i);
            piece += c;
            if (inString) {
                if (c == u'\'') {
                    if (i + 1 < code.size() && code.at(i + 1) == u'\'')
                        piece += code.at(++i);
                    else
                        inString = false;
                }
            } else if (c == u'\'') {
                inString = true;
            } else if (c == u';') {
                piece.chop(1);
                pieces << piece;
                ended << true;
                piece.clear();
            }
        }
        pieces << piece;
        ended << false;
        inString = scanState;

        for (int k = 0; k < pieces.size(); ++k) {
            const QString part = pieces.at(k).trimmed();
            if (!part.isEmpty()) {
                // A statement begun at the start of a line gets an extra blank after the prefix,
                // one begun after a ";" on the same line does not; `writtenForm` accepts both.
                // Lines of one statement are joined by a blank, and each line number is recorded
                // once.
                if (current.isEmpty())
                    current = k == 0 ? QString(StatementPrefix + blank() + part)
                                     : QString(StatementPrefix + part);
                else
                    current += blank() + part;
                if (currentLines.isEmpty() || currentLines.last() != number)
                    currentLines << number;
            }
            if (ended.at(k)) {
                if (!current.isEmpty())
                    result.statements << Statement{current, currentLines};
                current.clear();
                currentLines.clear();
            }
        }
    }
    // Empty pieces, as between ";;", make no statement.
    if (!current.isEmpty())
        result.unterminatedLines = currentLines;
    return result;
}

// A text without the prefix comes back unchanged.
QString writtenForm(const QString& statement) {
    if (!statement.startsWith(StatementPrefix))
        return statement;
    const QString written = statement.mid(StatementPrefix.size());
    return written.startsWith(blank()) ? written.mid(blank().size()) : written;
}

// Replaces each single quote with QuoteCode before storing; `decodeQuotes` turns QuoteCode back
// into quotes.
QString encodeQuotes(QString text) {
    return text.replace(QChar(u'\''), QChar(QuoteCode));
}

QString decodeQuotes(QString text) {
    return text.replace(QChar(QuoteCode), QChar(u'\''));
}

// True for a C1 control character (U+0080 to U+009F) or a lone surrogate; a well-formed surrogate
// pair is stepped over as one character.
bool holdsUnseen(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9f)
            return true;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// PostgreSQL's system column names, compared after ASCII lower-casing.
bool systemColumn(const QString& name) {
    static const QSet<QString> columns = {QStringLiteral("oid"),  QStringLiteral("tableoid"),
                                          QStringLiteral("xmin"), QStringLiteral("cmin"),
                                          QStringLiteral("xmax"), QStringLiteral("cmax"),
                                          QStringLiteral("ctid")};
    return columns.contains(asciiLower(name));
}

// An item name must start with a letter or "_", hold only letters, decimal digits and "_", and
// stay within ItemNameLimit. It must also not be a system column, hold no non-ASCII capital, and
// not be in any of the four word lists, compared in ASCII upper case.
bool validItemName(const QString& name) {
    // Anchored at the very end: "$" alone would let a line break follow.
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("[\\p{L}_][\\p{L}\\p{Nd}_]*")));
    if (name.isEmpty() || name.size() > ItemNameLimit || !shape.match(name).hasMatch())
        return false;
    if (systemColumn(name))
        return false;
    // A capital outside ASCII (Ω, Ä, Ａ) names a column the databases never
    // find again under its bare spelling: the column is made lower-case.
    if (name.toLower() != asciiLower(name))
        return false;
    // Because the word lists are checked here, a valid item never matches the function, AS or
    // clause branches that `statementAllowed` tries before items.
    const QString word = asciiUpper(name);
    return !clauseWords().contains(word) && !functionWords().contains(word) &&
           !typeWords().contains(word) && !reservedWords().contains(word);
}

namespace {

// What the statement scanner last read, which decides what may follow.
enum class Seen {
    Start,    // nothing yet: only SET may come
    Clause,   // one of the clause words
    Function, // COALESCE, ROUND, ABS or CAST: only "(" may come
    As,       // only a type word may come
    Type,     // a type word right after AS
    Name,     // an item, bare or quoted
    Number,
    String,
    Operator,
    Open,
    Close,
    Comma,
};

} // namespace

// One left-to-right scan that stops at the first thing it refuses: it puts a message in `why` when
// given and returns false. `last` holds the kind of the previous token and decides what may
// follow. Items are compared after ASCII lower-casing.
bool statementAllowed(const QString& statement, const QStringList& itemNames, QString* why) {
    auto say = [why](const QString& message) {
        if (why)
            *why = message;
        return false;
    };
    auto refuse = [&say](const QString& piece) {
        return say(QStringLiteral("工资算法不能使用“%1”").arg(piece));
    };
    // The limit counts the whole statement, prefix included.
    if (statement.size() > TextLimit)
        return say(QStringLiteral("语句超过%1个字符").arg(TextLimit));
    if (!statement.startsWith(StatementPrefix))
        return refuse(statement.left(StatementPrefix.size()));

    QSet<QString> items;
    for (const QString& name : itemNames)
        items.insert(asciiLower(name));

    const QString text = statement.mid(StatementPrefix.size());
    const qsizetype size = text.size();
    // Control characters are refused anywhere, inside strings too.
    for (const QChar c : text)
        if (isControl(c))
            return refuse(QString(c));
    if (holdsUnseen(text))
        return say(TextInput::ControlMessage);
    Seen last = Seen::Start;
    QString lastWord; // the clause word when `last` is Clause
    // SQLite reads "a IS b" as a comparison PostgreSQL does not know: IS
    // may only test for NULL. 1 after IS, 2 after IS NOT.
    int testingNull = 0;
    const QString isNull = QStringLiteral("IS 后只能是 NULL 或 NOT NULL");
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            ++i;
            continue;
        }
        // "a IS NOT NULL" runs 1, 2, 0. A second NOT, or any other word or sign after IS, is
        // refused.
        if (testingNull != 0) {
            const QString upper =
                wordStartAt(text, i) ? asciiUpper(text.mid(i, wordEnd(text, i) - i)) : QString();
            if (upper == QStringLiteral("NOT") && testingNull == 1)
                testingNull = 2;
            else if (upper == QStringLiteral("NULL"))
                testingNull = 0;
            else
                return say(isNull);
        }
        // A call needs its "(" next and AS its type: nothing else in between.
        if (last == Seen::Function && c != u'(')
            return refuse(text.mid(i, 10));
        if (last == Seen::As && !wordStartAt(text, i))
            return refuse(text.mid(i, 10));
        if (last == Seen::Start && !wordStartAt(text, i))
            return refuse(text.mid(i, 10));
        if (c == u'\'') {
            // A word or a name glued to or standing before a string makes a
            // typed literal or a prefixed string (E'..', X'..', xml '..').
            if (last == Seen::Name || last == Seen::Type || last == Seen::As ||
                wordCharBefore(text, i) || (i > 0 && text.at(i - 1) == u'"'))
                return refuse(text.mid(i > 8 ? i - 8 : 0, 10));
            // A string with no closing quote is refused, quoting the rest of the statement. A
            // doubled quote stays inside the string.
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= size)
                    return refuse(text.mid(i));
                // A server reading strings the old way takes a backslash as
                // an escape and would end the string elsewhere than here.
                if (text.at(j) == u'\\')
                    return refuse(text.mid(i, j + 1 - i));
                if (text.at(j) == u'\'') {
                    if (j + 1 < size && text.at(j + 1) == u'\'')
                        ++j;
                    else
                        break;
                }
            }
            i = j + 1;
            last = Seen::String;
        } else if (c == u'"') {
            // A doubled double quote inside the name stands for one; the name must then be an
            // item, whatever its case in ASCII.
            QString name;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= size)
                    return refuse(text.mid(i));
                if (text.at(j) == u'"') {
                    if (j + 1 < size && text.at(j + 1) == u'"') {
                        name += u'"';
                        ++j;
                    } else {
                        break;
                    }
                } else {
                    name += text.at(j);
                }
            }
            if (!items.contains(asciiLower(name)))
                return say(QStringLiteral("“%1”不是工资项").arg(name));
            i = j + 1;
            last = Seen::Name;
        } else if (isAsciiDigit(c) || (c == u'.' && i + 1 < size && isAsciiDigit(text.at(i + 1)))) {
            qsizetype j = i;
            while (j < size && isAsciiDigit(text.at(j)))
                ++j;
            if (j < size && text.at(j) == u'.') {
                ++j;
                while (j < size && isAsciiDigit(text.at(j)))
                    ++j;
            }
            if (j < size && (wordCharAt(text, j) || text.at(j) == u'.'))
                return refuse(text.mid(i, j + widthAt(text, j) - i));
            i = j;
            last = Seen::Number;
        } else if (wordStartAt(text, i)) {
            const qsizetype j = wordEnd(text, i);
            const QString word = text.mid(i, j - i);
            const QString upper = asciiUpper(word);
            if (last == Seen::Start && upper != QStringLiteral("SET"))
                return refuse(word);
            if (last == Seen::As) {
                if (!typeWords().contains(upper))
                    return refuse(word);
                last = Seen::Type;
            } else if (functionWords().contains(upper)) {
                last = Seen::Function;
            } else if (upper == QStringLiteral("AS")) {
                last = Seen::As;
            } else if (clauseWords().contains(upper)) {
                last = Seen::Clause;
                lastWord = upper;
                if (upper == QStringLiteral("IS"))
                    testingNull = 1;
            } else if (items.contains(asciiLower(word)) && !reservedWords().contains(upper)) {
                last = Seen::Name;
            } else if (reservedWords().contains(upper)) {
                return refuse(word);
            } else {
                return say(QStringLiteral("“%1”不是工资项").arg(word));
            }
            i = j;
        } else if (c == u'(') {
            // A "(" behind a name calls it (an item named like a server
            // function, quoted or not); only the four functions, a type's
            // size and grouping may open one.
            const bool grouping = last == Seen::Operator || last == Seen::Open ||
                                  last == Seen::Comma ||
                                  (last == Seen::Clause && groupingWords().contains(lastWord));
            // Example: "a(1)" with a an item is refused, since a name comes before the "(". The
            // message quotes up to 20 characters before the "(" and the "(" itself.
            if (!grouping && last != Seen::Function && last != Seen::Type)
                return refuse(text.mid(i > 20 ? i - 20 : 0, (i > 20 ? 20 : i) + 1).trimmed());
            ++i;
            last = Seen::Open;
        } else if (c == u')') {
            ++i;
            last = Seen::Close;
        } else if (c == u',') {
            ++i;
            last = Seen::Comma;
        } else if (isOperatorChar(c)) {
            // Comment openers and closers are refused as a pair before the operator is measured.
            const QStringView pair = QStringView(text).mid(i, 2);
            if (pair == u"--" || pair == u"/*" || pair == u"*/")
                return refuse(pair.toString());
            // An operator the type reading does not know (the bitwise ones,
            // "==" that PostgreSQL lacks) would leave what follows unread.
            const qsizetype j = operatorEnd(text, i);
            const QString op = text.mid(i, j - i);
            if (!operators().contains(op))
                return say(QStringLiteral("工资算法不能使用运算符“%1”").arg(op));
            i = j;
            last = Seen::Operator;
        } else {
            // Any other character is refused, quoting one character of its full width, both halves
            // of a surrogate pair.
            return refuse(text.mid(i, widthAt(text, i)));
        }
    }
    // A statement ending in IS or IS NOT is refused here.
    if (testingNull != 0)
        return say(isNull);
    if (last == Seen::Start || last == Seen::Function || last == Seen::As)
        return refuse(text.right(10).trimmed());
    // ROUND's places and the depth of nesting are known before anything
    // runs: what passes here computes the same wherever it runs.
    const QString refusal = parse(statement).refusal;
    if (!refusal.isEmpty())
        return say(refusal);
    return true;
}

// Each form begins with a blank, so it can follow a quoted column name; Text is the case that
// falls through to the text column.
QString columnType(ItemType type, const DbConnection& connection) {
    switch (type) {
    case ItemType::Money:
        return SqlDialect::translateSchema(QStringLiteral(" {money} NULL"), connection.backend());
    case ItemType::Number:
        return QStringLiteral(" INTEGER NULL");
    case ItemType::Text:
        break;
    }
    return SqlDialect::translateSchema(QStringLiteral(" {text(%1)} NULL").arg(TextItemWidth),
                                       connection.backend());
}

// The two listed items get TextLimit as their width; every other item gets TextItemWidth.
int textWidth(const QString& item) {
    static const QSet<QString> wide = {QStringLiteral("人员姓名"), QStringLiteral("签名")};
    return wide.contains(item) ? TextLimit : TextItemWidth;
}

const QStringList& identityItems() {
    static const QStringList items = {QStringLiteral("人员编号"), QStringLiteral("人员姓名"),
                                      QStringLiteral("所在组织"), QStringLiteral("工资级别"),
                                      QStringLiteral("月份")};
    return items;
}

bool isIdentityItem(const QString& name) {
    return identityItems().contains(asciiLower(name));
}

QString quotedColumn(const DbConnection&, const QString& name) {
    // Quoted here: the drivers hand back unchanged a name that begins or ends
    // with a quote (SQLite's also one holding brackets), taking it for quoted
    // already, and such a name from a restored set would be SQL of its own.
    QString quoted = name.toLower();
    // Example: a"B becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Counts each lower-cased character's UTF-8 length (1 to 4 bytes by code point) and keeps the
// whole characters that fit within ColumnNameBytes. A character past U+FFFF advances `end` by two
// UTF-16 units, so a surrogate pair is never split.
QString columnKey(const QString& name) {
    const QString lower = name.toLower();
    qsizetype bytes = 0;
    qsizetype end = 0;
    for (const char32_t code : lower.toUcs4()) {
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes > ColumnNameBytes)
            break;
        end += code >= 0x10000 ? 2 : 1;
    }
    return lower.left(end);
}

const QStringList& sheetColumns() {
    static const QStringList columns = {QStringLiteral("SalaryID"), QStringLiteral("ID"),
                                        QStringLiteral("RptID")};
    return columns;
}

const QStringList& sheetTables() {
    static const QStringList tables = {QStringLiteral("TabSalary"),
                                       QStringLiteral("tabSaleRptSub")};
    return tables;
}

namespace {

enum class ColumnKind { Integer, Numeric, Text, Other };

struct CatalogueColumn {
    QString name;
    ColumnKind kind = ColumnKind::Other;
};

// The key by which a statement's quoted lower-case name finds a column:
// SQLite compares names without ASCII case, PostgreSQL exactly, the name cut
// to its first 63 bytes.
QString itemKey(const DbConnection& connection, const QString& name) {
    // For names `validItemName` accepts, full lower-casing touches only ASCII, so this SQLite key
    // meets `catalogueKey`'s ASCII-lowered one.
    return connection.backend() == Backend::PostgreSQL ? columnKey(name) : name.toLower();
}

// On PostgreSQL the catalogue's spelling is the key as it stands.
QString catalogueKey(const DbConnection& connection, const QString& column) {
    return connection.backend() == Backend::PostgreSQL ? column : asciiLower(column);
}

// SQLite's own reading of a declared type (its affinity rules).
ColumnKind sqliteKind(const QString& declared) {
    // "INT" is tested first, so "FLOATING POINT" reads as Integer. Also "VARCHAR(20)" is Text, an
    // empty type Other and "DECIMAL(12,2)" Numeric.
    const QString type = asciiUpper(declared);
    if (type.contains(QLatin1String("INT")))
        return ColumnKind::Integer;
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) ||
        type.contains(QLatin1String("TEXT")))
        return ColumnKind::Text;
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return ColumnKind::Other;
    return ColumnKind::Numeric;
}

ColumnKind postgresKind(const QString& dataType, const QString& udtName) {
    static const QSet<QString> integers = {QStringLiteral("integer"), QStringLiteral("bigint"),
                                           QStringLiteral("smallint")};
    static const QSet<QString> texts = {QStringLiteral("text"), QStringLiteral("character varying"),
                                        QStringLiteral("character")};
    if (integers.contains(dataType))
        return ColumnKind::Integer;
    if (dataType == QLatin1String("numeric"))
        return ColumnKind::Numeric;
    // citext is known by `udt_name`, since `data_type` does not name it.
    if (texts.contains(dataType) || udtName == QLatin1String("citext"))
        return ColumnKind::Text;
    return ColumnKind::Other;
}

// The stored type is clamped, so a value below 0 reads as ItemType(0) and one above 2 as
// ItemType(2).
bool fits(int type, ColumnKind kind) {
    switch (ItemType(qBound(0, type, 2))) {
    case ItemType::Money:
        return kind == ColumnKind::Numeric;
    case ItemType::Number:
        return kind == ColumnKind::Integer;
    case ItemType::Text:
        break;
    }
    return kind == ColumnKind::Text;
}

// A table's columns as the catalogue holds them, by `catalogueKey`.
std::optional<QHash<QString, CatalogueColumn>> catalogue(TdmPublic& dm, const QString& table) {
    // Returns nothing when the query fails, and an empty hash when the table has no columns or
    // does not exist. On PostgreSQL the table name is matched lower-cased within the current
    // schema. Columns with the same key leave the last one read.
    DataQuery query(dm.acnDB);
    const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
    if (!TdmPublic::ExecQuery(
            query,
            pg ? QStringLiteral("SELECT column_name, data_type, udt_name "
                                "FROM information_schema.columns "
                                "WHERE table_schema = current_schema() "
                                "AND table_name = lower(?)")
               : QStringLiteral("SELECT name, type, '' FROM pragma_table_info(?)"),
            {table}, 1))
        return std::nullopt;
    QHash<QString, CatalogueColumn> columns;
    for (; !query.eof(); query.next()) {
        const QString name = query.text(0);
        columns.insert(
            catalogueKey(dm.acnDB, name),
            {name, pg ? postgresKind(query.text(1), query.text(2)) : sqliteKind(query.text(1))});
    }
    return columns;
}

} // namespace

// Returns false only when a query fails; each item, in ID order, gets at most one fault. Checks
// run in this order: shape, sheet column, alike to an earlier item, then each sheet table's column
// and its kind.
bool storedItems(TdmPublic& dm, QList<StoredItem>& items) {
    items.clear();
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT ID, fldName, fldType, IsVisiable FROM TabSalDefine ORDER BY ID"),
            {}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        StoredItem item;
        item.id = query.integer(0);
        item.name = query.text(1);
        item.type = query.integer(2);
        item.visible = query.integer(3) != 0;
        items.append(item);
    }
    QList<QHash<QString, CatalogueColumn>> tables;
    for (const QString& table : sheetTables()) {
        auto columns = catalogue(dm, table);
        if (!columns)
            return false;
        tables << *columns;
    }
    // The same checks as before the editor makes an item's columns, and then
    // the columns themselves: an item that fails one would stop every run
    // or reach a column that is not its own.
    QHash<QString, QString> earlier; // columnKey -> the first item's name
    for (StoredItem& item : items) {
        const QString key = columnKey(item.name);
        const QString alike = earlier.value(key);
        // An item with a new key claims it before any of its own checks, so a later item of the
        // same key is Alike even when the first one failed.
        if (!earlier.contains(key))
            earlier.insert(key, item.name);
        if (!validItemName(item.name)) {
            item.fault = StoredFault::Shape;
            continue;
        }
        for (const QString& column : sheetColumns())
            if (columnKey(column) == key) {
                item.fault = StoredFault::SheetColumn;
                item.other = column;
            }
        if (item.fault != StoredFault::None)
            continue;
        if (!alike.isEmpty()) {
            item.fault = StoredFault::Alike;
            item.other = alike;
            continue;
        }
        // Stops at the first table that lacks the column or holds it with the wrong kind, and
        // names that table in `other`.
        for (int t = 0; t < tables.size() && item.fault == StoredFault::None; ++t) {
            const auto found = tables.at(t).constFind(itemKey(dm.acnDB, item.name));
            if (found == tables.at(t).cend())
                item.fault = StoredFault::NoColumn;
            else if (!fits(item.type, found->kind))
                item.fault = StoredFault::ColumnType;
            if (item.fault != StoredFault::None)
                item.other = sheetTables().at(t);
        }
    }
    return true;
}

// Returns false only when a query fails. `column` stays empty when the table lacks the item's
// column, the column is one of the sheet's own, or another item (by ID) has the same key.
// Otherwise it holds the catalogue's spelling.
bool ownColumn(TdmPublic& dm, const QString& table, const StoredItem& item, QString& column) {
    column.clear();
    const auto columns = catalogue(dm, table);
    if (!columns)
        return false;
    const QString key = itemKey(dm.acnDB, item.name);
    const auto found = columns->constFind(key);
    if (found == columns->cend())
        return true;
    for (const QString& own : sheetColumns())
        if (columnKey(own) == columnKey(found->name))
            return true;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT ID, fldName FROM TabSalDefine"), {}, 1))
        return false;
    for (; !query.eof(); query.next())
        if (query.integer(0) != item.id && itemKey(dm.acnDB, query.text(1)) == key)
            return true;
    // Reached only when no other item shares the key.
    column = found->name;
    return true;
}

// Empty both when a query fails and when no item is free of faults.
QStringList itemNames(TdmPublic& dm) {
    QList<StoredItem> items;
    QStringList names;
    if (!storedItems(dm, items))
        return names;
    for (const StoredItem& item : items)
        if (item.fault == StoredFault::None)
            names << item.name;
    return names;
}

// Drops and recreates TabSalaryEx in one transaction, with one column per fault-free item, each
// quoted and typed.
bool rebuildSalaryEx(TdmPublic& dm) {
    QList<StoredItem> items;
    if (!storedItems(dm, items))
        return false;
    QStringList columns;
    for (const StoredItem& item : items)
        if (item.fault == StoredFault::None)
            columns << quotedColumn(dm.acnDB, item.name) +
                           columnType(ItemType(qBound(0, item.type, 2)), dm.acnDB);
    // With no usable item it returns before the transaction, so the existing table stays as it
    // was.
    if (columns.isEmpty())
        return false;

    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql2(QStringLiteral("DROP TABLE IF EXISTS TabSalaryEx")) ||
        !dm.ExecSql2(QStringLiteral("CREATE TABLE TabSalaryEx (") +
                     columns.join(QStringLiteral(", ")) + QStringLiteral(")")))
        return false;
    return guard.commit();
}

// `passed` starts true only when every statement was ended by ";" and at least one item is usable;
// if the items cannot be read, `items` is empty and `passed` is false. `statements`, `failsAlone`
// and `reasons` are kept index for index.
CheckResult check(TdmPublic& dm, const QString& text) {
    CheckResult result;
    const Split parts = split(text);
    // The items the run takes, with their types: an item left out, alike to
    // a kept one, must not lend it its type.
    QStringList items;
    ItemTypes types;
    QList<StoredItem> stored;
    if (storedItems(dm, stored))
        for (const StoredItem& item : stored)
            if (item.fault == StoredFault::None) {
                items << item.name;
                types.insert(asciiLower(item.name), ItemType(qBound(0, item.type, 2)));
            }
    result.passed = parts.unterminatedLines.isEmpty() && !items.isEmpty();
    for (int line : parts.unterminatedLines)
        result.errorLines.insert(line);
    for (int i = 0; i < parts.statements.size(); ++i) {
        const Statement& statement = parts.statements.at(i);
        result.statements << statement.text;
        result.failsAlone << false;
        result.reasons << QString();
        // A refusal here clears `passed`. A statement that passes it but fails `readTypes` is only
        // marked in `failsAlone` and leaves `passed` as it was.
        if (!statementAllowed(statement.text, items, &result.reasons[i])) {
            result.passed = false;
        } else {
            // The same reading the run does: what fails here fails there.
            result.reasons[i] = readTypes(statement.text, types).fault;
            if (result.reasons.at(i).isEmpty())
                continue;
            // Both kinds of failure add the statement's lines to `errorLines`.
            result.failsAlone[i] = true;
        }
        for (int line : statement.lines)
            result.errorLines.insert(line);
    }
    return result;
}

// Replaces every statement of the algorithm in one transaction, deleting the old rows before
// inserting the new ones in list order, each with its quotes encoded.
bool storeStatements(TdmPublic& dm, int algorithmId, const QStringList& statements) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() ||
        !dm.ExecSql2(QStringLiteral("DELETE FROM TabSalCount WHERE SalCntID = ?"), {algorithmId}))
        return false;
    for (const QString& statement : statements)
        if (!dm.ExecSql2(QStringLiteral("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (?, ?)"),
                         {algorithmId, encodeQuotes(statement)}))
            return false;
    return guard.commit();
}

// Returns the statements in ID order with their quotes decoded. A failed query gives an empty
// list, the same as an algorithm with none.
QStringList storedStatements(TdmPublic& dm, int algorithmId) {
    DataQuery query(dm.acnDB);
    QStringList statements;
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT Remark FROM TabSalCount WHERE SalCntID = ? ORDER BY ID"),
            {algorithmId}, 1))
        return statements;
    for (; !query.eof(); query.next())
        statements << decodeQuotes(query.text(0));
    return statements;
}

} // namespace WageFormula
