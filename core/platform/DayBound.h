#pragma once

#include <QDate>
#include <QString>

namespace DayBound {

// The end bound of a day, for "column < bound" over a date-time or a date kept
// as text: "yyyy-MM-dd 24:00:00" sorts after every time of the day and before
// the next day as text, and PostgreSQL reads it as the next midnight. The next
// day's own text would not do for 9999-12-31, the last day a date field takes:
// "10000-01-01" sorts before it.
inline QString endText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 24:00:00");
}

} // namespace DayBound
