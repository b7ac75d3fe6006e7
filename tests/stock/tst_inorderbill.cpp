// The purchase order and the goods receipt's ties to it, on both backends:
// the order's save by line states (the received quantity never written by
// the order), its delete guard, the receipt drawing an order's open lines
// and booking them at audit, a line that names no order line, the order
// cell, the supplier's payments and special prices, and the menu.

#include "core/documents/LineGrid.h"
#include "core/ledger/OrderBooking.h"
#include "core/pickers/PickAnswers.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/TemplateRenderer.h"
#include "finance/PayWin.h"
#include "sales/SalesWindows.h"
#include "sales/SelDuctPrice.h"
#include "stock/ComeInBill.h"
#include "stock/ComeInFixture.h"
#include "stock/InOrderBill.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace ComeInFixture;

namespace {

using TestRows::screenshot;

} // namespace

// The slots depend on the rows resetRows seeds: supplier 20 named 供应商甲 with CSFlag 1, tabClient
// rows above 2 removed, TabAuthor row 1 at AuthorNum 2, and the order, order-line and rebate
// tables emptied.
class TestInOrderBill : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // Shows the window at 1200×600 through the base helper and hands it back in a unique_ptr, so
    // it is destroyed when the slot's local goes.
    template <class Window> std::unique_ptr<Window> open() { return shown<Window>(1200, 600); }
    static tagComeInSub orderLine(const QString& product, double quantity) {
        // Priced at 5 with tax rate 0.17, and its batch text is then emptied.
        tagComeInSub l = receiptLine(product, quantity, "5", 0.17);
        l.cBatch.clear();
        return l;
    }
    // A stored purchase order of the supplier: one line per quantity, received as given.
    QString addOrder(const QString& number, const QList<QPair<double, double>>& lines) {
        // The order date is fixed and FinFlag and StrikeFlag start at 0, so the order reads as
        // open and not settled.
        dm.ExecSql(S("INSERT INTO TabInOrder (OrderNO, OrderTime, ClientID, FinFlag, StrikeFlag) "
                     "VALUES (?, ?, 20, 0, 0)"),
                   {number, QDate(2024, 3, 1)});
        // The id is read back by order number, so each call needs a number not yet in TabInOrder.
        const QString id =
            scalar(dm, S("SELECT OrderID FROM TabInOrder WHERE OrderNO = ?"), {number}).toString();
        // For each pair, first is the ordered quantity (CurNumber) and second the received
        // quantity (FetchNum); every line is product 10 at price 5.
        for (const auto& l : lines)
            dm.ExecSql(S("INSERT INTO TabInOrderSub (OrderID, ProductID, UPrice, CurNumber, "
                         "TolMoney, TaxRate, FetchNum, CUnit) VALUES (?, 10, 5, ?, 0, 0, ?, '个')"),
                       {id.toLongLong(), l.first, l.second});
        return id;
    }
    // Reads FetchNum from the order's lines in ID order; the orders built here have a single line.
    double fetchOf(const QString& orderId) {
        return moneyOf(dm, S("SELECT FetchNum FROM TabInOrderSub WHERE OrderID = ? ORDER BY ID"),
                       {orderId.toLongLong()})
            .toDouble();
    }
    int finFlagOf(const QString& orderId) {
        return scalar(dm, S("SELECT FinFlag FROM TabInOrder WHERE OrderID = ?"),
                      {orderId.toLongLong()})
            .toInt();
    }

    void resetRows() override {
        resetTables(dm);
        for (const char* table : {"TabInOrder", "TabInOrderSub", "tabRebate"})
            dm.ExecSql(S("DELETE FROM ") + S(table));
        dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID = 1"));
        // The next order number takes AuthorNum + 1, so 2 here gives the suffix 0003 checked
        // below.
        dm.ExecSql(S("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (1, 2)"));
        dm.ExecSql(S("DELETE FROM tabClient WHERE ID > 2"));
        dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (20, 'S20', "
                     "'供应商甲', 1)"));
    }

