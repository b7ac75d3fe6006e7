/*
 * today() returns the fixed day while it is valid, otherwise the system date.
 */
#include "core/platform/Clock.h"

namespace {
QDate fixedDay;
}

namespace Clock {

QDate today() {
    return fixedDay.isValid() ? fixedDay : QDate::currentDate();
}

void setToday(const QDate& day) {
    fixedDay = day;
}

} // namespace Clock
