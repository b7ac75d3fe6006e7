// Building the main window's frame, menus, bars and side bar from the command table.
#include "core/shell/HomePage.h"
#include "core/shell/Main.h"
#include "core/widgets/DateInput.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDockWidget>
#include <QIconEngine>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>

namespace {

// A large icon drawn from the command's caption: a coloured tile with its first character.
QPixmap captionPixmap(const QString& caption, int size) {
    // Trimmed, so " 销售" and "销售" get the same hue and the same first character.
    const QString text = caption.trimmed();
    const uint hue = qHash(text) % 360;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // Inset by 1 px with corner radius size/6: a 32 px tile gets about 5.3 px corners.
    tile.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    QLinearGradient shade(0, 0, 0, size);
    shade.setColorAt(0, QColor::fromHsv(int(hue), 90, 245));
    // Top to bottom the colour grows more saturated and darker at the same hue.
    shade.setColorAt(1, QColor::fromHsv(int(hue), 170, 185));
    painter.fillPath(tile, shade);
    painter.setPen(QColor(255, 255, 255));
    QFont font = QApplication::font();
    // Integer arithmetic: 32 px gives a 17 px glyph (352 / 20).
    font.setPixelSize(size * 11 / 20);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text.left(1));
    return pixmap;
}

// Draws the tile when it is first shown, at the size shown: the bars and the
// side bar's pages hold some hundred, of which a start shows a page or two.
class CaptionIconEngine : public QIconEngine {
public:
    explicit CaptionIconEngine(QString caption) : m_caption(std::move(caption)) {}

    QIconEngine* clone() const override { return new CaptionIconEngine(m_caption); }
    QString key() const override { return QStringLiteral("CaptionIconEngine"); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // The tile is square: a 32×20 request draws a 20 px tile.
        const int side = std::min(size.width(), size.height());
        // Only one size is cached, so alternating sizes redraw each time.
        if (m_drawn.isNull() || m_drawn.width() != side)
            m_drawn = captionPixmap(m_caption, side);
        // Normal and Active get the cached tile; Disabled and Selected get the style's variant of
        // it.
        if (mode != QIcon::Disabled && mode != QIcon::Selected)
            return m_drawn;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, m_drawn, &option);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    QString m_caption;
    QPixmap m_drawn; // at the last size asked for
};

QIcon captionIcon(const QString& caption) {
    // QIcon takes ownership of the engine.
    return QIcon(new CaptionIconEngine(caption));
}

// The order must match the Style enum, because the combo's index is passed straight to SetStyle.
const QStringList StyleNames = {QStringLiteral("   基 本 风 格"), QStringLiteral("   导 航 风 格"),
                                QStringLiteral("   快 捷 风 格")};

} // namespace

void TfrmMain::buildFrame() {
    QFont font = QApplication::font();
    // Families are tried in order, so systems without the first font fall back to the others.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(12);
    setFont(font);
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QColor(50, 80, 124));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    m_children = new ChildWindows(m_mdi, this);
    // The home page lies in the MDI client area, behind every child window.
    m_home = new HomePageBrowser(m_mdi->viewport());
    m_home->lower();
    m_home->hide();
    connect(m_home, &HomePageBrowser::commandRequested, this, &TfrmMain::MainSdBarItemClick);
    // eventFilter resizes the home page whenever the viewport is resized.
    m_mdi->viewport()->installEventFilter(this);
    // Scrolling the client area moves its children, the home page among them:
    // it is put back over the visible area on every scroll, either way.
    connect(m_mdi->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TfrmMain::fitHomePage);
    connect(m_mdi->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrmMain::fitHomePage);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        // A newly activated child could otherwise end up behind the home page.
        if (m_style == NavigationStyle)
            m_home->lower();
    });
    if (QScreen* screen = QApplication::primaryScreen())
        connect(screen, &QScreen::geometryChanged, this, [this] {
            // A screen change drops the navigation style back to basic.
            if (m_style == NavigationStyle)
                SetStyle(BasicStyle);
        });
    // Sets the size used when the window is un-maximized.
    resize(1024, 740);
    setWindowState(Qt::WindowMaximized);
}

