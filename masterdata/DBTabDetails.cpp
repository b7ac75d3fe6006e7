/*
 * Builds the SQL statement, bound values and grid columns for the detail grid under a list window,
 * picking the layout from the mode's detail kind. Most layouts go through Detail, which joins the
 * grid's select list, a FROM clause, a condition with positional placeholders and an ORDER BY into
 * one statement. Invoiced instead writes a UNION statement by hand. The values list must supply
 * one value per "?" in the order the placeholders appear in the text, select list first.
 * JournalOfDocumentType maps a document-type caption to the journal number that callers pass in as
 * a mode.
 */
#include "masterdata/DBTabDetails.h"

namespace {

// Converts a UTF-8 literal so the Chinese names in JournalOfDocumentType compare correctly against
// QString input.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const NumberKind P = NumberKind::Price;
const NumberKind Q = NumberKind::Quantity;
const NumberKind M = NumberKind::Money;
const QColor Maroon(128, 0, 0);

// Produces "SELECT <select list> FROM <from> WHERE <condition> ORDER BY <orderBy>". The select
// list is taken from the columns only after they are moved into the grid, so the statement and the
// grid describe the same columns in the same order.
DetailDef Detail(const QString& from, const QString& condition, const QString& orderBy,
                 QList<ColumnDesign> columns, const QVariantList& values) {
    DetailDef def;
    def.grid.columns = std::move(columns);
    def.statement = QStringLiteral("SELECT ") + def.grid.selectList() + QStringLiteral(" FROM ") +
                    from + QStringLiteral(" WHERE ") + condition + QStringLiteral(" ORDER BY ") +
                    orderBy;
    def.values = values;
    return def;
}

// Stock movement lines of one document. The query binds `key` to PID and `kind` to WinFlag, so
// `kind` both filters the rows and chooses which columns are hidden.
DetailDef StockLines(int journal, int kind, const QVariant& key) {
    // Only journals 3, 4, 13 and 14 show the PriorNo column.
    const bool trade = journal == 3 || journal == 4 || journal == 13 || journal == 14;
    // Stock kinds 4, 7, 8, 9 and 11 hide the cost price, tax and total-money columns.
    const bool stockDocument = kind == 4 || kind == 7 || kind == 8 || kind == 9 || kind == 11;
    // ORs the flag into the column's own hidden state, so a column that is already hidden stays
    // hidden even when `hidden` is false.
    auto hideIf = [](ColumnDesign column, bool hidden) {
        column.hidden = column.hidden || hidden;
        return column;
    };
    return Detail(
        QStringLiteral("TabStoreDuct LEFT JOIN tabProduct ON tabProduct.ID = TabStoreDuct.DuctID "
                       "LEFT JOIN tabPlace ON tabPlace.ID = TabStoreDuct.PlaceID"),
        QStringLiteral("TabStoreDuct.PID = ? AND TabStoreDuct.WinFlag = ?"), QStringLiteral("id"),
        {Column("TabStoreDuct.ID", "id", "id").hide(),
         Column("tabPlace.PlaceName", "PlaceName", "仓库名"),
         Column("TabStoreDuct.itemNo", "itemNo", "项目").hide(),
         Column("tabProduct.ProductNO", "ProductNO", "编号"),
         Column("tabProduct.ProductName", "ProductName", "商品名称"),
         Column("tabProduct.specs", "specs", "规格"),
         Column("ABS(TabStoreDuct.SNumber)", "SNumber", "数量").as(Q).total(),
         hideIf(Column("TabStoreDuct.UPrice", "UPrice", "价格").as(P), false),
         hideIf(Column("TabStoreDuct.CostPrice", "CostPrice", "成本价").as(M).total(YuanMask),
                stockDocument),
         Column("TabStoreDuct.TaxRate", "TaxRate", "税率").hide(),
         Column("ABS(TabStoreDuct.CostMoney)", "CostMoney", "商品金额").as(M),
         hideIf(
             Column("TabStoreDuct.TaxRate * ABS(TabStoreDuct.CostMoney)", "TaxMoney", "税金").as(M),
             stockDocument),
         hideIf(Column("ABS(TabStoreDuct.TotMoney)", "TotMoney", "总金额").as(M), stockDocument),
         Column("TabStoreDuct.CUnit", "CUnit", "单位"),
         Column("TabStoreDuct.cBatch", "cBatch", "批次"),
         Column("TabStoreDuct.BatDate", "BatDate", "有效期"),
         hideIf(Column("TabStoreDuct.PriorNo", "PriorNo", "订单号"), !trade)},
        {key, kind});
}

// Payment sub-rows of one payment, each joined to its receiving document. Paid is the sum over all
// payment sub-rows of that document, not only this payment's. Unpaid is the document's PayNum less
// that sum.
DetailDef PaymentsPaid(int journal, const QVariant& key) {
    const QString paid = QStringLiteral(
        "(SELECT SUM(x.PayIt) FROM tabPaySub x WHERE x.ComeInID = tabComeIn.ComeInID)");
    // Column takes a const char*, so the UTF-8 bytes are kept in locals that live until the
    // function returns, not in temporaries.
    const QByteArray paidSource = paid.toUtf8();
    // With PayNum 100 and no tabPaySub rows, SUM yields NULL, COALESCE turns it into 0, and Unpaid
    // is 100 - 0 = 100. Without the COALESCE the whole difference would be NULL.
    const QByteArray openSource = (QStringLiteral("COALESCE(tabComeIn.PayNum, 0) - COALESCE(") +
                                   paid + QStringLiteral(", 0)"))
                                      .toUtf8();
    DetailDef def = Detail(
        QStringLiteral("tabPaySub JOIN tabComeIn ON tabComeIn.ComeInID = tabPaySub.ComeInID"),
        QStringLiteral("tabPaySub.PayID = ?"), QStringLiteral("ComeInID, SubID"),
        {Column("tabComeIn.ComeInID", "ComeInID", "ComeInID").hide(),
         Column("tabComeIn.FinFlag", "FinFlag", "完成").check(),
         Column("tabComeIn.ComeInNo", "ComeInNo", "入库单号"),
         Column("tabComeIn.InDate", "InDate", "入库时间"),
         Column("tabComeIn.PayNum", "PayNum", "总金额").as(M).total(YuanMask),
         Column(paidSource.constData(), "Paid", "已付款").as(M).total(YuanMask),
         Column(openSource.constData(), "Unpaid", "未付款").as(M).total(YuanMask),
         Column("tabPaySub.PayIt", "PayIt", "本次付款").as(M).total(YuanMask),
         Column("tabPaySub.ID", "SubID", "SubID").hide()},
        {key});
    // Only journal 5 appends the maroon row rule to the grid.
    if (journal == 5)
        def.grid.rowRules.append({1, false, Maroon});
    return def;
}

// Mirror of PaymentsPaid for receipts: Received sums every receipt sub-row of the sale, and
// Unreceived is RecNum less that sum, with NULLs treated as 0.
DetailDef SalesReceived(int journal, const QVariant& key) {
    const QString received = QStringLiteral(
        "(SELECT SUM(x.ReceiveIt) FROM tabReceiveSub x WHERE x.SaleID = tabSales.SaleID)");
    const QByteArray receivedSource = received.toUtf8();
    const QByteArray openSource = (QStringLiteral("COALESCE(tabSales.RecNum, 0) - COALESCE(") +
                                   received + QStringLiteral(", 0)"))
                                      .toUtf8();
    DetailDef def = Detail(
        QStringLiteral("tabReceiveSub JOIN tabSales ON tabSales.SaleID = tabReceiveSub.SaleID"),
        QStringLiteral("tabReceiveSub.RecID = ?"), QStringLiteral("SaleID, SubID"),
        {Column("tabSales.SaleID", "SaleID", "SaleID").hide(),
         Column("tabSales.FinFlag", "FinFlag", "完成").check(),
         Column("tabSales.SaleNO", "SaleNO", "销售单号"),
         Column("tabSales.SaleTime", "SaleTime", "销售时间"),
         Column("tabSales.RecNum", "RecNum", "总金额").as(M).total(YuanMask),
         Column(receivedSource.constData(), "Received", "已收款").as(M).total(YuanMask),
         Column(openSource.constData(), "Unreceived", "未收款").as(M).total(YuanMask),
         Column("tabReceiveSub.ReceiveIt", "ReceiveIt", "本次收款").as(M).total(YuanMask),
         Column("tabSales.Remark", "Remark", "备注"),
         Column("tabReceiveSub.ID", "SubID", "SubID").hide()},
        {key});
    // Only journal 6 appends the maroon row rule.
    if (journal == 6)
        def.grid.rowRules.append({1, false, Maroon});
    return def;
}

// Order lines of one order. `sales` switches between the TabOutOrder and TabInOrder tables, their
// "Sub" line tables, and several captions.
DetailDef OrderLines(bool sales, const QVariant& key) {
    const QString order = QString::fromLatin1(sales ? "TabOutOrder" : "TabInOrder");
    const QString lines = order + QStringLiteral("Sub");
    // Qualifies a field with the line table's name, e.g. "CUnit" becomes "TabOutOrderSub.CUnit"
    // for sales.
    auto col = [&lines](const char* field, const char* alias, const char* caption) {
        const QByteArray source = (lines + QLatin1Char('.') + QString::fromLatin1(field)).toUtf8();
        return Column(source.constData(), alias, caption);
    };
    // The OrderNO source is a temporary QByteArray that lives until the end of this initializer's
    // full expression.
    QList<ColumnDesign> columns{col("ID", "ID", "ID").hide(),
                                Column((order + QStringLiteral(".OrderNO")).toUtf8().constData(),
                                       "OrderNO", sales ? "定单号" : "订单号"),
                                Column("tabProduct.ProductNO", "ProductNO", "商品编号"),
                                Column("tabProduct.ProductName", "ProductName", "商品名称"),
                                Column("tabProduct.specs", "specs", "规格"),
                                col("CUnit", "CUnit", "单位"),
                                col("UPrice", "UPrice", sales ? "销售价" : "成本价").as(P)};
    // Only sales orders get the Rebate column, placed between the price and tax columns.
    if (sales)
        columns << col("Rebate", "Rebate", "折扣");
    columns << col("TaxRate", "TaxRate", "税率").percent()
            << col("CurNumber", "CurNumber", "数量").as(Q).total()
            << col("TolMoney", "TolMoney", sales ? "收费金额" : "付款金额").as(M).total(YuanMask);
    // Only purchase orders format FetchNum as a quantity and total it; the sales column keeps
    // default formatting and has no total.
    ColumnDesign fetched = col("FetchNum", "FetchNum", sales ? "已定数量" : "已收数量");
    if (!sales)
        fetched.as(Q).total();
    columns << fetched;
    // The ORDER BY uses the alias "ID", which the select list defines for the line table's ID.
    return Detail(lines + QStringLiteral(" JOIN ") + order + QStringLiteral(" ON ") + order +
                      QStringLiteral(".OrderID = ") + lines +
                      QStringLiteral(".OrderID LEFT JOIN tabProduct ON tabProduct.ID = ") + lines +
                      QStringLiteral(".ProductID"),
                  lines + QStringLiteral(".OrderID = ?"), QStringLiteral("ID"), columns, {key});
}

// Invoice sub-rows of one invoice, with the documents they cover. The rows come from two document
// tables joined in one UNION ALL. Each Column here names a result alias, because the first
// SELECT's aliases name the columns of the whole union.
DetailDef Invoiced(bool sales, const QVariant& key) {
    DetailDef def;
    // CTFlag 0 joins s.SaleID to the base document table and CTFlag 1 joins it to the back table.
    // The constant Part column (0, then 1) makes ORDER BY Part, ID list all base documents before
    // all back documents.
    if (sales) {
        def.grid.columns = {Column("ID", "ID").hide(),
                            Column("DocNo", "销售单号"),
                            Column("DocDate", "销售时间"),
                            Column("DocMoney", "销售金额").as(M),
                            Column("ReceiveIt", "本次开票金额").as(M).total(),
                            Column("CurPayNum", "本次开票数量").as(Q),
                            Column("Part", "Part").hide()};
        def.statement = QStringLiteral(
            "SELECT s.ID AS ID, d.SaleNO AS DocNo, d.SaleTime AS DocDate, d.RecNum AS DocMoney, "
            "s.ReceiveIt AS ReceiveIt, s.CurPayNum AS CurPayNum, 0 AS Part "
            "FROM tabInvoiceSub s JOIN tabSales d ON d.SaleID = s.SaleID "
            "WHERE s.RecID = ? AND s.CTFlag = 0 "
            "UNION ALL SELECT s.ID, d.SaleBackNo, d.SaleBackTime, d.RecNum, s.ReceiveIt, "
            "s.CurPayNum, 1 FROM tabInvoiceSub s JOIN tabSaleBack d ON d.SaleBackID = s.SaleID "
            "WHERE s.RecID = ? AND s.CTFlag = 1 ORDER BY Part, ID");
    } else {
        def.grid.columns = {Column("ID", "ID").hide(),
                            Column("DocNo", "采购单号"),
                            Column("DocDate", "采购时间"),
                            Column("DocMoney", "总金额").as(M),
                            Column("AlPayNum", "已开票金额").as(M),
                            Column("OpenMoney", "未开票金额").as(M),
                            Column("ReceiveIt", "本次开票金额").as(M).total(),
                            Column("Part", "Part").hide()};
        // OpenMoney is the document amount less AlPayNum, each NULL counted as 0. For example,
        // PayNum 500 with AlPayNum 200 gives 300.
        def.statement = QStringLiteral(
            "SELECT s.ID AS ID, d.ComeInNo AS DocNo, d.InDate AS DocDate, d.PayNum AS DocMoney, "
            "s.AlPayNum AS AlPayNum, COALESCE(d.PayNum, 0) - COALESCE(s.AlPayNum, 0) AS "
            "OpenMoney, s.ReceiveIt AS ReceiveIt, 0 AS Part "
            "FROM tabComeInvoiceSub s JOIN tabComeIn d ON d.ComeInID = s.SaleID "
            "WHERE s.RecID = ? AND s.CTFlag = 0 "
            "UNION ALL SELECT s.ID, d.ComeInBackNo, d.ComeInBackTime, d.RecNum, s.AlPayNum, "
            "COALESCE(d.RecNum, 0) - COALESCE(s.AlPayNum, 0), s.ReceiveIt, 1 "
            "FROM tabComeInvoiceSub s JOIN tabComeInBack d ON d.ComeInBackID = s.SaleID "
            "WHERE s.RecID = ? AND s.CTFlag = 1 ORDER BY Part, ID");
    }
    // Both UNION branches filter on s.RecID = ?, so the key is bound twice.
    def.values = {key, key};
    return def;
}

} // namespace

