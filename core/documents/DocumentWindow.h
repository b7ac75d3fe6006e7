#pragma once

#include "core/documents/DocumentController.h"

#include <QKeySequence>
#include <QWidget>
#include <functional>

class LineGrid;
class QAction;
class QLabel;
class QToolBar;
class QVBoxLayout;

// When a command of a document window is offered.
enum class CommandUse {
    Always,  // paging, printing, new, audit
    Editing, // save, retry, delete, line commands: refused while audited
};

// The widget half of a document window: a tool bar whose buttons and keys
// follow the controller (an audited document refuses both alike), a header
// area the window fills, the line grid and a status text. Closing asks the
// controller's save question once, whichever way the window is closed.
class DocumentWindow : public QWidget {
    Q_OBJECT
public:
    DocumentWindow(TdmPublic& dm, QWidget* parent = nullptr);

    DocumentController& controller() const { return *m_controller; }
    LineGrid* lineGrid() const { return m_grid; }
    QToolBar* toolBar() const { return m_toolBar; }
    QWidget* headerArea() const { return m_header; }
    QAction* command(const QString& name) const;
    QString statusText() const;

    // The close question: true when the window may close.
    Q_INVOKABLE bool FormCloseQuery();

protected:
    // A tool-bar button (or, with onBar false, a key only) named `name`.
    QAction* addCommand(const QString& name, const QString& text, const QString& hint,
                        const QKeySequence& key, CommandUse use, std::function<void()> run,
                        bool onBar = true);
    void addSeparator();
    void setStatusText(const QString& text);
    // Re-applies the command rules after the state changed.
    virtual void updateCommands();
    void closeEvent(QCloseEvent* event) override;

private:
    DocumentController* m_controller;
    QToolBar* m_toolBar;
    QLabel* m_status;
    QWidget* m_header;
    LineGrid* m_grid;
    QHash<QString, QAction*> m_commands;
    QHash<QAction*, CommandUse> m_uses;
};
