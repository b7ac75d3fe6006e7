#include "staff/StaffWindows.h"

#include "core/shell/WindowRegistry.h"
#include "staff/Manager.h"

void RegisterStaffWindows() {
    WindowRegistry::add<TfrmManager>();
}
