#include "DBTabFixture.h"
#include "support/TestRows.h"

#include "core/ledger/StockOnHand.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/ComeInvoiceInput.h"
#include "finance/InvoiceInput.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "masterdata/ClientDeleteCheck.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabCase.h"
#include "masterdata/MasterdataWindows.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QStatusBar>
#include <QToolButton>

using TestRows::S;

namespace {

// A stand-in for the document windows of later subsystems: records the load
// it was asked for.
class BillProbe : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString ShowBillID MEMBER ShowBillID)
public:
    explicit BillProbe(QWidget* parent = nullptr) : QWidget(parent) {}
    Q_INVOKABLE void LoadBillByID(const QString& id) { calls << QStringLiteral("ByID ") + id; }
    Q_INVOKABLE void LoadBillByNo(const QString& no) { calls << QStringLiteral("ByNo ") + no; }
    Q_INVOKABLE void ShowCurrentBill() { calls << QStringLiteral("Show ") + ShowBillID; }
    QString ShowBillID;
    QStringList calls;
};

} // namespace

class TestDBTabActions : public DBTabCase {
    Q_OBJECT

    // Moves the window's current row to the row whose key is `key`.
    bool select(TfrmDBTab* window, const QString& key) {
        PagedQueryModel* model = window->mainModel();
        model->fetchAll();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (ColumnText::storedText(model->cell(row, window->Definition().keyColumn)) == key) {
                window->mainGrid()->setCurrentIndex(model->index(row, 1));
                return true;
            }
        }
        return false;
    }
    int count(const QString& sql) {
        if (!dm.ExecSql(sql, {}, 1) || dm.qryCom1.eof())
            return -1;
        return dm.qryCom1.integer(0);
    }
    BillProbe* probe(const char* windowClass) {
        return qobject_cast<BillProbe*>(main->remembered(windowClass));
    }

private:
    void registerWindows() override {
        for (const char* name : {"TfrmComeInBill", "TfrmSaleBill", "TfrmCurSaleBill",
                                 "TfrmMoveBill", "TfrminStoreBill", "TfrmOutOrderBill"})
            WindowRegistry::add(QString::fromLatin1(name),
                                [](QWidget*) -> QWidget* { return new BillProbe; });
        WindowRegistry::add<TfrmReceive>();
        WindowRegistry::add<TfrmPayWin>();
        WindowRegistry::add<TfrmInvoiceInput>();
        WindowRegistry::add<TfrmComeInvoiceInput>();
    }
    void addRows() override { QVERIFY(RebuildStockOnHand(dm)); }

