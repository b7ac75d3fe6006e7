/*
 * Settles, before anything is written, which documents of a business file replace copies imported
 * earlier from the same origin and which need new IDs, then draws those IDs and records the
 * mapping. planOrigins fills each kind's hereIds and hereSerials, with 0 marking a new document,
 * and refuses the file on any clash. countersWanted and drawDocumentIds size and hand out the
 * serials, counter IDs and identity IDs for those zeros. fileDocumentRows and earlierDocumentRows
 * give the rows for the two link tables, and recordOrigins rewrites tabExchangeDoc so a later file
 * of the origin finds these copies.
 */
#include "exchange/ImportOrigins.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/DocumentOrigins.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportCounters.h"
#include "exchange/ImportLinks.h"
#include "exchange/RunStatement.h"

#include <QHash>
#include <QSet>

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Index of the document kind with this header table, matched case-insensitively; -1 when no kind
// has it.
int kindOf(const char* header) {
    const auto& kinds = ExchangeSteps::documentKinds();
    for (int k = 0; k < kinds.size(); ++k)
        if (kinds[k].header.compare(QLatin1String(header), Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

} // namespace

Result planOrigins(TdmPublic& dm, BusinessFileRead& read) {
    const auto& kinds = ExchangeSteps::documentKinds();
    QString why;
    // The origin is read from the file's connection, and a read failure ends the plan with its
    // error text.
    const auto origin = DocumentOrigins::readFileOrigin(dm.acnLocal, &why);
    if (!origin)
        return {false, why};
    read.origin = *origin;
    read.originRow = UnknownOrigin;
    // A known origin must not be this set itself; its row is only looked up here, and the row
    // found is what later steps test against UnknownOrigin.
    if (origin->known()) {
        const QString own = DocumentOrigins::ownIdentity(dm.acnDB, &why);
        if (own.isEmpty())
            return {false, why};
        if (own.compare(origin->identity, Qt::CaseInsensitive) == 0)
            return {false, S("文件是本账套生成的，其中的单据本账套已有，不能导入")};
        const auto row = DocumentOrigins::findOrigin(dm.acnDB, *origin, &why);
        if (!row)
            return {false, why};
        read.originRow = *row;
    }
    QStringList clashes;
    // Serials must be unique across all kinds of the file, so this set spans the kind loop, while
    // IDs and numbers are checked per kind.
    QSet<qint64> fileSerials;
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        KindInFile& in = read.found[k];
        if (!in.header)
            continue;
        // A zero in hereIds marks a document that still needs an ID; countersWanted and
        // drawDocumentIds count and fill those zeros.
        in.hereIds = QList<qint64>(in.ids.size(), 0);
        in.hereSerials = QList<qint64>(in.ids.size(), 0);
        // The copies of this origin's documents imported before, by their ID there.
        QHash<qint64, std::pair<qint64, qint64>> earlier;
        DataQuery query(dm.acnDB);
        // Earlier copies can exist only with a recorded origin; they are keyed by the document's
        // ID in the origin and give its ID and serial here.
        if (read.originRow > 0) {
            if (!query.run(S("SELECT e.OriginID, h.") + kind.idColumn +
                               S(", h.WholeNo FROM tabExchangeDoc e JOIN ") + kind.header +
                               S(" h ON h.") + kind.idColumn +
                               S(" = e.DocID WHERE e.Origin = ? AND e.DocTable = ?"),
                           {read.originRow, kind.header}, 1))
                return {false, query.lastErrorText()};
            for (; !query.eof(); query.next())
                earlier.insert(query.int64(0), {query.int64(1), query.int64(2)});
        }
        // The numbers the file's may not take: those of the same origin, or
        // for a file that names none, every number of the set.
        QHash<QString, qint64> taken;
        // A known origin with no recorded row leaves taken empty, so no local number can clash; a
        // file naming no origin is checked against every non-empty number of the kind.
        if (read.originRow != UnknownOrigin || !origin->known()) {
            QString select = S("SELECT ") + kind.numberColumn + S(", ") + kind.idColumn +
                             S(" FROM ") + kind.header + S(" WHERE ") + kind.numberColumn +
                             S(" <> ''");
            QVariantList values;
            if (origin->known()) {
                select += S(" AND ExchOrigin = ?");
                values << read.originRow;
            }
            if (!query.run(select, values, 1))
                return {false, query.lastErrorText()};
            for (; !query.eof(); query.next())
                taken.insert(query.text(0).trimmed().toLower(), query.int64(1));
        }
        QSet<qint64> fileIds;
        QSet<QString> fileNumbers;
        for (int i = 0; i < in.ids.size(); ++i) {
            const QString label = kind.title + S(" ") + in.numbers[i];
            const QString number = in.numbers[i].trimmed().toLower();
            if (fileIds.contains(in.ids[i]))
                clashes << label + S("：单据ID ") + QString::number(in.ids[i]) + S(" 在文件中重复");
            fileIds.insert(in.ids[i]);
            if (!number.isEmpty() && fileNumbers.contains(number))
                clashes << label + S("：单据编号在文件中重复");
            fileNumbers.insert(number);
            if (fileSerials.contains(in.wholeNos[i]))
                clashes << label + S("：单据序号 ") + QString::number(in.wholeNos[i]) +
                               S(" 在文件中重复");
            fileSerials.insert(in.wholeNos[i]);
            // A document imported before keeps its earlier ID and serial here, and that serial is
            // queued in localSerialsToDrop.
            if (const auto it = earlier.constFind(in.ids[i]); it != earlier.cend()) {
                in.hereIds[i] = it->first;
                in.hereSerials[i] = it->second;
                read.localSerialsToDrop << it->second;
            }
            // A taken number clashes unless it belongs to the copy this document replaces; a new
            // document still has hereIds[i] at 0, so any match clashes.
            if (const auto it = taken.constFind(number);
                !number.isEmpty() && it != taken.cend() && *it != in.hereIds[i])
                clashes << label + (origin->known()
                                        ? S("：本账套已有来自同一账套、同一编号的其他单据")
                                        : S("：本账套已有同一编号的单据"));
        }
    }
    // Duplicates are removed and at most 20 lines are shown, with the total appended when there
    // are more: 25 clashes show 20 lines and a total of 25.
    if (!clashes.isEmpty()) {
        clashes.removeDuplicates();
        const qsizetype shown = std::min<qsizetype>(clashes.size(), 20);
        QString text = (origin->known() ? S("文件来自账套：") + origin->label() + S("\n")
                                        : S("文件没有注明来自哪个账套，不能替换任何单据。\n")) +
                       S("以下单据与本地单据冲突：\n") + clashes.mid(0, shown).join(S("\n"));
        if (clashes.size() > shown)
            text += S("\n……共 ") + QString::number(clashes.size()) + S(" 项");
        return {false, text};
    }
    return {true, {}};
}

// Counts each kind's new documents (hereIds still 0). Counter-sourced kinds with any ask for that
// many IDs, and the WholeNo counter goes first with the sum over all kinds, since every new
// document takes a serial; e.g. 3 new sales and 2 new receipts ask for 5 serials.
QList<std::pair<int, int>> countersWanted(const BusinessFileRead& read) {
    const auto& kinds = ExchangeSteps::documentKinds();
    int fresh = 0;
    QList<std::pair<int, int>> wanted;
    for (int k = 0; k < kinds.size(); ++k) {
        const KindInFile& in = read.found[k];
        if (!in.header)
            continue;
        const int count = int(in.hereIds.count(0));
        fresh += count;
        const auto source = DocumentOrigins::idSourceOf(kinds[k]);
        if (source.kind == DocumentOrigins::IdSource::Counter && count > 0)
            wanted << std::pair{source.counter, count};
    }
    wanted.prepend({WholeNoCounter, fresh});
    return wanted;
}

bool drawDocumentIds(TdmPublic& dm, BusinessFileRead& read, const ImportDraws& drawn,
                     QString* why) {
    const auto& kinds = ExchangeSteps::documentKinds();
    // Only now is a known origin taken, and its row replaces the one planOrigins looked up.
    if (read.origin.known()) {
        const auto row = DocumentOrigins::takeOrigin(dm.acnDB, read.origin, why);
        if (!row)
            return false;
        read.originRow = *row;
    }
    // Serials are handed out consecutively across kinds in kind order from the drawn first value:
    // with a first of 800, five new documents get 800 to 804.
    qint64 serial = drawn.first(WholeNoCounter) - 1;
    for (int k = 0; k < kinds.size(); ++k) {
        KindInFile& in = read.found[k];
        if (!in.header)
            continue;
        const int count = int(in.hereIds.count(0));
        if (count == 0)
            continue;
        const auto source = DocumentOrigins::idSourceOf(kinds[k]);
        QList<qint64> ids;
        if (source.kind == DocumentOrigins::IdSource::Counter) {
            const qint64 first = drawn.first(source.counter);
            // A negative first means this counter was not drawn.
            if (first < 0) {
                *why = S("单据ID未取得");
                return false;
            }
            for (qint64 id = first; id < first + count; ++id)
                ids << id;
        } else if (source.kind == DocumentOrigins::IdSource::Identity) {
            // As the ledger's lines: no other writer draws from the table's
            // sequence until the import ends.
            if (dm.acnDB.backend() == Backend::PostgreSQL &&
                !RunStatement(dm.acnDB,
                              S("LOCK TABLE ") + kinds[k].header +
                                  S(" IN SHARE ROW EXCLUSIVE MODE"),
                              {}, why))
                return false;
            // The reserved IDs are given out in the order of the kind's new documents.
            const auto reserved = reserveIds(dm, kinds[k].header, count, why);
            if (!reserved)
                return false;
            ids = *reserved;
        }
        // Only documents still at 0 are filled, and a Serial-sourced kind uses the serial as its
        // ID.
        int next = 0;
        for (int i = 0; i < in.ids.size(); ++i) {
            if (in.hereIds[i] != 0)
                continue;
            in.hereSerials[i] = ++serial;
            in.hereIds[i] =
                source.kind == DocumentOrigins::IdSource::Serial ? in.hereSerials[i] : ids[next++];
        }
    }
    return true;
}

// Four values per document (kind, ID in the file, ID here, serial here) in FileDocumentsTable's
// column order; kinds without a header add nothing.
QList<qint64> fileDocumentRows(const BusinessFileRead& read) {
    QList<qint64> rows;
    for (int k = 0; k < read.found.size(); ++k) {
        const KindInFile& in = read.found[k];
        for (int i = 0; i < in.ids.size() && in.header; ++i)
            rows << k << in.ids[i] << in.hereIds[i] << in.hereSerials[i];
    }
    return rows;
}

bool earlierDocumentRows(TdmPublic& dm, const BusinessFileRead& read, QList<qint64>& rows,
                         QString* why) {
    // Without a recorded origin, rows stays empty and the call succeeds.
    rows.clear();
    if (read.originRow <= 0)
        return true;
    // Only a file with receipts or payments links to earlier bills.
    const int receipts = kindOf("tabReceive");
    const int payments = kindOf("tabPay");
    // Receipts point to sales bills and payments to goods receipts; a pair is skipped when either
    // kind is missing or the file has none of the linking documents.
    const std::pair<int, int> links[] = {{receipts, kindOf("tabSales")},
                                         {payments, kindOf("tabComeIn")}};
    for (const auto& [from, to] : links) {
        if (from < 0 || to < 0 || !read.found[from].header || read.found[from].ids.isEmpty())
            continue;
        DataQuery query(dm.acnDB);
        if (!query.run(S("SELECT OriginID, DocID FROM tabExchangeDoc WHERE Origin = ? AND "
                         "DocTable = ?"),
                       {read.originRow, ExchangeSteps::documentKinds()[to].header}, 1)) {
            *why = query.lastErrorText();
            return false;
        }
        // Three values per row (kind, ID in the origin, ID here), matching EarlierDocumentsTable.
        for (; !query.eof(); query.next())
            rows << to << query.int64(0) << query.int64(1);
    }
    return true;
}

// Needs FileDocumentsTable filled first. The insert joins the header table for the document
// number, so only documents whose header row exists here get a record.
bool recordOrigins(TdmPublic& dm, const BusinessFileRead& read, QString* why) {
    const auto& kinds = ExchangeSteps::documentKinds();
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        if (!read.found[k].header)
            continue;
        // The records of the replaced copies, and of copies deleted here since.
        if (!RunStatement(dm.acnDB,
                          S("DELETE FROM tabExchangeDoc WHERE DocTable = ? AND DocID IN (SELECT ID "
                            "FROM ") +
                              FileDocumentsTable + S(" WHERE Kind = ?)"),
                          {kind.header, k}, why) ||
            (read.originRow > 0 &&
             !RunStatement(dm.acnDB,
                           S("DELETE FROM tabExchangeDoc WHERE Origin = ? AND DocTable = ? AND "
                             "OriginID IN (SELECT Old FROM ") +
                               FileDocumentsTable + S(" WHERE Kind = ?)"),
                           {read.originRow, kind.header, k}, why)) ||
            !RunStatement(dm.acnDB,
                          S("INSERT INTO tabExchangeDoc (DocTable, DocID, Origin, OriginID, "
                            "OriginNo) SELECT ?, m.ID, ?, m.Old, h.") +
                              kind.numberColumn + S(" FROM ") + FileDocumentsTable + S(" m JOIN ") +
                              kind.header + S(" h ON h.") + kind.idColumn +
                              S(" = m.ID WHERE m.Kind = ?"),
                          {kind.header, read.originRow, k}, why))
            return false;
    }
    return true;
}

} // namespace CopyEngine
