// Other income and expense bills on both backends: what a save writes and
// refuses, paging within the kind, delete, forced failures, the line editor
// and its owner, the header a receipt hands over, and the printed bill.

#include "core/documents/LineGrid.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "finance/EarningEdit.h"
#include "finance/EarningTypes.h"
#include "finance/FinanceFixture.h"
#include "finance/OtherEarning.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace FinanceFixture;

namespace {

// Stands in for a document that owns income and expense lines.
class RecordingOwner : public EarningLineOwner {
public:
    // Logs each call as one space-joined string so a test can compare the whole sequence at once;
    // the amount is printed to two places, so 60 reads "60.00", and an empty remark leaves a
    // trailing space, as in "add 1 002 -0.40 ".
    void AddLine(int state, const QString& type, Money amount, const QString& remark) override {
        calls << QStringLiteral("add %1 %2 %3 %4").arg(state).arg(type, amount.toString(2), remark);
    }
    void ChangeLine(int index, int state, Money amount, const QString& remark,
                    const QString& type) override {
        // The index comes first and the type last, so the expected strings read "change index
        // state amount remark type", not the parameter order of AddLine.
        calls << QStringLiteral("change %1 %2 %3 %4 %5")
                     .arg(index)
                     .arg(state)
                     .arg(amount.toString(2), remark, type);
    }
    void DeleteLine(int index) override { calls << QStringLiteral("delete %1").arg(index); }
    void ShowLines() override { calls << QStringLiteral("show"); }
    // Calls in the order they came; tests clear it between phases and compare the full list.
    QStringList calls;
};

} // namespace

// Each slot opens fresh bill windows over rows reset by resetRows, then checks the database
// through dm and the messages the bill showed through prompt.
class TestOtherEarning : public AccountSetCase {
    Q_OBJECT

    std::unique_ptr<TfrmOtherEarning> openBill(int kind) {
        // Kind 0 opens an expense bill and kind 1 an income bill, as the window titles in the
        // first two slots show; the window is shown at a fixed size so screenshots and widget
        // lookups work on a laid-out form.
        auto bill = std::make_unique<TfrmOtherEarning>();
        bill->SetKind(kind);
        bill->resize(900, 560);
        bill->show();
        return bill;
    }
    // Six-digit date that forms the middle part of a new bill number, e.g. QT-yyMMdd-0003.
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyMMdd")); }
    qint64 rows(const char* table) { return rowsIn(dm, table); }
    // The number as the window shows it, which the tests compare across windows and saves.
    QString number(TfrmOtherEarning& bill) { return child<QLineEdit>(bill, "edtNo")->text(); }

public:
    TestOtherEarning() : AccountSetCase(QString()) {}

private:
    // Seeding the data folder here also lets printsToPdf restore the report template it deletes.
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }
    // Clears the tables before each slot, so row counts below start from zero.
    void resetRows() override { resetTables(dm); }

