/*
 * Runs a randomized test of the money bookkeeping, driving the finance and sales windows against a
 * shared database connection. Run::setUp clears every table a step writes, seeds products,
 * clients, suppliers, a cash and a bank account and one audited goods-in. It also installs a
 * dialog interceptor, opens the windows and records the first money snapshot. Run::step picks a
 * weighted step kind, resets the per-step state, runs it and logs the result. The checks follow: a
 * refused step must leave the snapshot unchanged, checkTouched verifies each bill, document and
 * party the step noted, and checkTotals compares the cash and balance rows with the modeled
 * documents. m_before carries the snapshot from one step to the next; tearDown drops the child
 * windows before the main one and removes the interceptor.
 */
#pragma once

#include "core/documents/ComeInLine.h"
#include "core/ledger/LedgerFixture.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/shell/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/MoneyModel.h"
#include "masterdata/MasterdataWindows.h"
#include "sales/SalesWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

// The generator's set-up, its step loop and the checks after each step
// (see MoneyModel.h); the steps are in MoneyModelDocs.h.
namespace MoneyModel {

// The tolerance checkBill uses: a bill's settled or invoiced flag must be set exactly when its
// total and the summed parts differ by less than this amount.
inline const Money Cent = Money::fromUnits(100);

// ------------------------------------------------------------------ set-up

inline bool Run::setUp(QString* failure) {
    // Every set-up failure returns through this, so the message always ends with the last error
    // text of qryCom1, even when the failing call used another query.
    auto fail = [&](const QString& what) {
        *failure = what + S(": ") + m_dm.qryCom1.lastErrorText();
        return false;
    };
    // Prompts are recorded rather than shown; answering Yes by default lets the stock bill's save
    // and audit go through their confirmations.
    m_prompt = std::make_unique<RecordingPrompt>();
    m_prompt->setDefault(PromptAnswer::Yes);
    // Every table a step writes into: a run starts from nothing, whatever
    // an earlier run (another seed) left.
    if (!TestRows::clearTables(
            m_dm,
            {"tabSales",           "tabSaleSub",       "TabStoreDuct",     "tabStorage",
             "tabComeIn",          "tabComeInSub",     "tabComeInBack",    "TabComeInBackSub",
             "tabSaleBack",        "tabSaleBackSub",   "tabReceive",       "tabReceiveSub",
             "TabDuctReceive",     "tabPay",           "tabPaySub",        "tabInvoice",
             "tabInvoiceSub",      "TabInvoiceDuct",   "tabComeInvoice",   "tabComeInvoiceSub",
             "TabComeInvoiceDuct", "TabMoney",         "tabRemain",        "tabUsrRemain",
             "TabStrike",          "TabOperRecord",    "TabInvoiceManage", "tabProduct",
             "tabDuctValue",       "tabMonthQuantity", "TabStoreCost",     "TabOutOrder",
             "TabOutOrderSub",     "tabInOutBank"}))
        return fail(S("clearing the tables"));
    // One product per entry of Products, named from its ID; the later UPDATE overrides the sell
    // price of every product row with 10.
    for (qint64 product : Products)
        if (!LedgerFixture::addProduct(m_dm, int(product), S("商品%1").arg(product), 1.0,
                                       Money::fromInt(5)))
            return fail(S("adding a product"));
    m_dm.ExecSql(S("UPDATE tabProduct SET SellPrice = 10"));
    // Clients left by an earlier run are removed so the inserts below do not collide; rows with ID
    // 1 and 2 are kept.
    m_dm.ExecSql(S("DELETE FROM tabClient WHERE ID > 2"));
    // Clients get CSFlag 0 and a credit degree of 100000000, so credit limits should not refuse a
    // sale; every party starts with AccountRec 0, which checkParty compares against its balance
    // rows.
    for (qint64 client : Clients)
        if (!m_dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                            "CreditDegree, ClGrdID, AccountRec) VALUES (?, ?, ?, 0, 100000000, "
                            "'A', 0)"),
                          {client, S("C%1").arg(client), S("客户%1").arg(client)}))
            return fail(S("adding a client"));
    for (qint64 supplier : Suppliers)
        if (!m_dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                            "AccountRec) VALUES (?, ?, ?, 1, 0)"),
                          {supplier, S("S%1").arg(supplier), S("供应商%1").arg(supplier)}))
            return fail(S("adding a supplier"));
    // The cash account with ID 1 is only added when missing, whereas the Drained account below is
    // always deleted and inserted again.
    if (TestRows::count(m_dm, S("SELECT COUNT(*) FROM tabBank WHERE ID = 1")) == 0 &&
        !m_dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金')")))
        return fail(S("adding the cash account"));
    if (!m_dm.ExecSql(S("DELETE FROM tabBank WHERE ID = ?"), {Drained.toLongLong()}) ||
        !m_dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (?, '银行')"),
                      {Drained.toLongLong()}))
        return fail(S("adding the bank account"));
    // Cash enough for every refund and payment.
    m_openingCash = Money::fromInt(100000000);
    // The opening cash is booked on account 1 with WholeNo 0; checkTotals starts its expected cash
    // sum from m_openingCash, so this row is the only cash not tied to a modeled document.
    if (!m_dm.ExecSql(S("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag, "
                        "WholeNo) VALUES (1, ?, '期初', ?, 0, 0)"),
                      {QDate::currentDate(), m_openingCash.toVariant()}))
        return fail(S("putting cash into the account"));
    // Goods enough for every sale: one goods-in of each product, which is no
    // supplier's bill, audited; every sold line draws on its batch.
    {
        // PlaceID is assigned both before and after clear(), so the header keeps place 1 whatever
        // clear() does to it.
        StockBillDocument stock(m_dm, InStoreBillKind());
        stock.header.PlaceID = S("1");
        stock.clear(QDate::currentDate());
        stock.header.PlaceID = S("1");
        // Each product is stocked with quantity 1000000 on one line, so sales are never short of
        // goods.
        for (qint64 product : Products)
            if (!stock.addLine(goodsLine(product, 1000000)))
                return fail(S("adding the stock"));
        // The audit only runs when the save succeeded, because of the short-circuit; the failure
        // text adds every recorded prompt, joined with "|".
        if (!runSave(m_dm, [&](DocumentController& c) { return stock.saveAction(c, {}); }) ||
            !runSave(m_dm, [&](DocumentController&) { return stock.auditAction(true, {}); }))
            return fail(S("saving the stock") + S(" ") + m_prompt->texts().join(S("|")));
        // m_batch maps each product ID to its stock line ID, which the sold lines later draw on.
        for (const StoreDuctRecord& r : stock.lines.records())
            m_batch[r.Ductid.toLongLong()] = r.ID;
    }
    // Every modal dialog opened during the run comes here: the charge-receive dialog ticks each
    // top-level bill in the tree's order and saves, while any other dialog is rejected without
    // being shown.
    ModalRunner::setInterceptor([this](QDialog& dialog) {
        if (auto* offset = qobject_cast<TfrmChargeReceive*>(&dialog)) {
            // The refund set off against the client's bills in their order.
            SettlementTree* tree = offset->tree();
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                tree->clickTick(tree->billItem(i));
            offset->Save();
            // Whether the set-off dialog accepted is kept in m_offsetAccepted for the step that
            // opened it to read.
            m_offsetAccepted = offset->result() == QDialog::Accepted;
            return offset->result();
        }
        return int(QDialog::Rejected);
    });
    // The data folder, window registrations and display formats are prepared before the main
    // window is built and shown.
    if (!SeedDataFolder(AppFolder()))
        return fail(S("seeding the data folder"));
    RegisterMasterdataWindows();
    RegisterSalesWindows();
    RegisterFinanceWindows();
    LoadDisplayFormats();
    m_main = std::make_unique<TfrmMain>();
    m_main->FormShow();
    // PowerList is replaced with exactly these codes after FormShow.
    m_main->PowerList = {S("402"), S("406"), S("407"), S("408"), S("418")};
    // The three bill windows are created after the main window is shown.
    renewWindows();
    if (!m_other.acnDB.open(m_params))
        return fail(S("opening the second clerk's connection"));
    m_receivables = std::make_unique<ReceivablesProbe>();
    m_payables = std::make_unique<PayablesProbe>();
    // The baseline for step's first comparison; step replaces it after each step that passes.
    m_before = moneySnapshot();
    return true;
}

