/*
 * Builds the queries behind the pages of the two exchange windows, the business-data window and
 * the base-data window. Each constructor hands its file kind to ExchangeWindow and then calls
 * build(). For each page, listQuery and linesQuery return a statement, its bound values,
 * comma-split captions, number formats keyed by column index, and text renderers keyed by column
 * index. Business lists in the database view are filtered by the window's date range, while the
 * file view takes every row. Code and bank names are read from the set again each time a business
 * list query is built.
 */
#include "exchange/ExchangeWindow.h"

#include "core/platform/DayBound.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/PagedQueryModel.h"

#include <QHash>

// The pages of the two exchange windows: their list and lines queries over
// the database (view 0) or over an opened file (view 1). A file holds no bank
// accounts, code lists or stock table: the file view names codes and accounts
// from the set and shows 0 for stock.

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese captions and the SQL text keep their
// characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Captions are one comma-separated literal, so a caption cannot contain a comma. The number of
// items must equal the number of selected columns, because numbers and texts address columns by
// index.
QStringList split(const char* captions) {
    return S(captions).split(QLatin1Char(','));
}

// The text it returns is the exclusive upper bound that the database-view date filter compares
// with "<".
QString untilText(const QDate& day) {
    return DayBound::endText(day);
}

// Short aliases for the formats that query.numbers assigns to each column; Amount uses the money
// format.
const NumberKind Price = NumberKind::Price;
const NumberKind Quantity = NumberKind::Quantity;
const NumberKind Amount = NumberKind::Money;
using CellRender = std::function<QString(const QVariant&)>;

// The names the set gives its codes and accounts; a file holds only their
// IDs, which the import keeps, so both views name them from the set.
struct SetNames {
    QStringList payModes;     // tabGramCode type 2
    QStringList invoiceTypes; // tabGramCode type 8
    // Bank names keyed by ID text. Keys are built with the same CellText::plainNumber call that
    // bankName applies to a cell, so the key and the lookup agree.
    QHash<QString, QString> banks;
};

// Returns empty lists and an empty map when dmPublic is absent or a query fails. In that case
// renderers still blank "none" values but find no names.
SetNames readSetNames() {
    SetNames names;
    if (!dmPublic)
        return names;
    DataQuery query(dmPublic->acnDB);
    // One query object is reused for both code types: type 2 fills payModes and type 8 fills
    // invoiceTypes. Each list is ordered by RecordID, the value that documents store as their code
    // ID.
    for (auto [type, list] : {std::pair{2, &names.payModes}, std::pair{8, &names.invoiceTypes}})
        if (TdmPublic::ExecQuery(
                query, S("SELECT MyCode FROM tabGramCode WHERE TypeID = ? ORDER BY RecordID"),
                {type}, 1))
            for (; !query.eof(); query.next())
                *list << query.text(0);
    // Column 1 is passed as the ExecQuery count here, as it is for the code lists above.
    if (TdmPublic::ExecQuery(query, S("SELECT ID, BankName FROM tabBank"), {}, 1))
        for (; !query.eof(); query.next())
            names.banks.insert(CellText::plainNumber(query.value(0)), query.text(1));
    return names;
}

// "-1" and an empty value stand for none: nothing to show.
bool none(const QString& text) {
    // Trimming first means " -1 " also counts as none. "0" does not count as none, so 0 values
    // reach the renderers.
    return text.trimmed().isEmpty() || text.trimmed() == S("-1");
}

// Shows the raw value, or nothing when it is empty or -1.
CellRender noneBlank() {
    return [](const QVariant& value) {
        const QString text = value.toString();
        return none(text) ? QString() : text;
    };
}

// The code list is captured by value, so the renderer stays valid after the SetNames it came from
// is gone.
CellRender codeName(const QStringList& codes) {
    return [codes](const QVariant& value) {
        const QString code = CellText::plainNumber(value);
        return none(code) ? QString() : ColumnText::codeEntry(code, codes, QString());
    };
}

