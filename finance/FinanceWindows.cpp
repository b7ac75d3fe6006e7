/*
 * Registers each finance window class with WindowRegistry through its template add, one call per
 * class, sixteen in all. The includes above supply the classes being registered.
 */
#include "finance/FinanceWindows.h"

#include "core/shell/WindowRegistry.h"
#include "finance/ChargeReceive.h"
#include "finance/ComeInvoiceInput.h"
#include "finance/EarningEdit.h"
#include "finance/EarningType.h"
#include "finance/InOutBank.h"
#include "finance/InvoiceInput.h"
#include "finance/InvoiceManage.h"
#include "finance/OtherEarning.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "finance/RemainBill.h"
#include "finance/RemainDatil.h"
#include "finance/TranUnit.h"
#include "finance/TransBill.h"
#include "finance/Transport.h"

// A class that is included here but has no add call is not registered by this function.
void RegisterFinanceWindows() {
    WindowRegistry::add<TFrmEarningType>();
    WindowRegistry::add<TFrmEarningEdit>();
    WindowRegistry::add<TfrmOtherEarning>();
    WindowRegistry::add<TfrmInOutBank>();
    WindowRegistry::add<TFrmRemain>();
    WindowRegistry::add<TFrmpayRemain>();
    WindowRegistry::add<TfrmReceive>();
    WindowRegistry::add<TfrmChargeReceive>();
    WindowRegistry::add<TfrmRemainDatil>();
    WindowRegistry::add<TfrmPayWin>();
    WindowRegistry::add<TFrmInvoiceManage>();
    WindowRegistry::add<TfrmInvoiceInput>();
    WindowRegistry::add<TfrmComeInvoiceInput>();
    WindowRegistry::add<TfrmTranUnit>();
    WindowRegistry::add<TfrmTransBill>();
    WindowRegistry::add<TfrmTransport>();
}
