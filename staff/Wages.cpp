/*
 * Shows the wages window: a tool bar, a checkable list of saved reports, and a grid over
 * WageSheetModel, with a scope combo that narrows rows to an organisation subtree or to one
 * person. Every change of view goes through showCurrentView. It reads the items again, builds the
 * calculation or report statement for the scope in force, hands it to the model and lays out the
 * columns. loadFigures then runs the same statement wrapped in aggregates to get the footer totals
 * and the per-organisation band figures. A calculation asks for a report, then a range, runs
 * WageSheet::run under a progress window and switches to the calculation view, which
 * tbSaveRptClick can then store. m_scopeBuilt mutes the combo's signal while buildScope refills
 * it.
 */
#include "staff/Wages.h"

#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/Progress.h"
#include "staff/MonthSalary.h"
#include "staff/StaffStore.h"
#include "staff/WageFormula.h"
#include "staff/WageSheetModel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Every literal goes through here, so the Chinese captions and SQL are read as UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString Caption = S("工资计算");
const QString OrgItem = S("所在组织");
const QString NumberItem = S("人员编号");
const QString SumMask = S("￥,0.00;-￥,0.00 ");

// One formatter for the column footers and the band figures, so both show sums with SumMask.
QString yuan(const Money& value) {
    return DisplayFormat::format(SumMask, value);
}

QAction* action(QToolBar* bar, const char* name, const char* text) {
    auto* a = bar->addAction(S(text));
    a->setObjectName(S(name));
    return a;
}

} // namespace

// The scope combo stays empty until the first show. m_scopeBuilt is false until then, so the
// combo's handler ignores it.
TfrmWages::TfrmWages(QWidget* parent) : QWidget(parent), m_dm(*dmPublic) {
    setObjectName(S("frmWages"));
    setWindowTitle(Caption);
    resize(1000, 600);
    toolBar = new QToolBar;
    tbSumRpt = action(toolBar, "tbSumRpt", "合计报表");
    tbCalMoney = action(toolBar, "tbCalMoney", "工资计算");
    tbCalMoney->setShortcut(QKeySequence(Qt::Key_F5));
    tbDeleteRpt = action(toolBar, "tbDeleteRpt", "删除报表");
    tbSaveRpt = action(toolBar, "tbSaveRpt", "保存报表");
    tbSaveToXls = action(toolBar, "tbSaveToXls", "保存到Excel");
    tbSaveToXls->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    tbRptMoney = action(toolBar, "tbRptMoney", "打印工资表");
    tbRptMoney->setShortcut(QKeySequence(Qt::ALT | Qt::Key_P));
    // The F5 and Alt shortcuts fire only while focus is inside this window.
    for (QAction* a : toolBar->actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(S(" 选择部门 ")));
    cbScope = new QComboBox;
    cbScope->setObjectName(S("cbScope"));
    cbScope->setMinimumWidth(160);
    toolBar->addWidget(cbScope);
    tb_Statu = new QLabel;
    tb_Statu->setObjectName(S("tb_Statu"));
    tb_Statu->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tb_Statu->setMinimumWidth(200);
    // The filter turns a double-click on the status panel into ShowWholeView.
    tb_Statu->installEventFilter(this);
    tb_Statu->setFrameShape(QFrame::StyledPanel);

    ckboxRptLst = new QListWidget;
    ckboxRptLst->setObjectName(S("ckboxRptLst"));
    ckboxRptLst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid = new FooterGrid;
    grid->setObjectName(S("grid"));
    model = new WageSheetModel(m_dm, this);
    grid->setModel(model);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // GroupBands paints the grid as its delegate. loadFigures later tells it which column to group
    // by and what each group's figures say.
    bands = new GroupBands(*grid);
    bands->setBandColour(QColor(220, 255, 255));
    grid->setItemDelegate(bands);

    auto* splitter = new QSplitter;
    splitter->addWidget(ckboxRptLst);
    splitter->addWidget(grid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 820});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);
    // The last run's summary is long; it gets the window's whole width.
    layout->addWidget(tb_Statu);

    connect(tbSumRpt, &QAction::triggered, this, &TfrmWages::tbSumRptClick);
    connect(tbCalMoney, &QAction::triggered, this, &TfrmWages::tbCalMoneyClick);
    connect(tbDeleteRpt, &QAction::triggered, this, &TfrmWages::tbDeleteRptClick);
    connect(tbSaveRpt, &QAction::triggered, this, &TfrmWages::tbSaveRptClick);
    connect(tbSaveToXls, &QAction::triggered, this, &TfrmWages::tbSaveToXlsClick);
    connect(tbRptMoney, &QAction::triggered, this, &TfrmWages::tbRptMoneyClick);
    // Ignored while buildScope refills the combo, and for an index outside m_scope (-1 after
    // clear). Otherwise the chosen entry becomes the scope in force: exact for a person, subtree
    // for an organisation.
    connect(cbScope, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_scopeBuilt || index < 0 || index >= m_scope.size())
            return;
        WageRange entry;
        entry.objectId = m_scope[index].id;
        entry.exact = m_scope[index].exact;
        m_scopeRange = entry;
        showCurrentView();
    });
    // Only the report view depends on the ticked reports, so a tick changes nothing in the
    // calculation view. reloadReportList blocks this signal while it rebuilds the list.
    connect(ckboxRptLst, &QListWidget::itemChanged, this, [this] {
        if (m_view == View::Report)
            showCurrentView();
    });
    connect(model, &WageSheetModel::refused, this,
            [](const QString& text) { Prompt::warning(text); });
    // After the model stores an edited cell, the footer and band figures are summed again from the
    // calculation statement for the current scope. The cursor then goes back to the edited cell.
    connect(model, &WageSheetModel::written, this, [this](const QModelIndex& cell) {
        loadFigures(WageSheet::calculationView(m_dm.acnDB, m_items, scope()));
        grid->setCurrentIndex(cell);
        grid->scrollTo(cell);
    });

    reloadReportList();
    setButtons(false);
    setStatus(S("查询状态"));
}

