/*
 * Runs the main window: start-up, login, the user's rights and the routing of every command click,
 * side-bar tag, home-page link and cross-window jump to a handler. runCommand swaps a large button
 * for its menu twin. dispatch tests the rights code and picks the handler of the first command
 * with that code. runHandler tries the window's own handlers, then registered custom handlers,
 * then an open rule that opens a child window with arguments from setUpArgs. SetUserPower fills
 * PowerList and restarts a half-second timer that shows the warnings window to holders of certain
 * rights.
 */
#include "core/shell/Main.h"

#include "core/accounts/Rights.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/HomePage.h"
#include "core/shell/MainServices.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

// The raw rights string from the last SetUserPower; PowerList holds its codes.
QString CurPower;
TfrmMain* frmMain = nullptr;

const QString TfrmMain::Caption = QStringLiteral("恒远鸿略营销管理--NT专业版");

namespace {

const QString NoPowerText = QStringLiteral("您没有被授权使用该功能！");
const QString NotProvidedText = QStringLiteral("此功能暂未提供");

// Rights whose holder gets the warnings window after login.
constexpr int WarningCodes[] = {414, 415, 416, 417, 440, 441};

} // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    // The first window built registers itself; a later one leaves it in place.
    if (!frmMain)
        frmMain = this;
    setWindowTitle(Caption);
    // Single-shot, so several rights changes within 500 ms end in one ShowPrompt(0).
    m_halfSecond.setSingleShot(true);
    m_halfSecond.setInterval(500);
    connect(&m_halfSecond, &QTimer::timeout, this, [this] { ShowPrompt(0); });
    // buildFrame creates the MDI area, child list and home page, and buildCommands fills
    // m_actions; the later builders read both, so this order is needed.
    buildFrame();
    buildCommands();
    buildToolBars();
    buildSideBar();
    buildStatusBar();
    registerCoreHandlers();
}

TfrmMain::~TfrmMain() {
    m_halfSecond.stop();
    if (frmMain == this)
        frmMain = nullptr;
}

bool TfrmMain::FormCreate() {
    // The home page is opened before the connection check, so it shows even when start-up fails.
    m_home->openHome();
    PowerList.clear();
    // Without a data module a default SessionInfo is checked.
    const SessionInfo session = dmPublic ? dmPublic->GetSessionInfo() : SessionInfo{};
    if (!session.mainConnected) {
        Prompt::warning(QStringLiteral("数据库连接失败！"));
        return false;
    }
    if (!UserLogin(0))
        return false;
    m_statusLabel->setText(QStringLiteral("    ") + session.statusText);
    // buildCommands hid every maintenance command; only a session that allows it shows them again.
    for (const Command& command : CommandTable::all())
        if ((command.flags & Maintenance) && m_actions.value(command.index))
            m_actions[command.index]->setVisible(session.showMaintenance);
    LoadDisplayFormats();
    return true;
}

void TfrmMain::FormShow() {
    SetStyle(BasicStyle);
}

bool TfrmMain::UserLogin(int mode) {
    // Mode 2 is an unlock and loops until the login succeeds, so only other modes can return
    // false.
    std::optional<MainServices::LoginResult> result = MainServices::login(this, mode);
    // Unlocking has no way out but the right password.
    while (mode == 2 && !result)
        result = MainServices::login(this, mode);
    if (result)
        SetUserPower(result->rights, result->account);
    // Every non-unlock attempt is logged, a cancelled one as well.
    if (mode != 2 && dmPublic)
        dmPublic->LogOperation(QStringLiteral("登录"), windowTitle(), QString());
    if (mode == 2) {
        // After an unlock the active child comes back from minimized or maximized state.
        if (QMdiSubWindow* active = m_mdi->currentSubWindow())
            active->showNormal();
    }
    return result.has_value();
}

