#include "masterdata/DBTab.h"
#include "masterdata/DBTabCalls.h"

// The record editor's call: opens the editor for a new record or the current
// row (modes 1, 7, 8, 9, 10, 12, 18, 19, 188). The editor reloads this window
// itself through ReloadAndLocate.
void TfrmDBTab::OpenEditor(bool isNew) {
    Q_UNUSED(isNew);
    DBTabNotProvided();
}
