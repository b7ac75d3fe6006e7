/*
 * The client master window: a client-category tree beside a paged grid of clients. m_categories
 * caches the category rows from ClientStore, and the tree is drawn from that cache. Each change of
 * node loads the clients of that category and of everything below it through clientStatement.
 * Category edits go through TFrmCltTypeEdit, whose callbacks keep the cache and the tree in step.
 * Client edits open a record editor found by name, while deletes, drag-moves and Excel imports go
 * through ClientStore before the grid reloads.
 */
#include "masterdata/Client.h"

#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/TemplateRenderer.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/CategoryTree.h"
#include "masterdata/CategoryTreeView.h"
#include "masterdata/ClientDeleteCheck.h"
#include "masterdata/MasterGrid.h"
#include "masterdata/MasterPrint.h"
#include "masterdata/PrtDef.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Used as the window title, the log module and the export and print title.
const QString Caption = QStringLiteral("客户信息");

using Footer = MasterColumn::Footer;

// The record editor's client page.
constexpr int ClientEditorMode = 7;

// The grid's columns; the statement below gives them in this order as f0..f17.
const QList<MasterColumn>& clientColumns() {
    // The client number counts rows in the footer, and credit limit, expected sales and balance
    // are summed there.
    static const QList<MasterColumn> columns{
        {QStringLiteral("ID"), 0, Footer::None, false, true},
        {QStringLiteral("客户编号"), 80, Footer::Count},
        {QStringLiteral("客户名称"), 120},
        {QStringLiteral("类型"), 70},
        {QStringLiteral("信誉等级"), 80},
        {QStringLiteral("信誉额度"), 80, Footer::Sum, true},
        {QStringLiteral("预计销售额"), 80, Footer::Sum, true},
        {QStringLiteral("企业代表"), 80},
        {QStringLiteral("职务"), 75},
        {QStringLiteral("电话"), 75},
        {QStringLiteral("传真"), 80},
        {QStringLiteral("开户行"), 80},
        {QStringLiteral("帐号"), 80},
        {QStringLiteral("税号"), 70},
        {QStringLiteral("商务地址"), 80},
        {QStringLiteral("送货地址"), 80},
        {QStringLiteral("备注"), 80},
        {QStringLiteral("节余款"), 80, Footer::Sum, true},
    };
    return columns;
}

// Positions in clientColumns read by cellText. They must follow that list's order; for example,
// ColName = 2 is f2, ClientName.
enum GridColumn {
    ColName = 2,
    ColMan = 7,
    ColJob = 8,
    ColCommerce = 14,
    ColAddress = 15,
};

QString clientStatement(const QString& categoryId, QVariantList* values) {
    // COALESCE turns missing amounts into 0, and f17 sums tabRemain.SNumber per client, giving 0
    // when there is none. The LEFT JOIN keeps clients whose class has no tabCltType row, with an
    // empty type.
    QString statement = QStringLiteral(
        "SELECT c.ID AS f0, c.ClientNO AS f1, c.ClientName AS f2, t.CltName AS f3, "
        "c.ClGrdID AS f4, COALESCE(c.CreditDegree, 0) AS f5, COALESCE(c.SaleMin, 0) AS f6, "
        "c.ManName AS f7, c.Mobile AS f8, c.Phone AS f9, c.Fax AS f10, c.ImpInfo AS f11, "
        "c.AccountNo AS f12, c.DutiesNo AS f13, c.Commerce AS f14, c.Address AS f15, "
        "c.Remark AS f16, COALESCE((SELECT SUM(r.SNumber) FROM tabRemain r "
        "WHERE r.ClientID = c.ID), 0) AS f17 "
        "FROM tabClient c LEFT JOIN tabCltType t ON t.id = c.classID WHERE c.CSFlag = 0");
    // Cleared first so a reused list carries no stale argument. "0" adds no condition and lists
    // every client with CSFlag = 0.
    values->clear();
    if (categoryId != QLatin1String("0")) {
        // Ids spell the path: a category's clients and those of everything below it.
        statement += QStringLiteral(" AND CAST(c.classID AS VARCHAR(20)) LIKE ? ESCAPE '\\'");
        *values << SqlDialect::startsWithPattern(categoryId);
    }
    // ID breaks ties between equal client numbers, matching the grid's order columns.
    return statement + QStringLiteral(" ORDER BY c.ClientNO, c.ID");
}

} // namespace

