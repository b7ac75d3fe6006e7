// Sales and purchase returns against the ledger on both backends, without
// windows: a sold line never takes back more than was sold (waiting returns
// claim their part at save, the audit checks again inside its transaction,
// also against a second clerk), a stock count's book counts only what
// waiting returns may still give back, a return's own batch in use keeps its
// return, and a reversed return gives its quantity back to the lines it was
// drawn from.

#include "core/documents/DocumentController.h"
#include "core/documents/StockDocumentLines.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/StrikeRules.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBillFixture.h"
#include "stock/CheckBillRules.h"
#include "stock/ComeInBackRules.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <future>
#include <thread>

using namespace SaleBillFixture;

namespace {

const QString W2 = QStringLiteral("2");
const QString Reversed = QStringLiteral("此记录已经红字反冲！");

// "第1行: 销售单XS-…销售商品[产品P] 只有:a 不能退 b", as the check lists it.
QString tooMuch(const QString& saleNo, const char* left, const char* asked) {
    return S("第1行: 销售单") + saleNo + S("销售商品[产品P] 只有:") + S(left) + S(" 不能退 ") +
           S(asked);
}

} // namespace

class TestSaleReturnLedger : public AccountSetCase {
    Q_OBJECT
    int serial = 900000; // document serials of the rows written here, far from the counters'
    QStringList listed;  // what the last return check listed

    QString nextSerial() { return QString::number(++serial); }

