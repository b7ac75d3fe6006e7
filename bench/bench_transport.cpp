// Speed of the transport and expense lists on the backend named by
// SALES_TEST_BACKEND ("sqlite" or "postgresql"): "显示全部运输情况" over
// 1,000,000 transport records (first page and footer sums), and a claims
// summary over 100,000 claims. SALES_BENCH_SCALE=10 fills a tenth.

#include "BenchFigures.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/ExpenseSummaryPanel.h"
#include "finance/TranUnit.h"
#include "finance/Transport.h"
#include "support/RecordingPrompt.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

TdmPublic* dm = nullptr;

int scale() {
    // An unset, zero, negative or non-numeric value reads as 0 and gives 1. A value of 10 gives
    // 100,000 transport records and 10,000 claims.
    const int divisor = qEnvironmentVariableIntValue("SALES_BENCH_SCALE");
    return divisor > 0 ? divisor : 1;
}

bool postgres() {
    // Chooses between the PostgreSQL SQL dialect and the other one in the fill statements.
    return dm->acnDB.backend() == Backend::PostgreSQL;
}

// Rows made by the server itself: a million bound inserts would measure the driver.
bool fillTransport(int rows) {
    // Both variants number rows from 1 to rows: generate_series on PostgreSQL, a recursive CTE
    // otherwise. Unit IDs are 1 + i % 5 and stores alternate 1 and 2. Dates cycle over 2000 days
    // from 2020-01-01, with todate two days after RecDate. PayMoney runs from 0 to 99.9, for
    // example i = 1234 gives 23.4.
    const QString select =
        postgres()
            ? QStringLiteral(
                  "SELECT 'TR' || i, 1 + i % 5, 1 + i % 2, TIMESTAMP '2020-01-01' + (i % 2000) * "
                  "INTERVAL '1 day', i % 3, '收货' || (i % 100), '地址', '联系人', '电话', i % 7, "
                  "i % 3, (i % 1000) / 10.0, '货物', '', i % 2, i % 2, TIMESTAMP '2020-01-03' + "
                  "(i % 2000) * INTERVAL '1 day' FROM generate_series(1, ?) AS s(i)")
            : QStringLiteral(
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "SELECT 'TR' || i, 1 + i % 5, 1 + i % 2, date('2020-01-01', '+' || (i % 2000) "
                  "|| ' days') || ' 00:00:00', i % 3, '收货' || (i % 100), '地址', '联系人', "
                  "'电话', i % 7, i % 3, (i % 1000) / 10.0, '货物', '', i % 2, i % 2, "
                  "date('2020-01-03', '+' || (i % 2000) || ' days') || ' 00:00:00' FROM n");
    // The five transport units match the unit IDs 1 to 5 that the select produces.
    return dm->ExecSql(QStringLiteral("INSERT INTO tabTranUnit (ID, UnitNo, UnitName) VALUES "
                                      "(1, 'U1', '甲'), (2, 'U2', '乙'), (3, 'U3', '丙'), "
                                      "(4, 'U4', '丁'), (5, 'U5', '戊')")) &&
           dm->ExecSql(QStringLiteral("INSERT INTO tabTranPay (TranNo, TranUnitID, StoreID, "
                                      "RecDate, TranType, AcceptMan, GoWhere, TranMan, Tel, "
                                      "GoodNum, PayType, PayMoney, GoodDesc, Remark, FinFlag, "
                                      "isto, todate) ") +
                           select,
                       {rows}) &&
           dm->ExecSql(QStringLiteral("ANALYZE"));
}

bool fillClaims(int rows) {
    // ExpType is '00200' followed by i % 5, for example i = 7 gives '002002'. This matches one of
    // the five earning types inserted below. TranFee runs from 0 to 124.75.
    const QString select =
        postgres()
            ? QStringLiteral("SELECT 'FY-' || i, '00200' || (i % 5), i % 2, '单位' || (i % 50), "
                             "TIMESTAMP '2024-01-01' + (i % 365) * INTERVAL '1 day', '经手' || "
                             "(i % 20), '描述', (i % 500) / 4.0, i % 3, '', '', '' FROM "
                             "generate_series(1, ?) AS s(i)")
            : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < ?) SELECT 'FY-' || i, '00200' || (i % 5), i % 2, '单位' "
                             "|| (i % 50), date('2024-01-01', '+' || (i % 365) || ' days') || "
                             "' 00:00:00', '经手' || (i % 20), '描述', (i % 500) / 4.0, i % 3, "
                             "'', '', '' FROM n");
    // Any earning types with these IDs are deleted first, so inserting the same five IDs does not
    // collide with rows already in the account set.
    return dm->ExecSql(QStringLiteral("DELETE FROM tabEarningType WHERE ID LIKE '00200%'")) &&
           dm->ExecSql(QStringLiteral(
               "INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) VALUES "
               "('002000', '002', '类型0', 0, 0), ('002001', '002', '类型1', 0, 0), "
               "('002002', '002', '类型2', 0, 0), ('002003', '002', '类型3', 0, 0), "
               "('002004', '002', '类型4', 0, 0)")) &&
           dm->ExecSql(QStringLiteral("INSERT INTO tabTransport (TranBillNo, ExpType, ExpFlag, "
                                      "TranUnit, RecDate, ManName, GoodDesc, TranFee, FinFlag, "
                                      "Leader, Remark, EarningNo) ") +
                           select,
                       {rows}) &&
           dm->ExecSql(QStringLiteral("ANALYZE"));
}

double millisSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

template <class Run> double median(int runs, Run run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One run's timings in milliseconds, plus the row count the window's model held after the period
// change.
struct ListTimes {
    double whole = 0; // the window's "显示全部运输情况": first page and footers
    double page = 0;  // the first page alone
    // The footer sums computed alone with the same statement and values the window uses.
    double footer = 0;
    int rows = 0;
};

ListTimes showAll(TfrmTranUnit& window) {
    ListTimes times;
    QElapsedTimer timer;
    timer.start();
    window.SetPeriod(ListPeriod::All);
    times.whole = millisSince(timer);
    times.rows = window.model()->rowCount();

    // A separate paged model runs the window's own statement ordered by ID, which times the first
    // page apart from the window.
    PagedQueryModel model(dm->acnDB);
    timer.restart();
    model.setOrderedQuery(window.listStatement(), window.listValues(), {QStringLiteral("ID")});
    times.page = millisSince(timer);

    GridDesign design;
    design.countColumn = -1;
    // One empty column design per model column, so the ColGoodNum and ColPayMoney indexes fall
    // inside the list.
    for (int i = 0; i < window.model()->columnCount(); ++i)
        design.columns << ColumnDesign{};
    design.columns[TfrmTranUnit::ColGoodNum].field = QStringLiteral("GoodNum");
    design.columns[TfrmTranUnit::ColGoodNum].sum = true;
    design.columns[TfrmTranUnit::ColPayMoney].field = QStringLiteral("PayMoney");
    design.columns[TfrmTranUnit::ColPayMoney].sum = true;
    timer.restart();
    // Only GoodNum and PayMoney are marked for summing, so the footer figure covers these two
    // sums.
    LoadListFooters(*window.grid(), *dm, window.listStatement(), window.listValues(), design);
    times.footer = millisSince(timer);
    return times;
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession session(argc, argv);
    if (!session.open())
        return 1;
    dm = &session.dm;
    RecordingPrompt prompt;
    const int records = 1000000 / scale();
    const int claims = 100000 / scale();
    // This timer covers both fills and is printed in seconds.
    QElapsedTimer fillTimer;
    fillTimer.start();
    if (!fillTransport(records) || !fillClaims(claims)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = session.backend();
    std::printf("%s: %d transport records, %d claims (filled in %.0f s)\n", backend, records,
                claims, millisSince(fillTimer) / 1000.0);

    // The same window is reused for all five runs.
    TfrmTranUnit window;
    std::vector<ListTimes> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(showAll(window));
    // Takes the median of each field on its own. The three printed figures can therefore come from
    // different runs.
    auto pick = [&runs](double ListTimes::*field) {
        std::vector<double> values;
        for (const ListTimes& t : runs)
            values.push_back(t.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("%s: \"显示全部运输情况\" first page (%d rows) %.1f ms (goal < 100 ms)\n", backend,
                runs.back().rows, pick(&ListTimes::page));
    std::printf("%s: footer sums over %d records %.1f ms (goal < 1000 ms)\n", backend, records,
                pick(&ListTimes::footer));
    std::printf("%s: the whole period change (page, footers, check) %.1f ms\n", backend,
                pick(&ListTimes::whole));

    TfrmTransport claimsList;
    // The list is loaded once before timing, so the medians cover only Summarise.
    claimsList.SetPeriod(ListPeriod::All);
    const double summary = median(5, [&claimsList] {
        QElapsedTimer timer;
        timer.start();
        claimsList.Summarise(TfrmTransport::Summary::Type);
        return millisSince(timer);
    });
    std::printf("%s: claims summary by type over %d claims (%d rows) %.1f ms (goal < 500 ms)\n",
                backend, claims, int(claimsList.summaryPanel()->rows().size()), summary);
    return 0;
}
