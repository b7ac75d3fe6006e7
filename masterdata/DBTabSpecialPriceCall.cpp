#include "masterdata/DBTab.h"
#include "masterdata/DBTabCalls.h"

// The special prices of the current supplier (mode 8): its "ID" and "供应商".
void TfrmDBTab::btnRebateClick() {
    if (Mode != 8 || CurrentText(QStringLiteral("ID")).isEmpty())
        return;
    DBTabNotProvided();
}
