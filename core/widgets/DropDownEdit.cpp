/*
 * Implements the drop-down editor: a line edit and a button whose popup frame shows a picker
 * widget under the edit. DropDownEdit hands the picker to PopupFrame as its body, opens it through
 * popUp, and learns of each close through the frame's closed signal. That signal is sent once per
 * opening, whether the close came from closePopup, Escape or Qt hiding the popup. An event filter
 * on the edit, the picker and its list sends navigation keys to the list and typed keys back to
 * the edit, so the type-ahead search keeps running. On an accepted close, the picker's chosenText
 * replaces the edit's text.
 */
#include "core/widgets/DropDownEdit.h"

#include "core/widgets/TextInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

PopupFrame::PopupFrame(QWidget* owner) : QFrame(owner, Qt::Popup) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
}

void PopupFrame::setBody(QWidget* body) {
    if (m_body == body)
        return;
    if (m_body) {
        layout()->removeWidget(m_body);
        m_body->hide();
    }
    m_body = body;
    if (m_body) {
        m_body->setParent(this);
        layout()->addWidget(m_body);
        m_body->show();
    }
}

void PopupFrame::popUp(const QRect& under, const QSize& size) {
    // An invalid size falls back to the body's size hint, or 300x200 without a body. The width
    // never drops below the editor's, so an editor 120 wide with a picker hint of 80x150 opens
    // 120x150.
    QSize wanted = size.isValid() ? size : (m_body ? m_body->sizeHint() : QSize(300, 200));
    wanted.setWidth(std::max(wanted.width(), under.width()));
    QPoint at = under.bottomLeft() + QPoint(0, 1);
    if (const QScreen* screen = QGuiApplication::screenAt(under.center())) {
        const QRect room = screen->availableGeometry();
        // The frame flips above the editor only when it overflows the bottom and fits above;
        // otherwise it stays below, even if cut off.
        if (at.y() + wanted.height() > room.bottom() && under.top() - wanted.height() >= room.top())
            at.setY(under.top() - wanted.height());
        // Shifted left so the right edge meets the screen's edge, but never past the screen's left
        // edge.
        if (at.x() + wanted.width() > room.right())
            at.setX(std::max(room.left(), room.right() - wanted.width()));
    }
    // Cleared so that this opening's close is reported.
    m_closing = false;
    setGeometry(QRect(at, wanted));
    show();
    raise();
    activateWindow();
    QWidget* focus = m_body ? m_body : this;
    // The list takes the focus so the arrow keys move its rows at once.
    if (auto* picker = dynamic_cast<PopupPicker*>(m_body.data()); picker && picker->listView())
        focus = picker->listView();
    focus->setFocus(Qt::PopupFocusReason);
}

void PopupFrame::closePopup(bool accept) {
    if (m_closing)
        return;
    // Set before hide() so hideEvent does not send a second closed signal.
    m_closing = true;
    hide();
    emit closed(accept);
}

void PopupFrame::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Reached when Qt hides the popup, for example on a click outside it; that counts as a cancel.
    if (!m_closing) {
        m_closing = true;
        emit closed(false);
    }
}

void PopupFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closePopup(false);
        return;
    }
    QFrame::keyPressEvent(event);
}

bool ClosePopupForm(QWidget* control, bool accept) {
    // Walks up the parents to the nearest PopupFrame; a frame already hidden answers false and
    // sends nothing.
    for (QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<PopupFrame*>(widget)) {
            if (!frame->isVisible())
                return false;
            frame->closePopup(accept);
            return true;
        }
    }
    return false;
}

DropDownEdit::DropDownEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("▼"));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_edit);

    // Parented to the editor, so the Qt::Popup frame floats as its own window yet is deleted with
    // the editor.
    m_frame = new PopupFrame(this);
    connect(m_frame, &PopupFrame::closed, this, &DropDownEdit::onClosed);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (isPopupVisible())
            m_frame->closePopup(false);
        else
            showPopup();
    });
    connect(m_edit, &QLineEdit::textEdited, this, &DropDownEdit::onTextEdited);
    m_edit->installEventFilter(this);
}

