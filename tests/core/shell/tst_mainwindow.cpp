/*
 * Tests the main window's command handling, window management and display styles. `init` builds a
 * fresh `TfrmMain` for each test, and `cleanup` tears it down. Tests grant rights with
 * `SetUserPower` and then run commands by caption, by code, through the built menus and bars,
 * through side-bar items or through home-page links. Child windows are `ProbeWindow` or
 * `ProbeDialog` objects registered in `WindowRegistry` under window class names; they record each
 * set-up call made on them. Refusals and questions are captured by `RecordingPrompt`, modal
 * dialogs are answered by a `ModalRunner` interceptor, and URL opens are captured by
 * `QDesktopServices` handlers, so nothing external is launched.
 */
#include "core/accounts/Rights.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Session.h"
#include "core/shell/HomePage.h"
#include "core/shell/Main.h"
#include "core/shell/MainAbout.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The exact text the prompt records when a command is refused for a missing right. Tests compare
// `prompt->texts()` against a one-element list of it, so a wording change in the window must be
// mirrored here.
const QString NoPower = QStringLiteral("您没有被授权使用该功能！");

// Records the set-up operations the main window calls on a child window.
class ProbeWindow : public QWidget {
    Q_OBJECT
public:
    // The two tabs must exist before the window is handed to the main window:
    // `newWindowSetsItselfUpAfterCreation` checks that the staff command's creation step hides the
    // second one.
    explicit ProbeWindow(QWidget* parent = nullptr) : QWidget(parent) {
        resize(320, 200);
        pages = new QTabWidget(this);
        pages->addTab(new QWidget, QStringLiteral("人员(&F1)"));
        pages->addTab(new QWidget, QStringLiteral("推荐表(&F3)"));
    }
    // Each set-up method appends one line of the form "Name args". Tests compare the whole list,
    // so both the order and the number of calls matter; `FormCreate` adds nothing here.
    QStringList calls;
    // Owned by this window through the Qt parent, so it is deleted with the probe.
    QTabWidget* pages = nullptr;
    // The document-like close question: asked in closeEvent, refusing keeps it open.
    bool refuseClose = false;
    // Counts every `closeEvent`, whether refused or not, so tests can tell whether a close
    // question was asked at all.
    int closeQuestions = 0;
    int formCreates = 0;
    // Stays -1 until `FormCreate` runs; a value of 0 proves that `FormCreate` came before any
    // set-up call.
    int callsBeforeFormCreate = -1;
    bool rememberedAtFormCreate = false;

    // `Q_INVOKABLE`, like the set-up methods, so the main window can call it by name through the
    // meta-object system. `rememberedAtFormCreate` is true only when the global `frmMain` exists
    // and its `GetManager` already returns this probe, i.e. the window was recorded before
    // `FormCreate` was called.
    Q_INVOKABLE void FormCreate() {
        ++formCreates;
        callsBeforeFormCreate = int(calls.size());
        rememberedAtFormCreate = frmMain && frmMain->GetManager() == this;
    }

    Q_INVOKABLE void SetMode(int mode) { calls << QStringLiteral("SetMode %1").arg(mode); }
    Q_INVOKABLE void SetKind(int kind) { calls << QStringLiteral("SetKind %1").arg(kind); }
    Q_INVOKABLE void SetPage(int page) { calls << QStringLiteral("SetPage %1").arg(page); }
    // The filter is logged in brackets so an empty one stays visible: `LoadMode(30, "")` logs
    // "LoadMode 30 []".
    Q_INVOKABLE void LoadMode(int view, const QString& filter) {
        calls << QStringLiteral("LoadMode %1 [%2]").arg(view).arg(filter);
    }
    Q_INVOKABLE void LoadStock() { calls << QStringLiteral("LoadStock"); }
    Q_INVOKABLE void ShowQuery(int page) { calls << QStringLiteral("ShowQuery %1").arg(page); }
    // Logs the two flags as words, e.g. `(false, true)` logs "SetRights false true", which
    // `expenseClaimsGetTheirRights` compares against.
    Q_INVOKABLE void SetRights(bool create, bool approve) {
        calls << QStringLiteral("SetRights %1 %2")
                     .arg(create ? QStringLiteral("true") : QStringLiteral("false"),
                          approve ? QStringLiteral("true") : QStringLiteral("false"));
    }
    Q_INVOKABLE void ShowWarnings(int kind) {
        calls << QStringLiteral("ShowWarnings %1").arg(kind);
    }

protected:
    // A close event arrives accepted, so calling `ignore()` when `refuseClose` is set is all that
    // is needed to keep the window open; the counter still rises on a refusal.
    void closeEvent(QCloseEvent* event) override {
        ++closeQuestions;
        if (refuseClose)
            event->ignore();
    }
};

// Stands in for the modal code-tree and work-special dialogs. It is only ever run through the
// `ModalRunner` interceptor, which reads `calls` while the dialog is "shown".
class ProbeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProbeDialog(QWidget* parent = nullptr) : QDialog(parent) {}
    QStringList calls;
    Q_INVOKABLE void LoadCodeTree(int kind) {
        calls << QStringLiteral("LoadCodeTree %1").arg(kind);
    }
    Q_INVOKABLE void SetPage(int page) { calls << QStringLiteral("SetPage %1").arg(page); }
};

// Registers a probe under a window class the open-handler table names; the
// caption carries the class, so the window list shows which is which.
void registerProbe(const QString& windowClass) {
    // The factory ignores the parent it is given and returns a parentless probe. The title is set
    // to the class name, e.g. "TfrmSaleBill", which is what the window list, `caption()` and
    // `activeCaption` report back.
    WindowRegistry::add(windowClass, [windowClass](QWidget*) -> QWidget* {
        auto* window = new ProbeWindow;
        window->setWindowTitle(windowClass);
        return window;
    });
}

// Returns null for any widget that is not a `ProbeWindow`, such as the plain `QWidget`s that
// layout tests adopt directly.
ProbeWindow* probe(QWidget* window) {
    return qobject_cast<ProbeWindow*>(window);
}

// Returns -1 when no command on that bar has the caption; callers pass this straight to
// `runCommand`.
int commandIndex(CommandBar bar, const QString& caption) {
    const Command* command = CommandTable::find(bar, caption);
    return command ? command->index : -1;
}

int menuIndex(const QString& caption) {
    return commandIndex(CommandBar::MainMenu, caption);
}

// Every "@n" link of the shipped home pages.
QList<int> homePageLinks() {
    QList<int> tags;
    const QDir folder(AppFolder() + QStringLiteral("KivomarWWW"));
    static const QRegularExpression link(QStringLiteral("href=\"@(\\d+)\""));
    for (const QString& name : folder.entryList({QStringLiteral("*.htm")})) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const int tag = it.next().captured(1).toInt();
            if (!tags.contains(tag))
                tags << tag;
        }
    }
    return tags;
}

// The window classes that get a `ProbeWindow` factory in `initTestCase`. A command whose window
// class is neither here nor among the two dialog registrations finds no factory.
const QStringList ProbeClasses = {
    QStringLiteral("TfrmSaleBill"),     QStringLiteral("TfrmOutOrderBill"),
    QStringLiteral("TfrmRejectBill"),   QStringLiteral("TfrmCollection"),
    QStringLiteral("TfrmOtherEarning"), QStringLiteral("TfrmDBTab"),
    QStringLiteral("TfrmStorage"),      QStringLiteral("TfrmPrompt"),
    QStringLiteral("TfrmTransport"),    QStringLiteral("TfrmManager"),
};

} // namespace

// `main` and `prompt` are rebuilt for every test function. Test functions share `openedUrls`,
// which `init` clears.
class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TfrmMain> main;
    // Created in `init` before the main window and reset after it in `cleanup`. Tests read
    // `texts()` and `requests()` from it and queue answers for questions.
    std::unique_ptr<RecordingPrompt> prompt;
    // Filled by `captureUrl` through the `QDesktopServices` handlers installed in `initTestCase`.
    QList<QUrl> openedUrls;

public slots:
    // Must be a slot: `setUrlHandler` calls it by name with the `QUrl` being opened.
    void captureUrl(const QUrl& url) { openedUrls << url; }

