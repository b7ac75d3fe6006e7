// 100,000 sales bills with 300,000 stock lines over 1,000 products, written
// by the database itself: the set the exchange and restore benches move.
#pragma once

#include "core/platform/PublicDBUnit.h"

namespace BenchSalesBills {

// Fills the set with products 1001 to 2000, bills 100001 to 100000 + `bills`, and three stock
// lines per bill; returns false when the transaction does not begin, any insert fails or the
// commit fails.
inline bool Fill(TdmPublic& dm, int bills) {
    // All three inserts share this transaction, and it is committed only after every one has
    // succeeded.
    TransactionGuard guard(dm.acnDB);
    // Bound to the `?` of the bill and stock-line statements, so both follow the same bill count.
    const QVariantList count{bills};
    // `&&` stops at the first failure, so no insert runs unless the transaction began, and no
    // later insert runs after a failed one.
    bool ok =
        guard.begun() &&
        dm.ExecSql(QString::fromUtf8(
            "INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) WITH "
            "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
            "SELECT 1000 + i, 'P' || CAST(i AS TEXT), '商品' || CAST(i AS TEXT), '1', "
            "'个' FROM n")) &&
        dm.ExecSql(
            QString::fromUtf8(
                "INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, WholeNo, "
                "AuditFlag, RecNum, Remark) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                "i + 1 FROM n WHERE i < ?) SELECT 100000 + i, 'XS-' || CAST(i AS TEXT), "
                "'2024-03-10 00:00:00', 2, 1, 100000 + i, 1, 30, '' FROM n"),
            count) &&
        dm.ExecSql(
            QString::fromUtf8(
                "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, "
                "SNumber, UPrice, TotMoney, PriorSubID, WinFlag, WholeNo, BillNo, batrefID, "
                "batrefNum, StrikeFlag) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i "
                "+ 1 FROM n WHERE i < ? * 3 - 1) SELECT 100001 + i / 3, 1, 1001 + i % 1000, "
                "'2024-03-10 00:00:00', '销售出货', '个', -1, 10, -10, -1, 1, 100001 + i / 3, "
                "'XS', -1, 0, 0 FROM n"),
            count);
    // Line i (0 to 3·bills−1) goes to bill 100001 + i/3 with product 1001 + i%1000, so each bill
    // gets exactly three lines; for example, i = 4 gives bill 100002, product 1005.
    return ok && guard.commit();
}

} // namespace BenchSalesBills
