// The customer receipt window on both backends: what a save writes for each
// use of the balance boxes, the checks that refuse, the unchanged save,
// re-saving, delete, paging, a forced failure mid-save, two clerks on one
// number, two clerks on one bill (a bill is received once, never after its
// reversal or delete), hostile text, the client list and the printed receipt.

#include "core/documents/DocumentController.h"
#include "core/ledger/SaleDeletion.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DbConnection.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/TextInput.h"
#include "finance/ChargeReceive.h"
#include "finance/FinanceWindows.h"
#include "finance/Receive.h"
#include "finance/ReceiveRules.h"
#include "finance/SettlementFixture.h"
#include "masterdata/StrikeRules.h"
#include "sales/SalesWindows.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace SettlementFixture;

// Tests the customer receipt window, TfrmReceive, and its helpers against a seeded account set
// with three open bills for client 10. Most tests drive the window through its named child widgets
// and its tree, call Save, and then read tabReceive, tabReceiveSub, TabMoney, tabRemain and the
// bills' FinFlag back through dm, with the prompt recorder as the record of what was said. Some
// tests skip the window: they build ReceiptDocument objects and save them through
// DocumentController, or write rows with ReceiptRows::Insert, and one uses a second TdmPublic
// connection to act as another clerk. resetRows sets up the same bills before each test's own
// steps.
class TestReceive : public AccountSetCase {
    Q_OBJECT

    std::unique_ptr<TfrmReceive> open() { return shown<TfrmReceive>(1100, 600); }
    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    static QCheckBox* box(QWidget& w, const char* name) { return child<QCheckBox>(w, name); }
    // Gives bill `bill` the typed part.
    static void give(TfrmReceive& r, int bill, const char* part) {
        r.tree()->typePart(r.tree()->billItem(bill), S(part));
    }
    static void tick(TfrmReceive& r, int bill) { r.tree()->clickTick(r.tree()->billItem(bill)); }
    void balanceOf(int client, const char* amount) {
        execOrFail(dm,
                   S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                     "VALUES (?, '2026-01-01', '预收款录入单[JYK]', ?, 6, 1)"),
                   {client, money(amount).toVariant()});
        execOrFail(dm, S("UPDATE tabClient SET AccountRec = ? WHERE ID = ?"),
                   {money(amount).toVariant(), client});
    }
    Money remainOfReceipt() {
        // Adds up only the rows the receipt itself wrote (WinFlag 1). COALESCE turns the empty
        // case into 0, so a receipt that writes no balance row compares equal to money("0").
        return moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE WinFlag = 1"));
    }

public:
    TestReceive() : AccountSetCase(QString()) {}

private:
    // If seeding the data folder fails, the test fails here, before any rows are set up.
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }
    void resetRows() override {
        resetSettlement(dm);
        // Open 500 (200 + 300), 300 and 200 for client 10.
        addSale(dm, 1, "XS-A", "2026-03-01", {"200", "300"});
        addSale(dm, 2, "XS-B", "2026-03-02", {"300"});
        addSale(dm, 3, "XS-C", "2026-03-03", {"200"});
    }

