/*
 * Runs the production assembly and dismantling bill on top of SerialPagedBill. The header holds
 * step, finished product, employee, quantity and warehouse, and the grid shows the materials m_doc
 * builds from them. Choices must come in order: a step before the product picker opens, and an
 * employee before a quantity can be typed; every typed quantity rebuilds the materials. Stored
 * bills are read by WorkId through m_doc and shown with number and step locked. Saving goes
 * through m_doc's save action, whose stock messages show in a prompt, and printing fills Work.frf
 * with header variables and one row per material.
 */
#include "production/Produce.h"

#include "core/documents/LineGrid.h"
#include "core/pickers/ProductPickers.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "production/EmployeeTree.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// This order matches the grid labels and the rows ShowLines builds. The two hidden columns always
// stay empty.
enum Column { ColNo, ColName, ColUnit, ColPrice, ColQty, ColHidden1, ColAmount, ColHidden2 };

// The pattern has separate positive and negative sections. It formats the footer total and the
// printed price.
const QString PrintMoney = S("￥,0.00;-￥,0.00");

QString nameWithSpecs(const QString& name, const QString& specs) {
    return specs.isEmpty() ? name : name + S("(") + specs + S(")");
}

} // namespace

// Bills are paged through TabWork by WorkId and printed with the Work.frf frame.
TFrmProduce::TFrmProduce(QWidget* parent)
    : SerialPagedBill(*dmPublic, PagingSource{S("TabWork"), S("WorkId"), false},
                      Frame{S("Work.frf"), QString()}, parent),
      m_doc(*dmPublic) {
    setWindowTitle(S("生产组装与生产拆卸模块"));
    setObjectName(S("FrmProduce"));
    buildHeader();
    addBillCommands(S("重置单据(Ctrl+Z)"), QString(), QKeySequence());
    // A production bill is never deleted: a reversal takes it back.
    if (QAction* remove = command(S("tbDelete")))
        remove->setVisible(false);
    addSeparator();
    addPagingCommands();
    addSeparator();
    addPrintCommand();

    LineGrid* grid = lineGrid();
    grid->setObjectName(S("tlWorkItem"));
    grid->setColumns({S("原料编号"), S("品名（规格）"), S("单位"), S("价格"), S("数量"), QString(),
                      S("金额"), QString()});
    grid->setColumnHidden(ColHidden1, true);
    grid->setColumnHidden(ColHidden2, true);

    // The controller compares against the TabWork row with this WholeNo, which is empty for a new
    // bill, along with its lines read through StoreDuctLines.
    controller().setStoredRow([this] {
        return DocumentHeaderRow{S("TabWork"), S("WholeNo"),
                                 m_doc.isNew ? QString() : m_doc.header.WholeNo,
                                 StoreDuctLines(S("TabWork"), S("WholeNo"))};
    });
    // After a save the stored bill is shown again, and any stock messages are shown in a prompt.
    // No delete action is given.
    installActions(
        ProduceText::SaveQuestion,
        m_doc.saveAction(
            controller(), [this] { showStored(); },
            [this](const QList<ProduceStockMessage>& messages) { showStockMessages(messages); }),
        DocumentAction{});
    fillPlaces(false);
    if (dxpedtPlace->count() > 0)
        ChoosePlace(0);
    fillSteps();
    m_staff->LoadTree(*dmPublic);
    // NewBill runs last, after the warehouses, steps and employees are loaded, so its snapshot
    // sees the finished form.
    NewBill();
}

TFrmProduce::~TFrmProduce() = default;