// The map is copied into the lambda, so the renderer does not depend on the caller's SetNames.
CellRender bankName(const QHash<QString, QString>& banks) {
    return [banks](const QVariant& value) {
        const QString id = CellText::plainNumber(value);
        // An ID that names no account (a file keeps 0 for none) shows empty,
        // as the journals show it.
        return none(id) ? QString() : banks.value(id);
    };
}

// An empty value shows blank; 0 and 1 map to their two names; any other value, -1 included, shows
// the "POS" fallback.
CellRender saleKind() {
    return [](const QVariant& value) {
        const QString kind = CellText::plainNumber(value);
        return kind.isEmpty()
                   ? QString()
                   : ColumnText::named(kind, {{S("0"), S("赊销")}, {S("1"), S("现款")}}, S("POS"));
    };
}

// Delegates to ColumnText::percent; used for the tax-rate column of stock lines.
CellRender rate() {
    return [](const QVariant& value) { return ColumnText::percent(value); };
}

} // namespace

// The object name is set before build() runs, so it is already in place while the window builds
// itself.
TfrmDataUpLoad::TfrmDataUpLoad(QWidget* parent)
    : ExchangeWindow(ExchangeFiles::FileKind::Business, parent) {
    setObjectName(S("frmDataUpLoad"));
    build();
}

// Seven titles, one for each page index 0 to 6 that listQuery and linesQuery switch on; the
// trailing spaces are kept as written.
QStringList TfrmDataUpLoad::pageTitles() const {
    return {S("销售出库单列表 "), S("采购入库单列表  "), S("销售退货单列表"), S("采购退货单列表 "),
            S("收款开单列表"),    S("付款开单列表"),     S("盘点单列表")};
}

QStringList TfrmDataUpLoad::captionsByMode() const {
    return {S("数据文件上传"), S("数据文件下载")};
}

