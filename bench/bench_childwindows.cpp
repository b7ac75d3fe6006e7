// Opening and closing child windows must leave nothing behind: no window-list
// entry and no memory beyond noise. Prints the list size and the growth of the
// resident set over rounds of 200 windows.
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

class SummaryWindow : public QWidget {
    Q_OBJECT
public:
    Q_INVOKABLE void SetMode(int mode) { setWindowTitle(QStringLiteral("汇总信息 %1").arg(mode)); }
};

long heapKb() {
    return long(mallinfo2().uordblks / 1024);
}

long residentKb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

void openAndClose(TfrmMain& main, int windows) {
    for (int i = 0; i < windows; ++i) {
        // One per view: every view number is a window of its own.
        main.OpenHandler(QStringLiteral("naDuctClick"), i);
    }
    for (QMdiSubWindow* frame : main.mdiArea()->subWindowList())
        frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenCloseChildWindows(benchmark::State& state) {
    WindowRegistry::add(QStringLiteral("TfrmCollection"),
                        [](QWidget*) -> QWidget* { return new SummaryWindow; });
    TfrmMain main;
    main.show();
    openAndClose(main, 200); // warm-up: first-use allocations are not growth
    const long before = residentKb();
    const long heapBefore = heapKb();
    for (auto _ : state)
        openAndClose(main, 200);
    state.counters["list_entries"] = main.Children().count();
    state.counters["frames_left"] = double(main.mdiArea()->subWindowList().size());
    state.counters["rss_growth_kb"] = double(residentKb() - before);
    state.counters["heap_growth_kb"] = double(heapKb() - heapBefore);
    WindowRegistry::remove(QStringLiteral("TfrmCollection"));
}
BENCHMARK(BM_OpenCloseChildWindows)->Arg(0)->Iterations(5);
BENCHMARK(BM_OpenCloseChildWindows)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_childwindows.moc"
