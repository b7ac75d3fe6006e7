/*
 * The list window that shows one query mode at a time: a toolbar, a date range, a grouping panel,
 * and a main grid above a detail grid in a splitter. LoadMode fetches the mode's definition,
 * resets header filters and grouping when the mode changes, sets up the toolbar and calls runList.
 * runList builds the statement from the definition, the date range, the caller's bound condition
 * and the header filters, then fills the main model, footers and column menu. Row changes after
 * the automatic first-row choice go to LoadDetail, which builds the detail query from the current
 * row's key. The pay-mode and invoice-type code lists are read at construction and passed to every
 * mode definition.
 */
#include "masterdata/DBTab.h"

#include "core/widgets/DateInput.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/HeaderFilterMenu.h"
#include "masterdata/StrikeRules.h"

#include "masterdata/DBTabButtons.h"
#include "masterdata/DBTabDetails.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese captions and hints in this file come out as
// written.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Pale yellow background, applied to the Base palette role of both grids.
const QColor CellBackground(255, 255, 236);

// Shared look of the main and detail grids: read-only, whole-row single selection, 22-pixel rows,
// centred headers.
void styleGrid(FooterGrid* grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, CellBackground);
    grid->setPalette(palette);
}

// Reads MyCode of every tabGramCode row of one TypeID in RecordID order, so a code's list index is
// its position. With no public data module, or a failed query, the list is empty.
QStringList codeList(int type) {
    QStringList codes;
    if (!dmPublic)
        return codes;
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT MyCode FROM tabGramCode WHERE TypeID = ? "
                                             "ORDER BY RecordID"),
                              {type}, 1))
        return codes;
    // Each row's first column is read as text.
    for (; !query.eof(); query.next())
        codes << query.text(0);
    return codes;
}

} // namespace

// The models exist before buildLayout because it hands them to the grids; dmPublic is dereferenced
// here, so it must exist. The range defaults to the 1st of this month through today.
TfrmDBTab::TfrmDBTab(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_mainModel = new PagedQueryModel(dmPublic->acnDB, this);
    m_detailModel = new PagedQueryModel(dmPublic->acnDB, this);
    buildLayout();
    const QDate today = QDate::currentDate();
    dtpTo->setDate(today);
    dtpFrom->setDate(QDate(today.year(), today.month(), 1));
    loadCodeLists();
    resize(900, 560);
}

TfrmDBTab::~TfrmDBTab() = default;

// Type 2 gives pay modes and type 8 invoice types; both lists go to every ModeDefinition call, so
// they must be loaded before the first LoadMode.
void TfrmDBTab::loadCodeLists() {
    PayModeNames = codeList(2);
    InvoiceTypeNames = codeList(8);
}

// Each button is kept in m_buttons under its object name, which is how button(name) and
// setUpToolBar find it later.
QToolButton* TfrmDBTab::addButton(const QString& name, const QString& text, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    m_buttons.insert(name, button);
    return button;
}

// The action is also kept in m_commands by name; WidgetWithChildrenShortcut makes the keys fire
// only while focus is in this window or its children.
void TfrmDBTab::addCommand(const QString& name, const QKeySequence& keys,
                           void (TfrmDBTab::*run)()) {
    // The keys belong to the window's commands, so they work while their
    // button is hidden.
    auto* action = new QAction(name, this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, run);
    addAction(action);
    m_commands.insert(name, action);
}

