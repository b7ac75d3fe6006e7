// A window still showing a stored document that another clerk audited,
// withdrew, reversed, deleted or changed since: its delete, audit and
// withdrawal read the stored document under its lock inside their own
// transaction. A window that acts on what it read is refused with the
// state's own text and writes nothing; one that reloads first acts on what
// is stored, whole, and never as another action than the one pressed.
// Either way the batches, the stock on hand and the money rows agree with
// the documents afterwards.

#include "core/documents/DocumentController.h"
#include "core/documents/StoredDocumentCheck.h"
#include "core/ledger/LedgerInvariants.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "finance/InvoiceInput.h"
#include "finance/InvoiceRules.h"
#include "finance/OtherEarning.h"
#include "finance/OtherEarningRules.h"
#include "finance/PayRules.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "finance/ReceiveRules.h"
#include "finance/SettlementFixture.h"
#include "masterdata/StrikeRules.h"
#include "sales/CurSaleBill.h"
#include "sales/CurSaleRules.h"
#include "sales/SaleBack.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleBillRules.h"
#include "stock/AssembleBill.h"
#include "stock/AssembleBillRules.h"
#include "stock/CheckBill.h"
#include "stock/CheckBillRules.h"
#include "stock/ComeInBackBill.h"
#include "stock/ComeInBackRules.h"
#include "stock/ComeInBill.h"
#include "stock/ComeInFixture.h"
#include "stock/StockBillRules.h"
#include "stock/StockDocFixture.h"
#include "stock/StockMembers.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace StalePresses {

using TestRows::S;

// The document kinds whose windows act on a stored document.
enum class Kind {
    Sale,
    CashSale,
    SaleReturn,
    GoodsReceipt,
    PurchaseReturn,
    GoodsIn,
    Requisition,
    MaterialReturn,
    Transfer,
    Loss,
    // Count is a document kind with its own row in Kinds(), not a tally of the kinds listed before
    // it.
    Count,
    Assembly
};

// ReversedEarlier: reversed before the window read it, which shows it reversed.
enum class Step { Audit, Withdraw, Reverse, Delete, Change, ReversedEarlier };
// The three buttons a stale window is pressed on. Withdraw goes through the same auditPress as
// Audit, on a window the test has audited first, so the window's state alone tells the two apart.
enum class Press { Delete, Audit, Withdraw };

// One row per document kind in the table Kinds() holds. It carries what expected() needs to decide
// each outcome, and the texts that kind's own rules give when they refuse.
struct KindRow {
    Kind kind;
    const char* name;
    // False only for assembly, which has no audit. expected() then offers it no Audit or Withdraw
    // press, and the other clerk takes no Audit or Withdraw step on it.
    bool audits;
    int strikeMode; // its reversal's journal mode; 0 none
    // The window reloads the stored document before the press (its Part says so).
    bool reloadsToDelete;
    // Only the goods receipt and purchase return set this. A changed document is then audited
    // after the reload, with success; every other kind is refused as changed.
    bool reloadsToAudit;
    // The kind's own texts: an audit pressed on a document already audited, a withdrawal on one no
    // longer audited, and an audit on one deleted since. Assembly leaves them empty because
    // expected() never reaches them for it.
    QString alreadyAudited;
    QString notAudited;
    QString notSaved;
};

// Built once on first call and shared. Its twelve rows, in this order, set the order in which
// pressOnAStaleWindow_data emits its rows.
inline const QList<KindRow>& Kinds() {
    static const QList<KindRow> rows{
        {Kind::Sale, "sales bill", true, 4, true, false, SaleBillText::AlreadyAudited,
         SaleBillText::NotAudited, SaleBillText::NotSaved},
        {Kind::CashSale, "cash sale", true, 0, true, false, SaleBillText::AlreadyAudited,
         SaleBillText::NotAudited, SaleBillText::NotSaved},
        {Kind::SaleReturn, "sales return", true, 103, true, false, SaleBackText::AlreadyAudited,
         SaleBackText::NotAudited, SaleBackText::NotSaved},
        {Kind::GoodsReceipt, "goods receipt", true, 3, true, true, ComeInBillKind().alreadyAudited,
         ComeInBillKind().notAudited, ComeInBillKind().notSaved},
        {Kind::PurchaseReturn, "purchase return", true, 101, true, true,
         ComeInBackKind().alreadyAudited, ComeInBackKind().notAudited, ComeInBackKind().notSaved},
        {Kind::GoodsIn, "goods-in", true, 50, false, false, InStoreBillKind().alreadyAudited,
         InStoreBillKind().notAudited, InStoreBillKind().notSaved},
        {Kind::Requisition, "requisition", true, 51, false, false, DrawBillKind().alreadyAudited,
         DrawBillKind().notAudited, DrawBillKind().notSaved},
        {Kind::MaterialReturn, "material return", true, 52, false, false,
         SendDrawbackBillKind().alreadyAudited, SendDrawbackBillKind().notAudited,
         SendDrawbackBillKind().notSaved},
        {Kind::Transfer, "transfer", true, 54, false, false, MoveBillKind().alreadyAudited,
         MoveBillKind().notAudited, MoveBillKind().notSaved},
        {Kind::Loss, "loss", true, 80, false, false, RejectBillKind().alreadyAudited,
         RejectBillKind().notAudited, RejectBillKind().notSaved},
        {Kind::Count, "count", true, 53, true, false, CheckBillText::AlreadyAudited,
         CheckBillText::NotAudited, CheckBillText::NotSaved},
        {Kind::Assembly, "assembly", false, 0, true, false, {}, {}, {}},
    };
    return rows;
}

// A linear search over the twelve rows. Every Kind has a row; any value not listed gets the first
// row, the sales bill.
inline const KindRow& rowOf(Kind kind) {
    for (const KindRow& row : Kinds())
        if (row.kind == kind)
            return row;
    return Kinds().first();
}

