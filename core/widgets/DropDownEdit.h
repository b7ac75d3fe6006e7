#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QAbstractItemView;

// What a picker shown in a drop-down may offer its editor beyond being a
// widget. A picker keeps the chosen row's values in its own public fields;
// the editor's owner reads them when the drop-down closes.
class PopupPicker {
public:
    virtual ~PopupPicker() = default;
    // Narrows the list to what the user typed into the editor (type-ahead).
    virtual void search(const QString& text) { Q_UNUSED(text); }
    // The text the editor shows after the picker closed accepting.
    virtual QString chosenText() const { return {}; }
    // The list that Up, Down, Page Up and Page Down move while the user types.
    virtual QAbstractItemView* listView() const { return nullptr; }
    // Takes the list's current row as the choice (Enter typed in the editor);
    // false when there is nothing to take.
    virtual bool takeCurrent() { return false; }
};

// The floating frame that holds a picker under its editor.
class PopupFrame : public QFrame {
    Q_OBJECT
public:
    explicit PopupFrame(QWidget* owner);

    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }
    void popUp(const QRect& under, const QSize& size);
    // Hides the frame and reports how it closed; a frame that loses its
    // popup state by a click elsewhere reports a cancel.
    void closePopup(bool accept);

signals:
    void closed(bool accepted);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_body;
    bool m_closing = false;
};

// Closes the drop-down that holds `control` (any widget inside a picker),
// accepting the choice or not. Does nothing, and answers false, when the
// control is not inside a drop-down.
bool ClosePopupForm(QWidget* control, bool accept);

// A line edit with a button that drops a picker down under it. Clicking the
// button (or Alt+Down, F4) opens it; typing into the edit opens it too and
// hands the text to the picker's search. The picker closes itself through
// ClosePopupForm: accept on click or Enter, cancel on Esc.
class DropDownEdit : public QWidget {
    Q_OBJECT
public:
    explicit DropDownEdit(QWidget* parent = nullptr);
    ~DropDownEdit() override;

    // The picker becomes the drop-down's body; the editor does not own it.
    void setPicker(QWidget* picker);
    QWidget* picker() const;
    void setPopupSize(const QSize& size) { m_popupSize = size; }
    // Typing opens the drop-down and searches (on by default).
    void setTypeAhead(bool on) { m_typeAhead = on; }

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    QString text() const;
    void setText(const QString& text);

    bool isPopupVisible() const;
    PopupFrame* popup() const { return m_frame; }

public slots:
    void showPopup();
    void hidePopup();

signals:
    // Before the drop-down shows: the owner fills the picker.
    void popupOpening();
    // After it closed; the owner reads the picker's fields.
    void closedUp(bool accepted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onClosed(bool accepted);
    void onTextEdited(const QString& text);
    PopupPicker* pickerInterface() const;

    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    PopupFrame* m_frame = nullptr;
    QSize m_popupSize;
    bool m_typeAhead = true;
};
