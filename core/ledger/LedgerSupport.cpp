/*
 * Converts the texts and doubles of ledger records into typed values for bound parameters, reads
 * stored values back as text, and marks a connection failed.
 */
#include "core/ledger/LedgerSupport.h"

#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"

namespace LedgerSupport {

QVariant idValue(const QString& text) {
    const QString trimmed = text.trimmed();
    // A typed NULL, so an empty ID binds as an integer column's NULL.
    if (trimmed.isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    bool ok = false;
    const qlonglong id = trimmed.toLongLong(&ok);
    // "12" gives the integer 12; "12a" stays text.
    return ok ? QVariant(id) : QVariant(trimmed);
}

QVariant dateValue(const QString& text) {
    // The usual "yyyy-mm-dd" goes straight to a date: no time zone to consult.
    if (text.size() == 10) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            return day;
    }
    const QDateTime when = SqlDialect::parseDateTime(text);
    return when.isValid() ? QVariant(when) : QVariant(QMetaType(QMetaType::QDateTime));
}

QVariant quantityValue(double quantity) {
    return Money::fromDouble(quantity).toVariant();
}

QString dateText(const QVariant& stored) {
    // Stored dates begin with "yyyy-MM-dd"; reading that part alone skips the
    // date-time parser, which costs a document of 50 lines milliseconds.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().trimmed().left(10);
        if (QDate::fromString(text, Qt::ISODate).isValid())
            return text;
    }
    const QDateTime when = SqlDialect::parseDateTime(stored);
    return when.isValid() ? when.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool isWholeNumber(const QString& text) {
    bool ok = false;
    // Surrounding spaces are accepted, as idValue also trims.
    text.trimmed().toLongLong(&ok);
    return ok;
}

bool isDateText(const QString& text) {
    // Not trimmed: only the exact lengths 10 or 19 can pass.
    if (text.size() == 10)
        return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
    return text.size() == 19 &&
           QDateTime::fromString(text, QString::fromLatin1(SqlDialect::DateTimeFormat)).isValid();
}

bool failed(DbConnection& connection) {
    connection.markFailed();
    return false;
}

} // namespace LedgerSupport
