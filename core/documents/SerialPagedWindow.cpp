/*
 * Connects the pager to the document controller and adds the prior and next commands, keeping
 * their enabled state in step with the controller.
 */
#include "core/documents/SerialPagedWindow.h"

#include <QAction>

SerialPagedWindow::SerialPagedWindow(TdmPublic& dm, PagingSource source, QWidget* parent)
    : DocumentWindow(dm, parent), m_pager(dm, std::move(source)) {
    // This is the loader the controller calls to page. The status switches to browsing only after
    // the found key's document has been shown.
    controller().setPagingLoader([this](int direction) {
        const std::optional<qint64> key = m_pager.step(direction);
        if (!key || !loadByKey(*key))
            return false;
        setStatusText(BrowsingStatus);
        return true;
    });
}

bool SerialPagedWindow::StepBill(int direction) {
    // The controls are read first so the save question sees the typed edits. Both paging buttons
    // are refreshed whatever the outcome.
    readControls();
    const bool found = controller().showPriorNext(direction);
    updateCommands();
    return found;
}

void SerialPagedWindow::addPagingCommands() {
    addCommand(QStringLiteral("tbPrior"), QStringLiteral("向前"), QStringLiteral("向前(F3)"),
               QKeySequence(Qt::Key_F3), CommandUse::Always, [this] { StepBill(-1); });
    addCommand(QStringLiteral("tbNext"), QStringLiteral("向后"), QStringLiteral("向后(F4)"),
               QKeySequence(Qt::Key_F4), CommandUse::Always, [this] { StepBill(1); });
}

void SerialPagedWindow::updateCommands() {
    DocumentWindow::updateCommands();
    // A window that never called addPagingCommands has no such commands, and this step is then
    // skipped.
    if (QAction* prior = command(QStringLiteral("tbPrior")))
        prior->setEnabled(controller().canPrior());
    if (QAction* next = command(QStringLiteral("tbNext")))
        next->setEnabled(controller().canNext());
}
