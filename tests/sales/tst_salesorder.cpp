// The sales order on both backends: numbers and contract, its save by line
// states (the delivered quantity never written by the order), refusals, the
// delete guard, the editor's one-line-per-product rule, the printed forms,
// the contract template editor, the hand-over to transport and the menu.

#include "core/documents/LineGrid.h"
#include "core/platform/AppFolder.h"
#include "core/platform/Clock.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/TemplateRenderer.h"
#include "finance/TranUnit.h"
#include "finance/TransBill.h"
#include "sales/OrderFixture.h"
#include "sales/OutOrderBill.h"
#include "sales/SaleInput.h"
#include "sales/SalesWindows.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace OrderFixture;

// The record editor's client page as the order window calls it.
class ClientPage : public QDialog {
    Q_OBJECT
public:
    explicit ClientPage(QWidget* parent = nullptr) : QDialog(parent) {}
    static inline QStringList calls;
    Q_INVOKABLE void SetMode(int mode) { calls << QStringLiteral("SetMode %1").arg(mode); }
    Q_INVOKABLE void FillPickLists(int mode) {
        calls << QStringLiteral("FillPickLists %1").arg(mode);
    }
    Q_INVOKABLE void ClearPage(int mode) { calls << QStringLiteral("ClearPage %1").arg(mode); }
};

class TestSalesOrder : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    std::unique_ptr<TfrmOutOrderBill> openOrder() { return shown<TfrmOutOrderBill>(); }
    static tagSaleSub orderLine(const char* quantity, const QString& product = P) {
        tagSaleSub l = saleLine(QStringLiteral("-1"), quantity, product);
        l.cBatch.clear();
        l.BatDate.clear();
        return l;
    }
    // The order as the menu opens it for a user with right 405 alone.
    static TfrmOutOrderBill* orderFromMenu(TfrmMain& main) {
        RegisterSalesWindows();
        main.FormShow();
        main.PowerList = {S("405")};
        main.ExecMenuByCode(S("405"));
        return qobject_cast<TfrmOutOrderBill*>(main.GetOutOrderBill());
    }
    qint64 orders() { return count(dm, S("SELECT COUNT(*) FROM TabOutOrder")); }
    qint64 orderLines() { return count(dm, S("SELECT COUNT(*) FROM TabOutOrderSub")); }

    void resetRows() override {
        resetTables(dm);
        resetOrders(dm);
    }

