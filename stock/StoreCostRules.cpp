/*
 * Computes the daily storage cost per warehouse into TabStoreCost. SetMonthStart rewrites a month
 * as one day-1 row per warehouse, built from tabStorage totals. Compute then replaces a range of
 * days, taking the opening quantity from the previous day's stored row and adding that day's
 * ledger moves. Each row's fee is the warehouse rate times the closing quantity. Both writers run
 * inside one transaction and return false, without committing, on the first failed statement.
 * StoredDayRange and OfferedDays work out which days a caller may compute.
 */
#include "stock/StoreCostRules.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DayBound.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"

#include <QHash>
#include <cmath>

namespace StoreCost {

namespace {

// Quantities of the storage cost are whole numbers (half away from zero).
qint64 whole(double quantity) {
    // llround rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return std::llround(quantity);
}

bool insertDay(TdmPublic& dm, int month, int day, qint64 place, qint64 opening, qint64 in,
               qint64 out, qint64 closing, Money rate) {
    // The stored fee is rate × closing; for example a rate of 0.5 and a closing of 115 gives 57.5.
    return dm.ExecSql(
        QStringLiteral("INSERT INTO TabStoreCost (SelMonth, SelDate, StoreID, OldNum, InNum, "
                       "OutNum, NewNum, StoreFree) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {month, day, place, double(opening), double(in), double(out), double(closing),
         rate.times(double(closing)).toVariant()});
}

struct DayMoves {
    qint64 in = 0;
    qint64 out = 0;
};

// The goods that came in and went out of a warehouse on each day of a range.
std::optional<QHash<int, DayMoves>> movesByDay(TdmPublic& dm, qint64 place, const QDate& from,
                                               const QDate& to) {
    DataQuery query(dm.acnDB);
    // Positive ledger quantities count as goods in and negative ones as goods out, summed per day
    // of RecDate; reversed rows are left out. Days with no rows are absent from the hash, and
    // value() then gives zero moves.
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT DayOf(RecDate), "
                "SUM(CASE WHEN SNumber > 0 THEN SNumber ELSE 0 END), "
                "SUM(CASE WHEN SNumber < 0 THEN -SNumber ELSE 0 END) "
                "FROM TabStoreDuct WHERE PlaceID = ? AND RecDate >= ? AND RecDate < ? "
                "AND WinFlag < 12 AND COALESCE(StrikeFlag, 0) = 0 GROUP BY DayOf(RecDate)"),
            {place, from, DayBound::endText(to)}, 1))
        return std::nullopt;
    QHash<int, DayMoves> moves;
    for (; !query.eof(); query.next())
        moves.insert(query.integer(0),
                     {whole(query.money(1).toDouble()), whole(query.money(2).toDouble())});
    return moves;
}

std::optional<qint64> closingBefore(TdmPublic& dm, int month, int day, qint64 place) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT NewNum FROM TabStoreCost WHERE SelMonth = ? "
                                             "AND SelDate = ? AND StoreID = ? ORDER BY ID"),
                              {month, day - 1, place}, 1))
        return std::nullopt;
    // When no row exists for the day before, the opening is 0; if several exist, the lowest ID
    // wins.
    return query.eof() ? 0 : whole(query.number(0));
}

} // namespace

QList<Warehouse> Warehouses(TdmPublic& dm) {
    QList<Warehouse> list;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, QStringLiteral("SELECT ID, PlaceName, StoreCost FROM tabPlace ORDER BY ID"), {},
            1))
        return list;
    // Returns an empty list when the query fails, so callers cannot tell a failure from having no
    // warehouses.
    for (; !query.eof(); query.next())
        list.append({query.int64(0), query.text(1), query.money(2)});
    return list;
}

int DaysInMonth(int year, int month) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // February has 29 days when the year is divisible by 4, otherwise 28.
        return year % 4 == 0 ? 29 : 28;
    default:
        return 31;
    }
}

StoredDays StoredDayRange(TdmPublic& dm, int month) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT MIN(SelDate), MAX(SelDate) FROM TabStoreCost WHERE SelMonth = ?"),
            {month}, 1) ||
        query.eof() || query.isNull(0))
        return {};
    return {query.integer(0), query.integer(1)};
}

DayChoice OfferedDays(const StoredDays& stored, int daysInMonth, int today) {
    DayChoice choice;
    // The offered days start after the first stored day; beginDay and endDay are positions in that
    // list, not days. Example: stored 1..5, 30 days, today 10 gives days 2..30, beginDay 6 and
    // endDay 11; a position out of range gives 0.
    for (int day = stored.first + 1; day <= daysInMonth; ++day)
        choice.days << day;
    const auto atPosition = [&choice](int position) {
        return position >= 1 && position <= choice.days.size() ? choice.days[position - 1] : 0;
    };
    choice.beginDay = atPosition(stored.last);
    choice.endDay = atPosition(today);
    return choice;
}

bool SetMonthStart(TdmPublic& dm, int month) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // The whole month is cleared, so any computed days are lost and only the day-1 starts remain.
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabStoreCost WHERE SelMonth = ?"), {month}))
        return false;
    struct Start {
        qint64 place;
        qint64 quantity;
        Money rate;
    };
    QList<Start> starts;
    {
        DataQuery query(dm.acnDB);
        // Only rows with a warehouse are summed; opening and closing are the same total, with no
        // moves.
        if (!TdmPublic::ExecQuery(
                query,
                QStringLiteral("SELECT s.PlaceID, SUM(s.SNumber), MAX(p.StoreCost) FROM tabStorage "
                               "s LEFT JOIN tabPlace p ON p.ID = s.PlaceID WHERE s.PlaceID IS NOT "
                               "NULL GROUP BY s.PlaceID ORDER BY s.PlaceID"),
                {}, 1))
            return false;
        for (; !query.eof(); query.next())
            starts.append({query.int64(0), whole(query.money(1).toDouble()), query.money(2)});
    }
    for (const Start& s : starts) {
        if (!insertDay(dm, month, 1, s.place, s.quantity, 0, 0, s.quantity, s.rate))
            return false;
    }
    return guard.commit();
}

bool Compute(TdmPublic& dm, const QDate& monthDay, int first, int last,
             const std::function<void()>& step) {
    // Reversed bounds are swapped, and both are clamped to the month's days before the dates are
    // built.
    if (first > last)
        std::swap(first, last);
    const int month = monthDay.month();
    const int lastOfMonth = DaysInMonth(monthDay.year(), month);
    first = std::clamp(first, 1, lastOfMonth);
    last = std::clamp(last, 1, lastOfMonth);
    const QDate from(monthDay.year(), month, first);
    const QDate to(monthDay.year(), month, last);

    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabStoreCost WHERE SelMonth = ? AND SelDate >= ? "
                                   "AND SelDate <= ?"),
                    {month, first, last}))
        return false;
    for (const Warehouse& place : Warehouses(dm)) {
        const std::optional<QHash<int, DayMoves>> moves = movesByDay(dm, place.id, from, to);
        std::optional<qint64> opening = closingBefore(dm, month, first, place.id);
        if (!moves || !opening)
            return false;
        // Each day's closing carries into the next opening. Example: opening 100, in 20, out 5
        // gives 115, then the next day opens at 115. step is called once per warehouse-day, for
        // progress.
        for (int day = first; day <= last; ++day) {
            const DayMoves m = moves->value(day);
            const qint64 closing = *opening + m.in - m.out;
            if (!insertDay(dm, month, day, place.id, *opening, m.in, m.out, closing, place.rate))
                return false;
            opening = closing;
            if (step)
                step();
        }
    }
    return guard.commit();
}

} // namespace StoreCost
