// Speed of the wage run on the backend named by SALES_TEST_BACKEND ("sqlite"
// or "postgresql"): 5,000 employees in 50 departments over 100,000 sales
// bills of a year, the three steps for the whole company with the seeded
// algorithm, then the sheet saved as a report; then the run again with a
// long algorithm of 49 statements over 20 items more, which changes about
// 130,000 cells of the sheet, three times, each run told by where its time
// went: before the steps, step 1, step 2, and in step 3 the sheet read, the
// statements evaluated and the changed cells written back, then the commit.
// bench_wages.sh runs it on both backends.

#include "BenchFigures.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/PublicDBUnit.h"
#include "staff/WageAlgorithmRun.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageRange.h"
#include "staff/WageSheet.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Departments = 50;
constexpr int StaffEach = 100;
constexpr int Bills = 100000;
constexpr int BillsPerInsert = 200;

TdmPublic* dm = nullptr;

QString pad(int number, int width) {
    return ZeroPad(QString::number(number), width);
}

QString manId(int i) {
    return QString(QStringLiteral("0") + pad(i / StaffEach + 1, 2) + pad(i % StaffEach + 1, 3));
}

bool fill() {
    using BenchFigures::Exec;
    TransactionGuard guard(dm->acnDB);
    bool ok = guard.begun();
    for (int d = 1; ok && d <= Departments; ++d)
        ok = Exec(
            *dm,
            QStringLiteral("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) "
                           "VALUES (?, '0', 1, ?, ?)"),
            {QString(QStringLiteral("0") + pad(d, 2)), QStringLiteral("部门%1").arg(d), StaffEach});
    for (int i = 0; ok && i < Departments * StaffEach; ++i)
        ok = Exec(*dm,
                  QStringLiteral("INSERT INTO tabMan (ManID, OrgID, ManName, TypeID) "
                                 "VALUES (?, ?, ?, ?)"),
                  {manId(i), manId(i).left(3), QStringLiteral("员工%1").arg(i), i % 7});
    const QDateTime first(QDate(2026, 1, 1), QTime(9, 0));
    for (int start = 0; ok && start < Bills; start += BillsPerInsert) {
        QStringList rows;
        QVariantList values;
        for (int id = start; id < start + BillsPerInsert; ++id) {
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            values << id + 1 << QStringLiteral("XS%1").arg(id + 1)
                   << first.addSecs(qint64(id) * 315) // spread over the year
                   << QVariant::fromValue(Money::fromUnits(qint64(id % 997 + 1) * 10000))
                   << manId(id % (Departments * StaffEach)) << (id % 5 == 0 ? 0 : 1);
        }
        ok = Exec(*dm,
                  QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, RecNum, ManID, "
                                 "FinFlag) VALUES ") +
                      rows.join(QStringLiteral(", ")),
                  values);
    }
    return ok && guard.commit() && dm->ExecSql(QStringLiteral("ANALYZE"));
}

WageRange wholeCompany() {
    WageRange range;
    range.objectId = QStringLiteral("0");
    range.start = QDate(2026, 1, 1);
    range.end = QDate(2026, 12, 31);
    range.algorithmId = QStringLiteral("598");
    return range;
}

constexpr int LongAlgorithm = 777;
constexpr int ExtraItems = 20;

