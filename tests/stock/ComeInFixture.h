#pragma once

#include "core/documents/ComeInLine.h"
#include "core/ledger/LedgerFixture.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

// The rows the goods receipt tests share: products P (10) and Q (11) with
// cost 5 and warehouse W1 (1), and an editor line maker.
namespace ComeInFixture {

using namespace LedgerFixture;

inline const QString P = QStringLiteral("10");
inline const QString Q = QStringLiteral("11");
inline const QString W1 = QStringLiteral("1");

using TestRows::S;
using TestRows::stockOf;

inline void resetTables(TdmPublic& dm) {
    TestRows::clearTables(dm, {"tabComeIn", "TabStoreDuct", "tabStorage", "tabPaySub", "tabPay",
                               "tabSales", "TabOperRecord", "tabProduct"});
    TestRows::resetCounter(dm, 2);
    addProduct(dm, 10, S("产品P"), 1.0, money("5"));
    addProduct(dm, 11, S("产品Q"), 1.0, money("6"));
}

// What a purchase return starts from: its tables empty, supplier S (20) owing
// nothing, the cash account (1) and counter 4 fresh. False at the first failure.
inline bool resetReturnRows(TdmPublic& dm) {
    return TestRows::clearTables(dm, {"tabComeInBack", "TabMoney", "tabRemain", "tabBank"}) &&
           dm.ExecSql(S("DELETE FROM tabClient WHERE ID > 2")) &&
           dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, AccountRec) "
                        "VALUES (20, 'S20', '供应商S', 1, 0)")) &&
           dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金')")) &&
           TestRows::resetCounter(dm, 4);
}

// An editor line of the product: quantity at price with a tax rate (fraction).
inline tagComeInSub receiptLine(const QString& product, double quantity, const char* price,
                                double taxRate = 0) {
    tagComeInSub l;
    l.ProductID = product;
    l.ProductNO = QStringLiteral("P") + product;
    l.ProductName = S("产品P");
    l.CUnit = S("个");
    l.Quantity = quantity;
    l.Price = money(price);
    l.TaxRate = taxRate;
    l.Money = ComeInLineAmount(l.Price, quantity, taxRate);
    l.cBatch = S("B1");
    l.ValidDate = S("2025-6-30");
    return l;
}

} // namespace ComeInFixture
