#pragma once

#include <QKeySequence>
#include <QWidget>
#include <functional>

class CategoryTreeView;
class MasterGrid;
class QAction;
class QMenu;
class QToolBar;
class QTreeWidgetItem;

// The shape the client and product windows share: a category tree beside the
// grid of the selected category's rows, two lines of commands over both, the import
// drop-down, the column chooser and the grid's export and print.
class CategoryMasterWindow : public QWidget {
    Q_OBJECT
public:
    MasterGrid* grid = nullptr;
    // The category and row commands; the list's own commands (import,
    // columns, refresh, export, print) are on the line under them.
    QToolBar* toolBar = nullptr;
    QToolBar* listBar = nullptr;
    QMenu* treeMenu = nullptr;
    QMenu* importMenu = nullptr;
    QAction* actImport = nullptr;
    QAction* actOpenTemplate = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExport = nullptr;
    QAction* actPreview = nullptr;
    QAction* actPrint = nullptr;

    // "打开导入文件": the import's template file, opened with the desktop's program.
    void OpenImportTemplate();
    virtual void ExportGrid();
    void PreviewGrid();
    void PrintGrid();

protected:
    CategoryMasterWindow(const QString& caption, const QString& treeName, QWidget* parent);

    CategoryTreeView& tree() const { return *m_tree; }
    const QString& caption() const { return m_caption; }

    // Puts tree, grid and tool bar in place; the window's own size follows.
    void arrange(int treeWidth, int gridWidth);

    // A window-wide command with its shortcut (also while the grid has the focus).
    QAction* addCommand(const QString& text, const QKeySequence& key, std::function<void()> work);
    // A command that only acts while a tree node is chosen.
    QAction* addNodeCommand(const QString& text, const QKeySequence& key,
                            std::function<void()> work);
    // The commands every such window has: refresh, export, preview, print.
    void addGridCommands(std::function<void()> refresh);
    // The import menu behind a drop-down button named `buttonText`, on the list's line.
    void addImportButton(const QString& buttonText, const QString& importText,
                         std::function<void()> import, const QString& templatePath);
    // "显示列": the grid's column menu behind a drop-down button, on the list's line.
    QAction* addColumnsButton();
    // The tree's right-click menu: the category commands, then adding a row.
    void buildTreeMenu(QAction* newCategory, QAction* editCategory, QAction* deleteCategory,
                       const QString& newRowText, QAction* newRow);

    // The Excel file an import reads; empty when the clerk cancels.
    QString chooseImportFile();
    // Asks, removes the chosen node after `remove` succeeded, and shows its parent.
    // The root is never removed.
    bool removeCategoryNode(const QString& question,
                            const std::function<bool(QTreeWidgetItem*)>& remove);

    // Called when the tree's chosen node changes (not for "no node").
    virtual void showCategory(QTreeWidgetItem* node) = 0;
    // The drop of the grid's selected rows on a node.
    virtual void DropOnNode(QTreeWidgetItem* node) = 0;

private:
    QString m_caption;
    QString m_templatePath;
    CategoryTreeView* m_tree = nullptr;
};