// The long algorithm: each extra item from the sales, some of them again for
// the larger sellers, then the pay from them, 49 statements in all.
QStringList longAlgorithm() {
    QStringList lines;
    QStringList sum;
    for (int k = 1; k <= ExtraItems; ++k) {
        const QString item = QStringLiteral("项目%1").arg(pad(k, 2));
        lines << QStringLiteral("set %1 = ROUND(销售金额 * 0.0%2, 2) + %3")
                     .arg(item)
                     .arg(k % 9 + 1)
                     .arg(k);
        sum << item;
    }
    for (int k = 1; k <= 23; ++k)
        lines << QStringLiteral("set 项目%1 = 项目%1 + 项目%2 * 0.5 where 销售金额 > %3")
                     .arg(pad(k % ExtraItems + 1, 2), pad((k + 6) % ExtraItems + 1, 2))
                     .arg(k * 1000);
    lines << QStringLiteral("set 基本工资 = CASE WHEN 工资级别 IN ('事业部经理', '销售部经理') "
                            "THEN 8000 WHEN 工资级别 = '分部经理' THEN 6000 ELSE 4000 END");
    lines << QStringLiteral("set 销售提成 = ROUND(销售金额 * 0.05, 2)");
    lines << QStringLiteral("set 应发工资 = 基本工资 + 销售提成 + ") +
                 sum.mid(0, 10).join(QStringLiteral(" + "));
    lines << QStringLiteral("set 应发工资 = 应发工资 + ") + sum.mid(10).join(QStringLiteral(" + "));
    lines << QStringLiteral("set 预扣待发 = ROUND(应发工资 * 0.1, 2), 实发工资 = 应发工资 * 0.9");
    lines << QStringLiteral("set 签名 = 人员姓名 || ' ' || 实发工资");
    return lines;
}

bool addLongAlgorithm() {
    for (int k = 1; k <= ExtraItems; ++k)
        if (WageItems::addItem(*dm, QStringLiteral("项目%1").arg(pad(k, 2)),
                               WageFormula::ItemType::Money, QString(),
                               true) != WageItems::Outcome::Done)
            return false;
    QStringList statements;
    for (const QString& line : longAlgorithm())
        statements << WageFormula::StatementPrefix + QStringLiteral(" ") + line;
    return statements.size() == 49 && WageFormula::storeStatements(*dm, LongAlgorithm, statements);
}

// How long the sheet of every item takes to read into the program, the
// first thing step 3 does: the algorithm run with no statement.
double sheetRead = 0;
double readSheet(bool& ok) {
    QList<WageAlgorithm::Column> columns;
    for (const WageSheet::Item& item : WageSheet::items(*dm))
        columns.append({item.name, WageFormula::ItemType(qBound(0, item.type, 2))});
    WageAlgorithm::Outcome outcome;
    TransactionGuard guard(dm->acnDB);
    QElapsedTimer timer;
    timer.start();
    ok = WageAlgorithm::run(
             *dm, columns, {}, QString(), {}, [](const QString&) { return true; }, {}, outcome) &&
         ok;
    const double took = timer.nsecsElapsed() / 1e6;
    ok = guard.commit() && ok;
    return took;
}

// One run's wall time in milliseconds, split where the run's progress
// reports: each step's start, each statement evaluated, the end of step 3
// after the write-back.
struct Split {
    double total = 0;
    double before = 0; // the items and statements read, the transaction begun
    double initialise = 0;
    double sales = 0;
    double algorithm = 0; // step 3 whole
    double first = 0;     // the sheet read and the first statement evaluated
    double rest = 0;      // the other 48 statements evaluated
    double writeBack = 0; // from the last statement evaluated to the end of step 3
    double commit = 0;
};

Split timedRun(const WageRange& range, bool& ok, QStringList& failed) {
    QElapsedTimer timer;
    QList<double> starts; // per stage, when it began
    double firstStep = 0; // when the first statement was evaluated
    double lastStep = 0;  // when the last statement was evaluated
    double stageEnd = 0;  // when the last stage finished
    WageSheet::Progress progress;
    progress.start = [&](int, const QString&) { starts << timer.nsecsElapsed() / 1e6; };
    progress.step = [&](bool more) {
        const double now = timer.nsecsElapsed() / 1e6;
        if (more && firstStep == 0)
            firstStep = now;
        (more ? lastStep : stageEnd) = now;
    };
    timer.start();
    const WageSheet::RunResult result = WageSheet::run(*dm, range, progress);
    Split split;
    split.total = timer.nsecsElapsed() / 1e6;
    ok = result.ok && starts.size() == 3 && ok;
    failed = result.failed;
    if (starts.size() == 3) {
        split.before = starts[0];
        split.initialise = starts[1] - starts[0];
        split.sales = starts[2] - starts[1];
        split.algorithm = stageEnd - starts[2];
        split.first = firstStep - starts[2];
        split.rest = lastStep - firstStep;
        split.writeBack = stageEnd - lastStep;
        split.commit = split.total - stageEnd;
    }
    return split;
}

