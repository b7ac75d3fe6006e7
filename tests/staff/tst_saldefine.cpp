// The wage definition window on both backends: items change the columns of
// the sheet, the report lines and the stand-in in one transaction each; the
// grade tree rewrites TabRule in its order; the commission grid takes
// numbers only; algorithms are checked, coloured and stored or refused.

#include "core/shell/CommandTable.h"
#include "core/shell/Main.h"
#include "core/widgets/TextInput.h"
#include "staff/AlgorithmHighlighter.h"
#include "staff/GradeTree.h"
#include "staff/SalDefine.h"
#include "staff/StaffWindows.h"
#include "support/AccountSetCase.h"
#include "support/FailingTrigger.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>

using namespace TestRows;

// Each slot builds its own TfrmSalDefine, drives it as a clerk would through its buttons and
// fields, and then checks the outcome two ways: in the database through the TestRows helpers, and
// in the texts the prompt collected. resetRows and tidyUp put the rows and triggers back to a
// known state.
class TestSalDefine : public AccountSetCase {
    Q_OBJECT

    void resetRows() override {
        // Empties the report lines, the sheet, the commission rows and the products, so counts
        // such as the single TabCount row expected after one commission save start from zero.
        dm.ExecSql(S("DELETE FROM tabSaleRptSub"));
        dm.ExecSql(S("DELETE FROM TabSalary"));
        dm.ExecSql(S("DELETE FROM TabCount"));
        dm.ExecSql(S("DELETE FROM tabProduct"));
        // Items added by an earlier test go with their columns.
        for (const WageItems::TSalaryDef& item : WageItems::LoadSalaryItems(dm))
            if (item.ID.toInt() > 12)
                QVERIFY(WageItems::deleteItem(dm, item));
        // Rewrites the grade tree to the six seeded grades. The tests then expect seven TabRule
        // rows, and the first row in TypeID order is not one of these six.
        QVERIFY(WageItems::storeGrades(dm, seededGrades(), S("修改"), S("reset")));
        // Keeps only algorithm 598 and its statements; every algorithm test reads or rewrites that
        // one id.
        dm.ExecSql(S("DELETE FROM TabSalCount WHERE SalCntID <> 598"));
        dm.ExecSql(S("DELETE FROM TabSomeOne WHERE ID <> 598"));
        // deletedAlgorithmTakesItsStatements removes algorithm 598 as well, so it is put back here
        // when TabSomeOne is left empty.
        if (count(dm, S("SELECT COUNT(*) FROM TabSomeOne")) == 0)
            execOrFail(dm, S("INSERT INTO TabSomeOne (ID, MyCode, Remark, ChkFlg) VALUES (598, "
                             "'算法1', 'set 实发工资 = 应发工资 - 预扣待发;', 1)"));
        // The operation log is cleared so that addedItemIsAColumnOfEveryTable can read its one
        // Remark without a WHERE clause.
        dm.ExecSql(S("DELETE FROM TabOperRecord"));
    }
    void tidyUp() override {
        // Passing false takes back the failures that failedChangeLeavesEverything and
        // commissionTableKeepsEnteredCellsOnly switch on with true, so a failing trigger never
        // carries over into a later test.
        TestTriggers::failOn(dm, S("TabSalDefine"), S("UPDATE"), false);
        TestTriggers::failOn(dm, S("TabCount"), S("INSERT"), false);
    }
    // The flag is grades.size() < 4, read before each append. The sizes run 0 to 5, so the first
    // four grades get true and the last two get false.
    static QList<WageItems::Grade> seededGrades() {
        QList<WageItems::Grade> grades;
        for (const char* name :
             {"事业部经理", "销售部经理", "分部经理", "组长", "老队员", "新队员"})
            grades.append({S(name), QString(), grades.size() < 4});
        return grades;
    }

