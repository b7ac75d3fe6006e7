/*
 * Keeps a client's sales bills with their sold lines and splits a receipt's amount plus the
 * balance it uses over them, then writes those parts and settles the bills inside a save's
 * transaction. listOpenBills or listReceipt fills `bills` from two queries, and attachLines joins
 * the second query's lines onto the first query's bills by sale ID. The tick, typed-part and
 * distribute methods then change each bill's Part and its lines' Parts, bounded by available(),
 * which is the amount and balance less what the other bills take. writeParts rewrites, deletes or
 * inserts tabReceiveSub and TabDuctReceive rows and keeps the resulting sub IDs in m_written.
 * settle runs BillSettlement::Recheck and then writes FinFlag only where it changes, and
 * keepWritten copies the sub IDs and flags into the bills after the commit.
 */
#include "finance/ReceiptAllocation.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"
#include "core/widgets/NumberInput.h"

#include <QHash>

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A settled bill is within a cent of its total.
const Money ReceiptCent = Money::fromUnits(100);

Money smaller(Money a, Money b) {
    return a < b ? a : b;
}

// Clamps a negative amount to zero. spread uses it so a line's remainder never goes below 0, and
// the footer sums use it so negative values count as 0.
Money positive(Money value) {
    return value.isNegative() ? Money() : value;
}

// Lines of the listed bills: row ID, product name, line total and two figures
// the listing fills; the first column names the bill.
void attachLines(DataQuery& query, QList<tagRecDuctMon>& bills, bool withPart) {
    // Maps each bill's SaleID to its index, so each query row finds its bill without a scan; with
    // a duplicate SaleID, insert keeps only the last index.
    QHash<QString, int> bySale;
    for (int i = 0; i < bills.size(); ++i)
        bySale.insert(bills[i].SaleID, i);
    for (; !query.eof(); query.next()) {
        // A row whose first column names no listed bill is skipped rather than attached to a wrong
        // bill.
        const int bill = bySale.value(query.text(0), -1);
        if (bill < 0)
            continue;
        TPayDuctRec line;
        line.ID = query.text(1);
        line.ProductName = query.text(2);
        line.TotMoney = query.money(3);
        line.Received = query.money(4);
        // In listReceipt the sixth column is this receipt's own part of the line. It is taken out
        // of Received so Received means what other receipts gave, as for the bill. E.g. 30
        // received on the line in all, 10 of it from this receipt, gives Received 20 and Part 10.
        if (withPart) {
            line.Part = query.money(5);
            line.Received -= line.Part;
        }
        bills[bill].lines.append(line);
    }
}

} // namespace

// Both queries filter on the same client and flags, so the lines read belong to the listed open,
// unreversed bills. Bills come in sale time then number order, lines by bill then row ID, and
// spread and both distributions walk that order. m_written is cleared so keepWritten cannot copy
// IDs from an earlier list.
bool ReceiptAllocation::listOpenBills(TdmPublic& dm, const QString& clientId) {
    bills.clear();
    m_written.clear();
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT s.SaleID, s.SaleNO, s.SaleTime, s.RecNum, (SELECT COALESCE(SUM(r.ReceiveIt), "
              "0) FROM tabReceiveSub r WHERE r.SaleID = s.SaleID) FROM tabSales s WHERE "
              "s.ClientID = ? AND COALESCE(s.FinFlag, 0) = 0 AND COALESCE(s.StrikeFlag, 0) = 0 "
              "ORDER BY s.SaleTime, s.SaleNO"),
            {idValue(clientId)}, 1))
        return false;
    // Received is the sum of every receipt's parts of the bill. Part stays 0 and SubID keeps its
    // "-1" default, so every bill counts as having no stored row for this receipt.
    for (; !query.eof(); query.next()) {
        tagRecDuctMon bill;
        bill.SaleID = query.text(0);
        bill.SaleNo = query.text(1);
        bill.SaleDate = query.date(2).toString(Qt::ISODate);
        bill.TotMoney = query.money(3);
        bill.Received = query.money(4);
        // The query returns only bills whose FinFlag is 0, so 0 is the flag as read; settle()
        // later writes only the bills that become settled.
        bill.FinFlag = 0;
        bills.append(bill);
    }
    // No bills means there are no lines to read. The empty list is returned as a success, not as a
    // failed query.
    if (bills.isEmpty())
        return true;
    // The lines of every listed bill in one reading; sold lines only (WinFlag
    // 1), so no other document's lines that share a bill's ID slip in.
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT d.PID, d.ID, p.ProductName, 0 - d.TotMoney, (SELECT "
              "COALESCE(SUM(x.ReceiveIt), "
              "0) FROM TabDuctReceive x WHERE x.SaleSubID = d.ID) FROM tabSales s JOIN "
              "TabStoreDuct d ON d.PID = s.SaleID AND d.WinFlag = 1 LEFT JOIN tabProduct p ON "
              "p.ID = d.DuctID WHERE s.ClientID = ? AND COALESCE(s.FinFlag, 0) = 0 AND "
              "COALESCE(s.StrikeFlag, 0) = 0 ORDER BY d.PID, d.ID"),
            {idValue(clientId)}, 1)) {
        // A failed line query empties the list, so a caller never holds bills without their lines.
        bills.clear();
        return false;
    }
    attachLines(query, bills, false);
    return true;
}

