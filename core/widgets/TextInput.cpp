/*
 * Checks what a clerk typed for control characters before it is saved: acceptable scans one
 * string, checkText applies it to a single field's text, and checkFields walks every enabled,
 * writable line edit, plain-text and rich-text editor under a form, stopping at the first refused
 * one and leaving the message and focus to NumberInput::refuse.
 */
#include "core/widgets/TextInput.h"

#include "core/widgets/NumberInput.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace TextInput {

bool acceptable(const QString& text, bool multiLine) {
    for (const QChar c : text) {
        // Anything from U+0020 up passes; so "A\tB" passes a multi-line field but fails a
        // single-line one at the tab.
        if (c.unicode() >= 0x20)
            continue;
        if (multiLine && (c == QLatin1Char('\n') || c == QLatin1Char('\t')))
            continue;
        return false;
    }
    return true;
}

bool checkText(QWidget* field, const QString& text, bool multiLine) {
    // The || means refuse is only called, and its answer only returned, when the text fails.
    return acceptable(text, multiLine) || NumberInput::refuse(field, ControlMessage);
}

bool checkFields(QWidget* form) {
    // A null form has no fields, so nothing is refused.
    if (!form)
        return true;
    // Fields the program fills itself (read-only, disabled) are not the clerk's.
    auto editable = [](const QWidget* field) { return field->isEnabled(); };
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        if (editable(edit) && !edit->isReadOnly() && !acceptable(edit->text(), false))
            return NumberInput::refuse(edit, ControlMessage);
    for (QPlainTextEdit* edit : form->findChildren<QPlainTextEdit*>())
        if (editable(edit) && !edit->isReadOnly() && !acceptable(edit->toPlainText(), true))
            return NumberInput::refuse(edit, ControlMessage);
    for (QTextEdit* edit : form->findChildren<QTextEdit*>())
        if (editable(edit) && !edit->isReadOnly() && !acceptable(edit->toPlainText(), true))
            return NumberInput::refuse(edit, ControlMessage);
    return true;
}

} // namespace TextInput
