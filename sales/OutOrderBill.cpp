/*
 * Builds the sales order window on the shared sub-table line window. windowDesign supplies
 * captions, hints and grid columns, and the class adds header fields, tool commands and the rules
 * for lines. The constructor installs a credit check on the document before start binds the window
 * to the document and its lines. Header values move between the widgets and m_doc.header through
 * the show, read and clear hooks and the m_order helper. RefreshLines redraws the grid, its footer
 * and the order total after each change.
 */
#include "sales/OutOrderBill.h"

#include "core/documents/ClientEditorCall.h"
#include "core/documents/HeaderKit.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "sales/SaleBillRules.h"
#include "sales/SalesCreditPanel.h"
#include "sales/SelDuctPrice.h"

#include <QCheckBox>
#include <QGridLayout>

using namespace HeaderKit;

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// The enum order must match the columns list in windowDesign, since footers and the snapshot
// column are addressed by these values.
enum Column {
    ColNo,
    ColName,
    ColSpecs,
    ColUnit,
    ColQty,
    ColPrice,
    ColRebate,
    ColTax,
    ColTotal,
    ColFetched
};

SubTableWindowDesign windowDesign() {
    SubTableWindowDesign d;
    d.objectName = S("frmOutOrderBill");
    d.caption = S("销售订单");
    d.title = S("销 售 订 单");
    d.dueLabel = S("收款期限:");
    d.saveQuestion = OutOrderText::SaveQuestion;
    d.statusNew = S("状态: 新建销售订单");
    d.newName = S("tbNewSallBill");
    d.newHint = S("新建销售定单(Ctrl+N)");
    d.saveHint = S("确认销售订单(Ctrl+S)");
    d.retryHint = S("销售开单重置(Ctrl+Z)");
    d.deleteName = S("tbCancle");
    d.deleteHint = S("删除销售订单(DEL)");
    d.lineWord = S("销售明细记录");
    d.deleteQuestion = S("是否确认删除销售订单号为: %1 的记录?");
    d.columns = QStringList{S("商品编号"), S("品名"), S("规格"), S("单位"),     S("数量"),
                            S("销售价"),   S("折扣"), S("税率"), S("收款金额"), S("已发数量")};
    // What a delivery changes (the delivered column) is no change of the order.
    d.snapshotColumns = ColFetched;
    return d;
}

} // namespace

TfrmOutOrderBill::TfrmOutOrderBill(QWidget* parent)
    : SubTableLineWindow(windowDesign(), parent), m_doc(*dmPublic), m_order(this) {
    // The credit question of the sales frame: the client's open debt above its limit.
    m_doc.creditCheck = [this] {
        // A temporary sales bill document is used only to read the client's limit and debt. A debt
        // equal to the limit still passes without asking.
        SaleBillDocument debt(*dmPublic);
        debt.header.ClientID = m_doc.header.ClientID;
        debt.readCreditLimit();
        if (debt.clientDebt(m_doc.header.ClientID) <= debt.creditLimit)
            return true;
        // Above the limit the user may still proceed by choosing OK.
        return Prompt::askOkCancel(SaleBillText::CreditQuestion, S("警告"));
    };
    start(m_doc, m_doc.lines);
}

TfrmOutOrderBill::~TfrmOutOrderBill() = default;

void TfrmOutOrderBill::buildHeaderExtras(QGridLayout* grid) {
    dxcontract = edit(this, "dxcontract", 50);
    dxPingz = combo(this, "dxPingz", true, 255);
    edtRemark = combo(this, "edtRemark", true, 255);
    // The salesman is looked up from his own box and from the terms box alike.
    searchManFrom(edtRemark->lineEdit());
    fillCodes(edtRemark, 10, false);
    fillCodes(dxPingz, 3, false);

    // The credit panel follows the client box and is refreshed in billShown each time a bill is
    // shown.
    PanelShowRemain = new SalesCreditPanel(this);
    PanelShowRemain->followClients(pedtClnt, partyCaption);
    PanelShowRemain->standIn(grid);

    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("总金额:"), 2, 6);
    grid->addWidget(m_order.CurreyEdt, 2, 7);
    grid->addWidget(label("合 同 号:"), 3, 6);
    grid->addWidget(dxcontract, 3, 7);
    grid->addWidget(label("运输方式:"), 4, 0);
    grid->addWidget(dxPingz, 4, 1);
    grid->addWidget(label("交货地点:"), 4, 2);
    grid->addWidget(m_order.edtGoWhere, 4, 3);
    grid->addWidget(label("付款条件:"), 4, 4);
    grid->addWidget(edtRemark, 4, 5);
    grid->addWidget(m_order.cboxFinFlag, 4, 7);
}

void TfrmOutOrderBill::addPartyCommands() {
    // The new-client command goes before the base party commands and the transport export after
    // them, which fixes their order on the tool bar.
    add("tbAddClnt", "新加客户", "新加客户资料...", QKeySequence(), CommandUse::Editing,
        [this] { AddClient(); });
    SubTableLineWindow::addPartyCommands();
    add("ToolButton8", "导出到运输单", "导出到运输单", QKeySequence(), CommandUse::Always,
        [this] { ToTransport(); });
    addSeparator();
}

