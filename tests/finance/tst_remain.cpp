// Advance receipts and prepayments on both backends: the party's balance,
// re-saves that move it, refusals, numbers per kind, paging within the kind,
// the party lists and type-ahead, forced failures and the printed bill.

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "finance/FinanceFixture.h"
#include "finance/RemainBill.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace FinanceFixture;

class TestRemain : public AccountSetCase {
    Q_OBJECT

    template <class Window> std::unique_ptr<Window> open() { return shown<Window>(760, 320); }
    static void fill(TfrmRemainBill& bill, const QString& party, const char* amount) {
        auto* parties = child<QComboBox>(bill, "edtCName");
        parties->setCurrentIndex(parties->findText(party));
        child<QLineEdit>(bill, "edtCurrency")->setText(S(amount));
    }
    Money accountRec(int party) {
        return moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = ?"), {party});
    }
    qint64 rows(const char* table) { return rowsIn(dm, table); }
    QString number(QWidget& bill) { return child<QLineEdit>(bill, "edtNo")->text(); }

public:
    TestRemain() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }
    void resetRows() override { resetTables(dm); }

private slots:
    void advanceRaisesTheCustomersBalance() {
        auto bill = open<TFrmRemain>();
        QCOMPARE(bill->windowTitle(), S("预收款录入单"));
        const QString no = S("JYK-") + QDate::currentDate().toString(S("yyMMdd")) + S("-0003");
        QCOMPARE(number(*bill), no);
        QCOMPARE(bill->statusText(), S("状态: 新建结余款录入单"));
        fill(*bill, S("华东商贸"), "500");
        QVERIFY(bill->Save());
        QCOMPARE(prompt->texts(), (QStringList{S("你确认无误吗？"), S("数据保存完毕!")}));
        QCOMPARE(accountRec(10), money("500"));
        QCOMPARE(rows("TabMoney"), qint64(0));
        QCOMPARE(rows("tabRemain"), qint64(1));
        QCOMPARE(count(dm, S("SELECT WinFlag FROM tabRemain")), qint64(6));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabRemain")).toString(),
                 S("预收款录入单[") + no + S("]"));
        QCOMPARE(count(dm, S("SELECT iflag FROM tabUsrRemain")), qint64(2));
        screenshot(*bill, S("advance_receipt_saved"));

        // Again at 300: one row of 300.
        child<QLineEdit>(*bill, "edtCurrency")->setText(S("300"));
        QVERIFY(bill->HasChanged());
        QVERIFY(bill->Save());
        QCOMPARE(rows("tabRemain"), qint64(1));
        QCOMPARE(rows("tabUsrRemain"), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain")), money("300"));
        QCOMPARE(accountRec(10), money("300"));

        // Another customer: the amount moves.
        fill(*bill, S("南方零售"), "300");
        QVERIFY(bill->Save());
        QCOMPARE(accountRec(10), money("0"));
        QCOMPARE(accountRec(12), money("300"));

        // A new negative advance is saved as entered and lowers the balance.
        bill->NewBill();
        fill(*bill, S("南方零售"), "-50");
        QVERIFY(bill->Save());
        QCOMPARE(accountRec(12), money("250"));
    }

    // A stored amount shows every place it has, so saving the loaded bill
    // again stores what was typed, not the amount rounded to cents. Money
    // is whole cents: more places are refused, nothing is stored.
    void storedAmountKeepsItsPlaces_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: refused
        QTest::newRow("cents") << S("500.1") << S("500.10");
        QTest::newRow("whole") << S("500") << S("500.00");
        QTest::newRow("three places") << S("500.123") << QString();
        QTest::newRow("four places") << S("500.1234") << QString();
    }
    void storedAmountKeepsItsPlaces() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto bill = open<TFrmRemain>();
        fill(*bill, S("华东商贸"), typed.toLatin1().constData());
        if (shown.isEmpty()) {
            prompt->clear();
            QVERIFY(!bill->Save());
            QCOMPARE(prompt->texts(), QStringList{S("无效的金额!")});
            QCOMPARE(rowsIn(dm, "tabRemain"), qint64(0));
            QCOMPARE(accountRec(10), Money());
            return;
        }
        QVERIFY(bill->Save());
        const QString no = number(*bill);
        QVERIFY(bill->LoadBillByNo(no));
        QCOMPARE(child<QLineEdit>(*bill, "edtCurrency")->text(), shown);
        child<QLineEdit>(*bill, "edtRemark")->setText(S("改备注"));
        QVERIFY(bill->Save());
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain")),
                 money(typed.toLatin1().constData()));
        QCOMPARE(accountRec(10), money(typed.toLatin1().constData()));
    }

    // An amount stored to more places than cents (before typed amounts were
    // whole cents) is shown with them: the bill loaded and saved with only
    // its remark changed keeps it, while an amount typed is held to cents.
    void storedAmountOfMorePlacesSavesUnchanged() {
        auto bill = open<TFrmRemain>();
        fill(*bill, S("华东商贸"), "500");
        QVERIFY(bill->Save());
        const QString no = number(*bill);
        QVERIFY(
            dm.ExecSql(S("UPDATE tabUsrRemain SET RecNum = ?"), {money("500.125").toVariant()}));
        QVERIFY(bill->LoadBillByNo(no));
        auto* amount = child<QLineEdit>(*bill, "edtCurrency");
        QCOMPARE(amount->text(), S("500.125"));
        child<QLineEdit>(*bill, "edtRemark")->setText(S("改备注"));
        prompt->clear();
        QVERIFY2(bill->Save(), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain")), money("500.125"));
        QCOMPARE(accountRec(10), money("500.125"));
        amount->setText(S("500.135"));
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("无效的金额!")});
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain")), money("500.125"));
    }

    void prepaymentUsesItsOwnNumbersAndQuestion() {
        auto receipt = open<TFrmRemain>();
        fill(*receipt, S("华东商贸"), "10");
        QVERIFY(receipt->Save());
        auto prepayment = open<TFrmpayRemain>();
        QCOMPARE(prepayment->windowTitle(), S("预 付 款 录 入 单"));
        child<QLineEdit>(*prepayment, "edtNo")->setText(number(*receipt));
        fill(*prepayment, S("北方供应"), "20");
        prompt->clear();
        QVERIFY(prepayment->Save());
        QCOMPARE(prompt->texts().first(), S("保存后将不能修改，你确认无误吗？"));
        QCOMPARE(accountRec(11), money("20"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabRemain WHERE ClientID = 11")).toString(),
                 S("结余款录入单[") + number(*receipt) + S("]"));
        // Within one kind the number is taken.
        prepayment->NewBill();
        child<QLineEdit>(*prepayment, "edtNo")->setText(number(*receipt));
        fill(*prepayment, S("北方供应"), "5");
        prompt->clear();
        QVERIFY(!prepayment->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同单号, 请重新输入单号。")});
    }

    void openingUsesANumber() {
        {
            auto bill = open<TFrmRemain>();
            QVERIFY(bill->close());
        }
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 15")), qint64(3));
        auto next = open<TFrmpayRemain>();
        QVERIFY(number(*next).endsWith(S("-0004")));
    }

    void refusals_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no number") << S("number") << S("单号不能为空!") << S("edtNo");
        QTest::newRow("no party") << S("party") << S("客户名称不能为空!") << S("edtCName");
        QTest::newRow("no party type") << S("type") << S("商户类型不能为空!") << S("edtCType");
        QTest::newRow("no pay mode") << S("paymode") << S("付款方式不能为空!") << S("edtPayType");
        QTest::newRow("no salesman") << S("man") << S("业务员不能为空!") << S("edtMan");
        QTest::newRow("no amount") << S("amount") << S("请输入金额!") << S("edtCurrency");
    }
    // Each refusal names its field and puts the focus there.
    void refusals() {
        QFETCH(QString, fault);
        QFETCH(QString, refusal);
        QFETCH(QString, focused);
        auto bill = open<TFrmpayRemain>();
        bill->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bill.get()));
        fill(*bill, S("北方供应"), "100");
        if (fault == S("number"))
            child<QLineEdit>(*bill, "edtNo")->clear();
        if (fault == S("party"))
            child<QComboBox>(*bill, "edtCName")->setEditText(S("没有这个人"));
        if (fault == S("type")) {
            auto* type = child<QComboBox>(*bill, "edtCType");
            const QSignalBlocker block(type);
            type->setCurrentIndex(-1);
        }
        if (fault == S("paymode"))
            child<QComboBox>(*bill, "edtPayType")->setCurrentIndex(-1);
        if (fault == S("man"))
            child<QComboBox>(*bill, "edtMan")->setCurrentIndex(-1);
        if (fault == S("amount"))
            child<QLineEdit>(*bill, "edtCurrency")->setText(S("0"));
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{refusal});
        auto* field = bill->findChild<QWidget*>(focused);
        QVERIFY(field && (field->hasFocus() || field->isAncestorOf(QApplication::focusWidget())));
        QCOMPARE(rows("tabUsrRemain"), qint64(0));
        QCOMPARE(rows("tabRemain"), qint64(0));
    }

    // A stored advance of 300.00, 250.00 of it spent since, saved again so
    // that it would take back more than is left: refused, nothing changed,
    // and the focus on what to fix, the party when the clerk moved it to
    // another, else the amount.
    void refusedResaveFocusesWhatTakesBack_data() {
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("focused");
        QTest::newRow("moved to another client") << S("南方零售") << S("300") << S("edtCName");
        QTest::newRow("moved and lowered") << S("南方零售") << S("100") << S("edtCName");
        QTest::newRow("lowered") << S("华东商贸") << S("100") << S("edtCurrency");
    }
    void refusedResaveFocusesWhatTakesBack() {
        QFETCH(QString, party);
        QFETCH(QString, amount);
        QFETCH(QString, focused);
        auto bill = open<TFrmRemain>();
        bill->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(bill.get()));
        fill(*bill, S("华东商贸"), "300");
        QVERIFY(bill->Save());
        // A receipt of another bill spent 250.00 of the balance.
        TestRows::execOrFail(
            dm,
            S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, "
              "WholeNo) VALUES (10, ?, '收款', -250, 2, 99999)"),
            {QDateTime(QDate::currentDate(), QTime(0, 0))});
        TestRows::execOrFail(dm,
                             S("UPDATE tabClient SET AccountRec = AccountRec - 250 WHERE ID = 10"));
        QVERIFY(bill->LoadBillByNo(number(*bill)));
        // The focus away from both fields before the press.
        child<QLineEdit>(*bill, "edtRemark")->setFocus();
        fill(*bill, party, amount.toLatin1().constData());
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts().size(), 2); // the question, then the refusal
        QCOMPARE(prompt->requests().last().icon, PromptIcon::Warning);
        auto* field = bill->findChild<QWidget*>(focused);
        QVERIFY(field && (field->hasFocus() || field->isAncestorOf(QApplication::focusWidget())));
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabUsrRemain")), money("300"));
        QCOMPARE(count(dm, S("SELECT ClientID FROM tabUsrRemain")), qint64(10));
        QCOMPARE(accountRec(10), money("50"));
        QCOMPARE(accountRec(12), money("0"));
    }

    void pagingNeverShowsTheOtherKind() {
        auto receipt = open<TFrmRemain>();
        auto prepayment = open<TFrmpayRemain>();
        fill(*receipt, S("华东商贸"), "1");
        QVERIFY(receipt->Save());
        const QString first = number(*receipt);
        receipt->NewBill();
        fill(*receipt, S("华东商贸"), "2");
        QVERIFY(receipt->Save());
        const QString second = number(*receipt);
        fill(*prepayment, S("北方供应"), "3");
        QVERIFY(prepayment->Save());

        auto fresh = open<TFrmRemain>();
        // The newest bill is a prepayment: forward finds nothing new.
        QVERIFY(!fresh->ShowPriorNext(1));
        QVERIFY(fresh->document().isNew);
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(number(*fresh), second);
        QCOMPARE(fresh->statusText(), S("状态：查阅历史单据"));
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(number(*fresh), first);
        QVERIFY(!fresh->ShowPriorNext(-1));
        QCOMPARE(number(*fresh), first);
        QVERIFY(fresh->ShowPriorNext(1));
        QCOMPARE(number(*fresh), second);
        QVERIFY(!fresh->ShowPriorNext(1));
        QCOMPARE(number(*fresh), second);
        QVERIFY(!fresh->LoadBillByNo(number(*prepayment)));
        QVERIFY(fresh->LoadBillByNo(first));

        child<QLineEdit>(*fresh, "edtRemark")->setText(S("改"));
        prompt->clear();
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!fresh->FormCloseQuery());
        QCOMPARE(prompt->texts(), QStringList{S("存取款单发生变化，是否保存？")});
    }

    void partyListsFollowTheType() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID) "
                             "VALUES (13, 'S13', '西部材料', 1, 0)")));
        auto bill = open<TFrmpayRemain>();
        auto* types = child<QComboBox>(*bill, "edtCType");
        auto* parties = child<QComboBox>(*bill, "edtCName");
        QCOMPARE(types->itemText(0), S("全部类型"));
        QCOMPARE(types->itemText(1), S("10万元， 10人"));
        QCOMPARE(parties->count(), 3);
        // Supplier type position 1: supplier 11, and the default supplier.
        types->setCurrentIndex(2);
        QStringList names;
        for (int i = 0; i < parties->count(); ++i)
            names << parties->itemText(i);
        QCOMPARE(names, (QStringList{S("1普通供应商"), S("北方供应")}));

        // A loaded bill whose party the filter hides shows every party again.
        fill(*bill, S("北方供应"), "5");
        QVERIFY(bill->Save());
        QVERIFY(dm.ExecSql(S("UPDATE tabUsrRemain SET ClientID = 13")));
        types->setCurrentIndex(2);
        QVERIFY(bill->LoadBillByNo(number(*bill)));
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(parties->currentText(), S("西部材料"));

        // Type-ahead: by name, then by pinyin initials.
        parties->setEditText(S("北方"));
        QVERIFY(bill->FindParty());
        QCOMPARE(parties->currentText(), S("北方供应"));
        parties->setEditText(S("XBCL"));
        QVERIFY(bill->FindParty());
        QCOMPARE(parties->currentText(), S("西部材料"));
        parties->setEditText(S("无此商户"));
        QVERIFY(!bill->FindParty());

        auto receipt = open<TFrmRemain>();
        auto* clientTypes = child<QComboBox>(*receipt, "edtCType");
        QCOMPARE(clientTypes->itemText(0), S("总分类"));
        QCOMPARE(child<QComboBox>(*receipt, "edtCName")->count(), 3);
    }

    void forcedFailuresChangeNothing() {
        auto bill = open<TFrmRemain>();
        fill(*bill, S("华东商贸"), "500");
        QVERIFY(failOn(dm, S("tabRemain"), S("INSERT"), true));
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts().last(), S("数据保存失败!"));
        QCOMPARE(rows("tabUsrRemain"), qint64(0));
        QCOMPARE(accountRec(10), money("0"));
        QVERIFY(failOn(dm, S("tabRemain"), S("INSERT"), false));
        QVERIFY(bill->Save());

        // A re-save failing at its second statement keeps the bill and the balance.
        fill(*bill, S("南方零售"), "300");
        QVERIFY(failOn(dm, S("tabRemain"), S("DELETE"), true));
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts().last(), S("数据保存失败!"));
        QCOMPARE(accountRec(10), money("500"));
        QCOMPARE(accountRec(12), money("0"));
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabUsrRemain")), money("500"));
        QVERIFY(failOn(dm, S("tabRemain"), S("DELETE"), false));
    }

    void textsAreStoredVerbatim() {
        auto bill = open<TFrmRemain>();
        fill(*bill, S("华东商贸"), "1");
        const QString text = S("O'Brien -- 100% \\ 预收");
        child<QLineEdit>(*bill, "edtNo")->setText(text);
        child<QLineEdit>(*bill, "edtBillNo")->setText(text);
        child<QLineEdit>(*bill, "edtRemark")->setText(text);
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT RemainNo FROM tabUsrRemain")).toString(), text);
        QCOMPARE(scalar(dm, S("SELECT BillNo FROM tabUsrRemain")).toString(), text);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabUsrRemain")).toString(), text);
        for (const auto& [name, length] :
             {std::pair{"edtNo", 50}, std::pair{"edtBillNo", 50}, std::pair{"edtRemark", 255}}) {
            auto* edit = child<QLineEdit>(*bill, name);
            edit->setText(QString(300, QLatin1Char('x')));
            QCOMPARE(edit->text().size(), length);
        }
    }

    void printsToPdf() {
        auto bill = open<TFrmpayRemain>();
        fill(*bill, S("北方供应"), "888.8");
        QVERIFY(bill->Save());
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("remain.pdf"));
        QVERIFY(bill->PrintToPdf(pdf));
        const QString text = pdfText(pdf);
        for (const QString& expected : {S("结余款录入单"), S("888.80"), S("北方供应")})
            QVERIFY2(text.contains(expected), qPrintable(expected + S(" not in:\n") + text));
        const QString placed = laidOutTexts(S("RemainBill.frf"), bill->printData());
        QVERIFY2(placed.contains(S("单号: ") + number(*bill)), qPrintable(placed));
        QVERIFY2(!placed.contains(S("unknown:")), qPrintable(placed));
        QFile::remove(AppFolder() + S("DB/RemainBill.frf"));
        QVERIFY(!bill->PrintToPdf(pdf + S("2")));
        QVERIFY(prompt->said(S("报表模板文件不存在!")));
        QVERIFY(SeedDataFolder(AppFolder()));
    }
};

SALES_DB_TEST_MAIN(TestRemain)
#include "tst_remain.moc"
