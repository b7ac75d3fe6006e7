/*
 * Bulk-copies an import's documents from the exchange file into PostgreSQL with COPY, in place of
 * inserting them row by row. For each kind whose headers are in the file, it streams headers, then
 * sub-table lines, then stock lines. Each stream is a SELECT on the local connection that the copy
 * object turns into COPY rows for one table. Each read pairs every column's SQL with its
 * empty-value rule, and the two lists stay index-aligned. The first failing stream ends the whole
 * copy.
 */
#include "exchange/PostgresBulkCopy.h"

#include "core/platform/PostgresCopyIn.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportLines.h"
#include "exchange/ImportLinks.h"

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A shape's columns as the bulk copy reads them from the file (alias
// `alias`): each column itself, and what an empty value becomes by the
// copy's rules, which write the values value() would.
struct CopyRead {
    QStringList values;
    CopyRowRules rules;
};

// Builds one SELECT expression and one empty rule per shape column, in the shape's order.
CopyRead copyReadOf(int k, const QString& alias, const StepShape& shape) {
    CopyRead read;
    const auto columns = plainColumnsOf(alias, shape);
    for (int i = 0; i < columns.size(); ++i) {
        // A link that follows the documents is written as SQL makes it.
        const QString linked = linkedValue(k, shape, i, alias);
        read.values << (linked.isEmpty() ? columns[i].expression : linked);
        // Linked values come out of SQL already final, so their empties get a null rule and pass
        // through as they stand.
        read.rules.emptyAs << (linked.isEmpty() ? PlainColumns::emptyCopyText(columns[i])
                                                : QByteArray());
    }
    return read;
}

} // namespace

bool copyAllByCopy(TdmPublic& dm, const QList<ExchangeSteps::DocumentKind>& kinds,
                   const QList<KindInFile>& found, const StepShape& stockShape,
                   const QList<qint64>& firsts, int origin, const Progress& progress,
                   QString* why) {
    PostgresCopyIn copy(dm.acnDB);
    // Without COPY on this session the caller gets false and the reason in why.
    if (!copy.available()) {
        *why = S("PostgreSQL 连接不支持批量复制");
        return false;
    }
    // why goes to copyRowsOf, and each stream's ORDER BY fixes the order in which rows reach the
    // table.
    auto send = [&](const StepShape& shape, const CopyRead& read, const QString& from,
                    const QString& order) {
        return copy.copyRowsOf(dm.acnLocal,
                               S("SELECT ") + read.values.join(S(", ")) + S(" FROM ") + from +
                                   S(" ORDER BY ") + order,
                               shape.table, shape.written, why, read.rules);
    };
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        const KindInFile& in = found[k];
        // Kinds with no headers in the file are skipped, along with their lines.
        if (!in.header)
            continue;
        StepShape header = shapeOf(kind.header, kind.headerColumns);
        CopyRead headerRead = copyReadOf(k, S("h"), header);
        header.written << S("ExchOrigin");
        headerRead.values << QString::number(origin);
        // The extra ExchOrigin column needs its own rule, so values and emptyAs stay the same
        // length.
        headerRead.rules.emptyAs << QByteArray();
        startStep(progress, int(in.ids.size()), kind.headerCaption);
        bool ok = send(header, headerRead, kind.header + S(" h") + ownDocumentJoin(k),
                       S("h.") + kind.idColumn);
        finishStep(progress);
        if (ok && in.sub) {
            const StepShape sub = shapeOf(kind.subTable, kind.subColumns);
            startStep(progress, 0, kind.linesCaption);
            ok = send(sub, copyReadOf(k, S("s"), sub),
                      kind.subTable + S(" s JOIN ") + kind.header + S(" h ON h.") + kind.idColumn +
                          S(" = s.") + kind.subLink + ownDocumentJoin(k),
                      S("h.") + kind.idColumn + S(", s.ID"));
            finishStep(progress);
        }
        if (ok && in.stock && in.stockLines > 0) {
            startStep(progress, in.stockLines,
                      S(" 正在进行—复制") + kind.title + S("库存明细记录"));
            CopyRead read = copyReadOf(k, S("d"), stockShape);
            // This kind's stock lines are numbered from firsts[k].
            read.rules.numberFrom = firsts[k];
            const auto plain = plainColumnsOf(S("d"), stockShape);
            // Both names must be in stockShape.written, because at indexes values and emptyAs
            // directly.
            for (const char* link : {"batrefID", "PriorSubID"}) {
                const int at = int(stockShape.written.indexOf(S(link)));
                read.values[at] = relinked(PlainColumns::value(plain[at]));
                read.rules.emptyAs[at] = QByteArray();
            }
            ok = send(stockShape, read, fileLinesOf(kind, false, ownDocumentJoin(k)),
                      S("h.") + kind.idColumn + S(", d.ID"));
            finishStep(progress);
        }
        // A failure here means no later kind is copied.
        if (!ok)
            return false;
    }
    return true;
}

} // namespace CopyEngine
