#pragma once

#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StoreDuctLedger.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

// The rows the stock document tests share: product P (10), components and
// assembled products A (20), C (21), D (22), warehouses W1 (1) and W2 (2),
// and helpers to write incoming batches and read what the documents wrote.
namespace StockDocFixture {

using namespace LedgerFixture;

inline const QString P = QStringLiteral("10");
inline const QString A = QStringLiteral("20");
inline const QString C = QStringLiteral("21");
inline const QString D = QStringLiteral("22");
inline const QString W1 = QStringLiteral("1");
inline const QString W2 = QStringLiteral("2");

using TestRows::freeOf;
using TestRows::S;
using TestRows::screenshot;
using TestRows::stockOf;

inline void resetTables(TdmPublic& dm) {
    TestRows::clearTables(dm,
                          {"tabCheck", "TabSubCheck", "tabAssemble", "tabComeIn", "TabStoreDuct",
                           "tabStorage", "tabSales", "TabOperRecord", "tabProduct"});
    for (int counter : {9, 10, 12, 13})
        TestRows::resetCounter(dm, counter);
    addProduct(dm, 10, S("产品P"), 1.0, money("2"));
    addProduct(dm, 20, S("货品A"), 1.0, money("30"));
    addProduct(dm, 21, S("货品C"), 1.0, money("4"));
    addProduct(dm, 22, S("货品D"), 1.0, money("1.5"));
}

// An incoming batch (a goods receipt line, kind 0) of the product; answers its row ID.
inline QString receive(TdmPublic& dm, const QString& product, double quantity, const char* cost,
                       const QString& place = W1,
                       const QString& recDate = QStringLiteral("2024-03-01")) {
    StoreDuctRecord r =
        line(place, product, quantity, QStringLiteral("0"), QStringLiteral("900000"));
    r.RecDate = recDate;
    r.CostPrice = money(cost);
    r.costMoney = money(cost).times(quantity);
    r.cBatch = QStringLiteral("B") + recDate;
    r.BatDate = QStringLiteral("2025-12-31");
    if (!WriteStoreDucts(dm, {r}))
        return {};
    return lastStockRowId(dm);
}

// A component line of an assembly bill, as its line editor hands it.
inline tagRecPrdt componentLine(const QString& product, const char* name, double quantity,
                                const char* price) {
    tagRecPrdt l;
    l.ProductID = product;
    l.ProductNO = QStringLiteral("P") + product;
    l.ProductName = S(name);
    l.CUnit = S("个");
    l.Quantity = quantity;
    l.Uprice = LedgerFixture::money(price);
    l.Amount = l.Uprice.times(quantity);
    return l;
}

inline QString today(const char* format = "yyMMdd") {
    return QDate::currentDate().toString(QString::fromLatin1(format));
}

} // namespace StockDocFixture
