/*
 * Reads and writes the discount rules of tabRebate. hasSameKey looks for another rule of the same
 * kind and key, insert and update take their column values from ruleValues, and remove deletes a
 * batch of IDs in one transaction. Neither insert nor update checks for duplicates itself.
 */
#include "sales/RebateRules.h"

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace RebateRules {

bool hasSameKey(TdmPublic& dm, const RebateRecord& rule) {
    QString statement = QStringLiteral("SELECT 1 FROM tabRebate WHERE RType = ?");
    QVariantList values{rule.kind};
    // The key columns follow the kind: 0 compares the product, 1 the credit grade, 2 the client,
    // and any other kind the client and product together.
    switch (rule.kind) {
    case 0:
        statement += QStringLiteral(" AND ProductID = ?");
        values << idValue(rule.productId);
        break;
    case 1:
        statement += QStringLiteral(" AND CltGrade = ?");
        values << rule.grade;
        break;
    case 2:
        statement += QStringLiteral(" AND ClientID = ?");
        values << idValue(rule.clientId);
        break;
    default:
        statement += QStringLiteral(" AND ClientID = ? AND ProductID = ?");
        values << idValue(rule.clientId) << idValue(rule.productId);
        break;
    }
    // A saved rule leaves out its own row, so changing a rule without changing its key does not
    // find itself. A new rule has an empty id and is matched against every row.
    if (!rule.id.isEmpty()) {
        statement += QStringLiteral(" AND ID <> ?");
        values << idValue(rule.id);
    }
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement + QStringLiteral(" LIMIT 1"), values, 1))
        return true;
    return !query.eof();
}

namespace {

// The order must match both statements: these values come after ID in the INSERT and before the
// WHERE ID of the UPDATE. Dates are stored as the start of their day.
QVariantList ruleValues(const RebateRecord& r) {
    return {r.kind,
            idValue(r.productId),
            r.grade,
            idValue(r.clientId),
            r.from.startOfDay(),
            r.to.startOfDay(),
            r.rebate.toVariant(),
            r.sellPrice.toVariant(),
            r.remark};
}

} // namespace

bool insert(TdmPublic& dm, RebateRecord& rule) {
    const QString id = GetAuthorNum(dm, RuleCounter);
    if (id.isEmpty())
        return false;
    QVariantList values{idValue(id)};
    values << ruleValues(rule);
    if (!dm.ExecSql(QStringLiteral("INSERT INTO tabRebate (ID, RType, ProductID, CltGrade, "
                                   "ClientID, SDate, EDate, Rebate, SellPrice, Remark) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values))
        return false;
    // The id is set only after the row is written, so a failed insert leaves the record without
    // one.
    rule.id = id;
    return true;
}

bool update(TdmPublic& dm, const RebateRecord& rule) {
    QVariantList values = ruleValues(rule);
    values << idValue(rule.id);
    return dm.ExecSql(QStringLiteral("UPDATE tabRebate SET RType = ?, ProductID = ?, CltGrade = ?, "
                                     "ClientID = ?, SDate = ?, EDate = ?, Rebate = ?, "
                                     "SellPrice = ?, Remark = ? WHERE ID = ?"),
                      values);
}

bool remove(TdmPublic& dm, const QStringList& ids, const QString& windowCaption) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (const QString& id : ids) {
        // Any failed delete returns before the commit, so no part of the batch is committed.
        if (!dm.ExecSql(QStringLiteral("DELETE FROM tabRebate WHERE ID = ?"), {idValue(id)}))
            return false;
    }
    if (!guard.commit())
        return false;
    // Log rows are written only after the commit, so a failed batch logs nothing. For example,
    // deleting IDs 5 and 7 logs 编号为5 and 编号为7.
    for (const QString& id : ids)
        dm.LogOperation(QStringLiteral("删除"), windowCaption, QStringLiteral("编号为") + id);
    return true;
}

} // namespace RebateRules
