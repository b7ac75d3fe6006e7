/*
 * Reads the three number masks in force from tabNetMsg and turns numbers into text through such
 * masks. A value first becomes a Decimal of digit strings, taken exactly from Money's count of
 * 1/10000 or from a double at 15 significant digits. The mask is then split on unquoted ";", the
 * section chosen is parsed into prefix, suffix and digit-place counts, and render builds the text.
 * FormatValue reads the global masks on every call, so values shown before LoadDisplayFormats
 * succeeds get empty masks and come out as plain decimals.
 */
#include "core/platform/DisplayFormats.h"

#include "core/platform/PublicDBUnit.h"

#include <QStringList>
#include <cmath>

QString PriceFormat;
QString QtyFormat;
QString MoneyFormat;
double QtyTolerance = 0.0;

bool LoadDisplayFormats() {
    if (!dmPublic ||
        !dmPublic->ExecSql(
            QStringLiteral("SELECT ID, NetMsg FROM tabNetMsg WHERE ID BETWEEN 51 AND 53"), {}, 1))
        return false;
    // The rows are read from the shared qryCom1 that ExecSql just filled; any ID the switch does
    // not know is passed over.
    for (DataQuery& query = dmPublic->qryCom1; !query.eof(); query.next()) {
        switch (query.integer(0)) {
        case 51:
            PriceFormat = query.text(1);
            break;
        case 52:
            QtyFormat = query.text(1);
            break;
        case 53:
            MoneyFormat = query.text(1);
            break;
        default:
            break;
        }
    }
    return true;
}

namespace {

// A non-negative decimal value as digit strings: whole part without leading
// zeros ("0" for none) and the digits after the point.
struct Decimal {
    QString whole = QStringLiteral("0");
    QString fraction;

    bool isZero() const {
        auto allZero = [](const QString& digits) {
            for (QChar c : digits)
                if (c != QLatin1Char('0'))
                    return false;
            return true;
        };
        return allZero(whole) && allZero(fraction);
    }

    // Rounds to `places` digits after the point, half away from zero.
    Decimal rounded(int places) const {
        Decimal result = *this;
        // With no more digits than places there is nothing to round, only zeros to pad: fraction
        // "5" to 2 places becomes "50".
        if (fraction.size() <= places) {
            result.fraction = fraction.leftJustified(places, QLatin1Char('0'));
            return result;
        }
        // Only the first dropped digit decides the direction: fraction "125" to 2 places looks at
        // '5' and rounds up.
        const bool up = fraction.at(places).unicode() >= '5';
        // Whole and kept fraction digits carry as one string. For example, 9.995 to 2 places gives
        // "999", which carries to "000" with i below 0, so "1000" splits into whole "10" and
        // fraction "00".
        QString digits = whole + fraction.left(places);
        if (up) {
            int i = digits.size() - 1;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                digits.prepend(QLatin1Char('1'));
        }
        // With places 0 the fraction comes out empty and all digits stay in the whole part.
        result.whole = digits.left(digits.size() - places);
        result.fraction = digits.right(places);
        return result;
    }
};

Decimal decimalOf(Money value) {
    // The magnitude as unsigned, so the most negative count is still exact.
    const std::int64_t units = value.units();
    // Negating units + 1 avoids overflowing on the most negative count: -5 gives 4 + 1 = 5.
    const quint64 magnitude = units < 0 ? quint64(-(units + 1)) + 1 : quint64(units);
    Decimal result;
    result.whole = QString::number(magnitude / quint64(Money::Scale));
    // The fraction always has four digits: 12345 units give whole "1" and fraction "2345", and 5
    // units give "0" and "0005".
    result.fraction =
        QString::number(magnitude % quint64(Money::Scale)).rightJustified(4, QLatin1Char('0'));
    return result;
}

Decimal decimalOf(double value) {
    Decimal result;
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0)
        return result;
    // "d.dddddddddddddde±x": 15 significant digits and the decimal exponent.
    const QString text = QString::number(magnitude, 'e', 14);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString digits = text.left(e);
    digits.remove(QLatin1Char('.'));
    const int exponent = text.mid(e + 1).toInt();
    const int point = exponent + 1; // digits before the point
    // A small value puts zeros ahead of its digits: 0.0012 has exponent -3, point -2, so the
    // fraction starts "0012".
    if (point <= 0) {
        result.fraction = QString(-point, QLatin1Char('0')) + digits;
    } else if (point >= digits.size()) {
        result.whole = digits + QString(point - digits.size(), QLatin1Char('0'));
    } else {
        result.whole = digits.left(point);
        result.fraction = digits.mid(point);
    }
    while (result.whole.size() > 1 && result.whole.startsWith(QLatin1Char('0')))
        result.whole.remove(0, 1);
    return result;
}

struct Section {
    QString prefix;
    QString suffix;
    bool thousands = false;
    int minWhole = 0;
    int minFraction = 0;
    int maxFraction = 0;
    bool hasDigits = false;
};

