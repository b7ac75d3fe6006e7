#pragma once

#include <QDialog>
#include <QMetaType>
#include <QString>

class QAction;
class QMenu;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

// What a node of the code tree carries: a root keeps its type number in
// `text`; a code keeps its name in `text` (to restore a refused in-place
// edit) and its remark in `text2`.
struct TMyNodeRec {
    QString text;
    QString text2;
    bool flag = false;
};
Q_DECLARE_METATYPE(TMyNodeRec)

// "代码维护": one code list (or all of them) as a tree, a root per type and
// its codes below. Edits stay in the tree; closing writes the changed lists
// back in one transaction, renumbering each list from 0.
class TfrmCode : public QDialog {
    Q_OBJECT
public:
    enum MenuTag { NewCode = 0, ModifyCode = 1, DeleteCode = 2 };

    explicit TfrmCode(QWidget* parent = nullptr);

    // Type 0..10 shows that list; -1 shows all eleven, one root each.
    Q_INVOKABLE void LoadCodeTree(int type);
    // Writes every list in the tree; false (and nothing changed) on failure.
    bool SaveCodes();
    // A code node takes the name and remark; a root stays as it is.
    void SetCodeText(QTreeWidgetItem* node, const QString& name, const QString& remark);

    // The three code commands of the pop-up menu, by their tag.
    void N1Click(int tag);
    // "导出代码..." and "导入代码...": the file dialog, then the file.
    void ExportCodes();
    void ImportCodes();
    // Appends the first root's code names to the file; false after telling why.
    bool ExportTo(const QString& path);
    // Replaces the first root's codes by the file's lines; reads the whole
    // file first, so a file that cannot be read changes nothing.
    bool ImportFrom(const QString& path);

    bool changed() const { return m_changed; }
    static bool isCodeNode(const QTreeWidgetItem* node);
    static TMyNodeRec nodeRec(const QTreeWidgetItem* node);

    QTreeWidget* tvCode = nullptr;
    QMenu* pmCode = nullptr;
    QAction* N1 = nullptr; // 新建代码...
    QAction* N2 = nullptr; // 修改代码...
    QAction* N3 = nullptr; // 删除代码...
    QAction* N5 = nullptr; // 导出代码...
    QAction* N6 = nullptr; // 导入代码...
    QStatusBar* StatusBar1 = nullptr;

public slots:
    // Every way of closing ends here: a changed tree is saved first, and a
    // failed save keeps the window open with its edits.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void tvCodeClick(QTreeWidgetItem* node);
    void tvCodeDblClick(QTreeWidgetItem* node);
    void tvCodeChange(QTreeWidgetItem* node);
    bool tvCodeEditing(const QTreeWidgetItem* node) const;
    void tvCodeEdited(QTreeWidgetItem* node);
    void showMenu(const QPoint& where);
    QTreeWidgetItem* addRoot(int type);
    QTreeWidgetItem* addCode(QTreeWidgetItem* root, const QString& name, const QString& remark);
    QTreeWidgetItem* firstRoot() const;
    bool editCode(QString& name, QString& remark);

    bool m_changed = false;
    bool m_loaded = false;
    int m_quiet = 0; // > 0 while the window itself changes node texts
};
