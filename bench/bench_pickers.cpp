// Speed of the product drop-down over a million products on the backend named
// by SALES_TEST_BACKEND ("sqlite" or "postgresql"): opening it (the grid's
// first page), narrowing it as the user types a number, a name or pinyin
// initials, and reading a page deep in the list and the last pages as the grid
// scrolls. Goals: the first opening under 100 ms, a typed key and a page
// anywhere in the list under 20 ms.

#include "core/pickers/ProductPickers.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/PagedQueryModel.h"
#include "support/RecordingPrompt.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

constexpr int Products = 1000000;

DropDownEdit* edit = nullptr;
TfmPopupTree* picker = nullptr;

// One statement on both backends: a counting CTE feeds the insert.
bool fillProducts(TdmPublic& dm) {
    return dm.ExecSql(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO tabProduct (ID, ProductNO, ProductName, BarCode, TypeID, specs, CUnit, "
            "SellPrice, CostPrice) "
            "SELECT i, 'P' || CAST(1000000 + i AS VARCHAR(20)), '商品' || CAST(i AS VARCHAR(20)), "
            "'SP' || CAST(i AS VARCHAR(20)), '1', '', '个', (i % 1000) * 0.1, (i % 1000) * 0.05 "
            "FROM n"),
        {Products});
}

void BM_OpenProductDropDown(benchmark::State& state) {
    for (auto _ : state) {
        edit->showPopup(); // the owner loads the grid as it opens
        QCoreApplication::processEvents();
        edit->hidePopup();
    }
    state.counters["rows shown"] = picker->loadedRows();
}
BENCHMARK(BM_OpenProductDropDown)->Unit(benchmark::kMillisecond);

void typeAhead(benchmark::State& state, const QString& text) {
    edit->showPopup();
    for (auto _ : state) {
        picker->search(text);
        benchmark::DoNotOptimize(picker->currentRow());
    }
    edit->hidePopup();
    if (picker->loadedRows() == 0)
        state.SkipWithError("nothing found");
}
void BM_TypeAhead_Number(benchmark::State& state) {
    typeAhead(state, QStringLiteral("P1099"));
}
void BM_TypeAhead_Name(benchmark::State& state) {
    typeAhead(state, QStringLiteral("商品9999"));
}
void BM_TypeAhead_Pinyin(benchmark::State& state) {
    typeAhead(state, QStringLiteral("sp777"));
}
BENCHMARK(BM_TypeAhead_Number)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAhead_Name)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAhead_Pinyin)->Unit(benchmark::kMillisecond);

// Pages are read by key, so a page far down costs what the second one does:
// the grid is scrolled down to `startRow` first (every page before it read as
// a user scrolling there would), then each step reads one page. Answers the
// model for the caller's checks; the popup is closed again by the caller.
PagedQueryModel* readPagesFrom(benchmark::State& state, int startRow) {
    edit->showPopup();
    PagedQueryModel* model = picker->model();
    while (model->rowCount() < startRow && model->canFetchMore())
        model->fetchMore();
    for (auto _ : state) {
        if (!model->canFetchMore()) {
            state.SkipWithError("list ended");
            break;
        }
        model->fetchMore();
    }
    state.counters["rows read"] = model->rowCount();
    return model;
}

constexpr int DeepRow = 20000;
void BM_DeepPage(benchmark::State& state) {
    readPagesFrom(state, DeepRow);
    edit->hidePopup();
}
BENCHMARK(BM_DeepPage)->Unit(benchmark::kMillisecond)->Iterations(50);

// The end of the list: the last ten pages, the last one included.
constexpr int LastPages = 10;
void BM_LastPages(benchmark::State& state) {
    const PagedQueryModel* model =
        readPagesFrom(state, Products - LastPages * picker->model()->pageSize());
    if (model->canFetchMore() || model->rowCount() != Products)
        state.SkipWithError("the last page was not reached");
    edit->hidePopup();
}
BENCHMARK(BM_LastPages)->Unit(benchmark::kMillisecond)->Iterations(LastPages);

class FigureReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> millis;
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                millis[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(reports);
    }
};

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform's notes on popups would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QTemporaryDir home;
    qputenv("SALES_HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TdmPublic module;
    TestDatabase database;
    QString error;
    if (!database.openWithSchema(module, &error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    RecordingPrompt prompt;
    std::fprintf(stderr, "filling %d products...\n", Products);
    // ANALYZE: the planner's figures of a table in use (the product import
    // gathers them as it ends), not those of an empty one.
    if (!fillProducts(module) || !module.ExecSql(QStringLiteral("ANALYZE tabProduct"))) {
        std::fprintf(stderr, "filling failed: %s\n", qPrintable(module.qryCom1.lastErrorText()));
        return 1;
    }
    DropDownEdit productEdit;
    TfmPopupTree products;
    edit = &productEdit;
    picker = &products;
    productEdit.setPicker(&products);
    QObject::connect(&productEdit, &DropDownEdit::popupOpening, &products,
                     [&products] { products.LoadProducts(false, false); });
    productEdit.show();

    // The first opening, cold, as a user meets it.
    QElapsedTimer first;
    first.start();
    productEdit.showPopup();
    QCoreApplication::processEvents();
    const double firstOpen = first.nsecsElapsed() / 1e6;
    productEdit.hidePopup();

    const char* backend = module.acnDB.backend() == Backend::PostgreSQL ? "postgresql" : "sqlite";
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%s: product drop-down over %d products: first opening %.1f ms (goal < 100 ms), "
                "opening %.1f ms\n",
                backend, Products, firstOpen, reporter.millis["BM_OpenProductDropDown"]);
    std::printf("%s: type-ahead by number %.1f ms, by name %.1f ms, by pinyin initials %.1f ms "
                "(goal < 20 ms)\n",
                backend, reporter.millis["BM_TypeAhead_Number"],
                reporter.millis["BM_TypeAhead_Name"], reporter.millis["BM_TypeAhead_Pinyin"]);
    std::printf("%s: a page past row %d %.1f ms (goal < 20 ms)\n", backend, DeepRow,
                reporter.millis["BM_DeepPage"]);
    std::printf("%s: the last %d pages of %d products, the last one included, %.1f ms a page "
                "(goal < 20 ms)\n",
                backend, LastPages, Products, reporter.millis["BM_LastPages"]);
    return prompt.requests().isEmpty() ? 0 : 1;
}
