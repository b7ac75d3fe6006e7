/*
 * Builds the stock frame's members (inbound, material return, loss, requisition and transfer) from
 * one shared StockBillKind base and one shared StockFrameDesign base, each with its own delete
 * guard and labels. Each guard first reads the stored header row, then runs its checks in a fixed
 * order through firstOf, stopping at the first refusal. A failed query or a missing row refuses
 * with the delete-failed text rather than letting the delete through. The kinds are function-local
 * statics, built once and handed out by reference, so a StockBillDocument's m_kind reference stays
 * valid for the program's life.
 */
#include "stock/StockMembers.h"

#include "core/ledger/DeleteGuards.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StockOnHand.h"
#include "core/platform/PublicDBUnit.h"

#include <QComboBox>
#include <cmath>

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString Referenced = S("此进货单已被退货单引用过，不可删除！");
const QString Paid = S("此进货单已付过款，不可删除！");
const QString Issued = S("商品已出库，不可删除！");
const QString StockShort = S("库存小于商品数量，不可删除！");

// Three outcomes, so a statement that fails can refuse instead of passing as "no row".
enum class Found { Yes, No, Failed };

// Asks for at most one row; eof after a successful statement means nothing matched.
Found findsRow(TdmPublic& dm, const QString& statement, const QVariantList& values) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return Found::Failed;
    return query.eof() ? Found::No : Found::Yes;
}

// What every guard below reads of the stored document.
struct Stored {
    QString number;
    QString winFlag;
    QString wholeNo;
    // Stays false when the statement failed or the ID matched no row, so a document another user
    // already deleted refuses as well.
    bool ok = false;
};

Stored storedDocument(TdmPublic& dm, const QString& comeInId) {
    Stored s;
    DataQuery query(dm.acnDB);
    if (TdmPublic::ExecQuery(
            query, S("SELECT ComeInNo, WinFlag, WholeNo FROM tabComeIn WHERE ComeInID = ?"),
            {idValue(comeInId)}, 1) &&
        !query.eof()) {
        s.number = query.text(0);
        s.winFlag = query.text(1);
        s.wholeNo = query.text(2);
        s.ok = true;
    }
    return s;
}

// A refusal when the statement finds a row; a failed check refuses too.
QString refuseIf(TdmPublic& dm, const QString& statement, const QVariantList& values,
                 const QString& refusal) {
    // A failed check answers with the fixed delete-failed text, not with the caller's refusal.
    switch (findsRow(dm, statement, values)) {
    case Found::Yes:
        return refusal;
    case Found::Failed:
        return S("删除失败！");
    case Found::No:
        break;
    }
    return {};
}

// Matches on the document's number, not its ID, across stock lines of every kind.
QString referencedByPriorNo(TdmPublic& dm, const Stored& s) {
    return refuseIf(dm, S("SELECT 1 FROM TabStoreDuct WHERE PriorNo = ? LIMIT 1"), {s.number},
                    Referenced);
}

// The purchase return's lines name the receipt by its number, so the number read from the stored
// row is what is matched.
QString referencedByPurchaseReturn(TdmPublic& dm, const Stored& s) {
    return refuseIf(dm, S("SELECT 1 FROM TabComeInBackSub WHERE ComeInNo = ? LIMIT 1"), {s.number},
                    Referenced);
}

// Both placeholders get the same ID: one for the payment rows, one for the invoice rows.
QString paid(TdmPublic& dm, const QString& comeInId) {
    // Any payment or invoice row, a part of 0 too, keeps the document.
    return refuseIf(dm,
                    S("SELECT 1 FROM tabPaySub WHERE ComeInID = ? UNION ALL SELECT 1 FROM "
                      "tabComeInvoiceSub WHERE SaleID = ? AND COALESCE(CTFlag, 0) = 0"),
                    {idValue(comeInId), idValue(comeInId)}, Paid);
}