void TfrmDBTab::buildLayout() {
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
        void (TfrmDBTab::*run)();
    };
    // Rows with a null handler get no click connection: tbVisible opens the column menu and
    // tbQuery gets its own lambda below.
    const Button buttons[] = {
        {"tb1_add", "新增", "新增(Alt+A)", &TfrmDBTab::tb1_addClick},
        {"tb1_edit", "修改", "修改(Alt+E)", &TfrmDBTab::tb1_editClick},
        {"tb1_del", "删除", "删除(Del)", &TfrmDBTab::tb1_delClick},
        {"tbRefresh", "刷新", "重新计算(F5)", &TfrmDBTab::tbRefreshClick},
        {"tbLocate", "定位", "", &TfrmDBTab::tbLocateClick},
        {"tbVisible", "列", "列可视选择", nullptr},
        {"tbQuery", "查询", "", nullptr},
        {"tbSaveToXls", "Excel", "保存到Excel(Alt+S)", &TfrmDBTab::tbSaveToXlsClick},
        {"tbPreview", "预览", "打印预览(Alt+P)", &TfrmDBTab::tbPreviewClick},
        {"tbPrint", "打印", "打印(Ctrl+P)", &TfrmDBTab::tbPrintClick},
        {"tbStrike", "反冲", "红字反冲功能", &TfrmDBTab::tbStrikeClick},
        {"btnRebate", "特价", "", &TfrmDBTab::btnRebateClick},
    };
    for (const Button& b : buttons) {
        QToolButton* button = addButton(QString::fromLatin1(b.name), S(b.text), S(b.hint));
        barLayout->addWidget(button);
        if (b.run)
            connect(button, &QToolButton::clicked, this, b.run);
    }
    barLayout->addStretch(1);
    m_columnMenu = new QMenu(this);
    button(QStringLiteral("tbVisible"))->setMenu(m_columnMenu);
    button(QStringLiteral("tbVisible"))->setPopupMode(QToolButton::InstantPopup);
    m_queryMenu = new QMenu(this);
    // With exactly one query page, a click opens it directly; with none, the click does nothing.
    connect(button(QStringLiteral("tbQuery")), &QToolButton::clicked, this, [this] {
        const QList<QPair<QString, int>> pages = QueryPages(Mode);
        if (pages.size() == 1)
            N1Click(pages.first().second);
    });
    // Hidden until setUpToolBar shows it for a mode that StrikeRules offers.
    button(QStringLiteral("tbStrike"))->hide();

    // These commands repeat the shortcuts named in the button hints, so the keys work even while a
    // button is hidden.
    addCommand(QStringLiteral("new"), QKeySequence(Qt::ALT | Qt::Key_A), &TfrmDBTab::tb1_addClick);
    addCommand(QStringLiteral("edit"), QKeySequence(Qt::ALT | Qt::Key_E),
               &TfrmDBTab::tb1_editClick);
    addCommand(QStringLiteral("delete"), QKeySequence(Qt::Key_Delete), &TfrmDBTab::tb1_delClick);
    addCommand(QStringLiteral("refresh"), QKeySequence(Qt::Key_F5), &TfrmDBTab::tbRefreshClick);
    addCommand(QStringLiteral("export"), QKeySequence(Qt::ALT | Qt::Key_S),
               &TfrmDBTab::tbSaveToXlsClick);
    addCommand(QStringLiteral("preview"), QKeySequence(Qt::ALT | Qt::Key_P),
               &TfrmDBTab::tbPreviewClick);
    addCommand(QStringLiteral("print"), QKeySequence(Qt::CTRL | Qt::Key_P),
               &TfrmDBTab::tbPrintClick);
    layout->addWidget(bar);

    // The date range panel; setUpToolBar hides it for modes without dates.
    plTime = new QWidget(this);
    auto* timeLayout = new QHBoxLayout(plTime);
    timeLayout->setContentsMargins(4, 2, 4, 2);
    dtpFrom = new DateInput(plTime);
    dtpTo = new DateInput(plTime);
    for (QDateEdit* picker : {dtpFrom, dtpTo}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    timeLayout->addWidget(new QLabel(S("　时间从："), plTime));
    timeLayout->addWidget(dtpFrom);
    timeLayout->addWidget(new QLabel(S("　到"), plTime));
    timeLayout->addWidget(dtpTo);
    timeLayout->addStretch(1);
    layout->addWidget(plTime);

    // Shows the grouping chain and an ungroup button, which clears it through SetGroupColumns with
    // an empty list; visible only in mode 30.
    m_groupPanel = new QWidget(this);
    auto* groupLayout = new QHBoxLayout(m_groupPanel);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    m_groupLabel = new QLabel(m_groupPanel);
    groupLayout->addWidget(m_groupLabel, 1);
    auto* ungroup = new QToolButton(m_groupPanel);
    ungroup->setText(S("取消分组"));
    connect(ungroup, &QToolButton::clicked, this, [this] { SetGroupColumns({}); });
    groupLayout->addWidget(ungroup);
    m_groupPanel->setStyleSheet(QStringLiteral("background: #d8d8d8;"));
    m_groupPanel->hide();
    layout->addWidget(m_groupPanel);

    // Main grid over detail grid, sharing extra height 3:2.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_main = new FooterGrid(m_splitter);
    m_detail = new FooterGrid(m_splitter);
    styleGrid(m_main);
    styleGrid(m_detail);
    m_main->setModel(m_mainModel);
    // GroupBands draws the grouped rows as the main grid's item delegate; SetGroupColumns tells it
    // which columns form the bands.
    m_bands = new GroupBands(*m_main);
    m_main->setItemDelegate(m_bands);
    m_detail->setModel(m_detailModel);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    layout->addWidget(m_splitter, 1);

    // Clicks and row changes both reach rowClicked; the row comparison keeps a move to another
    // column of the same row from reloading the detail.
    connect(m_main, &QAbstractItemView::clicked, this, [this] { rowClicked(); });
    connect(m_main, &QAbstractItemView::doubleClicked, this, [this] { tbLocateClick(); });
    connect(m_main->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.row() != previous.row())
                    rowClicked();
            });
    // The header menu is offered only in modes 7, 8 and 30: a value filter fed by DistinctValues,
    // and in mode 30 grouping by that column.
    m_main->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_main->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                if (Mode != 7 && Mode != 8 && Mode != 30)
                    return;
                const int column = m_main->horizontalHeader()->logicalIndexAt(at);
                if (column < 0)
                    return;
                // The menu deletes itself once closed, so each right-click builds a fresh one.
                auto* menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                AddValueFilter(
                    menu, DistinctValues(column),
                    [this, column] { return HeaderFilterValues(column); },
                    [this, column](const QStringList& values) { SetHeaderFilter(column, values); });
                if (Mode == 30) {
                    menu->addSeparator();
                    QAction* group = menu->addAction(S("按该列分组"));
                    connect(group, &QAction::triggered, this, [this, column] {
                        // The column is appended to the chain: chain [2] plus a right-click on 5
                        // gives [2, 5]; choosing 2 again leaves [2] but still reruns the list.
                        QList<int> columns = m_groupColumns;
                        if (!columns.contains(column))
                            columns << column;
                        SetGroupColumns(columns);
                    });
                }
                menu->popup(m_main->horizontalHeader()->viewport()->mapToGlobal(at));
            });
}

