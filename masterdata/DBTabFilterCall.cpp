#include "core/platform/Prompt.h"
#include "masterdata/DBTab.h"
#include "masterdata/uDBQuery.h"

// The filter dialog's call: opens the dialog on a page; on OK the dialog
// reloads this window with LoadMode(filtered mode, condition, values).
void TfrmDBTab::ShowQuery(int page) {
    TfrmDBQry dialog(window());
    dialog.setListWindow(this);
    dialog.SetPage(page);
    ModalRunner::exec(dialog);
}
