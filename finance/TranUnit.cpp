/*
 * Lists transport records in one of two modes. In edit mode it shows the records of a chosen
 * period and lets the user add, change or delete them, or mark them arrived. In query mode it
 * pages through one day's records, one carrier-and-warehouse pair per page. Every list passes
 * through showList, which tries the statement on a spare model before loading it into m_model,
 * keeps the unordered statement and its values, and then calls applyDesign for columns, footers,
 * row colours and group bands. Footers, group figures and summaries all rerun that kept statement
 * rather than reading the model. The mode decides which toolbar actions are visible and what
 * Refresh, GroupBy and Print do.
 */
#include "finance/TranUnit.h"

#include "core/documents/DocumentPrint.h"
#include "core/platform/Clock.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DayBound.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/PrintTemplate.h"
#include "finance/ExpenseSummaryPanel.h"
#include "finance/TransBill.h"

#include <QAction>
#include <QActionGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Every caption and SQL text in the file goes through this helper, so the Chinese literals are
// read as UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString Caption = S("运输管理");

// The list without its condition. Columns a list can be grouped by hold no
// NULL, as paging by them needs.
const QString ListSelect =
    S("SELECT p.ID AS ID, COALESCE(p.isto, 0) AS isto, COALESCE(p.FinFlag, 0) AS FinFlag, "
      "p.TranNo AS TranNo, COALESCE(u.UnitName, '') AS UnitName, COALESCE(s.PlaceName, '') AS "
      "PlaceName, p.RecDate AS RecDate, p.todate AS toDate, COALESCE(p.TranType, -1) AS TranType, "
      "COALESCE(p.AcceptMan, '') AS AcceptMan, p.GoWhere AS GoWhere, p.TranMan AS TranMan, p.Tel "
      "AS Tel, p.GoodNum AS GoodNum, COALESCE(p.PayType, -1) AS PayType, p.PayMoney AS PayMoney, "
      "p.GoodDesc AS GoodDesc, p.Remark AS Remark, p.TranUnitID AS TranUnitID, p.StoreID AS "
      "StoreID FROM tabTranPay p LEFT JOIN tabPlace s ON s.ID = p.StoreID LEFT JOIN tabTranUnit u "
      "ON u.ID = p.TranUnitID");

// Two-decimal formatter, used for both group sums in loadGroupFigures.
QString plainTwo(const Money& value) {
    return value.toString(2);
}

} // namespace

// The code lists are read once, here; applyDesign uses them to name TranType and PayType cells,
// and Summarise uses them to name summary rows. buildToolBar must run before SetDates, because it
// creates m_from and m_to. The default Edit mode then lists the month so far: on the 17th of a
// month, the 1st to the 17th.
TfrmTranUnit::TfrmTranUnit(QWidget* parent) : QWidget(parent), m_dm(*dmPublic) {
    setObjectName(S("frmTranUnit"));
    setWindowTitle(Caption);
    m_modes = TransportRules::CodeList(m_dm, 3);
    m_settlements = TransportRules::CodeList(m_dm, 7);

    m_grid = new FooterGrid;
    m_grid->setObjectName(S("grdTrans"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new PagedQueryModel(m_dm.acnDB, this);
    m_grid->setModel(m_model);
    // GroupBands is also the item delegate, so it paints the group bands that loadGroupFigures
    // sets up.
    m_bands = new GroupBands(*m_grid);
    m_bands->setBandColour(KindColour(2, QColor(0xd8, 0xd8, 0xd8)));
    m_grid->setItemDelegate(m_bands);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] { EditRecord(); });
    // The header's menu groups the list by a column, as the group panel did.
    m_grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        m_grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) {
            // logicalIndexAt gives -1 outside any section; -1 matches none of the listed columns,
            // so the grouping action is disabled there.
            const int column = m_grid->horizontalHeader()->logicalIndexAt(at);
            QMenu menu;
            QAction* group = menu.addAction(S("按此列分组"));
            // Only these columns can group, because ListSelect wraps each of them in COALESCE and
            // so they carry no NULL.
            group->setEnabled(column == ColIsto || column == ColFinFlag || column == ColUnitName ||
                              column == ColPlaceName || column == ColTranType ||
                              column == ColAcceptMan || column == ColPayType);
            QAction* none = menu.addAction(S("取消分组"));
            // exec blocks until the menu closes; it returns nullptr if the menu is dismissed,
            // which matches neither action.
            QAction* chosen = menu.exec(m_grid->horizontalHeader()->viewport()->mapToGlobal(at));
            if (chosen == group)
                GroupBy(column);
            else if (chosen == none)
                GroupBy(-1);
        });

    // The panel stays empty until Summarise fills it; SetMode hides it again.
    m_summary = new ExpenseSummaryPanel(S("汇总值"), S("￥,0.00;-￥,0.00"));
    auto* bar = new QToolBar;
    bar->setObjectName(S("tbTranUnit"));
    buildToolBar(bar);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addWidget(m_summary);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body);
    resize(1000, 560);

    const QDate today = Clock::today();
    SetDates(QDate(today.year(), today.month(), 1), today);
    updateModeControls();
    runPeriodQuery();
}

