// The business history on both backends: the period and type it lists,
// reversed documents marked and left out of the sum, the rights table and
// the window each type opens (a receipt and a payment saved through their
// own windows among them), and a period older than the newest 10,000.

#include "LedgerCase.h"

#include "core/accounts/UserSetupDetail.h"
#include "core/schema/AccountSetSchema.h"
#include "core/widgets/DateInput.h"
#include "finance/FinanceWindows.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "finance/SettlementTree.h"
#include "production/ProductionWindows.h"
#include "reports/DealHistory.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ReportFixture;

// Drives the deal-history window through the shared ledger fixture. Most tests seed rows with add
// or everyType, or with raw SQL, then open the window for a rights list and a date range. They
// read back its cells and footers, and check which document windows the main window remembers.
// prepareAccountSet registers the finance and production windows that locating a row opens.
// resetRows empties the extra tables before each test, so ids such as 500 and 700 and the staff
// row M01 can be inserted again by every data row. Tests pick document types by their index in
// Docs.
class TestDealHistory : public LedgerCase {
    Q_OBJECT

    // One document of each type the history lists, in March 2024.
    struct Doc {
        // The text the BillType column shows for this type, and the text the type combo is set to.
        const char* type;
        // The table add inserts into; add also compares it by name to decide which extra columns
        // the insert writes.
        const char* table;
        const char* columns; // id, number, date, amount
        bool audited;        // the view lists it only when audited
    };
    // Tests pick types by index: 2 is the payment, 5 the sale, 6 the receipt and 7 production.
    // everyType dates Docs[i] on March 1+i, so a one-per-day listing comes out in this order.
    static constexpr Doc Docs[] = {
        {"进货订单", "TabInOrder", "OrderID, OrderNO, OrderTime, RecNum", true},
        {"进货开单", "tabComeIn", "ComeInID, ComeInNo, InDate, PayNum", true},
        {"付款开单", "tabPay", "ID, PayNo, PayDate, TotPayIt", false},
        {"进货退货开单", "tabComeInBack", "ComeInBackID, ComeInBackNo, ComeInBackTime, RecNum",
         true},
        {"销售订单", "TabOutOrder", "OrderID, OrderNO, OrderTime, RecNum", true},
        {"销售开单", "tabSales", "SaleID, SaleNO, SaleTime, RecNum", true},
        {"收款开单", "tabReceive", "ID, RecNo, RecDate, TotReceiveIt", false},
        {"生产开单", "TabWork", "WorkId, WorkNo, WrokData, WorkPay", false},
        {"销售退货开单", "tabSaleBack", "SaleBackID, SaleBackNo, SaleBackTime, RecNum", false},
    };

    // Registration follows the base set-up so that locating a payment, receipt or production row
    // has a window to open.
    void prepareAccountSet() override {
        LedgerCase::prepareAccountSet();
        RegisterFinanceWindows();
        RegisterProductionWindows();
    }
    void resetRows() override {
        LedgerCase::resetRows();
        // Also clears tabMan, because several tests insert the staff row M01 and would collide on
        // the next data row.
        QVERIFY(
            TestRows::clearTables(dm, {"TabInOrder", "tabComeInBack", "TabOutOrder", "tabSaleBack",
                                       "TabWork", "tabReceiveSub", "tabPaySub", "tabMan"}));
    }

