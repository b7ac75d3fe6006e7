#pragma once

#include "core/documents/DocumentController.h"
#include "core/documents/SaleLine.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "finance/ChargeReceive.h"
#include "finance/InOutBankRules.h"
#include "finance/InvoiceRules.h"
#include "finance/PayRules.h"
#include "finance/ReceiveRules.h"
#include "finance/RemainRules.h"
#include "finance/SettlementTree.h"
#include "masterdata/StrikeRules.h"
#include "reports/SldPaySub.h"
#include "reports/SldRecSub.h"
#include "sales/CurSaleBill.h"
#include "sales/SaleBack.h"
#include "sales/SaleBill.h"
#include "stock/ComeInBackRules.h"
#include "stock/StockBillRules.h"
#include "stock/StockMembers.h"
#include "support/OverlappingSaves.h"
#include "support/RecordingPrompt.h"
#include "support/TestRows.h"

#include <QRandomGenerator>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

// A seeded generator of random steps over the money documents: sales bills,
// cash sales, goods receipts, sales and purchase returns (refunded in cash,
// into the balance or set off against receivables), transfers between the
// cash account and a bank account, customer receipts and
// supplier payments (parts to bills, to and from the advance balance),
// invoices, advance bills (new, lowered, moved to another party), reversals,
// deletes, edits of stored documents, saves from a window another clerk made
// stale and two clerks at once. Each
// step goes through the routines the windows run (the sales windows
// themselves, offscreen). After each step the bills, parties and documents
// it touched must hold the money invariants (see checkTouched), the totals
// of the cash and balance rows must equal what the documents book, and a
// refused step must leave the money tables as they were.
namespace MoneyModel {

using TestRows::S;

// Mends the generator waits for: a step kind that would run into a fault
// not yet mended weighs nothing until its flag is set (when the mend is
// merged); SALES_MODEL_MENDS ("stale", "caps", "settled", "returns",
// comma-separated) sets them for one run before that.
//   stale: a stored document saved from a window another clerk changed or
//     deleted since it was loaded is refused.
//   caps: an invoice never invoices a bill beyond its total, a receipt or
//     payment never spends more advance balance than there is.
//   settled: a stored bill saved again recomputes its settled flag; a total
//     lowered below what was received (paid) is refused.
//   returns: a sale a waiting return names is not reversed.
//   spent: a document whose surplus or refund went into a balance that has
//     been spent since is neither deleted nor reversed (the balance would go
//     below 0).
inline constexpr bool StaleMendMerged = true;
inline constexpr bool CapsMendMerged = true;
inline constexpr bool SettledMendMerged = true;
inline constexpr bool ReturnsMendMerged = true;
inline constexpr bool SpentMendMerged = true;

enum class Mend { Stale, Caps, Settled, Returns, Spent };

inline bool mended(Mend mend) {
    static const QStringList named =
        qEnvironmentVariable("SALES_MODEL_MENDS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    switch (mend) {
    case Mend::Stale:
        return StaleMendMerged || named.contains(QStringLiteral("stale"));
    case Mend::Caps:
        return CapsMendMerged || named.contains(QStringLiteral("caps"));
    case Mend::Settled:
        return SettledMendMerged || named.contains(QStringLiteral("settled"));
    case Mend::Returns:
        return ReturnsMendMerged || named.contains(QStringLiteral("returns"));
    case Mend::Spent:
        return SpentMendMerged || named.contains(QStringLiteral("spent"));
    }
    return false;
}

enum class Kind {
    SaleBill,
    CashSale,
    GoodsReceipt,
    SaleReturn,
    PurchaseReturn,
    Receipt,
    Payment,
    SalesInvoice,
    PurchaseInvoice,
    Advance,
    Prepayment,
    Transfer
};

// How a return gives the money back.
enum class Refund { Cash, Balance, Offset };

struct Doc {
    Kind kind = Kind::SaleBill;
    QString id;
    QString number;
    QString wholeNo;
    qint64 party = 0;
    bool audited = false;
    bool reversed = false;
    QString source; // a return: the sale or goods receipt it takes back from
    Refund refund = Refund::Cash;
    QString offsetReceipt; // a sales return's offset receipt
    // What the document books, as last read from its own header.
    Money cash;
    Money balance;
};

enum class Outcome { Skipped, Applied, Refused };

// The receivables and payables ledgers of one party over all time: the
// ledger windows' own statements, summed as their footers sum them.
template <class Ledger> class LedgerProbe : public Ledger {
public:
    Money closing(TdmPublic& dm, qint64 party, bool* ok) {
        this->m_ids = {party};
        this->m_from = QDate(2000, 1, 1);
        this->m_to = QDate(2100, 12, 31);
        const LedgerStatement statement = this->Statement();
        DataQuery query(dm.acnDB);
        *ok = TdmPublic::ExecQuery(query,
                                   QStringLiteral("SELECT COALESCE(SUM(DebitAmount), 0) - "
                                                  "COALESCE(SUM(CreditAmount), 0) FROM (") +
                                       statement.footerSql + QStringLiteral(") f"),
                                   statement.footerValues, 1) &&
              !query.eof();
        return *ok ? query.money(0) : Money();
    }
};
class ReceivablesProbe : public LedgerProbe<TfrmSldRecSub> {};
class PayablesProbe : public LedgerProbe<TfrmSldPaySub> {};

class Run {
public:
    Run(TdmPublic& dm, const ConnectionParams& params, quint32 seed)
        : m_dm(dm), m_params(params), m_random(seed) {}
    ~Run() { tearDown(); }

