#pragma once

#include "staff/WageFormula.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class TdmPublic;

// The wage algorithm over the sheet, computed by the program: the rows are
// read once, every statement is evaluated on them in memory (WageEvaluator)
// one after another, and only the cells that changed are written back. No
// statement text reaches the database, so both backends pay the same.
namespace WageAlgorithm {

// One item of the sheet: its name and type.
struct Column {
    QString name;
    WageFormula::ItemType type = WageFormula::ItemType::Money;
};

struct Outcome {
    QStringList failed;  // the statements that failed alone, as stored
    QStringList reasons; // per failed statement: why, in words
};

// Runs the statements over the sheet's rows that `condition` (with its
// `values`) picks, or over every row when it is empty, inside the caller's
// transaction. Each statement sees the cells the ones before it left; its
// SET list reads each row as it was before the statement. A statement that
// `allowed` or the type reading refuses, or that fails on any row (a
// division by zero, a figure out of range, a cell that cannot hold its
// value), fails alone: none of its changes stay and the next one runs.
// `stepped` is called after each statement. False when the sheet could not
// be read or written.
bool run(TdmPublic& dm, const QList<Column>& columns, const QStringList& statements,
         const QString& condition, const QVariantList& values,
         const std::function<bool(const QString&)>& allowed, const std::function<void()>& stepped,
         Outcome& outcome);

} // namespace WageAlgorithm
