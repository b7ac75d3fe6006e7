/*
 * Splits database date values into a QDate and a QTime and writes them back as text digit by
 * digit, with no time-zone work. stamp() picks the case from the variant's type: a date, a valid
 * date-time, or text in the exact 19-character layout; anything else gives an empty result.
 * Stamp's text methods then render the pieces, and a midnight time shows as the date alone.
 */
#include "core/widgets/CellStamp.h"

namespace CellText {

namespace {

// Reads count characters starting at from as a decimal number, or -1 as soon as one isn't an ASCII
// digit; "07" gives 7.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd" and "HH:mm:ss" by hand: QDate::toString parses its format
// each time.
void appendNumber(QString& out, int value, int width) {
    // Fills the digits right to left with zero padding, so 7 at width 2 gives "07"; width stays
    // within the 8-character buffer, and callers pass values that fit their width.
    char digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = char('0' + value % 10);
    out.append(QLatin1String(digits, width));
}

} // namespace

QString Stamp::dateText() const {
    // Years outside four digits are left to Qt.
    if (date.year() < 1 || date.year() > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    QString out;
    out.reserve(10);
    appendNumber(out, date.year(), 4);
    out.append(QLatin1Char('-'));
    appendNumber(out, date.month(), 2);
    out.append(QLatin1Char('-'));
    appendNumber(out, date.day(), 2);
    return out;
}

// A time of exactly 00:00:00 prints as "yyyy-MM-dd" with no time part.
QString Stamp::dateTimeText() const {
    if (midnight())
        return dateText();
    QString out = dateText();
    out.reserve(19);
    out.append(QLatin1Char(' '));
    appendNumber(out, time.hour(), 2);
    out.append(QLatin1Char(':'));
    appendNumber(out, time.minute(), 2);
    out.append(QLatin1Char(':'));
    appendNumber(out, time.second(), 2);
    return out;
}

std::optional<Stamp> stamp(const QVariant& value) {
    Stamp out;
    switch (value.typeId()) {
    case QMetaType::QDate:
        out.date = value.toDate();
        // A plain date counts as midnight, so dateTimeText shows it without a time.
        out.time = QTime(0, 0);
        break;
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        if (!when.isValid())
            return std::nullopt;
        out.date = when.date();
        out.time = when.time();
        break;
    }
    case QMetaType::QString: {
        // Exactly "yyyy-MM-dd HH:mm:ss", as the database stores it.
        const QString text = value.toString();
        // The separators are checked first, so digitsAt only ever reads the six digit groups of a
        // 19-character text.
        if (text.size() != 19 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') ||
            text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':') ||
            text[16] != QLatin1Char(':'))
            return std::nullopt;
        const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2),
                  day = digitsAt(text, 8, 2), hour = digitsAt(text, 11, 2),
                  minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
        // digitsAt's -1 marks a non-digit; the range checks then refuse values such as month 13 or
        // hour 24.
        if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 ||
            !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
            return std::nullopt;
        out.date = QDate(year, month, day);
        out.time = QTime(hour, minute, second);
        break;
    }
    default:
        return std::nullopt;
    }
    // Also catches a null date from a date-typed variant, which the QDate case passes through
    // unchecked.
    if (!out.date.isValid() || !out.time.isValid())
        return std::nullopt;
    return out;
}

} // namespace CellText
