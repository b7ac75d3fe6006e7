/*
 * Builders that each insert one client, client category, product or stock line with a single
 * parameterised ExecSql and return whether it succeeded. Counting and reading helpers come from
 * TestRows, and ImportFailed holds the message both stores show when a sheet cannot be imported.
 */
#pragma once

#include "core/platform/PublicDBUnit.h"
#include "support/TestRows.h"

#include <QVariant>

// Small builders and reads for the master-data tests.
namespace StoreFixture {

using TestRows::column;
using TestRows::count;
using TestRows::scalar;

// What both stores say when a sheet cannot be imported.
inline const QString ImportFailed =
    QStringLiteral("数据导入失败！请检查数据格式或Excel是否安装...");

// The other columns are derived from the id; for id 7, ClientNO is "C7" and Commerce is "10007".
// An empty `name` falls back to a generated one.
inline bool addClient(TdmPublic& dm, int id, int classId, const QString& name = {}) {
    return dm.ExecSql(QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                                     "classID, Commerce, Address, ManName, Mobile) "
                                     "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)"),
                      {id, QStringLiteral("C%1").arg(id),
                       name.isEmpty() ? QStringLiteral("客户%1").arg(id) : name, classId,
                       QStringLiteral("1000%1").arg(id), QStringLiteral("地址%1").arg(id),
                       QStringLiteral("张%1").arg(id), QStringLiteral("经理")});
}

inline bool addCategory(TdmPublic& dm, qint64 id, qint64 parent, const QString& name) {
    return dm.ExecSql(
        QStringLiteral("INSERT INTO tabCltType (id, pCltType, CltName) VALUES (?, ?, ?)"),
        {id, parent, name});
}

// An empty `number` becomes "P" followed by the id, and SellPrice is always 12.5.
inline bool addProduct(TdmPublic& dm, int id, const QString& typeId, const QString& number = {}) {
    return dm.ExecSql(QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                     "specs, CUnit, SellPrice, DuctClass) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                      {id, number.isEmpty() ? QStringLiteral("P%1").arg(id) : number,
                       QStringLiteral("商品%1").arg(id), typeId, QStringLiteral("规格%1").arg(id),
                       QStringLiteral("个"), 12.5});
}

// The line goes to place 1 with WinFlag 0, and strike defaults to 0; the columns not listed are
// left to the table.
inline bool addStockLine(TdmPublic& dm, int productId, double quantity, int strike = 0) {
    return dm.ExecSql(QStringLiteral("INSERT INTO TabStoreDuct (PlaceID, DuctID, SNumber, "
                                     "WinFlag, StrikeFlag) VALUES (1, ?, ?, 0, ?)"),
                      {productId, quantity, strike});
}

} // namespace StoreFixture
