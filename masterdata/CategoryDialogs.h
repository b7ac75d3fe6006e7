#pragma once

#include "masterdata/CategoryTree.h"

#include <QDialog>
#include <functional>

class DropDownEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The category dialog of the client and product windows: "类别名称：", the
// parent chooser "从 属 于：" (a drop-down holding the whole tree, expanded),
// "确定" and "取消". The window hands in its categories and the selected one.
class CategoryEditDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { New = 1, Edit = 2 };

    // New: the parent chooser preselects `selected`. Edit: the name shows the
    // category's name, the chooser its parent's and is disabled.
    void Start(Mode mode, const QList<CategoryNode>& categories, const CategoryNode& selected);

    // The node chosen in the drop-down closes it, accepting.
    void tvExpenseClick(QTreeWidgetItem* node);
    // The drop-down closed: an accepted node becomes the parent.
    void cbbTypeCloseUp(bool accepted);
    // "确定": checks, writes, tells the window, closes.
    void BitBtn1Click();

    QLineEdit* edtName = nullptr;
    DropDownEdit* cbbType = nullptr;
    QTreeWidget* tvExpense = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    Mode mode() const { return m_mode; }
    const CategoryNode& parentCategory() const { return m_parent; }
    const CategoryNode& category() const { return m_category; }

protected:
    CategoryEditDialog(const QString& emptyNameText, int nameLimit, QWidget* parent);
    // Writes the new category under the parent; answers it, or nothing when refused.
    virtual std::optional<CategoryNode> Insert(const QString& name) = 0;
    virtual bool Rename(const QString& name) = 0;

    Mode m_mode = New;
    CategoryNode m_parent;
    CategoryNode m_category;

private:
    QString m_emptyNameText;
    int m_nameLimit;
    QTreeWidgetItem* m_clicked = nullptr;
};

// "客户分类--新增" / "客户分类--修改".
class TFrmCltTypeEdit : public CategoryEditDialog {
    Q_OBJECT
public:
    explicit TFrmCltTypeEdit(QWidget* parent = nullptr);
    void Start(Mode mode, const QList<CategoryNode>& categories, const CategoryNode& selected);
    std::optional<qint64> NewCategoryId(const QString& parentId);

    // Set by the window: a category was added (new) under a parent.
    std::function<void(const CategoryNode& parent, const CategoryNode& added)> categoryAdded;
    std::function<void(const CategoryNode& renamed)> categoryRenamed;

protected:
    std::optional<CategoryNode> Insert(const QString& name) override;
    bool Rename(const QString& name) override;
};

// "商品类别--新增" / "商品类型--修改".
class TFrmPrdtTypeEdit : public CategoryEditDialog {
    Q_OBJECT
public:
    explicit TFrmPrdtTypeEdit(QWidget* parent = nullptr);
    void Start(Mode mode, const QList<CategoryNode>& categories, const CategoryNode& selected);
    std::optional<QString> NextChildCode(const QString& parentCode);

    std::function<void(const CategoryNode& parent, const CategoryNode& added)> categoryAdded;
    std::function<void(const CategoryNode& renamed)> categoryRenamed;

protected:
    std::optional<CategoryNode> Insert(const QString& name) override;
    bool Rename(const QString& name) override;
};
