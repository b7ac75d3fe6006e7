// How an invoice is divided over a party's documents and their lines: ticks,
// typed parts and both distributions as a table of steps, then the listings,
// the written rows and the invoiced flags on both backends.

#include "core/ledger/DocumentCounters.h"
#include "core/platform/DbConnection.h"
#include "finance/InvoiceAllocation.h"
#include "finance/InvoiceFixture.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace InvoiceFixture;

namespace {

// Documents as "total:before:l1/l2/…" separated by spaces; a line's quantity
// is 1 (a return's total and lines negative, quantity -1); lines invoiced
// before 0 unless the document's before equals its total.
InvoiceAllocation listFrom(InvoiceAllocation::Mode mode, const QString& docs) {
    // For example, "1000:400:600/400" builds one bill with SaleID 1, SaleNo D-1, a total of 1000
    // and 400 received, plus two lines with IDs 1600 and 1400; its quantity is 2.
    InvoiceAllocation alloc(mode);
    int n = 0;
    for (const QString& doc : docs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = doc.split(QLatin1Char(':'));
        tagRecDuctMon d;
        d.SaleID = QString::number(++n);
        d.SaleNo = S("D-") + d.SaleID;
        // The total must parse, since the parse result is dereferenced. An empty before, as in
        // "600::100", gives zero through value_or.
        d.TotMoney = *Money::parse(parts.value(0));
        // A negative total makes the document a return.
        d.Kind = d.TotMoney.isNegative() ? InvoiceAllocation::Return : InvoiceAllocation::Bill;
        d.Received = Money::parse(parts.value(1)).value_or(Money());
        for (const QString& line : parts.value(2).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            TPayDuctRec l;
            l.ID = d.SaleID + line;
            l.TotMoney = *Money::parse(line);
            // Each line counts 1, or -1 when negative, and adds that to the document's quantity.
            l.Quantity = Money::fromInt(l.TotMoney.isNegative() ? -1 : 1);
            d.Quantity += l.Quantity;
            d.lines << l;
        }
        alloc.bills() << d;
    }
    return alloc;
}

// "p1,p2|l11/l12,l21|ticks": the documents' parts, their lines' parts, and
// the documents' ticks.
QString partsOf(const InvoiceAllocation& alloc) {
    QStringList docs;
    QStringList lines;
    QString ticks;
    for (int i = 0; i < alloc.bills().size(); ++i) {
        const tagRecDuctMon& d = alloc.bills()[i];
        docs << d.Part.toString(2);
        QStringList own;
        for (const TPayDuctRec& l : d.lines)
            own << l.Part.toString(2);
        lines << own.join(QLatin1Char('/'));
        ticks += alloc.documentTicked(i) ? QLatin1Char('1') : QLatin1Char('0');
    }
    return docs.join(QLatin1Char(',')) + S("|") + lines.join(QLatin1Char(',')) + S("|") + ticks;
}

void run(InvoiceAllocation& alloc, const QString& steps) {
    for (const QString& step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(QLatin1Char(' '));
        if (w[0] == S("tick"))
            alloc.tickDocument(w[1].toInt());
        else if (w[0] == S("tickline"))
            alloc.tickLine(w[1].toInt(), w[2].toInt());
        else if (w[0] == S("type"))
            alloc.typeDocumentPart(w[1].toInt(), w[2]);
        else if (w[0] == S("typeline"))
            alloc.typeLinePart(w[1].toInt(), w[2].toInt(), w[3]);
        else if (w[0] == S("byamount"))
            alloc.distributeByAmount();
        else if (w[0] == S("byopen"))
            alloc.distributeByOpen();
        else if (w[0] == S("clear"))
            alloc.clearParts();
    }
}

} // namespace

