#pragma once

#include <QList>
#include <QString>

// Every command of the main window as one table: the menu bar, the two tool
// bars, the drop-down menus of the small tool bar, the commands reached only
// through their code, and the side bar groups. Menus, bars, the side bar and
// the rights dispatch are all built from it.
enum class CommandBar {
    MainMenu,   // the menu bar
    ToolBar,    // the large-button tool bar of the quick style
    NewToolBar, // the small tool bar
    Loose,      // commands that belong to no menu or bar
    SideBar,    // the side bar groups; an item's view is its tag
};

enum class CommandKind { Item, Separator, Submenu };

enum CommandFlag {
    Hidden = 1,
    Disabled = 2,
    Toggle = 4,      // a button that stays down ("显示")
    Maintenance = 8, // shown only when the data module allows maintenance
    HelpKey = 16,    // runs with F1
};

struct Command {
    int index = -1;
    CommandBar bar = CommandBar::MainMenu;
    CommandKind kind = CommandKind::Item;
    QString caption;
    int code = 0;    // rights code; 0 when the command is not guarded
    int view = 0;    // the sender's tag read by handlers that serve several commands
    QString handler; // the click handler's name; empty when the button has none
    int flags = 0;
    int parent = -1; // the enclosing submenu or side-bar group
    int twin = -1;   // large buttons: the menu command whose handler they run
    QList<int> children;

    bool isHidden() const { return flags & Hidden; }
    bool isDisabled() const { return flags & Disabled; }
    bool hasCode() const { return code != 0; }
};

namespace CommandTable {

const QList<Command>& all();
const Command& at(int index);
// The first command of the table (in window order) whose rights code is `code`.
const Command* firstWithCode(int code);
// The first command of the bar with this caption.
const Command* find(CommandBar bar, const QString& caption);
// Top-level entries of a bar, in display order.
QList<int> topLevel(CommandBar bar);

} // namespace CommandTable
