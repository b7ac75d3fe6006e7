#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The statement pieces every report shares, so that a reversed document or a
// day boundary means the same in all of them.
namespace ReportSql {

// The bound values of a period over a date-time column: "col >= start AND
// col < after" includes every time of both end days, 9999-12-31 too. The end
// bound also serves a date kept as text: "SUBSTR(col, 1, 10) < after".
QVariant dayStart(const QDate& day);
QVariant dayAfter(const QDate& day);
// "yyyy-MM-dd" for the columns that keep a date as text (tabReceive.RecDate),
// compared as "SUBSTR(col, 1, 10) >= ?".
QVariant dayText(const QDate& day);

// " AND column IN (…)" for a chosen list (IDs or codes); empty for an empty
// list. A short list is bound marker by marker; a long one (thousands of
// clients picked at once) is written once into a temporary table of the
// report connection and read from there in one pass, where a statement with
// a marker per item is parsed and planned for seconds.
QString andIn(const QString& column, const QVariantList& list, QVariantList& values);
// The longest list still bound marker by marker.
inline constexpr int BoundListItems = 200;

// A document header that counts: not reversed.
QString counted(const QString& alias);
// A sale paid when it was made (a cash sale): it owes nothing, so the
// receivables count it received on its own day.
QString paidWhenMade(const QString& alias);
// Its opposite, a sale on credit (an older imported sale may hold no flag).
QString onCredit(const QString& alias);
// A sales return counts unless a reversal row names it (the return's own
// StrikeFlag is not what its reversal marks).
QString returnCounted(const QString& alias);
// The stock lines of a document: its TabStoreDuct rows with PID = its key
// and WinFlag = its kind, reversed rows left out.
QString documentLines(const QString& lineAlias, const QString& documentKey, int kind);
// The sales lines of a sale as (SaleID, ProductID, quantity, amount): its
// kind-1 stock lines (quantities out of stock shown positive), or, for an
// older imported sale that has none, its tabSaleSub lines.
QString saleLines();
// The same lines, only of the counted bills `billCondition` (over alias s,
// its markers bound by `conditionValues`) picks, with the bill's SaleTime as
// a fifth column: each branch starts from the bills, so a period reads its
// own bills' lines and no others. Appends the bound values to `values`.
QString saleLinesOfBills(const QString& billCondition, const QVariantList& conditionValues,
                         QVariantList& values);
// The same lines as (ProductID, Quantity, Amount, then the `carried` columns
// of the bill) of the bills `billRows` selects: a statement over tabSales
// giving one row a counted bill, its key as SaleID, its markers bound by
// `billValues`. Each branch reads its own copy of the bills, so that
// PostgreSQL plans each as a plain (parallel) join, and an older bill's check
// for stock lines runs only for bills that have tabSaleSub lines. Appends the
// bound values to `values`.
QString saleLinesOfBillRows(const QString& billRows, const QVariantList& billValues,
                            const QStringList& carried, QVariantList& values);

} // namespace ReportSql
