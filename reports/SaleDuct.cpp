/*
 * Builds the product sales ledger. RunQuery copies every counted sales line of the chosen period,
 * places and products into a temporary table tablxc, and the grid then pages over that table
 * rather than over the joined tables. The footers, the group bands with their per-group sums, and
 * the chart analysis all run their own statements over tablxc, so they describe the whole result
 * and not only the rows fetched so far. m_made records whether tablxc exists. The model is cleared
 * before any drop, and a new query drops and rebuilds the table. Column visibility is stored per
 * window key as a list of column positions.
 */
#include "reports/SaleDuct.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/ColSelect.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/PagedQueryModel.h"
#include "reports/ChartKit.h"
#include "reports/SelColumn.h"
#include "reports/SelFengxi.h"
#include "reports/ShwColeChart.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QMenu>

#include <algorithm>

namespace {

// Turns a UTF-8 literal into a QString; every caption in this file is written in UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// One grid column. Its position in Columns is its index in the model, the grid, the grouping
// checks and the stored visibility list. field is also its column name in tablxc.
struct Column {
    const char* field;
    const char* caption;
    int width;
    const char* expression; // over the joined lines; cast so both backends type it alike
};

// The net quantity: sales lines are stored negative and returns positive, so
// the returned part is taken off the sold part, not added to it.
#define NET "(ABS(COALESCE(d.SNumber, 0)) - ABS(COALESCE(d.BackNum, 0)))"
// The price a line was billed at: its unit price times its rebate (1 when the
// line keeps none), as the bill's own total and the gross profit count it.
#define BILLED "(COALESCE(d.UPrice, 0) * COALESCE(d.Rebate, 1))"

// Positions 4 (RecDate) and 11 (BatDate) are dates, 12 and 13 are quantities, and 14 to 18 are
// money. rebuildGrid, CanGroupBy and figureFormat all rely on these positions. The money figures
// use ABS, so every stored amount is non-negative.
const Column Columns[] = {
    {"manName", "业务员", 60, "CAST(m.ManName AS VARCHAR(50))"},
    {"PlaceName", "仓库", 60, "CAST(pl.PlaceName AS VARCHAR(255))"},
    {"CltName", "客户分类", 80, "CAST(ct.CltName AS VARCHAR(100))"},
    {"Clientname", "客户名称", 100, "CAST(c.ClientName AS VARCHAR(255))"},
    {"RecDate", "销售时间", 80, "d.RecDate"},
    {"BillNo", "销售单号", 80, "CAST(d.BillNo AS VARCHAR(50))"},
    {"prdtName", "商品分类", 80, "CAST(t.prdtName AS VARCHAR(50))"},
    {"ProductNO", "商品编号", 100, "CAST(p.ProductNO AS VARCHAR(50))"},
    {"ProductName", "商品名称", 100, "CAST(p.ProductName AS VARCHAR(50))"},
    {"specs", "规格", 60, "CAST(p.specs AS VARCHAR(50))"},
    {"cBatch", "批次", 80, "CAST(d.cBatch AS VARCHAR(255))"},
    {"BatDate", "有效期", 80, "d.BatDate"},
    {"snumber", "数量", 80, "ABS(COALESCE(d.SNumber, 0))"},
    {"BackNum", "退货数量", 80, "ABS(COALESCE(d.BackNum, 0))"},
    {"CostPrice", "成本价", 80, "COALESCE(d.CostPrice, 0)"},
    {"CostMoney", "成本金额", 80, "ABS(" NET " * COALESCE(d.CostPrice, 0))"},
    {"UPrice", "销售价", 80, "COALESCE(d.UPrice, 0)"},
    {"salMoney", "销售金额", 80, "ABS(" NET " * " BILLED ")"},
    {"fitMoney", "利润", 80, "ABS(" NET " * (" BILLED " - COALESCE(d.CostPrice, 0)))"},
};
#undef BILLED
// 19 shown columns. The table also holds LineID as a 20th column, which the grid hides.
constexpr int ShownColumns = int(std::size(Columns));
// Position of snumber. Every column from here to the end is a figure that gets a footer sum and a
// group sum.
constexpr int FirstFigure = 12;

// The axes and values an analysis may take, by their dialog positions: only
// these texts ever reach the grouping statement.
const struct {
    // Axis expressions are written over tablxc's column names and become the GROUP BY key in
    // Analyse.
    const char* expression;
    const char* title;
} Axes[] = {
    {"ProductName", "商品"},
    {"prdtName", "商品分类"},
    {"Clientname", "客户"},
    {"CltName", "客户分类"},
    {"manName", "业务员"},
    {"SUBSTR(DateText(RecDate), 1, 4)", "销售年份"},
    {"SUBSTR(DateText(RecDate), 1, 7)", "销售月份"},
    {"DateText(RecDate)", "销售日期"},
};
// An average over a group whose quantities add up to 0 is 0.
const struct {
    // Average prices divide a money sum by the quantity sum. For example, salMoney totalling 300
    // over snumber totalling 20 gives a sales price of 15.
    const char* expression;
    const char* title;
} Values[] = {
    {"CASE WHEN SUM(COALESCE(snumber, 0)) = 0 THEN 0 ELSE SUM(COALESCE(CostMoney, 0)) / "
     "SUM(COALESCE(snumber, 0)) END",
     "成本价"},
    {"CASE WHEN SUM(COALESCE(snumber, 0)) = 0 THEN 0 ELSE SUM(COALESCE(salMoney, 0)) / "
     "SUM(COALESCE(snumber, 0)) END",
     "销售价"},
    {"SUM(COALESCE(snumber, 0))", "销售量"},
    {"SUM(COALESCE(BackNum, 0))", "退货量"},
    {"SUM(COALESCE(salMoney, 0))", "销售金额"},
    {"SUM(COALESCE(fitMoney, 0))", "销售利润"},
};

// Each expression is aliased to its field, so the table created from this list has the fields as
// its column names, in Columns order, with LineID last.
QString selectList() {
    QStringList parts;
    for (const Column& column : Columns)
        parts << QString::fromLatin1(column.expression) + QStringLiteral(" AS ") +
                     QString::fromLatin1(column.field);
    // The line's own ID orders the list completely for paging; the grid hides it.
    parts << QStringLiteral("d.ID AS LineID");
    return parts.join(QStringLiteral(", "));
}

// The product type by the product's whole, trimmed code; the client type by
// the client's class, as every report reads it.
const char* const Joins =
    " FROM TabStoreDuct d JOIN tabProduct p ON p.ID = d.DuctID JOIN tabPlace pl ON pl.ID = "
    "d.PlaceID JOIN tabPrdtType t ON CAST(t.PrdtTypeId AS VARCHAR(20)) = TRIM(p.TypeID) JOIN "
    "tabSales s ON s.SaleID = d.PID LEFT JOIN tabClient c ON c.ID = s.ClientID LEFT JOIN "
    "tabCltType ct ON ct.id = c.classID LEFT JOIN tabMan m ON m.ManID = s.ManID";

// Rounds to a whole number, with no decimal places.
Money wholeOf(Money value) {
    return value.rounded(0);
}

QString quantityText(const Money& value) {
    return DisplayFormat::format(QtyFormat, value);
}

QString moneyText(const Money& value) {
    return DisplayFormat::format(S("￥,0.00;-￥,0.00"), value);
}

// Only called for figure columns: positions 12 and 13 get the quantity format and 14 onward the
// currency format.
std::function<QString(const Money&)> figureFormat(int column) {
    return column < 14 ? quantityText : moneyText;
}

} // namespace

