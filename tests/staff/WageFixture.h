#pragma once

#include "core/platform/PublicDBUnit.h"
#include "staff/StaffFixture.h"
#include "staff/WageRange.h"

// The wage tests' company: 销售部 "001" with 华东组 "00101" below it and 财务部
// "002"; 张三 and 李四 sell in 001, 王五 works in 002, 赵六 of 001 has no grade
// and so no wage row. Bills of the period 2026-03-25 to 2026-04-10.
namespace WageFixture {

using namespace StaffFixture;

inline void resetRows(TdmPublic& dm) {
    StaffFixture::resetRows(dm);
    // Items a test added or hid go back to the seeded twelve.
    dm.ExecSql(S("DELETE FROM TabSalDefine WHERE ID > 12"));
    dm.ExecSql(S("UPDATE TabSalDefine SET IsVisiable = 1"));
    dm.ExecSql(S("DELETE FROM TabSalCount WHERE SalCntID <> 598"));
    for (const char* table : {"TabSalary", "tabSaleRpt", "tabSaleRptSub"})
        dm.ExecSql(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    seedOrg(dm, S("001"), S("0"), 1, S("销售部"), 1);
    seedOrg(dm, S("002"), S("0"), 1, S("财务部"));
    seedOrg(dm, S("00101"), S("001"), 2, S("华东组"));
    seedMan(dm, S("001001"), S("001"), S("张三"));
    seedMan(dm, S("00101001"), S("00101"), S("李四"));
    seedMan(dm, S("002001"), S("002"), S("王五"));
    seedMan(dm, S("001002"), S("001"), S("赵六"));
    execOrFail(dm, S("UPDATE tabMan SET TypeID = 99 WHERE ManID = '001002'"));
    struct Bill {
        int id;
        const char* man;
        const char* time;
        const char* amount;
        int settled;
    } bills[] = {
        {1, "001001", "2026-03-25 00:00:00", "100", 1},  // first day
        {2, "001001", "2026-04-10 23:30:00", "50", 1},   // late on the last day
        {3, "001001", "2026-04-01 10:00:00", "1000", 0}, // not settled
        {4, "001001", "2026-03-24 23:59:00", "7", 1},    // before the period
        {5, "001001", "2026-04-11 00:00:00", "9", 1},    // after it
        {6, "00101001", "2026-04-02 09:00:00", "200", 1},
        {7, "002001", "2026-04-03 09:00:00", "300", 1},
    };
    for (const Bill& bill : bills)
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, RecNum, ManID, FinFlag) "
                     "VALUES (?, ?, ?, ?, ?, ?)"),
                   {bill.id, QStringLiteral("XS%1").arg(bill.id),
                    QDateTime::fromString(S(bill.time), S("yyyy-MM-dd HH:mm:ss")),
                    QVariant::fromValue(*Money::parse(S(bill.amount))), S(bill.man), bill.settled});
}

// The tests' range: all three steps with the seeded algorithm 598.
inline WageRange range(const QString& object, bool exact) {
    WageRange r;
    r.objectId = object;
    r.exact = exact;
    r.start = QDate(2026, 3, 25);
    r.end = QDate(2026, 4, 10);
    r.algorithmId = S("598");
    r.summary = S("对象: ") + object;
    return r;
}

inline Money sheetMoney(TdmPublic& dm, const char* item, const QString& man) {
    return moneyOf(dm, S("SELECT ") + S(item) + S(" FROM TabSalary WHERE 人员编号 = ?"), {man});
}

} // namespace WageFixture
