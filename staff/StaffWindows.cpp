#include "staff/StaffWindows.h"

#include "core/shell/WindowRegistry.h"
#include "staff/Manager.h"
#include "staff/SalDefine.h"
#include "staff/Wages.h"

void RegisterStaffWindows() {
    WindowRegistry::add<TfrmManager>();
    WindowRegistry::add<TfrmSalDefine>();
    WindowRegistry::add<TfrmWages>();
}
