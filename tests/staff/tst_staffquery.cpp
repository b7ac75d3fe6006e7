// The staff window's lists on both backends: organisations by grade and by
// number with the staff of the row in focus, jumps to the tree, exports read
// back with openpyxl, previews as PDF, and the recommendation table with its
// non-modal editor.

#include "core/pickers/SmallListPop.h"
#include "core/platform/Prompt.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"
#include "staff/IntroPage.h"
#include "staff/ManEdit.h"
#include "staff/Manager.h"
#include "staff/StaffFixture.h"
#include "staff/StaffQueryPage.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace StaffFixture;

// Each slot seeds its own organisations and staff, opens the staff window through openManager with
// a page index, and checks the query page, the recommendation page and what they write to the
// database or to files.
class TestStaffQuery : public AccountSetCase {
    Q_OBJECT

    // "0" 总公司 with 销售部 "001" (华东组 "00101" below it) and 财务部 "002";
    // staff in the top, in 销售部 and in 华东组.
    void seedTree() {
        // The root's ChdNum is set directly. The organisations below it are made by seedOrg with
        // parent, grade, name and an optional last figure.
        execOrFail(dm, S("UPDATE tabOrg SET ChdNum = 3 WHERE OrgID = '0'"));
        seedOrg(dm, S("001"), S("0"), 1, S("销售部"), 2);
        seedOrg(dm, S("002"), S("0"), 1, S("财务部"));
        seedOrg(dm, S("00101"), S("001"), 2, S("华东组"), 1);
        seedMan(dm, S("0003"), S("0"), S("赵总"));
        seedMan(dm, S("001002"), S("001"), S("王五"));
        seedMan(dm, S("00101001"), S("00101"), S("钱七"));
        // These Sex and Learn values come back as the words 女 and 硕士 in columns 5 and 6 of the
        // staff list.
        execOrFail(dm, S("UPDATE tabMan SET Sex = 1, Learn = 3, Age = 30 WHERE ManID = '001002'"));
        // Makes 王五 the manager of 销售部, so the organisation list shows that name in column 3.
        execOrFail(dm, S("UPDATE tabOrg SET MangerID = '001002' WHERE OrgID = '001'"));
    }
    // Collects one column of every loaded row, by default the code column, so a whole list can be
    // compared at once.
    static QStringList listed(const PagedQueryModel& model, int column = 0) {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.cellText(row, column);
        return texts;
    }

public:
    TestStaffQuery() : AccountSetCase(QString()) {}

private:
    void resetRows() override { StaffFixture::resetRows(dm); }

private slots:
    // With grades 0, 1 and 2 present, the first showing of the query page selects grade 1 (index
    // 1). It lists 001 and 002, puts focus on the first row and loads that organisation's staff.
    void firstShowingListsTheSecondGrade() {
        seedTree();
        auto window = openManager(1);
        StaffQueryPage* page = window->queryPage();
        // Opening on page 1 leaves the tree page unshown.
        QVERIFY(!window->pageShown(0));
        QCOMPARE(page->cbGrade->count(), 3);
        QCOMPARE(page->cbGrade->itemText(0), S("第 0 级别"));
        QCOMPARE(page->cbGrade->currentIndex(), 1);
        QCOMPARE(listed(*page->orgModel()), (QStringList{S("001"), S("002")}));
        QCOMPARE(page->plOrg->text(), S("组织列表：（ 第 1 级别 有组织 2 个）"));
        QCOMPARE(page->dxdbgPerson->footerText(1), S("记录为: 2"));
        QCOMPARE(page->orgModel()->cellText(0, 3), S("王五"));
        // The staff of the row in focus, with sex and education as words.
        QCOMPARE(page->edtID->text(), S("001"));
        QCOMPARE(listed(*page->staffModel()), QStringList{S("001002")});
        QCOMPARE(page->staffModel()->cellText(0, 5), S("女"));
        QCOMPARE(page->staffModel()->cellText(0, 6), S("硕士"));
        QCOMPARE(page->plMan->text(), S("人员列表：（销售部 组织有员工 1 名）"));
        // Moving focus to the second row reloads the staff list and its label for 财务部, which has
        // nobody.
        page->dxdbgPerson->setCurrentIndex(page->orgModel()->index(1, 0));
        QCOMPARE(page->edtID->text(), S("002"));
        QCOMPARE(page->staffModel()->rowCount(), 0);
        QCOMPARE(page->plMan->text(), S("人员列表：（财务部 组织有员工 0 名）"));
        screenshot(*window, S("staff_query"));
    }

