#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

// The one reading of what a clerk typed into a field of money, price,
// quantity, rate or days. Every editor takes its numbers through here, so a
// text that is no number is refused with the field's own message instead of
// being stored as 0 (or as 9 for "0,9", or wrapped for "3000000000").
namespace NumberInput {

enum class Sign { NonNegative, Any };

// The largest magnitude a typed number may have: twelve whole digits, so that
// sums of lines still fit the stored columns (NUMERIC(19,4)). A typed number
// also keeps at most Money::StoredDigits significant digits, all a stored
// amount keeps exactly on both backends.
inline constexpr std::int64_t MaxWholeDigits = 12;
// Days a clerk may type: a whole number of at most a hundred years.
inline constexpr int MaxDays = 36500;

// A decimal number: blanks around, an optional sign, digits with at most one
// ".", "," only as a thousands separator ("1,234.5"; "0,9" is no number), no
// exponent. The empty text is no number. Digits beyond the fourth decimal
// are rounded half away from zero, as Money keeps them.
std::optional<Money> parseNumber(const QString& text, Sign sign = Sign::NonNegative);
// A sum of money: a number as above with at most two decimals (zeros after
// them aside), since no document books part of a cent.
std::optional<Money> parseCents(const QString& text, Sign sign = Sign::NonNegative);
// A whole number from min to max (blanks around and a "+" allowed).
std::optional<int> parseWhole(const QString& text, int min, int max);
inline std::optional<int> parseDays(const QString& text) {
    return parseWhole(text, 0, MaxDays);
}
// A calendar date "yyyy-MM-dd" or "yyyy-M-d", optionally followed by a time.
std::optional<QDate> parseDate(const QString& text);

// `message`, with the limits above said when `typed` is a number past them
// (also one past the 64-bit count): the refusal of a typed figure that is no
// field of its own (a grid cell).
QString refusalText(const QString& typed, const QString& message);

// Shows `message` (warning, "系统提示") and puts the focus on the field, its
// text selected for retyping. When the field holds a number past the limits
// above, the message says them. Always false, so a check can return it.
bool refuse(QWidget* field, const QString& message);

// The field's number, or nullopt after refusing with `message`.
std::optional<Money> take(QLineEdit* field, const QString& message, Sign sign = Sign::NonNegative);
// The field's sum of money (parseCents), or nullopt after refusing with `message`.
std::optional<Money> takeCents(QLineEdit* field, const QString& message,
                               Sign sign = Sign::NonNegative);
std::optional<int> takeDays(QLineEdit* field, const QString& message);

} // namespace NumberInput