// Owned windows and probes go first, then the main window closes all its children before it is
// destroyed.
inline void Run::tearDown() {
    m_saleWindow.reset();
    m_cashWindow.reset();
    m_returnWindow.reset();
    m_receivables.reset();
    m_payables.reset();
    if (m_main) {
        m_main->CloseAllChild(true);
        m_main.reset();
    }
    // The interceptor captures this Run, so it is removed before the Run can go away; the prompt
    // is dropped last.
    ModalRunner::setInterceptor({});
    m_prompt.reset();
}

// Each call replaces all three bill windows with new ones, destroying the previous ones through
// their unique_ptr, each sized 1100 by 600 and shown.
inline void Run::renewWindows() {
    m_saleWindow = std::make_unique<TfrmSaleBill>();
    m_saleWindow->resize(1100, 600);
    m_saleWindow->show();
    m_cashWindow = std::make_unique<TfrmCurSaleBill>();
    m_cashWindow->resize(1100, 600);
    m_cashWindow->show();
    m_returnWindow = std::make_unique<TfrmSaleBackBill>();
    m_returnWindow->resize(1100, 600);
    m_returnWindow->show();
}

// ------------------------------------------------------------------ the step

// SALES_MODEL_SKIP names kinds (comma-separated) to leave out.
inline int weightOf(const Run::StepKind& kind) {
    // Read once per process, as the list is static; empty items between commas are dropped.
    static const QStringList skipped =
        qEnvironmentVariable("SALES_MODEL_SKIP").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A kind that awaits something has weight 0, and so is never picked, until mended() holds for
    // it.
    if (kind.awaits && !mended(*kind.awaits))
        return 0;
    return skipped.contains(QString::fromUtf8(kind.name)) ? 0 : kind.weight;
}

