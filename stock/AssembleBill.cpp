/*
 * The assembly and disassembly bill window. Its header holds the warehouse, the product, the
 * quantity and the unit cost; its grid holds the component lines. The header widgets feed m_doc
 * through readControls. The line commands open the product line editor modally, and the editor
 * calls back AddLine, ChangeLine, DeleteLine and ShowLine, each of which changes m_doc and redraws
 * the grid through ShowLines. NewBill and showStored each end with a snapshot of the header and
 * rows, and that snapshot is the baseline for spotting unsaved edits. The checkbox switches the
 * titles between assembling and disassembling, and its state is stored with the bill.
 */
#include "stock/AssembleBill.h"

#include "core/documents/LineEditorDialog.h"
#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/NumberInput.h"
#include "stock/AssembleBillPicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString NewStatus = S("状态: 新建单据;");
const QString PrintMoney = S("￥,0.00;-￥,0.00");

enum Column { ColNo, ColName, ColUnit, ColPrice, ColQty, ColAmount };

// The specs are added in parentheses only when there are any, so a product without specs shows its
// bare name.
QString nameWithSpecs(const tagRecPrdt& line) {
    return line.specs.isEmpty() ? line.ProductName
                                : line.ProductName + S("  (") + line.specs + S(")");
}

// Removes one trailing ASCII ':' or full-width colon (U+FF1A), so print can append its own
// full-width colon after the label text.
QString withoutColon(QString text) {
    if (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A)))
        text.chop(1);
    return text;
}

} // namespace

// Pages through tabAssemble by WholeNo, with the given print frame and delete question.
TfrmAssembleBill::TfrmAssembleBill(QWidget* parent)
    : SerialPagedBill(*dmPublic, PagingSource{S("tabAssemble"), S("WholeNo")},
                      Frame{S("Lib_AssembleBill.frf"), S("是否确认删除单据号为: ")}, parent),
      m_doc(*dmPublic) {
    setWindowTitle(S("组装与拆卸"));
    setObjectName(S("frmAssembleBill"));
    buildHeader();
    buildCommands();
    LineGrid* grid = lineGrid();
    grid->setObjectName(S("tlAssemble"));
    grid->setColumns(
        {S("产品编号"), S("品名（规格）"), S("单位"), S("价格"), S("数量"), S("金额")});
    grid->lineModel()->setRedWhenNegative({ColAmount});
    connect(grid, &LineGrid::rowActivated, this, [this] { EditLine(); });

    DocumentAction save = m_doc.saveAction(controller(), [this] { showStored(); });
    // The header's quantity and cost are checked before the document's own checks. The document's
    // check runs only when both numbers are valid.
    save.check = [this, check = std::move(save.check)] {
        return headerNumbersValid() && (!check || check());
    };
    // Every row of an assembly carries its serial; the first is its head.
    controller().setStoredRow([this] {
        return DocumentHeaderRow{S("tabAssemble"), S("WholeNo"),
                                 m_doc.isNew ? QString() : m_doc.header.WholeNo,
                                 StoreDuctLines(S("tabAssemble"), S("WholeNo"))};
    });
    installActions(AssembleBillText::SaveQuestion, save, m_doc.deleteAction([this] { NewBill(); }));
    fillPlaces(false);
    // Starts in assembling mode before NewBill lays out the first bill.
    chkAssemble->setChecked(true);
    NewBill();
}

TfrmAssembleBill::~TfrmAssembleBill() = default;

