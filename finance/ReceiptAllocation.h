#pragma once

#include "core/platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

class TdmPublic;

// How one amount of money is given out over a client's open sales bills and,
// inside each bill, over its sold lines; no widgets. A customer receipt and a
// refund offset both stand on it (the offset with no balance).
//
// Public use, in order:
//   listOpenBills(dm, client) or listReceipt(dm, receipt)   fill `bills`
//   amount, balance                                         what may be given out
//   tickBill, tickLine, typeBillPart, typeLinePart,
//   distributeByAmount, distributeByOpen, clearParts        change the parts
//   partsSum, totalSum, receivedSum, openSum                the footer figures
//   newSubRows() keys drawn before the save's transaction, then inside it
//   writeParts(dm, receiptId, firstKey) and settle(dm, receiptId); after the commit
//   keepWritten() so a second save updates the rows the first one inserted.
// Bills are listed by sale date, then number; lines by their row ID; both
// distributions walk that order.

// One sold line of a listed bill.
struct TPayDuctRec {
    QString ID; // TabStoreDuct.ID
    QString ProductName;
    Money TotMoney;
    Money Received; // received before this receipt
    Money Part;     // this receipt's part
    // An invoice also divides quantities (sales mode); receipts leave them 0.
    Money Quantity;
    Money UPrice;
    Money QtyBefore; // quantity invoiced before
    Money QtyPart;   // this invoice's quantity
    Money open() const { return TotMoney - Received; }
    Money openQty() const { return Quantity - QtyBefore; }
};

// One listed sales bill.
struct tagRecDuctMon {
    QString SubID = QStringLiteral("-1"); // tabReceiveSub.ID of this receipt's part; "-1": none
    QString SaleID;
    QString SaleNo;
    QString SaleDate; // yyyy-MM-dd
    Money TotMoney;
    Money Received; // received before this receipt
    Money Part;
    // The bill's FinFlag as it was read (-1 when not read); settle() leaves
    // a bill alone whose flag it would not change.
    int FinFlag = -1;
    QList<TPayDuctRec> lines;
    // Invoices: 0 a sales bill or purchase receipt, 1 a sales return; the
    // contract number and the quantities of sales mode.
    int Kind = 0;
    QString ContractNo;
    Money Quantity;
    Money QtyBefore;
    Money QtyPart;
    Money open() const { return TotMoney - Received; }
    Money openQty() const { return Quantity - QtyBefore; }
};

namespace AllocationText {
inline const QString BadAmount = QStringLiteral("无效的金额输入!");
} // namespace AllocationText

class ReceiptAllocation {
public:
    QList<tagRecDuctMon> bills;
    Money amount;  // the receipt's amount field
    Money balance; // the advance balance used; 0 when not used and in a refund offset

    // A new receipt's bills: the client's open, unreversed sales bills with
    // what earlier receipts gave them; every part 0. False when a query
    // failed (the list is then empty).
    bool listOpenBills(TdmPublic& dm, const QString& clientId);
    // A stored receipt's bills with its parts; received before counts every
    // other receipt of the bill, whatever its date.
    bool listReceipt(TdmPublic& dm, const QString& receiptId);
    void clear() { bills.clear(); }

    Money available(int bill) const;
    Money availableLine(int bill, int line) const;
    // The bill's lines take `part` in order, each its open amount while what
    // is left covers it; the first it does not cover takes the rest.
    void spread(int bill, Money part);

    // The tick of a bill row or a line row: a part given is taken back, else
    // the row takes what it is open for, at most what is still available.
    void tickBill(int bill);
    void tickLine(int bill, int line);
    // A typed part: at most what the row is open for and what is available.
    // Text that is no amount, or a negative one, is refused with
    // "无效的金额输入!" and changes nothing.
    bool typeBillPart(int bill, const QString& text);
    bool typeLinePart(int bill, int line, const QString& text);
    void setBillPart(int bill, Money typed);
    void setLinePart(int bill, int line, Money typed);

    // "按收款金额自动分配金额": what is not yet given goes to the untouched
    // bills in order.
    void distributeByAmount();
    // "按销售单未结款报收款金额": every bill and line takes its open amount; the
    // amount becomes what the bills need beyond the balance (kept when the
    // balance covers them all).
    void distributeByOpen();
    // Every part 0.
    void clearParts();

    // Column sums over the bill rows (a negative part counts 0, as the footer shows it).
    Money partsSum() const;
    Money totalSum() const;
    Money receivedSum() const;
    Money openSum() const;

    // How many tabReceiveSub rows writeParts will insert: the keys of counter
    // row 23 to reserve before the transaction.
    int newSubRows() const;
    // Inside the save's transaction, after the receipt's own row: each bill's
    // part and its lines' parts (a stored part is rewritten, one taken back
    // to 0 deleted with its lines; a new one written only when above 0).
    // Keys for new rows run from firstKey up.
    bool writeParts(TdmPublic& dm, const QString& receiptId, qint64 firstKey);
    // Inside the same transaction: the bills this receipt names read again
    // with what every receipt gives them (a bill gone, reversed or received
    // above its total is refused, `refusal` naming it); then a bill within
    // 0.01 of its total is settled (FinFlag 1), any other listed bill open (0).
    bool settle(TdmPublic& dm, const QString& receiptId, QString* refusal = nullptr);
    // After the commit: the rows writeParts inserted and the flags settle()
    // wrote belong to the bills now.
    void keepWritten();
    // A failed save: forget the rows it inserted.
    void dropWritten() { m_written.clear(); }

private:
    static bool settled(const tagRecDuctMon& bill);
    Money billLinesSum(int bill) const;
    Money othersSum(int bill) const;
    void partFromLines(int bill);
    QStringList m_written; // sub IDs by bill, from the last writeParts
};

// Where a receipt or a payment keeps its parts of the bills it settles.
struct SettledBillTables {
    const char* bills;    // the bill headers
    const char* key;      // their key
    const char* number;   // their number
    const char* total;    // what a bill is due
    const char* parts;    // one row per bill a document gives a part
    const char* partBill; // the bill a part row names
    const char* partDoc;  // the document a part row belongs to
    const char* part;     // the part
    const char* overText; // "%1" is the bill's number
    const char* reversedText;
    const char* goneText;
};

// The bills a receipt or a payment settles, read again inside its save's
// transaction: another clerk may have given the same bill money, reversed
// it or deleted it since the window listed it, and nothing is locked while
// a window is open.
namespace BillSettlement {

extern const SettledBillTables Receipts;
extern const SettledBillTables Payments;

// After the document's part rows are written: the bills it gives a part or
// had a row for are locked (a second save or a reversal of one of them waits
// for this transaction) and read in one grouped query with what every
// document gives each. A bill given a part that is gone, reversed, or given
// more than its total by all documents together is refused. Otherwise each
// such bill's `Received` becomes what the other documents give it and its
// `FinFlag` the stored one, for the settling that follows.
// False when refused (`refusal` names the bill) or a statement failed
// (`refusal` left empty).
bool Recheck(TdmPublic& dm, const SettledBillTables& tables, QList<tagRecDuctMon>& bills,
             const QString& documentId, QString* refusal);

// Whether the bill is one the save writes or settles: given a part, or
// named by a stored part row of the document.
bool Touched(const tagRecDuctMon& bill);

} // namespace BillSettlement
