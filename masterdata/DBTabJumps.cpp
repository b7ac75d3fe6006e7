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
// A journal of a kind an import fills jumps by the row's key (the header's
// ID): a number reaches only the set's own document, and another set's of
// the same number is the row's just as well.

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
    // Statement finding the document by the number or key; null: none. A
    // row whose document is gone opens nothing.
    const char* lookup;
    const char* handler;
    int view;
    const char* windowClass;
    bool activeGetter;
    Load load;
};

const char* const ComeInById = "SELECT ComeInID FROM tabComeIn WHERE ComeInID = ?";

const Jump Jumps[] = {
    {{3, 13}, nullptr, ComeInById, "tbComeInClick", 0, "TfrmComeInBill", false, Load::ById},
    {{5, 15},
     nullptr,
     "SELECT ID FROM tabPay WHERE ID = ?",
     "ntPayClick",
     1,
     "TfrmPayWin",
     false,
     Load::ShowBill},
    {{6, 16},
     nullptr,
     "SELECT ID FROM tabReceive WHERE ID = ?",
     "ntAcceptClick",
     0,
     "TfrmReceive",
     false,
     Load::ShowBill},
    {{50, 61, 62},
     nullptr,
     ComeInById,
     "dxbtnRecProductClick",
     0,
     "TfrminStoreBill",
     false,
     Load::ById},
    {{51, 65}, nullptr, ComeInById, "dxbtnDrawClick", 0, "TfrmDrawBill", false, Load::ById},
    {{52, 66},
     nullptr,
     ComeInById,
     "dxbtnSendBackClick",
     0,
     "TfrmSendDrawbackBill",
     false,
     Load::ById},
    {{53, 63},
     nullptr,
     "SELECT ID FROM tabCheck WHERE ID = ?",
     "dxbtnCheckClick",
     0,
     "TfrmCheckBill",
     false,
     Load::ById},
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
    {{80, 180}, nullptr, ComeInById, "dxbtnRejectClick", 0, "TfrmRejectBill", true, Load::ById},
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
     nullptr,
     "SELECT ComeInBackID FROM tabComeInBack WHERE ComeInBackID = ?",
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
     nullptr,
     "SELECT SaleBackID FROM tabSaleBack WHERE SaleBackID = ?",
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
        const QString key = CurrentKey();
        DataQuery query(dmPublic->acnDB);
        if (!TdmPublic::ExecQuery(query,
                                  QStringLiteral("SELECT SaleFlag FROM tabSales WHERE SaleID = ?"),
                                  {key.toLongLong()}, 1) ||
            query.eof())
            return;
        const bool cash = query.integer(0) != 0;
        query.close();
        openDocument(QString::fromLatin1(cash ? "tbCurSaleClick" : "tbSaleClick"), 0,
                     cash ? "TfrmCurSaleBill" : "TfrmSaleBill", false, Load::ById, key);
        return;
    }
    const Jump* jump = jumpOf(Mode);
    if (!jump)
        return;
    QString argument =
        jump->numberCaption ? CurrentText(QString::fromUtf8(jump->numberCaption)) : CurrentKey();
    if (jump->lookup) {
        const QVariant bound =
            jump->numberCaption ? QVariant(argument) : QVariant(argument.toLongLong());
        argument = lookUp(jump->lookup, {bound});
        if (argument.isEmpty())
            return; // no document of that number
    }
    openDocument(QString::fromLatin1(jump->handler), jump->view, jump->windowClass,
                 jump->activeGetter, jump->load, argument);
}
