/*
 * Holds the parts every sales document shares: totals taken from the stock-line helpers, the
 * receipts summed for a stored sale, and the audit action that sets the document's flag once the
 * stored row is done.
 */
#include "sales/SalesDocument.h"

#include "core/documents/StockDocumentLines.h"
#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

Money SalesDocument::total() const {
    return StockLinesAmount(lines);
}

double SalesDocument::totalQuantity() const {
    return StockLinesQuantity(lines);
}

Money SalesDocument::ReceivedAgainst(TdmPublic& dm, const QString& saleId) {
    DataQuery query(dm.acnDB);
    if (TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT SUM(ReceiveIt) FROM tabReceiveSub WHERE SaleID = ?"),
            {LedgerSupport::idValue(saleId)}, 1) &&
        !query.eof())
        return query.money(0);
    return Money();
}

DocumentAction SalesDocument::auditRow(TdmPublic& dm, const QString& table, const QString& idColumn,
                                       const AuditTexts& texts, bool audit,
                                       std::function<bool()> book, std::function<void()> after) {
    // The ID lambda reads storedId() when the action runs, not when it is built. The document
    // shows the new flag before the caller's follow-up runs.
    return BillAudit::Action(
        dm, table, idColumn, [this] { return storedId(); }, audit, texts, std::move(book),
        [this, audit, after = std::move(after)] {
            setAudited(audit);
            if (after)
                after();
        });
}
