/*
 * Checks that documents saved by several processes at once stay whole. The test program starts
 * itself again with SALES_CLERK set, and in that mode initTestCase opens no schema and every slot
 * but clerk skips itself. The parent slots start two clerks through runClerks, wait for both, and
 * judge the run from the prefixed lines the clerks print and the rows left in the shared database.
 * Each clerk connects through SALES_CLERK_CONN and either saves fixed bill numbers under a
 * transaction or draws two counters in the order its task names.
 */
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerFixture.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QSet>
#include <cstdio>
#include <memory>

using namespace LedgerFixture;

// Several clerks saving at once, each in a process of its own: the same
// executable started again plays each clerk (SALES_CLERK names its task).
class TestConcurrentSaves : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    // An unset or empty variable means this is the parent run.
    static QString task() { return qEnvironmentVariable("SALES_CLERK"); }
    static bool runsAsClerk() { return !task().isEmpty(); }

    // Starts one clerk per task and gathers the lines they print.
    QStringList runClerks(const QStringList& tasks) {
        QList<std::shared_ptr<QProcess>> clerks;
        for (const QString& clerkTask : tasks) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("SALES_CLERK"), clerkTask);
            env.insert(QStringLiteral("SALES_CLERK_CONN"), dm.ConnStr); // not on the command line
            auto clerk = std::make_shared<QProcess>();
            clerk->setProcessEnvironment(env);
            // The slot name "clerk" is the only argument, so QtTest runs just that slot in the
            // child.
            clerk->start(QCoreApplication::applicationFilePath(), {QStringLiteral("clerk")});
            clerks << clerk;
        }
        QStringList lines;
        for (const auto& clerk : clerks) {
            // Waits up to 300000 ms, five minutes, per clerk. A clerk that times out or exits
            // nonzero adds a "CLERK FAILED" line with its stderr, and its stdout is gathered
            // either way.
            if (!clerk->waitForFinished(300000) || clerk->exitCode() != 0)
                lines << QStringLiteral("CLERK FAILED ") +
                             QString::fromUtf8(clerk->readAllStandardError());
            lines << QString::fromUtf8(clerk->readAllStandardOutput())
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return lines;
    }

    // Keeps only the lines starting with prefix and returns what follows it, trimmed. "FAILED"
    // therefore does not match "CLERK FAILED" lines, which are checked on their own.
    static QStringList withPrefix(const QStringList& lines, const QString& prefix) {
        QStringList found;
        for (const QString& line : lines)
            if (line.startsWith(prefix))
                found << line.mid(prefix.size()).trimmed();
        return found;
    }

private slots:
    void initTestCase() {
        if (runsAsClerk())
            return;
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }

    void countersInOppositeOrderNeverDeadlock() {
        if (runsAsClerk())
            QSKIP("run by the parent");
        const QStringList lines =
            runClerks({QStringLiteral("receipt-first"), QStringLiteral("serial-first")});
        QCOMPARE(withPrefix(lines, QStringLiteral("CLERK FAILED")), QStringList());
        QCOMPARE(withPrefix(lines, QStringLiteral("FAILED")), QStringList());
        const QStringList serials = withPrefix(lines, QStringLiteral("SAVED "));
        // Two clerks of 200 saves each give 400 lines. The set of the same size shows that no
        // serial was handed out twice.
        QCOMPARE(serials.size(), 400);
        QCOMPARE(QSet<QString>(serials.begin(), serials.end()).size(), 400);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(DISTINCT WholeNo) FROM tabReceive")), 400);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(DISTINCT ID) FROM tabReceive")), 400);
    }

    void oneBillNumberSavedTwiceLeavesOneDocument() {
        if (runsAsClerk())
            QSKIP("run by the parent");
        const QStringList lines =
            runClerks({QStringLiteral("same-number"), QStringLiteral("same-number")});
        QCOMPARE(withPrefix(lines, QStringLiteral("CLERK FAILED")), QStringList());
        const QStringList saved = withPrefix(lines, QStringLiteral("NUMBER SAVED "));
        const QStringList refused = withPrefix(lines, QStringLiteral("NUMBER DUPLICATE "));
        // Both clerks try the same 20 numbers, so each number must be saved by exactly one clerk
        // and refused by the other: 20 saved and 20 refused.
        QCOMPARE(saved.size(), 20);
        QCOMPARE(refused.size(), 20);
        QCOMPARE(QSet<QString>(saved.begin(), saved.end()).size(), 20);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabPay WHERE PayNo LIKE 'FK-%'")),
                 20);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(DISTINCT PayNo) FROM tabPay")), 20);
    }

    // One clerk's program: what it saves depends on its task.
    void clerk() {
        if (!runsAsClerk())
            QSKIP("runs only as a clerk of the tests above");
        TdmPublic own;
        QVERIFY(own.ConnectMain(qEnvironmentVariable("SALES_CLERK_CONN")));
        if (task() == QLatin1String("same-number")) {
            for (int i = 0; i < 20; ++i) {
                // The index is padded to four digits, so i = 7 gives FK-20240105-0007.
                const QString number = QStringLiteral("FK-20240105-%1").arg(i, 4, 10, QChar('0'));
                const QString wholeNo = GetWholeNo(own);
                bool saved = false;
                {
                    TransactionGuard save(own.acnDB);
                    // The free check and the insert share one transaction, and && stops at the
                    // first false step. A number already taken is never inserted, and any false
                    // step prints DUPLICATE.
                    saved = save.begun() &&
                            BillNoFree(own, QStringLiteral("tabPay"), QStringLiteral("PayNo"),
                                       number) &&
                            own.ExecSql(QStringLiteral("INSERT INTO tabPay (ID, PayNo, WholeNo) "
                                                       "VALUES (?, ?, ?)"),
                                        {wholeNo.toLongLong(), number, wholeNo.toLongLong()}) &&
                            save.commit();
                }
                std::printf("NUMBER %s %s\n", saved ? "SAVED" : "DUPLICATE", qPrintable(number));
            }
        } else {
            const bool receiptFirst = task() == QLatin1String("receipt-first");
            for (int i = 0; i < 200; ++i) {
                QString receiptId, wholeNo;
                // The two clerks take the same two counters in opposite orders, which is the case
                // countersInOppositeOrderNeverDeadlock exercises.
                if (receiptFirst) {
                    receiptId = GetAuthorNum(own, 57);
                    wholeNo = GetWholeNo(own);
                } else {
                    wholeNo = GetWholeNo(own);
                    receiptId = GetAuthorNum(own, 57);
                }
                bool saved = false;
                {
                    TransactionGuard save(own.acnDB);
                    // An empty ID or serial skips the insert and prints FAILED with whatever
                    // serial was drawn.
                    saved = !receiptId.isEmpty() && !wholeNo.isEmpty() && save.begun() &&
                            own.ExecSql(QStringLiteral("INSERT INTO tabReceive (ID, RecNo, "
                                                       "WholeNo) VALUES (?, ?, ?)"),
                                        {receiptId.toLongLong(),
                                         QString(QStringLiteral("SK-") + wholeNo),
                                         wholeNo.toLongLong()}) &&
                            save.commit();
                }
                std::printf("%s %s\n", saved ? "SAVED" : "FAILED", qPrintable(wholeNo));
            }
        }
        // Flushes the printed lines before the slot returns, since stdout to a pipe is buffered
        // and the parent reads it only after the process ends.
        std::fflush(stdout);
    }
};

SALES_DB_TEST_MAIN(TestConcurrentSaves)
#include "tst_concurrentsaves.moc"
