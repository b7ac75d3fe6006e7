/*
 * Builds the cash-sale bill window on the shared sales bill frame: a design record supplies the
 * captions, grid columns, hints and print template, and a CurSaleDocument holds the header and
 * lines. The constructor builds the header widgets, adds the member commands, then starts the
 * document's save action with afterLoad as its callback. showHeader copies the document header
 * into the widgets, readHeader copies the widgets back into it, and headerValues lists the
 * header's widget states as text. focusRefused moves focus to the field the document last refused,
 * and the line hooks add the returned quantity to stock lines.
 */
#include "sales/CurSaleBill.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/SettlementLinks.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "sales/SaleBillRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>

#include <cmath>

using namespace HeaderKit;

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

SalesFrameDesign cashSaleDesign() {
    SalesFrameDesign d;
    d.objectName = S("frmCurSaleBill");
    d.caption = S("销售开单");
    d.title = S("现 款 销 售");
    d.saveQuestion = SaleBillText::SaveQuestion;
    d.columns = QStringList{S("商品编号"), S("品名"), S("规格"),     S("单位"),   S("批号"),
                            S("有效期"),   S("数量"), S("销售价"),   S("折扣"),   S("税率"),
                            S("商品金额"), S("税金"), S("税价合计"), S("订单号"), S("退货数量")};
    d.editorMode = 3;
    d.priceMode = 2;
    d.newHint = S("新建销售开单(Ctrl+N)");
    d.saveHint = S("确认销售开单(Ctrl+S)");
    d.retryHint = S("销售开单重置(Ctrl+Z)");
    d.deleteHint = S("删除销售开单(DEL)");
    d.statusNew = S("状态: 新建现款销售单");
    d.deleteQuestion = S("是否确认删除销售开单号为: %1 的记录?");
    // Opening a line's source goes to the order window through the main form, and gives nullptr
    // when there is no main form.
    d.openSource = [](const StoreDuctRecord&, QString*) {
        return frmMain ? frmMain->ntOrderClick() : nullptr;
    };
    d.printTemplate = SaleBillTemplate;
    return d;
}

} // namespace

// The static_cast matches because the document handed to the base is a CurSaleDocument made just
// above.
TfrmCurSaleBill::TfrmCurSaleBill(QWidget* parent)
    : SalesBillFrame(cashSaleDesign(), std::make_unique<CurSaleDocument>(*dmPublic), parent),
      m_doc(static_cast<CurSaleDocument&>(salesDocument())) {
    buildHeader();
    using U = CommandUse;
    addMemberCommand("tbAddClnt", "新加客户", "新加客户资料...", {}, U::Editing,
                     [this] { tbAddClntClick(); });
    addMemberCommand("tbSelOrder", "选择定单", "选择定单...", {}, U::Editing,
                     [this] { tbSelOrderClick(); });
    addMemberCommand("tbQryClient", "客户资料", "查看客户资料...", {}, U::Editing,
                     [this] { tbQryClientClick(); });
    addMemberCommand("tbReceive", "收款过程", "查看收款过程...", {}, U::Editing,
                     [this] { tbReceiveClick(); });
    addMemberCommand("tbToReceive", "导入收款单", "导入收款单...", {}, U::Editing,
                     [this] { tbToReceiveClick(); });
    addMemberCommand("tbToTrans", "导入运输单", "导入运输单...", {}, U::Editing,
                     [this] { tbToTransClick(); });
    addMemberCommand(
        "tbSelClntPrt", "选择商品", "选择商品", {}, U::Editing, [this] { tbSelClntPrtClick(); },
        "tbNew");
    // The header and commands must exist before start, since loading calls back into afterLoad.
    start(m_doc.saveAction(controller(), [this] { afterLoad(); }));
}

TfrmCurSaleBill::~TfrmCurSaleBill() = default;

void TfrmCurSaleBill::buildHeader() {
    // The received amount is shown but cannot be typed.
    CurreyEdt->setReadOnly(true);
    pedtRecMode = combo("pedtRecMode", false);
    pedtBank = combo("pedtBank", false);
    edtBillNo = edit("edtBillNo", 50);
    edtGoWhere = edit("edtGoWhere", 50);
    fillCodes(pedtRecMode, 2, false);
    DataQuery query(dmPublic->acnDB);
    // Bank IDs are stored as item data so that showHeader can find a bank with findData and
    // readHeader can read its currentData; if the query fails, the list stays empty.
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtBank->addItem(query.text(1), query.text(0));

    place(edtNo, S("单号:"), 2, 3);
    place(dateNo, S("销售日期:"), 2, 5);
    place(CurreyEdt, S("收款金额:"), 2, 7);
    place(pedtRecMode, S("收款方式:"), 3, 1);
    place(pedtBank, S("收款去向:"), 3, 3);
    place(edtBillNo, S("票     号:"), 3, 5);
    place(pedtMode, S("发票类型:"), 3, 7);
    place(pedtCltType, S("业务类型:"), 4, 1);
    place(dxpedtPlace, S("出货仓库:"), 4, 3);
    place(dxpedtMan, S("业 务 员:"), 4, 5);
    headerGrid()->addWidget(ChkAudit, 4, 7);
    place(edtRemark, S("备    注:"), 5, 1, 3);
    place(edtGoWhere, S("送货地址:"), 5, 5, 3);
}

