/*
 * Shows a stock count in a window: it builds the header controls and toolbar, fills the warehouse
 * and product choosers, and draws the lines and totals that CheckBillDocument keeps in a line grid
 * where only the counted column can be edited. Choosing a warehouse or a product makes the
 * document rebuild its lines from open batches, and a typed count goes to the document before the
 * grid is redrawn. Save, delete and audit run as document actions through the controller, and each
 * ends by refreshing the view through showStored, NewBill or setAuditedView. Every path that sets
 * up a bill calls takeSnapshot last, so the recorded state matches what is on screen.
 */
#include "stock/CheckBill.h"

#include "core/documents/LineGrid.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Reads a UTF-8 literal into a QString; every text literal in this file goes through it.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString NewStatus = S("状态: 新建盘点单");
const QString PrintMoney = S("￥,0.00;-￥,0.00");

// The order must match the eleven headers given to setColumns in the constructor: the enum values
// are the grid's column indexes.
enum Column {
    ColNo,
    ColName,
    ColSpecs,
    ColUnit,
    ColBatch,
    ColBatDate,
    ColPrice,
    ColBook,
    ColCounted,
    ColDifference,
    ColMoney
};

// One quantity format serves grid cells, footer totals and print rows alike.
QString quantityText(double value) {
    return FormatValue(NumberKind::Quantity, value);
}

} // namespace

// The pager walks tabCheck rows by WholeNo, and the frame names the print template and the delete
// question.
TfrmCheckBill::TfrmCheckBill(QWidget* parent)
    : SerialPagedBill(*dmPublic, PagingSource{S("tabCheck"), S("WholeNo")},
                      Frame{S("盘点单.frf"), S("是否确认删除盘点单号为: ")}, parent),
      m_doc(*dmPublic) {
    setWindowTitle(S("盘点单"));
    setObjectName(S("frmCheckBill"));
    buildHeader();
    // The commands must exist before NewBill runs, because setAuditedView looks up tbAudit to
    // relabel it.
    buildCommands();
    LineGrid* grid = lineGrid();
    grid->setObjectName(S("tlCheck"));
    grid->setColumns({S("产品编号"), S("品名"), S("规格"), S("单位"), S("批次"), S("有效期"),
                      S("价格"), S("帐面库存"), S("实际库存"), S("盈亏数量"), S("盈亏金额")});
    grid->setEditableColumn(ColCounted);
    grid->lineModel()->setRedWhenNegative({ColDifference, ColMoney});
    // The column argument is dropped because ColCounted is the only editable column.
    connect(grid, &LineGrid::cellEdited, this,
            [this](int row, int, const QString& text) { EditCounted(row, text); });

    // An empty ID, for a new bill or one whose ID is still 0, tells the controller that nothing is
    // stored yet. Otherwise its lines are found by CheckID.
    controller().setStoredRow([this] {
        return DocumentHeaderRow{S("tabCheck"), S("ID"),
                                 m_doc.isNew || m_doc.bill.ID == 0 ? QString()
                                                                   : QString::number(m_doc.bill.ID),
                                 S("SELECT ID FROM TabSubCheck WHERE CheckID = ? ORDER BY ID")};
    });
    // A save shows the reloaded bill and a delete starts a fresh one.
    installActions(CheckBillText::SaveQuestion,
                   m_doc.saveAction(controller(), [this] { showStored(); }),
                   m_doc.deleteAction([this] { NewBill(); }));
    fillPlaces(true);
    NewBill();
}

TfrmCheckBill::~TfrmCheckBill() = default;

// On a failed load the window is left as it was.
bool TfrmCheckBill::LoadBillByID(const QString& id) {
    if (!m_doc.loadById(id))
        return false;
    showStored();
    return true;
}

void TfrmCheckBill::buildHeader() {
    titleLabel()->setText(S("盘 点 单"));
    cbProduct = new QComboBox;
    cbProduct->setObjectName(S("cbProduct"));
    cbProduct->installEventFilter(this);
    ChkAudit = new QCheckBox(S("已审核"));
    ChkAudit->setObjectName(S("ChkAudit"));
    ChkAudit->setEnabled(false);
    connect(dxpedtPlace, &QComboBox::activated, this, &TfrmCheckBill::ChoosePlace);
    connect(cbProduct, &QComboBox::activated, this, &TfrmCheckBill::ChooseProduct);

    QGridLayout* grid = headerGrid();
    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("盘点单号:"), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("盘点日期:"), 1, 2);
    grid->addWidget(dateNo, 1, 3);
    grid->addWidget(ChkAudit, 1, 5);
    grid->addWidget(label("盘点仓库:"), 2, 0);
    grid->addWidget(dxpedtPlace, 2, 1);
    grid->addWidget(label("盘点商品:"), 2, 2);
    grid->addWidget(cbProduct, 2, 3);
    grid->addWidget(label("备注:"), 3, 0);
    grid->addWidget(edtRemark, 3, 1, 1, 5);
}