// Names of the kinds with a positive weight, in StepKinds order.
inline QStringList Run::activeKinds() {
    QStringList names;
    for (const StepKind& kind : StepKinds())
        if (weightOf(kind) > 0)
            names << QString::fromUtf8(kind.name);
    return names;
}

inline bool Run::ran(const QString& kind) const {
    return ranIn(m_outcomes, kind);
}

// The pair is (applied, refused); a refusedOnly kind counts as run once refused at least once, any
// other kind once applied at least once, and a name not in StepKinds never counts.
inline bool Run::ranIn(const QMap<QString, QPair<int, int>>& outcomes, const QString& kind) {
    for (const StepKind& k : StepKinds())
        if (QString::fromUtf8(k.name) == kind)
            return k.refusedOnly ? outcomes.value(kind).second > 0 : outcomes.value(kind).first > 0;
    return false;
}

// Up to 20 draws are made while the chosen kind skips; each draw is a fresh weighted pick over the
// same total.
inline bool Run::step(QString* failure) {
    int total = 0;
    for (const StepKind& kind : StepKinds())
        total += weightOf(kind);
    Outcome outcome = Outcome::Skipped;
    const StepKind* chosen = nullptr;
    for (int attempt = 0; attempt < 20 && outcome == Outcome::Skipped; ++attempt) {
        int roll = pick(total);
        // The roll walks the cumulative weights: with weights 3, 0 and 5 (total 8) and roll 4, the
        // first kind fails (4 < 3 is false, roll becomes 1), the second fails (1 < 0), and the
        // third is chosen (1 < 5).
        for (const StepKind& kind : StepKinds()) {
            const int weight = weightOf(kind);
            if (roll < weight) {
                chosen = &kind;
                break;
            }
            roll -= weight;
        }
        m_current = QString::fromUtf8(chosen->name);
        // All per-step state is reset before each attempt, so a skipped attempt leaves nothing
        // that the checks of the next one would see.
        m_prompt->clear();
        m_prompt->setDefault(PromptAnswer::Yes);
        m_stepFailure.clear();
        m_partlyApplied = false;
        m_parties.clear();
        m_sales.clear();
        m_goods.clear();
        m_docsTouched.clear();
        outcome = (this->*(chosen->run))();
    }
    // m_steps counts every call, including one where all 20 attempts skipped; that case tallies
    // nothing and runs no checks.
    ++m_steps;
    if (outcome == Outcome::Skipped)
        return true;
    QPair<int, int>& tally = m_outcomes[QString::fromUtf8(chosen->name)];
    (outcome == Outcome::Applied ? tally.first : tally.second) += 1;
    const QString said = m_prompt->texts().join(S(" | "));
    m_log << S("%1: %2 (%3)%4")
                 .arg(m_steps)
                 .arg(m_current, outcome == Outcome::Applied ? S("applied") : S("refused"),
                      said.isEmpty() ? QString() : S(" said: ") + said);
    static const bool trace = qEnvironmentVariableIsSet("SALES_MODEL_TRACE");
    if (trace)
        std::fprintf(stderr, "%s\n", qPrintable(m_log.last()));
    // Only the last 12 log lines are kept.
    if (m_log.size() > 12)
        m_log.removeFirst();
    // The snapshot is taken even when the step reported a failure, but that failure is returned
    // first and m_before stays unchanged.
    const QStringList after = moneySnapshot();
    if (!m_stepFailure.isEmpty()) {
        *failure = m_stepFailure;
        return false;
    }
    // A refused step that did not set m_partlyApplied must leave every snapshot line as it was;
    // the message lists each changed line by position as "before -> after".
    if (outcome == Outcome::Refused && !m_partlyApplied && after != m_before) {
        QStringList changed;
        for (int i = 0; i < after.size(); ++i)
            if (after[i] != m_before.value(i))
                changed << m_before.value(i) + S(" -> ") + after[i];
        *failure = S("a refused step changed the money tables: ") + changed.join(S("; "));
        return false;
    }
    // The baseline only advances once the refusal check has passed; the touched checks then run
    // before the totals.
    m_before = after;
    return checkTouched(failure) && checkTotals(failure);
}

