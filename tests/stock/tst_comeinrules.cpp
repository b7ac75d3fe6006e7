// The goods receipt's rules on both backends, without windows: what a save
// writes and refuses, the amounts with tax, a saved receipt's date change, the
// delete guards, audit, a failed header insert and hostile text.

#include "core/documents/DocumentController.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "stock/ComeInFixture.h"
#include "stock/StockBillRules.h"
#include "support/AccountSetCase.h"
#include "support/FailingTrigger.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

using namespace ComeInFixture;

// Checks the goods-receipt rules on a StockBillDocument driven by a DocumentController, with no
// window. resetRows rebuilds the tables and calls freshReceipt, so each slot starts with a new
// receipt in W1 dated today with its number already proposed. tidyUp releases the controller and
// then the document. save() runs the document's save action through the controller, and
// savedReceipt() replaces the document with a freshly saved one, returning its ComeInID, or an
// empty string when adding or saving fails.
class TestComeInRules : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    // Replaced together with the controller in freshReceipt, so savedReceipt always works on a new
    // pair.
    std::unique_ptr<StockBillDocument> doc;
    std::unique_ptr<DocumentController> controller;

    qint64 headers() { return count(dm, S("SELECT COUNT(*) FROM tabComeIn")); }
    qint64 stockLines() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 0"));
    }
    // The empty braces pass no options to saveAction, the same as the window slots do when they
    // run actions directly.
    bool save() { return controller->run(doc->saveAction(*controller, {})); }
    void freshReceipt() {
        doc = std::make_unique<StockBillDocument>(dm, ComeInBillKind());
        controller = std::make_unique<DocumentController>(dm);
        // PlaceID is set before clear, and addLine still accepts lines afterwards, so clear keeps
        // the warehouse.
        doc->header.PlaceID = W1;
        doc->clear(QDate::currentDate());
    }
    // A saved receipt of 10 P at 5 without tax.
    QString savedReceipt() {
        freshReceipt();
        // Short-circuiting means save is not tried when the line is refused. Either failure yields
        // an empty ID, which slots check with isEmpty.
        if (!doc->addLine(receiptLine(P, 10, "5")) || !save())
            return {};
        return doc->header.ComeInID;
    }
    // While on, the trigger makes every insert into tabComeIn fail. It must be turned off again or
    // later slots would fail too.
    void setInsertTrigger(bool on) {
        QVERIFY(TestTriggers::failOn(dm, S("tabComeIn"), S("INSERT"), on));
    }

    void resetRows() override {
        resetTables(dm);
        freshReceipt();
    }
    void tidyUp() override {
        controller.reset();
        doc.reset();
    }

