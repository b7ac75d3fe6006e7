#include "sales/SalesDocument.h"

DocumentAction SalesDocument::auditRow(TdmPublic& dm, const QString& table, const QString& idColumn,
                                       const AuditTexts& texts, bool audit,
                                       std::function<bool()> book, std::function<void()> after) {
    return BillAudit::Action(
        dm, table, idColumn, [this] { return storedId(); }, audit, texts, std::move(book),
        [this, audit, after = std::move(after)] {
            setAudited(audit);
            if (after)
                after();
        });
}
