// Speed of the staff window on the backend named by SALES_TEST_BACKEND
// ("sqlite" or "postgresql") over 500 organisations and 50,000 staff: page
// "组织数据编辑" shown, the largest department's staff expanded, the prefix
// query "0" on page "组织信息查询", and a person added through the window.

#include "BenchFigures.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "staff/Manager.h"
#include "staff/StaffQueryPage.h"
#include "support/RecordingPrompt.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Ten departments of 49 groups each, and one department of 999 staff (as
// many as its three-digit codes hold); the groups hold 100 staff each.
constexpr int Departments = 10;
constexpr int GroupsEach = 49;
constexpr int StaffPerGroup = 100;
constexpr int LargeDepartmentStaff = 999;
// Department codes are "0" followed by two digits, so the ten departments run from "001" to "010"
// and "011" is the eleventh child of the root "0".
const QString LargeDepartment = QStringLiteral("011");

TdmPublic* dm = nullptr;

// Builds code parts from a number. The width is the digit count of one level of the org or staff
// code, such as 2 for a department or group and 3 for a person.
QString pad(int number, int width) {
    return ZeroPad(QString::number(number), width);
}

// The last argument is stored as ChdNum. Callers pass the number of children the node is about to
// get: 49 groups, 100 staff or 999 staff. The ExecSql result is returned so callers can chain it
// into their ok flag.
bool insertOrg(const QString& code, const QString& parent, int grade, int counter) {
    return dm->ExecSql(QStringLiteral("INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, "
                                      "MangerID, State, Remark, ChdNum) VALUES (?, ?, ?, ?, ' ', "
                                      "'', ' ', ?)"),
                       {code, parent, grade, QString(QStringLiteral("部门") + code), counter});
}

// The index i is the running staff count. It gives the name suffix and alternates Sex with i % 2,
// so staff 0 gets 0 and staff 1 gets 1.
bool insertMan(const QString& code, const QString& org, int i) {
    return dm->ExecSql(QStringLiteral("INSERT INTO tabMan (ManID, OrgID, ManName, Age, Sex, Learn, "
                                      "CardNo, Address, ZIP, Tel, Remark, TypeID) VALUES (?, ?, ?, "
                                      "30, ?, 1, ' ', ' ', ' ', ' ', ' ', 1)"),
                       {code, org, QStringLiteral("员工%1").arg(i), i % 2});
}

// Every insert runs inside one transaction. Each loop condition tests ok, so the first failed
// insert stops all further inserts and the function returns false. Traced through, it counts 10 +
// 10×49 + 1 = 501 organisations and 10×49×100 + 999 = 49,999 staff.
bool fill(int* orgs, int* staff) {
    TransactionGuard guard(dm->acnDB);
    // The root gets ChdNum 11: the ten departments plus the large one inserted after the loop.
    bool ok = guard.begun() && dm->ExecSql(QStringLiteral("UPDATE tabOrg SET ChdNum = 11 WHERE "
                                                          "OrgID = '0'"));
    *orgs = 0;
    *staff = 0;
    for (int d = 1; ok && d <= Departments; ++d) {
        const QString department = QStringLiteral("0") + pad(d, 2);
        ok = insertOrg(department, QStringLiteral("0"), 1, GroupsEach);
        ++*orgs;
        for (int g = 1; ok && g <= GroupsEach; ++g) {
            const QString group = department + pad(g, 2);
            ok = insertOrg(group, department, 2, StaffPerGroup);
            ++*orgs;
            // The staff counter advances in the loop header, after the insert. So the first person
            // is passed index 0 and the running count continues across groups.
            for (int m = 1; ok && m <= StaffPerGroup; ++m, ++*staff)
                ok = insertMan(group + pad(m, 3), group, *staff);
        }
    }
    ok = ok && insertOrg(LargeDepartment, QStringLiteral("0"), 1, LargeDepartmentStaff);
    ++*orgs;
    for (int m = 1; ok && m <= LargeDepartmentStaff; ++m, ++*staff)
        ok = insertMan(LargeDepartment + pad(m, 3), LargeDepartment, *staff);
    // ANALYZE runs only after a successful commit, so the planner statistics include the new rows
    // before anything is timed.
    return ok && guard.commit() && dm->ExecSql(QStringLiteral("ANALYZE"));
}

double millisSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// The median of a few runs of `run`, each on a window of its own.
template <class Run> double median(int runs, Run run) {
    // Sorts the run times and takes the middle one: index 2 of 5, or index 1 of 3. For an even
    // count this picks the upper of the two middle values.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double showTreePage() {
    // The timer starts before the window is built. Construction, SetPage, show and one event pass
    // are therefore all counted.
    QElapsedTimer timer;
    timer.start();
    TfrmManager window;
    window.SetPage(0);
    window.show();
    QCoreApplication::processEvents();
    return millisSince(timer);
}

double expandLargeDepartment(int* shown) {
    TfrmManager window;
    window.SetPage(0);
    QTreeWidgetItem* department = window.FindOrgNode(LargeDepartment);
    // The timer starts only after the window is built and the node is found, so only the expansion
    // itself is measured.
    QElapsedTimer timer;
    timer.start();
    department->setExpanded(true);
    const double took = millisSince(timer);
    *shown = department->childCount();
    return took;
}

double prefixQuery(int* rows) {
    TfrmManager window;
    window.SetPage(1);
    StaffQueryPage* page = window.queryPage();
    page->edtID->setText(QStringLiteral("0"));
    // The prefix text is set before timing starts, and the row count is read after it stops. Only
    // ListByNumber is measured.
    QElapsedTimer timer;
    timer.start();
    page->ListByNumber();
    const double took = millisSince(timer);
    *rows = page->dxdbgPerson->model()->rowCount();
    return took;
}

void BM_AddPerson(benchmark::State& state) {
    // Prompts raised during the runs are recorded. The "said" counter reports how many texts were
    // recorded over all iterations.
    RecordingPrompt prompt;
    // One window serves every iteration, so all 50 additions go into the same selected group.
    TfrmManager window;
    window.SetPage(0);
    // A group with room for the runs' new staff.
    window.SelectOrganisation(QStringLiteral("00101"));
    for (auto _ : state)
        window.N1Click(5);
    state.counters["said"] = double(prompt.texts().size());
}
BENCHMARK(BM_AddPerson)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    int orgs = 0;
    int staff = 0;
    if (!fill(&orgs, &staff)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = session.backend();
    std::printf("%s: %d organisations, %d staff\n", backend, orgs, staff);
    // The goals are only printed next to the figures; nothing checks them, and main returns 0
    // after any timing.
    std::printf("%s: page 0 shown in %.1f ms (goal < 300 ms)\n", backend, median(5, showTreePage));
    int shown = 0;
    const double expanded = median(5, [&shown] { return expandLargeDepartment(&shown); });
    std::printf("%s: a department of %d staff expanded in %.1f ms (goal < 100 ms)\n", backend,
                shown, expanded);
    int rows = 0;
    const double queried = median(5, [&rows] { return prefixQuery(&rows); });
    std::printf("%s: prefix query \"0\" first page (%d rows read) in %.1f ms (goal < 100 ms)\n",
                backend, rows, queried);
    BenchFigures::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("%s: a person added in %.2f ms (goal < 50 ms)\n", backend,
                reporter.figure("BM_AddPerson") / 1000.0);
    benchmark::Shutdown();
    return 0;
}