private slots:
    void savedReceiptWritesHeaderLineBatchAndStock() {
        // The serial row with ID 2 holds 2, so the proposal ends in -0003, and the save stores 3.
        QCOMPARE(doc->header.ComeInNo, S("CG-") + today() + S("-0003"));
        QVERIFY(doc->addLine(receiptLine(P, 10, "5")));
        QVERIFY(save());
        QVERIFY(prompt->said(StockBillText::Saved));
        QVERIFY(!doc->isNew);

        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 2")), qint64(3));
        QCOMPARE(scalar(dm, S("SELECT ComeInNo FROM tabComeIn WHERE WinFlag = 0")).toString(),
                 S("CG-") + today() + S("-0003"));
        QCOMPARE(moneyOf(dm, S("SELECT PayNum FROM tabComeIn")), money("50"));
        // With no supplier or person chosen, SupplyID is stored as 1 and ManID as -1.
        QCOMPARE(scalar(dm, S("SELECT SupplyID FROM tabComeIn")).toString(), S("1"));
        QCOMPARE(scalar(dm, S("SELECT ManID FROM tabComeIn")).toString(), S("-1"));
        QCOMPARE(stockLines(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct")), money("10"));
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabStoreDuct")).toString(), S("-1"));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM TabStoreDuct")), money("5"));
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct")), money("50"));
        QCOMPARE(moneyOf(dm, S("SELECT Rebate FROM TabStoreDuct")), money("1"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct")).toString(), S("进货入库"));
        // The stock line's PID is the header's ComeInID, which links the line to its receipt.
        QCOMPARE(scalar(dm, S("SELECT PID FROM TabStoreDuct")).toString(), doc->header.ComeInID);
        QCOMPARE(scalar(dm, S("SELECT BatDate FROM TabStoreDuct")).toDate(), QDate(2025, 6, 30));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber - batrefNum FROM TabStoreDuct")), money("10"));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        // The reload hands back the stored lines, unchanged.
        QCOMPARE(doc->lines.rowCount(), qsizetype(1));
        QCOMPARE(doc->lines.row(0)->EditState, qint32(LineState::Loaded));
    }

    void taxIsCountedOnce() {
        // Ten at 5 is 50 of goods plus 0.17 tax of 8.5, giving 58.5 on the line and in the
        // document total.
        QVERIFY(doc->addLine(receiptLine(P, 10, "5", 0.17)));
        const StoreDuctRecord& line = *doc->lines.row(0);
        QCOMPARE(ComeInLineTax(line), money("8.5"));
        QCOMPARE(ComeInLineGoods(line), money("50"));
        QCOMPARE(line.TotMoney, money("58.5"));
        QCOMPARE(doc->total(), money("58.5"));
        QVERIFY(save());
        QCOMPARE(moneyOf(dm, S("SELECT PayNum FROM tabComeIn")), money("58.5"));
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct")), money("58.5"));
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct")), money("58.5"));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM TabStoreDuct")), money("5"));
        // The rate is stored as the fraction 0.17, not as the percentage the grid shows.
        QCOMPARE(moneyOf(dm, S("SELECT TaxRate FROM TabStoreDuct")), money("0.17"));
        // The editor gets the rate back as the fraction it gave.
        QCOMPARE(doc->lineOfRow(0).TaxRate, 0.17);
        QCOMPARE(doc->lineOfRow(0).Money, money("58.5"));
    }

    // A line of Q is added and the date changed on a saved receipt. The existing P line keeps
    // today's RecDate, and the new Q line gets the new date.
    void changedDateRewritesHeaderNotUnchangedLines() {
        const QString id = savedReceipt();
        QVERIFY(!id.isEmpty());
        QVERIFY(doc->addLine(receiptLine(Q, 2, "6")));
        doc->header.InDate = QDate(2024, 2, 3);
        prompt->clear();
        QVERIFY(save());
        QVERIFY(prompt->said(StockBillText::Saved));
        QCOMPARE(scalar(dm, S("SELECT InDate FROM tabComeIn")).toDate(), QDate(2024, 2, 3));
        QCOMPARE(scalar(dm, S("SELECT RecDate FROM TabStoreDuct WHERE DuctID = 10")).toDate(),
                 QDate::currentDate());
        QCOMPARE(scalar(dm, S("SELECT RecDate FROM TabStoreDuct WHERE DuctID = 11")).toDate(),
                 QDate(2024, 2, 3));
        // PayNum is 50 for P plus 2 x 6 = 12 for Q, giving 62.
        QCOMPARE(moneyOf(dm, S("SELECT PayNum FROM tabComeIn")), money("62"));
        QCOMPARE(headers(), qint64(1));
        // The serial row stays at 3, because re-saving a stored receipt draws no new number.
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 2")), qint64(3));
    }

    // The first save leaves FinFlag as loaded (both false), so it is not written and the external
    // value 1 survives. The second save differs from what was loaded, so it writes 0.
    void settledFlagWrittenOnlyWhenChangedHere() {
        QVERIFY(!savedReceipt().isEmpty());
        // Another user settles the receipt meanwhile.
        QVERIFY(dm.ExecSql(S("UPDATE tabComeIn SET FinFlag = 1")));
        doc->header.Remark = S("改");
        QVERIFY(save());
        QCOMPARE(count(dm, S("SELECT FinFlag FROM tabComeIn")), qint64(1));
        doc->header.FinFlag = false; // as loaded: settled; the user unticks it
        doc->loadedFinFlag = true;
        QVERIFY(save());
        QCOMPARE(count(dm, S("SELECT FinFlag FROM tabComeIn")), qint64(0));
    }

    void refusedSavesWriteNothing_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no lines") << "no lines" << StockBillText::NoLines;
        QTest::newRow("added and deleted again") << "deleted" << StockBillText::NoLines;
        QTest::newRow("no number") << "no number" << StockBillText::NoNumber;
        QTest::newRow("number of a goods-in bill") << "goods-in" << ComeInBillKind().duplicate;
    }
    // Each refused save returns false with the expected prompt and leaves the header count, the
    // stock lines and both serial rows untouched. Row 2 stays at 2, so no number is used up.
    void refusedSavesWriteNothing() {
        QFETCH(QString, refusal);
        QFETCH(QString, expected);
        if (refusal != QLatin1String("no lines"))
            QVERIFY(doc->addLine(receiptLine(P, 10, "5")));
        if (refusal == QLatin1String("deleted"))
            doc->deleteLine(0);
        if (refusal == QLatin1String("no number"))
            doc->header.ComeInNo = S("  ");
        // A WinFlag 4 row holding the proposed number is enough to refuse the save with the kind's
        // duplicate text.
        if (refusal == QLatin1String("goods-in"))
            QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, WinFlag) "
                                 "VALUES (9000, ?, 4)"),
                               {doc->header.ComeInNo}));
        const qint64 before = headers();
        const qint64 serial = count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 0"));
        QVERIFY(!save());
        QCOMPARE(prompt->lastText(), expected);
        QCOMPARE(headers(), before);
        QCOMPARE(stockLines(), qint64(0));
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 0")), serial);
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 2")), qint64(2));
    }

    void linesNeedAWarehouse() {
        doc->header.PlaceID.clear();
        // Without a warehouse addLine is refused and adds no record.
        QVERIFY(!doc->addLine(receiptLine(P, 1, "5")));
        QCOMPARE(prompt->lastText(), S("请选择退货仓库!"));
        QCOMPARE(doc->lines.recordCount(), qsizetype(0));
        doc->header.PlaceID = W1;
        QVERIFY(doc->addLine(receiptLine(P, 1, "5")));
        doc->header.PlaceID.clear();
        // Changing a line without a warehouse is refused too, and the quantity stays 1.
        QVERIFY(!doc->changeLine(0, receiptLine(P, 7, "5")));
        QCOMPARE(doc->lines.row(0)->Snumber, 1.0);
    }

    // One line is saved, one added, and the saved one deleted. The document then has one visible
    // row over two records, and the next save writes the result.
    void lineInterfaceCountsVisibleRows() {
        const QString id = savedReceipt();
        QVERIFY(doc->addLine(receiptLine(Q, 2, "6")));
        doc->deleteLine(0); // the stored line stays, marked deleted
        QCOMPARE(doc->lines.rowCount(), qsizetype(1));
        QCOMPARE(doc->lines.recordCount(), qsizetype(2));
        QCOMPARE(doc->findProduct(Q), 0);
        QCOMPARE(doc->findProduct(P), -1);
        tagComeInSub changed = doc->lineOfRow(0);
        QCOMPARE(changed.ProductID, Q);
        changed.Quantity = 3;
        changed.PriorNo = S("CD-1");
        QVERIFY(doc->changeLine(0, changed));
        // The Q line stays New after the change because it has not been saved yet. PriorNo is kept
        // as given.
        QCOMPARE(doc->lines.row(0)->EditState, qint32(LineState::New));
        QCOMPARE(doc->lines.row(0)->PriorNo, S("CD-1"));
        QVERIFY(save());
        QCOMPARE(stockLines(), qint64(1));
        QCOMPARE(stockOf(dm, W1, P), 0.0);
        QCOMPARE(stockOf(dm, W1, Q), 3.0);
    }

    // A batch counts as issued either when a sale row references it or when its batrefNum is not
    // zero.
    void issuedBatchStopsDeletes_data() {
        QTest::addColumn<bool>("audited");
        QTest::newRow("unaudited sale on the batch") << false;
        QTest::newRow("issued quantity booked") << true;
    }
    void issuedBatchStopsDeletes() {
        QFETCH(bool, audited);
        QVERIFY(!savedReceipt().isEmpty());
        const QString batch = scalar(dm, S("SELECT ID FROM TabStoreDuct")).toString();
        if (audited)
            QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 2")));
        else
            QVERIFY(
                !addStockRow(dm, 1, 10, "-2", "0", S("2024-03-02"), S("B1"), 1, batch.toLongLong())
                     .isEmpty());
        const QString issued = ComeInBillKind().issued;
        // Deleting the receipt is refused with the kind's issued text. So is deleting the line and
        // saving, and nothing is removed.
        QVERIFY(!controller->run(doc->deleteAction({})));
        QCOMPARE(prompt->lastText(), issued);
        doc->deleteLine(0);
        QVERIFY(!save());
        QCOMPARE(prompt->lastText(), issued);
        QCOMPARE(headers(), qint64(1));
        QCOMPARE(stockLines(), qint64(1));
    }

    // Two payment rows, one of 0 and one of 30, block the delete with the kind's paid text. Once
    // they are gone, the delete removes the header, the line and the stock.
    void paymentStopsDelete() {
        const QString id = savedReceipt();
        QVERIFY(dm.ExecSql(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, ?, 0)"),
                           {id.toLongLong()}));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (2, ?, 30)"),
                           {id.toLongLong()}));
        QVERIFY(!controller->run(doc->deleteAction({})));
        QCOMPARE(prompt->lastText(), ComeInBillKind().paid);
        QCOMPARE(headers(), qint64(1));
        QCOMPARE(stockLines(), qint64(1));

        QVERIFY(dm.ExecSql(S("DELETE FROM tabPaySub")));
        QVERIFY(controller->run(doc->deleteAction({})));
        QCOMPARE(headers(), qint64(0));
        QCOMPARE(stockLines(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 0.0);
    }

    // Auditing an unsaved receipt, withdrawing an unaudited one and auditing twice are each
    // refused with their own text. An audit stores the session user as AuditMan, and withdrawing
    // it clears AuditFlag.
    void auditAndWithdrawal() {
        const StockBillKind& kind = ComeInBillKind();
        QVERIFY(!controller->run(doc->auditAction(true, {})));
        QCOMPARE(prompt->lastText(), kind.notSaved);
        QVERIFY(!savedReceipt().isEmpty());
        QVERIFY(!controller->run(doc->auditAction(false, {})));
        QCOMPARE(prompt->lastText(), kind.notAudited);
        QVERIFY(controller->run(doc->auditAction(true, {})));
        QCOMPARE(prompt->lastText(), kind.audited);
        QVERIFY(doc->header.Audited);
        QCOMPARE(scalar(dm, S("SELECT AuditMan FROM tabComeIn")).toString(), S("admin"));
        QVERIFY(!controller->run(doc->auditAction(true, {})));
        QCOMPARE(prompt->lastText(), kind.alreadyAudited);
        QVERIFY(controller->run(doc->auditAction(false, {})));
        QCOMPARE(prompt->lastText(), kind.withdrawn);
        QCOMPARE(count(dm, S("SELECT AuditFlag FROM tabComeIn")), qint64(0));
    }

    void failedHeaderInsertWritesNothing_data() {
        QTest::addColumn<bool>("byTrigger");
        QTest::newRow("the database refuses the row") << true;
        // Another unique key than the number: no "number taken" for it.
        QTest::newRow("another row holds the drawn serial") << false;
    }
    // In the second row, another tabComeIn row takes the ID one above serial row 0, which is the
    // ID the save will draw. Both causes must end in the generic failure text, not the
    // duplicate-number text.
    void failedHeaderInsertWritesNothing() {
        QFETCH(bool, byTrigger);
        if (byTrigger)
            setInsertTrigger(true);
        else
            QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, WinFlag) VALUES (?, "
                                 "'OTHER', 4)"),
                               {count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 0")) + 1}));
        const qint64 before = headers();
        QVERIFY(doc->addLine(receiptLine(P, 10, "5")));
        const bool saved = save();
        // The trigger is turned off before any check, so a failed check cannot leave it on for
        // later slots.
        if (byTrigger)
            setInsertTrigger(false);
        QVERIFY(!saved);
        QCOMPARE(prompt->lastText(), StockBillText::Failed);
        QCOMPARE(headers(), before);
        QCOMPARE(stockLines(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 0.0);
        // The document stays new and nothing is written, so the same receipt can be saved again.
        QVERIFY(doc->isNew);
    }

    void hostileTextStoredVerbatim() {
        // The text is 19 characters plus 220 x's, 239 in all, so left(255) is the whole string.
        const QString hostile = S("a'b\"c -- 100% \\ 中文 ") + QString(220, QLatin1Char('x'));
        QVERIFY(doc->addLine(receiptLine(P, 1, "5")));
        doc->header.Contract = hostile.left(255);
        doc->header.Remark = hostile.left(255);
        QVERIFY(save());
        QCOMPARE(scalar(dm, S("SELECT Contract FROM tabComeIn")).toString(), hostile.left(255));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabComeIn")).toString(), hostile.left(255));
        QCOMPARE(doc->header.Contract, hostile.left(255));
    }

    // Receipts first, second and third are saved with an RK-X row of kind 4 between them, and
    // second is then struck. Paging and loading by number must skip both.
    void pagingSkipsOtherKindsAndReversed() {
        const QString first = savedReceipt();
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, WinFlag, StrikeFlag) "
                             "VALUES (?, 'RK-X', 4, 0)"),
                           {first.toLongLong() + 1000}));
        const QString second = savedReceipt();
        const QString third = savedReceipt();
        QVERIFY(dm.ExecSql(S("UPDATE tabComeIn SET StrikeFlag = 1 WHERE ComeInID = ?"),
                           {second.toLongLong()}));
        // Paging back from third skips the struck second and lands on first.
        QVERIFY(doc->load(StockBillFind::Prior, third));
        QCOMPARE(doc->header.ComeInID, first);
        // Nothing precedes first, so the load fails and the document keeps first.
        QVERIFY(!doc->load(StockBillFind::Prior, first));
        QCOMPARE(doc->header.ComeInID, first);
        QVERIFY(doc->load(StockBillFind::Next, first));
        QCOMPARE(doc->header.ComeInID, third);
        // RK-X belongs to another kind, so loading it by number fails.
        QVERIFY(!doc->load(StockBillFind::ByNo, S("RK-X")));
        // largestId reports first + 1001, one above the ID given to the other-kind row.
        QCOMPARE(doc->largestId().toLongLong(), first.toLongLong() + 1001);
    }
};

// Builds the test's main function around this class.
SALES_DB_TEST_MAIN(TestComeInRules)
#include "tst_comeinrules.moc"
