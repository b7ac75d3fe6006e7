#include "masterdata/MasterdataWindows.h"

#include "core/shell/WindowRegistry.h"
#include "masterdata/CrtCode.h"
#include "masterdata/DBTab.h"

void RegisterMasterdataWindows() {
    WindowRegistry::add<TfrmCode>();
    WindowRegistry::add<TfrmDBTab>();
}
