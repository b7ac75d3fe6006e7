/*
 * Decides whether a record may go. It runs one existence query per check, in the order given,
 * against the ID read as a whole number, and stops at the first row found or the first failure.
 */
#include "masterdata/ReferenceCheck.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

QString ReferenceCheckFailedText() {
    return QStringLiteral("删除失败！");
}

QString FirstReference(TdmPublic& dm, const QString& id, std::span<const ReferenceCheck> checks) {
    bool isNumber = false;
    // Trimmed first, so " 42 " reads as 42, while "4a" or an empty ID refuses.
    const qlonglong key = id.trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return ReferenceCheckFailedText();
    DataQuery query(dm.acnDB);
    for (const ReferenceCheck& check : checks) {
        const QString statement = QStringLiteral("SELECT 1 FROM ") +
                                  QString::fromLatin1(check.table) + QStringLiteral(" WHERE ") +
                                  QString::fromLatin1(check.column) +
                                  QStringLiteral(" = ? LIMIT 1");
        if (!TdmPublic::ExecQuery(query, statement, {key}, 1))
            return ReferenceCheckFailedText();
        // Any row at all refuses; its content is never read.
        if (!query.eof())
            return QString::fromUtf8(check.refusal);
    }
    return {};
}
