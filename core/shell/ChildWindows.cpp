#include "core/shell/ChildWindows.h"

#include "core/platform/Prompt.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMetaMethod>

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildFrame::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed(this);
}

bool ChildFrame::eventFilter(QObject* watched, QEvent* event) {
    // A window that closes itself (its own "关闭" button) takes its frame along.
    const bool ownClose = watched == widget() && event->type() == QEvent::Close;
    const bool handled = QMdiSubWindow::eventFilter(watched, event);
    if (ownClose && event->isAccepted()) {
        emit closed(this);
        hide();
        deleteLater();
    }
    return handled;
}

ChildWindows::ChildWindows(QMdiArea* area, QWidget* owner)
    : QObject(owner), m_area(area), m_owner(owner) {
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* frame) {
        const int index = indexOfFrame(frame);
        if (index >= 0)
            m_current = index;
    });
}

QList<QWidget*> ChildWindows::windows() const {
    QList<QWidget*> list;
    for (const Item& item : m_items)
        if (item.window)
            list << item.window;
    return list;
}

int ChildWindows::indexOfWindow(const QWidget* window) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (window && m_items.at(i).window == window)
            return i;
    return -1;
}

int ChildWindows::indexOfFrame(const QMdiSubWindow* frame) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (frame && m_items.at(i).rawFrame == frame)
            return i;
    return -1;
}

void ChildWindows::AddWinList(QWidget* window) {
    if (!window || indexOfWindow(window) >= 0)
        return;
    Item item;
    item.caption = window->windowTitle();
    item.window = window;
    for (QWidget* up = window->parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
            item.frame = frame;
            item.rawFrame = frame;
            break;
        }
    }
    m_items << item;
    emit listChanged();
}

void ChildWindows::DelWinList(QWidget* window) {
    const int index = indexOfWindow(window);
    if (index >= 0)
        removeAt(index);
}

void ChildWindows::removeAt(int index) {
    m_items.removeAt(index);
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    emit listChanged();
}

int ChildWindows::currentIndex() const {
    const int active = indexOfFrame(m_area->currentSubWindow());
    return active >= 0 ? active : m_current;
}

void ChildWindows::showWindow(QWidget* window) {
    showAt(indexOfWindow(window));
}

void ChildWindows::showAt(int index) {
    if (index < 0 || index >= m_items.size())
        return;
    m_current = index;
    QMdiSubWindow* frame = m_items.at(index).frame;
    if (!frame)
        return;
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    m_area->setActiveSubWindow(frame);
}

void ChildWindows::step(int view) {
    if (m_items.isEmpty())
        return;
    int index = currentIndex();
    if (view == 0) {
        if (index > 0)
            --index;
    } else if (index < m_items.size() - 1) {
        ++index;
    }
    showAt(qMax(index, 0));
}

void ChildWindows::CloseAllChild(bool close) {
    const QList<QMdiSubWindow*> frames = m_area->subWindowList();
    if (frames.isEmpty())
        return;
    for (QMdiSubWindow* frame : frames) {
        if (!close) {
            frame->showMinimized();
            continue;
        }
        // Deleting skips the window's close question, as a forced close must.
        const int index = indexOfFrame(frame);
        if (index >= 0)
            removeAt(index);
        delete frame;
    }
}

bool ChildWindows::askAllToClose() const {
    for (QWidget* window : windows()) {
        const QMetaObject* meta = window->metaObject();
        const int method = meta->indexOfMethod("FormCloseQuery()");
        if (method < 0)
            continue;
        bool canClose = true;
        meta->method(method).invoke(window, Qt::DirectConnection, Q_RETURN_ARG(bool, canClose));
        if (!canClose)
            return false;
    }
    return true;
}

QWidget* ChildWindows::adopt(QWidget* window, const QString& windowClass, int viewKey) {
    window->setProperty("salesWindowClass", windowClass);
    window->setProperty("salesViewKey", viewKey);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window that chose its size keeps it inside the frame.
    const QSize chosen = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    auto* frame = new ChildFrame;
    frame->setWidget(window);
    m_area->addSubWindow(frame);
    connect(frame, &ChildFrame::closed, this, [this](ChildFrame* closed) {
        const int index = indexOfFrame(closed);
        if (index >= 0)
            removeAt(index);
    });
    connect(frame, &QObject::destroyed, this, [this, frame] {
        const int index = indexOfFrame(frame);
        if (index >= 0)
            removeAt(index);
    });
    AddWinList(window);
    frame->show();
    if (chosen.isValid())
        frame->resize(frame->size() - window->size() + chosen);
    m_area->setActiveSubWindow(frame);
    return window;
}

