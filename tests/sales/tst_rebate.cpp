// Discount rules: one per kind and key, deletes logged one by one, the
// list exported to an .xlsx file that reads back.

#include "core/documents/LineGrid.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "sales/Rebate.h"
#include "sales/SaleBillFixture.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace SaleBillFixture;

// Tests the discount-rule list and its add/change editor against a database this case opens
// itself, instead of going through the shared account-set case. Each test builds a list window and
// an editor tied to it; saving in the editor writes a tabRebate row, and the list's rule count
// follows. A local RecordingPrompt answers and records every message, so refusals are checked by
// their text. init empties the tables and adds a second client, 客户D with ID 11 in grade B, so
// rules can differ by client and by grade.
class TestRebate : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // Counts the stored rules straight from tabRemain's sibling table tabRebate, independently of
    // the list window's own count.
    qint64 rules() { return count(dm, S("SELECT COUNT(*) FROM tabRebate")); }

private slots:
    // Opens the test database with its schema once for the whole case. It also sets the current
    // account that deletions are logged under.
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        CurAcct = S("admin");
    }
    // Runs before every test: clears the tables and inserts client D, the second client and second
    // grade that the data rows switch to.
    void init() {
        resetTables(dm);
        QVERIFY(dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, ClGrdID) "
                             "VALUES (11, 'C11', '客户D', 0, 'B')")));
    }

    // Each row saves a first rule and then a second one that differs only in the party given, and
    // says whether the second must be refused as a duplicate.
    void oneRulePerKindAndKey_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("secondParty");
        QTest::addColumn<bool>("refused");
        QTest::newRow("grade A twice") << 1 << "A" << true;
        QTest::newRow("grade A, then B") << 1 << "B" << false;
        QTest::newRow("client C twice") << 2 << "客户C" << true;
        QTest::newRow("client C, then D") << 2 << "客户D" << false;
        // For kind 0 the second party is empty, so the second save keeps the same product key and
        // only the period changes. The refusal shows that the period is not part of the key.
        QTest::newRow("product twice, other period") << 0 << "" << true;
    }
    void oneRulePerKindAndKey() {
        QFETCH(int, kind);
        QFETCH(QString, secondParty);
        QFETCH(bool, refused);
        RecordingPrompt prompt;
        TfrmRebate list;
        TfrmRebateAdd editor(dm, &list);
        // Kind 1 keys on a client grade and kind 2 on a client; kind 0 uses no client box.
        editor.setKind(kind);
        if (kind == 1)
            editor.pedtClient->setCurrentText(S("A"));
        if (kind == 2)
            editor.pedtClient->setCurrentText(S("客户C"));
        editor.edtRebate->setText(S("0.9"));
        editor.btnOkClick();
        QCOMPARE(rules(), qint64(1));
        QCOMPARE(list.ruleCount(), 1);
        QCOMPARE(editor.edtRebate->text(), S("1")); // cleared for the next rule
        if (!secondParty.isEmpty())
            editor.pedtClient->setCurrentText(secondParty);
        // The second rule is moved into another period, so whether it is refused depends only on
        // the kind and the key.
        editor.dateFrom->setDate(QDate(2030, 1, 1));
        editor.dateTo->setDate(QDate(2030, 12, 31));
        editor.btnOkClick();
        // The duplicate message appears exactly when a refusal is expected, and a refused rule
        // adds no row.
        QCOMPARE(prompt.said(RebateRules::DuplicateText), refused);
        QCOMPARE(rules(), qint64(refused ? 1 : 2));
    }

    void aChangeKeepingItsKeyIsAccepted() {
        RecordingPrompt prompt;
        TfrmRebate list;
        {
            TfrmRebateAdd editor(dm, &list);
            // Choosing kind 3 fills the sell price from the product, and that price is what the
            // change later overwrites.
            editor.setKind(3);
            QCOMPARE(editor.edtSellPrice->text(), S("10")); // the product's sell price
            editor.pedtClient->setCurrentText(S("客户C"));
            editor.btnOkClick();
        }
        QCOMPARE(list.ruleCount(), 1);
        TfrmRebateAdd editor(dm, &list);
        // LoadRule puts the editor into change mode on the saved rule. Saving it again with the
        // same key must not count as a duplicate of itself.
        editor.LoadRule(list.ruleAt(0));
        QVERIFY(editor.isChangeMode());
        editor.edtSellPrice->setText(S("8.75"));
        // The queued Ok answers any question the change raises before it is stored; the stored
        // sell price becomes 8.75.
        prompt.queue(PromptAnswer::Ok);
        editor.btnOkClick();
        QVERIFY(!prompt.said(RebateRules::DuplicateText));
        QCOMPARE(moneyOf(dm, S("SELECT SellPrice FROM tabRebate")), money("8.75"));
    }

    void deletingThreeRulesLogsThreeRows() {
        RecordingPrompt prompt;
        TfrmRebate list;
        TfrmRebateAdd editor(dm, &list);
        // Kinds 0, 2 and 1 with default fields give three different keys, so all three rules are
        // saved.
        for (int kind : {0, 2, 1}) {
            editor.setKind(kind);
            editor.btnOkClick();
        }
        QCOMPARE(list.ruleCount(), 3);
        // Selecting all again after moving the current row leaves all three rows selected,
        // whatever the move did to the selection.
        list.grid()->selectAll();
        list.grid()->setCurrentRowIndex(0);
        list.grid()->selectAll();
        // A Cancel answer deletes nothing; the following Ok deletes all three.
        prompt.queue(PromptAnswer::Cancel);
        list.tbDelRebateClick();
        QCOMPARE(rules(), qint64(3));
        prompt.queue(PromptAnswer::Ok);
        list.tbDelRebateClick();
        QCOMPARE(rules(), qint64(0));
        // Deletion writes one log row per rule, matched by its operation type and its remark
        // prefix.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE OperType = '删除' AND "
                             "Remark LIKE '编号为%'")),
                 qint64(3));
        QCOMPARE(list.ruleCount(), 0);
    }

    void theListExportsToXlsx() {
        RecordingPrompt prompt;
        TfrmRebate list;
        TfrmRebateAdd editor(dm, &list);
        editor.setKind(2);
        editor.pedtClient->setCurrentText(S("客户C"));
        editor.edtRebate->setText(S("0.85"));
        editor.edtRemark->setText(S("老客户"));
        editor.btnOkClick();
        QTemporaryDir folder;
        const QString path = folder.filePath(S("rules.xlsx"));
        QVERIFY(list.tbSaveToXlsClick(path));
        QProcess python;
        // Reads the saved file with python3 and openpyxl. openpyxl rows are 1-based, so ws[2] is
        // the first row under the header, and its cell values are printed joined by '|'.
        python.start(S("/usr/bin/python3"), {S("-c"),
                                             S("import openpyxl,sys\n"
                                               "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                               "print('|'.join(str(c.value) for c in ws[2]))"),
                                             path});
        // Waits up to 30 seconds for the reader to finish before its output is taken.
        QVERIFY(python.waitForFinished(30000));
        const QString row = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        // The row starts with the caption of the rule's kind and contains the client, the 0.85
        // rate and the remark.
        QVERIFY2(row.startsWith(S("客户折扣|")), qPrintable(row));
        QVERIFY2(row.contains(S("|客户C|")) && row.contains(S("|0.85|")) &&
                     row.contains(S("老客户")),
                 qPrintable(row));
    }
};

SALES_DB_TEST_MAIN(TestRebate)
#include "tst_rebate.moc"
