/*
 * Edits one line of a purchase, purchase-return or goods document for a ComeInLineOwner.
 * ComeInEditorModeOf picks the caption and the fields a mode shows. InitNew or InitEdit prepare
 * the dialog, and products come from the drop-down or from a typed lookup limited to the
 * warehouse's stock. On OK the typed fields are checked, the line amount is computed and, where
 * the mode asks, the picked batch's free quantity is checked. The line then goes to the owner
 * through AddLine or ChangeLine. ChooseBatch fills the batch, price, rate and valid date from a
 * picked stock batch.
 */
#include "core/documents/ComeInInput.h"

#include "core/ledger/LedgerSupport.h"
#include "core/pickers/ProductPickers.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Tries ISO first, then the unpadded year-month-day form, then the first ten characters, which
// covers a date followed by a time. When all three fail the date is invalid, and callers keep the
// date already shown.
QDate dateOf(const QString& text) {
    QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text.trimmed(), S("yyyy-M-d"));
    if (!date.isValid())
        date = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return date;
}

} // namespace

const ComeInEditorMode& ComeInEditorModeOf(int mode) {
    // Built once; the returned reference stays valid because the list is static.
    static const QList<ComeInEditorMode> modes = [] {
        const QString purchase = S("进货记录编辑");
        const QString goods = S("商品记录编辑");
        return QList<ComeInEditorMode>{
            {1, purchase, true, false, true, false},
            {2, purchase, true, true, true, false},
            // The purchase return issues goods: like the other outgoing kinds
            // its batch is picked, and the quantity must fit what it has free.
            {3, S("进货退货记录编辑"), true, true, false, true},
            {4, goods, false, true, true, false},
            {7, goods, false, true, false, false},
            {8, goods, false, true, false, false},
            {9, goods, false, true, false, false},
            {11, goods, false, true, false, false},
        };
    }();
    for (const ComeInEditorMode& m : modes) {
        if (m.mode == mode)
            return m;
    }
    // An unknown mode falls back to the second entry, which is mode 2.
    return modes[1];
}

TfrmComeInInput::TfrmComeInInput(TdmPublic& dm, ComeInLineOwner* owner, QWidget* parent)
    : LineEditorDialog(dm, owner, 0, parent), m_owner(owner), m_mode(ComeInEditorModeOf(2)) {
    setObjectName(S("frmComeInInput"));
    setWindowTitle(S("商品记录编辑"));
    m_stayOnFirstRow = true;
    build();
    ClearLine();
    showChangeMode(false);
}

TfrmComeInInput::~TfrmComeInInput() = default;

