/*
 * Qt tests for the TdmPublic data module, run against an empty database that TestDatabase opens
 * into it. One TdmPublic and one TestDatabase are shared by every test: initTestCase creates the
 * tables, init empties table t before each run, and TabOperRecord is never cleared. Results are
 * read back through dm's query members (qryCom1, qrySelCom, qrySysExt), which hold rows between
 * calls. The tests cover the error log, binding user text, money, dates and NULLs, transaction
 * guards, the operation log and failed connections.
 */
#include "core/platform/AppFolder.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/platform/SqlDialect.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QFile>

namespace {

using TestRows::S;

// Reads the whole error log and splits it on CRLF, dropping empty pieces, so each logged failure
// is one entry. A log that is missing or cannot be opened gives an empty list.
QStringList logLines() {
    QFile file(TdmPublic::errorLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// Test functions run in declaration order against the shared dm. Rows in t last only until the
// next init.
class TestDataModule : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Filled by openEmpty in initTestCase. Every later test depends on that call succeeding.
    TestDatabase db;

private slots:
    // Column types are picked per backend: PostgreSQL gets CITEXT and TIMESTAMP(0), SQLite gets
    // TEXT COLLATE NOCASE and DATETIME. Name therefore compares without regard to case on both,
    // which nestedRunnerKeepsFirstResult checks.
    void initTestCase() {
        QString error;
        QVERIFY2(db.openEmpty(dm, &error), qPrintable(error));
        QVERIFY(dm.ExecSql(
            QStringLiteral("CREATE TABLE t (ID INTEGER, Name {text}, Amount NUMERIC(19,4), "
                           "At {datetime})")
                .replace(QStringLiteral("{text}"), dm.acnDB.backend() == Backend::PostgreSQL
                                                       ? QStringLiteral("CITEXT")
                                                       : QStringLiteral("TEXT COLLATE NOCASE"))
                .replace(QStringLiteral("{datetime}"), dm.acnDB.backend() == Backend::PostgreSQL
                                                           ? QStringLiteral("TIMESTAMP(0)")
                                                           : QStringLiteral("DATETIME"))));
        // Every column except ID is VARCHAR, so logOperationWritesRow reads OperDate back as text
        // and parses it itself.
        QVERIFY(dm.ExecSql(
            QStringLiteral("CREATE TABLE TabOperRecord (ID INTEGER, ManID VARCHAR(50), OperDate "
                           "VARCHAR(50), IpAddress VARCHAR(50), OperType VARCHAR(50), WinFlag "
                           "VARCHAR(50), Remark VARCHAR(255))")));
    }
    // Qt calls init before every test function and every data row, so each one starts with t
    // empty.
    void init() { QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM t"))); }

    // Each of the five runners gets the same failing insert. After every call the log must have
    // grown by exactly one line: "F: " followed by the statement text with its ? still in place.
    // This shows the log is appended to, not overwritten.
    void loggingRunnersWriteOneLinePerFailure() {
        // Removing the log first makes the expected line count start at zero.
        QFile::remove(TdmPublic::errorLogPath());
        const QString bad = QStringLiteral("INSERT INTO no_such_table (a) VALUES (?)");
        using Runner = bool (TdmPublic::*)(const QString&, const QVariantList&, int);
        const Runner runners[] = {&TdmPublic::ExecSql, &TdmPublic::ExecSql2, &TdmPublic::ExecSql3,
                                  &TdmPublic::ExecSystem, &TdmPublic::ExecSysExt};
        int expected = 0;
        for (Runner runner : runners) {
            QVERIFY(!(dm.*runner)(bad, {1}, 0));
            ++expected;
            const QStringList lines = logLines();
            QCOMPARE(lines.size(), expected);
            QCOMPARE(lines.last(), QStringLiteral("F: ") + bad);
        }
    }

    // ExecQuery and ExecTransferQuery on a DataQuery the test owns, plus OpenSel and ExecLocal,
    // all fail here. None of them may create the log file.
    void silentRunnersWriteNothing() {
        QFile::remove(TdmPublic::errorLogPath());
        const QString bad = QStringLiteral("SELECT * FROM no_such_table");
        DataQuery own(dm.acnDB);
        QVERIFY(!TdmPublic::ExecQuery(own, bad, {}, 1));
        QVERIFY(!TdmPublic::ExecTransferQuery(own, bad, {}, 1));
        QVERIFY(!dm.OpenSel(bad));
        QVERIFY(!dm.ExecLocal(bad, {}, 1)); // acnLocal is not even open
        QVERIFY(!QFile::exists(TdmPublic::errorLogPath()));
    }

    // SALES_HOME points at a nonexistent path under /proc while the failing select runs, and the
    // runner must still answer false. The old value is put back before QVERIFY, because a failing
    // QVERIFY returns early and would skip the restore.
    void unwritableLogStillAnswersFalse() {
        const QByteArray home = qgetenv("SALES_HOME");
        qputenv("SALES_HOME", "/proc/no-such-dir");
        const bool result = dm.ExecSql(QStringLiteral("SELECT * FROM no_such_table"), {}, 1);
        qputenv("SALES_HOME", home);
        QVERIFY(!result);
    }

    // ExecSql's rows stay in qryCom1 while ExecSql2 runs an update for each one. The loop still
    // sees IDs 1, 2, 3, so ExecSql2 leaves qryCom1's rows intact.
    void nestedRunnerKeepsFirstResult() {
        for (int i = 1; i <= 3; ++i)
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID, Name) VALUES (?, ?)"),
                               {i, QStringLiteral("n")}));
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT ID FROM t ORDER BY ID"), {}, 1));
        QList<int> seen;
        for (; !dm.qryCom1.eof(); dm.qryCom1.next()) {
            seen << dm.qryCom1.integer(0);
            QVERIFY(dm.ExecSql2(QStringLiteral("UPDATE t SET Name = ? WHERE ID = ?"),
                                {QStringLiteral("done"), dm.qryCom1.integer(0)}));
        }
        QCOMPARE(seen, (QList<int>{1, 2, 3}));
        // The rows were stored as "done" and are counted with "DONE". A count of 3 proves every
        // row was updated and that Name ignores case.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM t WHERE Name = ?"),
                           {QStringLiteral("DONE")}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 3); // text compares without regard to case
    }

    // Each row is text that would break a statement if pasted into it: quotes, a terminator with
    // DROP, comment markers, LIKE wildcards with a ? marker, non-Latin text and backslashes.
    void userTextIsOnlyData_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quote") << QStringLiteral("O'Brien's \"shop\"");
        QTest::newRow("statement") << QStringLiteral("x'); DROP TABLE t; --");
        QTest::newRow("comment") << QStringLiteral("-- not a comment /* nor this */");
        QTest::newRow("wildcards") << QStringLiteral("100% _sure_ ?");
        QTest::newRow("chinese") << QStringLiteral("恒远鸿略：销售出货（一）");
        QTest::newRow("backslash") << QStringLiteral("C:\\Bak.Txt\\n");
    }
    void userTextIsOnlyData() {
        QFETCH(QString, text);
        using Runner = bool (TdmPublic::*)(const QString&, const QVariantList&, int);
        const Runner runners[] = {&TdmPublic::ExecSql, &TdmPublic::ExecSql2, &TdmPublic::ExecSql3,
                                  &TdmPublic::ExecSystem, &TdmPublic::ExecSysExt};
        // Each runner inserts its own row with IDs 1 to 5 and selects it back. After the loop id
        // is 5, so the count below must also be 5, showing that every runner stored the text
        // unchanged.
        int id = 0;
        for (Runner runner : runners) {
            ++id;
            QVERIFY((dm.*runner)(QStringLiteral("INSERT INTO t (ID, Name) VALUES (?, ?)"),
                                 {id, text}, 0));
            QVERIFY((dm.*runner)(QStringLiteral("SELECT Name FROM t WHERE ID = ?"), {id}, 1));
        }
        DataQuery own(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(own, QStringLiteral("SELECT COUNT(*) FROM t WHERE Name = ?"),
                                     {text}, 1));
        QCOMPARE(own.integer(0), id);
        // ESCAPE '\\' reaches SQL as ESCAPE '\'. The pattern comes from containsPattern for that
        // escape character, and ORDER BY ID makes row 1 the first match.
        QVERIFY(dm.OpenSel(
            QStringLiteral("SELECT Name FROM t WHERE Name LIKE ? ESCAPE '\\' ORDER BY ID"),
            {SqlDialect::containsPattern(text)}));
        // Each runner keeps its own rows. qrySelCom holds OpenSel's match, qryCom1 still holds
        // ExecSql's select of row 1, and qrySysExt holds ExecSysExt's select of row 5.
        QCOMPARE(dm.qrySelCom.text(0), text);
        QCOMPARE(dm.qryCom1.text(0), text);
        QCOMPARE(dm.qrySysExt.text(0), text);
    }

    void moneyRoundTrips_data() {
        QTest::addColumn<QString>("amount");
        // Up to 15 significant digits every figure comes back as it was, also
        // where SQLite keeps it as a double past 2^53 units.
        for (const char* value :
             {"0.0001", "-0.0001", "12345678.9999", "-99999999999.9999", "0", "63065192531100",
              "99999999999999.9", "574890558051.93", "922337203685477", "-922337203685477",
              "12345678901.2345", "0.1", "100000000000000",
              // Sixteen digits stay whole where a double still holds them.
              "123456789012.3456"})
            QTest::newRow(value) << QString::fromLatin1(value);
    }
    // Amounts that fail fitsStored cannot be bound (see amountPastTheLimitIsNotBound), so they go
    // in as literals and must still read back equal. All other amounts are bound twice, in the
    // insert and in WHERE Amount = ?, so the bound value must also compare equal to the stored
    // one.
    void moneyRoundTrips() {
        QFETCH(QString, amount);
        // The parse result is dereferenced unchecked, so every data row must be an amount
        // Money::parse accepts.
        const Money money = *Money::parse(amount);
        if (!money.fitsStored()) {
            // No such amount is bound any more (amountPastTheLimitIsNotBound):
            // one a set stored before still reads back.
            QVERIFY(dm.ExecSql(
                QStringLiteral("INSERT INTO t (ID, Amount) VALUES (1, %1)").arg(amount)));
            QVERIFY(dm.ExecSql(QStringLiteral("SELECT Amount FROM t WHERE ID = 1"), {}, 1));
            QCOMPARE(dm.qryCom1.money(0), money);
            return;
        }
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID, Amount) VALUES (1, ?)"),
                           {money.toVariant()}));
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT Amount FROM t WHERE ID = 1 AND Amount = ?"),
                           {money.toVariant()}, 1));
        // A row here shows that the bound amount matched the stored one in the WHERE, not just on
        // read-back.
        QVERIFY(!dm.qryCom1.eof());
        QCOMPARE(dm.qryCom1.money(0), money);
    }

    // SQLite would keep such an amount rounded and PostgreSQL exactly: no
    // statement binding one runs, on either backend. The refusal dooms the
    // transaction and notes the column, for the save to name the field.
    void amountPastTheLimitIsNotBound_data() {
        // column is the field the refusal must name. In the "marker in quoted text" row a ? inside
        // quotes comes first, yet Amount must still be found. INSERT ... SELECT has no column
        // list, so the expected name is empty.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("column");
        QTest::newRow("insert") << S("INSERT INTO t (ID, Name, Amount) VALUES (2, 'a,(b)', ?)")
                                << S("Amount");
        QTest::newRow("update") << S("UPDATE t SET Name = 'x', Amount = ? WHERE ID = 1")
                                << S("Amount");
        QTest::newRow("marker in quoted text")
            << S("UPDATE t SET Name = 'why?', Amount = ? WHERE ID = 1") << S("Amount");
        QTest::newRow("condition") << S("DELETE FROM t WHERE t.Amount = ?") << S("Amount");
        QTest::newRow("insert from a select")
            << S("INSERT INTO t (ID, Amount) SELECT 3, ?") << QString();
    }
    // Inside a transaction, an update binding 922337203685477 must succeed and the statement
    // binding 10864197532086.36 must be refused. The connection then reports table t and the
    // expected column, and commit fails. Only the row with 5 written before the transaction
    // remains, so the accepted update was rolled back as well.
    void amountPastTheLimitIsNotBound() {
        QFETCH(QString, statement);
        QFETCH(QString, column);
        QVERIFY(dm.ExecSql(S("INSERT INTO t (ID, Amount) VALUES (1, 5)")));
        QVERIFY(dm.acnDB.beginTransaction());
        // The flag starts clear in a new transaction.
        QVERIFY(!dm.acnDB.metPastStoredLimit());
        QVERIFY(dm.ExecSql(S("UPDATE t SET Amount = ? WHERE ID = 1"),
                           {Money::parse(S("922337203685477"))->toVariant()}));
        QVERIFY(!dm.ExecSql(statement, {Money::parse(S("10864197532086.36"))->toVariant()}));
        QVERIFY(dm.acnDB.metPastStoredLimit());
        QCOMPARE(dm.acnDB.pastLimitTable(), S("t"));
        QCOMPARE(dm.acnDB.pastLimitColumn(), column);
        QVERIFY(!dm.acnDB.commitTransaction());
        QVERIFY(dm.ExecSql(S("SELECT COUNT(*), SUM(Amount) FROM t"), {}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 1);
        QCOMPARE(dm.qryCom1.money(1), Money::fromInt(5));
    }

    // Binds 10,000 amounts of one unit each inside a single transaction. The SUM must read exactly
    // "1.0000", so one unit is 0.0001 and 10,000 of them add up to 1 with no rounding drift.
    void sumIsExact() {
        QVERIFY(dm.acnDB.beginTransaction());
        for (int i = 0; i < 10000; ++i)
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID, Amount) VALUES (?, ?)"),
                               {i, Money::fromUnits(1).toVariant()}));
        QVERIFY(dm.acnDB.commitTransaction());
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT SUM(Amount) FROM t"), {}, 1));
        QCOMPARE(dm.qryCom1.money(0).toString(), QStringLiteral("1.0000"));
    }

    // A QDateTime and a QDate are bound into the same column. WHERE At >= 2026-03-01 keeps the
    // 13:45:10 row and drops 2026-02-28, leaving one row. DaysBetween(At, 2026-03-03) must be 2,
    // counting whole days from the first argument to the second and ignoring the time.
    void datesBindAndCompareAlike() {
        const QDateTime at(QDate(2026, 3, 1), QTime(13, 45, 10));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID, At) VALUES (?, ?), (?, ?)"),
                           {1, at, 2, QDate(2026, 2, 28)}));
        QVERIFY(
            dm.ExecSql(QStringLiteral("SELECT ID, At, DaysBetween(At, ?), YearOf(At), MonthOf(At), "
                                      "DateText(At) FROM t WHERE At >= ? ORDER BY At"),
                       {QDate(2026, 3, 3), QDate(2026, 3, 1)}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 1);
        QCOMPARE(dm.qryCom1.dateTime(1), at);
        QCOMPARE(dm.qryCom1.date(1), QDate(2026, 3, 1));
        // DateText's "2026-03-01" also reads back as a QDate, as the next checks confirm.
        QCOMPARE(dm.qryCom1.date(5), QDate(2026, 3, 1));
        QCOMPARE(dm.qryCom1.integer(2), 2);
        QCOMPARE(dm.qryCom1.integer(3), 2026);
        QCOMPARE(dm.qryCom1.integer(4), 3);
        QCOMPARE(dm.qryCom1.text(5), QStringLiteral("2026-03-01"));
        // Reaching eof after one step proves the February row was filtered out.
        dm.qryCom1.next();
        QVERIFY(dm.qryCom1.eof());
    }

    // The date functions read the stored text's date part; on SQLite, where a
    // hand-written text can be anything, a text that is no date reads as none.
    void dateFunctionsReadTheDatePart_data() {
        // Rows with anyBackend false run only on SQLite. days is DaysBetween(2023-12-31, At): the
        // leap day gives 31 + 29 = 60 even at 23:59:59, 2024-01-09 gives 9 and 2023-12-31 gives 0.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("anyBackend");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("days");
        QTest::newRow("leap day, late")
            << S("2024-02-29 23:59:59") << true << QVariant(S("2024-02-29")) << QVariant(60);
        QTest::newRow("year end") << S("2023-12-31 00:00:00") << true << QVariant(S("2023-12-31"))
                                  << QVariant(0);
        QTest::newRow("date alone")
            << S("2024-01-09") << false << QVariant(S("2024-01-09")) << QVariant(9);
        // The remaining rows are malformed texts: a day that does not exist, a one-digit month,
        // letters and a text too short. Each must make every function answer NULL.
        QTest::newRow("no such day")
            << S("2023-02-29 00:00:00") << false << QVariant() << QVariant();
        QTest::newRow("month of one digit")
            << S("2024-3-01 00:00:00") << false << QVariant() << QVariant();
        QTest::newRow("letters") << S("2024-0a-01") << false << QVariant() << QVariant();
        QTest::newRow("too short") << S("2024-03") << false << QVariant() << QVariant();
    }
    void dateFunctionsReadTheDatePart() {
        QFETCH(QString, stored);
        QFETCH(bool, anyBackend);
        QFETCH(QVariant, text);
        QFETCH(QVariant, days);
        if (!anyBackend && dm.acnDB.backend() != Backend::SQLite)
            QSKIP("a date-time column of PostgreSQL holds dates only");
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID, At) VALUES (1, ?)"), {stored}));
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT DateText(At), DaysBetween(?, At), MonthOf(At) "
                                          "FROM t"),
                           {QDate(2023, 12, 31)}, 1));
        QVERIFY(!dm.qryCom1.eof());
        // A NULL is expected exactly where the data row leaves text or days invalid.
        QCOMPARE(dm.qryCom1.isNull(0), !text.isValid());
        QCOMPARE(dm.qryCom1.isNull(1), !days.isValid());
        if (text.isValid()) {
            QCOMPARE(dm.qryCom1.text(0), text.toString());
            QCOMPARE(dm.qryCom1.integer(1), days.toInt());
            // MonthOf must agree with the month of DateText's own result.
            QCOMPARE(dm.qryCom1.integer(2),
                     QDate::fromString(text.toString(), Qt::ISODate).month());
        }
    }

    // Three forms of no value: a null QDate, a null QDateTime and an invalid QVariant. Each must
    // be stored as SQL NULL, which WHERE At IS NULL then finds.
    void nullDatesStoreNull_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null date") << QVariant(QDate());
        QTest::newRow("null date-time") << QVariant(QDateTime());
        QTest::newRow("no value") << QVariant();
    }
    void nullDatesStoreNull() {
        QFETCH(QVariant, value);
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID, At) VALUES (1, ?)"), {value}));
        QVERIFY(dm.ExecSql(
            QStringLiteral("SELECT At, DaysBetween(At, ?), DateText(At) FROM t WHERE At IS NULL"),
            {QDate(2026, 3, 3)}, 1));
        QVERIFY(!dm.qryCom1.eof());
        QVERIFY(dm.qryCom1.isNull(0));
        QVERIFY(!dm.qryCom1.dateTime(0).isValid());
        QVERIFY(!dm.qryCom1.date(0).isValid());
        // With a NULL argument DaysBetween is NULL, and DateText reads as an empty string.
        QVERIFY(dm.qryCom1.isNull(1));
        QCOMPARE(dm.qryCom1.text(2), QString());
    }

    // Three blocks run in turn. A guard left without commit rolls back. An inner guard left
    // without commit dooms the outer one, so outer.commit() answers false and both inserts vanish.
    // Only a plain commit keeps its row, giving the final count of 1.
    void transactionIsAllOrNothing() {
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID) VALUES (1)")));
            QVERIFY(!dm.ExecSql(QStringLiteral("INSERT INTO missing_table (ID) VALUES (2)")));
            // the caller stops at the failure; leaving the scope rolls back
        }
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM t"), {}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 0);

        // an inner failure dooms the outer transaction even if the caller commits
        {
            TransactionGuard outer(dm.acnDB);
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID) VALUES (1)")));
            {
                TransactionGuard inner(dm.acnDB);
                QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID) VALUES (2)")));
            }
            // The inner guard's scope ended uncommitted, so this commit is refused.
            QVERIFY(!outer.commit());
        }
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM t"), {}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 0);

        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (ID) VALUES (3)")));
            QVERIFY(guard.commit());
        }
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT COUNT(*) FROM t"), {}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 1);
    }

    // LogOperation writes a row with CurAcct as ManID and dm.MachineIP as IpAddress. Its three
    // arguments fill OperType, WinFlag and Remark in order, and the current time is stored as
    // yyyy-MM-dd HH:mm:ss text. The one-second margin on each side allows for seconds being cut
    // off. CurAcct is not reached through dm, and the value set here stays for later tests.
    void logOperationWritesRow() {
        CurAcct = QStringLiteral("admin");
        dm.MachineIP = QStringLiteral("10.1.2.3");
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        dm.LogOperation(QStringLiteral("登录"), QStringLiteral("恒远鸿略营销管理--NT专业版"),
                        QString());
        QVERIFY(dm.ExecSql(
            QStringLiteral("SELECT ManID, OperDate, IpAddress, OperType, WinFlag, Remark "
                           "FROM TabOperRecord"),
            {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("admin"));
        const QDateTime at =
            QDateTime::fromString(dm.qryCom1.text(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(at >= before && at <= QDateTime::currentDateTime().addSecs(1));
        QCOMPARE(dm.qryCom1.text(2), QStringLiteral("10.1.2.3"));
        QCOMPARE(dm.qryCom1.text(3), QStringLiteral("登录"));
        QCOMPARE(dm.qryCom1.text(4), QStringLiteral("恒远鸿略营销管理--NT专业版"));
        QCOMPARE(dm.qryCom1.text(5), QString());
    }

    // A chooser returning an empty optional is a cancel. DataModuleCreate must then leave the
    // session unconnected and acnDB closed.
    void chooserCancelLeavesNoConnection() {
        TdmPublic other;
        other.DataModuleCreate([] { return std::optional<BookChoice>(); });
        QVERIFY(!other.GetSessionInfo().mainConnected);
        QVERIFY(!other.acnDB.isOpen());
    }

    // A set that cannot be reached: the log names the file or server and the
    // driver's reason, and never the password.
    void unreachableSetIsLoggedWithoutItsPassword_data() {
        // The backend is carried as an int and cast back in the test.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("where");
        const QString missing = AppFolder() + QStringLiteral("Data/no-such-set.db");
        QTest::newRow("missing SQLite file") << int(Backend::SQLite) << missing;
        QTest::newRow("server down")
            << int(Backend::PostgreSQL) << QStringLiteral("127.0.0.1:1/ghost");
    }
    // Builds parameters for a set that cannot be opened, with a password, and hands the chooser
    // their connection string. Exactly one log line must result. It starts with "F: ", contains
    // the location (host:port/database for PostgreSQL), runs past the fixed prefix and location by
    // more than 12 characters so the driver's reason is included, and never contains the password.
    void unreachableSetIsLoggedWithoutItsPassword() {
        QFETCH(int, backend);
        QFETCH(QString, where);
        ConnectionParams params;
        params.backend = Backend(backend);
        if (params.backend == Backend::SQLite) {
            params.database = where;
        } else {
            params.host = QStringLiteral("127.0.0.1");
            params.port = 1;
            params.database = QStringLiteral("ghost");
            params.user = QStringLiteral("clerk");
        }
        params.password = QStringLiteral("Secret-Pw-42");
        QFile::remove(TdmPublic::errorLogPath());
        TdmPublic other;
        other.DataModuleCreate([&] {
            return std::optional<BookChoice>(
                BookChoice{params.toConnStr(), params.database, QString()});
        });
        QVERIFY(!other.GetSessionInfo().mainConnected);
        QVERIFY(!QFile::exists(where)); // a missing file is not made by trying
        const QStringList lines = logLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("F: ")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(where), qPrintable(lines[0]));
        // The extra length beyond the prefix and the location is where the driver's reason must
        // appear.
        QVERIFY2(lines[0].size() > QStringLiteral("F: 连接数据库 ").size() + where.size() + 12,
                 qPrintable(lines[0]));
        QVERIFY(!lines[0].contains(params.password));
    }
};

SALES_DB_TEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
