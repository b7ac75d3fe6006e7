/*
 * Opens the special-price picker by its registered class name, so the caller needs no link to the
 * picker's code.
 */
#include "core/documents/PricePickerLink.h"

#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"

#include <QDialog>
#include <memory>

bool OpenSpecialPrices(QWidget* window, int mode, const QString& partyId,
                       const QString& partyName) {
    const QString pickerClass = QStringLiteral("TfrmSelDuctPrice");
    if (!WindowRegistry::has(pickerClass))
        return false;
    // The unique_ptr owns the created picker and deletes it on every return, including after the
    // modal run.
    std::unique_ptr<QWidget> created(WindowRegistry::create(pickerClass, window));
    auto* picker = qobject_cast<QDialog*>(created.get());
    if (!picker)
        return false;
    // The picker finds the window that receives the chosen lines through this property.
    picker->setProperty("targetWindow", QVariant::fromValue<QObject*>(window));
    // When invoke reports failure, nothing is shown and the call answers false, the same as a
    // missing picker.
    if (!ChildWindows::invoke(picker, QStringLiteral("LoadClientPrices"),
                              {mode, partyId, partyName}))
        return false;
    ModalRunner::exec(*picker);
    return true;
}
