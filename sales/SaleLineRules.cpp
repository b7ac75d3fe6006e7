/*
 * Looks up the discount rule for a sales line in tabRebate and checks the stock batch rows that a
 * sale draws on. LookupRebate builds one statement with four branches, one per rule kind, each
 * limited to rules that are valid on the given day. It sorts the result by kind, highest first,
 * and keeps one row. BatchOfProduct reads which product a TabStoreDuct row belongs to. BatchFree
 * and FitsBatch give a batch's free quantity and say whether a needed quantity fits it.
 */
#include "sales/SaleLineRules.h"

#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DayBound.h"
#include "core/platform/PublicDBUnit.h"

namespace SaleLineRules {

std::optional<RebateRule> LookupRebate(TdmPublic& dm, const QString& clientId,
                                       const QString& productId, const QDate& day) {
    const QVariant client = LedgerSupport::idValue(clientId);
    const QVariant product = LedgerSupport::idValue(productId);
    // Rules are stored at midnight of their days; a rule ending today still
    // holds all of today, so the day is compared with the day's end.
    const QDateTime start = day.startOfDay();
    const QString end = DayBound::endText(day);
    const QString during = QStringLiteral(" AND SDate < ? AND EDate >= ?");
    // "ORDER BY 1 DESC LIMIT 1" sorts on RType, so when several kinds match, the kind-3 row comes
    // first and is the one returned.
    const QString statement =
        QStringLiteral("SELECT RType, Rebate, SellPrice FROM tabRebate WHERE RType = 3 AND "
                       "ClientID = ? AND ProductID = ?") +
        during +
        QStringLiteral(" UNION ALL SELECT RType, Rebate, SellPrice FROM tabRebate WHERE RType = "
                       "2 AND ClientID = ?") +
        during +
        QStringLiteral(" UNION ALL SELECT RType, Rebate, SellPrice FROM tabRebate WHERE RType = "
                       "1 AND EXISTS (SELECT 1 FROM tabClient c WHERE c.CSFlag = 0 AND "
                       "c.ClGrdID = tabRebate.CltGrade AND c.ID = ?)") +
        during +
        QStringLiteral(" UNION ALL SELECT RType, Rebate, SellPrice FROM tabRebate WHERE RType = "
                       "0 AND ProductID = ?") +
        during + QStringLiteral(" ORDER BY 1 DESC LIMIT 1");
    DataQuery query(dm.acnDB);
    // The parameters follow the placeholders branch by branch: each branch's own ids, then the end
    // text and the start. A kind-1 rule matches through the client's grade: a tabClient row with
    // CSFlag 0 whose ClGrdID equals the rule's CltGrade. A failed query and an empty result both
    // give nullopt.
    if (!TdmPublic::ExecQuery(query, statement,
                              {client, product, end, start, client, end, start, client, end, start,
                               product, end, start},
                              1) ||
        query.eof())
        return std::nullopt;
    RebateRule rule;
    rule.kind = RebateKind(query.integer(0));
    rule.rebate = query.money(1);
    rule.sellPrice = query.money(2);
    return rule;
}

double BatchFree(TdmPublic& dm, const QString& placeId, const QString& batchRowId) {
    return GetLineRemain(dm, placeId, batchRowId);
}

bool BatchOfProduct(TdmPublic& dm, const QString& batchRowId, const QString& productId) {
    const QString batch = batchRowId.trimmed();
    // A blank row id and "-1" both count as no batch, so the query is never run for them.
    if (batch.isEmpty() || batch == QStringLiteral("-1"))
        return false;
    DataQuery query(dm.acnDB);
    return TdmPublic::ExecQuery(query,
                                QStringLiteral("SELECT DuctID FROM TabStoreDuct WHERE ID = ?"),
                                {LedgerSupport::idValue(batch)}, 1) &&
           !query.eof() && query.text(0) == productId.trimmed();
}

// The quantities may differ by up to the tolerance. For example, needed 10.0005, free 10 and
// tolerance 0.001 leave 0.0005, which fits. Any need at or below the free quantity fits.
bool FitsBatch(double needed, double free, double tolerance) {
    return needed - free <= tolerance;
}

} // namespace SaleLineRules
