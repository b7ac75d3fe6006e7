/*
 * Reads the documents an invoice can cover for one party, or the documents an existing invoice
 * already covers. It then keeps the amount and quantity parts the user ticks or types at document
 * and line level, sums them and writes them back. Purchase mode reads tabComeIn receipts and their
 * goods lines. Sales mode reads sales returns, then sales bills, with return totals negated. The
 * documents live in bills(), which m_parts also edits. WriteInvoiceDocuments stores the final sub
 * row IDs in m_written, keepWritten copies them into the documents, and SettleDocuments flags each
 * document as settled or open.
 */
#include "finance/InvoiceAllocation.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

#include <QHash>

#include <algorithm>

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// One cent in Money units; SettleDocuments treats a remainder below it as nothing left.
const Money Cent = Money::fromUnits(100);

// The red-ink reversal of a sales return names it in TabStrike by this type.
const QString ReturnStrikeType = S("销售退货红字反冲");

// "?, ?, …" for `count` values.
QString markers(qsizetype count, const QString& one = QStringLiteral("?")) {
    // For example, a count of 3 gives "?, ?, ?", and one set to "(?, ?)" with a count of 2 gives
    // "(?, ?), (?, ?)". A count of 0 gives an empty string.
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list << one;
    return list.join(QStringLiteral(", "));
}

// Bounds each statement: at most this many IDs in one IN list, or this many rows in one multi-row
// insert.
constexpr int RowsPerStatement = 300;

// What the sales-mode queries of one kind read: the document table, its key,
// number and date, the sign of its total and the WinFlag of its lines.
struct SalesKind {
    int kind;
    const char* table;
    const char* id;
    const char* number;
    const char* date;
    const char* contract;
    const char* openFilter; // beyond the client: not invoiced, not reversed
    int lineFlag;
};

// Returns come before bills, so a party's returns head the list. The return filter's ? takes
// ReturnStrikeType and must stay the last bound value of its query.
const SalesKind SalesKinds[] = {
    {InvoiceAllocation::Return, "tabSaleBack", "SaleBackID", "SaleBackNo", "SaleBackTime",
     "ContractNo",
     // A reversal row names the set's own return: another set's return of
     // the same number is not reversed by it.
     "NOT EXISTS (SELECT 1 FROM TabStrike t WHERE t.BillType = ? AND t.BillNo = b.SaleBackNo "
     "AND b.ExchOrigin = 0)",
     3},
    {InvoiceAllocation::Bill, "tabSales", "SaleID", "SaleNO", "SaleTime", "BillNo",
     "COALESCE(b.StrikeFlag, 0) = 0", 1},
};

// A sales bill drawn from no order keeps "-1" as its ticket number: nothing to show.
QString contractText(const QString& stored) {
    // Only a value that is "-1" after trimming is hidden; any other text is shown as stored.
    return stored.trimmed() == S("-1") ? QString() : stored;
}

// The kind is not used; every column gets the alias b.
QString col(const SalesKind&, const char* name) {
    return S("b.") + S(name);
}

// Lines of the listed documents in one reading: document ID, line ID,
// product name, line total, quantity, unit price, invoiced before, quantity
// before, and for a stored invoice this amount and this quantity.
bool attachLines(DataQuery& query, QList<tagRecDuctMon>& docs, int from, bool stored) {
    // Only documents from `from` on are mapped, so lines attach to the kind just read. If two
    // documents share an ID, the later one wins.
    QHash<QString, int> byId;
    for (int i = from; i < docs.size(); ++i)
        byId.insert(docs[i].SaleID, i);
    for (; !query.eof(); query.next()) {
        const int doc = byId.value(query.text(0), -1);
        // A line whose document is not in the map is skipped.
        if (doc < 0)
            continue;
        TPayDuctRec line;
        line.ID = query.text(1);
        line.ProductName = query.text(2);
        line.TotMoney = query.money(3);
        line.Quantity = query.money(4);
        line.UPrice = query.money(5);
        line.Received = query.money(6);
        line.QtyBefore = query.money(7);
        // For a stored invoice, this invoice's own part is taken out of Received, so Received
        // covers other invoices only. For example, 80 invoiced in all with 30 from this invoice
        // gives Part 30 and Received 50.
        if (stored) {
            line.Part = query.money(8);
            line.QtyPart = query.money(9);
            line.Received -= line.Part;
        }
        docs[doc].lines.append(line);
    }
    // Always true; the sales paths ignore the result.
    return true;
}

