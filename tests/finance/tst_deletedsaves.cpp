// A stored document saved through its rules alone, with a controller that
// was given no stored row to check, after another clerk deleted it on a
// connection of their own: the save's UPDATE of the header row finds no row,
// so the save is refused with the deleted document's text and writes
// nothing (no lines, cash, balance, stock or settled flags without their
// document), for receipts, payments, the stock documents, an assembly, a
// quotation and a bill of materials. Transfers and advance bills write their stored row again
// as a new one: there the DELETE of the old row finds none.

#include "core/documents/ComeInInput.h"
#include "core/documents/DocumentController.h"
#include "core/documents/StoredDocumentCheck.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DbConnection.h"
#include "finance/InOutBankRules.h"
#include "finance/PayRules.h"
#include "finance/PayWin.h"
#include "finance/ReceiveRules.h"
#include "finance/RemainRules.h"
#include "finance/SettlementFixture.h"
#include "production/PMBill.h"
#include "production/PMBillRules.h"
#include "sales/CurSaleBill.h"
#include "sales/CurSaleRules.h"
#include "sales/OrderFixture.h"
#include "sales/QuoteBill.h"
#include "sales/QuoteRules.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleBillRules.h"
#include "stock/AssembleBill.h"
#include "stock/AssembleBillRules.h"
#include "stock/ComeInBackRules.h"
#include "stock/ComeInFixture.h"
#include "stock/StockBillRules.h"
#include "stock/StockDocFixture.h"
#include "stock/StockMembers.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese texts in this file (remarks, names, units)
// reach the database and widgets as written; txt forwards to it.
QString deletedSavesText(const char* text) {
    return QString::fromUtf8(text);
}

// A stored document of one kind loaded by its rules on the first clerk's
// connection, how the other clerk deletes it, and what the first one's
// save runs. The rules object lives as long as the case.
struct DeletedSaveCase {
    // Holds the loaded document with its type erased, so one case struct can carry any document
    // kind; the save lambda holds its own copy of the same pointer.
    std::shared_ptr<void> rules;
    // Builds the first clerk's save against the controller it is given; the test calls it only
    // after the other clerk's delete has gone through.
    std::function<DocumentAction(DocumentController&)> save;
    // Returns true only if the delete went through on the other clerk's connection; a false result
    // fails the row before any save is tried.
    std::function<bool(TdmPublic& other)> deleteElsewhere;
    // The question the save asks (and is answered Yes) before it writes.
    QStringList asked;
};

// The other clerk's delete of a document, through its rules' delete action.
template <class Rules> bool deleteThroughRules(TdmPublic& other, Rules& rules) {
    // The controller is built on the other clerk's connection, so the delete's writes go through
    // that connection and not through dm.
    DocumentController controller(other);
    return controller.run(rules.deleteAction({}));
}

} // namespace

// Each data row builds one document kind, saves and reloads it on dm, deletes it on a second
// connection, then saves the reloaded copy and checks that nothing changed.
class TestDeletedSaves : public AccountSetCase {
    Q_OBJECT

    static QString txt(const char* text) { return deletedSavesText(text); }

