// The stock count on both backends: lines from the open batches, the counted
// cell, what a save writes and rewrites, its refusals, audit and withdrawal
// booking the batches, delete, paging by serial, print variables, the menu.

#include "core/documents/LineGrid.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/CommandTable.h"
#include "core/shell/Main.h"
#include "stock/CheckBill.h"
#include "stock/StockDocFixture.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/FailingTrigger.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace StockDocFixture;

// Drives the stock count window; each test starts from one batch of 10 P at price 2 in W1, whose
// id is kept in batch.
class TestCheckBill : public AccountSetCase {
    Q_OBJECT
    QString batch;

    std::unique_ptr<TfrmCheckBill> openCount() { return shown<TfrmCheckBill>(); }
    // The combo is moved and ChoosePlace is called, so the lines load for that warehouse.
    static void choosePlace(TfrmCheckBill& count, const QString& place) {
        const int index = count.dxpedtPlace->findData(place);
        count.dxpedtPlace->setCurrentIndex(index);
        count.ChoosePlace(index);
    }
    qint64 countRows(const char* table) { return count(dm, S("SELECT COUNT(*) FROM ") + S(table)); }
    // A count writes its stock rows under WinFlag 5 for a surplus and -5 for a shortage, so this
    // counts both.
    qint64 countStockRows() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag IN (5, -5)"));
    }
    // While on, inserts into TabSubCheck fail, so a test can check that a failing save leaves
    // nothing behind.
    void setTrigger(bool on) {
        QVERIFY(TestTriggers::failOn(dm, S("TabSubCheck"), S("INSERT"), on));
    }

    void resetRows() override {
        resetTables(dm);
        batch = receive(dm, P, 10, "2");
        QVERIFY(!batch.isEmpty());
    }