// The code lists are cleared on close.
void TfrmDBTab::closeEvent(QCloseEvent* event) {
    PayModeNames.clear();
    InvoiceTypeNames.clear();
    QWidget::closeEvent(event);
}

// A blank filter loads the mode unfiltered; any other text is ignored and nothing loads.
void TfrmDBTab::LoadMode(int mode, const QString& filter) {
    if (!filter.trimmed().isEmpty())
        return; // a condition comes only with its bound values
    LoadMode(mode, QString(), QVariantList());
}

// A mode without a definition leaves the window as it was.
void TfrmDBTab::LoadMode(int mode, const QString& condition, const QVariantList& values) {
    const std::optional<ModeDef> def =
        ModeDefinition(mode, {PayModeNames, InvoiceTypeNames}, QDate::currentDate());
    if (!def)
        return;
    // Reloading the same mode keeps header filters and grouping; switching clears them, because
    // their column indexes belong to the previous grid.
    const bool sameMode = mode == Mode;
    Mode = mode;
    m_def = *def;
    m_filter = condition;
    m_filterValues = values;
    if (!sameMode) {
        m_headerFilters.clear();
        m_groupColumns.clear();
        m_bands->setColumns({});
    }
    // The main window finds list windows by the mode they show now.
    setProperty("salesViewKey", mode);
    m_caption = m_def.caption;
    setWindowTitle(m_caption);
    // The toolbar follows the new mode even when the list query fails; on failure the detail's
    // visibility and loading are skipped.
    setUpToolBar();
    if (!runList())
        return;
    m_detail->setVisible(m_def.detail != DetailKind::None);
    if (LoadsDetailWithList(mode))
        LoadDetail(mode);
}

