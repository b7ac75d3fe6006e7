#include "masterdata/DBTab.h"
#include "masterdata/DBTabButtons.h"

#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/DocumentJump.h"
#include "core/shell/Main.h"

// Jumps from a journal row to its document window: the main window's open
// handler of the document's kind, its getter, then the window's own load.

namespace {

enum class Load {
    ById,     // LoadBillByID(ID found by the number)
    ByNo,     // LoadBillByNo(number)
    ByKey,    // LoadBillByID(the row's key)
    ShowBill, // ShowBillID = ID found by the number, then ShowCurrentBill()
    New,      // a new document (NewBillAfterAsking)
};

struct Jump {
    std::initializer_list<int> modes;
    const char* numberCaption; // column of the row holding the number; null: the key
    const char* lookup;        // statement finding the document by number; null: none
    const char* handler;
    int view;
    const char* windowClass;
    bool activeGetter;
    Load load;
};

const Jump Jumps[] = {
    {{3, 13},
     "入库单据号",
     "SELECT ComeInID FROM tabComeIn WHERE ComeInNo = ? AND ExchOrigin = 0",
     "tbComeInClick",
     0,
     "TfrmComeInBill",
     false,
     Load::ById},
    {{5, 15},
     "付款单据号",
     "SELECT ID FROM tabPay WHERE PayNo = ? AND ExchOrigin = 0",
     "ntPayClick",
     1,
     "TfrmPayWin",
     false,
     Load::ShowBill},
    {{6, 16},
     "收款单据号",
     "SELECT ID FROM tabReceive WHERE RecNo = ? AND ExchOrigin = 0",
     "ntAcceptClick",
     0,
     "TfrmReceive",
     false,
     Load::ShowBill},
    {{50, 61, 62},
     "进仓单号",
     nullptr,
     "dxbtnRecProductClick",
     0,
     "TfrminStoreBill",
     false,
     Load::ByNo},
    {{51}, "进仓单号", nullptr, "dxbtnDrawClick", 0, "TfrmDrawBill", false, Load::ByNo},
    {{65}, "领料单号", nullptr, "dxbtnDrawClick", 0, "TfrmDrawBill", false, Load::ByNo},
    {{52, 66},
     "退料单号",
     nullptr,
     "dxbtnSendBackClick",
     0,
     "TfrmSendDrawbackBill",
     false,
     Load::ByNo},
    {{53, 63}, "盘点单号", nullptr, "dxbtnCheckClick", 0, "TfrmCheckBill", false, Load::ByNo},
    {{54, 64}, nullptr, nullptr, "dxbtnMoveClick", 0, "TfrmMoveBill", false, Load::ByKey},
    {{70, 71},
     "报价单号",
     "SELECT ID FROM tabQuote WHERE QuoteNo = ?",
     "dxQuoteClick",
     0,
     "TfrmQuoteBill",
     false,
     Load::ById},
    {{75},
     "发票号",
     "SELECT ID FROM tabInvoice WHERE RecNo = ?",
     "nlInvoiceClick",
     1055,
     "TfrmInvoiceInput",
     false,
     Load::ShowBill},
    {{80, 180}, "报损单号", nullptr, "dxbtnRejectClick", 0, "TfrmRejectBill", true, Load::ByNo},
    {{85},
     "发票号",
     "SELECT ID FROM tabComeInvoice WHERE RecNo = ?",
     "nlComeInvoiceClick",
     0,
     "TfrmComeInvoiceInput",
     false,
     Load::ShowBill},
    {{100, 104},
     "订单单号",
     "SELECT OrderID FROM TabInOrder WHERE OrderNO = ?",
     "tbInOrderClick",
     0,
     "TfrmInOrderBill",
     false,
     Load::ById},
    {{101, 105},
     "进货退货单号",
     "SELECT ComeInBackID FROM tabComeInBack WHERE ComeInBackNo = ? AND ExchOrigin = 0",
     "tbComeInBackClick",
     0,
     "TfrmComeInBackBill",
     false,
     Load::ById},
    {{102, 106},
     "订单单号",
     "SELECT OrderID FROM TabOutOrder WHERE OrderNO = ?",
     "ntOrderClick",
     0,
     "TfrmOutOrderBill",
     false,
     Load::ById},
    {{103, 107},
     "销售退货单号",
     "SELECT SaleBackID FROM tabSaleBack WHERE SaleBackNo = ? AND ExchOrigin = 0",
     "tbSaleBackClick",
     0,
     "TfrmSaleBackBill",
     false,
     Load::ById},
    {{189, 191}, nullptr, nullptr, "dxProductionClick", 0, "TFrmProduce", true, Load::ByKey},
};

const Jump* jumpOf(int mode) {
    for (const Jump& jump : Jumps)
        for (int m : jump.modes)
            if (m == mode)
                return &jump;
    return nullptr;
}

// The first column of the first row the statement finds; empty when none.
QString lookUp(const char* statement, const QVariantList& values) {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, QString::fromLatin1(statement), values, 1) || query.eof())
        return {};
    return query.text(0);
}

