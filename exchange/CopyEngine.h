#pragma once

#include "exchange/ExchangeFiles.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DataQuery;
class DbConnection;
class TdmPublic;
class TfrmProgress;

// The copy engines of the two exchange windows.
//
// Making a file fills a temporary copy of the template and puts it in place
// of the target only once it is complete: a failure keeps an earlier file.
//
// Importing is all or nothing. The file is checked first (SQLite's own check,
// the marker of its kind, its content against its digest, every table of a
// step whole or absent, numbers and dates that read as such), then the
// documents are checked against this branch's own (a header ID carrying
// another number here, a serial that is another document's here), the
// counters are raised past what the file brings, and the rows are written in
// one transaction. Stock lines get new IDs; their links (batch, source line)
// follow them when the linked line came in the file and are cleared (-1)
// otherwise.
namespace CopyEngine {

struct Result {
    bool ok = false;
    QString reason; // why it failed, for the message
};

// Called at the start of each step (rows, caption) and after each row.
struct Progress {
    std::function<void(int rows, const QString& caption)> start;
    std::function<void()> step;
    std::function<void()> finish;
};

// How a file is filled. Fastest copies a document step inside SQLite (an
// SQLite set) or reads its values in the server's binary form and makes the
// file's forms from them (a PostgreSQL set) wherever every value of the step
// is one the row-by-row copy writes so; other steps, and every step under
// RowByRow, convert each value here. Rows read here go to the file one prepared row at a time under
// Fastest, in the driver's multi-row inserts under RowByRow. Both give the
// same file.
enum class Filling { Fastest, RowByRow };

// Business data of the days from..to (swapped when reversed) and every
// product, client, salesman and warehouse into a new file at `path`.
Result MakeBusinessFile(TdmPublic& dm, const QString& path, QDate from, QDate to,
                        const Progress& progress = {}, Filling filling = Filling::Fastest);
Result MakeBaseFile(TdmPublic& dm, const QString& path, const Progress& progress = {});

// Checks the file open on dm.acnLocal; empty when it may be imported. Its
// content against its digest (FileDigest) and a business file's wholeness
// (ImportFileChecks::wholeBusinessFile) are checked too unless `whole` is
// false: the import checks them meanwhile.
QString CheckFile(TdmPublic& dm, ExchangeFiles::FileKind kind, bool whole = true);
// The same for a file open on `file`: whole by SQLite's own check, and an
// exchange file of the kind.
QString CheckFile(DbConnection& file, ExchangeFiles::FileKind kind, bool whole = true);

// Imports the file open on dm.acnLocal into the account set.
Result ImportBusinessFile(TdmPublic& dm, const Progress& progress = {});
Result ImportBaseFile(TdmPublic& dm, const Progress& progress = {});

// Converts a value read from a source row by its kind for a destination
// column of the given type; nullopt (with the reason) when it does not fit.
std::optional<QVariant> ConvertValue(const QVariant& value, int kind,
                                     ExchangeFiles::ColumnType type, QString* why);

} // namespace CopyEngine
