#include "core/platform/Money.h"

#include <algorithm>
#include <charconv>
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
    const __int128 half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

// 10^exponent for 0 <= exponent <= 38.
__int128 powerOfTen(int exponent) {
    __int128 power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// A double read as the decimal it stands for, digits x 10^-places. SQLite
// keeps a NUMERIC as the double nearest the decimal; the reading gives every
// decimal of up to 15 significant digits back as it was, while the noise of
// binary arithmetic goes:
// - below 2^39 (about 5.5e11) a double is within 3.1e-5 of the decimal it was
//   stored from, so at least six places are read and the fifth and sixth
//   decide no more than noise would: 123456789012.3456 comes back whole;
// - from there on a double's last bits would decide the fourth place, so it is
//   read to 15 significant digits, all it holds reliably: 99999999999999.9 is
//   stored as ...99.90625 and read as ...99.9.
// A value just below a half of 1/10000 stays below it: 0.12344951 is 0.1234.
// `places` is negative for values of 10^15 and more.
struct Decimal {
    __int128 digits = 0;
    int places = 0;
};
constexpr int SignificantDigits = 15;
constexpr int MinPlaces = 6;
constexpr double DenseBelow = 549755813888.0; // 2^39
constexpr int MaxPlaces = 36;

// nullopt when the value is not finite.
std::optional<Decimal> decimalOf(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    if (value == 0)
        return Decimal{0, 0};
    int afterPoint = SignificantDigits - 1;
    QString scientific = QString::number(value, 'e', afterPoint);
    qsizetype e = scientific.indexOf(QLatin1Char('e'));
    int exponent = scientific.mid(e + 1).toInt();
    if (std::abs(value) < DenseBelow && afterPoint - exponent < MinPlaces) {
        afterPoint = exponent + MinPlaces;
        scientific = QString::number(value, 'e', afterPoint);
        e = scientific.indexOf(QLatin1Char('e'));
        exponent = scientific.mid(e + 1).toInt();
    }
    Decimal decimal;
    decimal.places = afterPoint - exponent;
    bool negative = false;
    for (const QChar c : QStringView(scientific).left(e)) {
        if (c == QLatin1Char('-'))
            negative = true;
        else if (c != QLatin1Char('.'))
            decimal.digits = decimal.digits * 10 + (c.unicode() - '0');
    }
    if (negative)
        decimal.digits = -decimal.digits;
    if (decimal.places > MaxPlaces) {
        // Far below 1/10000 of anything: only as many places as a product needs.
        decimal.digits =
            decimal.places - MaxPlaces > 38
                ? 0
                : roundedDivide(decimal.digits, powerOfTen(decimal.places - MaxPlaces));
        decimal.places = MaxPlaces;
    }
    return decimal;
}

// The same decimal with places >= 0, or nullopt when its digits would pass
// what a 128-bit integer holds (a value far beyond any amount).
std::optional<Decimal> withoutNegativePlaces(Decimal decimal) {
    if (decimal.places >= 0)
        return decimal;
    if (-decimal.places > 38 ||
        __builtin_mul_overflow(decimal.digits, powerOfTen(-decimal.places), &decimal.digits))
        return std::nullopt;
    decimal.places = 0;
    return decimal;
}

// The decimal as a count of 10^-places, rounded half away from zero.
std::optional<__int128> scaledTo(const Decimal& decimal, int places) {
    if (decimal.places > places)
        return decimal.places - places > 38
                   ? __int128(0)
                   : roundedDivide(decimal.digits, powerOfTen(decimal.places - places));
    __int128 scaled = 0;
    if (places - decimal.places > 38 ||
        __builtin_mul_overflow(decimal.digits, powerOfTen(places - decimal.places), &scaled))
        return std::nullopt;
    return scaled;
}

std::optional<Money> fromDoubleText(double value) {
    const auto decimal = decimalOf(value);
    const auto units = decimal ? scaledTo(*decimal, 4) : std::nullopt;
    if (!units || *units > std::numeric_limits<std::int64_t>::max() ||
        *units < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return Money::fromUnits(static_cast<std::int64_t>(*units));
}

} // namespace

Money Money::fromInt(std::int64_t whole) {
    return Money(checked(__int128(whole) * Scale));
}

Money Money::fromDouble(double value) {
    auto parsed = fromDoubleText(value);
    if (!parsed)
        throw MoneyOverflow();
    return *parsed;
}

std::optional<Money> Money::parse(const QString& input) {
    QString text = input.trimmed();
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
    int roundDigit = -1;
    bool anyDigit = false;
    bool inFraction = false;
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
            continue;
        }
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
        if (text.contains(QLatin1Char('e')) || text.contains(QLatin1Char('E'))) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            return ok ? fromDoubleText(d) : std::nullopt;
        }
        return parse(text);
    }
}