// Returns false when the main query fails, leaving the grid's design and footers as they were.
bool TfrmDBTab::runList() {
    QVariantList extraValues;
    // extraValues is filled in the same order as the markers in extra, so both go to the statement
    // together.
    const QString extra = headerFilterCondition(&extraValues);
    ListStatement list = BuildListStatement(m_def, dtpFrom->date(), dtpTo->date(), m_filter,
                                            m_filterValues, extra, extraValues);
    // The unordered form is kept for the footer totals and is reused by the grouped query below.
    m_lastStatement = list.unordered;
    m_lastValues = list.values;
    // The detail is emptied on every list load, so no previous row's detail stays shown; only
    // LoadDetail fills it again.
    m_detailModel->clear();
    bool ok = false;
    if (m_groupColumns.isEmpty()) {
        // Paged by the list's own order (key columns, never NULL): a deep
        // page and a move to any row read only the page they show.
        ok = m_mainModel->setOrderedQuery(list.paged, list.values,
                                          m_def.orderBy.split(QStringLiteral(", ")));
    } else {
        // Grouped columns may hold NULL, which no key compares: read by position.
        QStringList order;
        // Group columns come first, then the mode's own order: groups [2, 5] with orderBy "A, B"
        // give ORDER BY field2, field5, A, B. Out-of-range indexes are skipped.
        for (int column : m_groupColumns)
            if (column >= 0 && column < m_def.grid.columns.size())
                order << m_def.grid.columns[column].field;
        order << m_def.orderBy;
        ok = m_mainModel->setQuery(list.unordered + QStringLiteral(" ORDER BY ") +
                                       order.join(QStringLiteral(", ")),
                                   list.values);
    }
    if (!ok)
        return false;
    ApplyGridDesign(*m_main, *m_mainModel, m_def.grid);
    m_main->setToolTip(GridHintOff(Mode) ? QString() : S("双击一行编辑"));
    // Only mode 30 allows selecting several rows.
    m_main->setSelectionMode(Mode == 30 ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
    loadFooters();
    buildColumnMenu();
    // Choosing the first row is not a click: whether its detail loads is the
    // mode's to say (mode 110 waits for a click).
    m_choosingFirstRow = true;
    // The first row is chosen at the count column, or column 0 when countColumn is -1.
    if (m_mainModel->rowCount() > 0)
        m_main->setCurrentIndex(m_mainModel->index(0, std::max(0, m_def.grid.countColumn)));
    m_choosingFirstRow = false;
    return true;
}

void TfrmDBTab::widenForFooter(FooterGrid& grid, int column) {
    // The count stands under the first shown column, often a narrow mark
    // such as 结清 or 完成: that column widens so the count reads whole.
    if (column < 0)
        return;
    // The width needed is the footer text's advance plus 8 pixels; the column only widens, never
    // narrows.
    const int needed = grid.fontMetrics().horizontalAdvance(grid.footerText(column)) + 8;
    if (grid.columnWidth(column) < needed)
        grid.setColumnWidth(column, needed);
}

// The aggregate's column 0 holds the row count and column i+1 the sum for grid column sums[i]; a
// failed or empty result leaves the footers unchanged.
void TfrmDBTab::loadFooters() {
    QList<int> sums;
    QString statement = AggregateStatement(m_lastStatement, m_def.grid, &sums);
    QVariantList values = m_lastValues;
    // A list of its own rows only (no header filter narrows it) may have a cheaper form.
    if (!m_def.footerStatement.isEmpty() && m_headerFilters.isEmpty()) {
        // The cheaper form carries its own bound values instead of the list's.
        statement = m_def.footerStatement;
        values = m_def.footerValues;
    }
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1) || query.eof())
        return;
    if (m_def.grid.countColumn >= 0) {
        m_main->setSummaryValue(m_def.grid.countColumn, query.int64(0));
        widenForFooter(*m_main, m_def.grid.countColumn);
    }
    for (int i = 0; i < sums.size(); ++i)
        m_main->setSummaryValue(sums[i], query.money(i + 1).toVariant());
}

