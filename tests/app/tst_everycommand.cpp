// Every command of the main window's command table, run by a user who holds
// every right, with every window of the program registered: each reaches a
// window. A command that quietly stopped opening its window, or one whose
// window was built but never wired, fails here.

#include "app/Program.h"
#include "core/accounts/PassDlg.h"
#include "core/accounts/Rights.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/shell/CommandTable.h"
#include "core/shell/Main.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>

namespace {

using TestRows::S;

// Takes the links the program hands to the desktop, so no browser starts.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class TestEveryCommand : public AccountSetCase {
    Q_OBJECT

    UrlCatcher urls;

    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterEveryWindow();
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(S(scheme), &urls, "open");
    }

    // "菜单 > 业务功能(&T) > 收款开单...": the bar, the submenus, the caption.
    static QString pathOf(const Command& command) {
        static const QHash<CommandBar, QString> bars{{CommandBar::MainMenu, S("菜单")},
                                                     {CommandBar::ToolBar, S("大按钮")},
                                                     {CommandBar::NewToolBar, S("小工具栏")},
                                                     {CommandBar::Loose, S("单独命令")},
                                                     {CommandBar::SideBar, S("侧栏")}};
        QStringList parts{command.caption.trimmed()};
        for (int parent = command.parent; parent >= 0; parent = CommandTable::at(parent).parent)
            parts.prepend(CommandTable::at(parent).caption);
        parts.prepend(bars.value(command.bar));
        return parts.join(S(" > "));
    }

    // Runs the command as its button does (a side-bar item through its tag)
    // and tells whether it reached no window: the status line said
    // "此功能暂未提供", or a child window came up with nothing to show.
    bool reachesNoWindow(const Command& command) {
        auto* notice = main->statusBar()->findChild<QLabel*>(S("lblMessage"));
        notice->clear();
        QSet<QMdiSubWindow*> before;
        for (QMdiSubWindow* frame : main->mdiArea()->subWindowList())
            before.insert(frame);
        if (command.bar == CommandBar::SideBar)
            main->MainSdBarItemClick(command.view);
        else
            main->runCommand(command.index);
        bool empty = false;
        for (QMdiSubWindow* frame : main->mdiArea()->subWindowList())
            if (!before.contains(frame) && frame->widget() &&
                frame->widget()->windowTitle().trimmed().isEmpty())
                empty = true;
        const bool none = notice->text() == S("此功能暂未提供") || empty;
        main->CloseAllChild(true);
        return none;
    }

    void tidyUp() override {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(S(scheme));
    }

private slots:
    void everyCommandReachesAWindow() {
        showMainWindow();
        QString everyRight = Rights::build([](int, int) { return true; });
        for (const Command& command : CommandTable::all())
            if (command.hasCode() && !Rights::holds(everyRight, command.code))
                everyRight += QString::number(command.code) + QLatin1Char(',');
        // Questions (quit, initialise, save before closing) are answered No;
        // dialogs opened on the way are closed at once.
        prompt->setDefault(PromptAnswer::No);
        // (the login of a re-login or a locked screen signs the administrator
        // back in, as a locked screen waits for its user).
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* login = qobject_cast<TPassDlg*>(&dialog);
            if (!login)
                return int(QDialog::Rejected);
            login->edtUser->setText(S("admin"));
            login->edtPwd->clear();
            login->btnOk->click();
            return login->result();
        });

        QStringList reachedNone;
        for (const Command& command : CommandTable::all()) {
            if (command.kind != CommandKind::Item)
                continue;
            const Command& owner = command.twin >= 0 ? CommandTable::at(command.twin) : command;
            // A button the table gives no handler has nothing to run; one that
            // is hidden or disabled and has no code no user can run.
            if (command.bar != CommandBar::SideBar && owner.handler.isEmpty())
                continue;
            if ((command.isHidden() || command.isDisabled()) && !owner.hasCode())
                continue;
            // A re-login on the way brings the stored rights back.
            main->SetUserPower(everyRight, S("admin"));
            if (reachesNoWindow(command))
                reachedNone << pathOf(command);
            QVERIFY2(main->isVisible(), qPrintable(pathOf(command)));
        }

        // The list may be long: each line also goes to the log whole.
        for (const QString& path : reachedNone)
            qWarning("reaches no window: %s", qPrintable(path));
        QVERIFY2(reachedNone.isEmpty(),
                 qPrintable(S("reach no window:\n  ") + reachedNone.join(S("\n  "))));
    }
};

SALES_DB_TEST_MAIN(TestEveryCommand)
#include "tst_everycommand.moc"
