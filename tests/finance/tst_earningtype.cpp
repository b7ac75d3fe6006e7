// The income and expense type tree on both backends: proposed codes, the
// dialog's checks, what an add, change and delete write, and what a viewer
// may do.

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "finance/EarningType.h"
#include "finance/EarningTypes.h"
#include "finance/FinanceFixture.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using namespace FinanceFixture;
using namespace EarningTypes;

// Each test drives TFrmEarningType through its public slots while answerDialogs() fills in every
// edit dialog that opens. The fields below are that dialog's script, and resetRows() puts them
// back to their defaults before each test, so a code or name typed in one test never reaches the
// next.
class TestEarningType : public AccountSetCase {
    Q_OBJECT
    // What the dialog proposed, and what the test types in before "确定(&S)".
    QString proposed;
    // A null string leaves the proposed code in the field. Any other value, even " ", is typed in,
    // unless the field is read-only.
    QString typedCode;
    QString typedName = QStringLiteral("租金");
    // True picks the income radio button and false the expense one, but only while the buttons are
    // enabled.
    bool income = false;

    // Any dialog other than the type editor is rejected at once. For the editor, the proposed code
    // is recorded before anything is typed, so a test can check the proposal even when it then
    // types a different code. OK is pressed in code, and whatever result btnOkClick left is handed
    // back to the caller.
    void answerDialogs() {
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            auto* edit = qobject_cast<TfrmEarningType_edit*>(&dialog);
            if (!edit)
                return int(QDialog::Rejected);
            proposed = edit->edtCode->text();
            // The read-only check matters in changingAType: once a code is used, the field is
            // locked and the typed code is ignored, so proposed still equals the old code.
            if (!typedCode.isNull() && !edit->edtCode->isReadOnly())
                edit->edtCode->setText(typedCode);
            edit->edtTypeName->setText(typedName);
            // When the buttons are disabled, the kind already set in the dialog is left as it is.
            if (edit->rbIncome->isEnabled())
                (income ? edit->rbIncome : edit->rbExpense)->setChecked(true);
            edit->btnOkClick();
            return edit->result();
        });
    }
    // "0" stands for the root, which is fetched as the tree's single top-level item. Other codes
    // go through FindType, and the deletion test relies on a missing code yielding a null item.
    static QTreeWidgetItem* item(TFrmEarningType& window, const QString& code) {
        if (code == QStringLiteral("0"))
            return window.tree()->topLevelItem(0);
        return FindType(window.tree(), code);
    }
    // count() hands back the value the query selects, so here it reads one row's stored ChdNum;
    // for example, it returns 2 for the root with 001 and 002 below it.
    qint64 chdNum(const char* code) {
        return count(dm, S("SELECT ChdNum FROM tabEarningType WHERE ID = ?"), {S(code)});
    }

public:
    TestEarningType() : AccountSetCase(QString()) {}

private:
    // resetTables runs first. Then the dialog script is restored and the interceptor is installed
    // again, so every test starts with the seeded tree of root, 001 and 002, no typed code, the
    // name "租金" and the expense kind.
    void resetRows() override {
        resetTables(dm);
        typedCode = QString();
        typedName = S("租金");
        income = false;
        answerDialogs();
    }

