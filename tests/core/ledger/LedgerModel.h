#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentController.h"
#include "core/documents/SaleLine.h"
#include "core/ledger/BatchRecount.h"
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/LedgerInvariants.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "masterdata/DBTab.h"
#include "masterdata/StrikeRules.h"
#include "production/ProduceRules.h"
#include "sales/CurSaleBill.h"
#include "sales/CurSaleRules.h"
#include "sales/SaleBack.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillRules.h"
#include "stock/AssembleBillRules.h"
#include "stock/CheckBillRules.h"
#include "stock/ComeInBackRules.h"
#include "stock/StockBillRules.h"
#include "stock/StockMembers.h"
#include "support/RecordingPrompt.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QDialog>
#include <QRandomGenerator>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

// A model of the whole stock ledger and a seeded generator of random steps
// over it: documents of every stock kind written, changed, deleted, audited,
// withdrawn, reversed and deleted from the journal through the routines the
// windows run (the sales windows themselves, offscreen). After each step the
// database must equal the model when the step was applied, be unchanged when
// it was refused, and keep the ledger's invariants either way.
//
// A document kind joins the generator with a row of `DocKinds()` and, when
// it is written through a window or store of its own, a row of the step table.
namespace LedgerModel {

using TestRows::S;

// Mends of faults the generator finds, made on their own: until a mend is
// in, the step kinds that would run into its fault are left out (or kept
// clear of it) and the checks it makes true are relaxed. Set a flag when its
// mend is merged; SALES_MODEL_MENDS ("returns", "counts", comma-separated)
// sets them for one run before that.
//   returns: a return's save and audit count the waiting returns of its sold
//     lines, a return whose row is in use is neither deleted nor lowered nor
//     moved, and a return's reversal gives back what it took from them.
//   counts: a count's or material return's reversal while returns wait or
//     after its goods went out again, and a production bill saved again after
//     its bill of materials changed.
inline constexpr bool ReturnsMendMerged = true;
inline constexpr bool CountsMendMerged = true;

enum class Mend { Returns, Counts };

inline bool mended(Mend mend) {
    static const QStringList named =
        qEnvironmentVariable("SALES_MODEL_MENDS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (mend == Mend::Returns)
        return ReturnsMendMerged || named.contains(QStringLiteral("returns"));
    return CountsMendMerged || named.contains(QStringLiteral("counts"));
}

enum class DocKind {
    Receipt,
    GoodsIn,
    MaterialReturn,
    Loss,
    Requisition,
    Transfer,
    Count,
    Assembly,
    Production,
    PurchaseReturn,
    SaleBill,
    CashSale,
    SaleReturn
};

// When a kind's lines deliver the order lines they were drawn from.
enum class Booking { AtAudit, AtSave, Never };

inline std::unique_ptr<StockBillDocument> purchaseReturn(TdmPublic& dm) {
    return std::make_unique<ComeInBackDocument>(dm);
}

struct DocKindRow {
    DocKind kind;
    const char* name;
    int sign; // +1 lines bring goods in, -1 take them out
    // The rules of a document written through the stock frame's store; null
    // for one written through a sales window.
    const StockBillKind& (*stockKind)();
    std::unique_ptr<StockBillDocument> (*makeStock)(TdmPublic&);
    const char* table; // its header, keyed by `key`
    const char* key;
    int strikeMode; // the journal mode its reversal runs under
    Booking orders;
};

inline const QList<DocKindRow>& DocKinds() {
    static const QList<DocKindRow> rows{
        {DocKind::Receipt, "receipt", +1, &ComeInBillKind, nullptr, "tabComeIn", "ComeInID", 3,
         Booking::Never},
        {DocKind::GoodsIn, "goods-in", +1, &InStoreBillKind, nullptr, "tabComeIn", "ComeInID", 50,
         Booking::Never},
        {DocKind::MaterialReturn, "material return", +1, &SendDrawbackBillKind, nullptr,
         "tabComeIn", "ComeInID", 52, Booking::Never},
        {DocKind::Loss, "loss", -1, &RejectBillKind, nullptr, "tabComeIn", "ComeInID", 80,
         Booking::Never},
        {DocKind::Requisition, "requisition", -1, &DrawBillKind, nullptr, "tabComeIn", "ComeInID",
         51, Booking::Never},
        {DocKind::Transfer, "transfer", -1, &MoveBillKind, nullptr, "tabComeIn", "ComeInID", 54,
         Booking::Never},
        {DocKind::Count, "stock count", 0, nullptr, nullptr, "tabCheck", "ID", 53, Booking::Never},
        // Books its batches when saved and has no reversal.
        {DocKind::Assembly, "assembly", 0, nullptr, nullptr, "tabAssemble", "WholeNo", 0,
         Booking::Never},
        // Books its batches when saved, like the assembly; reversed from its journal.
        {DocKind::Production, "production", 0, nullptr, nullptr, "TabWork", "WorkId", 189,
         Booking::Never},
        {DocKind::PurchaseReturn, "purchase return", -1, &ComeInBackKind, &purchaseReturn,
         "tabComeInBack", "ComeInBackID", 101, Booking::Never},
        {DocKind::SaleBill, "sales bill", -1, nullptr, nullptr, "tabSales", "SaleID", 4,
         Booking::AtAudit},
        {DocKind::CashSale, "cash sale", -1, nullptr, nullptr, "tabSales", "SaleID", 4,
         Booking::AtSave},
        {DocKind::SaleReturn, "sales return", +1, nullptr, nullptr, "tabSaleBack", "SaleBackID",
         103, Booking::Never},
    };
    return rows;
}

inline const DocKindRow& rowOf(DocKind kind) {
    for (const DocKindRow& row : DocKinds())
        if (row.kind == kind)
            return row;
    return DocKinds().first();
}

struct Line {
    qint64 product = 0;
    double quantity = 0;    // signed as stored
    qint64 batch = -1;      // the batch row it draws on; -1 opens a batch of its own
    qint64 orderLine = -1;  // the order line it delivers
    qint64 rowId = 0;       // its stored row
    qint64 targetRowId = 0; // a transfer line's arriving row (a batch of the target)
    qint64 soldLine = -1;   // a return line's sold line
};

struct Document {
    DocKind kind = DocKind::Receipt;
    QString id;
    QString number;
    qint64 place = 1;
    qint64 target = 0; // transfer
    qint64 client = 0; // sales
    qint64 order = -1; // the sales order it drew
    QList<Line> lines;
    bool audited = false;
    bool reversed = false;
    // A sales return: the sale it takes back from, and its refund when that
    // went into the client's balance.
    QString sale;
    bool toBalance = false;
    Money refund;
};

struct OrderLine {
    qint64 id = 0;
    qint64 product = 0;
    double ordered = 0;
};

struct Order {
    qint64 id = 0;
    QString number;
    qint64 client = 0;
    QList<OrderLine> lines;
};

struct BatchState {
    qint64 product = 0;
    qint64 place = 0;
    double quantity = 0;
    double issued = 0;  // booked by audited documents
    double pending = 0; // drawn by documents not yet booked
    // Given back by sales returns not yet audited: on hand already, so the
    // batch rebuild lets audited documents count on it.
    double givenBack = 0;
    bool returnRow = false; // a sales return's row into another warehouse
};

// What the database must hold after an applied step.
struct Expected {
    std::map<std::pair<qint64, qint64>, double> onHand; // (place, product)
    std::map<qint64, BatchState> batches;
    std::map<qint64, double> fetched;  // order line
    std::map<qint64, double> returned; // sold line: taken back by audited returns
    std::map<qint64, Money> balance;   // client: refunds into the balance
};

enum class Outcome { Skipped, Applied, Refused };

inline bool same(double a, double b) {
    return std::fabs(a - b) < 0.00005;
}

inline QString number(double value) {
    return QString::number(value, 'f', 4);
}

class Run {
public:
    Run(TdmPublic& dm, const ConnectionParams& params, quint32 seed)
        : m_dm(dm), m_params(params), m_random(seed) {}
    ~Run() { tearDown(); }

    // Master rows, the windows and the second connection; false says why.
    bool setUp(QString* failure);
    void tearDown();
    // One step; false with the first broken check in `failure`.
    bool step(QString* failure);

    qint64 steps() const { return m_steps; }
    // The latest steps, newest last, for the failure report.
    QStringList recentSteps() const { return m_log; }
    // Applied and refused steps by step kind.
    QMap<QString, QPair<int, int>> outcomes() const { return m_outcomes; }

    struct StepKind {
        const char* name;
        int weight;
        Outcome (Run::*run)();
        // The mend the kind waits for: left out until it is in.
        std::optional<Mend> awaits = std::nullopt;
        // What a run must see of it at least once: applied, or for a kind
        // that only a refusal may answer, refused.
        Outcome proves = Outcome::Applied;
    };
    static const QList<StepKind>& StepKinds();

private:
    // Steps.
    Outcome newIncoming();
    Outcome newOutgoing();
    Outcome newTransfer();
    Outcome changeStockDoc();
    Outcome deleteStockDoc();
    Outcome auditStockDoc();
    Outcome twoClerksAudit();
    Outcome newSaleBill();
    Outcome changeSaleBill();
    Outcome deleteSaleBill();
    Outcome auditSaleBill();
    Outcome newAssembly();
    Outcome changeAssembly();
    Outcome deleteAssembly();
    // The serial is the document's ID unless given.
    bool takeAssemblyRows(Document& doc, const std::map<qint64, double>& moved,
                          const QString& wholeNo = {});
    bool assemblyMayDraw(qint64 place, const std::map<qint64, double>& moved) const;
    Outcome newProduction();
    Outcome changeProduction();
    Outcome saveProduction(ProduceDocument& bill, Document& doc);
    Outcome newCount();
    Outcome auditCount();
    Outcome deleteCount();
    Outcome newPurchaseReturn();
    Outcome newSaleReturn();
    Outcome newSaleReturnElsewhere();
    Outcome anotherSaleReturn();
    Outcome saleReturnOf(const Document& sale, qint64 place, bool mayExceed);
    Outcome changeSaleReturn();
    Outcome auditSaleReturn();
    Outcome deleteSaleReturn();
    Outcome changeMaterialsThenProduction();
    Outcome newCashSale();
    Outcome auditCashSale();
    Outcome deleteCashSale();
    Outcome cashSaleInBillWindow();
    Outcome journalDeleteSale();
    Outcome reverse();
    Outcome newOrder();
    // Returns against reversals, and clerks racing (LedgerModelRaces.h).
    Outcome reverseWhileReturnWaits();
    Outcome returnAgainstReversal();
    Outcome twoClerksAuditTwoReturns();
    // A live return takes back from the sale, or draws on the receipt's rows.
    bool returnTakesFrom(const Document& doc) const;
    // A sales return of `sale` as stored by a save (its rows, refund).
    Document storedReturn(const Document& sale, qint64 place, const SaleBackHeader& header,
                          const StoreDuctRecordList& rows, QString* failure);
    // What each material of a production bill must go out at, read before
    // its save, and the check of the rows it wrote against them.
    std::map<qint64, Money> productionPrices(const ProduceDocument& bill, const Document& doc,
                                             bool isNew);
    void checkProductionPrices(const ProduceDocument& bill, const std::map<qint64, Money>& prices);

    // Generator helpers.
    int pick(int count) { return count <= 0 ? 0 : int(m_random.bounded(quint32(count))); }
    bool chance(int percent) { return pick(100) < percent; }
    qint64 randomProduct() { return Products[pick(int(Products.size()))]; }
    qint64 randomPlace() { return 1 + pick(2); }
    qint64 randomClient() { return Clients[pick(int(Clients.size()))]; }
    Document* randomDoc(const std::function<bool(const Document&)>& fits);
    // A batch of the place (any product when `product` is 0) to draw on, and
    // a quantity around what it has free, sometimes more.
    bool drawLine(qint64 place, qint64 product, Line* line);
    std::optional<Order> freeOrder(qint64 client);
    // What a sold line may still take back: sold, less what audited returns
    // took and what waiting returns other than `except` will take.
    double returnable(qint64 soldLine, const QString& except = {}) const;
    // What returns take back from a sold line: the live ones, and with
    // `withReversed` the reversed ones whose audit still counts there.
    double takenBack(qint64 soldLine, bool withReversed) const;
    // A live line of another document draws on the row.
    bool rowNamed(qint64 rowId) const;
    // What live lines draw on the row (a return's own batch), net of what
    // they give back to it.
    double drawnFrom(qint64 rowId) const;
    const Document* saleOf(const Document& saleReturn) const;
    // The audit a clerk on `dm` would run on its own copy of the document.
    struct Clerk {
        std::unique_ptr<StockBillDocument> stock;
        std::unique_ptr<CheckBillDocument> count;
        std::unique_ptr<SalesDocument> sales;
    };
    std::optional<DocumentAction> clerkAudit(TdmPublic& dm, const Document& doc,
                                             const QString& serial, bool audit, Clerk& clerk) const;

    // Model and database.
    Expected expected() const;
    bool compareWithModel(QString* failure);
    bool checkInvariants(QString* failure);
    QStringList ledgerSnapshot();
    bool takeStockRows(Document& doc, const StoreDuctRecordList& stored, QString* failure);
    bool takeTransferRows(Document& doc, const QString& wholeNo);
    // The stored rows of a serial, as a document would load them.
    StoreDuctRecordList rowsOfSerial(const QString& wholeNo);
    std::unique_ptr<CheckBillDocument> loadCount(const Document& doc);
    QString wholeNoOf(const Document& doc);
    bool auditFlagOf(const Document& doc, bool* flag);
    bool exists(const Document& doc);
    void recost(const QList<qint64>& products, bool mayKeep);

    // Stock documents through their rules.
    std::unique_ptr<StockBillDocument> loadStock(const Document& doc, TdmPublic& dm) const;
    bool runAction(TdmPublic& dm, const std::function<DocumentAction(DocumentController&)>& make);
    tagComeInSub stockLine(qint64 product, double quantity, qint64 batch) const;

    // The sales windows.
    void renewSaleWindow();
    void renewCashWindow();
    void renewReturnWindow();
    bool prepareSalesWindow(SalesBillFrame& window, qint64 client, qint64 place);
    tagSaleSub saleLine(qint64 product, double quantity, qint64 batch) const;
    bool readSalesLines(Document& doc, const StoreDuctRecordList& rows,
                        const std::map<qint64, qint64>& drawnOrderLines, QString* failure);

    static inline const QList<qint64> Products{10, 11, 12};
    static inline const QList<qint64> Clients{10, 11};

    TdmPublic& m_dm;
    ConnectionParams m_params;
    QRandomGenerator m_random;
    std::unique_ptr<RecordingPrompt> m_prompt;
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmSaleBill> m_saleWindow;
    std::unique_ptr<TfrmCurSaleBill> m_cashWindow;
    std::unique_ptr<TfrmSaleBackBill> m_returnWindow;
    QList<Document> m_docs;
    QList<Order> m_orders;
    std::map<qint64, Money> m_cost;
    // Products whose cost the step may set from its stock value (or keep).
    std::map<qint64, std::pair<Money, Money>> m_costChoices;
    qint64 m_steps = 0;
    int m_orderNumber = 0;
    QString m_current;
    // What a step found wrong while it ran (a document that did not store
    // what it was given); the step fails with it.
    QString m_stepFailure;
    QStringList m_dialogs; // the dialogs the step opened, closed unanswered
    QStringList m_log;
    QMap<QString, QPair<int, int>> m_outcomes;
};

// ---------------------------------------------------------------- the model

inline Expected Run::expected() const {
    Expected e;
    // Batches first: every line of a live document that draws on nothing.
    for (const Document& doc : m_docs) {
        if (doc.reversed)
            continue;
        for (const Line& line : doc.lines) {
            const qint64 source = doc.place;
            e.onHand[{source, line.product}] += line.quantity;
            if (doc.kind == DocKind::Transfer) {
                e.onHand[{doc.target, line.product}] -= line.quantity;
                e.batches[line.targetRowId] = {line.product, doc.target, -line.quantity, 0, 0, 0};
            } else if (line.batch == -1 && line.quantity > 0) {
                e.batches[line.rowId] = {
                    line.product, source, line.quantity, 0, 0, 0, doc.kind == DocKind::SaleReturn};
            }
        }
    }
    for (const Document& doc : m_docs) {
        if (doc.reversed)
            continue;
        const Booking orders = rowOf(doc.kind).orders;
        for (const Line& line : doc.lines) {
            if (line.batch != -1) {
                BatchState& batch = e.batches[line.batch];
                (doc.audited ? batch.issued : batch.pending) -= line.quantity;
                if (doc.kind == DocKind::SaleReturn && !doc.audited && line.quantity > 0)
                    batch.givenBack += line.quantity;
            }
            if (line.orderLine != -1 &&
                ((orders == Booking::AtAudit && doc.audited) || orders == Booking::AtSave))
                e.fetched[line.orderLine] -= line.quantity;
        }
    }
    for (const Order& order : m_orders)
        for (const OrderLine& line : order.lines)
            e.fetched.try_emplace(line.id, 0.0);
    for (const Document& doc : m_docs) {
        if (doc.kind != DocKind::SaleReturn)
            continue;
        // A reversed return counts nowhere: its refund leaves the balance
        // and it gives back the returned quantities (without its mend it
        // leaves them).
        if (doc.toBalance && !doc.reversed)
            e.balance[doc.client] += doc.refund;
        if (doc.audited && (!doc.reversed || !mended(Mend::Returns)))
            for (const Line& line : doc.lines)
                if (line.soldLine > 0)
                    e.returned[line.soldLine] += line.quantity;
    }
    return e;
}

inline bool Run::compareWithModel(QString* failure) {
    const Expected e = expected();
    QStringList differences;
    // Stock on hand, every row of tabStorage against the model.
    std::map<std::pair<qint64, qint64>, double> stored;
    {
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(query, S("SELECT PlaceID, ProductID, SNumber FROM tabStorage"),
                                  {}, 1)) {
            *failure = S("tabStorage cannot be read");
            return false;
        }
        for (; !query.eof(); query.next())
            stored[{query.int64(0), query.int64(1)}] += query.money(2).toDouble();
    }
    std::set<std::pair<qint64, qint64>> keys;
    for (const auto& [key, value] : stored)
        keys.insert(key);
    for (const auto& [key, value] : e.onHand)
        keys.insert(key);
    for (const auto& key : keys) {
        const double want = e.onHand.count(key) ? e.onHand.at(key) : 0.0;
        const double have = stored.count(key) ? stored.at(key) : 0.0;
        if (!same(want, have))
            differences << S("on hand of product %1 in warehouse %2: model %3, database %4")
                               .arg(key.second)
                               .arg(key.first)
                               .arg(number(want), number(have));
    }
    // Every batch: its quantity and what audited documents booked out of it.
    {
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT ID, DuctID, PlaceID, SNumber, COALESCE(batrefNum, 0) FROM TabStoreDuct "
                  "WHERE COALESCE(batrefID, -1) = -1 AND SNumber > 0 AND WinFlag < 12 AND "
                  "COALESCE(StrikeFlag, 0) = 0"),
                {}, 1)) {
            *failure = S("the batches cannot be read");
            return false;
        }
        std::set<qint64> seen;
        for (; !query.eof(); query.next()) {
            const qint64 id = query.int64(0);
            seen.insert(id);
            const auto it = e.batches.find(id);
            if (it == e.batches.end()) {
                differences << S("batch row %1 (product %2, %3) is not in the model")
                                   .arg(id)
                                   .arg(query.int64(1))
                                   .arg(number(query.money(3).toDouble()));
                continue;
            }
            const BatchState& b = it->second;
            if (b.product != query.int64(1) || b.place != query.int64(2) ||
                !same(b.quantity, query.money(3).toDouble()) ||
                !same(b.issued, query.money(4).toDouble()))
                differences << S("batch row %1: model product %2 warehouse %3 quantity %4 "
                                 "issued %5; database product %6 warehouse %7 quantity %8 "
                                 "issued %9")
                                   .arg(id)
                                   .arg(b.product)
                                   .arg(b.place)
                                   .arg(number(b.quantity), number(b.issued))
                                   .arg(query.int64(1))
                                   .arg(query.int64(2))
                                   .arg(number(query.money(3).toDouble()),
                                        number(query.money(4).toDouble()))
                            << S("rows drawing on it (ID kind quantity serial reversed): ") +
                                   TestRows::column(
                                       m_dm,
                                       S("SELECT CAST(ID AS VARCHAR(20)) || ' ' || CAST(WinFlag AS "
                                         "VARCHAR(20)) || ' ' || CAST(SNumber AS VARCHAR(40)) || "
                                         "' ' || CAST(WholeNo AS VARCHAR(20)) || ' ' || "
                                         "CAST(COALESCE(StrikeFlag, 0) AS VARCHAR(20)) FROM "
                                         "TabStoreDuct WHERE batrefID = ? ORDER BY ID"),
                                       {id})
                                       .join(S(", "));
        }
        for (const auto& [id, batch] : e.batches)
            if (!seen.count(id) && batch.quantity > 0)
                differences << S("batch row %1 of the model is missing or reversed").arg(id);
    }
    // What each order line was delivered.
    {
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(query, S("SELECT ID, COALESCE(FetchNum, 0) FROM TabOutOrderSub"),
                                  {}, 1)) {
            *failure = S("the order lines cannot be read");
            return false;
        }
        for (; !query.eof(); query.next()) {
            const auto it = e.fetched.find(query.int64(0));
            const double want = it == e.fetched.end() ? 0.0 : it->second;
            if (!same(want, query.money(1).toDouble()))
                differences << S("order line %1 delivered: model %2, database %3")
                                   .arg(query.int64(0))
                                   .arg(number(want), number(query.money(1).toDouble()));
        }
    }
    // What audited returns took back from each sold line.
    {
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(query,
                                  S("SELECT ID, COALESCE(BackNum, 0) FROM TabStoreDuct WHERE "
                                    "WinFlag = 1 AND SNumber < 0"),
                                  {}, 1)) {
            *failure = S("the sold lines cannot be read");
            return false;
        }
        for (; !query.eof(); query.next()) {
            const auto it = e.returned.find(query.int64(0));
            const double want = it == e.returned.end() ? 0.0 : it->second;
            if (!same(want, query.money(1).toDouble()))
                differences << S("sold line %1 returned: model %2, database %3")
                                   .arg(query.int64(0))
                                   .arg(number(want), number(query.money(1).toDouble()));
        }
    }
    // Each client's balance: the refunds its returns put there.
    for (qint64 client : Clients) {
        const Money want = e.balance.count(client) ? e.balance.at(client) : Money();
        const Money have = TestRows::moneyOf(
            m_dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"),
            {client});
        if (want != have)
            differences << S("balance of client %1: model %2, database %3")
                               .arg(client)
                               .arg(want.toString(2), have.toString(2));
    }
    // Cost prices: a step changes only those it may.
    {
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(query, S("SELECT ID, CostPrice FROM tabProduct"), {}, 1)) {
            *failure = S("the cost prices cannot be read");
            return false;
        }
        for (; !query.eof(); query.next()) {
            const qint64 product = query.int64(0);
            const Money have = query.money(1);
            const auto choice = m_costChoices.find(product);
            if (choice != m_costChoices.end() &&
                (have == choice->second.first || have == choice->second.second)) {
                m_cost[product] = have;
                continue;
            }
            if (m_cost.count(product) && m_cost[product] != have)
                differences << S("cost price of product %1: model %2, database %3")
                                   .arg(product)
                                   .arg(m_cost[product].toString(4), have.toString(4));
        }
    }
    if (differences.isEmpty())
        return true;
    *failure = S("database differs from the model: ") + differences.join(S("; "));
    return false;
}

