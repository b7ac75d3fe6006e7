/*
 * Builds the product master window: a category tree, a paged grid of the selected category's
 * products, and a floating picture panel. The constructor loads the categories from ProductStore
 * into m_types and builds the tree from them. Selecting a node (showCategory) and ReloadGrid both
 * go through LoadProducts, which asks ProductStore for the list and footer statements. Category
 * and product edits run modal dialogs whose callbacks update m_types, a tree node or the grid.
 * m_types is the copy that typeNodes turns into tree nodes, so every category change must reach
 * both m_types and the tree.
 */
#include "masterdata/Product.h"

#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/CategoryTreeView.h"
#include "masterdata/MasterGrid.h"
#include "masterdata/MasterPrint.h"
#include "masterdata/PicturePanel.h"
#include "masterdata/PrdtEdt.h"
#include "masterdata/ProductRecord.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Window title, and also the caption written to the operation log when a category is deleted.
const QString Caption = QStringLiteral("商品信息");
using Footer = MasterColumn::Footer;

// Grid column positions, the same as the order of productColumns() and of the SELECT list in
// ProductListStatement; for example ColPictureExt 25 is the 26th entry, "PImageExt". If the
// columns are reordered, these values must move with them.
enum GridColumn {
    ColNo = 1,
    ColName = 2,
    ColSpecs = 5,
    ColUnit = 6,
    ColAttribute = 7,
    ColPicture = 24,
    ColPictureExt = 25,
};

// Money-style columns get a summed footer, and hidden ones get width 0 and no footer; 编号 counts
// rows in the footer. The 27 entries match the f0..f26 aliases of the list statement, so 助记码 shows
// p.BarCode and 品质 shows p.Remark.
QList<MasterColumn> productColumns() {
    const auto money = [](const char* caption, int width) {
        return MasterColumn{QString::fromUtf8(caption), width, Footer::Sum, true};
    };
    const auto text = [](const char* caption, int width) {
        return MasterColumn{QString::fromUtf8(caption), width};
    };
    const auto hidden = [](const char* caption) {
        return MasterColumn{QString::fromUtf8(caption), 0, Footer::None, false, true};
    };
    return {hidden("ID"),
            {QStringLiteral("编号"), 80, Footer::Count},
            text("产品名称", 120),
            text("助记码", 70),
            text("分类", 80),
            text("规格", 80),
            text("单位", 80),
            text("属性", 80),
            money("成本价", 80),
            money("销售价", 80),
            money("最高采购价", 75),
            money("最低售价", 75),
            money("库存上限", 75),
            money("库存下限", 80),
            money("安全库存", 80),
            money("当前数量", 80),
            text("提前期", 80),
            text("质保期", 80),
            text("经济批量", 80),
            hidden("Unit1"),
            hidden("Rate1"),
            hidden("Unit2"),
            hidden("Rate2"),
            text("品质", 80),
            hidden("PImage"),
            hidden("PImageExt"),
            text("类别", 80)};
}

// The 属性 column draws its text in the colour it names.
class AttributeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Looks up the trimmed cell text in a fixed table, so " 红色 " gives red. A name that is not in
    // the table, such as "白色", gives a default QColor, which is invalid.
    static QColor colourOf(const QString& name) {
        static const QHash<QString, QColor> colours{{QStringLiteral("红色"), Qt::red},
                                                    {QStringLiteral("绿色"), Qt::green},
                                                    {QStringLiteral("黄色"), Qt::yellow},
                                                    {QStringLiteral("青色"), Qt::darkCyan},
                                                    {QStringLiteral("橙色"), QColor(255, 128, 64)},
                                                    {QStringLiteral("蓝色"), Qt::blue},
                                                    {QStringLiteral("紫色"), QColor(128, 0, 128)}};
        return colours.value(name.trimmed());
    }

protected:
    // The base call must run first, because it fills option->text from the model and the colour is
    // read from that text.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QColor colour = colourOf(option->text);
        // An invalid colour leaves the palette alone, so unknown attribute names keep the normal
        // text colour.
        if (colour.isValid())
            option->palette.setColor(QPalette::Text, colour);
    }
};

} // namespace

