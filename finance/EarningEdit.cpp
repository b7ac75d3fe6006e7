/*
 * Builds the drop-down tree of types and the line editor for income and expense lines.
 * EarningTypeTree keeps the node last taken in m_code and m_name. The editor reads those when the
 * drop-down closes with a choice, or matches typed text against the same tree when the field is
 * left. InitEdit must run first: it loads the types of one kind and sets new or change mode, and
 * SetLine then shows an existing line. OK checks the type and amount and hands the line to the
 * EarningLineOwner given through SetOwner, which stores and shows the lines; Delete removes line
 * m_index there and closes.
 */
#include "finance/EarningEdit.h"

#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/NumberInput.h"
#include "core/widgets/TextInput.h"
#include "finance/EarningTypes.h"
#include "finance/OtherEarningRules.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace EarningTypes;

namespace {

// Turns UTF-8 literals such as the Chinese captions into QString.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

EarningTypeTree::EarningTypeTree(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tvExpense = new QTreeWidget;
    tvExpense->setObjectName(S("tvExpense"));
    tvExpense->setHeaderHidden(true);
    layout->addWidget(tvExpense);
    // A click takes the node and closes the popup as accepted, which reaches the editor's closedUp
    // handler.
    connect(tvExpense, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        choose(item);
        ClosePopupForm(tvExpense, true);
    });
    tvExpense->installEventFilter(this);
}

void EarningTypeTree::choose(QTreeWidgetItem* item) {
    // A null or top-level node clears both, so picking the root leaves no type and OK refuses the
    // line.
    if (!item || !item->parent()) {
        m_code.clear();
        m_name.clear();
        return;
    }
    const EarningTypeRow row = RowOf(item);
    m_code = row.ID;
    m_name = row.EarningName;
}

QAbstractItemView* EarningTypeTree::listView() const {
    return tvExpense;
}

// Returns false when no node is current and leaves the last choice as it was; a current top-level
// node clears the choice and still counts as taken.
bool EarningTypeTree::takeCurrent() {
    if (!tvExpense->currentItem())
        return false;
    choose(tvExpense->currentItem());
    return true;
}

