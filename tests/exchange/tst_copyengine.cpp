/*
 * Tests how account sets exchange business and base-data files. CopyEngine writes a set's
 * documents for a date range, or its master data, into a SQLite file, and imports such a file into
 * a set. Most cases follow the same path: resetRows refills the fixture rows, madeFile makes the
 * day's file and relabels it as a branch's, onFile may edit it, and importFile imports it. The
 * test then compares snapshots, ledger lines, serial counters and kept totals before and after.
 * Other cases test the parts the engine relies on: file digests, setting indexes aside,
 * plain-value SQL checks, value conversion, and a second writer running during an import.
 */
#include "core/accounts/ConfigIni.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/AppFolder.h"
#include "core/schema/MonthlyQuantities.h"
#include "core/schema/ProductValueTotals.h"
#include "exchange/CopyEngine.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/FileDigest.h"
#include "exchange/FtpClient.h"
#include "exchange/FtpServer.h"
#include "exchange/IndexesAside.h"
#include "exchange/PlainColumns.h"
#include "support/AccountSetCase.h"
#include "support/TestDatabase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

using namespace ExchangeFixture;
using ExchangeFiles::ColumnType;
using TestRows::column;
using TestRows::count;
using TestRows::execOrFail;
using TestRows::scalar;

// Each private slot is a Qt Test case. The protected helpers below are shared by the slots and
// keep no state beyond `lines` and `folder`.
class TestCopyEngine : public AccountSetCase {
    Q_OBJECT

protected:
    // Filled again by fill on every resetRows. Its members name rows that fill wrote; for example,
    // a Lines value's receipt is passed to stockLine as the batch of a purchase return.
    Lines lines;
    // Every made or fetched file lives here, and path() resolves names inside it. A case that
    // reuses a name must remove the older file first, as the fast/rows comparisons do.
    QTemporaryDir folder;

    // Empties every exchanged document table, the products, the rebates and the record of imported
    // documents, then refills them. Each case therefore starts from the same documents, numbered
    // 1001 onwards. A failed clear or fill fails the case through QVERIFY.
    void resetRows() override {
        QVERIFY(TestRows::clearTables(dm, {"TabStoreDuct", "tabStorage", "tabSales", "tabSaleSub",
                                           "tabComeIn", "tabComeInBack", "tabSaleBack",
                                           "tabSaleBackSub", "tabCheck", "TabSubCheck",
                                           "tabProduct", "tabRebate", "tabExchangeDoc"}));
        // Every origin but the set's own identity.
        execOrFail(dm, S("DELETE FROM tabExchangeOrigin WHERE ID <> 0"));
        // Refilled only after every clear above has passed. The fixture's documents, products 501
        // and 502, and the tabExchangeOrigin row with ID 0 are then the only rows in the cleared
        // tables.
        QVERIFY(fill(dm, lines));
    }
    // Importing opens the file connection through ConnectAccessFile, and importFile closes it.
    // Closing again here covers a case that failed between the two.
    void tidyUp() override { dm.acnLocal.close(); }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A file of the day, as a branch (`branch`) would send it; this set's own
    // when `branch` is empty.
    QString madeFile(const QString& name = S("24-03-10.db"),
                     const QString& branch = S("branch-a")) {
        // The third argument is the range's last day and the fourth its first. With Day at
        // 2024-03-10, the file's marker reads 2024-03-10 to 2024-03-11, as
        // aFileCarriesTheRangeAndEveryMasterRow checks.
        const auto made = CopyEngine::MakeBusinessFile(dm, path(name), Day.addDays(1), Day);
        // A failed make only warns. The empty path returned lets the caller's own QVERIFY fail,
        // with the reason already printed above it.
        if (!made.ok)
            qWarning("making failed: %s", qPrintable(made.reason));
        // The file is relabelled as the branch's only after it was made whole. If relabelling
        // fails, the empty result hides the half-changed file from the caller.
        if (made.ok && !branch.isEmpty() && !asBranch(path(name), branch))
            return {};
        // An empty `branch` skips relabelling. The file then keeps this set's identity, which the
        // "own" refusal case needs.
        return made.ok ? path(name) : QString();
    }

    // Forwards to the fixture with this set. Callers use the result as the WholeNo, and for sales
    // also the SaleID, that the imported document received here.
    QString importedSerial(const QString& table, const QString& numberColumn,
                           const QString& number) {
        return ExchangeFixture::importedSerial(dm, table, numberColumn, number);
    }

    // The kind decides which import runs. Business is the default because most cases exchange
    // documents.
    CopyEngine::Result
    importFile(const QString& file,
               ExchangeFiles::FileKind kind = ExchangeFiles::FileKind::Business) {
        // A file that cannot be opened yields this fixed reason text, the same text the truncated
        // and not-SQLite refusal cases expect.
        if (!dm.ConnectAccessFile(file))
            return {false, S("未能成功连接")};
        auto result = kind == ExchangeFiles::FileKind::Business ? CopyEngine::ImportBusinessFile(dm)
                                                                : CopyEngine::ImportBaseFile(dm);
        // Closed whatever the result, so each call leaves no file connection behind and the next
        // import can open another file.
        dm.acnLocal.close();
        return result;
    }

    // What an import may change on the set's SQLite connection for its own
    // length: the set keeps the connection open afterwards.
    QStringList connectionSettings() {
        // The list stays empty unless the backend is SQLite. On other backends a before/after
        // comparison therefore always agrees.
        QStringList settings;
        if (dm.acnDB.backend() == Backend::SQLite)
            for (const char* pragma : {"cache_size", "temp.cache_size", "threads"})
                settings << scalar(dm, S("PRAGMA ") + S(pragma)).toString();
        return settings;
    }

    // The stock on hand as kept against the sum of its ledger lines.
    void expectStockInStep() {
        // Product 501 in warehouse 1: the kept on-hand figure must equal the sum of its ledger
        // quantities whose StrikeFlag is 0. Both sides are cast to integer, so a stored 12.0 and a
        // summed 12 compare alike.
        QCOMPARE(column(dm, S("SELECT CAST(s.SNumber AS INTEGER) FROM tabStorage s WHERE "
                              "s.ProductID = 501 AND s.PlaceID = 1")),
                 column(dm, S("SELECT CAST(SUM(SNumber) AS INTEGER) FROM TabStoreDuct WHERE "
                              "DuctID = 501 AND PlaceID = 1 AND StrikeFlag = 0")));
    }

    // The import keeps the running product totals and the monthly quantities
    // by set, with their triggers set aside: afterwards both must equal what
    // the ledger gives afresh, and the triggers must be back for later saves.
    static void expectKeptTotalsInStep(TdmPublic& set) {
        // Both kept tables must still exist after an import; an import that dropped one would also
        // lose its triggers.
        QVERIFY(ProductValueTotals::present(set.acnDB));
        QVERIFY(MonthlyQuantities::present(set.acnDB));
        // Turns each result row into '|'-joined text, so the two sides compare as string lists and
        // a mismatch shows whole rows.
        auto rows = [&](const QString& statement) {
            QStringList out;
            DataQuery q(set.acnDB);
            // A failed query gives a single "<failed>" row carrying the error. The comparison then
            // fails and shows the message instead of passing on two empty lists.
            if (!q.run(statement, {}, 1))
                return QStringList{S("<failed> ") + q.lastErrorText()};
            for (; !q.eof(); q.next()) {
                QStringList values;
                for (int i = 0; i < q.fieldCount(); ++i)
                    values << (i < 3 ? q.text(i) : q.money(i).toString());
                out << values.join(S("|"));
            }
            return out;
        };
        // Only months rows with a non-zero line count are compared, against the same columns
        // computed afresh from the ledger by freshRows. Both sides are sorted on source, year and
        // product.
        QCOMPARE(rows(S("SELECT Source, Year, ProductID, M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, "
                        "M11, M12, LineCount FROM tabMonthQuantity WHERE LineCount <> 0 ORDER BY "
                        "1, 2, 3")),
                 rows(S("SELECT * FROM (") + MonthlyQuantities::freshRows(set.acnDB.backend()) +
                      S(") f ORDER BY 1, 2, 3")));
        // The two literal zeros fill the key positions, so quantity and cost land in the money
        // columns of `rows`. The fresh side sums ledger lines that are not struck, skips null
        // products, and keeps WinFlag below 12 or 22 and 23. Both sides drop products whose sums
        // are both zero.
        QCOMPARE(rows(S("SELECT ProductID, 0, 0, SNumber, CostMoney FROM tabDuctValue WHERE "
                        "SNumber <> 0 OR CostMoney <> 0 ORDER BY 1")),
                 rows(S("SELECT * FROM (SELECT DuctID, 0 AS a, 0 AS b, SUM(COALESCE(SNumber, 0)) "
                        "AS q, SUM(COALESCE(CostMoney, 0)) AS v FROM TabStoreDuct WHERE DuctID IS "
                        "NOT NULL AND (WinFlag < 12 OR WinFlag IN (22, 23)) AND "
                        "COALESCE(StrikeFlag, 0) = 0 GROUP BY DuctID) f WHERE q <> 0 OR v <> 0 "
                        "ORDER BY 1")));
    }

