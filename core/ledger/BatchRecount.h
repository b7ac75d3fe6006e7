#pragma once

#include "core/ledger/StockPostings.h"

#include <QString>
#include <QVariantList>
#include <optional>

class TdmPublic;

// The rebuild of every batch's issued quantity (RecalcBatchRefNums) and the
// rule that says which rows drawing on a batch count.
namespace BatchRecount {

// A row drawing on a batch counts when it is not reversed and its document
// is audited or has no audit (no header waiting for its audit carries its
// serial). `alias` names the drawing row in the surrounding query.
QString countedDrawingRow(const QString& alias);
// A row drawing on a batch that books nothing yet: not reversed, its
// document waiting for its audit.
QString waitingDrawingRow(const QString& alias);
// A row of a sales return waiting for its audit that gives goods back to a
// batch. The goods are on hand before the audit books them, and a document
// that books as it is written (an assembly) may draw them, so a batch may
// have issued up to that much more than it brought in until the audit (a
// return whose goods went out again is neither deleted nor lowered).
QString waitingGiveBack(const QString& alias);
// What such rows give back to each batch: a subquery of BatchID, DuctID,
// PlaceID and Back.
QString pendingGiveBacks();

// The few batches of `ids` counted again by the rebuild's rule, inside the
// caller's transaction: what their counted rows issue, capped at their own
// quantity and what sales returns waiting for their audit give back to them.
// For a reversal, which touches a handful of batches.
bool RecountBatches(TdmPublic& dm, const QVariantList& ids);

// What a rebuild did, for the benchmark and the tests.
struct Outcome {
    bool ok = false;
    qint64 changed = 0;          // batch rows whose count was rewritten
    bool indexesRebuilt = false; // the ledger's indexes were set aside and rebuilt
};

// RecalcBatchRefNums with its outcome. The counts are first worked out into
// a temporary table, so only the rows whose count changes are written. When
// most of a large ledger is wrong (an older set, an import) and the rebuild
// runs in a transaction of its own, the rewrite is a mass one: on PostgreSQL,
// where every new row version enters every index, the ledger's indexes are
// set aside and built again afterwards, with the table taken to itself
// meanwhile; SQLite rewrites with a larger page cache.
Outcome Rebuild(TdmPublic& dm);

// Inside the caller's transaction, once a document booked through the
// rebuild has changed whether its rows count (its audit, direction +1, or
// its withdrawal or reversal, -1): the batches the rows of serial `wholeNo` draw on
// whose counted rows issue more than the batch brought in. The rebuild
// would cap those counts and hide the shortage, so the caller refuses
// instead; a batch the step only gives back to is left out. `available` is
// what the batch had free before the step, `needed`
// what the step takes, `index` the position of the batch's first row among
// the serial's rows. nullopt when it cannot be read.
std::optional<QList<StockShortage>> ShortAtRebuild(TdmPublic& dm, const QString& wholeNo,
                                                   int direction);
// The same for a reversal not yet made: the batches that could no longer
// cover what they issued once the serial's rows stopped counting (goods a
// return or a count gain gave back have gone out again). A batch the
// serial's rows only took from never is.
std::optional<QList<StockShortage>> ShortWithout(TdmPublic& dm, const QString& wholeNo);

} // namespace BatchRecount