// The window starts with the current month as its conditions and no table. Its toolbar buttons map
// to the handlers below, and F5, Alt+S, Alt+P and Ctrl+P serve as shortcuts. A right click on a
// column header offers grouping by that column or removing the grouping.
TfrmSaleDuct::TfrmSaleDuct(QWidget* parent)
    : QWidget(parent), m_panel(new ConditionPanel(3, this)), tlMoneyItem(new FooterGrid(this)),
      m_model(new PagedQueryModel(dmPublic->acnDB, this)), m_bands(new GroupBands(*tlMoneyItem)) {
    setWindowTitle(S("商品销售明细帐"));
    setObjectName(QStringLiteral("frmSaleDuct"));
    m_key = TfrmSelColumn::keyOf(WindowNumber);
    m_c = ReportConditions::currentMonth();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    addReportButtons(
        *this, *bar,
        {{"tbRefresh", "重新计算", "重新计算(F5)", [this] { tbRefreshClick(); }, Qt::Key_F5},
         {"tbQuery", "选择查看范围", "选择查看范围", [this] { tbQueryClick(); }},
         {"tbVisible", "列可视选择", "列可视选择", [this] { tbVisibleClick(); }},
         {"tbLocate", "图表分析", "图表分析", [this] { tbLocateClick(); }},
         {"tbSaveToXls", "Excel", "保存到Excel(Alt+S)", [this] { tbSaveToXlsClick(); },
          Qt::ALT | Qt::Key_S},
         {"tbPreview", "预览", "打印预览(Alt+P)", [this] { tbPreviewClick(); },
          Qt::ALT | Qt::Key_P},
         {"tbPrint", "打印", "打印(Ctrl+P)", [this] { tbPrintClick(); }, Qt::CTRL | Qt::Key_P}});
    bar->addStretch(1);
    outer->addLayout(bar);
    m_panel->hide();
    outer->addWidget(m_panel);

    tlMoneyItem->setObjectName(QStringLiteral("tlMoneyItem"));
    tlMoneyItem->setModel(m_model);
    tlMoneyItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlMoneyItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    tlMoneyItem->verticalHeader()->setDefaultSectionSize(22);
    tlMoneyItem->verticalHeader()->hide();
    tlMoneyItem->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    tlMoneyItem->setItemDelegate(m_bands);
    tlMoneyItem->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Grouping is offered only after a table exists and only for a column that CanGroupBy accepts.
    // Removing the grouping is offered only while a group column is set.
    connect(tlMoneyItem->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                QHeaderView* header = tlMoneyItem->horizontalHeader();
                const int column = header->logicalIndexAt(at);
                QMenu menu;
                QAction* group = menu.addAction(S("按此列分组"));
                group->setEnabled(m_made && CanGroupBy(column));
                QAction* none = menu.addAction(S("取消分组"));
                none->setEnabled(m_groupColumn >= 0);
                QAction* chosen = menu.exec(header->viewport()->mapToGlobal(at));
                if (chosen == group)
                    GroupBy(column);
                else if (chosen == none)
                    GroupBy(-1);
            });
    outer->addWidget(tlMoneyItem, 1);
    resize(900, 520);
}

