/*
 * Implements the pick list behind a condition row's button. ShowList runs the fixed statement for
 * one kind of record into PickRowsModel, which keeps each row's values plus a tick. PickRowsView
 * sits between that model and the grid: it filters by allowed values per column and sorts with the
 * group columns first. GroupBands paints group bands with per-group row counts, refreshed whenever
 * the view's layout changes. Ticks come from double-clicks or the selection button, and submit
 * gathers the ticked rows' IDs and quoted names into ChosenIDs and ChosenNames before accepting.
 */
#include "core/reports/QryShow.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/HeaderFilterMenu.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Every cell, tick column included, gets this colour through BackgroundRole.
const QColor CellBackground(255, 255, 236);

// One record kind's dialog: title, size, statement, and the captions and widths of the shown
// columns. Captions and widths start at column 1, because column 0 is the ID, which stays hidden.
struct KindLayout {
    const char* caption;
    int width;
    int height;
    const char* statement;
    QList<const char*> captions; // from the second column on (the first is the hidden ID)
    QList<int> widths;
    // The column the statement gives as a product-type ID and the list shows
    // as that type's name (-1: none).
    int typeColumn = -1;
};

// The records of each kind, in ID order; the third column is the name handed back.
const KindLayout Kinds[] = {
    {"选择商品",
     680,
     455,
     "SELECT ID, ProductNO, ProductName, BarCode, TypeID, specs, CUnit, Remark FROM tabProduct "
     "ORDER BY ID",
     {"编号", "商品名称", "助记码", "分类", "规格", "单位", "备注"},
     {70, 140, 60, 80, 80, 50, 90},
     4},
    {"选择仓库",
     480,
     280,
     "SELECT ID, PlaceNo, PlaceName, Remark FROM tabPlace ORDER BY ID",
     {"编号", "仓库名称", "备注"},
     {80, 160, 110}},
    {"选择供应商",
     570,
     320,
     "SELECT c.ID, c.ClientNO, c.ClientName, g.MyCode, c.Remark FROM tabClient c LEFT JOIN "
     "tabGramCode g ON g.TypeID = 1 AND g.RecordID = c.TypeID WHERE c.CSFlag = 1 ORDER BY c.ID",
     {"供应商编号", "供应商名称", "单位类型", "备注"},
     {80, 140, 80, 120}},
    {"选择客户",
     570,
     320,
     "SELECT c.ID, c.ClientNO, c.ClientName, t.CltName, c.Remark FROM tabClient c LEFT JOIN "
     "tabCltType t ON t.id = c.classID WHERE c.CSFlag = 0 ORDER BY c.ID",
     {"客户编号", "客户名称", "客户分类", "备注"},
     {80, 140, 80, 120}},
    {"选择帐户",
     450,
     320,
     "SELECT ID, CASE WHEN TypeID = '0' THEN '银行' ELSE '现金' END AS Kind, BankName, ImpInfo, "
     "AccountNo FROM tabBank ORDER BY ID",
     {"类别", "账户名称", "开户行", "银行账号"},
     {100, 60, 100, 100}},
    {"选择商户",
     450,
     320,
     "SELECT c.ID, c.ClientNO, c.ClientName, t.CltName, c.Remark FROM tabClient c LEFT JOIN "
     "tabCltType t ON t.id = c.classID ORDER BY c.ID",
     {"商户编号", "商户名称", "商户分类", "备注"},
     {80, 140, 80, 120}},
};

} // namespace

// Ticks are rebuilt all false, so a reload drops every earlier pick; the reset brackets make views
// drop their rows and read them again.
void PickRowsModel::reset(const QStringList& captions, QList<QVariantList> rows) {
    beginResetModel();
    m_captions = captions;
    m_rows = std::move(rows);
    m_ticks = QList<bool>(m_rows.size(), false);
    endResetModel();
}

// An out-of-range row or an unchanged tick emits nothing; otherwise only the tick cell is reported
// changed.
void PickRowsModel::setTicked(int row, bool ticked) {
    if (row < 0 || row >= m_ticks.size() || m_ticks[row] == ticked)
        return;
    m_ticks[row] = ticked;
    const QModelIndex cell = index(row, tickColumn());
    emit dataChanged(cell, cell);
}

int PickRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// One column per caption plus the tick column; with no captions the model has no columns at all,
// as after ShowList with an unknown kind.
int PickRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || m_captions.isEmpty() ? 0 : int(m_captions.size()) + 1;
}

QVariant PickRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const bool tick = index.column() == tickColumn();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The tick also reads as the text "1" or "0", so value filters and exports see a value,
        // while the check box itself comes from CheckStateRole.
        if (tick)
            return m_ticks[index.row()] ? QStringLiteral("1") : QStringLiteral("0");
        // A column past the row's values gives an empty QVariant.
        return m_rows[index.row()].value(index.column());
    case Qt::CheckStateRole:
        if (tick)
            return m_ticks[index.row()] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        return CellBackground;
    default:
        return {};
    }
}

// Vertical headers and other roles fall back to the base class.
QVariant PickRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == tickColumn())
        return S("选择");
    return m_captions.value(section);
}

// With groups and no sort column yet (the grid starts unsorted), sorting by the first group column
// makes lessThan run; otherwise invalidate re-sorts under the new groups in the current order.
void PickRowsView::setGroupColumns(const QList<int>& columns) {
    m_groups = columns;
    if (!m_groups.isEmpty() && sortColumn() < 0)
        sort(m_groups.first(), Qt::AscendingOrder);
    else
        invalidate();
}

// An empty list lifts the column's filter; otherwise only rows whose shown text is in the set
// pass, the empty string counting as a value like any other.
void PickRowsView::setColumnFilter(int column, const QStringList& values) {
    if (values.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, QSet<QString>(values.cbegin(), values.cend()));
    invalidateFilter();
}

// The set comes back in hash order, so it is sorted for the menu and the panel.
QStringList PickRowsView::columnFilter(int column) const {
    QStringList values = m_filters.value(column).values();
    values.sort();
    return values;
}

// Sorted too, so the panel lists filtered columns by index from left to right.
QList<int> PickRowsView::filteredColumns() const {
    QList<int> columns = m_filters.keys();
    std::sort(columns.begin(), columns.end());
    return columns;
}

// A row must pass every filtered column, so the filters combine with AND; the shown text is
// compared, so the product-type column matches by type name.
bool PickRowsView::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        const QString shown =
            sourceModel()->index(sourceRow, it.key(), sourceParent).data().toString();
        if (!it.value().contains(shown))
            return false;
    }
    return true;
}

bool PickRowsView::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // A descending sort asks with the sides swapped; the groups answer so
    // that they still come in ascending order.
    const bool swapped = sortOrder() == Qt::DescendingOrder;
    // Group values compare as plain strings. E.g. grouped by type and sorted by name descending:
    // type "A" rows come before "B", names descend within each type, and equal names keep their
    // list order.
    for (int column : m_groups) {
        const QString a = left.sibling(left.row(), column).data().toString();
        const QString b = right.sibling(right.row(), column).data().toString();
        if (a != b)
            return swapped ? b < a : a < b;
    }
    // When the sort column is itself a group column, the groups have already decided and tied rows
    // fall straight to list order.
    if (!m_groups.contains(left.column())) {
        if (QSortFilterProxyModel::lessThan(left, right))
            return true;
        if (QSortFilterProxyModel::lessThan(right, left))
            return false;
    }
    // Equal rows keep the list's own order.
    return swapped ? right.row() < left.row() : left.row() < right.row();
}