void TfrmCheckBill::buildCommands() {
    addBillCommands(S("单据重置(Ctrl+Z)"), S("删除单据(Shift+Del)"), QKeySequence(S("Shift+Del")));
    addCommand(S("tbAudit"), S("审核"), S("审核"), QKeySequence(), CommandUse::Always,
               [this] { Audit(); });
    addSeparator();
    addPagingCommands();
    addSeparator();
    addPrintCommand();
}

void TfrmCheckBill::fillProducts(const QString& placeId) {
    // Signals are blocked while refilling. The index ends at -1, so no product is chosen and
    // BuildLines reads an empty product, meaning all products.
    const QSignalBlocker block(cbProduct);
    cbProduct->clear();
    for (const auto& product : m_doc.productsOfPlace(placeId))
        cbProduct->addItem(product.second, product.first);
    cbProduct->setCurrentIndex(-1);
}

QString TfrmCheckBill::NextNumber() const {
    return m_doc.NextNumber(dateNo->date());
}

void TfrmCheckBill::NewBill() {
    // clear resets the whole bill, so the product list is emptied too until a warehouse is chosen.
    m_doc.clear(QDate::currentDate());
    dateNo->setDate(m_doc.bill.ChkDate);
    edtNo->setText(m_doc.bill.ChkNo);
    edtNo->setReadOnly(false);
    edtRemark->clear();
    fillPlaces(true);
    {
        const QSignalBlocker block(cbProduct);
        cbProduct->clear();
    }
    dxpedtPlace->setEnabled(true);
    cbProduct->setEnabled(true);
    setAuditedView(false);
    controller().setState(DocumentState::New);
    setStatusText(NewStatus);
    ShowLines();
    // The snapshot comes last, after every control and line is set.
    controller().takeSnapshot();
}

void TfrmCheckBill::ChoosePlace(int index) {
    // An index of -1 means nothing is chosen.
    if (index < 0)
        return;
    m_doc.bill.PlaceID = dxpedtPlace->itemData(index).toString();
    m_doc.bill.PlaceName = dxpedtPlace->itemText(index);
    // A new warehouse drops any narrowing to one product: the rebuilt lines are marked 0 and the
    // product list is refilled with no current product.
    m_doc.proFlag = 0;
    fillProducts(m_doc.bill.PlaceID);
    BuildLines();
}

void TfrmCheckBill::ChooseProduct(int index) {
    if (index < 0)
        return;
    // Marks the lines built next as narrowed to one product. The mark is stored as ProFlag, and
    // showStored reads it back.
    m_doc.proFlag = 1;
    BuildLines();
}

void TfrmCheckBill::BuildLines() {
    const QString product =
        cbProduct->currentIndex() >= 0 ? cbProduct->currentData().toString() : QString();
    // Without a warehouse the current lines are only redrawn.
    if (!m_doc.bill.PlaceID.isEmpty())
        m_doc.BuildLines(m_doc.bill.PlaceID, product);
    ShowLines();
}

void TfrmCheckBill::ShowLines() {
    QList<QStringList> rows;
    for (const tagRecPrdt& l : m_doc.bill.Lines) {
        // A line not yet counted (Counted below 0) shows an empty counted cell and 0 for
        // difference and money. computeTotals likewise leaves such lines out of every total except
        // the book quantity.
        const bool counted = l.Counted >= 0;
        rows.append(
            {l.ProductNO, l.ProductName, l.specs, l.CUnit, l.cBatch, l.BatDate,
             FormatValue(NumberKind::Price, QVariant::fromValue(l.Uprice)),
             quantityText(l.Quantity), counted ? quantityText(l.Counted) : QString(),
             counted ? quantityText(l.MasterNumber) : S("0"),
             counted ? FormatValue(NumberKind::Money, QVariant::fromValue(l.Amount)) : S("0")});
    }
    lineGrid()->setRows(rows);
    const TCheckPrdt& b = m_doc.bill;
    lineGrid()->setFooterTexts(
        {{ColNo, S("合计: %1 项").arg(rows.size())},
         {ColBook, quantityText(b.TolStoreNum)},
         {ColCounted, quantityText(b.MasterNumber)},
         {ColDifference, quantityText(b.TolWinOrNot)},
         {ColMoney, FormatValue(NumberKind::Money, QVariant::fromValue(b.TolMoney))}});
    paintFooter();
}

void TfrmCheckBill::EditCounted(int row, const QString& text) {
    // Edits are dropped when the controller does not allow editing.
    if (!controller().canEdit())
        return;
    m_doc.setCounted(row, text);
    ShowLines();
    // setRows rebuilt the model, so the cursor is put back on the edited cell.
    lineGrid()->setCurrentIndex(lineGrid()->model()->index(row, ColCounted));
}