    // An audited goods receipt of `quantity` P into the warehouse: its batch row.
    QString stockIn(const QString& place, double quantity) {
        const QString id = nextSerial();
        if (!dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PlaceID, "
                          "WholeNo, AuditFlag, WinFlag) VALUES (?, ?, ?, 1, ?, ?, 1, 0)"),
                        {id.toLongLong(), QString(S("JH-") + id), QDate::currentDate(),
                         place.toLongLong(), id.toLongLong()}))
            return {};
        StoreDuctRecord r = line(place, P, quantity, S("0"), id);
        r.Pid = id;
        r.BillNO = S("JH-") + id;
        r.cBatch = S("B") + id;
        r.BatDate = S("2025-06-30");
        return WriteStoreDucts(dm, {r}) ? lastStockRowId(dm) : QString();
    }
    // A sales bill of `quantity` P at 10 drawn on the batch, audited or
    // waiting: its line's ID; `number` gets the bill's number.
    QString sell(const QString& place, const QString& batch, double quantity, bool audited,
                 QString* number = nullptr) {
        const QString id = nextSerial();
        const QString no = S("XS-") + id;
        if (number)
            *number = no;
        if (!dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, "
                          "FinFlag, SaleFlag, StrikeFlag, PlaceID, WholeNo, AuditFlag) "
                          "VALUES (?, ?, ?, 10, ?, 0, 0, 0, ?, ?, ?)"),
                        {id.toLongLong(), no, QDate::currentDate(),
                         Money::fromInt(10).times(quantity).toVariant(), place.toLongLong(),
                         id.toLongLong(), audited ? 1 : 0}))
            return {};
        StoreDuctRecord r = line(place, P, -quantity, S("1"), id);
        r.Pid = id;
        r.Remark = S("销售出货");
        r.Uprice = money("10");
        r.TotMoney = Money::fromInt(-10).times(quantity);
        r.costMoney = Money::fromInt(-5).times(quantity);
        r.BillNO = no;
        r.batrefID = batch;
        if (!WriteStoreDucts(dm, {r}))
            return {};
        const QString row = lastStockRowId(dm);
        r.ID = row;
        return !audited || AddBatchRefNums(dm, {r}, 1) ? row : QString();
    }
    // A waiting requisition (kind 8) or count shortage (kind -5) of the
    // batch's goods in the warehouse.
    bool drawWaiting(int kind, const QString& place, const QString& batch, double quantity) {
        const QString id = nextSerial();
        const bool header =
            kind == 8 ? dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, PlaceID, "
                                     "WholeNo, AuditFlag, WinFlag) VALUES (?, ?, ?, ?, ?, 0, 8)"),
                                   {id.toLongLong(), QString(S("LL-") + id), QDate::currentDate(),
                                    place.toLongLong(), id.toLongLong()})
                      : dm.ExecSql(S("INSERT INTO tabCheck (ChkNo, ChkDate, PlaceID, WholeNo, "
                                     "AuditFlag) VALUES (?, ?, ?, ?, 0)"),
                                   {QString(S("PD-") + id), QDate::currentDate(),
                                    place.toLongLong(), id.toLongLong()});
        StoreDuctRecord r = line(place, P, -quantity, QString::number(kind), id);
        r.Pid = id;
        r.Remark = kind == 8 ? S("领料出库") : S("商品盘亏");
        r.BillNO = id;
        r.batrefID = batch;
        return header && InsertStoreDucts(dm, {r});
    }

    std::unique_ptr<SaleBackDocument> newReturn(const QString& place) {
        auto doc = std::make_unique<SaleBackDocument>(dm);
        doc->clear(QDate::currentDate());
        doc->header.ClientID = C;
        doc->header.PlaceID = place;
        doc->header.BankID = S("1");
        return doc;
    }
    static StoreDuctRecord returnLine(const QString& soldLine, const QString& saleNo,
                                      double quantity) {
        StoreDuctRecord r = line(W1, P, quantity, S("3"));
        r.ProductName = S("产品P");
        r.Uprice = money("10");
        r.TotMoney = Money::fromInt(10).times(quantity);
        r.costMoney = Money::fromInt(5).times(quantity);
        r.PriorSubID = soldLine;
        r.batrefID = soldLine;
        r.PriorNo = saleNo;
        return r;
    }
    // Saves the return; `checked` runs the return check as the window does
    // (what it lists goes to `listed`), else the save goes as if the check
    // had passed (a second clerk's save checked before the first wrote).
    bool save(SaleBackDocument& doc, bool checked = true) {
        DocumentController controller(dm);
        listed.clear();
        auto verify = [this, &doc] {
            QString refusal;
            const QList<SaleBackCheckLine> found = doc.checkLines(&refusal);
            for (const SaleBackCheckLine& l : found)
                listed << l.text;
            return refusal.isEmpty() && found.isEmpty();
        };
        return controller.run(doc.saveAction(
            controller, checked ? std::function<bool()>(verify) : std::function<bool()>(), {}));
    }
    std::unique_ptr<SaleBackDocument> savedReturn(const QString& place, const QString& soldLine,
                                                  const QString& saleNo, double quantity,
                                                  bool checked = true) {
        auto doc = newReturn(place);
        doc->lines.append(returnLine(soldLine, saleNo, quantity));
        return save(*doc, checked) ? std::move(doc) : nullptr;
    }
    // Waiting returns of the sold line beyond what it sold, as a set kept
    // from before saves counted waiting returns holds them: saved while the
    // line read as having far more left.
    bool savedBeyondSale(const QString& place, const QString& soldLine, const QString& saleNo,
                         const QList<double>& quantities) {
        const QString widen = S("UPDATE TabStoreDuct SET BackNum = COALESCE(BackNum, 0) + ? "
                                "WHERE ID = ?");
        if (!dm.ExecSql(widen, {-1000, soldLine.toLongLong()}))
            return false;
        bool saved = true;
        for (double quantity : quantities)
            saved = saved && savedReturn(place, soldLine, saleNo, quantity);
        return dm.ExecSql(widen, {1000, soldLine.toLongLong()}) && saved;
    }
    bool audit(SaleBackDocument& doc, bool on = true) {
        DocumentController controller(dm);
        return controller.run(doc.auditAction(on, {}));
    }
    bool reverse(int mode, const QString& number) {
        return StrikeRules::DoStrike(
            dm, mode, {number, QDate::currentDate().toString(Qt::ISODate), S("1"), S("红冲")});
    }
    QString lastReturnId() {
        return TestRows::column(dm, S("SELECT MAX(SaleBackID) FROM tabSaleBack")).value(0);
    }
    Money backNum(const QString& row) {
        return moneyOf(dm, S("SELECT BackNum FROM TabStoreDuct WHERE ID = ?"), {row.toLongLong()});
    }
    // A purchase return of `quantity` P from the batch, saved through its
    // rules (the whole action, or with `checked` false only its write, as a
    // clerk whose check passed before another clerk's change); `number`
    // gets its number. False when refused.
    bool purchaseReturn(TdmPublic& on, const QString& batch, double quantity, bool checked,
                        QString* number = nullptr, QString* id = nullptr) {
        ComeInBackDocument doc(on);
        doc.clear(QDate::currentDate());
        doc.header.PlaceID = W1;
        doc.header.SupplyID = S("20");
        doc.BankID = S("1");
        tagComeInSub l;
        l.ProductID = P;
        l.ProductNO = S("P10");
        l.ProductName = S("产品P");
        l.cBatch = S("B1");
        l.ValidDate = S("2025-6-30");
        l.CUnit = S("个");
        l.Quantity = quantity;
        l.Price = money("10");
        l.Money = money("10").times(quantity);
        l.batrefID = batch;
        if (!doc.addLine(l))
            return false;
        DocumentController controller(on);
        const DocumentAction action = doc.saveAction(controller, {});
        bool saved = false;
        if (checked) {
            saved = controller.run(action);
        } else if (action.prepare()) {
            TransactionGuard guard(on.acnDB);
            saved = guard.begun() && action.write() && guard.commit();
            if (!saved && action.explainRefusal)
                action.explainRefusal();
            if (saved)
                action.done();
        }
        if (number)
            *number = doc.header.ComeInNo;
        if (id)
            *id = doc.header.ComeInID;
        return saved;
    }
    bool auditPurchaseReturn(const QString& id) {
        ComeInBackDocument doc(dm);
        if (!doc.load(StockBillFind::ById, id))
            return false;
        DocumentController controller(dm);
        return controller.run(doc.auditAction(true, {}));
    }
    // The sale or receipt reversed as versions before this one let it be
    // while a return of it waited: flagged, its rows out of stock.
    bool reverseAsBefore(bool purchase, const QString& number) {
        const QString table = purchase ? S("tabComeIn") : S("tabSales");
        const QString column = purchase ? S("ComeInNo") : S("SaleNO");
        const QString serial =
            TestRows::column(
                dm, S("SELECT WholeNo FROM ") + table + S(" WHERE ") + column + S(" = ?"), {number})
                .value(0);
        return dm.ExecSql(S("UPDATE ") + table + S(" SET StrikeFlag = 1 WHERE ") + column +
                              S(" = ?"),
                          {number}) &&
               ReverseBillStoreDucts(dm, serial);
    }
    Money balanceOf(const QString& client) {
        return moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"),
                       {client.toLongLong()});
    }
    Money freeOf(const QString& batch) {
        return moneyOf(dm, S("SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ?"),
                       {batch.toLongLong()});
    }

    // Lines naming a batch row that is gone.
    qint64 danglingLines() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct u WHERE u.batrefID <> -1 AND NOT "
                           "EXISTS (SELECT 1 FROM TabStoreDuct b WHERE b.ID = u.batrefID)"));
    }

    void resetRows() override {
        resetTables(dm);
        QVERIFY(
            clearTables(dm, {"tabSaleBack", "tabReceive", "tabComeInBack", "tabComeIn", "tabCheck",
                             "TabMoney", "tabRemain", "TabStrike", "TabInvoiceManage", "tabBank"}));
        QVERIFY(resetCounter(dm, 8));
        QVERIFY(resetCounter(dm, 4));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金')")));
        QVERIFY(dm.ExecSql(S("INSERT INTO TabMoney (BankID, SNumber, WinFlag, WholeNo) VALUES "
                             "(1, 100000, 5, 1)")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, "
                             "AccountRec) VALUES (20, 'S20', '供应商S', 1, 0)")));
        listed.clear();
    }