private slots:
    void savedOrderWritesHeaderAndLinesByState() {
        auto order = openOrder();
        QCOMPARE(order->findChild<QLineEdit*>(S("edtNo"))->text(), S("XD-") + today() + S("-0003"));
        QCOMPARE(order->findChild<QLineEdit*>(S("dxcontract"))->text(), today() + S("CFT2"));
        // The contract number is today's even when the order is dated otherwise.
        order->findChild<QDateEdit*>(S("dateNo"))->setDate(QDate(2024, 2, 3));
        order->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(order->AddLine(orderLine("10")));
        QVERIFY(order->AddLine(orderLine("2", S("11"))));
        QVERIFY(order->Save());
        QVERIFY(prompt->said(S("数据保存完毕!")));
        screenshot(*order, S("sales_order_saved"));

        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 5")), qint64(3));
        QCOMPARE(scalar(dm, S("SELECT contract FROM TabOutOrder")).toString(), today() + S("CFT2"));
        QCOMPARE(scalar(dm, S("SELECT ClientID FROM TabOutOrder")).toString(), C);
        QVERIFY(count(dm, S("SELECT WholeNo FROM TabOutOrder")) > 0);
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM TabOutOrder")), money("126.36"));
        QCOMPARE(moneyOf(dm, S("SELECT CurNumber FROM TabOutOrderSub WHERE ProductID = 10")),
                 money("10"));
        QCOMPARE(moneyOf(dm, S("SELECT TolMoney FROM TabOutOrderSub WHERE ProductID = 10")),
                 money("105.3"));
        QCOMPARE(moneyOf(dm, S("SELECT SUM(FetchNum) FROM TabOutOrderSub")), money("0"));
        QVERIFY(!order->document().isNew);
        QCOMPARE(order->LineCount(), 2);

        // A sale delivered 4 meanwhile: changing the line keeps that; a
        // deleted line goes; the settled flag stays as the sale set it.
        QVERIFY(dm.ExecSql(S("UPDATE TabOutOrderSub SET FetchNum = 4 WHERE ProductID = 10")));
        QVERIFY(dm.ExecSql(S("UPDATE TabOutOrder SET FinFlag = 1")));
        QVERIFY(order->ChangeLine(0, orderLine("12")));
        order->DeleteLine(1);
        QVERIFY(order->HasChanged());
        QVERIFY(order->Save());
        QCOMPARE(orderLines(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT CurNumber FROM TabOutOrderSub")), money("12"));
        QCOMPARE(moneyOf(dm, S("SELECT FetchNum FROM TabOutOrderSub")), money("4"));
        QCOMPARE(scalar(dm, S("SELECT FinFlag FROM TabOutOrder")).toInt(), 1);
        QVERIFY(order->LoadBillByNo(S("XD-") + today() + S("-0003")));
        QCOMPARE(order->lineGrid()->cellText(0, 9), S("4"));
        QCOMPARE(order->document().lines.rows().value(0).FetchNum, money("4"));
    }

    void refusedSavesWriteNothing_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no lines") << "no lines" << S("单据无明细不需要保存!");
        QTest::newRow("no number") << "no number" << S("编号不能为空!");
        QTest::newRow("number of another user")
            << "other connection" << S("已有相同销售订单号, 请重新输入销售单号。");
        QTest::newRow("credit answered Cancel")
            << "credit" << S("欠款已经超过其信誉额度，\n是否继续销售给该客户?");
    }
    void refusedSavesWriteNothing() {
        QFETCH(QString, refusal);
        QFETCH(QString, expected);
        auto order = openOrder();
        order->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        if (refusal != S("no lines"))
            QVERIFY(order->AddLine(orderLine("3")));
        if (refusal == S("no number"))
            order->findChild<QLineEdit*>(S("edtNo"))->clear();
        if (refusal == S("other connection")) {
            TdmPublic other;
            QVERIFY(other.acnDB.open(db.params()));
            QVERIFY(other.ExecSql(S("INSERT INTO TabOutOrder (OrderNO) VALUES (?)"),
                                  {order->findChild<QLineEdit*>(S("edtNo"))->text()}));
            other.CloseMain();
        }
        if (refusal == S("credit")) {
            QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 0 WHERE ID = 10")));
            QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, ClientID, RecNum, FinFlag, "
                                 "SaleFlag) VALUES (902, 'OLD', 10, 5, 0, 0)")));
            prompt->queue(PromptAnswer::Cancel);
        }
        const qint64 before = orders();
        QVERIFY(!order->Save());
        QVERIFY2(prompt->said(expected), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(orders(), before);
        QCOMPARE(orderLines(), qint64(0));
        QVERIFY(order->document().isNew);
    }

    void deleteGuardAndDeleteByKey() {
        auto order = openOrder();
        QVERIFY(order->AddLine(orderLine("10")));
        QVERIFY(order->Save());
        const QString id = order->document().id;
        // Fully delivered: refused.
        QVERIFY(dm.ExecSql(S("UPDATE TabOutOrder SET FinFlag = 1")));
        prompt->queue(PromptAnswer::Yes);
        order->DeleteBill();
        QVERIFY(prompt->said(S("此订单已被销售单引用过，不可删除！")));
        QCOMPARE(orders(), qint64(1));
        // Partly delivered, and another user added a line the window does not show: all goes.
        QVERIFY(dm.ExecSql(S("UPDATE TabOutOrder SET FinFlag = 0")));
        QVERIFY(dm.ExecSql(S("UPDATE TabOutOrderSub SET FetchNum = 4")));
        QVERIFY(dm.ExecSql(S("INSERT INTO TabOutOrderSub (OrderID, ProductID, CurNumber) VALUES "
                             "(?, 11, 1)"),
                           {id.toLongLong()}));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        order->DeleteBill();
        QVERIFY2(prompt->lastText().startsWith(S("是否确认删除销售订单号为: XD-")),
                 qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(orders(), qint64(0));
        QCOMPARE(orderLines(), qint64(0));
        QVERIFY(order->document().isNew);
    }

    void editorTakesEachProductOnce() {
        auto order = openOrder();
        QVERIFY(order->AddLine(orderLine("1")));
        QVERIFY(order->AddLine(orderLine("1", S("11"))));
        TfrmSaleInput editor(dm, order.get());
        editor.InitNew(C, QString(), 0);
        editor.TakeProductRow(
            {P, S("产品P"), S("P10"), S("个"), QString(), money("10"), money("5")}, true);
        editor.cedtNumber->setText(S("3"));
        editor.btnYesClick();
        QVERIFY(prompt->said(S("已有相同的商品，请选择商品")));
        QCOMPARE(order->LineCount(), 2);
        // The row being changed may keep its own product.
        prompt->clear();
        editor.InitEdit(0, order->document().lines.rows().value(0));
        editor.cedtNumber->setText(S("5"));
        editor.btnYesClick();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(order->document().lines.rows().value(0).Quantity, money("5"));
        // Not the other row's product.
        editor.TakeProductRow(
            {S("11"), S("产品Q"), S("P11"), S("个"), QString(), money("10"), money("6")}, true);
        editor.btnYesClick();
        QVERIFY(prompt->said(S("已有相同的商品，请选择商品")));
    }

    void hostileTextIsStoredVerbatim_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and comment") << S("O'Brien \"x\" -- 1; DROP TABLE TabOutOrder");
        QTest::newRow("percent and backslash") << S("100% \\n \\ _%");
        QTest::newRow("chinese") << S("上海市浦东新区（仓库）");
    }
    void hostileTextIsStoredVerbatim() {
        QFETCH(QString, text);
        auto order = openOrder();
        QVERIFY(order->AddLine(orderLine("1")));
        order->findChild<QLineEdit*>(S("edtGoWhere"))->setText(text);
        order->findChild<QComboBox*>(S("edtRemark"))->setEditText(text);
        order->findChild<QComboBox*>(S("dxPingz"))->setEditText(text);
        QVERIFY(order->Save());
        QCOMPARE(scalar(dm, S("SELECT GoWhere FROM TabOutOrder")).toString(), text);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabOutOrder")).toString(), text);
        QCOMPARE(scalar(dm, S("SELECT pingzhi FROM TabOutOrder")).toString(), text);
        auto* place = order->findChild<QLineEdit*>(S("edtGoWhere"));
        place->setText(QString(300, QLatin1Char('x')));
        QCOMPARE(place->text().size(), 255);
        QCOMPARE(order->findChild<QLineEdit*>(S("dxcontract"))->maxLength(), 50);
    }

    // The credit panel counts the client's open, unreversed sales less what
    // it paid against them, against its limit; it follows the client box and
    // every load, and the client label turns red over the limit.
    void creditPanelShowsTheClientsReceivables_data() {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("limitText");
        QTest::addColumn<QString>("leftText");
        QTest::addColumn<bool>("over");
        QTest::newRow("within") << S("100000") << S("信誉额度: ￥100,000.00")
                                << S("所剩额度: ￥98,200.00") << false;
        QTest::newRow("over") << S("1000") << S("信誉额度: ￥1,000.00") << S("所剩额度: ￥-800.00")
                              << true;
    }
    void creditPanelShowsTheClientsReceivables() {
        QFETCH(QString, limit);
        QFETCH(QString, limitText);
        QFETCH(QString, leftText);
        QFETCH(bool, over);
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = ? WHERE ID = 10"),
                           {money(qPrintable(limit)).toVariant()}));
        // Open: 1,500 unpaid and 500 of which 200 came in; settled and
        // reversed sales and another client's sale do not count.
        const char* sales[][4] = {{"1", "1500", "0", "0"},
                                  {"2", "500", "0", "0"},
                                  {"3", "9999", "1", "0"},
                                  {"4", "777", "0", "1"}};
        for (const auto& sale : sales)
            QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, ClientID, RecNum, FinFlag, "
                                 "StrikeFlag, SaleFlag) VALUES (?, ?, 10, ?, ?, ?, 0)"),
                               {QString::fromLatin1(sale[0]).toLongLong(),
                                QString(S("XS-") + QString::fromLatin1(sale[0])),
                                money(sale[1]).toVariant(), QString::fromLatin1(sale[2]).toInt(),
                                QString::fromLatin1(sale[3]).toInt()}));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, ClientID, RecNum, FinFlag, "
                             "StrikeFlag, SaleFlag) VALUES (5, 'XS-5', 2, 3000, 0, 0, 0)")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabReceive (ID, ClientID) VALUES (1, 10)")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (1, 200, "
                             "2)")));

        auto order = openOrder();
        auto* panel = order->findChild<QFrame*>(S("PanelShowRemain"));
        QVERIFY(panel);
        auto lineOf = [&](const char* name) { return panel->findChild<QLabel*>(S(name))->text(); };
        auto* client = order->findChild<QComboBox*>(S("pedtClnt"));
        client->setCurrentIndex(client->findText(S("客户C")));
        QCOMPARE(lineOf("lblRemainName"), S("客户C"));
        QCOMPARE(lineOf("lblRemainLimit"), limitText);
        QCOMPARE(lineOf("lblRemainLeft"), leftText);
        QLabel* clientLabel = nullptr;
        for (auto* label : order->findChildren<QLabel*>())
            if (label->text() == S("选择客户:"))
                clientLabel = label;
        QVERIFY(clientLabel);
        QCOMPARE(clientLabel->palette().color(QPalette::WindowText),
                 over ? QColor(Qt::red) : QColor(Qt::black));

        // The order saved for the client, another client chosen, a new sale
        // of 100 meanwhile: loading the order shows the client's state anew.
        QVERIFY(order->AddLine(orderLine("1")));
        QVERIFY(order->Save());
        const QString number = order->findChild<QLineEdit*>(S("edtNo"))->text();
        order->NewBill();
        client->setCurrentIndex(client->findText(S("客户C")) == 0 ? 1 : 0);
        QVERIFY(lineOf("lblRemainName") != S("客户C"));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, ClientID, RecNum, FinFlag, "
                             "StrikeFlag, SaleFlag) VALUES (6, 'XS-6', 10, 100, 0, 0, 0)")));
        QVERIFY(order->LoadBillByNo(number));
        QCOMPARE(lineOf("lblRemainName"), S("客户C"));
        const Money left = money(qPrintable(limit)) - money("1900");
        QCOMPARE(lineOf("lblRemainLeft"), S("所剩额度: ￥") + FooterGrid::groupedText(left, 2));
        order->close();
    }

    void printsOrderAndContract() {
        QVERIFY(SeedDataFolder(AppFolder()));
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET Remark = '优等品' WHERE ID = 10")));
        auto order = openOrder();
        order->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(order->AddLine(orderLine("10")));
        QVERIFY(order->Save());
        struct Form {
            const char* file;
            TemplateData data;
            QStringList expected;
        };
        const QList<Form> forms{
            {"销售订单.frf",
             order->orderPrintData(),
             {S("订单号: ") + order->document().number, S("产品P"),
              S("金额大写: 壹佰零拾伍元叁角零分整")}},
            {"合同.frf",
             order->contractPrintData(),
             {S("合同号: ") + today() + S("CFT2"), S("二、质量要求: 优等品"), S("产品P")}}};
        QTemporaryDir folder;
        for (const Form& form : forms) {
            const QString path = TemplatePrint::templatePath(S(form.file));
            const std::optional<PrintTemplate> layout = TemplatePrint::loadTemplate(path);
            QVERIFY2(layout, form.file);
            TemplateRenderer renderer(*layout, form.data);
            QVERIFY2(renderer.unknownFields().isEmpty(),
                     qPrintable(renderer.unknownFields().join(S(", "))));
            QStringList placed;
            for (const LaidOutPage& page : renderer.pages())
                for (const PlacedItem& item : page.items)
                    placed << item.text;
            for (const QString& text : form.expected)
                QVERIFY2(placed.contains(text),
                         qPrintable(text + S(" not in ") + placed.join('|')));
            QVERIFY(
                TemplatePrint::writePdf(path, form.data, folder.filePath(S(form.file) + ".pdf")));
        }

        // "修改合同报表" saves what the user typed into our template.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* text = dialog.findChild<QPlainTextEdit*>(S("templateText"));
            if (!text)
                return int(QDialog::Rejected);
            text->setPlainText(text->toPlainText() + S("\n; 已修改\n"));
            return int(QDialog::Accepted);
        });
        order->DesignContract();
        QFile file(TemplatePrint::templatePath(S("合同.frf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(file.readAll()).contains(S("; 已修改")));
    }

    // "新加客户" needs right 209; the client added in the editor becomes the
    // order's client, and a cancelled editor changes nothing.
    void newClientFromTheEditorBecomesTheOrdersClient() {
        TfrmMain main;
        TfrmOutOrderBill* order = orderFromMenu(main);
        QVERIFY(order);
        auto* client = order->findChild<QComboBox*>(S("pedtClnt"));
        order->command(S("tbAddClnt"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});

        main.PowerList = {S("405"), S("209")};
        WindowRegistry::add(S("TfrmDBEdit"),
                            [](QWidget* parent) -> QWidget* { return new ClientPage(parent); });
        ClientPage::calls.clear();
        const QString before = client->currentText();
        ModalRunner::setInterceptor([](QDialog&) { return int(QDialog::Rejected); });
        order->command(S("tbAddClnt"))->trigger();
        QCOMPARE(client->currentText(), before);
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            if (!qobject_cast<ClientPage*>(&dialog))
                return int(QDialog::Rejected);
            dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (20, "
                         "'C20', '新客户', 0)"));
            return int(QDialog::Accepted);
        });
        order->command(S("tbAddClnt"))->trigger();
        QCOMPARE(client->currentText(), S("新客户"));
        QCOMPARE(ClientPage::calls.mid(3),
                 (QStringList{S("SetMode 7"), S("FillPickLists 7"), S("ClearPage 7")}));
        WindowRegistry::remove(S("TfrmDBEdit"));
        prompt->setDefault(PromptAnswer::No);
        main.CloseAllChild(true);
    }

    void transportGetsTheOrder() {
        TfrmMain main;
        TfrmOutOrderBill* order = orderFromMenu(main);
        QVERIFY(order);
        order->command(S("ToolButton8"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        main.PowerList = {S("405"), S("308")};
        prompt->clear();
        order->ToTransport();
        QCOMPARE(prompt->texts(), QStringList{S("订单中尚没有数据，不可出货!")});
        QVERIFY(
            dm.ExecSql(S("UPDATE tabClient SET ManName = '张三', Phone = '021-1' WHERE ID = 10")));
        order->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        order->findChild<QLineEdit*>(S("edtGoWhere"))->setText(S("北京"));
        QVERIFY(order->AddLine(orderLine("10")));
        QVERIFY(order->AddLine(orderLine("2.5", S("11"))));
        // Nobody has registered the transport windows yet.
        order->ToTransport();
        QCOMPARE(main.statusMessage(), S("此功能暂未提供"));

        WindowRegistry::add<TfrmTransBill>();
        WindowRegistry::add<TfrmTranUnit>();
        std::optional<TransportShown> seen;
        ModalRunner::setInterceptor([&seen](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmTransBill*>(&dialog))
                seen = shownBy(*editor);
            return int(QDialog::Rejected);
        });
        order->ToTransport();
        QVERIFY(seen);
        QVERIFY(main.GetTranUnit());
        const QDate today = Clock::today();
        QCOMPARE(seen->number.left(8), S("TR") + today.toString(S("yyMMdd")));
        QCOMPARE(seen->number.size(), 12);
        QCOMPARE(seen->date, today.toString(Qt::ISODate));
        QCOMPARE(seen->receiver, S("客户C"));
        QCOMPARE(seen->address, S("北京"));
        QCOMPARE(seen->man, S("张三"));
        QCOMPARE(seen->tel, S("021-1"));
        QCOMPARE(seen->quantity, S("12.50"));
        for (const char* window : {"TfrmTransBill", "TfrmTranUnit"})
            WindowRegistry::remove(S(window));
        main.CloseAllChild(false);
        prompt->setDefault(PromptAnswer::No);
        main.CloseAllChild(true);
    }

    // Paging starts at the latest order and steps over reversed ones; a
    // reversed order still opens by its number.
    void pagingStepsOverReversedOrders() {
        for (const char* number : {"XD-A", "XD-B", "XD-C"})
            QVERIFY(!addOrder(dm, S(number), {{"2"}}).isEmpty());
        QVERIFY(dm.ExecSql(S("UPDATE TabOutOrder SET StrikeFlag = 1 WHERE OrderNO = 'XD-B'")));
        auto order = openOrder();
        QStringList shown;
        while (order->ShowPriorNext(-1))
            shown << order->document().number;
        QCOMPARE(shown, (QStringList{S("XD-C"), S("XD-A")}));
        QCOMPARE(order->findChild<QLineEdit*>(S("edtNo"))->text(), S("XD-A"));
        QVERIFY(order->ShowPriorNext(1));
        QCOMPARE(order->document().number, S("XD-C"));
        QVERIFY(order->LoadBillByNo(S("XD-B")));
        QCOMPARE(order->LineCount(), 1);
        QCOMPARE(order->findChild<QComboBox*>(S("pedtClnt"))->currentText(), S("客户C"));
        QVERIFY(!order->HasChanged());
    }

    // Enter moves through the header row by row: the order's own controls
    // stand between the shared ones as the band shows them.
    void enterWalksTheHeaderRowByRow() {
        auto order = openOrder();
        order->activateWindow();
        const QStringList expected{S("edtNo"), S("CurreyEdt"), S("dateNo"), S("edRecDate")};
        order->findChild<QLineEdit*>(S("edtNo"))->setFocus();
        QStringList walked{order->focusWidget()->objectName()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(order->focusWidget(), Qt::Key_Return);
            QWidget* focus = order->focusWidget();
            while (focus && focus->objectName().isEmpty())
                focus = focus->parentWidget();
            walked << (focus ? focus->objectName() : QString());
        }
        QCOMPARE(walked, expected);
    }

    void menuOpensTheOrder() {
        TfrmMain main;
        TfrmOutOrderBill* order = orderFromMenu(main);
        QVERIFY(order);
        QVERIFY(ChildWindows::invoke(order, S("LoadBillByNo"), {S("none")}));
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("sales_order_in_main_window"));
        main.CloseAllChild(true);
    }
};

SALES_DB_TEST_MAIN(TestSalesOrder)
#include "tst_salesorder.moc"
