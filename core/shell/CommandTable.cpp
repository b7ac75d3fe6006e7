/*
 * Turns one flat, ordered list of rows into the command table that the menus, tool bars, side bar
 * and rights lookups read. A bar row switches which bar the following rows belong to, and sub and
 * end rows bracket the nesting. build() walks the rows once. It gives each entry its position as
 * its index, links it to its enclosing submenu and, for large buttons, to the main-menu entry they
 * mirror. all() builds the table on first use and keeps it until exit, so every lookup here hands
 * out references or pointers into that one list.
 */
#include "core/shell/CommandTable.h"

#include <QHash>

namespace {

// Bar and End rows only steer build() and never become commands; each Item, Separator or Submenu
// row becomes exactly one Command.
enum class Row { Bar, Item, Separator, Submenu, End };

// build() copies these fields into a Command, except bar, which it reads only on Bar rows to pick
// the bar for the rows that follow.
struct CommandRow {
    Row row;
    const char* caption = "";
    // A rights code of zero means the row is not guarded; hasCode() and firstWithCode() both treat
    // zero as having no code.
    int code = 0;
    // Copied to Command::view; on rows made by tag() it carries the side-bar tag instead of a view
    // number.
    int view = 0;
    const char* handler = "";
    int flags = 0;
    // Null on every row except large buttons; build() turns this caption into a main-menu index
    // only after all rows have been read.
    const char* twin = nullptr;
    // Read only on Bar rows; every other helper leaves the default, which build() ignores for
    // them.
    CommandBar bar = CommandBar::MainMenu;
};

// Every row after this one, up to the next bar row, lands in `which`, and build() drops any
// submenus still open from the previous bar.
constexpr CommandRow bar(CommandBar which) {
    return {Row::Bar, "", 0, 0, "", 0, nullptr, which};
}
// Rows up to the matching end() become children of this submenu; flags can hide the whole submenu,
// as with the hidden "New Item" group under the help menu.
constexpr CommandRow sub(const char* caption, int flags = 0) {
    return {Row::Submenu, caption, 0, 0, "", flags};
}
// Closes the innermost open submenu; each end() must pair with a sub() opened inside the same bar,
// because build() pops its stack of open submenus here.
constexpr CommandRow end() {
    return {Row::End};
}
// A divider still becomes a command with its own index and parent, so a submenu's children list
// includes its separators.
constexpr CommandRow sep() {
    return {Row::Separator};
}
// The view number is what a handler shared by several rows reads to tell them apart, e.g. three
// rows all run "nwhTileClick" with views 0, 1 and 2.
constexpr CommandRow item(const char* caption, int code, int view, const char* handler,
                          int flags = 0) {
    return {Row::Item, caption, code, view, handler, flags};
}
// A large tool-bar button: no code of its own, runs its menu twin.
constexpr CommandRow big(const char* caption, int view, const char* handler, const char* twin) {
    // Its code stays 0, so firstWithCode never returns it; the twin caption must equal a main-menu
    // caption exactly, dots included (e.g. "进货订单..."), or build() leaves twin at -1.
    return {Row::Item, caption, 0, view, handler, 0, twin};
}
// A side-bar item: its tag is a rights code (11 and up) or 1 to 4.
constexpr CommandRow tag(const char* caption, int tagValue) {
    // The tag goes into view, and code and handler stay empty, e.g. tag("修改口令", 3) gives view 3
    // and code 0, so side-bar entries are never found by firstWithCode.
    return {Row::Item, caption, 0, tagValue, ""};
}

// Short aliases so flag combinations fit on a table row; H | D is 3, a row both hidden and
// disabled.
constexpr int H = Hidden;
constexpr int D = Disabled;

// clang-format off
const CommandRow kRows[] = {
    bar(CommandBar::MainMenu),
    sub("系统(&F)"),
        item("数据初始化...", 0, 0, "noDataInitClick", Maintenance),
        item("数据备份...", 0, 1, "noDataInitClick"),
        item("数据恢复...", 0, 2, "noDataInitClick"),
        sep(),
        item("业务数据上传...", 824, 0, "tbUpLoadClick"),
        item("业务数据下载...", 825, 1, "tbUpLoadClick"),
        sep(),
        item("基础资料上传", 0, 0, "upLoadBaseDataClick"),
        item("基础资料下载", 0, 1, "upLoadBaseDataClick"),
        sep(),
        item("用户管理...", 110, 0, "noUserMangerClick"),
        item("修改密码...", 0, 3, "noDataInitClick"),
        item("重新登录...", 0, 1, "noRelogInClick"),
        sep(),
        item("锁定窗口...", 0, 2, "noLockWinClick"),
        item("查阅操作日志...", 807, 30, "nlStorageClick"),
        sep(),
        item("退出", 0, 0, "actExitExecute"),
    end(),
    sub("人事管理(&M)"),
        item("组织人事编辑...", 101, 0, "noOrgManClick"),
        item("人事查询及统计...", 102, 1, "noOrgManClick"),
        sep(),
        item("工资定义...", 103, 0, "nsGrdDefineClick"),
        item("工资计算...", 106, 10, "nsCntSalaryClick"),
    end(),
    sub("基本资料(&L)"),
        sub("类别定义"),
            item("供应商类别定义...", 203, 2, "nlDuctTypeClick"),
            item("支付方式定义...", 204, 3, "nlDuctTypeClick"),
            item("发票类型定义...", 220, 9, "nlDuctTypeClick"),
            sep(),
            item("运输方式定义...", 205, 4, "nlDuctTypeClick"),
            item("运费结算定义...", 206, 8, "nlDuctTypeClick"),
            sep(),
            item("业务类别定义...", 0, 10, "nlDuctTypeClick"),
            item("收入、费用类型定义...", 207, 6, "dxbtnFeeEditClick"),
            sep(),
            item("付款方式", 0, 11, "nlDuctTypeClick"),
        end(),
        sep(),
        item("商品资料表...", 208, 2, "nlProductClick"),
        item("客户资料表...", 209, 7, "nlClientClick"),
        item("供应商资料表...", 210, 8, "nlStorageClick"),
        item("仓库资料表...", 211, 1, "nlStorageClick"),
        item("承运商资料表...", 212, 9, "nlStorageClick"),
        item("预警提示资料表...", 0, 90, "nlStorageClick", H | D),
        sep(),
        item("现金银行...", 213, 18, "nlBankClick"),
        item("折扣设置...", 214, 0, "dxBtnRebateClick"),
        item("设置小数位...", 216, 0, "nlSetDotClick"),
        item("POS终端管理...", 0, 19, "nlStorageClick"),
        sep(),
        item("商品询价表...", 217, 12, "nlStorageClick"),
        item("产品质量跟踪表...", 215, 10, "nlStorageClick"),
    end(),
    // Shown, with the group and rights page: shipped hidden, no account could reach them.
    sub("生产管理(&P)"),
        item("组装生产...", 801, 0, "dxProductionClick"),
        sep(),
        item("计件工种...", 803, 0, "dxProcessTypeClick"),
        item("计件工序...", 802, 188, "nlStorageClick"),
        item("商品物料定义...", 804, 0, "dxMaterialClick"),
        item("商品组定义...", 705, 0, "dxProductGroupClick"),
        sep(),
        item("生产组装流水帐...", 806, 189, "nlStorageClick"),
        item("生产拆卸流水帐...", 807, 191, "nlStorageClick"),
        sep(),
        item("计件工资汇总信息...", 805, 17, "dxSumSalaryClick"),
        item("生产组装汇总信息...", 808, 19, "naDuctClick"),
        item("生产拆卸汇总信息...", 809, 20, "naDuctClick"),
    end(),
    sub("仓储管理(&U)"),
        item("商品存储表...", 301, 0, "nlStorageClick"),
        sep(),
        item("商品入库单...", 302, 0, "dxbtnRecProductClick"),
        item("调拨单...", 304, 0, "dxbtnMoveClick"),
        item("盘点单...", 303, 0, "dxbtnCheckClick"),
        item("商品报损...", 310, 0, "dxbtnRejectClick"),
        sep(),
        item("领料单...", 305, 0, "dxbtnDrawClick"),
        item("退料单...", 306, 0, "dxbtnSendBackClick"),
        item("存货调价...", 311, 0, "dbbtPriceClick", D),
        item("费用分摊...", 309, 0, "dxbtnAllocateClick"),
        sep(),
        item("运输管理...", 308, 0, "tbTransportClick"),
    end(),
    sub("业务功能(&T)"),
        item("进货订单...", 401, 0, "tbInOrderClick"),
        item("进货开单...", 402, 0, "tbComeInClick"),
        item("付款开单...", 403, 1, "ntPayClick"),
        item("进货退货...", 404, 0, "tbComeInBackClick"),
        sep(),
        item("销售订单...", 405, 0, "ntOrderClick"),
        item("现款销售...", 418, 0, "tbCurSaleClick"),
        item("销售开单...", 406, 0, "tbSaleClick"),
        item("收款开单...", 407, 0, "ntAcceptClick"),
        item("销售退货...", 408, 0, "tbSaleBackClick"),
        sep(),
        item("采购发票单...", 1056, 0, "nlComeInvoiceClick"),
        item("销售发票单...", 1055, 1055, "nlInvoiceClick"),
        sep(),
        item("银行存取款...", 409, 0, "nlInOutBankClick"),
        item("其他收入...", 410, 0, "nlOtherInComeClick"),
        item("费用开支...", 411, 1, "nlOtherInComeClick"),
        sep(),
        item("费用审批...", 412, 0, "ntExpenseClick"),
        item("预收款录入...", 420, 0, "dxBarButton15Click"),
        item("预付款录入...", 421, 0, "dxbtPayRemainClick"),
        sep(),
        sub("预警提示"),
            item("超期应收款预警...", 414, 1, "ntipAllClick"),
            item("超期应付款预警...", 415, 2, "ntipAllClick"),
            sep(),
            item("信誉额超支客户...", 416, 4, "ntipAllClick"),
            item("低于库存下限商品预警...", 417, 3, "ntipAllClick"),
            item("客户销售反常预警...", 440, 5, "ntipAllClick"),
            item("过期运输单预警", 441, 6, "ntipAllClick"),
        end(),
    end(),
    sub("帐目管理(&B)"),
        sub("进货流水帐"),
            item("进货订单流水帐...", 501, 100, "nlStorageClick"),
            item("进货入库流水帐...", 502, 3, "nlStorageClick"),
            item("进货退货流水帐...", 503, 101, "nlStorageClick"),
        end(),
        sub("销售流水帐"),
            item("报价流水帐...", 0, 70, "nlStorageClick"),
            item("销售订单流水帐...", 504, 102, "nlStorageClick"),
            item("销售流水帐...", 505, 4, "nlStorageClick"),
            item("销售退货流水帐...", 507, 103, "nlStorageClick"),
        end(),
        sub("仓储流水帐"),
            item("进仓流水帐...", 508, 50, "nlStorageClick"),
            item("盘点流水帐...", 509, 53, "nlStorageClick"),
            item("调拨流水帐...", 510, 54, "nlStorageClick"),
            item("库存报废流水帐", 528, 80, "nlStorageClick"),
            sep(),
            item("领料流水帐...", 511, 51, "nlStorageClick"),
            item("退料流水帐...", 512, 52, "nlStorageClick"),
        end(),
        sep(),
        item("收款流水帐...", 513, 6, "nlStorageClick"),
        item("付款流水帐...", 514, 5, "nlStorageClick"),
        sep(),
        item("采购发票流水账...", 533, 85, "nlStorageClick"),
        item("销售发票流水帐...", 532, 75, "nlStorageClick"),
        sep(),
        item("商品明细帐...", 515, 0, "ntProductSubClick"),
        item("商品汇总帐...", 516, 2, "ntPaySumClick"),
        sep(),
        item("应收明细帐...", 517, 221, "ntRecSubClick"),
        item("应收汇总帐...", 518, 1, "ntPaySumClick"),
        item("应付明细帐...", 519, 223, "ntPaySubClick"),
        item("应付汇总帐...", 520, 0, "ntPaySumClick"),
        sep(),
        item("现金银行明细帐...", 521, 0, "nlCurrencyBankClick"),
        item("现金银行汇总帐...", 522, 3, "ntPaySumClick"),
        sep(),
        item("其它收支明细帐...", 0, 8, "ntPaySumClick"),
        sep(),
        item("预收款明细帐...", 524, 0, "ntRemainSubClick"),
        item("预收款汇总帐...", 525, 4, "ntPaySumClick"),
        item("预付款明细帐...", 0, 1, "ntRemainSubClick"),
        item("预付款汇总帐...", 0, 7, "ntPaySumClick"),
    end(),
    sub("管理分析(&G)"),
        sub("汇总信息"),
            item("仓储汇总信息...", 601, 0, "naDuctClick", D),
            sep(),
            item("入库汇总信息...", 602, 1, "naDuctClick"),
            item("付款汇总信息...", 603, 3, "naDuctClick"),
            item("进货退货汇总信息...", 604, 8, "naDuctClick"),
            sep(),
            item("收款汇总信息...", 606, 4, "naDuctClick"),
            item("商品销售情况汇总", 0, 21, "naDuctClick"),
            item("销售退货汇总信息...", 607, 9, "naDuctClick"),
            sep(),
            item("其它收支汇总信息...", 623, 15, "naDuctClick"),
        end(),
        sep(),
        item("商品进销存表...", 626, 0, "btnInOutStoreClick"),
        item("客户价格跟踪表...", 625, 5, "ntPaySumClick"),
        sep(),
        item("应收款帐龄分析...", 608, 0, "naPayBillAgesClick"),
        item("应付款帐龄分析...", 609, 1, "naPayBillAgesClick"),
        sep(),
        item("销售未收单据列表...", 610, 10, "naDuctClick"),
        item("进货未付单据列表...", 611, 11, "naDuctClick"),
        item("商品未结单据列表...", 624, 16, "naDuctClick"),
        sep(),
        item("业务员销售业绩...", 612, 11, "naSaleSucessClick"),
        item("业务员销售明细...", 613, 0, "ntManSaleSubClick"),
        sep(),
        item("客户贡献力分析...", 614, 12, "naDuctClick"),
        item("供应商贡献力分析...", 615, 13, "naDuctClick"),
        sep(),
        item("毛利分析表...", 616, 14, "naDuctClick", H | D),
        sep(),
        item("销售统计分析...", 605, 2, "naDuctClick"),
        sub("年度、季度、月度销售分析"),
            item("商品按年销售汇总", 0, 25, "nlStorageClick"),
            item("商品按季销售汇总", 0, 26, "nlStorageClick"),
            item("商品按月销售汇总...", 618, 21, "nlStorageClick"),
        end(),
        sep(),
        item("商品价格曲线...", 621, 0, "ntPriceAnalyzeClick"),
        item("智能图表分析", 0, 0, "btnSalesDuctClick"),
    end(),
    sub("窗口管理(&W)"),
        item("窗口水平平铺", 0, 0, "nwhTileClick"),
        item("窗口垂直平铺", 0, 1, "nwhTileClick"),
        item("窗口层叠", 0, 2, "nwhTileClick"),
        sep(),
        item("关闭全部子窗口...", 0, 3, "nwhTileClick"),
        item("New Item", 0, 0, "dxBarListWindowsClick"),
    end(),
    sub("帮助(&H)"),
        sub("New Item", H),
            sub("图表分析"),
                item("帐单汇总图表分析...", 619, 0, "dxBarButton5Click"),
                item("商品出入库频度分析...", 620, 0, "dxBarButton6Click"),
            end(),
            item("经营历程...", 530, 0, "dxBarDealHistoryClick", H),
            item("开票管理...", 529, 0, "dxInvoiceClick", H),
        end(),
        sep(),
        item("帮助(F1)...", 0, 0, "nlhelpClick", HelpKey),
        item("恒远网站...", 0, 0, "mnuToWebClick"),
        sep(),
        item("关于...", 0, 0, "nhAboutClick"),
    end(),

    bar(CommandBar::ToolBar),
    big("进货订单", 0, "tbInOrderClick", "进货订单..."),
    big("进货开单", 0, "tbComeInClick", "进货开单..."),
    big("付款开单", 1, "ntPayClick", "付款开单..."),
    big("进货退货", 0, "tbComeInBackClick", "进货退货..."),
    sep(),
    big("销售订单", 0, "", "销售订单..."),
    big("销售开单", 0, "tbSaleClick", "销售开单..."),
    big("收款开单", 0, "ntAcceptClick", "收款开单..."),
    big("销售退货", 0, "tbSaleBackClick", "销售退货..."),
    sep(),
    big("运输管理", 0, "tbTransportClick", "运输管理..."),
    big("费用审批", 0, "ntExpenseClick", "费用审批..."),
    sep(),
    item(" 退出 ", 0, 0, "actExitExecute"),

    bar(CommandBar::NewToolBar),
    item("显示", 0, 0, "tbShowSideClick", Toggle),
    sep(),
    item("后退", 0, 0, "tbPriorClick"),
    item("前进", 0, 1, "tbPriorClick"),
    sep(),
    sub("查询"),
        sub("进货流水查询"),
            item("采购订货流水查询...", 0, 100, "dxbsComeInClick"),
            item("采购订货明细查询...", 0, 104, "dxbsComeInClick"),
            item("进货入库流水查询...", 0, 3, "dxbsComeInClick"),
            item("进货入库明细查询...", 0, 13, "dxbsComeInClick"),
            item("进货退货流水查询...", 0, 101, "dxbsComeInClick"),
            item("进货退货明细查询...", 0, 105, "dxbsComeInClick"),
        end(),
        sub("销售流水查询"),
            item("销售订货流水查询...", 0, 102, "dxbsComeInClick"),
            item("销售订货明细查询...", 0, 106, "dxbsComeInClick"),
            item("销售流水查询...", 0, 4, "dxbsComeInClick"),
            item("销售明细查询...", 0, 14, "dxbsComeInClick"),
            item("销售退货流水查询...", 0, 103, "dxbsComeInClick"),
            item("销售退货明细查询...", 0, 107, "dxbsComeInClick"),
        end(),
        sub("仓储流水查询..."),
            item("产品进仓流水查询...", 0, 50, "dxbsComeInClick"),
            item("产品进仓明细查询...", 0, 61, "dxbsComeInClick"),
            item("盘点流水查询...", 0, 53, "dxbsComeInClick"),
            item("调拨流水查询...", 0, 54, "dxbsComeInClick"),
            item("领料流水查询...", 0, 51, "dxbsComeInClick"),
            item("退料流水查询...", 0, 52, "dxbsComeInClick"),
        end(),
        item("付款流水查询...", 0, 5, "dxbsComeInClick"),
        item("收款流水查询...", 0, 6, "dxbsComeInClick"),
    end(),
    item("帮助", 0, 0, "nlhelpClick"),
    sub("To恒远", H),
        item("到恒远网站浏览...", 0, 0, "mnuToWebClick"),
        item("发邮件给恒远公司...", 0, 1, "mnuToWebClick"),
    end(),
    sep(),
    item("退出", 0, 0, "actExitExecute"),

    bar(CommandBar::Loose),
    sub("工资(&R)"),
    end(),
    item("销售提成设置...", 107, 2, "nsGrdDefineClick", H),
    item("商品按月进货汇总...", 617, 22, "nlStorageClick"),
    item("低于库存下限的产品", 0, 23, "nlStorageClick"),
    item("指定库存数量的产品", 0, 24, "nlStorageClick"),
    item("商品类别定义...", 201, 5, "nlDuctTypeClick"),
    item("客户类别定义...", 202, 1, "nlDuctTypeClick"),
    item("全部预警提示...", 413, 0, "ntipAllClick"),
    item("销售合同", 0, 0, "", H),
    item("数据压缩修复", 0, 3, "noDataRepairClick", Maintenance),
    item("本月产品进销量汇总...", 0, 23, "nlStorageClick"),
    item("全部类型定义...", 0, 0, "nlDuctTypeClick"),
    item("进仓流水帐...", 0, 50, "nlStorageClick", H),
    item("单品汇总信息...", 0, 7, "naDuctClick", H),
    item("组装与拆卸...", 307, 0, "dxbtnAssembleClick"),
    item("出库开单", 0, 0, "", H),
    item("销售出库流水帐...", 506, 11, "nlStorageClick"),
    item("仓储费用...", 0, 0, "dxbtnTransportClick", H),
    item("时间段流水帐...", 523, 110, "nlStorageClick"),
    item("仓库商品流水帐...", 0, 0, ""),
    item("供应商分析...", 622, 0, "", H),
    item("红字反冲流水帐...", 531, 120, "nlStorageClick", H),
    item("车间仓库汇总...", 707, 18, "dxStorageSumClick"),
    item("商品组定义...", 705, 0, "dxProductGroupClick"),
    sub("生产流水帐", H),
        item("生产组装流水帐...", 806, 189, "nlStorageClick"),
        item("生产拆卸流水帐...", 807, 191, "nlStorageClick"),
    end(),
    item("报价单...", 0, 0, "dxQuoteClick", H),

    bar(CommandBar::SideBar),
    sub("进货管理"),
        tag("进货订单", 401), tag("进货开单", 402), tag("付款开单", 403), tag("进货退货", 404),
        tag("供应商资料", 210), tag("商品资料", 208), tag("供应商类别定义", 203), tag("收付款方式", 204),
    end(),
    sub("销售管理"),
        tag("销售订单", 405), tag("现款销售", 418), tag("销售开单", 406), tag("收款开单", 407),
        tag("销售退货", 408), tag("客户资料", 209), tag("商品资料", 208), tag("产品质量跟踪表", 215),
        tag("收付款方式", 204),
    end(),
    sub("生产管理"),
        tag("组装生产", 801), tag("计件工序", 802), tag("计件工种", 803), tag("商品物料定义", 804),
        tag("计件工资汇总信息", 805),
    end(),
    sub("仓库管理"),
        tag("进仓开单", 302), tag("盘点开单", 303), tag("调拨开单", 304), tag("领料开单", 305),
        tag("退料开单", 306), tag("商品报损", 310), tag("费用分摊", 309), tag("运输管理", 308),
        tag("商品存储表", 301), tag("仓库资料表", 211), tag("商品资料表", 208), tag("折扣设置", 214),
        tag("承运商资料表", 212), tag("运输方式定义", 205), tag("运费结算定义", 206),
    end(),
    sub("现金银行"),
        tag("银行存取款", 409), tag("其他收入", 410), tag("费用开支", 411), tag("费用审批", 412),
        tag("结余款录入", 420), tag("现金银行", 213), tag("收入、费用类型", 207),
    end(),
    sub("帐务管理"),
        tag("商品明细帐", 515), tag("商品汇总帐", 516), tag("应收明细帐", 517), tag("应收汇总帐", 518),
        tag("应付明细帐", 519), tag("应付汇总帐", 520), tag("现金银行明细帐", 521),
        tag("现金银行汇总帐", 522), tag("结余款明细帐", 524), tag("结余款汇总帐", 525),
    end(),
    sub("人事薪金"),
        tag("组织人事编辑", 101), tag("人事查询及统计", 102), tag("工资定义", 103), tag("工资计算", 106),
    end(),
    sub("系统维护"),
        tag("用户管理", 110), tag("修改口令", 3), tag("系统日志", 4),
    end(),
};
// clang-format on

QList<Command> build() {
    // Filled strictly in row order, so commands[i].index == i always holds; at(), parent and
    // children all rely on an index being a list position.
    QList<Command> commands;
    // Stack of the submenus not yet closed; its last element is the parent of the next row, and it
    // is empty at a bar's top level.
    QList<int> open; // the submenus being filled
    // Pairs of large-button index and twin caption, resolved only after the loop so that the whole
    // table can be searched.
    QList<std::pair<int, QString>> twins;
    // Rows ahead of the first bar row would fall into the main menu; the table opens with a
    // MainMenu bar row in any case.
    CommandBar current = CommandBar::MainMenu;
    for (const CommandRow& row : kRows) {
        if (row.row == Row::Bar) {
            current = row.bar;
            // Clearing the stack keeps a submenu of one bar from becoming the parent of rows in
            // the next bar.
            open.clear();
            continue;
        }
        if (row.row == Row::End) {
            // After this pop the submenu's children list is complete; an End row with nothing open
            // breaks the pairing rule the table must keep.
            open.removeLast();
            continue;
        }
        Command command;
        // e.g. sub("系统(&F)") right after bar(MainMenu) gets index 0, and its first item gets index
        // 1 with parent 0.
        command.index = int(commands.size());
        command.bar = current;
        // Only these three kinds can reach here, since Bar and End rows have already continued
        // above.
        command.kind = row.row == Row::Separator ? CommandKind::Separator
                       : row.row == Row::Submenu ? CommandKind::Submenu
                                                 : CommandKind::Item;
        command.caption = QString::fromUtf8(row.caption);
        command.code = row.code;
        command.view = row.view;
        command.handler = QString::fromUtf8(row.handler);
        command.flags = row.flags;
        // Top-level rows get parent -1, which is exactly what topLevel() selects on.
        command.parent = open.isEmpty() ? -1 : open.last();
        // The parent was appended before any of its children, so commands[command.parent] already
        // exists when the child registers itself.
        if (command.parent >= 0)
            commands[command.parent].children << command.index;
        if (row.twin)
            twins.append({command.index, QString::fromUtf8(row.twin)});
        // Appended only after parent and kind are set, because the list stores a copy.
        commands << command;
        // Pushed after appending, so the submenu becomes the parent of the rows that follow, not
        // of itself.
        if (command.kind == CommandKind::Submenu)
            open << command.index;
    }
    // For each large button, the first main-menu entry in table order with exactly the twin
    // caption becomes its twin, e.g. "付款开单..." links the button to the item in the 业务功能 menu; with
    // no match, twin stays -1.
    for (const auto& [index, caption] : twins) {
        for (const Command& candidate : commands) {
            // Only MainMenu entries count, so equal captions in the tool bars or the loose list
            // are never picked.
            if (candidate.bar == CommandBar::MainMenu && candidate.caption == caption) {
                commands[index].twin = candidate.index;
                break;
            }
        }
    }
    return commands;
}

} // namespace

