#pragma once

#include "exchange/CopyEngine.h"

#include <QList>
#include <QString>

class TdmPublic;

namespace CopyEngine {
class ImportDraws;
}

// The origin rules of a business import, in one place: a file names the set
// that made it; a document replaces only the copy that came earlier from the
// same set (keeping its ID and serial here), any other document of the file
// is new and draws its ID and serial from this set's counters inside the
// import's transaction; numbers are unique per origin.
namespace CopyEngine {

struct BusinessFileRead;

// The origin of documents from a file that names none.
inline constexpr int UnknownOrigin = -1;

// Before the transaction: the file's origin (a file of this set itself is
// refused), the copies its documents replace, and the numbers that clash.
Result planOrigins(TdmPublic& dm, BusinessFileRead& read);

// Before the transaction: the TabAuthor values the documents the file adds
// take (serials, receipt and payment IDs), per counter row.
QList<std::pair<int, int>> countersWanted(const BusinessFileRead& read);

// Inside the transaction: the origin's row, and the IDs and serials of the
// documents the file adds, from the values drawn before (`drawn`).
bool drawDocumentIds(TdmPublic& dm, BusinessFileRead& read, const ImportDraws& drawn, QString* why);

// Rows of the file's documents for FileDocumentsTable (kind, ID in the file,
// ID and serial here), and of the sales bills and goods receipts of the
// same origin imported earlier for EarlierDocumentsTable.
QList<qint64> fileDocumentRows(const BusinessFileRead& read);
bool earlierDocumentRows(TdmPublic& dm, const BusinessFileRead& read, QList<qint64>& rows,
                         QString* why);

// After the documents are written: their origin and their ID and number
// there, in tabExchangeDoc.
bool recordOrigins(TdmPublic& dm, const BusinessFileRead& read, QString* why);

} // namespace CopyEngine
