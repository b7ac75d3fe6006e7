// The summary ledgers on both backends: each mode's figures over one
// fixture, the start state, the filter, drill-down into the real detail
// ledgers, the level panel and the export name.

#include "LedgerCase.h"

#include "core/platform/PublicDBUnit.h"
#include "core/reports/QryCont.h"
#include "core/shell/WindowRegistry.h"
#include "finance/RemainDatil.h"
#include "reports/MoneyJournal.h"
#include "reports/SldPaySub.h"
#include "reports/SldPaySum.h"
#include "reports/SldRecSub.h"
#include "reports/StoreDuct.h"
#include "support/DialogScript.h"
#include "support/FirstPaint.h"
#include "support/TestMain.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QDateEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

using namespace ReportFixture;

// Each test seeds only the fixture helpers it needs and opens the summary window through the main
// window's handler with a mode number. It then sets a range or conditions and checks rows,
// figures, colours, footers and panels. The data-row names pair mode 0 with payables, 1 with
// receivables, 2 with stock, 3 with accounts, 4 with advance receipts, 5 with prices, 7 with
// advance payments and 8 with other income and expenses.
class TestPaySum : public LedgerCase {
    Q_OBJECT

    const QDate March1{2024, 3, 1};
    // The range is inclusive at this end: documents dated March 31 (JH-3, XS-2) must count in
    // March's figures.
    const QDate March31{2024, 3, 31};

protected:
    // The base reset runs first. Then the remains, other-income and type tables are emptied and
    // the client-type tree is rebuilt, so every test sees the same tree for levels and grouping.
    void resetRows() override {
        LedgerCase::resetRows();
        QVERIFY(TestRows::clearTables(dm, {"tabRemain", "tabEarningOther", "tabEarningOtherSub",
                                           "tabEarningType", "tabCltType"}));
        // Client types of code lengths 1, 4 and 7; client 23 carries the
        // root alone, 24 a code no type has.
        QVERIFY(run(dm, S("INSERT INTO tabCltType (id, pCltType, CltName) VALUES (1, 0, '总类'), "
                          "(1001, 1, '批发'), (1001001, 1001, '华东批发'), (1002, 1, '零售')")));
        // Client 21's seven-character code is the one level 1 folds into group 1001 in
        // clientLevels.
        QVERIFY(run(dm, S("UPDATE tabClient SET classID = 1001001 WHERE ID = 21")));
        QVERIFY(run(dm, S("UPDATE tabClient SET classID = 1002 WHERE ID = 22")));
        // The remaining clients below 21 go under the one-character root, so at level 1 they fall
        // out of every group.
        QVERIFY(run(dm, S("UPDATE tabClient SET classID = 1 WHERE CSFlag = 0 AND ID < 21")));
        // Client 24's class 1003 has no type row, yet clientLevels expects it as its own group
        // with the name 其它.
        QVERIFY(run(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                          "classID) VALUES (23, 'C23', '根类客户', 0, 0, 1), (24, 'C24', "
                          "'预收客户', 0, 0, 1003)")));
    }

    // Supplier 11: 1000 bought, 250 paid (PayIt) before March, a reversed
    // purchase; 500 bought and 100 paid in March. Supplier 12 buys 400 (a
    // kind other than a goods receipt) on March 31.
    void purchases() {
        // Supplier 11 opens March at 1000 bought less 250 paid, 750.
        QVERIFY(purchase(dm, 1, S("JH-1"), S("2024-02-10"), 11, "1000", 1));
        // The reversed purchase adds nothing, so the opening stays 750.
        QVERIFY(purchase(dm, 2, S("JH-R1"), S("2024-02-11"), 11, "999", 2, 1));
        // The document total is 300 but 250 is paid, and the summary's opening takes the 250.
        QVERIFY(payment(dm, 1, S("FK-1"), S("2024-02-20"), 11, "300", "250", 3));
        // March's 500 bought is the increase. Closing is 750 + 500 − 100 = 1150.
        QVERIFY(purchase(dm, 3, S("JH-2"), S("2024-03-05"), 11, "500", 10));
        // Only the 100 paid counts as March's decrease, not the 200 total.
        QVERIFY(payment(dm, 2, S("FK-2"), S("2024-03-05"), 11, "200", "100", 9));
        // Reversed in March, so the increase stays 500.
        QVERIFY(purchase(dm, 4, S("JH-R2"), S("2024-03-06"), 11, "777", 11, 1));
        // Dated on the range's last day, this still counts: the March footer increase is 500 + 400
        // = 900 and the closing is 1150 + 400 = 1550. Over April it is supplier 12's opening of
        // 400.
        QVERIFY(purchase(dm, 5, S("JH-3"), S("2024-03-31"), 12, "400", 12, 0, 4));
    }
    // Client 21: 800 sold, 300 received before March, reversed sales; 700
    // sold and 250 received in March. Client 22 buys 70 on March 31; client
    // 24 paid 500 ahead and bought nothing.
    void sales() {
        // Client 21 opens March at 800 sold less 300 received, 500. The reversed sale on the next
        // line adds nothing.
        QVERIFY(sale(dm, 1, S("XS-0"), S("2024-02-01"), 21, "800", 1));
        QVERIFY(sale(dm, 2, S("XS-R0"), S("2024-02-02"), 21, "500", 2, 0, 1));
        QVERIFY(receipt(dm, 1, S("SK-0"), S("2024-02-15"), 21, "300", "300", 3));
        // XS-1's 600 and LS-1's 100 make March's increase of 700. LS-1 passes the extra flag 1 yet
        // still counts.
        QVERIFY(sale(dm, 3, S("XS-1"), S("2024-03-03"), 21, "600", 10));
        QVERIFY(sale(dm, 4, S("LS-1"), S("2024-03-04"), 21, "100", 11, 1));
        // The reversed 999 is left out of the increase.
        QVERIFY(sale(dm, 5, S("XS-R1"), S("2024-03-05"), 21, "999", 12, 0, 1));
        // balanceModes expects March's decrease to be 350 and the closing 500 + 700 − 350 = 850.
        QVERIFY(receipt(dm, 2, S("SK-1"), S("2024-03-10"), 21, "200", "200", 13));
        QVERIFY(receipt(dm, 3, S("CY-1"), S("2024-03-12"), 21, "50", "50", 14, 1));
        // Client 22's 70 lands in group 1002, and level 0 closes at 850 + 70 − 500 = 420.
        QVERIFY(sale(dm, 6, S("XS-2"), S("2024-03-31"), 22, "70", 15));
        // The advance from client 24, with no sale, gives it an opening and closing of −500 in
        // receivables.
        QVERIFY(receipt(dm, 4, S("SK-2"), S("2024-02-01"), 24, "500", "500", 16));
    }
    // Product 31: 10 in before March; 5 and 4 (warehouse 2) in, 3 out in
    // March; a reversed line and a kind-12 line that count nowhere.
    void stock() {
        // Product 31 opens March at 10.
        QVERIFY(stockLine(dm, 1, 31, S("2024-02-10"), S("进货"), "10", 0, S("JH-1"), 1));
        // The 5 here and the 4 from warehouse 2 make March's increase of 9. With −3 out, the
        // closing is 10 + 9 − 3 = 16.
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-05"), S("进货"), "5", 0, S("JH-2"), 2));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-06"), S("销售"), "-3", 1, S("XS-1"), 3));
        // Only this line is in warehouse 2, so filtering on that warehouse leaves a closing of 4.
        QVERIFY(stockLine(dm, 2, 31, S("2024-03-07"), S("进货"), "4", 0, S("JH-3"), 4));
        // The reversed −2 is left out of the decrease, which stays −3.
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-08"), S("销售"), "-2", 1, S("XS-R1"), 5, 1));
        // Kind 12 is left out, so the 100 never reaches the closing of 16.
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-09"), S("其它"), "100", 12, S("X-1"), 6));
    }
    // Account 2: 50 overdrawn before March; 200 in and 30 out in March.
    void money() {
        // The −50 is the account's opening. It is the one negative figure balanceModes expects not
        // to be red.
        QVERIFY(moneyRow(dm, 2, S("2024-02-01"), S("支出"), "-50", 1));
        // The account closes at −50 + 200 − 30 = 120.
        QVERIFY(moneyRow(dm, 2, S("2024-03-02"), S("收入"), "200", 2));
        QVERIFY(moneyRow(dm, 2, S("2024-03-03"), S("支出"), "-30", 3));
    }
    // Advance rows are written straight into tabRemain. Client 21 opens March at 300, then gets
    // 100 and −50, closing 350. Supplier 11's 80 in March gives the advance-payment row 0 80 0 80.
    void remains() {
        for (const auto& [client, day, value] :
             {std::tuple{21, "2024-02-01", "300"}, std::tuple{21, "2024-03-02", "100"},
              std::tuple{21, "2024-03-03", "-50"}, std::tuple{11, "2024-03-04", "80"}})
            QVERIFY(run(
                dm,
                S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, "
                  "WholeNo) VALUES (?, ?, '预收', ?, 0, 1)"),
                {client, QDate::fromString(QString::fromLatin1(day), Qt::ISODate), amount(value)}));
    }
    // Sold lines of product 31 to client 21: 12 in February, 10 x 0.9 in
    // March; a line of a reversed sale at 1 and a goods receipt line that
    // carries sale 3's ID at 1 count nowhere. Client 22 buys product 32 at 5.
    void prices() {
        // The price lines point at sale documents by PID (1, 2, 3 and 6), so the sales must exist
        // first. PID 2 is the reversed sale, and its line is expected to count nowhere.
        sales();
        // Each line is one sold unit (SNumber −1) in place 1. The kind and strike arguments fill
        // WinFlag and StrikeFlag.
        auto line = [this](int pid, int product, const char* day, const char* price, double rebate,
                           int kind, int strike) {
            QVERIFY(run(dm,
                        S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, CUnit, "
                          "SNumber, UPrice, Rebate, WinFlag, StrikeFlag, WholeNo) VALUES (?, 1, "
                          "?, ?, '个', -1, ?, ?, ?, ?, 1)"),
                        {pid, product, QDate::fromString(QString::fromLatin1(day), Qt::ISODate),
                         amount(price), rebate, kind, strike}));
        };
        // February's 12 is outside March but is still the maximum, since the figures span all
        // time.
        line(1, 31, "2024-02-01", "12", 1.0, 1, 0);
        // Reversed sale XS-R0. Were it counted, its price of 1 would become the minimum.
        line(2, 31, "2024-02-02", "1", 1.0, 1, 0);
        // The rebated price 10 × 0.9 = 9 is the last and the minimum price.
        line(3, 31, "2024-03-03", "10", 0.9, 1, 0);
        line(3, 31, "2024-03-03", "1", 1.0, 0, 0);
        line(6, 32, "2024-03-31", "5", 1.0, 1, 0);
    }
    // Income 100 (type 002) and an expense bill of 30 (001001) and 20 (001).
    void earnings() {
        // Type 002 carries mFlag 1 and is the income. 001001 sits under 001, so level 1 groups its
        // 30 with 001's 20.
        QVERIFY(run(dm, S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag) VALUES "
                          "('001', '', '办公费', 0), ('001001', '001', '文具', 0), ('002', '', "
                          "'利息', 1)")));
        // Every bill is dated March 5 (March1 plus four days). The income argument fills ExFlag
        // and the merchant fills CltId.
        auto bill = [this](const char* no, int income, int merchant) {
            QVERIFY(run(dm,
                        S("INSERT INTO tabEarningOther (earningNo, eDate, ExFlag, goWhere, "
                          "CltId, PayModeID, remark) VALUES (?, ?, ?, 1, ?, 0, '')"),
                        {S(no), March1.addDays(4), income, merchant}));
        };
        bill("QT-1", 1, 21);
        bill("QT-2", 0, 22);
        auto sub = [this](const char* no, const char* type, const char* value) {
            QVERIFY(run(dm,
                        S("INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney, remark) "
                          "SELECT ID, ?, ?, '' FROM tabEarningOther WHERE earningNo = ?"),
                        {S(type), amount(value), S(no)}));
        };
        // The footer of the amount column becomes 100 − 30 − 20 = 50.
        sub("QT-1", "002", "100");
        // The expense shows as −30 on its own row, and −50 together with 001's 20 at level 1.
        sub("QT-2", "001001", "30");
        sub("QT-2", "001", "20");
    }

    // The rights are set before opening, because the drill-down checks PowerList, and an empty
    // list grants none. If the handler returns anything other than the summary window, the result
    // is null.
    TfrmSldPaySum* openSummary(int mode, const QStringList& rights = {}) {
        showMainWindow();
        main->PowerList = rights;
        return qobject_cast<TfrmSldPaySum*>(main->OpenHandler(S("ntPaySumClick"), mode));
    }
    // The filter dialog confirmed over March with nothing ticked.
    void chooseMarch(TfrmSldPaySum& summary) {
        // The dialog is cast to TfrmQryCont directly, so the next modal the summary raises must be
        // the filter. It returns the dialog's own result after the confirm click.
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            auto& filter = static_cast<TfrmQryCont&>(dialog);
            filter.dpO_prior->setDate(March1);
            filter.dpO_Next->setDate(March31);
            filter.btnO_YesClick();
            return filter.result();
        });
        summary.tbQueryClick();
        // Cleared so that a later modal is not answered by this lambda.
        ModalRunner::setInterceptor({});
    }
    // Whether any text of a footer strip comes out blue on screen.
    static bool drawsBlue(QWidget& strip) {
        QCoreApplication::processEvents(); // the panel just shown gets its geometry
        const QImage image = strip.grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Strong blue with little red and green counts as blue. Anti-aliased grey or black
                // text fails the test.
                if (c.blue() > 150 && c.red() < 90 && c.green() < 90)
                    return true;
            }
        return false;
    }
    // Returns the first row whose cell text matches, or −1, which callers check before reading
    // figures.
    static int rowOf(const LedgerWindow& window, const char* field, const QString& text) {
        for (int row = 0; row < window.rowCount(); ++row)
            if (window.cellText(row, field) == text)
                return row;
        return -1;
    }
    // Only the dates are set, so nothing else is filtered and every party, product or account of
    // the mode is listed.
    ReportConditions march() const {
        ReportConditions c;
        c.from = March1;
        c.to = March31;
        return c;
    }
    // Documents of March 5 and of 9999-12-31, the last day a date field takes.
    void documentsUpToTheLastDay() {
        // March 5 documents give the in-range base. Those on 9999-12-31 must be read when the
        // range ends on that day.
        QVERIFY(purchase(dm, 1, S("JH-1"), S("2024-03-05"), 11, "100", 1));
        // Purchases reach 100 + 60 = 160, and with 30 paid the close is 130.
        QVERIFY(purchase(dm, 2, S("JH-2"), S("9999-12-31"), 11, "60", 2));
        QVERIFY(payment(dm, 1, S("FK-1"), S("9999-12-31"), 11, "30", "30", 3));
        QVERIFY(sale(dm, 1, S("XS-1"), S("2024-03-05"), 21, "100", 4));
        QVERIFY(sale(dm, 2, S("XS-2"), S("9999-12-31"), 21, "40", 5));
        // Receivables reach 100 + 40 − 25 = 115. The stock closes at 10 − 3 = 7 and the account at
        // 200 − 30 = 170.
        QVERIFY(receipt(dm, 1, S("SK-1"), S("9999-12-31"), 21, "25", "25", 6));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-05"), S("进货"), "10", 0, S("JH-1"), 1));
        QVERIFY(stockLine(dm, 1, 31, S("9999-12-31"), S("销售"), "-3", 1, S("XS-2"), 2));
        QVERIFY(moneyRow(dm, 2, S("2024-03-05"), S("收入"), "200", 1));
        QVERIFY(moneyRow(dm, 2, S("9999-12-31"), S("支出"), "-30", 2));
    }
    // How many rows a ledger shows and what its last row closes at.
    static QString closing(const LedgerWindow& ledger, const char* balance) {
        return S("%1 rows, closing %2")
            .arg(ledger.rowCount())
            .arg(figure(ledger, ledger.rowCount() - 1, balance).toString(2));
    }