// The model is cleared first so that its query no longer reads tablxc when the table is dropped.
TfrmSaleDuct::~TfrmSaleDuct() {
    m_model->clear();
    if (m_made)
        dropTable();
}

// Opens the conditions dialog straight away, so the first result comes from what the user chooses.
void TfrmSaleDuct::FormCreate() {
    tbQueryClick();
}

// IF EXISTS keeps the drop from failing when the table is already gone.
bool TfrmSaleDuct::dropTable() {
    return dmPublic->ExecSql(QStringLiteral("DROP TABLE IF EXISTS tablxc"));
}

// A cancelled dialog leaves the conditions and the current table unchanged.
void TfrmSaleDuct::tbQueryClick() {
    TfrmQryCont dialog(this);
    dialog.SetMode(2);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    RunQuery(dialog.conditions());
}

// Reruns the last conditions, but only after a table exists; before that it does nothing.
void TfrmSaleDuct::tbRefreshClick() {
    if (m_made)
        RunQuery(m_c);
}

// The table is first created empty from the same select list using WHERE 1 = 0, so its column
// types come from the casts, and it is then filled by a separate INSERT. If creation fails, the
// grid is rebuilt with no data and m_made stays false. The bound values follow the placeholder
// order: the two period bounds, then any place IDs, then product IDs or type codes.
bool TfrmSaleDuct::RunQuery(const ReportConditions& conditions) {
    m_c = conditions;
    showPanel();
    // The grid lets go of the old table before it is dropped.
    m_model->clear();
    if (m_made)
        dropTable();
    m_made = false;
    const QString columns = selectList();
    if (!dmPublic->ExecSql(QStringLiteral("CREATE TEMP TABLE tablxc AS SELECT ") + columns +
                           QString::fromLatin1(Joins) + QStringLiteral(" WHERE 1 = 0"))) {
        rebuildGrid();
        return false;
    }
    m_made = true;
    // Half-open period: from the start of the first day up to, but not including, the start of the
    // day after the last. WinFlag 1 restricts the lines to sales; both the line and its bill must
    // be counted.
    QVariantList values{ReportSql::dayStart(m_c.from), ReportSql::dayAfter(m_c.to)};
    QString where =
        QStringLiteral(" WHERE d.WinFlag = 1 AND d.RecDate >= ? AND d.RecDate < ? AND ") +
        ReportSql::counted(QStringLiteral("d")) + QStringLiteral(" AND ") +
        ReportSql::counted(QStringLiteral("s"));
    where +=
        ReportSql::andIn(QStringLiteral("d.PlaceID"), ReportLists::bound(m_c.placeIds), values);
    // Products chosen restrict by products alone; types only without them.
    if (!m_c.productIds.isEmpty())
        where +=
            ReportSql::andIn(QStringLiteral("p.ID"), ReportLists::bound(m_c.productIds), values);
    else if (!m_c.productTypeCodes.isEmpty()) {
        // Type codes compare whole and trimmed, as the type join does.
        QStringList marks;
        for (const QString& code : m_c.productTypeCodes) {
            marks << QStringLiteral("?");
            values << code.trimmed();
        }
        where += QStringLiteral(" AND TRIM(p.TypeID) IN (") + marks.join(QStringLiteral(", ")) +
                 QLatin1Char(')');
    }
    // If the insert fails, the bands are cleared and the grid is rebuilt without lines or footers,
    // but m_made stays true, so Refresh can try again.
    const bool filled = dmPublic->ExecSql(QStringLiteral("INSERT INTO tablxc SELECT ") + columns +
                                              QString::fromLatin1(Joins) + where,
                                          values);
    if (filled)
        showLines();
    else
        m_bands->setColumns({});
    rebuildGrid();
    if (filled)
        loadFooters();
    // The listed widths are the least a column gets: no bill number, date or
    // figure of the rows read is cut.
    WidenColumnsToFit(tlMoneyItem, [this](int column) { return tlMoneyItem->footerText(column); });
    return filled;
}

