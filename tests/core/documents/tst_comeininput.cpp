// The purchase and stock line editor on both backends, with the goods
// receipt as its owner: the checks in their order, the duplicate question,
// the purchase return's batch check, lookups, a picked batch, the modes'
// layouts and the rows it steps through.

#include "core/documents/ComeInInput.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/DropDownEdit.h"
#include "stock/ComeInBill.h"
#include "stock/ComeInFixture.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace ComeInFixture;

// Each test works on a fresh goods receipt bill and a line editor given that bill as its owner.
// Lines the editor accepts land in the bill, which the tests count. `tidyUp` releases the editor
// before the bill, so the editor never outlives the owner whose pointer it was given.
class TestComeInInput : public AccountSetCase {
    Q_OBJECT
    std::unique_ptr<TfrmComeInBill> bill;
    std::unique_ptr<TfrmComeInInput> editor;

    // Replaces the editor with a fresh one in `mode` (2 is the receipt, per the modes table
    // below), optionally tied to a warehouse. Showing it matters because Qt reports `isVisible()`
    // as false for every widget of a window that was never shown, so the layout checks below would
    // all read false.
    void openEditor(int mode = 2, const QString& place = {}) {
        editor = std::make_unique<TfrmComeInInput>(dm, bill.get());
        editor->InitNew(place, mode);
        editor->show();
    }
    // Hands over product P as a lookup would, with spec 大 and price 5. Tests that only need some
    // valid product start here, and the price field then reads 5.
    void takeP() {
        editor->TakeFoundProduct({P, S("产品P"), S("P10"), S("个"), S("大"), money("5")});
    }