// The proxy sits between model and grid, so view rows must go through mapToSource to reach ticks
// and values.
TfrmQryShow::TfrmQryShow(QWidget* parent) : QDialog(parent) {
    m_rows = new PickRowsModel(this);
    m_sorted = new PickRowsView(this);
    m_sorted->setSourceModel(m_rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    struct Button {
        const char* name;
        const char* text;
        void (TfrmQryShow::*run)();
    };
    // Each entry binds a tool button to a member; "关闭" is reject, so closing leaves ChosenIDs and
    // ChosenNames as they were.
    const Button buttons[] = {
        {"tbSumbit", "确定提交", &TfrmQryShow::tbSumbitClick},
        {"tbSetSel", "设置选择标志", &TfrmQryShow::tbSetSelClick},
        {"tbPreview", "打印预览", &TfrmQryShow::tbPreviewClick},
        {"tbPrint", "打印", &TfrmQryShow::tbPrintClick},
        {"tbSaveToXls", "保存到Excel(Alt+S)", &TfrmQryShow::tbSaveToXlsClick},
        {"tbDelete", "关闭", &TfrmQryShow::reject},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(S(b.text));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, b.run);
        bar->addWidget(button);
        m_buttons << button;
    }
    button(QStringLiteral("tbSaveToXls"))->setShortcut(Qt::ALT | Qt::Key_S);
    bar->addStretch(1);
    layout->addLayout(bar);

    // A column header dropped here (or "按该列分组" on its menu) groups by it.
    m_groupPanel = new QWidget(this);
    m_groupPanel->setObjectName(QStringLiteral("groupPanel"));
    auto* groupLayout = new QHBoxLayout(m_groupPanel);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    m_groupLabel = new QLabel(m_groupPanel);
    groupLayout->addWidget(m_groupLabel, 1);
    auto* ungroup = new QToolButton(m_groupPanel);
    ungroup->setObjectName(QStringLiteral("tbUngroup"));
    ungroup->setText(S("取消分组"));
    connect(ungroup, &QToolButton::clicked, this, [this] { SetGroupColumns({}); });
    groupLayout->addWidget(ungroup);
    m_groupPanel->setAutoFillBackground(true);
    QPalette panelColour = m_groupPanel->palette();
    panelColour.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
    m_groupPanel->setPalette(panelColour);
    layout->addWidget(m_groupPanel);

    m_grid = new FooterGrid(this);
    m_grid->setModel(m_sorted);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setSortingEnabled(true);
    // Column -1 leaves the grid unsorted, in the statement's ID order, which is how
    // setGroupColumns can tell that no sort is in force.
    m_grid->sortByColumn(-1, Qt::AscendingOrder);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    layout->addWidget(m_grid, 1);
    // The bands delegate paints every cell of the grid.
    m_bands = new GroupBands(*m_grid);
    m_grid->setItemDelegate(m_bands);
    // Double-click toggles the tick of the clicked row, addressed by view row.
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ToggleRow(index.row()); });
    // A sort or a filter moves rows between groups: bands and counts follow.
    connect(m_sorted, &QAbstractItemModel::layoutChanged, this, [this] { refreshGroups(); });
    QHeaderView* header = m_grid->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showHeaderMenu(at); });
    // Presses and releases on the header are watched to spot a header dropped onto the group
    // panel.
    header->viewport()->installEventFilter(this);

    // The filter in force, with the way back to every row.
    m_filterPanel = new QWidget(this);
    m_filterPanel->setObjectName(QStringLiteral("filterPanel"));
    auto* filterLayout = new QHBoxLayout(m_filterPanel);
    filterLayout->setContentsMargins(4, 2, 4, 2);
    m_filterLabel = new QLabel(m_filterPanel);
    filterLayout->addWidget(m_filterLabel, 1);
    auto* unfilter = new QToolButton(m_filterPanel);
    unfilter->setObjectName(QStringLiteral("tbUnfilter"));
    unfilter->setText(S("(全部)"));
    connect(unfilter, &QToolButton::clicked, this, [this] {
        for (int column : m_sorted->filteredColumns())
            m_sorted->setColumnFilter(column, {});
        refreshFilterPanel();
        refreshGroups();
    });
    filterLayout->addWidget(unfilter);
    // Hidden until refreshFilterPanel finds a filter in force.
    m_filterPanel->hide();
    layout->addWidget(m_filterPanel);
    // Sets the hint text shown while nothing is grouped.
    SetGroupColumns({});
}