private:
    ChildWindows& children() { return main->Children(); }
    // Looks the caption up on the main menu only; captions on the other bars go through
    // `commandIndex` with their own `CommandBar`.
    void run(const QString& caption) { main->runCommand(menuIndex(caption)); }

    // The action the user would click, found through the built menus and bars:
    // "MainMenu/系统(&F)/...", "ToolBar/...", "NewToolBar/查询/...", or
    // "Loose/..." for the commands that belong to no menu or bar.
    static QAction* findIn(const QList<QAction*>& actions, const QString& caption,
                           QToolBar* bar = nullptr) {
        // On a tool bar, the button shown for an action can carry a different default action (for
        // example a drop-down). That action's caption is what the user sees, so it is the one
        // matched and returned.
        for (QAction* action : actions) {
            QAction* shown = action;
            if (bar)
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
                    button && button->defaultAction())
                    shown = button->defaultAction();
            if (shown->text() == caption)
                return shown;
        }
        return nullptr;
    }
    // Splits the path on '/'. The root picks the starting action list, and each further part
    // descends into the menu of the action found so far; a part under an action without a menu
    // gives null, as does an unknown root. For example, "NewToolBar/查询/收款流水查询..." finds the "查询"
    // button on the small bar, then the item in its menu.
    QAction* uiAction(const QString& path) const {
        QStringList parts = path.split(QLatin1Char('/'));
        const QString root = parts.takeFirst();
        // The rest of the path is joined back together, so a loose caption that contains '/' is
        // still looked up whole.
        if (root == QLatin1String("Loose"))
            return main->commandAction(CommandBar::Loose, parts.join(QLatin1Char('/')));
        QAction* action = nullptr;
        if (root == QLatin1String("MainMenu"))
            action = findIn(main->menuBar()->actions(), parts.takeFirst());
        else if (root == QLatin1String("ToolBar"))
            action =
                findIn(main->largeToolBar()->actions(), parts.takeFirst(), main->largeToolBar());
        else if (root == QLatin1String("NewToolBar"))
            action =
                findIn(main->smallToolBar()->actions(), parts.takeFirst(), main->smallToolBar());
        // Stops early once a step fails, so a broken path returns null rather than the last action
        // reached.
        while (action && !parts.isEmpty())
            action =
                action->menu() ? findIn(action->menu()->actions(), parts.takeFirst()) : nullptr;
        return action;
    }

