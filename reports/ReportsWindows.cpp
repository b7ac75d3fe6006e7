#include "reports/ReportsWindows.h"

#include "core/shell/WindowRegistry.h"
#include "reports/BillCollect.h"
#include "reports/DuctPrice.h"
#include "reports/MoneyJournal.h"
#include "reports/PrdtInOut.h"
#include "reports/SaleDuct.h"
#include "reports/SldPaySub.h"
#include "reports/SldRecSub.h"
#include "reports/StoreDuct.h"

void RegisterReportsWindows() {
    WindowRegistry::add<TfrmSldPaySub>();
    WindowRegistry::add<TfrmSldRecSub>();
    WindowRegistry::add<TfrmStoreDuct>();
    WindowRegistry::add<TfrmMoney>();
    WindowRegistry::add<TfrmSaleDuct>();
    WindowRegistry::add<TFrmBillCollect>();
    WindowRegistry::add<TFrmPrdtInOut>();
    WindowRegistry::add<TfrmDuctPrice>();
}