namespace CommandTable {

// A function-local static is built once on the first call, with C++ thread-safe initialisation,
// and lives until exit, so the references and pointers handed out below stay valid.
const QList<Command>& all() {
    static const QList<Command> commands = build();
    return commands;
}

// The index must lie within all(); QList::at checks the range only in debug builds.
const Command& at(int index) {
    return all().at(index);
}

// Answers the earliest item in table order that holds this code, e.g. 705 sits in the 生产管理 menu
// and again in the loose list, and the menu entry is returned.
const Command* firstWithCode(int code) {
    // Zero means unguarded, so it never names a command; the map below holds no zero key either,
    // since hasCode() filters it out.
    if (code == 0)
        return nullptr;
    // Built once on the first nonzero call: maps each code to the index of its first Item. The
    // contains() test keeps the earliest row when a code repeats, and separators and submenus are
    // skipped.
    static const QHash<int, int> first = [] {
        QHash<int, int> map;
        for (const Command& command : all())
            if (command.kind == CommandKind::Item && command.hasCode() &&
                !map.contains(command.code))
                map.insert(command.code, command.index);
        return map;
    }();
    const auto it = first.constFind(code);
    // A pointer into the static list, valid for the rest of the run.
    return it == first.constEnd() ? nullptr : &all().at(*it);
}

// A linear scan in table order that compares captions exactly, so the large tool bar's " 退出 "
// (with spaces) and "退出" on the other bars do not match each other.
const Command* find(CommandBar bar, const QString& caption) {
    for (const Command& command : all())
        if (command.bar == bar && command.caption == caption)
            return &command;
    return nullptr;
}

// Every entry of this bar whose parent is -1, in table order, including separators and plain items
// at the bar's top level.
QList<int> topLevel(CommandBar bar) {
    QList<int> indexes;
    for (const Command& command : all())
        if (command.bar == bar && command.parent < 0)
            indexes << command.index;
    return indexes;
}

} // namespace CommandTable
