#pragma once

#include "core/ledger/StockPostings.h"

#include <QList>
#include <QString>

class TdmPublic;
struct DocumentAction;

// Red-ink reversal: which document a list mode reverses, who may, what must
// hold first, and the reversal itself. The list window and Tfm_Strike call
// these; a test calls them without either.

// What a reversal marks, by list mode.
struct StrikeKind {
    QList<int> modes;
    QString caption;      // the dialog's caption and TabStrike.BillType
    QString table;        // the document header; empty for payments and receipts
    QString numberColumn; // the bill number in the header
    QString keyColumn;    // the header's key
    int lineKind = -1;    // WinFlag of its stock lines; -1 none; -2 the count's lines
    bool invoicing = false;
    enum class Reopen { None, SalesOrders, PurchaseOrders } reopen = Reopen::None;
    QString headerTable; // where CheckNotReversed reads StrikeFlag (payments too)
};

namespace StrikeRules {

const StrikeKind* kindOf(int mode);
// "进货入库红字反冲" …; empty for a mode without reversal.
QString captionOf(int mode);
// The journals that offer the reversal button.
bool offeredIn(int mode);
// The right a user needs to reverse a bill of the mode; a cash sale (SaleFlag
// not 0) needs its own. 0 when the mode needs none.
int rightFor(int mode, bool cashSale = false);

// The list window's checks before the dialog opens, in the Part's order.
// Each answers the refusal text, empty when the bill may be reversed. A
// check whose query fails refuses.
QString CheckBillUnused(TdmPublic& dm, int mode, const QString& billNo);
QString CheckNotReversed(TdmPublic& dm, int mode, const QString& billNo);
QString CheckStockLinesFree(TdmPublic& dm, int mode, const QString& billNo);
// The three in order: the first refusal, or empty.
QString FirstRefusal(TdmPublic& dm, int mode, const QString& billNo);

extern const QString CheckFailedText;

// The key of the set's own document with that number (the list's key
// column); empty when there is none.
QString DocumentKey(TdmPublic& dm, int mode, const QString& billNo);

// A reversal goes by number, which reaches only the set's own documents: a
// list row (key `rowKey`) of a document another set sent, which may carry
// the number of one of this set's own, is refused (ImportedText).
extern const QString ImportedText;
QString CheckOwnDocument(TdmPublic& dm, int mode, const QString& billNo, const QString& rowKey);

// What the dialog hands the reversal.
struct StrikeInput {
    QString billNo;
    QString date; // yyyy-mm-dd
    QString manId;
    QString remark;
};

// What a reversal left for its caller to say.
struct StrikeOutcome {
    QString serial; // drawn before the transaction; stays used when it fails
    QList<StockShortage> shortages;
    QString refusal;
};

// The reversal as one document action, run by DocumentController like every
// press: the serial drawn before the transaction, StrikeWrite inside it. A
// reversal the server ended to break a deadlock with another clerk's is tried
// again whole, and one that meets that on every try is told another clerk's
// save was in the way. It says nothing else: `outcome` tells why it failed
// (a caller that says so sets the action's explainRefusal).
DocumentAction StrikeAction(TdmPublic& dm, int mode, const StrikeInput& input,
                            StrikeOutcome* outcome);

// StrikeAction run: draws a serial first (counters run in their own short
// transaction), then marks the document, writes the TabStrike row, reverses
// its stock lines and runs the follow-ups (costs, invoicing rows, orders) in
// one transaction. False when anything failed: then nothing is marked, the
// serial stays used.
// A stock count's reversal that a batch can no longer cover (goods it found
// have been issued since) is refused: `shortages` then names the batches.
// CheckNotReversed and CheckBillUnused run again once the document is
// locked, and CheckStockLinesFree's check of its own lines once they are
// held: a bill reversed, paid or invoiced, or goods of it sold, since the
// list's check is refused. A refused reversal says why in `refusal` (a
// document gone or imported, one of those checks, a refund to a balance
// spent since); `refusal` stays empty when a statement failed or the
// batches fell short.
bool DoStrike(TdmPublic& dm, int mode, const StrikeInput& input, QString* serial = nullptr,
              QList<StockShortage>* shortages = nullptr, QString* refusal = nullptr);
// DoStrike's writes and checks, inside the caller's transaction, under the
// serial the caller drew before it. A document that a return, waiting or
// audited, still takes back from is refused, its lines held first.
bool StrikeWrite(TdmPublic& dm, int mode, const StrikeInput& input, const QString& wholeNo,
                 QList<StockShortage>* shortages = nullptr, QString* refusal = nullptr);

// The follow-ups, each inside the caller's transaction.
bool NotifyLines(TdmPublic& dm, const StrikeKind& kind, const QString& billNo);
bool MarkInvoicing(TdmPublic& dm, const StrikeKind& kind, const QString& billNo);
// A reversed sale gives what its lines delivered back to their order lines
// (a cash sale booked them when saved, a sales bill when audited); the orders
// a reversed sale or goods receipt names open again.
bool ReopenOrders(TdmPublic& dm, const StrikeKind& kind, const QString& billNo);

} // namespace StrikeRules
