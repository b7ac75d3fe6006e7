#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QDate>
#include <QString>
#include <optional>

class QWidget;
class TdmPublic;

// Taking the open lines of a client's sales order into a sales bill or a
// cash sale.
namespace OrderDrawing {

struct PickedOrder {
    QString id;
    QString number;
    QDate recDate; // the order's due date
};

// The client's open sales orders to pick from; nullopt on Cancel or none.
std::optional<PickedOrder> PickSalesOrder(QWidget* parent, const QString& clientId);

// Each open line of the order (CurNumber above FetchNum) as an outgoing line
// of its remainder, pointing at its order line; the oldest batch that can
// serve it takes it, else the user splits it over batches (a line he does not
// place is not drawn). Appends to `out`; false when the order could not be read.
bool DrawSalesOrderLines(TdmPublic& dm, QWidget* parent, const PickedOrder& order,
                         const QString& placeId, StoreDuctRecordList& out);

} // namespace OrderDrawing
