// The production bill on both backends: the employee tree, the step's
// products, the materials the quantity gives, the stock check and its
// messages, the rows an assembly and a dismantling write (stock, batches,
// cost, invoicing), a save again, the refusals, a failure part-way, and the
// ways in from the journals and the product ledger.

#include "core/documents/LineGrid.h"
#include "core/ledger/StockPostings.h"
#include "core/pickers/ProductPickers.h"
#include "core/pickers/SalePrompt.h"
#include "core/shell/CommandTable.h"
#include "core/widgets/DropDownEdit.h"
#include "masterdata/DBTab.h"
#include "masterdata/MasterdataWindows.h"
#include "production/EmployeeTree.h"
#include "production/Produce.h"
#include "production/ProduceRules.h"
#include "production/ProductionFixture.h"
#include "production/ProductionWindows.h"
#include "reports/ReportsWindows.h"
#include "reports/StoreDuct.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/FailingTrigger.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using namespace ProductionFixture;

class TestProduce : public AccountSetCase {
    Q_OBJECT

    void resetRows() override {
        resetProduction(dm);
        addBillOfMaterials(dm);
    }
    void tidyUp() override {
        TestTriggers::failOn(dm, S("TabStoreDuct"), S("INSERT"), false);
        takeNumberOnDraw(QString(), false);
    }

    // While on, drawing the production counter also stores a bill numbered `number`.
    bool takeNumberOnDraw(const QString& number, bool on) {
        const bool pg = TestDatabase::backendUnderTest() == Backend::PostgreSQL;
        if (!on)
            return dm.ExecSql(S("DROP TRIGGER IF EXISTS take_number") +
                              (pg ? S(" ON TabAuthor") : QString()));
        const QString insert =
            S("INSERT INTO TabWork (WorkNo, WNumber, StrikeFlag) VALUES ('%1', 1, 0);").arg(number);
        if (pg)
            return dm.ExecSql(S("CREATE OR REPLACE FUNCTION take_number() RETURNS trigger AS $$ "
                                "BEGIN ") +
                              insert + S(" RETURN NEW; END $$ LANGUAGE plpgsql")) &&
                   dm.ExecSql(S("CREATE TRIGGER take_number AFTER UPDATE ON TabAuthor FOR EACH "
                                "ROW WHEN (NEW.ID = 27) EXECUTE FUNCTION take_number()"));
        return dm.ExecSql(S("CREATE TRIGGER take_number AFTER UPDATE ON TabAuthor WHEN NEW.ID = "
                            "27 BEGIN ") +
                          insert + S(" END"));
    }

    std::unique_ptr<TFrmProduce> openBill() { return shown<TFrmProduce>(1000, 560); }
    // Step 装配, product A, employee 李四, the quantity typed.
    static void fillBill(TFrmProduce& bill, const QString& quantity, bool dismantle = false) {
        bill.ChooseStep(S("装配"));
        QVERIFY(bill.ChooseProduct(S("P20")));
        QVERIFY(bill.ChooseEmployee(S("M02")));
        bill.ChkWork->setChecked(dismantle);
        bill.edtNumber->setText(quantity);
        bill.QuantityTyped();
    }
    void stockMaterials() {
        receive(dm, C, 4, "4", W1, S("2024-01-01"));
        receive(dm, C, 4, "4", W1, S("2024-02-01"));
        receive(dm, D, 5, "1.5", W1, S("2024-01-15"));
    }
    Money sumOf(const char* column, const QString& product, int winFlag) {
        return moneyOf(dm,
                       S("SELECT COALESCE(SUM(%1), 0) FROM TabStoreDuct WHERE DuctID = ? AND "
                         "WinFlag = ?")
                           .arg(QString::fromLatin1(column)),
                       {product.toLongLong(), winFlag});
    }
    QString placeName() {
        return scalar(dm, S("SELECT PlaceName FROM tabPlace WHERE ID = 1")).toString();
    }

