/*
 * Keeps the set's earlier row IDs when a business file brings a later copy of a document it
 * already holds. noteReplaced records the replaced copies in temporary tables on the set's
 * connection, and must run before those copies are deleted: their stock lines with their origin
 * IDs, and their sub-table rows with each row's place in its document. After the file's rows are
 * written, keepIds pairs each old ID with a new one in ExchangeKeptPairs. It refuses the file if a
 * row of the set would lose what it names. Otherwise it moves the new rows back to the old IDs,
 * calling keepSubRows last.
 */
#include "exchange/ImportKeptLines.h"

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportLines.h"
#include "exchange/ImportLinks.h"
#include "exchange/RunStatement.h"

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The SQL text below uses these names directly, so each must match the name its ImportTempTable
// gets in the constructor.
const QString OldLines = QStringLiteral("ExchangeReplacedLines");
const QString OldSubs = QStringLiteral("ExchangeReplacedSubs");
const QString Pairs = QStringLiteral("ExchangeKeptPairs");

// The set's rows that name a stock line by its ID, and how a refusal names
// each one's document.
struct LineNamer {
    const char* table;
    const char* column;
    // When set, the old ID is cast to VARCHAR(20) before the join, so that text is compared with
    // text.
    bool text; // the ID kept as text
    // An SQL expression over the set's row, aliased r, that gives the caption listed in the
    // refusal.
    const char* label;
};

// TabStoreDuct appears twice, once for batrefID and once for PriorSubID. These are the same two
// columns that keepIds later moves back to the old IDs.
const LineNamer LineNamers[] = {
    {"TabStoreDuct", "batrefID", false, "r.BillNo || '（' || COALESCE(r.Remark, '') || '）'"},
    {"TabStoreDuct", "PriorSubID", false, "r.BillNo || '（' || COALESCE(r.Remark, '') || '）'"},
    {"TabSubCheck", "batrefID", true,
     "COALESCE((SELECT c.ChkNo FROM tabCheck c WHERE c.ID = r.CheckID), '') || '（盘点单）'"},
    {"TabDuctReceive", "SaleSubID", false,
     "COALESCE((SELECT h.RecNo FROM tabReceiveSub s JOIN tabReceive h ON h.ID = s.RecID WHERE "
     "s.ID = r.RecSubID), '') || '（收款单）'"},
    {"TabInvoiceDuct", "SaleSubID", false, "'销售发票分配 ID ' || CAST(r.ID AS TEXT)"},
    {"TabComeInvoiceDuct", "SaleSubID", false, "'采购发票分配 ID ' || CAST(r.ID AS TEXT)"},
};

// Other backends pass without doing anything. On PostgreSQL, ANALYZE refreshes the planner's
// statistics for a temporary table that was just filled.
bool analyse(DbConnection& db, const QString& table, QString* why) {
    return db.backend() != Backend::PostgreSQL || RunStatement(db, S("ANALYZE ") + table, {}, why);
}

// Moves the IDs of `table`'s rows (and of `links`, its columns naming
// them) from the pairs' New to their Old.
bool renumber(DbConnection& db, const QString& table, const QStringList& links, QString* why) {
    // ID is handled first, then each link column. Each column is rewritten through the pairs.
    // Example: with the pair (Old 500, New 9001), a row whose ID is 9001 becomes 500, and a
    // batrefID of 9001 also becomes 500. Values that appear in no pair are left alone. Because New
    // is the primary key, each subquery yields at most one Old.
    for (const QString& column : QStringList{S("ID")} + links)
        if (!RunStatement(db,
                          S("UPDATE ") + table + S(" SET ") + column + S(" = (SELECT p.Old FROM ") +
                              Pairs + S(" p WHERE p.New = ") + table + S(".") + column +
                              S(") WHERE ") + column + S(" IN (SELECT New FROM ") + Pairs + S(")"),
                          {}, why))
            return false;
    return true;
}

} // namespace

