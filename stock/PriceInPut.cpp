/*
 * Provides the line editor of the re-pricing bill. It reuses LineEditorDialog's product edit and
 * mode buttons, but deletes the inherited unit, price and quantity controls and adds four amount
 * fields, of which only the new cost can be typed. A product reaches the line from the drop-down's
 * accepted close or from FindProduct's exact key lookup; both end in TakeProduct, which reads the
 * product and its stock into m_line and shows it. btnYesClick checks the new cost and hands m_line
 * to the owner. In new mode it adds the line and clears the editor for the next one; in change
 * mode it replaces row m_row.
 */
#include "stock/PriceInPut.h"

#include "core/pickers/ProductPickers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// Turns a UTF-8 literal into a QString, so the non-ASCII captions and the SQL text keep their
// characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// An amount as the user would type it: 5, 5.5, 5.1234.
QString editText(Money value) {
    // Four optional places match the four decimals the amount validator accepts, so a shown value
    // can be typed back without being refused.
    return DisplayFormat::format(S("0.####"), value);
}

} // namespace

TfrmPriceInPut::TfrmPriceInPut(TdmPublic& dm, PriceLineOwner* owner, QWidget* parent)
    : LineEditorDialog(dm, owner, 0, parent), m_owner(owner) {
    // The dialog does not keep itself above other windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    setWindowTitle(S("货存调价"));
    setObjectName(S("frmPriceInPut"));
    // build must come first: ClearLine and SetEditMode below use pedtProduct and the four amount
    // edits that build creates.
    build();
    // The radio switches modes from the start; there is no set-up step.
    m_armed = true;
    ClearLine();
    SetEditMode(false);
}

TfrmPriceInPut::~TfrmPriceInPut() = default;

void TfrmPriceInPut::build() {
    // A re-priced line has no unit, price or quantity of its own to type.
    delete cbbUnit;
    delete cedtPrice;
    delete cedtNumber;
    cbbUnit = nullptr;
    cedtPrice = nullptr;
    cedtNumber = nullptr;

    auto* form = new QFormLayout(this);
    keyRow()->addStretch();
    form->addRow(S("查找方式："), keyRow());

    // pedtProduct is the base class's pedtDuct under another name, so the base key handling and
    // this dialog act on one control.
    pedtProduct = pedtDuct;
    pedtProduct->setObjectName(S("pedtProduct"));
    pedtProduct->setTypeAhead(false);
    pedtProduct->setPopupSize(QSize(480, 280));
    // The product list is reloaded each time the drop-down opens, so it reflects the database at
    // that moment.
    connect(pedtProduct, &DropDownEdit::popupOpening, this,
            [this] { m_products->LoadProducts(true, false); });
    // A cancelled close or an empty choice leaves m_line as it was. An ID that is not a number
    // becomes 0 through toLongLong, and TakeProduct then finds no product.
    connect(pedtProduct, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (accepted && !m_products->ID.isEmpty())
            TakeProduct(m_products->ID.toLongLong());
    });
    pedtProduct->lineEdit()->setMaxLength(255);
    form->addRow(S("商品名称："), pedtProduct);

    // The amounts: digits and one point, four places at most.
    const QRegularExpression amountPattern(S("[0-9]*\\.?[0-9]{0,4}"));
    // Each amount edit gets this dialog as its event filter, so the key rules in eventFilter apply
    // to all four edits.
    auto amount = [this, form, &amountPattern](const char* name, const char* caption,
                                               bool readOnly) {
        auto* edit = new QLineEdit;
        edit->setObjectName(S(name));
        edit->setReadOnly(readOnly);
        edit->setAlignment(Qt::AlignRight);
        edit->setValidator(new QRegularExpressionValidator(amountPattern, edit));
        edit->installEventFilter(this);
        form->addRow(S(caption), edit);
        return edit;
    };
    // The order of these calls is the order of the form rows. Only the new cost is writable; the
    // other three fields only show what TakeProduct read.
    edtCurCost = amount("edtCurCost", "当前成本：", true);
    edtSellPrice = amount("edtSellPrice", "当前售价：", true);
    edtNewCost = amount("edtNewCost", "调节成本：", false);
    edtQuantity = amount("edtQuantity", "当前库存：", true);
    // The stock row stays in the form but is hidden; showLineValues still fills it, so the value
    // stays in the control.
    form->setRowVisible(edtQuantity, false);

    btnUp->setObjectName(S("btnUp"));
    btnDown->setObjectName(S("btnDown"));
    modeRow()->addStretch();
    modeRow()->addWidget(btnUp);
    modeRow()->addWidget(btnDown);
    form->addRow(modeRow());

    auto* buttons = new QDialogButtonBox;
    // btnDelete and btnClose come from the base dialog; only the confirm button is created here.
    buttons->addButton(btnDelete, QDialogButtonBox::ResetRole);
    btnYes = buttons->addButton(S("确定(&S)"), QDialogButtonBox::ActionRole);
    buttons->addButton(btnClose, QDialogButtonBox::RejectRole);
    // Without auto-default, Enter pressed in a field is not taken as a press of confirm; Enter is
    // left to the focus moving.
    btnYes->setAutoDefault(false);
    form->addRow(buttons);
    connect(btnYes, &QPushButton::clicked, this, &TfrmPriceInPut::btnYesClick);
}