QString Money::toEditText() const {
    QString text = toString(4);
    while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 3)
        text.chop(1);
    return text;
}

QString Money::toString(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    const Money r = rounded(decimals);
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

QVariant Money::toVariant() const {
    return QVariant::fromValue(*this);
}

Money Money::abs() const {
    return m_units < 0 ? -*this : *this;
}

Money Money::rounded(int decimals) const {
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    return Money(checked(roundedDivide(m_units, step) * step));
}

Money Money::operator-() const {
    return Money(checked(-__int128(m_units)));
}

Money& Money::operator+=(Money other) {
    m_units = checked(__int128(m_units) + other.m_units);
    return *this;
}

Money& Money::operator-=(Money other) {
    m_units = checked(__int128(m_units) - other.m_units);
    return *this;
}

Money Money::times(Money factor) const {
    return Money(checked(roundedDivide(__int128(m_units) * factor.m_units, Scale)));
}

Money Money::times(double factor) const {
    // The factor is a quantity or a rate with more decimals than money keeps:
    // the product is taken exactly and rounded once.
    const auto read = decimalOf(factor);
    const auto decimal = read ? withoutNegativePlaces(*read) : std::nullopt;
    __int128 product = 0;
    if (!decimal || __builtin_mul_overflow(__int128(m_units), decimal->digits, &product))
        throw MoneyOverflow();
    return Money(checked(roundedDivide(product, powerOfTen(decimal->places))));
}

std::optional<Money> Money::dividedBy(Money divisor) const {
    if (divisor.m_units == 0)
        return std::nullopt;
    return Money(checked(roundedDivide(__int128(m_units) * Scale, divisor.m_units)));
}

std::optional<Money> Money::dividedBy(double divisor) const {
    if (!std::isfinite(divisor))
        return std::nullopt;
    const auto decimal = withoutNegativePlaces(*decimalOf(divisor));
    if (!decimal)
        return Money(); // beyond any amount: the quotient rounds to nothing
    if (decimal->digits == 0)
        return std::nullopt;
    __int128 numerator = 0;
    if (__builtin_mul_overflow(__int128(m_units), powerOfTen(decimal->places), &numerator))
        throw MoneyOverflow();
    return Money(checked(roundedDivide(numerator, decimal->digits)));
}

double Money::toDouble() const {
    // Dividing the count by the scale would round twice once the count passes 2^53.
    const QByteArray text = toString(4).toLatin1();
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return value;
}

int Money::significantDigits() const {
    std::uint64_t magnitude =
        m_units < 0 ? 0 - static_cast<std::uint64_t>(m_units) : static_cast<std::uint64_t>(m_units);
    if (magnitude == 0)
        return 0;
    while (magnitude % 10 == 0)
        magnitude /= 10;
    int digits = 0;
    for (; magnitude > 0; magnitude /= 10)
        ++digits;
    return digits;
}

QString Money::storedLimit() {
    return QStringLiteral("最多%1位有效数字，绝对值不超过922337203685477").arg(StoredDigits);
}