// Allows positions 0 to 11 except the two dates, 4 and 11. For example, 3 (client name) can be
// grouped, while 4 (date) and 12 (quantity) cannot.
bool TfrmSaleDuct::CanGroupBy(int column) {
    // Text columns only: a group's key is its text, as the bands compare it.
    return column >= 0 && column < FirstFigure && column != 4 && column != 11;
}

// -1 removes the grouping. A column rejected by CanGroupBy changes nothing and returns false.
// Before a table exists, the column is only stored and takes effect at the next showLines.
bool TfrmSaleDuct::GroupBy(int column) {
    if (column >= 0 && !CanGroupBy(column))
        return false;
    m_groupColumn = column;
    return !m_made || showLines();
}

// The group key comes first so that each group's rows are next to each other for the bands.
// RecDate and LineID then give a complete order for paging. For example, grouping by position 3
// gives "ORDER BY COALESCE(Clientname, ''), RecDate, LineID".
bool TfrmSaleDuct::showLines() {
    QString order = QStringLiteral(" ORDER BY ");
    // An empty text and none are one group, in the same place on both backends.
    if (m_groupColumn >= 0)
        order += QStringLiteral("COALESCE(") + QString::fromLatin1(Columns[m_groupColumn].field) +
                 QStringLiteral(", ''), ");
    const bool ok = m_model->setQuery(QStringLiteral("SELECT * FROM tablxc") + order +
                                      QStringLiteral("RecDate, LineID"));
    m_bands->setColumns(ok && m_groupColumn >= 0 ? QList<int>{m_groupColumn} : QList<int>{});
    if (ok && m_groupColumn >= 0)
        loadGroupFigures();
    return ok;
}

