#pragma once

#include "core/documents/DocumentController.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class DataQuery;
class TdmPublic;

// Which stored document a load asks for: by its ID or number, or the one
// before or after an ID when the user pages.
enum class BillFind { ById, ByNo, Prior, Next };

// How a document table is found and paged: its ID and number columns (as
// the document's SELECT names them), a condition every load keeps (a kind
// of document sharing the table; may be empty) and one only paging keeps
// (reversed or other documents skipped; may be empty). A table an import
// fills names its origin column: a number finds only the set's own document,
// since another set's may carry the same number (it is reached by ID).
struct BillPaging {
    QString idColumn;
    QString numberColumn;
    QString filter;
    QString pageFilter;
    QString originColumn = {};
};

namespace BillLookup {

// The WHERE, ORDER BY and LIMIT 1 that follow the document's SELECT.
QString Clause(const BillPaging& paging, BillFind find);
// The key bound for `find`: the number as text, an ID as a number.
QVariant Key(BillFind find, const QString& key);
// Runs `select` + the clause with `leading` values (the SELECT's and the
// filter's) before the key; true when a row came back.
bool Open(DataQuery& query, const QString& select, const BillPaging& paging, BillFind find,
          const QString& key, const QVariantList& leading = {});
// Inserts a new document's header row (`insert` with `values`); the table's
// unique index on `numberColumn` turns away the other user who saved the
// same number since the window checked it. False with `taken` set when the
// number was.
bool InsertUnderNumber(TdmPublic& dm, const QString& table, const QString& numberColumn,
                       const QString& insert, const QVariantList& values, bool* taken);
// A check step that says the refusal `refusal()` answers; passes when it is empty.
std::function<bool()> RefusalCheck(std::function<QString()> refusal);
// The largest ID of the table plus 1, where paging starts from a new
// document; `empty` when the table holds none or cannot be read.
QString NextId(TdmPublic& dm, const QString& table, const QString& idColumn,
               const QString& empty = QStringLiteral("0"));

} // namespace BillLookup

// The answers of an audit and its withdrawal.
struct AuditTexts {
    QString notSaved;
    QString alreadyAudited;
    QString notAudited;
    QString audited = QStringLiteral("审核完毕！");
    QString withdrawn = QStringLiteral("销审完毕！");
};

namespace BillAudit {

// Said when the document was reversed in red ink.
inline const QString ReversedText = QStringLiteral("此记录已经红字反冲！");

// Audit (or its withdrawal) of the stored row `id()` of `table`: refused
// when the row is missing or already as asked; writes AuditFlag and the
// auditor, then `book` (what the document books from its stored lines, in
// the same transaction; may be empty); `done` after the commit.
//
// The flag changes only while it still differs from the one asked for, in
// the same statement: of two users auditing one document at once, the second
// finds nothing to change and is refused as already audited (or not
// audited), so nothing is booked twice. A document whose stock rows were
// reversed is refused either way (ReversedText). With `recheckBatches`, once booked,
// the batches the document's rows take from are checked again inside the
// transaction (OverdrawnBatches): one left below 0 free refuses the whole
// audit with the shortage prompt, since other documents may have been audited
// on the same batches since this one was saved.
DocumentAction Action(TdmPublic& dm, const QString& table, const QString& idColumn,
                      std::function<QString()> id, bool audit, const AuditTexts& texts,
                      std::function<bool()> book, std::function<void()> done,
                      bool recheckBatches = true);

} // namespace BillAudit

// Where a document kind records its red-ink reversal: its header row
// (`table`, key `keyColumn`) flagged StrikeFlag 1, or, where that flag says
// something else as well (a sales return's refund offset), the TabStrike
// row of `strikeType` naming its number (`numberColumn`).
struct ReversalMark {
    QString table;
    QString keyColumn;
    QString numberColumn;
    QString strikeType; // empty: the header's StrikeFlag tells
};

namespace BillReversal {

// `save` refusing a stored document reversed in red ink (ReversedText): a
// reversal is final, and a save would write the stock, cash and balance
// rows the reversal took away again. Inside the save's transaction, before
// its own writes, the header row is locked and read again, so a window
// opened before another clerk reversed the document is refused as well.
// `storedId` answers the stored key, empty for a new document.
DocumentAction RefuseReversed(TdmPublic& dm, const ReversalMark& mark,
                              std::function<QString()> storedId, DocumentAction save);

} // namespace BillReversal