// Reads only the bills this stored receipt has part rows for, through tabReceiveSub rows whose
// RecID is the receipt. Unlike listOpenBills, settled bills are included.
bool ReceiptAllocation::listReceipt(TdmPublic& dm, const QString& receiptId) {
    bills.clear();
    m_written.clear();
    DataQuery query(dm.acnDB);
    const QVariant receipt = idValue(receiptId);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT s.SaleID, s.SaleNO, s.SaleTime, s.RecNum, sub.ID, sub.ReceiveIt, (SELECT "
              "COALESCE(SUM(x.ReceiveIt), 0) FROM tabReceiveSub x WHERE x.SaleID = s.SaleID), "
              "COALESCE(s.FinFlag, 0) FROM tabReceiveSub sub JOIN tabSales s ON s.SaleID = "
              "sub.SaleID WHERE sub.RecID = ? ORDER BY s.SaleTime, s.SaleNO"),
            {receipt}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        tagRecDuctMon bill;
        bill.SaleID = query.text(0);
        bill.SaleNo = query.text(1);
        bill.SaleDate = query.date(2).toString(Qt::ISODate);
        bill.TotMoney = query.money(3);
        // The stored part row, so writeParts updates or deletes this row rather than inserting
        // another.
        bill.SubID = query.text(4);
        bill.Part = query.money(5);
        // Received is what all receipts gave the bill, less this receipt's own part. E.g. 300 in
        // all with 120 from this receipt gives Received 180 and Part 120, so open() counts this
        // receipt's part as still open.
        bill.Received = query.money(6) - bill.Part;
        // Any stored FinFlag other than 1 is read as 0.
        bill.FinFlag = query.integer(7) == 1 ? 1 : 0;
        bills.append(bill);
    }
    if (bills.isEmpty())
        return true;
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT d.PID, d.ID, p.ProductName, 0 - d.TotMoney, (SELECT "
              "COALESCE(SUM(x.ReceiveIt), 0) FROM TabDuctReceive x WHERE x.SaleSubID = d.ID), "
              "(SELECT COALESCE(SUM(y.ReceiveIt), 0) FROM TabDuctReceive y WHERE y.RecSubID = "
              "sub.ID AND y.SaleSubID = d.ID) FROM tabReceiveSub sub JOIN TabStoreDuct d ON d.PID "
              "= sub.SaleID AND d.WinFlag = 1 LEFT JOIN tabProduct p ON p.ID = d.DuctID WHERE "
              "sub.RecID = ? ORDER BY d.PID, d.ID"),
            {receipt}, 1)) {
        bills.clear();
        return false;
    }
    attachLines(query, bills, true);
    return true;
}

// Sums Part over every bill except `bill`, negative parts included.
Money ReceiptAllocation::othersSum(int bill) const {
    Money sum;
    for (int i = 0; i < bills.size(); ++i)
        if (i != bill)
            sum += bills[i].Part;
    return sum;
}

Money ReceiptAllocation::billLinesSum(int bill) const {
    Money sum;
    for (const TPayDuctRec& line : bills[bill].lines)
        sum += line.Part;
    return sum;
}