// Group keys are written with the same COALESCE to an empty text as the ordering uses, so every
// band finds its figures. The sums cover every figure column, 12 to 18, each with its caption and
// format.
void TfrmSaleDuct::loadGroupFigures() {
    // Every group's count and sums in one grouped statement over the table.
    GroupFigures figures;
    figures.countText = S("记录为: #;");
    for (int column = FirstFigure; column < ShownColumns; ++column)
        figures.sums.append({QString::fromLatin1(Columns[column].field),
                             S(Columns[column].caption) + QStringLiteral(": "),
                             figureFormat(column)});
    QHash<QString, QString> texts;
    figures.load(dmPublic->acnDB, QStringLiteral("SELECT * FROM tablxc"), {},
                 {QStringLiteral("COALESCE(q.") +
                  QString::fromLatin1(Columns[m_groupColumn].field) + QStringLiteral(", '')")},
                 &texts);
    m_bands->setFigures(texts);
}

// Three lines: product types, or chosen products, or all products; chosen places or all places;
// and the period.
void TfrmSaleDuct::showPanel() {
    QString first;
    if (!m_c.productTypeCodes.isEmpty())
        first = S("所选商品类别：") + ReportLists::shown(m_c.typeNames);
    else if (!m_c.productIds.isEmpty())
        first = S("所选商品名称：") + ReportLists::shown(m_c.productNames);
    else
        first = S("所选商品名称：(全部商品)");
    const QString second = m_c.placeIds.isEmpty()
                               ? S("所选仓库名称：(全部仓库)")
                               : QString(S("所选仓库名称：") + ReportLists::shown(m_c.placeNames));
    m_panel->setLines(
        {first, second,
         S("所选时间范围：从 [") + m_c.fromText() + S("] 到 [") + m_c.toText() + S("]")});
    m_panel->show();
}

// Resets the formats, summaries and column lists, then sets the captions, date and number kinds
// and listed widths. Any column at or past ShownColumns, which is LineID, is hidden. Summaries are
// set only when the model reports columns, and the stored visibility is applied last.
void TfrmSaleDuct::rebuildGrid() {
    m_fields.clear();
    m_positions.clear();
    m_model->clearFormats();
    tlMoneyItem->clearSummaries();
    tlMoneyItem->clearSummaryValues();
    QStringList captions;
    for (const Column& column : Columns)
        captions << S(column.caption);
    captions << QStringLiteral("LineID");
    m_model->setCaptions(captions);
    m_model->setCellKind(4, CellKind::Date);
    m_model->setCellKind(11, CellKind::Date);
    m_model->setNumberKind(12, NumberKind::Quantity);
    m_model->setNumberKind(13, NumberKind::Quantity);
    for (int column = 14; column < ShownColumns; ++column)
        m_model->setNumberKind(column, NumberKind::Money);
    const int columns = m_model->columnCount();
    for (int column = 0; column < columns; ++column) {
        tlMoneyItem->setColumnHidden(column, column >= ShownColumns);
        if (column >= ShownColumns)
            continue;
        tlMoneyItem->setColumnWidth(column, Columns[column].width);
        m_fields << QString::fromLatin1(Columns[column].field);
        m_positions << QString::number(column);
    }
    if (columns > 0) {
        tlMoneyItem->setSummary(0, ColumnSummary::count(S("记录为: ")));
        for (int column = FirstFigure; column < ShownColumns; ++column)
            tlMoneyItem->setSummary(column, ColumnSummary::formattedSum({}, figureFormat(column)));
    }
    ApplyColumnChoice();
}