// Runs only on the sales paths; purchase documents keep their default Quantity.
void sumQuantities(QList<tagRecDuctMon>& docs) {
    for (tagRecDuctMon& d : docs) {
        Money quantity;
        for (const TPayDuctRec& line : d.lines)
            quantity += line.Quantity;
        d.Quantity = quantity;
    }
}

} // namespace

// Starts from an empty list, no written IDs and a zero balance, whether the reads below succeed or
// fail.
bool InvoiceAllocation::ListOpenDocuments(TdmPublic& dm, const QString& partyId) {
    QList<tagRecDuctMon>& docs = bills();
    docs.clear();
    m_written.clear();
    m_parts.balance = Money();
    DataQuery query(dm.acnDB);
    const QVariant party = idValue(partyId);
    // A receipt is open when it is neither finished nor struck. Its Received sums the non-reversed
    // (CTFlag 0) invoice amounts.
    if (m_mode == Mode::Purchase) {
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT c.ComeInID, c.ComeInNo, c.InDate, c.PayNum, (SELECT "
                  "COALESCE(SUM(x.ReceiveIt), 0) FROM tabComeInvoiceSub x WHERE x.SaleID = "
                  "c.ComeInID AND COALESCE(x.CTFlag, 0) = 0) FROM tabComeIn c WHERE c.SupplyID = "
                  "? AND COALESCE(c.InvoiceFinFlag, 0) = 0 AND COALESCE(c.StrikeFlag, 0) = 0 "
                  "ORDER BY c.InDate, c.ComeInNo"),
                {party}, 1))
            return false;
        for (; !query.eof(); query.next()) {
            tagRecDuctMon d;
            d.SaleID = query.text(0);
            d.SaleNo = query.text(1);
            d.SaleDate = query.date(2).toString(Qt::ISODate);
            d.TotMoney = query.money(3);
            d.Received = query.money(4);
            docs.append(d);
        }
        // With no open receipt the line query is skipped and the empty list counts as success.
        if (docs.isEmpty())
            return true;
        // Goods lines only: cost lines carry no goods to invoice.
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT d.PID, d.ID, p.ProductName, d.TotMoney, 0, 0, (SELECT "
                  "COALESCE(SUM(x.ReceiveIt), 0) FROM TabComeInvoiceDuct x WHERE x.SaleSubID = "
                  "d.ID), 0 FROM tabComeIn c JOIN TabStoreDuct d ON d.PID = c.ComeInID AND "
                  "d.WinFlag BETWEEN -6 AND 11 LEFT JOIN tabProduct p ON p.ID = d.DuctID WHERE "
                  "c.SupplyID = ? AND COALESCE(c.InvoiceFinFlag, 0) = 0 AND COALESCE(c.StrikeFlag, "
                  "0) = 0 ORDER BY d.PID, d.ID"),
                {party}, 1)) {
            // A failed line read empties the list so that documents without their lines are never
            // shown.
            docs.clear();
            return false;
        }
        // Purchase lines carry amounts only: their quantity and price are read as 0.
        return attachLines(query, docs, 0, false);
    }
    // Each kind appends after the previous one; `from` marks where its documents start.
    for (const SalesKind& k : SalesKinds) {
        const int from = docs.size();
        const QString filter = S(" FROM ") + S(k.table) + S(" b WHERE b.ClientID = ? AND ") +
                               S("COALESCE(b.InvoiceFinFlag, 0) = 0 AND ") + S(k.openFilter);
        // The bound values follow the ? order: the kind twice for the two CTFlag subqueries, then
        // the client, then, for returns, the strike type. Sub rows count for a document only when
        // their CTFlag equals the kind.
        QVariantList values{k.kind, k.kind, party};
        if (k.kind == Return)
            values << ReturnStrikeType;
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT ") + col(k, k.id) + S(", ") + col(k, k.number) + S(", ") +
                    col(k, k.date) + S(", ") + col(k, k.contract) +
                    S(", b.RecNum, (SELECT COALESCE(SUM(x.ReceiveIt), 0) FROM tabInvoiceSub x "
                      "WHERE x.SaleID = ") +
                    col(k, k.id) +
                    S(" AND COALESCE(x.CTFlag, 0) = ?), (SELECT COALESCE(SUM(x.CurPayNum), 0) "
                      "FROM tabInvoiceSub x WHERE x.SaleID = ") +
                    col(k, k.id) + S(" AND COALESCE(x.CTFlag, 0) = ?)") + filter + S(" ORDER BY ") +
                    col(k, k.date) + S(", ") + col(k, k.number),
                values, 1)) {
            docs.clear();
            return false;
        }
        for (; !query.eof(); query.next()) {
            tagRecDuctMon d;
            d.Kind = k.kind;
            d.SaleID = query.text(0);
            d.SaleNo = query.text(1);
            d.SaleDate = query.date(2).toString(Qt::ISODate);
            d.ContractNo = contractText(query.text(3));
            // A return's total is negated. For example, RecNum 200 becomes TotMoney -200.
            d.TotMoney = k.kind == Return ? -query.money(4) : query.money(4);
            d.Received = query.money(5);
            d.QtyBefore = query.money(6);
            docs.append(d);
        }
        // A kind with no open document skips its line query.
        if (docs.size() == from)
            continue;
        QVariantList lineValues{party};
        if (k.kind == Return)
            lineValues << ReturnStrikeType;
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT d.PID, d.ID, p.ProductName, 0 - d.TotMoney, 0 - d.SNumber, d.UPrice, "
                  "(SELECT COALESCE(SUM(x.ReceiveIt), 0) FROM TabInvoiceDuct x WHERE x.SaleSubID "
                  "= d.ID), (SELECT COALESCE(SUM(x.CurPayNum), 0) FROM TabInvoiceDuct x WHERE "
                  "x.SaleSubID = d.ID) FROM ") +
                    S(k.table) + S(" b JOIN TabStoreDuct d ON d.PID = ") + col(k, k.id) +
                    S(" AND d.WinFlag = ") + QString::number(k.lineFlag) +
                    S(" LEFT JOIN tabProduct p ON p.ID = d.DuctID WHERE b.ClientID = ? AND "
                      "COALESCE(b.InvoiceFinFlag, 0) = 0 AND ") +
                    S(k.openFilter) + S(" ORDER BY d.PID, d.ID"),
                lineValues, 1)) {
            docs.clear();
            return false;
        }
        attachLines(query, docs, from, false);
    }
    // Document quantities are the sums of their line quantities.
    sumQuantities(docs);
    return true;
}

