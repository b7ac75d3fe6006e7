#include "exchange/CopyEngine.h"

#include "core/platform/Money.h"
#include "core/platform/SqlDialect.h"
#include "exchange/ExchangeSteps.h"

#include <cmath>

using ExchangeFiles::ColumnType;
using ExchangeSteps::Kind;

namespace CopyEngine {
namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

QString textOf(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return SqlDialect::dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return SqlDialect::dateText(value.toDate());
    case QMetaType::Double:
    case QMetaType::Float: {
        const auto amount = Money::fromVariant(value);
        if (!amount)
            return QString::number(value.toDouble(), 'g', 17);
        QString text = amount->toString(4);
        while (text.contains(QLatin1Char('.')) &&
               (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
        return text;
    }
    default:
        return value.toString();
    }
}

bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<Money> numberOf(const QVariant& value, const QString& text) {
    // An empty number column (PostgreSQL types its nulls) reads as its text.
    if (value.isNull())
        return Money::parse(text);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromVariant(value);
    case QMetaType::Double:
    case QMetaType::Float: {
        // Whole amounts (most quantities and many prices) without the
        // decimal-text rounding a fraction needs.
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::fabs(number) < 1e14)
            return Money::fromInt(qint64(number));
        return Money::fromVariant(value);
    }
    default:
        return Money::parse(text);
    }
}

// Two-digit (or four-digit) field of a date text; -1 when it is not all digits.
int digitsAt(const QString& text, int from, int count) {
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// A date or date-time in the dialect's text form ("yyyy-MM-dd", optionally
// " HH:mm:ss" or "THH:mm:ss..."), read without the time zone: the engine reads
// one per line, and a local-time conversion would cost a zone lookup each.
std::optional<QString> dialectDate(const QVariant& value, const QString& text) {
    // An empty date column (PostgreSQL types its nulls) reads as its text.
    if ((value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) &&
        !value.isNull())
        return textOf(value);
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day))
        return std::nullopt;
    if (text.size() == 10)
        return text + QStringLiteral(" 00:00:00");
    if (text.size() < 19 || (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) ||
        text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':'))
        return std::nullopt;
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    // Most stored dates are already in the form written.
    if (text.size() == 19 && text[10] == QLatin1Char(' '))
        return text;
    return text.left(10) + QLatin1Char(' ') + text.mid(11, 8);
}

QVariant nullOf(ColumnType type) {
    switch (type) {
    case ColumnType::Integer:
        return QVariant(QMetaType(QMetaType::LongLong));
    case ColumnType::Number:
        return QVariant(QMetaType(QMetaType::Double));
    default:
        return QVariant(QMetaType(QMetaType::QString));
    }
}

// A number for a column of the type.
std::optional<QVariant> numberFor(Money number, ColumnType type, const QString& text,
                                  QString* why) {
    switch (type) {
    case ColumnType::Integer:
        if (number.units() % Money::Scale != 0) {
            *why = S("\"") + text + S("\" 不是整数");
            return std::nullopt;
        }
        return QVariant(qint64(number.units() / Money::Scale));
    case ColumnType::Text:
        return QVariant(number.units() % Money::Scale == 0
                            ? QString::number(number.units() / Money::Scale)
                            : textOf(number.toDouble()));
    case ColumnType::DateTime:
        *why = S("\"") + text + S("\" 不是日期");
        return std::nullopt;
    default:
        return QVariant::fromValue(number);
    }
}

} // namespace

std::optional<QVariant> ConvertValue(const QVariant& value, int kindNumber, ColumnType type,
                                     QString* why) {
    const Kind kind = Kind(kindNumber);
    // A number read into a number column, the bulk of every file: no text
    // is made unless the value is refused.
    if ((type == ColumnType::Integer || type == ColumnType::Number) && kind != Kind::D &&
        isNumeric(value) && !value.isNull()) {
        const auto number = numberOf(value, QString());
        if (number && type == ColumnType::Number)
            return QVariant::fromValue(*number);
        if (number && number->units() % Money::Scale == 0)
            return QVariant(qint64(number->units() / Money::Scale));
        // A number beyond what Money holds goes on as it stands: the import's
        // range checks refuse it, naming its document, before anything is written.
        if (!number)
            return value;
    }
    // Text read into a text column as it stands.
    if (type == ColumnType::Text && kind == Kind::T && value.typeId() == QMetaType::QString)
        return QVariant(value.toString());
    QString text = textOf(value).trimmed();
    switch (kind) {
    case Kind::N: {
        if (text.isEmpty())
            return numberFor(Money(), type, text, why);
        const auto number = numberOf(value, text);
        if (!number) {
            *why = S("\"") + text + S("\" 不是数字");
            return std::nullopt;
        }
        return numberFor(*number, type, text, why);
    }
    case Kind::D: {
        if (text.isEmpty())
            text = S("1999-01-01");
        const auto date = dialectDate(value, text);
        if (!date) {
            *why = S("\"") + text + S("\" 不是日期");
            return std::nullopt;
        }
        if (type == ColumnType::Text)
            return QVariant(value.typeId() == QMetaType::QString ? text : *date);
        if (type != ColumnType::DateTime) {
            *why = S("\"") + text + S("\" 不能写入非日期列");
            return std::nullopt;
        }
        return QVariant(*date);
    }
    case Kind::T:
    case Kind::T0:
        if (kind == Kind::T0 && text.isEmpty())
            text = S("0");
        switch (type) {
        case ColumnType::Integer:
        case ColumnType::Number: {
            if (text.isEmpty())
                return nullOf(type);
            const auto number = numberOf(value, text);
            if (!number) {
                *why = S("\"") + text + S("\" 不是数字");
                return std::nullopt;
            }
            return numberFor(*number, type, text, why);
        }
        case ColumnType::DateTime: {
            if (text.isEmpty())
                return nullOf(type);
            const auto date = dialectDate(value, text);
            if (!date) {
                *why = S("\"") + text + S("\" 不是日期");
                return std::nullopt;
            }
            return QVariant(*date);
        }
        default:
            // Text as read; dates keep the dialect's text form whatever the backend gave.
            return QVariant(kind == Kind::T0 && text == QLatin1String("0") ? text : textOf(value));
        }
    }
    return std::nullopt;
}

} // namespace CopyEngine
