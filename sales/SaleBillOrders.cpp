/*
 * Draws a sales order into the bill: the picker offers the client's orders, and the chosen order's
 * lines are appended for the current warehouse after the order is recorded on the header. The bill
 * can also be sent to the printer on pre-printed delivery forms, built from the header and the
 * grid.
 */
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "sales/OrderDrawing.h"
#include "sales/SaleBill.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

// The sales bill's orders and forms: drawing the open lines of a sales order
// and printing onto pre-printed delivery forms.

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// A cancelled pick does nothing, and an order whose number is already on any line is ignored, so
// it cannot be drawn twice.
void TfrmSaleBill::SelectOrder() {
    const std::optional<OrderDrawing::PickedOrder> order =
        OrderDrawing::PickSalesOrder(this, clientId());
    if (!order)
        return;
    for (const StoreDuctRecord& line : m_doc.lines.rows()) {
        if (line.PriorNo == order->number)
            return;
    }
    // An order without a valid due date leaves the collection deadline unchanged.
    if (order->recDate.isValid())
        edRecDate->setDate(order->recDate);
    DrawOrderLines(order->id, order->number);
}

void TfrmSaleBill::DrawOrderLines(const QString& orderId, const QString& orderNo) {
    m_doc.header.BillNo = orderId;
    m_drawnOrderNo = orderNo;
    StoreDuctRecordList drawn;
    OrderDrawing::DrawSalesOrderLines(*dmPublic, this, {orderId, orderNo, {}}, placeId(), drawn);
    // Drawn lines go after the existing ones; none are replaced.
    for (const StoreDuctRecord& line : drawn)
        m_doc.lines.append(line);
    RefreshLines();
}

OverprintBill TfrmSaleBill::overprintBill() const {
    OverprintBill bill;
    bill.number = edtNo->text();
    bill.place = dxpedtPlace->currentText();
    bill.client = pedtClnt->currentText();
    bill.date = dateNo->date().toString(Qt::ISODate);
    bill.collector = edtGoWhere->text();
    bill.vehicle = edtRemark->text();
    bill.salesman = dxpedtMan->currentText();
    const LineGrid* grid = lineGrid();
    for (int row = 0; row < grid->lineModel()->rowCount(); ++row)
        bill.rows.append({grid->cellText(row, 1), grid->cellText(row, 6), grid->cellText(row, 7),
                          grid->cellText(row, 11)});
    return bill;
}

void TfrmSaleBill::Overprint() {
    if (m_doc.lines.rowCount() == 0) {
        Prompt::warning(S("报表记录不能为空！"));
        return;
    }
    if (!PrinterReady())
        return;
    PrintOverprint(overprintBill());
}
