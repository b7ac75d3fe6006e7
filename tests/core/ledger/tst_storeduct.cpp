/*
 * Tests for the stock-line ledger, run against a live account set: writing lines by edit state,
 * both list writers, loading, lookup of open batches, rebuilding batch counts, remaining quantity,
 * product rate, saved column choices and stock on hand. prepareAccountSet adds three products, and
 * resetRows empties the line, storage and column tables. Two helpers in the anonymous namespace
 * check results straight from the database. storedRow reads one TabStoreDuct row by ID.
 * stockMismatches checks summed line quantities against tabStorage, so a test that ends with no
 * mismatches shows that its writers kept tabStorage in step with the lines.
 */
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/ledger/UnitRates.h"
#include "core/widgets/ColSelect.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace LedgerFixture;

namespace {

// The raw columns of one TabStoreDuct row. found stays false when no row was read, which lets a
// test assert that a line was deleted. The numbers stay 0 in that case.
struct StoredRow {
    QString place, product, batDate, priorSubId, batrefId;
    double quantity = 0, backNum = 0, hasOutNo = 0, batrefNum = 0;
    bool found = false;
};

// Binds the ID as a 64-bit integer. A failed query and a missing row both return a default
// StoredRow with found false, so a caller cannot tell the two apart.
StoredRow storedRow(TdmPublic& dm, const QString& id) {
    StoredRow row;
    DataQuery q(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            q,
            QStringLiteral("SELECT PlaceID, DuctID, BatDate, PriorSubID, batrefID, SNumber, "
                           "BackNum, hasOutNo, batrefNum FROM TabStoreDuct WHERE ID = ?"),
            {id.toLongLong()}, 1) ||
        q.eof())
        return row;
    row.found = true;
    row.place = q.text(0);
    row.product = q.text(1);
    // Converted to ISO text so tests can compare against literals such as "2025-06-30".
    row.batDate = q.date(2).toString(Qt::ISODate);
    row.priorSubId = q.text(3);
    row.batrefId = q.text(4);
    // quantity holds SNumber. The money columns become doubles so QCOMPARE can take plain
    // literals.
    row.quantity = q.money(5).toDouble();
    row.backNum = q.money(6).toDouble();
    row.hasOutNo = q.money(7).toDouble();
    row.batrefNum = q.money(8).toDouble();
    return row;
}

// Every (warehouse, product) whose stock lines and tabStorage disagree.
QStringList stockMismatches(TdmPublic& dm) {
    QStringList mismatches;
    DataQuery q(dm.acnDB);
    // The key set k is the union of pairs from lines and from storage. A pair found on only one
    // side still appears, with its missing sum coalesced to 0. Lines with WinFlag 12 or more are
    // left out of the line sum, so such lines, like WinFlag 23 cost lines, never count as stock.
    const bool ok = TdmPublic::ExecQuery(
        q,
        QStringLiteral(
            "SELECT k.PlaceID, k.DuctID, COALESCE((SELECT SUM(d.SNumber) FROM TabStoreDuct d "
            "WHERE d.PlaceID = k.PlaceID AND d.DuctID = k.DuctID AND d.WinFlag < 12), 0), "
            "COALESCE((SELECT SUM(s.SNumber) FROM tabStorage s WHERE s.PlaceID = k.PlaceID AND "
            "s.ProductID = k.DuctID), 0), (SELECT COUNT(*) FROM tabStorage s WHERE s.PlaceID = "
            "k.PlaceID AND s.ProductID = k.DuctID) FROM (SELECT PlaceID, DuctID FROM TabStoreDuct "
            "WHERE WinFlag < 12 UNION SELECT PlaceID, ProductID FROM tabStorage) k"),
        {}, 1);
    // A failed query gives a one-entry list rather than an empty one, so tests that expect no
    // mismatches fail and show the error text.
    if (!ok)
        return {QStringLiteral("query failed: ") + q.lastErrorText()};
    for (; !q.eof(); q.next()) {
        // The count check catches duplicates that the sum check misses. For example, lines
        // totalling 7 against two storage rows of 3 and 4 have equal sums but are still reported.
        if (q.money(2) != q.money(3) || q.integer(4) > 1)
            mismatches << QStringLiteral("%1/%2: lines %3, storage %4 in %5 rows")
                              .arg(q.text(0), q.text(1), q.money(2).toString(),
                                   q.money(3).toString(), q.text(4));
    }
    return mismatches;
}

} // namespace

// Each private slot is one Qt test case. dm comes from AccountSetCase and is the connection passed
// to every ledger call.
class TestStoreDuct : public AccountSetCase {
    Q_OBJECT

public:
    TestStoreDuct() : AccountSetCase(QString()) {}

private:
    // Product 12 is added with a null rate. productRate relies on 11, 12 and 13 existing, with 13
    // at rate 2.5.
    void prepareAccountSet() override {
        QVERIFY(addProduct(dm, 11, QStringLiteral("螺丝"), 12.0));
        QVERIFY(addProduct(dm, 12, QStringLiteral("螺母"), QVariant()));
        QVERIFY(addProduct(dm, 13, QStringLiteral("垫片"), 2.5));
    }
    // All three tables are emptied, so row counts and IDs seen in one case never carry over from
    // another.
    void resetRows() override {
        for (const char* table : {"TabStoreDuct", "tabStorage", "tabVisiCol"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)));
    }