    // Whether a column can be read from a table.
    bool hasColumn(const char* table, const QString& column) {
        // The SELECT succeeds only when the column exists, so its success is taken as the answer;
        // LIMIT 1 keeps the query cheap on a table that has rows.
        DataQuery query(dm.acnDB);
        return TdmPublic::ExecQuery(
            query, S("SELECT ") + column + S(" FROM ") + S(table) + S(" LIMIT 1"), {}, 1);
    }
    // A column present in only some of the three tables fails both everywhere and nowhere, so a
    // half-made or half-dropped item is caught by whichever check a test uses.
    bool everywhere(const QString& column) {
        return hasColumn("TabSalary", column) && hasColumn("tabSaleRptSub", column) &&
               hasColumn("TabSalaryEx", column);
    }
    bool nowhere(const QString& column) {
        return !hasColumn("TabSalary", column) && !hasColumn("tabSaleRptSub", column) &&
               !hasColumn("TabSalaryEx", column);
    }
    // The result is not checked here; callers read prompt->texts() and window.adding() to tell
    // whether the item was made.
    static void addItem(TfrmSalDefine& window, const QString& name, int type) {
        window.btnAppendClick();
        window.edtName->setText(name);
        window.cbType->setCurrentIndex(type);
        window.btnYesClick();
    }
    // Searches the window's item list in its shown order and returns -1 when no item has the name.
    static int rowOf(TfrmSalDefine& window, const QString& name) {
        for (int row = 0; row < window.items().size(); ++row)
            if (window.items()[row].fldName == name)
                return row;
        return -1;
    }
    static void select(TfrmSalDefine& window, const QString& name) {
        // Moves the grid's current cell to column 2 of the item's row, which is how the window
        // learns which item the following edits and buttons act on.
        window.grdItems->setCurrentCell(rowOf(window, name), 2);
    }
    // The colour the highlighter gave a character of a line.
    static QColor colourAt(QPlainTextEdit* editor, int line, int column) {
        // The line is a 0-based block number. The result is an invalid QColor when no format range
        // covers the column, and the tests compare that with QColor() to mean the text is not
        // coloured.
        const QTextBlock block = editor->document()->findBlockByNumber(line);
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            if (column >= range.start && column < range.start + range.length)
                return range.format.foreground().color();
        return {};
    }

private slots:
    void addedItemIsAColumnOfEveryTable() {
        TfrmSalDefine window;
        addItem(window, S("奖金"), 0);
        QVERIFY(!window.adding());
        QVERIFY(everywhere(S("奖金")));
        // Checks the new definition row: MayModify = 1, and fldType = 0, the same as the type
        // index chosen in the combo box.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE fldName = '奖金' AND "
                             "MayModify = 1 AND fldType = 0")),
                 1);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabOperRecord")).toString(),
                 S("新增工资项 [奖金]"));

        // Adding the same name again under another type is refused. The window stays in adding
        // mode so the clerk can correct the name, and the definition row is not doubled.
        addItem(window, S("奖金"), 1);
        QCOMPARE(prompt->lastText(), S("字段名称不能重复!"));
        QVERIFY(window.adding());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE fldName = '奖金'")), 1);
    }

    void badNamesAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why"); // the line after "字段名称不合法!"
        // Each bad name doubles as the row's tag, and `why` is a fragment of the reason line
        // expected after the fixed first line.
        const auto row = [](const char* name, const char* why) {
            QTest::newRow(name) << S(name) << S(why);
        };
        row("a]b", "不能含有“]”");
        row("x.y", "不能含有“.”");
        row("1a", "不能以数字开头");
        row("实发;工资", "不能含有“;”");
        row("a\"b", "不能含有“\"”");
        // A word used in statements, a non-letter symbol and a capital letter outside ASCII each
        // get their own reason, not one generic refusal.
        row("select", "“select”是语句所用的词");
        row("😀奖金", "不能含有“😀”");
        row("Ω值", "大写字母“Ω”");
        // PostgreSQL's system columns: it makes no such column, SQLite would.
        row("xmin", "“xmin”是数据库的系统列名");
        row("ctid", "“ctid”是数据库的系统列名");
        row("tableoid", "“tableoid”是数据库的系统列名");
        // System column names are refused in any letter case, as the upper-case CMAX row shows.
        row("CMAX", "“CMAX”是数据库的系统列名");
        row("oid", "“oid”是数据库的系统列名");
    }
    void badNamesAreRefused() {
        QFETCH(QString, name);
        QFETCH(QString, why);
        TfrmSalDefine window;
        addItem(window, name, 0);
        // Exactly one prompt is expected, so a refused name must not also raise a second message.
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY2(prompt->lastText().startsWith(S("字段名称不合法!\n")),
                 qPrintable(prompt->lastText()));
        QVERIFY2(prompt->lastText().contains(why), qPrintable(prompt->lastText()));
        // Twelve is the count of seeded definitions left after resetRows deletes every item with
        // an ID above 12, so nothing was added.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine")), 12);
    }

    // A name past 50 UTF-16 units stays whole in the field and is refused,
    // saying why, on both backends; a character cut in two is said as such.
    void longAndBrokenNamesAreSaid_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why"); // empty: the item is made
        // U+20000 lies outside the Basic Multilingual Plane and takes two UTF-16 units. 25 copies
        // make 50 units and are accepted, while 26 make 52 units and are refused, which shows that
        // the limit counts units, not characters.
        const QString wide = QString::fromUcs4(U"\U00020000");
        QTest::newRow("51 x a") << QString(51, u'a') << S("最长 50 个字符|现有 51 个");
        QTest::newRow("26 x 𠀀") << wide.repeated(26) << S("最长 50 个字符|现有 52 个");
        // Ten characters followed by a lone high surrogate: the broken character sits at position
        // 11, which the expected reason names.
        QTest::newRow("half of a character")
            << S("奖").repeated(10) + QChar(0xD840) << S("第 11 个字符处有一个不完整的字");
        QTest::newRow("50 x a: made") << QString(50, u'a') << QString();
        QTest::newRow("25 x 𠀀: made") << wide.repeated(25) << QString();
    }
    void longAndBrokenNamesAreSaid() {
        QFETCH(QString, name);
        QFETCH(QString, why);
        TfrmSalDefine window;
        addItem(window, name, 0);
        if (why.isEmpty()) {
            QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(column(dm, S("SELECT fldName FROM TabSalDefine WHERE ID > 12")),
                     QStringList{name});
            return;
        }
        // The over-long name is left whole in the field rather than cut to fit, so the clerk sees
        // exactly what was refused.
        QCOMPARE(window.edtName->text(), name);
        QCOMPARE(prompt->texts().size(), 1);
        QVERIFY2(prompt->lastText().startsWith(S("字段名称不合法!\n")),
                 qPrintable(prompt->lastText()));
        // A reason given as "a|b" needs every part in the prompt, so both the limit and the actual
        // length must be named.
        for (const QString& part : why.split(u'|'))
            QVERIFY2(prompt->lastText().contains(part), qPrintable(prompt->lastText()));
        QVERIFY(window.adding());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine")), 12);
    }

    // PostgreSQL keeps a column's name to its first 63 bytes: a name the
    // database could not keep apart from another item, or from a column of
    // the sheet's own, is refused when it is made (added or renamed to),
    // alike on both backends, saying so.
    void namesTheDatabaseCannotKeepApartAreRefused_data() {
        QTest::addColumn<QString>("before"); // an item made first; empty for none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renamed"); // the item given the name; empty: added
        QTest::addColumn<QString>("said");    // empty: made
        // Builds the full expected prompt: the new name, the existing one it cannot be told apart
        // from, and the explanation of the 63-byte limit and case folding.
        const auto clash = [](const QString& name, const QString& other) -> QString {
            return S("字段名称[") + name + S("]与已有的字段[") + other +
                   S("]在数据库中无法区分!\n数据库只取名称的前 63 个字节（一个汉字占 3 "
                     "个字节），且不分英文大小写。");
        };
        // Each 奖 takes 3 bytes in UTF-8. Twenty-one of them make exactly 63 bytes, so prize+甲 and
        // prize+乙 agree in every byte that is kept.
        const QString prize = S("奖").repeated(21);
        // Twenty characters make 60 bytes; adding "ab" brings that to 62, so the next character
        // starts at byte 63 and the limit cuts it off. shorter+"ab甲" and shorter+"ab乙" therefore
        // agree.
        const QString shorter = S("奖").repeated(20);
        const QString added;
        QTest::newRow("22 characters agreeing in their first 63 bytes")
            << prize + S("甲") << prize + S("乙") << added
            << clash(prize + S("乙"), prize + S("甲"));
        QTest::newRow("renamed to 22 characters agreeing in their first 63 bytes")
            << prize + S("甲") << prize + S("乙") << S("奖金")
            << clash(prize + S("乙"), prize + S("甲"));
        // Here renamed equals before, so only one item exists, and renaming it to a name that
        // clashes only with itself is allowed.
        QTest::newRow("renamed within its own first 63 bytes: made")
            << prize + S("甲") << prize + S("乙") << prize + S("甲") << QString();
        QTest::newRow("agreeing up to a character the 63 bytes cut off")
            << shorter + S("ab甲") << shorter + S("ab乙") << added
            << clash(shorter + S("ab乙"), shorter + S("ab甲"));
        // After twenty characters, 甲 or 乙 occupies bytes 61 to 63, so the two names already differ
        // within the bytes that are kept.
        QTest::newRow("differing within the first 63 bytes: made")
            << shorter + S("甲x") << shorter + S("乙x") << added << QString();
        // rptid clashes with the report lines' own RptID and SalaryId with the sheet's SalaryID
        // only through case folding; no item is made first.
        QTest::newRow("the report lines' own column")
            << QString() << S("rptid") << added << clash(S("rptid"), S("RptID"));
        QTest::newRow("the sheet's own key, renamed to")
            << QString() << S("SalaryId") << S("奖金") << clash(S("SalaryId"), S("SalaryID"));
        // A clash that is only a difference of case with an existing item is reported as a plain
        // duplicate, not with the byte explanation.
        QTest::newRow("differing in the case of a letter")
            << S("bonus") << S("Bonus") << added << S("字段名称不能重复!");
    }
    void namesTheDatabaseCannotKeepApartAreRefused() {
        QFETCH(QString, before);
        QFETCH(QString, name);
        QFETCH(QString, renamed);
        QFETCH(QString, said);
        TfrmSalDefine window;
        // The setup adds `before`, and adds `renamed` only when it differs from `before`, so the
        // row with equal names has a single item that is renamed onto its twin.
        if (!before.isEmpty())
            addItem(window, before, 0);
        if (!renamed.isEmpty() && renamed != before)
            addItem(window, renamed, 0);
        // The setup itself must raise no prompt, or the comparison of prompts below would include
        // its messages.
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(S("|"))));
        // The snapshot is in ID order so that it can be compared, before and after, with the list
        // read back the same way.
        const QStringList items = column(dm, S("SELECT fldName FROM TabSalDefine ORDER BY ID"));
        if (!renamed.isEmpty()) {
            select(window, renamed);
            window.edtName->setText(name);
            window.btnYesClick();
        } else {
            addItem(window, name, 0);
        }
        if (said.isEmpty()) {
            QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(S("|"))));
            QStringList after = items;
            if (renamed.isEmpty())
                after << name;
            else
                after.replace(after.indexOf(renamed), name);
            QCOMPARE(column(dm, S("SELECT fldName FROM TabSalDefine ORDER BY ID")), after);
            QVERIFY(everywhere(name));
            return;
        }
        QCOMPARE(prompt->texts(), QStringList{said});
        QCOMPARE(column(dm, S("SELECT fldName FROM TabSalDefine ORDER BY ID")), items);
        // A refused rename must leave the old column present in all three tables.
        if (!renamed.isEmpty())
            QVERIFY(everywhere(renamed));
    }

    // A rename keeps the values, a save without a new type keeps them too, and
    // a new type starts the column over from zero.
    void changesKeepOrResetValues() {
        TfrmSalDefine window;
        addItem(window, S("奖金"), 0);
        // Values are seeded in the sheet (5) and in the report lines (7) so that each table's copy
        // can be checked after the rename.
        execOrFail(dm, S("INSERT INTO TabSalary (人员编号, 奖金) VALUES ('001001', 5)"));
        execOrFail(dm,
                   S("INSERT INTO tabSaleRptSub (RptID, 人员编号, 奖金) VALUES (1, '001001', 7)"));

        select(window, S("奖金"));
        window.edtName->setText(S("奖励"));
        window.edtRemark->setText(S("季度"));
        window.btnYesClick();
        QVERIFY(prompt->texts().isEmpty());
        QVERIFY(nowhere(S("奖金")));
        QVERIFY(everywhere(S("奖励")));
        QCOMPARE(moneyOf(dm, S("SELECT 奖励 FROM TabSalary")), Money::fromInt(5));
        QCOMPARE(moneyOf(dm, S("SELECT 奖励 FROM tabSaleRptSub")), Money::fromInt(7));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabSalDefine WHERE fldName = '奖励'")).toString(),
                 S("季度"));

        select(window, S("奖励"));
        // Changing only visibility does not change the type, so the value 5 is kept.
        window.cbVisible->setChecked(false);
        window.btnYesClick();
        QCOMPARE(moneyOf(dm, S("SELECT 奖励 FROM TabSalary")), Money::fromInt(5));

        select(window, S("奖励"));
        window.cbType->setCurrentIndex(2);
        window.btnYesClick();
        // Changing the type to index 2 resets the column, which now reads back as the string "0".
        // The earlier hidden flag is also saved, as IsVisiable = 0 in the same row.
        QCOMPARE(scalar(dm, S("SELECT 奖励 FROM TabSalary")).toString(), S("0"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE fldName = '奖励' AND "
                             "fldType = 2 AND IsVisiable = 0")),
                 1);
        // After saving, the window still shows the newly chosen type rather than going back to the
        // old one.
        QCOMPARE(window.cbType->currentIndex(), 2);
    }

    // The column change and the definition row stand or fall together.
    void failedChangeLeavesEverything() {
        TfrmSalDefine window;
        addItem(window, S("奖金"), 0);
        execOrFail(dm, S("INSERT INTO TabSalary (人员编号, 奖金) VALUES ('001001', 5)"));
        // Makes every UPDATE of TabSalDefine fail. The column rename runs first, so this shows it
        // is rolled back with the definition row: 奖金 is still everywhere with its 5, and 奖励 is
        // nowhere.
        QVERIFY(TestTriggers::failOn(dm, S("TabSalDefine"), S("UPDATE"), true));
        select(window, S("奖金"));
        window.edtName->setText(S("奖励"));
        window.btnYesClick();
        QCOMPARE(prompt->lastText(), S("字段奖金修改失败!"));
        QVERIFY(everywhere(S("奖金")));
        QVERIFY(nowhere(S("奖励")));
        QCOMPARE(moneyOf(dm, S("SELECT 奖金 FROM TabSalary")), Money::fromInt(5));
    }

    void deletedItemLeavesEveryTable() {
        TfrmSalDefine window;
        addItem(window, S("奖金"), 1);
        select(window, S("奖金"));
        window.btnDelClick();
        QVERIFY(prompt->texts().isEmpty());
        QVERIFY(nowhere(S("奖金")));
        // The item made with type 1 is removed from every table, and the definitions go back to
        // the twelve seeded rows.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine")), 12);
    }

    void fixedItemCanOnlyBeHidden() {
        TfrmSalDefine window;
        select(window, S("人员编号"));
        // The fixed item's name field is disabled, but visibility can still be changed.
        QVERIFY(!window.edtName->isEnabled());
        QVERIFY(window.cbVisible->isEnabled());
        // Setting text in code gets past the disabled field, and the confirm and delete buttons
        // still must change nothing.
        window.edtName->setText(S("编号"));
        window.btnYesClick();
        window.btnDelClick();
        QVERIFY(everywhere(S("人员编号")));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE fldName = '人员编号'")), 1);

        window.flipVisible(rowOf(window, S("人员编号")));
        // The query returns the flag itself, read as a number: 0 after the first flip and 1 after
        // the second. Grid column 1 shows an empty text while the item is hidden.
        QCOMPARE(count(dm, S("SELECT IsVisiable FROM TabSalDefine WHERE fldName = '人员编号'")), 0);
        QCOMPARE(window.grdItems->item(rowOf(window, S("人员编号")), 1)->text(), QString());
        window.flipVisible(rowOf(window, S("人员编号")));
        QCOMPARE(count(dm, S("SELECT IsVisiable FROM TabSalDefine WHERE fldName = '人员编号'")), 1);
    }

    void savedReportLocksTheItems() {
        // One saved report line is enough to lock the items. The lock box is checked and cannot be
        // cleared.
        execOrFail(dm, S("INSERT INTO tabSaleRptSub (RptID, 人员编号) VALUES (1, '001001')"));
        TfrmSalDefine window;
        QVERIFY(window.cbLock->isChecked());
        QVERIFY(!window.cbLock->isEnabled());
        addItem(window, S("奖金"), 0);
        select(window, S("签名"));
        window.btnDelClick();
        window.flipVisible(rowOf(window, S("签名")));
        QVERIFY(nowhere(S("奖金")));
        QVERIFY(everywhere(S("签名")));
        // Adding, deleting and hiding are all refused while locked. Twelve visible items means 签名
        // was not hidden, and that all seeded items start visible.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalDefine WHERE IsVisiable = 1")), 12);
    }

    void movedGradesExchangeTheirNames() {
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::GradesPage);
        QCOMPARE(window.gradeNodes().size(), 6);
        // Node 4 is the fifth grade, 老队员. Moving it up one place puts it at the fourth level,
        // which the level box shows.
        window.tvGrade->setCurrentItem(window.gradeNodes().at(4));
        window.moveGrade(-1);
        QCOMPARE(window.cbLevel->currentText(), S("第 4 级别"));
        window.btnGrdYesClick();
        QCOMPARE(column(dm, S("SELECT MyCode FROM TabRule ORDER BY TypeID")),
                 (QStringList{S("个人销售"), S("事业部经理"), S("销售部经理"), S("分部经理"),
                              S("老队员"), S("组长"), S("新队员")}));
        // 组长, seeded with the flag true, now sits at TypeID 5 and still has RuleFlg 1, so the flag
        // moves with its grade.
        QCOMPARE(scalar(dm, S("SELECT RuleFlg FROM TabRule WHERE TypeID = 5")).toInt(), 1);

        // Dropped on empty space a grade goes last.
        window.tvGrade->moveGrade(window.gradeNodes().at(0), nullptr);
        // The result lacks 事业部经理: the node that was moved last is the one deleted. The deletion
        // rewrites TabRule without a separate confirm, and TypeID > 0 leaves out the first row.
        window.btnGrdDelClick();
        QCOMPARE(
            column(dm, S("SELECT MyCode FROM TabRule WHERE TypeID > 0 ORDER BY TypeID")),
            (QStringList{S("销售部经理"), S("分部经理"), S("老队员"), S("组长"), S("新队员")}));
    }

    void newGradeIsStoredOnlyByConfirm() {
        {
            TfrmSalDefine window;
            window.SetPage(TfrmSalDefine::GradesPage);
            window.btnGrdNewClick();
            QCOMPARE(window.gradeNodes().size(), 7);
            QCOMPARE(window.cbLevel->currentText(), S("第 7 级别"));
        }
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabRule")), 7);

        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::GradesPage);
        window.btnGrdNewClick();
        window.edtGrdName->setText(S("实习生"));
        window.btnGrdYesClick();
        // The confirmed grade is stored at the next TypeID, 7.
        QCOMPARE(scalar(dm, S("SELECT MyCode FROM TabRule WHERE TypeID = 7")).toString(),
                 S("实习生"));
    }

    void commissionTableKeepsEnteredCellsOnly() {
        // Two products give the commission grid its two rows.
        for (int id : {1, 2})
            execOrFail(dm,
                       S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID) VALUES (?, "
                         "?, ?, 1)"),
                       {id, QString::number(id), QString(S("商品") + QString::number(id))});
        TfrmSalDefine window;
        window.resize(700, 400);
        window.show();
        window.SetPage(TfrmSalDefine::CommissionPage);
        // The grid has two leading columns and then five more; the first of these, at index 2, is
        // headed by the 个人销售 grade.
        QCOMPARE(window.grdWage->columnCount(), 2 + 5);
        QCOMPARE(window.grdWage->horizontalHeaderItem(2)->text(), S("个人销售"));
        QCOMPARE(window.grdWage->rowCount(), 2);

        window.grdWage->setCurrentCell(0, 3);
        window.grdWage->editItem(window.grdWage->item(0, 3));
        // The cell editor is found as a child of the viewport. Its input filter drops the letters
        // typed and keeps "12.5".
        auto* editor = window.grdWage->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, S("abc12.5x"));
        QCOMPARE(editor->text(), S("12.5"));
        // The editor is still open, so its text is copied to the item by hand before saving.
        window.grdWage->item(0, 3)->setText(editor->text());
        window.btnWageYesClick();
        QCOMPARE(prompt->lastText(), S("已完成销售提成记录的保存。"));
        // Only the entered cell is stored. Column 3 maps to TypeID 1, one past the 个人销售 column at
        // 2, and row 0 maps to product 1.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabCount")), 1);
        QCOMPARE(moneyOf(dm, S("SELECT Wages FROM TabCount WHERE ProductID = 1 AND TypeID = 1")),
                 *Money::parse(S("12.5")));

        // With every TabCount INSERT failing, the second save is refused. The row already stored
        // survives, so the count stays 1.
        QVERIFY(TestTriggers::failOn(dm, S("TabCount"), S("INSERT"), true));
        window.grdWage->item(1, 2)->setText(S("3"));
        window.btnWageYesClick();
        QCOMPARE(prompt->lastText(), S("数据保存失败!"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabCount")), 1);

        // Cancel reloads from the database: the unsaved "3" disappears and the stored 12.5 comes
        // back.
        window.btnWageCancelClick();
        QCOMPARE(window.grdWage->item(1, 2)->text(), QString());
        QCOMPARE(window.grdWage->item(0, 3)->text(), S("12.5"));
    }

    void storedAlgorithmBecomesItsStatements() {
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::AlgorithmsPage);
        QCOMPARE(window.cbAlgorithm->currentText(), S("算法1"));
        QCOMPARE(window.lbItems->count(), 12);
        QVERIFY(!window.btnEdtNew->isEnabled());
        // Three lines: a comment, a statement with a doubled quote, and a statement with a doubled
        // "=".
        window.memAlgorithm->setPlainText(S("// 签名\nset 签名 = 'O''Neil' where 月份 = 1;\n"
                                            "set 实发工资 = = 1;"));
        window.btnEdtYesClick();
        // Each statement is stored as an UPDATE of TabSalary without its semicolon, and the
        // comment line produces no statement. The faulty statement is stored even though its line
        // is marked.
        QCOMPARE(WageFormula::storedStatements(dm, 598),
                 (QStringList{S("UPDATE TabSalary  set 签名 = 'O''Neil' where 月份 = 1"),
                              S("UPDATE TabSalary  set 实发工资 = = 1")}));
        QCOMPARE(window.highlighter->errorLines(), QSet<int>{2});
        QCOMPARE(colourAt(window.memAlgorithm, 2, 4), AlgorithmHighlighter::errorColour());
        // The red mark stays with its line when a line is typed above it.
        window.memAlgorithm->moveCursor(QTextCursor::Start);
        window.memAlgorithm->insertPlainText(S("// 说明\n"));
        QCOMPARE(window.highlighter->errorLines(), QSet<int>{3});
        QCOMPARE(colourAt(window.memAlgorithm, 3, 4), AlgorithmHighlighter::errorColour());
        QCOMPARE(colourAt(window.memAlgorithm, 2, 0), AlgorithmHighlighter::keywordColour());
        // The stored Remark holds no single quote even though the text contains 'O''Neil'.
        // Reloading still gives back the doubled quote exactly.
        QVERIFY(!scalar(dm, S("SELECT Remark FROM TabSomeOne WHERE ID = 598"))
                     .toString()
                     .contains(u'\''));

        window.LoadAlgorithms();
        QVERIFY(window.memAlgorithm->toPlainText().contains(S("'O''Neil'")));
    }

    void refusedAlgorithmStoresNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("said");
        // Each refusal names the word or operator that is not allowed, or the item that no longer
        // exists.
        QTest::newRow("second statement")
            << S("set 实发工资=1; delete from tabSales;") << S("工资算法不能使用“delete”");
        QTest::newRow("subquery") << S("set 签名=(select Pwd from tabPower);")
                                  << S("工资算法不能使用“select”");
        QTest::newRow("a bitwise operator")
            << S("set 实发工资 = 1 | 2;") << S("工资算法不能使用运算符“|”");
        QTest::newRow("an item deleted since") << S("set 奖金 = 1;") << S("“奖金”不是工资项");
        // An unterminated last statement is refused with an empty last prompt text. It still must
        // store nothing and mark a line.
        QTest::newRow("unterminated") << S("set 实发工资 = 1;\nset 签名 = 'x'") << QString();
        // The prefix is 10 characters, plus 250 x's and the two closing characters, makes 262,
        // which is over the limit of 255.
        QTest::newRow("too long") << S("set 签名 = '") + QString(250, u'x') + S("';")
                                  << S("算法文本不能超过255个字符!");
        // Pasted text a clerk cannot see, which the backends store apart.
        QTest::newRow("half of a character in a string")
            << S("set 签名 = 'a") + QChar(0xD800) + S("b';") << TextInput::ControlMessage;
        QTest::newRow("a C1 control in a string")
            << S("set 签名 = 'a") + QChar(0x85) + S("b';") << TextInput::ControlMessage;
        QTest::newRow("a C1 control in a comment")
            << S("set 实发工资 = 1; // a") + QChar(0x9b) << TextInput::ControlMessage;
    }
    void refusedAlgorithmStoresNothing() {
        QFETCH(QString, text);
        QFETCH(QString, said);
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::AlgorithmsPage);
        const QString before = scalar(dm, S("SELECT Remark FROM TabSomeOne")).toString();
        const QStringList statements = WageFormula::storedStatements(dm, 598);
        window.memAlgorithm->setPlainText(text);
        window.btnEdtYesClick();
        QCOMPARE(prompt->lastText(), said);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabSomeOne")).toString(), before);
        QCOMPARE(WageFormula::storedStatements(dm, 598), statements);
        // Every refusal marks at least one line in the editor.
        QVERIFY(!window.highlighter->errorLines().isEmpty());
        // 检查 says the same as 确认.
        if (!said.endsWith(u'!')) {
            QVERIFY(!window.CheckAlgorithm(false));
            QCOMPARE(prompt->lastText(), said);
        }
    }

    void deletedAlgorithmTakesItsStatements() {
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::AlgorithmsPage);
        // Deleting the only algorithm takes its statements with it and leaves an empty selector
        // and an empty editor.
        window.btnEdtDelClick();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSomeOne")), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalCount")), 0);
        QCOMPARE(window.cbAlgorithm->count(), 0);
        QVERIFY(window.memAlgorithm->toPlainText().isEmpty());
    }

    void keywordsAndCommentsAreColoured() {
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::AlgorithmsPage);
        window.memAlgorithm->setPlainText(S("SET 月份 = 1 where 月份 = 2 // set x\n"
                                            "set 签名 = 'OFFSET x' OFFSET 1"));
        QCOMPARE(colourAt(window.memAlgorithm, 0, 0), AlgorithmHighlighter::keywordColour());
        QCOMPARE(colourAt(window.memAlgorithm, 0, 12), AlgorithmHighlighter::keywordColour());
        // Column 17 is the item name after "where", which is not coloured. Column 26 is inside the
        // comment, so the "set" there takes the comment colour.
        QCOMPARE(colourAt(window.memAlgorithm, 0, 17), QColor());
        QCOMPARE(colourAt(window.memAlgorithm, 0, 26), AlgorithmHighlighter::commentColour());
        QCOMPARE(colourAt(window.memAlgorithm, 1, 1), AlgorithmHighlighter::keywordColour());
        QCOMPARE(colourAt(window.memAlgorithm, 1, 13), QColor());
        QCOMPARE(colourAt(window.memAlgorithm, 1, 23), QColor());
        // Typing colours the new line at once.
        window.memAlgorithm->moveCursor(QTextCursor::End);
        QTest::keyClick(window.memAlgorithm, Qt::Key_Return);
        QTest::keyClicks(window.memAlgorithm, S("where x"));
        QCOMPARE(colourAt(window.memAlgorithm, 2, 0), AlgorithmHighlighter::keywordColour());
    }

    void valueListsInsertQuotedValues() {
        // A name with a quote in it tests the quoting. The row is deleted at the end because
        // resetRows does not clear tabMan.
        execOrFail(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName, TypeID) VALUES "
                         "('0001', '0', 'O''Neil', 1)"));
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::AlgorithmsPage);
        window.memAlgorithm->clear();
        window.lbItems->setCurrentRow(1);
        // Item row 1 lists the one person name, while item row 4 lists twelve values.
        QCOMPARE(window.lbValues->count(), 1);
        window.insertItem(1);
        window.insertValue(0);
        window.lbItems->setCurrentRow(4);
        QCOMPARE(window.lbValues->count(), 12);
        window.insertValue(2);
        // Each insertion is padded with spaces: the item name, then the name quoted with its quote
        // doubled, then the third value inserted bare as the number 3.
        QCOMPARE(window.memAlgorithm->toPlainText(), S(" 人员姓名  'O''Neil'  3 "));
        dm.ExecSql(S("DELETE FROM tabMan"));
    }

    // The loose command opens the commission table alone; the menu item opens the items.
    void commandsOpenTheirPages() {
        RegisterStaffWindows();
        showMainWindow();
        main->PowerList = {S("103"), S("107")};
        int page = -1;
        bool tabsShown = false;
        // The interceptor records which page the dialog opened on, and whether the tabs were
        // shown, instead of running the dialog. It returns 0, and sets -2 when the dialog is not a
        // TfrmSalDefine.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            auto* window = qobject_cast<TfrmSalDefine*>(&dialog);
            page = window ? window->currentPage() : -2;
            tabsShown = window && !window->tabs->isHidden();
            return 0;
        });
        // Each command is looked up by its bar and caption and run through its index in the
        // command table.
        main->runCommand(CommandTable::find(CommandBar::Loose, S("销售提成设置..."))->index);
        QCOMPARE(page, int(TfrmSalDefine::CommissionPage));
        QVERIFY(!tabsShown);
        main->runCommand(CommandTable::find(CommandBar::MainMenu, S("工资定义..."))->index);
        QCOMPARE(page, int(TfrmSalDefine::ItemsPage));
        QVERIFY(tabsShown);
    }
};

SALES_DB_TEST_MAIN(TestSalDefine)
#include "tst_saldefine.moc"