// Change mode is entered only when it is asked for, there is an owner, and the owner has at least
// one line; otherwise the base switches to new mode. The row shown is the owner's current line
// clamped into range: with 3 lines, a current line of 5 shows row 2 and -1 shows row 0.
void TfrmPriceInPut::SetEditMode(bool change) {
    if (!change || !m_owner || m_owner->LineCount() == 0) {
        LineEditorDialog::SetEditMode(false);
    } else {
        showChangeMode(true);
        m_change = true;
        // "修改" shows the bill's current line.
        showRow(std::clamp(m_owner->CurrentLine(), 0, m_owner->LineCount() - 1));
    }
    // A changed line keeps its product: only its new cost is the user's.
    pedtProduct->setEnabled(!m_change);
}

// Copies the line so that the confirm press writes it back to the same row with its product
// unchanged; only its new cost can be edited.
void TfrmPriceInPut::InitEdit(int index, const tabRecPriceControl& line) {
    m_row = index;
    m_line = line;
    m_change = true;
    showChangeMode(true);
    pedtProduct->setEnabled(false);
    showLineValues();
}

void TfrmPriceInPut::showLineValues() {
    pedtProduct->setText(m_line.ProductName);
    edtCurCost->setText(editText(m_line.CurCost));
    edtSellPrice->setText(editText(m_line.SellPrice));
    edtNewCost->setText(editText(m_line.NewCost));
    edtQuantity->setText(editText(m_line.Quantity));
    // The product text now comes from the line, not from the keyboard.
    m_typed = false;
}

void TfrmPriceInPut::ClearLine() {
    // Resets every field of the line, including those no control shows, such as the product ID,
    // number and unit.
    m_line = tabRecPriceControl{};
    pedtProduct->setText(QString());
    for (QLineEdit* edit : {edtCurCost, edtSellPrice, edtNewCost, edtQuantity})
        edit->clear();
    m_typed = false;
}

