#include "stock/StockWindows.h"

#include "core/shell/WindowRegistry.h"
#include "stock/AssembleBill.h"
#include "stock/CheckBill.h"
#include "stock/ComeInBill.h"
#include "stock/StockTable.h"
#include "stock/StoreCostWindow.h"

void RegisterStockWindows() {
    WindowRegistry::add<TfrmComeInBill>();
    WindowRegistry::add<TfrmStorage>();
    WindowRegistry::add<TfrmStoreCost>();
    WindowRegistry::add<TfrmCheckBill>();
    WindowRegistry::add<TfrmAssembleBill>();
}
