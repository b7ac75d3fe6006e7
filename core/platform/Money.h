#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// An amount, price or rate as a signed count of 1/10000. Every money value of
// the program travels in this type; doubles appear only where a quantity is a
// double by design, and they are rounded to 1/10000 on the way in.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;
    // What every stored amount keeps on both backends: SQLite holds a NUMERIC
    // as a double, exact to 15 significant digits; the 64-bit count ends at
    // 922337203685477.5807.
    static constexpr int StoredDigits = 15;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { return Money(units); }
    static Money fromInt(std::int64_t whole);
    // Nearest 1/10000, halves away from zero. Refuses NaN, infinities and overflow.
    static Money fromDouble(double value);
    // Exact parse of decimal text ("-12.5", " 1,234.0001", "1e3" not accepted).
    // Digits beyond the fourth decimal are rounded half away from zero.
    static std::optional<Money> parse(const QString& text);
    // A database value: integer, double (rounded), or decimal text (exact).
    static std::optional<Money> fromVariant(const QVariant& value);

    constexpr std::int64_t units() const { return m_units; }
    // The double nearest to the decimal (rounded once), so that a value of up
    // to 15 significant digits reads back exactly from a column kept as a double.
    double toDouble() const;
    // Significant digits of the decimal, trailing zeros not counted (0 has none).
    int significantDigits() const;
    // Whether a column keeps the amount exactly on both backends.
    bool fitsStored() const { return significantDigits() <= StoredDigits; }
    // What a stored amount may be, said to a clerk whose figure passes it.
    static QString storedLimit();
    // Plain decimal text with exactly `decimals` places (0..4), rounded half away from zero.
    QString toString(int decimals = 4) const;
    // Text for a field a clerk may save back unchanged: cents always, the third
    // and fourth place only when the amount has them, so nothing is rounded away.
    QString toEditText() const;
    // Value bound into SQL: exact decimal text; the data module converts it per backend.
    QVariant toVariant() const;

    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    Money abs() const;
    Money rounded(int decimals) const;

    Money operator-() const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    // Product with a quantity or factor, rounded to 1/10000.
    Money times(double factor) const;
    // Product of two fixed-point values (price x rate), rounded to 1/10000.
    Money times(Money factor) const;
    // Quotient rounded to 1/10000; nullopt when dividing by zero.
    std::optional<Money> dividedBy(double divisor) const;
    std::optional<Money> dividedBy(Money divisor) const;

    friend constexpr auto operator<=>(Money, Money) = default;

private:
    constexpr explicit Money(std::int64_t units) : m_units(units) {}
    std::int64_t m_units = 0;
};

// Raised when an amount leaves the range of the 64-bit count; it is a fault of
// the input, never silently wrapped.
class MoneyOverflow : public std::overflow_error {
public:
    MoneyOverflow() : std::overflow_error("money value out of range") {}
};

Q_DECLARE_METATYPE(Money)
