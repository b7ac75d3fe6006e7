#include "masterdata/MasterdataWindows.h"

#include "core/shell/WindowRegistry.h"
#include "masterdata/Client.h"
#include "masterdata/CrtCode.h"
#include "masterdata/DBEdit.h"
#include "masterdata/DBTab.h"
#include "masterdata/Product.h"
#include "masterdata/PrtDef.h"

void RegisterMasterdataWindows() {
    WindowRegistry::add<TfrmCode>();
    WindowRegistry::add<TfrmDBTab>();
    // No open rule: list windows and bill windows create it by name.
    WindowRegistry::add<TfrmDBEdit>();
    WindowRegistry::add<TFrm_client>();
    WindowRegistry::add<TFrm_Product>();
    WindowRegistry::add<TfrmPrtDef>();
}
