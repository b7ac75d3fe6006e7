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
// The class name must be the one the open-handler table names. MDI children
// are created without a parent (the main window adopts them); modal dialogs
// receive the main window as parent. Set-up operations named by the table
// are invoked by name and must be Q_INVOKABLE (or slots) on the window.
// A window that wants its close question asked before the program exits
// offers Q_INVOKABLE bool FormCloseQuery().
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
