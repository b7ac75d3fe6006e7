/*
 * Builds the quotation window on the shared sub-table line window. windowDesign supplies its
 * captions and grid columns, the header adds a remark and a payment-mode field, and lines are
 * edited in the purchase-line editor. A line's remark travels through the editor's item-number
 * field. LineOfRow copies Remark into itemNo for a row read out of the window, and addedLine and
 * changedLine move it back and clear itemNo. Print fills the quotation template from the common
 * print variables plus the purchase line values and each line's remark.
 */
#include "sales/QuoteBill.h"

#include "core/documents/HeaderKit.h"
#include "core/widgets/TemplateRenderer.h"

#include <QGridLayout>

#include <cmath>

using namespace HeaderKit;

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Grid column indexes in the order of windowDesign's columns and of the cells RefreshLines builds;
// used to place footer texts.
enum Column { ColNo, ColName, ColSpecs, ColUnit, ColQty, ColPrice, ColTax, ColMoney, ColRemark };

SubTableWindowDesign windowDesign() {
    SubTableWindowDesign d;
    d.objectName = S("frmQuoteBill");
    d.caption = S("报价单");
    d.title = S("报 价 单");
    d.numberLabel = S("报价单号:");
    d.dateLabel = S("报价日期:");
    d.dueName = S("edGiveDate");
    d.manLabel = S("报 价 员:");
    d.saveQuestion = QuoteText::SaveQuestion;
    d.statusNew = S("状态: 新建报价单");
    d.newHint = S("新建进货开单(Ctrl+N)");
    d.saveHint = S("确认进货开单(Ctrl+S)");
    d.retryHint = S("进货开单重置(Ctrl+Z)");
    d.deleteHint = S("删除报价单(DEL)");
    d.deleteQuestion = S("是否确认删除报价单号为: %1 的记录?");
    d.columns = QStringList{S("商品编号"), S("商品名称"), S("规格"), S("单位"), S("数量"),
                            S("价格"),     S("税率"),     S("金额"), S("备注")};
    return d;
}

// The editor hands the remark in its item field.
tagComeInSub withRemark(tagComeInSub line) {
    // The item field is emptied, so the remark does not also remain on the line as an item number.
    line.Remark = line.itemNo;
    line.itemNo.clear();
    return line;
}

} // namespace

TfrmQuoteBill::TfrmQuoteBill(QWidget* parent)
    : SubTableLineWindow(windowDesign(), parent), m_doc(*dmPublic) {
    start(m_doc, m_doc.lines);
}

TfrmQuoteBill::~TfrmQuoteBill() = default;

// The grid positions put the payment mode in row 2, columns 6 and 7, beside the base header
// controls, and let the remark span row 4.
void TfrmQuoteBill::buildHeaderExtras(QGridLayout* grid) {
    edtRemark = edit(this, "edtRemark", 50);
    pedtPayMode = combo(this, "pedtPayMode", false);
    fillCodes(pedtPayMode, 2, false);
    searchManFrom(pedtPayMode);
    setFocusAfterMan(edtRemark);
    grid->addWidget(new QLabel(S("付款方式:")), 2, 6);
    grid->addWidget(pedtPayMode, 2, 7);
    grid->addWidget(new QLabel(S("备    注:")), 4, 0);
    grid->addWidget(edtRemark, 4, 1, 1, 7);
}

void TfrmQuoteBill::clearHeaderExtras() {
    edtRemark->clear();
    // Selects the first payment mode, or none when the list is empty.
    pedtPayMode->setCurrentIndex(pedtPayMode->count() > 0 ? 0 : -1);
}

void TfrmQuoteBill::showHeaderExtras() {
    const QuoteHeader& h = m_doc.header;
    edtRemark->setText(h.Remark);
    // A payment mode beyond the list shows none.
    pedtPayMode->setCurrentIndex(h.PayMode >= 0 && h.PayMode < pedtPayMode->count() ? h.PayMode
                                                                                    : -1);
}

void TfrmQuoteBill::readHeaderExtras() {
    m_doc.header.Remark = edtRemark->text();
    // A combo with no selection saves as payment mode 0. A stored mode beyond the list is shown as
    // none, so it becomes the first mode once the quotation is saved.
    m_doc.header.PayMode = std::max(0, pedtPayMode->currentIndex());
}

QStringList TfrmQuoteBill::snapshotExtras() const {
    // An unselected combo adds "-1" to the snapshot.
    return {edtRemark->text(), QString::number(pedtPayMode->currentIndex())};
}

// Tax rate shows as a whole percentage through lround, so 0.17 displays as 17. The footer counts
// the rows and shows the quantity total with two decimals and the money total.
void TfrmQuoteBill::RefreshLines() {
    QList<QStringList> rows;
    for (const tagComeInSub& l : m_doc.lines.rows())
        rows.append({l.ProductNO, l.ProductName, l.specs, l.CUnit, quantityText(l.Quantity),
                     priceText(l.Price), QString::number(std::lround(l.TaxRate * 100)),
                     amountText(l.Money), l.Remark});
    lineGrid()->setRows(rows);
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())},
                                {ColQty, DisplayFormat::format(S("0.00"), m_doc.totalQuantity())},
                                {ColMoney, moneyText(m_doc.total())}});
}

void TfrmQuoteBill::prepareEditor(TfrmComeInInput& editor) {
    // Arranged as for the purchase order: tax shown, no batch, no warehouse;
    // the item field takes the line's remark.
    editor.InitNew(QString(), 1);
    // The remark takes the place of the valid date, which this mode hides.
    if (auto* grid = qobject_cast<QGridLayout*>(editor.layout())) {
        // The label and the item field take row 7 of the editor's grid. If the editor's layout is
        // not a QGridLayout, the field is still renamed, limited to 200 characters and made
        // visible, but it is not moved.
        auto* label = new QLabel(S("备注："));
        label->setObjectName(S("lblItemNo"));
        grid->addWidget(label, 7, 0);
        grid->addWidget(editor.edtItemNo, 7, 1, 1, 3);
    }
    editor.edtItemNo->setObjectName(S("edtItemNo"));
    editor.edtItemNo->setMaxLength(200);
    editor.edtItemNo->setVisible(true);
}

// Clears ID, so an added line carries no existing row id.
tagComeInSub TfrmQuoteBill::addedLine(tagComeInSub line) const {
    tagComeInSub record = withRemark(std::move(line));
    record.ID.clear();
    return record;
}

tagComeInSub TfrmQuoteBill::changedLine(const tagComeInSub& current,
                                        const tagComeInSub& line) const {
    // The ID comes from the current row, not from the edited copy.
    tagComeInSub record = withRemark(line);
    record.ID = current.ID;
    return record;
}

tagComeInSub TfrmQuoteBill::LineOfRow(int row) const {
    tagComeInSub line = SubTableLineWindow::LineOfRow(row);
    // The reverse of withRemark, so a row's remark reaches the editor's item field.
    line.itemNo = line.Remark;
    return line;
}

TemplateData TfrmQuoteBill::printData() const {
    QHash<QString, QString> v = printVariables();
    v[S("Remark")] = edtRemark->text();
    QList<QHash<QString, QString>> rows;
    for (const tagComeInSub& l : m_doc.lines.rows()) {
        QHash<QString, QString> row = PurchaseLinePrintValues(l);
        row[S("SubRemark")] = l.Remark;
        rows.append(row);
    }
    return MakeTemplateData(v, rows);
}

void TfrmQuoteBill::Print() {
    printForm(S("报价单.frf"), [this] { return printData(); });
}
