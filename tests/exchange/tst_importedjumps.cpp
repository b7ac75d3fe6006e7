/*
 * Tests that, in an account set holding both its own documents and imported copies of a branch's
 * documents with the same numbers, each jump opens the document whose ID the row holds, not the
 * first one its number matches. The jumps come from a journal, a report, a return's line or a
 * warning row. resetRows rebuilds the fixture for every test, imports a business file made from
 * the set's own documents and marked as a branch's, then points every imported row at client 31 or
 * 32, so the client a window shows tells the copy from the original. namesakes finds the imported
 * document and the set's own of the same number, and jumpFrom loads a journal narrowed to just
 * those two IDs, selects one row, triggers locate and returns the window the main window remembers
 * for the class. The remaining tests check that saving, auditing and deleting the imported copy
 * are refused with DocumentController::ImportedText and leave a snapshot of the business tables
 * unchanged.
 */
#include "core/documents/DocumentWindow.h"
#include "core/documents/LineGrid.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/reports/LedgerWindow.h"
#include "core/warnings/WarningsWindow.h"
#include "core/warnings/WarningsWindows.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/PagedQueryModel.h"
#include "exchange/CopyEngine.h"
#include "exchange/ExchangeFixture.h"
#include "finance/FinanceWindows.h"
#include "masterdata/DBTab.h"
#include "masterdata/MasterdataWindows.h"
#include "reports/DealHistory.h"
#include "reports/ReportsWindows.h"
#include "reports/SldPaySub.h"
#include "reports/SldRecSub.h"
#include "reports/StoreDuct.h"
#include "sales/SaleBack.h"
#include "sales/SalesWindows.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>

using namespace ExchangeFixture;
using TestRows::execOrFail;
using TestRows::scalar;

// A set holding its own documents and a branch's documents of the same
// numbers: a journal row opens the row's own document, and the branch's is
// shown to be read and printed only.
class TestImportedJumps : public AccountSetCase {
    Q_OBJECT

    Lines lines;
    // Holds the business file made for the import; it lives as long as the test object, so its
    // path stays valid for the whole test.
    QTemporaryDir folder;

