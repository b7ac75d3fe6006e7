/*
 * A dialog for one bill-of-materials line: a material picked from a product drop-down and a whole
 * quantity. InitNew and InitEdit set the mode. TakeProduct, reached from the drop-down or from a
 * search result, fills m_line and marks it picked, and typing into the product field clears that
 * mark. On OK the line is checked and handed to the owner through AddLine or ChangeLine, chosen by
 * m_change. The form is then cleared and reset to new-line mode, so the dialog stays open for
 * another line even after an edit.
 */
#include "production/MaterialInput.h"

#include "core/pickers/ProductPickers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Turns UTF-8 literals into QString so the Chinese captions keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TfrmMaterialInput::TfrmMaterialInput(TdmPublic& dm, MaterialLineOwner* owner, QWidget* parent)
    : LineEditorDialog(dm, owner, 0, parent), m_owner(owner) {
    setObjectName(S("frmMaterialInput"));
    auto* grid = new QGridLayout(this);
    grid->addLayout(keyRow(), 0, 0, 1, 4);
    pedtDuct->setObjectName(S("dpeMName"));
    cedtNumber->setObjectName(S("dceNumber"));
    connect(pedtDuct, &DropDownEdit::popupOpening, this, &TfrmMaterialInput::loadDropDown);
    // Only an accepted close with a product ID changes the line; a cancelled popup or an empty
    // choice leaves both m_line and the text untouched.
    connect(pedtDuct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (accepted && !m_products->ID.isEmpty())
            TakeProduct(m_products->ID, m_products->ProductNO, m_products->ProductName,
                        m_products->Specs, m_products->CUnit);
    });
    grid->addWidget(new QLabel(S("物料名称：")), 1, 0);
    grid->addWidget(pedtDuct, 1, 1, 1, 3);
    grid->addWidget(new QLabel(S("数    量：")), 2, 0);
    grid->addWidget(cedtNumber, 2, 1, 1, 3);
    // A material has no price or unit of its own here.
    cbbUnit->hide();
    cedtPrice->hide();
    btnUp->hide();
    btnDown->hide();
    btnDelete->hide();
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(S("确定(&S)"));
    btnOk->setObjectName(S("btnOk"));
    // Keeps this button from becoming the dialog's default, so Return in a field does not press
    // it.
    btnOk->setAutoDefault(false);
    btnClose->setText(S("关闭(&C)"));
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    grid->addLayout(buttons, 3, 0, 1, 4);
    connect(btnOk, &QPushButton::clicked, this, &TfrmMaterialInput::btnOkClick);
    cedtNumber->installEventFilter(this);
    ClearLine();
    InitNew();
}

void TfrmMaterialInput::InitNew() {
    setWindowTitle(S("新增明细"));
    m_change = false;
    m_row = -1;
    // Clearing the prefix makes the next list open unfiltered unless openList sets a new one.
    m_prefix.clear();
}

void TfrmMaterialInput::InitEdit(int row, const tagRecPrdt& line) {
    setWindowTitle(S("修改明细"));
    m_change = true;
    m_row = row;
    m_line = line;
    // An existing line that has a product counts as picked, so OK works without reopening the
    // list.
    m_picked = !line.ProductID.isEmpty();
    m_typed = false;
    pedtDuct->setText(nameWithSpecs(line.ProductName, line.specs));
    cedtNumber->setText(plainText(line.Quantity));
}

void TfrmMaterialInput::ClearLine() {
    pedtDuct->setText(QString());
    cedtNumber->setText(S("0"));
    // Resets every field of the line, including the product ID that btnOkClick requires.
    m_line = tagRecPrdt{};
    m_picked = false;
    m_typed = false;
}

void TfrmMaterialInput::loadDropDown() {
    PickerFilter filter;
    // openList stores the prefix; the list then shows only products whose key column starts with
    // it.
    if (!m_prefix.isEmpty())
        filter.where(keyColumn(), PickerCompare::StartsWith, m_prefix);
    m_products->LoadProducts(true, false, filter);
}

void TfrmMaterialInput::TakeProduct(const QString& id, const QString& number, const QString& name,
                                    const QString& specs, const QString& unit) {
    m_line.ProductID = id;
    m_line.ProductNO = number;
    m_line.ProductName = name;
    m_line.specs = specs;
    m_line.CUnit = unit;
    pedtDuct->setText(nameWithSpecs(name, specs));
    m_picked = true;
    m_typed = false;
}

// Results from a typed search go through the same path as a drop-down choice.
void TfrmMaterialInput::takeFound(const FoundRow& row) {
    TakeProduct(row.id, row.number, row.name, row.specs, row.unit);
}

void TfrmMaterialInput::lookupTyped() {
    m_typed = false;
    searchTyped(Stocked::Anywhere, QString());
}

void TfrmMaterialInput::openList(const QString& prefix) {
    // The prefix must be stored before showPopup, because showing the popup emits popupOpening,
    // which runs loadDropDown and reads it.
    m_prefix = prefix;
    pedtDuct->showPopup();
}

void TfrmMaterialInput::btnOkClick() {
    if (!TextInput::checkFields(this))
        return;
    // Both tests are needed: m_picked catches text typed after a choice, and the ID catches a
    // choice that was never made.
    if (!m_picked || m_line.ProductID.isEmpty()) {
        Prompt::warning(S("请选择商品名称!"));
        pedtDuct->setFocus();
        return;
    }
    // One piece takes a whole number of each material, at least one.
    const std::optional<int> quantity = NumberInput::parseWhole(cedtNumber->text(), 1, 999999999);
    if (!quantity) {
        NumberInput::refuse(cedtNumber, S("数量为非法数值！"));
        return;
    }
    m_line.Quantity = *quantity;
    // With no owner the line is dropped, but the form is still cleared below.
    if (m_owner) {
        if (m_change)
            m_owner->ChangeLine(m_row, m_line);
        else
            m_owner->AddLine(m_line);
    }
    // The dialog stays for the next line.
    ClearLine();
    InitNew();
    pedtDuct->setFocus();
}

bool TfrmMaterialInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == pedtDuct->lineEdit()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Any key that produces text, other than Return or Enter, means the product text was
        // retyped, so the earlier choice no longer counts; arrows and other keys without text keep
        // it.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && !key->text().isEmpty())
            m_picked = false;
    }
    // Every event still reaches the base filter, which may handle its own keys.
    return LineEditorDialog::eventFilter(watched, event);
}