// Reads one document per sub row of the invoice, in date and number order, with its SubID and this
// invoice's amount as Part.
bool InvoiceAllocation::ListInvoiceDocuments(TdmPublic& dm, const QString& invoiceId) {
    QList<tagRecDuctMon>& docs = bills();
    docs.clear();
    m_written.clear();
    m_parts.balance = Money();
    DataQuery query(dm.acnDB);
    const QVariant invoice = idValue(invoiceId);
    if (m_mode == Mode::Purchase) {
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT c.ComeInID, c.ComeInNo, c.InDate, c.PayNum, sub.ID, sub.ReceiveIt, "
                  "(SELECT COALESCE(SUM(x.ReceiveIt), 0) FROM tabComeInvoiceSub x WHERE x.SaleID "
                  "= c.ComeInID AND COALESCE(x.CTFlag, 0) = 0) FROM tabComeInvoiceSub sub JOIN "
                  "tabComeIn c ON c.ComeInID = sub.SaleID WHERE sub.RecID = ? AND "
                  "COALESCE(sub.CTFlag, 0) = 0 ORDER BY c.InDate, c.ComeInNo, sub.ID"),
                {invoice}, 1))
            return false;
        for (; !query.eof(); query.next()) {
            tagRecDuctMon d;
            d.SaleID = query.text(0);
            d.SaleNo = query.text(1);
            d.SaleDate = query.date(2).toString(Qt::ISODate);
            d.TotMoney = query.money(3);
            d.SubID = query.text(4);
            d.Part = query.money(5);
            // Received leaves out this invoice's share. For example, 100 invoiced in all with this
            // sub row's 40 gives Received 60.
            d.Received = query.money(6) - d.Part;
            docs.append(d);
        }
        if (docs.isEmpty())
            return true;
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT d.PID, d.ID, p.ProductName, d.TotMoney, 0, 0, (SELECT "
                  "COALESCE(SUM(x.ReceiveIt), 0) FROM TabComeInvoiceDuct x WHERE x.SaleSubID = "
                  "d.ID), 0, (SELECT COALESCE(SUM(y.ReceiveIt), 0) FROM TabComeInvoiceDuct y "
                  "WHERE y.RecSubID = sub.ID AND y.SaleSubID = d.ID), 0 FROM tabComeInvoiceSub sub "
                  "JOIN TabStoreDuct d ON d.PID = sub.SaleID AND d.WinFlag BETWEEN -6 AND 11 LEFT "
                  "JOIN tabProduct p ON p.ID = d.DuctID WHERE sub.RecID = ? AND "
                  "COALESCE(sub.CTFlag, 0) = 0 ORDER BY d.PID, d.ID"),
                {invoice}, 1)) {
            docs.clear();
            return false;
        }
        return attachLines(query, docs, 0, true);
    }
    for (const SalesKind& k : SalesKinds) {
        const int from = docs.size();
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT ") + col(k, k.id) + S(", ") + col(k, k.number) + S(", ") +
                    col(k, k.date) + S(", ") + col(k, k.contract) +
                    S(", b.RecNum, sub.ID, sub.ReceiveIt, sub.AlPayNum, sub.CurPayNum, (SELECT "
                      "COALESCE(SUM(x.ReceiveIt), 0) FROM tabInvoiceSub x WHERE x.SaleID = ") +
                    col(k, k.id) +
                    S(" AND COALESCE(x.CTFlag, 0) = ?) FROM tabInvoiceSub sub JOIN ") + S(k.table) +
                    S(" b ON ") + col(k, k.id) +
                    S(" = sub.SaleID WHERE sub.RecID = ? AND COALESCE(sub.CTFlag, 0) = ? ORDER "
                      "BY ") +
                    col(k, k.date) + S(", ") + col(k, k.number),
                {k.kind, invoice, k.kind}, 1)) {
            docs.clear();
            return false;
        }
        for (; !query.eof(); query.next()) {
            tagRecDuctMon d;
            d.Kind = k.kind;
            d.SaleID = query.text(0);
            d.SaleNo = query.text(1);
            d.SaleDate = query.date(2).toString(Qt::ISODate);
            d.ContractNo = contractText(query.text(3));
            d.TotMoney = k.kind == Return ? -query.money(4) : query.money(4);
            d.SubID = query.text(5);
            d.Part = query.money(6);
            d.QtyBefore = query.money(7);
            d.QtyPart = query.money(8);
            d.Received = query.money(9) - d.Part;
            docs.append(d);
        }
        if (docs.size() == from)
            continue;
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT d.PID, d.ID, p.ProductName, 0 - d.TotMoney, 0 - d.SNumber, d.UPrice, "
                  "(SELECT COALESCE(SUM(x.ReceiveIt), 0) FROM TabInvoiceDuct x WHERE x.SaleSubID "
                  "= d.ID), COALESCE(y.AlPayNum, 0), COALESCE(y.ReceiveIt, 0), "
                  "COALESCE(y.CurPayNum, 0) FROM tabInvoiceSub sub JOIN TabStoreDuct d ON d.PID "
                  "= sub.SaleID AND d.WinFlag = ") +
                    QString::number(k.lineFlag) +
                    S(" LEFT JOIN TabInvoiceDuct y ON y.RecSubID = sub.ID AND y.SaleSubID = d.ID "
                      "LEFT JOIN tabProduct p ON p.ID = d.DuctID WHERE sub.RecID = ? AND "
                      "COALESCE(sub.CTFlag, 0) = ? ORDER BY d.PID, d.ID"),
                {invoice, k.kind}, 1)) {
            docs.clear();
            return false;
        }
        attachLines(query, docs, from, true);
    }
    sumQuantities(docs);
    return true;
}

