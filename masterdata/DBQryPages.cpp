/*
 * Describes each query page as data. A page lists its conditions in row order, each with a
 * caption, column, kind of match and pick list. It also gives the order its numeric conditions are
 * checked in, the line tables its line conditions search, and the date columns its radio group
 * chooses between. The helpers in the anonymous namespace each fill one condition, line source or
 * page. buildPages assembles the whole list once, all() keeps it for the program's life, and find
 * looks a page up by its number. BuildQryFilter reads these descriptions with the user's inputs,
 * which must follow each page's condition order.
 */
#include "masterdata/DBQryPages.h"

namespace {

// The captions and column names in this file are UTF-8 literals, so every char text passes through
// here.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A LIKE match on the column; trimming is on unless the caller turns it off.
QryCondition pattern(const char* caption, const char* column, bool trim = true) {
    QryCondition c;
    c.caption = s(caption);
    c.match = QryMatch::TextPattern;
    c.column = s(column);
    c.trim = trim;
    return c;
}

// A name typed into or chosen from a list of party names, matched against the
// parties the document points at.
QryCondition namePattern(const char* caption, const char* partyColumn, QryPick pick) {
    // The comparison always runs on tabClient.ClientName inside the wrap. For example, page 14
    // gives "tabComeInBack.ClientID IN (SELECT ID FROM tabClient WHERE ClientName LIKE ? ESCAPE
    // ...)". The typed or chosen name is not trimmed.
    QryCondition c;
    c.caption = s(caption);
    c.match = QryMatch::NamePattern;
    c.column = QStringLiteral("ClientName");
    c.wrap = s(partyColumn) + QStringLiteral(" IN (SELECT ID FROM tabClient WHERE %1)");
    c.trim = false;
    c.pick = pick;
    c.editable = true;
    return c;
}

QryCondition equality(const char* caption, const char* column, bool trim) {
    QryCondition c;
    c.caption = s(caption);
    c.match = QryMatch::TextEquality;
    c.column = s(column);
    c.trim = trim;
    return c;
}

QryCondition recordId(const char* caption, const char* column, QryPick pick,
                      bool editable = false) {
    QryCondition c;
    c.caption = s(caption);
    c.match = QryMatch::RecordId;
    c.column = s(column);
    c.pick = pick;
    c.editable = editable;
    // Only these three picks keep text IDs. termOf then binds their IDs, and the -1 used when
    // nothing is chosen, as strings. All other picks bind integers.
    c.textId =
        pick == QryPick::Staff || pick == QryPick::LossStaff || pick == QryPick::LossDepartments;
    return c;
}

// Compares the chosen list position, not an ID, with the column; nothing chosen compares with -1.
QryCondition position(const char* caption, const char* column, QryPick pick,
                      bool editable = false) {
    QryCondition c;
    c.caption = s(caption);
    c.match = QryMatch::CodePosition;
    c.column = s(column);
    c.pick = pick;
    c.editable = editable;
    return c;
}

// A two-entry list whose position, 0 or 1, is compared with the column. It is always editable.
QryCondition fixedList(const char* caption, const char* column, const char* first,
                       const char* second) {
    QryCondition c = position(caption, column, QryPick::Fixed, true);
    c.fixedItems = {s(first), s(second)};
    return c;
}

// The refusal is the message kept for this condition when its number is refused.
QryCondition compare(const char* caption, const char* column, const char* refusal) {
    QryCondition c;
    c.caption = s(caption);
    c.match = QryMatch::Comparison;
    c.column = s(column);
    c.refusal = s(refusal);
    return c;
}

// Carries no column; BuildQryFilter substitutes the page's chosen date column when it builds the
// term.
QryCondition after() {
    QryCondition c;
    c.caption = QStringLiteral("某日之后：");
    c.match = QryMatch::DateAfter;
    return c;
}

QryCondition before() {
    QryCondition c;
    c.caption = QStringLiteral("某日之前：");
    c.match = QryMatch::DateBefore;
    return c;
}

// A condition on the document's lines; `second` names the column in the
// second line source where the page has one.
QryCondition line(QryCondition c, const char* second = nullptr) {
    // Without a second column, both line sources search the same one. This suits tabProduct
    // columns, since every sub-select joins tabProduct.
    c.onLine = true;
    c.lineColumn2 = second ? s(second) : c.column;
    return c;
}

// The fields are, in order: document key, ledger table, its key, its product column, and a
// restriction. The restriction keeps only ledger rows whose WinFlag equals the given kind, for
// example "TabStoreDuct.WinFlag = 4" on pages 6 and 7. The kind is an integer formatted by arg, so
// no typed text enters it.
QryLineSource storeLines(const char* documentKey, int kind) {
    return {s(documentKey), QStringLiteral("TabStoreDuct"), QStringLiteral("PID"),
            QStringLiteral("DuctID"), QStringLiteral("TabStoreDuct.WinFlag = %1").arg(kind)};
}

// A line table of its own needs no restriction; it joins tabProduct through ProductID.
QryLineSource subLines(const char* documentKey, const char* table, const char* key) {
    return {s(documentKey), s(table), s(key), QStringLiteral("ProductID"), {}};
}

QryPage page(int number, const char* check, const char* ok, int mode, bool always, int height) {
    QryPage p;
    p.page = number;
    // Page 0 is named "Default" and every other page its number as text, for example 18 gives
    // "18".
    p.pageName = number == 0 ? QStringLiteral("Default") : QString::number(number);
    p.checkHandler = s(check);
    p.okHandler = s(ok);
    p.mode = mode;
    p.alwaysReload = always;
    p.height = height;
    return p;
}

// One date column with no caption that is not stored as text. Whatever the radio position,
// dateColumnOf falls back to it.
QList<QryDateColumn> fixedDate(const char* column) {
    return {{QString(), s(column), false}};
}

// Pages 18 and 19: a stock document of one kind with its person and lines.
QryPage stockPersonPage(int number, const char* check, const char* ok, int mode, int kind,
                        const char* numberCaption, const char* personCaption) {
    // The three comparisons sit at positions 5 to 7, which is exactly what validationOrder lists.
    // The person is a staff pick, so its ID is bound as text. Page 18 passes kind 8 and page 19
    // kind 9 to the ledger restriction.
    QryPage p = page(number, check, ok, mode, true, 450);
    p.conditions = {
        pattern(numberCaption, "tabComeIn.ComeInNo"),
        recordId(personCaption, "tabComeIn.ManID", QryPick::Staff, true),
        recordId("仓库名称：", "tabComeIn.PlaceID", QryPick::Warehouses, true),
        line(pattern("商品名称：", "tabProduct.ProductName")),
        line(pattern("商品编号：", "tabProduct.ProductNo")),
        line(compare("数    量：", "ABS(TabStoreDuct.SNumber)", "数量为非法数值！")),
        line(compare("价    格：", "TabStoreDuct.CostPrice", "价格为非法数值！")),
        line(compare("总 金 额：", "ABS(TabStoreDuct.TotMoney)", "总金额为非法数值！")),
        pattern("备    注：", "tabComeIn.Remark"),
        after(),
        before(),
    };
    p.validationOrder = {5, 6, 7};
    p.lineSources = {storeLines("tabComeIn.ComeInID", kind)};
    p.dateColumns = fixedDate("tabComeIn.InDate");
    return p;
}

// Pages 10 and 12: orders by their header.
QryPage orderPage(int number, const char* check, const char* ok, int mode, int height,
                  const char* table, QryPick names, const char* partyCaption) {
    const QString t = s(table);
    // Prefixes a column with the order table, for example "TabInOrder" and "OrderNO" give
    // "TabInOrder.OrderNO".
    const auto col = [&t](const char* column) -> QString {
        return t + QLatin1Char('.') + s(column);
    };
    QryPage p = page(number, check, ok, mode, true, height);
    QryCondition no = pattern("订单单号：", "");
    no.column = col("OrderNO");
    QryCondition party = namePattern(partyCaption, "", names);
    // Replaces the empty-column wrap that namePattern built, so the party is matched through this
    // table's ClientID.
    party.wrap = col("ClientID") + QStringLiteral(" IN (SELECT ID FROM tabClient WHERE %1)");
    QryCondition remark = pattern("备    注：", "");
    remark.column = col("Remark");
    QryCondition total = compare("总 金 额：", "", "总金额为非法数值！");
    total.column = col("RecNum");
    QryCondition where = pattern("交货地点：", "");
    where.column = col("GoWhere");
    QryCondition man = recordId("业 务 员：", "", QryPick::Staff);
    man.column = col("ManID");
    p.conditions = {no, party, remark, total, where, man, after(), before()};
    // Position 3 is the total, the only comparison on this page.
    p.validationOrder = {3};
    // Radio position 0 filters on OrderTime and position 1 on RecDate.
    p.dateColumns = {{QStringLiteral("订货日期"), col("OrderTime"), false},
                     {QStringLiteral("交货日期"), col("RecDate"), false}};
    return p;
}

// Pages 11 and 13: orders by their lines.
QryPage orderLinePage(int number, const char* check, const char* ok, int mode, int height,
                      const char* documentKey, const char* table, bool sales) {
    const QString t = s(table);
    // Builds a line comparison on the order's line table, for example TabOutOrderSub.UPrice.
    const auto cmp = [&t](const char* caption, const char* column,
                          const char* refusal) -> QryCondition {
        QryCondition c = compare(caption, "", refusal);
        c.column = t + QLatin1Char('.') + s(column);
        return line(c);
    };
    QryPage p = page(number, check, ok, mode, false, height);
    // The two product patterns take positions 0 and 1; the five comparisons below take positions 2
    // to 6.
    p.conditions = {line(pattern("商品编号：", "tabProduct.ProductNO")),
                    line(pattern("商品名称：", "tabProduct.ProductName"))};
    // Only the captions, refusals and the fifth column differ between sales and purchase orders:
    // Rebate for sales, FetchNum for purchases.
    if (sales) {
        p.conditions << cmp("销 售 价：", "UPrice", "成本价为非法数值！")
                     << cmp("税    率：", "TaxRate", "税率为非法数值！")
                     << cmp("收费金额：", "TolMoney", "付款金额为非法数值！")
                     << cmp("数    量：", "CurNumber", "数量为非法值！")
                     << cmp("折    扣：", "Rebate", "已收数量为非法值！");
    } else {
        p.conditions << cmp("成 本 价：", "UPrice", "成本价为非法数值！")
                     << cmp("税    率：", "TaxRate", "税率为非法数值！")
                     << cmp("付款金额：", "TolMoney", "付款金额为非法数值！")
                     << cmp("数    量：", "CurNumber", "数量为非法值！")
                     << cmp("已收数量：", "FetchNum", "已收数量为非法值！");
    }
    // Covers all five comparisons, positions 2 to 6, in the order they are checked; the first
    // refused one stops the check.
    p.validationOrder = {5, 3, 6, 2, 4};
    p.lineSources = {subLines(documentKey, table, "OrderID")};
    return p;
}

QList<QryPage> buildPages() {
    // Pages are appended in number order, but the numbers skip 20, so page 21 sits at list
    // position 20. Lookups go through find, never by position.
    QList<QryPage> pages;

    QryPage p0 = page(0, "cbO_OrderClick", "btnO_YesClick", 14, true, 500);
    // These conditions sit at positions 0 to 13 and the inputs must follow them in this order; the
    // dates are at 12 and 13.
    p0.conditions = {
        fixedList("销售类型：", "tabSales.SaleFlag", "销售开单", "现款销售"),
        pattern("销售单号：", "tabSales.SaleNO"),
        recordId("客户名称：", "tabSales.ClientID", QryPick::Clients, true),
        recordId("出货仓库：", "tabSales.PlaceID", QryPick::Warehouses, true),
        compare("总 金 额：", "tabSales.RecNum", "销售数量非法数值！"),
        position("发票类型：", "tabSales.PayModeID", QryPick::InvoiceTypes),
        position("收款方式：", "tabSales.RecMonMode", QryPick::PayModes),
        recordId("收款去向：", "tabSales.BankID", QryPick::Accounts),
        pattern("票    号：", "tabSales.BillNo"),
        recordId("业 务 员：", "tabSales.ManID", QryPick::Staff),
        pattern("备    注：", "tabSales.Remark"),
        pattern("送货地址：", "tabSales.GoWhere"),
        after(),
        before(),
    };
    // Position 4, the total, is the only comparison.
    p0.validationOrder = {4};
    p0.dateColumns = {{QStringLiteral("销售时间"), QStringLiteral("tabSales.SaleTime"), false},
                      {QStringLiteral("应付款时间"), QStringLiteral("tabSales.RecDate"), false}};
    pages << p0;

    // Sales bills made in the program keep their lines in the stock ledger,
    // imported ones in tabSaleSub: both are searched.
    QryPage p1 = page(1, "cbO_ProductClick", "btnOS_YesClick", 14, false, 345);
    // Every condition here is a line condition, so the filter is a single term: two sub-selects
    // joined by OR. Each condition given a second column searches tabSaleSub in the first and
    // TabStoreDuct in the second. The ABS around ledger quantities and totals compares their
    // magnitudes.
    p1.conditions = {
        line(pattern("商品名称：", "tabProduct.ProductName")),
        line(compare("销 售 价：", "tabSaleSub.UPrice", "售价为非法数值！"), "TabStoreDuct.UPrice"),
        line(compare("税    率：", "tabSaleSub.TaxRate", "税率为非法数值！"),
             "TabStoreDuct.TaxRate"),
        line(compare("折    扣：", "tabSaleSub.Rebate", "折扣为非法值！"), "TabStoreDuct.Rebate"),
        line(compare("销售数量：", "tabSaleSub.CurNumber", "销售数量非法数值！"),
             "ABS(TabStoreDuct.SNumber)"),
        line(compare("总 金 额：", "tabSaleSub.TolMoney", "付款金额为非法数值！"),
             "ABS(TabStoreDuct.TotMoney)"),
        line(pattern("商品编号：", "tabProduct.ProductNO")),
        line(pattern("订 单 号：", "tabSaleSub.OrderNo"), "TabStoreDuct.PriorNo"),
        line(compare("退货数量：", "tabSaleSub.BackNum", "销售数量非法数值！"),
             "ABS(TabStoreDuct.BackNum)"),
    };
    // The six comparisons, at positions 1 to 5 and 8, are checked in this order.
    p1.validationOrder = {2, 3, 1, 5, 4, 8};
    // The ledger source is limited to WinFlag 1 rows. Both sources point at tabSales.SaleID, so
    // either one can match a bill.
    p1.lineSources = {subLines("tabSales.SaleID", "tabSaleSub", "SaleID"),
                      storeLines("tabSales.SaleID", 1)};
    pages << p1;

    QryPage p2 = page(2, "cbI_NoClick", "btnI_YesClick", 13, true, 440);
    p2.conditions = {
        pattern("入库单号：", "tabComeIn.ComeInNo"),
        recordId("供 应 商：", "tabComeIn.SupplyID", QryPick::Suppliers),
        pattern("合 同 号：", "tabComeIn.Contract"),
        compare("总 金 额：", "tabComeIn.PayNum", "总金额非法数值！"),
        position("发票类型：", "tabComeIn.PayModeID", QryPick::InvoiceTypes),
        recordId("业 务 员：", "tabComeIn.ManID", QryPick::Staff),
        recordId("进入仓库：", "tabComeIn.PlaceID", QryPick::Warehouses),
        after(),
        before(),
        pattern("备    注：", "tabComeIn.Remark"),
    };
    // Position 3, the total, is the only comparison. The dates sit at positions 7 and 8, ahead of
    // the remark.
    p2.validationOrder = {3};
    p2.dateColumns = {{QStringLiteral("入库时间"), QStringLiteral("tabComeIn.InDate"), false},
                      {QStringLiteral("限定时间"), QStringLiteral("tabComeIn.PayDate"), false}};
    pages << p2;

    QryPage p3 = page(3, "cbI_ProductIDClick", "btnI_Yes1Click", 13, false, 255);
    p3.conditions = {
        line(pattern("商品编号：", "tabProduct.ProductNo")),
        line(pattern("商品名称：", "tabProduct.ProductName")),
        line(compare("进    价：", "TabStoreDuct.UPrice", "进价为非法数值！")),
        line(compare("数    量：", "ABS(TabStoreDuct.SNumber)", "入库数量非法数值！")),
        line(compare("税    率：", "TabStoreDuct.TaxRate", "税率为非法数值！")),
        line(compare("总 金 额：", "ABS(TabStoreDuct.TotMoney)", "总金额为非法值！")),
    };
    p3.validationOrder = {3, 4, 5, 2};
    // A page of line conditions only, with one ledger source: isLinePage reports true and the
    // whole filter is one sub-select.
    p3.lineSources = {storeLines("tabComeIn.ComeInID", 0)};
    pages << p3;

    QryPage p4 = page(4, "cbP_PayNoClick", "btP_OKClick", 15, false, 430);
    // Here the bill number and remark use equality rather than patterns, trimmed before they are
    // bound.
    p4.conditions = {
        pattern("付款单号：", "tabPay.PayNo"),
        position("付款方式：", "tabPay.PayModeID", QryPick::PayModes, true),
        fixedList("付款类型：", "tabPay.PayType", "预付款", "应付款"),
        recordId("付款去向：", "tabPay.BankID", QryPick::Accounts, true),
        compare("本次付款：", "tabPay.PayIt", "本次付款金额为非法数值！"),
        equality("票    号：", "tabPay.BillNo", true),
        equality("备    注：", "tabPay.Remark", true),
        after(),
        before(),
    };
    p4.validationOrder = {4};
    p4.dateColumns = fixedDate("tabPay.PayDate");
    pages << p4;

    QryPage p5 = page(5, "cbR_RecNoClick", "btR_OKClick", 16, false, 435);
    p5.conditions = {
        pattern("收款单号：", "tabReceive.RecNo"),
        position("收款方式：", "tabReceive.PayModeID", QryPick::PayModes, true),
        compare("本收收款：", "tabReceive.ReceiveIt", "本次收款金额为非法数值！"),
        fixedList("收款类型：", "tabReceive.PayType", "预收款", "应收款"),
        compare("结 余 款：", "tabReceive.AccountRec", "结余款为非法值！"),
        recordId("收款去向：", "tabReceive.BankID", QryPick::Accounts, true),
        pattern("票    号：", "tabReceive.BillNo"),
        pattern("备    注：", "tabReceive.Remark"),
        after(),
        before(),
    };
    // Positions 2 and 4 are this page's two comparisons.
    p5.validationOrder = {2, 4};
    // The receipt keeps its date as text: its date part is compared.
    p5.dateColumns = {{QString(), QStringLiteral("SUBSTR(tabReceive.RecDate, 1, 10)"), true}};
    pages << p5;

    QryPage p6 = page(6, "cbRP_RecNOClick", "btRP_OKClick", 61, false, 290);
    // Mixes header and line conditions. When the batch is ticked, its sub-select sits between the
    // number and remark terms, at the point where it stands among the ticked rows.
    p6.conditions = {
        pattern("进仓编号：", "tabComeIn.ComeInNo"),
        line(equality("批    号：", "TabStoreDuct.cBatch", true)),
        pattern("备    注：", "tabComeIn.Remark"),
        after(),
        before(),
    };
    p6.lineSources = {storeLines("tabComeIn.ComeInID", 4)};
    p6.dateColumns = fixedDate("tabComeIn.InDate");
    pages << p6;

    QryPage p7 = page(7, "cbRP_PlaceClick", "btRP_OK1Click", 62, false, 260);
    // The warehouse is a line condition here, compared with the ledger's PlaceID inside the
    // sub-select rather than with the document header.
    p7.conditions = {
        line(pattern("商品名称：", "tabProduct.ProductName")),
        line(recordId("仓库名称：", "TabStoreDuct.PlaceID", QryPick::Warehouses, true)),
        line(pattern("商品编号：", "tabProduct.ProductNo")),
        line(compare("数    量：", "ABS(TabStoreDuct.SNumber)", "数量为非法数值！")),
        line(compare("价    格：", "TabStoreDuct.CostPrice", "价格为非法数值！")),
        line(compare("总 金 额：", "ABS(TabStoreDuct.TotMoney)", "总金额为非法数值！")),
    };
    // Checks price, then quantity, then total.
    p7.validationOrder = {4, 3, 5};
    p7.lineSources = {storeLines("tabComeIn.ComeInID", 4)};
    pages << p7;

    QryPage p8 = page(8, "cbC_ChkClick", "btC_OKClick", 63, true, 435);
    p8.conditions = {
        pattern("盘点单号：", "tabCheck.ChkNo"),
        recordId("仓库名称：", "tabCheck.PlaceID", QryPick::Warehouses, true),
        compare("盈亏数量：", "tabCheck.CNumber", "数量为非法数值！"),
        compare("盈亏金额：", "tabCheck.TolMoney", "总金额为非法数值！"),
        pattern("备    注：", "tabCheck.Remark"),
        after(),
        before(),
    };
    // Both comparisons, positions 2 and 3, are checked.
    p8.validationOrder = {2, 3};
    p8.dateColumns = fixedDate("tabCheck.ChkDate");
    pages << p8;

    QryPage p9 = page(9, "cbM_MoveNoClick", "btM_OkClick", 64, true, 320);
    // The source and target warehouses are both warehouse picks, compared with SupplyID and
    // PlaceID respectively.
    p9.conditions = {
        pattern("调拨单号：", "tabComeIn.ComeInNo"),
        recordId("调 出 仓：", "tabComeIn.SupplyID", QryPick::Warehouses, true),
        recordId("调 入 仓：", "tabComeIn.PlaceID", QryPick::Warehouses, true),
        line(pattern("产品编号：", "tabProduct.ProductNo")),
        line(pattern("产品名称：", "tabProduct.ProductName")),
        line(compare("数    量：", "ABS(TabStoreDuct.SNumber)", "数量为非法值！")),
        line(compare("价    格：", "TabStoreDuct.CostPrice", "价格为非法数值！")),
        line(compare("总 金 额：", "ABS(TabStoreDuct.TotMoney)", "总金额为非法数值！")),
        pattern("备    注：", "tabComeIn.Remark"),
        after(),
        before(),
    };
    p9.validationOrder = {5, 6, 7};
    p9.lineSources = {storeLines("tabComeIn.ComeInID", 7)};
    p9.dateColumns = fixedDate("tabComeIn.InDate");
    pages << p9;

    // Purchase orders and sales orders share the builders; they differ in table, party list,
    // height and mode.
    pages << orderPage(10, "cbIO_OrderClick", "btIO_OKClick", 104, 400, "TabInOrder",
                       QryPick::SupplierNames, "供 应 商：");
    pages << orderLinePage(11, "cbIO_ProductIDClick", "btIO_OK1Click", 104, 290,
                           "TabInOrder.OrderID", "TabInOrderSub", false);
    pages << orderPage(12, "cbOO_OrderClick", "btOO_OKClick", 106, 390, "TabOutOrder",
                       QryPick::ClientNames, "客    户：");
    pages << orderLinePage(13, "cbOO_ProductIDClick", "btOO_OK1Click", 106, 285,
                           "TabOutOrder.OrderID", "TabOutOrderSub", true);

    QryPage p14 = page(14, "cbCB_OrderClick", "btCB_OKClick", 105, true, 450);
    // The supplier is matched by name through tabClient, using the return's ClientID.
    p14.conditions = {
        pattern("退货单号：", "tabComeInBack.ComeInBackNo"),
        namePattern("供 应 商：", "tabComeInBack.ClientID", QryPick::SupplierNames),
        pattern("备    注：", "tabComeInBack.Remark"),
        position("收款方式：", "tabComeInBack.RecModeID", QryPick::PayModes),
        recordId("收款款户：", "tabComeInBack.BankID", QryPick::Accounts),
        recordId("退入仓库：", "tabComeInBack.PlaceID", QryPick::Warehouses),
        compare("收款金额：", "tabComeInBack.RecNum", "付款金额为非法数值！"),
        pattern("票    号：", "tabComeInBack.ContractNo"),
        recordId("业 务 员：", "tabComeInBack.ManID", QryPick::Staff),
        after(),
        before(),
    };
    // Position 6, the amount, is the only comparison.
    p14.validationOrder = {6};
    p14.dateColumns = fixedDate("tabComeInBack.ComeInBackTime");
    pages << p14;

    QryPage p15 = page(15, "cbCBS_ProductIDClick", "btCBS_OKClick", 105, false, 315);
    // All conditions are on lines of a single ledger source, limited to WinFlag 2 rows.
    p15.conditions = {
        line(pattern("商品编号：", "tabProduct.ProductNO")),
        line(pattern("商品名称：", "tabProduct.ProductName")),
        line(compare("销 售 价：", "TabStoreDuct.UPrice", "销售价为非法数值！")),
        line(compare("税    率：", "TabStoreDuct.TaxRate", "税率为非法数值！")),
        line(compare("收费金额：", "ABS(TabStoreDuct.TotMoney)", "收费金额为非法数值！")),
        line(compare("数    量：", "ABS(TabStoreDuct.SNumber)", "数量为非法值！")),
        line(compare("折    扣：", "TabStoreDuct.Rebate", "已收数量为非法值！")),
        line(pattern("订 货 单：", "TabStoreDuct.PriorNo")),
    };
    // Checks quantity, tax rate, discount, price and amount, in that order.
    p15.validationOrder = {5, 3, 6, 2, 4};
    p15.lineSources = {storeLines("tabComeInBack.ComeInBackID", 2)};
    pages << p15;

    QryPage p16 = page(16, "cbSB_OrderClick", "btSB_OKClick", 107, true, 450);
    // The client is matched by name through tabClient, using the return's ClientID.
    p16.conditions = {
        pattern("退货单号：", "tabSaleBack.SaleBackNo"),
        namePattern("客    户：", "tabSaleBack.ClientID", QryPick::ClientNames),
        position("付款方式：", "tabSaleBack.PayModeID", QryPick::PayModes),
        recordId("退款帐户：", "tabSaleBack.BankID", QryPick::Accounts),
        pattern("备    注：", "tabSaleBack.Remark"),
        recordId("退入仓库：", "tabSaleBack.PlaceID", QryPick::Warehouses),
        compare("收款金额：", "tabSaleBack.RecNum", "总金额为非法数值！"),
        pattern("票    号：", "tabSaleBack.ContractNo"),
        recordId("业 务 员：", "tabSaleBack.ManID", QryPick::Staff),
        after(),
        before(),
    };
    // Position 6, the amount, is the only comparison.
    p16.validationOrder = {6};
    p16.dateColumns = fixedDate("tabSaleBack.SaleBackTime");
    pages << p16;

    // Returns made in the program keep their lines in the stock ledger,
    // imported ones in tabSaleBackSub: both are searched.
    QryPage p17 = page(17, "cbSBS_NOClick", "btSBS_OKClick", 107, false, 320);
    // Like page 1, every condition is a line condition. Conditions given a second column search
    // tabSaleBackSub in the first source and the ledger, limited to WinFlag 3, in the second.
    p17.conditions = {
        line(pattern("商品编号：", "tabProduct.ProductNO")),
        line(pattern("商品名称：", "tabProduct.ProductName")),
        line(compare("销 售 价：", "tabSaleBackSub.UPrice", "销售价为非法数值！"),
             "TabStoreDuct.UPrice"),
        line(compare("税    率：", "tabSaleBackSub.TaxRate", "税率为非法数值！"),
             "TabStoreDuct.TaxRate"),
        line(compare("收费金额：", "tabSaleBackSub.TolMoney", "收费金额为非法数值！"),
             "ABS(TabStoreDuct.TotMoney)"),
        line(compare("数    量：", "tabSaleBackSub.CurNumber", "数量为非法值！"),
             "ABS(TabStoreDuct.SNumber)"),
        line(compare("折    扣：", "tabSaleBackSub.Rebate", "已收数量为非法值！"),
             "TabStoreDuct.Rebate"),
        line(pattern("销 售 单：", "tabSaleBackSub.SaleNo"), "TabStoreDuct.PriorNo"),
    };
    // Checks quantity, tax rate, discount, price and amount, in that order.
    p17.validationOrder = {5, 3, 6, 2, 4};
    p17.lineSources = {subLines("tabSaleBack.SaleBackID", "tabSaleBackSub", "SaleBackID"),
                       storeLines("tabSaleBack.SaleBackID", 3)};
    pages << p17;

    // Pages 18 and 19 differ only in mode, ledger kind and the captions of the number and the
    // person.
    pages << stockPersonPage(18, "cbD_OrderClick", "btD_OKClick", 65, 8, "领料单号：",
                             "领 料 人：");
    pages << stockPersonPage(19, "cbT_OrderClick", "btT_OKClick", 66, 9, "退料单号：",
                             "退 料 人：");

    // This page has no comparison, so it gets no validation order and FirstRefusedCondition always
    // returns -1 for it.
    QryPage p21 = page(21, "cbbQ_NoClick", "btnQ_OKClick", 71, true, 400);
    // An untrimmed equality on an editable list that starts empty, so whatever text is shown is
    // compared exactly.
    QryCondition quoteRemark = equality("备    注：", "tabQuote.Remark", false);
    quoteRemark.pick = QryPick::Empty;
    quoteRemark.editable = true;
    p21.conditions = {
        pattern("报价单号：", "tabQuote.QuoteNo"),
        recordId("报 价 人：", "tabQuote.ManID", QryPick::Staff, true),
        recordId("客    户：", "tabQuote.ClientID", QryPick::Clients, true),
        position("付款方式：", "tabQuote.PayMode", QryPick::PayModes, true),
        quoteRemark,
        after(),
        before(),
    };
    p21.dateColumns = fixedDate("tabQuote.QuoteDate");
    pages << p21;

    QryPage p22 = page(22, "cbQS_DuctNoClick", "btnQS_OKClick", 71, false, 300);
    // This page compares with strict > and < instead of the default operator list.
    p22.operators = QryOperators::GreaterEqualLess;
    p22.conditions = {
        line(pattern("商品编号：", "tabProduct.ProductNo")),
        line(pattern("商品名称：", "tabProduct.ProductName")),
        line(compare("数    量：", "tabQuoteSub.SNumber", "数量为非法数值！")),
        line(compare("价    格：", "tabQuoteSub.Price", "价格为非法数值！")),
        line(compare("金    额：", "tabQuoteSub.Money", "总金额为非法数值！")),
        line(pattern("备    注：", "tabQuoteSub.Remark")),
    };
    // The remark is last, at position 5.
    p22.conditions.last().alwaysEnabled = true;
    // Positions 2 to 4 are the three comparisons, checked in row order.
    p22.validationOrder = {2, 3, 4};
    p22.lineSources = {subLines("tabQuote.ID", "tabQuoteSub", "PID")};
    pages << p22;

    QryPage p80 = page(80, "Reject_IDClick", "btn_RejectClick", 180, false, 360);
    p80.caption = QStringLiteral("库存报损查询");
    // A pattern that can also be picked from the list of loss numbers; the row starts enabled.
    QryCondition lossNo = pattern("报废单号：", "tabComeIn.ComeInNo");
    lossNo.pick = QryPick::LossNumbers;
    lossNo.editable = true;
    lossNo.startsEnabled = true;
    // The department's ID, bound as a string because LossDepartments keeps text IDs, is matched
    // against OrgID inside tabMan. A document passes when its ManID belongs to staff of that
    // department.
    QryCondition department = recordId("责任部门：", "OrgID", QryPick::LossDepartments, true);
    department.wrap = QStringLiteral("tabComeIn.ManID IN (SELECT ManID FROM tabMan WHERE %1)");
    // The dates sit at positions 2 and 3, ahead of the picks, and the inputs must follow this
    // order. The reason pattern is not trimmed.
    p80.conditions = {
        lossNo,
        pattern("备    注：", "tabComeIn.Remark"),
        after(),
        before(),
        recordId("报废仓库：", "tabComeIn.PlaceID", QryPick::LossWarehouses, true),
        department,
        recordId("经 手 人：", "tabComeIn.ManID", QryPick::LossStaff, true),
        pattern("报废原因：", "tabComeIn.Contract", false),
    };
    p80.dateColumns = fixedDate("tabComeIn.InDate");
    pages << p80;

    return pages;
}

} // namespace

// True only when every condition is on lines. A page with no conditions is not a line page.
bool QryPage::isLinePage() const {
    for (const QryCondition& condition : conditions)
        if (!condition.onLine)
            return false;
    return !conditions.isEmpty();
}

namespace QryPages {

const QList<QryPage>& all() {
    // A function-local static, built by buildPages on the first call and shared by every later
    // caller, so the pointers find returns stay valid.
    static const QList<QryPage> pages = buildPages();
    return pages;
}

const QryPage* find(int page) {
    // A linear search by page number. A number with no page, such as 20, gives nullptr.
    for (const QryPage& candidate : all())
        if (candidate.page == page)
            return &candidate;
    return nullptr;
}

// The entries follow the order that QryInput::op indexes. None gives an empty list.
QStringList operatorItems(QryOperators operators) {
    switch (operators) {
    case QryOperators::AtLeastEqualAtMost:
        return {QStringLiteral(">="), QStringLiteral("="), QStringLiteral("<=")};
    case QryOperators::GreaterEqualLess:
        return {QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<")};
    case QryOperators::None:
        break;
    }
    return {};
}

} // namespace QryPages
