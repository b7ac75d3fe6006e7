#include "staff/WageFormula.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>

namespace WageFormula {

namespace {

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

const QString& blank() {
    static const QString text = QStringLiteral(" ");
    return text;
}

} // namespace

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

// The text inside the quote that opens at `open`, up to its closing twin
// (a doubled quote stands for one); the index of the closing quote, or the
// text's size when it never closes.
qsizetype readQuoted(const QString& text, qsizetype open, QString* inside) {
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

} // namespace

bool statementAllowed(const QString& statement, const QStringList& itemNames, QString* why) {
    auto refuse = [why](const QString& piece) {
        if (why)
            *why = piece;
        return false;
    };
    if (statement.size() > TextLimit)
        return refuse(QStringLiteral("> %1").arg(TextLimit));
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
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            ++i;
            continue;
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
                return refuse(text.mid(i, j + 1 - i));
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
            } else if (items.contains(asciiLower(word)) && !reservedWords().contains(upper)) {
                last = Token::Name;
            } else {
                return refuse(word);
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
        } else if (QStringLiteral("+-*/%=<>!|").contains(c)) {
            const QStringView pair = QStringView(text).mid(i, 2);
            if (pair == u"--" || pair == u"/*" || pair == u"*/")
                return refuse(pair.toString());
            ++i;
            last = Token::Operator;
        } else {
            return refuse(text.mid(i, widthAt(text, i)));
        }
    }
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

namespace {

// What an expression of a statement yields, as far as the items tell.
// Unknown is a string literal or NULL, which either backend reads as what its
// neighbour needs.
enum class Type { Number, Text, Unknown, Truth };

struct TypedToken {
    enum Kind { Word, Name, NumberLiteral, StringLiteral, Operator, Open, Close, Comma, End };
    Kind kind = End;
    QString text;              // a word in upper case, an operator as written
    Type type = Type::Unknown; // of a name
};

// The statement behind the prefix as tokens; a piece that is none of them
// becomes an operator no rule knows, so that the reading below gives up.
QList<TypedToken> typedTokens(const QString& statement, const QSet<QString>& texts) {
    const auto nameType = [&texts](const QString& name) {
        return texts.contains(asciiLower(name)) ? Type::Text : Type::Number;
    };
    QList<TypedToken> tokens;
    const QString text = statement.mid(StatementPrefix.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            QString inside;
            const qsizetype j = readQuoted(text, i, &inside);
            if (c == u'"')
                tokens.append({TypedToken::Name, inside, nameType(inside)});
            else
                tokens.append({TypedToken::StringLiteral, inside});
            i = j + 1;
        } else if (isAsciiDigit(c) || c == u'.') {
            qsizetype j = i;
            while (j < size && (isAsciiDigit(text.at(j)) || text.at(j) == u'.'))
                ++j;
            tokens.append({TypedToken::NumberLiteral, text.mid(i, j - i)});
            i = j;
        } else if (wordStartAt(text, i)) {
            const qsizetype j = wordEnd(text, i);
            const QString word = text.mid(i, j - i);
            const QString upper = asciiUpper(word);
            if (clauseWords().contains(upper) || functionWords().contains(upper) ||
                typeWords().contains(upper) || upper == QStringLiteral("AS"))
                tokens.append({TypedToken::Word, upper});
            else
                tokens.append({TypedToken::Name, word, nameType(word)});
            i = j;
        } else if (c == u'(' || c == u')' || c == u',') {
            tokens.append({c == u'('   ? TypedToken::Open
                           : c == u')' ? TypedToken::Close
                                       : TypedToken::Comma,
                           QString(c)});
            ++i;
        } else {
            static const QStringList pairs = {QStringLiteral("<="), QStringLiteral(">="),
                                              QStringLiteral("<>"), QStringLiteral("!="),
                                              QStringLiteral("=="), QStringLiteral("||")};
            const QString pair = text.mid(i, 2);
            const qsizetype width = pairs.contains(pair) ? 2 : widthAt(text, i);
            tokens.append({TypedToken::Operator, text.mid(i, width)});
            i += width;
        }
    }
    return tokens;
}

// Reads a statement's SET list and WHERE part as expressions with the
// precedence both backends share, and notes where a text item meets a
// number: in arithmetic, as the argument of ABS or ROUND, cast to a numeric
// type, compared with a number, beside a number in COALESCE or CASE, or
// assigned to a money or number item. PostgreSQL refuses such a statement
// (or, for a cast, the run when a text is no number) and SQLite reads the
// text as a number, so the statement is failed here on both.
class TypeReader {
public:
    explicit TypeReader(const QList<TypedToken>& tokens) : m_tokens(tokens) {}