bool TfrmQryShow::eventFilter(QObject* watched, QEvent* event) {
    QHeaderView* header = m_grid->horizontalHeader();
    if (watched != header->viewport())
        return QDialog::eventFilter(watched, event);
    // A left press remembers the section under the mouse; any other button clears it.
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        m_draggedSection = press->button() == Qt::LeftButton
                               ? header->logicalIndexAt(press->position().toPoint())
                               : -1;
    } else if (event->type() == QEvent::MouseButtonRelease && m_draggedSection >= 0) {
        const auto* release = static_cast<QMouseEvent*>(event);
        // The release point is mapped through global coordinates into the group panel's own.
        const QPoint onPanel =
            m_groupPanel->mapFromGlobal(header->viewport()->mapToGlobal(release->position()))
                .toPoint();
        const int section = m_draggedSection;
        // Cleared on every release, so a later click elsewhere is never taken for a drop.
        m_draggedSection = -1;
        // Dropped on the panel: the column joins the groups last, once only, and the release is
        // consumed; anywhere else the header handles it as usual.
        if (m_groupPanel->rect().contains(onPanel)) {
            QList<int> columns = m_sorted->groupColumns();
            if (!columns.contains(section))
                columns << section;
            SetGroupColumns(columns);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmQryShow::showHeaderMenu(const QPoint& at) {
    QHeaderView* header = m_grid->horizontalHeader();
    const int column = header->logicalIndexAt(at);
    // No menu outside any section or on the tick column.
    if (column < 0 || column == m_rows->tickColumn())
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The value filter gets every distinct value of the column, a way to read the current filter,
    // and a way to set it through SetColumnFilter.
    AddValueFilter(
        menu, DistinctValues(column), [this, column] { return m_sorted->columnFilter(column); },
        [this, column](const QStringList& values) { SetColumnFilter(column, values); });
    menu->addSeparator();
    connect(menu->addAction(S("按该列分组")), &QAction::triggered, this, [this, column] {
        QList<int> columns = m_sorted->groupColumns();
        if (!columns.contains(column))
            columns << column;
        SetGroupColumns(columns);
    });
    menu->popup(header->viewport()->mapToGlobal(at));
}

// Keeps the given order, which is the nesting order, and drops the ID column, the tick column and
// anything past it, and repeats. E.g. {0, 3, 3, 2} becomes {3, 2}, labelled "分组：" with the two
// captions joined by " > ".
void TfrmQryShow::SetGroupColumns(const QList<int>& columns) {
    QList<int> valid;
    QStringList captions;
    for (int column : columns) {
        if (column <= 0 || column >= m_rows->tickColumn() || valid.contains(column))
            continue;
        valid << column;
        captions << m_rows->headerData(column, Qt::Horizontal).toString();
    }
    m_sorted->setGroupColumns(valid);
    m_groupLabel->setText(captions.isEmpty() ? S("右击列标题可按该列分组")
                                             : S("分组：") + captions.join(S(" > ")));
    m_bands->setColumns(valid);
    refreshGroups();
}

QString TfrmQryShow::groupPanelText() const {
    return m_groupLabel->text();
}

void TfrmQryShow::refreshGroups() {
    const QList<int>& columns = m_sorted->groupColumns();
    // With no groups there is nothing to count.
    if (columns.isEmpty())
        return;
    // Counts only the rows the filter lets through, per combination of group values. E.g. grouped
    // by type with shown types A, A, B: A gets "记录为: 2; " and B gets "记录为: 1; ".
    QHash<QString, int> counts;
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        QStringList values;
        for (int column : columns)
            values << m_sorted->index(row, column).data(Qt::EditRole).toString();
        ++counts[GroupBands::groupKey(values)];
    }
    QHash<QString, QString> figures;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        figures.insert(it.key(), S("记录为: ") + QString::number(it.value()) + S("; "));
    m_bands->setFigures(figures);
    // Rows changed places: each group's first row gets its band again.
    m_bands->setColumns(columns);
}

QString TfrmQryShow::GroupBandText(int viewRow) const {
    return m_bands->bandText(viewRow);
}

// The ID and tick columns cannot be filtered; a call for them does nothing.
void TfrmQryShow::SetColumnFilter(int column, const QStringList& values) {
    if (column <= 0 || column >= m_rows->tickColumn())
        return;
    m_sorted->setColumnFilter(column, values);
    refreshFilterPanel();
    refreshGroups();
}

// Values come from every row of the model, not only the shown ones, so the menu still offers
// values that other filters hide; each value appears once, sorted as plain strings, the empty one
// included.
QStringList TfrmQryShow::DistinctValues(int column) const {
    QSet<QString> seen;
    QStringList values;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const QString value = m_rows->index(row, column).data().toString();
        if (!seen.contains(value)) {
            seen.insert(value);
            values << value;
        }
    }
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return a < b; });
    return values;
}

