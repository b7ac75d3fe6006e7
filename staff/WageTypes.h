#pragma once

#include "staff/WageFormula.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The type reading of wage statements. The program knows each item's type,
// so it reads a statement's SET list and WHERE part as typed expressions
// before the statement reaches the database, and fails it there when the two
// backends would treat it differently: PostgreSQL refuses a text where a
// number or a truth belongs (or, for a text that is no number, the whole
// run), SQLite reads it as something else and goes on.
namespace WageFormula {

// Each item's type by its name in ASCII lower case, as statements name it.
using ItemTypes = QHash<QString, ItemType>;
ItemTypes itemTypes(TdmPublic& dm);

struct TypeReading {
    // Why the statement fails alone, naming the item or the literal: it does
    // not read whole, or a value stands where the backends differ. Empty
    // when the statement may run.
    QString fault;
    // The text items the SET list fills with a number: the run writes these
    // cells in one canonical form afterwards (`numberText`).
    QStringList numbersIntoText;
    // Where the condition behind the top-level WHERE begins in the
    // statement; -1 for a statement on every row.
    qsizetype conditionAt = -1;
};

TypeReading readTypes(const QString& statement, const ItemTypes& items);

// A number as a text item keeps it on both backends: rounded half away from
// zero to four decimals, like money, and written without trailing zeros or
// an exponent ("1.50" and "1.5" -> "1.5", "150.0000" and "150.0" -> "150").
// Text that is no number comes back unchanged.
QString numberText(const QString& number);

} // namespace WageFormula
