#include "masterdata/DBTab.h"
#include "masterdata/DBTabCalls.h"
#include "masterdata/PrtDef.h"

// The special prices of the current supplier (mode 8): its "ID" and "供应商".
void TfrmDBTab::btnRebateClick() {
    if (Mode != 8 || CurrentText(QStringLiteral("ID")).isEmpty())
        return;
    TfrmPrtDef::Open(this, CurrentText(QStringLiteral("ID")), CurrentText(QStringLiteral("供应商")),
                     1);
}
