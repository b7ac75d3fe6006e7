// Cash and bank transfers on both backends: the two journal rows, the
// balance check (a re-save does not count its own rows), refusals, paging by
// serial, forced failures and the printed bill.

#include "core/ledger/MoneyPostings.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "finance/FinanceFixture.h"
#include "finance/InOutBank.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace FinanceFixture;

// Each test starts from resetTables on a seeded folder. Cash and Bank come from FinanceFixture and
// are account IDs kept as item data in the account boxes, and prompt is the base case's recorder.
class TestInOutBank : public AccountSetCase {
    Q_OBJECT

    std::unique_ptr<TfrmInOutBank> openBill() { return shown<TfrmInOutBank>(760, 320); }
    // Fills a transfer from one account to another.
    void fill(TfrmInOutBank& bill, const QString& from, const QString& to, const char* amount) {
        // Accounts are picked by item data; an ID that is not in the box gives index -1, which
        // leaves the box empty.
        auto* out = child<QComboBox>(bill, "pedtOutBank");
        auto* in = child<QComboBox>(bill, "pedtInBank");
        out->setCurrentIndex(out->findData(from));
        in->setCurrentIndex(in->findData(to));
        child<QLineEdit>(bill, "edtCurrency")->setText(S(amount));
        // The handler is typed into the editable box and is stored as ManID.
        child<QComboBox>(bill, "pedtMan")->setEditText(S("张三"));
    }
    // COALESCE makes an account without journal rows read as 0 rather than NULL.
    Money balance(const QString& account) {
        return moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney WHERE BankID = ?"),
                       {account.toLongLong()});
    }
    qint64 rows(const char* table) { return rowsIn(dm, table); }

    // The seeded folder carries the print template that printsToPdf uses; that test deletes the
    // template and seeds the folder again.
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }
    void resetRows() override { resetTables(dm); }