void TfrmCheckBill::showStored() {
    const TCheckPrdt& b = m_doc.bill;
    // Moves the pager to this bill's serial so that paging continues from it.
    pager().placeAt(b.WholeNo.toLongLong());
    edtNo->setText(b.ChkNo);
    edtNo->setReadOnly(true);
    dateNo->setDate(b.ChkDate);
    edtRemark->setText(b.Remark);
    {
        // Signals are blocked so ChoosePlace does not rebuild the stored lines from today's
        // batches.
        const QSignalBlocker block(dxpedtPlace);
        dxpedtPlace->setCurrentIndex(dxpedtPlace->findData(b.PlaceID));
    }
    fillProducts(b.PlaceID);
    // A count narrowed to one product shows that product.
    for (const tagRecPrdt& line : b.Lines) {
        // The first line marked 1 selects its product in the chooser, and proFlag is restored so
        // later rebuilds keep the mark.
        if (line.EditState == 1) {
            const QSignalBlocker block(cbProduct);
            cbProduct->setCurrentIndex(cbProduct->findData(line.ProductID));
            m_doc.proFlag = 1;
            break;
        }
    }
    setAuditedView(b.Audited);
    controller().setPaging(true, true);
    setStatusText(BrowsingStatus);
    ShowLines();
    controller().takeSnapshot();
}

void TfrmCheckBill::readControls() {
    TCheckPrdt& b = m_doc.bill;
    // The number is trimmed, and the warehouse is taken only when one is chosen; otherwise the
    // bill keeps the one it had.
    b.ChkNo = edtNo->text().trimmed();
    b.ChkDate = dateNo->date();
    b.Remark = edtRemark->text();
    if (dxpedtPlace->currentIndex() >= 0) {
        b.PlaceID = dxpedtPlace->currentData().toString();
        b.PlaceName = dxpedtPlace->currentText();
    }
}

void TfrmCheckBill::setAuditedView(bool audited) {
    ChkAudit->setChecked(audited);
    // Audited wins over new or saved. The audit command swaps its label between audit and
    // withdraw, and the grid is read-only while audited.
    controller().setState(audited       ? DocumentState::Audited
                          : m_doc.isNew ? DocumentState::New
                                        : DocumentState::Saved);
    if (QAction* audit = command(S("tbAudit"))) {
        audit->setText(audited ? S("销审") : S("审核"));
        audit->setToolTip(audit->text());
    }
    lineGrid()->setEditTriggers(
        audited ? QAbstractItemView::NoEditTriggers
                : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                      QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    updateCommands();
}

DocumentSnapshot TfrmCheckBill::snapshot() const {
    DocumentSnapshot s;
    // The combo indexes are recorded as text, so choosing another warehouse or product counts as a
    // change just as edited text or rows do.
    s.header = {edtNo->text(), dateNo->date().toString(Qt::ISODate), edtRemark->text(),
                QString::number(dxpedtPlace->currentIndex()),
                QString::number(cbProduct->currentIndex())};
    s.rows = lineGrid()->lineModel()->rows();
    return s;
}

void TfrmCheckBill::Audit() {
    const bool audited = ChkAudit->isChecked();
    // What is audited is what is stored: a changed count is saved first.
    if (!audited && !AskSaveChanges())
        return;
    // Asks for the opposite of the shown state. When the action completes, its done step sets
    // bill.Audited, and the view is redrawn from that.
    controller().run(m_doc.auditAction(!audited, [this] { setAuditedView(m_doc.bill.Audited); }));
}

QHash<QString, QString> TfrmCheckBill::printVariables() const {
    const TCheckPrdt& b = m_doc.bill;
    // The capitals are written from the absolute amount and get the negative marker when the total
    // is a loss. For example, -12.50 is written as the capitals of 12.50 with the marker in front.
    QString capitals = MoneyToCapitals(b.TolMoney.abs());
    if (b.TolMoney.isNegative())
        capitals = S("负") + capitals;
    return {{S("LibInNo"), edtNo->text()},
            {S("LibInDate"), dateNo->date().toString(Qt::ISODate)},
            {S("libName"), dxpedtPlace->currentText()},
            {S("Maker"), CurAcct},
            {S("remark"), edtRemark->text()},
            {S("TolMoney"), DisplayFormat::format(PrintMoney, b.TolMoney)},
            {S("RMBMoney"), capitals}};
}

QList<QHash<QString, QString>> TfrmCheckBill::printRows() const {
    QList<QHash<QString, QString>> rows;
    for (const tagRecPrdt& l : m_doc.bill.Lines) {
        // As in the grid, an uncounted line prints an empty counted quantity, 0 for the difference
        // and zero money.
        const bool counted = l.Counted >= 0;
        rows.append(
            {{S("ProductNo"), l.ProductNO},
             {S("ProductName"), l.ProductName},
             {S("cUnit"), l.CUnit},
             {S("Price"), DisplayFormat::format(PrintMoney, l.Uprice)},
             {S("ZNumber"), quantityText(l.Quantity)},
             {S("SNumber"), counted ? quantityText(l.Counted) : QString()},
             {S("pNumber"), counted ? quantityText(l.MasterNumber) : S("0")},
             {S("Money"), DisplayFormat::format(PrintMoney, counted ? l.Amount : Money())}});
    }
    return rows;
}
