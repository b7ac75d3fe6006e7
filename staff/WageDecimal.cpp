/*
 * Implements the fixed-point Decimal as a signed 128-bit count of 10^-16, with the arithmetic
 * checking its results against a 38-digit bound and answering nothing instead of wrapping. Sums
 * reduce to checked integer addition. Products and quotients go through a 256-bit intermediate
 * built by multiply() and a bitwise long division, roundedQuotient(), which rounds half away from
 * zero on magnitudes; the sign is applied afterwards. Parsing and text output work on digit
 * strings, and plainNumber() turns a digit string and a count of places into plain text for
 * toString().
 */
#include "staff/WageDecimal.h"

#include <limits>

namespace WageFormula {

namespace {

using Unsigned = unsigned __int128;

// Repeated multiplication, so it can run at compile time for One and Largest. An exponent above 38
// passes 2^128 and wraps, which is why rounded() guards its exponent.
constexpr Unsigned powerOfTen(int exponent) {
    Unsigned power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// A count of 10^16 stands for the figure 1.
constexpr Unsigned One = powerOfTen(Decimal::Places);
// The largest count: 38 digits, 22 of them whole.
constexpr Unsigned Largest = powerOfTen(Decimal::Places + Decimal::WholeDigits) - 1;

// A product of two counts in 256 bits.
struct Wide {
    Unsigned high = 0;
    Unsigned low = 0;
};

// Schoolbook multiplication on 64-bit halves, with a = a1·2^64 + a0 and b likewise. middle gathers
// bits 64 to 127 from the cross terms and the upper half of p00. It adds three numbers below 2^64,
// so it cannot overflow, and its own upper part carries into high.
Wide multiply(Unsigned a, Unsigned b) {
    const Unsigned mask = std::numeric_limits<quint64>::max();
    const Unsigned a0 = a & mask, a1 = a >> 64, b0 = b & mask, b1 = b >> 64;
    const Unsigned p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const Unsigned middle = (p00 >> 64) + (p01 & mask) + (p10 & mask);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64), (middle << 64) | (p00 & mask)};
}

// `number` / `divisor` rounded half away from zero (both taken as
// magnitudes); nothing when the quotient passes the largest count.
std::optional<Unsigned> roundedQuotient(Wide number, Unsigned divisor) {
    // A quotient that needs more than 128 bits is far above Largest anyway, and this test keeps
    // the loop below from losing bits.
    if (number.high >= divisor)
        return std::nullopt;
    Unsigned rest = number.high;
    Unsigned quotient = 0;
    for (int bit = 127; bit >= 0; --bit) {
        // Restoring division, taking one bit of the low half per step and starting from the high
        // half as the running remainder. With a divisor above 2^127 the shifted remainder can
        // outgrow 128 bits. carry keeps the bit shifted out; the subtraction is then always due,
        // and it wraps back to the true remainder.
        const bool carry = (rest >> 127) != 0;
        rest = (rest << 1) | ((number.low >> bit) & 1);
        quotient <<= 1;
        if (carry || rest >= divisor) {
            rest -= divisor;
            quotient |= 1;
        }
    }
    // The test stands for 2·rest >= divisor, written without doubling rest so it cannot overflow:
    // with divisor 4 and rest 2 the quotient goes up.
    if (rest >= divisor - rest)
        ++quotient;
    if (quotient > Largest)
        return std::nullopt;
    return quotient;
}

Unsigned magnitude(__int128 value) {
    return value < 0 ? Unsigned(-value) : Unsigned(value);
}

} // namespace

std::optional<Decimal> Decimal::checked(__int128 units) {
    if (magnitude(units) > Largest)
        return std::nullopt;
    return Decimal(units);
}

// A qint64 has at most 19 digits, so its count stays below 10^35 and needs no range check.
Decimal Decimal::fromInteger(qint64 value) {
    return Decimal(__int128(value) * __int128(One));
}

// Money counts 10^-4, so its count is scaled by 10^12.
Decimal Decimal::fromMoney(Money value) {
    return Decimal(__int128(value.units()) * __int128(powerOfTen(Places - 4)));
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    QString digits;
    qsizetype places = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            places += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;
    qint64 exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            negativeExponent = text[i++] == u'-';
        const qsizetype first = i;
        // The exponent is capped at 100000 while it is read, so a long run of digits cannot
        // overflow qint64; an exponent that large already puts the value out of range or at zero.
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            exponent = qMin<qint64>(exponent * 10 + (text[i].unicode() - u'0'), 100000);
        if (i == first)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    // Leading zeros would otherwise count toward the 38-digit limit; a lone 0 is kept.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // The digits as a count of 10^-Places: shift them by the places they
    // lack, or drop the places beyond, the first dropped one rounding.
    const qint64 shift = exponent - places + Places;
    // For "12.5" the digits are 125 with one place and no exponent, so shift is 15, and 125
    // followed by 15 zeros is 12.5·10^16. For 0.00000000000000005 the digits reduce to 5 with 17
    // places, so shift is -1: the 5 is dropped and rounds the count up to 1.
    bool roundUp = false;
    if (shift < 0) {
        const qint64 drop = -shift;
        // Even the first dropped digit would be an implied leading zero, so the figure is zero.
        if (drop > digits.size())
            return Decimal();
        roundUp = digits.at(digits.size() - drop) >= u'5';
        digits.chop(drop);
    } else if (digits != u"0") {
        // Checked before appending, so a large exponent never builds a long string.
        if (digits.size() + shift > Places + WholeDigits)
            return std::nullopt;
        digits += QString(shift, u'0');
    }
    // 38 digits stay below 2^128, so the loop below cannot wrap. Rounding up can still reach
    // 10^38, which the next check refuses.
    if (digits.size() > Places + WholeDigits)
        return std::nullopt;
    Unsigned count = 0;
    for (const QChar c : std::as_const(digits))
        count = count * 10 + (c.unicode() - u'0');
    if (roundUp)
        ++count;
    if (count > Largest)
        return std::nullopt;
    return Decimal(negative ? -__int128(count) : __int128(count));
}

