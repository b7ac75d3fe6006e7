#pragma once

#include "core/shell/ChildWindows.h"
#include "core/shell/CommandTable.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class HomePageBrowser;
class Money;
struct MoneyRec;
struct StoreDuctRec;
class QAction;
class QComboBox;

class QDateEdit;
class QDockWidget;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolBox;

// A query item of the "查询" drop-down: the right it needs, the journal it
// opens and the page of the journal's filter dialog.
struct QueryJump {
    int right;
    int journal;
    int page;
};
std::optional<QueryJump> QueryJumpFor(int view);

// The rights string of the logged-in user (the account is CurAcct, Session.h).
extern QString CurPower;

class TfrmMain;
// The one main window of the process.
extern TfrmMain* frmMain;

// The main window: the MDI frame that holds every business window, its menus,
// tool bars, side bar and home page, the rights of the logged-in user and the
// open handlers and getters through which windows reach each other.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    static const QString Caption;
    enum Style { BasicStyle = 0, NavigationStyle = 1, QuickStyle = 2 };

    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Start-up after the data module: home page, connection check, login,
    // status line, maintenance commands, display formats. False when the
    // program must end (no connection, or the start-up login was cancelled).
    bool FormCreate();
    void FormShow();

    // Login and rights.
    bool UserLogin(int mode);
    void SetUserPower(const QString& rights, const QString& account);
    void ReloadUserPower();
    void ShowNoPower();
    // A command whose window this build does not hold yet says so on the status line.
    void ShowNotProvided();
    bool HasPower(int code) const;
    QStringList PowerList;

    // Commands.
    // A click on a command's button: its rights code decides whether its
    // handler runs or the user is told he lacks the right.
    void runCommand(int index);
    void ExecMenuByCode(const QString& code);
    // A side-bar item or home-page link: 11 and up run the command of that
    // code; 1 backup, 2 restore, 3 change password, 4 the operation log.
    void MainSdBarItemClick(int tag);
    void WebBrowserLink(const QUrl& url);
    void ShowPrompt(int kind);
    QAction* commandAction(int index) const { return m_actions.value(index); }
    QAction* commandAction(CommandBar bar, const QString& caption) const;
    QListWidgetItem* sideBarItem(const QString& group, const QString& caption) const;

    // Runs a command handler directly, as a jump from another window does
    // (no right is tested); returns the window it opened or brought to front.
    QWidget* OpenHandler(const QString& handler, int view = 0);

    // Styles of the user interface.
    void SetStyle(int style);
    int CurrentStyle() const { return m_style; }

    // Child windows.
    ChildWindows& Children() const { return *m_children; }
    QMdiArea* mdiArea() const { return m_mdi; }
    HomePageBrowser* homePage() const { return m_home; }
    QDockWidget* sideBar() const { return m_sideDock; }
    // The program's own help window while it is open.
    QDialog* helpWindow() const { return m_help; }
    QToolBar* largeToolBar() const { return m_toolBar; }
    QToolBar* smallToolBar() const { return m_newToolBar; }
    QString statusText() const;
    QString userText() const;
    // The notice on the status line ("此功能暂未提供"), empty once it has gone.
    QString statusMessage() const;
    QWidget* styleSelector() const;
    QWidget* dateBox() const;
    void AddWinList(QWidget* window) { m_children->AddWinList(window); }
    void DelWinList(QWidget* window) { m_children->DelWinList(window); }
    // False when a child stayed open (ChildWindows::CloseAllChild).
    bool CloseAllChild(bool close) { return m_children->CloseAllChild(close); }
    QWidget* OpenDBTab(int view);
    void OpenStockBill(int kind);
    void SetPrtDef(QWidget* window) { m_prtDef = window; }
    QWidget* GetPrtDef() const { return m_prtDef; }

    // Open handlers other windows call before they load a document.
    QWidget* tbSaleClick() { return OpenHandler(QStringLiteral("tbSaleClick")); }
    QWidget* tbCurSaleClick() { return OpenHandler(QStringLiteral("tbCurSaleClick")); }
    QWidget* tbSaleBackClick() { return OpenHandler(QStringLiteral("tbSaleBackClick")); }
    QWidget* ntOrderClick() { return OpenHandler(QStringLiteral("ntOrderClick")); }
    QWidget* dxQuoteClick() { return OpenHandler(QStringLiteral("dxQuoteClick")); }
    QWidget* tbComeInClick() { return OpenHandler(QStringLiteral("tbComeInClick")); }
    QWidget* tbComeInBackClick() { return OpenHandler(QStringLiteral("tbComeInBackClick")); }
    QWidget* tbInOrderClick() { return OpenHandler(QStringLiteral("tbInOrderClick")); }
    QWidget* dxbtnRecProductClick() { return OpenHandler(QStringLiteral("dxbtnRecProductClick")); }
    QWidget* dxbtnCheckClick() { return OpenHandler(QStringLiteral("dxbtnCheckClick")); }
    QWidget* dxbtnMoveClick() { return OpenHandler(QStringLiteral("dxbtnMoveClick")); }
    QWidget* dxbtnDrawClick() { return OpenHandler(QStringLiteral("dxbtnDrawClick")); }
    QWidget* dxbtnSendBackClick() { return OpenHandler(QStringLiteral("dxbtnSendBackClick")); }
    QWidget* dxbtnAssembleClick() { return OpenHandler(QStringLiteral("dxbtnAssembleClick")); }
    QWidget* ntAcceptClick() { return OpenHandler(QStringLiteral("ntAcceptClick")); }
    QWidget* ntPayClick() { return OpenHandler(QStringLiteral("ntPayClick"), 1); }
    QWidget* nlInvoiceClick() { return OpenHandler(QStringLiteral("nlInvoiceClick"), 1055); }
    QWidget* nlComeInvoiceClick() { return OpenHandler(QStringLiteral("nlComeInvoiceClick")); }
    QWidget* dxInvoiceClick() { return OpenHandler(QStringLiteral("dxInvoiceClick")); }
    QWidget* tbTransportClick() { return OpenHandler(QStringLiteral("tbTransportClick")); }
    QWidget* ntExpenseClick() { return OpenHandler(QStringLiteral("ntExpenseClick")); }
    QWidget* nlOtherInComeClick(int view) {
        return OpenHandler(QStringLiteral("nlOtherInComeClick"), view);
    }
    QWidget* ntRemainSubClick(int view) {
        return OpenHandler(QStringLiteral("ntRemainSubClick"), view);
    }
    QWidget* noOrgManClick(int view) { return OpenHandler(QStringLiteral("noOrgManClick"), view); }
    QWidget* dxProductionClick() { return OpenHandler(QStringLiteral("dxProductionClick")); }
    QWidget* dxMaterialClick() { return OpenHandler(QStringLiteral("dxMaterialClick")); }
    QWidget* ntManSaleSubClick() { return OpenHandler(QStringLiteral("ntManSaleSubClick")); }
    QWidget* ntPaySubClick() { return OpenHandler(QStringLiteral("ntPaySubClick"), 223); }
    QWidget* ntRecSubClick() { return OpenHandler(QStringLiteral("ntRecSubClick"), 221); }
    QWidget* ntProductSubClick() { return OpenHandler(QStringLiteral("ntProductSubClick")); }
    QWidget* nlCurrencyBankClick() { return OpenHandler(QStringLiteral("nlCurrencyBankClick")); }

    // Getters: the window of a kind that its open handler created last, while
    // it is open; the "active" ones only while it is the active child.
    QWidget* remembered(const char* windowClass) const;
    QWidget* activeOf(const char* windowClass) const;
    template <class Window> Window* Get() const {
        return qobject_cast<Window*>(remembered(Window::staticMetaObject.className()));
    }
    template <class Window> Window* GetActive() const {
        return qobject_cast<Window*>(activeOf(Window::staticMetaObject.className()));
    }
    QWidget* GetSaleBill() const { return remembered("TfrmSaleBill"); }
    QWidget* GetCurSaleBill() const { return remembered("TfrmCurSaleBill"); }
    QWidget* GetSaleBackBill() const { return remembered("TfrmSaleBackBill"); }
    QWidget* GetOutOrderBill() const { return remembered("TfrmOutOrderBill"); }
    QWidget* GetQuoteBill() const { return remembered("TfrmQuoteBill"); }
    QWidget* GetRebate() const { return remembered("TfrmRebate"); }
    QWidget* GetComeInBill() const { return remembered("TfrmComeInBill"); }
    QWidget* GetInStoreBill() const { return remembered("TfrminStoreBill"); }
    QWidget* GetSendDrawbackBill() const { return remembered("TfrmSendDrawbackBill"); }
    QWidget* GetActiveRejectBill() const { return activeOf("TfrmRejectBill"); }
    QWidget* GetDrawBill() const { return remembered("TfrmDrawBill"); }
    QWidget* GetMoveBill() const { return remembered("TfrmMoveBill"); }
    QWidget* GetInOrderBill() const { return remembered("TfrmInOrderBill"); }
    QWidget* GetComeInBackBill() const { return remembered("TfrmComeInBackBill"); }
    QWidget* GetCheckBill() const { return remembered("TfrmCheckBill"); }
    QWidget* GetAssembleBill() const { return remembered("TfrmAssembleBill"); }
    QWidget* GetPriceChange() const { return remembered("TfrmPriceChange"); }
    QWidget* GetAllocate() const { return remembered("TfrmAllocate"); }
    QWidget* GetActiveDBTab() const { return activeOf("TfrmDBTab"); }
    QWidget* GetPayWin() const { return remembered("TfrmPayWin"); }
    QWidget* GetReceive() const { return remembered("TfrmReceive"); }
    QWidget* GetInvoiceInput() const { return remembered("TfrmInvoiceInput"); }
    QWidget* GetComeInvoiceInput() const { return remembered("TfrmComeInvoiceInput"); }
    QWidget* GetTranUnit() const { return remembered("TfrmTranUnit"); }
    QWidget* GetTransport() const { return remembered("TfrmTransport"); }
    QWidget* GetActiveOtherEarning() const { return activeOf("TfrmOtherEarning"); }
    QWidget* GetManager() const { return remembered("TfrmManager"); }
    QWidget* GetActiveProduce() const { return activeOf("TFrmProduce"); }
    QWidget* GetActivePM() const { return activeOf("TfrmPM"); }
    QWidget* GetWorkSpecial() const { return remembered("TfrmWorkSpecial"); }

    // Counters and postings the document windows call; they work on the data
    // module and answer false (or an empty text) when the database refused.
    QString GetWholeNo();
    QString GetAuthorNum(int counter);
    bool SaveMoney(const MoneyRec& rec);
    bool SaveRemain(const MoneyRec& rec, bool insert, bool deleteFirst);
    bool DelMoney(const QString& wholeNo);
    bool DelRemain(const QString& partyId, const QString& wholeNo);
    bool CheckBankMoney(const QString& accountId, Money amount);
    bool AddInvoiceManage(const QString& billNo, const QString& date, const QString& clientId,
                          const QString& productId, Money amount, const QString& remark,
                          const QString& wholeNo, const QString& formFlag);
    bool DelInvoiceManage(const QString& wholeNo);
    bool DelBillStoreDuct(const QString& wholeNo);
    bool StoreDuctHook(const StoreDuctRec& movement, qint64 pid);
    bool DuctChangedHook(const QString& productId);
    // The rate of a product's unit to its base unit (1.0 for every unit).
    double GetUnitRate(const QString& productId, const QString& unitName);

    // Hands down the result of the exit question to tests and the program entry.
    bool closedForGood() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using CoreHandler = std::function<void(const Command& sender)>;

    // Building (MainBars.cpp).
    void buildFrame();
    void buildCommands();
    void buildMenu(QMenu* menu, const Command& submenu);
    void buildToolBars();
    void buildSideBar();
    void buildStatusBar();
    void fillWindowList(QMenu* menu);
    void placeHomePage();
    void fitHomePage();

    // Dispatch (Main.cpp).
    void dispatch(const Command& owner, const Command& sender);
    QWidget* runHandler(const QString& name, const Command& sender);
    QVariantList setUpArgs(const OpenRule& rule, int view) const;

    // The handlers of the main window itself (MainCommands.cpp).
    void registerCoreHandlers();
    void noDataInitClick(const Command& sender);
    void noUserMangerClick();
    void nlSetDotClick();
    void nlhelpClick();
    void nhAboutClick();
    void mnuToWebClick(int view);
    void nwhTileClick(int view);
    void nlStorageClick(const Command& sender);
    void dxbsComeInClick(int view);

    QMdiArea* m_mdi = nullptr;
    ChildWindows* m_children = nullptr;
    HomePageBrowser* m_home = nullptr;
    QDockWidget* m_sideDock = nullptr;
    QToolBox* m_sideBox = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_newToolBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_userLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QTimer m_messageTimer;
    QComboBox* m_styleBox = nullptr;
    QDateEdit* m_dateBox = nullptr;
    QMenu* m_windowMenu = nullptr;
    QList<QAction*> m_actions; // by command index; nullptr for separators
    QHash<int, QListWidgetItem*> m_sideItems;
    QHash<QString, CoreHandler> m_handlers;
    QTimer m_halfSecond;
    QPointer<QWidget> m_prtDef;
    QPointer<QDialog> m_help;
    int m_style = BasicStyle;
    bool m_closed = false;
};
