/*
 * Registers the six sales windows by type, and the special-price picker with a factory that hands
 * it the shared data module its constructor requires.
 */
#include "sales/SalesWindows.h"

#include "core/platform/PublicDBUnit.h"
#include "core/shell/WindowRegistry.h"
#include "sales/CurSaleBill.h"
#include "sales/OutOrderBill.h"
#include "sales/QuoteBill.h"
#include "sales/Rebate.h"
#include "sales/SaleBack.h"
#include "sales/SaleBill.h"
#include "sales/SelDuctPrice.h"

void RegisterSalesWindows() {
    WindowRegistry::add<TfrmSaleBill>();
    WindowRegistry::add<TfrmSaleBackBill>();
    WindowRegistry::add<TfrmRebate>();
    WindowRegistry::add<TfrmOutOrderBill>();
    WindowRegistry::add<TfrmCurSaleBill>();
    WindowRegistry::add<TfrmQuoteBill>();
    // The purchase windows reach the special-price picker by its name.
    WindowRegistry::add<TfrmSelDuctPrice>(
        [](QWidget* parent) -> QWidget* { return new TfrmSelDuctPrice(*dmPublic, parent); });
}
