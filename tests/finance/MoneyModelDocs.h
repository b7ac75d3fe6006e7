/*
 * Defines the table of step kinds and the member functions of Run that carry out the money model's
 * steps. A step picks a document from the model (randomDoc) or a random party, drives a window or
 * the document class its window uses, and returns Skipped before anything is written, or else
 * Applied or Refused. Along the way it records what it touched (touchSale, touchGoods, touchParty,
 * touchDoc), so the later checks look only at those rows. It appends a description to m_current
 * and sets m_stepFailure when the outcome contradicts what the step expects. Steps that write
 * setup rows before the step proper refresh m_before with moneySnapshot.
 */
#pragma once

#include "finance/MoneyModelSteps.h"

// The steps of the money model (see MoneyModel.h): each through the
// routines a window runs, the model told what was applied.
namespace MoneyModel {

// The table of step kinds: a new kind of step is one row here and one
// member function.
inline const QList<Run::StepKind>& Run::StepKinds() {
    // Built once, on the first call. Each row gives a name, a weight relative to the other rows,
    // the member function, the mend the kind waits for and whether it is refusedOnly. For example,
    // "new sales bill" at 10 is drawn five times as often as "delete sales bill" at 2.
    static const QList<StepKind> kinds{
        {"new sales bill", 10, &Run::newSaleBill},
        {"new cash sale", 4, &Run::newCashSale},
        {"audit or withdraw sales bill", 4, &Run::auditSaleBill},
        {"edit unreceived sales bill", 3, &Run::editUnreceivedSaleBill},
        {"edit received sales bill", 3, &Run::editReceivedSaleBill, Mend::Settled},
        {"delete sales bill", 2, &Run::deleteSaleBill},
        {"new goods receipt", 8, &Run::newGoodsReceipt},
        {"edit unpaid goods receipt", 2, &Run::editUnpaidGoodsReceipt},
        {"edit paid goods receipt", 2, &Run::editPaidGoodsReceipt, Mend::Settled},
        {"delete goods receipt", 2, &Run::deleteGoodsReceipt},
        {"new sales return", 5, &Run::newSaleReturn},
        {"new purchase return", 3, &Run::newPurchaseReturn},
        {"new receipt", 10, &Run::newReceipt},
        {"receipt spending more than the balance", 2, &Run::newReceiptAboveBalance, Mend::Caps,
         true},
        {"new payment", 8, &Run::newPayment},
        {"payment spending more than the balance", 2, &Run::newPaymentAboveBalance, Mend::Caps,
         true},
        {"change stored receipt", 3, &Run::changeReceipt},
        {"change stored payment", 3, &Run::changePayment},
        {"delete receipt", 2, &Run::deleteReceipt},
        {"delete payment", 2, &Run::deletePayment},
        {"new sales invoice", 4, &Run::newSalesInvoice},
        {"new purchase invoice", 3, &Run::newPurchaseInvoice},
        {"one bill invoiced in two windows in turn", 2, &Run::invoiceTwiceInTurn, Mend::Caps},
        {"delete invoice", 2, &Run::deleteInvoice},
        {"new advance receipt or prepayment", 4, &Run::newAdvance},
        {"lower stored advance or move it to another party", 3, &Run::changeStoredAdvance},
        {"reverse document", 4, &Run::reverse},
        {"reverse sale a waiting return names", 3, &Run::reverseSaleWithWaitingReturn,
         Mend::Returns, true},
        {"save from a window another clerk deleted", 2, &Run::staleSaveAfterDelete, Mend::Stale,
         true},
        {"save from a window another clerk changed", 2, &Run::staleSaveAfterChange, Mend::Stale,
         true},
        {"save a sales bill from a window another clerk changed or deleted", 2,
         &Run::staleSaleBillSave, Mend::Stale, true},
        // Each proves the cap when one clerk is refused.
        {"two clerks receive one bill", 4, &Run::twoClerksReceive, std::nullopt, true},
        {"two clerks pay one goods receipt", 3, &Run::twoClerksPay, std::nullopt, true},
        {"two clerks invoice one bill", 2, &Run::twoClerksInvoice, Mend::Caps, true},
        {"two clerks spend one balance", 2, &Run::twoClerksSpendBalance, Mend::Caps, true},
        {"new transfer", 3, &Run::newTransfer},
        {"two clerks pay out of one account", 3, &Run::twoClerksPayOutOfOneAccount, std::nullopt,
         true},
    };
    // The list is a function-local static, so the returned reference stays valid for the rest of
    // the program.
    return kinds;
}

// ------------------------------------------------------------- generator help

inline Doc* Run::randomDoc(const std::function<bool(const Doc&)>& fits) {
    // Indices are collected rather than pointers. The result points into m_docs, so a caller must
    // read what it needs from it before it appends to or removes from m_docs, which may move the
    // elements.
    QList<int> candidates;
    for (int i = 0; i < int(m_docs.size()); ++i)
        if (fits(m_docs[i]))
            candidates << i;
    // No document fits: every caller turns this into Outcome::Skipped.
    if (candidates.isEmpty())
        return nullptr;
    // Each fitting document is equally likely, since pick draws uniformly below the number of
    // candidates.
    return &m_docs[candidates[pick(int(candidates.size()))]];
}

// The kind is compared as well as the ID, because IDs come from different tables and may coincide
// across kinds. Transfers carry their WholeNo as their ID.
inline Doc* Run::docById(Kind kind, const QString& id) {
    for (Doc& doc : m_docs)
        if (doc.kind == kind && doc.id == id)
            return &doc;
    return nullptr;
}

// After a two-clerk step the model cannot tell which clerk's document was stored. The statement
// reads every stored document of the party, and the ones the model lacks are added. A failed query
// adopts nothing.
inline void Run::adoptStored(Kind kind, const QString& statement, qint64 party) {
    DataQuery q(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(q, statement, {party}, 1))
        return;
    for (; !q.eof(); q.next()) {
        // Documents already known are skipped, so adopting after each two-clerk step never lists
        // one twice.
        if (docById(kind, q.text(0)))
            continue;
        Doc doc;
        doc.kind = kind;
        doc.id = q.text(0);
        doc.number = q.text(1);
        doc.wholeNo = q.text(2);
        doc.party = party;
        m_docs << doc;
        // Only the document is marked here; the calling steps have touched the party themselves.
        m_docsTouched.insert(doc.wholeNo);
    }
}

// The sum of Doc::balance per party, from the model as last read, not from the tables. A party
// with no documents is absent from the map, which spent() and changeStoredAdvance treat as nothing
// held.
inline std::map<qint64, Money> Run::balances() const {
    std::map<qint64, Money> held;
    for (const Doc& doc : m_docs)
        held[doc.party] += doc.balance;
    return held;
}

// Called only after a take-back went through. For example, a document that put 50.00 into a
// balance now holding 30.00 reports that 20.00 of its 50.00 was spent.
inline void Run::expectRefusalIfSpent(const Doc& doc, const std::map<qint64, Money>& held) {
    if (spent(doc, held))
        m_stepFailure = S("%1 was taken back after %2 of its %3 in the balance was spent")
                            .arg(doc.number, (doc.balance - held.at(doc.party)).toString(2),
                                 doc.balance.toString(2));
}

// A fresh controller on the given connection: `make` receives it because the save actions are
// built against the controller that runs them. The result is whether run accepted the action.
inline bool Run::runSave(TdmPublic& dm,
                         const std::function<DocumentAction(DocumentController&)>& make) {
    DocumentController controller(dm);
    return controller.run(make(controller));
}

// The snapshot is taken here, from the row of `table` whose ID is `id`. The caller must open the
// window before the other clerk acts, or the snapshot already holds that clerk's change.
inline std::unique_ptr<DocumentController> Run::openWindow(const QString& table,
                                                           const QString& id) {
    auto controller = std::make_unique<DocumentController>(m_dm);
    controller->setStoredRow([table, id] { return DocumentHeaderRow{table, S("ID"), id}; });
    controller->takeSnapshot();
    return controller;
}

// The action is built on the same controller that holds the snapshot, so save compares against
// what the window loaded.
inline bool Run::saveFromWindow(DocumentController& window,
                                const std::function<DocumentAction(DocumentController&)>& make) {
    window.setSaveAction(make(window));
    return window.save();
}

// The client and place are chosen by item data, as the window lists them. A missing combo box, or
// a client or place it does not list, returns false, and every caller then skips without writing.
inline bool Run::prepareSalesWindow(SalesBillFrame& window, qint64 client) {
    auto* clients = window.findChild<QComboBox*>(S("pedtClnt"));
    auto* places = window.findChild<QComboBox*>(S("dxpedtPlace"));
    if (!clients || !places)
        return false;
    const int c = clients->findData(QString::number(client));
    const int p = places->findData(S("1"));
    if (c < 0 || p < 0)
        return false;
    clients->setCurrentIndex(c);
    places->setCurrentIndex(p);
    // The bank combo box is optional: its first entry is taken only when it exists and lists
    // something.
    if (auto* banks = window.findChild<QComboBox*>(S("pedtBank")); banks && banks->count() > 0)
        banks->setCurrentIndex(0);
    return true;
}

// Prices with cents, so parts and totals carry them.
inline tagSaleSub Run::saleLine(qint64 product, int quantity) const {
    tagSaleSub l;
    l.Ductid = QString::number(product);
    l.ProductNO = S("P%1").arg(product);
    l.ProductName = S("商品%1").arg(product);
    l.CUnit = S("个");
    l.Quantity = Money::fromInt(quantity);
    l.CostPrice = Money::fromInt(5);
    // The price is 700 plus 137 times (product mod 7) cents. Product 30 gives 700 + 137 × 2 = 974
    // cents, 31 gives 1111 and 32 gives 1248, so every price has cents.
    l.Uprice = Money::fromUnits(100 * (700 + 137 * (product % 7)));
    l.Rebate = Money::fromInt(1);
    // Cost and total come from the same helpers the steps use after changing a quantity, so a
    // line's totals always agree with its quantity.
    l.CostMoney = SaleLineCost(l);
    l.TotMoney = SaleLineTotal(l);
    // The batch the model knows for the product, or "-1" when it knows none.
    l.batrefID = m_batch.count(product) ? m_batch.at(product) : S("-1");
    l.cBatch = S("B%1").arg(product);
    l.BatDate = S("2030-12-31");
    l.Pieces = quantity;
    return l;
}

inline tagComeInSub Run::goodsLine(qint64 product, int quantity) const {
    tagComeInSub l;
    l.ProductID = QString::number(product);
    l.ProductNO = S("P%1").arg(product);
    l.ProductName = S("商品%1").arg(product);
    l.CUnit = S("个");
    l.Quantity = quantity;
    // The purchase price is 321 plus 45 times (product mod 5) cents: 3.21 for product 30, 3.66 for
    // 31 and 4.11 for 32. The amount is computed at tax rate 0.
    l.Price = Money::fromUnits(100 * (321 + 45 * (product % 5)));
    l.Money = ComeInLineAmount(l.Price, l.Quantity, 0);
    l.cBatch = S("B%1").arg(product);
    l.ValidDate = S("2030-12-31");
    l.batrefID = S("-1");
    return l;
}

// The loop keeps going after a match, so the last row with that ID (and kind, when named) wins. A
// row found with nothing open still gives -1.
inline int Run::openRowOf(const QList<tagRecDuctMon>& bills, const QString& id,
                          std::optional<int> kind) {
    int row = -1;
    for (int i = 0; i < int(bills.size()); ++i)
        if (bills[i].SaleID == id && (!kind || bills[i].Kind == *kind))
            row = i;
    // Callers treat -1 as "nothing to settle" and give up that clerk or step.
    return row >= 0 && bills[row].open() > Money() ? row : -1;
}

// Only bills with something open are candidates. One or two distinct bills get parts, fewer when
// fewer are open.
inline Money Run::giveParts(ReceiptAllocation& alloc) {
    QList<int> open;
    for (int i = 0; i < int(alloc.bills.size()); ++i)
        if (alloc.bills[i].open() > Money())
            open << i;
    // takeAt removes the chosen index, so the same bill never gets two parts.
    const int count = std::min(int(open.size()), 1 + pick(2));
    for (int n = 0; n < count; ++n) {
        const int bill = open.takeAt(pick(int(open.size())));
        const Money due = alloc.bills[bill].open();
        // The whole of what is open, or some cents of it.
        const Money part =
            chance(60) ? due : std::min(due, cents(std::max<qint64>(1, due.units() / 100)));
        alloc.setBillPart(bill, part);
    }
    // The sum is read back from the allocation, so it is what setBillPart actually kept rather
    // than what was asked.
    return alloc.partsSum();
}

// Every listed bill is touched, not only those given a part, so the checks also cover bills whose
// open amounts the save may have recomputed.
inline void Run::touchBillsOf(const QList<tagRecDuctMon>& bills, bool sales) {
    for (const tagRecDuctMon& bill : bills) {
        if (sales)
            touchSale(bill.SaleID);
        else
            touchGoods(bill.SaleID);
    }
}

// Every sale or goods receipt of the party is touched, whether open or not. This is used for
// offset returns, whose dialog may give parts to any of the client's bills.
inline void Run::touchOpenBills(qint64 party, bool sales) {
    for (const Doc& doc : m_docs)
        if (doc.party == party && (sales ? doc.kind == Kind::SaleBill || doc.kind == Kind::CashSale
                                         : doc.kind == Kind::GoodsReceipt)) {
            if (sales)
                touchSale(doc.id);
            else
                touchGoods(doc.id);
        }
}

// ------------------------------------------------------------ sales bills

inline Outcome Run::newSaleBill() {
    // One or two lines, each of a random product with 1 to 5 units. The same product may appear on
    // both lines.
    const qint64 client = randomClient();
    QList<tagSaleSub> lines;
    const int count = 1 + pick(2);
    for (int i = 0; i < count; ++i)
        lines << saleLine(Products[pick(int(Products.size()))], 1 + pick(5));
    return addSaleBill(client, lines);
}

// The step drives the one sales window kept for the run. NewBill clears what the previous step
// left in it.
inline Outcome Run::addSaleBill(qint64 client, const QList<tagSaleSub>& lines) {
    TfrmSaleBill& window = *m_saleWindow;
    window.NewBill();
    Doc doc;
    doc.kind = Kind::SaleBill;
    doc.party = client;
    // A failure before Save has written nothing, so it is Skipped rather than Refused.
    if (!prepareSalesWindow(window, doc.party))
        return Outcome::Skipped;
    for (const tagSaleSub& line : lines)
        if (!window.AddLine(line))
            return Outcome::Skipped;
    // After a refused save the window is renewed, as after every refused save of a window in these
    // steps, so the next step does not inherit its state.
    if (!window.Save()) {
        renewWindows();
        return Outcome::Refused;
    }
    // The ID, number and serial exist only once the save has assigned them, so they are read after
    // it.
    doc.id = window.document().header.SaleID;
    doc.number = window.document().header.SaleNO;
    doc.wholeNo = window.document().header.WholeNo;
    m_current += S(" (%1 of %2 for client %3)")
                     .arg(doc.number, window.document().header.RecNum.toString(2))
                     .arg(doc.party);
    // Often audited at once, so returns and reversals find it.
    if (chance(50)) {
        // The audit flag is read back from tabSales rather than assumed, so the model holds
        // audited only when the table does: a flag of 1 means audited.
        window.AuditAs(true);
        doc.audited = TestRows::count(m_dm, S("SELECT AuditFlag FROM tabSales WHERE SaleID = ?"),
                                      {doc.id.toLongLong()}) == 1;
    }
    touchSale(doc.id);
    touchParty(doc.party);
    m_docs << doc;
    return Outcome::Applied;
}

// The cash sale window is separate from the sales window. Its bill carries one line.
inline Outcome Run::newCashSale() {
    TfrmCurSaleBill& window = *m_cashWindow;
    window.NewBill();
    Doc doc;
    doc.kind = Kind::CashSale;
    doc.party = randomClient();
    if (!prepareSalesWindow(window, doc.party))
        return Outcome::Skipped;
    if (!window.AddLine(saleLine(Products[pick(int(Products.size()))], 1 + pick(5))))
        return Outcome::Skipped;
    if (!window.Save()) {
        renewWindows();
        return Outcome::Refused;
    }
    doc.id = window.document().header.SaleID;
    doc.number = window.document().header.SaleNO;
    // The serial is read from the table after the save, not from the window's header.
    doc.wholeNo = TestRows::scalar(m_dm, S("SELECT WholeNo FROM tabSales WHERE SaleID = ?"),
                                   {doc.id.toLongLong()})
                      .toString();
    // Whether the save left the cash sale audited is read from the table; no audit is asked for
    // here.
    doc.audited = TestRows::count(m_dm, S("SELECT AuditFlag FROM tabSales WHERE SaleID = ?"),
                                  {doc.id.toLongLong()}) == 1;
    m_current += S(" (%1)").arg(doc.number);
    touchSale(doc.id);
    touchParty(doc.party);
    m_docs << doc;
    return Outcome::Applied;
}

// Reversed bills are left out; audited and unaudited ones are both candidates, and the step flips
// their state.
inline Outcome Run::auditSaleBill() {
    Doc* doc = randomDoc([](const Doc& d) { return d.kind == Kind::SaleBill && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBill& window = *m_saleWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    // Audit when the model has it unaudited, withdraw when audited.
    const bool audit = !doc->audited;
    m_current += S(" (%1 %2)").arg(audit ? S("audit") : S("withdraw"), doc->number);
    window.AuditAs(audit);
    touchSale(doc->id);
    // COALESCE makes a NULL flag count as 0. The step is Refused when the stored flag is not the
    // one asked for, and the model keeps its old state.
    if (TestRows::count(m_dm, S("SELECT COALESCE(AuditFlag, 0) FROM tabSales WHERE SaleID = ?"),
                        {doc->id.toLongLong()}) != (audit ? 1 : 0))
        return Outcome::Refused;
    doc->audited = audit;
    return Outcome::Applied;
}

// A stored bill changed in its window: one line to another quantity. With
// `received` a bill receipts (or invoices) already give parts: a total
// lowered below them must be refused, and the settled flag must follow.
inline Outcome Run::editSaleBill(bool received) {
    // Only unaudited, unreversed sales bills. `received` picks bills that receipt or invoice lines
    // name (a count above 0) or bills that none name.
    Doc* doc = randomDoc([&](const Doc& d) {
        if (d.kind != Kind::SaleBill || d.audited || d.reversed)
            return false;
        const qint64 parts = TestRows::count(
            m_dm,
            S("SELECT (SELECT COUNT(*) FROM tabReceiveSub WHERE SaleID = ?) + (SELECT COUNT(*) "
              "FROM tabInvoiceSub WHERE SaleID = ?)"),
            {d.id.toLongLong(), d.id.toLongLong()});
        return (parts > 0) == received;
    });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBill& window = *m_saleWindow;
    if (!window.LoadBillByID(doc->id))
        return Outcome::Skipped;
    const StoreDuctRecord* record = window.document().lines.row(0);
    if (!record)
        return Outcome::Skipped;
    const Money before = window.document().header.RecNum;
    // What receipts have given the bill, kept only for the step's description.
    const Money given = TestRows::moneyOf(
        m_dm, S("SELECT COALESCE(SUM(ReceiveIt), 0) FROM tabReceiveSub WHERE SaleID = ?"),
        {doc->id.toLongLong()});
    tagSaleSub changed = SaleLineOf(*record);
    // The new quantity is 1 to 6 and may equal the old one. Cost and total are recomputed from it.
    changed.Quantity = Money::fromInt(1 + pick(6));
    changed.CostMoney = SaleLineCost(changed);
    changed.TotMoney = SaleLineTotal(changed);
    if (!window.ChangeLine(0, changed))
        return Outcome::Skipped;
    touchSale(doc->id);
    touchParty(doc->party);
    // The stored total is read whether or not the save went through, so after a refusal the
    // description shows the total left unchanged.
    const bool saved = window.Save();
    const Money after = TestRows::moneyOf(m_dm, S("SELECT RecNum FROM tabSales WHERE SaleID = ?"),
                                          {doc->id.toLongLong()});
    m_current += S(" (%1: %2 -> %3, received %4)")
                     .arg(doc->number, before.toString(2), after.toString(2), given.toString(2));
    if (!saved) {
        renewWindows();
        return Outcome::Refused;
    }
    return Outcome::Applied;
}

// Audited or reversed bills are not deleted; both sales bills and cash sales are.
inline Outcome Run::deleteSaleBill() {
    Doc* doc = randomDoc([](const Doc& d) {
        return (d.kind == Kind::SaleBill || d.kind == Kind::CashSale) && !d.audited && !d.reversed;
    });
    if (!doc)
        return Outcome::Skipped;
    // The window matching the document's kind; both share the SalesBillFrame base used for loading
    // and deleting.
    SalesBillFrame* window = doc->kind == Kind::SaleBill
                                 ? static_cast<SalesBillFrame*>(m_saleWindow.get())
                                 : static_cast<SalesBillFrame*>(m_cashWindow.get());
    if (!window->LoadBillByID(doc->id))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    // DeleteBill reports nothing here: the outcome is judged by whether the tabSales row is still
    // there.
    window->DeleteBill();
    touchSale(doc->id);
    touchParty(doc->party);
    if (TestRows::count(m_dm, S("SELECT COUNT(*) FROM tabSales WHERE SaleID = ?"),
                        {doc->id.toLongLong()}) > 0)
        return Outcome::Refused;
    // Forgotten only when the row is gone, so the model follows the table.
    forget(doc);
    return Outcome::Applied;
}

// ------------------------------------------------------------ goods receipts

inline Outcome Run::newGoodsReceipt() {
    // Goods receipts are made through the document class the receipt window saves with, not a
    // window.
    Doc doc;
    doc.kind = Kind::GoodsReceipt;
    doc.party = randomSupplier();
    StockBillDocument bill(m_dm, ComeInBillKind());
    // The place is set on both sides of clear, so clear sees place 1 and the header still names it
    // afterwards.
    bill.header.PlaceID = S("1");
    bill.clear(QDate::currentDate());
    bill.header.PlaceID = S("1");
    bill.header.SupplyID = QString::number(doc.party);
    // One or two lines of 1 to 9 units each; a line the document refuses skips the step before any
    // save.
    const int lines = 1 + pick(2);
    for (int i = 0; i < lines; ++i)
        if (!bill.addLine(goodsLine(Products[pick(int(Products.size()))], 1 + pick(9))))
            return Outcome::Skipped;
    if (!runSave(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    doc.id = bill.header.ComeInID;
    doc.number = bill.header.ComeInNo;
    doc.wholeNo = bill.header.WholeNo;
    m_current += S(" (%1 of %2 from supplier %3)")
                     .arg(doc.number, bill.header.PayNum.toString(2))
                     .arg(doc.party);
    // Half the receipts are audited at once, so purchase returns and reversals can find one. The
    // model marks the receipt audited only if that save went through.
    if (chance(50))
        doc.audited =
            runSave(m_dm, [&](DocumentController&) { return bill.auditAction(true, {}); });
    touchGoods(doc.id);
    touchParty(doc.party);
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::editGoodsReceipt(bool paid) {
    // Unaudited, unreversed goods receipts, chosen by whether payment lines or purchase invoice
    // lines name them. Purchase invoice lines keep the receipt's ID in their SaleID column.
    Doc* doc = randomDoc([&](const Doc& d) {
        if (d.kind != Kind::GoodsReceipt || d.audited || d.reversed)
            return false;
        const qint64 parts = TestRows::count(
            m_dm,
            S("SELECT (SELECT COUNT(*) FROM tabPaySub WHERE ComeInID = ?) + (SELECT COUNT(*) "
              "FROM tabComeInvoiceSub WHERE SaleID = ?)"),
            {d.id.toLongLong(), d.id.toLongLong()});
        return (parts > 0) == paid;
    });
    if (!doc)
        return Outcome::Skipped;
    StockBillDocument bill(m_dm, ComeInBillKind());
    // A receipt that will not load, or has no lines, is skipped.
    if (!bill.load(BillFind::ById, doc->id) || bill.lines.rows().isEmpty())
        return Outcome::Skipped;
    const Money before = bill.header.PayNum;
    tagComeInSub edited = bill.lineOfRow(0);
    edited.Quantity = 1 + pick(9);
    // The amount is recomputed with the line's own tax rate, as the receipt window does when a
    // quantity changes.
    edited.Money = ComeInLineAmount(edited.Price, edited.Quantity, edited.TaxRate);
    if (!bill.changeLine(0, edited))
        return Outcome::Skipped;
    touchGoods(doc->id);
    touchParty(doc->party);
    const bool saved = runSave(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); });
    m_current +=
        S(" (%1: %2 -> %3)")
            .arg(doc->number, before.toString(2),
                 TestRows::moneyOf(m_dm, S("SELECT PayNum FROM tabComeIn WHERE ComeInID = ?"),
                                   {doc->id.toLongLong()})
                     .toString(2));
    // No window is kept for goods receipts, so a refusal needs no renewal.
    return saved ? Outcome::Applied : Outcome::Refused;
}

inline Outcome Run::deleteGoodsReceipt() {
    // Only unaudited, unreversed goods receipts are deleted.
    Doc* doc = randomDoc(
        [](const Doc& d) { return d.kind == Kind::GoodsReceipt && !d.audited && !d.reversed; });
    if (!doc)
        return Outcome::Skipped;
    StockBillDocument bill(m_dm, ComeInBillKind());
    if (!bill.load(BillFind::ById, doc->id))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    touchGoods(doc->id);
    touchParty(doc->party);
    // The delete action's result decides the outcome; the model forgets the receipt only when it
    // went through.
    if (!runSave(m_dm, [&](DocumentController&) { return bill.deleteAction({}); }))
        return Outcome::Refused;
    forget(doc);
    return Outcome::Applied;
}

// ------------------------------------------------------------ returns

// One unit of an audited sale's first line comes back: the refund in cash,
// into the client's balance, or set off against the client's open bills.
inline Outcome Run::newSaleReturn() {
    // The sale must be audited and not reversed, the state in which a return can draw on it.
    const Doc* sale = randomDoc([](const Doc& d) {
        return (d.kind == Kind::SaleBill || d.kind == Kind::CashSale) && d.audited && !d.reversed;
    });
    if (!sale)
        return Outcome::Skipped;
    TfrmSaleBackBill& window = *m_returnWindow;
    window.NewBill();
    Doc doc;
    doc.kind = Kind::SaleReturn;
    doc.party = sale->party;
    doc.source = sale->id;
    if (!prepareSalesWindow(window, doc.party))
        return Outcome::Skipped;
    // The enum's order maps 0, 1 and 2 to Cash, Balance and Offset.
    doc.refund = Refund(pick(3));
    if (auto* accounts = window.findChild<QComboBox*>(S("pedtDirect"));
        accounts && accounts->count() > 0)
        accounts->setCurrentIndex(0);
    // The offset box is set for an offset refund, cleared otherwise.
    if (auto* box = window.findChild<QCheckBox*>(S("ChkToRec")))
        box->setChecked(doc.refund == Refund::Offset);
    // The balance box is set only when the window has it enabled.
    if (auto* box = window.findChild<QCheckBox*>(S("cboxFinFlag")); box && box->isEnabled())
        box->setChecked(doc.refund == Refund::Balance);
    // The return is drawn from the chosen sale, as the window's draw button would draw it.
    if (!window.document().drawSale(sale->id, sale->number))
        return Outcome::Skipped;
    window.RefreshLines();
    const int rows = int(window.document().lines.rows().size());
    if (rows == 0)
        return Outcome::Skipped;
    for (int row = rows - 1; row > 0; --row)
        window.DeleteLine(row);
    // That line comes back as one unit, with cost and total recomputed for it.
    tagSaleSub one = SaleLineOf(*window.document().lines.row(0));
    one.Quantity = Money::fromInt(1);
    one.CostMoney = SaleLineCost(one);
    one.TotMoney = SaleLineTotal(one);
    if (!window.ChangeLine(0, one))
        return Outcome::Skipped;
    static const char* refunds[] = {"cash", "into the balance", "set off"};
    m_current += S(" (of %1, refund %2)").arg(sale->number, S(refunds[int(doc.refund)]));
    touchParty(doc.party);
    touchSale(sale->id);
    // An offset may give parts to any of the client's bills, so all of them are touched.
    if (doc.refund == Refund::Offset)
        touchOpenBills(doc.party, true);
    // Cleared so the offset dialog of this save starts from nothing accepted.
    m_offsetAccepted = false;
    if (!window.Save()) {
        renewWindows();
        return Outcome::Refused;
    }
    const SaleBackHeader& h = window.document().header;
    doc.id = h.SaleBackID;
    doc.number = h.SaleBackNo;
    doc.wholeNo = h.WholeNo;
    // For an offset, the header's Terminal names the receipt the return wrote, unless it is empty
    // or "-1". That receipt joins the model as a Receipt of the client, so later steps can pick
    // it.
    if (doc.refund == Refund::Offset && h.Terminal != S("-1") && !h.Terminal.isEmpty()) {
        Doc receipt;
        receipt.kind = Kind::Receipt;
        receipt.id = h.Terminal;
        receipt.party = doc.party;
        DataQuery q(m_dm.acnDB);
        // When the receipt row cannot be read, its number and serial stay empty.
        if (TdmPublic::ExecQuery(q, S("SELECT RecNo, WholeNo FROM tabReceive WHERE ID = ?"),
                                 {h.Terminal.toLongLong()}, 1) &&
            !q.eof()) {
            receipt.number = q.text(0);
            receipt.wholeNo = q.text(1);
        }
        // The link lets deleteReceipt clear the return's offset when the receipt goes.
        doc.offsetReceipt = receipt.id;
        m_docs << receipt;
        touchDoc(&m_docs.last());
    }
    // Half the returns are audited at once. Their audited state is read back from tabSaleBack,
    // NULL counting as 0.
    if (chance(50)) {
        window.AuditAs(true);
        doc.audited = TestRows::count(m_dm,
                                      S("SELECT COALESCE(AuditFlag, 0) FROM tabSaleBack WHERE "
                                        "SaleBackID = ?"),
                                      {doc.id.toLongLong()}) == 1;
    }
    // The return is appended after its offset receipt, and touched so its booking is checked.
    m_docs << doc;
    touchDoc(&m_docs.last());
    return Outcome::Applied;
}

// Goods sent back from an audited goods receipt: one unit of each line, the
// refund in cash or into the supplier's balance.
inline Outcome Run::newPurchaseReturn() {
    // Only audited, unreversed goods receipts can be returned from.
    const Doc* receipt = randomDoc(
        [](const Doc& d) { return d.kind == Kind::GoodsReceipt && d.audited && !d.reversed; });
    if (!receipt)
        return Outcome::Skipped;
    Doc doc;
    doc.kind = Kind::PurchaseReturn;
    doc.party = receipt->party;
    doc.source = receipt->id;
    // A purchase return never offsets: the refund goes into cash or into the balance, at even
    // odds.
    doc.refund = chance(50) ? Refund::Balance : Refund::Cash;
    ComeInBackDocument bill(m_dm);
    bill.header.PlaceID = S("1");
    // Place and bank are set on both sides of clear, as in newGoodsReceipt, so clear sees them and
    // the header keeps them.
    bill.BankID = S("1");
    bill.clear(QDate::currentDate());
    bill.BankID = S("1");
    // An empty result from drawReceipt means nothing could be drawn: skipped before any save.
    if (bill.drawReceipt(receipt->id, receipt->number).isEmpty())
        return Outcome::Skipped;
    bill.header.PlaceID = S("1");
    bill.header.SupplyID = QString::number(doc.party);
    // FinFlag is what sends the refund into the supplier's balance instead of cash.
    bill.header.FinFlag = doc.refund == Refund::Balance;
    // Every drawn line goes back as one unit; a line the document will not change stays as drawn.
    for (int row = 0; row < int(bill.lines.rows().size()); ++row) {
        tagComeInSub edited = bill.lineOfRow(row);
        edited.Quantity = 1;
        edited.Money = ComeInLineAmount(edited.Price, 1, edited.TaxRate);
        bill.changeLine(row, edited);
    }
    m_current += S(" (from %1, refund %2)")
                     .arg(receipt->number,
                          doc.refund == Refund::Balance ? S("into the balance") : S("cash"));
    touchParty(doc.party);
    touchGoods(receipt->id);
    if (!runSave(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    doc.id = bill.header.ComeInID;
    doc.number = bill.header.ComeInNo;
    doc.wholeNo = bill.header.WholeNo;
    m_docs << doc;
    touchDoc(&m_docs.last());
    return Outcome::Applied;
}

// ------------------------------------------------------------ receipts, payments

// A receipt of one client: parts to one or two of its bills, the amount as
// they need, its surplus into the balance, or part of them from the balance.
// With `aboveBalance` the balance used is more than the client has: the
// save must be refused.
inline Outcome Run::receiptStep(bool aboveBalance) {
    // A receipt of a random client, started as the receipt window starts one; a client with no
    // bills listed skips the step.
    const qint64 client = randomClient();
    ReceiptDocument r(m_dm);
    if (!r.startNew(QString::number(client), QDate::currentDate()) || r.alloc.bills.isEmpty())
        return Outcome::Skipped;
    // The amount is set far above any bill first, since a part is held to what the receipt has to
    // give. giveParts can then set full parts before the real amount is written.
    r.alloc.amount = Money::fromInt(100000000);
    const Money parts = giveParts(r.alloc);
    if (!(parts > Money()))
        return Outcome::Skipped;
    // The client's balance is the sum of its tabRemain rows.
    const Money held = TestRows::moneyOf(
        m_dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"), {client});
    ReceiptHeader& h = r.header;
    h.BankID = S("1");
    Money amount = parts;
    Money used;
    // Mode 0 receives exactly the parts, mode 1 takes 0.01 to 5.00 more into the balance, and mode
    // 2 pays part of the parts from the balance. aboveBalance always uses mode 2.
    const int mode = aboveBalance ? 2 : pick(3);
    if (mode == 1) {
        h.UserFlag = true;
        amount = parts + cents(500);
    } else if (mode == 2) {
        if (aboveBalance) {
            // Spending above the balance needs parts above held + 0.01. With held 10.00 and parts
            // 15.00, used is 10.00 plus 0.01 to 5.00: always above held, never above the parts.
            if (!(parts > held + Cent))
                return Outcome::Skipped;
            used = held + std::min(parts - held, cents((parts - held).units() / 100));
        } else {
            if (!(held > Money()))
                return Outcome::Skipped;
            // Within the balance, used is at least 0.01 and at most the balance and the parts.
            // With held 3.00 and parts 8.00 it is the smaller of 3.00 and a draw from 0.01 to
            // 8.00.
            used = std::min(held, std::min(parts, cents(parts.units() / 100)));
        }
        h.UsrFlag = true;
        h.AccountRec = used;
        // The cash amount is what the balance does not cover; it is 0 when the balance covers
        // every part.
        amount = parts - used;
    }
    h.TotReceiveIt = amount;
    r.alloc.amount = amount;
    r.alloc.balance = used;
    // Indexed by mode; mode 0 adds nothing to the description.
    static const char* modes[] = {"", ", surplus into the balance", ", from the balance"};
    m_current +=
        S(" (client %1: %2 to bills, amount %3%4%5)")
            .arg(client)
            .arg(parts.toString(2), amount.toString(2), S(modes[mode]),
                 used.isZero() ? QString()
                               : S(" %1 of %2 held").arg(used.toString(2), held.toString(2)));
    touchParty(client);
    touchBillsOf(r.alloc.bills, true);
    // On a refused save the model stays as it was.
    if (!runSave(m_dm, [&](DocumentController& c) { return r.saveAction(c, {}); }))
        return Outcome::Refused;
    // A receipt above the balance that was saved is still recorded in the model, so the model
    // follows the tables while the step reports its failure.
    if (aboveBalance)
        m_stepFailure =
            S("a receipt used %1 of a balance of %2").arg(used.toString(2), held.toString(2));
    Doc doc;
    doc.kind = Kind::Receipt;
    doc.id = r.header.ID;
    doc.number = r.header.RecNo;
    doc.wholeNo = r.header.WholeNo;
    doc.party = client;
    m_docs << doc;
    touchDoc(&m_docs.last());
    return Outcome::Applied;
}

inline Outcome Run::paymentStep(bool aboveBalance) {
    // The payment mirror of receiptStep: a supplier's open goods receipts, its balance and the
    // same three modes.
    const qint64 supplier = randomSupplier();
    PayDocument p(m_dm);
    if (!p.startNew(QString::number(supplier), QDate::currentDate()) || p.bills.bills.isEmpty())
        return Outcome::Skipped;
    // The same far-above amount as in receiptStep, synced into the allocation before any part is
    // given.
    p.header.amount = Money::fromInt(100000000);
    p.syncAmounts();
    const Money parts = giveParts(p.bills);
    if (!(parts > Money()))
        return Outcome::Skipped;
    // The supplier's balance as the payment document reads it.
    const Money held = p.supplierBalance();
    PayHeader& h = p.header;
    h.BankID = S("1");
    Money amount = parts;
    Money used;
    const int mode = aboveBalance ? 2 : pick(3);
    if (mode == 1) {
        h.toBalance = true;
        amount = parts + cents(500);
    } else if (mode == 2) {
        if (aboveBalance) {
            if (!(parts > held + Cent))
                return Outcome::Skipped;
            used = held + std::min(parts - held, cents((parts - held).units() / 100));
        } else {
            if (!(held > Money()))
                return Outcome::Skipped;
            used = std::min(held, std::min(parts, cents(parts.units() / 100)));
        }
        h.useBalance = true;
        h.balanceUsed = used;
        amount = parts - used;
    }
    h.amount = amount;
    // Synced again so the allocation holds the real amount and balance use before the save.
    p.syncAmounts();
    static const char* modes[] = {"", ", surplus into the balance", ", from the balance"};
    m_current +=
        S(" (supplier %1: %2 to bills, amount %3%4%5)")
            .arg(supplier)
            .arg(parts.toString(2), amount.toString(2), S(modes[mode]),
                 used.isZero() ? QString()
                               : S(" %1 of %2 held").arg(used.toString(2), held.toString(2)));
    touchParty(supplier);
    touchBillsOf(p.bills.bills, false);
    // Every listed goods receipt is touched, not only those given a part.
    if (!runSave(m_dm, [&](DocumentController& c) { return p.saveAction(c, {}); }))
        return Outcome::Refused;
    if (aboveBalance)
        m_stepFailure =
            S("a payment used %1 of a balance of %2").arg(used.toString(2), held.toString(2));
    Doc doc;
    doc.kind = Kind::Payment;
    doc.id = p.header.ID;
    doc.number = p.header.PayNo;
    doc.wholeNo = p.header.WholeNo;
    doc.party = supplier;
    m_docs << doc;
    touchDoc(&m_docs.last());
    return Outcome::Applied;
}

// A stored receipt of neither balance box: one bill's part changed, the
// amount following.
inline Outcome Run::changeReceipt() {
    // Any receipt the model knows; the checks after loading narrow it.
    Doc* doc = randomDoc([](const Doc& d) { return d.kind == Kind::Receipt; });
    if (!doc)
        return Outcome::Skipped;
    ReceiptDocument r(m_dm);
    // Offset receipts belong to their returns, and receipts that touch the balance are left alone,
    // so only plain cash receipts are changed.
    if (!r.load(doc->id) || r.isOffset() || r.header.UsrFlag || r.header.UserFlag ||
        r.alloc.bills.isEmpty())
        return Outcome::Skipped;
    // The chosen bill must still have something open, because the new part is drawn from 0.01 up
    // to that.
    const int bill = pick(int(r.alloc.bills.size()));
    const tagRecDuctMon& listed = r.alloc.bills[bill];
    const Money most = listed.open();
    if (!(most > Money()))
        return Outcome::Skipped;
    const Money before = listed.Part;
    // The amount is lifted first so the new part is not held to the old amount. The amount is then
    // set to the new sum of parts, so it follows the change.
    r.alloc.amount = Money::fromInt(100000000);
    r.alloc.setBillPart(bill, cents(most.units() / 100));
    r.header.TotReceiveIt = r.alloc.partsSum();
    r.alloc.amount = r.header.TotReceiveIt;
    m_current += S(" (%1: %2's part %3 -> %4)")
                     .arg(doc->number, listed.SaleNo, before.toString(2),
                          r.alloc.bills[bill].Part.toString(2));
    touchBillsOf(r.alloc.bills, true);
    touchDoc(doc);
    if (!runSave(m_dm, [&](DocumentController& c) { return r.saveAction(c, {}); }))
        return Outcome::Refused;
    return Outcome::Applied;
}

inline Outcome Run::changePayment() {
    // The payment mirror of changeReceipt: only payments that neither use nor feed the balance.
    Doc* doc = randomDoc([](const Doc& d) { return d.kind == Kind::Payment; });
    if (!doc)
        return Outcome::Skipped;
    PayDocument p(m_dm);
    if (!p.loadPayment(doc->id) || p.header.useBalance || p.header.toBalance ||
        p.bills.bills.isEmpty())
        return Outcome::Skipped;
    const int bill = pick(int(p.bills.bills.size()));
    const tagRecDuctMon& listed = p.bills.bills[bill];
    const Money most = listed.open();
    if (!(most > Money()))
        return Outcome::Skipped;
    const Money before = listed.Part;
    // As in paymentStep, the amount is lifted and synced before the part is set, then set to the
    // new sum of parts and synced again.
    p.header.amount = Money::fromInt(100000000);
    p.syncAmounts();
    p.bills.setBillPart(bill, cents(most.units() / 100));
    p.header.amount = p.partsSum();
    p.syncAmounts();
    m_current += S(" (%1: %2's part %3 -> %4)")
                     .arg(doc->number, listed.SaleNo, before.toString(2),
                          p.bills.bills[bill].Part.toString(2));
    touchBillsOf(p.bills.bills, false);
    touchDoc(doc);
    if (!runSave(m_dm, [&](DocumentController& c) { return p.saveAction(c, {}); }))
        return Outcome::Refused;
    return Outcome::Applied;
}

inline Outcome Run::deleteReceipt() {
    // Balances are read before choosing. After the mend, spent documents are candidates too, and
    // their deletion must be refused.
    const std::map<qint64, Money> held = balances();
    Doc* doc =
        randomDoc([&](const Doc& d) { return d.kind == Kind::Receipt && mayTakeBack(d, held); });
    if (!doc)
        return Outcome::Skipped;
    ReceiptDocument r(m_dm);
    if (!r.load(doc->id))
        return Outcome::Skipped;
    // The log says when the receipt is a refund offset, since those are deleted here as well.
    m_current += S(" (%1%2)").arg(doc->number, r.isOffset() ? S(", a refund offset") : QString());
    touchBillsOf(r.alloc.bills, true);
    touchDoc(doc);
    // The outcome is judged by whether the tabReceive row is gone, not by the call.
    r.deleteReceipt();
    if (TestRows::count(m_dm, S("SELECT COUNT(*) FROM tabReceive WHERE ID = ?"),
                        {doc->id.toLongLong()}) > 0)
        return Outcome::Refused;
    // Reached only when the receipt is gone; a spent balance then counts as a failure.
    expectRefusalIfSpent(*doc, held);
    // The return it set off books nothing still; it is touched as it is.
    for (Doc& d : m_docs)
        if (d.kind == Kind::SaleReturn && d.offsetReceipt == doc->id) {
            d.offsetReceipt.clear();
            touchDoc(&d);
        }
    // Forgotten last, because the loop above still reads doc->id.
    forget(doc);
    return Outcome::Applied;
}

inline Outcome Run::deletePayment() {
    // Same choice as deleteReceipt, for payments.
    const std::map<qint64, Money> held = balances();
    Doc* doc =
        randomDoc([&](const Doc& d) { return d.kind == Kind::Payment && mayTakeBack(d, held); });
    if (!doc)
        return Outcome::Skipped;
    PayDocument p(m_dm);
    if (!p.loadPayment(doc->id))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    touchBillsOf(p.bills.bills, false);
    touchDoc(doc);
    // Here the delete call's own result decides the outcome.
    if (!p.deletePayment())
        return Outcome::Refused;
    expectRefusalIfSpent(*doc, held);
    forget(doc);
    return Outcome::Applied;
}

// ------------------------------------------------------------ invoices

// A sales invoice of one client's bill: the whole of it, or one line.
inline Outcome Run::newSalesInvoice() {
    // A sales invoice of a random client, started as its window starts one, over today's dates.
    const qint64 client = randomClient();
    InvoiceDocument inv(m_dm, InvoiceAllocation::Mode::Sales);
    if (!inv.startNew(QString::number(client), QDate::currentDate(), QDate::currentDate()))
        return Outcome::Skipped;
    // Only rows of the Bill kind with something left to invoice are candidates.
    QList<int> bills;
    for (int i = 0; i < int(inv.alloc.bills().size()); ++i)
        if (inv.alloc.bills()[i].Kind == InvoiceAllocation::Bill &&
            inv.alloc.bills()[i].open() > Money())
            bills << i;
    if (bills.isEmpty())
        return Outcome::Skipped;
    const int bill = bills[pick(int(bills.size()))];
    // In 30 cases of 100 one line of the bill is ticked, when it has lines; otherwise the whole
    // document.
    if (chance(30) && !inv.alloc.bills()[bill].lines.isEmpty())
        inv.alloc.tickLine(bill, pick(int(inv.alloc.bills()[bill].lines.size())));
    else
        inv.alloc.tickDocument(bill);
    inv.header.Amount = inv.alloc.amountSum();
    // A tick that adds nothing leaves a zero amount: skipped rather than saved.
    if (!(inv.header.Amount > Money()))
        return Outcome::Skipped;
    m_current +=
        S(" (%1 of %2)").arg(inv.header.Amount.toString(2), inv.alloc.bills()[bill].SaleNo);
    touchBillsOf(inv.alloc.bills(), true);
    if (!runSave(m_dm, [&](DocumentController& c) { return inv.saveAction(c, {}); }))
        return Outcome::Refused;
    Doc doc;
    doc.kind = Kind::SalesInvoice;
    doc.id = inv.header.ID;
    doc.number = inv.header.RecNo;
    doc.wholeNo = inv.header.WholeNo;
    doc.party = client;
    m_docs << doc;
    return Outcome::Applied;
}

inline Outcome Run::newPurchaseInvoice() {
    // The purchase mirror of newSalesInvoice, which may also type a part of a bill.
    const qint64 supplier = randomSupplier();
    InvoiceDocument inv(m_dm, InvoiceAllocation::Mode::Purchase);
    if (!inv.startNew(QString::number(supplier), QDate::currentDate(), QDate::currentDate()))
        return Outcome::Skipped;
    QList<int> bills;
    for (int i = 0; i < int(inv.alloc.bills().size()); ++i)
        if (inv.alloc.bills()[i].Kind == InvoiceAllocation::Bill &&
            inv.alloc.bills()[i].open() > Money())
            bills << i;
    if (bills.isEmpty())
        return Outcome::Skipped;
    const int bill = bills[pick(int(bills.size()))];
    const Money due = inv.alloc.bills()[bill].open();
    // The amount is lifted first so the typed part is not held back, then set to the sum the ticks
    // give.
    inv.alloc.setAmount(Money::fromInt(100000000));
    // In 60 cases of 100 the whole bill; otherwise a part from 0.01 to what is open, typed as
    // text, as a clerk types it.
    if (chance(60))
        inv.alloc.tickDocument(bill);
    else
        inv.alloc.typeDocumentPart(bill, cents(due.units() / 100).toString(2));
    inv.header.Amount = inv.alloc.amountSum();
    inv.alloc.setAmount(inv.header.Amount);
    if (!(inv.header.Amount > Money()))
        return Outcome::Skipped;
    m_current +=
        S(" (%1 of %2)").arg(inv.header.Amount.toString(2), inv.alloc.bills()[bill].SaleNo);
    touchBillsOf(inv.alloc.bills(), false);
    if (!runSave(m_dm, [&](DocumentController& c) { return inv.saveAction(c, {}); }))
        return Outcome::Refused;
    Doc doc;
    doc.kind = Kind::PurchaseInvoice;
    doc.id = inv.header.ID;
    doc.number = inv.header.RecNo;
    doc.wholeNo = inv.header.WholeNo;
    doc.party = supplier;
    m_docs << doc;
    return Outcome::Applied;
}

// Two invoice windows opened on one client's bills, each ticking the whole
// of one bill, saved one after the other: the second must be refused.
inline Outcome Run::invoiceTwiceInTurn() {
    // Both windows are started before either saves, so both list the same open amount.
    const qint64 client = randomClient();
    InvoiceDocument first(m_dm, InvoiceAllocation::Mode::Sales);
    InvoiceDocument second(m_dm, InvoiceAllocation::Mode::Sales);
    const QDate today = QDate::currentDate();
    if (!first.startNew(QString::number(client), today, today) ||
        !second.startNew(QString::number(client), today, today))
        return Outcome::Skipped;
    QList<int> bills;
    for (int i = 0; i < int(first.alloc.bills().size()); ++i)
        if (first.alloc.bills()[i].Kind == InvoiceAllocation::Bill &&
            first.alloc.bills()[i].open() > Money())
            bills << i;
    // The two lists must match row for row, since the same index is ticked in both.
    if (bills.isEmpty() || first.alloc.bills().size() != second.alloc.bills().size())
        return Outcome::Skipped;
    const int bill = bills[pick(int(bills.size()))];
    first.alloc.tickDocument(bill);
    second.alloc.tickDocument(bill);
    first.header.Amount = first.alloc.amountSum();
    second.header.Amount = second.alloc.amountSum();
    m_current +=
        S(" (%1 of %2)").arg(first.header.Amount.toString(2), first.alloc.bills()[bill].SaleNo);
    touchBillsOf(first.alloc.bills(), true);
    int applied = 0;
    // Saved in turn on one connection: each saved invoice joins the model, each refused one is
    // passed over.
    for (InvoiceDocument* inv : {&first, &second}) {
        if (!runSave(m_dm, [&](DocumentController& c) { return inv->saveAction(c, {}); }))
            continue;
        ++applied;
        Doc doc;
        doc.kind = Kind::SalesInvoice;
        doc.id = inv->header.ID;
        doc.number = inv->header.RecNo;
        doc.wholeNo = inv->header.WholeNo;
        doc.party = client;
        m_docs << doc;
    }
    // Both saved means the bill was invoiced twice over. The step is still Applied, so the model
    // keeps both.
    if (applied == 2)
        m_stepFailure =
            S("both windows invoiced the whole of %1").arg(first.alloc.bills()[bill].SaleNo);
    if (applied == 0)
        return Outcome::Refused;
    // The first one's save is the step's; the second's refusal changes nothing.
    m_before = moneySnapshot();
    return Outcome::Applied;
}

inline Outcome Run::deleteInvoice() {
    // Sales and purchase invoices alike; the kind picks the mode the document loads in.
    Doc* doc = randomDoc([](const Doc& d) {
        return d.kind == Kind::SalesInvoice || d.kind == Kind::PurchaseInvoice;
    });
    if (!doc)
        return Outcome::Skipped;
    const bool sales = doc->kind == Kind::SalesInvoice;
    InvoiceDocument inv(m_dm,
                        sales ? InvoiceAllocation::Mode::Sales : InvoiceAllocation::Mode::Purchase);
    if (!inv.load(doc->id))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    touchBillsOf(inv.alloc.bills(), sales);
    // The invoice is deleted for its party, given as its ID in text.
    if (!inv.deleteInvoice(QString::number(doc->party)))
        return Outcome::Refused;
    forget(doc);
    return Outcome::Applied;
}

// ------------------------------------------------------------ advance bills

inline Outcome Run::newAdvance() {
    // Client or supplier at even odds, for 0.01 to 500.00.
    const bool client = chance(50);
    const qint64 party = client ? randomClient() : randomSupplier();
    return addAdvance(client, party, cents(50000));
}

// Advance receipts and prepayments are saved through the same document class in its two kinds.
inline Outcome Run::addAdvance(bool client, qint64 party, Money amount) {
    Doc doc;
    doc.kind = client ? Kind::Advance : Kind::Prepayment;
    doc.party = party;
    RemainDocument bill(m_dm, client ? AdvanceReceiptKind() : PrepaymentKind());
    // A document that cannot be cleared is skipped before anything is written.
    if (!bill.clear(QDate::currentDate()))
        return Outcome::Skipped;
    bill.header.ClientID = QString::number(doc.party);
    // Pay mode "1" and handler "M01" are fixed values every advance carries.
    bill.header.PayModeID = S("1");
    bill.header.ManID = S("M01");
    bill.header.RecNum = amount;
    m_current += S(" (%1 for party %2)").arg(bill.header.RecNum.toString(2)).arg(doc.party);
    touchParty(doc.party);
    if (!runSave(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    // No ID is kept: advances are found again by their number (loadByNo).
    doc.number = bill.header.RemainNo;
    doc.wholeNo = bill.header.WholeNo;
    m_docs << doc;
    touchDoc(&m_docs.last());
    return Outcome::Applied;
}

// A stored advance receipt or prepayment lowered, or moved to the other
// party of its kind, and saved again as its window saves it. What it takes
// back from the party's balance may have been spent since: a change that
// would leave that balance below 0 must be refused.
inline Outcome Run::changeStoredAdvance() {
    // The model's balances, read before anything changes, decide whether the change must be
    // refused.
    const std::map<qint64, Money> held = balances();
    Doc* doc = randomDoc(
        [](const Doc& d) { return d.kind == Kind::Advance || d.kind == Kind::Prepayment; });
    if (!doc)
        return Outcome::Skipped;
    const bool client = doc->kind == Kind::Advance;
    RemainDocument bill(m_dm, client ? AdvanceReceiptKind() : PrepaymentKind());
    if (!bill.loadByNo(doc->number))
        return Outcome::Skipped;
    const Money was = bill.header.RecNum;
    const bool move = chance(50);
    qint64 party = doc->party;
    if (move) {
        const QList<qint64>& parties = client ? Clients : Suppliers;
        // A move goes to the next party of the same list, wrapping round; with two parties, to the
        // other one.
        party = parties[(parties.indexOf(doc->party) + 1) % parties.size()];
        bill.header.ClientID = QString::number(party);
    } else {
        // Lowering needs at least 0.02, so a new amount from 0.01 to was minus 0.01 exists.
        if (!(was > Cent))
            return Outcome::Skipped;
        bill.header.RecNum = cents(was.units() / 100 - 1);
    }
    // A move takes back the whole amount; lowering takes back the difference. For example, with
    // 50.00 lowered to 35.00 and 20.00 held, 15.00 comes back and 5.00 is left: the save must go
    // through. With 10.00 held, -5.00 is left: it must be refused.
    const Money takenBack = move ? was : was - bill.header.RecNum;
    const Money left = (held.count(doc->party) ? held.at(doc->party) : Money()) - takenBack;
    m_current += S(" (%1 of party %2: %3 -> %4 for party %5, leaving %6)")
                     .arg(doc->number)
                     .arg(doc->party)
                     .arg(was.toString(2), bill.header.RecNum.toString(2))
                     .arg(party)
                     .arg(left.toString(2));
    touchDoc(doc);
    touchParty(party);
    // The save goes through a window snapshot of the stored row, as the advance window saves.
    DocumentController window(m_dm);
    window.setStoredRow([&bill] { return bill.storedRow(); });
    window.takeSnapshot();
    // A refusal is wrong only when the party's balance would stay at 0 or above.
    if (!saveFromWindow(window, [&](DocumentController& c) { return bill.saveAction(c, {}); })) {
        if (!left.isNegative())
            m_stepFailure =
                S("%1 was refused although its party keeps %2").arg(doc->number, left.toString(2));
        return Outcome::Refused;
    }
    if (left.isNegative())
        m_stepFailure =
            S("%1 took back %2 of a balance that holds %3")
                .arg(doc->number, takenBack.toString(2), (left + takenBack).toString(2));
    // The model moves the advance to the new party only once the save is stored.
    doc->party = party;
    return Outcome::Applied;
}

// ------------------------------------------------------------ reversals

inline int strikeModeOf(Kind kind) {
    // The strike mode StrikeRules takes for each kind. Kinds given 0 are never reversed by these
    // steps: reverse() leaves them out.
    switch (kind) {
    case Kind::SaleBill:
    case Kind::CashSale:
        return 4;
    case Kind::GoodsReceipt:
        return 3;
    case Kind::SaleReturn:
        return 103;
    case Kind::PurchaseReturn:
        return 101;
    default:
        return 0;
    }
}

inline Outcome Run::reverse() {
    // Until the returns' mend, a sale a waiting return names is left alone.
    const std::map<qint64, Money> held = balances();
    // Not yet reversed, of a reversible kind, and not spent unless the spent mend is in.
    Doc* doc = randomDoc([&](const Doc& d) {
        if (d.reversed || strikeModeOf(d.kind) == 0 || !mayTakeBack(d, held))
            return false;
        if (mended(Mend::Returns))
            return true;
        // Before the returns' mend, a sale named by a return that is neither audited nor reversed
        // is passed over.
        for (const Doc& r : m_docs)
            if (r.kind == Kind::SaleReturn && !r.reversed && !r.audited && r.source == d.id)
                return false;
        return true;
    });
    if (!doc)
        return Outcome::Skipped;
    const int mode = strikeModeOf(doc->kind);
    m_current += S(" (%1)").arg(doc->number);
    touchParty(doc->party);
    touchDoc(doc);
    // Sales and goods receipts are also touched as bills, so their open amounts are checked.
    if (doc->kind == Kind::SaleBill || doc->kind == Kind::CashSale)
        touchSale(doc->id);
    if (doc->kind == Kind::GoodsReceipt)
        touchGoods(doc->id);
    // A non-empty text is the first reason StrikeRules gives against the reversal; the step is
    // then refused and nothing is tried.
    const QString refusal = StrikeRules::FirstRefusal(m_dm, mode, doc->number);
    if (!refusal.isEmpty()) {
        m_current += S(" said: ") + refusal;
        return Outcome::Refused;
    }
    StrikeRules::StrikeInput input;
    input.billNo = doc->number;
    input.date = QDate::currentDate().toString(Qt::ISODate);
    input.manId = S("-1");
    input.remark = S("反冲");
    if (!StrikeRules::DoStrike(m_dm, mode, input))
        return Outcome::Refused;
    // Reached only when the reversal went through, so a spent balance is a failure.
    expectRefusalIfSpent(*doc, held);
    doc->reversed = true;
    return Outcome::Applied;
}

// A sale one of whose lines a waiting return takes back: its reversal must
// be refused.
inline Outcome Run::reverseSaleWithWaitingReturn() {
    // Only sales that a waiting return names: the counterpart of what reverse() avoids before the
    // returns' mend.
    Doc* doc = randomDoc([&](const Doc& d) {
        if (d.reversed || (d.kind != Kind::SaleBill && d.kind != Kind::CashSale))
            return false;
        for (const Doc& r : m_docs)
            if (r.kind == Kind::SaleReturn && !r.reversed && !r.audited && r.source == d.id)
                return true;
        return false;
    });
    if (!doc)
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    touchParty(doc->party);
    touchSale(doc->id);
    // Mode 4 is what strikeModeOf gives both sales kinds.
    const QString refusal = StrikeRules::FirstRefusal(m_dm, 4, doc->number);
    if (!refusal.isEmpty()) {
        m_current += S(" said: ") + refusal;
        return Outcome::Refused;
    }
    // Member order is bill number, date, handler, remark: the same values reverse() sets one by
    // one.
    StrikeRules::StrikeInput input{doc->number, QDate::currentDate().toString(Qt::ISODate), S("-1"),
                                   S("反冲")};
    if (!StrikeRules::DoStrike(m_dm, 4, input))
        return Outcome::Refused;
    doc->reversed = true;
    // The reversal went through, so the model marks the sale reversed and the step fails.
    m_stepFailure = S("sale %1 was reversed while a return of it waits").arg(doc->number);
    return Outcome::Applied;
}

// ------------------------------------------------------------ stale windows

inline bool Run::loadClerkDocument(TdmPublic& dm, const Doc& doc, ClerkDocument& out) {
    // The document is loaded on `dm`, each clerk on its own connection. The lambdas refer to the
    // object that `owner` keeps alive, so `out` must outlive every call of them.
    if (doc.kind == Kind::Receipt) {
        auto r = std::make_unique<ReceiptDocument>(dm);
        // A refund offset is saved by the return it sets off, not in this window.
        if (!r->load(doc.id) || r->isOffset())
            return false;
        // The reference is taken before the pointer is moved into `owner`. Moving the unique_ptr
        // does not move the object, so the reference stays valid.
        ReceiptDocument& d = *r;
        out.table = S("tabReceive");
        out.remark = &d.header.Remark;
        out.touch = [this, &d] { touchBillsOf(d.alloc.bills, true); };
        out.save = [&d](DocumentController& c) { return d.saveAction(c, {}); };
        out.remove = [&d] { return d.deleteReceipt(); };
        // A shared_ptr<void> made from a unique_ptr keeps that object's deleter, so the receipt is
        // destroyed as a receipt.
        out.owner = std::move(r);
        return true;
    }
    if (doc.kind == Kind::Payment) {
        auto p = std::make_unique<PayDocument>(dm);
        if (!p->loadPayment(doc.id))
            return false;
        PayDocument& d = *p;
        out.table = S("tabPay");
        out.remark = &d.header.Remark;
        out.touch = [this, &d] { touchBillsOf(d.bills.bills, false); };
        out.save = [&d](DocumentController& c) { return d.saveAction(c, {}); };
        out.remove = [&d] { return d.deletePayment(); };
        out.owner = std::move(p);
        return true;
    }
    // Advances, bills, returns and transfers have no clerk copy here.
    if (doc.kind != Kind::SalesInvoice && doc.kind != Kind::PurchaseInvoice)
        return false;
    const bool sales = doc.kind == Kind::SalesInvoice;
    auto i = std::make_unique<InvoiceDocument>(dm, sales ? InvoiceAllocation::Mode::Sales
                                                         : InvoiceAllocation::Mode::Purchase);
    if (!i->load(doc.id))
        return false;
    InvoiceDocument& d = *i;
    out.table = sales ? S("tabInvoice") : S("tabComeInvoice");
    out.remark = &d.header.Remark;
    out.touch = [this, &d, sales] { touchBillsOf(d.alloc.bills(), sales); };
    out.save = [&d](DocumentController& c) { return d.saveAction(c, {}); };
    // The party is captured by value, as text, because `doc` may be forgotten before the delete
    // runs.
    out.remove = [&d, party = QString::number(doc.party)] { return d.deleteInvoice(party); };
    out.owner = std::move(i);
    return true;
}

// Exactly the kinds loadClerkDocument can load.
inline bool Run::isMoneyDocument(const Doc& d) {
    return d.kind == Kind::Receipt || d.kind == Kind::Payment || d.kind == Kind::SalesInvoice ||
           d.kind == Kind::PurchaseInvoice;
}

// A receipt, payment or invoice open in clerk A's window; clerk B deletes it
// (or, below, changes it); A changes the remark and saves: refused.
inline Outcome Run::staleSaveAfterDelete() {
    // Clerk B's delete is no step of its own: it keeps clear of a spent balance.
    const std::map<qint64, Money> held = balances();
    // Only documents whose balance is not spent, so clerk B's delete can go through.
    Doc* doc = randomDoc([&](const Doc& d) { return isMoneyDocument(d) && !spent(d, held); });
    if (!doc)
        return Outcome::Skipped;
    ClerkDocument a;
    ClerkDocument b;
    // Clerk A loads on the run's connection, clerk B on m_other. Either load failing skips the
    // step.
    if (!loadClerkDocument(m_dm, *doc, a) || !loadClerkDocument(m_other, *doc, b))
        return Outcome::Skipped;
    // A's bills are touched as A loaded them, before B changes anything.
    a.touch();
    const auto windowA = openWindow(a.table, doc->id);
    // If B cannot delete, nothing has changed and the step is skipped.
    if (!b.remove())
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    // Clerk B's delete is done: A's save is the step.
    const QString number = doc->number;
    // The number is copied first, because forget may remove the document.
    forget(doc);
    *a.remark = S("A 改 %1").arg(m_steps);
    // The snapshot is retaken after B's delete, so a refused save by A is compared with the tables
    // as B left them.
    m_before = moneySnapshot();
    if (!saveFromWindow(*windowA, a.save))
        return Outcome::Refused;
    m_stepFailure =
        S("%1, deleted by another clerk, was saved again from a stale window").arg(number);
    return Outcome::Applied;
}

inline Outcome Run::staleSaveAfterChange() {
    // Any receipt, payment or invoice; B's change is a remark, which leaves balances as they were.
    Doc* doc = randomDoc([](const Doc& d) { return isMoneyDocument(d); });
    if (!doc)
        return Outcome::Skipped;
    ClerkDocument a;
    ClerkDocument b;
    if (!loadClerkDocument(m_dm, *doc, a) || !loadClerkDocument(m_other, *doc, b))
        return Outcome::Skipped;
    a.touch();
    const auto windowA = openWindow(a.table, doc->id);
    const QString remarkB = S("B 改 %1").arg(m_steps);
    *b.remark = remarkB;
    // If B's save fails, nothing has changed and the step is skipped.
    if (!runSave(m_other, b.save))
        return Outcome::Skipped;
    m_current += S(" (%1)").arg(doc->number);
    touchDoc(doc);
    *a.remark = S("A 改 %1").arg(m_steps);
    // The tables as B left them, so a refused save by A must leave B's change in place.
    m_before = moneySnapshot();
    const bool saved = saveFromWindow(*windowA, a.save);
    // The stored remark is read after A's attempt. After a refusal it must still be B's.
    const QString stored =
        TestRows::scalar(m_dm, S("SELECT Remark FROM ") + a.table + S(" WHERE ID = ?"),
                         {doc->id.toLongLong()})
            .toString();
    if (saved)
        m_stepFailure =
            S("%1, changed by another clerk, was saved again from a stale window").arg(doc->number);
    else if (stored != remarkB)
        m_stepFailure = S("a refused stale save of %1 left the remark %2").arg(doc->number, stored);
    return saved ? Outcome::Applied : Outcome::Refused;
}

// A sales bill open in clerk A's window; clerk B changes or deletes it; A
// changes a line and saves: refused.
inline Outcome Run::staleSaleBillSave() {
    // Only unaudited, unreversed bills that no receipt or invoice names, so B's delete or change
    // is not refused for parts.
    Doc* doc = randomDoc([&](const Doc& d) {
        return d.kind == Kind::SaleBill && !d.audited && !d.reversed &&
               TestRows::count(m_dm,
                               S("SELECT (SELECT COUNT(*) FROM tabReceiveSub WHERE SaleID = ?) + "
                                 "(SELECT COUNT(*) FROM tabInvoiceSub WHERE SaleID = ?)"),
                               {d.id.toLongLong(), d.id.toLongLong()}) == 0;
    });
    if (!doc)
        return Outcome::Skipped;
    TfrmSaleBill& window = *m_saleWindow;
    // A's window is the run's sales window, loaded before B acts and left holding the bill as it
    // was.
    if (!window.LoadBillByID(doc->id) || !window.document().lines.row(0))
        return Outcome::Skipped;
    SaleBillDocument b(m_other);
    if (!b.loadById(doc->id))
        return Outcome::Skipped;
    // B deletes or changes the remark, at even odds; if B's save fails, nothing has changed and
    // the step is skipped.
    const bool deletes = chance(50);
    bool done = false;
    if (deletes) {
        done = runSave(m_other, [&](DocumentController&) { return b.deleteAction({}); });
    } else {
        b.header.Remark = S("B 改 %1").arg(m_steps);
        done = runSave(m_other, [&](DocumentController& c) { return b.saveAction(c, {}); });
    }
    if (!done)
        return Outcome::Skipped;
    m_current += S(" (%1 %2)").arg(doc->number, deletes ? S("deleted") : S("changed"));
    touchSale(doc->id);
    touchParty(doc->party);
    // Copied before forget, which may remove the document.
    const QString number = doc->number;
    if (deletes)
        forget(doc);
    // The tables as B left them, for comparing after A's refusal.
    m_before = moneySnapshot();
    // The line as A's window loaded it, one unit more, so the window has a change to save.
    tagSaleSub changed = SaleLineOf(*window.document().lines.row(0));
    changed.Quantity = changed.Quantity + Money::fromInt(1);
    changed.CostMoney = SaleLineCost(changed);
    changed.TotMoney = SaleLineTotal(changed);
    if (!window.ChangeLine(0, changed))
        return Outcome::Skipped;
    if (!window.Save()) {
        renewWindows();
        return Outcome::Refused;
    }
    m_stepFailure = S("sales bill %1, %2 by another clerk, was saved again from a stale window")
                        .arg(number, deletes ? S("deleted") : S("changed"));
    return Outcome::Applied;
}

// ------------------------------------------------------------ two clerks

inline Outcome Run::twoClerks(const std::function<bool(TdmPublic&, Clerk&, int)>& make,
                              int* applied) {
    *applied = 0;
    // Each clerk lists the bills, gives its document a number of its own
    // (the same number would turn the second away before its parts are
    // weighed) and saves as its window does.
    const auto list = [&](TdmPublic& dm, Clerk& clerk, int which) {
        // For example, if both clerks drew the same next number, the second's becomes that number
        // with "-2". The cap, not the number check, then decides between them.
        if (!make(dm, clerk, which))
            return false;
        if (which == 1)
            *clerk.number += S("-2");
        return true;
    };
    // Runs the clerk's save action on its own controller, as the window's save button does.
    const auto save = [](Clerk& clerk) {
        return clerk.controller->run(clerk.rules->saveAction(*clerk.controller, {}));
    };
    std::array<bool, 2> saved{false, false};
    std::array<QStringList, 2> said;
    // On PostgreSQL the clerks truly overlap, each on a connection OverlappingSaves gives it.
    if (m_dm.acnDB.backend() == Backend::PostgreSQL) {
        // A clerk that could not list its part now: no step.
        for (int which : {0, 1}) {
            // Dry runs on the run's connection whose documents are thrown away: a clerk that
            // cannot list skips the step before any transaction opens.
            Clerk probe;
            if (!make(m_dm, probe, which))
                return Outcome::Skipped;
        }
        // The second clerk saves while the first one's transaction is open
        // and waits inside it, then the first commits.
        const auto clerk = [&](int which) -> OverlappingSaves::Clerk {
            return [&, which](TdmPublic& own) {
                Clerk c;
                return list(own, c, which) && save(c);
            };
        };
        const auto outcomes = OverlappingSaves::run(m_dm, clerk(0), clerk(1));
        for (int which : {0, 1}) {
            // Any failure OverlappingSaves reports for a clerk becomes the step's failure.
            if (!outcomes[which].failure.isEmpty())
                m_stepFailure = S("clerk %1: %2").arg(which + 1).arg(outcomes[which].failure);
            saved[which] = outcomes[which].saved;
            said[which] = outcomes[which].said;
        }
    } else {
        // SQLite writes one transaction at a time: both clerks list before
        // either saves, then the second saves after the first.
        std::array<Clerk, 2> clerks;
        // The first clerk lists on the run's connection, the second on m_other, both before either
        // saves.
        if (!list(m_dm, clerks[0], 0) || !list(m_other, clerks[1], 1))
            return Outcome::Skipped;
        for (int which : {0, 1}) {
            // Only the prompt texts added during this clerk's save are kept: those after the count
            // taken before it.
            const qsizetype before = m_prompt->texts().size();
            saved[which] = save(clerks[which]);
            said[which] = m_prompt->texts().mid(before);
        }
    }
    m_current += S(" [first clerk %1%2; second clerk %3%4]")
                     .arg(saved[0] ? S("saved") : S("refused"),
                          said[0].isEmpty() ? QString() : S(": ") + said[0].join(S(" | ")),
                          saved[1] ? S("saved") : S("refused"),
                          said[1].isEmpty() ? QString() : S(": ") + said[1].join(S(" | ")));
    // A refusal for a duplicate number means the clerks were not weighed by the cap at all, so the
    // step fails.
    for (int which : {0, 1})
        for (const QString& text : said[which])
            if (!saved[which] && (text == ReceiptText::Duplicate || text == PayText::Duplicate ||
                                  text == InvoiceText::Duplicate))
                m_stepFailure = S("clerk %1 was turned away for its number, not by the cap: %2")
                                    .arg(which + 1)
                                    .arg(text);
    *applied = int(saved[0]) + int(saved[1]);
    // One saved and the other refused: the cap refused the step, and the
    // money tables hold what the one saved.
    m_partlyApplied = *applied == 1;
    // Applied only when both saved; one saved is Refused, with the partial save flagged.
    return *applied == 2 ? Outcome::Applied : Outcome::Refused;
}

// Two clerks each receive the whole of what one bill has open.
inline Outcome Run::twoClerksReceive() {
    // An unreversed sales bill; audited or not, it may have something open.
    const Doc* sale =
        randomDoc([](const Doc& d) { return d.kind == Kind::SaleBill && !d.reversed; });
    if (!sale)
        return Outcome::Skipped;
    // Copied so the clerks' lambdas never read through the document pointer.
    const qint64 client = sale->party;
    const QString saleId = sale->id;
    const QString saleNo = sale->number;
    const auto make = [&](TdmPublic& dm, Clerk& clerk, int) {
        auto r = std::make_unique<ReceiptDocument>(dm);
        if (!r->startNew(QString::number(client), QDate::currentDate()))
            return false;
        // The bill may be settled already, or may not be listed: the clerk then cannot list and
        // the step is skipped.
        const int bill = openRowOf(r->alloc.bills, saleId);
        if (bill < 0)
            return false;
        // Each clerk receives the whole of what its listing shows open, from account 1.
        const Money part = r->alloc.bills[bill].open();
        r->header.BankID = S("1");
        r->header.TotReceiveIt = part;
        r->alloc.amount = part;
        r->alloc.setBillPart(bill, part);
        clerk.number = &r->header.RecNo;
        clerk.controller = std::make_unique<DocumentController>(dm);
        clerk.rules = std::move(r);
        return true;
    };
    int applied = 0;
    touchParty(client);
    touchSale(saleId);
    m_current += S(" (%1)").arg(saleNo);
    const Outcome outcome = twoClerks(make, &applied);
    if (applied == 2)
        m_stepFailure = S("both clerks received the whole of %1").arg(saleNo);
    // The model adopts whichever of the two receipts were stored.
    adoptStored(Kind::Receipt, S("SELECT ID, RecNo, WholeNo FROM tabReceive WHERE ClientID = ?"),
                client);
    return outcome;
}

// Two clerks each pay the whole of what one goods receipt has open.
inline Outcome Run::twoClerksPay() {
    // The payment mirror of twoClerksReceive.
    const Doc* bill =
        randomDoc([](const Doc& d) { return d.kind == Kind::GoodsReceipt && !d.reversed; });
    if (!bill)
        return Outcome::Skipped;
    const qint64 supplier = bill->party;
    const QString billId = bill->id;
    const QString billNo = bill->number;
    const auto make = [&](TdmPublic& dm, Clerk& clerk, int) {
        auto p = std::make_unique<PayDocument>(dm);
        if (!p->startNew(QString::number(supplier), QDate::currentDate()))
            return false;
        // A goods receipt with nothing open, or not listed, makes the clerk unable to list.
        const int row = openRowOf(p->bills.bills, billId);
        if (row < 0)
            return false;
        const Money part = p->bills.bills[row].open();
        p->header.BankID = S("1");
        p->header.amount = part;
        p->syncAmounts();
        p->bills.setBillPart(row, part);
        clerk.number = &p->header.PayNo;
        clerk.controller = std::make_unique<DocumentController>(dm);
        clerk.rules = std::move(p);
        return true;
    };
    int applied = 0;
    touchParty(supplier);
    touchGoods(billId);
    m_current += S(" (%1)").arg(billNo);
    const Outcome outcome = twoClerks(make, &applied);
    if (applied == 2)
        m_stepFailure = S("both clerks paid the whole of %1").arg(billNo);
    // The payments stored for the supplier, whichever clerk saved them.
    adoptStored(Kind::Payment, S("SELECT ID, PayNo, WholeNo FROM tabPay WHERE SupplyID = ?"),
                supplier);
    return outcome;
}

inline Outcome Run::twoClerksInvoice() {
    // The invoice mirror: each clerk ticks the whole of one bill.
    const Doc* sale =
        randomDoc([](const Doc& d) { return d.kind == Kind::SaleBill && !d.reversed; });
    if (!sale)
        return Outcome::Skipped;
    const qint64 client = sale->party;
    const QString saleId = sale->id;
    const QString saleNo = sale->number;
    const auto make = [&](TdmPublic& dm, Clerk& clerk, int) {
        auto inv = std::make_unique<InvoiceDocument>(dm, InvoiceAllocation::Mode::Sales);
        const QDate today = QDate::currentDate();
        if (!inv->startNew(QString::number(client), today, today))
            return false;
        // Only the Bill row of the sale is taken, not a line row.
        const int bill = openRowOf(inv->alloc.bills(), saleId, InvoiceAllocation::Bill);
        if (bill < 0)
            return false;
        inv->alloc.tickDocument(bill);
        inv->header.Amount = inv->alloc.amountSum();
        clerk.number = &inv->header.RecNo;
        clerk.controller = std::make_unique<DocumentController>(dm);
        clerk.rules = std::move(inv);
        return true;
    };
    int applied = 0;
    touchParty(client);
    touchSale(saleId);
    m_current += S(" (%1)").arg(saleNo);
    const Outcome outcome = twoClerks(make, &applied);
    if (applied == 2)
        m_stepFailure = S("both clerks invoiced the whole of %1").arg(saleNo);
    // The invoices stored for the client, whichever clerk saved them.
    adoptStored(Kind::SalesInvoice,
                S("SELECT ID, RecNo, WholeNo FROM tabInvoice WHERE ClientID = ?"), client);
    return outcome;
}

// The same tabRemain sum receiptStep reads as the client's balance.
inline Money Run::clientBalance(qint64 client) {
    return TestRows::moneyOf(
        m_dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"), {client});
}

// A receipt is started only to list the bills as the receipt window lists them, with their open
// amounts; it is never saved.
inline bool Run::listOpenSales(qint64 client, OpenBills* open, Money* sum) {
    ReceiptDocument r(m_dm);
    open->clear();
    *sum = Money();
    // The list and sum are cleared first, so a false result leaves them empty.
    if (!r.startNew(QString::number(client), QDate::currentDate()))
        return false;
    for (const Doc& d : m_docs) {
        // Only sales bills the model knows for the client that are not reversed; cash sales are
        // left out.
        const int bill = d.kind == Kind::SaleBill && d.party == client && !d.reversed
                             ? openRowOf(r.alloc.bills, d.id)
                             : -1;
        if (bill >= 0) {
            open->append({d.id, r.alloc.bills[bill].open()});
            *sum += open->last().second;
        }
    }
    return true;
}

// Every failure path sets m_stepFailure through `unmade` and returns false.
inline bool Run::prepareOverspend(qint64 client, Money* held, OpenBills* open) {
    const auto unmade = [&](const char* what) {
        m_stepFailure =
            S("client %1 could not be given %2 for the clerks").arg(client).arg(S(what));
        return false;
    };
    *held = clientBalance(client);
    if (!(*held > Money())) {
        // A client with no balance first gets an advance of 0.01 to 500.00.
        if (addAdvance(true, client, cents(50000)) != Outcome::Applied)
            return unmade("a balance");
        *held = clientBalance(client);
    }
    // Two open bills at least, together more than the balance: then two
    // clerks with bills of their own can each ask for part of the balance
    // and together for more than it holds.
    Money openSum;
    // The bills are listed again on each pass. The loop ends once two bills are open and their sum
    // exceeds the balance.
    for (int made = 0;
         listOpenSales(client, open, &openSum) && (open->size() < 2 || !(openSum > *held));
         ++made) {
        const qint64 product = Products[pick(int(Products.size()))];
        // The shortfall, when positive, is covered by one new bill. For example, with 100.00 held,
        // 30.00 open and a one-unit total of 10.00, 70.00 is short, so 7 + 1 to 5 units, 80.00 to
        // 120.00, are sold.
        const qint64 shortBy = (*held - openSum).units();
        const int quantity =
            shortBy < 0 ? 1 + pick(5)
                        : int(shortBy / saleLine(product, 1).TotMoney.units()) + 1 + pick(5);
        // At most two bills are added; still short on the third pass means failure.
        if (made == 2 || addSaleBill(client, {saleLine(product, quantity)}) != Outcome::Applied)
            return unmade("open bills");
    }
    // Reached also when listOpenSales fails, which leaves `open` empty and so reports the failure.
    return open->size() >= 2 || unmade("open bills");
}

// Two clerks each settle bills of one client from its balance, each clerk
// bills of its own and each within the balance, together more than it
// holds: one of them must be refused.
inline Outcome Run::twoClerksSpendBalance() {
    const qint64 client = randomClient();
    touchParty(client);
    Money held;
    OpenBills open;
    // prepareOverspend has already said why, and what it wrote is in the tables, so this is
    // Refused, not Skipped.
    if (!prepareOverspend(client, &held, &open))
        return Outcome::Refused;
    std::array<OpenBills, 2> own;
    std::array<Money, 2> reach; // what each clerk could take: its bills' open sum
    // Bills go to the clerks in random order, alternating. With three bills the first clerk gets
    // two.
    for (int n = 0; !open.isEmpty(); ++n) {
        own[n % 2] << open.takeAt(pick(int(open.size())));
        reach[n % 2] += own[n % 2].last().second;
    }
    // A clerk can never spend more than the balance, whatever its bills hold.
    for (Money& r : reach)
        r = std::min(r, held);
    // Each clerk's spend within the balance and its bills, the two together
    // above the balance (the reaches allow it: one reaches the whole
    // balance, or both together reach all the bills, more than it).
    const auto between = [&](Money low, Money high) {
        // A whole-cent amount from low to high. If high is below low, pick gets a bound of 0 or
        // less and returns 0, giving low.
        return low + Money::fromUnits(100 * pick(int((high - low).units() / 100) + 1));
    };
    std::array<Money, 2> spends;
    // The first spend leaves room for the second to carry the sum past the balance. For example,
    // with 100.00 held and reaches 80.00 and 60.00, the first spends 40.01 to 80.00; at 50.00, the
    // second spends 50.01 to 60.00.
    spends[0] = between(std::max(Cent, held - reach[1] + Cent), reach[0]);
    spends[1] = between(held - spends[0] + Cent, reach[1]);
    m_current += S(" (client %1, %2 held; the clerks spend %3 and %4)")
                     .arg(client)
                     .arg(held.toString(2), spends[0].toString(2), spends[1].toString(2));
    // The draws are checked: each spend within the balance, the two above it together.
    if (spends[0] > held || spends[1] > held || !(spends[0] + spends[1] > held)) {
        m_stepFailure = S("the clerks' spends do not overrun the balance together");
        return Outcome::Refused;
    }
    const auto make = [&](TdmPublic& dm, Clerk& clerk, int which) {
        auto r = std::make_unique<ReceiptDocument>(dm);
        if (!r->startNew(QString::number(client), QDate::currentDate()))
            return false;
        // Its bills' parts, in turn until the spend is met.
        QList<std::pair<int, Money>> parts;
        Money left = spends[which];
        for (const auto& [saleId, due] : own[which]) {
            // Each clerk lists on its own connection. A bill missing, or with a different open
            // amount from the preparation's, means the clerk cannot list.
            const int bill = openRowOf(r->alloc.bills, saleId);
            if (bill < 0 || r->alloc.bills[bill].open() != due)
                return false;
            // Parts fill the spend bill by bill. A spend of 50.00 over bills with 30.00 and 40.00
            // open gives 30.00 and 20.00.
            if (left > Money())
                parts.append({bill, std::min(left, due)});
            left -= std::min(left, due);
        }
        // The clerk's bills cannot hold its spend.
        if (left > Money())
            return false;
        r->header.BankID = S("1");
        // The whole receipt is paid from the balance: no cash, AccountRec the spend.
        r->header.UsrFlag = true;
        r->header.AccountRec = spends[which];
        r->header.TotReceiveIt = Money();
        r->alloc.amount = Money();
        // The balance first: a part is held to what the receipt has to give.
        r->alloc.balance = spends[which];
        for (const auto& [bill, part] : parts)
            r->alloc.setBillPart(bill, part);
        // A part that was held back shows here as a shortfall.
        if (r->alloc.partsSum() != spends[which])
            return false;
        clerk.number = &r->header.RecNo;
        clerk.controller = std::make_unique<DocumentController>(dm);
        clerk.rules = std::move(r);
        return true;
    };
    int applied = 0;
    for (const auto& bills : own)
        for (const auto& bill : bills)
            touchSale(bill.first);
    const Outcome outcome = twoClerks(make, &applied);
    if (outcome == Outcome::Skipped) {
        // Not skipped: what was made for the clerks is in the tables.
        m_stepFailure = S("the clerks could not list the bills they were given");
        return Outcome::Refused;
    }
    // Exactly one clerk must save: both or neither is a failure.
    if (applied == 2)
        m_stepFailure = S("both clerks spent from client %1's balance of %2: %3 and %4")
                            .arg(client)
                            .arg(held.toString(2), spends[0].toString(2), spends[1].toString(2));
    else if (applied == 0)
        m_stepFailure =
            S("neither clerk spent from client %1's balance, each within it").arg(client);
    // The receipts stored for the client, whichever clerk saved them.
    adoptStored(Kind::Receipt, S("SELECT ID, RecNo, WholeNo FROM tabReceive WHERE ClientID = ?"),
                client);
    return outcome;
}

// ------------------------------------------------------------ accounts

inline Money Run::accountBalance(const QString& account) {
    // An account's balance is the sum of its TabMoney journal rows.
    return TestRows::moneyOf(m_dm,
                             S("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney WHERE BankID = ?"),
                             {account.toLongLong()});
}

// Saved through the transfer document, as its window saves it.
inline Outcome Run::addTransfer(const QString& from, const QString& to, Money amount) {
    InOutBankDocument bill(m_dm);
    bill.clear(QDate::currentDate());
    bill.header.OutBankID = from;
    bill.header.InBankID = to;
    bill.header.InOutSum = amount;
    if (!runSave(m_dm, [&](DocumentController& c) { return bill.saveAction(c, {}); }))
        return Outcome::Refused;
    Doc doc;
    doc.kind = Kind::Transfer;
    doc.number = bill.header.InOutNo;
    doc.wholeNo = bill.header.WholeNo;
    // A transfer is known by its serial, which also serves as its ID.
    doc.id = doc.wholeNo;
    m_docs << doc;
    // A transfer is no party's.
    m_docsTouched.insert(doc.wholeNo);
    return Outcome::Applied;
}

// Money moved between the cash account and the bank account, now and then
// more than the paying account holds (refused, nothing written).
inline Outcome Run::newTransfer() {
    // In 60 cases of 100 from cash into the drained account, otherwise back out of it.
    const bool toBank = chance(60);
    const QString from = toBank ? S("1") : Drained;
    const QString to = toBank ? Drained : S("1");
    const Money held = accountBalance(from);
    const bool above = chance(15);
    // Capped at 100000 cents, 1000.00, so transfers stay small whatever the account holds.
    const qint64 heldCents = std::min<qint64>(held.units() / 100, 100000);
    if (!above && heldCents < 1)
        return Outcome::Skipped;
    // Above: the balance plus 0.01 to 10.00. Within: 0.01 up to the balance less a cent; with 5.00
    // held, 0.01 to 4.99, and with 0.01 held, cents gets a bound of at least 1 and gives 0.01.
    const Money amount = above ? held + cents(1000) : cents(heldCents - 1);
    m_current += S(" (%1 of %2 from account %3)").arg(amount.toString(2), held.toString(2), from);
    const Outcome outcome = addTransfer(from, to, amount);
    if (above && outcome == Outcome::Applied)
        m_stepFailure = S("a transfer of %1 from account %2 holding %3 was saved")
                            .arg(amount.toString(2), from, held.toString(2));
    // The whole record of prompt texts is added to the failure, to show why the save was refused.
    if (!above && outcome != Outcome::Applied)
        m_stepFailure =
            S("a transfer within the balance was refused: ") + m_prompt->texts().join(S(" | "));
    return outcome;
}

inline std::unique_ptr<SaleBackDocument> Run::cashReturn(TdmPublic& dm, const Doc& sale,
                                                         const QString& account) {
    // A return built directly on the document class, on the connection it is given, with its
    // refund drawn from `account`.
    auto back = std::make_unique<SaleBackDocument>(dm);
    back->clear(QDate::currentDate());
    back->header.ClientID = QString::number(sale.party);
    back->header.PlaceID = S("1");
    back->header.BankID = account;
    // Null when the sale cannot be drawn or gives no lines.
    if (!back->drawSale(sale.id, sale.number) || back->lines.rowCount() == 0)
        return {};
    // One unit of the first line, as the return window changes it.
    StoreDuctRecord one = *back->lines.row(0);
    tagSaleSub line = SaleLineOf(one);
    line.Quantity = Money::fromInt(1);
    line.CostMoney = SaleLineCost(line);
    line.TotMoney = SaleLineTotal(line);
    // The stored record gets the unit count and the recomputed money of the one-unit line, and
    // becomes the return's only line.
    one.Snumber = 1;
    one.costMoney = line.CostMoney;
    one.TotMoney = line.TotMoney;
    back->lines.assign({one});
    return back;
}

// Two clerks pay out of the bank account at once, each by a transfer or by
// the cash refund of a sales return, each within what it holds and the two
// together above it: one of them must be refused for the account.
inline Outcome Run::twoClerksPayOutOfOneAccount() {
    // A sale with two units left to take back on its first line, for refunds.
    const Doc* sale = randomDoc([](const Doc& d) {
        // The same audited, unreversed sales the return step draws from.
        return (d.kind == Kind::SaleBill || d.kind == Kind::CashSale) && d.audited && !d.reversed;
    });
    std::optional<Doc> source;
    Money refundOfOne;
    if (sale) {
        // A return of two units is checked. When no checked line is marked red and its refund is
        // above 0, both clerks can refund one unit each.
        const std::unique_ptr<SaleBackDocument> probe = cashReturn(m_dm, *sale, Drained);
        if (probe) {
            StoreDuctRecord two = *probe->lines.row(0);
            two.Snumber = 2;
            probe->lines.assign({two});
            bool above = false;
            for (const SaleBackCheckLine& line : probe->checkLines(nullptr))
                above = above || line.red;
            if (!above && probe->refund() > Money()) {
                source = *sale;
                // The refund of one unit is read from a fresh one-unit return, not halved from the
                // probe.
                refundOfOne = cashReturn(m_dm, *sale, Drained)->refund();
            }
        }
    }
    std::array<bool, 2> refunds{false, false};
    std::array<Money, 2> amounts;
    for (int which : {0, 1}) {
        // A clerk refunds only when a sale was found, at even odds; otherwise it transfers 0.01 to
        // 50.00.
        refunds[which] = source && chance(50);
        amounts[which] = refunds[which] ? refundOfOne : cents(5000);
    }
    // What the account is to hold: each payment within it, both above it.
    const Money larger = std::max(amounts[0], amounts[1]);
    const Money smaller = std::min(amounts[0], amounts[1]);
    // The account will hold the larger payment plus 0.00 up to the smaller less a cent. With 30.00
    // and 20.00, it holds 30.00 to 49.99: each fits, both do not.
    const Money held = larger + Money::fromUnits(100 * pick(int(smaller.units() / 100)));
    const Money now = accountBalance(Drained);
    // The drained account is brought to that amount by a transfer in either direction, itself
    // stored in the model.
    if (now != held &&
        (now < held ? addTransfer(S("1"), Drained, held - now)
                    : addTransfer(Drained, S("1"), now - held)) != Outcome::Applied) {
        m_stepFailure = S("the bank account could not be brought to %1").arg(held.toString(2));
        return Outcome::Refused;
    }
    static const char* kinds[] = {"a transfer", "a cash refund"};
    m_current += S(" (%1 held; %2 of %3, then %4 of %5)")
                     .arg(held.toString(2), S(kinds[int(refunds[0])]), amounts[0].toString(2),
                          S(kinds[int(refunds[1])]), amounts[1].toString(2));
    // Each clerk's document gets a number of its own, so the stored rows can be found by number
    // afterwards.
    const std::array<QString, 2> numbers{S("ZZ-%1-A").arg(m_steps), S("ZZ-%1-B").arg(m_steps)};
    // The clerk's action, made on its own connection; null when it cannot be.
    struct Payer {
        std::unique_ptr<InOutBankDocument> transfer;
        std::unique_ptr<SaleBackDocument> back;
        std::unique_ptr<DocumentController> controller;
        DocumentAction action;
    };
    // Each clerk's document and action are built on `dm`, its own connection.
    const auto make = [&](TdmPublic& dm, int which, Payer& p) {
        p.controller = std::make_unique<DocumentController>(dm);
        if (refunds[which]) {
            p.back = cashReturn(dm, *source, Drained);
            if (!p.back)
                return false;
            p.back->header.SaleBackNo = numbers[which];
            SaleBackDocument* back = p.back.get();
            // A refund's save checks that checkLines reports nothing.
            p.action = back->saveAction(*p.controller,
                                        [back] { return back->checkLines(nullptr).isEmpty(); }, {});
        } else {
            p.transfer = std::make_unique<InOutBankDocument>(dm);
            p.transfer->clear(QDate::currentDate());
            p.transfer->header.InOutNo = numbers[which];
            p.transfer->header.OutBankID = Drained;
            p.transfer->header.InBankID = S("1");
            p.transfer->header.InOutSum = amounts[which];
            p.action = p.transfer->saveAction(*p.controller, {});
        }
        return true;
    };
    std::array<bool, 2> saved{false, false};
    std::array<QStringList, 2> said;
    if (m_dm.acnDB.backend() == Backend::PostgreSQL) {
        // Both write the journal after they read the account: held there,
        // the first waits with its transaction open while the second saves.
        const auto clerk = [&](int which) -> OverlappingSaves::Clerk {
            return [&, which](TdmPublic& own) {
                Payer p;
                return make(own, which, p) && p.controller->run(p.action);
            };
        };
        // TabMoney is named as the table the overlap is held on.
        const auto outcomes = OverlappingSaves::run(m_dm, clerk(0), clerk(1), S("TabMoney"));
        for (int which : {0, 1}) {
            if (!outcomes[which].failure.isEmpty())
                m_stepFailure = S("clerk %1: %2").arg(which + 1).arg(outcomes[which].failure);
            saved[which] = outcomes[which].saved;
            said[which] = outcomes[which].said;
        }
    } else {
        // SQLite writes one transaction at a time: both clerks pass their
        // checks before either saves, then the second saves after the first.
        std::array<Payer, 2> payers;
        std::array<bool, 2> passed{false, false};
        for (int which : {0, 1}) {
            // The first clerk works on the run's connection, the second on m_other. A clerk that
            // cannot be made fails the step, because the account has already been changed.
            if (!make(which == 0 ? m_dm : m_other, which, payers[which])) {
                m_stepFailure = S("clerk %1 could not make its payment").arg(which + 1);
                return Outcome::Refused;
            }
            // Both checks run before either save, as two open windows check.
            passed[which] = payers[which].action.check();
        }
        for (int which : {0, 1}) {
            const qsizetype before = m_prompt->texts().size();
            if (passed[which]) {
                // The check a clerk passed earlier is swapped for one that always passes, so run
                // does not check again after the other clerk saved. A refusal must then come from
                // the save's own work on the account.
                payers[which].action.check = [] { return true; };
                saved[which] = payers[which].controller->run(payers[which].action);
            }
            said[which] = m_prompt->texts().mid(before);
        }
    }
    m_current += S(" [first clerk %1%2; second clerk %3%4]")
                     .arg(saved[0] ? S("saved") : S("refused"),
                          said[0].isEmpty() ? QString() : S(": ") + said[0].join(S(" | ")),
                          saved[1] ? S("saved") : S("refused"),
                          said[1].isEmpty() ? QString() : S(": ") + said[1].join(S(" | ")));
    const int applied = int(saved[0]) + int(saved[1]);
    if (applied == 2)
        m_stepFailure = S("both clerks paid out of the bank account holding %1: %2 and %3")
                            .arg(held.toString(2), amounts[0].toString(2), amounts[1].toString(2));
    else if (applied == 0)
        m_stepFailure = S("neither clerk paid out of the bank account, each within it");
    // A refund refused for the account says the short text with the bank prefix and the
    // stopped-save text; a transfer says the transfer's short text.
    for (int which : {0, 1}) {
        const QString shortText =
            refunds[which] ? S("银行") + SaleBackText::Short + SaleBackText::CheckStoppedSave
                           : InOutBankText::Short;
        // With exactly one saved, the refused clerk must have said that text, or it was refused
        // for another reason.
        if (applied == 1 && !saved[which] && !said[which].contains(shortText))
            m_stepFailure = S("clerk %1 was refused, not for the account: %2")
                                .arg(which + 1)
                                .arg(said[which].join(S(" | ")));
    }
    // The model learns what was stored.
    for (int which : {0, 1}) {
        // Only stored documents join the model. A refund's ID and serial are looked up by its
        // number and stay empty when not found.
        if (!saved[which])
            continue;
        Doc doc;
        if (refunds[which]) {
            doc.kind = Kind::SaleReturn;
            doc.refund = Refund::Cash;
            doc.party = source->party;
            doc.source = source->id;
            touchSale(source->id);
            DataQuery q(m_dm.acnDB);
            if (TdmPublic::ExecQuery(
                    q, S("SELECT SaleBackID, WholeNo FROM tabSaleBack WHERE SaleBackNo = ?"),
                    {numbers[which]}, 1) &&
                !q.eof()) {
                doc.id = q.text(0);
                doc.wholeNo = q.text(1);
            }
        } else {
            doc.kind = Kind::Transfer;
            // A transfer's serial is looked up by its number and serves as its ID.
            doc.wholeNo = TestRows::scalar(m_dm,
                                           S("SELECT WholeNo FROM tabInOutBank WHERE "
                                             "InOutNo = ?"),
                                           {numbers[which]})
                              .toString();
            doc.id = doc.wholeNo;
        }
        doc.number = numbers[which];
        m_docs << doc;
        // A transfer has no party, so only its serial is marked; a refund is touched with its
        // client.
        if (doc.kind == Kind::Transfer)
            m_docsTouched.insert(doc.wholeNo);
        else
            touchDoc(&m_docs.last());
    }
    // With one clerk saved, the money tables hold that clerk's save although the step is Refused.
    m_partlyApplied = applied == 1;
    return applied == 2 ? Outcome::Applied : Outcome::Refused;
}

} // namespace MoneyModel
