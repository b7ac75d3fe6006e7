/*
 * Tests the warnings window TfrmPrompt and the WarningQueries behind it against a test account
 * set. Each case writes rows into the sales, receipt, purchase, product, stock, client and
 * transport tables through small insert helpers. It then opens the window for one warning kind
 * under the rights in main->PowerList and reads the grids, summary lines and memo. Pages 1 to 6
 * are overdue receivables, overdue payables, low stock, credit overrun, sales shortfall and
 * overdue transport; kind 0 opens every permitted page. Some cases call WarningQueries directly to
 * check the queries, sorting, period and summary-line helpers without the window.
 */
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/warnings/WarningQueries.h"
#include "core/warnings/WarningsWindow.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridPrinter.h"
#include "sales/SaleBill.h"
#include "stock/ComeInBill.h"
#include "support/AccountSetCase.h"
#include "support/PreviewPdf.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <algorithm>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMdiArea>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

namespace {

using TestRows::S;

// Taken once, when the binary starts; every due date in the test data is built relative to it.
const QDate Today = QDate::currentDate();

// Dereferences the parse result, so the text must be a valid amount; only literals written in this
// file pass through here.
QVariant money(const char* text) {
    return Money::parse(QString::fromUtf8(text))->toVariant();
}

// Reads the cell through the model, so it sees the text as the grid would show it, padding
// included.
QString cell(const QTableView* grid, int index, int column, int role = Qt::DisplayRole) {
    return grid->model()->index(index, column).data(role).toString();
}

// Trims each cell so that padded figures compare as plain numbers; call cell() directly when the
// padding matters.
QStringList row(const QTableView* grid, int index) {
    QStringList texts;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        texts << cell(grid, index, column).trimmed();
    return texts;
}

QStringList headers(const QTableView* grid) {
    QStringList texts;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        texts << grid->model()->headerData(column, Qt::Horizontal).toString();
    return texts;
}

// The widths a grid was given, each no narrower than its caption needs.
QList<int> atLeastCaptions(const QTableView* grid, const QList<int>& set) {
    QList<int> list;
    for (int column = 0; column < set.size(); ++column)
        list << std::max(set[column], grid->horizontalHeader()->sectionSizeHint(column));
    return list;
}

QList<int> widths(const QTableView* grid) {
    QList<int> list;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        list << grid->columnWidth(column);
    return list;
}

} // namespace

// Each case writes its own rows through the helpers below and opens the window for one kind;
// resetRows empties the tables it writes to.
class TestWarnings : public AccountSetCase {
    Q_OBJECT

    void run(const QString& sql, const QVariantList& values = {}) {
        TestRows::execOrFail(dm, sql, values);
    }
    // Inserts a sale for salesman '001', who is added in prepareAccountSet and shown in the last
    // column. RecDate is the due date and RecNum the total. fin and strike default to 0, meaning
    // not settled and not reversed.
    void sale(int id, const QString& no, int client, const QVariant& due, const char* total,
              int fin = 0, int strike = 0) {
        run(S("INSERT INTO tabSales (SaleID, SaleNO, ClientID, ManID, RecDate, RecNum, FinFlag, "
              "StrikeFlag) VALUES (?, ?, ?, '001', ?, ?, ?, ?)"),
            {id, no, client, due, money(total), fin, strike});
    }
    // Writes a receipt numbered "SK<id>" for client 10 with one line paying the amount against
    // saleId. Further calls with the same saleId add to what that sale has received.
    void received(int receipt, int saleId, const char* amount) {
        run(S("INSERT INTO tabReceive (ID, RecNo, ClientID) VALUES (?, ?, 10)"),
            {receipt, QStringLiteral("SK%1").arg(receipt)});
        run(S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (?, ?, ?)"),
            {receipt, money(amount), saleId});
    }
    // credit goes to CreditDegree and saleMin to the minimum the shortfall page checks. csFlag 1
    // marks a supplier, which the shortfall query leaves out.
    void client(int id, const QString& no, const QString& name, const char* credit,
                const char* saleMin, int csFlag = 0) {
        run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CreditDegree, SaleMin, CSFlag) "
              "VALUES (?, ?, ?, ?, ?, ?)"),
            {id, no, name, money(credit), money(saleMin), csFlag});
    }
    // ProductNO becomes "P<id>". storFlag 0 marks a product not kept in stock, which the low-stock
    // page skips; lowLimit is compared with the sum of the product's stock rows.
    void product(int id, int storFlag, double lowLimit) {
        run(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit, StorFlag, "
              "LowLimit) VALUES (?, ?, ?, '001', ?, ?, ?)"),
            {id, QStringLiteral("P%1").arg(id), S("螺丝"), S("个"), storFlag, lowLimit});
    }
    // Writes one stock row at place 1. strike 1 marks a reversed row, which is left out of the
    // stock sum.
    void stock(int product, const char* quantity, int strike = 0) {
        run(S("INSERT INTO TabStoreDuct (DuctID, PlaceID, SNumber, WinFlag, StrikeFlag) "
              "VALUES (?, 1, ?, 0, ?)"),
            {product, money(quantity), strike});
    }
    WarningQueries queries() { return WarningQueries(dm); }
    // ShowPrompt(kind) opens the window, which is then looked up by class name among the main
    // window's children; the result is null if it is not there.
    TfrmPrompt* openWindow(int kind) {
        main->ShowPrompt(kind);
        return qobject_cast<TfrmPrompt*>(main->Children().find(QStringLiteral("TfrmPrompt")));
    }