    // Every row of the tables these saves write, as text: a refused save
    // leaves them as they were.
    QByteArray written() {
        // The digest is taken after the delete and again after the refused save, and the two must
        // match. TabOperRecord is in the list, so a log row written by the save would also break
        // the match.
        return TestRows::tablesDigest(
            dm, {"tabReceive",       "tabReceiveSub",    "TabDuctReceive",
                 "tabPay",           "tabPaySub",        "TabMoney",
                 "tabRemain",        "tabUsrRemain",     "tabSales",
                 "tabSaleBack",      "tabComeIn",        "tabComeInBack",
                 "TabStoreDuct",     "tabStorage",       "tabClient",
                 "TabInvoiceManage", "tabInOutBank",     "tabQuote",
                 "tabQuoteSub",      "TabGroupMaterial", "TabGroupMaterielGroup",
                 "tabAssemble",      "TabOperRecord"});
    }
    // COALESCE turns the sum over an empty TabMoney into 0, so the comparison still works for
    // cases that book no cash.
    Money cashBooked() {
        return TestRows::moneyOf(dm, txt("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney"));
    }
    // Rows that name a document no longer there.
    qint64 orphans() {
        // Adds up three kinds of orphan rows: receipt sub rows without their receipt, payment sub
        // rows without their payment, and stock lines whose WholeNo matches no sales, goods
        // receipt, sales return, purchase return or assembly header. Stock lines with WholeNo 500
        // or 900000 are left out of the count.
        return TestRows::count(
            dm, txt("SELECT (SELECT COUNT(*) FROM tabReceiveSub WHERE RecID NOT IN (SELECT ID "
                    "FROM tabReceive)) + (SELECT COUNT(*) FROM tabPaySub WHERE PayID NOT IN "
                    "(SELECT ID FROM tabPay)) + (SELECT COUNT(*) FROM TabStoreDuct WHERE WholeNo "
                    "NOT IN (SELECT WholeNo FROM tabSales UNION SELECT WholeNo FROM tabComeIn "
                    "UNION SELECT WholeNo FROM tabSaleBack UNION SELECT WholeNo FROM "
                    "tabComeInBack UNION SELECT WholeNo FROM tabAssemble) AND WholeNo NOT IN (500, "
                    "900000))"));
    }
    // Counts settled sales bills and goods receipts. A save that wrote without its document must
    // not set FinFlag on any bill.
    qint64 settledBills() {
        return TestRows::count(dm, txt("SELECT (SELECT COUNT(*) FROM tabSales WHERE FinFlag = "
                                       "1) + (SELECT COUNT(*) FROM tabComeIn WHERE FinFlag = 1)"));
    }