    // Rows of a document waiting for its audit: its header (a stock count or
    // a sales return) under serial `serial`, and its row of C on the batch.
    bool waitingRow(const char* kind, qint64 serial, const QString& batch, double quantity,
                    const QString& soldLine = QString()) {
        const bool count = QByteArray(kind) == "count";
        const bool header =
            count ? dm.ExecSql(S("INSERT INTO tabCheck (ChkNo, ChkDate, PlaceID, WholeNo, "
                                 "AuditFlag) VALUES (?, ?, 1, ?, 0)"),
                               {S("PD-%1").arg(serial), QDate::currentDate(), serial})
                  : dm.ExecSql(S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, "
                                 "ClientID, PlaceID, WholeNo, StrikeFlag, AuditFlag) VALUES (?, "
                                 "?, ?, 2, 1, ?, 0, 0)"),
                               {serial, S("XT-%1").arg(serial), QDate::currentDate(), serial});
        StoreDuctRecord r = line(W1, C, quantity, count ? S("5") : S("3"), QString::number(serial));
        r.Pid = QString::number(serial);
        r.batrefID = batch;
        r.PriorSubID = soldLine.isEmpty() ? S("-1") : soldLine;
        return header && WriteStoreDucts(dm, {r});
    }

private slots:
    // Goods the warehouse shows that its batches do not hold for the bill: a
    // count's gain waiting for its audit, or waiting returns beyond what
    // their sold line has left (saved before saves counted each other). The
    // bill takes only what the batches hold: beyond it the save is refused
    // with the shortage, and no material goes out on no batch.
    void billTakesOnlyWhatTheBatchesHold_data() {
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("quantity"); // of A, two C a piece
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("available"); // of C, as the refusal says
        // A batch of 8 C and a count's gain of 3 waiting on it: on hand 11.
        QTest::newRow("count gain waiting, within the batch")
            << S("count") << S("4") << true << QString();
        QTest::newRow("count gain waiting, beyond the batch")
            << S("count") << S("5") << false << S("8.000");
        // 6 of the 8 sold, returns of 6 and 5 of that line waiting: on hand
        // 13, of which the batch gets back only the 6 sold.
        QTest::newRow("returns beyond their sale, within what they give back")
            << S("returns") << S("4") << true << QString();
        QTest::newRow("returns beyond their sale, beyond what they give back")
            << S("returns") << S("6") << false << S("8.000");
    }
    void billTakesOnlyWhatTheBatchesHold() {
        QFETCH(QString, waiting);
        QFETCH(QString, quantity);
        QFETCH(bool, saved);
        QFETCH(QString, available);
        QVERIFY(dm.ExecSql(S("DELETE FROM tabSaleBack")));
        const QString batch = receive(dm, C, 8, "4");
        QVERIFY(!receive(dm, D, 10, "1.5").isEmpty());
        if (waiting == S("count")) {
            QVERIFY(waitingRow("count", 910001, batch, 3));
        } else {
            QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, "
                                 "PlaceID, WholeNo, AuditFlag, StrikeFlag) VALUES (910000, "
                                 "'XS-910000', ?, 2, 1, 910000, 1, 0)"),
                               {QDate::currentDate()}));
            StoreDuctRecord sale = line(W1, C, -6, S("1"), S("910000"));
            sale.Pid = S("910000");
            sale.batrefID = batch;
            QVERIFY(WriteStoreDucts(dm, {sale}));
            sale.ID = lastStockRowId(dm);
            QVERIFY(AddBatchRefNums(dm, {sale}, 1));
            QVERIFY(waitingRow("returns", 910001, batch, 6, sale.ID));
            QVERIFY(waitingRow("returns", 910002, batch, 5, sale.ID));
        }
        ProduceDocument bill(dm);
        bill.clear(QDate::currentDate());
        bill.header.StepName = S("装配");
        QVERIFY(bill.takeProduct(S("P20")));
        bill.header.ManId = S("M02");
        bill.header.PlaceId = W1;
        bill.header.PlaceName = placeName();
        bill.header.QuantityText = quantity;
        QVERIFY(bill.buildMaterials());
        QStringList said;
        DocumentController controller(dm);
        const bool done = controller.run(
            bill.saveAction(controller, {}, [&said](const QList<ProduceStockMessage>& messages) {
                for (const ProduceStockMessage& m : messages)
                    said << m.text;
            }));
        QCOMPARE(done, saved);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE SNumber < 0 AND "
                             "COALESCE(batrefID, -1) = -1")),
                 qint64(0));
        if (saved) {
            QCOMPARE(said, QStringList());
            return;
        }
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(S("中只剩:") + available + S(" 不够出 ")),
                 qPrintable(said.first()));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWork")), qint64(0));
    }

    void billOffersTheStepsProductsAndStaff() {
        auto bill = openBill();
        QCOMPARE(bill->windowTitle(), S("生产组装与生产拆卸模块"));
        QCOMPARE(bill->edtNo->text(), S("SC-") + today("yyyyMMdd") + S("-0003"));
        QCOMPARE(bill->statusText(), S("状态: 新建生产单"));
        QVERIFY(!bill->command(S("tbDelete"))->isVisible());
        QCOMPARE(bill->CbxWorkProduce->count(), 2);

        // The top organisation's staff stand beside it; the rest below it.
        EmployeeTreePicker* tree = bill->employeeTree();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(1)->text(0), S("王五"));
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), S("生产部"));
        QVERIFY(tree->selectMan(S("M02")));
        QCOMPARE(tree->currentItem()->parent()->text(0), S("一车间"));
        tree->setCurrentItem(tree->topLevelItem(0));
        QVERIFY(!tree->takeCurrent());
        QCOMPARE(prompt->lastText(), S("请选择车间员工！"));

        // Without a step the product box says so; with one it lists the
        // products that have a rate for it.
        bill->CbxProduct->showPopup();
        QCOMPARE(prompt->lastText(), S("请选择工序！"));
        bill->CbxProduct->hidePopup();
        bill->ChooseStep(S("装配"));
        bill->CbxProduct->showPopup();
        QCOMPARE(bill->productPicker()->loadedRows(), 1);
        QCOMPARE(bill->productPicker()->ProductNO, S("P20"));
        bill->CbxProduct->hidePopup();

        // A quantity typed before an employee is chosen is cleared.
        prompt->clear();
        bill->edtNumber->setText(S("3"));
        bill->QuantityTyped();
        QCOMPARE(bill->edtNumber->text(), QString());
        QCOMPARE(prompt->lastText(), S("请选择员工！"));

        fillBill(*bill, S("3"));
        QCOMPARE(bill->CbxProduct->text(), S("货品A(S20)"));
        QCOMPARE(bill->document().header.PieceRate, money("1.5"));
        QCOMPARE(bill->lineGrid()->lineModel()->rowCount(), 2);
        QCOMPARE(bill->lineGrid()->cellText(0, 4), S("6"));
        QCOMPARE(bill->lineGrid()->cellText(1, 4), S("3"));
        QCOMPARE(bill->lineGrid()->footerText(6), S("￥28.50"));
        bill->ChkWork->setChecked(true);
        QCOMPARE(bill->labTitle->text(), S("生产拆卸"));
        QCOMPARE(bill->Label11->text(), S("拆卸商品:"));
    }

    void shortStockIsListedAndNothingSaved() {
        receive(dm, C, 4, "4");
        auto bill = openBill();
        fillBill(*bill, S("3"));
        QStringList lines;
        scriptDialog<TfrmSalePrompt>([&](TfrmSalePrompt& p) { lines = p.infoLines(); },
                                     [&] { QVERIFY(!bill->Save()); });
        const QString place = placeName();
        QCOMPARE(lines, (QStringList{S("Line0: 商品[货品C] 在仓库[") + place +
                                         S("]中只剩:4.000 不够出 6.000"),
                                     S("Line1:") + place + S("中没有商品 货品D")}));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWork")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag IN (6, -6)")),
                 qint64(0));
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 27")), qint64(2));
    }

    // The message numbers a row by its place among all the warehouse's rows,
    // other products' rows included.
    void shortStockNumbersRowsAmongTheWholeWarehouse() {
        receive(dm, P, 7, "2");
        receive(dm, C, 4, "4");
        auto bill = openBill();
        fillBill(*bill, S("3"));
        QStringList lines;
        scriptDialog<TfrmSalePrompt>([&](TfrmSalePrompt& p) { lines = p.infoLines(); },
                                     [&] { QVERIFY(!bill->Save()); });
        const QString place = placeName();
        QCOMPARE(lines, (QStringList{S("Line1: 商品[货品C] 在仓库[") + place +
                                         S("]中只剩:4.000 不够出 6.000"),
                                     S("Line2:") + place + S("中没有商品 货品D")}));
    }

    void assemblyMovesStockAndSavesAgain() {
        stockMaterials();
        auto bill = openBill();
        fillBill(*bill, S("3"));
        const QString remark = S("备注'); DROP TABLE TabWork;--");
        bill->edtRemark->setText(remark);
        const QString number = bill->edtNo->text();
        QVERIFY(bill->Save());
        QVERIFY(prompt->said(S("数据保存完毕!")));
        screenshot(*bill, S("production_saved"));
        QCOMPARE(bill->statusText(), S("状态:查阅历史"));
        QVERIFY(bill->edtNo->isReadOnly());
        QVERIFY(!bill->CbxWorkProduce->isEnabled());
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 27")), qint64(3));

        const qint64 workId = count(dm, S("SELECT WorkId FROM TabWork WHERE WorkNo = ?"), {number});
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabWork")).toString(), remark);
        QCOMPARE(count(dm, S("SELECT WNumber FROM TabWork")), qint64(3));
        QCOMPARE(moneyOf(dm, S("SELECT WorkPay FROM TabWork")), money("4.5"));
        QCOMPARE(scalar(dm, S("SELECT ProductId FROM TabWork")).toString(), S("P20"));
        QCOMPARE(scalar(dm, S("SELECT ColorStr FROM TabWork")).toString(), S("S20"));
        QCOMPARE(scalar(dm, S("SELECT ManId FROM TabWork")).toString(), S("M02"));
        QCOMPARE(count(dm, S("SELECT IsWork FROM TabWork")), qint64(0));
        // One invoicing row: the piece pay of the employee.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage")), qint64(1));
        QCOMPARE(count(dm, S("SELECT formFlag FROM TabInvoiceManage")), qint64(5));
        QCOMPARE(count(dm, S("SELECT iClient FROM TabInvoiceManage")), qint64(-1));
        QCOMPARE(count(dm, S("SELECT iProduct FROM TabInvoiceManage")), qint64(20));
        QCOMPARE(moneyOf(dm, S("SELECT iMoney FROM TabInvoiceManage")), money("4.5"));
        QCOMPARE(scalar(dm, S("SELECT remark FROM TabInvoiceManage")).toString(),
                 S("员工 【李四】生产商品"));

        // The product in at the materials' cost, each material out on its
        // oldest batches, all of the bill's kind and ID.
        QCOMPARE(sumOf("SNumber", A, 6), money("3"));
        QCOMPARE(sumOf("TotMoney", A, 6), money("28.5"));
        QCOMPARE(sumOf("SNumber", C, 6), money("-6"));
        QCOMPARE(sumOf("TotMoney", C, 6), money("-24"));
        QCOMPARE(sumOf("SNumber", D, 6), money("-3"));
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 6 AND (PID <> ? "
                         "OR Remark <> '商品组装' OR BillNO <> ?)"),
                       {workId, number}),
                 qint64(0));
        const QString older = scalar(dm, S("SELECT MIN(ID) FROM TabStoreDuct WHERE DuctID = 21 AND "
                                           "WinFlag = 0"))
                                  .toString();
        QCOMPARE(freeOf(dm, older), 0.0);
        QCOMPARE(stockOf(dm, W1, A), 3.0);
        QCOMPARE(stockOf(dm, W1, C), 2.0);
        QCOMPARE(stockOf(dm, W1, D), 2.0);
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = 20")), money("9.5"));

        // Saved again with 2: the rows follow, one invoicing row remains.
        bill->edtNumber->setText(S("2"));
        bill->QuantityTyped();
        QVERIFY(bill->Save());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWork")), qint64(1));
        QCOMPARE(count(dm, S("SELECT WNumber FROM TabWork")), qint64(2));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage")), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT iMoney FROM TabInvoiceManage")), money("3"));
        QCOMPARE(sumOf("SNumber", A, 6), money("2"));
        QCOMPARE(sumOf("SNumber", C, 6), money("-4"));
        QCOMPARE(sumOf("SNumber", D, 6), money("-2"));
        QCOMPARE(freeOf(dm, older), 0.0);
        QCOMPARE(stockOf(dm, W1, A), 2.0);
        QCOMPARE(stockOf(dm, W1, C), 4.0);
        QCOMPARE(stockOf(dm, W1, D), 3.0);
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = 20")), money("9.5"));

        // Paging and reloading find it, reversed or not.
        auto pager = openBill();
        QVERIFY(pager->StepBill(-1));
        QCOMPARE(pager->edtNo->text(), number);
        QCOMPARE(pager->EdtName->text(), S("李四"));
        QCOMPARE(pager->CbxWorkProduce->currentText(), S("装配"));
        QCOMPARE(pager->lineGrid()->lineModel()->rowCount(), 2);
        TestRows::execOrFail(dm, S("UPDATE TabWork SET StrikeFlag = 1"));
        QVERIFY(pager->LoadBillByID(QString::number(workId)));
        QVERIFY(!pager->LoadBillByID(S("999999")));
        QVERIFY(pager->controller().hasChanged() == false);
    }

    // A stored bill saved again keeps the materials its rows took while its
    // product and quantity stay, whatever its bill of materials says since;
    // a new quantity takes the bill of materials as it stands, checked
    // against the stock as a new bill's is. Assembled: 3 A of C x2, D x1,
    // from C 8 and D 5; then C becomes 5 a piece, or the bill of materials
    // is deleted.
    void savedAgainAfterItsBillOfMaterialsChanged_data() {
        QTest::addColumn<QString>("change"); // "five": C x5; "gone": no bill of materials
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("reopened"); // saved again from a window opened on it
        QTest::addColumn<bool>("saved");
        QTest::addColumn<double>("stockC");
        QTest::addColumn<double>("stockD");
        QTest::addColumn<double>("stockA");
        QTest::addColumn<QString>("said"); // the stock message of a refusal
        QTest::newRow("remark only, C now 5 a piece")
            << S("five") << S("3") << true << true << 2.0 << 2.0 << 3.0 << QString();
        QTest::newRow("remark only, C now 5 a piece, same window")
            << S("five") << S("3") << false << true << 2.0 << 2.0 << 3.0 << QString();
        QTest::newRow("remark only, bill of materials deleted")
            << S("gone") << S("3") << true << true << 2.0 << 2.0 << 3.0 << QString();
        QTest::newRow("quantity 2, C now 5 a piece: 10 of 8")
            << S("five") << S("2") << true << false << 2.0 << 2.0 << 3.0
            << S("]中只剩:8.000 不够出 10.000");
        QTest::newRow("quantity 1, C now 5 a piece")
            << S("five") << S("1") << true << true << 3.0 << 4.0 << 1.0 << QString();
        // What the bill took comes back at the price it went out at, and C
        // and D are costed again from what they hold.
        QTest::newRow("quantity 2, bill of materials deleted")
            << S("gone") << S("2") << true << true << 8.0 << 5.0 << 2.0 << QString();
    }
    void savedAgainAfterItsBillOfMaterialsChanged() {
        QFETCH(QString, change);
        QFETCH(QString, quantity);
        QFETCH(bool, reopened);
        QFETCH(bool, saved);
        QFETCH(double, stockC);
        QFETCH(double, stockD);
        QFETCH(double, stockA);
        QFETCH(QString, said);
        stockMaterials();
        // C goes out at a price of its own, not its batches' 4.
        TestRows::execOrFail(dm, S("UPDATE tabProduct SET CostPrice = 5 WHERE ID = 21"));
        auto first = openBill();
        fillBill(*first, S("3"));
        QVERIFY(first->Save());
        const QString workId = scalar(dm, S("SELECT WorkId FROM TabWork")).toString();
        if (change == S("five"))
            TestRows::execOrFail(
                dm, S("UPDATE TabGroupMaterielGroup SET MaterielNumber = 5 WHERE MaterielId = 21"));
        else
            TestRows::execOrFail(dm, S("DELETE FROM TabGroupMaterielGroup"));

        std::unique_ptr<TFrmProduce> reopenedBill;
        TFrmProduce* bill = first.get();
        if (reopened) {
            reopenedBill = openBill();
            bill = reopenedBill.get();
            QVERIFY(bill->LoadBillByID(workId));
            // It shows what it took.
            QCOMPARE(bill->lineGrid()->lineModel()->rowCount(), 2);
            QCOMPARE(bill->lineGrid()->cellText(0, 4), S("6"));
            QCOMPARE(bill->lineGrid()->cellText(1, 4), S("3"));
        }
        bill->edtRemark->setText(S("再存"));
        if (quantity != bill->edtNumber->text()) {
            bill->edtNumber->setText(quantity);
            bill->QuantityTyped();
        }
        prompt->clear();
        QStringList lines;
        scriptDialog<TfrmSalePrompt>([&](TfrmSalePrompt& p) { lines = p.infoLines(); },
                                     [&] { QCOMPARE(bill->Save(), saved); });
        if (saved) {
            QVERIFY(prompt->said(S("数据保存完毕!")));
        } else {
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().contains(S("商品[货品C]")) && lines.first().endsWith(said),
                     qPrintable(lines.first()));
        }
        QCOMPARE(stockOf(dm, W1, C), stockC);
        QCOMPARE(stockOf(dm, W1, D), stockD);
        QCOMPARE(stockOf(dm, W1, A), stockA);
        // Every material row stands on a batch, and the batches add up to the stock.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 6 AND SNumber < 0 "
                             "AND batrefID = -1")),
                 qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT COALESCE(SUM(SNumber - batrefNum), 0) FROM TabStoreDuct "
                               "WHERE DuctID = 21 AND batrefID = -1 AND SNumber > 0")),
                 Money::fromDouble(stockC));
        // Each cost price is what stays of the product's stock value over
        // its quantity, materials the save gave back included.
        for (const QString& product : {C, D, A}) {
            const Money value = moneyOf(
                dm, S("SELECT COALESCE(SUM(CostMoney), 0) FROM TabStoreDuct WHERE DuctID = ?"),
                {product.toLongLong()});
            const Money cost = value.dividedBy(Money::fromDouble(stockOf(dm, W1, product)))
                                   .value_or(Money::fromInt(-1));
            QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"),
                             {product.toLongLong()}),
                     cost);
        }
    }

    // The cost prices a stored bill leaves when saved again. With only its
    // remark changed it keeps its rows, so no price moves; with a new
    // quantity it costs as a new bill of that quantity would on the stock
    // without the stored one (its materials go out at what that stock is
    // worth a piece). Either way each product is costed once, from what it
    // holds after the save; one that holds nothing keeps its price. The
    // fixture's C 8 (4 a piece) and D 5 (1.5); a first bill, then what came
    // after it, then the first saved again.
    void savedAgainCostsOnceFromWhatStays_data() {
        QTest::addColumn<bool>("dismantle");
        QTest::addColumn<QString>("first");
        // "C in": C 2 at 10 received; "C in, one more A": then a second bill
        // of 1 A takes them; "A in, one taken apart": A 1 at 20 received, then
        // a second bill takes 1 A apart.
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QStringList>("prices");  // C, D, A
        QTest::addColumn<QList<double>>("stock"); // C, D, A
        QTest::newRow("remark only")
            << false << S("3") << S("C in") << S("3") << QStringList{S("7"), S("1.5"), S("9.5")}
            << QList<double>{4, 2, 3};
        // C without the bill: 10 worth 52.
        QTest::newRow("quantity up")
            << false << S("3") << S("C in") << S("4") << QStringList{S("5.2"), S("1.5"), S("11.9")}
            << QList<double>{2, 1, 4};
        QTest::newRow("quantity down")
            << false << S("3") << S("C in") << S("2") << QStringList{S("5.2"), S("1.5"), S("11.9")}
            << QList<double>{6, 3, 2};
        // Without the bill A would hold 2 worth 29.5: a costing in between
        // would leave 14.75.
        QTest::newRow("product ends at zero")
            << true << S("2") << S("A in, one taken apart") << S("2")
            << QStringList{S("4"), S("1.5"), S("20")} << QList<double>{14, 8, 0};
        // Without the bill C would hold 8 worth 32: a costing in between
        // would leave 4.
        QTest::newRow("a material given back fully")
            << false << S("4") << S("C in, one more A") << S("4")
            << QStringList{S("10"), S("1.5"), S("11.9")} << QList<double>{0, 0, 5};
    }
    void savedAgainCostsOnceFromWhatStays() {
        QFETCH(bool, dismantle);
        QFETCH(QString, first);
        QFETCH(QString, after);
        QFETCH(QString, again);
        QFETCH(QStringList, prices);
        QFETCH(QList<double>, stock);
        stockMaterials();
        auto costed = [this](const QString& product) { QVERIFY(DuctChangedHook(dm, product)); };
        if (dismantle) {
            // A 2 at what its materials cost, so its stock is worth nothing once out.
            receive(dm, A, 2, "9.5");
            TestRows::execOrFail(dm, S("UPDATE tabProduct SET CostPrice = 9.5 WHERE ID = 20"));
        }
        for (const QString& product : {C, D})
            costed(product);
        auto bill = openBill();
        fillBill(*bill, first, dismantle);
        QVERIFY(bill->Save());
        const QString workId = scalar(dm, S("SELECT MAX(WorkId) FROM TabWork")).toString();
        if (after.startsWith(S("C in"))) {
            receive(dm, C, 2, "10");
            costed(C);
        } else {
            receive(dm, A, 1, "20");
            costed(A);
        }
        if (after != S("C in")) {
            auto second = openBill();
            fillBill(*second, S("1"), dismantle);
            QVERIFY(second->Save());
        }
        auto reopened = openBill();
        QVERIFY(reopened->LoadBillByID(workId));
        reopened->edtRemark->setText(S("再存"));
        if (again != first) {
            reopened->edtNumber->setText(again);
            reopened->QuantityTyped();
        }
        QVERIFY(reopened->Save());
        QCOMPARE(QList<double>({stockOf(dm, W1, C), stockOf(dm, W1, D), stockOf(dm, W1, A)}),
                 stock);
        QStringList have;
        for (const QString& product : {C, D, A})
            have << moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"),
                            {product.toLongLong()})
                        .toString(4);
        QStringList want;
        for (const QString& price : prices)
            want << money(qPrintable(price)).toString(4);
        QCOMPARE(have, want);
    }

    void dismantlingReversesTheSigns() {
        receive(dm, A, 2, "30");
        auto bill = openBill();
        fillBill(*bill, S("2"), true);
        QVERIFY(bill->Save());
        QCOMPARE(count(dm, S("SELECT IsWork FROM TabWork")), qint64(1));
        QCOMPARE(sumOf("SNumber", A, -6), money("-2"));
        QCOMPARE(sumOf("TotMoney", A, -6), money("-19"));
        QCOMPARE(sumOf("SNumber", C, -6), money("4"));
        QCOMPARE(sumOf("TotMoney", C, -6), money("16"));
        QCOMPARE(sumOf("SNumber", D, -6), money("2"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = -6 AND Remark <> "
                             "'商品拆卸'")),
                 qint64(0));
        QCOMPARE(stockOf(dm, W1, A), 0.0);
        QCOMPARE(stockOf(dm, W1, C), 4.0);
        QCOMPARE(stockOf(dm, W1, D), 2.0);

        // Taking apart more than there is says so and writes nothing.
        auto second = openBill();
        fillBill(*second, S("1"), true);
        QStringList lines;
        scriptDialog<TfrmSalePrompt>([&](TfrmSalePrompt& p) { lines = p.infoLines(); },
                                     [&] { QVERIFY(!second->Save()); });
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(S("商品[货品A]")), qPrintable(lines.first()));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWork")), qint64(1));
    }

    void quantityMustBeWhole_data() {
        QTest::addColumn<QString>("quantity");
        QTest::newRow("zero") << S("0");
        QTest::newRow("fraction") << S("2.5");
        QTest::newRow("text") << S("abc");
        QTest::newRow("empty") << QString();
        QTest::newRow("negative") << S("-2");
    }
    void quantityMustBeWhole() {
        QFETCH(QString, quantity);
        stockMaterials();
        auto bill = openBill();
        fillBill(*bill, quantity);
        QCOMPARE(bill->lineGrid()->lineModel()->rowCount(), 0);
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("数量为非法数值！"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWork")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag IN (6, -6)")),
                 qint64(0));
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 27")), qint64(2));
    }

    void failureAtTheStockRowsLeavesEverything() {
        stockMaterials();
        auto bill = openBill();
        fillBill(*bill, S("3"));
        QVERIFY(TestTriggers::failOn(dm, S("TabStoreDuct"), S("INSERT"), true));
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("数据保存失败!"));
        QVERIFY(!prompt->said(S("数据保存完毕!")));
        QVERIFY(TestTriggers::failOn(dm, S("TabStoreDuct"), S("INSERT"), false));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWork")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage")), qint64(0));
        QCOMPARE(stockOf(dm, W1, C), 8.0);
        QCOMPARE(freeOf(dm, scalar(dm, S("SELECT MIN(ID) FROM TabStoreDuct")).toString()), 4.0);
        // The same bill saves once the failure is gone.
        QVERIFY(bill->Save());
        QCOMPARE(stockOf(dm, W1, C), 2.0);
    }

    // Another clerk saves a bill of the same number between this bill's
    // check and its write (played by a trigger on the counter it draws in
    // between): the number's index refuses the second bill, which says why
    // and leaves no row of its own.
    void numberTakenAfterTheCheckIsRefused() {
        stockMaterials();
        auto bill = openBill();
        fillBill(*bill, S("3"));
        const QString number = bill->edtNo->text();
        QVERIFY(!number.isEmpty());
        QVERIFY(takeNumberOnDraw(number, true));
        QVERIFY(!bill->Save());
        QVERIFY(takeNumberOnDraw(number, false));
        QCOMPARE(prompt->lastText(), S("已有相同的生产单号，请重输！"));
        QVERIFY(!prompt->said(S("数据保存完毕!")));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabWork")), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag IN (6, -6)")),
                 qint64(0));
        QCOMPARE(stockOf(dm, W1, C), 8.0);
    }

    void journalAndLedgerRowsOpenTheBill() {
        stockMaterials();
        RegisterProductionWindows();
        RegisterMasterdataWindows();
        RegisterReportsWindows();
        showMainWindow();
        main->PowerList = {S("801"), S("806"), S("515")};
        main->runCommand(CommandTable::find(CommandBar::MainMenu, S("组装生产..."))->index);
        auto* bill = qobject_cast<TFrmProduce*>(main->GetActiveProduce());
        QVERIFY(bill);
        fillBill(*bill, S("1"));
        const QString number = bill->edtNo->text();
        QVERIFY(bill->Save());
        bill->NewBill();

        main->runCommand(CommandTable::find(CommandBar::MainMenu, S("生产组装流水帐..."))->index);
        auto* journal = qobject_cast<TfrmDBTab*>(main->GetActiveDBTab());
        QVERIFY(journal);
        QCOMPARE(journal->mainGrid()->model()->rowCount(), 1);
        journal->mainGrid()->setCurrentIndex(journal->mainGrid()->model()->index(0, 1));
        journal->tbLocateClick();
        QCOMPARE(qobject_cast<TFrmProduce*>(main->GetActiveProduce()), bill);
        QCOMPARE(bill->edtNo->text(), number);

        bill->NewBill();
        main->OpenHandler(S("ntProductSubClick"));
        auto* ledger = main->Get<TfrmStoreDuct>();
        QVERIFY(ledger);
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        ledger->ShowProduct(A, S("货品A"), day, day);
        int row = -1;
        for (int r = 0; r < ledger->rowCount(); ++r)
            if (ledger->cellText(r, "BillNo") == number)
                row = r;
        QVERIFY(row > 0);
        QCOMPARE(ledger->cellText(row, "Summary"), S("商品组装"));
        ledger->grid()->setCurrentIndex(ledger->grid()->model()->index(row, 1));
        ledger->tbLocateClick();
        QCOMPARE(qobject_cast<TFrmProduce*>(main->GetActiveProduce()), bill);
        QCOMPARE(bill->edtNo->text(), number);
        screenshot(*main, S("production_from_ledger"));
    }
};

SALES_DB_TEST_MAIN(TestProduce)
#include "tst_produce.moc"
