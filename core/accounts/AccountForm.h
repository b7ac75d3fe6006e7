#pragma once

#include <QString>

class QDialog;
class QFormLayout;
class QLineEdit;
class QPushButton;

// The small form of the account and password dialogs: named line edits in
// labelled rows over an OK and a Cancel button, laid out at a fixed size.
class AccountForm {
public:
    explicit AccountForm(QDialog* dialog);

    // A row "label" holding a line edit named objectName; secret hides what is typed.
    QLineEdit* addEdit(const QString& objectName, const QString& label, bool secret = false);
    // Puts OK (the default, named btnOk) and Cancel (btnCancel) under the rows.
    void addButtons(QPushButton** ok, QPushButton** cancel, const QString& okText,
                    const QString& cancelText);

private:
    QDialog* m_dialog;
    QFormLayout* m_form;
};

// Says the account or password was wrong and puts the cursor back on the
// account. With failures given, counts the try and returns true on the third,
// after saying the login is refused.
bool NoteWrongAccount(QLineEdit* accountEdit, int* failures);
