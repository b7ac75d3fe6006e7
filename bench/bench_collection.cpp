// Speed of the summary reports on the backend named by SALES_TEST_BACKEND,
// over the account set of BenchReports.h (a million stock lines, 100,000
// sales bills, goods receipts, receipts and payments with their bill lines):
// each mode's first page over a month (its footers follow in one aggregate,
// timed apart), grouping a month of sales by client, and the export of
// about 100,000 rows.

#include "BenchReports.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/PagedQueryModel.h"
#include "reports/Collection.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <functional>

namespace {

double millis(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

CollectionState month() {
    CollectionState state;
    state.from = QDate(2021, 6, 1);
    state.to = QDate(2021, 6, 30);
    return state;
}

// Payments and receipts settle bills line by line.
bool FillSettlements(TdmPublic& dm) {
    using BenchFigures::Exec;
    return Exec(dm, QStringLiteral("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) SELECT ID, ID, "
                                   "PayIt FROM tabPay")) &&
           Exec(dm, QStringLiteral("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt) SELECT "
                                   "ID, ID * 5, ReceiveIt FROM tabReceive")) &&
           Exec(dm, QStringLiteral("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag) "
                                   "VALUES ('901', '-1', '收入', 1)")) &&
           Exec(dm, QStringLiteral("ANALYZE"));
}

} // namespace

int main(int argc, char** argv) {
    BenchFigures::AccountSetSession opened(argc, argv);
    if (!opened.open())
        return 1;
    TdmPublic& dm = opened.dm;
    std::fprintf(stderr, "filling the account set...\n");
    if (!BenchReports::Fill(dm) || !FillSettlements(dm)) {
        std::fprintf(stderr, "filling failed\n");
        return 1;
    }
    const char* backend = opened.backend();
    for (const CollectionMode& mode : CollectionModes::all()) {
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(mode.mode);
        window.setState(month());
        bool ok = false;
        const double first = millis([&] { ok = window.RunReport(); });
        const double footers = millis([&] { window.LoadFooters(); });
        std::printf("%s: mode %2d %s: first page %.1f ms (goal < 300), footers %.1f ms, %d rows "
                    "shown, %s rows in all%s\n",
                    backend, mode.mode, qPrintable(mode.title), first, footers,
                    window.model()->rowCount(), qPrintable(window.grid()->footerText(0)),
                    ok ? "" : qPrintable(QStringLiteral(", FAILED: ") + window.lastError()));
    }
    {
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(2);
        window.setState(month());
        window.RunReport();
        const int byClient = 6; // "按客户名称汇总"
        bool ok = false;
        const double grouped = millis([&] { ok = window.cbGrpColumnChange(byClient); });
        std::printf("%s: mode 2 over a month grouped by client: %.1f ms%s (goal < 300)\n", backend,
                    grouped, ok ? "" : ", REFUSED");
    }
    {
        // About 100,000 sales lines: every line of 146 days.
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(2);
        CollectionState state;
        state.from = QDate(2021, 1, 1);
        state.to = QDate(2021, 5, 26);
        window.setState(state);
        window.RunReport();
        const QString path = opened.filePath(QStringLiteral("collection.xlsx"));
        QString error;
        bool ok = false;
        const double fetch = millis([&] { window.model()->fetchAll(); });
        const double write = millis(
            [&] { ok = GridExporter::write(*window.grid(), path, QStringLiteral("x"), &error); });
        std::printf("%s: export of %d rows of mode 2: %.1f ms (rows read %.1f ms, workbook "
                    "written %.1f ms)%s (goal < 5000 ms)\n",
                    backend, window.model()->rowCount(), fetch + write, fetch, write,
                    ok ? "" : ", FAILED");
    }
    return 0;
}