// In purchase mode only an amount counts; in sales mode a quantity alone also counts.
bool InvoiceAllocation::hasPart(const tagRecDuctMon& doc) const {
    return !doc.Part.isZero() || (m_mode == Mode::Sales && !doc.QtyPart.isZero());
}

void InvoiceAllocation::tickDocument(int doc) {
    tagRecDuctMon& d = bills()[doc];
    // Works as a toggle. A document already given everything open, and in sales mode its whole
    // open quantity too, is cleared; any other state is given everything open. For example, with
    // 100 open, a part of 100 becomes 0, while a part of 40 becomes 100.
    const bool give = !(hasPart(d) && d.Part == d.open() &&
                        (m_mode == Mode::Purchase || d.QtyPart == d.openQty()));
    const bool sales = m_mode == Mode::Sales;
    d.Part = give ? d.open() : Money();
    // Quantity parts are set only in sales mode; in purchase mode they are zeroed.
    d.QtyPart = give && sales ? d.openQty() : Money();
    for (TPayDuctRec& line : d.lines) {
        line.Part = give ? line.open() : Money();
        line.QtyPart = give && sales ? line.openQty() : Money();
    }
}

void InvoiceAllocation::documentFromLines(int doc) {
    tagRecDuctMon& d = bills()[doc];
    Money part;
    Money quantity;
    for (const TPayDuctRec& line : d.lines) {
        part += line.Part;
        quantity += line.QtyPart;
    }
    // Never beyond what the document itself is open for, whichever its sign.
    const Money open = d.open();
    // The cap applies only when the line total and the open amount have the same sign. For
    // example, with -50 open, lines summing to -70 give -50, while lines summing to +10 stay at
    // 10.
    if (part.abs() > open.abs() && part.isNegative() == open.isNegative())
        part = open;
    d.Part = part;
    // The document quantity takes the line sum uncapped.
    if (m_mode == Mode::Sales)
        d.QtyPart = quantity;
}