void TfrmAssembleBill::buildHeader() {
    // Every header edit gets the window as its event filter and a length cap.
    auto edit = [this](const char* name, int maxLength) {
        auto* line = new QLineEdit;
        line->setObjectName(S(name));
        line->setMaxLength(maxLength);
        line->installEventFilter(this);
        return line;
    };
    connect(dxpedtPlace, &QComboBox::activated, this, &TfrmAssembleBill::ChoosePlace);
    pedtProduct = new DropDownEdit;
    pedtProduct->setObjectName(S("pedtProduct"));
    m_products = new TfmAssembledProductPopup(this);
    pedtProduct->setPicker(m_products);
    // The product list is loaded for the warehouse that is current when the drop-down opens, so
    // changing the warehouse changes the products offered.
    connect(pedtProduct, &DropDownEdit::popupOpening, this,
            [this] { m_products->LoadProducts(m_doc.header.PlaceID); });
    // A product is taken only when the popup closes as accepted with an ID. An Esc close leaves
    // the current product in place.
    connect(pedtProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (accepted && !m_products->ID.isEmpty())
            TakeProduct(m_products->ID, m_products->ProductName, m_products->CUnit,
                        m_products->CostPrice);
    });
    edtUnit = edit("edtUnit", 50);
    edtUnit->setReadOnly(true);
    edtQty = edit("edtQty", 18);
    // The quantity accepts digits only. The cost accepts digits with at most one point and four
    // decimals.
    edtQty->setValidator(new QRegularExpressionValidator(QRegularExpression(S("[0-9]*")), edtQty));
    edtCost = edit("edtCost", 24);
    edtCost->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9]*\\.?[0-9]{0,4}")), edtCost));
    edtTotal = edit("edtTotal", 30);
    edtTotal->setReadOnly(true);
    // Editing either figure refreshes the total at once.
    connect(edtQty, &QLineEdit::textChanged, this, [this] { showTotal(); });
    connect(edtCost, &QLineEdit::textChanged, this, [this] { showTotal(); });
    chkAssemble = new QCheckBox(S("进行组装货品"));
    chkAssemble->setObjectName(S("chkAssemble"));
    QPalette palette = chkAssemble->palette();
    palette.setColor(QPalette::Window, HeaderColour);
    chkAssemble->setPalette(palette);
    connect(chkAssemble, &QCheckBox::toggled, this, [this] { showTitles(); });

    m_qtyLabel = new QLabel;
    m_productLabel = new QLabel;
    QGridLayout* grid = headerGrid();
    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("单号:"), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("日期:"), 1, 2);
    grid->addWidget(dateNo, 1, 3);
    grid->addWidget(chkAssemble, 1, 5);
    grid->addWidget(label("仓库:"), 2, 0);
    grid->addWidget(dxpedtPlace, 2, 1);
    grid->addWidget(m_productLabel, 2, 2);
    grid->addWidget(pedtProduct, 2, 3);
    grid->addWidget(label("计量单位:"), 2, 4);
    grid->addWidget(edtUnit, 2, 5);
    grid->addWidget(m_qtyLabel, 3, 0);
    grid->addWidget(edtQty, 3, 1);
    grid->addWidget(label("成本单价:"), 3, 2);
    grid->addWidget(edtCost, 3, 3);
    grid->addWidget(label("合计金额:"), 3, 4);
    grid->addWidget(edtTotal, 3, 5);
    grid->addWidget(label("备注:"), 4, 0);
    grid->addWidget(edtRemark, 4, 1, 1, 5);
    showTitles();
}

void TfrmAssembleBill::buildCommands() {
    using U = CommandUse;
    addBillCommands(S("重置单据(Ctrl+Z)"), S("删除单据(Del)"), QKeySequence(Qt::Key_Delete));
    addSeparator();
    addPagingCommands();
    addSeparator();
    addCommand(S("tbAddLine"), S("新增明细"), S("新建明细记录(Alt+A)"), QKeySequence(S("Alt+A")),
               U::Editing, [this] { NewLine(); });
    addCommand(S("tbEditLine"), S("修改明细"), S("修改明细记录(Alt+E)"), QKeySequence(S("Alt+E")),
               U::Editing, [this] { EditLine(); });
    addCommand(S("tbDeleteLine"), S("删除明细"), S("删除明细记录(Alt+D)"), QKeySequence(S("Alt+D")),
               U::Editing, [this] { DeleteFocusedLine(); });
    addSeparator();
    addPrintCommand();
}

void TfrmAssembleBill::showTitles() {
    const bool assemble = chkAssemble->isChecked();
    titleLabel()->setText(assemble ? S("组装货品") : S("拆卸货品"));
    m_qtyLabel->setText(assemble ? S("组装数量:") : S("拆卸数量:"));
    m_productLabel->setText(assemble ? S("组装货品:") : S("拆卸货品:"));
}

