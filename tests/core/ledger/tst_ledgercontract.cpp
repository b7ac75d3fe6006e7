/*
 * Tests the stock-line ledger in TabStoreDuct on an AccountSetCase account set. prepareAccountSet
 * adds products 11 and 12, and resetRows empties the ledger, stock and header tables and sets
 * every cost price to 0. Slots write lines through WriteStoreDucts, addStockRow or StoreDuctHook.
 * They then read back stock on hand, a batch row's issued quantity (batrefNum) and the cost price.
 * Reversal, deletion, RecalcBatchRefNums and RebuildStockOnHand must all agree with the
 * step-by-step updates.
 */
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/PickListQueries.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace LedgerFixture;

// The stock-line ledger as the document windows and the reversal rely on it:
// reversed rows count nowhere, batches give and take by signed sums, hook
// consumption draws on batches and writers refuse what they cannot store.
class TestLedgerContract : public AccountSetCase {
    Q_OBJECT

    double stock(const char* place = "1", const char* product = "11") {
        // Dereferences StockOnHand's result without checking it. The defaults are warehouse 1 and
        // product 11.
        return *StockOnHand(dm, QString::fromLatin1(place), QString::fromLatin1(product));
    }
    Money costPrice(int product = 11) {
        return moneyOf(dm, QStringLiteral("SELECT CostPrice FROM tabProduct WHERE ID = ?"),
                       {product});
    }
    double issued(const QString& rowId) {
        // batrefNum is the quantity already issued from this batch row, read back as a double.
        return moneyOf(dm, QStringLiteral("SELECT batrefNum FROM TabStoreDuct WHERE ID = ?"),
                       {rowId.toLongLong()})
            .toDouble();
    }
    // A ledger row drawing on `batch`, belonging to serial `wholeNo`.
    bool addDrawingRow(const QString& batch, const char* quantity, int winFlag, qint64 wholeNo,
                       int strike = 0) {
        // Adds a drawing row for product 11 in warehouse 1 on 2024-02-01, starting with batrefNum
        // and BackNum at 0. Its header has to be added separately with addHeader.
        return dm.ExecSql(QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, "
                                         "SNumber, batrefNum, WinFlag, batrefID, WholeNo, "
                                         "StrikeFlag, BackNum, hasOutNo) "
                                         "VALUES (1, 1, 11, ?, ?, 0, ?, ?, ?, ?, 0, 0)"),
                          {QDate(2024, 2, 1), money(quantity).toVariant(), winFlag,
                           batch.toLongLong(), wholeNo, strike});
    }
    // The header that carries the serial's audit mark, in its kind's table.
    bool addHeader(int winFlag, qint64 wholeNo, int audit) {
        // Kind 1 writes a sales header and kind 5 a tabCheck header. Every other kind goes to
        // tabComeIn with its WinFlag.
        if (winFlag == 1)
            return dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo, "
                                             "AuditFlag) VALUES (?, ?, ?, ?)"),
                              {wholeNo, QStringLiteral("XS-%1").arg(wholeNo), wholeNo, audit});
        if (winFlag == 5)
            return dm.ExecSql(QStringLiteral("INSERT INTO tabCheck (ChkNo, WholeNo, AuditFlag) "
                                             "VALUES (?, ?, ?)"),
                              {QStringLiteral("PD-%1").arg(wholeNo), wholeNo, audit});
        return dm.ExecSql(QStringLiteral("INSERT INTO tabComeIn (ComeInID, ComeInNo, WholeNo, "
                                         "AuditFlag, WinFlag) VALUES (?, ?, ?, ?, ?)"),
                          {wholeNo, QStringLiteral("LL-%1").arg(wholeNo), wholeNo, audit, winFlag});
    }

