/*
 * Builds the stock table window (商品存储表) and runs its list, which shows the open stock batches. A
 * warehouse combo and a product drop-down build a StockFilter. RunList turns it into
 * StockTableStatement's SQL and loads the paged model, the footer sums and the column menu.
 * LoadStock first recounts the batch bookkeeping and then runs the same list. Toolbar buttons
 * export, preview or print the grid, and four hidden document buttons ask the main window to open
 * a stock document if the user has the right.
 */
#include "stock/StockTable.h"

#include "stock/StockFilterPicker.h"

#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Every caption in this file is a UTF-8 literal, so each goes through fromUtf8 rather than the
// Latin-1 conversion used for object names.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// CellBackground becomes the grid's Base colour and LevelColour its Window colour in buildLayout.
const QColor CellBackground(255, 255, 236);
const QColor LevelColour(220, 255, 255);

// The four document buttons: the right each needs and the stock document it opens.
struct BillButton {
    const char* name;
    const char* text;
    int right;
};
// A button's index here is the kind OpenBill receives and passes on to OpenStockBill, so the order
// must match the kinds listed in the header: 0 goods-in, 1 goods receipt, 2 stock count, 3
// transfer.
const BillButton BillButtons[] = {
    {"tbInStore", "进仓开单...", 302},
    {"tbComeIn", "进货开单...", 402},
    {"tbCheck", "盘点...", 303},
    {"tbMove", "调拔...", 304},
};

} // namespace

TfrmStorage::TfrmStorage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(S("商品存储表"));
    // The model is created before buildLayout because the grid takes it there with setModel;
    // loadPlaces runs after, since the combo it fills is created in buildLayout.
    m_model = new PagedQueryModel(dmPublic->acnDB, this);
    buildLayout();
    loadPlaces();
    resize(960, 560);
}

TfrmStorage::~TfrmStorage() = default;

QToolButton* TfrmStorage::addButton(const QString& name, const QString& text, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Registering by object name is what lets button() find it later; a repeated name would
    // replace the earlier entry in the hash.
    m_buttons.insert(name, button);
    return button;
}