// view 1 reads an opened file and any other view reads the database. Every statement carries a %1
// slot that is filled at the end with the row filter. For example, on page 0 in view 0, %1 becomes
// "s.SaleTime >= ? AND s.SaleTime < ?".
ExchangeWindow::Query TfrmDataUpLoad::listQuery(int view, int page) const {
    const bool file = view == 1;
    Query query;
    const SetNames names = readSetNames();
    QString dateColumn;
    switch (page) {
    // Sales list. The client join also requires CSFlag = 0, so a supplier row with the same ID
    // never names a sale's client.
    case 0:
        dateColumn = S("s.SaleTime");
        query.statement =
            S("SELECT s.SaleID, s.SaleFlag, s.SaleNO, c.ClientName, s.SaleTime, s.RecDate, "
              "s.PayModeID, s.RecMonMode, s.BankID, s.BillNo, m.ManName, s.RecNum, pl.PlaceName, "
              "s.GoWhere, s.Remark FROM tabSales s LEFT JOIN tabClient c ON c.ID = s.ClientID AND "
              "c.CSFlag = 0 LEFT JOIN tabMan m ON m.ManID = s.ManID LEFT JOIN tabPlace pl ON "
              "pl.ID = s.PlaceID WHERE %1 ORDER BY s.SaleID");
        // Fifteen captions for fifteen columns. Index 1 (SaleFlag) uses saleKind, indexes 6 to 8
        // name codes and banks from the set, and index 11 (RecNum) is money.
        query.captions =
            split("ID,销售类型,销售单据号,客户名称,销售时间,应收日期,发票类型,收款方式,"
                  "收款去向,票号,业务员,总金额,出库仓库,送货地址,备注");
        query.numbers = {{11, Amount}};
        query.texts = {{1, saleKind()},
                       {6, codeName(names.invoiceTypes)},
                       {7, codeName(names.payModes)},
                       {8, bankName(names.banks)},
                       {9, noneBlank()}};
        break;
    case 1:
        dateColumn = S("s.InDate");
        query.statement =
            S("SELECT s.ComeInID, s.ComeInNo, s.InDate, c.ClientName, s.PayModeID, s.PayDate, "
              "s.PayNum, s.Contract, pl.PlaceName, m.ManName, s.Remark FROM tabComeIn s LEFT JOIN "
              "tabClient c ON c.ID = s.SupplyID AND c.CSFlag = 1 LEFT JOIN tabMan m ON m.ManID = "
              "s.ManID LEFT JOIN tabPlace pl ON pl.ID = s.PlaceID WHERE %1 ORDER BY s.ComeInID");
        query.captions = split("ID,入库单据号,入库日期,供应商名称,发票类型,应付日期,总金额,合同号,"
                               "入库仓库,业务员,备注");
        query.numbers = {{6, Amount}};
        // Index 4 holds PayModeID and is named from the invoice-type list; index 7 (Contract)
        // blanks none values.
        query.texts = {{4, codeName(names.invoiceTypes)}, {7, noneBlank()}};
        break;
    case 2:
        dateColumn = S("s.SaleBackTime");
        query.statement =
            S("SELECT s.SaleBackID, s.SaleBackNo, s.SaleBackTime, c.ClientName, s.PayModeID, "
              "s.RecNum, m.ManName, s.Remark, s.SndFlag, s.ContractNo, pl.PlaceName, s.BankID, "
              "s.StrikeFlag, s.AuditFlag FROM tabSaleBack s LEFT JOIN tabClient c ON c.ID = "
              "s.ClientID AND c.CSFlag = 0 LEFT JOIN tabMan m ON m.ManID = s.ManID LEFT JOIN "
              "tabPlace pl ON pl.ID = s.PlaceID WHERE %1 ORDER BY s.SaleBackID");
        query.captions =
            split("SaleBackId,销售退货单号,退货时间,客户名称,发票类型,总金额,业务员,备注,"
                  "转入结余款,票号,出库仓库,付款去向,充应收,审核");
        query.numbers = {{5, Amount}};
        // BankID sits at index 11 and BillNo at index 9 in the fourteen selected columns.
        query.texts = {
            {4, codeName(names.invoiceTypes)}, {9, noneBlank()}, {11, bankName(names.banks)}};
        break;
    case 3:
        // In the file view, StrikeFlag is inserted at index 1 and the bank stays a raw ID. In the
        // database view, the bank name comes from a tabBank subquery. Every later index therefore
        // shifts by one in the file view. For example, RecNum is at 5 in the file view and 4 in
        // the database view, and ContractNo is at 9 in the file view and 8 in the database view.
        dateColumn = S("s.ComeInBackTime");
        query.statement =
            S("SELECT s.ComeInBackID, ") + (file ? S("s.StrikeFlag, ") : QString()) +
            S("s.ComeInBackNo, s.ComeInBackTime, c.ClientName, s.RecNum, m.ManName, "
              "s.RecModeID, ") +
            (file ? S("s.BankID") : S("(SELECT b.BankName FROM tabBank b WHERE b.ID = s.BankID)")) +
            S(", s.ContractNo, pl.PlaceName, s.Remark FROM tabComeInBack s LEFT JOIN tabClient c "
              "ON c.ID = s.ClientID LEFT JOIN tabMan m ON m.ManID = s.ManID LEFT JOIN tabPlace pl "
              "ON pl.ID = s.PlaceID WHERE %1 ORDER BY s.ComeInBackID");
        query.captions =
            file ? split("ComeInBackID,反冲,进货退货单号,退货日期,供应商,收款金额,业务员,"
                         "收款方式,收款帐户,票号,退入仓库,备注")
                 : split("ComeInBackID,进货退货单号,退货日期,供应商,收款金额,业务员,"
                         "收款方式,收款帐户,票号,退入仓库,备注");
        query.numbers = {{file ? 5 : 4, Amount}};
        query.texts = {{file ? 7 : 6, codeName(names.payModes)}, {file ? 9 : 8, noneBlank()}};
        // Only the file view needs a bank renderer, because the database view already selects the
        // name.
        if (file)
            query.texts.insert(8, bankName(names.banks));
        break;
    case 4:
        // In the database view, the pay-mode code and the bank name are resolved by subqueries. In
        // the file view, PayModeID (index 7) and BankID (index 9) stay IDs and are named by
        // renderers from the set.
        dateColumn = S("s.RecDate");
        query.statement =
            S("SELECT s.ID, s.RecNo, s.RecDate, c.ClientName, s.TotReceiveIt, s.UsrFlag, "
              "s.AccountRec, ") +
            (file ? S("s.PayModeID")
                  : S("(SELECT g.MyCode FROM tabGramCode g WHERE g.TypeID = 2 AND "
                      "g.RecordID = s.PayModeID)")) +
            S(", s.PayType, ") +
            (file ? S("s.BankID") : S("(SELECT b.BankName FROM tabBank b WHERE b.ID = s.BankID)")) +
            S(", s.BillNo, s.Remark FROM tabReceive s LEFT JOIN tabClient c ON c.ID = s.ClientID "
              "WHERE %1 ORDER BY s.ID");
        query.captions =
            split("ID,收款单据号,收款日期,客户,收款总额,使用结余款,结余款,收款方式,收款类型,"
                  "收款去向,票号,备注");
        // TotReceiveIt at index 4 and AccountRec at index 6 are money.
        query.numbers = {{4, Amount}, {6, Amount}};
        query.texts = {{10, noneBlank()}};
        if (file) {
            query.texts.insert(7, codeName(names.payModes));
            query.texts.insert(9, bankName(names.banks));
        }
        break;
    case 5:
        // PayModeID at index 5 is named from the set in both views; only the bank at index 7
        // differs between the views.
        dateColumn = S("s.PayDate");
        query.statement =
            S("SELECT s.ID, s.PayNo, s.PayDate, c.ClientName, s.TotPayIt, s.PayModeID, "
              "s.PayType, ") +
            (file ? S("s.BankID") : S("(SELECT b.BankName FROM tabBank b WHERE b.ID = s.BankID)")) +
            S(", s.BillNo, s.Remark FROM tabPay s LEFT JOIN tabClient c ON c.ID = s.SupplyID "
              "WHERE %1 ORDER BY s.ID");
        query.captions =
            split("ID,付款单据号,付款日期,供应商,付款金额,付款方式,付款类型,付款去向,票号,备注");
        query.numbers = {{4, Amount}};
        query.texts = {{5, codeName(names.payModes)}, {8, noneBlank()}};
        if (file)
            query.texts.insert(7, bankName(names.banks));
        break;
    // Page 6 and any other page index land here. The inner join with tabPlace leaves out checks
    // whose place row is missing. In this case it is the database view that adds StrikeFlag, which
    // is the opposite of page 3.
    default:
        dateColumn = S("s.ChkDate");
        query.statement = S("SELECT s.ID, ") + (file ? QString() : S("s.StrikeFlag, ")) +
                          S("s.ChkNo, s.ChkDate, pl.PlaceName, s.TolStoreNum, s.MasterNumber, "
                            "s.TolWinOrNot, s.TolMoney, s.Remark FROM tabCheck s JOIN tabPlace pl "
                            "ON pl.ID = s.PlaceID WHERE %1 ORDER BY s.ID");
        query.captions =
            file ? split("ID,盘点单号,盘点日期,仓库名,帐面数量,实际库存,盈亏数量,盈亏金额,备注")
                 : split("ID,反冲,盘点单号,盘点日期,仓库名,帐面数量,实际库存,盈亏数量,"
                         "盈亏金额,备注");
        {
            // Four consecutive columns (book, counted, difference, difference money) start at 4 in
            // the file view and at 5 in the database view.
            const int first = file ? 4 : 5; // 帐面数量
            query.numbers = {{first, Quantity},
                             {first + 1, Quantity},
                             {first + 2, Quantity},
                             {first + 3, Amount}};
        }
        break;
    }
    // The file holds only the range it was made for, so the slot becomes an always-true condition
    // and no values are bound.
    if (file) {
        query.statement = query.statement.arg(S("1 = 1"));
    } else {
        query.statement =
            query.statement.arg(dateColumn + S(" >= ? AND ") + dateColumn + S(" < ?"));
        // Binds a half-open range: the from date as yyyy-MM-dd text, and untilText of the to date
        // as the exclusive bound.
        query.values = {fromDate().toString(S("yyyy-MM-dd")), untilText(toDate())};
    }
    return query;
}