// Builds "caption: value, value" for each filtered column, joins the parts with "; " and shows
// empty values as "(空白)"; with no filter in force the panel hides.
void TfrmQryShow::refreshFilterPanel() {
    QStringList parts;
    for (int column : m_sorted->filteredColumns()) {
        QStringList shown;
        for (const QString& value : m_sorted->columnFilter(column))
            shown << (value.isEmpty() ? S("(空白)") : value);
        parts << m_rows->headerData(column, Qt::Horizontal).toString() + S(": ") +
                     shown.join(S(", "));
    }
    m_filterLabel->setText(parts.join(S("; ")));
    m_filterPanel->setVisible(!parts.isEmpty());
}

// Empty while the panel is hidden, even if the label still holds older text.
QString TfrmQryShow::filterPanelText() const {
    return m_filterPanel->isHidden() ? QString() : m_filterLabel->text();
}

QToolButton* TfrmQryShow::button(const QString& name) const {
    for (QToolButton* b : m_buttons)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

// Tags 5, 6 and 7 (the second product row, the second client row and the merchant row of the
// condition dialog) fall onto the Products, Clients and Merchants lists; any other value is used
// unchanged as the Kinds index.
int TfrmQryShow::MappedKind(int kind) {
    switch (kind) {
    case 5:
        return Products;
    case 6:
        return Clients;
    case 7:
        return Merchants;
    default:
        return kind;
    }
}

// Must run before the dialog is shown. A kind outside 0-5 empties the model and returns before the
// title, size and columns are set; tbSetSel shows only in multi-select mode.
void TfrmQryShow::ShowList(int kind, bool multiSelect) {
    m_kind = MappedKind(kind);
    m_multi = multiSelect;
    button(QStringLiteral("tbSetSel"))->setVisible(multiSelect);
    if (m_kind < 0 || m_kind > 5) {
        m_rows->reset({}, {});
        return;
    }
    const KindLayout& layout = Kinds[m_kind];
    QStringList captions{QStringLiteral("ID")};
    for (const char* caption : layout.captions)
        captions << S(caption);
    QList<QVariantList> rows;
    DataQuery query(dmPublic->acnDB);
    // When the statement fails, the list comes up empty under the kind's title and columns.
    if (TdmPublic::ExecQuery(query, QString::fromUtf8(layout.statement), {}, 1)) {
        // Type names are read only for a kind that has a type column.
        const QHash<QString, QString> types =
            layout.typeColumn >= 0 ? TypeNames() : QHash<QString, QString>();
        const int fields = query.fieldCount();
        for (; !query.eof(); query.next()) {
            QVariantList row;
            row.reserve(fields);
            // Column 0 is kept as a 64-bit ID, the type column as the type's name (empty when
            // unknown), and every other column as text.
            for (int i = 0; i < fields; ++i) {
                if (i == 0)
                    row << QVariant(query.int64(0));
                else if (i == layout.typeColumn)
                    row << QVariant(types.value(query.text(i)));
                else
                    row << QVariant(query.text(i));
            }
            rows << row;
        }
    }
    // Old filters are lifted first, since their column numbers belong to the previous kind.
    for (int column : m_sorted->filteredColumns())
        m_sorted->setColumnFilter(column, {});
    m_rows->reset(captions, std::move(rows));
    refreshFilterPanel();
    SetGroupColumns({});
    setWindowTitle(S(layout.caption));
    resize(layout.width, layout.height);
    // The ID stays in the model for CollectChosen and viewRowOf but never shows.
    m_grid->setColumnHidden(0, true);
    for (int i = 0; i < layout.widths.size(); ++i)
        m_grid->setColumnWidth(i + 1, layout.widths[i]);
    m_grid->setColumnWidth(m_rows->tickColumn(), 60);
    m_grid->clearSummaries();
    // The footer under column 1 counts the rows, led by "记录为: ".
    m_grid->setSummary(1, ColumnSummary::count(S("记录为: ")));
}

QHash<QString, QString> TfrmQryShow::TypeNames() {
    // A product keeps its type's ID as text. A hundred types read once and
    // looked up in memory cost less than a join that compares every product
    // with every type as text.
    QHash<QString, QString> names;
    DataQuery query(dmPublic->acnDB);
    // Keyed by the type ID written as decimal text, so a product's type text finds its name only
    // when it is in that form, e.g. "7".
    if (TdmPublic::ExecQuery(query, QStringLiteral("SELECT PrdtTypeId, prdtName FROM tabPrdtType"),
                             {}, 1))
        for (; !query.eof(); query.next())
            names.insert(QString::number(query.int64(0)), query.text(1));
    return names;
}

// Out-of-range view rows are ignored. In single-pick mode ticking a row unticks every other row,
// hidden ones included; unticking leaves the rest alone.
void TfrmQryShow::ToggleRow(int viewRow) {
    if (viewRow < 0 || viewRow >= m_sorted->rowCount())
        return;
    const int row = m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
    const bool tick = !m_rows->ticked(row);
    m_rows->setTicked(row, tick);
    if (!m_multi && tick)
        for (int other = 0; other < m_rows->rowCount(); ++other)
            if (other != row)
                m_rows->setTicked(other, false);
}

// Flips each selected row on its own, so a mixed selection stays mixed the other way round; the
// button shows only in multi-select mode.
void TfrmQryShow::tbSetSelClick() {
    const QModelIndexList selected = m_grid->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected) {
        const int row = m_sorted->mapToSource(index).row();
        m_rows->setTicked(row, !m_rows->ticked(row));
    }
}

