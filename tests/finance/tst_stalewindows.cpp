// A window still open on a stored document that another clerk deleted,
// changed, audited or reversed since it was shown: its save is refused with
// the reason and writes nothing (receipts, payments, sales and stock bills,
// production bills and quotations); a stale receipt saved by its rules alone
// still cannot give a bill more than its total; and two windows saving one
// receipt at the same moment: the second waits for the first and is refused.

#include "core/documents/ComeInInput.h"
#include "core/documents/DocumentController.h"
#include "core/documents/StoredDocumentCheck.h"
#include "core/ledger/GoodsReceiptDeletion.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DbConnection.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/InOutBankRules.h"
#include "finance/PayRules.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "finance/ReceiveRules.h"
#include "finance/RemainRules.h"
#include "finance/SettlementFixture.h"
#include "masterdata/StrikeRules.h"
#include "production/PMBill.h"
#include "production/PMBillRules.h"
#include "sales/OrderFixture.h"
#include "sales/QuoteBill.h"
#include "sales/QuoteRules.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleBillRules.h"
#include "stock/ComeInBill.h"
#include "stock/ComeInFixture.h"
#include "stock/StockDocFixture.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>

// Each test gets a stored document from a window or from a rules type, has a second connection act
// on it, and then checks what the first side's save does to the tables. dm is the test's own
// connection; prompt collects the texts a save shows and is cleared before each save under test.
class TestStaleWindows : public AccountSetCase {
    Q_OBJECT

    static QString txt(const char* text) { return QString::fromUtf8(text); }

    // Every row of the tables a save of these documents writes, as text:
    // a refused save leaves them as they were.
    QByteArray written() {
        // The digest is compared byte for byte before and after a refused save, so a row added,
        // removed or changed in any of these sixteen tables fails the comparison.
        return TestRows::tablesDigest(dm, {"tabReceive", "tabReceiveSub", "TabDuctReceive",
                                           "TabMoney", "tabRemain", "tabSales", "TabStoreDuct",
                                           "tabStorage", "tabComeIn", "tabPay", "tabPaySub",
                                           "tabQuote", "tabQuoteSub", "TabGroupMaterial",
                                           "TabGroupMaterielGroup", "TabOperRecord"});
    }
    // What receipts (+) and payments (-) booked to the accounts.
    Money moneyBooked() {
        // Only rows with WinFlag 1 or 2 are summed. COALESCE turns an empty match into 0 rather
        // than NULL, so the cases that expect "0" compare as 0.00.
        return TestRows::moneyOf(
            dm, txt("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney WHERE WinFlag IN (1, 2)"));
    }

    // The other clerk, on a connection of its own.
    struct Clerk {
        // The second clerk gets its own TdmPublic so that its step runs on a separate connection.
        // That connection is opened with the test's connection string and closed before the window
        // saves.
        TdmPublic dm;
    };