// Rebuilt on every list load; the key column and design-hidden columns get no entry. Each item
// starts checked and keeps its column index as data; toggling it hides or shows that grid column.
void TfrmDBTab::buildColumnMenu() {
    m_columnMenu->clear();
    for (int column = 0; column < m_def.grid.columns.size(); ++column) {
        if (column == m_def.keyColumn || m_def.grid.columns[column].hidden)
            continue;
        QAction* item = m_columnMenu->addAction(m_def.grid.columns[column].caption);
        item->setCheckable(true);
        item->setChecked(true);
        item->setData(column);
        connect(item, &QAction::toggled, this,
                [this, column](bool shown) { m_main->setColumnHidden(column, !shown); });
    }
}

// The locate hint, the rebate button (mode 8 only) and the group panel (mode 30 only) are set for
// every mode; the rest only when ButtonsOfMode knows the mode.
void TfrmDBTab::setUpToolBar() {
    button(QStringLiteral("tbLocate"))->setToolTip(JumpHint(Mode));
    button(QStringLiteral("btnRebate"))->setVisible(Mode == 8);
    m_groupPanel->setVisible(Mode == 30);
    ModeButtons buttons;
    if (!ButtonsOfMode(Mode, &buttons))
        return; // a filtered mode keeps what its journal set
    button(QStringLiteral("tbStrike"))->setVisible(StrikeRules::offeredIn(Mode));
    button(QStringLiteral("tb1_add"))->setVisible(buttons.add);
    button(QStringLiteral("tb1_edit"))->setVisible(buttons.edit);
    button(QStringLiteral("tb1_del"))->setVisible(buttons.del);
    button(QStringLiteral("tbLocate"))->setVisible(buttons.jump);
    button(QStringLiteral("tbQuery"))->setVisible(buttons.query);
    plTime->setVisible(buttons.date);
    setUpQueryButton();
}

// More than one page: a menu that opens at once, each item opening its page through N1Click. One
// or none: no menu, and the click lambda in buildLayout decides.
void TfrmDBTab::setUpQueryButton() {
    QToolButton* query = button(QStringLiteral("tbQuery"));
    const QList<QPair<QString, int>> pages = QueryPages(Mode);
    m_queryMenu->clear();
    if (pages.size() > 1) {
        for (const auto& [text, page] : pages) {
            QAction* item = m_queryMenu->addAction(text);
            item->setData(page);
            connect(item, &QAction::triggered, this, [this, page] { N1Click(page); });
        }
        query->setMenu(m_queryMenu);
        query->setPopupMode(QToolButton::InstantPopup);
    } else {
        query->setMenu(nullptr);
        query->setPopupMode(QToolButton::DelayedPopup);
    }
}

// Ignored during runList's automatic first-row choice. Otherwise the detail reloads only once one
// has been loaded before, or in mode 110, and only if the mode lets clicks load it.
void TfrmDBTab::rowClicked() {
    if (m_choosingFirstRow)
        return;
    if ((DetailLoaded || Mode == 110) && ClicksLoadDetail(Mode))
        LoadDetail(Mode);
}

