/*
 * Provides the line editor for the component lines of the assembly bill. InitNew fixes the
 * warehouse, and products are offered only from it: through the drop-down (loadDropDown filters
 * it, productPicked takes the choice) or through typed lookup (FindProduct calls the base
 * searchTyped, which ends in takeFound or openList). Every path ends in TakeProduct, which fills
 * m_line and a one-entry unit list priced at the product's cost. m_picked records whether m_line's
 * product still matches the product field; typing into the field clears it, and btnYesClick then
 * refuses. Confirming computes the amount and adds or changes the owner's line.
 */
#include "stock/RecPrdtInput.h"

#include "core/ledger/LedgerSupport.h"
#include "core/pickers/ProductPickers.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TfrmRecPrdtInput::TfrmRecPrdtInput(TdmPublic& dm, RecPrdtLineOwner* owner, QWidget* parent)
    : LineEditorDialog(dm, owner, 0, parent), m_owner(owner) {
    setWindowTitle(S("组装记录编辑"));
    setObjectName(S("frmRecPrdtInput"));
    build();
    // The warehouse list must be filled before InitNew and InitEdit look the bill's warehouse up
    // in it by ID.
    loadPlaces();
    ClearLine();
    SetEditMode(false);
}

TfrmRecPrdtInput::~TfrmRecPrdtInput() = default;

void TfrmRecPrdtInput::build() {
    auto* grid = new QGridLayout(this);
    grid->addLayout(keyRow(), 0, 0, 1, 4);

    cbPlace = new QComboBox;
    cbPlace->setObjectName(S("cbPlace"));
    connect(pedtDuct, &DropDownEdit::popupOpening, this, &TfrmRecPrdtInput::loadDropDown);
    connect(pedtDuct, &DropDownEdit::closedUp, this, &TfrmRecPrdtInput::productPicked);
    // activated fires only when the user chooses an entry, so the list rebuilt in TakeProduct and
    // InitEdit does not overwrite the price. Each entry's data is its price as text.
    connect(cbbUnit, &QComboBox::activated, this, [this](int index) {
        cedtPrice->setText(cbbUnit->itemData(index).toString());
        m_line.CUnit = cbbUnit->itemText(index);
    });
    // The unit price accepts up to six decimals.
    cedtPrice->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9]*\\.?[0-9]{0,6}")), cedtPrice));
    // Digits, "." and backspace only; the confirmation checks the rest.
    cedtNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(S("[0-9.]*")), cedtNumber));

    // Puts the label in column 0 and lets the control span columns 1 to 3.
    auto row = [grid](int r, const char* label, QWidget* w) {
        grid->addWidget(new QLabel(S(label)), r, 0);
        grid->addWidget(w, r, 1, 1, 3);
    };
    row(1, "仓库：", cbPlace);
    row(2, "商品：", pedtDuct);
    row(3, "单位：", cbbUnit);
    row(4, "单价：", cedtPrice);
    row(5, "数量：", cedtNumber);

    auto* buttons = new QHBoxLayout;
    btnYes = new QPushButton(S("确定(&S)"));
    btnYes->setAutoDefault(false);
    buttons->addWidget(btnUp);
    buttons->addWidget(btnDown);
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnClose);
    // The buttons go in row 6 and the mode row with the delete button in row 7, below the five
    // field rows.
    grid->addLayout(buttons, 6, 0, 1, 4);

    QHBoxLayout* modes = modeRow();
    modes->addStretch();
    modes->addWidget(btnDelete);
    grid->addLayout(modes, 7, 0, 1, 4);
    connect(btnYes, &QPushButton::clicked, this, &TfrmRecPrdtInput::btnYesClick);
    // Keys in these four controls pass through the eventFilter override below, which hands them on
    // to the base filter.
    for (QWidget* w : {static_cast<QWidget*>(cbPlace), static_cast<QWidget*>(cbbUnit),
                       static_cast<QWidget*>(cedtPrice), static_cast<QWidget*>(cedtNumber)})
        w->installEventFilter(this);
}