namespace {

// A window is of a class when it was opened as that class or is one.
bool isOfClass(const QWidget* window, const QString& windowClass) {
    return window->property("salesWindowClass").toString() == windowClass ||
           window->inherits(windowClass.toLatin1().constData());
}

} // namespace

QWidget* ChildWindows::find(const QString& windowClass) const {
    for (QWidget* window : windows())
        if (isOfClass(window, windowClass))
            return window;
    return nullptr;
}

QWidget* ChildWindows::find(const QString& windowClass, int viewKey) const {
    for (QWidget* window : windows())
        if (isOfClass(window, windowClass) && window->property("salesViewKey").toInt() == viewKey)
            return window;
    return nullptr;
}

bool ChildWindows::isOpen(const QWidget* window) const {
    return indexOfWindow(window) >= 0;
}

QWidget* ChildWindows::open(const OpenRule& rule, int viewKey, const QVariantList& setUpArgs) {
    if (rule.pattern == OpenPattern::Modal || rule.pattern == OpenPattern::ModalRemembered) {
        runModal(rule, setUpArgs);
        return nullptr;
    }
    QWidget* existing = rule.pattern == OpenPattern::PerView ? find(rule.windowClass, viewKey)
                                                             : find(rule.windowClass);
    if (existing) {
        showWindow(existing);
        if (rule.when == SetUpWhen::Always && !rule.setUp.isEmpty())
            invoke(existing, rule.setUp, setUpArgs);
        return existing;
    }
    QWidget* window = WindowRegistry::create(rule.windowClass, nullptr);
    if (!window)
        return nullptr;
    remember(rule.windowClass, window);
    if (!rule.setUp.isEmpty())
        invoke(window, rule.setUp, setUpArgs);
    return adopt(window, rule.windowClass, viewKey);
}

void ChildWindows::runModal(const OpenRule& rule, const QVariantList& setUpArgs) {
    QWidget* widget = WindowRegistry::create(rule.windowClass, m_owner);
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (!dialog) {
        delete widget;
        return;
    }
    if (!rule.setUp.isEmpty())
        invoke(dialog, rule.setUp, setUpArgs);
    if (rule.pattern == OpenPattern::ModalRemembered)
        m_remembered.insert(rule.windowClass, dialog);
    ModalRunner::exec(*dialog);
    delete dialog;
}

QWidget* ChildWindows::remembered(const QString& windowClass) const {
    QWidget* window = m_remembered.value(windowClass);
    if (!window)
        return nullptr;
    // A modal dialog counts while it exists; a child only while it is open.
    return qobject_cast<QDialog*>(window) || isOpen(window) ? window : nullptr;
}

void ChildWindows::remember(const QString& windowClass, QWidget* window) {
    m_remembered.insert(windowClass, window);
}

QWidget* ChildWindows::activeChild() const {
    QMdiSubWindow* frame = m_area->currentSubWindow();
    const int index = indexOfFrame(frame);
    return index >= 0 ? m_items.at(index).window.data() : nullptr;
}

QWidget* ChildWindows::active(const QString& windowClass) const {
    QWidget* window = activeChild();
    return window && isOfClass(window, windowClass) ? window : nullptr;
}

bool ChildWindows::invoke(QObject* window, const QString& operation, const QVariantList& args) {
    const QMetaObject* meta = window->metaObject();
    const QByteArray name = operation.toLatin1();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name || method.parameterCount() != args.size())
            continue;
        QVariantList converted = args;
        bool convertible = true;
        for (int p = 0; p < method.parameterCount(); ++p)
            convertible = convertible && converted[p].convert(method.parameterMetaType(p));
        if (!convertible)
            continue;
        if (converted.size() > 3)
            continue;
        QByteArray typeNames[3];
        QGenericArgument a[3];
        for (int p = 0; p < converted.size(); ++p) {
            typeNames[p] = method.parameterTypeName(p);
            a[p] = QGenericArgument(typeNames[p].constData(), converted[p].constData());
        }
        return method.invoke(window, Qt::DirectConnection, a[0], a[1], a[2]);
    }
    qWarning("%s has no operation %s", meta->className(), name.constData());
    return false;
}