void TfrmMain::buildCommands() {
    const QList<Command>& commands = CommandTable::all();
    // One slot per command index; separators keep nullptr, and submenus get their menu action
    // later.
    m_actions.fill(nullptr, commands.size());
    // Every item gets one action, wherever it is shown (or not shown at all).
    for (const Command& command : commands) {
        if (command.kind != CommandKind::Item)
            continue;
        auto* action = new QAction(command.caption, this);
        // Maintenance commands start hidden; FormCreate shows them when the session allows.
        action->setVisible(!command.isHidden() && !(command.flags & Maintenance));
        action->setEnabled(!command.isDisabled());
        if (command.flags & Toggle) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (command.flags & HelpKey)
            action->setShortcut(QKeySequence(Qt::Key_F1));
        const int index = command.index;
        // Every route goes through runCommand, so menu, bar and shortcut apply the same rights
        // test.
        connect(action, &QAction::triggered, this, [this, index] { runCommand(index); });
        m_actions[command.index] = action;
    }
    for (int index : CommandTable::topLevel(CommandBar::MainMenu)) {
        const Command& top = CommandTable::at(index);
        QMenu* menu = menuBar()->addMenu(top.caption);
        // The slot is reused for the menu's own action, so visibility is handled like an item's.
        m_actions[index] = menu->menuAction();
        menu->menuAction()->setVisible(!top.isHidden());
        buildMenu(menu, top);
        if (top.caption == QStringLiteral("窗口管理(&W)")) {
            m_windowMenu = menu;
            // The window list is rebuilt on every opening.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowList(menu); });
        }
    }
    for (const Command& command : commands) {
        // Submenus outside the menu bar (the drop-downs and the loose ones).
        if (command.kind == CommandKind::Submenu && command.bar != CommandBar::MainMenu &&
            command.bar != CommandBar::SideBar && command.parent < 0) {
            auto* menu = new QMenu(command.caption, this);
            m_actions[command.index] = menu->menuAction();
            menu->menuAction()->setVisible(!command.isHidden());
            buildMenu(menu, command);
        }
    }
    // The window list sits in place of its placeholder item.
    if (QAction* placeholder = commandAction(CommandBar::MainMenu, QStringLiteral("New Item")))
        if (!placeholder->menu())
            placeholder->setVisible(false);
}

void TfrmMain::buildMenu(QMenu* menu, const Command& submenu) {
    // Items reuse the one shared action, so a command in both a menu and a bar has a single
    // enabled, visible and checked state.
    for (int child : submenu.children) {
        const Command& command = CommandTable::at(child);
        switch (command.kind) {
        case CommandKind::Separator:
            menu->addSeparator();
            break;
        case CommandKind::Item:
            menu->addAction(m_actions[child]);
            break;
        case CommandKind::Submenu: {
            QMenu* inner = menu->addMenu(command.caption);
            m_actions[child] = inner->menuAction();
            inner->menuAction()->setVisible(!command.isHidden());
            buildMenu(inner, command);
            break;
        }
        }
    }
}

void TfrmMain::fillWindowList(QMenu* menu) {
    // Only the entries marked by the property are removed; the menu's fixed commands stay.
    for (QAction* action : menu->actions())
        if (action->property("windowListItem").toBool())
            delete action;
    qDeleteAll(menu->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    // A new group per opening; QActionGroup is exclusive by default, so one entry is checked.
    auto* group = new QActionGroup(menu);
    const int current = m_children->currentIndex();
    for (int i = 0; i < m_children->count(); ++i) {
        QAction* item = menu->addAction(m_children->caption(i));
        item->setProperty("windowListItem", true);
        item->setCheckable(true);
        item->setChecked(i == current);
        group->addAction(item);
        // The index is captured when the menu opens and the list is rebuilt at every opening, so
        // it matches the child order shown.
        connect(item, &QAction::triggered, this, [this, i] { m_children->showAt(i); });
    }
}

void TfrmMain::buildToolBars() {
    m_toolBar = addToolBar(QStringLiteral("ToolBar"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    m_newToolBar = addToolBar(QStringLiteral("NewToolBar"));
    m_newToolBar->setObjectName(QStringLiteral("NewToolBar"));
    m_newToolBar->setIconSize(QSize(20, 20));
    m_newToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_newToolBar->setMovable(false);
    for (CommandBar which : {CommandBar::ToolBar, CommandBar::NewToolBar}) {
        QToolBar* bar = which == CommandBar::ToolBar ? m_toolBar : m_newToolBar;
        for (int index : CommandTable::topLevel(which)) {
            const Command& command = CommandTable::at(index);
            if (command.kind == CommandKind::Separator) {
                bar->addSeparator();
                continue;
            }
            QAction* action = m_actions[index];
            // The icon sits on the shared action, so menus that hold the same command show it too.
            action->setIcon(captionIcon(command.caption));
            if (command.kind == CommandKind::Submenu) {
                // A drop-down button ("查询", the hidden web button).
                auto* button = new QToolButton(bar);
                button->setDefaultAction(action);
                button->setPopupMode(QToolButton::InstantPopup);
                button->setToolButtonStyle(bar->toolButtonStyle());
                QAction* holder = bar->addWidget(button);
                // A widget in a bar is hidden through the action addWidget returns.
                holder->setVisible(!command.isHidden());
                continue;
            }
            bar->addAction(action);
        }
    }
    // The quick style hides the small bar but keeps "显示", so the side bar can
    // be brought back: the large bar carries it too.
    if (QAction* showSide = commandAction(CommandBar::NewToolBar, QStringLiteral("显示"))) {
        m_toolBar->addSeparator();
        // The same action sits on both bars, so its checked state is shared.
        m_toolBar->addAction(showSide);
    }
}

void TfrmMain::buildSideBar() {
    m_sideDock = new QDockWidget(this);
    m_sideDock->setObjectName(QStringLiteral("MainSdBar"));
    m_sideDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty title widget removes the dock's title bar.
    m_sideDock->setTitleBarWidget(new QWidget(m_sideDock));
    m_sideBox = new QToolBox(m_sideDock);
    m_sideBox->setMinimumWidth(118);
    for (int index : CommandTable::topLevel(CommandBar::SideBar)) {
        const Command& group = CommandTable::at(index);
        if (group.isHidden())
            continue; // a hidden group is not offered
        auto* list = new QListWidget(m_sideBox);
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::TopToBottom);
        list->setWrapping(false);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setMovement(QListView::Static);
        list->setIconSize(QSize(32, 32));
        list->setGridSize(QSize(108, 62));
        list->setWordWrap(true);
        list->setStyleSheet(
            QStringLiteral("QListWidget { background: rgb(92, 120, 160); color: white; }"));
        for (int child : group.children) {
            const Command& item = CommandTable::at(child);
            auto* entry = new QListWidgetItem(captionIcon(item.caption), item.caption, list);
            // The command's view is the click tag: 11 and up run a command by code, 1 to 4 a
            // system command.
            entry->setData(Qt::UserRole, item.view);
            entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
            m_sideItems.insert(child, entry);
        }
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* entry) {
            MainSdBarItemClick(entry->data(Qt::UserRole).toInt());
        });
        m_sideBox->addItem(list, group.caption);
    }
    m_sideDock->setWidget(m_sideBox);
    addDockWidget(Qt::LeftDockWidgetArea, m_sideDock);
}

