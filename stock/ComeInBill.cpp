/*
 * Builds the goods receipt's window. A static design sets the bill kind, object name, captions and
 * editor mode that the shared stock frame is built from. The constructor then adds the receipt's
 * own editing commands, hands the document's audit booking to the purchase-order fetch posting,
 * and opens a line's order when its order cell is clicked.
 */
#include "stock/ComeInBill.h"

#include "core/documents/LineGrid.h"
#include "core/shell/Main.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

StockFrameDesign TfrmComeInBill::Design() {
    StockFrameDesign design;
    design.kind = &ComeInBillKind();
    design.objectName = S("frmComeInBill");
    design.caption = S("进货开单");
    design.title = S("进 货 开 单");
    design.editorMode = 2;
    return design;
}

// Design() is evaluated before the base is constructed, so the frame is created with the receipt's
// kind and captions already set.
TfrmComeInBill::TfrmComeInBill(QWidget* parent) : StockBillFrame(Design(), parent) {
    addMemberCommand(S("tbSelOrder"), S("选择定单"), S("选择定单..."), CommandUse::Editing,
                     [this] { SelectOrder(); });
    addMemberCommand(S("tbQryClient"), S("供应商资料"), S("查看供应商资料..."), CommandUse::Editing,
                     [this] { ShowSupplierCard(); });
    addMemberCommand(S("tbViewPay"), S("付款过程"), S("查看付款过程..."), CommandUse::Editing,
                     [this] { ShowPayments(); });
    addMemberCommand(S("tbToPay"), S("导入付款单"), S("导入付款单..."), CommandUse::Editing,
                     [this] { ToPay(); });
    addMemberCommand(S("tbToTrans"), S("导入运输单"), S("导入运输单..."), CommandUse::Editing,
                     [this] { ToTransport(); });
    addMemberCommand(S("ToolButton5"), S("特价商品"), S("供应商特价商品"), CommandUse::Editing,
                     [this] { SelectSupplierPrices(); });
    // At audit and withdrawal the document passes its stored lines and a sign (+1 or -1), so the
    // received quantities on the order lines follow the receipt.
    document().auditBooking = [this](const StoreDuctRecordList& stored, int sign) {
        return PostOrderFetch(stored, sign);
    };
    // The order cell opens the order the line was drawn from.
    connect(lineGrid(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == ColOrderNo)
            OpenOrderOfLine();
    });
    updateCommands();
}
