/*
 * Builds a per-product stock table: for each product, the opening quantity and cost before the
 * period, the period's inflows and outflows split by line kind, their totals, and the closing
 * stock. tableLayout defines four text columns, the twenty figure columns taken from Figures, and
 * a hidden product id. tbCalMoneyClick runs Statement's SQL through RunLedger, then showFooters
 * sums the loaded cells and applyColumnChoice reapplies the saved column visibility.
 * ShowConditions takes the filter dialog's result and sets m_chosen, which decides whether the
 * condition panel and the printed title lines appear. ColumnBands puts headings over fixed index
 * ranges that follow the order of Figures.
 */
#include "reports/DuctInOut.h"

#include "core/pickers/PickerFilter.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/reports/ConditionPanel.h"
#include "core/reports/QryCont.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/ColSelect.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "reports/ColumnBands.h"

#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The figures of a product, in column order from column 4: field, caption,
// and whether it is an amount (else a quantity).
struct Figure {
    const char* field;
    const char* caption;
    bool amount;
};
// Entry i is column FirstFigure + i, and each field is also the SQL alias Statement produces.
// showFooters relies on this order when it indexes Figures by column - FirstFigure, and so do the
// band ranges 4 to 23 in the constructor. Twenty entries plus four text columns give ColumnCount.
const Figure Figures[] = {
    {"OpenQty", "数    量", false},         {"OpenAmt", "金  额", true},
    {"BuyQty", "采购数量", false},          {"BuyAmt", "采购金额", true},
    {"SaleBackQty", "销售退货数量", false}, {"SaleBackAmt", "销售退货金额", true},
    {"OtherInQty", "其它入库数量", false},  {"OtherInAmt", "其它入库金额", true},
    {"InQty", "数量合计", false},           {"InAmt", "金额合计", true},
    {"SaleQty", "销售出库数量", false},     {"SaleAmt", "销售出库金额", true},
    {"BuyBackQty", "采购退货数量", false},  {"BuyBackAmt", "采购退货金额", true},
    {"OtherOutQty", "其它出库数量", false}, {"OtherOutAmt", "其它出库金额", true},
    {"OutQty", "数量合计", false},          {"OutAmt", "金额合计", true},
    {"CloseQty", " 数  量", false},         {"CloseAmt", "金  额", true},
};
constexpr int FirstFigure = 4;
// This covers the visible columns 0 to 23 only. The hidden ProductID column at index 24 is outside
// it, so the column choice and the footers never touch it.
constexpr int ColumnCount = 24;

LedgerLayout tableLayout() {
    LedgerLayout layout;
    layout.caption = S("商品存储进销存表");
    layout.columns = {
        {"ProductNo", S("商品编号"), 80, LedgerColumn::Text, {}},
        {"ProductName", S("商品名称"), 110, LedgerColumn::Text, {}},
        {"Specs", S("规格"), 70, LedgerColumn::Text, {}},
        {"Unit", S("单位"), 40, LedgerColumn::Text, {}},
    };
    for (const Figure& f : Figures) {
        layout.columns.append({f.field,
                               S(f.caption),
                               80,
                               f.amount ? LedgerColumn::Money : LedgerColumn::Quantity,
                               {}});
    }
    layout.columns.append({"ProductID", QStringLiteral("ProductID"), 0, LedgerColumn::Hidden, {}});
    layout.cellRuleFrom = FirstFigure;
    layout.plainFigures = true;
    layout.panelLines = 3;
    return layout;
}

// One period sum over the product's lines: `when` picks the lines, `value`
// what is added (the others add nothing; the table reads an empty sum as 0).
QString sumOf(const QString& when, const QString& value, const char* name) {
    // With no ELSE, a line that fails `when` yields NULL, which SUM skips. A product with no
    // matching line gets NULL, and Statement wraps it in COALESCE. For example, sumOf("d.WinFlag =
    // 0", "d.SNumber", "BuyQty") gives "SUM(CASE WHEN d.WinFlag = 0 THEN d.SNumber END) AS
    // BuyQty".
    return QStringLiteral("SUM(CASE WHEN ") + when + QStringLiteral(" THEN ") + value +
           QStringLiteral(" END) AS ") + QString::fromLatin1(name);
}

} // namespace