    // A document of `doc`'s type: number, day, amount, serial, reversal.
    void add(const Doc& doc, int id, const QString& number, const QDate& day, const char* money,
             int wholeNo, int strike = 0) {
        // Receipts get their date as ISO text rather than a QDate. With payments, they are the
        // only types written without StrikeFlag.
        const bool receipt = qstrcmp(doc.table, "tabReceive") == 0;
        // The first five columns always pair with the five fixed values: id, number, date, amount
        // and WholeNo.
        QString sql = S("INSERT INTO %1 (%2, WholeNo").arg(S(doc.table), S(doc.columns));
        QVariantList values{id, number, receipt ? QVariant(day.toString(Qt::ISODate)) : day,
                            amount(money), wholeNo};
        // Unaudited types leave AuditFlag out of the insert entirely rather than writing 0.
        if (doc.audited) {
            sql += S(", AuditFlag");
            values << 1;
        }
        // Only the seven other types can be stored as reversed; a strike passed for a receipt or a
        // payment is dropped.
        const bool strikes = !receipt && qstrcmp(doc.table, "tabPay") != 0;
        if (strikes) {
            sql += S(", StrikeFlag");
            values << strike;
        }
        // WinFlag and SaleFlag take a literal 0 written after the placeholders, not a bound value.
        if (qstrcmp(doc.table, "tabComeIn") == 0)
            sql += S(", WinFlag");
        if (qstrcmp(doc.table, "tabSales") == 0)
            sql += S(", SaleFlag");
        sql += S(") VALUES (?, ?, ?, ?, ?");
        // Adds one placeholder per optional value. A sale has AuditFlag and StrikeFlag, so 7
        // values get 7 placeholders, and the literal 0 for SaleFlag makes 8 values for 8 columns.
        for (int i = 5; i < values.size(); ++i)
            sql += S(", ?");
        if (qstrcmp(doc.table, "tabComeIn") == 0 || qstrcmp(doc.table, "tabSales") == 0)
            sql += S(", 0");
        QVERIFY(run(dm, sql + S(")"), values));
    }
    // The nine documents, one a day from March 1, serials 101 on.
    void everyType() {
        // Doc i gets id 500+i, number D-i, March 1+i, amount 10 and serial 101+i, so March 1 to 9
        // hold one type each and sum to 90.
        for (int i = 0; i < 9; ++i)
            add(Docs[i], 500 + i, S("D-%1").arg(i), QDate(2024, 3, 1 + i), "10", 101 + i);
    }

