#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TdmPublic;

inline constexpr int RebateIdCounter = 44;

// A party's own prices: tabRebate rows of kind 3 for one client (kind 0) or
// supplier (kind 1) and a product. Rows of the discount rules (other kinds,
// or no party kind) are never touched here.
namespace SpecialPriceStore {

// ID, category, number, name, size, unit, price, ExecFlag of the party's rows.
QString ListStatement(const QString& partyId, int kind, QVariantList* values);

bool Exists(TdmPublic& dm, const QString& partyId, const QString& productId, int kind);
// The product's sale price as the party's price, valid from `start` to `end`.
bool Insert(TdmPublic& dm, const QString& partyId, const QString& productId, int kind,
            const QDate& start, const QDate& end);
bool SavePrice(TdmPublic& dm, const QString& rebateId, Money price);
bool DeleteRows(TdmPublic& dm, const QStringList& rebateIds);

// "客户[name] 针对 商品[number]已有折扣设置了!"
QString ExistsLine(const QString& partyName, const QString& productNo);

} // namespace SpecialPriceStore
