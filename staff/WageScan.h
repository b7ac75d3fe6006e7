#pragma once

#include <QSet>
#include <QString>

// The reading that the statement check and the type reading of wage
// algorithms share, so both see the same words, names, strings and
// operators in a statement.
namespace WageFormula::Scan {

// The words a statement may use besides item names and the functions and
// type words of CAST.
const QSet<QString>& clauseWords();
const QSet<QString>& functionWords();
const QSet<QString>& typeWords();

// The operators a statement may use: the ones both backends read alike.
const QSet<QString>& operators();

bool isBlank(QChar c);
bool isAsciiDigit(QChar c);
// How many UTF-16 units the character at `i` takes.
qsizetype widthAt(const QString& text, qsizetype i);
bool wordStartAt(const QString& text, qsizetype i);
// Where the word that begins at `i` ends.
qsizetype wordEnd(const QString& text, qsizetype i);
QString asciiUpper(const QString& text);
QString asciiLower(const QString& text);

// The text inside the quote that opens at `open`, up to its closing twin
// (a doubled quote stands for one); the index of the closing quote, or the
// text's size when it never closes.
qsizetype readQuoted(const QString& text, qsizetype open, QString* inside);

// Where the operator that begins at `i` ends, read as PostgreSQL reads one:
// the longest run of operator characters, less a trailing "+" or "-" unless
// the run holds a character no standard operator has ("=-" is two, "|-" one).
// SQLite reads every run that `operators()` holds the same way.
qsizetype operatorEnd(const QString& text, qsizetype i);
bool isOperatorChar(QChar c);

} // namespace WageFormula::Scan