    // A receipt of 500.00 on bill XS-A (500.00), saved in the window.
    std::unique_ptr<TfrmReceive> savedReceipt(QString* id) {
        // The settlement holds one sale, 1, on bill XS-A with parts 200 and 300. The receipt of
        // 500 below therefore covers the bill exactly.
        SettlementFixture::resetSettlement(dm);
        SettlementFixture::addSale(dm, 1, "XS-A", "2026-03-01", {"200", "300"});
        auto r = shown<TfrmReceive>(1100, 600);
        r->findChild<QLineEdit*>(txt("CurreyEdt"))->setText(txt("500"));
        // The 500 is typed into the tree's first bill item, so the whole amount goes to XS-A.
        r->tree()->typePart(r->tree()->billItem(0), txt("500"));
        // A failed save returns an empty pointer, which makes the caller's QVERIFY fail. The ID is
        // read with no filter, so it expects tabReceive to hold just this receipt.
        if (!r->Save())
            return {};
        *id = TestRows::scalar(dm, txt("SELECT ID FROM tabReceive")).toString();
        return r;
    }
    // A payment of 500.00 on goods receipt JH-1 (500.00) of supplier 11.
    std::unique_ptr<TfrmPayWin> savedPayment(QString* id) {
        FinanceFixture::resetTables(dm);
        TestRows::clearTables(dm, {"tabComeIn", "tabPay", "tabPaySub"});
        dm.ExecSql(txt("DELETE FROM TabAuthor WHERE ID IN (3, 53)"));
        // JH-1 is inserted directly by SQL with PayNum 500 and FinFlag 0 for supplier 11, giving
        // the payment window one bill to work on. execOrFail stops the test if the insert fails.
        TestRows::execOrFail(dm,
                             txt("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                                 "PayNum, PayDate, FinFlag, StrikeFlag, WholeNo, WinFlag, PlaceID) "
                                 "VALUES (1, 'JH-1', '2026-03-01', 11, 500, '2026-03-01', 0, 0, "
                                 "9001, 0, 1)"));
        auto pay = shown<TfrmPayWin>(1100, 600);
        pay->NewBillForClient(txt("11"));
        pay->CurreyEdt->setText(txt("500"));
        // The amount is set in CurreyEdt before tbPayItClick runs, so that click works with 500.
        pay->tbPayItClick();
        if (!pay->Save())
            return {};
        *id = TestRows::scalar(dm, txt("SELECT ID FROM tabPay")).toString();
        return pay;
    }
    // A sales bill of 4 P to client C, saved.
    std::unique_ptr<TfrmSaleBill> savedSale(QString* number) {
        SaleBillFixture::resetTables(dm);
        // Ten of P at 5 are received first so there is a batch to sell from. The returned batch
        // goes into the sale line.
        const QString batch = SaleBillFixture::receive(dm, SaleBillFixture::P, 10, "5");
        auto bill = shown<TfrmSaleBill>(1100, 600);
        bill->findChild<QComboBox*>(txt("pedtClnt"))->setCurrentText(txt("客户C"));
        // AddLine is checked before Save. Because of the short-circuit, a rejected line skips the
        // save and returns an empty pointer.
        if (!bill->AddLine(SaleBillFixture::saleLine(batch, "4")) || !bill->Save())
            return {};
        *number = bill->findChild<QLineEdit*>(txt("edtNo"))->text();
        return bill;
    }
    // A goods receipt of 10 P at 5, saved.
    std::unique_ptr<TfrmComeInBill> savedGoodsReceipt(QString* id) {
        ComeInFixture::resetTables(dm);
        auto bill = shown<TfrmComeInBill>(1200, 600);
        if (!bill->AddLine(ComeInFixture::receiptLine(ComeInFixture::P, 10, "5")) || !bill->Save())
            return {};
        *id = TestRows::scalar(dm, txt("SELECT ComeInID FROM tabComeIn")).toString();
        return bill;
    }
    // A bill of materials for A: C x2, saved.
    std::unique_ptr<TfrmPM> savedMaterials(QString* number) {
        StockDocFixture::resetTables(dm);
        TestRows::clearTables(dm, {"TabGroupMaterial", "TabGroupMaterielGroup"});
        for (int counter : {26, 27})
            TestRows::resetCounter(dm, counter);
        auto bill = shown<TfrmPM>(900, 520);
        // The product A is taken before the line for C with quantity 2 is added.
        bill->TakeProduct(txt("P20"), txt("货品A"), txt("S20"));
        bill->dectName->setText(txt("A的物料"));
        tagRecPrdt line;
        line.ProductID = StockDocFixture::C;
        line.ProductNO = txt("P") + StockDocFixture::C;
        line.ProductName = txt("货品C");
        line.CUnit = txt("个");
        line.Quantity = 2;
        bill->AddLine(line);
        *number = bill->edtNo->text();
        if (!bill->Save())
            return {};
        return bill;
    }
    // A quotation of 4 P at 12.50 to client C, saved.
    std::unique_ptr<TfrmQuoteBill> savedQuote(QString* id) {
        SaleBillFixture::resetTables(dm);
        OrderFixture::resetOrders(dm);
        auto quote = shown<TfrmQuoteBill>();
        quote->findChild<QComboBox*>(txt("pedtClnt"))->setCurrentText(txt("客户C"));
        // The interceptor answers the dialog that NewLine opens. When that dialog is a
        // TfrmComeInInput, it fills product P, price 12.5 and quantity 4 and presses OK. Every
        // intercepted dialog reports Rejected as its result.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmComeInInput*>(&dialog)) {
                editor->TakeFoundProduct({SaleBillFixture::P, txt("产品P"), txt("P10"), txt("个"),
                                          QString(), LedgerFixture::money("5")});
                editor->cedtPrice->setText(txt("12.5"));
                editor->cedtNumber->setText(txt("4"));
                editor->btnOKClick();
            }
            return int(QDialog::Rejected);
        });
        quote->NewLine();
        // The interceptor is cleared right after NewLine, so it answers no dialog later in the
        // test.
        ModalRunner::setInterceptor({});
        if (!quote->Save())
            return {};
        *id = TestRows::scalar(dm, txt("SELECT ID FROM tabQuote")).toString();
        return quote;
    }

    // The other clerk's step on the stored document.
    bool meanwhile(TdmPublic& other, const QString& family, const QString& step,
                   const QString& key) {
        const QDate today = QDate::currentDate();
        if (family == txt("receipt")) {
            ReceiptDocument theirs(other);
            if (!theirs.load(key))
                return false;
            // Both receipt delete steps delete first. Only "delete" stops there. "delete, third
            // clerk" then saves a new receipt, SK-THIRD, of 500 to the bank, with the whole amount
            // on bill part 0, so the same bill is received again by someone else.
            if (step == txt("delete") || step == txt("delete, third clerk")) {
                if (!theirs.deleteReceipt())
                    return false;
                if (step == txt("delete"))
                    return true;
                // A third clerk receives the whole bill again.
                ReceiptDocument third(other);
                if (!third.startNew(txt("10"), today))
                    return false;
                third.header.RecNo = txt("SK-THIRD");
                third.header.BankID = SettlementFixture::Bank;
                third.header.TotReceiveIt = LedgerFixture::money("500");
                third.alloc.amount = LedgerFixture::money("500");
                third.alloc.setBillPart(0, LedgerFixture::money("500"));
                DocumentController controller(other);
                return controller.run(third.saveAction(controller, {}));
            }
            // Any other receipt step changes only the remark and saves, so the stored receipt no
            // longer matches what the window read.
            theirs.header.Remark = txt("乙改");
            DocumentController controller(other);
            return controller.run(theirs.saveAction(controller, {}));
        }
        if (family == txt("payment")) {
            PayDocument theirs(other);
            return theirs.loadPayment(key) && theirs.deletePayment();
        }
        if (family == txt("sale")) {
            // "reverse" calls DoStrike with 4, the sale number and today's date as ISO text. Every
            // other sale step audits the loaded bill through a controller.
            if (step == txt("reverse"))
                return StrikeRules::DoStrike(
                    other, 4, {key, today.toString(Qt::ISODate), txt("-1"), QString()});
            SaleBillDocument theirs(other);
            if (!theirs.load(BillFind::ByNo, key))
                return false;
            DocumentController controller(other);
            return controller.run(theirs.auditAction(true, {}));
        }
        if (family == txt("goods receipt"))
            return DeleteGoodsReceipt(other, key);
        if (family == txt("materials")) {
            PMBillDocument theirs(other);
            if (!theirs.loadByNo(key))
                return false;
            theirs.header.Remark = txt("乙改");
            DocumentController controller(other);
            return controller.run(theirs.saveAction(controller, {}));
        }
        if (family == txt("quotation")) {
            QuoteDocument theirs(other);
            if (!theirs.loadById(key))
                return false;
            DocumentController controller(other);
            // The deletion is run with a callback that returns an empty QString.
            return controller.run(theirs.deleteAction([] { return QString(); }, {}));
        }
        return false;
    }

