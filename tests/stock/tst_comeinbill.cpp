// The goods receipt window on both backends: opened from the menu, what its
// commands save, show and refuse on real widgets, the audited state by
// button and by key, the save question, and the printed receipt.

#include "core/documents/ComeInInput.h"
#include "core/documents/DocumentController.h"
#include "core/documents/LineGrid.h"
#include "core/platform/AppFolder.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/TemplateRenderer.h"
#include "stock/ComeInBill.h"
#include "stock/ComeInFixture.h"
#include "stock/StockBillPrint.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/ClerkScreen.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ComeInFixture;

namespace {

using TestRows::screenshot;

} // namespace

// Drives the goods-receipt window against the test database, acting through its widgets, commands
// and keys and then checking the rows the database holds. resetRows rebuilds the tables before
// each slot and adds client 20, whose name, phone, contact and mobile the supplier and print
// checks read back. Saving, deleting and auditing go through the window's document and controller,
// so a slot can also run a document action directly and see the stored state answer. The menu and
// layout slots register the stock windows first and open them from a main window by menu code.
class TestComeInBill : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

    // Shows the window at 1200x600 so visibility and layout checks act on a realized widget. The
    // returned pointer owns the window, so it is destroyed when the slot returns.
    std::unique_ptr<TfrmComeInBill> openBill() { return shown<TfrmComeInBill>(1200, 600); }
    // Counts every tabComeIn row whatever its WinFlag, so header rows of other kinds that a slot
    // inserts are counted too.
    qint64 headers() { return count(dm, S("SELECT COUNT(*) FROM tabComeIn")); }
    qint64 stockLines() {
        // Only WinFlag 0 lines are counted, so the WinFlag 1 sale row that deleteIsGuarded adds
        // against a batch never shows up here.
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 0"));
    }
    // A saved receipt of 10 P at 5 into W1, shown in the window.
    void saveReceipt(TfrmComeInBill& bill, const char* price = "5", double rate = 0) {
        // A failed QVERIFY returns only from this helper. The slot is still marked failed but goes
        // on running, so later checks may report follow-on failures.
        QVERIFY(bill.AddLine(receiptLine(P, 10, price, rate)));
        // A successful Save shows the saved text through the prompt, which several slots then
        // expect to be the only prompt.
        QVERIFY(bill.Save());
    }

    // Each slot starts from rebuilt tables plus one supplier row, so no slot depends on what
    // another left behind.
    void resetRows() override {
        resetTables(dm);
        // Clients above ID 2 are removed before ID 20 is inserted, so the insert cannot collide
        // with a row left from an earlier run.
        dm.ExecSql(S("DELETE FROM tabClient WHERE ID > 2"));
        dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, Phone, Fax, "
                     "ManName, Mobile) VALUES (20, 'S20', '供应商甲', 1, '010-1', '010-2', "
                     "'王五', '139')"));
    }

