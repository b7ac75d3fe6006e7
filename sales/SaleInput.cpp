/*
 * Edits one sale line for an owner that holds the lines. InitNew sets client, warehouse and mode
 * before lines are added, and InitEdit fills the controls from an existing row. A product reaches
 * m_line either from the drop-down list, built as it opens and taken as it closes, or from a typed
 * search; both go through TakeProductRow, which sets price, rebate, pieces and units. Mode 0 hides
 * batches and pieces, while the other modes show them and ChooseBatch fills them from a picker.
 * btnYesClick checks the fields, computes cost and total, then hands m_line to the owner to add or
 * to replace.
 */
#include "sales/SaleInput.h"

#include "core/ledger/LedgerSupport.h"
#include "core/ledger/UnitRates.h"
#include "core/pickers/ProductPickers.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"
#include "sales/SaleLineRules.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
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

} // namespace

// ClearLine and SetEditMode(false) run after build because they write to controls that build
// creates.
TfrmSaleInput::TfrmSaleInput(TdmPublic& dm, SaleLineOwner* owner, QWidget* parent)
    : LineEditorDialog(dm, owner, 1, parent), m_owner(owner) {
    setWindowTitle(S("销售记录编辑"));
    m_plusGoesBack = false;
    build();
    ClearLine();
    SetEditMode(false);
}

TfrmSaleInput::~TfrmSaleInput() = default;

// Row 0 holds the key row, rows 1 to 5 the label/control pairs, row 6 the mode row and row 7 the
// buttons. pedtDuct, cbbUnit, cedtPrice and cedtNumber are placed here but not created, so they
// must exist before build runs.
void TfrmSaleInput::build() {
    auto* grid = new QGridLayout(this);
    grid->addLayout(keyRow(), 0, 0, 1, 4);

    // A typed product is looked up when the edit is left, not while typing:
    // a list dropping down at the first key took the focus, so leaving the
    // edit looked nothing up and the line kept no product, unit or price.
    pedtDuct->setTypeAhead(false);
    // Builds the list afresh at each opening: with a warehouse set, only products listed in
    // TabStoreDuct for that place, and with a prefix from openList, only keys starting with it.
    connect(pedtDuct, &DropDownEdit::popupOpening, this, [this] {
        PickerFilter filter;
        if (!m_placeId.isEmpty())
            filter.whereListed(S("ID"), S("TabStoreDuct"), S("DuctID"), S("PlaceID"),
                               LedgerSupport::idValue(m_placeId));
        if (!m_listPrefix.isEmpty())
            filter.where(keyColumn(), PickerCompare::StartsWith, m_listPrefix);
        m_products->LoadProducts(false, !m_placeId.isEmpty(), filter);
    });
    connect(pedtDuct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        // The typed text narrows only the list it opened.
        m_listPrefix.clear();
        productPicked(accepted);
    });

    // Each unit item carries its price as data (see rebuildUnits), so choosing a unit puts that
    // price in the price edit.
    connect(cbbUnit, &QComboBox::activated, this,
            [this](int index) { cedtPrice->setText(cbbUnit->itemData(index).toString()); });
    // Allows only digits and dots while typing; text such as 1.2.3 still passes, so btnYesClick
    // parses every number again.
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), this);
    dxedtTaxRate = new QDoubleSpinBox;
    dxedtTaxRate->setRange(0, 100);
    dxedtTaxRate->setDecimals(2);
    dxedtTaxRate->setSuffix(S("%"));
    cedtRebate = new QLineEdit;
    cedtRebate->setValidator(numbers);
    edtBatchNo = new QLineEdit;
    btnBatch = new QToolButton;
    btnBatch->setText(S("..."));
    connect(btnBatch, &QToolButton::clicked, this, &TfrmSaleInput::ChooseBatch);
    edtVildDate = new QLineEdit;
    cedtNumber->setValidator(numbers);
    connect(cedtNumber, &QLineEdit::textEdited, this, &TfrmSaleInput::updatePieces);
    number1 = new QLineEdit;
    number1->setValidator(numbers);

    auto row = [grid](int r, int c, const char* label, QWidget* w) {
        auto* text = new QLabel(S(label));
        grid->addWidget(text, r, c);
        grid->addWidget(w, r, c + 1);
        return text;
    };
    row(1, 0, "商品：", pedtDuct);
    row(1, 2, "单位：", cbbUnit);
    row(2, 0, "销售价：", cedtPrice);
    row(2, 2, "税率：", dxedtTaxRate);
    row(3, 0, "折扣：", cedtRebate);
    auto* batch = new QHBoxLayout;
    batch->addWidget(edtBatchNo);
    batch->addWidget(btnBatch);
    m_batchLabel = new QLabel(S("批次："));
    grid->addWidget(m_batchLabel, 3, 2);
    grid->addLayout(batch, 3, 3);
    m_dateLabel = row(4, 0, "有效期：", edtVildDate);
    m_numberLabel = row(4, 2, "数量：", cedtNumber);
    m_piecesLabel = row(5, 0, "件数：", number1);
    m_grid = grid;
    grid->addLayout(modeRow(), 6, 0, 1, 2);

    btnYes = new QPushButton(S("确定"));
    // Not auto-default, so taking the focus does not make it the dialog's default button.
    btnYes->setAutoDefault(false);
    grid->addLayout(standardButtonRow(btnYes), 7, 0, 1, 4);
    connect(btnYes, &QPushButton::clicked, this, &TfrmSaleInput::btnYesClick);
    for (QLineEdit* e : {cedtPrice, cedtRebate, edtBatchNo, edtVildDate, cedtNumber, number1})
        e->installEventFilter(this);
}

