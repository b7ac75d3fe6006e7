// Order bookings, reversals and costs that stay true, on both backends: a
// bill books only its own orders, a reversal is refused while its batches are
// in use and undoes its own document and nothing more, re-pricing and the
// cost recount set the price the clerk and the stock say, and same-day
// batches are taken in one order.

#include "core/documents/LineGrid.h"
#include "core/ledger/OrderBooking.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/DBTab.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/StrikeRules.h"
#include "sales/CurSaleBill.h"
#include "sales/OrderFixture.h"
#include "sales/SaleBack.h"
#include "sales/SaleBill.h"
#include "sales/SalesWindows.h"
#include "stock/PriceChangeStore.h"
#include "stock/StockMembers.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>

using namespace OrderFixture;

namespace {

// A document's stock line, written as its window writes it.
StoreDuctRecord stockLine(int kind, const QString& pid, const QString& place, double quantity,
                          const char* costMoney, const QString& billNo, int serial,
                          const QString& batch = QStringLiteral("-1")) {
    StoreDuctRecord r = line(place, P, quantity, QString::number(kind), QString::number(serial));
    r.Pid = pid;
    r.Remark = StockKindText(kind, quantity);
    r.costMoney = money(costMoney);
    r.TotMoney = r.costMoney;
    r.BillNO = billNo;
    r.batrefID = batch;
    return r;
}

} // namespace

class TestBookingIntegrity : public AccountSetCase {
    Q_OBJECT

    Money costOfP() { return moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = 10")); }
    qint64 reversedRows(const QString& where) {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE StrikeFlag = 1 AND ") + where);
    }

    // Header rows in the tables the reversal and the windows read.
    void addComeIn(int id, const QString& number, int kind, int serial, int supplier = 1,
                   int place = 1) {
        TestRows::execOrFail(
            dm,
            S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PlaceID, WinFlag, "
              "WholeNo, AuditFlag, StrikeFlag, PayNum, FinFlag) VALUES (?, ?, ?, ?, ?, ?, ?, 1, "
              "0, 0, 0)"),
            {id, number, QDate(2024, 3, 1), supplier, place, kind, serial});
    }
    void addSale(int id, const QString& number, int serial, int audited, int saleFlag = 0) {
        TestRows::execOrFail(
            dm,
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, SaleFlag, "
              "WholeNo, PlaceID, AuditFlag, StrikeFlag) VALUES (?, ?, ?, 10, 0, ?, ?, 1, ?, 0)"),
            {id, number, QDate(2024, 3, 2), saleFlag, serial, audited});
    }
    void write(const StoreDuctRecord& r) { QVERIFY(WriteStoreDucts(dm, {r})); }
    bool strike(int mode, const QString& number) {
        return StrikeRules::DoStrike(dm, mode, {number, S("2024-03-05"), S("-1"), QString()});
    }

    std::unique_ptr<TfrmSaleBill> openBill() {
        auto bill = shown<TfrmSaleBill>();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        return bill;
    }

    void resetRows() override {
        resetTables(dm);
        resetOrders(dm);
        clearTables(dm, {"tabComeIn", "TabStrike", "tabPriceControl", "tabDuctValue"});
    }