// What the press comes to: refused with `said`, or applied (`said` is then
// what the success says, empty for none).
struct Expected {
    // When true, the press took effect on what is stored: a delete leaves the document gone, and
    // an audit leaves its audit flag at 1.
    bool applied = false;
    QString said;
};

// The outcome the rules above give; nullopt where the combination does not
// exist (a clerk cannot delete or change an audited document, nor withdraw
// an audit the window does not show).
inline std::optional<Expected> expected(const KindRow& k, Step step, Press press) {
    // Only a withdrawal needs the window to show the document audited, so the press alone decides
    // the window's state. The guards below then drop combinations. For example, assembly (audits
    // false, strike mode 0) keeps only a Delete press after a Delete or Change step.
    const bool windowAudited = press == Press::Withdraw;
    if (press != Press::Delete && !k.audits)
        return std::nullopt;
    if ((step == Step::Audit || step == Step::Withdraw) && !k.audits)
        return std::nullopt;
    // The cash sale and assembly have strike mode 0, so no reversal rows exist for them.
    if ((step == Step::Reverse || step == Step::ReversedEarlier) && k.strikeMode == 0)
        return std::nullopt;
    // The other clerk can withdraw only an audit that exists. The test audits the document only
    // when a Withdraw press needs the window audited.
    if (step == Step::Withdraw && !windowAudited)
        return std::nullopt;
    if (step == Step::Audit && windowAudited)
        return std::nullopt;
    // With the window audited, a Withdraw press keeps only the Withdraw, Reverse and
    // ReversedEarlier steps.
    if ((step == Step::Delete || step == Step::Change) && windowAudited)
        return std::nullopt;
    // Each inner switch answers only the steps the guards let through.
    switch (press) {
    case Press::Delete:
        switch (step) {
        case Step::Audit:
            // The stored document is now audited, so the delete is refused with the shared text,
            // not the kind's own.
            return Expected{false, StoredText::Audited};
        case Step::Reverse:
            // Reloaded, a reversed document is deleted whole, as its window deletes one.
            return k.reloadsToDelete ? Expected{true, {}} : Expected{false, StoredText::Reversed};
        case Step::Delete:
            return Expected{false, StoredText::Deleted};
        case Step::Change:
            // A kind whose delete reloads first, such as the goods receipt, deletes the changed
            // document. The goods-in, requisition, material return, transfer and loss are refused
            // as changed.
            return k.reloadsToDelete ? Expected{true, {}} : Expected{false, StoredText::Changed};
        case Step::ReversedEarlier:
            // Shown reversed, it is deleted whole.
            return Expected{true, {}};
        case Step::Withdraw:
            break;
        }
        break;
    case Press::Audit:
        switch (step) {
        case Step::Audit:
            // The kind's own text, not the shared one: the audit press found the document already
            // audited.
            return Expected{false, k.alreadyAudited};
        case Step::Reverse:
            return Expected{false, StoredText::Reversed};
        case Step::Delete:
            // The document is gone, so the audit reports it as not saved, in the kind's own words.
            return Expected{false, k.notSaved};
        case Step::Change:
            // Only the goods receipt and purchase return reach success here. The test compares
            // this exact text against the prompts.
            return k.reloadsToAudit ? Expected{true, S("审核完毕！")}
                                    : Expected{false, StoredText::Changed};
        case Step::ReversedEarlier:
            return Expected{false, StoredText::Reversed};
        case Step::Withdraw:
            break;
        }
        break;
    case Press::Withdraw:
        switch (step) {
        case Step::Withdraw:
            // The other clerk has already withdrawn the audit this window would withdraw.
            return Expected{false, k.notAudited};
        case Step::Reverse:
        case Step::ReversedEarlier:
            return Expected{false, StoredText::Reversed};
        // The guards have already excluded the Audit, Delete and Change steps for a Withdraw
        // press.
        default:
            break;
        }
        break;
    }
    // Every case the guards let through returns inside the switches. Only the Withdraw step under
    // a Delete or Audit press falls here, and the guards turn it away first.
    return std::nullopt;
}

// Text for the data tags, read as "other clerk <step>".
inline const char* stepName(Step step) {
    switch (step) {
    case Step::Audit:
        return "audited it";
    case Step::Withdraw:
        return "withdrew its audit";
    case Step::Reverse:
        return "reversed it";
    case Step::Delete:
        return "deleted it";
    case Step::Change:
        return "changed it";
    case Step::ReversedEarlier:
        return "reversed it before the window read it";
    }
    return "";
}

// Text for the data tags after the step, read as "<press> pressed".
inline const char* pressName(Press press) {
    switch (press) {
    case Press::Delete:
        return "delete";
    case Press::Audit:
        return "audit";
    case Press::Withdraw:
        return "withdraw";
    }
    return "";
}

// A stock line of P on a batch, as the stock windows' editor hands it.
inline tagComeInSub stockLine(double quantity, const QString& batch = {}) {
    // The line always carries a valid-until date, and refers to a batch only when one is given.
    tagComeInSub l = ComeInFixture::receiptLine(StockDocFixture::P, quantity, "2");
    l.ValidDate = S("2025-12-31");
    // The goods-in is the only kind called without a batch, so its line carries no batch
    // reference. The other kinds name the batch resetRows received, both as its reference and as
    // its prior line.
    if (!batch.isEmpty()) {
        l.batrefID = batch;
        l.PriorSubID = batch;
    }
    return l;
}

// The window showing the stored document, and its presses.
struct Shown {
    // Owns the window. The presses capture its raw pointer, so they may be called only while this
    // holds it. Assembly leaves auditPress and reload empty, and its row never calls them.
    std::unique_ptr<QWidget> window;
    std::function<void()> deletePress;
    std::function<void()> auditPress;
    // Reloads the stored document into the same window by its key. Only the ReversedEarlier step
    // uses it, so the window reads the reversal before the press.
    std::function<bool()> reload;
    QString key;    // what the other clerk loads it by
    QString number; // what the reversal names
};