void TFrmProduce::buildHeader() {
    CbxWorkProduce = new QComboBox;
    CbxWorkProduce->setObjectName(S("CbxWorkProduce"));
    CbxWorkProduce->setEditable(true);
    CbxWorkProduce->setMinimumWidth(140);
    // activated comes only from a user choice, so setting the text from code does not call
    // ChooseStep again.
    connect(CbxWorkProduce, &QComboBox::activated, this,
            [this](int index) { ChooseStep(CbxWorkProduce->itemText(index)); });

    CbxProduct = new DropDownEdit;
    CbxProduct->setObjectName(S("CbxProduct"));
    m_products = new TFrmWorkProductAdd(this);
    CbxProduct->setPicker(m_products);
    connect(CbxProduct, &DropDownEdit::popupOpening, this, [this] { loadProductPicker(); });
    // Closing the picker without a chosen step only warns. An accepted pick with a product number
    // goes to ChooseProduct.
    connect(CbxProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (!m_stepChosen) {
            Prompt::information(ProduceText::NoStep, ProduceText::PromptTitle);
            return;
        }
        if (accepted && !m_products->ProductNO.isEmpty())
            ChooseProduct(m_products->ProductNO);
    });

    EdtName = new DropDownEdit;
    EdtName->setObjectName(S("EdtName"));
    m_staff = new EmployeeTreePicker(this);
    EdtName->setPicker(m_staff);
    EdtName->setTypeAhead(false);
    connect(EdtName, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (accepted && !m_staff->currentManId().isEmpty())
            ChooseEmployee(m_staff->currentManId());
    });

    edtNumber = new QLineEdit;
    edtNumber->setObjectName(S("edtNumber"));
    // The quantity takes at most 9 characters, and its events also pass through this form's event
    // filter.
    edtNumber->setMaxLength(9);
    edtNumber->installEventFilter(this);
    // textEdited comes only from typing, so NewBill's clear and showStored's setText do not
    // rebuild the materials.
    connect(edtNumber, &QLineEdit::textEdited, this, [this] { QuantityTyped(); });
    connect(dxpedtPlace, &QComboBox::activated, this, &TFrmProduce::ChoosePlace);
    edtRemark->setMaxLength(50);
    edtNo->setMaxLength(50);

    ChkWork = new QCheckBox(S("进行生产拆卸"));
    ChkWork->setObjectName(S("ChkWork"));
    connect(ChkWork, &QCheckBox::toggled, this, &TFrmProduce::SetDismantle);
    labTitle = titleLabel();
    labTitle->setObjectName(S("labTitle"));
    Label11 = new QLabel;
    Label11->setObjectName(S("Label11"));

    QGridLayout* grid = headerGrid();
    auto label = [](const char* text) { return new QLabel(S(text)); };
    grid->addWidget(label("单号:"), 1, 0);
    grid->addWidget(edtNo, 1, 1);
    grid->addWidget(label("日期:"), 1, 2);
    grid->addWidget(dateNo, 1, 3);
    grid->addWidget(ChkWork, 1, 5);
    grid->addWidget(label("工序:"), 2, 0);
    grid->addWidget(CbxWorkProduce, 2, 1);
    grid->addWidget(Label11, 2, 2);
    grid->addWidget(CbxProduct, 2, 3);
    grid->addWidget(label("员工:"), 2, 4);
    grid->addWidget(EdtName, 2, 5);
    grid->addWidget(label("数量:"), 3, 0);
    grid->addWidget(edtNumber, 3, 1);
    grid->addWidget(label("仓库:"), 3, 2);
    grid->addWidget(dxpedtPlace, 3, 3);
    grid->addWidget(label("备注:"), 4, 0);
    grid->addWidget(edtRemark, 4, 1, 1, 5);
    // Sets the assembly title and label before the form is first shown.
    SetDismantle(false);
}

void TFrmProduce::fillSteps() {
    // Signals are blocked while the list is refilled. Index -1 leaves no step shown, so the user
    // must choose one.
    const QSignalBlocker block(CbxWorkProduce);
    CbxWorkProduce->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT DISTINCT WorkName FROM TabWorkProcedure ORDER BY WorkName"), {}, 1))
        for (; !query.eof(); query.next())
            CbxWorkProduce->addItem(query.text(0));
    CbxWorkProduce->setCurrentIndex(-1);
}

void TFrmProduce::loadProductPicker() {
    if (!m_stepChosen) {
        Prompt::information(ProduceText::NoStep, ProduceText::PromptTitle);
        return;
    }
    // The picker lists only products whose WorkName matches the chosen step.
    m_products->LoadProducts(PickerFilter().where(S("WorkName"), m_doc.header.StepName));
}

void TFrmProduce::ChooseStep(const QString& step) {
    m_doc.header.StepName = step;
    CbxWorkProduce->setCurrentText(step);
    // A step made only of spaces counts as not chosen.
    m_stepChosen = !step.trimmed().isEmpty();
}

// When m_doc refuses the product nothing on the form changes. Otherwise the product text and the
// rebuilt materials are shown.
bool TFrmProduce::ChooseProduct(const QString& productNo) {
    if (!m_doc.takeProduct(productNo))
        return false;
    CbxProduct->setText(nameWithSpecs(m_doc.header.ProductName, m_doc.header.Specs));
    ShowLines();
    return true;
}

