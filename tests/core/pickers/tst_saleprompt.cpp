/*
 * Tests a sales pick dialog, TfrmSalePrompt, against a test database that initTestCase seeds once
 * and every later test reads. Each test builds a fresh dialog and calls one of four entry points:
 * ShowPickList for bill and batch lists, ShowClientInfo for a party card, ShowPayProcess for a
 * receipt or payment history, or AddLine for message lines. It then checks the page shown, the
 * title, the grid captions, widths, cells and footers. Clicks are played inside runModal, which
 * sets an interceptor on ModalRunner so a lambda runs while the dialog is shown and the dialog's
 * result comes back. The choice is then read from the public SelID, SelNo and SelText fields and
 * the batch fields.
 */
#include "core/pickers/SalePrompt.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "support/GridColumns.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>

namespace {

using TestRows::S;

// Captured once, so the seeded rows and the dates each test expects are all counted from the same
// day.
const QDate Today = QDate::currentDate();

// Dereferences the parse result, so the text must be a valid amount; the variant returned is what
// the inserts bind as a parameter.
QVariant money(const char* text) {
    return Money::parse(QString::fromUtf8(text))->toVariant();
}

// Dates in grid cells and in SelText are compared as yyyy-MM-dd text; for example, day(20) is the
// due date seeded for order XD-2.
QString day(int offset) {
    return Today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// Runs the dialog modally; `act` plays the user and the dialog's result comes back.
int runModal(TfrmSalePrompt& dialog, const std::function<void()>& act) {
    // The interceptor replaces the modal run: it shows the dialog so clicks reach its widgets,
    // then lets `act` play the user.
    const auto previous = ModalRunner::setInterceptor([&](QDialog& shown) {
        shown.show();
        act();
        // A dialog still visible after `act` was closed by no click, so -1 stands for "no result"
        // and any check for Accepted or Rejected then fails.
        const int result = shown.isVisible() ? -1 : shown.result();
        shown.hide();
        return result;
    });
    const int result = ModalRunner::exec(dialog);
    // Restoring the earlier interceptor keeps this one from acting on dialogs run by later tests.
    ModalRunner::setInterceptor(previous);
    return result;
}

// Column 1 is used because column 0 is hidden in every grid these tests check.
void selectRow(FooterGrid* grid, int row) {
    grid->setCurrentIndex(grid->model()->index(row, 1));
}

// Tests compare this against caption lists that leave out the hidden first column.
QStringList visibleCaptions(const FooterGrid* grid) {
    return shownColumns(*grid).captions;
}

QList<int> visibleWidths(const FooterGrid* grid) {
    return shownColumns(*grid).widths;
}

// Reads every model column, hidden ones too, so an expected footer list can be longer than the
// caption list; sales orders have 4 captions but 5 footers.
QStringList footers(const FooterGrid* grid) {
    QStringList texts;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        texts << grid->footerText(column);
    return texts;
}

// Display text of one column from top to bottom; tests use it to check both the content and the
// row order.
QStringList column(const FooterGrid* grid, int index) {
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, index).data().toString();
    return texts;
}

} // namespace