void TfrmStorage::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(2);
    struct Button {
        const char* name;
        const char* text;
        const char* hint;
        void (TfrmStorage::*run)();
        QKeySequence keys;
    };
    const Button buttons[] = {
        {"tbRefresh", "重新计算", "重新计算(F5)", &TfrmStorage::LoadStock, Qt::Key_F5},
        {"tbVisible", "列", "列可视选择", nullptr, {}},
        {"tbSaveToXls", "Excel", "保存到Excel(Alt+S)", &TfrmStorage::tbSaveToXlsClick,
         Qt::ALT | Qt::Key_S},
        {"tbPreview", "预览", "打印预览(Alt+P)", &TfrmStorage::tbPreviewClick, Qt::ALT | Qt::Key_P},
        {"tbPrint", "打印", "打印(Ctrl+P)", &TfrmStorage::tbPrintClick, Qt::CTRL | Qt::Key_P},
        {"tbReckon", "库存内部对帐", "库存内部对帐", &TfrmStorage::tbCheckClick, {}},
    };
    for (const Button& b : buttons) {
        QToolButton* button = addButton(QString::fromLatin1(b.name), S(b.text), S(b.hint));
        barLayout->addWidget(button);
        // tbVisible has no handler: it only carries the column menu attached further down.
        if (!b.run)
            continue;
        connect(button, &QToolButton::clicked, this, b.run);
        if (!b.keys.isEmpty()) {
            // The keys belong to the window, so they work wherever its focus is.
            auto* action = new QAction(S(b.hint), this);
            action->setShortcut(b.keys);
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(action, &QAction::triggered, this, b.run);
            addAction(action);
        }
    }
    // The kind is captured by value, so each hidden button opens its own document through OpenBill
    // and its right check.
    for (int kind = 0; kind < 4; ++kind) {
        const BillButton& b = BillButtons[kind];
        QToolButton* button = addButton(QString::fromLatin1(b.name), S(b.text), S(b.text));
        barLayout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, kind] { OpenBill(kind); });
        button->hide(); // the shipped window keeps them out of sight
    }
    barLayout->addStretch(1);
    m_columnMenu = new QMenu(this);
    // This lookup only works because tbVisible was added by the loop above.
    button(QStringLiteral("tbVisible"))->setMenu(m_columnMenu);
    button(QStringLiteral("tbVisible"))->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(bar);

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 4, 6, 4);
    topLayout->addWidget(new QLabel(S("仓库："), top));
    m_places = new QComboBox(top);
    m_places->setMinimumWidth(140);
    topLayout->addWidget(m_places);
    topLayout->addSpacing(16);
    topLayout->addWidget(new QLabel(S("商品："), top));
    m_product = new DropDownEdit(top);
    m_product->setMinimumWidth(220);
    m_product->setTypeAhead(false);
    m_product->lineEdit()->setClearButtonEnabled(true);
    m_picker = new StockFilterPicker(m_product);
    m_product->setPicker(m_picker);
    m_product->setPopupSize(QSize(300, 340));
    topLayout->addWidget(m_product);
    topLayout->addStretch(1);
    layout->addWidget(top);

    m_grid = new FooterGrid(this);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, CellBackground);
    palette.setColor(QPalette::Window, LevelColour);
    m_grid->setPalette(palette);
    layout->addWidget(m_grid, 1);

    // activated fires only on a user choice, not on setCurrentIndex, which is why SelectPlace
    // calls RunList itself.
    connect(m_places, &QComboBox::activated, this, [this] { RunList(); });
    connect(m_product, &DropDownEdit::popupOpening, this, [this] {
        // Clearing the choice on every opening means a popup closed without a pick leaves the
        // filter as it was, since takeChoice returns on None.
        m_picker->Chosen = StockFilterPicker::Choice::None;
        // The type tree is loaded once, on the first opening, and its first root is expanded.
        if (m_picker->tree()->topLevelItemCount() == 0) {
            m_picker->LoadProductTypes();
            if (QTreeWidgetItem* root = m_picker->tree()->topLevelItem(0))
                root->setExpanded(true);
        }
    });
    connect(m_product, &DropDownEdit::closedUp, this, [this] { takeChoice(); });
    connect(m_product->lineEdit(), &QLineEdit::textChanged, this, &TfrmStorage::productTextEdited);
}

void TfrmStorage::loadPlaces() {
    m_places->clear();
    m_placeIds.clear();
    // Index 0 stands for every warehouse; the ids of the rows after it go into m_placeIds in the
    // same order, so combo index n maps to m_placeIds[n - 1]. If the query fails, only this entry
    // remains.
    m_places->addItem(S("所有仓库"));
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1)) {
        for (; !query.eof(); query.next()) {
            m_placeIds << query.int64(0);
            m_places->addItem(query.text(1));
        }
    }
    m_places->setCurrentIndex(0);
}

void TfrmStorage::SelectPlace(int index) {
    m_places->setCurrentIndex(index);
    RunList();
}

void TfrmStorage::takeChoice() {
    switch (m_picker->Chosen) {
    case StockFilterPicker::Choice::None:
        return;
    case StockFilterPicker::Choice::Product:
        m_filter.kind = StockFilter::Kind::Product;
        // A non-numeric ID converts to 0. Only the field that matches kind is read later, so the
        // other one can keep an old value.
        m_filter.productId = m_picker->ID.toLongLong();
        break;
    case StockFilterPicker::Choice::Type:
        m_filter.kind = StockFilter::Kind::Type;
        m_filter.typeCode = m_picker->TypeCode;
        break;
    }
    m_picker->Chosen = StockFilterPicker::Choice::None;
    {
        // Blocking the edit's signals keeps this programmatic text from reaching
        // productTextEdited, which would otherwise drop the new filter if the caption were empty.
        const QSignalBlocker quiet(m_product->lineEdit());
        m_product->setText(m_picker->ChosenCaption);
    }
    RunList();
}