bool TFrmProduce::ChooseEmployee(const QString& manId) {
    if (!m_staff->selectMan(manId))
        return false;
    m_doc.header.ManId = manId;
    m_doc.header.ManName = m_staff->currentManName();
    EdtName->setText(m_doc.header.ManName);
    m_manChosen = true;
    return true;
}

void TFrmProduce::ChoosePlace(int index) {
    // An index of -1 means nothing is selected, so the header keeps its place.
    if (index < 0)
        return;
    m_doc.header.PlaceId = dxpedtPlace->itemData(index).toString();
    m_doc.header.PlaceName = dxpedtPlace->itemText(index);
}

// Without an employee the typed text is wiped and a prompt explains why. Otherwise the text goes
// to m_doc, which rebuilds the materials from it, and the grid is redrawn.
void TFrmProduce::QuantityTyped() {
    if (!m_manChosen) {
        edtNumber->clear();
        Prompt::information(ProduceText::NoMan, ProduceText::PromptTitle);
        return;
    }
    m_doc.header.QuantityText = edtNumber->text();
    m_doc.buildMaterials();
    ShowLines();
}

void TFrmProduce::SetDismantle(bool dismantle) {
    m_doc.header.Dismantle = dismantle;
    labTitle->setText(dismantle ? S("生产拆卸") : S("生产组装"));
    Label11->setText(dismantle ? S("拆卸商品:") : S("组装商品:"));
}

// Every row is rebuilt from m_doc.materials, with each amount from amount() and the total shown
// under the amount column.
void TFrmProduce::ShowLines() {
    QList<QStringList> rows;
    for (const ProduceMaterial& m : m_doc.materials)
        rows.append({m.ProductNo, nameWithSpecs(m.ProductName, m.Specs), m.CUnit,
                     FormatValue(NumberKind::Price, QVariant::fromValue(m.CostPrice)),
                     FormatValue(NumberKind::Quantity, double(m.Quantity)), QString(),
                     FormatValue(NumberKind::Money, QVariant::fromValue(m.amount())), QString()});
    lineGrid()->setRows(rows);
    lineGrid()->setFooterTexts(
        {{ColAmount, DisplayFormat::format(PrintMoney, m_doc.materialTotal())}});
    paintFooter();
}

// A stored bill locks its number and step. The other fields stay editable.
void TFrmProduce::setStored(bool stored) {
    edtNo->setReadOnly(stored);
    CbxWorkProduce->setEnabled(!stored);
}

// Resets m_doc with today's date and shows its proposed number and date, then blanks the rest.
// ChkWork's signal is blocked, so SetDismantle runs once explicitly. Step and employee must be
// chosen again. The snapshot comes last, so the blank form counts as unchanged.
void TFrmProduce::NewBill() {
    m_doc.clear(QDate::currentDate());
    edtNo->setText(m_doc.header.WorkNo);
    dateNo->setDate(m_doc.header.WorkDate);
    CbxWorkProduce->setCurrentIndex(-1);
    CbxWorkProduce->setEditText(QString());
    CbxProduct->setText(QString());
    edtNumber->clear();
    EdtName->setText(QString());
    edtRemark->clear();
    {
        const QSignalBlocker block(ChkWork);
        ChkWork->setChecked(false);
    }
    SetDismantle(false);
    m_stepChosen = false;
    m_manChosen = false;
    setStored(false);
    controller().setState(DocumentState::New);
    setStatusText(ProduceText::NewStatus);
    ShowLines();
    controller().takeSnapshot();
}

// On failure only a new snapshot is taken of the form as it stands.
bool TFrmProduce::LoadBillByID(const QString& workId) {
    if (!m_doc.loadById(workId)) {
        controller().takeSnapshot();
        return false;
    }
    showStored();
    return true;
}

// Finds the WorkId for the trimmed number, then loads the bill by that id.
bool TFrmProduce::readStored(const QString& number) {
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT WorkId FROM TabWork WHERE WorkNo = ?"),
                              {number.trimmed()}, 1) ||
        query.eof())
        return false;
    return m_doc.loadById(query.text(0));
}

// The paging serial is the WorkId itself.
bool TFrmProduce::readStoredSerial(qint64 serial) {
    return m_doc.loadById(QString::number(serial));
}