void TfrmOutOrderBill::addPickCommands() {
    add("ToolButton5", "选择商品", "选择商品", QKeySequence(), CommandUse::Editing,
        [this] { SelectClientPrices(); });
}

void TfrmOutOrderBill::addPrintCommands() {
    add("tbPrint", "打印合同", "打印合同", QKeySequence(), CommandUse::Always,
        [this] { PrintContract(); });
    add("ToolButton7", "修改合同报表", "修改合同报表", QKeySequence(), CommandUse::Always,
        [this] { DesignContract(); });
}

void TfrmOutOrderBill::clearHeaderExtras() {
    m_order.clear();
    // Each combo goes back to its first entry, or to none when empty, and its text is cleared.
    for (QComboBox* box : {edtRemark, dxPingz}) {
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        box->setEditText(QString());
    }
    // The contract number is taken from the document's header rather than blanked.
    dxcontract->setText(m_doc.header.contract);
}

void TfrmOutOrderBill::billShown() {
    PanelShowRemain->ShowCreditState();
}

void TfrmOutOrderBill::showHeaderExtras() {
    const OutOrderHeader& h = m_doc.header;
    m_order.show(h);
    edtRemark->setEditText(h.Remark);
    dxcontract->setText(h.contract);
    dxPingz->setEditText(h.pingzhi);
}

void TfrmOutOrderBill::readHeaderExtras() {
    OutOrderHeader& h = m_doc.header;
    m_order.read(h);
    h.contract = dxcontract->text();
    h.pingzhi = dxPingz->currentText();
    h.Remark = edtRemark->currentText();
}

QStringList TfrmOutOrderBill::snapshotExtras() const {
    // The terms box is appended to the values m_order contributes, so it counts among the header
    // values the window compares.
    return m_order.snapshot() << edtRemark->currentText();
}

// Tax is shown as a rounded percentage, 0.13 as 13. The footer gives the line count, total
// quantity, total fetched and total amount. A stored order's status line shows the total as the
// amount not yet received.
void TfrmOutOrderBill::RefreshLines() {
    QList<QStringList> rows;
    for (const tagSaleSub& l : m_doc.lines.rows())
        rows.append({l.ProductNO, l.ProductName, l.specs, l.CUnit,
                     quantityText(l.Quantity.toDouble()), priceText(l.Uprice),
                     quantityText(l.Rebate.toDouble()),
                     QString::number(std::lround(l.TaxRate.toDouble() * 100)),
                     amountText(l.TotMoney), quantityText(l.FetchNum.toDouble())});
    lineGrid()->setRows(rows);
    const Money total = m_doc.total();
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())},
                                {ColQty, quantityText(m_doc.totalQuantity().toDouble())},
                                {ColFetched, quantityText(m_doc.totalFetched().toDouble())},
                                {ColTotal, signedMoney(total)}});
    m_order.showTotal(total);
    if (!m_doc.isNew)
        setStatusText(S("查阅历史; 未收金额:") + amountText(total));
}

void TfrmOutOrderBill::prepareEditor(TfrmSaleInput& editor) {
    // A sales order line is entered without a warehouse.
    editor.InitNew(clientId(), QString(), 0);
}

// The key, fetched quantity and source order number are cleared, so a line copied from elsewhere
// enters as new and undelivered.
tagSaleSub TfrmOutOrderBill::addedLine(tagSaleSub line) const {
    line.ID.clear();
    line.FetchNum = Money();
    line.PriorNo.clear();
    return line;
}

tagSaleSub TfrmOutOrderBill::changedLine(const tagSaleSub& current, const tagSaleSub& line) const {
    // The stored line's key, delivered quantity and source stay.
    tagSaleSub record = current;
    record.Ductid = line.Ductid;
    record.ProductNO = line.ProductNO;
    record.ProductName = line.ProductName;
    record.CUnit = line.CUnit;
    record.specs = line.specs;
    record.Uprice = line.Uprice;
    record.TaxRate = line.TaxRate;
    record.CostPrice = line.CostPrice;
    record.Rebate = line.Rebate;
    record.Quantity = line.Quantity;
    record.TotMoney = line.TotMoney;
    return record;
}

void TfrmOutOrderBill::SelectClientPrices() {
    TfrmSelDuctPrice picker(*dmPublic, this);
    picker.setTarget(this);
    picker.LoadClientPrices(0, clientId(), pedtClnt->currentText());
    ModalRunner::exec(picker);
}

void TfrmOutOrderBill::AddClient() {
    if (!AddClientThroughEditor())
        return;
    fillParties(pedtClnt, 0);
    // As in the cash sale, the last entry of the refilled list is taken as the new client.
    pedtClnt->setCurrentIndex(pedtClnt->count() - 1);
}