// What `bill` may take: the amount plus the balance, less the other bills' parts. The bill's own
// part is not subtracted, so re-setting it is bounded the same way. E.g. amount 500, balance 100
// and other bills taking 450 gives 150.
Money ReceiptAllocation::available(int bill) const {
    return amount - othersSum(bill) + balance;
}

// The bill's available money less what its other lines take. E.g. available 150 with lines holding
// 40 and 30 gives, for the line holding 30, 150 - (70 - 30) = 110.
Money ReceiptAllocation::availableLine(int bill, int line) const {
    return available(bill) - (billLinesSum(bill) - bills[bill].lines[line].Part);
}

// Each line whose open amount is covered takes it whole. The first line not covered takes what is
// left (0 if negative) and the loop stops, leaving the later lines unchanged. E.g. 100 over lines
// open 60, 30, 50 gives 60, 30, 10. A part above all lines' open amounts leaves the excess on no
// line.
void ReceiptAllocation::spread(int bill, Money part) {
    Money left = part;
    for (TPayDuctRec& line : bills[bill].lines) {
        const Money open = line.open();
        if (left >= open) {
            line.Part = open;
            left -= open;
        } else {
            line.Part = positive(left);
            break;
        }
    }
}

// Every line part is reset first. A bill already given a part is taken back to 0; otherwise it
// takes the smaller of its open amount and what is available, or 0 when nothing is, and that part
// is spread over its lines.
void ReceiptAllocation::tickBill(int bill) {
    tagRecDuctMon& b = bills[bill];
    for (TPayDuctRec& line : b.lines)
        line.Part = Money();
    if (!b.Part.isZero()) {
        b.Part = Money();
        return;
    }
    const Money avail = available(bill);
    // E.g. open 200 with available 150 gives 150, while available -20 gives 0.
    b.Part = avail > Money() ? smaller(b.open(), avail) : Money();
    spread(bill, b.Part);
}

// Keeps the bill's part equal to its lines' sum, capped at the bill's open amount.
void ReceiptAllocation::partFromLines(int bill) {
    tagRecDuctMon& b = bills[bill];
    b.Part = smaller(billLinesSum(bill), b.open());
}

// Toggles one line the same way as tickBill does a bill. Only this line changes, and partFromLines
// then brings the bill's part in line with its lines.
void ReceiptAllocation::tickLine(int bill, int line) {
    TPayDuctRec& l = bills[bill].lines[line];
    if (!l.Part.isZero()) {
        l.Part = Money();
    } else {
        const Money avail = availableLine(bill, line);
        l.Part = avail > Money() ? smaller(l.open(), avail) : Money();
    }
    partFromLines(bill);
}

namespace {

// A part is money given to a bill: whole cents, not below 0.
std::optional<Money> typedPart(const QString& text) {
    // Text that parseCents rejects raises a warning and returns nothing; callers set a part only
    // when a value comes back, so a refusal changes no part.
    std::optional<Money> value = NumberInput::parseCents(text);
    if (!value) {
        Prompt::warning(NumberInput::refusalText(text, AllocationText::BadAmount));
        return std::nullopt;
    }
    return value;
}

} // namespace

// The typed value is clamped to the smaller of the bill's open amount and what is available, and
// becomes 0 when nothing is available; then the lines are cleared and the result spread. E.g. open
// 200 and available 150: typing 500 gives 150, typing 80 gives 80.
void ReceiptAllocation::setBillPart(int bill, Money typed) {
    tagRecDuctMon& b = bills[bill];
    const Money avail = available(bill);
    const Money limit = smaller(b.open(), avail);
    b.Part = avail > Money() ? (typed >= limit ? limit : typed) : Money();
    for (TPayDuctRec& line : b.lines)
        line.Part = Money();
    spread(bill, b.Part);
}

// The same clamp applied to one line; then the bill's part is recomputed from its lines.
void ReceiptAllocation::setLinePart(int bill, int line, Money typed) {
    TPayDuctRec& l = bills[bill].lines[line];
    const Money avail = availableLine(bill, line);
    const Money limit = smaller(l.open(), avail);
    l.Part = avail > Money() ? (typed >= limit ? limit : typed) : Money();
    partFromLines(bill);
}

// Returns false when the text was refused, so the caller redraws only after a change.
bool ReceiptAllocation::typeBillPart(int bill, const QString& text) {
    const std::optional<Money> typed = typedPart(text);
    if (typed)
        setBillPart(bill, *typed);
    return typed.has_value();
}

