// Purchase payments on both backends: whole bills paid by amount, ticks and
// typed parts, the surplus booked to the prepayment and the prepayment used,
// the checks, the unchanged save, reload, delete with its log, a failure in
// the middle of the save, two clerks on one bill, and the window reached
// from the menu.

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/GoodsReceiptDeletion.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/OtherEarning.h"
#include "finance/PayRules.h"
#include "finance/PayWin.h"
#include "masterdata/StrikeRules.h"
#include "stock/StockBillRules.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace FinanceFixture;

class TestPayWin : public AccountSetCase {
    Q_OBJECT

    // A goods receipt of supplier 11 (kind 0), due `payNum`.
    void bill(int id, const char* no, const char* day, const char* payNum, int finFlag = 0,
              int strike = 0) {
        // Each bill gets the same day as both its receipt date and its due date, and WholeNo is
        // 9000 plus its ID (bill 2 gets 9002), so every bill has its own WholeNo. finFlag 1 makes
        // a bill settled and strike 1 makes it reversed; the first test shows that neither kind is
        // offered for payment.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, "
                             "PayDate, FinFlag, StrikeFlag, WholeNo, WinFlag, PlaceID) VALUES (?, "
                             "?, ?, 11, ?, ?, ?, ?, ?, 0, 1)"),
                           {id, S(no), QDate::fromString(S(day), Qt::ISODate),
                            money(payNum).toVariant(), QDate::fromString(S(day), Qt::ISODate),
                            finFlag, strike, 9000 + id}));
    }
    // The window is shown at 1100 by 600 and starts a new payment for supplier 11, so it lists
    // that supplier's open bills. The unique_ptr owns the window, so it is destroyed when the test
    // that opened it returns.
    std::unique_ptr<TfrmPayWin> open() {
        auto pay = shown<TfrmPayWin>(1100, 600);
        pay->NewBillForClient(S("11"));
        return pay;
    }
    // Reads the parts in the order the bills are listed, the same order numbers() gives, so the
    // two lists can be compared position by position.
    static QList<Money> parts(TfrmPayWin& pay) {
        QList<Money> out;
        for (const tagRecDuctMon& b : pay.document().bills.bills)
            out << b.Part;
        return out;
    }
    static QStringList numbers(TfrmPayWin& pay) {
        QStringList out;
        for (const tagRecDuctMon& b : pay.document().bills.bills)
            out << b.SaleNo;
        return out;
    }
    // count() is used here only to read the one scalar the query returns as an integer, which is
    // the bill's 0 or 1 settled flag.
    int finFlag(int id) {
        return int(count(dm, S("SELECT FinFlag FROM tabComeIn WHERE ComeInID = %1").arg(id)));
    }
    qint64 rows(const char* table) { return rowsIn(dm, table); }

public:
    TestPayWin() : AccountSetCase(QString()) {}

private:
    // The data folder is seeded before the finance windows are registered, and the check fails the
    // setup if seeding fails. The menu tests below open the payment and other-income windows from
    // the main window.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterFinanceWindows();
    }
    // On top of the shared reset, goods receipts, payments and payment lines are emptied, so the
    // fixed IDs that bill() inserts are free in every test.
    void resetRows() override {
        resetTables(dm);
        QVERIFY(TestRows::clearTables(dm, {"tabComeIn", "tabPay", "tabPaySub"}));
        dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID IN (3, 53)"));
    }