// COALESCE turns a missing price into 0. The LEFT JOIN with COALESCE gives stock 0 to a product
// that has no tabDuctValue row. Returns false, leaving m_line unchanged, when the query fails or
// no row matches.
bool TfrmPriceInPut::TakeProduct(qint64 productId) {
    DataQuery query(m_dm.acnDB);
    // The quantity on hand is the running one the cost settling divides by.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT p.ID, p.ProductNO, p.ProductName, p.specs, p.CUnit, "
                                "COALESCE(p.CostPrice, 0), COALESCE(p.SellPrice, 0), "
                                "COALESCE(v.SNumber, 0) FROM tabProduct p LEFT JOIN tabDuctValue "
                                "v ON v.ProductID = p.ID WHERE p.ID = ?"),
                              {productId}, 1) ||
        query.eof())
        return false;
    // The column indexes follow the order of the SELECT list.
    m_line.ProductID = query.integer(0);
    m_line.ProductNo = query.text(1);
    m_line.ProductName = query.text(2);
    m_line.Specs = query.text(3);
    m_line.Unit = query.text(4);
    m_line.CurCost = query.money(5);
    m_line.SellPrice = query.money(6);
    m_line.Quantity = query.money(7);
    // Confirming without typing keeps the cost as it is: a current cost of 12.5 shows 12.5 as the
    // new cost.
    m_line.NewCost = m_line.CurCost;
    showLineValues();
    return true;
}

void TfrmPriceInPut::FindProduct() {
    m_typed = false;
    const QString typed = pedtProduct->text().trimmed();
    if (typed.isEmpty())
        return;
    // PostgreSQL refuses a NUL in the bound text: refused here alike on both.
    if (!TextInput::checkText(pedtProduct->lineEdit(), typed, false))
        return;
    // Only a product whose key is exactly the text is taken; the column is
    // named by this code, the text is bound.
    DataQuery query(m_dm.acnDB);
    // LIMIT 2 is enough to tell a single match from several.
    QList<qint64> hits;
    if (TdmPublic::ExecQuery(query,
                             S("SELECT ID FROM tabProduct WHERE ") + keyColumn() +
                                 S(" = ? ORDER BY ID LIMIT 2"),
                             {typed}, 1))
        for (; !query.eof(); query.next())
            hits << query.int64(0);
    // The query is closed before TakeProduct opens its own query on the same connection.
    query.close();
    // Only one hit that TakeProduct can read ends the lookup. No hit, two hits (for example two
    // products with the same key text) or a failed read all open the drop-down instead.
    if (hits.size() == 1 && TakeProduct(hits.first()))
        return;
    pedtProduct->showPopup();
}

// The steps run in order: the field check, then a product, then a valid new cost. Each failure
// returns and leaves the typed values in place.
void TfrmPriceInPut::btnYesClick() {
    if (!TextInput::checkFields(this))
        return;
    if (m_line.ProductID <= 0) {
        pedtProduct->lineEdit()->setFocus();
        return;
    }
    const std::optional<Money> cost = NumberInput::take(edtNewCost, S("调价不合法"));
    if (!cost)
        return;
    m_line.NewCost = *cost;
    // Without an owner the new cost is kept in m_line, but no line is added or changed.
    if (!m_owner)
        return;
    if (!m_change) {
        // After an add, the editor is cleared and focus returns to the product, ready for the next
        // line.
        m_owner->AddLine(m_line);
        ClearLine();
        pedtProduct->lineEdit()->setFocus();
        return;
    }
    // If the bill refuses the change, the dialog stays in change mode with the typed values.
    if (m_owner->ChangeLine(m_row, m_line))
        SetEditMode(false);
}

// Applies to every watched widget except the product's own line edit. Return, Enter, Plus and
// Backspace pass through, as do keys that carry no text, such as the arrows. Any other key whose
// text holds a character that is not a digit or a point is swallowed: typing "a" returns true and
// never reaches the edit, while "7" goes on to the validator.
bool TfrmPriceInPut::eventFilter(QObject* watched, QEvent* event) {
    // The amounts take digits, the point and Backspace only; Enter and "+"
    // move the focus as in every line editor.
    if (event->type() == QEvent::KeyPress && qobject_cast<QWidget*>(watched) &&
        watched != pedtProduct->lineEdit()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool moves = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                           key->key() == Qt::Key_Plus || key->key() == Qt::Key_Backspace;
        if (!moves && !key->text().isEmpty())
            for (const QChar c : key->text())
                if (!c.isDigit() && c != QLatin1Char('.'))
                    return true;
    }
    // Keys that pass still reach the base filter, which handles the focus keys.
    return LineEditorDialog::eventFilter(watched, event);
}
