#pragma once

#include "exchange/CopySteps.h"

#include <QList>

class TdmPublic;

// PostgreSQL's bulk path of an import: COPY on the set's own libpq session.
namespace CopyEngine {

struct KindInFile;

// Every kind's headers, sub-table lines and stock lines of the file, read
// one by one and their lines made in C; the lines numbered from `firsts`
// and linked as the line map says, links to documents following them
// (ImportLinks), the headers marked as of `origin`.
bool copyAllByCopy(TdmPublic& dm, const QList<ExchangeSteps::DocumentKind>& kinds,
                   const QList<KindInFile>& found, const StepShape& stockShape,
                   const QList<qint64>& firsts, int origin, const Progress& progress, QString* why);

} // namespace CopyEngine
