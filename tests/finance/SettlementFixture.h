#pragma once

#include "finance/FinanceFixture.h"

#include <initializer_list>

// Sales bills to settle: a bill row of tabSales and its sold lines, written
// as the sales bill leaves them, for client 10 unless named.
namespace SettlementFixture {

using namespace FinanceFixture;
using namespace TestRows;

inline void resetSettlement(TdmPublic& dm) {
    resetTables(dm);
    clearTables(dm, {"tabSales", "TabStoreDuct", "tabReceive", "tabReceiveSub", "TabDuctReceive",
                     "tabSaleBack"});
    dm.ExecSql(S("DELETE FROM tabProduct WHERE ID = 900"));
    addProduct(dm, 900, S("螺丝"));
    for (int row : {7, 23, 57})
        resetCounter(dm, row);
}

// A sales bill of `lines` (their totals, stored negative as sold lines are); its total is
// their sum unless given.
inline void addSale(TdmPublic& dm, int id, const char* number, const char* date,
                    std::initializer_list<const char*> lines, int client = 10,
                    const char* total = nullptr, int strike = 0) {
    Money sum;
    for (const char* line : lines)
        sum += money(line);
    execOrFail(dm,
               S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, FinFlag, "
                 "StrikeFlag, WholeNo, SaleFlag, PlaceID) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0, 1)"),
               {id, S(number), QDateTime(QDate::fromString(S(date), Qt::ISODate), QTime(9, 0)),
                client, (total ? money(total) : sum).toVariant(), strike, 100000 + id});
    for (const char* line : lines)
        execOrFail(dm,
                   S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, TotMoney, "
                     "WinFlag, WholeNo, BillNo) VALUES (?, 1, 900, ?, -1, ?, 1, ?, ?)"),
                   {id, QDateTime(QDate::fromString(S(date), Qt::ISODate), QTime(9, 0)),
                    (-money(line)).toVariant(), 100000 + id, S(number)});
}

inline int finFlag(TdmPublic& dm, int sale) {
    return int(count(dm, S("SELECT FinFlag FROM tabSales WHERE SaleID = ?"), {sale}));
}

} // namespace SettlementFixture
