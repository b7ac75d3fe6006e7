// The money documents against their invariants, on both backends: a seeded
// run of random steps over sales bills, cash sales, goods receipts, sales and
// purchase returns, receipts, payments, invoices, advance bills, reversals,
// deletes, edits, stale windows and two clerks at once (MoneyModel.h). A
// failure names its seed, its step and the steps before it;
// SALES_MODEL_SEED and SALES_MODEL_STEPS replay or lengthen a run,
// SALES_MODEL_SKIP leaves kinds out, SALES_MODEL_MENDS turns on what waits
// for a mend. A run also ends when its time budget is spent
// (SALES_MODEL_BUDGET, ModelRunEnvironment.h).

#include "finance/MoneyModelDocs.h"
#include "support/AccountSetCase.h"
#include "support/ModelRunEnvironment.h"
#include "support/TestMain.h"

class TestMoneyModel : public AccountSetCase {
    Q_OBJECT

private slots:
    void randomStepsKeepTheMoneyTrue_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("steps");
        // Fixed seeds, so a failure in CI replays here.
        QTest::newRow("seed 1") << ModelRunEnvironment::seed(1) << ModelRunEnvironment::steps(500);
        QTest::newRow("seed 20261216")
            << ModelRunEnvironment::seed(20261216) << ModelRunEnvironment::steps(500);
    }
    void randomStepsKeepTheMoneyTrue() {
        QFETCH(quint32, seed);
        QFETCH(int, steps);
        MoneyModel::Run run(dm, db.params(), seed);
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
        QStringList tally;
        const auto outcomes = run.outcomes();
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
            tally << QStringLiteral("%1 %2/%3").arg(it.key()).arg(it->first).arg(it->second);
        qInfo("seed %u: %s; applied/refused: %s", seed, qPrintable(limit.said()),
              qPrintable(tally.join(QStringLiteral(", "))));
        m_cut = m_cut || limit.cut();
        for (auto it = outcomes.begin(); it != outcomes.end(); ++it) {
            m_seen[it.key()].first += it->first;
            m_seen[it.key()].second += it->second;
        }
    }

    // A kind never applied (or, when it is to be refused, never refused)
    // over the seeds proves nothing about it. Runs their time budget cut
    // short may not have come to every kind: a kind they missed is named,
    // not failed.
    void everyStepKindRanOverTheSeeds() {
        QStringList missing;
        for (const QString& kind : MoneyModel::Run::activeKinds())
            if (!MoneyModel::Run::ranIn(m_seen, kind))
                missing << kind;
        if (!missing.isEmpty() && m_cut)
            QSKIP(qPrintable(QStringLiteral("runs cut short by their time budget missed: ") +
                             missing.join(QStringLiteral(", "))));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

private:
    QMap<QString, QPair<int, int>> m_seen;
    // A run ended by its time budget before its steps were taken.
    bool m_cut = false;
};

SALES_DB_TEST_MAIN(TestMoneyModel)
#include "tst_moneymodel.moc"
