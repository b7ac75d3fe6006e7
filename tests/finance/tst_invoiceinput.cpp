// The sales and purchase invoice windows on both backends: the proposed
// number, what a save writes and flags, the unchanged save, paging, cancel,
// delete under its right, a forced failure mid-save, two clerks on one
// number, a reversed bill never invoiced, hostile text, the supplier-type filter, both
// distributions, the document buttons, the menu commands and the printed invoice.

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DbConnection.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "finance/ComeInvoiceInput.h"
#include "finance/FinanceWindows.h"
#include "finance/InvoiceFixture.h"
#include "finance/InvoiceInput.h"
#include "masterdata/StrikeRules.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace InvoiceFixture;

// Drives the sales and purchase invoice windows through their public calls and checks the rows
// they write through the inherited dm connection. The messages the windows show are read back from
// prompt. Before each check of a message list, prompt is cleared so that earlier texts do not
// count.
class TestInvoiceInput : public AccountSetCase {
    Q_OBJECT

    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    static QComboBox* combo(QWidget& w, const char* name) { return child<QComboBox>(w, name); }
    // Document rows are counted in the tree's display order, not by bill ID. For client 10, row 0
    // is TH-A and row 2 is XS-A. The tick goes through clickTick, so the window reacts as it does
    // to a user's click.
    static void tick(InvoiceBillWindow& w, int doc) {
        w.tree()->clickTick(w.tree()->billItem(doc));
    }
    // The sales invoice for client 10, its documents listed.
    std::unique_ptr<TfrmInvoiceInput> openSales() {
        // The shown window has a fixed size. Client 10 is chosen by its item data, so a renamed
        // client still matches. If findData finds nothing it returns -1, and that index leaves no
        // client chosen.
        auto w = shown<TfrmInvoiceInput>(1200, 600);
        QComboBox* clients = combo(*w, "pedtClnt");
        clients->setCurrentIndex(clients->findData(S("10")));
        return w;
    }
    std::unique_ptr<TfrmComeInvoiceInput> openPurchase() {
        return shown<TfrmComeInvoiceInput>(1200, 600);
    }
    // Builds the expected proposed number: the prefix, today's date as yyyyMMdd, then the stored
    // AuthorNum of the given TabAuthor row plus one, padded to four digits. An AuthorNum of 2
    // gives the tail 0003. It must be called before a save, because the save stores the counter it
    // used.
    QString proposal(const char* prefix, int row) {
        return S(prefix) + QDate::currentDate().toString(S("yyyyMMdd")) +
               QString::number(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = ?"), {row}) +
                               1)
                   .rightJustified(4, QLatin1Char('0'));
    }
    // Replaces the whole right list rather than adding to it, so an empty list withdraws every
    // right. Some rights are read when an action runs, as with delete. Others are read when a bill
    // loads, which is why the supplier-combo check reloads the bill after the rights change.
    void rights(std::initializer_list<const char*> codes) {
        main->PowerList.clear();
        for (const char* code : codes)
            main->PowerList << S(code);
    }

public:
    TestInvoiceInput() : AccountSetCase(QString()) {}

private:
    // A false result from seeding fails the setup at once, instead of letting every test run
    // against an empty data folder.
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }
    // Rebuilds the same documents before each use, starting from invoice tables that resetInvoices
    // has cleared. Counts such as the three tree rows or the four receipt lines rest on exactly
    // these rows.
    void resetRows() override {
        resetInvoices(dm);
        // Client 10: a bill of 1,000 (600 + 400), a return of 300, a return set off.
        addSale(dm, 1, "XS-A", "2026-03-01", {"600", "400"});
        // TH-A is listed for client 10 and is the return the sales tests tick with the bill,
        // giving 1,000 - 300 = 700.
        addReturn(dm, 2, "TH-A", "2026-03-02", {"300"});
        addReturn(dm, 3, "TH-B", "2026-03-03", {"50"}, 10, 1);
        // XS-B belongs to client 12, so client 10's tree shows only TH-A, TH-B and XS-A.
        addSale(dm, 4, "XS-B", "2026-03-04", {"90"}, 12);
        // Supplier 11 (type 1) and 13 (type 0) with receipts.
        execOrFail(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                         "classID) VALUES (13, 'S13', '西部原料', 1, 0, 0)"));
        // Supplier 11 has 400, then 100 + 500, then 200: 1,200 open over four receipt lines, which
        // the distribution test spends oldest first.
        addComeIn(dm, 5, "JH-A", "2026-03-01", {"400"});
        addComeIn(dm, 6, "JH-B", "2026-03-02", {"100", "500"});
        addComeIn(dm, 7, "JH-C", "2026-03-03", {"200"});
        // JH-D belongs to supplier 13, so the supplier filter has a second supplier of another
        // type to show or hide.
        addComeIn(dm, 8, "JH-D", "2026-03-03", {"80"}, 13);
        // The old type-1 codes are deleted first, so the type combo lists exactly these two codes
        // after its all-types item.
        execOrFail(dm, S("DELETE FROM tabGramCode WHERE TypeID = 1"));
        execOrFail(dm, S("INSERT INTO tabGramCode (TypeID, RecordID, MyCode) VALUES (1, 1, "
                         "'原料商'), (1, 2, '设备商')"));
        // The main window is shown before any test opens an invoice window, and only rights 1055
        // and 1056 are granted. No delete right is given, so each delete test must grant one
        // itself.
        showMainWindow();
        rights({"1055", "1056"});
    }

