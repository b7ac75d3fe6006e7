/*
 * Holds the editor's page table: one Page per list mode, with its widget name, caption, height and
 * its fields in screen order. All builds the table once, on first use. ForMode and FindField
 * search it linearly. The form builds its widgets from this table, and the rules read field keys,
 * limits and hidden flags from it, so each key here must match what those read.
 */
#include "masterdata/DBEditPages.h"

namespace DBEditPages {

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The helpers fill Field in its member order: key, label, kind, limit, initial, then hidden and
// items. A Number field made here has limit 0, so checkLengths skips it.
Field text(const char* key, const char* label, int limit, const char* initial = "") {
    return {S(key), S(label), Kind::Text, limit, S(initial)};
}
Field number(const char* key, const char* label, const char* initial = "") {
    return {S(key), S(label), Kind::Number, 0, S(initial)};
}
// A hidden field still gets a widget and a collected value, but no screen row, no length check and
// no character check.
Field hiddenNumber(const char* key, const char* label, const char* initial) {
    return {S(key), S(label), Kind::Number, 0, S(initial), true};
}
Field of(const char* key, const char* label, Kind kind, int limit = 0) {
    return {S(key), S(label), kind, limit, QString()};
}

// Clients and suppliers share their columns; the limits are tabClient's.
QList<Field> partyFields(bool client) {
    // One list serves both pages and only the tail differs. Clients add credit, expected sales, a
    // remark and a hidden Rebate of 1; suppliers add only a remark. Both end with a hidden
    // AccountRec of 0.
    QList<Field> fields{
        text("ClientNO", client ? "客户编号：" : "供应商编号：", 255),
        text("ClientName", client ? "客户名称：" : "供应商名称：", 255),
        text("ClGrdID", "信誉等级：", 50, "0"),
        of("TypeID", "类    型：", Kind::Choice),
        text("ManName", "代    表：", 255),
        text("Phone", "电    话：", 255),
        {S("Fax"), S("传    真："), Kind::Number, 50, QString()},
        text("Mobile", "移动电话：", 50),
        text("ImpInfo", "开 户 行：", 255),
        text("AccountNo", "帐    号：", 50),
        text("DutiesNo", "税    号：", 50),
        text("Address", "送货地址：", 255),
        text("Commerce", "商务地址：", 255),
    };
    if (client)
        fields << number("CreditDegree", "信誉额度：", "0")
               << number("SaleMin", "预计销售额：", "0") << text("Remark", "备　　注：", 255)
               << hiddenNumber("Rebate", "综合折扣：", "1");
    else
        fields << text("Remark", "备    注：", 255);
    fields << hiddenNumber("AccountRec", "结 余 款：", "0");
    return fields;
}

// The list order is the order in which the form stacks the pages. Within a page, field order is
// both screen order and the order Enter moves through. Brace-initialised fields set the members
// the helpers don't cover, such as a hidden Fax with limit 50, or the fixed choices of a Choice or
// Radio field.
QList<Page> build() {
    return {
        {1,
         S("pgPlace"),
         S("编辑仓库"),
         270,
         {text("PlaceNo", "仓库编号：", 50),
          text("PlaceName", "仓库名称：", 50),
          text("Remark", "所 在 地：", 255),
          text("ManName", "库    管：", 50),
          text("Tel", "电    话：", 50),
          {S("Fax"), S("传    真："), Kind::Number, 50, {}, true},
          {S("PosUseFlag"),
           S("类    型："),
           Kind::Choice,
           0,
           {},
           false,
           {S("主仓库"), S("分仓库")}}}},
        {7, S("pgClient"), S("编辑客户"), 530, partyFields(true)},
        {8, S("pgSupply"), S("编辑供应商"), 510, partyFields(false)},
        {9,
         S("pgBlank"),
         S("编辑承运商"),
         320,
         {text("UnitNo", "承运商编号：", 50), text("UnitName", "承运商名称：", 50),
          text("UnitMan", "联 系 人：", 50), text("TEL", "联系方式：", 255),
          text("ZIP", "重要信息：", 50), text("Address", "所 在 地：", 255),
          text("Remark", "备   注：", 255)}},
        {10,
         S("pgTrack"),
         S("编辑产品跟踪表"),
         440,
         {of("Product", "产品名称：", Kind::NameList),
          of("ProductNo", "产品编号：", Kind::ReadOnly), of("Specs", "产品规格：", Kind::ReadOnly),
          of("Supplier", "供 应 商：", Kind::NameList), of("NoteDate", "记录日期：", Kind::Date),
          number("PNumber", "数   量：", "0"), text("QsType", "问题类型：", 50),
          text("QsDes", "问题描述：", 255), text("SAnswer", "供应商答复：", 255),
          text("SAnswerDegree", "答复满意度：", 50), text("FinFlag", "是否完成：", 50)}},
        {12,
         S("AskPrice"),
         S("编辑商品询价表"),
         330,
         {of("Supplier", "供 应 商：", Kind::NameList),
          of("Product", "商品名称：", Kind::Product, 50), text("Specs", "规    格：", 50),
          of("SDate", "日    期：", Kind::Date), number("Uprice", "价    格：", "0"),
          of("ManName", "业 务 员：", Kind::NameList), text("Remark", "备    注：", 50)}},
        {18,
         S("pgBank"),
         S("编辑现金银行"),
         240,
         {text("BankName", "账户名称：", 50),
          {S("TypeID"), S("类　　别："), Kind::Radio, 0, {}, false, {S("银行"), S("现金")}},
          text("ImpInfo", "开 户 行：", 255),
          text("AccountNo", "银行账号：", 50),
          text("Tel", "电　　话：", 50)}},
        {19,
         S("pgPos"),
         S("编辑POS终端"),
         190,
         {text("LocalIP", "机器IP", 50), {S("HostIP"), S("主机IP"), Kind::Text, 50, {}, true}}},
        {188,
         S("pgWork"),
         S("计件工序编辑"),
         280,
         {text("WorkName", "工序名称：", 50), number("WorkPiece", "计件工价："),
          of("WorkTypeId", "工种名称：", Kind::NameList),
          of("Product", "商    品：", Kind::Product), text("Remark", "备    注：", 50)}},
    };
}

} // namespace

const QList<Page>& All() {
    // The table is built on the first call and then shared; a function-local static is initialised
    // once, even when first calls happen concurrently.
    static const QList<Page> pages = build();
    return pages;
}

// Linear search; the first page with that mode wins.
const Page* ForMode(int mode) {
    for (const Page& page : All())
        if (page.mode == mode)
            return &page;
    return nullptr;
}

// Returns nullptr when the page has no field with that key; the first match wins.
const Field* FindField(const Page& page, const QString& key) {
    for (const Field& field : page.fields)
        if (field.key == key)
            return &field;
    return nullptr;
}

} // namespace DBEditPages
