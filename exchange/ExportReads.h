#pragma once

#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeSteps.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class DbConnection;

// Rows of a PostgreSQL set read in the server's binary form and written into
// the exchange file as the row-by-row copy would write them: whole numbers
// and times come as they are stored, amounts and texts as text, and only
// the file's forms are made here (times as "yyyy-MM-dd HH:mm:ss", amounts as
// doubles). A value the row-by-row copy converts otherwise than as it stands
// (an amount past money's places, a year outside 1000..9998, an overlarge
// whole number), or a column of a type read otherwise, makes the step go the
// slower way: what it wrote is taken back.
namespace ExportReads {

// How one column is read and written.
enum class Take {
    Whole,          // whole number, empty staying empty
    WholeOrZero,    // whole number, empty becoming 0
    Amount,         // amount, empty staying empty
    AmountOrZero,   // amount, empty becoming 0
    Text,           // text as read
    NumberText,     // a number kept as text, empty becoming "0"
    Time,           // a time, empty staying empty
    TimeOrFirstDay, // a time, empty becoming 1999-01-01
};

// Nullopt when the column is not one this read takes.
std::optional<Take> takeOf(ExchangeSteps::Kind kind, ExchangeFiles::ColumnType type);
// What the statement reads for the column `c`.
QString expressionOf(const QString& c, Take take);

// The rows of one step: `keys` lists the block key's values in order (one
// column); `select` reads the step's columns, then the block key, and ends
// in a WHERE clause; `blockKey` is the key as `select` names it; blocks of
// `perBlock` keys are read in `order`.
struct Step {
    QString table;
    QStringList columns;
    QList<Take> takes;
    QString keys;
    QString select;
    QString blockKey;
    QString order;
    int perBlock = 5000;
};

// Copies the step from `source` into `file` (inside its transaction);
// nullopt, having written nothing, when the step must go another way.
std::optional<bool> copyStep(DbConnection& source, DbConnection& file, const Step& step,
                             const QVariantList& values, QString* why);

} // namespace ExportReads
