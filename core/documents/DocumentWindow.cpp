/*
 * Builds the widget frame that document windows share: tool bar, status line, header area and line
 * grid, stacked in that order. Subclasses register commands through addCommand, which stores each
 * action by name and by its CommandUse. When the controller signals a state or paging change,
 * updateCommands enables or disables the Editing actions from canEdit. The controller's input
 * check runs TextInput::checkFields over this window, and FormCloseQuery and closeEvent both use
 * the controller's save question.
 */
#include "core/documents/DocumentWindow.h"

#include "core/documents/LineGrid.h"
#include "core/widgets/TextInput.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

DocumentWindow::DocumentWindow(TdmPublic& dm, QWidget* parent)
    : QWidget(parent), m_controller(new DocumentController(dm, this)), m_toolBar(new QToolBar),
      m_status(new QLabel), m_header(new QWidget), m_grid(new LineGrid) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);
    // The status text has the line under the tool bar to itself: beside it,
    // it pushed the line commands behind the bar's overflow button.
    m_status->setObjectName(QStringLiteral("pnlHint"));
    m_status->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(m_status);
    layout->addWidget(m_header);
    // Stretch factor 1 gives all spare height to the grid; the other parts keep their natural
    // size.
    layout->addWidget(m_grid, 1);
    connect(m_controller, &DocumentController::stateChanged, this, [this] { updateCommands(); });
    connect(m_controller, &DocumentController::pagingChanged, this, [this] { updateCommands(); });
    m_controller->setInputCheck([this] { return TextInput::checkFields(this); });
}

QAction* DocumentWindow::addCommand(const QString& name, const QString& text, const QString& hint,
                                    const QKeySequence& key, CommandUse use,
                                    std::function<void()> run, bool onBar) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The key works only while focus is inside this window, so two open documents can use the
        // same shortcuts.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // The action is added to the window itself, so a key-only command (onBar false) still has a
    // working shortcut.
    addAction(action);
    if (onBar)
        m_toolBar->addAction(action);
    // The handler checks again: a command reached by a path that skips the
    // disabled action (a test, a script) must not edit an audited document.
    connect(action, &QAction::triggered, this, [this, use, run = std::move(run)] {
        if (use == CommandUse::Editing && !m_controller->canEdit())
            return;
        run();
    });
    m_commands.insert(name, action);
    m_uses.insert(action, use);
    return action;
}

void DocumentWindow::addSeparator() {
    m_toolBar->addSeparator();
}

QAction* DocumentWindow::command(const QString& name) const {
    return m_commands.value(name);
}

void DocumentWindow::setStatusText(const QString& text) {
    m_status->setText(text);
}

QString DocumentWindow::statusText() const {
    return m_status->text();
}

void DocumentWindow::updateCommands() {
    const bool editing = m_controller->canEdit();
    for (auto it = m_uses.cbegin(); it != m_uses.cend(); ++it) {
        if (it.value() == CommandUse::Editing)
            it.key()->setEnabled(editing);
    }
}

bool DocumentWindow::FormCloseQuery() {
    return m_controller->askSaveChanges();
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    // If the save question is cancelled, the event is ignored and the window stays open.
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