// The other clerk's copy of the document on a connection of their own.
struct Theirs {
    // Shared ownership of the loaded document, with its type erased; null means the load failed.
    // Each lambda also holds its own shared pointer to the document.
    std::shared_ptr<void> rules;
    // Takes the controller that will run it, because the document's save action is built against
    // that controller.
    std::function<DocumentAction(DocumentController&)> save; // its remark changed
    std::function<DocumentAction()> remove;
    // audit(true) audits; audit(false) withdraws the audit.
    std::function<DocumentAction(bool)> audit;
};

} // namespace StalePresses

// Works on the account set from its base: dm is the windows' connection, prompt's texts are what
// the windows said, and shown<W> opens a window at a given size.
class TestStalePresses : public AccountSetCase {
    Q_OBJECT

    using Kind = StalePresses::Kind;
    using Step = StalePresses::Step;
    using Press = StalePresses::Press;
    using KindRow = StalePresses::KindRow;
    using Expected = StalePresses::Expected;
    using Shown = StalePresses::Shown;
    using Theirs = StalePresses::Theirs;
    // Converts the UTF-8 literals: the Chinese names and the SQL all pass through it.
    static QString S(const char* text) { return QString::fromUtf8(text); }

    // The batch id returned when resetRows receives 10 of P. The sales lines and the batch-bound
    // stock lines draw from it.
    QString batch;

    // Every table these documents write: a refused press leaves them as they were.
    QByteArray written() {
        // A digest over every table a press of any kind might write, the operation log among them.
        // Equal digests before and after a refused press show that none of them was written.
        return TestRows::tablesDigest(
            dm, {"tabSales", "tabSaleBack", "tabComeIn", "tabComeInBack", "tabCheck", "TabSubCheck",
                 "tabAssemble", "TabStoreDuct", "tabStorage", "tabDuctValue", "TabMoney",
                 "tabRemain", "tabClient", "TabInvoiceManage", "TabStrike", "TabOperRecord"});
    }
    // The money rows name a document still there.
    QString moneyLeftBehind() {
        // Collects the WholeNo values in TabMoney or tabRemain that no tabSales, tabSaleBack,
        // tabComeIn or tabComeInBack row carries. WholeNo 1 is the row resetRows seeds with no
        // document. An empty result means every money row still has its document.
        return TestRows::column(
                   dm, S("SELECT CAST(WholeNo AS VARCHAR(20)) FROM (SELECT WholeNo FROM TabMoney "
                         "UNION ALL SELECT WholeNo FROM tabRemain) m WHERE WholeNo NOT IN (SELECT "
                         "WholeNo FROM tabSales UNION SELECT WholeNo FROM tabSaleBack UNION SELECT "
                         "WholeNo FROM tabComeIn UNION SELECT WholeNo FROM tabComeInBack) AND "
                         "WholeNo <> 1"))
            .join(S(", "));
    }

    void prepareAccountSet() override { RegisterStockWindows(); }

