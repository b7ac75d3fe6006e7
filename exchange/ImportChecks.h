#pragma once

#include "exchange/BackgroundPlainCheck.h"
#include "exchange/CopySteps.h"
#include "exchange/DocumentOrigins.h"

#include <QList>
#include <QString>
#include <optional>

class TdmPublic;

// The import's checks of a business file before it writes anything: every
// step's table whole or absent, every value of its kind, and the file's
// documents against this set's own.
namespace CopyEngine {

// What a file's document kind holds, learnt while checking it.
struct KindInFile {
    bool header = false;
    bool sub = false;
    bool stock = false;
    QList<qint64> ids;
    QList<QString> numbers;
    QList<qint64> wholeNos;
    QList<int> winFlags; // per header: its own kind of stock line (purchase-in)
    // Every value of the table is plain (PlainColumns): SQL may copy it.
    bool headerPlain = false;
    bool subPlain = false;
    bool stockPlain = false;
    int stockLines = 0;
    // The file's IDs of its stock lines in the order of their new IDs; read
    // only when the import goes value by value, which links lines by them.
    QList<qint64> lineIds;
    // Per header: its ID and serial here (ImportOrigins).
    QList<qint64> hereIds;
    QList<qint64> hereSerials;
};

// What the checks learnt of a business file, for the import to write.
struct BusinessFileRead {
    QList<KindInFile> found; // per document kind
    qint64 stockLines = 0;
    qint64 largestSerial = 0;
    qint64 largestCheck = 0;
    // The set that made the file, and its row in tabExchangeOrigin (-1 for
    // none yet, UnknownOrigin for a file that names none).
    DocumentOrigins::FileOrigin origin;
    int originRow = -1;
    // Serials of the copies the file's documents replace.
    QList<qint64> localSerialsToDrop;
    // Every value of the file is plain: it is copied by SQL.
    bool plain = true;
    // The file's stock-line IDs in the order of their new IDs (value by value).
    QList<qint64> oldStockIds;
    // Per kind its step in the background check of the stock lines, or -1.
    QList<int> stockStep;
    std::optional<BackgroundPlainCheck> stockCheck;
};

// Empty when the table is absent; "" + missing column when it is not whole.
std::optional<bool> tablePresent(TdmPublic& dm, const QString& table, const QStringList& columns,
                                 QString* why);

// 1. The file's headers and sub-table lines, its stock lines checked
// meanwhile in the background.
Result readBusinessFile(TdmPublic& dm, BusinessFileRead& read);
// 3. The outcome of the stock lines' check, and how the file is copied.
Result readStockLines(TdmPublic& dm, BusinessFileRead& read);

} // namespace CopyEngine
