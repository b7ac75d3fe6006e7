#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The pages of the filter dialog as data: which list mode each page loads,
// when it reloads, its height, its pick lists and its conditions in order.
// The dialog builds its controls from these rows and the filter builder
// turns the ticked ones into a bound condition text.

enum class QryMatch {
    TextPattern,  // column LIKE the user's whole pattern
    NamePattern,  // as TextPattern, the name list's text untrimmed
    TextEquality, // column = text
    RecordId,     // column = the chosen entry's ID (-1 when none)
    CodePosition, // column = the chosen entry's position (-1 when none)
    Comparison,   // column op number
    DateAfter,    // column >= day at 00:00
    DateBefore,   // column <= day at 00:00
};

// Where a condition's entries come from.
enum class QryPick {
    None,
    Clients,       // tabClient CSFlag 0, IDs
    Suppliers,     // tabClient CSFlag 1, IDs
    ClientNames,   // names only
    SupplierNames, // names only
    Staff,         // tabMan, ManID
    Warehouses,    // tabPlace, ID
    Accounts,      // tabBank, ID
    InvoiceTypes,  // tabGramCode type 8, by position
    PayModes,      // tabGramCode type 2, by position
    Fixed,         // the condition's own items, by position
    LossNumbers,   // page 80: every loss number
    LossDepartments,
    LossStaff,
    LossWarehouses,
    Empty, // an editable list without entries
};

enum class QryOperators { None, AtLeastEqualAtMost, GreaterEqualLess };

struct QryCondition {
    QString caption;
    QryMatch match = QryMatch::TextPattern;
    // The compared expression. On a line condition it names the first line
    // source's column; `lineColumn2` the second source's, when there is one.
    QString column;
    QString lineColumn2;
    bool onLine = false;
    bool trim = true;
    QryPick pick = QryPick::None;
    bool editable = false;
    QStringList fixedItems;
    QString refusal;            // the message for a value that is not a non-negative number
    bool textId = false;        // IDs compared as text (staff, departments)
    QString wrap;               // "%1" replaced with the comparison, for membership tests
    bool startsEnabled = false; // page 80's loss-number list
    bool alwaysEnabled = false; // page 22's remark
};

// A line table that a line condition searches; the document qualifies when at
// least one of its lines matches every ticked line condition.
struct QryLineSource {
    QString documentKey; // tabSales.SaleID
    QString table;       // tabSaleSub
    QString key;         // SaleID
    QString product;     // ProductID
    QString restriction; // its own condition on the lines (kind), may be empty
};

struct QryDateColumn {
    QString caption;
    QString column;
    bool storedAsText = false; // the day is compared as the date part of the text
};

struct QryPage {
    int page = 0;
    QString pageName;     // the notebook page's name
    QString checkHandler; // every check box of the page calls it
    QString okHandler;
    int mode = 0;              // list-window query mode
    bool alwaysReload = false; // reload also when nothing is ticked
    int height = 0;
    QString caption; // a window caption of the page's own, else empty
    QList<QryCondition> conditions;
    QList<int> validationOrder; // indexes into conditions
    QList<QryLineSource> lineSources;
    QList<QryDateColumn> dateColumns; // one: fixed column; two or more: radio group
    QryOperators operators = QryOperators::AtLeastEqualAtMost;

    bool isLinePage() const; // every condition goes through the line sub-select
};

namespace QryPages {

// The 23 pages, in notebook order.
const QList<QryPage>& all();
// The page of a number, nullptr when there is none.
const QryPage* find(int page);
// ">=", "=", "<=" or page 22's ">", "=", "<".
QStringList operatorItems(QryOperators operators);

} // namespace QryPages
