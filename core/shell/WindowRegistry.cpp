/*
 * Holds two lookups. One is a fixed table of open rules, found by handler name or window class and
 * converted to OpenRule on each lookup. The other is a pair of process-wide hash maps of window
 * factories and named handlers, filled through add and addHandler, emptied through remove and
 * removeHandler, and queried through has, create and handler. The table is read-only; the maps
 * change only through these functions.
 */
#include "core/shell/WindowRegistry.h"

#include <QHash>
#include <QList>
#include <QWidget>

namespace {

using P = OpenPattern;
using A = SetUpArgs;
using W = SetUpWhen;

// Defaults let a row name only handler, class and pattern: no set-up step, no arguments, set up on
// creation, and no creation step.
struct RuleRow {
    const char* handler;
    const char* windowClass;
    OpenPattern pattern;
    // A set-up method name, looked up later by whoever applies the rule; an empty string means
    // none.
    const char* setUp = "";
    SetUpArgs args = A::None;
    SetUpWhen when = W::OnCreate;
    const char* createStep = "";
    // Decoded as UTF-8 because it can hold a Chinese page caption; the other fields are read as
    // Latin-1.
    const char* createArg = "";
};

// clang-format off
const RuleRow kRules[] = {
    {"tbSaleClick", "TfrmSaleBill", P::SingleInstance},
    {"tbCurSaleClick", "TfrmCurSaleBill", P::SingleInstance},
    {"tbSaleBackClick", "TfrmSaleBackBill", P::SingleInstance},
    {"ntOrderClick", "TfrmOutOrderBill", P::SingleInstance},
    {"dxQuoteClick", "TfrmQuoteBill", P::SingleInstance},
    {"dxBtnRebateClick", "TfrmRebate", P::SingleInstance},
    {"tbComeInClick", "TfrmComeInBill", P::SingleInstance},
    {"dxbtnRecProductClick", "TfrminStoreBill", P::SingleInstance},
    {"dxbtnSendBackClick", "TfrmSendDrawbackBill", P::SingleInstance},
    {"dxbtnRejectClick", "TfrmRejectBill", P::SingleInstance},
    {"dxbtnDrawClick", "TfrmDrawBill", P::SingleInstance},
    {"dxbtnMoveClick", "TfrmMoveBill", P::SingleInstance},
    {"tbInOrderClick", "TfrmInOrderBill", P::SingleInstance},
    {"tbComeInBackClick", "TfrmComeInBackBill", P::SingleInstance},
    {"dxbtnCheckClick", "TfrmCheckBill", P::SingleInstance},
    {"dxbtnAssembleClick", "TfrmAssembleBill", P::SingleInstance},
    {"dxbtnTransportClick", "TfrmStoreCost", P::SingleInstance},
    {"dbbtPriceClick", "TfrmPriceChange", P::SingleInstance},
    {"dxbtnAllocateClick", "TfrmAllocate", P::SingleInstance},
    {"nlProductClick", "TFrm_Product", P::SingleInstance},
    {"nlClientClick", "TFrm_client", P::SingleInstance},
    // The two windows behind OpenDBTab: the stock table (view 0) and the record browser.
    {"OpenDBTab.Storage", "TfrmStorage", P::SingleInstance, "LoadStock", A::None, W::Always},
    {"OpenDBTab", "TfrmDBTab", P::PerView, "LoadMode", A::ViewWithoutFilter, W::Always},
    {"nlDuctTypeClick", "TfrmCode", P::Modal, "LoadCodeTree", A::ViewMinusOne},
    {"ntPayClick", "TfrmPayWin", P::SingleInstance},
    {"ntAcceptClick", "TfrmReceive", P::SingleInstance},
    {"nlInOutBankClick", "TfrmInOutBank", P::SingleInstance},
    {"nlOtherInComeClick", "TfrmOtherEarning", P::PerView, "SetKind", A::IncomeKind, W::Always},
    {"dxBarButton15Click", "TFrmRemain", P::SingleInstance},
    {"dxbtPayRemainClick", "TFrmpayRemain", P::SingleInstance},
    {"ntRemainSubClick", "TfrmRemainDatil", P::PerView, "SetKind", A::View, W::Always},
    {"nlInvoiceClick", "TfrmInvoiceInput", P::SingleInstance},
    {"nlComeInvoiceClick", "TfrmComeInvoiceInput", P::SingleInstance},
    {"dxInvoiceClick", "TFrmInvoiceManage", P::SingleInstance},
    {"tbTransportClick", "TfrmTranUnit", P::SingleInstance},
    {"ntExpenseClick", "TfrmTransport", P::SingleInstance, "SetRights", A::ExpenseClaimRights},
    {"dxbtnFeeEditClick", "TFrmEarningType", P::Modal},
    {"noOrgManClick", "TfrmManager", P::SingleInstance, "SetPage", A::View, W::Always,
     "HidePage", "推荐表(&F3)"},
    {"nsGrdDefineClick", "TfrmSalDefine", P::Modal, "SetPage", A::View, W::OnCreate,
     "HidePage", "销售提成定义"},
    {"nsCntSalaryClick", "TfrmWages", P::SingleInstance},
    {"dxProductionClick", "TFrmProduce", P::SingleInstance},
    {"dxMaterialClick", "TfrmPM", P::SingleInstance},
    {"dxProductGroupClick", "TfrmProGroup", P::Modal, "Init"},
    {"dxProcessTypeClick", "TfrmWorkSpecial", P::ModalRemembered, "SetPage", A::View},
    {"naDuctClick", "TfrmCollection", P::PerView, "SetMode", A::View},
    {"dxSumSalaryClick", "TfrmCollection", P::PerView, "SetMode", A::View},
    {"dxStorageSumClick", "TfrmCollection", P::PerView, "SetMode", A::View},
    {"ntPaySumClick", "TfrmSldPaySum", P::PerView, "SetMode", A::View},
    {"naSaleSucessClick", "TfrmSaleSucess", P::SingleInstance},
    {"nlCurrencyBankClick", "TfrmMoney", P::SingleInstance},
    {"ntProductSubClick", "TfrmStoreDuct", P::SingleInstance},
    {"ntRecSubClick", "TfrmSldRecSub", P::SingleInstance},
    {"ntPaySubClick", "TfrmSldPaySub", P::SingleInstance},
    {"ntManSaleSubClick", "TFrmSaleDetail", P::SingleInstance},
    {"ntPriceAnalyzeClick", "TfrmDuctPrice", P::SingleInstance},
    {"dxBarButton5Click", "TFrmBillCollect", P::SingleInstance},
    {"dxBarButton6Click", "TFrmPrdtInOut", P::SingleInstance},
    {"dxBarButton9Click", "TfrmByQuarterCollect", P::SingleInstance},
    {"dxBarDealHistoryClick", "TFrmDealHistory", P::SingleInstance},
    {"btnInOutStoreClick", "TfrmDuctInOut", P::SingleInstance, "SetMode", A::Zero},
    {"btnSalesDuctClick", "TfrmSaleDuct", P::SingleInstance},
    {"tbUpLoadClick", "TfrmDataUpLoad", P::PerView, "SetMode", A::View},
    {"upLoadBaseDataClick", "TfrmLoadBaseDate", P::PerView, "SetMode", A::View},
    {"ShowPrompt", "TfrmPrompt", P::SingleInstance, "ShowWarnings", A::View, W::Always},
};
// clang-format on

OpenRule toRule(const RuleRow& row) {
    // A fresh OpenRule with QStrings is built on each call; the table itself keeps only C strings.
    return {QString::fromLatin1(row.handler),
            QString::fromLatin1(row.windowClass),
            row.pattern,
            QString::fromLatin1(row.setUp),
            row.args,
            row.when,
            QString::fromLatin1(row.createStep),
            QString::fromUtf8(row.createArg)};
}

// A function-local static is built on first use, so registrations made from other static
// initialisers find the map already constructed.
QHash<QString, WindowRegistry::Factory>& factories() {
    static QHash<QString, WindowRegistry::Factory> map;
    return map;
}

QHash<QString, WindowRegistry::Handler>& handlers() {
    static QHash<QString, WindowRegistry::Handler> map;
    return map;
}

} // namespace