TfrmWages::~TfrmWages() = default;

// Runs only on the first show. It restores the last stored range into the scope combo and the
// status panel. m_scopeRange stays unset, so the first view is unrestricted even though the combo
// shows entry 0.
void TfrmWages::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const WageRange last = WageRangeStore::load(m_dm);
    buildScope(last.objectId, last.exact);
    setStatus(last.summary);
    showView(View::Report);
}

bool TfrmWages::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tb_Statu && event->type() == QEvent::MouseButtonDblClick) {
        ShowWholeView();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Entry 0 is selected with m_scopeBuilt false, so the combo handler does not apply it as the
// scope. Resetting m_scopeRange then makes scope() return null, and the views are built without a
// restriction.
void TfrmWages::ShowWholeView() {
    m_scopeBuilt = false;
    if (!m_scope.isEmpty())
        cbScope->setCurrentIndex(0);
    m_scopeBuilt = true;
    m_scopeRange.reset();
    showCurrentView();
}

// Ticks survive a reload because they are matched by report id, not by row. The blocker keeps
// clear and each new item from firing itemChanged and rebuilding the view. If the query fails, the
// list stays empty.
void TfrmWages::reloadReportList() {
    QList<qint64> ticked = tickedReports();
    const QSignalBlocker blocker(ckboxRptLst);
    ckboxRptLst->clear();
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT RptID, RptName FROM tabSaleRpt ORDER BY RptID"), {},
                              1))
        return;
    for (; !query.eof(); query.next()) {
        auto* entry = new QListWidgetItem(query.text(1), ckboxRptLst);
        entry->setData(Qt::UserRole, query.int64(0));
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(ticked.contains(query.int64(0)) ? Qt::Checked : Qt::Unchecked);
    }
}

QList<qint64> TfrmWages::tickedReports() const {
    QList<qint64> ids;
    for (int i = 0; i < ckboxRptLst->count(); ++i)
        if (ckboxRptLst->item(i)->checkState() == Qt::Checked)
            ids << ckboxRptLst->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}

