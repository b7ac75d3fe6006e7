/*
 * Shows and edits the tree of income and expense types, and holds the dialog that adds or changes
 * one type. TFrmEarningType reads the rows through the EarningTypes functions, builds the tree,
 * and for Add and Modify opens TfrmEarningType_edit, which checks the entry with CheckTypeEdit
 * before closing with OK. The window changes a node only after the database call has succeeded, so
 * the tree follows the stored rows. Each node carries its row in item data, read back with RowOf
 * and rewritten with SetRow.
 */
#include "finance/EarningType.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/TextInput.h"
#include "finance/EarningTypes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace EarningTypes;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The right that lets a viewer add and delete types.
constexpr int TypeEditRight = 207;

} // namespace

TFrmEarningType::TFrmEarningType(QWidget* parent) : QDialog(parent), m_dm(*dmPublic) {
    setWindowTitle(S("收入支出类别"));
    setObjectName(S("FrmEarningType"));
    resize(420, 480);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    spbtnSelect = new QPushButton(S("编辑(&E) ↓"));
    spbtnSelect->setObjectName(S("spbtnSelect"));
    bar->addWidget(spbtnSelect);
    bar->addStretch(1);
    layout->addLayout(bar);

    tvType = new QTreeWidget;
    tvType->setObjectName(S("tvType"));
    tvType->setHeaderHidden(true);
    tvType->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tvType, 1);
    auto* pattern = new QLabel(CodePattern);
    pattern->setObjectName(S("lblPattern"));
    layout->addWidget(pattern);

    m_menu = new QMenu(this);
    m_add = m_menu->addAction(S("添加"), this, &TFrmEarningType::AddType);
    m_modify = m_menu->addAction(S("修改"), this, &TFrmEarningType::ModifyType);
    m_delete = m_menu->addAction(S("删除"), this, &TFrmEarningType::DeleteType);
    m_menu->addSeparator();
    m_menu->addAction(S("展开全部"), this, &TFrmEarningType::ExpandAll);
    m_menu->addAction(S("只显示第一节"), this, &TFrmEarningType::CollapseAll);
    // The menu opens just below the button, and at the click point when asked for as the tree's
    // context menu.
    connect(spbtnSelect, &QPushButton::clicked, this,
            [this] { m_menu->popup(spbtnSelect->mapToGlobal(QPoint(0, spbtnSelect->height()))); });
    connect(tvType, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(tvType->viewport()->mapToGlobal(at)); });
    // A double click runs Modify, which does nothing in view-only mode or on a top-level node.
    connect(tvType, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyType(); });
    LoadTree();
    updateMenu();
}

// The first top-level node is made current and opened one level, so a menu command has a node to
// act on.
void TFrmEarningType::LoadTree() {
    FillTree(tvType, LoadTypes(m_dm));
    if (QTreeWidgetItem* first = tvType->topLevelItem(0)) {
        tvType->setCurrentItem(first);
        first->setExpanded(true);
    }
}

void TFrmEarningType::HideEditButton() {
    m_viewOnly = true;
    spbtnSelect->hide();
    updateMenu();
}

// In edit mode every command is on. In view-only mode Modify is off, and Add and Delete need right
// TypeEditRight from the main window; with no main window they stay off.
void TFrmEarningType::updateMenu() {
    const bool mayEdit = !m_viewOnly || (frmMain && frmMain->HasPower(TypeEditRight));
    m_add->setEnabled(mayEdit);
    m_delete->setEnabled(mayEdit);
    m_modify->setEnabled(!m_viewOnly);
}

// Counts ancestors: a top-level node is level 0 and its child level 1, the same levels TypeCodeLen
// takes.
int TFrmEarningType::levelOf(const QTreeWidgetItem* item) const {
    int level = 0;
    for (const QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent())
        ++level;
    return level;
}