void TfrmRecPrdtInput::loadPlaces() {
    // Blocked signals keep the clear and refill of the list from reporting index changes.
    const QSignalBlocker block(cbPlace);
    cbPlace->clear();
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            cbPlace->addItem(query.text(1), query.text(0));
}

// The prefix is cleared so that the first drop-down shows the whole warehouse. If placeId is not
// in the list, findData gives -1 and no warehouse is shown as chosen. The list is disabled, so the
// warehouse cannot change for this bill.
void TfrmRecPrdtInput::InitNew(int kind, const QString& placeId) {
    Q_UNUSED(kind); // the assembly bill is the only kind there is
    setWindowTitle(S("组装记录编辑"));
    m_placeId = placeId;
    m_prefix.clear();
    cbPlace->setCurrentIndex(cbPlace->findData(placeId));
    cbPlace->setEnabled(false);
    m_armed = true;
    SetEditMode(false);
}

void TfrmRecPrdtInput::InitEdit(int row, const tagRecPrdt& line) {
    m_change = true;
    // The line already carries its product, so it can be confirmed without a new pick.
    m_picked = true;
    m_row = row;
    m_line = line;
    // A line without a warehouse of its own takes the bill's warehouse.
    cbPlace->setCurrentIndex(cbPlace->findData(line.PlaceID.isEmpty() ? m_placeId : line.PlaceID));
    pedtDuct->setText(line.ProductName);
    m_typed = false;
    // The unit list holds the product's base unit at its current cost price.
    Money price = line.Uprice;
    DataQuery query(m_dm.acnDB);
    QString unit = line.CUnit;
    // If the product cannot be read, the list falls back to the line's own unit and unit price.
    if (TdmPublic::ExecQuery(query, S("SELECT CUnit, CostPrice FROM tabProduct WHERE ID = ?"),
                             {LedgerSupport::idValue(line.ProductID)}, 1) &&
        !query.eof()) {
        unit = query.text(0);
        price = query.money(1);
    }
    cbbUnit->clear();
    cbbUnit->addItem(unit, plainText(price));
    // When the line's unit is not the base unit, findText gives -1 and the only entry, index 0, is
    // chosen. The price edit still shows the line's own unit price.
    cbbUnit->setCurrentIndex(std::max(0, cbbUnit->findText(line.CUnit)));
    cedtPrice->setText(plainText(line.Uprice));
    // The quantity is stored as a double and is passed through Money only for formatting.
    cedtNumber->setText(plainText(Money::fromDouble(line.Quantity)));
    showChangeMode(true);
}

void TfrmRecPrdtInput::ClearLine() {
    pedtDuct->setText(QString());
    cedtPrice->setText(S("0"));
    cedtNumber->setText(S("0"));
    cbbUnit->clear();
    m_line = tagRecPrdt{};
    m_picked = false;
    m_typed = false;
    // -1 means no row is being edited.
    m_row = -1;
}

// Without a warehouse nothing is loaded. The filter keeps products whose ID is listed in
// tabStorage for this PlaceID and, when a prefix was typed, whose key column starts with it.
void TfrmRecPrdtInput::loadDropDown() {
    if (m_placeId.isEmpty())
        return;
    PickerFilter filter;
    filter.whereListed(S("ID"), S("tabStorage"), S("ProductID"), S("PlaceID"),
                       LedgerSupport::idValue(m_placeId));
    if (!m_prefix.isEmpty())
        filter.where(keyColumn(), PickerCompare::StartsWith, m_prefix);
    m_products->LoadProducts(true, true, filter);
}

void TfrmRecPrdtInput::productPicked(bool accepted) {
    if (!accepted || m_products->ID.isEmpty())
        return;
    TakeProduct(m_products->ID, m_products->ProductNO, m_products->ProductName, m_products->Specs,
                m_products->CUnit, m_products->CostPrice);
}

