/*
 * Opens the receipt, payment and transport windows from documents, each after a right check and a
 * registry check. The receipt and the payment share newBillFor, which asks the main window to open
 * the list and then invokes NewBillForClient on it.
 */
#include "core/documents/SettlementLinks.h"

#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"

#include <QDialog>
#include <memory>

namespace SettlementLinks {

bool CheckRight(int right) {
    // A missing main window counts as lacking the right, and the same message is shown.
    if (frmMain && frmMain->HasPower(right))
        return true;
    Prompt::information(QStringLiteral("您没有被授权使用该功能！"));
    return false;
}

void OpenTransportEditor(const TranBillRec& record, const QString& goodsCount) {
    if (!CheckRight(308))
        return;
    const QString editorClass = QStringLiteral("TfrmTransBill");
    if (!WindowRegistry::has(editorClass)) {
        frmMain->ShowNotProvided();
        return;
    }
    // The transport list is opened first. The editor is then created with the main window as
    // parent and owned by the unique_ptr, so it is destroyed when this function returns.
    frmMain->tbTransportClick();
    std::unique_ptr<QWidget> window(WindowRegistry::create(editorClass, frmMain));
    auto* dialog = qobject_cast<QDialog*>(window.get());
    auto* editor = dynamic_cast<TransBillEditor*>(window.get());
    // A window that is not both a QDialog and a TransBillEditor is destroyed without being shown.
    if (!dialog || !editor)
        return;
    editor->SetRecord(true, record);
    // The goods count is written after SetRecord, so it replaces what SetRecord put in that box.
    editor->SetGoodsCount(goodsCount);
    ModalRunner::exec(*dialog);
}

namespace {

void newBillFor(int right, const QString& windowClass, QWidget* (TfrmMain::*open)(),
                const QString& partyId) {
    if (!CheckRight(right))
        return;
    if (!WindowRegistry::has(windowClass)) {
        frmMain->ShowNotProvided();
        return;
    }
    // open is a TfrmMain member that opens the window and returns it; a null result means nothing
    // is invoked.
    if (QWidget* window = (frmMain->*open)())
        ChildWindows::invoke(window, QStringLiteral("NewBillForClient"), {partyId});
}

} // namespace

void NewReceiptForClient(const QString& clientId) {
    newBillFor(407, QStringLiteral("TfrmReceive"), &TfrmMain::ntAcceptClick, clientId);
}

void NewPaymentForSupplier(const QString& supplierId) {
    newBillFor(403, QStringLiteral("TfrmPayWin"), &TfrmMain::ntPayClick, supplierId);
}

} // namespace SettlementLinks
