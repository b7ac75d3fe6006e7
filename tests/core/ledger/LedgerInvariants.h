#pragma once

#include "core/ledger/BatchRecount.h"
#include "core/platform/PublicDBUnit.h"
#include "support/TestRows.h"

// What the stock ledger holds after any step, whatever the documents were:
// stock on hand is the unreversed ledger, no batch is below nothing free,
// no live line names a missing or reversed batch, a warehouse's batches less
// what documents not yet booked draw on them hold its stock on hand, order
// lines hold what their bills delivered, no sold line took back more than it
// sold, a client's balance is its balance rows, and the running totals agree
// with the ledger.
namespace LedgerInvariants {

using TestRows::S;

// False with `failure` naming the first invariant broken and its rows.
inline bool hold(TdmPublic& dm, QString* failure) {
    auto broken = [&](const QString& what, const QString& statement) {
        const QStringList rows = TestRows::column(dm, statement);
        if (rows.isEmpty())
            return false;
        *failure = what + S(": ") + rows.mid(0, 5).join(S("; "));
        return true;
    };
    const QString live = S("COALESCE(d.StrikeFlag, 0) = 0");
    // Stock on hand is the unreversed ledger.
    if (broken(S("tabStorage differs from the unreversed ledger (warehouse/product: stored, "
                 "ledger)"),
               S("SELECT CAST(k.PlaceID AS VARCHAR(20)) || '/' || CAST(k.ProductID AS "
                 "VARCHAR(20)) || ': ' || CAST(COALESCE(s.SNumber, 0) AS VARCHAR(40)) || ', ' "
                 "|| CAST(COALESCE(l.SNumber, 0) AS VARCHAR(40)) FROM (SELECT PlaceID, ProductID "
                 "FROM tabStorage UNION SELECT PlaceID, DuctID FROM TabStoreDuct) k "
                 "LEFT JOIN (SELECT PlaceID, ProductID, SUM(SNumber) AS SNumber FROM tabStorage "
                 "GROUP BY PlaceID, ProductID) s ON s.PlaceID = k.PlaceID AND s.ProductID = "
                 "k.ProductID LEFT JOIN (SELECT d.PlaceID, d.DuctID, SUM(d.SNumber) AS SNumber "
                 "FROM TabStoreDuct d WHERE d.WinFlag < 12 AND ") +
                   live +
                   S(" GROUP BY d.PlaceID, d.DuctID) l ON l.PlaceID = k.PlaceID AND l.DuctID = "
                     "k.ProductID WHERE COALESCE(s.SNumber, 0) <> COALESCE(l.SNumber, 0)")))
        return false;
    // No batch has less than nothing free, beyond what returns not yet
    // audited gave back to it (on hand already, an assembly may draw it).
    if (broken(S("a batch is below 0 free (row: quantity, issued)"),
               S("SELECT CAST(d.ID AS VARCHAR(20)) || ': ' || CAST(d.SNumber AS VARCHAR(40)) || "
                 "', ' || CAST(d.batrefNum AS VARCHAR(40)) FROM TabStoreDuct d LEFT JOIN (") +
                   BatchRecount::pendingGiveBacks() +
                   S(") gb ON gb.BatchID = d.ID AND gb.DuctID = d.DuctID AND gb.PlaceID = "
                     "d.PlaceID WHERE COALESCE(d.batrefID, -1) = -1 AND d.SNumber > 0 AND "
                     "d.WinFlag < 12 AND ") +
                   live +
                   S(" AND d.SNumber - COALESCE(d.batrefNum, 0) + COALESCE(gb.Back, 0) < 0")))
        return false;
    // No live line names a batch that is gone or reversed.
    if (broken(S("a line names a missing or reversed batch (row -> batch)"),
               S("SELECT CAST(d.ID AS VARCHAR(20)) || ' -> ' || CAST(d.batrefID AS VARCHAR(20)) "
                 "FROM TabStoreDuct d LEFT JOIN TabStoreDuct b ON b.ID = d.batrefID WHERE "
                 "COALESCE(d.batrefID, -1) <> -1 AND ") +
                   live + S(" AND (b.ID IS NULL OR COALESCE(b.StrikeFlag, 0) <> 0)")))
        return false;
    // A warehouse's batches of a product, less what documents not yet
    // booked draw on them, hold its stock on hand.
    const QString counted = BatchRecount::countedDrawingRow(S("u"));
    if (broken(S("batches less unbooked draws differ from stock on hand (warehouse/product: "
                 "batches, on hand)"),
               S("SELECT CAST(s.PlaceID AS VARCHAR(20)) || '/' || CAST(s.ProductID AS "
                 "VARCHAR(20)) || ': ' || CAST(COALESCE(b.Free, 0) + COALESCE(p.Drawn, 0) AS "
                 "VARCHAR(40)) || ', ' || CAST(s.SNumber AS VARCHAR(40)) FROM (SELECT PlaceID, "
                 "ProductID, SUM(SNumber) AS SNumber FROM tabStorage GROUP BY PlaceID, ProductID) "
                 "s LEFT JOIN (SELECT d.PlaceID, d.DuctID, SUM(d.SNumber - COALESCE(d.batrefNum, "
                 "0)) AS Free FROM TabStoreDuct d WHERE COALESCE(d.batrefID, -1) = -1 AND "
                 "d.SNumber > 0 AND d.WinFlag < 12 AND ") +
                   live +
                   S(" GROUP BY d.PlaceID, d.DuctID) b ON b.PlaceID = s.PlaceID AND b.DuctID = "
                     "s.ProductID LEFT JOIN (SELECT u.PlaceID, u.DuctID, SUM(u.SNumber) AS Drawn "
                     "FROM TabStoreDuct u WHERE COALESCE(u.batrefID, -1) <> -1 AND u.WinFlag < 12 "
                     "AND COALESCE(u.StrikeFlag, 0) = 0 AND NOT (") +
                   counted +
                   S(") GROUP BY u.PlaceID, u.DuctID) p ON p.PlaceID = s.PlaceID AND p.DuctID = "
                     "s.ProductID WHERE COALESCE(b.Free, 0) + COALESCE(p.Drawn, 0) <> "
                     "s.SNumber")))
        return false;
    // Every order line holds what its bills delivered: a cash sale from its
    // save, a sales bill from its audit.
    if (broken(S("an order line's delivered quantity differs from its bills (line: fetched, "
                 "delivered)"),
               S("SELECT CAST(o.ID AS VARCHAR(20)) || ': ' || CAST(COALESCE(o.FetchNum, 0) AS "
                 "VARCHAR(40)) || ', ' || CAST(COALESCE(t.Delivered, 0) AS VARCHAR(40)) FROM "
                 "TabOutOrderSub o LEFT JOIN (SELECT d.PriorSubID, -SUM(d.SNumber) AS Delivered "
                 "FROM TabStoreDuct d JOIN tabSales s ON s.SaleID = d.PID WHERE d.WinFlag = 1 "
                 "AND ") +
                   live +
                   S(" AND (COALESCE(s.SaleFlag, 0) <> 0 OR COALESCE(s.AuditFlag, 0) = 1) GROUP "
                     "BY d.PriorSubID) t ON t.PriorSubID = o.ID WHERE COALESCE(o.FetchNum, 0) "
                     "<> COALESCE(t.Delivered, 0)")))
        return false;
    // No sold line took back more than it sold.
    if (broken(S("a sold line took back more than it sold (row: sold, returned)"),
               S("SELECT CAST(d.ID AS VARCHAR(20)) || ': ' || CAST(-d.SNumber AS VARCHAR(40)) || "
                 "', ' || CAST(d.BackNum AS VARCHAR(40)) FROM TabStoreDuct d WHERE d.WinFlag = 1 "
                 "AND d.SNumber < 0 AND COALESCE(d.BackNum, 0) > -d.SNumber")))
        return false;
    // A client's balance is what its balance rows add up to.
    if (broken(S("a client's balance differs from its balance rows (client: stored, rows)"),
               S("SELECT CAST(c.ID AS VARCHAR(20)) || ': ' || CAST(COALESCE(c.AccountRec, 0) AS "
                 "VARCHAR(40)) || ', ' || CAST(COALESCE(r.SNumber, 0) AS VARCHAR(40)) FROM "
                 "tabClient c LEFT JOIN (SELECT ClientID, SUM(SNumber) AS SNumber FROM tabRemain "
                 "GROUP BY ClientID) r ON r.ClientID = c.ID WHERE COALESCE(c.AccountRec, 0) <> "
                 "COALESCE(r.SNumber, 0)")))
        return false;
    // The running totals agree with the ledger.
    if (broken(S("tabDuctValue differs from the ledger (product: kept quantity and value, "
                 "ledger)"),
               S("SELECT CAST(k.ProductID AS VARCHAR(20)) || ': ' || CAST(COALESCE(v.SNumber, 0) "
                 "AS VARCHAR(40)) || ' ' || CAST(COALESCE(v.CostMoney, 0) AS VARCHAR(40)) || ', ' "
                 "|| CAST(COALESCE(l.SNumber, 0) AS VARCHAR(40)) || ' ' || "
                 "CAST(COALESCE(l.CostMoney, 0) AS VARCHAR(40)) FROM (SELECT ProductID FROM "
                 "tabDuctValue UNION SELECT DuctID FROM TabStoreDuct) k LEFT JOIN tabDuctValue v "
                 "ON v.ProductID = k.ProductID LEFT JOIN (SELECT d.DuctID, SUM(CASE WHEN "
                 "d.WinFlag < 12 THEN d.SNumber ELSE 0 END) AS SNumber, SUM(d.CostMoney) AS "
                 "CostMoney FROM TabStoreDuct d WHERE (d.WinFlag < 12 OR d.WinFlag IN (22, 23)) "
                 "AND ") +
                   live +
                   S(" GROUP BY d.DuctID) l ON l.DuctID = k.ProductID WHERE k.ProductID IS NOT "
                     "NULL AND (ROUND(COALESCE(v.SNumber, 0) - COALESCE(l.SNumber, 0), 4) <> 0 "
                     "OR ROUND(COALESCE(v.CostMoney, 0) - COALESCE(l.CostMoney, 0), 4) <> 0)")))
        return false;
    return true;
}

} // namespace LedgerInvariants