// Works on a copy of the definition with the requested mode; the window's own m_def is not
// changed.
void TfrmDBTab::LoadDetail(int mode) {
    const QString key = CurrentKey();
    ModeDef def = m_def;
    def.mode = mode;
    // The detail follows the row's document type: its 类型 text picks a journal mode, whose
    // definition builds the detail. Journal 0 or no definition empties the detail yet still marks
    // it loaded.
    if (m_def.detail == DetailKind::ByDocumentType) {
        const int journal = JournalOfDocumentType(CurrentText(S("类型")));
        const std::optional<ModeDef> source =
            journal
                ? ModeDefinition(journal, {PayModeNames, InvoiceTypeNames}, QDate::currentDate())
                : std::nullopt;
        if (!source) {
            m_detailModel->clear();
            DetailLoaded = true;
            return;
        }
        def = *source;
    }
    QVariant product, quantity;
    // Bill of materials: the product comes from the row's TabWork record, "-1" with no row or no
    // record; the quantity from the 生产数量 column, 0 when null.
    if (def.detail == DetailKind::BillOfMaterials) {
        DataQuery query(dmPublic->acnDB);
        if (key != QLatin1String("-1") &&
            TdmPublic::ExecQuery(query,
                                 QStringLiteral("SELECT ProductId FROM TabWork WHERE WorkId = ?"),
                                 {key.toLongLong()}, 1) &&
            !query.eof())
            product = query.value(0);
        else
            product = QStringLiteral("-1");
        quantity = CurrentValue(S("生产数量"));
        if (quantity.isNull())
            quantity = 0;
    }
    // The key "-1" becomes -1; a non-numeric key becomes 0.
    const QVariant keyValue = key.toLongLong();
    const std::optional<DetailDef> detail = DetailDefinition(def, keyValue, product, quantity);
    // When no detail definition exists or its query fails, the previous detail design stays, but
    // DetailLoaded is still set.
    if (detail && m_detailModel->setQuery(detail->statement, detail->values)) {
        m_detailDesign = detail->grid;
        SetFixedWidths(m_detailDesign);
        ApplyGridDesign(*m_detail, *m_detailModel, m_detailDesign);
        // Detail footers sum what the detail holds; read it whole first.
        m_detailModel->fetchAll();
        m_detail->refreshFooter();
        widenForFooter(*m_detail, m_detailDesign.countColumn);
    }
    DetailLoaded = true;
}

bool TfrmDBTab::HasCurrentRow() const {
    return CurrentRow() >= 0;
}

// Falls back to row 0 when the grid has no current index but rows exist; -1 only for an empty
// list.
int TfrmDBTab::CurrentRow() const {
    const QModelIndex current = m_main->currentIndex();
    if (current.isValid())
        return current.row();
    return m_mainModel->rowCount() > 0 ? 0 : -1;
}

// The first column with that exact caption, -1 when none.
int TfrmDBTab::columnOfCaption(const QString& caption) const {
    for (int column = 0; column < m_def.grid.columns.size(); ++column)
        if (m_def.grid.columns[column].caption == caption)
            return column;
    return -1;
}

// A null QVariant when the caption is unknown or the list is empty.
QVariant TfrmDBTab::CurrentValue(const QString& caption) const {
    const int column = columnOfCaption(caption);
    const int row = CurrentRow();
    if (column < 0 || row < 0)
        return {};
    return m_mainModel->cell(row, column);
}

QString TfrmDBTab::CurrentText(const QString& caption) const {
    return ColumnText::storedText(CurrentValue(caption));
}