TfrmTranUnit::~TfrmTranUnit() = default;

void TfrmTranUnit::buildToolBar(QToolBar* bar) {
    // Each action is owned by the window and added to it, so its shortcut works while focus is
    // anywhere inside the window. An empty key sequence means no shortcut. The helper returns the
    // action so callers can put it on the bar or into a mode list.
    auto action = [this](const QString& text, const char* name, const QKeySequence& keys,
                         auto slot) {
        auto* act = new QAction(text, this);
        act->setObjectName(S(name));
        if (!keys.isEmpty()) {
            act->setShortcut(keys);
            act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(act, &QAction::triggered, this, slot);
        addAction(act);
        return act;
    };
    auto* modeMenu = new QMenu(this);
    auto* editMode = action(S("编辑模式"), "actEditMode", QKeySequence(S("Ctrl+E")),
                            [this] { SetMode(Mode::Edit); });
    auto* queryMode = action(S("查询模式"), "actQueryMode", QKeySequence(S("Ctrl+Q")),
                             [this] { SetMode(Mode::Query); });
    modeMenu->addActions({editMode, queryMode});
    auto* modeButton = new QToolButton;
    modeButton->setText(S("模式"));
    modeButton->setMenu(modeMenu);
    modeButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(modeButton);

    // m_editActions collects what updateModeControls shows only in Edit mode. bar->addWidget
    // returns the QAction of the added widget, so buttons and labels join the same list.
    m_editActions << action(S("新建"), "actNew", QKeySequence(S("Alt+A")), [this] {
        NewRecord();
    }) << action(S("修改"), "actModify", QKeySequence(S("Alt+E")), [this] {
        EditRecord();
    }) << action(S("删除"), "actDelete", QKeySequence(Qt::Key_Delete), [this] { DeleteRecords(); });
    bar->addActions(m_editActions);

    // This order must match the list in SetPeriod, which finds the action to check by position.
    const QList<QPair<const char*, ListPeriod>> periods{{"显示当前运输情况", ListPeriod::Range},
                                                        {"显示当周运输情况", ListPeriod::Week},
                                                        {"显示当月运输情况", ListPeriod::Month},
                                                        {"显示当年运输情况", ListPeriod::Year},
                                                        {"显示全部运输情况", ListPeriod::All}};
    auto* periodMenu = new QMenu(this);
    auto* periodGroup = new QActionGroup(this);
    for (const auto& [text, period] : periods) {
        QAction* act = periodMenu->addAction(S(text));
        act->setCheckable(true);
        // Range starts checked, matching the default m_period.
        act->setChecked(period == ListPeriod::Range);
        periodGroup->addAction(act);
        connect(act, &QAction::triggered, this, [this, p = period] { SetPeriod(p); });
        m_periodActions << act;
    }
    auto* periodButton = new QToolButton;
    periodButton->setText(S("选择时间"));
    periodButton->setMenu(periodMenu);
    periodButton->setPopupMode(QToolButton::InstantPopup);
    m_editActions << bar->addWidget(periodButton);

    // This order must match the Summary enum, because Summarise checks
    // m_summaryActions.at(int(summary)).
    const QList<QPair<const char*, Summary>> summaries{
        {"按费用结清标志汇总", Summary::Settled},
        {"按费用发生单位汇总", Summary::Carrier},
        {"按费用发生月份汇总", Summary::Month},
        {"按费用类型汇总", Summary::Mode},
        {"按费用结算方式分类汇总", Summary::Settlement}};
    auto* summaryMenu = new QMenu(this);
    auto* summaryGroup = new QActionGroup(this);
    for (const auto& [text, summary] : summaries) {
        QAction* act = summaryMenu->addAction(S(text));
        act->setCheckable(true);
        summaryGroup->addAction(act);
        connect(act, &QAction::triggered, this, [this, s = summary] { Summarise(s); });
        m_summaryActions << act;
    }
    auto* summaryButton = new QToolButton;
    summaryButton->setText(S("汇总计算"));
    summaryButton->setMenu(summaryMenu);
    summaryButton->setPopupMode(QToolButton::InstantPopup);
    m_editActions << bar->addWidget(summaryButton);
    // Right-clicking the grid opens the same summary menu as the toolbar button.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this, summaryMenu](const QPoint& at) {
                summaryMenu->exec(m_grid->viewport()->mapToGlobal(at));
            });

    bar->addAction(action(S("导入到Excel"), "actExport", {}, [this] { ExportToExcel(); }));
    bar->addAction(action(S("打印"), "actPrint", QKeySequence(S("Ctrl+P")), [this] { Print(); }));
    // The preview is not put on the bar; it is reached only through Alt+P and runs the same Print.
    action(S("预览"), "actPreview", QKeySequence(S("Alt+P")), [this] { Print(); });
    m_queryActions << action(S("向前"), "actPrior", {}, [this] { PriorPage(); })
                   << action(S("向后"), "actNext", {}, [this] { NextPage(); });
    bar->addActions(m_queryActions);
    m_pageLabel = new QLabel;
    m_pageLabel->setObjectName(S("lblPage"));
    // The page label is a query-mode control, hidden in Edit mode along with the prior and next
    // actions.
    m_queryActions << bar->addWidget(m_pageLabel);
    // The label and m_from stay visible in both modes. In query mode only m_from matters, as the
    // day; the "到" label and m_to hide.
    bar->addWidget(new QLabel(S("选择日期：")));
    m_from = new QDateEdit;
    m_from->setObjectName(S("dtpFrom"));
    m_from->setCalendarPopup(true);
    m_from->setDisplayFormat(S("yyyy-MM-dd"));
    bar->addWidget(m_from);
    m_editActions << bar->addWidget(new QLabel(S("  到")));
    m_to = new QDateEdit;
    m_to->setObjectName(S("dtpTo"));
    m_to->setCalendarPopup(true);
    m_to->setDisplayFormat(S("yyyy-MM-dd"));
    m_editActions << bar->addWidget(m_to);
    // Typing a day reloads only in Query mode. m_settingDates keeps SetDates' own changes from
    // starting a second query.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (!m_settingDates && m_mode == Mode::Query)
            ShowDay(day);
    });
    bar->addAction(action(S("刷新"), "actRefresh", {}, [this] { Refresh(); }));
    // 到货 is an edit-mode action that also goes on the bar.
    m_editActions << action(S("到货"), "btnIsto", {}, [this] { ToggleArrived(); });
    bar->addAction(m_editActions.last());
}