TFrm_client::TFrm_client(QWidget* parent)
    : CategoryMasterWindow(Caption, QStringLiteral("TreePrdt"), parent) {
    setObjectName(QStringLiteral("Frm_client"));
    TreePrdt = &tree();
    // Clients are listed by number and ID, the order of their index.
    grid->setOrderColumns({QStringLiteral("f1"), QStringLiteral("f0")});
    // The commands exist before arrange lays out the bars, and the cache is loaded before the tree
    // is drawn from it; Fill's final selection of the root reaches showCategory.
    buildActions();
    arrange(180, 620);
    resize(860, 520);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { EditClient(EditClientMode); });
    LoadCategories();
    BuildCategoryTree(*TreePrdt, false);
}

void TFrm_client::buildActions() {
    // All six category and client commands go through addNodeCommand, so they do nothing without a
    // current node.
    actNewCategory =
        addNodeCommand(QStringLiteral("新建分类(Ctrl+N)"), QKeySequence(Qt::CTRL | Qt::Key_N),
                       [this] { EditCategory(NewCategory); });
    actEditCategory =
        addNodeCommand(QStringLiteral("修改分类(Ctrl+E)"), QKeySequence(Qt::CTRL | Qt::Key_E),
                       [this] { EditCategory(EditCategoryMode); });
    actDeleteCategory = addNodeCommand(QStringLiteral("删除分类(Delete)"),
                                       QKeySequence(Qt::Key_Delete), [this] { DeleteCategory(); });
    actNewClient =
        addNodeCommand(QStringLiteral("新增客户(Alt+A)"), QKeySequence(Qt::ALT | Qt::Key_A),
                       [this] { EditClient(NewClient); });
    actEditClient =
        addNodeCommand(QStringLiteral("修改客户(Alt+E)"), QKeySequence(Qt::ALT | Qt::Key_E),
                       [this] { EditClient(EditClientMode); });
    actDeleteClients =
        addNodeCommand(QStringLiteral("删除客户(Alt+D)"), QKeySequence(Qt::ALT | Qt::Key_D),
                       [this] { DeleteClients(); });
    addGridCommands([this] { Refresh(); });
    actSpecialPrices =
        addCommand(QStringLiteral("客户商品价格定义"), {}, [this] { ShowSpecialPrices(); });
    actLabels = addCommand(QStringLiteral("打印信封..."), {}, [this] { PrintLabels(); });

    for (QAction* action : {actNewCategory, actEditCategory, actDeleteCategory})
        toolBar->addAction(action);
    toolBar->addSeparator();
    for (QAction* action : {actNewClient, actEditClient, actDeleteClients})
        toolBar->addAction(action);
    addImportButton(
        QStringLiteral("从Excel导入"), QStringLiteral("从Excel导入客户资料"),
        [this] { ImportExcel(); }, QStringLiteral("DB/客户资料模板.xls"));
    // The list's line holds refresh, columns, export, preview, print, special prices and
    // envelopes, after the import button.
    listBar->addAction(actRefresh);
    actColumns = addColumnsButton();
    for (QAction* action : {actExport, actPreview, actPrint, actSpecialPrices, actLabels})
        listBar->addAction(action);
    buildTreeMenu(actNewCategory, actEditCategory, actDeleteCategory, QStringLiteral("新增客户"),
                  actNewClient);
}

void TFrm_client::LoadCategories() {
    m_categories = ClientStore::LoadCategories(*dmPublic);
}

// Keeps the cache's order, so its first entry stays the root that Fill expects.
QList<CategoryNode> TFrm_client::categoryNodes() const {
    QList<CategoryNode> nodes;
    for (const cltType& category : m_categories)
        nodes << CategoryNode{category.id, category.parentId, category.name};
    return nodes;
}

// An unknown id gives a default-constructed entry with empty fields.
cltType TFrm_client::categoryOf(const QString& id) const {
    for (const cltType& category : m_categories)
        if (category.id == id)
            return category;
    return {};
}

void TFrm_client::BuildCategoryTree(QTreeWidget& tree, bool expandAll) {
    CategoryTree::Fill(tree, categoryNodes(), expandAll);
}

QString TFrm_client::selectedCategoryId() const {
    return CategoryTree::IdOf(TreePrdt->currentItem());
}

void TFrm_client::TreePrdtChange(QTreeWidgetItem* node) {
    if (!node)
        return;
    // The root gives "0", so it lists every client.
    LoadClients(CategoryTreeView::listKey(node));
}

void TFrm_client::LoadClients(const QString& categoryId) {
    QVariantList values;
    const QString statement = clientStatement(categoryId, &values);
    ShowGrid(statement, values);
}