// Every test shares the database and rows seeded in initTestCase; pickColumnsShowTheirWholeText
// adds rows only for supplier 12 and product 3, which no other test lists.
class TestSalePrompt : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    // Tests check that its requests() stay empty, so showing a list raises no message prompt.
    RecordingPrompt prompt;

    // Wraps TestRows::execOrFail with the data module this test opened, binding `values` to the
    // statement's placeholders in order.
    void run(const QString& sql, const QVariantList& values = {}) {
        TestRows::execOrFail(dm, sql, values);
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        // All seed rows go in one transaction, and the commit is verified at the end.
        TransactionGuard guard(dm.acnDB);
        // Client 10 is a customer (CSFlag 0) with a credit limit of 5000 and a balance of -12.5;
        // its TypeID 1 shows on the party card as 银行业.
        run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, ClGrdID, CreditDegree, Rebate, "
              "AccountRec, TypeID, "
              "ManName, Phone, Fax, Mobile, ImpInfo, AccountNo, DutiesNo, Address, Commerce, "
              "Remark, CSFlag) "
              "VALUES (10, 'C10', '东方商行', 'A', ?, 0.95, ?, 1, '王经理', '0571-1', '0571-2', "
              "'139', '工行', "
              "'6222', 'TAX1', '杭州', '上海', '老客户', 0)"),
            {money("5000"), money("-12.5")});
        // Supplier 11 (CSFlag 1) has most card fields left empty, so its card shows those labels
        // with no value.
        run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, ClGrdID, CreditDegree, Rebate, "
              "AccountRec, TypeID, "
              "CSFlag) VALUES (11, 'S11', '远东五金', 'B', ?, 1, ?, 2, 1)"),
            {money("100"), money("20")});
        // Salesman 001 fills the salesman column of sales and receipts; rows seeded with a null
        // ManID show an empty cell.
        run(S("INSERT INTO TabMan (ManID, ManName) VALUES ('001', '张三')"));

        // Sales orders of client 10: two open, one fulfilled, one reversed; one of another client.
        const QString order =
            S("INSERT INTO TabOutOrder (OrderID, OrderNO, OrderTime, ClientID, RecNum, RecDate, "
              "FinFlag, StrikeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Only orders 1 and 2 are open orders of client 10: XD-3 is finished, XD-4 is reversed and
        // XD-5 belongs to client 2. Their totals give the footer 1000.5 + 234 = 1,234.50.
        run(order, {1, S("XD-1"), Today.addDays(-1), 10, money("1000.5"), Today.addDays(10), 0, 0});
        run(order, {2, S("XD-2"), Today, 10, money("234"), Today.addDays(20), 0, 0});
        run(order, {3, S("XD-3"), Today, 10, money("1"), Today, 1, 0});
        run(order, {4, S("XD-4"), Today, 10, money("1"), Today, 0, 1});
        run(order, {5, S("XD-5"), Today, 2, money("1"), Today, 0, 0});

        // Sales of client 10, with returned quantities on their lines.
        const QString sale =
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, ManID, PlaceID, RecNum, "
              "StrikeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Sale 103 lies two days back, outside the yesterday-to-today range the dialog opens with,
        // and sale 104 is reversed. The default list is therefore XS-101 and XS-102, totalling 300
        // + 200 = 500.00.
        run(sale, {101, S("XS-101"), Today.addDays(-1), 10, S("001"), 1, money("300"), 0});
        run(sale, {102, S("XS-102"), Today, 10, QVariant(), 2, money("200"), 0});
        run(sale, {103, S("XS-103"), Today.addDays(-2), 10, S("001"), 1, money("7"), 0});
        run(sale, {104, S("XS-104"), Today, 10, S("001"), 1, money("9"), 1});
        const QString saleLine = S("INSERT INTO tabSaleSub (SaleID, UPrice, Rebate, BackNum, "
                                   "TaxRate) VALUES (?, ?, ?, ?, ?)");
        // The returned total of sale 101 is price × rebate × returned quantity × (1 + tax) summed
        // over its lines: 10 × 0.9 × 2 × 1.17 = 21.06, plus 5 × 1 × 1 × 1 = 5, giving 26.06. Sale
        // 102 has nothing returned, so it shows 0.00.
        run(saleLine, {101, money("10"), money("0.9"), money("2"), money("0.17")});
        run(saleLine, {101, money("5"), money("1"), money("1"), money("0")});
        run(saleLine, {102, money("5"), money("1"), money("0"), money("0")});

        // Goods receipts of supplier 11 with their stock lines.
        const QString receipt =
            S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, ManID, PlaceID, "
              "PayNum, StrikeFlag, WinFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)");
        // Receipts 201 and 202 are listed for supplier 11, totalling 800 + 100.5 = 900.50; 203 is
        // reversed and 204 belongs to supplier 1.
        run(receipt, {201, S("JH-201"), Today, 11, S("001"), 2, money("800"), 0});
        run(receipt, {202, S("JH-202"), Today.addDays(-1), 11, QVariant(), 1, money("100.5"), 0});
        run(receipt, {203, S("JH-203"), Today, 11, S("001"), 1, money("5"), 1});
        run(receipt, {204, S("JH-204"), Today, 1, S("001"), 1, money("5"), 0});

        // Stock lines of product 1: two open batches, one used up, one sale;
        // the receipt lines of receipt 201.
        const QString line =
            S("INSERT INTO TabStoreDuct (ID, PID, DuctID, PlaceID, SNumber, batrefNum, cBatch, "
              "Remark, "
              "BatDate, BillNo, RecDate, CostPrice, UPrice, TaxRate, BackNum, WinFlag) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        run(line, {401, 201, 1, 1, money("10"), money("4"), S("B1"), S("进货入库"),
                   QDate(2030, 6, 1), S("JH-201"), Today.addDays(-1), money("2.5"), money("10"),
                   money("0.1"), money("3"), 0});
        run(line, {402, 202, 1, 2, money("5"), money("0"), S("B2"), S("进货入库"),
                   QDate(2030, 3, 1), S("JH-202"), Today.addDays(-1), money("2.4"), money("2.4"),
                   money("0.13"), money("0"), 0});
        run(line, {403, 202, 1, 1, money("3"), money("3"), S("B3"), S("进货入库"),
                   QDate(2030, 1, 1), S("JH-202"), Today.addDays(-1), money("2.2"), money("2.2"),
                   money("0.13"), money("0"), 0});
        run(line,
            {404, 101, 1, 1, money("-2"), money("0"), S("B1"), S("销售出货"), QDate(2030, 6, 1),
             S("XS-101"), Today, money("2.5"), money("3.5"), money("0.13"), money("0"), 1});
        run(line, {405, 103, 1, 2, money("-1"), money("0"), S("B2"), S("销售出货"),
                   QDate(2030, 3, 1), S("XS-103"), Today.addDays(-5), money("2.4"), money("3.6"),
                   money("0.13"), money("0"), 1});
        // A sale line whose sale shares receipt 201's ID, with a returned
        // quantity: it is no line of the receipt.
        run(line,
            {406, 201, 2, 1, money("-4"), money("0"), S("B9"), S("销售出货"), QDate(2030, 6, 1),
             S("XS-201"), Today, money("2"), money("5"), money("0"), money("2"), 1});

        // Purchase orders of supplier 11.
        const QString purchase =
            S("INSERT INTO TabInOrder (OrderID, OrderNO, OrderTime, ClientID, RecNum, RecDate, "
              "FinFlag, StrikeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Order 302 is finished, so the purchase-order list holds only JD-301, due day(5).
        run(purchase, {301, S("JD-301"), Today, 11, money("50"), Today.addDays(5), 0, 0});
        run(purchase, {302, S("JD-302"), Today, 11, money("60"), Today.addDays(5), 1, 0});

        // Receipts of sale 101 (one refund line of -20) and a payment of receipt 201.
        run(S("INSERT INTO tabReceive (ID, RecNo, RecDate, TotReceiveIt) VALUES (501, 'SK-501', "
              "'2025-01-02', ?)"),
            {money("1000")});
        run(S("INSERT INTO tabReceive (ID, RecNo, RecDate, TotReceiveIt) VALUES (502, 'SK-502', "
              "'2025-01-05', ?)"),
            {money("50")});
        // Sale 101 has one receipt line of 100 and one of -20; the history lists both, while the
        // received amount counts only the 100.
        run(S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (501, ?, 101), (502, ?, "
              "101)"),
            {money("100"), money("-20")});
        run(S("INSERT INTO tabPay (ID, PayNo, PayDate, TotPayIt) VALUES (601, 'FK-601', ?, ?)"),
            {Today.addDays(-1), money("500")});
        // This payment line gives receipt 201 a paid amount of 300.25 in its payment history.
        run(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (601, 201, ?)"),
            {money("300.25")});
        QVERIFY(guard.commit());
    }

    // Each row lists a kind's argument and expected title, visible captions, minimum widths,
    // second-column cells and footers, and whether the date panel shows. It also gives the row to
    // pick and the SelID, SelNo and SelText that pick yields.
    void pickListShowsItsKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QStringList>("numbers"); // the second column, in order
        QTest::addColumn<QStringList>("footers"); // every column's footer
        QTest::addColumn<bool>("datePanel");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QStringList>("result"); // SelID, SelNo, SelText

        // Picking row 1 chooses order 2; for orders, SelText holds the due date.
        QTest::newRow("0 sales orders")
            << 0 << S("10") << S("       从下表中选择一张销售定单进行销售：")
            << QStringList{S("订单号"), S("单据日期"), S("总金额"), S("收款期限")}
            << QList<int>{120, 85, 110, 95} << QStringList{S("XD-1"), S("XD-2")}
            << QStringList{QString(), S("记录为: 2"), QString(), S("总金额为: 1,234.50"), QString()}
            << false << 1 << QStringList{S("2"), S("XD-2"), day(20)};
        // For sales, picking row 0 yields the warehouse name of PlaceID 1 as SelText; the footers
        // are 500.00 and the 26.06 from the lines of sale 101.
        QTest::newRow("1 sales") << 1 << S("10") << S("       从下表中选择一张销售单进行销售：")
                                 << QStringList{S("销售单号"), S("开单时间"), S("业务员"),
                                                S("仓库"),     S("总金额"),   S("已退总额")}
                                 << QList<int>{98, 65, 60, 65, 69, 69}
                                 << QStringList{S("XS-101"), S("XS-102")}
                                 << QStringList{QString(),
                                                S("记录为: 2"),
                                                QString(),
                                                QString(),
                                                QString(),
                                                S("总金额为: 500.00"),
                                                S("已退总额为: 26.06")}
                                 << true << 0 << QStringList{S("101"), S("XS-101"), S("主仓库")};
        QTest::newRow("2 goods receipts")
            << 2 << S("11") << S("       从下表中选择一张入库单进行退货：")
            << QStringList{S("入库单号"), S("进货时间"), S("业务员"),
                           S("仓库"),     S("总金额"),   S("已退总额")}
            << QList<int>{98, 65, 60, 65, 69, 69} << QStringList{S("JH-201"), S("JH-202")}
            << QStringList{QString(),
                           S("记录为: 2"),
                           QString(),
                           QString(),
                           QString(),
                           S("总金额为: 900.50"),
                           S("已退总额为: 33.00")}
            << true << 0 << QStringList{S("201"), S("JH-201"), S("1号仓库")};
        // Purchase orders show no total footer, unlike sales orders.
        QTest::newRow("5 purchase orders")
            << 5 << S("11") << S("       从下表中选择一张进货定单进行进货：")
            << QStringList{S("订单号"), S("单据日期"), S("总金额"), S("交货日期")}
            << QList<int>{100, 100, 100, 100} << QStringList{S("JD-301")}
            << QStringList{QString(), S("记录为: 1"), QString(), QString(), QString()} << false << 0
            << QStringList{S("301"), S("JD-301"), day(5)};
        QTest::newRow("6 open batches")
            << 6 << S("1") << S("       从下表中选择一个批次的商品：")
            << QStringList{S("批号"),     S("单据类别"), S("有效日期"),   S("单据号"),
                           S("入库日期"), S("可用数量"), S("已出库数量"), S("单价")}
            << QList<int>{80, 80, 80, 80, 80, 60, 60, 60} << QStringList{S("B2"), S("B1")}
            << QStringList{QString(), S("记录为: 2"), QString(), QString(), QString(),
                           QString(), QString(),      QString(), QString(), QString()}
            << false << 1 << QStringList{S("401"), S("B1"), S("JH-201")};
        QTest::newRow("7 sold batches")
            << 7 << S("1") << S("       从下表中选择一个已销售的商品批次：")
            << QStringList{S("批号"),     S("单据类别"), S("有效日期"), S("单据号"),
                           S("销售日期"), S("出库数量"), S("单价"),     S("TaxRate")}
            << QList<int>{80, 80, 80, 80, 80, 60, 60, 60} << QStringList{S("B1")}
            << QStringList{QString(), S("记录为: 1"), QString(), QString(), QString(),
                           QString(), QString(),      QString(), QString()}
            << true << 0 << QStringList{S("404"), S("B1"), S("XS-101")};
    }
    // Checks the whole shown state first, then picks a row and clicks OK inside runModal, since
    // selection and clicks need the dialog shown.
    void pickListShowsItsKind() {
        QFETCH(int, kind);
        QFETCH(QString, argument);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, footers);
        QFETCH(bool, datePanel);
        QFETCH(int, pick);
        QFETCH(QStringList, result);
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPickList(kind, argument));
        QCOMPARE(dialog.windowTitle(), S("信息提示"));
        QCOMPARE(dialog.currentPage(), int(TfrmSalePrompt::PickPage));
        QCOMPARE(dialog.title(), title);
        FooterGrid* grid = dialog.pickGrid();
        // The hidden first column carries the ID that becomes SelID.
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(visibleCaptions(grid), captions);
        // The listed widths are the least a column gets; a wider text widens it.
        const QList<int> shown = visibleWidths(grid);
        QCOMPARE(shown.size(), widths.size());
        for (int i = 0; i < widths.size(); ++i)
            QVERIFY2(shown[i] >= widths[i], qPrintable(captions.value(i)));
        QCOMPARE(column(grid, 1), numbers);
        QCOMPARE(::footers(grid), footers);
        QCOMPARE(dialog.toolPanel()->isVisibleTo(&dialog), datePanel);
        // Only the two batch kinds set the dialog width to exactly 600.
        QCOMPARE(dialog.width() == 600, kind == 6 || kind == 7);
        QVERIFY(prompt.requests().isEmpty());

        const int answer = runModal(dialog, [&] {
            selectRow(grid, pick);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        QCOMPARE(answer, int(QDialog::Accepted));
        QCOMPARE((QStringList{dialog.SelID, dialog.SelNo, dialog.SelText}), result);
    }

    // Full bill numbers, dates and totals must be readable in the pick lists a
    // clerk chooses a receipt or a batch from: no column is narrower than its
    // caption, its cells or its footer.
    void pickColumnsShowTheirWholeText_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("argument");
        // Supplier 12 and product 3 have no other rows, so each list holds just the long row
        // seeded below.
        QTest::newRow("2 goods receipts") << 2 << S("12");
        QTest::newRow("6 open batches") << 6 << S("3");
    }
    void pickColumnsShowTheirWholeText() {
        QFETCH(int, kind);
        QFETCH(QString, argument);
        {
            TransactionGuard guard(dm.acnDB);
            // Both data rows run this block, so the rows are deleted first; otherwise the second
            // run would insert the same IDs again.
            run(S("DELETE FROM tabComeIn WHERE ComeInID = 205"));
            run(S("DELETE FROM TabStoreDuct WHERE ID = 407"));
            run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, ManID, PlaceID, "
                  "PayNum, StrikeFlag, WinFlag) VALUES (205, 'CG-20261215-0003', ?, 12, '001', 1, "
                  "?, 0, 0)"),
                {Today, money("1551015.02")});
            // A bill number of 16 characters, an amount of 1,551,015.02, an available quantity of
            // 1000000 - 105 and returned quantities of 12000 make cells and footers much wider
            // than the usual data.
            run(S("INSERT INTO TabStoreDuct (ID, PID, DuctID, PlaceID, SNumber, batrefNum, cBatch, "
                  "Remark, BatDate, BillNo, RecDate, CostPrice, UPrice, TaxRate, BackNum, WinFlag) "
                  "VALUES (407, 205, 3, 1, ?, ?, 'B-2026-12-0001', '进货入库', ?, "
                  "'CG-20261215-0003', ?, ?, ?, ?, ?, 0)"),
                {money("1000000"), money("105"), QDate(2030, 6, 1), Today, money("0.8525"),
                 money("0.8525"), money("0.13"), money("12000")});
            QVERIFY(guard.commit());
        }
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPickList(kind, argument));
        FooterGrid* grid = dialog.pickGrid();
        QCOMPARE(grid->model()->rowCount(), 1);
        const QFontMetrics metrics(grid->font());
        for (int i = 0; i < grid->model()->columnCount(); ++i) {
            if (grid->isColumnHidden(i))
                continue;
            const QString caption = grid->model()->headerData(i, Qt::Horizontal).toString();
            const QString cell = grid->model()->index(0, i).data().toString();
            const int width = grid->columnWidth(i);
            // QTableView makes sizeHintForColumn protected, so it is called through the
            // QAbstractItemView base, where it is public; the virtual call still reaches the
            // grid's own version.
            QVERIFY2(width >= static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(i),
                     qPrintable(caption + S(": ") + cell));
            QVERIFY2(width >= grid->horizontalHeader()->sectionSizeHint(i), qPrintable(caption));
            // Strictly wider than the footer text, so the footer is not cut off at the column
            // edge.
            QVERIFY2(width > metrics.horizontalAdvance(grid->footerText(i)),
                     qPrintable(grid->footerText(i)));
        }
    }

    void salesShowTheirColumns() {
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPickList(1, S("10")));
        FooterGrid* grid = dialog.pickGrid();
        QCOMPARE(column(grid, 2), (QStringList{day(-1), day(0)}));
        // Sale 102 was seeded with no salesman, so its cell is empty rather than missing.
        QCOMPARE(column(grid, 3), (QStringList{S("张三"), QString()})); // no salesman, no name
        QCOMPARE(column(grid, 4), (QStringList{S("主仓库"), S("1号仓库")}));
        QCOMPARE(column(grid, 5), (QStringList{S("300.00"), S("200.00")}));
        // The returned totals are 26.06 for sale 101 (worked out in the seed) and 0.00 for sale
        // 102.
        QCOMPARE(column(grid, 6), (QStringList{S("26.06"), S("0.00")}));
    }

    // A warehouse of -1 becomes std::nullopt, which lists every warehouse.
    void batchPicksHandBackPriceAndDate_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("warehouse"); // -1: every warehouse
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<QString>("batchDate");
        QTest::newRow("open batches of every warehouse")
            << 6 << -1 << QStringList{S("B2"), S("B1")} << QStringList{S("5"), S("6")} << S("402")
            << S("2.4") << 0.13 << S("2030-03-01");
        QTest::newRow("open batches of one warehouse")
            << 6 << 1 << QStringList{S("B1")} << QStringList{S("6")} << S("401") << S("2.5") << 0.1
            << S("2030-06-01");
        // Sold batches return the sale's unit price (3.5), while open batches return the cost
        // price.
        QTest::newRow("sold batches, the sale price")
            << 7 << -1 << QStringList{S("B1")} << QStringList{S("2")} << S("404") << S("3.5")
            << 0.13 << S("2030-06-01");
        // Warehouse 2 has no sold batch in the default date range, so the list is empty and OK
        // closes with Rejected.
        QTest::newRow("sold batches of another warehouse")
            << 7 << 2 << QStringList{} << QStringList{} << QString() << QString() << 0.0
            << QString();
    }
    void batchPicksHandBackPriceAndDate() {
        QFETCH(int, kind);
        QFETCH(int, warehouse);
        QFETCH(QStringList, batches);
        QFETCH(QStringList, quantities);
        QFETCH(QString, id);
        QFETCH(QString, price);
        QFETCH(double, taxRate);
        QFETCH(QString, batchDate);
        TfrmSalePrompt dialog;
        // The third argument limits the list to one warehouse; std::nullopt leaves it unlimited.
        QVERIFY(dialog.ShowPickList(kind, S("1"),
                                    warehouse < 0 ? std::nullopt : std::optional<int>(warehouse)));
        QCOMPARE(column(dialog.pickGrid(), 1), batches);
        // Column 6 holds the available quantity for open batches and the sold quantity for sold
        // ones.
        QCOMPARE(column(dialog.pickGrid(), 6), quantities);
        const int answer =
            runModal(dialog, [&] { QTest::mouseClick(dialog.okButton(), Qt::LeftButton); });
        // An empty id marks the case where the list is empty and nothing can be chosen.
        if (id.isEmpty()) { // an empty list of sold batches closes with Cancel
            QCOMPARE(answer, int(QDialog::Rejected));
            QCOMPARE(dialog.SelID, QString());
            return;
        }
        QCOMPARE(answer, int(QDialog::Accepted));
        QCOMPARE(dialog.SelID, id);
        QCOMPARE(dialog.SelPrice, Money::parse(price).value());
        QCOMPARE(dialog.SelTaxRate, taxRate);
        QCOMPARE(dialog.SelBatDate, batchDate);
    }

    void openBatchesShowIssuedQuantities() {
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPickList(6, S("1")));
        QCOMPARE(column(dialog.pickGrid(), 7), (QStringList{S("0"), S("4")}));
        QCOMPARE(column(dialog.pickGrid(), 8), (QStringList{S("2.40"), S("2.50")}));
        QCOMPARE(column(dialog.pickGrid(), 5), (QStringList{day(-1), day(-1)}));
    }

    // The quantity columns of the batch lists show the quantity format in force.
    void batchQuantitiesFollowTheQuantityFormat_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("quantities"); // seventh column, then eighth for kind 6
        // With no format loaded, quantities show as plain numbers: available 5 and 6, then issued
        // 0 and 4.
        QTest::newRow("open batches, no format loaded yet")
            << 6 << QString() << QStringList{S("5"), S("6"), S("0"), S("4")};
        QTest::newRow("open batches, two decimals")
            << 6 << S(",0.00;-,0.00") << QStringList{S("5.00"), S("6.00"), S("0.00"), S("4.00")};
        QTest::newRow("sold batches, one decimal") << 7 << S("0.0") << QStringList{S("2.0")};
    }
    void batchQuantitiesFollowTheQuantityFormat() {
        QFETCH(int, kind);
        QFETCH(QString, mask);
        QFETCH(QStringList, quantities);
        // QtyFormat is global, so the old mask is kept and put back before any check can end the
        // test early.
        const QString previous = QtyFormat;
        QtyFormat = mask;
        TfrmSalePrompt dialog;
        const bool shown = dialog.ShowPickList(kind, S("1"));
        // Cells are read while the mask is still in force, before the mask is restored.
        QStringList cells = column(dialog.pickGrid(), 6);
        if (kind == 6)
            cells += column(dialog.pickGrid(), 7);
        QtyFormat = previous;
        QVERIFY(shown);
        QCOMPARE(cells, quantities);
    }

    void emptyListsAndCancel_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("closesOnOk");
        // Each argument names a party or product with no matching rows, for example client 1,
        // which has no sales orders.
        QTest::newRow("0 closes with Cancel") << 0 << S("1") << true;
        QTest::newRow("1 closes with Cancel") << 1 << S("11") << true;
        QTest::newRow("2 closes with Cancel") << 2 << S("10") << true;
        QTest::newRow("5 closes with Cancel") << 5 << S("10") << true;
        // An empty open-batch list is the one case where OK leaves the dialog open; the test then
        // closes it with the Close button, and the answer is still Rejected.
        QTest::newRow("6 stays open") << 6 << S("999") << false;
        QTest::newRow("7 closes with Cancel") << 7 << S("999") << true;
        // A text that is not a number matches no client, so the list comes back empty instead of
        // listing every order.
        QTest::newRow("an argument that is no number finds nothing") << 0 << S("10 OR 1=1") << true;
    }
    void emptyListsAndCancel() {
        QFETCH(int, kind);
        QFETCH(QString, argument);
        QFETCH(bool, closesOnOk);
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPickList(kind, argument));
        QCOMPARE(dialog.pickGrid()->model()->rowCount(), 0);
        QCOMPARE(dialog.pickGrid()->footerText(1), S("记录为: 0"));
        bool stayedOpen = false;
        // Visibility is read right after OK, while the interceptor still has the dialog shown.
        const int answer = runModal(dialog, [&] {
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            stayedOpen = dialog.isVisible();
            if (stayedOpen)
                QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        });
        QCOMPARE(stayedOpen, !closesOnOk);
        QCOMPARE(answer, int(QDialog::Rejected));
        QCOMPARE(dialog.SelID, QString());
    }

    // Closing after a row is selected must still clear every Sel field.
    void closeHandsBackNothing() {
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPickList(0, S("10")));
        const int answer = runModal(dialog, [&] {
            selectRow(dialog.pickGrid(), 1);
            QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        });
        QCOMPARE(answer, int(QDialog::Rejected));
        QCOMPARE(dialog.SelID, QString());
        QCOMPARE(dialog.SelNo, QString());
        QCOMPARE(dialog.SelText, QString());
    }

    void doubleClickPicks() {
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPickList(5, S("11")));
        const int answer = runModal(dialog, [&] {
            FooterGrid* grid = dialog.pickGrid();
            const QRect cell = grid->visualRect(grid->model()->index(0, 1));
            // The single click first makes row 0 current; the double click then accepts it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QCOMPARE(answer, int(QDialog::Accepted));
        QCOMPARE(dialog.SelID, S("301"));
    }

    void dateRangeBoundsAndRefresh_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("sales");
        // The dialog opens with a range from yesterday to today, and both ends are included.
        QTest::newRow("yesterday to today, as opened")
            << -1 << 0 << QStringList{S("XS-101"), S("XS-102")};
        QTest::newRow("three days back")
            << -3 << 0 << QStringList{S("XS-101"), S("XS-102"), S("XS-103")};
        // A one-day range two days back holds only XS-103, which shows that the start day is
        // included.
        QTest::newRow("one day, both ends included") << -2 << -2 << QStringList{S("XS-103")};
        QTest::newRow("the day before yesterday is left out")
            << -1 << -1 << QStringList{S("XS-101")};
        // A range with no sales leaves the grid empty without error.
        QTest::newRow("a range that holds nothing") << -30 << -20 << QStringList{};
    }
    void dateRangeBoundsAndRefresh() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, sales);
        TfrmSalePrompt dialog;
        QCOMPARE(dialog.fromDate()->date(), Today.addDays(-1));
        QCOMPARE(dialog.toDate()->date(), Today);
        QCOMPARE(dialog.fromDate()->displayFormat(), S("yyyy-M-d"));
        QVERIFY(dialog.ShowPickList(1, S("10")));
        dialog.fromDate()->setDate(Today.addDays(from));
        dialog.toDate()->setDate(Today.addDays(to));
        // Changing the dates does nothing until Refresh is clicked, which lists the sales again
        // for the new range.
        QTest::mouseClick(dialog.refreshButton(), Qt::LeftButton);
        QCOMPARE(column(dialog.pickGrid(), 1), sales);
        QCOMPARE(dialog.refreshButton()->toolTip(), S("刷新"));
    }

    // Kind 3 has no list, so ShowPickList returns false and raises no prompt.
    void unknownKindShowsNothing() {
        TfrmSalePrompt dialog;
        QVERIFY(!dialog.ShowPickList(3, S("10")));
        QVERIFY(prompt.requests().isEmpty());
    }

    // --- the party card --------------------------------------------------------

    void partyCards_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        // Each card line is a label, a full-width colon, four spaces and the value; an empty field
        // leaves just the label and this padding.
        const QString pad = S("：    ");
        QTest::newRow("client")
            << S("10") << 0 << S("       以下为客户基础信息资料：")
            << QStringList{S(" 客户全称") + pad + S("东方商行"), S(" 编    号") + pad + S("C10"),
                           S(" 信誉等级") + pad + S("A"),        S(" 信誉额度") + pad + S("5000"),
                           S(" 综合折扣") + pad + S("0.95"),     S(" 结 余 款") + pad + S("-12.5"),
                           S(" 类    型") + pad + S("银行业"),   S(" 代    表") + pad + S("王经理"),
                           S(" 电    话") + pad + S("0571-1"),   S(" 传    真") + pad + S("0571-2"),
                           S(" 移动电话") + pad + S("139"),      S(" 开 户 行") + pad + S("工行"),
                           S(" 帐    号") + pad + S("6222"),     S(" 税    号") + pad + S("TAX1"),
                           S(" 送货地址") + pad + S("杭州"),     S(" 商务地址") + pad + S("上海"),
                           S(" 备    注") + pad + S("老客户")};
        // The supplier card leaves out the credit-level and credit-limit lines, giving 15 lines
        // against the client's 17.
        QTest::newRow("supplier: no credit lines")
            << S("11") << 1 << S("       以下为供应商基础信息资料：")
            << QStringList{S(" 供应商全称") + pad + S("远东五金"),
                           S(" 编    号") + pad + S("S11"),
                           S(" 综合折扣") + pad + S("1"),
                           S(" 结 余 款") + pad + S("20"),
                           S(" 类    型") + pad + S("30万元，30人"),
                           S(" 代    表") + pad,
                           S(" 电    话") + pad,
                           S(" 传    真") + pad,
                           S(" 移动电话") + pad,
                           S(" 开 户 行") + pad,
                           S(" 帐    号") + pad,
                           S(" 税    号") + pad,
                           S(" 送货地址") + pad,
                           S(" 商务地址") + pad,
                           S(" 备    注") + pad};
        // An unknown ID yields no lines and a false return, but still shows the client title for
        // kind 0.
        QTest::newRow("unknown party")
            << S("999") << 0 << S("       以下为客户基础信息资料：") << QStringList{};
    }
    void partyCards() {
        QFETCH(QString, id);
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        TfrmSalePrompt dialog;
        // The return value is true exactly when the party was found and lines were shown.
        QCOMPARE(dialog.ShowClientInfo(id, kind), !lines.isEmpty());
        QCOMPARE(dialog.currentPage(), int(TfrmSalePrompt::InfoPage));
        QCOMPARE(dialog.title(), title);
        QCOMPARE(dialog.infoLines(), lines);
        for (const QColor& colour : dialog.infoLineColours())
            QCOMPARE(colour, QColor(Qt::black));
    }

    // --- receipt and payment history ----------------------------------------

    void paymentHistory_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("received");
        // SK-502 (dated 2025-01-05) comes before SK-501. Received is 100.00 because the -20 refund
        // adds nothing.
        QTest::newRow("receipts of a sale, newest first, a refund counts nothing")
            << 0 << S("101") << S("       以下为收款过程：")
            << QStringList{S("收款单号"), S("收款日期"), S("收款单总金额"), S("本次收款")}
            << QStringList{S("SK-502"), S("SK-501")} << S("￥100.00");
        QTest::newRow("a sale without receipts")
            << 0 << S("102") << S("       以下为收款过程：")
            << QStringList{S("收款单号"), S("收款日期"), S("收款单总金额"), S("本次收款")}
            << QStringList{} << S("￥0.00");
        QTest::newRow("payments of a goods receipt")
            << 1 << S("201") << S("       以下为付款过程：")
            << QStringList{S("付款单号"), S("付款日期"), S("付款单总金额"), S("本次付款")}
            << QStringList{S("FK-601")} << S("￥300.25");
    }
    void paymentHistory() {
        QFETCH(int, kind);
        QFETCH(QString, bill);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, numbers);
        QFETCH(QString, received);
        // The ReceivedMoney of 999 passed in is replaced: the dialog sums the history itself, as
        // the payProcess() check shows.
        TPayProcess record{bill,
                           S("XS-") + bill,
                           S("东方商行"),
                           S("2025-01-01"),
                           Money::parse(S("1234.5")).value(),
                           Money::fromInt(999),
                           Money::parse(S("26.06")).value(),
                           S("急件")};
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPayProcess(record, kind));
        QCOMPARE(dialog.currentPage(), int(TfrmSalePrompt::HistoryPage));
        QCOMPARE(dialog.title(), title);
        FooterGrid* grid = dialog.historyGrid();
        QVERIFY(grid->isColumnHidden(0));
        QCOMPARE(visibleCaptions(grid), captions);
        QCOMPARE(visibleWidths(grid), (QList<int>{120, 85, 110, 95}));
        QCOMPARE(column(grid, 1), numbers);
        QCOMPARE(dialog.payProcess().ReceivedMoney, Money::parse(received.mid(1)).value());
        // Each summary line pads its left part to 30 columns, counting a Chinese character as two.
        // The name (4 characters) takes 8, leaving 22; the date takes 10, leaving 20; XS-101 takes
        // 6, leaving 24.
        const QString spaces22(22, QLatin1Char(' ')); // "东方商行" is 8 bytes wide of 30
        QCOMPARE(dialog.summaryLines(),
                 (QStringList{S(" 客户：   东方商行") + spaces22 + S("总 金 额：  ￥1,234.50"),
                              S(" 日期：   2025-01-01") + QString(20, QLatin1Char(' ')) +
                                  S("已收金额：  ") + received,
                              S(" 单号：   XS-") + bill + QString(24, QLatin1Char(' ')) +
                                  S("已退金额：  ￥26.06"),
                              S(" 备注：   急件")}));
    }

    void historyRowHandsBackItsAmount() {
        TPayProcess record{
            S("101"), S("XS-101"), S("东方商行"), S("2025-01-01"), Money::fromInt(300), {}, {}, {}};
        TfrmSalePrompt dialog;
        QVERIFY(dialog.ShowPayProcess(record, 0));
        const int answer = runModal(dialog, [&] {
            FooterGrid* grid = dialog.historyGrid();
            const QRect cell = grid->visualRect(grid->model()->index(0, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QCOMPARE(answer, int(QDialog::Accepted));
        // Row 0 is the newest receipt, SK-502, so its ID and number come back.
        QCOMPARE(dialog.SelID, S("502"));
        QCOMPARE(dialog.SelNo, S("SK-502"));
        // SelText holds that row's own amount as plain text, -20, not the money-formatted text.
        QCOMPARE(dialog.SelText, S("-20"));
    }

    void moneyText_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // Amounts get a yuan sign, thousands grouping and two decimals.
        QTest::newRow("grouped") << S("1234.5") << S("￥1,234.50");
        QTest::newRow("negative") << S("-3") << S("-￥3.00");
        QTest::newRow("zero") << S("0") << S("￥0.00");
        // Half a cent rounds up, so 0.005 shows as ￥0.01.
        QTest::newRow("rounded") << S("0.005") << S("￥0.01");
    }
    void moneyText() {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        QCOMPARE(TfrmSalePrompt::moneyText(Money::parse(amount).value()), text);
    }

    // --- message lines ---------------------------------------------------------

    void messageLinesKeepTheirColours() {
        // AddLine switches to the info page and sets the over-stock title; each line keeps the
        // colour it was added with.
        TfrmSalePrompt dialog;
        dialog.AddLine(S("商品 A001 库存不足"), Qt::red);
        dialog.AddLine(S("注意：已调整"), Qt::blue);
        QCOMPARE(dialog.currentPage(), int(TfrmSalePrompt::InfoPage));
        QCOMPARE(dialog.title(), S("       以下为超过库存上限的商品："));
        QCOMPARE(dialog.infoLines(), (QStringList{S("商品 A001 库存不足"), S("注意：已调整")}));
        QCOMPARE(dialog.infoLineColours(), (QList<QColor>{Qt::red, Qt::blue}));
        // OK on the message page closes without a choice.
        QCOMPARE(runModal(dialog, [&] { QTest::mouseClick(dialog.okButton(), Qt::LeftButton); }),
                 int(QDialog::Rejected));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included at the end so the test class gets its
// meta-object.
SALES_DB_TEST_MAIN(TestSalePrompt)
#include "tst_saleprompt.moc"
