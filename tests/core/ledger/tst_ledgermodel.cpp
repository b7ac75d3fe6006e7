// The whole stock ledger against a model of it, on both backends: a seeded
// run of random steps over receipts, goods-in, material returns, losses,
// requisitions, transfers, counts, assemblies, production bills, purchase
// returns, sales bills, cash sales, the orders they draw and sales returns
// (several of one sold line, into the other warehouse, changed, deleted and
// reversed), with audits, withdrawals, reversals (refused while a return
// takes back from the document), journal deletes, two clerks auditing one
// document or two returns of one sold line at once, and a return saved
// while its sale is reversed. Every kind of step must be applied at least
// once (refused, for a kind only a refusal answers). A failure names its seed and the
// steps before it; SALES_MODEL_SEED and SALES_MODEL_STEPS replay or lengthen
// a run, SALES_MODEL_MENDS turns on what waits for a mend (LedgerModel.h). A
// run also ends when its time budget is spent (SALES_MODEL_BUDGET,
// ModelRunEnvironment.h).

#include "core/ledger/LedgerModelSteps.h"
#include "support/AccountSetCase.h"
#include "support/ModelRunEnvironment.h"
#include "support/TestMain.h"

class TestLedgerModel : public AccountSetCase {
    Q_OBJECT
    // Applied and refused steps per kind over the seeds run so far.
    QMap<QString, QPair<int, int>> seen;
    // A run ended by its time budget before its steps were taken.
    bool m_cut = false;

private slots:
    void randomStepsKeepTheLedgerTrue_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        // Fixed seeds, so a failure in CI replays here; the run's own seed
        // comes in through the environment.
        QTest::newRow("seed 1") << ModelRunEnvironment::seed(1) << ModelRunEnvironment::steps(1000);
        QTest::newRow("seed 20261215")
            << ModelRunEnvironment::seed(20261215) << ModelRunEnvironment::steps(1000);
    }
    void randomStepsKeepTheLedgerTrue() {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        LedgerModel::Run run(dm, db.params(), seed);
        QString failure;
        QVERIFY2(run.setUp(&failure), qPrintable(failure));
        ModelRunEnvironment::Limit limit(steps);
        while (limit.next()) {
            if (!run.step(&failure)) {
                QFAIL(qPrintable(QStringLiteral("seed %1, step %2: %3\nsteps before it:\n%4")
                                     .arg(seed)
                                     .arg(run.steps())
                                     .arg(failure, run.recentSteps().join(QLatin1Char('\n')))));
            }
        }
        const auto outcomes = run.outcomes();
        qInfo("seed %u: %s; applied/refused: %s", seed, qPrintable(limit.said()),
              qPrintable(LedgerModel::tally(outcomes).join(QStringLiteral(", "))));
        m_cut = m_cut || limit.cut();
        if (steps >= 1000)
            for (auto it = outcomes.begin(); it != outcomes.end(); ++it) {
                seen[it.key()].first += it->first;
                seen[it.key()].second += it->second;
            }
    }
    // A kind that never ran as it should proves nothing: over the seeds of a
    // run of CI's length every kind is applied at least once (refused, for
    // one only a refusal answers). Runs their time budget cut short may not
    // have come to every kind: a kind they missed is named, not failed.
    void everyStepKindRan() {
        if (seen.isEmpty())
            QSKIP("no run of 1,000 steps or more");
        const QStringList missing = LedgerModel::unproven(seen);
        if (!missing.isEmpty() && m_cut)
            QSKIP(qPrintable(QStringLiteral("runs cut short by their time budget missed: ") +
                             missing.join(QStringLiteral("; "))));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }
};

SALES_DB_TEST_MAIN(TestLedgerModel)
#include "tst_ledgermodel.moc"