// The cost the step may give each product: its stock value over its
// quantity, as the ledger holds them, when there is stock; or the old one
// when `mayKeep`.
inline void Run::recost(const QList<qint64>& products, bool mayKeep) {
    for (qint64 product : products) {
        DataQuery query(m_dm.acnDB);
        Money value;
        Money quantity;
        if (TdmPublic::ExecQuery(query,
                                 S("SELECT COALESCE(SUM(CostMoney), 0), COALESCE(SUM(CASE WHEN "
                                   "WinFlag < 12 THEN SNumber ELSE 0 END), 0) FROM TabStoreDuct "
                                   "WHERE DuctID = ? AND COALESCE(StrikeFlag, 0) = 0 AND "
                                   "(WinFlag < 12 OR WinFlag IN (22, 23))"),
                                 {product}, 1) &&
            !query.eof()) {
            value = query.money(0);
            quantity = query.money(1);
        }
        const Money old = m_cost[product];
        Money recosted = old;
        if (quantity > Money())
            recosted = value.dividedBy(quantity).value_or(old);
        m_costChoices[product] = {recosted, mayKeep ? old : recosted};
    }
}

inline bool Run::checkInvariants(QString* failure) {
    return LedgerInvariants::hold(m_dm, failure);
}

// What a refused step must leave as it found: the ledger, stock on hand,
// running totals, deliveries, cost prices and audit flags.
inline QStringList Run::ledgerSnapshot() {
    QStringList rows;
    rows << TestRows::column(
        m_dm, S("SELECT CAST(ID AS VARCHAR(20)) || ' ' || CAST(PlaceID AS VARCHAR(20)) || ' ' || "
                "CAST(DuctID AS VARCHAR(20)) || ' ' || CAST(SNumber AS VARCHAR(40)) || ' ' || "
                "CAST(COALESCE(batrefNum, 0) AS VARCHAR(40)) || ' ' || CAST(COALESCE(batrefID, "
                "-1) AS VARCHAR(20)) || ' ' || CAST(COALESCE(StrikeFlag, 0) AS VARCHAR(20)) || "
                "' ' || CAST(COALESCE(BackNum, 0) AS VARCHAR(40)) FROM TabStoreDuct ORDER BY ID"));
    rows << TestRows::column(
        m_dm, S("SELECT CAST(PlaceID AS VARCHAR(20)) || ' ' || CAST(ProductID AS VARCHAR(20)) || "
                "' ' || CAST(SNumber AS VARCHAR(40)) FROM tabStorage ORDER BY PlaceID, ProductID"));
    rows << TestRows::column(
        m_dm, S("SELECT CAST(ProductID AS VARCHAR(20)) || ' ' || CAST(SNumber AS VARCHAR(40)) || "
                "' ' || CAST(CostMoney AS VARCHAR(40)) FROM tabDuctValue ORDER BY ProductID"));
    rows << TestRows::column(
        m_dm, S("SELECT CAST(ID AS VARCHAR(20)) || ' ' || CAST(COALESCE(FetchNum, 0) AS "
                "VARCHAR(40)) FROM TabOutOrderSub ORDER BY ID"));
    rows << TestRows::column(
        m_dm, S("SELECT CAST(ID AS VARCHAR(20)) || ' ' || CAST(COALESCE(CostPrice, 0) AS "
                "VARCHAR(40)) FROM tabProduct ORDER BY ID"));
    rows << TestRows::column(
        m_dm, S("SELECT CAST(ComeInID AS VARCHAR(20)) || ' ' || CAST(COALESCE(AuditFlag, 0) AS "
                "VARCHAR(20)) || ' ' || CAST(COALESCE(StrikeFlag, 0) AS VARCHAR(20)) FROM "
                "tabComeIn ORDER BY ComeInID"));
    rows << TestRows::column(
        m_dm, S("SELECT CAST(SaleID AS VARCHAR(20)) || ' ' || CAST(COALESCE(AuditFlag, 0) AS "
                "VARCHAR(20)) || ' ' || CAST(COALESCE(StrikeFlag, 0) AS VARCHAR(20)) FROM "
                "tabSales ORDER BY SaleID"));
    return rows;
}

} // namespace LedgerModel
