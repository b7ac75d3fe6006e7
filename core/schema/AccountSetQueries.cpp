/*
 * Runs read-only report statements on the caller's query: purchase receipt lines listed or
 * totalled per product, a trial balance over ledger periods, and per-person debit and credit
 * totals from voucher lines. The three person totals share one statement built by personTotals
 * from an optional leading column and an extra condition, whose bound values follow the two period
 * bounds.
 */
#include "core/schema/AccountSetQueries.h"

#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/SqlDialect.h"

bool Work_Collection(DataQuery& query, int flag, const QDateTime& begin, const QDateTime& end) {
    // Both date bounds are inclusive, so an end value holding a time keeps every receipt up to
    // that moment.
    const QString from =
        QStringLiteral(" FROM tabComeInSub s JOIN tabComeIn c ON c.ComeInID = s.ComeInID "
                       "LEFT JOIN tabProduct p ON p.ID = s.ProductID "
                       "WHERE c.InDate >= ? AND c.InDate <= ?");
    // Flag 0 lists each line, ordered within a receipt by line ID; any other value groups per
    // product, so a product missing from tabProduct still forms its own row, with empty number and
    // name.
    const QString statement =
        flag == 0
            ? QStringLiteral(
                  "SELECT c.ComeInNo, c.InDate, p.ProductNO, p.ProductName, p.specs, s.CUnit, "
                  "s.CurNumber, s.UPrice, s.TolMoney") +
                  from + QStringLiteral(" ORDER BY c.InDate, c.ComeInNo, s.ID")
            : QStringLiteral(
                  "SELECT p.ProductNO, p.ProductName, p.specs, SUM(s.CurNumber), SUM(s.TolMoney)") +
                  from +
                  QStringLiteral(" GROUP BY s.ProductID, p.ProductNO, p.ProductName, p.specs "
                                 "ORDER BY p.ProductNO");
    return query.run(statement, {begin, end}, 1);
}

bool GL_P_FSEYEB(DataQuery& query, int fromPeriod, int toPeriod) {
    // Markers bind in order: opening period, closing period, then the range. For periods 3 to 5,
    // the opening balance comes from period 3, debit and credit are summed over 3 to 5, and the
    // closing balance comes from period 5.
    return query.run(
        QStringLiteral(
            "SELECT a.ccode, c.ccode_name, "
            "SUM(CASE WHEN a.iperiod = ? THEN a.mb ELSE 0 END), SUM(a.md), SUM(a.mc), "
            "SUM(CASE WHEN a.iperiod = ? THEN a.me ELSE 0 END) "
            "FROM GL_accsum a LEFT JOIN Code c ON c.ccode = a.ccode "
            "WHERE a.iperiod BETWEEN ? AND ? GROUP BY a.ccode, c.ccode_name ORDER BY a.ccode"),
        {fromPeriod, toPeriod, fromPeriod, toPeriod}, 1);
}

namespace {

// `leading` must end in ", " or be empty, since it is put directly before v.cperson_id in the
// select, group and order lists. Lines with a null or empty person are left out.
bool personTotals(DataQuery& query, const QString& leading, const QString& condition,
                  QVariantList values) {
    const QString statement =
        QStringLiteral("SELECT ") + leading +
        QStringLiteral("v.cperson_id, p.cPersonName, SUM(v.md), SUM(v.mc), SUM(v.md) - SUM(v.mc) "
                       "FROM GL_accvouch v LEFT JOIN Person p ON p.cPersonCode = v.cperson_id "
                       "WHERE COALESCE(v.cperson_id, '') <> '' AND v.iperiod BETWEEN ? AND ?") +
        condition + QStringLiteral(" GROUP BY ") + leading +
        QStringLiteral("v.cperson_id, p.cPersonName ORDER BY ") + leading +
        QStringLiteral("v.cperson_id");
    return query.run(statement, values, 1);
}

} // namespace

bool CWManComeGo(DataQuery& query, int fromPeriod, int toPeriod) {
    return personTotals(query, QString(), QString(), {fromPeriod, toPeriod});
}

bool CWManComeGoCode(DataQuery& query, const QString& code, int fromPeriod, int toPeriod) {
    // The pattern is matched with backslash as its escape character.
    return personTotals(query, QStringLiteral("v.ccode, "),
                        QStringLiteral(" AND v.ccode LIKE ? ESCAPE '\\'"),
                        {fromPeriod, toPeriod, SqlDialect::startsWithPattern(code)});
}

bool CWManComeGoDept(DataQuery& query, const QString& department, int fromPeriod, int toPeriod) {
    return personTotals(query, QString(), QStringLiteral(" AND v.cdept_id = ?"),
                        {fromPeriod, toPeriod, department});
}

// Sorted by date, voucher number, then line ID, so a voucher's lines stay together in order.
bool CWManComeGoMan(DataQuery& query, const QString& person, int fromPeriod, int toPeriod) {
    return query.run(
        QStringLiteral(
            "SELECT v.iperiod, v.dbill_date, v.csign, v.ino_id, v.cdigest, v.ccode, v.md, v.mc "
            "FROM GL_accvouch v WHERE v.cperson_id = ? AND v.iperiod BETWEEN ? AND ? "
            "ORDER BY v.dbill_date, v.ino_id, v.inid"),
        {person, fromPeriod, toPeriod}, 1);
}
