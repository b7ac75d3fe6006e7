#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The reading that the statement check, the parser and the type reading of
// wage algorithms share, so all of them see the same words, names, strings
// and operators in a statement.
namespace WageFormula::Scan {

// The words a statement may use besides item names and the functions and
// type words of CAST.
const QSet<QString>& clauseWords();
const QSet<QString>& functionWords();
const QSet<QString>& typeWords();
// After these a "(" only groups.
const QSet<QString>& groupingWords();
// Words that are more than a column to SQL: no item may bear one.
const QSet<QString>& reservedWords();

// The operators a statement may use.
const QSet<QString>& operators();

bool isBlank(QChar c);
bool isAsciiDigit(QChar c);
// A control character, which no statement may hold.
bool isControl(QChar c);
// The character at `i`, a surrogate pair read whole.
char32_t characterAt(const QString& text, qsizetype i);
// How many UTF-16 units the character at `i` takes.
qsizetype widthAt(const QString& text, qsizetype i);
bool wordStartAt(const QString& text, qsizetype i);
bool wordCharAt(const QString& text, qsizetype i);
// Whether the character before `i` is part of a word.
bool wordCharBefore(const QString& text, qsizetype i);
// Where the word that begins at `i` ends.
qsizetype wordEnd(const QString& text, qsizetype i);
QString asciiUpper(const QString& text);
QString asciiLower(const QString& text);
const QString& blank();

// The text inside the quote that opens at `open`, up to its closing twin
// (a doubled quote stands for one); the index of the closing quote, or the
// text's size when it never closes.
qsizetype readQuoted(const QString& text, qsizetype open, QString* inside);

// Where the operator that begins at `i` ends, read as PostgreSQL reads one:
// the longest run of operator characters, less a trailing "+" or "-" unless
// the run holds a character no standard operator has ("=-" is two, "|-" one).
qsizetype operatorEnd(const QString& text, qsizetype i);
bool isOperatorChar(QChar c);

// One piece of a statement as the parser and the type reading take it.
struct Token {
    enum Kind { Word, Name, NumberLiteral, StringLiteral, Operator, Open, Close, Comma, End };
    Kind kind = End;
    QString text;     // a word in upper case, a name or literal as written (quotes undone)
    qsizetype at = 0; // where it begins in the statement
};

// The statement from `from` on as tokens: the clause, function and type
// words (and AS) as words, any other word or a quoted name as a name.
QList<Token> tokens(const QString& statement, qsizetype from);

} // namespace WageFormula::Scan