    // Makes inserts into `table` fail from the row `when` selects (all rows when empty).
    bool failInsertsOn(const QString& table, const QString& when, bool on) {
        // The trigger is named after the table, so switching it off drops exactly the one switched
        // on. PostgreSQL's DROP TRIGGER must name the table; SQLite's must not.
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        const QString name = S("fail_import_") + table;
        if (!on)
            return dm.ExecSql(S("DROP TRIGGER IF EXISTS ") + name +
                              (pg ? S(" ON ") + table : QString()));
        // `when` is a condition over NEW. For example, NEW.BillNo = 'PD-1' fails only the count
        // document's stock line and lets every earlier insert through.
        const QString condition = when.isEmpty() ? QString() : S(" WHEN (") + when + S(")");
        // On PostgreSQL a shared plpgsql function raises the error and is replaced on each call;
        // SQLite raises inside the trigger body. Either way the error text holds "forced", which
        // the failing-import case looks for in the reason.
        if (pg)
            return dm.ExecSql(S("CREATE OR REPLACE FUNCTION forced_failure() RETURNS trigger AS "
                                "$$ BEGIN RAISE EXCEPTION 'forced'; END $$ LANGUAGE plpgsql")) &&
                   dm.ExecSql(S("CREATE TRIGGER ") + name + S(" BEFORE INSERT ON ") + table +
                              S(" FOR EACH ROW") + condition +
                              S(" EXECUTE FUNCTION forced_failure()"));
        return dm.ExecSql(S("CREATE TRIGGER ") + name + S(" BEFORE INSERT ON ") + table +
                          condition + S(" BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    }

private slots:
    // A file of 10 to 11 March holds the range's one sale, one stock line per document (receipt,
    // sale, return, count), both count lines, and all master rows whatever the range.
    void aFileCarriesTheRangeAndEveryMasterRow() {
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        // No working file with the .part suffix may remain beside a finished file.
        QVERIFY(!QFile::exists(file + S(".part")));
        // The set also holds an earlier sale outside the range; only XS-1 may appear.
        QCOMPARE(fileColumn(file, S("SELECT SaleNO FROM tabSales ORDER BY SaleID")),
                 QStringList{S("XS-1")});
        QCOMPARE(fileColumn(file, S("SELECT BillNo FROM TabStoreDuct ORDER BY ID")),
                 (QStringList{S("JH-1"), S("XS-1"), S("XT-1"), S("PD-1")}));
        QCOMPARE(fileColumn(file, S("SELECT COUNT(*) FROM TabSubCheck")), QStringList{S("2")});
        // A sale's time is written in the file's full date-time form, seconds included, even at
        // midnight.
        QCOMPARE(fileColumn(file, S("SELECT SaleTime FROM tabSales")),
                 QStringList{S("2024-03-10 00:00:00")});
        QCOMPARE(fileColumn(file, S("SELECT COUNT(*) FROM tabProduct")), QStringList{S("2")});
        // Warehouses have no date: the file must hold as many as the set, not only those the
        // range's documents use.
        QCOMPARE(fileColumn(file, S("SELECT COUNT(*) FROM tabPlace")).value(0),
                 QString::number(count(dm, S("SELECT COUNT(*) FROM tabPlace"))));
        // The marker table names the file's kind and the first and last day of its range.
        QCOMPARE(fileColumn(file, S("SELECT Kind || ' ' || FromDate || ' ' || ToDate FROM "
                                    "ExchangeInfo")),
                 QStringList{S("business 2024-03-10 2024-03-11")});
    }

    // Every value of every table of a file with its storage class, in the
    // order the rows were written.
    static QStringList fileDump(const QString& file) {
        // Each value is shown as its SQLite storage class and its quoted literal, such as
        // "integer:1", "real:5.125" or "null:NULL". Two dumps are then equal only if the types
        // agree as well as the text: a real 42.0 differs from an integer 42.
        QStringList out;
        const QStringList tables = fileColumn(
            file, S("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        // Tables come in name order, so dumps of two files line up table by table.
        for (const QString& table : tables) {
            const QStringList names =
                fileColumn(file, S("SELECT name FROM pragma_table_info('") + table + S("')"));
            QStringList values;
            for (const QString& name : names)
                values << S("typeof(") + name + S(") || ':' || quote(") + name + S(")");
            // Rows come in rowid order, so two files with the same rows written in a different
            // order compare as different.
            for (const QString& row :
                 fileColumn(file, S("SELECT ") + values.join(S(" || '|' || ")) + S(" FROM ") +
                                      table + S(" ORDER BY rowid")))
                out << table + S(": ") + row;
        }
        return out;
    }

    // 9999-12-31 is the last day a date field takes: a file of a range
    // ending on it carries what is dated on it, at any time of the day.
    void aFileUpToTheLastDayCarriesIt_data() {
        // Each row moves one document to 23:00 on 9999-12-31 with `moved`, then reads the file's
        // table with `read`, which must return the one number.
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("number");
        QTest::newRow("sales") << "UPDATE tabSales SET SaleTime = ? WHERE SaleNO = 'XS-1'"
                               << "SELECT SaleNO FROM tabSales"
                               << "XS-1";
        QTest::newRow("purchases") << "UPDATE tabComeIn SET InDate = ? WHERE ComeInNo = 'JH-1'"
                                   << "SELECT ComeInNo FROM tabComeIn"
                                   << "JH-1";
    }
    void aFileUpToTheLastDayCarriesIt() {
        QFETCH(QString, moved);
        QFETCH(QString, read);
        QFETCH(QString, number);
        // 23:00 rather than midnight, so a range that stopped at the very start of its last day
        // would miss the document.
        const QDate last(9999, 12, 31);
        execOrFail(dm, moved, {QDateTime(last, QTime(23, 0))});
        const QString file = path(S("last.db"));
        // A range of one day, the last one a date field takes, for both ends.
        const auto made = CopyEngine::MakeBusinessFile(dm, file, last, last);
        QVERIFY2(made.ok, qPrintable(made.reason));
        QCOMPARE(fileColumn(file, read), QStringList{number});
    }

    // A make that fails part-way must leave the earlier file at its path byte for byte, and no
    // working file beside it.
    void makingAFileThatFailsKeepsTheEarlierOne() {
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        // The earlier file's size shows whether the failed attempt wrote over it.
        const qint64 size = QFileInfo(file).size();
        // The template refuses the stock count's header: the copy stops half-way.
        const QString blank = ExchangeFiles::templatePath(ExchangeFiles::FileKind::Business);
        QVERIFY(onFile(blank, {S("CREATE TRIGGER refuse BEFORE INSERT ON tabCheck BEGIN "
                                 "SELECT RAISE(ABORT, 'forced'); END")}));
        const auto made = CopyEngine::MakeBusinessFile(dm, file, Day, Day);
        // Removed before the checks below, which may return early on failure, so the refusing
        // trigger cannot outlast this case in the template.
        QVERIFY(QFile::remove(blank));
        QVERIFY(!made.ok);
        QVERIFY(!made.reason.isEmpty());
        QCOMPARE(QFileInfo(file).size(), size);
        // The earlier file still holds the count document that the failed copy could not write.
        QCOMPARE(fileColumn(file, S("SELECT ChkNo FROM tabCheck")), QStringList{S("PD-1")});
        QVERIFY(!QFile::exists(file + S(".part")));
    }

    // The copy inside SQLite writes what the row-by-row copy writes, and
    // leaves a value only the latter converts (or refuses) to it.
    void aFileIsTheSameWhicheverWayItIsFilled_data() {
        // Each row lists the changes applied to the set before both files are made.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("sqliteOnly"); // values PostgreSQL's types refuse
        QTest::addColumn<QString>("refused"); // the reason's text when making fails
        // No changes: the fixture's rows as fill wrote them.
        QTest::newRow("as entered") << QStringList() << false << QString();
        // Nulls and empty texts in columns of every exchanged table. Both ways must keep null and
        // '' apart.
        QTest::newRow("empty values")
            << QStringList{S("UPDATE TabStoreDuct SET itemNo = NULL, Remark = '', RecDate = NULL, "
                             "UPrice = NULL, cDefine = NULL, BatDate = NULL, batrefNum = NULL, "
                             "isFinish = NULL, PriorNo = '', Number1 = NULL"),
                           S("UPDATE tabSales SET RecDate = NULL, ManID = NULL, Rebate = NULL, "
                             "PayModeID = NULL, BillNo = ''"),
                           S("UPDATE tabSaleBack SET ClientID = NULL, ManID = NULL"),
                           S("UPDATE TabSubCheck SET WholeNo = NULL, CostPrice = NULL")}
            << false << QString();
        // Amounts with three and four decimals, a leap-day time and a twelve-digit rebate. The
        // ManID of '7' is text that a PostgreSQL text column can also hold.
        QTest::newRow("amounts and times")
            << QStringList{S("UPDATE TabStoreDuct SET UPrice = 5.125, CostPrice = 0.3333, "
                             "TotMoney = -15.375, BatDate = '2024-03-09 08:05:09'"),
                           S("UPDATE tabSales SET RecDate = '2024-02-29 23:59:59', Rebate = "
                             "123456789012.5"),
                           S("UPDATE tabSaleBack SET ManID = '7'")}
            << false << QString();
        // Quotes, a backslash, control characters, Chinese, an emoji and doubled SQL quotes in
        // texts, next to the smallest and largest four-decimal amounts and a zero total.
        QTest::newRow("texts and amounts at their edges")
            << QStringList{S("UPDATE TabStoreDuct SET Remark = 'say \"hi\" \\ back\n\t\x01', "
                             "cBatch = '批次 😀 ''x''', UPrice = 0.0001, CostPrice = "
                             "-99999999999.9999, TotMoney = 0"),
                           S("UPDATE tabSales SET Remark = '{\"a\": [1]}', BillNo = ' '")}
            << false << QString();
        // Times cross the server's epoch (2000) and the clock's (1970), and
        // meet the ends of the four-digit years the file writes.
        QTest::newRow("times at their edges")
            << QStringList{S("UPDATE TabStoreDuct SET RecDate = '1999-12-31 23:59:59', BatDate = "
                             "'9999-12-30 23:59:59' WHERE ID % 2 = 0"),
                           S("UPDATE TabStoreDuct SET RecDate = '1969-12-31 00:00:01', BatDate = "
                             "'1000-01-01 00:00:00' WHERE ID % 2 <> 0"),
                           S("UPDATE tabSales SET RecDate = '2000-02-29 12:00:00'")}
            << false << QString();
        // A year of three digits and an amount of twelve whole digits lie outside those forms.
        // Both ways must still write the same rows.
        QTest::newRow("times and amounts past the file's plain forms")
            << QStringList{S("UPDATE TabStoreDuct SET BatDate = '0999-12-31 23:59:59' WHERE "
                             "ID % 2 = 0"),
                           S("UPDATE tabSales SET Rebate = -100000000000")}
            << false << QString();
        // Only an SQLite set can hold these: a day without a time, a "T" separator, six decimals,
        // a warehouse ID stored as real, and digits with spaces stored as text. Both ways must
        // still agree.
        QTest::newRow("values only the row copy converts")
            << QStringList{S("UPDATE TabStoreDuct SET UPrice = 5.123456, BatDate = '2024-03-09', "
                             "RecDate = '2024-03-10T08:00:00', PlaceID = 1.0"),
                           S("UPDATE tabSales SET RecDate = '', ClientID = ' 2 '"),
                           S("UPDATE tabSaleBack SET ManID = ' 07 '"),
                           S("UPDATE tabCheck SET CostPrice = '12'")}
            << true << QString();
        // Both ways must refuse. The reason must name the bad value, and no file may be left
        // behind.
        QTest::newRow("a word in an amount")
            << QStringList{S("UPDATE TabStoreDuct SET TotMoney = 'abc' WHERE BillNo = 'XS-1'")}
            << true << S("abc");
        QTest::newRow("a day that does not exist")
            << QStringList{S("UPDATE tabSales SET RecDate = '2024-02-30'")} << true
            << S("2024-02-30");
    }

    // Makes the same range into two files, once with the copy inside SQLite and once row by row,
    // and requires the same outcome, the same reason and, on success, the same dump.
    void aFileIsTheSameWhicheverWayItIsFilled() {
        QFETCH(QStringList, changes);
        QFETCH(bool, sqliteOnly);
        QFETCH(QString, refused);
        // Rows flagged sqliteOnly change values that a PostgreSQL set's typed columns would
        // refuse, so they run only on SQLite.
        if (sqliteOnly && dm.acnDB.backend() != Backend::SQLite)
            QSKIP("values an SQLite set alone can hold");
        for (const QString& change : changes)
            execOrFail(dm, change);
        // Both names are removed first. A file left by an earlier data row would otherwise stand,
        // and the refused case checks that no fast.db exists.
        QFile::remove(path(S("fast.db")));
        QFile::remove(path(S("rows.db")));
        const auto fast = CopyEngine::MakeBusinessFile(dm, path(S("fast.db")), Day, Day, {},
                                                       CopyEngine::Filling::Fastest);
        const auto byRows = CopyEngine::MakeBusinessFile(dm, path(S("rows.db")), Day, Day, {},
                                                         CopyEngine::Filling::RowByRow);
        // Success or failure must agree, and the reason text must be identical, so a refusal reads
        // the same whichever way filled the file.
        QCOMPARE(fast.ok, byRows.ok);
        QCOMPARE(fast.reason, byRows.reason);
        if (!refused.isEmpty()) {
            QVERIFY(!fast.ok);
            QVERIFY2(fast.reason.contains(refused), qPrintable(fast.reason));
            QVERIFY(!QFile::exists(path(S("fast.db"))));
            return;
        }
        QVERIFY2(fast.ok, qPrintable(fast.reason));
        const QStringList dump = fileDump(path(S("fast.db")));
        // Four stock lines, one per document of the day. This guards against both dumps agreeing
        // because both are empty.
        QVERIFY(dump.filter(S("TabStoreDuct: ")).size() == 4);
        QCOMPARE(dump, fileDump(path(S("rows.db"))));
        // Both keep the template's write-ahead log (the file format's bytes 18 and 19).
        auto logMode = [&](const QString& name) {
            QFile file(path(name));
            // A file that cannot be opened gives an empty array, which fails the comparison below.
            return file.open(QIODevice::ReadOnly) ? file.read(20).mid(18) : QByteArray();
        };
        QCOMPARE(logMode(S("fast.db")), QByteArray("\x02\x02", 2));
        QCOMPARE(logMode(S("rows.db")), QByteArray("\x02\x02", 2));
    }

    // A range of many documents is read in pieces (headers by their key,
    // lines by blocks of headers): every row must come once, in the order the
    // row-by-row copy writes it, across every boundary between pieces.
    void aLargeRangeComesWholeAndInOrder() {
        // 5001 sales are added to the fixture's one in the range, so the counts below expect 5002
        // sales.
        const int bills = 5001;
        const QVariantList count{bills};
        // Sub lines and stock lines are written out of their headers' order,
        // so a copy ordered by the line's key alone would differ.
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, WholeNo, "
                     "AuditFlag, RecNum, Remark) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                     "i + 1 FROM n WHERE i < ?) SELECT 20000 + i, 'DX-' || CAST(i AS TEXT), "
                     "'2024-03-10 00:00:00', 2, 1, 20000 + i, 1, 3, '' FROM n"),
                   count);
        // One sub line per sale, inserted in descending sale order: row i belongs to sale 20000 +
        // 5001 + 1 - i. The first line written names 25001 and the last names 20001.
        execOrFail(dm,
                   S("INSERT INTO tabSaleSub (SaleID, ProductID, CUnit, CurNumber, UPrice, "
                     "TolMoney) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < ?) SELECT 20000 + ? + 1 - i, 501, '个', 3, 2.5, 7.5 FROM n"),
                   {bills, bills});
        // i runs from 0 to 3 × 5001 - 1 = 15002, three lines per sale, also in descending order. i
        // = 0, 1, 2 name sale 25001 through PID and WholeNo, and i % 2 alternates products 501 and
        // 502.
        execOrFail(dm,
                   S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, "
                     "SNumber, UPrice, TotMoney, PriorSubID, WinFlag, WholeNo, BillNo, batrefID, "
                     "batrefNum, StrikeFlag) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i "
                     "+ 1 FROM n WHERE i < ? * 3 - 1) SELECT 20000 + ? - i / 3, 1, 501 + i % 2, "
                     "'2024-03-10 00:00:00', '销售出货', '个', -1, 2.5, -2.5, -1, 1, "
                     "20000 + ? - i / 3, 'XS', -1, 0, 0 FROM n"),
                   {bills, bills, bills});
        QFile::remove(path(S("fast.db")));
        QFile::remove(path(S("rows.db")));
        const auto fast = CopyEngine::MakeBusinessFile(dm, path(S("fast.db")), Day, Day, {},
                                                       CopyEngine::Filling::Fastest);
        // The fast way is checked before the row-by-row file is made, so its reason is shown if it
        // fails.
        QVERIFY2(fast.ok, qPrintable(fast.reason));
        const auto byRows = CopyEngine::MakeBusinessFile(dm, path(S("rows.db")), Day, Day, {},
                                                         CopyEngine::Filling::RowByRow);
        QVERIFY2(byRows.ok, qPrintable(byRows.reason));
        // Count and distinct count are both 5002, so no sale was read twice or lost at a piece
        // boundary.
        QCOMPARE(fileColumn(path(S("fast.db")),
                            S("SELECT COUNT(*) || ' ' || COUNT(DISTINCT SaleID) FROM tabSales")),
                 QStringList{QString::number(bills + 1) + S(" ") + QString::number(bills + 1)});
        // All 15003 stock lines of the added sales arrive.
        QCOMPARE(fileColumn(path(S("fast.db")),
                            S("SELECT COUNT(*) FROM TabStoreDuct WHERE BillNo = 'XS'")),
                 QStringList{QString::number(bills * 3)});
        QCOMPARE(fileColumn(path(S("fast.db")), S("SELECT COUNT(*) FROM tabSaleSub")),
                 QStringList{QString::number(bills)});
        // Whole dumps must be equal: the pieces must write rows in the same order as the
        // row-by-row copy, across every boundary.
        QCOMPARE(fileDump(path(S("fast.db"))), fileDump(path(S("rows.db"))));
    }

    // A file as made here is copied by SQL; one with values that are valid
    // but not in the form written here (a day without its time, a "T" in a
    // date-time) goes value by value. Both must land the same rows.
    // The set's own rows of the exchanged tables, as text: a branch's import
    // must leave every one of them as it was.
    QStringList ownRows() {
        // tabStorage rows are left out because on-hand figures move with every import of stock
        // lines. Every other own row must survive unchanged.
        QStringList rows;
        for (const QString& row : snapshot(dm.acnDB, BusinessTables))
            if (!row.startsWith(S("tabStorage")))
                rows << row;
        return rows;
    }

    // A branch's file: its documents are new here. They take new IDs and
    // serials from this set's counters, every link inside the file follows
    // them, and the set's own documents, which carry the same IDs and numbers
    // in the branch, stay as they were. The same file again changes nothing;
    // a later file of the branch replaces its bills only.
    void aBranchFileAddsItsDocumentsAndLinksFollowThem_data() {
        // Each row lists changes made to the file after it is made and before it is imported.
        QTest::addColumn<QStringList>("fileChanges");
        QTest::newRow("as made") << QStringList();
        // A sale date without its time and date-times with a "T" separator: forms this engine
        // never writes, yet a valid file may hold.
        QTest::newRow("odd but valid values")
            << QStringList{S("UPDATE tabSales SET SaleTime = substr(SaleTime, 1, 10)"),
                           S("UPDATE TabStoreDuct SET RecDate = replace(RecDate, ' ', 'T')")};
    }

    // A branch file of the day, plus a transfer, is imported into the set. The case then checks
    // new serials and IDs, the links between imported rows, stock, kept totals, a repeated import,
    // and a later changed file.
    void aBranchFileAddsItsDocumentsAndLinksFollowThem() {
        QFETCH(QStringList, fileChanges);
        // A transfer between two warehouses: its lines name no header.
        execOrFail(dm, S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, PlaceID, WholeNo, "
                         "AuditFlag, WinFlag) VALUES (1007, 'DB-1', '2024-03-10 00:00:00', 1, "
                         "1007, 1, 7)"));
        // Adds the transfer's line of -2 in warehouse 1.
        QVERIFY(!stockLine(dm, S("-1"), 7, S("1007"), S("DB-1"), -2, S("2024-03-10")).isEmpty());
        // Gives the transfer's line the remark a warehouse transfer out carries.
        execOrFail(dm, S("UPDATE TabStoreDuct SET Remark = '商品出库(调拨)' WHERE WholeNo = 1007"));
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        if (!fileChanges.isEmpty())
            QVERIFY(onFile(file, fileChanges));
        // Taken before the import: the set's own rows, the stock of product 501 in warehouse 1,
        // and the SQLite connection settings.
        const QStringList own = ownRows();
        const double before = TestRows::stockOf(dm, S("1"), S("501"));
        const QStringList settings = connectionSettings();

        const auto result = importFile(file);
        QVERIFY2(result.ok, qPrintable(result.reason));
        QCOMPARE(connectionSettings(), settings);
        const QStringList after = ownRows();
        // Containment rather than equality, because the import adds rows to the same tables.
        for (const QString& row : own)
            QVERIFY2(after.contains(row), qPrintable(row));

        // Five documents came, drawing five serials past the set's 10, not
        // the branch's 1001 to 1007.
        QCOMPARE(scalar(dm, S("SELECT AuthorNum FROM tabAuthor WHERE ID = 0")).toLongLong(), 15);
        // The record of imported documents keeps each one's number and ID as the branch had them,
        // in the branch's ID order. The transfer keeps 1007.
        QCOMPARE(column(dm, S("SELECT OriginNo || ' ' || CAST(OriginID AS TEXT) FROM "
                              "tabExchangeDoc ORDER BY OriginID")),
                 (QStringList{S("JH-1 1001"), S("XS-1 1002"), S("XT-1 1003"), S("PD-1 1004"),
                              S("DB-1 1007")}));
        const QString receipt = importedSerial(S("tabComeIn"), S("ComeInNo"), S("JH-1"));
        const QString sale = importedSerial(S("tabSales"), S("SaleNO"), S("XS-1"));
        const QString back = importedSerial(S("tabSaleBack"), S("SaleBackNo"), S("XT-1"));
        const QString check = importedSerial(S("tabCheck"), S("ChkNo"), S("PD-1"));
        for (const QString& serial : {receipt, sale, back, check})
            QVERIFY2(serial.toLongLong() > 10 && serial.toLongLong() <= 15, qPrintable(serial));
        // The sale's new ID equals its new serial, as the set's own sales number them.
        QCOMPARE(column(dm, S("SELECT SaleID FROM tabSales WHERE WholeNo = ?"), {sale}),
                 QStringList{sale});
        // The lines name their new header; links follow the lines of the file.
        QCOMPARE(column(dm, S("SELECT PID FROM TabStoreDuct WHERE WholeNo = ?"), {sale}),
                 QStringList{sale});
        // The imported receipt's and sale's lines are found through their new serials, to check
        // the links that point at them.
        const QString receiptLine =
            column(dm, S("SELECT ID FROM TabStoreDuct WHERE WholeNo = ?"), {receipt}).value(0);
        const QString saleLine =
            column(dm, S("SELECT ID FROM TabStoreDuct WHERE WholeNo = ?"), {sale}).value(0);
        // The sale's line now takes its batch from the receipt line's new ID, not the branch's.
        QCOMPARE(column(dm, S("SELECT batrefID FROM TabStoreDuct WHERE WholeNo = ?"), {sale}),
                 QStringList{receiptLine});
        // The return's line names the sale line it returns (PriorSubID) and the receipt line as
        // its batch, both by their new IDs.
        QCOMPARE(column(dm,
                        S("SELECT CAST(PriorSubID AS TEXT) || ' ' || CAST(batrefID AS TEXT) "
                          "FROM TabStoreDuct WHERE WholeNo = ?"),
                        {back}),
                 QStringList{saleLine + S(" ") + receiptLine});
        const QString checkId =
            column(dm, S("SELECT ID FROM tabCheck WHERE WholeNo = ?"), {check}).value(0);
        // Both count lines name the new count header and carry its serial.
        QCOMPARE(column(dm,
                        S("SELECT CAST(CheckID AS TEXT) || ' ' || WholeNo FROM TabSubCheck "
                          "WHERE CheckID = ?"),
                        {checkId}),
                 (QStringList{checkId + S(" ") + check, checkId + S(" ") + check}));
        // The free quantity left on the receipt batch: 10 received, 3 sold, 1 returned, so 8.
        QCOMPARE(TestRows::freeOf(dm, receiptLine), 10.0 - 3 + 1);
        // Receipt +10, sale -3, return +1, count +2, transfer -2 of the branch's.
        QCOMPARE(TestRows::stockOf(dm, S("1"), S("501")), before + 10 - 3 + 1 + 2 - 2);
        expectStockInStep();
        expectKeptTotalsInStep(dm);

        // The same file again: its documents replace themselves and keep
        // their IDs and serials; nothing is drawn.
        // Sub-table rows and stock lines are written again under new row IDs.
        const QStringList tables{S("tabSales"), S("tabComeIn"),      S("tabSaleBack"),
                                 S("tabCheck"), S("tabExchangeDoc"), S("tabStorage")};
        const QStringList headers = snapshot(dm.acnDB, tables);
        // The ledger is read through bill number, header, serial and quantity rather than row ID,
        // because a repeated import writes its lines under new IDs.
        const QStringList ledger =
            column(dm, S("SELECT BillNo || ' ' || CAST(PID AS TEXT) || ' ' || "
                         "CAST(WholeNo AS TEXT) || ' ' || CAST(SNumber AS "
                         "INTEGER) FROM TabStoreDuct ORDER BY WholeNo, ID"));
        const auto again = importFile(file);
        QVERIFY2(again.ok, qPrintable(again.reason));
        QCOMPARE(snapshot(dm.acnDB, tables), headers);
        QCOMPARE(column(dm, S("SELECT BillNo || ' ' || CAST(PID AS TEXT) || ' ' || CAST(WholeNo AS "
                              "TEXT) || ' ' || CAST(SNumber AS INTEGER) FROM TabStoreDuct ORDER "
                              "BY WholeNo, ID")),
                 ledger);
        // The counter still stands at 15: a repeated import draws no serial.
        QCOMPARE(scalar(dm, S("SELECT AuthorNum FROM tabAuthor WHERE ID = 0")).toLongLong(), 15);
        QVERIFY(ownRows().contains(own.first()));
        expectKeptTotalsInStep(dm);

        // A later file of the branch with the sale changed replaces that sale only.
        QVERIFY(onFile(file, {S("UPDATE tabSales SET Remark = '分店改' WHERE SaleID = 1002"),
                              S("UPDATE TabStoreDuct SET SNumber = -5 WHERE WholeNo = 1002")}));
        const auto later = importFile(file);
        QVERIFY2(later.ok, qPrintable(later.reason));
        QCOMPARE(column(dm, S("SELECT Remark FROM tabSales WHERE WholeNo = ?"), {sale}),
                 QStringList{S("分店改")});
        // The set's own sale 1002 keeps the remark the fixture gave it.
        QCOMPARE(column(dm, S("SELECT Remark FROM tabSales WHERE SaleID = 1002")),
                 QStringList{S("新")});
        // Stock follows the changed line: -5 in place of -3.
        QCOMPARE(TestRows::stockOf(dm, S("1"), S("501")), before + 10 - 5 + 1 + 2 - 2);
        // Three sales, the set's two and the one imported: the changed file replaced its sale
        // instead of adding one.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales")), 3);
        expectStockInStep();
        expectKeptTotalsInStep(dm);
        // A later save still moves the totals through the triggers.
        QVERIFY(!stockLine(dm, S("1002"), 1, S("1002"), S("XS-1"), -2, S("2024-03-10")).isEmpty());
        expectKeptTotalsInStep(dm);
    }

