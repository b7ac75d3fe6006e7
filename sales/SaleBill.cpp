/*
 * Builds the sales bill window on the shared sales frame: a design supplies the caption, line
 * columns, hints and print template, and the constructor adds the bill's own header controls and
 * member commands before starting the frame. showHeader and readHeader copy between those controls
 * and SaleBillDocument's header in both directions, so the document's rules never touch widgets.
 * headerValues gives the frame a snapshot of the header controls, and focusRefused puts the cursor
 * on the control named by the document's last refusal. The remaining methods fill the printed bill
 * and the overprinted delivery forms from the controls and the line grid.
 */
#include "sales/SaleBill.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "core/widgets/NumberInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace HeaderKit;

namespace {
// Turns a UTF-8 literal into a QString, so the Chinese captions keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Text colour of the "款项已结清" check box while it is checked.
const QColor Teal(0, 128, 128);

// The sixteen column captions fix the line grid's order, so overprintBill's cell indexes 1, 6, 7
// and 11 read 品名, 数量, 件数 and 商品金额.
SalesFrameDesign saleBillDesign() {
    SalesFrameDesign d;
    d.objectName = S("frmSaleBill");
    d.caption = S("销售开单");
    d.title = S("销 售 开 单");
    d.saveQuestion = SaleBillText::SaveQuestion;
    d.columns = QStringList{S("商品编号"), S("品名"),     S("规格"),   S("单位"),
                            S("批号"),     S("有效期"),   S("数量"),   S("件数"),
                            S("销售价"),   S("折扣"),     S("税率"),   S("商品金额"),
                            S("税金"),     S("税价合计"), S("订单号"), S("退货数量")};
    d.piecesColumn = true;
    d.newHint = S("新建销售开单(Ctrl+N)");
    d.saveHint = S("确认销售开单(Ctrl+S)");
    d.retryHint = S("销售开单重置(Ctrl+Z)");
    d.deleteHint = S("删除销售开单(DEL)");
    d.previewOnBar = false;
    d.statusNew = S("状态: 新建销售单");
    d.deleteQuestion = S("是否确认删除销售开单号为: %1 的记录?");
    // Opening a line's source goes to the order window through the main shell; with no main window
    // it answers nullptr and nothing opens.
    d.openSource = [](const StoreDuctRecord&, QString*) {
        return frmMain ? frmMain->ntOrderClick() : nullptr;
    };
    d.printTemplate = SaleBillTemplate;
    return d;
}

} // namespace

// The base frame takes ownership of a new SaleBillDocument, and m_doc casts the frame's document
// back to that type; the cast holds because this same call created it.
TfrmSaleBill::TfrmSaleBill(QWidget* parent)
    : SalesBillFrame(saleBillDesign(), std::make_unique<SaleBillDocument>(*dmPublic), parent),
      m_doc(static_cast<SaleBillDocument&>(salesDocument())) {
    buildHeader();
    using U = CommandUse;
    addMemberCommand("tbAddClnt", "新加客户", "新加客户资料...", {}, U::Editing,
                     [this] { AddClient(); });
    addMemberCommand("tbSelOrder", "选择定单", "选择定单...", {}, U::Editing,
                     [this] { SelectOrder(); });
    addMemberCommand("tbQryClient", "客户资料", "查看客户资料...", {}, U::Editing,
                     [this] { ShowClientCard(); });
    addMemberCommand("tbReceive", "收款过程", "查看收款过程...", {}, U::Editing,
                     [this] { ShowReceipts(); });
    addMemberCommand("tbToReceive", "导入收款单", "导入收款单...", {}, U::Editing,
                     [this] { ToReceive(); });
    // The bill has no delivery address of its own: the client's is taken.
    addMemberCommand("tbToTrans", "导入运输单", "导入运输单...", {}, U::Editing,
                     [this] { ToTransport(std::nullopt); });
    addMemberCommand(
        "tbSelClntPrt", "选择商品", "选择商品", {}, U::Editing, [this] { SelectClientPrices(); },
        "tbNew");
    addMemberCommand(
        "tbPrint", "套打", "打印(套打)", {}, U::Always, [this] { Overprint(); }, "");
    start(m_doc.saveAction(controller(), [this] { afterLoad(); }));
}

TfrmSaleBill::~TfrmSaleBill() = default;