void InvoiceAllocation::tickLine(int doc, int line) {
    TPayDuctRec& l = bills()[doc].lines[line];
    // A line with any amount part is cleared; a line with none is given its whole open amount. The
    // document is then recomputed from its lines.
    l.Part = l.Part.isZero() ? l.open() : Money();
    if (m_mode == Mode::Sales)
        l.QtyPart = l.QtyPart.isZero() ? l.openQty() : Money();
    documentFromLines(doc);
}

// m_parts reads and applies the typed text; its result is returned unchanged.
bool InvoiceAllocation::typeDocumentPart(int doc, const QString& text) {
    return m_parts.typeBillPart(doc, text);
}

bool InvoiceAllocation::typeLinePart(int doc, int line, const QString& text) {
    return m_parts.typeLinePart(doc, line, text);
}

void InvoiceAllocation::clearParts() {
    // m_parts clears the amount parts; quantity parts are zeroed here for every document and line.
    m_parts.clearParts();
    for (tagRecDuctMon& d : bills()) {
        d.QtyPart = Money();
        for (TPayDuctRec& line : d.lines)
            line.QtyPart = Money();
    }
}

bool InvoiceAllocation::documentTicked(int doc) const {
    const tagRecDuctMon& d = bills()[doc];
    if (d.Part.isZero())
        return m_mode == Mode::Sales && !d.QtyPart.isZero() && d.open().isZero();
    // Magnitudes are compared so returns work too. For example, with -200 open, a part of -200
    // counts as ticked and -150 does not.
    return d.Part.abs() >= d.open().abs();
}

bool InvoiceAllocation::lineTicked(int doc, int line) const {
    const TPayDuctRec& l = bills()[doc].lines[line];
    return !l.Part.isZero() || (m_mode == Mode::Sales && !l.QtyPart.isZero());
}

Money InvoiceAllocation::amountSum() const {
    Money sum;
    for (const tagRecDuctMon& d : bills())
        sum += d.Part;
    return sum;
}

Money InvoiceAllocation::quantitySum() const {
    Money sum;
    for (const tagRecDuctMon& d : bills())
        sum += d.QtyPart;
    return sum;
}

Money InvoiceAllocation::totalSum() const {
    Money sum;
    for (const tagRecDuctMon& d : bills())
        sum += d.TotMoney;
    return sum;
}

Money InvoiceAllocation::beforeSum() const {
    Money sum;
    for (const tagRecDuctMon& d : bills())
        sum += d.Received;
    return sum;
}

Money InvoiceAllocation::openSum() const {
    // In a stored invoice Received leaves out this invoice, so the open sum includes what this
    // invoice covers.
    return totalSum() - beforeSum();
}

Money InvoiceAllocation::quantityTotalSum() const {
    Money sum;
    for (const tagRecDuctMon& d : bills())
        sum += d.Quantity;
    return sum;
}

