/*
 * Writes documents for the filter tests through parameterised inserts and runs a QryFilter under a
 * list query. Sale headers, receipt headers and stock lines get a WholeNo from serialOf, so a
 * header and its lines carry the same serial. The blank and tick helpers build the per-condition
 * inputs a filter page reads, and select returns the first column of the matching rows in the
 * order given.
 */
#pragma once

#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "masterdata/DBQryFilter.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

// Documents for the filter tests: a few of each kind, written as the
// document windows write them (headers, TabStoreDuct lines) or as an import
// leaves them (tabSaleSub lines only).
namespace QryFixture {

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Amount literals are ASCII, so Latin-1 decoding is enough here.
inline QVariant money(const char* text) {
    return Money::parse(QString::fromLatin1(text))->toVariant();
}

inline bool addProduct(TdmPublic& dm, int id, const QString& number, const QString& name) {
    return dm.ExecSql(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, "
                        "CostPrice) VALUES (?, ?, ?, '001', '个', 0)"),
                      {id, number, name});
}

inline bool addMan(TdmPublic& dm, const QString& id, const QString& name, const QString& org) {
    return dm.ExecSql(S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES (?, ?, ?)"),
                      {id, org, name});
}

// The document serial the fixture gives a header, so its lines carry it too.
inline int serialOf(int kind, int pid) {
    // Kind 1 maps to 1000 + pid, kind 3 to 4000 + pid, and any other kind to 3000 + pid; for
    // example, serialOf(1, 7) is 1007 and serialOf(0, 7) is 3007.
    return (kind == 1 ? 1000 : kind == 3 ? 4000 : 3000) + pid;
}

inline bool addSale(TdmPublic& dm, int id, const QString& number, int flag, const QDateTime& when,
                    const char* total = "100", int client = 2, const QString& billNo = QString(),
                    const QString& remark = QString()) {
    // RecDate is the date part of `when`, and WholeNo uses kind 1; with the defaults, the total is
    // 100 and the client is 2.
    return dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PayModeID, "
                        "RecNum, ManID, Remark, RecDate, FinFlag, GoWhere, PlaceID, SaleFlag, "
                        "RecMonMode, BankID, BillNo, WholeNo, StrikeFlag, AuditFlag) VALUES "
                        "(?, ?, ?, ?, 0, ?, 'm1', ?, ?, 0, '', 1, ?, 0, 1, ?, ?, 0, 0)"),
                      {id, number, when, client, money(total), remark, when.date(), flag, billNo,
                       serialOf(1, id)});
}

// A stock line of a document of `kind`, as the ledger keeps it: quantities
// and amounts negative on the way out.
inline bool addLine(TdmPublic& dm, int pid, int kind, int product, const char* quantity,
                    const char* price, const QString& billNo, int place = 1,
                    const QString& priorNo = QString(), const QString& batch = QString()) {
    const Money q = *Money::parse(QString::fromLatin1(quantity));
    const Money p = *Money::parse(QString::fromLatin1(price));
    // The total is price times quantity. For example, quantity "-4" at price "20" gives -80, which
    // is stored as both CostMoney and TotMoney, while the price fills both UPrice and CostPrice.
    // Every line is dated 2024-03-01.
    const Money total = p.times(q);
    return dm.ExecSql(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, "
                        "UPrice, Rebate, TaxRate, CostPrice, CostMoney, TotMoney, PriorNo, "
                        "BackNum, WinFlag, WholeNo, BillNo, hasOutNo, cBatch, batrefNum, "
                        "StrikeFlag) VALUES (?, ?, ?, ?, ?, ?, 1, 0, ?, ?, ?, ?, 0, ?, ?, ?, 0, "
                        "?, 0, 0)"),
                      {pid, place, product, QDate(2024, 3, 1), q.toVariant(), p.toVariant(),
                       p.toVariant(), total.toVariant(), total.toVariant(), priorNo, kind,
                       serialOf(kind, pid), billNo, batch});
}

inline bool addComeIn(TdmPublic& dm, int id, const QString& number, int kind, int place,
                      const QString& man = S("m1"), int supply = 1,
                      const QString& contract = QString(), const QString& remark = QString()) {
    // PayDate is fixed a month after InDate, WinFlag stores the kind, and WholeNo is
    // serialOf(kind, id).
    return dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayModeID, "
                        "PayNum, PayDate, FinFlag, ManID, Remark, Contract, PlaceID, WholeNo, "
                        "StrikeFlag, AuditFlag, WinFlag) VALUES (?, ?, ?, ?, 0, 0, ?, 0, ?, ?, "
                        "?, ?, ?, 0, 0, ?)"),
                      {id, number, QDate(2024, 3, 1), supply, QDate(2024, 4, 1), man, remark,
                       contract, place, serialOf(kind, id), kind});
}

// Inputs of a page with nothing ticked.
inline QList<QryInput> blank(const QryPage& page) {
    // One default input per condition, so input i belongs to condition i of the page.
    return QList<QryInput>(page.conditions.size());
}

// `index` must lie within the list built by blank; op defaults to 0.
inline void tickText(QList<QryInput>& inputs, int index, const QString& text, int op = 0) {
    inputs[index].ticked = true;
    inputs[index].text = text;
    inputs[index].op = op;
}

inline void tickValue(QList<QryInput>& inputs, int index, const QVariant& value) {
    inputs[index].ticked = true;
    inputs[index].value = value;
}

inline void tickDate(QList<QryInput>& inputs, int index, const QDate& date) {
    inputs[index].ticked = true;
    inputs[index].date = date;
}

// Runs the filter under a list query the way the list window does: the
// filter, then the mode's own condition joined with AND.
inline QStringList select(TdmPublic& dm, const QString& query, const QryFilter& filter,
                          const QString& own, const QString& order) {
    // A non-empty filter condition is appended as it stands and the mode's own condition is joined
    // to it with AND, while an own condition on its own gets WHERE.
    QString sql = query;
    if (!filter.isEmpty())
        sql += QLatin1Char(' ') + filter.condition + (own.isEmpty() ? QString() : S(" AND ") + own);
    else if (!own.isEmpty())
        sql += S(" WHERE ") + own;
    sql += S(" ORDER BY ") + order;
    DataQuery query2(dm.acnDB);
    QStringList found;
    // A failed query yields the single entry "<failed>", so a comparison with the expected numbers
    // fails visibly instead of matching an empty list.
    if (!TdmPublic::ExecQuery(query2, sql, filter.values, 1))
        return {S("<failed>")};
    // Collects the first column of each row as text, in ORDER BY order.
    while (!query2.eof()) {
        found << query2.value(0).toString();
        query2.next();
    }
    return found;
}

} // namespace QryFixture