public:
    TestStaleWindows() : AccountSetCase(QString()) {}

private:
    // Seeding the data folder under AppFolder must succeed, or QVERIFY fails the preparation.
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }

private slots:
    // The window shows a stored document; the other clerk's step; the window
    // changes only its remark and saves: refused, said why, nothing written.
    void staleWindowSaveIsRefused_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("said");
        // An empty cash value skips the money check. "0" means the deleted receipt or payment left
        // nothing booked. "500" means the third clerk's receipt, or the changed receipt, is still
        // booked.
        QTest::addColumn<QString>("cash"); // cash booked afterwards; empty: not asked
        QTest::newRow("receipt deleted meanwhile")
            << txt("receipt") << txt("delete") << StoredText::Deleted << txt("0");
        QTest::newRow("receipt deleted, a third clerk received the bill")
            << txt("receipt") << txt("delete, third clerk") << StoredText::Deleted << txt("500");
        QTest::newRow("receipt changed by another clerk's save")
            << txt("receipt") << txt("change") << StoredText::Changed << txt("500");
        QTest::newRow("payment deleted meanwhile")
            << txt("payment") << txt("delete") << StoredText::Deleted << txt("0");
        QTest::newRow("sales bill audited meanwhile")
            << txt("sale") << txt("audit") << StoredText::Audited << QString();
        QTest::newRow("sales bill reversed meanwhile")
            << txt("sale") << txt("reverse") << StoredText::Reversed << QString();
        QTest::newRow("goods receipt deleted meanwhile")
            << txt("goods receipt") << txt("delete") << StoredText::Deleted << QString();
        QTest::newRow("bill of materials changed by another clerk's save")
            << txt("materials") << txt("change") << StoredText::Changed << QString();
        QTest::newRow("quotation deleted meanwhile")
            << txt("quotation") << txt("delete") << StoredText::Deleted << QString();
    }
    void staleWindowSaveIsRefused() {
        QFETCH(QString, family);
        QFETCH(QString, step);
        QFETCH(QString, said);
        QFETCH(QString, cash);
        QString key;
        // window owns the document through the DocumentWindow base, while save keeps a typed
        // pointer so that the concrete Save is called. get() is taken before the move, and the
        // object itself does not move, so the pointer stays valid while window lives.
        std::unique_ptr<DocumentWindow> window;
        std::function<bool()> save;
        if (family == txt("receipt")) {
            auto r = savedReceipt(&key);
            QVERIFY(r);
            save = [w = r.get()] { return w->Save(); };
            window = std::move(r);
        } else if (family == txt("payment")) {
            auto pay = savedPayment(&key);
            QVERIFY(pay);
            save = [w = pay.get()] { return w->Save(); };
            window = std::move(pay);
        } else if (family == txt("sale")) {
            auto bill = savedSale(&key);
            QVERIFY(bill);
            save = [w = bill.get()] { return w->Save(); };
            window = std::move(bill);
        } else if (family == txt("goods receipt")) {
            auto bill = savedGoodsReceipt(&key);
            QVERIFY(bill);
            save = [w = bill.get()] { return w->Save(); };
            window = std::move(bill);
        } else if (family == txt("materials")) {
            auto bill = savedMaterials(&key);
            QVERIFY(bill);
            save = [w = bill.get()] { return w->Save(); };
            window = std::move(bill);
        } else {
            auto quote = savedQuote(&key);
            QVERIFY(quote);
            save = [w = quote.get()] { return w->Save(); };
            window = std::move(quote);
        }
        // Every family's window must have an edtRemark line edit. The remark is the only field the
        // stale save changes.
        auto* remark = window->findChild<QLineEdit*>(txt("edtRemark"));
        QVERIFY(remark);

        Clerk other;
        QVERIFY(other.dm.ConnectMain(dm.ConnStr));
        // The other clerk acts and closes its connection before the window saves, so the window's
        // save meets a change that is already finished.
        QVERIFY(meanwhile(other.dm, family, step, key));
        other.dm.CloseMain();

        // before is taken after the other clerk's step, so the comparison checks only what the
        // refused save itself would write. The empty check keeps the comparison from passing on
        // nothing.
        const QByteArray before = written();
        QVERIFY(!before.isEmpty());
        remark->setText(txt("甲改"));
        prompt->clear();
        // If the save unexpectedly succeeds, QVERIFY2 prints the prompts collected so far.
        QVERIFY2(!save(), qPrintable(prompt->texts().join(txt("|"))));
        // The save must show exactly one prompt, and that prompt must be the reason given in the
        // row.
        QCOMPARE(prompt->texts(), QStringList{said});
        QCOMPARE(written(), before);
        if (!cash.isEmpty())
            QCOMPARE(moneyBooked().toString(2), LedgerFixture::money(qPrintable(cash)).toString(2));
    }

    // A stale receipt saved by its rules alone, without a window's check:
    // what a bill receives counts the other receipts and this save's part,
    // once; a receipt deleted meanwhile (its part gone with it, the bill
    // received again) is refused as deleted and gives the bill nothing.
    void staleReceiptCountsItsOwnParts_data() {
        QTest::addColumn<bool>("deleted"); // deleted meanwhile and received again by a third clerk
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("cash");
        QTest::newRow("deleted, the bill received again")
            << true << StoredText::Deleted << txt("500");
        QTest::newRow("its own parts counted once") << false << QString() << txt("500");
    }
    // The receipt is saved through DocumentController and the rules alone, with no window.
    // Whatever the save allows is therefore decided by the rules' own checks.
    void staleReceiptCountsItsOwnParts() {
        QFETCH(bool, deleted);
        QFETCH(QString, refusal);
        QFETCH(QString, cash);
        SettlementFixture::resetSettlement(dm);
        SettlementFixture::addSale(dm, 1, "XS-A", "2026-03-01", {"200", "300"});
        const QDate today = QDate::currentDate();
        {
            ReceiptDocument first(dm);
            QVERIFY(first.startNew(txt("10"), today));
            first.header.RecNo = txt("SK-1");
            first.header.BankID = SettlementFixture::Cash;
            first.header.TotReceiveIt = LedgerFixture::money("500");
            first.alloc.amount = LedgerFixture::money("500");
            first.alloc.setBillPart(0, LedgerFixture::money("500"));
            DocumentController controller(dm);
            QVERIFY(controller.run(first.saveAction(controller, {})));
        }
        const QString id = TestRows::scalar(dm, txt("SELECT ID FROM tabReceive")).toString();
        // mine loads the receipt before the other clerk acts. In the deleted row it therefore
        // holds a receipt that no longer exists.
        ReceiptDocument mine(dm);
        QVERIFY(mine.load(id));
        if (deleted) {
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY(meanwhile(other, txt("receipt"), txt("delete, third clerk"), id));
            other.CloseMain();
        }
        mine.header.Remark = txt("甲改");
        DocumentController controller(dm);
        prompt->clear();
        // In the deleted row, SK-1 is gone and SK-THIRD's 500 stands, so the save must be refused
        // as Deleted and the cash stays 500. Otherwise the save must succeed and the cash stays
        // 500 rather than 1000.
        const bool saved = controller.run(mine.saveAction(controller, {}));
        QCOMPARE(moneyBooked().toString(2), LedgerFixture::money(qPrintable(cash)).toString(2));
        QCOMPARE(saved, refusal.isEmpty());
        if (!saved)
            QCOMPARE(prompt->texts(), QStringList{refusal});
        // Either way, the parts sum to 500. In the deleted row that is SK-THIRD's part; in the
        // other row it is SK-1's part written once. Counting SK-1's part twice would show 1000.
        QCOMPARE(
            TestRows::moneyOf(dm, txt("SELECT COALESCE(SUM(ReceiveIt), 0) FROM tabReceiveSub")),
            LedgerFixture::money("500"));
        // No TabDuctReceive row may point at a tabReceiveSub ID that no longer exists. Parts
        // removed by the delete or by the rewrite must take their linked rows with them.
        QCOMPARE(TestRows::count(dm, txt("SELECT COUNT(*) FROM TabDuctReceive WHERE RecSubID NOT "
                                         "IN (SELECT ID FROM tabReceiveSub)")),
                 qint64(0));
        // The finFlag of sale 1 must read 1 after either row.
        QCOMPARE(SettlementFixture::finFlag(dm, 1), 1);
    }

    // Two clerks save one stored receipt at the same moment, each from what
    // it read before either saved: the second waits for the first's
    // transaction, finds the receipt changed and writes nothing.
    void twoWindowsSavingOneReceipt() {
        QString id;
        auto window = savedReceipt(&id);
        QVERIFY(window);
        // The window is dropped at once. From here on, only the stored receipt and its ID are
        // used.
        window.reset();
        // The row checked for change is the tabReceive header found by ID, together with its parts
        // and their TabDuctReceive links. The ORDER BY keeps the snapshot reading the same unless
        // a row really changes.
        const DocumentHeaderRow row{
            txt("tabReceive"), txt("ID"), id,
            txt("SELECT s.ID, s.SaleID, s.ReceiveIt, d.ID FROM tabReceiveSub s LEFT JOIN "
                "TabDuctReceive d ON d.RecSubID = s.ID WHERE s.RecID = ? ORDER BY s.ID, d.ID")};
        ReceiptDocument first(dm);
        QVERIFY(first.load(id));
        DocumentController firstController(dm);
        firstController.setStoredRow([&] { return row; });
        // The snapshot is taken before any write. storedChange later compares the stored row
        // against it.
        firstController.takeSnapshot();
        first.header.Remark = txt("甲改");
        const DocumentAction firstSave = first.saveAction(firstController, {});
        // check and prepare run outside the transaction. Only write runs under the guard.
        QVERIFY(firstSave.check() && firstSave.prepare());
        TransactionGuard guard(dm.acnDB);
        QVERIFY(guard.begun());
        // Inside the transaction, before writing, the first clerk must find no change since its
        // snapshot.
        QCOMPARE(firstController.storedChange(), StoredChange::None);
        // The first clerk's write is left uncommitted until guard.commit, so the second clerk's
        // save has to wait for it.
        QVERIFY(firstSave.write());

        prompt->clear();
        bool secondSaved = true;
        // The lambda runs on the second clerk's own connection, opened from dm.ConnStr. It returns
        // an empty text on success and "not loaded" otherwise; join hands that text back.
        // inItsSave is called just before controller.save.
        OverlappingSaves::SecondClerk clerk(
            dm.ConnStr, [&](TdmPublic& own, const std::function<void()>& inItsSave) {
                ReceiptDocument second(own);
                if (!second.load(id))
                    return txt("not loaded");
                DocumentController controller(own);
                controller.setStoredRow([&] { return row; });
                // The second clerk's snapshot is taken with the same row query, before the first
                // clerk has committed.
                controller.takeSnapshot();
                second.header.Remark = txt("乙改");
                controller.setSaveAction(second.saveAction(controller, {}));
                inItsSave();
                secondSaved = controller.save();
                return QString();
            });
        // The second clerk is in its save, waiting on the first.
        clerk.untilWaiting(dm);
        // Only after the second clerk is waiting does the first clerk commit. The second clerk's
        // save then goes on and meets the committed change.
        QVERIFY(guard.commit());
        const QString failure = clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!secondSaved);
        QCOMPARE(prompt->texts(), QStringList{StoredText::Changed});
        // The first clerk's remark stands. TabMoney keeps a single row with 500 booked, so the
        // second clerk wrote nothing.
        QCOMPARE(TestRows::scalar(dm, txt("SELECT Remark FROM tabReceive")).toString(),
                 txt("甲改"));
        QCOMPARE(TestRows::count(dm, txt("SELECT COUNT(*) FROM TabMoney")), qint64(1));
        QCOMPARE(moneyBooked().toString(2), LedgerFixture::money("500").toString(2));
    }

    // A bill whose save writes its stored row again as a new one (an advance
    // bill, a transfer), saved by two clerks at the same moment: the second
    // waits for the first, finds its bill written again, and is told it was
    // changed, not deleted; it writes nothing.
    void twoWindowsSavingOneRewrittenBill_data() {
        QTest::addColumn<bool>("advance");
        QTest::newRow("advance receipt") << true;
        QTest::newRow("transfer") << false;
    }
    void twoWindowsSavingOneRewrittenBill() {
        QFETCH(bool, advance);
        FinanceFixture::resetTables(dm);
        // 1000 is deposited into Cash so that the transfer of 500 out of Cash can be saved.
        FinanceFixture::deposit(dm, FinanceFixture::Cash, "1000");
        // A stored bill of the kind, loaded by a clerk's rules on `own`.
        const auto stored = [advance](TdmPublic& own) -> std::unique_ptr<FinanceBillRules> {
            if (advance) {
                auto bill = std::make_unique<RemainDocument>(own, AdvanceReceiptKind());
                bill->loadByNo(
                    TestRows::scalar(own, txt("SELECT RemainNo FROM tabUsrRemain")).toString());
                return bill;
            }
            auto bill = std::make_unique<InOutBankDocument>(own);
            bill->loadByNo(
                TestRows::scalar(own, txt("SELECT InOutNo FROM tabInOutBank")).toString());
            return bill;
        };
        // The remark each clerk changes.
        const auto remark = [advance](FinanceBillRules& bill) -> QString& {
            // The static_cast matches the type that stored creates, because both choices come from
            // the same advance flag. The returned reference edits that header's remark in place.
            return advance ? static_cast<RemainDocument&>(bill).header.Remark
                           : static_cast<InOutBankDocument&>(bill).header.Remark;
        };
        const QString table = advance ? txt("tabUsrRemain") : txt("tabInOutBank");
        {
            DocumentController controller(dm);
            if (advance) {
                RemainDocument bill(dm, AdvanceReceiptKind());
                QVERIFY(bill.clear(QDate::currentDate()));
                bill.header.ClientID = txt("10");
                bill.header.PayModeID = txt("1");
                bill.header.ManID = txt("M01");
                bill.header.RecNum = LedgerFixture::money("500");
                QVERIFY(controller.run(bill.saveAction(controller, {})));
            } else {
                InOutBankDocument bill(dm);
                bill.clear(QDate::currentDate());
                bill.header.OutBankID = FinanceFixture::Cash;
                bill.header.InBankID = FinanceFixture::Bank;
                bill.header.InOutSum = LedgerFixture::money("500");
                QVERIFY(controller.run(bill.saveAction(controller, {})));
            }
        }
        // WholeNo is read before either clerk saves and compared at the end.
        const QString wholeNo =
            TestRows::scalar(dm, txt("SELECT WholeNo FROM ") + table).toString();
        const std::unique_ptr<FinanceBillRules> first = stored(dm);
        DocumentController firstController(dm);
        // Here the stored row comes from the rules object itself, whereas the receipt test uses a
        // fixed query.
        firstController.setStoredRow([&] { return first->storedRow(); });
        firstController.takeSnapshot();
        remark(*first) = txt("甲改");
        const DocumentAction firstSave = first->saveAction(firstController, {});
        QVERIFY(firstSave.check() && firstSave.prepare());
        TransactionGuard guard(dm.acnDB);
        QVERIFY(guard.begun());
        QCOMPARE(firstController.storedChange(), StoredChange::None);
        QVERIFY(firstSave.write());

        prompt->clear();
        bool secondSaved = true;
        OverlappingSaves::SecondClerk clerk(
            dm.ConnStr, [&](TdmPublic& own, const std::function<void()>& inItsSave) {
                const std::unique_ptr<FinanceBillRules> second = stored(own);
                DocumentController controller(own);
                controller.setStoredRow([&] { return second->storedRow(); });
                controller.takeSnapshot();
                remark(*second) = txt("乙改");
                controller.setSaveAction(second->saveAction(controller, {}));
                inItsSave();
                secondSaved = controller.save();
                return QString();
            });
        // The second clerk is in its save, waiting on the first.
        clerk.untilWaiting(dm);
        QVERIFY(guard.commit());
        const QString failure = clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!secondSaved);
        // Only the last prompt is compared, and it must be Changed, not Deleted.
        QCOMPARE(prompt->texts().last(), StoredText::Changed);
        // A single row, still holding the first clerk's remark and the same WholeNo, shows that
        // the second clerk added no row.
        QCOMPARE(TestRows::count(dm, txt("SELECT COUNT(*) FROM ") + table), qint64(1));
        QCOMPARE(TestRows::scalar(dm, txt("SELECT Remark FROM ") + table).toString(), txt("甲改"));
        QCOMPARE(TestRows::scalar(dm, txt("SELECT WholeNo FROM ") + table).toString(), wholeNo);
    }
};

SALES_DB_TEST_MAIN(TestStaleWindows)
#include "tst_stalewindows.moc"
