// The cash sale on both backends: what its save writes and books into the
// sales orders, its refusals, the audit that issues from batches only, the
// delete that gives the orders back, the shared number series, paging, its
// links to receipts and transport, the printed bill and the menu.

#include "core/documents/LineGrid.h"
#include "core/platform/AppFolder.h"
#include "core/platform/Clock.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/TemplateRenderer.h"
#include "finance/Receive.h"
#include "finance/TranUnit.h"
#include "finance/TransBill.h"
#include "sales/CurSaleBill.h"
#include "sales/OrderFixture.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillRules.h"
#include "sales/SalesWindows.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace OrderFixture;

class TestCashSale : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    // ID of the incoming stock row that every sale line here draws on. Its free quantity, read by
    // freeOf, shows what an audit issued.
    QString batch;

    // Shows a cash sale window and picks 客户C, the client resetTables writes, so the tests only add
    // lines before saving.
    std::unique_ptr<TfrmCurSaleBill> openSale() {
        auto sale = shown<TfrmCurSaleBill>();
        sale->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        return sale;
    }
    // Counts every tabSales row, so a refused save shows as an unchanged count and a delete as a
    // smaller one.
    qint64 sales() { return count(dm, S("SELECT COUNT(*) FROM tabSales")); }

    // Rebuilds the shared master rows and empties the order tables. It then receives 20 of product
    // P at cost 5 into W1 and keeps that stock row's ID in batch.
    void resetRows() override {
        resetTables(dm);
        resetOrders(dm);
        batch = receive(dm, P, 20, "5");
    }

