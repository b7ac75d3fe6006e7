#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QString>
#include <optional>

class TdmPublic;

// Kinds of discount rules (tabRebate.RType), weakest first.
enum class RebateKind { Product = 0, Grade = 1, Client = 2, Special = 3 };

// The rule that sets a sales line's discount.
struct RebateRule {
    RebateKind kind = RebateKind::Product;
    Money rebate;
    Money sellPrice; // the special price of a kind-3 rule
};

namespace SaleLineRules {

// The one rule valid on `day` for the client and product, of the strongest
// kind: a special price beats a client discount, which beats a credit-grade
// discount, which beats a product discount. Rules apply from SDate to EDate
// inclusive. nullopt when none applies (or the lookup failed).
std::optional<RebateRule> LookupRebate(TdmPublic& dm, const QString& clientId,
                                       const QString& productId, const QDate& day);

// Free quantity of a batch row in a warehouse; 0 when there is none.
double BatchFree(TdmPublic& dm, const QString& placeId, const QString& batchRowId);

// True when the batch row is one of the product's own: a batch kept from an
// earlier line or another product (a typed product keeps the line's batch)
// is not one to sell this product from.
bool BatchOfProduct(TdmPublic& dm, const QString& batchRowId, const QString& productId);

// True when `needed` fits the free quantity within the quantity tolerance.
bool FitsBatch(double needed, double free, double tolerance);

} // namespace SaleLineRules