TfrmDuctInOut::TfrmDuctInOut(QWidget* parent) : LedgerWindow(tableLayout(), parent) {
    setObjectName(S("frmDuctInOut"));
    // Before any choice: the current month and a product list naming none.
    m_c = ReportConditions::currentMonth();
    // The list is not empty, so Statement restricts products by id rather than falling back to
    // every product.
    m_c.productIds = {-1};
    // One product a row, at most some ten thousand: read whole, so no
    // scrolling runs the grouped statement again.
    model()->setPageSize(100000);
    hideButton(QStringLiteral("tbLocate"));
    hideButton(QStringLiteral("tbPrint")); // Ctrl+P still prints
    // Double-clicking a row opens nothing here.
    disconnect(grid(), &QAbstractItemView::doubleClicked, this, nullptr);
    button(QStringLiteral("tbQuery"))->setText(S("条件"));
    button(QStringLiteral("tbPreview"))->setText(S("打印"));
    QToolButton* columns = button(QStringLiteral("tbVisible"));
    // The column button loses its menu and opens the chooser dialog directly on a click.
    columns->setMenu(nullptr);
    columns->setPopupMode(QToolButton::DelayedPopup);
    columns->setObjectName(QStringLiteral("btnVisi"));
    connect(columns, &QToolButton::clicked, this, &TfrmDuctInOut::btnVisiClick);
    // The panel stays hidden until showPanel runs after a choice.
    panel()->hide();

    // Each band is {caption, first column, last column}. The ranges follow Figures: 4–5 opening,
    // 6–11 the three inflow kinds, 12–13 their totals, 14–19 the outflow kinds, 20–21 their
    // totals, 22–23 closing.
    QList<ColumnBands::Band> bands{{S("基 础 信 息"), 0, 3},         {S("期 初 合 计"), 4, 5},
                                   {S("期 间 入 库 明 细"), 6, 11},  {S("入 库 合 计"), 12, 13},
                                   {S("期 间 出 库 明 细"), 14, 19}, {S("出 库 合 计"), 20, 21},
                                   {S("期 末 合 计"), 22, 23}};
    m_bands = new ColumnBands(grid(), bands, this);
    setColumnBands(bands);
    // The cast assumes LedgerWindow's layout is a QVBoxLayout. The bands are inserted directly
    // above the grid.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->insertWidget(outer->indexOf(grid()), m_bands);
    resize(1100, 560);
}

QStringList TfrmDuctInOut::Captions() {
    // Four text captions followed by twenty figure captions, so each index equals its column
    // index. Some captions repeat (two "数量合计"), so a caption identifies a column only by its
    // position.
    QStringList captions{S("商品编号"), S("商品名称"), S("规格"), S("单位")};
    for (const Figure& f : Figures)
        captions << S(f.caption);
    return captions;
}

void TfrmDuctInOut::SetMode(int mode) {
    // A new mode reruns the whole query, not just the column visibility.
    m_mode = mode;
    tbCalMoneyClick();
}

void TfrmDuctInOut::ShowConditions(const ReportConditions& conditions) {
    m_c = conditions;
    m_chosen = true;
    // A reversed range becomes forward: a period from the 31st to the 1st is read as the 1st to
    // the 31st.
    if (m_c.to < m_c.from)
        std::swap(m_c.from, m_c.to);
    tbCalMoneyClick();
}

void TfrmDuctInOut::tbQueryClick() {
    TfrmQryCont dialog(this);
    dialog.SetMode(2);
    // Cancelling leaves the conditions and the table as they were.
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    ShowConditions(dialog.conditions());
}

