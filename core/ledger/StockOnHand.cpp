/*
 * Keeps tabStorage, the stock on hand per warehouse and product, in step with TabStoreDuct.
 * StockOnHandChanges collects signed quantity changes per (place, product) pair from add or from
 * query rows, and merge combines collections. apply writes the changes as batched upserts and then
 * empties the collection, while RebuildStockOnHand recomputes every row from the movements
 * instead.
 */
#include "core/ledger/StockOnHand.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

namespace {

std::optional<qint64> wholeNumber(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (ok)
        return number;
    const double real = value.toDouble(&ok);
    if (ok && real == static_cast<double>(static_cast<qint64>(real)))
        return static_cast<qint64>(real);
    return std::nullopt;
}

// Rows per upsert statement: well inside every backend's limit of bound values.
constexpr int RowsPerStatement = 200;

} // namespace

void StockOnHandChanges::add(const QVariant& placeId, const QVariant& productId,
                             const QVariant& winFlag, Money quantity, int sign) {
    const auto place = wholeNumber(placeId);
    const auto product = wholeNumber(productId);
    const auto kind = wholeNumber(winFlag);
    // A row is dropped when any of its IDs is not a whole number, its kind is cost-only (12 and
    // above) or its quantity is zero; a sign below 0 subtracts.
    if (!place || !product || !kind || *kind >= 12 || quantity.isZero())
        return;
    Money& change = m_changes[{*place, *product}];
    change += sign < 0 ? -quantity : quantity;
}

void StockOnHandChanges::addRow(const DataQuery& query, int sign) {
    // Columns are read as place, product, quantity and WinFlag, with an optional fifth reversal
    // flag that drops the row.
    if (query.fieldCount() > 4 && LedgerSupport::isReversed(query.value(4)))
        return;
    add(query.value(0), query.value(1), query.value(3), query.money(2), sign);
}

void StockOnHandChanges::merge(const StockOnHandChanges& other) {
    for (const auto& entry : other.m_changes)
        m_changes[entry.first] += entry.second;
}

bool StockOnHandChanges::apply(TdmPublic& dm) {
    std::vector<std::pair<std::pair<qint64, qint64>, Money>> rows;
    for (const auto& entry : m_changes) {
        if (!entry.second.isZero())
            rows.push_back(entry);
    }
    // Three values per row, 200 rows per statement; e.g. 450 nonzero changes run as 200, 200 and
    // 50. A failed statement returns before clear, so the changes stay collected.
    for (size_t first = 0; first < rows.size(); first += RowsPerStatement) {
        const size_t last = std::min(rows.size(), first + RowsPerStatement);
        QString statement =
            QStringLiteral("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES ");
        QVariantList values;
        for (size_t i = first; i < last; ++i) {
            statement += i == first ? QStringLiteral("(?, ?, ?)") : QStringLiteral(", (?, ?, ?)");
            values << rows[i].first.first << rows[i].first.second << rows[i].second.toVariant();
        }
        // Existing pairs add the change to their SNumber; new pairs start at it.
        statement += QStringLiteral(" ON CONFLICT (PlaceID, ProductID) DO UPDATE SET "
                                    "SNumber = COALESCE(tabStorage.SNumber, 0) + excluded.SNumber");
        if (!dm.ExecSql(statement, values))
            return LedgerSupport::failed(dm.acnDB);
    }
    m_changes.clear();
    return true;
}

bool RebuildStockOnHand(TdmPublic& dm) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // First every existing row is set to its sum of not-struck movements below kind 12, or 0 when
    // none remain; then pairs with movements but no row are inserted. Both run in the rebuild's
    // own transaction and commit only together.
    const bool done =
        dm.ExecSql(QStringLiteral(
            "UPDATE tabStorage SET SNumber = COALESCE((SELECT SUM(d.SNumber) FROM "
            "TabStoreDuct d WHERE d.DuctID = tabStorage.ProductID AND d.PlaceID = "
            "tabStorage.PlaceID AND d.WinFlag < 12 AND COALESCE(d.StrikeFlag, 0) = 0), 0)")) &&
        dm.ExecSql(
            QStringLiteral("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) "
                           "SELECT d.PlaceID, d.DuctID, SUM(d.SNumber) FROM TabStoreDuct d "
                           "WHERE d.WinFlag < 12 AND COALESCE(d.StrikeFlag, 0) = 0 "
                           "AND d.PlaceID IS NOT NULL AND d.DuctID IS NOT NULL "
                           "AND NOT EXISTS (SELECT 1 FROM tabStorage s WHERE s.PlaceID = d.PlaceID "
                           "AND s.ProductID = d.DuctID) GROUP BY d.PlaceID, d.DuctID"));
    return done && guard.commit();
}

std::optional<double> StockOnHand(TdmPublic& dm, const QString& placeId, const QString& productId) {
    if (!dm.ExecSql(
            QStringLiteral("SELECT SNumber FROM tabStorage WHERE PlaceID = ? AND ProductID = ?"),
            {LedgerSupport::idValue(placeId), LedgerSupport::idValue(productId)}, 1))
        return std::nullopt;
    // A pair with no row reads as 0; nullopt comes only from a failed statement.
    const double quantity = dm.qryCom1.eof() ? 0.0 : dm.qryCom1.money(0).toDouble();
    dm.qryCom1.close();
    return quantity;
}