private slots:
    // A sale of 2 from a batch of 10; two returns of one sold line.
    void returnsNeverTakeBackMoreThanWasSold_data() {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        // The second saved with the check (false: saved as if both were
        // checked at once, before either was written).
        QTest::addColumn<bool>("secondChecked");
        QTest::addColumn<bool>("secondSaved");
        QTest::addColumn<bool>("secondAudited");
        QTest::addColumn<QString>("left");     // what the refusal says was left
        QTest::addColumn<QString>("returned"); // the sold line's BackNum at the end
        QTest::newRow("a second waiting return above what is left")
            << 2.0 << 2.0 << true << false << false << "0.000"
            << "2";
        QTest::newRow("a second waiting return within what is left")
            << 1.0 << 1.0 << true << true << true << QString() << "2";
        // The second's check passed before the first was written: its save
        // checks again in its transaction and writes nothing, no refund either.
        QTest::newRow("two saved at once") << 2.0 << 2.0 << false << false << false << "0.000"
                                           << "2";
        QTest::newRow("two saved at once, the second a part of the first")
            << 2.0 << 1.0 << false << false << false << "0.000"
            << "2";
    }
    void returnsNeverTakeBackMoreThanWasSold() {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, secondChecked);
        QFETCH(bool, secondSaved);
        QFETCH(bool, secondAudited);
        QFETCH(QString, left);
        QFETCH(QString, returned);
        const QString batch = stockIn(W1, 10);
        QString saleNo;
        const QString sold = sell(W1, batch, 2, true, &saleNo);
        QVERIFY(!sold.isEmpty());
        auto r1 = savedReturn(W1, sold, saleNo, first);
        QVERIFY(r1);
        // Saved again, a waiting return is not measured against itself.
        QVERIFY(save(*r1));
        auto r2 = savedReturn(W1, sold, saleNo, second, secondChecked);
        QCOMPARE(bool(r2), secondSaved);
        const QString asked = StockCheckQuantity(second);
        if (!secondSaved) {
            const QString refusal = tooMuch(saleNo, qPrintable(left), qPrintable(asked));
            if (secondChecked)
                QCOMPARE(listed, QStringList{refusal});
            else
                QCOMPARE(prompt->lastText(), refusal);
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleBack")), qint64(1));
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WinFlag = 3")), qint64(1));
        }
        QVERIFY(audit(*r1));
        if (r2) {
            prompt->clear();
            QCOMPARE(audit(*r2), secondAudited);
            if (!secondAudited) {
                QCOMPARE(prompt->texts(),
                         QStringList{tooMuch(saleNo, qPrintable(left), qPrintable(asked))});
                QCOMPARE(count(dm, S("SELECT AuditFlag FROM tabSaleBack WHERE SaleBackID = ?"),
                               {r2->header.SaleBackID.toLongLong()}),
                         qint64(0));
            }
        }
        QCOMPARE(backNum(sold), money(qPrintable(returned)));
    }

    // Two clerks on connections of their own save returns of all of one
    // sold line at the same time, each checked before the other wrote: the
    // second save waits for the first, checks again and writes nothing, so no
    // refund is paid for goods that cannot come back.
    void twoClerksSavingReturnsOfOneLine() {
        const QString batch = stockIn(W1, 10);
        QString saleNo;
        const QString sold = sell(W1, batch, 2, true, &saleNo);
        auto first = newReturn(W1);
        first->lines.append(returnLine(sold, saleNo, 2));
        DocumentController controller(dm);
        const DocumentAction firstSave = first->saveAction(controller, {}, {});
        QVERIFY(firstSave.check() && firstSave.prepare());
        TransactionGuard guard(dm.acnDB);
        QVERIFY(guard.begun());
        QVERIFY(firstSave.write());
        bool secondChecked = false;
        bool secondSaved = true;
        OverlappingSaves::SecondClerk clerk(
            dm.ConnStr, [&](TdmPublic& own, const std::function<void()>& checkedBeforeCommit) {
                SaleBackDocument doc(own);
                doc.clear(QDate::currentDate());
                doc.header.ClientID = C;
                doc.header.PlaceID = W1;
                doc.header.BankID = S("1");
                doc.lines.append(returnLine(sold, saleNo, 2));
                DocumentController ownController(own);
                const DocumentAction save = doc.saveAction(ownController, {}, {});
                QString refusal;
                secondChecked =
                    doc.checkLines(&refusal).isEmpty() && refusal.isEmpty() && save.check();
                // SQLite's prepare waits for the first clerk's write lock.
                checkedBeforeCommit();
                const bool prepared = secondChecked && save.prepare();
                TransactionGuard second(own.acnDB);
                secondSaved = prepared && second.begun() && save.write() && second.commit();
                return QString();
            });
        // The second clerk has checked and is in its save, waiting on the first.
        clerk.untilWaiting(dm);
        QVERIFY(guard.commit());
        const QString failure = clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(secondChecked);
        QVERIFY(!secondSaved);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleBack")), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WinFlag = 3")), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 3")), qint64(1));
    }

    // Two clerks on connections of their own audit two waiting returns of
    // one sold line at the same time: the second audit waits for the first
    // and is refused inside its own transaction.
    void twoClerksAuditingTwoReturnsOfOneLine() {
        const QString batch = stockIn(W1, 10);
        QString saleNo;
        const QString sold = sell(W1, batch, 2, true, &saleNo);
        auto r1 = savedReturn(W1, sold, saleNo, 2);
        QVERIFY(r1);
        QVERIFY(savedBeyondSale(W1, sold, saleNo, {2}));
        const QString secondId = lastReturnId();

        TransactionGuard first(dm.acnDB);
        QVERIFY(first.begun());
        QVERIFY(r1->auditAction(true, {}).write());
        bool secondAudited = true;
        QString failure;
        std::atomic<int> finished{0};
        std::thread clerk([&] {
            const OverlappingSaves::Leaving leaving{finished};
            TdmPublic own;
            if (!own.ConnectMain(dm.ConnStr)) {
                failure = S("no connection");
                return;
            }
            SaleBackDocument doc(own);
            if (!doc.load(SaleBackFind::ById, secondId)) {
                failure = S("return not found");
                return;
            }
            const DocumentAction action = doc.auditAction(true, {});
            TransactionGuard guard(own.acnDB);
            secondAudited = guard.begun() && action.write() && guard.commit();
            own.CloseMain();
        });
        // The second clerk is in its audit, waiting on the first.
        OverlappingSaves::untilClerkWaits(dm, finished);
        QVERIFY(first.commit());
        clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!secondAudited);
        QCOMPARE(backNum(sold), money("2"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleBack WHERE AuditFlag = 1")), qint64(1));
    }

    // A count's book quantity of the batches in a warehouse while returns of
    // a line that sold 7 wait for their audit.
    void countBookCountsWhatWaitingReturnsMayGiveBack_data() {
        QTest::addColumn<QList<double>>("waiting");
        QTest::addColumn<double>("audited"); // a return audited first; 0 for none
        QTest::addColumn<QString>("place");  // where the returns come back
        QTest::addColumn<double>("book");    // the count's book of that warehouse
        QTest::newRow("waiting returns far above the sale")
            << QList<double>{3, 6, 1, 7, 6} << 0.0 << W1 << 10.0;
        QTest::newRow("one audited, the rest waiting") << QList<double>{6, 1} << 3.0 << W1 << 10.0;
        QTest::newRow("returned into another warehouse") << QList<double>{5, 5} << 0.0 << W2 << 7.0;
        QTest::newRow("waiting within the sale") << QList<double>{2, 4} << 0.0 << W1 << 9.0;
    }
    void countBookCountsWhatWaitingReturnsMayGiveBack() {
        QFETCH(QList<double>, waiting);
        QFETCH(double, audited);
        QFETCH(QString, place);
        QFETCH(double, book);
        const QString batch = stockIn(W1, 10);
        QString saleNo;
        const QString sold = sell(W1, batch, 7, true, &saleNo);
        if (audited > 0) {
            auto r = savedReturn(place, sold, saleNo, audited);
            QVERIFY(r && audit(*r));
        }
        QVERIFY(savedBeyondSale(place, sold, saleNo, waiting));
        CheckBillDocument stockCount(dm);
        stockCount.clear(QDate::currentDate());
        QVERIFY(stockCount.BuildLines(place, P));
        double total = 0;
        for (const tagRecPrdt& l : stockCount.bill.Lines)
            total += l.Quantity;
        QCOMPARE(total, book);
    }

    // Goods sold from W2 come back into W1, where the return's row opens a
    // batch of its own, and a document draws 2 of them.
    void returnsOwnBatchInUseKeepsItsReturn_data() {
        QTest::addColumn<QString>("drawer");
        QTest::addColumn<double>("lowered"); // 0: the return is deleted
        QTest::addColumn<bool>("refused");
        QTest::newRow("audited sale, delete") << S("sale") << 0.0 << true;
        QTest::newRow("waiting sale, delete") << S("waiting sale") << 0.0 << true;
        QTest::newRow("waiting requisition, delete") << S("requisition") << 0.0 << true;
        QTest::newRow("waiting count line, delete") << S("count") << 0.0 << true;
        QTest::newRow("audited sale, lowered below it") << S("sale") << 1.0 << true;
        QTest::newRow("audited sale, lowered to it") << S("sale") << 2.0 << false;
    }
    void returnsOwnBatchInUseKeepsItsReturn() {
        QFETCH(QString, drawer);
        QFETCH(double, lowered);
        QFETCH(bool, refused);
        const QString batch = stockIn(W2, 10);
        QString saleNo;
        const QString sold = sell(W2, batch, 4, true, &saleNo);
        auto back = savedReturn(W1, sold, saleNo, 3);
        QVERIFY(back);
        QVERIFY(back->load(SaleBackFind::ById, back->header.SaleBackID));
        const StoreDuctRecord own = *back->lines.row(0);
        QCOMPARE(own.batrefID, S("-1")); // another warehouse: a batch of its own
        if (drawer == S("sale") || drawer == S("waiting sale"))
            QVERIFY(!sell(W1, own.ID, 2, drawer == S("sale")).isEmpty());
        else
            QVERIFY(drawWaiting(drawer == S("requisition") ? 8 : -5, W1, own.ID, 2));

        prompt->clear();
        DocumentController controller(dm);
        bool done = false;
        if (lowered == 0) {
            done = controller.run(back->deleteAction({}));
        } else {
            StoreDuctRecord changed = own;
            changed.Snumber = lowered;
            changed.TotMoney = Money::fromInt(10).times(lowered);
            changed.costMoney = Money::fromInt(5).times(lowered);
            QVERIFY(back->lines.change(0, changed));
            done = save(*back);
        }
        QCOMPARE(done, !refused);
        if (refused) {
            QCOMPARE(prompt->texts(), QStringList{SaleBackText::GoodsUsed});
            QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE ID = ?"),
                             {own.ID.toLongLong()}),
                     money("3"));
        }
        QCOMPARE(danglingLines(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), (refused ? 3.0 : lowered) - 2);
    }

    // A return audited and then reversed in red ink.
    void reversedReturnGivesItsQuantityBack_data() {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("audited");
        QTest::newRow("sales return") << false << true;
        QTest::newRow("sales return never audited") << false << false;
        QTest::newRow("purchase return") << true << true;
    }
    void reversedReturnGivesItsQuantityBack() {
        QFETCH(bool, purchase);
        QFETCH(bool, audited);
        const QString batch = stockIn(W1, 10);
        QString returned; // the line the return was drawn from
        QString saleNo;
        QString number;
        int mode = 0;
        if (purchase) {
            ComeInBackDocument doc(dm);
            doc.clear(QDate::currentDate());
            doc.header.PlaceID = W1;
            doc.header.SupplyID = S("20");
            doc.BankID = S("1");
            tagComeInSub l;
            l.ProductID = P;
            l.ProductNO = S("P10");
            l.ProductName = S("产品P");
            l.cBatch = S("B1");
            l.ValidDate = S("2025-6-30");
            l.CUnit = S("个");
            l.Quantity = 5;
            l.Price = money("10");
            l.Money = money("50");
            QVERIFY(doc.addLine(l));
            QCOMPARE(doc.lines.row(0)->batrefID, batch);
            DocumentController controller(dm);
            QVERIFY(controller.run(doc.saveAction(controller, {})));
            QVERIFY(!audited || controller.run(doc.auditAction(true, {})));
            returned = batch;
            number = doc.header.ComeInNo;
            mode = 101;
        } else {
            returned = sell(W1, batch, 8, true, &saleNo);
            auto back = savedReturn(W1, returned, saleNo, 8);
            QVERIFY(back);
            QVERIFY(!audited || audit(*back));
            number = back->header.SaleBackNo;
            mode = 103;
        }
        QCOMPARE(backNum(returned), audited ? (purchase ? money("5") : money("8")) : Money());
        QCOMPARE(StrikeRules::FirstRefusal(dm, mode, number), QString());
        QVERIFY(reverse(mode, number));
        QCOMPARE(backNum(returned), Money());
        // Reversing it again is refused, and a second reversal run anyway
        // gives nothing back twice.
        QCOMPARE(StrikeRules::FirstRefusal(dm, mode, number), Reversed);
        reverse(mode, number);
        QCOMPARE(backNum(returned), Money());
        // Nor is it saved again: the save would write back what the reversal took away.
        prompt->clear();
        if (purchase) {
            ComeInBackDocument stored(dm);
            QVERIFY(stored.load(StockBillFind::ByNo, number));
            DocumentController controller(dm);
            QVERIFY(!controller.run(stored.saveAction(controller, {})));
        } else {
            SaleBackDocument stored(dm);
            QVERIFY(stored.load(SaleBackFind::ByNo, number));
            QVERIFY(!save(stored, false));
        }
        QCOMPARE(prompt->texts(), QStringList{Reversed});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WinFlag IN (2, 3)")), qint64(0));
        if (!purchase) {
            // The goods can be returned again, whole.
            auto again = savedReturn(W1, returned, saleNo, 8);
            QVERIFY2(again, qPrintable(listed.join(S(" | "))));
            // The reversed return's audit is neither withdrawn nor given again.
            SaleBackDocument reversed(dm);
            QVERIFY(reversed.load(SaleBackFind::ByNo, number));
            prompt->clear();
            QVERIFY(!audit(reversed, !audited));
            QCOMPARE(prompt->texts(), QStringList{Reversed});
            QCOMPARE(backNum(returned), Money());
        }
    }

    // A sale (or goods receipt) that a return takes back from, waiting for
    // its audit or audited, is not reversed: the list's check says why and
    // the reversal itself, run as if that check had passed before the
    // return was saved, refuses inside its transaction. Goods receipt of 10,
    // a sale of 5 from it, a return of 2 (refunded to the client's balance)
    // or a purchase return of 2 from the receipt.
    void documentIsNotReversedWhileAReturnOfItStands_data() {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("audited"); // the return audited before the reversal
        QTest::addColumn<QString>("refusal");
        QTest::newRow("sale, its return waiting")
            << false << false << S("此单据有未审核的退货单，不能反冲！");
        QTest::newRow("sale, its return audited")
            << false << true << S("此单据已经退货，不能反冲！");
        QTest::newRow("goods receipt, a purchase return waiting")
            << true << false << S("此单据有未审核的退货单，不能反冲！");
        QTest::newRow("goods receipt, a purchase return audited")
            << true << true << S("此单据已退货，不能反冲！");
    }
    void documentIsNotReversedWhileAReturnOfItStands() {
        QFETCH(bool, purchase);
        QFETCH(bool, audited);
        QFETCH(QString, refusal);
        const QString batch = stockIn(W1, 10);
        QString number = S("JH-") + QString::number(serial);
        QString returnId;
        QString sold;
        if (purchase) {
            QVERIFY(purchaseReturn(dm, batch, 2, true, nullptr, &returnId));
            QVERIFY(!audited || auditPurchaseReturn(returnId));
        } else {
            sold = sell(W1, batch, 5, true, &number);
            auto back = newReturn(W1);
            back->header.ToBalance = true;
            back->header.BankID.clear();
            back->lines.append(returnLine(sold, number, 2));
            QVERIFY(save(*back));
            returnId = back->header.SaleBackID;
            QVERIFY(!audited || audit(*back));
        }
        const int mode = purchase ? 3 : 4;
        const double stock = stockOf(dm, W1, P);
        const Money free = freeOf(batch);
        // What is written first: the reversal's own check inside its
        // transaction is what keeps the document, whatever the list said.
        QVERIFY(!reverse(mode, number));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStrike")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE StrikeFlag = 1")), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), stock);
        QCOMPARE(freeOf(batch), free);
        QCOMPARE(StrikeRules::FirstRefusal(dm, mode, number), refusal);
        if (purchase) {
            if (!audited)
                QVERIFY(auditPurchaseReturn(returnId));
            QCOMPARE(stockOf(dm, W1, P), 8.0);
            QCOMPARE(backNum(batch), money("2"));
            return;
        }
        QCOMPARE(balanceOf(C), money("20"));
        SaleBackDocument back(dm);
        QVERIFY(back.load(SaleBackFind::ById, returnId));
        QVERIFY(audited || audit(back));
        QCOMPARE(stockOf(dm, W1, P), 7.0);
        QCOMPARE(backNum(sold), money("2"));
        QCOMPARE(balanceOf(C), money("20"));
    }

    // A return whose sold line (a purchase return whose receipt line) was
    // reversed takes nothing back: not saved, even by a clerk whose check
    // passed before the reversal, and not audited when a set kept from
    // older versions holds one waiting.
    void returnOfAReversedDocumentIsNeitherSavedNorAudited_data() {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("auditing"); // else saving
        QTest::newRow("sales return saved") << false << false;
        QTest::newRow("sales return audited") << false << true;
        QTest::newRow("purchase return saved") << true << false;
        QTest::newRow("purchase return audited") << true << true;
    }
    void returnOfAReversedDocumentIsNeitherSavedNorAudited() {
        QFETCH(bool, purchase);
        QFETCH(bool, auditing);
        const QString batch = stockIn(W1, 10);
        QString number = S("JH-") + QString::number(serial);
        QString sold;
        if (!purchase)
            sold = sell(W1, batch, 5, true, &number);
        const int mode = purchase ? 3 : 4;
        const QString said = S("单据 ") + number + S(" 已红字反冲，不能退货！");
        prompt->clear();
        if (!auditing) {
            QVERIFY(reverse(mode, number));
            const double stock = stockOf(dm, W1, P);
            if (purchase) {
                QVERIFY(!purchaseReturn(dm, batch, 2, false));
            } else {
                QVERIFY(!savedReturn(W1, sold, number, 2));
            }
            QCOMPARE(prompt->texts(), QStringList{said});
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag IN (2, 3)")),
                     qint64(0));
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WinFlag IN (2, 3)")),
                     qint64(0));
            QCOMPARE(stockOf(dm, W1, P), stock);
            return;
        }
        QString returnId;
        if (purchase) {
            QVERIFY(purchaseReturn(dm, batch, 2, true, nullptr, &returnId));
        } else {
            auto back = savedReturn(W1, sold, number, 2);
            QVERIFY(back);
            returnId = back->header.SaleBackID;
        }
        QVERIFY(reverseAsBefore(purchase, number));
        prompt->clear();
        if (purchase) {
            QVERIFY(!auditPurchaseReturn(returnId));
            QCOMPARE(count(dm, S("SELECT AuditFlag FROM tabComeInBack WHERE ComeInBackID = ?"),
                           {returnId.toLongLong()}),
                     qint64(0));
        } else {
            SaleBackDocument back(dm);
            QVERIFY(back.load(SaleBackFind::ById, returnId));
            QVERIFY(!audit(back));
            QCOMPARE(count(dm, S("SELECT AuditFlag FROM tabSaleBack WHERE SaleBackID = ?"),
                           {returnId.toLongLong()}),
                     qint64(0));
        }
        QCOMPARE(prompt->texts(), QStringList{said});
        QCOMPARE(backNum(purchase ? batch : sold), Money());
    }