// Copies m_doc's header into the controls and marks step and employee as chosen, so the quantity
// can be edited again. findData gives -1 for an unknown PlaceId, which leaves no warehouse
// selected.
void TFrmProduce::showStored() {
    const ProduceHeader& h = m_doc.header;
    pager().placeAt(h.WorkId.toLongLong());
    edtNo->setText(h.WorkNo);
    dateNo->setDate(h.WorkDate);
    CbxWorkProduce->setCurrentText(h.StepName);
    m_stepChosen = true;
    CbxProduct->setText(nameWithSpecs(h.ProductName, h.Specs));
    m_staff->selectMan(h.ManId);
    EdtName->setText(h.ManName);
    m_manChosen = true;
    edtNumber->setText(h.QuantityText);
    dxpedtPlace->setCurrentIndex(dxpedtPlace->findData(h.PlaceId));
    edtRemark->setText(h.Remark);
    {
        const QSignalBlocker block(ChkWork);
        ChkWork->setChecked(h.Dismantle);
    }
    SetDismantle(h.Dismantle);
    setStored(true);
    controller().setState(DocumentState::Saved);
    controller().setPaging(true, true);
    setStatusText(ProduceText::StoredStatus);
    ShowLines();
    controller().takeSnapshot();
}

// Copies the controls back into m_doc.header. With no warehouse selected the place fields are
// cleared. The employee is not read here; only ChooseEmployee sets it.
void TFrmProduce::readControls() {
    ProduceHeader& h = m_doc.header;
    h.WorkNo = edtNo->text().trimmed();
    h.WorkDate = dateNo->date();
    h.StepName = CbxWorkProduce->currentText();
    h.QuantityText = edtNumber->text();
    if (dxpedtPlace->currentIndex() >= 0) {
        h.PlaceId = dxpedtPlace->currentData().toString();
        h.PlaceName = dxpedtPlace->currentText();
    } else {
        h.PlaceId.clear();
        h.PlaceName.clear();
    }
    h.Remark = edtRemark->text();
    h.Dismantle = ChkWork->isChecked();
}

// The header fields go in a fixed order. The employee is taken from m_doc's ManId rather than the
// edit's text, and the dismantle box is stored as 1 or 0.
DocumentSnapshot TFrmProduce::snapshot() const {
    // A new bill never counts as changed: it compares no lines.
    DocumentSnapshot s;
    s.header = {edtNo->text(),
                dateNo->date().toString(Qt::ISODate),
                CbxWorkProduce->currentText(),
                m_doc.header.ManId,
                edtNumber->text(),
                dxpedtPlace->currentData().toString(),
                edtRemark->text(),
                ChkWork->isChecked() ? S("1") : S("0")};
    return s;
}

// Each message shows as one red line in a modal prompt.
void TFrmProduce::showStockMessages(const QList<ProduceStockMessage>& messages) {
    TfrmSalePrompt prompt(this);
    for (const ProduceStockMessage& m : messages)
        prompt.AddLine(m.text, Qt::red);
    ModalRunner::exec(prompt);
}

// The keys are the variable names the print frame uses, with the date in ISO form.
QHash<QString, QString> TFrmProduce::printVariables() const {
    return {{S("LibInNo"), edtNo->text()},
            {S("LibInDate"), dateNo->date().toString(Qt::ISODate)},
            {S("Work"), CbxWorkProduce->currentText()},
            {S("product"), CbxProduct->text()},
            {S("ManName"), EdtName->text()},
            {S("Count"), edtNumber->text()},
            {S("library"), dxpedtPlace->currentText()},
            {S("Remark"), edtRemark->text()}};
}

// The keys are the frame's field names. pNumber carries the amount and Color the quantity. Price
// uses the PrintMoney pattern, while the amount uses the Money kind.
QList<QHash<QString, QString>> TFrmProduce::printRows() const {
    QList<QHash<QString, QString>> rows;
    for (const ProduceMaterial& m : m_doc.materials)
        rows.append(
            {{S("ProductNo"), m.ProductNo},
             {S("ProductName"), nameWithSpecs(m.ProductName, m.Specs)},
             {S("cUnit"), m.CUnit},
             {S("Price"), DisplayFormat::format(PrintMoney, m.CostPrice)},
             {S("pNumber"), FormatValue(NumberKind::Money, QVariant::fromValue(m.amount()))},
             {S("Color"), FormatValue(NumberKind::Quantity, double(m.Quantity))}});
    return rows;
}