// ------------------------------------------------------------------ checks

inline bool Run::readBooking(Doc& doc, QString* failure) {
    // Derives what one document should book, cash into TabMoney and balance into tabRemain, from
    // its own header row; a missing row leaves both at zero, and only a failed query is an error.
    Money cash;
    Money balance;
    DataQuery q(m_dm.acnDB);
    bool ok = true;
    switch (doc.kind) {
    case Kind::Receipt:
        ok = TdmPublic::ExecQuery(q,
                                  S("SELECT TypeFlag, TotReceiveIt, ReceiveIt, UsrFlag, "
                                    "AccountRec, UserFlag FROM tabReceive WHERE ID = ?"),
                                  {doc.id.toLongLong()}, 1);
        // A receipt with TypeFlag 1 books nothing; with UserFlag 1 only ReceiveIt is cash and the
        // surplus goes to balance, e.g. total 120 and parts 100 book cash 100 and balance 20, and
        // UsrFlag 1 then takes AccountRec off the balance.
        if (ok && !q.eof() && q.integer(0) != 1) {
            const Money total = q.money(1);
            const Money parts = q.money(2);
            const bool surplus = q.integer(5) == 1;
            cash = surplus ? parts : total;
            if (surplus && total > parts)
                balance += total - parts;
            if (q.integer(3) == 1)
                balance -= q.money(4);
        }
        break;
    case Kind::Payment:
        ok = TdmPublic::ExecQuery(q,
                                  S("SELECT TotPayIt, PayIt, UsrFlag, AccountRec, Userflag FROM "
                                    "tabPay WHERE ID = ?"),
                                  {doc.id.toLongLong()}, 1);
        // A payment follows the receipt's rule with the cash negated, since money leaves the
        // account.
        if (ok && !q.eof()) {
            const Money total = q.money(0);
            const Money parts = q.money(1);
            const bool surplus = q.integer(4) == 1;
            cash = -(surplus ? parts : total);
            if (surplus && total > parts)
                balance += total - parts;
            if (q.integer(2) == 1)
                balance -= q.money(3);
        }
        break;
    case Kind::SaleReturn:
        ok = TdmPublic::ExecQuery(q,
                                  S("SELECT RecNum, SndFlag, COALESCE(StrikeFlag, 0) FROM "
                                    "tabSaleBack WHERE SaleBackID = ?"),
                                  {doc.id.toLongLong()}, 1);
        // Set off against receivables (StrikeFlag 1) or reversed: no money.
        if (ok && !q.eof() && !doc.reversed && q.integer(2) == 0) {
            // SndFlag 1 books the return's amount as balance; otherwise its amount leaves as cash.
            if (q.integer(1) == 1)
                balance = q.money(0);
            else
                cash = -q.money(0);
        }
        break;
    case Kind::PurchaseReturn:
        ok = TdmPublic::ExecQuery(q,
                                  S("SELECT RecNum, COALESCE(SndFlag, 0) FROM tabComeInBack "
                                    "WHERE ComeInBackID = ?"),
                                  {doc.id.toLongLong()}, 1);
        // RecNum is taken as an absolute value, so cash or balance come in positive whatever its
        // sign.
        if (ok && !q.eof() && !doc.reversed) {
            if (q.integer(1) == 1)
                balance = q.money(0).abs();
            else
                cash = q.money(0).abs();
        }
        break;
    case Kind::Advance:
    case Kind::Prepayment:
        // Advances and prepayments are found by serial (WholeNo) in tabUsrRemain, not by document
        // ID, and book only balance.
        ok = TdmPublic::ExecQuery(q, S("SELECT RecNum FROM tabUsrRemain WHERE WholeNo = ?"),
                                  {doc.wholeNo.toLongLong()}, 1);
        if (ok && !q.eof())
            balance = q.money(0);
        break;
    default:
        break;
    }
    if (!ok) {
        *failure = S("reading document %1 failed").arg(doc.number);
        return false;
    }
    // The booking is stored on the document, where checkParty and checkTotals read it.
    doc.cash = cash;
    doc.balance = balance;
    return true;
}

