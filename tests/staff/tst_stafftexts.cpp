// A control character typed into a text field of the staff windows (the
// organisation and person pages, the referral editor, the wage items,
// grades and algorithms, a new wage report's name) is refused with our
// message before any number is looked up, and nothing is written; a remark
// or an algorithm, which take several lines, keeps its line breaks.

#include "core/platform/Prompt.h"
#include "staff/IntroPage.h"
#include "staff/ManEdit.h"
#include "staff/Manager.h"
#include "staff/MonthSalary.h"
#include "staff/SalDefine.h"
#include "staff/StaffFixture.h"
#include "staff/WageItems.h"
#include "staff/WageSheet.h"
#include "staff/WageSheetModel.h"
#include "support/AccountSetCase.h"
#include "support/ControlTextTable.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

// The fixture's names stay inside this file's namespace: the folder's
// sources are compiled in batches.
namespace StaffTextsCase {

using namespace StaffFixture;

// Each data row names a window and one of its fields. The helper for that window types the row's
// text into the field, presses the window's confirm button and returns what was written. For most
// windows that is 1 or 0 for "the stored rows changed or not". For the referral and report windows
// it is a table's row count. It is -1 when the department cannot be found.
class TestStaffTexts : public AccountSetCase {
    Q_OBJECT

public:
    TestStaffTexts() : AccountSetCase(QString()) {}

private:
    QString remarkBefore;

    // Runs before the rows as the fixture arranges. It empties tabSaleRpt so that wageReport's row
    // count starts at zero. It removes wage items whose ID is above 12, so no item added earlier
    // is left in TabSalDefine. It then stores the three grades and seeds department 001 with two
    // people, 001002 and 001003, which the page helpers select.
    void resetRows() override {
        StaffFixture::resetRows(dm);
        dm.ExecSql(S("DELETE FROM tabSaleRpt"));
        // Only items numbered above 12 are deleted, and each deletion must succeed or the reset
        // fails.
        for (const WageItems::TSalaryDef& item : WageItems::LoadSalaryItems(dm))
            if (item.ID.toInt() > 12)
                QVERIFY(WageItems::deleteItem(dm, item));
        QList<WageItems::Grade> grades;
        for (const char* name : {"经理", "组长", "队员"})
            grades.append({S(name), QString(), false});
        // wageGrade selects the second of the grade nodes, so this list needs at least two
        // entries.
        QVERIFY(WageItems::storeGrades(dm, grades, S("修改"), S("reset")));
        seedOrg(dm, S("001"), S("0"), 1, S("销售部"), 3);
        seedMan(dm, S("001002"), S("001"), S("王五"));
        seedMan(dm, S("001003"), S("001"), S("赵六"));
    }

    // Sets the text of a field of the wage definitions (their fields are unnamed).
    static void type(TfrmSalDefine& window, const QString& field, const QString& text) {
        // The field name chooses the widget. "edtRemark" and "edtGrdName" go to their own line
        // edits, and any other name reaches edtGrdRemark.
        if (field == S("memAlgorithm"))
            window.memAlgorithm->setPlainText(text);
        else if (field == S("cbAlgorithm"))
            window.cbAlgorithm->setEditText(text);
        else
            (field == S("edtRemark")    ? window.edtRemark
             : field == S("edtGrdName") ? window.edtGrdName
                                        : window.edtGrdRemark)
                ->setText(text);
    }
    // Sets a line edit's or a memo's text.
    static void type(QWidget& window, const QString& field, const QString& text) {
        // A plain-text memo with that object name is looked for first, then an editable combo box,
        // then a line edit.
        if (auto* memo = window.findChild<QPlainTextEdit*>(field))
            memo->setPlainText(text);
        else if (auto* box = window.findChild<QComboBox*>(field))
            box->setEditText(text);
        else
            window.findChild<QLineEdit*>(field)->setText(text);
    }

    // What the pages store, read as one text (a stored NUL would show here).
    QString organisation() {
        // Name, state and remark are joined with '|', and COALESCE turns a NULL into an empty
        // part. A change to any of the three therefore changes the string. For example, 销售部 with
        // no state and no remark reads "销售部||".
        return column(dm, S("SELECT OrgName || '|' || COALESCE(State, '') || '|' || "
                            "COALESCE(Remark, '') FROM tabOrg WHERE OrgID = '001'"))
            .join(S("/"));
    }
    QString person() {
        return column(dm, S("SELECT ManName || '|' || COALESCE(CardNo, '') || '|' || "
                            "COALESCE(Remark, '') FROM tabMan WHERE ManID = '001002'"))
            .join(S("/"));
    }