    // Rebuilds the starting rows: client 10, whom the sales windows pick by name; a money row with
    // WholeNo 1; two counters; and stock received of P (its batch kept) and of C. It then installs
    // the modal interceptor.
    void resetRows() override {
        StockDocFixture::resetTables(dm);
        QVERIFY(ComeInFixture::resetReturnRows(dm));
        TestRows::clearTables(dm, {"tabSaleBack", "TabInvoiceManage", "TabStrike", "tabReceive",
                                   "tabReceiveSub", "tabDuctValue"});
        TestRows::execOrFail(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                                   "CreditDegree, ClGrdID) VALUES (10, 'C10', '客户C', 0, 100000, "
                                   "'A')"));
        TestRows::execOrFail(dm, S("INSERT INTO TabMoney (BankID, SNumber, WinFlag, WholeNo) "
                                   "VALUES (1, 100000, 5, 1)"));
        for (int counter : {6, 8})
            TestRows::resetCounter(dm, counter);
        // receive returns an empty id on failure. Every sales document and every batch-bound stock
        // document needs this batch.
        batch = StockDocFixture::receive(dm, StockDocFixture::P, 10, "2");
        QVERIFY(!batch.isEmpty());
        // The assembly's component line takes C.
        QVERIFY(!StockDocFixture::receive(dm, StockDocFixture::C, 10, "4").isEmpty());
        // Every modal dialog run through the runner comes here. A sale prompt on its pick page
        // takes its first row and closes with its own result; any other dialog is rejected.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* box = qobject_cast<TfrmSalePrompt*>(&dialog);
            if (box && box->currentPage() == TfrmSalePrompt::PickPage) {
                box->takeRow(box->pickGrid(), 0);
                return box->result();
            }
            return int(QDialog::Rejected);
        });
    }

    // Every window is opened at the same size.
    template <class Window> std::unique_ptr<Window> opened() { return shown<Window>(1200, 600); }

    // A sales window of `kind` showing a saved bill of 4 P on the batch.
    template <class Window> bool showSale(Shown* out) {
        // Picks the client by the name resetRows inserted. A failed add or save returns false, and
        // the test then reports the prompt texts.
        auto bill = opened<Window>();
        bill->template findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        if (!bill->AddLine(SaleBillFixture::saleLine(batch, "4")) || !bill->Save())
            return false;
        auto* raw = bill.get();
        out->deletePress = [raw] { raw->DeleteBill(); };
        out->auditPress = [raw] { raw->Audit(); };
        // stored() and auditFlag() match the stored id, and the other clerk loads the document by
        // it; the number is what a reversal names.
        out->key = raw->document().storedId();
        out->number = raw->document().number();
        // Captures the key by value, so reload does not depend on out.
        out->reload = [raw, key = out->key] { return raw->LoadBillByID(key); };
        out->window = std::move(bill);
        return true;
    }
    // A stock window showing a saved document with one line.
    template <class Window>
    bool showStock(Shown* out, const tagComeInSub& line, const QString& target = {}) {
        // The supplier is set only when the window has that combo. The target place is given only
        // for the transfer, and is set by its display name.
        auto bill = opened<Window>();
        if (auto* supplier = bill->template findChild<QComboBox*>(S("pedtSupply")))
            supplier->setCurrentText(S("供应商S"));
        if (!target.isEmpty())
            bill->template findChild<QComboBox*>(S("pedtCltType"))
                ->setCurrentText(StockBillDocument::PlaceNameOf(dm, target));
        if (!bill->AddLine(line) || !bill->Save())
            return false;
        auto* raw = bill.get();
        out->deletePress = [raw] { raw->DeleteBill(); };
        out->auditPress = [raw] { raw->Audit(); };
        // Stock documents keep their id and number in the header as ComeInID and ComeInNo, the
        // same id that stored() reads from tabComeIn.
        out->key = raw->document().header.ComeInID;
        out->number = raw->document().header.ComeInNo;
        out->reload = [raw, key = out->key] { return raw->LoadBillByID(key); };
        out->window = std::move(bill);
        return true;
    }

    bool show(Kind kind, Shown* out) {
        switch (kind) {
        case Kind::Sale:
            return showSale<TfrmSaleBill>(out);
        case Kind::CashSale:
            return showSale<TfrmCurSaleBill>(out);
        case Kind::SaleReturn: {
            // The return needs an audited sale: a sale of 4 is saved and audited first. Its window
            // closes when this case's block ends.
            Shown sale;
            if (!showSale<TfrmSaleBill>(&sale))
                return false;
            sale.auditPress();
            auto back = opened<TfrmSaleBackBill>();
            back->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
            back->SelectSale();
            auto* account = back->findChild<QComboBox*>(S("pedtDirect"));
            // Picks the refund account by its text. findText gives -1 when the text is absent,
            // which clears the selection.
            account->setCurrentIndex(account->findText(S("现金")));
            if (!back->Save())
                return false;
            auto* raw = back.get();
            out->deletePress = [raw] { raw->DeleteBill(); };
            out->auditPress = [raw] { raw->Audit(); };
            out->key = raw->document().storedId();
            out->number = raw->document().number();
            out->reload = [raw, key = out->key] { return raw->LoadBillByID(key); };
            out->window = std::move(back);
            return true;
        }
        case Kind::GoodsReceipt:
            return showStock<TfrmComeInBill>(
                out, ComeInFixture::receiptLine(StockDocFixture::P, 6, "5"));
        case Kind::PurchaseReturn:
            return showStock<TfrmComeInBackBill>(out, StalePresses::stockLine(3, batch));
        case Kind::GoodsIn:
            return showStock<TfrminStoreBill>(out, StalePresses::stockLine(5));
        case Kind::Requisition:
            return showStock<TfrmDrawBill>(out, StalePresses::stockLine(4, batch));
        case Kind::MaterialReturn: {
            Shown draw;
            // A material return needs material already drawn. A requisition of 6 from the batch is
            // saved and audited, and the return of 4 is made against the same batch.
            if (!showStock<TfrmDrawBill>(&draw, StalePresses::stockLine(6, batch)))
                return false;
            draw.auditPress();
            return showStock<TfrmSendDrawbackBill>(out, StalePresses::stockLine(4, batch));
        }
        case Kind::Transfer:
            // The transfer moves 4 of the batch to place W2.
            return showStock<TfrmMoveBill>(out, StalePresses::stockLine(4, batch),
                                           StockDocFixture::W2);
        case Kind::Loss:
            return showStock<TfrmRejectBill>(out, StalePresses::stockLine(3, batch));
        case Kind::Count: {
            // The count takes its place from the combo entry whose data is W1, loads that place
            // through ChoosePlace and records 8 counted on its first row. It is keyed by its
            // number and reloads by number.
            auto count = opened<TfrmCheckBill>();
            const int index = count->dxpedtPlace->findData(StockDocFixture::W1);
            count->dxpedtPlace->setCurrentIndex(index);
            count->ChoosePlace(index);
            count->EditCounted(0, S("8"));
            if (!count->Save())
                return false;
            auto* raw = count.get();
            out->deletePress = [raw] { raw->DeleteBill(); };
            out->auditPress = [raw] { raw->Audit(); };
            out->key = raw->edtNo->text();
            out->number = out->key;
            out->reload = [raw, key = out->key] { return raw->LoadBillByNo(key); };
            out->window = std::move(count);
            return true;
        }
        case Kind::Assembly: {
            // The assembly makes 2 of product A with a component line of C. It has no audit and no
            // reload, so only deletePress is set.
            auto bill = opened<TfrmAssembleBill>();
            bill->chkAssemble->setChecked(true);
            bill->TakeProduct(StockDocFixture::A, S("货品A"), S("个"), LedgerFixture::money("30"));
            bill->edtQty->setText(S("2"));
            bill->AddLine(StockDocFixture::componentLine(StockDocFixture::C, "货品C", 3, "4"));
            if (!bill->Save())
                return false;
            auto* raw = bill.get();
            out->deletePress = [raw] { raw->DeleteBill(); };
            out->key = raw->edtNo->text();
            out->number = out->key;
            out->window = std::move(bill);
            return true;
        }
        }
        // Every listed Kind returns inside the switch; false is only for values outside the enum.
        return false;
    }

    // Loads the sales document on the other connection by its id; an empty Theirs, with null
    // rules, reports a failed load. Delete and audit are wired here. The caller adds the save,
    // because the sales return's save takes an extra argument.
    template <class Rules> static Theirs salesRules(TdmPublic& other, const QString& id) {
        auto rules = std::make_shared<Rules>(other);
        if (!rules->loadById(id))
            return {};
        Theirs t;
        t.rules = rules;
        t.remove = [rules] { return rules->deleteAction({}); };
        t.audit = [rules](bool audit) { return rules->auditAction(audit, {}); };
        return t;
    }

    // Builds the other clerk's copy with its remark already changed, so a saved Change step stores
    // something the window never read. Sales kinds, the count and the assembly are built in the
    // first switch; the other stock kinds share StockBillDocument.
    static Theirs theirs(Kind kind, TdmPublic& other, const QString& key) {
        Theirs t;
        const QString remark = S("乙改");
        switch (kind) {
        case Kind::Sale: {
            t = salesRules<SaleBillDocument>(other, key);
            // Casting a null rules pointer gives null, so a failed load skips the save.
            if (auto rules = std::static_pointer_cast<SaleBillDocument>(t.rules)) {
                rules->header.Remark = remark;
                t.save = [rules](DocumentController& c) { return rules->saveAction(c, {}); };
            }
            return t;
        }
        case Kind::CashSale: {
            t = salesRules<CurSaleDocument>(other, key);
            if (auto rules = std::static_pointer_cast<CurSaleDocument>(t.rules)) {
                rules->header.Remark = remark;
                t.save = [rules](DocumentController& c) { return rules->saveAction(c, {}); };
            }
            return t;
        }
        case Kind::SaleReturn: {
            t = salesRules<SaleBackDocument>(other, key);
            if (auto rules = std::static_pointer_cast<SaleBackDocument>(t.rules)) {
                rules->header.Remark = remark;
                t.save = [rules](DocumentController& c) { return rules->saveAction(c, {}, {}); };
            }
            return t;
        }
        // The count and the assembly load by number, the key their Shown carries. The assembly
        // gets no audit action.
        case Kind::Count: {
            auto rules = std::make_shared<CheckBillDocument>(other);
            if (!rules->loadByNo(key))
                return {};
            rules->bill.Remark = remark;
            t.rules = rules;
            t.save = [rules](DocumentController& c) { return rules->saveAction(c, {}); };
            t.remove = [rules] { return rules->deleteAction({}); };
            t.audit = [rules](bool audit) { return rules->auditAction(audit, {}); };
            return t;
        }
        case Kind::Assembly: {
            auto rules = std::make_shared<AssembleBillDocument>(other);
            if (!rules->loadByNo(key))
                return {};
            rules->header.Remark = remark;
            t.rules = rules;
            t.save = [rules](DocumentController& c) { return rules->saveAction(c, {}); };
            t.remove = [rules] { return rules->deleteAction({}); };
            return t;
        }
        default:
            break;
        }
        // Only stock kinds reach this point. The purchase return has its own document class, the
        // others differ by kind object, and the loss is the one kind left for the default.
        std::shared_ptr<StockBillDocument> rules;
        switch (kind) {
        case Kind::PurchaseReturn:
            rules = std::make_shared<ComeInBackDocument>(other);
            break;
        case Kind::GoodsReceipt:
            rules = std::make_shared<StockBillDocument>(other, ComeInBillKind());
            break;
        case Kind::GoodsIn:
            rules = std::make_shared<StockBillDocument>(other, InStoreBillKind());
            break;
        case Kind::Requisition:
            rules = std::make_shared<StockBillDocument>(other, DrawBillKind());
            break;
        case Kind::MaterialReturn:
            rules = std::make_shared<StockBillDocument>(other, SendDrawbackBillKind());
            break;
        case Kind::Transfer:
            rules = std::make_shared<StockBillDocument>(other, MoveBillKind());
            break;
        default:
            rules = std::make_shared<StockBillDocument>(other, RejectBillKind());
            break;
        }
        // Loads by id, the ComeInID held as the key.
        if (!rules->load(BillFind::ById, key))
            return {};
        rules->header.Remark = remark;
        t.rules = rules;
        t.save = [rules](DocumentController& c) { return rules->saveAction(c, {}); };
        t.remove = [rules] { return rules->deleteAction({}); };
        t.audit = [rules](bool audit) { return rules->auditAction(audit, {}); };
        return t;
    }

    // The other clerk's step, on their own connection; false when it did not happen.
    bool meanwhile(TdmPublic& other, Kind kind, Step step, const Shown& doc, QString* why) {
        // A reversal goes straight through StrikeRules::DoStrike on the other connection, with the
        // kind's strike mode, the document's number and today's date. Its refusal text becomes
        // why.
        if (step == Step::Reverse || step == Step::ReversedEarlier) {
            QString refusal;
            const bool done = StrikeRules::DoStrike(
                other, StalePresses::rowOf(kind).strikeMode,
                {doc.number, QDate::currentDate().toString(Qt::ISODate), S("-1"), QString()},
                nullptr, nullptr, &refusal);
            *why = refusal;
            return done;
        }
        // theirs() returns no rules when the document would not load, and that is reported as not
        // loaded.
        Theirs t = theirs(kind, other, doc.key);
        if (!t.rules) {
            *why = S("not loaded");
            return false;
        }
        // The controller runs the action on the other connection, not on dm.
        DocumentController controller(other);
        switch (step) {
        case Step::Audit:
            return controller.run(t.audit(true));
        case Step::Withdraw:
            return controller.run(t.audit(false));
        case Step::Delete:
            return controller.run(t.remove());
        case Step::Change:
            return controller.run(t.save(controller));
        case Step::Reverse:
        case Step::ReversedEarlier:
            break;
        }
        return false;
    }

    // Whether the press happened: the document gone, or its audit flag as pressed.
    bool stored(Kind kind, const Shown& doc) {
        // The sale and the cash sale share tabSales. Every stock kind other than the purchase
        // return and the count is found in tabComeIn.
        switch (kind) {
        case Kind::Sale:
        case Kind::CashSale:
            return TestRows::count(dm, S("SELECT COUNT(*) FROM tabSales WHERE SaleID = ?"),
                                   {doc.key.toLongLong()}) == 1;
        case Kind::SaleReturn:
            return TestRows::count(dm, S("SELECT COUNT(*) FROM tabSaleBack WHERE SaleBackID = ?"),
                                   {doc.key.toLongLong()}) == 1;
        case Kind::PurchaseReturn:
            return TestRows::count(dm,
                                   S("SELECT COUNT(*) FROM tabComeInBack WHERE ComeInBackID = ?"),
                                   {doc.key.toLongLong()}) == 1;
        case Kind::Count:
            return TestRows::count(dm, S("SELECT COUNT(*) FROM tabCheck WHERE ChkNo = ?"),
                                   {doc.key}) == 1;
        // An assembly is looked up by number, and any row with that number counts as stored.
        case Kind::Assembly:
            return TestRows::count(dm, S("SELECT COUNT(*) FROM tabAssemble WHERE AssembleNo = ?"),
                                   {doc.key}) > 0;
        default:
            return TestRows::count(dm, S("SELECT COUNT(*) FROM tabComeIn WHERE ComeInID = ?"),
                                   {doc.key.toLongLong()}) == 1;
        }
    }
    // Reads the stored AuditFlag, which the test expects at 1 once audited. Assembly would fall to
    // the default but is never asked, since it has no Withdraw press and no audit that could
    // apply.
    int auditFlag(Kind kind, const Shown& doc) {
        switch (kind) {
        case Kind::Sale:
        case Kind::CashSale:
            return TestRows::scalar(dm, S("SELECT AuditFlag FROM tabSales WHERE SaleID = ?"),
                                    {doc.key.toLongLong()})
                .toInt();
        case Kind::SaleReturn:
            return TestRows::scalar(dm, S("SELECT AuditFlag FROM tabSaleBack WHERE SaleBackID = ?"),
                                    {doc.key.toLongLong()})
                .toInt();
        case Kind::PurchaseReturn:
            return TestRows::scalar(dm,
                                    S("SELECT AuditFlag FROM tabComeInBack WHERE ComeInBackID = ?"),
                                    {doc.key.toLongLong()})
                .toInt();
        case Kind::Count:
            return TestRows::scalar(dm, S("SELECT AuditFlag FROM tabCheck WHERE ChkNo = ?"),
                                    {doc.key})
                .toInt();
        default:
            return TestRows::scalar(dm, S("SELECT AuditFlag FROM tabComeIn WHERE ComeInID = ?"),
                                    {doc.key.toLongLong()})
                .toInt();
        }
    }