private slots:
    // Covers one sales invoice from proposal to save, the refused unchanged save, a second
    // invoice, paging back, and a cancel that reopens the documents.
    void salesSaveFlagsAndPages() {
        auto w = openSales();
        QCOMPARE(combo(*w, "pedtClnt")->currentText(), S("华东商贸"));
        QCOMPARE(edit(*w, "edtNo")->text(), proposal("FP", 34));
        // Returns first, the set-off return among them; the bill after.
        QCOMPARE(w->tree()->topLevelItemCount(), 3);
        QCOMPARE(w->tree()->billItem(0)->text(SettlementTree::Number), S("TH-A"));
        QCOMPARE(w->tree()->billItem(1)->text(SettlementTree::Number), S("TH-B"));
        tick(*w, 0);
        tick(*w, 2);
        // XS-A's 1,000 less TH-A's 300 gives the invoiced amount of 700.
        QCOMPARE(edit(*w, "CurreyEdt")->text(), money("700").toEditText());
        QCOMPARE(edit(*w, "CurrPayNum")->text(), S("1.00"));
        QCOMPARE(w->tree()->billItem(0)->checkState(SettlementTree::Tick), Qt::Checked);
        QCOMPARE(child<QLabel>(*w, "lblTotMon")->text(), S("开票总金额: ￥700.00"));
        // The footer's sums stand under their columns, which this window reorders.
        for (int column : {int(SettlementTree::Total), int(SettlementTree::Part)})
            QCOMPARE(w->tree()->footer()->visualIndex(column),
                     w->tree()->header()->visualIndex(column));
        const QString number = edit(*w, "edtNo")->text();
        // On failure the recorded messages are printed, which shows why the save was refused.
        QVERIFY2(w->Save(), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(prompt->texts().last(), S("已完成开发票. "));
        QCOMPARE(moneyOf(dm, S("SELECT ReceiveIt FROM tabInvoice")), money("700"));
        QCOMPARE(moneyOf(dm, S("SELECT TotReceiveIt FROM tabInvoice")), money("700"));
        QCOMPARE(count(dm, S("SELECT ClientID FROM tabInvoice")), qint64(10));
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 1);
        QCOMPARE(invoiceFlag(dm, "tabSaleBack", "SaleBackID", 2), 1);
        // TH-B was never ticked, so its flag stays 0 and it stays open for the next invoice.
        QCOMPARE(invoiceFlag(dm, "tabSaleBack", "SaleBackID", 3), 0);
        // The counter now holds the number this save used, so the next proposal moves on by one.
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 34")), qint64(3));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QString(S("新增发票[") + number + S("]"))}),
                 qint64(1));
        screenshot(*w, S("sales_invoice_saved"));

        prompt->clear();
        // A second save with no edits returns false and writes nothing, with one explanatory
        // message.
        QVERIFY(!w->Save());
        QCOMPARE(prompt->texts(), QStringList{S("销售发票没有变化，不需保存.")});

        // A second invoice for the set-off return; paging back from a new one
        // shows the one before the latest.
        w->NewBill();
        // XS-A and TH-A are now flagged, so a new invoice for client 10 lists only TH-B.
        QCOMPARE(w->tree()->topLevelItemCount(), 1);
        tick(*w, 0);
        QVERIFY(w->Save());
        const QString second = edit(*w, "edtNo")->text();
        QVERIFY(second != number);
        w->NewBill();
        // Paging back from an unsaved new bill skips the latest invoice and shows the first one,
        // read-only and in history mode.
        QVERIFY(w->ShowPriorNext(-1));
        QCOMPARE(edit(*w, "edtNo")->text(), number);
        QVERIFY(edit(*w, "edtNo")->isReadOnly());
        QCOMPARE(w->statusText(), S("状态：查阅历史单据"));
        // The first invoice covers TH-A and XS-A.
        QCOMPARE(w->tree()->topLevelItemCount(), 2);

        // Cancel clears every part; saved, the documents are open again.
        w->Undo();
        // Cancel marks the invoice changed, so the save below is accepted rather than refused as
        // unchanged.
        QVERIFY(w->IsChanged());
        QVERIFY(w->Save());
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 0);
        QCOMPARE(invoiceFlag(dm, "tabSaleBack", "SaleBackID", 2), 0);
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM tabInvoiceSub WHERE ReceiveIt <> 0 AND RecID "
                         "= (SELECT ID FROM tabInvoice WHERE RecNo = ?)"),
                       {number}),
                 qint64(0));
        // Three part rows remain: the first invoice's two, now zeroed, plus the second invoice's
        // one.
        QCOMPARE(rowsIn(dm, "tabInvoiceSub"), qint64(3));
    }

    // Deletion is refused without the right and succeeds after rights 1055 and 1057 are set and
    // the prompt's default answer is Yes.
    void salesDeleteUnderItsRight() {
        auto w = openSales();
        tick(*w, 2);
        QVERIFY(w->Save());
        const QString number = edit(*w, "edtNo")->text();
        prompt->clear();
        QVERIFY(!w->DeleteInvoice());
        QCOMPARE(prompt->texts(), QStringList{S("您无权删除销售发票!")});
        // The refused delete leaves the saved invoice in place.
        QCOMPARE(rowsIn(dm, "tabInvoice"), qint64(1));
        rights({"1055", "1057"});
        prompt->setDefault(PromptAnswer::Yes);
        QVERIFY(w->DeleteInvoice());
        QVERIFY(prompt->said(S("是否确认删除开票单号为: ") + number + S(" 的记录?")));
        // The invoice, its parts and its TabInvoiceDuct rows all go, and XS-A's flag returns to 0.
        for (const char* table : {"tabInvoice", "tabInvoiceSub", "TabInvoiceDuct"})
            QCOMPARE(rowsIn(dm, table), qint64(0));
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 0);
        // One log row is written per covered sales bill, and one for the whole invoice.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QString(S("删除销售发票单: ") + number + S("中销售单为：XS-A的记录"))}),
                 qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QString(S("删除客户：华东商贸的销售发票: ") + number)}),
                 qint64(1));
        QCOMPARE(w->statusText(), S("状态：新的单据"));
    }

    // An insert into TabInvoiceDuct is made to fail part-way through a save. Nothing before it may
    // stay written, and the same save must then succeed.
    void aFailedSaveChangesNothing() {
        auto w = openSales();
        tick(*w, 0);
        tick(*w, 2);
        QVERIFY(failOn(dm, S("TabInvoiceDuct"), S("INSERT"), true));
        const bool saved = w->Save();
        // The trap is removed before any assertion, because a failing QVERIFY returns at once and
        // would otherwise leave it set for the next step.
        QVERIFY(failOn(dm, S("TabInvoiceDuct"), S("INSERT"), false));
        QVERIFY(!saved);
        QCOMPARE(prompt->texts(), QStringList{S("数据保存失败!")});
        // The invoice row, its parts and the log entry were written before the failing insert or
        // not at all; none of them remains.
        for (const char* table : {"tabInvoice", "tabInvoiceSub", "TabInvoiceDuct", "TabOperRecord"})
            QCOMPARE(rowsIn(dm, table), qint64(0));
        QCOMPARE(invoiceFlag(dm, "tabSales", "SaleID", 1), 0);
        QCOMPARE(invoiceFlag(dm, "tabSaleBack", "SaleBackID", 2), 0);
        prompt->clear();
        QVERIFY(w->Save());
        // Two part rows, one for each ticked document, TH-A and XS-A.
        QCOMPARE(rowsIn(dm, "tabInvoiceSub"), qint64(2));
    }

    // Two windows open before either saves, so both propose the same number from the unchanged
    // counter.
    void twoClerksOnOneNumber() {
        auto first = openSales();
        auto second = openSales();
        QCOMPARE(edit(*first, "edtNo")->text(), edit(*second, "edtNo")->text());
        tick(*first, 2);
        tick(*second, 0);
        QVERIFY(first->Save());
        prompt->clear();
        // The second save of the same number is refused, with the message asking for another
        // number.
        QVERIFY(!second->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同的发票，请重新输入发票号.")});
        // Another number saves.
        edit(*second, "edtNo")->setText(S("FP-OTHER"));
        QVERIFY(second->Save());
        QCOMPARE(rowsIn(dm, "tabInvoice"), qint64(2));
        // The unique index backs the check.
        QVERIFY(!dm.ExecSql(S("INSERT INTO tabInvoice (RecNo) VALUES ('FP-OTHER')")));
    }

    // The text carries quotes, a comment dash, a percent sign and a semicolon. Each field must
    // come back exactly as typed.
    void hostileTextIsStoredVerbatim() {
        auto w = openSales();
        const QString text = S("O'Brien \"--\" 100% ;");
        tick(*w, 2);
        edit(*w, "edtNo")->setText(text);
        edit(*w, "edtBillNo")->setText(text);
        edit(*w, "edtRemark")->setText(text);
        edit(*w, "Mailtype")->setText(text);
        edit(*w, "mailcode")->setText(S("'--%"));
        combo(*w, "invoicetype")->setCurrentText(text);
        QVERIFY(w->Save());
        const QString sql = S("SELECT RecNo, BillNo, Remark, mailtype, Mailcode, invoicetype FROM "
                              "tabInvoice");
        // Column 4, Mailcode, holds other text and is checked separately below.
        for (int column : {0, 1, 2, 3, 5}) {
            QVERIFY(dm.ExecSql(sql, {}, 1));
            QCOMPARE(dm.qryCom1.text(column), text);
        }
        QVERIFY(dm.ExecSql(sql, {}, 1));
        // Mailcode is compared after trimming, so only surrounding spaces may differ from what was
        // typed.
        QCOMPARE(dm.qryCom1.text(4).trimmed(), S("'--%"));
        // The sales parts come from ticks alone.
        QVERIFY(!w->tree()->partsTypable());
    }

    // Type combo index 0 shows every supplier. Index i shows suppliers whose TypeID is i - 1, so
    // code 1 selects supplier 13 (TypeID 0) and code 2 selects the TypeID 1 supplier.
    void purchaseTypesFilterSuppliers_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("suppliers");
        QTest::newRow("all types") << 0 << QStringList{S("北方供应"), S("西部原料")};
        QTest::newRow("first code is type 0") << 1 << QStringList{S("西部原料")};
        QTest::newRow("second code is type 1") << 2 << QStringList{S("北方供应")};
    }
    void purchaseTypesFilterSuppliers() {
        QFETCH(int, type);
        QFETCH(QStringList, suppliers);
        auto w = openPurchase();
        QComboBox* types = combo(*w, "pedtClntType");
        QCOMPARE(types->itemText(0), S("全部类型"));
        // Changing the type refills the supplier combo.
        types->setCurrentIndex(type);
        QStringList names;
        for (int i = 0; i < combo(*w, "pedtClnt")->count(); ++i)
            names << combo(*w, "pedtClnt")->itemText(i);
        QCOMPARE(names, suppliers);
        // The first supplier is chosen and its receipts listed.
        QCOMPARE(combo(*w, "pedtClnt")->currentIndex(), 0);
        // Every seeded supplier has at least one receipt, so an empty tree means the receipts were
        // not reloaded after the refill.
        QVERIFY(w->tree()->topLevelItemCount() > 0);
    }

    // Distributes 1,000 oldest first, checks that bad typed parts are refused, spends the full
    // open amount, and saves. It then checks the rights for delete, the receipt button and the
    // supplier combo.
    void purchaseDistributesAndSaves() {
        auto w = openPurchase();
        QCOMPARE(w->clientId(), S("11"));
        QCOMPARE(edit(*w, "edtNo")->text(), proposal("CP", 36));
        QVERIFY(!w->balancePanel()->isVisible());
        edit(*w, "CurreyEdt")->setText(S("1000"));
        // 1,000 fills JH-A's 400 and JH-B's 100 + 500, leaving JH-C at zero.
        w->DistributeByAmount();
        QCOMPARE(w->document().alloc.amountSum(), money("1000"));
        QCOMPARE(w->document().alloc.bills()[2].Part, Money());
        QCOMPARE(w->document().alloc.bills()[1].lines[1].Part, money("500"));
        w->tree()->typePart(w->tree()->billItem(0), S("abc"));
        w->tree()->typePart(w->tree()->billItem(0), S("-5"));
        // Text and a negative amount are each refused with one message, and row 0 keeps its 400.
        QCOMPARE(prompt->texts(), (QStringList{S("无效的金额输入!"), S("无效的金额输入!")}));
        QCOMPARE(w->document().alloc.bills()[0].Part, money("400"));
        w->DistributeByOpen();
        // Spending the open amount gives 400 + 600 + 200 = 1,200.
        QCOMPARE(edit(*w, "CurreyEdt")->text(), money("1200").toEditText());
        QVERIFY(w->Save());
        QCOMPARE(moneyOf(dm, S("SELECT ReceiveIt FROM tabComeInvoice")), money("1200"));
        for (int id : {5, 6, 7})
            QCOMPARE(invoiceFlag(dm, "tabComeIn", "ComeInID", id), 1);
        // Four TabComeInvoiceDuct rows, one per receipt line: 1 + 2 + 1.
        QCOMPARE(rowsIn(dm, "TabComeInvoiceDuct"), qint64(4));
        screenshot(*w, S("purchase_invoice_saved"));

        prompt->clear();
        QVERIFY(!w->DeleteInvoice());
        QCOMPARE(prompt->texts(), QStringList{S("您无权删除采购发票!")});
        // The receipt button needs 402.
        prompt->clear();
        w->OpenDocument(0);
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        // A stored invoice changes its supplier only under 1043.
        QVERIFY(!combo(*w, "pedtClnt")->isEnabled());
        rights({"1056", "1043", "1045"});
        w->LoadBill(w->currentBillId());
        QVERIFY(combo(*w, "pedtClnt")->isEnabled());
        prompt->setDefault(PromptAnswer::Yes);
        const QString number = edit(*w, "edtNo")->text();
        QVERIFY(w->DeleteInvoice());
        QVERIFY(prompt->said(S("是否确认删除收款单号为: ") + number + S(" 的记录?")));
        QCOMPARE(rowsIn(dm, "tabComeInvoiceSub"), qint64(0));
        // JH-B is open again, and a log row names it.
        QCOMPARE(invoiceFlag(dm, "tabComeIn", "ComeInID", 6), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QString(S("删除采购发票：") + number + S("中采购开单为：JH-B的记录"))}),
                 qint64(1));
    }

    // An invoiced bill is not reversed (the text for a paid bill); one
    // reversed all the same is not offered to a new invoice, and the invoice
    // that covers it, loaded and saved again, is refused naming it.
    void aReversedBillIsNotInvoiced_data() {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<int>("doc"); // the bill's row in the invoice
        QTest::addColumn<int>("billId");
        QTest::addColumn<QString>("strikeRefusal");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("sales bill") << true << 2 << 1 << S("此单据已收款，不能反冲！")
                                    << S("单据 XS-A 已红字反冲，不能开票！");
        QTest::newRow("purchase receipt") << false << 0 << 5 << S("此单据已付款，不能反冲！")
                                          << S("单据 JH-A 已红字反冲，不能开票！");
    }
    void aReversedBillIsNotInvoiced() {
        QFETCH(bool, sales);
        QFETCH(int, doc);
        QFETCH(int, billId);
        QFETCH(QString, strikeRefusal);
        QFETCH(QString, refusal);
        // Either window fits here because both derive from InvoiceBillWindow.
        std::unique_ptr<InvoiceBillWindow> w;
        if (sales)
            w = openSales();
        else
            w = openPurchase();
        const QString table = sales ? S("tabSales") : S("tabComeIn");
        const QString key = sales ? S("SaleID") : S("ComeInID");
        // The bill's number is read from the allocation row before ticking, for use in the strike
        // check and the listing check.
        const QString billNo = w->document().alloc.bills()[doc].SaleNo;
        tick(*w, doc);
        QVERIFY2(w->Save(), qPrintable(prompt->texts().join(S("|"))));
        // Once invoiced, the bill is refused reversal with the paid text for its kind.
        QCOMPARE(StrikeRules::FirstRefusal(dm, sales ? 4 : 3, billNo), strikeRefusal);

        // Reversed all the same (before this rule, or by hand), and a receipt
        // not yet invoiced reversed too: a new invoice offers neither.
        execOrFail(dm, S("UPDATE ") + table + S(" SET StrikeFlag = 1 WHERE ") + key + S(" = ?"),
                   {billId});
        // JH-C is reversed while never invoiced. The new purchase list must omit it as well.
        execOrFail(dm, S("UPDATE tabComeIn SET StrikeFlag = 1 WHERE ComeInNo = 'JH-C'"));
        const QString stored = w->currentBillId();
        w->NewBill();
        // Without this check, an empty list would pass the loop below without testing anything.
        QVERIFY(!w->document().alloc.bills().isEmpty());
        for (const tagRecDuctMon& listed : w->document().alloc.bills())
            QVERIFY2(listed.SaleNo != billNo && listed.SaleNo != S("JH-C"),
                     qPrintable(listed.SaleNo));
        w->LoadBill(stored);
        edit(*w, "edtRemark")->setText(S("只改备注"));
        prompt->clear();
        // Saving a stored invoice that covers a reversed bill is refused even when only the remark
        // changed, and the remark is not written.
        QVERIFY(!w->Save());
        QCOMPARE(prompt->texts(), QStringList{refusal});
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM ") +
                           (sales ? S("tabInvoice") : S("tabComeInvoice")) + S(" WHERE Remark = ?"),
                       {S("只改备注")}),
                 qint64(0));
    }

    // A return an invoice still covers is not reversed either, as an
    // invoiced bill is not: the list's check and the reversal itself refuse.
    void anInvoicedReturnIsNotReversed_data() {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("sales return") << true << 103 << S("TH-A") << S("此单据已收款，不能反冲！");
        QTest::newRow("purchase return")
            << false << 101 << S("JT-A") << S("此单据已付款，不能反冲！");
    }
    // An invoiced return must be refused both by the list's check and by the reversal call, which
    // writes no TabStrike row. Without the covering part row, CheckBillUnused returns no refusal
    // text.
    void anInvoicedReturnIsNotReversed() {
        QFETCH(bool, sales);
        QFETCH(int, mode);
        QFETCH(QString, number);
        QFETCH(QString, refusal);
        if (sales) {
            auto w = openSales();
            const QList<tagRecDuctMon>& docs = w->document().alloc.bills();
            int doc = 0;
            // The return is found by its number, not by a fixed row, so the test does not depend
            // on the tree's order.
            while (doc < docs.size() && docs[doc].SaleNo != number)
                ++doc;
            QVERIFY(doc < docs.size());
            tick(*w, doc);
            QVERIFY2(w->Save(), qPrintable(prompt->texts().join(S("|"))));
        } else {
            // No window here invoices a purchase return; an imported invoice may.
            execOrFail(dm,
                       S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, "
                         "ComeInBackTime, ClientID, RecNum, WholeNo, StrikeFlag, PlaceID, "
                         "WinFlag) VALUES (20, 'JT-A', ?, 11, 100, 100020, 0, 1, 2)"),
                       {QDateTime(QDate(2026, 3, 5), QTime(9, 0))});
            // Only the covering part row is inserted. It ties return 20 to record 1 with CTFlag 1,
            // and that is enough for the refusal.
            execOrFail(dm, S("INSERT INTO tabComeInvoiceSub (RecID, SaleID, ReceiveIt, CTFlag) "
                             "VALUES (1, 20, 100, 1)"));
        }
        QCOMPARE(StrikeRules::FirstRefusal(dm, mode, number), refusal);
        // The reversal itself returns false for the covered return.
        QVERIFY(!StrikeRules::DoStrike(dm, mode, {number, S("2026-03-10"), S("-1"), QString()}));
        QCOMPARE(rowsIn(dm, "TabStrike"), qint64(0));
        // Without the invoice row it may go.
        execOrFail(dm, sales ? S("DELETE FROM tabInvoiceSub") : S("DELETE FROM tabComeInvoiceSub"));
        QCOMPARE(StrikeRules::CheckBillUnused(dm, mode, number), QString());
    }

    void menusOpenTheWindows() {
        // The windows are registered before any menu code is run, so the codes can open them.
        RegisterFinanceWindows();
        rights({});
        // With no rights, code 1055 shows the refusal and opens no sales window.
        main->ExecMenuByCode(S("1055"));
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
        QVERIFY(!main->GetInvoiceInput());
        rights({"1055", "1056"});
        main->ExecMenuByCode(S("1055"));
        auto* sales = qobject_cast<TfrmInvoiceInput*>(main->GetInvoiceInput());
        QVERIFY(sales);
        QCOMPARE(sales->windowTitle(), S("销售发票"));
        main->ExecMenuByCode(S("1056"));
        auto* purchase = qobject_cast<TfrmComeInvoiceInput*>(main->GetComeInvoiceInput());
        QVERIFY(purchase);
        QCOMPARE(purchase->windowTitle(), S("采购发票"));
        // A stored invoice shown by its ID; an unknown one leaves the window as it is.
        purchase->tree()->clickTick(purchase->tree()->billItem(0));
        QVERIFY(purchase->Save());
        const QString id = purchase->currentBillId();
        purchase->NewBill();
        purchase->setProperty("ShowBillID", id);
        // The slot is called by name, so renaming ShowCurrentBill breaks this step only at run
        // time. The property must be set before the call for the stored invoice to load.
        QMetaObject::invokeMethod(purchase, "ShowCurrentBill");
        QCOMPARE(purchase->currentBillId(), id);
    }

    void printedInvoice() {
        auto w = openSales();
        tick(*w, 2);
        edit(*w, "edtRemark")->setText(S("三月开票"));
        QVERIFY(w->Save());
        // Every field on the AcceptBill.frf layout must resolve: no "unknown:" text, and the
        // number, bill and remark all appear.
        const QString placed = laidOutTexts(S("AcceptBill.frf"), w->printData());
        QVERIFY2(!placed.contains(S("unknown:")), qPrintable(placed));
        QVERIFY2(placed.contains(edit(*w, "edtNo")->text()), qPrintable(placed));
        QVERIFY2(placed.contains(S("XS-A")), qPrintable(placed));
        QVERIFY2(placed.contains(S("三月开票")), qPrintable(placed));
        // The PDFs are written into a temporary folder that is removed when dir goes out of scope.
        QTemporaryDir dir;
        QVERIFY(w->PrintToPdf(dir.filePath(S("invoice.pdf"))));
        auto p = openPurchase();
        // Supplier 11's first receipt is ticked so the purchase invoice has a part to print.
        p->tree()->clickTick(p->tree()->billItem(0));
        QVERIFY(p->Save());
        QVERIFY(p->PrintToPdf(dir.filePath(S("purchase.pdf"))));
    }
};

SALES_DB_TEST_MAIN(TestInvoiceInput)
#include "tst_invoiceinput.moc"
