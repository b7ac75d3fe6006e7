#include "core/shell/ChildWindows.h"

#include <algorithm>

#include "core/platform/Prompt.h"
#include "core/widgets/ColumnFit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMetaMethod>
#include <QTabWidget>

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void ChildFrame::closeEvent(QCloseEvent* event) {
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed(this);
}

bool ChildFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget() || event->type() != QEvent::Close || m_delivering)
        return QMdiSubWindow::eventFilter(watched, event);
    // A filter sees the close before the window does: deliver it first, so
    // that only a close the window accepted (its save question answered)
    // takes the frame along, whether its own "关闭" button or the frame's
    // close started it.
    m_delivering = true;
    QCoreApplication::sendEvent(watched, event);
    m_delivering = false;
    if (event->isAccepted()) {
        emit closed(this);
        hide();
        deleteLater();
    }
    return true;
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

bool ChildWindows::CloseAllChild(bool close) {
    QList<QPointer<QMdiSubWindow>> frames;
    for (QMdiSubWindow* frame : m_area->subWindowList())
        frames << frame;
    for (const QPointer<QMdiSubWindow>& frame : frames) {
        if (!frame)
            continue; // taken along by a window closed before it
        if (!close) {
            frame->showMinimized();
            continue;
        }
        // The frame passes the close to its window, whose closeEvent may ask
        // to save; a window that stays open keeps its frame open.
        if (!frame->close())
            return false;
        // Gone now rather than at the next turn of the event loop, so that
        // the next login or the restore finds no child left.
        delete frame.data();
    }
    return true;
}

QWidget* ChildWindows::adopt(QWidget* window, const QString& windowClass, int viewKey) {
    window->setProperty("salesWindowClass", windowClass);
    window->setProperty("salesViewKey", viewKey);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A window that chose its size keeps it inside the frame.
    const QSize chosen = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    // Among maximized windows a new one opens maximized too, covering the one
    // before it whole.
    const QMdiSubWindow* active = m_area->activeSubWindow();
    const bool maximized = active && active->isMaximized();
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
    if (maximized) {
        frame->showMaximized();
        m_area->setActiveSubWindow(frame);
        return window;
    }
    frame->show();
    if (chosen.isValid())
        frame->resize(frame->size() - window->size() + chosen);
    openWideEnough(frame);
    keepInsideArea(frame);
    m_area->setActiveSubWindow(frame);
    return window;
}

// A window opens no smaller than its fields need, and wide enough for its
// tool bars and the columns of its first page: a size chosen for other fonts
// cut amounts and commands. Columns that share the width with other parts
// take a few rounds.
void ChildWindows::openWideEnough(QMdiSubWindow* frame) const {
    QWidget* window = frame->widget();
    const QSize least = window->minimumSizeHint();
    const QSize shown = window->size();
    if (least.isValid() && shown.expandedTo(least) != shown)
        frame->resize(frame->size() - shown + shown.expandedTo(least));
    for (int round = 0; round < 3; ++round) {
        const int missing = MissingWidth(window);
        if (missing <= 0)
            break;
        frame->resize(frame->width() + missing, frame->height());
    }
}

// A window wider or taller than the work area would open with its own close
// button out of reach: it opens no larger than the area (as far as its
// smallest size allows) and inside it.
void ChildWindows::keepInsideArea(QMdiSubWindow* frame) const {
    if (!m_area->isVisible())
        return;
    const QSize area = m_area->viewport()->size();
    const QSize fitted = frame->size().boundedTo(area);
    if (fitted != frame->size())
        frame->resize(fitted);
    const int x = std::clamp(frame->x(), 0, std::max(0, area.width() - frame->width()));
    const int y = std::clamp(frame->y(), 0, std::max(0, area.height() - frame->height()));
    if (QPoint(x, y) != frame->pos())
        frame->move(x, y);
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
    // The getter answers while the new window sets itself up, before it is listed.
    m_creating = window;
    setUpNew(window, rule);
    if (!rule.setUp.isEmpty())
        invoke(window, rule.setUp, setUpArgs);
    m_creating = nullptr;
    return adopt(window, rule.windowClass, viewKey);
}

namespace {

// Hides the page of that caption in every tab widget of the window.
void hideTabPage(QWidget* window, const QString& caption) {
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                tabs->setTabVisible(i, false);
}

} // namespace

void ChildWindows::setUpNew(QWidget* window, const OpenRule& rule) {
    if (window->metaObject()->indexOfMethod("FormCreate()") >= 0)
        QMetaObject::invokeMethod(window, "FormCreate", Qt::DirectConnection);
    if (rule.createStep.isEmpty())
        return;
    const QByteArray signature = rule.createStep.toLatin1() + "(QString)";
    if (window->metaObject()->indexOfMethod(signature.constData()) >= 0)
        invoke(window, rule.createStep, {rule.createArg});
    else if (rule.createStep == QLatin1String("HidePage"))
        hideTabPage(window, rule.createArg);
    else
        qWarning("%s has no operation %s", window->metaObject()->className(),
                 signature.constData());
}

void ChildWindows::runModal(const OpenRule& rule, const QVariantList& setUpArgs) {
    QWidget* widget = WindowRegistry::create(rule.windowClass, m_owner);
    auto* created = qobject_cast<QDialog*>(widget);
    if (!created) {
        delete widget;
        return;
    }
    // The dialog may still go on its own (deleteLater in a handler); a guard
    // keeps this from deleting it a second time.
    QPointer<QDialog> dialog(created);
    if (rule.pattern == OpenPattern::ModalRemembered)
        m_remembered.insert(rule.windowClass, created);
    setUpNew(dialog, rule);
    if (dialog && !rule.setUp.isEmpty())
        invoke(dialog, rule.setUp, setUpArgs);
    if (dialog)
        ModalRunner::exec(*dialog);
    delete dialog.data();
}

QWidget* ChildWindows::remembered(const QString& windowClass) const {
    QWidget* window = m_remembered.value(windowClass);
    if (!window)
        return nullptr;
    // A modal dialog counts while it exists; a child only while it is open.
    return qobject_cast<QDialog*>(window) || isOpen(window) || window == m_creating ? window
                                                                                    : nullptr;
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