// Resets to adding (m_change false), so the next confirm calls AddLine; the mode picks the layout,
// the title and whether the batch may be typed.
void TfrmSaleInput::InitNew(const QString& clientId, const QString& placeId, int mode) {
    m_change = false;
    m_mode = mode;
    m_clientId = clientId;
    m_placeId = placeId;
    arrangeForMode(mode != 0);
    // A cash sale picks its batch like a sales bill: only from the open batches.
    edtBatchNo->setReadOnly(mode == 1 || mode == 3);
    setWindowTitle(mode == 0   ? S("定单记录编辑")
                   : mode == 2 ? S("销售退货记录编辑")
                               : S("销售记录编辑"));
    m_armed = true;
    SetEditMode(false);
}

// Shows or hides the batch, date and pieces pairs together and moves the quantity pair: in an
// order it goes to row 3, where the hidden batch pair stood; otherwise it goes to row 4, beside
// 有效期.
void TfrmSaleInput::arrangeForMode(bool batches) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtBatchNo, btnBatch, m_batchLabel, edtVildDate, m_dateLabel, number1, m_piecesLabel})
        w->setVisible(batches);
    // 数量 stands where 批次 stood when there is no batch.
    const int row = batches ? 4 : 3;
    m_grid->removeWidget(m_numberLabel);
    m_grid->removeWidget(cedtNumber);
    m_grid->addWidget(m_numberLabel, row, 2);
    m_grid->addWidget(cedtNumber, row, 3);
}

// The tax rate is stored as a fraction and shown in percent, so 0.13 shows 13. A line with a
// source (PriorSubID neither empty nor -1) keeps its product and price locked.
void TfrmSaleInput::InitEdit(int row, const tagSaleSub& line) {
    m_change = true;
    m_row = row;
    m_line = line;
    showProductText();
    rebuildUnits();
    cedtPrice->setText(plainText(line.Uprice));
    dxedtTaxRate->setValue(line.TaxRate.toDouble() * 100);
    cedtRebate->setText(plainText(line.Rebate));
    cedtNumber->setText(plainText(line.Quantity));
    number1->setText(plainText(line.Pieces));
    edtBatchNo->setText(line.cBatch);
    edtVildDate->setText(line.BatDate);
    const bool free = line.PriorSubID.trimmed().isEmpty() || line.PriorSubID == S("-1");
    pedtDuct->setEnabled(free);
    cedtPrice->setEnabled(free);
    showChangeMode(true);
}

// Keeps the previous line's specs and leaves the batch, tax rate and pieces edits as they were;
// m_row -1 means no row is being changed.
void TfrmSaleInput::ClearLine() {
    pedtDuct->setText(QString());
    cedtPrice->setText(S("0"));
    cedtRebate->setText(S("1"));
    cedtNumber->setText(S("1"));
    edtVildDate->setText(QDate::currentDate().toString(Qt::ISODate));
    const QString specs = m_line.specs;
    m_line = tagSaleSub{};
    m_line.specs = specs;
    m_typed = false;
    pedtDuct->setEnabled(true);
    cedtPrice->setEnabled(true);
    m_row = -1;
}

void TfrmSaleInput::showProductText() {
    pedtDuct->setText(nameWithSpecs(m_line.ProductName, m_line.specs));
    m_typed = false;
}

// Fills the list with one item whose data is a price. When a line is being changed, the unit and
// sell price come from its tabProduct row; otherwise, or when that read fails or finds nothing,
// the line's unit and the edit's price are used. The index falls back to 0.
void TfrmSaleInput::rebuildUnits() {
    cbbUnit->clear();
    DataQuery query(m_dm.acnDB);
    Money price = Money::parse(cedtPrice->text()).value_or(Money());
    QString unit = m_line.CUnit;
    if (m_change &&
        TdmPublic::ExecQuery(query, S("SELECT CUnit, SellPrice FROM tabProduct WHERE ID = ?"),
                             {LedgerSupport::idValue(m_line.Ductid)}, 1) &&
        !query.eof()) {
        unit = query.text(0);
        price = query.money(1);
    }
    cbbUnit->addItem(unit, plainText(price));
    cbbUnit->setCurrentIndex(std::max(0, cbbUnit->findText(m_line.CUnit)));
}