void TFrmEarningType::AddType() {
    QTreeWidgetItem* parent = tvType->currentItem();
    // The enabled state is checked again so a direct call keeps to the view-only rule.
    if (!parent || !m_add->isEnabled())
        return;
    const EarningTypeRow up = RowOf(parent);
    // A child of the root starts as expense and its kind may be chosen; deeper children take the
    // parent's kind and the kind buttons are locked.
    const bool underRoot = up.mFlag == RootFlag;
    TfrmEarningType_edit dialog(m_dm, this);
    dialog.setWindowTitle(S("收入支出类别----添加"));
    dialog.SetAdding(true);
    // The proposed code comes from NextChildCode: a parent "001" holding ChdNum 2 proposes
    // "001002". The user may type another, which CheckTypeEdit then checks.
    dialog.Init(levelOf(parent) + 1, up.ID, NextChildCode(up), QString(), up.EarningName, QString(),
                underRoot ? ExpenseFlag : up.mFlag, underRoot, true);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    // The new row starts with ChdNum 1, as InsertType writes it.
    const EarningTypeRow row{dialog.code(), up.ID,           dialog.typeName(),
                             dialog.kind(), dialog.remark(), 1};
    if (!InsertType(m_dm, row)) {
        Prompt::information(S("数据保存失败!"));
        return;
    }
    auto* item = new QTreeWidgetItem(parent);
    SetRow(item, row);
    // Mirrors the ChdNum increment InsertType made in the database, so the next proposal moves on
    // to the following number without reloading the tree.
    EarningTypeRow raised = up;
    raised.ChdNum += 1;
    SetRow(parent, raised);
    parent->setExpanded(true);
    tvType->setCurrentItem(item);
}

void TFrmEarningType::ModifyType() {
    QTreeWidgetItem* item = tvType->currentItem();
    // Top-level nodes are never changed.
    if (m_viewOnly || !item || !item->parent())
        return;
    const EarningTypeRow row = RowOf(item);
    const EarningTypeRow up = RowOf(item->parent());
    TfrmEarningType_edit dialog(m_dm, this);
    dialog.setWindowTitle(S("收入支出类别----修改"));
    dialog.SetAdding(false);
    // The code is editable only on a leaf that no line uses, since child codes begin with it and
    // TypeUnused finds lines by code prefix. The kind buttons stay locked.
    const bool codeFree = item->childCount() == 0 && TypeUnused(m_dm, row.ID);
    dialog.Init(levelOf(item), up.ID, row.ID, row.EarningName, up.EarningName, row.remark,
                row.mFlag, false, codeFree);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    // UpdateType writes code, name and remark only; the node keeps its kind and child count as
    // before.
    if (!UpdateType(m_dm, row.ID, dialog.code(), dialog.typeName(), dialog.remark())) {
        Prompt::information(S("数据保存失败!"));
        return;
    }
    EarningTypeRow changed = row;
    changed.ID = dialog.code();
    changed.EarningName = dialog.typeName();
    changed.remark = dialog.remark();
    SetRow(item, changed);
}

void TFrmEarningType::DeleteType() {
    QTreeWidgetItem* item = tvType->currentItem();
    // The root holds the whole tree; without it nothing could be added again.
    if (!item || !m_delete->isEnabled() || !item->parent())
        return;
    if (item->childCount() > 0) {
        Prompt::information(S("此类别代码还有下级代码，不能直接删除！"));
        return;
    }
    // Confirmation comes before the usage check, so a used type is refused only after the user has
    // said yes.
    if (!Prompt::askYesNo(S("是否确认删除此节点吗？")))
        return;
    const QString code = RowOf(item).ID;
    if (!TypeUnused(m_dm, code)) {
        Prompt::information(S("此类别代码已经在其它收支中使用，不能直接删除！"));
        return;
    }
    // DeleteTypes removes every row whose code begins with this one. The parent's ChdNum is left
    // as it is, so later proposed codes do not reuse this number.
    if (!DeleteTypes(m_dm, code)) {
        Prompt::information(S("删除失败！"));
        return;
    }
    // Deleting the item also takes it out of its parent in the tree.
    delete item;
}

void TFrmEarningType::ExpandAll() {
    tvType->expandAll();
}

// Folds only the top-level nodes, so just the first level shows; lower nodes keep their own
// expanded state for when they open again.
void TFrmEarningType::CollapseAll() {
    for (int i = 0; i < tvType->topLevelItemCount(); ++i)
        tvType->topLevelItem(i)->setExpanded(false);
}

