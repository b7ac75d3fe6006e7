#pragma once

#include "core/platform/Money.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace WageFormula {

// The exact decimal in which wage statements compute money and fractions:
// a signed count of 10^-16 in 128 bits, so every figure has the same 16
// places and no binary fraction ever enters (150 * 0.07 is 10.5, and
// 0.1 + 0.2 equals 0.3). Sums and differences are exact; a product or a
// quotient keeps 16 places, the next one rounding half away from zero.
// Values run to 22 whole digits; an operation whose result leaves that range
// answers nothing, never a wrapped or rounded figure.
class Decimal {
public:
    static constexpr int Places = 16;
    static constexpr int WholeDigits = 22;

    constexpr Decimal() = default;
    static Decimal fromInteger(qint64 value);
    static Decimal fromMoney(Money value);
    // The forms of a number literal or a number in a text: an optional sign,
    // digits with an optional point ("12.5", ".5", "5."), an optional
    // exponent ("1e3"). Places past the sixteenth round half away from zero.
    // Nothing for another text or a value out of range.
    static std::optional<Decimal> parse(QStringView text);

    std::optional<Decimal> plus(Decimal other) const;
    std::optional<Decimal> minus(Decimal other) const;
    std::optional<Decimal> times(Decimal other) const;
    // Nothing for a zero divisor or a quotient out of range.
    std::optional<Decimal> dividedBy(Decimal other) const;
    // What is left of the quotient cut toward zero, with the dividend's sign.
    std::optional<Decimal> remainder(Decimal other) const;
    Decimal negated() const { return Decimal(-m_units); }
    Decimal abs() const { return m_units < 0 ? negated() : *this; }
    // Rounded half away from zero to `places`; negative places round to
    // tens, hundreds, ... (154 to -1 places is 150).
    std::optional<Decimal> rounded(int places) const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    bool isWhole() const;
    // The value when it is whole and fits 64 bits.
    std::optional<qint64> toInteger() const;
    // Rounded to the four places of money, when that fits `Money`.
    std::optional<Money> toMoney() const;
    // Every place it has, without trailing zeros or an exponent ("-0.5", "150").
    QString toString() const;

    // <0, 0 or >0 as this is below, equal to or above `other`.
    int compare(Decimal other) const {
        return m_units < other.m_units ? -1 : (m_units > other.m_units ? 1 : 0);
    }
    friend bool operator==(Decimal a, Decimal b) { return a.m_units == b.m_units; }

private:
    constexpr explicit Decimal(__int128 units) : m_units(units) {}
    static std::optional<Decimal> checked(__int128 units);
    __int128 m_units = 0; // in 10^-Places
};

// `digits` standing for digits x 10^-places, as plain text: no leading or
// trailing zeros, no exponent, a "-" only before a figure other than zero.
QString plainNumber(QString digits, qsizetype places, bool negative);

} // namespace WageFormula