// For an exact range the combo holds just that person. Otherwise it holds the organisation rows
// chosen by the StaffStore::SubtreeOrgs fragment bound to objectId, followed by the people matched
// by the range's staff condition. Organisations get a folder icon and people a file icon.
void TfrmWages::buildScope(const QString& objectId, bool exact) {
    m_scopeBuilt = false;
    m_scope.clear();
    cbScope->clear();
    DataQuery query(m_dm.acnDB);
    if (exact) {
        if (TdmPublic::ExecQuery(query, S("SELECT ManID, ManName FROM tabMan WHERE ManID = ?"),
                                 {objectId}, 1))
            for (; !query.eof(); query.next())
                m_scope.append({query.text(0), query.text(1), true});
    } else {
        if (TdmPublic::ExecQuery(query,
                                 S("SELECT OrgID, OrgName FROM tabOrg WHERE OrgID IN (") +
                                     StaffStore::SubtreeOrgs() + S(") ORDER BY OrgID"),
                                 {objectId}, 1))
            for (; !query.eof(); query.next())
                m_scope.append({query.text(0), query.text(1), false});
        // A range carrying only the organisation id supplies the staff condition and fills values
        // with its bound parameters.
        WageRange organisation;
        organisation.objectId = objectId;
        QVariantList values;
        const QString men = organisation.staffCondition(S("ManID"), &values);
        if (TdmPublic::ExecQuery(
                query, S("SELECT ManID, ManName FROM tabMan WHERE ") + men + S(" ORDER BY ManID"),
                values, 1))
            for (; !query.eof(); query.next())
                m_scope.append({query.text(0), query.text(1), true});
    }
    const QIcon orgIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon manIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const MangeRec& entry : m_scope)
        cbScope->addItem(entry.exact ? manIcon : orgIcon, entry.name);
    // Selected while m_scopeBuilt is still false, so this never changes m_scopeRange; callers set
    // the scope themselves.
    cbScope->setCurrentIndex(m_scope.isEmpty() ? -1 : 0);
    m_scopeBuilt = true;
}

// The summary may be longer than the panel, so it is repeated as the tool tip.
void TfrmWages::setStatus(const QString& text) {
    tb_Statu->setText(text);
    tb_Statu->setToolTip(text);
}

// After a run only Save shows, and the report list, sum and delete are hidden. Before a run it is
// the other way round.
void TfrmWages::setButtons(bool afterRun) {
    tbSaveRpt->setVisible(afterRun);
    ckboxRptLst->setVisible(!afterRun);
    tbSumRpt->setVisible(!afterRun);
    tbDeleteRpt->setVisible(!afterRun);
}

// Null means the whole view. The pointer refers into m_scopeRange and holds only until that
// changes.
const WageRange* TfrmWages::scope() {
    return m_scopeRange ? &*m_scopeRange : nullptr;
}

// m_reportId is set and the list reloaded as soon as the naming dialog is accepted. It stays set
// even if the range dialog is then cancelled or gives no range.
void TfrmWages::tbCalMoneyClick() {
    TfrmMonthSalary naming(this);
    if (ModalRunner::exec(naming) != QDialog::Accepted)
        return;
    m_reportId = naming.reportId();
    reloadReportList();
    TfrmQryWages ranging(this);
    if (ModalRunner::exec(ranging) != QDialog::Accepted)
        return;
    const std::optional<WageRange> range = ranging.GetWageRange();
    if (!range)
        return;
    WageSheet::RunResult result;
    {
        TfrmProgress progress(this);
        progress.show();
        WageSheet::Progress steps;
        steps.start = [&progress](int maximum, const QString& caption) {
            progress.StartProgress(maximum, caption);
        };
        steps.step = [&progress](bool more) { progress.StepProgress(more); };
        result = WageSheet::run(m_dm, *range, steps);
    }
    // After the run, so no message waits on the user inside its transaction:
    // each statement that failed alone, with why.
    for (qsizetype i = 0; i < result.failed.size(); ++i)
        Prompt::error(WageFormula::writtenForm(result.failed.at(i)) + S("\n") +
                      result.reasons.value(i));
    // Even after a failure, the view below still switches to the calculation for this range.
    if (!result.ok)
        Prompt::error(S("工资计算失败!"));
    // m_run is kept for tbSaveRptClick. Because buildScope never sets the scope, the run's range
    // is then put in force explicitly.
    m_run = range;
    buildScope(range->objectId, range->exact);
    m_scopeRange = *range;
    setStatus(range->summary);
    setButtons(true);
    showView(View::Calculation);
}

