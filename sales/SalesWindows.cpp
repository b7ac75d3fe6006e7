#include "sales/SalesWindows.h"

#include "core/shell/WindowRegistry.h"
#include "sales/CurSaleBill.h"
#include "sales/OutOrderBill.h"
#include "sales/Rebate.h"
#include "sales/SaleBack.h"
#include "sales/SaleBill.h"

void RegisterSalesWindows() {
    WindowRegistry::add<TfrmSaleBill>();
    WindowRegistry::add<TfrmSaleBackBill>();
    WindowRegistry::add<TfrmRebate>();
    WindowRegistry::add<TfrmOutOrderBill>();
    WindowRegistry::add<TfrmCurSaleBill>();
}