// Checks the allocation rules in memory through tables of steps, then listing, writing and
// reloading against the database, and that a failed write leaves nothing behind.
class TestInvoiceAllocation : public AccountSetCase {
    Q_OBJECT

public:
    TestInvoiceAllocation() : AccountSetCase(QString()) {}

private:
    // Each test starts from resetInvoices.
    void resetRows() override { resetInvoices(dm); }

    // An invoice row the stored listings join to.
    void addInvoice(const char* table, int id) {
        // The table name is spliced into the SQL, and only the two invoice tables' names are
        // passed. Each invoice gets client 10 and its own WholeNo, 500000 + id.
        execOrFail(dm,
                   S("INSERT INTO ") + S(table) +
                       S(" (ID, RecNo, ClientID, RecDate, TotReceiveIt, WholeNo) VALUES (?, ?, 10, "
                         "'2026-03-10 00:00:00', 0, ?)"),
                   {id, S("FP-%1").arg(id), 500000 + id});
    }
    bool save(InvoiceAllocation& alloc, const QString& invoice) {
        // Reserves one counter for each new sub row plus one, before the transaction opens; first
        // is the lowest number reserved.
        const qint64 first = ReserveAuthorNums(dm, alloc.keyCounter(), alloc.newSubRows() + 1);
        TransactionGuard guard(dm.acnDB);
        // Writes the invoice's document rows, then settles the documents' invoiced flags. If any
        // step fails, the commit included, dropWritten is called; otherwise keepWritten is called.
        if (!alloc.WriteInvoiceDocuments(dm, invoice, first) || !alloc.SettleDocuments(dm) ||
            !guard.commit()) {
            // The allocation drops what it had recorded as written, so a later save starts again
            // from SubID -1, as aFailedWriteLeavesNothing shows.
            alloc.dropWritten();
            return false;
        }
        alloc.keepWritten();
        return true;
    }

private slots:
    void partsFollowTheRules_data() {
        // Each row gives the mode, the documents in listFrom's format, the invoice amount, the
        // steps for run, the expected parts in partsOf's format and the expected amountSum.
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("docs");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("sum");
        // 1000 with 400 before leaves 600 open, so a tick gives 600 and not 1000.
        QTest::newRow("a tick gives what is open, not the total") << true << "1000:400:600/400"
                                                                  << "0"
                                                                  << "tick 0"
                                                                  << "600.00|600.00/400.00|1"
                                                                  << "600.00";
        QTest::newRow("a second tick takes it back, before stays") << true << "1000:400:600/400"
                                                                   << "0"
                                                                   << "tick 0; tick 0"
                                                                   << "0.00|0.00/0.00|0"
                                                                   << "0.00";
        QTest::newRow("one of three lines gives its total, the bill unticked")
            << true << "600::100/200/300"
            << "0"
            << "tickline 0 1"
            << "200.00|0.00/200.00/0.00|0"
            << "200.00";
        QTest::newRow("every line ticked ticks the bill") << true << "300::100/200"
                                                          << "0"
                                                          << "tickline 0 0; tickline 0 1"
                                                          << "300.00|100.00/200.00|1"
                                                          << "300.00";
        // The return's -300 and the bill's 1000 add up to 700.
        QTest::newRow("a return counts with its sign") << true << "-300::-300 1000::1000"
                                                       << "0"
                                                       << "tick 0; tick 1"
                                                       << "-300.00,1000.00|-300.00,1000.00|11"
                                                       << "700.00";
        QTest::newRow("a return's line counts with its sign") << true << "-300::-100/-200"
                                                              << "0"
                                                              << "tickline 0 1"
                                                              << "-200.00|0.00/-200.00|0"
                                                              << "-200.00";
        // Typing 500 against 300 open on a 1000 invoice gives 300, spread over the lines as 100
        // and 200, and the document counts as ticked.
        QTest::newRow("purchase: typed above open gives the open, spread")
            << false << "300::100/200"
            << "1000"
            << "type 0 500"
            << "300.00|100.00/200.00|1"
            << "300.00";
        // The first document takes 800, leaving 200 of the 1000. The typed 500 is cut to that 200
        // and filled line by line as 100, 100 and 0, so the second document stays unticked.
        QTest::newRow("purchase: typed above what the header leaves")
            << false << "800::800 300::100/150/50"
            << "1000"
            << "tick 0; type 1 500"
            << "800.00,200.00|800.00,100.00/100.00/0.00|10"
            << "1000.00";
        // 400 and 600 use up the 1000, so the third document gets 0.
        QTest::newRow("purchase: by amount stops where it runs out")
            << false << "400::400 600::600 200::200"
            << "1000"
            << "byamount"
            << "400.00,600.00,0.00|400.00,600.00,0.00|110"
            << "1000.00";
        // With an amount of 0, distributing by open still gives 300 (400 less 100 before) and 600,
        // so the amount does not cap this distribution.
        QTest::newRow("purchase: by open amounts") << false << "400:100:300 600::150/450"
                                                   << "0"
                                                   << "byopen"
                                                   << "300.00,600.00|300.00,150.00/450.00|11"
                                                   << "900.00";
        // 120 spreads as 100 and 20; "abc" and "-5" then leave the 120 in place.
        QTest::newRow("purchase: text that is no amount changes nothing")
            << false << "300::100/200"
            << "1000"
            << "type 0 120; type 0 abc; type 0 -5"
            << "120.00|100.00/20.00|0"
            << "120.00";
        // Clearing sets every part to zero and unticks both documents, the return included.
        QTest::newRow("clearing") << true << "300::100/200 -50::-50"
                                  << "0"
                                  << "tick 0; tick 1; clear"
                                  << "0.00,0.00|0.00/0.00,0.00|00"
                                  << "0.00";
    }
    void partsFollowTheRules() {
        QFETCH(bool, sales);
        QFETCH(QString, docs);
        QFETCH(QString, amount);
        QFETCH(QString, steps);
        QFETCH(QString, parts);
        QFETCH(QString, sum);
        // The amount is set before the steps run, so typed parts and the by-amount distribution
        // are cut to it.
        InvoiceAllocation alloc = listFrom(
            sales ? InvoiceAllocation::Mode::Sales : InvoiceAllocation::Mode::Purchase, docs);
        alloc.setAmount(*Money::parse(amount));
        run(alloc, steps);
        QCOMPARE(partsOf(alloc), parts);
        QCOMPARE(alloc.amountSum().toString(2), sum);
    }

