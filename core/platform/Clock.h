#pragma once

#include <QDate>

// The day the program takes as today. Windows whose lists follow the calendar
// (the week, the month, what is overdue) read it here, so a test can put the
// program on any day.
namespace Clock {

QDate today();
// A fixed day for tests; an invalid date returns to the system clock.
void setToday(const QDate& day);

} // namespace Clock
