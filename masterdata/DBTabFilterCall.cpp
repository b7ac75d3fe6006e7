#include "masterdata/DBTab.h"
#include "masterdata/DBTabCalls.h"

// The filter dialog's call: opens the dialog on a page; on OK the dialog
// reloads this window with LoadMode(filtered mode, condition, values).
void TfrmDBTab::ShowQuery(int page) {
    Q_UNUSED(page);
    DBTabNotProvided();
}
