#include "stock/InOrderRules.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

SubTableDesign design() {
    SubTableDesign s;
    s.headerTable = S("TabInOrder");
    s.idColumn = S("OrderID");
    s.numberColumn = S("OrderNO");
    s.lineTable = S("TabInOrderSub");
    s.parentColumn = S("OrderID");
    s.counter = InOrderCounter;
    s.prefix = S("JD-");
    s.takesWholeNo = true;
    s.zeroOnInsert = {S("FetchNum")};
    s.duplicateText = InOrderText::Duplicate;
    return s;
}

QString condition(InOrderFind find) {
    switch (find) {
    case InOrderFind::ById:
        return S("WHERE o.OrderID = ?");
    case InOrderFind::ByNo:
        return S("WHERE o.OrderNO = ?");
    case InOrderFind::Prior:
        return S("WHERE o.OrderID < ? AND COALESCE(o.StrikeFlag, 0) = 0 ORDER BY o.OrderID DESC");
    case InOrderFind::Next:
        return S("WHERE o.OrderID > ? AND COALESCE(o.StrikeFlag, 0) = 0 ORDER BY o.OrderID");
    }
    return {};
}

} // namespace

InOrderDocument::InOrderDocument(TdmPublic& dm) : SubTableDocument(dm, design()) {}

void InOrderDocument::clear(const QDate& today) {
    const QString supplier = header.ClientID;
    header = InOrderHeader{};
    header.ClientID = supplier;
    header.OrderTime = today;
    header.RecDate = today;
    id.clear();
    number = proposeNumber(today);
    lines.clear();
    isNew = true;
    loadedFinFlag = false;
}

bool InOrderDocument::load(InOrderFind find, const QString& key) {
    TdmPublic& dm = store().dm();
    DataQuery query(dm.acnDB);
    const QVariant value = find == InOrderFind::ByNo ? QVariant(key) : idValue(key);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT o.OrderID, o.OrderNO, o.OrderTime, o.RecDate, o.Remark, o.GoWhere, "
              "o.FinFlag, o.OptType, m.ManName, c.ClientName, o.ClientID, o.ManID FROM TabInOrder "
              "o "
              "LEFT JOIN tabMan m ON m.ManID = o.ManID LEFT JOIN tabClient c ON c.ID = "
              "o.ClientID ") +
                condition(find) + S(" LIMIT 1"),
            {value}, 1) ||
        query.eof())
        return false;
    InOrderHeader h;
    const QString orderId = query.text(0);
    const QString orderNo = query.text(1);
    h.OrderTime = query.date(2);
    h.RecDate = query.date(3);
    h.Remark = query.text(4);
    h.GoWhere = query.text(5);
    h.FinFlag = query.integer(6) == 1;
    h.OptType = query.text(7);
    h.ManName = query.text(8);
    h.ClientName = query.text(9);
    h.ClientID = query.text(10);
    h.ManID = query.text(11);
    query.close();
    QList<tagComeInSub> stored;
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT s.ProductID, p.ProductNO, p.ProductName, s.UPrice, s.CurNumber, s.TaxRate, "
              "s.TolMoney, s.FetchNum, s.ID, s.CUnit, p.specs FROM TabInOrderSub s "
              "LEFT JOIN tabProduct p ON p.ID = s.ProductID WHERE s.OrderID = ? ORDER BY s.ID"),
            {idValue(orderId)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        tagComeInSub l;
        l.EditState = LineState::Loaded;
        l.ProductID = query.text(0);
        l.ProductNO = query.text(1);
        l.ProductName = query.text(2);
        l.Price = query.money(3);
        l.Quantity = query.money(4).toDouble();
        l.TaxRate = query.money(5).toDouble();
        l.Money = query.money(6);
        l.FetchNum = query.money(7);
        l.ID = query.text(8);
        l.CUnit = query.text(9);
        l.specs = query.text(10);
        l.LoadedProductID = l.ProductID;
        l.LoadedQuantity = query.money(4);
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

Money InOrderDocument::total() const {
    Money sum;
    for (const tagComeInSub& line : lines.rows())
        sum += line.Money;
    return sum;
}

double InOrderDocument::totalQuantity() const {
    double sum = 0;
    for (const tagComeInSub& line : lines.rows())
        sum += line.Quantity;
    return sum;
}

double InOrderDocument::totalReceived() const {
    double sum = 0;
    for (const tagComeInSub& line : lines.rows())
        sum += line.FetchNum.toDouble();
    return sum;
}

QString InOrderDocument::deleteRefusal() const {
    DataQuery query(store().dm().acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT FinFlag FROM TabInOrder WHERE OrderID = ?"),
                              {idValue(id)}, 1))
        return S("删除失败！");
    if (!query.eof() && query.integer(0) == 1)
        return InOrderText::Received;
    return {};
}

RowFields InOrderDocument::headerFields() const {
    const InOrderHeader& h = header;
    RowFields fields{{S("OrderTime"), h.OrderTime},
                     {S("ClientID"), idValue(h.ClientID)},
                     {S("RecNum"), h.RecNum.toVariant()},
                     {S("ManID"), h.ManID},
                     {S("RecDate"), h.RecDate},
                     {S("GoWhere"), h.GoWhere},
                     {S("Remark"), h.Remark},
                     {S("OptType"), h.OptType}};
    // A receipt's audit may have settled the order meanwhile.
    if (isNew || h.FinFlag != loadedFinFlag)
        fields.append({S("FinFlag"), h.FinFlag ? 1 : 0});
    return fields;
}

RowFields InOrderDocument::insertOnlyFields() const {
    return {{S("SndFlag"), 0}, {S("StrikeFlag"), 0}};
}

RowFields InOrderDocument::lineFields(const tagComeInSub& l) const {
    return {{S("ProductID"), idValue(l.ProductID)},
            {S("UPrice"), l.Price.toVariant()},
            {S("CurNumber"), LedgerSupport::quantityValue(l.Quantity)},
            {S("TolMoney"), l.Money.toVariant()},
            {S("TaxRate"), Money::fromDouble(l.TaxRate).toVariant()},
            {S("CUnit"), l.CUnit}};
}
