#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QString>
#include <QStringList>

class TdmPublic;

// The delivered quantities of orders: a sale or cash sale books what it
// issued into the sales order lines it came from, a goods receipt what it
// received into the purchase order lines. FetchNum stays between 0 and
// CurNumber; an order is settled (FinFlag 1) when every line is delivered
// within 0.001. Every routine runs in the caller's transaction and answers
// false when a statement failed, so the caller's save or audit fails whole.
namespace OrderBooking {

struct OrderTables {
    QString header; // "TabOutOrder"
    QString lines;  // "TabOutOrderSub"
};
inline const OrderTables SalesOrders{QStringLiteral("TabOutOrder"),
                                     QStringLiteral("TabOutOrderSub")};
inline const OrderTables PurchaseOrders{QStringLiteral("TabInOrder"),
                                        QStringLiteral("TabInOrderSub")};

// The order line a stock line books into; empty when it books nothing. A line
// books into its PriorSubID when that is a line of the order its PriorNo
// names, of the line's product; a line that names the order but no line of
// it (a line typed in after drawing: PriorSubID "-1", or its batch row as
// older bills kept it) books into the first line of its product in that
// order; any other line books nothing. False when the lookup failed.
bool TargetLine(TdmPublic& dm, const OrderTables& tables, const StoreDuctRecord& line,
                QString* target);

// Adds `quantity` (negative: takes it back) to the order line's FetchNum and
// keeps the result between 0 and CurNumber. An empty, "0" or "-1" ID books nothing.
bool AdjustOrderFetch(TdmPublic& dm, const OrderTables& tables, const QString& lineId,
                      double quantity);

// Sets FinFlag of each named order from its lines.
bool UpdateOrderFinFlags(TdmPublic& dm, const OrderTables& tables, const QStringList& numbers);

// The distinct, non-empty order numbers of the lines below Deleted, in order.
QStringList OrderNumbers(const StoreDuctRecordList& lines);

// Books sign x |Snumber| of every line into its target line, then settles
// the orders the lines name.
bool PostOrderFetch(TdmPublic& dm, const OrderTables& tables, const StoreDuctRecordList& lines,
                    int sign);

} // namespace OrderBooking
