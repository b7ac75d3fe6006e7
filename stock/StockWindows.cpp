/*
 * Registers every purchase and stock window type with the main window's WindowRegistry, so the
 * shell can create them: purchase documents, stock tables, storage cost, transfers, counts,
 * assembly, the five frame-based stock documents and price change.
 */
#include "stock/StockWindows.h"

#include "core/shell/WindowRegistry.h"
#include "stock/Allocate.h"
#include "stock/AssembleBill.h"
#include "stock/CheckBill.h"
#include "stock/ComeInBackBill.h"
#include "stock/ComeInBill.h"
#include "stock/InOrderBill.h"
#include "stock/PriceChange.h"
#include "stock/StockMembers.h"
#include "stock/StockTable.h"
#include "stock/StoreCostWindow.h"

// Must run before the shell asks the registry for any of these windows.
void RegisterStockWindows() {
    WindowRegistry::add<TfrmComeInBill>();
    WindowRegistry::add<TfrmComeInBackBill>();
    WindowRegistry::add<TfrmInOrderBill>();
    WindowRegistry::add<TfrmStorage>();
    WindowRegistry::add<TfrmStoreCost>();
    WindowRegistry::add<TfrmAllocate>();
    WindowRegistry::add<TfrmCheckBill>();
    WindowRegistry::add<TfrmAssembleBill>();
    WindowRegistry::add<TfrminStoreBill>();
    WindowRegistry::add<TfrmSendDrawbackBill>();
    WindowRegistry::add<TfrmRejectBill>();
    WindowRegistry::add<TfrmDrawBill>();
    WindowRegistry::add<TfrmMoveBill>();
    WindowRegistry::add<TfrmPriceChange>();
}
