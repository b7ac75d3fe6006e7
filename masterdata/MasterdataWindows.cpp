#include "masterdata/MasterdataWindows.h"

#include "core/shell/WindowRegistry.h"
#include "masterdata/CrtCode.h"
#include "masterdata/DBEdit.h"
#include "masterdata/DBTab.h"

void RegisterMasterdataWindows() {
    WindowRegistry::add<TfrmCode>();
    WindowRegistry::add<TfrmDBTab>();
    // No open rule: list windows and bill windows create it by name.
    WindowRegistry::add<TfrmDBEdit>();
}
