/*
 * Tests that lookups by document number find the set's own document after a branch's copies with
 * the same numbers were imported, and that a reversal by number touches only the own one. It also
 * tests that the stock lines of a later branch file link to the lines an earlier file imported.
 * importTheBranchsNamesakes imports a file made from the set's own documents, checks that one copy
 * lands in each header table, then sets flags on the copies so a lookup that found a copy would
 * give a different answer. lookUp maps a lookup name to one of the rule classes' number lookups,
 * and the data rows list what each must return for the set's own document.
 */
#include "core/warnings/WarningQueries.h"
#include "exchange/CopyEngine.h"
#include "exchange/ExchangeFixture.h"
#include "finance/PayRules.h"
#include "finance/ReceiveRules.h"
#include "masterdata/StrikeRules.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBillRules.h"
#include "stock/CheckBillRules.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QTemporaryDir>

using namespace ExchangeFixture;
using TestRows::column;
using TestRows::execOrFail;
using TestRows::scalar;

// A set that imported a branch's documents carrying the numbers of its own:
// what looks a document up by number finds the set's own, and lines of a
// later file of the branch follow the lines its earlier file brought.
class TestImportedNeighbours : public AccountSetCase {
    Q_OBJECT

protected:
    // Stock line IDs the fixture fills, used to show that imported lines got IDs of their own and
    // that references were moved onto them.
    Lines lines;
    QTemporaryDir folder;

    void resetRows() override {
        QVERIFY(clearDocuments(dm));
        execOrFail(dm, S("DELETE FROM tabExchangeOrigin WHERE ID <> 0"));
        QVERIFY(fill(dm, lines));
    }
    // Closes the business file's connection after every test.
    void tidyUp() override { dm.acnLocal.close(); }

    // A file of the days as the branch `branch-a` sends it.
    QString branchFile(const QString& name, const QDate& from, const QDate& to) {
        // Gives an empty path when the file cannot be made or marked as the branch's, and callers
        // check for that.
        const QString path = folder.filePath(name);
        const auto made = CopyEngine::MakeBusinessFile(dm, path, from, to);
        if (!made.ok || !asBranch(path))
            return {};
        return path;
    }
    // Connects to the file, imports it and closes the connection in every case where it connected;
    // a failed connection returns a failed result with its own reason text.
    CopyEngine::Result importFile(const QString& file) {
        if (!dm.ConnectAccessFile(file))
            return {false, S("未能成功连接")};
        auto result = CopyEngine::ImportBusinessFile(dm);
        dm.acnLocal.close();
        return result;
    }