TfrmEarningType_edit::TfrmEarningType_edit(TdmPublic& dm, QWidget* parent)
    : QDialog(parent), m_dm(dm) {
    setObjectName(S("frmEarningType_edit"));
    auto* grid = new QGridLayout(this);
    edtCode = new QLineEdit;
    edtCode->setObjectName(S("edtCode"));
    // Room for the longest code, the one at MaxLevel.
    edtCode->setMaxLength(TypeCodeLen(MaxLevel));
    edtTypeName = new QLineEdit;
    edtTypeName->setObjectName(S("edtTypeName"));
    edtTypeName->setMaxLength(50);
    Cbb = new QLineEdit;
    Cbb->setObjectName(S("Cbb"));
    // Shows the parent's name only; the parent is fixed by where the type is being added.
    Cbb->setReadOnly(true);
    edtAbout = new QLineEdit;
    edtAbout->setObjectName(S("edtAbout"));
    edtAbout->setMaxLength(50);
    auto* kinds = new QGroupBox(S("类别"));
    kinds->setObjectName(S("grpExpType"));
    auto* kindRow = new QHBoxLayout(kinds);
    rbExpense = new QRadioButton(S("支出"));
    rbIncome = new QRadioButton(S("收入"));
    kindRow->addWidget(rbExpense);
    kindRow->addWidget(rbIncome);
    auto* group = new QButtonGroup(this);
    group->addButton(rbExpense);
    group->addButton(rbIncome);
    rbExpense->setChecked(true);

    grid->addWidget(new QLabel(S("类别代码：")), 0, 0);
    grid->addWidget(edtCode, 0, 1);
    grid->addWidget(new QLabel(S("类别名称：")), 1, 0);
    grid->addWidget(edtTypeName, 1, 1);
    grid->addWidget(new QLabel(S("从 属 于：")), 2, 0);
    grid->addWidget(Cbb, 2, 1);
    grid->addWidget(kinds, 3, 0, 1, 2);
    grid->addWidget(new QLabel(S("说    明：")), 4, 0);
    grid->addWidget(edtAbout, 4, 1);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(S("确定(&S)"));
    btnOk->setObjectName(S("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(S("取消(&C)"));
    btnCancel->setObjectName(S("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(btnOk, &QPushButton::clicked, this, &TfrmEarningType_edit::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Stores the level, parent code and the type's own code that the checks in btnOkClick need.
// codeEditable false makes the code read-only, and kindEnabled false locks both kind buttons.
void TfrmEarningType_edit::Init(int level, const QString& parentCode, const QString& code,
                                const QString& typeName, const QString& parentName,
                                const QString& remark, int kind, bool kindEnabled,
                                bool codeEditable) {
    m_level = level;
    m_parentCode = parentCode;
    m_ownCode = code;
    edtCode->setText(code);
    edtCode->setReadOnly(!codeEditable);
    edtTypeName->setText(typeName);
    Cbb->setText(parentName);
    edtAbout->setText(remark);
    (kind == IncomeFlag ? rbIncome : rbExpense)->setChecked(true);
    rbIncome->setEnabled(kindEnabled);
    rbExpense->setEnabled(kindEnabled);
}

void TfrmEarningType_edit::SetAdding(bool adding) {
    m_adding = adding;
}

// A refusal from CheckTypeEdit is shown and puts focus on the name field or the code field it
// points to; the dialog stays open.
void TfrmEarningType_edit::btnOkClick() {
    if (!TextInput::checkFields(this))
        return;
    const EditCheck check =
        CheckTypeEdit(m_dm, m_level, m_parentCode, code(), typeName(), m_adding, m_ownCode);
    if (!check.refusal.isEmpty()) {
        Prompt::information(check.refusal);
        (check.focus == EditField::Name ? edtTypeName : edtCode)->setFocus();
        return;
    }
    accept();
}

// Trimmed so the length and prefix checks see the code without stray spaces.
QString TfrmEarningType_edit::code() const {
    return edtCode->text().trimmed();
}

// Not trimmed; CheckTypeEdit trims only to test for an empty name.
QString TfrmEarningType_edit::typeName() const {
    return edtTypeName->text();
}

QString TfrmEarningType_edit::remark() const {
    return edtAbout->text();
}

int TfrmEarningType_edit::kind() const {
    return rbIncome->isChecked() ? IncomeFlag : ExpenseFlag;
}