    // Three branches: A and C on SQLite sets made as the wizard makes them,
    // B the set under test, each with its own documents of the same day and
    // numbers. A's and C's files reach B through an FTP server: B keeps every
    // one of its own documents, holds A's and C's with their numbers, and its
    // stock is its own lines' plus theirs. A's file again changes nothing; a
    // later file of A with one changed bill replaces that bill only.
    void threeBranchesExchangeThroughFtp() {
        // Each branch's set file lives in its own temporary folder, apart from the exchanged files
        // in `folder`.
        QTemporaryDir sites;
        TdmPublic siteA;
        TdmPublic siteC;
        // The set list names each branch's set: its files carry the name.
        QFile sets(ConfigIni::path());
        QVERIFY(sets.open(QIODevice::WriteOnly | QIODevice::Truncate));
        sets.write(S("BookNo=A01,Company=华东分店\nBookNo=C01,Company=华南分店\n").toUtf8());
        sets.close();
        // Each site's BookNo selects its line in the set list, and so the set name its files
        // carry.
        siteA.BookNo = S("A01");
        siteC.BookNo = S("C01");
        // Both sites are opened as SQLite sets and filled with the fixture's rows. All three sets
        // then share IDs 1001 to 1004 and numbers such as XS-1.
        for (auto [site, name] : {std::pair{&siteA, "site-a.db"}, std::pair{&siteC, "site-c.db"}}) {
            const QString error = openSqliteSet(*site, sites.filePath(S(name)));
            QVERIFY2(error.isEmpty(), qPrintable(error));
            Lines siteLines;
            QVERIFY(fill(*site, siteLines));
        }
        FtpServer server;
        // A local server with one user. If it fails to start, its output is shown.
        QVERIFY2(server.start(S("branch"), S("secret")), qPrintable(server.output()));
        FtpSettings settings;
        settings.host = S("127.0.0.1");
        settings.port = server.port();
        settings.user = S("branch");
        settings.password = S("secret");
        // A branch's file of the day, sent and fetched as the windows do.
        auto sent = [&](TdmPublic& site, const QString& name) {
            const QString made = sites.filePath(name);
            const auto result = CopyEngine::MakeBusinessFile(site, made, Day, Day);
            if (!result.ok) {
                qWarning("making failed: %s", qPrintable(result.reason));
                return QString();
            }
            FtpClient client(settings);
            const QString fetched = path(name);
            // Removed first, so a failed fetch cannot leave an older file of that name to be
            // imported.
            QFile::remove(fetched);
            if (!client.connect() || !client.upload(made, name) || !client.fetch(name, fetched)) {
                qWarning("transfer failed: %s", qPrintable(client.lastError()));
                return QString();
            }
            client.disconnect();
            return fetched;
        };
        const QStringList own = ownRows();
        const double before = TestRows::stockOf(dm, S("1"), S("501"));

        const QString aFile = sent(siteA, S("a.db"));
        const QString cFile = sent(siteC, S("c.db"));
        QVERIFY(!aFile.isEmpty() && !cFile.isEmpty());
        // A's file names its set by the code and company given for A01 in the set list.
        QCOMPARE(fileColumn(aFile, S("SELECT SetCode || ' ' || SetName FROM ExchangeOrigin")),
                 QStringList{S("A01 华东分店")});
        for (const QString& file : {aFile, cFile}) {
            const auto result = importFile(file);
            QVERIFY2(result.ok, qPrintable(result.reason));
        }
        const QStringList after = ownRows();
        for (const QString& row : own)
            QVERIFY2(after.contains(row), qPrintable(row));
        // Three sales numbered XS-1: the set's own with origin 0, then one per branch, with
        // origins 1 and 2 in import order.
        QCOMPARE(column(dm, S("SELECT CAST(ExchOrigin AS TEXT) || ' ' || SaleNO FROM tabSales "
                              "WHERE SaleNO = 'XS-1' ORDER BY ExchOrigin")),
                 (QStringList{S("0 XS-1"), S("1 XS-1"), S("2 XS-1")}));
        // The set's own origin row plus one row per branch.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabExchangeOrigin")), 3);
        QCOMPARE(column(dm, S("SELECT SetCode || ' ' || SetName FROM tabExchangeOrigin WHERE ID "
                              "<> 0 ORDER BY ID")),
                 (QStringList{S("A01 华东分店"), S("C01 华南分店")}));
        // Each branch: receipt +10, sale -3, return +1, count +2.
        QCOMPARE(TestRows::stockOf(dm, S("1"), S("501")), before + 2 * (10 - 3 + 1 + 2));
        expectStockInStep();
        expectKeptTotalsInStep(dm);

        const QStringList tables{S("tabSales"), S("tabComeIn"),      S("tabSaleBack"),
                                 S("tabCheck"), S("tabExchangeDoc"), S("tabStorage")};
        // Held before A's file is imported again: every header, exchange record and on-hand row.
        const QStringList held = snapshot(dm.acnDB, tables);
        const auto again = importFile(aFile);
        QVERIFY2(again.ok, qPrintable(again.reason));
        QCOMPARE(snapshot(dm.acnDB, tables), held);

        // A changes its own sale 1002 before sending a later file.
        execOrFail(siteA, S("UPDATE tabSales SET Remark = 'A改' WHERE SaleID = 1002"));
        const QString later = sent(siteA, S("a-later.db"));
        QVERIFY(!later.isEmpty());
        const auto replaced = importFile(later);
        QVERIFY2(replaced.ok, qPrintable(replaced.reason));
        // Remarks in origin order (own, A, C): only A's copy took the change.
        QCOMPARE(column(dm, S("SELECT Remark FROM tabSales WHERE SaleNO = 'XS-1' ORDER BY "
                              "ExchOrigin")),
                 (QStringList{S("新"), S("A改"), S("新")}));
        // One row went and one came: A's sale, its remark changed.
        const QStringList changed = snapshot(dm.acnDB, tables);
        // Rows in `held` but not in `changed`, and the reverse: together they are the difference
        // the later file made.
        QStringList gone;
        QStringList came;
        for (const QString& row : held)
            if (!changed.contains(row))
                gone << row;
        for (const QString& row : changed)
            if (!held.contains(row))
                came << row;
        // Exactly one row left and one came, both A's sale. Stock, records and other headers did
        // not move.
        QCOMPARE(gone.size(), 1);
        QCOMPARE(came.size(), 1);
        QVERIFY2(gone.first().startsWith(S("tabSales: ")), qPrintable(gone.first()));
        QVERIFY2(came.first().contains(S("A改")), qPrintable(came.first()));
        expectStockInStep();
        expectKeptTotalsInStep(dm);
        siteA.CloseMain();
        siteC.CloseMain();
    }

