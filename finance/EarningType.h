#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TdmPublic;

// "收入支出类别": the tree of income and expense types, with the edit menu
// under "编辑(&E) ↓" (also the tree's context menu). Opened from the menu to
// edit; bill windows show it to look at, with the edit button hidden.
class TFrmEarningType : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEarningType(QWidget* parent = nullptr);

    void LoadTree();
    // For viewers: the edit button goes, "修改" and the double click do nothing, and the context
    // menu offers "添加" and "删除" only to users holding right 207.
    Q_INVOKABLE void HideEditButton();

    // The menu commands; each acts on the selected node.
    void AddType();
    void ModifyType();
    void DeleteType();
    void ExpandAll();
    void CollapseAll();

    QTreeWidget* tree() const { return tvType; }
    QMenu* editMenu() const { return m_menu; }
    QPushButton* editButton() const { return spbtnSelect; }
    bool viewOnly() const { return m_viewOnly; }

private:
    void updateMenu();
    int levelOf(const QTreeWidgetItem* item) const;

    TdmPublic& m_dm;
    QTreeWidget* tvType = nullptr;
    QPushButton* spbtnSelect = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_add = nullptr;
    QAction* m_modify = nullptr;
    QAction* m_delete = nullptr;
    bool m_viewOnly = false;
};

// The dialog that adds or changes one type: "类别代码：", "类别名称：", "从 属 于：",
// the kind ("支出", "收入") and "说    明：". "确定(&S)" closes it only when the
// checks pass.
class TfrmEarningType_edit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEarningType_edit(TdmPublic& dm, QWidget* parent = nullptr);

    // kind: 1 income, 0 expense.
    void Init(int level, const QString& parentCode, const QString& code, const QString& typeName,
              const QString& parentName, const QString& remark, int kind, bool kindEnabled,
              bool codeEditable);
    // Adding checks every code for uniqueness; changing only a code other than the type's own.
    void SetAdding(bool adding);
    bool adding() const { return m_adding; }

    // "确定(&S)": the checks in order, then closes with OK.
    void btnOkClick();

    QString code() const;
    QString typeName() const;
    QString remark() const;
    int kind() const;

    QLineEdit* edtCode = nullptr;
    QLineEdit* edtTypeName = nullptr;
    QLineEdit* Cbb = nullptr;
    QRadioButton* rbExpense = nullptr;
    QRadioButton* rbIncome = nullptr;
    QLineEdit* edtAbout = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TdmPublic& m_dm;
    int m_level = 1;
    QString m_parentCode;
    QString m_ownCode;
    bool m_adding = true;
};
