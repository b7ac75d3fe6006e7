// The advance ledger on both backends: opening row, running balance, the
// columns by sign, footers, colours, the kinds, the filter dialog, drill-down
// into the documents the remarks name, export and print.

#include "core/reports/QryCont.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/PayWin.h"
#include "finance/RemainBill.h"
#include "finance/RemainDatil.h"
#include "reports/LedgerCase.h"
#include "sales/SaleBack.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

using FinanceFixture::child;
using TestRows::S;
using TestRows::scalar;

// Each slot starts from the rows resetRows leaves, adds its own tabRemain movements through
// movement(), and builds a fresh TfrmRemainDatil or takes one from the main window; LedgerCase
// supplies the cell, footer, colour and focus checks used throughout.
class TestRemainDatil : public LedgerCase {
    Q_OBJECT

    const QDate March1{2024, 3, 1};
    const QDate March5{2024, 3, 5};
    // The end date of every month-long range here; the panel text in customersMovementsAndBalances
    // expects it as 2024-03-31.
    const QDate March31{2024, 3, 31};

    // Writes one tabRemain row with WinFlag 0, so the day must be ISO text or an invalid QDate is
    // bound. A positive amount raises the party's balance and a negative one lowers it, and that
    // sign is what picks the 收入 or 支出 column in the tests below.
    void movement(int party, const char* day, const QString& remark, const char* amount,
                  int wholeNo) {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, "
                             "WholeNo) VALUES (?, ?, ?, ?, 0, ?)"),
                           {party, QDate::fromString(S(day), Qt::ISODate), remark,
                            ReportFixture::amount(amount), wholeNo}));
    }
    // Customer 10: an advance of 500 on the 3rd, a receipt using 200 of it on
    // the 10th. Customer 12: a return refunding 20 onto the balance on the
    // 12th. Supplier 11: a prepayment that no customer list shows.
    void movements() {
        // Customer 10 nets 300 over March: 500 in, then 200 out.
        movement(10, "2024-03-03", S("预收款录入单[JYK-240303-0001]"), "500", 5);
        movement(10, "2024-03-10", S("收款单[SK-20240310-0001]减少"), "-200", 6);
        movement(12, "2024-03-12", S("销售退货单[XT-1]支出"), "20", 7);
        // This row belongs to a supplier, so it must stay out of every customer ledger and
        // opening; it is the one movement the supplier ledgers list in March.
        movement(11, "2024-03-04", S("结余款录入单[JYK-240304-0002]"), "300", 8);
    }
    // Falls back to a default Money when the text does not parse, so a bad literal compares as
    // that default instead of failing here.
    static Money m(const char* text) { return Money::parse(S(text)).value_or(Money()); }

public:
    TestRemainDatil() = default;

protected:
    // The finance windows are registered after the base set-up so the main window's menu handlers
    // can build the ledger, bill and payment windows the slots open.
    void prepareAccountSet() override {
        LedgerCase::prepareAccountSet();
        RegisterFinanceWindows();
    }
    // Clears the finance tables and the listed ones, then adds party 13 with CSFlag 1; the
    // supplier ledgers below list it, so the tests see two suppliers, 11 and 13.
    void resetRows() override {
        FinanceFixture::resetTables(dm);
        QVERIFY(TestRows::clearTables(
            dm, {"tabSaleBack", "tabPay", "tabPaySub", "tabReceive", "tabComeIn"}));
        // The odd name is bound as a parameter, not spliced into the SQL text.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                             "classID, AccountRec) VALUES (13, 'S13', ?, 1, 1, 0, 0)"),
                           {ReportFixture::OddName}));
    }