void TfrmSaleBill::buildHeader() {
    // Only digits and dots can be typed, but several dots still pass, so headerNumbersValid parses
    // the amount again.
    CurreyEdt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), CurreyEdt));
    edRecDate = date("edRecDate");
    edtGoWhere = edit("edtGoWhere", 50);
    giveDate = date("giveDate");
    // Every toggle recolours the text, including changes made by setChecked in showHeader and
    // clearHeader.
    cboxFinFlag = new QCheckBox(S("款项已结清"));
    cboxFinFlag->setObjectName(S("cboxFinFlag"));
    connect(cboxFinFlag, &QCheckBox::toggled, this, [this] { colourSettled(); });

    // The fields sit at columns 1, 3, 5 and 7 of rows 2 to 4; row 5 holds the two check boxes
    // below them.
    place(pedtCltType, S("业务类型:"), 2, 3);
    place(edtNo, S("销售单号:"), 2, 5);
    place(dxpedtPlace, S("出货仓库:"), 2, 7);
    place(CurreyEdt, S("收款金额:"), 3, 1);
    place(pedtMode, S("发票类型:"), 3, 3);
    place(dateNo, S("销售日期:"), 3, 5);
    place(edRecDate, S("收款期限:"), 3, 7);
    place(dxpedtMan, S("业务员:"), 4, 1);
    // edtRemark is labelled 车号: it is stored as Remark and printed as the form's vehicle.
    place(edtRemark, S("车号:"), 4, 3);
    place(edtGoWhere, S("提货人:"), 4, 5);
    place(giveDate, S("交货日期:"), 4, 7);
    headerGrid()->addWidget(cboxFinFlag, 5, 1);
    headerGrid()->addWidget(ChkAudit, 5, 3);
}

QString TfrmSaleBill::NextBillNumber() const {
    return m_doc.proposeNumber();
}

// A new bill takes today for both the due date and the delivery date, has the settled flag off and
// has no collector.
void TfrmSaleBill::clearHeader() {
    edRecDate->setDate(QDate::currentDate());
    giveDate->setDate(QDate::currentDate());
    cboxFinFlag->setChecked(false);
    edtGoWhere->clear();
}

void TfrmSaleBill::showHeader() {
    const SaleBillHeader& h = m_doc.header;
    dateNo->setDate(h.SaleTime);
    // PayModeID is an index into the invoice-type list; an out-of-range stored value leaves the
    // list where it was.
    if (h.PayModeID >= 0 && h.PayModeID < pedtMode->count())
        pedtMode->setCurrentIndex(h.PayModeID);
    CurreyEdt->setText(h.RecNum.toString(2));
    // The warehouse is looked up by its id in the item data; an unknown id keeps the current
    // choice.
    const int place = dxpedtPlace->findData(h.PlaceID);
    if (place >= 0)
        dxpedtPlace->setCurrentIndex(place);
    edtRemark->setText(h.Remark);
    edRecDate->setDate(h.RecDate);
    cboxFinFlag->setChecked(h.FinFlag);
    // findText gives -1 for a salesman name not in the list, which leaves the combo with no
    // selection; the client is handled the same way through findData.
    if (dxpedtMan->count() > 0)
        dxpedtMan->setCurrentIndex(dxpedtMan->findText(h.ManName));
    if (pedtClnt->count() > 0)
        pedtClnt->setCurrentIndex(pedtClnt->findData(h.ClientID));
    edtGoWhere->setText(h.GoWhere);
    pedtCltType->setEditText(h.optType);
    giveDate->setDate(h.Givedate);
}

void TfrmSaleBill::readHeader() {
    SaleBillHeader& h = m_doc.header;
    h.SaleNO = edtNo->text().trimmed();
    h.SaleTime = dateNo->date();
    h.ClientID = clientId();
    h.ClientName = pedtClnt->currentText();
    // No invoice type chosen (index -1) is stored as 0.
    h.PayModeID = std::max(0, pedtMode->currentIndex());
    // An amount that does not parse is stored as a default Money.
    h.RecNum = Money::parse(CurreyEdt->text()).value_or(Money());
    h.PlaceID = placeId();
    h.PlaceName = dxpedtPlace->currentText();
    h.Remark = edtRemark->text();
    h.RecDate = edRecDate->date();
    h.FinFlag = cboxFinFlag->isChecked();
    // itemId gives "-1" when no salesman is chosen.
    h.ManID = itemId(dxpedtMan, S("-1"));
    h.ManName = dxpedtMan->currentText();
    h.GoWhere = edtGoWhere->text();
    h.optType = pedtCltType->currentText();
    h.Givedate = giveDate->date();
}

