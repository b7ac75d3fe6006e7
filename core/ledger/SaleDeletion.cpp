/*
 * Deletes a stored sale under a TransactionGuard: it locks and re-checks the bill, reads whether
 * it is a cash sale, gives a cash sale's booked quantities back to its sales orders, then removes
 * its stock rows and its header row, committing only when every step succeeded.
 */
#include "core/ledger/SaleDeletion.h"

#include "core/ledger/DeleteGuards.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/OrderBooking.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"

#include <cmath>

using LedgerSupport::idValue;

namespace {

bool giveBackOrders(TdmPublic& dm, const QString& saleId) {
    // What is stored, not what a window holds, goes back to the orders.
    StoreDuctRecordList stored;
    // Lines are read back from the database, then each takes -|Snumber| off its order line;
    // AdjustOrderFetch keeps FetchNum at 0 or above, and the orders named are settled again
    // afterwards.
    if (!LoadBillStoreDucts(dm, saleId, QStringLiteral("1"), stored))
        return LedgerSupport::failed(dm.acnDB);
    for (const StoreDuctRecord& line : stored) {
        QString target;
        if (!OrderBooking::TargetLine(dm, OrderBooking::SalesOrders, line, &target) ||
            !OrderBooking::AdjustOrderFetch(dm, OrderBooking::SalesOrders, target,
                                            -std::fabs(line.Snumber)))
            return false;
    }
    return OrderBooking::UpdateOrderFinFlags(dm, OrderBooking::SalesOrders,
                                             OrderBooking::OrderNumbers(stored));
}

} // namespace

bool DeleteSaleDocument(TdmPublic& dm, const QString& saleId) {
    const QVariant key = idValue(saleId.trimmed());
    // An ID that idValue leaves as text is refused before any statement runs.
    if (key.isNull() || key.typeId() == QMetaType::QString)
        return LedgerSupport::failed(dm.acnDB);
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // The bill locked, then its guard asked again: a receipt or invoice
    // saved since the window's check keeps it (their saves lock it too).
    if (!dm.ExecSql(QStringLiteral("UPDATE tabSales SET FinFlag = FinFlag WHERE SaleID = ?"),
                    {key}) ||
        !SaleDeleteRefusal(dm, saleId).isEmpty())
        return LedgerSupport::failed(dm.acnDB);
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT COALESCE(SaleFlag, 0), WholeNo FROM tabSales "
                                             "WHERE SaleID = ?"),
                              {key}, 1) ||
        query.eof())
        return LedgerSupport::failed(dm.acnDB);
    // A nonzero SaleFlag marks a cash sale; the query is closed before later statements use the
    // connection.
    const bool cashSale = query.integer(0) != 0;
    const QString wholeNo = query.text(1);
    query.close();
    if (cashSale && !giveBackOrders(dm, saleId))
        return false;
    if (!wholeNo.isEmpty() && !DeleteBillStoreDucts(dm, wholeNo))
        return false;
    // Commit runs only when exactly one header row was deleted.
    return dm.ExecSql(QStringLiteral("DELETE FROM tabSales WHERE SaleID = ?"), {key}) &&
           dm.qryCom1.rowsAffected() == 1 && guard.commit();
}