void TfrmMain::SetUserPower(const QString& rights, const QString& account) {
    CurPower = rights;
    CurAcct = account;
    m_userLabel->setText(QStringLiteral("业务员 － ") + account);
    // Each change of user or rights also resets the working date to today.
    m_dateBox->setDate(QDate::currentDate());
    PowerList = Rights::codes(rights);
    PowerList.removeAll(QString());
    m_halfSecond.start();
}

void TfrmMain::ReloadUserPower() {
    if (!dmPublic ||
        !dmPublic->ExecSql(QStringLiteral("SELECT Qx, Acct FROM tabPower WHERE Acct = ?"),
                           {CurAcct}, 1))
        return;
    if (!dmPublic->qryCom1.eof())
        SetUserPower(dmPublic->qryCom1.text(0), dmPublic->qryCom1.text(1));
}

void TfrmMain::ShowNoPower() {
    Prompt::warning(NoPowerText);
}

void TfrmMain::ShowNotProvided() {
    m_messageLabel->setText(NotProvidedText);
    // The notice clears itself after 3 seconds through m_messageTimer's timeout.
    m_messageTimer.start(3000);
}

QString TfrmMain::statusMessage() const {
    return m_messageLabel->text();
}

QWidget* TfrmMain::styleSelector() const {
    return m_styleBox;
}

QWidget* TfrmMain::dateBox() const {
    return m_dateBox;
}

bool TfrmMain::HasPower(int code) const {
    // Exact text match: 414 looks for "414", so an entry "0414" would not count.
    return PowerList.contains(QString::number(code));
}

QString TfrmMain::statusText() const {
    return m_statusLabel->text();
}

QString TfrmMain::userText() const {
    return m_userLabel->text();
}

QAction* TfrmMain::commandAction(CommandBar bar, const QString& caption) const {
    const Command* command = CommandTable::find(bar, caption);
    return command ? m_actions.value(command->index) : nullptr;
}

void TfrmMain::runCommand(int index) {
    const Command& command = CommandTable::at(index);
    // Separators and submenus carry no handler and are ignored.
    if (command.kind != CommandKind::Item)
        return;
    // A large button runs whatever its menu twin runs, rights included.
    dispatch(command.twin >= 0 ? CommandTable::at(command.twin) : command, command);
}

void TfrmMain::dispatch(const Command& owner, const Command& sender) {
    if (owner.hasCode() && !HasPower(owner.code)) {
        ShowNoPower();
        return;
    }
    // Every button of a code runs the handler of the first button with that code.
    const Command* first = CommandTable::firstWithCode(owner.code);
    // When no command carries the code, the owner's own handler runs.
    runHandler(first ? first->handler : owner.handler, sender);
}

void TfrmMain::ExecMenuByCode(const QString& code) {
    bool ok = false;
    const int value = code.toInt(&ok);
    // Round trip rejects non-canonical text: "012" parses to 12 but prints as "12", so nothing
    // runs.
    if (!ok || QString::number(value) != code)
        return;
    if (const Command* command = CommandTable::firstWithCode(value))
        runCommand(command->index);
}

void TfrmMain::MainSdBarItemClick(int tag) {
    // Tags 0, 5 to 10 and negatives run nothing.
    if (tag >= 11) {
        ExecMenuByCode(QString::number(tag));
        return;
    }
    static const char* const system[] = {"数据备份...", "数据恢复...", "修改密码...",
                                         "查阅操作日志..."};
    if (tag >= 1 && tag <= 4) {
        const Command* command =
            CommandTable::find(CommandBar::MainMenu, QString::fromUtf8(system[tag - 1]));
        if (command)
            runCommand(command->index);
    }
}

void TfrmMain::WebBrowserLink(const QUrl& url) {
    const HomeLink link = ParseHomeLink(url);
    // Follow and Nothing links are left to the browser's own handling.
    if (link.kind == HomeLink::Kind::Command)
        MainSdBarItemClick(link.tag);
}