void TfrmStorage::productTextEdited(const QString& text) {
    // Emptying the edit drops the filter and shows everything again.
    if (!text.isEmpty() || m_filter.kind == StockFilter::Kind::None)
        return;
    m_filter = StockFilter();
    RunList();
}

StockFilter TfrmStorage::CurrentFilter() const {
    // An empty product edit overrides any stored product or type, so clearing the text always
    // lists every product. Example: combo index 2 gives placeId m_placeIds[1]; index 0 leaves
    // placeId empty, so every warehouse is listed.
    StockFilter filter = m_product->text().isEmpty() ? StockFilter() : m_filter;
    const int index = m_places->currentIndex();
    if (index > 0 && index - 1 < m_placeIds.size())
        filter.placeId = m_placeIds[index - 1];
    return filter;
}

QString TfrmStorage::ReportTitle() const {
    return S("仓库：") + m_places->currentText();
}

void TfrmStorage::LoadStock() {
    if (m_product->text().isEmpty())
        m_filter = StockFilter();
    // The issued quantities follow audits and reversals; recount them first.
    RecalcBatchRefNums(*dmPublic);
    RunList();
}

void TfrmStorage::RunList() {
    const StockStatement list = StockTableStatement(CurrentFilter());
    const GridDesign& design = StockTableDesign();
    // Old footer figures are cleared first so a failed query never shows the totals of an earlier
    // list.
    m_grid->clearSummaryValues();
    if (!m_model->setQuery(list.statement, list.values)) {
        m_grid->clearSummaries();
        buildColumnMenu();
        return; // a failing query leaves the grid empty
    }
    ApplyGridDesign(*m_grid, *m_model, design);
    // The statement's select list comes from the same design, so a design column index is also the
    // model's column; the batch date is shown as a date.
    for (int column = 0; column < design.columns.size(); ++column)
        if (design.columns[column].field == QLatin1String("BatDate"))
            m_model->setCellKind(column, CellKind::Date);
    LoadFooterFigures(*m_grid, *m_model, design);
    buildColumnMenu();
}

// The menu is rebuilt after every run, and each item's check mark is read from the grid, so the
// columns a user has hidden stay hidden. Design columns marked hidden, such as the row ID, get no
// item.
void TfrmStorage::buildColumnMenu() {
    m_columnMenu->clear();
    const GridDesign& design = StockTableDesign();
    for (int column = 0; column < design.columns.size(); ++column) {
        if (design.columns[column].hidden)
            continue;
        QAction* item = m_columnMenu->addAction(design.columns[column].caption);
        item->setCheckable(true);
        item->setChecked(!m_grid->isColumnHidden(column));
        item->setData(column);
        connect(item, &QAction::toggled, this,
                [this, column](bool shown) { m_grid->setColumnHidden(column, !shown); });
    }
}

void TfrmStorage::tbSaveToXlsClick() {
    GridExporter::saveAs(*m_grid, windowTitle(), this);
}

void TfrmStorage::tbPreviewClick() {
    // Nothing happens unless PrinterReady reports a usable printer; the report title is the
    // warehouse line, with an empty second line.
    if (!PrinterReady())
        return;
    GridPrinter::preview(*m_grid, {ReportTitle(), QString()}, this, windowTitle());
}

void TfrmStorage::tbPrintClick() {
    if (!PrinterReady())
        return;
    GridPrinter::printTo(*m_grid, {ReportTitle(), QString()}, windowTitle(), windowTitle());
}

void TfrmStorage::tbCheckClick() {
    if (!RecalcBatchRefNums(*dmPublic))
        Prompt::warning(S("库存内部对帐失败!"));
}

void TfrmStorage::OpenBill(int kind) {
    // Kinds outside 0 to 3, or a missing main window, are ignored; otherwise the right is checked
    // before anything opens.
    if (kind < 0 || kind > 3 || !frmMain)
        return;
    if (!frmMain->HasPower(BillButtons[kind].right)) {
        frmMain->ShowNoPower();
        return;
    }
    frmMain->OpenStockBill(kind);
}