QListWidgetItem* TfrmMain::sideBarItem(const QString& group, const QString& caption) const {
    // A linear scan in hash order; the first item whose caption and parent caption both match
    // wins.
    for (auto it = m_sideItems.constBegin(); it != m_sideItems.constEnd(); ++it) {
        const Command& item = CommandTable::at(it.key());
        if (item.caption == caption && CommandTable::at(item.parent).caption == group)
            return it.value();
    }
    return nullptr;
}

void TfrmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    m_statusLabel = new QLabel(bar);
    m_statusLabel->setMinimumWidth(120);
    bar->addWidget(m_statusLabel);
    bar->addWidget(new QLabel(QStringLiteral("界面风格选择"), bar));
    m_styleBox = new QComboBox(bar);
    m_styleBox->addItems(StyleNames);
    bar->addWidget(m_styleBox);
    // activated fires only on the user's choice, so setCurrentIndex in SetStyle does not call back
    // into it.
    connect(m_styleBox, &QComboBox::activated, this, &TfrmMain::SetStyle);
    m_userLabel = new QLabel(QStringLiteral("业务员 －"), bar);
    m_userLabel->setMinimumWidth(140);
    bar->addWidget(m_userLabel);
    m_dateBox = new DateInput(QDate::currentDate(), bar);
    m_dateBox->setCalendarPopup(true);
    m_dateBox->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    bar->addWidget(m_dateBox);
    // Short notices get a place of their own: QStatusBar::showMessage would
    // hide the style selector, the user and the date while it shows.
    m_messageLabel = new QLabel(bar);
    m_messageLabel->setObjectName(QStringLiteral("lblMessage"));
    bar->addWidget(m_messageLabel, 1);
    m_messageTimer.setSingleShot(true);
    connect(&m_messageTimer, &QTimer::timeout, m_messageLabel, &QLabel::clear);
}

void TfrmMain::SetStyle(int style) {
    // Values outside 0 to 2 are ignored and change nothing.
    if (style < BasicStyle || style > QuickStyle)
        return;
    m_style = style;
    if (m_styleBox->currentIndex() != style)
        m_styleBox->setCurrentIndex(style);
    QAction* showSide = commandAction(CommandBar::NewToolBar, QStringLiteral("显示"));
    // Basic: small bar and side bar. Navigation: small bar and home page, "显示" hidden. Quick:
    // large bar only, with "显示" unchecked.
    m_newToolBar->setVisible(style != QuickStyle);
    m_sideDock->setVisible(style == BasicStyle);
    showSide->setVisible(style != NavigationStyle);
    showSide->setChecked(style == BasicStyle);
    m_toolBar->setVisible(style == QuickStyle);
    placeHomePage();
}

void TfrmMain::fitHomePage() {
    // Only the navigation style keeps the home page over the visible area.
    if (m_style == NavigationStyle)
        m_home->setGeometry(m_mdi->viewport()->rect());
}

void TfrmMain::placeHomePage() {
    if (m_style != NavigationStyle) {
        m_home->hide();
        // Zero size keeps the hidden page out of the scrollable area.
        m_home->resize(0, 0);
        return;
    }
    m_home->setGeometry(m_mdi->viewport()->rect());
    m_home->show();
    m_home->lower();
    // Raising every sub-window keeps all children above the home page.
    for (QMdiSubWindow* frame : m_mdi->subWindowList())
        frame->raise();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize &&
        m_style == NavigationStyle)
        m_home->setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent*>(event)->size()));
    return QMainWindow::eventFilter(watched, event);
}