template <class Run> double median(int runs, Run run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    if (!fill()) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = session.backend();
    const WageRange range = wholeCompany();
    bool ok = true;
    const double run = median(5, [&] {
        QElapsedTimer timer;
        timer.start();
        ok = WageSheet::run(*dm, range).ok && ok;
        return timer.nsecsElapsed() / 1e6;
    });
    const qint64 rows = [] {
        DataQuery query(dm->acnDB);
        TdmPublic::ExecQuery(query, QStringLiteral("SELECT COUNT(*) FROM TabSalary"), {}, 1);
        return query.eof() ? 0 : query.int64(0);
    }();
    std::printf(
        "%s: wage run for %lld employees over %d sales bills in %.1f ms (goal < 2000 ms)%s\n",
        backend, static_cast<long long>(rows), Bills, run, ok ? "" : " FAILED");
    // Each step alone, to see where the time goes.
    const char* steps[] = {"1 (sheet filled)", "2 (sales summed)", "3 (algorithm)"};
    for (int only = 0; only < 3; ++only) {
        WageRange one = range;
        one.initialise = only == 0;
        one.salesAmount = only == 1;
        one.algorithm = only == 2;
        const double took = median(3, [&] {
            QElapsedTimer timer;
            timer.start();
            ok = WageSheet::run(*dm, one).ok && ok;
            return timer.nsecsElapsed() / 1e6;
        });
        std::printf("%s:   step %s alone %.1f ms\n", backend, steps[only], took);
    }
    const double saved = median(5, [&] {
        const qint64 report =
            WageSheet::createReport(*dm, QStringLiteral("全年"), QDate(2026, 12, 31));
        QElapsedTimer timer;
        timer.start();
        ok = report > 0 && WageSheet::saveReport(*dm, report, range) && ok;
        return timer.nsecsElapsed() / 1e6;
    });
    std::printf("%s: report of %lld lines saved in %.1f ms (goal < 500 ms)%s\n", backend,
                static_cast<long long>(rows), saved, ok ? "" : " FAILED");

    // The long algorithm, three whole runs.
    if (!addLongAlgorithm()) {
        std::fprintf(stderr, "the long algorithm could not be stored\n");
        return 1;
    }
    sheetRead = median(3, [&] { return readSheet(ok); });
    WageRange longRange = range;
    longRange.algorithmId = QString::number(LongAlgorithm);
    QStringList failed;
    std::vector<double> totals;
    for (int i = 0; i < 3; ++i) {
        const Split split = timedRun(longRange, ok, failed);
        totals.push_back(split.total);
        std::printf("%s: wage run of 49 statements for %lld employees, run %d: %.1f ms%s\n",
                    backend, static_cast<long long>(rows), i + 1, split.total,
                    ok && failed.isEmpty() ? "" : " FAILED");
        std::printf("%s:   before the steps %.1f, step 1 %.1f, step 2 %.1f, step 3 %.1f (sheet "
                    "read and first statement %.1f, the other 48 statements %.1f, write-back "
                    "%.1f), commit %.1f ms\n",
                    backend, split.before, split.initialise, split.sales, split.algorithm,
                    split.first, split.rest, split.writeBack, split.commit);
    }
    std::sort(totals.begin(), totals.end());
    std::printf("%s: wage run of 49 statements for %lld employees in %.1f ms (median of 3, goal "
                "< 1000 ms)%s\n",
                backend, static_cast<long long>(rows), totals[1],
                ok && failed.isEmpty() ? "" : " FAILED");
    std::printf("%s:   the sheet of %lld rows read alone in %.1f ms\n", backend,
                static_cast<long long>(rows), sheetRead);
    return ok ? 0 : 1;
}
