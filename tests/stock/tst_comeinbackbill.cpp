// The purchase return's window on both backends: a member of the purchase
// and stock frame opened from the menu, its refund account, the stock check
// command, drawing a goods receipt, audit, and its printed form.

#include "core/documents/LineGrid.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/widgets/TemplateRenderer.h"
#include "sales/SalesWindows.h"
#include "sales/SelDuctPrice.h"
#include "stock/ComeInBackBill.h"
#include "stock/ComeInBackRules.h"
#include "stock/ComeInFixture.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace ComeInFixture;
using TestRows::screenshot;

// Drives the purchase return window against the seeded account set. resetRows gives each test a
// fresh stock of 4 of P in W1 and a dialog interceptor, and each test then works on its own bill.
class TestComeInBackBill : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    // Info lines of the last sale prompt that was not on its pick page, as recorded by the
    // interceptor; resetRows clears it for each test.
    QStringList listed;

    // Stock rows with WinFlag 2 are the ones these tests read as the return's outgoing lines.
    qint64 returnLines() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 2"));
    }
    // Writes one stock line of the given quantity at price 10 with batch B1 and receipt number
    // CG-1, tagged with pid. It returns the new row's ID, or an empty string if the write failed.
    // For quantity 4, costMoney and TotMoney are both 4 × 10 = 40.
    QString stockIn(const QString& place, double quantity, const QString& pid = S("70")) {
        StoreDuctRecord r = line(place, P, quantity, S("0"), pid);
        r.Pid = pid;
        r.Uprice = money("10");
        r.CostPrice = money("10");
        r.costMoney = money("10").times(quantity);
        r.TotMoney = r.costMoney;
        r.cBatch = S("B1");
        r.BatDate = S("2025-06-30");
        r.BillNO = S("CG-1");
        return WriteStoreDucts(dm, {r}) ? lastStockRowId(dm) : QString();
    }

    // Registering the stock windows here lets menu code 404 open the return in the menu test.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterStockWindows();
    }
    // Each test starts from 4 of P in W1, which is where the 4.000 in the shortage message comes
    // from. The interceptor takes row 0 on a sale prompt's pick page and returns the dialog's own
    // result. On any other page it records the listed lines and rejects, so the stock check's list
    // is captured and its dialog closed.
    void resetRows() override {
        resetTables(dm);
        QVERIFY(resetReturnRows(dm));
        QVERIFY(!stockIn(W1, 4).isEmpty());
        listed.clear();
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            auto* box = qobject_cast<TfrmSalePrompt*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            if (box->currentPage() == TfrmSalePrompt::PickPage) {
                box->takeRow(box->pickGrid(), 0);
                return box->result();
            }
            listed = box->infoLines();
            return int(QDialog::Rejected);
        });
    }