    void salesTicksCarryOpenQuantities() {
        InvoiceAllocation alloc = listFrom(InvoiceAllocation::Mode::Sales, S("600::100/200/300"));
        alloc.bills()[0].QtyBefore = Money::fromInt(1);
        alloc.bills()[0].lines[0].QtyBefore = Money::fromInt(1);
        alloc.tickDocument(0);
        QCOMPARE(alloc.bills()[0].QtyPart, Money::fromInt(2));
        QCOMPARE(alloc.bills()[0].lines[0].QtyPart, Money());
        QCOMPARE(alloc.quantitySum(), Money::fromInt(2));
        alloc.tickDocument(0);
        alloc.tickLine(0, 2);
        QCOMPARE(alloc.bills()[0].QtyPart, Money::fromInt(1));
        // What other invoices gave stays as read through ticks.
        QCOMPARE(alloc.bills()[0].QtyBefore, Money::fromInt(1));
    }

    void salesListingAndSettling() {
        // For client 10 only TH-2, TH-1 and XS-1 must list: XS-2 is reversed, XS-3 belongs to
        // client 12, and TH-3 has a reversal row in TabStrike.
        addSale(dm, 1, "XS-1", "2026-03-01", {"600", "400"});
        addSale(dm, 2, "XS-2", "2026-03-02", {"50"}, 10, nullptr, 1); // reversed
        addSale(dm, 3, "XS-3", "2026-03-02", {"70"}, 12);             // another client
        addReturn(dm, 4, "TH-1", "2026-03-03", {"100", "200"});
        addReturn(dm, 5, "TH-2", "2026-03-01", {"30"}, 10, 1); // set off, still invoiced
        addReturn(dm, 6, "TH-3", "2026-03-01", {"40"}, 10, 1); // reversed in red
        execOrFail(dm, S("INSERT INTO TabStrike (BillType, BillNo, WholeNo) VALUES "
                         "('销售退货红字反冲', 'TH-3', 9)"));
        // An earlier invoice gave the bill 400 and its first line 400.
        addInvoice("tabInvoice", 1);
        // Sub row 71 gives the bill 400 under invoice 1. Its duct row puts 400 and one unit
        // against line ID firstLine + 1, which the listing shows as lines[1], now fully invoiced.
        execOrFail(dm, S("INSERT INTO tabInvoiceSub (ID, RecID, SaleID, ReceiveIt, WholeNo, "
                         "AlPayNum, CurPayNum, CTFlag) VALUES (71, 1, 1, 400, 1, 0, 1, 0)"));
        const qint64 firstLine = count(dm, S("SELECT MIN(ID) FROM TabStoreDuct WHERE PID = 1"));
        execOrFail(dm,
                   S("INSERT INTO TabInvoiceDuct (RecSubID, SaleSubID, ReceiveIt, AlPayNum, "
                     "CurPayNum) VALUES (71, ?, 400, 0, 1)"),
                   {firstLine + 1});

        // A bill drawn from no order keeps "-1" as its ticket: no contract to show.
        execOrFail(dm, S("UPDATE tabSales SET BillNo = '-1' WHERE SaleID = 1"));
        InvoiceAllocation alloc(InvoiceAllocation::Mode::Sales);
        QVERIFY(alloc.ListOpenDocuments(dm, S("10")));
        QStringList numbers;
        for (const tagRecDuctMon& d : alloc.bills())
            numbers << d.SaleNo;
        // Here the listing puts both returns ahead of the bill.
        QCOMPARE(numbers, (QStringList{S("TH-2"), S("TH-1"), S("XS-1")}));
        const tagRecDuctMon& ret = alloc.bills()[1];
        QCOMPARE(ret.Kind, int(InvoiceAllocation::Return));
        QCOMPARE(ret.TotMoney, money("-300"));
        // Two lines of -1 each give the return a quantity of -2.
        QCOMPARE(ret.Quantity, Money::fromInt(-2));
        QCOMPARE(ret.ContractNo, S("HT-1"));
        QCOMPARE(ret.lines[1].TotMoney, money("-200"));
        const tagRecDuctMon& bill = alloc.bills()[2];
        QCOMPARE(bill.ContractNo, QString());
        // 1000 less the earlier 400 leaves 600 open and one unit of two; the second line, fully
        // invoiced, has nothing open.
        QCOMPARE(bill.open(), money("600"));
        QCOMPARE(bill.openQty(), Money::fromInt(1));
        QCOMPARE(bill.lines[1].open(), money("0"));
        QCOMPARE(bill.lines[0].open(), money("600"));

        // The bill ticks to what is open, the return to its negative total.
        alloc.tickDocument(1);
        // The return ticks to -300 and the bill to its 600 open, so the invoice sums to 300.
        alloc.tickDocument(2);
        QCOMPARE(alloc.amountSum(), money("300"));
        addInvoice("tabInvoice", 2);
        QVERIFY(save(alloc, S("2")));
        // The bill is now fully invoiced (400 + 600) and is flagged. TH-1 is flagged too, while
        // TH-2, listed but not ticked, is not.
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 1);
        QCOMPARE(invoiceFlag(dm, "tabSaleBack", "SaleBackID", 4), 1);
        QCOMPARE(invoiceFlag(dm, "tabSaleBack", "SaleBackID", 5), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabInvoiceSub WHERE RecID = 2")), qint64(2));
        // The return's sub row keeps its sign, -300, and carries CTFlag 1.
        QCOMPARE(moneyOf(dm, S("SELECT ReceiveIt FROM tabInvoiceSub WHERE SaleID = 4")),
                 money("-300"));
        QCOMPARE(count(dm, S("SELECT CTFlag FROM tabInvoiceSub WHERE SaleID = 4")), qint64(1));
        // The bill's one open unit plus the return's two units of -1 sum to -1. One duct row is
        // written for each of the four lines, the bill's fully invoiced line included.
        QCOMPARE(moneyOf(dm, S("SELECT SUM(CurPayNum) FROM TabInvoiceDuct WHERE RecSubID IN "
                               "(SELECT ID FROM tabInvoiceSub WHERE RecID = 2)")),
                 Money::fromInt(-1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceDuct WHERE RecSubID IN (SELECT ID "
                             "FROM tabInvoiceSub WHERE RecID = 2)")),
                 qint64(4));
        // Every document that was given a part has a sub row ID in place of -1.
        for (const tagRecDuctMon& d : alloc.bills())
            if (!d.Part.isZero())
                QVERIFY(d.SubID != S("-1"));

        // The stored invoice reads its parts back; unticking keeps its rows with 0.
        InvoiceAllocation stored(InvoiceAllocation::Mode::Sales);
        // Reloading invoice 2 lists its two documents with this invoice's parts. As Received, it
        // shows only what other invoices gave: 400 for the bill and for its second line.
        QVERIFY(stored.ListInvoiceDocuments(dm, S("2")));
        QCOMPARE(stored.bills().size(), 2);
        QCOMPARE(stored.bills()[0].SaleNo, S("TH-1"));
        QCOMPARE(stored.bills()[1].Part, money("600"));
        QCOMPARE(stored.bills()[1].Received, money("400"));
        QCOMPARE(stored.bills()[1].lines[0].Part, money("600"));
        QCOMPARE(stored.bills()[1].lines[1].Received, money("400"));
        // Unticking sets the part to zero but needs no new sub rows, since both rows already
        // exist. The save keeps both rows with 0, zeroes the bill's duct rows and clears its
        // invoiced flag.
        stored.tickDocument(1);
        QCOMPARE(stored.bills()[1].Part, Money());
        QCOMPARE(stored.newSubRows(), 0);
        QVERIFY(save(stored, S("2")));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabInvoiceSub WHERE RecID = 2")), qint64(2));
        QCOMPARE(
            moneyOf(dm, S("SELECT ReceiveIt FROM tabInvoiceSub WHERE RecID = 2 AND SaleID = 1")),
            Money());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceDuct WHERE ReceiveIt <> 0 AND "
                             "RecSubID = (SELECT ID FROM tabInvoiceSub WHERE RecID = 2 AND "
                             "SaleID = 1)")),
                 qint64(0));
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 0);
    }

    // A typed part is whole cents; a total may have more places.
    void settlingIsWithinACent_data() {
        // A part within a cent of the total settles the document. 300 against 300.0099 is 0.0099
        // short and is flagged; 299.99 against 300 is a full cent short and is not.
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("flag");
        QTest::newRow("exact") << "300"
                               << "300" << 1;
        QTest::newRow("0.0099 short") << "300.0099"
                                      << "300" << 1;
        QTest::newRow("0.01 short") << "300"
                                    << "299.99" << 0;
    }
    void settlingIsWithinACent() {
        QFETCH(QString, total);
        QFETCH(QString, part);
        QFETCH(int, flag);
        // One purchase receipt for supplier 11, whose only line is the row's total.
        addComeIn(dm, 1, "JH-1", "2026-03-01", {qPrintable(total)});
        InvoiceAllocation alloc(InvoiceAllocation::Mode::Purchase);
        QVERIFY(alloc.ListOpenDocuments(dm, S("11")));
        alloc.setAmount(money("1000"));
        QVERIFY(alloc.typeDocumentPart(0, part));
        addInvoice("tabComeInvoice", 1);
        QVERIFY(save(alloc, S("1")));
        QCOMPARE(invoiceFlag(dm, "tabComeIn", "ComeInID", 1), flag);
        // A reload saved again keeps the same verdict, also from an open flag.
        execOrFail(dm, S("UPDATE tabComeIn SET InvoiceFinFlag = ?"), {1 - flag});
        // The flag is first set to the opposite value, so the second save must work out the
        // verdict again.
        InvoiceAllocation stored(InvoiceAllocation::Mode::Purchase);
        QVERIFY(stored.ListInvoiceDocuments(dm, S("1")));
        QCOMPARE(stored.bills()[0].Part, money(part.toUtf8().constData()));
        QVERIFY(save(stored, S("1")));
        QCOMPARE(invoiceFlag(dm, "tabComeIn", "ComeInID", 1), flag);
        // The re-save updates the one sub row rather than adding another.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabComeInvoiceSub")), qint64(1));
    }

    void purchaseListsEveryKindNotYetInvoiced() {
        addComeIn(dm, 1, "JH-2", "2026-03-02", {"100", "200"});
        addComeIn(dm, 2, "RK-1", "2026-03-01", {"50"}, 11, 4); // goods-in kept in tabComeIn
        addComeIn(dm, 3, "JH-3", "2026-03-01", {"70"}, 12);    // another supplier
        addComeIn(dm, 4, "JH-4", "2026-03-01", {"70"});
        execOrFail(dm, S("UPDATE tabComeIn SET InvoiceFinFlag = 1 WHERE ComeInID = 4"));
        // A cost line under a receipt's ID is no goods line.
        execOrFail(dm, S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, TotMoney, WinFlag) "
                         "VALUES (1, 1, 900, 9, 22)"));
        // For supplier 11 only RK-1 and JH-2 list. JH-3 belongs to supplier 12 and JH-4 is already
        // flagged, while RK-1 lists although it is a goods-in. The extra row under ID 1 with
        // WinFlag 22 stays out of JH-2's lines, which remain two.
        InvoiceAllocation alloc(InvoiceAllocation::Mode::Purchase);
        QVERIFY(alloc.ListOpenDocuments(dm, S("11")));
        QCOMPARE(alloc.bills().size(), 2);
        QCOMPARE(alloc.bills()[0].SaleNo, S("RK-1"));
        QCOMPARE(alloc.bills()[1].lines.size(), 2);
        QCOMPARE(alloc.bills()[1].lines[1].TotMoney, money("200"));
    }

    void aFailedWriteLeavesNothing() {
        addSale(dm, 1, "XS-1", "2026-03-01", {"100", "200"});
        InvoiceAllocation alloc(InvoiceAllocation::Mode::Sales);
        QVERIFY(alloc.ListOpenDocuments(dm, S("10")));
        alloc.tickDocument(0);
        // A forced failure on the duct insert fails the whole save: no sub row is written, no flag
        // is set, and the document's SubID is back at -1.
        QVERIFY(failOn(dm, S("TabInvoiceDuct"), S("INSERT"), true));
        QVERIFY(!save(alloc, S("1")));
        QVERIFY(failOn(dm, S("TabInvoiceDuct"), S("INSERT"), false));
        QCOMPARE(rowsIn(dm, "tabInvoiceSub"), qint64(0));
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 0);
        QCOMPARE(alloc.bills()[0].SubID, S("-1"));
        // The same records save once the fault is gone.
        QVERIFY(save(alloc, S("1")));
        // With the fault lifted, the same allocation writes one duct row for each of the bill's
        // two lines and flags the sale.
        QCOMPARE(rowsIn(dm, "TabInvoiceDuct"), qint64(2));
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 1);
    }
};

SALES_DB_TEST_MAIN(TestInvoiceAllocation)
#include "tst_invoiceallocation.moc"