public:
    TestWarnings() : AccountSetCase(QString()) {}

private:
    // Registers the window classes the tests open or jump to, and adds salesman '001' once for the
    // whole account set.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        WindowRegistry::add<TfrmPrompt>();
        WindowRegistry::add<TfrmSaleBill>();
        WindowRegistry::add<TfrmComeInBill>();
        run(S("INSERT INTO TabMan (ManID, ManName) VALUES ('001', '张三')"));
    }
    // Empties every table the tests write to and keeps clients 1 and 2; purchase rows below use
    // supplier 1. It then adds client 10 with credit 100 and no sales minimum, and shows the main
    // window.
    void resetRows() override {
        for (const char* table : {"tabSales", "tabReceive", "tabReceiveSub", "tabComeIn", "tabPay",
                                  "tabPaySub", "tabProduct", "TabStoreDuct", "tabTranPay"})
            run(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        run(S("DELETE FROM tabClient WHERE ID > 2"));
        client(10, S("C10"), S("东方商行"), "100", "0");
        showMainWindow();
    }

private slots:
    void overdueReceivables_data() {
        QTest::addColumn<QVariant>("due");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("receipts");
        QTest::addColumn<int>("fin");
        QTest::addColumn<int>("strike");
        QTest::addColumn<QStringList>("shown"); // unpaid, ratio; empty: not listed
        // Unpaid is the total minus what was received, and the ratio is unpaid over total: 60 of
        // 100 gives 60.00 and 60.00%.
        QTest::newRow("due today, 40 of 100 received")
            << QVariant(Today) << "100" << QStringList{"40"} << 0 << 0
            << QStringList{"60.00", "60.00%"};
        // Only the date counts, so a due time later today is still overdue.
        QTest::newRow("due later today")
            << QVariant(QDateTime(Today, QTime(18, 30))) << "100" << QStringList{} << 0 << 0
            << QStringList{"100.00", "100.00%"};
        // 300 − 100 − 0.5 = 199.50, and 199.5 / 300 = 66.50%.
        QTest::newRow("two receipts")
            << QVariant(Today.addDays(-30)) << "300" << QStringList{"100", "0.5"} << 0 << 0
            << QStringList{"199.50", "66.50%"};
        // 1 / 3 is shown as a percentage to two decimals: 33.33%.
        QTest::newRow("ratio to 1/10000") << QVariant(Today.addDays(-1)) << "3" << QStringList{"2"}
                                          << 0 << 0 << QStringList{"1.00", "33.33%"};
        // A future due date, a settled sale (FinFlag 1), a reversed sale (StrikeFlag 1) and a zero
        // total each keep the sale off the list.
        QTest::newRow("due tomorrow")
            << QVariant(Today.addDays(1)) << "100" << QStringList{} << 0 << 0 << QStringList{};
        QTest::newRow("fully received")
            << QVariant(Today) << "100" << QStringList{} << 1 << 0 << QStringList{};
        QTest::newRow("reversed") << QVariant(Today) << "100" << QStringList{} << 0 << 1
                                  << QStringList{};
        QTest::newRow("zero total")
            << QVariant(Today) << "0" << QStringList{} << 0 << 0 << QStringList{};
    }
    // Every caption reads whole, the 20 px "编号" too.
    void columnsOpenWideEnoughForTheirCaptions() {
        // All six rights are granted, so every page has a grid to check.
        main->PowerList = {S("414"), S("415"), S("416"), S("417"), S("440"), S("441")};
        TfrmPrompt* window = openWindow(0);
        QVERIFY(window);
        for (int page = 1; page <= 5; ++page) {
            QTableView* grid = window->grid(page);
            const QFontMetrics metrics(grid->horizontalHeader()->font());
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
                // The +4 leaves room beyond the bare caption width. On failure the message names
                // the page and the caption.
                QVERIFY2(grid->columnWidth(c) >= metrics.horizontalAdvance(caption) + 4,
                         qPrintable(QString::number(page) + QLatin1Char(' ') + caption));
            }
        }
    }

    void overdueReceivables() {
        QFETCH(QVariant, due);
        QFETCH(QString, total);
        QFETCH(QStringList, receipts);
        QFETCH(int, fin);
        QFETCH(int, strike);
        QFETCH(QStringList, shown);
        // The sale is always sale 1 for client 10; receipts are numbered from 100 upward and all
        // paid against sale 1.
        sale(1, S("XS-1"), 10, due, total.toUtf8().constData(), fin, strike);
        for (int i = 0; i < receipts.size(); ++i)
            received(100 + i, 1, receipts[i].toUtf8().constData());
        main->PowerList = {QStringLiteral("414")};
        TfrmPrompt* window = openWindow(1);
        QVERIFY(window);
        // receivables() is the window's loaded row list, and its size must be 0 or 1 as the data
        // row says.
        QCOMPARE(window->receivables().size(), shown.isEmpty() ? 0 : 1);
        if (shown.isEmpty()) {
            // An empty result leaves the grid with no rows at all, not a single placeholder row.
            QCOMPARE(window->grid(1)->model()->rowCount(), 0); // no blank row
            return;
        }
        const QStringList cells = row(window->grid(1), 0);
        // Column 0 is the row number, followed by the bill number and the client name. The total
        // in column 4 is not compared; columns 5 and 6 are.
        QCOMPARE(cells.mid(0, 3), (QStringList{"1", "XS-1", S("东方商行")}));
        QCOMPARE(cells[3], due.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(cells.mid(5, 2), shown);
        QCOMPARE(cells[7], S("张三"));
        // "%10.2f": right-aligned in ten places.
        QCOMPARE(cell(window->grid(1), 0, 5).size(), 10);
    }

    void overduePayables() {
        const QString receipt =
            S("INSERT INTO tabComeIn (ComeInID, ComeInNo, SupplyID, PayNum, "
              "PayDate, FinFlag, StrikeFlag, WinFlag) VALUES (?, ?, 10, ?, ?, ?, ?, ?)");
        // Receipts 3 to 5 are excluded because they are due tomorrow, settled or reversed. Receipt
        // 2, with WinFlag 4, still counts.
        run(receipt, {1, S("JH-1"), money("200"), Today, 0, 0, 0});
        run(receipt, {2, S("RK-2"), money("80"), Today.addDays(-3), 0, 0, 4});
        run(receipt, {3, S("JH-3"), money("80"), Today.addDays(1), 0, 0, 0});
        run(receipt, {4, S("JH-4"), money("80"), Today, 1, 0, 0});
        run(receipt, {5, S("JH-5"), money("80"), Today, 0, 1, 0});
        run(S("INSERT INTO tabPay (ID, PayNo, SupplyID) VALUES (7, 'FK7', 1)"));
        // The two payment lines against receipt 1 are summed: 200 − 20 − 30 = 150 unpaid, and 150
        // / 200 = 75.00%. Receipt 2 has no payments, so its ratio is 100.00%.
        run(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (7, 1, ?), (7, 1, ?)"),
            {money("20"), money("30")});
        QList<ClntMoney> rows;
        QVERIFY(queries().OverduePayables(Today, rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].BillNo, S("RK-2")); // every kind of the table qualifies
        QCOMPARE(rows[1].BillNo, S("JH-1"));
        QCOMPARE(rows[1].Name, S("东方商行"));
        QCOMPARE(rows[1].DueDate, Today.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(rows[1].Unpaid, Money::fromInt(150));
        QCOMPARE(WarningQueries::Percent(rows[1].Ratio).trimmed(), QStringLiteral("75.00%"));
        QCOMPARE(WarningQueries::Percent(rows[0].Ratio).trimmed(), QStringLiteral("100.00%"));
    }

    void lowStock_data() {
        QTest::addColumn<int>("storFlag");
        QTest::addColumn<QStringList>("stocks");
        // A quantity written "~8" is a reversed row, which holds no stock.
        QTest::addColumn<QString>("shown"); // stock as shown; empty: not listed
        // With no stock rows the stock counts as 0.00, which is below the limit of 5, so the
        // product is listed.
        QTest::newRow("no stock rows") << 1 << QStringList{} << "0.00";
        // Stock equal to the limit counts as low and is listed; 5.0001 is above the limit and is
        // not.
        QTest::newRow("exactly the limit") << 1 << QStringList{"5"} << "5.00";
        // The stock rows are summed: 8 + (-3) = 5.
        QTest::newRow("limit from two rows") << 1 << QStringList{"8", "-3"} << "5.00";
        QTest::newRow("just above") << 1 << QStringList{"5.0001"} << "";
        QTest::newRow("reversed row left out") << 1 << QStringList{"5", "~8"} << "5.00";
        QTest::newRow("not kept in stock") << 0 << QStringList{} << "";
    }
    void lowStock() {
        QFETCH(int, storFlag);
        QFETCH(QStringList, stocks);
        QFETCH(QString, shown);
        product(1, storFlag, 5);
        for (const QString& quantity : stocks) {
            // The "~" prefix is stripped and turned into StrikeFlag 1.
            const bool reversed = quantity.startsWith(QLatin1Char('~'));
            stock(1, quantity.mid(reversed ? 1 : 0).toUtf8().constData(), reversed ? 1 : 0);
        }
        main->PowerList = {QStringLiteral("417")};
        TfrmPrompt* window = openWindow(3);
        QVERIFY(window);
        QCOMPARE(window->lowStock().size(), shown.isEmpty() ? 0 : 1);
        if (!shown.isEmpty())
            QCOMPARE(row(window->grid(3), 0),
                     (QStringList{"1", "P1", S("螺丝"), S("个"), "5.00", shown}));
        // The low-stock summary counts products with "种" rather than "条".
        QCOMPARE(window->summaryLine(3),
                 S("低于最低下限商品有: ") + QString::number(shown.isEmpty() ? 0 : 1) + S(" 种"));
    }

    void creditOverrun() {
        // QtyFormat is set to two decimals for this test only and cleared at its end, so it does
        // not carry over into other tests.
        QtyFormat = QStringLiteral("0.00");
        client(11, S("C11"), S("西山贸易"), "500", "0");
        client(12, S("C12"), S("无信誉"), "0", "0");
        // Client 10: credit 100; open sales 150 + 50 with 60 received: debt 140, over by 40.
        sale(1, S("XS-1"), 10, Today, "150");
        sale(2, S("XS-2"), 10, Today, "50");
        sale(3, S("XS-3"), 10, Today, "1000", 1);    // settled
        sale(4, S("XS-4"), 10, Today, "1000", 0, 1); // reversed
        received(1, 1, "60");
        received(2, 3, "1000"); // against the settled sale: not part of the debt
        // Client 11: debt exactly the credit.
        sale(5, S("XS-5"), 11, Today, "500");
        // Client 12: no credit, any debt is over it.
        sale(6, S("XS-6"), 12, Today, "0.01");
        // Client 13: open sale 200; 50 was received for a sale reversed since.
        client(13, S("C13"), S("南湖百货"), "100", "0");
        // The open 200 minus the 50 received against reversed sale 8 gives a debt of 150, which is
        // 50 over the credit of 100. A receipt counts here even though its sale was reversed.
        sale(7, S("XS-7"), 13, Today, "200");
        sale(8, S("XS-8"), 13, Today, "80", 0, 1);
        received(3, 8, "50");
        main->PowerList = {QStringLiteral("416")};
        TfrmPrompt* window = openWindow(4);
        QVERIFY(window);
        // Client 11's debt equals its credit of 500, so it is not listed; only debt above the
        // credit counts.
        QCOMPARE(window->credit().size(), 3);
        QCOMPARE(row(window->grid(4), 0),
                 (QStringList{"1", S("东方商行"), "100.00", "140.00", "40.00"}));
        // With a credit of 0, even a debt of 0.01 is over it by 0.01.
        QCOMPARE(row(window->grid(4), 1), (QStringList{"2", S("无信誉"), "0.00", "0.01", "0.01"}));
        QCOMPARE(row(window->grid(4), 2),
                 (QStringList{"3", S("南湖百货"), "100.00", "150.00", "50.00"}));
        QCOMPARE(window->summaryLine(4), S("信誉额超支客户: 3 条"));
        QtyFormat.clear();
    }

    void salesShortfall_data() {
        QTest::addColumn<QVariant>("saleDay");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("reversedPeriod");
        QTest::addColumn<QString>("actual"); // empty: not listed
        QTest::addColumn<QDate>("end");
        const QDate begin(2024, 3, 1);
        const QDate end(2024, 3, 31);
        // The minimum is 1000. A client whose sales in the period are at most that is listed with
        // its actual sales, so exactly 1000 is listed and 1000.01 is not.
        QTest::newRow("exactly the minimum") << QVariant(begin) << "1000" << false << "1000" << end;
        QTest::newRow("above the minimum") << QVariant(begin) << "1000.01" << false << "" << end;
        // A sale at 23:00 on the last day falls inside the period.
        QTest::newRow("last day with its time")
            << QVariant(QDateTime(end, QTime(23, 0))) << "1200" << false << "" << end;
        // A sale outside the period leaves actual sales at 0, so the client is listed.
        QTest::newRow("outside the period")
            << QVariant(QDate(2024, 4, 1)) << "5000" << false << "0" << end;
        // With reversedPeriod the dates are passed end first, and the sale on the 15th is still
        // found.
        QTest::newRow("ends exchanged")
            << QVariant(QDate(2024, 3, 15)) << "999" << true << "999" << end;
        // 9999-12-31 is the last day a date field takes.
        const QDate last(9999, 12, 31);
        // The sale's time on the last day still counts when the period ends on the largest date.
        QTest::newRow("period to the last day")
            << QVariant(QDateTime(last, QTime(23, 0))) << "999" << false << "999" << last;
    }
    void salesShortfall() {
        QFETCH(QVariant, saleDay);
        QFETCH(QString, amount);
        QFETCH(bool, reversedPeriod);
        QFETCH(QString, actual);
        QFETCH(QDate, end);
        client(11, S("C11"), S("西山贸易"), "0", "1000");
        // The supplier has the same minimum and no sales, yet it must not appear.
        client(12, S("S12"), S("供应商"), "0", "1000", 1); // suppliers never listed
        sale(1, S("XS-1"), 11, saleDay, amount.toUtf8().constData());
        QList<CreditInfo> rows;
        const QDate begin(2024, 3, 1);
        QVERIFY(queries().SalesShortfall(reversedPeriod ? end : begin, reversedPeriod ? begin : end,
                                         rows));
        QCOMPARE(rows.size(), actual.isEmpty() ? 0 : 1);
        if (!actual.isEmpty()) {
            QCOMPARE(rows[0].ClientNo, QStringLiteral("C11"));
            QCOMPARE(rows[0].Limit, Money::fromInt(1000));
            QCOMPARE(rows[0].Actual, *Money::parse(actual));
        }
    }

    void shortfallPageDefaultPeriodAndView() {
        client(11, S("C11"), S("西山贸易"), "0", "1000");
        // PreviousMonth gives the first and last day of the month before today, and the page opens
        // on that period.
        const auto [begin, end] = WarningQueries::PreviousMonth(Today);
        sale(1, S("XS-1"), 11, begin, "1000");
        main->PowerList = {QStringLiteral("440")};
        TfrmPrompt* window = openWindow(5);
        QVERIFY(window);
        QCOMPARE(window->beginDate()->date(), begin);
        QCOMPARE(window->endDate()->date(), end);
        // The end date is read-only, so the period can only be changed through its begin date.
        QVERIFY(window->endDate()->isReadOnly());
        QCOMPARE(row(window->grid(5), 0).mid(0, 3), (QStringList{"1", "C11", S("西山贸易")}));
        // "查看" over a period without the sale: the shortfall is the whole minimum.
        window->beginDate()->setDate(begin.addDays(1));
        window->btnViewClick();
        QCOMPARE(window->shortfall().size(), 1);
        QCOMPARE(window->shortfall()[0].Actual, Money());
        // The memo's last line is the summary for the new period, in the form 从 begin 到 end
        // followed by the count.
        QCOMPARE(window->memo()->toPlainText().split(QLatin1Char('\n')).last(),
                 S("从 ") + begin.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + S(" 到 ") +
                     end.toString(QStringLiteral("yyyy-MM-dd")) + S(" 客户销售反常客户: 1 条"));
    }

    void periods_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // Each case gives the first and last day of the month before today. February 2024 ends on
        // the 29th, the month before January falls in the prior year, and April has 30 days.
        QTest::newRow("leap February")
            << QDate(2024, 3, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("across the year")
            << QDate(2025, 1, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("thirty days")
            << QDate(2025, 5, 1) << QDate(2025, 4, 1) << QDate(2025, 4, 30);
    }
    void periods() {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QCOMPARE(WarningQueries::PreviousMonth(today), std::make_pair(first, last));
    }

    void linkedEndDate() {
        main->PowerList = {QStringLiteral("440")};
        TfrmPrompt* window = openWindow(5);
        QVERIFY(window);
        const QDate before = window->endDate()->date();
        window->beginDate()->setDate(QDate(2024, 3, 1));
        QCOMPARE(window->endDate()->date(), before); // not tied until ticked
        window->linked()->setChecked(true);
        // Once the box is ticked, the end date follows the begin date at one month later:
        // 2025-03-01 gives 2025-04-01 and 2024-02-10 gives 2024-03-10.
        window->beginDate()->setDate(QDate(2025, 3, 1));
        QCOMPARE(window->endDate()->date(), QDate(2025, 4, 1));
        window->beginDate()->setDate(QDate(2024, 2, 10));
        QCOMPARE(window->endDate()->date(), QDate(2024, 3, 10));
    }

    void overdueTransport() {
        run(S("INSERT INTO tabTranUnit (UnitNo, UnitName) VALUES ('U1', '顺达物流')"));
        const QString unit = QStringLiteral("(SELECT MAX(ID) FROM tabTranUnit)");
        const QString tran =
            S("INSERT INTO tabTranPay (TranNo, TranUnitID, StoreID, RecDate, todate, "
              "isto, GoodNum) VALUES (?, ") +
            unit + S(", 1, ?, ?, ?, ?)");
        // Only YS1 is overdue, with a todate of today and isto 0. YS2 has arrived (isto 1) and YS3
        // is due tomorrow.
        run(tran, {S("YS1"), Today.addDays(-5), Today, 0, money("12")});
        run(tran, {S("YS2"), Today.addDays(-5), Today.addDays(-1), 1, money("1")});
        run(tran, {S("YS3"), Today.addDays(-5), Today.addDays(1), 0, money("1")});
        // With kind 6 only the transport page opens, even though right 414 would allow page 1, and
        // it is the current page.
        main->PowerList = {QStringLiteral("414"), QStringLiteral("441")};
        TfrmPrompt* window = openWindow(6);
        QVERIFY(window);
        QVERIFY(!window->pageShown(1));
        QCOMPARE(window->pages()->currentWidget(), window->transportGrid());
        QCOMPARE(window->transport().size(), 1);
        const TransportInfo& found = window->transport()[0];
        QCOMPARE(found.TranNo, QStringLiteral("YS1"));
        QCOMPARE(found.Carrier, S("顺达物流"));
        QVERIFY(!found.Place.isEmpty());
        // Column 0 of the transport grid is hidden, and the footer counts the records.
        QVERIFY(window->transportGrid()->isColumnHidden(0));
        QCOMPARE(window->transportGrid()->footerText(1), S("记录为: 1"));
        // Activating the page again reloads it.
        window->ShowWarnings(0);
        QVERIFY(window->pageShown(1));
        // Tab 5 is the transport page. YS4 is added while tab 0 is current and appears only after
        // switching back to tab 5.
        window->pages()->setCurrentIndex(0);
        run(tran, {S("YS4"), Today.addDays(-5), Today, 0, money("1")});
        QCOMPARE(window->transport().size(), 1);
        window->pages()->setCurrentIndex(5);
        QCOMPARE(window->transport().size(), 2);
    }

    void summaryLines_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        QTest::newRow("receivables") << 1 << 3 << S("超期应收记录有: 3 条");
        QTest::newRow("payables") << 2 << 0 << S("超期应付记录有: 0 条");
        QTest::newRow("low stock") << 3 << 12 << S("低于最低下限商品有: 12 种");
        QTest::newRow("credit") << 4 << 1 << S("信誉额超支客户: 1 条");
        QTest::newRow("shortfall")
            << 5 << 2 << S("从 2024-03-01 到 2024-03-31 客户销售反常客户: 2 条");
    }
    void summaryLines() {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(QString, line);
        // SummaryLine depends only on page, count and period; of these lines, only the shortfall
        // line shows the period.
        QCOMPARE(WarningQueries::SummaryLine(WarningQueries::Page(page), count, QDate(2024, 3, 1),
                                             QDate(2024, 3, 31)),
                 line);
    }

    void pagesByRights_data() {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("pages"); // empty: the window closes
        // Each right opens one page here: 414 receivables, 415 payables, 417 low stock, 416
        // credit, 440 shortfall and 441 transport.
        QTest::newRow("only low stock") << QStringList{"417"} << 0 << QList<int>{3};
        QTest::newRow("all six") << QStringList{"414", "415", "416", "417", "440", "441"} << 0
                                 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("one kind of many") << QStringList{"414", "415"} << 2 << QList<int>{2};
        // Asking for a kind whose right is missing leaves no page to show, and the window closes.
        QTest::newRow("kind without its right") << QStringList{"414"} << 3 << QList<int>{};
    }
    void pagesByRights() {
        QFETCH(QStringList, rights);
        QFETCH(int, kind);
        QFETCH(QList<int>, pages);
        main->PowerList = rights;
        QPointer<TfrmPrompt> window = openWindow(kind);
        QVERIFY(window);
        if (pages.isEmpty()) {
            // The QPointer turns null once the window is deleted, which QTRY_VERIFY waits for.
            QTRY_VERIFY(!window);
            QCOMPARE(main->Children().count(), 0);
            return;
        }
        QList<int> shown;
        for (int page = 1; page <= 6; ++page)
            if (window->pageShown(page))
                shown << page;
        QCOMPARE(shown, pages);
        QCOMPARE(window->windowTitle(), S("预警提示"));
        // The current tab must be one of the visible ones.
        QVERIFY(window->pages()->isTabVisible(window->pages()->currentIndex()));
    }

    void windowAfterLogin_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QList<int>>("pages"); // empty: no window
        // Rights come as a comma-separated string.
        QTest::newRow("only low stock") << "417," << QList<int>{3};
        QTest::newRow("no warning right") << "406,402," << QList<int>{};
        QTest::newRow("nothing") << "" << QList<int>{};
        // The main window opens the window for the abnormal-sales right too.
        QTest::newRow("only abnormal sales") << "440," << QList<int>{5};
    }
    void windowAfterLogin() {
        QFETCH(QString, rights);
        QFETCH(QList<int>, pages);
        main->SetUserPower(rights, QStringLiteral("clerk"));
        // The main window looks for warnings half a second after the login.
        // A timer started after its one and due later fires after it, also
        // on a machine too busy to keep time.
        QObject afterIt;
        bool past = false;
        QTimer::singleShot(600, Qt::PreciseTimer, &afterIt, [&past] { past = true; });
        // Up to a minute is allowed for the 600 ms timer, since on a loaded machine it may fire
        // late.
        QTRY_VERIFY_WITH_TIMEOUT(past, 60000);
        auto* window =
            qobject_cast<TfrmPrompt*>(main->Children().find(QStringLiteral("TfrmPrompt")));
        // Without any warning right, no window is opened at all.
        QCOMPARE(window != nullptr, !pages.isEmpty());
        if (!window)
            return;
        QList<int> shown;
        for (int page = 1; page <= 6; ++page)
            if (window->pageShown(page))
                shown << page;
        QCOMPARE(shown, pages);
    }

    void layoutOfPages() {
        main->PowerList = {"414", "415", "416", "417", "440", "441"};
        TfrmPrompt* window = openWindow(0);
        QVERIFY(window);
        // Tab captions are listed in page order, 1 to 6.
        const QStringList captions{S("超期应收款"),         S("超期应付款"),
                                   S("低于库存下限的产品"), S("信誉额超支客户"),
                                   S("客户销售反常预警"),   S("过期运输记录")};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(window->pages()->tabText(i), captions[i]);
        QCOMPARE(headers(window->grid(1)),
                 (QStringList{S("编号"), S("销售单号"), S("客户名称"), S("限定日期"), S("总金额"),
                              S("欠款金额"), S("欠款率"), S("销售人员")}));
        // Each column has a set width and is widened to its caption where the caption needs more.
        QCOMPARE(widths(window->grid(1)),
                 atLeastCaptions(window->grid(1), QList<int>{20, 80, 80, 60, 50, 60, 50, 60}));
        QCOMPARE(headers(window->grid(2)),
                 (QStringList{S("编号"), S("入库单号"), S("供应商名称"), S("限定日期"), S("总金额"),
                              S("未还款金额"), S("欠款率")}));
        QCOMPARE(widths(window->grid(2)),
                 atLeastCaptions(window->grid(2), QList<int>{20, 100, 80, 60, 65, 65, 60}));
        QCOMPARE(widths(window->grid(3)),
                 atLeastCaptions(window->grid(3), QList<int>{30, 70, 80, 70, 70, 70}));
        QCOMPARE(headers(window->grid(4)),
                 (QStringList{S("编号"), S("客户名称"), S("信誉额"), S("欠款额"), S("超支额")}));
        QCOMPARE(widths(window->grid(5)),
                 atLeastCaptions(window->grid(5), QList<int>{30, 80, 160, 80, 80}));
        // These grids carry a tooltip for their double-click jump.
        QCOMPARE(window->grid(1)->toolTip(), S("双击导入销售单"));
        QCOMPARE(window->grid(2)->toolTip(), S("双击导入进货单"));
        QCOMPARE(window->grid(4)->toolTip(), S("双击导入客户详细资料"));
        // Summary lines in load order, the memo scrolled to its top.
        QCOMPARE(window->memo()->toPlainText().split(QLatin1Char('\n')).size(), 5);
        QCOMPARE(window->memo()->textCursor().position(), 0);
    }

    // A bill number, a date or a figure is never cut: each column opens as
    // wide as its widest text.
    void columnsHoldTheirWidestText() {
        // A long bill number and a seven-digit total are the widest texts the columns must fit.
        sale(1, S("XS-20261216-0001"), 10, Today.addDays(-3), "1234567.89");
        sale(2, S("XS-20261216-0002"), 10, Today.addDays(-40), "5");
        main->PowerList = {QStringLiteral("414")};
        TfrmPrompt* window = openWindow(1);
        QVERIFY(window);
        QTableView* grid = window->grid(1);
        const QFontMetrics metrics(grid->font());
        // Column 0, the row number, is skipped. The strict > leaves no text touching the column's
        // edge.
        for (int column = 1; column < grid->model()->columnCount(); ++column)
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString text = row(grid, r)[column];
                QVERIFY2(grid->columnWidth(column) > metrics.horizontalAdvance(text),
                         qPrintable(text + S(" in ") + QString::number(grid->columnWidth(column))));
            }
    }

    void sortByColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("order");
        // Totals 12.004 and 12.001 are equal to 1/100, so they keep their order.
        QTest::newRow("bill number") << 1 << QStringList{"A-1", "B-2", "a-3"};
        QTest::newRow("total to 1/100") << 4 << QStringList{"A-1", "B-2", "a-3"};
        // The ratios are 2.001/12.001 ≈ 0.1667 for a-3, 6.004/12.004 ≈ 0.5002 for B-2 and 1 for
        // A-1, in ascending order.
        QTest::newRow("ratio") << 6 << QStringList{"a-3", "B-2", "A-1"};
        // Column 0 is not a sort key, so the rows stay in the order they were loaded.
        QTest::newRow("row number does not sort") << 0 << QStringList{"B-2", "a-3", "A-1"};
    }
    void sortByColumn() {
        QFETCH(int, column);
        QFETCH(QStringList, order);
        sale(1, S("B-2"), 10, Today.addDays(-3), "12.004");
        sale(2, S("a-3"), 10, Today.addDays(-2), "12.001");
        sale(3, S("A-1"), 10, Today.addDays(-1), "5");
        received(1, 1, "6");  // ratio 0.5002
        received(2, 2, "10"); // ratio 0.1667; A-1 unpaid whole
        main->PowerList = {QStringLiteral("414")};
        TfrmPrompt* window = openWindow(1);
        QVERIFY(window);
        // SortPage reorders the page's rows by the column. The row numbers are then rewritten 1 to
        // 3, as the loop checks.
        window->SortPage(1, column);
        QStringList numbers;
        for (int i = 0; i < 3; ++i) {
            numbers << row(window->grid(1), i)[1];
            QCOMPARE(row(window->grid(1), i)[0], QString::number(i + 1));
        }
        QCOMPARE(numbers, order);
    }

    void sortLowStockByQuantity() {
        // The limits are 9, 3 and 3.004; only P1 has stock, 1 unit, so all three are below their
        // limits.
        product(1, 1, 9);
        product(2, 1, 3);
        product(3, 1, 3.004);
        stock(1, "1");
        QList<DuctInfo> rows;
        QVERIFY(queries().LowStock(rows));
        // Column 4 sorts by limit in ascending order: P2, P3, then P1 with 9.
        WarningQueries::SortRows(rows, 4);
        QStringList numbers;
        for (const DuctInfo& r : rows)
            numbers << r.ProductNo;
        QCOMPARE(numbers, (QStringList{"P2", "P3", "P1"}));
        // Column 5 sorts by stock, so P1, holding 1, goes after the two products with none.
        WarningQueries::SortRows(rows, 5);
        QCOMPARE(rows.last().ProductNo, QStringLiteral("P1"));
    }

    void doubleClickJumps_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("refused");
        // From page 1 the sale opens only with right 406, from page 2 the purchase only with 402,
        // and from page 4 the client list only with 209; rights 414 to 416 open the pages
        // themselves.
        QTest::newRow("sales bill without 406") << 1 << "414" << true;
        QTest::newRow("sales bill") << 1 << "406" << false;
        QTest::newRow("purchase bill without 402") << 2 << "406" << true;
        QTest::newRow("purchase bill") << 2 << "402" << false;
        QTest::newRow("client list without 209") << 4 << "402" << true;
        QTest::newRow("client list") << 4 << "209" << false;
    }
    void doubleClickJumps() {
        QFETCH(int, page);
        QFETCH(QString, right);
        QFETCH(bool, refused);
        sale(7, S("XS-7"), 10, Today, "150");
        run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, SupplyID, PayNum, PayDate, WinFlag, "
              "WholeNo) VALUES (8, 'JH-8', 1, ?, ?, 0, 8)"),
            {money("10"), Today});
        main->PowerList = {"414", "415", "416", right};
        TfrmPrompt* window = openWindow(page);
        QVERIFY(window);
        // The view's double-click on the first row's bill number.
        QTableView* grid = window->grid(page);
        // Emitting the signal runs the window's handler as a double-click on row 0, column 1
        // would.
        emit grid->doubleClicked(grid->model()->index(0, 1));
        QCOMPARE(prompt->said(S("您没有被授权使用该功能！")), refused);
        if (refused) {
            QCOMPARE(prompt->requests().last().title, S("系统提示"));
            return;
        }
        if (page == 4)
            return; // the record browser registers itself elsewhere
        if (page == 1) {
            // The real sales bill, showing the overdue bill.
            auto* bill = qobject_cast<TfrmSaleBill*>(main->GetSaleBill());
            QVERIFY(bill);
            // The existing sale 7 is opened, not a new bill.
            QCOMPARE(bill->document().header.SaleID, QStringLiteral("7"));
            QCOMPARE(bill->document().header.SaleNO, S("XS-7"));
            QVERIFY(!bill->document().isNew);
            return;
        }
        // The real goods receipt, showing the unpaid receipt.
        auto* bill = qobject_cast<TfrmComeInBill*>(main->GetComeInBill());
        QVERIFY(bill);
        QCOMPARE(bill->document().header.ComeInID, QStringLiteral("8"));
        QCOMPARE(bill->document().header.ComeInNo, S("JH-8"));
        QVERIFY(!bill->document().isNew);
    }

    void screenshotsOfEveryPage() {
        sale(7, S("XS-7"), 10, Today, "150");
        run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, SupplyID, PayNum, PayDate, WinFlag, "
              "WholeNo) VALUES (8, 'JH-8', 1, ?, ?, 0, 8)"),
            {money("10"), Today});
        product(1, 1, 9);
        stock(1, "1");
        main->PowerList = {"414", "415", "416", "417", "440", "441"};
        TfrmPrompt* window = openWindow(0);
        QVERIFY(window);
        auto* pages = window->findChild<QTabWidget*>();
        QVERIFY(pages);
        // A fixed size gives every screenshot the same dimensions.
        window->resize(1000, 600);
        const QString folder = QCoreApplication::applicationDirPath() + S("/screenshots");
        QDir().mkpath(folder);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            // Each tab is made current before the grab so that its own page is painted.
            QVERIFY(window->grab().save(folder + S("/warnings_page_%1.png").arg(page + 1)));
        }
    }

    void doubleClickOnVanishedBill() {
        sale(7, S("XS-7"), 10, Today, "150");
        main->PowerList = {"414", "406"};
        TfrmPrompt* window = openWindow(1);
        QVERIFY(window);
        // The sale is deleted after the window has loaded it, so its row now points to a missing
        // bill.
        run(S("DELETE FROM tabSales"));
        window->OpenRow(1, 0);
        // Opening that row shows no message and opens no sale bill.
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(main->GetSaleBill(), nullptr);
    }

    void rowColours() {
        sale(1, S("XS-1"), 10, Today, "10");
        sale(2, S("XS-2"), 10, Today, "20");
        main->PowerList = {QStringLiteral("414")};
        TfrmPrompt* window = openWindow(1);
        QVERIFY(window);
        QTableView* grid = window->grid(1);
        // Row 1 becomes the current row so its colour can be told apart from row 0's.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        const QImage image = grid->viewport()->grab().toImage();
        auto colourAt = [&](int r, int c) {
            const QRect cell = grid->visualRect(grid->model()->index(r, c));
            // Samples one pixel just inside the cell's top-left corner, clear of the grid line.
            return QColor(image.pixel(cell.left() + 1, cell.top() + 1));
        };
        QCOMPARE(colourAt(0, 2), QColor(206, 250, 245));
        QCOMPARE(colourAt(1, 2), QColor(245, 250, 125));
        // The row-number column is painted in the palette's button colour.
        QCOMPARE(colourAt(0, 0), grid->palette().color(QPalette::Button));
        auto alignment = [&](int c) {
            return grid->model()->index(0, c).data(Qt::TextAlignmentRole).toInt() &
                   Qt::AlignHorizontal_Mask;
        };
        // Figures are right-aligned and names are left-aligned.
        QCOMPARE(alignment(4), int(Qt::AlignRight));
        QCOMPARE(alignment(2), int(Qt::AlignLeft));
    }

    // Without a printer the preview still opens, and its print button writes
    // the page's rows into a PDF: nothing is refused.
    void printPreview() {
        sale(1, S("XS-1"), 10, Today, "10");
        main->PowerList = {QStringLiteral("414")};
        TfrmPrompt* window = openWindow(1);
        QVERIFY(window);
        const QString pdf = QDir::temp().filePath(
            S("warnings_preview_%1.pdf").arg(QCoreApplication::applicationPid()));
        QFile::remove(pdf);
        PreviewPdf::Capture capture;
        // PreviewPdf::printInto builds the interceptor that handles the preview dialog, writing to
        // pdf and recording into capture. It is cleared right after the click.
        ModalRunner::setInterceptor(PreviewPdf::printInto(pdf, capture));
        window->printButton()->click();
        ModalRunner::setInterceptor({});
        // No prompt may appear; if one does, its texts become the failure message.
        QVERIFY2(prompt->requests().isEmpty(), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(capture.pages, 1);
        const QString text = PreviewPdf::text(pdf);
        QFile::remove(pdf);
        QVERIFY2(text.contains(S("XS-1")), qPrintable(text));
        // The printout carries the print date in ISO form.
        QVERIFY2(text.contains(S("打印日期:") + QDate::currentDate().toString(Qt::ISODate)),
                 qPrintable(text));
    }

    void gridPrinterPages_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("morePages");
        QTest::newRow("empty grid") << 0 << false;
        QTest::newRow("a few rows") << 5 << false;
        QTest::newRow("many rows") << 400 << true;
    }
    void gridPrinterPages() {
        QFETCH(int, rows);
        QFETCH(bool, morePages);
        QTableWidget grid(rows, 3);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QString::number(r * 10 + c)));
        QTemporaryDir folder;
        QPdfWriter pdf(folder.filePath(QStringLiteral("grid.pdf")));
        // The header lines given to GridPrinter end with an empty one, and print returns the
        // number of pages.
        const int pages =
            GridPrinter(grid, {S("超期应收记录有: 1 条"), S("打印日期: 2024-03-01"), QString()})
                .print(pdf);
        // Even an empty grid prints one page, while 400 rows need more than one.
        QVERIFY(pages >= 1);
        QCOMPARE(pages > 1, morePages);
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("grid.pdf"))).size() > 0);
    }
};

SALES_DB_TEST_MAIN(TestWarnings)
#include "tst_warnings.moc"
