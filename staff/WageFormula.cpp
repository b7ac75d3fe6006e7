#include "staff/WageFormula.h"

#include "staff/WageScan.h"
#include "staff/WageTypes.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>

namespace WageFormula {

namespace Scan {

// The words a statement may use besides item names. The whitelist is the
// whole grammar: SET first, then item names, literals, operators, these
// words and "(" only where it groups or opens one of the four functions.
// Nothing else reaches the database, so no other table, function, setting
// or file can.
const QSet<QString>& clauseWords() {
    static const QSet<QString> words = {
        QStringLiteral("SET"),  QStringLiteral("WHERE"), QStringLiteral("AND"),
        QStringLiteral("OR"),   QStringLiteral("NOT"),   QStringLiteral("NULL"),
        QStringLiteral("IS"),   QStringLiteral("IN"),    QStringLiteral("BETWEEN"),
        QStringLiteral("LIKE"), QStringLiteral("CASE"),  QStringLiteral("WHEN"),
        QStringLiteral("THEN"), QStringLiteral("ELSE"),  QStringLiteral("END")};
    return words;
}

// After these a "(" only groups: it calls nothing on either backend.
const QSet<QString>& groupingWords() {
    static const QSet<QString> words = {QStringLiteral("WHERE"), QStringLiteral("AND"),
                                        QStringLiteral("OR"),    QStringLiteral("NOT"),
                                        QStringLiteral("IN"),    QStringLiteral("BETWEEN"),
                                        QStringLiteral("CASE"),  QStringLiteral("WHEN"),
                                        QStringLiteral("THEN"),  QStringLiteral("ELSE")};
    return words;
}

// The only words a "(" may follow as a call.
const QSet<QString>& functionWords() {
    static const QSet<QString> words = {QStringLiteral("COALESCE"), QStringLiteral("ROUND"),
                                        QStringLiteral("ABS"), QStringLiteral("CAST")};
    return words;
}

// What CAST(... AS type) may name; nothing else may follow AS.
const QSet<QString>& typeWords() {
    static const QSet<QString> words = {QStringLiteral("INTEGER"), QStringLiteral("INT"),
                                        QStringLiteral("NUMERIC"), QStringLiteral("DECIMAL"),
                                        QStringLiteral("VARCHAR"), QStringLiteral("CHAR"),
                                        QStringLiteral("TEXT")};
    return words;
}

// Words either backend reads as something other than a column even without
// a "(" (CURRENT_USER, SESSION_USER, CURRENT_SCHEMA, ...), or as structure or
// an operator: an item may not bear one, and a statement may not use one
// bare even when an older item does.
const QSet<QString>& reservedWords() {
    static const QSet<QString> words = [] {
        const char* const list[] = {"ALL",
                                    "ANALYSE",
                                    "ANALYZE",
                                    "AND",
                                    "ANY",
                                    "ARRAY",
                                    "AS",
                                    "ASC",
                                    "ASYMMETRIC",
                                    "AUTHORIZATION",
                                    "BETWEEN",
                                    "BIGINT",
                                    "BINARY",
                                    "BIT",
                                    "BOOLEAN",
                                    "BOTH",
                                    "BY",
                                    "CASE",
                                    "CAST",
                                    "CHAR",
                                    "CHARACTER",
                                    "CHECK",
                                    "COALESCE",
                                    "COLLATE",
                                    "COLLATION",
                                    "COLUMN",
                                    "CONCURRENTLY",
                                    "CONSTRAINT",
                                    "CREATE",
                                    "CROSS",
                                    "CURRENT_CATALOG",
                                    "CURRENT_DATE",
                                    "CURRENT_ROLE",
                                    "CURRENT_SCHEMA",
                                    "CURRENT_TIME",
                                    "CURRENT_TIMESTAMP",
                                    "CURRENT_USER",
                                    "DEC",
                                    "DECIMAL",
                                    "DEFAULT",
                                    "DEFERRABLE",
                                    "DELETE",
                                    "DESC",
                                    "DISTINCT",
                                    "DO",
                                    "DROP",
                                    "ELSE",
                                    "END",
                                    "ESCAPE",
                                    "EXCEPT",
                                    "EXISTS",
                                    "EXTRACT",
                                    "FALSE",
                                    "FETCH",
                                    "FLOAT",
                                    "FOR",
                                    "FOREIGN",
                                    "FREEZE",
                                    "FROM",
                                    "FULL",
                                    "GLOB",
                                    "GRANT",
                                    "GREATEST",
                                    "GROUP",
                                    "GROUPING",
                                    "HAVING",
                                    "ILIKE",
                                    "IN",
                                    "INITIALLY",
                                    "INNER",
                                    "INOUT",
                                    "INSERT",
                                    "INT",
                                    "INTEGER",
                                    "INTERSECT",
                                    "INTERVAL",
                                    "INTO",
                                    "IS",
                                    "ISNULL",
                                    "JOIN",
                                    "LATERAL",
                                    "LEADING",
                                    "LEAST",
                                    "LEFT",
                                    "LIKE",
                                    "LIMIT",
                                    "LOCALTIME",
                                    "LOCALTIMESTAMP",
                                    "MATCH",
                                    "NATIONAL",
                                    "NATURAL",
                                    "NCHAR",
                                    "NONE",
                                    "NORMALIZE",
                                    "NOT",
                                    "NOTNULL",
                                    "NULL",
                                    "NULLIF",
                                    "NUMERIC",
                                    "OFFSET",
                                    "ON",
                                    "ONLY",
                                    "OR",
                                    "ORDER",
                                    "OUT",
                                    "OUTER",
                                    "OVERLAPS",
                                    "OVERLAY",
                                    "PLACING",
                                    "POSITION",
                                    "PRECISION",
                                    "PRIMARY",
                                    "RAISE",
                                    "REAL",
                                    "REFERENCES",
                                    "REGEXP",
                                    "RETURNING",
                                    "RIGHT",
                                    "ROUND",
                                    "ABS",
                                    "ROW",
                                    "SELECT",
                                    "SESSION_USER",
                                    "SET",
                                    "SETOF",
                                    "SIMILAR",
                                    "SMALLINT",
                                    "SOME",
                                    "SUBSTRING",
                                    "SYMMETRIC",
                                    "SYSTEM_USER",
                                    "TABLE",
                                    "TABLESAMPLE",
                                    "TEXT",
                                    "THEN",
                                    "TIME",
                                    "TIMESTAMP",
                                    "TO",
                                    "TRAILING",
                                    "TREAT",
                                    "TRIM",
                                    "TRUE",
                                    "UNION",
                                    "UNIQUE",
                                    "UPDATE",
                                    "USER",
                                    "USING",
                                    "VALUES",
                                    "VARCHAR",
                                    "VARIADIC",
                                    "VERBOSE",
                                    "WHEN",
                                    "WHERE",
                                    "WINDOW",
                                    "WITH",
                                    "XMLATTRIBUTES",
                                    "XMLCONCAT",
                                    "XMLELEMENT",
                                    "XMLEXISTS",
                                    "XMLFOREST",
                                    "XMLNAMESPACES",
                                    "XMLPARSE",
                                    "XMLPI",
                                    "XMLROOT",
                                    "XMLSERIALIZE",
                                    "XMLTABLE",
                                    "ALTER",
                                    "RECURSIVE"};
        QSet<QString> set;
        for (const char* word : list)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// The blanks both backends skip between tokens; any other space character
// is part of a name to one of them.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The character at `i`, a surrogate pair read whole: a name with a character
// outside the Basic Multilingual Plane (𠀀, of personal and trade names) is
// one word to the scanners, as it is to the item-name check.
char32_t characterAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

// How many UTF-16 units the character at `i` takes.
qsizetype widthAt(const QString& text, qsizetype i) {
    return QChar::requiresSurrogates(characterAt(text, i)) ? 2 : 1;
}

// What may begin a word or a name.
bool wordStartAt(const QString& text, qsizetype i) {
    const char32_t c = characterAt(text, i);
    return QChar::isLetter(c) || c == U'_';
}

bool wordCharAt(const QString& text, qsizetype i) {
    const char32_t c = characterAt(text, i);
    return QChar::isLetter(c) || QChar::isDigit(c) || c == U'_';
}

// Whether the character before `i` is part of a word.
bool wordCharBefore(const QString& text, qsizetype i) {
    if (i <= 0)
        return false;
    qsizetype k = i - 1;
    if (k > 0 && text.at(k).isLowSurrogate() && text.at(k - 1).isHighSurrogate())
        --k;
    return wordCharAt(text, k);
}

// Where the word that begins at `i` ends.
qsizetype wordEnd(const QString& text, qsizetype i) {
    while (i < text.size() && wordCharAt(text, i))
        i += widthAt(text, i);
    return i;
}

// Both backends fold the case of a bare name in ASCII only, so names and
// words are matched that way: Unicode case mapping would read "abſ" as ABS
// and "Ω奖金" as another column than the database finds.
QString asciiUpper(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return folded;
}

QString asciiLower(const QString& text) {
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

// A control character inside a string would be stored as it stands, and the
// one that stands for a quote in stored text would come back as a quote.
bool isControl(QChar c) {
    return (c.unicode() < 0x20 && !isBlank(c)) || c.unicode() == 0x7f;
}

const QSet<QString>& operators() {
    static const QSet<QString> known = {
        QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),  QStringLiteral("/"),
        QStringLiteral("%"), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
        QStringLiteral("||")};
    return known;
}

bool isOperatorChar(QChar c) {
    return QStringLiteral("+-*/<>=~!@#%^&|`?").contains(c);
}

qsizetype operatorEnd(const QString& text, qsizetype i) {
    qsizetype end = i;
    while (end < text.size() && isOperatorChar(text.at(end)))
        ++end;
    // A comment start ends the operator before it.
    for (qsizetype k = i + 1; k + 1 < end; ++k) {
        const QStringView pair = QStringView(text).mid(k, 2);
        if (pair == u"--" || pair == u"/*") {
            end = k;
            break;
        }
    }
    if (end - i > 1 && (text.at(end - 1) == u'+' || text.at(end - 1) == u'-')) {
        bool unusual = false;
        for (qsizetype k = i; k < end - 1; ++k)
            unusual = unusual || QStringLiteral("~!@#^&|`?%").contains(text.at(k));
        if (!unusual)
            while (end - i > 1 && (text.at(end - 1) == u'+' || text.at(end - 1) == u'-'))
                --end;
    }
    return end;
}

const QString& blank() {
    static const QString text = QStringLiteral(" ");
    return text;
}

} // namespace Scan

using namespace Scan;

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
    if (!current.isEmpty())
        result.unterminatedLines = currentLines;
    return result;
}

QString encodeQuotes(QString text) {
    return text.replace(QChar(u'\''), QChar(QuoteCode));
}

QString decodeQuotes(QString text) {
    return text.replace(QChar(QuoteCode), QChar(u'\''));
}

bool validItemName(const QString& name) {
    static const QRegularExpression shape(QStringLiteral("^[\\p{L}_][\\p{L}\\p{Nd}_]*$"));
    if (name.isEmpty() || name.size() > ItemNameLimit || !shape.match(name).hasMatch())
        return false;
    // A capital outside ASCII (Ω, Ä, Ａ) names a column the databases never
    // find again under its bare spelling: the column is made lower-case.
    if (name.toLower() != asciiLower(name))
        return false;
    const QString word = asciiUpper(name);
    return !clauseWords().contains(word) && !functionWords().contains(word) &&
           !typeWords().contains(word) && !reservedWords().contains(word);
}

namespace {

// What the statement scanner last read, which decides what may follow.
enum class Token {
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

qsizetype Scan::readQuoted(const QString& text, qsizetype open, QString* inside) {
    const QChar quote = text.at(open);
    qsizetype j = open + 1;
    while (j < text.size()) {
        if (text.at(j) == quote) {
            if (j + 1 < text.size() && text.at(j + 1) == quote) {
                *inside += quote;
                j += 2;
                continue;
            }
            break;
        }
        *inside += text.at(j++);
    }
    return j;
}

bool statementAllowed(const QString& statement, const QStringList& itemNames, QString* why) {
    auto say = [why](const QString& message) {
        if (why)
            *why = message;
        return false;
    };
    auto refuse = [&say](const QString& piece) {
        return say(QStringLiteral("工资算法不能使用“%1”").arg(piece));
    };
    if (statement.size() > TextLimit)
        return say(QStringLiteral("语句超过%1个字符").arg(TextLimit));
    if (!statement.startsWith(StatementPrefix))
        return refuse(statement.left(StatementPrefix.size()));

    QSet<QString> items;
    for (const QString& name : itemNames)
        items.insert(asciiLower(name));

    const QString text = statement.mid(StatementPrefix.size());
    const qsizetype size = text.size();
    for (const QChar c : text)
        if (isControl(c))
            return refuse(QString(c));
    Token last = Token::Start;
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
        if (last == Token::Function && c != u'(')
            return refuse(text.mid(i, 10));
        if (last == Token::As && !wordStartAt(text, i))
            return refuse(text.mid(i, 10));
        if (last == Token::Start && !wordStartAt(text, i))
            return refuse(text.mid(i, 10));
        if (c == u'\'') {
            // A word or a name glued to or standing before a string makes a
            // typed literal or a prefixed string (E'..', X'..', xml '..').
            if (last == Token::Name || last == Token::Type || last == Token::As ||
                wordCharBefore(text, i) || (i > 0 && text.at(i - 1) == u'"'))
                return refuse(text.mid(i > 8 ? i - 8 : 0, 10));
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
            last = Token::String;
        } else if (c == u'"') {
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
            last = Token::Name;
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
            last = Token::Number;
        } else if (wordStartAt(text, i)) {
            const qsizetype j = wordEnd(text, i);
            const QString word = text.mid(i, j - i);
            const QString upper = asciiUpper(word);
            if (last == Token::Start && upper != QStringLiteral("SET"))
                return refuse(word);
            if (last == Token::As) {
                if (!typeWords().contains(upper))
                    return refuse(word);
                last = Token::Type;
            } else if (functionWords().contains(upper)) {
                last = Token::Function;
            } else if (upper == QStringLiteral("AS")) {
                last = Token::As;
            } else if (clauseWords().contains(upper)) {
                last = Token::Clause;
                lastWord = upper;
                if (upper == QStringLiteral("IS"))
                    testingNull = 1;
            } else if (items.contains(asciiLower(word)) && !reservedWords().contains(upper)) {
                last = Token::Name;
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
            const bool grouping = last == Token::Operator || last == Token::Open ||
                                  last == Token::Comma ||
                                  (last == Token::Clause && groupingWords().contains(lastWord));
            if (!grouping && last != Token::Function && last != Token::Type)
                return refuse(text.mid(i > 20 ? i - 20 : 0, (i > 20 ? 20 : i) + 1).trimmed());
            ++i;
            last = Token::Open;
        } else if (c == u')') {
            ++i;
            last = Token::Close;
        } else if (c == u',') {
            ++i;
            last = Token::Comma;
        } else if (isOperatorChar(c)) {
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
            last = Token::Operator;
        } else {
            return refuse(text.mid(i, widthAt(text, i)));
        }
    }
    if (testingNull != 0)
        return say(isNull);
    if (last == Token::Start || last == Token::Function || last == Token::As)
        return refuse(text.right(10).trimmed());
    return true;
}

QStringList assignedItems(const QString& statement, const QStringList& itemNames) {
    QHash<QString, QString> spelling;
    for (const QString& name : itemNames)
        spelling.insert(asciiLower(name), name);
    const QString text = statement.mid(StatementPrefix.size());
    const qsizetype size = text.size();
    QStringList assigned;
    int depth = 0;
    bool target = false; // the next name is one the SET list assigns
    qsizetype i = 0;
    auto take = [&](const QString& name) {
        if (target && spelling.contains(asciiLower(name)))
            assigned << spelling.value(asciiLower(name));
        target = false;
    };
    while (i < size) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            QString inside;
            const qsizetype j = readQuoted(text, i, &inside);
            if (c == u'"')
                take(inside);
            else
                target = false;
            i = j + 1;
        } else if (wordStartAt(text, i)) {
            const qsizetype j = wordEnd(text, i);
            const QString word = text.mid(i, j - i);
            const QString upper = asciiUpper(word);
            if (depth == 0 && upper == QStringLiteral("WHERE"))
                break;
            if (depth == 0 && upper == QStringLiteral("SET"))
                target = true;
            else
                take(word);
            i = j;
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            if (!isBlank(c))
                target = depth == 0 && c == u',';
            ++i;
        }
    }
    return assigned;
}

QString columnType(ItemType type, const DbConnection& connection) {
    switch (type) {
    case ItemType::Money:
        return SqlDialect::translateSchema(QStringLiteral(" {money} NULL"), connection.backend());
    case ItemType::Number:
        return QStringLiteral(" INTEGER NULL");
    case ItemType::Text:
        break;
    }
    return SqlDialect::translateSchema(QStringLiteral(" {text(50)} NULL"), connection.backend());
}

QString quotedColumn(const DbConnection& connection, const QString& name) {
    return connection.database().driver()->escapeIdentifier(name.toLower(), QSqlDriver::FieldName);
}

QStringList itemNames(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    QStringList names;
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT fldName FROM TabSalDefine ORDER BY ID"),
                              {}, 1))
        return names;
    for (; !query.eof(); query.next())
        names << query.text(0);
    return names;
}