    // Texts reach the set as the file holds them, signs of the bulk copy's
    // own format included.
    void textsArriveAsWritten_data() {
        // Each row gives an SQL expression for the remark and the text expected back in the set.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tab and newlines")
            << S("'a' || char(9) || 'b' || char(10) || 'c' || char(13) || 'd'") << S("a\tb\nc\rd");
        // In C++ source these are SQL texts with single backslashes. "\N" is how PostgreSQL's COPY
        // text format writes NULL, so it must arrive as the two characters.
        QTest::newRow("backslashes") << S("'\\N \\t \\'") << S("\\N \\t \\");
        QTest::newRow("backslash N alone") << S("'\\N'") << S("\\N");
        // An empty text must stay empty, not turn into a null.
        QTest::newRow("empty") << S("''") << S("");
        QTest::newRow("Chinese and quotes") << S("'备注 \"x\" ''y'''") << S("备注 \"x\" 'y'");
    }

    void textsArriveAsWritten() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        // Without the return, which holds values only the conversion takes,
        // the file is copied in bulk.
        QVERIFY(
            onFile(file, {S("UPDATE tabSales SET Remark = ") + sql + S(" WHERE SaleID = 1002"),
                          S("UPDATE TabStoreDuct SET Remark = ") + sql + S(" WHERE WholeNo = 1002"),
                          S("DELETE FROM tabSaleBack"),
                          S("DELETE FROM TabStoreDuct WHERE WholeNo = 1003")}));
        const auto result = importFile(file);
        QVERIFY2(result.ok, qPrintable(result.reason));
        // ExchOrigin <> 0 picks the imported sale, not the set's own XS-1.
        QCOMPARE(
            column(dm, S("SELECT Remark FROM tabSales WHERE SaleNO = 'XS-1' AND ExchOrigin <> 0")),
            QStringList{expected});
        const QStringList lines =
            column(dm, S("SELECT Remark FROM TabStoreDuct WHERE WholeNo = (SELECT WholeNo FROM "
                         "tabSales WHERE SaleNO = 'XS-1' AND ExchOrigin <> 0)"));
        // At least one line must be found; otherwise the loop below would check nothing.
        QVERIFY(!lines.isEmpty());
        for (const QString& remark : lines)
            QCOMPARE(remark, expected);
    }

    // Amounts reach the set exactly as the file holds them, however long
    // their digits: the bulk copy writes each double's shortest decimal.
    void amountsArriveExactly_data() {
        // `expected` is the set's money text, with four decimal places.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tenth") << S("0.1") << S("0.1000");
        QTest::newRow("four places") << S("12.3456") << S("12.3456");
        QTest::newRow("smallest step below zero") << S("-0.0001") << S("-0.0001");
        // Ten thousand million, written with a trailing .0 in SQL so it is stored as a real.
        QTest::newRow("ten thousand million") << S("10000000000.0") << S("10000000000.0000");
        QTest::newRow("largest plain") << S("99999999999.9999") << S("99999999999.9999");
        // A whole number given as an integer must still arrive as an amount with four places.
        QTest::newRow("whole number") << S("-7") << S("-7.0000");
    }

    void amountsArriveExactly() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        // The header's RecNum and its lines' TotMoney get the same value. The return and its line
        // are dropped, as in textsArriveAsWritten.
        QVERIFY(onFile(file,
                       {S("UPDATE tabSales SET RecNum = ") + sql + S(" WHERE SaleID = 1002"),
                        S("UPDATE TabStoreDuct SET TotMoney = ") + sql + S(" WHERE WholeNo = 1002"),
                        S("DELETE FROM tabSaleBack"),
                        S("DELETE FROM TabStoreDuct WHERE WholeNo = 1003")}));
        const auto result = importFile(file);
        QVERIFY2(result.ok, qPrintable(result.reason));
        QCOMPARE(TestRows::moneyOf(
                     dm, S("SELECT RecNum FROM tabSales WHERE SaleNO = 'XS-1' AND ExchOrigin <> 0"))
                     .toString(),
                 expected);
        const QStringList lines =
            column(dm, S("SELECT ID FROM TabStoreDuct WHERE WholeNo = (SELECT WholeNo FROM "
                         "tabSales WHERE SaleNO = 'XS-1' AND ExchOrigin <> 0)"));
        // At least one line must exist, or MIN and MAX below would read a null.
        QVERIFY(!lines.isEmpty());
        // MIN and MAX both equal the value, so every line of the sale received it exactly.
        QCOMPARE(TestRows::moneyOf(
                     dm, S("SELECT MIN(TotMoney) FROM TabStoreDuct WHERE WholeNo = (SELECT WholeNo "
                           "FROM tabSales WHERE SaleNO = 'XS-1' AND ExchOrigin <> 0)"))
                     .toString(),
                 expected);
        QCOMPARE(TestRows::moneyOf(
                     dm, S("SELECT MAX(TotMoney) FROM TabStoreDuct WHERE WholeNo = (SELECT WholeNo "
                           "FROM tabSales WHERE SaleNO = 'XS-1' AND ExchOrigin <> 0)"))
                     .toString(),
                 expected);
    }

    // Site A is a branch on an SQLite set, site B the set under test (on
    // PostgreSQL in that run): A's file fills B, which lacks the documents,
    // and B's file, after B changed a sale, replaces A's copies. Dates, links,
    // stock and empty texts come through whatever backend wrote the file.
    void documentsTravelFromAnSQLiteSiteAndBack() {
        // Site A's set file lives outside `folder`, where only exchanged files go.
        QTemporaryDir siteFolder;
        TdmPublic siteA;
        const QString error = openSqliteSet(siteA, siteFolder.filePath(S("site-a.db")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        Lines aLines;
        QVERIFY(fill(siteA, aLines));
        // A purchase return without a salesman, drawing one from the receipt.
        execOrFail(siteA, S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, "
                            "ComeInBackTime, ClientID, PlaceID, WholeNo, AuditFlag, RecNum, "
                            "ManID) VALUES (1006, 'CT-1', '2024-03-10 00:00:00', 1, 1, 1006, 1, "
                            "5, NULL)"));
        // The return's line of -1 in warehouse 2 takes its batch from A's receipt line, named by
        // aLines.receipt.
        QVERIFY(!stockLine(siteA, S("1006"), 2, S("1006"), S("CT-1"), -1, S("2024-03-10"),
                           aLines.receipt)
                     .isEmpty());
        QVERIFY(RecalcBatchRefNums(siteA));
        // Staff codes keep their leading zeros on the way.
        execOrFail(siteA, S("UPDATE tabSaleBack SET ManID = '0001'"));

        // B holds none of A's documents of the day, only the earlier sale.
        for (const char* serial : {"1001", "1002", "1003", "1004"})
            QVERIFY(DeleteBillStoreDucts(dm, QString::fromLatin1(serial)));
        execOrFail(dm, S("DELETE FROM tabComeIn"));
        execOrFail(dm, S("DELETE FROM tabSales WHERE SaleID = 1002"));
        execOrFail(dm, S("DELETE FROM tabSaleBack"));
        execOrFail(dm, S("DELETE FROM TabSubCheck"));
        execOrFail(dm, S("DELETE FROM tabCheck"));
        // A's file is written into B's test folder, where importFile can read it.
        const QString aFile = path(S("site-a.db"));
        const auto made = CopyEngine::MakeBusinessFile(siteA, aFile, Day, Day);
        QVERIFY2(made.ok, qPrintable(made.reason));
        auto result = importFile(aFile);
        QVERIFY2(result.ok, qPrintable(result.reason));

        // Besides the earlier sale's lines (serial 1005), exactly A's five documents arrive, the
        // purchase return included.
        QCOMPARE(column(dm, S("SELECT BillNo FROM TabStoreDuct WHERE WholeNo <> 1005 ORDER BY "
                              "BillNo")),
                 (QStringList{S("CT-1"), S("JH-1"), S("PD-1"), S("XS-1"), S("XT-1")}));
        // A null salesman stays null: it shows here as an empty text before the bar.
        QCOMPARE(column(dm, S("SELECT COALESCE(ManID, '') || '|' || ComeInBackNo FROM "
                              "tabComeInBack")),
                 QStringList{S("|CT-1")});
        // A staff code of '0001' arrives as text, not as the number 1.
        QCOMPARE(column(dm, S("SELECT ManID FROM tabSaleBack")), QStringList{S("0001")});
        // Only the first ten characters, the day, are compared.
        QCOMPARE(
            column(dm, S("SELECT SaleTime FROM tabSales WHERE SaleNO = 'XS-1'")).value(0).left(10),
            S("2024-03-10"));
        const QString receipt =
            column(dm, S("SELECT ID FROM TabStoreDuct WHERE BillNo = 'JH-1'")).value(0);
        // The sale and the purchase return both take their batch from the receipt line's new ID.
        QCOMPARE(column(dm, S("SELECT batrefID FROM TabStoreDuct WHERE BillNo IN ('XS-1', "
                              "'CT-1') ORDER BY BillNo")),
                 (QStringList{receipt, receipt}));
        // Free on the receipt batch: 10 in, 3 sold, 1 returned by the customer, 1 sent back to the
        // supplier, so 7.
        QCOMPARE(TestRows::freeOf(dm, receipt), 10.0 - 3 + 1 - 1);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSubCheck WHERE CheckID = (SELECT ID FROM "
                             "tabCheck WHERE ChkNo = 'PD-1')")),
                 2);
        expectStockInStep();
        expectKeptTotalsInStep(dm);

        // A's file again changes nothing; B's own file carries none of A's
        // documents back to A.
        const QStringList ledger = column(dm, S("SELECT BillNo || ' ' || CAST(WholeNo AS TEXT) "
                                                "FROM TabStoreDuct ORDER BY WholeNo, BillNo"));
        result = importFile(aFile);
        QVERIFY2(result.ok, qPrintable(result.reason));
        QCOMPARE(column(dm, S("SELECT BillNo || ' ' || CAST(WholeNo AS TEXT) FROM TabStoreDuct "
                              "ORDER BY WholeNo, BillNo")),
                 ledger);
        // An empty branch keeps B's own identity, as a file B itself sends would have.
        const QString bFile = madeFile(S("site-b.db"), QString());
        QVERIFY(!bFile.isEmpty());
        // A's rows before B's file arrives; B's file must not bring A's documents back to it.
        const QStringList aRows = snapshot(siteA.acnDB, BusinessTables);
        QVERIFY(siteA.ConnectAccessFile(bFile));
        // Imported into A directly, because importFile always imports into the set under test.
        result = CopyEngine::ImportBusinessFile(siteA);
        siteA.acnLocal.close();
        QVERIFY2(result.ok, qPrintable(result.reason));
        QCOMPARE(snapshot(siteA.acnDB, BusinessTables), aRows);
        expectKeptTotalsInStep(siteA);
        siteA.CloseMain();
    }

    // A file of the same rows digests alike whichever backend made it: a
    // fresh set on the backend under test and a twin on SQLite, filled and
    // naming themselves alike, with amounts, times and empty texts whose
    // stored forms differ between the backends, make business and base files
    // whose digests agree (where they do not, the rows that differ are shown).
    void aFileDigestsAlikeWhicheverBackendMadeIt() {
        // The twin's set file lives in its own temporary folder.
        QTemporaryDir twinFolder;
        TdmPublic onSqlite;
        QString error = openSqliteSet(onSqlite, twinFolder.filePath(S("twin.db")));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // TestDatabase opens a fresh set with its schema on the backend under test. `error` holds
        // the reason if that fails.
        TestDatabase fresh;
        TdmPublic underTest;
        QVERIFY2(fresh.openWithSchema(underTest, &error), qPrintable(error));
        for (TdmPublic* set : {&onSqlite, &underTest}) {
            Lines made;
            QVERIFY(fill(*set, made));
            // Both sets name themselves alike, so their origin rows digest alike.
            execOrFail(*set, S("UPDATE tabExchangeOrigin SET Identity = 'twin' WHERE ID = 0"));
            // The rows that follow set values whose stored forms differ between backends:
            // four-decimal amounts, a three-decimal total, times, an empty text beside a null, a
            // twelve-digit rebate, and a rebate row with a price.
            execOrFail(*set, S("UPDATE TabStoreDuct SET UPrice = 5.2222, CostPrice = 0.3333, "
                               "TotMoney = -15.375, BatDate = '2024-03-09 08:05:09', itemNo = "
                               "NULL, cDefine = '' WHERE BillNo = 'JH-1'"));
            execOrFail(*set, S("UPDATE tabSales SET Rebate = 123456789012.5, RecDate = "
                               "'2024-02-29 23:59:59', BillNo = '' WHERE SaleNO = 'XS-1'"));
            execOrFail(*set, S("UPDATE tabProduct SET CostPrice = 5.2222, Rebate = 0.85, "
                               "UpLimit = 100, Remark = '' WHERE ID = 501"));
            execOrFail(*set, S("UPDATE tabClient SET CreditDegree = 2500.5, SaleMin = 0 WHERE "
                               "ID = 2"));
            execOrFail(*set, S("INSERT INTO tabRebate (ID, RType, ProductID, CltGrade, ClientID, "
                               "SDate, EDate, Rebate, SellPrice, ExecFlag) VALUES (7, 0, 501, 'A', "
                               "-1, '2024-01-01 00:00:00', '2024-12-31 00:00:00', 0.9, 6.125, 0)"));
        }
        // For each kind both sets make a file: files[0] from SQLite, files[1] from the backend
        // under test.
        for (const auto kind : {ExchangeFiles::FileKind::Business, ExchangeFiles::FileKind::Base}) {
            const QString name = ExchangeFiles::kindText(kind);
            QStringList files;
            for (TdmPublic* set : {&onSqlite, &underTest}) {
                // The file name is the kind's text plus the file's index, so the two files never
                // share a path.
                files << path(name + QString::number(files.size()) + S(".db"));
                const auto made = kind == ExchangeFiles::FileKind::Business
                                      ? CopyEngine::MakeBusinessFile(*set, files.last(), Day, Day)
                                      : CopyEngine::MakeBaseFile(*set, files.last());
                QVERIFY2(made.ok, qPrintable(made.reason));
            }
            const QString digest = S("SELECT Digest FROM ") + FileDigest::Table;
            // On a mismatch the case fails and lists the dump rows that differ, labelled by side.
            if (fileColumn(files[0], digest) != fileColumn(files[1], digest))
                QFAIL(qPrintable(
                    name + S(" files digest otherwise:\n") +
                    differing(fileDump(files[0]), fileDump(files[1]), S("SQLite: "), S("here:   "))
                        .join(S("\n"))));
            // The digest must be non-empty; two empty digests would otherwise compare equal.
            QVERIFY(!fileColumn(files[0], digest).value(0).isEmpty());
        }
        onSqlite.CloseMain();
        underTest.CloseMain();
    }

    // The digest is of the rows the import reads, not of the order they were
    // written in nor of columns it does not read.
    void aFilesDigestIsOfWhatTheImportReads_data() {
        // Each row gives edits to the file and whether the digest must stay the same.
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("same");
        // Rebuilding the table in reverse ID order changes only the order the rows were written
        // in.
        QTest::newRow("stock lines written in another order")
            << QStringList{S("CREATE TABLE d AS SELECT * FROM TabStoreDuct ORDER BY ID DESC"),
                           S("DROP TABLE TabStoreDuct"), S("ALTER TABLE d RENAME TO TabStoreDuct")}
            << true;
        // The import does not read ExchOrigin from a file, so changing it must not change the
        // digest.
        QTest::newRow("a column the import does not read")
            << QStringList{S("UPDATE tabSales SET ExchOrigin = 5")} << true;
        QTest::newRow("a quantity")
            << QStringList{S("UPDATE TabStoreDuct SET SNumber = -4 WHERE BillNo = 'XS-1'")}
            << false;
        // A copy of each count line for product 502 doubles a row the import would write twice.
        QTest::newRow("a count line twice")
            << QStringList{S("INSERT INTO TabSubCheck (CheckID, ProductID, CUnit, CStoreNumber, "
                             "CNewStoreNumber, WinOrNot, WholeNo) SELECT CheckID, ProductID, "
                             "CUnit, CStoreNumber, CNewStoreNumber, WinOrNot, WholeNo FROM "
                             "TabSubCheck WHERE ProductID = 502")}
            << false;
        // The origin and the range are read by the import, so they are part of what is digested.
        QTest::newRow("the set that made it")
            << QStringList{S("UPDATE ExchangeOrigin SET SetName = '分店'")} << false;
        QTest::newRow("the range it was made for")
            << QStringList{S("UPDATE ExchangeInfo SET ToDate = '2024-03-31'")} << false;
    }
    void aFilesDigestIsOfWhatTheImportReads() {
        QFETCH(QStringList, changes);
        QFETCH(bool, same);
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        // Opens the file on its own SQLite connection and returns the hex digest, or the failure
        // reason in its place.
        auto digestOf = [](const QString& path) {
            DbConnection connection(S("digest_of_file"));
            ConnectionParams params;
            params.backend = Backend::SQLite;
            params.database = path;
            QString why;
            const auto digest =
                connection.open(params)
                    ? FileDigest::of(connection, ExchangeFiles::FileKind::Business, &why)
                    : std::nullopt;
            return digest ? digest->toHex() : why.toUtf8();
        };
        const QByteArray before = digestOf(file);
        // 64 hex characters, a 32-byte digest.
        QCOMPARE(before.size(), 64);
        QVERIFY(onFile(file, changes, false));
        // The digest must stay the same or change, as the data row says.
        QCOMPARE(digestOf(file) == before, same);
    }

    // A save on another connection while an import writes waits for the
    // import to end, and its stock line draws an ID past every line the
    // import brought: the import's range of line IDs is its own. The other
    // writer first tries without waiting, while the import is still in its
    // first step, and must be refused: the import holds the ledger.
    void aSaveDuringAnImportWaitsAndDrawsPastItsLines() {
        // The day's file, imported below with a progress callback that starts a second writer.
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        const ConnectionParams params = dm.acnDB.params();
        const bool postgres = params.backend == Backend::PostgreSQL;
        // The second writer starts once, from the first progress callback, while the import is in
        // its first step.
        std::optional<std::thread> other;
        std::atomic<bool> saved{false};
        // Holds the import back until the second writer's no-wait attempt has finished, so that
        // attempt surely falls inside the import.
        std::promise<void> tried;
        bool refusedDuringImport = false;
        bool savedDuringImport = false;
        QString otherError;
        // A stock line for product 501 in warehouse 2, marked 'meanwhile' so it can be found
        // afterwards.
        const QString insertLine =
            S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, WinFlag, WholeNo, BillNo, SNumber, "
              "StrikeFlag, Remark) VALUES (9, 2, 501, 1, 9999, 'XS-9', -1, 0, 'meanwhile')");
        CopyEngine::Progress progress;
        progress.start = [&](int, const QString&) {
            // Every later step of the import still runs inside its transaction.
            savedDuringImport = savedDuringImport || saved;
            if (other)
                return;
            // Runs on its own thread with its own connection, since a second connection can write
            // to the set independently of the import's.
            other.emplace([&] {
                DbConnection second(S("second_writer"));
                // On a failed open the promise is still set, so the import is not left waiting
                // forever.
                if (!second.open(params)) {
                    otherError = second.lastErrorText();
                    tried.set_value();
                    return;
                }
                {
                    DataQuery insert(second);
                    // A lock wait of 1 ms on PostgreSQL, or no busy wait on SQLite, makes the
                    // insert fail at once while the import holds the ledger. The error text must
                    // mention a lock.
                    refusedDuringImport = insert.run(postgres ? S("SET lock_timeout = 1")
                                                              : S("PRAGMA busy_timeout = 0"),
                                                     {}, 0) &&
                                          !insert.run(insertLine, {}, 0) &&
                                          insert.lastErrorText().contains(S("lock"));
                }
                // Then as a save does, on a connection that waits its turn.
                second.close();
                // Released only after the no-wait attempt, so the import resumes while the other
                // thread reopens and waits.
                tried.set_value();
                // Without a refusal there is no second save; the case then fails on
                // refusedDuringImport.
                if (!refusedDuringImport)
                    return;
                if (!second.open(params)) {
                    otherError = second.lastErrorText();
                    return;
                }
                {
                    DataQuery insert(second);
                    if (!insert.run(insertLine, {}, 0))
                        otherError = insert.lastErrorText();
                }
                saved = true;
                second.close();
            });
            // Only the first call waits here. Later calls return early, since `other` is already
            // set.
            tried.get_future().wait();
        };
        QVERIFY(dm.ConnectAccessFile(file));
        const auto result = CopyEngine::ImportBusinessFile(dm, progress);
        dm.acnLocal.close();
        QVERIFY(other);
        // Joined only after the import returned and closed its file connection, so the waiting
        // save has finished by now.
        other->join();
        QVERIFY2(result.ok, qPrintable(result.reason));
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QVERIFY(refusedDuringImport);
        QVERIFY(saved);
        // No step may begin after the save finished: the save waited for the whole import.
        QVERIFY(!savedDuringImport);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE Remark = 'meanwhile'")), 1);
        // No line has an ID above the 'meanwhile' line, so its ID was drawn past every line the
        // import wrote.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE ID > (SELECT ID FROM "
                             "TabStoreDuct WHERE Remark = 'meanwhile')")),
                 0);
        // The set's own sale 1002 still has its one line.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WholeNo = 1002")), 1);
    }

    // A clerk's save draws its serial while an import writes. On PostgreSQL
    // the draw waits for nothing: the import drew its serials before its
    // transaction, so the counter's row is not locked through it (SQLite
    // has one writer at a time: there the draw comes after the import).
    // Either way the clerk's serial is none of the imported documents'.
    void aClerksSerialIsDrawnDuringAnImport() {
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        const ConnectionParams params = dm.acnDB.params();
        const bool postgres = dm.acnDB.backend() == Backend::PostgreSQL;
        std::optional<std::thread> other;
        // Set by the clerk's thread once the draw returned, or failed. The importing thread polls
        // it.
        std::atomic<bool> drawn{false};
        bool drawnDuringImport = false;
        QString serial;
        CopyEngine::Progress progress;
        progress.start = [&](int, const QString&) {
            if (other)
                return;
            other.emplace([&] {
                // A set opened on the same parameters from the other thread. If the open fails,
                // `serial` stays empty, and the check after the join fails.
                TdmPublic clerk;
                if (clerk.acnDB.open(params))
                    serial = GetWholeNo(clerk);
                drawn = true;
                clerk.acnDB.close();
            });
            // PostgreSQL: the import waits until the clerk has drawn (on a
            // busy machine that can take long); SQLite: a moment, in which
            // the clerk starts its draw and waits for the import's lock.
            QElapsedTimer waited;
            waited.start();
            // Polled every 10 ms: for up to 60 seconds on PostgreSQL, or 500 ms on SQLite.
            while (!drawn && waited.elapsed() < (postgres ? 60000 : 500))
                QThread::msleep(10);
            drawnDuringImport = drawn;
        };
        QVERIFY(dm.ConnectAccessFile(file));
        const auto result = CopyEngine::ImportBusinessFile(dm, progress);
        dm.acnLocal.close();
        QVERIFY(other);
        other->join();
        QVERIFY2(result.ok, qPrintable(result.reason));
        QVERIFY(!serial.isEmpty());
        // Only on PostgreSQL must the draw have finished during the import. On SQLite the clerk
        // waits for the import's write lock.
        if (postgres)
            QVERIFY(drawnDuringImport);
        // The clerk's serial belongs to no header of the four document kinds, whether own or
        // imported.
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM (SELECT WholeNo FROM tabSales UNION ALL SELECT "
                         "WholeNo FROM tabComeIn UNION ALL SELECT WholeNo FROM tabSaleBack UNION "
                         "ALL SELECT WholeNo FROM tabCheck) s WHERE WholeNo = ?"),
                       {serial.toLongLong()}),
                 0);
    }

    // Each row gives the table whose inserts fail, the trigger's condition (empty fails every
    // row), and edits made to the file first.
    void noImportLeavesTheSetWhenAWriteFails_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QStringList>("fileChanges");
        // Count lines fail on the first insert into their table.
        QTest::newRow("count lines") << S("TabSubCheck") << QString() << QStringList();
        // The count's stock line is the last row the import writes.
        QTest::newRow("last stock line")
            << S("TabStoreDuct") << S("NEW.BillNo = 'PD-1'") << QStringList();
        // The same last line fails, with day-only dates throughout the file's ledger.
        QTest::newRow("last stock line, odd values")
            << S("TabStoreDuct") << S("NEW.BillNo = 'PD-1'")
            << QStringList{S("UPDATE TabStoreDuct SET RecDate = substr(RecDate, 1, 10)")};
    }

    // An import whose insert fails part-way must leave every exchanged table, the kept totals, the
    // counters and the exchange records exactly as before. The SQLite connection settings must be
    // back as well.
    void noImportLeavesTheSetWhenAWriteFails() {
        QFETCH(QString, table);
        QFETCH(QString, when);
        QFETCH(QStringList, fileChanges);
        const QString file = madeFile();
        QVERIFY(!file.isEmpty());
        if (!fileChanges.isEmpty())
            QVERIFY(onFile(file, fileChanges));
        // This branch's older copy of the sale, which the import would replace.
        QVERIFY(DeleteBillStoreDucts(dm, S("1002")));
        // The set's lines for its sale 1002 are replaced with one line of -7.
        QVERIFY(!stockLine(dm, S("1002"), 1, S("1002"), S("XS-1"), -7, S("2024-03-10")).isEmpty());
        // Counters, kept totals and exchange records too, since a failed import must not draw
        // serials or record origins.
        const QStringList tables =
            BusinessTables + QStringList{S("tabMonthQuantity"), S("tabDuctValue"), S("tabAuthor"),
                                         S("tabExchangeDoc"), S("tabExchangeOrigin")};
        const QStringList before = snapshot(dm.acnDB, tables);
        const QStringList settings = connectionSettings();
        // The trigger is turned off right after the import, before any check that could return
        // early and leave it in place.
        QVERIFY(failInsertsOn(table, when, true));
        const auto result = importFile(file);
        QVERIFY(failInsertsOn(table, when, false));
        QVERIFY(!result.ok);
        QVERIFY2(result.reason.contains(S("forced")), qPrintable(result.reason));
        // Every table is exactly as before: the failed import left nothing.
        QCOMPARE(snapshot(dm.acnDB, tables), before);
        QCOMPARE(connectionSettings(), settings);
        // The triggers on the kept totals are back even after a rollback.
        expectKeptTotalsInStep(dm);
    }

    // Each row names a kind of damage to the file and the reason text expected. Parts of the
    // reason separated by "|" must each appear in the refusal.
    void badFilesAreRefusedAndChangeNothing_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        // A file cut to a third of its size, or replaced by text, cannot be opened.
        QTest::newRow("truncated") << S("truncate") << S("未能成功连接");
        QTest::newRow("not sqlite") << S("text") << S("未能成功连接");
        // A base file given to the business import is refused for its kind.
        QTest::newRow("base file") << S("base") << S("不是业务数据文件");
        QTest::newRow("missing column")
            << S("file:ALTER TABLE tabSales DROP COLUMN Remark") << S("Remark");
        QTest::newRow("abc in a number")
            << S("file:UPDATE TabStoreDuct SET SNumber = 'abc' WHERE BillNo = 'PD-1'") << S("abc");
        QTest::newRow("not a date")
            << S("file:UPDATE tabCheck SET ChkDate = '2024-13-45'") << S("2024-13-45");
        // Without the marker table the file is not taken as an exchange file.
        QTest::newRow("no marker") << S("file:DROP TABLE ExchangeInfo") << S("交换文件");
        QTest::newRow("a file of this set itself") << S("own") << S("本账套生成");
        // A later file of the branch whose sale took another ID there, the
        // number of the sale it sent before.
        QTest::newRow("a branch's number on another of its documents")
            << S("twice:UPDATE tabSales SET SaleID = 1009 WHERE SaleID = 1002") << S("XS-1");
        // With no origin table the file names no set, and its XS-1 clashes with the set's own
        // number.
        QTest::newRow("a file naming no set, its number taken here")
            << S("file:DROP TABLE ExchangeOrigin") << S("XS-1");
        // Values out of range, named by table, document and column ("|"
        // separates what the reason must say).
        QTest::newRow("quantity past money")
            << S("file:UPDATE TabStoreDuct SET SNumber = 1e15 WHERE BillNo = 'JH-1'")
            << S("超出范围|TabStoreDuct|JH-1|SNumber");
        QTest::newRow("header amount of 1e20")
            << S("file:UPDATE tabSales SET RecNum = 1e20") << S("超出范围|tabSales|XS-1|RecNum");
        QTest::newRow("amount at the limit")
            << S("file:UPDATE TabStoreDuct SET TotMoney = 1000000000000 WHERE BillNo = 'XT-1'")
            << S("超出范围|XT-1|TotMoney");
        QTest::newRow("amount as digits")
            << S("file:UPDATE TabSubCheck SET WinMoney = '500000000000000'")
            << S("超出范围|tabSubCheck|PD-1|winMoney");
        // 3000000000 is past 2147483647, the largest 32-bit whole number.
        QTest::newRow("whole number past 32 bits")
            << S("file:UPDATE tabCheck SET PlaceID = 3000000000") << S("超出范围|PD-1|PlaceId");
        // The table is rebuilt first, so no constraint of the template's table stops the
        // 51-character number from being stored.
        QTest::newRow("text too long")
            << S("file:CREATE TABLE t AS SELECT * FROM tabSales;DROP TABLE tabSales;ALTER TABLE t "
                 "RENAME TO tabSales;UPDATE tabSales SET BillNo = "
                 "'123456789012345678901234567890123456789012345678901'")
            << S("超出范围|XS-1|BillNo");
        // char(0) puts a NUL inside the text.
        QTest::newRow("NUL in a text")
            << S("file:UPDATE TabStoreDuct SET Remark = 'a' || char(0) || 'b' WHERE BillNo = "
                 "'XS-1'")
            << S("超出范围|XS-1|Remark");
        // A business file without its stock lines would move no stock.
        QTest::newRow("no stock lines' table")
            << S("file:DROP TABLE TabStoreDuct") << S("已损坏|TabStoreDuct");
        // Lines naming what this set lacks, named as the file names them.
        QTest::newRow("unknown product")
            << S("file:INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID) VALUES (777, "
                 "'P777', '新品', '1');UPDATE TabStoreDuct SET DuctID = 777 WHERE BillNo = 'XS-1'")
            << S("商品 P777 新品（ID 777）|基础资料");
        QTest::newRow("unknown warehouse")
            << S("file:UPDATE TabStoreDuct SET PlaceID = 9 WHERE BillNo = 'JH-1'")
            << S("仓库 ID 9|基础资料");
        QTest::newRow("unknown client")
            << S("file:UPDATE tabSales SET ClientID = 555") << S("客户 ID 555|基础资料");
        QTest::newRow("unknown product of a count line")
            << S("file:UPDATE TabSubCheck SET ProductID = 778") << S("商品 ID 778");
        // Quantities of the wrong sign for their kind.
        QTest::newRow("receipt line of -100")
            << S("file:UPDATE TabStoreDuct SET SNumber = -100 WHERE BillNo = 'JH-1'")
            << S("JH-1|进货入库的数量不能小于 0");
        QTest::newRow("sale line taking in")
            << S("file:UPDATE TabStoreDuct SET SNumber = 3 WHERE BillNo = 'XS-1'")
            << S("XS-1|销售出货的数量不能大于 0");
        // A base-data file is range-checked too.
        QTest::newRow("base product cost of 1e20")
            << S("base:UPDATE tabProduct SET CostPrice = 1e20 WHERE ID = 501")
            << S("超出范围|tabProduct|501|CostPrice");
    }

    // Damages a branch file in one of several ways and imports it. The import must be refused with
    // the expected reason parts, and counters, kept totals, rebates, types and exchange records
    // must not change.
    void badFilesAreRefusedAndChangeNothing() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        // "own" keeps this set's identity on the file; every other case sends it as a branch's.
        QString file =
            madeFile(S("24-03-10.db"), damage == QLatin1String("own") ? QString() : S("branch-a"));
        QVERIFY(!file.isEmpty());
        if (damage == QLatin1String("truncate")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Keeps the first third of the file's bytes.
            QVERIFY(f.resize(f.size() / 3));
        } else if (damage == QLatin1String("text")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not an exchange file\n");
        } else if (damage == QLatin1String("base")) {
            // The business file at this path is overwritten with a base file, then imported as
            // business.
            QVERIFY(CopyEngine::MakeBaseFile(dm, file).ok);
        } else if (damage.startsWith(QLatin1String("file:"))) {
            // Statements are split on ';', so no value in them may hold a semicolon.
            QVERIFY(onFile(file, damage.mid(5).split(QLatin1Char(';'))));
        } else if (damage.startsWith(QLatin1String("base:"))) {
            QVERIFY(CopyEngine::MakeBaseFile(dm, file).ok);
            QVERIFY(onFile(file, damage.mid(5).split(QLatin1Char(';'))));
        } else if (damage.startsWith(QLatin1String("twice:"))) {
            // First a clean import. Then the file's sale takes ID 1009 while keeping the number
            // XS-1, and the second import must refuse.
            const auto first = importFile(file);
            QVERIFY2(first.ok, qPrintable(first.reason));
            QVERIFY(onFile(file, {damage.mid(6)}));
        } else if (damage != QLatin1String("own")) {
            execOrFail(dm, damage.mid(6));
        }
        // Counters, kept totals and origins too: nothing moves before the
        // checks pass, and a refused import draws nothing.
        const QStringList tables =
            BusinessTables + QStringList{S("tabAuthor"),        S("tabMonthQuantity"),
                                         S("tabDuctValue"),     S("tabRebate"),
                                         S("tabPrdtType"),      S("tabExchangeDoc"),
                                         S("tabExchangeOrigin")};
        // Taken after any first import, so only the refused import is measured.
        const QStringList before = snapshot(dm.acnDB, tables);
        // Only "base:" damage is imported as a base file.
        const auto result = importFile(file, damage.startsWith(QLatin1String("base:"))
                                                 ? ExchangeFiles::FileKind::Base
                                                 : ExchangeFiles::FileKind::Business);
        QVERIFY(!result.ok);
        // Every "|"-separated part must appear in the reason.
        for (const QString& part : reason.split(QLatin1Char('|')))
            QVERIFY2(result.reason.contains(part), qPrintable(result.reason));
        QCOMPARE(snapshot(dm.acnDB, tables), before);
    }

    // A base file replaces products and clients with the file's rows. A table the file lacks stays
    // as the set has it, and the counters are raised past the file's IDs.
    void baseFileReplacesTheSevenTables() {
        const QString file = path(S("base.db"));
        // Made before the local changes below, so the file holds the set's earlier rows.
        QVERIFY(CopyEngine::MakeBaseFile(dm, file).ok);
        execOrFail(
            dm, S("INSERT INTO tabRebate (ID, RType, ProductID, Rebate) VALUES (9, 0, 501, 0.9)"));
        execOrFail(dm, S("UPDATE tabProduct SET ProductName = '本地' WHERE ID = 502"));
        execOrFail(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                         "(900, 'C900', '本地客户', 0)"));
        QVERIFY(
            onFile(file, {S("UPDATE tabProduct SET SellPrice = NULL WHERE ID = 501"),
                          S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID) VALUES "
                            "(502, 'P502b', '第二行', '1')"),
                          S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                            "(950, 'C950', '外地客户', 0)"),
                          S("DROP TABLE tabReBate")}));
        const auto result = importFile(file, ExchangeFiles::FileKind::Base);
        QVERIFY2(result.ok, qPrintable(result.reason));
        // Names are the file's: the local rename of 502 is gone, and the file's extra 502 row does
        // not show up as a third product.
        QCOMPARE(column(dm, S("SELECT ProductName FROM tabProduct ORDER BY ID")),
                 (QStringList{S("螺丝"), S("螺母")}));
        // A null sell price in the file arrives as a null Money, not as zero.
        QCOMPARE(TestRows::moneyOf(dm, S("SELECT SellPrice FROM tabProduct WHERE ID = 501")),
                 Money());
        // Client 900, added only in the set, is gone; client 950 from the file is present.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabClient WHERE ID = 900")), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabClient WHERE ID = 950")), 1);
        // The file has no rebate table, so the set's rebates stay, including the one added after
        // making.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabRebate WHERE ID = 9")), 1);
        // The counters with IDs 42 and 41 are at least the highest client and product IDs the file
        // brought, 950 and 502.
        QVERIFY(scalar(dm, S("SELECT AuthorNum FROM tabAuthor WHERE ID = 42")).toLongLong() >= 950);
        QVERIFY(scalar(dm, S("SELECT AuthorNum FROM tabAuthor WHERE ID = 41")).toLongLong() >= 502);
    }

    // Base data replaces the set's, but a product, client, staff member or
    // warehouse a document of the set names must come back with its number:
    // otherwise the import is refused, naming it, and nothing changes (the
    // counters neither). A new name is a rename, taken.
    void baseDataNeverTakesAwayWhatDocumentsName_data() {
        // Each row gives a change to the file and the text a refusal must name; an empty text
        // means the import must succeed.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refused"); // empty: imported
        QTest::newRow("a named product missing")
            << S("DELETE FROM tabProduct WHERE ID = 501") << S("P501");
        // ID 501 stays but its number changes: the reason names the file's new number.
        QTest::newRow("a named product numbered otherwise")
            << S("UPDATE tabProduct SET ProductNO = 'P999', ID = 501 WHERE ID = 501") << S("P999");
        QTest::newRow("a product of the count's lines missing")
            << S("DELETE FROM tabProduct WHERE ID = 502") << S("P502");
        QTest::newRow("a named product renamed")
            << S("UPDATE tabProduct SET ProductName = '新名' WHERE ID = 501") << QString();
    }

    void baseDataNeverTakesAwayWhatDocumentsName() {
        QFETCH(QString, change);
        QFETCH(QString, refused);
        const QString file = path(S("base.db"));
        QVERIFY(CopyEngine::MakeBaseFile(dm, file).ok);
        // Every case also adds product 9000. A product no document names must not cause a refusal.
        QVERIFY(onFile(file, {change, S("INSERT INTO tabProduct (ID, ProductNO, ProductName, "
                                        "TypeID) VALUES (9000, 'P9000', '新品', '1')")}));
        // Counters are included, since a refusal must draw nothing.
        const QStringList tables{S("tabProduct"),  S("tabClient"),  S("tabMan"),    S("tabPlace"),
                                 S("tabPrdtType"), S("tabCltType"), S("tabReBate"), S("tabAuthor")};
        const QStringList before = snapshot(dm.acnDB, tables);
        const auto result = importFile(file, ExchangeFiles::FileKind::Base);
        if (refused.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.reason));
            QCOMPARE(column(dm, S("SELECT ProductName FROM tabProduct WHERE ID = 501")),
                     QStringList{S("新名")});
            return;
        }
        QVERIFY(!result.ok);
        QVERIFY2(result.reason.contains(refused), qPrintable(result.reason));
        QCOMPARE(snapshot(dm.acnDB, tables), before);
    }

    // A mass import builds a table's secondary indexes again from the
    // finished table (unique and partial ones stay throughout); a rollback
    // brings them back as well.
    void indexesComeBackAfterAMassWrite_data() {
        // Each row gives the table and the indexes expected to remain while the others are set
        // aside.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("kept"); // indexes left while aside
        // Partial indexes stay too.
        const QStringList partial{S("IX_TabStoreDuct_Free"), S("IX_TabStoreDuct_OpenBatch"),
                                  S("IX_TabStoreDuct_OpenBatchPlace"),
                                  S("IX_TabStoreDuct_PriorSubID"), S("IX_TabStoreDuct_ReturnOf")};
        // PostgreSQL folds unquoted names to lower case and keeps the primary key as an index
        // named after the table with _pkey.
        QStringList partialHere = partial;
        if (dm.acnDB.backend() == Backend::PostgreSQL) {
            for (QString& name : partialHere)
                name = name.toLower();
            partialHere << S("tabstoreduct_pkey");
        }
        QTest::newRow("ledger") << S("TabStoreDuct") << partialHere;
        QTest::newRow("sales bills")
            << S("tabSales")
            << (dm.acnDB.backend() == Backend::PostgreSQL
                    ? QStringList{S("tabsales_pkey"), S("ux_tabsales_originno")}
                    : QStringList{S("UX_tabSales_OriginNo")});
    }
    void indexesComeBackAfterAMassWrite() {
        QFETCH(QString, table);
        QFETCH(QStringList, kept);
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        // Each index's name, or its name and the statement that makes it.
        auto indexes = [&](bool withStatements) {
            const QString statement =
                pg ? S("SELECT indexname%1 FROM pg_indexes WHERE tablename = ? ORDER BY 1")
                         .arg(withStatements ? S(" || ' ' || indexdef") : QString())
                   : S("SELECT name%1 FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                       "AND sql IS NOT NULL ORDER BY 1")
                         .arg(withStatements ? S(" || ' ' || sql") : QString());
            return column(dm, statement, {pg ? table.toLower() : table});
        };
        const QStringList before = indexes(true);
        // More than two indexes besides the kept ones, so setting aside visibly drops some.
        QVERIFY(before.size() > kept.size() + 2);
        QString why;
        // Run once committed after buildAgain, and once rolled back without it. Either way the
        // same names and statements must be back.
        for (const bool commit : {true, false}) {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            IndexesAside aside(table);
            // With 5000 as the second argument the indexes are set aside; only the kept ones
            // remain inside the transaction.
            QVERIFY2(aside.setAside(dm.acnDB, 5000, &why), qPrintable(why));
            QVERIFY(aside.isAside());
            QCOMPARE(indexes(false), kept);
            if (commit) {
                QVERIFY2(aside.buildAgain(dm.acnDB, &why), qPrintable(why));
                QVERIFY(guard.commit());
            } else {
                guard.rollback();
            }
            QCOMPARE(indexes(true), before);
        }
        IndexesAside few(table);
        // With 10 as the second argument nothing is set aside, and every index stays as it was.
        QVERIFY(few.setAside(dm.acnDB, 10, &why));
        QVERIFY(!few.isAside());
        QCOMPARE(indexes(true), before);
    }

    // A value SQL finds plain must come out of SQL as converting it would
    // write it; any other must be left to the conversion.
    void plainValuesWriteWhatConvertingWrites_data() {
        // Each row gives a stored value, the file column's kind and the destination type, and
        // whether SQL alone may write it.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("plain");
        using K = ExchangeSteps::Kind;
        const int integer = int(ColumnType::Integer), text = int(ColumnType::Text),
                  date = int(ColumnType::DateTime), number = int(ColumnType::Number);
        QTest::newRow("whole") << QVariant(qint64(42)) << int(K::N) << integer << true;
        QTest::newRow("whole double") << QVariant(-3.0) << int(K::N) << integer << true;
        // 100000000000000 (1e14) as a whole number is not plain.
        QTest::newRow("whole at the limit")
            << QVariant(qint64(100000000000000)) << int(K::N) << integer << false;
        QTest::newRow("negative whole") << QVariant(qint64(-99)) << int(K::N) << integer << true;
        QTest::newRow("fraction into integer") << QVariant(2.5) << int(K::N) << integer << false;
        QTest::newRow("empty number") << QVariant(S("")) << int(K::N) << integer << true;
        QTest::newRow("null number") << QVariant() << int(K::N) << integer << true;
        QTest::newRow("digits as text") << QVariant(S("42")) << int(K::N) << integer << false;
        QTest::newRow("amount") << QVariant(12.3456) << int(K::N) << number << true;
        QTest::newRow("five decimals") << QVariant(2.12345) << int(K::N) << number << false;
        QTest::newRow("whole amount") << QVariant(qint64(10)) << int(K::N) << number << true;
        QTest::newRow("empty amount") << QVariant(S("")) << int(K::N) << number << true;
        // 1e12 as an amount is not plain; it is left to the conversion.
        QTest::newRow("huge amount") << QVariant(1e12) << int(K::N) << number << false;
        QTest::newRow("number into text") << QVariant(qint64(7)) << int(K::N) << text << true;
        QTest::newRow("text") << QVariant(S(" a b ")) << int(K::T) << text << true;
        QTest::newRow("null text") << QVariant() << int(K::T) << text << true;
        QTest::newRow("bytes in text") << QVariant(QByteArray("ab")) << int(K::T) << text << false;
        QTest::newRow("number in text") << QVariant(qint64(5)) << int(K::T) << text << false;
        QTest::newRow("T0 empty") << QVariant(S("")) << int(K::T0) << text << true;
        // T0 texts are plain only when empty or starting with a character that is not a space,
        // tab, accented letter or wide space.
        QTest::newRow("T0 spaces") << QVariant(S("  ")) << int(K::T0) << text << false;
        QTest::newRow("T0 Chinese") << QVariant(S("张三")) << int(K::T0) << text << true;
        QTest::newRow("T0 tab first") << QVariant(S("\tx")) << int(K::T0) << text << false;
        QTest::newRow("T0 accent first") << QVariant(S("é")) << int(K::T0) << text << false;
        QTest::newRow("T0 wide space first")
            << QVariant(S("\u3000张")) << int(K::T0) << text << false;
        QTest::newRow("T0 empty into integer") << QVariant(S("")) << int(K::T0) << integer << true;
        QTest::newRow("T empty into integer") << QVariant(S("")) << int(K::T) << integer << true;
        QTest::newRow("T amount") << QVariant(1.25) << int(K::T) << number << true;
        QTest::newRow("date-time")
            << QVariant(S("2024-02-29 08:05:09")) << int(K::D) << date << true;
        QTest::newRow("empty date") << QVariant(S("")) << int(K::D) << date << true;
        QTest::newRow("null date") << QVariant() << int(K::D) << date << true;
        QTest::newRow("day alone") << QVariant(S("2024-02-29")) << int(K::D) << date << false;
        QTest::newRow("no such day")
            << QVariant(S("2024-02-30 00:00:00")) << int(K::D) << date << false;
        QTest::newRow("hour 24") << QVariant(S("2024-02-29 24:00:00")) << int(K::D) << date
                                 << false;
        QTest::newRow("minute 60")
            << QVariant(S("2024-02-29 08:60:00")) << int(K::D) << date << false;
        QTest::newRow("month 13") << QVariant(S("2024-13-01 08:00:00")) << int(K::D) << date
                                  << false;
        QTest::newRow("slashes") << QVariant(S("2024/02/29 08:05:09")) << int(K::D) << date
                                 << false;
        QTest::newRow("year 0") << QVariant(S("0000-01-01 00:00:00")) << int(K::D) << date << false;
        QTest::newRow("T date-time")
            << QVariant(S("2024-03-01 08:05:00")) << int(K::T) << date << true;
        QTest::newRow("T empty date") << QVariant(S("")) << int(K::T) << date << true;
        QTest::newRow("date into text")
            << QVariant(S("2024-03-01 08:05:00")) << int(K::D) << text << true;
        // An empty date into a text column is not plain.
        QTest::newRow("empty date into text") << QVariant(S("")) << int(K::D) << text << false;
    }

    // Stores one value untyped in an SQLite file, asks the SQL condition and the whole-row check
    // whether it is plain, and for plain values requires that SQL and ConvertValue write the same
    // thing.
    void plainValuesWriteWhatConvertingWrites() {
        QFETCH(QVariant, stored);
        QFETCH(int, kind);
        QFETCH(int, type);
        QFETCH(bool, plain);
        DbConnection file(S("plain_values"));
        ConnectionParams params;
        params.backend = Backend::SQLite;
        params.database = path(S("plain.db"));
        QVERIFY(file.open(params, DbConnection::OpenMode::CreateIfMissing));
        DataQuery query(file);
        // A column without a type keeps each value as it was stored.
        QVERIFY(query.run(S("DROP TABLE IF EXISTS v"), {}, 0));
        QVERIFY(query.run(S("CREATE TABLE v (x)"), {}, 0));
        QVERIFY(query.run(S("INSERT INTO v (x) VALUES (?)"), {stored}, 0));
        const PlainColumns::FileColumn column{S("v.x"), ExchangeSteps::Kind(kind),
                                              ColumnType(type)};
        // The condition is an SQL expression over v.x. "IS 1" counts a null result as not plain.
        const QString condition = PlainColumns::condition(column);
        QVERIFY(!condition.isEmpty());
        QVERIFY(query.run(S("SELECT (") + condition + S(") IS 1 FROM v"), {}, 1));
        QCOMPARE(query.integer(0) == 1, plain);
        // The whole-table check in C says the same.
        QVERIFY(PlainColumns::addRowCheck(file));
        QVERIFY2(query.run(S("SELECT ") + PlainColumns::rowCheck({column}) + S(" FROM v"), {}, 1),
                 qPrintable(query.lastErrorText()));
        QCOMPARE(query.integer(0) == 1, plain);
        // Only plain values are compared with conversion; the others are left to it.
        if (!plain)
            return;
        QVERIFY(query.run(S("SELECT x FROM v"), {}, 1));
        QString why;
        const auto converted =
            CopyEngine::ConvertValue(query.value(0), kind, ColumnType(type), &why);
        QVERIFY2(converted, qPrintable(why));
        // Both written into a column of the destination's type, as the import writes.
        const QString declared = type == int(ColumnType::Integer)  ? S("INTEGER")
                                 : type == int(ColumnType::Number) ? S("NUMERIC REAL(19,4)")
                                 : type == int(ColumnType::Text)   ? S("TEXT")
                                                                   : S("DATETIME");
        QVERIFY(query.run(S("DROP TABLE IF EXISTS w"), {}, 0));
        QVERIFY(query.run(
            S("CREATE TABLE w (converted ") + declared + S(", bySql ") + declared + S(")"), {}, 0));
        // The converted value is bound as a parameter and the SQL form is computed from v, in the
        // same row.
        QVERIFY2(
            query.run(S("INSERT INTO w SELECT ?, ") + PlainColumns::value(column) + S(" FROM v"),
                      {*converted}, 0),
            qPrintable(query.lastErrorText()));
        QVERIFY(query.run(S("SELECT quote(bySql), typeof(bySql), quote(converted), "
                            "typeof(converted) FROM w"),
                          {}, 1));
        // Quote and storage class of both must match: an integer 42 must not land as a real 42.0
        // on one side.
        QCOMPARE(query.text(0) + S(" ") + query.text(1), query.text(2) + S(" ") + query.text(3));
        query.close();
        file.close();
    }

    // Each row gives a value read from a file, the column's kind and the destination type. An
    // invalid expected value means the value must be refused.
    void valuesConvertByKindAndColumn_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        using K = ExchangeSteps::Kind;
        const int integer = int(ColumnType::Integer), text = int(ColumnType::Text),
                  date = int(ColumnType::DateTime), number = int(ColumnType::Number);
        QTest::newRow("N empty") << QVariant(QString()) << int(K::N) << integer
                                 << QVariant(qint64(0));
        QTest::newRow("N text digits")
            << QVariant(S("42")) << int(K::N) << integer << QVariant(qint64(42));
        QTest::newRow("N abc") << QVariant(S("abc")) << int(K::N) << number << QVariant();
        QTest::newRow("N fraction in integer")
            << QVariant(S("1.5")) << int(K::N) << integer << QVariant();
        QTest::newRow("N into text")
            << QVariant(qint64(7)) << int(K::N) << text << QVariant(S("7"));
        QTest::newRow("T0 empty") << QVariant(QString()) << int(K::T0) << text << QVariant(S("0"));
        QTest::newRow("T as read")
            << QVariant(S(" a b ")) << int(K::T) << text << QVariant(S(" a b "));
        QTest::newRow("T empty into integer")
            << QVariant(QString()) << int(K::T) << integer << QVariant();
        QTest::newRow("T date-time value")
            << QVariant(QDateTime(QDate(2024, 3, 1), QTime(8, 5))) << int(K::T) << text
            << QVariant(S("2024-03-01 08:05:00"));
        // An empty date becomes the fixed date-time of the row, not a null.
        QTest::newRow("D empty") << QVariant(QString()) << int(K::D) << date
                                 << QVariant(S("1999-01-01 00:00:00"));
        QTest::newRow("D day") << QVariant(S("2024-02-29")) << int(K::D) << date
                               << QVariant(S("2024-02-29 00:00:00"));
        QTest::newRow("D bad") << QVariant(S("2024-02-30")) << int(K::D) << date << QVariant();
        QTest::newRow("D with T and seconds") << QVariant(S("2024-02-29T08:05:09.000")) << int(K::D)
                                              << date << QVariant(S("2024-02-29 08:05:09"));
        QTest::newRow("D bad hour")
            << QVariant(S("2024-02-29 24:00:00")) << int(K::D) << date << QVariant();
        QTest::newRow("D short time")
            << QVariant(S("2024-02-29 08:05")) << int(K::D) << date << QVariant();
        QTest::newRow("N whole double into integer")
            << QVariant(-3.0) << int(K::N) << integer << QVariant(qint64(-3));
        QTest::newRow("N fraction double into integer")
            << QVariant(2.5) << int(K::N) << integer << QVariant();
        // 2.12345 is rounded to four places, 2.1235.
        QTest::newRow("N fraction double into number")
            << QVariant(2.12345) << int(K::N) << number << QVariant(S("2.1235"));
        QTest::newRow("T number into integer")
            << QVariant(qint64(12)) << int(K::T) << integer << QVariant(qint64(12));
        QTest::newRow("T0 spaced zero")
            << QVariant(S(" 0 ")) << int(K::T0) << text << QVariant(S("0"));
        // PostgreSQL hands empty columns over typed by the column.
        QTest::newRow("D empty date-time column")
            << QVariant(QMetaType(QMetaType::QDateTime)) << int(K::D) << date
            << QVariant(S("1999-01-01 00:00:00"));
        QTest::newRow("T0 empty integer column")
            << QVariant(QMetaType(QMetaType::Int)) << int(K::T0) << integer << QVariant(qint64(0));
        QTest::newRow("N empty amount column") << QVariant(QMetaType(QMetaType::QString))
                                               << int(K::N) << number << QVariant(S("0.0000"));
    }

    void valuesConvertByKindAndColumn() {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(int, type);
        QFETCH(QVariant, expected);
        QString why;
        const auto got = CopyEngine::ConvertValue(value, kind, ColumnType(type), &why);
        if (!expected.isValid()) {
            // This row expects a null result rather than a refusal, though it is marked with an
            // invalid expected value like the refused rows.
            if (QTest::currentDataTag() == QByteArray("T empty into integer")) {
                QVERIFY(got && got->isNull());
                return;
            }
            QVERIFY(!got);
            QVERIFY(!why.isEmpty());
            return;
        }
        QVERIFY2(got, qPrintable(why));
        // Money values compare through their text, with four decimal places.
        const QString gotText = got->typeId() == qMetaTypeId<Money>()
                                    ? got->value<Money>().toString()
                                    : got->toString();
        QCOMPARE(gotText, expected.toString());
    }
};

// Runs the cases through the project's test entry point.
SALES_DB_TEST_MAIN(TestCopyEngine)
#include "tst_copyengine.moc"