DropDownEdit::~DropDownEdit() {
    // The picker belongs to whoever made it; hand it back before the frame goes.
    if (QWidget* body = m_frame->body()) {
        m_frame->setBody(nullptr);
        body->setParent(nullptr);
    }
}

void DropDownEdit::setPicker(QWidget* picker) {
    if (QWidget* old = m_frame->body(); old && old != picker) {
        // The old picker loses its parent, so deleting the frame does not delete it.
        m_frame->setBody(nullptr);
        old->setParent(nullptr);
    }
    m_frame->setBody(picker);
    if (picker)
        picker->installEventFilter(this);
    if (PopupPicker* face = pickerInterface(); face && face->listView())
        face->listView()->installEventFilter(this);
}

QWidget* DropDownEdit::picker() const {
    return m_frame->body();
}

PopupPicker* DropDownEdit::pickerInterface() const {
    return dynamic_cast<PopupPicker*>(m_frame->body());
}

QString DropDownEdit::text() const {
    return m_edit->text();
}

void DropDownEdit::setText(const QString& text) {
    m_edit->setText(text);
}

bool DropDownEdit::isPopupVisible() const {
    return m_frame->isVisible();
}

void DropDownEdit::showPopup() {
    if (!m_frame->body() || isPopupVisible())
        return;
    emit popupOpening();
    // The whole editor, edit and button, in global coordinates: the frame opens flush under it and
    // at least as wide.
    const QRect under(mapToGlobal(QPoint(0, 0)), size());
    m_frame->popUp(under, m_popupSize);
}

void DropDownEdit::hidePopup() {
    if (isPopupVisible())
        m_frame->closePopup(false);
}

void DropDownEdit::onClosed(bool accepted) {
    if (accepted) {
        if (PopupPicker* face = pickerInterface()) {
            const QString chosen = face->chosenText();
            // A null text (the PopupPicker default) keeps the edit's text; an empty but non-null
            // text clears it.
            if (!chosen.isNull())
                m_edit->setText(chosen);
        }
    }
    // The focus goes back to the edit after every close, accepted or not.
    m_edit->setFocus(Qt::PopupFocusReason);
    emit closedUp(accepted);
}

void DropDownEdit::onTextEdited(const QString& text) {
    PopupPicker* face = pickerInterface();
    if (!m_typeAhead || !face)
        return;
    // No stored text holds a control character, and PostgreSQL refuses a NUL
    // in a bound text: such a text is left to the field's own check.
    if (!TextInput::acceptable(text, false))
        return;
    // The first edit opens the popup so that the search works on a list the user can see.
    if (!isPopupVisible())
        showPopup();
    face->search(text);
}

bool DropDownEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    PopupPicker* face = pickerInterface();
    if (watched == m_edit) {
        const bool dropKey = (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) ||
                             key->key() == Qt::Key_F4;
        if (dropKey && !isPopupVisible()) {
            showPopup();
            return true;
        }
        if (!isPopupVisible() || !face)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with nothing to take is swallowed, and the popup stays open.
            if (face->takeCurrent())
                m_frame->closePopup(true);
            return true;
        case Qt::Key_Escape:
            m_frame->closePopup(false);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (QAbstractItemView* list = face->listView()) {
                // Forwarded to the list while the focus stays in the edit.
                QApplication::sendEvent(list, event);
                return true;
            }
            return false;
        default:
            return false;
        }
    }
    // Inside the drop-down: printable keys keep typing into the edit, so the
    // search text grows while the list has the focus.
    if (m_typeAhead && face && isPopupVisible() && !key->text().isEmpty() &&
        key->text().at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The edit receives the key, sends textEdited, and onTextEdited narrows the picker's list.
        QApplication::sendEvent(m_edit, event);
        return true;
    }
    if (m_typeAhead && face && isPopupVisible() && key->key() == Qt::Key_Backspace) {
        QApplication::sendEvent(m_edit, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
