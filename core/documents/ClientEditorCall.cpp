/*
 * Opens the registered record editor as a modal dialog on its client page, after checking the main
 * window and right 209. Returns true only when the dialog was accepted.
 */
#include "core/documents/ClientEditorCall.h"

#include "core/platform/Prompt.h"
#include "core/shell/ChildWindows.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"

#include <QDialog>
#include <memory>

bool AddClientThroughEditor() {
    if (!frmMain)
        return false;
    if (!frmMain->HasPower(209)) {
        Prompt::information(QStringLiteral("您没有被授权使用该功能！"));
        return false;
    }
    const QString editorClass = QStringLiteral("TfrmDBEdit");
    if (!WindowRegistry::has(editorClass)) {
        frmMain->ShowNotProvided();
        return false;
    }
    // The editor is owned here and destroyed on return, whether or not it turns out to be a
    // dialog.
    std::unique_ptr<QWidget> editor(WindowRegistry::create(editorClass, frmMain));
    auto* dialog = qobject_cast<QDialog*>(editor.get());
    if (!dialog)
        return false;
    // The editor's client page is mode 7.
    ChildWindows::invoke(dialog, QStringLiteral("SetMode"), {7});
    ChildWindows::invoke(dialog, QStringLiteral("FillPickLists"), {7});
    ChildWindows::invoke(dialog, QStringLiteral("ClearPage"), {7});
    return ModalRunner::exec(*dialog) == QDialog::Accepted;
}
