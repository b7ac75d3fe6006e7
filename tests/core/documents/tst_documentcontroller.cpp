// The document frame without widgets: each action one transaction, counters
// drawn outside it, the save question and change detection, paging at the
// ends, and the edit states of the line list.

#include "core/documents/DocumentController.h"
#include "core/documents/DocumentLineList.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerFixture.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

using namespace LedgerFixture;

namespace {

using TestRows::S;

// A minimal line for `DocumentLineList`, which reads and sets `EditState`. It defaults to Loaded,
// as if the line were read from the store.
struct Line {
    QString name;
    qint32 EditState = LineState::Loaded;
};

} // namespace

// Runs against a real schema database with no widgets. `init` empties tabSales before each test.
// `rows` counts only SaleID 500 and above, the ids these tests insert.
class TestDocumentController : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    qint64 rows() { return count(dm, S("SELECT COUNT(*) FROM tabSales WHERE SaleID >= 500")); }
    // A repeated id fails on the duplicate key, which is how a write is made to fail partway
    // through.
    bool insert(int id) {
        return dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO) VALUES (?, ?)"),
                          {id, S("T%1").arg(id)});
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    void init() { QVERIFY(dm.ExecSql(S("DELETE FROM tabSales"))); }

    // `prepare` draws a document number, which advances counter 0 outside the transaction. The
    // third insert repeats 500, so the write fails after two inserts have succeeded. Both are
    // rolled back, `done` is never called, and the generic failure text is shown.
    void aFailedWriteRollsBackEveryStatementButNotTheCounters() {
        RecordingPrompt prompt;
        DocumentController controller(dm);
        const qint64 before = ReadCounter(dm, 0);
        DocumentAction action;
        action.prepare = [this] { return !GetWholeNo(dm).isEmpty(); };
        // The second statement fails: a duplicate key of the first.
        action.write = [this] { return insert(500) && insert(501) && insert(500); };
        bool done = false;
        action.done = [&done] { done = true; };
        action.successText = S("好了");
        QVERIFY(!controller.run(action));
        QCOMPARE(rows(), qint64(0));
        QVERIFY(!done);
        QCOMPARE(prompt.texts(), QStringList{S("数据保存失败!")});
        // The serial was drawn before the transaction and stays used.
        QCOMPARE(ReadCounter(dm, 0), before + 1);
        // Depth 0 shows `run` closed its transaction even on failure, so the next run can open a
        // new one.
        QCOMPARE(dm.acnDB.transactionDepth(), 0);

        // The connection is usable again and a good write commits whole.
        prompt.clear();
        action.write = [this] { return insert(500) && insert(501); };
        QVERIFY(controller.run(action));
        QVERIFY(done);
        QCOMPARE(rows(), qint64(2));
        QCOMPARE(prompt.texts(), QStringList{S("好了")});
    }

    // Text a step sets before failing replaces the generic message. A refusing `check` stops
    // before `prepare`, so no counter is drawn and nothing is written.
    void aStepSaysWhyAndARefusedCheckWritesNothing() {
        RecordingPrompt prompt;
        DocumentController controller(dm);
        DocumentAction action;
        action.write = [this, &controller] {
            controller.setFailureText(S("已有相同销售单号, 请重新输入销售单号。"));
            return insert(502) && false;
        };
        QVERIFY(!controller.run(action));
        QCOMPARE(prompt.texts(), QStringList{S("已有相同销售单号, 请重新输入销售单号。")});
        QCOMPARE(rows(), qint64(0));

        bool prepared = false;
        action.check = [] { return false; };
        action.prepare = [&prepared] { return prepared = true; };
        QVERIFY(!controller.run(action));
        QVERIFY(!prepared);
    }

    // An audited document reaches `write` neither through save nor through delete. Set back to
    // Saved, save runs `write` exactly once.
    void auditedDocumentsRefuseSaveAndDelete() {
        RecordingPrompt prompt;
        DocumentController controller(dm);
        int writes = 0;
        DocumentAction action;
        action.write = [&writes] { return ++writes > 0; };
        controller.setSaveAction(action);
        controller.setDeleteAction(action);
        controller.setState(DocumentState::Audited);
        QVERIFY(!controller.canEdit());
        QVERIFY(!controller.save());
        QVERIFY(!controller.deleteDocument());
        QCOMPARE(writes, 0);
        controller.setState(DocumentState::Saved);
        QVERIFY(controller.save());
        QCOMPARE(writes, 1);
    }

    // The question is asked only when a new or saved bill has changed. A new bill compares its
    // lines only, not its header, and an audited one is never asked. Yes with a working save goes
    // on, and No goes on without saving. Cancel stops, and so does Yes with a failing save.
    void saveQuestion_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("changeHeader");
        QTest::addColumn<bool>("changeRows");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveSucceeds");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("goesOn");
        const int New = int(DocumentState::New), Saved = int(DocumentState::Saved),
                  Audited = int(DocumentState::Audited);
        const int Yes = int(PromptAnswer::Yes), No = int(PromptAnswer::No),
                  Cancel = int(PromptAnswer::Cancel);
        QTest::newRow("unchanged") << Saved << false << false << Yes << true << false << true;
        QTest::newRow("new bill: header not compared")
            << New << true << false << Yes << true << false << true;
        QTest::newRow("new bill: a line") << New << false << true << No << true << true << true;
        QTest::newRow("saved bill: header")
            << Saved << true << false << Cancel << true << true << false;
        QTest::newRow("Yes and the save works")
            << Saved << false << true << Yes << true << true << true;
        QTest::newRow("Yes and the save fails")
            << Saved << false << true << Yes << false << true << false;
        QTest::newRow("audited: never asked")
            << Audited << true << true << Cancel << true << false << true;
    }
    void saveQuestion() {
        QFETCH(int, state);
        QFETCH(bool, changeHeader);
        QFETCH(bool, changeRows);
        QFETCH(int, answer);
        QFETCH(bool, saveSucceeds);
        QFETCH(bool, asked);
        QFETCH(bool, goesOn);
        RecordingPrompt prompt;
        prompt.queue(PromptAnswer(answer));
        DocumentController controller(dm);
        controller.setSaveQuestion(S("单据发生变化，是否保存？"));
        // The source returns the current `shown`, so edits made after `takeSnapshot` are what
        // `askSaveChanges` compares against the snapshot.
        DocumentSnapshot shown{{S("客户A")}, {{S("P1"), S("2")}}};
        controller.setSnapshotSource([&shown] { return shown; });
        controller.setState(DocumentState(state));
        controller.takeSnapshot();
        DocumentAction save;
        save.write = [saveSucceeds] { return saveSucceeds; };
        controller.setSaveAction(save);
        if (changeHeader)
            shown.header = {S("客户B")};
        if (changeRows)
            shown.rows.append({S("P2"), S("1")});
        QCOMPARE(controller.askSaveChanges(), goesOn);
        QCOMPARE(prompt.said(S("单据发生变化，是否保存？")), asked);
    }

    // The loader refuses any step past 0 or 2, starting from 1. Tracing it: -1 moves to 0 and both
    // ways stay open. Another -1 is refused and closes Prior. Two +1 steps reach 2, reopening
    // Prior. The next +1 is refused and closes Next.
    void pagingClosesTheWayAtEitherEnd() {
        DocumentController controller(dm);
        int position = 1;
        controller.setPagingLoader([&position](int direction) {
            const int next = position + direction;
            if (next < 0 || next > 2)
                return false;
            position = next;
            return true;
        });
        QVERIFY(controller.showPriorNext(-1));
        QVERIFY(controller.canPrior() && controller.canNext());
        QVERIFY(!controller.showPriorNext(-1));
        QVERIFY(!controller.canPrior());
        QVERIFY(controller.canNext());
        QVERIFY(controller.showPriorNext(1));
        QVERIFY(controller.showPriorNext(1));
        QVERIFY(!controller.showPriorNext(1));
        QVERIFY(controller.canPrior());
        QVERIFY(!controller.canNext());
        QCOMPARE(position, 2);
    }

    // Removing a Loaded record keeps it in `records` for the save to delete but hides it from the
    // rows, so row 0 maps to record 1. Changing a Loaded line marks it Changed, while a New line
    // stays New. Removing a New line drops it at once. An out-of-range row is refused.
    void lineListRowsSkipDeletedLines() {
        DocumentLineList<Line> list;
        list.assign({{S("a"), LineState::Loaded}, {S("b"), LineState::Loaded}});
        list.append({S("c")});
        QCOMPARE(list.rowCount(), 3);
        QVERIFY(list.remove(0)); // stored: kept for the save to delete
        QCOMPARE(list.recordCount(), 3);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.indexOfRow(0), 1);
        QCOMPARE(list.row(1)->name, S("c"));
        QVERIFY(list.change(0, {S("b2")}));
        QCOMPARE(list.records().at(1).EditState, LineState::Changed);
        QVERIFY(list.change(1, {S("c2")}));
        QCOMPARE(list.records().at(2).EditState, LineState::New);
        QVERIFY(list.remove(1)); // new: gone at once
        QCOMPARE(list.recordCount(), 2);
        QVERIFY(list.hasRecords());
        QCOMPARE(list.indexOfRow(1), -1);
        QVERIFY(!list.remove(5));
        QVERIFY(!list.change(-1, {}));
    }
};

SALES_DB_TEST_MAIN(TestDocumentController)
#include "tst_documentcontroller.moc"
