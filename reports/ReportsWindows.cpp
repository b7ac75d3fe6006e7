/*
 * Connects the report windows to the shell. RegisterReportsWindows adds each report window class
 * to the registry, plus one named handler, RunBillAges, which asks for ageing settings and then
 * shows the analysis.
 */
#include "reports/ReportsWindows.h"

#include "core/platform/Prompt.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "reports/BillAges.h"
#include "reports/BillCollect.h"
#include "reports/ByQuarterCollect.h"
#include "reports/Collection.h"
#include "reports/DealHistory.h"
#include "reports/DuctInOut.h"
#include "reports/DuctPrice.h"
#include "reports/MoneyJournal.h"
#include "reports/PrdtInOut.h"
#include "reports/SaleDetail.h"
#include "reports/SaleDuct.h"
#include "reports/SaleSucess.h"
#include "reports/ShwBillAnaly.h"
#include "reports/SldPaySub.h"
#include "reports/SldPaySum.h"
#include "reports/SldRecSub.h"
#include "reports/StoreDuct.h"

// The ageing command: the settings dialog, then the analysis of that kind,
// computed again in place when one is open.
void RunBillAges(TfrmMain& main, int view) {
    // View 1 sets payable mode; any other view passes false to both the dialog and the analysis.
    const bool payable = view == 1;
    TfrmBillAge dialog(&main);
    dialog.SetMode(payable);
    // Cancelling opens nothing and leaves any open analysis as it is.
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    const QString windowClass = QString::fromLatin1(TfrmBillAnaly::staticMetaObject.className());
    // An analysis is looked up by its class name and the view, so each view can have its own open
    // window.
    auto* open = qobject_cast<TfrmBillAnaly*>(main.Children().find(windowClass, view));
    TfrmBillAnaly* analysis = open ? open : new TfrmBillAnaly;
    analysis->ShowAnalysis(payable, dialog.chosenIds(), dialog.rangeTexts(), dialog.limitTexts(),
                           dialog.chosenNames(), dialog.cutOff());
    // An open window is recomputed and brought forward. A new one is handed to the child-window
    // list under the same class name and view, so the next run finds it.
    if (open)
        main.Children().showWindow(open);
    else
        main.Children().adopt(analysis, windowClass, view);
}

void RegisterReportsWindows() {
    WindowRegistry::add<TfrmSldPaySub>();
    WindowRegistry::add<TfrmSldRecSub>();
    WindowRegistry::add<TfrmStoreDuct>();
    WindowRegistry::add<TfrmMoney>();
    WindowRegistry::add<TfrmCollection>();
    WindowRegistry::add<TfrmSldPaySum>();
    // This is registered as a handler rather than a window class, so the dialog runs before any
    // analysis window is made.
    WindowRegistry::addHandler(QStringLiteral("naPayBillAgesClick"), RunBillAges);
    WindowRegistry::add<TFrmDealHistory>();
    WindowRegistry::add<TfrmDuctInOut>();
    WindowRegistry::add<TfrmByQuarterCollect>();
    WindowRegistry::add<TFrmSaleDetail>();
    WindowRegistry::add<TfrmSaleSucess>();
    WindowRegistry::add<TfrmSaleDuct>();
    WindowRegistry::add<TFrmBillCollect>();
    WindowRegistry::add<TFrmPrdtInOut>();
    WindowRegistry::add<TfrmDuctPrice>();
}
