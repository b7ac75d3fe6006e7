// The assembly bill and its line editor on both backends: components drawn
// from their batches through the hook, the assembled product's new batch,
// the stock tests of save and delete, the line interface, paging, the editor's
// product lookup and quantity checks, and the home-page link.

#include "core/documents/LineGrid.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/TemplateRenderer.h"
#include "stock/AssembleBill.h"
#include "stock/AssembleBillPicker.h"
#include "stock/StockDocFixture.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/GridColumns.h"
#include "support/PreviewPdf.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QUrl>

using namespace StockDocFixture;

namespace {

// Builds a component line whose number and spec derive from the id, so C shows as S21 in the grid,
// and whose amount is price times quantity.
tagRecPrdt component(const QString& product, const char* name, double quantity, const char* price) {
    tagRecPrdt l;
    l.ProductID = product;
    l.ProductNO = QStringLiteral("P") + product;
    l.ProductName = S(name);
    l.specs = QStringLiteral("S") + product;
    l.CUnit = S("个");
    l.Quantity = quantity;
    l.Uprice = money(price);
    l.Amount = l.Uprice.times(quantity);
    return l;
}

} // namespace

// Drives the assembly bill window against the account set that resetRows clears through
// resetTables; products A, C and D and warehouses W1 and W2 come from the stock fixture.
class TestAssembleBill : public AccountSetCase {
    Q_OBJECT

    std::unique_ptr<TfrmAssembleBill> openBill() { return shown<TfrmAssembleBill>(1000, 560); }
    // Header: assemble (or dismantle) `quantity` of A in W1 at cost 30.
    static void fillHeader(TfrmAssembleBill& bill, const char* quantity, bool assemble = true) {
        // Sets the direction, takes A at cost 30 and types the quantity; stockTests calls it again
        // on the same window to switch to dismantling.
        bill.chkAssemble->setChecked(assemble);
        bill.TakeProduct(A, S("货品A"), S("个"), LedgerFixture::money("30"));
        bill.edtQty->setText(S(quantity));
    }
    // A bill writes all its stock rows under WinFlag 6, components and assembled product alike, so
    // this counts both.
    qint64 hookRows() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 6"));
    }

    void resetRows() override { resetTables(dm); }