private slots:
    // The root code is one character and each level adds three, so level n has 3 times n
    // characters: level 2 gives 6 and level 9 gives 27. A level above nine yields -1.
    void codeLengthsByLevel_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("length");
        QTest::newRow("root") << 0 << 1;
        QTest::newRow("first") << 1 << 3;
        QTest::newRow("second") << 2 << 6;
        QTest::newRow("ninth") << 9 << 27;
        QTest::newRow("none past nine") << 10 << -1;
    }
    void codeLengthsByLevel() {
        QFETCH(int, level);
        QFETCH(int, length);
        QCOMPARE(TypeCodeLen(level), length);
    }

    // The seeded root shows both kinds as children. With no typed code the dialog proposes 002,
    // which already exists, so the OK check refuses it and the root's ChdNum stays at 2. Typing
    // 003 as an income type then writes a row with pID "0", mFlag 1 and ChdNum 1, and raises the
    // root's ChdNum to 3.
    void addingUnderTheRoot() {
        TFrmEarningType window;
        QCOMPARE(window.tree()->topLevelItemCount(), 1);
        QCOMPARE(window.tree()->topLevelItem(0)->text(0), S("总分类"));
        QCOMPARE(item(window, S("001"))->text(0), S("(001) 收入【收入】"));
        QCOMPARE(item(window, S("002"))->text(0), S("(002) 支出【支出】"));
        window.tree()->setCurrentItem(item(window, S("0")));
        window.AddType();
        QCOMPARE(proposed, S("002"));
        QCOMPARE(prompt->texts(), QStringList{S("新的类别代码必须唯一！")});
        QCOMPARE(chdNum("0"), qint64(2));

        typedCode = S("003");
        income = true;
        window.AddType();
        QCOMPARE(
            scalar(dm, S("SELECT EarningName FROM tabEarningType WHERE ID = '003'")).toString(),
            S("租金"));
        QCOMPARE(count(dm, S("SELECT mFlag FROM tabEarningType WHERE ID = '003'")), qint64(1));
        QCOMPARE(count(dm, S("SELECT ChdNum FROM tabEarningType WHERE ID = '003'")), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT pID FROM tabEarningType WHERE ID = '003'")).toString(),
                 S("0"));
        QCOMPARE(chdNum("0"), qint64(3));
        QCOMPARE(item(window, S("003"))->text(0), S("(003) 租金【收入】"));
        screenshot(window, S("earning_type_tree"));
    }

    // Under 001, which has no children yet, the first proposal is 001000: the parent's code
    // followed by three zeros. Once that row is written, the next proposal is 001001. Both rows
    // count under pID '001' and set the parent's ChdNum to 2.
    void addingBelowAType() {
        TFrmEarningType window;
        window.tree()->setCurrentItem(item(window, S("001")));
        window.AddType();
        QCOMPARE(proposed, S("001000"));
        window.tree()->setCurrentItem(item(window, S("001")));
        window.AddType();
        QCOMPARE(proposed, S("001001"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType WHERE pID = '001'")), qint64(2));
        QCOMPARE(chdNum("001"), qint64(2));
        // Below an income type the kind is the parent's, whatever the dialog says.
        QCOMPARE(count(dm, S("SELECT mFlag FROM tabEarningType WHERE ID = '001001'")), qint64(1));
        // Neither add was refused, so no prompt was shown.
        QVERIFY(prompt->texts().isEmpty());
    }

    // A code or name made only of spaces counts as empty. Under the root, whose code is "0", a
    // level-1 code needs three characters, so "01" is too short. "101" is refused because it does
    // not begin with "0", and "001" is refused because it already exists.
    void dialogRefusals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no code") << S(" ") << S("租金") << S("类别代码不能为空");
        QTest::newRow("no name") << S("004") << S("  ") << S("类别名称不能为空");
        QTest::newRow("too short") << S("01") << S("租金") << S("类别代码长度不对！");
        QTest::newRow("not below the parent")
            << S("101") << S("租金") << S("新的类别代码必须包括直接上级代码！");
        QTest::newRow("taken") << S("001") << S("租金") << S("新的类别代码必须唯一！");
    }
    // After any refusal the table still holds only the three seeded rows, the root's ChdNum is
    // unchanged at 2, and the single message is an information prompt.
    void dialogRefusals() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        TFrmEarningType window;
        window.tree()->setCurrentItem(item(window, S("0")));
        typedCode = code;
        typedName = name;
        window.AddType();
        QCOMPARE(prompt->texts(), QStringList{refusal});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType")), qint64(3));
        QCOMPARE(chdNum("0"), qint64(2));
        QCOMPARE(prompt->requests().first().icon, PromptIcon::Information);
    }

    // A name with a quote, "--", "%" and a backslash comes back unchanged from the first child of
    // 002, which gets the code 002000. The editor caps both the name and the remark field at 50
    // characters, so 80 typed characters leave 50.
    void namesAreStoredVerbatim() {
        TFrmEarningType window;
        window.tree()->setCurrentItem(item(window, S("002")));
        typedName = S("O'Neil -- 100% \\ 差旅费");
        window.AddType();
        QCOMPARE(
            scalar(dm, S("SELECT EarningName FROM tabEarningType WHERE ID = '002000'")).toString(),
            typedName);
        // The editor is built on its own from the data module, with no tree window, just to check
        // the field limits.
        TfrmEarningType_edit edit(dm);
        edit.edtTypeName->setText(QString(80, QLatin1Char('n')));
        edit.edtAbout->setText(QString(80, QLatin1Char('r')));
        QCOMPARE(edit.edtTypeName->text().size(), 50);
        QCOMPARE(edit.edtAbout->text().size(), 50);
    }

    // Changing the code of an unused type rewrites the row's ID: afterwards 002000 is gone and
    // 002009 carries the new name. Once a tabEarningOtherSub line refers to 002009, the proposal
    // stays 002009 and the typed 002008 is ignored, so only the name changes.
    void changingAType() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) "
                             "VALUES ('002000', '002', '电费', 0, 1)")));
        TFrmEarningType window;
        window.tree()->setCurrentItem(item(window, S("002000")));
        typedCode = S("002009");
        typedName = S("水电费");
        window.ModifyType();
        QCOMPARE(
            scalar(dm, S("SELECT EarningName FROM tabEarningType WHERE ID = '002009'")).toString(),
            S("水电费"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType WHERE ID = '002000'")),
                 qint64(0));
        // A used code keeps its code: the field is read-only.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney) VALUES "
                             "(1, '002009', 5)")));
        typedCode = S("002008");
        typedName = S("电费");
        window.tree()->setCurrentItem(item(window, S("002009")));
        window.ModifyType();
        QCOMPARE(proposed, S("002009"));
        QCOMPARE(
            scalar(dm, S("SELECT EarningName FROM tabEarningType WHERE ID = '002009'")).toString(),
            S("电费"));
    }

    // The order of the prompts shows the order of the checks. A type with children is refused
    // before any question is asked, while a used type is asked about first and refused afterwards,
    // leaving its row in place.
    void deletingATypes() {
        QVERIFY(
            dm.ExecSql(S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) "
                         "VALUES ('002000', '002', '电费', 0, 1), ('001777', 'x', '游离', 1, 1)")));
        TFrmEarningType window;
        window.tree()->setCurrentItem(item(window, S("002")));
        window.DeleteType();
        QCOMPARE(prompt->texts(), QStringList{S("此类别代码还有下级代码，不能直接删除！")});

        QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney) VALUES "
                             "(1, '002000', 5)")));
        prompt->clear();
        window.tree()->setCurrentItem(item(window, S("002000")));
        window.DeleteType();
        QCOMPARE(prompt->texts(),
                 (QStringList{S("是否确认删除此节点吗？"),
                              S("此类别代码已经在其它收支中使用，不能直接删除！")}));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType WHERE ID = '002000'")),
                 qint64(1));

        // No lines: the type goes, and every stray row whose code begins with it.
        prompt->clear();
        window.tree()->setCurrentItem(item(window, S("001")));
        // The queued No declines the first confirmation, so 001 is still there. The second call,
        // with nothing queued, ends with both 001 and 001777 removed and the item gone from the
        // tree.
        prompt->queue(PromptAnswer::No);
        window.DeleteType();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType WHERE ID = '001'")), qint64(1));
        window.DeleteType();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType WHERE ID LIKE '001%'")),
                 qint64(0));
        QVERIFY(!item(window, S("001")));
    }

    // The rights are set on the main window's PowerList before each tree window is built. With
    // only "410" the edit button is hidden and the first three menu actions are disabled. Calling
    // ModifyType, AddType and DeleteType directly then changes nothing, so the four rows and the
    // name 电费 stay.
    void viewersMayAddAndDeleteOnlyWithTheRight() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) "
                             "VALUES ('002000', '002', '电费', 0, 1)")));
        TfrmMain main;
        main.PowerList = {S("410")};
        TFrmEarningType window;
        window.HideEditButton();
        QVERIFY(window.editButton()->isHidden());
        const QList<QAction*> actions = window.editMenu()->actions();
        QCOMPARE(actions.at(0)->text(), S("添加"));
        QVERIFY(!actions.at(0)->isEnabled());
        QVERIFY(!actions.at(1)->isEnabled());
        QVERIFY(!actions.at(2)->isEnabled());
        window.tree()->setCurrentItem(item(window, S("002000")));
        typedName = S("不该改");
        window.ModifyType();
        window.AddType();
        window.DeleteType();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType")), qint64(4));
        QCOMPARE(
            scalar(dm, S("SELECT EarningName FROM tabEarningType WHERE ID = '002000'")).toString(),
            S("电费"));

        // Adding "207" enables the add action, while action 1 stays disabled, and an add under 002
        // then writes a fifth row.
        main.PowerList = {S("410"), S("207")};
        TFrmEarningType allowed;
        allowed.HideEditButton();
        QVERIFY(allowed.editMenu()->actions().at(0)->isEnabled());
        QVERIFY(!allowed.editMenu()->actions().at(1)->isEnabled());
        allowed.tree()->setCurrentItem(item(allowed, S("002")));
        typedCode = S("002005");
        allowed.AddType();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabEarningType")), qint64(5));

        // ExpandAll opens 002, and CollapseAll closes the root again.
        allowed.ExpandAll();
        QVERIFY(item(allowed, S("002"))->isExpanded());
        allowed.CollapseAll();
        QVERIFY(!allowed.tree()->topLevelItem(0)->isExpanded());
    }

    // TypeUnused is false when some tabEarningOtherSub line's eType begins with the code. 002 is
    // used through the 002000 line, while 001 is unused because no line begins with it.
    void unusedMeansNoOtherIncomeLineBelowTheCode() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney) VALUES "
                             "(1, '002000', 5), (1, '00_9', 1)")));
        QVERIFY(!TypeUnused(dm, S("002")));
        QVERIFY(!TypeUnused(dm, S("002000")));
        QVERIFY(TypeUnused(dm, S("001")));
        // A wildcard in a code is a plain character.
        QVERIFY(TypeUnused(dm, S("00_1")));
        QVERIFY(!TypeUnused(dm, S("00_")));
    }
};

SALES_DB_TEST_MAIN(TestEarningType)
#include "tst_earningtype.moc"