TFrm_Product::TFrm_Product(QWidget* parent)
    : CategoryMasterWindow(Caption, QStringLiteral("tvType"), parent) {
    setObjectName(QStringLiteral("Frm_Product"));
    // The default tick is wall-clock milliseconds, and the import turns it into five-digit product
    // numbers when a number is already taken.
    tickSource = [] { return QDateTime::currentMSecsSinceEpoch(); };
    tvType = &tree();
    // The delegate is parented to the grid, so it is freed with the grid.
    grid->setItemDelegateForColumn(ColAttribute, new AttributeDelegate(grid));
    // Summing the stock of every product reads every stock line: the first
    // page shows before that.
    grid->setFootersAfterFirstPage(true);
    // The panel stays hidden until TogglePicture shows it, and ShowRowPicture does nothing while
    // it is hidden.
    picturePanel = new PicturePanel(this);
    picturePanel->hide();
    buildActions();
    arrange(180, 700);
    resize(940, 540);

    // A double click edits the current row; a single click only refreshes the picture, and only
    // while the panel is visible.
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { EditProduct(EditProductMode); });
    connect(grid, &QAbstractItemView::clicked, this, [this] { ShowRowPicture(); });

    // LoadTypes must run first, because FillTypeTree builds the tree from m_types.
    LoadTypes();
    FillTypeTree(*tvType, false);
}

TFrm_Product::~TFrm_Product() {
    // The panel is hidden on destruction so that it does not stay on screen as a floating window.
    picturePanel->hide();
}

// Each QAction carries its shortcut and is shared by the toolbar and the tree's context menu, so
// both places trigger the same lambda.
void TFrm_Product::buildActions() {
    actNewType = addNodeCommand(QStringLiteral("新建分类(Ctrl+N)"),
                                QKeySequence(Qt::CTRL | Qt::Key_N), [this] { EditType(NewType); });
    actEditType =
        addNodeCommand(QStringLiteral("修改分类(Ctrl+E)"), QKeySequence(Qt::CTRL | Qt::Key_E),
                       [this] { EditType(EditTypeMode); });
    actDeleteType = addNodeCommand(QStringLiteral("删除分类(Delete)"), QKeySequence(Qt::Key_Delete),
                                   [this] { DeleteType(); });
    actNewProduct =
        addNodeCommand(QStringLiteral("新增商品(Alt+A)"), QKeySequence(Qt::ALT | Qt::Key_A),
                       [this] { EditProduct(NewProduct); });
    actEditProduct =
        addNodeCommand(QStringLiteral("修改商品(Alt+E)"), QKeySequence(Qt::ALT | Qt::Key_E),
                       [this] { EditProduct(EditProductMode); });
    actDeleteProducts =
        addNodeCommand(QStringLiteral("删除商品(Alt+D)"), QKeySequence(Qt::ALT | Qt::Key_D),
                       [this] { DeleteProducts(); });
    // The grid's refresh command is bound to Refresh, which rebuilds the category list and tree;
    // Refresh does not call LoadProducts itself.
    addGridCommands([this] { Refresh(); });
    actPicture = addCommand(QStringLiteral("(查看图片)"), {}, [this] { TogglePicture(); });

    for (QAction* action : {actNewType, actEditType, actDeleteType})
        toolBar->addAction(action);
    toolBar->addSeparator();
    for (QAction* action : {actNewProduct, actEditProduct, actDeleteProducts})
        toolBar->addAction(action);
    addImportButton(
        QStringLiteral("商品资料导入"), QStringLiteral("从Excel导入商品资料"),
        [this] { ImportProducts(); }, QStringLiteral("DB/商品资料模板.xls"));
    addColumnsButton();
    for (QAction* action : {actRefresh, actExport, actPreview, actPrint, actPicture})
        listBar->addAction(action);
    buildTreeMenu(actNewType, actEditType, actDeleteType, QStringLiteral("新增商品"),
                  actNewProduct);
}

// Replaces the whole list; if the query fails, the list is left empty.
void TFrm_Product::LoadTypes() {
    m_types = ProductStore::LoadTypes(*dmPublic);
}

