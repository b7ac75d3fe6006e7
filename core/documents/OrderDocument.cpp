/*
 * Supplies the table layout that sales and purchase orders share and the check that keeps a
 * settled order from being deleted.
 */
#include "core/documents/OrderDocument.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

SubTableDesign OrderDesign(const QString& headerTable, const QString& lineTable, int counter,
                           const QString& prefix, const QString& duplicateText) {
    SubTableDesign d;
    d.headerTable = headerTable;
    d.idColumn = QStringLiteral("OrderID");
    d.numberColumn = QStringLiteral("OrderNO");
    d.lineTable = lineTable;
    d.parentColumn = QStringLiteral("OrderID");
    d.counter = counter;
    d.prefix = prefix;
    d.takesWholeNo = true;
    d.zeroOnInsert = {QStringLiteral("FetchNum")};
    d.duplicateText = duplicateText;
    d.dateColumn = QStringLiteral("OrderTime");
    d.dueColumn = QStringLiteral("RecDate");
    return d;
}

QString SettledOrderRefusal(const SubTableStore& store, const QString& id,
                            const QString& settledText) {
    const SubTableDesign& d = store.design();
    DataQuery query(store.dm().acnDB);
    // A one-row query reads the header's settled flag by the order's ID. When the query fails, the
    // delete is refused with the generic failure text instead of being let through.
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT FinFlag FROM %1 WHERE %2 = ?").arg(d.headerTable, d.idColumn),
            {LedgerSupport::idValue(id)}, 1))
        return QStringLiteral("删除失败！");
    // No matching row leaves nothing to protect, so the empty text lets the delete go on; only a
    // flag of exactly 1 refuses.
    if (!query.eof() && query.integer(0) == 1)
        return settledText;
    return {};
}
