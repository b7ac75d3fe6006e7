/*
 * Two dialogs for one party's special prices. TfrmPrtDef lists the party's price rows and lets
 * only the price column be edited in place. An edit only records its row number in m_pending, and
 * the row is written when the grid's current row changes, or through SaveEditedPrice when the
 * window closes or before the selection window opens. TfrmSelDuct shows a category tree beside a
 * product grid and inserts a price row for each chosen product that has none, dated by its two
 * date inputs. It then reloads the price window, which it finds through the one registered with
 * frmMain or else through its own parent, so SelectProducts registers itself before opening it.
 */
#include "masterdata/PrtDef.h"

#include "core/pickers/SalePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Money.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/CategoryTree.h"
#include "masterdata/MasterGrid.h"
#include "masterdata/MasterPrint.h"
#include "masterdata/ProductStore.h"
#include "masterdata/SpecialPriceStore.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Keeps the price editor that is open, so closing the window can still take its text.
class PriceEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor is remembered so commitOpen can still push its text when the window closes
    // mid-edit; m_open is mutable because this override is const.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        m_open = editor;
        return editor;
    }
    // Clears m_open only when the editor going away is the one remembered, so destroying an older
    // editor never forgets a newer one that is still open.
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (m_open == editor)
            m_open = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    // Hands the open editor's text to the model, as leaving the cell would.
    void commitOpen() {
        if (m_open)
            emit commitData(m_open);
    }

private:
    // As a QPointer it turns null by itself if the editor widget is deleted elsewhere, so
    // commitOpen never emits with a dead editor.
    mutable QPointer<QWidget> m_open;
};

namespace {

// Background of the six read-only columns; the price column gets white instead.
const QColor ReadOnlyColour = QColor::fromRgb(0xFF, 0xFF, 0xEC); // 15532031 as BGR

void addTool(QToolBar* bar, QAction* action, const QString& hint) {
    action->setToolTip(hint);
    bar->addAction(action);
}

} // namespace

TfrmPrtDef::TfrmPrtDef(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("客户特定价格设置"));
    toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lblParty = new QLabel(this);
    actReload = new QAction(QStringLiteral("确定"), this);
    actExport = new QAction(QStringLiteral("导出到EXCEL..."), this);
    actExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actPreview = new QAction(QStringLiteral("预览"), this);
    actPrint = new QAction(QStringLiteral("打印"), this);
    actSelect = new QAction(QStringLiteral("选择商品.."), this);
    actDelete = new QAction(QStringLiteral("删除"), this);
    addTool(toolBar, actReload, QStringLiteral("确定"));
    addTool(toolBar, actExport, QStringLiteral("导出到EXCEL"));
    addTool(toolBar, actPreview, QStringLiteral("预览"));
    addTool(toolBar, actPrint, QStringLiteral("打印"));
    addTool(toolBar, actSelect, QStringLiteral("选择商品.."));
    addTool(toolBar, actDelete, QStringLiteral("删除"));
    toolBar->addSeparator();
    toolBar->addWidget(lblParty);
    addActions({actExport});
    connect(actReload, &QAction::triggered, this, &TfrmPrtDef::LoadList);
    connect(actExport, &QAction::triggered, this, &TfrmPrtDef::ExportGrid);
    connect(actPreview, &QAction::triggered, this, &TfrmPrtDef::PreviewGrid);
    connect(actPrint, &QAction::triggered, this, &TfrmPrtDef::PrintGrid);
    connect(actSelect, &QAction::triggered, this, &TfrmPrtDef::SelectProducts);
    connect(actDelete, &QAction::triggered, this, &TfrmPrtDef::DeleteRows);

    // The seven columns follow the Column enum, ColId through ColPrice.
    model = new QStandardItemModel(0, 7, this);
    model->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("分类"),
                                      QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                      QStringLiteral("规格型号"), QStringLiteral("单位"),
                                      QStringLiteral("销售价")});
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_delegate = new PriceEditDelegate(grid);
    grid->setItemDelegateForColumn(ColPrice, m_delegate);
    // The ID stays in the model though hidden, because writePending and DeleteRows read it to name
    // the database row.
    grid->setColumnHidden(ColId, true);
    // Indexed by column; entry 0 is never used since the loop starts at 1 and the ID column is
    // hidden.
    const int widths[] = {0, 100, 100, 160, 100, 80, 120};
    for (int column = 1; column < 7; ++column)
        grid->setColumnWidth(column, widths[column]);
    // The m_loading guard keeps rows built by LoadList out of m_pending, and only changes to the
    // price column count as edits.
    connect(model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_loading && item->column() == ColPrice)
            priceEdited(item->row());
    });
    // Leaving a row writes its edited price, as the grid's data set would.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { writePending(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(grid);
    resize(720, 420);
}

