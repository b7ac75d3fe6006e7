#pragma once

#include "exchange/CopyEngine.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/PlainColumns.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataQuery;
class DbConnection;

// What making a file and importing one share: a step's shape, the walks that
// read a table in chunks, row conversion and the progress calls.
namespace CopyEngine {

constexpr int ChunkRows = 5000;

// The shape of one step: columns read (source expressions) and written.
struct StepShape {
    QString table;                          // destination table
    QStringList written;                    // destination columns
    QList<ExchangeSteps::Kind> kinds;       // per written column
    QList<ExchangeFiles::ColumnType> types; // per written column
};

StepShape shapeOf(const QString& table, const QList<ExchangeSteps::Column>& columns);
QString prefixed(const QString& alias, const QStringList& names);

// Converts the row the query stands on; false with the reason when a value does not fit.
bool convertRow(const DataQuery& query, const StepShape& shape, QVariantList& out, QString* why);

// Walks the rows of `select` (which ends in a WHERE clause) in chunks ordered by
// `key`, a whole-number column; without a key in one read, in the order read.
bool walk(DbConnection& source, const QString& select, const QVariantList& values,
          const QString& key, const std::function<bool(const DataQuery&)>& row, QString* why);

// Walks the lines of `select` (which joins its header as h and ends in a
// WHERE clause) a block of headers at a time, by the header's key: each block
// reads the lines of the next headers through the line table's index on its
// link, so a large file costs the same per line as a small one.
bool walkLines(DbConnection& source, const QString& select, const QVariantList& values,
               const QString& header, const QString& headerId, const QString& headerCondition,
               const QString& lineOrder, const std::function<bool(const DataQuery&)>& row,
               QString* why);

// A line walk when `linesOf` names the header (table, key, condition), else a plain one.
bool walkAny(DbConnection& source, const QString& select, const QVariantList& values,
             const QString& key, const QStringList& linesOf,
             const std::function<bool(const DataQuery&)>& row, QString* why);

QString marks(int count);

void startStep(const Progress& progress, int rows, const QString& caption);
void stepRow(const Progress& progress);
void finishStep(const Progress& progress);

// The condition on a kind's stock lines (alias d, header h).
QString stockCondition(const ExchangeSteps::DocumentKind& kind);

QList<PlainColumns::FileColumn> plainColumnsOf(const QString& alias, const StepShape& shape);
QStringList plainValuesOf(const QList<PlainColumns::FileColumn>& columns);
int indexOf(const QList<ExchangeSteps::Column>& columns, const QString& name);

template <class T> QList<QVariantList> chunks(const QList<T>& values, int size = 500) {
    QList<QVariantList> out;
    for (int i = 0; i < values.size(); i += size) {
        QVariantList chunk;
        for (int j = i; j < std::min<int>(int(values.size()), i + size); ++j)
            chunk << QVariant::fromValue(values[j]);
        out << chunk;
    }
    return out;
}

} // namespace CopyEngine
