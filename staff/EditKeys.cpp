/*
 * Lets Ctrl+W, Ctrl+A and Ctrl+D through to window shortcuts by installing one filter on every
 * child of a container. The filter refuses the shortcut override for these keys on any control
 * that is not a text field, and leaves text fields to decide for themselves.
 */
#include "staff/EditKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// A field the clerk types text into: its own editing keys (Ctrl+A selects
// the text) come first there.
bool isTextField(const QObject* watched) {
    if (qobject_cast<const QLineEdit*>(watched) || qobject_cast<const QAbstractSpinBox*>(watched) ||
        qobject_cast<const QPlainTextEdit*>(watched) || qobject_cast<const QTextEdit*>(watched))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(watched);
    return combo && combo->isEditable();
}

class EditKeyPassage : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only plain Ctrl matches; with Shift or Alt added the key is left alone.
        if (event->type() == QEvent::ShortcutOverride && !isTextField(watched)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() == Qt::ControlModifier &&
                (key->key() == Qt::Key_W || key->key() == Qt::Key_A || key->key() == Qt::Key_D)) {
                // Left unaccepted, the key goes to the shortcut.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void PassEditKeys(QWidget* container) {
    // The filter is owned by the container, and only children that exist at this call get it, so
    // controls added later keep the keys.
    auto* passage = new EditKeyPassage(container);
    for (QWidget* child : container->findChildren<QWidget*>())
        child->installEventFilter(passage);
}