    // Only grades 0 and 1 exist here. No grade is preselected (index -1), and both lists stay
    // empty until a grade is chosen and ListByGrade runs.
    void twoGradesChooseNothing() {
        seedOrg(dm, S("001"), S("0"), 1, S("销售部"));
        auto window = openManager(1);
        StaffQueryPage* page = window->queryPage();
        QCOMPARE(page->cbGrade->count(), 2);
        QCOMPARE(page->cbGrade->currentIndex(), -1);
        QCOMPARE(page->orgModel()->rowCount(), 0);
        QCOMPARE(page->staffModel()->rowCount(), 0);
        page->cbGrade->setCurrentIndex(0);
        page->ListByGrade();
        QCOMPARE(listed(*page->orgModel()), QStringList{S("0")});
    }

    // Each row gives the typed number, whether the exact-match box is checked, and the codes
    // expected in order.
    void queriesByNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("prefix 0") << S("0") << false
                                  << QStringList{S("0"), S("001"), S("00101"), S("002")};
        QTest::newRow("exact 0") << S("0") << true << QStringList{S("0")};
        QTest::newRow("prefix 001") << S("001") << false << QStringList{S("001"), S("00101")};
        // The % and _ rows expect nothing. Under a LIKE prefix, 0_1 would match 001 and 00101, so
        // these rows check that typed characters are matched literally.
        QTest::newRow("wildcard") << S("0%") << false << QStringList{};
        QTest::newRow("underscore") << S("0_1") << false << QStringList{};
    }
    void queriesByNumber() {
        QFETCH(QString, typed);
        QFETCH(bool, exact);
        QFETCH(QStringList, codes);
        seedTree();
        auto window = openManager(1);
        StaffQueryPage* page = window->queryPage();
        page->edtID->setText(typed);
        page->cbSel->setChecked(exact);
        // Return in the number field runs the query, the same as ListByNumber.
        QTest::keyClick(page->edtID, Qt::Key_Return);
        QCOMPARE(listed(*page->orgModel()), codes);
        // The label repeats the typed text and the row count. For example, 001 gives 组织列表：（包括编号
        // 001 有组织 2 个）.
        QCOMPARE(page->plOrg->text(), S("组织列表：（包括编号 ") + typed + S(" 有组织 ") +
                                          QString::number(codes.size()) + S(" 个）"));
        // When rows come back, focus lands on the first one and its code replaces the typed text.
        // When none come back, the staff list is emptied.
        if (!codes.isEmpty()) {
            QCOMPARE(page->edtID->text(), codes.first());
        } else {
            QCOMPARE(page->staffModel()->rowCount(), 0);
        }
    }

    // Rows on the query page open the matching node on the tree page (index 0). Staff rows select
    // the person and organisation rows select the organisation.
    void rowsJumpToTheTree() {
        seedTree();
        auto window = openManager(1);
        StaffQueryPage* page = window->queryPage();
        page->edtID->setText(S("00101"));
        page->ListByNumber();
        // A person of an organisation whose staff the tree has not read.
        page->dxdbgSub->setCurrentIndex(page->staffModel()->index(0, 0));
        // 钱七 sits in 00101, whose staff the tree has not loaded yet, so the jump must still find
        // and select 00101001.
        page->EditPersonRow();
        QCOMPARE(window->PageControl1->currentIndex(), 0);
        QCOMPARE(currentCode(*window), S("00101001"));
        QCOMPARE(window->edtName->text(), S("钱七"));
        window->SetPage(1);
        // A double-click on an organisation row jumps the same way as EditOrganisationRow.
        page->dxdbgPerson->doubleClicked(page->orgModel()->index(0, 1));
        QCOMPARE(window->PageControl1->currentIndex(), 0);
        QCOMPARE(currentCode(*window), S("00101"));
        // Nothing happens without a row.
        window->SetPage(1);
        page->edtID->setText(S("9"));
        page->ListByNumber();
        // Number 9 matches nothing, so neither edit call has a row, and the page stays at index 1.
        page->EditOrganisationRow();
        page->EditPersonRow();
        QCOMPARE(window->PageControl1->currentIndex(), 1);
    }

    // Both lists are written to xlsx through an intercepted save dialog and read back. Both are
    // then printed to PDF with their captions.
    void exportsAndPreviews() {
        seedTree();
        auto window = openManager(1);
        StaffQueryPage* page = window->queryPage();
        page->edtID->setText(S("0"));
        page->ListByNumber();
        QTemporaryDir folder;
        QString offered;
        const QString orgFile = folder.filePath(S("orgs.xlsx"));
        // chooseFileAs answers the save dialog with orgFile and records the name the dialog
        // offered in offered.
        ModalRunner::setInterceptor(chooseFileAs(orgFile, &offered));
        QCOMPARE(page->SaveToXls(0), orgFile);
        QVERIFY(offered.endsWith(S("部门组织表") + QDate::currentDate().toString(S("yyyyMMdd")) +
                                 S(".xlsx")));
        const QJsonArray orgs = ReadWorkbookRows(orgFile);
        // Six rows: the caption row, the four organisations matched by prefix 0, and the footer
        // row whose second cell holds the record count.
        QCOMPARE(orgs.size(), 6); // captions, four rows, footer
        QCOMPARE(orgs.at(0).toArray().at(1).toString(), S("组织名称"));
        // Row 1 is the root 0, so row 2 is 001 with its manager in the fourth cell.
        QCOMPARE(orgs.at(2).toArray().at(0).toString(), S("001"));
        QCOMPARE(orgs.at(2).toArray().at(3).toString(), S("王五"));
        QCOMPARE(orgs.at(5).toArray().at(1).toString(), S("记录为: 4"));

        const QString staffFile = folder.filePath(S("staff.xlsx"));
        ModalRunner::setInterceptor(chooseFileAs(staffFile, &offered));
        QCOMPARE(page->SaveToXls(1), staffFile);
        QVERIFY(offered.contains(S("人员信息表")));
        const QJsonArray staff = ReadWorkbookRows(staffFile);
        // The staff file holds the staff of the focused row, the root, whose only person is 赵总.
        QCOMPARE(staff.at(1).toArray().at(1).toString(), S("赵总"));
        // Clearing the interceptor keeps later modal dialogs from being answered with these files.
        ModalRunner::setInterceptor({});

        // An empty list writes nothing.
        page->edtID->setText(S("9"));
        page->ListByNumber();
        // With no rows, SaveToXls returns an empty path and writes no file.
        QVERIFY(page->SaveToXls(0).isEmpty());

        page->edtID->setText(S("0"));
        page->ListByNumber();
        for (int tag : {0, 1}) {
            const QString pdf = folder.filePath(QString::number(tag) + S(".pdf"));
            QVERIFY(GridPrinter::pdfCaptioned(page->printGrid(tag), page->printCaption(tag), pdf));
            // A size above 1000 bytes is taken as evidence that the grid content was printed.
            QVERIFY(QFileInfo(pdf).size() > 1000);
        }
    }

    void recommendationsThroughTheEditor() {
        seedTree();
        // Starts on the tree page, because Ctrl+F3 is sent to tvOrgMan. The window must be active
        // for the key to reach it.
        auto window = openManager(0);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window->tvOrgMan, Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(window->PageControl1->currentIndex(), 2);
        IntroPage* page = window->introPage();
        QCOMPARE(page->rowCount(), 0);
        // Opens the non-modal editor in new mode. The test keeps the pointer to check later that
        // the same editor is reused.
        page->tbEdtInstClick();
        TfrmManEdit* editor = page->editor();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->newMode());

        // Checks in order; nothing saved.
        editor->btnYes->click();
        // Each press of Yes stops at the first failing check: salesperson number, then the second
        // number, then whether 9999 names a real person.
        QCOMPARE(prompt->lastText(), S("销售人员编号不能为空！"));
        editor->edtID->setText(S("0003"));
        editor->btnYes->click();
        QCOMPARE(prompt->lastText(), S("产品编号不能为空！"));
        editor->edtedID->setText(S("9999"));
        editor->btnYes->click();
        QCOMPARE(prompt->lastText(), S("无效的人员编号！"));
        QCOMPARE(rowsOf(dm, "TabIntro"), qint64(0));
        prompt->clear();

        // New.
        editor->edtedID->setText(S("001002"));
        editor->dpTime->setDate(QDate(2024, 3, 5));
        // The quote, comment marker, percent and backslash must be stored unchanged, as the
        // read-back below checks.
        editor->moRemark->setPlainText(S("老乡'--%\\"));
        editor->btnYes->click();
        QVERIFY(prompt->texts().isEmpty());
        // A successful save leaves the editor in change mode on the new row and logs an 增加 record
        // naming the recommender.
        QVERIFY(!editor->newMode());
        QCOMPARE(page->rowCount(), 1);
        QCOMPARE(page->model()->cellText(0, 2), S("赵总"));
        QCOMPARE(page->model()->cellText(0, 4), S("王五"));
        QCOMPARE(page->model()->cellText(0, 5), S("2024-03-05"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabIntro")).toString(), S("老乡'--%\\"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE OperType = '增加' AND "
                             "WinFlag = '推荐表编辑' AND Remark = '推荐人赵总'")),
                 qint64(1));

        // A second one through "新加" and the staff lookup opened by a digit.
        editor->btnApp->click();
        QVERIFY(editor->newMode());
        QVERIFY(editor->edtID->text().isEmpty());
        QString typedFirst;
        // Typing a digit in the number field opens the small lookup with that digit already typed.
        // The interceptor types the rest, 0101001, making 00101001, and Enter takes the entry.
        ModalRunner::setInterceptor([&typedFirst](QDialog& dialog) {
            auto& small = as<TfrmSmall>(dialog);
            typedFirst = small.typedText();
            dialog.show();
            // The typed number goes on in the list, then Enter takes the entry.
            QTest::keyClicks(small.grid(), S("0101001"));
            QTest::keyClick(small.grid(), Qt::Key_Return);
            return dialog.result();
        });
        QTest::keyClick(editor->edtID, Qt::Key_0);
        QCOMPARE(typedFirst, S("0"));
        ModalRunner::setInterceptor({});
        QCOMPARE(editor->edtID->text(), S("00101001"));
        QCOMPARE(editor->edtName->text(), S("钱七"));
        editor->edtedID->setText(S("0003"));
        editor->btnYes->click();
        QCOMPARE(page->rowCount(), 2);

        // PageUp and PageDown walk the list in change mode.
        QCOMPARE(editor->edtID->text(), S("00101001"));
        // In change mode PageUp and PageDown move between the two rows, filling both numbers and
        // names.
        QTest::keyClick(editor->moRemark, Qt::Key_PageUp);
        QCOMPARE(editor->edtID->text(), S("0003"));
        QCOMPARE(editor->edtedName->text(), S("王五"));
        QTest::keyClick(editor->edtedID, Qt::Key_PageDown);
        QCOMPARE(editor->edtID->text(), S("00101001"));
        QVERIFY(!editor->newMode());

        // Change asks first; Cancel keeps the row.
        editor->moRemark->setPlainText(S("改过"));
        // The overwrite question is answered Cancel, so nothing changes. The second press, with no
        // queued answer, saves the new remark.
        prompt->queue(PromptAnswer::Cancel);
        editor->btnYes->click();
        QCOMPARE(prompt->requests().last().title, S("警告"));
        QCOMPARE(prompt->lastText(), S("是否要覆盖该记录?"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabIntro WHERE Remark = '改过'")), qint64(0));
        editor->btnYes->click();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabIntro WHERE Remark = '改过'")), qint64(1));

        // Delete asks nothing; Ctrl+D presses it from a number field.
        prompt->clear();
        editor->activateWindow();
        // The editor must be active for the Ctrl+D shortcut to reach it from edtedID.
        QVERIFY(QTest::qWaitForWindowActive(editor));
        editor->edtedID->setFocus();
        QTest::keyClick(editor->edtedID, Qt::Key_D, Qt::ControlModifier);
        QVERIFY(prompt->texts().isEmpty());
        // The deleted row is the one in the editor, 00101001. Only 0003 remains, and the log names
        // 钱七.
        QCOMPARE(column(dm, S("SELECT IntroID FROM TabIntro")), QStringList{S("0003")});
        QCOMPARE(column(dm, S("SELECT Remark FROM TabOperRecord WHERE OperType = '删除'")),
                 QStringList{S("推荐人钱七")});
        QCOMPARE(page->rowCount(), 1);
        screenshot(*editor, S("staff_recommendation_editor"));

        // Esc hides the editor; the list jumps to the tree.
        QTest::keyClick(editor, Qt::Key_Escape);
        // Esc only hides the editor, so tbEdtInstClick shows the same instance again.
        QVERIFY(!editor->isVisible());
        // Row 1 of the recommendation list jumps to 001002 on the tree.
        page->tbInManInstClick(1);
        QCOMPARE(window->PageControl1->currentIndex(), 0);
        QCOMPARE(currentCode(*window), S("001002"));
        window->SetPage(2);
        page->tbEdtInstClick();
        QCOMPARE(page->editor(), editor);
        QVERIFY(editor->isVisible());
        const QString pdf =
            QDir::temp().filePath(S("staff_intro_%1.pdf").arg(QCoreApplication::applicationPid()));
        QVERIFY(GridPrinter::pdfCaptioned(*page->dxdbgRecom, IntroPage::printCaption(), pdf));
        QFile::remove(pdf);
    }
};

SALES_DB_TEST_MAIN(TestStaffQuery)
#include "tst_staffquery.moc"