void TfrmTranUnit::updateModeControls() {
    for (QAction* act : m_editActions)
        act->setVisible(m_mode == Mode::Edit);
    for (QAction* act : m_queryActions)
        act->setVisible(m_mode == Mode::Query);
}

// The summary panel is hidden because its rows belong to the list being replaced; Refresh then
// loads the list for the new mode.
void TfrmTranUnit::SetMode(Mode mode) {
    m_mode = mode;
    updateModeControls();
    m_summary->hide();
    Refresh();
}

// Checking the matching menu action keeps the menu in step when the period is set from code rather
// than from the menu.
void TfrmTranUnit::SetPeriod(ListPeriod period) {
    m_period = period;
    const int at = QList<ListPeriod>{ListPeriod::Range, ListPeriod::Week, ListPeriod::Month,
                                     ListPeriod::Year, ListPeriod::All}
                       .indexOf(period);
    if (at >= 0)
        m_periodActions[at]->setChecked(true);
    runPeriodQuery();
}

// The flag covers both setDate calls, so the dateChanged handler ignores them.
void TfrmTranUnit::SetDates(const QDate& from, const QDate& to) {
    m_settingDates = true;
    m_from->setDate(from);
    m_to->setDate(to);
    m_settingDates = false;
}

// In Query mode, From becomes today and To is kept. SetDates suppresses the date handler, so
// ShowDay runs only once.
void TfrmTranUnit::Refresh() {
    if (m_mode == Mode::Edit) {
        runPeriodQuery();
        return;
    }
    SetDates(Clock::today(), m_to->date());
    ShowDay(Clock::today());
}