private slots:
    // A line typed into a bill after another bill was shown names no order:
    // the order drawn into the earlier bill is forgotten by every load.
    void typedLineAfterALoadBooksNoOrder_data() {
        QTest::addColumn<bool>("paging");
        QTest::newRow("loaded by number") << false;
        QTest::newRow("paged back") << true;
    }
    void typedLineAfterALoadBooksNoOrder() {
        QFETCH(bool, paging);
        const QString batch = receive(dm, P, 50, "5");
        const QString orderId = addOrder(dm, S("XD-1"), {{"10"}});
        QString stored;
        {
            auto first = openBill();
            QVERIFY(first->AddLine(saleLine(batch, "1")));
            QVERIFY(first->Save());
            stored = first->document().header.SaleNO;
        }
        auto bill = openBill();
        bill->DrawOrderLines(orderId, S("XD-1"));
        if (paging) {
            prompt->queue(PromptAnswer::No);
            QVERIFY(bill->ShowPriorNext(-1));
        } else
            QVERIFY(bill->LoadBillByNo(stored));
        QCOMPARE(bill->document().header.SaleNO, stored);
        QVERIFY(bill->AddLine(saleLine(batch, "2")));
        QVERIFY(bill->Save());
        bill->Audit();
        QVERIFY(prompt->said(S("审核完毕！")));
        QCOMPARE(fetchOf(dm, orderLineIds(dm, orderId).value(0)), 0.0);
        QCOMPARE(finFlagOf(dm, S("XD-1")), 0);
    }

    // A cash sale booked its order when saved: the sales bill's window does
    // not take it (its audit would book again), and a return's sale cell
    // opens it in the cash sale's own window.
    void cashSaleStaysOutOfTheBillWindow() {
        receive(dm, P, 50, "5");
        const QString orderId = addOrder(dm, S("XD-2"), {{"10"}});
        auto cash = shown<TfrmCurSaleBill>();
        cash->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        cash->DrawOrderLines(orderId, S("XD-2"));
        QVERIFY(cash->tbOkClick());
        const QString number = cash->document().header.SaleNO;
        const QString line = orderLineIds(dm, orderId).value(0);
        QCOMPARE(fetchOf(dm, line), 10.0);

        auto bill = openBill();
        QVERIFY(!bill->LoadBillByNo(number));
        QVERIFY(!bill->LoadBillByID(cash->document().header.SaleID));
        bill->Audit();
        QCOMPARE(fetchOf(dm, line), 10.0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales WHERE AuditFlag = 1")), qint64(0));

        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterSalesWindows();
        TfrmMain mainWindow;
        mainWindow.FormShow();
        mainWindow.PowerList = {S("408"), S("406"), S("418")};
        mainWindow.ExecMenuByCode(S("408"));
        auto* back = qobject_cast<TfrmSaleBackBill*>(mainWindow.GetSaleBackBill());
        QVERIFY(back);
        tagSaleSub returned = saleLine(S("-1"), "1");
        returned.PriorNo = number;
        QVERIFY(back->AddLine(returned));
        back->lineGrid()->setCurrentRowIndex(0);
        back->OpenSaleOfLine();
        QVERIFY(!mainWindow.GetSaleBill());
        QWidget* opened = mainWindow.GetCurSaleBill();
        QVERIFY(opened);
        QCOMPARE(opened->findChild<QLineEdit*>(S("edtNo"))->text(), number);
        mainWindow.CloseAllChild(true);
    }

    // The record browser deletes a cash sale the way its window does: the
    // quantities it booked go back to the order, which opens again.
    void deletedCashSaleGivesItsOrderBack_data() {
        QTest::addColumn<bool>("fromJournal");
        QTest::newRow("its window") << false;
        QTest::newRow("the sales journal") << true;
    }
    void deletedCashSaleGivesItsOrderBack() {
        QFETCH(bool, fromJournal);
        receive(dm, P, 50, "5");
        const QString orderId = addOrder(dm, S("XD-3"), {{"4"}});
        auto cash = shown<TfrmCurSaleBill>();
        cash->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        cash->DrawOrderLines(orderId, S("XD-3"));
        QVERIFY(cash->tbOkClick());
        const QString line = orderLineIds(dm, orderId).value(0);
        QCOMPARE(fetchOf(dm, line), 4.0);
        QCOMPARE(finFlagOf(dm, S("XD-3")), 1);
        if (fromJournal) {
            QVERIFY(SeedDataFolder(AppFolder()));
            RegisterMasterdataWindows();
            LoadDisplayFormats();
            showMainWindow();
            main->PowerList = {S("418")};
            auto* journal = qobject_cast<TfrmDBTab*>(main->OpenDBTab(4));
            QVERIFY(journal);
            journal->mainModel()->fetchAll();
            QCOMPARE(journal->mainModel()->rowCount(), 1);
            journal->mainGrid()->setCurrentIndex(journal->mainModel()->index(0, 1));
            prompt->queue(PromptAnswer::Ok);
            journal->tb1_delClick();
        } else {
            prompt->queue(PromptAnswer::Yes);
            cash->DeleteBill();
        }
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 1")), qint64(0));
        QCOMPARE(fetchOf(dm, line), 0.0);
        QCOMPARE(finFlagOf(dm, S("XD-3")), 0);
        QCOMPARE(stockOf(dm, W1, P), 50.0);
    }

    // Which order line a sales line books into. Order lines and batch rows
    // are numbered in two tables, so a line drawn from order line n may well
    // sit on batch row n: that says nothing about where it books.
    void bookingTarget_data() {
        QTest::addColumn<QString>("source"); // "first", "second", "-1" or a number
        QTest::addColumn<bool>("batchIsSource");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drawn from the second line, on a batch of the same ID")
            << "second" << true << "second";
        QTest::newRow("drawn from the second line") << "second" << false << "second";
        QTest::newRow("typed after drawing") << "-1" << false << "first";
        QTest::newRow("older typed line keeping its batch") << "999999" << true << "first";
        QTest::newRow("a line of no order of it") << "999999" << false << "";
    }
    void bookingTarget() {
        QFETCH(QString, source);
        QFETCH(bool, batchIsSource);
        QFETCH(QString, expected);
        const QString orderId = addOrder(dm, S("XD-4"), {{"5"}, {"5"}});
        const QStringList lines = orderLineIds(dm, orderId);
        const QHash<QString, QString> ids{{S("first"), lines.value(0)},
                                          {S("second"), lines.value(1)}};
        StoreDuctRecord r;
        r.Ductid = P;
        r.PriorNo = S("XD-4");
        r.PriorSubID = ids.value(source, source);
        r.batrefID = batchIsSource ? r.PriorSubID : S("-1");
        QString target;
        QVERIFY(OrderBooking::TargetLine(dm, OrderBooking::SalesOrders, r, &target));
        QCOMPARE(target, ids.value(expected));
    }

    // A reversed sale delivered nothing: what it booked into its order lines
    // goes back and the order opens again. A bill never audited booked
    // nothing, so what another bill delivered stays.
    void reversedSaleGivesItsOrderBack_data() {
        QTest::addColumn<bool>("cashSale");
        QTest::addColumn<bool>("audited");
        QTest::addColumn<double>("deliveredElsewhere");
        QTest::newRow("cash sale") << true << false << 0.0;
        QTest::newRow("audited sales bill") << false << true << 0.0;
        QTest::newRow("sales bill never audited") << false << false << 2.0;
    }
    void reversedSaleGivesItsOrderBack() {
        QFETCH(bool, cashSale);
        QFETCH(bool, audited);
        QFETCH(double, deliveredElsewhere);
        receive(dm, P, 50, "5");
        const QString orderId = addOrder(dm, S("XD-6"), {{"4"}});
        const QString line = orderLineIds(dm, orderId).value(0);
        QString number;
        if (cashSale) {
            auto cash = shown<TfrmCurSaleBill>();
            cash->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
            cash->DrawOrderLines(orderId, S("XD-6"));
            QVERIFY(cash->tbOkClick());
            number = cash->document().header.SaleNO;
        } else {
            auto bill = openBill();
            bill->DrawOrderLines(orderId, S("XD-6"));
            QVERIFY(bill->Save());
            if (audited) {
                bill->Audit();
                QVERIFY(prompt->said(S("审核完毕！")));
            }
            number = bill->document().header.SaleNO;
        }
        if (deliveredElsewhere > 0)
            TestRows::execOrFail(
                dm, S("UPDATE TabOutOrderSub SET FetchNum = ? WHERE ID = ?"),
                {Money::fromDouble(deliveredElsewhere).toVariant(), line.toLongLong()});
        QCOMPARE(fetchOf(dm, line), cashSale || audited ? 4.0 : deliveredElsewhere);
        QCOMPARE(finFlagOf(dm, S("XD-6")), cashSale || audited ? 1 : 0);

        QCOMPARE(StrikeRules::FirstRefusal(dm, 4, number), QString());
        QVERIFY(strike(4, number));
        QCOMPARE(fetchOf(dm, line), deliveredElsewhere);
        QCOMPARE(finFlagOf(dm, S("XD-6")), 0);
        QCOMPARE(stockOf(dm, W1, P), 50.0);
    }

    // A reversal is refused while any line, audited or not, draws on one of
    // the document's batches: the receipt, and the transfer's arriving goods.
    void reversalRefusedWhileABatchIsInUse_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("refusal");
        const QString sold = S("此单据已卖出商品，不能冲单！");
        QTest::newRow("receipt named by an unaudited sale") << 3 << true << sold;
        QTest::newRow("receipt nobody drew on") << 3 << false << QString();
        QTest::newRow("transfer whose arrival a sale names") << 54 << true << sold;
        QTest::newRow("transfer nobody drew on") << 54 << false << QString();
    }
    void reversalRefusedWhileABatchIsInUse() {
        QFETCH(int, mode);
        QFETCH(bool, inUse);
        QFETCH(QString, refusal);
        addComeIn(1, S("JH-1"), 0, 601);
        write(stockLine(0, S("1"), W1, 7, "35", S("JH-1"), 601));
        QString batch = lastStockRowId(dm);
        QString number = S("JH-1");
        if (mode == 54) {
            addComeIn(2, S("DB-1"), 7, 602, 1, 2);
            write(stockLine(7, S("2"), W1, -5, "-25", S("DB-1"), 602, batch));
            write(stockLine(7, S("-1"), S("2"), 5, "25", S("DB-1"), 602));
            batch = lastStockRowId(dm);
            number = S("DB-1");
        }
        if (inUse) {
            addSale(1, S("XS-1"), 603, 0);
            StoreDuctRecord sale =
                stockLine(1, S("1"), mode == 54 ? S("2") : W1, -4, "-20", S("XS-1"), 603, batch);
            write(sale);
        }
        QCOMPARE(StrikeRules::FirstRefusal(dm, mode, number), refusal);
    }

    // The sweep for lines without a serial leaves another kind's document
    // that was typed with the same number alone: its goods stay on hand.
    void reversalKeepsAnotherDocumentOfTheSameNumber() {
        addComeIn(1, S("NO-1"), 0, 701);
        write(stockLine(0, S("1"), W1, 5, "25", S("NO-1"), 701));
        addSale(1, S("NO-1"), 702, 1);
        write(stockLine(1, S("1"), W1, -2, "-10", S("NO-1"), 702));
        QVERIFY(strike(4, S("NO-1")));
        QCOMPARE(reversedRows(S("WholeNo = 702")), qint64(1));
        QCOMPARE(reversedRows(S("WholeNo = 701")), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 5.0);
        QVERIFY(RebuildStockOnHand(dm));
        QCOMPARE(stockOf(dm, W1, P), 5.0);
    }

    // Receipt of 7 at 3 for a product costed at 5, a sale of 5 at that cost:
    // neither set the cost price, so neither reversal does. A kind that sets
    // it when written (an assembly's goods) is re-costed by its reversal.
    void reversalLeavesTheCostItDidNotSet() {
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET CostPrice = 5 WHERE ID = 10")));
        addComeIn(1, S("JH-7"), 0, 801);
        write(stockLine(0, S("1"), W1, 7, "21", S("JH-7"), 801));
        const QString batch = lastStockRowId(dm);
        addSale(1, S("XS-7"), 802, 1);
        StoreDuctRecord sale = stockLine(1, S("1"), W1, -5, "-25", S("XS-7"), 802, batch);
        write(sale);
        QVERIFY(AddBatchRefNums(dm, {sale}, 1));
        QCOMPARE(costOfP(), money("5"));
        QVERIFY(strike(4, S("XS-7")));
        QCOMPARE(costOfP(), money("5"));
        QVERIFY(strike(3, S("JH-7")));
        QCOMPARE(costOfP(), money("5"));
        QCOMPARE(stockOf(dm, W1, P), 0.0);

        write(stockLine(0, S("1"), W1, 10, "50", S("JH-8"), 803));
        write(stockLine(6, S("0"), W1, 10, "80", S("ZZ-1"), 804));
        QVERIFY(DuctChangedHook(dm, P));
        QCOMPARE(costOfP(), money("6.5"));
        QVERIFY(ReverseBillStoreDucts(dm, S("804")));
        QCOMPARE(costOfP(), money("5"));
    }

    // Re-pricing sets the cost the clerk typed, whatever the card cost said
    // and whether the stock value carries tax.
    void repricingSetsTheTypedCost_data() {
        QTest::addColumn<QString>("stockValue"); // of 10 on hand
        QTest::addColumn<QString>("newCost");
        QTest::addColumn<QString>("costLine");
        QTest::newRow("receipt at 5 with 17% tax, to 6") << "58.5"
                                                         << "6"
                                                         << "1.5";
        QTest::newRow("card 5 beside a receipt at 6, to 7") << "60"
                                                            << "7"
                                                            << "10";
        QTest::newRow("card and stock agree, 5 to 6") << "50"
                                                      << "6"
                                                      << "10";
    }
    void repricingSetsTheTypedCost() {
        QFETCH(QString, stockValue);
        QFETCH(QString, newCost);
        QFETCH(QString, costLine);
        write(stockLine(0, S("1"), W1, 10, stockValue.toLatin1().constData(), S("JH-9"), 901));
        tabRecPriceControl l;
        l.EditState = 1;
        l.ProductID = 10;
        l.Quantity = money("10");
        l.CurCost = costOfP();
        l.SellPrice = money("10");
        l.NewCost = *Money::parse(newCost);
        PriceBillHeader header;
        header.prcNo = S("PC-1");
        header.date = QDate(2024, 3, 6);
        QCOMPARE(PriceChangeStore::Save(dm, header, true, {l}),
                 PriceChangeStore::SaveResult::Saved);
        QCOMPARE(costOfP(), *Money::parse(newCost));
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct WHERE WinFlag = 23")),
                 *Money::parse(costLine));
    }

    // "重新计算成本" in one statement gives every product the price the
    // per-product routine gives, to the last place, halves away from zero.
    void recountedCostsMatchTheProductRoutine() {
        struct Stock {
            int product;
            const char* quantity;
            const char* value;
        };
        const QList<Stock> stocks{{20, "2", "21.0001"}, {21, "3", "1"},  {22, "2", "-21.0001"},
                                  {23, "7", "100"},     {24, "0", "10"}, {25, "1.5", "0.0001"}};
        for (const Stock& s : stocks) {
            QVERIFY(addProduct(dm, s.product, S("成本"), 1.0, money("99")));
            StoreDuctRecord r = line(W1, QString::number(s.product), 10);
            r.costMoney = money(s.value);
            write(r);
            StoreDuctRecord out =
                line(W1, QString::number(s.product), money(s.quantity).toDouble() - 10, S("1"));
            out.Remark = S("销售出货");
            out.costMoney = Money();
            write(out);
        }
        QVERIFY(addProduct(dm, 26, S("无库存"), 1.0, money("7")));
        QVERIFY(PriceChangeStore::RecalcCosts(dm));
        QHash<int, Money> recounted;
        for (const Stock& s : stocks)
            recounted[s.product] =
                moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {s.product});
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET CostPrice = 99 WHERE ID <> 26")));
        for (const Stock& s : stocks) {
            QVERIFY(DuctChangedHook(dm, QString::number(s.product)));
            QCOMPARE(recounted[s.product],
                     moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {s.product}));
        }
        QCOMPARE(recounted[20], money("10.5001"));
        QCOMPARE(recounted[22], money("-10.5001"));
        QCOMPARE(recounted[24], money("99"));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = 26")), money("7"));
    }

    // Two batches of one day: the older row first, on both backends, also
    // after the older one was written again.
    void sameDayBatchesGoByRow() {
        const QString first = receive(dm, P, 5, "5", S("2024-02-01"));
        const QString second = receive(dm, P, 5, "6", S("2024-02-01"));
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET cBatch = 'B-first' WHERE ID = ?"),
                           {first.toLongLong()}));
        QCOMPARE(FindOpenBatch(dm, P, W1, 1).id, first);
        QVERIFY(AddBatchRefNum(dm, first, 5));
        QCOMPARE(FindOpenBatch(dm, P, W1, 1).id, second);
    }

    // A stored transfer keeps the warehouse its goods went into; its source
    // may still be chosen.
    void loadedTransferLocksItsTarget() {
        addComeIn(5, S("DB-5"), 7, 905, 1, 2);
        TestRows::execOrFail(dm, S("UPDATE tabComeIn SET OptType = (SELECT PlaceName FROM "
                                   "tabPlace WHERE ID = 1) WHERE ComeInID = 5"));
        write(stockLine(7, S("5"), W1, -1, "-5", S("DB-5"), 905));
        write(stockLine(7, S("-1"), S("2"), 1, "5", S("DB-5"), 905));
        auto transfer = shown<TfrmMoveBill>();
        auto* source = transfer->findChild<QComboBox*>(S("pedtPlace"));
        auto* target = transfer->findChild<QComboBox*>(S("pedtCltType"));
        QVERIFY(source->isEnabled() && target->isEnabled());
        QVERIFY(transfer->LoadBillByNo(S("DB-5")));
        QVERIFY(source->isEnabled());
        QVERIFY(!target->isEnabled());
        transfer->NewBill();
        QVERIFY(source->isEnabled() && target->isEnabled());
    }

    void cleanupTestCase() { db.drop(); }
};

SALES_DB_TEST_MAIN(TestBookingIntegrity)
#include "tst_bookingintegrity.moc"
