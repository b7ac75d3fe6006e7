/*
 * Defines every summary report mode as data and turns a mode plus the window's state into SQL with
 * bound values. Each builder fills one CollectionMode: its title, its inputs, a FROM source with
 * {…} markers, its columns (each a SQL expression selected under a field name), its key fields and
 * its grouping entries. buildAll gathers them into the list that all() builds once and find()
 * searches by mode number. statement() puts the select list from design() in front of the source,
 * then swaps each marker for ? placeholders and appends the values in the same order.
 * footerStatement() reuses statement() for the sums, and emptyCellProbe() wraps a finished
 * statement to ask whether a column has any blank cell.
 */
#include "reports/CollectionModes.h"

#include "core/pickers/PickerFilter.h"
#include "core/reports/ReportSql.h"

#include <QRegularExpression>
#include <utility>

namespace {

// Decodes the text as UTF-8, so the titles and captions written in this source keep their
// characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A visible column. Column supplies the field name and caption, and source is the SQL expression
// that the select list reads under that field.
ColumnDesign C(const QString& source, const char* field, const char* caption) {
    ColumnDesign column = Column(field, caption);
    column.source = source;
    return column;
}

// A hidden key column with an empty caption. Each mode's keys list names such fields, never their
// SQL.
ColumnDesign Key(const QString& source, const char* field) {
    return C(source, field, "").hide();
}

// The key of a list a date range picks: "+ 0" keeps the planner from
// walking the whole table in key order to fill a page, where reading the
// range by its date index and ordering what it found is quick.
ColumnDesign RangeKey(const char* source, const char* field) {
    return Key(S(source) + S(" + 0"), field);
}

// A date column shown through DateText and cast to VARCHAR(10). Its field name is what the
// grouping entries refer to.
ColumnDesign Day(const QString& column, const char* field, const char* caption) {
    return C(S("CAST(DateText(") + column + S(") AS VARCHAR(10))"), field, caption);
}

// Price columns carry no total(), unlike Qty and Amount below. A unit price added across lines
// would mean nothing.
ColumnDesign Price(const QString& source, const char* field, const char* caption) {
    return C(source, field, caption).as(NumberKind::Price);
}

// Quantities and money both take total(). footerStatement keeps only the columns whose sum flag is
// set.
ColumnDesign Qty(const QString& source, const char* field, const char* caption) {
    return C(source, field, caption).as(NumberKind::Quantity).total();
}

ColumnDesign Amount(const QString& source, const char* field, const char* caption) {
    return C(source, field, caption).as(NumberKind::Money).total();
}

// A payment-mode column: the window hands in the code list's names.
ColumnDesign PayMode(const QString& source, const char* field, const char* caption) {
    return C(source, field, caption).codeList({});
}

// Builds the grouping entries in the order given, each pairing a combo caption with a column's
// field name, not its SQL source.
QList<CollectionGroup> Groups(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<CollectionGroup> out;
    for (const auto& [text, column] : list)
        out.append({S(text), QString::fromLatin1(column)});
    return out;
}

// Wraps ReportSql::counted for one table alias. Every source places its result where a WHERE
// condition goes, next to other conditions joined by AND.
QString Counted(const char* alias) {
    return ReportSql::counted(QString::fromLatin1(alias));
}

// The names every line report joins.
// The type codes as text once, not cast again for every line. Grouped, the
// list is made once and looked up by code (SQLite indexes it for the join):
// merged into the statement it was read whole for every line. A code listed
// twice names one type, not two copies of each line.
const QString ProductType =
    S(" LEFT JOIN (SELECT CAST(PrdtTypeId AS VARCHAR(20)) AS TypeCode, MIN(prdtName) AS "
      "prdtName FROM tabPrdtType GROUP BY PrdtTypeId) pt ON pt.TypeCode = p.TypeID");
// Supplier categories are tabGramCode rows with TypeID 1, matched on the party's TypeID.
// ClientCode below reads the TypeID 0 rows the same way.
const QString SupplierCategory =
    S(" LEFT JOIN tabGramCode sg ON sg.TypeID = 1 AND sg.RecordID = c.TypeID");
const QString ClientClass = S(" LEFT JOIN tabCltType ct ON ct.id = c.classID");
const QString ClientCode =
    S(" LEFT JOIN tabGramCode cg ON cg.TypeID = 0 AND cg.RecordID = c.TypeID");

// Salesman("h") yields " LEFT JOIN tabMan m ON m.ManID = h.ManID". Alias m is taken wherever this
// join is used.
QString Salesman(const char* documentAlias) {
    return S(" LEFT JOIN tabMan m ON m.ManID = ") + QString::fromLatin1(documentAlias) +
           S(".ManID");
}

// Joins alias d to a document's lines. The kinds passed here are 0 for tabComeIn receipts, 1 for
// sales, 2 for purchase returns and 3 for sales returns.
QString Lines(const char* documentKey, int kind) {
    return ReportSql::documentLines(S("d"), QString::fromLatin1(documentKey), kind);
}

// Mode 0 and mode 18: stock on hand by line; mode 18 only in the warehouses
// production bills use.
CollectionMode Storage(int mode, const char* title, int right, CollectionInputs inputs,
                       const QString& places) {
    // The places fragment is appended after both sources' conditions. Mode 0 passes an empty one
    // and mode 18 passes a warehouse subquery.
    CollectionMode m;
    m.mode = mode;
    m.title = S(title);
    m.right = right;
    m.inputs = inputs;
    // With period None and no date markers in either source, the dates chosen in the window do not
    // narrow the list.
    m.period = CollectionPeriod::None;
    // The list and its footers share the same conditions and places fragment. A filter changed in
    // one source must also change in footerSource, or the footers stop adding up the lines shown.
    m.source = S("FROM TabStoreDuct d JOIN tabPlace pl ON pl.ID = d.PlaceID JOIN tabProduct p ON "
                 "p.ID = d.DuctID") +
               ProductType + S(" WHERE d.WinFlag < 12 AND ") + Counted("d") + places;
    // The footers add up every line on hand: read in the table's own order
    // ("+ 0" keeps SQLite from fetching each line through an index of its
    // product or its kind), the product's cost from its index, and without
    // the type names no sum needs.
    m.footerSource = S("FROM TabStoreDuct d JOIN tabPlace pl ON pl.ID = d.PlaceID JOIN tabProduct "
                       "p ON p.ID = d.DuctID + 0 WHERE d.WinFlag + 0 < 12 AND ") +
                     Counted("d") + places;
    // For UPrice 12, CostPrice 9 and SNumber 4, SaleValue is 48, CostValue is 36 and Margin is 12.
    m.columns = {
        C(S("pl.PlaceNo"), "PlaceNo", "仓储编号"),
        C(S("pl.PlaceName"), "PlaceName", "仓储名称"),
        C(S("p.ProductNO"), "ProductNO", "商品编号"),
        C(S("p.ProductName"), "ProductName", "商品名称"),
        C(S("p.specs"), "Specs", "规格"),
        C(S("pt.prdtName"), "TypeName", "种类"),
        C(S("p.Remark"), "ProductRemark", "商品备注"),
        C(S("p.CUnit"), "CUnit", "单位"),
        Qty(S("d.SNumber"), "Quantity", "数量"),
        Price(S("d.UPrice"), "SalePrice", "预估销售价"),
        Amount(S("d.UPrice * d.SNumber"), "SaleValue", "预估销售价值"),
        Price(S("p.CostPrice"), "CostPrice", "当前成本价"),
        Amount(S("p.CostPrice * d.SNumber"), "CostValue", "当前成本价值"),
        Amount(S("d.UPrice * d.SNumber - p.CostPrice * d.SNumber"), "Margin", "预估毛利额"),
        Key(S("d.ID"), "LineID")};
    m.keys = {S("LineID")};
    m.groups = Groups({{"按仓储名称汇总", "PlaceName"},
                       {"按商品名称汇总", "ProductName"},
                       {"按商品规格汇总", "Specs"},
                       {"按商品种类汇总", "TypeName"},
                       {"按商品备注汇总", "ProductRemark"}});
    return m;
}

// Mode 1 lists receipt lines: one row per line of tabComeIn, filtered by InDate and optionally by
// the suppliers chosen in the dialog.
CollectionMode Received() {
    CollectionMode m;
    m.mode = 1;
    m.title = S("入库汇总信息");
    m.right = 602;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 0;
    // Every kind of the receipt table counts; its lines carry the header's
    // kind (an older header without one holds goods receipts).
    m.source = S("FROM tabComeIn h JOIN TabStoreDuct d ON d.PID = h.ComeInID AND d.WinFlag = "
                 "CASE WHEN h.WinFlag < 0 THEN 0 ELSE h.WinFlag END AND ") +
               Counted("d") +
               S(" JOIN tabClient c ON c.ID = h.SupplyID JOIN tabProduct p ON p.ID = d.DuctID") +
               ProductType + SupplierCategory + Salesman("h") + S(" WHERE ") + Counted("h") +
               S(" AND h.InDate >= {from} AND h.InDate < {after}{in:suppliers:h.SupplyID}");
    // The quantity is net of what went back. SNumber 10, BackNum 3 (a null BackNum counts as 0)
    // and UPrice 2 give Quantity 7 and CostMoney 14.
    m.columns = {
        Day(S("h.InDate"), "InDate", "入库日期"),
        C(S("h.ComeInNo"), "ComeInNo", "入库单号"),
        C(S("c.ClientName"), "ClientName", "供应商名称"),
        C(S("sg.MyCode"), "Category", "供应商类别"),
        C(S("p.ProductName"), "ProductName", "商品名称"),
        C(S("p.specs"), "Specs", "规格"),
        C(S("pt.prdtName"), "TypeName", "种类"),
        C(S("p.CUnit"), "CUnit", "单位"),
        Price(S("d.UPrice"), "UPrice", "成本价"),
        Qty(S("d.SNumber - COALESCE(d.BackNum, 0)"), "Quantity", "实际数量"),
        Amount(S("(d.SNumber - COALESCE(d.BackNum, 0)) * d.UPrice"), "CostMoney", "成本金额"),
        C(S("m.ManName"), "ManName", "业务员姓名"),
        RangeKey("d.ID", "LineID")};
    m.keys = {S("LineID")};
    m.groups = Groups({{"按入库日期汇总", "InDate"},
                       {"按入库单号汇总", "ComeInNo"},
                       {"按供应商名称汇总", "ClientName"},
                       {"按供应商类别汇总", "Category"},
                       {"按商品名称汇总", "ProductName"},
                       {"按商品规格汇总", "Specs"},
                       {"按商品种类汇总", "TypeName"},
                       {"按业务员姓名汇总", "ManName"}});
    return m;
}

// Mode 2 lists sales lines by SaleTime. It has no filter dialog and no {in} marker, so only the
// two dates narrow it.
CollectionMode Sales() {
    CollectionMode m;
    m.mode = 2;
    m.title = S("销售汇总信息");
    m.right = 605;
    m.inputs = CollectionInputs::Dates;
    // Sales lines keep the quantity negative; the report reads it as sold.
    const QString sold = S("(-d.SNumber)");
    // A null Rebate counts as 1. UPrice 10 with Rebate 0.9 gives a SalePrice of 9.
    const QString price = S("(d.UPrice * COALESCE(d.Rebate, 1))");
    m.source = S("FROM tabSales s JOIN TabStoreDuct d ON ") + Lines("s.SaleID", 1) +
               S(" JOIN tabProduct p ON p.ID = d.DuctID JOIN tabClient c ON c.ID = s.ClientID") +
               ClientClass + ProductType + Salesman("s") + S(" WHERE ") + Counted("s") +
               S(" AND s.SaleTime >= {from} AND s.SaleTime < {after}");
    // For SNumber -5, UPrice 10, Rebate 0.9 and CostPrice 6: Quantity is 5, SaleCost 30,
    // SaleIncome 45 and SaleProfit 15.
    m.columns = {
        Day(S("s.SaleTime"), "SaleTime", "销售日期"),
        C(S("s.SaleNO"), "SaleNO", "销售单号"),
        C(S("c.ClientName"), "ClientName", "客户名称"),
        C(S("ct.CltName"), "ClientClass", "客户类别"),
        C(S("p.ProductName"), "ProductName", "商品名称"),
        C(S("p.specs"), "Specs", "规格"),
        C(S("pt.prdtName"), "TypeName", "种类"),
        C(S("p.CUnit"), "CUnit", "单位"),
        Price(S("d.CostPrice"), "CostPrice", "成本价"),
        Price(price, "SalePrice", "实际销售价"),
        Qty(sold, "Quantity", "实际数量"),
        Amount(S("d.CostPrice * ") + sold, "SaleCost", "销售成本"),
        Amount(price + S(" * ") + sold, "SaleIncome", "销售收入"),
        Amount(price + S(" * ") + sold + S(" - d.CostPrice * ") + sold, "SaleProfit", "销售毛利"),
        C(S("m.ManName"), "ManName", "业务员姓名"),
        C(S("p.Remark"), "ProductRemark", "商品备注"),
        C(S("c.ClGrdID"), "CreditGrade", "信誉等级"),
        RangeKey("d.ID", "LineID")};
    m.keys = {S("LineID")};
    m.groups = Groups({{"按销售日期汇总", "SaleTime"},
                       {"按销售单号汇总", "SaleNO"},
                       {"按商品名称汇总", "ProductName"},
                       {"按商品规格汇总", "Specs"},
                       {"按商品种类汇总", "TypeName"},
                       {"按商品备注汇总", "ProductRemark"},
                       {"按客户名称汇总", "ClientName"},
                       {"按信誉等级汇总", "CreditGrade"},
                       {"按客户类别汇总", "ClientClass"},
                       {"按业务员姓名汇总", "ManName"}});
    return m;
}

// Mode 3 lists payment lines. Each tabPaySub row is joined to its payment and to the receipt bill
// it pays.
CollectionMode Payments() {
    CollectionMode m;
    m.mode = 3;
    m.title = S("付款汇总信息");
    m.right = 603;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 0;
    // The date range and the supplier filter both apply to the payment (y.PayDate, y.SupplyID),
    // not to the bill being paid.
    m.source = S("FROM tabPaySub ps JOIN tabPay y ON y.ID = ps.PayID JOIN tabComeIn h ON "
                 "h.ComeInID = ps.ComeInID LEFT JOIN tabClient c ON c.ID = h.SupplyID") +
               SupplierCategory + Salesman("h") +
               S(" WHERE y.PayDate >= {from} AND y.PayDate < {after}{in:suppliers:y.SupplyID}");
    // FinFlag is read as 0 when null, so the tick column and its grouping entry see only set and
    // unset bills.
    m.columns = {C(S("COALESCE(h.FinFlag, 0)"), "FinFlag", "结清").check(),
                 C(S("h.ComeInNo"), "ComeInNo", "入库单号"),
                 C(S("c.ClientName"), "ClientName", "供应商"),
                 C(S("sg.MyCode"), "Category", "供应商类别"),
                 Amount(S("h.PayNum"), "PayNum", "总金额"),
                 C(S("y.PayNo"), "PayNo", "付款单号"),
                 Day(S("y.PayDate"), "PayDate", "付款日期"),
                 PayMode(S("y.PayModeID"), "PayModeID", "付款方式"),
                 Amount(S("ps.PayIt"), "PayIt", "本次付款"),
                 C(S("m.ManName"), "ManName", "业务员"),
                 RangeKey("ps.ID", "LineID")};
    m.keys = {S("LineID")};
    m.groups = Groups({{"按是否结清汇总", "FinFlag"},
                       {"按入库单号汇总", "ComeInNo"},
                       {"按供应商汇总", "ClientName"},
                       {"按供应商类别汇总", "Category"},
                       {"按付款日期汇总", "PayDate"},
                       {"按付款方式汇总", "PayModeID"},
                       {"按业务员汇总", "ManName"}});
    return m;
}

// Mode 4 is the receipt counterpart of mode 3: receipt lines joined to the sales bill each one
// pays, filtered by the clients chosen.
CollectionMode Receipts() {
    CollectionMode m;
    m.mode = 4;
    m.title = S("收款汇总信息");
    m.right = 606;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 1;
    // Receipts keep their date as text.
    m.source = S("FROM tabReceiveSub rs JOIN tabReceive r ON r.ID = rs.RecID JOIN tabSales s ON "
                 "s.SaleID = rs.SaleID LEFT JOIN tabClient c ON c.ID = s.ClientID") +
               ClientClass + Salesman("s") +
               S(" WHERE SUBSTR(r.RecDate, 1, 10) >= {fromDay} AND SUBSTR(r.RecDate, 1, 10) <= "
                 "{toDay}{in:clients:r.ClientID}");
    // The source compares the first ten characters of RecDate with {fromDay} and {toDay}, both
    // inclusive. This differs from the {from}/{after} pair the other modes use, and RecDate is
    // shown as the same ten characters.
    m.columns = {C(S("COALESCE(s.FinFlag, 0)"), "FinFlag", "结清").check(),
                 C(S("s.SaleNO"), "SaleNO", "销售单号"),
                 C(S("c.ClientName"), "ClientName", "客户"),
                 C(S("ct.CltName"), "ClientClass", "客户类别"),
                 Amount(S("s.RecNum"), "RecNum", "总金额"),
                 C(S("r.RecNo"), "RecNo", "收款单号"),
                 C(S("CAST(SUBSTR(r.RecDate, 1, 10) AS VARCHAR(10))"), "RecDate", "收款日期"),
                 PayMode(S("r.PayModeID"), "PayModeID", "收款方式"),
                 Amount(S("rs.ReceiveIt"), "ReceiveIt", "本次收款"),
                 C(S("m.ManName"), "ManName", "业务员"),
                 RangeKey("rs.ID", "LineID")};
    m.keys = {S("LineID")};
    m.groups = Groups({{"按是否结清汇总", "FinFlag"},
                       {"按销售单号汇总", "SaleNO"},
                       {"按客户汇总", "ClientName"},
                       {"按客户类别汇总", "ClientClass"},
                       {"按收款日期汇总", "RecDate"},
                       {"按收款方式汇总", "PayModeID"},
                       {"按业务员汇总", "ManName"}});
    return m;
}

// Mode 7 lists sales lines with the line quantity as stored. It has no right set, so it keeps
// whatever CollectionMode starts with.
CollectionMode SingleProduct() {
    CollectionMode m;
    m.mode = 7;
    m.title = S("单品汇总信息");
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 1;
    m.groupInfix = S("为: ");
    // Product kinds come from tabGramCode rows with TypeID 4. RecordID is cast to VARCHAR(20) to
    // match the text in p.TypeID.
    m.source = S("FROM tabSales s JOIN TabStoreDuct d ON ") + Lines("s.SaleID", 1) +
               S(" JOIN tabProduct p ON p.ID = d.DuctID LEFT JOIN tabClient c ON c.ID = "
                 "s.ClientID LEFT JOIN tabGramCode g4 ON g4.TypeID = 4 AND CAST(g4.RecordID AS "
                 "VARCHAR(20)) = p.TypeID") +
               Salesman("s") + S(" WHERE ") + Counted("s") +
               S(" AND s.SaleTime >= {from} AND s.SaleTime < {after}{in:clients:s.ClientID}");
    m.columns = {
        Day(S("s.SaleTime"), "SaleTime", "销售日期"), C(S("s.SaleNO"), "SaleNO", "销售单号"),
        C(S("p.ProductName"), "ProductName", "商品名称"), C(S("p.specs"), "Specs", "规格"),
        C(S("g4.MyCode"), "TypeName", "种类"), C(S("p.Remark"), "ProductRemark", "商品备注"),
        C(S("p.CUnit"), "CUnit", "单位"), Price(S("d.UPrice"), "UPrice", "销售价"),
        Qty(S("d.SNumber"), "Quantity", "数量"),
        Amount(S("d.UPrice * d.SNumber"), "Amount", "金额"),
        C(S("c.ClientName"), "ClientName", "客户名称"), C(S("m.ManName"), "ManName", "业务员姓名"),
        // A line is settled with its bill.
        C(S("COALESCE(s.FinFlag, 0)"), "FinFlag", "是否结清").check(), RangeKey("d.ID", "LineID")};
    m.keys = {S("LineID")};
    m.groups = Groups({{"按销售日期汇总", "SaleTime"},
                       {"按销售单号汇总", "SaleNO"},
                       {"按商品名称汇总", "ProductName"},
                       {"按商品规格汇总", "Specs"},
                       {"按商品种类汇总", "TypeName"},
                       {"按商品备注汇总", "ProductRemark"},
                       {"按客户名称汇总", "ClientName"},
                       {"按业务员姓名汇总", "ManName"},
                       {"按商品是否结清汇总", "FinFlag"}});
    return m;
}

// Modes 8 and 9: the lines of purchase and sales returns.
CollectionMode Returns(bool sales) {
    CollectionMode m;
    // Sales returns become mode 9 and purchase returns mode 8. Each bool picks the table, date
    // column, line kind, party join and counting condition.
    m.mode = sales ? 9 : 8;
    m.title = sales ? S("销售退货汇总信息") : S("进货退货汇总信息");
    m.right = sales ? 607 : 604;
    // Only purchase returns open the filter dialog. The sales-return source has no {in} marker, so
    // a chosen client list would have nowhere to go.
    m.inputs = sales ? CollectionInputs::Dates : CollectionInputs::Button;
    m.dialogMode = 0;
    const QString date = sales ? S("b.SaleBackTime") : S("b.ComeInBackTime");
    // Sales returns are counted through ReportSql::returnCounted, purchase returns through
    // ReportSql::counted.
    m.source = S("FROM ") + (sales ? S("tabSaleBack") : S("tabComeInBack")) +
               S(" b JOIN TabStoreDuct d ON ") +
               Lines(sales ? "b.SaleBackID" : "b.ComeInBackID", sales ? 3 : 2) +
               S(" JOIN tabProduct p ON p.ID = d.DuctID LEFT JOIN tabClient c ON c.ID = "
                 "b.ClientID") +
               (sales ? ClientClass : SupplierCategory) + ProductType + Salesman("b") +
               S(" WHERE ") +
               (sales ? ReportSql::returnCounted(S("b")) : ReportSql::counted(S("b"))) +
               S(" AND ") + date + S(" >= {from} AND ") + date + S(" < {after}") +
               (sales ? QString() : S("{in:suppliers:b.ClientID}"));
    // A purchase return's lines go out, stored negative: what was returned
    // shows positive, as a sales return's does.
    m.columns = {Day(date, "BackDate", "退货日期"),
                 C(sales ? S("b.SaleBackNo") : S("b.ComeInBackNo"), "BackNo", "退货单号"),
                 sales ? C(S("c.ClientName"), "ClientName", "客户名称")
                       : C(S("c.ClientName"), "ClientName", "供应商名称"),
                 sales ? C(S("ct.CltName"), "Category", "客户类别")
                       : C(S("sg.MyCode"), "Category", "供应商类别"),
                 C(S("p.ProductName"), "ProductName", "商品名称"),
                 C(S("p.specs"), "Specs", "规格"),
                 C(S("pt.prdtName"), "TypeName", "种类"),
                 C(S("p.CUnit"), "CUnit", "单位"),
                 Price(S("d.UPrice"), "UPrice", "退货单价"),
                 Qty(sales ? S("d.SNumber") : S("-d.SNumber"), "Quantity", "数量"),
                 Amount(sales ? S("d.TotMoney") : S("-d.TotMoney"), "TotMoney", "退货金额"),
                 C(S("m.ManName"), "ManName", "业务员姓名"),
                 RangeKey("d.ID", "LineID")};
    m.keys = {S("LineID")};
    // Both modes name their party columns ClientName and Category, so the two lists share their
    // fields and differ only in captions.
    if (sales)
        m.groups = Groups({{"按退货日期汇总", "BackDate"},
                           {"按客户名称汇总", "ClientName"},
                           {"按客户类别汇总", "Category"},
                           {"按商品名称汇总", "ProductName"},
                           {"按商品规格汇总", "Specs"},
                           {"按商品种类汇总", "TypeName"},
                           {"按业务员汇总", "ManName"}});
    else
        m.groups = Groups({{"按退货日期汇总", "BackDate"},
                           {"按供应商名称汇总", "ClientName"},
                           {"按供应商类别汇总", "Category"},
                           {"按商品名称汇总", "ProductName"},
                           {"按商品规格汇总", "Specs"},
                           {"按商品种类汇总", "TypeName"},
                           {"按业务员汇总", "ManName"}});
    return m;
}

// Modes 10 and 11: bills not yet settled, with what came in and went back.
CollectionMode Unsettled(bool sales) {
    // Note the order: sales bills are mode 10 and purchase bills mode 11, though sales is tested
    // first.
    CollectionMode m;
    m.mode = sales ? 10 : 11;
    m.title = sales ? S("销售未收单据列表") : S("进货未付单据列表");
    m.right = sales ? 610 : 611;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = sales ? 1 : 0;
    if (sales) {
        // A correlated subquery per bill sums every receipt line that points at it. COALESCE turns
        // a bill with no receipts into 0.
        const QString received = S("COALESCE((SELECT SUM(x.ReceiveIt) FROM tabReceiveSub x WHERE "
                                   "x.SaleID = s.SaleID), 0)");
        // What went back is what the bill's lines record as returned.
        const QString returned =
            S("COALESCE((SELECT SUM(ABS(COALESCE(d.BackNum, 0)) * d.UPrice * COALESCE(d.Rebate, "
              "1)) FROM TabStoreDuct d WHERE ") +
            Lines("s.SaleID", 1) + S("), 0)");
        // Only bills whose FinFlag is 0 or null are listed, and only those dated inside the range.
        m.source = S("FROM tabSales s JOIN tabClient c ON c.ID = s.ClientID") + Salesman("s") +
                   S(" WHERE ") + Counted("s") +
                   S(" AND COALESCE(s.FinFlag, 0) = 0 AND s.SaleTime >= {from} AND s.SaleTime < "
                     "{after}{in:clients:s.ClientID}");
        // Owing is the bill amount less what was received; Returned is shown beside it. RecNum 100
        // with receipts of 30 gives Owing 70.
        m.columns = {C(S("c.ClientName"), "ClientName", "客户名称"),
                     Day(S("s.SaleTime"), "BillDate", "开单日期"),
                     C(S("s.SaleNO"), "BillNo", "销售单号"),
                     Day(S("s.RecDate"), "DueDate", "限定日期"),
                     Amount(S("COALESCE(s.RecNum, 0)"), "BillAmount", "开单金额"),
                     Amount(received, "Settled", "已收金额"),
                     Amount(returned, "Returned", "已退金额"),
                     Amount(S("COALESCE(s.RecNum, 0) - ") + received, "Owing", "欠款金额"),
                     C(S("m.ManName"), "ManName", "业务员"),
                     RangeKey("s.SaleID", "BillID")};
    } else {
        // Sums every payment line that points at the receipt bill.
        const QString paid = S("COALESCE((SELECT SUM(x.PayIt) FROM tabPaySub x WHERE x.ComeInID = "
                               "h.ComeInID), 0)");
        // Unlike the sales side, purchase returns are valued at UPrice with no rebate. ABS counts
        // a returned quantity stored with either sign.
        const QString returned = S("COALESCE((SELECT SUM(ABS(COALESCE(d.BackNum, 0)) * d.UPrice) "
                                   "FROM TabStoreDuct d WHERE ") +
                                 Lines("h.ComeInID", 0) + S("), 0)");
        // Purchases also require h.WinFlag = 0, so only that kind of tabComeIn header is listed.
        m.source = S("FROM tabComeIn h JOIN tabClient c ON c.ID = h.SupplyID") + Salesman("h") +
                   S(" WHERE ") + Counted("h") +
                   S(" AND COALESCE(h.FinFlag, 0) = 0 AND h.WinFlag = 0 AND h.InDate >= {from} "
                     "AND h.InDate < {after}{in:suppliers:h.SupplyID}");
        m.columns = {C(S("c.ClientName"), "ClientName", "供应商名称"),
                     Day(S("h.InDate"), "BillDate", "开单日期"),
                     C(S("h.ComeInNo"), "BillNo", "入库单号"),
                     Day(S("h.PayDate"), "DueDate", "限定日期"),
                     Amount(S("COALESCE(h.PayNum, 0)"), "BillAmount", "开单金额"),
                     Amount(paid, "Settled", "已付金额"),
                     Amount(returned, "Returned", "已退金额"),
                     Amount(S("COALESCE(h.PayNum, 0) - ") + paid, "Owing", "欠款金额"),
                     C(S("m.ManName"), "ManName", "业务员"),
                     RangeKey("h.ComeInID", "BillID")};
    }
    // A bill key is enough here, because each row is one bill.
    m.keys = {S("BillID")};
    m.groups = Groups({{sales ? "按客户名称汇总" : "按供应商名称汇总", "ClientName"},
                       {"按开单日期汇总", "BillDate"},
                       {"按销售单号汇总", "BillNo"},
                       {"按限定日期汇总", "DueDate"},
                       {"按业务员汇总", "ManName"}});
    return m;
}

// Mode 12 has one row per party with CSFlag 0, each reduced to sums over the range. A party with
// nothing in the range still shows, with zeros from the LEFT JOINs.
CollectionMode ClientContribution() {
    CollectionMode m;
    m.mode = 12;
    m.title = S("客户贡献力分析");
    m.right = 614;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 1;
    // What is owed is what the receivables ledger counts: sales less what
    // receipts gave to bills, a cash sale received when made. A return
    // lowers it only through its offset receipt; one refunded in money or to
    // the balance leaves the bills owed. What came in is what receipts gave
    // to the client's bills (an offset receipt too) and the cash sales, so it
    // is never below 0 and owed need not be sold less returned less received.
    const QString owing = S("(COALESCE(sa.Amount, 0) - COALESCE(rc.Amount, 0))");
    const QString received = S("COALESCE(rc.Amount, 0)");
    // There are three per-client sums: sa for sales, sb for counted sales returns, and rc for
    // receipts joined by UNION ALL with cash sales. Receipts use the inclusive day-text bounds and
    // sales the {from}/{after} pair.
    m.source = S("FROM tabClient c") + ClientCode +
               S(" LEFT JOIN (SELECT s.ClientID, SUM(s.RecNum) AS Amount FROM tabSales s WHERE ") +
               Counted("s") +
               S(" AND s.SaleTime >= {from} AND s.SaleTime < {after} GROUP BY s.ClientID) sa ON "
                 "sa.ClientID = c.ID LEFT JOIN (SELECT b.ClientID, SUM(b.RecNum) AS Amount FROM "
                 "tabSaleBack b WHERE ") +
               ReportSql::returnCounted(S("b")) +
               S(" AND b.SaleBackTime >= {from} AND b.SaleBackTime < {after} GROUP BY b.ClientID) "
                 "sb ON sb.ClientID = c.ID LEFT JOIN (SELECT x.ClientID, SUM(x.Amount) AS Amount "
                 "FROM (SELECT r.ClientID, r.ReceiveIt AS Amount FROM tabReceive r WHERE "
                 "SUBSTR(r.RecDate, 1, 10) >= {fromDay} AND SUBSTR(r.RecDate, 1, 10) <= {toDay} "
                 "UNION ALL SELECT k.ClientID, k.RecNum FROM tabSales k WHERE ") +
               Counted("k") + S(" AND ") + ReportSql::paidWhenMade(S("k")) +
               S(" AND k.SaleTime >= {from} AND k.SaleTime < {after}) x GROUP BY x.ClientID) rc ON "
                 "rc.ClientID = c.ID WHERE c.CSFlag = 0{in:clients:c.ID}");
    // CreditDegree 1000, sales 500 and 200 received give Owing 300 and CreditLeft 700. Returned
    // does not enter either figure.
    m.columns = {C(S("c.ClientNO"), "ClientNO", "客户编号"),
                 C(S("c.ClientName"), "ClientName", "客户名称"),
                 C(S("cg.MyCode"), "Category", "客户类别"),
                 C(S("c.ClGrdID"), "CreditGrade", "信誉等级"),
                 Amount(S("COALESCE(c.CreditDegree, 0)"), "CreditDegree", "信誉额度"),
                 Amount(S("COALESCE(c.CreditDegree, 0) - ") + owing, "CreditLeft", "所剩额度"),
                 Amount(S("COALESCE(sa.Amount, 0)"), "Sold", "销售金额"),
                 Amount(S("COALESCE(sb.Amount, 0)"), "Returned", "退货金额"),
                 Amount(received, "Received", "已收金额"),
                 Amount(owing, "Owing", "欠款金额"),
                 Amount(S("COALESCE(c.AccountRec, 0)"), "Balance", "结余款"),
                 Key(S("c.ID"), "PartyID")};
    m.keys = {S("PartyID")};
    m.groups = Groups({{"按客户名称汇总", "ClientName"},
                       {"按客户类别汇总", "Category"},
                       {"按信誉等级汇总", "CreditGrade"}});
    return m;
}

// Mode 13 mirrors mode 12 for parties with CSFlag 0's counterpart, CSFlag 1. It sums bills (ba),
// returns (bb) and payments (bp) per supplier over the range.
CollectionMode SupplierContribution() {
    CollectionMode m;
    m.mode = 13;
    m.title = S("供应商贡献力分析");
    m.right = 615;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 0;
    // A purchase return keeps its total negative: what was returned is its
    // opposite. Its save refunds it, into an account or onto the supplier's
    // advance balance, so it leaves the bills owed: what is owed is what the
    // payables ledger counts, bills less what payments gave to them, and
    // what was paid is what payments gave to the bills, never below 0.
    m.source = S("FROM tabClient c") + SupplierCategory +
               S(" LEFT JOIN (SELECT h.SupplyID, SUM(h.PayNum) AS Amount FROM tabComeIn h WHERE ") +
               Counted("h") +
               S(" AND h.InDate >= {from} AND h.InDate < {after} GROUP BY h.SupplyID) ba ON "
                 "ba.SupplyID = c.ID LEFT JOIN (SELECT b.ClientID, -SUM(b.RecNum) AS Amount FROM "
                 "tabComeInBack b WHERE ") +
               Counted("b") +
               S(" AND b.ComeInBackTime >= {from} AND b.ComeInBackTime < {after} GROUP BY "
                 "b.ClientID) bb ON bb.ClientID = c.ID LEFT JOIN (SELECT y.SupplyID, "
                 "SUM(y.PayIt) AS Amount FROM tabPay y WHERE y.PayDate >= {from} AND "
                 "y.PayDate < {after} GROUP BY y.SupplyID) bp ON bp.SupplyID = c.ID WHERE "
                 "c.CSFlag = 1{in:suppliers:c.ID}");
    // Returned is bb, the negated sum: a return total stored as -50 shows as 50. Bills of 800 with
    // 300 paid give an Owing of 500.
    m.columns = {
        C(S("c.ClientNO"), "ClientNO", "供应商编号"),
        C(S("c.ClientName"), "ClientName", "供应商名称"),
        C(S("sg.MyCode"), "Category", "供应商类别"),
        Amount(S("COALESCE(ba.Amount, 0)"), "Bought", "进货金额"),
        Amount(S("COALESCE(bb.Amount, 0)"), "Returned", "退货金额"),
        Amount(S("COALESCE(bp.Amount, 0)"), "Paid", "已付金额"),
        Amount(S("COALESCE(ba.Amount, 0) - COALESCE(bp.Amount, 0)"), "Owing", "累计欠款金额"),
        Key(S("c.ID"), "PartyID")};
    m.keys = {S("PartyID")};
    m.groups = Groups({{"按供应商名称汇总", "ClientName"}, {"按供应商类别汇总", "Category"}});
    return m;
}

CollectionMode GrossProfit() {
    CollectionMode m;
    m.mode = 14;
    m.title = S("毛利分析表");
    m.right = 616;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 2;
    // Sold less returned; averages divide as decimals on both backends.
    const QString net = S("(ABS(d.SNumber) - ABS(COALESCE(d.BackNum, 0)))");
    // The sold quantity net of returns, summed over the group's lines. The averages below divide
    // by it.
    const QString netSum = S("SUM(") + net + S(")");
    const QString cost = S("SUM(d.CostPrice * ") + net + S(")");
    const QString income = S("SUM(d.UPrice * COALESCE(d.Rebate, 1) * ") + net + S(")");
    // The CASE keeps an empty net quantity from dividing by 0, and * 1.0 makes the division
    // decimal. Net 3 at cost 4 plus net 1 at cost 8 give cost 20, net 4 and an AverageCost of 5.
    auto average = [&](const QString& total) -> QString {
        return S("CASE WHEN ") + netSum + S(" = 0 THEN 0 ELSE ROUND(") + total + S(" * 1.0 / ") +
               netSum + S(", 4) END");
    };
    // One row per product. Every column below that is not an aggregate must be listed in this
    // GROUP BY. The {in:typesOnly} marker binds type codes only when no products are chosen.
    m.source = S("FROM tabSales s JOIN TabStoreDuct d ON ") + Lines("s.SaleID", 1) +
               S(" JOIN tabProduct p ON p.ID = d.DuctID") + ProductType + S(" WHERE ") +
               Counted("s") +
               S(" AND s.SaleTime >= {from} AND s.SaleTime < {after}{in:products:d.DuctID}"
                 "{in:typesOnly:p.TypeID}{in:places:d.PlaceID} GROUP BY p.ID, p.ProductNO, "
                 "p.ProductName, p.specs, pt.prdtName, p.Remark, p.CUnit");
    m.columns = {C(S("p.ProductNO"), "ProductNO", "商品编号"),
                 C(S("p.ProductName"), "ProductName", "商品名称"),
                 C(S("p.specs"), "Specs", "规格"),
                 C(S("pt.prdtName"), "TypeName", "类别"),
                 C(S("p.Remark"), "ProductRemark", "商品备注"),
                 C(S("p.CUnit"), "CUnit", "单位"),
                 Qty(netSum, "Quantity", "销售数量"),
                 Price(average(cost), "AverageCost", "平均成本价"),
                 Price(average(income), "AveragePrice", "平均销售价"),
                 Amount(cost, "CostMoney", "成本金额"),
                 Amount(income, "SaleMoney", "销售金额"),
                 Amount(income + S(" - ") + cost, "Profit", "毛利"),
                 Key(S("p.ID"), "ProductKey")};
    // p.ID is in the GROUP BY, so it is one value per row and can serve as the key.
    m.keys = {S("ProductKey")};
    m.groups = Groups({{"按商品名称汇总", "ProductName"},
                       {"按规格汇总", "Specs"},
                       {"按类别汇总", "TypeName"},
                       {"按商品备注汇总", "ProductRemark"}});
    return m;
}

CollectionMode OtherEarnings() {
    CollectionMode m;
    m.mode = 15;
    m.title = S("其它收支汇总信息");
    m.right = 623;
    m.inputs = CollectionInputs::DatesAndType;
    // Ordered makes periodOf swap a reversed pair of pickers before the range is bound.
    m.period = CollectionPeriod::Ordered;
    // {type:node:l.eType} becomes a prefix test on each line's type code. It is dropped when no
    // type is chosen.
    m.source = S("FROM tabEarningOther e JOIN tabEarningOtherSub l ON l.EarningID = e.ID LEFT "
                 "JOIN tabMan m ON m.ManID = e.ManID LEFT JOIN tabBank b ON b.ID = e.goWhere "
                 "LEFT JOIN tabEarningType t ON t.ID = l.eType LEFT JOIN tabGramCode g ON "
                 "g.TypeID = 2 AND g.RecordID = e.PayModeID WHERE e.eDate >= {from} AND e.eDate "
                 "< {after}{type:node:l.eType}");
    // Income (ExFlag 1) shows as it is stored and anything else is negated. Income 50 and an
    // expense of 30 make the footer 20.
    m.columns = {
        C(S("e.ExFlag"), "ExFlag", "收入/费用").named({{S("1"), S("收入")}, {S("0"), S("费用")}}),
        C(S("e.earningNo"), "EarningNo", "单号"),
        Day(S("e.eDate"), "EDate", "日期"),
        C(S("e.ContractNo"), "ContractNo", "票号"),
        C(S("g.MyCode"), "PayMode", "支付方式"),
        C(S("b.BankName"), "BankName", "支付来源（去向）"),
        C(S("m.ManName"), "ManName", "经办人"),
        C(S("t.EarningName"), "EarningName", "收支类别"),
        C(S("l.remark"), "LineRemark", "摘要"),
        Amount(S("CASE WHEN e.ExFlag = 1 THEN l.CMoney ELSE -l.CMoney END"), "CMoney", "金额"),
        C(S("e.remark"), "BillRemark", "备注"),
        RangeKey("l.ID", "LineID")};
    m.keys = {S("LineID")};
    m.groups = Groups({{"按费用收支汇总", "ExFlag"},
                       {"按日期汇总", "EDate"},
                       {"按支付来源汇总", "BankName"},
                       {"按经办人汇总", "ManName"},
                       {"按收支类别汇总", "EarningName"}});
    return m;
}

// Mode 16 lists unsettled sales bills line by line. The lines are LEFT JOINed, so a bill without
// lines still yields one row.
CollectionMode OpenLines() {
    CollectionMode m;
    m.mode = 16;
    m.title = S("商品未结单据列表");
    m.right = 624;
    m.inputs = CollectionInputs::Button;
    m.dialogMode = 5;
    // Sold lines keep their total negative.
    const QString settled = S("COALESCE((SELECT SUM(x.ReceiveIt) FROM TabDuctReceive x WHERE "
                              "x.SaleSubID = d.ID), 0)");
    m.source = S("FROM tabSales s LEFT JOIN TabStoreDuct d ON ") + Lines("s.SaleID", 1) +
               S(" LEFT JOIN tabProduct p ON p.ID = d.DuctID LEFT JOIN tabClient c ON c.ID = "
                 "s.ClientID") +
               Salesman("s") + S(" WHERE ") + Counted("s") +
               S(" AND COALESCE(s.FinFlag, 0) = 0 AND s.SaleTime >= {from} AND s.SaleTime < "
                 "{after}{in:products:d.DuctID}{in:clients:s.ClientID}");
    // TotMoney is stored negative and shown negated. A stored -80 with 30 settled gives an Open of
    // 50.
    m.columns = {C(S("c.ClientName"), "ClientName", "客户名称"),
                 Day(S("s.SaleTime"), "BillDate", "开单日期"),
                 C(S("s.SaleNO"), "SaleNO", "销售单号"),
                 Day(S("s.RecDate"), "DueDate", "限定日期"),
                 C(S("p.ProductName"), "ProductName", "商品名称"),
                 C(S("p.specs"), "Specs", "规格"),
                 C(S("d.CUnit"), "CUnit", "单位"),
                 Amount(S("-d.TotMoney"), "TotMoney", "总金额"),
                 Amount(settled, "Settled", "已结金额"),
                 Amount(S("COALESCE(-d.TotMoney, 0) - ") + settled, "Open", "未经金额"),
                 C(S("m.ManName"), "ManName", "业务员"),
                 RangeKey("s.SaleID", "BillID"),
                 Key(S("COALESCE(d.ID, 0)"), "LineID")};
    // Both keys make a row unique. A bill without lines has no d.ID, so its LineID is 0.
    m.keys = {S("BillID"), S("LineID")};
    m.groups = Groups({{"按商品名称汇总", "ProductName"},
                       {"按客户名称汇总", "ClientName"},
                       {"按开单日期结", "BillDate"},
                       {"按限定日期汇总", "DueDate"},
                       {"按业务员汇总", "ManName"}});
    return m;
}

// Modes 17, 19 and 20: the newest hundred rows of a production view inside
// the range (the range first: taking the newest first hid rows of the range).
QString Newest(const char* view, const QString& condition) {
    // The condition is spliced in before the date range, as in " AND w.IsWork = 1". The outer
    // alias v is what the columns of modes 17, 19 and 20 read.
    return S("FROM (SELECT * FROM ") + QString::fromLatin1(view) +
           S(" w WHERE COALESCE(w.StrikeFlag, 0) = 0") + condition +
           S(" AND w.WrokData >= {from} AND w.WrokData < {after} ORDER BY w.WrokData DESC, "
             "w.WorkId DESC LIMIT 100) v");
}

CollectionMode PieceWork() {
    CollectionMode m;
    m.mode = 17;
    m.title = S("计件工资汇总模块");
    m.right = 805;
    m.inputs = CollectionInputs::Dates;
    m.period = CollectionPeriod::Ordered;
    // design() gives every column whose width is 0 this width of 90.
    m.defaultWidth = 90;
    m.groupInfix = S("为: ");
    m.source = Newest("WorkPorduceView", {});
    m.columns = {C(S("v.WorkName"), "WorkName", "工序名称"),
                 C(S("v.ProductName"), "ProductName", "商品名称"),
                 Day(S("v.WrokData"), "WorkDate", "生产日期"),
                 C(S("v.ManName"), "ManName", "员工姓名"),
                 Price(S("v.WorkPiece"), "WorkPiece", "计件工价"),
                 Qty(S("v.WNumber"), "WNumber", "计件数量"),
                 Amount(S("v.WorkPay"), "WorkPay", "计件金额"),
                 C(S("v.WorkTypeName"), "WorkTypeName", "计件工种"),
                 C(S("v.PlaceName"), "PlaceName", "车间名称"),
                 Key(S("v.WorkId"), "WorkKey")};
    m.keys = {S("WorkKey")};
    m.groups = Groups({{"按工序汇总", "WorkName"},
                       {"按商品汇总", "ProductName"},
                       {"按员工汇总", "ManName"},
                       {"按工种汇总", "WorkTypeName"},
                       {"按车间汇总", "PlaceName"}});
    return m;
}

CollectionMode Production(bool dismantle) {
    CollectionMode m;
    m.mode = dismantle ? 20 : 19;
    m.title = dismantle ? S("生产拆卸汇总模块") : S("生产组装汇总模块");
    m.right = dismantle ? 809 : 808;
    m.inputs = CollectionInputs::Dates;
    m.period = CollectionPeriod::Ordered;
    m.defaultWidth = 90;
    m.groupInfix = S("为: ");
    // IsWork splits the one view into two modes: 0 for mode 19 and 1 for mode 20.
    m.source =
        Newest("WorkHuiZongView", dismantle ? S(" AND w.IsWork = 1") : S(" AND w.IsWork = 0"));
    m.columns = {C(S("v.WorkNo"), "WorkNo", "生产单号"),
                 C(S("v.ProductName"), "ProductName", dismantle ? "拆卸商品" : "组装商品"),
                 C(S("v.specs"), "Specs", "规格"),
                 Day(S("v.WrokData"), "WorkDate", "生产日期"),
                 C(S("v.ManName"), "ManName", "员工姓名"),
                 C(S("v.WorkName"), "WorkName", "生产工序"),
                 Amount(S("v.WNumber"), "WNumber", "计件数量"),
                 C(S("v.PlaceName"), "PlaceName", "车间仓库"),
                 C(S("v.Remark"), "Remark", "备注"),
                 Key(S("v.WorkId"), "WorkKey")};
    m.keys = {S("WorkKey")};
    m.groups = Groups({{"按工序汇总", "WorkName"},
                       {"按商品汇总", "ProductName"},
                       {"按员工汇总", "ManName"},
                       {"按车间汇总", "PlaceName"}});
    return m;
}

// Mode 21 pairs order lines with the sales lines whose PriorSubID points at them. Rows with only
// an order or only a sale still show.
CollectionMode OrdersAgainstSales() {
    CollectionMode m;
    m.mode = 21;
    m.title = S("商品订单－销售情况汇总");
    m.inputs = CollectionInputs::Dates;
    m.defaultWidth = 90;
    // Each side only what the range can reach: its own rows in the range,
    // then, apart, the rows outside it that the other side's rows in the
    // range point at. Two parts joined by UNION ALL read their own indexes;
    // one condition with OR between them read every sale ever made.
    const QString orderColumns =
        S("SELECT o.OrderNO, o.OrderTime, oc.ClientName AS OrderClient, op.ProductNO AS "
          "OrderProductNO, op.ProductName AS OrderProduct, os.CurNumber, os.UPrice AS "
          "OrderPrice, os.ID AS OrderLine FROM TabOutOrderSub os JOIN TabOutOrder o ON o.OrderID "
          "= os.OrderID LEFT JOIN tabClient oc ON oc.ID = o.ClientID LEFT JOIN tabProduct op ON "
          "op.ID = os.ProductID WHERE ") +
        Counted("o");
    // Sold quantity is taken through ABS, so it shows positive whatever sign the line stores.
    const QString saleColumns =
        S("SELECT s.SaleNO, s.SaleTime, sc.ClientName AS SaleClient, sp.ProductNO AS "
          "SaleProductNO, sp.ProductName AS SaleProduct, ABS(d.SNumber) AS SoldQuantity, "
          "d.UPrice AS SalePrice, d.PriorSubID, d.ID AS SaleLine FROM tabSales s JOIN "
          "TabStoreDuct d ON ") +
        Lines("s.SaleID", 1) +
        S(" LEFT JOIN tabClient sc ON sc.ID = s.ClientID LEFT JOIN tabProduct sp ON sp.ID = "
          "d.DuctID WHERE ") +
        Counted("s");
    // Every order line with the sales lines drawn from it, then the sales
    // lines that draw from none of them: a full outer join, written as two
    // outer joins so that SQLite looks the lines up by an index of its own
    // rather than pairing every order line with every sales line.
    m.source =
        S("FROM (WITH oo AS (") + orderColumns +
        S(" AND o.OrderTime >= {from} AND o.OrderTime < {after} UNION ALL ") + orderColumns +
        S(" AND (o.OrderTime IS NULL OR o.OrderTime < {from} OR o.OrderTime >= {after}) AND "
          "os.ID IN (SELECT d.PriorSubID FROM tabSales s JOIN TabStoreDuct d ON ") +
        Lines("s.SaleID", 1) + S(" WHERE ") + Counted("s") +
        S(" AND s.SaleTime >= {from} AND s.SaleTime < {after} AND d.PriorSubID > 0)") +
        S("), ss AS (") + saleColumns +
        S(" AND s.SaleTime >= {from} AND s.SaleTime < {after} UNION ALL ") + saleColumns +
        S(" AND (s.SaleTime IS NULL OR s.SaleTime < {from} OR s.SaleTime >= {after}) AND "
          "d.PriorSubID > 0 AND d.PriorSubID IN (SELECT x.ID FROM TabOutOrderSub x JOIN "
          "TabOutOrder y ON y.OrderID = x.OrderID WHERE ") +
        Counted("y") + S(" AND y.OrderTime >= {from} AND y.OrderTime < {after})") +
        S(") SELECT oo.*, ss.* FROM oo LEFT JOIN ss ON ss.PriorSubID = oo.OrderLine UNION ALL "
          "SELECT oo.*, ss.* FROM ss LEFT JOIN oo ON oo.OrderLine = ss.PriorSubID WHERE "
          "oo.OrderLine IS NULL) j WHERE (j.OrderTime >= {from} AND j.OrderTime < {after}) OR "
          "(j.SaleTime >= {from} AND j.SaleTime < {after})");
    // A row missing one side has null keys on that side. COALESCE turns them into 0, so OrderKey
    // and SaleKey together still tell rows apart.
    m.columns = {C(S("j.OrderNO"), "OrderNO", "订单号").widthOf(100),
                 Day(S("j.OrderTime"), "OrderTime", "开订单时间"),
                 C(S("j.OrderClient"), "OrderClient", "订单客户"),
                 C(S("j.OrderProductNO"), "OrderProductNO", "订单商品型号"),
                 C(S("j.OrderProduct"), "OrderProduct", "商品名称"),
                 Qty(S("j.CurNumber"), "OrderQuantity", "订单数量"),
                 Qty(S("j.OrderPrice"), "OrderPrice", "订单价格"),
                 C(S("j.SaleNO"), "SaleNO", "销售单号"),
                 Day(S("j.SaleTime"), "SaleTime", "销售时间"),
                 C(S("j.SaleClient"), "SaleClient", "销售客户"),
                 C(S("j.SaleProductNO"), "SaleProductNO", "销售商品型号"),
                 C(S("j.SaleProduct"), "SaleProduct", "销售商品名称"),
                 Amount(S("j.SoldQuantity"), "SoldQuantity", "销售数量"),
                 Amount(S("j.SalePrice"), "SalePrice", "销售价格"),
                 Key(S("COALESCE(j.OrderLine, 0)"), "OrderKey"),
                 Key(S("COALESCE(j.SaleLine, 0)"), "SaleKey")};
    // No groups are set, so this mode offers no grouping entries.
    m.keys = {S("OrderKey"), S("SaleKey")};
    return m;
}

// The list order is not the mode order: find() matches the mode field. Modes 5 and 6 are in no
// entry.
QList<CollectionMode> buildAll() {
    return {Storage(0, "仓库汇总信息", 601, CollectionInputs::None, {}), Received(), Sales(),
            Payments(), Receipts(), SingleProduct(), Returns(false), Returns(true), Unsettled(true),
            Unsettled(false), ClientContribution(), SupplierContribution(), GrossProfit(),
            OtherEarnings(), OpenLines(), PieceWork(),
            // The workshop's stock: warehouses that production bills use.
            Storage(18, "车间仓库汇总信息", 707, CollectionInputs::Dates,
                    S(" AND d.PlaceID IN (SELECT w.PlaceId FROM TabWork w WHERE w.PlaceId IS NOT "
                      "NULL)")),
            Production(false), Production(true), OrdersAgainstSales()};
}

} // namespace