// Counts documents without a stored sub row ("-1") that have a part. This matches the number of
// keys WriteInvoiceDocuments takes from firstKey.
int InvoiceAllocation::newSubRows() const {
    int rows = 0;
    for (const tagRecDuctMon& d : bills())
        if (d.SubID == QStringLiteral("-1") && hasPart(d))
            ++rows;
    return rows;
}

// Existing sub rows are updated in place, even to a zero part, and their line rows are deleted.
// New sub rows are inserted in chunks and their IDs mapped back. Then every line of each document
// with a sub row is inserted again. Any failed step returns false at once.
bool InvoiceAllocation::WriteInvoiceDocuments(TdmPublic& dm, const QString& invoiceId,
                                              qint64 firstKey) {
    const bool sales = m_mode == Mode::Sales;
    const QString subTable = sales ? S("tabInvoiceSub") : S("tabComeInvoiceSub");
    const QString lineTable = sales ? S("TabInvoiceDuct") : S("TabComeInvoiceDuct");
    const QList<tagRecDuctMon>& docs = bills();
    m_written.clear();
    QStringList subIds;
    QVariantList stored;
    QVariantList newRows;
    QHash<qint64, int> docOfKey;
    qint64 key = firstKey;
    for (int i = 0; i < docs.size(); ++i) {
        const tagRecDuctMon& d = docs[i];
        // subIds stays aligned with docs by index. New rows replace their "-1" with the returned
        // ID; documents without a part keep "-1".
        subIds << d.SubID;
        if (d.SubID != QStringLiteral("-1")) {
            const bool ok =
                sales ? dm.ExecSql(S("UPDATE tabInvoiceSub SET ReceiveIt = ?, AlPayNum = ?, "
                                     "CurPayNum = ? WHERE ID = ?"),
                                   {d.Part.toVariant(), d.QtyBefore.toVariant(),
                                    d.QtyPart.toVariant(), idValue(d.SubID)})
                      : dm.ExecSql(S("UPDATE tabComeInvoiceSub SET ReceiveIt = ? WHERE ID = ?"),
                                   {d.Part.toVariant(), idValue(d.SubID)});
            if (!ok)
                return false;
            stored << idValue(d.SubID);
        } else if (hasPart(d)) {
            // The value order must match insertSub's columns. The temporary key goes into WholeNo,
            // and the kind into CTFlag.
            newRows << idValue(invoiceId) << idValue(d.SaleID) << d.Part.toVariant() << key;
            if (sales)
                newRows << d.QtyBefore.toVariant() << d.QtyPart.toVariant();
            newRows << d.Kind;
            // The key lets each returned row find its document whatever order rows come back in.
            // For example, firstKey 5000 with new rows for documents 1 and 4 maps 5000 to 1 and
            // 5001 to 4.
            docOfKey.insert(key++, i);
        }
    }
    // All line rows of the updated sub rows go, 300 IDs per statement; the line loop below writes
    // them again.
    for (qsizetype from = 0; from < stored.size(); from += RowsPerStatement)
        if (!dm.ExecSql(S("DELETE FROM ") + lineTable + S(" WHERE RecSubID IN (") +
                            markers(std::min<qsizetype>(RowsPerStatement, stored.size() - from)) +
                            S(")"),
                        stored.mid(from, RowsPerStatement)))
            return false;
    const int width = sales ? 7 : 5;
    const QString insertSub =
        sales ? S("INSERT INTO tabInvoiceSub (RecID, SaleID, ReceiveIt, WholeNo, AlPayNum, "
                  "CurPayNum, CTFlag) VALUES ")
              : S("INSERT INTO tabComeInvoiceSub (RecID, SaleID, ReceiveIt, WholeNo, CTFlag) "
                  "VALUES ");
    const QString oneSub = S("(") + markers(width) + S(")");
    int returned = 0;
    // Each step covers 300 rows. For example, 650 new sales rows are 4550 values, sent as 300, 300
    // and 50 rows.
    for (qsizetype from = 0; from < newRows.size(); from += RowsPerStatement * width) {
        const QVariantList chunk = newRows.mid(from, RowsPerStatement * width);
        DataQuery inserted(dm.acnDB);
        if (!TdmPublic::ExecQuery(inserted,
                                  insertSub + markers(chunk.size() / width, oneSub) +
                                      S(" RETURNING ID, WholeNo"),
                                  chunk, 1))
            return false;
        for (; !inserted.eof(); inserted.next(), ++returned) {
            const int doc = docOfKey.value(inserted.int64(1), -1);
            // A returned WholeNo that is not one of the keys fails the whole write.
            if (doc < 0)
                return false;
            subIds[doc] = inserted.text(0);
        }
        inserted.close();
    }
    // Every inserted sub row must come back; a shortfall fails the write.
    if (returned != docOfKey.size())
        return false;
    // Every line of every written document, 0 included.
    const int lineWidth = sales ? 5 : 3;
    const QString insertLine =
        sales ? S("INSERT INTO TabInvoiceDuct (RecSubID, SaleSubID, ReceiveIt, AlPayNum, "
                  "CurPayNum) VALUES ")
              : S("INSERT INTO TabComeInvoiceDuct (RecSubID, SaleSubID, ReceiveIt) VALUES ");
    const QString oneLine = S("(") + markers(lineWidth) + S(")");
    QVariantList lineRows;
    // Sends the buffered line rows as one insert and empties the buffer; an empty buffer counts as
    // success.
    auto flush = [&] {
        if (lineRows.isEmpty())
            return true;
        const bool ok =
            dm.ExecSql(insertLine + markers(lineRows.size() / lineWidth, oneLine), lineRows);
        lineRows.clear();
        return ok;
    };
    for (int i = 0; i < docs.size(); ++i) {
        // A document with no sub row gets no line rows.
        if (subIds[i] == QStringLiteral("-1"))
            continue;
        for (const TPayDuctRec& line : docs[i].lines) {
            // Values in insertLine's column order: sub row, document line, amount, and in sales
            // mode quantity before and quantity part.
            lineRows << idValue(subIds[i]) << idValue(line.ID) << line.Part.toVariant();
            if (sales)
                lineRows << line.QtyBefore.toVariant() << line.QtyPart.toVariant();
            // The buffer is flushed each time it reaches 300 rows, and once more after the loop.
            if (lineRows.size() >= RowsPerStatement * lineWidth && !flush())
                return false;
        }
    }
    if (!flush())
        return false;
    // m_written is set only after a full success; keepWritten later copies it into the documents.
    m_written = subIds;
    return true;
}