private slots:
    // The guards of the master lists: each refuses with its text and deletes
    // nothing; the default records go silently; a free record goes after OK.
    void masterDeletes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("refusal"); // empty: deleted; "-": kept silently
        QTest::addColumn<QString>("left");    // counts the row afterwards
        QTest::newRow("supplier with an order and receipts")
            << 8 << QString() << "11" << S("采购订单中有该供应商的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabClient WHERE ID = 11";
        QTest::newRow("supplier with a receipt only")
            << 8 << S("DELETE FROM TabInOrder") << "11"
            << S("采购开单中有该供应商的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabClient WHERE ID = 11";
        QTest::newRow("supplier with a prepayment")
            << 8 << S("INSERT INTO tabRemain (ClientID, SNumber) VALUES (13, 1000.5)") << "13"
            << S("预付款中有该供应商的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabClient WHERE ID = 13";
        QTest::newRow("free supplier") << 8 << QString() << "13" << QString()
                                       << "SELECT COUNT(*) FROM tabClient WHERE ID = 13";
        QTest::newRow("default supplier") << 8 << QString() << "1"
                                          << "-"
                                          << "SELECT COUNT(*) FROM tabClient WHERE ID = 1";
        QTest::newRow("default client") << 7 << QString() << "2"
                                        << "-"
                                        << "SELECT COUNT(*) FROM tabClient WHERE ID = 2";
        QTest::newRow("main warehouse") << 1 << QString() << "1"
                                        << "-"
                                        << "SELECT COUNT(*) FROM tabPlace WHERE ID = 1";
        QTest::newRow("warehouse with stock lines")
            << 1 << QString() << "2" << S("在商品明细中有该仓库的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabPlace WHERE ID = 2";
        QTest::newRow("client with sales")
            << 7 << QString() << "10" << S("销售订单中有该客户的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabClient WHERE ID = 10";
        QTest::newRow("client with an advance")
            << 7 << S("INSERT INTO tabRemain (ClientID, SNumber) VALUES (12, 5)") << "12"
            << S("预收款中有该客户的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabClient WHERE ID = 12";
        QTest::newRow("client with a quotation")
            << 7 << S("INSERT INTO tabQuote (ID, QuoteNo, ClientID) VALUES (9, 'BJ-9', 12)") << "12"
            << S("报价单中有该客户的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabClient WHERE ID = 12";
        QTest::newRow("client with an invoice")
            << 7 << S("INSERT INTO tabInvoice (ID, RecNo, ClientID) VALUES (9, 'FP-9', 12)") << "12"
            << S("销售发票中有该客户的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabClient WHERE ID = 12";
        QTest::newRow("free client") << 7 << QString() << "12" << QString()
                                     << "SELECT COUNT(*) FROM tabClient WHERE ID = 12";
        QTest::newRow("account with cash lines")
            << 18 << S("INSERT INTO TabMoney (BankID, SNumber) VALUES (1, 5)") << "1"
            << S("现金银行明细帐中有该账户的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabBank WHERE ID = 1";
        QTest::newRow("carrier with transport records")
            << 9 << S("INSERT INTO tabTranPay (TranNo, TranUnitID) VALUES ('TR1', 1)") << "1"
            << S("运输管理中有该承运商的记录，不能删除！")
            << "SELECT COUNT(*) FROM tabTranUnit WHERE ID = 1";
        QTest::newRow("free carrier") << 9 << QString() << "1" << QString()
                                      << "SELECT COUNT(*) FROM tabTranUnit WHERE ID = 1";
    }
    void masterDeletes() {
        QFETCH(int, mode);
        QFETCH(QString, setUp);
        QFETCH(QString, id);
        QFETCH(QString, refusal);
        QFETCH(QString, left);
        QVERIFY(fixture->run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                               "(12, 'C12', '新客户', 0)")));
        QVERIFY(fixture->run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                               "(13, 'S13', '新供应商', 1)")));
        if (!setUp.isEmpty())
            QVERIFY(fixture->run(setUp));
        TfrmDBTab* window = open(mode);
        QVERIFY(window);
        QVERIFY(select(window, id));
        window->command(QStringLiteral("delete"))->trigger();
        if (refusal == QLatin1String("-")) {
            QVERIFY(prompt->requests().isEmpty());
            QCOMPARE(count(left), 1);
        } else if (!refusal.isEmpty()) {
            QCOMPARE(prompt->requests().size(), 1);
            QCOMPARE(prompt->requests().first().text, refusal);
            QCOMPARE(prompt->requests().first().title, S("系统提示！"));
            QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
            QCOMPARE(count(left), 1);
        } else {
            QCOMPARE(prompt->requests().size(), 1);
            const PromptRequest& question = prompt->requests().first();
            QCOMPARE(question.text, S("是否要删除该记录?"));
            QCOMPARE(question.title, S("警告!"));
            QCOMPARE(question.buttons, PromptButtons::OkCancel);
            QVERIFY(question.defaultNo);
            QCOMPARE(count(left), 0);
            QCOMPARE(count(S("SELECT COUNT(*) FROM TabOperRecord WHERE OperType = '删除' AND "
                             "Remark LIKE '删除%' AND WinFlag = '") +
                           window->Caption() + QLatin1Char('\'')),
                     1);
        }
    }

    void cancelKeepsTheRecord() {
        TfrmDBTab* window = open(9);
        QVERIFY(select(window, QStringLiteral("1")));
        prompt->queue(PromptAnswer::Cancel);
        window->tb1_delClick();
        QCOMPARE(count(S("SELECT COUNT(*) FROM tabTranUnit")), 1);
    }

    void checkThatCannotRunRefuses() {
        QCOMPARE(ClientDeleteRefusal(dm, QStringLiteral("12 OR 1=1")), S("删除失败！"));
        QVERIFY(fixture->run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                               "(12, 'C12', '新客户', 0)")));
        QVERIFY(CanDeleteClient(dm, QStringLiteral("12")));
        QVERIFY(!CanDeleteClient(dm, QStringLiteral("10")));
        QCOMPARE(prompt->lastText(), S("销售订单中有该客户的记录，不能删除！"));
    }

    // The detail's count stands under its narrow 完成 mark and reads whole.
    void paymentDetailCountReadsWhole() {
        QVERIFY(fixture->run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                               "PayNum, PlaceID, WholeNo, WinFlag) VALUES (120, 'JH-9', ?, 11, 30, "
                               "1, 120, 0)"),
                             {DBTabFixture::today()}));
        QVERIFY(fixture->run(S("INSERT INTO tabPay (ID, PayNo, PayDate, SupplyID, TotPayIt) "
                               "VALUES (9, 'FK-9', ?, 11, 1)"),
                             {DBTabFixture::today()}));
        QVERIFY(
            fixture->run(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (9, 120, 1)")));
        TfrmDBTab* window = open(5);
        QVERIFY(window);
        QVERIFY(select(window, QStringLiteral("9")));
        const FooterGrid* detail = window->detailGrid();
        QCOMPARE(detail->model()->rowCount(), 1);
        QCOMPARE(detail->footerText(1), S("记录为: 1"));
        QVERIFY(detail->columnWidth(1) >=
                QFontMetrics(detail->font()).horizontalAdvance(detail->footerText(1)) + 4);
    }

    // Del in the purchase journal, whose delete button is hidden.
    void purchaseJournalDeletes_data() {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal"); // empty: deleted
        QTest::newRow("unpaid receipt") << "402" << QString() << QString();
        QTest::newRow("without 402") << "502" << QString() << S("您没有被授权使用该功能！");
        QTest::newRow("paid")
            << "402" << S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (9, 120, 1)")
            << S("此进货单已付过款，不可删除！");
        QTest::newRow("audited") << "402"
                                 << S("UPDATE tabComeIn SET AuditFlag = 1 WHERE ComeInID = 120")
                                 << S("此采购开单已审核！");
    }
    void purchaseJournalDeletes() {
        QFETCH(QString, rights);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        QVERIFY(fixture->run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                               "PayNum, PlaceID, WholeNo, WinFlag) VALUES (120, 'JH-9', ?, 11, 30, "
                               "1, 120, 0)"),
                             {DBTabFixture::today()}));
        QVERIFY(fixture->run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, UPrice, "
                               "CostPrice, CostMoney, WinFlag, WholeNo, BillNo) VALUES "
                               "(120, 1, 6, 3, 10, 10, 30, 0, 120, 'JH-9')")));
        QVERIFY(RebuildStockOnHand(dm));
        const double before = *StockOnHand(dm, QStringLiteral("1"), QStringLiteral("6"));
        if (!change.isEmpty())
            QVERIFY(fixture->run(change));
        main->PowerList = rights.split(QLatin1Char(','));
        TfrmDBTab* window = open(3);
        QVERIFY(window->button(QStringLiteral("tb1_del"))->isHidden());
        QVERIFY(select(window, QStringLiteral("120")));
        window->command(QStringLiteral("delete"))->trigger();
        if (!refusal.isEmpty()) {
            QCOMPARE(prompt->lastText(), refusal);
            QCOMPARE(count(S("SELECT COUNT(*) FROM tabComeIn WHERE ComeInID = 120")), 1);
            QCOMPARE(count(S("SELECT COUNT(*) FROM TabStoreDuct WHERE PID = 120")), 1);
            return;
        }
        QCOMPARE(prompt->requests().first().text, S("是否要删除该记录?"));
        QCOMPARE(count(S("SELECT COUNT(*) FROM tabComeIn WHERE ComeInID = 120")), 0);
        QCOMPARE(count(S("SELECT COUNT(*) FROM TabStoreDuct WHERE PID = 120")), 0);
        QCOMPARE(*StockOnHand(dm, QStringLiteral("1"), QStringLiteral("6")), before - 3);
        QCOMPARE(
            count(S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = '删除编号为JH-9入库单'")),
            1);
    }

    // A failing header delete leaves the receipt and its lines; the user is told.
    void failedDeleteLeavesBoth() {
        QVERIFY(fixture->run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                               "PlaceID, WholeNo, WinFlag) VALUES (120, 'JH-9', ?, 11, 1, 120, 0)"),
                             {DBTabFixture::today()}));
        QVERIFY(fixture->run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, "
                               "WholeNo) VALUES (120, 1, 6, 3, 0, 120)")));
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        if (pg) {
            QVERIFY(fixture->run(S("CREATE OR REPLACE FUNCTION keep_receipts() RETURNS trigger AS "
                                   "$$ BEGIN RAISE EXCEPTION 'kept'; END $$ LANGUAGE plpgsql")));
            QVERIFY(fixture->run(S("CREATE TRIGGER keep_receipts BEFORE DELETE ON tabComeIn "
                                   "FOR EACH ROW EXECUTE FUNCTION keep_receipts()")));
        } else {
            QVERIFY(fixture->run(S("CREATE TRIGGER keep_receipts BEFORE DELETE ON tabComeIn "
                                   "BEGIN SELECT RAISE(ABORT, 'kept'); END")));
        }
        main->PowerList = {QStringLiteral("402")};
        TfrmDBTab* window = open(3);
        QVERIFY(select(window, QStringLiteral("120")));
        const int logged = count(S("SELECT COUNT(*) FROM TabOperRecord"));
        window->tb1_delClick();
        QVERIFY(
            fixture->run(S("DROP TRIGGER keep_receipts") + (pg ? S(" ON tabComeIn") : QString())));
        QCOMPARE(prompt->lastText(), S("删除失败！"));
        QCOMPARE(prompt->requests().last().title, S("系统提示"));
        QCOMPARE(count(S("SELECT COUNT(*) FROM tabComeIn WHERE ComeInID = 120")), 1);
        QCOMPARE(count(S("SELECT COUNT(*) FROM TabStoreDuct WHERE PID = 120")), 1);
        QCOMPARE(count(S("SELECT COUNT(*) FROM TabOperRecord")), logged);
    }

    void salesJournalDelete_data() {
        QTest::addColumn<int>("saleFlag");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("credit sale with 406") << 0 << "406" << QString();
        QTest::newRow("cash sale needs 418") << 1 << "406" << S("您没有被授权使用该功能！");
        QTest::newRow("cash sale with 418") << 1 << "418" << QString();
    }
    void salesJournalDelete() {
        QFETCH(int, saleFlag);
        QFETCH(QString, rights);
        QFETCH(QString, refusal);
        QVERIFY(
            fixture->run(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, "
                           "SaleFlag, WholeNo, PlaceID) VALUES (260, 'XS-9', ?, 10, 5, ?, 260, 1)"),
                         {DBTabFixture::today(), saleFlag}));
        QVERIFY(fixture->run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, "
                               "WholeNo) VALUES (260, 1, 5, -1, 1, 260)")));
        main->PowerList = {rights};
        TfrmDBTab* window = open(4);
        QVERIFY(select(window, QStringLiteral("260")));
        window->tb1_delClick();
        const int left = count(S("SELECT COUNT(*) FROM tabSales WHERE SaleID = 260"));
        if (refusal.isEmpty()) {
            QCOMPARE(left, 0);
            QCOMPARE(count(S("SELECT COUNT(*) FROM TabStoreDuct WHERE PID = 260")), 0);
        } else {
            QCOMPARE(prompt->lastText(), refusal);
            QCOMPARE(left, 1);
        }
    }

    // The operation log deletes every selected row, then reloads.
    void operationLogDeletesTheSelection() {
        QVERIFY(fixture->run(S("INSERT INTO TabOperRecord (ManID, OperType) VALUES ('x', 'a')")));
        TfrmDBTab* window = open(30);
        QCOMPARE(window->mainModel()->rowCount(), 4);
        QItemSelectionModel* selection = window->mainGrid()->selectionModel();
        selection->clearSelection();
        for (int row : {0, 1, 3})
            selection->select(window->mainModel()->index(row, 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->command(QStringLiteral("delete"))->trigger();
        QCOMPARE(prompt->requests().first().text, S("是否要删除该所选记录?"));
        QCOMPARE(count(S("SELECT COUNT(*) FROM TabOperRecord")), 1);
        QCOMPARE(window->mainModel()->rowCount(), 1);
    }

    void emptyListHasNothingToDelete() {
        QVERIFY(fixture->run(S("DELETE FROM tabPay")));
        TfrmDBTab* window = open(5);
        window->tb1_delClick();
        QCOMPARE(prompt->lastText(), S("没有记录可以删除!"));
    }

    void busyTerminalStays() {
        TfrmDBTab* window = open(19);
        window->mainModel()->fetchAll();
        window->mainGrid()->setCurrentIndex(window->mainModel()->index(1, 1));
        window->tb1_delClick();
        QCOMPARE(prompt->lastText(), S("该机器在工作状态，不能删除！"));
        QCOMPARE(count(S("SELECT COUNT(*) FROM TabPosSys")), 2);
    }

    // Jumps: the right first, then the open handler, the getter and the load.
    void jumps_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("windowClass"); // empty: nothing opens
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("said");
        QTest::newRow("receipt without 402")
            << 3 << "502" << QString() << QString() << S("您没有被授权使用该功能！");
        QTest::newRow("receipt with 402") << 3 << "402"
                                          << "TfrmComeInBill"
                                          << "ByID 100" << QString();
        QTest::newRow("credit sale") << 4 << "406"
                                     << "TfrmSaleBill"
                                     << "ByID 200" << QString();
        QTest::newRow("payment") << 5 << "403"
                                 << "TfrmPayWin"
                                 << "Show 210" << QString();
        QTest::newRow("customer receipt") << 6 << "407"
                                          << "TfrmReceive"
                                          << "Show 220" << QString();
        QTest::newRow("sales invoice") << 75 << "1055"
                                       << "TfrmInvoiceInput"
                                       << "Show FP-1" << QString();
        QTest::newRow("purchase invoice") << 85 << "1056"
                                          << "TfrmComeInvoiceInput"
                                          << "Show CF-1" << QString();
        QTest::newRow("transfer by key") << 54 << "304"
                                         << "TfrmMoveBill"
                                         << "ByID 102" << QString();
        QTest::newRow("goods-in by key") << 50 << "302"
                                         << "TfrminStoreBill"
                                         << "ByID 101" << QString();
        QTest::newRow("sales order") << 102 << "405"
                                     << "TfrmOutOrderBill"
                                     << "ByID 250" << QString();
    }
    void jumps() {
        QFETCH(int, mode);
        QFETCH(QString, rights);
        QFETCH(QString, windowClass);
        QFETCH(QString, call);
        QFETCH(QString, said);
        main->PowerList = {rights};
        TfrmDBTab* window = open(mode);
        QVERIFY(window->HasCurrentRow());
        emit window->mainGrid()->doubleClicked(window->mainGrid()->currentIndex());
        if (!said.isEmpty()) {
            QCOMPARE(prompt->lastText(), said);
            QCOMPARE(prompt->requests().last().icon, PromptIcon::Information);
        }
        if (windowClass.isEmpty()) {
            QVERIFY(!probe("TfrmComeInBill"));
            return;
        }
        if (auto* receipt = qobject_cast<TfrmReceive*>(main->remembered("TfrmReceive"))) {
            // The real receipt window shows the receipt of the row.
            QCOMPARE(QString(S("Show ") + receipt->document().header.ID), call);
            QCOMPARE(receipt->document().header.RecNo, S("SK-1"));
            return;
        }
        // The payment window is the real one: it shows the stored payment.
        if (auto* pay = qobject_cast<TfrmPayWin*>(main->remembered("TfrmPayWin"))) {
            QCOMPARE(windowClass, S("TfrmPayWin"));
            QCOMPARE(S("Show ") + pay->currentBillId(), call);
            return;
        }
        // The invoice windows are the real ones: they show the stored invoice.
        if (auto* invoice = qobject_cast<InvoiceBillWindow*>(
                main->remembered(windowClass.toLatin1().constData()))) {
            QCOMPARE(S("Show ") + invoice->document().header.RecNo, call);
            QCOMPARE(invoice->currentBillId(), S("1"));
            return;
        }
        BillProbe* bill = probe(windowClass.toLatin1().constData());
        QVERIFY(bill);
        QCOMPARE(bill->calls, QStringList{call});
    }

    void cashSaleOpensItsOwnWindow() {
        QVERIFY(fixture->run(S("UPDATE tabSales SET SaleFlag = 1")));
        main->PowerList = {QStringLiteral("406")};
        TfrmDBTab* window = open(4);
        window->tbLocateClick();
        QVERIFY(!probe("TfrmSaleBill"));
        QCOMPARE(probe("TfrmCurSaleBill")->calls, QStringList{QStringLiteral("ByID 200")});
    }

    // A row whose document was deleted since the list was read opens nothing.
    void deletedDocumentOpensNothing() {
        main->PowerList = {QStringLiteral("406")};
        TfrmDBTab* window = open(14);
        window->LoadMode(14, S("WHERE tabSales.SaleID = ?"), {200});
        QVERIFY(fixture->run(S("DELETE FROM tabSales WHERE SaleID = 200")));
        window->tbLocateClick();
        QVERIFY(!probe("TfrmSaleBill"));
        QVERIFY(!probe("TfrmCurSaleBill"));
    }

    void unregisteredTargetIsNotProvided() {
        main->PowerList = {QStringLiteral("401")};
        TfrmDBTab* window = open(100);
        window->tbLocateClick();
        QCOMPARE(main->statusMessage(), S("此功能暂未提供"));
    }

    // The warnings window's client page opens the client list, or reloads and
    // fronts the one that is open.
    void warningsOpenTheClientList() {
        TfrmDBTab* first = open(7);
        QVERIFY(first);
        open(1);
        QVERIFY(fixture->run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                               "(12, 'C12', '新客户', 0)")));
        const int rows = first->mainModel()->rowCount();
        TfrmDBTab* again = open(7);
        QCOMPARE(again, first);
        QCOMPARE(main->GetActiveDBTab(), first);
        QCOMPARE(first->mainModel()->rowCount(), rows + 1);
    }
};

SALES_DB_TEST_MAIN(TestDBTabActions)
#include "tst_dbtab_actions.moc"