bool TFrm_client::ShowGrid(const QString& statement, const QVariantList& values) {
    return OpenGridQuery(statement, values);
}

bool TFrm_client::OpenGridQuery(const QString& statement, const QVariantList& values) {
    return grid->open(statement, values, clientColumns());
}

void TFrm_client::ToggleColumn(int column) {
    grid->toggleColumn(column);
}

// The id is trimmed and located only after a successful reopen; an empty id just reloads.
void TFrm_client::ReloadAndLocate(const QString& id) {
    if (grid->reopen() && !id.trimmed().isEmpty())
        grid->locateId(id.trimmed());
}

// NewCategory proposes the current node as the parent, and EditCategoryMode renames the current
// node. The callbacks run only after the database write succeeds and patch m_categories and the
// tree, so no reload is needed. The captured node stays valid because the dialog is local and
// modal.
void TFrm_client::EditCategory(int mode) {
    QTreeWidgetItem* node = TreePrdt->currentItem();
    if (!node)
        return;
    if (mode == EditCategoryMode && !node->parent())
        return; // the root keeps its name
    const cltType selected = categoryOf(CategoryTree::IdOf(node));
    TFrmCltTypeEdit dialog(this);
    dialog.categoryAdded = [this](const CategoryNode& parent, const CategoryNode& added) {
        AddCategoryNode(cltType{parent.id, parent.parentId, parent.name},
                        cltType{added.id, added.parentId, added.name});
    };
    dialog.categoryRenamed = [this, node](const CategoryNode& renamed) {
        for (cltType& category : m_categories)
            if (category.id == renamed.id)
                category.name = renamed.name;
        node->setText(0, renamed.name);
    };
    dialog.Start(mode == NewCategory ? CategoryEditDialog::New : CategoryEditDialog::Edit,
                 categoryNodes(), CategoryNode{selected.id, selected.parentId, selected.name});
    ModalRunner::exec(dialog);
}

// AddNode makes the new node current, so the window moves on to the new category.
void TFrm_client::AddCategoryNode(const cltType& parent, const cltType& added) {
    m_categories << added;
    CategoryTree::AddNode(*TreePrdt, parent.id, CategoryNode{added.id, added.parentId, added.name});
}

void TFrm_client::DeleteCategory() {
    removeCategoryNode(QStringLiteral("删除分类将删除此相关的配件各子分类，确认删除吗？"),
                       [this](QTreeWidgetItem* node) {
                           // This runs only after the clerk agrees. ClientStore::DeleteCategory
                           // gets the per-client delete check. Only on success are the category
                           // and every descendant dropped from the cache, so the cache matches the
                           // tree once removeCategoryNode deletes the node.
                           const QString id = CategoryTree::IdOf(node);
                           const auto check = [](const QString& client) {
                               return CanDeleteClient(*dmPublic, client);
                           };
                           if (!ClientStore::DeleteCategory(*dmPublic, m_categories, id,
                                                            node->text(0), Caption, check))
                               return false;
                           const QStringList gone =
                               ClientStore::CategoryWithDescendants(m_categories, id);
                           m_categories.removeIf([&gone](const cltType& category) {
                               return gone.contains(category.id);
                           });
                           return true;
                       });
}

// Editing needs a current grid row, and adding needs a current tree node. The editor is created by
// name, owned here by unique_ptr and destroyed when the method returns; anything that is not a
// QDialog ends it silently. Its methods are called by name, and a new client's class is the node's
// listKey, "0" for the root.
void TFrm_client::EditClient(int mode) {
    QTreeWidgetItem* node = TreePrdt->currentItem();
    const QString id = grid->currentId();
    if (mode == EditClientMode && id.isEmpty())
        return;
    if (mode == NewClient && !node)
        return;
    // The record editor lives in the record-browser part; it is reached by name.
    std::unique_ptr<QWidget> editor(WindowRegistry::create(QStringLiteral("TfrmDBEdit"), this));
    auto* dialog = qobject_cast<QDialog*>(editor.get());
    if (!dialog)
        return;
    const bool isNew = mode == NewClient;
    dialog->setProperty("RecordID", isNew ? QString() : id);
    dialog->setProperty("IsNew", isNew);
    dialog->setProperty("ClientClass", CategoryTreeView::listKey(node));
    QMetaObject::invokeMethod(dialog, "SetMode", Q_ARG(int, ClientEditorMode));
    QMetaObject::invokeMethod(dialog, "FillPickLists", Q_ARG(int, ClientEditorMode));
    // Stays true for a new record; for an edit, LoadRecord's answer decides whether the dialog
    // opens.
    bool loaded = true;
    if (isNew)
        QMetaObject::invokeMethod(dialog, "ClearPage", Q_ARG(int, ClientEditorMode));
    else
        QMetaObject::invokeMethod(dialog, "LoadRecord", Q_RETURN_ARG(bool, loaded),
                                  Q_ARG(int, ClientEditorMode));
    // The editor's own client mode, not this window's new/edit switch: it picks the
    // page the OK button writes.
    dialog->setProperty("Mode", ClientEditorMode);
    if (loaded)
        ModalRunner::exec(*dialog);
}

