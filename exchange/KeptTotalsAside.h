#pragma once

#include "exchange/ExchangeSteps.h"

#include <QList>
#include <QString>

class TdmPublic;

// The kept totals (product values, monthly quantities) during an import: their
// triggers set aside, and what the replaced and the written lines count
// taken away and added by set.
namespace CopyEngine {

struct KindInFile;

// The serials whose stock lines the import replaces and the sales bills and
// goods receipts it writes, for the kept totals' statements.
inline const QString SerialsTable = QStringLiteral("ExchangeSerials");
inline const QString DocumentsTable = QStringLiteral("ExchangeDocuments");

// Sets the kept totals' triggers aside for the import's transaction, after
// noting what it replaces in two temporary tables: the serials of the file's
// documents that carry stock lines and of this branch's older copies, and
// the sales and purchases the file brings.
bool keptTotalsStepAside(TdmPublic& dm, const QList<ExchangeSteps::DocumentKind>& kinds,
                         const QList<KindInFile>& found, const QList<qint64>& localSerials,
                         QString* why);

// Adds (1) or takes away (-1) what the lines of the noted serials and the
// lines of the noted documents count in the kept totals: before the old
// copies leave and after the file's rows came, the triggers' work by set.
bool changeKeptTotals(TdmPublic& dm, int sign, QString* why);

bool keptTotalsStepBack(TdmPublic& dm, QString* why);

} // namespace CopyEngine