// In Query mode this returns false and leaves the list alone, so calls to it after an edit reload
// only the edit-mode list.
bool TfrmTranUnit::runPeriodQuery() {
    if (m_mode != Mode::Edit)
        return false;
    return showList(TransportRules::PeriodCondition(m_period, S("p.RecDate"), m_from->date(),
                                                    m_to->date(), Clock::today()));
}

// An empty condition adds no WHERE, so the whole table is listed. The group field goes before ID
// in the order, so each group's rows are adjacent and paging by the group holds.
bool TfrmTranUnit::showList(const SqlCondition& condition) {
    const QString statement =
        ListSelect + (condition.sql.isEmpty() ? QString() : S(" WHERE ") + condition.sql);
    QStringList order{S("ID")};
    if (m_groupColumn >= 0)
        order.prepend(m_model->fieldName(m_groupColumn));
    // A failed query leaves the list as it was.
    PagedQueryModel probe(m_dm.acnDB);
    if (!probe.setOrderedQuery(statement, condition.values, order))
        return false;
    // The statement is kept without its order; footers, group figures and summaries query it
    // again.
    m_listStatement = statement;
    m_listValues = condition.values;
    m_model->setOrderedQuery(statement, condition.values, order);
    applyDesign();
    return true;
}

void TfrmTranUnit::applyDesign() {
    GridDesign design;
    // -1 turns off the count column in the design.
    design.countColumn = -1;
    // These entries must stay in the order of ListColumn and of ListSelect's result columns.
    design.columns = {Column("ID", "ID").hide(),
                      Column("isto", "到货").named({{S("1"), S("到")}}, S("未")).widthOf(45),
                      Column("FinFlag", "结清").check().widthOf(45),
                      Column("TranNo", "单号").widthOf(75),
                      Column("UnitName", "承运商").widthOf(100),
                      Column("PlaceName", "仓库").widthOf(65),
                      Column("RecDate", "运输日期").widthOf(68),
                      Column("toDate", "到货入期").widthOf(65),
                      Column("TranType", "运输方式").codeList(m_modes).widthOf(100),
                      Column("AcceptMan", "收货单位").widthOf(100),
                      Column("GoWhere", "送货地址").widthOf(120),
                      Column("TranMan", "联系人").widthOf(75),
                      Column("Tel", "电话").widthOf(80),
                      Column("GoodNum", "数量").as(NumberKind::Quantity).total().widthOf(75),
                      Column("PayType", "结算方式").codeList(m_settlements).widthOf(45),
                      Column("PayMoney", "费用").as(NumberKind::Money).total().widthOf(60),
                      Column("GoodDesc", "货品描述").widthOf(100),
                      Column("Remark", "备注").widthOf(140),
                      Column("TranUnitID", "TranUnitID").hide(),
                      Column("StoreID", "StoreID").hide()};
    ApplyGridDesign(*m_grid, *m_model, design);
    // A row turns red when isto is not 1 and a valid toDate falls on or before today. For example,
    // a due date of yesterday with isto 0 gives red, isto 1 gives the default colour, and a NULL
    // toDate (invalid) gives the default colour.
    m_model->setRowColour([](const QVariantList& row) {
        // Goods not arrived by their day stand out.
        const QDateTime due = SqlDialect::parseDateTime(row.value(ColToDate));
        if (row.value(ColIsto).toInt() != 1 && due.isValid() && due.date() <= Clock::today())
            return QColor(Qt::red);
        return QColor();
    });
    // Over the list without its order: sorting a whole list to sum it costs seconds.
    LoadListFooters(*m_grid, m_dm, m_listStatement, m_listValues, design);
    // The listed widths are minimums: numbers and dates are not cut.
    WidenColumnsToFit(m_grid, [this](int column) { return m_grid->footerText(column); });
    loadGroupFigures();
}

// Without grouping, the bands are cleared. With grouping, GoodNum and PayMoney are summed per
// value of the group field over the kept statement, and the bands show those texts.
void TfrmTranUnit::loadGroupFigures() {
    if (m_groupColumn < 0) {
        m_bands->setColumns({});
        return;
    }
    GroupFigures figures;
    figures.sums = {{S("GoodNum"), S("数量"), plainTwo}, {S("PayMoney"), S("费用"), plainTwo}};
    QHash<QString, QString> texts;
    figures.load(m_dm.acnDB, m_listStatement, m_listValues, {m_model->fieldName(m_groupColumn)},
                 &texts);
    m_bands->setColumns({m_groupColumn});
    m_bands->setFigures(texts);
}

