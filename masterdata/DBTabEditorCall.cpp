#include "masterdata/DBEdit.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabCalls.h"

#include "core/platform/Prompt.h"

// The record editor's call: opens the editor for a new record or the current
// row (modes 1, 7, 8, 9, 10, 12, 18, 19, 188). The editor reloads this window
// itself through ReloadAndLocate.
void TfrmDBTab::OpenEditor(bool isNew) {
    if (!isNew && !HasCurrentRow())
        return;
    TfrmDBEdit editor(window());
    if (!isNew) {
        editor.RecordID = Mode == 19 ? CurrentText(QStringLiteral("SysID")) : CurrentKey();
        if (Mode == 188)
            editor.StepProductName = CurrentText(QStringLiteral("商品名称"));
    }
    editor.IsNew = isNew;
    editor.SetMode(Mode);
    editor.setWindowTitle(editor.GetModeCaption(Mode));
    editor.FillPickLists(Mode);
    if (isNew)
        editor.ClearPage(Mode);
    else
        editor.LoadRecord(Mode);
    editor.Mode = Mode;
    ModalRunner::exec(editor);
}
