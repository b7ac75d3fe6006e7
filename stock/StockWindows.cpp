#include "stock/StockWindows.h"

#include "core/shell/WindowRegistry.h"
#include "stock/ComeInBill.h"

void RegisterStockWindows() {
    WindowRegistry::add<TfrmComeInBill>();
}
