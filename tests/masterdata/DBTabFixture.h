/*
 * Writes and removes the rows the record browser tests look at, through the data module's SQL.
 * clear deletes everything in a fixed list of tables and the higher-id rows of clients, places and
 * banks, and fillEverySource then inserts rows with fixed ids that refer to each other across
 * tables. Every statement goes through run, which logs the failing SQL and returns false, and both
 * methods chain their statements with && so they stop at the first failure. Because the ids are
 * fixed, fillEverySource relies on clear having run first, as the case's resetRows does.
 */
#pragma once

#include "core/platform/Money.h"
#include "core/platform/PublicDBUnit.h"

#include <QDate>
#include <QtTest>

// Rows in every table the record browser lists, dated today, so that each
// mode and each detail kind has something to show.
class DBTabFixture {
public:
    // Only a reference is kept, so the data module must outlive this fixture.
    explicit DBTabFixture(TdmPublic& dm) : m_dm(dm) {}

    // The SQL literals carry non-ASCII text, so they are decoded as UTF-8 rather than Latin-1.
    static QString S(const char* text) { return QString::fromUtf8(text); }
    // Turns a decimal literal such as "120" into the variant form of Money, so amounts bound to
    // placeholders pass through Money rather than being bound as plain numbers.
    static QVariant money(const char* text) {
        return Money::parse(QString::fromUtf8(text))->toVariant();
    }
    // Today at 00:00, so every dated row falls on the current day whatever time the test runs.
    static QVariant today() { return QDateTime(QDate::currentDate(), QTime(0, 0)); }

    // Binds `values` to the statement's ? placeholders in order, so the list must hold exactly one
    // value per placeholder.
    bool run(const QString& sql, const QVariantList& values = {}) {
        if (m_dm.ExecSql(sql, values))
            return true;
        // On failure the statement and the error text of the data module's qryCom1 are logged, so
        // a broken insert can be found in the test output.
        qWarning("%s: %s", qPrintable(sql), qPrintable(m_dm.qryCom1.lastErrorText()));
        // Returning false instead of stopping the test lets callers chain statements with && and
        // wrap the whole chain in one QVERIFY.
        return false;
    }

