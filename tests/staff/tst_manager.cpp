// The organisation tree of the staff window on both backends: codes drawn from
// the parent's counter, person numbers, renumbering and deleting people that
// documents name, cascading deletes, failures that leave rows and tree as
// they were, and text stored as typed.

#include "core/platform/Prompt.h"
#include "staff/Manager.h"
#include "staff/StaffFixture.h"
#include "staff/StaffStore.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace StaffFixture;
namespace Text = StaffStore::Text;

// Drives the staff window, TfrmManager, through its menu tags, buttons and keys, and checks the
// tabOrg, tabMan and TabOperRecord rows and the organisation tree it leaves behind. Before each
// test the rows are reset to the top organisation "0" alone with its counter at 0. A new code is
// the parent's code plus its ChdNum counter plus one, two digits wide for a sub-organisation and
// three for a person. One counter serves both kinds: "0" gives "001" or "0001", and "001" gives
// "00101" or "001001". The recording prompt collects each message shown and answers from a queue.
// The failure triggers that some tests switch on are switched off again in tidyUp.
class TestManager : public AccountSetCase {
    Q_OBJECT

    qint64 counterOf(const QString& code) {
        // The counter holds the last number drawn under `code`, so it moves only when an add
        // succeeds.
        return count(dm, S("SELECT ChdNum FROM tabOrg WHERE OrgID = ?"), {code});
    }
    // Only log rows written by this window (WinFlag is the staff window's caption) with the given
    // operation count, such as "新增", "修改" or "删除".
    qint64 logRows(const char* operation) {
        return count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE OperType = ? AND WinFlag = ?"),
                     {S(operation), StaffStore::WindowCaption});
    }
    // A department "001" with a sub-department "00101" and two persons
    // "001002", "001003", all made through the window.
    void buildDepartment(TfrmManager& window) {
        QVERIFY(window.SelectOrganisation(S("0")));
        // Tag 1 adds a sub-organisation under the selected organisation and selects the new node,
        // so a second tag 1 goes one level deeper.
        window.N1Click(1);
        QCOMPARE(currentCode(window), S("001"));
        window.N1Click(1);
        QCOMPARE(currentCode(window), S("00101"));
        QVERIFY(window.SelectOrganisation(S("001")));
        // Tag 5 adds a person. The department's counter already stands at 1 from "00101", so the
        // shared counter gives the persons 002 and 003 and not 001.
        window.N1Click(5);
        window.N1Click(5);
        QCOMPARE(currentCode(window), S("001003"));
        // Building the department must show no message at all.
        QVERIFY(prompt->texts().isEmpty());
    }

public:
    TestManager() : AccountSetCase(QString()) {}

private:
    // Leaves the top organisation alone with a zero counter and empties staff, recommendations,
    // bills and the log.
    void resetRows() override { StaffFixture::resetRows(dm); }
    // Each trigger is switched off again, so a test that stops between switching one on and off
    // does not make the next test's inserts or deletes fail.
    void tidyUp() override {
        failOn(dm, S("tabMan"), S("DELETE"), false);
        failOn(dm, S("tabMan"), S("INSERT"), false);
        failOn(dm, S("tabOrg"), S("INSERT"), false);
    }