void TfrmComeInInput::build() {
    rgSearch = searchField;
    auto* grid = new QGridLayout(this);
    grid->addLayout(keyRow(), 0, 1, 1, 3);

    // A typed product is looked up when the edit is left, not while typing.
    pedtDuct->setTypeAhead(false);
    // The drop-down lists only stocked products when a warehouse is set, further narrowed by
    // m_filter.
    connect(pedtDuct, &DropDownEdit::popupOpening, this,
            [this] { m_products->LoadProducts(true, !m_placeId.isEmpty(), m_filter); });
    connect(pedtDuct, &DropDownEdit::closedUp, this, &TfrmComeInInput::productPicked);

    // Digits and dots only: no minus sign can be typed, and text such as "1.2.3" passes here,
    // leaving it to parseNumber to reject.
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), this);
    connect(cbbUnit, &QComboBox::activated, this, [this](int index) {
        // Guards the index because the combo and m_units are rebuilt separately. The chosen unit
        // sets both the price text and the line's unit.
        if (index < 0 || index >= m_units.size())
            return;
        cedtPrice->setText(plainText(m_units[index].Price));
        m_line.CUnit = m_units[index].Unit;
    });
    cedtPrice->setValidator(numbers);
    lblTaxRate = new QLabel(S("税率："));
    dxedtTaxRate = new QLineEdit;
    dxedtTaxRate->setObjectName(S("dxedtTaxRate"));
    dxedtTaxRate->setValidator(numbers);
    cedtNumber->setValidator(numbers);
    lblBatch = new QLabel(S("批次："));
    edtBatchNo = new QLineEdit;
    edtBatchNo->setObjectName(S("edtBatchNo"));
    edtBatchNo->setMaxLength(255);
    btnBatch = new QToolButton;
    btnBatch->setText(S("..."));
    connect(btnBatch, &QToolButton::clicked, this, &TfrmComeInInput::ChooseBatch);
    lblVildDate = new QLabel(S("有效期："));
    edtVildDate = new DateInput;
    edtVildDate->setObjectName(S("edtVildDate"));
    edtVildDate->setDisplayFormat(S("yyyy-M-d"));
    edtVildDate->setCalendarPopup(true);
    edtItemNo = new QLineEdit;
    edtItemNo->setMaxLength(255);
    edtItemNo->setVisible(false);

    auto row = [grid](int r, QWidget* label, QWidget* w) {
        grid->addWidget(label, r, 0);
        grid->addWidget(w, r, 1, 1, 3);
    };
    row(1, new QLabel(S("商品：")), pedtDuct);
    row(2, new QLabel(S("单位：")), cbbUnit);
    row(3, new QLabel(S("单价：")), cedtPrice);
    row(4, lblTaxRate, dxedtTaxRate);
    row(5, new QLabel(S("数量：")), cedtNumber);
    auto* batch = new QWidget;
    auto* batchLayout = new QHBoxLayout(batch);
    batchLayout->setContentsMargins(0, 0, 0, 0);
    batchLayout->addWidget(edtBatchNo);
    batchLayout->addWidget(btnBatch);
    row(6, lblBatch, batch);
    row(7, lblVildDate, edtVildDate);
    grid->addLayout(modeRow(), 8, 0, 1, 4);

    btnOK = new QPushButton(S("确定(&S)"));
    btnOK->setAutoDefault(false);
    grid->addLayout(standardButtonRow(btnOK), 9, 0, 1, 4);
    connect(btnOK, &QPushButton::clicked, this, &TfrmComeInInput::btnOKClick);
    for (QWidget* w : {static_cast<QWidget*>(cbbUnit), static_cast<QWidget*>(cedtPrice),
                       static_cast<QWidget*>(dxedtTaxRate), static_cast<QWidget*>(cedtNumber)})
        w->installEventFilter(this);
}

// Without a warehouse the filter is left empty, so every product is offered.
PickerFilter TfrmComeInInput::stockedFilter() const {
    PickerFilter filter;
    if (!m_placeId.isEmpty())
        filter.whereListed(S("ID"), S("tabStorage"), S("ProductID"), S("PlaceID"),
                           LedgerSupport::idValue(m_placeId));
    return filter;
}

void TfrmComeInInput::InitNew(const QString& placeId, int mode) {
    // A new line: SetEditMode and ValidateLine read m_change to tell adding from changing.
    m_change = false;
    m_placeId = placeId;
    m_filter = PickerFilter{};
    ArrangeForMode(mode);
    setWindowTitle(m_mode.caption);
    ClearLine();
    showChangeMode(false);
    // From here on the mode radio acts.
    m_armed = true;
}

void TfrmComeInInput::ArrangeForMode(int mode) {
    m_mode = ComeInEditorModeOf(mode);
    lblTaxRate->setVisible(m_mode.taxShown);
    dxedtTaxRate->setVisible(m_mode.taxShown);
    for (QWidget* w : {static_cast<QWidget*>(lblBatch), static_cast<QWidget*>(edtBatchNo),
                       static_cast<QWidget*>(btnBatch), static_cast<QWidget*>(lblVildDate),
                       static_cast<QWidget*>(edtVildDate)})
        w->setVisible(m_mode.batchShown);
    // A batch that cannot be typed is filled only through ChooseBatch.
    edtBatchNo->setReadOnly(!m_mode.batchTyped);
    // Resizes the dialog to the fields this mode shows.
    adjustSize();
}