private slots:
    // With 1500 deposited in cash, a new bill shows its number ending in 0003 before saving, and
    // the save moves counter 15 to 3. In refusals the counter stays at 2 when nothing is saved.
    void transferWritesTwoRowsUnderOneSerial() {
        deposit(dm, Cash, "1500");
        auto bill = openBill();
        const QString no = S("CQ-") + QDate::currentDate().toString(S("yyyyMMdd")) + S("-0003");
        QCOMPARE(child<QLineEdit>(*bill, "edtNo")->text(), no);
        QCOMPARE(bill->statusText(), S("状态: 新建银行存取款单"));
        QCOMPARE(child<QComboBox>(*bill, "pedtOutBank")->currentIndex(), -1);
        fill(*bill, Cash, Bank, "1000");
        QVERIFY(bill->Save());
        // The question asked before saving comes first, then the done message; the first request
        // carries the Information icon.
        QCOMPARE(prompt->texts(),
                 (QStringList{S("保存后将不能修改，你确认无误吗？"), S("数据保存完毕!")}));
        QCOMPARE(prompt->requests().first().icon, PromptIcon::Information);
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 15")), qint64(3));
        QCOMPARE(rows("tabInOutBank"), qint64(1));
        // Both journal rows carry the bill row's WholeNo.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WholeNo = (SELECT WholeNo FROM "
                             "tabInOutBank)")),
                 qint64(2));
        // The remark is the bill number wrapped in the bill's prefix, followed by a paying or a
        // receiving suffix. The paying row holds -1000 and the receiving row +1000.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney WHERE Remark = ?"),
                         {QString(S("银行存取款单[") + no + S("]支出"))}),
                 money("-1000"));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney WHERE Remark = ?"),
                         {QString(S("银行存取款单[") + no + S("]收入"))}),
                 money("1000"));
        // Cash: 1500 - 1000 = 500. The bank held nothing and now holds 1000.
        QCOMPARE(balance(Cash), money("500"));
        QCOMPARE(balance(Bank), money("1000"));
        QCOMPARE(scalar(dm, S("SELECT ManID FROM tabInOutBank")).toString(), S("张三"));
        screenshot(*bill, S("inout_bank_saved"));

        // Saved again unchanged: the cash account holds only 500 besides this
        // bill's own row, and the save is still accepted.
        QVERIFY(child<QLineEdit>(*bill, "edtNo")->isReadOnly());
        // Once saved, the number field is locked and the bill counts as unchanged.
        QVERIFY(!bill->HasChanged());
        prompt->clear();
        // Taken because the check sets this bill's own -1000 row aside: 500 + 1000 = 1500 covers
        // the 1000, whereas counting the own row would leave only 500 against 1000.
        QVERIFY(bill->Save());
        QCOMPARE(prompt->texts().last(), S("数据保存完毕!"));
        QCOMPARE(rows("tabInOutBank"), qint64(1));
        // The re-save replaces its two rows rather than adding two more; the deposit's row has no
        // positive WholeNo and is not counted.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WholeNo > 0")), qint64(2));
        QCOMPARE(balance(Cash), money("500"));

        // The same number again from a new bill is refused.
        bill->NewBill();
        // Typed into a new bill, the number already saved is refused before anything is written.
        child<QLineEdit>(*bill, "edtNo")->setText(no);
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同单号, 请重新输入单号。")});
    }

    void refusals_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focused");
        // The shortfall and the account with no rows give the same balance message.
        const QString short_ = S("该转出帐户余额不足，请修改金额或选择其他帐户");
        QTest::newRow("no number") << S("number") << S("单号不能为空!") << S("edtNo");
        QTest::newRow("no paying account")
            << S("out") << S("转出账户不能为空!") << S("pedtOutBank");
        QTest::newRow("no receiving account")
            << S("in") << S("转入账户不能为空!") << S("pedtInBank");
        QTest::newRow("negative") << S("negative") << S("金额不能为负数!") << S("edtCurrency");
        // short deposits 999.99 and types 1000, one cent over. empty pays 0.01 from the bank,
        // which has no rows at all.
        QTest::newRow("short by a cent") << S("short") << short_ << S("edtCurrency");
        QTest::newRow("account without rows") << S("empty") << short_ << S("edtCurrency");
    }
    // Each refusal names its field and puts the focus there.
    void refusals() {
        QFETCH(QString, fault);
        QFETCH(QString, refusal);
        QFETCH(QString, focused);
        deposit(dm, Cash, "999.99");
        auto bill = openBill();
        // The window must be active before hasFocus can report the focused field.
        bill->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bill.get()));
        // A valid 900 transfer is filled first, so each row breaks exactly one thing.
        fill(*bill, Cash, Bank, "900");
        if (fault == S("number"))
            child<QLineEdit>(*bill, "edtNo")->clear();
        if (fault == S("out"))
            child<QComboBox>(*bill, "pedtOutBank")->setCurrentIndex(-1);
        if (fault == S("in"))
            child<QComboBox>(*bill, "pedtInBank")->setCurrentIndex(-1);
        if (fault == S("negative"))
            child<QLineEdit>(*bill, "edtCurrency")->setText(S("-5"));
        if (fault == S("short"))
            child<QLineEdit>(*bill, "edtCurrency")->setText(S("1000"));
        // Fills the other way round: the bank pays and cash receives.
        if (fault == S("empty"))
            fill(*bill, Bank, Cash, "0.01");
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{refusal});
        QVERIFY(child<QWidget>(*bill, qPrintable(focused))->hasFocus());
        // Nothing was written: there is no bill row, TabMoney holds only the deposit, and counter
        // 15 is still 2, so the refusal came before any counter was drawn.
        QCOMPARE(rows("tabInOutBank"), qint64(0));
        QCOMPARE(rows("TabMoney"), qint64(1));
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 15")), qint64(2));
    }

    void keptAsWritten() {
        // A zero transfer, and one account on both sides, are not refused; No to the question
        // writes nothing.
        auto bill = openBill();
        // A zero transfer from cash to the same cash account.
        fill(*bill, Cash, Cash, "0");
        // The queued No answers the question before saving; the second Save, with nothing queued,
        // goes through.
        prompt->queue(PromptAnswer::No);
        QVERIFY(!bill->Save());
        QCOMPARE(rows("tabInOutBank"), qint64(0));
        QVERIFY(bill->Save());
        QCOMPARE(rows("tabInOutBank"), qint64(1));
        // Both rows, paying and receiving, land on account 1.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE BankID = 1")), qint64(2));
        // CheckBankMoney passes for a zero amount on account 7 and fails for a single cent there.
        QVERIFY(CheckBankMoney(dm, S("7"), Money()));
        QVERIFY(!CheckBankMoney(dm, S("7"), money("0.01")));
    }

    void pagingBySerial() {
        // The 100 deposited covers the three saved transfers of 10.
        deposit(dm, Cash, "100");
        auto bill = openBill();
        QStringList numbers;
        for (int i = 0; i < 3; ++i) {
            bill->NewBill();
            fill(*bill, Cash, Bank, "10");
            QVERIFY(bill->Save());
            numbers << child<QLineEdit>(*bill, "edtNo")->text();
        }
        // A second window that has not paged yet.
        auto fresh = openBill();
        // Forward from a window that has not paged shows the newest.
        QVERIFY(!fresh->ShowPriorNext(1));
        // Going forward from an unpaged window returns false but still shows the newest bill, in
        // history mode, with the next command disabled.
        QCOMPARE(child<QLineEdit>(*fresh, "edtNo")->text(), numbers[2]);
        QCOMPARE(fresh->statusText(), S("状态：查阅历史单据"));
        QVERIFY(!fresh->command(S("tbNext"))->isEnabled());
        // Going back steps one serial at a time. At the oldest bill it returns false and stays
        // there.
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(child<QLineEdit>(*fresh, "edtNo")->text(), numbers[1]);
        QVERIFY(fresh->ShowPriorNext(-1));
        QVERIFY(!fresh->ShowPriorNext(-1));
        QCOMPARE(child<QLineEdit>(*fresh, "edtNo")->text(), numbers[0]);
        // Loads a bill by its number; the amount shows with two places.
        QVERIFY(fresh->LoadBillByNo(numbers[1]));
        QCOMPARE(child<QLineEdit>(*fresh, "edtCurrency")->text(), S("10.00"));

        // A changed saved bill asks "存取款单发生变化，是否保存？".
        child<QLineEdit>(*fresh, "edtRemark")->setText(S("改"));
        // Editing a loaded bill marks it changed. Answering Cancel to the question keeps the
        // window open, so FormCloseQuery returns false.
        prompt->clear();
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!fresh->FormCloseQuery());
        QCOMPARE(prompt->texts(), QStringList{S("存取款单发生变化，是否保存？")});
    }

    void forcedFailuresChangeNothing() {
        deposit(dm, Cash, "500");
        auto bill = openBill();
        fill(*bill, Cash, Bank, "100");
        // A forced failure on inserting journal rows leaves no bill row and no journal row besides
        // the deposit, and the failure message is the last one shown.
        QVERIFY(failOn(dm, S("TabMoney"), S("INSERT"), true));
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts().last(), S("数据保存失败!"));
        QCOMPARE(rows("tabInOutBank"), qint64(0));
        QCOMPARE(rows("TabMoney"), qint64(1));
        // With the fault lifted, the same bill saves.
        QVERIFY(failOn(dm, S("TabMoney"), S("INSERT"), false));
        QVERIFY(bill->Save());

        // A re-save whose second statement fails keeps the bill and its rows.
        child<QLineEdit>(*bill, "edtCurrency")->setText(S("200"));
        // A re-save to 200 meets a failing DELETE on TabMoney: the bill keeps 100 and the bank
        // keeps 100, so nothing of the failed save remains.
        QVERIFY(failOn(dm, S("TabMoney"), S("DELETE"), true));
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts().last(), S("数据保存失败!"));
        QCOMPARE(moneyOf(dm, S("SELECT InOutSum FROM tabInOutBank")), money("100"));
        QCOMPARE(balance(Bank), money("100"));
        // The fault is lifted again before the test ends.
        QVERIFY(failOn(dm, S("TabMoney"), S("DELETE"), false));
    }

    // A transfer's journal rows keep the typed figure to the cent on both
    // backends, also past 2^53 units where SQLite keeps a double; a figure
    // past what a column keeps is refused with the limit said.
    void journalRowsKeepTheTypedFigure_data() {
        // Each figure that must be kept to the cent names its own row. Two 13-digit figures, one
        // with grouping commas, must be refused with the limit message.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        for (const char* figure : {"574890558051.93", "999999999999.99", "0.01", "900719925474.09"})
            QTest::newRow(figure) << S(figure) << QString();
        const QString pastLimit = S("无效的金额!（数值最多12位整数、15位有效数字）");
        QTest::newRow("thirteen whole digits") << S("1234567890123") << pastLimit;
        QTest::newRow("thirteen whole digits, grouped") << S("1,234,567,890,123.5") << pastLimit;
    }
    void journalRowsKeepTheTypedFigure() {
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        // A figure that does not parse turns into zero through value_or(Money()); such rows stop
        // at the refusal anyway.
        const Money figure = Money::parse(amount).value_or(Money());
        // Cash receives exactly the figure, so the transfer brings it back to zero.
        deposit(dm, Cash, qPrintable(figure.toString()));
        auto bill = openBill();
        fill(*bill, Cash, Bank, qPrintable(amount));
        if (!refusal.isEmpty()) {
            QVERIFY(!bill->Save());
            QCOMPARE(prompt->texts(), QStringList{refusal});
            QCOMPARE(rows("tabInOutBank"), qint64(0));
            return;
        }
        QVERIFY(bill->Save());
        // The bill's sum, the bank's journal row and both balances must match the typed figure
        // exactly.
        QCOMPARE(moneyOf(dm, S("SELECT InOutSum FROM tabInOutBank")), figure);
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney WHERE BankID = ? AND WholeNo > 0"),
                         {Bank.toLongLong()}),
                 figure);
        QCOMPARE(balance(Cash), Money());
        QCOMPARE(balance(Bank), figure);
    }

    void textsAreStoredVerbatim() {
        deposit(dm, Cash, "10");
        auto bill = openBill();
        fill(*bill, Cash, Bank, "1");
        // A quote, a double dash, a percent sign, a backslash and CJK text must all come back
        // unchanged from the three columns.
        const QString text = S("O'Brien -- 100% \\ 现金");
        child<QLineEdit>(*bill, "edtNo")->setText(text);
        child<QLineEdit>(*bill, "edtBillNo")->setText(text);
        child<QLineEdit>(*bill, "edtRemark")->setText(text);
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT InOutNo FROM tabInOutBank")).toString(), text);
        QCOMPARE(scalar(dm, S("SELECT BillNo FROM tabInOutBank")).toString(), text);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabInOutBank")).toString(), text);
        // Setting 300 characters must leave 50 in each field, as QLineEdit cuts any text that is
        // set past its maximum length.
        for (const auto& [name, length] :
             {std::pair{"edtNo", 50}, std::pair{"edtBillNo", 50}, std::pair{"edtRemark", 50}}) {
            auto* edit = child<QLineEdit>(*bill, name);
            edit->setText(QString(300, QLatin1Char('x')));
            QCOMPARE(edit->text().size(), length);
        }
    }

    void printsToPdf() {
        deposit(dm, Cash, "5000");
        auto bill = openBill();
        // 1234.5 must print grouped and with two places, as 1,234.50.
        fill(*bill, Cash, Bank, "1234.5");
        QVERIFY(bill->Save());
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("transfer.pdf"));
        QVERIFY(bill->PrintToPdf(pdf));
        const QString text = pdfText(pdf);
        for (const QString& expected :
             {S("银行存取款单"), S("1,234.50"), S("工商银行"), S("admin")})
            QVERIFY2(text.contains(expected), qPrintable(expected + S(" not in:\n") + text));
        // The template's laid-out texts must carry the bill number after its label and no text
        // starting with unknown:.
        const QString placed = laidOutTexts(S("银行存取款.frf"), bill->printData());
        QVERIFY2(placed.contains(S("单号: ") + child<QLineEdit>(*bill, "edtNo")->text()),
                 qPrintable(placed));
        QVERIFY2(!placed.contains(S("unknown:")), qPrintable(placed));
        // Without the template, printing fails with the missing-template message; the folder is
        // then seeded again for later tests.
        QFile::remove(AppFolder() + S("DB/银行存取款.frf"));
        QVERIFY(!bill->PrintToPdf(pdf + S("2")));
        QVERIFY(prompt->said(S("报表模板文件不存在!")));
        QVERIFY(SeedDataFolder(AppFolder()));
    }
};

SALES_DB_TEST_MAIN(TestInOutBank)
#include "tst_inoutbank.moc"
