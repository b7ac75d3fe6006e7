#pragma once

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentLineList.h"
#include "core/ledger/MyDataStruct.h"

#include <QDate>
#include <QString>
#include <functional>

class TdmPublic;

// What the sales frame asks of every document it shows (sales bill, cash
// sale, sales return): stock lines, a header of the document's own kind
// kept by the subclass, and the load, delete and audit it runs. The save
// differs (a return verifies first) and is wired by each window.
class SalesDocument {
public:
    virtual ~SalesDocument() = default;

    DocumentLineList<StoreDuctRecord> lines;
    bool isNew = true;
    Money received; // receipts against the document; a return has none

    // A fresh document dated `today` with the proposed number, no lines.
    virtual void clear(const QDate& today) = 0;
    // Loads a stored document and its lines; false (nothing changed) when none matched.
    virtual bool load(BillFind find, const QString& key) = 0;
    bool loadById(const QString& id) { return load(BillFind::ById, id); }
    // Where paging starts from a new document.
    virtual QString largestId() const = 0;

    virtual QString storedId() const = 0;
    // The header row of the stored document (the key empty for a new one).
    virtual DocumentHeaderRow storedRow() const = 0;
    virtual QString number() const = 0;
    virtual bool audited() const = 0;
    virtual void setAudited(bool audited) = 0;
    // The lines' amount and quantity by their size (a sale stores them negative).
    virtual Money total() const;
    virtual double totalQuantity() const;

    virtual DocumentAction deleteAction(std::function<void()> afterDelete) = 0;
    virtual DocumentAction auditAction(bool audit, std::function<void()> after) = 0;

protected:
    // The audit of the stored document's row of `table`, then `book` in its
    // transaction; the document shows the new flag before `after` runs.
    DocumentAction auditRow(TdmPublic& dm, const QString& table, const QString& idColumn,
                            const AuditTexts& texts, bool audit, std::function<bool()> book,
                            std::function<void()> after);
    // What the receipts against the stored sale `saleId` came to (zero when none or unreadable).
    static Money ReceivedAgainst(TdmPublic& dm, const QString& saleId);
};
