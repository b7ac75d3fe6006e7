/*
 * Tool bar and key commands of the list window: each one checks the mode tables of DBTabButtons,
 * the current row or the main window's powers, then hands off to the shared loading, editor,
 * export or print routines.
 */
#include "masterdata/DBTab.h"
#include "masterdata/DBTabButtons.h"
#include "masterdata/DBTabCalls.h"

#include "core/platform/CommonHelpers.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"

// Without a main window nothing is shown.
void DBTabNotProvided() {
    if (frmMain)
        frmMain->ShowNotProvided();
}

void TfrmDBTab::tb1_addClick() {
    if (HasEditor(Mode))
        OpenEditor(true);
}

void TfrmDBTab::tb1_editClick() {
    // The POS terminals have no edit command (its button is hidden, Alt+E does nothing).
    if (!HasEditor(Mode) || Mode == 19 || !HasCurrentRow())
        return;
    OpenEditor(false);
}

// DetailLoaded is cleared before the reload, and the mode is loaded again with an empty condition
// and no bound values.
void TfrmDBTab::tbRefreshClick() {
    DetailLoaded = false;
    LoadMode(Mode, QString(), QVariantList());
}

void TfrmDBTab::N1Click(int page) {
    ShowQuery(page);
}

// A mode missing from the right table yields 0, so its jump is allowed. Otherwise the main window
// must grant that power, e.g. mode 3 needs 402, and with no main window the jump is refused.
bool TfrmDBTab::HasLocateRight() const {
    const int right = LocateRight(Mode);
    return right == 0 || (frmMain && frmMain->HasPower(right));
}

void TfrmDBTab::tbSaveToXlsClick() {
    GridExporter::saveAs(*mainGrid(), Caption(), this);
}

// Preview and print both do nothing unless PrinterReady agrees.
void TfrmDBTab::tbPreviewClick() {
    if (PrinterReady())
        GridPrinter::previewCaptioned(*mainGrid(), Caption(), this);
}

void TfrmDBTab::tbPrintClick() {
    if (PrinterReady())
        GridPrinter::printCaptioned(*mainGrid(), Caption());
}
