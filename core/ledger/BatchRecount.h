#pragma once

#include <QString>

class TdmPublic;

// The rebuild of every batch's issued quantity (RecalcBatchRefNums) and the
// rule that says which rows drawing on a batch count.
namespace BatchRecount {

// A row drawing on a batch counts when it is not reversed and its document
// is audited or has no audit (no header waiting for its audit carries its
// serial). `alias` names the drawing row in the surrounding query.
QString countedDrawingRow(const QString& alias);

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

} // namespace BatchRecount