// The unit price starts at the cost price. rebuildUnits reads m_line.CUnit, so it must run after
// the unit is stored.
void TfrmRecPrdtInput::TakeProduct(const QString& id, const QString& number, const QString& name,
                                   const QString& specs, const QString& unit, Money costPrice) {
    m_line.ProductID = id;
    m_line.ProductNO = number;
    m_line.ProductName = name;
    m_line.specs = specs;
    m_line.CUnit = unit;
    m_line.Uprice = costPrice;
    pedtDuct->setText(name);
    cedtPrice->setText(plainText(costPrice));
    rebuildUnits(costPrice);
    m_picked = true;
    m_typed = false;
}

// The list always holds exactly one entry, the line's unit, at the given price.
void TfrmRecPrdtInput::rebuildUnits(Money price) {
    cbbUnit->clear();
    cbbUnit->addItem(m_line.CUnit, plainText(price));
    cbbUnit->setCurrentIndex(0);
}

void TfrmRecPrdtInput::FindProduct() {
    m_typed = false;
    // Only the products the warehouse keeps.
    if (!m_placeId.isEmpty())
        searchTyped(Stocked::StorageRow, m_placeId);
}

void TfrmRecPrdtInput::takeFound(const FoundRow& row) {
    TakeProduct(row.id, row.number, row.name, row.specs, row.unit, row.costPrice);
}

void TfrmRecPrdtInput::openList(const QString& prefix) {
    // None: the whole warehouse drops down; several: the ones that start so.
    m_prefix = prefix;
    pedtDuct->showPopup();
}

// Checks the fields, then the product, then the quantity, then the price; each refusal returns and
// leaves the dialog as it is. The amount is the price times the quantity: 2.5 × 4 gives 10. A
// product that overflows Money is refused on the quantity edit. The line takes the bill's
// warehouse ID, not the combo's data, and the combo's text as the place name.
void TfrmRecPrdtInput::btnYesClick() {
    if (!TextInput::checkFields(this))
        return;
    if (!m_picked || m_line.ProductID.isEmpty()) {
        Prompt::warning(S("请选择要入库的商品!"));
        pedtDuct->setFocus();
        return;
    }
    const std::optional<Money> quantity = NumberInput::take(cedtNumber, S("无效的数量!"));
    if (!quantity)
        return;
    const std::optional<Money> price = NumberInput::take(cedtPrice, S("无效的单价!"));
    if (!price)
        return;
    m_line.Uprice = *price;
    m_line.Quantity = quantity->toDouble();
    try {
        m_line.Amount = m_line.Uprice.times(m_line.Quantity);
    } catch (const MoneyOverflow&) {
        NumberInput::refuse(cedtNumber, S("无效的数量!"));
        return;
    }
    m_line.PlaceID = m_placeId;
    m_line.PlaceName = cbPlace->currentText();
    if (m_owner) {
        if (!m_change) {
            m_owner->AddLine(m_line);
            ClearLine();
        } else {
            m_owner->ChangeLine(m_row, m_line);
            SetEditMode(false);
        }
    }
    // Focus goes back to the first field the user can still change.
    if (cbPlace->isEnabled())
        cbPlace->setFocus();
    else
        pedtDuct->setFocus();
}

// Any key that carries text, other than Return or Enter, clears m_picked. After picking a product,
// typing "x" makes the next confirm ask for a product again. Keys without text, such as the
// arrows, keep the pick.
bool TfrmRecPrdtInput::eventFilter(QObject* watched, QEvent* event) {
    // Typing into the product field drops the product taken before.
    if (event->type() == QEvent::KeyPress && watched == pedtDuct->lineEdit()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && !key->text().isEmpty())
            m_picked = false;
    }
    return LineEditorDialog::eventFilter(watched, event);
}
