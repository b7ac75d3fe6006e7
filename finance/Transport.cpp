/*
 * Lists expense claims from tabTransport in a paged grid, filtered by period and approval state,
 * with optional grouping bands, column footers and a side summary panel. Toolbar actions and menus
 * change m_period, m_state or m_groupColumn, or open dialogs, and each path ends in runQuery.
 * runQuery builds the statement, tries it on a probe model, keeps it in m_listStatement and
 * m_listValues, and reloads the grid. applyDesign and Summarise reuse that kept statement, so
 * footers, group figures and summaries cover the same rows as the list. SetRights looks actions up
 * by object name, so it works only after buildToolBar has created them.
 */
#include "finance/Transport.h"

#include "core/documents/SettlementLinks.h"
#include "core/platform/Clock.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/Approve.h"
#include "finance/ExpenseSummaryPanel.h"
#include "finance/OtherEarning.h"
#include "finance/TransportAdd.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString Caption = S("费用管理");

// Grouped columns hold no NULL, as paging by them needs.
const QString ListSelect =
    S("SELECT COALESCE(FinFlag, 0) AS FinFlag, ID, TranBillNo, RecDate, COALESCE(ExpType, '') "
      "AS ExpType, COALESCE(ExpFlag, 0) AS ExpFlag, COALESCE(TranUnit, '') AS TranUnit, TranFee, "
      "COALESCE(ManName, '') AS ManName, GoodDesc, COALESCE(Leader, '') AS Leader, Remark FROM "
      "tabTransport");

// Codes 0 to 2 follow the State enum order New, Approved, Rejected, because runQuery filters
// FinFlag with int(m_state).
const QList<QPair<QString, QString>> StateNames{{QStringLiteral("0"), QString::fromUtf8("新增")},
                                                {QStringLiteral("1"), QString::fromUtf8("批准")},
                                                {QStringLiteral("2"), QString::fromUtf8("否决")}};
const QList<QPair<QString, QString>> KindNames{
    {QStringLiteral("0"), QString::fromUtf8("内部费用")},
    {QStringLiteral("1"), QString::fromUtf8("外部费用")}};

QToolButton* menuButton(const QString& text, QMenu* menu) {
    auto* button = new QToolButton;
    button->setText(text);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

// The state column shows a picture beside its text, so a manager scanning a
// long list sees at a glance which claims still wait for a decision.
class ClaimStateBands : public GroupBands {
public:
    using GroupBands::GroupBands;

protected:
    // The base class fills the option first, and only the state column then gets an icon added on
    // top.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        GroupBands::initStyleOption(option, index);
        if (index.column() != TfrmTransport::ColFinFlag)
            return;
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = style->standardIcon(stateIcon(index.data().toString()));
        option->decorationSize = QSize(14, 14);
    }

private:
    // Compares the displayed name, not the code. Anything other than the approved or rejected
    // name, including 新增, gets the file icon.
    static QStyle::StandardPixmap stateIcon(const QString& stateText) {
        if (stateText == StateNames[1].second)
            return QStyle::SP_DialogApplyButton;
        if (stateText == StateNames[2].second)
            return QStyle::SP_DialogCancelButton;
        return QStyle::SP_FileIcon;
    }
};

} // namespace

// m_types is loaded before the first runQuery, because applyDesign names the type column from it.
TfrmTransport::TfrmTransport(QWidget* parent) : QWidget(parent), m_dm(*dmPublic) {
    setObjectName(S("frmTransport"));
    setWindowTitle(Caption);
    loadTypes();
    m_grid = new FooterGrid;
    m_grid->setObjectName(S("grdTransport"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_model = new PagedQueryModel(m_dm.acnDB, this);
    m_grid->setModel(m_model);
    m_bands = new ClaimStateBands(*m_grid);
    m_bands->setBandColour(KindColour(2, QColor(0xd8, 0xd8, 0xd8)));
    m_grid->setItemDelegate(m_bands);
    m_bands->setPreviewColumn(ColDesc, KindColour(1, QColor(Qt::white)));
    m_grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        m_grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) {
            // logicalIndexAt gives -1 off any section; that value is not one of the groupable
            // columns, so 按此列分组 stays disabled.
            const int column = m_grid->horizontalHeader()->logicalIndexAt(at);
            QMenu menu;
            QAction* group = menu.addAction(S("按此列分组"));
            // Only columns that ListSelect wraps in COALESCE can be grouped, since paging by a
            // grouped column needs it free of NULL.
            group->setEnabled(column == ColFinFlag || column == ColType || column == ColExpFlag ||
                              column == ColUnit || column == ColMan || column == ColLeader);
            QAction* none = menu.addAction(S("取消分组"));
            QAction* chosen = menu.exec(m_grid->horizontalHeader()->viewport()->mapToGlobal(at));
            if (chosen == group)
                GroupBy(column);
            else if (chosen == none)
                GroupBy(-1);
        });
    m_summary = new ExpenseSummaryPanel(S("汇总费用"), S("0.00"));
    auto* bar = new QToolBar;
    bar->setObjectName(S("tbTransport"));
    buildToolBar(bar);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addWidget(m_summary);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(body);
    resize(1000, 560);
    // Every editing and approving action starts hidden until a caller grants rights.
    SetRights(false, false);
    runQuery();
}

