/*
 * Defines each numbered list mode as a ModeDef and turns a ModeDef into SQL. A ModeDef holds a
 * caption, a FROM clause, a fixed condition, a date column, an ordering, grid columns and a detail
 * kind. ModeDefinition tries the mode groups in a fixed order and takes the first match. It then
 * marks the modes that use a caller's filter and fills in default column widths.
 * BuildListStatement builds the SELECT from that definition and collects its bound values in
 * placeholder order. It returns an unordered, an ordered and a paged form.
 */
#include "masterdata/DBTabModes.h"

#include <QColor>

namespace {

// Every caption, table name and condition literal in this file passes through here as UTF-8, so
// the Chinese captions keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

using C = ColumnDesign;
// Takes the same three arguments as Column, in the same order: the SQL source expression, the
// result alias and the grid caption.
ColumnDesign Col(const char* source, const char* field, const char* caption) {
    return Column(source, field, caption);
}

// Row colour that RedWhenSet attaches to reversed documents. P, Q and M below are short names for
// the kinds passed to as().
const QColor Red(255, 0, 0);
const NumberKind P = NumberKind::Price;
const NumberKind Q = NumberKind::Quantity;
const NumberKind M = NumberKind::Money;

// Builds stored-value/shown-text pairs for named(), in the order given. For example, {"0", "主仓库"}
// shows that text wherever the column holds "0".
QList<QPair<QString, QString>>
Names(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<QPair<QString, QString>> names;
    for (const auto& [stored, shown] : list)
        names.append({S(stored), S(shown)});
    return names;
}

// An empty condition or dateColumn means no fixed condition or no date range, because
// BuildListStatement tests both with isEmpty. Fields not set here, such as keyColumn and filtered,
// keep their defaults.
ModeDef Def(int mode, const char* caption, const char* from, const char* condition,
            const char* dateColumn, const char* orderBy, QList<ColumnDesign> columns,
            DetailKind detail = DetailKind::None, int stockKind = 0) {
    ModeDef def;
    def.mode = mode;
    def.caption = S(caption);
    def.from = S(from);
    def.condition = S(condition);
    def.dateColumn = S(dateColumn);
    def.orderBy = S(orderBy);
    def.grid.columns = std::move(columns);
    def.detail = detail;
    def.stockKind = stockKind;
    return def;
}

// The column flags reversed documents: their rows red and outside the sums.
void RedWhenSet(ModeDef& def, int column) {
    // The rule and reversedColumn must name the same grid index. That index counts hidden columns
    // too.
    def.grid.rowRules.append({column, true, Red});
    // A definition records only one reversed column. A second call would overwrite this index but
    // append a second rule.
    def.grid.reversedColumn = column;
}

// A journal whose grid shows no reversal flag gets it hidden after its columns.
ModeDef Reversible(ModeDef def, const char* flagSource) {
    // The flag goes last so the indices of the columns already listed do not move. In the sales
    // journal there are 16 columns, at indices 0–15, so the flag lands at index 16.
    def.grid.columns << Column(flagSource, "StrikeFlag", "反冲").hide();
    RedWhenSet(def, int(def.grid.columns.size()) - 1);
    return def;
}

// ---- master and reference lists ----

std::optional<ModeDef> MasterList(int mode) {
    // Master lists have no date column, so BuildListStatement never adds a date range to them.
    // Unknown modes return nullopt so ModeDefinition can try the next group.
    switch (mode) {
    case 1:
        return Def(
            1, "仓库表", "tabPlace", "", "", "ID",
            {Col("tabPlace.ID", "ID", "ID").hide(), Col("tabPlace.PlaceNo", "PlaceNo", "仓库编号"),
             Col("tabPlace.PlaceName", "PlaceName", "仓库名称"),
             Col("tabPlace.Remark", "Remark", "所在地"), Col("tabPlace.ManName", "ManName", "库管"),
             Col("tabPlace.Tel", "Tel", "联系电话"),
             Col("tabPlace.PosUseFlag", "PosUseFlag", "仓库类型")
                 .named(Names({{"0", "主仓库"}, {"1", "分仓库"}}))});
    case 7:
    case 8: {
        // Modes 7 and 8 read the same tabClient table. The supplier form changes captions, drops
        // the credit columns, adds a prepaid sum, and selects CSFlag = 1 instead of 0.
        const bool supplier = mode == 8;
        QList<ColumnDesign> columns{
            Col("tabClient.ID", "ID", "ID").hide(),
            Col("tabClient.ClientNO", "ClientNO", supplier ? "供应商编号" : "客户编号"),
            Col("tabClient.ClientName", "ClientName", supplier ? "供应商" : "客户名称"),
            Col("tabClient.ClGrdID", "ClGrdID", "信誉等级")};
        // Customer-only columns sit after the credit grade, so every later column has a different
        // index in the two modes.
        if (!supplier)
            columns << Col("tabClient.CreditDegree", "CreditDegree", "信誉额度").as(M)
                    << Col("tabClient.Rebate", "Rebate", "综合折扣")
                    << Col("tabClient.AccountRec", "AccountRec", "结余款").as(M);
        // The type name comes through a LEFT JOIN, so a client whose TypeID matches no tabGramCode
        // row still appears, with an empty type.
        columns << Col("tabGramCode.MyCode", "TypeName", "类型")
                << Col("tabClient.ManName", "ManName", "企业代表")
                << Col("tabClient.Phone", "Phone", "电话") << Col("tabClient.Fax", "Fax", "传真")
                << Col("tabClient.Mobile", "Mobile", "移动电话")
                << Col("tabClient.ImpInfo", "ImpInfo", "开户行")
                << Col("tabClient.AccountNo", "AccountNo", "帐号")
                << Col("tabClient.DutiesNo", "DutiesNo", "税号")
                << Col("tabClient.Address", "Address", "送货地址")
                << Col("tabClient.Commerce", "Commerce", "商务地址");
        // A correlated subquery sums tabRemain.SNumber for each supplier. A supplier with no
        // tabRemain rows gets NULL here rather than zero.
        if (supplier)
            columns << Col("(SELECT SUM(tabRemain.SNumber) FROM tabRemain "
                           "WHERE tabRemain.ClientID = tabClient.ID)",
                           "Prepaid", "预付款")
                           .as(M)
                           .total();
        columns << Col("tabClient.Remark", "Remark", "备注");
        // The tabGramCode TypeID in the join (0 for customers, 1 for suppliers) follows the same
        // split as the CSFlag condition.
        return Def(mode, supplier ? "供应商资料表" : "客户资料表",
                   supplier ? "tabClient LEFT JOIN tabGramCode ON tabGramCode.TypeID = 1 "
                              "AND tabGramCode.RecordID = tabClient.TypeID"
                            : "tabClient LEFT JOIN tabGramCode ON tabGramCode.TypeID = 0 "
                              "AND tabGramCode.RecordID = tabClient.TypeID",
                   supplier ? "tabClient.CSFlag = 1" : "tabClient.CSFlag = 0", "", "ID", columns);
    }
    case 9:
        return Def(9, "承运商资料表", "tabTranUnit", "", "", "ID",
                   {Col("tabTranUnit.ID", "ID", "ID").hide(),
                    Col("tabTranUnit.UnitNo", "UnitNo", "承运商编号"),
                    Col("tabTranUnit.UnitName", "UnitName", "承运商名称"),
                    Col("tabTranUnit.UnitMan", "UnitMan", "联系人"),
                    Col("tabTranUnit.TEL", "TEL", "联系方式"),
                    Col("tabTranUnit.ZIP", "ZIP", "邮编"),
                    Col("tabTranUnit.Address", "Address", "地址"),
                    Col("tabTranUnit.Remark", "Remark", "备注")});
    case 18:
        return Def(
            18, "现金银行", "tabBank", "", "", "ID",
            {Col("tabBank.ID", "ID", "ID").hide(), Col("tabBank.BankName", "BankName", "账户名称"),
             Col("tabBank.TypeID", "TypeID", "类别").named(Names({{"0", "存款"}, {"1", "现金"}})),
             Col("tabBank.ImpInfo", "ImpInfo", "开户行"),
             Col("tabBank.AccountNo", "AccountNo", "银行账号"), Col("tabBank.Tel", "Tel", "电话")});
    case 19:
        return Def(
            19, "POS终端设置", "TabPosSys", "", "", "SysID",
            {Col("TabPosSys.SysID", "SysID", "SysID").hide(),
             Col("TabPosSys.HostIP", "HostIP", "主机IP"),
             Col("TabPosSys.LocalIP", "LocalIP", "机器IP"),
             Col("TabPosSys.WorkMan", "WorkMan", "收银员"),
             Col("TabPosSys.IsWork", "IsWork", "状态").named(Names({{"0", "离线"}}), S("工作")),
             Col("TabPosSys.WorkMoney", "WorkMoney", "合计收款金额").as(M),
             Col("TabPosSys.InitMoney", "InitMoney", "初始金额").as(M),
             Col("TabPosSys.WorkTime", "WorkTime", "当班时间"),
             Col("TabPosSys.WorkCount", "WorkCount", "开单个数"),
             Col("TabPosSys.WorkBackMoney", "WorkBackMoney", "合计找还金额").as(M),
             Col("TabPosSys.WorkOutMoney", "WorkOutMoney", "合计提款金额").as(M)});
    case 30: {
        ModeDef def = Def(30, "操作日志汇总记录", "TabOperRecord", "", "", "ID",
                          {Col("TabOperRecord.ID", "ID", "ID").hide(),
                           Col("TabOperRecord.ManID", "ManID", "操作员"),
                           Col("TabOperRecord.OperDate", "OperDate", "操作时间"),
                           Col("TabOperRecord.IpAddress", "IpAddress", "主机地址"),
                           Col("TabOperRecord.OperType", "OperType", "操作类型"),
                           Col("TabOperRecord.WinFlag", "WinFlag", "窗口名称"),
                           Col("TabOperRecord.Remark", "Remark", "操作描述")});
        // Only the operation log lets the user move its columns.
        def.grid.movableColumns = true;
        return def;
    }
    case 188:
        // The inner JOIN on ProductNO = ProductGroupId drops procedures whose group matches no
        // product. The LEFT JOIN keeps procedures that have no work type.
        return Def(188, "计件工序定义",
                   "TabWorkProcedure JOIN tabProduct ON tabProduct.ProductNO = "
                   "TabWorkProcedure.ProductGroupId LEFT JOIN TabWorkType ON "
                   "TabWorkType.WorkTypeId = TabWorkProcedure.WorkTypeId",
                   "", "", "Id",
                   {Col("TabWorkProcedure.Id", "Id", "Id").hide(),
                    Col("TabWorkProcedure.WorkName", "WorkName", "工序名称"),
                    Col("TabWorkType.WorkTypeName", "WorkTypeName", "所属工种"),
                    Col("TabWorkProcedure.WorkPiece", "WorkPiece", "计件单价").as(P),
                    Col("tabProduct.ProductName", "ProductName", "商品名称"),
                    Col("tabProduct.specs", "specs", "规格"),
                    Col("TabWorkProcedure.Remark", "Remark", "备注")});
    default:
        return std::nullopt;
    }
}

// ---- dated lists and journals ----

const char* const ComeInFrom = "tabComeIn LEFT JOIN tabMan ON tabMan.ManID = tabComeIn.ManID "
                               "LEFT JOIN tabPlace ON tabPlace.ID = tabComeIn.PlaceID";

// Each case filters tabComeIn by a WinFlag value and passes that same number as stockKind. For
// example, 8 for requisitions and 11 for losses.
std::optional<ModeDef> StockDocumentJournal(int mode, const ModeCodeLists&) {
    // Goods-in, requisition, material return, transfer and loss share tabComeIn.
    switch (mode) {
    case 50:
    case 61:
    case 62: {
        ModeDef def = Def(
            mode, "进仓流水账", ComeInFrom, "tabComeIn.WinFlag = 4", "tabComeIn.InDate", "ComeInID",
            {Col("tabComeIn.ComeInNo", "ComeInNo", "进仓单号"),
             Col("tabComeIn.ComeInID", "ComeInID", "ComeInID").hide(),
             Col("tabComeIn.InDate", "InDate", "进仓日期"),
             Col("tabMan.ManName", "ManName", "经手人"), Col("tabComeIn.Remark", "Remark", "备注")},
            DetailKind::StockLines, 4);
        // Here the hidden ID is at index 1, because the document number comes first. The key
        // column therefore has to be named explicitly.
        def.keyColumn = 1;
        // Rows are counted on the document number column, which is index 0.
        def.grid.countColumn = 0;
        // Reversible appends the flag at index 5, after the five columns above.
        return Reversible(def, "tabComeIn.StrikeFlag");
    }
    case 51:
    case 65:
        // The same columns serve both modes. Only the number caption differs, depending on whether
        // the mode is 65.
        return Reversible(
            Def(mode, "领料流水账", ComeInFrom, "tabComeIn.WinFlag = 8", "tabComeIn.InDate",
                "ComeInID",
                {Col("tabComeIn.ComeInID", "ComeInID", "ComeInID").hide(),
                 Col("tabComeIn.ComeInNo", "ComeInNo", mode == 65 ? "领料单号" : "进仓单号"),
                 Col("tabComeIn.InDate", "InDate", "领料日期"),
                 Col("tabPlace.PlaceName", "PlaceName", "仓库名"),
                 Col("tabMan.ManName", "ManName", "领料人"),
                 Col("tabComeIn.Remark", "Remark", "备注")},
                DetailKind::StockLines, 8),
            "tabComeIn.StrikeFlag");
    case 52:
    case 66:
        return Reversible(Def(mode, "退料流水账", ComeInFrom, "tabComeIn.WinFlag = 9",
                              "tabComeIn.InDate", "ComeInID",
                              {Col("tabComeIn.ComeInID", "ComeInID", "ComeInID").hide(),
                               Col("tabComeIn.ComeInNo", "ComeInNo", "退料单号"),
                               Col("tabComeIn.InDate", "InDate", "退料日期"),
                               Col("tabPlace.PlaceName", "PlaceName", "仓库名"),
                               Col("tabMan.ManName", "ManName", "退料人"),
                               Col("tabComeIn.Remark", "Remark", "备注")},
                              DetailKind::StockLines, 9),
                          "tabComeIn.StrikeFlag");
    case 54:
    case 64:
        // OptType is shown raw as the source warehouse. The joined tabPlace name is the
        // destination, because the join uses PlaceID.
        return Reversible(Def(mode, "调拨流水账", ComeInFrom, "tabComeIn.WinFlag = 7",
                              "tabComeIn.InDate", "ComeInID",
                              {Col("tabComeIn.ComeInID", "ComeInID", "ComeInID").hide(),
                               Col("tabComeIn.ComeInNo", "ComeInNo", "调拨单号"),
                               Col("tabComeIn.InDate", "InDate", "调拨日期"),
                               Col("tabComeIn.OptType", "OptType", "调出仓库"),
                               Col("tabPlace.PlaceName", "PlaceName", "调入仓库"),
                               Col("tabMan.ManName", "ManName", "调动人"),
                               Col("tabComeIn.Remark", "Remark", "备注")},
                              DetailKind::StockLines, 7),
                          "tabComeIn.StrikeFlag");
    case 80:
    case 180:
        return Reversible(Def(mode, "库存损废流水帐", ComeInFrom, "tabComeIn.WinFlag = 11",
                              "tabComeIn.InDate", "ComeInID",
                              {Col("tabComeIn.ComeInID", "ComeInID", "ComeInID").hide(),
                               Col("tabComeIn.ComeInNo", "ComeInNo", "报损单号"),
                               Col("tabComeIn.InDate", "InDate", "报损日期"),
                               Col("tabPlace.PlaceName", "PlaceName", "报废仓库"),
                               Col("tabMan.ManName", "ManName", "经手人"),
                               Col("tabComeIn.Contract", "Contract", "报废原因"),
                               Col("tabComeIn.Remark", "Remark", "备注")},
                              DetailKind::StockLines, 11),
                          "tabComeIn.StrikeFlag");
    case 53:
    case 63: {
        // A stocktake has no fixed condition and already lists its reversal flag at index 1. So it
        // calls RedWhenSet directly instead of Reversible, which would add a second flag column.
        ModeDef def =
            Def(mode, "盘点流水账", "tabCheck LEFT JOIN tabPlace ON tabPlace.ID = tabCheck.PlaceID",
                "", "tabCheck.ChkDate", "ID",
                {Col("tabCheck.ID", "ID", "ID").hide(),
                 Col("tabCheck.StrikeFlag", "StrikeFlag", "反冲").hide(),
                 Col("tabCheck.ChkNo", "ChkNo", "盘点单号"),
                 Col("tabCheck.ChkDate", "ChkDate", "盘点日期"),
                 Col("tabPlace.PlaceName", "PlaceName", "仓库名"),
                 Col("tabCheck.TolStoreNum", "TolStoreNum", "帐面数量").as(Q).total(),
                 Col("tabCheck.MasterNumber", "MasterNumber", "实际库存").as(Q).total(),
                 Col("tabCheck.TolWinOrNot", "TolWinOrNot", "盈亏数量").as(Q).total(),
                 Col("tabCheck.TolMoney", "TolMoney", "盈亏金额").as(M).total(),
                 Col("tabCheck.Remark", "Remark", "备注")},
                DetailKind::CountDifferences);
        RedWhenSet(def, 1);
        return def;
    }
    default:
        return std::nullopt;
    }
}

std::optional<ModeDef> TradeJournal(int mode, const ModeCodeLists& lists) {
    switch (mode) {
    case 3:
    case 13: {
        // The CSFlag = 1 test is in the ON clause, not WHERE. A document whose SupplyID points at
        // a customer row still lists, with an empty supplier name.
        ModeDef def = Def(
            mode, mode == 3 ? "入库流水账" : " 进货流水帐",
            "tabComeIn LEFT JOIN tabClient ON tabClient.ID = tabComeIn.SupplyID "
            "AND tabClient.CSFlag = 1 LEFT JOIN tabPlace ON tabPlace.ID = tabComeIn.PlaceID "
            "LEFT JOIN tabMan ON tabMan.ManID = tabComeIn.ManID",
            "tabComeIn.WinFlag = 0", "tabComeIn.InDate", "ComeInID",
            {Col("tabComeIn.ComeInID", "ComeInID", "ComeInID").hide(),
             Col("tabComeIn.FinFlag", "FinFlag", "结清").check(),
             Col("tabComeIn.StrikeFlag", "StrikeFlag", "反冲").hide(),
             Col("tabComeIn.ComeInNo", "ComeInNo", "入库单据号"),
             Col("tabComeIn.InDate", "InDate", "入库日期"),
             Col("tabClient.ClientName", "ClientName", "供应商名称"),
             Col("tabComeIn.PayModeID", "PayModeID", "发票类型").codeList(lists.invoiceTypes),
             Col("tabComeIn.PayDate", "PayDate", "应付日期"),
             Col("tabComeIn.PayNum", "PayNum", "总金额").as(M).total(),
             Col("tabComeIn.Contract", "Contract", "合同号"),
             Col("tabPlace.PlaceName", "PlaceName", "入库仓库"),
             Col("tabMan.ManName", "ManName", "业务员"), Col("tabComeIn.Remark", "Remark", "备注")},
            DetailKind::StockLines, 0);
        // StrikeFlag is index 2, after the hidden ComeInID and the FinFlag check column.
        RedWhenSet(def, 2);
        return def;
    }
    case 4:
    case 14:
        // There is no fixed condition, so every tabSales row in the date range lists. The reversal
        // flag is appended at index 16.
        return Reversible(
            Def(mode, mode == 4 ? "销售流水账" : "销售流水帐",
                "tabSales LEFT JOIN tabClient ON tabClient.ID = tabSales.ClientID "
                "AND tabClient.CSFlag = 0 LEFT JOIN tabBank ON tabBank.ID = tabSales.BankID "
                "LEFT JOIN tabMan ON tabMan.ManID = tabSales.ManID "
                "LEFT JOIN tabPlace ON tabPlace.ID = tabSales.PlaceID",
                "", "tabSales.SaleTime", "SaleID",
                {Col("tabSales.SaleID", "SaleID", "SaleID").hide(),
                 Col("tabSales.SaleFlag", "SaleFlag", "销售类型")
                     .named(Names({{"0", "赊销"}, {"1", "现款"}}), S("POS")),
                 Col("tabSales.FinFlag", "FinFlag", "款项结清").check(),
                 Col("tabSales.SaleNO", "SaleNO", "销售单据号"),
                 Col("tabClient.ClientName", "ClientName", "客户名称"),
                 Col("tabSales.SaleTime", "SaleTime", "销售时间"),
                 Col("tabSales.RecDate", "RecDate", "应收日期"),
                 Col("tabSales.PayModeID", "PayModeID", "发票类型").codeList(lists.invoiceTypes),
                 Col("tabSales.RecMonMode", "RecMonMode", "收款方式")
                     .codeList(lists.payModes, S("现金")),
                 Col("tabBank.BankName", "BankName", "收款去向"),
                 // "-1" marks a bill drawn from no order: nothing to show.
                 Col("tabSales.BillNo", "BillNo", "票号").named({{S("-1"), QString()}}),
                 Col("tabMan.ManName", "ManName", "业务员"),
                 Col("tabSales.RecNum", "RecNum", "总金额").as(M).total(),
                 Col("tabSales.Remark", "Remark", "备注"),
                 Col("tabPlace.PlaceName", "PlaceName", "出库仓库"),
                 Col("tabSales.GoWhere", "GoWhere", "送货地址")},
                DetailKind::StockLines, 1),
            "tabSales.StrikeFlag");
    case 5:
    case 15:
        // Payments carry no reversal column, so their rows never turn red.
        return Def(
            mode, mode == 5 ? "付款流水账" : "付款流水帐",
            "tabPay LEFT JOIN tabClient ON tabClient.ID = tabPay.SupplyID "
            "LEFT JOIN tabBank ON tabBank.ID = tabPay.BankID",
            "", "tabPay.PayDate", "ID",
            {Col("tabPay.ID", "ID", "ID").hide(), Col("tabPay.PayNo", "PayNo", "付款单据号"),
             Col("tabPay.PayDate", "PayDate", "付款日期"),
             Col("tabClient.ClientName", "ClientName", "供应商"),
             Col("tabPay.TotPayIt", "TotPayIt", "付款金额").as(M).total(),
             Col("tabPay.PayModeID", "PayModeID", "付款方式").codeList(lists.payModes, S("现金")),
             Col("tabPay.PayType", "PayType", "付款类型")
                 .named(Names({{"0", "预付款"}, {"1", " 应付款"}})),
             Col("tabBank.BankName", "BankName", "付款去向"),
             Col("tabPay.BillNo", "BillNo", "票号"), Col("tabPay.Remark", "Remark", "备注")},
            DetailKind::PaymentsPaid);
    case 6:
    case 16:
        // The receipt date is stored as text; datetime() reads it as a date on both backends.
        return Def(
            mode, mode == 6 ? "收款流水账" : "收款流水帐",
            "tabReceive LEFT JOIN tabClient ON tabClient.ID = tabReceive.ClientID "
            "LEFT JOIN tabBank ON tabBank.ID = tabReceive.BankID",
            "", "datetime(tabReceive.RecDate)", "ID",
            {Col("tabReceive.ID", "ID", "ID").hide(),
             Col("tabReceive.RecNo", "RecNo", "收款单据号"),
             Col("tabReceive.RecDate", "RecDate", "收款日期"),
             Col("tabClient.ClientName", "ClientName", "客户"),
             Col("tabReceive.TotReceiveIt", "TotReceiveIt", "收款总额").as(M).total(),
             Col("tabReceive.UsrFlag", "UsrFlag", "使用结余款").check(),
             Col("tabReceive.AccountRec", "AccountRec", "结余款").as(M),
             Col("tabReceive.PayModeID", "PayModeID", "收款方式").codeList(lists.payModes),
             Col("tabReceive.PayType", "PayType", "收款类型")
                 .named(Names(
                     {{"0", "预收款"}, {"1", "应收款"}, {"2", "现款已收"}, {"3", "退货冲应收"}})),
             Col("tabBank.BankName", "BankName", "收款去向"),
             Col("tabReceive.BillNo", "BillNo", "票号"),
             Col("tabReceive.Remark", "Remark", "备注")},
            DetailKind::SalesReceived);
    case 10:
        // COALESCE keeps one missing part from making the whole text NULL. A product "A" with a
        // NULL spec shows as "A  ()".
        return Def(10, "产品跟踪表",
                   "tabPrdtTract LEFT JOIN tabProduct ON tabProduct.ID = tabPrdtTract.PrdtID "
                   "LEFT JOIN tabClient ON tabClient.ID = tabPrdtTract.SupplyID",
                   "", "tabPrdtTract.NoteDate", "ID",
                   {Col("tabPrdtTract.ID", "ID", "ID").hide(),
                    Col("tabProduct.ProductNO", "ProductNo", "产品编号"),
                    Col("COALESCE(tabProduct.ProductName, '') || '  (' || "
                        "COALESCE(tabProduct.specs, '') || ')'",
                        "NameSpecs", "品名（规格）"),
                    Col("tabClient.ClientName", "ClientName", "供应商"),
                    Col("tabPrdtTract.NoteDate", "NoteDate", "记录日期"),
                    Col("tabPrdtTract.PNumber", "PNumber", "数量").as(Q),
                    Col("tabPrdtTract.QsType", "QsType", "问题类型"),
                    Col("tabPrdtTract.QsDes", "QsDes", "问题描述"),
                    Col("tabPrdtTract.SAnswer", "SAnswer", "答复"),
                    Col("tabPrdtTract.SAnswerDegree", "SAnswerDegree", "答复满意度"),
                    Col("tabPrdtTract.FinFlag", "FinFlag", "完成")});
    case 11:
        // The inner JOIN to tabSales hides dispatch rows that have no matching sale. The settled
        // and sent flags come from the sale, not from the dispatch.
        return Def(11, "销售出库流水帐",
                   "tabComeOut JOIN tabSales ON tabSales.SaleID = tabComeOut.SaleID "
                   "LEFT JOIN tabClient ON tabClient.ID = tabSales.ClientID "
                   "LEFT JOIN tabPlace ON tabPlace.ID = tabComeOut.PlaceID",
                   "", "tabComeOut.SendDate", "ComeOutID",
                   {Col("tabComeOut.ComeOutID", "ComeOutID", "ComeOutID").hide(),
                    Col("tabSales.FinFlag", "FinFlag", "结清标志").check(),
                    Col("tabSales.SndFlag", "SndFlag", "出货标志").check(),
                    Col("tabClient.ClientName", "ClientName", "客户名称"),
                    Col("tabSales.SaleNO", "SaleNO", "销售单号"),
                    Col("tabSales.SaleTime", "SaleTime", "销售时间"),
                    Col("tabComeOut.ComeOutNo", "ComeOutNo", "出库单号"),
                    Col("tabComeOut.SendDate", "SendDate", "出库时间"),
                    Col("tabComeOut.RecNum", "RecNum", "代收金额").as(M).total(),
                    Col("tabPlace.PlaceName", "PlaceName", "仓库名称"),
                    Col("tabComeOut.Remark", "Remark", "提货人"),
                    Col("tabComeOut.CarNo", "CarNo", "车号"),
                    Col("tabComeOut.ManID", "ManID", "经手人")},
                   DetailKind::Dispatch);
    case 12: {
        // Ordering by WholeNo first keeps the inquiry rows that share a WholeNo together, and ID
        // orders them within it. WholeNo stays hidden in the last column.
        ModeDef def = Def(12, "商品询价表",
                          "tabAskPrice LEFT JOIN tabProduct ON tabProduct.ID = tabAskPrice.DuctID "
                          "LEFT JOIN tabMan ON tabMan.ManID = tabAskPrice.ManID "
                          "LEFT JOIN tabClient ON tabClient.ID = tabAskPrice.SupplyID",
                          "", "tabAskPrice.SDate", "WholeNo, ID",
                          {Col("tabAskPrice.ID", "ID", "ID").hide(),
                           Col("tabClient.ClientName", "ClientName", "供应商"),
                           Col("tabProduct.ProductName", "ProductName", "商品名称"),
                           Col("tabProduct.specs", "specs", "规格"),
                           Col("tabAskPrice.SDate", "SDate", "日期"),
                           Col("tabAskPrice.Uprice", "Uprice", "价格").as(P),
                           Col("tabAskPrice.Remark", "Remark", "备注"),
                           Col("tabMan.ManName", "ManName", "业务员"),
                           Col("tabAskPrice.WholeNo", "WholeNo", "WholeNo").hide()});
        return def;
    }
    case 70:
    case 71:
        return Def(
            mode, "报价单流水帐",
            "tabQuote LEFT JOIN tabClient ON tabClient.ID = tabQuote.ClientID "
            "LEFT JOIN tabMan ON tabMan.ManID = tabQuote.ManID",
            "", "tabQuote.QuoteDate", "ID",
            {Col("tabQuote.ID", "ID", "ID").hide(), Col("tabQuote.QuoteNo", "QuoteNO", "报价单号"),
             Col("tabQuote.QuoteDate", "QuoteDate", "报价日期"),
             Col("tabClient.ClientName", "ClientName", "客户名称"),
             Col("tabQuote.PayMode", "PayMode", "付款方式").codeList(lists.payModes),
             Col("tabQuote.GiveDate", "GiveDate", "交货日期"),
             Col("tabMan.ManName", "ManName", "报价人"), Col("tabQuote.Remark", "Remark", "备注")},
            DetailKind::QuoteLines);
    case 75:
        // The inner JOIN hides invoices whose ClientID matches no client. Unlike mode 85, this
        // amount is not totalled.
        return Def(
            75, "销售发票流水", "tabInvoice JOIN tabClient ON tabClient.ID = tabInvoice.ClientID",
            "", "tabInvoice.RecDate", "ID",
            {Col("tabInvoice.ID", "ID", "ID").hide(), Col("tabInvoice.RecNo", "RecNo", "发票号"),
             Col("tabInvoice.RecDate", "RecDate", "开票日期"),
             Col("tabClient.ClientName", "ClientName", "客户"),
             Col("tabInvoice.TotReceiveIt", "TotReceiveIt", "开票总额").as(M),
             Col("tabInvoice.BillNo", "BillNo", "票号"), Col("tabInvoice.Remark", "Remark", "备注"),
             Col("tabInvoice.mailtype", "mailtype", "邮寄凭证号")},
            DetailKind::SalesInvoiced);
    case 85:
        return Def(
            85, "采购发票流水",
            "tabComeInvoice JOIN tabClient ON tabClient.ID = tabComeInvoice.ClientID", "",
            "tabComeInvoice.RecDate", "ID",
            {Col("tabComeInvoice.ID", "ID", "ID").hide(),
             Col("tabComeInvoice.RecNo", "RecNo", "发票号"),
             Col("tabComeInvoice.RecDate", "RecDate", "开票日期"),
             Col("tabClient.ClientName", "ClientName", "供应商"),
             Col("tabComeInvoice.TotReceiveIt", "TotReceiveIt", "开票总额").as(M).total(YuanMask),
             Col("tabComeInvoice.BillNo", "BillNo", "票号"),
             Col("tabComeInvoice.Remark", "Remark", "备注")},
            DetailKind::PurchaseInvoiced);
    default:
        return std::nullopt;
    }
}

std::optional<ModeDef> OrderAndReturnJournal(int mode, const ModeCodeLists& lists) {
    switch (mode) {
    case 100:
    case 104:
    case 102:
    case 106: {
        // Modes 102 and 106 are sales orders on TabOutOrder. Modes 100 and 104 are purchase orders
        // on TabInOrder, with the same column layout.
        const bool sales = mode == 102 || mode == 106;
        const char* table = sales ? "TabOutOrder" : "TabInOrder";
        const QString t = QString::fromLatin1(table);
        // col prefixes a field with the chosen table. The UTF-8 buffer lives only until Column
        // returns, so the pointer is valid for that call alone.
        auto col = [&](const char* field, const char* alias, const char* caption) {
            const QByteArray source = (t + QLatin1Char('.') + QString::fromLatin1(field)).toUtf8();
            return Column(source.constData(), alias, caption);
        };
        // This is built by hand rather than through Def, because the FROM clause and date column
        // depend on the table name. The condition stays empty.
        ModeDef def;
        def.mode = mode;
        def.caption = S(sales ? "销售订单流水帐" : "进货订单流水帐");
        // For mode 102 this reads "TabOutOrder JOIN tabClient ON tabClient.ID =
        // TabOutOrder.ClientID LEFT JOIN tabMan ON tabMan.ManID = TabOutOrder.ManID".
        def.from = t + QStringLiteral(" JOIN tabClient ON tabClient.ID = ") + t +
                   QStringLiteral(".ClientID LEFT JOIN tabMan ON tabMan.ManID = ") + t +
                   QStringLiteral(".ManID");
        def.dateColumn = t + QStringLiteral(".OrderTime");
        def.orderBy = QStringLiteral("OrderID");
        def.grid.columns = {
            col("OrderID", "OrderID", "OrderID").hide(),
            col("StrikeFlag", "StrikeFlag", "反冲").hide(),
            col("FinFlag", "FinFlag", "已发货").check(),
            col("OrderNO", "OrderNO", "订单单号"),
            Column("tabClient.ClientName", "ClientName", sales ? "客户" : "供应商"),
            col("RecNum", "RecNum", "总金额").as(M).total(YuanMask),
            Column("tabMan.ManName", "ManName", "业务员"),
            col("OrderTime", "OrderTime", "订货日期"),
            col("RecDate", "RecDate", sales ? (mode == 106 ? "交货日期" : "收款日期") : "交货日期"),
            col("GoWhere", "GoWhere", sales ? "送货地点" : "交货地点"),
            col("Remark", "Remark", "备注")};
        def.detail = sales ? DetailKind::OutOrderLines : DetailKind::InOrderLines;
        // StrikeFlag is index 1, after the hidden OrderID.
        RedWhenSet(def, 1);
        return def;
    }
    case 101:
    case 105: {
        ModeDef def =
            Def(mode, "进货退货流水帐",
                "tabComeInBack LEFT JOIN tabClient ON tabClient.ID = tabComeInBack.ClientID "
                "LEFT JOIN tabMan ON tabMan.ManID = tabComeInBack.ManID "
                "LEFT JOIN tabPlace ON tabPlace.ID = tabComeInBack.PlaceID "
                "LEFT JOIN tabBank ON tabBank.ID = tabComeInBack.BankID",
                "", "tabComeInBack.ComeInBackTime", "ComeInBackID",
                {Col("tabComeInBack.ComeInBackID", "ComeInBackID", "ComeInBackID").hide(),
                 Col("tabComeInBack.StrikeFlag", "StrikeFlag", "反冲").hide(),
                 Col("tabComeInBack.ComeInBackNo", "ComeInBackNo", "进货退货单号"),
                 Col("tabComeInBack.ComeInBackTime", "ComeInBackTime", "退货日期"),
                 Col("tabClient.ClientName", "ClientName", "供应商"),
                 Col("tabComeInBack.RecNum", "RecNum", "收款金额").as(M).total(YuanMask),
                 Col("tabMan.ManName", "ManName", "业务员"),
                 Col("tabComeInBack.RecModeID", "RecModeID", "收款方式")
                     .codeList(lists.payModes, S("现金")),
                 Col("tabBank.BankName", "BankName", "收款帐户"),
                 Col("tabComeInBack.ContractNo", "ContractNo", "票号"),
                 Col("tabPlace.PlaceName", "PlaceName", "退入仓库"),
                 Col("tabComeInBack.Remark", "Remark", "备注")},
                DetailKind::StockLines, 2);
        // The purchase-return StrikeFlag is index 1 and drives the red rows directly.
        RedWhenSet(def, 1);
        return def;
    }
    case 103:
    case 107: {
        // A return's StrikeFlag also records the refund offset; only a
        // reversal row says the return itself was reversed.
        ModeDef def =
            Def(mode, "销售退货流水帐",
                "tabSaleBack LEFT JOIN tabClient ON tabClient.ID = tabSaleBack.ClientID "
                "LEFT JOIN tabMan ON tabMan.ManID = tabSaleBack.ManID "
                "LEFT JOIN tabPlace ON tabPlace.ID = tabSaleBack.PlaceID "
                "LEFT JOIN tabBank ON tabBank.ID = tabSaleBack.BankID",
                "", "tabSaleBack.SaleBackTime", "SaleBackID",
                {Col("tabSaleBack.SaleBackID", "SaleBackID", "SaleBackID").hide(),
                 Col("tabSaleBack.StrikeFlag", "StrikeFlag", "冲应收").hide(),
                 Col("tabSaleBack.SaleBackNo", "SaleBackNo", "销售退货单号"),
                 Col("tabSaleBack.SaleBackTime", "SaleBackTime", "退货日期"),
                 Col("tabClient.ClientName", "ClientName", "客户"),
                 Col("tabSaleBack.RecNum", "RecNum", "收款金额").as(M).total(YuanMask),
                 Col("tabMan.ManName", "ManName", "业务员"),
                 Col("tabSaleBack.PayModeID", "PayModeID", "付款方式").codeList(lists.payModes),
                 Col("tabBank.BankName", "BankName", "退款帐户"),
                 Col("tabSaleBack.ContractNo", "ContractNo", "票号"),
                 Col("tabPlace.PlaceName", "PlaceName", "退入仓库"),
                 Col("tabSaleBack.Remark", "Remark", "备注"),
                 Col("CASE WHEN EXISTS (SELECT 1 FROM TabStrike WHERE TabStrike.BillNo = "
                     "tabSaleBack.SaleBackNo) THEN 1 ELSE 0 END",
                     "Reversed", "Reversed")
                     .hide()},
                DetailKind::StockLines, 3);
        // Index 12 is the hidden Reversed column appended last: the columns run from SaleBackID at
        // 0 to Remark at 11.
        RedWhenSet(def, 12);
        return def;
    }
    case 110:
        // The rows are ordered by WholeNo, then type, then ID, so the documents of one WholeNo
        // stay together.
        return Def(110, "时间段流水帐", "AllInOut", "", "AllInOut.mDate", "WholeNo, mType, mID",
                   {Col("AllInOut.mID", "mID", "mID").hide(),
                    Col("AllInOut.mType", "mType", "类型"), Col("AllInOut.mNo", "mNo", "单号"),
                    Col("AllInOut.mDate", "mDate", "开单日期"),
                    Col("AllInOut.mClient", "mClient", " 客户（供应商）"),
                    Col("AllInOut.mMoney", "mMoney", "金额").as(M).total(YuanMask),
                    Col("AllInOut.WholeNo", "WholeNo", "WholeNo").hide()},
                   DetailKind::ByDocumentType);
    case 120:
        return Def(120, "红字反冲流水帐",
                   "TabStrike LEFT JOIN tabMan ON tabMan.ManID = TabStrike.strikeMan", "",
                   "TabStrike.strikeDate", "ID",
                   {Col("TabStrike.ID", "ID", "ID").hide(),
                    Col("TabStrike.BillType", "BillType", "单据类型"),
                    Col("TabStrike.BillNo", "BillNo", "单据号"),
                    Col("TabStrike.strikeDate", "strikeDate", "冲单日期"),
                    Col("tabMan.ManName", "ManName", "冲单人"),
                    Col("TabStrike.Remark", "Remark", "备注")});
    case 189:
    case 191: {
        // Modes 189 and 191 read WorkHuiZongView, with IsWork 0 for assembly and 1 for
        // disassembly. The subquery keeps the original name as its alias, so the column sources
        // still resolve.
        const bool assembly = mode == 189;
        // The newest 100 production rows of the kind first, then the date range.
        ModeDef def = Def(
            mode, assembly ? "生产组装流水帐" : "生产拆卸流水帐",
            assembly ? "(SELECT * FROM WorkHuiZongView WHERE IsWork = 0 "
                       "ORDER BY WrokData DESC, WorkId DESC LIMIT 100) WorkHuiZongView"
                     : "(SELECT * FROM WorkHuiZongView WHERE IsWork = 1 "
                       "ORDER BY WrokData DESC, WorkId DESC LIMIT 100) WorkHuiZongView",
            "", "WorkHuiZongView.WrokData", "WorkId",
            {Col("WorkHuiZongView.WorkId", "WorkId", "WorkId").hide(),
             assembly ? Col("WorkHuiZongView.StrikeFlag", "StrikeFlag", "反冲")
                      : Col("WorkHuiZongView.StrikeFlag", "StrikeFlag", "反冲").star(),
             Col("WorkHuiZongView.WorkNo", "WorkNo", "生产单号"),
             Col("WorkHuiZongView.ProductName", "ProductName", assembly ? "组装商品" : "拆卸商品"),
             Col("WorkHuiZongView.WrokData", "WrokData", "生产日期"),
             Col("WorkHuiZongView.ManName", "ManName", "员工姓名"),
             Col("WorkHuiZongView.WorkName", "WorkName", "工序名称"),
             assembly ? Col("WorkHuiZongView.WNumber", "WNumber", "生产数量").total()
                      : Col("WorkHuiZongView.WNumber", "WNumber", "生产数量"),
             Col("WorkHuiZongView.PlaceName", "PlaceName", "车间仓库"),
             Col("WorkHuiZongView.Remark", "Remark", "备注")},
            DetailKind::BillOfMaterials);
        // Index 7 is WNumber: WorkId, StrikeFlag, WorkNo, ProductName, WrokData, ManName,
        // WorkName, then WNumber. Only the assembly form totals it, so only that footer gets the
        // quantity format.
        if (assembly)
            def.grid.columns[7].footerMask = QtyFormat;
        // The flag is at index 1 in both forms. Disassembly shows it as a star, assembly as the
        // plain value.
        RedWhenSet(def, 1);
        return def;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

// The shown groups use disjoint mode numbers, so the order of the attempts decides nothing among
// them. Each group answers nullopt for modes it does not know, and SummaryList is tried last with
// today's date.
std::optional<ModeDef> ModeDefinition(int mode, const ModeCodeLists& lists, const QDate& today) {
    std::optional<ModeDef> def = MasterList(mode);
    if (!def)
        def = TradeJournal(mode, lists);
    if (!def)
        def = StockDocumentJournal(mode, lists);
    if (!def)
        def = OrderAndReturnJournal(mode, lists);
    if (!def)
        def = SummaryList(mode, today);
    if (!def)
        return std::nullopt;
    // Each filtered mode reuses the definition of a base mode: 13 of 3, 61 and 62 of 50, 180 of
    // 80, and so on. The flag makes BuildListStatement take the caller's filter in place of the
    // date range.
    static const QList<int> filteredModes{13, 14, 15, 16,  61,  62,  63,  64,
                                          65, 66, 71, 104, 105, 106, 107, 180};
    def->filtered = filteredModes.contains(mode);
    // Widths are filled last, so a width set on a column beforehand is kept.
    SetFixedWidths(def->grid);
    return def;
}

// Gives each visible column with no width a width by the first rule that matches. The order of the
// rules matters: "供应商编号" contains both a name word and "号", so it gets 140, not 115.
void SetFixedWidths(GridDesign& grid) {
    // Any word found anywhere in the caption counts as a match.
    const auto mentions = [](const QString& caption, std::initializer_list<const char*> words) {
        for (const char* word : words)
            if (caption.contains(QString::fromUtf8(word)))
                return true;
        return false;
    };
    for (ColumnDesign& column : grid.columns) {
        // A positive width is kept, and hidden columns are never given one.
        if (column.width > 0 || column.hidden)
            continue;
        const QString& caption = column.caption;
        // Check and star columns come first, then numeric or summed columns. "合计收款金额", a money
        // column, gets 95 before any caption word is tested.
        if (column.rendering == ColumnDesign::Rendering::Check ||
            column.rendering == ColumnDesign::Rendering::Star)
            column.width = 45;
        else if (column.number || column.sum)
            column.width = 95;
        else if (mentions(caption, {"时间"}))
            column.width = 135;
        else if (mentions(caption, {"日期", "有效期"}))
            column.width = 90;
        else if (mentions(caption, {"备注", "描述", "地址", "说明"}))
            column.width = 180;
        else if (mentions(caption, {"名称", "客户", "供应商", "商品", "产品", "品名"}))
            column.width = 140;
        else if (mentions(caption, {"号", "编码"}))
            column.width = 115;
        else
            column.width = 80;
    }
}

// Each mode appears once, with the filtered variants next to their base modes (3 then 13, 50 then
// 61 and 62). Modes 21–26 come last.
QList<int> AllModes() {
    return {1,   7,   8,   9,   18,  19,  30,  188, 3,   13,  4,   14,  5,  15, 6,  16, 10,  11,
            12,  50,  61,  62,  51,  65,  52,  66,  53,  63,  54,  64,  70, 71, 75, 80, 180, 85,
            100, 104, 101, 105, 102, 106, 103, 107, 110, 120, 189, 191, 21, 22, 23, 24, 25,  26};
}

// Bound values follow the placeholder order: select values, condition values, then the filter
// values or the two dates, then the extra values. Changing the order of the steps in build would
// misalign them.
ListStatement BuildListStatement(const ModeDef& def, QDate from, QDate to,
                                 const QString& filterCondition, const QVariantList& filterValues,
                                 const QString& extra, const QVariantList& extraValues) {
    ListStatement list;
    // build takes the date column as an argument so the paged form can compare through a different
    // expression while keeping the same placeholders.
    const auto build = [&](const QString& dateColumn, QVariantList* values) {
        QString statement =
            QStringLiteral("SELECT ") + def.grid.selectList() + QStringLiteral(" FROM ") + def.from;
        *values = def.selectValues;
        QStringList conditions;
        // Each piece is wrapped in parentheses, so an OR inside one condition cannot bind across
        // the AND that joins them.
        if (!def.condition.isEmpty()) {
            conditions << QLatin1Char('(') + def.condition + QLatin1Char(')');
            *values += def.conditionValues;
        }
        // A filtered mode never gets the date range, even when the caller's filter is empty. In
        // that case no condition is added at all.
        if (def.filtered) {
            QString filter = filterCondition.trimmed();
            // A leading "WHERE " is removed in any case, with its six characters. "where a = ?"
            // becomes "a = ?".
            if (filter.startsWith(QLatin1String("WHERE "), Qt::CaseInsensitive))
                filter = filter.mid(6).trimmed();
            if (!filter.isEmpty()) {
                conditions << QLatin1Char('(') + filter + QLatin1Char(')');
                *values += filterValues;
            }
        } else if (!dateColumn.isEmpty()) {
            // A reversed range is swapped, so swapping from and to gives the same statement.
            QDate first = from, last = to;
            if (first > last)
                std::swap(first, last);
            // The end bound is midnight at the start of the end day, as the
            // journals have always compared.
            conditions << dateColumn + QStringLiteral(" >= ? AND ") + dateColumn +
                              QStringLiteral(" <= ?");
            *values << QVariant(QDateTime(first, QTime(0, 0)))
                    << QVariant(QDateTime(last, QTime(0, 0)));
        }
        if (!conditions.isEmpty())
            statement += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        if (!def.groupBy.isEmpty())
            statement += QStringLiteral(" GROUP BY ") + def.groupBy;
        if (!def.having.isEmpty())
            statement += QStringLiteral(" HAVING ") + def.having;
        // Extra wraps the whole statement as subquery q, so it can test result aliases and
        // aggregates. The values of the extra come after all the inner ones.
        if (!extra.isEmpty()) {
            statement = QStringLiteral("SELECT * FROM (") + statement +
                        QStringLiteral(") q WHERE ") + extra;
            *values += extraValues;
        }
        return statement;
    };
    list.unordered = build(def.dateColumn, &list.values);
    // The ORDER BY follows any extra wrapper, so orderBy must use names visible in q. That is why
    // it lists aliases such as ComeInID.
    list.ordered = list.unordered + QStringLiteral(" ORDER BY ") + def.orderBy;
    // Pages walk the list's order: with the date index in reach, SQLite
    // would read and sort the whole range for every page. The date compared
    // through COALESCE is no index term; aggregates keep the indexed form.
    QVariantList pagedValues;
    // The paged form changes only the column text, so its values match list.values one for one.
    // pagedValues is discarded for that reason. With no date column, paged is the unordered
    // statement itself.
    list.paged =
        def.dateColumn.isEmpty()
            ? list.unordered
            : build(QStringLiteral("COALESCE(") + def.dateColumn + QStringLiteral(", NULL)"),
                    &pagedValues);
    return list;
}
