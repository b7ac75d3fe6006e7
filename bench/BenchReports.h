/*
 * Builds the benchmark account set in the database itself. Each table is filled by one INSERT ...
 * SELECT over a recursive counter, bound with a row count and the span's first day and length.
 * Fill goes first: it makes types, products, clients and suppliers, sales headers with their stock
 * lines, goods receipts, payments, receipts and cash rows. FillEveryKind then reads those rows: it
 * rewrites tabSales, crosses tabComeIn for receipt lines and copies tabPay and tabReceive into
 * settled lines. Both fills settle the planner's figures last, and their chains of && stop at the
 * first statement the database refuses.
 */
#pragma once

// The account set the list and report benchmarks read: 10,000 products in
// 100 types, 200 clients and 200 suppliers, 100,000 sales bills holding
// 1,000,000 stock lines, 20,000 goods receipts, 10,000 receipts and 10,000
// payments and 50,000 cash and bank rows, spread over four years from
// 2020-01-01 (or over the days a benchmark names). FillEveryKind adds the
// documents the summary reports read beyond those.

#include "BenchFigures.h"

namespace BenchReports {

inline constexpr int Products = 10000;
inline constexpr int LinesPerSale = 10;
// SALES_BENCH_SCALE=10 fills a tenth of the documents (a quick look on a busy machine).
inline int Scale() {
    // qEnvironmentVariableIntValue answers 0 when the variable is unset or not a number, so an
    // unset, zero or negative scale counts as 1.
    const int scale = qEnvironmentVariableIntValue("SALES_BENCH_SCALE");
    return scale > 0 ? scale : 1;
}
// Integer division: a scale of 3 gives 33,333 sales and 333,330 lines.
inline int Sales() {
    return 100000 / Scale();
}
// The first day a Span covers when a benchmark names no other.
inline const QDate Start(2020, 1, 1);

// The days the documents are spread over.
struct Span {
    // Document i is dated AddDays(first, i % days), so the documents wrap around the span in turn.
    QDate first = Start;
    // 1500 days is a little over four years; sale 1501 lands on day 1, the same day as sale 1.
    int days = 1500;
};

// The kept totals' triggers on the stock lines go first: the ledgers do not
// read those totals, and a million rows through them take many minutes.
inline void DropStockLineTriggers(TdmPublic& dm) {
    // Dropped by name with IF EXISTS, and ExecSql's answer is not checked, so a set without either
    // trigger still gets filled.
    for (const char* name : {"TR_TabStoreDuct_ValueIns", "TR_TabStoreDuct_MonthIns"}) {
        const QString drop = QStringLiteral("DROP TRIGGER IF EXISTS ") + QString::fromLatin1(name);
        // PostgreSQL's DROP TRIGGER needs the table it hangs on; SQLite's takes the name alone.
        if (dm.acnDB.backend() == Backend::PostgreSQL)
            dm.ExecSql(drop + QStringLiteral(" ON TabStoreDuct"));
        else
            dm.ExecSql(drop);
    }
}

// Answers false at the first statement refused, after Exec has printed it; rows already written
// stay. Pass the same span to FillEveryKind so its documents fall on the same days.
inline bool Fill(TdmPublic& dm, const Span& span = {}) {
    using BenchFigures::Exec;
    // Both counts come from Sales(), so they follow SALES_BENCH_SCALE.
    std::fprintf(stderr, "filling %d sales bills with %d stock lines...\n", Sales(),
                 Sales() * LinesPerSale);
    // The triggers must be gone before the million stock lines are inserted below, or each row
    // would still run through them.
    DropStockLineTriggers(dm);
    // A million rows into a dozen indexes: a page cache that holds them keeps
    // SQLite off the disk while it fills.
    if (dm.acnDB.backend() == Backend::SQLite)
        dm.ExecSql(QStringLiteral("PRAGMA cache_size = -400000"));
    // Counts from 1 up to the bound value inclusive: bound with 100, it yields 100 rows. The
    // stock-line statement writes its own counter from 0 instead, so that i / LinesPerSale + 1
    // starts at sale 1.
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < ?) ");
    // The numbers tie the tables together. Types get IDs 2 to 101, which is what CAST(i % 100 + 2)
    // gives each product. The 400 client rows take IDs 100 to 499. The first 200, IDs 100 to 299
    // with CSFlag 0, are the ones sales pick by 100 + i % 200. The rest, IDs 300 to 499 with
    // CSFlag 1, are the suppliers that receipts and payments pick by 300 + i % 200. Each document
    // kind starts WholeNo in its own range (200000, 300000 and so on), which keeps the kinds
    // apart.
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
           BenchFigures::SettleAfterFill(dm);
}

