/*
 * Runs one of several summary reports, chosen by mode, and shows it in a paged grid with footer
 * totals, optional group bands, and Excel, preview, print and PDF output. The constructor builds
 * the tool bar, the date and type inputs, the group combo, a hidden condition panel and the grid.
 * FormCreate loads the type tree and the pay modes. SetMode picks the mode's row, shows its inputs
 * and runs the report. RunReport turns m_state into a statement and a footer statement, and
 * showStatement loads it and rebuilds the columns; BuildColumns copies m_payModes into code-list
 * columns, so those columns get codes only if FormCreate ran before SetMode.
 */
#include "reports/Collection.h"

#include "core/platform/AppFolder.h"
#include "core/platform/Clock.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/PagedQueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

namespace {

// Every Chinese literal in this file goes through here as UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The grid's cell background; GroupColour below is the band colour handed to GroupBands.
const QColor CellColour(0xec, 0xff, 0xff);  // $ECFFFF
const QColor GroupColour(0xdc, 0xff, 0xff); // $FFFFDC

// The income/expense types under the type field: a click or Enter takes the
// node, Esc leaves the field as it was.
class EarningTypePicker : public QTreeWidget, public PopupPicker {
public:
    // A click closes the popup, accepting only when a node is current.
    explicit EarningTypePicker(QWidget* parent = nullptr) : QTreeWidget(parent) {
        setHeaderHidden(true);
        connect(this, &QTreeWidget::itemClicked, this,
                [this] { ClosePopupForm(this, currentItem() != nullptr); });
    }
    // The current node's text, or empty when no node is current.
    QString chosenText() const override {
        return currentItem() ? currentItem()->text(0) : QString();
    }
    // The tree is its own list view; const_cast only meets the const signature of the interface.
    QAbstractItemView* listView() const override { return const_cast<EarningTypePicker*>(this); }
    bool takeCurrent() override { return currentItem() != nullptr; }

protected:
    // Enter accepts only with a current node, Esc always refuses, and every other key goes to the
    // tree so arrows still move through it.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            ClosePopupForm(this, currentItem() != nullptr);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            ClosePopupForm(this, false);
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

} // namespace

// Lays out top to bottom: the tool bar (buttons, dates, type field, group combo), then the hidden
// condition panel, then the grid, which takes the stretch. The dates start at the current month.
TfrmCollection::TfrmCollection(QWidget* parent) : QWidget(parent), m_dm(*dmPublic) {
    setObjectName(S("frmCollection"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    outer->addLayout(bar);

    // Each entry is an object name, text and hint; button() finds buttons by these names, so the
    // names used later must appear here.
    const QList<std::tuple<const char*, const char*, const char*>> buttons{
        {"tbCalMoney", "重新计算", "重新计算(F5)"}, {"tbVisible", "选择字段", "选择字段"},
        {"btnSelect", "选择条件", "选择条件"},      {"tbSaveToXls", "Excel", "保存到Excel(Alt+S)"},
        {"tbRptMoney", "预览", "打印预览(Alt+P)"},  {"tbPrint", "打印", "打印(Ctrl+P)"}};
    // m_buttons keeps the buttons in this order for button().
    for (const auto& [name, text, hint] : buttons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(S(text));
        b->setToolTip(S(hint));
        b->setAutoRaise(true);
        bar->addWidget(b);
        m_buttons << b;
    }
    // tbVisible has no click handler: InstantPopup opens the column menu that BuildColumns fills.
    pmVisiable = new QMenu(this);
    pmVisiable->setObjectName(S("pmVisiable"));
    button("tbVisible")->setMenu(pmVisiable);
    button("tbVisible")->setPopupMode(QToolButton::InstantPopup);
    connect(button("tbCalMoney"), &QToolButton::clicked, this, [this] { tbCalMoneyClick(); });
    connect(button("btnSelect"), &QToolButton::clicked, this, [this] { btnSelectClick(); });
    connect(button("tbSaveToXls"), &QToolButton::clicked, this, [this] { tbSaveToXlsClick(); });
    connect(button("tbRptMoney"), &QToolButton::clicked, this, [this] { tbRptMoneyClick(); });
    connect(button("tbPrint"), &QToolButton::clicked, this, [this] { tbPrintClick(); });
    // WidgetWithChildrenShortcut lets these keys work while focus is anywhere inside the window.
    const QList<std::pair<QKeySequence, std::function<void()>>> keys{
        {QKeySequence(Qt::Key_F5), [this] { tbCalMoneyClick(); }},
        {QKeySequence(Qt::ALT | Qt::Key_S), [this] { tbSaveToXlsClick(); }},
        {QKeySequence(Qt::ALT | Qt::Key_P), [this] { tbRptMoneyClick(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_P), [this] { tbPrintClick(); }}};
    for (const auto& [sequence, run] : keys) {
        auto* action = new QAction(this);
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, run);
        addAction(action);
    }

    // Shown by SetMode only for modes whose inputs include dates.
    plDates = new QWidget(this);
    auto* dates = new QHBoxLayout(plDates);
    dates->setContentsMargins(0, 0, 0, 0);
    dtpFrom = new DateInput(plDates);
    dtpFrom->setObjectName(S("dtpFrom"));
    dtpTo = new DateInput(plDates);
    dtpTo->setObjectName(S("dtpTo"));
    dates->addWidget(new QLabel(S("　时间从："), plDates));
    dates->addWidget(dtpFrom);
    dates->addWidget(new QLabel(S("　到"), plDates));
    dates->addWidget(dtpTo);
    bar->addWidget(plDates);

    plType = new QWidget(this);
    auto* type = new QHBoxLayout(plType);
    type->setContentsMargins(0, 0, 0, 0);
    edtType = new DropDownEdit(plType);
    edtType->setObjectName(S("edtType"));
    // The text is read-only with type-ahead off, so it can only come from the tree picker.
    edtType->setTypeAhead(false);
    edtType->setMinimumWidth(160);
    edtType->lineEdit()->setReadOnly(true);
    auto* tree = new EarningTypePicker(this);
    tvType = tree;
    tvType->setObjectName(S("tvType"));
    edtType->setPicker(tree);
    edtType->setPopupSize(QSize(260, 300));
    // A refused close keeps the earlier text and m_typeCode; an accepted close takes the node's
    // text and the code stored under UserRole.
    connect(edtType, &DropDownEdit::closedUp, this, [this](bool accepted) {
        QTreeWidgetItem* node = tvType->currentItem();
        if (!accepted || !node)
            return;
        edtType->setText(node->text(0));
        m_typeCode = node->data(0, Qt::UserRole).toString();
    });
    // Clearing the field lists every type again.
    auto* clear = new QToolButton(plType);
    clear->setObjectName(S("btnClearType"));
    clear->setText(S("×"));
    // Clears text and code together; RunReport also drops the code whenever the text is empty.
    connect(clear, &QToolButton::clicked, this, [this] {
        edtType->setText({});
        m_typeCode.clear();
    });
    type->addWidget(new QLabel(S("收支类别："), plType));
    type->addWidget(edtType);
    type->addWidget(clear);
    bar->addWidget(plType);

    cbGrpColumn = new QComboBox(this);
    cbGrpColumn->setObjectName(S("cbGrpColumn"));
    cbGrpColumn->setMinimumWidth(160);
    // activated fires only on a user choice, not on the setCurrentIndex calls in FillGroupList.
    connect(cbGrpColumn, &QComboBox::activated, this,
            [this](int index) { cbGrpColumnChange(index); });
    bar->addWidget(cbGrpColumn);
    bar->addStretch(1);

    // Two lines to start; ShowConditions replaces it under the same object name when a different
    // line count is needed.
    m_panel = new ConditionPanel(2, this);
    m_panel->setObjectName(S("plTital"));
    m_panel->hide();
    outer->addWidget(m_panel);

    m_model = new PagedQueryModel(m_dm.acnDB, this);
    m_grid = new FooterGrid(this);
    m_grid->setObjectName(S("dbgCollection"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QPalette cells = m_grid->palette();
    cells.setColor(QPalette::Base, CellColour);
    m_grid->setPalette(cells);
    // The bands are the grid's item delegate and paint the grouped column's runs.
    m_bands = new GroupBands(*m_grid);
    m_bands->setBandColour(GroupColour);
    m_grid->setItemDelegate(m_bands);
    outer->addWidget(m_grid, 1);
    resize(900, 520);

    // The pickers and m_state start at the current month; tbCalMoneyClick reads the pickers back.
    const QDate today = Clock::today();
    const ReportConditions month = ReportConditions::currentMonth(today);
    m_state.from = month.from;
    m_state.to = month.to;
    dtpFrom->setDate(month.from);
    dtpTo->setDate(month.to);
}

// Searches by object name and returns nullptr when none matches; the callers in this file
// dereference the result directly.
QToolButton* TfrmCollection::button(const char* name) const {
    for (QToolButton* b : m_buttons)
        if (b->objectName() == QLatin1String(name))
            return b;
    return nullptr;
}

void TfrmCollection::FormCreate() {
    LoadExpenseTypes();
    LoadPayModes();
}

// Reads the pay-mode codes (TypeID 2) in RecordID order; a failed query leaves the list empty.
void TfrmCollection::LoadPayModes() {
    m_payModes.clear();
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = 2 ORDER BY RecordID"), {}, 1))
        return;
    for (; !query.eof(); query.next())
        m_payModes << query.text(0);
}

// Builds the type tree from tabEarningType in ID order. pID "-1" makes a top node; any other row
// goes under an earlier node whose code equals its pID. Child texts get 【收入】 when mFlag is 1 and
// 【支出】 otherwise. UserRole holds the code, +1 the remark and +2 the income flag.
void TfrmCollection::LoadExpenseTypes() {
    tvType->clear();
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT ID, pID, EarningName, mFlag, Remark FROM tabEarningType ORDER BY ID"),
            {}, 1))
        return;
    QList<QTreeWidgetItem*> nodes;
    for (; !query.eof(); query.next()) {
        const QString code = query.text(0).trimmed();
        const QString parent = query.text(1).trimmed();
        QTreeWidgetItem* item = nullptr;
        if (parent == QLatin1String("-1")) {
            item = new QTreeWidgetItem(tvType, {query.text(2)});
        } else {
            QTreeWidgetItem* owner = nullptr;
            // A linear search through the nodes already built, so a parent must come before its
            // children in ID order.
            for (QTreeWidgetItem* node : std::as_const(nodes))
                if (node->data(0, Qt::UserRole).toString() == parent) {
                    owner = node;
                    break;
                }
            // A row whose parent is not (yet) in the tree stays out.
            if (!owner)
                continue;
            item = new QTreeWidgetItem(
                owner, {query.text(2) + (query.int64(3) == 1 ? S("【收入】") : S("【支出】"))});
        }
        item->setData(0, Qt::UserRole, code);
        item->setData(0, Qt::UserRole + 1, query.text(4));
        item->setData(0, Qt::UserRole + 2, query.int64(3) == 1);
        nodes << item;
    }
    // Selects and opens the first top node, so the picker opens on something.
    if (QTreeWidgetItem* first = tvType->topLevelItem(0)) {
        tvType->setCurrentItem(first);
        first->setExpanded(true);
    }
}

// An unknown mode returns and leaves the window as it was. Otherwise the inputs follow the row's
// kind, and the group list is filled before the first run.
void TfrmCollection::SetMode(int mode) {
    m_row = CollectionModes::find(mode);
    if (!m_row)
        return;
    m_mode = mode;
    cbGrpColumn->setVisible(!m_row->groups.isEmpty());
    plDates->setVisible(m_row->inputs == CollectionInputs::Dates ||
                        m_row->inputs == CollectionInputs::DatesAndType);
    plType->setVisible(m_row->inputs == CollectionInputs::DatesAndType);
    button("btnSelect")->setVisible(m_row->inputs == CollectionInputs::Button);
    setWindowTitle(m_row->title);
    FillGroupList();
    RunReport();
}

// The combo is disarmed while it is refilled, so cbGrpColumnChange refuses any change it fires
// meanwhile. Items read "1、", "2、" and so on before each text.
void TfrmCollection::FillGroupList() {
    m_comboArmed = false;
    cbGrpColumn->clear();
    if (!m_row)
        return;
    for (int i = 0; i < m_row->groups.size(); ++i)
        cbGrpColumn->addItem(QString::number(i + 1) + S("、") + m_row->groups[i].text);
    if (cbGrpColumn->count() > 0)
        cbGrpColumn->setCurrentIndex(0);
    m_comboArmed = true;
}

// Works on a copy of m_state. The title is rebuilt only for ordered periods; other periods keep
// the last title. The run always comes back ungrouped and ordered by the row's keys.
bool TfrmCollection::RunReport() {
    if (!m_row)
        return false;
    CollectionState state = m_state;
    state.typeCode = edtType->text().isEmpty() ? QString() : m_typeCode;
    if (m_row->period == CollectionPeriod::Ordered) {
        QDate from;
        QDate to;
        CollectionModes::periodOf(*m_row, state, &from, &to);
        m_reportTitle = S("起始日期: ") + from.toString(S("yyyy-MM-dd")) + S(" 终止日期：") +
                        to.toString(S("yyyy-MM-dd"));
    }
    m_statement = CollectionModes::statement(*m_row, state);
    m_footerStatement = CollectionModes::footerStatement(*m_row, state);
    // A new run comes back ungrouped; the combo keeps its choice.
    m_groupColumn = -1;
    return showStatement(m_row->keys);
}

// The band columns are dropped before the query, so no stale band survives a failure. A refused
// statement is logged as "F: <sql>: <error>" and leaves m_lastError set, with the model, footers
// and column menu emptied.
bool TfrmCollection::showStatement(const QStringList& order) {
    m_bands->setColumns({});
    const bool ok = m_model->setOrderedQuery(m_statement.sql, m_statement.values, order);
    if (!ok) {
        m_lastError = m_model->lastErrorText();
        AppendLine(TdmPublic::errorLogPath(), S("F: ") + m_statement.sql + S(": ") + m_lastError);
        // A refused statement leaves a grid without columns.
        m_model->clear();
        m_grid->clearSummaries();
        pmVisiable->clear();
        return false;
    }
    m_lastError.clear();
    BuildColumns();
    return true;
}

// Applies the row's design, with code-list columns given the pay modes. Mode 15 colours each row
// by its first column.
void TfrmCollection::BuildColumns() {
    GridDesign design = m_row->design();
    for (ColumnDesign& column : design.columns)
        if (column.rendering == ColumnDesign::Rendering::CodeList)
            column.codes = m_payModes;
    ApplyGridDesign(*m_grid, *m_model, design);
    if (m_mode == 15) {
        // Income in black, every other line red.
        m_model->setRowColour([](const QVariantList& row) {
            return ColumnText::storedText(row.value(0)) == QLatin1String("1") ? QColor(Qt::black)
                                                                              : QColor(Qt::red);
        });
    }
    // The first page shows before the footers, which read the whole list.
    m_grid->readFootersAfterPaint([this, run = ++m_runs] {
        if (run == m_runs)
            LoadFooters();
    });
    pmVisiable->clear();
    // Menu item i toggles grid column i. Columns the design hides get checked but invisible items,
    // so the user cannot show them.
    for (int i = 0; i < design.columns.size(); ++i) {
        const ColumnDesign& column = design.columns[i];
        QAction* item = pmVisiable->addAction(column.caption);
        item->setCheckable(true);
        item->setChecked(true);
        item->setVisible(!column.hidden);
        connect(item, &QAction::triggered, this, [this, i] { ToggleColumn(i); });
    }
    WidenColumnsToFit(m_grid, [this](int column) { return m_grid->footerText(column); });
}

// AggregateStatement fills `sums` with the grid columns it totals. Result column 0 is the row
// count for footer 0, and result column i+1 goes to footer sums[i]. The result is false with no
// row, no columns, a failed query or an empty result.
bool TfrmCollection::LoadFooters() {
    if (!m_row || m_model->columnCount() == 0)
        return false;
    // Over the unordered statement: ordering a whole list only to sum it costs.
    QList<int> sums;
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              AggregateStatement(m_footerStatement.sql, m_row->design(), &sums),
                              m_footerStatement.values, 1) ||
        query.eof())
        return false;
    m_grid->setSummaryValue(0, query.int64(0));
    for (int i = 0; i < sums.size(); ++i)
        m_grid->setSummaryValue(sums[i], query.money(i + 1).toVariant());
    return true;
}

void TfrmCollection::ToggleColumn(int column) {
    const QList<QAction*> items = pmVisiable->actions();
    if (column < 0 || column >= items.size())
        return;
    // The item's own check mark says whether its column shows.
    m_grid->setColumnHidden(column, !items[column]->isChecked());
}

// Refused while disarmed or out of range. A grid that is already grouped is first reloaded
// ungrouped. A probe for empty cells in the chosen column stops the grouping with a warning when
// it finds any row.
bool TfrmCollection::cbGrpColumnChange(int index) {
    if (!m_comboArmed || !m_row || index < 0 || index >= m_row->groups.size())
        return false;
    if (cbGrpColumn->currentIndex() != index)
        cbGrpColumn->setCurrentIndex(index);
    const CollectionGroup& entry = m_row->groups[index];
    const int column = m_row->columnOf(entry.column);
    if (column < 0)
        return false;
    if (m_groupColumn >= 0)
        showStatement(m_row->keys);
    m_groupColumn = -1;
    DataQuery probe(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(probe,
                              CollectionModes::emptyCellProbe(m_statement, m_row->columns[column]),
                              m_statement.values, 1))
        return false;
    if (!probe.eof()) {
        Prompt::warning(entry.text + S("有空字符串不能分类!"));
        return false;
    }
    return GroupByColumn(column);
}

// Orders by the group field first and then by the row's keys, so each group's rows sit together
// for the bands.
bool TfrmCollection::GroupByColumn(int column) {
    QStringList order{m_row->columns[column].field};
    order += m_row->keys;
    if (!showStatement(order))
        return false;
    m_groupColumn = column;
    m_bands->setColumns({column});
    loadGroupFigures();
    return true;
}

// Each summed column gets a figure captioned with its caption plus the row's infix and formatted
// as its footer is. The texts are loaded over the current statement by the group field and handed
// to the bands.
void TfrmCollection::loadGroupFigures() {
    GroupFigures figures;
    figures.countText = S("记录为: #;");
    for (const ColumnDesign& column : m_row->columns) {
        if (!column.sum)
            continue;
        figures.sums.append(
            {column.field, column.caption + m_row->groupInfix,
             [column](const Money& total) { return FooterSumText(column, total); }});
    }
    QHash<QString, QString> texts;
    figures.load(m_dm.acnDB, m_statement.sql, m_statement.values,
                 {m_row->columns[m_groupColumn].field}, &texts);
    m_bands->setFigures(texts);
}

// Only modes with visible pickers take their dates; for the others m_state is reset to the current
// month.
void TfrmCollection::tbCalMoneyClick() {
    if (m_row && (m_row->inputs == CollectionInputs::Dates ||
                  m_row->inputs == CollectionInputs::DatesAndType)) {
        m_state.from = dtpFrom->date();
        m_state.to = dtpTo->date();
    } else {
        // Where the pickers are hidden they still hold the current month.
        const ReportConditions month = ReportConditions::currentMonth(Clock::today());
        m_state.from = month.from;
        m_state.to = month.to;
    }
    RunReport();
}

// Maps report modes to condition-dialog modes; unlisted modes use 0. For example, mode 14 gives 2,
// which ShowConditions draws as three lines.
int TfrmCollection::DialogModeOf(int mode) {
    switch (mode) {
    case 2:
    case 4:
    case 7:
    case 9:
    case 10:
    case 12:
        return 1;
    case 14:
        return 2;
    case 16:
        return 5;
    default:
        return 0;
    }
}

// A cancelled dialog changes nothing. Otherwise the lists and dates are taken, reversed dates are
// swapped, the report reruns, and the panel shows the choice.
void TfrmCollection::btnSelectClick() {
    const int dialogMode = DialogModeOf(m_mode);
    TfrmQryCont dialog(this);
    dialog.SetMode(dialogMode);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    const ReportConditions& chosen = dialog.conditions();
    m_state.lists = chosen;
    m_state.from = chosen.from;
    m_state.to = chosen.to;
    if (m_state.to < m_state.from)
        std::swap(m_state.from, m_state.to);
    RunReport();
    ShowConditions(dialogMode);
}

// Dialog modes 2 and 5 use three lines, the others two; the time range always takes the last line,
// and an invalid start shows all time. For example, mode 1 gives the client names, then the range.
void TfrmCollection::ShowConditions(int dialogMode) {
    const ReportConditions& c = m_state.lists;
    const bool tall = dialogMode == 2 || dialogMode == 5;
    QStringList lines{QString(), QString()};
    if (tall)
        lines << QString();
    const QString range = m_state.from.isValid()
                              ? S("所选时间范围：从 [") + m_state.from.toString(S("yyyy-MM-dd")) +
                                    S("] 到 [") + m_state.to.toString(S("yyyy-MM-dd")) + S("]")
                              : S("所选时间范围：(全部时间历程)");
    lines[tall ? 2 : 1] = range;
    // An empty list shows the "all" text after the label.
    auto named = [](const QString& label, const QStringList& names, const QString& all) -> QString {
        return names.isEmpty() ? label + all : label + ReportLists::shown(names);
    };
    switch (dialogMode) {
    case 0:
        lines[0] = named(S("所选供应商名称："), c.supplierNames, S("(全部供应商)"));
        break;
    case 1:
        lines[0] = named(S("所选客户名称："), c.clientNames, S("(全部客户)"));
        break;
    case 2:
        if (!c.productTypeCodes.isEmpty())
            lines[0] = S("所选商品类别：") + ReportLists::shown(c.typeNames);
        else
            lines[0] = named(S("所选商品名称："), c.productNames, S("(全部商品)"));
        lines[1] = named(S("所选仓库名称："), c.placeNames, S("(全部仓库)"));
        break;
    case 5:
        lines[0] = named(S("所选商品名称："), c.productNames, S("(全部商品)"));
        lines[1] = named(S("所选客户名称："), c.clientNames, S("(全部客户)"));
        break;
    default:
        break;
    }
    // Two lines at 40 pixels, three at 55: the panel is made for its count.
    if (m_panel->lineCount() != lines.size()) {
        auto* panel = new ConditionPanel(int(lines.size()), this);
        panel->setObjectName(S("plTital"));
        // replaceWidget hands back the layout item, which is deleted here; the old panel is then
        // deleted on its own.
        delete layout()->replaceWidget(m_panel, panel);
        delete m_panel;
        m_panel = panel;
    }
    m_panel->setLines(lines);
    m_panel->show();
}

// Nothing is saved for an empty grid.
void TfrmCollection::tbSaveToXlsClick() {
    if (m_model->rowCount() == 0)
        return;
    GridExporter::saveAs(*m_grid, windowTitle(), this);
}

namespace {

// Shared by preview, print and PDF: the title, when present, is followed by two blank lines; the
// window title heads each page; the title font is 9 pt SimSun, or Noto Serif CJK SC when SimSun is
// missing.
GridPrinter printJob(FooterGrid& grid, const QString& title, const QString& pageHeader) {
    // The pages end with the footers of the whole list.
    grid.readWaitingFooters();
    QStringList lines;
    if (!title.isEmpty())
        lines << title << QString() << QString();
    GridPrinter job(grid, lines);
    job.setPageHeader(pageHeader);
    QFont font;
    font.setFamilies({S("SimSun"), S("Noto Serif CJK SC")});
    font.setPointSize(9);
    job.setTitleFont(font);
    return job;
}

} // namespace

// Preview and print do nothing unless PrinterReady agrees; SavePdf skips that check.
void TfrmCollection::tbRptMoneyClick() {
    if (!PrinterReady())
        return;
    printJob(*m_grid, m_reportTitle, windowTitle()).showPreview(windowTitle(), this);
}

void TfrmCollection::tbPrintClick() {
    if (!PrinterReady())
        return;
    printJob(*m_grid, m_reportTitle, windowTitle()).printToDefault(windowTitle());
}

bool TfrmCollection::SavePdf(const QString& path) {
    return printJob(*m_grid, m_reportTitle, windowTitle()).writePdf(path, windowTitle());
}
