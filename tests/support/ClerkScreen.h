#pragma once

#include "core/shell/Main.h"

#include <QAction>
#include <QCoreApplication>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

// A clerk's screen of 1280x1024: the main window at that size with its left
// panel shown, and what a window shows of its commands there.
namespace ClerkScreen {

// The main window at the clerk's size in the basic style, left panel shown.
// It opens maximized, which on the test platform's smaller screen is less.
inline void showMain(TfrmMain& main) {
    main.SetStyle(TfrmMain::BasicStyle);
    main.setWindowState(Qt::WindowNoState);
    main.resize(1280, 1024);
    main.show();
    QCoreApplication::processEvents();
}

// The shown commands of a bar whose buttons are not on it whole: those behind
// its overflow button "»". A drop-down button is named by its own text.
inline QStringList commandsOffBar(const QToolBar& bar) {
    QStringList off;
    for (QAction* action : bar.actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QWidget* button = bar.widgetForAction(action);
        if (button && button->isVisible() && bar.rect().contains(button->geometry()))
            continue;
        const auto* tool = qobject_cast<const QToolButton*>(button);
        off << (action->text().isEmpty() && tool ? tool->text() : action->text());
    }
    return off;
}

// What a clerk misses of a window as it stands: commands of its shown bars
// behind their overflow buttons, and a size below the window's minimum.
inline QStringList faults(const QWidget& window) {
    QStringList found;
    for (const QToolBar* bar : window.findChildren<QToolBar*>())
        if (bar->isVisibleTo(&window) && bar->orientation() == Qt::Horizontal)
            for (const QString& command : commandsOffBar(*bar))
                found << QStringLiteral("behind »: ") + command;
    const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
    if (window.width() < least.width() || window.height() < least.height())
        found << QStringLiteral("%1x%2 below its minimum %3x%4")
                     .arg(window.width())
                     .arg(window.height())
                     .arg(least.width())
                     .arg(least.height());
    return found;
}

} // namespace ClerkScreen