// Pieces are the quantity times GetProductRate's rate: 10 at a rate of 0.5 gives 5; text that is
// not a number counts as 0.
void TfrmSaleInput::updatePieces() {
    const double quantity = cedtNumber->text().toDouble();
    number1->setText(plainText(quantity * GetProductRate(m_dm, m_line.Ductid)));
}

// A list closed without a choice, or with no product under it, leaves the line as it was.
void TfrmSaleInput::productPicked(bool accepted) {
    if (!accepted || m_products->ID.isEmpty())
        return;
    ProductRow row{m_products->ID,       m_products->ProductName, m_products->ProductNO,
                   m_products->CUnit,    m_products->Specs,       m_products->SellPrice,
                   m_products->CostPrice};
    TakeProductRow(row, true);
}

// Price and rebate come from the product on a list pick or a new line; a typed search while
// changing a line keeps them. Returns (mode 2) never look up a rebate, and only a list pick
// recomputes pieces.
void TfrmSaleInput::TakeProductRow(const ProductRow& row, bool fromDropDown) {
    if (fromDropDown && row.id != m_line.Ductid) {
        // Another product: the old batch and source no longer apply.
        m_line.batrefID = S("-1");
        m_line.PriorSubID = S("-1");
        m_line.PriorNo.clear();
        edtBatchNo->clear();
    }
    m_line.Ductid = row.id;
    m_line.ProductName = row.name;
    m_line.ProductNO = row.number;
    m_line.CUnit = row.unit;
    m_line.specs = row.specs;
    m_line.CostPrice = row.costPrice;
    if (fromDropDown || !m_change)
        cedtPrice->setText(plainText(row.sellPrice));
    if (m_mode != 2 && (fromDropDown || !m_change))
        LookupRebate();
    if (fromDropDown)
        updatePieces();
    showProductText();
    rebuildUnits();
}

void TfrmSaleInput::SearchProduct() {
    searchTyped(Stocked::StockLines, m_placeId);
}

// The prefix must be set before showPopup, whose popupOpening handler filters by it; closedUp
// clears it again.
void TfrmSaleInput::openList(const QString& prefix) {
    m_listPrefix = prefix;
    pedtDuct->showPopup();
}

void TfrmSaleInput::takeFound(const FoundRow& row) {
    TakeProductRow(
        {row.id, row.name, row.number, row.unit, row.specs, row.sellPrice, row.costPrice}, false);
}

// Starts from a rebate of 1, which stays when no rule matches this client and product today; a
// special rule also sets its own sell price.
void TfrmSaleInput::LookupRebate() {
    cedtRebate->setText(S("1"));
    const std::optional<RebateRule> rule =
        SaleLineRules::LookupRebate(m_dm, m_clientId, m_line.Ductid, QDate::currentDate());
    if (!rule)
        return;
    cedtRebate->setText(plainText(rule->rebate));
    if (rule->kind == RebateKind::Special)
        cedtPrice->setText(plainText(rule->sellPrice));
}

// Returns (mode 2) ask the picker for another kind, and a cancelled pick changes nothing. The
// chosen ID becomes both batch reference and source line, and the batch's cost and tax rate
// replace the line's.
void TfrmSaleInput::ChooseBatch() {
    TfrmSalePrompt prompt(this);
    if (!pickBatch(prompt, m_mode == 2 ? 7 : 6, m_line.Ductid, m_placeId))
        return;
    m_line.batrefID = prompt.SelID;
    m_line.PriorSubID = prompt.SelID;
    m_line.SourceBillNo = prompt.SelText;
    m_line.CostPrice = prompt.SelPrice;
    dxedtTaxRate->setValue(prompt.SelTaxRate * 100);
    edtBatchNo->setText(prompt.SelNo);
    edtVildDate->setText(prompt.SelBatDate);
}

