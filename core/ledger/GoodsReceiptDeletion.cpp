/*
 * Deletes one goods receipt inside a transaction: it locks the receipt's header, runs the delete
 * check again under that lock, removes the stock rows by serial and then the header, and commits
 * only when exactly one header row went.
 */
#include "core/ledger/GoodsReceiptDeletion.h"

#include "core/ledger/DeleteGuards.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

bool DeleteGoodsReceipt(TdmPublic& dm, const QString& comeInId, QString* refusal) {
    if (refusal)
        refusal->clear();
    // An empty or non-numeric ID is refused before any transaction opens.
    const QVariant key = idValue(comeInId.trimmed());
    if (key.isNull() || key.typeId() == QMetaType::QString)
        return LedgerSupport::failed(dm.acnDB);
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // A no-op update locks the kind-0 row and returns its serial; no row means the receipt is gone
    // or is of another kind.
    if (!dm.ExecSql(QStringLiteral("UPDATE tabComeIn SET FinFlag = FinFlag WHERE ComeInID = ? AND "
                                   "WinFlag = 0 RETURNING WholeNo"),
                    {key}, 1))
        return false;
    if (dm.qryCom1.eof()) {
        dm.qryCom1.close();
        return LedgerSupport::failed(dm.acnDB);
    }
    const QString wholeNo = dm.qryCom1.text(0);
    dm.qryCom1.close();
    const QString refused = ReceiptDeleteRefusal(dm, comeInId);
    if (!refused.isEmpty()) {
        // The check's own failure text is not passed on, so refusal stays empty for it.
        if (refusal && refused != DeleteGuards::CheckFailedText)
            *refusal = refused;
        return LedgerSupport::failed(dm.acnDB);
    }
    if (!wholeNo.isEmpty() && !DeleteBillStoreDucts(dm, wholeNo))
        return false;
    return dm.ExecSql(QStringLiteral("DELETE FROM tabComeIn WHERE ComeInID = ? AND WinFlag = 0"),
                      {key}) &&
           dm.qryCom1.rowsAffected() == 1 && guard.commit();
}
