#include "masterdata/MasterdataWindows.h"

#include "core/shell/WindowRegistry.h"
#include "masterdata/CrtCode.h"

void RegisterMasterdataWindows() {
    WindowRegistry::add<TfrmCode>();
}
