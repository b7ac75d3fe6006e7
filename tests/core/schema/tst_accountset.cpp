/*
 * Qt Test suite that checks an account set built from the schema. The helpers seed it with one
 * document of each kind, and the test checks its history and join views, its ledger and listing
 * queries, and `ClearData`. `initTestCase` opens one shared database into `dm` and seeds it
 * through `insertDocuments`. The slots then run in declaration order against that same data, so
 * rows one slot adds, such as purchase lines, are still there for the later slots. `count` and
 * `select` run SQL through `dm.ExecSql` and read the result from `dm.qryCom1`. The clearing slot
 * empties the shared set, so it must stay last; `failedClearingChangesNothing` uses its own
 * database so its dropped table cannot affect the others.
 */
#include "core/ledger/UnitRates.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetClear.h"
#include "core/schema/AccountSetQueries.h"
#include "core/schema/AccountSetSchema.h"
#include "support/TestMain.h"

namespace {

// Parses decimal text into the project's `Money` value and wraps it as a `QVariant` for binding,
// so amounts are written the way the queries read them back. For example, "200.5" later comes out
// of `rowsOf` as "200.50".
QVariant money(const char* text) {
    return Money::parse(QString::fromLatin1(text)).value().toVariant();
}

// Every fixture date falls in January 2024, so `day(8)` is 2024-01-08, which `rowsOf` prints as
// ISO text.
QDate day(int d) {
    return QDate(2024, 1, d);
}

// One document of every kind the history views know, a production bill with
// its step, trade and bill of materials, and the rows the other views join.
bool insertDocuments(TdmPublic& dm) {
    // Each entry is one parameterised statement with its positional values, run in array order.
    // The `WholeNo` values 11 to 21 fix the serial order the history views are sorted by. The
    // audit flags decide which documents the views show: `RK-1` has `WinFlag` 4, and `XS-2` and
    // `XT-1` have `AuditFlag` 0.
    const struct {
        const char* sql;
        QVariantList values;
    } rows[] = {
        {"INSERT INTO tabMan (ManID, OrgID, ManName) VALUES (?, ?, ?)",
         {QStringLiteral("001"), QStringLiteral("0"), QStringLiteral("李四")}},
        {"INSERT INTO tabOrg (OrgID, POrgID, GradeNo, OrgName, ChdNum) VALUES (?, ?, ?, ?, ?)",
         {QStringLiteral("01"), QStringLiteral("0"), 1, QStringLiteral("销售部"), 0}},
        {"INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, specs, CUnit, CostPrice) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {3, QStringLiteral("P001"), QStringLiteral("螺丝"), QStringLiteral("1"),
          QStringLiteral("M3"), QStringLiteral("个"), money("1.5")}},
        {"INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, specs, CUnit, CostPrice) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {4, QStringLiteral("F001"), QStringLiteral("支架"), QStringLiteral("1"),
          QStringLiteral("大"), QStringLiteral("套"), money("30")}},
        {"INSERT INTO TabInOrder (OrderNO, OrderTime, ClientID, RecNum, ManID, Remark, AuditFlag, "
         "WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {QStringLiteral("CD-1"), day(2), 1, money("100"), QStringLiteral("001"),
          QStringLiteral("po"), 2, 11}},
        {"INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, ManID, WinFlag, "
         "AuditFlag, "
         "WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {12, QStringLiteral("JH-1"), day(3), 1, money("200.5"), QStringLiteral("001"), 0, 2, 12}},
        {"INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, WinFlag, AuditFlag, "
         "WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {13, QStringLiteral("RK-1"), day(3), 1, money("9"), 4, 2, 13}},
        {"INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, TotPayIt, AuditFlag, WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {3, QStringLiteral("FK1"), day(4), 1, money("50"), 2, 14}},
        {"INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, ComeInBackTime, ClientID, RecNum, "
         "AuditFlag, "
         "WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {15, QStringLiteral("JT-1"), day(5), 1, money("10"), 2, 15}},
        {"INSERT INTO TabOutOrder (OrderNO, OrderTime, ClientID, RecNum, AuditFlag, WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {QStringLiteral("XD-1"), day(6), 2, money("300"), 2, 16}},
        {"INSERT INTO TabOutOrderSub (OrderID, ProductID, CurNumber, UPrice, PlanManId) VALUES (?, "
         "?, ?, ?, ?)",
         {1, 3, money("2"), money("150"), QStringLiteral("001")}},
        {"INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, AuditFlag, StrikeFlag, "
         "WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {17, QStringLiteral("XS-1"), day(7), 2, money("400.25"), 2, 1, 17}},
        {"INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, AuditFlag, WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {18, QStringLiteral("XS-2"), day(7), 2, money("1"), 0, 18}},
        {"INSERT INTO tabReceive (ID, RecNo, RecDate, ClientID, TotReceiveIt, AuditFlag, WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {3, QStringLiteral("SK1"), QStringLiteral("2024-01-08"), 2, money("150"), 2, 19}},
        {"INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, RecNum, "
         "AuditFlag, WholeNo) "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {20, QStringLiteral("XT-1"), day(9), 2, money("20"), 0, 20}},
        {"INSERT INTO TabWorkType (WorkTypeName) VALUES (?)", {QStringLiteral("钳工")}},
        {"INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece) VALUES (?, ?, ?)",
         {QStringLiteral("装配"), 1, money("2")}},
        {"INSERT INTO TabWork (WorkNo, WrokData, WorkProduceId, ProductId, WNumber, ManId, "
         "WorkPay, PlaceId, "
         "Remark, IsWork, WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {QStringLiteral("SC-1"), day(10), 1, QStringLiteral("F001"), 5, QStringLiteral("001"),
          money("10"), 1, QStringLiteral("急"), 0, 21}},
        {"INSERT INTO TabGroupMaterial (MaterialNo, ProductId) VALUES (?, ?)",
         {QStringLiteral("BOM-1"), QStringLiteral("F001")}},
        {"INSERT INTO TabGroupMaterielGroup (MaterielGroupId, MaterielId, MaterielNumber) VALUES "
         "(?, ?, ?)",
         {1, 3, 4}},
        {"INSERT INTO tabUnitSub (masterID, unitName, conversion) VALUES (?, ?, ?)",
         {3, QStringLiteral("箱"), 12.5}},
        {"INSERT INTO TabWinName (WinName) VALUES (?)", {QStringLiteral("销售开单")}},
        {"INSERT INTO TabDefAudit (WinId, ManId, AccFlag) VALUES (?, ?, ?)",
         {1, QStringLiteral("001"), 1}},
        {"INSERT INTO tabAskPrice (SupplyID, DuctID, SDate, Uprice, ManID) VALUES (?, ?, ?, ?, ?)",
         {1, 3, day(11), money("1.2"), QStringLiteral("001")}},
    };
    // Stops at the first failing statement and logs its SQL with the driver's error. It returns
    // false so the caller's `QVERIFY` fails before any view is checked against partial data.
    for (const auto& row : rows) {
        if (!dm.ExecSql(QString::fromUtf8(row.sql), row.values)) {
            qWarning("%s: %s", row.sql, qPrintable(dm.qryCom1.lastErrorText()));
            return false;
        }
    }
    return true;
}

// Reads from the query's current row to eof, so the query is used up afterwards. Each row becomes
// one string with its fields joined by '|'.
QStringList rowsOf(DataQuery& query) {
    QStringList rows;
    for (; !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i) {
            const QVariant v = query.value(i);
            // Field names are matched without regard to case. `mMoney` prints with two decimals,
            // `mDate` prints as an ISO date, and any other field prints as its text. For example,
            // a `RecNum` of 400.25 under the alias `mMoney` gives "400.25".
            if (query.fieldName(i).compare(QLatin1String("mMoney"), Qt::CaseInsensitive) == 0)
                fields << query.money(i).toString(2);
            else if (query.fieldName(i).compare(QLatin1String("mDate"), Qt::CaseInsensitive) == 0)
                fields << query.date(i).toString(Qt::ISODate);
            else
                fields << query.text(i);
        }
        // An empty field leaves adjacent separators, as in "FK1|2024-01-04||50.00|||", so the
        // expected strings also check the blanks.
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// Tables that hold no row after the initialisation.
const char* const emptiedTables[] = {"TabAllocate",
                                     "TabAllocateSub",
                                     "tabAssemble",
                                     "tabAskPrice",
                                     "tabCheck",
                                     "tabCltAgio",
                                     "tabComeIn",
                                     "tabComeInBack",
                                     "TabComeInBackSub",
                                     "tabComeInSub",
                                     "tabComeOut",
                                     "tabComeOutSub",
                                     "TabContract",
                                     "TabCount",
                                     "TabDraw",
                                     "TabDuctReceive",
                                     "tabEarningOther",
                                     "tabEarningOtherSub",
                                     "TabGroupMaterial",
                                     "TabGroupMaterielGroup",
                                     "TabHungSale",
                                     "TabHungSaleSub",
                                     "TabInOrder",
                                     "TabInOrderSub",
                                     "tabInOutBank",
                                     "TabIntro",
                                     "TabInvoiceManage",
                                     "tabMan",
                                     "TabMoney",
                                     "TabMove",
                                     "TabOperRecord",
                                     "TabOutOrder",
                                     "TabOutOrderSub",
                                     "tabPay",
                                     "tabPaySub",
                                     "TabPosSys",
                                     "tabPrdtTract",
                                     "tabProduct",
                                     "tabQuote",
                                     "tabQuoteSub",
                                     "tabRebate",
                                     "tabReceive",
                                     "tabReceiveSub",
                                     "tabRecProduct",
                                     "tabRemain",
                                     "TabReject",
                                     "tabSalAgio",
                                     "TabSalary",
                                     "TabSalaryEx",
                                     "TabSalCount",
                                     "tabSaleBack",
                                     "tabSaleBackSub",
                                     "tabSales",
                                     "tabSaleSub",
                                     "tabSendBack",
                                     "tabStorage",
                                     "TabStoreCost",
                                     "TabStoreDuct",
                                     "TabSubCheck",
                                     "TabSubReject",
                                     "TabStrike",
                                     "tabTranPay",
                                     "tabTransport",
                                     "tabTranUnit",
                                     "TabWork",
                                     "tabUnitSub",
                                     "tabUsrRemain",
                                     "tabInvoice",
                                     "tabInvoiceSub",
                                     "TabInvoiceDuct",
                                     "tabComeInvoice",
                                     "tabComeInvoiceSub",
                                     "TabComeInvoiceDuct",
                                     "tabPriceControl",
                                     "TabPlan",
                                     "tabSaleRpt",
                                     "tabSaleRptSub",
                                     "tabPlaceLow",
                                     "TabWorkProduct",
                                     "TabWorkGroupWork"};

} // namespace

// All slots share the one `dm` connection and its data. The order of the slots matters because
// some of them add rows that are never removed.
class TestAccountSet : public QObject {
    Q_OBJECT
    TdmPublic dm;
    // Opened with the schema in `initTestCase`, together with `dm`.
    TestDatabase db;

    // Returns the first column of the first row as an int. It returns -1 when the statement fails
    // or yields no row, so a missing table or view never reads as a count of zero. The third
    // argument 1 is passed for every statement whose rows are read back here.
    int count(const QString& sql, const QVariantList& values = {}) {
        if (!dm.ExecSql(sql, values, 1) || dm.qryCom1.eof())
            return -1;
        return dm.qryCom1.integer(0);
    }
    // On failure it returns a single "failed: …" entry that holds the driver's error. A `QCOMPARE`
    // then shows the cause, not just an empty list.
    QStringList select(const QString& sql, const QVariantList& values = {}) {
        if (!dm.ExecSql(sql, values, 1))
            return {QStringLiteral("failed: ") + dm.qryCom1.lastErrorText()};
        return rowsOf(dm.qryCom1);
    }

private slots:
    // A schema or seed failure stops here, so no later slot runs on a half-built set.
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        QVERIFY(insertDocuments(dm));
    }

    // Shows only the documents with `AuditFlag` 2, in the view's own order. `RK-1` (`WinFlag` 4),
    // the unaudited `XS-2` and the unaudited return `XT-1` are absent. The receipt `SK1`, whose
    // date was inserted as text, still prints as 2024-01-08. The client names come from the
    // default `tabClient` rows, not from the seed.
    void auditedDocumentsInSerialOrder() {
        QCOMPARE(select(QStringLiteral(
                     "SELECT mType, mNo, mDate, mClient, mMoney, WholeNo FROM AllInOut")),
                 QStringList({QStringLiteral("进货订单|CD-1|2024-01-02|1普通供应商|100.00|11"),
                              QStringLiteral("进货开单|JH-1|2024-01-03|1普通供应商|200.50|12"),
                              QStringLiteral("付款开单|FK1|2024-01-04|1普通供应商|50.00|14"),
                              QStringLiteral("进货退货开单|JT-1|2024-01-05|1普通供应商|10.00|15"),
                              QStringLiteral("销售订单|XD-1|2024-01-06|1普通客户|300.00|16"),
                              QStringLiteral("销售开单|XS-1|2024-01-07|1普通客户|400.25|17"),
                              QStringLiteral("收款开单|SK1|2024-01-08|1普通客户|150.00|19")}));
    }

    // Compared with `AllInOut`, the history adds the unaudited sale return `XT-1` (`WholeNo` 20)
    // and the production bill `SC-1` (21), but still leaves out `RK-1` and `XS-2`. Payment and
    // receipt rows carry no client, staff or strike flag. `mMan` is filled only where the bill
    // names `ManID` 001, and the strike flag 1 of `XS-1` shows through.
    void historyAddsProductionAndEveryReturn() {
        QCOMPARE(
            select(QStringLiteral(
                "SELECT mType, mNo, mDate, mClient, mMoney, mMan, remark, strikeFlag "
                "FROM DealHistory ORDER BY WholeNo")),
            QStringList({QStringLiteral("进货订单|CD-1|2024-01-02|1普通供应商|100.00|李四|po|0"),
                         QStringLiteral("进货开单|JH-1|2024-01-03|1普通供应商|200.50|李四||0"),
                         QStringLiteral("付款开单|FK1|2024-01-04||50.00|||"),
                         QStringLiteral("进货退货开单|JT-1|2024-01-05|1普通供应商|10.00|||0"),
                         QStringLiteral("销售订单|XD-1|2024-01-06|1普通客户|300.00|||0"),
                         QStringLiteral("销售开单|XS-1|2024-01-07|1普通客户|400.25|||1"),
                         QStringLiteral("收款开单|SK1|2024-01-08||150.00|||"),
                         QStringLiteral("销售退货开单|XT-1|2024-01-09|1普通客户|20.00|||0"),
                         QStringLiteral("生产开单|SC-1|2024-01-10||10.00|李四|急|0")}));
    }

    // A return's StrikeFlag 1 also records a refund set off against
    // receivables; only a red-ink reversal naming it makes it reversed.
    void historyTellsAnOffsetReturnFromAReversedOne() {
        // Both returns get `StrikeFlag` 1 and day 12; only `XT-RED` is named afterwards in
        // `TabStrike`.
        const char* insert = "INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, "
                             "ClientID, RecNum, StrikeFlag, WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?)";
        QVERIFY(dm.ExecSql(QString::fromUtf8(insert),
                           {31, QStringLiteral("XT-OFF"), day(12), 2, money("5"), 1, 31}));
        QVERIFY(dm.ExecSql(QString::fromUtf8(insert),
                           {32, QStringLiteral("XT-RED"), day(12), 2, money("6"), 1, 32}));
        // The reversal names the bill both by the type text and by its number.
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO TabStrike (BillType, BillNo, WholeNo) "
                                          "VALUES (?, ?, ?)"),
                           {QStringLiteral("销售退货单"), QStringLiteral("XT-RED"), 33}));
        // Reads the flags before cleaning up. The comparison comes after the deletes because a
        // failing `QCOMPARE` leaves the slot at once, and the extra returns would otherwise stay
        // in the shared history for the filter tests.
        const QStringList flags = select(QStringLiteral(
            "SELECT mNo, strikeFlag FROM DealHistory WHERE mNo LIKE 'XT-%' ORDER BY WholeNo"));
        // Removes the reversal first and then both returns, which puts the history back to the
        // seeded rows.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabStrike WHERE BillNo = 'XT-RED'")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabSaleBack WHERE SaleBackID IN (31, 32)")));
        QCOMPARE(flags, QStringList({QStringLiteral("XT-1|0"), QStringLiteral("XT-OFF|0"),
                                     QStringLiteral("XT-RED|1")}));
    }

    // The business history filters its view by bound dates and type; the
    // receipt's date, kept as text, takes part like the others.
    void historyFiltersByBoundDates_data() {
        // The range is bound as two `QDate` values for `BETWEEN`. An empty type means no type
        // filter.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("numbers");
        // Day 8 to day 8 must match only `SK1`, whose date was stored as the text "2024-01-08".
        QTest::newRow("receipt day")
            << day(8) << day(8) << QString() << QStringList{QStringLiteral("SK1")};
        // Days 6 to 9 cover `WholeNo` 16, 17, 19 and 20; the unlisted 18 is the unaudited sale
        // `XS-2`, which the history leaves out.
        QTest::newRow("week") << day(6) << day(9) << QString()
                              << QStringList{QStringLiteral("XD-1"), QStringLiteral("XS-1"),
                                             QStringLiteral("SK1"), QStringLiteral("XT-1")};
        // The whole month, narrowed to the receipt type, yields only `SK1`.
        QTest::newRow("by type") << day(1) << day(31) << QStringLiteral("收款开单")
                                 << QStringList{QStringLiteral("SK1")};
        // Days 20 to 31 come after the last seeded document (day 10), so the result must be an
        // empty list, not a failure entry.
        QTest::newRow("none") << day(20) << day(31) << QString() << QStringList{};
    }
    void historyFiltersByBoundDates() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, type);
        QFETCH(QStringList, numbers);
        QString sql = QStringLiteral("SELECT mNo FROM DealHistory WHERE mDate BETWEEN ? AND ?");
        QVariantList values{from, to};
        // The type condition and its value are appended together, which keeps the placeholders and
        // values in step.
        if (!type.isEmpty()) {
            sql += QStringLiteral(" AND mType = ?");
            values << type;
        }
        // The `ORDER BY` goes last so that it follows any `AND` clause.
        QCOMPARE(select(sql + QStringLiteral(" ORDER BY WholeNo"), values), numbers);
    }

    // The root organisation "0", with parent -1 and the name 总公司, comes from the schema; the seed
    // adds only "01". Staff member 001 has `OrgID` 0, so he joins the root, and "01" shows empty
    // staff fields.
    void organisationsWithTheirStaff() {
        QCOMPARE(
            select(QStringLiteral(
                "SELECT OrgID, POrgID, OrgName, ManID, ManName FROM MangerOrgView ORDER BY OrgID")),
            QStringList({QStringLiteral("0|-1|总公司|001|李四"), QStringLiteral("01|0|销售部||")}));
    }

    // The bill of materials `BOM-1` for `F001` lists component ID 3 (`P001`) with quantity 4. Its
    // cost price is read on its own because `rowsOf` would print it as plain text.
    void productionViews() {
        QCOMPARE(select(QStringLiteral(
                     "SELECT DuctNo, ProductNO, ProductName, CUnit, specs, MaterielNumber "
                     "FROM TabProductMaterie")),
                 QStringList({QStringLiteral("F001|P001|螺丝|个|M3|4")}));
        QVERIFY(dm.ExecSql(QStringLiteral("SELECT CostPrice FROM TabProductMaterie"), {}, 1));
        // `toString()` with no argument gives four decimals, so the seeded 1.5 reads "1.5000".
        QCOMPARE(dm.qryCom1.money(0).toString(), QStringLiteral("1.5000"));
        // The columns are checked by index from 1 up, and `WorkId` in column 0 is not compared.
        // `PlaceName` 主仓库 is the default place with ID 1, which the `TabWork` row names through
        // `PlaceId` 1.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "SELECT WorkId, WorkNo, ProductName, specs, WrokData, ManName, WorkName, "
                "WNumber, PlaceName, Remark, IsWork, StrikeFlag FROM WorkHuiZongView"),
            {}, 1));
        QCOMPARE(dm.qryCom1.text(1), QStringLiteral("SC-1"));
        QCOMPARE(dm.qryCom1.text(2), QStringLiteral("支架"));
        QCOMPARE(dm.qryCom1.text(3), QStringLiteral("大"));
        QCOMPARE(dm.qryCom1.date(4), day(10));
        QCOMPARE(dm.qryCom1.text(5), QStringLiteral("李四"));
        QCOMPARE(dm.qryCom1.text(6), QStringLiteral("装配"));
        QCOMPARE(dm.qryCom1.integer(7), 5);
        QCOMPARE(dm.qryCom1.text(8), QStringLiteral("主仓库"));
        QCOMPARE(dm.qryCom1.text(9), QStringLiteral("急"));
        // The piece rate 2 comes from the work procedure, and the pay of 10 and the work type 钳工
        // come from the seeded rows.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "SELECT WorkName, ProductName, WrokData, ManName, WorkPiece, WNumber, WorkPay, "
                "WorkTypeName, PlaceName FROM WorkPorduceView"),
            {}, 1));
        QCOMPARE(dm.qryCom1.text(0), QStringLiteral("装配"));
        QCOMPARE(dm.qryCom1.text(1), QStringLiteral("支架"));
        QCOMPARE(dm.qryCom1.money(4).toString(2), QStringLiteral("2.00"));
        QCOMPARE(dm.qryCom1.money(6).toString(2), QStringLiteral("10.00"));
        QCOMPARE(dm.qryCom1.text(7), QStringLiteral("钳工"));
        QCOMPARE(dm.qryCom1.text(8), QStringLiteral("主仓库"));
    }

    // One data row per view, named after the view, so a failure names the view.
    void everyViewReturnsRows_data() {
        QTest::addColumn<QString>("view");
        for (const char* view : {"AllInOut", "DealHistory", "MangerOrgView", "TabProductMaterie",
                                 "WorkHuiZongView", "WorkPorduceView", "DefAuditView",
                                 "OutOrderSub", "PlanProductView", "SaleCollect", "TabAskView"})
            QTest::newRow(view) << QString::fromLatin1(view);
    }
    // Because `count` returns -1 on error, a view that fails to run fails here just as an empty
    // one does.
    void everyViewReturnsRows() {
        QFETCH(QString, view);
        QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM ") + view) > 0);
    }

    // Each view must resolve the seeded IDs to names. For example, `DefAuditView` turns window 1
    // and man 001 into 销售开单 and 李四.
    void viewsJoinNames() {
        QCOMPARE(select(QStringLiteral("SELECT WinName, ManName, AccFlag FROM DefAuditView")),
                 QStringList{QStringLiteral("销售开单|李四|1")});
        QCOMPARE(select(QStringLiteral(
                     "SELECT OrderNO, ClientName, ProductName, PlanManName FROM PlanProductView")),
                 QStringList{QStringLiteral("XD-1|1普通客户|螺丝|李四")});
        QCOMPARE(select(QStringLiteral("SELECT SupplyName, ProductName, ManName FROM TabAskView")),
                 QStringList{QStringLiteral("1普通供应商|螺丝|李四")});
        QCOMPARE(select(QStringLiteral("SELECT ManName, OrgName FROM SaleCollect")),
                 QStringList{QStringLiteral("李四|总公司")});
    }

    // Product 3 with unit 箱 gives the `tabUnitSub` factor 12.5. A unit that is not listed, or a
    // product with no entry (99), falls back to 1.0.
    void unitConversion() {
        QCOMPARE(GetConvert(dm.acnDB, 3, QStringLiteral("箱")), 12.5);
        QCOMPARE(GetConvert(dm.acnDB, 3, QStringLiteral("盒")), 1.0);
        QCOMPARE(GetConvert(dm.acnDB, 99, QStringLiteral("箱")), 1.0);
    }

    // Adds purchase lines to `JH-1` (`ComeInID` 12, quantity 10, total 15) and to `RK-1` (13,
    // quantity 4, total 6). They are never deleted, so the clearing slot also has to empty
    // `tabComeInSub`.
    void purchaseLineListing() {
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO tabComeInSub (ComeInID, ProductID, CUnit, CurNumber, UPrice, "
                "TolMoney) VALUES (?, ?, ?, ?, ?, ?)"),
            {12, 3, QStringLiteral("个"), money("10"), money("1.5"), money("15")}));
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO tabComeInSub (ComeInID, ProductID, CUnit, CurNumber, UPrice, "
                "TolMoney) VALUES (?, ?, ?, ?, ?, ?)"),
            {13, 3, QStringLiteral("个"), money("4"), money("1.5"), money("6")}));
        DataQuery query(dm.acnDB);
        // Mode 0 lists one line per document between day 1 and day 3 at midnight, and documents
        // dated day 3 are included. `RK-1` appears here even though `AllInOut` leaves it out;
        // column 6 holds its quantity.
        QVERIFY(Work_Collection(query, 0, day(1).startOfDay(), day(3).startOfDay()));
        QStringList lines;
        for (; !query.eof(); query.next())
            lines << query.text(0) + QLatin1Char(' ') + query.money(6).toString(0);
        QCOMPARE(lines, QStringList({QStringLiteral("JH-1 10"), QStringLiteral("RK-1 4")}));
        // Mode 1 totals by product: `P001` gets quantity 14 = 10 + 4 in column 3 and amount 21 =
        // 15 + 6 in column 4.
        QVERIFY(Work_Collection(query, 1, day(1).startOfDay(), day(3).startOfDay()));
        QCOMPARE(query.text(0), QStringLiteral("P001"));
        QCOMPARE(query.money(3).toString(0), QStringLiteral("14"));
        QCOMPARE(query.money(4).toString(0), QStringLiteral("21"));
        // Days 4 to 5 hold no purchase, so the call still succeeds but returns no rows.
        QVERIFY(Work_Collection(query, 0, day(4).startOfDay(), day(5).startOfDay()));
        QVERIFY(query.eof());
    }

    void ledgerQueries() {
        // The seeded ledger gives code 1122 in period 1 (opening 100, debit 50, credit 20, closing
        // 130) and in period 2 (130, 10, 40, 100). There are two vouchers for person P1, and one
        // on code 1001 with no person.
        const char* const rows[] = {
            "INSERT INTO Code (ccode, ccode_name) VALUES ('1122', '应收账款')",
            "INSERT INTO Person (cPersonCode, cPersonName, cDepCode) VALUES ('P1', '王五', 'D1')",
            "INSERT INTO GL_accsum (ccode, iperiod, mb, md, mc, me) VALUES ('1122', 1, 100, 50, "
            "20, 130)",
            "INSERT INTO GL_accsum (ccode, iperiod, mb, md, mc, me) VALUES ('1122', 2, 130, 10, "
            "40, 100)",
            "INSERT INTO GL_accvouch (iperiod, csign, ino_id, inid, ccode, md, mc, cperson_id, "
            "cdept_id) "
            "VALUES (1, '记', 1, 1, '1122', 50, 0, 'P1', 'D1')",
            "INSERT INTO GL_accvouch (iperiod, csign, ino_id, inid, ccode, md, mc, cperson_id, "
            "cdept_id) "
            "VALUES (2, '记', 2, 1, '112201', 0, 20, 'P1', 'D1')",
            "INSERT INTO GL_accvouch (iperiod, csign, ino_id, inid, ccode, md, mc) VALUES (2, "
            "'记', 3, 1, '1001', 5, 0)"};
        for (const char* row : rows)
            QVERIFY2(dm.ExecSql(QString::fromUtf8(row)), row);
        DataQuery query(dm.acnDB);
        // For periods 1 to 2 the opening is period 1's 100, the debit 60 = 50 + 10, the credit 60
        // = 20 + 40, and the closing is period 2's 100.
        QVERIFY(GL_P_FSEYEB(query, 1, 2));
        QCOMPARE(query.text(1), QStringLiteral("应收账款"));
        QCOMPARE(query.money(2).toString(0), QStringLiteral("100"));
        QCOMPARE(query.money(3).toString(0), QStringLiteral("60"));
        QCOMPARE(query.money(4).toString(0), QStringLiteral("60"));
        QCOMPARE(query.money(5).toString(0), QStringLiteral("100"));
        // P1's balance in column 4 is 30 = debit 50 in period 1 minus credit 20 in period 2.
        QVERIFY(CWManComeGo(query, 1, 2));
        QCOMPARE(query.text(1), QStringLiteral("王五"));
        QCOMPARE(query.money(4).toString(0), QStringLiteral("30"));
        QVERIFY(!query.next()); // lines without a person are not anybody's account
        // Asking for code 1122 returns 1122 first and then its sub-code 112201, from the period 2
        // voucher.
        QVERIFY(CWManComeGoCode(query, QStringLiteral("1122"), 1, 2));
        QCOMPARE(query.text(0), QStringLiteral("1122"));
        QVERIFY(query.next());
        QCOMPARE(query.text(0), QStringLiteral("112201"));
        // No voucher names department D2, so the call succeeds with no rows.
        QVERIFY(CWManComeGoDept(query, QStringLiteral("D2"), 1, 2));
        QVERIFY(query.eof());
        // The lowercase "p1" still matches P1. Limiting the query to period 2 leaves only the
        // 112201 voucher, which shows in column 5.
        QVERIFY(CWManComeGoMan(query, QStringLiteral("p1"), 2, 2));
        QCOMPARE(query.text(5), QStringLiteral("112201"));
        QVERIFY(!query.next());
    }

    // Uses its own database so the dropped table cannot break the shared set. Dropping
    // `tabUsrRemain` makes `ClearData` fail and report that table. The seeded counts of `tabSales`
    // (2) and `tabMan` (1) show no business rows were lost, and `transactionDepth` 0 shows no
    // transaction is left open.
    void failedClearingChangesNothing() {
        TdmPublic own;
        TestDatabase ownDb;
        QString error;
        QVERIFY2(ownDb.openWithSchema(own, &error), qPrintable(error));
        QVERIFY(insertDocuments(own));
        QVERIFY(own.ExecSql(QStringLiteral("DROP TABLE tabUsrRemain")));
        QVERIFY(!ClearData(own, &error));
        QVERIFY(error.contains(QLatin1String("tabUsrRemain"), Qt::CaseInsensitive));
        QVERIFY(own.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabSales"), {}, 1));
        QCOMPARE(own.qryCom1.integer(0), 2);
        QVERIFY(own.ExecSql(QStringLiteral("SELECT COUNT(*) FROM tabMan"), {}, 1));
        QCOMPARE(own.qryCom1.integer(0), 1);
        QCOMPARE(own.acnDB.transactionDepth(), 0);
    }

    // Runs last: it empties the shared account set.
    void clearingEmptiesBusinessTablesAndKeepsDefaults() {
        // Rows the initialisation must remove or keep.
        const char* const more[] = {
            "UPDATE tabPower SET Acct = 'Boss' WHERE Acct = 'admin'",
            "INSERT INTO tabPower (Acct, Qx, ComType) VALUES ('ADMIN', '1,', 0)",
            "INSERT INTO tabPower (Acct, Qx, ComType) VALUES ('clerk', '1,', 0)",
            "INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (3, 'C3', 'x', 0)",
            "INSERT INTO tabPlace (ID, PlaceNo, PlaceName) VALUES (3, '003', 'x')",
            "INSERT INTO tabBank (BankName, TypeID) VALUES ('工行', '0')",
            "INSERT INTO tabCltType (id, pCltType, CltName) VALUES (1, 0, 'a')",
            "INSERT INTO tabCltType (id, pCltType, CltName) VALUES (1001, 1, 'b')",
            "INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) VALUES (1001, 1, 'c')",
            "INSERT INTO tabEarningType (ID, pID, EarningName, mFlag) VALUES ('001001', '001', "
            "'d', 1)",
            "INSERT INTO tabRebate (ID, ProductID) VALUES (1, 3)",
            "INSERT INTO TabCount (ProductID, TypeID) VALUES (3, 1)",
            "INSERT INTO tabSalAgio (ProductID, TypeID) VALUES (3, 1)",
            "INSERT INTO tabCltAgio (GrdID) VALUES (1)",
            "INSERT INTO tabSendBack (ID, BackNo) VALUES (1, 'TL-1')",
            "INSERT INTO tabComeInvoiceSub (RecID) VALUES (1)",
            "UPDATE tabAuthor SET AuthorNum = 40"};
        // Adds rows that clearing must remove next to the defaults it must keep. For example, the
        // `tabPower` account admin is renamed to Boss, and ADMIN and clerk are added.
        for (const char* row : more)
            QVERIFY2(dm.ExecSql(QString::fromUtf8(row)), row);
        // Any listed table still empty gets a `DEFAULT VALUES` row. That way the emptiness check
        // below covers every table, not just the ones the fixtures touched.
        for (const char* table : emptiedTables) {
            const QString name = QString::fromLatin1(table);
            if (count(QStringLiteral("SELECT COUNT(*) FROM ") + name) == 0)
                QVERIFY2(dm.ExecSql(QStringLiteral("INSERT INTO ") + name +
                                    QStringLiteral(" DEFAULT VALUES")),
                         table);
        }

        QString error;
        // Clears the shared set; on failure the message carries the error `ClearData` wrote.
        QVERIFY2(ClearData(dm, &error), qPrintable(error));

        // The table name is the failure message, which points straight at the table left
        // non-empty.
        for (const char* table : emptiedTables)
            QVERIFY2(count(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)) ==
                         0,
                     table);
        // Only the default clients 1 and 2 stay, so the added client 3 must be gone. Likewise the
        // seeded place, bank, organisation "01" and added type rows must be gone, leaving place 1,
        // the bank 现金, organisation "0", client types 0 and 1, product type 1 and earning type 0.
        QCOMPARE(select(QStringLiteral(
                     "SELECT ID, ClientNO, ClientName, CSFlag FROM tabClient ORDER BY ID")),
                 QStringList({QStringLiteral("1|00000|1普通供应商|1"),
                              QStringLiteral("2|00001|1普通客户|0")}));
        QCOMPARE(select(QStringLiteral("SELECT ID, PlaceName FROM tabPlace")),
                 QStringList{QStringLiteral("1|主仓库")});
        QCOMPARE(select(QStringLiteral("SELECT BankName, TypeID FROM tabBank")),
                 QStringList{QStringLiteral("现金|1")});
        // Of the accounts, clerk is removed while Boss and ADMIN stay, in `ID` order.
        QCOMPARE(select(QStringLiteral("SELECT Acct FROM tabPower ORDER BY ID")),
                 QStringList({QStringLiteral("Boss"), QStringLiteral("ADMIN")}));
        QCOMPARE(select(QStringLiteral("SELECT ID FROM tabEarningType")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(select(QStringLiteral("SELECT OrgID FROM tabOrg")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(select(QStringLiteral("SELECT id FROM tabCltType ORDER BY id")),
                 QStringList({QStringLiteral("0"), QStringLiteral("1")}));
        QCOMPARE(select(QStringLiteral("SELECT PrdtTypeId FROM tabPrdtType")),
                 QStringList{QStringLiteral("1")});
        // Counters restart; those that hand out IDs of kept rows go on after them.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabAuthor WHERE AuthorNum = 0")), 47);
        // Every counter was set to 40 before clearing. The three that are not reset to zero are
        // compared with their exact values.
        QCOMPARE(select(QStringLiteral(
                     "SELECT ID, AuthorNum FROM tabAuthor WHERE AuthorNum <> 0 ORDER BY ID")),
                 QStringList(
                     {QStringLiteral("17|598"), QStringLiteral("42|2"), QStringLiteral("43|1")}));
        // Settings, code lists and wage definitions stay.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabNetMsg")), 75);
        // These row counts are the schema's defaults, which clearing must not touch.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tabGramCode")), 40);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TabSalDefine")), 12);

        // A new document and a new client can be saved afterwards.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "UPDATE tabAuthor SET AuthorNum = AuthorNum + 1 WHERE ID = 0 RETURNING AuthorNum"),
            {}, 1));
        // Counter 0 restarts at 0, so the first increment after clearing returns 1, and the new
        // sale below uses `WholeNo` 1.
        QCOMPARE(dm.qryCom1.integer(0), 1);
        // A sale and its stock movement with the first IDs must save after clearing. The sale's
        // client 2 and place 1 come from the kept default rows.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, RecNum, "
                "WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {1, QStringLiteral("XS-20240101-0001"), day(1), 2, 1, money("5"), 1}));
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, WholeNo) "
                "VALUES (?, ?, ?, ?, ?, ?)"),
            {1, 1, 3, money("-1"), 1, 1}));
        // Counter 42 stays at 2 after clearing, so the next increment returns 3.
        QVERIFY(dm.ExecSql(
            QStringLiteral(
                "UPDATE tabAuthor SET AuthorNum = AuthorNum + 1 WHERE ID = 42 RETURNING AuthorNum"),
            {}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 3);
    }
};

SALES_DB_TEST_MAIN(TestAccountSet)
#include "tst_accountset.moc"