    // The set's own receipt, payment and purchase return beside the
    // fixture's documents, then the branch's copy of all of them.
    void importTheBranchsNamesakes() {
        // This receipt has TypeFlag 1; the count check after the import confirms that the copy
        // keeps it.
        execOrFail(dm, S("INSERT INTO tabReceive (ID, RecNo, ClientID, RecDate, TotReceiveIt, "
                         "WholeNo, TypeFlag) VALUES (1006, 'SK-1', 2, '2024-03-10 00:00:00', 5, "
                         "1006, 1)"));
        execOrFail(dm, S("INSERT INTO tabPay (ID, PayNo, SupplyID, PayDate, TotPayIt, WholeNo) "
                         "VALUES (1007, 'FK-1', 1, '2024-03-10 00:00:00', 5, 1007)"));
        execOrFail(dm, S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, ComeInBackTime, "
                         "ClientID, PlaceID, WholeNo, AuditFlag, RecNum) VALUES (1008, 'JT-1', "
                         "'2024-03-10 00:00:00', 1, 1, 1008, 0, 0)"));
        // A document that moves stock comes with its lines.
        QVERIFY(!stockLine(dm, S("1008"), 2, S("1008"), S("JT-1"), -1, S("2024-03-10")).isEmpty());
        const QString file = branchFile(S("names.db"), Day, Day);
        QVERIFY(!file.isEmpty());
        const auto result = importFile(file);
        QVERIFY2(result.ok, qPrintable(result.reason));
        // Each of the seven header tables must hold exactly one imported row; namesakes-style
        // lookups elsewhere depend on that.
        for (const char* table : {"tabSales", "tabComeIn", "tabSaleBack", "tabComeInBack",
                                  "tabCheck", "tabReceive", "tabPay"})
            QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM ") + S(table) +
                                             S(" WHERE ExchOrigin <> 0")),
                     1);
        // A receipt keeps its kind (an offset against receivables here).
        QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM tabReceive WHERE ExchOrigin <> 0 "
                                       "AND TypeFlag = 1")),
                 1);
        // The branch's copies differ where a lookup would tell them apart.
        execOrFail(dm, S("UPDATE tabSales SET SaleFlag = 1, StrikeFlag = 1 WHERE ExchOrigin <> 0"));
        for (const char* table : {"tabComeIn", "tabSaleBack", "tabComeInBack", "tabCheck"})
            execOrFail(dm,
                       S("UPDATE ") + S(table) + S(" SET StrikeFlag = 1 WHERE ExchOrigin <> 0"));
    }

    // What the lookup `what` finds for the number.
    QString lookUp(const QString& what, const QString& number) {
        if (what == S("receipt")) {
            ReceiptDocument doc(dm);
            return doc.loadByNo(number) ? doc.header.ID : S("<none>");
        }
        if (what == S("payment")) {
            PayDocument doc(dm);
            return doc.loadByNo(number) ? doc.header.ID : S("<none>");
        }
        if (what == S("count")) {
            CheckBillDocument doc(dm);
            // The count's ID is numeric, so it is turned into text to compare with the expected
            // string.
            return doc.loadByNo(number) ? QString::number(doc.bill.ID) : S("<none>");
        }
        if (what == S("sales bill")) {
            SaleBillDocument doc(dm);
            return doc.load(BillFind::ByNo, number) ? doc.header.SaleID : S("<none>");
        }
        if (what == S("sales return")) {
            SaleBackDocument doc(dm);
            return doc.load(BillFind::ByNo, number) ? doc.header.SaleBackID : S("<none>");
        }
        if (what == S("cash sale")) {
            bool cash = true;
            return SaleRows::IsCashSale(dm, number, &cash) ? (cash ? S("cash") : S("credit"))
                                                           : S("<failed>");
        }
        if (what == S("warning sale"))
            return WarningQueries(dm).SaleIdOf(number);
        if (what == S("warning receipt"))
            return WarningQueries(dm).ComeInIdOf(number);
        if (what.startsWith(S("reversal key ")))
            return StrikeRules::DocumentKey(dm, what.mid(13).toInt(), number);
        if (what.startsWith(S("reversed ")))
            return StrikeRules::CheckNotReversed(dm, what.mid(9).toInt(), number);
        return S("<unknown lookup>");
    }

