#pragma once

// The account set the list and report benchmarks read: 10,000 products in
// 100 types, 200 clients and 200 suppliers, 100,000 sales bills holding
// 1,000,000 stock lines, 20,000 goods receipts, 10,000 receipts and 10,000
// payments and 50,000 cash and bank rows, spread over four years from
// 2020-01-01 (or over the days a benchmark names).

#include "BenchFigures.h"

namespace BenchReports {

inline constexpr int Products = 10000;
inline constexpr int LinesPerSale = 10;
// SALES_BENCH_SCALE=10 fills a tenth of the documents (a quick look on a busy machine).
inline int Scale() {
    const int scale = qEnvironmentVariableIntValue("SALES_BENCH_SCALE");
    return scale > 0 ? scale : 1;
}
inline int Sales() {
    return 100000 / Scale();
}
inline const QDate Start(2020, 1, 1);

// The days the documents are spread over.
struct Span {
    QDate first = Start;
    int days = 1500;
};

// The kept totals' triggers on the stock lines go first: the ledgers do not
// read those totals, and a million rows through them take many minutes.
inline void DropStockLineTriggers(TdmPublic& dm) {
    for (const char* name : {"TR_TabStoreDuct_ValueIns", "TR_TabStoreDuct_MonthIns"}) {
        const QString drop = QStringLiteral("DROP TRIGGER IF EXISTS ") + QString::fromLatin1(name);
        if (dm.acnDB.backend() == Backend::PostgreSQL)
            dm.ExecSql(drop + QStringLiteral(" ON TabStoreDuct"));
        else
            dm.ExecSql(drop);
    }
}

inline bool Fill(TdmPublic& dm, const Span& span = {}) {
    using BenchFigures::Exec;
    std::fprintf(stderr, "filling %d sales bills with %d stock lines...\n", Sales(),
                 Sales() * LinesPerSale);
    DropStockLineTriggers(dm);
    // A million rows into a dozen indexes: a page cache that holds them keeps
    // SQLite off the disk while it fills.
    if (dm.acnDB.backend() == Backend::SQLite)
        dm.ExecSql(QStringLiteral("PRAGMA cache_size = -400000"));
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < ?) ");
    return Exec(dm, QStringLiteral("DELETE FROM tabProduct")) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) ") + n +
                    QStringLiteral("SELECT i + 1, 1, '类' || CAST(i AS TEXT) FROM n"),
                {100}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                               "specs, CUnit) ") +
                    n +
                    QStringLiteral("SELECT i, 'P' || CAST(i AS TEXT), '商品' || CAST(i AS TEXT), "
                                   "CAST(i % 100 + 2 AS TEXT), 'S', '个' FROM n"),
                {Products}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                               "classID) ") +
                    n +
                    QStringLiteral("SELECT i + 99, 'C' || CAST(i AS TEXT), '单位' || CAST(i AS "
                                   "TEXT), CASE WHEN i > 200 THEN 1 ELSE 0 END, 0, 0 FROM n"),
                {400}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, "
                               "PlaceID, SaleFlag, WholeNo, StrikeFlag, ManID, BankID) ") +
                    n +
                    QStringLiteral("SELECT i, 'XS-' || CAST(i AS TEXT), AddDays(?, i % ?), "
                                   "100 + i % 200, 100, 1, 0, i, 0, '001', 1 FROM n"),
                {Sales(), span.first, span.days}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, "
                               "CUnit, SNumber, UPrice, CostPrice, CostMoney, TotMoney, WinFlag, "
                               "WholeNo, BillNo, StrikeFlag) WITH RECURSIVE n(i) AS (SELECT 0 "
                               "UNION ALL SELECT i + 1 FROM n WHERE i < ?) SELECT i / ? + 1, 1, "
                               "(i * 7) % ? + 1, AddDays(?, (i / ? + 1) % ?), '销售出货', '个', "
                               "-2, 5, 3, -6, -10, 1, i / ? + 1, 'XS-' || CAST(i / ? + 1 AS "
                               "TEXT), 0 FROM n"),
                {Sales() * LinesPerSale - 1, LinesPerSale, Products, span.first, LinesPerSale,
                 span.days, LinesPerSale, LinesPerSale}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                               "PayNum, WholeNo, StrikeFlag, WinFlag, PlaceID) ") +
                    n +
                    QStringLiteral("SELECT i, 'JH-' || CAST(i AS TEXT), AddDays(?, i % ?), "
                                   "300 + i % 200, 500, 200000 + i, 0, 0, 1 FROM n"),
                {20000 / Scale(), span.first, span.days}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, TotPayIt, PayIt, "
                               "WholeNo) ") +
                    n +
                    QStringLiteral("SELECT i, 'FK-' || CAST(i AS TEXT), AddDays(?, i % ?), "
                                   "300 + i % 200, 300, 300, 300000 + i FROM n"),
                {10000 / Scale(), span.first, span.days}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabReceive (ID, RecNo, RecDate, ClientID, "
                               "TotReceiveIt, ReceiveIt, WholeNo, TypeFlag) ") +
                    n +
                    QStringLiteral("SELECT i, 'SK-' || CAST(i AS TEXT), DateText(AddDays(?, i % "
                                   "?)), 100 + i % 200, 80, 80, 400000 + i, 0 FROM n"),
                {10000 / Scale(), span.first, span.days}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WinFlag, "
                               "WholeNo) ") +
                    n +
                    QStringLiteral("SELECT i % 2 + 1, AddDays(?, i % ?), '收支', CASE WHEN i % "
                                   "3 = 0 THEN -40 ELSE 60 END, 0, 500000 + i FROM n"),
                {50000 / Scale(), span.first, span.days}) &&
           Exec(dm, QStringLiteral("ANALYZE"));
}

} // namespace BenchReports