namespace OpenRules {

std::optional<OpenRule> forHandler(const QString& handler) {
    for (const RuleRow& row : kRules)
        if (handler == QLatin1String(row.handler))
            return toRule(row);
    return std::nullopt;
}

// The first matching row wins. TfrmCollection has three rows, so forClass("TfrmCollection")
// returns the rule for naDuctClick; the other two differ only in handler name.
std::optional<OpenRule> forClass(const QString& windowClass) {
    for (const RuleRow& row : kRules)
        if (windowClass == QLatin1String(row.windowClass))
            return toRule(row);
    return std::nullopt;
}

} // namespace OpenRules

namespace WindowRegistry {

void add(const QString& windowClass, Factory factory) {
    // QHash::insert replaces any factory already registered for the same class.
    factories().insert(windowClass, std::move(factory));
}

void addHandler(const QString& handler, Handler run) {
    handlers().insert(handler, std::move(run));
}

void remove(const QString& windowClass) {
    // Removing a class that was never added does nothing.
    factories().remove(windowClass);
}

void removeHandler(const QString& handler) {
    handlers().remove(handler);
}

bool has(const QString& windowClass) {
    return factories().contains(windowClass);
}

QWidget* create(const QString& windowClass, QWidget* parent) {
    const auto it = factories().constFind(windowClass);
    // An unknown class gives nullptr; otherwise the factory builds the window with the given
    // parent.
    return it == factories().constEnd() ? nullptr : (*it)(parent);
}

const Handler* handler(const QString& name) {
    const auto it = handlers().constFind(name);
    // Returns a pointer into the hash, not a copy; a later addHandler or removeHandler can leave
    // it dangling, so use it at once.
    return it == handlers().constEnd() ? nullptr : &*it;
}

} // namespace WindowRegistry