bool ReceiptAllocation::typeLinePart(int bill, int line, const QString& text) {
    const std::optional<Money> typed = typedPart(text);
    if (typed)
        setLinePart(bill, line, *typed);
    return typed.has_value();
}

// Gives out what is still free to bills with no part, in list order: the amount plus the balance
// less the positive parts already set. Each bill takes its open amount until the remainder is
// smaller; that bill takes the remainder and the walk ends. E.g. 250 free over untouched bills
// open 100 and 200 gives 100 and 150.
void ReceiptAllocation::distributeByAmount() {
    Money given;
    for (const tagRecDuctMon& b : bills)
        if (b.Part > Money())
            given += b.Part;
    Money left = amount + balance - given;
    // When the parts already take all the money, nothing changes.
    if (left <= Money())
        return;
    for (int i = 0; i < bills.size(); ++i) {
        tagRecDuctMon& b = bills[i];
        if (!b.Part.isZero())
            continue;
        const Money open = b.open();
        if (open >= left) {
            b.Part = left;
            spread(i, left);
            return;
        }
        b.Part = open;
        spread(i, open);
        left -= open;
    }
}

// Every bill and line takes its open amount. The amount becomes the total when no balance is used,
// or the total less the balance when the balance does not cover it; otherwise the amount is kept.
// E.g. total 800 with balance 300 gives 500, and balance 900 leaves the amount as it was.
void ReceiptAllocation::distributeByOpen() {
    Money total;
    for (tagRecDuctMon& b : bills) {
        b.Part = b.open();
        for (TPayDuctRec& line : b.lines)
            line.Part = line.open();
        total += b.Part;
    }
    if (balance.isZero())
        amount = total;
    else if (total > balance)
        amount = total - balance;
}

void ReceiptAllocation::clearParts() {
    for (tagRecDuctMon& b : bills) {
        b.Part = Money();
        for (TPayDuctRec& line : b.lines)
            line.Part = Money();
    }
}

// Like the three sums below, a negative value counts as 0 here, so a footer sum is never reduced
// by a negative figure.
Money ReceiptAllocation::partsSum() const {
    Money sum;
    for (const tagRecDuctMon& b : bills)
        sum += positive(b.Part);
    return sum;
}

Money ReceiptAllocation::totalSum() const {
    Money sum;
    for (const tagRecDuctMon& b : bills)
        sum += positive(b.TotMoney);
    return sum;
}

Money ReceiptAllocation::receivedSum() const {
    Money sum;
    for (const tagRecDuctMon& b : bills)
        sum += positive(b.Received);
    return sum;
}

Money ReceiptAllocation::openSum() const {
    Money sum;
    for (const tagRecDuctMon& b : bills)
        sum += positive(b.open());
    return sum;
}

// Counts the bills that have no stored row and a positive part, which are exactly the rows
// writeParts inserts, so the caller can reserve that many keys from firstKey up.
int ReceiptAllocation::newSubRows() const {
    int rows = 0;
    for (const tagRecDuctMon& b : bills)
        if (b.SubID == QStringLiteral("-1") && b.Part > Money())
            ++rows;
    return rows;
}

namespace {

// "?, ?, …" for `count` values.
QString markers(qsizetype count, const QString& one = QStringLiteral("?")) {
    // E.g. count 3 gives "?, ?, ?"; with "(?, ?, ?)" as `one` it builds a multi-row VALUES list.
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list << one;
    return list.join(QStringLiteral(", "));
}

// Rows per multi-row statement: well inside either backend's bound-value limit.
constexpr int RowsPerStatement = 1000;

} // namespace

