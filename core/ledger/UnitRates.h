#pragma once

#include <QString>

class DbConnection;
class TdmPublic;

// The three ways the program turns a unit into base units, kept side by side
// so a document window can see which one its rule asks for.
// The conversion rate of a product's further unit to its base unit; 1 when the
// product has no such unit (or the rate cannot be read).
double GetConvert(DbConnection& connection, int productId, const QString& unitName);

// Rate1 of the product (its second unit per base unit); 1 without such a product.
double GetProductRate(TdmPublic& dm, const QString& productId);

// Base units per unit name: every unit of every product counts 1.
double GetUnitRate(const QString& productId, const QString& unitName);
