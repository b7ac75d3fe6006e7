#pragma once

#include "core/shell/WindowRegistry.h"

#include <QHash>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariantList>

class QMdiArea;

// The frame of one child window inside the MDI area; tells when the user (or
// the window itself) closed it, after the window's own close question agreed.
class ChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit ChildFrame(QWidget* parent = nullptr);

signals:
    void closed(ChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_delivering = false;
};

// The child windows of the main window: the window list with its back and
// forward steps, the open patterns (single instance, one per view, modal) and
// the windows remembered for the getters. A window that has closed is gone
// from the list at once, and no getter hands it out again.
class ChildWindows : public QObject {
    Q_OBJECT
public:
    ChildWindows(QMdiArea* area, QWidget* owner);

    // The window list: caption as the window had it when it opened.
    void AddWinList(QWidget* window);
    void DelWinList(QWidget* window);
    int count() const { return int(m_items.size()); }
    QString caption(int index) const { return m_items.at(index).caption; }
    QWidget* window(int index) const { return m_items.at(index).window; }
    QList<QWidget*> windows() const;
    // The list item of the active child, -1 when none is active.
    int currentIndex() const;
    // Shows the window of a list item (restored when minimised, in front).
    void showAt(int index);
    void showWindow(QWidget* window);
    // "后退" (view 0) and "前进" (view 1).
    void step(int view);

    // Close true: closes every child through close(), in child order, so each
    // asks its own close question once; stops at the first child that stays
    // open and answers false. Close false: minimises every child.
    bool CloseAllChild(bool close);

    // Makes a new window an MDI child: frame, window list, shown.
    QWidget* adopt(QWidget* window, const QString& windowClass, int viewKey);
    QWidget* find(const QString& windowClass) const;
    QWidget* find(const QString& windowClass, int viewKey) const;
    bool isOpen(const QWidget* window) const;

    // Runs an open rule: brings an existing child to the front or creates the
    // window, then calls its set-up operation as the rule says. Returns the
    // child (nullptr for modal dialogs and for classes nobody registered).
    QWidget* open(const OpenRule& rule, int viewKey, const QVariantList& setUpArgs);

    // The window of a class that its open handler created last, while open.
    QWidget* remembered(const QString& windowClass) const;
    void remember(const QString& windowClass, QWidget* window);
    // The active child when it is of the class, else nullptr.
    QWidget* active(const QString& windowClass) const;
    QWidget* activeChild() const;

    // Calls a window's invokable operation by name with int, bool or text
    // arguments; false when the window has no such operation.
    static bool invoke(QObject* window, const QString& operation, const QVariantList& args);

signals:
    void listChanged();

private:
    void openWideEnough(QMdiSubWindow* frame) const;
    void keepInsideArea(QMdiSubWindow* frame) const;
    struct Item {
        QString caption;
        QPointer<QWidget> window;
        QPointer<QMdiSubWindow> frame;
        QMdiSubWindow* rawFrame = nullptr;
    };
    int indexOfWindow(const QWidget* window) const;
    int indexOfFrame(const QMdiSubWindow* frame) const;
    void removeAt(int index);
    // Steps 3 and 4 of the registration contract (WindowRegistry.h).
    static void setUpNew(QWidget* window, const OpenRule& rule);
    void runModal(const OpenRule& rule, const QVariantList& setUpArgs);

    QMdiArea* m_area;
    QWidget* m_owner;
    QList<Item> m_items;
    QHash<QString, QPointer<QWidget>> m_remembered;
    int m_current = -1;
    QPointer<QWidget> m_creating;
};