bool rebuildSalaryEx(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT DISTINCT fldName, fldType FROM TabSalDefine ORDER BY fldName, fldType"),
            {}, 1))
        return false;
    QStringList columns;
    for (; !query.eof(); query.next())
        columns << quotedColumn(dm.acnDB, query.text(0)) +
                       columnType(ItemType(qBound(0, query.integer(1), 2)), dm.acnDB);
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

QList<bool> trialRun(TdmPublic& dm, const QStringList& statements) {
    QList<bool> taken(statements.size(), false);
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return taken;
    // Inside this transaction the unqualified name TabSalary means the empty
    // stand-in on both backends, so each statement runs exactly as stored and
    // the real sheet is never touched; the rollback takes the stand-in away.
    if (!dm.ExecSql2(QStringLiteral(
            "CREATE TEMPORARY TABLE TabSalary AS SELECT * FROM TabSalaryEx WHERE 1 = 0")))
        return taken;
    for (int i = 0; i < statements.size(); ++i) {
        SavepointScope scope(dm.acnDB);
        taken[i] = dm.ExecSql2(statements.at(i));
    }
    guard.rollback();
    return taken;
}

CheckResult check(TdmPublic& dm, const QString& text) {
    CheckResult result;
    const Split parts = split(text);
    const QStringList items = itemNames(dm);
    result.passed = parts.unterminatedLines.isEmpty() && !items.isEmpty();
    for (int line : parts.unterminatedLines)
        result.errorLines.insert(line);

    QStringList toTry;
    QList<int> tried; // index into parts.statements of each statement tried
    for (int i = 0; i < parts.statements.size(); ++i) {
        const Statement& statement = parts.statements.at(i);
        result.statements << statement.text;
        result.refusedByTrial << false;
        result.reasons << QString();
        if (statementAllowed(statement.text, items, &result.reasons[i])) {
            toTry << statement.text;
            tried << i;
        } else {
            result.passed = false;
            for (int line : statement.lines)
                result.errorLines.insert(line);
        }
    }
    const QList<bool> taken = trialRun(dm, toTry);
    const ItemTypes types = itemTypes(dm);
    for (int k = 0; k < tried.size(); ++k) {
        const int i = tried.at(k);
        result.reasons[i] = readTypes(toTry.at(k), types).fault;
        if (taken.at(k) && result.reasons.at(i).isEmpty())
            continue;
        result.refusedByTrial[i] = true;
        for (int line : parts.statements.at(i).lines)
            result.errorLines.insert(line);
    }
    return result;
}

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

QStringList runStatements(TdmPublic& dm, const QStringList& statements) {
    const QStringList items = itemNames(dm);
    QStringList skipped;
    for (const QString& statement : statements) {
        if (!statementAllowed(statement, items)) {
            skipped << statement;
            continue;
        }
        SavepointScope scope(dm.acnDB);
        if (!dm.ExecSql2(statement))
            skipped << statement;
    }
    return skipped;
}

} // namespace WageFormula
