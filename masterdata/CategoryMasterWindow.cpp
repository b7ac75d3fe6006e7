/*
 * Shared frame of the client and product master windows: a category tree beside a MasterGrid, with
 * two tool bars above. Subclasses create commands with addCommand, addNodeCommand and
 * addGridCommands, put the returned actions on toolBar or listBar, then call arrange. The tree
 * reports node changes to showCategory and drops of the grid's rows to DropOnNode, both supplied
 * by the subclass. Export, preview and print hand the grid and the caption to MasterPrint.
 */
#include "masterdata/CategoryMasterWindow.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/CategoryTreeView.h"
#include "masterdata/MasterGrid.h"
#include "masterdata/MasterPrint.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

CategoryMasterWindow::CategoryMasterWindow(const QString& caption, const QString& treeName,
                                           QWidget* parent)
    : QWidget(parent), m_caption(caption) {
    setWindowTitle(caption);
    // The grid is created first because the tree keeps a reference to it to recognise drags from
    // this window's own grid.
    grid = new MasterGrid(dmPublic->acnDB, this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    m_tree = new CategoryTreeView(*grid, this);
    m_tree->setObjectName(treeName);
    m_tree->rowsDropped = [this](QTreeWidgetItem* node) { DropOnNode(node); };
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node)
            showCategory(node);
    });
    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // On one line the commands were wider than a 1280-pixel screen leaves
    // beside the navigation panel, and the last ones went behind "»".
    listBar = new QToolBar(this);
    listBar->setObjectName(QStringLiteral("listBar"));
    listBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

// Call once, after the commands are on the bars, since it installs the window's layout. The grid
// takes the stretch, so widening the window widens the grid and leaves the tree at its width, for
// example 180 and 620 at first for clients.
void CategoryMasterWindow::arrange(int treeWidth, int gridWidth) {
    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(grid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({treeWidth, gridWidth});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(listBar);
    layout->addWidget(splitter);
}

QAction* CategoryMasterWindow::addCommand(const QString& text, const QKeySequence& key,
                                          std::function<void()> work) {
    // The action is added to the window itself, not to a bar, which keeps its shortcut live;
    // placing it on a bar is left to the caller.
    auto* action = new QAction(text, this);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The shortcuts belong to the whole window, also while the grid has the focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    connect(action, &QAction::triggered, this, std::move(work));
    addAction(action);
    return action;
}

// The node check runs at trigger time, so a shortcut or menu entry used with no current node does
// nothing.
QAction* CategoryMasterWindow::addNodeCommand(const QString& text, const QKeySequence& key,
                                              std::function<void()> work) {
    return addCommand(text, key, [this, work = std::move(work)] {
        if (m_tree->currentItem())
            work();
    });
}

// The four actions are stored in the public members for the subclass to place. Export and print
// get an empty key, so addCommand sets no shortcut for them.
void CategoryMasterWindow::addGridCommands(std::function<void()> refresh) {
    actRefresh =
        addCommand(QStringLiteral("刷新(F5)"), QKeySequence(Qt::Key_F5), std::move(refresh));
    actExport = addCommand(QStringLiteral("导出到EXCEL"), {}, [this] { ExportGrid(); });
    actPreview = addCommand(QStringLiteral("打印预览(Ctrl+P)"), QKeySequence(Qt::CTRL | Qt::Key_P),
                            [this] { PreviewGrid(); });
    actPrint = addCommand(QStringLiteral("打印"), {}, [this] { PrintGrid(); });
}

// The template path is stored for OpenImportTemplate, which reads it when triggered. InstantPopup
// makes a click on the button open the menu at once.
void CategoryMasterWindow::addImportButton(const QString& buttonText, const QString& importText,
                                           std::function<void()> import,
                                           const QString& templatePath) {
    actImport = new QAction(importText, this);
    actOpenTemplate = new QAction(QStringLiteral("打开导入文件"), this);
    connect(actImport, &QAction::triggered, this, std::move(import));
    m_templatePath = templatePath;
    connect(actOpenTemplate, &QAction::triggered, this, [this] { OpenImportTemplate(); });
    importMenu = new QMenu(this);
    importMenu->addAction(actImport);
    importMenu->addAction(actOpenTemplate);
    auto* button = new QToolButton(this);
    button->setText(buttonText);
    button->setMenu(importMenu);
    button->setPopupMode(QToolButton::InstantPopup);
    listBar->addWidget(button);
}

// Returns the action the tool bar creates for the button, with which the button can be hidden or
// shown.
QAction* CategoryMasterWindow::addColumnsButton() {
    auto* button = new QToolButton(this);
    button->setText(QStringLiteral("显示列"));
    button->setMenu(grid->columnMenu());
    button->setPopupMode(QToolButton::InstantPopup);
    return listBar->addWidget(button);
}

// Each menu entry triggers the given action, so node commands keep their check for a current node.
void CategoryMasterWindow::buildTreeMenu(QAction* newCategory, QAction* editCategory,
                                         QAction* deleteCategory, const QString& newRowText,
                                         QAction* newRow) {
    treeMenu = new QMenu(this);
    treeMenu->addAction(QStringLiteral("新增分类"), newCategory, &QAction::trigger);
    treeMenu->addAction(QStringLiteral("修改分类"), editCategory, &QAction::trigger);
    treeMenu->addAction(QStringLiteral("删除该分类"), deleteCategory, &QAction::trigger);
    treeMenu->addAction(newRowText, newRow, &QAction::trigger);
    m_tree->setNodeMenu(treeMenu);
}

// Only an existing .xls file can be picked, in Qt's own dialog run by ModalRunner; a cancel or an
// empty selection gives an empty path.
QString CategoryMasterWindow::chooseImportFile() {
    QFileDialog dialog(this, QStringLiteral("选择要导入的数据"), QString(),
                       QStringLiteral("Excel文档(*.xls)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (ModalRunner::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// No node, or the root, stops before asking. `remove` runs only after a yes, and the tree node is
// deleted only when it succeeds. The parent is read before the delete, which also frees the node's
// child items, then shown directly whether or not setCurrentItem counted as a change.
bool CategoryMasterWindow::removeCategoryNode(const QString& question,
                                              const std::function<bool(QTreeWidgetItem*)>& remove) {
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return false;
    if (!node->parent()) {
        Prompt::warning(QStringLiteral("总分类不能删除！"));
        return false;
    }
    if (!Prompt::askYesNo(question) || !remove(node))
        return false;
    QTreeWidgetItem* parent = node->parent();
    delete node;
    m_tree->setCurrentItem(parent);
    showCategory(parent);
    return true;
}

void CategoryMasterWindow::OpenImportTemplate() {
    MasterPrint::OpenDataFile(m_templatePath);
}

void CategoryMasterWindow::ExportGrid() {
    MasterPrint::ExportGrid(*grid, m_caption, this);
}

// The printer is checked first; without one, nothing is read or shown.
void CategoryMasterWindow::PreviewGrid() {
    if (!PrinterReady())
        return;
    // The pages end with the footers of the whole list.
    grid->readWaitingFooters();
    MasterPrint::PreviewGrid(*grid, m_caption, this);
}

void CategoryMasterWindow::PrintGrid() {
    if (!PrinterReady())
        return;
    grid->readWaitingFooters();
    MasterPrint::PrintGrid(*grid, m_caption);
}