// Copies the columns and fills the missing widths. With defaultWidth 90, a column left at width 0
// becomes 90, while one set by widthOf(100) keeps 100.
GridDesign CollectionMode::design() const {
    GridDesign d;
    d.columns = columns;
    // Column 0 carries the row count in the footer.
    d.countColumn = 0;
    if (defaultWidth > 0)
        for (ColumnDesign& column : d.columns)
            if (column.width == 0)
                column.width = defaultWidth;
    return d;
}

// Compares field names without case, so "linkid" finds "LineID". Returns -1 when no column
// matches.
int CollectionMode::columnOf(const QString& field) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace CollectionModes {

// A function-local static is built once, on the first call, and initialisation is thread-safe in
// C++11. The list lives for the whole program.
const QList<CollectionMode>& all() {
    static const QList<CollectionMode> modes = buildAll();
    return modes;
}

// The pointer refers into the static list, so it stays valid. It is null for any mode number no
// builder sets, such as 5.
const CollectionMode* find(int mode) {
    for (const CollectionMode& m : all())
        if (m.mode == mode)
            return &m;
    return nullptr;
}

CollectionStatement footerStatement(const CollectionMode& mode, const CollectionState& state) {
    // Modes without a footerSource sum over the same statement as the list.
    if (mode.footerSource.isEmpty())
        return statement(mode, state);
    // The copy keeps the markers' meaning but selects only the columns with sum set, read from
    // footerSource. Column 0 of the footer statement is then the first summed column.
    CollectionMode summed = mode;
    summed.source = mode.footerSource;
    summed.columns.clear();
    for (const ColumnDesign& column : mode.columns)
        if (column.sum)
            summed.columns.append(column);
    return statement(summed, state);
}

// Copies the state's dates into from and to.
void periodOf(const CollectionMode& mode, const CollectionState& state, QDate* from, QDate* to) {
    *from = state.from;
    *to = state.to;
    // Only Ordered modes swap a reversed pair; the other modes pass the dates as they are.
    if (mode.period == CollectionPeriod::Ordered && *to < *from)
        std::swap(*from, *to);
}

CollectionStatement statement(const CollectionMode& mode, const CollectionState& state) {
    QDate from;
    QDate to;
    periodOf(mode, state, &from, &to);
    const ReportConditions& c = state.lists;
    CollectionStatement out;
    // Group 1 is the marker name and the optional groups 2 and 3 its list and column. In
    // "{in:suppliers:h.SupplyID}" they are "in", "suppliers" and "h.SupplyID". A column with
    // digits does not match, and that marker would stay in the SQL as text.
    static const QRegularExpression marker(
        QStringLiteral("\\{([a-zA-Z]+)(?::([a-zA-Z]+))?(?::([A-Za-z_.]+))?\\}"));
    // The select list comes from design(), so a source needs no SELECT of its own.
    QString sql = QStringLiteral("SELECT ") + mode.design().selectList() + QLatin1Char(' ');
    qsizetype at = 0;
    auto it = marker.globalMatch(mode.source);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous marker and this one. Placeholders and values are
        // appended in source order, so the ?s and out.values stay aligned.
        sql += mode.source.mid(at, match.capturedStart() - at);
        // A marker with an unknown name is consumed here and adds nothing to the SQL.
        at = match.capturedEnd();
        const QString name = match.captured(1);
        if (name == QLatin1String("from")) {
            sql += QLatin1Char('?');
            out.values << ReportSql::dayStart(from);
        } else if (name == QLatin1String("after")) {
            sql += QLatin1Char('?');
            out.values << ReportSql::dayAfter(to);
        } else if (name == QLatin1String("fromDay")) {
            sql += QLatin1Char('?');
            out.values << ReportSql::dayText(from);
        } else if (name == QLatin1String("toDay")) {
            sql += QLatin1Char('?');
            out.values << ReportSql::dayText(to);
        } else if (name == QLatin1String("type")) {
            // The node and its sub-types: codes that start with the node's.
            if (!state.typeCode.isEmpty()) {
                sql += QStringLiteral(" AND SUBSTR(") + match.captured(3) +
                       QStringLiteral(", 1, ?) = ?");
                out.values << int(state.typeCode.size()) << state.typeCode;
            }
        } else if (name == QLatin1String("in")) {
            const QString list = match.captured(2);
            const QString column = match.captured(3);
            QVariantList chosen;
            if (list == QLatin1String("suppliers"))
                chosen = ReportLists::bound(c.supplierIds);
            else if (list == QLatin1String("clients"))
                chosen = ReportLists::bound(c.clientIds);
            else if (list == QLatin1String("products"))
                chosen = ReportLists::bound(c.productIds);
            else if (list == QLatin1String("places"))
                chosen = ReportLists::bound(c.placeIds);
            else if (list == QLatin1String("typesOnly") && c.productIds.isEmpty())
                chosen = ReportLists::bound(c.productTypeCodes);
            // ReportSql::andIn builds the condition for this column and appends its values to
            // out.values itself.
            sql += ReportSql::andIn(column, chosen, out.values);
        }
    }
    // Copies the text after the last marker, including any GROUP BY or closing brackets.
    sql += mode.source.mid(at);
    out.sql = sql;
    return out;
}

// Builds a query that returns one row if any row of the statement has an empty cell in this
// column, and none otherwise. It binds the same values as the statement.
QString emptyCellProbe(const CollectionStatement& statement, const ColumnDesign& column) {
    // The wrapped statement names its columns by field, so the probe reads them through alias q.
    const QString value = QStringLiteral("q.") + column.field;
    QString empty = value + QStringLiteral(" IS NULL OR TRIM(CAST(") + value +
                    QStringLiteral(" AS VARCHAR(4000))) = ''");
    // A tick shows nothing for a 0.
    if (column.rendering == ColumnDesign::Rendering::Check)
        empty += QStringLiteral(" OR ") + value + QStringLiteral(" = 0");
    // LIMIT 1 stops at the first empty cell found.
    return QStringLiteral("SELECT 1 FROM (") + statement.sql + QStringLiteral(") q WHERE ") +
           empty + QStringLiteral(" LIMIT 1");
}

} // namespace CollectionModes
