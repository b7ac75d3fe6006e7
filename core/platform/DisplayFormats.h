#pragma once

#include "core/platform/Money.h"

#include <QString>
#include <QVariant>
#include <functional>

// The number formats in force for unit prices, quantities and money amounts
// (tabNetMsg 51, 52, 53); empty until LoadDisplayFormats has read them.
extern QString PriceFormat;
extern QString QtyFormat;
extern QString MoneyFormat;

// How far a quantity may exceed a batch's stock before the line editors refuse
// it: 10^-(d+1) for the quantity format with d decimals, set when the decimals
// dialog is confirmed; 0 until then.
extern double QtyTolerance;

// Reads tabNetMsg 51 to 53 into the three formats. A missing row leaves its
// format as it was; a failing query changes nothing and answers false.
bool LoadDisplayFormats();

// The one formatter of section masks ("￥,0.00;-￥,0.00", ",0;-,0", "#,##0.00"),
// used by every grid, footer, editor and print.
//
// A mask has up to two sections separated by ";": the first for positive
// numbers and zero, the second for negative numbers. In a section "0" is a
// digit place, "#" an optional digit place, "." the decimal point, a ","
// before the point asks for thousands separators, text in quotes and every
// other character is shown as it stands. Rounding is half away from zero on
// the decimal value; a negative value that rounds to zero is shown with the
// first section. Without a second section a negative value gets a leading "-".
// An empty mask shows the plain decimal value.
namespace DisplayFormat {

QString format(const QString& mask, Money value);
// Doubles are taken at 15 significant digits first, so 1.005 rounds as 1.005.
QString format(const QString& mask, double value);
// Digit places after the point in the mask's first section ("0" and "#").
int decimals(const QString& mask);

} // namespace DisplayFormat

// The three kinds of numbers the formats in force are for.
enum class NumberKind { Price, Quantity, Money };

// A value from the database or a model shown with the format in force for its
// kind: prices and money as exact amounts (Money, decimal text or a number),
// quantities as doubles. A null value shows empty; text that is no number
// shows as it stands.
QString FormatValue(NumberKind kind, const QVariant& value);
// The same as a cell formatter for grid columns; it reads the format when the
// cell is shown, so a change in the decimals dialog applies at once.
std::function<QString(const QVariant&)> CellFormatter(NumberKind kind);
