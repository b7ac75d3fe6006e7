#pragma once

#include "core/ledger/MyDataStruct.h"
#include "core/platform/Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class TdmPublic;

// Whether a stored document may be deleted, asked once for every window that
// deletes one (its own window and the record browser). Each answers the
// refusal text as the user reads it, or an empty text when the document may
// go. A check that cannot be read refuses: a lost answer must not let a paid
// document be deleted.
namespace DeleteGuards {

// What a refusal says when a check query failed.
inline const QString CheckFailedText = QStringLiteral("删除失败！");

} // namespace DeleteGuards

// A sales bill or cash sale (`tabSales.SaleID`): another set's
// (ImportedDocumentText), audited ("此销售开单已审核！"),
// taken back by a sales return ("此销售单已被销售退货单引用过，不可删除！"),
// or named by any receipt or invoice row ("此销售单已付过款，不可删除！").
QString SaleDeleteRefusal(TdmPublic& dm, const QString& saleId);

// A goods receipt (`tabComeIn.ComeInID`): another set's
// (ImportedDocumentText), audited ("此采购开单已审核！"), named
// by any payment or invoice row ("此进货单已付过款，不可删除！"), or issued from
// one of its batches or drawn on by any stock line, audited or not
// ("商品已经出库不能删除，不可删除！").
QString ReceiptDeleteRefusal(TdmPublic& dm, const QString& comeInId);

// A batch that other stock goes out of: an incoming stored line of a
// document that opens a batch and is named as the batch of any stock row not
// reversed, audited or not, or has issued some of it (batrefNum). Deleting
// such a line would leave those rows drawing on nothing.
struct BatchInUse {
    QString id;
    QString productId;
    QString placeId;
    Money inUse; // what is issued or drawn from it, whichever is more
};
// The document's batches in use, by its serial; nullopt when they cannot be read.
std::optional<QList<BatchInUse>> BatchesInUse(TdmPublic& dm, const QString& wholeNo);

// Whether a save of the document's `lines` (with its header already
// stamped on them) keeps every batch in use whole: none of their lines
// deleted, lowered below what is in use, or moved to another product or
// warehouse. Answers `refusal` when one would be, CheckFailedText when the
// check cannot be read, and an empty text when the save may go.
QString IncomingLinesRefusal(TdmPublic& dm, const QString& wholeNo,
                             const StoreDuctRecordList& lines, const QString& refusal);
// Whether the document may lose all of its stock rows at once (a delete, or
// a save that writes them all again): refused when any batch is in use.
QString SerialBatchesRefusal(TdmPublic& dm, const QString& wholeNo, const QString& refusal);

// Whether a document waiting for its audit (a sales return) may give back
// less to its batches than it does now: what it gives back is on hand and
// may have been drawn already (an assembly books as it is written). `kept`
// is what it still gives back to each batch after the step, by batch ID
// (empty for a delete). Answers `refusal` when a batch would then have
// issued more than it holds, CheckFailedText when the check cannot be read,
// and an empty text when the step may go.
QString GiveBacksRefusal(TdmPublic& dm, const QString& wholeNo, const QHash<QString, Money>& kept,
                         const QString& refusal);
