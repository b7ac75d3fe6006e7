/*
 * Lets the user pick one of a client's sales orders and turns the order's open lines into outgoing
 * stock rows for a bill. PickSalesOrder returns the picked id and number and a date parsed from
 * the prompt's text. DrawSalesOrderLines first reads all open lines into rows, then places each
 * row on a batch, either the open batch found for it or the parts chosen in the batch dialog.
 */
#include "sales/OrderDrawing.h"

#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/ledger/UnitRates.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "sales/Bater.h"

namespace OrderDrawing {

std::optional<PickedOrder> PickSalesOrder(QWidget* parent, const QString& clientId) {
    TfrmSalePrompt prompt(parent);
    if (!prompt.ShowPickList(0, clientId))
        return std::nullopt;
    if (ModalRunner::exec(prompt) != QDialog::Accepted || prompt.SelID.isEmpty())
        return std::nullopt;
    PickedOrder order;
    order.id = prompt.SelID;
    order.number = prompt.SelNo;
    // The first ten characters of SelText are parsed as an ISO date; any other form gives an
    // invalid date.
    order.recDate = QDate::fromString(prompt.SelText.left(10), Qt::ISODate);
    return order;
}

bool DrawSalesOrderLines(TdmPublic& dm, QWidget* parent, const PickedOrder& order,
                         const QString& placeId, StoreDuctRecordList& out) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT s.ProductID, p.ProductNO, p.ProductName, s.CUnit, "
                "s.CurNumber - COALESCE(s.FetchNum, 0), p.CostPrice, s.UPrice, s.Rebate, "
                "s.TaxRate, s.ID, p.specs FROM TabOutOrderSub s LEFT JOIN tabProduct p ON "
                "p.ID = s.ProductID WHERE s.OrderID = ? AND s.CurNumber > COALESCE(s.FetchNum, 0) "
                "ORDER BY s.ID"),
            {LedgerSupport::idValue(order.id)}, 1))
        return false;
    StoreDuctRecordList drawn;
    for (; !query.eof(); query.next()) {
        StoreDuctRecord r;
        r.EditState = LineState::New;
        r.Ductid = query.text(0);
        r.ProductNO = query.text(1);
        r.ProductName = query.text(2);
        r.CUnit = query.text(3);
        // The row carries the open remainder, negated as an outgoing quantity: ordered 10 with 4
        // fetched gives Snumber -6. TotMoney follows the sign. At price 10, rebate 0.9 and tax
        // 0.13 it is 10×0.9×1.13×(-6) = -61.02.
        r.Snumber = -query.money(4).toDouble();
        r.CostPrice = query.money(5);
        r.Uprice = query.money(6);
        r.Rebate = query.money(7);
        r.TaxRate = query.money(8);
        r.PriorSubID = query.text(9);
        r.specs = query.text(10);
        r.PriorNo = order.number;
        r.PlaceId = placeId;
        r.costMoney = r.CostPrice.times(r.Snumber);
        r.TotMoney = Money::fromDouble((1.0 + r.TaxRate.toDouble()) * r.Uprice.toDouble() *
                                       r.Rebate.toDouble() * r.Snumber)
                         .rounded(2);
        drawn.append(r);
    }
    // All rows are read and the query closed before any batch lookup or dialog runs.
    query.close();
    for (StoreDuctRecord& r : drawn) {
        const OpenBatch batch = FindOpenBatch(dm, r.Ductid, placeId, r.Snumber);
        if (batch.found()) {
            r.batrefID = batch.id;
            r.cBatch = batch.code;
            r.BatDate = batch.date;
            r.Number1 = Money::fromDouble(GetProductRate(dm, r.Ductid) * r.Snumber);
            out.append(r);
            continue;
        }
        TfrmBater bater(dm, parent);
        bater.LoadBatches(r, placeId);
        // A cancelled dialog drops the line; the chosen parts are appended to out directly.
        if (ModalRunner::exec(bater) != QDialog::Accepted)
            continue;
        bater.GetChosen(out);
    }
    // true even when lines were dropped; false means only that the order could not be read.
    return true;
}

} // namespace OrderDrawing
