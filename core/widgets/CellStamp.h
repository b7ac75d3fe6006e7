#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>

namespace CellText {

// A date or date-time as the database hands it back (a date, a date-time, or
// the stored text "yyyy-MM-dd HH:mm:ss"), taken apart without a local-time
// lookup: a list shows thousands of them, and building a local date-time per
// cell asks the time zone each time.
struct Stamp {
    QDate date;
    QTime time;
    bool midnight() const { return time == QTime(0, 0); }
    // What CellText::date and CellText::dateTime show for it.
    QString dateText() const;
    QString dateTimeText() const;
};

// Empty for anything else (other texts, numbers, NULL, invalid dates).
std::optional<Stamp> stamp(const QVariant& value);

} // namespace CellText
