// The summary reports window over a small set of documents on both
// backends: every mode's columns, rows and footers; the lines a document
// owns; reversed documents; grouping and its refusal; the income/expense
// types; the production views' newest hundred; conditions, windows, export
// and print.

#include "LedgerCase.h"
#include "LedgerDocuments.h"

#include "core/platform/AppFolder.h"
#include "core/platform/Clock.h"
#include "core/reports/QryCont.h"
#include "core/shell/CommandTable.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/PayRules.h"
#include "reports/BillCollect.h"
#include "reports/Collection.h"
#include "stock/ComeInBackRules.h"
#include "support/DialogScript.h"
#include "support/FirstPaint.h"
#include "support/PreviewPdf.h"
#include "support/TestMain.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace ReportFixture;

namespace {

// Default report range used by open() and most tests; every date that documents() writes falls
// between the 1st and the 17th, so all of them land inside it.
const QDate March1{2024, 3, 1};
const QDate March31{2024, 3, 31};

// Turns an ISO text such as "2024-03-02" into a QDate inside a QVariant, ready to bind to a "?"
// placeholder; text that does not parse gives an invalid QDate.
QVariant day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

// Each test fills the tables through resetRows() and usually documents(), opens a TfrmCollection
// in one mode through open(), then reads it back through columnOf, texts, cell and footer, all of
// which find columns by caption rather than by position.
class TestCollection : public LedgerCase {
    Q_OBJECT

protected:
    // The base reset runs first, then every table this file writes is emptied, so rows left by one
    // test never reach the counts and sums of the next.
    void resetRows() override {
        LedgerCase::resetRows();
        QVERIFY(TestRows::clearTables(
            dm, {"tabPaySub", "tabReceiveSub", "tabSaleBack", "tabComeInBack", "TabOutOrder",
                 "TabOutOrderSub", "tabEarningOther", "tabEarningOtherSub", "tabEarningType",
                 "TabWork", "TabDuctReceive", "tabMan", "tabCltType"}));
        // Type 2 codes are deleted before two are inserted, leaving exactly records 0 and 1;
        // payment FK-201 is later set to mode 7, which has no record, and the tests expect it to
        // show as the bare number "7".
        QVERIFY(run(dm, S("DELETE FROM tabGramCode WHERE TypeID = 2")));
        QVERIFY(run(dm, S("INSERT INTO tabGramCode (TypeID, RecordID, MyCode) VALUES (2, 0, "
                          "'现金'), (2, 1, '支票')")));
        // Salesman M1 is attached to XS-100, the other income rows and the production rows, so his
        // name shows in mode 2 and forms the single staff band in mode 17.
        QVERIFY(run(dm, S("INSERT INTO tabMan (ManID, ManName) VALUES ('M1', '张三')")));
        QVERIFY(run(dm, S("INSERT INTO tabCltType (id, CltName) VALUES (1, '批发')")));
        // Client 21's credit of 1000 is what mode 12 reduces by the 45 still owed, giving the
        // remaining credit of 955.00 that reversedDocumentsCountNowhere expects.
        QVERIFY(run(dm, S("UPDATE tabClient SET CreditDegree = 1000, ClGrdID = 'A', classID = 1 "
                          "WHERE ID = 21")));
        QVERIFY(run(dm, S("UPDATE tabClient SET ClGrdID = 'B' WHERE ID = 22")));
        // Client 23 gets no documents at all, so mode 12 must still list it, with zero sales and
        // its whole 500 credit left.
        QVERIFY(run(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                          "classID, CreditDegree) VALUES (23, 'C23', '零活动', 0, 0, 0, 500)")));
    }