void TfrmComeInInput::ClearLine() {
    pedtDuct->setText(QString());
    cedtPrice->setText(S("0"));
    cedtNumber->setText(S("1"));
    dxedtTaxRate->setText(S("0"));
    edtBatchNo->clear();
    edtItemNo->clear();
    m_line = tagComeInSub{};
    // The line's own valid date is set together with the widget's, so both start as today.
    m_line.EditState = LineState::New;
    edtVildDate->setDate(QDate::currentDate());
    m_line.ValidDate = QDate::currentDate().toString(S("yyyy-M-d"));
    m_units.clear();
    cbbUnit->clear();
    m_typed = false;
    // -1 means no owner row is being edited.
    m_row = -1;
}

void TfrmComeInInput::InitEdit(int row, const tagComeInSub& line) {
    m_change = true;
    m_row = row;
    m_line = line;
    showProductText();
    // The product's base unit at its cost price, the line's unit chosen.
    m_units.clear();
    cbbUnit->clear();
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT CUnit, CostPrice FROM tabProduct WHERE ID = ?"),
                             {LedgerSupport::idValue(line.ProductID)}, 1) &&
        !query.eof())
        m_units.append({query.text(0), query.money(1).toDouble(), 1});
    for (const PriceRec& unit : m_units)
        cbbUnit->addItem(unit.Unit);
    cbbUnit->setCurrentIndex(cbbUnit->findText(line.CUnit));
    cedtPrice->setText(plainText(line.Price));
    // The rate is stored as a fraction and shown in per cent: 0.13 is shown as 13.
    dxedtTaxRate->setText(plainText(line.TaxRate * 100));
    cedtNumber->setText(plainText(line.Quantity));
    edtBatchNo->setText(line.cBatch);
    const QDate valid = dateOf(line.ValidDate);
    if (valid.isValid())
        edtVildDate->setDate(valid);
    edtItemNo->setText(line.itemNo);
    showChangeMode(true);
}

void TfrmComeInInput::showProductText() {
    pedtDuct->setText(nameWithSpecs(m_line.ProductName, m_line.specs));
    m_typed = false;
}

void TfrmComeInInput::productPicked(bool accepted) {
    // Ignored when the drop-down was cancelled or closed without a product.
    if (!accepted || m_products->ID.isEmpty())
        return;
    TakeDropDownProduct({m_products->ID, m_products->ProductName, m_products->ProductNO,
                         m_products->CUnit, m_products->Specs, m_products->CostPrice});
}

void TfrmComeInInput::forgetSource() {
    // Another product: the old source line, document and batch no longer apply.
    m_line.PriorSubID = S("-1");
    m_line.PriorNo.clear();
    m_line.batrefID = S("-1");
}

void TfrmComeInInput::TakeDropDownProduct(const FoundProduct& product) {
    if (product.id != m_line.ProductID)
        forgetSource();
    m_line.ProductID = product.id;
    m_line.ProductNO = product.number;
    m_line.ProductName = product.name;
    m_line.CUnit = product.unit;
    m_line.specs = product.specs;
    // A drop-down pick always overwrites the price text. BuildUnitList then reads that text, so
    // the order of these steps matters.
    cedtPrice->setText(plainText(product.costPrice));
    showProductText();
    BuildUnitList();
}

void TfrmComeInInput::TakeFoundProduct(const FoundProduct& product) {
    if (product.id != m_line.ProductID)
        forgetSource();
    m_line.ProductID = product.id;
    m_line.ProductName = product.name;
    m_line.ProductNO = product.number;
    m_line.CUnit = product.unit;
    m_line.specs = product.specs;
    m_line.Price = product.costPrice;
    // A changed line keeps its typed price; only a new line takes the product's cost price.
    if (!m_change)
        cedtPrice->setText(plainText(product.costPrice));
    showProductText();
    BuildUnitList();
}