public:
    TestStalePresses() = default;

private slots:
    // Every kind x the other clerk's step x the press, where the three meet.
    void pressOnAStaleWindow_data() {
        // Stored as ints, and cast back to the enums in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("press");
        // Kinds times presses times steps gives 216 candidates. Only those expected() answers
        // become rows, each named from the three name functions.
        for (const KindRow& k : StalePresses::Kinds())
            for (Press press : {Press::Delete, Press::Audit, Press::Withdraw})
                for (Step step : {Step::Audit, Step::Withdraw, Step::Reverse, Step::Delete,
                                  Step::Change, Step::ReversedEarlier})
                    if (StalePresses::expected(k, step, press))
                        QTest::addRow("%s, other clerk %s, %s pressed", k.name,
                                      StalePresses::stepName(step), StalePresses::pressName(press))
                            << int(k.kind) << int(step) << int(press);
    }
    void pressOnAStaleWindow() {
        QFETCH(int, kind);
        QFETCH(int, step);
        QFETCH(int, press);
        const KindRow& k = StalePresses::rowOf(Kind(kind));
        // The data holds only combinations expected() answers, so the optional is always set here.
        const Expected outcome = *StalePresses::expected(k, Step(step), Press(press));
        Shown doc;
        // On failure, the message carries every prompt text, which shows why the add or save was
        // refused.
        QVERIFY2(show(Kind(kind), &doc), qPrintable(prompt->texts().join(S(" | "))));
        // A Withdraw press needs the window showing the document audited. The window audits it
        // through its own press, and a stored flag of 1 confirms it.
        if (Press(press) == Press::Withdraw) {
            doc.auditPress();
            QCOMPARE(auditFlag(Kind(kind), doc), 1);
        }
        {
            // The other clerk works on a second connection to the same database. It is closed
            // before the window presses, so the step is over when the press reads the stored
            // document.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QString why;
            const bool happened = meanwhile(other, Kind(kind), Step(step), doc, &why);
            other.CloseMain();
            QVERIFY2(happened, qPrintable(why + S(" | ") + prompt->texts().join(S(" | "))));
        }
        // Only ReversedEarlier reloads, so the window shows the reversal before its press. Every
        // other step leaves the window holding what it read before.
        if (Step(step) == Step::ReversedEarlier)
            QVERIFY(doc.reload());
        // The digest and presence are taken after the other clerk's step, so a refused press must
        // leave exactly this state.
        const QByteArray before = written();
        const bool storedBefore = stored(Kind(kind), doc);
        // Cleared so that only what the press itself says is compared.
        prompt->clear();
        if (Press(press) == Press::Delete)
            doc.deletePress();
        else
            doc.auditPress();
        // Batches, stock and money first: what a wrong answer would have left.
        QString failure;
        // Checked whatever the outcome, and before the texts: a wrong path shows here as batches,
        // stock or money rows that no longer agree with the documents.
        QVERIFY2(LedgerInvariants::hold(dm, &failure), qPrintable(failure));
        QCOMPARE(moneyLeftBehind(), QString());
        QStringList said = prompt->texts();
        // The delete's own question, answered Yes.
        said.removeIf([](const QString& text) { return text.contains(S("是否确认删除")); });
        // Expects exactly one text for a refusal or a spoken success, and none for a silent
        // success. For example, a goods receipt with a Change step and an Audit press expects the
        // single success text.
        QCOMPARE(said, outcome.said.isEmpty() ? QStringList{} : QStringList{outcome.said});
        if (outcome.applied) {
            if (Press(press) == Press::Delete)
                QVERIFY(!stored(Kind(kind), doc));
            else
                QCOMPARE(auditFlag(Kind(kind), doc), 1);
        } else {
            // When refused, every written table hashes as before and the document's presence is
            // unchanged.
            QCOMPARE(written(), before);
            QCOMPARE(stored(Kind(kind), doc), storedBefore);
        }
    }

    // Two clerks at the same moment, each from what it read before either
    // wrote: one deletes the document, the other audits it. The second's
    // action waits inside its transaction for the first's and is refused;
    // the batch booking goes with the audit or not at all.
    void deleteAndAuditAtOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("deleteFirst");
        for (Kind kind : {Kind::Requisition, Kind::Transfer})
            for (bool deleteFirst : {true, false})
                QTest::addRow("%s, %s first", StalePresses::rowOf(kind).name,
                              deleteFirst ? "delete" : "audit")
                    << int(kind) << deleteFirst;
    }
    void deleteAndAuditAtOnce() {
        QFETCH(int, kind);
        QFETCH(bool, deleteFirst);
        QString id;
        {
            Shown doc;
            QVERIFY(show(Kind(kind), &doc));
            id = doc.key;
        }
        // Only the requisition and the transfer run here; any kind other than Transfer uses the
        // requisition's kind object.
        const StockBillKind& stockKind =
            Kind(kind) == Kind::Transfer ? MoveBillKind() : DrawBillKind();
        // The first clerk's action, written and held open.
        StockBillDocument first(dm, stockKind);
        QVERIFY(first.load(BillFind::ById, id));
        DocumentController firstController(dm);
        firstController.setStoredRow([&first] { return first.storedRow(); });
        firstController.takeSnapshot();
        const DocumentAction firstAction =
            deleteFirst ? first.deleteAction({}) : first.auditAction(true, {});
        QVERIFY(!firstAction.check || firstAction.check());
        // The transaction opened on dm stays uncommitted while the second clerk starts, with the
        // first action's write inside it.
        TransactionGuard guard(dm.acnDB);
        QVERIFY(guard.begun());
        // Before the write, the stored row still matches the first clerk's snapshot.
        QCOMPARE(firstController.storedChange(), StoredChange::None);
        QVERIFY(firstAction.write());

        prompt->clear();
        bool secondDone = true;
        // The second clerk runs on its own connection. It loads and snapshots the same document,
        // then does the other action: an audit when the first deletes, or a delete through its
        // controller when the first audits. secondDone records whether that action went through.
        OverlappingSaves::SecondClerk clerk(
            dm.ConnStr, [&](TdmPublic& own, const std::function<void()>& inItsAction) {
                StockBillDocument second(own, stockKind);
                if (!second.load(BillFind::ById, id))
                    return S("not loaded");
                DocumentController controller(own);
                controller.setStoredRow([&second] { return second.storedRow(); });
                controller.takeSnapshot();
                controller.setDeleteAction(second.deleteAction({}));
                inItsAction();
                secondDone = deleteFirst ? controller.run(second.auditAction(true, {}))
                                         : controller.deleteDocument();
                return QString();
            });
        // The first commits only after the second clerk is waiting, so the second's action meets
        // the committed state.
        clerk.untilWaiting(dm);
        QVERIFY(guard.commit());
        // join returns the second clerk's failure text, which is empty when it ran to the end.
        const QString failure = clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!secondDone);
        // The second clerk is refused with the shared text for the state the first left: deleted,
        // or audited.
        QCOMPARE(prompt->texts(),
                 QStringList{deleteFirst ? StoredText::Deleted : StoredText::Audited});
        // A delete first leaves no tabComeIn row for the id; an audit first leaves the one row.
        QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM tabComeIn WHERE ComeInID = ?"),
                                 {id.toLongLong()}),
                 qint64(deleteFirst ? 0 : 1));
        QString broken;
        QVERIFY2(LedgerInvariants::hold(dm, &broken), qPrintable(broken));
    }

    // The money documents' windows delete what they read: a receipt, a
    // payment or an invoice another clerk deleted or changed since is
    // refused, nothing written, no money row left without its document.
    void deleteOnAStaleMoneyWindow_data() {
        // Four documents, each deleted or changed, give eight rows. The expected refusal is the
        // shared deleted or changed text.
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("deleted"); // else changed
        QTest::addColumn<QString>("said");
        for (const char* document : {"receipt", "payment", "sales invoice", "other expense"}) {
            QTest::addRow("%s, other clerk deleted it", document)
                << S(document) << true << StoredText::Deleted;
            QTest::addRow("%s, other clerk changed it", document)
                << S(document) << false << StoredText::Changed;
        }
    }
    void deleteOnAStaleMoneyWindow() {
        QFETCH(QString, document);
        QFETCH(bool, deleted);
        QFETCH(QString, said);
        const bool receipt = document == S("receipt");
        const bool invoice = document == S("sales invoice");
        // Each row starts from the settlement rows with the invoice, payment and tabComeIn tables
        // emptied, so the unfiltered id lookups below find only the document just saved.
        SettlementFixture::resetSettlement(dm);
        TestRows::clearTables(dm, {"tabInvoice", "tabInvoiceSub", "TabInvoiceDuct"});
        TestRows::clearTables(dm, {"tabPay", "tabPaySub", "tabComeIn"});
        dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID IN (3, 53)"));
        std::unique_ptr<QWidget> window;
        std::function<bool()> deletePress;
        QString id;
        const bool expense = document == S("other expense");
        // The other expense is keyed by its number from edtNo, which is what the other clerk loads
        // it by.
        if (expense) {
            auto bill = std::make_unique<TfrmOtherEarning>();
            bill->SetKind(0);
            bill->resize(900, 560);
            bill->show();
            bill->AddLine(1, S("002"), LedgerFixture::money("60"), S("差旅"));
            QVERIFY(bill->Save());
            id = bill->findChild<QLineEdit*>(S("edtNo"))->text();
            // Its delete answers nothing: what it said and wrote tell.
            deletePress = [w = bill.get()] {
                w->DeleteBill();
                return false;
            };
            window = std::move(bill);
        } else if (invoice) {
            SettlementFixture::addSale(dm, 1, "XS-A", "2026-03-01", {"600", "400"});
            // The invoice window is opened after the main window is shown and its PowerList set to
            // two entries. It then ticks client 10's first bill.
            showMainWindow();
            main->PowerList = QStringList{S("1055"), S("1057")};
            auto w = shown<TfrmInvoiceInput>(1200, 600);
            auto* clients = w->findChild<QComboBox*>(S("pedtClnt"));
            clients->setCurrentIndex(clients->findData(S("10")));
            w->tree()->clickTick(w->tree()->billItem(0));
            QVERIFY2(w->Save(), qPrintable(prompt->texts().join(S(" | "))));
            // tabInvoice was emptied above, so its one row is the invoice just saved.
            id = TestRows::scalar(dm, S("SELECT ID FROM tabInvoice")).toString();
            deletePress = [w = w.get()] { return w->DeleteInvoice(); };
            window = std::move(w);
        } else if (receipt) {
            SettlementFixture::addSale(dm, 1, "XS-A", "2026-03-01", {"200", "300"});
            auto r = shown<TfrmReceive>(1100, 600);
            // A receipt of 500 is typed in full as the part against the first bill.
            r->findChild<QLineEdit*>(S("CurreyEdt"))->setText(S("500"));
            r->tree()->typePart(r->tree()->billItem(0), S("500"));
            QVERIFY(r->Save());
            id = TestRows::scalar(dm, S("SELECT ID FROM tabReceive")).toString();
            deletePress = [w = r.get()] { return w->DeleteReceipt(); };
            window = std::move(r);
        } else {
            // The payment needs a goods receipt for supplier 11 with 500 to pay. That row is
            // inserted directly rather than through a window.
            TestRows::execOrFail(dm, S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, "
                                       "SupplyID, PayNum, PayDate, FinFlag, StrikeFlag, WholeNo, "
                                       "WinFlag, PlaceID) VALUES (1, 'JH-1', '2026-03-01', 11, "
                                       "500, '2026-03-01', 0, 0, 9001, 0, 1)"));
            auto pay = shown<TfrmPayWin>(1100, 600);
            pay->NewBillForClient(S("11"));
            pay->CurreyEdt->setText(S("500"));
            pay->tbPayItClick();
            QVERIFY(pay->Save());
            id = TestRows::scalar(dm, S("SELECT ID FROM tabPay")).toString();
            // The payment window's delete is its cancel handler.
            deletePress = [w = pay.get()] { return w->tbCancleClick(); };
            window = std::move(pay);
        }
        {
            // The same second-connection pattern as the stock documents: the remark is changed,
            // the document is deleted or saved, and the connection closes before the window's
            // press.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            DocumentController controller(other);
            bool happened = false;
            if (expense) {
                OtherEarningDocument theirs(other, 0);
                QVERIFY(theirs.loadByNo(id));
                theirs.header.remark = S("乙改");
                happened = deleted ? controller.run(theirs.deleteAction({}))
                                   : controller.run(theirs.saveAction(controller, {}));
            } else if (invoice) {
                InvoiceDocument theirs(other, InvoiceAllocation::Mode::Sales);
                QVERIFY(theirs.load(id));
                theirs.header.Remark = S("乙改");
                happened = deleted ? theirs.deleteInvoice(S("华东商贸"))
                                   : controller.run(theirs.saveAction(controller, {}));
            } else if (receipt) {
                ReceiptDocument theirs(other);
                QVERIFY(theirs.load(id));
                theirs.header.Remark = S("乙改");
                happened = deleted ? theirs.deleteReceipt()
                                   : controller.run(theirs.saveAction(controller, {}));
            } else {
                PayDocument theirs(other);
                QVERIFY(theirs.loadPayment(id));
                theirs.header.Remark = S("乙改");
                happened = deleted ? theirs.deletePayment()
                                   : controller.run(theirs.saveAction(controller, {}));
            }
            other.CloseMain();
            QVERIFY2(happened, qPrintable(prompt->texts().join(S(" | "))));
        }
        auto moneyTables = [this] {
            return TestRows::tablesDigest(
                dm, {"tabReceive", "tabReceiveSub", "TabDuctReceive", "tabPay", "tabPaySub",
                     "tabInvoice", "tabInvoiceSub", "TabInvoiceDuct", "tabEarningOther",
                     "tabEarningOtherSub", "TabMoney", "tabRemain", "tabClient", "tabSales",
                     "tabComeIn", "TabOperRecord"});
        };
        // Taken after the other clerk's step, over the money tables, tabSales and tabComeIn.
        const QByteArray before = moneyTables();
        prompt->clear();
        // The delete must report failure. The expense's delete always returns false, so for it the
        // texts and tables decide.
        QVERIFY(!deletePress());
        QStringList texts = prompt->texts();
        // The delete's own question, answered Yes.
        texts.removeIf([](const QString& text) {
            // Beside the confirmation, the expense window shows a text with this prefix. Both are
            // dropped so that only the refusal remains.
            return text.contains(S("是否确认删除")) || text.startsWith(S("其他收支单["));
        });
        QCOMPARE(texts, QStringList{said});
        QCOMPARE(moneyTables(), before);
        // No TabMoney row may point at a WholeNo that no receipt, payment or other-earning row
        // holds; WholeNo 1 is excepted, as in moneyLeftBehind.
        QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WholeNo NOT IN "
                                       "(SELECT WholeNo FROM tabReceive UNION SELECT WholeNo "
                                       "FROM tabPay UNION SELECT WholeNo FROM "
                                       "tabEarningOther) AND WholeNo <> 1")),
                 qint64(0));
    }

    // Drops the test database once every test has run.
    void cleanupTestCase() { db.drop(); }
};

SALES_DB_TEST_MAIN(TestStalePresses)
#include "tst_stalepresses.moc"