private slots:
    void purchaseOrderSavesByLineStateAndKeepsReceived() {
        auto order = open<TfrmInOrderBill>();
        // Today's date plus AuthorNum 2 + 1 gives JD-yyyyMMdd-0003.
        QCOMPARE(order->findChild<QLineEdit*>(S("edtNo"))->text(), S("JD-") + today() + S("-0003"));
        order->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("供应商甲"));
        QVERIFY(order->AddLine(orderLine(P, 10)));
        QVERIFY(order->AddLine(orderLine(Q, 2)));
        // A quote, a SQL comment marker, a percent sign and a backslash must come back unchanged
        // from GoWhere.
        const QString hostile = S("仓库'B' -- 50% \\ 北门");
        order->findChild<QLineEdit*>(S("edtGoWhere"))->setText(hostile);
        QVERIFY(order->Save());
        screenshot(*order, S("purchase_order_saved"));
        // The save moved the counter from 2 to 3.
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 1")), qint64(3));
        QCOMPARE(scalar(dm, S("SELECT ClientID FROM TabInOrder")).toString(), S("20"));
        QCOMPARE(scalar(dm, S("SELECT GoWhere FROM TabInOrder")).toString(), hostile);
        // (10 + 2) units at 5 is 60, and 60 × 1.17 gives the total 70.2.
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM TabInOrder")), money("70.2"));
        // The order writes FetchNum 0 for new lines.
        QCOMPARE(moneyOf(dm, S("SELECT SUM(FetchNum) FROM TabInOrderSub")), money("0"));
        // A receipt received 4 meanwhile; a change keeps it, a deleted line goes.
        QVERIFY(dm.ExecSql(S("UPDATE TabInOrderSub SET FetchNum = 4 WHERE ProductID = 10")));
        // Quantity 10 becomes 12 while the stored FetchNum of 4 must survive the save.
        QVERIFY(order->ChangeLine(0, orderLine(P, 12)));
        order->DeleteLine(1);
        QVERIFY(order->Save());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInOrderSub")), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT CurNumber FROM TabInOrderSub")), money("12"));
        QCOMPARE(moneyOf(dm, S("SELECT FetchNum FROM TabInOrderSub")), money("4"));

        // Settled: refused; not settled: the order and its lines go.
        QVERIFY(dm.ExecSql(S("UPDATE TabInOrder SET FinFlag = 1")));
        prompt->queue(PromptAnswer::Yes);
        order->DeleteBill();
        QVERIFY(prompt->said(S("此订单已被进货单引用过，不可删除！")));
        QVERIFY(dm.ExecSql(S("UPDATE TabInOrder SET FinFlag = 0")));
        prompt->queue(PromptAnswer::Yes);
        order->DeleteBill();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInOrder")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInOrderSub")), qint64(0));

        // A supplier text that names no supplier orders from supplier 1.
        order->findChild<QComboBox*>(S("pedtClnt"))->setEditText(S("无此供应商"));
        QVERIFY(order->AddLine(orderLine(P, 1)));
        QVERIFY(order->Save());
        QCOMPARE(scalar(dm, S("SELECT ClientID FROM TabInOrder")).toString(), S("1"));
    }

    void purchaseOrderDuplicateNumberIsRefused() {
        auto order = open<TfrmInOrderBill>();
        // A second connection inserts the window's proposed number behind its back, so the number
        // is already taken only at save time.
        TdmPublic other;
        QVERIFY(other.acnDB.open(db.params()));
        QVERIFY(other.ExecSql(S("INSERT INTO TabInOrder (OrderNO) VALUES (?)"),
                              {order->findChild<QLineEdit*>(S("edtNo"))->text()}));
        other.CloseMain();
        QVERIFY(order->AddLine(orderLine(P, 1)));
        QVERIFY(!order->Save());
        QVERIFY(prompt->said(S("已有相同进货订单号, 请重新输入进货单号。")));
        // The refused save leaves no order lines behind.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInOrderSub")), qint64(0));
    }

    void receiptBooksItsOwnOrderLineAtAudit() {
        // Ordered 10, received 5, so 5 remain open to draw.
        const QString orderId = addOrder(S("JD-1"), {{10, 5}});
        auto bill = open<TfrmComeInBill>();
        bill->pedtSupply->setCurrentText(S("供应商甲"));
        // Every modal the window opens is answered by pickFirstRow(5) until the interceptor is
        // cleared.
        ModalRunner::setInterceptor(pickFirstRow(5));
        bill->SelectOrder();
        QCOMPARE(bill->LineCount(), 1);
        // Open quantity = 10 ordered − 5 received = 5.
        QCOMPARE(bill->document().lines.rows().value(0).Snumber, 5.0);
        // Drawing the same order again adds nothing.
        bill->SelectOrder();
        QCOMPARE(bill->LineCount(), 1);
        ModalRunner::setInterceptor({});
        // The drawn line is raised to 8, and its amount is recomputed with ComeInLineAmount so
        // money and quantity agree.
        tagComeInSub eight = ComeInLineOf(bill->document().lines.rows().value(0));
        eight.Quantity = 8;
        eight.Money = ComeInLineAmount(eight.Price, 8, eight.TaxRate);
        QVERIFY(bill->ChangeLine(0, eight));
        QVERIFY(bill->Save());
        // Saving alone books nothing against the order.
        QCOMPARE(fetchOf(orderId), 5.0);
        bill->Audit();
        QVERIFY(prompt->said(S("审核完毕！")));
        // The audit brings FetchNum to 10, the ordered quantity, not 5 + 8 = 13, and the order is
        // marked finished.
        QCOMPARE(fetchOf(orderId), 10.0);
        QCOMPARE(finFlagOf(orderId), 1);
        // A second Audit takes the 8 back: 10 − 8 = 2, and FinFlag returns to 0.
        bill->Audit();
        QCOMPARE(fetchOf(orderId), 2.0);
        QCOMPARE(finFlagOf(orderId), 0);
    }

    void lineNamingABatchRowBooksNothing() {
        const QString orderId = addOrder(S("JD-2"), {{10, 5}});
        auto bill = open<TfrmComeInBill>();
        QVERIFY(bill->AddLine(receiptLine(P, 3, "5")));
        QVERIFY(bill->Save());
        const QString ownRow =
            scalar(dm, S("SELECT ID FROM TabStoreDuct WHERE WinFlag = 0")).toString();
        // This update sets PriorSubID on every TabStoreDuct row to the receipt's own stock row id,
        // so the line points at no order line.
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET PriorSubID = ?, PriorNo = 'JD-2'"),
                           {ownRow.toLongLong()}));
        // Reloading makes the window pick up the PriorSubID written straight to the table.
        QVERIFY(bill->LoadBillByID(bill->document().header.ComeInID));
        bill->Audit();
        QVERIFY(prompt->said(S("审核完毕！")));
        // Nothing was booked: FetchNum stays at 5 and the order stays open.
        QCOMPARE(fetchOf(orderId), 5.0);
        QCOMPARE(finFlagOf(orderId), 0);
    }

    void receiptLinksReachTheirWindows() {
        RegisterStockWindows();
        RegisterSalesWindows();
        TfrmMain main;
        main.FormShow();
        // With only right 301, both the order link and the payment link are refused.
        main.PowerList = {S("301")};
        auto* bill = qobject_cast<TfrmComeInBill*>(main.tbComeInClick());
        QVERIFY(bill);
        bill->pedtSupply->setCurrentText(S("供应商甲"));
        QVERIFY(bill->AddLine(receiptLine(P, 1, "5")));
        bill->lineGrid()->setCurrentRowIndex(0);
        for (auto run : {&TfrmComeInBill::OpenOrderOfLine, &TfrmComeInBill::ToPay}) {
            prompt->clear();
            (bill->*run)();
            QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        }
        // Rights 401 and 403 are added, so refusals now come from content rather than rights.
        main.PowerList = {S("301"), S("401"), S("403")};
        prompt->clear();
        bill->OpenOrderOfLine();
        QVERIFY(prompt->said(S("没要定位的进货订单.")));
        // With no payment window registered, ToPay only sets a status message.
        bill->ToPay();
        QCOMPARE(main.statusMessage(), S("此功能暂未提供"));

        // With the payment window built, the receipt opens a new payment for its supplier.
        WindowRegistry::add<TfrmPayWin>();
        bill->ToPay();
        auto* pay = qobject_cast<TfrmPayWin*>(main.GetPayWin());
        QVERIFY(pay);
        QVERIFY(pay->document().isNew);
        QCOMPARE(pay->document().header.SupplyID, S("20"));
        // Giving the line an order number lets OpenOrderOfLine open the purchase-order window.
        bill->document().lines.records()[0].PriorNo = S("JD-9");
        bill->OpenOrderOfLine();
        auto* order = qobject_cast<TfrmInOrderBill*>(main.GetInOrderBill());
        QVERIFY(order);
        // The registration is dropped again so the registry holds what it held before.
        WindowRegistry::remove(S("TfrmPayWin"));

        // Special prices of the supplier reach the receipt (mode 5) and the order (mode 4).
        QVERIFY(dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, SellPrice, "
                             "Rebate, iFlag) VALUES (1, 3, 11, 20, 7.5, 1, 1)")));
        // Only the price picker is answered: it ticks row 0, enters quantity 3 and confirms; any
        // other dialog is rejected.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* picker = qobject_cast<TfrmSelDuctPrice*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            picker->toggle(0);
            picker->setQuantity(0, S("3"));
            picker->tbOKClick();
            return int(QDialog::Accepted);
        });
        bill->command(S("ToolButton5"))->trigger();
        QCOMPARE(bill->LineCount(), 2);
        QCOMPARE(bill->document().lines.rows().value(1).Ductid, Q);
        // The price comes from the rebate row, not the product.
        QCOMPARE(bill->document().lines.rows().value(1).Uprice, money("7.5"));
        order->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("供应商甲"));
        order->SelectSupplierPrices();
        QCOMPARE(order->LineCount(), 1);
        QCOMPARE(order->document().lines.rows().value(0).Quantity, 3.0);
        ModalRunner::setInterceptor({});

        // The menu opens the purchase order.
        main.PowerList << S("401");
        main.ExecMenuByCode(S("401"));
        // The menu code returns the order window already open instead of creating a second one.
        QCOMPARE(main.GetInOrderBill(), order);
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("purchase_order_in_main_window"));
        // Any question asked while closing the children, such as whether to save, is answered No.
        prompt->setDefault(PromptAnswer::No);
        main.CloseAllChild(true);
    }

    void purchaseOrderPrintsWithItsVariables() {
        // Seeding the data folder puts the print templates where templatePath looks for them.
        QVERIFY(SeedDataFolder(AppFolder()));
        auto order = open<TfrmInOrderBill>();
        QVERIFY(order->AddLine(orderLine(P, 10)));
        QVERIFY(order->Save());
        const std::optional<PrintTemplate> layout =
            TemplatePrint::loadTemplate(TemplatePrint::templatePath(S("采购订单.frf")));
        QVERIFY(layout);
        TemplateRenderer renderer(*layout, order->printData());
        // When any template field has no value in printData, the failure message lists the unknown
        // names.
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(S(", "))));
        QTemporaryDir pdfFolder;
        QVERIFY(TemplatePrint::writePdf(TemplatePrint::templatePath(S("采购订单.frf")),
                                        order->printData(), pdfFolder.filePath(S("form.pdf"))));
        QStringList placed;
        // Gathers the texts placed on the first rendered page to check that the order number
        // appears with its label.
        for (const PlacedItem& item : renderer.pages().value(0).items)
            placed << item.text;
        QVERIFY(placed.contains(S("订单号: ") + order->document().number));
    }
};

SALES_DB_TEST_MAIN(TestInOrderBill)
#include "tst_inorderbill.moc"
