#pragma once

#include "exchange/ExchangeSteps.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class DbConnection;

// What a base-data file must be before it replaces the set's base tables:
// whole in itself and toward what the set keeps.
namespace CopyEngine {

// A base table as read from the file.
struct LoadedTable {
    bool present = false;
    qint64 largest = 0; // the file's largest key, for the table's counter
    QList<QVariantList> rows;
};

namespace BaseFileChecks {

// Why the file's tables (`loaded`, one per base table) may not replace the
// set's; empty when they may, nullopt (with why) when the set cannot be
// read. In this order: a key the set keeps unique (or a type's ID) brought
// twice, a product number brought twice (as the windows' joins match
// numbers: without regard to case, spaces and all); a row the set's
// documents or kept masters name that would go or change its number; a
// link of the file's own rows (a product's type, a client's type, a type's
// parent, a price rule's product or client) to what neither the file nor,
// where the file does not bring that table, the set holds; a type tree the
// file brings that lacks its root, would leave a type out or goes deeper
// than the windows draw.
std::optional<QString> refusal(DbConnection& set, const QList<ExchangeSteps::BaseTable>& tables,
                               const QList<LoadedTable>& loaded, QString* why);

} // namespace BaseFileChecks
} // namespace CopyEngine