// Checks stop at the first failure and focus the field at fault: product, batch text outside mode
// 0, rebate, quantity, price, then pieces and date when batches show.
void TfrmSaleInput::btnYesClick() {
    if (!TextInput::checkFields(this))
        return;
    if (m_line.Ductid.isEmpty()) {
        refuse(S("请选择要销售的商品!"), pedtDuct);
        return;
    }
    if (m_mode >= 1 && edtBatchNo->text().trimmed().isEmpty()) {
        refuse(S("请选择要销售的商品的批次!"), edtBatchNo);
        return;
    }
    if (!NumberInput::parseNumber(cedtRebate->text())) {
        NumberInput::refuse(cedtRebate, S("无效的商品折扣!"));
        return;
    }
    if (!NumberInput::parseNumber(cedtNumber->text())) {
        NumberInput::refuse(cedtNumber, S("无效的销售数量!"));
        return;
    }
    if (!NumberInput::parseNumber(cedtPrice->text())) {
        NumberInput::refuse(cedtPrice, S("无效的销售价!"));
        return;
    }
    // The order hides pieces and the validity date; the other modes store them.
    const bool batches = m_mode != 0;
    // A typed lookup leaves the pieces as they were, empty in a fresh editor:
    // empty takes what a pick or a change of 数量 would have put there.
    if (batches && number1->text().trimmed().isEmpty())
        updatePieces();
    if (batches && !NumberInput::parseNumber(number1->text())) {
        NumberInput::refuse(number1, S("无效的件数!"));
        return;
    }
    // An empty validity date takes the batch's own when the line is stored.
    std::optional<QDate> validDate;
    if (batches && !edtVildDate->text().trimmed().isEmpty()) {
        validDate = NumberInput::parseDate(edtVildDate->text());
        if (!validDate) {
            NumberInput::refuse(edtVildDate, S("无效的有效期!"));
            return;
        }
    }
    // An order may hold a product only once; the row being changed may keep its own.
    if (m_mode == 0 && m_owner) {
        const int other = m_owner->FindProduct(m_line.Ductid);
        if (other >= 0 && other != m_row) {
            Prompt::show({S("系统提示"), S("已有相同的商品，请选择商品"), PromptIcon::Warning,
                          PromptButtons::YesNo});
            pedtDuct->setFocus();
            return;
        }
    }
    const Money quantity = *NumberInput::parseNumber(cedtNumber->text());
    const double rate = cbbUnit->count() > 0 ? 1.0 : 1.0;
    if (m_mode == 1 || m_mode == 3) {
        // The batch text outlives the line it was picked for (a new line keeps
        // it, a typed product keeps the line's batch): only a batch of this
        // product, picked for it, is one its stock can be judged by.
        if (!SaleLineRules::BatchOfProduct(m_dm, m_line.batrefID, m_line.Ductid)) {
            refuse(S("请选择要销售的商品的批次!"), btnBatch);
            return;
        }
        const double free = SaleLineRules::BatchFree(m_dm, m_placeId, m_line.batrefID);
        // Free stock is read at confirm time, and FitsBatch allows QtyTolerance of slack. For
        // example, with 8 free and 10 typed, the quantity edit becomes 8 and the user must confirm
        // again.
        if (!SaleLineRules::FitsBatch(rate * quantity.toDouble(), free, QtyTolerance)) {
            cedtNumber->setText(plainText(Money::fromDouble(free / rate)));
            refuse(S("此批次商品库存量不够!"), cedtNumber);
            return;
        }
    }
    m_line.Uprice = *NumberInput::parseNumber(cedtPrice->text());
    m_line.Rebate = *NumberInput::parseNumber(cedtRebate->text());
    m_line.Quantity = quantity;
    m_line.TaxRate = Money::fromDouble(dxedtTaxRate->value() / 100.0);
    // An overflow in cost or total is reported as a bad quantity, and nothing is handed to the
    // owner.
    try {
        m_line.CostMoney = SaleLineCost(m_line);
        m_line.TotMoney = SaleLineTotal(m_line);
    } catch (const MoneyOverflow&) {
        NumberInput::refuse(cedtNumber, S("无效的销售数量!"));
        return;
    }
    m_line.cBatch = edtBatchNo->text();
    // An order stores its hidden date edit as it stands, today from ClearLine unless a line filled
    // it; other modes store the parsed date in ISO form, or empty.
    m_line.BatDate = !batches    ? edtVildDate->text()
                     : validDate ? validDate->toString(Qt::ISODate)
                                 : QString();
    // Empty or invalid pieces, possible only in an order, store 0.
    m_line.Pieces = NumberInput::parseNumber(number1->text()).value_or(Money()).toDouble();
    m_line.UnitRate = rate;
    if (!m_owner)
        return;
    // A new line clears the editor only when the owner accepts it, so a refused line stays for
    // correction; a changed row leaves the editor as it is.
    if (!m_change) {
        if (m_owner->AddLine(m_line))
            ClearLine();
    } else {
        m_owner->ChangeLine(m_row, m_line);
    }
    // Focus returns to the product unless it is locked for a line with a source.
    if (pedtDuct->isEnabled())
        pedtDuct->setFocus();
}
