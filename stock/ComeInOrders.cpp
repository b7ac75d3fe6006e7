/*
 * Links the goods receipt to purchase orders and to related records. Picking one of the supplier's
 * orders copies its still-open lines into the receipt as new lines. The audit hook posts received
 * quantities back to the order lines through OrderBooking, using the PurchaseOrders set. The
 * remaining commands open the supplier's card, the payment history (with returned money summed
 * from the stored return lines), a new payment, a transport record with a piece count taken from
 * the lines, and the supplier's special prices. Every command reads the frame's document, line
 * grid and header controls.
 */
#include "core/documents/LineGrid.h"
#include "core/documents/PricePickerLink.h"
#include "core/documents/SettlementLinks.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/OrderBooking.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "stock/ComeInBill.h"

#include <QDateEdit>
#include <cmath>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

// The goods receipt's ties to purchase orders, the supplier's card, the
// payments against the receipt and the supplier's special prices.

using LedgerSupport::idValue;
using OrderBooking::PurchaseOrders;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Checks the order number against each grid row's order cell, so an order drawn once is not drawn
// again. A grid with no rows answers false.
bool TfrmComeInBill::OrderAlreadyDrawn(const QString& orderNo) const {
    const LineGrid* grid = lineGrid();
    for (int row = 0; row < grid->lineModel()->rowCount(); ++row) {
        if (grid->cellText(row, ColOrderNo) == orderNo)
            return true;
    }
    return false;
}

// Stops without a message when no pick list opens for the supplier, when the dialog is cancelled
// or nothing is selected, or when the chosen order is already among the lines.
void TfrmComeInBill::SelectOrder() {
    TfrmSalePrompt prompt(this);
    if (!prompt.ShowPickList(5, SupplierID()))
        return;
    if (ModalRunner::exec(prompt) != QDialog::Accepted || prompt.SelID.isEmpty())
        return;
    if (OrderAlreadyDrawn(prompt.SelNo))
        return;
    DrawOrderLines(prompt.SelID, prompt.SelNo);
}

// Each order line becomes a new receipt line for the quantity still open, which is ordered minus
// fetched, with a missing fetch counted as zero. The line takes the order price with no discount
// (Rebate 1) and links back to the order through PriorSubID and PriorNo. If the query fails, the
// lines are left unchanged.
void TfrmComeInBill::DrawOrderLines(const QString& orderId, const QString& orderNo) {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT s.ProductID, p.ProductNO, p.ProductName, s.CUnit, "
              "s.CurNumber - COALESCE(s.FetchNum, 0), s.UPrice, s.TaxRate, s.ID, p.specs, "
              "COALESCE(o.StrikeFlag, 0) FROM TabInOrderSub s "
              "LEFT JOIN TabInOrder o ON o.OrderID = s.OrderID "
              "LEFT JOIN tabProduct p ON p.ID = s.ProductID WHERE s.OrderID = ? ORDER BY s.ID"),
            {idValue(orderId)}, 1))
        return;
    const QDate today = QDate::currentDate();
    for (; !query.eof(); query.next()) {
        // Column 9 is the order's StrikeFlag. All rows belong to one order, so a struck order
        // skips every line and draws nothing.
        if (query.integer(9) != 0)
            continue;
        StoreDuctRecord r;
        r.EditState = LineState::New;
        r.Ductid = query.text(0);
        r.ProductNO = query.text(1);
        r.ProductName = query.text(2);
        r.CUnit = query.text(3);
        r.Snumber = query.money(4).toDouble();
        r.Uprice = query.money(5);
        r.CostPrice = r.Uprice;
        r.Rebate = Money::fromInt(1);
        r.TaxRate = query.money(6);
        // The amount comes from the price, the open quantity and the tax rate, and the line's cost
        // money and total start out equal to it.
        r.costMoney = ComeInLineAmount(r.Uprice, r.Snumber, r.TaxRate.toDouble());
        r.TotMoney = r.costMoney;
        r.PriorSubID = query.text(7);
        r.specs = query.text(8);
        r.PriorNo = orderNo;
        // A drawn line gets a new batch named by today's date in yyyyMMdd form, a batch date
        // twelve months ahead, and batrefID -1.
        r.cBatch = today.toString(S("yyyyMMdd"));
        r.BatDate = today.addMonths(12).toString(Qt::ISODate);
        r.batrefID = S("-1");
        document().lines.append(r);
    }
    RefreshLines();
}