void TfrmMain::ShowPrompt(int kind) {
    bool warned = false;
    for (int code : WarningCodes)
        warned = warned || HasPower(code);
    if (!warned)
        return;
    if (const auto rule = OpenRules::forHandler(QStringLiteral("ShowPrompt")))
        m_children->open(*rule, 0, {kind});
}

QWidget* TfrmMain::OpenHandler(const QString& handler, int view) {
    // The synthetic sender holds only handler and view; it bypasses dispatch, so no right is
    // tested.
    Command sender;
    sender.handler = handler;
    sender.view = view;
    return runHandler(handler, sender);
}

// Only the open-rule path returns a window; core and custom handlers return nullptr even when they
// open one.
QWidget* TfrmMain::runHandler(const QString& name, const Command& sender) {
    if (name.isEmpty())
        return nullptr;
    if (const auto it = m_handlers.constFind(name); it != m_handlers.constEnd()) {
        (*it)(sender);
        return nullptr;
    }
    if (const WindowRegistry::Handler* custom = WindowRegistry::handler(name)) {
        (*custom)(*this, sender.view);
        return nullptr;
    }
    const auto rule = OpenRules::forHandler(name);
    // A rule whose window class is not registered counts as not provided, like a missing rule.
    if (!rule || !WindowRegistry::has(rule->windowClass)) {
        ShowNotProvided();
        return nullptr;
    }
    return m_children->open(*rule, sender.view, setUpArgs(*rule, sender.view));
}

QVariantList TfrmMain::setUpArgs(const OpenRule& rule, int view) const {
    // For view 3: View gives {3}, ViewMinusOne {2}; IncomeKind gives {1} for view 0 and {0}
    // otherwise.
    switch (rule.args) {
    case SetUpArgs::None:
        return {};
    case SetUpArgs::View:
        return {view};
    case SetUpArgs::ViewMinusOne:
        return {view - 1};
    case SetUpArgs::IncomeKind:
        return {view == 0 ? 1 : 0};
    case SetUpArgs::Zero:
        return {0};
    case SetUpArgs::ViewWithoutFilter:
        return {view, QString()};
    case SetUpArgs::ExpenseClaimRights:
        // Two booleans, the rights 111 and 112 of the current user.
        return {HasPower(111), HasPower(112)};
    }
    return {};
}

QWidget* TfrmMain::OpenDBTab(int view) {
    // View 0 has a rule of its own; every other view shares the generic one.
    const auto rule = OpenRules::forHandler(view == 0 ? QStringLiteral("OpenDBTab.Storage")
                                                      : QStringLiteral("OpenDBTab"));
    if (!rule || !WindowRegistry::has(rule->windowClass)) {
        ShowNotProvided();
        return nullptr;
    }
    return m_children->open(*rule, view, setUpArgs(*rule, view));
}

void TfrmMain::OpenStockBill(int kind) {
    static const char* const handlers[] = {"dxbtnRecProductClick", "tbComeInClick",
                                           "dxbtnCheckClick", "dxbtnMoveClick"};
    // Kinds outside 0 to 3 are ignored; the handlers run without a rights test.
    if (kind >= 0 && kind <= 3)
        OpenHandler(QString::fromLatin1(handlers[kind]));
}

QWidget* TfrmMain::remembered(const char* windowClass) const {
    return m_children->remembered(QString::fromLatin1(windowClass));
}

QWidget* TfrmMain::activeOf(const char* windowClass) const {
    return m_children->active(QString::fromLatin1(windowClass));
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // The program's question first, so No leaves every window as it was; then
    // each child closes and asks its own question once. A child that stays
    // open keeps the program running.
    if (!Prompt::askYesNo(QStringLiteral("是否真要退出恒远鸿略营销管理软件？")) ||
        !m_children->CloseAllChild(true)) {
        event->ignore();
        return;
    }
    // Reached only once the user and every child agreed; the cleared rights and m_closed make
    // closedForGood() true.
    m_halfSecond.stop();
    PowerList.clear();
    m_closed = true;
    event->accept();
}
