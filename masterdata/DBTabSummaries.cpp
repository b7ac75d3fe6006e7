/*
 * Defines the quantity summaries, modes 21 to 26, which SummaryList picks by number and dates from
 * `today`. The yearly lists (21, 22, 25, 26) go through YearLines, which reads one kept row a
 * product from tabMonthQuantity and turns each YearFigure, a sum of month columns made by
 * MonthSum, into a summed grid column. Mode 23 takes this month's receipts, sales and stock on
 * hand per product from correlated subqueries, and mode 24 groups unreversed stock lines by
 * product and place. Any other number gives no list.
 */
#include "masterdata/DBTabModes.h"

// The quantity summaries (modes 21 to 26): stock lines joined to their
// document by its key (the yearly ones through the kept monthly quantities),
// this year or this month taken from today's date.

namespace {

// Captions are UTF-8 literals and go through fromUtf8; the SQL fragments are plain ASCII and use
// QStringLiteral or fromLatin1.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A stock line counts unless a red-ink reversal took it back.
const char* const Unreversed = "COALESCE(TabStoreDuct.StrikeFlag, 0) <> 1";

// Every figure is summed in the footer. With shownAsQuantity false the cells get no number kind
// and only the footer takes QtyFormat, the path of mode 24's stock and mode 25's yearly total.
ColumnDesign Figure(const QString& source, const QString& field, const QString& caption,
                    bool shownAsQuantity) {
    ColumnDesign column;
    column.source = source;
    column.field = field;
    column.caption = caption;
    column.sum = true;
    if (shownAsQuantity)
        column.number = NumberKind::Quantity;
    else
        column.footerMask = QtyFormat;
    return column;
}

// The hidden product ID comes first, so it is the key column (keyColumn defaults to 0).
QList<ColumnDesign> ProductColumns() {
    return {Column("tabProduct.ID", "ID", "ID").hide(),
            Column("tabProduct.ProductName", "ProductName", "产品名称"),
            Column("tabProduct.specs", "specs", "规格"),
            Column("tabProduct.CUnit", "CUnit", "单位")};
}

// Which kept quantities a yearly summary reads (tabMonthQuantity.Source):
// lines of unreversed sales bills, or unreversed lines of goods receipts.
enum class Lines { Sales = 1, Receipts = 2 };

// One figure of a yearly summary: an expression over the product's row of
// kept months (tabMonthQuantity as m, months M1 to M12).
struct YearFigure {
    QString field;
    QString caption;
    QString expression;
    bool shownAsQuantity = true;
};

// The products' quantities per month of this year, kept by triggers from the
// stock lines and their documents' dates: one row a product, read by key,
// instead of a year's million lines grouped.
ModeDef YearLines(int mode, const QString& caption, Lines lines, int year,
                  const QList<YearFigure>& figures) {
    ModeDef def;
    def.mode = mode;
    def.caption = caption;
    def.from = QStringLiteral("tabMonthQuantity m JOIN tabProduct ON tabProduct.ID = m.ProductID");
    // Source and Year are bound in that order, so this year's sales bind {1, year}; LineCount > 0
    // leaves out products with no kept line.
    def.condition = QStringLiteral("m.Source = ? AND m.Year = ? AND m.LineCount > 0");
    def.conditionValues = {static_cast<int>(lines), year};
    // A list's order must end in a unique name; the kept table holds one row a product for each
    // source and year, so ID serves.
    def.orderBy = QStringLiteral("ID");
    def.grid.columns = ProductColumns();
    for (const YearFigure& figure : figures)
        def.grid.columns << Figure(figure.expression, figure.field, figure.caption,
                                   figure.shownAsQuantity);
    return def;
}

// The sum of the months first to last; sales lines are negative quantities
// and show as sold amounts.
YearFigure MonthSum(const QString& field, const QString& caption, int first, int last,
                    Lines lines) {
    QStringList months;
    // For months 4 to 6 this gives m.M4 + m.M5 + m.M6.
    for (int month = first; month <= last; ++month)
        months << QStringLiteral("m.M%1").arg(month);
    const QString sum = months.join(QStringLiteral(" + "));
    // Sales are wrapped as -(m.M4 + m.M5 + m.M6) so sold quantities show positive; only sales
    // figures take the quantity number kind.
    return {field, caption,
            lines == Lines::Sales ? QStringLiteral("-(") + sum + QLatin1Char(')') : sum,
            lines == Lines::Sales};
}

const char* const MonthNames[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                  "七月", "八月", "九月", "十月", "十一月", "十二月"};
const char* const QuarterNames[] = {"一季度", "二季度", "三季度", "四季度"};

ModeDef StockOnHandZero() {
    ModeDef def;
    def.mode = 24;
    def.caption = S("指定库存数量的产品");
    def.from = QStringLiteral("TabStoreDuct JOIN tabProduct ON tabProduct.ID = TabStoreDuct.DuctID "
                              "LEFT JOIN tabPlace ON tabPlace.ID = TabStoreDuct.PlaceID");
    def.condition =
        QStringLiteral("TabStoreDuct.WinFlag < 12 AND ") + QString::fromLatin1(Unreversed);
    def.groupBy =
        QStringLiteral("TabStoreDuct.DuctID, TabStoreDuct.PlaceID, tabProduct.ProductName, "
                       "tabPlace.PlaceName");
    // Rounding to four places lets a stock such as 0.1 + 0.2 - 0.3, which leaves a tiny binary
    // remainder, count as zero.
    def.having = QStringLiteral("ROUND(SUM(TabStoreDuct.SNumber), 4) = 0");
    def.orderBy = QStringLiteral("ProductID, PlaceID");
    def.grid.columns = {Column("TabStoreDuct.DuctID", "ProductID", "ID").hide(),
                        Column("tabProduct.ProductName", "ProductName", "产品数量"),
                        Column("tabPlace.PlaceName", "PlaceName", "仓库"),
                        Figure(QStringLiteral("SUM(TabStoreDuct.SNumber)"), QStringLiteral("Stock"),
                               S("库存数量"), false),
                        Column("TabStoreDuct.PlaceID", "PlaceID", "PlaceID").hide()};
    return def;
}

ModeDef MonthInOut(int month) {
    ModeDef def;
    def.mode = 23;
    def.caption = S("本月商品进销量汇总");
    def.from = QStringLiteral("tabProduct");
    def.orderBy = QStringLiteral("ID");
    // Both month subqueries start with this text and differ only in the document table they join
    // and its date column.
    const QString line =
        QStringLiteral("(SELECT SUM(TabStoreDuct.SNumber) FROM TabStoreDuct JOIN ");
    def.grid.columns = {
        Column("tabProduct.ID", "ID", "ID").hide(),
        Column(
            "COALESCE(tabProduct.ProductName, '') || '(' || COALESCE(tabProduct.specs, '') || ')'",
            "NameSpecs", "品名（规格）"),
        Figure(line +
                   QStringLiteral("tabComeIn ON tabComeIn.ComeInID = TabStoreDuct.PID WHERE "
                                  "TabStoreDuct.DuctID = tabProduct.ID AND "
                                  "MonthOf(tabComeIn.InDate) = ? AND ") +
                   QString::fromLatin1(Unreversed) + QLatin1Char(')'),
               QStringLiteral("MonthIn"), S("本月进货数量"), true),
        Figure(line +
                   QStringLiteral("tabSales ON tabSales.SaleID = TabStoreDuct.PID WHERE "
                                  "TabStoreDuct.DuctID = tabProduct.ID AND "
                                  "MonthOf(tabSales.SaleTime) = ? AND ") +
                   QString::fromLatin1(Unreversed) + QLatin1Char(')'),
               QStringLiteral("MonthOut"), S("本月销售数量"), true),
        Figure(QStringLiteral("(SELECT SUM(TabStoreDuct.SNumber) FROM TabStoreDuct WHERE "
                              "TabStoreDuct.DuctID = tabProduct.ID AND TabStoreDuct.WinFlag < 12 "
                              "AND ") +
                   QString::fromLatin1(Unreversed) + QLatin1Char(')'),
               QStringLiteral("OnHand"), S("月末结存数量"), true)};
    // The two markers sit in the receipts and then the sales subquery, and both take the month;
    // the on-hand subquery binds none.
    def.selectValues = {month, month};
    return def;
}

} // namespace