// A ";" inside quotes stays in its section, and the quote marks are kept so parseSection can tell
// literal text. Sections after the second are never used by formatDecimal.
QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// The literal text before the first digit place or point becomes the prefix, and the literal text
// after the last digit place becomes the suffix. For example, "￥,0.00" gives prefix "￥",
// thousands, minWhole 1, and minFraction and maxFraction 2. In "0.#0" the trailing '0' raises
// minFraction to 2.
Section parseSection(const QString& text) {
    Section section;
    bool afterPoint = false;
    QChar quote;
    QString literal; // literal text seen since the last digit place
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        switch (c.unicode()) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (!section.hasDigits) {
                section.prefix = literal;
                section.hasDigits = true;
            }
            literal.clear(); // text between digit places is not shown
            if (afterPoint) {
                ++section.maxFraction;
                if (c == QLatin1Char('0'))
                    section.minFraction = section.maxFraction;
            } else if (c == QLatin1Char('0')) {
                ++section.minWhole;
            }
            break;
        case '.':
            // A point before any digit place, as in ".00", still ends the prefix.
            if (!section.hasDigits) {
                section.prefix = literal;
                section.hasDigits = true;
                literal.clear();
            }
            afterPoint = true;
            break;
        case ',':
            if (!afterPoint)
                section.thousands = true;
            break;
        default:
            literal += c;
            break;
        }
    }
    // A section with no digit places shows all its text in place of the number.
    if (section.hasDigits)
        section.suffix = literal;
    else
        section.prefix = literal;
    return section;
}

QString groupThousands(const QString& whole) {
    QString grouped;
    const qsizetype n = whole.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in front of every position whose remaining digit count is a multiple of
        // three: "1234567" becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[i];
    }
    return grouped;
}

QString render(const Section& section, const Decimal& value) {
    if (!section.hasDigits)
        return section.prefix;
    QString whole = value.whole;
    // A zero whole part disappears when the mask has no '0' before the point, so "#.##" shows 0.5
    // as ".5".
    if (whole == QLatin1String("0") && section.minWhole == 0)
        whole.clear();
    whole = whole.rightJustified(section.minWhole, QLatin1Char('0'));
    if (section.thousands)
        whole = groupThousands(whole);
    QString fraction = value.fraction;
    // The fraction arrives with maxFraction digits; zeros beyond minFraction are dropped, so
    // "0.0#" shows 1.50 as "1.5".
    while (fraction.size() > section.minFraction && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = section.prefix + whole;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return text + section.suffix;
}

// Nothing is rounded: every digit of the Decimal is shown, trailing zeros aside, and a zero value
// never gets a sign.
QString plainText(const Decimal& value, bool negative) {
    QString fraction = value.fraction;
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = value.whole;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return negative && !value.isZero() ? QLatin1Char('-') + text : text;
}

QString formatDecimal(const QString& mask, const Decimal& value, bool negative) {
    if (mask.isEmpty())
        return plainText(value, negative);
    const QStringList sections = splitSections(mask);
    const Section positive = parseSection(sections.first());
    // An empty second section, as in "0.00;", counts as none, so the first section is used with a
    // leading "-".
    const bool ownNegative = negative && sections.size() > 1 && !sections.at(1).isEmpty();
    const Section chosen = ownNegative ? parseSection(sections.at(1)) : positive;
    const Decimal rounded = value.rounded(chosen.maxFraction);
    // Zero is judged after rounding to the chosen section's places: -0.004 with ",0.00;-,0.00"
    // rounds to 0.00 and is shown "0.00" through the first section.
    if (!negative || rounded.isZero())
        return render(positive, value.rounded(positive.maxFraction));
    if (ownNegative)
        return render(chosen, rounded);
    return QLatin1Char('-') + render(chosen, rounded);
}

} // namespace

namespace DisplayFormat {

QString format(const QString& mask, Money value) {
    return formatDecimal(mask, decimalOf(value), value.isNegative());
}

QString format(const QString& mask, double value) {
    // NaN and infinities show as empty text.
    if (!std::isfinite(value))
        return QString();
    return formatDecimal(mask, decimalOf(value), value < 0);
}

int decimals(const QString& mask) {
    return parseSection(splitSections(mask).first()).maxFraction;
}

} // namespace DisplayFormat

QString FormatValue(NumberKind kind, const QVariant& value) {
    if (value.isNull())
        return QString();
    if (kind == NumberKind::Quantity) {
        bool ok = false;
        const double quantity = value.toDouble(&ok);
        return ok ? DisplayFormat::format(QtyFormat, quantity) : value.toString();
    }
    // A variant already holding Money is used as it is; anything else goes through
    // Money::fromVariant. When that yields no amount, the value's own text is shown.
    const std::optional<Money> amount = value.metaType() == QMetaType::fromType<Money>()
                                            ? std::optional<Money>(value.value<Money>())
                                            : Money::fromVariant(value);
    if (!amount)
        return value.toString();
    return DisplayFormat::format(kind == NumberKind::Price ? PriceFormat : MoneyFormat, *amount);
}

std::function<QString(const QVariant&)> CellFormatter(NumberKind kind) {
    // Only the kind is captured, so each call reads the global mask as it is at that moment.
    return [kind](const QVariant& value) { return FormatValue(kind, value); };
}
