// The purchase return's rules on both backends, without windows: the
// warehouse stock check, what a save writes (outgoing lines, the refund into
// an account or kept as the supplier's balance), drawing a goods receipt,
// audit of the batch quantities, delete, a failed write and a number another
// user saved first.

#include "core/documents/DocumentController.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "stock/ComeInBackRules.h"
#include "stock/ComeInFixture.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

using namespace ComeInFixture;

namespace {

// The supplier every return is made out to; the balance checks read AccountRec of client 20.
const QString Supplier = QStringLiteral("20");

} // namespace

// Works on ComeInBackDocument through a DocumentController with no window. freshReturn builds both
// anew for every test after resetRows has stocked 4 of P in W1.
class TestComeInBackRules : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    std::unique_ptr<ComeInBackDocument> doc;
    std::unique_ptr<DocumentController> controller;
    // ID of the stock row holding the 4 of P in W1; lines of P are expected to issue from it.
    QString batch;
    QStringList listed; // what the stock check's dialog listed

    qint64 headers() { return count(dm, S("SELECT COUNT(*) FROM tabComeInBack")); }
    qint64 returnLines() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 2"));
    }
    qint64 moneyRows() { return count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WinFlag = 2")); }
    qint64 balanceRows() { return count(dm, S("SELECT COUNT(*) FROM tabRemain")); }
    // Runs the document's save action through the controller, which returns whether the save went
    // through.
    bool save() { return controller->run(doc->saveAction(*controller, {})); }
    // A return dated today, from W1 (主仓库) to supplier 20, refunded into bank 1. The place name is
    // set by hand because it appears in the shortage and delete messages.
    void freshReturn() {
        doc = std::make_unique<ComeInBackDocument>(dm);
        controller = std::make_unique<DocumentController>(dm);
        doc->clear(QDate::currentDate());
        doc->header.PlaceID = W1;
        doc->PlaceName = S("主仓库");
        doc->header.SupplyID = Supplier;
        doc->BankID = S("1");
    }
    // Goods of the product received into the warehouse as a receipt line: its ID.
    QString stockIn(const QString& product, double quantity, const QString& place = W1) {
        StoreDuctRecord r = line(place, product, quantity);
        r.Uprice = money("10");
        r.CostPrice = money("10");
        r.costMoney = money("10").times(quantity);
        r.TotMoney = r.costMoney;
        // Each product gets its own batch name, B- plus the product.
        r.cBatch = S("B-") + product;
        r.BatDate = S("2025-06-30");
        return WriteStoreDucts(dm, {r}) ? lastStockRowId(dm) : QString();
    }

    // The interceptor rejects every dialog and only records a sale prompt's lines. A refused save
    // therefore leaves its shortage list in listed.
    void resetRows() override {
        resetTables(dm);
        QVERIFY(resetReturnRows(dm));
        batch = stockIn(P, 4);
        QVERIFY(!batch.isEmpty());
        listed.clear();
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            if (auto* box = qobject_cast<TfrmSalePrompt*>(&dialog))
                listed = box->infoLines();
            return int(QDialog::Rejected);
        });
        freshReturn();
    }