// "-1" when there is no row or the key cell's text is empty.
QString TfrmDBTab::CurrentKey() const {
    const int row = CurrentRow();
    if (row < 0)
        return QStringLiteral("-1");
    const QString key = ColumnText::storedText(m_mainModel->cell(row, m_def.keyColumn));
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

// The first caption in this order that the grid has decides; its current-row text is returned,
// even when empty. No such column gives an empty string.
QString TfrmDBTab::GetRowBillNo() const {
    static const char* const captions[] = {
        "入库单据号", "销售单据号",   "付款单据号",   "收款单据号", "进仓单号",
        "领料单号",   "退料单号",     "盘点单号",     "调拨单号",   "报损单号",
        "订单单号",   "进货退货单号", "销售退货单号", "生产单号"};
    for (const char* caption : captions) {
        if (columnOfCaption(S(caption)) >= 0)
            return CurrentText(S(caption));
    }
    return {};
}

// A blank id selects the last row; a numeric id is matched as a number, other text as text. With
// no usable key column a nonblank id selects nothing, leaving runList's first row.
void TfrmDBTab::ReloadAndLocate(const QString& id) {
    if (!runList())
        return;
    int found = -1;
    const QString key = id.trimmed();
    if (key.isEmpty()) {
        found = m_mainModel->locateLast();
    } else if (m_def.keyColumn >= 0 && m_def.keyColumn < m_def.grid.columns.size()) {
        bool numeric = false;
        const qlonglong number = key.toLongLong(&numeric);
        found = m_mainModel->locate(m_def.grid.columns[m_def.keyColumn].field,
                                    numeric ? QVariant(number) : QVariant(key));
        // A record the list does not key by that ID (a new one numbered by
        // another counter) is its newest, last in the key order.
        if (found < 0)
            found = m_mainModel->locateLast();
    }
    if (found >= 0) {
        const QModelIndex index = m_mainModel->index(found, std::max(0, m_def.grid.countColumn));
        m_main->setCurrentIndex(index);
        m_main->scrollTo(index);
    }
    if (LoadsDetailWithList(Mode))
        LoadDetail(Mode);
}

// fetchTo makes the paged model read up to that row before it is selected. The row is clamped: row
// 40 of a 30-row list selects row 29.
void TfrmDBTab::ReloadAt(int row) {
    if (!runList())
        return;
    m_mainModel->fetchTo(row);
    if (m_mainModel->rowCount() > 0) {
        const int kept = std::clamp(row, 0, m_mainModel->rowCount() - 1);
        m_main->setCurrentIndex(m_mainModel->index(kept, std::max(0, m_def.grid.countColumn)));
    }
    if (LoadsDetailWithList(Mode))
        LoadDetail(Mode);
}

// An empty value list removes the column's filter; either way the list reruns, and a failed run is
// not reported.
void TfrmDBTab::SetHeaderFilter(int column, const QStringList& values) {
    if (values.isEmpty())
        m_headerFilters.remove(column);
    else
        m_headerFilters.insert(column, values);
    runList();
}

QStringList TfrmDBTab::HeaderFilterValues(int column) const {
    return m_headerFilters.value(column);
}

// Each filtered column adds "COALESCE(CAST(q.field AS TEXT), '') IN (?, ?)" with one marker per
// value, its values appended in order; parts are joined with AND. NULL cells compare as ''. No
// filters give an empty condition.
QString TfrmDBTab::headerFilterCondition(QVariantList* values) const {
    QStringList parts;
    for (auto it = m_headerFilters.constBegin(); it != m_headerFilters.constEnd(); ++it) {
        if (it.key() < 0 || it.key() >= m_def.grid.columns.size() || it.value().isEmpty())
            continue;
        // Compared as text, the way the values were offered.
        const QString field = QStringLiteral("COALESCE(CAST(q.") +
                              m_def.grid.columns[it.key()].field + QStringLiteral(" AS TEXT), '')");
        QStringList markers;
        for (const QString& value : it.value()) {
            markers << QStringLiteral("?");
            values->append(value);
        }
        parts << field + QStringLiteral(" IN (") + markers.join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }
    return parts.join(QStringLiteral(" AND "));
}

// Built without the header filters, so the menu offers every value of the date-ranged, filtered
// list, sorted as text and capped at 500.
QStringList TfrmDBTab::DistinctValues(int column) const {
    QStringList values;
    if (column < 0 || column >= m_def.grid.columns.size())
        return values;
    const ListStatement list =
        BuildListStatement(m_def, dtpFrom->date(), dtpTo->date(), m_filter, m_filterValues);
    const QString field = QStringLiteral("COALESCE(CAST(q.") + m_def.grid.columns[column].field +
                          QStringLiteral(" AS TEXT), '')");
    DataQuery query(dmPublic->acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT DISTINCT ") + field +
                                  QStringLiteral(" FROM (") + list.unordered +
                                  QStringLiteral(") q ORDER BY 1 LIMIT 500"),
                              list.values, 1))
        return values;
    for (; !query.eof(); query.next())
        values << query.text(0);
    return values;
}

// An empty chain shows the right-click hint and returns the list to its paged, key-ordered query.
// The list reruns before the bands get the columns.
void TfrmDBTab::SetGroupColumns(const QList<int>& columns) {
    m_groupColumns = columns;
    QStringList captions;
    for (int column : columns)
        if (column >= 0 && column < m_def.grid.columns.size())
            captions << m_def.grid.columns[column].caption;
    m_groupLabel->setText(captions.isEmpty() ? S("右击列标题可按该列分组")
                                             : S("分组：") + captions.join(S(" > ")));
    runList();
    m_bands->setColumns(m_groupColumns);
}

// The band caption the delegate shows for a row.
QString TfrmDBTab::GroupBandText(int row) const {
    return m_bands->bandText(row);
}