    // One stock line of a document.
    void line(int pid, int kind, int place, int product, const char* quantity, const char* price,
              const char* cost, const char* total, const char* back = "0",
              const QVariant& prior = QVariant(QMetaType(QMetaType::Int)), int strike = 0,
              const char* rebate = "1") {
        // The bound values follow the column list exactly: kind lands in WinFlag after the rebate,
        // prior in PriorSubID and strike in StrikeFlag. RecDate is always 2024-03-02 whatever the
        // document's own date, and BillNo is always empty.
        QVERIFY(
            run(dm,
                S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, CUnit, SNumber, "
                  "UPrice, CostPrice, TotMoney, BackNum, Rebate, WinFlag, PriorSubID, "
                  "StrikeFlag, BillNo) VALUES (?, ?, ?, ?, '个', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "'')"),
                {pid, place, product, day("2024-03-02"), amount(quantity), amount(price),
                 amount(cost), amount(total), amount(back), amount(rebate), kind, prior, strike}));
    }

    // A receipt and a sale with the same ID, a bill without lines, a
    // reversed bill, payments, a receipt of money, returns (one reversed),
    // an order, other income and expenses, and production bills.
    void documents() {
        // Purchase JH-100 for supplier 11, total 50, has one line of 10 at 5 with 2 sent back;
        // mode 1 shows the actual quantity 10 - 2 = 8.00 and a cost amount of 8 × 5 = 40.00.
        QVERIFY(purchase(dm, 100, S("JH-100"), S("2024-03-02"), 11, "50", 1));
        line(100, 0, 1, 31, "10", "5", "5", "50", "2");
        // JH-101 has no lines and is marked settled, so it must never show up among stock lines.
        QVERIFY(purchase(dm, 101, S("JH-101"), S("2024-03-03"), 12, "0", 2));
        QVERIFY(run(dm, S("UPDATE tabComeIn SET FinFlag = 1 WHERE ComeInID = 101")));

        QVERIFY(sale(dm, 100, S("XS-100"), S("2024-03-03"), 21, "60", 3));
        QVERIFY(run(dm, S("UPDATE tabSales SET ManID = 'M1' WHERE SaleID = 100")));
        line(100, 1, 1, 31, "-5", "12", "5", "-60", "0", 600);
        QVERIFY(sale(dm, 101, S("XS-101"), S("2024-03-04"), 22, "30", 4));
        line(101, 1, 1, 32, "-3", "10", "4", "-30");
        // XS-102 has a header but no line: the line modes skip it, while mode 10 shows its whole
        // 25 as owed.
        QVERIFY(sale(dm, 102, S("XS-102"), S("2024-03-05"), 21, "25", 5));
        // XS-103 is reversed twice over, by the sale() flag argument and by StrikeFlag 1 on its
        // line; its 99 must count in no mode.
        QVERIFY(sale(dm, 103, S("XS-103"), S("2024-03-05"), 21, "99", 6, 0, 1));
        line(103, 1, 1, 31, "-1", "99", "5", "-99", "0", {}, 1);
        // XS-104 has two lines of product 33, 1 at 6 (cost 4) and 2 at 3 (cost 3): 3 units sold at
        // a cost of 4 + 6 = 10, hence the average cost of 10 / 3 = 3.3333 in mode 14.
        QVERIFY(sale(dm, 104, S("XS-104"), S("2024-03-06"), 22, "12", 7));
        line(104, 1, 1, 33, "-1", "6", "4", "-6");
        line(104, 1, 1, 33, "-2", "3", "3", "-6");
        QVERIFY(run(dm, S("UPDATE tabSales SET FinFlag = 1 WHERE SaleID IN (101, 104)")));

        // Both payments go to JH-100 (20 and 30), so mode 3 lists JH-100 twice, each row carrying
        // the bill's full 50, for a footer of 100.00.
        QVERIFY(payment(dm, 200, S("FK-200"), S("2024-03-07"), 11, "20", "20", 8));
        QVERIFY(payment(dm, 201, S("FK-201"), S("2024-03-08"), 11, "30", "30", 9));
        // PayModeID 7 has no matching record 7 among the type 2 codes written in resetRows().
        QVERIFY(run(dm, S("UPDATE tabPay SET PayModeID = 7 WHERE ID = 201")));
        QVERIFY(run(dm, S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (200, 100, 20), "
                          "(201, 100, 30)")));
        // Receipt SK-300 puts 40 against XS-100, so mode 10 shows 40 received and 60 - 40 = 20
        // owed; together with XS-102's 25 that gives the footer 45.00.
        QVERIFY(receipt(dm, 300, S("SK-300"), S("2024-03-09"), 21, "40", "40", 10));
        QVERIFY(run(dm, S("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt) VALUES (300, "
                          "100, 40)")));

        QVERIFY(run(dm,
                    S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, "
                      "ClientID, RecNum) VALUES (400, 'XT-400', ?, 21, 12), (401, 'XT-401', "
                      "?, 21, 24)"),
                    {day("2024-03-10"), day("2024-03-11")}));
        line(400, 3, 1, 31, "1", "12", "5", "12");
        line(401, 3, 1, 31, "2", "12", "5", "24");
        QVERIFY(run(dm, S("INSERT INTO TabStrike (BillType, BillNo) VALUES ('销售退货', "
                          "'XT-401')")));
        // A purchase return keeps its total negative, as its window saves it.
        QVERIFY(run(dm,
                    S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, "
                      "ComeInBackTime, ClientID, RecNum) VALUES (500, 'JT-500', ?, 11, -10)"),
                    {day("2024-03-12")}));
        // The return line stores -2 at 5 (-10), but modes 8 and 11 are expected to show the 10.00
        // as a positive amount.
        line(500, 2, 1, 31, "-2", "5", "5", "-10");

        QVERIFY(run(dm,
                    S("INSERT INTO TabOutOrder (OrderID, OrderNO, OrderTime, ClientID) "
                      "VALUES (60, 'DD-60', ?, 21)"),
                    {day("2024-03-01")}));
        QVERIFY(run(dm, S("INSERT INTO TabOutOrderSub (ID, OrderID, ProductID, UPrice, "
                          "CurNumber) VALUES (600, 60, 31, 12, 5), (601, 60, 32, 10, 4)")));

        // A two-level type tree: 001 with child 001001 and 002 with child 002001, the children
        // pointing at their parent through pID and the two branches differing in mFlag.
        QVERIFY(run(dm, S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag) VALUES "
                          "('001', '-1', '收入', 1), ('001001', '001', '利息', 1), ('002', "
                          "'-1', '费用', 0), ('002001', '002', '房租', 0)")));
        // QS-1 has ExFlag 1 and QZ-2 has ExFlag 0; each has a single sub-line of 100, so mode 15
        // shows +100 and -100 and its footer sums to 0.00.
        QVERIFY(run(dm,
                    S("INSERT INTO tabEarningOther (ID, earningNo, eDate, ExFlag, ManID, "
                      "goWhere) VALUES (1, 'QS-1', ?, 1, 'M1', 1), (2, 'QZ-2', ?, 0, 'M1', "
                      "2)"),
                    {day("2024-03-13"), day("2024-03-14")}));
        QVERIFY(
            run(dm, S("INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney, remark) "
                      "VALUES (1, '001001', 100, '利息收入'), (2, '002001', 100, '三月房租')")));

        // Production: an assembly into warehouse 2, a dismantling, a reversed one.
        QVERIFY(run(dm,
                    S("INSERT INTO TabWork (WorkNo, WrokData, ProductId, WNumber, ManId, "
                      "PlaceId, WorkPay, IsWork, StrikeFlag) VALUES ('SC-1', ?, 'P33', 7, "
                      "'M1', 2, 14, 0, 0), ('SC-2', ?, 'P33', 2, 'M1', 2, 4, 1, 0), ('SC-3', "
                      "?, 'P33', 9, 'M1', 2, 18, 0, 1)"),
                    {day("2024-03-15"), day("2024-03-16"), day("2024-03-17")}));
        // A kind 6 stock line of 7 units of product 33 into warehouse 2 at cost 4 (28); it is the
        // single row that mode 18 lists.
        line(0, 6, 2, 33, "7", "0", "4", "28");
    }

    // Runs the full sequence a user would: create, choose the mode, set the state and the pickers
    // to the same range, run, then load the footers right away instead of waiting for the first
    // paint, and fetch every page so that row counts and texts cover the whole list.
    std::unique_ptr<TfrmCollection> open(int mode, const ReportConditions& lists = {},
                                         const QDate& from = March1, const QDate& to = March31) {
        auto window = std::make_unique<TfrmCollection>();
        window->FormCreate();
        window->SetMode(mode);
        CollectionState state;
        state.from = from;
        state.to = to;
        state.lists = lists;
        window->setState(state);
        window->fromPicker()->setDate(from);
        window->toPicker()->setDate(to);
        window->RunReport();
        window->LoadFooters();
        window->model()->fetchAll();
        return window;
    }
    // Scans the header captions and returns the first exact match, or -1 when no column has that
    // caption.
    static int columnOf(const TfrmCollection& w, const QString& caption) {
        for (int i = 0; i < w.model()->columnCount(); ++i)
            if (w.model()->headerData(i, Qt::Horizontal).toString() == caption)
                return i;
        return -1;
    }
    // Hidden columns are skipped, so the mode tests compare only what the grid shows.
    static QStringList shownCaptions(const TfrmCollection& w) {
        QStringList out;
        for (int i = 0; i < w.model()->columnCount(); ++i)
            if (!w.grid()->isColumnHidden(i))
                out << w.model()->headerData(i, Qt::Horizontal).toString();
        return out;
    }
    // Reads every row the model holds in the column with that caption; this relies on open()
    // having called fetchAll.
    static QStringList texts(const TfrmCollection& w, const QString& caption) {
        QStringList out;
        const int column = columnOf(w, caption);
        for (int row = 0; row < w.model()->rowCount(); ++row)
            out << w.model()->cellText(row, column);
        return out;
    }
    // The cell of `caption` in the row where `keyCaption` shows `key`.
    static QString cell(const TfrmCollection& w, const QString& keyCaption, const QString& key,
                        const QString& caption) {
        // The first row whose key column matches is used; when no row matches, "<no row>" comes
        // back, so the comparison fails with readable text instead of reading a bad index.
        const int at = int(texts(w, keyCaption).indexOf(key));
        return at < 0 ? S("<no row>") : w.model()->cellText(at, columnOf(w, caption));
    }
    static QString footer(const TfrmCollection& w, const QString& caption) {
        return w.grid()->footerText(columnOf(w, caption));
    }