// The serial and party are marked touched before the removal, so the next checks verify that no
// rows still stand for the document; doc must point into m_docs and dangles afterwards.
inline void Run::forget(Doc* doc) {
    m_docsTouched.insert(doc->wholeNo);
    touchParty(doc->party);
    m_docs.removeAt(doc - m_docs.data());
}

// Both queries yield the same eight columns: total, settled flag, reversal flag, cash-sale flag,
// invoiced flag, number, summed payment parts and summed invoice parts without CTFlag; a goods
// receipt always reports a cash flag of 0.
inline bool Run::checkBill(bool sales, qint64 id, QString* failure) {
    DataQuery q(m_dm.acnDB);
    const QString sql =
        sales
            ? S("SELECT s.RecNum, COALESCE(s.FinFlag, 0), COALESCE(s.StrikeFlag, 0), "
                "COALESCE(s.SaleFlag, 0), COALESCE(s.InvoiceFinFlag, 0), s.SaleNO, (SELECT "
                "COALESCE(SUM(r.ReceiveIt), 0) FROM tabReceiveSub r WHERE r.SaleID = s.SaleID), "
                "(SELECT COALESCE(SUM(i.ReceiveIt), 0) FROM tabInvoiceSub i WHERE i.SaleID = "
                "s.SaleID AND COALESCE(i.CTFlag, 0) = 0) FROM tabSales s WHERE s.SaleID = ?")
            : S("SELECT c.PayNum, COALESCE(c.FinFlag, 0), COALESCE(c.StrikeFlag, 0), 0, "
                "COALESCE(c.InvoiceFinFlag, 0), c.ComeInNo, (SELECT COALESCE(SUM(p.PayIt), 0) "
                "FROM tabPaySub p WHERE p.ComeInID = c.ComeInID), (SELECT "
                "COALESCE(SUM(i.ReceiveIt), 0) FROM tabComeInvoiceSub i WHERE i.SaleID = "
                "c.ComeInID AND COALESCE(i.CTFlag, 0) = 0) FROM tabComeIn c WHERE c.ComeInID = ?");
    if (!TdmPublic::ExecQuery(q, sql, {id}, 1)) {
        *failure = S("reading bill %1 failed").arg(id);
        return false;
    }
    const QString what = sales ? S("sales bill") : S("goods receipt");
    // A bill that no longer exists passes only if no payment part and no invoice part without
    // CTFlag still names its ID.
    if (q.eof()) {
        // A bill gone: no part of a receipt (payment, invoice) may name it.
        const qint64 named =
            sales ? TestRows::count(m_dm,
                                    S("SELECT (SELECT COUNT(*) FROM tabReceiveSub WHERE SaleID = "
                                      "?) + (SELECT COUNT(*) FROM tabInvoiceSub WHERE SaleID = ? "
                                      "AND COALESCE(CTFlag, 0) = 0)"),
                                    {id, id})
                  : TestRows::count(m_dm,
                                    S("SELECT (SELECT COUNT(*) FROM tabPaySub WHERE ComeInID = "
                                      "?) + (SELECT COUNT(*) FROM tabComeInvoiceSub WHERE SaleID "
                                      "= ? AND COALESCE(CTFlag, 0) = 0)"),
                                    {id, id});
        if (named > 0) {
            *failure = S("%1 %2 is gone, yet %3 part rows name it").arg(what).arg(id).arg(named);
            return false;
        }
        return true;
    }
    const Money total = q.money(0);
    const bool settled = q.integer(1) == 1;
    const bool reversed = q.integer(2) != 0;
    const bool cash = q.integer(3) != 0;
    const bool invoicedFlag = q.integer(4) == 1;
    const QString number = q.text(5);
    const Money parts = q.money(6);
    const Money invoiced = q.money(7);
    const QString figures =
        S("%1 %2 (total %3, %4 %5, invoiced %6, flags settled %7 invoiced %8)")
            .arg(what, number, total.toString(), sales ? S("received") : S("paid"),
                 parts.toString(), invoiced.toString())
            .arg(int(settled))
            .arg(int(invoicedFlag));
    if (parts > total) {
        *failure = S("%1: given more than its total").arg(figures);
        return false;
    }
    if (invoiced > total) {
        *failure = S("%1: invoiced beyond its total").arg(figures);
        return false;
    }
    // A reversed bill may carry no payment parts, and its flags are not checked further.
    if (reversed) {
        if (!parts.isZero()) {
            *failure = S("%1: reversed while parts name it").arg(figures);
            return false;
        }
        return true;
    }
    // Cash sales are exempt from the settled rule; for other bills the flag must be set exactly
    // when total minus parts is within Cent either way.
    if (!cash && settled != ((total - parts).abs() < Cent)) {
        *failure = S("%1: its settled flag disagrees with its parts").arg(figures);
        return false;
    }
    // The invoiced rule applies to every bill that is not reversed, cash sales included.
    if (invoicedFlag != ((total - invoiced).abs() < Cent)) {
        *failure = S("%1: its invoiced flag disagrees with its invoices").arg(figures);
        return false;
    }
    return true;
}