private:
    // One clerk's part in a race: a return's save or a reversal, checked
    // (and its serial drawn) before `write` runs inside a transaction.
    struct Clerk {
        std::unique_ptr<SaleBackDocument> sales;
        std::unique_ptr<ComeInBackDocument> purchase;
        std::unique_ptr<DocumentController> controller;
        DocumentAction action;
        std::function<bool()> write;
    };
    static bool prepareClerk(TdmPublic& on, Clerk& c, bool reversal, bool purchase,
                             const QString& number, const QString& sold, const QString& batch) {
        if (reversal) {
            const int mode = purchase ? 3 : 4;
            if (!StrikeRules::FirstRefusal(on, mode, number).isEmpty())
                return false;
            const QString drawn = GetWholeNo(on);
            const StrikeRules::StrikeInput input{number, QDate::currentDate().toString(Qt::ISODate),
                                                 S("1"), S("红冲")};
            c.write = [&on, mode, input, drawn] {
                return StrikeRules::StrikeWrite(on, mode, input, drawn);
            };
            return !drawn.isEmpty();
        }
        c.controller = std::make_unique<DocumentController>(on);
        if (purchase) {
            c.purchase = std::make_unique<ComeInBackDocument>(on);
            ComeInBackDocument& doc = *c.purchase;
            doc.clear(QDate::currentDate());
            doc.header.PlaceID = W1;
            doc.header.SupplyID = S("20");
            doc.BankID = S("1");
            tagComeInSub l;
            l.ProductID = P;
            l.ProductNO = S("P10");
            l.ProductName = S("产品P");
            l.CUnit = S("个");
            l.Quantity = 2;
            l.Price = money("10");
            l.Money = money("20");
            l.batrefID = batch;
            if (!doc.addLine(l))
                return false;
            c.action = doc.saveAction(*c.controller, {});
        } else {
            c.sales = std::make_unique<SaleBackDocument>(on);
            SaleBackDocument& doc = *c.sales;
            doc.clear(QDate::currentDate());
            doc.header.ClientID = C;
            doc.header.PlaceID = W1;
            doc.header.BankID = S("1");
            doc.lines.append(returnLine(sold, number, 2));
            c.action = doc.saveAction(*c.controller, {}, {});
        }
        c.write = [&c] { return c.action.write(); };
        return c.action.check() && c.action.prepare();
    }

