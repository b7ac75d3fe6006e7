// The commands the main window carries out itself.
#include "core/platform/AppFolder.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/shell/HelpWindow.h"
#include "core/shell/Main.h"
#include "core/shell/MainAbout.h"
#include "core/shell/MainServices.h"
#include "core/shell/SetDot.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

// Finds the row whose first column equals view and returns its right, journal and page. For
// example, view 13 gives right 502, journal 3 and page 3, while view 3 opens the same journal at
// page 2. A view missing from the table gives nullopt.
std::optional<QueryJump> QueryJumpFor(int view) {
    // view: right, journal view, filter page
    static const int table[][4] = {
        {3, 502, 3, 2},      {13, 502, 3, 3},     {4, 505, 4, 0},      {14, 505, 4, 1},
        {5, 514, 5, 4},      {6, 513, 6, 5},      {50, 508, 50, 6},    {61, 508, 50, 7},
        {51, 511, 51, 18},   {52, 512, 52, 19},   {53, 509, 53, 8},    {54, 510, 54, 9},
        {100, 501, 100, 10}, {104, 501, 100, 11}, {101, 503, 101, 14}, {105, 503, 101, 15},
        {102, 504, 102, 12}, {106, 504, 102, 13}, {103, 507, 103, 16}, {107, 507, 103, 17},
    };
    // A plain linear scan in which the first matching row wins; the table is small and fixed.
    for (const auto& row : table)
        if (row[0] == view)
            return QueryJump{row[1], row[2], row[3]};
    return std::nullopt;
}

// Binds each command name, converted from Latin-1, to a lambda that captures this. The commands
// that need the sender receive it whole or take only its view.
void TfrmMain::registerCoreHandlers() {
    auto on = [this](const char* name, CoreHandler handler) {
        m_handlers.insert(QString::fromLatin1(name), std::move(handler));
    };
    on("noDataInitClick", [this](const Command& sender) { noDataInitClick(sender); });
    on("noDataRepairClick", [this](const Command&) { MainServices::shrinkData(this); });
    on("noRelogInClick", [this](const Command&) {
        // A document that is not to be closed keeps its user logged in.
        if (CloseAllChild(true))
            UserLogin(1);
    });
    // The result of CloseAllChild is ignored, so the login in mode 2 always follows, whatever
    // windows stay open.
    on("noLockWinClick", [this](const Command&) {
        CloseAllChild(false);
        UserLogin(2);
    });
    on("noUserMangerClick", [this](const Command&) { noUserMangerClick(); });
    on("nlSetDotClick", [this](const Command&) { nlSetDotClick(); });
    on("nlhelpClick", [this](const Command&) { nlhelpClick(); });
    on("nhAboutClick", [this](const Command&) { nhAboutClick(); });
    on("mnuToWebClick", [this](const Command& sender) { mnuToWebClick(sender.view); });
    on("nwhTileClick", [this](const Command& sender) { nwhTileClick(sender.view); });
    // The dock follows the checked state of the new toolbar's "显示" action, read at the moment of
    // the click.
    on("tbShowSideClick", [this](const Command&) {
        m_sideDock->setVisible(
            commandAction(CommandBar::NewToolBar, QStringLiteral("显示"))->isChecked());
    });
    on("tbPriorClick", [this](const Command& sender) { m_children->step(sender.view); });
    on("actExitExecute", [this](const Command&) { close(); });
    // Registered with an empty body, so the name still resolves to a handler that does nothing.
    on("dxBarListWindowsClick", [](const Command&) {});
    on("nlStorageClick", [this](const Command& sender) { nlStorageClick(sender); });
    // The bank command shares the storage path; both open OpenDBTab at the sender's view.
    on("nlBankClick", [this](const Command& sender) { nlStorageClick(sender); });
    on("dxbsComeInClick", [this](const Command& sender) { dxbsComeInClick(sender.view); });
    on("ntipAllClick", [this](const Command& sender) { ShowPrompt(sender.view); });
}

