#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TdmPublic;
class DbConnection;

// Wage algorithms without widgets. An algorithm is text in which the user
// writes the SET and WHERE parts of updates on the wage sheet; each statement
// is kept as "UPDATE TabSalary " + the user's fragment. The program reads
// and evaluates the statements itself (WageExpression, WageEvaluator), so
// they compute alike on both backends and never reach the database as
// text; still a statement may only hold SET, WHERE, wage item names,
// literals, operators and a few words.
namespace WageFormula {

inline const QString StatementPrefix = QStringLiteral("UPDATE TabSalary ");
// The stored columns hold 255 characters; nothing is ever cut to fit.
inline constexpr int TextLimit = 255;
// Single quotes are stored as this character and turned back when read.
inline constexpr char16_t QuoteCode = 30;
inline constexpr int ItemNameLimit = 50;
// The width of a text item's column.
inline constexpr int TextItemWidth = 50;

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

// Whether the text holds what a clerk cannot see and the backends store
// apart: a C1 control (U+0080 to U+009F) or half of a surrogate pair. Such
// text is refused as the text fields refuse control characters.
bool holdsUnseen(const QString& text);

// A stored statement as the clerk wrote it: without the prefix and the blank
// the split put behind it ("set 实发工资 = 应发工资 - 预扣待发").
QString writtenForm(const QString& statement);

QString encodeQuotes(QString text);
QString decodeQuotes(QString text);

// Letters (any script), digits and "_", not beginning with a digit, at most
// 50 characters, and none of the words a statement may use itself or that
// either backend reads as more than a column (an item named "select" or
// "current_user" would let a statement read what is not a wage item).
bool validItemName(const QString& name);
// A column every PostgreSQL table has of its own (xmin, ctid, ...): no
// item may bear its name on either backend, so a set moves between them.
bool systemColumn(const QString& name);

// Whether a stored statement is one update of the sheet that names only the
// given items: "SET" first, then only items, literals, the operators of
// standard SQL (no bitwise ones, no "=="), IS only before [NOT] NULL, a few
// clause words, and a "(" only to group or behind COALESCE, ROUND, ABS and
// CAST; ROUND's places a whole number written out; brackets, functions and
// CASE nested no deeper than `NestingLimit`. `why` gets a message naming
// the offending piece when it is not.
bool statementAllowed(const QString& statement, const QStringList& itemNames,
                      QString* why = nullptr);

// The column type of an item on the connection's backend, with " NULL".
QString columnType(ItemType type, const DbConnection& connection);
// How many characters a text item's column keeps: the two wide columns the
// sheet starts with, `TextItemWidth` for every other.
int textWidth(const QString& item);
// The items that say whose row it is and for which month, in the order the
// run's step 1 fills them: neither the grid nor a statement may change them.
const QStringList& identityItems();
bool isIdentityItem(const QString& name);
// An item's column name as written into statements: its lower-case form in
// double quotes, each quote inside doubled, so a statement naming the item
// bare finds it on both backends and any name stays one identifier.
QString quotedColumn(const DbConnection& connection, const QString& name);

// PostgreSQL keeps a column's name to its first 63 bytes (whole characters)
// and both backends make it lower case: two items whose names agree so far
// would be one column. Both backends refuse such a name alike.
inline constexpr int ColumnNameBytes = 63;
// A name as the database keeps the column it names.
QString columnKey(const QString& name);
// The columns the sheet tables have of their own beside the items: no item
// may be alike to them.
const QStringList& sheetColumns();
// The tables that carry one column per item.
const QStringList& sheetTables();

// Why an item read back from the set stays out of the sheet.
enum class StoredFault {
    None,
    Shape,       // a name the editor refuses (`validItemName`)
    SheetColumn, // alike to one of `sheetColumns` (`other`)
    Alike,       // alike to the earlier item `other` by `columnKey`
    NoColumn,    // table `other` has no column of that name
    ColumnType,  // table `other` has the column, of another type
};
// A TabSalDefine row as the set holds it, checked as the editor checks a
// name before it makes the item's columns.
struct StoredItem {
    int id = 0;
    QString name;
    int type = 0; // fldType as stored
    bool visible = true;
    StoredFault fault = StoredFault::None;
    QString other;
};
// Every item in key order, each checked; false when a read failed.
bool storedItems(TdmPublic& dm, QList<StoredItem>& items);
// The column of `table` that is the item's own: the one its name finds, when
// it is none of the sheet's own and no other item's name finds it too. Empty
// when there is none; false when the read failed.
bool ownColumn(TdmPublic& dm, const QString& table, const StoredItem& item, QString& column);

// The names of the items that pass the check, in key order, or nothing when
// the read failed; the others are left out here and in the stand-in.
QStringList itemNames(TdmPublic& dm);

// Drops and creates TabSalaryEx with one column per wage item. Joins the
// caller's transaction when there is one.
bool rebuildSalaryEx(TdmPublic& dm);

struct CheckResult {
    bool passed = false;    // nothing unterminated and no forbidden statement
    QSet<int> errorLines;   // lines to show red
    QStringList statements; // the statements to store, in order
    QList<bool> failsAlone; // per statement: it does not read whole or its types clash
    // Per statement: why the check or the type reading refused it, naming
    // the piece or the item; empty when it passed.
    QStringList reasons;
};

// The whole check of an editor text: split, every statement's words against
// the items and its length (`statementAllowed`), then its reading and types
// (`readTypes`), as the run reads it; nothing reaches the database. A
// statement that does not read whole or whose types clash turns its lines
// red but does not fail the check (the run fails it alone); a forbidden or
// unterminated one fails the check.
CheckResult check(TdmPublic& dm, const QString& text);

// Replaces the stored statements of an algorithm, in one transaction (or the
// caller's).
bool storeStatements(TdmPublic& dm, int algorithmId, const QStringList& statements);
// An algorithm's statements in key order, quotes restored.
QStringList storedStatements(TdmPublic& dm, int algorithmId);

} // namespace WageFormula
