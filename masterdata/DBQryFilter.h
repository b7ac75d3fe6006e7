#pragma once

#include "masterdata/DBQryPages.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

class Money;

// What the user set on one condition of a page, read off its row.
struct QryInput {
    bool ticked = false;
    QString text; // the editor's text (patterns, equality, numbers)
    // Record ID: the chosen entry's ID, invalid when no entry is chosen.
    // Code position: the chosen entry's position, -1 when none.
    QVariant value;
    int op = 0; // position in the operator list
    QDate date;
};

// The filter handed to the list window: "WHERE ..." with one "?" per value,
// and the values in marker order. Empty when no condition applies.
struct QryFilter {
    QString condition;
    QVariantList values;
    bool isEmpty() const { return condition.isEmpty(); }
};

// The number of a comparison: a non-negative number that fits an amount.
std::optional<Money> QryComparisonNumber(const QString& text);

// Builds the filter of a page from its inputs (one per condition, in the
// page's order); `dateColumn` is the position chosen in the page's date
// radio group. Nothing typed enters the condition text.
QryFilter BuildQryFilter(const QryPage& page, const QList<QryInput>& inputs, int dateColumn = 0);

// The first ticked numeric condition, in the page's validation order, whose
// text is not a non-negative number; -1 when every one passes.
int FirstRefusedCondition(const QryPage& page, const QList<QryInput>& inputs);