    // Empties what the fixtures write (the seeded rows of a fresh set stay).
    bool clear() {
        // Deletes every row of each table in turn; the first delete that fails returns false and
        // leaves the later tables untouched.
        for (const char* table : {"tabComeIn",
                                  "TabStoreDuct",
                                  "tabStorage",
                                  "tabSales",
                                  "tabPay",
                                  "tabPaySub",
                                  "tabReceive",
                                  "tabReceiveSub",
                                  "tabPrdtTract",
                                  "tabComeOut",
                                  "tabComeOutSub",
                                  "tabAskPrice",
                                  "tabCheck",
                                  "TabSubCheck",
                                  "tabQuote",
                                  "tabQuoteSub",
                                  "tabInvoice",
                                  "tabInvoiceSub",
                                  "tabComeInvoice",
                                  "tabComeInvoiceSub",
                                  "TabInOrder",
                                  "TabInOrderSub",
                                  "TabOutOrder",
                                  "TabOutOrderSub",
                                  "tabComeInBack",
                                  "tabSaleBack",
                                  "tabSaleBackSub",
                                  "TabStrike",
                                  "TabWork",
                                  "TabOperRecord",
                                  "TabPosSys",
                                  "tabTranUnit",
                                  "TabWorkProcedure",
                                  "TabWorkType",
                                  "tabProduct",
                                  "tabRemain",
                                  "TabMoney",
                                  "tabTranPay",
                                  "TabGroupMaterielGroup",
                                  "TabGroupMaterial"})
            if (!run(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table)))
                return false;
        // Clients and places with ID 1 and 2 and bank 1 survive, while tabMan is emptied
        // completely. The fill adds clients 10 and 11, which this removes again.
        return run(QStringLiteral("DELETE FROM tabClient WHERE ID > 2")) &&
               run(QStringLiteral("DELETE FROM tabPlace WHERE ID > 2")) &&
               run(QStringLiteral("DELETE FROM tabBank WHERE ID > 1")) &&
               run(QStringLiteral("DELETE FROM tabMan"));
    }

    // One row (or a few) in every source.
    bool fillEverySource() {
        // Read once, so every row of one fill gets the same date even if the fill runs across
        // midnight.
        const QVariant day = today();
        // The rows are linked by shared ids. Purchase 100 'JH-1' pays 120 and has stock line PID
        // 100 of 10 at 12. Sale 200 'XS-1' is the line of -4 at 20 with TotMoney -80 and RecNum
        // 80; payment 210 pays 50 against ComeInID 100, and receipt 220 takes 30 against SaleID
        // 200. Transfer 102 has two lines: -1 in place 1 and +1 in place 2. The first tabComeIn
        // row binds two values and the other five bind one each, hence seven. tabReceive binds its
        // date as "yyyy-MM-dd" text. The work procedure takes its type through MIN(WorkTypeId)
        // because that type is inserted without an id.
        return run(S("INSERT INTO tabMan (ManID, ManName) VALUES ('001', '张三')")) &&
               run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID) VALUES "
                     "(10, 'C10', '东方商行', 0, 0), (11, 'S11', '南方供应', 1, 0)")) &&
               run(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, specs, CUnit, CostPrice, "
                     "TypeID) "
                     "VALUES (5, 'P5', '螺丝', 'M6', '个', 2, '001'), (6, 'P6', '螺母', 'M6', "
                     "'个', 1, '001')")) &&
               run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayModeID, "
                     "PayNum, FinFlag, StrikeFlag, ManID, PlaceID, WholeNo, WinFlag, OptType) "
                     "VALUES (100, 'JH-1', ?, 11, 0, ?, 1, 0, '001', 1, 100, 0, ''), "
                     "(101, 'RK-1', ?, 11, 0, 0, 0, 0, '001', 1, 101, 4, ''), "
                     "(102, 'DB-1', ?, 11, 0, 0, 0, 0, '001', 2, 102, 7, '主仓库'), "
                     "(103, 'LL-1', ?, 11, 0, 0, 0, 0, '001', 1, 103, 8, ''), "
                     "(104, 'TL-1', ?, 11, 0, 0, 0, 0, '001', 1, 104, 9, ''), "
                     "(105, 'BS-1', ?, 11, 0, 0, 0, 0, '001', 1, 105, 11, '')"),
                   {day, money("120"), day, day, day, day, day}) &&
               run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, UPrice, CostPrice, "
                     "CostMoney, TotMoney, TaxRate, WinFlag, WholeNo, BillNo, RecDate) VALUES "
                     "(100, 1, 5, 10, 12, 12, 120, 120, 0.17, 0, 100, 'JH-1', ?), "
                     "(200, 1, 5, -4, 20, 12, -48, -80, 0, 1, 200, 'XS-1', ?), "
                     "(101, 1, 6, 3, 1, 1, 3, 3, 0, 4, 101, 'RK-1', ?), "
                     "(102, 1, 6, -1, 1, 1, -1, -1, 0, 7, 102, 'DB-1', ?), "
                     "(102, 2, 6, 1, 1, 1, 1, 1, 0, 7, 102, 'DB-1', ?), "
                     "(103, 1, 6, -1, 1, 1, -1, -1, 0, 8, 103, 'LL-1', ?), "
                     "(104, 1, 6, 1, 1, 1, 1, 1, 0, 9, 104, 'TL-1', ?), "
                     "(105, 1, 6, -1, 1, 1, -1, -1, 0, 11, 105, 'BS-1', ?), "
                     "(300, 1, 5, -1, 20, 12, -12, -20, 0, 2, 300, 'JT-1', ?), "
                     "(400, 1, 5, 1, 20, 12, 12, 20, 0, 3, 400, 'XT-1', ?)"),
                   {day, day, day, day, day, day, day, day, day, day}) &&
               run(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PayModeID, RecNum, "
                     "ManID, RecDate, FinFlag, SndFlag, PlaceID, SaleFlag, RecMonMode, BankID, "
                     "WholeNo, StrikeFlag) VALUES (200, 'XS-1', ?, 10, 0, ?, '001', ?, 0, 1, 1, "
                     "0, -1, 1, 200, 0)"),
                   {day, money("80"), day}) &&
               run(S("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, TotPayIt, PayModeID, "
                     "PayType, BankID, WholeNo) VALUES (210, 'FK-1', ?, 11, ?, -1, 1, 1, 210)"),
                   {day, money("50")}) &&
               run(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (210, 100, ?)"),
                   {money("50")}) &&
               run(S("INSERT INTO tabReceive (ID, RecNo, ClientID, RecDate, TotReceiveIt, "
                     "PayModeID, PayType, BankID, UsrFlag, WholeNo) VALUES "
                     "(220, 'SK-1', 10, ?, ?, 0, 1, 1, 0, 220)"),
                   {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), money("30")}) &&
               run(S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (220, ?, 200)"),
                   {money("30")}) &&
               run(S("INSERT INTO tabPrdtTract (ID, PrdtID, SupplyID, NoteDate, PNumber, QsType, "
                     "FinFlag) VALUES (1, 5, 11, ?, 2, '裂纹', 0)"),
                   {day}) &&
               run(S("INSERT INTO tabComeOut (ComeOutID, ComeOutNo, SaleID, SendDate, RecNum, "
                     "PlaceID, ManID, CarNo, Remark) VALUES (1, 'CK-1', 200, ?, 10, 1, '001', "
                     "'A123', '李四')"),
                   {day}) &&
               run(S("INSERT INTO tabComeOutSub (ComeOutID, ProductID, Quantity, Piece, PayMoney) "
                     "VALUES (1, 5, 4, 1, 10)")) &&
               run(S("INSERT INTO tabAskPrice (ID, SupplyID, DuctID, SDate, Uprice, ManID, "
                     "WholeNo) VALUES (1, 11, 5, ?, 11.5, '001', 1)"),
                   {day}) &&
               run(S("INSERT INTO tabCheck (ID, ChkNo, ChkDate, PlaceID, TolStoreNum, "
                     "MasterNumber, TolWinOrNot, TolMoney, StrikeFlag, WholeNo) VALUES "
                     "(230, 'PD-1', ?, 1, 10, 9, -1, -12, 0, 230)"),
                   {day}) &&
               run(S(
                   "INSERT INTO TabSubCheck (CheckID, ProductID, CStoreNumber, CNewStoreNumber, "
                   "WinOrNot, WinMoney) VALUES (230, 5, 10, 9, -1, -12), (230, 6, 3, 3, 0, 0)")) &&
               run(S("INSERT INTO tabQuote (ID, QuoteNo, QuoteDate, ClientID, PayMode, ManID) "
                     "VALUES (1, 'BJ-1', ?, 10, 1, '001')"),
                   {day}) &&
               run(S("INSERT INTO tabQuoteSub (PID, ProductID, SNumber, Price, TaxRate, Money) "
                     "VALUES (1, 5, 2, 20, 0.17, 40)")) &&
               run(S("INSERT INTO tabInvoice (ID, RecNo, ClientID, RecDate, TotReceiveIt) VALUES "
                     "(1, 'FP-1', 10, ?, 80)"),
                   {day}) &&
               run(S("INSERT INTO tabInvoiceSub (RecID, ReceiveIt, SaleID, CurPayNum, CTFlag) "
                     "VALUES (1, 80, 200, 4, 0)")) &&
               run(S("INSERT INTO tabComeInvoice (ID, RecNo, ClientID, RecDate, TotReceiveIt) "
                     "VALUES (1, 'CF-1', 11, ?, 120)"),
                   {day}) &&
               run(S("INSERT INTO tabComeInvoiceSub (RecID, ReceiveIt, SaleID, AlPayNum, CTFlag) "
                     "VALUES (1, 120, 100, 0, 0)")) &&
               run(S("INSERT INTO TabInOrder (OrderID, OrderNO, OrderTime, ClientID, RecNum, "
                     "ManID, "
                     "RecDate, FinFlag, StrikeFlag, WholeNo) VALUES (240, 'CD-1', ?, 11, 60, "
                     "'001', "
                     "?, 0, 0, 240)"),
                   {day, day}) &&
               run(S("INSERT INTO TabInOrderSub (OrderID, ProductID, UPrice, CurNumber, TolMoney, "
                     "TaxRate, FetchNum) VALUES (240, 5, 6, 10, 60, 0.17, 0)")) &&
               run(S("INSERT INTO TabOutOrder (OrderID, OrderNO, OrderTime, ClientID, RecNum, "
                     "ManID, RecDate, FinFlag, StrikeFlag, WholeNo) VALUES (250, 'XD-1', ?, 10, "
                     "90, "
                     "'001', ?, 0, 0, 250)"),
                   {day, day}) &&
               run(S("INSERT INTO TabOutOrderSub (OrderID, ProductID, UPrice, CurNumber, Rebate, "
                     "TolMoney, TaxRate, FetchNum) VALUES (250, 5, 9, 10, 1, 90, 0.13, 0)")) &&
               run(S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, ComeInBackTime, "
                     "ClientID, RecModeID, RecNum, ManID, PlaceID, BankID, WholeNo, StrikeFlag) "
                     "VALUES (300, 'JT-1', ?, 11, -1, 20, '001', 1, 1, 300, 0)"),
                   {day}) &&
               run(S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, "
                     "PayModeID, RecNum, ManID, PlaceID, BankID, WholeNo, StrikeFlag) VALUES "
                     "(400, 'XT-1', ?, 10, 0, 20, '001', 1, 1, 400, 1)"),
                   {day}) &&
               run(S("INSERT INTO TabStrike (BillType, BillNo, strikeDate, strikeMan, Remark) "
                     "VALUES ('进货开单', 'JH-0', ?, '001', '冲')"),
                   {day}) &&
               run(S("INSERT INTO TabWorkType (WorkTypeName) VALUES ('装配')")) &&
               run(S("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece, "
                     "ProductGroupId) VALUES ('拧紧', (SELECT MIN(WorkTypeId) FROM TabWorkType), "
                     "0.5, 'P5')")) &&
               run(S("INSERT INTO TabWork (WorkId, WorkNo, WrokData, WorkProduceId, ProductId, "
                     "WNumber, ManId, PlaceId, IsWork, StrikeFlag) VALUES "
                     "(500, 'SC-1', ?, 1, 'P5', 3, '001', 1, 0, 0), "
                     "(501, 'CX-1', ?, 1, 'P5', 2, '001', 1, 1, 1)"),
                   {day, day}) &&
               run(S("INSERT INTO TabGroupMaterial (MaterialID, ProductId) VALUES (1, 'P5')")) &&
               run(S("INSERT INTO TabGroupMaterielGroup (MaterielGroupId, MaterielId, "
                     "MaterielNumber) VALUES (1, 6, 2)")) &&
               run(S("INSERT INTO TabOperRecord (ManID, OperDate, IpAddress, OperType, WinFlag, "
                     "Remark) VALUES ('admin', ?, '127.0.0.1', '删除', '仓库表', 'x'), "
                     "('admin', ?, '127.0.0.1', '修改', '仓库表', 'y'), "
                     "('boss', ?, '127.0.0.1', '删除', '客户资料表', 'z')"),
                   {day, day, day}) &&
               run(S("INSERT INTO TabPosSys (HostIP, LocalIP, WorkMan, IsWork, WorkMoney) VALUES "
                     "('10.0.0.1', '10.0.0.2', '王五', 0, 5), ('10.0.0.1', '10.0.0.3', '赵六', 1, "
                     "7)")) &&
               run(S("INSERT INTO tabTranUnit (ID, UnitNo, UnitName) VALUES (1, 'T1', '快运')"));
    }

private:
    // A reference to the data module that the caller owns; every statement of this fixture runs on
    // it.
    TdmPublic& m_dm;
};
