#include "staff/EditKeys.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

class EditKeyPassage : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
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
    auto* passage = new EditKeyPassage(container);
    for (QWidget* child : container->findChildren<QWidget*>())
        child->installEventFilter(passage);
}
