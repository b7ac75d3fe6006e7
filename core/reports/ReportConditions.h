#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What a report looks at, as the filter dialog hands it back: the period,
// the chosen records by kind and the names the report shows for them. An
// empty list is no condition. The names are a list, each as stored (a comma
// or a quote inside one is part of it), so paper can list and count them
// whole; a name typed over the dialog's field is that text, one entry.
struct ReportConditions {
    QDate from;
    QDate to;

    QList<qint64> placeIds;
    QList<qint64> productIds;
    QStringList productTypeCodes;
    QList<qint64> supplierIds;
    QList<qint64> clientIds;
    QList<qint64> accountIds;
    QStringList earningTypeCodes;
    QList<qint64> merchantIds;

    QStringList supplierNames;
    QStringList clientNames;
    QStringList productNames;
    QStringList typeNames;
    QStringList placeNames;
    QStringList accountNames;
    QStringList merchantNames;
    QStringList earningNames;

    // "yyyy-mm-dd", as the reports print and propose it.
    QString fromText() const { return from.toString(QStringLiteral("yyyy-MM-dd")); }
    QString toText() const { return to.toString(QStringLiteral("yyyy-MM-dd")); }

    // The current month up to today: where a report starts before any choice.
    static ReportConditions currentMonth(const QDate& today = QDate::currentDate()) {
        ReportConditions c;
        c.to = today;
        c.from = QDate(today.year(), today.month(), 1);
        return c;
    }
};

namespace ReportLists {
// "3,7,12" (a pick list's IDs, no blanks) as IDs; anything that is no whole
// number is dropped.
QList<qint64> ids(const QString& text);
QStringList codes(const QString& text);
QVariantList bound(const QList<qint64>& ids);
QVariantList bound(const QStringList& codes);
// A name list shown without its quotes.
QString plainNames(const QString& quotedNames);
// Chosen names as a condition line on screen shows them: parted by ",", as
// the paper lists them (PrintText::Listing).
QString shown(const QStringList& names);
// The day a "yyyy-mm-dd…" text a caller hands in names; invalid when none.
QDate day(const QString& text);
// Takes a period a caller hands in: an invalid bound keeps the current one and
// a reversed range comes back swapped.
void takePeriod(QDate& from, QDate& to, const QDate& newFrom, const QDate& newTo);
} // namespace ReportLists