private slots:
    // The example rows over the month and from the 5th: the opening takes
    // what came before, and each movement goes under the column of its sign.
    void customersMovementsAndBalances_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<qint64>>("parties");
        QTest::addColumn<QStringList>("remarks");
        QTest::addColumn<QStringList>("incomes");
        QTest::addColumn<QStringList>("expenses");
        QTest::addColumn<QStringList>("balances");
        QTest::addColumn<QString>("incomeFooter");
        QTest::addColumn<QString>("expenseFooter");
        // The opening row's remark, the same in every row of data below.
        const QString opening = S("『起初余额』");
        // From the 1st nothing precedes, so the opening is 0 and the balance runs 0, 500, 300.
        QTest::newRow("customer 10 from the 1st")
            << March1 << QList<qint64>{10}
            << QStringList{opening, S("预收款录入单[JYK-240303-0001]"),
                           S("收款单[SK-20240310-0001]减少")}
            << QStringList{S("0"), S("500"), QString()} << QStringList{S("0"), QString(), S("200")}
            << QStringList{S("0"), S("500"), S("300")} << S("￥500.00") << S("￥200.00");
        // From the 5th the advance of the 3rd falls before the start: the opening is 500, only the
        // receipt shows, and the income footer is ￥0.00 since the one movement left is an expense.
        QTest::newRow("customer 10 from the 5th")
            << March5 << QList<qint64>{10}
            << QStringList{opening, S("收款单[SK-20240310-0001]减少")}
            << QStringList{S("0"), QString()} << QStringList{S("0"), S("200")}
            << QStringList{S("500"), S("300")} << S("￥0.00") << S("￥200.00");
        // A return's refund raises the balance: under 收入 though its remark says 支出.
        QTest::newRow("every customer")
            << March1 << QList<qint64>{}
            << QStringList{opening, S("预收款录入单[JYK-240303-0001]"),
                           S("收款单[SK-20240310-0001]减少"), S("销售退货单[XT-1]支出")}
            << QStringList{S("0"), S("500"), QString(), S("20")}
            << QStringList{S("0"), QString(), S("200"), QString()}
            << QStringList{S("0"), S("500"), S("300"), S("320")} << S("￥520.00") << S("￥200.00");
    }
    // Each row of data runs against the example movements only; the kind is set to 0 and passed as
    // 0 again to ShowClient.
    void customersMovementsAndBalances() {
        QFETCH(QDate, from);
        QFETCH(QList<qint64>, parties);
        QFETCH(QStringList, remarks);
        QFETCH(QStringList, incomes);
        QFETCH(QStringList, expenses);
        QFETCH(QStringList, balances);
        QFETCH(QString, incomeFooter);
        QFETCH(QString, expenseFooter);
        movements();
        TfrmRemainDatil ledger;
        ledger.SetKind(0);
        // With no party chosen the name list is empty too, and the opening row is labelled 全部客户
        // instead.
        const QStringList names = parties.isEmpty() ? QStringList() : QStringList{S("华东商贸")};
        ledger.ShowClient(parties, names, from, March31, 0);
        QCOMPARE(ledger.rowCount(), remarks.size());
        // A null cell reads as an empty string, so a blank column compares equal to QString() in
        // the data; any figure is formatted with toString(0).
        auto shown = [&](int row, const char* field) {
            return isNull(ledger, row, field) ? QString() : figure(ledger, row, field).toString(0);
        };
        for (int row = 0; row < remarks.size(); ++row) {
            // Seq counts from 0 on the opening row, so the last movement's number is
            // remarks.size() − 1.
            QCOMPARE(ledger.cellText(row, "Seq"), QString::number(row));
            QCOMPARE(ledger.cellText(row, "Summary"), remarks[row]);
            QCOMPARE(shown(row, "Income"), incomes[row]);
            QCOMPARE(shown(row, "Expense"), expenses[row]);
            QCOMPARE(figure(ledger, row, "Balance"), m(balances[row].toLatin1().constData()));
        }
        // The opening row is dated with the start of the range, not with any movement's day.
        QCOMPARE(ledger.cellText(0, "RowDate"), from.toString(S("yyyy-MM-dd")));
        QCOMPARE(ledger.cellText(0, "ClientName"),
                 parties.isEmpty() ? S("全部客户") : S("华东商贸"));
        // In all three rows of data, row 1 is customer 10's advance or receipt, so it always
        // carries that customer's name.
        QCOMPARE(ledger.cellText(1, "ClientName"), S("华东商贸"));
        // The count includes the opening row: 3 items for customer 10 from the 1st.
        QCOMPARE(footer(ledger, "Seq"), S("合计: %1 项").arg(remarks.size()));
        QCOMPARE(footer(ledger, "Income"), incomeFooter);
        QCOMPARE(footer(ledger, "Expense"), expenseFooter);
        // What came in less what went out is what the balance moved.
        const Money in = Money::parse(QString(incomeFooter).remove(S("￥")).remove(S(","))).value();
        const Money out =
            Money::parse(QString(expenseFooter).remove(S("￥")).remove(S(","))).value();
        // For every customer: 520 − 200 = 320 − 0, the last balance less the opening.
        QCOMPARE(in - out,
                 figure(ledger, ledger.rowCount() - 1, "Balance") - figure(ledger, 0, "Balance"));
        // The panel's first line names the chosen party or the whole kind, the second the range as
        // given.
        QCOMPARE(ledger.panel()->line(0),
                 parties.isEmpty() ? S("所选客户：(全部客户)") : S("所选客户：华东商贸"));
        QCOMPARE(ledger.panel()->line(1),
                 S("所选时间范围：从 [") + from.toString(S("yyyy-MM-dd")) + S("] 到 [2024-03-31]"));
    }

    // The opening takes whole months before the start's month and the days
    // of that month before the start, of the kind's parties only.
    void openingAcrossMonths_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<qint64>>("parties");
        QTest::addColumn<QString>("opening");
        // Party 10 here has +40 on 1-15, +500 on 3-03, −200 on 3-10, +50 on 4-01 and −5 on 4-03;
        // before December nothing has happened.
        QTest::newRow("before anything") << QDate(2023, 12, 1) << QList<qint64>{10} << "0";
        // Only January's 40 precedes 1 March.
        QTest::newRow("first of a month") << March1 << QList<qint64>{10} << "40";
        // 40 + 500 = 540, since the 3rd is before the 5th.
        QTest::newRow("inside the month") << March5 << QList<qint64>{10} << "540";
        // 40 + 500 − 200 = 340: all of March counts, nothing of April.
        QTest::newRow("next month's first") << QDate(2024, 4, 1) << QList<qint64>{10} << "340";
        // 340 + 50 = 390 with 1 April's advance.
        QTest::newRow("a day into it") << QDate(2024, 4, 2) << QList<qint64>{10} << "390";
        // The −5 booked on the start day itself stays out: still 390.
        QTest::newRow("the start day itself is out")
            << QDate(2024, 4, 3) << QList<qint64>{10} << "390";
        // 390 − 5 = 385 once every movement precedes the start.
        QTest::newRow("after everything") << QDate(2024, 6, 1) << QList<qint64>{10} << "385";
        // 390 for party 10 plus party 12's refund of 20 gives 410; supplier 11's 300 and 70 are
        // left out.
        QTest::newRow("every customer") << QDate(2024, 4, 2) << QList<qint64>{} << "410";
    }
    void openingAcrossMonths() {
        QFETCH(QDate, from);
        QFETCH(QList<qint64>, parties);
        QFETCH(QString, opening);
        movements();
        movement(10, "2024-01-15", S("预收款录入单[JYK-240115-0001]"), "40", 1);
        movement(10, "2024-04-01", S("预收款录入单[JYK-240401-0001]"), "50", 9);
        movement(10, "2024-04-03", S("收款单[SK-20240403-0001]减少"), "-5", 10);
        movement(11, "2024-01-20", S("结余款录入单[JYK-240120-0002]"), "70", 11);
        TfrmRemainDatil ledger;
        ledger.SetKind(0);
        // The end is a month after the start; only the opening row is checked, so the end does not
        // change what is compared.
        ledger.ShowClient(parties, {}, from, from.addMonths(1), 0);
        QCOMPARE(ledger.cellText(0, "Summary"), S("『起初余额』"));
        QCOMPARE(figure(ledger, 0, "Balance"), m(opening.toLatin1().constData()));
    }

    void suppliersAreTheirOwnKind() {
        movements();
        // Supplier 13's 40 in February is the whole opening of the supplier ledger from 1 March.
        movement(13, "2024-02-01", S("采购退货单[JT-1]收入"), "40", 9);
        // The −90 takes 13's own balance to −50 and the all-supplier running balance from 340 to
        // 250.
        movement(13, "2024-03-20", S("付款单[FK20240320-0001]减少"), "-90", 10);
        TfrmRemainDatil ledger;
        ledger.SetKind(1);
        QCOMPARE(ledger.windowTitle(), S("预付款明细账"));
        // The string overload: an empty party text chooses every supplier, and the dates are given
        // as ISO text.
        ledger.ShowClient(QString(), QString(), S("2024-03-01"), S("2024-03-31"), 1);
        QCOMPARE(ledger.windowTitle(), S("预付款明细账"));
        // Opening, 11's 300 on the 4th and 13's −90 on the 20th; customers 10 and 12 stay out.
        QCOMPARE(ledger.rowCount(), 3);
        QCOMPARE(ledger.cellText(0, "ClientName"), S("全部供应商"));
        QCOMPARE(figure(ledger, 0, "Balance"), m("40"));
        QCOMPARE(ledger.cellText(1, "ClientName"), S("北方供应"));
        QCOMPARE(ledger.cellText(2, "ClientName"), ReportFixture::OddName);
        QCOMPARE(figure(ledger, 2, "Balance"), m("250"));
        QCOMPARE(ledger.panel()->line(0), S("所选供应商：(全部供应商)"));
        // The header keeps a trailing space after the title when no party is chosen.
        QCOMPARE(ledger.PageHeader(), S("预付款明细账 "));

        // A name with quotes, "--" and "%" is a bound value like any other.
        ledger.ShowClient({13}, {ReportFixture::OddName}, March1, March31, 1);
        // Only party 13 now: its opening of 40 and its −90.
        QCOMPARE(ledger.rowCount(), 2);
        QCOMPARE(ledger.cellText(0, "ClientName"), ReportFixture::OddName);
        QCOMPARE(ledger.panel()->line(0), S("所选供应商：") + ReportFixture::OddName);
        QCOMPARE(figure(ledger, 1, "Balance"), m("-50"));
    }

    // Customer 10 runs −100 before March, −130 after the 2nd and 70 after the 3rd; each red check
    // follows the sign of that row's figures.
    void negativeFiguresAreRed() {
        movement(10, "2024-02-01", S("收款单[SK-1]减少"), "-100", 1);
        // A negative advance is booked as an outflow even though its remark names an advance.
        movement(10, "2024-03-02", S("预收款录入单[JYK-2]"), "-30", 2);
        movement(10, "2024-03-03", S("预收款录入单[JYK-3]"), "200", 3);
        TfrmRemainDatil ledger;
        // There is no SetKind call here; the kind comes only from ShowClient's last argument.
        ledger.ShowClient({10}, {S("华东商贸")}, March1, March31, 0);
        QCOMPARE(ledger.rowCount(), 3);
        // The opening of −100: its row and balance red.
        QVERIFY(red(ledger, 0, "Summary"));
        QVERIFY(red(ledger, 0, "Balance"));
        // An advance taken back (−30) goes under 支出 as 30, its row red.
        QCOMPARE(figure(ledger, 1, "Expense"), m("30"));
        QVERIFY(isNull(ledger, 1, "Income"));
        QVERIFY(red(ledger, 1, "Expense"));
        QVERIFY(red(ledger, 1, "Balance"));
        // +200 brings the balance to 70: black again.
        QVERIFY(!red(ledger, 2, "Summary"));
        QVERIFY(!red(ledger, 2, "Balance"));
        QCOMPARE(figure(ledger, 2, "Balance"), m("70"));
    }

    void menuOpensOnePerKindEmptyUntilReloaded() {
        movements();
        showMainWindow();
        main->PowerList = {S("524")};
        auto* customers = qobject_cast<TfrmRemainDatil*>(main->ntRemainSubClick(0));
        QVERIFY(customers);
        QCOMPARE(customers->windowTitle(), S("预收款明细账"));
        // A window opened from the menu shows no rows until it is asked to load.
        QCOMPARE(customers->rowCount(), 0);
        auto* suppliers = qobject_cast<TfrmRemainDatil*>(main->ntRemainSubClick(1));
        QVERIFY(suppliers && suppliers != customers);
        QCOMPARE(suppliers->windowTitle(), S("预付款明细账"));
        // Asking again for kind 0 hands back the same window, not a new one.
        QCOMPARE(main->ntRemainSubClick(0), customers);
        // Before a range is chosen nobody is chosen: one opening row of 0.
        customers->LoadLedger();
        QCOMPARE(customers->rowCount(), 1);
        QCOMPARE(figure(*customers, 0, "Balance"), Money());
        // The expected date is built from today, so the check holds on whatever day the test runs.
        const QDate today = QDate::currentDate();
        QCOMPARE(customers->cellText(0, "RowDate"),
                 QDate(today.year(), today.month(), 1).toString(S("yyyy-MM-dd")));
        QCOMPARE(footer(*customers, "Seq"), S("合计: 1 项"));
    }

    // The filter dialog's supplier or client page; an unticked party box
    // lists the whole kind.
    void rangeComesFromTheFilterDialog_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<int>("rows");
        // Customers come on page 1 of the filter and give four rows: opening, 10's two movements
        // and 12's refund.
        QTest::newRow("customers") << 0 << 1 << S("全部客户") << 4;
        // Suppliers come on page 0 and give two rows: opening and 11's 300; 13 has no movements in
        // this test.
        QTest::newRow("suppliers") << 1 << 0 << S("全部供应商") << 2;
    }
    void rangeComesFromTheFilterDialog() {
        QFETCH(int, kind);
        QFETCH(int, page);
        QFETCH(QString, opening);
        QFETCH(int, rows);
        movements();
        TfrmRemainDatil ledger;
        ledger.SetKind(kind);
        int shownPage = -1;
        // The script runs once when the dialog shows modally; it records the page and accepts the
        // dialog with the whole of March.
        ModalScript script({[&](QDialog& dialog) {
            auto& filter = as<TfrmQryCont>(dialog);
            shownPage = filter.page();
            filter.dpO_prior->setDate(March1);
            filter.dpO_Next->setDate(March31);
            filter.btnO_YesClick();
        }});
        // After the dialog is accepted, the range must be stored on the ledger and the rows
        // loaded, as the checks below require.
        ledger.ChooseRange();
        QCOMPARE(script.shown(), 1);
        QCOMPARE(shownPage, page);
        QCOMPARE(ledger.from(), March1);
        QCOMPARE(ledger.to(), March31);
        QCOMPARE(ledger.rowCount(), rows);
        QCOMPARE(ledger.cellText(0, "ClientName"), opening);
    }

    // Each remark the bills write opens its document; a remark without a
    // number opens nothing.
    void rowsOpenTheirDocuments() {
        showMainWindow();
        main->PowerList = {S("524")};
        {
            // The advance window saves a 500 advance for 华东商贸 on the 3rd, which puts a row into
            // the ledger under its own number.
            auto advance = shown<TFrmRemain>(760, 320);
            advance->findChild<QDateEdit*>(S("edtDate"))->setDate(QDate(2024, 3, 3));
            auto* parties = child<QComboBox>(*advance, "edtCName");
            parties->setCurrentIndex(parties->findText(S("华东商贸")));
            child<QLineEdit>(*advance, "edtCurrency")->setText(S("500"));
            QVERIFY(advance->Save());
        }
        {
            // Likewise a 300 prepayment for 北方供应 on the 4th.
            auto prepayment = shown<TFrmpayRemain>(760, 320);
            prepayment->findChild<QDateEdit*>(S("edtDate"))->setDate(QDate(2024, 3, 4));
            auto* parties = child<QComboBox>(*prepayment, "edtCName");
            parties->setCurrentIndex(parties->findText(S("北方供应")));
            child<QLineEdit>(*prepayment, "edtCurrency")->setText(S("300"));
            QVERIFY(prepayment->Save());
        }
        // The saved numbers are read back from tabUsrRemain so the remarks the ledger shows can be
        // matched exactly.
        const QString advanceNo =
            scalar(dm, S("SELECT RemainNo FROM tabUsrRemain WHERE iflag = 2")).toString();
        const QString prepaymentNo =
            scalar(dm, S("SELECT RemainNo FROM tabUsrRemain WHERE iflag = 1")).toString();
        // The return bill XT-1 must exist for its remark to open it.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, "
                             "ClientID, RecNum, PayModeID, PlaceID, WholeNo) VALUES (77, 'XT-1', "
                             "'2024-03-12 00:00:00', 12, 20, 1, 1, 7)")));
        movement(12, "2024-03-12", S("销售退货单[XT-1]支出"), "20", 7);
        movement(10, "2024-03-13", S("无单据的调整"), "5", 9);

        auto* customers = qobject_cast<TfrmRemainDatil*>(main->ntRemainSubClick(0));
        customers->ShowClient(QList<qint64>{}, {}, March1, March31, 0);
        // Four rows: opening, the saved advance, the return's refund and the adjustment.
        QCOMPARE(customers->rowCount(), 4);
        QVERIFY(focus(*customers, "Summary", S("无单据的调整")));
        // Locating on the adjustment leaves main remembering no TFrmRemain.
        customers->tbLocateClick();
        QVERIFY(!main->remembered("TFrmRemain"));

        QVERIFY(focus(*customers, "Summary", S("预收款录入单[") + advanceNo + S("]")));
        customers->tbLocateClick();
        // The window the locate opened is the one main remembers, and it holds the advance with
        // the saved number.
        auto* advance = qobject_cast<TFrmRemain*>(main->remembered("TFrmRemain"));
        QVERIFY(advance);
        QCOMPARE(advance->document().header.RemainNo, advanceNo);

        QVERIFY(focus(*customers, "Summary", S("销售退货单[XT-1]支出")));
        customers->tbLocateClick();
        auto* back = qobject_cast<TfrmSaleBackBill*>(main->remembered("TfrmSaleBackBill"));
        QVERIFY(back);
        QCOMPARE(back->document().header.SaleBackNo, S("XT-1"));

        auto* suppliers = qobject_cast<TfrmRemainDatil*>(main->ntRemainSubClick(1));
        // Suppliers, through the string overload with every supplier chosen.
        suppliers->ShowClient(QString(), QString(), S("2024-03-01"), S("2024-03-31"), 1);
        QVERIFY(focus(*suppliers, "Summary", S("结余款录入单[") + prepaymentNo + S("]")));
        suppliers->tbLocateClick();
        auto* prepayment = qobject_cast<TFrmpayRemain*>(main->remembered("TFrmpayRemain"));
        QVERIFY(prepayment);
        QCOMPARE(prepayment->document().header.RemainNo, prepaymentNo);
        QVERIFY(!prompt->said(S("您没有被授权使用该功能！")));
        TestRows::screenshot(*customers, S("advance_ledger"));
    }

    // The surplus a payment books to the prepayment opens that payment.
    void paymentRowOpensThePayment() {
        // A goods receipt JH-1 of 400 for supplier 11, dated today, gives the payment something to
        // settle.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, "
                             "PayDate, FinFlag, StrikeFlag, WholeNo, WinFlag, PlaceID) VALUES (1, "
                             "'JH-1', ?, 11, 400, ?, 0, 0, 9001, 0, 1)"),
                           {QDate::currentDate(), QDate::currentDate()}));
        showMainWindow();
        // The payment window is opened through the menu too, so the list gains a second entry.
        main->PowerList = {S("524"), S("403")};
        auto* pay = qobject_cast<TfrmPayWin*>(main->ntPayClick());
        QVERIFY(pay);
        pay->NewBillForClient(S("11"));
        pay->CurreyEdt->setText(S("500"));
        // 500 paid against 400 open; with this box ticked the 100 over is booked to the
        // prepayment.
        pay->cboxToRemain->click();
        pay->tbPayItClick();
        QVERIFY(pay->Save());
        const QString number = pay->edtNo->text();
        // Moving to a new bill leaves the window off the saved payment, so the locate below has to
        // reload it.
        pay->NewBill();

        auto* suppliers = qobject_cast<TfrmRemainDatil*>(main->ntRemainSubClick(1));
        suppliers->ShowClient({11}, {S("北方供应")}, QDate::currentDate(), QDate::currentDate(), 1);
        // The opening and the surplus row, both dated today.
        QCOMPARE(suppliers->rowCount(), 2);
        const QString remark = S("付款单[") + number + S("]增加");
        QCOMPARE(suppliers->cellText(1, "Summary"), remark);
        // 500 − 400 = 100, under 收入 with the remark 付款单[number]增加.
        QCOMPARE(figure(*suppliers, 1, "Income"), m("100"));
        QVERIFY(focus(*suppliers, "Summary", remark));
        suppliers->tbLocateClick();
        // The locate reuses the same payment window instead of opening another.
        QCOMPARE(main->remembered("TfrmPayWin"), pay);
        QVERIFY(!pay->document().isNew);
        QCOMPARE(pay->edtNo->text(), number);
    }

    void columnMenuHidesAndShows() {
        movements();
        TfrmRemainDatil ledger;
        ledger.ShowClient({10}, {S("华东商贸")}, March1, March31, 0);
        // The menu lists one action per column, in column order.
        const QList<QAction*> items = ledger.columnMenu()->actions();
        QStringList texts;
        for (QAction* item : items)
            texts << item->text();
        QCOMPARE(texts, (QStringList{S("序号"), S("时间"), S("客户名称"), S("摘要"), S("收入金额"),
                                     S("支出金额"), S("余额")}));
        // Action 3 toggles 摘要, column 3 of the grid.
        items[3]->trigger();
        QVERIFY(ledger.grid()->isColumnHidden(3));
        // Reloading keeps a hidden column hidden.
        ledger.LoadLedger();
        QVERIFY(ledger.grid()->isColumnHidden(3));
        items[3]->trigger();
        QVERIFY(!ledger.grid()->isColumnHidden(3));
    }

    void exportAndPrint() {
        movements();
        TfrmRemainDatil ledger;
        ledger.SetKind(0);
        ledger.ShowClient({10}, {S("华东商贸")}, March1, March31, 0);
        QTemporaryDir folder;
        const QString path = folder.filePath(S("out.xlsx"));
        QString offered;
        // The interceptor answers the save dialog with path and records the name the window
        // offered.
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        ledger.tbSaveToXlsClick();
        // Cleared so no later dialog in the run is answered by it.
        ModalRunner::setInterceptor({});
        // One proposed name for both kinds.
        QCOMPARE(QFileInfo(offered).fileName(),
                 S("华东商贸预付款流水帐 2024-03-01到2024-03-31.xlsx"));
        const QJsonArray rows = ReadWorkbookRows(path);
        QCOMPARE(rows.size(), 5); // captions, three rows, footer
        QCOMPARE(rows[0].toArray()[0].toString(), S("序号"));
        QCOMPARE(rows[0].toArray().size(), 7);
        QCOMPARE(rows[2].toArray()[3].toString(), S("预收款录入单[JYK-240303-0001]"));
        // Row 3 is the receipt: 200 under 支出 in column 5 and the balance of 300 in column 6.
        QCOMPARE(rows[3].toArray()[5].toDouble(), 200.0);
        QCOMPARE(rows[3].toArray()[6].toDouble(), 300.0);

        const QString pdf = folder.filePath(S("ledger.pdf"));
        QVERIFY(ledger.SavePdf(pdf));
        const QString text = pdfText(pdf);
        // The PDF title joins the party's name with the kind's title, and the range is printed as
        // start and end dates.
        QVERIFY2(text.contains(S("华东商贸预收款明细账")), qPrintable(text.left(300)));
        QVERIFY(text.contains(S("起始日期:2024-03-01终止日期:2024-03-31")));
    }
};

SALES_DB_TEST_MAIN(TestRemainDatil)
#include "tst_remaindatil.moc"