void TfrmTransport::loadTypes() {
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, EarningName FROM tabEarningType"), {}, 1)) {
        for (; !query.eof(); query.next())
            m_types.append({query.text(0), query.text(1)});
    }
}

void TfrmTransport::buildToolBar(QToolBar* bar) {
    // Each action is owned by this widget, so action() can find it by name.
    // WidgetWithChildrenShortcut limits its shortcut to when focus is inside this window.
    auto make = [this](const QString& text, const char* name, const QKeySequence& keys, auto slot) {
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
    bar->addAction(make(S("新增"), "actAdd", QKeySequence(S("Alt+A")), [this] { AddClaims(); }));
    bar->addAction(make(S("审批"), "actApprove", QKeySequence(S("Alt+E")), [this] { Approve(); }));
    bar->addAction(
        make(S("删除"), "actDelete", QKeySequence(Qt::Key_Delete), [this] { DeleteClaim(); }));
    bar->addAction(make(S("导入到费用开支"), "tbToExpense", {}, [this] { ImportToExpense(); }));

    // The list order matches the State enum, because SetState indexes m_stateActions with
    // int(state).
    const QList<QPair<const char*, State>> states{{"报销申请", State::New},
                                                  {"报销批准", State::Approved},
                                                  {"报销否决", State::Rejected},
                                                  {"全部记录", State::All}};
    auto* stateMenu = new QMenu(this);
    auto* stateGroup = new QActionGroup(this);
    for (const auto& [text, state] : states) {
        QAction* act = stateMenu->addAction(S(text));
        act->setCheckable(true);
        // 全部记录 starts checked, matching the default m_state of All.
        act->setChecked(state == State::All);
        stateGroup->addAction(act);
        connect(act, &QAction::triggered, this, [this, s = state] { SetState(s); });
        m_stateActions << act;
    }
    bar->addWidget(menuButton(S("审批状态"), stateMenu));

    const QList<QPair<const char*, ListPeriod>> periods{{"显示当天费用情况", ListPeriod::Day},
                                                        {"显示当周费用情况", ListPeriod::Week},
                                                        {"显示当月费用情况", ListPeriod::Month},
                                                        {"显示本年费用情况", ListPeriod::Year},
                                                        {"显示全部费用情况", ListPeriod::All}};
    auto* periodMenu = new QMenu(this);
    auto* periodGroup = new QActionGroup(this);
    for (const auto& [text, period] : periods) {
        QAction* act = periodMenu->addAction(S(text));
        act->setCheckable(true);
        // The day entry starts checked, matching the default m_period of Day.
        act->setChecked(period == ListPeriod::Day);
        periodGroup->addAction(act);
        connect(act, &QAction::triggered, this, [this, p = period] { SetPeriod(p); });
        m_periodActions << act;
    }
    bar->addWidget(menuButton(S("选择时间"), periodMenu));

    const QList<QPair<const char*, Summary>> summaries{
        {"按费用类型汇总", Summary::Type},       {"按费用经手人汇总", Summary::Man},
        {"按费用内外部分类汇总", Summary::Kind}, {"按费用发生单位汇总", Summary::Unit},
        {"按费用批示状态汇总", Summary::State},  {"按费用发生月份汇总", Summary::Month}};
    auto* summaryMenu = new QMenu(this);
    auto* summaryGroup = new QActionGroup(this);
    for (const auto& [text, summary] : summaries) {
        QAction* act = summaryMenu->addAction(S(text));
        act->setCheckable(true);
        // The type entry is only marked checked; no summary is computed until one is chosen.
        act->setChecked(summary == Summary::Type);
        summaryGroup->addAction(act);
        connect(act, &QAction::triggered, this, [this, s = summary] { Summarise(s); });
        m_summaryActions << act;
    }
    bar->addWidget(menuButton(S("分类汇总"), summaryMenu));
    bar->addAction(
        make(S("保存到Excel"), "actExport", QKeySequence(S("Alt+S")), [this] { ExportToExcel(); }));
    bar->addAction(
        make(S("打印预览"), "actPreview", QKeySequence(S("Alt+P")), [this] { PrintPreview(); }));
    bar->addAction(make(S("打印"), "actPrint", QKeySequence(S("Ctrl+P")), [this] { Print(); }));
}

QAction* TfrmTransport::action(const char* name) const {
    return findChild<QAction*>(S(name));
}

void TfrmTransport::SetRights(bool mayCreate, bool mayApprove) {
    for (const char* name : {"actAdd", "actDelete", "tbToExpense"}) {
        // Visibility and enabled state are set together, so a hidden action's shortcut cannot fire
        // either.
        action(name)->setVisible(mayCreate);
        action(name)->setEnabled(mayCreate);
    }
    action("actApprove")->setVisible(mayApprove);
    action("actApprove")->setEnabled(mayApprove);
}

void TfrmTransport::Refresh() {
    runQuery();
}

void TfrmTransport::SetPeriod(ListPeriod period) {
    m_period = period;
    // Maps the period to its menu position; this order must match the periods list in
    // buildToolBar.
    const int at = QList<ListPeriod>{ListPeriod::Day, ListPeriod::Week, ListPeriod::Month,
                                     ListPeriod::Year, ListPeriod::All}
                       .indexOf(period);
    if (at >= 0)
        m_periodActions[at]->setChecked(true);
    runQuery();
}

void TfrmTransport::SetState(State state) {
    m_state = state;
    // int(state) indexes the menu actions, relying on the menu list following the enum order.
    m_stateActions[int(state)]->setChecked(true);
    runQuery();
}

bool TfrmTransport::runQuery() {
    const QDate today = Clock::today();
    // Today is passed as all three reference dates, so each period is measured around the current
    // day.
    SqlCondition period =
        TransportRules::PeriodCondition(m_period, S("RecDate"), today, today, today);
    QStringList conditions;
    // Period values come first and the state value last, matching the order of the ? placeholders
    // in the joined conditions.
    QVariantList values = period.values;
    if (!period.sql.isEmpty())
        conditions << period.sql;
    if (m_state != State::All) {
        conditions << S("FinFlag = ?");
        values << int(m_state);
    }
    // For example, Day with Approved gives ListSelect + " WHERE <period sql> AND FinFlag = ?",
    // with the period values followed by 1.
    const QString statement =
        ListSelect +
        (conditions.isEmpty() ? QString() : S(" WHERE ") + conditions.join(S(" AND ")));
    // ID last keeps the row order stable. A group column goes first, so rows of one group sit
    // together for the bands.
    QStringList order{S("ID")};
    if (m_groupColumn >= 0)
        order.prepend(m_model->fieldName(m_groupColumn));
    // The statement is tried on a throwaway model first. On failure the grid and the kept
    // statement stay as they were.
    PagedQueryModel probe(m_dm.acnDB);
    if (!probe.setOrderedQuery(statement, values, order)) {
        Prompt::warning(S("运费查询出错"));
        return false;
    }
    m_listStatement = statement;
    m_listValues = values;
    m_model->setOrderedQuery(statement, values, order);
    applyDesign();
    return true;
}

void TfrmTransport::applyDesign() {
    GridDesign design;
    // No row-count column is added to this design.
    design.countColumn = -1;
    design.columns = {Column("FinFlag", "结果").named(StateNames).widthOf(55),
                      Column("ID", "ID").hide(),
                      Column("TranBillNo", "编号").widthOf(100),
                      Column("RecDate", "时间").widthOf(65),
                      Column("ExpType", "类型").named(m_types).widthOf(70),
                      Column("ExpFlag", "内/外部").named(KindNames).widthOf(65),
                      Column("TranUnit", "单位").widthOf(100),
                      Column("TranFee", "费用").as(NumberKind::Money).total().widthOf(75),
                      Column("ManName", "经手人").widthOf(70),
                      Column("GoodDesc", "描述").hide(),
                      Column("Leader", "审批人").widthOf(70),
                      Column("Remark", "批示意见").widthOf(140)};
    ApplyGridDesign(*m_grid, *m_model, design);
    // Over the list without its order: sorting a whole list to sum it costs seconds.
    LoadListFooters(*m_grid, m_dm, m_listStatement, m_listValues, design);
    // The listed widths are minimums: numbers and dates are not cut.
    WidenColumnsToFit(m_grid, [this](int column) { return m_grid->footerText(column); });
    // Without grouping the bands are cleared and no group figures are loaded.
    if (m_groupColumn < 0) {
        m_bands->setColumns({});
        return;
    }
    GroupFigures figures;
    // Each group's figure is its TranFee sum shown with two decimals, for example "费用为: 1250.00".
    figures.sums = {{S("TranFee"), S("费用为: "), [](const Money& m) { return m.toString(2); }}};
    QHash<QString, QString> texts;
    figures.load(m_dm.acnDB, m_listStatement, m_listValues, {m_model->fieldName(m_groupColumn)},
                 &texts);
    m_bands->setColumns({m_groupColumn});
    m_bands->setFigures(texts);
}

void TfrmTransport::GroupBy(int column) {
    m_groupColumn = column;
    runQuery();
}

qint64 TfrmTransport::rowId(int row) const {
    // The ID comes from the hidden ID column of the loaded page.
    return m_model->cell(row, ColID).toLongLong();
}

void TfrmTransport::AddClaims() {
    TfrmTransportAdd dialog(this);
    // The list is reloaded however the dialog ended, since it may have added claims.
    ModalRunner::exec(dialog);
    runQuery();
}

void TfrmTransport::Approve() {
    TfrmApprove dialog(this);
    // Reloaded however the dialog ended, since approvals may have changed states.
    ModalRunner::exec(dialog);
    runQuery();
}

void TfrmTransport::DeleteClaim() {
    QList<qint64> ids;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        ids << rowId(index.row());
    if (ids.isEmpty() && m_grid->currentIndex().isValid())
        ids << rowId(m_grid->currentIndex().row());
    if (ids.isEmpty()) {
        Prompt::information(S("没有记录可以删除!"));
        return;
    }
    PromptRequest ask{S("警告!"), S("是否要删除该记录?"), PromptIcon::Question,
                      PromptButtons::OkCancel, true};
    if (Prompt::show(ask) != PromptAnswer::Ok)
        return;
    // All selected IDs go to DeleteClaims in one call, and the list reloads only after it
    // succeeds.
    if (!TransportRules::DeleteClaims(m_dm, ids)) {
        Prompt::warning(S("删除失败！"));
        return;
    }
    runQuery();
}

void TfrmTransport::ImportToExpense() {
    // Stops when CheckRight refuses.
    if (!SettlementLinks::CheckRight(411))
        return;
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        rows << index.row();
    // Sorted, so claims enter the bill in list order rather than in the order the rows were
    // clicked.
    std::sort(rows.begin(), rows.end());
    QList<qint64> ids;
    for (int row : rows)
        ids << rowId(row);
    // The other-earning window is opened first and then fetched. If the active window is not a
    // TfrmOtherEarning, nothing is added.
    frmMain->nlOtherInComeClick(1);
    auto* bill = qobject_cast<TfrmOtherEarning*>(frmMain->GetActiveOtherEarning());
    if (!bill)
        return;
    // Only approved claims of a known type that no bill has taken in yet.
    for (const TransportRules::ImportableClaim& claim : TransportRules::ImportableClaims(m_dm, ids))
        bill->AddClaimLine(claim.id, claim.type, claim.fee, claim.description);
    bill->ShowLines();
}

void TfrmTransport::Summarise(Summary summary) {
    // Grouping is dropped first, which reruns the query and clears the bands before the summary is
    // computed.
    GroupBy(-1);
    SummaryKey key;
    switch (summary) {
    case Summary::Type:
        // The types list is copied into the lambda, and an ID with no matching type is shown as
        // the ID itself.
        key = {S("q.ExpType"), [types = m_types](const QString& id) -> std::optional<QString> {
                   for (const auto& [typeId, name] : types)
                       if (typeId == id)
                           return name;
                   return id;
               }};
        break;
    case Summary::Man:
        key = {S("q.ManName"), {}};
        break;
    case Summary::Kind:
        key = {S("q.ExpFlag"), SummaryNames::fixed(KindNames)};
        break;
    case Summary::Unit:
        key = {S("q.TranUnit"), {}};
        break;
    case Summary::State:
        key = {S("q.FinFlag"), SummaryNames::fixed(StateNames)};
        break;
    case Summary::Month:
        key = {S("MonthOf(q.RecDate)"), SummaryNames::month};
        break;
    }
    // int(summary) indexes the menu actions, relying on the summaries list following the Summary
    // enum order.
    m_summaryActions.at(int(summary))->setChecked(true);
    QList<SummaryRow> rows;
    // The summary runs over the kept list statement, so it covers the same period and state as the
    // grid. Fees are summed per key, with ID passed along.
    SumByKey(m_dm, m_listStatement, m_listValues, key, S("TranFee"), S("ID"), &rows);
    m_summary->showRows(rows);
}

void TfrmTransport::PrintPreview() {
    // Previews only when PrinterReady agrees.
    if (PrinterReady())
        GridPrinter::preview(*m_grid, {}, this, S("费 用 明 细 表"));
}

void TfrmTransport::Print() {
    // Prints only when PrinterReady agrees, with the window caption and the table title.
    if (PrinterReady())
        GridPrinter::printTo(*m_grid, {}, Caption, S("费 用 明 细 表"));
}

void TfrmTransport::ExportToExcel() {
    // Exports the grid under the window caption.
    GridExporter::saveAs(*m_grid, Caption, this);
}