TFrmEarningEdit::TFrmEarningEdit(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setWindowTitle(S("其他收支编辑"));
    setObjectName(S("FrmEarningEdit"));
    auto* grid = new QGridLayout(this);

    cbbType = new DropDownEdit;
    cbbType->setObjectName(S("cbbType"));
    cbbType->setTypeAhead(false);
    types = new EarningTypeTree(this);
    cbbType->setPicker(types);
    cbbType->setPopupSize(QSize(260, 300));
    // Only an accepted close sets the type; a close without a choice keeps the type already
    // chosen.
    connect(cbbType, &DropDownEdit::closedUp, this, [this](bool accepted) {
        if (accepted)
            setType(types->chosenCode(), types->chosenText());
    });
    // Matching runs only when the field is left with the popup shut, not while the user is picking
    // in it.
    connect(cbbType->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!cbbType->isPopupVisible())
            MatchTypedType();
    });

    dxMoney = new QLineEdit;
    dxMoney->setObjectName(S("dxMoney"));
    dxMoney->setMaxLength(20);
    moAbout = new QLineEdit;
    moAbout->setObjectName(S("moAbout"));
    moAbout->setMaxLength(50);

    auto* modes = new QGroupBox(S("选择模式："));
    modes->setObjectName(S("rgSelMode"));
    auto* modeRow = new QHBoxLayout(modes);
    rbNew = new QRadioButton(S("新增"));
    rbChange = new QRadioButton(S("修改"));
    modeRow->addWidget(rbNew);
    modeRow->addWidget(rbChange);
    auto* group = new QButtonGroup(this);
    group->addButton(rbNew);
    group->addButton(rbChange);
    rbNew->setChecked(true);
    // Delete is enabled only in change mode, and the toggle keeps it in step when the mode flips.
    connect(rbChange, &QRadioButton::toggled, this, [this] { updateButtons(); });

    grid->addWidget(new QLabel(S("收支类别：")), 0, 0);
    grid->addWidget(cbbType, 0, 1);
    grid->addWidget(new QLabel(S("金    额：")), 1, 0);
    grid->addWidget(dxMoney, 1, 1);
    grid->addWidget(new QLabel(S("摘    要：")), 2, 0);
    grid->addWidget(moAbout, 2, 1);
    grid->addWidget(modes, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(S("确定(&S)"));
    btnOk->setObjectName(S("btnOk"));
    btnDelete = new QPushButton(S("删除(&D)"));
    btnDelete->setObjectName(S("btnDelete"));
    btnClose = new QPushButton(S("关闭(&C)"));
    btnClose->setObjectName(S("btnClose"));
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &TFrmEarningEdit::btnOkClick);
    connect(btnDelete, &QPushButton::clicked, this, &TFrmEarningEdit::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

void TFrmEarningEdit::SetOwner(EarningLineOwner* owner) {
    m_owner = owner;
}

void TFrmEarningEdit::InitEdit(bool isNew, int kind, int index) {
    m_isNew = isNew;
    m_index = index;
    // Cleared so an amount text left from an earlier line cannot be taken as this line's exact
    // amount.
    m_shownText.clear();
    QTreeWidget* tree = types->tree();
    // With kind as IncomeFlag or ExpenseFlag the tree holds only the root rows and that kind; any
    // other value lists every type.
    FillTree(tree, LoadTypes(m_dm, kind));
    if (QTreeWidgetItem* first = tree->topLevelItem(0)) {
        tree->setCurrentItem(first);
        first->setExpanded(true);
        // The iterator starts at the first top-level node and walks every node after it, so the
        // whole tree opens.
        for (QTreeWidgetItemIterator it(first); *it; ++it)
            (*it)->setExpanded(true);
    }
    // A new line names no line to change.
    rbChange->setEnabled(!isNew);
    (isNew ? rbNew : rbChange)->setChecked(true);
    updateButtons();
}

void TFrmEarningEdit::SetLine(const QString& typeId, const QString& typeName, Money amount,
                              const QString& remark) {
    setType(typeId, typeName);
    m_shownAmount = amount;
    m_shownText = DisplayFormat::format(MoneyFormat, amount);
    dxMoney->setText(m_shownText);
    moAbout->setText(remark);
}

// An unchanged field returns the stored amount with its full cents; otherwise the text, trimmed
// and without the currency sign, is parsed as whole cents or as a plain number as the owner asks,
// and as a number when there is no owner. Either sign is accepted.
std::optional<Money> TFrmEarningEdit::typedAmount() const {
    if (!m_shownText.isEmpty() && dxMoney->text() == m_shownText)
        return m_shownAmount;
    // The shown form ("￥1,234.50") may be typed back.
    QString typed = dxMoney->text().trimmed();
    typed.remove(S("￥"));
    return m_owner && m_owner->takesWholeCents()
               ? NumberInput::parseCents(typed, NumberInput::Sign::Any)
               : NumberInput::parseNumber(typed, NumberInput::Sign::Any);
}

bool TFrmEarningEdit::changeMode() const {
    return rbChange->isChecked();
}

void TFrmEarningEdit::setType(const QString& code, const QString& name) {
    m_typeId = code;
    m_typeName = name;
    cbbType->setText(name);
}

void TFrmEarningEdit::updateButtons() {
    btnDelete->setEnabled(changeMode());
}

// Text equal to the current type's name keeps that type by its code; any other text is looked up
// as a code, so typing "001002" selects that node and the field then shows its name.
void TFrmEarningEdit::MatchTypedType() {
    QTreeWidget* tree = types->tree();
    const QString typed = cbbType->text().trimmed();
    // The field shows the chosen type's name; anything else typed is read as a code.
    QTreeWidgetItem* found = !m_typeId.isEmpty() && typed == m_typeName ? FindType(tree, m_typeId)
                                                                        : FindType(tree, typed);
    if (found) {
        const EarningTypeRow row = RowOf(found);
        setType(row.ID, row.EarningName);
        return;
    }
    // No match clears the type so OK refuses, and opens the picker if the dialog is shown;
    // FindType skips top-level nodes, so a root code never matches.
    m_typeId.clear();
    m_typeName.clear();
    if (isVisible())
        cbbType->showPopup();
}

// Checks run in order and stop at the first failure, with focus on the field at fault: the field
// rules, a chosen type, a readable amount, then a nonzero amount.
void TFrmEarningEdit::btnOkClick() {
    if (!TextInput::checkFields(this))
        return;
    if (m_typeId.isEmpty()) {
        Prompt::information(OtherEarningText::NoType);
        cbbType->lineEdit()->setFocus();
        return;
    }
    const std::optional<Money> typed = typedAmount();
    if (!typed) {
        NumberInput::refuse(dxMoney, S("无效的金额!"));
        return;
    }
    const Money amount = *typed;
    if (amount.isZero()) {
        Prompt::information(OtherEarningText::ZeroAmount);
        dxMoney->setFocus();
        return;
    }
    // Without an owner the checks still run but nothing is stored.
    if (!m_owner)
        return;
    // Change mode rewrites line m_index; add mode appends a new line and clears amount and remark
    // but keeps the type, ready for the next line of the same type.
    if (changeMode()) {
        m_owner->ChangeLine(m_index, LineState::Changed, amount, moAbout->text(), m_typeId);
    } else {
        m_owner->AddLine(LineState::New, m_typeId, amount, moAbout->text());
        m_shownText.clear();
        dxMoney->clear();
        moAbout->clear();
    }
    // The owner redraws its lines, and focus goes back to the type field while the dialog stays
    // open.
    m_owner->ShowLines();
    cbbType->lineEdit()->setFocus();
}

// Works only in change mode with an owner: removes line m_index there and closes the dialog as
// accepted.
void TFrmEarningEdit::btnDeleteClick() {
    if (!changeMode() || !m_owner)
        return;
    m_owner->DeleteLine(m_index);
    accept();
}
