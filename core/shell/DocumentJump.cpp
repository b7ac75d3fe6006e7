/*
 * Opens the window behind a document and hands it that document. checkRight gates a feature by its
 * rights code. openDocument runs the main window's named open handler, takes the window from the
 * active-child or remembered getter, then calls the window's load operation by name.
 */
#include "core/shell/DocumentJump.h"

#include "core/platform/Prompt.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/Main.h"

namespace DocumentJump {

bool checkRight(int right) {
    // A right of 0 or below needs no check; with no main window, every positive right is refused.
    if (right <= 0 || (frmMain && frmMain->HasPower(right)))
        return true;
    Prompt::information(QStringLiteral("您没有被授权使用该功能！"));
    return false;
}

QWidget* openDocument(const QString& handler, int view, const char* windowClass, bool activeGetter,
                      DocumentLoad load, const QString& argument) {
    if (!frmMain)
        return nullptr;
    frmMain->OpenHandler(handler, view);
    QWidget* window =
        activeGetter ? frmMain->activeOf(windowClass) : frmMain->remembered(windowClass);
    if (!window)
        return nullptr;
    switch (load) {
    case DocumentLoad::ById:
        ChildWindows::invoke(window, QStringLiteral("LoadBillByID"), {argument});
        break;
    case DocumentLoad::ByNo:
        ChildWindows::invoke(window, QStringLiteral("LoadBillByNo"), {argument});
        break;
    case DocumentLoad::ShowBill:
        window->setProperty("ShowBillID", argument);
        ChildWindows::invoke(window, QStringLiteral("ShowCurrentBill"), {});
        break;
    }
    return window;
}

} // namespace DocumentJump
