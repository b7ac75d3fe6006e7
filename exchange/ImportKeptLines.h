#pragma once

#include "exchange/CopyEngine.h"
#include "exchange/ImportTables.h"

#include <QString>

class TdmPublic;

// A later copy of a document of the same origin replaces the earlier one
// with the earlier one's line IDs: a stock line keeps its ID here when the
// later copy brings the same line (by its ID in the set that made it), a
// sub-table row keeps the ID of the row in its place. What the set's own
// rows name (a batch drawn on, a line returned, an allocation) so stays
// there; a file that drops or lowers a line they name is refused.
namespace CopyEngine {

struct BusinessFileRead;

class KeptLines {
public:
    explicit KeptLines(TdmPublic& dm);

    // Before the replaced copies leave: their stock lines, each with its ID
    // at the origin, and their sub-table rows by place.
    bool noteReplaced(const BusinessFileRead& read, QString* why);
    // Once the file's rows are written with IDs of their own (the file's
    // lines numbered in NewLinesTable), before their origins are kept: the
    // refusal when a line the set's rows name is gone or lowered, else the
    // same lines and rows take back their earlier IDs.
    Result keepIds(const BusinessFileRead& read);

private:
    bool keepSubRows(const BusinessFileRead& read, QString* why);

    TdmPublic& m_dm;
    ImportTempTable m_serials;
    ImportTempTable m_oldLines;
    ImportTempTable m_oldSubs;
    ImportTempTable m_pairs;
    bool m_lines = false;
    bool m_subs = false;
};

} // namespace CopyEngine