void TfrmCurSaleBill::clearHeader() {
    for (QComboBox* box : {pedtRecMode, pedtBank})
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    edtBillNo->clear();
    edtGoWhere->clear();
}

void TfrmCurSaleBill::showHeader() {
    const CurSaleHeader& h = m_doc.header;
    dateNo->setDate(h.SaleTime);
    // An out-of-range stored index leaves the combo as it was instead of clearing it.
    if (h.PayModeID >= 0 && h.PayModeID < pedtMode->count())
        pedtMode->setCurrentIndex(h.PayModeID);
    if (h.RecMonMode >= 0 && h.RecMonMode < pedtRecMode->count())
        pedtRecMode->setCurrentIndex(h.RecMonMode);
    // A bank ID that is not in the list gives findData -1, which clears the selection; the
    // salesman is handled the same way below.
    pedtBank->setCurrentIndex(pedtBank->findData(h.BankID));
    const int place = dxpedtPlace->findData(h.PlaceID);
    // Unlike the bank, an unknown warehouse or client keeps the previous selection.
    if (place >= 0)
        dxpedtPlace->setCurrentIndex(place);
    edtRemark->setText(h.Remark);
    edtGoWhere->setText(h.GoWhere);
    edtBillNo->setText(h.BillNo);
    dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    const int client = pedtClnt->findData(h.ClientID);
    if (client >= 0)
        pedtClnt->setCurrentIndex(client);
    pedtCltType->setEditText(h.optType);
}

void TfrmCurSaleBill::readHeader() {
    CurSaleHeader& h = m_doc.header;
    h.SaleNO = edtNo->text().trimmed();
    h.SaleTime = dateNo->date();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    // With no selection, index 0 is saved, the same as the first entry.
    h.PayModeID = std::max(0, pedtMode->currentIndex());
    h.RecMonMode = std::max(0, pedtRecMode->currentIndex());
    // With no bank chosen, an empty BankID is saved.
    h.BankID = pedtBank->currentIndex() >= 0 ? pedtBank->currentData().toString() : QString();
    h.PlaceID = placeId();
    h.PlaceName = dxpedtPlace->currentText();
    h.Remark = edtRemark->text();
    h.GoWhere = edtGoWhere->text();
    h.BillNo = edtBillNo->text();
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    h.optType = pedtCltType->currentText();
}

QStringList TfrmCurSaleBill::headerValues() const {
    // Combos are given as indices, not texts, and the date in ISO form, so equal header states
    // give equal lists.
    return {QString::number(pedtClnt->currentIndex()),
            edtNo->text(),
            QString::number(dxpedtPlace->currentIndex()),
            QString::number(pedtMode->currentIndex()),
            QString::number(pedtRecMode->currentIndex()),
            QString::number(pedtBank->currentIndex()),
            edtBillNo->text(),
            dateNo->date().toString(Qt::ISODate),
            QString::number(dxpedtMan->currentIndex()),
            edtGoWhere->text(),
            edtRemark->text(),
            pedtCltType->currentText()};
}

void TfrmCurSaleBill::focusRefused() {
    // Any other refused field moves no focus.
    if (m_doc.refusedField == CurSaleDocument::Field::Number)
        edtNo->setFocus();
    else if (m_doc.refusedField == CurSaleDocument::Field::Account)
        pedtBank->setFocus();
    else if (m_doc.refusedField == CurSaleDocument::Field::Place)
        dxpedtPlace->setFocus();
}

void TfrmCurSaleBill::completeNewLine(StoreDuctRecord& record, const tagSaleSub& line) {
    // A new line starts with nothing loaded; a changed line keeps its LoadedSnumber and only
    // updates the returned quantity.
    record.ReturnedNum = line.BackNum.toDouble();
    record.LoadedSnumber = 0;
}

void TfrmCurSaleBill::completeChangedLine(StoreDuctRecord& record, const tagSaleSub& line) {
    record.ReturnedNum = line.BackNum.toDouble();
}

void TfrmCurSaleBill::tbNewSallBillClick() {
    // A new bill starts only when AskSaveChanges returns true.
    if (AskSaveChanges())
        NewBill();
}

void TfrmCurSaleBill::tbToTransClick() {
    // The delivery address is handed on to the transport bill.
    ToTransport(edtGoWhere->text());
}

DocumentPrint::Values TfrmCurSaleBill::printVariables() const {
    DocumentPrint::Values v = SalesBillFrame::printVariables();
    v[S("SaleNo")] = edtNo->text();
    v[S("Manner")] = pedtRecMode->currentText();
    v[S("Way")] = pedtBank->currentText();
    v[S("How")] = edtBillNo->text();
    v[S("Type")] = pedtMode->currentText();
    v[S("GoWhere")] = edtGoWhere->text();
    // The shared template's fields a cash sale has no value for.
    v[S("LimitTime")] = QString();
    return v;
}
