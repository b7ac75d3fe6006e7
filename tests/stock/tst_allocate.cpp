/*
 * Drives the cost allocation bill (费用分摊) through its window as a user would, then checks what it
 * wrote: the header, the lines, a single ledger row of WinFlag 22 carrying the shared cost, and
 * the product's cost price recomputed from that row. Before each test, resetRows empties the stock
 * and allocation tables, seeds expense types, one staff member and product 10 with 10 units on
 * hand worth 50, and shows the main window. Modal editors are answered by ModalRunner
 * interceptors, and the recording prompt captures every message the bill shows, so tests can
 * assert on texts and queue answers.
 */
#include "StockFixture.h"

#include "core/documents/LineGrid.h"
#include "core/ledger/DocumentCounters.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/shell/Main.h"
#include "core/widgets/DropDownEdit.h"
#include "finance/EarningEdit.h"
#include "finance/EarningType.h"
#include "finance/FinanceWindows.h"
#include "stock/Allocate.h"
#include "stock/AllocateProductPicker.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace StockFixture;

class TestAllocate : public AccountSetCase {
    Q_OBJECT

    TfrmAllocate* openFromMenu() {
        // Opens the bill the way the menu does. It answers null when the menu has no such item;
        // otherwise it answers whatever main->GetAllocate() holds, cast to the bill type.
        QAction* item = main->commandAction(CommandBar::MainMenu, S("费用分摊..."));
        if (!item)
            return nullptr;
        item->trigger();
        return qobject_cast<TfrmAllocate*>(main->GetAllocate());
    }

    // Types the lines into the real line editor, as a user does: each
    // (type code, amount, remark) handed on with "确定(&S)".
    void typeLines(TfrmAllocate* bill,
                   const QList<std::tuple<const char*, const char*, QString>>& lines) {
        // All lines go through the one editor that the add-new command opens: each line is filled
        // and confirmed in turn, then the editor is rejected to close it. Any other dialog is
        // rejected untouched.
        ModalRunner::setInterceptor([&lines](QDialog& dialog) {
            auto* editor = qobject_cast<TFrmEarningEdit*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            for (const auto& [type, amount, remark] : lines) {
                editor->cbbType->setText(S(type));
                // Resolves the typed code to its expense type before the amount and remark are
                // set.
                editor->MatchTypedType();
                editor->dxMoney->setText(S(amount));
                editor->moAbout->setText(remark);
                editor->btnOkClick();
            }
            return int(QDialog::Rejected);
        });
        bill->command(S("tbAddNew"))->trigger();
        // Cleared right after the trigger, because the lambda holds lines by reference and must
        // not answer dialogs opened later in the test.
        ModalRunner::setInterceptor({});
    }

    // Reads the cost price stored on the product row, which saving or deleting a bill recomputes.
    Money costOf(int product) {
        return moneyOf(dm, S("SELECT CostPrice FROM tabProduct WHERE ID = ?"), {product});
    }

public:
    TestAllocate() : AccountSetCase(QString()) {}

private:
    // Runs once for the account set, before any test opens a window: it seeds the data folder and
    // registers the stock and finance windows, so the menu can open the bill and its editors.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterStockWindows();
        RegisterFinanceWindows();
        LoadDisplayFormats();
    }
    void resetRows() override {
        QVERIFY(clear(dm));
        for (const char* table : {"TabAllocate", "TabAllocateSub", "tabEarningType", "tabMan"})
            QVERIFY(run(dm, S("DELETE FROM ") + QString::fromLatin1(table)));
        // The expense type tree: root 0 over 001, 002 (运费) and 003 (装卸费); the tests type only 002
        // and 003.
        QVERIFY(run(dm, S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) VALUES "
                          "('0', '-1', '总分类', 2, 2), ('001', '0', '收入', 1, 0), "
                          "('002', '0', '运费', 0, 0), ('003', '0', '装卸费', 0, 0)")));
        QVERIFY(
            run(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('M01', '0', '张三')")));
        // Product 10 with 10 on hand worth 50 in the main warehouse.
        QVERIFY(product(dm, 10, S("螺丝"), S("1001"), "5"));
        QVERIFY(product(dm, 11, S("螺母"), S("1001"), "2"));
        // The opening stock of product 10 at place 1: 10 units worth 50, the base to which the
        // bill's cost is added.
        QVERIFY(ledger(dm, {.quantity = "10", .wholeNo = 700, .costMoney = "50"}));
        // On-hand quantities: place 1 holds 10 of product 10, and place 2 holds 4 of product 11.
        QVERIFY(
            run(dm, S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (1, 10, 10), "
                      "(2, 11, 4)")));
        showMainWindow();
        main->PowerList = {QStringLiteral("309")};
    }

