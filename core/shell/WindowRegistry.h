#pragma once

#include <QMetaObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class TfrmMain;

// How the main window opens the window of a command.
enum class OpenPattern {
    SingleInstance,  // one child of the class; a second run brings it to the front
    PerView,         // one child per class and view number
    Modal,           // created, set up, shown modally and freed
    ModalRemembered, // as Modal, and its getter returns it while it is shown
};

// Which arguments the window's set-up operation receives.
enum class SetUpArgs {
    None,
    View,               // (int view)
    ViewMinusOne,       // (int view - 1)
    IncomeKind,         // (int 1 - view): view 0 is income (kind 1), view 1 expense (kind 0)
    Zero,               // (int 0)
    ViewWithoutFilter,  // (int view, QString filter) with an empty filter
    ExpenseClaimRights, // (bool holds 111, bool holds 112)
};

enum class SetUpWhen { OnCreate, Always };

// One line of the main window's open-handler table: the command handler, the
// window class it opens and how.
struct OpenRule {
    QString handler;
    QString windowClass;
    OpenPattern pattern = OpenPattern::SingleInstance;
    QString setUp; // name of the window's invokable set-up operation; empty for none
    SetUpArgs args = SetUpArgs::None;
    SetUpWhen when = SetUpWhen::OnCreate;
    // A step this command takes once, on a window it has just created (before
    // the set-up operation): an invokable operation of the window taking the
    // text argument, e.g. HidePage("推荐表(&F3)"). Empty for none.
    QString createStep;
    QString createArg;
};

namespace OpenRules {
// The rule of a command handler, if the handler opens a window.
std::optional<OpenRule> forHandler(const QString& handler);
// The rule that opens a window class (its first handler).
std::optional<OpenRule> forClass(const QString& windowClass);
} // namespace OpenRules

// The one place where the windows of later subsystems make themselves known.
// Wiring a window is one line in its folder's registration function, e.g.
//     WindowRegistry::add<TfrmSaleBill>();
// The class name must be the one the open-handler table names.
//
// What the main window does with a registered window, in this order:
//  1. Creates it through the factory: MDI children without a parent (the main
//     window adopts them), modal dialogs with the main window as parent. The
//     constructor builds the window; it must not rely on the main window yet.
//  2. Remembers it, so its getter (TfrmMain::GetSaleBill, Get<T>()) answers.
//  3. Calls Q_INVOKABLE void FormCreate() when the window offers one: the
//     window's own set-up that needs the program around it (frmMain's rights
//     through HasPower, getters of other windows, CurAcct, display formats).
//     Called once per window, never on a window brought to the front.
//  4. Runs the command's creation step when its rule names one (createStep
//     with createArg, e.g. HidePage("推荐表(&F3)") for the staff window opened
//     from its command). A window offering Q_INVOKABLE void HidePage(const
//     QString&) decides itself; otherwise the main window hides the tab of
//     that caption in the window's tab widgets.
//  5. Calls the rule's set-up operation (setUp with its arguments), on creation
//     or, for SetUpWhen::Always, also on a window brought to the front.
//  6. MDI child: framed, added to the window list, shown and activated.
//     Modal dialog: shown through ModalRunner::exec, then deleted by the main
//     window (once; a WA_DeleteOnClose the dialog sets is ignored).
// Set-up operations and steps are invoked by name and must be Q_INVOKABLE (or
// slots); int, bool and text arguments are converted to the declared types.
//
// Closing: a window asks its own close question (unsaved changes) in its
// closeEvent and ignores the event to stay open. The main window closes its
// children through close() when the program exits, on re-login, after user
// management, before a restore and for "关闭全部子窗口...", so the question is
// asked exactly once; a child that stays open stops the exit, the re-login and
// the restore.
namespace WindowRegistry {

using Factory = std::function<QWidget*(QWidget* parent)>;
// Commands whose work is more than opening one window.
using Handler = std::function<void(TfrmMain& main, int view)>;

void add(const QString& windowClass, Factory factory);
template <class Window> void add() {
    add(QString::fromLatin1(Window::staticMetaObject.className()),
        [](QWidget* parent) -> QWidget* { return new Window(parent); });
}
template <class Window> void add(Factory factory) {
    add(QString::fromLatin1(Window::staticMetaObject.className()), std::move(factory));
}
void addHandler(const QString& handler, Handler run);

void remove(const QString& windowClass);
void removeHandler(const QString& handler);

bool has(const QString& windowClass);
QWidget* create(const QString& windowClass, QWidget* parent);
const Handler* handler(const QString& name);

} // namespace WindowRegistry
