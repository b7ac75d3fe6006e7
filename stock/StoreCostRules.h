#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TdmPublic;

// The monthly storage cost (TabStoreCost): per warehouse and day of a month
// the opening, received, sent and closing quantities and the day's fee, the
// closing quantity times the warehouse's daily rate. The table keeps no year:
// a month's rows serve that month of every year. Quantities are whole numbers.
namespace StoreCost {

struct Warehouse {
    qint64 id = 0;
    QString name;
    Money rate; // tabPlace.StoreCost, 0 when empty
};

// Every warehouse in ID order, with its daily rate.
QList<Warehouse> Warehouses(TdmPublic& dm);

// 31, 30 for April, June, September and November; February 29 in years
// divisible by 4, else 28.
int DaysInMonth(int year, int month);

// The smallest and largest day stored for the month (all warehouses); 0 and
// 0 for a month without rows.
struct StoredDays {
    int first = 0;
    int last = 0;
};
StoredDays StoredDayRange(TdmPublic& dm, int month);

// The days the range dialog offers and what it preselects: the days from the
// first stored day + 1 to the month's end; the begin preselected at the
// position (from 1) of the last stored day, the end at the position of today's
// day; 0 for no preselection.
struct DayChoice {
    QList<int> days;
    int beginDay = 0;
    int endDay = 0;
};
DayChoice OfferedDays(const StoredDays& stored, int daysInMonth, int today);

// "设月初值": replaces every row of the month by one day-1 row per warehouse
// that holds stock (tabStorage): opening = closing = its stock, fee = stock x
// rate. One transaction; false (nothing changed) when a statement failed.
bool SetMonthStart(TdmPublic& dm, int month);

// Computes the days from `first` to `last` (exchanged when reversed) of the
// month of `monthDay` for every warehouse, replacing their rows. A day's in
// and out are its warehouse's stock lines that move goods and are not
// reversed: in the positive quantities, out the negative ones as a positive
// number. Opening is the day before's closing (0 without a row). `step` runs
// once per warehouse and day. One transaction; false (nothing changed) when
// a statement failed.
bool Compute(TdmPublic& dm, const QDate& monthDay, int first, int last,
             const std::function<void()>& step = {});

} // namespace StoreCost