    bool setUp(QString* failure);
    void tearDown();
    // One step; false with the first broken check in `failure`.
    bool step(QString* failure);

    qint64 steps() const { return m_steps; }
    QStringList recentSteps() const { return m_log; }
    // Applied and refused steps by step kind.
    QMap<QString, QPair<int, int>> outcomes() const { return m_outcomes; }

    struct StepKind {
        const char* name;
        int weight;
        Outcome (Run::*run)();
        std::optional<Mend> awaits = std::nullopt;
        // A kind whose steps are all to be refused once its mend is in, or
        // that proves its check only when refused.
        bool refusedOnly = false;
    };
    static const QList<StepKind>& StepKinds();
    // The kinds this run takes (not skipped, not waiting for a mend).
    static QStringList activeKinds();
    // Whether a run that took a kind proved something about it: a step of
    // the kind was applied, or for a kind to be refused, refused.
    bool ran(const QString& kind) const;
    // The same over the outcomes of several runs.
    static bool ranIn(const QMap<QString, QPair<int, int>>& outcomes, const QString& kind);

private:
    // Steps.
    Outcome newSaleBill();
    // A new sales bill of `client` with `lines`, from the sales window.
    Outcome addSaleBill(qint64 client, const QList<tagSaleSub>& lines);
    Outcome newCashSale();
    Outcome auditSaleBill();
    Outcome editSaleBill(bool received);
    Outcome editUnreceivedSaleBill() { return editSaleBill(false); }
    Outcome editReceivedSaleBill() { return editSaleBill(true); }
    Outcome deleteSaleBill();
    Outcome newGoodsReceipt();
    Outcome editGoodsReceipt(bool paid);
    Outcome editUnpaidGoodsReceipt() { return editGoodsReceipt(false); }
    Outcome editPaidGoodsReceipt() { return editGoodsReceipt(true); }
    Outcome deleteGoodsReceipt();
    Outcome newSaleReturn();
    Outcome newPurchaseReturn();
    Outcome newReceipt() { return receiptStep(false); }
    Outcome newReceiptAboveBalance() { return receiptStep(true); }
    Outcome receiptStep(bool aboveBalance);
    Outcome newPayment() { return paymentStep(false); }
    Outcome newPaymentAboveBalance() { return paymentStep(true); }
    Outcome paymentStep(bool aboveBalance);
    Outcome changeReceipt();
    Outcome changePayment();
    Outcome deleteReceipt();
    Outcome deletePayment();
    Outcome newSalesInvoice();
    Outcome newPurchaseInvoice();
    Outcome invoiceTwiceInTurn();
    Outcome deleteInvoice();
    Outcome newAdvance();
    Outcome changeStoredAdvance();
    // An advance receipt (`client`) or prepayment of `party`.
    Outcome addAdvance(bool client, qint64 party, Money amount);
    Outcome reverse();
    Outcome reverseSaleWithWaitingReturn();
    // One clerk's copy of a stored receipt, payment or invoice: what its
    // window would save, delete and touch, whichever kind it is.
    struct ClerkDocument {
        std::shared_ptr<void> owner;
        QString table;
        QString* remark = nullptr;
        std::function<void()> touch;
        std::function<DocumentAction(DocumentController&)> save;
        std::function<bool()> remove;
    };
    // False when the document cannot be loaded, or is a refund offset.
    bool loadClerkDocument(TdmPublic& dm, const Doc& doc, ClerkDocument& out);
    static bool isMoneyDocument(const Doc& d);
    Outcome staleSaveAfterDelete();
    Outcome staleSaveAfterChange();
    Outcome staleSaleBillSave();
    Outcome twoClerksReceive();
    Outcome twoClerksPay();
    Outcome twoClerksInvoice();
    Outcome twoClerksSpendBalance();
    Outcome newTransfer();
    // A transfer of `amount` from one account to the other, saved as its
    // window saves it; Skipped when the paying account cannot pay it.
    Outcome addTransfer(const QString& from, const QString& to, Money amount);
    Money accountBalance(const QString& account);
    // A return of one unit of the sale's first line, refunded in cash from
    // `account`, on `dm`; null when it cannot be drawn.
    std::unique_ptr<SaleBackDocument> cashReturn(TdmPublic& dm, const Doc& sale,
                                                 const QString& account);
    Outcome twoClerksPayOutOfOneAccount();
    // Sales bills by ID, each with what it has open.
    using OpenBills = QList<std::pair<QString, Money>>;
    Money clientBalance(qint64 client);
    // A client's open sales bills the model knows, as a receipt lists them.
    bool listOpenSales(qint64 client, OpenBills* open, Money* sum);
    // Gives the client a balance and open sales bills enough for two clerks
    // to ask together for more of the balance than it holds, each within
    // it, by an advance receipt and new sales bills where needed; the
    // balance and the bills. False, the failure said, when they could not
    // be made.
    bool prepareOverspend(qint64 client, Money* held, OpenBills* open);

