#pragma once

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentWindow.h"

#include <QString>

// A document window that shows one stored bill at a time: it loads a bill by
// ID or number (the pair other windows call by name), pages on from the bill
// shown, and takes the close question's snapshot anew after every load.
class PagedBillWindow : public DocumentWindow {
    Q_OBJECT
public:
    using DocumentWindow::DocumentWindow;

    Q_INVOKABLE bool LoadBillByID(const QString& id);
    Q_INVOKABLE bool LoadBillByNo(const QString& number);

protected:
    // Loads and shows the bill `find` names; found or not, billShown runs and
    // the snapshot is taken again.
    bool loadBill(BillFind find, const QString& key);
    // Lets the controller page from `m_currentId` through loadBill.
    void pageFromCurrent();

    // The document's own load: false, nothing changed, when none matched.
    virtual bool loadDocument(BillFind find, const QString& key) = 0;
    // Shows the bill just loaded (a save hands this as its reload).
    virtual void afterLoad() = 0;
    // After every load, found or not: what the window shows beside the bill.
    virtual void billShown() {}

    // Where paging goes on from: the bill shown, or past the last one on a new bill.
    QString m_currentId = QStringLiteral("0");
};