// Unregisters only when frmMain still points at this window, so closing one window never clears
// another's registration, and AddSelected never reaches a deleted window.
TfrmPrtDef::~TfrmPrtDef() {
    if (frmMain && frmMain->GetPrtDef() == this)
        frmMain->SetPrtDef(nullptr);
}

// The window lives on the stack, so it is freed as soon as the modal run returns.
void TfrmPrtDef::Open(QWidget* parent, const QString& partyId, const QString& partyName, int kind) {
    TfrmPrtDef window(parent);
    window.ShowClient(partyId, partyName, kind);
    ModalRunner::exec(window);
}

// Any kind other than 0 is labelled as a supplier. The party is stored before LoadList because the
// list statement is built from it.
void TfrmPrtDef::ShowClient(const QString& partyId, const QString& partyName, int kind) {
    m_partyId = partyId;
    m_partyName = partyName;
    m_kind = kind;
    lblParty->setText(
        (kind == 0 ? QStringLiteral("客户名称： ") : QStringLiteral("供应商名称： ")) + partyName);
    LoadList();
}

// Rebuilds the grid from SpecialPriceStore's statement. m_pending is cleared before the rows go,
// since its row numbers would otherwise point at the new rows; edits not yet written are dropped.
// When the query fails, the grid stays empty and the statement's text is shown in a prompt with no
// title.
void TfrmPrtDef::LoadList() {
    QVariantList values;
    const QString statement = SpecialPriceStore::ListStatement(m_partyId, m_kind, &values);
    DataQuery query(dmPublic->acnDB);
    m_loading = true;
    m_pending.clear();
    model->removeRows(0, model->rowCount());
    if (!TdmPublic::ExecQuery(query, statement, values, 1)) {
        m_loading = false;
        PromptRequest request;
        request.title = QString();
        request.text = statement;
        Prompt::show(request);
        return;
    }
    for (; !query.eof(); query.next()) {
        QList<QStandardItem*> items;
        for (int column = 0; column < 6; ++column) {
            auto* item = new QStandardItem(query.text(column));
            item->setEditable(false);
            item->setBackground(ReadOnlyColour);
            items << item;
        }
        // The price is shown grouped with two decimals; writePending passes this text through
        // StripMoneyText before parsing it back.
        auto* price = new QStandardItem(CellText::grouped(QVariant::fromValue(query.money(6)), 2));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        price->setBackground(Qt::white);
        items << price;
        model->appendRow(items);
    }
    m_loading = false;
}

// A set, so a row edited several times before it is left is written once.
void TfrmPrtDef::priceEdited(int row) {
    m_pending.insert(row);
}

// Each pending row is parsed and saved by its hidden ID. A failed parse or save only warns for
// that row, and every row is cleared afterwards, so a failed row is not tried again.
void TfrmPrtDef::writePending() {
    for (int row : std::as_const(m_pending)) {
        const QString text = StripMoneyText(model->item(row, ColPrice)->text(), true);
        const auto price = Money::parse(text);
        if (!price ||
            !SpecialPriceStore::SavePrice(*dmPublic, model->item(row, ColId)->text(), *price))
            Prompt::warning(QStringLiteral("数据保存失败!"));
    }
    m_pending.clear();
}

// The commit must come first: an open editor's text reaches the model and m_pending only through
// commitOpen, and writePending would otherwise miss it.
void TfrmPrtDef::SaveEditedPrice() {
    m_delegate->commitOpen();
    writePending();
}

// Accepting, rejecting and closing all pass through done, so an edited price is written on every
// way out of the window.
void TfrmPrtDef::done(int result) {
    SaveEditedPrice();
    QDialog::done(result);
}

