#pragma once

#include "core/platform/Money.h"

#include <QVariant>
#include <map>
#include <optional>
#include <utility>

class DataQuery;
class TdmPublic;

// Stock on hand per warehouse and product (tabStorage), kept in step with the
// stock ledger: the stock-line writers gather the quantity changes of the
// rows they insert, change or delete and apply them in the same transaction.
// Only kinds below 12 move stock; the cost lines (22, 23) carry none, and a
// reversed row (StrikeFlag 1) no longer counts. Rows change by increments
// (SNumber = SNumber + change) in one statement, never by a value read first.
class StockOnHandChanges {
public:
    // A row of kind `winFlag` whose quantity enters (sign +1) or leaves (-1)
    // the ledger. Rows without a warehouse, product or kind move nothing.
    void add(const QVariant& placeId, const QVariant& productId, const QVariant& winFlag,
             Money quantity, int sign);
    // The same, read from a query positioned on (PlaceID, DuctID, SNumber,
    // WinFlag, StrikeFlag); a reversed row moves nothing.
    void addRow(const DataQuery& query, int sign);
    // Adds another set of changes to this one.
    void merge(const StockOnHandChanges& other);
    bool isEmpty() const { return m_changes.empty(); }
    void clear() { m_changes.clear(); }
    // Adds the changes to tabStorage on ExecSql, inserting missing rows.
    bool apply(TdmPublic& dm);

private:
    std::map<std::pair<qint64, qint64>, Money> m_changes;
};

// Sets every (warehouse, product) row of tabStorage to the sum of its stock
// lines of kinds below 12 that are not reversed, inserting the missing ones (0 where a row has no
// lines left). Runs inside the caller's transaction.
bool RebuildStockOnHand(TdmPublic& dm);

// The quantity of a product in a warehouse as tabStorage holds it (0 without a
// row); nullopt when it cannot be read.
std::optional<double> StockOnHand(TdmPublic& dm, const QString& placeId, const QString& productId);
