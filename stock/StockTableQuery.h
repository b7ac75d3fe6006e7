#pragma once

#include "core/widgets/GridDesign.h"

#include <QString>
#include <QVariantList>
#include <optional>

// What the stock table lists: the open batches of the ledger, narrowed to one
// product or to the products of a type (and its sub-types), and to one
// warehouse unless all are asked for.
struct StockFilter {
    enum class Kind { None, Product, Type };
    Kind kind = Kind::None;
    qint64 productId = 0;
    QString typeCode;
    std::optional<qint64> placeId; // nullopt: every warehouse
};

struct StockStatement {
    QString statement;
    QVariantList values;
};

// The stock table's columns after the hidden row ID, with their captions,
// widths, formats and footer sums.
const GridDesign& StockTableDesign();

// The statement of the stock table: ledger rows with free quantity (issued
// quantity below the row's own) that are not reversed, with their product and
// warehouse, ordered by row so the grid can read it a page at a time.
StockStatement StockTableStatement(const StockFilter& filter);
