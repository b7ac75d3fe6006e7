#pragma once

#include "staff/WageExpression.h"
#include "staff/WageFormula.h"

#include <QHash>
#include <QString>

// The type reading of wage statements. The program knows each item's type,
// so it reads a statement's tree as typed expressions before anything runs:
// it gives every part its type (what the run computes it as) and fails the
// statement alone where its parts do not go together.
namespace WageFormula {

// Each item's type by its name in ASCII lower case, as statements name it.
using ItemTypes = QHash<QString, ItemType>;
ItemTypes itemTypes(TdmPublic& dm);

struct TypeReading {
    // Why the statement fails alone, naming the item or the literal: it does
    // not read whole, or its parts do not go together. Empty when it may run.
    QString fault;
};

// Sets the type of every node of the tree.
TypeReading readTypes(Tree& tree, const ItemTypes& items);
TypeReading readTypes(const QString& statement, const ItemTypes& items);

// The one text form of a number, wherever a number becomes text: rounded
// half away from zero to four decimals, like money, and written with every
// digit, without trailing zeros or an exponent ("1.50" -> "1.5", "150.0000"
// -> "150", "12345678901234567890" as it stands). Text that is no number
// comes back unchanged.
QString numberText(const QString& number);

} // namespace WageFormula