    // P and Q get numbers P10 and P11 and codes cpp and cpq, which the lookup rows search. Typing
    // "P1" therefore matches both numbers. Bill and editor are rebuilt, so no line or half-typed
    // field carries over between tests.
    void resetRows() override {
        resetTables(dm);
        dm.ExecSql(S("UPDATE tabProduct SET ProductNo = 'P10', BarCode = 'cpp' WHERE ID = 10"));
        dm.ExecSql(S("UPDATE tabProduct SET ProductNo = 'P11', BarCode = 'cpq' WHERE ID = 11"));
        bill = std::make_unique<TfrmComeInBill>();
        openEditor();
    }
    void tidyUp() override {
        editor.reset();
        bill.reset();
    }

private slots:
    // Each row breaks exactly one field and leaves the others valid, so the single message shows
    // which check fires. The order is product, then batch, then price, then quantity. Empty,
    // negative and non-numeric text all give the same message for price, and likewise for
    // quantity.
    void checksInTheirOrder_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("said");
        QTest::newRow("no product") << 2 << false << "B1"
                                    << "5"
                                    << "1" << S("请选择要进货的商品!");
        QTest::newRow("no batch") << 2 << true << ""
                                  << "5"
                                  << "1" << S("商品的批次不能为空!");
        // Mode 1 (order) has no batch field, so an empty batch passes and the line is added
        // without any message.
        QTest::newRow("order needs none") << 1 << true << ""
                                          << "5"
                                          << "1" << QString();
        QTest::newRow("price empty") << 2 << true << "B1"
                                     << ""
                                     << "1" << S("无效的成本价!");
        QTest::newRow("price negative") << 2 << true << "B1"
                                        << "-1"
                                        << "1" << S("无效的成本价!");
        QTest::newRow("price text") << 2 << true << "B1"
                                    << "abc"
                                    << "1" << S("无效的成本价!");
        QTest::newRow("quantity empty") << 2 << true << "B1"
                                        << "5"
                                        << "" << S("无效的进货数量!");
        QTest::newRow("quantity negative") << 2 << true << "B1"
                                           << "5"
                                           << "-1" << S("无效的进货数量!");
        QTest::newRow("quantity text") << 2 << true << "B1"
                                       << "5"
                                       << "abc" << S("无效的进货数量!");
    }
    // Exactly one message is expected, so the first failing check must stop the rest. A refused
    // line reaches the bill not at all; a passing one adds exactly one line silently.
    void checksInTheirOrder() {
        QFETCH(int, mode);
        QFETCH(bool, product);
        QFETCH(QString, batch);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, said);
        openEditor(mode);
        if (product)
            takeP();
        editor->edtBatchNo->setText(batch);
        editor->cedtPrice->setText(price);
        editor->cedtNumber->setText(quantity);
        editor->btnOKClick();
        if (said.isEmpty()) {
            QVERIFY(prompt->texts().isEmpty());
            QCOMPARE(bill->LineCount(), 1);
        } else {
            QCOMPARE(prompt->texts(), QStringList{said});
            QCOMPARE(bill->LineCount(), 0);
        }
    }

    // Worked total: 10 pieces × 5 = 50, and with 17% tax, 50 × 1.17 = 58.5. The rate is typed as a
    // percent but stored as the fraction 0.17. After the add, the editor stays open and resets to
    // a new line: no product, price 0, quantity 1.
    void addedLineLeavesAnEmptyDialogOpen() {
        takeP();
        editor->edtBatchNo->setText(S("B1"));
        editor->cedtPrice->setText(S("5"));
        editor->dxedtTaxRate->setText(S("17"));
        editor->cedtNumber->setText(S("10"));
        editor->btnOKClick();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(bill->LineCount(), 1);
        const StoreDuctRecord& r = bill->document().lines.records().first();
        QCOMPARE(r.Snumber, 10.0);
        QCOMPARE(r.TotMoney, money("58.5"));
        QCOMPARE(r.TaxRate, money("0.17"));
        QCOMPARE(r.cBatch, S("B1"));
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->pedtDuct->text(), QString());
        QCOMPARE(editor->cedtPrice->text(), S("0"));
        QCOMPARE(editor->cedtNumber->text(), S("1"));
        QVERIFY(editor->rbNew->isChecked());
        QVERIFY(editor->line().ProductID.isEmpty());
        QCOMPARE(editor->windowTitle(), S("进货记录编辑"));
    }

    // Clearing the bill's warehouse makes the owner, not the editor, refuse the line. The editor's
    // own checks all pass here. It must keep the product and quantity as typed, so the user can
    // pick a warehouse and press OK again.
    void lineRefusedByTheOwnerStays() {
        bill->pedtPlace->setCurrentIndex(-1);
        takeP();
        editor->edtBatchNo->setText(S("B1"));
        editor->cedtNumber->setText(S("4"));
        editor->btnOKClick();
        QCOMPARE(prompt->texts(), QStringList{S("请选择退货仓库!")});
        QCOMPARE(bill->LineCount(), 0);
        QCOMPARE(editor->line().ProductID, P);
        QCOMPARE(editor->cedtNumber->text(), S("4"));
    }

    void duplicateProductAsksToChangeTheRow_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The bill already holds Q at row 0 and P at row 1, so taking P again triggers the warning.
    // Yes switches the editor to changing row 1 and loads its quantity 10 into a focused field. No
    // keeps the new line as typed, with batch B2. Neither answer adds a line.
    void duplicateProductAsksToChangeTheRow() {
        QFETCH(bool, yes);
        QVERIFY(bill->AddLine(receiptLine(Q, 2, "6")));
        QVERIFY(bill->AddLine(receiptLine(P, 10, "5")));
        takeP();
        editor->edtBatchNo->setText(S("B2"));
        prompt->queue(yes ? PromptAnswer::Yes : PromptAnswer::No);
        editor->btnOKClick();
        QCOMPARE(prompt->texts(), QStringList{S("已有相同的商品，是否要修改原商品的进货数量?")});
        QCOMPARE(prompt->requests().first().icon, PromptIcon::Warning);
        QCOMPARE(bill->LineCount(), 2);
        if (yes) {
            QVERIFY(editor->isChanging());
            QVERIFY(editor->rbChange->isChecked());
            QCOMPARE(editor->row(), 1);
            QCOMPARE(editor->cedtNumber->text(), S("10"));
            QCOMPARE(editor->focusWidget(), editor->cedtNumber);
        } else {
            QVERIFY(!editor->isChanging());
            QCOMPARE(editor->line().ProductID, P);
            QCOMPARE(editor->edtBatchNo->text(), S("B2"));
        }
    }

    // Mode 3 is the purchase return. Its batch field is read-only, so a batch can come only from
    // `ChooseBatch`. The picked batch brings price 4.5 and tax 0.17, shown as 17. Asking for 5 is
    // refused against the 3 available; asking for exactly 3 is taken.
    void purchaseReturnChecksTheBatch() {
        const QString batch =
            LedgerFixture::addStockRow(dm, 1, 10, "5", "2", S("2024-01-01"), S("B7"));
        QVERIFY(!batch.isEmpty());
        openEditor(3, W1);
        QVERIFY(editor->edtBatchNo->isReadOnly());
        QCOMPARE(editor->windowTitle(), S("进货退货记录编辑"));
        takeP();
        // Stands in for the batch picker without showing it: the picker gets its selection filled
        // and is accepted. Any other dialog is rejected.
        ModalRunner::setInterceptor([batch](QDialog& dialog) {
            auto* pick = qobject_cast<TfrmSalePrompt*>(&dialog);
            if (!pick)
                return int(QDialog::Rejected);
            pick->SelID = batch;
            pick->SelNo = S("B7");
            pick->SelPrice = money("4.5");
            pick->SelTaxRate = 0.17;
            pick->SelBatDate = S("2025-01-01");
            return int(QDialog::Accepted);
        });
        editor->ChooseBatch();
        QCOMPARE(editor->edtBatchNo->text(), S("B7"));
        QCOMPARE(editor->dxedtTaxRate->text(), S("17"));
        QCOMPARE(editor->cedtPrice->text(), S("4.5"));
        QCOMPARE(editor->line().batrefID, batch);
        editor->cedtNumber->setText(S("5"));
        editor->btnOKClick();
        QCOMPARE(prompt->texts(), QStringList{S("批号：B7可用数量为:3不足出库5")});
        QCOMPARE(bill->LineCount(), 0);
        editor->cedtNumber->setText(S("3"));
        // Cleared so the second click is judged only by what it says itself.
        prompt->clear();
        editor->btnOKClick();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(bill->LineCount(), 1);
        QCOMPARE(bill->document().lines.records().first().TaxRate, money("0.17"));
        QCOMPARE(bill->document().lines.records().first().batrefID, batch);
    }

    // With no product taken, `ChooseBatch` stops at the message.
    void batchNeedsAProduct() {
        editor->ChooseBatch();
        QCOMPARE(prompt->texts(), QStringList{S("请选则商品!")});
    }

    // Tax fields appear only for the order and receipt modes. Batch fields appear in every mode
    // but the order. A batch is typed in modes 1, 2 and 4 and read-only in 7, 8, 9 and 11. The
    // caption names purchases only for modes 1 and 2.
    void modesArrangeTheDialog_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("tax");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("order") << 1 << true << false << true << S("进货记录编辑");
        QTest::newRow("receipt") << 2 << true << true << true << S("进货记录编辑");
        QTest::newRow("goods-in") << 4 << false << true << true << S("商品记录编辑");
        QTest::newRow("transfer") << 7 << false << true << false << S("商品记录编辑");
        QTest::newRow("requisition") << 8 << false << true << false << S("商品记录编辑");
        QTest::newRow("material return") << 9 << false << true << false << S("商品记录编辑");
        QTest::newRow("loss") << 11 << false << true << false << S("商品记录编辑");
    }
    void modesArrangeTheDialog() {
        QFETCH(int, mode);
        QFETCH(bool, tax);
        QFETCH(bool, batch);
        QFETCH(bool, typed);
        QFETCH(QString, caption);
        openEditor(mode);
        QCOMPARE(editor->dxedtTaxRate->isVisible(), tax);
        QCOMPARE(editor->lblTaxRate->isVisible(), tax);
        QCOMPARE(editor->edtBatchNo->isVisible(), batch);
        QCOMPARE(editor->edtVildDate->isVisible(), batch);
        QCOMPARE(editor->edtBatchNo->isReadOnly(), !typed);
        QVERIFY(!editor->edtItemNo->isVisible());
        QCOMPARE(editor->windowTitle(), caption);
        QCOMPARE(editor->mode(), mode);
    }

    // `field` indexes the search buttons: 0 searches by number, 1 by name, 2 by code. "P1" matches
    // P10 and P11, so the list opens. "产品P" is P's exact name, although 产品PQ also contains it.
    // Codes compare case by case: "CPP" is R's alone and "Cpp" matches nothing. "%" and "x'--" are
    // matched as plain text and find nothing.
    void lookupTakesOneOrOpensTheList_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        QTest::newRow("one by number") << 0 << S("P10") << P;
        QTest::newRow("exact among several") << 1 << S("产品P") << P;
        QTest::newRow("by code") << 2 << S("cpq") << Q;
        // R's code is P's but for case.
        QTest::newRow("a code in its own case") << 2 << S("CPP") << S("12");
        QTest::newRow("a code but for case") << 2 << S("Cpp") << QString();
        QTest::newRow("several") << 0 << S("P1") << QString();
        QTest::newRow("wildcard is text") << 0 << S("%") << QString();
        QTest::newRow("none") << 0 << S("x'--") << QString();
    }
    // Renames Q to 产品PQ and adds R (ID 12, price 7, code CPP). A single match fills the product,
    // its price and one unit. No match or several matches open the drop-down instead. `hidePopup`
    // closes it so the popup cannot leak into the next row.
    void lookupTakesOneOrOpensTheList() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        dm.ExecSql(S("UPDATE tabProduct SET ProductName = '产品PQ' WHERE ID = 11"));
        QVERIFY(addProduct(dm, 12, S("产品R"), 1.0, money("7")));
        dm.ExecSql(S("UPDATE tabProduct SET ProductNo = 'R12', BarCode = 'CPP' WHERE ID = 12"));
        editor->rgSearch->button(field)->setChecked(true);
        editor->pedtDuct->setText(typed);
        editor->LookupProduct();
        QCOMPARE(editor->line().ProductID, taken);
        QCOMPARE(editor->pedtDuct->isPopupVisible(), taken.isEmpty());
        if (!taken.isEmpty()) {
            QCOMPARE(editor->cedtPrice->text(), taken == P ? S("5") : taken == Q ? S("6") : S("7"));
            QCOMPARE(editor->units().size(), 1);
        }
        editor->pedtDuct->hidePopup();
    }

    // With a warehouse given, only products with stock there are candidates. The one stock row
    // inserted is Q's, so "P1", though it matches both numbers, takes Q alone.
    void lookupWithAWarehouseSeesItsStockOnly() {
        dm.ExecSql(S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (1, 11, 3)"));
        openEditor(2, W1);
        editor->pedtDuct->setText(S("P1"));
        editor->LookupProduct();
        QCOMPARE(editor->line().ProductID, Q);
        QCOMPARE(editor->productFilter().memberships.size(), 1);
    }

    // Whether picked from the drop-down or typed, another product drops the
    // old product's source line, document and batch.
    void otherProductDropsTheSource_data() {
        QTest::addColumn<bool>("typed");
        QTest::newRow("drop-down") << false;
        QTest::newRow("typed") << true;
    }
    void otherProductDropsTheSource() {
        QFETCH(bool, typed);
        tagComeInSub line = receiptLine(P, 2, "5");
        line.PriorSubID = S("77");
        line.PriorNo = S("CD-1");
        line.batrefID = S("78");
        QVERIFY(bill->AddLine(line));
        editor->InitEdit(0, line);
        auto take = [this, typed](const TfrmComeInInput::FoundProduct& product) {
            if (typed)
                editor->TakeFoundProduct(product);
            else
                editor->TakeDropDownProduct(product);
        };
        take({P, S("产品P"), S("P10"), S("个"), QString(), money("5")});
        QCOMPARE(editor->line().PriorSubID, S("77"));
        QCOMPARE(editor->line().batrefID, S("78"));
        take({Q, S("产品Q"), S("P11"), S("个"), QString(), money("6")});
        QCOMPARE(editor->line().PriorSubID, S("-1"));
        QCOMPARE(editor->line().PriorNo, QString());
        QCOMPARE(editor->line().batrefID, S("-1"));
        if (!typed)
            QCOMPARE(editor->cedtPrice->text(), S("6"));
    }

    // Quantity 0.125, price 1.2345 and tax 0.175 must come back unrounded, with the tax shown as
    // 17.5 percent. A product with a spec is shown as name plus the spec in brackets.
    void storedDecimalsAreShownInFull() {
        tagComeInSub line = receiptLine(P, 0.125, "1.2345", 0.175);
        line.specs = S("大");
        QVERIFY(bill->AddLine(line));
        editor->InitEdit(0, bill->document().lineOfRow(0));
        QCOMPARE(editor->cedtPrice->text(), S("1.2345"));
        QCOMPARE(editor->cedtNumber->text(), S("0.125"));
        QCOMPARE(editor->dxedtTaxRate->text(), S("17.5"));
        QCOMPARE(editor->pedtDuct->text(), S("产品P (大)"));
        QCOMPARE(editor->edtVildDate->date(), QDate(2025, 6, 30));
        QCOMPARE(editor->cbbUnit->currentText(), S("个"));
    }

    // Edit mode starts on row 0: Up is disabled on the first row and Down on the last. OK in edit
    // mode replaces row 1 in place, so the count stays 2. Deleting row 1 falls back to row 0.
    // Deleting the last row returns the editor to new-line mode and hides Delete.
    void changingStepsThroughRowsAndDeletes() {
        QVERIFY(bill->AddLine(receiptLine(P, 1, "5")));
        QVERIFY(bill->AddLine(receiptLine(Q, 2, "6")));
        editor->SetEditMode(true);
        QCOMPARE(editor->row(), 0);
        QVERIFY(!editor->btnUp->isEnabled());
        QVERIFY(editor->btnDown->isEnabled());
        QVERIFY(editor->btnDelete->isVisible());
        editor->moveRow(1);
        QCOMPARE(editor->row(), 1);
        QCOMPARE(editor->line().ProductID, Q);
        QVERIFY(editor->btnUp->isEnabled());
        QVERIFY(!editor->btnDown->isEnabled());
        editor->cedtNumber->setText(S("4"));
        editor->btnOKClick();
        QCOMPARE(bill->document().lines.records()[1].Snumber, 4.0);
        QCOMPARE(bill->LineCount(), 2);

        editor->btnDeleteClick();
        QCOMPARE(bill->LineCount(), 1);
        QCOMPARE(editor->row(), 0);
        QCOMPARE(editor->line().ProductID, P);
        editor->btnDeleteClick();
        QCOMPARE(bill->LineCount(), 0);
        QVERIFY(!editor->isChanging());
        QVERIFY(editor->rbNew->isChecked());
        QVERIFY(!editor->btnDelete->isVisible());
    }

    // Built with a null owner: OK and Delete then hand nothing over, and nothing is said.
    void withoutAnOwnerNothingIsHandedOver() {
        TfrmComeInInput lonely(dm, nullptr);
        lonely.InitNew(QString(), 2);
        lonely.TakeFoundProduct({P, S("产品P"), S("P10"), S("个"), QString(), money("5")});
        lonely.edtBatchNo->setText(S("B1"));
        lonely.btnOKClick();
        lonely.SetEditMode(true);
        lonely.btnDeleteClick();
        QVERIFY(prompt->texts().isEmpty());
    }

    // The field checks run before the grab, so an image is saved only when the caption, product,
    // price, batch and tax are all in view. `mkpath` creates the folder beside the executable if
    // it is missing.
    void editorScreenshot() {
        takeP();
        editor->edtBatchNo->setText(S("B1"));
        editor->dxedtTaxRate->setText(S("17"));
        // What the picture must show: the caption, the product taken, its
        // price, the batch and the tax rate typed, all in view.
        QCOMPARE(editor->windowTitle(), S("进货记录编辑"));
        QVERIFY2(editor->pedtDuct->text().contains(S("产品P")),
                 qPrintable(editor->pedtDuct->text()));
        QCOMPARE(editor->cedtPrice->text(), S("5"));
        for (QWidget* field :
             {static_cast<QWidget*>(editor->pedtDuct), static_cast<QWidget*>(editor->edtBatchNo),
              static_cast<QWidget*>(editor->dxedtTaxRate)})
            QVERIFY2(field->isVisible(), qPrintable(field->objectName()));
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        QVERIFY(editor->grab().save(folder + S("/comein_input.png")));
    }
};

SALES_DB_TEST_MAIN(TestComeInInput)
#include "tst_comeininput.moc"
