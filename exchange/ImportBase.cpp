#include "exchange/CopyEngine.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/CopySteps.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportCounters.h"
#include "exchange/RowWriter.h"
#include "exchange/RunStatement.h"

#include <QSet>

using ExchangeFiles::FileKind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

Result ImportBaseFile(TdmPublic& dm, const Progress& progress) {
    if (const QString bad = CheckFile(dm, FileKind::Base); !bad.isEmpty())
        return {false, bad};
    QString why;
    struct Loaded {
        bool present = false;
        QList<QVariantList> rows;
    };
    const auto& tables = ExchangeSteps::baseTables();
    QList<Loaded> loaded(tables.size());
    for (int t = 0; t < tables.size(); ++t) {
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        const auto present = tablePresent(dm, table.table, shape.written, &why);
        if (!present)
            return {false, why};
        loaded[t].present = *present;
        if (!*present)
            continue;
        QSet<QString> seen;
        QVariantList row;
        qint64 largest = 0;
        if (!walk(
                dm.acnLocal,
                S("SELECT ") + shape.written.join(S(", ")) + S(" FROM ") + table.table +
                    S(" WHERE 1 = 1 ORDER BY rowid"),
                {}, QString(),
                [&](const DataQuery& query) {
                    if (!convertRow(query, shape, row, &why))
                        return false;
                    if (table.firstRowPerKey) {
                        const QString key = row[0].toString().toLower();
                        if (seen.contains(key))
                            return true;
                        seen.insert(key);
                    }
                    largest = std::max(largest, row[0].toLongLong());
                    loaded[t].rows << row;
                    return true;
                },
                &why))
            return {false, why};
        if (table.counter >= 0 && !raiseCounter(dm, table.counter, largest, &why))
            return {false, why};
    }
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return {false, dm.acnDB.lastErrorText()};
    for (int t = 0; t < tables.size(); ++t) {
        if (!loaded[t].present)
            continue;
        const auto& table = tables[t];
        const StepShape shape = shapeOf(table.table, table.columns);
        if (!RunStatement(dm.acnDB, S("DELETE FROM ") + table.table, {}, &why))
            return {false, why};
        startStep(progress, int(loaded[t].rows.size()), table.caption);
        RowWriter writer(dm.acnDB, table.table, shape.written);
        for (const QVariantList& row : loaded[t].rows) {
            stepRow(progress);
            if (!writer.add(row)) {
                finishStep(progress);
                return {false, writer.error()};
            }
        }
        finishStep(progress);
        if (!writer.flush())
            return {false, writer.error()};
    }
    if (!guard.commit())
        return {false, dm.acnDB.lastErrorText()};
    return {true, {}};
}

} // namespace CopyEngine