// Asks first, with No as the default. After confirmation the list is reloaded in every case, even
// with nothing selected or a failed delete.
void TfrmPrtDef::DeleteRows() {
    PromptRequest ask;
    ask.title = QStringLiteral("警告!");
    ask.text = QStringLiteral("是否要删除所选行的记录?");
    ask.icon = PromptIcon::Question;
    ask.buttons = PromptButtons::OkCancel;
    ask.defaultNo = true;
    if (Prompt::show(ask) != PromptAnswer::Ok)
        return;
    QStringList ids;
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows)
        ids << model->item(index.row(), ColId)->text();
    if (!ids.isEmpty() && !SpecialPriceStore::DeleteRows(*dmPublic, ids))
        Prompt::warning(QStringLiteral("删除失败！"));
    LoadList();
}

// Saves first because the LoadList after the selection window rebuilds the grid and clears
// m_pending. The registration with frmMain is what lets AddSelected find this window and refresh
// it.
void TfrmPrtDef::SelectProducts() {
    SaveEditedPrice();
    TfrmSelDuct selection(this);
    if (frmMain)
        frmMain->SetPrtDef(this);
    selection.SetClient(m_partyId, m_partyName, m_kind);
    ModalRunner::exec(selection);
    LoadList();
}

// Export runs only when the grid has rows; preview and print below depend on PrinterReady instead.
void TfrmPrtDef::ExportGrid() {
    if (model->rowCount() > 0)
        MasterPrint::ExportGrid(*grid, windowTitle(), this);
}

void TfrmPrtDef::PreviewGrid() {
    if (PrinterReady())
        MasterPrint::PreviewGrid(*grid, windowTitle(), this);
}

void TfrmPrtDef::PrintGrid() {
    if (PrinterReady())
        MasterPrint::PrintGrid(*grid, windowTitle());
}

// The start date defaults to today and the end to the first of January of the next year.
TfrmSelDuct::TfrmSelDuct(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("选择商品"));
    tvType = new QTreeWidget(this);
    tvType->setHeaderHidden(true);
    grid = new MasterGrid(dmPublic->acnDB, this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setDragEnabled(false);
    dtpStart = new DateInput(QDate::currentDate(), this);
    dtpEnd = new DateInput(QDate(QDate::currentDate().year() + 1, 1, 1), this);
    for (QDateEdit* edit : {dtpStart, dtpEnd}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAdd = bar->addAction(QStringLiteral("确定所选商品"), this, &TfrmSelDuct::AddSelected);
    actExport = bar->addAction(QStringLiteral("导出到EXCEL"), this, &TfrmSelDuct::ExportGrid);
    actPreview = bar->addAction(QStringLiteral("打印预览"), this, &TfrmSelDuct::PreviewGrid);
    actPrint = bar->addAction(QStringLiteral("打印"), this, &TfrmSelDuct::PrintGrid);
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral("开始时间："), this));
    bar->addWidget(dtpStart);
    bar->addWidget(new QLabel(QStringLiteral(" 结束时间："), this));
    bar->addWidget(dtpEnd);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tvType);
    splitter->addWidget(grid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 560});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(splitter);
    resize(760, 440);

    // The root node, the only one without a parent, passes "0" and so lists every product; other
    // nodes pass their own id as the category code.
    connect(tvType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node)
            LoadProducts(node->parent() ? CategoryTree::IdOf(node) : QStringLiteral("0"));
    });
    // A double click does the same as the "确定所选商品" button.
    connect(grid, &QAbstractItemView::doubleClicked, this, &TfrmSelDuct::AddSelected);

    // Categories come in code order from LoadTypes and are turned into tree nodes by code and
    // parent code.
    QList<CategoryNode> nodes;
    for (const prdtType& type : ProductStore::LoadTypes(*dmPublic))
        nodes << CategoryNode{type.code, type.parentCode, type.name};
    CategoryTree::Fill(*tvType, nodes, false);
}

void TfrmSelDuct::SetClient(const QString& partyId, const QString& partyName, int kind) {
    m_partyId = partyId;
    m_partyName = partyName;
    m_kind = kind;
}

