#pragma once

#include "core/documents/DocumentWindow.h"
#include "core/documents/SerialPager.h"

// A document window that pages through its stored documents by a growing
// key (serial or row ID) instead of by number: the stock count, the assembly
// bill, re-pricing and expense allocation. It owns the pager, the "向前" and
// "向后" commands (F3, F4) and the browsing status; the window says how to
// show the document of a key.
class SerialPagedWindow : public DocumentWindow {
    Q_OBJECT
public:
    SerialPagedWindow(TdmPublic& dm, PagingSource source, QWidget* parent = nullptr);

    SerialPager& pager() { return m_pager; }
    // Asks to save a changed document, then shows the stored document before
    // (-1) or after (+1) the current one; false when the user stayed or there
    // was none (that way's button is then disabled, the other enabled).
    Q_INVOKABLE bool StepBill(int direction);

    static inline const QString BrowsingStatus = QStringLiteral("状态：查阅历史单据");

protected:
    // Shows the stored document whose key is `key`; false when it cannot be read.
    virtual bool loadByKey(qint64 key) = 0;
    // Copies what the controls hold into the document before its save question.
    virtual void readControls() {}
    // The two paging buttons, where the window wants them on its bar.
    void addPagingCommands();
    void updateCommands() override;

private:
    SerialPager m_pager;
};
