#include "stock/StockWindows.h"

#include "core/shell/WindowRegistry.h"
#include "stock/ComeInBill.h"
#include "stock/InOrderBill.h"
#include "stock/StockTable.h"
#include "stock/StoreCostWindow.h"

void RegisterStockWindows() {
    WindowRegistry::add<TfrmComeInBill>();
    WindowRegistry::add<TfrmInOrderBill>();
    WindowRegistry::add<TfrmStorage>();
    WindowRegistry::add<TfrmStoreCost>();
}