void TfrmMain::noDataInitClick(const Command& sender) {
    // A menu item that is hidden marks a missing right. An index with no action gives null, and
    // the check is then skipped.
    if (QAction* item = m_actions.value(sender.index); item && !item->isVisible()) {
        ShowNoPower();
        return;
    }
    // The sender's view picks the operation: 0 initialises, 1 backs up, 2 restores, 3 changes the
    // password; any other value does nothing.
    switch (sender.view) {
    case 0:
        MainServices::initialiseData(this);
        break;
    case 1:
        MainServices::backupData(this);
        break;
    case 2:
        // A restore replaces every account and right with the backup's: only a
        // user who may manage users may do it.
        if (!HasPower(110)) {
            ShowNoPower();
            return;
        }
        // Restore receives the closing of all child windows as a callback, so it decides when the
        // windows close and can stop if closing fails.
        MainServices::restoreData(this, [this] { return CloseAllChild(true); });
        break;
    case 3:
        MainServices::changePassword(this);
        break;
    default:
        break;
    }
}

void TfrmMain::noUserMangerClick() {
    MainServices::userSetup(this);
    // Rights are reloaded before the children close, so windows opened afterwards use the new
    // rights; the wait cursor covers both steps.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReloadUserPower();
    CloseAllChild(true);
    QApplication::restoreOverrideCursor();
}

void TfrmMain::nlSetDotClick() {
    TfrmSetDot dialog(this);
    // Formats are reloaded only when the dialog was accepted; Close leaves them unchanged.
    if (ModalRunner::exec(dialog) == QDialog::Accepted)
        LoadDisplayFormats();
}

void TfrmMain::nlhelpClick() {
    const QUrl page = QUrl::fromLocalFile(AppFolder() + QStringLiteral("KivomarWWW/help.htm"));
    if (QDesktopServices::openUrl(page))
        return;
    // No launcher on this desktop: the program shows its help itself, in one window.
    if (!m_help) {
        m_help = new HelpWindow(page, this);
        // The window deletes itself when closed; a later click finds m_help and shows it again, or
        // builds a new one.
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void TfrmMain::nhAboutClick() {
    TAboutBox box(this);
    ModalRunner::exec(box);
}

void TfrmMain::mnuToWebClick(int view) {
    // View 1 opens the feedback mail address; any other view opens the web site.
    QDesktopServices::openUrl(view == 1 ? Supplier::feedbackMail() : Supplier::webSite());
}

void TfrmMain::nwhTileClick(int view) {
    const QList<QMdiSubWindow*> frames = m_mdi->subWindowList();
    // View 3 closes all children, 2 cascades them, 0 stacks the visible ones in horizontal bands,
    // and any other value sets them side by side in columns.
    if (view == 3) {
        CloseAllChild(true);
    } else if (view == 2) {
        m_mdi->cascadeSubWindows();
    } else {
        QList<QMdiSubWindow*> shown;
        // Minimized and hidden frames are left out, so only the visible windows share the
        // viewport.
        for (QMdiSubWindow* frame : frames)
            if (!frame->isMinimized() && !frame->isHidden())
                shown << frame;
        const QRect area = m_mdi->viewport()->rect();
        const int n = int(shown.size());
        for (int i = 0; i < n; ++i) {
            shown[i]->showNormal();
            if (view == 0) // horizontal: one band above the other
                shown[i]->setGeometry(0, area.height() * i / n, area.width(), area.height() / n);
            else
                shown[i]->setGeometry(area.width() * i / n, 0, area.width() / n, area.height());
        }
    }
    // In navigation style, every frame is raised after the layout change.
    if (m_style == NavigationStyle)
        for (QMdiSubWindow* frame : m_mdi->subWindowList())
            frame->raise();
}

void TfrmMain::nlStorageClick(const Command& sender) {
    // The operation log answers no right while its menu item is hidden.
    if (sender.view == 30) {
        QAction* log = commandAction(CommandBar::MainMenu, QStringLiteral("查阅操作日志..."));
        if (log && !log->isVisible()) {
            ShowNoPower();
            return;
        }
    }
    OpenDBTab(sender.view);
}

void TfrmMain::dxbsComeInClick(int view) {
    const std::optional<QueryJump> jump = QueryJumpFor(view);
    // A view with no jump does nothing, with no message.
    if (!jump)
        return;
    if (!HasPower(jump->right)) {
        Prompt::information(QStringLiteral("您没有被授权使用该功能！"));
        return;
    }
    // If the journal window cannot be opened, no query page is shown.
    if (QWidget* list = OpenDBTab(jump->journal))
        ChildWindows::invoke(list, QStringLiteral("ShowQuery"), {jump->page});
}