    // Helpers of the steps.
    int pick(int count) { return count <= 0 ? 0 : int(m_random.bounded(quint32(count))); }
    bool chance(int percent) { return pick(100) < percent; }
    Money cents(qint64 most) {
        return Money::fromUnits(100 * (1 + pick(int(std::max<qint64>(1, most)))));
    }
    qint64 randomClient() { return Clients[pick(int(Clients.size()))]; }
    qint64 randomSupplier() { return Suppliers[pick(int(Suppliers.size()))]; }
    Doc* randomDoc(const std::function<bool(const Doc&)>& fits);
    Doc* docById(Kind kind, const QString& id);
    // The documents of `kind` two clerks stored for `party`, whichever they
    // were: `statement` reads their ID, number and serial by the party.
    void adoptStored(Kind kind, const QString& statement, qint64 party);
    // What the documents hold in each party's balance.
    std::map<qint64, Money> balances() const;
    // Taking the document back (delete, reversal) would leave its party's
    // balance below 0: until the mend the steps keep clear of it, after it
    // they expect the refusal.
    bool spent(const Doc& doc, const std::map<qint64, Money>& held) const {
        return doc.balance > Money() && held.count(doc.party) && held.at(doc.party) < doc.balance;
    }
    bool mayTakeBack(const Doc& doc, const std::map<qint64, Money>& held) const {
        return !spent(doc, held) || mended(Mend::Spent);
    }
    // Said when a step took back a document whose balance was spent.
    void expectRefusalIfSpent(const Doc& doc, const std::map<qint64, Money>& held);
    bool runSave(TdmPublic& dm, const std::function<DocumentAction(DocumentController&)>& make);
    // Clerk A's window on a stored document: it remembers the document as
    // loaded now, before another clerk acts, as an open window does.
    std::unique_ptr<DocumentController> openWindow(const QString& table, const QString& id);
    // The save of the window's button: the stored document is checked again.
    bool saveFromWindow(DocumentController& window,
                        const std::function<DocumentAction(DocumentController&)>& make);
    bool prepareSalesWindow(SalesBillFrame& window, qint64 client);
    tagSaleSub saleLine(qint64 product, int quantity) const;
    tagComeInSub goodsLine(qint64 product, int quantity) const;
    // Gives a receipt's (payment's) bills parts: one or two bills, each its
    // open amount or part of it. The parts' sum.
    Money giveParts(ReceiptAllocation& alloc);
    // The row of bill `id` in a settlement list (of that `kind` when named),
    // when something of it is still open; else -1.
    static int openRowOf(const QList<tagRecDuctMon>& bills, const QString& id,
                         std::optional<int> kind = std::nullopt);
    // The overlapping save of two clerks: both pass their checks, the second
    // clerk writes while the first one's transaction is still open.
    // `second` makes the second clerk's action on its own connection.
    // `which` is 0 for the first clerk, 1 for the second.
    struct Clerk {
        std::unique_ptr<FinanceBillRules> rules;
        std::unique_ptr<DocumentController> controller;
        QString* number = nullptr; // the document's number, in `rules`
    };
    Outcome twoClerks(const std::function<bool(TdmPublic&, Clerk&, int which)>& make, int* applied);
    void renewWindows();