void TfrmComeInInput::LookupProduct() {
    const QString typed = pedtDuct->text().trimmed();
    if (typed.isEmpty())
        return;
    // The drop-down then offers what starts so, of the warehouse's stock.
    m_filter = stockedFilter();
    // Narrows the stocked filter to products whose key column starts with the typed text.
    m_filter.where(keyColumn(), PickerCompare::StartsWith, typed);
    searchTyped(Stocked::StorageRow, m_placeId);
}

// Passes a row the lookup found on as a product, through the same path as TakeFoundProduct.
void TfrmComeInInput::takeFound(const FoundRow& row) {
    TakeFoundProduct({row.id, row.name, row.number, row.unit, row.specs, row.costPrice});
}

// With a typed prefix the starts-with filter that LookupProduct set stays in force.
void TfrmComeInInput::openList(const QString& prefix) {
    // Nothing begins so: the whole stocked list, to choose from.
    if (prefix.isEmpty())
        m_filter = stockedFilter();
    pedtDuct->showPopup();
}

void TfrmComeInInput::BuildUnitList() {
    m_units.clear();
    cbbUnit->clear();
    // Anything that is not a number becomes "0" before it is read as the unit's price.
    if (!IsNumberText(cedtPrice->text()))
        cedtPrice->setText(S("0"));
    m_units.append({m_line.CUnit, cedtPrice->text().toDouble(), 1});
    cbbUnit->addItem(m_line.CUnit);
    cbbUnit->setCurrentIndex(0);
}

void TfrmComeInInput::SetEditMode(bool change) {
    // False does not clear m_change; only InitNew does.
    if (change)
        m_change = true;
    LineEditorDialog::SetEditMode(change);
}

void TfrmComeInInput::ShowRow(int row) {
    if (!m_owner)
        return;
    // Out of range, including when the owner has no lines, only the neighbour display is cleared.
    if (row < 0 || row >= m_owner->LineCount()) {
        showNeighbours({});
        return;
    }
    const LineRows::Neighbours neighbours = m_owner->ShowLine(row);
    InitEdit(row, m_owner->LineOfRow(row));
    showNeighbours(neighbours);
}

void TfrmComeInInput::showRow(int row) {
    ShowRow(row);
}

// Checks in order: a product, a batch where batches show, a duplicate product, then the price,
// rate and quantity. The first failure focuses its field.
bool TfrmComeInInput::ValidateLine() {
    if (m_line.ProductID.isEmpty())
        return refuse(S("请选择要进货的商品!"), pedtDuct);
    if (m_mode.batchShown && edtBatchNo->text().trimmed().isEmpty())
        return refuse(S("商品的批次不能为空!"), edtBatchNo);
    if (m_owner) {
        const int other = m_owner->FindProduct(m_line.ProductID);
        // Another row with the same product. When editing, the row being edited does not count.
        if (other >= 0 && (!m_change || other != m_row)) {
            if (Prompt::askYesNo(S("已有相同的商品，是否要修改原商品的进货数量?"),
                                 Prompt::DefaultTitle, PromptIcon::Warning)) {
                // Agreeing switches the dialog to edit that row; either answer still refuses this
                // line.
                showChangeMode(true);
                m_change = true;
                ShowRow(other);
                cedtNumber->setFocus();
            } else {
                pedtDuct->setFocus();
            }
            return false;
        }
    }
    if (!NumberInput::parseNumber(cedtPrice->text()))
        return NumberInput::refuse(cedtPrice, S("无效的成本价!"));
    // The rate is typed in per cent.
    const std::optional<Money> rate = NumberInput::parseNumber(dxedtTaxRate->text());
    // Up to 100 per cent, checked only where the rate field shows.
    if (m_mode.taxShown && (!rate || *rate > Money::fromInt(100)))
        return NumberInput::refuse(dxedtTaxRate, S("无效的税率!"));
    if (!NumberInput::parseNumber(cedtNumber->text()))
        return NumberInput::refuse(cedtNumber, S("无效的进货数量!"));
    return true;
}