    // Receipt SK-1 of 500.00 on XS-A (500.00), paid into the cash account.
    bool receiptCase(DeletedSaveCase* out) {
        // Clears the settlement tables, puts product 900 back and resets counter rows 7, 23 and
        // 57, so the receipt gets a fresh number.
        SettlementFixture::resetSettlement(dm);
        // Writes sale 1 for client 10. Its two lines are stored as -200 and -300, and its total is
        // their sum, 500.00, which the receipt below settles in full.
        SettlementFixture::addSale(dm, 1, "XS-A", "2026-03-01", {"200", "300"});
        {
            // The first save runs in its own scope, so the saving document and its controller are
            // gone before the stored copy is loaded.
            ReceiptDocument first(dm);
            if (!first.startNew(txt("10"), QDate::currentDate()))
                return false;
            first.header.RecNo = txt("SK-1");
            first.header.BankID = SettlementFixture::Cash;
            first.header.TotReceiveIt = LedgerFixture::money("500");
            first.alloc.amount = LedgerFixture::money("500");
            // Puts the whole 500.00 on bill row 0, the only open bill, XS-A.
            first.alloc.setBillPart(0, LedgerFixture::money("500"));
            DocumentController controller(dm);
            if (!controller.run(first.saveAction(controller, {})))
                return false;
        }
        // After the reset this is the only receipt, so the single ID read is the one just saved.
        const QString id = TestRows::scalar(dm, txt("SELECT ID FROM tabReceive")).toString();
        // A fresh load from the stored rows stands for the first clerk's open document.
        auto mine = std::make_shared<ReceiptDocument>(dm);
        if (!mine->load(id))
            return false;
        // The remark change gives the later save something of its own to write.
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        // The other clerk loads the same ID on their own connection and deletes it there.
        out->deleteElsewhere = [id](TdmPublic& other) {
            ReceiptDocument theirs(other);
            return theirs.load(id) && theirs.deleteReceipt();
        };
        return true;
    }
    // A payment of 500.00 on goods receipt JH-1 (500.00) of supplier 11.
    bool paymentCase(DeletedSaveCase* out) {
        FinanceFixture::resetTables(dm);
        TestRows::clearTables(dm, {"tabComeIn", "tabPay", "tabPaySub", "TabStoreDuct"});
        dm.ExecSql(txt("DELETE FROM TabAuthor WHERE ID IN (3, 53)"));
        // Goods receipt JH-1 owes 500.00 to supplier 11 and is unsettled (FinFlag 0). The payment
        // saved below is made against it.
        TestRows::execOrFail(dm,
                             txt("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                                 "PayNum, PayDate, FinFlag, StrikeFlag, WholeNo, WinFlag, PlaceID) "
                                 "VALUES (1, 'JH-1', '2026-03-01', 11, 500, '2026-03-01', 0, 0, "
                                 "100001, 0, 1)"));
        {
            // The payment is saved through its window, so the stored rows are the ones a clerk's
            // save leaves.
            auto pay = shown<TfrmPayWin>(1100, 600);
            pay->NewBillForClient(txt("11"));
            pay->CurreyEdt->setText(txt("500"));
            pay->tbPayItClick();
            if (!pay->Save())
                return false;
        }
        const QString id = TestRows::scalar(dm, txt("SELECT ID FROM tabPay")).toString();
        auto mine = std::make_shared<PayDocument>(dm);
        if (!mine->loadPayment(id))
            return false;
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        out->deleteElsewhere = [id](TdmPublic& other) {
            PayDocument theirs(other);
            return theirs.loadPayment(id) && theirs.deletePayment();
        };
        return true;
    }
    // A sales bill or cash sale of 4 P to client C, saved in its window.
    template <class Window, class Rules> bool saleCase(DeletedSaveCase* out) {
        SaleBillFixture::resetTables(dm);
        TestRows::clearTables(dm, {"tabSaleBack", "TabMoney", "tabRemain", "TabInvoiceManage"});
        // Receives 10 of P at 5 into stock and returns the batch row. The sale line then draws 4
        // from that batch.
        const QString batch =
            SaleBillFixture::receive(dm, SaleBillFixture::P, 10, "5", txt("2024-01-01"));
        {
            auto bill = shown<Window>(1100, 600);
            // The template keyword is needed because bill's type depends on Window.
            bill->template findChild<QComboBox*>(txt("pedtClnt"))->setCurrentText(txt("客户C"));
            if (!bill->AddLine(SaleBillFixture::saleLine(batch, "4")) || !bill->Save())
                return false;
        }
        const QString id = TestRows::scalar(dm, txt("SELECT SaleID FROM tabSales")).toString();
        auto mine = std::make_shared<Rules>(dm);
        if (!mine->loadById(id))
            return false;
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        out->deleteElsewhere = [id](TdmPublic& other) {
            // The other clerk's copy is built on their own connection from the same Rules type.
            Rules theirs(other);
            return theirs.loadById(id) && deleteThroughRules(other, theirs);
        };
        return true;
    }
    // A return of 2 of the 4 P a sales bill sold, refunded from the cash account.
    bool saleReturnCase(DeletedSaveCase* out) {
        // The sale case is only used to leave a stored sales bill behind. Its own save and delete
        // lambdas are dropped.
        DeletedSaveCase sale;
        if (!saleCase<TfrmSaleBill, SaleBillDocument>(&sale))
            return false;
        const QString saleId = TestRows::scalar(dm, txt("SELECT SaleID FROM tabSales")).toString();
        const QString saleNo = TestRows::scalar(dm, txt("SELECT SaleNO FROM tabSales")).toString();
        // The cash account holds the refund: the save reads it again.
        FinanceFixture::deposit(dm, SettlementFixture::Cash, "1000");
        {
            SaleBackDocument first(dm);
            first.clear(QDate::currentDate());
            first.header.ClientID = SaleBillFixture::C;
            first.header.PlaceID = SaleBillFixture::W1;
            first.header.BankID = SettlementFixture::Cash;
            // drawSale copies the bill's sold lines into the return. A single line is expected,
            // the 4 of P sold above.
            if (!first.drawSale(saleId, saleNo) || first.lines.rows().size() != 1)
                return false;
            // The drawn line is changed to return 2 of the 4. Its total and cost are first divided
            // down to one unit and then doubled. For example, 4 units totalling 40.00 give 10.00
            // each, so the return line comes to 20.00.
            StoreDuctRecord two = *first.lines.row(0);
            const Money whole = Money::fromDouble(two.Snumber);
            // If dividedBy yields no value, value_or keeps the total unscaled instead of failing.
            two.TotMoney = two.TotMoney.dividedBy(whole).value_or(two.TotMoney).times(2.0);
            two.costMoney = two.costMoney.dividedBy(whole).value_or(two.costMoney).times(2.0);
            two.Snumber = 2;
            if (!first.lines.change(0, two))
                return false;
            DocumentController controller(dm);
            if (!controller.run(first.saveAction(controller, {}, {})))
                return false;
        }
        const QString id =
            TestRows::scalar(dm, txt("SELECT SaleBackID FROM tabSaleBack")).toString();
        auto mine = std::make_shared<SaleBackDocument>(dm);
        if (!mine->loadById(id))
            return false;
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        // The return's save action takes three arguments, not two, and is called that way here as
        // well.
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}, {}); };
        out->deleteElsewhere = [id](TdmPublic& other) {
            SaleBackDocument theirs(other);
            return theirs.loadById(id) && deleteThroughRules(other, theirs);
        };
        return true;
    }
    // A stock document of the kind with one line of 3 P from W1 (to W2 for
    // a transfer); the first clerk's save adds a second line.
    bool stockCase(const QString& kind, DeletedSaveCase* out) {
        ComeInFixture::resetTables(dm);
        if (!ComeInFixture::resetReturnRows(dm))
            return false;
        TestRows::clearTables(dm, {"tabSaleBack"});
        // Opening stock of 10 P in W1 at a cost of 5 (50 in all), batch B1. Every document line
        // refers to this row through batrefID.
        StoreDuctRecord in =
            LedgerFixture::line(ComeInFixture::W1, ComeInFixture::P, 10, txt("0"), txt("900000"));
        in.CostPrice = LedgerFixture::money("5");
        in.costMoney = LedgerFixture::money("50");
        in.cBatch = txt("B1");
        in.BatDate = txt("2025-12-31");
        if (!WriteStoreDucts(dm, {in}))
            return false;
        const QString batch = LedgerFixture::lastStockRowId(dm);
        // The factory is captured by the delete lambda, so the other clerk builds the same kind of
        // document on their own connection.
        auto make = [kind](TdmPublic& db) -> std::shared_ptr<StockBillDocument> {
            if (kind == txt("purchase return"))
                return std::make_shared<ComeInBackDocument>(db);
            if (kind == txt("transfer"))
                return std::make_shared<StockBillDocument>(db, MoveBillKind());
            if (kind == txt("issue"))
                return std::make_shared<StockBillDocument>(db, DrawBillKind());
            return std::make_shared<StockBillDocument>(db, ComeInBillKind());
        };
        // Each line takes P at 5 from the opening batch. Only the quantity differs: 3 in the first
        // save and 2 in the added line.
        auto line = [&batch](double quantity) {
            tagComeInSub l = ComeInFixture::receiptLine(ComeInFixture::P, quantity, "5");
            l.batrefID = batch;
            return l;
        };
        // A purchase return also needs the cash account and the place name. The other kinds only
        // take the warehouse.
        auto prepare = [&](StockBillDocument& bill) {
            bill.header.PlaceID = ComeInFixture::W1;
            if (auto* back = dynamic_cast<ComeInBackDocument*>(&bill)) {
                back->BankID = SettlementFixture::Cash;
                back->PlaceName = txt("主仓库");
            }
        };
        QString id;
        {
            std::shared_ptr<StockBillDocument> first = make(dm);
            prepare(*first);
            // prepare is applied before clear and again after it, so the fields it sets hold after
            // clear whatever clear does with them.
            first->clear(QDate::currentDate());
            prepare(*first);
            first->header.SupplyID = txt("20");
            if (kind == txt("transfer"))
                first->header.OptType = StockBillDocument::PlaceNameOf(dm, txt("2"));
            if (!first->addLine(line(3)))
                return false;
            DocumentController controller(dm);
            if (!controller.run(first->saveAction(controller, {})))
                return false;
            // ComeInID is filled in by the save and is the key the stored copy is loaded by.
            id = first->header.ComeInID;
        }
        std::shared_ptr<StockBillDocument> mine = make(dm);
        // The stored copy gets a second line of 2 P, so the first clerk's save has lines to write.
        if (!mine->load(BillFind::ById, id) || !mine->addLine(line(2)))
            return false;
        prepare(*mine);
        // A loaded transfer is given its destination again before the save, as in the first save.
        if (kind == txt("transfer"))
            mine->header.OptType = StockBillDocument::PlaceNameOf(dm, txt("2"));
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        // make and id are captured by value, because the lambda runs after this method has
        // returned.
        out->deleteElsewhere = [make, id](TdmPublic& other) {
            std::shared_ptr<StockBillDocument> theirs = make(other);
            return theirs->load(BillFind::ById, id) && deleteThroughRules(other, *theirs);
        };
        return true;
    }

    // An assembly of 2 A from C x3 each, saved in its window; the first
    // clerk's save adds D x1 each.
    bool assemblyCase(DeletedSaveCase* out) {
        // Stock for the components: 10 of C at 4 and 10 of D at 1.5.
        StockDocFixture::resetTables(dm);
        StockDocFixture::receive(dm, StockDocFixture::C, 10, "4");
        StockDocFixture::receive(dm, StockDocFixture::D, 10, "1.5");
        QString number;
        {
            auto bill = shown<TfrmAssembleBill>(1000, 560);
            bill->chkAssemble->setChecked(true);
            // Assembles 2 of A priced at 30 from C, three each at 4.
            bill->TakeProduct(StockDocFixture::A, txt("货品A"), txt("个"),
                              LedgerFixture::money("30"));
            bill->edtQty->setText(txt("2"));
            bill->AddLine(StockDocFixture::componentLine(StockDocFixture::C, "货品C", 3, "4"));
            // The number is read from the window before Save, and the stored copy is then found by
            // that number.
            number = bill->edtNo->text();
            if (!bill->Save())
                return false;
        }
        auto mine = std::make_shared<AssembleBillDocument>(dm);
        if (!mine->loadByNo(number))
            return false;
        // Adds D, one each at 1.5, to the stored copy, so the save has a new line to write.
        mine->lines.append(StockDocFixture::componentLine(StockDocFixture::D, "货品D", 1, "1.5"));
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        out->deleteElsewhere = [number](TdmPublic& other) {
            AssembleBillDocument theirs(other);
            return theirs.loadByNo(number) && deleteThroughRules(other, theirs);
        };
        return true;
    }

    // A quotation of 4 P at 12.50 to client C, saved in its window.
    bool quotationCase(DeletedSaveCase* out) {
        SaleBillFixture::resetTables(dm);
        OrderFixture::resetOrders(dm);
        {
            auto quote = shown<TfrmQuoteBill>();
            quote->findChild<QComboBox*>(txt("pedtClnt"))->setCurrentText(txt("客户C"));
            // While NewLine runs, the line editor dialog is filled with 4 of P at 12.50 and
            // confirmed. Every dialog the interceptor sees reports Rejected as its modal result.
            ModalRunner::setInterceptor([](QDialog& dialog) {
                if (auto* editor = qobject_cast<TfrmComeInInput*>(&dialog)) {
                    editor->TakeFoundProduct({SaleBillFixture::P, txt("产品P"), txt("P10"),
                                              txt("个"), QString(), LedgerFixture::money("5")});
                    editor->cedtPrice->setText(txt("12.5"));
                    editor->cedtNumber->setText(txt("4"));
                    editor->btnOKClick();
                }
                return int(QDialog::Rejected);
            });
            quote->NewLine();
            // The interceptor is removed, so later dialogs in this case run as usual.
            ModalRunner::setInterceptor({});
            if (!quote->Save())
                return false;
        }
        const QString id = TestRows::scalar(dm, txt("SELECT ID FROM tabQuote")).toString();
        auto mine = std::make_shared<QuoteDocument>(dm);
        if (!mine->loadById(id))
            return false;
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        out->deleteElsewhere = [id](TdmPublic& other) {
            QuoteDocument theirs(other);
            DocumentController controller(other);
            // The quotation's delete action takes a callback that returns an empty QString.
            return theirs.loadById(id) &&
                   controller.run(theirs.deleteAction([] { return QString(); }, {}));
        };
        return true;
    }
    // A bill of materials for A: C x2, saved in its window; the first
    // clerk's save adds D x1.
    bool materialsCase(DeletedSaveCase* out) {
        StockDocFixture::resetTables(dm);
        TestRows::clearTables(dm, {"TabGroupMaterial", "TabGroupMaterielGroup"});
        for (int counter : {26, 27})
            TestRows::resetCounter(dm, counter);
        // Builds a material line: the product number is "P" followed by the ID, with unit 个 and
        // the given quantity.
        auto line = [](const QString& product, const char* name, double quantity) {
            tagRecPrdt l;
            l.ProductID = product;
            l.ProductNO = txt("P") + product;
            l.ProductName = txt(name);
            l.CUnit = txt("个");
            l.Quantity = quantity;
            return l;
        };
        QString number;
        {
            auto bill = shown<TfrmPM>(900, 520);
            bill->TakeProduct(txt("P20"), txt("货品A"), txt("S20"));
            bill->dectName->setText(txt("A的物料"));
            // The saved bill of materials has one line, C x2. The first clerk's copy adds D x1 at
            // 455.
            bill->AddLine(line(StockDocFixture::C, "货品C", 2));
            number = bill->edtNo->text();
            if (!bill->Save())
                return false;
        }
        auto mine = std::make_shared<PMBillDocument>(dm);
        if (!mine->loadByNo(number))
            return false;
        mine->lines.append(line(StockDocFixture::D, "货品D", 1));
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        out->deleteElsewhere = [number](TdmPublic& other) {
            PMBillDocument theirs(other);
            return theirs.loadByNo(number) && deleteThroughRules(other, theirs);
        };
        return true;
    }

    // A money bill gone as a whole: its row and what it booked, in one
    // transaction of the other clerk's.
    static bool deleteBill(TdmPublic& other, const QString& statement, const QVariantList& key,
                           const std::function<bool()>& postings) {
        // The steps run in order and stop at the first failure. The transaction must begin, the
        // DELETE must remove exactly one row, and the postings must be removed, and commit is
        // reached only after all three succeed.
        TransactionGuard guard(other.acnDB);
        return guard.begun() && other.ExecSql(statement, key) &&
               other.qryCom1.rowsAffected() == 1 && postings() && guard.commit();
    }
    // A transfer of 1000.00 from the cash account (1500.00) to the bank.
    bool transferCase(DeletedSaveCase* out) {
        FinanceFixture::resetTables(dm);
        // The 1500.00 deposit lets 1000.00 leave the cash account in the transfer below.
        FinanceFixture::deposit(dm, FinanceFixture::Cash, "1500");
        QString number;
        {
            InOutBankDocument first(dm);
            first.clear(QDate::currentDate());
            first.header.OutBankID = FinanceFixture::Cash;
            first.header.InBankID = FinanceFixture::Bank;
            first.header.InOutSum = LedgerFixture::money("1000");
            first.header.ManID = txt("张三");
            DocumentController controller(dm);
            if (!controller.run(first.saveAction(controller, {})))
                return false;
            number = first.header.InOutNo;
        }
        auto mine = std::make_shared<InOutBankDocument>(dm);
        if (!mine->loadByNo(number))
            return false;
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        // WholeNo is copied out of the stored copy, so the delete lambda does not need to hold the
        // document.
        const QString wholeNo = mine->header.WholeNo;
        out->deleteElsewhere = [wholeNo](TdmPublic& other) {
            // The other clerk removes the transfer's row and its money postings directly, in one
            // transaction, without going through the transfer's rules.
            return deleteBill(other, txt("DELETE FROM tabInOutBank WHERE WholeNo = ?"),
                              {wholeNo.toLongLong()},
                              [&other, wholeNo] { return DelMoney(other, wholeNo); });
        };
        // The transfer's save asks this question before it writes. The test then expects it to be
        // followed by the deleted-document text.
        out->asked = {InOutBankText::Question};
        return true;
    }
    // An advance receipt from customer 10, or a prepayment to supplier 11,
    // of 500.00 on the party's balance.
    bool advanceCase(const RemainKind& kind, DeletedSaveCase* out) {
        FinanceFixture::resetTables(dm);
        // Customer 10 for an advance receipt and supplier 11 for a prepayment, chosen by comparing
        // the kind's iflag.
        const QString party = kind.iflag == AdvanceReceiptKind().iflag ? txt("10") : txt("11");
        QString number;
        {
            RemainDocument first(dm, kind);
            if (!first.clear(QDate::currentDate()))
                return false;
            first.header.ClientID = party;
            first.header.PayModeID = txt("1");
            first.header.ManID = txt("M01");
            first.header.RecNum = LedgerFixture::money("500");
            DocumentController controller(dm);
            if (!controller.run(first.saveAction(controller, {})))
                return false;
            number = first.header.RemainNo;
        }
        auto mine = std::make_shared<RemainDocument>(dm, kind);
        if (!mine->loadByNo(number))
            return false;
        mine->header.Remark = txt("甲改");
        out->rules = mine;
        out->save = [mine](DocumentController& c) { return mine->saveAction(c, {}); };
        const QString wholeNo = mine->header.WholeNo;
        // iflag is captured along with the number, so the DELETE only matches a row of this kind.
        out->deleteElsewhere = [wholeNo, party, iflag = kind.iflag](TdmPublic& other) {
            return deleteBill(
                other, txt("DELETE FROM tabUsrRemain WHERE WholeNo = ? AND iflag = ?"),
                {wholeNo.toLongLong(), iflag},
                [&other, party, wholeNo] { return DelRemain(other, party, wholeNo); });
        };
        // Each advance kind asks its own question before it writes.
        out->asked = {kind.question};
        return true;
    }

