/*
 * Tests the document counters kept as rows of TabAuthor, where each draw adds to a row's AuthorNum
 * and answers the result. A missing row acts as holding 2, so its first value is 3, and a NULL row
 * reads as 0. One TdmPublic opened in initTestCase serves every slot, so rows set by one slot are
 * still there for later slots. Two helpers draw from several threads, each thread with its own
 * TdmPublic and connection, and the race checks compare how many values were drawn with how many
 * distinct ones came back. The executable also relaunches itself as a child process, marked by
 * SALES_COUNTER_CHILD, which only runs childDrawsSerials.
 */
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerFixture.h"
#include "support/TestMain.h"

#include <QMap>
#include <QProcess>
#include <QSet>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using namespace LedgerFixture;

namespace {

// Another user on the same account set: its own data module and connection,
// calling from its own thread while the others call too.
QStringList drawInParallel(const QString& connStr, int users, int calls, int counter) {
    // Serializes building each data module and merging each thread's values. The draws themselves
    // run outside the lock, so the threads really do race on the database.
    std::mutex lock;
    QStringList values;
    QStringList failures;
    std::vector<std::thread> threads;
    for (int user = 0; user < users; ++user) {
        // Captures by reference, so each thread reads connStr, calls, counter, lock and values
        // from this frame. The joins at the end keep that frame alive until every thread is done.
        threads.emplace_back([&] {
            std::unique_ptr<TdmPublic> dm;
            {
                std::lock_guard<std::mutex> guard(lock);
                dm = std::make_unique<TdmPublic>();
            }
            QStringList mine;
            if (dm->ConnectMain(connStr)) {
                for (int i = 0; i < calls; ++i)
                    mine << (counter == WholeNoCounter ? GetWholeNo(*dm)
                                                       : GetAuthorNum(*dm, counter));
            } else {
                // A user that cannot connect adds one empty string. The caller catches it with
                // values.contains(QString()), and the total also falls short of users times calls.
                mine << QString();
            }
            dm->CloseMain();
            std::lock_guard<std::mutex> guard(lock);
            values << mine;
            // The data module is destroyed under the lock, as it was built under it.
            dm.reset();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Values arrive in the order threads finish, not grouped per user. Callers only count them and
    // remove duplicates.
    return values;
}

// Users drawing several rows at once, each its own set of rows with a count
// per row, from their own threads; what each row handed out, and how many
// draws failed.
struct SharedDraws {
    // Every value handed out, keyed by counter row, across all users.
    QMap<int, QList<qint64>> handedOut;
    // Draws whose answer had the wrong length, plus every planned call of a user that could not
    // connect.
    int failed = 0;
};
SharedDraws drawSetsInParallel(const QString& connStr, const QList<QList<CounterDraw>>& users,
                               int calls) {
    std::mutex lock;
    SharedDraws result;
    std::vector<std::thread> threads;
    for (const QList<CounterDraw>& draws : users) {
        // The draws are captured by value because the loop variable changes on the next iteration;
        // everything else is captured by reference.
        threads.emplace_back([&, draws] {
            std::unique_ptr<TdmPublic> dm;
            {
                std::lock_guard<std::mutex> guard(lock);
                dm = std::make_unique<TdmPublic>();
            }
            SharedDraws mine;
            if (dm->ConnectMain(connStr)) {
                for (int i = 0; i < calls; ++i) {
                    // DrawCounters answers one value per entry, the last one handed out for that
                    // row. A list of any other size counts as a refused draw.
                    const QList<qint64> last = DrawCounters(*dm, draws);
                    if (last.size() != draws.size()) {
                        ++mine.failed;
                        continue;
                    }
                    // Expands each answer back into all the values it covers. For a last value of
                    // 150 and a count of 50, k runs from 49 down to 0 and records 101 through 150.
                    for (qsizetype d = 0; d < draws.size(); ++d)
                        for (int k = draws[d].count - 1; k >= 0; --k)
                            mine.handedOut[draws[d].counter] << last[d] - k;
                }
            } else {
                // All of this user's calls count as failed, so drawn.failed cannot stay 0.
                mine.failed = calls;
            }
            dm->CloseMain();
            std::lock_guard<std::mutex> guard(lock);
            result.failed += mine.failed;
            for (auto it = mine.handedOut.cbegin(); it != mine.handedOut.cend(); ++it)
                result.handedOut[it.key()] << it.value();
            dm.reset();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return result;
}

} // namespace

class TestCounters : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // The same executable, started by concurrentProcessesNeverShareAValue,
    // plays another user's program drawing serials.
    static bool runsAsChild() { return qEnvironmentVariableIsSet("SALES_COUNTER_CHILD"); }

    // Reads the row's stored AuthorNum as a number.
    qint64 held(int counter) {
        return count(dm, QStringLiteral("SELECT AuthorNum FROM TabAuthor WHERE ID = ?"), {counter});
    }
    // Sets a counter row, making it when the set has none yet.
    bool setCounter(int counter, qint64 value) {
        // Delete-then-insert works whether or not the row exists. The && skips the insert and
        // answers false when the delete fails.
        return dm.ExecSql(QStringLiteral("DELETE FROM TabAuthor WHERE ID = ?"), {counter}) &&
               dm.ExecSql(QStringLiteral("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (?, ?)"),
                          {counter, value});
    }

private slots:
    void initTestCase() {
        // A child never opens the schema. childDrawsSerials connects to the parent's database
        // through SALES_COUNTER_CONN instead.
        if (runsAsChild())
            return;
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }

    void wholeNoAdvancesRowZero() {
        const qint64 before = held(WholeNoCounter);
        // The serial comes back as decimal text of the row's value after the increment.
        QCOMPARE(GetWholeNo(dm), QString::number(before + 1));
        QCOMPARE(GetWholeNo(dm), QString::number(before + 2));
        QCOMPARE(held(WholeNoCounter), before + 2);
        QCOMPARE(held(1), 2); // the seed's other rows stay as they were
    }

    void missingRowStartsAtThree() {
        // Precondition: row 77 does not exist yet.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabAuthor WHERE ID = 77")), 0);
        // The first draw creates the row holding 3 and answers 3; the next draw answers 4.
        QCOMPARE(GetAuthorNum(dm, 77), QStringLiteral("3"));
        QCOMPARE(held(77), 3);
        QCOMPARE(GetAuthorNum(dm, 77), QStringLiteral("4"));
    }

    void counterReplacesTheResultOfQryCom1() {
        // Runs a SELECT so that qryCom1 holds a result when the counter draw starts.
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT ID FROM TabAuthor ORDER BY ID"), {}, 1));
        QVERIFY(!GetAuthorNum(dm, 41).isEmpty());
        QVERIFY(!dm.qryCom1.isActive()); // nothing is left open on the counter row
    }

    void drawInsideASaveIsRefused() {
        TdmPublic closed;
        // A data module that never connected answers an empty serial.
        QCOMPARE(GetWholeNo(closed), QString());
        const qint64 serial = held(WholeNoCounter);
        const qint64 number = held(6);
        bool committed = true;
        {
            // With a transaction open on the shared connection, every kind of draw refuses. The
            // serial and bill number come back empty, AdvanceCounter answers false and
            // ReserveAuthorNums answers -1.
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            QCOMPARE(GetWholeNo(dm), QString());
            QVERIFY(!AdvanceCounter(dm, 6));
            QCOMPARE(ReserveAuthorNums(dm, 57, 3), qint64(-1));
            QCOMPARE(DrawBillNo(dm, 6, QStringLiteral("XS"), QDate(2024, 1, 5)), QString());
            // A save that tried to draw inside itself cannot commit.
            committed = guard.commit();
        }
        // The unchanged held values show that nothing was drawn inside the refused save.
        QVERIFY(!committed);
        QCOMPARE(held(WholeNoCounter), serial);
        QCOMPARE(held(6), number);
    }

    void failedDrawAnswersEmpty() {
        // With the table renamed away, the draw's SQL fails. The table is renamed back before the
        // check, so a failing QCOMPARE cannot leave later slots without it.
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE TabAuthor RENAME TO TabAuthorAway")));
        const QString value = GetAuthorNum(dm, 5);
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE TabAuthorAway RENAME TO TabAuthor")));
        QCOMPARE(value, QString());
    }

    void severalRowsInOneDraw() {
        // Row 43 holds 9, so its draw answers 10.
        QVERIFY(setCounter(43, 9));
        const qint64 serial = held(WholeNoCounter);
        // Values come back in the order asked; a missing row starts at 3.
        QCOMPARE(AdvanceCounters(dm, {43, WholeNoCounter, 78}), (QList<qint64>{10, serial + 1, 3}));
        QCOMPARE(held(43), 10);
        QCOMPARE(held(78), 3);
        {
            TransactionGuard guard(dm.acnDB);
            // Refused inside a transaction. The guard leaves scope without a commit.
            QVERIFY(AdvanceCounters(dm, {43}).isEmpty());
        }
        // A failing row leaves every row as it was.
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE TabAuthor RENAME TO TabAuthorAway")));
        // Both rows fail while the table is away, and the check below shows row 43 stayed at 10.
        const QList<qint64> refused = AdvanceCounters(dm, {43, 44});
        QVERIFY(dm.ExecSql(QStringLiteral("ALTER TABLE TabAuthorAway RENAME TO TabAuthor")));
        QVERIFY(refused.isEmpty());
        QCOMPARE(held(43), 10);
    }

    void countsPerRowInOneDraw() {
        // Row 45 holds 100, and a count of 50 moves it to 150, which is answered. Missing row 80
        // acts as holding 2, so a count of 4 hands out 3 to 6 and answers 6.
        QVERIFY(setCounter(45, 100));
        const qint64 serial = held(WholeNoCounter);
        // Each row moves by its count and answers the last value it hands out.
        QCOMPARE(DrawCounters(dm, {{45, 50}, {WholeNoCounter, 1}, {80, 4}}),
                 (QList<qint64>{150, serial + 1, 6}));
        QCOMPARE(held(80), 6);
        // A row named twice or a count below one is refused, and nothing moves.
        QVERIFY(DrawCounters(dm, {{45, 1}, {WholeNoCounter, 1}, {45, 2}}).isEmpty());
        // A count of 0 is refused, as is the duplicate row above. Row 45 and the serial keep their
        // earlier values.
        QVERIFY(DrawCounters(dm, {{45, 0}}).isEmpty());
        QCOMPARE(held(45), 150);
        QCOMPARE(held(WholeNoCounter), serial + 1);
    }

    void reserveManyAtOnce() {
        QVERIFY(setCounter(44, 41));
        // A reservation of 5 from 41 answers the first value, 42. The row then holds 46, covering
        // 42 to 46, so the next GetAuthorNum answers 47.
        QCOMPARE(ReserveAuthorNums(dm, 44, 5), qint64(42));
        QCOMPARE(held(44), 46);
        QCOMPARE(GetAuthorNum(dm, 44), QStringLiteral("47"));
        // A missing row reserves from 3, as GetAuthorNum would start.
        QCOMPARE(ReserveAuthorNums(dm, 79, 4), qint64(3));
        QCOMPARE(held(79), 6);
        // A count of 0 is refused with -1.
        QCOMPARE(ReserveAuthorNums(dm, 79, 0), qint64(-1));
    }

    void concurrentUsersNeverShareAValue_data() {
        QTest::addColumn<int>("counter");
        QTest::newRow("document serial") << WholeNoCounter;
        // Row 88 does not exist yet, so both threads race to create it as well as advance it.
        QTest::newRow("row created by the race") << 88;
    }
    void concurrentUsersNeverShareAValue() {
        QFETCH(int, counter);
        const qint64 before = held(counter);
        // Two users make 500 draws each, 1000 values in all.
        const QStringList values = drawInParallel(dm.ConnStr, 2, 500, counter);
        QCOMPARE(values.size(), 1000);
        QVERIFY(!values.contains(QString()));
        const QSet<QString> distinct(values.begin(), values.end());
        // Any value handed out twice would shrink the set below 1000.
        QCOMPARE(distinct.size(), 1000);
        // A missing row starts at 3: 1000 values end at 1002.
        QCOMPARE(held(counter), counter == WholeNoCounter ? before + 1000 : 1002);
    }

    // Draws of overlapping sets of rows (asked in any order, one row not there
    // yet) neither wait on each other for ever nor hand out a value twice.
    void overlappingDrawsNeverShareAValue() {
        // Row 61 is set to 10 and row 62 to 20. Row 63 is deleted so the draws have to create it,
        // starting from 2.
        QVERIFY(setCounter(61, 10));
        QVERIFY(setCounter(62, 20));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabAuthor WHERE ID = 63")));
        const qint64 serial = held(WholeNoCounter);
        // Three users name overlapping rows in different orders, with per-row counts, and each
        // makes 150 calls.
        const SharedDraws drawn = drawSetsInParallel(dm.ConnStr,
                                                     {{{WholeNoCounter, 1}, {61, 1}, {62, 3}},
                                                      {{62, 2}, {61, 1}, {63, 1}},
                                                      {{63, 2}, {WholeNoCounter, 1}}},
                                                     150);
        QCOMPARE(drawn.failed, 0);
        // Row 63 starts from 2 because a missing row counts as holding 2.
        const QMap<int, qint64> start{{WholeNoCounter, serial}, {61, 10}, {62, 20}, {63, 2}};
        for (auto it = start.cbegin(); it != start.cend(); ++it) {
            const QList<qint64>& values = drawn.handedOut.value(it.key());
            const QSet<qint64> distinct(values.begin(), values.end());
            QCOMPARE(distinct.size(), values.size());
            // Each row moved by exactly the number of values handed out from it, so no draw
            // advanced a row without reporting it.
            QCOMPARE(held(it.key()), it.value() + values.size());
        }
        // Row 62 takes 3 per call from the first user and 2 from the second: 150 × 5 = 750.
        QCOMPARE(drawn.handedOut.value(62).size(), 150 * 5);
    }

    void concurrentProcessesNeverShareAValue() {
        if (runsAsChild())
            QSKIP("drawn by the parent");
        const qint64 before = held(WholeNoCounter);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Each child makes 500 draws, so two children make 1000.
        env.insert(QStringLiteral("SALES_COUNTER_CHILD"), QStringLiteral("500"));
        env.insert(QStringLiteral("SALES_COUNTER_CONN"),
                   dm.ConnStr); // environment, not the command line
        QList<std::shared_ptr<QProcess>> children;
        for (int i = 0; i < 2; ++i) {
            auto child = std::make_shared<QProcess>();
            child->setProcessEnvironment(env);
            // Passing the slot name runs only childDrawsSerials in the child.
            child->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("childDrawsSerials")});
            children << child;
        }
        QStringList values;
        for (const auto& child : children) {
            // Waits up to 300000 ms for each child.
            QVERIFY(child->waitForFinished(300000));
            QCOMPARE(child->exitCode(), 0);
            // Only lines starting with "SERIAL " count, which skips the test log. mid(7) strips
            // that 7-character prefix.
            for (const QString& line :
                 QString::fromUtf8(child->readAllStandardOutput()).split(QLatin1Char('\n')))
                if (line.startsWith(QLatin1String("SERIAL ")))
                    values << line.mid(7).trimmed();
        }
        QCOMPARE(values.size(), 1000);
        const QSet<QString> distinct(values.begin(), values.end());
        QCOMPARE(distinct.size(), 1000);
        // Both processes together moved the serial by exactly 1000.
        QCOMPARE(held(WholeNoCounter), before + 1000);
    }

    void childDrawsSerials() {
        if (!runsAsChild())
            QSKIP("runs only as a child of concurrentProcessesNeverShareAValue");
        TdmPublic other;
        QVERIFY(other.ConnectMain(qEnvironmentVariable("SALES_COUNTER_CONN")));
        // The number of draws comes from the environment value the parent set.
        const int calls = qEnvironmentVariableIntValue("SALES_COUNTER_CHILD");
        for (int i = 0; i < calls; ++i) {
            const QString value = GetWholeNo(other);
            QVERIFY(!value.isEmpty());
            std::printf("SERIAL %s\n", qPrintable(value));
        }
        // Flushes so that every SERIAL line reaches the parent's pipe before the process exits.
        std::fflush(stdout);
    }

    void readAndAdvance() {
        // A missing row counts as holding 2: proposing, advancing and drawing agree on 3.
        QCOMPARE(ReadCounter(dm, 66), 2);
        // ProposeBillNo reads without advancing. Held 2 proposes 3, padded to four digits after
        // the prefix and date.
        QCOMPARE(ProposeBillNo(dm, 66, QStringLiteral("XS"), QDate(2024, 1, 5)),
                 QStringLiteral("XS-20240105-0003"));
        QVERIFY(AdvanceCounter(dm, 66));
        QCOMPARE(ReadCounter(dm, 66), 3);
        QCOMPARE(GetAuthorNum(dm, 67), QStringLiteral("3"));
        // Row 6 is set to 41, then advanced to 42.
        QVERIFY(setCounter(6, 41));
        QVERIFY(AdvanceCounter(dm, 6));
        QCOMPARE(ReadCounter(dm, 6), 42);
        // DrawBillNo advances before composing, so it answers 43, one past the value read.
        QCOMPARE(DrawBillNo(dm, 6, QStringLiteral("XS"), QDate(2024, 1, 5)),
                 QStringLiteral("XS-20240105-0043"));
        TdmPublic closed;
        // A data module that never connected reads -1 and cannot advance.
        QCOMPARE(ReadCounter(closed, 6), -1);
        QVERIFY(!AdvanceCounter(closed, 6));
    }

    void nullRowReadsAsZeroAndAdvances() {
        // A NULL counter reads as 0, so the draw answers 1 and the advance leaves 2.
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = NULL WHERE ID = 45")));
        QCOMPARE(ReadCounter(dm, 45), 0);
        QCOMPARE(GetAuthorNum(dm, 45), QStringLiteral("1"));
        QVERIFY(AdvanceCounter(dm, 45));
        QCOMPARE(held(45), 2);
    }

    void billNumbers_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("shortYear");
        QTest::addColumn<bool>("dashes");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("expected");
        // The number is padded to at least four digits and never cut short. The short-year row
        // uses two year digits, and dashes=false joins all parts. A prefix that already ends in a
        // dash gets no second one.
        QTest::newRow("four digits") << "XS" << false << true << qint64(7) << "XS-20240105-0007";
        QTest::newRow("prefix with its dash")
            << "RK-" << false << true << qint64(12) << "RK-20240105-0012";
        QTest::newRow("short year") << "PD" << true << true << qint64(1) << "PD-240105-0001";
        QTest::newRow("joined without dashes")
            << "FP" << false << false << qint64(345) << "FP202401050345";
        QTest::newRow("the 9,999th") << "XS" << false << true << qint64(9999) << "XS-20240105-9999";
        QTest::newRow("the 10,000th keeps every digit")
            << "XS" << false << true << qint64(10000) << "XS-20240105-10000";
        QTest::newRow("the 123,456th")
            << "XS" << false << true << qint64(123456) << "XS-20240105-123456";
    }
    void billNumbers() {
        QFETCH(QString, prefix);
        QFETCH(bool, shortYear);
        QFETCH(bool, dashes);
        QFETCH(qint64, number);
        QFETCH(QString, expected);
        QCOMPARE(ComposeBillNo(prefix, QDate(2024, 1, 5), number, {shortYear, dashes}), expected);
    }

    void numbersPastTheTenThousandthStayUnique() {
        const QDate day(2024, 1, 5);
        QSet<QString> used;
        // The proposal is held plus 1: 999 gives 1000, 9999 gives 10000 and 10000 gives 10001.
        for (const qint64 value : {999, 9999, 10000}) {
            QVERIFY(setCounter(6, value));
            used << ProposeBillNo(dm, 6, QStringLiteral("XS"), day);
        }
        QCOMPARE(used, (QSet<QString>{QStringLiteral("XS-20240105-1000"),
                                      QStringLiteral("XS-20240105-10000"),
                                      QStringLiteral("XS-20240105-10001")}));
        // A bill saved as -10000 does not block the next one.
        QVERIFY(setCounter(6, 9999));
        const QString first = ProposeBillNo(dm, 6, QStringLiteral("XS"), day);
        // Saves the proposed -10000 number as a sale.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO) VALUES (1, ?)"),
                           {first}));
        // The row moves to 10000, so the next proposal is 10001.
        QVERIFY(AdvanceCounter(dm, 6));
        const QString second = ProposeBillNo(dm, 6, QStringLiteral("XS"), day);
        QCOMPARE(second, QStringLiteral("XS-20240105-10001"));
        // The proposed number is not already on a saved sale.
        QCOMPARE(
            count(dm, QStringLiteral("SELECT COUNT(*) FROM tabSales WHERE SaleNO = ?"), {second}),
            0);
    }
};

SALES_DB_TEST_MAIN(TestCounters)
#include "tst_counters.moc"