private slots:
    void saveBooksTheOrderAndDeleteGivesItBack() {
        // One order line of 10 with nothing fetched. Drawing it into the sale must put the line on
        // the reset batch.
        const QString orderId = addOrder(dm, S("XD-1"), {{"10"}});
        const QString line = orderLineIds(dm, orderId).value(0);
        auto sale = openSale();
        sale->DrawOrderLines(orderId, S("XD-1"));
        QCOMPARE(sale->LineCount(), 1);
        QCOMPARE(sale->document().lines.rows().value(0).batrefID, batch);
        QVERIFY(sale->tbOkClick());
        QVERIFY(prompt->said(S("数据保存完毕!")));
        screenshot(*sale, S("cash_sale_saved"));
        // 10 × 10 × 0.9 = 90, plus 17% tax, is the 105.3 RecNum checked below. Booking all 10 sets
        // FetchNum to 10 and closes the order with FinFlag 1.
        QCOMPARE(scalar(dm, S("SELECT SaleFlag FROM tabSales")).toInt(), 1);
        QCOMPARE(scalar(dm, S("SELECT FinFlag FROM tabSales")).toInt(), 1);
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabSales")), money("105.3"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney")), qint64(0));
        QCOMPARE(fetchOf(dm, line), 10.0);
        QCOMPARE(finFlagOf(dm, S("XD-1")), 1);

        // Changed to 7: the order gets 3 back.
        tagSaleSub changed = SaleLineOf(sale->document().lines.rows().value(0));
        changed.Quantity = money("7");
        changed.PriorSubID = batch; // the editor's batch choice does not move the booking
        QVERIFY(sale->ChangeLine(0, changed));
        QCOMPARE(sale->document().lines.rows().value(0).PriorSubID, line);
        QVERIFY(sale->tbOkClick());
        QCOMPARE(fetchOf(dm, line), 7.0);
        // With seven of ten fetched, the order is open again, so FinFlag drops back to 0.
        QCOMPARE(finFlagOf(dm, S("XD-1")), 0);

        // The audit issues from the batch and leaves the order alone.
        sale->MauditClick();
        QVERIFY(prompt->said(S("审核完毕！")));
        // Auditing issues the 7 from the batch, leaving 20 − 7 = 13 free, while FetchNum stays at
        // 7.
        QCOMPARE(freeOf(dm, batch), 13.0);
        QCOMPARE(fetchOf(dm, line), 7.0);
        prompt->clear();
        sale->tbCancelClick();
        // Once the sale is audited, the delete command is disabled: clicking it asks nothing and
        // keeps the sale.
        QVERIFY(!sale->command(S("tbCancel"))->isEnabled());
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(sales(), qint64(1));
        sale->N4Click();
        // N4Click puts the 7 back on the batch, and after that the delete below goes through.
        QCOMPARE(freeOf(dm, batch), 20.0);

        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        sale->tbCancelClick();
        // With Yes answered, the delete removes the sale and returns the 7 to the order (FetchNum
        // 0). Stock stays at the full 20, and the window starts a new document.
        QCOMPARE(sales(), qint64(0));
        QCOMPARE(fetchOf(dm, line), 0.0);
        QCOMPARE(finFlagOf(dm, S("XD-1")), 0);
        QCOMPARE(freeOf(dm, batch), 20.0);
        QCOMPARE(stockOf(dm, W1, P), 20.0);
        QVERIFY(sale->document().isNew);
    }

    // The money a cash sale takes is its lines' total to the cent, as shown.
    void receivedAmountIsToTheCent() {
        auto sale = openSale();
        // 1.5 x 10 x 0.9 x 1.17 = 15.795: the line and the sale both hold 15.80.
        QVERIFY(sale->AddLine(saleLine(batch, "1.5")));
        QVERIFY(sale->tbOkClick());
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabSales")), money("15.8"));
        // The sale's outgoing stock row (WinFlag 1) carries the same rounded total, negated.
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct WHERE WinFlag = 1")),
                 money("-15.8"));
    }

    // Each row breaks one rule of an otherwise valid save and names the warning that rule must
    // raise.
    void refusals_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no account") << "account" << S("请选择收款去向!");
        QTest::newRow("no warehouse") << "warehouse" << S("请选择出货仓库!");
        QTest::newRow("no lines") << "lines" << S("单据无明细不需要保存!");
        QTest::newRow("duplicate") << "duplicate" << S("已有相同销售单号, 请重新输入销售单号。");
    }
    void refusals() {
        QFETCH(QString, refusal);
        QFETCH(QString, expected);
        auto sale = openSale();
        // Every case except the empty bill adds one valid line, so only the broken rule can cause
        // the refusal.
        if (refusal != S("lines"))
            QVERIFY(sale->AddLine(saleLine(batch, "2")));
        if (refusal == S("account"))
            sale->findChild<QComboBox*>(S("pedtBank"))->setCurrentIndex(-1);
        if (refusal == S("warehouse"))
            sale->findChild<QComboBox*>(S("dxpedtPlace"))->setCurrentIndex(-1);
        // A row already holding the number the window shows makes that number taken. The row is
        // counted in before, so the count comparison still holds.
        if (refusal == S("duplicate"))
            QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO) VALUES (900, ?)"),
                               {sale->findChild<QLineEdit*>(S("edtNo"))->text()}));
        const qint64 before = sales();
        QVERIFY(!sale->tbOkClick());
        QVERIFY2(prompt->said(expected), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(sales(), before);
        // A refused save writes no outgoing stock row either.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 1")), qint64(0));
    }

    void deleteRefusedWhenAReturnDrawsOnALine() {
        auto sale = openSale();
        QVERIFY(sale->AddLine(saleLine(batch, "2")));
        QVERIFY(sale->tbOkClick());
        const QString lineId =
            scalar(dm, S("SELECT ID FROM TabStoreDuct WHERE WinFlag = 1")).toString();
        // A stock row of WinFlag 3 that points at the sale's line through PriorSubID makes the
        // delete refuse with the return message, even when the user confirms.
        QVERIFY(dm.ExecSql(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, "
                             "PriorSubID, WholeNo) VALUES (77, 1, 10, 1, 3, ?, 77)"),
                           {lineId.toLongLong()}));
        prompt->queue(PromptAnswer::Yes);
        sale->tbCancelClick();
        QVERIFY(prompt->said(S("此销售单已被销售退货单引用过，不可删除！")));
        QCOMPARE(sales(), qint64(1));
    }

    void cashSalesAndBillsShareTheNumberSeries() {
        auto sale = openSale();
        // Cash sales and sales bills take numbers from one daily series. After the reset, the
        // first number here is 0003, the bill saved next takes 0004 and the next cash sale takes
        // 0005.
        QCOMPARE(sale->findChild<QLineEdit*>(S("edtNo"))->text(), S("XS-") + today() + S("-0003"));
        QVERIFY(sale->AddLine(saleLine(batch, "1")));
        QVERIFY(sale->tbOkClick());
        TfrmSaleBill bill;
        QCOMPARE(bill.findChild<QLineEdit*>(S("edtNo"))->text(), S("XS-") + today() + S("-0004"));
        QVERIFY(bill.AddLine(saleLine(batch, "1")));
        QVERIFY(bill.Save());
        sale->tbNewSallBillClick();
        QCOMPARE(sale->findChild<QLineEdit*>(S("edtNo"))->text(), S("XS-") + today() + S("-0005"));

        // Paging shows cash sales only.
        QVERIFY(sale->AddLine(saleLine(batch, "1")));
        QVERIFY(sale->tbOkClick());
        // Paging back from 0005 skips the bill's 0004 and lands on 0003. There is nothing before
        // 0003, and paging forward returns to 0005.
        QVERIFY(sale->tbPriorClick(-1));
        QCOMPARE(sale->document().header.SaleNO, S("XS-") + today() + S("-0003"));
        QVERIFY(!sale->tbPriorClick(-1));
        QVERIFY(sale->tbPriorClick(1));
        QCOMPARE(sale->document().header.SaleNO, S("XS-") + today() + S("-0005"));
    }

    void hostileTextIsStoredVerbatim_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and comment") << S("O'Brien \"x\" -- 1");
        QTest::newRow("percent and backslash") << S("100% \\n \\ _%");
        QTest::newRow("chinese") << S("票号（甲）·一");
    }
    void hostileTextIsStoredVerbatim() {
        QFETCH(QString, text);
        auto sale = openSale();
        QVERIFY(sale->AddLine(saleLine(batch, "1")));
        sale->findChild<QLineEdit*>(S("edtBillNo"))->setText(text);
        sale->findChild<QLineEdit*>(S("edtRemark"))->setText(text);
        sale->findChild<QLineEdit*>(S("edtGoWhere"))->setText(text);
        QVERIFY(sale->tbOkClick());
        // Quotes, comment dashes, percent signs, backslashes and Chinese punctuation must all come
        // back unchanged from each column.
        for (const char* column : {"BillNo", "Remark", "GoWhere"})
            QCOMPARE(scalar(dm, S("SELECT ") + S(column) + S(" FROM tabSales")).toString(), text);
        auto* ticket = sale->findChild<QLineEdit*>(S("edtBillNo"));
        ticket->setText(QString(80, QLatin1Char('t')));
        // The ticket field keeps at most 50 characters, so typing 80 leaves 50.
        QCOMPARE(ticket->text().size(), 50);
        QCOMPARE(sale->findChild<QLineEdit*>(S("edtGoWhere"))->maxLength(), 50);
    }

    void linksReachTheirWindows() {
        RegisterSalesWindows();
        TfrmMain main;
        main.FormShow();
        // With only the window's own right 418, both links answer that the user is not authorised.
        main.PowerList = {S("418")};
        main.ExecMenuByCode(S("418"));
        auto* sale = qobject_cast<TfrmCurSaleBill*>(main.GetCurSaleBill());
        QVERIFY(sale);
        sale->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        for (const char* name : {"tbToReceive", "tbToTrans"}) {
            prompt->clear();
            sale->command(S(name))->trigger();
            QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        }
        // Even with the other three rights granted, the transport link still refuses a bill that
        // has no lines.
        main.PowerList = {S("418"), S("407"), S("308"), S("405")};
        prompt->clear();
        sale->tbToTransClick();
        QCOMPARE(prompt->texts(), QStringList{S("出库单中尚没有数据，不可出货!")});
        QVERIFY(sale->AddLine(saleLine(batch, "2.4")));
        prompt->clear();
        sale->tcOrderNoButtonClick();
        QVERIFY(prompt->said(S("没要定位的销售订单.")));
        sale->tbToReceiveClick();
        // Before TfrmReceive is registered, the receipt link only leaves 此功能暂未提供 as the main
        // window's status message.
        QCOMPARE(main.statusMessage(), S("此功能暂未提供"));

        WindowRegistry::add<TfrmReceive>();
        WindowRegistry::add<TfrmTransBill>();
        WindowRegistry::add<TfrmTranUnit>();
        std::optional<TransportShown> seen;
        // Every modal dialog is accepted at once. A transport editor first has its fields
        // captured, so the test can read what the sale handed it.
        ModalRunner::setInterceptor([&seen](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmTransBill*>(&dialog))
                seen = shownBy(*editor);
            return int(QDialog::Accepted);
        });
        sale->tbToReceiveClick();
        auto* receipt = qobject_cast<TfrmReceive*>(main.GetReceive());
        QVERIFY(receipt);
        QCOMPARE(receipt->statusText(), S("状态：新的单据"));
        sale->findChild<QLineEdit*>(S("edtGoWhere"))->setText(S("南京路1号"));
        sale->tbToTransClick();
        QVERIFY(seen);
        // The transport number starts with TR and today's date as yyMMdd. The store, receiver and
        // address come from the sale's warehouse, client and edtGoWhere.
        QCOMPARE(seen->number.left(8), S("TR") + Clock::today().toString(S("yyMMdd")));
        QCOMPARE(seen->store,
                 scalar(dm, S("SELECT PlaceName FROM tabPlace WHERE ID = ?"), {W1}).toString());
        QCOMPARE(seen->address, S("南京路1号"));
        QCOMPARE(seen->receiver, S("客户C"));
        QCOMPARE(seen->quantity, S("2"));
        // Removing the three windows again leaves the registry as the test found it for them.
        for (const char* window : {"TfrmReceive", "TfrmTransBill", "TfrmTranUnit"})
            WindowRegistry::remove(S(window));
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("cash_sale_in_main_window"));
        // Any prompt raised while the children close, with nothing queued, is answered No.
        prompt->setDefault(PromptAnswer::No);
        main.CloseAllChild(true);
    }

    void printsWithTheCashSaleValues() {
        // Seeding the data folder supplies the sale bill template that templatePath points at.
        QVERIFY(SeedDataFolder(AppFolder()));
        auto sale = openSale();
        QVERIFY(sale->AddLine(saleLine(batch, "4")));
        sale->findChild<QLineEdit*>(S("edtBillNo"))->setText(S("T-99"));
        QVERIFY(sale->tbOkClick());
        const std::optional<PrintTemplate> layout =
            TemplatePrint::loadTemplate(TemplatePrint::templatePath(SaleBillTemplate));
        QVERIFY(layout);
        const TemplateData data = sale->printData();
        TemplateRenderer renderer(*layout, data);
        // No field of the template may lack a value in printData; if any do, the unknown names are
        // printed.
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(S(", "))));
        QTemporaryDir pdfFolder;
        QVERIFY(TemplatePrint::writePdf(TemplatePrint::templatePath(SaleBillTemplate), data,
                                        pdfFolder.filePath(S("form.pdf"))));
        QStringList placed;
        for (const PlacedItem& item : renderer.pages().value(0).items)
            placed << item.text;
        QVERIFY(placed.contains(S("单号: ") + sale->document().header.SaleNO));
        QVERIFY(placed.contains(S("P10")));
        // The ticket number typed into edtBillNo reaches the template as the common value How.
        QVERIFY(data.common.value(S("How")) == S("T-99"));
    }
};

SALES_DB_TEST_MAIN(TestCashSale)
#include "tst_cashsale.moc"
