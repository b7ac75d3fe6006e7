#pragma once

#include "core/widgets/GridDesign.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// What the detail grid under a journal shows for the focused document.
enum class DetailKind {
    None,
    StockLines,       // TabStoreDuct rows of the document, of one kind
    PaymentsPaid,     // receipts a payment paid
    SalesReceived,    // sales a receipt received on
    Dispatch,         // lines of a dispatch
    CountDifferences, // count lines with a difference
    QuoteLines,
    InOrderLines,
    OutOrderLines,
    SalesInvoiced,
    PurchaseInvoiced,
    ByDocumentType, // mode 110: the detail of the row's document kind
    BillOfMaterials,
};

// The code lists a list renders stored positions with.
struct ModeCodeLists {
    QStringList payModes;     // tabGramCode type 2
    QStringList invoiceTypes; // tabGramCode type 8
};

// One list of the record browser: caption, statement parts, columns, detail.
struct ModeDef {
    int mode = 0;
    QString caption;
    QString from;       // FROM clause with its joins (tables under their own names)
    QString condition;  // the list's own condition, without WHERE
    QString dateColumn; // dated lists: the compared column (expression)
    QString groupBy;
    QString having;
    QString orderBy;              // result names, ending in a unique one
    QVariantList selectValues;    // values of markers in the select list
    QVariantList conditionValues; // values of markers in `condition`
    GridDesign grid;
    int keyColumn = 0;
    DetailKind detail = DetailKind::None;
    int stockKind = 0;     // StockLines: the WinFlag of the lines
    bool filtered = false; // a filtered twin: no date condition, takes the filter
    // The footer figures (count, then each Σ column in order) by a cheaper
    // statement of their own than summing the list; empty: sum the list.
    QString footerStatement;
    QVariantList footerValues;
};

// The definition of a mode, or none for a number that names no list.
// `today` fixes this year and this month for the summaries.
std::optional<ModeDef> ModeDefinition(int mode, const ModeCodeLists& lists, const QDate& today);

// The quantity summaries (modes 21 to 26); part of ModeDefinition.
std::optional<ModeDef> SummaryList(int mode, const QDate& today);

// Gives every shown column without a width of its own the fixed width of
// its kind (check marks narrow, figures and numbers middling, names and
// remarks wide), so a list opens with the same widths every time.
void SetFixedWidths(GridDesign& grid);

// Every mode the browser shows, in the order of the list tables.
QList<int> AllModes();

// The statement of a list: the ordered statement for the grid, the one
// without order for aggregates, the one pages read in the order's index
// (same rows, same values), and the values of all three.
struct ListStatement {
    QString unordered;
    QString ordered;
    QString paged;
    QVariantList values;
};

// Builds the list's statement. Dated lists compare their date column with
// [from, to] (swapped when from lies after to), the end bound being the start
// of the end day; a filtered list takes the filter condition ("WHERE ...",
// values bound) joined to its own with AND. `extra` narrows the finished
// list further (header filters: conditions on result names, bound values).
ListStatement BuildListStatement(const ModeDef& def, QDate from, QDate to,
                                 const QString& filterCondition, const QVariantList& filterValues,
                                 const QString& extra = {}, const QVariantList& extraValues = {});