private slots:
    // A reversal and a return of the same document at once, each clerk on
    // a connection of their own and both checked before either wrote: the
    // second writes while the first one's transaction is still open, waits
    // for it, and is refused.
    void returnAndReversalOfOneDocumentAtOnce_data() {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<bool>("reversalFirst");
        QTest::newRow("sale reversed while a return of it is being saved") << false << false;
        QTest::newRow("return saved while its sale is being reversed") << false << true;
        QTest::newRow("receipt reversed while a purchase return of it is being saved")
            << true << false;
        QTest::newRow("purchase return saved while its receipt is being reversed") << true << true;
    }
    void returnAndReversalOfOneDocumentAtOnce() {
        QFETCH(bool, purchase);
        QFETCH(bool, reversalFirst);
        const QString batch = stockIn(W1, 10);
        QString number = S("JH-") + QString::number(serial);
        QString sold;
        if (!purchase)
            sold = sell(W1, batch, 5, true, &number);
        const QString dsn = dm.ConnStr;
        Clerk first;
        QVERIFY(prepareClerk(dm, first, reversalFirst, purchase, number, sold, batch));
        std::promise<bool> checked;
        std::promise<void> go;
        bool secondWrote = true;
        std::atomic<int> finished{0};
        std::thread clerk([&, told = go.get_future()]() mutable {
            const OverlappingSaves::Leaving leaving{finished};
            TdmPublic own;
            bool ready = own.ConnectMain(dsn);
            {
                Clerk second;
                ready = ready &&
                        prepareClerk(own, second, !reversalFirst, purchase, number, sold, batch);
                checked.set_value(ready);
                if (!ready)
                    return;
                told.wait();
                TransactionGuard guard(own.acnDB);
                secondWrote = guard.begun() && second.write() && guard.commit();
                if (!secondWrote) {
                    guard.rollback();
                    if (second.action.explainRefusal)
                        second.action.explainRefusal();
                }
            }
            own.CloseMain();
        });
        const bool secondReady = checked.get_future().get();
        prompt->clear();
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            const bool firstWrote = first.write();
            go.set_value();
            // The second clerk is in its write, waiting on the first.
            OverlappingSaves::untilClerkWaits(dm, finished);
            QVERIFY(firstWrote && guard.commit());
        }
        clerk.join();
        QVERIFY(secondReady);
        QVERIFY(!secondWrote);
        const QString table = purchase ? S("tabComeIn") : S("tabSales");
        const QString column = purchase ? S("ComeInNo") : S("SaleNO");
        QCOMPARE(count(dm, S("SELECT StrikeFlag FROM ") + table + S(" WHERE ") + column + S(" = ?"),
                       {number}),
                 qint64(reversalFirst ? 1 : 0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag IN (2, 3)")),
                 qint64(reversalFirst ? 0 : 1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStrike")), qint64(reversalFirst ? 1 : 0));
        if (reversalFirst)
            QCOMPARE(prompt->texts(),
                     QStringList{S("单据 ") + number + S(" 已红字反冲，不能退货！")});
        QCOMPARE(stockOf(dm, W1, P),
                 purchase ? (reversalFirst ? 0.0 : 8.0) : (reversalFirst ? 10.0 : 5.0 + 2.0));
    }

    // A return whose refund was set off against the client's sales carries
    // StrikeFlag 1 without being reversed: it is audited, withdrawn and
    // reversed as any return, once its offset receipt is gone (while the
    // receipt stands the sales it paid keep the return).
    void offsetReturnIsNotReadAsReversed_data() {
        QTest::addColumn<bool>("receiptStands");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("its receipt deleted") << false << QString();
        QTest::newRow("its receipt standing") << true << S("此销售退货单已冲应收，不能反冲！");
    }
    void offsetReturnIsNotReadAsReversed() {
        QFETCH(bool, receiptStands);
        QFETCH(QString, refusal);
        const QString batch = stockIn(W1, 10);
        QString saleNo;
        const QString sold = sell(W1, batch, 4, true, &saleNo);
        auto back = newReturn(W1);
        back->header.ToReceivable = true;
        back->header.BankID.clear();
        back->header.Terminal = S("77");
        back->lines.append(returnLine(sold, saleNo, 2));
        QVERIFY(save(*back));
        const QString number = back->header.SaleBackNo;
        QCOMPARE(count(dm, S("SELECT StrikeFlag FROM tabSaleBack WHERE SaleBackNo = ?"), {number}),
                 qint64(1));
        if (receiptStands)
            QVERIFY(dm.ExecSql(S("INSERT INTO tabReceive (ID, RecNo, ClientID, TotReceiveIt) "
                                 "VALUES (77, 'SK-77', 10, 20)")));
        QVERIFY(audit(*back));
        QVERIFY(audit(*back, false));
        QVERIFY(audit(*back));
        QCOMPARE(backNum(sold), money("2"));
        QCOMPARE(StrikeRules::CheckNotReversed(dm, 103, number), QString());
        QCOMPARE(StrikeRules::FirstRefusal(dm, 103, number), refusal);
        QCOMPARE(reverse(103, number), refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QCOMPARE(backNum(sold), money("2"));
            return;
        }
        QCOMPARE(backNum(sold), Money());
        QCOMPARE(StrikeRules::FirstRefusal(dm, 103, number), Reversed);
    }

    // Another clerk's transaction holds client 2's balance row and then asks
    // for C's, while this clerk saves a return refunded to C's balance,
    // now moved to client 2: the save holds both clients' rows in key order,
    // so it waits at client 2 holding nothing, the other takes C's without
    // a deadlock, and the return is saved after it.
    void aReturnMovedToAnotherClientHoldsBalancesInKeyOrder() {
        const QString batch = stockIn(W1, 10);
        QString number;
        const QString sold = sell(W1, batch, 5, true, &number);
        auto back = newReturn(W1);
        back->header.ToBalance = true;
        back->header.BankID.clear();
        back->lines.append(returnLine(sold, number, 2));
        QVERIFY(save(*back));
        const QString returnId = back->header.SaleBackID;
        QCOMPARE(balanceOf(C), money("20"));
        const QString lower = S("2");
        QVERIFY(lower.toLongLong() < C.toLongLong());

        const QString hold = S("UPDATE tabClient SET AccountRec = AccountRec WHERE ID = ?");
        const OverlappingSaves::Overlap overlap = OverlappingSaves::holdFirstThenSecond(
            dm, {hold, {lower.toLongLong()}}, {hold, {C.toLongLong()}}, [&](TdmPublic& own) {
                SaleBackDocument doc(own);
                if (!doc.load(SaleBackFind::ById, returnId))
                    return false;
                doc.header.ClientID = lower;
                DocumentController controller(own);
                return controller.run(doc.saveAction(controller, {}, {}));
            });
        QVERIFY2(overlap.failure.isEmpty(), qPrintable(overlap.failure));
        QVERIFY2(overlap.tookSecond, qPrintable(overlap.otherError));
        QVERIFY(overlap.committed);
        QVERIFY2(overlap.saved, qPrintable(overlap.said.join(S("|"))));
        QCOMPARE(balanceOf(C), Money());
        QCOMPARE(balanceOf(lower), money("20"));
    }
};

SALES_DB_TEST_MAIN(TestSaleReturnLedger)
#include "tst_salereturnledger.moc"