// A failed read does not stop the caller: the error is kept in m_stepFailure, which checkTouched
// and step both report.
inline Money Run::receivablesClosing(qint64 client) {
    bool ok = false;
    const Money closing = m_receivables->closing(m_dm, client, &ok);
    if (!ok)
        m_stepFailure = S("the receivables ledger of client %1 could not be read").arg(client);
    return closing;
}

inline Money Run::payablesClosing(qint64 supplier) {
    bool ok = false;
    const Money closing = m_payables->closing(m_dm, supplier, &ok);
    if (!ok)
        m_stepFailure = S("the payables ledger of supplier %1 could not be read").arg(supplier);
    return closing;
}

// Three figures must agree and be non-negative: the sum of the party's tabRemain rows, its
// AccountRec, and the balances the modeled documents book for it.
inline bool Run::checkParty(qint64 party, QString* failure) {
    DataQuery q(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            q,
            S("SELECT COALESCE(c.AccountRec, 0), (SELECT COALESCE(SUM(r.SNumber), "
              "0) FROM tabRemain r WHERE r.ClientID = c.ID) FROM tabClient c "
              "WHERE c.ID = ?"),
            {party}, 1) ||
        q.eof()) {
        *failure = S("reading party %1 failed").arg(party);
        return false;
    }
    const Money accountRec = q.money(0);
    const Money rows = q.money(1);
    // The query is closed before the further reads below.
    q.close();
    Money expected;
    for (const Doc& doc : m_docs)
        if (doc.party == party)
            expected += doc.balance;
    if (rows.isNegative() || rows != accountRec || rows != expected) {
        *failure = S("party %1's balance: rows %2, AccountRec %3, its documents book %4")
                       .arg(party)
                       .arg(rows.toString(), accountRec.toString(), expected.toString());
        return false;
    }
    // What a party is owed is each bill's total less its payment parts, counting only bills that
    // are not reversed; for clients cash sales are left out too.
    const bool client = Clients.contains(party);
    const Money owed = TestRows::moneyOf(
        m_dm,
        client ? S("SELECT COALESCE(SUM(s.RecNum - COALESCE((SELECT SUM(r.ReceiveIt) FROM "
                   "tabReceiveSub r WHERE r.SaleID = s.SaleID), 0)), 0) FROM tabSales s WHERE "
                   "s.ClientID = ? AND COALESCE(s.StrikeFlag, 0) = 0 AND COALESCE(s.SaleFlag, 0) "
                   "= 0")
               : S("SELECT COALESCE(SUM(c.PayNum - COALESCE((SELECT SUM(p.PayIt) FROM tabPaySub "
                   "p WHERE p.ComeInID = c.ComeInID), 0)), 0) FROM tabComeIn c WHERE c.SupplyID = "
                   "? AND COALESCE(c.StrikeFlag, 0) = 0"),
        {party});
    const Money closing = client ? receivablesClosing(party) : payablesClosing(party);
    if (closing != owed) {
        *failure = S("the %1 ledger of party %2 closes at %3, its bills owe %4")
                       .arg(client ? S("receivables") : S("payables"))
                       .arg(party)
                       .arg(closing.toString(), owed.toString());
        return false;
    }
    return true;
}