// Maps each category to a CategoryNode, with the code as id and parentCode as parent id.
QList<CategoryNode> TFrm_Product::typeNodes() const {
    QList<CategoryNode> nodes;
    for (const prdtType& type : m_types)
        nodes << CategoryNode{type.code, type.parentCode, type.name};
    return nodes;
}

void TFrm_Product::FillTypeTree(QTreeWidget& tree, bool expandAll) {
    CategoryTree::Fill(tree, typeNodes(), expandAll);
}

// Reads the path from the tree, so only codes that are shown in the tree give a path.
QString TFrm_Product::TypePath(const QString& code) const {
    return CategoryTree::Path(*tvType, code);
}

QString TFrm_Product::selectedCode() const {
    return CategoryTree::IdOf(tvType->currentItem());
}

// The footer statement is set before open, and each statement fills its own parameter list. Code
// "0" lists every product.
void TFrm_Product::LoadProducts(const QString& code) {
    QVariantList values;
    const QString statement = ProductStore::ProductListStatement(code, &values);
    QVariantList footerValues;
    grid->setFooterStatement(ProductStore::ProductFooterStatement(code, &footerValues),
                             footerValues);
    grid->open(statement, values, productColumns(), 19);
}

void TFrm_Product::showCategory(QTreeWidgetItem* node) {
    LoadProducts(CategoryTreeView::listKey(node));
}

void TFrm_Product::ReloadGrid() {
    QTreeWidgetItem* node = tvType->currentItem();
    LoadProducts(CategoryTreeView::listKey(node));
}

void TFrm_Product::AddTypeNode(const prdtType& parent, const prdtType& added) {
    m_types << added;
    CategoryTree::AddNode(*tvType, parent.code,
                          CategoryNode{added.code, added.parentCode, added.name});
}

// Does nothing without a current node, and refuses to edit a top-level node (one with no parent).
// The scan keeps the last category whose code matches; if none matches, an empty prdtType is
// passed.
void TFrm_Product::EditType(int mode) {
    QTreeWidgetItem* node = tvType->currentItem();
    if (!node || (mode == EditTypeMode && !node->parent()))
        return;
    const QString code = CategoryTree::IdOf(node);
    prdtType selected;
    for (const prdtType& type : m_types)
        if (type.code == code)
            selected = type;
    TFrmPrdtTypeEdit dialog(this);
    // Both callbacks update m_types and the tree together, so a later typeNodes() call and the
    // visible tree still agree.
    dialog.categoryAdded = [this](const CategoryNode& parent, const CategoryNode& added) {
        AddTypeNode(prdtType{parent.id, parent.parentId, parent.name},
                    prdtType{added.id, added.parentId, added.name});
    };
    dialog.categoryRenamed = [this, node](const CategoryNode& renamed) {
        for (prdtType& type : m_types)
            if (type.code == renamed.id)
                type.name = renamed.name;
        node->setText(0, renamed.name);
    };
    dialog.Start(mode == NewType ? CategoryEditDialog::New : CategoryEditDialog::Edit, typeNodes(),
                 CategoryNode{selected.code, selected.parentCode, selected.name});
    ModalRunner::exec(dialog);
}

void TFrm_Product::DeleteType() {
    removeCategoryNode(QStringLiteral("删除分类将删除此相关的种类各子分类，确认删除吗？"),
                       [this](QTreeWidgetItem* node) {
                           const QString code = CategoryTree::IdOf(node);
                           if (!ProductStore::DeleteType(*dmPublic, code, node->text(0), Caption))
                               return false;
                           m_types.removeIf(
                               [&code](const prdtType& type) { return type.code == code; });
                           return true;
                       });
}