private slots:
    void shortageIsWrittenAndBookedAtAudit() {
        auto chk = openCount();
        // The proposed number ends in 0003, and the counter row 10 reads 3 after the save.
        QCOMPARE(chk->edtNo->text(), S("PD-") + today() + S("-0003"));
        QCOMPARE(chk->statusText(), S("状态: 新建盘点单"));
        choosePlace(*chk, W1);
        QCOMPARE(chk->lineGrid()->lineModel()->rowCount(), 1);
        // Column 7 shows the 10 on hand in the batch.
        QCOMPARE(chk->lineGrid()->cellText(0, 7), S("10"));
        // The product filter holds one entry for the one product in W1.
        QCOMPARE(chk->cbProduct->count(), 1);
        // Counting 7.5 of 10 at price 2 makes a difference of -2.5 and an amount of -5.
        chk->EditCounted(0, S("7.5"));
        const tagRecPrdt& line = chk->document().bill.Lines.first();
        QCOMPARE(line.MasterNumber, -2.5);
        QCOMPARE(line.Amount, money("-5"));
        QVERIFY(chk->lineGrid()->cellText(0, 9).startsWith(QLatin1Char('-')));
        chk->edtRemark->setText(S("月末'盘点\"--%\\"));
        QVERIFY(chk->Save());
        QVERIFY(prompt->said(CheckBillText::Saved));
        screenshot(*chk, S("stock_count_saved"));

        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 10")), qint64(3));
        QCOMPARE(scalar(dm, S("SELECT ChkNo FROM tabCheck")).toString(),
                 S("PD-") + today() + S("-0003"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabCheck")).toString(), S("月末'盘点\"--%\\"));
        // The header stores the money and difference totals and the stock on hand, and its
        // MasterNumber holds the counted 7.5, whereas the line's MasterNumber holds the
        // difference.
        QCOMPARE(moneyOf(dm, S("SELECT TolMoney FROM tabCheck")), money("-5"));
        QCOMPARE(moneyOf(dm, S("SELECT TolWinOrNot FROM tabCheck")), money("-2.5"));
        QCOMPARE(moneyOf(dm, S("SELECT TolStoreNum FROM tabCheck")), money("10"));
        QCOMPARE(moneyOf(dm, S("SELECT MasterNumber FROM tabCheck")), money("7.5"));
        QCOMPARE(countRows("TabSubCheck"), qint64(1));
        QCOMPARE(countStockRows(), qint64(1));
        // A shortage is written as one WinFlag -5 row on the counted batch, taking stock to 7.5 at
        // once.
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = -5")).toString(),
                 S("商品盘亏"));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = -5")),
                 money("-2.5"));
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct WHERE WinFlag = -5")),
                 money("-5"));
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabStoreDuct WHERE WinFlag = -5")).toString(),
                 batch);
        QCOMPARE(stockOf(dm, W1, P), 7.5);
        // Not audited: the batch is not booked yet.
        QCOMPARE(freeOf(dm, batch), 10.0);
        // After the first save, the number can no longer be edited.
        QVERIFY(chk->edtNo->isReadOnly());

        // Saving again rewrites the rows; the counter stays.
        chk->EditCounted(0, S("8"));
        // Counting 8 instead replaces the rows in place: still one of each, with the shortage now
        // -2 and stock 8.
        QVERIFY(chk->Save());
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 10")), qint64(3));
        QCOMPARE(countRows("tabCheck"), qint64(1));
        QCOMPARE(countRows("TabSubCheck"), qint64(1));
        QCOMPARE(countStockRows(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = -5")),
                 money("-2"));
        QCOMPARE(stockOf(dm, W1, P), 8.0);

        prompt->clear();
        // Audit books the shortage into the batch, leaving 8 free, locks save and delete, and
        // turns the button into withdrawal.
        chk->Audit();
        QVERIFY(prompt->said(CheckBillText::Audited));
        QVERIFY(chk->ChkAudit->isChecked());
        QVERIFY(!chk->command(S("tbSave"))->isEnabled());
        QVERIFY(!chk->command(S("tbDelete"))->isEnabled());
        QCOMPARE(chk->command(S("tbAudit"))->toolTip(), S("销审"));
        QCOMPARE(freeOf(dm, batch), 8.0);
        QCOMPARE(scalar(dm, S("SELECT AuditMan FROM tabCheck")).toString(), S("admin"));
        // A second audit of the stored count is refused.
        prompt->clear();
        // auditAction(true) is run directly because Audit() on an audited count withdraws instead.
        chk->controller().run(chk->document().auditAction(true, {}));
        QCOMPARE(prompt->texts(), QStringList{CheckBillText::AlreadyAudited});

        prompt->clear();
        // On an audited count, Audit withdraws and gives the batch back its 10.
        chk->Audit();
        QVERIFY(prompt->said(CheckBillText::Withdrawn));
        QCOMPARE(freeOf(dm, batch), 10.0);
        prompt->clear();
        // Withdrawing a count that is not audited is refused.
        chk->controller().run(chk->document().auditAction(false, {}));
        QCOMPARE(prompt->texts(), QStringList{CheckBillText::NotAudited});
    }

    void countedCell_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("counted");
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("money");
        // Any negative, non-numeric or empty entry marks the line uncounted, with Counted -1 and
        // no difference.
        QTest::newRow("negative") << S("-3") << -1.0 << 0.0 << S("0");
        QTest::newRow("text") << S("abc") << -1.0 << 0.0 << S("0");
        QTest::newRow("empty") << S("") << -1.0 << 0.0 << S("0");
        QTest::newRow("equal") << S("10") << 10.0 << 0.0 << S("0");
        // The entry is kept to four decimals as 12.3457, so 2.3457 × 2 = 4.6914.
        QTest::newRow("surplus") << S("12.34567") << 12.3457 << 2.3457 << S("4.6914");
        // A count of 0 is valid: all 10 are missing, and -10 × 2 = -20.
        QTest::newRow("zero") << S("0") << 0.0 << -10.0 << S("-20");
    }
    void countedCell() {
        QFETCH(QString, typed);
        QFETCH(double, counted);
        QFETCH(double, difference);
        QFETCH(QString, money);
        tagRecPrdt line;
        line.Quantity = 10;
        line.Uprice = LedgerFixture::money("2");
        // The line is first counted as 5, so each row shows whether an invalid entry resets the
        // earlier values rather than keeping them.
        CheckBillDocument::setCounted(line, S("5"));
        CheckBillDocument::setCounted(line, typed);
        QCOMPARE(line.Counted, counted);
        QCOMPARE(line.MasterNumber, difference);
        QCOMPARE(line.Amount, *Money::parse(money));
    }

    void onlyCountedLinesAreStored() {
        // C's 5 join P in W1, while D sits in W2 and is not listed.
        const QString second = receive(dm, C, 5, "4");
        receive(dm, D, 3, "1.5", W2);
        auto chk = openCount();
        choosePlace(*chk, W1);
        QCOMPARE(chk->lineGrid()->lineModel()->rowCount(), 2);
        // An invalid entry leaves the counted cell blank and the difference at 0.
        chk->EditCounted(0, S("abc"));
        QCOMPARE(chk->lineGrid()->cellText(0, 8), QString());
        QCOMPARE(chk->lineGrid()->cellText(0, 9), S("0"));
        // C counted at its full 5 makes no difference, so it is stored as a line without a stock
        // row.
        chk->EditCounted(1, S("5"));
        QVERIFY(chk->Save());
        QCOMPARE(countRows("TabSubCheck"), qint64(1));
        // Only the counted line, on C's batch, is stored.
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabSubCheck")).toString(), second);
        QCOMPARE(countStockRows(), qint64(0));

        // Reloaded, it shows the counted line only.
        chk->NewBill();
        QVERIFY(chk->LoadBillByNo(S("PD-") + today() + S("-0003")));
        QCOMPARE(chk->lineGrid()->lineModel()->rowCount(), 1);
        QCOMPARE(chk->dxpedtPlace->currentData().toString(), W1);
    }

    void oneProductNarrowsTheLines() {
        receive(dm, C, 5, "4");
        auto chk = openCount();
        choosePlace(*chk, W1);
        const int c = chk->cbProduct->findData(C);
        QVERIFY(c >= 0);
        chk->cbProduct->setCurrentIndex(c);
        // Choosing C reloads the lines for that product alone.
        chk->ChooseProduct(c);
        QCOMPARE(chk->lineGrid()->lineModel()->rowCount(), 1);
        QCOMPARE(chk->document().bill.Lines.first().EditState, 1);
        chk->EditCounted(0, S("6"));
        QVERIFY(chk->Save());
        // A count made for one product is stored with ProFlag 1 and keeps that product selected.
        QCOMPARE(count(dm, S("SELECT ProFlag FROM TabSubCheck")), qint64(1));
        QCOMPARE(chk->cbProduct->currentData().toString(), C);
    }

    void refusals() {
        auto chk = openCount();
        // An empty new count is refused for having no lines.
        QVERIFY(!chk->Save());
        QCOMPARE(prompt->texts(), QStringList{CheckBillText::NoLines});
        // A warehouse whose batches all went out has nothing to count.
        StoreDuctRecord loss = line(W1, P, -10, S("11"), S("800"));
        // A 10-unit loss under bill 800 empties P's batch, so W1 has no open batch to list.
        loss.Remark = S("商品报废");
        loss.batrefID = batch;
        QVERIFY(WriteStoreDucts(dm, {loss}));
        choosePlace(*chk, W1);
        prompt->clear();
        QVERIFY(!chk->Save());
        QCOMPARE(prompt->texts(), QStringList{CheckBillText::NoLines});
        // Removing the loss brings the batch back; after that, the cleared number is what refuses
        // the save.
        QVERIFY(DeleteBillStoreDucts(dm, S("800")));
        choosePlace(*chk, W1);
        chk->edtNo->clear();
        prompt->clear();
        QVERIFY(!chk->Save());
        QCOMPARE(prompt->texts(), QStringList{CheckBillText::NoNumber});

        // Another clerk saved the number first: nothing of this count is written.
        auto other = openCount();
        choosePlace(*other, W1);
        other->EditCounted(0, S("9"));
        // The other count takes the number first, with its own one-unit shortage row.
        QVERIFY(other->Save());
        chk->edtNo->setText(other->edtNo->text());
        chk->EditCounted(0, S("7"));
        prompt->clear();
        QVERIFY(!chk->Save());
        QCOMPARE(prompt->texts(), QStringList{CheckBillText::Duplicate});
        QCOMPARE(countRows("tabCheck"), qint64(1));
        // The single stock row is the other count's; this one wrote nothing.
        QCOMPARE(countStockRows(), qint64(1));
    }

    void failedWriteLeavesNothing() {
        auto chk = openCount();
        choosePlace(*chk, W1);
        chk->EditCounted(0, S("7"));
        setTrigger(true);
        // The failing line insert takes the header and stock rows with it, leaving stock at 10 and
        // the window still a new count.
        QVERIFY(!chk->Save());
        setTrigger(false);
        QVERIFY(prompt->said(CheckBillText::Failed));
        QCOMPARE(countRows("tabCheck"), qint64(0));
        QCOMPARE(countStockRows(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QVERIFY(chk->document().isNew);
        // The user saves again once the fault is gone.
        QVERIFY(chk->Save());
        QCOMPARE(countRows("tabCheck"), qint64(1));
    }

    void surplusAloneAndItsWithdrawal() {
        auto chk = openCount();
        choosePlace(*chk, W1);
        // Counting 12 of 10 is a surplus of 2, written as a WinFlag 5 row.
        chk->EditCounted(0, S("12"));
        QVERIFY(chk->Save());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 5")).toString(),
                 S("商品盘盈"));
        chk->Audit();
        // Audit books the surplus into the batch with 12 free, and withdrawal returns it to 10.
        QCOMPARE(freeOf(dm, batch), 12.0);
        QCOMPARE(stockOf(dm, W1, P), 12.0);
        chk->Audit();
        QCOMPARE(freeOf(dm, batch), 10.0);
    }

    void deleteRemovesTheCount() {
        auto chk = openCount();
        choosePlace(*chk, W1);
        chk->EditCounted(0, S("6"));
        QVERIFY(chk->Save());
        // Answering No to the confirmation keeps the count.
        prompt->queue(PromptAnswer::No);
        chk->DeleteBill();
        QCOMPARE(countRows("tabCheck"), qint64(1));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        chk->DeleteBill();
        QCOMPARE(prompt->texts().first(),
                 S("是否确认删除盘点单号为: ") + S("PD-") + today() + S("-0003") + S(" 的记录?"));
        QCOMPARE(countRows("tabCheck"), qint64(0));
        QCOMPARE(countRows("TabSubCheck"), qint64(0));
        QCOMPARE(countStockRows(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QVERIFY(chk->document().isNew);
        // The emptied window proposes the next number, 0004, since the deleted count had used
        // 0003.
        QCOMPARE(chk->edtNo->text(), S("PD-") + today() + S("-0004"));
    }

    void pagingBySerial() {
        auto first = openCount();
        choosePlace(*first, W1);
        first->EditCounted(0, S("9"));
        QVERIFY(first->Save());
        first->NewBill();
        choosePlace(*first, W1);
        first->EditCounted(0, S("8"));
        QVERIFY(first->Save());
        const QString secondNo = first->edtNo->text();
        // A reversed count is stepped over.
        first->NewBill();
        choosePlace(*first, W1);
        first->EditCounted(0, S("7"));
        QVERIFY(first->Save());
        // StrikeFlag 1 marks the third count as the one paging must skip.
        dm.ExecSql(S("UPDATE tabCheck SET StrikeFlag = 1 WHERE ChkNo = ?"), {first->edtNo->text()});

        auto chk = openCount();
        // From a new window, stepping back skips the reversed third and lands on the second.
        QVERIFY(chk->StepBill(-1));
        QCOMPARE(chk->edtNo->text(), secondNo);
        QCOMPARE(chk->statusText(), S("状态：查阅历史单据"));
        QVERIFY(chk->StepBill(-1));
        QVERIFY(!chk->StepBill(-1));
        QVERIFY(!chk->command(S("tbPrior"))->isEnabled());
        QVERIFY(chk->command(S("tbNext"))->isEnabled());
        QVERIFY(chk->StepBill(1));
        QCOMPARE(chk->edtNo->text(), secondNo);
        // Forward from the second fails, since the only later count is reversed.
        QVERIFY(!chk->StepBill(1));
        QVERIFY(chk->command(S("tbPrior"))->isEnabled());
        QVERIFY(!chk->command(S("tbNext"))->isEnabled());

        // A changed count asks first; Cancel stays.
        chk->EditCounted(0, S("1"));
        prompt->clear();
        prompt->queue(PromptAnswer::Cancel);
        // The step is refused once the save question is answered Cancel, and the second count
        // stays loaded.
        QVERIFY(!chk->StepBill(-1));
        QCOMPARE(prompt->texts(), QStringList{CheckBillText::SaveQuestion});
        QCOMPARE(chk->edtNo->text(), secondNo);
    }

    void printVariables() {
        auto chk = openCount();
        choosePlace(*chk, W1);
        chk->EditCounted(0, S("7.5"));
        const auto common = chk->printVariables();
        QCOMPARE(common.value(S("LibInNo")), chk->edtNo->text());
        QCOMPARE(common.value(S("libName")), chk->dxpedtPlace->currentText());
        QCOMPARE(common.value(S("Maker")), S("admin"));
        // 7.5 counted of 10 at 2 gives -5, printed with the minus before the currency sign; the
        // amount in words begins with the word for negative.
        QCOMPARE(common.value(S("TolMoney")), S("-￥5.00"));
        QVERIFY(common.value(S("RMBMoney")).startsWith(S("负")));
        const auto rows = chk->printRows();
        QCOMPARE(rows.size(), 1);
        // P's product number, with the price and the line's -5.
        QCOMPARE(rows[0].value(S("ProductNo")), S("P10"));
        QCOMPARE(rows[0].value(S("Price")), S("￥2.00"));
        QCOMPARE(rows[0].value(S("Money")), S("-￥5.00"));
        QCOMPARE(rows[0].value(S("cUnit")), S("个"));
    }

    void menuOpensTheCount() {
        RegisterStockWindows();
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("303")};
        // With power 303 granted, the main menu offers the stock count item.
        QAction* item = main.commandAction(CommandBar::MainMenu, S("盘点单..."));
        QVERIFY(item);
        item->trigger();
        // GetCheckBill returns the window the menu item opened.
        auto* chk = qobject_cast<TfrmCheckBill*>(main.GetCheckBill());
        QVERIFY(chk);
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("stock_count_from_menu"));
        main.CloseAllChild(true);
    }
};

SALES_DB_TEST_MAIN(TestCheckBill)
#include "tst_checkbill.moc"
