#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TdmPublic;
class DbConnection;

// Wage algorithms without widgets. An algorithm is text in which the user
// writes the SET and WHERE parts of updates on the wage sheet; each statement
// is kept as "UPDATE TabSalary " + the user's fragment. Because the wage run
// executes that text, a statement may only hold SET, WHERE, wage item names,
// literals, operators and a few words both backends share: anything else
// (a ";", a comment, SELECT, a table name) could reach other tables.
namespace WageFormula {

inline const QString StatementPrefix = QStringLiteral("UPDATE TabSalary ");
// The stored columns hold 255 characters; nothing is ever cut to fit.
inline constexpr int TextLimit = 255;
// Single quotes are stored as this character and turned back when read.
inline constexpr char16_t QuoteCode = 30;
inline constexpr int ItemNameLimit = 50;

// fldType of TabSalDefine.
enum class ItemType { Money = 0, Number = 1, Text = 2 };

// One statement of a text and the 0-based lines that contributed to it.
struct Statement {
    QString text;
    QList<int> lines;
};

struct Split {
    QList<Statement> statements;  // each ended by a ";"
    QList<int> unterminatedLines; // lines of text left after the last ";"
};

// Splits an editor text into statements. "//" outside a quoted string starts
// a comment to the end of the line; a blank remainder adds nothing. A line's
// part is appended behind one blank; every ";" outside a string ends a
// statement, and what follows it on the same line starts the next one
// directly behind the prefix.
Split split(const QString& text);

// Where the comment of one line starts (-1 for none). `inString` carries a
// string literal left open by the lines above and is updated for the next.
int commentStart(const QString& line, bool& inString);

QString encodeQuotes(QString text);
QString decodeQuotes(QString text);

// Letters (any script), digits and "_", not beginning with a digit, at most
// 50 characters, and none of the words a statement may use itself or that
// either backend reads as more than a column (an item named "select" or
// "current_user" would let a statement read what is not a wage item).
bool validItemName(const QString& name);

// Whether a stored statement is one update of the sheet that names only the
// given items: "SET" first, then only items, literals, the operators both
// backends read alike (no bitwise ones, no "=="), IS only before [NOT] NULL,
// a few clause words, and a "(" only to group or behind COALESCE, ROUND, ABS
// and CAST (an item name before a "(" would call the server function of that
// name). `why` gets a message naming the offending piece when it is not.
bool statementAllowed(const QString& statement, const QStringList& itemNames,
                      QString* why = nullptr);

// The items a statement's SET list assigns, in the item list's spelling.
QStringList assignedItems(const QString& statement, const QStringList& itemNames);

// The column type of an item on the connection's backend, with " NULL".
QString columnType(ItemType type, const DbConnection& connection);
// An item's column name as written into statements: the driver's quoting of
// its lower-case form, so a statement naming the item bare finds it on both
// backends.
QString quotedColumn(const DbConnection& connection, const QString& name);

// The item names in key order, or nothing when the read failed.
QStringList itemNames(TdmPublic& dm);

// Drops and creates TabSalaryEx with one column per wage item. Joins the
// caller's transaction when there is one.
bool rebuildSalaryEx(TdmPublic& dm);

struct CheckResult {
    bool passed = false;        // nothing unterminated and no forbidden statement
    QSet<int> errorLines;       // lines to show red
    QStringList statements;     // the statements to store, in order
    QList<bool> refusedByTrial; // per statement: the database refused it
    // Per statement: why the check or the type reading refused it, naming
    // the piece or the item; empty when it passed or the database refused it.
    QStringList reasons;
};

// The whole check of an editor text: split, every statement's words against
// the items, its length, then each statement unchanged against an empty
// stand-in of the sheet in a transaction that is always rolled back, and its
// types (`readTypes`). A statement the database refuses, or the backends
// would treat differently, turns its lines red but does not fail the check;
// a forbidden or unterminated one does, and is never run.
CheckResult check(TdmPublic& dm, const QString& text);

// Runs the statements against an empty temporary TabSalary with TabSalaryEx's
// columns and rolls everything back; true per statement the database took.
// Called outside any transaction: its rollback would doom the caller's.
QList<bool> trialRun(TdmPublic& dm, const QStringList& statements);

// Replaces the stored statements of an algorithm, in one transaction (or the
// caller's).
bool storeStatements(TdmPublic& dm, int algorithmId, const QStringList& statements);
// An algorithm's statements in key order, quotes restored.
QStringList storedStatements(TdmPublic& dm, int algorithmId);

// Runs stored statements on the real sheet inside the caller's transaction,
// each under a savepoint: a forbidden statement is not run, a refused one is
// undone alone. Returns the statements that were skipped or refused.
QStringList runStatements(TdmPublic& dm, const QStringList& statements);

} // namespace WageFormula