    // Returns -1 if department 001 cannot be selected. Otherwise it compares the stored row before
    // and after the confirm click: 1 if it changed, 0 if not.
    qint64 organisationPage(const QString& field, const QString& text) {
        auto window = openManager();
        if (!window->SelectOrganisation(S("001")))
            return -1;
        const QString before = organisation();
        type(*window, field, text);
        window->bitOrgYesClick();
        return organisation() != before ? 1 : 0;
    }

    // Returns -1 if the department node is missing. Otherwise it compares 001002's stored row
    // around the confirm click.
    qint64 personPage(const QString& field, const QString& text) {
        auto window = openManager();
        QTreeWidgetItem* department = window->FindOrgNode(S("001"));
        if (!department)
            return -1;
        // The node is expanded before its first child is made current, so the person's fields are
        // the ones the typed text goes into.
        department->setExpanded(true);
        window->tvOrgMan->setCurrentItem(department->child(0));
        const QString before = person();
        type(*window, field, text);
        window->bitManYesClick();
        return person() != before ? 1 : 0;
    }

    // The editor is opened with btnYesClick(1) and saved with btnYesClick(0). The result is
    // TabIntro's row count after the save, not a difference from before.
    qint64 referral(const QString& field, const QString& text) {
        IntroPage list(dm);
        TfrmManEdit editor(dm, list);
        editor.btnYesClick(1);
        // Both numbers belong to seeded people, so only the typed field can stop the save.
        editor.edtID->setText(S("001002"));
        editor.edtedID->setText(S("001003"));
        type(editor, field, text);
        editor.btnYesClick(0);
        return rowsOf(dm, "TabIntro");
    }

    // A new item named 补贴 is appended, so the difference in TabSalDefine's row count is 1 if it
    // was stored and 0 if it was refused.
    qint64 wageItem(const QString& field, const QString& text) {
        TfrmSalDefine window;
        window.btnAppendClick();
        window.edtName->setText(S("补贴"));
        type(window, field, text);
        // The count is taken after typing, so only the click can change it.
        const qint64 before = rowsOf(dm, "TabSalDefine");
        window.btnYesClick();
        return rowsOf(dm, "TabSalDefine") - before;
    }

    qint64 wageGrade(const QString& field, const QString& text) {
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::GradesPage);
        // Selects the second grade, so the save alters an existing grade, and any write shows up
        // as a changed MyCode list.
        window.tvGrade->setCurrentItem(window.gradeNodes().at(1));
        const QStringList before = column(dm, S("SELECT MyCode FROM TabRule ORDER BY TypeID"));
        type(window, field, text);
        window.btnGrdYesClick();
        return column(dm, S("SELECT MyCode FROM TabRule ORDER BY TypeID")) != before ? 1 : 0;
    }

    qint64 algorithm(const QString& field, const QString& text) {
        TfrmSalDefine window;
        window.SetPage(TfrmSalDefine::AlgorithmsPage);
        // MyCode and Remark are read together, so a write to either one counts as a change.
        const QStringList before = column(dm, S("SELECT MyCode || '|' || Remark FROM TabSomeOne"));
        type(window, field, text);
        window.btnEdtYesClick();
        return column(dm, S("SELECT MyCode || '|' || Remark FROM TabSomeOne")) != before ? 1 : 0;
    }

    // A text item of the wage sheet, typed into its cell (written at once).
    qint64 wageSheet(const QString& field, const QString& text) {
        // The table is left with a single row whose field holds '旧'. Once setData stores the text,
        // no row holds '旧' any more and the function returns 1.
        dm.ExecSql(S("DELETE FROM TabSalary"));
        execOrFail(dm, S("INSERT INTO TabSalary (人员编号, 人员姓名, ") + field +
                           S(") VALUES ('001002', '王五', '旧')"));
        const QList<WageSheet::Item> items{{S("人员编号"), 2}, {field, 2}};
        WageSheetModel model(dm);
        // The query's columns are SalaryID, 人员编号 and the field. That puts the typed cell at column
        // 2 of row 0.
        model.setItems(items, 1, true);
        model.setQuery(S("SELECT SalaryID, 人员编号, ") + field + S(" FROM TabSalary"), {});
        // The model reports a refusal through its refused signal. Forwarding the signal to
        // Prompt::warning gives this case a visible message, like the windows' own refusals.
        QObject::connect(&model, &WageSheetModel::refused,
                         [](const QString& message) { Prompt::warning(message); });
        model.setData(model.index(0, 2), text);
        return count(dm, S("SELECT COUNT(*) FROM TabSalary WHERE ") + field + S(" = '旧'")) == 0
                   ? 1
                   : 0;
    }