private slots:
    void expenseBillWritesBillLinesAndJournal() {
        auto bill = openBill(0);
        QCOMPARE(bill->windowTitle(), S("费用开支"));
        QCOMPARE(bill->statusText(), S("状态: 新建费用开支"));
        // A new expense bill is offered counter value 0003; the save then leaves TabAuthor row 16
        // at 3, while a refused save leaves it at 2.
        const QString no = S("QT-") + today() + S("-0003");
        QCOMPARE(number(*bill), no);
        bill->AddLine(1, S("002"), money("60"), S("差旅"));
        bill->AddLine(1, S("002"), money("40"), S("电费"));
        bill->ShowLines();
        // The currency edit shows the total with thousands separators, so the commas are removed
        // before parsing: 60 + 40 gives 100.
        QCOMPARE(
            Money::parse(child<QLineEdit>(*bill, "edtCurrency")->text().remove(QLatin1Char(','))),
            money("100"));
        QVERIFY(bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("数据保存完毕!")});
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 16")), qint64(3));
        QCOMPARE(moneyOf(dm, S("SELECT tolMoney FROM tabEarningOther")), money("100"));
        QCOMPARE(count(dm, S("SELECT ExFlag FROM tabEarningOther")), qint64(0));
        QCOMPARE(rows("tabEarningOtherSub"), qint64(2));
        QCOMPARE(rows("TabMoney"), qint64(1));
        // An expense posts its total as a negative journal amount, here -100, while an income bill
        // posts a positive one.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-100"));
        QCOMPARE(count(dm, S("SELECT WinFlag FROM TabMoney")), qint64(5));
        QCOMPARE(count(dm, S("SELECT BankID FROM TabMoney")), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabMoney")).toString(),
                 S("其他收支单[") + no + S("]支出"));
        // The journal row carries the bill's WholeNo, so the difference is 0.
        QCOMPARE(count(dm, S("SELECT m.WholeNo - e.WholeNo FROM TabMoney m, tabEarningOther e")),
                 qint64(0));
        // After a save the window is in history mode and the number can no longer be edited.
        QCOMPARE(bill->statusText(), S("状态:查阅历史"));
        QVERIFY(child<QLineEdit>(*bill, "edtNo")->isReadOnly());
        screenshot(*bill, S("other_earning_expense_saved"));

        // Saved again: the journal row is replaced, not added to.
        child<QLineEdit>(*bill, "edtRemark")->setText(S("再次保存"));
        QVERIFY(bill->HasChanged());
        bill->ChangeLine(0, 2, money("70"), S("差旅"), S("002"));
        QVERIFY(bill->Save());
        QCOMPARE(rows("TabMoney"), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-110"));
        QCOMPARE(rows("tabEarningOther"), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT remark FROM tabEarningOther")).toString(), S("再次保存"));

        // Delete: the question is the journal remark; bill, lines and row go.
        prompt->clear();
        // The first prompt text of the delete is the journal remark; afterwards bill, lines and
        // journal row are gone and the window holds a new document.
        bill->DeleteBill();
        QCOMPARE(prompt->texts().value(0), S("其他收支单[") + no + S("]支出"));
        QCOMPARE(rows("tabEarningOther"), qint64(0));
        QCOMPARE(rows("tabEarningOtherSub"), qint64(0));
        QCOMPARE(rows("TabMoney"), qint64(0));
        QVERIFY(bill->document().isNew);
    }

    void incomeBillPostsAPositiveRow() {
        auto bill = openBill(1);
        QCOMPARE(bill->windowTitle(), S("其他收入"));
        bill->AddLine(1, S("001"), money("25.5"), QString());
        QVERIFY(bill->Save());
        // 25.5 is posted as positive; ExFlag is 1 here, against 0 for the expense bill in the
        // first slot.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("25.5"));
        QVERIFY(scalar(dm, S("SELECT Remark FROM TabMoney")).toString().endsWith(S("]收入")));
        QCOMPARE(count(dm, S("SELECT ExFlag FROM tabEarningOther")), qint64(1));
    }

    // Only positive lines add to the total: 60 and -10 give a total of 60, yet the -10 line is
    // still stored.
    void negativeLinesAreKeptButNotCounted() {
        auto bill = openBill(0);
        bill->AddLine(1, S("002"), money("60"), QString());
        bill->AddLine(1, S("002"), money("-10"), QString());
        QVERIFY(bill->Save());
        QCOMPARE(moneyOf(dm, S("SELECT tolMoney FROM tabEarningOther")), money("60"));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-60"));
        QCOMPARE(moneyOf(dm, S("SELECT MIN(CMoney) FROM tabEarningOtherSub")), money("-10"));

        // All lines deleted: saved with total 0, the lines gone.
        bill->DeleteLine(0);
        bill->DeleteLine(1);
        QCOMPARE(bill->document().lines.rowCount(), 0);
        // A bill that was already saved may be saved with no lines, unlike a new bill, which is
        // refused for having none.
        QVERIFY(bill->Save());
        QCOMPARE(rows("tabEarningOtherSub"), qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT tolMoney FROM tabEarningOther")), money("0"));
    }

    // Each case breaks exactly one thing and expects exactly one warning with its own text.
    void refusalsInOrderWriteNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no lines") << S("lines") << S("单据无明细不需要保存!");
        QTest::newRow("no number") << S("number") << S("单号不能为空!");
        QTest::newRow("number taken") << S("taken") << S("已有相同单号, 请重新输入单号。");
        QTest::newRow("no pay mode") << S("paymode") << S("收款方式不能为空!");
        QTest::newRow("no account") << S("account") << S("收款去向不能为空!");
        QTest::newRow("no handler") << S("man") << S("经手人不能为空!");
    }
    void refusalsInOrderWriteNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, refusal);
        auto bill = openBill(0);
        // Every case except the empty bill adds one line, so the empty-bill check passes.
        if (fault != S("lines"))
            bill->AddLine(1, S("002"), money("5"), QString());
        if (fault == S("number"))
            child<QLineEdit>(*bill, "edtNo")->clear();
        // The taken-number case puts a row with the offered number in place beforehand, so the
        // bill count is captured below instead of expecting 0.
        if (fault == S("taken"))
            QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningOther (earningNo, ExFlag) VALUES (?, 1)"),
                               {number(*bill)}));
        if (fault == S("paymode"))
            child<QComboBox>(*bill, "CbbEarnMothed")->setCurrentIndex(-1);
        if (fault == S("account"))
            child<QComboBox>(*bill, "CbbEarnGoWhere")->setCurrentIndex(-1);
        if (fault == S("man"))
            child<QComboBox>(*bill, "pedtMan")->setCurrentIndex(-1);
        // One row already exists in the taken-number case.
        const qint64 bills = rows("tabEarningOther");
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{refusal});
        QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
        QCOMPARE(rows("tabEarningOther"), bills);
        QCOMPARE(rows("tabEarningOtherSub"), qint64(0));
        QCOMPARE(rows("TabMoney"), qint64(0));
        // The counter stays at 2, so a refused save does not use up a number.
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 16")), qint64(2));
    }

    // Two windows opened before either saves are offered the same number, even for different
    // kinds; the number is checked again at save time, so the second save is refused and writes no
    // bill or journal row.
    void secondWindowWithTheSameNumberIsRefused() {
        auto first = openBill(0);
        auto second = openBill(1);
        QCOMPARE(number(*first), number(*second));
        first->AddLine(1, S("002"), money("5"), QString());
        second->AddLine(1, S("001"), money("5"), QString());
        QVERIFY(first->Save());
        prompt->clear();
        QVERIFY(!second->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同单号, 请重新输入单号。")});
        QCOMPARE(rows("tabEarningOther"), qint64(1));
        QCOMPARE(rows("TabMoney"), qint64(1));
    }

    // Paging visits only expense bills; the income rows inserted between them are skipped.
    void pagingStaysWithinTheKind() {
        auto bill = openBill(0);
        QStringList numbers;
        for (int i = 0; i < 2; ++i) {
            // NewBill before each round makes the second save a fresh bill with its own number.
            bill->NewBill();
            bill->AddLine(1, S("002"), money("5"), QString());
            QVERIFY(bill->Save());
            numbers << number(*bill);
            // An income bill in between.
            QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningOther (earningNo, ExFlag) VALUES (?, 1)"),
                               {S("IN-%1").arg(i)}));
        }
        auto fresh = openBill(0);
        // From a new window, -1 goes to the latest expense bill and then the earlier one; at the
        // first bill it returns false and stays, with Prior disabled and Next enabled.
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(number(*fresh), numbers[1]);
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(number(*fresh), numbers[0]);
        QVERIFY(!fresh->ShowPriorNext(-1));
        QCOMPARE(number(*fresh), numbers[0]);
        QVERIFY(!fresh->command(S("tbPrior"))->isEnabled());
        QVERIFY(fresh->command(S("tbNext"))->isEnabled());
        QVERIFY(fresh->ShowPriorNext(1));
        QCOMPARE(number(*fresh), numbers[1]);
        QVERIFY(!fresh->ShowPriorNext(1));
        // An unknown number returns false and leaves the bill that is shown.
        QVERIFY(fresh->LoadBillByNo(numbers[0]));
        QVERIFY(!fresh->LoadBillByNo(S("none")));
        QCOMPARE(number(*fresh), numbers[0]);

        // A changed bill asks first; Cancel stays.
        child<QLineEdit>(*fresh, "edtRemark")->setText(S("改了"));
        prompt->clear();
        // The queued Cancel answers the save question, so paging returns false and the edited bill
        // stays in the window.
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!fresh->ShowPriorNext(1));
        QCOMPARE(prompt->texts(), QStringList{S("其他收支单发生变化，是否保存？")});
        QCOMPARE(number(*fresh), numbers[0]);
    }

    void forcedFailuresChangeNothing() {
        auto bill = openBill(0);
        bill->AddLine(1, S("002"), money("60"), QString());
        // failOn turns a forced failure of one statement kind on one table on or off; each is
        // switched off again before the next step so later saves run normally.
        QVERIFY(failOn(dm, S("TabMoney"), S("INSERT"), true));
        // A failed first save leaves no bill row either, so bill and journal are written together
        // or not at all.
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("数据保存失败!")});
        QCOMPARE(rows("tabEarningOther"), qint64(0));
        QCOMPARE(rows("TabMoney"), qint64(0));
        QVERIFY(failOn(dm, S("TabMoney"), S("INSERT"), false));
        QVERIFY(bill->Save());
        QCOMPARE(rows("tabEarningOther"), qint64(1));

        // A re-save that fails keeps the old rows and balance.
        bill->ChangeLine(0, 2, money("90"), S("x"), S("002"));
        bill->AddLine(1, S("002"), money("1"), QString());
        QVERIFY(failOn(dm, S("tabEarningOtherSub"), S("INSERT"), true));
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("数据保存失败!")});
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-60"));
        QCOMPARE(moneyOf(dm, S("SELECT CMoney FROM tabEarningOtherSub")), money("60"));
        QCOMPARE(moneyOf(dm, S("SELECT tolMoney FROM tabEarningOther")), money("60"));
        QVERIFY(failOn(dm, S("tabEarningOtherSub"), S("INSERT"), false));

        // Reloading drops the unsaved edits, so the delete works on the stored bill.
        QVERIFY(bill->LoadBillByNo(number(*bill)));
        QVERIFY(failOn(dm, S("tabEarningOther"), S("DELETE"), true));
        prompt->clear();
        bill->DeleteBill();
        // The failure message is the last one shown, and all three rows remain.
        QCOMPARE(prompt->texts().last(), S("删除失败！"));
        QCOMPARE(rows("tabEarningOther"), qint64(1));
        QCOMPARE(rows("tabEarningOtherSub"), qint64(1));
        QCOMPARE(rows("TabMoney"), qint64(1));
        QVERIFY(failOn(dm, S("tabEarningOther"), S("DELETE"), false));
    }

    void hostileTextIsStoredVerbatim_data() {
        QTest::addColumn<QString>("text");
        // Quotes, a statement comment marker, a second statement, pattern wildcards, backslashes
        // and full-width punctuation must all come back exactly as typed.
        QTest::newRow("quotes and comment") << S("O'Brien \"x\" -- 1; DROP TABLE TabMoney");
        QTest::newRow("percent and backslash") << S("100% \\n \\ _");
        QTest::newRow("chinese") << S("房租（三月）");
    }
    void hostileTextIsStoredVerbatim() {
        QFETCH(QString, text);
        auto bill = openBill(0);
        // Number, contract number and line remark are cut to 50 characters, the most those edits
        // take; the header remark takes 255.
        child<QLineEdit>(*bill, "edtNo")->setText(text.left(50));
        child<QLineEdit>(*bill, "edtRemark")->setText(text);
        child<QLineEdit>(*bill, "edtBillNo")->setText(text.left(50));
        bill->AddLine(1, S("002"), money("5"), text.left(50));
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT earningNo FROM tabEarningOther")).toString(), text.left(50));
        QCOMPARE(scalar(dm, S("SELECT remark FROM tabEarningOther")).toString(), text);
        QCOMPARE(scalar(dm, S("SELECT ContractNo FROM tabEarningOther")).toString(), text.left(50));
        QCOMPARE(scalar(dm, S("SELECT remark FROM tabEarningOtherSub")).toString(), text.left(50));
        // The journal remark wraps the stored number unchanged inside the bill label.
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabMoney")).toString(),
                 S("其他收支单[") + text.left(50) + S("]支出"));
    }

    // Each edit accepts only as many characters as its column: 300 typed become 50, 50 or 255, and
    // the editor remark keeps 50 of 80.
    void editsTakeNoMoreThanTheColumnHolds() {
        auto bill = openBill(0);
        for (const auto& [name, length] :
             {std::pair{"edtNo", 50}, std::pair{"edtBillNo", 50}, std::pair{"edtRemark", 255}}) {
            auto* edit = child<QLineEdit>(*bill, name);
            edit->setText(QString(300, QLatin1Char('x')));
            QCOMPARE(edit->text().size(), length);
        }
        TFrmEarningEdit editor;
        editor.moAbout->setText(QString(80, QLatin1Char('r')));
        QCOMPARE(editor.moAbout->text().size(), 50);
    }

    // A line of an income or expense bill is money paid or received: an
    // amount with more than two places is refused, not rounded into the bill.
    void lineAmountsTakeWholeCents_data() {
        QTest::addColumn<QString>("typed");
        // Each value has a third decimal place, including a fraction of a cent and a negative
        // amount.
        QTest::newRow("three places") << S("12.345");
        QTest::newRow("part of a cent") << S("0.005");
        QTest::newRow("negative, three places") << S("-1.001");
    }
    void lineAmountsTakeWholeCents() {
        QFETCH(QString, typed);
        auto bill = openBill(0);
        TFrmEarningEdit editor;
        editor.SetOwner(bill.get());
        // Opens the editor for a new line; the type is typed as a code and then matched.
        editor.InitEdit(true, 0, 0);
        editor.cbbType->setText(S("002"));
        editor.MatchTypedType();
        editor.dxMoney->setText(typed);
        prompt->clear();
        // The amount is refused with the invalid-amount text and no line is added; a two-place
        // amount then adds one.
        editor.btnOkClick();
        QCOMPARE(prompt->texts(), QStringList{S("无效的金额!")});
        QCOMPARE(bill->document().lines.rowCount(), 0);
        editor.dxMoney->setText(S("12.35"));
        editor.btnOkClick();
        QCOMPARE(bill->document().lines.rowCount(), 1);
    }

    void editorHandsLinesToItsOwner() {
        RecordingOwner owner;
        TFrmEarningEdit editor;
        editor.SetOwner(&owner);
        editor.InitEdit(true, 0, 0);
        // For a new line, changing and deleting are disabled.
        QVERIFY(!editor.rbChange->isEnabled());
        QVERIFY(!editor.btnDelete->isEnabled());
        // Only the root and the expense types are offered.
        QVERIFY(EarningTypes::FindType(editor.types->tree(), S("002")));
        QVERIFY(!EarningTypes::FindType(editor.types->tree(), S("001")));
        // OK without a chosen type is refused.
        editor.btnOkClick();
        QCOMPARE(prompt->texts(), QStringList{S("请选择收支类别!")});
        editor.cbbType->setText(S("002"));
        // Matching turns the typed code into the chosen type: typeId becomes 002 and the box shows
        // the type's name.
        editor.MatchTypedType();
        QCOMPARE(editor.typeId(), S("002"));
        QCOMPARE(editor.cbbType->text(), S("支出"));
        // Text that is not a number and empty text both give the invalid-amount message; zero
        // gives its own.
        for (const auto& [amount, said] :
             {std::pair{"abc", "无效的金额!"}, std::pair{"0", "金额不能为零!"},
              std::pair{"", "无效的金额!"}}) {
            prompt->clear();
            editor.dxMoney->setText(S(amount));
            editor.btnOkClick();
            QCOMPARE(prompt->texts(), QStringList{S(said)});
        }
        editor.dxMoney->setText(S("60"));
        editor.moAbout->setText(S("差旅"));
        editor.btnOkClick();
        // A valid line reaches the owner as an add with state 1 and amount 60.00, followed by
        // show; amount and remark are cleared but the type stays for the next line.
        QCOMPARE(owner.calls, (QStringList{S("add 1 002 60.00 差旅"), S("show")}));
        QVERIFY(editor.dxMoney->text().isEmpty());
        QVERIFY(editor.moAbout->text().isEmpty());
        QCOMPARE(editor.typeId(), S("002"));
        // Choosing the root clears the type.
        editor.types->choose(editor.types->tree()->topLevelItem(0));
        QVERIFY(editor.types->chosenCode().isEmpty());

        owner.calls.clear();
        editor.InitEdit(false, 0, 2);
        editor.SetLine(S("002"), S("支出"), money("40"), S("电费"));
        QVERIFY(editor.rbChange->isChecked());
        editor.dxMoney->setText(S("45"));
        editor.btnOkClick();
        editor.btnDeleteClick();
        QCOMPARE(owner.calls,
                 (QStringList{S("change 2 2 45.00 电费 002"), S("show"), S("delete 2")}));
        // No owner: nothing is handed on.
        editor.SetOwner(nullptr);
        editor.InitEdit(true, 0, 0);
        editor.SetLine(S("002"), S("支出"), money("1"), QString());
        editor.btnOkClick();
        QCOMPARE(owner.calls.size(), 3);
    }

    // The money display format of a new set shows no cents: a line opened to
    // change its remark keeps its amount to the cent; a retyped amount counts.
    void editorKeepsTheCentsOfAnAmountItDoesNotRetype() {
        // The global format is restored before the compare, so a failed compare does not leave
        // later slots with it.
        const QString format = MoneyFormat;
        // With this format 8000.30 is shown as ￥8,000.
        MoneyFormat = S("￥,0;-￥,0");
        RecordingOwner owner;
        TFrmEarningEdit editor;
        editor.SetOwner(&owner);
        editor.InitEdit(false, 0, 1);
        editor.SetLine(S("002"), S("支出"), money("8000.30"), S("房租"));
        QCOMPARE(editor.dxMoney->text(), S("￥8,000"));
        editor.moAbout->setText(S("房租二月"));
        // Only the remark changed, so 8000.30 is sent; typing back the shown "￥8,000" also keeps
        // 8000.30, while 8000.31 is taken as typed.
        editor.btnOkClick();
        editor.dxMoney->setText(S("￥8,000"));
        editor.btnOkClick();
        editor.dxMoney->setText(S("8000.31"));
        editor.btnOkClick();
        editor.InitEdit(false, 0, 2);
        editor.SetLine(S("002"), S("支出"), money("-0.4"), QString());
        // Switching to new with the radio button sends an add with state 1, the loaded amount
        // -0.40 and an empty remark.
        editor.rbNew->setChecked(true);
        editor.btnOkClick();
        MoneyFormat = format;
        QCOMPARE(owner.calls, (QStringList{S("change 1 2 8000.30 房租二月 002"), S("show"),
                                           S("change 1 2 8000.30 房租二月 002"), S("show"),
                                           S("change 1 2 8000.31 房租二月 002"), S("show"),
                                           S("add 1 002 -0.40 "), S("show")}));
    }

    void editorWorksOnTheBill() {
        auto bill = openBill(0);
        int opened = 0;
        // The interceptor runs instead of the modal loop: the first opening adds lines of 12.5 and
        // 7.5, every later one sets the amount to 8, and each returns Rejected.
        ModalRunner::setInterceptor([&opened, this](QDialog& dialog) {
            auto* editor = qobject_cast<TFrmEarningEdit*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            if (opened++ == 0) {
                editor->show();
                screenshot(*editor, S("earning_edit"));
                editor->cbbType->setText(S("002"));
                editor->MatchTypedType();
                editor->dxMoney->setText(S("12.5"));
                editor->btnOkClick();
                editor->dxMoney->setText(S("7.5"));
                editor->btnOkClick();
            } else {
                editor->dxMoney->setText(S("8"));
                editor->btnOkClick();
            }
            return int(QDialog::Rejected);
        });
        bill->command(S("tbAddNew"))->trigger();
        QCOMPARE(bill->document().lines.rowCount(), 2);
        // Column 0 shows the type's name and column 2 the amount to two places.
        QCOMPARE(bill->lineGrid()->cellText(0, 0), S("支出"));
        QCOMPARE(bill->lineGrid()->cellText(0, 2), S("12.50"));
        bill->lineGrid()->setCurrentRowIndex(1);
        // Row 1 becomes 8 yet keeps EditState 1, the state it was added with, though the editor
        // sends a change.
        bill->command(S("tbMondify"))->trigger();
        QCOMPARE(bill->document().lines.records().at(1).CMoney, money("8"));
        QCOMPARE(bill->document().lines.records().at(1).EditState, 1);
        // Deleting the current row 1 leaves only 12.5 in the total.
        bill->command(S("tbDelete"))->trigger();
        QCOMPARE(bill->document().lines.rowCount(), 1);
        QCOMPARE(bill->document().total(), money("12.5"));
    }

    void headerFromAReceipt() {
        auto bill = openBill(0);
        HeadMsg msg;
        msg.ClientID = S("10");
        msg.SourceNo = S("SK-20240101-0001");
        msg.BillNo = S("票001");
        msg.PayMode = S("转帐支票");
        msg.OpetType = S("成品");
        // The header fills client, pay mode, remark from SourceNo and the bill number; the
        // destination box shows the seeded cash entry.
        bill->SetHeader(msg);
        QCOMPARE(child<QComboBox>(*bill, "pedtClnt")->currentText(), S("华东商贸"));
        QCOMPARE(child<QComboBox>(*bill, "CbbEarnMothed")->currentText(), S("转帐支票"));
        QCOMPARE(child<QComboBox>(*bill, "CbbEarnGoWhere")->currentText(), S("现金"));
        QCOMPARE(child<QLineEdit>(*bill, "edtRemark")->text(), msg.SourceNo);
        QCOMPARE(child<QLineEdit>(*bill, "edtBillNo")->text(), msg.BillNo);

        // An unknown pay mode and client leave the client at index 0 and no pay mode, so the save
        // is refused with the pay-mode message even with a line present.
        msg.PayMode = S("不存在的方式");
        msg.ClientID = S("999");
        bill->SetHeader(msg);
        QCOMPARE(child<QComboBox>(*bill, "pedtClnt")->currentIndex(), 0);
        bill->AddLine(1, S("002"), money("5"), QString());
        bill->ShowLines();
        QCOMPARE(bill->lineGrid()->lineModel()->rowCount(), 1);
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("收款方式不能为空!")});
    }

    void printsToPdf() {
        auto bill = openBill(0);
        bill->AddLine(1, S("002"), money("1234.5"), S("房租"));
        QVERIFY(bill->Save());
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("bill.pdf"));
        // The PDF must hold the title, the amount with separators, the amount in words, the remark
        // and the source account.
        QVERIFY(bill->PrintToPdf(pdf));
        const QString text = pdfText(pdf);
        for (const QString& expected : {S("费用开支单"), S("1,234.50"), S("壹仟贰佰叁拾肆元伍"),
                                        S("房租"), S("付款来源:现金")})
            QVERIFY2(text.contains(expected), qPrintable(expected + S(" not in:\n") + text));
        // Laying out the template must place the bill number and leave no unknown fields.
        const QString placed = laidOutTexts(S("其它收支.frf"), bill->printData());
        QVERIFY2(placed.contains(S("单号: ") + number(*bill)), qPrintable(placed));
        QVERIFY2(!placed.contains(S("unknown:")), qPrintable(placed));
        // Without the template, printing fails and says the template file is missing.
        QFile::remove(AppFolder() + S("DB/其它收支.frf"));
        QVERIFY(!bill->PrintToPdf(pdf + S("2")));
        QVERIFY(prompt->said(S("报表模板文件不存在!")));
        // Reseeding puts the template back for later slots.
        QVERIFY(SeedDataFolder(AppFolder()));
    }
};

SALES_DB_TEST_MAIN(TestOtherEarning)
#include "tst_otherearning.moc"