// One pass over the bills: a stored row with a positive part is updated in place, a stored row
// without one is queued for deletion, and a new positive part is queued for insertion with the
// next key. Then the line rows of all stored parts are deleted, the dropped part rows deleted and
// the new part rows inserted, and every line of each bill that still has a row is inserted afresh.
bool ReceiptAllocation::writeParts(TdmPublic& dm, const QString& receiptId, qint64 firstKey) {
    m_written.clear();
    QStringList subIds;
    QVariantList stored;
    QVariantList dropped;
    QVariantList newRows;
    QHash<qint64, int> billOfKey;
    qint64 key = firstKey;
    for (int i = 0; i < bills.size(); ++i) {
        const tagRecDuctMon& b = bills[i];
        // subIds stays index-aligned with bills; a dropped part's slot becomes "-1" and an
        // inserted row's ID fills its slot later.
        subIds << b.SubID;
        if (b.SubID != QStringLiteral("-1")) {
            // A stored part is rewritten and its lines again below; one taken
            // back to 0 goes, so the bill is named only by what pays it.
            stored << idValue(b.SubID);
            if (!(b.Part > Money())) {
                dropped << idValue(b.SubID);
                subIds.last() = QStringLiteral("-1");
            } else if (!dm.ExecSql(S("UPDATE tabReceiveSub SET ReceiveIt = ? WHERE ID = ?"),
                                   {b.Part.toVariant(), idValue(b.SubID)})) {
                return false;
            }
        } else if (b.Part > Money()) {
            newRows << idValue(receiptId) << idValue(b.SaleID) << b.Part.toVariant() << key;
            billOfKey.insert(key++, i);
        }
    }
    // Line rows go before part rows, so no line row is left naming a deleted part. Kept parts get
    // their lines inserted again below.
    if (!stored.isEmpty() && !dm.ExecSql(S("DELETE FROM TabDuctReceive WHERE RecSubID IN (") +
                                             markers(stored.size()) + S(")"),
                                         stored))
        return false;
    if (!dropped.isEmpty() &&
        !dm.ExecSql(S("DELETE FROM tabReceiveSub WHERE ID IN (") + markers(dropped.size()) + S(")"),
                    dropped))
        return false;
    // New parts in one statement; each comes back with its ID beside the key
    // it was written with, so no lookup by key is needed.
    int returned = 0;
    // Four bound values per new row, so a chunk holds at most RowsPerStatement rows. RETURNING
    // gives back each row's ID together with the key it was written with.
    for (qsizetype from = 0; from < newRows.size(); from += RowsPerStatement * 4) {
        const QVariantList chunk = newRows.mid(from, RowsPerStatement * 4);
        DataQuery inserted(dm.acnDB);
        if (!TdmPublic::ExecQuery(inserted,
                                  S("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt, WholeNo) "
                                    "VALUES ") +
                                      markers(chunk.size() / 4, S("(?, ?, ?, ?)")) +
                                      S(" RETURNING ID, WholeNo"),
                                  chunk, 1))
            return false;
        for (; !inserted.eof(); inserted.next(), ++returned) {
            // WholeNo comes back as the key written for the row, and billOfKey maps it to its
            // bill; an unknown key fails the save.
            const int bill = billOfKey.value(inserted.int64(1), -1);
            if (bill < 0)
                return false;
            subIds[bill] = inserted.text(0);
        }
        inserted.close();
    }
    // Every inserted row must come back; otherwise a bill would keep "-1" and get no line rows.
    if (returned != billOfKey.size())
        return false;
    // Every line of every written part, in a few multi-row statements.
    QVariantList lineRows;
    // Sends the buffered line rows as one statement of three values per row and empties the buffer
    // whether or not it succeeded; an empty buffer counts as a success.
    auto flush = [&] {
        if (lineRows.isEmpty())
            return true;
        const bool ok =
            dm.ExecSql(S("INSERT INTO TabDuctReceive (RecSubID, SaleSubID, ReceiveIt) VALUES ") +
                           markers(lineRows.size() / 3, S("(?, ?, ?)")),
                       lineRows);
        lineRows.clear();
        return ok;
    };
    for (int i = 0; i < bills.size(); ++i) {
        // A bill with no row, whether new with no positive part or just dropped, gets no line
        // rows.
        if (subIds[i] == QStringLiteral("-1"))
            continue;
        for (const TPayDuctRec& line : bills[i].lines) {
            lineRows << idValue(subIds[i]) << idValue(line.ID) << line.Part.toVariant();
            // Flushing once RowsPerStatement rows are buffered keeps each statement at 3000 bound
            // values.
            if (lineRows.size() >= RowsPerStatement * 3 && !flush())
                return false;
        }
    }
    if (!flush())
        return false;
    // Recorded only on full success; keepWritten copies these IDs into the bills after the commit.
    m_written = subIds;
    return true;
}

