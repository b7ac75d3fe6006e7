#include "core/widgets/BusyWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <memory>

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

void RunWhileBusy(const std::function<void()>& work) {
    WaitCursor wait;
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create(work));
    // Queued to this thread: the loop quits only once it runs, however quick the work.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
}