bool TfrmComeInBill::PostOrderFetch(const StoreDuctRecordList& stored, int sign) {
    return OrderBooking::PostOrderFetch(*dmPublic, PurchaseOrders, stored, sign);
}

bool TfrmComeInBill::AdjustOrderFetch(const QString& orderLineId, double quantity) {
    return OrderBooking::AdjustOrderFetch(*dmPublic, PurchaseOrders, orderLineId, quantity);
}

bool TfrmComeInBill::UpdateOrderFinFlags(const StoreDuctRecordList& stored) {
    return OrderBooking::UpdateOrderFinFlags(*dmPublic, PurchaseOrders,
                                             OrderBooking::OrderNumbers(stored));
}

// Sums price × (1 + tax rate) × returned quantity over the receipt's lines with WinFlag 0. For
// example, price 10, tax 0.13 and 2 returned give 22.6. A failed query or an empty result answers
// a default Money.
Money TfrmComeInBill::ReturnedAmount(const QString& comeInId) const {
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query,
                             S("SELECT SUM(UPrice * (1 + TaxRate) * BackNum) FROM TabStoreDuct "
                               "WHERE PID = ? AND WinFlag = 0"),
                             {idValue(comeInId)}, 1) &&
        !query.eof())
        return query.money(0);
    return Money();
}

// Requires right 401, and the focused line must have been drawn from an order, otherwise an
// information prompt appears. The order window is asked to load that order by its number; if the
// window cannot be opened, nothing happens.
void TfrmComeInBill::OpenOrderOfLine() {
    if (!SettlementLinks::CheckRight(401))
        return;
    const StoreDuctRecord* record = document().lines.row(lineGrid()->currentRowIndex());
    if (!record || record->PriorNo.isEmpty()) {
        Prompt::information(S("没要定位的进货订单."));
        return;
    }
    if (QWidget* order = frmMain->tbInOrderClick())
        ChildWindows::invoke(order, S("LoadBillByNo"), {record->PriorNo});
}

void TfrmComeInBill::ShowSupplierCard() {
    TfrmSalePrompt prompt(this);
    prompt.ShowClientInfo(SupplierID(), 1);
    ModalRunner::exec(prompt);
}

void TfrmComeInBill::ShowPayments() {
    // A new receipt has no stored ID to trace payments against, so nothing is shown.
    if (document().isNew)
        return;
    TPayProcess record;
    record.BillID = document().header.ComeInID;
    record.BillNo = document().header.ComeInNo;
    record.ClientName = pedtSupply->currentText();
    record.BillDate = dateNo->date().toString(Qt::ISODate);
    // The total is parsed from the amount edit; text that does not parse counts as a default
    // Money.
    record.TotalMoney = Money::parse(CurreyEdt->text()).value_or(Money());
    record.ReturnedMoney = ReturnedAmount(document().header.ComeInID);
    TfrmSalePrompt prompt(this);
    prompt.ShowPayProcess(record, 1);
    ModalRunner::exec(prompt);
}

void TfrmComeInBill::ToPay() {
    SettlementLinks::NewPaymentForSupplier(SupplierID());
}

void TfrmComeInBill::ToTransport() {
    if (!SettlementLinks::CheckRight(308))
        return;
    TranBillRec record;
    record.StoreID = PlaceID();
    record.RecDate = QDateTime(dateNo->date(), QTime());
    // Goods are counted in whole pieces on a transport record.
    qint64 count = 0;
    // Each quantity is made absolute and rounded to the nearest whole piece before it is added, so
    // negative lines add too. For example, 2.4 and -1.6 give 2 + 2 = 4.
    for (const StoreDuctRecord& line : document().lines.rows())
        count += qint64(std::llround(std::fabs(line.Snumber)));
    SettlementLinks::OpenTransportEditor(record, QString::number(count));
}

void TfrmComeInBill::SelectSupplierPrices() {
    OpenSpecialPrices(this, 5, SupplierID(), pedtSupply->currentText());
}