private slots:
    // 1,000 over open 400 and 700: 400 and 600, the second stays open; a
    // bill due 0, settled or reversed is not offered.
    void paysWholeBillsByAmount() {
        // Bills 3, 5 and 6 are due 0, settled and reversed; numbers() below shows that none of
        // them is listed. Bill 6 has the same date as JH-3 and is still left out.
        bill(1, "JH-1", "2024-03-01", "400");
        bill(2, "JH-2", "2024-03-02", "700");
        bill(3, "JH-0", "2024-03-02", "0");
        bill(4, "JH-3", "2024-03-03", "300");
        bill(5, "JH-S", "2024-03-04", "900", 1);
        bill(6, "JH-R", "2024-03-03", "300", 0, 1);
        auto pay = open();
        QCOMPARE(pay->windowTitle(), S("采购付款单"));
        QCOMPARE(numbers(*pay), (QStringList{S("JH-1"), S("JH-2"), S("JH-3")}));
        const QString number = pay->edtNo->text();
        // A proposed number is "FK" followed by today's date as yyyyMMdd; whatever follows that
        // prefix is not checked.
        QVERIFY2(number.startsWith(S("FK") + QDate::currentDate().toString(S("yyyyMMdd"))),
                 qPrintable(number));
        QCOMPARE(pay->pedtType->currentText(), S("应付款"));

        // By amount, the 1000 is given out in listing order: 400 to JH-1, 600 of the 700 to JH-2,
        // and nothing is left for JH-3.
        pay->CurreyEdt->setText(S("1000"));
        pay->tbPayItClick();
        QCOMPARE(parts(*pay), (QList<Money>{money("400"), money("600"), Money()}));
        // Everything is given out: a tick gives nothing.
        pay->tree()->clickTick(pay->tree()->billItem(2));
        QCOMPARE(parts(*pay)[2], Money());
        // The footer sums the parts, 400 + 600 + 0 = 1000, and the remainder is the amount minus
        // that sum, 0.
        QCOMPARE(pay->tree()->footerText(SettlementTree::Part), S("￥1,000.00"));
        QCOMPARE(pay->lblRemain->text(), S("付款后余款: ￥0.00"));

        pay->edtBillNo->setText(S("a'b--%\"x"));
        pay->edtRemark->setText(S("O'Neil -- 100%"));
        QVERIFY(pay->Save());
        QCOMPARE(prompt->lastText(), S("已完成付款. "));
        QCOMPARE(rows("tabPay"), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT PayNo FROM tabPay")).toString(), number);
        QCOMPARE(moneyOf(dm, S("SELECT TotPayIt FROM tabPay")), money("1000"));
        QCOMPARE(moneyOf(dm, S("SELECT PayIt FROM tabPay")), money("1000"));
        QCOMPARE(scalar(dm, S("SELECT BillNo FROM tabPay")).toString(), S("a'b--%\"x"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabPay")).toString(), S("O'Neil -- 100%"));
        // Only bills with a part above zero get a line, so JH-3 at 0 gets none. JH-1 paid in full
        // is flagged settled, while JH-2 at 600 of 700 stays open.
        QCOMPARE(rows("tabPaySub"), qint64(2));
        QCOMPARE(finFlag(1), 1);
        QCOMPARE(finFlag(2), 0);
        QCOMPARE(finFlag(4), 0);
        // The payment is booked as a single money row with the amount negated, and its remark
        // quotes the payment number.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-1000"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabMoney")).toString(),
                 S("付款单[") + number + S("]支出"));
        QCOMPARE(rows("tabRemain"), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE OperType = '新增'")),
                 qint64(1));
        screenshot(*pay, S("payment_saved"));

        // A second save with nothing changed returns false, gives only the no-change prompt and
        // writes nothing.
        prompt->clear();
        QVERIFY(!pay->Save());
        QCOMPARE(prompt->texts(), QStringList{S("付款单没有变化，不需保存.")});

        // Saved again with a part for the bill left at 0: it gets its row.
        pay->CurreyEdt->setText(S("1300"));
        pay->tree()->clickTick(pay->tree()->billItem(2));
        QCOMPARE(parts(*pay)[2], money("300"));
        QVERIFY(pay->Save());
        QCOMPARE(rows("tabPaySub"), qint64(3));
        QCOMPARE(moneyOf(dm, S("SELECT PayIt FROM tabPaySub WHERE ComeInID = 4")), money("300"));
        QCOMPARE(finFlag(4), 1);
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-1300"));

        // The second bill is still open: a new payment offers it with what is left.
        pay->NewBill();
        QCOMPARE(numbers(*pay), QStringList{S("JH-2")});
        QCOMPARE(pay->document().bills.bills[0].open(), money("100"));
    }

    void storedPaymentLoadsAndDeletesWithItsLog() {
        bill(1, "JH-1", "2024-03-01", "400");
        bill(2, "JH-2", "2024-03-02", "700");
        auto pay = open();
        pay->pedtMode->setCurrentIndex(pay->pedtMode->count() - 1);
        pay->CurreyEdt->setText(S("1100"));
        // 1100 is exactly 400 + 700, so both bills are paid whole and flagged settled.
        pay->tbPayItClick();
        QVERIFY(pay->Save());
        const QString id = scalar(dm, S("SELECT ID FROM tabPay")).toString();
        const QString number = pay->edtNo->text();
        QCOMPARE(finFlag(1), 1);
        QCOMPARE(finFlag(2), 1);

        // Both bills are settled, so a new payment lists nothing. The stored payment is then
        // opened by setting the ShowBillID property and calling ShowCurrentBill.
        pay->NewBill();
        QVERIFY(pay->document().bills.bills.isEmpty());
        pay->setProperty("ShowBillID", id);
        pay->ShowCurrentBill();
        QCOMPARE(pay->edtNo->text(), number);
        QVERIFY(pay->edtNo->isReadOnly());
        QCOMPARE(pay->pedtMode->currentIndex(), pay->pedtMode->count() - 1);
        QCOMPARE(parts(*pay), (QList<Money>{money("400"), money("700")}));
        // Received leaves out this payment's own parts, so JH-2 shows 0 received even though this
        // payment pays it 700.
        QCOMPARE(pay->document().bills.bills[1].Received, Money());

        // A part lowered to 0 drops its row and opens the bill again.
        pay->tree()->typePart(pay->tree()->billItem(1), S("0"));
        // The amount is lowered to 400 to match the remaining parts; checksRefuseTheSave shows
        // that a payment whose amount differs from its parts is refused.
        pay->CurreyEdt->setText(S("400"));
        QVERIFY(pay->Save());
        QCOMPARE(rows("tabPaySub"), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPaySub WHERE ComeInID = 2")), qint64(0));
        // SubID "-1" marks a bill that has no stored line for this payment, once its row has been
        // dropped.
        QCOMPARE(pay->document().bills.bills[1].SubID, S("-1"));
        QCOMPARE(finFlag(2), 0);
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-400"));

        // The log is emptied so that the counts below see only the records written by the delete.
        dm.ExecSql(S("DELETE FROM TabOperRecord"));
        // The queued Yes answers the delete confirmation, which quotes the payment number.
        prompt->queue(PromptAnswer::Yes);
        QVERIFY(pay->tbCancleClick());
        QCOMPARE(prompt->texts().contains(S("是否确认删除付款单号为: ") + number + S(" 的记录?")),
                 true);
        QCOMPARE(rows("tabPay"), qint64(0));
        QCOMPARE(rows("tabPaySub"), qint64(0));
        QCOMPARE(rows("TabMoney"), qint64(0));
        QCOMPARE(finFlag(1), 0);
        // The delete writes two delete records, and exactly one of them names JH-1; the other
        // record's text is not checked. The window then returns to a new payment.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE OperType = '删除'")),
                 qint64(2));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       QVariantList{
                           QString(S("删除付款单：") + number + S("中采购开单为：JH-1的记录"))}),
                 qint64(1));
        QVERIFY(pay->document().isNew);
    }

    // A goods receipt's delete asks again once the receipt is locked: a
    // payment another clerk saved on a connection of its own between this
    // clerk's check and delete keeps it, in its window and in the record
    // browser, which delete through one routine.
    void aPaidGoodsReceiptIsNotDeleted_data() {
        QTest::addColumn<bool>("window");
        QTest::addColumn<bool>("paidMeanwhile");
        QTest::newRow("window, paid meanwhile") << true << true;
        QTest::newRow("window, nothing meanwhile") << true << false;
        QTest::newRow("record browser, paid meanwhile") << false << true;
    }
    void aPaidGoodsReceiptIsNotDeleted() {
        QFETCH(bool, window);
        QFETCH(bool, paidMeanwhile);
        bill(1, "JH-1", "2024-03-01", "400");
        // The delete action is built, and its check passes, while the receipt is still unpaid; the
        // other clerk's payment comes only after that.
        StockBillDocument receipt(dm, ComeInBillKind());
        QVERIFY(receipt.load(StockBillFind::ById, S("1")));
        DocumentAction remove = receipt.deleteAction({});
        QCOMPARE(receipt.deleteRefusal(), QString());
        if (paidMeanwhile) {
            // The other clerk uses a separate connection and pays the whole 400 on the first
            // listed bill, JH-1, and commits before this clerk deletes.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            PayDocument theirs(other);
            QVERIFY(theirs.startNew(S("11"), QDate::currentDate()));
            theirs.header.BankID = Bank;
            theirs.header.amount = money("400");
            QVERIFY(theirs.typePart(0, S("400")));
            DocumentController controller(other);
            QVERIFY(controller.run(theirs.saveAction(controller, {})));
        }
        prompt->clear();
        bool deleted = false;
        QString refusal;
        if (window) {
            // With the check removed, the controller runs only the delete step. Any refusal must
            // then come from the delete itself, after the earlier check has already passed.
            remove.check = nullptr; // passed above, before the payment
            DocumentController controller(dm);
            deleted = controller.run(remove);
            refusal = prompt->texts().value(0);
        } else {
            // The record browser path calls the same routine directly and receives the refusal
            // text through the pointer.
            deleted = DeleteGoodsReceipt(dm, S("1"), &refusal);
        }
        QCOMPARE(deleted, !paidMeanwhile);
        QCOMPARE(refusal, paidMeanwhile ? S("此进货单已付过款，不可删除！") : QString());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabComeIn WHERE ComeInID = 1")),
                 qint64(paidMeanwhile ? 1 : 0));
        QCOMPARE(rows("tabPaySub"), qint64(paidMeanwhile ? 1 : 0));
    }

    // Two clerks, each on a connection of its own, listed the supplier's
    // bills before either saved; the other clerk's step comes first, then
    // this clerk's part for JH-1 (400) is refused naming it, or saved with
    // the flag every payment of it together makes.
    void aBillIsPaidOnce_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("paid"); // what all payments give JH-1
        // This row's sums: 400 + 400 is over the 400 due, so it is refused. The next row's 150 +
        // 250 = 400 settles the bill, and 100 + 250 = 350 leaves it open.
        QTest::newRow("both pay the whole bill")
            << "pay 400"
            << "400" << S("单据 JH-1 的付款超过了其金额！") << 1 << "400";
        QTest::newRow("together exactly its total") << "pay 150"
                                                    << "250" << QString() << 1 << "400";
        QTest::newRow("together short of it") << "pay 100"
                                              << "250" << QString() << 0 << "350";
        QTest::newRow("reversed meanwhile")
            << "reverse"
            << "400" << S("单据 JH-1 已红字反冲，不能付款！") << 0 << "0";
    }
    void aBillIsPaidOnce() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, part);
        QFETCH(QString, refusal);
        QFETCH(int, flag);
        QFETCH(QString, paid);
        bill(1, "JH-1", "2024-03-01", "400");
        bill(2, "JH-2", "2024-03-02", "700");
        TdmPublic other;
        QVERIFY(other.ConnectMain(dm.ConnStr));
        const QDate today = QDate::currentDate();
        PayDocument mine(dm);
        QVERIFY(mine.startNew(S("11"), today));
        PayDocument theirs(other);
        QVERIFY(theirs.startNew(S("11"), today));
        // Both documents list the bills before either one saves, so this clerk's list does not
        // show the other clerk's step.
        QCOMPARE(mine.bills.bills.size(), 2);

        const QStringList step = meanwhile.split(QLatin1Char(' '));
        if (step[0] == S("pay")) {
            // Another number: the two windows proposed the same one.
            theirs.header.PayNo = S("FK-OTHER");
            theirs.header.BankID = Bank;
            theirs.header.amount = money(qPrintable(step[1]));
            QVERIFY(theirs.typePart(0, step[1]));
            DocumentController controller(other);
            QVERIFY(controller.run(theirs.saveAction(controller, {})));
        } else {
            // The other connection reverses JH-1 after this clerk has listed it, so the bill still
            // shows as open here.
            QVERIFY(StrikeRules::DoStrike(
                other, 3, {S("JH-1"), today.toString(Qt::ISODate), S("-1"), QString()}));
        }

        mine.header.BankID = Cash;
        mine.header.amount = money(qPrintable(part));
        QVERIFY(mine.typePart(0, part));
        DocumentController controller(dm);
        prompt->clear();
        const bool saved = controller.run(mine.saveAction(controller, {}));
        // A save must add exactly one of these money rows and a refusal none, so the count covers
        // only the rows this clerk's save would write.
        const qint64 mineRows =
            count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE BankID = 1 AND WinFlag = 0"));
        if (refusal.isEmpty()) {
            QVERIFY2(saved, qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(mineRows, qint64(1));
        } else {
            QVERIFY(!saved);
            QCOMPARE(prompt->texts(), QStringList{refusal});
            QCOMPARE(mineRows, qint64(0));
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPay WHERE BankID = 1")), qint64(0));
        }
        // COALESCE turns "no payment lines" into 0, so the reversed row compares against
        // money("0") and not against a null.
        QCOMPARE(moneyOf(dm, S("SELECT COALESCE(SUM(PayIt), 0) FROM tabPaySub WHERE ComeInID = 1")),
                 money(qPrintable(paid)));
        QCOMPARE(finFlag(1), flag);
    }

    // Surplus booked to the prepayment, and a prepayment used up.
    void prepaymentRows_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("useBalance");
        QTest::addColumn<bool>("toBalance");
        QTest::addColumn<QString>("remainRow");  // empty: none
        QTest::addColumn<QString>("remainWord"); // 增加 / 减少
        QTest::addColumn<QString>("moneyRow");
        QTest::newRow("surplus to the prepayment")
            << S("1000") << false << true << S("200") << S("增加") << S("-800");
        QTest::newRow("prepayment used")
            << S("500") << true << false << S("-300") << S("减少") << S("-500");
    }
    void prepaymentRows() {
        QFETCH(QString, amount);
        QFETCH(bool, useBalance);
        QFETCH(bool, toBalance);
        QFETCH(QString, remainRow);
        QFETCH(QString, remainWord);
        QFETCH(QString, moneyRow);
        bill(1, "JH-1", "2024-03-01", "500");
        bill(2, "JH-2", "2024-03-02", "300");
        if (useBalance)
            QVERIFY(dm.ExecSql(S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, "
                                 "WinFlag, WholeNo) VALUES (11, '2024-01-01 00:00:00', "
                                 "'结余款录入单[P]', 300, 0, 1)")));
        auto pay = open();
        pay->CurreyEdt->setText(amount);
        if (useBalance) {
            pay->cboxFinFlag->click();
            // Ticking cboxFinFlag brings the supplier's balance of 300 into RemainEdt.
            QCOMPARE(money(pay->RemainEdt->text().toLatin1().constData()), money("300"));
        }
        if (toBalance)
            pay->cboxToRemain->click();
        pay->tbPayItClick();
        QCOMPARE(pay->document().partsSum(), money("800"));
        QVERIFY(pay->Save());
        const QString number = pay->edtNo->text();
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain WHERE WholeNo <> 1")),
                 money(remainRow.toLatin1().constData()));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabRemain WHERE WholeNo <> 1")).toString(),
                 S("付款单[") + number + S("]") + remainWord);
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")),
                 money(moneyRow.toLatin1().constData()));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 11")),
                 useBalance ? Money() : money("200"));
        QCOMPARE(finFlag(1), 1);
        QCOMPARE(finFlag(2), 1);
    }

    void checksRefuseTheSave_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("part");  // typed on the 1,000 bill
        QTest::addColumn<QString>("later"); // the amount changed afterwards; empty: kept
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("said"); // empty: saved
        // The four cases are: no account chosen; parts of 990 against an amount of 1000; parts of
        // 1000 against 1000.01, which saves; and the amount lowered to 500 after 1000 was given
        // out.
        QTest::newRow("no account")
            << S("1000") << S("1000") << QString() << false << S("付款帐户:不能为空!");
        QTest::newRow("990 of 1000")
            << S("1000") << S("990") << QString() << true << S("本次付款与明细合计不等，请核对。");
        QTest::newRow("1000 of 1000.01")
            << S("1000.01") << S("1000") << QString() << true << QString();
        QTest::newRow("parts above the amount")
            << S("1000") << S("1000") << S("500") << true
            << S("本次付款不应该大于可用总金额，请重新分配本次付款。");
    }
    void checksRefuseTheSave() {
        QFETCH(QString, amount);
        QFETCH(QString, part);
        QFETCH(QString, later);
        QFETCH(bool, account);
        QFETCH(QString, said);
        bill(1, "JH-1", "2024-03-01", "1000");
        auto pay = open();
        pay->CurreyEdt->setText(amount);
        pay->tree()->typePart(pay->tree()->billItem(0), part);
        QCOMPARE(parts(*pay)[0], money(part.toLatin1().constData()));
        if (!later.isEmpty())
            pay->CurreyEdt->setText(later);
        if (!account)
            pay->pedtDirect->setCurrentIndex(-1);
        prompt->clear();
        // Save returns true only for the case that has no expected message, and every refusal
        // writes neither a payment nor a money row.
        QCOMPARE(pay->Save(), said.isEmpty());
        if (said.isEmpty()) {
            QCOMPARE(rows("tabPay"), qint64(1));
        } else {
            QVERIFY2(prompt->said(said), qPrintable(prompt->texts().join(S(" | "))));
            QCOMPARE(rows("tabPay"), qint64(0));
            QCOMPARE(rows("TabMoney"), qint64(0));
        }
    }

    // A number another payment holds is refused and nothing is written.
    void numbersAreNeverShared() {
        bill(1, "JH-1", "2024-03-01", "400");
        QVERIFY(
            dm.ExecSql(S("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, TotPayIt, PayIt, "
                         "WholeNo) VALUES (1, 'FK-TAKEN', '2024-01-01 00:00:00', 11, 1, 1, 1)")));
        auto pay = open();
        const QString proposed = pay->edtNo->text();
        // The taken number is typed in lower case and is still refused, so the comparison does not
        // depend on case.
        pay->edtNo->setText(S("fk-taken"));
        pay->CurreyEdt->setText(S("400"));
        pay->tbPayItClick();
        prompt->clear();
        QVERIFY(!pay->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同的付款单，请重新输入付款单.")});
        QCOMPARE(rows("tabPay"), qint64(1));
        QCOMPARE(rows("TabMoney"), qint64(0));
        // With the proposed number put back, the same payment saves.
        pay->edtNo->setText(proposed);
        QVERIFY(pay->Save());
        QCOMPARE(scalar(dm, S("SELECT PayNo FROM tabPay WHERE ID <> 1")).toString(), proposed);
    }

    // Two clerks open a payment each, on connections of their own, and are
    // offered the same number; the second save is refused as a receipt's or
    // an invoice's is, never renumbered.
    void numberTakenMeanwhileIsRefused_data() {
        QTest::addColumn<int>("paid"); // the bill the first clerk pays
        QTest::newRow("another bill") << 1;
        QTest::newRow("the same bill") << 0;
    }
    void numberTakenMeanwhileIsRefused() {
        QFETCH(int, paid);
        bill(1, "JH-1", "2024-03-01", "400");
        bill(2, "JH-2", "2024-03-02", "700");
        auto pay = open();
        TdmPublic other;
        // The other connection is opened from the test database's parameters. It proposes the same
        // number as the window, because neither has saved yet.
        QVERIFY(other.acnDB.open(db.params()));
        PayDocument clerk(other);
        QVERIFY(clerk.startNew(S("11"), QDate::currentDate()));
        const QString number = pay->edtNo->text();
        QCOMPARE(clerk.header.PayNo, number);

        clerk.header.BankID = S("1");
        clerk.header.amount = money("100");
        // The other clerk pays 100 on either JH-2 (index 1) or JH-1 (index 0), commits, and closes
        // its connection before this clerk saves.
        clerk.typePart(paid, S("100"));
        {
            DocumentController controller(other);
            QVERIFY(controller.run(clerk.saveAction(controller, {})));
        }
        other.CloseMain();

        pay->CurreyEdt->setText(S("400"));
        pay->tbPayItClick();
        prompt->clear();
        QVERIFY(!pay->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同的付款单，请重新输入付款单.")});
        // The refusal keeps the typed number and does not pick a new one. Only the other clerk's
        // 100 is stored, and 100 does not settle either bill.
        QCOMPARE(pay->edtNo->text(), number);
        QCOMPARE(rows("tabPay"), qint64(1));
        QCOMPARE(rows("tabPaySub"), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SUM(SNumber) FROM TabMoney")), money("-100"));
        QCOMPARE(finFlag(1), 0);
        QCOMPARE(finFlag(2), 0);
    }

    void badPartsChangeNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << S("abc");
        QTest::newRow("negative") << S("-5");
        QTest::newRow("part of a cent") << S("0.005");
        QTest::newRow("three decimals") << S("12.345");
    }
    void badPartsChangeNothing() {
        QFETCH(QString, typed);
        bill(1, "JH-1", "2024-03-01", "1000");
        auto pay = open();
        pay->CurreyEdt->setText(S("1000"));
        // A valid 300 is typed first, so each refused entry afterwards can be seen to leave the
        // part at 300 and not at zero.
        pay->tree()->typePart(pay->tree()->billItem(0), S("300"));
        prompt->clear();
        pay->tree()->typePart(pay->tree()->billItem(0), typed);
        QCOMPARE(prompt->texts(), QStringList{S("无效的金额输入!")});
        QCOMPARE(parts(*pay)[0], money("300"));
    }

    // A statement refused in the middle of the save: nothing stays, every
    // flag as it was, and the user is told.
    void failedSaveLeavesNothing() {
        bill(1, "JH-1", "2024-03-01", "400");
        bill(2, "JH-2", "2024-03-02", "700");
        auto pay = open();
        pay->CurreyEdt->setText(S("1100"));
        // The surplus option is ticked so that the prepayment table is also among the tables that
        // must stay empty after the failed save.
        pay->cboxToRemain->click();
        pay->tbPayItClick();
        // failOn makes inserts into tabPaySub fail. It is switched off again before any assertion,
        // so a failed check cannot leave the fault in place for the retry below.
        QVERIFY(failOn(dm, S("tabPaySub"), S("INSERT"), true));
        prompt->clear();
        QVERIFY(!pay->Save());
        QVERIFY(failOn(dm, S("tabPaySub"), S("INSERT"), false));
        QVERIFY(prompt->said(S("数据保存失败!")));
        QVERIFY(!prompt->said(S("已完成付款. ")));
        for (const char* table : {"tabPay", "tabPaySub", "TabMoney", "tabRemain", "TabOperRecord"})
            QCOMPARE(rows(table), qint64(0));
        QCOMPARE(finFlag(1), 0);
        QCOMPARE(finFlag(2), 0);
        // The document is still new after the failure, so the retry saves it as a new payment with
        // both lines.
        QVERIFY(pay->document().isNew);
        // The same payment saves once the fault is gone.
        QVERIFY(pay->Save());
        QCOMPARE(rows("tabPaySub"), qint64(2));
    }

    void menuOpensTheWindowWithTheRight() {
        bill(1, "JH-1", "2024-03-01", "400");
        showMainWindow();
        // The user holds only right 403. A second menu click returns the same window instead of
        // opening another one.
        main->PowerList = {S("403")};
        auto* pay = qobject_cast<TfrmPayWin*>(main->ntPayClick());
        QVERIFY(pay);
        QCOMPARE(main->ntPayClick(), pay);
        pay->NewBillForClient(S("11"));
        QCOMPARE(numbers(*pay), QStringList{S("JH-1")});
        // An unknown supplier leaves the window on the first one.
        pay->NewBillForClient(S("999"));
        // Supplier 999 is unknown, so the window falls back to the first supplier in the combo
        // box.
        QCOMPARE(pay->document().header.SupplyID, pay->pedtClnt->itemData(0).toString());
        // "导入其它支入" needs right 410.
        prompt->clear();
        pay->ToolButton3Click();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
    }

    // With 410 the payment hands its supplier, number, bill number and payment
    // mode to a new other-income bill, which opens in front.
    void handsItsHeaderToAnOtherIncomeBill() {
        bill(1, "JH-1", "2024-03-01", "400");
        showMainWindow();
        // With right 410 added, the button opens the other-income bill without any prompt. That
        // bill's remark receives the payment number.
        main->PowerList = {S("403"), S("410")};
        auto* pay = qobject_cast<TfrmPayWin*>(main->ntPayClick());
        QVERIFY(pay);
        pay->NewBillForClient(S("11"));
        pay->edtBillNo->setText(S("票-7"));
        prompt->clear();
        pay->ToolButton3Click();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(u'|')));
        auto* other = qobject_cast<TfrmOtherEarning*>(main->GetActiveOtherEarning());
        QVERIFY(other);
        QCOMPARE(child<QComboBox>(*other, "pedtClnt")->currentText(), pay->pedtClnt->currentText());
        QCOMPARE(child<QLineEdit>(*other, "edtRemark")->text(), pay->edtNo->text());
        QCOMPARE(child<QLineEdit>(*other, "edtBillNo")->text(), S("票-7"));
    }

    // The printed payment carries its number, the bills paid and the clerk
    // who made it, and renders to a PDF.
    void printedPayment() {
        bill(1, "JH-1", "2024-03-01", "400");
        auto pay = open();
        pay->CurreyEdt->setText(S("400"));
        pay->tbPayItClick();
        QVERIFY(pay->Save());
        // The payment is laid out with the 付款单.frf report. The text must contain no "unknown:"
        // entry, and it must contain the number, the bill, its 400.00 and the clerk, CurAcct.
        const QString placed = laidOutTexts(S("付款单.frf"), pay->printData());
        QVERIFY2(!placed.contains(S("unknown:")), qPrintable(placed));
        for (const QString& expected : {pay->edtNo->text(), S("JH-1"), S("400.00"), CurAcct})
            QVERIFY2(placed.contains(expected), qPrintable(expected + S(" in ") + placed));
        QTemporaryDir dir;
        // The PDF is written into a temporary directory, and its extracted text must name the
        // bill.
        QVERIFY(pay->PrintToPdf(dir.filePath(S("p.pdf"))));
        QVERIFY(pdfText(dir.filePath(S("p.pdf"))).contains(S("JH-1")));
    }
};

SALES_DB_TEST_MAIN(TestPayWin)
#include "tst_paywin.moc"
