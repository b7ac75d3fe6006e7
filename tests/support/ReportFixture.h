/*
 * Seeds a test database with the parties, products, product types and bank account the ledger
 * tests read, then writes documents one row per helper call. reset empties the document tables and
 * rewrites the master rows, so rows added after it start from a known state. Each insert helper
 * binds its values as parameters, turns ISO day text into a QDate (receipts excepted) and amount
 * text into Money. A failed statement is logged with the database's error text and reported as
 * false rather than stopping, so callers check the returned bool.
 */
#pragma once

#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"
#include "support/TestRows.h"

#include <QString>
#include <QVariant>

// Documents in the shapes the ledgers read, written as rows: purchases and
// payments of suppliers, sales and receipts of clients, stock lines and cash
// and bank rows. Parties: suppliers 11 and 12 (12's name holds quotes, "--",
// "%", "\" and Chinese), clients 21 and 22; products 31 and 32 (type 2) and 33
// (type 3); warehouses 1 and 2; accounts 1 (cash) and 2 (bank).
namespace ReportFixture {

using TestRows::S;

// Bound as a parameter for supplier 12 rather than spliced into SQL text, so the stored name keeps
// every quote, backslash, dash and percent sign as written.
inline const QString OddName = QStringLiteral("O'Neil \"--% \\ 供应");

// Parses the decimal text as Money and passes it on as a variant; text that fails to parse
// silently becomes a default Money instead of an error.
inline QVariant amount(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value_or(Money()).toVariant();
}

// Runs one statement through the data module and, on refusal, prints the statement together with
// qryCom1's last error before returning false.
inline bool run(TdmPublic& dm, const QString& sql, const QVariantList& values = {}) {
    const bool ok = dm.ExecSql(sql, values);
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(dm.qryCom1.lastErrorText()));
    return ok;
}

inline bool reset(TdmPublic& dm) {
    // Each step sits left of "&& ok", so it still runs after an earlier failure; the answer is
    // false if any delete or insert failed.
    bool ok = TestRows::clearTables(dm, {"tabComeIn", "tabPay", "tabSales", "tabSaleSub",
                                         "tabReceive", "TabStoreDuct", "TabMoney", "TabStrike",
                                         "tabInOutBank", "tabStorage", "tabDuctValue"});
    // Client rows 1 and 2 survive; only higher IDs are deleted so the four parties below can be
    // inserted again without clashing with rows left from an earlier run.
    ok = run(dm, S("DELETE FROM tabClient WHERE ID > 2")) && ok;
    // CSFlag is 1 for suppliers 11 and 12 and 0 for clients 21 and 22.
    ok = run(dm,
             S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, classID) "
               "VALUES (11, 'S11', '北方供应', 1, 0, 0), (12, 'S12', ?, 1, 0, 0), "
               "(21, 'C21', '华东商贸', 0, 0, 0), (22, 'C22', '南方零售', 0, 0, 0)"),
             {OddName}) &&
         ok;
    ok = run(dm, S("DELETE FROM tabProduct")) && ok;
    // TypeID is written as text here, '2' for products 31 and 32 and '3' for 33.
    ok = run(dm, S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, specs, CUnit) "
                   "VALUES (31, 'P31', '螺丝', '2', 'M3', '个'), (32, 'P32', '螺母', '2', 'M4', "
                   "'个'), (33, 'P33', '垫片', '3', 'D5', '片')")) &&
         ok;
    // Type 1 is kept as the parent of the two types inserted below.
    ok = run(dm, S("DELETE FROM tabPrdtType WHERE PrdtTypeId > 1")) && ok;
    ok = run(dm, S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) VALUES (2, 1, "
                   "'五金'), (3, 1, '配件')")) &&
         ok;
    // Account 1 stays; the bank account 2 is added beside it.
    ok = run(dm, S("DELETE FROM tabBank WHERE ID > 1")) && ok;
    ok = run(dm, S("INSERT INTO tabBank (ID, BankName, TypeID) VALUES (2, '工商银行', '0')")) && ok;
    return ok;
}

// A tabComeIn document (kind 0 a goods receipt).
inline bool purchase(TdmPublic& dm, int id, const QString& no, const QString& day, int supplier,
                     const char* payNum, int wholeNo, int strike = 0, int kind = 0) {
    // PlaceID is fixed at warehouse 1, kind goes to WinFlag and strike to StrikeFlag; payNum is
    // parsed as Money.
    return run(dm,
               S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, WholeNo, "
                 "StrikeFlag, WinFlag, PlaceID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
               {id, no, QDate::fromString(day, Qt::ISODate), supplier, amount(payNum), wholeNo,
                strike, kind});
}

// A supplier payment row: the total and the paid amount are parsed separately, so they may differ.
inline bool payment(TdmPublic& dm, int id, const QString& no, const QString& day, int supplier,
                    const char* totPayIt, const char* payIt, int wholeNo) {
    return run(dm,
               S("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, TotPayIt, PayIt, WholeNo) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {id, no, QDate::fromString(day, Qt::ISODate), supplier, amount(totPayIt),
                amount(payIt), wholeNo});
}

inline bool sale(TdmPublic& dm, int id, const QString& no, const QString& day, int client,
                 const char* recNum, int wholeNo, int saleFlag = 0, int strike = 0) {
    // Sales are always booked at warehouse 1; saleFlag and strike land in SaleFlag and StrikeFlag.
    return run(dm,
               S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, WholeNo, "
                 "SaleFlag, StrikeFlag, PlaceID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)"),
               {id, no, QDate::fromString(day, Qt::ISODate), client, amount(recNum), wholeNo,
                saleFlag, strike});
}

// Receipts keep their date as text.
inline bool receipt(TdmPublic& dm, int id, const QString& no, const QString& day, int client,
                    const char* totReceiveIt, const char* receiveIt, int wholeNo,
                    int typeFlag = 0) {
    // Unlike the other helpers, day is bound as the string itself, not converted to a QDate.
    return run(dm,
               S("INSERT INTO tabReceive (ID, RecNo, RecDate, ClientID, TotReceiveIt, ReceiveIt, "
                 "WholeNo, TypeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, no, day, client, amount(totReceiveIt), amount(receiveIt), wholeNo, typeFlag});
}

// One stock line: quantity signed (in positive), kind = WinFlag.
inline bool stockLine(TdmPublic& dm, int place, int product, const QString& day,
                      const QString& remark, const char* quantity, int kind, const QString& billNo,
                      int wholeNo, int strike = 0, int pid = 0) {
    // quantity fills SNumber, CostMoney and TotMoney alike with CostPrice 1 and unit '个', so a
    // quantity of "5" writes 5 pieces costing 5.
    return run(dm,
               S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, "
                 "SNumber, CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, StrikeFlag) "
                 "VALUES (?, ?, ?, ?, ?, '个', ?, 1, ?, ?, ?, ?, ?, ?)"),
               {pid, place, product, QDate::fromString(day, Qt::ISODate), remark, amount(quantity),
                amount(quantity), amount(quantity), kind, wholeNo, billNo, strike});
}

inline bool moneyRow(TdmPublic& dm, int account, const QString& day, const QString& remark,
                     const char* value, int wholeNo) {
    // WinFlag is always 0 here; the value goes to SNumber as given.
    return run(dm,
               S("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                 "VALUES (?, ?, ?, ?, 0, ?)"),
               {account, QDate::fromString(day, Qt::ISODate), remark, amount(value), wholeNo});
}

} // namespace ReportFixture