// What the summary reports read beyond Fill, over the same days: 2,000
// clients sharing the sales, five lines per goods receipt, a settled line per
// payment and receipt, sales and purchase returns with two lines each, orders
// with two lines of which some sales lines draw, settled sales lines, other
// income and expense lines, and production bills with their piece-work.
inline constexpr int Clients = 2000;
// Each goods receipt gets this many lines by crossing it with a counter j from 0, which is why the
// statement is bound with LinesPerReceipt - 1. At scale 1 that makes 20,000 receipts times 5, or
// 100,000 lines.
inline constexpr int LinesPerReceipt = 5;
// Needs Fill's rows, since it updates tabSales and reads tabComeIn, tabPay and tabReceive. It only
// adds rows, so running it twice on one fill would insert every kind twice.
inline bool FillEveryKind(TdmPublic& dm, const Span& span = {}) {
    using BenchFigures::Exec;
    // The same counter as Fill's: rows 1 to the bound value.
    const QString n = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < ?) ");
    // Used for both sales returns and purchase returns. Each gets two lines from the j = 0, 1
    // cross join, so at scale 1 that is 10,000 lines of each kind.
    const int returns = 5000 / Scale();
    // Each order gets lines OrderID * 2 and OrderID * 2 + 1. The later UPDATE sets PriorSubID =
    // PID * 2, so a drawing line of sale PID points at the first line of order PID. Its PID <
    // orders limit keeps it to sales whose order exists.
    const int orders = 10000 / Scale();
    // ExFlag alternates with i % 2. Records with ExFlag 1 put both their lines under type 901;
    // those with ExFlag 0 put one line under 902 and one under 902001.
    const int earnings = 10000 / Scale();
    // Each production bill takes one of the ten procedures inserted above (i % 10 + 1) and a
    // product number 'P' plus i % Products + 1, matching the ProductNO the products were given.
    const int works = 20000 / Scale();
    std::fprintf(stderr, "adding clients, receipt lines, returns, orders, earnings and "
                         "production bills...\n");
    // The 1,800 added clients take IDs 10001 to 11800. The update's 10001 + SaleID % 1800 lands
    // only on those, while each sale whose SaleID is a multiple of ten keeps one of the first 200
    // clients. Each receipt settles sale ID * 5, so at scale 1 receipt 10,000 settles sale 50,000,
    // which is still below the 100,000 sales.
    return Exec(dm,
                QStringLiteral("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                               "classID, ClGrdID, CreditDegree) ") +
                    n +
                    QStringLiteral("SELECT 10000 + i, 'K' || CAST(i AS TEXT), '客户' || CAST(i "
                                   "AS TEXT), 0, 0, i % 3, CAST(i % 5 AS TEXT), 10000 FROM n"),
                {Clients - 200}) &&
           // One sale in ten stays with the first 200 clients.
           Exec(dm,
                QStringLiteral("UPDATE tabSales SET ClientID = CASE WHEN SaleID % 10 = 0 THEN "
                               "100 + SaleID % 200 ELSE 10001 + SaleID % ? END, RecDate = "
                               "AddDays(SaleTime, 30), FinFlag = 0"),
                {Clients - 200}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, "
                               "CUnit, SNumber, UPrice, CostPrice, CostMoney, TotMoney, WinFlag, "
                               "WholeNo, BillNo, StrikeFlag, BackNum) WITH RECURSIVE k(j) AS "
                               "(SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < ?) SELECT "
                               "h.ComeInID, 1, (h.ComeInID * 13 + k.j * 7) % ? + 1, h.InDate, "
                               "'进货入库', '个', 5, 3, 3, 15, 15, 0, h.WholeNo, h.ComeInNo, 0, 0 "
                               "FROM tabComeIn h CROSS JOIN k"),
                {LinesPerReceipt - 1, Products}) &&
           Exec(dm, QStringLiteral("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) SELECT ID, ID, "
                                   "PayIt FROM tabPay")) &&
           Exec(dm, QStringLiteral("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt) SELECT "
                                   "ID, ID * 5, ReceiveIt FROM tabReceive")) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, "
                               "ClientID, RecNum, ManID, WholeNo, StrikeFlag) ") +
                    n +
                    QStringLiteral("SELECT i, 'XT-' || CAST(i AS TEXT), AddDays(?, i % ?), "
                                   "10001 + i % ?, 20, '001', 600000 + i, 0 FROM n"),
                {returns, span.first, span.days, Clients - 200}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, "
                               "ComeInBackTime, ClientID, RecNum, ManID, WholeNo, StrikeFlag) ") +
                    n +
                    QStringLiteral("SELECT i, 'JT-' || CAST(i AS TEXT), AddDays(?, i % ?), "
                                   "300 + i % 200, 30, '001', 700000 + i, 0 FROM n"),
                {returns, span.first, span.days}) &&
           Exec(
               dm,
               QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, "
                              "CUnit, SNumber, UPrice, CostPrice, CostMoney, TotMoney, WinFlag, "
                              "WholeNo, BillNo, StrikeFlag) SELECT b.SaleBackID, 1, "
                              "(b.SaleBackID * 3 + k.j) % ? + 1, b.SaleBackTime, '销售退货', '个', "
                              "1, 10, 3, 3, 10, 3, b.WholeNo, b.SaleBackNo, 0 FROM tabSaleBack "
                              "b CROSS JOIN (SELECT 0 AS j UNION ALL SELECT 1) k"),
               {Products}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, "
                               "CUnit, SNumber, UPrice, CostPrice, CostMoney, TotMoney, WinFlag, "
                               "WholeNo, BillNo, StrikeFlag) SELECT b.ComeInBackID, 1, "
                               "(b.ComeInBackID * 3 + k.j) % ? + 1, b.ComeInBackTime, '进货退货', "
                               "'个', -1, 15, 3, -3, -15, 2, b.WholeNo, b.ComeInBackNo, 0 FROM "
                               "tabComeInBack b CROSS JOIN (SELECT 0 AS j UNION ALL SELECT 1) k"),
                {Products}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabOutOrder (OrderID, OrderNO, OrderTime, ClientID, "
                               "RecNum, ManID, WholeNo, StrikeFlag) ") +
                    n +
                    QStringLiteral("SELECT i, 'DD-' || CAST(i AS TEXT), AddDays(?, i % ?), "
                                   "10001 + i % ?, 100, '001', 800000 + i, 0 FROM n"),
                {orders, span.first, span.days, Clients - 200}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabOutOrderSub (ID, OrderID, ProductID, UPrice, "
                               "CurNumber, TolMoney, CUnit) SELECT o.OrderID * 2 + k.j, "
                               "o.OrderID, (o.OrderID * 5 + k.j) % ? + 1, 5, 2, 10, '个' FROM "
                               "TabOutOrder o CROSS JOIN (SELECT 0 AS j UNION ALL SELECT 1) k"),
                {Products}) &&
           // Every 20th sales line of the first sales draws on an order line.
           Exec(dm,
                QStringLiteral("UPDATE TabStoreDuct SET PriorSubID = PID * 2 "
                               "WHERE WinFlag = 1 AND ID % 20 = 0 AND PID < ?"),
                {orders}) &&
           Exec(dm, QStringLiteral("INSERT INTO TabDuctReceive (RecSubID, SaleSubID, ReceiveIt) "
                                   "SELECT ID, ID * 37, ReceiveIt FROM tabReceiveSub")) &&
           Exec(dm, QStringLiteral("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag) "
                                   "VALUES ('901', '-1', '收入', 1), ('902', '-1', '费用', 0), "
                                   "('902001', '902', '房租', 0)")) &&
           Exec(dm,
                QStringLiteral("INSERT INTO tabEarningOther (ID, earningNo, eDate, tolMoney, "
                               "PayModeID, ManID, goWhere, ExFlag, WholeNo) ") +
                    n +
                    QStringLiteral("SELECT i, 'QT-' || CAST(i AS TEXT), AddDays(?, i % ?), 50, 0, "
                                   "'001', 1, i % 2, 900000 + i FROM n"),
                {earnings, span.first, span.days}) &&
           Exec(dm, QStringLiteral("INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney, "
                                   "remark) SELECT e.ID, CASE WHEN e.ExFlag = 1 THEN '901' WHEN "
                                   "k.j = 0 THEN '902' ELSE '902001' END, 25, '摘要' FROM "
                                   "tabEarningOther e CROSS JOIN (SELECT 0 AS j UNION ALL SELECT "
                                   "1) k")) &&
           Exec(dm, QStringLiteral("INSERT INTO TabWorkType (WorkTypeName) VALUES ('装配'), "
                                   "('包装')")) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece) ") +
                    n + QStringLiteral("SELECT '工序' || CAST(i AS TEXT), i % 2 + 1, 2 FROM n"),
                {10}) &&
           Exec(dm,
                QStringLiteral("INSERT INTO TabWork (WorkNo, WrokData, WorkProduceId, ProductId, "
                               "WNumber, ManId, WorkPay, PlaceId, WholeNo, IsWork, StrikeFlag) ") +
                    n +
                    QStringLiteral("SELECT 'SC-' || CAST(i AS TEXT), AddDays(?, i % ?), i % 10 + "
                                   "1, 'P' || CAST(i % ? + 1 AS TEXT), 4, '001', 8, 1, 950000 + "
                                   "i, i % 2, 0 FROM n"),
                {works, span.first, span.days, Products}) &&
           BenchFigures::SettleAfterFill(dm);
}

} // namespace BenchReports
