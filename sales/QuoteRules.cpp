#include "sales/QuoteRules.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

SubTableDesign design() {
    SubTableDesign s;
    s.headerTable = S("tabQuote");
    s.idColumn = S("ID");
    s.numberColumn = S("QuoteNo");
    s.lineTable = S("tabQuoteSub");
    s.parentColumn = S("PID");
    s.counter = QuoteCounter;
    s.prefix = S("JD-");
    s.duplicateText = QuoteText::Duplicate;
    return s;
}

QString condition(QuoteFind find) {
    switch (find) {
    case QuoteFind::ById:
        return S("WHERE q.ID = ?");
    case QuoteFind::Prior:
        return S("WHERE q.ID < ? ORDER BY q.ID DESC");
    case QuoteFind::Next:
        return S("WHERE q.ID > ? ORDER BY q.ID");
    }
    return {};
}

} // namespace

QuoteDocument::QuoteDocument(TdmPublic& dm) : SubTableDocument(dm, design()) {}

void QuoteDocument::clear(const QDate& today) {
    const QString client = header.ClientID;
    header = QuoteHeader{};
    header.ClientID = client;
    header.QuoteDate = today;
    header.GiveDate = today;
    id.clear();
    number = proposeNumber(today);
    lines.clear();
    isNew = true;
}

bool QuoteDocument::load(QuoteFind find, const QString& key) {
    TdmPublic& dm = store().dm();
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT q.ID, q.QuoteNo, q.QuoteDate, c.ClientName, q.PayMode, q.GiveDate, q.Remark, "
              "m.ManName, q.optType, q.ClientID, q.ManID FROM tabQuote q "
              "LEFT JOIN tabMan m ON m.ManID = q.ManID LEFT JOIN tabClient c ON c.ID = "
              "q.ClientID ") +
                condition(find) + S(" LIMIT 1"),
            {idValue(key)}, 1) ||
        query.eof())
        return false;
    QuoteHeader h;
    const QString quoteId = query.text(0);
    const QString quoteNo = query.text(1);
    h.QuoteDate = query.date(2);
    h.ClientName = query.text(3);
    h.PayMode = query.integer(4);
    h.GiveDate = query.date(5);
    h.Remark = query.text(6);
    h.ManName = query.text(7);
    h.optType = query.text(8);
    h.ClientID = query.text(9);
    h.ManID = query.text(10);
    query.close();
    QList<tagComeInSub> stored;
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT s.ID, s.ProductID, p.ProductNO, p.ProductName, p.specs, p.CUnit, s.SNumber, "
              "s.Price, s.TaxRate, s.Money, s.Remark FROM tabQuoteSub s "
              "LEFT JOIN tabProduct p ON p.ID = s.ProductID WHERE s.PID = ? ORDER BY s.ID"),
            {idValue(quoteId)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        tagComeInSub l;
        l.EditState = LineState::Loaded;
        l.ID = query.text(0);
        l.ProductID = query.text(1);
        l.ProductNO = query.text(2);
        l.ProductName = query.text(3);
        l.specs = query.text(4);
        l.CUnit = query.text(5);
        l.Quantity = query.number(6);
        l.Price = Money::fromDouble(query.number(7));
        l.TaxRate = query.number(8);
        l.Money = Money::fromDouble(query.number(9));
        l.Remark = query.text(10);
        stored.append(l);
    }
    header = h;
    id = quoteId;
    number = quoteNo;
    lines.assign(stored);
    isNew = false;
    return true;
}

Money QuoteDocument::total() const {
    Money sum;
    for (const tagComeInSub& line : lines.rows())
        sum += line.Money;
    return sum;
}

double QuoteDocument::totalQuantity() const {
    double sum = 0;
    for (const tagComeInSub& line : lines.rows())
        sum += line.Quantity;
    return sum;
}

RowFields QuoteDocument::headerFields() const {
    const QuoteHeader& h = header;
    return {{S("QuoteDate"), h.QuoteDate}, {S("ClientID"), idValue(h.ClientID)},
            {S("PayMode"), h.PayMode},     {S("ManID"), h.ManID},
            {S("GiveDate"), h.GiveDate},   {S("Remark"), h.Remark},
            {S("optType"), h.optType}};
}

RowFields QuoteDocument::lineFields(const tagComeInSub& l) const {
    return {{S("ProductID"), idValue(l.ProductID)},
            {S("Price"), l.Price.toDouble()},
            {S("SNumber"), l.Quantity},
            {S("Money"), l.Money.toDouble()},
            {S("TaxRate"), l.TaxRate},
            {S("Remark"), l.Remark}};
}
