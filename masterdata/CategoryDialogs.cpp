/*
 * Edits one category's name and parent for the client and product windows. Start takes the
 * window's category list and the chosen category and fills the parent chooser, a drop-down holding
 * a tree. A click in that tree records a node, and that node becomes m_parent when the drop-down
 * closes accepted. "确定" checks the name, then the subclass's Insert or Rename writes tabCltType or
 * tabPrdtType through dmPublic, keeps the result in m_category and reports it through
 * categoryAdded or categoryRenamed before the dialog accepts.
 */
#include "masterdata/CategoryDialogs.h"

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "masterdata/ClientStore.h"
#include "masterdata/FieldLimits.h"
#include "masterdata/ProductStore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CategoryEditDialog::CategoryEditDialog(const QString& emptyNameText, int nameLimit, QWidget* parent)
    : QDialog(parent), m_emptyNameText(emptyNameText), m_nameLimit(nameLimit) {
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    cbbType = new DropDownEdit(this);
    cbbType->setObjectName(QStringLiteral("cbbType"));
    // No type-ahead and a read-only line: the parent can only be chosen by clicking a node in the
    // tree, never typed.
    cbbType->setTypeAhead(false);
    cbbType->lineEdit()->setReadOnly(true);
    cbbType->setPopupSize(QSize(260, 240));
    // Created without a parent and handed to the drop-down as its picker, then reparented into the
    // popup so the popup owns and shows it.
    tvExpense = new QTreeWidget;
    tvExpense->setHeaderHidden(true);
    cbbType->setPicker(tvExpense);
    tvExpense->setParent(cbbType->popup());
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    // Default button, so Enter in the name field triggers "确定".
    BitBtn1->setDefault(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类别名称："), edtName);
    form->addRow(QStringLiteral("从 属 于："), cbbType);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(340, 130);

    connect(tvExpense, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { tvExpenseClick(node); });
    connect(cbbType, &DropDownEdit::closedUp, this, &CategoryEditDialog::cbbTypeCloseUp);
    connect(BitBtn1, &QPushButton::clicked, this, &CategoryEditDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Call before the dialog is shown. The chooser's tree is rebuilt from `categories` with every
// level expanded. In New mode the name starts empty, `selected` is taken as the parent as it
// stands, and m_category is set only once Insert succeeds.
void CategoryEditDialog::Start(Mode mode, const QList<CategoryNode>& categories,
                               const CategoryNode& selected) {
    m_mode = mode;
    CategoryTree::Fill(*tvExpense, categories, true);
    if (mode == New) {
        m_parent = selected;
        cbbType->setText(selected.name);
        return;
    }
    m_category = selected;
    // Placeholder holding only the parent's id. It stays when no entry in `categories` has that
    // id, for instance a root whose parentId names nothing, and the chooser then shows an empty
    // name.
    m_parent = CategoryNode{selected.parentId, QString(), QString()};
    for (const CategoryNode& each : categories)
        if (each.id == selected.parentId)
            m_parent = each;
    edtName->setText(selected.name);
    cbbType->setText(m_parent.name);
    // Editing only renames: Rename writes the name alone, so the parent cannot change here.
    cbbType->setEnabled(false);
}

void CategoryEditDialog::tvExpenseClick(QTreeWidgetItem* node) {
    m_clicked = node;
    // When ClosePopupForm reports false, the close-up handler is called directly so the click
    // still sets the parent.
    if (!ClosePopupForm(tvExpense, true))
        cbbTypeCloseUp(true);
}

void CategoryEditDialog::cbbTypeCloseUp(bool accepted) {
    // m_clicked stays null until a node is clicked, so closing the drop-down without a click, or
    // with a refusal, keeps the current parent.
    if (!accepted || !m_clicked)
        return;
    const QString id = CategoryTree::IdOf(m_clicked);
    // A top-level node has no parent item and gets "-1" as its parent id.
    const QString parentId =
        m_clicked->parent() ? CategoryTree::IdOf(m_clicked->parent()) : QStringLiteral("-1");
    m_parent = CategoryNode{id, parentId, m_clicked->text(0)};
    cbbType->setText(m_parent.name);
}

// The checks run in order: first a name that is empty after trimming, then the subclass's length
// limit (100 for clients, 50 for products) through FieldLimits::Fits. Each failure puts the focus
// back on the name and leaves the dialog open. The untrimmed text is what gets stored.
void CategoryEditDialog::BitBtn1Click() {
    const QString name = edtName->text();
    if (name.trimmed().isEmpty()) {
        Prompt::information(m_emptyNameText);
        edtName->setFocus();
        return;
    }
    if (!FieldLimits::Fits(name, m_nameLimit, QStringLiteral("类别名称："))) {
        edtName->setFocus();
        return;
    }
    // On a failed write the dialog stays open, so the clerk can retry or cancel.
    if (m_mode == New ? !Insert(name).has_value() : !Rename(name))
        return;
    accept();
}

TFrmCltTypeEdit::TFrmCltTypeEdit(QWidget* parent)
    : CategoryEditDialog(QStringLiteral("客户分类不能为空，请重新输入!"), 100, parent) {
    setWindowTitle(QStringLiteral("客户分类--新增"));
}

void TFrmCltTypeEdit::Start(Mode mode, const QList<CategoryNode>& categories,
                            const CategoryNode& selected) {
    if (mode == Edit)
        setWindowTitle(QStringLiteral("客户分类--修改"));
    CategoryEditDialog::Start(mode, categories, selected);
}

std::optional<qint64> TFrmCltTypeEdit::NewCategoryId(const QString& parentId) {
    return ClientStore::NewCategoryId(*dmPublic, parentId);
}

std::optional<CategoryNode> TFrmCltTypeEdit::Insert(const QString& name) {
    // The new id is derived from the parent's id; no id means nothing is written.
    const auto id = NewCategoryId(m_parent.id);
    if (!id)
        return std::nullopt;
    // The id is bound as a number while the node keeps its text form; the parent id goes through
    // toLongLong, which gives 0 for text that is not a number.
    const CategoryNode added{QString::number(*id), m_parent.id, name};
    if (!dmPublic->ExecSql(
            QStringLiteral("INSERT INTO tabCltType (id, pCltType, CltName) VALUES (?, ?, ?)"),
            {*id, m_parent.id.toLongLong(), name})) {
        Prompt::warning(QStringLiteral("数据保存失败!"));
        return std::nullopt;
    }
    // The window's callback runs only after the row is written, and it adds the node to the
    // window's own tree and list.
    m_category = added;
    if (categoryAdded)
        categoryAdded(m_parent, added);
    return added;
}

bool TFrmCltTypeEdit::Rename(const QString& name) {
    if (!dmPublic->ExecSql(QStringLiteral("UPDATE tabCltType SET CltName = ? WHERE id = ?"),
                           {name, m_category.id.toLongLong()})) {
        Prompt::warning(QStringLiteral("数据保存失败!"));
        return false;
    }
    m_category.name = name;
    if (categoryRenamed)
        categoryRenamed(m_category);
    return true;
}

TFrmPrdtTypeEdit::TFrmPrdtTypeEdit(QWidget* parent)
    : CategoryEditDialog(QStringLiteral("配件类别名称不能为空，请重新输入!"), 50, parent) {
    setWindowTitle(QStringLiteral("商品类别--新增"));
}

void TFrmPrdtTypeEdit::Start(Mode mode, const QList<CategoryNode>& categories,
                             const CategoryNode& selected) {
    if (mode == Edit)
        setWindowTitle(QStringLiteral("商品类型--修改"));
    CategoryEditDialog::Start(mode, categories, selected);
}

std::optional<QString> TFrmPrdtTypeEdit::NextChildCode(const QString& parentCode) {
    return ProductStore::NextChildCode(*dmPublic, parentCode);
}

std::optional<CategoryNode> TFrmPrdtTypeEdit::Insert(const QString& name) {
    // Product categories take a code computed from the parent's code; it becomes both the stored
    // PrdtTypeId and the node id.
    const auto code = NextChildCode(m_parent.id);
    if (!code)
        return std::nullopt;
    if (!dmPublic->ExecSql(QStringLiteral("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, "
                                          "prdtName) VALUES (?, ?, ?)"),
                           {code->toLongLong(), m_parent.id.toLongLong(), name})) {
        Prompt::warning(QStringLiteral("数据保存失败!"));
        return std::nullopt;
    }
    const CategoryNode added{*code, m_parent.id, name};
    m_category = added;
    if (categoryAdded)
        categoryAdded(m_parent, added);
    return added;
}

bool TFrmPrdtTypeEdit::Rename(const QString& name) {
    if (!dmPublic->ExecSql(
            QStringLiteral("UPDATE tabPrdtType SET prdtName = ? WHERE PrdtTypeId = ?"),
            {name, m_category.id.toLongLong()})) {
        Prompt::warning(QStringLiteral("数据保存失败!"));
        return false;
    }
    m_category.name = name;
    if (categoryRenamed)
        categoryRenamed(m_category);
    return true;
}