private slots:
    // A new window proposes a number, and saving it writes one header and one stock line and moves
    // the window into its read-only history state.
    void savedReceiptWritesWhatTheWindowHolds() {
        auto bill = openBill();
        // The serial row with ID 2 holds 2 before the save, so the proposal ends in -0003, and
        // saving stores 3 into that row.
        QCOMPARE(bill->edtNo->text(), S("CG-") + today() + S("-0003"));
        QCOMPARE(bill->statusText(), S("状态: 新建进货单"));
        // The supplier is chosen by its displayed name, and the saved header then carries its ID
        // 20.
        bill->pedtSupply->setCurrentText(S("供应商甲"));
        bill->edtContract->setText(S("HT-1"));
        saveReceipt(*bill);
        // Exactly one prompt, the saved text: the save asks no question on the way.
        QCOMPARE(prompt->texts(), QStringList{StockBillText::Saved});
        QCOMPARE(bill->statusText(), S("状态:查阅历史"));
        // After the save the number can no longer be typed and the warehouse can no longer be
        // changed.
        QVERIFY(bill->edtNo->isReadOnly());
        QVERIFY(!bill->pedtPlace->isEnabled());
        screenshot(*bill, S("comein_bill_saved"));

        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 2")), qint64(3));
        QCOMPARE(scalar(dm, S("SELECT ComeInNo FROM tabComeIn")).toString(),
                 S("CG-") + today() + S("-0003"));
        QCOMPARE(scalar(dm, S("SELECT SupplyID FROM tabComeIn")).toString(), S("20"));
        QCOMPARE(scalar(dm, S("SELECT Contract FROM tabComeIn")).toString(), S("HT-1"));
        QCOMPARE(scalar(dm, S("SELECT WinFlag FROM tabComeIn")).toInt(), 0);
        QCOMPARE(stockLines(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct")), money("10"));
        // A fresh receipt line stores batrefID -1.
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabStoreDuct")).toInt(), -1);
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM TabStoreDuct")), money("5"));
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct")), money("50"));
        QCOMPARE(moneyOf(dm, S("SELECT Rebate FROM TabStoreDuct")), money("1"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct")).toString(), S("进货入库"));
        // SNumber minus batrefNum is the full 10, so none of the new batch is booked as issued
        // yet.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber - batrefNum FROM TabStoreDuct")), money("10"));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        // A fresh load is unchanged: leaving asks nothing.
        QVERIFY(!bill->HasChanged());
    }

    // Ten at 5 gives 50 of goods. At a rate of 0.17 the tax is 8.5, so the total is 58.5. The
    // check is that the tax is not added a second time in the grid, the column sum, the payable
    // edit, the stored amounts or the print.
    void taxIsCountedOnce() {
        auto bill = openBill();
        saveReceipt(*bill, "5", 0.17);
        LineGrid* grid = bill->lineGrid();
        // The grid shows the 0.17 rate as the percentage 17.
        QCOMPARE(grid->cellText(0, ColTaxRate), S("17"));
        QCOMPARE(Money::parse(grid->cellText(0, ColTax)).value(), money("8.5"));
        QCOMPARE(Money::parse(grid->cellText(0, ColGoods)).value(), money("50"));
        QCOMPARE(Money::parse(grid->cellText(0, ColTotal)).value(), money("58.5"));
        QCOMPARE(bill->ColumnSum(ColTotal), money("58.5"));
        QCOMPARE(Money::parse(bill->CurreyEdt->text()).value(), money("58.5"));
        QCOMPARE(moneyOf(dm, S("SELECT PayNum FROM tabComeIn")), money("58.5"));
        // CostMoney holds the tax-inclusive 58.5 while CostPrice stays the net unit price 5.
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct")), money("58.5"));
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct")), money("58.5"));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM TabStoreDuct")), money("5"));

        const QHash<QString, QString> v = bill->printVariables();
        // The print total carries a currency sign and two decimals. RMBMoney is the same amount in
        // the capitals form from MoneyToCapitals.
        QCOMPARE(v.value(S("TolMoney")), S("￥58.50"));
        QCOMPARE(v.value(S("RMBMoney")), MoneyToCapitals(money("58.5")));
        QCOMPARE(bill->printRows().first().value(S("Money")), S("￥58.50"));
    }

    void printedReceiptCarriesTheSupplier() {
        // Seeding the data folder puts the print template where StockBillToPdf looks for it.
        QVERIFY(SeedDataFolder(AppFolder()));
        auto bill = openBill();
        bill->pedtSupply->setCurrentText(S("供应商甲"));
        saveReceipt(*bill, "5", 0.17);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("receipt.pdf"));
        QVERIFY(StockBillToPdf(*bill, pdf));
        QProcess text;
        // pdftotext must be on the PATH. The "-" argument sends the text to standard output, and
        // the wait allows up to 30 seconds.
        text.start(S("pdftotext"), {pdf, S("-")});
        QVERIFY(text.waitForFinished(30000));
        // NFKC folds full-width punctuation such as the colon into its ASCII form, and removing
        // spaces ignores the PDF's spacing, so plain strings can be matched.
        const QString out = QString::fromUtf8(text.readAllStandardOutput())
                                .normalized(QString::NormalizationForm_KC)
                                .remove(QLatin1Char(' '));
        for (const QString& expected :
             {S("采购入库单"), S("供应商:供应商甲"), S("58.50"), S("伍拾捌元伍")})
            QVERIFY2(out.contains(expected), qPrintable(expected + S(" not in:\n") + out));
        const std::optional<PrintTemplate> layout =
            TemplatePrint::loadTemplate(TemplatePrint::templatePath(StockBillTemplate));
        QVERIFY(layout);
        // The renderer reports each field the template names that StockBillPrintData does not
        // supply, so an empty list means every placeholder gets a value.
        TemplateRenderer renderer(*layout, StockBillPrintData(*bill));
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(S(", "))));
        const QHash<QString, QString> v = bill->printVariables();
        // The supplier's phone, contact and mobile as inserted by resetRows (010-1, the contact
        // name, 139) land in Tel, Who and Zip.
        QCOMPARE(v.value(S("Tel")), S("010-1"));
        QCOMPARE(v.value(S("Who")), S("王五"));
        QCOMPARE(v.value(S("Zip")), S("139"));
        QCOMPARE(v.value(S("supplyName")), S("供应商甲"));

        // Done last because it deletes the seeded template. Printing then fails and the failure is
        // reported through the prompt.
        QFile::remove(AppFolder() + S("DB/") + StockBillTemplate);
        QVERIFY(!StockBillToPdf(*bill, pdf + S("2")));
        QVERIFY(prompt->said(S("报表模板文件不存在!")));
    }

    // Changing only the header date marks the window as changed. The save rewrites InDate but
    // leaves the RecDate of the unchanged stock line as it was.
    void dateChangeLeavesUnchangedLines() {
        auto bill = openBill();
        saveReceipt(*bill);
        // Read as a string so the later comparison checks that the stored value is exactly the
        // same.
        const QString recDate = scalar(dm, S("SELECT RecDate FROM TabStoreDuct")).toString();
        bill->dateNo->setDate(QDate(2020, 5, 6));
        QVERIFY(bill->HasChanged());
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT InDate FROM tabComeIn")).toDate(), QDate(2020, 5, 6));
        QCOMPARE(scalar(dm, S("SELECT RecDate FROM TabStoreDuct")).toString(), recDate);
    }

    void auditedReceiptRefusesEditingByButtonAndKey() {
        auto bill = openBill();
        prompt->clear();
        // Auditing an unsaved receipt is refused with a single prompt.
        bill->Audit();
        QCOMPARE(prompt->texts(), QStringList{S("此采购入库单未保存！")});
        saveReceipt(*bill);
        prompt->clear();
        // The audit is triggered through the command, as a button would. The same tbAudit command
        // then offers withdrawal, which its tooltip shows and which the later trigger carries out.
        bill->command(S("tbAudit"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{S("审核完毕！")});
        QVERIFY(bill->ChkAudit->isChecked());
        QCOMPARE(bill->command(S("tbAudit"))->toolTip(), S("销审"));
        QCOMPARE(scalar(dm, S("SELECT AuditMan FROM tabComeIn")).toString(), S("admin"));
        screenshot(*bill, S("comein_bill_audited"));

        // The stored state answers, not the screen.
        prompt->clear();
        // Running auditAction(true) on a receipt that is already audited is refused with the
        // already-audited text.
        bill->controller().run(bill->document().auditAction(true, {}));
        QCOMPARE(prompt->texts(), QStringList{S("此采购开单已审核！")});

        // The remark is edited on the audited receipt. Neither this edit nor any save, delete,
        // add, edit or undo shortcut may re-enable tbOk.
        bill->edtRemark->setText(S("改了"));
        prompt->clear();
        for (const char* key : {"Ctrl+S", "Shift+Del", "Alt+A", "Alt+E", "Alt+D", "Ctrl+Z"}) {
            QTest::keySequence(bill.get(), QKeySequence(S(key)));
            QVERIFY2(!bill->command(S("tbOk"))->isEnabled(), key);
        }
        // Every editing command triggered on the audited receipt does nothing and prompts nothing.
        // The header count stays 1, and closing asks no save question even though the remark
        // changed.
        for (const char* name :
             {"tbOk", "tbCancle", "tbNew", "tbUpdate", "tbDelete", "tbRetry", "tbSelOrder",
              "tbQryClient", "tbViewPay", "tbToPay", "ToolButton5"})
            bill->command(S(name))->trigger();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(headers(), qint64(1));
        QVERIFY(bill->FormCloseQuery());
        QVERIFY(prompt->texts().isEmpty());

        // Withdrawing the audit unticks the box, re-enables saving and stores AuditFlag 0.
        bill->command(S("tbAudit"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{S("销审完毕！")});
        QVERIFY(!bill->ChkAudit->isChecked());
        QVERIFY(bill->command(S("tbOk"))->isEnabled());
        QCOMPARE(scalar(dm, S("SELECT AuditFlag FROM tabComeIn")).toInt(), 0);
        prompt->clear();
        // Withdrawing a second time is refused, because the stored receipt is no longer audited.
        bill->controller().run(bill->document().auditAction(false, {}));
        QCOMPARE(prompt->texts(), QStringList{S("此采购开单未审核！")});
    }

    // Yes saves and closes, No closes without saving, and Cancel keeps the window open with
    // nothing saved.
    void saveQuestionOnLeaving_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<qint64>("saved");
        QTest::newRow("yes") << int(PromptAnswer::Yes) << true << qint64(1);
        QTest::newRow("no") << int(PromptAnswer::No) << true << qint64(0);
        QTest::newRow("cancel") << int(PromptAnswer::Cancel) << false << qint64(0);
    }
    void saveQuestionOnLeaving() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(qint64, saved);
        auto bill = openBill();
        // An untouched new receipt closes without any question.
        QVERIFY(bill->FormCloseQuery());
        QVERIFY(bill->AddLine(receiptLine(P, 10, "5")));
        // The queued answer is given to the next question the window asks.
        prompt->queue(PromptAnswer(answer));
        QCOMPARE(bill->FormCloseQuery(), closes);
        // The first recorded request is the save-on-leave question, whichever answer follows it.
        QCOMPARE(prompt->requests().first().text, S("入库单发生变化，是否保存？"));
        QCOMPARE(headers(), saved);
    }

    // Two lines are saved. The first is then deleted and the second changed, showing how visible
    // rows map onto records and what the next save writes.
    void lineInterfaceKeepsRowsAndStates() {
        auto bill = openBill();
        QVERIFY(bill->AddLine(receiptLine(P, 10, "5")));
        QVERIFY(bill->AddLine(receiptLine(Q, 2, "6")));
        QVERIFY(bill->Save());
        // Deleting the first row marks it; the second row stays row 1 of the records.
        bill->DeleteLine(0);
        // The deleted record stays in the list but is hidden, so one row is visible and visible
        // row 0 is record 1.
        QCOMPARE(bill->LineCount(), 1);
        QCOMPARE(bill->RowToIndex(0), 1);
        QCOMPARE(bill->FindProduct(Q), 0);
        QCOMPARE(bill->FindProduct(P), -1);
        // With a single visible row there is no row before or after it.
        const ComeInLineOwner::Neighbours n = bill->ShowLine(0);
        QVERIFY(!n.prior && !n.next);
        QVERIFY(bill->ChangeLine(0, receiptLine(Q, 3, "6")));
        // Changing a line that was already saved marks its record Changed. Record index 1 is used
        // because the deleted record still holds index 0.
        QCOMPARE(bill->document().lines.records()[1].EditState, LineState::Changed);
        // A saved line whose batch a sale draws on cannot be deleted by saving.
        QVERIFY(bill->Save());
        // The save drops P's stock line and rewrites Q's quantity to 3.
        QCOMPARE(stockLines(), qint64(1));
        QCOMPARE(stockOf(dm, W1, P), 0.0);
        QCOMPARE(stockOf(dm, W1, Q), 3.0);

        // With no warehouse selected, AddLine is refused with the warehouse prompt.
        bill->pedtPlace->setCurrentIndex(-1);
        prompt->clear();
        QVERIFY(!bill->AddLine(receiptLine(P, 1, "5")));
        QCOMPARE(prompt->texts(), QStringList{S("请选择退货仓库!")});
    }

    // Deleting is refused while a sale draws on the batch and while payments exist. Only after
    // both are removed does deleting ask for confirmation and remove the header and its lines.
    void deleteIsGuarded() {
        auto bill = openBill();
        saveReceipt(*bill);
        const QString id = bill->document().header.ComeInID;
        // The stock line's ID is the batch that the sale row references through batrefID.
        const QString batch = scalar(dm, S("SELECT ID FROM TabStoreDuct")).toString();
        // An unaudited sale drawing on the batch.
        QVERIFY(dm.ExecSql(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, "
                             "batrefID, WholeNo) VALUES (99, 1, 10, -2, 1, ?, 901)"),
                           {batch.toLongLong()}));
        // Every later question is answered Yes, including the final delete confirmation.
        prompt->setDefault(PromptAnswer::Yes);
        bill->DeleteBill();
        QVERIFY(prompt->said(S("商品已经出库不能删除，不可删除！")));
        QCOMPARE(headers(), qint64(1));
        // Deleting that line and saving is refused alike.
        prompt->clear();
        // Deleting the line and saving is refused with the same issued-goods text, and the line
        // stays stored.
        bill->DeleteLine(0);
        QVERIFY(!bill->Save());
        QVERIFY(prompt->said(S("商品已经出库不能删除，不可删除！")));
        QCOMPARE(stockLines(), qint64(1));
        QVERIFY(dm.ExecSql(S("DELETE FROM TabStoreDuct WHERE WinFlag = 1")));

        // Reloading replaces the locally deleted line with the stored state before the payment
        // guard is tried.
        QVERIFY(bill->LoadBillByID(id));
        // Two payment rows are added, one of 0 and one of 30.
        for (const char* paid : {"0", "30"})
            QVERIFY(dm.ExecSql(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, ?, ?)"),
                               {id.toLongLong(), money(paid).toVariant()}));
        prompt->clear();
        bill->DeleteBill();
        QVERIFY(prompt->said(S("此进货单已付过款，不可删除！")));
        QCOMPARE(headers(), qint64(1));

        QVERIFY(dm.ExecSql(S("DELETE FROM tabPaySub")));
        prompt->clear();
        const QString number = bill->document().header.ComeInNo;
        bill->DeleteBill();
        // The confirmation names the receipt number. With Yes given by default, the header and its
        // stock line go, and the window is left on a new receipt.
        QCOMPARE(prompt->requests().first().text,
                 S("是否确认删除进货开单号为: ") + number + S(" 的记录?"));
        QCOMPARE(headers(), qint64(0));
        QCOMPARE(stockLines(), qint64(0));
        QVERIFY(bill->document().isNew);
    }

    // Deleting from a new receipt whose number field holds a saved number first loads that receipt
    // and asks to confirm. Answering No keeps the receipt, which the window now shows.
    void deleteOnANewReceiptLoadsTheTypedNumber() {
        auto bill = openBill();
        saveReceipt(*bill);
        const QString number = bill->document().header.ComeInNo;
        bill->NewBill();
        bill->edtNo->setText(number);
        prompt->clear();
        prompt->queue(PromptAnswer::No);
        bill->DeleteBill();
        QCOMPARE(prompt->texts(),
                 QStringList{S("是否确认删除进货开单号为: ") + number + S(" 的记录?")});
        QVERIFY(!bill->document().isNew);
        QCOMPARE(headers(), qint64(1));
    }

    void duplicateNumberIsRefused() {
        // A WinFlag 4 row already holds the number the window will propose, and saving is still
        // refused. So the number check covers rows of other kinds, and no stock line is written.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, WinFlag, WholeNo) "
                             "VALUES (500, ?, 4, 500)"),
                           {QVariant(S("CG-") + today() + S("-0003"))}));
        auto bill = openBill();
        QVERIFY(bill->AddLine(receiptLine(P, 10, "5")));
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("已有相同入库单号, 请重新输入入库单号。")});
        QCOMPARE(stockLines(), qint64(0));
    }

    // Two connections save the same proposed number. The rival's whole save runs inside this
    // save's prepare step, after the number check has passed.
    void numberSavedMeanwhileByAnotherConnection() {
        TdmPublic other;
        QVERIFY(other.ConnectMain(dm.ConnStr));
        DocumentController mine(dm);
        StockBillDocument receipt(dm, ComeInBillKind());
        receipt.header.PlaceID = W1;
        receipt.clear(QDate::currentDate());
        QVERIFY(receipt.addLine(receiptLine(P, 10, "5")));
        // The action is built first, then its prepare is wrapped.
        DocumentAction save = receipt.saveAction(mine, {});
        // The other user saves the same proposed number after this one's check passed.
        save.prepare = [&, prepare = save.prepare] {
            DocumentController theirs(other);
            StockBillDocument rival(other, ComeInBillKind());
            rival.header.PlaceID = W1;
            rival.clear(QDate::currentDate());
            rival.header.ComeInNo = receipt.header.ComeInNo;
            return rival.addLine(receiptLine(Q, 1, "6")) &&
                   theirs.run(rival.saveAction(theirs, {})) && prepare();
        };
        prompt->clear();
        QVERIFY(!mine.run(save));
        // The rival's save shows the saved text first. This save then fails with the
        // duplicate-number text, leaving only the rival's header and its single line, with no
        // stock of P.
        QCOMPARE(prompt->texts(),
                 (QStringList{StockBillText::Saved, S("已有相同入库单号, 请重新输入入库单号。")}));
        QCOMPARE(headers(), qint64(1));
        QCOMPARE(stockLines(), qint64(1));
        QCOMPARE(stockOf(dm, W1, P), 0.0);
    }

    // Two receipts are saved and the newer one is struck. A fresh window then pages, and the
    // struck receipt is never reached.
    void pagingSkipsOtherKindsAndReversed() {
        auto bill = openBill();
        saveReceipt(*bill);
        const QString first = bill->document().header.ComeInID;
        bill->NewBill();
        saveReceipt(*bill);
        const QString second = bill->document().header.ComeInID;
        QVERIFY(dm.ExecSql(S("UPDATE tabComeIn SET StrikeFlag = 1 WHERE ComeInID = ?"),
                           {second.toLongLong()}));
        auto fresh = openBill();
        // Paging back from a new receipt skips the struck second receipt and lands on the first.
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(fresh->document().header.ComeInID, first);
        // Nothing unstruck follows the first receipt, so moving forward fails, tbNext is disabled
        // and tbPrior stays enabled.
        QVERIFY(!fresh->ShowPriorNext(1));
        QVERIFY(!fresh->command(S("tbNext"))->isEnabled());
        QVERIFY(fresh->command(S("tbPrior"))->isEnabled());
        // Nothing precedes the first receipt, so the enabled states swap.
        QVERIFY(!fresh->ShowPriorNext(-1));
        QVERIFY(!fresh->command(S("tbPrior"))->isEnabled());
        QVERIFY(fresh->command(S("tbNext"))->isEnabled());
        // A new bill pages back from the newest saved one, not from the one shown before.
        fresh->command(S("tbNewSallBill"))->trigger();
        QVERIFY(fresh->command(S("tbPrior"))->isEnabled());
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(fresh->document().header.ComeInID, first);
        // Once a third receipt is saved, a new bill pages back to it.
        saveReceipt(*fresh);
        const QString third = fresh->document().header.ComeInID;
        fresh->command(S("tbNewSallBill"))->trigger();
        QVERIFY(fresh->ShowPriorNext(-1));
        QCOMPARE(fresh->document().header.ComeInID, third);
    }

    void hostileTextIsStoredVerbatim() {
        auto bill = openBill();
        // Quotes, comment markers, a percent sign, a backslash and statement text must all come
        // back exactly as typed.
        const QString hostile = S("O'Brien -- 100% \\ \"中文\" ; DROP TABLE tabComeIn;");
        const QString longText = QString(300, QLatin1Char('x'));
        bill->edtContract->setText(hostile);
        bill->edtRemark->setText(longText);
        // The remark edit keeps only 255 of the 300 characters typed, and those 255 are what gets
        // stored.
        QCOMPARE(bill->edtRemark->text().size(), 255);
        saveReceipt(*bill);
        QCOMPARE(scalar(dm, S("SELECT Contract FROM tabComeIn")).toString(), hostile);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabComeIn")).toString(), QString(255, 'x'));
    }

    // Another member is only data handed to the frame: its kind, labels,
    // hidden fields and columns, and the editor's mode.
    void anotherMemberIsData() {
        // The kind and design are plain values. Changing the WinFlag, serial row, prefix, labels,
        // hidden fields, columns and editor mode gives another window on the same frame.
        StockBillKind kind = ComeInBillKind();
        kind.winFlag = 4;
        kind.counter = 9;
        kind.prefix = S("RK-");
        kind.deleteGuard = nullptr;
        StockFrameDesign design;
        design.kind = &kind;
        design.objectName = S("frmInStoreBill");
        design.caption = S("商品入库单");
        design.title = S("商品入库单");
        design.labels = {{S("dxpedtMan"), S("经手人:")}};
        design.hiddenFields = {S("pedtSupply"), S("CurreyEdt"),   S("pedtMode"),
                               S("edRecDate"),  S("edtContract"), S("cboxFinFlag")};
        design.hiddenColumns = {ColTaxRate, ColTax, ColTotal, ColOrderNo, ColReturned};
        design.editorMode = 4;
        design.placeOnNewLine = true;
        // Serial row 9 is set to 4, so the frame proposes RK-<date>-0005 and saving stores 5.
        dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID = 9"));
        dm.ExecSql(S("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (9, 4)"));
        StockBillFrame frame(design);
        frame.resize(1200, 500);
        frame.show();
        QCOMPARE(frame.windowTitle(), S("商品入库单"));
        QCOMPARE(frame.lblTitle->text(), S("商品入库单"));
        QCOMPARE(frame.edtNo->text(), S("RK-") + today() + S("-0005"));
        for (QWidget* hidden :
             {static_cast<QWidget*>(frame.pedtSupply), static_cast<QWidget*>(frame.CurreyEdt),
              static_cast<QWidget*>(frame.edtContract), static_cast<QWidget*>(frame.cboxFinFlag)})
            QVERIFY(!hidden->isVisible());
        QVERIFY(frame.dxpedtMan->isVisible());
        QVERIFY(frame.lineGrid()->isColumnHidden(ColTax));
        QVERIFY(!frame.lineGrid()->isColumnHidden(ColQuantity));
        QStringList labels;
        for (const QLabel* label : frame.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains(S("经手人:")));
        QVERIFY(!labels.contains(S("业务员:")));

        int mode = 0;
        // Every modal dialog is answered by this function. For the line editor it records the mode
        // and fills product, batch B1 and quantity 3, then calls btnOKClick before returning
        // Rejected.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmComeInInput*>(&dialog)) {
                mode = editor->mode();
                editor->TakeFoundProduct({P, S("产品P"), S("P10"), S("个"), QString(), money("5")});
                editor->edtBatchNo->setText(S("B1"));
                editor->cedtNumber->setText(S("3"));
                editor->btnOKClick();
            }
            return int(QDialog::Rejected);
        });
        frame.command(S("tbNew"))->trigger();
        // The editor was opened in the design's mode 4, and the frame holds the one added line.
        QCOMPARE(mode, 4);
        QCOMPARE(frame.LineCount(), 1);
        screenshot(frame, S("stock_frame_member"));
        QVERIFY(frame.Save());
        // Both the header and the stock line carry the kind's WinFlag 4, not the receipt's 0.
        QCOMPARE(scalar(dm, S("SELECT WinFlag FROM tabComeIn")).toInt(), 4);
        QCOMPARE(scalar(dm, S("SELECT ComeInNo FROM tabComeIn")).toString(),
                 S("RK-") + today() + S("-0005"));
        QCOMPARE(scalar(dm, S("SELECT WinFlag FROM TabStoreDuct")).toInt(), 4);
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 9")), qint64(5));
        // The stock of 3 matches the quantity typed in the editor.
        QCOMPARE(stockOf(dm, W1, P), 3.0);
    }

    // At 1280x1024 with the left panel shown, the purchase windows opened
    // from their menu show every command of their bars, at no less than
    // their smallest size.
    void everyCommandShowsAt1280_data() {
        // Each row maps a menu code to the class of the window it should open.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("goods receipt") << S("402") << S("TfrmComeInBill");
        QTest::newRow("purchase return") << S("404") << S("TfrmComeInBackBill");
        QTest::newRow("stock price adjustment") << S("311") << S("TfrmPriceChange");
    }
    void everyCommandShowsAt1280() {
        QFETCH(QString, code);
        QFETCH(QString, windowClass);
        // The stock windows are registered before the menu code can open any of them.
        RegisterStockWindows();
        showMainWindow();
        ClerkScreen::showMain(*main);
        // PowerList is set to just the code being opened.
        main->PowerList = {code};
        main->ExecMenuByCode(code);
        QMdiSubWindow* frame = main->mdiArea()->activeSubWindow();
        // The active MDI child must be a window of the expected class.
        QVERIFY(frame && frame->widget()->inherits(windowClass.toLatin1().constData()));
        // Pending events are processed so layout has finished before the screenshot and the fault
        // check.
        QCoreApplication::processEvents();
        screenshot(*main, S("at1280_") + windowClass);
        // Any faults found in the opened window's commands fail the row, and all of them are
        // listed in the message.
        const QStringList faults = ClerkScreen::faults(*frame->widget());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(S("; "))));
    }

    // Opening code 402 from the menu yields the receipt window through GetComeInBill. Its
    // LoadBillByNo slot can also be invoked by name.
    void menuOpensTheReceipt() {
        RegisterStockWindows();
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("402")};
        main.ExecMenuByCode(S("402"));
        auto* bill = qobject_cast<TfrmComeInBill*>(main.GetComeInBill());
        QVERIFY(bill);
        QCOMPARE(bill->windowTitle(), S("进货开单"));
        // The slot is invoked with a number that matches no receipt, and invoke reports success.
        QVERIFY(ChildWindows::invoke(bill, S("LoadBillByNo"), {S("none")}));
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("comein_bill_in_main_window"));
        // All children are closed while the main window still exists on the stack.
        main.CloseAllChild(true);
    }
};

// Builds the test's main function around this class.
SALES_DB_TEST_MAIN(TestComeInBill)
#include "tst_comeinbill.moc"