private slots:
    void assemblyDrawsComponentBatches() {
        // Two C batches of 4 and 2 at price 4, dated apart so the order they are drawn in can be
        // checked.
        const QString older = receive(dm, C, 4, "4", W1, S("2024-01-01"));
        const QString newer = receive(dm, C, 2, "4", W1, S("2024-02-01"));
        receive(dm, A, 0.0001, "30"); // gives A a stock row in W1
        // The receipt's movement is removed and A's stock zeroed, leaving A a stock row in W1 that
        // holds nothing for the bill to add to.
        dm.ExecSql(S("DELETE FROM TabStoreDuct WHERE DuctID = 20"));
        dm.ExecSql(S("UPDATE tabStorage SET SNumber = 0 WHERE ProductID = 20"));
        auto bill = openBill();
        // The proposed number ends in 0003, and the counter row checked after the save reads 3, so
        // saving keeps the number that was shown.
        QCOMPARE(bill->edtNo->text(), S("ZZ-") + today() + S("-0003"));
        QCOMPARE(bill->statusText(), S("状态: 新建单据;"));
        fillHeader(*bill, "2");
        bill->AddLine(component(C, "货品C", 3, "4"));
        QCOMPARE(bill->lineGrid()->cellText(0, 1), S("货品C  (S21)"));
        // Once a line is entered, the warehouse can no longer be changed.
        QVERIFY(!bill->dxpedtPlace->isEnabled());
        // Quotes, an SQL comment mark, a wildcard and a backslash in the remark; the check below
        // confirms they are stored unchanged.
        bill->edtRemark->setText(S("组装'--%\\测试"));
        QVERIFY(bill->Save());
        QVERIFY(prompt->said(AssembleBillText::Saved));
        screenshot(*bill, S("assembly_saved"));

        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 12")), qint64(3));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabAssemble")), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabAssemble")).toString(), S("组装'--%\\测试"));
        QCOMPARE(count(dm, S("SELECT ZZFlag FROM tabAssemble")), qint64(1));
        // Components: header 2 x line 3 = 6 out, over the batches oldest first.
        QCOMPARE(moneyOf(dm,
                         S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 6 AND "
                           "batrefID = ?"),
                         {older.toLongLong()}),
                 money("-4"));
        QCOMPARE(moneyOf(dm,
                         S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 6 AND "
                           "batrefID = ?"),
                         {newer.toLongLong()}),
                 money("-2"));
        // 6 C at price 4 leave as -24 in money, spread over the two batch rows.
        QCOMPARE(moneyOf(dm, S("SELECT SUM(TotMoney) FROM TabStoreDuct WHERE WinFlag = 6 AND "
                               "DuctID = 21")),
                 money("-24"));
        // A comes in as the header's 2 units at cost 30, so 60 in money.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 6 AND "
                               "DuctID = 20")),
                 money("2"));
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct WHERE WinFlag = 6 AND "
                               "DuctID = 20")),
                 money("60"));
        // The assembled product's row carries the assembly remark, not the bill's own.
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE DuctID = 20")).toString(),
                 S("商品组装"));
        QCOMPARE(stockOf(dm, W1, C), 0.0);
        QCOMPARE(stockOf(dm, W1, A), 2.0);
        // Booked at once: no audit.
        QCOMPARE(freeOf(dm, older), 0.0);
        QCOMPARE(freeOf(dm, newer), 0.0);
        // The assembled product's new batch can be sold.
        QVERIFY(FindOpenBatch(dm, A, W1, -1).found());

        // Saving the loaded bill again (its own movements count back) rewrites its rows.
        QVERIFY(!bill->document().isNew);
        bill->edtRemark->setText(S("改"));
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabAssemble")).toString(), S("改"));
        // Still three rows, two C batches and one A, so the rows were replaced rather than added;
        // the counter does not advance again.
        QCOMPARE(hookRows(), qint64(3));
        QCOMPARE(stockOf(dm, W1, C), 0.0);
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 12")), qint64(3));

        prompt->clear();
        // The queued Yes answers the delete confirmation whose text is checked below.
        prompt->queue(PromptAnswer::Yes);
        bill->DeleteBill();
        QCOMPARE(prompt->texts().first(),
                 S("是否确认删除单据号为: ZZ-") + today() + S("-0003 的记录?"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabAssemble")), qint64(0));
        QCOMPARE(hookRows(), qint64(0));
        // Delete frees both batches in full, brings C back to 6 and A to 0, and turns the window
        // into a new bill.
        QCOMPARE(freeOf(dm, older), 4.0);
        QCOMPARE(freeOf(dm, newer), 2.0);
        QCOMPARE(stockOf(dm, W1, C), 6.0);
        QCOMPARE(stockOf(dm, W1, A), 0.0);
        QVERIFY(bill->document().isNew);
    }

    // Saved again with only its remark changed, the bill keeps its rows and
    // no cost price moves, also for a component it took all of: C given back
    // by the save is not costed on its own before the rows take it again.
    void savedAgainLeavesThePricesAlone() {
        receive(dm, C, 4, "4", W1, S("2024-01-01"));
        QVERIFY(DuctChangedHook(dm, C));
        auto bill = openBill();
        // Two A at 2 C each take 4 C, all of the first receipt.
        fillHeader(*bill, "2");
        bill->AddLine(component(C, "货品C", 2, "4"));
        QVERIFY(bill->Save());
        // C 2 at 10 come in and a second bill takes them: C holds nothing at 10.
        receive(dm, C, 2, "10", W1, S("2024-02-01"));
        QVERIFY(DuctChangedHook(dm, C));
        auto second = openBill();
        fillHeader(*second, "1");
        second->AddLine(component(C, "货品C", 2, "10"));
        QVERIFY(second->Save());
        // A's cost after both bills is what the resave must leave untouched.
        const Money costA =
            moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {A.toLongLong()});

        bill->edtRemark->setText(S("再存"));
        // Only the remark differs from what is stored.
        QVERIFY(bill->Save());
        QCOMPARE(stockOf(dm, W1, C), 0.0);
        QCOMPARE(stockOf(dm, W1, A), 3.0);
        // C keeps 10, the price of its last receipt; the 4 C the resave gives back and takes again
        // do not pull it toward 4.
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {C.toLongLong()}),
                 money("10"));
        QCOMPARE(moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {A.toLongLong()}),
                 costA);
    }

    void stockTests() {
        receive(dm, C, 5, "4");
        receive(dm, A, 3, "30");
        auto bill = openBill();
        fillHeader(*bill, "2");
        bill->AddLine(component(C, "货品C", 3, "4"));
        // 2 A at 3 C each need 6 C against 5 on hand, so the save is refused before anything is
        // written.
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("货品货品C库存量不够!")});
        QCOMPARE(hookRows(), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabAssemble")), qint64(0));

        // Dismantling 4 A with 3 on hand.
        fillHeader(*bill, "4", false);
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{AssembleBillText::DismantleShort});

        // Dismantling 3 A: the components come in, A goes out.
        fillHeader(*bill, "3", false);
        prompt->clear();
        // Dismantling 3 A takes A to 0 and brings in 3 × 3 = 9 C, so C goes from 5 to 14.
        QVERIFY(bill->Save());
        QCOMPARE(stockOf(dm, W1, A), 0.0);
        QCOMPARE(stockOf(dm, W1, C), 14.0);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE DuctID = 20 AND "
                              "WinFlag = 6"))
                     .toString(),
                 S("商品拆卸"));
        // The 9 C that came in are taken by a sale: the delete is refused.
        dm.ExecSql(S("UPDATE tabStorage SET SNumber = 8 WHERE ProductID = 21"));
        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        // Stored C is now 8, less than the 9 the delete would take back out, so answering Yes
        // still leaves the bill in place.
        bill->DeleteBill();
        QVERIFY(prompt->said(AssembleBillText::DeleteShort));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabAssemble")), qint64(1));
    }

    void productDropDownShowsWarehouseStock() {
        // A sits in both warehouses, C only in W1 and D only in W2, so each warehouse's list
        // differs.
        receive(dm, A, 3, "30");
        receive(dm, A, 5, "30", W2);
        receive(dm, C, 7.5, "4");
        receive(dm, D, 2, "1.5", W2);
        // A long name must read whole in the drop-down.
        QVERIFY(dm.ExecSql(S("UPDATE tabProduct SET ProductName = ? WHERE ID = ?"),
                           {S("不锈钢六角螺栓组合件"), A.toInt()}));
        auto bill = openBill();
        // The window opens on W1.
        QCOMPARE(bill->dxpedtPlace->currentData().toString(), W1);
        bill->pedtProduct->showPopup();
        TfmAssembledProductPopup* pop = bill->productPicker();
        QVERIFY(bill->pedtProduct->isPopupVisible());
        QTableView* grid = pop->grid();
        const ShownColumns shown = shownColumns(*grid);
        QCOMPARE(shown.captions,
                 (QStringList{S("商品编号"), S("商品名称"), S("成本价"), S("单位"), S("库存量")}));
        // The listed widths are the least; a column widens to its caption and cells.
        const QList<int> least{60, 60, 60, 30, 50};
        QCOMPARE(shown.widths.size(), least.size());
        // The grid is viewed as a QAbstractItemView to reach sizeHintForColumn, which QTableView
        // declares protected.
        const QAbstractItemView* cells = grid;
        for (int i = 0; i < least.size(); ++i) {
            QVERIFY(shown.widths[i] >= least[i]);
            // Each column must be at least as wide as its content asks for; the caption names the
            // column that fails.
            QVERIFY2(grid->columnWidth(i) >= cells->sizeHintForColumn(i),
                     qPrintable(shown.captions.value(i)));
        }
        // Only W1's products, each with what W1 holds of it.
        QCOMPARE(pop->loadedRows(), 2);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), S("不锈钢六角螺栓组合件"));
        // Column 4 is W1's stock: 3 of A, not the 5 held in W2, and 7.5 of C with its decimal
        // kept.
        QCOMPARE(grid->model()->index(0, 4).data().toString(), S("3"));
        QCOMPARE(grid->model()->index(1, 4).data().toString(), S("7.5"));
        screenshot(*bill->pedtProduct->popup(), S("assembly_product_dropdown"));
        // Down moves from A to C and Return takes it: the popup closes, and the product, cost 4
        // and StockQty 7.5 are filled.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!bill->pedtProduct->isPopupVisible());
        QCOMPARE(bill->pedtProduct->text(), S("货品C"));
        QCOMPARE(bill->document().header.ProductID, C);
        QCOMPARE(bill->edtCost->text(), S("4"));
        QCOMPARE(pop->StockQty, 7.5);

        // Another warehouse, its own products and stock.
        const int w2 = bill->dxpedtPlace->findData(W2);
        // Moving the combo and calling ChoosePlace reloads the picker for W2, where A shows 5 and
        // D is the second row.
        bill->dxpedtPlace->setCurrentIndex(w2);
        bill->ChoosePlace(w2);
        bill->pedtProduct->showPopup();
        QCOMPARE(pop->loadedRows(), 2);
        QCOMPARE(grid->model()->index(0, 4).data().toString(), S("5"));
        QCOMPARE(grid->model()->index(1, 1).data().toString(), S("货品D"));
        QTest::keyClick(grid, Qt::Key_Escape);
    }

    void refusals() {
        auto bill = openBill();
        // An untouched new bill is refused for having no lines.
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{AssembleBillText::NoLines});
        prompt->clear();
        // Adding a line before the header names a product is refused.
        bill->command(S("tbAddLine"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{AssembleBillText::NoProduct});
        receive(dm, C, 10, "4");
        receive(dm, A, 1, "30");
        fillHeader(*bill, "1");
        bill->AddLine(component(C, "货品C", 1, "4"));
        // With a header and a line but no number, the save is refused.
        bill->edtNo->clear();
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{AssembleBillText::NoNumber});

        // Two bills, one number: the second is refused and writes nothing.
        auto other = openBill();
        fillHeader(*other, "1");
        other->AddLine(component(C, "货品C", 2, "4"));
        // A zero-quantity D line needs no stock, so this save goes through although D was never
        // received.
        other->AddLine(component(D, "货品D", 0, "1.5"));
        // tabAssemble holds one row per line, so this bill makes two.
        QVERIFY(other->Save());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabAssemble")), qint64(2));
        // Copying the saved number into the first bill makes its save a duplicate; the row count
        // shows it wrote nothing.
        bill->edtNo->setText(other->edtNo->text());
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{AssembleBillText::Duplicate});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabAssemble")), qint64(2));
        // The unique index stops a number that slipped past the check.
        QVERIFY(!dm.ExecSql(S("INSERT INTO tabAssemble (AssembleNo, WholeNo, HeadRow) "
                              "VALUES (?, 99999, 1)"),
                            {other->edtNo->text()}));
    }

    void lineInterface() {
        receive(dm, C, 10, "4");
        receive(dm, D, 10, "1.5");
        receive(dm, A, 1, "30");
        auto bill = openBill();
        // C 1, D 2 and C 3 make three lines, saved so that later edits count as changes and
        // deletions.
        fillHeader(*bill, "1");
        bill->AddLine(component(C, "货品C", 1, "4"));
        bill->AddLine(component(D, "货品D", 2, "1.5"));
        bill->AddLine(component(C, "货品C", 3, "4"));
        QVERIFY(bill->Save());
        // Delete the second of three, then change the row shown second: the former third.
        bill->DeleteLine(1);
        QCOMPARE(bill->LineCount(), 2);
        // row() counts shown lines only, while records() keeps the deleted D at index 1, so the
        // changed line is records()[2].
        tagRecPrdt changed = *bill->document().lines.row(1);
        changed.Quantity = 1.125;
        bill->ChangeLine(1, changed);
        QCOMPARE(bill->document().lines.records()[2].EditState, LineState::Changed);
        QCOMPARE(bill->document().lines.records()[1].EditState, LineState::Deleted);
        // A line added and deleted before the save is never written.
        bill->AddLine(component(D, "货品D", 5, "1.5"));
        bill->DeleteLine(2);
        // The line added and removed before any save is dropped outright rather than marked
        // deleted, leaving three records.
        QCOMPARE(bill->document().lines.recordCount(), 3);
        // Shown row 1 is now the last line, with one before it and none after.
        const auto neighbours = bill->ShowLine(1);
        QVERIFY(neighbours.prior);
        QVERIFY(!neighbours.next);
        QVERIFY(bill->Save());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabAssemble")), qint64(2));
        // Two lines remain, each its own row; the newest row carries the changed 1.125, and no
        // stock row is left for D.
        QCOMPARE(moneyOf(dm, S("SELECT ANumber FROM tabAssemble ORDER BY ID DESC LIMIT 1")),
                 money("1.125"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 6 AND "
                             "DuctID = 22")),
                 qint64(0));
    }

    void editorEntersLines() {
        receive(dm, C, 10, "4");
        receive(dm, D, 10, "1.5");
        receive(dm, A, 1, "30");
        // Product numbers C1 and C10 give the prefix search below two candidates, one of them an
        // exact match.
        dm.ExecSql(S("UPDATE tabProduct SET ProductNO = 'C1' WHERE ID = 21"));
        dm.ExecSql(S("UPDATE tabProduct SET ProductNO = 'C10' WHERE ID = 22"));
        // A product without stock in W1 is never offered.
        addProduct(dm, 23, S("货品E"));
        // E is numbered C100 but has no stock in W1.
        dm.ExecSql(S("UPDATE tabProduct SET ProductNO = 'C100' WHERE ID = 23"));
        auto bill = openBill();
        fillHeader(*bill, "1");
        QStringList log;
        // Every modal dialog the bill opens comes here; anything but the line editor is rejected,
        // and the log gathers what the editor showed at each step for one comparison afterwards.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            auto* editor = qobject_cast<TfrmRecPrdtInput*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            // Logs a mismatch if the title differs or the warehouse can still be changed in the
            // editor.
            if (editor->windowTitle() != S("组装记录编辑") || editor->cbPlace->isEnabled())
                log << S("editor not set up");
            // New mode runs the entry steps; change mode, reached through EditLine below, reads
            // the line back and deletes it.
            if (!editor->isChangeMode()) {
                // Confirming with no product chosen is refused with a prompt.
                editor->btnYesClick();
                log << prompt->lastText();
                // "C1" matches C1 and C10 (and not C100, kept elsewhere); the exact one is taken.
                editor->pedtDuct->setText(S("C1"));
                editor->FindProduct();
                log << editor->line().ProductID;
                // A non-numeric quantity is refused and no line is added.
                editor->cedtNumber->setText(S("abc"));
                editor->btnYesClick();
                log << prompt->lastText();
                // A valid quantity adds the line and keeps the editor open, so the bill already
                // counts 1.
                editor->cedtNumber->setText(S("1.125"));
                editor->btnYesClick();
                log << QString::number(bill->LineCount());
                editor->pedtDuct->setText(S("C10"));
                editor->FindProduct();
                // A zero quantity on D is accepted and gives an amount of 0, checked after the
                // dialog closes.
                editor->cedtNumber->setText(S("0"));
                editor->btnYesClick();
                screenshot(*editor, S("assembly_line_editor"));
            } else {
                log << editor->cedtNumber->text();
                editor->btnDeleteClick();
                log << (editor->isChangeMode() ? S("change") : S("new"));
            }
            // Rejecting closes the editor; lines it added already belong to the bill.
            return int(QDialog::Rejected);
        });
        bill->NewLine();
        QCOMPARE(log, (QStringList{S("请选择要入库的商品!"), C, S("无效的数量!"), S("1")}));
        QCOMPARE(bill->LineCount(), 2);
        QCOMPARE(bill->document().lines.row(1)->Amount, Money());
        log.clear();
        bill->lineGrid()->setCurrentRowIndex(0);
        // EditLine on row 0 opens the editor in change mode on the 1.125 line.
        bill->EditLine();
        // All decimals shown; deleting the first row goes back to new mode.
        QCOMPARE(log, (QStringList{S("1.125"), S("new")}));
        QCOMPARE(bill->LineCount(), 1);

        // A prefix no stocked product has opens the whole warehouse's list.
        TfrmRecPrdtInput editor(dm, bill.get());
        // An editor built directly for a new line in W1: C100 matches no product stocked there, so
        // nothing is taken and the full list pops up.
        editor.InitNew(5, W1);
        editor.pedtDuct->setText(S("C100"));
        editor.FindProduct();
        QVERIFY(editor.line().ProductID.isEmpty());
        QVERIFY(editor.pedtDuct->isPopupVisible());
        editor.pedtDuct->hidePopup();
    }

    void pagingAndPrint() {
        receive(dm, C, 10, "4");
        receive(dm, A, 1, "30");
        auto bill = openBill();
        fillHeader(*bill, "1");
        bill->AddLine(component(C, "货品C", 1, "4"));
        bill->AddLine(component(C, "货品C", 2, "4"));
        QVERIFY(bill->Save());
        const QString first = bill->edtNo->text();
        // NewBill clears the window so the second save makes another bill.
        bill->NewBill();
        fillHeader(*bill, "2");
        bill->AddLine(component(C, "货品C", 1, "4"));
        QVERIFY(bill->Save());
        const QString second = bill->edtNo->text();

        auto pager = openBill();
        // From a new bill, stepping back reaches the newest stored bill first.
        QVERIFY(pager->StepBill(-1));
        QCOMPARE(pager->edtNo->text(), second);
        QCOMPARE(pager->statusText(), S("状态：查阅历史单据"));
        QVERIFY(pager->StepBill(-1));
        QCOMPARE(pager->edtNo->text(), first);
        QCOMPARE(pager->LineCount(), 2);
        // No bill lies before the first, so the step fails and the back command is disabled.
        QVERIFY(!pager->StepBill(-1));
        QVERIFY(!pager->command(S("tbPrior"))->isEnabled());
        QVERIFY(pager->LoadBillByNo(second));
        // Stepping forward from the last stored bill fails.
        QVERIFY(!pager->StepBill(1));

        const auto common = pager->printVariables();
        QCOMPARE(common.value(S("flag")), S("组装货品"));
        QCOMPARE(common.value(S("Product")), S("组装货品：货品A"));
        QCOMPARE(common.value(S("mCount")), S("组装数量：2"));
        // The total is the line amount 1 × 4, not scaled by the header's 2; costPrice is the
        // header's 30.
        QCOMPARE(common.value(S("TolMoney")), S("￥4.00"));
        QCOMPARE(common.value(S("costPrice")), S("￥30.00"));
        QCOMPARE(pager->printRows().first().value(S("Money")), S("￥4.00"));
        QVERIFY(SeedDataFolder(AppFolder()));
        const QString pdf = AppFolder() + S("assembly.pdf");
        TemplateData data;
        for (auto it = common.cbegin(); it != common.cend(); ++it)
            data.common.set(it.key(), it.value());
        // Only the common variables are passed, so the PDF made from the template is searched for
        // header fields alone.
        QVERIFY(TemplatePrint::writePdf(TemplatePrint::templatePath(S("Lib_AssembleBill.frf")),
                                        data, pdf));
        const QString header = PreviewPdf::text(pdf);
        // Expected strings are normalized to NFKC before the search, which folds full-width marks
        // such as ： and ￥ to their plain forms.
        for (const QString& shown : {second, S("组装货品：货品A"), S("组装数量：2"), S("￥30.00")})
            QVERIFY2(header.contains(shown.normalized(QString::NormalizationForm_KC)),
                     qPrintable(shown + S(" in ") + header));
        // The stock count's template must load as well.
        QVERIFY(TemplatePrint::loadTemplate(TemplatePrint::templatePath(S("盘点单.frf"))));

        // The print command previews the bill with its lines; printed without
        // a printer, the PDF holds them.
        const QString printed = AppFolder() + S("assembly_printed.pdf");
        QFile::remove(printed);
        PreviewPdf::Capture capture;
        // The interceptor catches the print dialog and writes the preview into the PDF, recording
        // its page count in capture.
        ModalRunner::setInterceptor(PreviewPdf::printInto(printed, capture));
        pager->command(S("tbPrint"))->trigger();
        // Clearing it stops later dialogs from being routed to the PDF capture.
        ModalRunner::setInterceptor({});
        QCOMPARE(capture.pages, 1);
        const QString text = PreviewPdf::text(printed);
        for (const QString& shown : {second, S("组装货品：货品A"), S("货品C"), S("￥4.00")})
            QVERIFY2(text.contains(shown.normalized(QString::NormalizationForm_KC)),
                     qPrintable(shown + S(" in ") + text));
    }

    void homePageLinkOpensTheBill() {
        RegisterStockWindows();
        TfrmMain main;
        main.FormShow();
        // The power list is set to 307, the code the link ends in, before the link is followed.
        main.PowerList = {S("307")};
        main.WebBrowserLink(QUrl(S("http://localhost/a@307")));
        // GetAssembleBill returns the window the link opened.
        auto* bill = qobject_cast<TfrmAssembleBill*>(main.GetAssembleBill());
        QVERIFY(bill);
        // The link opens a new assembly, not a disassembly nor a stored bill.
        QCOMPARE(bill->printVariables().value(S("flag")), S("组装货品"));
        QCOMPARE(bill->statusText(), S("状态: 新建单据;"));
        QVERIFY(!bill->edtNo->text().isEmpty());
        QCOMPARE(bill->LineCount(), 0);
        QVERIFY(!bill->LoadBillByNo(S("none")));
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("assembly_from_home_page"));
        // Child windows are closed before main goes out of scope.
        main.CloseAllChild(true);
    }
};

SALES_DB_TEST_MAIN(TestAssembleBill)
#include "tst_assemblebill.moc"
