#include "sales/OutOrderRules.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

SubTableDesign design() {
    SubTableDesign s;
    s.headerTable = S("TabOutOrder");
    s.idColumn = S("OrderID");
    s.numberColumn = S("OrderNO");
    s.lineTable = S("TabOutOrderSub");
    s.parentColumn = S("OrderID");
    s.counter = OutOrderCounter;
    s.prefix = S("XD-");
    s.takesWholeNo = true;
    s.zeroOnInsert = {S("FetchNum")};
    s.duplicateText = OutOrderText::Duplicate;
    return s;
}

const QString LoadSelect =
    S("SELECT o.OrderID, o.OrderNO, o.OrderTime, o.RecDate, o.Remark, o.GoWhere, o.FinFlag, "
      "m.ManName, c.ClientName, o.optType, o.contract, o.pingzhi, o.ClientID, o.ManID "
      "FROM TabOutOrder o LEFT JOIN tabMan m ON m.ManID = o.ManID "
      "LEFT JOIN tabClient c ON c.ID = o.ClientID ");

QString condition(OrderFind find) {
    switch (find) {
    case OrderFind::ById:
        return S("WHERE o.OrderID = ?");
    case OrderFind::ByNo:
        return S("WHERE o.OrderNO = ?");
    case OrderFind::Prior:
        return S("WHERE o.OrderID < ? AND COALESCE(o.StrikeFlag, 0) = 0 ORDER BY o.OrderID DESC");
    case OrderFind::Next:
        return S("WHERE o.OrderID > ? AND COALESCE(o.StrikeFlag, 0) = 0 ORDER BY o.OrderID");
    }
    return {};
}

} // namespace

QString NewContractNumber(const QDate& today) {
    return today.toString(S("yyyyMMdd")) + S("CFT2");
}

OutOrderDocument::OutOrderDocument(TdmPublic& dm) : SubTableDocument(dm, design()) {}

void OutOrderDocument::clear(const QDate& today) {
    const QString client = header.ClientID;
    const QString man = header.ManID;
    header = OutOrderHeader{};
    header.ClientID = client;
    header.ManID = man;
    header.OrderTime = today;
    header.RecDate = today;
    header.contract = NewContractNumber(QDate::currentDate());
    id.clear();
    number = proposeNumber(today);
    lines.clear();
    isNew = true;
    loadedFinFlag = false;
}

bool OutOrderDocument::load(OrderFind find, const QString& key) {
    TdmPublic& dm = store().dm();
    DataQuery query(dm.acnDB);
    const QVariant value = find == OrderFind::ByNo ? QVariant(key) : idValue(key);
    if (!TdmPublic::ExecQuery(query, LoadSelect + condition(find) + S(" LIMIT 1"), {value}, 1) ||
        query.eof())
        return false;
    OutOrderHeader h;
    const QString orderId = query.text(0);
    const QString orderNo = query.text(1);
    h.OrderTime = query.date(2);
    h.RecDate = query.date(3);
    h.Remark = query.text(4);
    h.GoWhere = query.text(5);
    h.FinFlag = query.integer(6) == 1;
    h.ManName = query.text(7);
    h.ClientName = query.text(8);
    h.optType = query.text(9);
    h.contract = query.text(10);
    h.pingzhi = query.text(11);
    h.ClientID = query.text(12);
    h.ManID = query.text(13);
    query.close();

    QList<tagSaleSub> stored;
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT s.ProductID, p.ProductNO, p.ProductName, s.UPrice, s.Rebate, s.CurNumber, "
              "s.TaxRate, s.TolMoney, s.FetchNum, s.ID, s.CUnit, p.specs, p.CostPrice "
              "FROM TabOutOrderSub s LEFT JOIN tabProduct p ON p.ID = s.ProductID "
              "WHERE s.OrderID = ? ORDER BY s.ID"),
            {idValue(orderId)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        tagSaleSub l;
        l.EditState = LineState::Loaded;
        l.Ductid = query.text(0);
        l.ProductNO = query.text(1);
        l.ProductName = query.text(2);
        l.Uprice = query.money(3);
        l.Rebate = query.money(4);
        l.Quantity = query.money(5);
        l.TaxRate = query.money(6);
        l.TotMoney = query.money(7);
        l.FetchNum = query.money(8);
        l.ID = query.text(9);
        l.CUnit = query.text(10);
        l.specs = query.text(11);
        l.CostPrice = query.money(12);
        l.OldDuctid = l.Ductid;
        l.OldQuantity = l.Quantity.toDouble();
        stored.append(l);
    }
    header = h;
    id = orderId;
    number = orderNo;
    lines.assign(stored);
    isNew = false;
    loadedFinFlag = h.FinFlag;
    return true;
}

Money OutOrderDocument::total() const {
    Money sum;
    for (const tagSaleSub& line : lines.rows())
        sum += line.TotMoney;
    return sum;
}

Money OutOrderDocument::totalQuantity() const {
    Money sum;
    for (const tagSaleSub& line : lines.rows())
        sum += line.Quantity;
    return sum;
}

Money OutOrderDocument::totalFetched() const {
    Money sum;
    for (const tagSaleSub& line : lines.rows())
        sum += line.FetchNum;
    return sum;
}

QString OutOrderDocument::deleteRefusal() const {
    DataQuery query(store().dm().acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT FinFlag FROM TabOutOrder WHERE OrderID = ?"),
                              {idValue(id)}, 1))
        return S("删除失败！");
    if (!query.eof() && query.integer(0) == 1)
        return OutOrderText::Delivered;
    return {};
}

RowFields OutOrderDocument::headerFields() const {
    const OutOrderHeader& h = header;
    RowFields fields{{S("OrderTime"), h.OrderTime},
                     {S("ClientID"), idValue(h.ClientID)},
                     {S("RecNum"), h.RecNum.toVariant()},
                     {S("ManID"), h.ManID},
                     {S("Remark"), h.Remark},
                     {S("GoWhere"), h.GoWhere},
                     {S("optType"), h.optType},
                     {S("RecDate"), h.RecDate},
                     {S("contract"), h.contract},
                     {S("pingzhi"), h.pingzhi}};
    // A sale's audit may have settled the order meanwhile; only a change
    // made here overwrites that.
    if (isNew || h.FinFlag != loadedFinFlag)
        fields.append({S("FinFlag"), h.FinFlag ? 1 : 0});
    return fields;
}

RowFields OutOrderDocument::insertOnlyFields() const {
    return {{S("SndFlag"), 0}, {S("StrikeFlag"), 0}};
}

RowFields OutOrderDocument::lineFields(const tagSaleSub& l) const {
    return {{S("ProductID"), idValue(l.Ductid)},
            {S("UPrice"), l.Uprice.toVariant()},
            {S("CurNumber"), l.Quantity.toVariant()},
            {S("Rebate"), l.Rebate.toDouble()},
            {S("TolMoney"), l.TotMoney.toVariant()},
            {S("TaxRate"), l.TaxRate.toVariant()},
            {S("CUnit"), l.CUnit}};
}