// Every temporary table lives on acnDB. In m_pairs, New is the primary key, so each new ID maps
// back to at most one old ID.
KeptLines::KeptLines(TdmPublic& dm)
    : m_dm(dm), m_serials(dm.acnDB, S("ExchangeReplacedSerials"), S("(WholeNo BIGINT)")),
      m_oldLines(dm.acnDB, OldLines,
                 S("(ID BIGINT PRIMARY KEY, OriginID BIGINT, DuctID BIGINT, PlaceID BIGINT, "
                   "SNumber NUMERIC(19,4), StrikeFlag INTEGER)")),
      m_oldSubs(dm.acnDB, OldSubs, S("(Kind INTEGER, Doc BIGINT, Pos BIGINT, ID BIGINT)")),
      m_pairs(dm.acnDB, Pairs, S("(Old BIGINT, New BIGINT PRIMARY KEY)")) {}

bool KeptLines::noteReplaced(const BusinessFileRead& read, QString* why) {
    // With no origin row or no serials to drop, nothing is noted. m_lines then stays false, and
    // keepIds does nothing.
    if (read.originRow <= 0 || read.localSerialsToDrop.isEmpty())
        return true;
    DbConnection& db = m_dm.acnDB;
    // Lines are found through the serials being dropped. The LEFT JOIN leaves OriginID null for a
    // line the origin never sent, and such a line can never pair later. A null StrikeFlag is
    // stored as 0.
    if (!m_serials.fill({S("WholeNo")}, read.localSerialsToDrop, why) ||
        !m_oldLines.fill({S("ID")}, {}, why) ||
        !RunStatement(db,
                      S("INSERT INTO ") + OldLines +
                          S(" (ID, OriginID, DuctID, PlaceID, SNumber, StrikeFlag) SELECT l.ID, "
                            "x.OriginID, l.DuctID, l.PlaceID, l.SNumber, COALESCE(l.StrikeFlag, "
                            "0) FROM ExchangeReplacedSerials s JOIN TabStoreDuct l ON l.WholeNo = "
                            "s.WholeNo LEFT JOIN tabExchangeLine x ON x.Origin = ? AND x.LineID = "
                            "l.ID"),
                      {read.originRow}, why) ||
        !analyse(db, OldLines, why))
        return false;
    // This flag is set only once the lines table is complete. keepIds checks it.
    m_lines = true;
    if (!m_oldSubs.fill({S("Kind")}, {}, why))
        return false;
    const auto& kinds = ExchangeSteps::documentKinds();
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        // A kind is skipped if it has no sub-table or if the file brought none of its headers.
        // read.found is indexed in the same order as documentKinds.
        if (kind.subTable.isEmpty() || !read.found[k].header)
            continue;
        // Example: document 7 has sub rows 31, 35 and 40. They are stored with positions 1, 2 and
        // 3.
        if (!RunStatement(db,
                          S("INSERT INTO ") + OldSubs + S(" (Kind, Doc, Pos, ID) SELECT ?, s.") +
                              kind.subLink + S(", ROW_NUMBER() OVER (PARTITION BY s.") +
                              kind.subLink + S(" ORDER BY s.ID), s.ID FROM ") + kind.subTable +
                              S(" s WHERE s.") + kind.subLink + S(" IN (SELECT ID FROM ") +
                              FileDocumentsTable + S(" WHERE Kind = ?)"),
                          {k, k}, why))
            return false;
    }
    m_subs = true;
    return analyse(db, OldSubs, why);
}