// Invalid cost text counts as 0, and quantity text that is not a number counts as 0. For example,
// a cost of 2.5 and a quantity of 4 show 10.
void TfrmAssembleBill::showTotal() {
    const Money cost = Money::parse(edtCost->text()).value_or(Money());
    const double quantity = edtQty->text().toDouble();
    edtTotal->setText(FormatValue(NumberKind::Money, QVariant::fromValue(cost.times(quantity))));
}

// The warehouse combo is not switched here; ShowLines enables it only for a new bill with no
// lines. The date and remark stay editable.
void TfrmAssembleBill::setHeaderEditable(bool editable) {
    edtNo->setReadOnly(!editable);
    pedtProduct->setEnabled(editable);
    edtQty->setReadOnly(!editable);
    edtCost->setReadOnly(!editable);
    chkAssemble->setEnabled(editable);
}

// A negative index means no item, and the header is then left alone. Otherwise the item data
// becomes the warehouse ID.
void TfrmAssembleBill::ChoosePlace(int index) {
    if (index < 0)
        return;
    m_doc.header.PlaceID = dxpedtPlace->itemData(index).toString();
    m_doc.header.PlaceName = dxpedtPlace->itemText(index);
}

void TfrmAssembleBill::TakeProduct(const QString& id, const QString& name, const QString& unit,
                                   Money costPrice) {
    m_doc.header.ProductID = id;
    m_doc.header.ProductName = name;
    m_doc.header.CUnit = unit;
    pedtProduct->setText(name);
    edtUnit->setText(unit);
    // The product's cost price fills the unit cost field, which the user can still change.
    edtCost->setText(LineEditorDialog::plainText(costPrice));
    showTotal();
}

// The first warehouse is chosen when the list has any. The snapshot is taken last, so a fresh bill
// starts with no unsaved changes.
void TfrmAssembleBill::NewBill() {
    m_doc.clear(QDate::currentDate());
    edtNo->setText(m_doc.header.AssembleNo);
    dateNo->setDate(m_doc.header.AssembleDate);
    if (dxpedtPlace->count() > 0) {
        dxpedtPlace->setCurrentIndex(0);
        ChoosePlace(0);
    }
    edtUnit->clear();
    edtQty->setText(S("0"));
    edtCost->setText(S("0"));
    edtRemark->clear();
    setHeaderEditable(true);
    controller().setState(DocumentState::New);
    setStatusText(NewStatus);
    ShowLines();
    controller().takeSnapshot();
}

// Only a stored bill is re-read from the store; a new bill just redraws its lines in memory.
void TfrmAssembleBill::LoadLines() {
    if (!m_doc.isNew)
        m_doc.loadByNo(m_doc.header.AssembleNo);
    ShowLines();
}

void TfrmAssembleBill::showStored() {
    const AssembleBillHeader& h = m_doc.header;
    // Moves the pager to this bill's serial so that paging continues from it.
    pager().placeAt(h.WholeNo.toLongLong());
    edtNo->setText(h.AssembleNo);
    dateNo->setDate(h.AssembleDate);
    // If the stored warehouse is not in the list, findData gives -1 and the combo shows no
    // selection.
    dxpedtPlace->setCurrentIndex(dxpedtPlace->findData(h.PlaceID));
    pedtProduct->setText(h.ProductName);
    edtUnit->setText(h.CUnit);
    // The stored quantity is a double. It is passed through Money only to format it as plain text.
    edtQty->setText(LineEditorDialog::plainText(Money::fromDouble(h.Quantity)));
    edtCost->setText(LineEditorDialog::plainText(h.CostPrice));
    edtRemark->setText(h.Remark);
    chkAssemble->setChecked(h.Assemble);
    setHeaderEditable(false);
    controller().setState(DocumentState::Saved);
    controller().setPaging(true, true);
    setStatusText(BrowsingStatus);
    ShowLines();
    controller().takeSnapshot();
}

bool TfrmAssembleBill::headerNumbersValid() {
    // The quantity is a whole number of the assembled product.
    const std::optional<Money> quantity = NumberInput::parseNumber(edtQty->text());
    // Refuses a quantity with a fractional part. For example, 3 passes and 2.5 is refused, because
    // its units are not a multiple of Money::Scale.
    if (!quantity || quantity->units() % Money::Scale != 0)
        return NumberInput::refuse(edtQty, S("数量为非法数值！"));
    return NumberInput::take(edtCost, S("价格为非法数值！")).has_value();
}

