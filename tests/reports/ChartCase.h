#pragma once

#include "LedgerCase.h"

#include "support/TestRows.h"

// The frame of the chart tests: the ledgers' parties, products and
// warehouses, a client class, a salesman, a product of a ten-digit type, and
// sales lines written with every figure the charts read.
class ChartCase : public LedgerCase {
protected:
    void resetRows() override {
        LedgerCase::resetRows();
        QVERIFY(TestRows::clearTables(
            dm, {"tabComeInBack", "tabSaleBack", "tabVisiCol", "tabCltType", "tabMan"}));
        TestRows::execOrFail(dm, S("INSERT INTO tabCltType (id, pCltType, CltName) VALUES (5, 0, "
                                   "'批发客户')"));
        TestRows::execOrFail(dm, S("UPDATE tabClient SET classID = 5, TypeID = 0 WHERE ID = 21"));
        TestRows::execOrFail(dm, S("INSERT INTO tabMan (ManID, ManName) VALUES ('M1', '张三')"));
        TestRows::execOrFail(dm, S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) "
                                   "VALUES (1000000001, 1, '十位分类')"));
        TestRows::execOrFail(dm, S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                   "specs, CUnit) VALUES (34, 'P34', '长类商品', '1000000001', "
                                   "'L', '个')"));
    }

    static QString S(const char* text) { return QString::fromUtf8(text); }

    // A sales bill header of warehouse 1 by salesman M1.
    void saleBill(int id, const QString& no, const QDate& day, int client, const char* total,
                  int strike = 0) {
        TestRows::execOrFail(
            dm,
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, WholeNo, "
              "StrikeFlag, PlaceID, ManID) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 'M1')"),
            {id, no, day, client, ReportFixture::amount(total), id, strike});
    }
    // A sales stock line of the bill: quantity stored negative, returned
    // quantity, cost price and sale price; cost and line amounts follow them.
    void saleLine(int bill, const QString& no, const QDate& day, int product, double quantity,
                  double back, double cost, double price, int strike = 0, int place = 1) {
        TestRows::execOrFail(
            dm,
            S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, CUnit, SNumber, "
              "BackNum, CostPrice, UPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, "
              "StrikeFlag, cBatch) VALUES (?, ?, ?, ?, '销售出货', '个', ?, ?, ?, ?, ?, ?, 1, ?, "
              "?, ?, 'B-01')"),
            {bill, place, product, day, Money::fromDouble(quantity).toVariant(),
             Money::fromDouble(back).toVariant(), Money::fromDouble(cost).toVariant(),
             Money::fromDouble(price).toVariant(), Money::fromDouble(quantity * cost).toVariant(),
             Money::fromDouble(quantity * price).toVariant(), bill, no, strike});
    }
};