    // The result is tabSaleRpt's row count. resetRows emptied that table, so 0 means no report was
    // created.
    qint64 wageReport(const QString& field, const QString& text) {
        TfrmMonthSalary naming;
        type(naming, field, text);
        naming.btnOkClick();
        return rowsOf(dm, "tabSaleRpt");
    }

private slots:
    // Every listed pair of window and field is given to addRefused with the texts 甲 and 乙. The
    // rows added by hand below expect the text to be taken.
    void controlCharactersAreRefused_data() {
        ControlTextTable::addColumns();
        ControlTextTable::addRefused({{"organisation", "edtOrgName"},
                                      {"organisation", "edtState"},
                                      {"organisation", "moRemark"},
                                      {"person", "edtName"},
                                      {"person", "edtCardNo"},
                                      {"person", "mmRemark"},
                                      {"referral", "edtID"},
                                      {"referral", "moRemark"},
                                      {"wage item", "edtRemark"},
                                      {"wage grade", "edtGrdName"},
                                      {"wage grade", "edtGrdRemark"},
                                      {"algorithm", "cbAlgorithm"},
                                      {"algorithm", "memAlgorithm"},
                                      {"wage report", "edtName"},
                                      {"wage sheet", "签名"}},
                                     S("甲"), S("乙"));
        // Texts without control characters must be stored. This shows that a refusal follows from
        // the character and not from the field itself.
        QTest::newRow("organisation name plain")
            << S("organisation") << S("edtOrgName") << S("市场部") << true;
        QTest::newRow("person card plain") << S("person") << S("edtCardNo") << S("3101") << true;
        QTest::newRow("wage item remark plain")
            << S("wage item") << S("edtRemark") << S("每月") << true;
        QTest::newRow("grade name plain")
            << S("wage grade") << S("edtGrdName") << S("主管") << true;
        QTest::newRow("wage report plain") << S("wage report") << S("edtName") << S("三月") << true;
        QTest::newRow("wage sheet plain") << S("wage sheet") << S("签名") << S("王五") << true;
        // Multi-line fields keep line breaks and tabs.
        const QString lines = S("第一行\n\t第二行");
        QTest::newRow("organisation remark lines")
            << S("organisation") << S("moRemark") << lines << true;
        QTest::newRow("person remark lines") << S("person") << S("mmRemark") << lines << true;
        QTest::newRow("referral remark lines") << S("referral") << S("moRemark") << lines << true;
        // An algorithm's comment line and its indentation must survive the save intact.
        QTest::newRow("algorithm lines")
            << S("algorithm") << S("memAlgorithm")
            << S("// 说明\n\tset 实发工资 = 应发工资 - 预扣待发;") << true;
    }
    // Runs each row through the helper its window names. Any name not matched falls through to
    // wageReport.
    void controlCharactersAreRefused() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const qint64 written = window == S("organisation") ? organisationPage(field, text)
                               : window == S("person")     ? personPage(field, text)
                               : window == S("referral")   ? referral(field, text)
                               : window == S("wage item")  ? wageItem(field, text)
                               : window == S("wage grade") ? wageGrade(field, text)
                               : window == S("algorithm")  ? algorithm(field, text)
                               : window == S("wage sheet") ? wageSheet(field, text)
                                                           : wageReport(field, text);
        // verify checks the written count and the prompt's messages against whether the row
        // expects the text to be taken.
        ControlTextTable::verify(*prompt, written, taken);
    }
};

} // namespace StaffTextsCase

using StaffTextsCase::TestStaffTexts;

SALES_DB_TEST_MAIN(TestStaffTexts)
#include "tst_stafftexts.moc"
