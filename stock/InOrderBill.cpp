/*
 * Adds the purchase order window's own parts on top of the shared sub-table line window. These are
 * the extra header controls (total, finish flag, remark, delivery place) placed into the base's
 * header grid; the grid rows and footer totals drawn from the document's lines; the rules that
 * turn a picked or edited line into a stored one; and the print data. The InOrderDocument holds
 * the lines and header, and OrderControls moves the order fields between the controls and that
 * header when the base window shows or reads it.
 */
#include "stock/InOrderBill.h"

#include "core/documents/HeaderKit.h"
#include "core/documents/PricePickerLink.h"
#include "core/widgets/TemplateRenderer.h"

#include <QCheckBox>
#include <QGridLayout>

#include <cmath>

using namespace HeaderKit;

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Follows the order of the column titles in windowDesign; the footer texts are placed by these
// indexes.
enum Column { ColNo, ColName, ColUnit, ColQty, ColPrice, ColTax, ColMoney, ColReceived };

SubTableWindowDesign windowDesign() {
    SubTableWindowDesign d;
    d.objectName = S("frmInOrderBill");
    d.caption = S("进货订单");
    d.title = S("进 货 订 单");
    d.partyFlag = 1;
    // A supplier text that names no supplier orders from the default supplier.
    d.defaultParty = S("1");
    d.partyLabel = S("选择供应商:");
    d.cardText = S("供应商资料");
    d.saveQuestion = InOrderText::SaveQuestion;
    d.statusNew = S("状态: 新建进货订单");
    d.newHint = S("新建进货开单(Ctrl+N)");
    d.saveHint = S("确认进货开单(Ctrl+S)");
    d.retryHint = S("进货开单重置(Ctrl+Z)");
    d.deleteHint = S("删除进货订单(DEL)");
    d.deleteQuestion = S("是否确认删除进货定单号为: %1 的记录?");
    d.columns = QStringList{S("商品编号"), S("品名规格"), S("单位"),     S("数量"),
                            S("价格"),     S("税率"),     S("付款金额"), S("已收数量")};
    return d;
}

} // namespace

TfrmInOrderBill::TfrmInOrderBill(QWidget* parent)
    : SubTableLineWindow(windowDesign(), parent), m_doc(*dmPublic), m_order(this) {
    // Called in the body, after m_doc and m_order have been constructed, because the window is
    // started on m_doc and its lines.
    start(m_doc, m_doc.lines);
}

TfrmInOrderBill::~TfrmInOrderBill() = default;

// Places the order controls in rows 2 to 4 of the header grid the base built. The remark edit
// created here is where focus goes after the man field.
void TfrmInOrderBill::buildHeaderExtras(QGridLayout* grid) {
    edtRemark = edit(this, "edtRemark", 255);
    setFocusAfterMan(edtRemark);
    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("总金额:"), 2, 6);
    grid->addWidget(m_order.CurreyEdt, 2, 7);
    grid->addWidget(m_order.cboxFinFlag, 3, 7);
    grid->addWidget(label("备注:"), 4, 0);
    grid->addWidget(edtRemark, 4, 1, 1, 3);
    grid->addWidget(label("交货地点:"), 4, 4);
    grid->addWidget(m_order.edtGoWhere, 4, 5, 1, 3);
}

void TfrmInOrderBill::addPickCommands() {
    add("ToolButton6", "选择商品", "选择商品", QKeySequence(), CommandUse::Editing,
        [this] { SelectSupplierPrices(); });
}

void TfrmInOrderBill::clearHeaderExtras() {
    m_order.clear();
    edtRemark->clear();
}

void TfrmInOrderBill::showHeaderExtras() {
    m_order.show(m_doc.header);
    edtRemark->setText(m_doc.header.Remark);
}

void TfrmInOrderBill::readHeaderExtras() {
    m_order.read(m_doc.header);
    m_doc.header.Remark = edtRemark->text();
}

// The order controls' texts plus the remark, so an edit to any of them counts as an unsaved
// change.
QStringList TfrmInOrderBill::snapshotExtras() const {
    return m_order.snapshot() << edtRemark->text();
}

// When specs exist, they follow the name in brackets after two spaces.
QString TfrmInOrderBill::lineName(const tagComeInSub& line) const {
    return line.specs.isEmpty() ? line.ProductName
                                : line.ProductName + S("  (") + line.specs + S(")");
}

// The tax rate is shown as a whole percent, so 0.13 shows as 13. The footer shows the line count,
// the summed quantity, the order total and the received quantity, and the same total is also
// passed to the order controls' amount edit.
void TfrmInOrderBill::RefreshLines() {
    QList<QStringList> rows;
    for (const tagComeInSub& l : m_doc.lines.rows())
        rows.append({l.ProductNO, lineName(l), l.CUnit, quantityText(l.Quantity),
                     priceText(l.Price), QString::number(std::lround(l.TaxRate * 100)),
                     amountText(l.Money), quantityText(l.FetchNum.toDouble())});
    lineGrid()->setRows(rows);
    const Money total = m_doc.total();
    lineGrid()->setFooterTexts(
        {{ColNo, S("合计: %1 项").arg(rows.size())},
         {ColQty, DisplayFormat::format(S("0.00"), m_doc.totalQuantity())},
         {ColMoney, moneyText(total)},
         {ColReceived, DisplayFormat::format(S("0.00"), m_doc.totalReceived())}});
    m_order.showTotal(total);
}

void TfrmInOrderBill::prepareEditor(TfrmComeInInput& editor) {
    editor.InitNew(QString(), 1);
}

// A picked line enters with no stored key and nothing received yet, whatever the editor returned
// in those fields.
tagComeInSub TfrmInOrderBill::addedLine(tagComeInSub line) const {
    line.ID.clear();
    line.FetchNum = Money();
    return line;
}

tagComeInSub TfrmInOrderBill::changedLine(const tagComeInSub& current,
                                          const tagComeInSub& line) const {
    // The stored line's key and received quantity stay.
    tagComeInSub record = current;
    record.ProductID = line.ProductID;
    record.ProductNO = line.ProductNO;
    record.ProductName = line.ProductName;
    record.CUnit = line.CUnit;
    record.specs = line.specs;
    record.Quantity = line.Quantity;
    record.Price = line.Price;
    record.TaxRate = line.TaxRate;
    record.Money = line.Money;
    return record;
}

// Without a chosen supplier there is no list to open.
void TfrmInOrderBill::SelectSupplierPrices() {
    if (pedtClnt->currentIndex() < 0)
        return;
    OpenSpecialPrices(this, 4, clientId(), pedtClnt->currentText());
}

// Header variables come from the base, plus the order controls' fields with the total and quantity
// summed from the lines. Each line row adds its received quantity as SendNumber.
TemplateData TfrmInOrderBill::printData() const {
    QHash<QString, QString> v = printVariables();
    m_order.addPrintVariables(v, m_doc.total(), m_doc.totalQuantity());
    v[S("Remark")] = edtRemark->text();
    QList<QHash<QString, QString>> rows;
    for (const tagComeInSub& l : m_doc.lines.rows()) {
        QHash<QString, QString> row = PurchaseLinePrintValues(l);
        row[S("SendNumber")] = quantityText(l.FetchNum.toDouble());
        rows.append(row);
    }
    return MakeTemplateData(v, rows);
}

void TfrmInOrderBill::Print() {
    printForm(S("采购订单.frf"), [this] { return printData(); });
}