private slots:
    void treeLoadsOrganisationsAndStaffWhenExpanded() {
        // The department's counter is 2 because it already holds one sub-organisation and one
        // person.
        seedOrg(dm, S("001"), S("0"), 1, S("销售部"), 2);
        seedOrg(dm, S("00101"), S("001"), 2, S("华东组"));
        seedMan(dm, S("001002"), S("001"), S("王五"));
        seedMan(dm, S("0001"), S("0"), S("赵六"));
        auto window = openManager();
        QCOMPARE(window->windowTitle(), S("人事管理"));
        QVERIFY(window->pageShown(0));
        QVERIFY(!window->pageShown(1));
        QTreeWidgetItem* top = window->tvOrgMan->topLevelItem(0);
        QCOMPARE(top->text(0), S("总公司"));
        // The second node is selected and shown.
        QCOMPARE(currentCode(*window), S("001"));
        // Page 0 of Notebook1 shows an organisation, page 1 a person.
        QCOMPARE(window->Notebook1->currentIndex(), 0);
        QCOMPARE(window->edtOrgName->text(), S("销售部"));
        QCOMPARE(window->edtGrd->text(), S("1"));
        // The top's staff were loaded when it expanded; the department's wait.
        QCOMPARE(childCodes(top), (QStringList{S("001"), S("0001")}));
        QTreeWidgetItem* department = window->FindOrgNode(S("001"));
        QCOMPARE(childCodes(department), QStringList{S("00101")});
        department->setExpanded(true);
        // Expanding loads the persons after the sub-organisations already there.
        QCOMPARE(childCodes(department), (QStringList{S("00101"), S("001002")}));
        department->setExpanded(false);
        // Collapsing and expanding again must not load the persons a second time: the count stays
        // at 2.
        department->setExpanded(true);
        QCOMPARE(department->childCount(), 2);
        // A person's page.
        window->tvOrgMan->setCurrentItem(department->child(1));
        QCOMPARE(window->Notebook1->currentIndex(), 1);
        QCOMPARE(window->edtManID->text(), S("001002"));
        QCOMPARE(window->edtManOrg->text(), S("销售部"));
        QCOMPARE(window->edtName->text(), S("王五"));
        // The tree keeps two fifths of the page.
        window->resize(1000, 620);
        // Integer division: two fifths of the parent's width, rounded down.
        QCOMPARE(window->plTV->width(), window->plTV->parentWidget()->width() * 2 / 5);
        screenshot(*window, S("staff_tree"));
    }

    void codesComeFromTheParentsCounter_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("counter");
        // Tag per add: "org" is menu tag 1, "man" is tag 5.
        QTest::addColumn<QStringList>("adds"); // "org" or "man", in order
        QTest::addColumn<QString>("lastCode"); // empty: the last add is refused
        QTest::newRow("first child of the top") << S("0") << 0 << QStringList{S("org")} << S("001");
        QTest::newRow("its child") << S("001") << 0 << QStringList{S("org")} << S("00101");
        QTest::newRow("first person of the top")
            << S("0") << 0 << QStringList{S("man")} << S("0001");
        QTest::newRow("person of a department")
            << S("001") << 0 << QStringList{S("man")} << S("001001");
        // The two persons take 0001 and 0002 from the top's counter, so the organisation after
        // them gets 003.
        QTest::newRow("shared counter")
            << S("0") << 0 << QStringList{S("man"), S("man"), S("org")} << S("003");
        // Counter 99 would make the next sub-organisation number 100, which does not fit in two
        // digits, so the add is refused.
        QTest::newRow("100th sub-organisation")
            << S("001") << 99 << QStringList{S("org")} << QString();
        // A person's number has three digits, so 100 still fits: "001" + "100".
        QTest::newRow("100th person") << S("001") << 99 << QStringList{S("man")} << S("001100");
        // Number 1000 is too wide for three digits: refused.
        QTest::newRow("1000th person") << S("001") << 999 << QStringList{S("man")} << QString();
    }
    void codesComeFromTheParentsCounter() {
        QFETCH(QString, parent);
        QFETCH(int, counter);
        QFETCH(QStringList, adds);
        QFETCH(QString, lastCode);
        // After the reset only the top exists, so a department parent is seeded first.
        if (parent == S("001"))
            seedOrg(dm, S("001"), S("0"), 1, S("销售部"), 0);
        // The counter is set straight in the table to stand where the row needs it.
        execOrFail(dm, S("UPDATE tabOrg SET ChdNum = ? WHERE OrgID = ?"), {counter, parent});
        auto window = openManager();
        for (const QString& add : adds) {
            // An add selects its new node, so the parent is selected again before each add.
            QVERIFY(window->SelectOrganisation(parent));
            window->N1Click(add == S("org") ? 1 : 5);
        }
        QTreeWidgetItem* parentNode = window->FindOrgNode(parent);
        // Refused: the counter is unchanged, and tabOrg still holds only the top and the seeded
        // department, with no person row and no new node.
        if (lastCode.isEmpty()) {
            QCOMPARE(prompt->texts(), QStringList{Text::CodesUsedUp});
            QCOMPARE(counterOf(parent), qint64(counter));
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabOrg")), qint64(2));
            QCOMPARE(rowsOf(dm, "tabMan"), qint64(0));
            QCOMPARE(currentCode(*window), parent);
            QCOMPARE(parentNode->childCount(), 0);
            return;
        }
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(currentCode(*window), lastCode);
        // The newest child is placed first among the parent's children.
        QCOMPARE(childCodes(parentNode).value(0), lastCode);
        // One step of the counter for each add, whichever kind.
        QCOMPARE(counterOf(parent), qint64(counter + adds.size()));
        const bool org = adds.last() == S("org");
        if (org) {
            QCOMPARE(window->edtOrgID->text(), lastCode);
            QCOMPARE(window->edtOrgName->text(), S("新部门"));
            // A sub-organisation's grade is its parent's grade plus one, and the page shows that
            // grade.
            QCOMPARE(count(dm, S("SELECT GradeNo FROM tabOrg WHERE OrgID = ?"), {lastCode}),
                     count(dm, S("SELECT GradeNo + 1 FROM tabOrg WHERE OrgID = ?"), {parent}));
            QCOMPARE(window->edtGrd->text(),
                     QString::number(
                         count(dm, S("SELECT GradeNo FROM tabOrg WHERE OrgID = ?"), {lastCode})));
        } else {
            QCOMPARE(window->Notebook1->currentIndex(), 1);
            QCOMPARE(window->edtManID->text(), lastCode);
            QCOMPARE(
                scalar(dm, S("SELECT ManName FROM tabMan WHERE ManID = ?"), {lastCode}).toString(),
                S("新员工"));
        }
        // Each successful add writes one "新增" log row.
        QCOMPARE(logRows("新增"), qint64(adds.size()));
    }

    void siblingsAndTheTopOrganisation() {
        auto window = openManager();
        QVERIFY(window->SelectOrganisation(S("0")));
        window->N1Click(2);
        // The top organisation can have no sibling. A warning is shown and no row is written.
        QCOMPARE(prompt->texts(), QStringList{S("不能为此组织建立同级组织！")});
        QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabOrg")), qint64(1));
        // "新加" on the top makes a child; on a department a sibling.
        window->bitOrgAdd->click();
        QCOMPARE(currentCode(*window), S("001"));
        window->bitOrgAdd->click();
        QCOMPARE(currentCode(*window), S("002"));
        // "002" is listed before "001" because new nodes go first.
        QCOMPARE(childCodes(window->tvOrgMan->topLevelItem(0)), (QStringList{S("002"), S("001")}));
        prompt->clear();
        QVERIFY(window->SelectOrganisation(S("0")));
        // Deleting the top is refused, so the two departments stay with it.
        window->bitOrgDel->click();
        QCOMPARE(prompt->texts(), QStringList{S("总公司支点不能删除！")});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabOrg")), qint64(3));
    }

    void changingAnOrganisationAndItsManager() {
        seedOrg(dm, S("001"), S("0"), 1, S("销售部"), 1);
        seedOrg(dm, S("00101"), S("001"), 2, S("华东组"), 1);
        seedMan(dm, S("001002"), S("001"), S("王五"));
        seedMan(dm, S("00101001"), S("00101"), S("钱七"));
        seedMan(dm, S("0001"), S("0"), S("赵六"));
        execOrFail(dm, S("UPDATE tabOrg SET MangerID = '001002' WHERE OrgID = '001'"));
        auto window = openManager();
        QVERIFY(window->SelectOrganisation(S("001")));
        // Until the list is filled, the drop-down holds only the current manager.
        QCOMPARE(window->cboxManger->count(), 1);
        QCOMPARE(window->cboxManger->currentText(), S("王五(001002)"));
        // The first drop-down adds everyone under the code but the manager.
        window->FillManagerList();
        // A second fill adds nothing: the count stays 2. The top's person "0001" is not under the
        // code "001" and is left out, while the sub-department's person is included.
        window->FillManagerList();
        QCOMPARE(window->cboxManger->count(), 2);
        QCOMPARE(window->cboxManger->itemText(1), S("钱七(00101001)"));
        window->cboxManger->setCurrentIndex(1);
        window->edtOrgName->setText(S("销售一部"));
        window->edtState->setText(S("上海"));
        window->moRemark->setPlainText(S("主力"));
        window->bitOrgYes->click();
        QVERIFY(prompt->texts().isEmpty());
        // SQL `||` gives NULL when any part is NULL, so this also shows that all four columns were
        // written.
        QCOMPARE(column(dm, S("SELECT OrgName || '|' || MangerID || '|' || State || '|' || Remark "
                              "FROM tabOrg WHERE OrgID = '001'")),
                 QStringList{S("销售一部|00101001|上海|主力")});
        QCOMPARE(window->FindOrgNode(S("001"))->text(0), S("销售一部"));
        // One "修改" log row for the saved change.
        QCOMPARE(logRows("修改"), qint64(1));
    }

    void popupMenuFitsTheNode() {
        seedMan(dm, S("0001"), S("0"), S("赵六"));
        auto window = openManager();
        // Prepares the menu for the current node each time and gathers the data tags of its
        // visible actions, leaving out separators.
        const auto visibleTags = [&window] {
            window->PreparePopupMenu();
            QList<int> tags;
            for (QAction* action : window->PopupMenu1->actions())
                if (action->isVisible() && !action->isSeparator())
                    tags << action->data().toInt();
            return tags;
        };
        QVERIFY(window->SelectOrganisation(S("0")));
        // An organisation offers tags 1 to 5, and the separator at index 4 is shown.
        QCOMPARE(visibleTags(), (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(window->PopupMenu1->actions().at(4)->isVisible()); // the separator
        QVERIFY(window->SelectPerson(S("0001")));
        // A person offers only tags 5 to 7, and the separator is hidden.
        QCOMPARE(visibleTags(), (QList<int>{5, 6, 7}));
        QVERIFY(!window->PopupMenu1->actions().at(4)->isVisible());
    }

    void personNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        // A number must be the organisation's code followed by three digits, here "0" plus three
        // digits.
        QTest::newRow("letter") << S("0001A") << Text::InvalidNumber;
        // The right length, but the prefix is not the selected organisation's code.
        QTest::newRow("other organisation") << S("01001") << Text::InvalidNumber;
        QTest::newRow("too short") << S("001") << Text::InvalidNumber;
        // A sign is refused too, though "+12" would read as a number.
        QTest::newRow("sign") << S("0+12") << Text::InvalidNumber;
        // Well formed, but it belongs to the other person.
        QTest::newRow("taken") << S("0002") << Text::TakenNumber;
    }
    void personNumbers() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        auto window = openManager();
        QVERIFY(window->SelectOrganisation(S("0")));
        window->bitOrgAdd->click(); // "001" uses the counter as well
        QVERIFY(window->SelectOrganisation(S("0")));
        window->N1Click(5);
        window->N1Click(5);
        // The organisation added above took 1 from the top's counter, so the two persons are 0002
        // and 0003.
        QCOMPARE(currentCode(*window), S("0003"));
        window->edtManID->setText(typed);
        window->edtName->setText(S("改名"));
        window->bitManYes->click();
        QCOMPARE(prompt->texts(), QStringList{refusal});
        QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
        // A fresh number is drawn; nothing is saved.
        QCOMPARE(window->edtManID->text(), S("0004"));
        QCOMPARE(counterOf(S("0")), qint64(4));
        // Neither person's name was changed: the refused save wrote nothing.
        QCOMPARE(column(dm, S("SELECT ManName FROM tabMan ORDER BY ManID")),
                 (QStringList{S("新员工"), S("新员工")}));
        // The selection stays on the person being edited.
        QCOMPARE(currentCode(*window), S("0003"));
        QCOMPARE(logRows("修改"), qint64(0));
    }

    // A code already taken (a person renumbered ahead of the counter, a row
    // brought in from elsewhere) is passed over inside the draw, by 新加 and
    // by the refill after a refused number alike.
    void takenCodesArePassedOver_data() {
        QTest::addColumn<int>("counter");       // 销售部's counter
        QTest::addColumn<QStringList>("taken"); // its persons and sub-organisations
        QTest::addColumn<QString>("add");       // "man", "org" or "refill", three times
        QTest::addColumn<QStringList>("codes"); // empty: one add, refused
        QTest::addColumn<int>("after");         // the counter afterwards
        // Counter 1 with 002 taken: the first draw skips 002 to 003, then 004 and 005 follow,
        // leaving the counter at 5.
        QTest::newRow("person renumbered ahead")
            << 1 << QStringList{S("001001"), S("001002")} << S("man")
            << QStringList{S("001003"), S("001004"), S("001005")} << 5;
        // From counter 0 the first draw passes over 001 to 003 in one add and returns 004.
        QTest::newRow("a run of taken numbers")
            << 0 << QStringList{S("001001"), S("001002"), S("001003")} << S("man")
            << QStringList{S("001004"), S("001005"), S("001006")} << 6;
        // Each refused number refills the field with a fresh number that also passes over the
        // taken ones.
        QTest::newRow("refill after a refused number")
            << 1 << QStringList{S("001001"), S("001002")} << S("refill")
            << QStringList{S("001003"), S("001004"), S("001005")} << 5;
        // Sub-organisations take two-digit numbers, so "00102" taken makes the first add give
        // "00103".
        QTest::newRow("taken sub-organisations")
            << 1 << QStringList{S("00101"), S("00102")} << S("org")
            << QStringList{S("00103"), S("00104"), S("00105")} << 5;
        // Counter 998 with 999 taken: the next free number, 1000, is too wide, so the add is
        // refused and the counter stays at 998.
        QTest::newRow("the last number taken")
            << 998 << QStringList{S("001999")} << S("man") << QStringList{} << 998;
    }
    void takenCodesArePassedOver() {
        QFETCH(int, counter);
        QFETCH(QStringList, taken);
        QFETCH(QString, add);
        QFETCH(QStringList, codes);
        QFETCH(int, after);
        seedOrg(dm, S("001"), S("0"), 1, S("销售部"), counter);
        for (const QString& code : taken) {
            // Six-character codes are persons of the department, five-character ones its
            // sub-organisations.
            if (code.size() == 6)
                seedMan(dm, code, S("001"), S("张三"));
            else
                seedOrg(dm, code, S("001"), 2, S("小组"));
        }
        auto window = openManager();
        QStringList drawn;
        // At least one pass, so a row whose add is refused still tries once.
        for (int i = 0; i < std::max<qsizetype>(codes.size(), 1); ++i) {
            if (add == S("refill")) {
                QVERIFY(window->SelectPerson(S("001001")));
                // A letter makes the number invalid, so saving refuses it and draws a new one into
                // the field.
                window->edtManID->setText(S("001ABC"));
                window->bitManYes->click();
                QCOMPARE(prompt->lastText(), Text::InvalidNumber);
                drawn << window->edtManID->text();
                continue;
            }
            QVERIFY(window->SelectOrganisation(S("001")));
            window->N1Click(add == S("org") ? 1 : 5);
            if (!codes.isEmpty()) {
                // On failure this prints the messages that were shown.
                QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(S(", "))));
                drawn << currentCode(*window);
            }
        }
        if (codes.isEmpty())
            QCOMPARE(prompt->texts(), QStringList{Text::CodesUsedUp});
        QCOMPARE(drawn, codes);
        // The counter ends at the last number handed out, taken ones skipped included.
        QCOMPARE(counterOf(S("001")), qint64(after));
    }

    // Ctrl+A in a text field selects its text, as everywhere; elsewhere on
    // the page it presses 新加.
    void ctrlAKeepsItsMeaningInTextFields_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("person");
        QTest::addColumn<bool>("selects");
        QTest::newRow("organisation name") << S("edtOrgName") << false << true;
        QTest::newRow("location") << S("edtState") << false << true;
        QTest::newRow("organisation remark") << S("moRemark") << false << true;
        QTest::newRow("person name") << S("edtName") << true << true;
        QTest::newRow("card number") << S("edtCardNo") << true << true;
        QTest::newRow("person remark") << S("mmRemark") << true << true;
        // The age spin box edits through its own line edit.
        QTest::newRow("age") << S("seAge") << true << true;
        // The tree and the list are not text fields, so Ctrl+A there adds a node.
        QTest::newRow("tree") << S("tvOrgMan") << false << false;
        QTest::newRow("sex list") << S("cbSex") << true << false;
    }
    void ctrlAKeepsItsMeaningInTextFields() {
        QFETCH(QString, field);
        QFETCH(bool, person);
        QFETCH(bool, selects);
        seedMan(dm, S("0001"), S("0"), S("赵六"));
        // The counter matches the seeded person, so an add from the top draws past 0001.
        execOrFail(dm, S("UPDATE tabOrg SET ChdNum = 1 WHERE OrgID = '0'"));
        auto window = openManager();
        window->activateWindow();
        // Key clicks reach shortcuts only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(person ? window->SelectPerson(S("0001")) : window->SelectOrganisation(S("0")));
        auto* target = window->findChild<QWidget*>(field);
        QVERIFY(target);
        target->setFocus();
        QLineEdit* line = qobject_cast<QLineEdit*>(target);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(target))
            line = spin->findChild<QLineEdit*>();
        auto* memo = qobject_cast<QPlainTextEdit*>(target);
        if (line) {
            if (!qobject_cast<QAbstractSpinBox*>(target))
                line->setText(S("赵六六"));
            // With nothing selected beforehand, a full selection afterwards can come only from
            // Ctrl+A.
            line->deselect();
        } else if (memo) {
            memo->setPlainText(S("第一行\n第二行"));
        }
        const qint64 orgs = rowsOf(dm, "tabOrg");
        const qint64 men = rowsOf(dm, "tabMan");
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        if (selects) {
            if (line)
                QCOMPARE(line->selectedText(), line->text());
            else
                QCOMPARE(memo->textCursor().selectedText(), S("第一行\u2029第二行"));
            // Selecting text must not add any row.
            QCOMPARE(rowsOf(dm, "tabOrg"), orgs);
            QCOMPARE(rowsOf(dm, "tabMan"), men);
        } else {
            // On an organisation page Ctrl+A adds a sub-organisation, on a person page a person.
            QCOMPARE(rowsOf(dm, "tabOrg"), orgs + (person ? 0 : 1));
            QCOMPARE(rowsOf(dm, "tabMan"), men + (person ? 1 : 0));
        }
    }

    void renumberingKeepsUsedNumbers() {
        auto window = openManager();
        QVERIFY(window->SelectOrganisation(S("0")));
        window->N1Click(5);
        window->N1Click(5);
        // The bill names 0001, which blocks renumbering that person.
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, ManID) VALUES (1, 'XS-1', '0001')"));
        // The person a sales bill names keeps the number.
        QVERIFY(window->SelectPerson(S("0001")));
        window->edtManID->setText(S("0009"));
        window->edtName->setText(S("张三"));
        window->bitManYes->click();
        // Refused: the field goes back to 0001 and nothing is saved, not even the typed name.
        QCOMPARE(prompt->texts(), QStringList{Text::InUseNumber});
        QCOMPARE(window->edtManID->text(), S("0001"));
        QCOMPARE(column(dm, S("SELECT ManID || ManName FROM tabMan ORDER BY ManID")),
                 (QStringList{S("0001新员工"), S("0002新员工")}));
        // A name change alone is no renumbering.
        prompt->clear();
        // The field holds 0001 again and the name stays typed, so this save changes only the name
        // and is allowed.
        window->bitManYes->click();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(currentCode(*window), S("0001"));
        QCOMPARE(window->tvOrgMan->currentItem()->text(0), S("张三"));
        // An unused one is renumbered and its node follows.
        QVERIFY(window->SelectPerson(S("0002")));
        window->edtManID->setText(S("0009"));
        window->edtName->setText(S("李四"));
        window->seAge->setValue(35);
        window->cbSex->setCurrentIndex(1);
        window->cbLearn->setCurrentIndex(5);
        window->cbSalary->setCurrentIndex(2);
        window->bitManYes->click();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(currentCode(*window), S("0009"));
        QCOMPARE(window->tvOrgMan->currentItem()->text(0), S("李四"));
        // TypeID stores the salary list's index plus one (2 gives 3). Sex and Learn store their
        // indexes as they are.
        QCOMPARE(
            column(dm, S("SELECT ManName || '|' || Age || '|' || Sex || '|' || Learn || '|' || "
                         "TypeID FROM tabMan WHERE ManID = '0009'")),
            QStringList{S("李四|35|1|5|3")});
        // Selecting the person again reloads the page from the row.
        QVERIFY(window->SelectPerson(S("0009")));
        QCOMPARE(window->cbSalary->currentIndex(), 2);
        QCOMPARE(window->cbLearn->currentText(), S("技校（职高）"));
        // Two saves succeeded, the name change and the renumbering. The refused one wrote no log.
        QCOMPARE(logRows("修改"), qint64(2));
    }

    void deletingAnOrganisationTakesItsSubtree() {
        seedOrg(dm, S("009"), S("0"), 1, S("其他部"));
        seedMan(dm, S("009001"), S("009"), S("留下"));
        auto window = openManager();
        buildDepartment(*window);
        // After building, a person is selected, and tag 5 there adds "001004" beside it.
        // "00101001" follows under the sub-department, so five persons exist with the one seeded
        // in "009".
        window->N1Click(5);
        QVERIFY(window->SelectOrganisation(S("00101")));
        window->N1Click(5);
        QCOMPARE(rowsOf(dm, "tabMan"), qint64(5));
        QVERIFY(window->SelectOrganisation(S("001")));
        // Answering No to the confirmation deletes nothing.
        prompt->queue(PromptAnswer::No);
        window->bitOrgDelClick();
        QCOMPARE(prompt->texts(),
                 QStringList{S("删除组织将删除此相关的人员与子组织，确认删除吗？")});
        QCOMPARE(rowsOf(dm, "tabMan"), qint64(5));
        prompt->clear();
        // Tag 4 deletes through the menu. With no answer queued, the confirmation goes ahead.
        window->N1Click(4);
        QCOMPARE(prompt->texts(),
                 QStringList{S("删除组织将删除此相关的人员与子组织，确认删除吗？")});
        // Only the deleted code's subtree goes: "009" and its person stay.
        QCOMPARE(column(dm, S("SELECT OrgID FROM tabOrg ORDER BY OrgID")),
                 (QStringList{S("0"), S("009")}));
        QCOMPARE(column(dm, S("SELECT ManID FROM tabMan")), QStringList{S("009001")});
        QCOMPARE(logRows("删除"), qint64(1));
        // The log remark names the deleted organisation by the name it was given when added.
        QCOMPARE(
            scalar(dm, S("SELECT Remark FROM TabOperRecord WHERE OperType = '删除'")).toString(),
            S("删除组织新部门"));
        QVERIFY(!window->FindOrgNode(S("001")));
        QVERIFY(!window->FindOrgNode(S("00101")));
        QVERIFY(window->FindOrgNode(S("009")));
    }

    void aFailedDeleteLeavesRowsAndNodes() {
        auto window = openManager();
        buildDepartment(*window);
        // From here each DELETE on tabMan fails inside the database.
        QVERIFY(failOn(dm, S("tabMan"), S("DELETE"), true));
        const qint64 logs = rowsOf(dm, "TabOperRecord");
        QVERIFY(window->SelectOrganisation(S("001")));
        window->bitOrgDel->click();
        QCOMPARE(prompt->texts().last(), Text::DeleteFailed);
        // The organisation rows stay too, so none of the cascade remains done.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabOrg")), qint64(3));
        QCOMPARE(rowsOf(dm, "tabMan"), qint64(2));
        // A failed delete writes no log row.
        QCOMPARE(rowsOf(dm, "TabOperRecord"), logs);
        QTreeWidgetItem* department = window->FindOrgNode(S("001"));
        QVERIFY(department);
        // The node keeps its children in their order: newest persons first, then the
        // sub-organisation.
        QCOMPARE(childCodes(department), (QStringList{S("001003"), S("001002"), S("00101")}));
        // A person as well.
        prompt->clear();
        QVERIFY(window->SelectPerson(S("001002")));
        window->bitManDel->click();
        // The person's delete is confirmed first, then fails.
        QCOMPARE(prompt->texts(), (QStringList{S("删除此人员，确认删除吗？"), Text::DeleteFailed}));
        QCOMPARE(rowsOf(dm, "tabMan"), qint64(2));
        QCOMPARE(currentCode(*window), S("001002"));
    }

    void aFailedAddLeavesNoNodeAndNoCode_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("tag");
        QTest::newRow("organisation") << S("tabOrg") << 1;
        QTest::newRow("person") << S("tabMan") << 5;
    }
    void aFailedAddLeavesNoNodeAndNoCode() {
        QFETCH(QString, table);
        QFETCH(int, tag);
        auto window = openManager();
        QVERIFY(window->SelectOrganisation(S("0")));
        // Only the click runs with the failing insert. The trigger is off again before the checks.
        QVERIFY(failOn(dm, table, S("INSERT"), true));
        window->N1Click(tag);
        QVERIFY(failOn(dm, table, S("INSERT"), false));
        QCOMPARE(prompt->texts(), QStringList{Text::SaveFailed});
        QCOMPARE(window->tvOrgMan->topLevelItem(0)->childCount(), 0);
        QCOMPARE(currentCode(*window), S("0"));
        // The counter has not moved, so the failed add used up no code.
        QCOMPARE(counterOf(S("0")), qint64(0));
        QCOMPARE(rowsOf(dm, "TabOperRecord"), qint64(0));
        // The next add draws the first code.
        prompt->clear();
        window->N1Click(tag);
        QVERIFY(prompt->texts().isEmpty());
        // The first code is drawn again.
        QCOMPARE(currentCode(*window), tag == 1 ? S("001") : S("0001"));
    }

    void aNamedPersonStays_data() {
        QTest::addColumn<QString>("naming");
        QTest::newRow("sales bill") << S("INSERT INTO tabSales (SaleID, SaleNO, ManID) VALUES (1, "
                                         "'XS-1', '001002')");
        QTest::newRow("recommendation")
            << S("INSERT INTO TabIntro (IntroID, IntroedID) VALUES ('0001', '001002')");
        // Being an organisation's manager counts as being named, the same as the documents.
        QTest::newRow("manager") << S("UPDATE tabOrg SET MangerID = '001002' WHERE OrgID = '0'");
        QTest::newRow("production bill") << S("INSERT INTO TabWork (WorkNo, ManId) VALUES ('SC-1', "
                                              "'001002')");
    }
    void aNamedPersonStays() {
        QFETCH(QString, naming);
        auto window = openManager();
        buildDepartment(*window);
        execOrFail(dm, naming);
        QVERIFY(window->SelectPerson(S("001002")));
        window->bitManDel->click();
        // The named person is refused.
        QCOMPARE(prompt->texts().last(), Text::InUsePerson);
        QVERIFY(window->SelectOrganisation(S("001")));
        window->bitOrgDel->click();
        // The department holding that person is refused as a whole.
        QCOMPARE(prompt->texts().last(), Text::InUseOrg);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabOrg")), qint64(3));
        QCOMPARE(rowsOf(dm, "tabMan"), qint64(2));
        QCOMPARE(logRows("删除"), qint64(0));
        QVERIFY(window->FindOrgNode(S("001")));
        // The unnamed colleague may go.
        prompt->clear();
        QVERIFY(window->SelectPerson(S("001003")));
        window->bitManDel->click();
        // The unnamed person is deleted after the confirmation, and the named one stays.
        QCOMPARE(prompt->texts(), QStringList{S("删除此人员，确认删除吗？")});
        QCOMPARE(column(dm, S("SELECT ManID FROM tabMan")), QStringList{S("001002")});
        QCOMPARE(
            scalar(dm, S("SELECT Remark FROM TabOperRecord WHERE OperType = '删除'")).toString(),
            S("删除人员新员工"));
    }

    void aManagerInsideTheCascadeGoesWithIt() {
        auto window = openManager();
        buildDepartment(*window);
        // The manager is a person inside the subtree being deleted.
        execOrFail(dm, S("UPDATE tabOrg SET MangerID = '001002' WHERE OrgID = '001'"));
        QVERIFY(window->SelectOrganisation(S("001")));
        window->bitOrgDel->click();
        QCOMPARE(prompt->texts(),
                 QStringList{S("删除组织将删除此相关的人员与子组织，确认删除吗？")});
        // A manager inside the cascade does not block it: everything below the top is gone.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabOrg")), qint64(1));
        QCOMPARE(rowsOf(dm, "tabMan"), qint64(0));
    }

    void textIsStoredAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << S("O'Brien \"王\"");
        // Such text must be stored as data and not run.
        QTest::newRow("comment") << S("a -- b; DROP TABLE tabMan");
        // Wildcards must be stored as they are.
        QTest::newRow("wildcards") << S("100% _x_");
        QTest::newRow("backslash") << S("C:\\目录\\");
        QTest::newRow("chinese") << S("张三丰（技术部）");
    }
    void textIsStoredAsTyped() {
        QFETCH(QString, text);
        auto window = openManager();
        QVERIFY(window->SelectOrganisation(S("0")));
        window->N1Click(5);
        window->edtName->setText(text);
        window->edtCardNo->setText(text);
        window->edtAddress->setText(text);
        window->edtTel->setText(text);
        // The info field is stored in the ZIP column.
        window->edtInfo->setText(text);
        window->mmRemark->setPlainText(text);
        window->bitManYes->click();
        QVERIFY(prompt->texts().isEmpty());
        // Six fields of the one person row, each expected to equal the typed text.
        QCOMPARE(column(dm, S("SELECT ManName FROM tabMan UNION ALL SELECT CardNo FROM tabMan "
                              "UNION ALL SELECT Address FROM tabMan UNION ALL SELECT Tel FROM "
                              "tabMan UNION ALL SELECT ZIP FROM tabMan UNION ALL SELECT Remark "
                              "FROM tabMan")),
                 QStringList(6, text));
        QVERIFY(window->SelectOrganisation(S("0")));
        window->edtOrgName->setText(text);
        window->edtState->setText(text);
        window->moRemark->setPlainText(text);
        window->bitOrgYes->click();
        // tabOrg holds only the top row, so three values.
        QCOMPARE(column(dm, S("SELECT OrgName FROM tabOrg UNION ALL SELECT State FROM tabOrg "
                              "UNION ALL SELECT Remark FROM tabOrg")),
                 QStringList(3, text));
        // The top's node shows the new name.
        QCOMPARE(window->tvOrgMan->topLevelItem(0)->text(0), text);
    }

    void editsHoldToTheColumns() {
        auto window = openManager();
        QVERIFY(window->SelectOrganisation(S("0")));
        window->N1Click(5);
        // 300 copies of one CJK character, longer than any of these columns.
        const QString longText = QString(300, QChar(0x738B));
        window->edtName->setText(longText);
        window->edtAddress->setText(longText);
        window->mmRemark->setPlainText(longText);
        window->bitManYes->click();
        // Each value is cut to its column's width: 50, 200 and 255 characters.
        QCOMPARE(column(dm, S("SELECT LENGTH(ManName) || '|' || LENGTH(Address) || '|' || "
                              "LENGTH(Remark) FROM tabMan")),
                 QStringList{S("50|200|255")});
        window->edtManID->setText(longText);
        // The number field itself takes no more than 50 characters.
        QCOMPARE(window->edtManID->text().size(), 50);
    }

    void keysWorkThePages() {
        seedMan(dm, S("0001"), S("0"), S("赵六"));
        auto window = openManager();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(window->SelectOrganisation(S("0")));
        window->tvOrgMan->setFocus();
        // Ctrl+A on the tree with the top selected adds the organisation "001".
        QTest::keyClick(window->tvOrgMan, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(currentCode(*window), S("001"));
        // Ctrl+W is no editing key of a text field: it reaches the window.
        QVERIFY(window->SelectPerson(S("0001")));
        window->edtName->setFocus();
        window->edtName->setText(S("赵六六"));
        // Ctrl+W saves the person page, so the typed name reaches the row.
        QTest::keyClick(window->edtName, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(scalar(dm, S("SELECT ManName FROM tabMan WHERE ManID = '0001'")).toString(),
                 S("赵六六"));
        // Ctrl+F2 switches to the second page and shows it, and Ctrl+F1 goes back to the first.
        QTest::keyClick(window->tvOrgMan, Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(window->PageControl1->currentIndex(), 1);
        QVERIFY(window->pageShown(1));
        QTest::keyClick(window->PageControl1, Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(window->PageControl1->currentIndex(), 0);
    }
};

SALES_DB_TEST_MAIN(TestManager)
#include "tst_manager.moc"
