#pragma once

#include "finance/SettlementFixture.h"

#include <initializer_list>

// Documents to invoice: sales bills (SettlementFixture::addSale), sales
// returns and purchase receipts with their stock lines, written as their
// windows leave them; client 10 and supplier 11 unless named.
namespace InvoiceFixture {

using namespace SettlementFixture;

inline void resetInvoices(TdmPublic& dm) {
    resetSettlement(dm);
    clearTables(dm, {"tabInvoice", "tabInvoiceSub", "TabInvoiceDuct", "tabComeInvoice",
                     "tabComeInvoiceSub", "TabComeInvoiceDuct", "tabComeIn", "tabComeInBack",
                     "TabStrike"});
    for (int row : {34, 35, 36, 37})
        resetCounter(dm, row);
}

// A sales return of `lines` (their totals; stored positive, goods come back).
// `strikeFlag` 1 with no TabStrike row is a return set off against receivables.
inline void addReturn(TdmPublic& dm, int id, const char* number, const char* date,
                      std::initializer_list<const char*> lines, int client = 10,
                      int strikeFlag = 0) {
    Money sum;
    for (const char* line : lines)
        sum += money(line);
    const QDateTime when(QDate::fromString(S(date), Qt::ISODate), QTime(9, 0));
    execOrFail(dm,
               S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, "
                 "RecNum, StrikeFlag, WholeNo, PlaceID, ContractNo) VALUES (?, ?, ?, ?, ?, ?, ?, "
                 "1, 'HT-1')"),
               {id, S(number), when, client, sum.toVariant(), strikeFlag, 100000 + id});
    for (const char* line : lines)
        execOrFail(
            dm,
            S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, TotMoney, "
              "UPrice, WinFlag, WholeNo, BillNo) VALUES (?, 1, 900, ?, 1, ?, ?, 3, ?, ?)"),
            {id, when, money(line).toVariant(), money(line).toVariant(), 100000 + id, S(number)});
}

// A document of tabComeIn (`winFlag` 0: a purchase receipt) and its lines.
inline void addComeIn(TdmPublic& dm, int id, const char* number, const char* date,
                      std::initializer_list<const char*> lines, int supplier = 11,
                      int winFlag = 0) {
    Money sum;
    for (const char* line : lines)
        sum += money(line);
    const QDateTime when(QDate::fromString(S(date), Qt::ISODate), QTime(9, 0));
    execOrFail(dm,
               S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, WholeNo, "
                 "StrikeFlag, WinFlag, PlaceID) VALUES (?, ?, ?, ?, ?, ?, 0, ?, 1)"),
               {id, S(number), when, supplier, sum.toVariant(), 100000 + id, winFlag});
    for (const char* line : lines)
        execOrFail(dm,
                   S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, TotMoney, "
                     "UPrice, WinFlag, WholeNo, BillNo) VALUES (?, 1, 900, ?, 1, ?, ?, ?, ?, ?)"),
                   {id, when, money(line).toVariant(), money(line).toVariant(), winFlag,
                    100000 + id, S(number)});
}

inline int invoiceFlag(TdmPublic& dm, const char* table, const char* key, int id) {
    return int(count(dm,
                     S("SELECT COALESCE(InvoiceFinFlag, 0) FROM ") + S(table) + S(" WHERE ") +
                         S(key) + S(" = ?"),
                     {id}));
}

} // namespace InvoiceFixture