    // Returns null when openLedger yields no window. The period is set before an explicit reload,
    // so the rows reflect these dates.
    TFrmDealHistory* open(const QStringList& rights, const QDate& from, const QDate& to) {
        auto* history = openLedger<TFrmDealHistory>("dxBarDealHistoryClick", rights);
        if (!history)
            return nullptr;
        history->dtpFrom->setDate(from);
        history->dtpTo->setDate(to);
        history->LoadHistory();
        return history;
    }
    // Reads one field for every row in display order, so a whole column can be compared in one
    // QCOMPARE.
    static QStringList column(const LedgerWindow& ledger, const char* field) {
        QStringList texts;
        for (int row = 0; row < ledger.rowCount(); ++row)
            texts << ledger.cellText(row, field);
        return texts;
    }

private slots:
    void listsThePeriodByTypeAndMarksReversals() {
        everyType();
        // A reversed sale of 1000 on March 10 becomes the tenth March row. The April sale falls
        // outside the period.
        add(Docs[5], 600, S("XS-R"), QDate(2024, 3, 10), "1000", 110, 1);
        add(Docs[5], 601, S("XS-APRIL"), QDate(2024, 4, 1), "5", 111);
        auto* history = open({S("530")}, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(history);
        QCOMPARE(history->windowTitle(), S("经营历程"));
        QStringList types;
        for (const Doc& doc : Docs)
            types << S(doc.type);
        // Nine types in Docs order, then the reversed sale, dated last.
        QCOMPARE(column(*history, "BillType"), types + QStringList{S("销售开单")});
        QCOMPARE(history->cellText(0, "RowDate"), S("2024-03-01"));
        // The reversed bill: marked, red, out of the money sum but counted.
        QCOMPARE(history->cellText(9, "Mark"), S("★"));
        QVERIFY(red(*history, 9, "BillNo"));
        QVERIFY(!red(*history, 8, "BillNo"));
        // The reversed row still counts, giving 10 rows. The sum is 9 × 10 = 90, because its 1000
        // is left out.
        QCOMPARE(footer(*history, "RowDate"), S("记录数：10"));
        QCOMPARE(footer(*history, "Amount"), S("￥90.00"));

        // Another type takes effect with the next recalculation.
        history->pedtType->setCurrentText(S("销售开单"));
        QCOMPARE(history->rowCount(), 10);
        history->button(S("tbRefresh"))->click();
        // Only the two sales remain. The sum is 10 because XS-R is reversed.
        QCOMPARE(column(*history, "BillNo"), (QStringList{S("D-5"), S("XS-R")}));
        QCOMPARE(footer(*history, "Amount"), S("￥10.00"));
    }

    // The person column names the person: a document saved without one
    // ("-1") shows nothing, an ID without a staff row shows as it was
    // saved (an account's own name).
    void personColumnNamesThePerson_data() {
        // Each row gives a Docs index, the ManID written to the document, and the expected Man
        // cell.
        QTest::addColumn<int>("doc");
        QTest::addColumn<QVariant>("man");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sale without a salesman") << 5 << QVariant(S("-1")) << QString();
        QTest::newRow("production bill without a worker") << 7 << QVariant(S("-1")) << QString();
        QTest::newRow("receipt without a person") << 6 << QVariant(S("-1")) << QString();
        // An invalid QVariant is written as a NULL string, not as "-1".
        QTest::newRow("purchase with none at all") << 1 << QVariant() << QString();
        QTest::newRow("sale by a staff member") << 5 << QVariant(S("M01")) << S("王五");
        QTest::newRow("payment by an account") << 2 << QVariant(S("admin")) << S("admin");
    }
    void personColumnNamesThePerson() {
        QFETCH(int, doc);
        QFETCH(QVariant, man);
        QFETCH(QString, shown);
        // M01 exists in every data row, so only the staff-member sale can resolve to a name.
        QVERIFY(run(dm, S("INSERT INTO tabMan (ManID, ManName) VALUES ('M01', '王五')")));
        add(Docs[doc], 700, S("D-MAN"), QDate(2024, 3, 5), "10", 201);
        // The key column is the first one named in Docs, for example SaleID for sales, matching id
        // 700 from add.
        const QString key = S(Docs[doc].columns).section(QLatin1Char(','), 0, 0);
        QVERIFY(run(dm, S("UPDATE %1 SET ManID = ? WHERE %2 = 700").arg(S(Docs[doc].table), key),
                    {man.isValid() ? man : QVariant(QMetaType(QMetaType::QString))}));
        auto* history = open({S("530")}, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(history);
        // One document was added, so exactly one row is expected.
        QCOMPARE(history->rowCount(), 1);
        QCOMPARE(history->cellText(0, "Man"), shown);
    }

    // Rights by type, the cash sale's second right, and the window each
    // type opens with its document.
    void rowsOpenTheirDocuments_data() {
        // Each row gives a Docs index, the SaleFlag written to every sale, the rights granted
        // besides 530, and the window class expected to open.
        QTest::addColumn<int>("doc");
        QTest::addColumn<int>("saleFlag");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("window"); // empty: refused
        const QStringList none;
        QTest::newRow("purchase order") << 0 << 0 << QStringList{S("401")} << S("TfrmInOrderBill");
        QTest::newRow("goods receipt") << 1 << 0 << QStringList{S("402")} << S("TfrmComeInBill");
        QTest::newRow("payment") << 2 << 0 << QStringList{S("403")} << S("TfrmPayWin");
        QTest::newRow("purchase return")
            << 3 << 0 << QStringList{S("404")} << S("TfrmComeInBackBill");
        QTest::newRow("sales order") << 4 << 0 << QStringList{S("405")} << S("TfrmOutOrderBill");
        QTest::newRow("sales bill") << 5 << 0 << QStringList{S("406")} << S("TfrmSaleBill");
        QTest::newRow("sales bill without 406") << 5 << 0 << QStringList{S("418")} << QString();
        QTest::newRow("cash sale")
            << 5 << 1 << QStringList{S("406"), S("418")} << S("TfrmCurSaleBill");
        QTest::newRow("cash sale without 418") << 5 << 1 << QStringList{S("406")} << QString();
        QTest::newRow("receipt") << 6 << 0 << QStringList{S("407")} << S("TfrmReceive");
        QTest::newRow("production") << 7 << 0 << QStringList{S("801")} << S("TFrmProduce");
        QTest::newRow("sales return") << 8 << 0 << QStringList{S("408")} << S("TfrmSaleBackBill");
        QTest::newRow("production without 801") << 7 << 0 << none << QString();
    }
    void rowsOpenTheirDocuments() {
        QFETCH(int, doc);
        QFETCH(int, saleFlag);
        QFETCH(QStringList, rights);
        QFETCH(QString, window);
        everyType();
        // everyType inserts a single sale, so this flag only decides whether that one row is a
        // cash sale.
        QVERIFY(run(dm, S("UPDATE tabSales SET SaleFlag = ?"), {saleFlag}));
        // 530 is always granted so the history itself opens; the rows vary only the document
        // rights.
        auto* history = open(rights + QStringList{S("530")}, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(history);
        QVERIFY(focus(*history, "BillType", S(Docs[doc].type)));
        history->button(S("tbLocate"))->click();
        if (window.isEmpty()) {
            QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
            // The main window still has a single child, so no document window opened.
            QCOMPARE(main->Children().count(), 1);
            return;
        }
        // On failure, every prompt shown is printed to explain why the window did not open.
        QVERIFY2(main->remembered(window.toLatin1().constData()),
                 qPrintable(prompt->texts().join(S("|"))));
    }

    void oneRowOpensNothingAndALostPaymentNeither() {
        add(Docs[5], 500, S("XS-1"), QDate(2024, 3, 2), "10", 101);
        auto* history = open({S("530"), S("406"), S("403")}, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(focus(*history, "BillNo", S("XS-1")));
        // With a single row listed, locating opens no sale window even though 406 is held.
        history->tbLocateClick();
        QVERIFY(!main->remembered("TfrmSaleBill"));

        // A payment the history still lists that tabPay no longer holds.
        add(Docs[2], 501, S("FK-1"), QDate(2024, 3, 3), "10", 102);
        // Reloading before the delete keeps FK-1 listed after tabPay loses it. Locating it must
        // open nothing and show no prompt.
        history->LoadHistory();
        QVERIFY(run(dm, S("DELETE FROM tabPay")));
        QVERIFY(focus(*history, "BillNo", S("FK-1")));
        history->tbLocateClick();
        QVERIFY(!main->remembered("TfrmPayWin"));
        QVERIFY(prompt->texts().isEmpty());
    }

    // A receipt and a payment as their windows save them (never audited)
    // are listed, and open in their windows showing the saved number.
    void savedReceiptAndPaymentOpen() {
        // Everything is dated today, and the history is later filtered to today alone.
        const QDate today = QDate::currentDate();
        QVERIFY(
            run(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('M01', '0', '张三')")));
        // The receipt settles this sale: client 21, 300 owed, plus its matching stock row.
        QVERIFY(run(dm,
                    S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, FinFlag, "
                      "StrikeFlag, WholeNo, SaleFlag, PlaceID) VALUES (1, 'XS-A', ?, 21, 300, 0, "
                      "0, 1, 0, 1)"),
                    {today}));
        QVERIFY(run(dm,
                    S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, SNumber, TotMoney, "
                      "WinFlag, WholeNo, BillNo) VALUES (1, 1, 31, ?, -1, -300, 1, 1, 'XS-A')"),
                    {today}));
        // This purchase is what the payment of 400 to party 11 settles.
        QVERIFY(purchase(dm, 2, S("JH-A"), today.toString(Qt::ISODate), 11, "400", 2));
        QVERIFY(run(dm, S("UPDATE tabComeIn SET PayDate = InDate, FinFlag = 0")));
        showMainWindow();
        // 530 opens the history, 403 the payment window and 407 the receipt window.
        main->PowerList = {S("530"), S("403"), S("407")};
        QString receiptNo;
        {
            auto* r = qobject_cast<TfrmReceive*>(main->OpenHandler(S("ntAcceptClick")));
            QVERIFY(r);
            r->NewBillForClient(S("21"));
            r->findChild<QLineEdit*>(S("CurreyEdt"))->setText(S("300"));
            // Spreads the 300 entered over what client 21 owes, before saving.
            r->DistributeByAmount();
            QVERIFY2(r->Save(), qPrintable(prompt->texts().join(S("|"))));
            receiptNo = r->findChild<QLineEdit*>(S("edtNo"))->text();
            r->close();
        }
        QString paymentNo;
        {
            auto* p = qobject_cast<TfrmPayWin*>(main->OpenHandler(S("ntPayClick")));
            QVERIFY(p);
            p->NewBillForClient(S("11"));
            p->CurreyEdt->setText(S("400"));
            p->tbPayItClick();
            QVERIFY2(p->Save(), qPrintable(prompt->texts().join(S("|"))));
            paymentNo = p->edtNo->text();
            p->close();
        }
        // Waits until both closed windows drop out of the remembered list, so the windows found
        // later are the ones locate opens.
        QTRY_VERIFY(!main->remembered("TfrmReceive") && !main->remembered("TfrmPayWin"));
        main->OpenHandler(S("dxBarDealHistoryClick"));
        auto* history = main->Get<TFrmDealHistory>();
        QVERIFY(history);
        history->dtpFrom->setDate(today);
        history->dtpTo->setDate(today);
        history->LoadHistory();
        // The receipt is listed before the payment. The sum is 300 + 400 = 700.
        QCOMPARE(column(*history, "BillNo"), (QStringList{receiptNo, paymentNo}));
        QCOMPARE(footer(*history, "Amount"), S("￥700.00"));
        QVERIFY(focus(*history, "BillNo", receiptNo));
        history->tbLocateClick();
        auto* r = main->Get<TfrmReceive>();
        QVERIFY(r);
        QCOMPARE(r->findChild<QLineEdit*>(S("edtNo"))->text(), receiptNo);
        QVERIFY(focus(*history, "BillNo", paymentNo));
        history->tbLocateClick();
        auto* p = main->Get<TfrmPayWin>();
        QVERIFY(p);
        QCOMPARE(p->edtNo->text(), paymentNo);
    }

    // 10,050 documents: a month older than the newest 10,000 lists its own.
    void anOldMonthBeyondTheNewestTenThousand() {
        // A recursive CTE inserts rows i = 1..n. The parameters are n, the id offset, the number
        // offset, the date and the serial offset.
        const QString many = S(
            "INSERT INTO tabSales (SaleID, SaleNO, SaleTime, RecNum, WholeNo, AuditFlag, "
            "StrikeFlag, SaleFlag) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < ?) SELECT i + ?, 'XS-' || CAST(i + ? AS VARCHAR(20)), ?, 1, i + ?, 1, 0, 0 "
            "FROM n");
        // 50 January sales, XS-1 to XS-50; then 10,000 February sales, XS-51 to XS-10050.
        QVERIFY(run(dm, many, {50, 0, 0, QDate(2024, 1, 15), 0}));
        QVERIFY(run(dm, many, {10000, 50, 50, QDate(2024, 2, 15), 50}));
        auto* history = open({S("530")}, QDate(2024, 1, 1), QDate(2024, 1, 31));
        QCOMPARE(footer(*history, "RowDate"), S("记录数：50"));
        QCOMPARE(history->cellText(0, "BillNo"), S("XS-1"));
        // Widening to February matches 10,050 rows. The newest 10,000 are exactly the February
        // ones, so XS-51 comes first.
        history->dtpTo->setDate(QDate(2024, 2, 29));
        history->LoadHistory();
        // The newest 10,000 of the two months, oldest first.
        QCOMPARE(footer(*history, "RowDate"), S("记录数：10000"));
        QCOMPARE(history->cellText(0, "BillNo"), S("XS-51"));
    }

    // Printed, the window's title heads every page above the period; the
    // export holds the rows as listed, the reversed one marked.
    void printedAndExported() {
        // 80 sales, XS-000 to XS-079, are spread over days 1 to 28; only XS-000 is reversed. This
        // is enough rows for at least two printed pages.
        for (int i = 0; i < 80; ++i)
            add(Docs[5], 500 + i, S("XS-%1").arg(i, 3, 10, QLatin1Char('0')),
                QDate(2024, 3, 1 + i % 28), "10", 101 + i, i == 0 ? 1 : 0);
        auto* history = open({S("530")}, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QVERIFY(history);
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("history.pdf"));
        QVERIFY(history->SavePdf(pdf));
        QStringList pages;
        // pdfText separates pages with form feeds; blank pieces are skipped.
        for (const QString& page : pdfText(pdf).split(QLatin1Char('\f')))
            if (!page.trimmed().isEmpty())
                pages << page;
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        for (const QString& page : pages)
            QVERIFY2(page.contains(S("经营历程")), qPrintable(page.left(200)));
        QVERIFY2(pages.first().contains(S("起始日期:2024-03-01终止日期:2024-03-31")),
                 qPrintable(pages.first().left(300)));
        // The title must come before the period line on the first page.
        QVERIFY(pages.first().indexOf(S("经营历程")) < pages.first().indexOf(S("起始日期")));

        const QString file = folder.filePath(S("history.xlsx"));
        QString offered;
        // The interceptor answers the save dialog with this file and records the name the window
        // offered.
        ModalRunner::setInterceptor(chooseFileAs(file, &offered));
        history->tbSaveToXlsClick();
        // Cleared so that no later dialog is answered with this file.
        ModalRunner::setInterceptor({});
        QVERIFY2(offered.contains(S("经营历程2024-03-01到2024-03-31")), qPrintable(offered));
        const QJsonArray rows = ReadWorkbookRows(file);
        // One header row plus 80 data rows. Column 1 holds the number, column 5 the amount and
        // column 6 the mark.
        QVERIFY(rows.size() >= 81);
        QCOMPARE(rows.at(0).toArray().at(1).toString(), S("单据编号"));
        QCOMPARE(rows.at(1).toArray().at(1).toString(), S("XS-000"));
        QCOMPARE(rows.at(1).toArray().at(6).toString(), S("★"));
        QCOMPARE(rows.at(80).toArray().at(5).toDouble(), 10.0);
    }

    // A failing statement leaves the history empty and its line in Bak.Txt,
    // with nothing said on screen.
    void failingStatementLeavesTheHistoryEmpty() {
        everyType();
        auto* history = open({S("530")}, QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(history->rowCount(), 9);
        QString view;
        // Keeps the view's own creation statement for this backend, so it can be restored after
        // the drop.
        for (const QString& statement : AccountSetSchema::statements(dm.acnDB.backend()))
            if (statement.contains(S("CREATE VIEW DealHistory")))
                view = statement;
        QVERIFY(!view.isEmpty());
        // The old log is removed so only this failure's line can match.
        QFile::remove(TdmPublic::errorLogPath());
        // Dropping the view makes the next load fail. The view is recreated before rowCount is
        // read, which shows that the failed load left the grid empty.
        QVERIFY(run(dm, S("DROP VIEW DealHistory")));
        history->LoadHistory();
        QVERIFY(run(dm, view));
        QCOMPARE(history->rowCount(), 0);
        QFile log(TdmPublic::errorLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(S("FROM DealHistory WHERE")));
        QVERIFY(prompt->texts().isEmpty());
        // The same window loads normally again once the view exists, listing the 9 rows.
        history->LoadHistory();
        QCOMPARE(history->rowCount(), 9);
    }

    // The box of the rights dialog grants 530; the home-page link then opens it.
    void rightsBoxAndHomePageLink() {
        TFrmUserSetup_Detail detail(QString{});
        QCheckBox* box = detail.box(5, 530);
        QVERIFY(box && !box->isHidden());
        box->setChecked(true);
        detail.btnOk->click();
        // Rights come back as a comma-terminated list.
        QCOMPARE(detail.rights(), S("530,"));
        showMainWindow();
        main->PowerList = {S("530")};
        // Running menu code 530 with that right held opens the history without any prompt.
        main->ExecMenuByCode(S("530"));
        QVERIFY(main->Get<TFrmDealHistory>());
        QVERIFY(prompt->texts().isEmpty());
    }
};

SALES_DB_TEST_MAIN(TestDealHistory)
#include "tst_dealhistory.moc"