// Field 0 holds the count. Figure column c is read from field c - FirstFigure + 1, so column 12
// comes from field 1 and column 18 from field 7.
void TfrmSaleDuct::loadFooters() {
    // Counts and sums of the whole table in one statement, not of the rows read so far.
    QString sql = QStringLiteral("SELECT COUNT(*)");
    for (int column = FirstFigure; column < ShownColumns; ++column)
        sql += QStringLiteral(", COALESCE(SUM(") + QString::fromLatin1(Columns[column].field) +
               QStringLiteral("), 0)");
    sql += QStringLiteral(" FROM tablxc");
    // On failure or no row, the footers keep the empty values that rebuildGrid left.
    if (!dmPublic->ExecSql(sql, {}, 1) || dmPublic->qryCom1.eof())
        return;
    tlMoneyItem->setSummaryValue(0, dmPublic->qryCom1.int64(0));
    for (int column = FirstFigure; column < ShownColumns; ++column)
        tlMoneyItem->setSummaryValue(column,
                                     dmPublic->qryCom1.money(column - FirstFigure + 1).toVariant());
    dmPublic->qryCom1.close();
}

// The stored text is a comma-separated list of column positions. An empty list shows every column;
// otherwise only the listed positions are shown. For example, "0,3,12" leaves three columns
// visible.
void TfrmSaleDuct::ApplyColumnChoice() {
    const QStringList stored =
        LoadVisibleColumns(*dmPublic, m_key).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int column = 0; column < ShownColumns && column < m_model->columnCount(); ++column)
        tlMoneyItem->setColumnHidden(column, !stored.isEmpty() &&
                                                 !stored.contains(QString::number(column)));
}

// Before the first rebuildGrid, m_fields is still empty, so the chooser is given every field and
// position straight from Columns.
void TfrmSaleDuct::tbVisibleClick() {
    TfrmSelColumn chooser(this);
    QStringList items = m_fields;
    QStringList positions = m_positions;
    if (items.isEmpty())
        for (int column = 0; column < ShownColumns; ++column) {
            items << QString::fromLatin1(Columns[column].field);
            positions << QString::number(column);
        }
    chooser.Init(WindowNumber, items, positions);
    if (ModalRunner::exec(chooser) == QDialog::Accepted)
        ApplyColumnChoice();
}