private slots:

    void savingAListWritesEachLineByItsState() {
        QVERIFY(WriteStoreDucts(dm, {line("1", "11", 5), line("1", "12", 6), line("1", "13", 7)}));
        StoreDuctRecordList lines;
        QVERIFY(LoadBillStoreDucts(dm, QStringLiteral("70"), QStringLiteral("0"), lines));
        QCOMPARE(lines.size(), 3);
        const QString kept = lines[0].ID, changed = lines[1].ID, deleted = lines[2].ID;

        lines[0].Snumber = 50; // state Loaded: must not reach the database
        lines[1].Snumber = 60;
        // The 60 read back below shows that the row is rewritten only after markChanged.
        LineList::markChanged(lines[1]);
        LineList::deleteLine(lines, 2);
        lines.append(line("2", "13", 8));
        // The line marked Deleted is still in the list but is not counted as visible: 4 entries, 3
        // visible.
        QCOMPARE(LineList::visibleCount(lines), 3);
        QVERIFY(WriteStoreDucts(dm, lines));

        // 3 rows, because 3 written minus 1 deleted plus 1 inserted.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct")), 3);
        QCOMPARE(storedRow(dm, kept).quantity, 5.0);
        QCOMPARE(storedRow(dm, changed).quantity, 60.0);
        QVERIFY(!storedRow(dm, deleted).found);
        // The appended line is the newest row, so lastStockRowId reaches it without knowing its
        // ID.
        const StoredRow inserted = storedRow(dm, lastStockRowId(dm));
        QCOMPARE(inserted.place, QStringLiteral("2"));
        QCOMPARE(inserted.quantity, 8.0);
        QVERIFY(stockMismatches(dm).isEmpty());
    }

    // New lines go in by a few statements of many rows: a long list keeps its
    // order (IDs follow the list) across statements, and one bad line far down
    // the list leaves nothing written.
    void longListsKeepTheirOrderAndFailWhole_data() {
        // The same checks run once per list writer. The flag selects InsertStoreDucts when true.
        QTest::addColumn<bool>("insertWriter");
        QTest::newRow("WriteStoreDucts") << false;
        QTest::newRow("InsertStoreDucts") << true;
    }
    void longListsKeepTheirOrderAndFailWhole() {
        QFETCH(bool, insertWriter);
        // Routes every write in this test through the writer chosen by the data row.
        const auto write = [&](const StoreDuctRecordList& list) {
            return insertWriter ? InsertStoreDucts(dm, list) : WriteStoreDucts(dm, list);
        };
        StoreDuctRecordList lines;
        // 250 lines alternate product 12 (even i) and 11 (odd i). itemNo is i and quantity is i +
        // 1, so after a load both the position and the value can be checked.
        for (int i = 0; i < 250; ++i) {
            StoreDuctRecord r = line("1", i % 2 ? "11" : "12", i + 1);
            r.itemNo = QString::number(i);
            lines << r;
        }
        StoreDuctRecordList bad = lines;
        bad[170].RecDate = QStringLiteral("2024-13-01");
        QVERIFY(!write(bad));
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct")), 0);

        QVERIFY(write(lines));
        StoreDuctRecordList loaded;
        QVERIFY(LoadBillStoreDucts(dm, QStringLiteral("70"), QStringLiteral("0"), loaded));
        QCOMPARE(loaded.size(), 250);
        for (int i = 0; i < 250; ++i) {
            // Loaded position i must hold itemNo i, so the load order follows the order the lines
            // were written in.
            QCOMPARE(loaded[i].itemNo, QString::number(i));
            QCOMPARE(loaded[i].Snumber, double(i + 1));
        }
        QVERIFY(stockMismatches(dm).isEmpty());
    }

    // Deleting a New line removes it from the list. Deleting a Loaded line keeps it in the list,
    // marked Deleted, so the writer can still remove its row.
    void lineListEditStates() {
        StoreDuctRecordList lines{line("1", "11", 1), line("1", "12", 2), line("1", "13", 3)};
        lines[0].EditState = LineState::Loaded;
        lines[2].EditState = LineState::Loaded;
        LineList::deleteLine(lines, 1); // new: dropped
        QCOMPARE(lines.size(), 2);
        LineList::deleteLine(lines, 0); // written: kept, marked
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].EditState, LineState::Deleted);
        // After the deletions the list is [Deleted, Loaded]. Visible row 0 maps to list index 1,
        // skipping the deleted entry, and visible row 1 does not exist, so it gives -1.
        QCOMPARE(LineList::indexOfRow(lines, 0), 1);
        QCOMPARE(LineList::indexOfRow(lines, 1), -1);
        StoreDuctRecord fresh = line("1", "11", 1);
        // markChanged leaves a New line as New, so a line that was never saved is still inserted
        // rather than updated.
        LineList::markChanged(fresh);
        QCOMPARE(fresh.EditState, LineState::New);
        FreeRecordList(lines);
        QVERIFY(lines.isEmpty());
    }

    void defaultsOfNewRows_data() {
        QTest::addColumn<bool>("insertWriter");
        QTest::addColumn<QString>("batDate");
        QTest::addColumn<QString>("expectedBatDate");
        // With no batch date, each writer stores its own default: 1999-01-01 for WriteStoreDuct,
        // 3000-01-01 for InsertStoreDuct. A given date is stored unchanged by both.
        QTest::newRow("WriteStoreDuct, no batch date")
            << false << QString() << QStringLiteral("1999-01-01");
        QTest::newRow("InsertStoreDuct, no batch date")
            << true << QString() << QStringLiteral("3000-01-01");
        QTest::newRow("WriteStoreDuct, batch date kept")
            << false << QStringLiteral("2025-06-30") << QStringLiteral("2025-06-30");
        QTest::newRow("InsertStoreDuct, batch date kept")
            << true << QStringLiteral("2025-06-30") << QStringLiteral("2025-06-30");
    }
    // Besides the batch date, a new row gets "-1" for PriorSubID and batrefID and 0 for the three
    // counters, even though the record's PriorSubID is empty.
    void defaultsOfNewRows() {
        QFETCH(bool, insertWriter);
        QFETCH(QString, batDate);
        QFETCH(QString, expectedBatDate);
        StoreDuctRecord record = line("1", "11", 4);
        record.BatDate = batDate;
        record.EditState =
            insertWriter ? LineState::Loaded : LineState::New; // Insert ignores the state
        QVERIFY(insertWriter ? InsertStoreDuct(dm, record) : WriteStoreDuct(dm, record));
        QVERIFY(record.PriorSubID.isEmpty()); // the caller's record is left as it was
        const StoredRow row = storedRow(dm, lastStockRowId(dm));
        QVERIFY(row.found);
        QCOMPARE(row.batDate, expectedBatDate);
        QCOMPARE(row.priorSubId, QStringLiteral("-1"));
        QCOMPARE(row.batrefId, QStringLiteral("-1"));
        QCOMPARE(row.backNum, 0.0);
        QCOMPARE(row.hasOutNo, 0.0);
        QCOMPARE(row.batrefNum, 0.0);
    }

    // BackNum, hasOutNo and batrefNum are set directly in the database. A Changed write then
    // updates SNumber to 9 and must leave them at 2, 3 and 4, whatever the record holds for them.
    void updateKeepsReturnedIssuedAndOutNumbers() {
        QVERIFY(WriteStoreDuct(dm, line("1", "11", 10)));
        const QString id = lastStockRowId(dm);
        QVERIFY(dm.ExecSql(
            QStringLiteral("UPDATE TabStoreDuct SET BackNum = 2, hasOutNo = 3, batrefNum = 4 "
                           "WHERE ID = ?"),
            {id.toLongLong()}));
        StoreDuctRecord record = line("1", "11", 9);
        record.ID = id;
        record.EditState = LineState::Changed;
        QVERIFY(WriteStoreDuct(dm, record));
        const StoredRow row = storedRow(dm, id);
        QCOMPARE(row.quantity, 9.0);
        QCOMPARE(row.backNum, 2.0);
        QCOMPARE(row.hasOutNo, 3.0);
        QCOMPARE(row.batrefNum, 4.0);
    }

    // One bill line of kind 1 is written with every optional field set. It refers to a batch row
    // of the same product and warehouse. Two more lines are written, but only the first must come
    // back from a kind 1 load.
    void loadingReadsEveryField() {
        StoreDuctRecord written = line("2", "13", -3.25, QStringLiteral("1"));
        written.itemNo = QStringLiteral("item-7");
        written.cDefine = QStringLiteral("蓝色");
        written.PriorSubID = QStringLiteral("41");
        written.PriorNo = QStringLiteral("DD-20240220-0003");
        written.cBatch = QStringLiteral("B-77");
        written.BatDate = QStringLiteral("2026-02-28");
        // The batch it draws on: a row of its product and warehouse.
        const QString batch = addStockRow(dm, 2, 13, "5", "0", QStringLiteral("2024-01-01"),
                                          QStringLiteral("B-77"), 0, -1);
        QVERIFY(!batch.isEmpty());
        written.batrefID = batch;
        written.TaxRate = money("0.17");
        // The load below expects 8.1235, the value rounded to four decimals.
        written.Number1 = money("8.12345"); // kept to 1/10000
        written.costMoney = money("-32.5");
        written.TotMoney = money("-40.625");
        QVERIFY(WriteStoreDuct(dm, written));
        QVERIFY(
            dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET BackNum = 1.5, batrefNum = 0.25")));
        QVERIFY(
            WriteStoreDuct(dm, line("2", "99", -1, QStringLiteral("1")))); // product gone: skipped
        // Kind 3 differs from the kind 1 being loaded, so this line must not appear.
        QVERIFY(WriteStoreDuct(dm, line("2", "11", 1, QStringLiteral("3")))); // other kind

        StoreDuctRecordList lines{line("9", "9", 1)}; // emptied first
        // Loads bill 70, kind 1. The list is cleared first, so the stale line placed in it must be
        // gone.
        QVERIFY(LoadBillStoreDucts(dm, QStringLiteral("70"), QStringLiteral("1"), lines));
        QCOMPARE(lines.size(), 1);
        const StoreDuctRecord& r = lines[0];
        QCOMPARE(r.EditState, LineState::Loaded);
        QCOMPARE(r.Pid, QStringLiteral("70"));
        QCOMPARE(r.PlaceId, QStringLiteral("2"));
        QCOMPARE(r.Ductid, QStringLiteral("13"));
        QCOMPARE(r.ProductNO, QStringLiteral("P13"));
        QCOMPARE(r.ProductName, QStringLiteral("垫片"));
        QCOMPARE(r.specs, QStringLiteral("S13"));
        QCOMPARE(r.itemNo, QStringLiteral("item-7"));
        QCOMPARE(r.RecDate, QStringLiteral("2024-03-01"));
        QCOMPARE(r.Remark, QStringLiteral("进货入库"));
        QCOMPARE(r.Snumber, -3.25);
        // LoadedSnumber keeps the quantity as read, next to Snumber, which the user may edit
        // later.
        QCOMPARE(r.LoadedSnumber, -3.25);
        QCOMPARE(r.Uprice, money("12.5"));
        QCOMPARE(r.Rebate, money("1"));
        QCOMPARE(r.TaxRate, money("0.17"));
        QCOMPARE(r.CostPrice, money("10"));
        QCOMPARE(r.costMoney, money("-32.5"));
        QCOMPARE(r.TotMoney, money("-40.625"));
        QCOMPARE(r.cDefine, QStringLiteral("蓝色"));
        QCOMPARE(r.PriorSubID, QStringLiteral("41"));
        QCOMPARE(r.PriorNo, QStringLiteral("DD-20240220-0003"));
        QCOMPARE(r.WinFlag, QStringLiteral("1"));
        QCOMPARE(r.WholeNo, QStringLiteral("500"));
        QCOMPARE(r.BillNO, QStringLiteral("JH-20240301-0001"));
        QCOMPARE(r.batrefNum, 0.25);
        QCOMPARE(r.ReturnedNum, 1.5);
        QCOMPARE(r.cBatch, QStringLiteral("B-77"));
        QCOMPARE(r.BatDate, QStringLiteral("2026-02-28"));
        QCOMPARE(r.batrefID, batch);
        QCOMPARE(r.Number1, money("8.1235"));
    }

    // A save keeps the rows its inserts return instead of reading them again,
    // so they must be what a load reads: every field, in load order, across
    // more than one insert statement.
    void writtenRowsAreWhatALoadReads_data() {
        // 150 lines is enough for more than one insert statement, as the row name says.
        QTest::addColumn<int>("count");
        QTest::newRow("one line") << 1;
        QTest::newRow("two inserts") << 150;
    }
    // The rows handed back through the written list after a save are compared, field by field,
    // with a fresh load of the same bill.
    void writtenRowsAreWhatALoadReads() {
        QFETCH(int, count);
        const QString batch = addStockRow(dm, 2, 13, "500", "0", QStringLiteral("2024-01-01"),
                                          QStringLiteral("B-77"), 0, -1);
        QVERIFY(!batch.isEmpty());
        StoreDuctRecordList lines;
        for (int i = 0; i < count; ++i) {
            // Products cycle 11, 12, 13. Only product 13 lines carry a batch reference, so rows
            // with and without one are both checked.
            const int product = 11 + i % 3;
            // Quantities have five decimals, so rounding can be seen: i = 0 gives -1.23456, which
            // is stored and returned as -1.2346.
            StoreDuctRecord r =
                line("2", QString::number(product), -(1.23456 + i), QStringLiteral("1"));
            r.ProductNO = QStringLiteral("P%1").arg(product);
            r.ProductName = product == 11   ? QStringLiteral("螺丝")
                            : product == 12 ? QStringLiteral("螺母")
                                            : QStringLiteral("垫片");
            r.specs = QStringLiteral("S%1").arg(product);
            r.itemNo = QStringLiteral("item-%1").arg(i);
            // Quotes, an apostrophe and non-ASCII text must pass through the insert statements
            // unchanged.
            r.cDefine = QStringLiteral("它's \"%1\"").arg(i);
            r.TaxRate = money("0.17");
            r.Number1 = money("8.12345");
            if (product == 13) {
                r.batrefID = batch;
                r.cBatch = QStringLiteral("B-77");
                r.BatDate = QStringLiteral("2026-02-28");
            }
            lines << r;
        }
        StoreDuctRecordList written{line("9", "9", 1)}; // emptied first
        // written starts out holding a stale line. Its size equalling count afterwards shows it is
        // replaced rather than appended to.
        QVERIFY(WriteStoreDucts(dm, lines, &written));
        StoreDuctRecordList loaded;
        QVERIFY(LoadBillStoreDucts(dm, QStringLiteral("70"), QStringLiteral("1"), loaded));
        QCOMPARE(written.size(), qsizetype(count));
        QCOMPARE(loaded.size(), written.size());
        for (qsizetype i = 0; i < loaded.size(); ++i) {
            const StoreDuctRecord& w = written[i];
            const StoreDuctRecord& l = loaded[i];
            const QString at = QStringLiteral("row %1").arg(i);
            // The fields are split into three groups so each QVERIFY2 stays readable. Each message
            // names the failing row index.
            QVERIFY2(w.ID == l.ID && w.EditState == l.EditState && w.Pid == l.Pid &&
                         w.PlaceId == l.PlaceId && w.Ductid == l.Ductid &&
                         w.ProductNO == l.ProductNO && w.ProductName == l.ProductName &&
                         w.specs == l.specs && w.CUnit == l.CUnit && w.itemNo == l.itemNo,
                     qPrintable(at));
            QVERIFY2(w.RecDate == l.RecDate && w.Remark == l.Remark && w.Snumber == l.Snumber &&
                         w.LoadedSnumber == l.LoadedSnumber && w.Uprice == l.Uprice &&
                         w.Rebate == l.Rebate && w.TaxRate == l.TaxRate &&
                         w.CostPrice == l.CostPrice && w.costMoney == l.costMoney &&
                         w.TotMoney == l.TotMoney && w.cDefine == l.cDefine,
                     qPrintable(at));
            QVERIFY2(w.PriorSubID == l.PriorSubID && w.PriorNo == l.PriorNo &&
                         w.WinFlag == l.WinFlag && w.WholeNo == l.WholeNo && w.BillNO == l.BillNO &&
                         w.batrefNum == l.batrefNum && w.ReturnedNum == l.ReturnedNum &&
                         w.cBatch == l.cBatch && w.BatDate == l.BatDate &&
                         w.batrefID == l.batrefID && w.Number1 == l.Number1,
                     qPrintable(at));
        }
        // Stored to 1/10000, as a load reads it.
        QCOMPARE(written[0].Snumber, -1.2346);

        // A list holding a line that is not new leaves nothing to keep.
        StoreDuctRecordList changed = loaded;
        // One Changed line is enough for the write to succeed with written emptied, even though a
        // New line is appended.
        changed[0].EditState = LineState::Changed;
        changed << line("2", "11", -1, QStringLiteral("1"));
        QVERIFY(WriteStoreDucts(dm, changed, &written));
        QVERIFY(written.isEmpty());
    }

    // A sale line of -3 loaded as a return line comes back as New, with quantity 3 and positive
    // amounts. Its ID, PriorSubID and batrefID are the sale row's ID, and PriorNo is the sale's
    // bill number. Pid and WinFlag are empty and LoadedSnumber is 0. For example, TotMoney 37.5 is
    // 3 times the unit price of 12.5.
    void loadingSourceLinesAsReturnLines() {
        QVERIFY(WriteStoreDuct(dm, line("1", "11", -3, QStringLiteral("1"))));
        const QString saleLine = lastStockRowId(dm);
        StoreDuctRecordList lines;
        QVERIFY(LoadBillStoreDuctsBasic(dm, QStringLiteral("70"), QStringLiteral("1"), lines));
        QCOMPARE(lines.size(), 1);
        const StoreDuctRecord& r = lines[0];
        QCOMPARE(r.EditState, LineState::New);
        QCOMPARE(r.ID, saleLine);
        QCOMPARE(r.Snumber, 3.0);
        QCOMPARE(r.costMoney, money("30"));
        QCOMPARE(r.TotMoney, money("37.5"));
        QCOMPARE(r.PriorSubID, saleLine);
        QCOMPARE(r.batrefID, saleLine);
        QCOMPARE(r.PriorNo, QStringLiteral("JH-20240301-0001"));
        QVERIFY(r.Pid.isEmpty());
        QVERIFY(r.WinFlag.isEmpty());
        QCOMPARE(r.LoadedSnumber, 0.0);
        QCOMPARE(r.Uprice, money("12.5"));
        QCOMPARE(r.ProductName, QStringLiteral("螺丝"));
    }

    // Each row: place, product, quantity, issued, date, batch code.
    void findOpenBatch_data() {
        // Checks show which batch FindOpenBatch picks for a product, a warehouse and a quantity.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("expectedBatch");
        const QString older = QStringLiteral("1,11,5,0,2024-01-01,OLD");
        const QString newer = QStringLiteral("1,11,8,0,2024-02-01,NEW");
        // OLD has exactly 5 free against a request of 5 and is passed over, so the free quantity
        // must be larger than the request.
        QTest::newRow("exactly enough is not enough") << QStringList{older, newer} << -5.0 << "NEW";
        QTest::newRow("only the exact batch") << QStringList{older} << -5.0 << "";
        // NEW is added first, yet OLD wins: among the batches with enough, the earliest date is
        // chosen, not the insertion order. The request is +3 here, -5 elsewhere.
        QTest::newRow("oldest that suffices") << QStringList{newer, older} << 3.0 << "OLD";
        QTest::newRow("issued part is not free")
            << QStringList{QStringLiteral("1,11,10,6,2024-01-01,HALF"), newer} << -4.0 << "NEW";
        QTest::newRow("other warehouse and product ignored")
            << QStringList{QStringLiteral("2,11,50,0,2023-01-01,W2"),
                           QStringLiteral("1,12,50,0,2023-01-01,P12"), newer}
            << -1.0 << "NEW";
        QTest::newRow("outgoing rows never open a batch")
            << QStringList{QStringLiteral("1,11,-50,-60,2023-01-01,OUT")} << -1.0 << "";
        QTest::newRow("nothing in stock") << QStringList{} << -1.0 << "";
    }
    // Each row is added in turn, and the ID and date of the row whose code matches the expected
    // one are noted. When nothing should be found, the expected ID is "-1" and the date is empty.
    void findOpenBatch() {
        QFETCH(QStringList, rows);
        QFETCH(double, quantity);
        QFETCH(QString, expectedBatch);
        QString expectedId = QStringLiteral("-1");
        QString expectedDate;
        for (const QString& params : rows) {
            const QStringList f = params.split(QLatin1Char(','));
            const QString id =
                addStockRow(dm, f[0].toInt(), f[1].toInt(), f[2].toLatin1().constData(),
                            f[3].toLatin1().constData(), f[4], f[5]);
            QVERIFY(!id.isEmpty());
            if (f[5] == expectedBatch) {
                expectedId = id;
                // The returned date is one year after the batch row's date. For example, a batch
                // dated 2024-02-01 should return 2025-02-01.
                expectedDate =
                    QDate::fromString(f[4], Qt::ISODate).addYears(1).toString(Qt::ISODate);
            }
        }
        const OpenBatch batch =
            FindOpenBatch(dm, QStringLiteral("11"), QStringLiteral("1"), quantity);
        QCOMPARE(batch.id, expectedId);
        QCOMPARE(batch.code, expectedBatch);
        QCOMPARE(batch.date, expectedDate);
        QCOMPARE(batch.found(), !expectedBatch.isEmpty());
    }

    // A receipt of 10 (row R) and what draws on it; the figure is R's batrefNum after a rebuild.
    void recalcBatchRefNums_data() {
        QTest::addColumn<QStringList>("drawing"); // quantity:place of rows whose batrefID is R
        QTest::addColumn<double>("receiptIssued");
        // Sales of -4 and -3 in warehouse 1 give 7, which replaces the stored 9.
        QTest::newRow("two sales")
            << QStringList{QStringLiteral("-4:1"), QStringLiteral("-3:1")} << 7.0;
        // A draw of 12 against a receipt of 10 yields 10, capped at the receipt's quantity.
        QTest::newRow("more than the receipt") << QStringList{QStringLiteral("-12:1")} << 10.0;
        QTest::newRow("nothing drawn") << QStringList{} << 0.0;
        // The -3 line in warehouse 2 refers to R but is not counted, leaving 4.
        QTest::newRow("other warehouse not counted")
            << QStringList{QStringLiteral("-4:1"), QStringLiteral("-3:2")} << 4.0;
    }
    // The receipt starts with a stale issued figure of 9, so every expected value shows a rebuild
    // rather than what was stored.
    void recalcBatchRefNums() {
        QFETCH(QStringList, drawing);
        QFETCH(double, receiptIssued);
        const QString receipt =
            addStockRow(dm, 1, 11, "10", "9", QStringLiteral("2024-01-01"), QStringLiteral("R"));
        for (const QString& params : drawing) {
            const QStringList f = params.split(QLatin1Char(':'));
            // Each drawing row has its batrefID set to the receipt, in the warehouse given after
            // the colon.
            QVERIFY(!addStockRow(dm, f[1].toInt(), 11, f[0].toLatin1().constData(), "0",
                                 QStringLiteral("2024-01-02"), QString(), 1, receipt.toLongLong())
                         .isEmpty());
        }
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(storedRow(dm, receipt).batrefNum, receiptIssued);
    }

    // A return of 2 that refers to a sale ends with batrefNum 2. A line of -1 with a stale -3 is
    // reset to 0. The two place -1 rows differ only in the flag passed (23 vs 22) and their stored
    // figure: the first is reset, the second keeps 4.
    void recalcSettlesReturnsAndNegatives() {
        const QString sale =
            addStockRow(dm, 1, 11, "-5", "0", QStringLiteral("2024-01-02"), QString(), 1);
        const QString ret = addStockRow(dm, 1, 11, "2", "0", QStringLiteral("2024-01-03"),
                                        QString(), 3, sale.toLongLong());
        const QString negative =
            addStockRow(dm, 1, 11, "-1", "-3", QStringLiteral("2024-01-03"), QString(), 1);
        const QString costLine = addStockRow(dm, -1, 11, "0", "-2", QStringLiteral("2024-01-04"),
                                             QString(), 23, QVariant(), "15");
        const QString costKept = addStockRow(dm, -1, 11, "0", "4", QStringLiteral("2024-01-04"),
                                             QString(), 22, QVariant(), "15");
        QVERIFY(RecalcBatchRefNums(dm));
        QCOMPARE(storedRow(dm, ret).batrefNum, 2.0);
        QCOMPARE(storedRow(dm, negative).batrefNum, 0.0);
        QCOMPARE(storedRow(dm, costLine).batrefNum, 0.0);
        QCOMPARE(storedRow(dm, costKept).batrefNum, 4.0); // only the last step touches cost lines
    }

    // Three lines draw 2, 3 and 4 on batch B. Their batrefID values are "-1", empty and B, and
    // their PriorSubID values are B, "-1" and whatever line() sets.
    void batchAndReturnLinksSkipLinesWithoutReference() {
        const QString batch =
            addStockRow(dm, 1, 11, "20", "0", QStringLiteral("2024-01-01"), QStringLiteral("B"));
        StoreDuctRecordList lines{line("1", "11", -2), line("1", "11", -3), line("1", "11", -4)};
        lines[0].batrefID = QStringLiteral("-1");
        lines[1].batrefID.clear();
        lines[2].batrefID = batch;
        lines[0].PriorSubID = batch;
        lines[1].PriorSubID = QStringLiteral("-1");
        // Only the line whose batrefID is B counts, adding 4. Lines with "-1" or an empty batrefID
        // are skipped.
        QVERIFY(AddBatchRefNums(dm, lines, +1));
        QCOMPARE(storedRow(dm, batch).batrefNum, 4.0);
        // Only the first line's PriorSubID, which is B, adds to backNum, giving 2.
        QVERIFY(AddBackNums(dm, lines, +1));
        QCOMPARE(storedRow(dm, batch).backNum, 2.0);
        // A sign of -1 undoes the matching +1 call exactly, bringing both figures back to 0.
        QVERIFY(AddBatchRefNums(dm, lines, -1));
        QVERIFY(AddBackNums(dm, lines, -1));
        QCOMPARE(storedRow(dm, batch).batrefNum, 0.0);
        QCOMPARE(storedRow(dm, batch).backNum, 0.0);
        QVERIFY(AddBatchRefNum(dm, batch, 0.3));
        QVERIFY(AddBatchRefNum(dm, batch, 0.1));
        // 20 in stock minus the 0.3 + 0.1 drawn leaves 19.6.
        QCOMPARE(GetLineRemain(dm, QStringLiteral("1"), batch), 19.6);
    }

    void lineRemain_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("existingRow");
        QTest::addColumn<double>("expected");
        // The row holds 10.1 with 5.1 issued, so 5 remains in its own warehouse.
        QTest::newRow("row in the warehouse") << "1" << true << 5.0;
        // The same row asked for from another warehouse, or an ID with no row, gives 0 rather than
        // failing.
        QTest::newRow("row in another warehouse") << "2" << true << 0.0;
        QTest::newRow("no such row") << "1" << false << 0.0;
    }
    void lineRemain() {
        QFETCH(QString, place);
        QFETCH(bool, existingRow);
        QFETCH(double, expected);
        const QString id =
            addStockRow(dm, 1, 11, "10.1", "5.1", QStringLiteral("2024-01-01"), QString());
        QCOMPARE(GetLineRemain(dm, place, existingRow ? id : QStringLiteral("987654")), expected);
    }

    void productRate_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<double>("rate");
        QTest::newRow("rate of the product") << "13" << 2.5;
        QTest::newRow("product without a rate") << "12" << 0.0;
        // A missing product gives 1, while a product with a null rate gives 0, so the two cases
        // stay distinct.
        QTest::newRow("no such product") << "404" << 1.0;
    }
    void productRate() {
        QFETCH(QString, product);
        QFETCH(double, rate);
        // Leaves a result open on dm.qryCom1, positioned on product 11, before GetProductRate
        // runs.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT ID FROM tabProduct ORDER BY ID"), {}, 1));
        QCOMPARE(GetProductRate(dm, product), rate);
        // The current row of qryCom1 must still be 11 after the call, so a caller walking qryCom1
        // is not disturbed.
        QCOMPARE(dm.qryCom1.text(0),
                 QStringLiteral("11")); // the caller's walk over qryCom1 survives
    }

    // Nothing is saved yet, so the first load gives an empty string. A second save under the same
    // key replaces the first, and a second key adds a row, for two rows in all.
    void visibleColumns() {
        const QString key = QStringLiteral("SetCol_admin_7");
        QCOMPARE(LoadVisibleColumns(dm, key), QString());
        QVERIFY(SaveVisibleColumns(dm, key, QStringLiteral("0,1,3")));
        QVERIFY(SaveVisibleColumns(dm, key, QStringLiteral("0,2")));
        QVERIFY(SaveVisibleColumns(dm, QStringLiteral("SetCol_other_7"), QStringLiteral("5")));
        QCOMPARE(LoadVisibleColumns(dm, key), QStringLiteral("0,2"));
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabVisiCol")), 2);
    }

    void stockOnHandFollowsEveryWriter() {
        // Receipt in two warehouses, a sale, a transfer out and in, a cost line.
        QVERIFY(
            WriteStoreDucts(dm, {line("1", "11", 10), line("2", "11", 4.5), line("1", "12", 7)}));
        // The sale of 3 leaves 10 - 3 = 7 of product 11 in warehouse 1.
        QVERIFY(
            WriteStoreDuct(dm, line("1", "11", -3, QStringLiteral("1"), QStringLiteral("501"))));
        // A kind 7 pair under bill 502 moves 2 of product 12 from warehouse 1 to warehouse 2.
        QVERIFY(
            InsertStoreDucts(dm, {line("1", "12", -2, QStringLiteral("7"), QStringLiteral("502")),
                                  line("2", "12", 2, QStringLiteral("7"), QStringLiteral("502"))}));
        // The cost line is in place -1 with WinFlag 23, which is outside the WinFlag < 12 lines
        // that stockMismatches sums.
        StoreDuctRecord cost = line("-1", "11", 0, QStringLiteral("23"), QStringLiteral("503"));
        cost.costMoney = money("25");
        QVERIFY(InsertStoreDuct(dm, cost));
        QVERIFY(stockMismatches(dm).isEmpty());
        QCOMPARE(*StockOnHand(dm, QStringLiteral("1"), QStringLiteral("11")), 7.0);

        // The sale moves to another warehouse and product, then is deleted again.
        StoreDuctRecordList sale;
        QVERIFY(LoadBillStoreDucts(dm, QStringLiteral("70"), QStringLiteral("1"), sale));
        QCOMPARE(sale.size(), 1);
        // Moving the sale to another warehouse and product must return 3 to 1/11 and take 1.25
        // from 2/13.
        sale[0].PlaceId = QStringLiteral("2");
        sale[0].Ductid = QStringLiteral("13");
        sale[0].Snumber = -1.25;
        LineList::markChanged(sale[0]);
        QVERIFY(WriteStoreDucts(dm, sale));
        QCOMPARE(*StockOnHand(dm, QStringLiteral("1"), QStringLiteral("11")), 10.0);
        QCOMPARE(*StockOnHand(dm, QStringLiteral("2"), QStringLiteral("13")), -1.25);
        QVERIFY(stockMismatches(dm).isEmpty());
        sale[0].EditState = LineState::Deleted;
        QVERIFY(WriteStoreDucts(dm, sale));
        // Removes the transfer pair by its bill number, so 2/12 goes back to 0.
        QVERIFY(DeleteBillStoreDucts(dm, QStringLiteral("502")));
        QVERIFY(stockMismatches(dm).isEmpty());
        QCOMPARE(*StockOnHand(dm, QStringLiteral("2"), QStringLiteral("12")), 0.0);

        // A table that drifted (rows written around the ledger) is rebuilt from the lines.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabStorage SET SNumber = 99")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabStorage WHERE PlaceID = 2")));
        QVERIFY(dm.ExecSql(QStringLiteral(
            "INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (3, 13, 4)")));
        QVERIFY(!stockMismatches(dm).isEmpty());
        QVERIFY(RebuildStockOnHand(dm));
        QCOMPARE(stockMismatches(dm), QStringList());
        // No line exists for 3/13, so after the rebuild it reads 0.
        QCOMPARE(*StockOnHand(dm, QStringLiteral("3"), QStringLiteral("13")), 0.0);
    }

    void aFailedLineLeavesNoRowOfTheDocument_data() {
        QTest::addColumn<bool>("callerGoesOn");
        QTest::newRow("caller stops at the failure") << false;
        QTest::newRow("caller ignores it and commits") << true;
    }
    // A sales bill of 50 lines saved as its window saves it: serial, header,
    // lines, cash row, number counter. The 30th line is refused.
    void aFailedLineLeavesNoRowOfTheDocument() {
        QFETCH(bool, callerGoesOn);
        // A receipt of 100 gives the 50 sales of 1 stock to draw on. The counts and stock are
        // taken after it, so they can be compared once the failed save is done.
        QVERIFY(
            WriteStoreDuct(dm, line("1", "11", 100, QStringLiteral("0"), QStringLiteral("400"))));
        const qint64 rowsBefore = count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct"));
        const QString stockBefore =
            QString::number(*StockOnHand(dm, QStringLiteral("1"), QStringLiteral("11")));
        const qint64 serialBefore = ReadCounter(dm, WholeNoCounter);
        // Counter 6 is advanced before the transaction, like the serial, and both are checked at
        // the end.
        const qint64 numberBefore = ReadCounter(dm, 6);
        // An item number may appear once: the 30th line repeats the 29th.
        QVERIFY(dm.ExecSql(
            QStringLiteral("CREATE UNIQUE INDEX UX_test_itemNo ON TabStoreDuct (itemNo)")));
        QList<int> refused;
        bool committed = false;
        // Counters are drawn before the save begins; a failed save leaves them used.
        const QString wholeNo = GetWholeNo(dm);
        QVERIFY(AdvanceCounter(dm, 6));
        {
            // Everything written inside this block belongs to one transaction. The asserts after
            // the block show that leaving it without a successful commit discards the header and
            // every line written before the refusal.
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, WholeNo) "
                                              "VALUES (800, 'XS-20240301-0001', ?)"),
                               {wholeNo.toLongLong()}));
            for (int i = 1; i <= 50; ++i) {
                StoreDuctRecord record = line("1", "11", -1, QStringLiteral("1"), wholeNo);
                record.itemNo = QStringLiteral("L%1").arg(i == 30 ? 29 : i);
                if (!WriteStoreDuct(dm, record)) {
                    refused << i;
                    if (!callerGoesOn)
                        break;
                }
            }
            // When the caller keeps going, it still writes the cash row and tries to commit. The
            // commit must fail.
            if (callerGoesOn) {
                SaveMoney(dm, {QStringLiteral("1"), QStringLiteral("2024-03-01"), QString(),
                               money("50"), QStringLiteral("1"), wholeNo, QString()});
                committed = guard.commit();
            }
        }
        QVERIFY(dm.ExecSql(QStringLiteral("DROP INDEX UX_test_itemNo")));
        // Once a line is refused, every later write of the document is refused as well.
        QList<int> expected;
        for (int i = 30; i <= (callerGoesOn ? 50 : 30); ++i)
            expected << i;
        QCOMPARE(refused, expected);
        QVERIFY(!committed);
        // The row count, the header, the cash row and the stock all match their state before the
        // save.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabStoreDuct")), rowsBefore);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabSales WHERE SaleID = 800")), 0);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabMoney WHERE WholeNo = ?"),
                       {wholeNo.toLongLong()}),
                 0);
        QCOMPARE(QString::number(*StockOnHand(dm, QStringLiteral("1"), QStringLiteral("11"))),
                 stockBefore);
        // Both counters stay advanced by one, even though nothing of the document remains.
        QCOMPARE(ReadCounter(dm, WholeNoCounter), serialBefore + 1);
        QCOMPARE(ReadCounter(dm, 6), numberBefore + 1);
    }
};

SALES_DB_TEST_MAIN(TestStoreDuct)
#include "tst_storeduct.moc"