// Saving needs both a run and a report. After success, the list and the sum command come back, but
// tbDeleteRpt stays hidden until tbSumRptClick.
void TfrmWages::tbSaveRptClick() {
    if (!m_run || m_reportId == 0)
        return;
    if (!WageSheet::saveReport(m_dm, m_reportId, *m_run)) {
        Prompt::error(S("数据保存失败!"));
        return;
    }
    tbSaveRpt->setVisible(false);
    ckboxRptLst->setVisible(true);
    tbSumRpt->setVisible(true);
}

void TfrmWages::tbSumRptClick() {
    showView(View::Report);
    setStatus(S("查询状态"));
    tbDeleteRpt->setVisible(true);
}

// Deletes the highlighted rows, not the ticked ones. An empty list returns before the question. An
// empty selection returns only after the user has answered yes.
void TfrmWages::tbDeleteRptClick() {
    if (ckboxRptLst->count() == 0)
        return;
    if (!Prompt::askYesNo(S("是否确认要删除所选报表? ")))
        return;
    QList<qint64> ids;
    const QList<QListWidgetItem*> chosen = ckboxRptLst->selectedItems();
    for (const QListWidgetItem* entry : chosen)
        ids << entry->data(Qt::UserRole).toLongLong();
    if (ids.isEmpty())
        return;
    if (!WageSheet::deleteReports(m_dm, ids)) {
        Prompt::error(S("数据保存失败!"));
        return;
    }
    reloadReportList();
    showCurrentView();
}

void TfrmWages::tbSaveToXlsClick() {
    GridExporter::saveAs(*grid, Caption, this);
}

// The preview title carries today's date, and the second argument names the current view.
void TfrmWages::tbRptMoneyClick() {
    if (!PrinterReady())
        return;
    GridPrinter::preview(
        *grid,
        {S("工资表　(") + QDate::currentDate().toString(S("yyyy-MM-dd")) + S(")"), QString()}, this,
        m_view == View::Report ? S("工资查询") : S("工资计算"));
}

void TfrmWages::showView(View view) {
    m_view = view;
    showCurrentView();
}

// The item's index is shifted past the leading key columns. For example, in the report view
// (offset 3) the item at index 2 is grid column 5.
int TfrmWages::columnOf(const QString& item) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == item)
            return m_itemOffset + i;
    return -1;
}

// The items are read again on every view, so changes to the item set show at once.
void TfrmWages::showCurrentView() {
    QStringList refused;
    m_items = WageSheet::items(m_dm, &refused);
    // Every view reads the items again: what was left out is told once,
    // until it changes.
    if (refused != m_refusedItems) {
        m_refusedItems = refused;
        if (!refused.isEmpty())
            Prompt::warning(refused.join(u'\n'));
    }
    // The calculation view has one key column (SalaryID) before the items. The report view has
    // three: report name, ID and RptID.
    const bool calculation = m_view == View::Calculation;
    m_itemOffset = calculation ? 1 : 3;
    const WageSheet::Statement statement =
        calculation ? WageSheet::calculationView(m_dm.acnDB, m_items, scope())
                    : WageSheet::reportView(m_dm.acnDB, m_items, tickedReports(), scope());
    const QString org = WageSheet::column(m_dm.acnDB, OrgItem);
    // Rows are sorted by the organisation column so groups stay together for the bands, then by
    // row id.
    const QString order = calculation ? S(" ORDER BY ") + org + S(", SalaryID")
                                      : S(" ORDER BY s.") + org + S(", s.ID");
    // Old bands, summaries and formats are dropped before the model gets the new query. The
    // columns are laid out only after setQuery, once columnCount is known. The figures come last.
    bands->setColumns({});
    grid->clearSummaries();
    grid->clearSummaryValues();
    model->clearFormats();
    model->setItems(m_items, m_itemOffset, calculation);
    model->setQuery(statement.text + order, statement.values);
    applyColumns();
    loadFigures(statement);
}