private slots:
    // The data folder is seeded first because the home page, `homePageLinks` and help all read
    // files under `AppFolder()`.
    void initTestCase() {
        QVERIFY(SeedDataFolder(AppFolder()));
        for (const QString& windowClass : ProbeClasses)
            registerProbe(windowClass);
        // The dialog factories, unlike the window probes, create the dialog with the parent the
        // main window passes.
        WindowRegistry::add(QStringLiteral("TfrmCode"),
                            [](QWidget* parent) { return new ProbeDialog(parent); });
        WindowRegistry::add(QStringLiteral("TfrmWorkSpecial"),
                            [](QWidget* parent) { return new ProbeDialog(parent); });
        // Routes file, https and mailto URLs to `captureUrl`, so help, web and mail commands are
        // recorded instead of launched.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "captureUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "captureUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "captureUrl");
    }
    void cleanupTestCase() {
        for (const QString& scheme :
             {QStringLiteral("file"), QStringLiteral("https"), QStringLiteral("mailto")})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // `FormShow` runs before `show()`; once the window is shown, `isVisible` checks on its parts
    // can answer true.
    void init() {
        prompt = std::make_unique<RecordingPrompt>();
        main = std::make_unique<TfrmMain>();
        main->FormShow();
        main->show();
        openedUrls.clear();
    }
    // Children are closed while the main window still exists, forcing past refusals. The
    // interceptor is cleared because test lambdas capture locals by reference, and those locals
    // are gone once the test function returns.
    void cleanup() {
        main->CloseAllChild(true);
        main.reset();
        prompt.reset();
        ModalRunner::setInterceptor({});
    }

    void frameCaptionAndCommands() {
        QCOMPARE(main->windowTitle(), QStringLiteral("恒远鸿略营销管理--NT专业版"));
        QVERIFY(main->mdiArea());
        // Shipped states: hidden and disabled items as the table gives them.
        QVERIFY(!main->commandAction(CommandBar::MainMenu, QStringLiteral("数据初始化..."))
                     ->isVisible());
        // The production submenu is shown so its commands can be reached.
        QVERIFY(
            main->commandAction(CommandBar::MainMenu, QStringLiteral("生产管理(&P)"))->isVisible());
        // Items can ship disabled yet visible, as the price-adjustment item shows below;
        // visibility and enabled state are checked separately.
        QVERIFY(!main->commandAction(CommandBar::MainMenu, QStringLiteral("毛利分析表..."))
                     ->isEnabled());
        QVERIFY(
            !main->commandAction(CommandBar::MainMenu, QStringLiteral("存货调价..."))->isEnabled());
        QVERIFY(
            main->commandAction(CommandBar::MainMenu, QStringLiteral("存货调价..."))->isVisible());
        QVERIFY(
            !main->commandAction(CommandBar::Loose, QStringLiteral("数据压缩修复"))->isVisible());
        QVERIFY(
            !main->commandAction(CommandBar::NewToolBar, QStringLiteral("To恒远"))->isVisible());
        QCOMPARE(
            main->commandAction(CommandBar::MainMenu, QStringLiteral("帮助(F1)..."))->shortcut(),
            QKeySequence(Qt::Key_F1));
    }

    // A sample of every menu, both tool bars, the query drop-down and the loose
    // commands, clicked where the user finds them: shown state, the right the
    // command answers to, and the window (with its set-up call) it opens.
    void commandsAsShipped_data() {
        // Each row gives a click path, the right code that guards the command, the expected shown
        // state, and what opens.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("right"); // empty for an unguarded command
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        // "opens" is "Class: call, call" for a probe window, "dialog: call" for a probe dialog,
        // and empty when nothing opens.
        QTest::addColumn<QString>("opens");
        // The path doubles as the row name. Literals are converted with `fromUtf8` because they
        // hold UTF-8 captions.
        auto row = [](const char* path, const char* right, bool visible, bool enabled,
                      const char* opens) {
            QTest::newRow(path) << QString::fromUtf8(path) << QString::fromUtf8(right) << visible
                                << enabled << QString::fromUtf8(opens);
        };
        row("MainMenu/系统(&F)/数据初始化...", "", false, true, "");
        row("MainMenu/系统(&F)/业务数据下载...", "825", true, true, "");
        row("MainMenu/系统(&F)/查阅操作日志...", "807", true, true, "TfrmDBTab: LoadMode 30 []");
        row("MainMenu/人事管理(&M)/人事查询及统计...", "102", true, true, "TfrmManager: SetPage 1");
        row("MainMenu/基本资料(&L)/类别定义/发票类型定义...", "220", true, true,
            "dialog: LoadCodeTree 8");
        row("MainMenu/基本资料(&L)/类别定义/付款方式", "", true, true, "dialog: LoadCodeTree 10");
        row("MainMenu/基本资料(&L)/预警提示资料表...", "", false, false, "");
        row("MainMenu/基本资料(&L)/现金银行...", "213", true, true, "TfrmDBTab: LoadMode 18 []");
        row("MainMenu/基本资料(&L)/产品质量跟踪表...", "215", true, true,
            "TfrmDBTab: LoadMode 10 []");
        // A submenu row: after the state checks the test returns, because an action with a menu is
        // not clicked.
        row("MainMenu/生产管理(&P)", "", true, true, "");
        row("MainMenu/生产管理(&P)/生产拆卸流水帐...", "807", true, true,
            "TfrmDBTab: LoadMode 191 []");
        row("MainMenu/生产管理(&P)/生产拆卸汇总信息...", "809", true, true,
            "TfrmCollection: SetMode 20");
        row("MainMenu/仓储管理(&U)/商品存储表...", "301", true, true, "TfrmStorage: LoadStock");
        // A trailing space after the colon means the window opened but received no set-up call.
        row("MainMenu/仓储管理(&U)/商品报损...", "310", true, true, "TfrmRejectBill: ");
        row("MainMenu/仓储管理(&U)/存货调价...", "311", true, false, "");
        row("MainMenu/业务功能(&T)/销售开单...", "406", true, true, "TfrmSaleBill: ");
        row("MainMenu/业务功能(&T)/其他收入...", "410", true, true, "TfrmOtherEarning: SetKind 1");
        row("MainMenu/业务功能(&T)/费用开支...", "411", true, true, "TfrmOtherEarning: SetKind 0");
        row("MainMenu/业务功能(&T)/预警提示/客户销售反常预警...", "440", true, true,
            "TfrmPrompt: ShowWarnings 5");
        row("MainMenu/业务功能(&T)/预警提示/过期运输单预警", "441", true, true,
            "TfrmPrompt: ShowWarnings 6");
        row("MainMenu/帐目管理(&B)/销售流水帐/报价流水帐...", "", true, true,
            "TfrmDBTab: LoadMode 70 []");
        row("MainMenu/帐目管理(&B)/仓储流水帐/库存报废流水帐", "528", true, true,
            "TfrmDBTab: LoadMode 80 []");
        row("MainMenu/帐目管理(&B)/采购发票流水账...", "533", true, true,
            "TfrmDBTab: LoadMode 85 []");
        row("MainMenu/帐目管理(&B)/销售发票流水帐...", "532", true, true,
            "TfrmDBTab: LoadMode 75 []");
        row("MainMenu/管理分析(&G)/汇总信息/仓储汇总信息...", "601", true, false, "");
        row("MainMenu/管理分析(&G)/汇总信息/商品销售情况汇总", "", true, true,
            "TfrmCollection: SetMode 21");
        row("MainMenu/管理分析(&G)/汇总信息/其它收支汇总信息...", "623", true, true,
            "TfrmCollection: SetMode 15");
        row("MainMenu/管理分析(&G)/销售未收单据列表...", "610", true, true,
            "TfrmCollection: SetMode 10");
        row("MainMenu/管理分析(&G)/毛利分析表...", "616", false, false, "");
        row("MainMenu/管理分析(&G)/年度、季度、月度销售分析/商品按月销售汇总...", "618", true, true,
            "TfrmDBTab: LoadMode 21 []");
        row("MainMenu/窗口管理(&W)/窗口层叠", "", true, true, "");
        // A hidden action ends the row before its enabled state is read; items under it can still
        // be found by path and carry their own visibility.
        row("MainMenu/帮助(&H)/New Item", "", false, true, "");
        row("MainMenu/帮助(&H)/New Item/开票管理...", "529", false, true, "");
        row("MainMenu/帮助(&H)/New Item/图表分析/商品出入库频度分析...", "620", true, true, "");
        row("ToolBar/销售订单", "405", true, true, "TfrmOutOrderBill: ");
        row("ToolBar/费用审批", "412", true, true, "TfrmTransport: SetRights false false");
        // Query items record two calls, the journal view and then the query page.
        row("NewToolBar/查询/进货流水查询/进货入库明细查询...", "502", true, true,
            "TfrmDBTab: LoadMode 3 [], ShowQuery 3");
        row("NewToolBar/查询/仓储流水查询.../产品进仓明细查询...", "508", true, true,
            "TfrmDBTab: LoadMode 50 [], ShowQuery 7");
        row("NewToolBar/查询/收款流水查询...", "513", true, true,
            "TfrmDBTab: LoadMode 6 [], ShowQuery 5");
        row("NewToolBar/To恒远", "", false, true, "");
        row("Loose/销售出库流水帐...", "506", true, true, "TfrmDBTab: LoadMode 11 []");
        row("Loose/客户类别定义...", "202", true, true, "dialog: LoadCodeTree 0");
        row("Loose/车间仓库汇总...", "707", true, true, "TfrmCollection: SetMode 18");
        row("Loose/单品汇总信息...", "", false, true, "");
    }
    // For a guarded command, the action is clicked twice. First, with only the unrelated right
    // 110, it must refuse once and open nothing. Then, with exactly its own right, it must open
    // what the row says without any prompt.
    void commandsAsShipped() {
        QFETCH(QString, path);
        QFETCH(QString, right);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        QFETCH(QString, opens);
        QAction* action = uiAction(path);
        QVERIFY(action);
        QCOMPARE(action->isVisible(), visible);
        if (!visible)
            return; // a hidden action is never enabled, whatever it ships as
        QCOMPARE(action->isEnabled(), enabled);
        if (!enabled || action->menu())
            return; // nothing the user can click
        QString observed;
        // Rejects every modal dialog at once, recording a probe dialog's calls; for a window,
        // `observed` is overwritten below.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            if (auto* probed = qobject_cast<ProbeDialog*>(&dialog))
                observed = QStringLiteral("dialog: ") + probed->calls.join(QStringLiteral(", "));
            return int(QDialog::Rejected);
        });
        if (!right.isEmpty()) {
            // 110 is a right that no row here is guarded by, so this grant leaves the command
            // without its right.
            main->SetUserPower(QStringLiteral("110,"), QStringLiteral("clerk"));
            action->trigger();
            QCOMPARE(prompt->texts(), QStringList{NoPower});
            QCOMPARE(children().count(), 0);
            QVERIFY(observed.isEmpty());
            prompt->clear();
        }
        // Grants just the row's code with its trailing comma, e.g. "807" becomes "807,". An
        // unguarded command gets an empty rights string.
        main->SetUserPower(right.isEmpty() ? QString() : right + QLatin1Char(','),
                           QStringLiteral("clerk"));
        action->trigger();
        QVERIFY(prompt->texts().isEmpty());
        // The newest child is the last in the list. Commands that open nothing leave `observed`
        // empty, matching an empty "opens".
        if (children().count() > 0) {
            ProbeWindow* window = probe(children().window(children().count() - 1));
            QVERIFY(window);
            observed = window->windowTitle() + QStringLiteral(": ") +
                       window->calls.join(QStringLiteral(", "));
        }
        QCOMPARE(observed, opens);
    }

    // A sample of every side-bar group as built: the item is there with the tag
    // it runs; the hidden production group is not offered.
    void sideBarAsShipped_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("caption");
        // Every row here is offered; a 0 would assert that `sideBarItem` finds nothing.
        QTest::addColumn<int>("tag"); // 0: not offered
        auto row = [](const char* group, const char* caption, int tag) {
            QTest::newRow(caption) << QString::fromUtf8(group) << QString::fromUtf8(caption) << tag;
        };
        row("进货管理", "付款开单", 403);
        row("进货管理", "收付款方式", 204);
        row("销售管理", "现款销售", 418);
        row("销售管理", "产品质量跟踪表", 215);
        row("生产管理", "计件工序", 802);
        row("仓库管理", "费用分摊", 309);
        row("仓库管理", "运费结算定义", 206);
        row("现金银行", "结余款录入", 420);
        row("现金银行", "收入、费用类型", 207);
        row("帐务管理", "结余款明细帐", 524);
        row("帐务管理", "现金银行汇总帐", 522);
        row("人事薪金", "工资计算", 106);
        row("系统维护", "修改口令", 3);
        row("系统维护", "系统日志", 4);
    }
    // `sideBarItem` looks the item up by group and caption; the command tag it runs is stored
    // under `Qt::UserRole`.
    void sideBarAsShipped() {
        QFETCH(QString, group);
        QFETCH(QString, caption);
        QFETCH(int, tag);
        QListWidgetItem* entry = main->sideBarItem(group, caption);
        if (tag == 0) {
            QVERIFY(!entry);
            return;
        }
        QVERIFY(entry);
        QCOMPARE(entry->data(Qt::UserRole).toInt(), tag);
    }

    void rightsString_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("codes");
        // Rows trace the parsing. Only pieces ended by a comma count, so "401,402" keeps only
        // "401", and empty pieces are dropped, so ",," gives no codes.
        QTest::newRow("one") << "110," << QStringList{QStringLiteral("110")};
        QTest::newRow("last without comma") << "401,402" << QStringList{QStringLiteral("401")};
        QTest::newRow("two") << "401,402,"
                             << QStringList{QStringLiteral("401"), QStringLiteral("402")};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("only commas") << ",," << QStringList{};
    }
    // `PowerList` holds the parsed codes, while the globals `CurPower` and `CurAcct` keep the raw
    // rights string and the account as given.
    void rightsString() {
        QFETCH(QString, rights);
        QFETCH(QStringList, codes);
        main->SetUserPower(rights, QStringLiteral("clerk"));
        QCOMPARE(main->PowerList, codes);
        QCOMPARE(CurPower, rights);
        QCOMPARE(CurAcct, QStringLiteral("clerk"));
        QCOMPARE(main->userText(), QStringLiteral("业务员 － clerk"));
    }

    // With only user management granted, every guarded command, large button,
    // side-bar item and home-page link answers that the right is missing.
    void onlyUserManagementGranted() {
        main->SetUserPower(QStringLiteral("110,"), QStringLiteral("admin"));
        // Side-bar entries are covered by the second loop. A command with a twin (such as a large
        // button) answers to the twin's code, so the owner decides whether to skip. Commands
        // without a code, or with 110, are skipped.
        for (const Command& command : CommandTable::all()) {
            if (command.kind != CommandKind::Item || command.bar == CommandBar::SideBar)
                continue;
            const Command& owner = command.twin >= 0 ? CommandTable::at(command.twin) : command;
            if (!owner.hasCode() || owner.code == 110)
                continue;
            prompt->clear();
            main->runCommand(command.index);
            // `QVERIFY2` prints the caption on failure, naming which command let the user through.
            QVERIFY2(prompt->texts() == QStringList{NoPower}, qPrintable(command.caption));
            // Commands refused here use the warning icon, while query items refused in
            // `queryItems` use the information icon.
            QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
        }
        QVERIFY(children().count() == 0);

        // Items under a hidden group are skipped, since they are not built into the side bar.
        for (const Command& item : CommandTable::all()) {
            if (item.bar != CommandBar::SideBar || item.kind != CommandKind::Item ||
                CommandTable::at(item.parent).isHidden())
                continue;
            QListWidgetItem* entry =
                main->sideBarItem(CommandTable::at(item.parent).caption, item.caption);
            QVERIFY2(entry, qPrintable(item.caption));
            // User management, backup, restore and the password need an account set.
            if (item.view == 110 || (item.view >= 1 && item.view <= 3))
                continue;
            prompt->clear();
            // Emits the list's click signal directly, as a mouse click on the item would.
            emit entry->listWidget()->itemClicked(entry);
            QVERIFY2(prompt->texts() == QStringList{NoPower}, qPrintable(item.caption));
        }

        const QList<int> links = homePageLinks();
        // Checks a few known tags first, so an empty or unreadable folder cannot pass the loop
        // below by having nothing to test.
        QVERIFY(links.contains(4) && links.contains(307) && links.contains(529));
        for (int tag : links) {
            if (tag == 110 || (tag >= 1 && tag <= 3))
                continue;
            prompt->clear();
            // The URL is relative "@n", as in the page sources; `ParseHomeLink` turns it into a
            // command tag.
            emit main->homePage()->anchorClicked(QUrl(QStringLiteral("@%1").arg(tag)));
            QVERIFY2(prompt->texts() == QStringList{NoPower}, qPrintable(QString::number(tag)));
        }
        QCOMPARE(children().count(), 0);
    }

    void homeLink_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tag");
        // The kinds are stored as ints because the data columns are declared as int.
        const int follow = int(HomeLink::Kind::Follow), nothing = int(HomeLink::Kind::Nothing),
                  command = int(HomeLink::Kind::Command);
        // Rows trace `ParseHomeLink`. "@406" runs command 406, while 7 (the five-to-ten range), 0,
        // negatives, names, an empty tag and "@401x" do nothing. A relative "a@b@401" also does
        // nothing. A local file whose last segment is "@402" runs 402, but an '@' in a folder name
        // leaves a page to follow.
        QTest::newRow("code") << QUrl(QStringLiteral("@406")) << command << 406;
        QTest::newRow("backup") << QUrl(QStringLiteral("@1")) << command << 1;
        QTest::newRow("operation log") << QUrl(QStringLiteral("@4")) << command << 4;
        QTest::newRow("five to ten") << QUrl(QStringLiteral("@7")) << nothing << 7;
        QTest::newRow("zero") << QUrl(QStringLiteral("@0")) << nothing << 0;
        QTest::newRow("negative") << QUrl(QStringLiteral("@-3")) << nothing << -3;
        QTest::newRow("name") << QUrl(QStringLiteral("@BB_JinHuo_DingDan")) << nothing << 0;
        QTest::newRow("empty") << QUrl(QStringLiteral("@")) << nothing << 0;
        QTest::newRow("number then text") << QUrl(QStringLiteral("@401x")) << nothing << 0;
        QTest::newRow("after the first @") << QUrl(QStringLiteral("a@b@401")) << nothing << 0;
        QTest::newRow("page") << QUrl(QStringLiteral("JHjinhuo.htm")) << follow << 0;
        QTest::newRow("resolved link")
            << QUrl::fromLocalFile(QStringLiteral("/data/KivomarWWW/@402")) << command << 402;
        QTest::newRow("folder with @")
            << QUrl::fromLocalFile(QStringLiteral("/home/a@b/KivomarWWW/JHindex.htm")) << follow
            << 0;
    }
    void homeLink() {
        QFETCH(QUrl, url);
        QFETCH(int, kind);
        QFETCH(int, tag);
        // The tag is compared only for commands, since it carries no meaning for the other kinds.
        const HomeLink link = ParseHomeLink(url);
        QCOMPARE(int(link.kind), kind);
        if (link.kind == HomeLink::Kind::Command)
            QCOMPARE(link.tag, tag);
    }

    void homePageLinksRunCommands() {
        main->SetUserPower(QStringLiteral("406,807,"), QStringLiteral("clerk"));
        // Needs the seeded pages; this fails if the home page cannot load.
        QVERIFY(main->homePage()->openHome());
        emit main->homePage()->anchorClicked(QUrl(QStringLiteral("@406")));
        QVERIFY(main->GetSaleBill());
        // Links that parse to nothing must not open anything, so the child count stays at the one
        // sale bill.
        emit main->homePage()->anchorClicked(QUrl(QStringLiteral("@7")));
        emit main->homePage()->anchorClicked(QUrl(QStringLiteral("@BB_x")));
        QCOMPARE(children().count(), 1);
        // "@4" is the operation log: the record browser in view 30.
        emit main->homePage()->anchorClicked(QUrl(QStringLiteral("@4")));
        QWidget* log = main->GetActiveDBTab();
        QVERIFY(log);
        QCOMPARE(probe(log)->calls, QStringList{QStringLiteral("LoadMode 30 []")});
        QVERIFY(prompt->texts().isEmpty());
        // A page link is followed inside the browser.
        const QUrl sister =
            QUrl::fromLocalFile(AppFolder() + QStringLiteral("KivomarWWW/JHjinhuo.htm"));
        // A page link (not "@n") makes the home page navigate: its source becomes that file.
        emit main->homePage()->anchorClicked(sister);
        QCOMPARE(main->homePage()->source(), sister);
    }

    void grantedCommandOpensOnce() {
        main->SetUserPower(QStringLiteral("406,"), QStringLiteral("clerk"));
        run(QStringLiteral("销售开单..."));
        QWidget* bill = main->GetSaleBill();
        QVERIFY(bill);
        // The large button runs its twin: the same window comes to the front.
        run(QStringLiteral("进货订单...")); // not granted
        QCOMPARE(prompt->texts(), QStringList{NoPower});
        // The large tool-bar button has the same caption without dots. It runs its twin, so the
        // existing window is activated instead of a second one being opened.
        main->runCommand(commandIndex(CommandBar::ToolBar, QStringLiteral("销售开单")));
        QCOMPARE(children().count(), 1);
        QCOMPARE(main->GetSaleBill(), bill);
        QCOMPARE(children().activeChild(), bill);
        QCOMPARE(children().caption(0), QStringLiteral("TfrmSaleBill"));
    }

    // A window larger than the work area opens inside it, its close button
    // in reach; a small one keeps the size it chose.
    void childWindowsOpenInsideTheWorkArea() {
        // Events are processed after resizing so the MDI viewport has its laid-out size before it
        // is measured.
        main->resize(900, 600);
        QCoreApplication::processEvents();
        const QSize area = main->mdiArea()->viewport()->size();
        auto* wide = new QWidget;
        // Wider by 600 and taller by 400 than the viewport, so it cannot fit unless the main
        // window shrinks it.
        wide->resize(area.width() + 600, area.height() + 400);
        children().adopt(wide, QStringLiteral("TfrmWideProbe"), 0);
        QMdiSubWindow* frame = main->mdiArea()->subWindowList().constLast();
        // The frame must lie within the viewport rectangle at the origin, which keeps its title
        // bar and close button visible.
        QVERIFY(QRect(QPoint(0, 0), area).contains(frame->geometry()));
        auto* small = new QWidget;
        small->resize(300, 200);
        children().adopt(small, QStringLiteral("TfrmSmallProbe"), 0);
        QCOMPARE(small->size(), QSize(300, 200));
    }

    // A window that chose a size too small for its fields, its tool bar or
    // the columns of its first page opens large enough for them; the columns
    // of a page behind a tab do not count.
    void childWindowsOpenWideEnoughForFieldsBarAndColumns() {
        // The resize may be limited by the screen, so the area is measured after it rather than
        // assumed.
        main->resize(1280, 1024); // as far as the screen allows
        QCoreApplication::processEvents();
        const int area = main->mdiArea()->viewport()->width();
        auto* window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        auto* bar = new QToolBar(window);
        for (int i = 0; i < 5; ++i)
            bar->addAction(QStringLiteral("明细命令%1").arg(i));
        layout->addWidget(bar);
        auto* field = new QLineEdit(window);
        // The field alone needs 320 px, more than the 300 px width the window asks for below.
        field->setMinimumWidth(320);
        layout->addWidget(field);
        auto* pages = new QTabWidget(window);
        auto* lines = new QTableView;
        lines->setModel(new QStandardItemModel(3, 5, lines));
        // The first page's columns need 5 × 80 = 400 px.
        for (int c = 0; c < 5; ++c)
            lines->setColumnWidth(c, 80);
        pages->addTab(lines, QStringLiteral("明细"));
        auto* behind = new QTableView;
        behind->setModel(new QStandardItemModel(3, 30, behind));
        // The page behind the tab would need 30 × 110 = 3300 px, more than any work area here.
        for (int c = 0; c < 30; ++c)
            behind->setColumnWidth(c, 110);
        pages->addTab(behind, QStringLiteral("其它"));
        layout->addWidget(pages, 1);
        // Deliberately too small for the field, the five tool-bar buttons and the 400 px of
        // columns.
        window->resize(300, 150);
        // Precondition: 400 px of columns plus 60 px of margin must fit in the area, or the checks
        // below could not hold.
        QVERIFY(5 * 80 + 60 < area);
        children().adopt(window, QStringLiteral("TfrmNarrowProbe"), 0);
        QVERIFY(window->width() >= window->minimumSizeHint().width());
        QVERIFY(window->height() >= window->minimumSizeHint().height());
        // The header length confirms the columns kept their 80 px each and were not squeezed.
        QCOMPARE(lines->horizontalHeader()->length(), 5 * 80);
        QVERIFY2(lines->viewport()->width() >= 5 * 80,
                 qPrintable(QString::number(lines->viewport()->width())));
        // Every tool-bar button must be shown and lie inside the bar; hidden buttons would mean
        // the bar was too narrow.
        for (QAction* action : bar->actions())
            QVERIFY2(bar->widgetForAction(action)->isVisible() &&
                         bar->rect().contains(bar->widgetForAction(action)->geometry()),
                     qPrintable(action->text()));
        // Only the first page decided: the thirty columns behind the tab
        // would have taken the whole area.
        QVERIFY(window->width() < area - 40);
    }

    // Among maximized windows a new one opens maximized, covering the old one
    // whole; among normal ones it keeps its size.
    void windowOpenedOverAMaximizedOneIsMaximized() {
        main->resize(900, 600);
        QCoreApplication::processEvents();
        auto* first = new QWidget;
        first->resize(300, 200);
        children().adopt(first, QStringLiteral("TfrmFirstProbe"), 0);
        // Maximizes the first frame through the MDI area, as the user's maximize button would.
        main->mdiArea()->activeSubWindow()->showMaximized();
        auto* second = new QWidget;
        second->resize(300, 200);
        children().adopt(second, QStringLiteral("TfrmSecondProbe"), 0);
        QMdiSubWindow* frame = main->mdiArea()->activeSubWindow();
        QCOMPARE(frame->widget(), second);
        QVERIFY(frame->isMaximized());
        // A maximized frame fills exactly the viewport rectangle.
        QCOMPARE(frame->geometry(), main->mdiArea()->viewport()->rect());
        // Once the active frame is back to normal, the next window opens at its own 300 × 200
        // size.
        frame->showNormal();
        auto* third = new QWidget;
        third->resize(300, 200);
        children().adopt(third, QStringLiteral("TfrmThirdProbe"), 0);
        QVERIFY(!main->mdiArea()->activeSubWindow()->isMaximized());
        QCOMPARE(third->size(), QSize(300, 200));
    }

    void largeButtonWithoutHandlerRunsTwin() {
        // The large "销售订单" button has no handler of its own; it runs its twin, which needs right
        // 405.
        main->SetUserPower(QStringLiteral("405,"), QStringLiteral("clerk"));
        main->runCommand(commandIndex(CommandBar::ToolBar, QStringLiteral("销售订单")));
        QVERIFY(main->GetOutOrderBill());
        main->SetUserPower(QStringLiteral("406,"), QStringLiteral("clerk"));
        // With only 406 granted, the button is refused, which shows it answers to its twin's 405.
        main->runCommand(commandIndex(CommandBar::ToolBar, QStringLiteral("销售订单")));
        QCOMPARE(prompt->texts(), QStringList{NoPower});
    }

    void execMenuByCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("opens");
        // The code must match exactly. Leading zeros and blanks do not, and neither text nor an
        // unknown number opens anything.
        QTest::newRow("exact") << "406" << true;
        QTest::newRow("leading zero") << "0406" << false;
        QTest::newRow("blank") << " 406" << false;
        QTest::newRow("text") << "abc" << false;
        QTest::newRow("unknown code") << "999" << false;
    }
    void execMenuByCode() {
        QFETCH(QString, code);
        QFETCH(bool, opens);
        main->SetUserPower(QStringLiteral("406,"), QStringLiteral("clerk"));
        main->ExecMenuByCode(code);
        QCOMPARE(main->GetSaleBill() != nullptr, opens);
        // `ExecMenuByCode` shows no prompt even when nothing is found.
        QVERIFY(prompt->texts().isEmpty());
    }

    void hiddenAndDisabledCommandsRunThroughTheirCode() {
        // 601 is disabled in the menu and 616 is hidden and disabled. Running them by code still
        // opens their windows, in call order.
        main->SetUserPower(QStringLiteral("601,616,"), QStringLiteral("clerk"));
        main->ExecMenuByCode(QStringLiteral("601")); // disabled in the menu
        main->ExecMenuByCode(QStringLiteral("616")); // hidden and disabled
        QCOMPARE(children().count(), 2);
        QCOMPARE(probe(children().window(0))->calls, QStringList{QStringLiteral("SetMode 0")});
        QCOMPARE(probe(children().window(1))->calls, QStringList{QStringLiteral("SetMode 14")});
    }

    void onePerView() {
        // Both commands open a collection window, but each view gets its own window.
        main->SetUserPower(QStringLiteral("602,603,"), QStringLiteral("clerk"));
        run(QStringLiteral("入库汇总信息..."));
        QWidget* received = children().activeChild();
        run(QStringLiteral("付款汇总信息..."));
        QWidget* paid = children().activeChild();
        QVERIFY(received && paid && received != paid);
        // Running the first view again activates its existing window without a second set-up call.
        run(QStringLiteral("入库汇总信息..."));
        QCOMPARE(children().count(), 2);
        QCOMPARE(children().activeChild(), received);
        // Set up once, on creation.
        QCOMPARE(probe(received)->calls, QStringList{QStringLiteral("SetMode 1")});
        QCOMPARE(probe(paid)->calls, QStringList{QStringLiteral("SetMode 3")});
    }

    void incomeAndExpenseKinds() {
        main->SetUserPower(QStringLiteral("410,411,"), QStringLiteral("clerk"));
        run(QStringLiteral("其他收入..."));
        // `GetActiveOtherEarning` answers with whichever income or expense window is active.
        QWidget* income = main->GetActiveOtherEarning();
        run(QStringLiteral("费用开支..."));
        QWidget* expense = main->GetActiveOtherEarning();
        QVERIFY(income && expense && income != expense);
        run(QStringLiteral("其他收入..."));
        QCOMPARE(main->GetActiveOtherEarning(), income);
        // The kind is set again on an existing window.
        QCOMPARE(probe(income)->calls,
                 (QStringList{QStringLiteral("SetKind 1"), QStringLiteral("SetKind 1")}));
        QCOMPARE(probe(expense)->calls, QStringList{QStringLiteral("SetKind 0")});
    }

    void expenseClaimsGetTheirRights_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("call");
        // 412 opens the window; 111 adds the create flag and 112 the approve flag. "412,112,"
        // gives "SetRights false true".
        QTest::newRow("create and approve") << "412,111,112,"
                                            << "SetRights true true";
        QTest::newRow("approve only") << "412,112,"
                                      << "SetRights false true";
        QTest::newRow("neither") << "412,"
                                 << "SetRights false false";
    }
    void expenseClaimsGetTheirRights() {
        QFETCH(QString, rights);
        QFETCH(QString, call);
        main->SetUserPower(rights, QStringLiteral("clerk"));
        run(QStringLiteral("费用审批..."));
        QVERIFY(main->GetTransport());
        QCOMPARE(probe(main->GetTransport())->calls, QStringList{call});
    }

    void pageOfStaffWindowFollowsView() {
        main->SetUserPower(QStringLiteral("101,102,"), QStringLiteral("clerk"));
        run(QStringLiteral("组织人事编辑..."));
        run(QStringLiteral("人事查询及统计..."));
        // Both staff commands share one manager window; each only switches the page, 0 and then 1.
        QCOMPARE(children().count(), 1);
        QCOMPARE(probe(main->GetManager())->calls,
                 (QStringList{QStringLiteral("SetPage 0"), QStringLiteral("SetPage 1")}));
    }

    void gettersForgetClosedWindows() {
        main->SetUserPower(QStringLiteral("406,310,"), QStringLiteral("clerk"));
        run(QStringLiteral("商品报损..."));
        QWidget* reject = main->GetActiveRejectBill();
        QVERIFY(reject);
        run(QStringLiteral("销售开单..."));
        QWidget* bill = main->GetSaleBill();
        // An "active" getter answers only while its window is the active child.
        QCOMPARE(main->GetActiveRejectBill(), nullptr);
        children().showWindow(reject);
        QCOMPARE(main->GetActiveRejectBill(), reject);

        // Closed by its frame, and a window closing itself.
        QVERIFY(bill->parentWidget()->close());
        QCOMPARE(main->GetSaleBill(), nullptr);
        // A window closing itself must also be forgotten, with no frame left counted among the
        // children.
        QVERIFY(reject->close());
        QCOMPARE(main->GetActiveRejectBill(), nullptr);
        QCOMPARE(children().count(), 0);
        // Flushes deferred deletes; afterwards no MDI frame may remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main->mdiArea()->subWindowList().size(), 0);
        // Opening again makes a new window.
        run(QStringLiteral("销售开单..."));
        QVERIFY(main->GetSaleBill());
    }

    void windowListBackAndForward() {
        main->SetUserPower(QStringLiteral("406,405,310,"), QStringLiteral("clerk"));
        // The three open in this order, which sets the order that back and forward step through.
        for (const char* caption : {"销售开单...", "销售订单...", "商品报损..."})
            run(QString::fromUtf8(caption));
        QCOMPARE(children().count(), 3);
        auto activeCaption = [this] { return children().activeChild()->windowTitle(); };
        QCOMPARE(activeCaption(), QStringLiteral("TfrmRejectBill"));
        const int back = commandIndex(CommandBar::NewToolBar, QStringLiteral("后退"));
        const int forward = commandIndex(CommandBar::NewToolBar, QStringLiteral("前进"));
        // Stepping does not wrap: forward on the last window and back on the first stay where they
        // are.
        main->runCommand(forward); // the last stays the last
        QCOMPARE(activeCaption(), QStringLiteral("TfrmRejectBill"));
        main->runCommand(back);
        QCOMPARE(activeCaption(), QStringLiteral("TfrmOutOrderBill"));
        main->runCommand(back);
        QCOMPARE(activeCaption(), QStringLiteral("TfrmSaleBill"));
        main->runCommand(back); // the first stays the first
        QCOMPARE(activeCaption(), QStringLiteral("TfrmSaleBill"));
        main->runCommand(forward);
        QCOMPARE(activeCaption(), QStringLiteral("TfrmOutOrderBill"));

        // The window menu lists the children and marks the active one.
        QMenu* menu =
            main->commandAction(CommandBar::MainMenu, QStringLiteral("窗口管理(&W)"))->menu();
        // Emitting `aboutToShow` makes the menu rebuild its window list, as it would before
        // appearing.
        emit menu->aboutToShow();
        QStringList listed;
        QString checked;
        for (QAction* action : menu->actions())
            if (action->property("windowListItem").toBool()) {
                listed << action->text();
                if (action->isChecked())
                    checked = action->text();
            }
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("TfrmSaleBill"), QStringLiteral("TfrmOutOrderBill"),
                              QStringLiteral("TfrmRejectBill")}));
        QCOMPARE(checked, QStringLiteral("TfrmOutOrderBill"));
        // The last action is the last listed window, the reject bill, so triggering it activates
        // that window.
        menu->actions().last()->trigger();
        QCOMPARE(activeCaption(), QStringLiteral("TfrmRejectBill"));

        // Closing removes the item; stepping works on what is left.
        children().activeChild()->parentWidget()->close();
        QCOMPARE(children().count(), 2);
        // Stepping after a close works over the two remaining windows and leaves both open.
        main->runCommand(forward);
        QCOMPARE(children().count(), 2);
    }

    void stepsOnEmptyListDoNothing() {
        main->runCommand(commandIndex(CommandBar::NewToolBar, QStringLiteral("后退")));
        main->runCommand(commandIndex(CommandBar::NewToolBar, QStringLiteral("前进")));
        QCOMPARE(children().count(), 0);
    }

    // Closing every child runs each child's own close question once; one that
    // refuses stays open and stops the rest.
    void closeAllAsksEachChildOnce() {
        main->SetUserPower(QStringLiteral("406,405,"), QStringLiteral("clerk"));
        run(QStringLiteral("销售开单..."));
        run(QStringLiteral("销售订单..."));
        QPointer<ProbeWindow> bill = probe(main->GetSaleBill());
        QPointer<ProbeWindow> order = probe(main->GetOutOrderBill());
        bill->refuseClose = true;
        // `CloseAllChild(false)` minimizes every frame and asks no close question.
        main->CloseAllChild(false);
        for (QMdiSubWindow* frame : main->mdiArea()->subWindowList())
            QVERIFY(frame->isMinimized());
        QCOMPARE(bill->closeQuestions, 0);

        // The close-all command asks each child in turn. The sale bill, first in order, refuses,
        // so the order window behind it is never asked and both stay.
        run(QString::fromUtf8("关闭全部子窗口..."));
        QCOMPARE(bill->closeQuestions, 1);
        QVERIFY(bill);
        QCOMPARE(main->GetSaleBill(), bill.data());
        QVERIFY(order); // not reached: the first child stayed open
        QCOMPARE(children().count(), 2);

        bill->refuseClose = false;
        // Returns true once every child has agreed. The `QPointer`s becoming null prove that both
        // windows were deleted.
        QVERIFY(main->CloseAllChild(true));
        QVERIFY(!bill);
        QVERIFY(!order);
        QCOMPARE(children().count(), 0);
        QCOMPARE(main->GetSaleBill(), nullptr);
        QCOMPARE(main->mdiArea()->subWindowList().size(), 0);
    }

    // The window's own "关闭" button: a refusal keeps the window and its frame.
    void childRefusingItsOwnCloseKeepsItsFrame() {
        main->SetUserPower(QStringLiteral("406,"), QStringLiteral("clerk"));
        run(QStringLiteral("销售开单..."));
        QPointer<ProbeWindow> bill = probe(main->GetSaleBill());
        QPointer<QWidget> frame = bill->parentWidget();
        bill->refuseClose = true;
        // `close()` returns false when the close event is ignored.
        QVERIFY(!bill->close());
        // Flushes deferred deletes to prove that a refused close scheduled no deletion of the
        // window or its frame.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(bill && frame);
        QVERIFY(frame->isVisible());
        QCOMPARE(children().count(), 1);
        QCOMPARE(bill->closeQuestions, 1);
        bill->refuseClose = false;
        QVERIFY(bill->close());
        // The agreeing close asks once more, for two questions in total, and then both window and
        // frame go.
        QCOMPARE(bill->closeQuestions, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!bill && !frame);
        QCOMPARE(children().count(), 0);
    }

    // Re-login closes the children first: a document that refuses keeps the
    // user logged in and the login is not shown; one that agrees is closed
    // through its own handler, once.
    void reloginStopsAtARefusingChild() {
        main->SetUserPower(QStringLiteral("406,405,"), QStringLiteral("clerk"));
        run(QStringLiteral("销售开单..."));
        run(QStringLiteral("销售订单..."));
        QPointer<ProbeWindow> bill = probe(main->GetSaleBill());
        QPointer<ProbeWindow> order = probe(main->GetOutOrderBill());
        QStringList shown;
        // Records the title of every modal dialog the re-login shows, and rejects it.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            shown << dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        // The order window is second, so the sale bill is asked first and closes before the order
        // window refuses.
        order->refuseClose = true;
        run(QStringLiteral("重新登录..."));
        QVERIFY(shown.isEmpty());
        QVERIFY(order);
        QVERIFY(!bill); // the first child had agreed and is gone
        QCOMPARE(children().count(), 1);
        // The refusal stops the re-login before the login dialog, so the account is unchanged.
        QCOMPARE(CurAcct, QStringLiteral("clerk"));

        order->refuseClose = false;
        prompt->queue(PromptAnswer::No); // the login's own "是否真要退出？"
        run(QStringLiteral("重新登录..."));
        QVERIFY(!order);
        QCOMPARE(children().count(), 0);
        // Only after every child agreed is the login dialog shown, exactly once.
        QCOMPARE(shown, QStringList{QStringLiteral("用户登录")});
    }

    void exitQuestion() {
        main->SetUserPower(QStringLiteral("406,"), QStringLiteral("clerk"));
        run(QStringLiteral("销售开单..."));
        QPointer<ProbeWindow> bill = probe(main->GetSaleBill());
        // The exit question is answered No, so the window and its children stay as they are.
        prompt->queue(PromptAnswer::No);
        run(QStringLiteral("退出"));
        QCOMPARE(prompt->texts(),
                 QStringList{QStringLiteral("是否真要退出恒远鸿略营销管理软件？")});
        QCOMPARE(prompt->requests().first().buttons, PromptButtons::YesNo);
        QVERIFY(!main->closedForGood());
        QVERIFY(main->isVisible());
        QCOMPARE(children().count(), 1);
        QCOMPARE(bill->closeQuestions, 0); // No leaves the children untouched

        // A child that refuses keeps everything open.
        bill->refuseClose = true;
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        // With Yes answered, closing still fails because the child refuses; the main window is not
        // marked closed.
        QVERIFY(!main->close());
        QVERIFY(!main->closedForGood());
        QCOMPARE(bill->closeQuestions, 1);
        QCOMPARE(children().count(), 1);

        bill->refuseClose = false;
        prompt->queue(PromptAnswer::Yes);
        // With Yes and an agreeing child, the window closes, `closedForGood` turns true and the
        // child is deleted.
        QVERIFY(main->close());
        QVERIFY(main->closedForGood());
        QCOMPARE(children().count(), 0);
        QVERIFY(!bill);
    }

    // Registration contract: FormCreate once, after the getter answers and
    // before the set-up call; the command's creation step hides its page.
    void newWindowSetsItselfUpAfterCreation() {
        main->SetUserPower(QStringLiteral("101,102,"), QStringLiteral("clerk"));
        run(QStringLiteral("组织人事编辑..."));
        ProbeWindow* staff = probe(main->GetManager());
        QVERIFY(staff);
        QCOMPARE(staff->formCreates, 1);
        // 0 means `FormCreate` ran before the "SetPage 0" call; `rememberedAtFormCreate` means
        // `GetManager` already answered with this window.
        QCOMPARE(staff->callsBeforeFormCreate, 0);
        QVERIFY(staff->rememberedAtFormCreate);
        QVERIFY(staff->pages->isTabVisible(0));
        QVERIFY(!staff->pages->isTabVisible(1));
        run(QStringLiteral("人事查询及统计..."));
        // The second staff command reuses the window, so `FormCreate` is not called again.
        QCOMPARE(staff->formCreates, 1);
    }

    // A modal window that deletes itself on close is deleted once.
    void modalDialogDeletingItselfIsDeletedOnce() {
        // Registered only for this test and removed below. The dialog deletes itself on close and
        // carries a named tab widget for the interceptor to inspect.
        WindowRegistry::add(QStringLiteral("TfrmSalDefine"), [](QWidget* parent) -> QWidget* {
            auto* dialog = new ProbeDialog(parent);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            auto* pages = new QTabWidget(dialog);
            pages->setObjectName(QStringLiteral("pages"));
            pages->addTab(new QWidget, QStringLiteral("工资定义"));
            pages->addTab(new QWidget, QStringLiteral("销售提成定义"));
            return dialog;
        });
        QPointer<QDialog> seen;
        bool pageHidden = false;
        QStringList calls;
        // Reads the tab state and the calls while the dialog is "shown", then closes it, which
        // under `WA_DeleteOnClose` schedules its deletion.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            seen = &dialog;
            auto* pages = dialog.findChild<QTabWidget*>(QStringLiteral("pages"));
            pageHidden = pages && pages->isTabVisible(0) && !pages->isTabVisible(1);
            calls = static_cast<ProbeDialog&>(dialog).calls;
            dialog.close();
            return int(QDialog::Rejected);
        });
        main->SetUserPower(QStringLiteral("103,"), QStringLiteral("clerk"));
        run(QStringLiteral("工资定义..."));
        WindowRegistry::remove(QStringLiteral("TfrmSalDefine"));
        // Flushes deferred deletes. A second delete of the same dialog would crash here, and a
        // missing one would leave `seen` set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pageHidden);
        QCOMPARE(calls, QStringList{QStringLiteral("SetPage 0")});
        QVERIFY(!seen);
    }

    void queryItems_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("journal");
        QTest::addColumn<int>("page");
        // Each row gives the journal view the query item opens and the query page it then shows. A
        // journal of 0 marks the row without the needed right.
        QTest::newRow("receipt details") << "进货入库明细查询..."
                                         << "502," << 3 << 3;
        QTest::newRow("sales journal") << "销售流水查询..."
                                       << "505," << 4 << 0;
        QTest::newRow("order details") << "采购订货明细查询..."
                                       << "501," << 100 << 11;
        QTest::newRow("goods-in details") << "产品进仓明细查询..."
                                          << "508," << 50 << 7;
        QTest::newRow("payments") << "付款流水查询..."
                                  << "514," << 5 << 4;
        QTest::newRow("without right") << "进货入库明细查询..."
                                       << "505," << 0 << 0;
    }
    void queryItems() {
        QFETCH(QString, caption);
        QFETCH(QString, rights);
        QFETCH(int, journal);
        QFETCH(int, page);
        main->SetUserPower(rights, QStringLiteral("clerk"));
        main->runCommand(commandIndex(CommandBar::NewToolBar, caption));
        if (journal == 0) {
            QCOMPARE(prompt->texts(), QStringList{NoPower});
            // Query items refuse with the information icon rather than the warning one.
            QCOMPARE(prompt->requests().first().icon, PromptIcon::Information);
            QCOMPARE(children().count(), 0);
            return;
        }
        QVERIFY(prompt->texts().isEmpty());
        QWidget* list = main->GetActiveDBTab();
        QVERIFY(list);
        QCOMPARE(probe(list)->calls, (QStringList{QStringLiteral("LoadMode %1 []").arg(journal),
                                                  QStringLiteral("ShowQuery %1").arg(page)}));
    }

    void queryItemUsesTheOpenJournalOfItsView() {
        main->SetUserPower(QStringLiteral("502,505,"), QStringLiteral("clerk"));
        run(QStringLiteral("进货入库流水帐..."));
        QWidget* receipts = main->GetActiveDBTab();
        run(QStringLiteral("销售流水帐..."));
        // With a receipts journal and a sales journal open, the receipts query item must reuse the
        // receipts window rather than open a third.
        main->runCommand(
            commandIndex(CommandBar::NewToolBar, QStringLiteral("进货入库明细查询...")));
        QCOMPARE(children().count(), 2);
        QCOMPARE(main->GetActiveDBTab(), receipts);
        // The reused window gets only the query call; its last call is "ShowQuery 3".
        QCOMPARE(probe(receipts)->calls.last(), QStringLiteral("ShowQuery 3"));
    }

    void stockTableIsOneWindow() {
        main->SetUserPower(QStringLiteral("301,"), QStringLiteral("clerk"));
        run(QStringLiteral("商品存储表..."));
        run(QStringLiteral("商品存储表..."));
        QCOMPARE(children().count(), 1);
        // The stock table reuses its window, but reloads the stock on each run.
        QCOMPARE(probe(children().window(0))->calls,
                 (QStringList{QStringLiteral("LoadStock"), QStringLiteral("LoadStock")}));
    }

    void operationLogNeedsItsRight() {
        main->SetUserPower(QStringLiteral("110,"), QStringLiteral("admin"));
        // Runs the side-bar handler with tag 4, the operation log. It needs right 807, so user
        // management (110) alone is refused.
        main->MainSdBarItemClick(4);
        QCOMPARE(prompt->texts(), QStringList{NoPower});
        prompt->clear();
        main->SetUserPower(QStringLiteral("807,"), QStringLiteral("admin"));
        main->MainSdBarItemClick(4);
        QVERIFY(prompt->texts().isEmpty());
        QVERIFY(main->GetActiveDBTab());
        // The same code on the production journal runs the first button's handler with its own
        // view.
        main->runCommand(commandIndex(CommandBar::Loose, QStringLiteral("生产拆卸流水帐...")));
        QCOMPARE(children().count(), 2);
        QCOMPARE(probe(children().window(1))->calls,
                 QStringList{QStringLiteral("LoadMode 191 []")});
    }

    void hiddenInitialiseAnswersNoPower() {
        main->SetUserPower(QStringLiteral("110,"), QStringLiteral("admin"));
        // The hidden initialise command is refused even for the admin account when its right is
        // missing.
        run(QStringLiteral("数据初始化..."));
        QCOMPARE(prompt->texts(), QStringList{NoPower});
    }

    void modalDialogs() {
        main->SetUserPower(QStringLiteral("203,803,"), QStringLiteral("clerk"));
        QStringList seen;
        QPointer<QDialog> shown;
        QWidget* rememberedWhileShown = nullptr;
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            shown = &dialog;
            seen = static_cast<ProbeDialog&>(dialog).calls;
            // Reads the work-special getter while the dialog is shown; it answers only for the 803
            // dialog below.
            rememberedWhileShown = main->GetWorkSpecial();
            return int(QDialog::Accepted);
        });
        run(QStringLiteral("供应商类别定义..."));
        QCOMPARE(seen, QStringList{QStringLiteral("LoadCodeTree 1")});
        // The code dialog is freed after `exec` returns, so the `QPointer` is null, and it was
        // never remembered as work special.
        QVERIFY(!shown); // freed after it was shown
        QCOMPARE(rememberedWhileShown, nullptr);
        main->SetUserPower(QStringLiteral("803,"), QStringLiteral("clerk"));
        main->ExecMenuByCode(QStringLiteral("803"));
        QCOMPARE(seen, QStringList{QStringLiteral("SetPage 0")});
        QVERIFY(rememberedWhileShown);
        // The work-special dialog is remembered only while shown, and neither dialog counts as a
        // child window.
        QCOMPARE(main->GetWorkSpecial(), nullptr);
        QCOMPARE(children().count(), 0);
    }

    // A granted command whose window this build lacks opens nothing and says
    // so on the status line, also when its handler is not wired at all.
    void unregisteredWindowOpensNothing_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("rights");
        QTest::newRow("window not registered")
            << QStringLiteral("进货开单...") << QStringLiteral("402,");
        QTest::newRow("handler not wired")
            << QStringLiteral("应收款帐龄分析...") << QStringLiteral("608,");
    }
    void unregisteredWindowOpensNothing() {
        QFETCH(QString, caption);
        QFETCH(QString, rights);
        main->SetUserPower(rights, QStringLiteral("clerk"));
        run(caption);
        QCOMPARE(children().count(), 0);
        QVERIFY(prompt->texts().isEmpty());
        // Nothing opens and no prompt appears; the notice goes to the status line.
        QCOMPARE(main->statusMessage(), QStringLiteral("此功能暂未提供"));
        // The notice leaves the status bar's own controls in view.
        QVERIFY(main->styleSelector()->isVisible());
        QVERIFY(main->dateBox()->isVisible());
        QCOMPARE(main->userText(), QStringLiteral("业务员 － clerk"));
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        // `mkpath` creates the screenshot folder when it is missing; the image is saved next to
        // the test binary.
        QDir().mkpath(folder);
        QVERIFY(main->statusBar()->grab().save(folder + QStringLiteral("/statusbar-notice.png")));
    }

    void warningsWindowAfterLogin_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("opens");
        QTest::newRow("abnormal sales") << "440," << true;
        QTest::newRow("overdue transport") << "441," << true;
        QTest::newRow("no warning code") << "406,413," << false;
    }
    void warningsWindowAfterLogin() {
        QFETCH(QString, rights);
        QFETCH(bool, opens);
        main->SetUserPower(rights, QStringLiteral("clerk"));
        // The main window looks for warnings half a second after the login.
        // A timer started after its one and due later fires after it, also
        // on a machine too busy to keep time.
        QObject afterIt;
        bool past = false;
        // The timer is due at 600 ms, after the main window's own check, and is owned by `afterIt`
        // so it cannot outlive the test. `QTRY_VERIFY_WITH_TIMEOUT` allows up to 60 s.
        QTimer::singleShot(600, Qt::PreciseTimer, &afterIt, [&past] { past = true; });
        QTRY_VERIFY_WITH_TIMEOUT(past, 60000);
        QWidget* warnings = children().find(QStringLiteral("TfrmPrompt"));
        QCOMPARE(warnings != nullptr, opens);
        // The warnings window opened after login shows kind 0.
        if (warnings)
            QCOMPARE(probe(warnings)->calls, QStringList{QStringLiteral("ShowWarnings 0")});
    }

    void warningMenuShowsItsKind() {
        main->SetUserPower(QStringLiteral("416,"), QStringLiteral("clerk"));
        // The credit-overrun menu item opens the warnings window with kind 4.
        run(QStringLiteral("信誉额超支客户..."));
        QWidget* warnings = children().find(QStringLiteral("TfrmPrompt"));
        QVERIFY(warnings);
        QCOMPARE(probe(warnings)->calls, QStringList{QStringLiteral("ShowWarnings 4")});
    }

    void styles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("smallBar");
        QTest::addColumn<bool>("side");
        QTest::addColumn<bool>("showButton");
        QTest::addColumn<bool>("largeBar");
        QTest::addColumn<bool>("home");
        // Per style: small bar, side bar, show-side button, large bar, and the home page filling
        // the work area.
        QTest::newRow("basic") << 0 << true << true << true << false << false;
        QTest::newRow("navigation") << 1 << true << false << false << false << true;
        QTest::newRow("quick") << 2 << false << false << true << true << false;
    }
    void styles() {
        QFETCH(int, style);
        QFETCH(bool, smallBar);
        QFETCH(bool, side);
        QFETCH(bool, showButton);
        QFETCH(bool, largeBar);
        QFETCH(bool, home);
        // The home page is loaded before the style is set, so the navigation style has content to
        // show.
        QVERIFY(main->homePage()->openHome());
        main->SetUserPower(QStringLiteral("406,"), QStringLiteral("admin"));
        main->SetStyle(style);
        QCOMPARE(main->smallToolBar()->isVisible(), smallBar);
        QCOMPARE(main->sideBar()->isVisible(), side);
        QAction* showSide = main->commandAction(CommandBar::NewToolBar, QStringLiteral("显示"));
        QCOMPARE(showSide->isVisible(), showButton);
        // Shown means the user can reach it: on a bar that is itself shown.
        QCoreApplication::processEvents();
        auto reachable = [showSide](QToolBar* bar) {
            QWidget* button = bar->widgetForAction(showSide);
            return bar->isVisible() && button && button->isVisible();
        };
        // The show-side button counts as shown only if it is visible on a bar that is itself
        // visible.
        QCOMPARE(reachable(main->smallToolBar()) || reachable(main->largeToolBar()), showButton);
        QCOMPARE(main->largeToolBar()->isVisible(), largeBar);
        QCOMPARE(main->homePage()->isVisible(), home);
        if (home) {
            // In the navigation style the home page fills exactly the viewport.
            QCOMPARE(main->homePage()->geometry(), main->mdiArea()->viewport()->rect());
            // A child opened afterwards lies above the home page.
            run(QStringLiteral("销售开单..."));
            QVERIFY(main->GetSaleBill()->isVisible());
            // Whatever lies at the centre of the new frame must be the bill or part of its frame,
            // not the home page.
            QWidget* top = main->mdiArea()->viewport()->childAt(
                main->GetSaleBill()->parentWidget()->geometry().center());
            QVERIFY(top && (top == main->GetSaleBill() ||
                            main->GetSaleBill()->parentWidget()->isAncestorOf(top)));
        } else {
            // In the other styles the hidden home page is also shrunk to zero size.
            QCOMPARE(main->homePage()->size(), QSize(0, 0));
        }
        QCoreApplication::processEvents();
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(main->grab().save(folder + QStringLiteral("/mainwindow-style-%1.png").arg(style)));
    }

    // The quick style hides the side bar; "显示" on its bar brings it back.
    void quickStyleGetsTheSideBarBack() {
        main->SetStyle(TfrmMain::QuickStyle);
        QVERIFY(!main->sideBar()->isVisible());
        QAction* showSide = main->commandAction(CommandBar::NewToolBar, QStringLiteral("显示"));
        // In the quick style the show-side button sits on the large tool bar, which stays visible.
        auto* button = qobject_cast<QToolButton*>(main->largeToolBar()->widgetForAction(showSide));
        QVERIFY(button && button->isVisible());
        button->click();
        QVERIFY(main->sideBar()->isVisible());
    }

    // Scrolling the client area either way keeps the home page over what is seen.
    void navigationHomePageFollowsScrolling() {
        QVERIFY(main->homePage()->openHome());
        main->SetUserPower(QStringLiteral("406,"), QStringLiteral("clerk"));
        main->SetStyle(TfrmMain::NavigationStyle);
        run(QStringLiteral("销售开单..."));
        QWidget* frame = main->GetSaleBill()->parentWidget();
        const QSize area = main->mdiArea()->viewport()->size();
        // Places the frame 300 px beyond both viewport edges, so both scroll bars get a range.
        frame->setGeometry(area.width() + 300, area.height() + 300, 200, 150);
        QCoreApplication::processEvents();
        for (QScrollBar* bar :
             {main->mdiArea()->horizontalScrollBar(), main->mdiArea()->verticalScrollBar()}) {
            QVERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            // After each scroll to the maximum, the home page still covers the visible viewport.
            QCOMPARE(main->homePage()->geometry(), main->mdiArea()->viewport()->rect());
        }
    }

    // Every command a home page links to can be granted in the rights dialog
    // (1 to 4 are the system links); a link nobody can be granted would answer
    // "您没有被授权使用该功能！" to everyone.
    void homePagesLinkOnlyGrantableCommands() {
        QSet<int> grantable;
        // Every code that has a box on a rights page can be granted.
        for (const RightsPage& page : Rights::pages())
            for (const RightBox& box : page.boxes)
                grantable.insert(box.code);
        const QList<int> links = homePageLinks();
        // More than 50 links must be found, so an empty or unread folder fails instead of passing.
        QVERIFY(links.size() > 50);
        for (int tag : links)
            QVERIFY2((tag >= 1 && tag <= 4) || grantable.contains(tag),
                     qPrintable(QString::number(tag)));
    }

    // Without a program on the desktop to open it, help opens in a window of its own.
    void helpWithoutLauncherOpensItsOwnWindow() {
        // The file handler is removed only for this command and restored right after, so later
        // tests capture URLs again.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        run(QStringLiteral("帮助(F1)..."));
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "captureUrl");
        QDialog* help = main->helpWindow();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QVERIFY(!help->isModal());
        QCOMPARE(help->windowTitle(), QStringLiteral("帮助"));
        auto* browser = help->findChild<QTextBrowser*>();
        QVERIFY(browser);
        QCOMPARE(browser->source(),
                 QUrl::fromLocalFile(AppFolder() + QStringLiteral("KivomarWWW/help.htm")));
        // The help page must load with visible text, not just have its source set.
        QVERIFY(!browser->toPlainText().trimmed().isEmpty());
        run(QStringLiteral("帮助(F1)..."));
        // Running help again brings the same non-modal window forward rather than opening another.
        QCOMPARE(main->helpWindow(), help); // one window, brought forward
        help->close();
    }

    void showButtonTogglesSideBar() {
        const int button = commandIndex(CommandBar::NewToolBar, QStringLiteral("显示"));
        // Each trigger flips the side bar; it starts visible, so the first trigger hides it.
        main->commandAction(button)->trigger();
        QVERIFY(!main->sideBar()->isVisible());
        main->commandAction(button)->trigger();
        QVERIFY(main->sideBar()->isVisible());
    }

    void helpAboutAndWeb() {
        run(QStringLiteral("帮助(F1)..."));
        // With the handler in place, help opens the local help page through `QDesktopServices`,
        // and that file must exist.
        QCOMPARE(openedUrls, QList<QUrl>{QUrl::fromLocalFile(
                                 AppFolder() + QStringLiteral("KivomarWWW/help.htm"))});
        QVERIFY(QFile::exists(openedUrls.first().toLocalFile()));
        openedUrls.clear();
        main->runCommand(
            commandIndex(CommandBar::NewToolBar, QStringLiteral("发邮件给恒远公司...")));
        QCOMPARE(openedUrls, QList<QUrl>{Supplier::feedbackMail()});
        // The feedback mail URL carries the subject text in its decoded query.
        QVERIFY(Supplier::feedbackMail()
                    .query(QUrl::FullyDecoded)
                    .contains(QStringLiteral("来自客户的意见")));
        QString title;
        // Accepts the about dialog at once, keeping its title for the check.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            title = dialog.windowTitle();
            return int(QDialog::Accepted);
        });
        run(QStringLiteral("关于..."));
        QCOMPARE(title, QStringLiteral("关于恒远营销管理系统"));
    }

    void tiling() {
        main->SetUserPower(QStringLiteral("406,405,"), QStringLiteral("clerk"));
        run(QStringLiteral("销售开单..."));
        run(QStringLiteral("销售订单..."));
        run(QStringLiteral("窗口水平平铺"));
        const QList<QMdiSubWindow*> frames = main->mdiArea()->subWindowList();
        // Horizontal tiling stacks the frames top to bottom at full viewport width, in
        // `subWindowList` order.
        QCOMPARE(frames[0]->width(), main->mdiArea()->viewport()->width());
        QVERIFY(frames[0]->geometry().bottom() < frames[1]->geometry().top());
        run(QStringLiteral("窗口垂直平铺"));
        // Vertical tiling places the same two frames side by side, the first to the left.
        QVERIFY(frames[0]->geometry().right() < frames[1]->geometry().left());
    }
};

// The `.moc` include after this line is needed because `Q_OBJECT` classes are defined in this
// source file.
SALES_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