    // Whether a text item meets a number; `read` tells whether the whole
    // statement could be read.
    bool textMeetsNumber(bool* read) {
        statement();
        *read = !m_broken;
        return m_found;
    }

private:
    const TypedToken& peek() const {
        static const TypedToken end;
        return m_at < m_tokens.size() ? m_tokens.at(m_at) : end;
    }
    bool take(TypedToken::Kind kind, const QString& text = QString()) {
        if (m_broken || peek().kind != kind || (!text.isEmpty() && peek().text != text))
            return false;
        ++m_at;
        return true;
    }
    bool word(const char* text) { return take(TypedToken::Word, QString::fromLatin1(text)); }
    void expect(bool taken) {
        if (!taken)
            m_broken = true;
    }
    void asNumber(Type type) {
        if (type == Type::Text)
            m_found = true;
    }
    // Two values that must be of one type.
    Type together(Type a, Type b) {
        if ((a == Type::Text && b == Type::Number) || (a == Type::Number && b == Type::Text))
            m_found = true;
        return a == Type::Unknown ? b : a;
    }

    void statement() {
        expect(word("SET"));
        do {
            const TypedToken target = peek();
            expect(take(TypedToken::Name));
            expect(take(TypedToken::Operator, QStringLiteral("=")));
            const Type value = expression();
            if (!m_broken && target.type == Type::Number)
                asNumber(value);
        } while (take(TypedToken::Comma));
        if (word("WHERE"))
            expression();
        expect(peek().kind == TypedToken::End);
    }
    Type expression() {
        Type type = conjunction();
        while (word("OR")) {
            conjunction();
            type = Type::Truth;
        }
        return type;
    }
    Type conjunction() {
        Type type = negation();
        while (word("AND")) {
            negation();
            type = Type::Truth;
        }
        return type;
    }
    Type negation() {
        if (!word("NOT"))
            return predicate();
        negation();
        return Type::Truth;
    }
    Type predicate() {
        static const QStringList comparisons = {
            QStringLiteral("="), QStringLiteral("=="), QStringLiteral("<>"), QStringLiteral("!="),
            QStringLiteral("<"), QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
        Type left = sum();
        while (!m_broken) {
            if (peek().kind == TypedToken::Operator && comparisons.contains(peek().text)) {
                ++m_at;
                together(left, sum());
            } else if (word("IS")) {
                word("NOT");
                expect(word("NULL"));
            } else {
                const bool negated = word("NOT");
                if (word("IN")) {
                    expect(take(TypedToken::Open));
                    do
                        together(left, expression());
                    while (take(TypedToken::Comma));
                    expect(take(TypedToken::Close));
                } else if (word("BETWEEN")) {
                    together(left, sum());
                    expect(word("AND"));
                    together(left, sum());
                } else if (word("LIKE")) {
                    sum();
                } else {
                    expect(!negated);
                    return left;
                }
            }
            left = Type::Truth;
        }
        return left;
    }
    // "||" is read at the level of "+" and "-": the backends place it
    // differently, and a text beside arithmetic is refused either way.
    Type sum() {
        Type left = product();
        while (!m_broken) {
            if (take(TypedToken::Operator, QStringLiteral("+")) ||
                take(TypedToken::Operator, QStringLiteral("-"))) {
                asNumber(left);
                asNumber(product());
                left = Type::Number;
            } else if (take(TypedToken::Operator, QStringLiteral("||"))) {
                product();
                left = Type::Text;
            } else {
                break;
            }
        }
        return left;
    }
    Type product() {
        Type left = sign();
        while (take(TypedToken::Operator, QStringLiteral("*")) ||
               take(TypedToken::Operator, QStringLiteral("/")) ||
               take(TypedToken::Operator, QStringLiteral("%"))) {
            asNumber(left);
            asNumber(sign());
            left = Type::Number;
        }
        return left;
    }
    Type sign() {
        if (!take(TypedToken::Operator, QStringLiteral("-")) &&
            !take(TypedToken::Operator, QStringLiteral("+")))
            return primary();
        asNumber(sign());
        return Type::Number;
    }
    Type primary() {
        const TypedToken token = peek();
        if (m_broken)
            return Type::Unknown;
        ++m_at;
        switch (token.kind) {
        case TypedToken::NumberLiteral:
            return Type::Number;
        case TypedToken::StringLiteral:
            return Type::Unknown;
        case TypedToken::Name:
            return token.type;
        case TypedToken::Open: {
            const Type type = expression();
            expect(take(TypedToken::Close));
            return type;
        }
        case TypedToken::Word:
            break;
        default:
            m_broken = true;
            return Type::Unknown;
        }
        if (token.text == QStringLiteral("NULL"))
            return Type::Unknown;
        if (token.text == QStringLiteral("CASE"))
            return caseExpression();
        expect(take(TypedToken::Open));
        Type type = Type::Unknown;
        if (token.text == QStringLiteral("ABS") || token.text == QStringLiteral("ROUND")) {
            do
                asNumber(expression());
            while (take(TypedToken::Comma));
            type = Type::Number;
        } else if (token.text == QStringLiteral("COALESCE")) {
            do
                type = together(type, expression());
            while (take(TypedToken::Comma));
        } else if (token.text == QStringLiteral("CAST")) {
            const Type value = expression();
            expect(word("AS"));
            static const QStringList numeric = {QStringLiteral("INTEGER"), QStringLiteral("INT"),
                                                QStringLiteral("NUMERIC"),
                                                QStringLiteral("DECIMAL")};
            const QString target = peek().text;
            expect(take(TypedToken::Word) && typeWords().contains(target));
            if (take(TypedToken::Open)) { // a size
                do
                    expect(take(TypedToken::NumberLiteral));
                while (take(TypedToken::Comma));
                expect(take(TypedToken::Close));
            }
            if (numeric.contains(target)) {
                asNumber(value);
                type = Type::Number;
            } else {
                type = Type::Text;
            }
        } else {
            m_broken = true;
        }
        expect(take(TypedToken::Close));
        return type;
    }
    Type caseExpression() {
        const bool simple =
            !(peek().kind == TypedToken::Word && peek().text == QStringLiteral("WHEN"));
        const Type operand = simple ? expression() : Type::Unknown;
        Type result = Type::Unknown;
        bool branch = false;
        while (word("WHEN")) {
            branch = true;
            const Type condition = expression();
            if (simple)
                together(operand, condition);
            expect(word("THEN"));
            result = together(result, expression());
        }
        expect(branch);
        if (word("ELSE"))
            result = together(result, expression());
        expect(word("END"));
        return result;
    }

    const QList<TypedToken>& m_tokens;
    qsizetype m_at = 0;
    bool m_broken = false;
    bool m_found = false;
};

} // namespace