public:
    TestLedgerContract() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, 11, QStringLiteral("螺丝")));
        QVERIFY(addProduct(dm, 12, QStringLiteral("螺母")));
    }
    void resetRows() override {
        for (const char* table : {"TabStoreDuct", "tabStorage", "tabSales", "tabComeIn", "tabCheck",
                                  "tabSaleBack", "tabComeInBack"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
        // Sets every cost price to 0, so costPrice comparisons start from a known value.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = 0")));
    }

private slots:
    void reversedReceiptCountsNowhere() {
        // Two receipts, serial 600 of 5 units costing 50 and serial 601 of 10 units costing 200.
        StoreDuctRecord first = line("1", "11", 5, QStringLiteral("0"), QStringLiteral("600"));
        first.costMoney = money("50");
        StoreDuctRecord second = line("1", "11", 10, QStringLiteral("0"), QStringLiteral("601"));
        second.costMoney = money("200");
        QVERIFY(WriteStoreDucts(dm, {first}));
        const QString firstRow = lastStockRowId(dm);
        QVERIFY(WriteStoreDucts(dm, {second}));
        const QString secondRow = lastStockRowId(dm);
        QVERIFY(DuctChangedHook(dm, QStringLiteral("11")));
        QCOMPARE(stock(), 15.0);
        // Only the second batch holds 6, because the first has just 5.
        QCOMPARE(FindOpenBatch(dm, QStringLiteral("11"), QStringLiteral("1"), 6).id, secondRow);

        const Money cost = costPrice();
        // Reversing serial 601 takes its 10 units out of the 15 on hand.
        QVERIFY(ReverseBillStoreDucts(dm, QStringLiteral("601")));
        QCOMPARE(stock(), 5.0);
        // A receipt's rows never set the cost price: their reversal keeps it.
        QCOMPARE(costPrice(), cost);
        QVERIFY(!FindOpenBatch(dm, QStringLiteral("11"), QStringLiteral("1"), 6).found());
        // The reversed batch has nothing left to draw on, while the first batch still has all 5.
        QCOMPARE(GetLineRemain(dm, QStringLiteral("1"), secondRow), 0.0);
        QCOMPARE(GetLineRemain(dm, QStringLiteral("1"), firstRow), 5.0);
        // The journals still see the row, marked.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct WHERE WholeNo = 601 "
                                          "AND StrikeFlag = 1")),
                 1);
        // A second reversal changes nothing; a rebuild agrees with the increments.
        QVERIFY(ReverseBillStoreDucts(dm, QStringLiteral("601")));
        QCOMPARE(stock(), 5.0);
        QVERIFY(RebuildStockOnHand(dm));
        QCOMPARE(stock(), 5.0);
        // Deleting a reversed document leaves stock on hand alone.
        QVERIFY(DelBillStoreDuct(dm, QStringLiteral("601")));
        QCOMPARE(stock(), 5.0);
    }

    void reversedSaleGivesItsBatchBack() {
        // A batch of 10 with nothing issued.
        const QString batch =
            addStockRow(dm, 1, 11, "10", "0", QStringLiteral("2024-01-01"), QStringLiteral("B1"));
        QVERIFY(RebuildStockOnHand(dm));
        StoreDuctRecord sale = line("1", "11", -4, QStringLiteral("1"), QStringLiteral("602"));
        sale.Remark = QStringLiteral("销售出货");
        sale.batrefID = batch;
        QVERIFY(WriteStoreDucts(dm, {sale}));
        QVERIFY(AddBatchRefNums(dm, {sale}, +1)); // its audit
        QCOMPARE(issued(batch), 4.0);
        QCOMPARE(stock(), 6.0);
        // The reversal returns the 4 issued units to the batch and to stock.
        QVERIFY(ReverseBillStoreDucts(dm, QStringLiteral("602")));
        QCOMPARE(issued(batch), 0.0);
        QCOMPARE(stock(), 10.0);
        // A full recalculation skips the reversed line and agrees with the reversal.
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(issued(batch), 0.0);
    }

    void reversalInsideAFailedSaveLeavesEverything() {
        StoreDuctRecord receipt = line("1", "11", 10, QStringLiteral("0"), QStringLiteral("603"));
        QVERIFY(WriteStoreDucts(dm, {receipt}));
        {
            // Reverses inside a save that a failing statement then stops from committing. The
            // unchanged stock and the missing strike marks show the reversal rolled back with the
            // save.
            TransactionGuard save(dm.acnDB);
            QVERIFY(ReverseBillStoreDucts(dm, QStringLiteral("603")));
            QVERIFY(!dm.ExecSql(QStringLiteral("UPDATE no_such_table SET a = 1")));
            QVERIFY(!save.commit());
        }
        QCOMPARE(stock(), 10.0);
        QCOMPARE(
            count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct WHERE StrikeFlag = 1")), 0);
    }

    void linesOfOneDocumentAddUpOnABatch() {
        const QString batch =
            addStockRow(dm, 1, 11, "8", "0", QStringLiteral("2024-01-01"), QStringLiteral("B8"));
        // Two lines of 5 against a batch of 8. They are summed into one shortage, listed at index
        // 0, with 8 available and 10 needed.
        StoreDuctRecordList lines{line("1", "11", -5, QStringLiteral("1")),
                                  line("1", "11", -5, QStringLiteral("1"))};
        for (StoreDuctRecord& l : lines)
            l.batrefID = batch;
        const QList<StockShortage> shortages = FindStockShortages(dm, lines, QStringLiteral("1"));
        QCOMPARE(shortages.size(), 1);
        QCOMPARE(shortages[0].index, 0);
        QCOMPARE(shortages[0].available, 8.0);
        QCOMPARE(shortages[0].needed, 10.0);
        // A single line of 5 fits in the 8.
        lines.removeLast();
        QVERIFY(FindStockShortages(dm, lines, QStringLiteral("1")).isEmpty());

        // A batch already overdrawn is listed, even for a line that adds nothing.
        const QString overdrawn =
            addStockRow(dm, 1, 11, "5", "7", QStringLiteral("2024-01-02"), QStringLiteral("B5"));
        // The batch was received as 5 with 7 already issued, so it shows -2 available. The loaded
        // line is unchanged from its saved quantity of -3, adds nothing, and is listed anyway.
        StoreDuctRecord loaded = line("1", "11", -3, QStringLiteral("1"));
        loaded.EditState = LineState::Loaded;
        loaded.LoadedSnumber = -3;
        loaded.batrefID = overdrawn;
        const QList<StockShortage> listed = FindStockShortages(dm, {loaded}, QStringLiteral("1"));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].available, -2.0);
    }

    void hookConsumptionDrawsOnBatchesOldestFirst() {
        const QString older =
            addStockRow(dm, 1, 11, "4", "0", QStringLiteral("2024-01-01"), QStringLiteral("O"));
        const QString newer =
            addStockRow(dm, 1, 11, "8", "0", QStringLiteral("2024-01-02"), QStringLiteral("N"));
        QVERIFY(RebuildStockOnHand(dm));
        // Six units used under serial 700, the serial the rows are read back by below.
        StoreDuctRec used{QStringLiteral("1"),
                          QStringLiteral("11"),
                          QStringLiteral("2024-03-01"),
                          QStringLiteral("商品组装"),
                          QStringLiteral("ZZ-1"),
                          money("10"),
                          money("-6"),
                          QStringLiteral("6"),
                          QStringLiteral("700"),
                          money("60"),
                          QStringLiteral("个")};
        QVERIFY(StoreDuctHook(dm, used, 7));
        DataQuery rows(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(rows,
                                     QStringLiteral("SELECT SNumber, batrefID, CostMoney FROM "
                                                    "TabStoreDuct WHERE WholeNo = 700 ORDER BY ID"),
                                     {}, 1));
        QStringList seen;
        // Each row is rendered as quantity@batch=cost so the list can be compared in one go.
        for (; !rows.eof(); rows.next())
            seen << rows.money(0).toString(0) + QLatin1Char('@') + rows.text(1) + QLatin1Char('=') +
                        rows.money(2).toString(0);
        // The older batch's 4 units are taken first at -40, and the remaining 2 come from the
        // newer batch at -20, which is 10 per unit.
        QCOMPARE(seen, (QStringList{QStringLiteral("-4@") + older + QStringLiteral("=-40"),
                                    QStringLiteral("-2@") + newer + QStringLiteral("=-20")}));
        QCOMPARE(issued(older), 4.0);
        QCOMPARE(issued(newer), 2.0);
        QCOMPARE(stock(), 6.0);
        QVERIFY(RecalcBatchRefNums(dm)); // hook rows have no audit: they count
        QCOMPARE(issued(older), 4.0);
        QCOMPARE(issued(newer), 2.0);

        // Deleting serial 700 returns both batches' issued units and restores all 12 on hand.
        QVERIFY(DelBillStoreDuct(dm, QStringLiteral("700")));
        QCOMPARE(issued(older), 0.0);
        QCOMPARE(issued(newer), 0.0);
        QCOMPARE(stock(), 12.0);
    }

    // A receipt of 10 and the rows drawing on it: quantity, kind, the audit
    // mark of the row's header and whether the row is reversed.
    void recalcCountsBookedRowsBySignedSum_data() {
        QTest::addColumn<QStringList>("rows"); // quantity:kind:audit:strike
        QTest::addColumn<double>("expected");
        QTest::newRow("audited sales") << QStringList{"-4:1:1:0", "-3:1:1:0"} << 7.0;
        QTest::newRow("audit mark 2 counts too") << QStringList{"-4:1:2:0", "-3:1:1:0"} << 7.0;
        QTest::newRow("one unaudited") << QStringList{"-4:1:1:0", "-3:1:0:0"} << 4.0;
        QTest::newRow("requisition and material return")
            << QStringList{"-5:8:1:0", "2:9:1:0"} << 3.0;
        QTest::newRow("reversed sale not counted") << QStringList{"-4:1:1:0", "-3:1:1:1"} << 4.0;
        // A count surplus of +2 alone leaves -2 issued; the result is not floored at 0.
        QTest::newRow("count surplus alone is not floored") << QStringList{"2:5:1:0"} << -2.0;
        // Issuing 12 from a receipt of 10 records only 10.
        QTest::newRow("more than the receipt is capped") << QStringList{"-12:1:1:0"} << 10.0;
    }
    void recalcCountsBookedRowsBySignedSum() {
        QFETCH(QStringList, rows);
        QFETCH(double, expected);
        // The batch starts with 9 issued, so the expected value shows the recalculation replaced
        // that figure rather than adding to it.
        const QString receipt =
            addStockRow(dm, 1, 11, "10", "9", QStringLiteral("2024-01-01"), QStringLiteral("R"));
        // Each drawing row gets its own serial, from 801 up, with a header carrying its audit
        // mark.
        qint64 wholeNo = 800;
        for (const QString& row : rows) {
            const QStringList f = row.split(QLatin1Char(':'));
            ++wholeNo;
            QVERIFY(addHeader(f[1].toInt(), wholeNo, f[2].toInt()));
            QVERIFY(addDrawingRow(receipt, f[0].toLatin1().constData(), f[1].toInt(), wholeNo,
                                  f[3].toInt()));
        }
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(issued(receipt), expected);
    }

    void writersRefuseWhatTheyCannotStore_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("product ID not a number") << "id";
        QTest::newRow("date in another form") << "date";
        QTest::newRow("batch date in another form") << "batchdate";
        QTest::newRow("quantity against its kind") << "sign";
        QTest::newRow("unknown kind") << "kind";
        QTest::newRow("update of a vanished row") << "update";
        QTest::newRow("delete of a vanished row") << "delete";
        QTest::newRow("row ID not a number") << "rowid";
    }
    void writersRefuseWhatTheyCannotStore() {
        QFETCH(QString, fault);
        // One good line of 10 is written first as the baseline.
        QVERIFY(WriteStoreDucts(dm, {line("1", "11", 10)}));
        const QString existing = lastStockRowId(dm);
        StoreDuctRecord bad = line("1", "11", 3);
        if (fault == QLatin1String("id"))
            bad.Ductid = QStringLiteral("11a");
        else if (fault == QLatin1String("date"))
            bad.RecDate = QStringLiteral("01.03.2024");
        else if (fault == QLatin1String("batchdate"))
            bad.BatDate = QStringLiteral("2024-13-01");
        else if (fault == QLatin1String("sign"))
            bad.Snumber = -3;
        else if (fault == QLatin1String("kind"))
            bad.WinFlag = QStringLiteral("12");
        else {
            // The remaining faults mark the line as changed or deleted, pointing at an ID 99 past
            // the existing row or at the existing ID with "x" appended.
            bad.EditState =
                fault == QLatin1String("delete") ? LineState::Deleted : LineState::Changed;
            bad.ID = fault == QLatin1String("rowid") ? existing + QStringLiteral("x")
                                                     : QString::number(existing.toLongLong() + 99);
        }
        // The good line written with it goes too: the list is one save.
        QVERIFY(!WriteStoreDucts(dm, {line("1", "11", 1), bad}));
        // For a faulty new line, InsertStoreDucts on its own refuses as well.
        if (bad.EditState == LineState::New)
            QVERIFY(!InsertStoreDucts(dm, {bad}));
        // Only the baseline row remains, and its 10 on hand are unchanged.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct")), 1);
        QCOMPARE(stock(), 10.0);
        // A serial that is not a number, or an empty one, is refused.
        QVERIFY(!DelBillStoreDuct(dm, QStringLiteral("5x")));
        QVERIFY(!ReverseBillStoreDucts(dm, QStringLiteral("")));
    }

    void kindsAndHeaderStamp() {
        // Kind 7's text depends on the sign of the quantity.
        QCOMPARE(StockKindText(7, -2), QStringLiteral("商品出库(调拨)"));
        QCOMPARE(StockKindText(7, 2), QStringLiteral("商品入库(调拨)"));
        QCOMPARE(StockKindText(6, -1), QStringLiteral("商品拆卸"));
        QCOMPARE(StockKindText(23), QStringLiteral("库存调价"));
        // A negative quantity fits the outgoing transfer text and a positive one does not.
        QVERIFY(QuantityFitsKind(7, QStringLiteral("商品出库(调拨)"), -1));
        QVERIFY(!QuantityFitsKind(7, QStringLiteral("商品出库(调拨)"), 1));
        QVERIFY(!QuantityFitsKind(22, QStringLiteral("费用分摊"), 1));
        QVERIFY(QuantityFitsKind(-5, QString(), -1));
        // A quantity of 0 is refused for kind 13.
        QVERIFY(!QuantityFitsKind(13, QString(), 0));

        StoreDuctRecordList lines{line("9", "11", -2), line("9", "12", 3)};
        // The empty warehouse field leaves each line's own PlaceId of 9 in place. The other
        // stamped fields are checked below.
        StampStockHeader(lines, {QStringLiteral("44"), QString(), QStringLiteral("2024-05-06"),
                                 QString(), QStringLiteral("DB-20240506-0001"), QStringLiteral("7"),
                                 QStringLiteral("901")});
        for (const StoreDuctRecord& l : lines) {
            QCOMPARE(l.Pid, QStringLiteral("44"));
            QCOMPARE(l.PlaceId, QStringLiteral("9")); // a transfer keeps each line's warehouse
            QCOMPARE(l.RecDate, QStringLiteral("2024-05-06"));
            QCOMPARE(l.BillNO, QStringLiteral("DB-20240506-0001"));
            QCOMPARE(l.WinFlag, QStringLiteral("7"));
            QCOMPARE(l.WholeNo, QStringLiteral("901"));
        }
        // The remark is chosen per line from its sign: -2 goes out and +3 comes in.
        QCOMPARE(lines[0].Remark, QStringLiteral("商品出库(调拨)"));
        QCOMPARE(lines[1].Remark, QStringLiteral("商品入库(调拨)"));
    }

    void historyListsBillsAuditedInTheProgram() {
        // An audited sale inserted directly is listed once in AllInOut and once in DealHistory.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, "
                                          "ClientID, RecNum, WholeNo, AuditFlag) "
                                          "VALUES (31, 'XS-20240301-0031', ?, 2, 100, 931, 1)"),
                           {QDate(2024, 3, 1)}));
        QCOMPARE(count(dm, QStringLiteral(
                               "SELECT COUNT(*) FROM AllInOut WHERE mNo = 'XS-20240301-0031'")),
                 1);
        QCOMPARE(count(dm, QStringLiteral(
                               "SELECT COUNT(*) FROM DealHistory WHERE mNo = 'XS-20240301-0031'")),
                 1);
    }

    void saleReturnedInTheProgramShowsItsReturnedAmount() {
        const QDate day = QDate::currentDate();
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, "
                                          "ClientID, RecNum, WholeNo, StrikeFlag, AuditFlag) "
                                          "VALUES (41, 'XS-41', ?, 2, 100, 941, 0, 1)"),
                           {day}));
        // A line of 5 units at price 10 with Rebate 0.9, TaxRate 0.1 and BackNum 2.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, "
                                          "RecDate, SNumber, UPrice, Rebate, TaxRate, BackNum, "
                                          "WinFlag, WholeNo, batrefID, batrefNum, hasOutNo) "
                                          "VALUES (41, 1, 11, ?, -5, 10, 0.9, 0.1, 2, 1, 941, -1, "
                                          "0, 0)"),
                           {day}));
        PickList::Request request;
        request.kind = PickList::Sale;
        request.argument = QStringLiteral("2");
        // The date window runs from the day before to the day after, so today's sale is included.
        request.from = day.addDays(-1);
        request.to = day.addDays(1);
        QString sql;
        QVariantList values;
        QVERIFY(PickList::statement(request, &sql, &values));
        DataQuery query(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(query, sql, values, 1));
        QVERIFY(!query.eof());
        QCOMPARE(query.money(6), money("19.8")); // 10 x 0.9 x 2 x 1.1
    }
};

SALES_DB_TEST_MAIN(TestLedgerContract)
#include "tst_ledgercontract.moc"
