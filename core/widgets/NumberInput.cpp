/*
 * Parses and checks what is typed in number, cents, whole-number and date fields, and refuses a
 * bad field by warning, bringing it forward and selecting its text. Decimals go through
 * plainDecimal, which strips a sign and thousands separators, then through Money::parse and
 * withinLimits; parseCents adds a two-place check before the same path. The take functions pair a
 * parse with refuse, so callers receive either a value or nullopt after the user has been told.
 */
#include "core/widgets/NumberInput.h"

#include "core/platform/Prompt.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

namespace NumberInput {

namespace {

bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The whole part with its thousands separators taken out, or an empty text
// when a "," stands anywhere but between groups of three digits.
QString ungrouped(const QString& whole) {
    if (!whole.contains(QLatin1Char(',')))
        return whole;
    // Example: "1,234,567" gives "1234567"; "12,34" and "1,2345" give an empty text, which
    // plainDecimal turns into nullopt.
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})+$"));
    if (!grouped.match(whole).hasMatch())
        return {};
    QString plain = whole;
    plain.remove(QLatin1Char(','));
    return plain;
}

// A field on a page behind another (a tab of a dialog) is brought to the front first.
void bringForward(QWidget* field) {
    // Every stacked widget on the way up shows the child holding the field; a stack inside a tab
    // widget is switched through the tab widget so its tab bar follows.
    for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

// The typed decimal under the rules below as plain text (sign, digits, at
// most one "."), whatever its count of digits; nullopt when it is no number.
std::optional<QString> plainDecimal(const QString& text) {
    QString body = text.trimmed();
    QString prefix;
    if (!body.isEmpty() && (body[0] == QLatin1Char('-') || body[0] == QLatin1Char('+'))) {
        prefix = body.left(1);
        body = body.mid(1);
    }
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    // Commas are handled only in the whole part; a comma in the fraction fails the digit check
    // below.
    QString whole = point < 0 ? body : body.left(point);
    const QString fraction = point < 0 ? QString() : body.mid(point + 1);
    if (whole.contains(QLatin1Char(','))) {
        whole = ungrouped(whole);
        if (whole.isEmpty())
            return std::nullopt;
    }
    // A bare sign or "." is no number, while ".5" becomes "0.5" and "5." becomes "5".
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    for (const QString& part : {whole, fraction})
        for (QChar c : part)
            if (!isAsciiDigit(c))
                return std::nullopt;
    // Example: " +1,000.50 " gives "+1000.50".
    return prefix + (whole.isEmpty() ? QStringLiteral("0") : whole) +
           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

// The typed decimal; nullopt also when it passes the 64-bit count.
std::optional<Money> parseDecimal(const QString& text) {
    const std::optional<QString> plain = plainDecimal(text);
    return plain ? Money::parse(*plain) : std::nullopt;
}

bool withinLimits(Money value) {
    static const Money wholeLimit = Money::fromInt(1'000'000'000'000);
    // Less than 10^12 in size, so at most twelve whole digits, and within what Money stores.
    return value.abs() < wholeLimit && value.fitsStored();
}

// A number the field would take but for its digits: the refusal says the
// limit, also for one past the 64-bit count.
bool pastLimits(const QString& text) {
    const std::optional<QString> plain = plainDecimal(text);
    if (!plain)
        return false;
    const std::optional<Money> value = Money::parse(*plain);
    // A typed number too long for Money::parse also counts as past the limits, so its refusal
    // names them.
    return !value || !withinLimits(*value);
}

} // namespace

std::optional<Money> parseNumber(const QString& text, Sign sign) {
    const std::optional<Money> value = parseDecimal(text);
    if (!value || !withinLimits(*value) || (sign == Sign::NonNegative && value->isNegative()))
        return std::nullopt;
    return value;
}

std::optional<Money> parseCents(const QString& text, Sign sign) {
    const QString body = text.trimmed();
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        qsizetype last = body.size() - 1;
        // Trailing zeros after the point are ignored: "1.2300" passes as two places, while "1.234"
        // is refused.
        while (last > point && body[last] == QLatin1Char('0'))
            --last;
        if (last - point > 2)
            return std::nullopt;
    }
    return parseNumber(body, sign);
}

std::optional<int> parseWhole(const QString& text, int min, int max) {
    QString body = text.trimmed();
    if (body.startsWith(QLatin1Char('+')))
        body = body.mid(1);
    bool negative = false;
    if (body.startsWith(QLatin1Char('-'))) {
        negative = true;
        body = body.mid(1);
    }
    // At most ten digits keep the qint64 sum from overflowing before the range check; "9999999999"
    // is read, then refused by an int max.
    if (body.isEmpty() || body.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : body) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (negative)
        value = -value;
    if (value < min || value > max)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<QDate> parseDate(const QString& text) {
    const QString trimmed = text.trimmed();
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:[ T][0-9:.]*)?$"));
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    // Text that matches the pattern but names no real day, such as month 2 day 30, is refused.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString refusalText(const QString& typed, const QString& message) {
    // The limits are added only when the typed text is a number past them, not when it is no
    // number at all.
    return pastLimits(typed) ? message + QStringLiteral("（数值最多%1位整数、%2位有效数字）")
                                             .arg(MaxWholeDigits)
                                             .arg(Money::StoredDigits)
                             : message;
}

bool refuse(QWidget* field, const QString& message) {
    auto* typed = qobject_cast<QLineEdit*>(field);
    // Only a line edit's text can be checked against the limits; other fields get the message as
    // given.
    Prompt::warning(typed ? refusalText(typed->text(), message) : message);
    if (field) {
        bringForward(field);
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
    // Always false, so a check can end with return refuse(...).
    return false;
}

std::optional<Money> take(QLineEdit* field, const QString& message, Sign sign) {
    std::optional<Money> value = parseNumber(field->text(), sign);
    // nullopt is passed back after the warning, so callers stop on it.
    if (!value)
        refuse(field, message);
    return value;
}

std::optional<Money> takeCents(QLineEdit* field, const QString& message, Sign sign) {
    std::optional<Money> value = parseCents(field->text(), sign);
    if (!value)
        refuse(field, message);
    return value;
}

std::optional<int> takeDays(QLineEdit* field, const QString& message) {
    std::optional<int> value = parseDays(field->text());
    if (!value)
        refuse(field, message);
    return value;
}

} // namespace NumberInput
