#include "staff/WageScan.h"

namespace WageFormula::Scan {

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

QList<Token> tokens(const QString& statement, qsizetype from) {
    QList<Token> list;
    const QString text = statement.mid(from);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            // Empty, not null: '' is a text, and a null QString would be
            // bound as NULL.
            QString inside = QStringLiteral("");
            const qsizetype j = readQuoted(text, i, &inside);
            list.append({c == u'"' ? Token::Name : Token::StringLiteral, inside, from + i});
            i = j + 1;
        } else if (isAsciiDigit(c) || c == u'.') {
            qsizetype j = i;
            while (j < size && (isAsciiDigit(text.at(j)) || text.at(j) == u'.'))
                ++j;
            list.append({Token::NumberLiteral, text.mid(i, j - i), from + i});
            i = j;
        } else if (wordStartAt(text, i)) {
            const qsizetype j = wordEnd(text, i);
            const QString word = text.mid(i, j - i);
            const QString upper = asciiUpper(word);
            if (clauseWords().contains(upper) || functionWords().contains(upper) ||
                typeWords().contains(upper) || upper == QStringLiteral("AS"))
                list.append({Token::Word, upper, from + i});
            else
                list.append({Token::Name, word, from + i});
            i = j;
        } else if (c == u'(' || c == u')' || c == u',') {
            list.append({c == u'('   ? Token::Open
                         : c == u')' ? Token::Close
                                     : Token::Comma,
                         QString(c), from + i});
            ++i;
        } else {
            const qsizetype j = isOperatorChar(c) ? operatorEnd(text, i) : i + widthAt(text, i);
            list.append({Token::Operator, text.mid(i, j - i), from + i});
            i = j;
        }
    }
    return list;
}

} // namespace WageFormula::Scan