void TfrmDuctInOut::btnVisiClick() {
    TfrmColSelect chooser(this);
    chooser.LoadColumns(m_mode, Captions());
    ModalRunner::exec(chooser);
    // The dialog's result is not checked. The choice is read back from storage by mode.
    applyColumnChoice();
}

void TfrmDuctInOut::applyColumnChoice() {
    const std::optional<QList<int>> shown = LoadVisibleColumnList(m_mode);
    // With no saved list, or an empty one, the columns stay as they are, so a choice never hides
    // every column.
    if (!shown || shown->isEmpty())
        return;
    for (int column = 0; column < ColumnCount; ++column)
        grid()->setColumnHidden(column, !shown->contains(column));
    // The bands are redrawn so their headings follow the hidden columns.
    m_bands->update();
}

QList<PrintText::Listing> TfrmDuctInOut::conditionLines() const {
    PrintText::Listing first;
    // Types without specific products show the type names. Otherwise the product names are shown,
    // and with neither the text reads all products.
    if (!m_c.productTypeCodes.isEmpty() && m_c.productIds.isEmpty())
        first = {S("所选商品类别："), m_c.typeNames, {}};
    else if (!m_c.productNames.isEmpty())
        first = {S("所选商品名称："), m_c.productNames, {}};
    else
        first = {S("所选商品名称：(全部商品)"), {}, {}};
    const PrintText::Listing second =
        m_c.placeNames.isEmpty() ? PrintText::Listing{S("所选仓库名称：(全部仓库)"), {}, {}}
                                 : PrintText::Listing{S("所选仓库名称："), m_c.placeNames, {}};
    // An invalid from date shows the all-time text instead of a range.
    const QString third = m_c.from.isValid() ? QString(S("所选时间范围：从 [") + m_c.fromText() +
                                                       S("] 到 [") + m_c.toText() + S("]"))
                                             : S("所选时间范围：(全部时间历程)");
    return {first, second, {third, {}, {}}};
}

void TfrmDuctInOut::showPanel() {
    QStringList lines;
    for (const PrintText::Listing& line : conditionLines())
        lines << line.text();
    panel()->setLines(lines);
    // The panel says what was chosen: nothing before a choice.
    panel()->setVisible(m_chosen);
}

QList<PrintText::Listing> TfrmDuctInOut::PrintedTitleLines() const {
    // The paper says what the panel says: which products and warehouses, and
    // the period, so a printed table tells its month.
    if (!m_chosen)
        return {};
    // An empty Listing after the three condition lines leaves a blank line before the table.
    return conditionLines() << PrintText::Listing();
}

void TfrmDuctInOut::tbCalMoneyClick() {
    // The panel is set before the query, so it reflects the conditions even when RunLedger fails.
    // Footers appear only on success, but the column choice is applied either way.
    showPanel();
    if (RunLedger(Statement()))
        showFooters();
    applyColumnChoice();
}

void TfrmDuctInOut::showFooters() {
    // Every row is read already: the footers add its cells here rather than
    // run the grouped pass a second time. A negative figure (a closing stock
    // below zero) shows in its cell and stays out of the sum.
    for (int column = FirstFigure; column < ColumnCount; ++column) {
        Money sum;
        for (int row = 0; row < model()->rowCount(); ++row) {
            // A cell that does not convert to Money counts as zero.
            const Money figure = Money::fromVariant(model()->cell(row, column)).value_or(Money());
            // Closing quantities of 5, -2 and 3 give a footer of 8.
            if (!(figure < Money()))
                sum += figure;
        }
        // Column 5, for example, maps to Figures[1], OpenAmt, and gets the yuan format. Quantity
        // columns use QtyFormat.
        const bool amount = Figures[column - FirstFigure].amount;
        grid()->setSummary(column, ColumnSummary::fixed(DisplayFormat::format(
                                       amount ? S("￥,0.00") : QtyFormat, sum)));
    }
    grid()->refreshFooter();
    // Widening runs after the footer text is set, so the totals fit their columns.
    WidenColumnsToFit(grid(), [this](int column) { return grid()->footerText(column); });
}