private slots:
    // Lines 100, 50 and -20 through the editor: total 150 (the line below 0
    // counts 0), one cost line of 150, the cost (50 + 150) / 10; saving
    // again keeps one cost line.
    void saveThroughTheEditor() {
        TfrmAllocate* bill = openFromMenu();
        QVERIFY(bill);
        QCOMPARE(bill->windowTitle(), S("费用分摊"));
        QCOMPARE(bill->statusText(), S("状态: 新建费用分摊"));
        QVERIFY(bill->edtNo->text().startsWith(
            S("FT-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + S("-")));
        QCOMPARE(bill->cbbPlace->currentText(), S("主仓库"));
        QVERIFY(bill->ChooseProduct(10));
        QCOMPARE(bill->pedtProduct->text(), S("螺丝"));
        typeLines(bill,
                  {{"002", "100", S("运费")}, {"003", "50", S("装卸")}, {"002", "-20", S("退回")}});
        QCOMPARE(bill->lines().rowCount(), 3);
        QCOMPARE(bill->lineGrid()->cellText(0, 0), S("运费"));
        QCOMPARE(bill->lineGrid()->cellText(2, 2), S("-20.00"));
        // 100 + 50 = 150: the -20 line stays in the grid as -20.00, but it adds nothing to the
        // total.
        QCOMPARE(bill->Total(), money("150"));
        const QString number = bill->edtNo->text();
        QVERIFY(bill->Save());
        QCOMPARE(prompt->lastText(), S("数据保存完毕!"));
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabAllocate WHERE AllNo = ?"), {number}),
                 money("150"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 22")), 1);
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct WHERE WinFlag = 22")),
                 money("150"));
        QCOMPARE(costOf(10), money("20"));
        // After a save the bill switches to viewing history, and its number can no longer be
        // edited.
        QCOMPARE(bill->statusText(), S("状态:查阅历史"));
        QVERIFY(bill->edtNo->isReadOnly());

        // Change a line through the editor, delete another, save again.
        bill->lineGrid()->setCurrentRowIndex(1);
        // The modify command opens the editor on row 1, the 装卸 line of 50; the interceptor types
        // 12.3456 and confirms it.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* editor = qobject_cast<TFrmEarningEdit*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            editor->dxMoney->setText(S("12.3456"));
            editor->btnOkClick();
            return int(QDialog::Rejected);
        });
        bill->command(S("tbModify"))->trigger();
        ModalRunner::setInterceptor({});
        // Row 2, the -20 line, is deleted, which leaves 100 and 12.35.
        bill->lineGrid()->setCurrentRowIndex(2);
        bill->command(S("tbDelete"))->trigger();
        QCOMPARE(bill->lines().rowCount(), 2);
        QVERIFY(bill->Save());
        // Saving again replaces the WinFlag 22 row instead of adding one; the 12.3456 entered for
        // 装卸 is stored as 12.35, so the row carries 100 + 12.35 = 112.35.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 22")), 1);
        // A line enters the list in whole cents; the shared cost is their total.
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct WHERE WinFlag = 22")),
                 money("112.35"));
        QCOMPARE(moneyOf(dm, S("SELECT CMoney FROM TabAllocateSub WHERE Remark = ?"), {S("装卸")}),
                 money("12.35"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocateSub")), 2);
    }

    // The product drop-down shows each column whole: a clerk reads the cost
    // price and the stock of the product he charges.
    void productDropDownShowsWholeTexts() {
        // A long name, a four-place cost and a large stock figure give wide cell texts to measure
        // the widths against.
        QVERIFY(product(dm, 12, S("不锈钢六角螺栓组合件"), S("1001"), "1234.5678"));
        QVERIFY(run(dm, S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (1, 12, ?)"),
                    {money("123456.5").toVariant()}));
        TfrmAllocate* bill = openFromMenu();
        QVERIFY(bill);
        QVERIFY(bill->products->Load());
        auto* grid = qobject_cast<QTableView*>(bill->products->listView());
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 2);
        const QAbstractItemView* cells = grid;
        // Column 0 is skipped. Every other column must be at least as wide as both its widest cell
        // and its header, and a failure is labelled with the column's caption.
        for (int column = 1; column < grid->model()->columnCount(); ++column) {
            const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(grid->columnWidth(column) >= cells->sizeHintForColumn(column),
                     qPrintable(caption));
            QVERIFY2(grid->columnWidth(column) >= grid->horizontalHeader()->sectionSizeHint(column),
                     qPrintable(caption));
        }
    }

    // Save checks the number first, then the product, then the warehouse, and saves only once all
    // three are set. The second bill's ft-x differs from FT-X only in case, yet it is refused as a
    // duplicate, so just one TabAllocate row remains.
    void refusals() {
        TfrmAllocate* bill = openFromMenu();
        typeLines(bill, {{"002", "10", QString()}});
        bill->edtNo->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("单号不能为空!"));
        bill->edtNo->setText(S("FT-X"));
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("请选择商品名称!"));
        // Index -1 leaves the warehouse box with no selection.
        bill->cbbPlace->setCurrentIndex(-1);
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("仓库名称不能为空!"));
        bill->cbbPlace->setCurrentIndex(0);
        QVERIFY(bill->ChooseProduct(10));
        QVERIFY(bill->Save());
        bill->NewBill();
        bill->edtNo->setText(S("ft-x"));
        QVERIFY(bill->ChooseProduct(10));
        typeLines(bill, {{"002", "10", QString()}});
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), S("已有相同单号, 请重新输入单号。"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocate")), 1);
    }

    // Paging from the newest, the leave question, delete.
    void pagingAndDelete() {
        // Both bills are saved straight through AllocateStore on the same date, each with one 002
        // line of 30; the second resets id to 0, so it is stored as a new bill.
        AllocateHeader first;
        first.allNo = S("FT-A");
        first.date = QDate(2026, 3, 1);
        first.placeId = 1;
        first.productId = 10;
        AllocateLineList lines = {{QString(), QString(), S("002"), money("30"), S("a"), 1, {}}};
        QCOMPARE(AllocateStore::Save(dm, first, true, lines), AllocateStore::SaveResult::Saved);
        AllocateHeader second = first;
        second.allNo = S("FT-B");
        second.id = 0;
        QCOMPARE(AllocateStore::Save(dm, second, true, lines), AllocateStore::SaveResult::Saved);
        TfrmAllocate* bill = openFromMenu();
        // Paging back from a new bill reaches the newest bill, FT-B, then FT-A; a third step
        // answers false and disables tbPrior.
        QVERIFY(bill->ShowPriorNext(-1));
        QCOMPARE(bill->edtNo->text(), S("FT-B"));
        QVERIFY(bill->ShowPriorNext(-1));
        QCOMPARE(bill->edtNo->text(), S("FT-A"));
        QCOMPARE(bill->lineGrid()->cellText(0, 0), S("运费"));
        QVERIFY(!bill->ShowPriorNext(-1));
        QVERIFY(!bill->command(S("tbPrior"))->isEnabled());
        // No prompt has appeared so far, since paging away from an unchanged bill asks nothing.
        QVERIFY(prompt->requests().isEmpty());

        // A changed bill asks before it leaves; Cancel stays.
        bill->edtRemark->setText(S("改"));
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!bill->ShowPriorNext(1));
        QCOMPARE(prompt->lastText(), S("其他收支单发生变化，是否保存？"));
        QCOMPARE(bill->edtNo->text(), S("FT-A"));
        bill->edtRemark->clear();

        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        // The queued Yes confirms the delete. FT-A's header and its ledger rows are removed,
        // FT-B's 30 stays in the cost, and the bill returns to a new one.
        bill->DeleteBill();
        QCOMPARE(prompt->texts().first(), S("是否确认删除费用分摊单号为: FT-A 的记录?"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabAllocate WHERE AllNo = 'FT-A'")), 0);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE BillNo = 'FT-A'")), 0);
        QCOMPARE(costOf(10), money("8")); // (50 + 30) / 10
        QCOMPARE(bill->statusText(), S("状态: 新建费用分摊"));
    }

    // The type window opens for viewing, its edit button hidden.
    void typesForViewing() {
        TfrmAllocate* bill = openFromMenu();
        bool hidden = false;
        // hidden becomes true only if a TFrmEarningType opens and none of its buttons starting
        // with 编辑 is visible; if no such dialog opens, it stays false and the test fails.
        ModalRunner::setInterceptor([&hidden](QDialog& dialog) {
            auto* types = qobject_cast<TFrmEarningType*>(&dialog);
            if (types) {
                const auto buttons = types->findChildren<QPushButton*>();
                hidden = true;
                for (QPushButton* button : buttons)
                    if (button->text().startsWith(S("编辑")) && !button->isHidden())
                        hidden = false;
            }
            return int(QDialog::Rejected);
        });
        bill->command(S("tbExpense"))->trigger();
        QVERIFY(hidden);
    }

    // Quotes, comment dashes, LIKE wildcards, a backslash and Chinese text must be stored exactly
    // as typed in both remarks. The header remark is cut to 255 characters by the edit itself.
    void hostileTextsAndPrint() {
        TfrmAllocate* bill = openFromMenu();
        QVERIFY(bill->ChooseProduct(10));
        const QString remark = S("引号'\"--%_\\") + QString(300, QLatin1Char('x'));
        bill->edtRemark->setText(remark);
        QCOMPARE(bill->edtRemark->text().size(), 255);
        typeLines(bill, {{"002", "5", S("'; -- 50%_\\ 中文")}});
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabAllocate")).toString(), remark.left(255));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabAllocateSub")).toString(),
                 S("'; -- 50%_\\ 中文"));
        const QString pdf = QDir::temp().filePath(
            QStringLiteral("allocate-%1.pdf").arg(QCoreApplication::applicationPid()));
        // The PDF goes to a temporary file named after the process id, is checked to be non-empty,
        // and is then removed.
        QVERIFY(bill->PrintToPdf(pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QFile::remove(pdf);
        // The window is resized to a fixed size and its events are processed before the screenshot
        // is taken.
        bill->parentWidget()->resize(820, 520);
        QCoreApplication::processEvents();
        screenshot(*bill->parentWidget(), QStringLiteral("allocation"));
    }
};

SALES_DB_TEST_MAIN(TestAllocate)
#include "tst_allocate.moc"