// Requires a selected category even for an edit, and an edit also needs a current row.
void TFrm_Product::EditProduct(int mode) {
    QTreeWidgetItem* node = tvType->currentItem();
    if (!node)
        return;
    const bool edit = mode == EditProductMode;
    const int row = grid->currentIndex().row();
    if (edit && (grid->rows() == 0 || row < 0))
        return;
    TFrmPrdtEdt dialog(this);
    const QString code = CategoryTree::IdOf(node);
    if (edit) {
        const QString id = grid->currentId();
        // The path comes from the product's own TypeID read from the database, not from the
        // selected node, because the root node lists products of every category.
        dialog.StartEdit(id, code, TypePath(ProductStore::TypeOfProduct(*dmPublic, id)));
    } else {
        dialog.StartNew(code, TypePath(code));
        // A new product is offered the number, name, specs and unit of the grid's last row as a
        // variant. With an empty grid (rows() 0, so last is -1) no variant is offered.
        const int last = grid->rows() - 1;
        if (last >= 0)
            dialog.TakeVariantOf(grid->cellText(last, ColNo), grid->cellText(last, ColName),
                                 grid->cellText(last, ColSpecs), grid->cellText(last, ColUnit));
    }
    // The dialog calls this after each answered save; in new mode it stays open, so the grid can
    // reload several times during one exec.
    dialog.saved = [this] { ReloadGrid(); };
    ModalRunner::exec(dialog);
}

void TFrm_Product::DeleteProducts() {
    const QStringList ids = grid->selectedIds();
    if (ids.isEmpty())
        return;
    if (!Prompt::askYesNo(QStringLiteral("你将要删除选中的商品，确认删除吗？")))
        return;
    // The store deletes the ids in order and stops at the first refusal or failure, so the grid is
    // reloaded to show what was actually removed.
    ProductStore::DeleteProducts(*dmPublic, ids);
    ReloadGrid();
}

void TFrm_Product::DropOnNode(QTreeWidgetItem* node) {
    if (!node)
        return;
    const QStringList ids = grid->selectedIds();
    if (ids.isEmpty())
        return;
    // All selected products move in one transaction. The grid is reloaded whether the move
    // succeeded or not.
    if (!ProductStore::MoveProducts(*dmPublic, ids, CategoryTree::IdOf(node)))
        Prompt::warning(QStringLiteral("数据保存失败!"));
    ReloadGrid();
}

void TFrm_Product::ImportProducts() {
    const QString file = chooseImportFile();
    if (file.isEmpty())
        return;
    QTreeWidgetItem* node = tvType->currentItem();
    // With no current node, the import goes into the root category.
    const QString code = node ? CategoryTree::IdOf(node) : ProductRootCode;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ProductStore::ImportProducts(*dmPublic, file, code, tickSource);
    // The wait cursor is restored before ReloadGrid, and also before any message box that the
    // store has already shown.
    QApplication::restoreOverrideCursor();
    if (ok)
        ReloadGrid();
}

void TFrm_Product::ExportGrid() {
    // An empty list has nothing to export.
    if (grid->rows() > 0)
        CategoryMasterWindow::ExportGrid();
}

void TFrm_Product::TogglePicture() {
    picturePanel->setVisible(!picturePanel->isVisible());
    // Once the panel is shown, it is filled at once instead of waiting for the next click.
    if (picturePanel->isVisible())
        ShowRowPicture();
}

void TFrm_Product::ShowRowPicture() {
    if (!picturePanel->isVisible())
        return;
    const int row = grid->currentIndex().row();
    if (row < 0)
        return;
    // The title is the name with the specs in brackets, for example 螺丝(M4)的图片.
    picturePanel->setWindowTitle(grid->cellText(row, ColName) + QStringLiteral("(") +
                                 grid->cellText(row, ColSpecs) + QStringLiteral(")") +
                                 QStringLiteral("的图片"));
    const QString extension = grid->cellText(row, ColPictureExt);
    // An empty extension means no picture is stored, so the database read is skipped. A null image
    // (no row, NULL PImage or undecodable bytes) clears the panel.
    const QImage image = extension.isEmpty()
                             ? QImage()
                             : ProductPicture::Load(*dmPublic, grid->currentId(), extension);
    if (image.isNull())
        picturePanel->clearPicture();
    else
        picturePanel->setPicture(image);
}

void TFrm_Product::Refresh() {
    // Rebuilds m_types from the database and then the tree, in that order.
    LoadTypes();
    FillTypeTree(*tvType, false);
}
