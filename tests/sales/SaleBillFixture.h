#pragma once

#include "core/documents/SaleLine.h"
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StoreDuctLedger.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

// The master rows and stock the sales tests share: product P (10) with cost
// 5 in warehouse W1 (1), client C (10), and the helpers to read what a bill wrote.
namespace SaleBillFixture {

using namespace LedgerFixture;
using TestRows::clearTables;
using TestRows::resetCounter;

inline const QString P = QStringLiteral("10");
inline const QString W1 = QStringLiteral("1");
inline const QString C = QStringLiteral("10");

using TestRows::freeOf;
using TestRows::S;
using TestRows::screenshot;
using TestRows::stockOf;

inline void resetTables(TdmPublic& dm) {
    clearTables(dm, {"tabSales", "TabStoreDuct", "tabStorage", "tabReceive", "tabReceiveSub",
                     "tabRebate", "TabOperRecord", "tabProduct"});
    dm.ExecSql(QStringLiteral("DELETE FROM tabClient WHERE ID > 2"));
    resetCounter(dm, 6);
    addProduct(dm, 10, S("产品P"), 1.0, money("5"));
    addProduct(dm, 11, S("产品Q"), 1.0, money("6"));
    dm.ExecSql(QStringLiteral("UPDATE tabProduct SET SellPrice = 10"));
    dm.ExecSql(
        QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                       "CreditDegree, ClGrdID) VALUES (10, 'C10', '客户C', 0, 100000, 'A')"));
}

// An incoming batch row (kind 0) of the product, written as a goods receipt would.
inline QString receive(TdmPublic& dm, const QString& product, double quantity, const char* cost,
                       const QString& batDate = QStringLiteral("2024-01-01"),
                       const QString& place = W1) {
    StoreDuctRecord r = line(place, product, quantity);
    r.CostPrice = money(cost);
    r.costMoney = money(cost).times(quantity);
    r.cBatch = QStringLiteral("B") + batDate;
    r.BatDate = batDate;
    if (!WriteStoreDucts(dm, {r}))
        return {};
    return lastStockRowId(dm);
}

// A bill line of the product at 10, rebate 0.9, tax 0.17, on a batch row.
inline tagSaleSub saleLine(const QString& batch, const char* quantity, const QString& product = P) {
    tagSaleSub l;
    l.Ductid = product;
    l.ProductNO = QStringLiteral("P") + product;
    l.ProductName = S("产品P");
    l.CUnit = S("个");
    l.Quantity = money(quantity);
    l.CostPrice = money("5");
    l.Uprice = money("10");
    l.Rebate = money("0.9");
    l.TaxRate = money("0.17");
    l.CostMoney = SaleLineCost(l);
    l.TotMoney = SaleLineTotal(l);
    l.batrefID = batch;
    l.cBatch = QStringLiteral("B1");
    l.BatDate = QStringLiteral("2024-01-01");
    l.Pieces = l.Quantity.toDouble();
    return l;
}

} // namespace SaleBillFixture