// The same statement serves both views. key is the list row's ID, and a key that is not a number
// converts to 0.
ExchangeWindow::Query TfrmDataUpLoad::linesQuery(int page, const QString& key) const {
    Query query;
    const QVariantList keyValue{key.toLongLong()};
    // Stock lines of the document: its serial and its kind.
    auto stockLines = [&](const QString& header, const QString& id, const QString& kinds,
                          const char* captions) {
        // Stock lines are TabStoreDuct rows joined to their header by WholeNo and narrowed by
        // WinFlag. Column 8 (Rebate) uses the quantity format and column 9 (TaxRate) is shown as a
        // percent.
        query.statement =
            S("SELECT d.ID, d.BillNo, p.ProductNO, p.ProductName, p.specs, d.CUnit, d.SNumber, "
              "d.UPrice, d.Rebate, d.TaxRate, d.TotMoney, d.PriorNo FROM TabStoreDuct d JOIN ") +
            header +
            S(" h ON h.WholeNo = d.WholeNo LEFT JOIN tabProduct p ON p.ID = d.DuctID "
              "WHERE h.") +
            id + S(" = ? AND ") + kinds + S(" ORDER BY d.ID");
        query.values = keyValue;
        query.captions = split(captions);
        query.numbers = {{6, Quantity}, {7, Price}, {8, Quantity}, {10, Amount}};
        query.texts = {{9, rate()}};
    };
    switch (page) {
    case 0:
        stockLines(
            S("tabSales"), S("SaleID"), S("d.WinFlag = 1"),
            "ID,销售单据号,商品编号,商品名称,规格,单位,数量,销售价,折扣,税率,收款金额,订单号");
        break;
    // Purchase receipts compare each line's WinFlag with the header's own WinFlag rather than with
    // a fixed value, as the "h.WinFlag" stock kind in the copy steps does.
    case 1:
        stockLines(S("tabComeIn"), S("ComeInID"), S("d.WinFlag = h.WinFlag"),
                   "ID,入库单据号,商品编号,商品名称,规格,单位,数量,进价,折扣,税率,总金额,订单号");
        break;
    case 2:
        stockLines(S("tabSaleBack"), S("SaleBackID"), S("d.WinFlag = 3"),
                   "ID,单号,商品编号,商品名称,规格,单位,数量,销售价,折扣,税率,收费金额,销售单");
        break;
    case 3:
        stockLines(S("tabComeInBack"), S("ComeInBackID"), S("d.WinFlag = 2"),
                   "ID,退货单号,商品编号,商品名称,规格,单位,数量,销售价,折扣,税率,收费金额,进货单");
        break;
    // Each receipt line names a sale. The subqueries total every receipt line of that sale, not
    // only this receipt's lines. For example, with RecNum 100 and lines of 30 and 50 across two
    // receipts, the paid column is 80, the outstanding column is 20, and this receipt's line shows
    // its own 30 or 50.
    case 4:
        query.statement =
            S("SELECT s.SaleID, s.FinFlag, s.SaleNO, s.SaleTime, s.RecNum, (SELECT "
              "COALESCE(SUM(a.ReceiveIt), 0) FROM tabReceiveSub a WHERE a.SaleID = s.SaleID), "
              "s.RecNum - (SELECT COALESCE(SUM(a.ReceiveIt), 0) FROM tabReceiveSub a WHERE "
              "a.SaleID = s.SaleID), r.ReceiveIt, s.Remark FROM tabSales s JOIN tabReceiveSub r "
              "ON r.SaleID = s.SaleID WHERE r.RecID = ? ORDER BY r.ID");
        query.values = keyValue;
        query.captions = split("SaleID,完成,销售单号,销售时间,总金额,已收款,未收款,本次收款,备注");
        query.numbers = {{4, Amount}, {5, Amount}, {6, Amount}, {7, Amount}};
        break;
    // The payment counterpart of page 4 over tabComeIn and tabPaySub; it has eight columns and no
    // Remark.
    case 5:
        query.statement =
            S("SELECT s.ComeInID, s.FinFlag, s.ComeInNo, s.InDate, s.PayNum, (SELECT "
              "COALESCE(SUM(a.PayIt), 0) FROM tabPaySub a WHERE a.ComeInID = s.ComeInID), "
              "s.PayNum - (SELECT COALESCE(SUM(a.PayIt), 0) FROM tabPaySub a WHERE a.ComeInID = "
              "s.ComeInID), r.PayIt FROM tabComeIn s JOIN tabPaySub r ON r.ComeInID = s.ComeInID "
              "WHERE r.PayID = ? ORDER BY r.ID");
        query.values = keyValue;
        query.captions = split("ComeInID,完成,入库单号,入库时间,总金额,已付款,未付款,本次付款");
        query.numbers = {{4, Amount}, {5, Amount}, {6, Amount}, {7, Amount}};
        break;
    // Only check lines with a nonzero WinOrNot (where the counted stock differs from the book) are
    // listed.
    default:
        query.statement =
            S("SELECT t.ID, p.ProductNO, p.ProductName, p.CUnit, p.specs, p.CostPrice, "
              "t.CStoreNumber, t.CNewStoreNumber, t.WinOrNot, t.WinMoney FROM TabSubCheck t JOIN "
              "tabProduct p ON p.ID = t.ProductID WHERE t.WinOrNot <> 0 AND t.CheckID = ? "
              "ORDER BY t.ID");
        query.values = keyValue;
        query.captions =
            split("ID,商品编号,商品名称,单位,规格,销售价,帐面库存,实际库存,盈亏数量,盈亏金额");
        query.numbers = {{5, Price}, {6, Quantity}, {7, Quantity}, {8, Quantity}, {9, Amount}};
        break;
    }
    return query;
}

