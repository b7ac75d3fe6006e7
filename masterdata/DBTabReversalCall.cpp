#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "masterdata/DBTab.h"
#include "masterdata/StrikeRules.h"
#include "masterdata/un_Strike.h"

// The red-ink reversal of the current row's bill: the document's own right,
// the checks, then the dialog; on OK the window reloads its mode and moves
// to the bill.
void TfrmDBTab::tbStrikeClick() {
    if (!StrikeRules::offeredIn(Mode) || !HasCurrentRow() || !dmPublic)
        return;
    const QString billNo = GetRowBillNo();
    const bool cashSale =
        (Mode == 4 || Mode == 14) && CurrentValue(QStringLiteral("销售类型")).toInt() != 0;
    const int right = StrikeRules::rightFor(Mode, cashSale);
    if (right != 0 && !(frmMain && frmMain->HasPower(right))) {
        Prompt::information(QStringLiteral("您没有被授权使用该功能！"));
        return;
    }
    QString refusal = StrikeRules::CheckOwnDocument(*dmPublic, Mode, billNo, CurrentKey());
    if (refusal.isEmpty())
        refusal = StrikeRules::FirstRefusal(*dmPublic, Mode, billNo);
    if (!refusal.isEmpty()) {
        Prompt::warning(refusal);
        return;
    }
    Tfm_Strike dialog(this);
    dialog.SetMode(Mode);
    dialog.setBillNo(billNo);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    LoadMode(Mode, QString());
    ReloadAndLocate(StrikeRules::DocumentKey(*dmPublic, Mode, billNo));
}