// The bill is settled when its total, less what others and this receipt give, is under one cent
// away from 0 either way. E.g. total 100.00, received 60.00, part 40.00 leaves 0 and is settled;
// part 30.00 leaves 10.00 and is open.
bool ReceiptAllocation::settled(const tagRecDuctMon& bill) {
    return (bill.TotMoney - bill.Received - bill.Part).abs() < ReceiptCent;
}

bool ReceiptAllocation::settle(TdmPublic& dm, const QString& receiptId, QString* refusal) {
    // Recheck always writes to its refusal argument, so a local string receives it when the caller
    // passes none.
    QString unsaid;
    if (!BillSettlement::Recheck(dm, BillSettlement::Receipts, bills, receiptId,
                                 refusal ? refusal : &unsaid))
        return false;
    QVariantList settledIds;
    QVariantList openIds;
    // Received and FinFlag were reloaded by Recheck from the locked rows, so each flag is decided
    // on stored figures, not on those read when the window opened.
    for (const tagRecDuctMon& b : bills) {
        const int flag = settled(b) ? 1 : 0;
        // A bill read with the flag it keeps is not written: a client's long
        // list of open bills is not rewritten by every receipt.
        if (b.FinFlag != flag)
            (flag == 1 ? settledIds : openIds) << idValue(b.SaleID);
    }
    // Settled bills and open bills are written as two groups, each in chunks of RowsPerStatement
    // keys.
    for (const auto& [flag, ids] : {std::pair{1, settledIds}, std::pair{0, openIds}}) {
        for (qsizetype first = 0; first < ids.size(); first += RowsPerStatement) {
            const QVariantList chunk = ids.mid(first, RowsPerStatement);
            // Bills already flagged so (by another clerk meanwhile) are left alone.
            QVariantList values{flag};
            // The bound values follow the statement: the new flag, the chunk's keys, then the same
            // flag again for the condition that skips rows already holding it.
            values << chunk << flag;
            if (!dm.ExecSql(S("UPDATE tabSales SET FinFlag = ? WHERE SaleID IN (") +
                                markers(chunk.size()) + S(") AND COALESCE(FinFlag, 0) <> ?"),
                            values))
                return false;
        }
    }
    return true;
}

// The sub IDs are copied only when the last writeParts covered as many bills as the list holds
// now. Every bill read with a flag (FinFlag 0 or 1) then gets the flag settle() computed from the
// same figures.
void ReceiptAllocation::keepWritten() {
    if (m_written.size() == bills.size())
        for (int i = 0; i < bills.size(); ++i)
            bills[i].SubID = m_written[i];
    m_written.clear();
    for (tagRecDuctMon& b : bills)
        if (b.FinFlag >= 0)
            b.FinFlag = settled(b) ? 1 : 0;
}