std::optional<ModeDef> SummaryList(int mode, const QDate& today) {
    switch (mode) {
    case 21:
    case 22: {
        // Mode 21 reads sales and mode 22 goods receipts; each gets twelve single-month columns,
        // M1 to M12.
        const Lines lines = mode == 21 ? Lines::Sales : Lines::Receipts;
        QList<YearFigure> months;
        for (int month = 1; month <= 12; ++month)
            months << MonthSum(QStringLiteral("M%1").arg(month), S(MonthNames[month - 1]), month,
                               month, lines);
        return YearLines(mode, S(mode == 21 ? "按月销售汇总表" : "按月进货汇总表"), lines,
                         today.year(), months);
    }
    case 25: {
        // Built unnegated, then wrapped as ABS(m.M1 + ... + m.M12) over the sales rows; the
        // caption is the year number followed by 年.
        YearFigure total =
            MonthSum(QStringLiteral("YearTotal"), QString::number(today.year()) + S("年"), 1, 12,
                     Lines::Receipts);
        total.expression = QStringLiteral("ABS(") + total.expression + QLatin1Char(')');
        total.shownAsQuantity = false;
        return YearLines(25, S("按年销售汇总表"), Lines::Sales, today.year(), {total});
    }
    case 26: {
        // Quarter q sums months 3q-2 to 3q, so quarter 2 is -(m.M4 + m.M5 + m.M6).
        QList<YearFigure> quarters;
        for (int quarter = 1; quarter <= 4; ++quarter)
            quarters << MonthSum(QStringLiteral("Q%1").arg(quarter), S(QuarterNames[quarter - 1]),
                                 quarter * 3 - 2, quarter * 3, Lines::Sales);
        return YearLines(26, S("按季销售汇总表"), Lines::Sales, today.year(), quarters);
    }
    case 23:
        // Only the month of `today` is bound; its year is not.
        return MonthInOut(today.month());
    case 24:
        return StockOnHandZero();
    default:
        return std::nullopt;
    }
}
