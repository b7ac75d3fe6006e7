#pragma once

#include <QString>
#include <span>

class TdmPublic;

// One "is this record still used?" check: a table and the column that holds
// the record's ID, and the refusal when a row is found there.
struct ReferenceCheck {
    const char* table;
    const char* column;
    const char* refusal;
};

// The refusal of the first check that finds a row referring to the ID, empty
// when none does. A check that cannot be read (or an ID that is no whole
// number) refuses with "删除失败！", so a failing query never lets a used
// record go. Table and column names come from the caller's constant tables,
// never from input.
QString FirstReference(TdmPublic& dm, const QString& id, std::span<const ReferenceCheck> checks);

// The text of a refusal caused by a check that could not be read.
QString ReferenceCheckFailedText();