TfrmLoadBaseDate::TfrmLoadBaseDate(QWidget* parent)
    : ExchangeWindow(ExchangeFiles::FileKind::Base, parent) {
    setObjectName(S("frmLoadBaseDate"));
    build();
}

QStringList TfrmLoadBaseDate::pageTitles() const {
    return {S("客户资料列表 "), S("供应商资料列表  "), S("仓库资料列表"),
            S("价格资料列表"),  S("商品资料列表  "),   S("人员资料表")};
}

QStringList TfrmLoadBaseDate::captionsByMode() const {
    return {S("基础数据文件上传"), S("基础数据文件下载")};
}

// Base lists have no %1 slot and bind no values, so both views list every row. Only pages 1 and 4
// change with the view.
ExchangeWindow::Query TfrmLoadBaseDate::listQuery(int view, int page) const {
    const bool file = view == 1;
    Query query;
    switch (page) {
    case 0:
        // Customers only (CSFlag = 0). COALESCE shows 0 instead of NULL for the three money
        // columns at indexes 5 to 7.
        query.statement =
            S("SELECT c.ID, c.ClientNO, c.ClientName, t.CltName, c.ClGrdID, "
              "COALESCE(c.CreditDegree, 0), COALESCE(c.AccountRec, 0), COALESCE(c.SaleMin, 0), "
              "c.ManName, c.Mobile, c.Phone, c.Fax, c.ImpInfo, c.AccountNo, c.DutiesNo, "
              "c.Commerce, c.Address, c.Remark FROM tabClient c LEFT JOIN tabCltType t ON t.ID = "
              "c.classID WHERE c.CSFlag = 0 ORDER BY c.ID");
        query.captions =
            split("ID,客户编号,客户名称,类型,信誉等级,信誉额度,结余款,预计销售额,企业代表,"
                  "职务,电话,传真,开户行,帐号,税号,邮编,地址,备注");
        query.numbers = {{5, Amount}, {6, Amount}, {7, Amount}};
        break;
    case 1:
        // The database view turns the supplier's TypeID into its type-1 code text, while the file
        // view shows the stored TypeID.
        query.statement =
            S("SELECT c.ID, c.ClientNO, c.ClientName, c.ClGrdID, ") +
            (file ? S("c.TypeID")
                  : S("(SELECT g.MyCode FROM tabGramCode g WHERE g.TypeID = 1 AND "
                      "g.RecordID = c.TypeID)")) +
            S(", c.ManName, c.Phone, c.Fax, c.Mobile, c.ImpInfo, c.AccountNo, c.DutiesNo, "
              "c.Address, c.Commerce, c.Remark FROM tabClient c WHERE c.CSFlag = 1 ORDER BY c.ID");
        query.captions =
            split("ID,供应商编号,供应商,信誉等级,类型,企业代表,电话,传真,移动电话,开户行,"
                  "帐号,税号,送货地址,商务地址,备注");
        break;
    case 2:
        query.statement = S("SELECT ID, PlaceNo, PlaceName, Remark, ManName, Tel, PosUseFlag FROM "
                            "tabPlace ORDER BY ID");
        query.captions = split("ID,编号,仓库名称,备注,管理员,电话,类别");
        break;
    case 3:
        // Each row's product is shown as "name (specs)", and a NULL specs value gives "name ()".
        // ClientID and ProductID are selected last, as the two closing captions.
        query.statement =
            S("SELECT r.ID, r.RType, r.SDate, r.EDate, p.ProductName || ' (' || "
              "COALESCE(p.specs, '') || ')', c.ClientName, r.CltGrade, r.Rebate, r.SellPrice, "
              "r.Remark, r.ClientID, r.ProductID FROM tabRebate r LEFT JOIN tabProduct p ON p.ID = "
              "r.ProductID LEFT JOIN tabClient c ON c.ID = r.ClientID ORDER BY r.ID");
        query.captions =
            split("ID,折扣类型,开始日期,结束日期,商品名称,客户名称,信誉等级,折扣率,特定售价,"
                  "备注,ClientID,ProductID");
        query.numbers = {{7, Quantity}, {8, Price}};
        break;
    case 4:
        // The database view names the type through a text cast of PrdtTypeId compared with TypeID,
        // and sums stock from tabStorage. The file view shows the raw TypeID and 0 stock. The
        // trailing '' column fills the last caption.
        query.statement =
            S("SELECT p.ID, p.ProductNO, p.ProductName, p.BarCode, ") +
            (file ? S("p.TypeID")
                  : S("(SELECT t.prdtName FROM tabPrdtType t WHERE CAST(t.PrdtTypeId "
                      "AS TEXT) = p.TypeID)")) +
            S(", p.specs, p.CUnit, p.CostPrice, p.SellPrice, p.UpLimit, p.LowLimit, ") +
            (file ? S("0")
                  : S("(SELECT COALESCE(SUM(s.SNumber), 0) FROM tabStorage s WHERE "
                      "s.ProductID = p.ID)")) +
            S(", p.Remark, '' FROM tabProduct p ORDER BY p.ID");
        query.captions =
            split("ID,编号,产品名称,助记码,分类,规格,单位,成本价,销售价,库存上限,库存下限,"
                  "当前数量,备注,颜色");
        query.numbers = {{7, Price}, {8, Price}, {9, Quantity}, {10, Quantity}, {11, Quantity}};
        break;
    default:
        query.statement = S("SELECT ManID, OrgID, ManName, Age, Sex, Address, Tel, Remark FROM "
                            "tabMan ORDER BY ManID");
        query.captions = split("manId,编号,姓名,年龄,性别,地址,电话,备注");
        break;
    }
    return query;
}