private slots:
    // Shortages add up down the lines: with 3 then 2 of P against 4, the first line leaves 1, so
    // only Line1 is listed with -2.000. 3 + 1 uses exactly the 4 in stock, so nothing is listed. Q
    // was never stocked in W1, which gives the other message.
    void stockCheck_data() {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one line above the stock")
            << QList<double>{5} << P
            << QStringList{S("Line0: 商品[产品P] 在仓库[主仓库]中只剩:4.000 不够出 -5.000")};
        QTest::newRow("two lines together above it")
            << QList<double>{3, 2} << P
            << QStringList{S("Line1: 商品[产品P] 在仓库[主仓库]中只剩:1.000 不够出 -2.000")};
        QTest::newRow("never stocked there")
            << QList<double>{1} << Q << QStringList{S("Line0:主仓库中没有商品 产品Q")};
        QTest::newRow("within the stock") << QList<double>{3, 1} << P << QStringList();
    }
    void stockCheck() {
        QFETCH(QList<double>, quantities);
        QFETCH(QString, product);
        QFETCH(QStringList, expected);
        for (double quantity : quantities) {
            tagComeInSub l = receiptLine(product, quantity, "10");
            l.ProductName = product == P ? S("产品P") : S("产品Q");
            QVERIFY(doc->addLine(l));
        }
        // stockShortages gives the same list the save shows in its dialog. The save, and with it
        // the header, happens only when that list is empty.
        QCOMPARE(doc->stockShortages(), expected);
        QCOMPARE(save(), expected.isEmpty());
        QCOMPARE(listed, expected);
        QCOMPARE(headers(), expected.isEmpty() ? qint64(1) : qint64(0));
    }

    // 3 of P at 10 stores a header of -30, one line of -3 costing -30 with no rebate, and a cash
    // row of +30 naming the bill number. Stock in W1 drops from 4 to 1.
    void savedReturnWritesOutgoingLinesAndTheRefund() {
        QVERIFY(doc->addLine(receiptLine(P, 3, "10")));
        // The line issues from the warehouse's batch.
        QCOMPARE(doc->lines.row(0)->batrefID, batch);
        QVERIFY(save());
        const QString number = S("JT-") + today() + S("-0003");
        QCOMPARE(scalar(dm, S("SELECT ComeInBackNo FROM tabComeInBack")).toString(), number);
        QCOMPARE(scalar(dm, S("SELECT WinFlag FROM tabComeInBack")).toInt(), 2);
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabComeInBack")), money("-30"));
        QCOMPARE(returnLines(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 2")), money("-3"));
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct WHERE WinFlag = 2")),
                 money("-30"));
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct WHERE WinFlag = 2")),
                 money("-30"));
        QCOMPARE(moneyOf(dm, S("SELECT Rebate FROM TabStoreDuct WHERE WinFlag = 2")), Money());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 2")).toString(),
                 S("进货退货"));
        QCOMPARE(stockOf(dm, W1, P), 1.0);
        QCOMPARE(moneyRows(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney WHERE WinFlag = 2")), money("30"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabMoney WHERE WinFlag = 2")).toString(),
                 S("进货退货单[") + number + S("]收入"));
        QCOMPARE(scalar(dm, S("SELECT BankID FROM TabMoney WHERE WinFlag = 2")).toInt(), 1);
        QCOMPARE(balanceRows(), qint64(0));

        // Kept with the supplier: one balance row, no cash row, however often saved.
        doc->header.FinFlag = true;
        QVERIFY(save());
        QVERIFY(save());
        QCOMPARE(balanceRows(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain")), money("30"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabRemain")).toString(),
                 S("采购退货单[") + number + S("]收入"));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 20")), money("30"));
        QCOMPARE(moneyRows(), qint64(0));
        // The stock it took out counts as there when it is saved again.
        QCOMPARE(doc->stockShortages(), QStringList());

        // Clearing the flag again removes the balance row, puts AccountRec back to zero and
        // restores the cash row.
        doc->header.FinFlag = false;
        QVERIFY(save());
        QCOMPARE(balanceRows(), qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 20")), Money());
        QCOMPARE(moneyRows(), qint64(1));

        doc->header.FinFlag = true;
        QVERIFY(save());
        // Deleting a return kept as balance removes its header, lines, cash and balance rows,
        // clears AccountRec, and gives the 3 back to W1's stock of 4.
        QVERIFY(controller->run(doc->deleteAction({})));
        QCOMPARE(headers(), qint64(0));
        QCOMPARE(returnLines(), qint64(0));
        QCOMPARE(moneyRows(), qint64(0));
        QCOMPARE(balanceRows(), qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 20")), Money());
        QCOMPARE(stockOf(dm, W1, P), 4.0);
    }

    // Each fault should refuse the save with its own message and write no line or cash row. For
    // the other-user case the single header counted afterwards is the one the other connection
    // wrote.
    void refusals_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("no lines") << "no lines" << ComeInBackText::NoLines;
        QTest::newRow("no number") << "no number" << ComeInBackText::NoNumber;
        QTest::newRow("no account") << "no account" << S("退款帐户:不能为空!");
        QTest::newRow("no warehouse") << "no warehouse" << ComeInBackText::NoPlaceToSave;
        QTest::newRow("number saved by another user") << "other" << ComeInBackText::Duplicate;
    }
    void refusals() {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        if (fault != S("no lines"))
            QVERIFY(doc->addLine(receiptLine(P, 1, "10")));
        if (fault == S("no number"))
            doc->header.ComeInNo.clear();
        if (fault == S("no account"))
            doc->BankID.clear();
        if (fault == S("no warehouse"))
            doc->header.PlaceID.clear();
        if (fault == S("other")) {
            // A second connection with the same parameters writes a header with this return's
            // number before the save runs.
            TdmPublic other;
            QVERIFY(other.acnDB.open(db.params()));
            QVERIFY(other.ExecSql(
                S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo) VALUES (901, ?)"),
                {doc->header.ComeInNo}));
            other.CloseMain();
        }
        QVERIFY(!save());
        QVERIFY2(prompt->said(said), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(returnLines(), qint64(0));
        QCOMPARE(moneyRows(), qint64(0));
        QCOMPARE(headers(), fault == S("other") ? qint64(1) : qint64(0));
    }

    void failedWriteLeavesNothing() {
        // A trigger on each backend aborts any insert of a WinFlag 2 stock line. The save thus
        // fails after the header is written, and that header must be rolled back.
        const bool pg = TestDatabase::backendUnderTest() == Backend::PostgreSQL;
        if (pg) {
            QVERIFY(dm.ExecSql(S("CREATE OR REPLACE FUNCTION fail_back() RETURNS trigger AS $$ "
                                 "BEGIN IF NEW.WinFlag = 2 THEN RAISE EXCEPTION 'forced'; END IF; "
                                 "RETURN NEW; END $$ LANGUAGE plpgsql")));
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER fail_back BEFORE INSERT ON TabStoreDuct FOR "
                                 "EACH ROW EXECUTE FUNCTION fail_back()")));
        } else {
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER fail_back BEFORE INSERT ON TabStoreDuct WHEN "
                                 "NEW.WinFlag = 2 BEGIN SELECT RAISE(ABORT, 'forced'); END")));
        }
        QVERIFY(doc->addLine(receiptLine(P, 3, "10")));
        doc->header.FinFlag = true;
        const bool saved = save();
        // The trigger is dropped before any check of the result, so a failing check cannot leave
        // it in place for later tests.
        QVERIFY(dm.ExecSql(pg ? S("DROP TRIGGER fail_back ON TabStoreDuct")
                              : S("DROP TRIGGER fail_back")));
        QVERIFY(!saved);
        QVERIFY(prompt->said(ComeInBackText::Failed));
        QCOMPARE(headers(), qint64(0));
        QCOMPARE(balanceRows(), qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 20")), Money());
        QCOMPARE(stockOf(dm, W1, P), 4.0);
        // After the failure the document is still new, so the next save writes it in full and
        // succeeds.
        QVERIFY(doc->isNew);
        QVERIFY(save());
        QCOMPARE(headers(), qint64(1));
    }

    // Drawing the receipt replaces a saved W1 return's lines and moves the return to warehouse 2.
    // Cutting the line to 3 leaves W1 back at 4 and warehouse 2 at 5 − 3 = 2.
    void drawnReceiptIssuesFromItsBatches() {
        // A goods receipt into warehouse 2 of 5 P.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                             "PlaceID, WinFlag, StrikeFlag) VALUES (600, 'CG-1', ?, 20, 2, 0, 0)"),
                           {QDate::currentDate()}));
        StoreDuctRecord received = line(S("2"), P, 5, S("0"), S("600"));
        received.Pid = S("600");
        received.BillNO = S("CG-1");
        QVERIFY(WriteStoreDucts(dm, {received}));
        // This local name hides the fixture's receiptLine function, hence the qualified call on
        // the next lines.
        const QString receiptLine = lastStockRowId(dm);

        // A stored return in W1 is replaced by the receipt's lines.
        QVERIFY(doc->addLine(ComeInFixture::receiptLine(P, 1, "10")));
        QVERIFY(save());
        // The first draw returns the receipt's warehouse. Drawing the same receipt again returns
        // an empty string and still leaves one line.
        QCOMPARE(doc->drawReceipt(S("600"), S("CG-1")), S("2"));
        QCOMPARE(doc->drawReceipt(S("600"), S("CG-1")), QString());
        QCOMPARE(doc->lines.rowCount(), 1);
        const StoreDuctRecord drawn = *doc->lines.row(0);
        QCOMPARE(drawn.Snumber, -5.0);
        QCOMPARE(drawn.PriorSubID, receiptLine);
        QCOMPARE(drawn.batrefID, receiptLine);
        QCOMPARE(drawn.PriorNo, S("CG-1"));
        doc->header.PlaceID = S("2");
        doc->PlaceName = S("W2");
        tagComeInSub three = doc->lineOfRow(0);
        three.Quantity = 3;
        // The amount is worked out again for quantity 3 so the changed line stays consistent.
        three.Money = ComeInLineAmount(three.Price, 3, three.TaxRate);
        QVERIFY(doc->changeLine(0, three));
        QVERIFY(save());
        QCOMPARE(returnLines(), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT PlaceID FROM TabStoreDuct WHERE WinFlag = 2")).toInt(), 2);
        QCOMPARE(stockOf(dm, W1, P), 4.0);
        QCOMPARE(stockOf(dm, S("2"), P), 2.0);

        // Audit records the 3 issued in batrefNum of the receipt's stock row. A second audit is
        // refused and so is delete while audited; withdrawing the audit clears batrefNum.
        QVERIFY(controller->run(doc->auditAction(true, {})));
        QVERIFY(prompt->said(ComeInBackText::Audited));
        QCOMPARE(moneyOf(dm, S("SELECT batrefNum FROM TabStoreDuct WHERE ID = ?"),
                         {receiptLine.toLongLong()}),
                 money("3"));
        QVERIFY(!controller->run(doc->auditAction(true, {})));
        QVERIFY(prompt->said(ComeInBackText::AlreadyAudited));
        QVERIFY(!controller->run(doc->deleteAction({})));
        QVERIFY(controller->run(doc->auditAction(false, {})));
        QVERIFY(prompt->said(ComeInBackText::Withdrawn));
        QCOMPARE(moneyOf(dm, S("SELECT batrefNum FROM TabStoreDuct WHERE ID = ?"),
                         {receiptLine.toLongLong()}),
                 Money());
    }

    // Quotes, SQL comment marks, LIKE wildcards, backslashes and 255 Chinese characters must be
    // read back exactly as written.
    void hostileTextIsStoredVerbatim_data() {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("remark");
        QTest::newRow("quotes and comment") << S("O'Brien \"x\" -- 1") << S("a'; DROP TABLE x; --");
        QTest::newRow("percent and backslash") << S("100% \\n \\") << S("_%\\'");
        QTest::newRow("chinese and 255 characters")
            << S("票号（乙）") << QString(255, QChar(0x9000));
    }
    void hostileTextIsStoredVerbatim() {
        QFETCH(QString, ticket);
        QFETCH(QString, remark);
        QVERIFY(doc->addLine(receiptLine(P, 1, "10")));
        doc->header.Contract = ticket;
        doc->header.Remark = remark;
        QVERIFY(save());
        QCOMPARE(scalar(dm, S("SELECT ContractNo FROM tabComeInBack")).toString(), ticket);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabComeInBack")).toString(), remark);
    }

    // Return B (102) is reversed, so Prior from 200 lands on C (103), and Prior from C skips B to
    // reach A (101). There is none before A, yet ByNo still finds B.
    void pagingSkipsReversedReturns() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, StrikeFlag) "
                             "VALUES (101, 'A', 0), (102, 'B', 1), (103, 'C', 0)")));
        QVERIFY(doc->load(StockBillFind::Prior, S("200")));
        QCOMPARE(doc->header.ComeInNo, S("C"));
        QVERIFY(doc->load(StockBillFind::Prior, doc->header.ComeInID));
        QCOMPARE(doc->header.ComeInNo, S("A"));
        QVERIFY(!doc->load(StockBillFind::Prior, doc->header.ComeInID));
        QVERIFY(doc->load(StockBillFind::ByNo, S("B")));
    }
};

SALES_DB_TEST_MAIN(TestComeInBackRules)
#include "tst_comeinbackrules.moc"