// Both branches end in showList, which puts the new group field into the order.
void TfrmTranUnit::GroupBy(int column) {
    m_groupColumn = column;
    if (m_mode == Mode::Edit)
        runPeriodQuery();
    else
        showPage();
}

// Each distinct (TranUnitID, StoreID) pair with RecDate from the start of the day up to
// DayBound::endText(day) becomes one page, in ID order. For example, two records of carrier 5 at
// store 1 and one at store 2 give two pages. A failed query leaves no pages.
void TfrmTranUnit::ShowDay(const QDate& day) {
    m_pages.clear();
    m_page = 0;
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query,
                             S("SELECT TranUnitID, StoreID FROM tabTranPay WHERE RecDate >= ? "
                               "AND RecDate < ? GROUP BY TranUnitID, StoreID ORDER BY "
                               "TranUnitID, StoreID"),
                             {day, DayBound::endText(day)}, 1)) {
        for (; !query.eof(); query.next())
            m_pages.append({query.text(0), query.text(1)});
    }
    showPage();
}

void TfrmTranUnit::showPage() {
    // With no pages, the model is emptied but the kept statement is left as it was.
    if (m_pages.isEmpty()) {
        m_model->clear();
        m_pageLabel->setText(S("无记录."));
        return;
    }
    // The day is read from m_from, not passed in; the date handler and Refresh both put the day
    // there before ShowDay.
    const QDate day = m_from->date();
    const auto& [unit, store] = m_pages.at(m_page);
    showList({S("p.RecDate >= ? AND p.RecDate < ? AND p.TranUnitID = ? AND p.StoreID = ?"),
              {day, DayBound::endText(day), unit.toLongLong(), store.toLongLong()}});
    m_pageLabel->setText(pageText());
}

// Pages are shown counting from 1: m_page 0 of 3 pages reads "第 1 页, 共 3 页".
QString TfrmTranUnit::pageText() const {
    if (m_pages.isEmpty())
        return S("无记录.");
    return S("第 ") + QString::number(m_page + 1) + S(" 页, 共 ") +
           QString::number(m_pages.size()) + S(" 页");
}

void TfrmTranUnit::PriorPage() {
    if (m_page > 0) {
        --m_page;
        showPage();
    }
}

void TfrmTranUnit::NextPage() {
    if (m_page + 1 < m_pages.size()) {
        ++m_page;
        showPage();
    }
}

qint64 TfrmTranUnit::rowId(int row) const {
    return m_model->cell(row, ColID).toLongLong();
}

// Only fully selected rows count; they are sorted ascending.
QList<int> TfrmTranUnit::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The full record is reloaded by its ID instead of being read from the grid cells.
TranBillRec TfrmTranUnit::rowRecord(int row) const {
    TranBillRec r;
    TransportRules::LoadTranBill(m_dm, QString::number(rowId(row)), &r);
    return r;
}

// The editor is modal. The period query afterwards does nothing in Query mode.
void TfrmTranUnit::openEditor(bool isNew, const TranBillRec& record) {
    TfrmTransBill editor(this);
    editor.SetRecord(isNew, record);
    ModalRunner::exec(editor);
    // The editor refreshes the remembered list; a list opened otherwise reads its own.
    runPeriodQuery();
}

void TfrmTranUnit::NewRecord() {
    openEditor(true, {});
}

void TfrmTranUnit::EditRecord() {
    const QModelIndex current = m_grid->currentIndex();
    if (m_model->rowCount() == 0 || !current.isValid())
        return;
    openEditor(false, rowRecord(current.row()));
}

// One prompt covers every selected row. The IDs are collected before anything is deleted. A failed
// delete only warns and leaves the list unchanged.
void TfrmTranUnit::DeleteRecords() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        Prompt::information(S("没有记录可以删除!"));
        return;
    }
    PromptRequest ask{Prompt::DefaultTitle, S("是否要删除该记录?"), PromptIcon::Question,
                      PromptButtons::OkCancel, true};
    if (Prompt::show(ask) != PromptAnswer::Ok)
        return;
    QList<qint64> ids;
    for (int row : rows)
        ids << rowId(row);
    if (!TransportRules::DeleteTranBills(m_dm, ids)) {
        Prompt::warning(S("删除失败！"));
        return;
    }
    runPeriodQuery();
}

// Only the current row is toggled, and the list is reloaded only when the toggle succeeds.
void TfrmTranUnit::ToggleArrived() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid() || m_model->rowCount() == 0)
        return;
    if (TransportRules::ToggleArrival(m_dm, rowId(current.row())))
        runPeriodQuery();
}