std::optional<Decimal> Decimal::plus(Decimal other) const {
    __int128 sum = 0;
    // The raw sum is checked twice: first for 128-bit overflow, then against Largest.
    if (__builtin_add_overflow(m_units, other.m_units, &sum))
        return std::nullopt;
    return checked(sum);
}

std::optional<Decimal> Decimal::minus(Decimal other) const {
    return plus(other.negated());
}

std::optional<Decimal> Decimal::times(Decimal other) const {
    // Two counts multiplied carry 32 places, so the 256-bit product is divided by One. For 150
    // times 0.07 the counts 1.5·10^18 and 7·10^14 give 1.05·10^33, and dividing by 10^16 leaves
    // 1.05·10^17, which is 10.5.
    const std::optional<Unsigned> product =
        roundedQuotient(multiply(magnitude(m_units), magnitude(other.m_units)), One);
    if (!product)
        return std::nullopt;
    const bool negative = (m_units < 0) != (other.m_units < 0);
    return Decimal(negative ? -__int128(*product) : __int128(*product));
}

std::optional<Decimal> Decimal::dividedBy(Decimal other) const {
    if (other.m_units == 0)
        return std::nullopt;
    const std::optional<Unsigned> quotient =
        roundedQuotient(multiply(magnitude(m_units), One), magnitude(other.m_units));
    if (!quotient)
        return std::nullopt;
    const bool negative = (m_units < 0) != (other.m_units < 0);
    return Decimal(negative ? -__int128(*quotient) : __int128(*quotient));
}

std::optional<Decimal> Decimal::remainder(Decimal other) const {
    if (other.m_units == 0)
        return std::nullopt;
    // Both counts share the scale, so the counts' remainder is the figures'.
    return Decimal(m_units % other.m_units);
}

std::optional<Decimal> Decimal::rounded(int places) const {
    if (places >= Places)
        return *this;
    const qint64 drop = qint64(Places) - places;
    // A drop above 38 would need a power of ten beyond 128 bits; every digit would go, so the
    // result is zero.
    if (drop > Places + WholeDigits)
        return Decimal();
    const Unsigned unit = powerOfTen(int(drop));
    const Unsigned size = magnitude(m_units);
    Unsigned kept = size / unit;
    const Unsigned rest = size % unit;
    // Same half-away test as in roundedQuotient, done on the magnitude. For 154 at -1 places: drop
    // is 17, kept is 15, and rest 4·10^16 is below 6·10^16, so the result is 150. Rounding up can
    // carry past 38 digits, which the check below refuses.
    if (rest >= unit - rest)
        ++kept;
    const Unsigned result = kept * unit;
    if (result > Largest)
        return std::nullopt;
    return Decimal(m_units < 0 ? -__int128(result) : __int128(result));
}

bool Decimal::isWhole() const {
    return m_units % __int128(One) == 0;
}

std::optional<qint64> Decimal::toInteger() const {
    if (!isWhole())
        return std::nullopt;
    // The division truncates, but isWhole() has ensured that nothing is lost.
    const __int128 whole = m_units / __int128(One);
    if (whole < std::numeric_limits<qint64>::min() || whole > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return qint64(whole);
}

std::optional<Money> Decimal::toMoney() const {
    const std::optional<Decimal> four = rounded(4);
    if (!four)
        return std::nullopt;
    // After rounding to four places, dividing by 10^12 is exact.
    const __int128 units = four->m_units / __int128(powerOfTen(Places - 4));
    if (units < std::numeric_limits<qint64>::min() || units > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return Money::fromUnits(qint64(units));
}

QString Decimal::toString() const {
    Unsigned size = magnitude(m_units);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(size % 10)));
        size /= 10;
    } while (size != 0);
    return plainNumber(digits, Places, m_units < 0);
}

QString plainNumber(QString digits, qsizetype places, bool negative) {
    // Padding keeps at least one whole digit: with 16 places, the single digit 5 becomes
    // 0.0000000000000005.
    if (digits.size() <= places)
        digits = QString(places + 1 - digits.size(), u'0') + digits;
    QString whole = digits.left(digits.size() - places);
    QString fraction = digits.right(places);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // A figure that reads as 0 gets no sign, so "-0" never appears.
    const bool zero = whole == QStringLiteral("0") && fraction.isEmpty();
    QString text = negative && !zero ? QStringLiteral("-") : QString();
    text += whole;
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return text;
}

} // namespace WageFormula
