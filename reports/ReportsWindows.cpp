#include "reports/ReportsWindows.h"

#include "core/shell/WindowRegistry.h"
#include "reports/ByQuarterCollect.h"
#include "reports/DealHistory.h"
#include "reports/DuctInOut.h"
#include "reports/MoneyJournal.h"
#include "reports/SaleDetail.h"
#include "reports/SaleSucess.h"
#include "reports/SldPaySub.h"
#include "reports/SldRecSub.h"
#include "reports/StoreDuct.h"

void RegisterReportsWindows() {
    WindowRegistry::add<TfrmSldPaySub>();
    WindowRegistry::add<TfrmSldRecSub>();
    WindowRegistry::add<TfrmStoreDuct>();
    WindowRegistry::add<TfrmMoney>();
    WindowRegistry::add<TFrmDealHistory>();
    WindowRegistry::add<TfrmDuctInOut>();
    WindowRegistry::add<TfrmByQuarterCollect>();
    WindowRegistry::add<TFrmSaleDetail>();
    WindowRegistry::add<TfrmSaleSucess>();
}