void TfrmSaleBill::colourSettled() {
    QPalette palette = cboxFinFlag->palette();
    palette.setColor(QPalette::WindowText, cboxFinFlag->isChecked() ? Teal : Qt::black);
    cboxFinFlag->setPalette(palette);
}

// Combos are recorded by index and the amount is normalised to two decimals, so a typed "5" and
// "5.00" give the same snapshot.
QStringList TfrmSaleBill::headerValues() const {
    const Money amount = Money::parse(CurreyEdt->text()).value_or(Money());
    return {QString::number(pedtClnt->currentIndex()),
            edtNo->text(),
            QString::number(dxpedtPlace->currentIndex()),
            amount.toString(2),
            QString::number(pedtMode->currentIndex()),
            dateNo->date().toString(Qt::ISODate),
            edRecDate->date().toString(Qt::ISODate),
            QString::number(dxpedtMan->currentIndex()),
            edtGoWhere->text(),
            edtRemark->text(),
            cboxFinFlag->isChecked() ? S("1") : S("0"),
            pedtCltType->currentText()};
}

// False when the amount does not parse; the message passed to NumberInput names the invalid
// amount.
bool TfrmSaleBill::headerNumbersValid() {
    return NumberInput::take(CurreyEdt, S("无效的收款金额!")).has_value();
}

// Only the number and warehouse refusals move the focus; any other refusal leaves it where it is.
void TfrmSaleBill::focusRefused() {
    if (m_doc.refusedField == SaleBillDocument::Field::Number)
        edtNo->setFocus();
    else if (m_doc.refusedField == SaleBillDocument::Field::Place)
        dxpedtPlace->setFocus();
}

void TfrmSaleBill::completeNewLine(StoreDuctRecord& record, const tagSaleSub& line) {
    // A typed line names the order drawn last but none of its lines: its
    // PriorSubID (the batch the editor picked) must not pass for one.
    record.PriorNo = m_doc.drawnOrderNo;
    if (!record.PriorNo.isEmpty())
        record.PriorSubID = S("-1");
    // The line goes out of stock, so its cost is negative: a cost price of 3.50 for 4 units gives
    // -14.00.
    record.costMoney = -line.CostPrice.times(line.Quantity);
}

// A drawn order's due date replaces the collection deadline.
void TfrmSaleBill::takeOrderDueDate(const QDate& due) {
    edRecDate->setDate(due);
}

// Records the order id as the header's BillNo and its number for completeNewLine before the frame
// draws the lines.
void TfrmSaleBill::DrawOrderLines(const QString& orderId, const QString& orderNo) {
    m_doc.header.BillNo = orderId;
    m_doc.drawnOrderNo = orderNo;
    SalesBillFrame::DrawOrderLines(orderId, orderNo);
}

// The printed amount is the typed collected amount, not the lines' total.
Money TfrmSaleBill::printedAmount() const {
    return Money::parse(CurreyEdt->text()).value_or(Money());
}

// Money1 copies TolMoney, so both names print the same total.
DocumentPrint::Values TfrmSaleBill::printVariables() const {
    DocumentPrint::Values v = SalesBillFrame::printVariables();
    v[S("SaleNo")] = edtNo->text();
    v[S("LimitTime")] = edRecDate->text();
    v[S("GoWhere")] = edtGoWhere->text();
    v[S("Money1")] = v[S("TolMoney")];
    return v;
}

// Each grid row gives its product, quantity, pieces and goods amount as the grid's display text.
OverprintBill TfrmSaleBill::overprintBill() const {
    OverprintBill bill;
    bill.number = edtNo->text();
    bill.place = dxpedtPlace->currentText();
    bill.client = pedtClnt->currentText();
    bill.date = dateNo->date().toString(Qt::ISODate);
    bill.collector = edtGoWhere->text();
    bill.vehicle = edtRemark->text();
    bill.salesman = dxpedtMan->currentText();
    const LineGrid* grid = lineGrid();
    for (int row = 0; row < grid->lineModel()->rowCount(); ++row)
        bill.rows.append({grid->cellText(row, 1), grid->cellText(row, 6), grid->cellText(row, 7),
                          grid->cellText(row, 11)});
    return bill;
}

// An empty bill is refused before the printer is checked.
void TfrmSaleBill::Overprint() {
    if (m_doc.lines.rowCount() == 0) {
        Prompt::warning(S("报表记录不能为空！"));
        return;
    }
    if (!PrinterReady())
        return;
    PrintOverprint(overprintBill(), this);
}
