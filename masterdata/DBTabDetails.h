#pragma once

#include "masterdata/DBTabModes.h"

// The detail grid's statement and columns for the focused document.
struct DetailDef {
    QString statement; // ordered completely
    QVariantList values;
    GridDesign grid;
};

// What a mode-110 row of a document type shows: the journal it belongs to.
int JournalOfDocumentType(const QString& type);

// The detail of `mode` (its kind and stock kind taken from `def`) for the
// document `key` ("-1" when there is none). The bill of materials needs the
// work's product number and the row's production quantity in `product` and
// `quantity`.
std::optional<DetailDef> DetailDefinition(const ModeDef& def, const QVariant& key,
                                          const QVariant& product = {},
                                          const QVariant& quantity = {});