// An incoming document cannot go when the warehouse no longer holds what it brought.
QString stockBelowLines(TdmPublic& dm, const QString& comeInId, const Stored& s) {
    // Its lines added up per product: two lines of 3 need 6 on hand.
    DataQuery query(dm.acnDB);
    // Only positive, unreversed quantities count, grouped by warehouse and product and ordered by
    // each group's first line, so lookups follow the document's line order.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT PlaceID, DuctID, SUM(SNumber) FROM TabStoreDuct WHERE "
                                "PID = ? AND WinFlag = ? AND SNumber > 0 AND "
                                "COALESCE(StrikeFlag, 0) = 0 GROUP BY PlaceID, DuctID "
                                "ORDER BY MIN(ID)"),
                              {idValue(comeInId), idValue(s.winFlag)}, 1))
        return S("删除失败！");
    // The sums are copied out and the query closed before StockOnHand runs a lookup for each
    // product.
    QList<std::tuple<QString, QString, double>> lines;
    for (; !query.eof(); query.next())
        lines.append({query.text(0), query.text(1), query.money(2).toDouble()});
    query.close();
    for (const auto& [place, product, quantity] : lines) {
        if (quantity <= 0)
            continue;
        const std::optional<double> stock = StockOnHand(dm, place, product);
        if (!stock)
            return S("删除失败！");
        // Both sides go through Money so they compare at the same precision: a sum of 6 against 5
        // on hand refuses, while 5.9999999 against 6 does not.
        if (Money::fromDouble(*stock) < Money::fromDouble(quantity))
            return StockShort;
    }
    return {};
}

// Runs the guards in order and stops at the first non-empty refusal, so later queries never run;
// no refusals give an empty text.
QString firstOf(std::initializer_list<std::function<QString()>> guards) {
    for (const auto& guard : guards) {
        const QString refusal = guard();
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

// Unlike the material return, an inbound document has no stock-on-hand test; its issued goods are
// caught through its serial's batches.
QString inStoreRefusal(TdmPublic& dm, const QString& comeInId) {
    const Stored s = storedDocument(dm, comeInId);
    if (!s.ok)
        return S("删除失败！");
    return firstOf({[&] { return referencedByPriorNo(dm, s); }, [&] { return paid(dm, comeInId); },
                    // Issued from one of its batches, or drawn on by any stock line.
                    [&] { return SerialBatchesRefusal(dm, s.wholeNo, Issued); }});
}

// The same checks as the inbound document, plus the stock test: the warehouse must still hold each
// product's summed quantity.
QString sendDrawbackRefusal(TdmPublic& dm, const QString& comeInId) {
    const Stored s = storedDocument(dm, comeInId);
    if (!s.ok)
        return S("删除失败！");
    return firstOf({[&] { return referencedByPriorNo(dm, s); }, [&] { return paid(dm, comeInId); },
                    [&] { return SerialBatchesRefusal(dm, s.wholeNo, Issued); },
                    [&] { return stockBelowLines(dm, comeInId, s); }});
}

// The loss and the requisition take goods out: deleting them gives stock
// back, so the stock test never stops them.
QString outgoingRefusal(TdmPublic& dm, const QString& comeInId) {
    // Looks for purchase-return references where the incoming guards look for PriorNo references.
    const Stored s = storedDocument(dm, comeInId);
    if (!s.ok)
        return S("删除失败！");
    return firstOf({[&] { return referencedByPurchaseReturn(dm, s); },
                    [&] { return paid(dm, comeInId); },
                    [&] { return stockBelowLines(dm, comeInId, s); }});
}

// Reads only the serial, since the transfer test works on WholeNo; a missing row refuses like a
// failed query.
QString moveRefusal(TdmPublic& dm, const QString& comeInId) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT WholeNo FROM tabComeIn WHERE ComeInID = ?"),
                              {idValue(comeInId)}, 1) ||
        query.eof())
        return S("删除失败！");
    const QString wholeNo = query.text(0);
    query.close();
    bool failed = false;
    // The failed flag tells a failed query apart from rows in use, so each gets its own text; the
    // in-use text is read from MoveBillKind, so it is kept in one place.
    if (StockBillDocument::TransferTargetInUse(dm, wholeNo, &failed))
        return failed ? S("删除失败！") : MoveBillKind().targetInUse;
    return {};
}

// The part every member shares: kind, counter row, number prefix and texts built around `what`. It
// leaves deleteGuard null, so each builder here sets its own guard.
StockBillKind stockKind(int winFlag, int counter, const char* prefix, const char* what) {
    StockBillKind k;
    k.winFlag = winFlag;
    k.counter = counter;
    k.prefix = S(prefix);
    k.duplicate = S("已有相同入库单号, 请重新输入入库单号。");
    k.saveQuestion = S("入库单发生变化，是否保存？");
    k.notSaved = S("此") + S(what) + S("未保存！");
    k.alreadyAudited = S("此") + S(what) + S("已审核！");
    k.notAudited = S("此") + S(what) + S("未审核！");
    return k;
}

