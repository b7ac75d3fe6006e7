/*
 * Holds the table of rights pages and their boxes, each box a numeric code and a label. It
 * converts between ticked boxes and the rights string, in which every granted code is followed by
 * a comma, e.g. "101,102,". codes and holds read such a string; build writes one from a callback
 * that tells, for a page and box index, whether that box is ticked. pages is built once, and its
 * order fixes both the indexes the callback receives and the order of codes in the built string.
 */
#include "core/accounts/Rights.h"

#include <QHash>

namespace Rights {

const QList<RightsPage>& pages() {
    // A box entry is a code, a label and, where given as true, the mark that keeps its box hidden;
    // code 807 appears on two pages.
    static const QList<RightsPage> all{
        {QStringLiteral("系统管理"),
         false,
         {
             {824, QStringLiteral("数据文档上传")},
             {825, QStringLiteral("数据文档下载")},
             {110, QStringLiteral("用户管理")},
             {807, QStringLiteral("查阅操作日志")},
         }},
        {QStringLiteral("人事管理"),
         false,
         {
             {101, QStringLiteral("组织人事编辑")},
             {102, QStringLiteral("人事查询及统计")},
             {103, QStringLiteral("工资定义")},
             {106, QStringLiteral("工资计算")},
             {111, QStringLiteral("费用编辑")},
             {112, QStringLiteral("费用审批")},
         }},
        {QStringLiteral("基本资料"),
         false,
         {
             {203, QStringLiteral("供应商类别定义")},
             {204, QStringLiteral("支付方式定义")},
             {205, QStringLiteral("运输方式定义")},
             {206, QStringLiteral("运费结算定义")},
             {207, QStringLiteral("收入、费用类型定义")},
             {208, QStringLiteral("商品资料表")},
             {209, QStringLiteral("客户资料表")},
             {210, QStringLiteral("供应商资料表")},
             {211, QStringLiteral("仓库资料表")},
             {212, QStringLiteral("承运商资料表")},
             {213, QStringLiteral("现金银行")},
             {214, QStringLiteral("折扣设置")},
             {215, QStringLiteral("产品质量跟踪表")},
             {216, QStringLiteral("设置小数位")},
             {217, QStringLiteral("商品询价表")},
             {220, QStringLiteral("发票类型定义")},
         }},
        {QStringLiteral("仓储管理"),
         false,
         {
             {301, QStringLiteral("商品存储表")},
             {302, QStringLiteral("进仓单")},
             {303, QStringLiteral("盘点单")},
             {304, QStringLiteral("调拨单")},
             {305, QStringLiteral("领料单")},
             {306, QStringLiteral("退料单")},
             {307, QStringLiteral("组装与拆卸")},
             {308, QStringLiteral("运输管理")},
             {309, QStringLiteral("费用分摊")},
             {310, QStringLiteral("库存报损")},
             {311, QStringLiteral("存货调价"), true},
         }},
        {QStringLiteral("业务功能"),
         false,
         {
             {401, QStringLiteral("进货订单")},       {402, QStringLiteral("进货开单")},
             {403, QStringLiteral("付款开单")},       {404, QStringLiteral("进货退货")},
             {405, QStringLiteral("销售订单")},       {406, QStringLiteral("销售开单")},
             {407, QStringLiteral("收款开单")},       {408, QStringLiteral("销售退货")},
             {409, QStringLiteral("银行存取款")},     {410, QStringLiteral("其他收支")},
             {411, QStringLiteral("费用开支")},       {412, QStringLiteral("费用审批")},
             {414, QStringLiteral("超期应收款预警")}, {415, QStringLiteral("超期应付款预警")},
             {416, QStringLiteral("信誉额超支客户")}, {417, QStringLiteral("低于库存下限商品预警")},
             {420, QStringLiteral("预收款录入")},     {418, QStringLiteral("现款销售")},
             {421, QStringLiteral("预付款录入")},     {440, QStringLiteral("客户销售反常预警")},
             {1056, QStringLiteral("采购发票")},      {1055, QStringLiteral("销售发票")},
             {1057, QStringLiteral("删除销售发票")},  {1043, QStringLiteral("采购发票改供应商")},
             {1045, QStringLiteral("删除采购发票")},  {441, QStringLiteral("过期运输单预警")},
         }},
        {QStringLiteral("帐目管理"),
         false,
         {
             {501, QStringLiteral("进货订单流水帐")}, {502, QStringLiteral("进货入库流水帐")},
             {503, QStringLiteral("进货退货流水帐")}, {504, QStringLiteral("销售订单流水帐")},
             {505, QStringLiteral("销售流水帐")},     {507, QStringLiteral("销售退货流水帐")},
             {508, QStringLiteral("进仓流水帐")},     {509, QStringLiteral("盘点流水帐")},
             {510, QStringLiteral("调拨流水帐")},     {511, QStringLiteral("领料流水帐")},
             {512, QStringLiteral("退料流水帐")},     {513, QStringLiteral("收款流水帐")},
             {514, QStringLiteral("付款流水帐")},     {515, QStringLiteral("商品明细帐")},
             {516, QStringLiteral("商品汇总帐")},     {517, QStringLiteral("应收明细帐")},
             {518, QStringLiteral("应收汇总帐")},     {519, QStringLiteral("应付明细帐")},
             {520, QStringLiteral("应付汇总帐")},     {521, QStringLiteral("现金银行明细帐")},
             {522, QStringLiteral("现金银行汇总帐")}, {523, QStringLiteral("时间段流水帐"), true},
             {524, QStringLiteral("结余款明细帐")},   {525, QStringLiteral("结余款汇总帐")},
             {530, QStringLiteral("经营历程")},       {531, QStringLiteral("红字反冲帐"), true},
             {528, QStringLiteral("库存报废流水帐")}, {529, QStringLiteral("开票管理")},
             {533, QStringLiteral("采购发票流水")},   {532, QStringLiteral("销售发票流水")},
         }},
        {QStringLiteral("管理分析"),
         false,
         {
             {601, QStringLiteral("仓储汇总信息")},     {602, QStringLiteral("入库汇总信息")},
             {603, QStringLiteral("付款汇总信息")},     {604, QStringLiteral("进货退货汇总信息")},
             {605, QStringLiteral("销售汇总信息")},     {606, QStringLiteral("收款汇总信息")},
             {607, QStringLiteral("销售退货汇总信息")}, {608, QStringLiteral("应收款帐龄分析")},
             {609, QStringLiteral("应付款帐龄分析")},   {610, QStringLiteral("销售未收单据列表")},
             {611, QStringLiteral("进货未付单据列表")}, {612, QStringLiteral("业务员销售业绩")},
             {613, QStringLiteral("业务员销售明细")},   {614, QStringLiteral("客户贡献力分析")},
             {615, QStringLiteral("供应商贡献力分析")}, {616, QStringLiteral("毛利分析表")},
             {617, QStringLiteral("按月进货汇总")},     {618, QStringLiteral("按月销售汇总")},
             {619, QStringLiteral("帐单汇总图表分析")}, {620, QStringLiteral("商品出入库频度分析")},
             {621, QStringLiteral("商品价格曲线")},     {622, QStringLiteral("供应商分析")},
             {623, QStringLiteral("其它收支汇总信息")}, {624, QStringLiteral("商品未收单据列表")},
             {625, QStringLiteral("客户价格跟踪表")},   {626, QStringLiteral("商品进销存表")},
         }},
        // Shown, so the production commands can be granted; 807's box stays
        // hidden, as 807 is also the operation log's right.
        {QStringLiteral("生产管理"),
         false,
         {
             {801, QStringLiteral("组装生产")},
             {804, QStringLiteral("商品物料定义")},
             {802, QStringLiteral("计件工序")},
             {806, QStringLiteral("生产组装流水帐")},
             {803, QStringLiteral("计件工种")},
             {805, QStringLiteral("计件工资汇总模块")},
             {807, QStringLiteral("生产拆卸流水帐"), true},
             {808, QStringLiteral("生产组装汇总信息")},
             {809, QStringLiteral("生产拆卸汇总信息")},
             {705, QStringLiteral("商品组定义")},
         }},
    };
    // Built on the first call and shared by every later one.
    return all;
}

QStringList codes(const QString& rights) {
    QStringList out = rights.split(QLatin1Char(','));
    // Every code must be followed by a comma. "101,102," gives 101 and 102, an empty string gives
    // nothing, and "101,102" loses 102.
    out.removeLast(); // the text after the last "," is no code
    return out;
}

// A code is held only when it appears as a whole item, so holds("1010,", 101) is false.
bool holds(const QString& rights, int code) {
    // Codes are compared as text, so the rights string must hold them as QString::number writes
    // them.
    return codes(rights).contains(QString::number(code));
}

QString build(const std::function<bool(int page, int box)>& ticked) {
    // States are collected per code, since one code can have several boxes.
    struct CodeState {
        bool onVisiblePage = false;
        bool tickedVisible = false;
        bool tickedAny = false;
    };
    QList<int> order;
    QHash<int, CodeState> states;
    const QList<RightsPage>& all = pages();
    // p and b are the positions passed to ticked, as in pages(). The callback is asked about every
    // box, hidden ones included.
    for (int p = 0; p < all.size(); ++p) {
        for (int b = 0; b < all[p].boxes.size(); ++b) {
            const int code = all[p].boxes[b].code;
            // A code is recorded once, at its first box, however many boxes carry it.
            if (!states.contains(code))
                order << code;
            CodeState& state = states[code];
            const bool on = ticked(p, b);
            // tickedAny counts hidden boxes too. It decides only for codes with no shown box, such
            // as 311, 523 and 531.
            state.tickedAny = state.tickedAny || on;
            // A hidden box keeps what was loaded; where the code also has a
            // shown box (807 on two pages), the shown one decides.
            if (!all[p].hidden && !all[p].boxes[b].hidden) {
                // A box counts as shown only when neither it nor its page is hidden.
                state.onVisiblePage = true;
                state.tickedVisible = state.tickedVisible || on;
            }
        }
    }
    // Codes come out in the order of their first box across the pages, not sorted, e.g. 420 before
    // 418.
    QString out;
    for (int code : order) {
        const CodeState& state = states[code];
        // E.g. with 807 unticked on its shown box and ticked on its hidden one, onVisiblePage is
        // true and tickedVisible false, so 807 is left out. A code ticked anywhere but shown
        // nowhere is kept.
        if (state.onVisiblePage ? state.tickedVisible : state.tickedAny)
            out += QString::number(code) + QLatin1Char(',');
    }
    return out;
}

} // namespace Rights