private slots:
    // The footers read the whole list: on screen the first page is painted
    // before them (they show the page's own figures meanwhile).
    void firstPageIsPaintedBeforeTheFooters_data() {
        // Stock mode lists 9 rows and sales mode 4 rows, so the record count footer tells the
        // whole-list figures apart from a single page's figures.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("count");
        QTest::newRow("0 stock") << 0 << S("记录为: 9");
        QTest::newRow("2 sales") << 2 << S("记录为: 4");
    }
    void firstPageIsPaintedBeforeTheFooters() {
        QFETCH(int, mode);
        QFETCH(QString, count);
        documents();
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(mode);
        CollectionState state;
        state.from = March1;
        state.to = March31;
        window.setState(state);
        window.fromPicker()->setDate(March1);
        window.toPicker()->setDate(March31);
        // The window is shown and its idle paint settles before RunReport, so the watch created
        // afterwards sees only the paint and footer fill that the report causes.
        window.resize(900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(FirstPaintWatch::settled(*window.grid()));
        window.RunReport();
        QVERIFY2(window.lastError().isEmpty(), qPrintable(window.lastError()));
        const FirstPaintWatch watch(*window.grid(), 0);
        // The watch must record exactly two events within 20 s: rows painted first, then footers
        // filled, with the footer giving the whole list's count.
        QTRY_VERIFY_WITH_TIMEOUT(watch.order.size() == 2, 20000);
        QCOMPARE(watch.order,
                 (QStringList{FirstPaintWatch::RowsPainted, FirstPaintWatch::FootersFilled}));
        QCOMPARE(window.grid()->footerText(0), count);
    }

    // An export, a print and a preview taken at once after the report ran,
    // before its grid was painted, end with the footers of the whole list.
    void exportAndPrintAtOnceCarryTheFooters() {
        documents();
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(2);
        CollectionState state;
        state.from = March1;
        state.to = March31;
        window.setState(state);
        window.fromPicker()->setDate(March1);
        window.toPicker()->setDate(March31);
        window.RunReport();
        // Right after RunReport the footers are still waiting for the first paint; the export
        // below must take the whole-list figures itself.
        QVERIFY(window.grid()->footersWaiting());
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(S("sales.xlsx"));
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(xlsx, &offered));
        window.tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        // The read was taken for the sheet, not left for the screen.
        QVERIFY(!window.grid()->footersWaiting());
        const QJsonArray rows = ReadWorkbookRows(xlsx);
        // Six sheet rows: a header, the four sales lines and a footer row whose sales income
        // column holds 60 + 30 + 12 = 102.
        QCOMPARE(rows.size(), 6);
        const QJsonArray footer = rows.last().toArray();
        QCOMPARE(footer[0].toString(), S("记录为: 4"));
        QCOMPARE(footer[columnOf(window, S("销售收入"))].toDouble(), 102.0);

        for (const bool preview : {false, true}) {
            // The report is run again on each pass so the footers are waiting anew, and both print
            // and preview are checked from that same state.
            window.RunReport();
            QVERIFY(window.grid()->footersWaiting());
            const QString pdf = dir.filePath(preview ? S("preview.pdf") : S("print.pdf"));
            PreviewPdf::Capture capture;
            ModalRunner::setInterceptor(PreviewPdf::printInto(pdf, capture));
            if (preview)
                window.tbRptMoneyClick();
            else
                window.tbPrintClick();
            ModalRunner::setInterceptor({});
            QVERIFY(!window.grid()->footersWaiting());
            const QString printed = PreviewPdf::text(pdf);
            // The expected text has no space after the colon, matching what is read back from the
            // PDF.
            QVERIFY2(printed.contains(S("记录为:4")), qPrintable(printed));
            QVERIFY2(printed.contains(S("¥102.00")), qPrintable(printed));
        }
    }

    // One row per mode: the visible captions joined by "|", the row count, and one footer caption
    // with its expected text, taken exactly as the grid shows them.
    void everyModeShowsItsColumnsRowsAndFooters_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("sumCaption");
        QTest::addColumn<QString>("sum");
        QTest::newRow("0 stock") << 0
                                 << S("仓储编号|仓储名称|商品编号|商品名称|规格|种类|商品备注|单位|"
                                      "数量|预估销售价|预估销售价值|当前成本价|当前成本价值|"
                                      "预估毛利额")
                                 << 9 << S("数量") << S("7.00");
        QTest::newRow("1 received")
            << 1
            << S("入库日期|入库单号|供应商名称|供应商类别|商品名称|规格|种类|单位|成本价|实际数量|"
                 "成本金额|业务员姓名")
            << 1 << S("成本金额") << S("￥40.00");
        QTest::newRow("2 sales") << 2
                                 << S("销售日期|销售单号|客户名称|客户类别|商品名称|规格|种类|单位|"
                                      "成本价|实际销售价|实际数量|销售成本|销售收入|销售毛利|"
                                      "业务员姓名|商品备注|信誉等级")
                                 << 4 << S("销售收入") << S("￥102.00");
        QTest::newRow("3 payments") << 3
                                    << S("结清|入库单号|供应商|供应商类别|总金额|付款单号|付款日期|"
                                         "付款方式|本次付款|业务员")
                                    << 2 << S("总金额") << S("￥100.00");
        QTest::newRow("4 receipts") << 4
                                    << S("结清|销售单号|客户|客户类别|总金额|收款单号|收款日期|"
                                         "收款方式|本次收款|业务员")
                                    << 1 << S("本次收款") << S("￥40.00");
        QTest::newRow("7 single product")
            << 7
            << S("销售日期|销售单号|商品名称|规格|种类|商品备注|单位|销售价|数量|金额|客户名称|"
                 "业务员姓名|是否结清")
            << 4 << S("数量") << S("-11.00");
        QTest::newRow("8 purchase returns")
            << 8
            << S("退货日期|退货单号|供应商名称|供应商类别|商品名称|规格|种类|单位|退货单价|数量|"
                 "退货金额|业务员姓名")
            << 1 << S("退货金额") << S("￥10.00");
        QTest::newRow("9 sales returns")
            << 9
            << S("退货日期|退货单号|客户名称|客户类别|商品名称|规格|种类|单位|退货单价|数量|"
                 "退货金额|业务员姓名")
            << 1 << S("退货金额") << S("￥12.00");
        QTest::newRow("10 unreceived")
            << 10
            << S("客户名称|开单日期|销售单号|限定日期|开单金额|已收金额|已退金额|欠款金额|业务员")
            << 2 << S("欠款金额") << S("￥45.00");
        QTest::newRow("11 unpaid")
            << 11
            << S("供应商名称|开单日期|入库单号|限定日期|开单金额|已付金额|已退金额|欠款金额|业务员")
            << 1 << S("已退金额") << S("￥10.00");
        QTest::newRow("12 clients")
            << 12
            << S("客户编号|客户名称|客户类别|信誉等级|信誉额度|所剩额度|销售金额|退货金额|已收金额|"
                 "欠款金额|结余款")
            << 4 << S("销售金额") << S("￥127.00");
        QTest::newRow("13 suppliers")
            << 13 << S("供应商编号|供应商名称|供应商类别|进货金额|退货金额|已付金额|累计欠款金额")
            << 3 << S("累计欠款金额") << S("￥0.00");
        QTest::newRow("14 gross profit") << 14
                                         << S("商品编号|商品名称|规格|类别|商品备注|单位|销售数量|"
                                              "平均成本价|平均销售价|成本金额|"
                                              "销售金额|毛利")
                                         << 3 << S("毛利") << S("￥55.00");
        QTest::newRow("15 other") << 15
                                  << S("收入/费用|单号|日期|票号|支付方式|支付来源（去向）|经办人|"
                                       "收支类别|摘要|金额|备注")
                                  << 2 << S("金额") << S("￥0.00");
        QTest::newRow("16 open lines") << 16
                                       << S("客户名称|开单日期|销售单号|限定日期|商品名称|规格|"
                                            "单位|总金额|已结金额|未经金额|业务员")
                                       << 2 << S("总金额") << S("￥60.00");
        QTest::newRow("17 piece-work")
            << 17
            << S("工序名称|商品名称|生产日期|员工姓名|计件工价|计件数量|计件金额|计件工种|车间名称")
            << 2 << S("计件金额") << S("￥18.00");
        QTest::newRow("18 workshop") << 18
                                     << S("仓储编号|仓储名称|商品编号|商品名称|规格|种类|商品备注|"
                                          "单位|数量|预估销售价|预估销售价值|当前成本价|当前成本价"
                                          "值|预估毛利额")
                                     << 1 << S("数量") << S("7.00");
        QTest::newRow("19 assembly")
            << 19 << S("生产单号|组装商品|规格|生产日期|员工姓名|生产工序|计件数量|车间仓库|备注")
            << 1 << S("计件数量") << S("￥7.00");
        QTest::newRow("20 dismantling")
            << 20 << S("生产单号|拆卸商品|规格|生产日期|员工姓名|生产工序|计件数量|车间仓库|备注")
            << 1 << S("计件数量") << S("￥2.00");
        QTest::newRow("21 orders") << 21
                                   << S("订单号|开订单时间|订单客户|订单商品型号|商品名称|订单数量|"
                                        "订单价格|销售单号|销售时间|销售客户|销售商品型号|"
                                        "销售商品名称|销售数量|销售价格")
                                   << 5 << S("销售数量") << S("￥11.00");
    }
    // For every mode it checks the title against CollectionModes, the visible captions, the row
    // count, the "记录为: N" count footer, one sum footer, and a combo that holds one entry per
    // group.
    void everyModeShowsItsColumnsRowsAndFooters() {
        QFETCH(int, mode);
        QFETCH(QString, captions);
        QFETCH(int, rows);
        QFETCH(QString, sumCaption);
        QFETCH(QString, sum);
        documents();
        auto w = open(mode);
        QVERIFY2(w->lastError().isEmpty(), qPrintable(w->lastError()));
        QCOMPARE(w->windowTitle(), CollectionModes::find(mode)->title);
        QCOMPARE(shownCaptions(*w).join(QLatin1Char('|')), captions);
        QCOMPARE(w->model()->rowCount(), rows);
        QCOMPARE(w->grid()->footerText(0), S("记录为: ") + QString::number(rows));
        QCOMPARE(footer(*w, sumCaption), sum);
        // Every mode with entries offers them numbered, the first chosen.
        const CollectionMode* row = CollectionModes::find(mode);
        QCOMPARE(w->groupCombo()->count(), int(row->groups.size()));
        if (!row->groups.isEmpty())
            QCOMPARE(w->groupCombo()->itemText(0), S("1、") + row->groups[0].text);
    }

    // Supplier 11 buys 40 at 6 (240.00), sends 3 back (18.00, which the
    // return stores as -18.00 and refunds into an account) and pays 140.00:
    // the return shows positive, and the bill still owes 100.00.
    void purchaseReturnsShowPositive_data() {
        // Each row names which report to read and the figures it must show, joined in a fixed
        // order.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("figures");
        QTest::newRow("supplier contribution")
            << "mode 13"
            << "进货金额 240.00, 退货金额 18.00, 已付金额 140.00, 累计欠款金额 100.00";
        QTest::newRow("bill totals chart") << "chart"
                                           << "2024年3月 18.00, 累计：￥18.00";
        QTest::newRow("purchase returns, mode 8") << "mode 8"
                                                  << "数量 3.00, 退货金额 ￥18.00";
    }
    void purchaseReturnsShowPositive() {
        QFETCH(QString, report);
        QFETCH(QString, figures);
        // The purchase is saved through the document layer, so its stock row exists for the return
        // to point at through rowOf.
        const auto bought =
            LedgerDocuments::stockBill(dm, ComeInBillKind(), QDate(2024, 3, 2), S("11"), S("1"),
                                       {LedgerDocuments::stockLine(31, 40, "6")});
        QVERIFY(bought);
        ComeInBackDocument back(dm);
        back.clear(QDate(2024, 3, 12));
        back.header.SupplyID = S("11");
        back.header.PlaceID = S("1");
        back.BankID = S("1");
        // Three units at 6 are returned against the purchase's own row of product 31; BankID is
        // set so that the 18.00 refund goes into account 1.
        QVERIFY(back.addLine(LedgerDocuments::stockLine(
            31, 3, "6", LedgerDocuments::rowOf(dm, bought->number, 31))));
        DocumentController controller(dm);
        QVERIFY(controller.run(back.saveAction(controller, {})));
        // The 140 payment leaves 240 - 140 = 100 owed; the refunded 18 does not lower the bill's
        // debt.
        QVERIFY(payment(dm, 200, S("FK-200"), S("2024-03-20"), 11, "140", "140", 8));
        QStringList shown;
        if (report == S("mode 13")) {
            auto w = open(13);
            const int row = int(texts(*w, S("供应商名称")).indexOf(S("北方供应")));
            QVERIFY(row >= 0);
            // Values are read raw and formatted to two decimals without a currency sign, so the
            // expected text holds plain numbers.
            for (const char* caption : {"进货金额", "退货金额", "已付金额", "累计欠款金额"}) {
                const QVariant value = w->model()->cell(row, columnOf(*w, S(caption)));
                shown << S(caption) + QLatin1Char(' ') +
                             Money::fromVariant(value).value_or(Money()).toString(2);
            }
        } else if (report == S("mode 8")) {
            auto w = open(8);
            for (const char* caption : {"数量", "退货金额"})
                shown << S(caption) + QLatin1Char(' ') +
                             cell(*w, S("退货单号"), back.header.ComeInNo, S(caption));
        } else {
            TFrmBillCollect window;
            window.SetPeriod(March1, March31);
            // Bill chart 1 is expected to show one March total of 18.00 and the running total in
            // footer column 1.
            window.ChooseBill(1);
            for (const auto& month : window.months())
                shown << month.label + QLatin1Char(' ') + month.total.toString(2);
            shown << window.grid()->footerText(1);
        }
        QCOMPARE(shown.join(S(", ")), figures);
    }

    // Client 21 buys 2 at 10 (20.00): a cash sale is paid when made, a
    // sales bill owes until received.
    void clientContributionCountsACashSaleReceived_data() {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<QString>("figures");
        QTest::newRow("cash sale") << true << "销售金额 ￥20.00, 已收金额 ￥20.00, 欠款金额 ￥0.00";
        QTest::newRow("sales bill")
            << false << "销售金额 ￥20.00, 已收金额 ￥0.00, 欠款金额 ￥20.00";
    }
    void clientContributionCountsACashSaleReceived() {
        QFETCH(bool, cash);
        QFETCH(QString, figures);
        using namespace LedgerDocuments;
        // CreditDegree is raised for every client so the 20.00 sale stays far below the client's
        // limit.
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 100000000")));
        const auto stock = stockBill(dm, ComeInBillKind(), QDate(2024, 3, 1), S("11"), S("1"),
                                     {stockLine(31, 10, "5")});
        QVERIFY(stock);
        // The sale line points at the stock row that the 10-unit purchase created, so it sells
        // from stock that really exists.
        const QList<tagSaleSub> lines{saleLine(31, "2", rowOf(dm, stock->number, 31))};
        const QDate day(2024, 3, 4);
        // The same two-unit line is saved either through the cash sale window or through the sales
        // bill window; only the received and owed figures are expected to differ.
        if (cash) {
            auto window = shown<TfrmCurSaleBill>();
            QVERIFY(sale(*window, 21, 1, day, lines));
        } else {
            auto window = shown<TfrmSaleBill>();
            QVERIFY(sale(*window, 21, 1, day, lines));
        }
        auto w = open(12);
        QStringList shown;
        for (const char* caption : {"销售金额", "已收金额", "欠款金额"})
            shown << S(caption) + QLatin1Char(' ') +
                         cell(*w, S("客户名称"), S("华东商贸"), S(caption));
        QCOMPARE(shown.join(S(", ")), figures);
    }

    // Supplier 11 buys 24 at 10 (240.00) and pays 100.00, 90.00 of it to
    // the bill and 10.00 to its advance balance: it owes 150.00.
    void supplierContributionCountsWhatPaymentsGaveToBills() {
        using namespace LedgerDocuments;
        // Account 1 gets 1000 before the payment that draws on BankID 1.
        QVERIFY(ReportFixture::moneyRow(dm, 1, S("2024-01-01"), S("收入"), "1000", 1));
        QVERIFY(stockBill(dm, ComeInBillKind(), QDate(2024, 3, 2), S("11"), S("1"),
                          {stockLine(31, 24, "10")}));
        PayDocument payment(dm);
        // The payment of 100 is split: typePart gives 90 to the first open bill and toBalance puts
        // the other 10 on the supplier's balance, so mode 13 counts only the 90 as paid: 240 - 90
        // = 150.
        QVERIFY(payment.startNew(S("11"), QDate(2024, 3, 9)));
        payment.header.BankID = S("1");
        payment.header.amount = Money::fromInt(100);
        payment.header.toBalance = true;
        QVERIFY(payment.typePart(0, S("90")));
        DocumentController controller(dm);
        // On failure the prompts the save raised are printed, to show why it was refused.
        QVERIFY2(controller.run(payment.saveAction(controller, {})),
                 qPrintable(prompt->texts().join(S("|"))));
        auto w = open(13);
        QStringList shown;
        for (const char* caption : {"进货金额", "已付金额", "累计欠款金额"})
            shown << S(caption) + QLatin1Char(' ') +
                         cell(*w, S("供应商名称"), S("北方供应"), S(caption));
        QCOMPARE(shown.join(S(", ")),
                 S("进货金额 ￥240.00, 已付金额 ￥90.00, 累计欠款金额 ￥150.00"));
    }

    // The stock summaries' footers add up exactly the lines they list: no
    // reversed line, none of kind 12 or above, none whose product or
    // warehouse is gone.
    void stockFootersAddUpTheListedLines_data() {
        // The footers column holds the row count, then the footers for quantity, sale value, cost
        // value and margin, in that order.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("footers"); // count, quantity, sale value, cost value, margin
        // Product 32 has no cost: its line's margin counts nowhere.
        QTest::newRow("0 stock") << 0 << "9 7.00 -￥26.00 ￥40.00 -￥36.00";
        QTest::newRow("18 workshop") << 18 << "1 7.00 ￥0.00 ￥28.00 -￥28.00";
    }
    void stockFootersAddUpTheListedLines() {
        QFETCH(int, mode);
        QFETCH(QString, footers);
        documents();
        // Products 31 and 33 get a current cost of 4, and product 32 gets none.
        QVERIFY(run(dm, S("UPDATE tabProduct SET CostPrice = 4 WHERE ID IN (31, 33)")));
        // Three lines that must not be listed: one for product 999, one for warehouse 99 and one
        // of kind 12; the footers must ignore them as well.
        line(0, 0, 1, 999, "5", "3", "3", "15");
        line(0, 0, 99, 31, "5", "3", "3", "15");
        line(0, 12, 2, 33, "5", "3", "3", "15");
        auto w = open(mode);
        QStringList shown{QString::number(w->model()->rowCount())};
        for (const char* caption : {"数量", "预估销售价值", "当前成本价值", "预估毛利额"}) {
            Money rows;
            for (int row = 0; row < w->model()->rowCount(); ++row)
                rows += Money::fromVariant(w->model()->cell(row, columnOf(*w, S(caption))))
                            .value_or(Money());
            const QString text = footer(*w, S(caption));
            // Each footer, with the currency sign taken off, must equal the sum of the listed
            // cells, and missing values count as zero.
            QCOMPARE(QString(text).remove(S("￥")), rows.toString(2));
            shown << text;
        }
        // The count footer of the first column must end with the number of rows actually listed.
        QVERIFY2(footer(*w, S("仓储编号")).endsWith(shown.first()),
                 qPrintable(footer(*w, S("仓储编号"))));
        QCOMPARE(shown.join(QLatin1Char(' ')), footers);
    }

    void linesBelongToTheirOwnDocument() {
        documents();
        // The receipt and the sale share ID 100: each shows only its own line.
        auto received = open(1);
        // Only the receipt's line joins JH-100, though XS-100 has the same ID; 8.00 is the 10
        // received less the 2 sent back.
        QCOMPARE(texts(*received, S("入库单号")), QStringList{S("JH-100")});
        QCOMPARE(cell(*received, S("入库单号"), S("JH-100"), S("实际数量")), S("8.00"));
        auto sales = open(2);
        QCOMPARE(texts(*sales, S("销售单号")).count(S("XS-100")), 1);
        // Stored as -5: sold 5, cost, income and profit positive.
        QCOMPARE(cell(*sales, S("销售单号"), S("XS-100"), S("实际数量")), S("5.00"));
        // Cost 5 × 5 = 25, income 60 and profit 60 - 25 = 35, all positive although the line is
        // stored negative.
        QCOMPARE(cell(*sales, S("销售单号"), S("XS-100"), S("销售成本")), S("￥25.00"));
        QCOMPARE(cell(*sales, S("销售单号"), S("XS-100"), S("销售收入")), S("￥60.00"));
        QCOMPARE(cell(*sales, S("销售单号"), S("XS-100"), S("销售毛利")), S("￥35.00"));
        QCOMPARE(cell(*sales, S("销售单号"), S("XS-100"), S("业务员姓名")), S("张三"));
        // A bill without lines and a reversed bill are nowhere among lines.
        for (int mode : {2, 7})
            for (const QString& number : {S("XS-102"), S("XS-103")})
                QVERIFY(!texts(*open(mode), S("销售单号")).contains(number));
    }

    void ordersMeetTheirSales() {
        documents();
        auto w = open(21);
        // The order line sold by XS-100, the unsold one, and sales from no order.
        QCOMPARE(cell(*w, S("销售单号"), S("XS-100"), S("订单号")), S("DD-60"));
        // The XS-100 pairing carries DD-60; XS-101 has no order line and shows empty order cells.
        QCOMPARE(cell(*w, S("销售单号"), S("XS-100"), S("销售数量")), S("￥5.00"));
        QCOMPARE(cell(*w, S("销售单号"), S("XS-101"), S("订单号")), QString());
        QCOMPARE(cell(*w, S("销售单号"), S("XS-101"), S("订单数量")), QString());
        QCOMPARE(cell(*w, S("订单数量"), S("4.00"), S("销售单号")), QString());
        QCOMPARE(cell(*w, S("订单数量"), S("4.00"), S("销售数量")), QString());
        QVERIFY(!texts(*w, S("销售单号")).contains(S("XS-103")));
        // A from date after the to date, taken as shown, lists nothing.
        auto reversed = open(21, {}, March31, March1);
        QCOMPARE(reversed->model()->rowCount(), 0);
    }

    // An order and a sale on either side of the range's edge still meet:
    // each side lists its own rows in the range and the rows of the other
    // side they point at.
    void ordersAndSalesAcrossTheRange_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Both lists are sorted before comparing, so the order in which rows are listed does not
        // matter.
        QTest::addColumn<QStringList>("pairs"); // "order|sale" per row
        QTest::newRow("both inside") << March1 << March31
                                     << QStringList{S("DD-60|XS-100"), S("DD-60|"), S("|XS-101"),
                                                    S("|XS-104"), S("|XS-104")};
        QTest::newRow("the order only")
            << March1 << QDate(2024, 3, 2) << QStringList{S("DD-60|XS-100"), S("DD-60|")};
        QTest::newRow("the sales only")
            << QDate(2024, 3, 3) << March31
            << QStringList{S("DD-60|XS-100"), S("|XS-101"), S("|XS-104"), S("|XS-104")};
        QTest::newRow("neither") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << QStringList{};
    }
    void ordersAndSalesAcrossTheRange() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, pairs);
        documents();
        auto w = open(21, {}, from, to);
        const QStringList orders = texts(*w, S("订单号"));
        const QStringList sales = texts(*w, S("销售单号"));
        QStringList shown;
        for (int row = 0; row < orders.size(); ++row)
            shown << orders[row] + S("|") + sales[row];
        shown.sort();
        pairs.sort();
        QCOMPARE(shown, pairs);
    }

    void reversedDocumentsCountNowhere() {
        documents();
        // Only XT-400 is listed; XT-401 is reversed through TabStrike.
        QCOMPARE(texts(*open(9), S("退货单号")), QStringList{S("XT-400")});
        auto clients = open(12);
        // Client 21: sales 60 + 25 (the reversed 99 left out), a return of 12
        // refunded (the reversed 24 left out), 40 received (a refund is no
        // receipt), and the bills still owe 45.
        QCOMPARE(cell(*clients, S("客户编号"), S("C21"), S("销售金额")), S("￥85.00"));
        QCOMPARE(cell(*clients, S("客户编号"), S("C21"), S("退货金额")), S("￥12.00"));
        QCOMPARE(cell(*clients, S("客户编号"), S("C21"), S("已收金额")), S("￥40.00"));
        QCOMPARE(cell(*clients, S("客户编号"), S("C21"), S("欠款金额")), S("￥45.00"));
        // Remaining credit is 1000 - 45 owed = 955.00.
        QCOMPARE(cell(*clients, S("客户编号"), S("C21"), S("所剩额度")), S("￥955.00"));
        // A client without activity: zeros and its whole credit.
        QCOMPARE(cell(*clients, S("客户编号"), S("C23"), S("销售金额")), S("￥0.00"));
        QCOMPARE(cell(*clients, S("客户编号"), S("C23"), S("所剩额度")), S("￥500.00"));
        // SC-3 is reversed: it is absent from assembly mode 19 and its 9 units are absent from
        // piece-work mode 17.
        QVERIFY(!texts(*open(19), S("生产单号")).contains(S("SC-3")));
        QVERIFY(!texts(*open(17), S("计件数量")).contains(S("9.00")));
    }

    void openBillsShowWhatCameIn() {
        documents();
        auto w = open(10);
        QCOMPARE(cell(*w, S("销售单号"), S("XS-102"), S("已收金额")), S("￥0.00"));
        QCOMPARE(cell(*w, S("销售单号"), S("XS-102"), S("欠款金额")), S("￥25.00"));
        QCOMPARE(cell(*w, S("销售单号"), S("XS-100"), S("已收金额")), S("￥40.00"));
        QCOMPARE(cell(*w, S("销售单号"), S("XS-100"), S("欠款金额")), S("￥20.00"));
        // XS-101 is settled by FinFlag and is therefore not an open bill.
        QVERIFY(!texts(*w, S("销售单号")).contains(S("XS-101")));
        // A bill paid twice: two rows, each with the bill's whole total.
        auto paid = open(3);
        QCOMPARE(texts(*paid, S("入库单号")), (QStringList{S("JH-100"), S("JH-100")}));
        QCOMPARE(texts(*paid, S("总金额")), (QStringList{S("￥50.00"), S("￥50.00")}));
        // A payment mode beyond the list shows its number; an unsettled bill no tick.
        QCOMPARE(cell(*paid, S("付款单号"), S("FK-200"), S("付款方式")), S("现金"));
        // With no type 2 code record 7, the payment mode shows as its number.
        QCOMPARE(cell(*paid, S("付款单号"), S("FK-201"), S("付款方式")), S("7"));
        QCOMPARE(cell(*paid, S("付款单号"), S("FK-200"), S("结清")), QString());
        // XS-101 is settled, and mode 7 shows its tick as a space followed by "√".
        QCOMPARE(cell(*open(7), S("销售单号"), S("XS-101"), S("是否结清")), S(" √"));
    }

    void averagesDivideAsDecimals() {
        documents();
        auto w = open(14);
        const int row = int(texts(*w, S("商品编号")).indexOf(S("P33")));
        QVERIFY(row >= 0);
        // The value is formatted to four places to show that 10 / 3 is divided as a decimal,
        // giving 3.3333, rather than cut to an integer.
        QCOMPARE(Money::fromVariant(w->model()->cell(row, columnOf(*w, S("平均成本价"))))
                     .value_or(Money())
                     .toString(4),
                 S("3.3333"));
        QCOMPARE(cell(*w, S("商品编号"), S("P33"), S("销售数量")), S("3.00"));
        // Sold 5 less 5 returned nets to nothing: averages 0.
        QVERIFY(run(dm, S("UPDATE TabStoreDuct SET BackNum = 5 WHERE PID = 100 AND WinFlag = 1")));
        auto netted = open(14);
        QCOMPARE(Money::fromVariant(
                     netted->model()->cell(int(texts(*netted, S("商品编号")).indexOf(S("P31"))),
                                           columnOf(*netted, S("平均销售价"))))
                     .value_or(Money::fromUnits(1)),
                 Money());
        // The product list conditions the rows; types only without one.
        ReportConditions products;
        // With both a product list and a type code given, the product list decides and P31 is
        // listed; with the type code alone, P33 is listed.
        products.productIds = {31};
        products.productTypeCodes = {S("3")};
        QCOMPARE(texts(*open(14, products), S("商品编号")), QStringList{S("P31")});
        ReportConditions types;
        types.productTypeCodes = {S("3")};
        QCOMPARE(texts(*open(14, types), S("商品编号")), QStringList{S("P33")});
    }

    void otherEarningsByTypeAndColour_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("numbers");
        // An empty node leaves the type filter untouched; choosing the parent "收入" takes in its
        // child types as well.
        QTest::newRow("all") << QString() << QStringList{S("QS-1"), S("QZ-2")};
        QTest::newRow("income and its sub-types") << S("收入") << QStringList{S("QS-1")};
        QTest::newRow("a sub-type") << S("房租【支出】") << QStringList{S("QZ-2")};
    }
    void otherEarningsByTypeAndColour() {
        QFETCH(QString, node);
        QFETCH(QStringList, numbers);
        documents();
        auto w = open(15);
        if (!node.isEmpty()) {
            const auto found = w->typeTree()->findItems(node, Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            // The node is chosen as a user would: select it in the tree, open the drop-down and
            // close it with acceptance, which writes the node's label into the edit.
            w->typeTree()->setCurrentItem(found.first());
            w->typeEdit()->showPopup();
            QVERIFY(ClosePopupForm(w->typeTree(), true));
            QCOMPARE(w->typeEdit()->text(), node);
        }
        // The new type filter only applies after a recalculation and a fresh fetchAll.
        w->tbCalMoneyClick();
        w->model()->fetchAll();
        QCOMPARE(texts(*w, S("单号")), numbers);
        for (int row = 0; row < w->model()->rowCount(); ++row) {
            const bool income = w->model()->cellText(row, 0) == S("收入");
            QCOMPARE(w->model()->cellText(row, columnOf(*w, S("金额"))),
                     income ? S("￥100.00") : S("-￥100.00"));
            // Column 1 is drawn black for income rows and red for expense rows.
            QCOMPARE(w->model()->index(row, 1).data(Qt::ForegroundRole).value<QColor>(),
                     income ? QColor(Qt::black) : QColor(Qt::red));
        }
    }

    void productionTakesTheNewestHundredOfTheRange() {
        // 150 rows in March, 50 newer in April.
        for (int i = 0; i < 200; ++i)
            QVERIFY(run(dm,
                        S("INSERT INTO TabWork (WorkNo, WrokData, WNumber, WorkPay, IsWork) "
                          "VALUES (?, ?, 1, 1, 0)"),
                        {S("W-%1").arg(i, 3, 10, QLatin1Char('0')),
                         QDateTime(i < 150 ? QDate(2024, 3, 1).addDays(i / 6)
                                           : QDate(2024, 4, 1).addDays((i - 150) / 5),
                                   QTime(8, 0).addSecs(i * 60))}));
        // This test calls no documents(), so only the 200 rows above exist; the range is passed
        // reversed, and the title still shows it ordered.
        auto w = open(17, {}, March31, March1);
        QCOMPARE(w->model()->rowCount(), 100);
        QCOMPARE(w->reportTitle(), S("起始日期: 2024-03-01 终止日期：2024-03-31"));
        QStringList days = texts(*w, S("生产日期"));
        std::sort(days.begin(), days.end());
        // The newest hundred of the 150: days from the 9th on.
        QCOMPARE(days.first(), S("2024-03-09"));
        QCOMPARE(days.last(), S("2024-03-25"));
        // All the rows have IsWork 0, so assembly mode 19 also stops at a hundred and dismantling
        // mode 20 lists none.
        QCOMPARE(open(19)->model()->rowCount(), 100);
        QCOMPARE(open(20)->model()->rowCount(), 0);
    }

    void groupingSumsEachGroup_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QString>("band");
        // Expected band for client 21 in mode 2: only XS-100 qualifies (XS-102 has no lines and
        // XS-103 is reversed), so one record with 5.00, 25, 60 and 35.
        QTest::newRow("2 by client") << 2 << S("按客户名称汇总") << 2
                                     << S("客户名称: 华东商贸    记录为: 1; 实际数量5.00;  "
                                          "销售成本￥25.00;  销售收入￥60.00;  销售毛利￥35.00;");
        QTest::newRow("15 by kind")
            << 15 << S("按费用收支汇总") << 2 << S("收入/费用: 收入    记录为: 1; 金额￥100.00;");
        QTest::newRow("17 by staff") << 17 << S("按员工汇总") << 1
                                     << S("员工姓名: 张三    记录为: 2; 计件数量为: 9.00;  "
                                          "计件金额为: ￥18.00;");
    }
    void groupingSumsEachGroup() {
        QFETCH(int, mode);
        QFETCH(QString, entry);
        QFETCH(int, groups);
        QFETCH(QString, band);
        documents();
        auto w = open(mode);
        const int index = int(CollectionModes::find(mode)->groups.size());
        int chosen = -1;
        // Entries are matched by their end, since the combo puts a running number in front of each
        // text; the last match wins.
        for (int i = 0; i < index; ++i)
            if (w->groupCombo()->itemText(i).endsWith(entry))
                chosen = i;
        QVERIFY(chosen >= 0);
        QVERIFY(w->cbGrpColumnChange(chosen));
        w->model()->fetchAll();
        QStringList bands;
        // Only rows that start a group carry band text, so the number of non-empty bands is the
        // number of groups.
        for (int row = 0; row < w->model()->rowCount(); ++row)
            if (!w->bands()->bandText(row).isEmpty())
                bands << w->bands()->bandText(row);
        QCOMPARE(bands.size(), groups);
        QVERIFY2(bands.contains(band), qPrintable(bands.join(QLatin1Char('\n'))));
        // A new run comes back ungrouped, the combo keeping its choice.
        w->tbCalMoneyClick();
        // A recalculation drops the grouping but leaves the combo on the entry that was chosen.
        QCOMPARE(w->groupedColumn(), -1);
        QVERIFY(w->bands()->bandText(0).isEmpty());
        QCOMPARE(w->groupCombo()->currentIndex(), chosen);
    }

    void groupingByAnEmptyCellIsRefused() {
        documents();
        auto w = open(3);
        // JH-100 is not settled: its tick cell shows nothing.
        QVERIFY(!w->cbGrpColumnChange(0));
        QCOMPARE(prompt->requests().size(), 1);
        QCOMPARE(prompt->requests().first().text, S("按是否结清汇总有空字符串不能分类!"));
        QCOMPARE(prompt->requests().first().title, S("系统提示"));
        QVERIFY(prompt->requests().first().icon == PromptIcon::Warning);
        QCOMPARE(w->groupedColumn(), -1);
        // The salesman is empty too; the receipt number is not.
        QVERIFY(!w->cbGrpColumnChange(6));
        QVERIFY(w->cbGrpColumnChange(1));
        QVERIFY(!w->bands()->bandText(0).isEmpty());
    }

    void conditionButtonOpensTheDialogOnItsPage_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("firstLine");
        // Each mode opens the condition dialog on its own page; the expected first panel line
        // names that page's list.
        QTest::newRow("1 suppliers") << 1 << 0 << S("所选供应商名称：(全部供应商)");
        QTest::newRow("4 clients") << 4 << 1 << S("所选客户名称：(全部客户)");
        QTest::newRow("14 products") << 14 << 2 << S("所选商品名称：(全部商品)");
        QTest::newRow("16 products and clients") << 16 << 4 << S("所选商品名称：(全部商品)");
    }
    void conditionButtonOpensTheDialogOnItsPage() {
        QFETCH(int, mode);
        QFETCH(int, page);
        QFETCH(QString, firstLine);
        documents();
        auto w = open(mode);
        // These modes offer the condition button in place of the date pickers.
        QVERIFY(w->button("btnSelect")->isVisibleTo(w.get()));
        QVERIFY(!w->fromPicker()->isVisibleTo(w.get()));
        int shownPage = -1;
        {
            // The script runs inside the modal dialog: it records the page shown, enters a
            // reversed range and confirms.
            ModalScript script({[&](QDialog& dialog) {
                auto& filter = as<TfrmQryCont>(dialog);
                shownPage = filter.page();
                // A reversed range comes back ordered.
                filter.dpO_prior->setDate(March31);
                filter.dpO_Next->setDate(March1);
                filter.btnO_Yes->click();
            }});
            w->btnSelectClick();
        }
        QCOMPARE(shownPage, page);
        QCOMPARE(w->state().from, March1);
        QCOMPARE(w->state().to, March31);
        QVERIFY(w->panel()->isVisibleTo(w.get()));
        QCOMPARE(w->panel()->line(0), firstLine);
        // Pages 2 and 4 put the time range on the third panel line, and the other pages on the
        // second.
        const bool tall = page == 2 || page == 4;
        QCOMPARE(w->panel()->line(tall ? 2 : 1),
                 S("所选时间范围：从 [2024-03-01] 到 [2024-03-31]"));
        // Recalculate without pickers goes back to the current month.
        w->tbCalMoneyClick();
        // With no pickers shown, a recalculation resets the range to the current month, taken from
        // Clock::today().
        QCOMPARE(w->state().from, ReportConditions::currentMonth(Clock::today()).from);
    }

    void windowsOpenPerModeBehindTheirRights() {
        documents();
        showMainWindow();
        // Rights 601, 616 and 707 are granted; 602 is left out on purpose, for the refusal at the
        // end.
        main->PowerList = {S("601"), S("616"), S("707")};
        auto modesOpen = [this] {
            QList<int> modes;
            for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
                if (auto* c = qobject_cast<TfrmCollection*>(sub->widget()))
                    modes << c->mode();
            std::sort(modes.begin(), modes.end());
            return modes;
        };
        QWidget* stock = main->OpenHandler(S("naDuctClick"), 0);
        QVERIFY(stock);
        // A different mode of the same handler opens its own window, while asking again for mode 0
        // brings back and activates the existing one instead of opening a second.
        QWidget* profit = main->OpenHandler(S("naDuctClick"), 14);
        QVERIFY(profit && profit != stock);
        QCOMPARE(main->OpenHandler(S("naDuctClick"), 0), stock);
        QVERIFY(main->mdiArea()->currentSubWindow());
        QCOMPARE(main->mdiArea()->currentSubWindow()->widget(), stock);
        QVERIFY(main->OpenHandler(S("dxStorageSumClick"), 18));
        QVERIFY(main->OpenHandler(S("naDuctClick"), 7));
        QCOMPARE(modesOpen(), (QList<int>{0, 7, 14, 18}));
        // The stock window reached through the handler lists the same 9 rows as open(0).
        QCOMPARE(qobject_cast<TfrmCollection*>(stock)->model()->rowCount(), 9);
        // Without 602 the goods received stay shut.
        main->runCommand(CommandTable::find(CommandBar::MainMenu, S("入库汇总信息..."))->index);
        // The refused command raises the rights prompt and opens no window; the open modes stay 0,
        // 7, 14 and 18.
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
        QCOMPARE(modesOpen(), (QList<int>{0, 7, 14, 18}));
    }

    void refusedStatementLeavesNoColumns() {
        documents();
        // With the view gone, mode 17's statement is refused by the database.
        QVERIFY(run(dm, S("DROP VIEW WorkPorduceView")));
        // The file is removed first, so finding it afterwards proves that this failed run wrote
        // it.
        QFile::remove(AppFolder() + S("Bak.Txt"));
        auto w = open(17);
        QVERIFY(!w->lastError().isEmpty());
        // The failure must leave an empty model with no columns, not the captions of a report that
        // never ran.
        QCOMPARE(w->model()->columnCount(), 0);
        QFile bak(AppFolder() + S("Bak.Txt"));
        QVERIFY(bak.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(bak.readAll()).contains(S("WorkPorduceView")));
    }

    void exportAndPrint() {
        documents();
        // The odd client name goes through the Excel export below and has to come back unchanged.
        QVERIFY(run(dm, S("UPDATE tabClient SET ClientName = ? WHERE ID = 21"), {OddName}));
        auto w = open(15);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("collection.pdf"));
        QVERIFY(w->SavePdf(pdf));
        QProcess text;
        text.start(S("pdftotext"), {pdf, S("-")});
        QVERIFY(text.waitForFinished(30000));
        // Fonts may map a character to its radical's code point; compare the text as read.
        const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .normalized(QString::NormalizationForm_KC);
        QVERIFY2(printed.contains(S("其它收支汇总信息")), qPrintable(printed));
        QVERIFY2(printed.contains(S("起始日期: 2024-03-01 终止日期：2024-03-31")
                                      .normalized(QString::NormalizationForm_KC)),
                 qPrintable(printed));

        auto sales = open(2);
        const QString xlsx = dir.filePath(S("sales.xlsx"));
        QString offered;
        // The interceptor answers the save dialog with the temporary path and records the file
        // name the window offered, which must contain the report title.
        ModalRunner::setInterceptor(chooseFileAs(xlsx, &offered));
        sales->tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        QVERIFY(offered.contains(S("销售汇总信息")));
        QProcess read;
        // openpyxl prints column 3 of every row; row 1 holds the captions, where mode 2's third
        // caption is the client name.
        read.start(S("/usr/bin/python3"),
                   {S("-c"),
                    S("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                      "for r in range(1, ws.max_row + 1): print(ws.cell(r, 3).value)"),
                    xlsx});
        QVERIFY(read.waitForFinished(30000));
        const QString out = QString::fromUtf8(read.readAllStandardOutput());
        const QStringList cells = out.split(QLatin1Char('\n'));
        QCOMPARE(cells.value(0), S("客户名称"));
        // Quotes, "--", "%" and a backslash come back as typed.
        QVERIFY2(cells.contains(OddName), qPrintable(out));

        // An empty list exports nothing and asks for no file.
        auto empty = open(2, {}, QDate(2020, 1, 1), QDate(2020, 1, 2));
        // A script with no steps counts the modal dialogs shown; the empty 2020 range must show
        // none.
        ModalScript none({});
        empty->tbSaveToXlsClick();
        QCOMPARE(none.shown(), 0);
    }
};

// Builds the test program's main function around TestCollection.
SALES_DB_TEST_MAIN(TestCollection)
#include "tst_collection.moc"