// A warehouse is read only when one is selected, so an empty combo keeps the header's earlier
// warehouse. Figures that cannot be parsed are read as 0.
void TfrmAssembleBill::readControls() {
    AssembleBillHeader& h = m_doc.header;
    h.AssembleNo = edtNo->text().trimmed();
    h.AssembleDate = dateNo->date();
    if (dxpedtPlace->currentIndex() >= 0) {
        h.PlaceID = dxpedtPlace->currentData().toString();
        h.PlaceName = dxpedtPlace->currentText();
    }
    h.Quantity = NumberInput::parseNumber(edtQty->text()).value_or(Money()).toDouble();
    h.CostPrice = NumberInput::parseNumber(edtCost->text()).value_or(Money());
    h.Remark = edtRemark->text();
    h.Assemble = chkAssemble->isChecked();
}

void TfrmAssembleBill::ShowLines() {
    QList<QStringList> rows;
    Money quantitySum;
    Money amountSum;
    // Each line's amount is its unit price times its quantity. The footer sums the quantities and
    // amounts and counts the rows.
    for (const tagRecPrdt& l : m_doc.lines.rows()) {
        const Money amount = l.Uprice.times(l.Quantity);
        quantitySum += Money::fromDouble(l.Quantity);
        amountSum += amount;
        rows.append({l.ProductNO, nameWithSpecs(l), l.CUnit,
                     FormatValue(NumberKind::Price, QVariant::fromValue(l.Uprice)),
                     FormatValue(NumberKind::Quantity, l.Quantity),
                     FormatValue(NumberKind::Money, QVariant::fromValue(amount))});
    }
    lineGrid()->setRows(rows);
    lineGrid()->setFooterTexts({{ColNo, S("合计: %1 项").arg(rows.size())},
                                {ColQty, DisplayFormat::format(S("0.00"), quantitySum)},
                                {ColAmount, DisplayFormat::format(S("￥,0.00"), amountSum)}});
    paintFooter();
    // The components are the warehouse's: it stays while there are lines.
    dxpedtPlace->setEnabled(rows.isEmpty() && m_doc.isNew);
}

// The fields the snapshot compares to detect unsaved edits. The cost goes in rounded to three
// places, so "1.5" and "1.50" both become 1.500 and count as equal.
DocumentSnapshot TfrmAssembleBill::snapshot() const {
    DocumentSnapshot s;
    s.header = {edtNo->text(),
                dateNo->date().toString(Qt::ISODate),
                QString::number(dxpedtPlace->currentIndex()),
                m_doc.header.ProductID,
                Money::parse(edtCost->text()).value_or(Money()).rounded(3).toString(3),
                edtQty->text(),
                edtRemark->text()};
    for (const QStringList& row : lineGrid()->lineModel()->rows())
        s.rows.append(row.mid(0, 6));
    return s;
}

// Reads the header first, so the warehouse and product checked here are the ones on screen.
// Refuses line commands until both are chosen.
bool TfrmAssembleBill::lineCommandAllowed() {
    readControls();
    if (m_doc.header.PlaceID.isEmpty()) {
        Prompt::warning(AssembleBillText::NoPlace);
        return false;
    }
    if (m_doc.header.ProductID.isEmpty()) {
        Prompt::warning(AssembleBillText::NoProduct);
        return false;
    }
    return true;
}

// The editor lives on the stack for the modal run. m_editor points to it only while it runs, so
// ShowLine can refill it when the user steps between rows.
void TfrmAssembleBill::runEditor(int row) {
    TfrmRecPrdtInput editor(*dmPublic, this, this);
    m_editor = &editor;
    editor.InitNew(5, m_doc.header.PlaceID);
    if (row >= 0) {
        // An edited line is shown with the header's warehouse, because all components come from
        // the bill's warehouse.
        tagRecPrdt line = *m_doc.lines.row(row);
        line.PlaceID = m_doc.header.PlaceID;
        line.PlaceName = m_doc.header.PlaceName;
        editor.InitEdit(row, line);
        lineGrid()->setCurrentRowIndex(row);
    }
    ModalRunner::exec(editor);
    m_editor = nullptr;
}