// Opens the document window and hands it the document.
void openDocument(const QString& handler, int view, const char* windowClass, bool active, Load load,
                  const QString& argument) {
    if (load == Load::New) {
        frmMain->OpenHandler(handler, view);
        if (QWidget* window =
                active ? frmMain->activeOf(windowClass) : frmMain->remembered(windowClass))
            ChildWindows::invoke(window, QStringLiteral("NewBillAfterAsking"), {});
        return;
    }
    const DocumentLoad how = load == Load::ByNo       ? DocumentLoad::ByNo
                             : load == Load::ShowBill ? DocumentLoad::ShowBill
                                                      : DocumentLoad::ById;
    DocumentJump::openDocument(handler, view, windowClass, active, how, argument);
}

} // namespace

void TfrmDBTab::tbLocateClick() {
    if (!HasLocateRight()) {
        Prompt::information(QStringLiteral("您没有被授权使用该功能！"));
        return;
    }
    if (HasEditor(Mode) && Mode != 19) {
        tb1_editClick();
        return;
    }
    if (!frmMain)
        return;
    if (!HasCurrentRow()) {
        // The quotation has no other way in: an empty list starts the first one.
        if (Mode == 70 || Mode == 71)
            openDocument(QStringLiteral("dxQuoteClick"), 0, "TfrmQuoteBill", false, Load::New, {});
        return;
    }
    if (Mode == 4 || Mode == 14) {
        // Cash sales open in their own window, credit sales in the sales bill.
        const QString number = CurrentText(QStringLiteral("销售单据号"));
        DataQuery query(dmPublic->acnDB);
        if (!TdmPublic::ExecQuery(query,
                                  QStringLiteral("SELECT SaleFlag, SaleID FROM tabSales WHERE "
                                                 "SaleNO = ? AND ExchOrigin = 0"),
                                  {number}, 1) ||
            query.eof())
            return;
        const bool cash = query.integer(0) != 0;
        openDocument(QString::fromLatin1(cash ? "tbCurSaleClick" : "tbSaleClick"), 0,
                     cash ? "TfrmCurSaleBill" : "TfrmSaleBill", false, Load::ByNo, number);
        return;
    }
    const Jump* jump = jumpOf(Mode);
    if (!jump)
        return;
    QString argument =
        jump->numberCaption ? CurrentText(QString::fromUtf8(jump->numberCaption)) : CurrentKey();
    if (jump->lookup) {
        argument = lookUp(jump->lookup, {argument});
        if (argument.isEmpty())
            return; // no document of that number
    }
    openDocument(QString::fromLatin1(jump->handler), jump->view, jump->windowClass,
                 jump->activeGetter, jump->load, argument);
}