// The bills come first, then each touched serial's rows against its booking, then each touched
// party; any ledger read failure recorded meanwhile fails the check at the end.
inline bool Run::checkTouched(QString* failure) {
    for (qint64 id : m_sales)
        if (!checkBill(true, id, failure))
            return false;
    for (qint64 id : m_goods)
        if (!checkBill(false, id, failure))
            return false;
    // Each touched document's cash and balance rows are what it books; a
    // document gone books nothing.
    for (const QString& wholeNo : m_docsTouched) {
        // Empty serials are skipped and never queried.
        if (wholeNo.isEmpty())
            continue;
        // If several modeled documents share the serial, the last one in m_docs is used.
        Doc* doc = nullptr;
        for (Doc& d : m_docs)
            if (d.wholeNo == wholeNo)
                doc = &d;
        Money cash;
        Money balance;
        // A serial whose document is no longer modeled must hold zero in both TabMoney and
        // tabRemain.
        QString number = S("(deleted, serial %1)").arg(wholeNo);
        if (doc) {
            if (!readBooking(*doc, failure))
                return false;
            cash = doc->cash;
            balance = doc->balance;
            number = doc->number;
        }
        DataQuery q(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(q,
                                  S("SELECT (SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney WHERE "
                                    "WholeNo = ?), (SELECT COALESCE(SUM(SNumber), 0) FROM "
                                    "tabRemain WHERE WholeNo = ?)"),
                                  {wholeNo.toLongLong(), wholeNo.toLongLong()}, 1) ||
            q.eof()) {
            *failure = S("reading the rows of serial %1 failed").arg(wholeNo);
            return false;
        }
        if (q.money(0) != cash || q.money(1) != balance) {
            *failure = S("document %1 books cash %2 and balance %3, its rows hold %4 and %5")
                           .arg(number, cash.toString(), balance.toString(), q.money(0).toString(),
                                q.money(1).toString());
            return false;
        }
    }
    for (qint64 party : m_parties)
        if (!checkParty(party, failure))
            return false;
    if (!m_stepFailure.isEmpty()) {
        *failure = m_stepFailure;
        return false;
    }
    return true;
}