void TfrmQryShow::CollectChosen() {
    m_chosenIds.clear();
    m_chosenNames.clear();
    QList<int> order;
    // Shown rows come first, in the grid's current sort order.
    for (int viewRow = 0; viewRow < m_sorted->rowCount(); ++viewRow)
        order << m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
    // A row ticked before the grid's filter hid it is still chosen: it
    // follows the shown ones, in the list's order.
    for (int row = 0; row < m_rows->rowCount(); ++row)
        if (!m_sorted->passes(row))
            order << row;
    QStringList ids;
    QStringList names;
    for (int row : order) {
        if (!m_rows->ticked(row))
            continue;
        // The ID from column 0 and the name from column 2, the third column of every kind's
        // statement.
        const qint64 id = m_rows->value(row, 0).toLongLong();
        const QString name = m_rows->value(row, 2).toString();
        m_chosenIds << id;
        m_chosenNames << name;
        ids << QString::number(id);
        names << QLatin1Char('\'') + name + QLatin1Char('\'');
    }
    // E.g. ticked IDs 12 and 7 named A and B give "12,7" and "'A','B'"; with nothing ticked both
    // are empty.
    ChosenIDs = ids.join(QLatin1Char(','));
    ChosenNames = names.join(QLatin1Char(','));
}

// Results are gathered only on submit; the dialog then closes as accepted.
void TfrmQryShow::tbSumbitClick() {
    CollectChosen();
    accept();
}

// Searches the shown rows only, so an ID that is filtered out or absent gives -1.
int TfrmQryShow::viewRowOf(qint64 id) const {
    for (int viewRow = 0; viewRow < m_sorted->rowCount(); ++viewRow) {
        const int row = m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
        if (m_rows->value(row, 0).toLongLong() == id)
            return viewRow;
    }
    return -1;
}

void TfrmQryShow::tbSaveToXlsClick() {
    GridExporter::saveAs(*m_grid, windowTitle(), this);
}

// Preview and print go ahead only when PrinterReady returns true, captioned with the window title.
void TfrmQryShow::tbPreviewClick() {
    if (PrinterReady())
        GridPrinter::previewCaptioned(*m_grid, windowTitle(), this);
}

void TfrmQryShow::tbPrintClick() {
    if (PrinterReady())
        GridPrinter::printCaptioned(*m_grid, windowTitle());
}