LedgerStatement TfrmDuctInOut::Statement() const {
    LedgerStatement statement;
    QVariantList& values = statement.values;
    // Each line is read once: a line before the period only adds to the
    // product's opening (two plain sums over most of the history), a line in
    // it goes to the figures of its kind; the closing is the opening plus
    // what the period moved.
    auto linesWhere = [&](const QString& dates, const QVariantList& bounds) -> QString {
        values << bounds;
        QString where = QStringLiteral(" FROM TabStoreDuct d WHERE ") + dates +
                        QStringLiteral(" AND ") + ReportSql::counted(QStringLiteral("d"));
        where +=
            ReportSql::andIn(QStringLiteral("d.PlaceID"), ReportLists::bound(m_c.placeIds), values);
        // The lines are cut to the chosen ids only when ids were given. A type filter applies only
        // to the outer product table.
        if (!m_c.productIds.isEmpty())
            where += ReportSql::andIn(QStringLiteral("d.DuctID"),
                                      ReportLists::bound(m_c.productIds), values);
        return where + QStringLiteral(" GROUP BY d.DuctID");
    };
    // Opening sums, with sign, every counted line before the start of the from day.
    const QString opening =
        QStringLiteral("SELECT d.DuctID, SUM(d.SNumber) AS Qty, SUM(d.CostMoney) AS Amt") +
        linesWhere(QStringLiteral("d.RecDate < ?"), {ReportSql::dayStart(m_c.from)});
    // Lines of any other kind go to "other" in or out by the sign of their quantity.
    const QString other = QStringLiteral("d.WinFlag NOT IN (0, 1, 2, 3)");
    const QString qty = QStringLiteral("d.SNumber");
    const QString amt = QStringLiteral("d.CostMoney");
    // Outflow columns use absolute values, so they show as positive figures.
    const QString absQty = QStringLiteral("ABS(d.SNumber)");
    const QString absAmt = QStringLiteral("ABS(d.CostMoney)");
    const QStringList sums{
        sumOf(QStringLiteral("d.WinFlag = 0"), qty, "BuyQty"),
        sumOf(QStringLiteral("d.WinFlag = 0"), amt, "BuyAmt"),
        sumOf(QStringLiteral("d.WinFlag = 3"), qty, "SaleBackQty"),
        sumOf(QStringLiteral("d.WinFlag = 3"), amt, "SaleBackAmt"),
        sumOf(other + QStringLiteral(" AND d.SNumber > 0"), qty, "OtherInQty"),
        sumOf(other + QStringLiteral(" AND d.SNumber > 0"), amt, "OtherInAmt"),
        sumOf(QStringLiteral("d.WinFlag = 1"), absQty, "SaleQty"),
        sumOf(QStringLiteral("d.WinFlag = 1"), absAmt, "SaleAmt"),
        sumOf(QStringLiteral("d.WinFlag = 2"), absQty, "BuyBackQty"),
        sumOf(QStringLiteral("d.WinFlag = 2"), absAmt, "BuyBackAmt"),
        sumOf(other + QStringLiteral(" AND d.SNumber < 0"), absQty, "OtherOutQty"),
        sumOf(other + QStringLiteral(" AND d.SNumber < 0"), absAmt, "OtherOutAmt"),
        QStringLiteral("SUM(d.SNumber) AS NetQty"),
        QStringLiteral("SUM(d.CostMoney) AS NetAmt"),
    };
    const QString period = QStringLiteral("SELECT d.DuctID, ") + sums.join(QStringLiteral(", ")) +
                           linesWhere(QStringLiteral("d.RecDate >= ? AND d.RecDate < ?"),
                                      {ReportSql::dayStart(m_c.from), ReportSql::dayAfter(m_c.to)});
    auto figure = [](const char* name) -> QString {
        // A product without period lines gets NULL columns from the LEFT JOIN, which this reads as
        // 0.
        return QStringLiteral("COALESCE(m.%1, 0)").arg(QString::fromLatin1(name));
    };
    auto total = [&figure](const char* a, const char* b, const char* c) -> QString {
        return figure(a) + QStringLiteral(" + ") + figure(b) + QStringLiteral(" + ") + figure(c);
    };
    QStringList columns{QStringLiteral("p.ProductNO AS ProductNo"),
                        QStringLiteral("p.ProductName AS ProductName"),
                        QStringLiteral("p.specs AS Specs"), QStringLiteral("p.CUnit AS Unit")};
    // Each Figures entry yields one column aliased by its field, so the SELECT list follows the
    // layout's column order. InQty, for example, is BuyQty + SaleBackQty + OtherInQty.
    for (const Figure& f : Figures) {
        const QString field = QString::fromLatin1(f.field);
        QString value;
        if (field == QStringLiteral("OpenQty"))
            value = QStringLiteral("COALESCE(o.Qty, 0)");
        else if (field == QStringLiteral("OpenAmt"))
            value = QStringLiteral("COALESCE(o.Amt, 0)");
        else if (field == QStringLiteral("CloseQty"))
            value = QStringLiteral("COALESCE(o.Qty, 0) + COALESCE(m.NetQty, 0)");
        else if (field == QStringLiteral("CloseAmt"))
            value = QStringLiteral("COALESCE(o.Amt, 0) + COALESCE(m.NetAmt, 0)");
        else if (field == QStringLiteral("InQty"))
            value = total("BuyQty", "SaleBackQty", "OtherInQty");
        else if (field == QStringLiteral("InAmt"))
            value = total("BuyAmt", "SaleBackAmt", "OtherInAmt");
        else if (field == QStringLiteral("OutQty"))
            value = total("SaleQty", "BuyBackQty", "OtherOutQty");
        else if (field == QStringLiteral("OutAmt"))
            value = total("SaleAmt", "BuyBackAmt", "OtherOutAmt");
        else
            value = figure(f.field);
        columns << value + QStringLiteral(" AS ") + field;
    }
    columns << QStringLiteral("p.ID AS ProductID");
    QString products;
    // Product ids take precedence over type codes. With neither, every product is listed.
    if (!m_c.productIds.isEmpty())
        products =
            ReportSql::andIn(QStringLiteral("p.ID"), ReportLists::bound(m_c.productIds), values);
    else if (!m_c.productTypeCodes.isEmpty())
        products = ReportSql::andIn(QStringLiteral("p.TypeID"),
                                    ReportLists::bound(m_c.productTypeCodes), values);
    // The table's rows are its products: what the kit counts needs no pass
    // over the stock lines.
    statement.footerSql = QStringLiteral("SELECT p.ID FROM tabProduct p WHERE 1 = 1");
    if (!m_c.productIds.isEmpty())
        statement.footerSql += ReportSql::andIn(
            QStringLiteral("p.ID"), ReportLists::bound(m_c.productIds), statement.footerValues);
    else if (!m_c.productTypeCodes.isEmpty())
        statement.footerSql +=
            ReportSql::andIn(QStringLiteral("p.TypeID"), ReportLists::bound(m_c.productTypeCodes),
                             statement.footerValues);
    // The LEFT JOINs keep every product that passes the filter, even one without stock lines; it
    // shows zeros. Rows are ordered by product id.
    statement.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(" FROM tabProduct p LEFT JOIN (") + opening +
                    QStringLiteral(") o ON o.DuctID = p.ID LEFT JOIN (") + period +
                    QStringLiteral(") m ON m.DuctID = p.ID WHERE 1 = 1") + products +
                    QStringLiteral(" ORDER BY p.ID");
    return statement;
}

QString TfrmDuctInOut::ExportName() const {
    return S("商品存储进销存表") + m_c.fromText() + S("到") + m_c.toText();
}
