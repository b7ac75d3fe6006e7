/*
 * Describes where quotations are stored: tabQuote headers and tabQuoteSub lines, linked through
 * PID. It also implements the hooks that read and write PayMode, the one extra header column, and
 * each line's fields.
 */
#include "sales/QuoteRules.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// readLine reads the line select by column index, so its column order and readLine's must change
// together.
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
    s.dateColumn = S("QuoteDate");
    s.dueColumn = S("GiveDate");
    s.ownColumns = S("h.PayMode");
    s.lineSelect =
        S("SELECT s.ID, s.ProductID, p.ProductNO, p.ProductName, p.specs, p.CUnit, s.SNumber, "
          "s.Price, s.TaxRate, s.Money, s.Remark FROM tabQuoteSub s "
          "LEFT JOIN tabProduct p ON p.ID = s.ProductID WHERE s.PID = ? ORDER BY s.ID");
    // Quotations are not reversed: paging meets every one.
    s.pagingSkipsReversed = false;
    return s;
}

} // namespace

// The design is built once per document, at construction.
QuoteDocument::QuoteDocument(TdmPublic& dm) : SubTableDocument(dm, design()) {}

void QuoteDocument::readOwnHeader(const DataQuery& query, int column) {
    // PayMode is read as an integer from the first of the header's own columns, which ownColumns
    // lists as h.PayMode.
    header.PayMode = query.integer(column);
}

tagComeInSub QuoteDocument::readLine(const DataQuery& query) const {
    tagComeInSub l;
    l.ID = query.text(0);
    l.ProductID = query.text(1);
    l.ProductNO = query.text(2);
    l.ProductName = query.text(3);
    l.specs = query.text(4);
    l.CUnit = query.text(5);
    // Price and Money are read as doubles and turned into Money, while quantity and tax rate stay
    // doubles; lineFields writes them back in the same forms.
    l.Quantity = query.number(6);
    l.Price = Money::fromDouble(query.number(7));
    l.TaxRate = query.number(8);
    l.Money = Money::fromDouble(query.number(9));
    l.Remark = query.text(10);
    return l;
}

RowFields QuoteDocument::ownHeaderFields() const {
    return {{S("PayMode"), header.PayMode}};
}

RowFields QuoteDocument::lineFields(const tagComeInSub& l) const {
    return {{S("ProductID"), idValue(l.ProductID)},
            {S("Price"), l.Price.toDouble()},
            {S("SNumber"), l.Quantity},
            {S("Money"), l.Money.toDouble()},
            {S("TaxRate"), l.TaxRate},
            {S("Remark"), l.Remark}};
}