// The cash and balance rows together are what the documents book: no row
// stays behind a document the model does not know.
inline bool Run::checkTotals(QString* failure) {
    // Expected cash is the opening cash plus every modeled document's cash; expected balance has
    // no opening amount.
    Money cash = m_openingCash;
    Money balance;
    for (const Doc& doc : m_docs) {
        cash += doc.cash;
        balance += doc.balance;
    }
    // No account pays out more than it holds.
    {
        DataQuery q(m_dm.acnDB);
        // Any account whose TabMoney rows sum below zero fails, and the first row the query
        // returns is reported.
        if (!TdmPublic::ExecQuery(q,
                                  S("SELECT BankID, SUM(SNumber) FROM TabMoney GROUP BY BankID "
                                    "HAVING SUM(SNumber) < 0"),
                                  {}, 1)) {
            *failure = S("the accounts' balances could not be read");
            return false;
        }
        if (!q.eof()) {
            *failure = S("account %1 holds %2").arg(q.text(0), q.money(1).toString(2));
            return false;
        }
    }
    const Money rowsCash =
        TestRows::moneyOf(m_dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney"));
    const Money rowsBalance =
        TestRows::moneyOf(m_dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain"));
    if (rowsCash != cash || rowsBalance != balance) {
        *failure = S("the cash rows hold %1 and the balance rows %2; the documents book %3 and %4")
                       .arg(rowsCash.toString(), rowsBalance.toString(), cash.toString(),
                            balance.toString());
        return false;
    }
    return true;
}

// What a refused step must leave as it found: the money tables, summed in
// one statement (one scan of each, not a read of every row).
inline QStringList Run::moneySnapshot() {
    // The tables and aggregates are in a fixed order, as step compares the returned lines by
    // position.
    static const QList<std::pair<const char*, QStringList>> tables{
        {"tabSales",
         {S("SUM(RecNum)"), S("SUM(COALESCE(FinFlag, 0))"), S("SUM(COALESCE(StrikeFlag, 0))"),
          S("SUM(COALESCE(InvoiceFinFlag, 0))"), S("SUM(COALESCE(AuditFlag, 0))")}},
        {"tabComeIn",
         {S("SUM(PayNum)"), S("SUM(COALESCE(FinFlag, 0))"), S("SUM(COALESCE(StrikeFlag, 0))"),
          S("SUM(COALESCE(InvoiceFinFlag, 0))")}},
        {"tabSaleBack",
         {S("SUM(RecNum)"), S("SUM(COALESCE(StrikeFlag, 0))"), S("SUM(COALESCE(Terminal, 0))")}},
        {"tabComeInBack", {S("SUM(RecNum)"), S("SUM(COALESCE(StrikeFlag, 0))")}},
        {"tabReceive",
         {S("SUM(TotReceiveIt)"), S("SUM(ReceiveIt)"), S("SUM(AccountRec)"), S("MAX(ID)")}},
        {"tabReceiveSub", {S("SUM(ReceiveIt)"), S("MAX(ID)")}},
        {"TabDuctReceive", {S("SUM(ReceiveIt)")}},
        {"tabPay", {S("SUM(TotPayIt)"), S("SUM(PayIt)"), S("SUM(AccountRec)"), S("MAX(ID)")}},
        {"tabPaySub", {S("SUM(PayIt)"), S("MAX(ID)")}},
        {"tabInvoice", {S("SUM(ReceiveIt)"), S("MAX(ID)")}},
        {"tabInvoiceSub", {S("SUM(ReceiveIt)")}},
        {"tabComeInvoice", {S("SUM(ReceiveIt)"), S("MAX(ID)")}},
        {"tabComeInvoiceSub", {S("SUM(ReceiveIt)")}},
        {"tabUsrRemain", {S("SUM(RecNum)")}},
        {"tabInOutBank", {S("SUM(InOutSum)"), S("MAX(ID)")}},
        {"TabStrike", {S("MAX(ID)")}},
        {"tabClient", {S("SUM(COALESCE(AccountRec, 0))")}},
        {"TabMoney", {S("SUM(SNumber)")}},
        {"tabRemain", {S("SUM(SNumber)")}},
    };
    // One statement, one scan of each table: not a read of every row.
    QString sql = S("SELECT ");
    bool first = true;
    for (const auto& [table, sums] : tables) {
        for (const QString& sum : QStringList{S("COUNT(*)")} + sums) {
            // Each aggregate is a scalar subquery cast to text, with COALESCE giving 0 for an
            // empty table, so the whole snapshot comes back as one row.
            sql += (first ? QString() : S(", ")) + S("(SELECT CAST(COALESCE(") + sum +
                   S(", 0) AS VARCHAR(40)) FROM ") + S(table) + S(")");
            first = false;
        }
    }
    QStringList rows;
    DataQuery q(m_dm.acnDB);
    // On failure the list is empty and m_stepFailure is set, so step reports the read error rather
    // than any comparison.
    if (!TdmPublic::ExecQuery(q, sql, {}, 1) || q.eof()) {
        m_stepFailure = S("the money snapshot could not be read: ") + q.lastErrorText();
        return rows;
    }
    int column = 0;
    for (const auto& [table, sums] : tables) {
        // Each table's columns come in the order built above: its row count first, then each
        // aggregate.
        const QString count = q.text(column++);
        QStringList values;
        for (int i = 0; i < int(sums.size()); ++i) {
            // Money as Money: SQLite and PostgreSQL write decimals differently.
            const QString text = q.text(column++);
            // Values that parse as Money are rewritten by Money::toString, so equal amounts
            // compare equal; text that does not parse is kept as returned.
            const std::optional<Money> money = Money::parse(text);
            values << (money ? money->toString() : text);
        }
        rows << S(table) + S(" ") + values.join(S(" ")) + S(" (") + count + S(" rows)");
    }
    return rows;
}

} // namespace MoneyModel