// The fields and columns every member keeps but does not show.
StockFrameDesign memberDesign(const StockBillKind& kind, const char* objectName,
                              const char* caption, const char* title, int editorMode) {
    // design.kind keeps a pointer to the kind, which is safe only because every kind passed here
    // is a function-local static.
    StockFrameDesign design;
    design.kind = &kind;
    design.objectName = S(objectName);
    design.caption = S(caption);
    design.title = S(title);
    design.hiddenFields = {S("pedtSupply"), S("CurreyEdt"),   S("pedtMode"),
                           S("edRecDate"),  S("edtContract"), S("cboxFinFlag")};
    design.hiddenColumns = {ColTaxRate, ColTax, ColTotal, ColOrderNo, ColItem, ColReturned};
    design.packHeader = true;
    design.editorMode = editorMode;
    design.placeOnNewLine = true;
    design.statusNew = S("状态: 新建单据");
    design.newHint = S("新建单据(Ctrl+N)");
    design.saveHint = S("保存单据(Ctrl+S)");
    design.retryHint = S("单据重置(Ctrl+Z)");
    design.deleteHint = S("删除单据(Shift+Del)");
    design.lineWord = S("明细记录");
    design.reloadBeforeDelete = false;
    design.reloadBeforeAudit = false;
    return design;
}

// The loss and the requisition: goods out of the chosen warehouse's batches,
// refused when the batches cannot serve or the stock is already gone.
StockBillKind lossKind(int winFlag, const char* prefix) {
    // Both the loss and the requisition are built here with the same `what` word, so their texts
    // match; checkStock makes a save require the warehouse and pass the shortage prompt.
    StockBillKind k = stockKind(winFlag, 9, prefix, "报废单");
    k.dropsInvoicing = true;
    k.noPlace = S("请选择出库仓库。");
    k.checkStock = true;
    k.deleteGuard = &outgoingRefusal;
    return k;
}

} // namespace

// Built on the first call and kept for the program's life; later calls return the same object.
const StockBillKind& InStoreBillKind() {
    static const StockBillKind kind = [] {
        StockBillKind k = stockKind(4, 9, "RK-", "入库单");
        k.noPlace = S("请选择入库仓库。");
        k.deleteGuard = &inStoreRefusal;
        return k;
    }();
    return kind;
}

// The only member here on counter row 13; like the losses, its delete also drops its invoicing
// rows.
const StockBillKind& SendDrawbackBillKind() {
    static const StockBillKind kind = [] {
        StockBillKind k = stockKind(9, 13, "TL-", "退料单");
        k.dropsInvoicing = true;
        k.noPlace = S("请选择入库仓库。");
        k.deleteGuard = &sendDrawbackRefusal;
        return k;
    }();
    return kind;
}

const StockBillKind& RejectBillKind() {
    // A copy of lossKind's result kept as a static, so the reference returned stays valid.
    static const StockBillKind kind = lossKind(11, "BS-");
    return kind;
}

// The requisition answers with the loss's texts.
const StockBillKind& DrawBillKind() {
    static const StockBillKind kind = lossKind(8, "LL-");
    return kind;
}

// The transfer is outgoing in its source, so it checks stock; its saves are also refused by
// targetInUse once anything draws on the target rows.
const StockBillKind& MoveBillKind() {
    static const StockBillKind kind = [] {
        StockBillKind k = stockKind(7, 9, "DB-", "调拨单");
        k.noPlace = S("请选择出库仓库。");
        k.checkStock = true;
        k.transfer = true;
        k.targetInUse = S("调拨单商品已有出库不能调出！");
        k.deleteGuard = &moveRefusal;
        return k;
    }();
    return kind;
}

StockFrameDesign TfrminStoreBill::Design() {
    StockFrameDesign design =
        memberDesign(InStoreBillKind(), "frminStoreBill", "商品入库单", "商 品 入 库 单", 4);
    // The inbound window keeps the warehouse on the same line as the fields before it, unlike the
    // other members.
    design.placeOnNewLine = false;
    design.labels = {{S("edtNo"), S("入库单号:")},   {S("pedtCltType"), S("业务类型:")},
                     {S("dateNo"), S("入库日期:")},  {S("pedtPlace"), S("入库仓库:")},
                     {S("dxpedtMan"), S("经手人:")}, {S("edtRemark"), S("备注:")}};
    return design;
}