void TfrmComeInInput::btnOKClick() {
    if (!TextInput::checkFields(this))
        return;
    if (!ValidateLine())
        return;
    // A hidden rate field holds only what a picked batch put there.
    const double rate = NumberInput::parseNumber(dxedtTaxRate->text()).value_or(Money()).toDouble();
    // ValidateLine has already parsed the price and quantity, so both hold values here.
    m_line.Price = *NumberInput::parseNumber(cedtPrice->text());
    m_line.Quantity = NumberInput::parseNumber(cedtNumber->text())->toDouble();
    // Per cent to fraction: 13 becomes 0.13.
    m_line.TaxRate = rate / 100.0;
    try {
        // An amount too large for Money is refused on the quantity field.
        m_line.Money = ComeInLineAmount(m_line.Price, m_line.Quantity, m_line.TaxRate);
    } catch (const MoneyOverflow&) {
        NumberInput::refuse(cedtNumber, S("无效的进货数量!"));
        return;
    }
    m_line.cBatch = edtBatchNo->text();
    m_line.ValidDate = edtVildDate->date().toString(S("yyyy-M-d"));
    m_line.itemNo = edtItemNo->text();
    const int unit = cbbUnit->currentIndex();
    // With no unit selected, the rate defaults to 1.
    m_line.UnitRate = unit >= 0 && unit < m_units.size() ? m_units[unit].Rate : 1.0;
    const bool adding = rbNew->isChecked();

    // Only where the mode checks batches and a batch is given.
    if (m_mode.checksBatchFree && !m_line.cBatch.trimmed().isEmpty()) {
        DataQuery query(m_dm.acnDB);
        // With no matching batch row, free stays 0, so any positive quantity is refused.
        double free = 0;
        if (TdmPublic::ExecQuery(query,
                                 S("SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ?"),
                                 {LedgerSupport::idValue(m_line.batrefID)}, 1) &&
            !query.eof())
            free = query.money(0).toDouble();
        // The 1e-9 margin absorbs double rounding. For example, with free 5 a quantity of 6 is
        // refused and 5 passes.
        if (m_line.Quantity > free + 1e-9) {
            Prompt::warning(S("批号：") + m_line.cBatch + S("可用数量为:") + plainText(free) +
                            S("不足出库") + plainText(m_line.Quantity));
            return;
        }
    }
    if (m_owner) {
        // Adding clears the dialog for the next line only when the owner accepted it. A change
        // keeps the fields as they are.
        if (adding) {
            if (m_owner->AddLine(m_line))
                ClearLine();
        } else {
            m_owner->ChangeLine(m_row, m_line);
        }
    }
    pedtDuct->setFocus();
}

void TfrmComeInInput::btnDeleteClick() {
    // Every owner can delete a line, so the button deletes in every mode.
    deleteCurrentRow();
}

void TfrmComeInInput::ChooseBatch() {
    TfrmSalePrompt prompt(this);
    // Does nothing when the prompt was cancelled or returned no ID.
    if (!pickBatch(prompt, 6, m_line.ProductID, m_placeId) || prompt.SelID.isEmpty())
        return;
    m_line.batrefID = prompt.SelID;
    // The picked batch is both the line's batch reference and its source line.
    m_line.PriorSubID = prompt.SelID;
    edtBatchNo->setText(prompt.SelNo);
    cedtPrice->setText(plainText(prompt.SelPrice));
    // The batch's rate is a fraction and is shown in per cent.
    dxedtTaxRate->setText(plainText(prompt.SelTaxRate * 100));
    const QDate valid = dateOf(prompt.SelBatDate);
    if (valid.isValid())
        edtVildDate->setDate(valid);
}