// Compares the trimmed input with each name in turn and returns the first match's journal. For
// example, "  销售开单 " gives 4. An unknown or empty type gives 0.
int JournalOfDocumentType(const QString& type) {
    static const QList<QPair<QString, int>> types{
        {S("进货订单"), 100}, {S("进货开单"), 3}, {S("付款开单"), 5}, {S("进货退货开单"), 101},
        {S("销售订单"), 102}, {S("销售开单"), 4}, {S("收款开单"), 6}, {S("销售退货开单"), 103}};
    for (const auto& [name, journal] : types)
        if (name == type.trimmed())
            return journal;
    return 0;
}

// Switches on the mode's detail kind. None and ByDocumentType return no definition, so the caller
// gets nullopt and builds no detail grid for them.
std::optional<DetailDef> DetailDefinition(const ModeDef& def, const QVariant& key,
                                          const QVariant& product, const QVariant& quantity) {
    switch (def.detail) {
    case DetailKind::None:
    case DetailKind::ByDocumentType:
        return std::nullopt;
    case DetailKind::StockLines:
        return StockLines(def.mode, def.stockKind, key);
    case DetailKind::PaymentsPaid:
        return PaymentsPaid(def.mode, key);
    case DetailKind::SalesReceived:
        return SalesReceived(def.mode, key);
    case DetailKind::Dispatch:
        // COALESCE stops a missing product or spec from turning the whole concatenation NULL; a
        // line without a product shows "()".
        return Detail(
            QStringLiteral("tabComeOutSub LEFT JOIN tabProduct ON tabProduct.ID = "
                           "tabComeOutSub.ProductID"),
            QStringLiteral("tabComeOutSub.ComeOutID = ?"), QStringLiteral("ComeOutSubID"),
            {Column("tabComeOutSub.ComeOutSubID", "ComeOutSubID", "ComeOutSubID").hide(),
             Column("COALESCE(tabProduct.ProductName, '') || '(' || "
                    "COALESCE(tabProduct.specs, '') || ')'",
                    "NameSpecs", "品名（规格）"),
             Column("tabComeOutSub.Quantity", "Quantity", "数量").as(Q).total(YuanMask),
             Column("tabComeOutSub.Piece", "Piece", "件数").as(Q).total(YuanMask),
             Column("tabComeOutSub.PayMoney", "PayMoney", "代收款金额").as(M).total(YuanMask)},
            {key});
    case DetailKind::CountDifferences:
        // The WinOrNot <> 0 condition keeps only count lines whose difference is not zero.
        return Detail(
            QStringLiteral("TabSubCheck LEFT JOIN tabProduct ON tabProduct.ID = "
                           "TabSubCheck.ProductID"),
            QStringLiteral("TabSubCheck.CheckID = ? AND TabSubCheck.WinOrNot <> 0"),
            QStringLiteral("ID"),
            {Column("TabSubCheck.ID", "ID", "ID").hide(),
             Column("tabProduct.ProductNO", "ProductNO", "商品编号"),
             Column("tabProduct.ProductName", "ProductName", "商品名称"),
             Column("tabProduct.CUnit", "CUnit", "单位"),
             Column("tabProduct.specs", "specs", "规格"),
             Column("tabProduct.CostPrice", "CostPrice", "销售价").as(P),
             Column("TabSubCheck.CStoreNumber", "CStoreNumber", "帐面库存").as(Q).total(),
             Column("TabSubCheck.CNewStoreNumber", "CNewStoreNumber", "实际库存").as(Q).total(),
             Column("TabSubCheck.WinOrNot", "WinOrNot", "盈亏数量").as(Q).total(),
             Column("TabSubCheck.WinMoney", "WinMoney", "盈亏金额").as(M).total()},
            {key});
    case DetailKind::QuoteLines:
        return Detail(
            QStringLiteral(
                "tabQuoteSub LEFT JOIN tabProduct ON tabProduct.ID = tabQuoteSub.ProductID"),
            QStringLiteral("tabQuoteSub.PID = ?"), QStringLiteral("ID"),
            {Column("tabQuoteSub.ID", "ID", "ID").hide(),
             Column("tabProduct.ProductNO", "ProductNO", "商品编号"),
             Column("tabProduct.ProductName", "ProductName", "商品名称"),
             Column("tabProduct.specs", "specs", "规格"),
             Column("tabProduct.CUnit", "CUnit", "单位"),
             Column("tabQuoteSub.SNumber", "SNumber", "数量"),
             Column("tabQuoteSub.Price", "Price", "价格").as(P),
             Column("tabQuoteSub.TaxRate", "TaxRate", "税率"),
             Column("tabQuoteSub.Money", "Money", "金额").as(M),
             Column("tabQuoteSub.Remark", "Remark", "备注")},
            {key});
    case DetailKind::InOrderLines:
        return OrderLines(false, key);
    case DetailKind::OutOrderLines:
        return OrderLines(true, key);
    case DetailKind::SalesInvoiced:
        return Invoiced(true, key);
    case DetailKind::PurchaseInvoiced:
        return Invoiced(false, key);
    case DetailKind::BillOfMaterials:
        // The two "?" in the select list come before the one in WHERE, so the values bind as
        // quantity, quantity, product. For example, with quantity 5, MaterielNumber 2 and
        // CostPrice 3, the row shows a quantity of 10 and an amount of 30.
        return Detail(
            QStringLiteral("TabProductMaterie"), QStringLiteral("TabProductMaterie.DuctNo = ?"),
            QStringLiteral("ProductKey, MaterielNumber"),
            {Column("TabProductMaterie.ProductNO", "ProductKey", "ProductNO").hide(),
             Column("TabProductMaterie.ProductNO", "ProductNO", "原料编号"),
             Column("TabProductMaterie.ProductName", "ProductName", "品名"),
             Column("TabProductMaterie.specs", "specs", "规格"),
             Column("TabProductMaterie.CUnit", "CUnit", "单位"),
             Column("TabProductMaterie.CostPrice", "CostPrice", "价格").as(P),
             Column("TabProductMaterie.MaterielNumber * ?", "MaterielNumber", "数量").as(Q).total(),
             Column("TabProductMaterie.CostPrice * TabProductMaterie.MaterielNumber * ?", "Amount",
                    "金额")
                 .as(M)
                 .total()},
            {quantity, quantity, product});
    }
    // Reached only for a detail kind value not covered by the cases above.
    return std::nullopt;
}