TfrminStoreBill::TfrminStoreBill(QWidget* parent) : StockBillFrame(Design(), parent) {}

StockFrameDesign TfrmSendDrawbackBill::Design() {
    StockFrameDesign design =
        memberDesign(SendDrawbackBillKind(), "frmSendDrawbackBill", "退 料 单", "退 料 单", 9);
    // A new return is dated today, a stored one keeps its date.
    design.hiddenFields.insert(S("dateNo"));
    design.labels = {{S("edtNo"), S("退料单号:")},
                     {S("pedtCltType"), S("业务类型:")},
                     {S("pedtPlace"), S("入库仓库:")},
                     {S("dxpedtMan"), S("退料人:")},
                     {S("edtRemark"), S("备   注:")}};
    return design;
}

TfrmSendDrawbackBill::TfrmSendDrawbackBill(QWidget* parent) : StockBillFrame(Design(), parent) {}

StockFrameDesign TfrmRejectBill::Design() {
    StockFrameDesign design =
        memberDesign(RejectBillKind(), "frmRejectBill", "库 存 报 损 单", "库 存 报 损 单", 11);
    // The loss shows the contract field that memberDesign hides and labels it as the reason.
    design.hiddenFields.remove(S("edtContract"));
    design.labels = {{S("edtNo"), S("报废单号:")},      {S("pedtCltType"), S("业务类型:")},
                     {S("dateNo"), S("报废日期:")},     {S("pedtPlace"), S("报废仓库:")},
                     {S("dxpedtMan"), S("经手人:")},    {S("edtRemark"), S("备    注:")},
                     {S("edtContract"), S("报废原因:")}};
    // The question takes two placeholders, the warehouse first and the product second.
    design.deleteLineQuestion = S("是否确认删除从仓库 [%1] 商品 [%2] 的记录?");
    return design;
}

TfrmRejectBill::TfrmRejectBill(QWidget* parent) : StockBillFrame(Design(), parent) {}

StockFrameDesign TfrmDrawBill::Design() {
    StockFrameDesign design =
        memberDesign(DrawBillKind(), "frmDrawBill", "商品入库单", "领料单", 8);
    design.labels = {{S("edtNo"), S("领料单号:")},   {S("pedtCltType"), S("业务类型:")},
                     {S("dateNo"), S("出库日期:")},  {S("pedtPlace"), S("领料仓库:")},
                     {S("dxpedtMan"), S("领料人:")}, {S("edtRemark"), S("备注:")}};
    design.deleteLineQuestion = S("是否确认删除从仓库 [%1] 商品 [%2] 的记录?");
    return design;
}

TfrmDrawBill::TfrmDrawBill(QWidget* parent) : StockBillFrame(Design(), parent) {}

StockFrameDesign TfrmMoveBill::Design() {
    StockFrameDesign design =
        memberDesign(MoveBillKind(), "frmMoveBill", "调 拨 单", "调 拨 单", 7);
    // The business-type field is labelled as the target warehouse, matching the transfer rule that
    // OptType holds the target's name.
    design.labels = {{S("edtNo"), S("入库单号:")},     {S("dateNo"), S("调拨时间:")},
                     {S("pedtPlace"), S("出库仓库:")}, {S("pedtCltType"), S("入库仓库:")},
                     {S("dxpedtMan"), S("经 手 人:")}, {S("edtRemark"), S("备  注:")}};
    design.deleteLineQuestion = S("是否确认删除从仓库 [%1] 商品 [%2] 的记录?");
    return design;
}

// Each item shows the warehouse's name and carries its ID. With editing off, only a listed name
// can be chosen, which is what PlaceIdOf looks up; if the query fails the list stays empty and a
// save refuses for want of a target.
TfrmMoveBill::TfrmMoveBill(QWidget* parent) : StockBillFrame(Design(), parent) {
    // The target warehouse is picked from the warehouses, by name.
    pedtCltType->setEditable(false);
    pedtCltType->clear();
    DataQuery query(dmPublic->acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT ID, PlaceName FROM tabPlace ORDER BY ID"), {}, 1))
        for (; !query.eof(); query.next())
            pedtCltType->addItem(query.text(1), query.text(0));
    // The fresh bill is started only after the target list is filled.
    NewBill();
}