bool InvoiceAllocation::SettleDocuments(TdmPublic& dm) const {
    // Per table: the documents fully invoiced and those still open.
    struct Target {
        QString table;
        QString key;
        QVariantList settled;
        QVariantList open;
    };
    QList<Target> targets;
    if (m_mode == Mode::Sales)
        targets = {{S("tabSales"), S("SaleID"), {}, {}},
                   {S("tabSaleBack"), S("SaleBackID"), {}, {}}};
    else
        targets = {{S("tabComeIn"), S("ComeInID"), {}, {}}};
    for (const tagRecDuctMon& d : bills()) {
        // Sales returns go to the tabSaleBack target; all other documents go to the first target.
        Target& t = targets[m_mode == Mode::Sales && d.Kind == Return ? 1 : 0];
        ((d.TotMoney - d.Received - d.Part).abs() < Cent ? t.settled : t.open) << idValue(d.SaleID);
    }
    for (const Target& t : targets) {
        for (const auto& [flag, ids] : {std::pair{1, t.settled}, std::pair{0, t.open}}) {
            for (qsizetype from = 0; from < ids.size(); from += RowsPerStatement) {
                const QVariantList chunk = ids.mid(from, RowsPerStatement);
                // Values follow the ? order: the new flag, the chunk's IDs, then the flag again
                // for the <> test.
                QVariantList values{flag};
                values << chunk << flag;
                // Only rows whose flag differs are updated, with NULL read as 0; settled documents
                // get 1 and open ones get 0.
                if (!dm.ExecSql(S("UPDATE ") + t.table + S(" SET InvoiceFinFlag = ? WHERE ") +
                                    t.key + S(" IN (") + markers(chunk.size()) +
                                    S(") AND COALESCE(InvoiceFinFlag, 0) <> ?"),
                                values))
                    return false;
            }
        }
    }
    return true;
}

void InvoiceAllocation::keepWritten() {
    QList<tagRecDuctMon>& docs = bills();
    // IDs are copied only when the list still has as many documents as were written. m_written is
    // cleared either way, so the copy happens at most once.
    if (m_written.size() == docs.size())
        for (int i = 0; i < docs.size(); ++i)
            docs[i].SubID = m_written[i];
    m_written.clear();
}