// Leading key columns are hidden, except column 0 in the report view, which shows the report name.
// Money items get money formatting and a footer sum even when hidden.
void TfrmWages::applyColumns() {
    const bool calculation = m_view == View::Calculation;
    QStringList captions;
    if (calculation)
        captions << S("SalaryID");
    else
        captions << S("报表名称") << S("ID") << S("RptID");
    for (const WageSheet::Item& item : m_items)
        captions << item.name;
    model->setCaptions(captions);
    for (int column = 0; column < model->columnCount(); ++column)
        grid->setColumnHidden(column, column < m_itemOffset && (calculation || column > 0));
    // Visible item columns are 100 wide for the first four in the calculation view. In the report
    // view the count starts at 1 for the name column, so the first six items are 100 wide. The
    // rest are 80.
    int shown = calculation ? 0 : 1;
    if (!calculation)
        grid->setColumnWidth(0, 100);
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = m_itemOffset + i;
        const WageSheet::Item& item = m_items[i];
        const bool hidden = calculation && !item.visible;
        grid->setColumnHidden(column, hidden);
        if (item.money()) {
            model->setNumberKind(column, NumberKind::Money);
            grid->setSummary(column, ColumnSummary::formattedSum(QString(), yuan));
        }
        if (!hidden)
            grid->setColumnWidth(column, shown++ < (calculation ? 4 : 7) ? 100 : 80);
    }
    // The count footer sits on the 人员编号 column in the calculation view (none if that item is
    // absent) and on column 0 in the report view.
    const int countColumn = calculation ? columnOf(NumberItem) : 0;
    if (countColumn >= 0)
        grid->setSummary(countColumn,
                         ColumnSummary::count(calculation ? S("人数为: ") : S("记录数为: ")));
}

// Wraps the view's statement as subquery q and asks for COUNT(*) plus one SUM per money item.
// Result column 0 is the count, and money item k in sumColumns order is column k+1. For example,
// with offset 1 and items A (money), B, C (money): SUM(q.A), SUM(q.C) land on grid columns 1 and
// 3.
void TfrmWages::loadFigures(const WageSheet::Statement& statement) {
    QStringList sums{S("COUNT(*)")};
    QList<int> sumColumns;
    GroupFigures figures;
    figures.countText = S("人数为: #; ");
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].money())
            continue;
        const QString field = WageSheet::column(m_dm.acnDB, m_items[i].name);
        sums << S("SUM(q.") + field + S(")");
        sumColumns << m_itemOffset + i;
        figures.sums.append({field, m_items[i].name + S("为: "), yuan});
    }
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT ") + sums.join(S(", ")) + S(" FROM (") + statement.text + S(") q"),
            statement.values, 1) &&
        !query.eof()) {
        const int countColumn = m_view == View::Calculation ? columnOf(NumberItem) : 0;
        if (countColumn >= 0)
            grid->setSummaryValue(countColumn, query.int64(0));
        for (int i = 0; i < sumColumns.size(); ++i)
            grid->setSummaryValue(sumColumns[i], QVariant::fromValue(query.money(i + 1)));
    }
    // Without the organisation column there are no bands. showCurrentView has already cleared
    // them.
    const int orgColumn = columnOf(OrgItem);
    if (orgColumn < 0)
        return;
    QHash<QString, QString> texts;
    // The band texts are the same count and per-item sums, grouped by the organisation column and
    // handed to the bands as texts.
    figures.load(m_dm.acnDB, statement.text, statement.values,
                 {WageSheet::column(m_dm.acnDB, OrgItem)}, &texts);
    bands->setColumns({orgColumn});
    bands->setFigures(texts);
}
