#pragma once

#include "core/documents/ComeInLine.h"
#include "core/ledger/LedgerFixture.h"
#include "support/TestDatabase.h"

// The rows the goods receipt tests share: products P (10) and Q (11) with
// cost 5 and warehouse W1 (1), and an editor line maker.
namespace ComeInFixture {

using namespace LedgerFixture;

inline const QString P = QStringLiteral("10");
inline const QString Q = QStringLiteral("11");
inline const QString W1 = QStringLiteral("1");

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

inline void resetTables(TdmPublic& dm) {
    for (const char* table : {"tabComeIn", "TabStoreDuct", "tabStorage", "tabPaySub", "tabPay",
                              "tabSales", "TabOperRecord"})
        dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    dm.ExecSql(QStringLiteral("DELETE FROM tabProduct"));
    dm.ExecSql(QStringLiteral("DELETE FROM TabAuthor WHERE ID = 2"));
    dm.ExecSql(QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (2, 2)"));
    addProduct(dm, 10, S("产品P"), 1.0, money("5"));
    addProduct(dm, 11, S("产品Q"), 1.0, money("6"));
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

inline double stockOf(TdmPublic& dm, const QString& place, const QString& product) {
    return moneyOf(dm,
                   QStringLiteral("SELECT SNumber FROM tabStorage WHERE PlaceID = ? AND "
                                  "ProductID = ?"),
                   {place.toLongLong(), product.toLongLong()})
        .toDouble();
}

} // namespace ComeInFixture