// Grouping is cleared first, and the GroupBy call reloads the list. Keys name fields through the
// alias q, over the kept statement. Carrier rows use the unit names as they are; Mode and
// Settlement name each value by its position in the code list.
void TfrmTranUnit::Summarise(Summary summary) {
    GroupBy(-1);
    SummaryKey key;
    switch (summary) {
    case Summary::Settled:
        key = {S("q.FinFlag"), SummaryNames::fixed({{S("0"), S("未结清")}, {S("1"), S("已结清")}})};
        break;
    case Summary::Carrier:
        key = {S("q.UnitName"), {}};
        break;
    case Summary::Month:
        key = {S("MonthOf(q.RecDate)"), SummaryNames::month};
        break;
    case Summary::Mode:
        key = {S("q.TranType"), SummaryNames::position(m_modes)};
        break;
    case Summary::Settlement:
        key = {S("q.PayType"), SummaryNames::position(m_settlements)};
        break;
    }
    m_summaryActions.at(int(summary))->setChecked(true);
    QList<SummaryRow> rows;
    // With no kept statement, the panel shows no rows.
    if (!m_listStatement.isEmpty())
        SumByKey(m_dm, m_listStatement, m_listValues, key, S("PayMoney"), S("ID"), &rows);
    m_summary->showRows(rows);
}

// fetchAll makes rowCount cover every row, not just those fetched so far. Cells 1 to 8 are taken
// from row 0 and the warehouse of its StoreID. The nine columns then fill Cell9 to Cell17 per row:
// i 0 gives Cell9 AcceptMan, and i 8 gives Cell17 Remark. An empty model yields an empty sheet.
TemplateData TfrmTranUnit::DeliverySheet() const {
    m_model->fetchAll();
    const int rows = m_model->rowCount();
    DocumentPrint::Values common;
    QList<DocumentPrint::Values> lines;
    if (rows > 0) {
        Money quantity;
        for (int row = 0; row < rows; ++row)
            quantity += Money::fromVariant(m_model->cell(row, ColGoodNum)).value_or(Money());
        QString remark, man, tel;
        DataQuery place(m_dm.acnDB);
        if (TdmPublic::ExecQuery(place, S("SELECT Remark, ManName, Tel FROM tabPlace WHERE ID = ?"),
                                 {m_model->cell(0, ColStoreID)}, 1) &&
            !place.eof()) {
            remark = place.text(0);
            man = place.text(1);
            tel = place.text(2);
        }
        common.insert(S("Cell1"), S("承运商:   ") + m_model->cellText(0, ColUnitName));
        common.insert(S("Cell2"), S("提货地址: ") + remark);
        common.insert(S("Cell3"), S("提货数量: ") + DisplayFormat::format(S("#,##0.00"), quantity));
        common.insert(S("Cell4"), S("联系人:   ") + man);
        common.insert(S("Cell5"), S("联系电话: ") + tel);
        common.insert(S("Cell6"), QString());
        common.insert(S("Cell7"), S("运输方式: ") + m_model->cellText(0, ColTranType));
        common.insert(S("Cell8"), S("送货日期: ") + m_model->cellText(0, ColToDate));
        for (int row = 0; row < rows; ++row) {
            DocumentPrint::Values line;
            const QList<int> columns{ColAcceptMan, ColGoWhere, ColTranMan,  ColTel,   ColGoodNum,
                                     ColGoodDesc,  ColPayType, ColPayMoney, ColRemark};
            for (int i = 0; i < columns.size(); ++i)
                line.insert(S("Cell") + QString::number(9 + i), m_model->cellText(row, columns[i]));
            lines << line;
        }
    }
    return DocumentPrint::Data(common, lines);
}

// In Edit mode the grid itself is previewed. In Query mode the page must have rows, and it is
// printed through the Trans.frf template with DeliverySheet.
void TfrmTranUnit::Print() {
    if (!PrinterReady())
        return;
    if (m_mode == Mode::Edit) {
        GridPrinter::preview(*m_grid, {}, this, S("运 输 明 细 表"));
        return;
    }
    if (m_model->rowCount() == 0) {
        Prompt::warning(S("报表记录不能为空！"));
        return;
    }
    DocumentPrint::Preview(S("Trans.frf"), DeliverySheet(), this);
}

// An empty list exports nothing and shows no prompt.
void TfrmTranUnit::ExportToExcel() {
    if (m_model->rowCount() == 0)
        return;
    GridExporter::saveAs(*m_grid, Caption, this);
}
