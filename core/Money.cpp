/*
 * Fixed-point money held in an int64 count of 1/10000 units. Arithmetic widens to __int128, and
 * checked() throws MoneyOverflow when a result leaves int64 range. Every rounding division rounds
 * half away from zero. Doubles go through six-decimal text into parse(), so double, string and
 * QVariant input all meet in one exact parser. The throwing factories are fromInt and fromDouble;
 * parse, fromVariant and dividedBy report bad input as nullopt instead.
 */
#include "core/Money.h"

#include <cmath>
#include <limits>

namespace {

std::int64_t checked(__int128 value) {
    if (value > std::numeric_limits<std::int64_t>::max() ||
        value < std::numeric_limits<std::int64_t>::min())
        throw MoneyOverflow();
    return static_cast<std::int64_t>(value);
}

// Divides rounding half away from zero.
__int128 roundedDivide(__int128 numerator, __int128 denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Example: 15/10 gives (15+5)/10 = 2, -15/10 gives -2, and 14/10 gives 1.
    const __int128 half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

// A double rescaled to a count of 1/10000 without going through binary rounding
// twice: format with enough digits, then parse the text exactly.
std::optional<Money> fromDoubleText(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // parse keeps four of the six decimals and rounds on the fifth, so 0.1 becomes "0.100000" and
    // then 1000 units.
    return Money::parse(QString::number(value, 'f', 6));
}

} // namespace

Money Money::fromInt(std::int64_t whole) { return Money(checked(__int128(whole) * Scale)); }

Money Money::fromDouble(double value) {
    // The bound keeps value times 10000 under the int64 maximum of about 9.22e18.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e14)
        throw MoneyOverflow();
    auto parsed = fromDoubleText(value);
    if (!parsed)
        throw MoneyOverflow();
    return *parsed;
}

std::optional<Money> Money::parse(const QString& input) {
    QString text = input.trimmed();
    // Grouping commas are dropped, so "1,234.5" reads as 1234.5.
    text.remove(QLatin1Char(','));
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    int pos = 0;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        pos = 1;
    }
    __int128 whole = 0;
    __int128 fraction = 0;
    int fractionDigits = 0;
    // Only the fifth fraction digit decides rounding; later digits are ignored. "1.23456" gives
    // fraction 2345, rounds on 6, and ends at 12346 units. "1.234549" gives 12345. Rounding acts
    // on the magnitude before the sign is applied.
    int roundDigit = -1;
    bool anyDigit = false;
    bool inFraction = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
            continue;
        }
        // QChar::isDigit accepts non-ASCII digits too, so those are rejected here. A second '.'
        // also fails here.
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
        anyDigit = true;
        const int digit = c.unicode() - '0';
        if (!inFraction) {
            whole = whole * 10 + digit;
            if (whole > __int128(std::numeric_limits<std::int64_t>::max()))
                return std::nullopt;
        } else if (fractionDigits < 4) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (roundDigit < 0) {
            roundDigit = digit;
        }
    }
    // Rejects "", "-" and "." alone; ".5" gives 5000 and "5." gives 50000.
    if (!anyDigit)
        return std::nullopt;
    for (; fractionDigits < 4; ++fractionDigits)
        fraction *= 10;
    __int128 units = whole * Scale + fraction;
    if (roundDigit >= 5)
        ++units;
    if (negative)
        units = -units;
    if (units > std::numeric_limits<std::int64_t>::max() ||
        units < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return Money(static_cast<std::int64_t>(units));
}

std::optional<Money> Money::fromVariant(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    // A Bool true becomes 1.0000.
    case QMetaType::Bool:
        try {
            return fromInt(value.toLongLong());
        } catch (const MoneyOverflow&) {
            return std::nullopt;
        }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDoubleText(value.toDouble());
    default:
        if (value.canConvert<Money>() && value.typeId() == qMetaTypeId<Money>())
            return value.value<Money>();
        const QString text = value.toString().trimmed();
        // Exponent text such as "1e3" cannot go through parse(), so it is routed through a double.
        if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E'))) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            return ok ? fromDoubleText(d) : std::nullopt;
        }
        return parse(text);
    }
}

QString Money::toString(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    const Money r = rounded(decimals);
    // Magnitude and remainder are taken from truncating division and then negated. For -15000
    // units shown with 2 decimals: magnitude 1, rest 5000, divisor 100, output "-1.50". For -5000
    // units the sign still shows: "-0.50".
    const std::int64_t magnitude = r.m_units < 0 ? -(r.m_units / Scale) : r.m_units / Scale;
    const std::int64_t rest = r.m_units < 0 ? -(r.m_units % Scale) : r.m_units % Scale;
    QString text = r.m_units < 0 ? QStringLiteral("-") : QString();
    text += QString::number(static_cast<qulonglong>(magnitude));
    if (decimals > 0) {
        std::int64_t divisor = 1;
        for (int i = decimals; i < 4; ++i)
            divisor *= 10;
        text += QLatin1Char('.') +
                QStringLiteral("%1").arg(rest / divisor, decimals, 10, QLatin1Char('0'));
    }
    return text;
}

QVariant Money::toVariant() const { return QVariant::fromValue(*this); }

Money Money::abs() const { return m_units < 0 ? -*this : *this; }

Money Money::rounded(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // For 12345 units and 2 decimals: step 100, (12345+50)/100 = 123, result 12300, which is 1.23.
    return Money(checked(roundedDivide(m_units, step) * step));
}

Money Money::operator-() const { return Money(checked(-__int128(m_units))); }

Money& Money::operator+=(Money other) {
    m_units = checked(__int128(m_units) + other.m_units);
    return *this;
}

Money& Money::operator-=(Money other) {
    m_units = checked(__int128(m_units) - other.m_units);
    return *this;
}

Money Money::times(Money factor) const {
    // The raw product carries the scale twice, so it is divided once by Scale. 2.5 × 1.5: 25000 ×
    // 15000 / 10000 = 37500, which is 3.75.
    return Money(checked(roundedDivide(__int128(m_units) * factor.m_units, Scale)));
}

// Can throw MoneyOverflow through fromDouble.
Money Money::times(double factor) const {
    // The factor is a quantity or a rate: take it to 1/10000 first, then the
    // product is exact integer arithmetic.
    return times(fromDouble(factor));
}

std::optional<Money> Money::dividedBy(Money divisor) const {
    if (divisor.m_units == 0)
        return std::nullopt;
    // Scaling the dividend first keeps four decimals. 1/3: 10000 × 10000 / 30000 = 3333.
    return Money(checked(roundedDivide(__int128(m_units) * Scale, divisor.m_units)));
}

// Non-finite divisors give nullopt, but fromDouble still throws for finite divisors above its
// bound.
std::optional<Money> Money::dividedBy(double divisor) const {
    if (!std::isfinite(divisor))
        return std::nullopt;
    return dividedBy(fromDouble(divisor));
}