// Compares without regard to case and returns -1 when no shown column has that field.
int TfrmSaleDuct::columnOf(const QString& field) const {
    for (int column = 0; column < ShownColumns; ++column)
        if (field.compare(QString::fromLatin1(Columns[column].field), Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

// axis and value must be valid positions in Axes and Values, because this function indexes both
// without checking.
QString TfrmSaleDuct::AnalysisTitle(int axis, int value) {
    return S(Axes[axis].title) + QStringLiteral("--") + S(Values[value].title) + S(" 图表分析图");
}

// Returns false with no points when no table exists, when either index is out of range, or when
// the query fails. A NULL key is grouped as an empty text. Each value is rounded to a whole number
// and its units divided by 10000. The points are then sorted by axis text.
bool TfrmSaleDuct::Analyse(int axis, int value, QList<AnalysisPoint>* points) const {
    points->clear();
    if (!m_made || axis < 0 || axis >= int(std::size(Axes)) || value < 0 ||
        value >= int(std::size(Values)))
        return false;
    const QString group = QStringLiteral("COALESCE(") + QString::fromLatin1(Axes[axis].expression) +
                          QStringLiteral(", '')");
    if (!dmPublic->ExecSql(QStringLiteral("SELECT ") + group + QStringLiteral(", ") +
                               QString::fromLatin1(Values[value].expression) +
                               QStringLiteral(" FROM tablxc GROUP BY ") + group,
                           {}, 1))
        return false;
    for (; !dmPublic->qryCom1.eof(); dmPublic->qryCom1.next())
        points->append(
            {dmPublic->qryCom1.text(0), wholeOf(dmPublic->qryCom1.money(1)).units() / 10000});
    dmPublic->qryCom1.close();
    // Ordered here, so both backends give the points in the same order.
    std::sort(points->begin(), points->end(),
              [](const AnalysisPoint& a, const AnalysisPoint& b) { return a.axis < b.axis; });
    return true;
}

// Each label is the axis text followed by PercentText of the point's value against the sum of all
// values. The chart shows the line page.
void TfrmSaleDuct::FillChart(TfrmShwColeChart& chart, const QString& title,
                             const QList<AnalysisPoint>& points) {
    qint64 total = 0;
    for (const AnalysisPoint& point : points)
        total += point.value;
    QList<ChartPoint> shown;
    for (const AnalysisPoint& point : points)
        shown << ChartPoint{point.axis + PercentText(QString::number(point.value), double(total)),
                            double(point.value),
                            {}};
    chart.ShowPage(TfrmShwColeChart::LinePage);
    chart.SetTitles(title);
    chart.AddPoints(shown);
}

// The chart opens even when Analyse fails; in that case it has no points.
void TfrmSaleDuct::tbLocateClick() {
    TfrmSelFengxi choice(this);
    if (ModalRunner::exec(choice) != QDialog::Accepted)
        return;
    QList<AnalysisPoint> points;
    Analyse(choice.axis(), choice.value(), &points);
    TfrmShwColeChart chart(this);
    FillChart(chart, AnalysisTitle(choice.axis(), choice.value()), points);
    ModalRunner::exec(chart);
}

// Does nothing when there are no rows. fetchAll loads every page first, so the export contains the
// whole table and not only the rows fetched so far.
void TfrmSaleDuct::tbSaveToXlsClick() {
    if (m_model->rowCount() == 0)
        return;
    m_model->fetchAll();
    GridExporter::saveAsNamed(*tlMoneyItem,
                              S("商品明细帐") + m_c.fromText() + S("到") + m_c.toText(),
                              windowTitle(), this);
}

namespace {
// The title lines are the period followed by an empty line. The title font lists two families, so
// the second is used where the first is missing.
GridPrinter printJob(const FooterGrid& grid, const ReportConditions& c, const QString& caption) {
    GridPrinter job(grid,
                    {S("起始日期: ") + c.fromText() + S(" 终止日期： ") + c.toText(), QString()});
    job.setPageHeader(caption);
    QFont title;
    title.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC")});
    title.setPointSize(9);
    job.setTitleFont(title);
    return job;
}
} // namespace

// Stops when PrinterReady refuses. All rows are fetched before previewing so that the preview
// covers the whole table.
void TfrmSaleDuct::tbPreviewClick() {
    if (!PrinterReady())
        return;
    m_model->fetchAll();
    printJob(*tlMoneyItem, m_c, windowTitle()).showPreview(windowTitle(), this);
}

// Same as the preview, but it prints straight to the default printer.
void TfrmSaleDuct::tbPrintClick() {
    if (!PrinterReady())
        return;
    m_model->fetchAll();
    printJob(*tlMoneyItem, m_c, windowTitle()).printToDefault(windowTitle());
}
