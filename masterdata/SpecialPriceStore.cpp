/*
 * Reads and writes a party's own prices in tabRebate. It offers a list query whose values the
 * caller binds, an existence check to run before adding, an insert that copies the product's
 * current sale price, a price update, and a delete of several rows in one transaction.
 */
#include "masterdata/SpecialPriceStore.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"

namespace SpecialPriceStore {

QString ListStatement(const QString& partyId, int kind, QVariantList* values) {
    *values = {kind, partyId.toLongLong()};
    return QStringLiteral(
        "SELECT r.ID, t.prdtName, p.ProductNO, p.ProductName, p.specs, p.CUnit, r.SellPrice, "
        "r.ExecFlag FROM tabRebate r JOIN tabProduct p ON p.ID = r.ProductID "
        "LEFT JOIN tabPrdtType t ON CAST(t.PrdtTypeId AS VARCHAR(20)) = p.TypeID "
        "WHERE r.RType = 3 AND r.iFlag = ? AND r.ClientID = ? ORDER BY p.ProductNO, r.ID");
}

bool Exists(TdmPublic& dm, const QString& partyId, const QString& productId, int kind) {
    DataQuery query(dm.acnDB);
    // A check that cannot be read counts as present: no second price is made on a guess.
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT 1 FROM tabRebate WHERE RType = 3 AND "
                                             "ClientID = ? AND ProductID = ? AND iFlag = ?"),
                              {partyId.toLongLong(), productId.toLongLong(), kind}, 1))
        return true;
    return !query.eof();
}

bool Insert(TdmPublic& dm, const QString& partyId, const QString& productId, int kind,
            const QDate& start, const QDate& end) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT SellPrice FROM tabProduct WHERE ID = ?"),
                              {productId.toLongLong()}, 1) ||
        query.eof())
        return false;
    const Money price = query.money(0);
    // Closed before an ID is drawn and the insert runs on the same database.
    query.close();
    const QString id = GetAuthorNum(dm, RebateIdCounter);
    // When no ID can be drawn, no row is written.
    if (id.isEmpty())
        return false;
    return dm.ExecSql2(
        QStringLiteral("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, SDate, EDate, "
                       "Rebate, SellPrice, iFlag) VALUES (?, 3, ?, ?, ?, ?, 1, ?, ?)"),
        {id.toLongLong(), productId.toLongLong(), partyId.toLongLong(), start, end,
         QVariant::fromValue(price), kind});
}

bool SavePrice(TdmPublic& dm, const QString& rebateId, Money price) {
    return dm.ExecSql2(QStringLiteral("UPDATE tabRebate SET SellPrice = ? WHERE ID = ?"),
                       {QVariant::fromValue(price), rebateId.toLongLong()});
}

bool DeleteRows(TdmPublic& dm, const QStringList& rebateIds) {
    // The first delete that fails returns before the commit, leaving the transaction uncommitted;
    // an empty list commits at once.
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (const QString& id : rebateIds)
        if (!dm.ExecSql2(QStringLiteral("DELETE FROM tabRebate WHERE ID = ?"), {id.toLongLong()}))
            return false;
    return guard.commit();
}

QString ExistsLine(const QString& partyName, const QString& productNo) {
    return QStringLiteral("客户[") + partyName + QStringLiteral("] 针对 商品[") + productNo +
           QStringLiteral("]已有折扣设置了!");
}

} // namespace SpecialPriceStore