public:
    TestDeletedSaves() : AccountSetCase(QString()) {}

private slots:
    // One data row per document kind. The row names are also the keys the dispatch below compares
    // against.
    void savedAfterDeletedElsewhereIsRefused_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"receipt", "payment", "sales bill", "cash sale", "sales return", "goods receipt",
              "purchase return", "transfer", "issue", "assembly", "quotation", "bill of materials",
              "cash or bank transfer", "advance receipt", "prepayment"})
            QTest::newRow(kind) << txt(kind);
    }
    void savedAfterDeletedElsewhereIsRefused() {
        QFETCH(QString, kind);
        // asked stays empty for the kinds whose save asks nothing before writing.
        DeletedSaveCase c;
        bool made = false;
        if (kind == txt("receipt"))
            made = receiptCase(&c);
        else if (kind == txt("payment"))
            made = paymentCase(&c);
        else if (kind == txt("sales bill"))
            made = saleCase<TfrmSaleBill, SaleBillDocument>(&c);
        else if (kind == txt("cash sale"))
            made = saleCase<TfrmCurSaleBill, CurSaleDocument>(&c);
        else if (kind == txt("sales return"))
            made = saleReturnCase(&c);
        else if (kind == txt("assembly"))
            made = assemblyCase(&c);
        else if (kind == txt("quotation"))
            made = quotationCase(&c);
        else if (kind == txt("bill of materials"))
            made = materialsCase(&c);
        else if (kind == txt("cash or bank transfer"))
            made = transferCase(&c);
        else if (kind == txt("advance receipt"))
            made = advanceCase(AdvanceReceiptKind(), &c);
        else if (kind == txt("prepayment"))
            made = advanceCase(PrepaymentKind(), &c);
        else
            made = stockCase(kind, &c);
        // If the case could not be built, the failure prints every text the prompt recorded.
        QVERIFY2(made, qPrintable(prompt->texts().join(txt("|"))));

        {
            // A second connection with the same connection string stands for the other clerk.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY2(c.deleteElsewhere(other), qPrintable(prompt->texts().join(txt("|"))));
            // The other connection is closed before the save, so the first clerk's save runs
            // alone.
            other.CloseMain();
        }

        // The snapshot is taken after the delete and before the save, so only the save's own
        // writes could change it.
        const QByteArray before = written();
        // A non-empty digest rules out a match between two empty snapshots.
        QVERIFY(!before.isEmpty());
        const Money cash = cashBooked();
        const qint64 settled = settledBills();
        // The delete itself must leave no orphan rows, so any orphan found after the save would
        // come from the save.
        QCOMPARE(orphans(), qint64(0));

        // A bare controller: no stored row to check, only the rules' own writes.
        DocumentController controller(dm);
        // The save action is handed to the controller directly, with no stored row for it to check
        // first.
        controller.setSaveAction(c.save(controller));
        // The prompt is cleared, so only the texts the save produces are compared.
        prompt->clear();
        QVERIFY2(!controller.save(), qPrintable(prompt->texts().join(txt("|"))));
        // The texts must match exactly: the case's question, if it has one, then the
        // deleted-document text, and nothing else.
        QCOMPARE(prompt->texts(), c.asked + QStringList{StoredText::Deleted});
        QCOMPARE(orphans(), qint64(0));
        QCOMPARE(cashBooked(), cash);
        QCOMPARE(settledBills(), settled);
        // A refused save must leave every listed table row for row as it was.
        QCOMPARE(written(), before);
    }
};

SALES_DB_TEST_MAIN(TestDeletedSaves)
#include "tst_deletedsaves.moc"