    // Seeds the data folder, then registers each module's windows, which the journals, reports and
    // warnings later open by class name.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterMasterdataWindows();
        RegisterSalesWindows();
        RegisterStockWindows();
        RegisterFinanceWindows();
        RegisterReportsWindows();
        RegisterWarningsWindows();
    }

    // Order matters: documents are cleared and the fixture refilled before the import, because the
    // business file is made from whatever documents the set holds at that moment.
    void resetRows() override {
        QVERIFY(clearDocuments(dm));
        // Only the origin row with ID 0 survives, so every test's import starts from the same
        // recorded origins.
        execOrFail(dm, S("DELETE FROM tabExchangeOrigin WHERE ID <> 0"));
        // importTheBranchsNamesakes inserts clients 31 and 32 again; deleting them here keeps that
        // insert from meeting duplicate IDs on the next test.
        execOrFail(dm, S("DELETE FROM tabClient WHERE ID IN (31, 32)"));
        QVERIFY(fill(dm, lines));
        importTheBranchsNamesakes();
        showMainWindow();
        main->PowerList = {S("302"), S("303"), S("304"), S("402"), S("403"),
                           S("404"), S("406"), S("407"), S("408"), S("414"),
                           S("418"), S("515"), S("517"), S("519"), S("530")};
    }
    // Closes the business file's connection after every test, so no file stays attached to the
    // next one.
    void tidyUp() override { dm.acnLocal.close(); }

    // The set's own receipt, payment and purchase return beside the
    // fixture's documents, the branch's copy of all of them, each naming a
    // client of its own.
    void importTheBranchsNamesakes() {
        // IDs 1006 to 1008 sit beside the fixture's documents, and each WholeNo equals its ID; the
        // numbers SK-1, FK-1 and JT-1 come back on the imported copies.
        execOrFail(dm, S("INSERT INTO tabReceive (ID, RecNo, ClientID, RecDate, TotReceiveIt, "
                         "WholeNo) VALUES (1006, 'SK-1', 2, '2024-03-10 00:00:00', 5, 1006)"));
        execOrFail(dm, S("INSERT INTO tabPay (ID, PayNo, SupplyID, PayDate, TotPayIt, WholeNo) "
                         "VALUES (1007, 'FK-1', 1, '2024-03-10 00:00:00', 5, 1007)"));
        execOrFail(dm, S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, ComeInBackTime, "
                         "ClientID, PlaceID, WholeNo, AuditFlag, RecNum) VALUES (1008, 'JT-1', "
                         "'2024-03-10 00:00:00', 1, 1, 1008, 0, 0)"));
        // A document that moves stock comes with its lines.
        QVERIFY(!stockLine(dm, S("1008"), 2, S("1008"), S("JT-1"), -1, S("2024-03-10")).isEmpty());
        // The file covers only Day, and it is made from the set's own documents, so every copy it
        // brings carries the number of a document already here.
        const QString file = folder.filePath(S("names.db"));
        QVERIFY(CopyEngine::MakeBusinessFile(dm, file, Day, Day).ok);
        // The file is marked as a branch's before import, so its rows arrive with a nonzero
        // ExchOrigin, which every query below uses to tell copies from originals.
        QVERIFY(asBranch(file));
        QVERIFY(dm.ConnectAccessFile(file));
        const auto result = CopyEngine::ImportBusinessFile(dm);
        // Closed before the result is checked, so a failed import still leaves no file connected.
        dm.acnLocal.close();
        QVERIFY2(result.ok, qPrintable(result.reason));
        // Client 31 has CSFlag 0 and client 32 has CSFlag 1. The updates below move only rows with
        // a nonzero ExchOrigin onto them, so the set's own documents keep their fixture clients.
        execOrFail(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                         "(31, 'C31', '分店客户', 0), (32, 'S32', '分店供应商', 1)"));
        // Sales, sales returns and receipts take client 31; receipts of goods, purchase returns
        // and payments take 32, even though tabComeInBack stores it in a column named ClientID.
        for (const char* update : {"UPDATE tabSales SET ClientID = 31 WHERE ExchOrigin <> 0",
                                   "UPDATE tabSaleBack SET ClientID = 31 WHERE ExchOrigin <> 0",
                                   "UPDATE tabReceive SET ClientID = 31 WHERE ExchOrigin <> 0",
                                   "UPDATE tabComeIn SET SupplyID = 32 WHERE ExchOrigin <> 0",
                                   "UPDATE tabComeInBack SET ClientID = 32 WHERE ExchOrigin <> 0",
                                   "UPDATE tabPay SET SupplyID = 32 WHERE ExchOrigin <> 0"})
            execOrFail(dm, S(update));
    }

    // The imported document of the table and the set's own of its number.
    struct Pair {
        // Both hold document IDs as text; the tests check that neither is empty and that the two
        // differ before relying on them.
        QString own, imported;
    };
    // First reads the ID of the imported row, then the ID of the row with ExchOrigin 0 whose
    // number column equals that imported row's number. For tabReceive, own is 1006 and imported is
    // whatever ID the import gave the copy of SK-1. The test data holds one imported row per
    // table.
    Pair namesakes(const QString& table, const QString& idColumn, const QString& numberColumn) {
        const QString select = S("SELECT ") + idColumn + S(" FROM ") + table;
        Pair pair;
        pair.imported = scalar(dm, select + S(" WHERE ExchOrigin <> 0")).toString();
        pair.own =
            scalar(dm,
                   select + S(" WHERE ExchOrigin = 0 AND ") + numberColumn + S(" = (SELECT ") +
                       numberColumn + S(" FROM ") + table + S(" WHERE ") + idColumn + S(" = ?)"),
                   {pair.imported.toLongLong()})
                .toString();
        return pair;
    }

    // Opens the journal of `mode` on the two documents and jumps from the
    // row of `key`: the document window the jump opened, or null.
    DocumentWindow* jumpFrom(int mode, const QString& table, const QString& idColumn,
                             const Pair& pair, const QString& key, const char* windowClass) {
        // Null when the mode opens no TfrmDBTab; every later failure also yields null, so callers
        // need only QVERIFY the result.
        auto* list = qobject_cast<TfrmDBTab*>(main->OpenDBTab(mode));
        if (!list)
            return nullptr;
        // The dated journals show the fixture's day.
        list->dtpFrom->setDate(Day.addDays(-1));
        // A range from the day before Day to the day after keeps Day itself inside it, whether the
        // journal's bounds are inclusive or not.
        list->dtpTo->setDate(Day.addDays(1));
        // Both IDs are bound as parameters, so the journal lists exactly the two namesakes; any
        // other row count means the filter or the date range went wrong.
        list->LoadMode(mode, S("WHERE ") + table + S(".") + idColumn + S(" IN (?, ?)"),
                       {pair.own.toLongLong(), pair.imported.toLongLong()});
        PagedQueryModel* model = list->mainModel();
        // Fetches every page first, so rowCount counts all rows and not just the first loaded
        // batch.
        model->fetchAll();
        if (model->rowCount() != 2)
            return nullptr;
        // Compares the stored text of the definition's key column with key, and selects column 1
        // of the matching row.
        for (int row = 0; row < model->rowCount(); ++row)
            if (ColumnText::storedText(model->cell(row, list->Definition().keyColumn)) == key)
                list->mainGrid()->setCurrentIndex(model->index(row, 1));
        // Checks that the selection really moved the journal's current key, so the locate below
        // jumps from the intended row.
        if (list->CurrentKey() != key)
            return nullptr;
        // The locate opens the document window; it is looked up afterwards by class name, so a
        // jump that opened another kind of window gives null.
        list->tbLocateClick();
        return qobject_cast<DocumentWindow*>(main->remembered(windowClass));
    }

    // Reads the first visible combo of pedtClnt and pedtSupply; gives empty text when neither
    // exists or is shown, as in a window with no party.
    static QString clientShown(const DocumentWindow& window) {
        for (const char* name : {"pedtClnt", "pedtSupply"})
            if (auto* box = window.findChild<QComboBox*>(S(name)); box && box->isVisible())
                return box->currentText();
        return {};
    }

    // Data for both per-kind tests: each row gives the journal mode, the window class the jump
    // must open, the header table with its ID and number columns, and the client name inserted for
    // the branch. The count row leaves the client empty because no update moved tabCheck to a
    // branch client.
    static void kinds() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("idColumn");
        QTest::addColumn<QString>("numberColumn");
        QTest::addColumn<QString>("branchClient"); // empty: the kind names none
        const struct {
            const char* name;
            int mode;
            const char* windowClass;
            const char* table;
            const char* id;
            const char* number;
            const char* client;
        } rows[] = {
            {"goods receipt", 3, "TfrmComeInBill", "tabComeIn", "ComeInID", "ComeInNo",
             "分店供应商"},
            {"purchase journal", 13, "TfrmComeInBill", "tabComeIn", "ComeInID", "ComeInNo",
             "分店供应商"},
            {"sales bill", 4, "TfrmSaleBill", "tabSales", "SaleID", "SaleNO", "分店客户"},
            {"sales journal", 14, "TfrmSaleBill", "tabSales", "SaleID", "SaleNO", "分店客户"},
            {"payment", 5, "TfrmPayWin", "tabPay", "ID", "PayNo", "分店供应商"},
            {"receipt", 6, "TfrmReceive", "tabReceive", "ID", "RecNo", "分店客户"},
            {"count", 53, "TfrmCheckBill", "tabCheck", "ID", "ChkNo", ""},
            {"purchase return", 101, "TfrmComeInBackBill", "tabComeInBack", "ComeInBackID",
             "ComeInBackNo", "分店供应商"},
            {"sales return", 103, "TfrmSaleBackBill", "tabSaleBack", "SaleBackID", "SaleBackNo",
             "分店客户"},
        };
        // One data row per kind, named by the kind's label.
        for (const auto& r : rows)
            QTest::newRow(r.name) << r.mode << S(r.windowClass) << S(r.table) << S(r.id)
                                  << S(r.number) << S(r.client);
    }

    // The report `report` over the fixture's month, every party.
    LedgerWindow* openReport(const QString& report) {
        // Every report runs over the whole of March 2024, and only the history report reads these
        // two dates; the product ledger takes them again as text.
        const QDate first(2024, 3, 1), last(2024, 3, 31);
        // Each branch opens the report through its main-window handler and fetches the window by
        // type. When the window was not built it returns null, which the caller checks.
        if (report == S("history")) {
            main->OpenHandler(S("dxBarDealHistoryClick"));
            auto* history = main->Get<TFrmDealHistory>();
            if (history) {
                history->dtpFrom->setDate(first);
                history->dtpTo->setDate(last);
                history->LoadHistory();
            }
            return history;
        }
        if (report == S("product")) {
            main->OpenHandler(S("ntProductSubClick"));
            auto* ledger = main->Get<TfrmStoreDuct>();
            if (ledger)
                ledger->ShowProduct(S("501"), S("螺丝"), S("2024-03-01"), S("2024-03-31"));
            return ledger;
        }
        // Receivables and payables share PartyLedger; any report name other than the three above
        // opens the payables ledger.
        PartyLedger* ledger = nullptr;
        if (report == S("receivables")) {
            main->OpenHandler(S("ntRecSubClick"));
            ledger = main->Get<TfrmSldRecSub>();
        } else {
            main->OpenHandler(S("ntPaySubClick"));
            ledger = main->Get<TfrmSldPaySub>();
        }
        if (ledger)
            ledger->ShowParty(QList<qint64>{}, {}, first, last);
        return ledger;
    }

    // Moves the report's focus to the row whose `kindField` says `kind` and
    // whose `keyField` holds `key`.
    static bool focusRow(LedgerWindow& ledger, const char* kindField, const QString& kind,
                         const char* keyField, const QString& key) {
        // Loads every row before searching, so a match on a later page is still found. The first
        // row matching both fields gets the focus, on column 1.
        ledger.FetchAllRows();
        for (int row = 0; row < ledger.rowCount(); ++row)
            if (ledger.cellText(row, kindField) == kind && ledger.cellText(row, keyField) == key) {
                ledger.grid()->setCurrentIndex(ledger.model()->index(row, 1));
                return true;
            }
        return false;
    }

