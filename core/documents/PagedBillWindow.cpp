/*
 * Routes the by-ID, by-number and paging loads through the single path of loadBill.
 */
#include "core/documents/PagedBillWindow.h"

bool PagedBillWindow::LoadBillByID(const QString& id) {
    return loadBill(BillFind::ById, id);
}

bool PagedBillWindow::LoadBillByNo(const QString& number) {
    return loadBill(BillFind::ByNo, number);
}

bool PagedBillWindow::loadBill(BillFind find, const QString& key) {
    const bool found = loadDocument(find, key);
    if (found)
        afterLoad();
    // These run even when nothing matched, so the window and its snapshot match the bill still
    // shown.
    billShown();
    controller().takeSnapshot();
    return found;
}

void PagedBillWindow::pageFromCurrent() {
    // A negative direction pages back and any other value pages forward, from m_currentId as it
    // stands when the page is turned.
    controller().setPagingLoader([this](int direction) {
        return loadBill(direction < 0 ? BillFind::Prior : BillFind::Next, m_currentId);
    });
}