private slots:
    // Each row gives the client's balance, which box is ticked, the amounts typed, and either the
    // exact refusal or what the rows must hold. Traced: with "surplus" ticked, 1000 paid against
    // parts 500 + 300 = 800 leaves 200, stored as a tabRemain "增加" row, and TabMoney keeps 800.
    // With "use", 500 paid plus 300 of balance covers the 800 of parts, and a -300 "减少" row is
    // written.
    void saveWritesByTheBoxes_data() {
        QTest::addColumn<QString>("balance"); // the client's advance balance
        QTest::addColumn<QString>("boxes");   // "use", "surplus" or ""
        QTest::addColumn<QString>("used");    // typed into the balance field
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("parts");   // bills 0..2
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::addColumn<QString>("remain");  // the receipt's tabRemain sum
        QTest::addColumn<QString>("remark");  // its remark's ending, empty: no row
        QTest::addColumn<QString>("cash");    // TabMoney
        QTest::addColumn<QString>("stored");  // TotReceiveIt/ReceiveIt/AccountRec
        const QString unequal = S("本次付款与明细合计不等，请核对。");
        QTest::newRow("surplus to balance") << "0"
                                            << "surplus"
                                            << ""
                                            << "1000"
                                            << "500,300,0"
                                            << ""
                                            << "200"
                                            << "]增加"
                                            << "800"
                                            << "1000.00/800.00/0.00";
        QTest::newRow("balance pays the rest") << "300"
                                               << "use"
                                               << "300"
                                               << "500"
                                               << "500,300,0"
                                               << ""
                                               << "-300"
                                               << "]减少"
                                               << "500"
                                               << "500.00/800.00/300.00";
        // Here the balance box is ticked but 900 paid already covers the 800 of parts. The
        // expected rows show no balance row, with both the cash and the stored total at 800.
        QTest::newRow("balance not needed") << "1000"
                                            << "use"
                                            << "1000"
                                            << "900"
                                            << "500,300,0"
                                            << ""
                                            << "0"
                                            << ""
                                            << "800"
                                            << "800.00/800.00/0.00";
        // 900 paid plus 300 of balance gives 1200 against 800 of parts, so the save must refuse
        // with the "not equal" message.
        QTest::newRow("balance and amount too much") << "300"
                                                     << "use"
                                                     << "300"
                                                     << "900"
                                                     << "500,300,0" << unequal << ""
                                                     << ""
                                                     << ""
                                                     << "";
        // A shortfall of 10 (990 of parts against 1000 paid) is refused. The next row shows that a
        // shortfall of 0.01 saves, keeps 1000 as cash, and writes no balance row.
        QTest::newRow("990 of 1000") << "0"
                                     << ""
                                     << ""
                                     << "1000"
                                     << "500,300,190" << unequal << ""
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("999.99 of 1000") << "0"
                                        << ""
                                        << ""
                                        << "1000"
                                        << "500,300,199.99"
                                        << ""
                                        << "0"
                                        << ""
                                        << "1000"
                                        << "1000.00/999.99/0.00";
        // With the surplus box ticked, parts of 800 against 700 paid are refused with the "more
        // than available" message, not with the "not equal" one.
        QTest::newRow("parts above what is available")
            << "0"
            << "surplus"
            << ""
            << "700"
            << "500,300,0"
            << "本次收款不应该大于可用总金额，请重新分配本次收款。"
            << ""
            << ""
            << ""
            << "";
    }
    void saveWritesByTheBoxes() {
        QFETCH(QString, balance);
        QFETCH(QString, boxes);
        QFETCH(QString, used);
        QFETCH(QString, amount);
        QFETCH(QString, parts);
        QFETCH(QString, refusal);
        QFETCH(QString, remain);
        QFETCH(QString, remark);
        QFETCH(QString, cash);
        QFETCH(QString, stored);
        // Only a non-zero balance gets an advance row. The "0" rows leave the client with no
        // tabRemain row at all.
        if (balance != S("0"))
            balanceOf(10, qPrintable(balance));
        auto r = open();
        QCOMPARE(child<QComboBox>(*r, "pedtClnt")->currentText(), S("华东商贸"));
        QCOMPARE(r->tree()->topLevelItemCount(), 3);
        const QString number = edit(*r, "edtNo")->text();
        // A new receipt is numbered "SK-" followed by today's date, so each comparison against
        // `number` below includes that prefix.
        QVERIFY(number.startsWith(S("SK-") + QDate::currentDate().toString(S("yyyyMMdd"))));
        // Enough to give every part first; the amount to save is typed after.
        edit(*r, "CurreyEdt")->setText(S("2000"));
        const QStringList given = parts.split(QLatin1Char(','));
        for (int i = 0; i < given.size(); ++i)
            give(*r, i, qPrintable(given[i]));
        edit(*r, "CurreyEdt")->setText(amount);
        if (boxes == S("use")) {
            box(*r, "cboxFinFlag")->click();
            // Ticking the use box fills RemainEdt with the whole balance in edit form. The row's
            // own figure is typed over it afterwards.
            QCOMPARE(edit(*r, "RemainEdt")->text(), money(qPrintable(balance)).toEditText());
            edit(*r, "RemainEdt")->setText(used);
        } else if (boxes == S("surplus")) {
            box(*r, "cboxToRemain")->click();
        }
        const bool saved = r->Save();
        // A refused save must leave tabReceive and TabMoney empty, so a refusal cannot leave part
        // of a receipt behind.
        if (!refusal.isEmpty()) {
            QVERIFY(!saved);
            QVERIFY2(prompt->said(refusal), qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(rowsIn(dm, "tabReceive"), qint64(0));
            QCOMPARE(rowsIn(dm, "TabMoney"), qint64(0));
            return;
        }
        QVERIFY2(saved, qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(prompt->texts().last(), S("已完成收款. "));
        QCOMPARE(remainOfReceipt(), money(qPrintable(remain)));
        if (!remark.isEmpty())
            QCOMPARE(scalar(dm, S("SELECT Remark FROM tabRemain WHERE WinFlag = 1")).toString(),
                     S("收款单[") + number + remark);
        else
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabRemain WHERE WinFlag = 1")), qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money(qPrintable(cash)));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabMoney")).toString(),
                 S("收款单[") + number + S("]收入"));
        const QVariantList row = {moneyOf(dm, S("SELECT TotReceiveIt FROM tabReceive")).toString(2),
                                  moneyOf(dm, S("SELECT ReceiveIt FROM tabReceive")).toString(4),
                                  moneyOf(dm, S("SELECT AccountRec FROM tabReceive")).toString(2)};
        const QStringList want = stored.split(QLatin1Char('/'));
        QCOMPARE(row[0].toString(), want[0]);
        QCOMPARE(moneyOf(dm, S("SELECT ReceiveIt FROM tabReceive")), *Money::parse(want[1]));
        QCOMPARE(row[2].toString(), want[2]);
        QCOMPARE(count(dm, S("SELECT TypeFlag FROM tabReceive")), qint64(0));
        QCOMPARE(scalar(dm, S("SELECT RecDate FROM tabReceive")).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
        // The client's kept balance follows its advance rows.
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")),
                 moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = "
                               "10")));
        // Every saved row gives 500 to XS-A and 300 to XS-B, which are exactly their totals, so
        // both bills must be flagged as received.
        QCOMPARE(finFlag(dm, 1), 1);
        QCOMPARE(finFlag(dm, 2), 1);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QString(S("新增收款单[") + number + S("]"))}),
                 qint64(1));
        QCOMPARE(r->statusText(), S("状态：查阅历史单据"));
        QVERIFY(!r->IsChanged());
        screenshot(*r, S("receipt_saved"));
    }

    void storedReceiptChangesDeletesAndPages() {
        auto r = open();
        edit(*r, "CurreyEdt")->setText(S("800"));
        // Spreading 800 fills bills in a way that leaves two sub rows. The only two bills that add
        // up to 800 are XS-A (500) and XS-B (300), so XS-C is given nothing and gets no sub row.
        r->DistributeByAmount();
        QCOMPARE(r->tree()->footerText(SettlementTree::Part), S("￥800.00"));
        QCOMPARE(r->tree()->footerText(SettlementTree::Number), S("合计: 3 项"));
        QCOMPARE(child<QLabel>(*r, "lblPayIt")->text(), S("收款金额: ￥800.00"));
        QVERIFY(r->Save());
        const QString first = edit(*r, "edtNo")->text();
        QCOMPARE(rowsIn(dm, "tabReceiveSub"), qint64(2));

        // Unchanged: said, nothing written.
        prompt->clear();
        // The second Save is refused because nothing differs from the stored receipt. The prompt
        // list must hold just the "no change" message.
        QVERIFY(!r->Save());
        QCOMPARE(prompt->texts(), QStringList{S("收款单没有变化，不需保存.")});

        // Bill B's part taken back: its sub row goes, B is open again.
        tick(*r, 1);
        edit(*r, "CurreyEdt")->setText(S("500"));
        QVERIFY(r->IsChanged());
        QVERIFY(r->Save());
        QCOMPARE(rowsIn(dm, "tabReceiveSub"), qint64(1));
        QCOMPARE(finFlag(dm, 2), 0);
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("500"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QString(S("修改收款单[") + first + S("]"))}),
                 qint64(1));

        // A second receipt for B; paging from a new one: forward the newest, back the older.
        r->NewBill();
        // Only XS-B and XS-C are listed now, because XS-A is fully received by the first receipt.
        QCOMPARE(r->tree()->topLevelItemCount(), 2);
        edit(*r, "CurreyEdt")->setText(S("300"));
        give(*r, 0, "300");
        QVERIFY(r->Save());
        const QString second = edit(*r, "edtNo")->text();
        QVERIFY(second != first);
        r->NewBill();
        // Going forward from an unsaved receipt shows the newest stored receipt, but the call
        // still returns false.
        QVERIFY(!r->ShowPriorNext(1));
        QCOMPARE(edit(*r, "edtNo")->text(), second);
        QCOMPARE(r->statusText(), S("状态：查阅历史单据"));
        QVERIFY(r->ShowPriorNext(-1));
        QCOMPARE(edit(*r, "edtNo")->text(), first);
        QVERIFY(edit(*r, "edtNo")->isReadOnly());
        // At the oldest receipt, a further step back returns false and the Prior command is
        // disabled.
        QVERIFY(!r->ShowPriorNext(-1));
        QVERIFY(!r->command(S("tbPrior"))->isEnabled());

        // A receipt shown by ID; an unknown one changes nothing.
        const QString secondId =
            scalar(dm, S("SELECT ID FROM tabReceive WHERE RecNo = ?"), {second}).toString();
        // ShowCurrentBill loads whichever receipt the ShowBillID property names. When the ID
        // matches no receipt, the one on screen stays.
        r->setProperty("ShowBillID", secondId);
        r->ShowCurrentBill();
        QCOMPARE(edit(*r, "edtNo")->text(), second);
        r->setProperty("ShowBillID", S("99999"));
        r->ShowCurrentBill();
        QCOMPARE(edit(*r, "edtNo")->text(), second);
        QVERIFY(!r->command(S("tbPrior"))->isEnabled());
        QVERIFY(r->command(S("tbNext"))->isEnabled());

        // Delete: bills open again, rows gone, the offsetting return freed.
        execOrFail(dm,
                   S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, ClientID, Terminal) "
                     "VALUES (5, 'XT-1', 10, ?)"),
                   {secondId.toLongLong()});
        // Yes is the answer the recorder gives to the delete confirmation. After that answer the
        // window must return to a new receipt.
        prompt->setDefault(PromptAnswer::Yes);
        QVERIFY(r->DeleteReceipt());
        QVERIFY(prompt->said(S("是否确认删除收款单号为: ") + second + S(" 的记录?")));
        QCOMPARE(finFlag(dm, 2), 0);
        QCOMPARE(count(dm, S("SELECT Terminal FROM tabSaleBack")), qint64(-1));
        QCOMPARE(rowsIn(dm, "tabReceive"), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney")), qint64(1));
        QCOMPARE(r->statusText(), S("状态：新的单据"));
    }

    void undoAndTheLeaveQuestion() {
        auto r = open();
        edit(*r, "CurreyEdt")->setText(S("300"));
        // Ticking XS-A with 300 typed gives that bill 300, the whole typed amount, even though 500
        // of the bill is still open.
        tick(*r, 0);
        QCOMPARE(r->document().alloc.bills[0].Part, money("300"));
        QVERIFY(r->IsChanged());
        // Undo puts back the blank new receipt: no parts, an amount of "0.00", and no change
        // flagged.
        r->Undo();
        QCOMPARE(r->document().alloc.partsSum(), Money());
        QCOMPARE(edit(*r, "CurreyEdt")->text(), S("0.00"));
        QVERIFY(!r->IsChanged());
        edit(*r, "CurreyEdt")->setText(S("100"));
        tick(*r, 2);
        // Cancel on the leave question keeps the window on the edited receipt. The step returns
        // false, and XS-C keeps its 100.
        prompt->setDefault(PromptAnswer::Cancel);
        QVERIFY(!r->ShowPriorNext(1));
        QVERIFY(prompt->said(S("收款单发生变化，是否保存？")));
        QCOMPARE(r->document().alloc.bills[2].Part, money("100"));
        QCOMPARE(r->statusText(), S("状态：新的单据"));
    }

    void aFailedSaveChangesNothing() {
        auto r = open();
        edit(*r, "CurreyEdt")->setText(S("1000"));
        box(*r, "cboxToRemain")->click();
        give(*r, 0, "500");
        give(*r, 1, "300");
        // The fault makes any INSERT into TabDuctReceive fail. It is switched off before the
        // result is checked, so a failed check cannot leave it in place for the rest of the test.
        QVERIFY(failOn(dm, S("TabDuctReceive"), S("INSERT"), true));
        const bool saved = r->Save();
        QVERIFY(failOn(dm, S("TabDuctReceive"), S("INSERT"), false));
        QVERIFY(!saved);
        QCOMPARE(prompt->texts(), QStringList{S("数据保存失败!")});
        // Nothing of the receipt may stay. That covers the 800 of parts, the cash row, and the 200
        // surplus (1000 - 800) that would have gone to the balance, which is why the client's
        // AccountRec also stays zero.
        for (const char* table : {"tabReceive", "tabReceiveSub", "TabMoney", "tabRemain"})
            QCOMPARE(rowsIn(dm, table), qint64(0));
        QCOMPARE(finFlag(dm, 1), 0);
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")), Money());
        // The same receipt saves once the fault is gone.
        prompt->clear();
        QVERIFY(r->Save());
        QCOMPARE(rowsIn(dm, "tabReceiveSub"), qint64(2));
    }

    void twoClerksOnOneNumber() {
        auto first = open();
        auto second = open();
        // Both windows propose the same next number, because neither has saved yet.
        QCOMPARE(edit(*first, "edtNo")->text(), edit(*second, "edtNo")->text());
        for (TfrmReceive* r : {first.get(), second.get()}) {
            edit(*r, "CurreyEdt")->setText(S("200"));
            tick(*r, 2);
        }
        QVERIFY(first->Save());
        prompt->clear();
        // The second window's save is refused by the number check before anything is written.
        QVERIFY(!second->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同的收款单，请重新输入收款单.")});
        // Past the check, the unique index turns a second one away all the same.
        ReceiptHeader late = second->document().header;
        late.ID = S("999");
        late.WholeNo = S("999");
        bool duplicate = false;
        {
            // The guard is never committed, and the counts afterwards must still show just the
            // first window's rows.
            TransactionGuard guard(dm.acnDB);
            QVERIFY(!ReceiptRows::Insert(dm, late, second->document().alloc, 1, &duplicate));
        }
        QVERIFY(duplicate);
        QCOMPARE(rowsIn(dm, "tabReceive"), qint64(1));
        QCOMPARE(rowsIn(dm, "tabReceiveSub"), qint64(1));
    }

    // Enter steps from the ticket number into the balance field; while the
    // balance is not used the field passes the focus on to the payment method.
    void balanceFieldIsSkippedWhileUnused() {
        auto r = open();
        // Focus changes are only checked once the window is active. Without the wait, focusWidget
        // could stay null and the comparisons would fail for the wrong reason.
        r->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.get()));
        QLineEdit* remain = edit(*r, "RemainEdt");
        auto* mode = child<QComboBox>(*r, "pedtMode");
        edit(*r, "edtBillNo")->setFocus();
        QTest::keyClick(edit(*r, "edtBillNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), mode);
        // Putting the focus on the unused balance field moves it straight on to the payment
        // method.
        remain->setFocus();
        QCOMPARE(QApplication::focusWidget(), mode);
        // In use, the field keeps the focus and takes the typed sum.
        box(*r, "cboxFinFlag")->click();
        edit(*r, "edtBillNo")->setFocus();
        QTest::keyClick(edit(*r, "edtBillNo"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), remain);
        remain->selectAll();
        QTest::keyClicks(remain, S("12"));
        QCOMPARE(remain->text(), S("12"));
    }

    // In the offset dialog Enter steps on from the number and the remark, "+"
    // steps back without being typed; OK says nothing until the return's save
    // has stored the receipt.
    void offsetDialogKeys() {
        TfrmChargeReceive offset;
        // The offset dialog is opened for client 10 with the return's remark, 300 to offset, and
        // the return's date.
        offset.InitOffset(S("10"), S("华东商贸"), S("销售退货单[XT-1]退款冲应收"), money("300"),
                          QDate(2026, 12, 16));
        offset.show();
        offset.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&offset));
        QLineEdit* number = edit(offset, "edtNo");
        QLineEdit* remark = edit(offset, "edtRemark");
        const QString typedNumber = number->text();
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), remark);
        QTest::keyClick(remark, Qt::Key_Plus);
        QCOMPARE(QApplication::focusWidget(), number);
        QCOMPARE(number->text(), typedNumber);
        QCOMPARE(remark->text(), S("销售退货单[XT-1]退款冲应收"));
        // Keypad Enter on the number steps on just as Return does. Return on the remark then moves
        // the focus into the bill tree.
        QTest::keyClick(number, Qt::Key_Enter);
        QTest::keyClick(remark, Qt::Key_Return);
        // The cast gives QCOMPARE two arguments of the same type, QWidget*.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(offset.tree()));
        QCOMPARE(remark->text(), S("销售退货单[XT-1]退款冲应收"));

        // Ticking XS-B gives it the 300 being offset.
        offset.tree()->clickTick(offset.tree()->billItem(1));
        prompt->clear();
        // Save stays silent. Only ReportSaved shows the "done" message, after the return's own
        // save has stored the receipt.
        QVERIFY(offset.Save());
        QVERIFY(prompt->texts().isEmpty());
        offset.ReportSaved();
        QCOMPARE(prompt->texts(), QStringList{S("已完成收款. ")});
    }

    // A sales return's refund offset, opened again in this window: it moves
    // no money, so it saves without an account and writes no cash, bank or
    // balance row, even with an account chosen.
    void refundOffsetPostsNoMoney_data() {
        QTest::addColumn<bool>("account"); // an account chosen all the same
        QTest::newRow("as shown, no account") << false;
        QTest::newRow("an account chosen") << true;
    }
    void refundOffsetPostsNoMoney() {
        QFETCH(bool, account);
        TfrmChargeReceive offset;
        offset.InitOffset(S("10"), S("华东商贸"), S("销售退货单[XT-1]退款冲应收"), money("300"),
                          QDate(2026, 3, 20));
        // XS-B's 300 matches the offset exactly, so the parts add up to the whole sum.
        offset.tree()->clickTick(offset.tree()->billItem(1));
        QCOMPARE(offset.allocation().partsSum(), money("300"));
        // Save prepares the offset, and WriteOffset writes it inside a transaction that the test
        // commits. After that, GetBillID names the stored receipt, and XS-B counts as received.
        QVERIFY(offset.Save());
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(offset.WriteOffset(nullptr));
            QVERIFY(guard.commit());
        }
        const QString id = offset.GetBillID();
        QCOMPARE(finFlag(dm, 2), 1);

        auto r = open();
        r->LoadBill(id);
        QCOMPARE(edit(*r, "edtNo")->text(),
                 scalar(dm, S("SELECT RecNo FROM tabReceive")).toString());
        auto* direct = child<QComboBox>(*r, "pedtDirect");
        // When an offset is reloaded, the account, the amount and the balance box are locked. Only
        // texts such as the remark can change.
        QVERIFY(!direct->isEnabled());
        QVERIFY(edit(*r, "CurreyEdt")->isReadOnly());
        QVERIFY(!box(*r, "cboxFinFlag")->isEnabled());
        if (account)
            direct->setCurrentIndex(0);
        edit(*r, "edtRemark")->setText(S("冲应收 改"));
        prompt->clear();
        QVERIFY2(r->Save(), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(prompt->texts().last(), S("已完成收款. "));
        // An offset must not add a cash, bank or balance row. Its stored account stays -1 and its
        // total stays 300.
        QCOMPARE(rowsIn(dm, "TabMoney"), qint64(0));
        QCOMPARE(rowsIn(dm, "tabRemain"), qint64(0));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabReceive")).toString(), S("冲应收 改"));
        QCOMPARE(count(dm, S("SELECT BankID FROM tabReceive")), qint64(-1));
        QCOMPARE(count(dm, S("SELECT PayType FROM tabReceive")), qint64(3));
        QCOMPARE(count(dm, S("SELECT TypeFlag FROM tabReceive")), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT TotReceiveIt FROM tabReceive")), money("300"));
        QCOMPARE(finFlag(dm, 2), 1);
        // Dated the return's day, not the day the clerk set it off.
        QCOMPARE(scalar(dm, S("SELECT RecDate FROM tabReceive")).toString(), S("2026-03-20"));
        // The number carries the "CYS-" prefix and the return's date, not today's date.
        QVERIFY(edit(*r, "edtNo")->text().startsWith(S("CYS-20260320")));
    }

    // Two clerks, each on a connection of its own, listed the client's bills
    // before either saved. The other clerk's step comes first; then this
    // clerk's part for a bill is refused naming the bill, or saved with the
    // bill's flag as every receipt of it together makes it.
    void aBillIsReceivedOnce_data() {
        QTest::addColumn<QString>("meanwhile"); // the other clerk's step
        QTest::addColumn<int>("bill");          // 0 XS-A 500, 1 XS-B 300, 2 XS-C 200
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("refusal");  // empty: saved
        QTest::addColumn<int>("flag");         // the bill's FinFlag afterwards
        QTest::addColumn<QString>("received"); // what all receipts give the bill
        const QString overA = S("单据 XS-A 的收款超过了其金额！");
        QTest::newRow("both take the whole bill")
            << "receipt 500" << 0 << "500" << overA << 1 << "500";
        // The offset moves no money, but its 300 still counts against XS-A. So 500 more is
        // refused, and only the offset's 300 is recorded.
        QTest::newRow("a refund offset took part of it")
            << "offset 300" << 0 << "500" << overA << 0 << "300";
        QTest::newRow("together exactly its total")
            << "receipt 200" << 0 << "300" << QString() << 1 << "500";
        QTest::newRow("together short of it")
            << "receipt 100" << 0 << "300" << QString() << 0 << "400";
        QTest::newRow("reversed meanwhile")
            << "reverse" << 1 << "300" << S("单据 XS-B 已红字反冲，不能收款！") << 0 << "0";
        // A flag of -1 skips the FinFlag check, because the deleted sale has no row left to read.
        QTest::newRow("deleted meanwhile")
            << "delete" << 2 << "200" << S("单据 XS-C 已不存在，不能收款！") << -1 << "0";
    }
    void aBillIsReceivedOnce() {
        QFETCH(QString, meanwhile);
        QFETCH(int, bill);
        QFETCH(QString, part);
        QFETCH(QString, refusal);
        QFETCH(int, flag);
        QFETCH(QString, received);
        // `other` is a second connection to the same database. Its writes are not made through
        // `dm`, as another clerk's would not be.
        TdmPublic other;
        QVERIFY(other.ConnectMain(dm.ConnStr));
        const QDate today = QDate::currentDate();
        ReceiptDocument mine(dm);
        QVERIFY(mine.startNew(S("10"), today));
        // Both documents list the bills before either clerk's step, so this clerk's list is
        // already out of date when the step runs.
        QCOMPARE(mine.alloc.bills.size(), 3);
        ReceiptDocument theirs(other);
        QVERIFY(theirs.startNew(S("10"), today));

        const QStringList step = meanwhile.split(QLatin1Char(' '));
        // For "reverse" and "delete" there is no amount, and value() falls back to "0".
        const Money theirPart = money(qPrintable(step.value(1, S("0"))));
        if (step[0] == S("receipt")) {
            // The other receipt gets its own number, so the number check cannot be what refuses
            // this clerk's save.
            theirs.header.RecNo = S("SK-OTHER");
            theirs.header.BankID = Bank;
            theirs.header.TotReceiveIt = theirPart;
            theirs.alloc.amount = theirPart;
            theirs.alloc.setBillPart(0, theirPart);
            DocumentController controller(other);
            QVERIFY(controller.run(theirs.saveAction(controller, {})));
        } else if (step[0] == S("offset")) {
            // A sales return's refund offset: no money moves, its parts count.
            ReceiptHeader offset;
            offset.ID = S("900");
            offset.WholeNo = S("900");
            offset.RecNo = S("CYS-OTHER");
            offset.ClientID = S("10");
            offset.RecDate = today;
            offset.TotReceiveIt = theirPart;
            offset.PayType = int(ReceiptType::ReturnOffset);
            offset.TypeFlag = 1;
            theirs.alloc.amount = theirPart;
            theirs.alloc.setBillPart(0, theirPart);
            TransactionGuard guard(other.acnDB);
            QVERIFY(ReceiptRows::Insert(other, offset, theirs.alloc, 90000));
            QVERIFY(guard.commit());
        } else if (step[0] == S("reverse")) {
            // XS-B is reversed on the other connection with today's date.
            QVERIFY(StrikeRules::DoStrike(
                other, 4, {S("XS-B"), today.toString(Qt::ISODate), S("-1"), QString()}));
        } else if (step[0] == S("delete")) {
            // The sale with SaleID 3, which is XS-C, is deleted on the other connection.
            QVERIFY(DeleteSaleDocument(other, S("3")));
        }

        const Money minePart = money(qPrintable(part));
        mine.header.BankID = Cash;
        mine.header.TotReceiveIt = minePart;
        mine.alloc.amount = minePart;
        mine.alloc.setBillPart(bill, minePart);
        QCOMPARE(mine.alloc.bills[bill].Part, minePart);
        DocumentController controller(dm);
        prompt->clear();
        const bool saved = controller.run(mine.saveAction(controller, {}));
        const QVariantList ownNumber{mine.header.RecNo};
        // A refusal must be the one message naming the bill, and this receipt must leave no row
        // behind.
        if (refusal.isEmpty()) {
            QVERIFY2(saved, qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceive WHERE RecNo = ?"), ownNumber),
                     qint64(1));
        } else {
            QVERIFY(!saved);
            QCOMPARE(prompt->texts(), QStringList{refusal});
            // Nothing of this receipt stays: no row, no part, no cash.
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceive WHERE RecNo = ?"), ownNumber),
                     qint64(0));
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WinFlag = 1 AND BankID = "
                                 "1")),
                     qint64(0));
        }
        const int saleId = bill + 1;
        // The total received by the bill is summed over every sub row of every receipt. In the
        // offset row, for example, it is 300 because the refused 500 added nothing.
        QCOMPARE(moneyOf(dm,
                         S("SELECT COALESCE(SUM(ReceiveIt), 0) FROM tabReceiveSub WHERE SaleID "
                           "= ?"),
                         {saleId}),
                 money(qPrintable(received)));
        if (flag >= 0)
            QCOMPARE(finFlag(dm, saleId), flag);
    }

    // What a bill has received counts every other receipt of it, earlier or
    // later: the window lists it so, and re-saving either of two receipts
    // that together settle the bill keeps it settled.
    void receivedCountsEveryOtherReceipt_data() {
        QTest::addColumn<int>("edited");        // 0 the earlier receipt, 1 the later one
        QTest::addColumn<QString>("before");    // "已收金额" the edited one lists
        QTest::addColumn<QString>("stillOpen"); // "未收金额"
        QTest::newRow("the earlier one edited") << 0 << "300"
                                                << "200";
        QTest::newRow("the later one edited") << 1 << "200"
                                              << "300";
    }
    void receivedCountsEveryOtherReceipt() {
        QFETCH(int, edited);
        QFETCH(QString, before);
        QFETCH(QString, stillOpen);
        QStringList ids;
        // Two receipts settle XS-A together: 200 on the earlier date and 300 on the later one. A
        // is flagged as received once both are stored.
        const QList<std::pair<QDate, const char*>> receipts{{QDate(2026, 3, 10), "200"},
                                                            {QDate(2026, 3, 20), "300"}};
        for (const auto& [date, amount] : receipts) {
            ReceiptDocument receipt(dm);
            QVERIFY(receipt.startNew(S("10"), date));
            receipt.header.BankID = Cash;
            receipt.header.TotReceiveIt = money(amount);
            receipt.alloc.amount = money(amount);
            receipt.alloc.setBillPart(0, money(amount));
            DocumentController controller(dm);
            QVERIFY2(controller.run(receipt.saveAction(controller, {})),
                     qPrintable(prompt->texts().join(S("|"))));
            ids << receipt.header.ID;
        }
        QCOMPARE(finFlag(dm, 1), 1);
        auto r = open();
        // When one receipt is opened, it lists as received what the other receipt gave, whether
        // that receipt is earlier or later. Editing the earlier one shows 300 received and 200
        // open, and its own 200 fills that gap.
        r->setProperty("ShowBillID", ids[edited]);
        r->ShowCurrentBill();
        QCOMPARE(r->tree()->billItem(0)->text(SettlementTree::Number), S("XS-A"));
        const tagRecDuctMon& listed = r->document().alloc.bills[0];
        QCOMPARE(listed.Received, money(qPrintable(before)));
        QCOMPARE(listed.open(), money(qPrintable(stillOpen)));
        // Only the remark changes. The re-save must keep both receipts' parts, which add up to
        // 500, and keep XS-A settled.
        edit(*r, "edtRemark")->setText(S("只改备注"));
        prompt->clear();
        QVERIFY2(r->Save(), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(finFlag(dm, 1), 1);
        QCOMPARE(moneyOf(dm, S("SELECT SUM(ReceiveIt) FROM tabReceiveSub WHERE SaleID = 1")),
                 money("500"));
    }

    void hostileTextIsStoredVerbatim() {
        auto r = open();
        const QString text = S("O'Brien \"--\" 100% ; DROP");
        edit(*r, "CurreyEdt")->setText(S("200"));
        tick(*r, 2);
        // The ticket text is cut to 50 characters before it is typed, and the stored BillNo is
        // compared against the same cut text.
        edit(*r, "edtBillNo")->setText(text.left(50));
        edit(*r, "edtRemark")->setText(text);
        QVERIFY(r->Save());
        QCOMPARE(scalar(dm, S("SELECT BillNo FROM tabReceive")).toString(), text.left(50));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabReceive")).toString(), text);
        // A part that is not a number is refused with the "invalid amount" message, and the bill's
        // part stays at zero.
        r->tree()->typePart(r->tree()->billItem(0), S("abc"));
        QVERIFY(prompt->said(S("无效的金额输入!")));
        QCOMPARE(r->document().alloc.bills[0].Part, Money());
    }

    // A control character in a typed text is refused alike on both backends,
    // before the number is looked up (PostgreSQL takes no NUL in a text and
    // the look-up failing read as "the number exists"); nothing is written.
    void controlCharactersAreRefusedBeforeAnyCheck_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("NUL in the number") << S("edtNo") << S("SK-") + QChar(0) + S("1");
        QTest::newRow("escape in the ticket") << S("edtBillNo") << S("P") + QChar(0x1b);
        QTest::newRow("tab in a one-line remark") << S("edtRemark") << S("a\tb");
    }
    void controlCharactersAreRefusedBeforeAnyCheck() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        auto r = open();
        edit(*r, "CurreyEdt")->setText(S("200"));
        tick(*r, 2);
        // `field` names the line edit the row changes. Its text before the change is kept, so the
        // number can be put back.
        QLineEdit* typed = edit(*r, field.toLatin1().constData());
        const QString before = typed->text();
        typed->setText(text);
        QVERIFY(!r->Save());
        QCOMPARE(prompt->texts(), QStringList{TextInput::ControlMessage});
        // scalar reads the count as a number, and no receipt row may exist after the refusal.
        QCOMPARE(scalar(dm, S("SELECT COUNT(*) FROM tabReceive")).toInt(), 0);
        // The number gets its proposed value back, and the ticket or remark gets plain text. The
        // next save must then go through, which shows the refusal left the receipt able to be
        // saved.
        typed->setText(field == S("edtNo") ? before : S("ab"));
        prompt->clear();
        QVERIFY2(r->Save(), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(scalar(dm, S("SELECT COUNT(*) FROM tabReceive")).toInt(), 1);
    }

    void checksAndEmptyCases() {
        auto r = open();
        // With no account chosen, the account check refuses the save before the number check does.
        child<QComboBox>(*r, "pedtDirect")->setCurrentIndex(-1);
        edit(*r, "CurreyEdt")->setText(S("200"));
        tick(*r, 2);
        QVERIFY(!r->Save());
        QCOMPARE(prompt->texts(), QStringList{S("收款去向:不能为空!")});
        child<QComboBox>(*r, "pedtDirect")->setCurrentIndex(0);
        edit(*r, "edtNo")->clear();
        prompt->clear();
        QVERIFY(!r->Save());
        QCOMPARE(prompt->texts(), QStringList{S("编号不能为空!")});
        // A new receipt never starts as received in cash.
        child<QComboBox>(*r, "pedtType")->setCurrentIndex(2);
        QCOMPARE(child<QComboBox>(*r, "pedtType")->currentIndex(), 1);
        // A client without open bills: nothing to save, not even a word.
        execOrFail(dm, S("UPDATE tabSales SET StrikeFlag = 1"));
        r->NewBill();
        QCOMPARE(r->tree()->topLevelItemCount(), 0);
        prompt->clear();
        // With no bills listed, Save returns false and shows no prompt at all.
        QVERIFY(!r->Save());
        QVERIFY(prompt->texts().isEmpty());
    }

    void clientListAndNewBillForClient() {
        addSale(dm, 7, "XS-D", "2026-03-04", {"90"}, 12);
        addSale(dm, 8, "XS-E", "2026-03-04", {"90"}, 2);
        execOrFail(dm, S("UPDATE tabSales SET FinFlag = 1 WHERE SaleID = 8"));
        auto r = open();
        auto* clients = child<QComboBox>(*r, "pedtClnt");
        QStringList names;
        for (int i = 0; i < clients->count(); ++i)
            names << clients->itemText(i);
        QCOMPARE(names.size(), 3);
        // Starting a new receipt for client 12 lists only that client's one open bill.
        r->NewBillForClient(S("12"));
        QCOMPARE(r->clientId(), S("12"));
        QCOMPARE(r->tree()->topLevelItemCount(), 1);
        // For client 11, which has no bills here, the client box goes back to its first entry.
        r->NewBillForClient(S("11"));
        QCOMPARE(clients->currentIndex(), 0);
        // FindClient looks up the text typed in the client box. This text must resolve to client
        // 12.
        clients->setEditText(S("nfls"));
        QVERIFY(r->FindClient());
        QCOMPARE(r->clientId(), S("12"));
    }

    void menuAndExpenseImport() {
        RegisterFinanceWindows();
        showMainWindow();
        // With an empty PowerList, menu code 407 is refused and no receipt window is opened.
        main->PowerList = {};
        main->ExecMenuByCode(S("407"));
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
        QVERIFY(!main->GetReceive());
        main->PowerList = {S("407")};
        main->ExecMenuByCode(S("407"));
        auto* r = qobject_cast<TfrmReceive*>(main->GetReceive());
        QVERIFY(r);
        QCOMPARE(r->windowTitle(), S("销售收款单"));
        edit(*r, "edtBillNo")->setText(S("PJ-77"));
        prompt->clear();
        // Importing into expenses also needs 411. Without it the expense window is not opened.
        r->ImportToExpenses();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        QVERIFY(!main->GetActiveOtherEarning());
        main->PowerList = {S("407"), S("411")};
        r->ImportToExpenses();
        QWidget* expense = main->GetActiveOtherEarning();
        QVERIFY(expense);
        // The expense window takes over the receipt's client and ticket number, and uses the
        // receipt's number as its remark.
        QCOMPARE(child<QComboBox>(*expense, "pedtClnt")->currentText(), S("华东商贸"));
        QCOMPARE(edit(*expense, "edtBillNo")->text(), S("PJ-77"));
        QCOMPARE(edit(*expense, "edtRemark")->text(), edit(*r, "edtNo")->text());
        main->resize(1280, 800);
        screenshot(*main, S("receipt_expense_import"));

        // The sale-number button needs 406, then shows the sales bill.
        prompt->clear();
        // At this point PowerList holds 407 and 411 but not 406, so opening the sale is refused.
        r->OpenSale(0);
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        // The sales windows are registered only now, so that with 406 granted, opening the first
        // bill's sale can produce the sales bill window.
        RegisterSalesWindows();
        main->PowerList = {S("407"), S("406")};
        r->OpenSale(0);
        QVERIFY(main->GetSaleBill());
    }

    void printedReceipt() {
        auto r = open();
        edit(*r, "CurreyEdt")->setText(S("500"));
        tick(*r, 0);
        QVERIFY(r->Save());
        // The receipt's print data is laid out with the AcceptBill.frf template. Any field the
        // layout cannot resolve would appear marked "unknown:".
        const QString placed = laidOutTexts(S("AcceptBill.frf"), r->printData());
        QVERIFY2(!placed.contains(S("unknown:")), qPrintable(placed));
        QVERIFY2(placed.contains(edit(*r, "edtNo")->text()), qPrintable(placed));
        QVERIFY2(placed.contains(S("XS-A")), qPrintable(placed));
        QTemporaryDir dir;
        // The PDF is written into a temporary folder, and the call must report success.
        QVERIFY(r->PrintToPdf(dir.filePath(S("r.pdf"))));
    }
};

SALES_DB_TEST_MAIN(TestReceive)
#include "tst_receive.moc"
