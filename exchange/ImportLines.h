#pragma once

#include "exchange/CopySteps.h"

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;
class StockOnHandChanges;
class TdmPublic;

// The file's stock lines as an import numbers and links them: each takes a
// new ID of the set, and its links (batch, source line) follow a linked line
// of the file through a map of old IDs to new ones, -1 for any other.
namespace CopyEngine {

struct KindInFile;

// Old stock-line IDs of the file and the new ones the import gives them.
inline const QString LineMapTable = QStringLiteral("ExchangeLineMap");

// The new ID of the line a stock line's link (`old`, as SQL reads it) names,
// through the line map; -1 when the line is not in the file.
QString relinked(const QString& old);

// What SQL writes for the file's stock lines (alias d) of kind `k`: the new
// ID, links that follow a linked line of the file (through the line map), -1
// for any other, and the header's ID and serial here (ImportLinks).
QStringList mappedStockValues(int k, const StepShape& stockShape, const QString& newId);

// A table of the file as a statement names it: attached to an SQLite set's
// connection, or on the file's own connection (a PostgreSQL set's import).
QString fileTable(bool attached, const QString& name);

// One kind's stock lines in the file (alias d) with their header (h), walked
// header by header through the file's serial index, so that they come in the
// order of their new IDs without a sort.
QString fileLinesOf(const ExchangeSteps::DocumentKind& kind, bool attached = true,
                    const QString& headerJoin = {});

// The new ID of each line, from the kind's first (`first`, a marker or a
// number) on: by header and then by line, as the value-by-value copy
// numbers them.
QString newLineIdOf(const ExchangeSteps::DocumentKind& kind,
                    const QString& first = QStringLiteral("?"));

// Numbers the file's stock lines from `firstId` on, kind after kind (each
// kind's first in `firsts`), and keeps in the line map the lines that another
// line of the file links to: only those are looked up. `db` holds the file
// attached, or is the file's own connection.
bool mapLinesBySql(DbConnection& db, bool attached, const QList<ExchangeSteps::DocumentKind>& kinds,
                   const QList<KindInFile>& found, const StepShape& stockShape, qint64 firstId,
                   QList<qint64>& firsts, QString* why);

// The file's stock lines as numbered here (LineID) by their IDs in the file
// (OriginID), for keepLineOrigins.
inline const QString NewLinesTable = QStringLiteral("ExchangeNewLines");
inline const QString NewLinesDefinition = QStringLiteral("(LineID BIGINT, OriginID BIGINT)");

// Links of the file's stock lines to lines not in the file that came here in
// an earlier file of the same origin (`originRow`), as tabExchangeLine keeps
// them: pairs of the line's ID there and here, one after the other. A line
// deleted here since is left out (the link becomes -1).
bool earlierLineLinks(TdmPublic& dm, int originRow, const StepShape& stockShape,
                      QList<qint64>& pairs, QString* why);

// Fills NewLinesTable of the set's connection with kind `k`'s lines, numbered
// from `first` as the copy numbers them: by SQL from the attached file
// (SQLite), by COPY from the file's own connection (PostgreSQL).
bool numberNewLines(TdmPublic& dm, bool attached, const ExchangeSteps::DocumentKind& kind,
                    qint64 first, QString* why);

// Keeps the lines of NewLinesTable as of `originRow` in tabExchangeLine: a
// later file of that origin may link to them.
bool keepLineOrigins(DbConnection& set, int originRow, QString* why);

// What the stock lines from `firstId` on add to the stock on hand.
bool noteNewLines(DbConnection& db, qint64 firstId, StockOnHandChanges& stock, QString* why);

} // namespace CopyEngine