private slots:
    // For modes 0, 1 and 4 the test counts parties in tabClient instead of using this column. The
    // other modes use the fixed counts over the base fixture plus the earnings.
    void newSummaryListsNothingUntilTheRangeIsChosen_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rows");
        QTest::newRow("payables") << 0 << 4; // suppliers 1, 11, 12 and the seeded
        QTest::newRow("receivables") << 1 << 5;
        QTest::newRow("stock") << 2 << 3;
        QTest::newRow("accounts") << 3 << 2;
        QTest::newRow("advance receipts") << 4 << 5;
        QTest::newRow("prices") << 5 << 0;
        QTest::newRow("other income and expenses") << 8 << 3;
    }
    void newSummaryListsNothingUntilTheRangeIsChosen() {
        QFETCH(int, mode);
        QFETCH(int, rows);
        // The earnings are seeded so mode 8 has its three type rows.
        earnings();
        auto* summary = openSummary(mode);
        QVERIFY(summary);
        // A new summary runs no query, so it lists no rows and keeps the panel hidden until the
        // filter is confirmed.
        QCOMPARE(summary->rowCount(), 0);
        QVERIFY(!summary->panel()->isVisible());
        chooseMarch(*summary);
        QVERIFY(summary->panel()->isVisible());
        // Payables count clients with CSFlag 1. Receivables and advance receipts count those with
        // CSFlag 0, whatever their movements.
        const int expected =
            mode <= 1 || mode == 4
                ? TestRows::scalar(dm, S("SELECT COUNT(*) FROM tabClient WHERE CSFlag = ?"),
                                   {mode == 0 ? 1 : 0})
                      .toInt()
                : rows;
        QCOMPARE(summary->rowCount(), expected);
        // One window per mode.
        QCOMPARE(main->OpenHandler(S("ntPaySumClick"), mode), summary);
    }

    void balanceModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("figures"); // opening, increase, decrease, closing
        QTest::newRow("supplier over March") << 0 << "2024-03-01"
                                             << "北方供应"
                                             << "750 500 100 1150";
        QTest::newRow("purchases only, no payments")
            << 0 << "2024-04-01" << OddName << "400 0 0 400";
        QTest::newRow("reversed sales left out") << 1 << "2024-03-01"
                                                 << "华东商贸"
                                                 << "500 700 350 850";
        QTest::newRow("advance before any sale") << 1 << "2024-03-01"
                                                 << "预收客户"
                                                 << "-500 0 0 -500";
        QTest::newRow("stock, every warehouse") << 2 << "2024-03-01"
                                                << "螺丝"
                                                << "10 9 -3 16";
        QTest::newRow("stock, product without lines") << 2 << "2024-03-01"
                                                      << "螺母"
                                                      << "0 0 0 0";
        QTest::newRow("account") << 3 << "2024-03-01"
                                 << "工商银行"
                                 << "-50 200 -30 120";
        QTest::newRow("advance receipts") << 4 << "2024-03-01"
                                          << "华东商贸"
                                          << "300 100 -50 350";
        QTest::newRow("advance payments") << 7 << "2024-03-01"
                                          << "北方供应"
                                          << "0 80 0 80";
    }
    void balanceModes() {
        QFETCH(int, mode);
        QFETCH(QString, from);
        QFETCH(QString, name);
        QFETCH(QString, figures);
        purchases();
        sales();
        stock();
        money();
        remains();
        auto* summary = openSummary(mode);
        ReportConditions c;
        c.from = QDate::fromString(from, Qt::ISODate);
        // The range is the whole month of from: 2024-03-01 gives March 31 and 2024-04-01 gives
        // April 30.
        c.to = c.from.addMonths(1).addDays(-1);
        summary->ApplyConditions(c);
        // Stock rows are named by product and account rows by bank. Every other mode uses the
        // party.
        const char* nameField = mode == 2 ? "ProductName" : mode == 3 ? "BankName" : "PartyName";
        const int row = rowOf(*summary, nameField, name);
        QVERIFY(row >= 0);
        const QStringList want = figures.split(QLatin1Char(' '));
        const char* fields[] = {"Opening", "Increase", "Decrease", "Closing"};
        // Each expected text goes through Money::parse, so "-3" and "1150" compare as money
        // values.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(figure(*summary, row, fields[i]), Money::parse(want[i]).value());
        // A figure below zero is red, except an account's opening balance.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(red(*summary, row, fields[i]),
                     want[i].startsWith(QLatin1Char('-')) && !(mode == 3 && i == 0));
    }

    // The product summary, the receivables ledger of every client and the
    // ledger of every product sum their whole period for their footers: on
    // screen their first page is painted before those are read. A chosen
    // client's ledger reads its footers with its rows.
    void firstPageShowsBeforeTheFooters_data() {
        // Windows 1 and 2 are one receivables ledger that differs only in the client list. An
        // empty list means every client.
        QTest::addColumn<int>("window"); // 0 product summary, 1 every client, 2 one client,
                                         // 3 every product's ledger
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("later");
        QTest::newRow("product summary") << 0 << S("记录为: %1") << true;
        QTest::newRow("receivables of every client") << 1 << S("合计: %1 项") << true;
        QTest::newRow("receivables of one client") << 2 << S("合计: %1 项") << false;
        QTest::newRow("ledger of every product") << 3 << S("合计: %1 项") << true;
    }
    void firstPageShowsBeforeTheFooters() {
        QFETCH(int, window);
        QFETCH(QString, count);
        QFETCH(bool, later);
        sales();
        stock();
        TfrmSldRecSub receivables;
        TfrmStoreDuct products;
        LedgerWindow* ledger = &receivables;
        const char* counted = "RowDate";
        // By default the query runs on the receivables ledger. Branches 0 and 3 swap in the stock
        // summary or the product ledger, with the column whose footer counts rows.
        std::function<void()> run = [&] {
            receivables.ShowParty(window == 1 ? QList<qint64>{} : QList<qint64>{21}, {}, March1,
                                  March31);
        };
        if (window == 0) {
            TfrmSldPaySum* goods = openSummary(2);
            ledger = goods;
            counted = "ProductNo";
            run = [goods, this] { goods->ApplyConditions(march()); };
        } else if (window == 3) {
            ledger = &products;
            counted = "Seq";
            run = [&] { products.ShowConditions(march()); };
        }
        // On screen, as the clerk has it.
        ledger->resize(900, 500);
        ledger->show();
        QVERIFY(QTest::qWaitForWindowExposed(ledger->window()));
        QVERIFY(FirstPaintWatch::settled(*ledger->grid()));
        run();
        QVERIFY(ledger->rowCount() > 1);
        const int column = ledger->columnOf(counted);
        // Windows that sum the whole period leave the footer empty when the query returns. A
        // single client's ledger has it filled already.
        QCOMPARE(ledger->grid()->footerText(column).isEmpty(), later);
        if (later) {
            // The watch records whether rows were painted or footers filled first, and what the
            // footer held at the paint.
            const FirstPaintWatch watch(*ledger->grid(), column);
            // The whole-period sums can take a while, so the wait allows up to 20 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(watch.order.size() == 2, 20000);
            QCOMPARE(watch.order,
                     (QStringList{FirstPaintWatch::RowsPainted, FirstPaintWatch::FootersFilled}));
            QCOMPARE(watch.footerAtPaint, QString());
        }
        // Whether late or not, the footer ends as the count of the rows now held.
        QCOMPARE(ledger->grid()->footerText(column), count.arg(ledger->rowCount()));
    }

    void countsAndFooters() {
        purchases();
        stock();
        auto* payables = openSummary(0);
        payables->ApplyConditions(march());
        const QString yuan = MoneyFormat;
        // Payables' March increase of 900 is 500 + 400, and the closing of 1550 is 1150 + 400.
        QCOMPARE(footer(*payables, "PartyNo"), S("记录为: %1").arg(payables->rowCount()));
        QCOMPARE(footer(*payables, "Increase"), DisplayFormat::format(yuan, Money::fromInt(900)));
        QCOMPARE(footer(*payables, "Closing"), DisplayFormat::format(yuan, Money::fromInt(1550)));
        // Column 0 stays hidden, and the header of column 4 is checked by its text.
        QVERIFY(payables->grid()->isColumnHidden(0));
        QCOMPARE(payables->model()->headerData(4, Qt::Horizontal).toString(), S("期初应付款"));

        auto* goods = openSummary(2);
        ReportConditions c = march();
        // Warehouse 2 alone holds only the 4 from JH-3, so product 31 closes at 4.
        c.placeIds = {2};
        c.placeNames = {S("二号库")};
        goods->ApplyConditions(c);
        // Warehouse 2 alone: its own line, zeros elsewhere; quantities without a currency sign.
        QCOMPARE(figure(*goods, rowOf(*goods, "ProductName", S("螺丝")), "Closing"),
                 Money::fromInt(4));
        // Stock figures are quantities. Their footer uses the quantity format, which carries no
        // currency sign.
        QCOMPARE(footer(*goods, "Closing"), DisplayFormat::format(QtyFormat, Money::fromInt(4)));
        QVERIFY(!footer(*goods, "Closing").contains(S("￥")));
        QCOMPARE(goods->panel()->line(1), S("所选仓库名称：二号库"));

        // Products and types: only the products count.
        c = march();
        c.productIds = {32};
        c.productNames = {S("螺母")};
        c.productTypeCodes = {S("3")};
        goods->ApplyConditions(c);
        QCOMPARE(goods->rowCount(), 1);
        QCOMPARE(goods->cellText(0, "ProductName"), S("螺母"));
        QCOMPARE(goods->panel()->line(0), S("所选商品名称：螺母"));
        // Panel lines hold the products at 0, the warehouse at 1 and the date range at 2.
        QCOMPARE(goods->panel()->line(2), S("所选时间范围：从 [2024-03-01] 到 [2024-03-31]"));

        auto* advances = openSummary(4);
        advances->ApplyConditions(march());
        // Advance receipts show no summary on column 1. Their panel reads all clients when none is
        // chosen.
        QVERIFY(!advances->grid()->hasSummary(1));
        QCOMPARE(advances->panel()->line(0), S("所选客户名称：(全部客户)"));
    }

    void rangesReadUpToTheLastDay_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("figures"); // a ledger's rows and closing, or a summary row
        QTest::newRow("payables ledger") << "payables"
                                         << "4 rows, closing 130.00";
        QTest::newRow("receivables ledger") << "receivables"
                                            << "4 rows, closing 115.00";
        QTest::newRow("product ledger") << "product"
                                        << "3 rows, closing 7.00";
        QTest::newRow("cash journal") << "cash"
                                      << "3 rows, closing 170.00";
        QTest::newRow("payables summary") << "0"
                                          << "0.00 160.00 30.00 130.00";
        QTest::newRow("receivables summary") << "1"
                                             << "0.00 140.00 25.00 115.00";
        QTest::newRow("stock summary") << "2"
                                       << "0.00 10.00 -3.00 7.00";
        QTest::newRow("account summary") << "3"
                                         << "0.00 200.00 -30.00 170.00";
    }
    void rangesReadUpToTheLastDay() {
        QFETCH(QString, report);
        QFETCH(QString, figures);
        documentsUpToTheLastDay();
        // The year 9999 is the end of the range for every report here.
        const QDate last(9999, 12, 31);
        const QString from = S("2024-03-01");
        const QString to = S("9999-12-31");
        // The ledgers are opened directly with text ids and dates and compared through closing().
        // Numeric report names instead open the summary in that mode.
        if (report == S("payables")) {
            TfrmSldPaySub ledger;
            ledger.ShowParty(S("11"), S("北方供应"), from, to);
            QCOMPARE(closing(ledger, "Balance"), figures);
        } else if (report == S("receivables")) {
            TfrmSldRecSub ledger;
            ledger.ShowParty(S("21"), S("华东商贸"), from, to);
            QCOMPARE(closing(ledger, "Balance"), figures);
        } else if (report == S("product")) {
            TfrmStoreDuct ledger;
            ledger.ShowProduct(S("31"), S("螺丝"), from, to);
            QCOMPARE(closing(ledger, "Stock"), figures);
        } else if (report == S("cash")) {
            TfrmMoney journal;
            journal.ShowAccount(S("2"), S("工商银行"), from, to);
            QCOMPARE(closing(journal, "Balance"), figures);
        } else {
            const int mode = report.toInt();
            auto* summary = openSummary(mode);
            ReportConditions c;
            c.from = March1;
            c.to = last;
            summary->ApplyConditions(c);
            // Indexed by mode: 0 payables, 1 receivables, 2 stock, 3 account.
            const char* names[] = {"北方供应", "华东商贸", "螺丝", "工商银行"};
            const char* nameField = mode == 2   ? "ProductName"
                                    : mode == 3 ? "BankName"
                                                : "PartyName";
            const int row = rowOf(*summary, nameField, S(names[mode]));
            QVERIFY(row >= 0);
            QStringList shown;
            // Each figure prints with two decimals, for example the stock decrease as "-3.00".
            for (const char* field : {"Opening", "Increase", "Decrease", "Closing"})
                shown << figure(*summary, row, field).toString(2);
            QCOMPARE(shown.join(QLatin1Char(' ')), figures);
        }
    }

    void receivablesCloseAsTheirLedger() {
        // Every receipt here has TotReceiveIt = ReceiveIt, a reversed sale included.
        sales();
        auto* summary = openSummary(1);
        summary->ApplyConditions(march());
        // Client 21 should close at 850, client 22 at 70 and client 24 at −500, in the summary and
        // in its own ledger alike.
        for (const qint64 client : {21, 22, 24}) {
            TfrmSldRecSub ledger;
            // The name passed is a placeholder, since only the closing balance is compared.
            ledger.ShowParty({client}, {S("x")}, March1, March31);
            // Fetching every row makes the last row the period's real close, not the end of a
            // first page.
            ledger.FetchAllRows();
            const QString name = TestRows::scalar(dm,
                                                  S("SELECT ClientName FROM tabClient WHERE "
                                                    "ID = ?"),
                                                  {client})
                                     .toString();
            QCOMPARE(figure(*summary, rowOf(*summary, "PartyName", name), "Closing"),
                     figure(ledger, ledger.rowCount() - 1, "Balance"));
        }
    }

    void priceTracking() {
        prices();
        auto* summary = openSummary(5);
        summary->ApplyConditions(march());
        // Two rows: client 21 with product 31, and client 22 with product 32.
        QCOMPARE(summary->rowCount(), 2);
        const int row = rowOf(*summary, "ClientName", S("华东商贸"));
        QCOMPARE(summary->cellText(row, "ProductName"), S("螺丝"));
        // The last sale in March is the rebated 9 of March 3. The minimum is also 9, because the
        // reversed and kind-0 lines at 1 are excluded. The maximum is February's 12.
        QCOMPARE(summary->cellText(row, "LastTime"), S("2024-03-03"));
        QCOMPARE(figure(*summary, row, "LastPrice"), Money::fromInt(9));
        QCOMPARE(figure(*summary, row, "MinPrice"), Money::fromInt(9));
        QCOMPARE(figure(*summary, row, "MaxPrice"), Money::fromInt(12));
        // The price mode offers no locate button and no summary on column 5, and its panel has
        // three lines.
        QVERIFY(!summary->button(S("tbLocate"))->isVisibleTo(summary));
        QVERIFY(!summary->grid()->hasSummary(5));
        QCOMPARE(summary->panel()->lineCount(), 3);
    }

    // Read a page at a time, the price table is the whole list in its
    // order: clients of one name side by side, by product; a pair sold only
    // outside the period left out; the figures over all time.
    void priceTablePagesReadTheWholeList_data() {
        QTest::addColumn<int>("pageSize");
        for (int size : {1, 2, 3, 50})
            QTest::addRow("pages of %d", size) << size;
    }
    void priceTablePagesReadTheWholeList() {
        QFETCH(int, pageSize);
        prices();
        // Names that sort alike on both backends; 25 shares 21's.
        QVERIFY(run(dm, S("UPDATE tabClient SET ClientName = 'K2' WHERE ID = 21")));
        QVERIFY(run(dm, S("UPDATE tabClient SET ClientName = 'K1' WHERE ID = 22")));
        QVERIFY(run(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                          "classID) VALUES (25, 'C25', 'K2', 0, 0, 1), (26, 'C26', 'K3', 0, 0, "
                          "1), (27, 'C27', 'K4', 0, 0, 1)")));
        QVERIFY(run(dm, S("UPDATE tabProduct SET ProductName = 'P-A' WHERE ID = 31")));
        QVERIFY(run(dm, S("UPDATE tabProduct SET ProductName = 'P-B' WHERE ID = 32")));
        // Each call writes a sale document and one sold line at rebate 1, with WinFlag 1 and
        // StrikeFlag 0, on the sale's own day.
        auto sold = [this](int id, const char* day, int client, int product, const char* price) {
            QVERIFY(sale(dm, id, S("XS-%1").arg(id), S(day), client, price, 20 + id));
            QVERIFY(run(dm,
                        S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, CUnit, "
                          "SNumber, UPrice, Rebate, WinFlag, StrikeFlag, WholeNo) VALUES (?, 1, "
                          "?, ?, '个', -1, ?, 1, 1, 0, 1)"),
                        {id, product, QDate::fromString(S(day), Qt::ISODate), amount(price)}));
        };
        sold(7, "2024-03-20", 25, 32, "7");
        // Client 25's only sale of P-A is in January, so that pair is absent from the list.
        sold(8, "2024-01-20", 25, 31, "4");
        // K3 bought only in February and does not appear.
        sold(9, "2024-02-20", 26, 31, "3");
        // K4's two March sales give last 8, minimum 6 and maximum 8.
        sold(10, "2024-03-21", 27, 32, "6");
        sold(11, "2024-03-22", 27, 32, "8");

        auto* summary = openSummary(5);
        // The page size is set before the query, so page sizes 1, 2, 3 and 50 all must produce the
        // same four rows once every page is fetched.
        summary->model()->setPageSize(pageSize);
        summary->ApplyConditions(march());
        QVERIFY(summary->model()->fetchAll());
        QStringList rows;
        for (int row = 0; row < summary->rowCount(); ++row) {
            QStringList cells{summary->cellText(row, "ClientName"),
                              summary->cellText(row, "ProductName"), summary->cellText(row, "Unit"),
                              summary->cellText(row, "LastTime")};
            for (const char* price : {"LastPrice", "MinPrice", "MaxPrice"})
                cells << figure(*summary, row, price).toString(2);
            rows << cells.join(QLatin1Char(' '));
        }
        // Rows run by client name, then product: K1, K2 P-A (client 21), K2 P-B (client 25), K4.
        QCOMPARE(rows, (QStringList{S("K1 P-B 个 2024-03-31 5.00 5.00 5.00"),
                                    S("K2 P-A 个 2024-03-03 9.00 9.00 12.00"),
                                    S("K2 P-B 个 2024-03-20 7.00 7.00 7.00"),
                                    S("K4 P-B 个 2024-03-22 8.00 6.00 8.00")}));
    }

    void otherIncomeAndExpenses() {
        earnings();
        auto* summary = openSummary(8);
        summary->ApplyConditions(march());
        // Rows 001, 001001 and 002: −20, −30 and 100, with the footer total 50.
        QCOMPARE(summary->rowCount(), 3);
        QCOMPARE(figure(*summary, rowOf(*summary, "TypeName", S("文具")), "Amount"),
                 Money::fromInt(-30));
        QCOMPARE(figure(*summary, rowOf(*summary, "TypeName", S("利息")), "Amount"),
                 Money::fromInt(100));
        QCOMPARE(footer(*summary, "Amount"),
                 DisplayFormat::format(MoneyFormat, Money::fromInt(50)));
        // Other income and expenses do not colour negative amounts red.
        QVERIFY(!red(*summary, rowOf(*summary, "TypeName", S("文具")), "Amount"));
        QCOMPARE(summary->panel()->line(0), S("所选收支类别：(全部类别)"));
        QCOMPARE(summary->panel()->line(1), S("所选商户名称：(全部商户)"));
        // No drill-down: the button is hidden and a double-click does nothing.
        QVERIFY(!summary->button(S("tbLocate"))->isVisibleTo(summary));
        // A row is selected and double-clicked, yet nothing opens and no prompt appears.
        summary->grid()->setCurrentIndex(summary->model()->index(0, 1));
        emit summary->grid()->doubleClicked(summary->grid()->currentIndex());
        QVERIFY(prompt->texts().isEmpty());

        // Levels: the codes' longest is 6 characters, so levels 0 and 1.
        QCOMPARE(summary->levelMenu()->actions().size(), 2);
        // Level 0 is the single 总分类 row, holding the whole 50 as its opening.
        summary->ChooseLevel(0);
        QCOMPARE(summary->levels().size(), 1);
        QCOMPARE(summary->levels()[0].name, S("总分类"));
        QCOMPARE(summary->levels()[0].opening, Money::fromInt(50));
        summary->ChooseLevel(1);
        QCOMPARE(summary->levelRows()->rowCount(), 2);
        QCOMPARE(summary->levels().size(), 2);
        // Level 1 folds 001001 into 001: −30 − 20 = −50, beside 002's 100.
        for (const TypeNameRec& rec : summary->levels())
            QCOMPARE(rec.opening, Money::fromInt(rec.key == S("001") ? -50 : 100));
    }

    void clientLevels() {
        sales();
        auto* summary = openSummary(1);
        summary->ApplyConditions(march());
        // The level button shows once the receivables are listed. The panel stays hidden until a
        // menu entry is chosen.
        QVERIFY(summary->levelButton()->isVisibleTo(summary));
        QStringList entries;
        for (QAction* item : summary->levelMenu()->actions())
            entries << item->text();
        QCOMPARE(entries, (QStringList{S("第 0 级统计表"), S("第 1 级统计表")}));
        QVERIFY(!summary->levelPanel()->isVisibleTo(summary));

        // Triggering the second entry opens the panel on level 1 with that entry's text as title.
        summary->levelMenu()->actions()[1]->trigger();
        QVERIFY(summary->levelPanel()->isVisibleTo(summary));
        QCOMPARE(summary->levelTitle(), S("第 1 级统计表"));
        // Client 23's one-character code is left out; 21's seven-character
        // code folds into 1001; 24's group has no type and a negative opening.
        QHash<QString, TypeNameRec> groups;
        for (const TypeNameRec& rec : summary->levels())
            groups.insert(rec.key, rec);
        // Groups 1001, 1002 and 1003 only. Client 23's one-character code has no level-1 group.
        QCOMPARE(groups.keys().size(), 3);
        QCOMPARE(groups[S("1001")].name, S("批发"));
        // Group 1001 holds client 21 alone: 500 + 700 − 350 = 850.
        QCOMPARE(groups[S("1001")].closing, Money::fromInt(850));
        QCOMPARE(groups[S("1002")].name, S("零售"));
        QCOMPARE(groups[S("1003")].name, S("其它"));
        QCOMPARE(groups[S("1003")].opening, Money::fromInt(-500));
        QCOMPARE(summary->levelGrid()->footerText(0), S("合计: 3 项"));
        // The footer of column 1 is zero, matching the group openings 500, 0 and −500.
        QCOMPARE(summary->levelGrid()->footerText(1),
                 DisplayFormat::format(MoneyFormat, Money::fromInt(0)));
        QCOMPARE(summary->levelRows()->horizontalHeaderItem(1)->text(), S("期出应收"));
        // The panel's footers are drawn in the list's blue, as the list's own are.
        QVERIFY(drawsBlue(*summary->levelGrid()->footer()));
        QVERIFY(drawsBlue(*summary->grid()->footer()));

        // Level 0 gathers all clients under the root type: 850 + 70 − 500 = 420.
        summary->ChooseLevel(0);
        QCOMPARE(summary->levels().size(), 1);
        QCOMPARE(summary->levels()[0].name, S("总类"));
        QCOMPARE(summary->levels()[0].closing, Money::fromInt(420));
        TestRows::screenshot(*summary, S("summary_levels"));
        // The panel's spclose button hides it again.
        summary->levelPanel()->findChild<QToolButton*>(S("spclose"))->click();
        QVERIFY(!summary->levelPanel()->isVisibleTo(summary));
    }

    void drillDownRefusals() {
        sales();
        auto* summary = openSummary(1);
        // With no rights, the click only shows the refusal prompt and remembers no receivables
        // ledger.
        summary->tbToSubClick();
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
        QCOMPARE(prompt->requests().last().title, S("系统提示"));
        QVERIFY(!main->remembered("TfrmSldRecSub"));
        main->PowerList = {S("517")};
        // With right 517 but no query run, no summary row exists, so the prompt asks for a
        // selection and still nothing opens.
        summary->tbToSubClick();
        QCOMPARE(prompt->lastText(), S("请选择汇总记录。"));
        QVERIFY(!main->remembered("TfrmSldRecSub"));
    }

    void drillDownOpensTheLedger_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<qint64>("id");
        QTest::newRow("payables") << 0 << "519"
                                  << "北方供应"
                                  << "TfrmSldPaySub" << qint64(11);
        QTest::newRow("receivables") << 1 << "517"
                                     << "华东商贸"
                                     << "TfrmSldRecSub" << qint64(21);
        QTest::newRow("stock") << 2 << "515"
                               << "螺丝"
                               << "TfrmStoreDuct" << qint64(31);
        QTest::newRow("account") << 3 << "521"
                                 << "工商银行"
                                 << "TfrmMoney" << qint64(2);
        QTest::newRow("advance receipts") << 4 << "524"
                                          << "华东商贸"
                                          << "TfrmRemainDatil" << qint64(21);
        QTest::newRow("advance payments") << 7 << ""
                                          << "北方供应"
                                          << "TfrmRemainDatil" << qint64(11);
    }
    void drillDownOpensTheLedger() {
        QFETCH(int, mode);
        QFETCH(QString, right);
        QFETCH(QString, name);
        QFETCH(QString, ledger);
        QFETCH(qint64, id);
        // The advance-detail window is registered for this test only, and removed at the end.
        WindowRegistry::add<TfrmRemainDatil>();
        purchases();
        sales();
        stock();
        money();
        remains();
        // The mode's right is granted. Mode 7's right is an empty string.
        auto* summary = openSummary(mode, {right});
        summary->ApplyConditions(march());
        const char* nameField = mode == 2 ? "ProductName" : mode == 3 ? "BankName" : "PartyName";
        QVERIFY(focus(*summary, nameField, name));
        emit summary->grid()->doubleClicked(summary->grid()->currentIndex());
        QVERIFY(prompt->texts().isEmpty());
        // Advance payments look for the second TfrmRemainDatil child, then fall back to the first
        // one found.
        QWidget* opened = main->Children().find(ledger, mode == 7 ? 1 : 0);
        if (!opened)
            opened = main->Children().find(ledger);
        QVERIFY(opened);
        // Party ledgers must receive the focused row's id and name and the March range.
        if (auto* party = qobject_cast<PartyLedger*>(opened)) {
            QCOMPARE(party->partyIds(), QList<qint64>{id});
            QCOMPARE(party->partyNames(), QStringList{name});
            QCOMPARE(party->from(), March1);
            QCOMPARE(party->to(), March31);
        } else if (auto* remain = qobject_cast<TfrmRemainDatil*>(opened)) {
            QCOMPARE(remain->partyIds(), QList<qint64>{id});
            // The advance-detail window gets kind 0 for receipts (mode 4) and 1 for payments (mode
            // 7).
            QCOMPARE(remain->kind(), mode == 4 ? 0 : 1);
            QCOMPARE(remain->from(), March1);
            QCOMPARE(remain->to(), March31);
        } else if (auto* product = qobject_cast<TfrmStoreDuct*>(opened)) {
            QCOMPARE(product->windowTitle().isEmpty(), false);
            QVERIFY(product->rowCount() > 0);
        } else {
            auto* money = qobject_cast<TfrmMoney*>(opened);
            QVERIFY(money);
            QVERIFY(money->rowCount() > 1);
        }
        TestRows::screenshot(*main, S("summary_drill_") + ledger);
        WindowRegistry::remove(S("TfrmRemainDatil"));
    }

    void exportWritesEveryRowShown_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name"); // the field naming a row
        QTest::newRow("payables") << 0 << "PartyName";
        QTest::newRow("receivables") << 1 << "PartyName";
        QTest::newRow("stock") << 2 << "ProductName";
        QTest::newRow("accounts") << 3 << "BankName";
        QTest::newRow("advance receipts") << 4 << "PartyName";
        QTest::newRow("prices") << 5 << "ClientName";
        QTest::newRow("advance payments") << 7 << "PartyName";
        QTest::newRow("other income and expenses") << 8 << "TypeName";
    }
    void exportWritesEveryRowShown() {
        QFETCH(int, mode);
        QFETCH(QString, name);
        purchases();
        stock();
        money();
        remains();
        prices();
        earnings();
        auto* summary = openSummary(mode);
        QTemporaryDir folder;
        const QString file = folder.filePath(S("summary.xlsx"));
        QString offered;
        // A summary that lists nothing yet offers no file.
        ModalRunner::setInterceptor(chooseFileAs(file, &offered));
        summary->tbSaveToXlsClick();
        // With nothing listed, no dialog is offered and no file is written.
        QVERIFY(offered.isEmpty());
        QVERIFY(!QFileInfo::exists(file));

        // Pages of one row: the export reads the rest of the list first.
        summary->model()->setPageSize(1);
        summary->ApplyConditions(march());
        summary->tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        QVERIFY2(offered.contains(summary->ExportName()), qPrintable(offered));
        const QJsonArray rows = ReadWorkbookRows(file);
        const int shown = summary->rowCount();
        QVERIFY(shown > 1);
        // The workbook's first row is skipped, so list row r is compared with workbook row r + 1,
        // and the workbook needs at least shown + 1 rows.
        QVERIFY2(rows.size() >= shown + 1, qPrintable(QString::number(rows.size())));
        const QByteArray field = name.toLatin1();
        for (int row = 0; row < shown; ++row) {
            QStringList texts;
            for (const QJsonValue& cell : rows.at(row + 1).toArray())
                texts << cell.toVariant().toString();
            // Each workbook row must hold the text of the cell that names the list row, such as
            // the party or product name.
            QVERIFY2(texts.contains(summary->cellText(row, field.constData())),
                     qPrintable(texts.join(S(" | "))));
        }
    }

    void exportNameAndFailure() {
        auto* summary = openSummary(1);
        summary->ApplyConditions(march());
        // The export name is the report title followed by both dates. The first title line repeats
        // the two dates.
        QCOMPARE(summary->ExportName(), S("应收汇总账 2024-03-01到2024-03-31"));
        QCOMPARE(summary->TitleLines().first(), S("起始日期: 2024-03-01 终止日期： 2024-03-31"));
        // A statement the database refuses leaves no columns, silently.
        QVERIFY(run(dm, S("ALTER TABLE tabCltType RENAME TO tabCltTypeGone")));
        summary->tbRefreshClick();
        QCOMPARE(summary->model()->columnCount(), 0);
        QVERIFY(prompt->texts().isEmpty());
        // The name is restored so tabCltType exists again for resetRows and later statements.
        QVERIFY(run(dm, S("ALTER TABLE tabCltTypeGone RENAME TO tabCltType")));
    }

    void aThousandChosenClientsWork() {
        sales();
        auto* summary = openSummary(1);
        ReportConditions c = march();
        // The 999 ids from 5000 up match no client, and 21 makes the thousandth.
        for (int i = 0; i < 999; ++i)
            c.clientIds << 5000 + i;
        c.clientIds << 21;
        summary->ApplyConditions(c);
        // Only client 21 is listed, closing at 850 as over March without the extra ids.
        QCOMPARE(summary->rowCount(), 1);
        QCOMPARE(figure(*summary, 0, "Closing"), Money::fromInt(850));
    }
};

SALES_DB_TEST_MAIN(TestPaySum)
#include "tst_paysum.moc"