Result KeptLines::keepIds(const BusinessFileRead& read) {
    if (!m_lines)
        return {true, {}};
    DbConnection& db = m_dm.acnDB;
    QString why;
    // The same line of the origin, in the later copy.
    if (!m_pairs.fill({S("Old"), S("New")}, {}, &why) ||
        (read.stockLines > 0 &&
         !RunStatement(db,
                       S("INSERT INTO ") + Pairs + S(" (Old, New) SELECT o.ID, n.LineID FROM ") +
                           OldLines + S(" o JOIN ") + NewLinesTable +
                           S(" n ON n.OriginID = o.OriginID"),
                       {}, &why)) ||
        !analyse(db, Pairs, &why))
        return {false, why};
    // What the set's own rows name must come back whole: the same product
    // and warehouse, not struck, and not less of it.
    QStringList named;
    DataQuery query(db);
    for (const LineNamer& namer : LineNamers) {
        const QString column = S("r.") + S(namer.column);
        const QString id = namer.text ? S("CAST(o.ID AS VARCHAR(20))") : S("o.ID");
        // A row of the set counts against the file when its line has no pair, or its new line has
        // another product (DuctID) or warehouse (PlaceID). It also counts when the new line is
        // struck but the old one was not, or when the new amount is smaller in size. Example: old
        // SNumber -10 and new -8 gives 8 < 10, which is refused.
        if (!query.run(S("SELECT DISTINCT ") + S(namer.label) + S(" FROM ") + S(namer.table) +
                           S(" r JOIN ") + OldLines + S(" o ON ") + column + S(" = ") + id +
                           S(" LEFT JOIN ") + Pairs +
                           S(" p ON p.Old = o.ID LEFT JOIN TabStoreDuct n ON n.ID = p.New WHERE "
                             "n.ID IS NULL OR n.DuctID <> o.DuctID OR n.PlaceID <> o.PlaceID OR "
                             "ABS(n.SNumber) < ABS(o.SNumber) OR (COALESCE(n.StrikeFlag, 0) = 1 "
                             "AND o.StrikeFlag <> 1)"),
                       {}, 1))
            return {false, query.lastErrorText()};
        for (; !query.eof(); query.next())
            named << query.text(0);
    }
    if (!named.isEmpty()) {
        named.removeDuplicates();
        // At most 20 distinct captions are shown. Example: with 25 captions, the first 20 are
        // listed, then the total of 25.
        const qsizetype shown = std::min<qsizetype>(named.size(), 20);
        QString text =
            S("文件中的单据删去了本账套以下单据用到的明细，或减少了其数量，不能导入：\n") +
            named.mid(0, shown).join(S("\n"));
        if (named.size() > shown)
            text += S("\n……共 ") + QString::number(named.size()) + S(" 项");
        return {false, text};
    }
    // The same lines take back their IDs, and the file's lines naming them follow.
    if (!renumber(db, S("TabStoreDuct"), {S("batrefID"), S("PriorSubID")}, &why) ||
        !RunStatement(db,
                      S("UPDATE ") + NewLinesTable + S(" SET LineID = (SELECT p.Old FROM ") +
                          Pairs + S(" p WHERE p.New = ") + NewLinesTable +
                          S(".LineID) WHERE LineID IN (SELECT New FROM ") + Pairs + S(")"),
                      {}, &why) ||
        // The origin's lines the later copy dropped are no longer here.
        !RunStatement(db,
                      S("DELETE FROM tabExchangeLine WHERE Origin = ? AND LineID IN (SELECT ID "
                        "FROM ") +
                          OldLines + S(") AND LineID NOT IN (SELECT Old FROM ") + Pairs + S(")"),
                      {read.originRow}, &why) ||
        !keepSubRows(read, &why))
        return {false, why};
    return {true, {}};
}

// It pairs rows by document and position, numbering the new rows the same way noteReplaced
// numbered the old ones. Example: old rows 31, 35 and 40 against new rows 9002 and 9005 give the
// pairs (31, 9002) and (35, 9005). ID 40 is not used again, and any extra new rows keep their own
// IDs. A row pairs only when the later copy's rows name the same document ID that the replaced
// rows did.
bool KeptLines::keepSubRows(const BusinessFileRead& read, QString* why) {
    if (!m_subs)
        return true;
    DbConnection& db = m_dm.acnDB;
    const auto& kinds = ExchangeSteps::documentKinds();
    for (int k = 0; k < kinds.size(); ++k) {
        const auto& kind = kinds[k];
        if (kind.subTable.isEmpty() || !read.found[k].header)
            continue;
        // The rows of a replaced copy by place: the first row of the later
        // copy takes the first row's ID, and so on.
        if (!m_pairs.fill({S("Old"), S("New")}, {}, why) ||
            !RunStatement(db,
                          S("INSERT INTO ") + Pairs + S(" (Old, New) SELECT o.ID, n.ID FROM ") +
                              OldSubs + S(" o JOIN (SELECT s.ID, s.") + kind.subLink +
                              S(" AS Doc, ROW_NUMBER() OVER (PARTITION BY s.") + kind.subLink +
                              S(" ORDER BY s.ID) AS Pos FROM ") + kind.subTable + S(" s WHERE s.") +
                              kind.subLink + S(" IN (SELECT Doc FROM ") + OldSubs +
                              S(" WHERE Kind = ?)) n ON n.Doc = o.Doc AND n.Pos = o.Pos WHERE "
                                "o.Kind = ?"),
                          {k, k}, why) ||
            !analyse(db, Pairs, why) || !renumber(db, kind.subTable, {}, why))
            return false;
    }
    return true;
}

} // namespace CopyEngine