private slots:
    void aJournalRowOpensItsOwnDocument_data() { kinds(); }
    void aJournalRowOpensItsOwnDocument() {
        QFETCH(int, mode);
        QFETCH(QString, windowClass);
        QFETCH(QString, table);
        QFETCH(QString, idColumn);
        QFETCH(QString, numberColumn);
        QFETCH(QString, branchClient);
        // Each kind needs both an original and a copy with different IDs; otherwise the jumps
        // below could not tell them apart.
        const Pair pair = namesakes(table, idColumn, numberColumn);
        QVERIFY(!pair.own.isEmpty() && !pair.imported.isEmpty() && pair.own != pair.imported);

        // Kept in a named QByteArray, so the pointer from constData stays valid for both jumpFrom
        // calls below.
        const QByteArray cls = windowClass.toLatin1();
        DocumentWindow* window =
            jumpFrom(mode, table, idColumn, pair, pair.imported, cls.constData());
        QVERIFY(window);
        // The window must hold the imported ID, not the set's own document that the number alone
        // would find.
        QCOMPARE(window->controller().storedRow().id, pair.imported);
        QVERIFY(window->controller().isImported());
        // The copy must show the branch client set in importTheBranchsNamesakes; count windows are
        // skipped because their kind names no client.
        if (!branchClient.isEmpty())
            QCOMPARE(clientShown(*window), branchClient);
        // Shown like an audited document: nothing to edit.
        if (QAction* save = window->command(S("tbSave")))
            QVERIFY(!save->isEnabled());

        // The same journal reopened for the set's own row must open the original, which names a
        // fixture client rather than the branch's.
        window = jumpFrom(mode, table, idColumn, pair, pair.own, cls.constData());
        QVERIFY(window);
        QCOMPARE(window->controller().storedRow().id, pair.own);
        QVERIFY(!window->controller().isImported());
        if (!branchClient.isEmpty())
            QVERIFY(clientShown(*window) != branchClient);
    }

    // Saving, auditing (or withdrawing) and deleting the branch's document
    // are refused with one text, and nothing changes.
    void theBranchsDocumentIsNotChanged_data() { kinds(); }
    void theBranchsDocumentIsNotChanged() {
        QFETCH(int, mode);
        QFETCH(QString, windowClass);
        QFETCH(QString, table);
        QFETCH(QString, idColumn);
        QFETCH(QString, numberColumn);
        const Pair pair = namesakes(table, idColumn, numberColumn);
        // The temporary from toLatin1 lives until the end of this full expression, so the pointer
        // it hands to jumpFrom stays valid for the whole call.
        DocumentWindow* window = jumpFrom(mode, table, idColumn, pair, pair.imported,
                                          windowClass.toLatin1().constData());
        QVERIFY(window);
        QCOMPARE(window->controller().storedRow().id, pair.imported);
        // Besides BusinessTables, the snapshot covers the receipt and payment tables with their
        // sub tables, TabMoney and TabStrike, so a write from any of the three actions would show.
        const QStringList tables = QStringList(BusinessTables)
                                   << S("tabReceive") << S("tabReceiveSub") << S("tabPay")
                                   << S("tabPaySub") << S("TabMoney") << S("TabStrike");
        const QStringList before = snapshot(dm.acnDB, tables);

        // The prompt is cleared before each action, so each comparison sees exactly that action's
        // single message.
        prompt->clear();
        QVERIFY(!window->controller().save());
        QCOMPARE(prompt->texts(), QStringList{DocumentController::ImportedText});
        prompt->clear();
        QVERIFY(!window->controller().deleteDocument());
        QCOMPARE(prompt->texts(), QStringList{DocumentController::ImportedText});
        // Audit runs only where the window has a tbAudit command, and it goes through the
        // command's action rather than the controller.
        if (QAction* audit = window->command(S("tbAudit"))) {
            prompt->clear();
            audit->trigger();
            QCOMPARE(prompt->texts(), QStringList{DocumentController::ImportedText});
        }
        // An identical snapshot shows that none of the refused actions changed a row.
        QCOMPARE(snapshot(dm.acnDB, tables), before);
    }

    // Report rows open the row's own document as the journals do.
    void aReportRowOpensItsOwnDocument_data() {
        // Each row names a report, the label its kind column gives the document's rows, the window
        // that label opens, and the header table with its ID and number columns.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("idColumn");
        QTest::addColumn<QString>("numberColumn");
        const struct {
            const char* report;
            const char* kind;
            const char* windowClass;
            const char* table;
            const char* id;
            const char* number;
        } rows[] = {
            {"history", "销售开单", "TfrmSaleBill", "tabSales", "SaleID", "SaleNO"},
            {"history", "进货开单", "TfrmComeInBill", "tabComeIn", "ComeInID", "ComeInNo"},
            {"history", "付款开单", "TfrmPayWin", "tabPay", "ID", "PayNo"},
            {"history", "收款开单", "TfrmReceive", "tabReceive", "ID", "RecNo"},
            {"history", "销售退货开单", "TfrmSaleBackBill", "tabSaleBack", "SaleBackID",
             "SaleBackNo"},
            {"product", "销售出货", "TfrmSaleBill", "tabSales", "SaleID", "SaleNO"},
            {"product", "进货入库", "TfrmComeInBill", "tabComeIn", "ComeInID", "ComeInNo"},
            {"product", "销售退货", "TfrmSaleBackBill", "tabSaleBack", "SaleBackID", "SaleBackNo"},
            {"product", "商品盘盈", "TfrmCheckBill", "tabCheck", "ID", "ChkNo"},
            {"receivables", "销售开单", "TfrmSaleBill", "tabSales", "SaleID", "SaleNO"},
            {"receivables", "收款", "TfrmReceive", "tabReceive", "ID", "RecNo"},
            {"payables", "采购进货", "TfrmComeInBill", "tabComeIn", "ComeInID", "ComeInNo"},
            {"payables", "付款", "TfrmPayWin", "tabPay", "ID", "PayNo"},
        };
        // Rows are named after the report and the kind, so a failure names both.
        for (const auto& r : rows)
            QTest::addRow("%s, %s", r.report, r.kind)
                << S(r.report) << S(r.kind) << S(r.windowClass) << S(r.table) << S(r.id)
                << S(r.number);
    }
    void aReportRowOpensItsOwnDocument() {
        QFETCH(QString, report);
        QFETCH(QString, kind);
        QFETCH(QString, windowClass);
        QFETCH(QString, table);
        QFETCH(QString, idColumn);
        QFETCH(QString, numberColumn);
        // Receipts and payments give their amount to bills: the ledgers list them by that.
        execOrFail(dm, S("UPDATE tabReceive SET ReceiveIt = 5, TypeFlag = 0"));
        execOrFail(dm, S("UPDATE tabPay SET PayIt = 5"));
        const Pair pair = namesakes(table, idColumn, numberColumn);
        // The history report labels its rows in BillType; the other three reports use Summary.
        const char* kindField = report == S("history") ? "BillType" : "Summary";
        // The imported ID goes first, then the own one; each pass opens the report again and jumps
        // from one row.
        for (const QString& id : {pair.imported, pair.own}) {
            LedgerWindow* ledger = openReport(report);
            QVERIFY(ledger);
            QString key = id;
            // By default the row is found by the document ID in RowKey; history keys rows by
            // DocID, and the product ledger lists stock lines, so its key is the stock line joined
            // to the header by WholeNo.
            const char* keyField = "RowKey";
            if (report == S("history")) {
                keyField = "DocID";
            } else if (report == S("product")) {
                keyField = "LineID";
                key = scalar(dm,
                             S("SELECT d.ID FROM TabStoreDuct d JOIN ") + table +
                                 S(" h ON h.WholeNo = d.WholeNo WHERE h.") + idColumn + S(" = ?"),
                             {id.toLongLong()})
                          .toString();
            }
            // On failure the message shows the key that was searched for.
            QVERIFY2(focusRow(*ledger, kindField, kind, keyField, key), qPrintable(key));
            ledger->tbLocateClick();
            auto* window =
                qobject_cast<DocumentWindow*>(main->remembered(windowClass.toLatin1().constData()));
            QVERIFY(window);
            QCOMPARE(window->controller().storedRow().id, id);
            // The window must be marked imported exactly when the row was the copy's.
            QCOMPARE(window->controller().isImported(), id == pair.imported);
        }
    }

    // The branch's cash sale opens in the cash sale's window, whatever the
    // set's own sale of its number is.
    void aBranchsCashSaleOpensInItsWindow() {
        // Only the imported sale gets SaleFlag 1, so its namesake stays an ordinary sale: the copy
        // must open TfrmCurSaleBill and the original TfrmSaleBill from the same journal, mode 14.
        execOrFail(dm, S("UPDATE tabSales SET SaleFlag = 1 WHERE ExchOrigin <> 0"));
        const Pair pair = namesakes(S("tabSales"), S("SaleID"), S("SaleNO"));
        DocumentWindow* window =
            jumpFrom(14, S("tabSales"), S("SaleID"), pair, pair.imported, "TfrmCurSaleBill");
        QVERIFY(window);
        QCOMPARE(window->controller().storedRow().id, pair.imported);
        QVERIFY(window->controller().isImported());
        window = jumpFrom(14, S("tabSales"), S("SaleID"), pair, pair.own, "TfrmSaleBill");
        QVERIFY(window);
        QCOMPARE(window->controller().storedRow().id, pair.own);
    }

    // A return's line opens the sale it came from: the branch's return the
    // branch's sale, the set's own return the set's own.
    void aReturnLineOpensItsOwnSale() {
        // Every stock line with WinFlag 3 gets PriorNo XS-1, the number the original and the
        // copied sale share, so the number alone cannot decide which sale a return's line opens.
        execOrFail(dm, S("UPDATE TabStoreDuct SET PriorNo = 'XS-1' WHERE WinFlag = 3"));
        const Pair returns = namesakes(S("tabSaleBack"), S("SaleBackID"), S("SaleBackNo"));
        const Pair sales = namesakes(S("tabSales"), S("SaleID"), S("SaleNO"));
        // The imported return is paired with the imported sale, and the own return with the own
        // sale.
        for (const auto& [back, sale] :
             {std::pair{returns.imported, sales.imported}, std::pair{returns.own, sales.own}}) {
            auto* window = qobject_cast<TfrmSaleBackBill*>(jumpFrom(
                103, S("tabSaleBack"), S("SaleBackID"), returns, back, "TfrmSaleBackBill"));
            QVERIFY(window);
            LineGrid* grid = window->lineGrid();
            QVERIFY(grid->model()->rowCount() > 0);
            // The first line is selected because OpenSaleOfLine works from the current line.
            grid->setCurrentIndex(grid->model()->index(0, 0));
            window->OpenSaleOfLine();
            auto* bill = qobject_cast<DocumentWindow*>(main->remembered("TfrmSaleBill"));
            QVERIFY(bill);
            QCOMPARE(bill->controller().storedRow().id, sale);
        }
    }

    // The overdue bills of the warnings open the row's own bill.
    void aWarningRowOpensItsOwnBill() {
        // SaleNO XS-1 matches both the original and the copy, so both get this due date and flags,
        // and both appear among the warning rows.
        execOrFail(dm, S("UPDATE tabSales SET RecDate = '2024-03-20 00:00:00', FinFlag = 0, "
                         "StrikeFlag = 0 WHERE SaleNO = 'XS-1'"));
        const Pair pair = namesakes(S("tabSales"), S("SaleID"), S("SaleNO"));
        main->ShowPrompt(1);
        // The prompt window is found among the main window's children by class name.
        auto* warnings = qobject_cast<TfrmPrompt*>(main->Children().find(S("TfrmPrompt")));
        QVERIFY(warnings);
        QStringList opened;
        // Opens every row of grid 1 in turn and collects the ID of the sale bill each one opened.
        for (int row = 0; row < warnings->grid(1)->model()->rowCount(); ++row) {
            warnings->OpenRow(1, row);
            auto* bill = qobject_cast<DocumentWindow*>(main->GetSaleBill());
            QVERIFY(bill);
            opened << bill->controller().storedRow().id;
        }
        // Both lists are sorted, so the check ignores row order but still needs one row opening
        // the original and one opening the copy.
        opened.sort();
        QStringList expected{pair.own, pair.imported};
        expected.sort();
        QCOMPARE(opened, expected);
    }

    // The record browser's delete of a goods receipt or sale (the shared
    // routine the windows use) leaves the branch's document alone.
    void theListDeletesNoBranchsDocument_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("idColumn");
        QTest::addColumn<QString>("numberColumn");
        // What frees the branch's document of every other guard.
        QTest::addColumn<QStringList>("freeing");
        // Subquery for the stock lines of the imported receipt. The first statement sets batrefID
        // to -1 on other lines that point at those lines, and the second zeroes batrefNum on the
        // receipt's own lines.
        const QString receiptLines =
            S("(SELECT d.ID FROM TabStoreDuct d JOIN tabComeIn h ON h.WholeNo = d.WholeNo WHERE "
              "h.ExchOrigin <> 0)");
        QTest::newRow("goods receipt")
            << 3 << S("tabComeIn") << S("ComeInID") << S("ComeInNo")
            << QStringList{S("UPDATE TabStoreDuct SET batrefID = -1 WHERE batrefID IN ") +
                               receiptLines + S(" AND ID NOT IN ") + receiptLines,
                           S("UPDATE TabStoreDuct SET batrefNum = 0 WHERE ID IN ") + receiptLines};
        // The sale is freed by deleting the imported returns: first their stock lines and sub
        // rows, then the headers, because both earlier statements find their rows through
        // tabSaleBack.
        const QString branchReturns =
            S("(SELECT SaleBackID FROM tabSaleBack WHERE ExchOrigin <> 0)");
        QTest::newRow("sale")
            << 4 << S("tabSales") << S("SaleID") << S("SaleNO")
            << QStringList{S("DELETE FROM TabStoreDuct WHERE WholeNo IN (SELECT WholeNo FROM "
                             "tabSaleBack WHERE ExchOrigin <> 0)"),
                           S("DELETE FROM tabSaleBackSub WHERE SaleBackID IN ") + branchReturns,
                           S("DELETE FROM tabSaleBack WHERE ExchOrigin <> 0")};
    }
    void theListDeletesNoBranchsDocument() {
        QFETCH(int, mode);
        QFETCH(QString, table);
        QFETCH(QString, idColumn);
        QFETCH(QString, numberColumn);
        QFETCH(QStringList, freeing);
        // Unaudited and in no one's use, so only where it came from keeps it.
        execOrFail(dm, S("UPDATE ") + table + S(" SET AuditFlag = 0 WHERE ExchOrigin <> 0"));
        // Runs the kind's freeing statements in order, after the audit flag is cleared.
        for (const QString& statement : freeing)
            execOrFail(dm, statement);
        const Pair pair = namesakes(table, idColumn, numberColumn);
        auto* list = qobject_cast<TfrmDBTab*>(main->OpenDBTab(mode));
        QVERIFY(list);
        list->dtpFrom->setDate(Day.addDays(-1));
        list->dtpTo->setDate(Day.addDays(1));
        // Only the imported ID is loaded, so the journal's current row must be the copy before
        // delete is pressed.
        list->LoadMode(mode, S("WHERE ") + table + S(".") + idColumn + S(" = ?"),
                       {pair.imported.toLongLong()});
        QCOMPARE(list->CurrentKey(), pair.imported);
        const QStringList before = snapshot(dm.acnDB, BusinessTables);
        prompt->clear();
        // Delete from the list must show ImportedText alone and leave the business tables as they
        // were.
        list->tb1_delClick();
        QCOMPARE(prompt->texts(), QStringList{DocumentController::ImportedText});
        QCOMPARE(snapshot(dm.acnDB, BusinessTables), before);
    }

    // The action reads the origin again inside its transaction: a window
    // whose view is older than the document it names writes nothing.
    void anActionReadsTheOriginInItsTransaction() {
        // The controller reads its stored row through a lambda that captures id by reference, so
        // changing id later makes the controller name another document without taking a new
        // snapshot.
        const Pair pair = namesakes(S("tabSales"), S("SaleID"), S("SaleNO"));
        DocumentController controller(dm);
        QString id = pair.own;
        controller.setStoredRow([&] { return DocumentHeaderRow{S("tabSales"), S("SaleID"), id}; });
        // The snapshot is taken while id is still the original's, so isImported reports false.
        controller.takeSnapshot();
        QVERIFY(!controller.isImported());
        bool written = false;
        DocumentAction action;
        action.write = [&] {
            written = true;
            return true;
        };
        // With the original, run calls write, and write returns true.
        QVERIFY(controller.run(action));
        QVERIFY(written);

        written = false;
        // The snapshot still says not imported; only a fresh read of the origin inside run can
        // refuse this, with ImportedText and without calling write.
        id = pair.imported;
        prompt->clear();
        QVERIFY(!controller.run(action));
        QVERIFY(!written);
        QCOMPARE(prompt->texts(), QStringList{DocumentController::ImportedText});
    }
};

SALES_DB_TEST_MAIN(TestImportedJumps)
#include "tst_importedjumps.moc"