    // Model and database.
    void touchParty(qint64 party) { m_parties.insert(party); }
    void touchSale(const QString& id) {
        if (!id.isEmpty())
            m_sales.insert(id.toLongLong());
    }
    void touchGoods(const QString& id) {
        if (!id.isEmpty())
            m_goods.insert(id.toLongLong());
    }
    void touchDoc(Doc* doc) {
        if (doc) {
            m_docsTouched.insert(doc->wholeNo);
            touchParty(doc->party);
        }
    }
    // The bills a receipt, payment or invoice names, touched.
    void touchBillsOf(const QList<tagRecDuctMon>& bills, bool sales);
    void touchOpenBills(qint64 party, bool sales);
    // Reads the document's booking from its header: what it puts into the
    // cash accounts and into the party's balance.
    bool readBooking(Doc& doc, QString* failure);
    void forget(Doc* doc);
    bool checkTouched(QString* failure);
    bool checkBill(bool sales, qint64 id, QString* failure);
    bool checkParty(qint64 party, QString* failure);
    bool checkTotals(QString* failure);
    Money receivablesClosing(qint64 client);
    Money payablesClosing(qint64 supplier);
    QStringList moneySnapshot();

    static inline const QList<qint64> Products{30, 31, 32};
    static inline const QList<qint64> Clients{10, 11};
    static inline const QList<qint64> Suppliers{20, 21};
    // The account transfers and cash refunds drain: it starts empty.
    static inline const QString Drained = QStringLiteral("2");

    TdmPublic& m_dm;
    ConnectionParams m_params;
    QRandomGenerator m_random;
    TdmPublic m_other; // the second clerk of the stale-window steps
    std::unique_ptr<RecordingPrompt> m_prompt;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmSaleBill> m_saleWindow;
    std::unique_ptr<TfrmCurSaleBill> m_cashWindow;
    std::unique_ptr<TfrmSaleBackBill> m_returnWindow;
    std::unique_ptr<ReceivablesProbe> m_receivables;
    std::unique_ptr<PayablesProbe> m_payables;
    std::map<qint64, QString> m_batch; // product: the batch every line draws on
    QList<Doc> m_docs;
    // The money tables as the last step left them.
    QStringList m_before;
    Money m_openingCash;
    qint64 m_steps = 0;
    QString m_current;
    QString m_stepFailure;
    // A refused step of two clerks in which the other clerk saved: the
    // money tables hold that clerk's save.
    bool m_partlyApplied = false;
    // The offset dialog: the parts it gives, bill by bill, until the refund is met.
    bool m_offsetAccepted = false;
    std::set<qint64> m_parties;
    std::set<qint64> m_sales;
    std::set<qint64> m_goods;
    std::set<QString> m_docsTouched;
    QStringList m_log;
    QMap<QString, QPair<int, int>> m_outcomes;
};

} // namespace MoneyModel
