#include "sales/SalesWindows.h"

#include "core/shell/WindowRegistry.h"
#include "sales/Rebate.h"
#include "sales/SaleBack.h"
#include "sales/SaleBill.h"

void RegisterSalesWindows() {
    WindowRegistry::add<TfrmSaleBill>();
    WindowRegistry::add<TfrmSaleBackBill>();
    WindowRegistry::add<TfrmRebate>();
}