private slots:
    void aNumberFindsTheSetsOwnDocument_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("receipt") << S("receipt") << S("SK-1") << S("1006");
        QTest::newRow("payment") << S("payment") << S("FK-1") << S("1007");
        // Each expected value is the set's own document's ID; 1006 and 1007 are the receipt and
        // payment inserted before the import.
        QTest::newRow("count") << S("count") << S("PD-1") << S("1004");
        QTest::newRow("sales bill") << S("sales bill") << S("XS-1") << S("1002");
        QTest::newRow("sales return") << S("sales return") << S("XT-1") << S("1003");
        QTest::newRow("cash or credit") << S("cash sale") << S("XS-1") << S("credit");
        QTest::newRow("warning, sale") << S("warning sale") << S("XS-1") << S("1002");
        QTest::newRow("warning, receipt") << S("warning receipt") << S("JH-1") << S("1001");
        const struct {
            int mode;
            const char* number;
            const char* key;
        } reversals[] = {{3, "JH-1", "1001"},  {4, "XS-1", "1002"},  {5, "FK-1", "1007"},
                         {6, "SK-1", "1006"},  {53, "PD-1", "1004"}, {101, "JT-1", "1008"},
                         {103, "XT-1", "1003"}};
        // Every mode gets a reversal key row; modes 5 and 6 get no reversed row, and the
        // not-reversed rows expect an empty text.
        for (const auto& r : reversals) {
            QTest::addRow("reversal key, mode %d", r.mode)
                << S("reversal key ") + QString::number(r.mode) << S(r.number) << S(r.key);
            if (r.mode != 5 && r.mode != 6)
                QTest::addRow("not yet reversed, mode %d", r.mode)
                    << S("reversed ") + QString::number(r.mode) << S(r.number) << QString();
        }
    }
    void aNumberFindsTheSetsOwnDocument() {
        QFETCH(QString, what);
        QFETCH(QString, number);
        QFETCH(QString, expected);
        // resetRows does not import, so every row imports the branch's copies itself before its
        // lookup.
        importTheBranchsNamesakes();
        QCOMPARE(lookUp(what, number), expected);
    }

    // The reversal of the set's own count leaves the branch's count of the
    // same number alone, and the list refuses to reverse the branch's.
    void aReversalByNumberTouchesOnlyTheSetsOwn() {
        importTheBranchsNamesakes();
        // Clears StrikeFlag on both counts, so only the origin tells the original from the copy.
        execOrFail(dm, S("UPDATE tabCheck SET StrikeFlag = 0"));
        const QString imported =
            scalar(dm, S("SELECT ID FROM tabCheck WHERE ExchOrigin <> 0")).toString();
        // The check refuses the copy's ID with StrikeRules::ImportedText and accepts the
        // original's ID 1004 with an empty text.
        QCOMPARE(StrikeRules::CheckOwnDocument(dm, 53, S("PD-1"), imported),
                 StrikeRules::ImportedText);
        QCOMPARE(StrikeRules::CheckOwnDocument(dm, 53, S("PD-1"), S("1004")), QString());
        QVERIFY(StrikeRules::DoStrike(dm, 53, {S("PD-1"), S("2024-03-11"), S("1"), S("")}));
        // Both columns of each row: the set's own count reversed, the branch's not.
        QCOMPARE(column(dm, S("SELECT CAST(ExchOrigin AS TEXT) || ' ' || CAST(StrikeFlag AS TEXT) "
                              "FROM tabCheck ORDER BY ExchOrigin")),
                 (QStringList{S("0 1"), S("1 0")}));
        QCOMPARE(column(dm, S("SELECT StrikeFlag FROM tabCheck ORDER BY ExchOrigin")),
                 (QStringList{S("1"), S("0")}));
        QCOMPARE(column(dm, S("SELECT d.StrikeFlag FROM TabStoreDuct d JOIN tabCheck h ON "
                              "h.WholeNo = d.WholeNo ORDER BY h.ExchOrigin")),
                 (QStringList{S("1"), S("0")}));
    }

    void linesOfALaterFileFollowTheEarlierFilesLines_data() {
        QTest::addColumn<QStringList>("fileChanges");
        // With no changes the file is imported as copied by SQL; the second row cuts RecDate to
        // its first 10 characters, so '2024-03-10 00:00:00' becomes '2024-03-10' and the file must
        // go value by value.
        QTest::newRow("copied by SQL") << QStringList();
        // A date in another form: the file goes value by value.
        QTest::newRow("value by value")
            << QStringList{S("UPDATE TabStoreDuct SET RecDate = substr(RecDate, 1, 10)")};
    }
    void linesOfALaterFileFollowTheEarlierFilesLines() {
        QFETCH(QStringList, fileChanges);
        // The earlier file is made before the next day's documents exist, so it covers Day alone.
        const QString earlier = branchFile(S("earlier.db"), Day, Day);
        QVERIFY(!earlier.isEmpty());
        // The next day the branch takes back part of the sale and sells
        // again from the receipt's batch, both brought by the earlier file.
        const QDate next = Day.addDays(1);
        const QString nextText = next.toString(Qt::ISODate);
        // Return 1009 (XT-2) and sale 1010 (XS-3) are the set's own documents, dated the day after
        // Day.
        execOrFail(dm,
                   S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, "
                     "PlaceID, WholeNo, AuditFlag, RecNum) VALUES (1009, 'XT-2', ?, 2, 1, "
                     "1009, 1, 5)"),
                   {next.startOfDay()});
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, "
                     "WholeNo, AuditFlag, RecNum) VALUES (1010, 'XS-3', ?, 2, 1, 1010, 1, 5)"),
                   {next.startOfDay()});
        // The return's line names the fixture's receipt line and sale line, and the new sale's
        // line names the receipt line, so the later file carries references to lines only the
        // earlier file brought.
        QVERIFY(!stockLine(dm, S("1009"), 3, S("1009"), S("XT-2"), 1, nextText, lines.receipt,
                           lines.sale)
                     .isEmpty());
        QVERIFY(!stockLine(dm, S("1010"), 1, S("1010"), S("XS-3"), -1, nextText, lines.receipt)
                     .isEmpty());
        // The later file covers the next day only, so it holds the new return and sale but not the
        // receipt and sale their lines refer to.
        const QString later = branchFile(S("later.db"), next, next);
        QVERIFY(!later.isEmpty());
        // The same changes are applied to both files before either is imported.
        QVERIFY(onFile(earlier, fileChanges) && onFile(later, fileChanges));
        auto result = importFile(earlier);
        QVERIFY2(result.ok, qPrintable(result.reason));
        result = importFile(later);
        QVERIFY2(result.ok, qPrintable(result.reason));
        // Gives the stock line ID of the imported document with the given number, joined to its
        // header by WholeNo.
        auto lineHere = [&](const char* table, const char* numberColumn, const char* number) {
            return scalar(dm,
                          S("SELECT d.ID FROM TabStoreDuct d JOIN ") + S(table) +
                              S(" h ON h.WholeNo = d.WholeNo WHERE h.ExchOrigin <> 0 AND h.") +
                              S(numberColumn) + S(" = ?"),
                          {S(number)})
                .toString();
        };
        const QString receipt = lineHere("tabComeIn", "ComeInNo", "JH-1");
        const QString sale = lineHere("tabSales", "SaleNO", "XS-1");
        // The imported lines must have IDs of their own, different from the lines of the set's own
        // documents.
        QVERIFY(!receipt.isEmpty() && receipt != lines.receipt);
        QVERIFY(!sale.isEmpty() && sale != lines.sale);
        // The return's line must point at the imported receipt line and the imported sale line,
        // not at the set's own lines those references first named.
        QCOMPARE(column(dm, S("SELECT d.batrefID, d.PriorSubID FROM TabStoreDuct d JOIN "
                              "tabSaleBack h ON h.WholeNo = d.WholeNo WHERE h.ExchOrigin <> 0 AND "
                              "h.SaleBackNo = 'XT-2'")),
                 QStringList{receipt});
        QCOMPARE(column(dm, S("SELECT d.PriorSubID FROM TabStoreDuct d JOIN tabSaleBack h ON "
                              "h.WholeNo = d.WholeNo WHERE h.ExchOrigin <> 0 AND h.SaleBackNo = "
                              "'XT-2'")),
                 QStringList{sale});
        // The new sale's batch reference must likewise point at the imported receipt line.
        QCOMPARE(column(dm, S("SELECT d.batrefID FROM TabStoreDuct d JOIN tabSales h ON "
                              "h.WholeNo = d.WholeNo WHERE h.ExchOrigin <> 0 AND h.SaleNO = "
                              "'XS-3'")),
                 QStringList{receipt});

        // The earlier file again: its lines keep their IDs here, and the
        // later file, imported again, still follows them there.
        result = importFile(earlier);
        QVERIFY2(result.ok, qPrintable(result.reason));
        result = importFile(later);
        QVERIFY2(result.ok, qPrintable(result.reason));
        const QString receiptAgain = lineHere("tabComeIn", "ComeInNo", "JH-1");
        QCOMPARE(receiptAgain, receipt);
        QCOMPARE(column(dm, S("SELECT d.batrefID FROM TabStoreDuct d JOIN tabSales h ON "
                              "h.WholeNo = d.WholeNo WHERE h.ExchOrigin <> 0 AND h.SaleNO = "
                              "'XS-3'")),
                 QStringList{receiptAgain});
    }
};

SALES_DB_TEST_MAIN(TestImportedNeighbours)
#include "tst_importedneighbours.moc"