void TfrmAssembleBill::NewLine() {
    if (lineCommandAllowed())
        runEditor(-1);
}

void TfrmAssembleBill::EditLine() {
    if (!lineCommandAllowed())
        return;
    const int row = lineGrid()->currentRowIndex();
    // Does nothing when no line is current.
    if (!m_doc.lines.row(row))
        return;
    runEditor(row);
}

void TfrmAssembleBill::DeleteFocusedLine() {
    const tagRecPrdt* line = m_doc.lines.row(lineGrid()->currentRowIndex());
    if (!line)
        return;
    // The question names the warehouse and the product before the line is removed.
    if (!Prompt::askYesNo(S("是否确认删除从仓库 [") + dxpedtPlace->currentText() +
                          S("] 出货商品 [") + line->ProductName + S("] 的记录?")))
        return;
    DeleteLine(lineGrid()->currentRowIndex());
}

bool TfrmAssembleBill::AddLine(const tagRecPrdt& line) {
    m_doc.addLine(line);
    ShowLines();
    return true;
}

bool TfrmAssembleBill::ChangeLine(int row, const tagRecPrdt& line) {
    // Returns whether the document accepted the change; the grid is redrawn either way.
    const bool changed = m_doc.changeLine(row, line);
    ShowLines();
    return changed;
}

void TfrmAssembleBill::DeleteLine(int row) {
    m_doc.deleteLine(row);
    ShowLines();
}

RecPrdtLineOwner::Neighbours TfrmAssembleBill::ShowLine(int row) {
    const tagRecPrdt* line = m_doc.lines.row(row);
    if (!line)
        return {};
    lineGrid()->setCurrentRowIndex(row);
    if (m_editor) {
        tagRecPrdt shown = *line;
        shown.PlaceID = m_doc.header.PlaceID;
        shown.PlaceName = m_doc.header.PlaceName;
        m_editor->InitEdit(row, shown);
    }
    // Tells the editor whether there are rows before and after this one. For example, with 3
    // lines, row 2 gives previous true and next false.
    return {row > 0, row < LineCount() - 1};
}

int TfrmAssembleBill::LineCount() const {
    return int(m_doc.lines.rowCount());
}

QHash<QString, QString> TfrmAssembleBill::printVariables() const {
    // The printed total is summed again from the lines, as in ShowLines, rather than read from the
    // grid footer.
    Money sum;
    for (const tagRecPrdt& l : m_doc.lines.rows())
        sum += l.Uprice.times(l.Quantity);
    return {{S("LibInNo"), edtNo->text()},
            {S("LibInDate"), dateNo->date().toString(Qt::ISODate)},
            {S("flag"), titleLabel()->text()},
            {S("Library"), dxpedtPlace->currentText()},
            {S("Product"), withoutColon(m_productLabel->text()) + S("：") + pedtProduct->text()},
            {S("unit"), edtUnit->text()},
            {S("mCount"), withoutColon(m_qtyLabel->text()) + S("：") + edtQty->text()},
            {S("RMBMoney"), MoneyToCapitals(sum)},
            {S("TolMoney"), DisplayFormat::format(PrintMoney, sum)},
            {S("costPrice"),
             DisplayFormat::format(PrintMoney, Money::parse(edtCost->text()).value_or(Money()))},
            {S("remark"), edtRemark->text()}};
}

// One map per line with the keys of the print frame. Amounts use the same price-times-quantity
// figure as the grid.
QList<QHash<QString, QString>> TfrmAssembleBill::printRows() const {
    QList<QHash<QString, QString>> rows;
    for (const tagRecPrdt& l : m_doc.lines.rows())
        rows.append({{S("ProductNo"), l.ProductNO},
                     {S("ProductName"), nameWithSpecs(l)},
                     {S("cUnit"), l.CUnit},
                     {S("Price"), DisplayFormat::format(PrintMoney, l.Uprice)},
                     {S("pNumber"), FormatValue(NumberKind::Quantity, l.Quantity)},
                     {S("Money"), DisplayFormat::format(PrintMoney, l.Uprice.times(l.Quantity))}});
    return rows;
}