namespace BillSettlement {

// Sales receipt tables and columns, in SettledBillTables member order; each of the three texts
// takes the bill number as %1.
const SettledBillTables Receipts{"tabSales",
                                 "SaleID",
                                 "SaleNO",
                                 "RecNum",
                                 "tabReceiveSub",
                                 "SaleID",
                                 "RecID",
                                 "ReceiveIt",
                                 "单据 %1 的收款超过了其金额！",
                                 "单据 %1 已红字反冲，不能收款！",
                                 "单据 %1 已不存在，不能收款！"};

// The same layout for payments against purchase documents.
const SettledBillTables Payments{"tabComeIn",
                                 "ComeInID",
                                 "ComeInNo",
                                 "PayNum",
                                 "tabPaySub",
                                 "ComeInID",
                                 "PayID",
                                 "PayIt",
                                 "单据 %1 的付款超过了其金额！",
                                 "单据 %1 已红字反冲，不能付款！",
                                 "单据 %1 已不存在，不能付款！"};

namespace {

QString columnName(const char* name) {
    return QString::fromLatin1(name);
}

QString placeholders(qsizetype count) {
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list << QStringLiteral("?");
    return list.join(QStringLiteral(", "));
}

// Bills per statement: well inside either backend's bound-value limit.
constexpr qsizetype BillsPerStatement = 500;

// One bill as Recheck reads it under lock: its number, total, reversal mark, stored flag, the
// parts of all documents and this document's own parts.
struct StoredBill {
    QString number;
    Money total;
    bool reversed = false;
    int finFlag = 0;
    Money all; // every document's parts
    Money own; // this document's parts
};

} // namespace

// A stored row counts even when its part is now 0, because deleting it changes what the bill has
// received.
bool Touched(const tagRecDuctMon& bill) {
    const bool storedRow = !bill.SubID.isEmpty() && bill.SubID != QStringLiteral("-1");
    return storedRow || bill.Part > Money();
}

// Sorts the touched bills' keys, then, chunk by chunk, locks those rows and reads each bill with
// its part sums in a grouped LEFT JOIN, so a bill with no part rows still comes back with sums of
// 0. Each bill given a positive part is then checked, and the first failure refuses the whole
// save. Finally each found bill's Received and FinFlag are replaced from the stored values.
bool Recheck(TdmPublic& dm, const SettledBillTables& t, QList<tagRecDuctMon>& bills,
             const QString& documentId, QString* refusal) {
    // Cleared first, so a false return with an empty text means a statement failed.
    refusal->clear();
    QVariantList ids;
    for (const tagRecDuctMon& bill : bills)
        if (Touched(bill))
            ids << idValue(bill.SaleID);
    // In key order, chunk by chunk: two documents settling the same bills
    // hold them in one order.
    RowLocks::SortKeys(ids);
    QHash<QString, StoredBill> stored;
    for (qsizetype from = 0; from < ids.size(); from += BillsPerStatement) {
        const QVariantList chunk = ids.mid(from, BillsPerStatement);
        const QString in = placeholders(chunk.size());
        // The lock first: a clerk saving the same bill, or reversing or
        // deleting it, has committed before the sums below are read.
        if (!RowLocks::HoldWhereInKeyOrder(
                dm, columnName(t.bills), columnName(t.key),
                columnName(t.key) + QStringLiteral(" IN (") + in + QStringLiteral(")"), chunk))
            return false;
        // The document ID comes first because it binds the ? in the CASE, before the keys of the
        // IN list.
        QVariantList values{idValue(documentId)};
        values << chunk;
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                QStringLiteral("SELECT b.%1, b.%2, b.%3, COALESCE(b.StrikeFlag, 0), "
                               "COALESCE(b.FinFlag, 0), COALESCE(SUM(p.%4), 0), "
                               "COALESCE(SUM(CASE WHEN p.%5 = ? THEN p.%4 ELSE 0 END), 0) FROM %6 "
                               "b LEFT JOIN %7 p ON p.%8 = b.%1 WHERE b.%1 IN (%9) GROUP BY b.%1, "
                               "b.%2, b.%3, b.StrikeFlag, b.FinFlag")
                    .arg(columnName(t.key), columnName(t.number), columnName(t.total),
                         columnName(t.part), columnName(t.partDoc), columnName(t.bills),
                         columnName(t.parts), columnName(t.partBill), in),
                values, 1))
            return false;
        for (; !query.eof(); query.next())
            stored.insert(query.text(0),
                          StoredBill{query.text(1), query.money(2), query.integer(3) != 0,
                                     query.integer(4), query.money(5), query.money(6)});
    }
    for (const tagRecDuctMon& bill : bills) {
        if (!(bill.Part > Money()))
            continue;
        const auto found = stored.constFind(bill.SaleID);
        // What the other documents give the bill and this save's part: the
        // rows this save wrote are not counted twice, and a part whose row
        // was gone (its document deleted meanwhile) is not counted as 0.
        const auto over = [&] { return found->all - found->own + bill.Part > found->total; };
        // The tests run in this order, so a missing bill is reported as gone before over() reads
        // its entry.
        const char* text = found == stored.cend() ? t.goneText
                           : found->reversed      ? t.reversedText
                           : over()               ? t.overText
                                                  : nullptr;
        if (text) {
            *refusal = QString::fromUtf8(text).arg(bill.SaleNo);
            return false;
        }
    }
    for (tagRecDuctMon& bill : bills) {
        const auto found = stored.constFind(bill.SaleID);
        if (found == stored.cend())
            continue;
        // Received takes the meaning the lists load, what other documents give, so the flags
        // settle() computes rest on the committed rows.
        bill.Received = found->all - found->own;
        bill.FinFlag = found->finFlag == 1 ? 1 : 0;
    }
    return true;
}

} // namespace BillSettlement