private slots:
    void menuOpensTheReturnAndItSaves() {
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("404")};
        main.ExecMenuByCode(S("404"));
        auto* bill = qobject_cast<TfrmComeInBackBill*>(main.GetComeInBackBill());
        QVERIFY(bill);
        QCOMPARE(bill->windowTitle(), S("进货退货"));
        QCOMPARE(bill->edtNo->text(), S("JT-") + today() + S("-0003"));
        QCOMPARE(bill->pedtDirect->currentText(), S("现金"));
        QCOMPARE(bill->cboxFinFlag->text(), S("退款转入结余款"));
        bill->pedtSupply->setCurrentText(S("供应商S"));

        // The check lists what the warehouse cannot give.
        QVERIFY(bill->AddLine(receiptLine(P, 5, "10")));
        // The line asks for 5 while resetRows stocked only 4 of P in W1, so the check lists one
        // shortage with 4.000 left and -5.000 to issue. The save below is refused on the same
        // shortage and writes no outgoing line.
        bill->command(S("tbCheck"))->trigger();
        QCOMPARE(listed,
                 QStringList{S("Line0: 商品[产品P] 在仓库[主仓库]中只剩:4.000 不够出 -5.000")});
        QVERIFY(!bill->Save());
        QCOMPARE(returnLines(), qint64(0));

        // 3 fits within the 4 in stock, so this check passes.
        tagComeInSub three = receiptLine(P, 3, "10");
        QVERIFY(bill->ChangeLine(0, three));
        prompt->clear();
        bill->command(S("tbCheck"))->trigger();
        QVERIFY(prompt->said(ComeInBackText::CheckPassed));
        // Index -1 leaves the refund account empty, so the save is refused with the empty-account
        // message. Index 0 puts cash back and the save goes through.
        bill->pedtDirect->setCurrentIndex(-1);
        QVERIFY(!bill->Save());
        QVERIFY(prompt->said(S("退款帐户:不能为空!")));
        bill->pedtDirect->setCurrentIndex(0);
        QVERIFY(bill->Save());
        QVERIFY(prompt->said(ComeInBackText::Saved));
        QCOMPARE(returnLines(), qint64(1));
        // The supplier chosen by name is stored as ID 20, and cash as bank 1.
        QCOMPARE(scalar(dm, S("SELECT ClientID FROM tabComeInBack")).toInt(), 20);
        QCOMPARE(scalar(dm, S("SELECT BankID FROM tabComeInBack")).toInt(), 1);
        // 3 at 10 gives a cash row of +30, while the header holds the refund as -30 (see
        // amountAccountAndLineQuestion).
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("30"));

        // With the balance flag set, a resave moves the refund out of TabMoney into a single
        // tabRemain row. The check box and the chosen account keep their values after the save.
        bill->cboxFinFlag->setChecked(true);
        QVERIFY(bill->Save());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabRemain")), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney")), qint64(0));
        QVERIFY(bill->cboxFinFlag->isChecked());
        QCOMPARE(bill->pedtDirect->currentText(), S("现金"));

        main.resize(1280, 800);
        main.show();
        screenshot(main, S("purchase_return_in_main_window"));

        // After audit every listed command is disabled; the name goes to QVERIFY2 so a failure
        // says which command stayed enabled.
        bill->Audit();
        QVERIFY(prompt->said(ComeInBackText::Audited));
        for (const char* name : {"tbOk", "tbCheck", "tbSelComeIn", "tbQryClient", "tbNew"})
            QVERIFY2(!bill->command(S(name))->isEnabled(), name);
        main.CloseAllChild(true);
    }

    // A tabRebate row gives product 10 a price of 8 for client 20, and the price picker lists
    // exactly that one row. Taking 2 of it yields a line of -2 at 8, costing -16, which the save
    // turns into a cash row of 16.
    void specialPricesComeBackAsLinesOnABatch() {
        QVERIFY(dm.ExecSql(S("DELETE FROM tabRebate")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, SellPrice) "
                             "VALUES (1, 3, 10, 20, 8)")));
        RegisterSalesWindows();
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("404")};
        main.ExecMenuByCode(S("404"));
        auto* bill = qobject_cast<TfrmComeInBackBill*>(main.GetComeInBackBill());
        QVERIFY(bill);
        bill->pedtSupply->setCurrentText(S("供应商S"));
        int rows = -1;
        // Replaces the interceptor from resetRows for this test only: it records the picker's row
        // count, ticks row 0 with quantity 2 and confirms.
        ModalRunner::setInterceptor([&rows](QDialog& dialog) {
            auto* picker = qobject_cast<TfrmSelDuctPrice*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            rows = picker->grid()->rowCount();
            picker->toggle(0);
            picker->setQuantity(0, S("2"));
            picker->tbOKClick();
            return picker->result();
        });
        bill->command(S("ToolButton6"))->trigger();
        QCOMPARE(rows, 1);
        QCOMPARE(bill->LineCount(), 1);
        const StoreDuctRecord* line = bill->document().lines.row(0);
        QCOMPARE(line->Snumber, -2.0);
        QCOMPARE(line->Uprice, money("8"));
        QCOMPARE(line->costMoney, money("-16"));
        // A batrefID other than -1 ties the drawn line to a stock batch.
        QVERIFY(line->batrefID != S("-1"));
        QVERIFY(bill->Save());
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("16"));
        main.CloseAllChild(true);
    }

    // Receipt 600 (CG-1) put 5 of P into warehouse 2. The resetRows interceptor picks its row 0,
    // so drawing it gives one line whose order number is CG-1 and whose batch is the received
    // stock row. The bill's warehouse switches to 2. The save then returns all 5, leaving 0 there.
    void drawingAReceiptMovesTheWarehouse() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, "
                             "PlaceID, WinFlag, StrikeFlag) VALUES (600, 'CG-1', ?, 20, 2, 0, 0)"),
                           {QDate::currentDate()}));
        const QString received = stockIn(S("2"), 5, S("600"));
        TfrmComeInBackBill bill;
        bill.show();
        bill.pedtSupply->setCurrentText(S("供应商S"));
        bill.SelectReceipt();
        QCOMPARE(bill.LineCount(), 1);
        QCOMPARE(bill.PlaceID(), S("2"));
        QCOMPARE(bill.lineGrid()->cellText(0, ColOrderNo), S("CG-1"));
        QCOMPARE(bill.document().lines.row(0)->batrefID, received);
        QVERIFY(bill.Save());
        QCOMPARE(scalar(dm, S("SELECT PlaceID FROM tabComeInBack")).toInt(), 2);
        QCOMPARE(stockOf(dm, S("2"), P), 0.0);
    }

    // The saved bill is printed to a PDF and also rendered from its template. The template must
    // use no field unknown to ComeInBackPrintData, and the first page must carry the bill number
    // and the refund account.
    void printsToPdf() {
        TfrmComeInBackBill bill;
        bill.pedtSupply->setCurrentText(S("供应商S"));
        QVERIFY(bill.AddLine(receiptLine(P, 3, "10")));
        QVERIFY(bill.Save());
        QTemporaryDir folder;
        QVERIFY(ComeInBackToPdf(bill, folder.filePath(S("return.pdf"))));
        const std::optional<PrintTemplate> layout =
            TemplatePrint::loadTemplate(TemplatePrint::templatePath(ComeInBackTemplate));
        QVERIFY(layout);
        TemplateRenderer renderer(*layout, ComeInBackPrintData(bill));
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(S(", "))));
        QStringList placed;
        for (const PlacedItem& item : renderer.pages().value(0).items)
            placed << item.text;
        QVERIFY(placed.contains(S("单号: ") + bill.edtNo->text()));
        QVERIFY(placed.contains(S("退款帐户: 现金")));
    }

    // The amount box shows the refund as stored (negative), the refund
    // account counts as a change, and the line question names the product's 规格.
    void amountAccountAndLineQuestion() {
        // A second account, 工行, lets the test switch the refund account away from cash and back.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (2, '工行')")));
        TfrmComeInBackBill bill;
        bill.pedtSupply->setCurrentText(S("供应商S"));
        QVERIFY(bill.AddLine(receiptLine(P, 3, "10")));
        // 3 at 10 shows as -30 both before and after the save, the same value stored in RecNum.
        QCOMPARE(Money::parse(bill.CurreyEdt->text()), std::optional<Money>(money("-30")));
        QVERIFY(bill.Save());
        QCOMPARE(Money::parse(bill.CurreyEdt->text()), std::optional<Money>(money("-30")));
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabComeInBack")), money("-30"));
        QVERIFY(!bill.HasChanged());
        bill.pedtDirect->setCurrentIndex(bill.pedtDirect->findText(S("工行")));
        QVERIFY(bill.HasChanged());
        // Setting the account back to cash clears HasChanged, so the check compares with the saved
        // value, not with whether an edit happened.
        bill.pedtDirect->setCurrentIndex(bill.pedtDirect->findText(S("现金")));
        QVERIFY(!bill.HasChanged());

        prompt->clear();
        // The queued No answers the delete question, so the line stays and the count remains 1.
        prompt->queue(PromptAnswer::No);
        bill.lineGrid()->setCurrentRowIndex(0);
        bill.DeleteFocusedLine();
        // The product is "产品P", its 规格 (size/model) "S10" (as loaded back).
        QVERIFY(prompt->said(S("是否确认删除从仓库 [主仓库] 退货商品 [S10] 的记录?")));
        QCOMPARE(bill.LineCount(), 1);
    }

    void editsTakeNoMoreThanTheColumnHolds() {
        TfrmComeInBackBill bill;
        bill.edtContract->setText(QString(80, QLatin1Char('t')));
        bill.edtRemark->setText(QString(300, QLatin1Char('r')));
        // Contract is cut to 50 characters and remark to 255, whatever length is typed.
        QCOMPARE(bill.edtContract->text().size(), 50);
        QCOMPARE(bill.edtRemark->text().size(), 255);
    }
};

SALES_DB_TEST_MAIN(TestComeInBackBill)
#include "tst_comeinbackbill.moc"