// The column list is static, so it is built once for all windows.
void TfrmSelDuct::LoadProducts(const QString& code) {
    using Footer = MasterColumn::Footer;
    static const QList<MasterColumn> columns{
        {QStringLiteral("ID"), 0, Footer::None, false, true},
        {QStringLiteral("编号"), 80, Footer::Count},
        {QStringLiteral("产品名称"), 120},
        {QStringLiteral("助记码"), 70},
        {QStringLiteral("分类"), 80},
        {QStringLiteral("规格"), 80},
        {QStringLiteral("单位"), 80},
    };
    // PrdtTypeId is cast to text so it can match p.TypeID; the LEFT JOIN keeps products whose
    // category is missing, with an empty category name.
    QString statement = QStringLiteral(
        "SELECT p.ID AS f0, p.ProductNO AS f1, p.ProductName AS f2, p.BarCode AS f3, "
        "t.prdtName AS f4, p.specs AS f5, p.CUnit AS f6 FROM tabProduct p LEFT JOIN tabPrdtType t "
        "ON CAST(t.PrdtTypeId AS VARCHAR(20)) = p.TypeID");
    QVariantList values;
    // Only "0" skips the filter; any other code, including one that matches no category, filters
    // by TypeID and may list nothing.
    if (code != QLatin1String("0")) {
        statement += QStringLiteral(" WHERE p.TypeID = ?");
        values << code;
    }
    // Ordering by ID after ProductNO keeps the order fixed among products that share a number.
    grid->open(statement + QStringLiteral(" ORDER BY p.ProductNO, p.ID"), values, columns);
}

bool TfrmSelDuct::SpecialPriceExists(const QString& productId) const {
    return SpecialPriceStore::Exists(*dmPublic, m_partyId, productId, m_kind);
}

// The price row takes the current values of both date inputs.
bool TfrmSelDuct::InsertSpecialPrice(const QString& productId) const {
    return SpecialPriceStore::Insert(*dmPublic, m_partyId, productId, m_kind, dtpStart->date(),
                                     dtpEnd->date());
}

// Selected products are split into those that already have a price for this party and kind, which
// are reported by number, and the rest. If any are reported, a notice lists them after a blank
// first line, and answering No to the question that follows stops everything, with nothing
// inserted. Inserts run in selection order and stop at the first failure; earlier ones stay.
void TfrmSelDuct::AddSelected() {
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    QStringList lines;
    QList<QString> fresh;
    for (const QModelIndex& index : rows) {
        const QString id = grid->queryModel()->cell(index.row(), 0).toString();
        if (SpecialPriceExists(id))
            lines << SpecialPriceStore::ExistsLine(m_partyName, grid->cellText(index.row(), 1));
        else
            fresh << id;
    }
    if (!lines.isEmpty()) {
        TfrmSalePrompt notice(this);
        notice.setWindowTitle(QStringLiteral("       折扣设置信息提示："));
        notice.AddLine(QString(), Qt::blue);
        for (const QString& line : lines)
            notice.AddLine(line, Qt::blue);
        ModalRunner::exec(notice);
        PromptRequest ask;
        ask.text = QStringLiteral("已有折扣设置的信息提示，是否继续！");
        ask.title = Prompt::DefaultTitle;
        ask.icon = PromptIcon::Question;
        ask.buttons = PromptButtons::YesNo;
        ask.defaultNo = true;
        if (Prompt::show(ask) != PromptAnswer::Yes)
            return;
    }
    for (const QString& id : fresh)
        if (!InsertSpecialPrice(id)) {
            Prompt::warning(QStringLiteral("数据保存失败!"));
            break;
        }
    // The frmMain registration wins; the parent is used only when none is registered, and nothing
    // reloads unless the window found is a TfrmPrtDef. The reload also happens after a failed
    // insert.
    QWidget* window = frmMain ? frmMain->GetPrtDef() : nullptr;
    if (auto* prices = qobject_cast<TfrmPrtDef*>(window ? window : parentWidget()))
        prices->LoadList();
}

// Export runs only when the grid has rows.
void TfrmSelDuct::ExportGrid() {
    if (grid->rows() > 0)
        MasterPrint::ExportGrid(*grid, windowTitle(), this);
}

void TfrmSelDuct::PreviewGrid() {
    if (PrinterReady())
        MasterPrint::PreviewGrid(*grid, windowTitle(), this);
}

void TfrmSelDuct::PrintGrid() {
    if (PrinterReady())
        MasterPrint::PrintGrid(*grid, windowTitle());
}