void TFrm_client::DeleteClients() {
    const QStringList ids = grid->selectedIds();
    // Both a current row and a selection are needed.
    if (grid->currentId().isEmpty() || ids.isEmpty())
        return;
    PromptRequest ask;
    ask.title = QStringLiteral("警告!");
    ask.text = QStringLiteral("是否要删除所选行的记录?");
    ask.icon = PromptIcon::Question;
    ask.buttons = PromptButtons::OkCancel;
    ask.defaultNo = true;
    if (Prompt::show(ask) != PromptAnswer::Ok)
        return;
    // The log line names only the current row's client, even when several rows are selected.
    dmPublic->LogOperation(QStringLiteral("删除"), Caption,
                           QStringLiteral("删除客户") +
                               grid->cellText(grid->currentIndex().row(), ColName));
    ClientStore::DeleteClients(*dmPublic, ids, [](const QString& client) {
        return client == DefaultClientId || CanDeleteClient(*dmPublic, client);
    });
    // Reloads the current category's rows.
    TreePrdtChange(TreePrdt->currentItem());
}

void TFrm_client::DropOnNode(QTreeWidgetItem* node) {
    if (!node)
        return;
    const QStringList ids = grid->selectedIds();
    if (ids.isEmpty())
        return;
    // Dropping on the root moves the rows to "0"; a failed move still reloads the grid.
    const QString target = CategoryTreeView::listKey(node);
    if (!ClientStore::MoveClients(*dmPublic, ids, target))
        Prompt::warning(QStringLiteral("数据保存失败!"));
    TreePrdtChange(TreePrdt->currentItem());
}

void TFrm_client::ImportExcel() {
    const QString file = chooseImportFile();
    if (file.isEmpty())
        return;
    // The wait cursor is restored before the grid reloads; a failed import leaves the grid as it
    // was.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ClientStore::ImportClients(*dmPublic, file);
    QApplication::restoreOverrideCursor();
    if (ok)
        grid->reopen();
}

TemplateData TFrm_client::LabelData() const {
    // All rows are fetched first so rows() counts the whole list, not just the rows loaded so far.
    grid->queryModel()->fetchAll();
    TemplateData data;
    for (int row = 0; row < grid->rows(); ++row) {
        TemplateValues record;
        // PageNum is the 0-based row index.
        record.set(QStringLiteral("PageNum"), QString::number(row));
        record.set(QStringLiteral("MailNo"),
                   ClientStore::SpreadText(grid->cellText(row, ColCommerce), 1));
        record.set(QStringLiteral("Address"), grid->cellText(row, ColAddress));
        record.set(QStringLiteral("ClientName"), grid->cellText(row, ColName));
        record.set(QStringLiteral("ManName"), grid->cellText(row, ColMan));
        record.set(QStringLiteral("WorkShip"), grid->cellText(row, ColJob));
        data.records << record;
    }
    return data;
}

void TFrm_client::PrintLabels() {
    if (!PrinterReady())
        return;
    // Needs a printer. The labels come from the template MailTo.frf and the grid's current rows.
    TemplatePrint::preview(TemplatePrint::templatePath(QStringLiteral("MailTo.frf")), LabelData(),
                           this);
}

void TFrm_client::ShowSpecialPrices() {
    const QString id = grid->currentId();
    if (id.isEmpty())
        return;
    // Opens the price definitions for the current client, passing its id and name.
    TfrmPrtDef::Open(this, id, grid->cellText(grid->currentIndex().row(), ColName), 0);
}

// Reloads the cache and rebuilds the tree with one level open. Fill reselects the root, so the
// earlier category choice is not kept.
void TFrm_client::Refresh() {
    LoadCategories();
    BuildCategoryTree(*TreePrdt, false);
}
