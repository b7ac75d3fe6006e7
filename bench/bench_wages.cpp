// Speed of the wage run on the backend named by SALES_TEST_BACKEND ("sqlite"
// or "postgresql"): 5,000 employees in 50 departments over 100,000 sales
// bills of a year, the three steps for the whole company with the seeded
// algorithm, then the sheet saved as a report.

#include "BenchFigures.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/PublicDBUnit.h"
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
    return ok ? 0 : 1;
}
