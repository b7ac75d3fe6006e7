#pragma once

#include "core/reports/ReportConditions.h"
#include "core/widgets/GridDesign.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The summary reports as data: for each mode its title, the right that opens
// it, the controls it shows, its statement and its columns. The window only
// reads this table; no mode is a branch of code.

// Which controls a mode shows.
enum class CollectionInputs {
    None,         // nothing to choose
    Dates,        // the two date pickers
    Button,       // the filter dialog behind the condition button
    DatesAndType, // date pickers and the income/expense type
};

// How a mode reads the two dates.
enum class CollectionPeriod {
    None,    // no date condition
    AsShown, // as the pickers or the dialog give them: from after to lists nothing
    Ordered, // the earlier first, and the report title names both
};

struct CollectionGroup {
    QString text;   // the combo entry, without its number
    QString column; // the result field it groups by
};

// What a statement is built from: the range in force and the filter
// dialog's lists; `typeCode` is the income/expense node of mode 15.
struct CollectionState {
    QDate from;
    QDate to;
    ReportConditions lists;
    QString typeCode;
};

struct CollectionStatement {
    QString sql;
    QVariantList values;
};

struct CollectionMode {
    int mode = 0;
    QString title;
    int right = 0; // 0: open to everyone
    CollectionInputs inputs = CollectionInputs::None;
    int dialogMode = 0; // the filter dialog's mode behind the condition button
    CollectionPeriod period = CollectionPeriod::AsShown;
    // The row source after the select list: FROM, joins, WHERE, GROUP BY.
    // Markers the builder binds: {from} {after} the range's first day and the
    // day after its last (date-time columns); {fromDay} {toDay} as text
    // (columns that keep a date as text); {in:<list>:<column>} " AND column
    // IN (…)" for a chosen list (suppliers, clients, products, places,
    // typesOnly: product types when no product was chosen); {type:<column>}
    // the income/expense node and its sub-types.
    QString source;
    // The rows the footers add up, when a leaner source than the list's
    // gives the same sums (markers as in `source`); empty: `source`.
    QString footerSource;
    QList<ColumnDesign> columns; // shown columns in order, then hidden keys
    QStringList keys;            // hidden result fields ordering the rows completely
    QList<CollectionGroup> groups;
    QString groupInfix; // between a caption and its figure in a group row
    int defaultWidth = 0;

    GridDesign design() const;
    int columnOf(const QString& field) const;
};

namespace CollectionModes {

// Every mode in mode order.
const QList<CollectionMode>& all();
// The mode's row, nullptr for a number that is none.
const CollectionMode* find(int mode);
// The mode's statement (without ORDER BY) and its bound values.
CollectionStatement statement(const CollectionMode& mode, const CollectionState& state);
// The statement the footers add up: the summed columns over `footerSource`,
// or the list's own statement when the mode has none.
CollectionStatement footerStatement(const CollectionMode& mode, const CollectionState& state);
// The range a mode reads: Ordered modes swap a reversed range.
void periodOf(const CollectionMode& mode, const CollectionState& state, QDate* from, QDate* to);
// "…FROM (statement) q WHERE <field shows nothing>": one row when any cell of
// the column would show empty under its rendering.
QString emptyCellProbe(const CollectionStatement& statement, const ColumnDesign& column);

} // namespace CollectionModes
