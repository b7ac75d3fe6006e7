#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fixed steps of the two copy engines: which table each step reads, the
// columns it carries with their value kinds, and how a row lands in the
// destination. Names are matched without regard to case on both backends.
namespace ExchangeSteps {

// How an empty value is written and how a value is checked.
enum class Kind {
    N,  // number; empty becomes 0
    T,  // text as read
    T0, // text; empty becomes "0"
    D,  // a date; empty becomes 1999-01-01
};

struct Column {
    QString name;
    Kind kind = Kind::T;
};

// One kind of document of the business-data engine: its header, the lines of
// its own sub-table (kept for files from older versions) and the stock lines
// it carries in TabStoreDuct.
struct DocumentKind {
    QString title;         // the document's name in messages, e.g. "销售出库单"
    QString headerCaption; // progress caption of the header step
    QString linesCaption;  // progress caption of the sub-table step
    QString header;        // header table
    QString idColumn;      // the header's key
    QString numberColumn;  // the document number
    QString dateColumn;    // the date the range filters
    QList<Column> headerColumns;
    QString subTable;         // empty when the kind has no sub-table
    QString subLink;          // the sub-table column naming the header
    QList<Column> subColumns; // after the sub-table's ID
    // The WinFlag values of its stock lines ("1", "5, -5"); "h.WinFlag" when
    // the header names its own kind; empty when it has no stock lines.
    QString stockKinds;
};

struct BaseTable {
    QString caption;
    QString table;
    QList<Column> columns;
    bool firstRowPerKey = false; // only the first row of a key is written
    int counter = -1;            // the TabAuthor row numbering its IDs, -1 for none
};

// Steps 0a to 0d: master rows a business file carries (made files only).
const QList<BaseTable>& businessMasters();
// The seven document kinds in the engine's order.
const QList<DocumentKind>& documentKinds();
// The base-data engine's seven tables in order.
const QList<BaseTable>& baseTables();

// Every column of TabStoreDuct a carried stock line keeps, ID first.
const QList<Column>& stockColumns();

QStringList names(const QList<Column>& columns);

} // namespace ExchangeSteps