bool textAsNumber(const QString& statement, const QStringList& textItems) {
    QSet<QString> texts;
    for (const QString& name : textItems)
        texts.insert(asciiLower(name));
    const QList<TypedToken> tokens = typedTokens(statement, texts);
    bool read = false;
    if (TypeReader(tokens).textMeetsNumber(&read))
        return true;
    if (read)
        return false;
    // A statement that does not read whole is the database's to refuse; a
    // text item standing next to arithmetic (brackets aside) still counts.
    const auto arithmetic = [](const TypedToken& token) {
        return token.kind == TypedToken::Operator && QStringLiteral("+-*/%").contains(token.text) &&
               token.text.size() == 1;
    };
    const auto neighbour = [&tokens](qsizetype from, int step) -> const TypedToken* {
        for (qsizetype k = from + step; k >= 0 && k < tokens.size(); k += step)
            if (tokens.at(k).kind != TypedToken::Open && tokens.at(k).kind != TypedToken::Close)
                return &tokens.at(k);
        return nullptr;
    };
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens.at(k).kind != TypedToken::Name || tokens.at(k).type != Type::Text)
            continue;
        const TypedToken* before = neighbour(k, -1);
        const TypedToken* after = neighbour(k, 1);
        if ((before && arithmetic(*before)) || (after && arithmetic(*after)))
            return true;
    }
    return false;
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

QStringList textItemNames(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    QStringList names;
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT fldName FROM TabSalDefine WHERE fldType = ? ORDER BY ID"),
            {int(ItemType::Text)}, 1))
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
        if (statementAllowed(statement.text, items)) {
            toTry << statement.text;
            tried << i;
        } else {
            result.passed = false;
            for (int line : statement.lines)
                result.errorLines.insert(line);
        }
    }
    const QList<bool> taken = trialRun(dm, toTry);
    const QStringList texts = textItemNames(dm);
    for (int k = 0; k < tried.size(); ++k) {
        if (taken.at(k) && !textAsNumber(toTry.at(k), texts))
            continue;
        const int i = tried.at(k);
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
