// The sales return on both backends: drawing a sale, the returnable
// quantities and the account check, the three ways of the refund (cash,
// the client's balance, set off against receivables through the offset
// receipt), audit and withdrawal of the returned quantities, delete, a
// failed write, and the window reached from the menu.

#include "core/documents/DocumentController.h"
#include "core/documents/HeaderKit.h"
#include "core/documents/LineGrid.h"
#include "core/documents/RefundOffset.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/TemplateRenderer.h"
#include "finance/ChargeReceive.h"
#include "finance/FinanceWindows.h"
#include "finance/Receive.h"
#include "masterdata/DBTab.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/StrikeRules.h"
#include "masterdata/un_Strike.h"
#include "sales/SaleBack.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleInput.h"
#include "sales/SalesWindows.h"
#include "support/AccountSetCase.h"
#include "support/FailingTrigger.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace SaleBillFixture;

namespace {

// Tests the sales-return window end to end, on rows that resetRows prepares: 20 of product P
// received into a batch, sale XS-S1 (the SaleNo constant) of 10 at 10 to client 10, and two bank
// accounts holding 1000 and 30. A return is built by drawing the sale through the sale picker,
// setting a line's quantity and choosing where the refund goes, and is then saved. The checks read
// tabSaleBack, the return's stock lines (WinFlag 3), its money rows and tabRemain. A single
// interceptor serves every modal dialog: it picks the first sale, records what the check dialog
// lists, and fills the refund-offset dialog, so the tests assert on the recorded fields after each
// action.
const QString SaleNo = QStringLiteral("XS-S1");

} // namespace

// Each test acts through the window's own commands and then queries the tables. resetRows rebuilds
// the fixture rows and clears every recorded dialog field. tidyUp removes the two window
// registrations the offset tests add, so later tests do not reach them.
class TestSaleBack : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    // ID of the receipt line that holds the received stock. The sale draws on it, and a saved
    // return's line points back to it.
    QString batch;
    // ID of the sold stock line that returns draw from. BackNum on this row holds the quantity
    // that audited returns took back.
    QString soldLine;
    // What the last check dialog listed, its title, and each line's colour, as the interceptor
    // recorded them; they are cleared in resetRows.
    QStringList checkLines;
    QString checkTitle;
    QList<QColor> checkColours;
    // What the refund-offset dialogs were opened with, and the part the test types (empty: a tick).
    QStringList offsetCalls;
    // Typed into the first bill's part column. With 19.9 against a refund of 20, 0.1 remains
    // unmatched and the dialog refuses.
    QString offsetPart;
    // Run in the offset dialog after it listed the bills, before its OK.
    std::function<void()> offsetMeanwhile;

    // Before-and-after counters: return headers, stock lines with WinFlag 3, money rows with
    // WinFlag 3, and every balance row.
    qint64 returns() { return count(dm, S("SELECT COUNT(*) FROM tabSaleBack")); }
    qint64 returnLines() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 3"));
    }
    qint64 moneyRows() { return count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WinFlag = 3")); }
    qint64 balanceRows() { return count(dm, S("SELECT COUNT(*) FROM tabRemain")); }

    // A sale of 10 P at 10 (rebate 1, no tax) to client C, answering its line's ID.
    QString sell(int saleId, const QString& number) {
        // The header and the line are written directly rather than through the sale window, and
        // SaleID doubles as WholeNo. An empty return value signals a failed write, which resetRows
        // checks.
        if (!dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, "
                          "FinFlag, SaleFlag, StrikeFlag, PlaceID, WholeNo) "
                          "VALUES (?, ?, ?, 10, 100, 0, 0, 0, 1, ?)"),
                        {saleId, number, QDate::currentDate(), saleId}))
            return {};
        // A quantity of -10 is stock going out. The price and rebate make the total 10 x 10 = 100,
        // stored as negative as the quantity is.
        StoreDuctRecord r = line(W1, P, -10, S("1"), QString::number(saleId));
        r.Pid = QString::number(saleId);
        r.RecDate = QDate::currentDate().toString(Qt::ISODate);
        r.Remark = S("销售出货");
        r.Uprice = money("10");
        r.Rebate = money("1");
        r.TaxRate = Money();
        r.CostPrice = money("5");
        r.costMoney = money("-50");
        r.TotMoney = money("-100");
        r.BillNO = number;
        r.batrefID = batch;
        if (!WriteStoreDucts(dm, {r}))
            return {};
        // The ID of the new stock row is what a drawn return line later carries as PriorSubID.
        return lastStockRowId(dm);
    }

    // Every return is opened for 客户C, the client the fixture's sale to client 10 appears as.
    std::unique_ptr<TfrmSaleBackBill> openReturn() {
        auto bill = shown<TfrmSaleBackBill>();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        return bill;
    }
    // Picks the first listed sale, and records what any check dialog listed.
    void interceptDialogs() {
        // Stays installed until a test replaces it. The offset dialog is recognised first; any
        // other dialog that is not the sale prompt is rejected.
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            if (auto* offset = qobject_cast<TfrmChargeReceive*>(&dialog)) {
                // Each opening of the offset dialog is recorded as its status text, remark and
                // amount label joined by '|'. The offset test compares this string whole.
                offsetCalls << offset->statusText() + S("|") +
                                   offset->findChild<QLineEdit*>(S("edtRemark"))->text() + S("|") +
                                   offset->findChild<QLabel*>(S("lblMoney"))->text();
                SettlementTree* tree = offset->tree();
                // With no bill listed there is nothing to tick, so the dialog is rejected
                // unchanged.
                if (tree->topLevelItemCount() == 0)
                    return int(QDialog::Rejected);
                // An empty part ticks the whole first bill; otherwise the given part is typed into
                // it.
                if (offsetPart.isEmpty())
                    tree->clickTick(tree->billItem(0));
                else
                    tree->typePart(tree->billItem(0), offsetPart);
                // Runs after the bills were listed and before Save, which is the window in which a
                // second connection can change a bill.
                if (offsetMeanwhile)
                    offsetMeanwhile();
                offset->Save();
                // Passes back whatever result Save left on the dialog.
                return offset->result();
            }
            auto* box = qobject_cast<TfrmSalePrompt*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            // On the pick page the first sale row is taken. Any other page is the check dialog,
            // whose contents are recorded before it is rejected.
            if (box->currentPage() == TfrmSalePrompt::PickPage) {
                box->takeRow(box->pickGrid(), 0);
                return box->result();
            }
            checkTitle = box->title();
            checkLines = box->infoLines();
            checkColours = box->infoLineColours();
            return int(QDialog::Rejected);
        });
    }
    // The return's first row set to a quantity, amounts following.
    void setQuantity(TfrmSaleBackBill& bill, const char* quantity, int row = 0) {
        // Cost and total are recomputed from the new quantity before the line is handed back, so 2
        // at 10 gives a total of 20.
        tagSaleSub l = SaleLineOf(*bill.document().lines.row(row));
        l.Quantity = money(quantity);
        l.CostMoney = SaleLineCost(l);
        l.TotMoney = SaleLineTotal(l);
        QVERIFY(bill.ChangeLine(row, l));
    }
    // Selects the refund account by its name. QComboBox::findText gives -1 for a name that is not
    // listed, which leaves no account chosen.
    void chooseAccount(TfrmSaleBackBill& bill, const QString& name) {
        auto* account = bill.findChild<QComboBox*>(S("pedtDirect"));
        account->setCurrentIndex(account->findText(name));
    }
    // A saved return of `quantity` drawn from the sale, cash refund from 现金.
    std::unique_ptr<TfrmSaleBackBill> savedReturn(const char* quantity) {
        // The result of Save is not checked here, so tests of refused or failed saves can use this
        // helper too.
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, quantity);
        chooseAccount(*bill, S("现金"));
        bill->Save();
        return bill;
    }

    // The rebuild order matters: banks and opening money first, then the receipt, then the sale
    // that draws on it, and finally the emptied receipt tables.
    void resetRows() override {
        resetTables(dm);
        for (const char* table :
             {"tabSaleBack", "TabMoney", "tabRemain", "TabStrike", "TabInvoiceManage", "tabBank"})
            QVERIFY(dm.ExecSql(S("DELETE FROM ") + QString::fromLatin1(table)));
        QVERIFY(dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID = 8")));
        // The counter for return numbers is set to 2, so the first saved return is numbered -0003
        // and moves the counter to 3.
        QVERIFY(dm.ExecSql(S("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (8, 2)")));
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET AccountRec = 0")));
        QVERIFY(dm.ExecSql(
            S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金'), (2, '工商银行')")));
        // Opening money of 1000 in 现金 (bank 1) and 30 in 工商银行 (bank 2), so a refund of 50 is short
        // only on the second account.
        QVERIFY(dm.ExecSql(S("INSERT INTO TabMoney (BankID, SNumber, WinFlag, WholeNo) VALUES "
                             "(1, 1000, 5, 1), (2, 30, 5, 2)")));
        // Receives 20 of P at 5. batch keeps the receipt line's ID.
        batch = receive(dm, P, 20, "5");
        // Sale 500 takes 10 from that batch, so stock stands at 20 - 10 = 10 before any return.
        soldLine = sell(500, SaleNo);
        QVERIFY(!soldLine.isEmpty());
        checkLines.clear();
        checkTitle.clear();
        checkColours.clear();
        offsetCalls.clear();
        offsetPart.clear();
        offsetMeanwhile = nullptr;
        // The receipt tables are emptied as well, so the offset tests count only the receipts they
        // create.
        for (const char* table : {"tabReceive", "tabReceiveSub", "TabDuctReceive"})
            QVERIFY(dm.ExecSql(S("DELETE FROM ") + QString::fromLatin1(table)));
    }
    // Both registrations are made by the offset tests through RegisterFinanceWindows and would
    // otherwise remain for the tests that follow.
    void tidyUp() override {
        WindowRegistry::remove(RefundOffsetReceiptClass);
        WindowRegistry::remove(S("TfrmReceive"));
    }

private slots:
    // Drawing the sale copies its line as a positive return line: quantity 10 and total 100,
    // linked to the sold line by PriorSubID and batrefID, with the sale number shown in grid
    // column 13.
    void drawnSaleAboveWhatWasSoldIsListed() {
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        QCOMPARE(bill->LineCount(), 1);
        const StoreDuctRecord drawn = *bill->document().lines.row(0);
        QCOMPARE(drawn.Snumber, 10.0);
        QCOMPARE(drawn.TotMoney, money("100"));
        QCOMPARE(drawn.PriorSubID, soldLine);
        QCOMPARE(drawn.batrefID, soldLine);
        QCOMPARE(drawn.PriorNo, SaleNo);
        QCOMPARE(bill->lineGrid()->cellText(0, 13), SaleNo);
        // The same sale is not drawn twice.
        bill->SelectSale();
        QCOMPARE(bill->LineCount(), 1);
        // Two lines taking back the same sold line share what it has left.
        setQuantity(*bill, "6");
        tagSaleSub second = SaleLineOf(*bill->document().lines.row(0));
        QVERIFY(bill->AddLine(second));
        chooseAccount(*bill, S("现金"));
        // VerifyReturn(false) runs the check alone. Two lines of 6 from one sold line of 10 leave
        // 10 - 6 = 4 for row 2, which is listed as over that limit.
        QVERIFY(!bill->VerifyReturn(false));
        QCOMPARE(checkLines, QStringList{S("第2行: 销售单") + SaleNo +
                                         S("销售商品[产品P] 只有:4.000 不能退 6.000")});
        bill->DeleteLine(1);

        // 10.5 against 10 sold: the save is refused, the check lists row 1 in red, and no header,
        // line or money row is written.
        setQuantity(*bill, "10.5");
        chooseAccount(*bill, S("现金"));
        QVERIFY(!bill->Save());
        QCOMPARE(checkTitle, SaleBackText::CheckTitle);
        QCOMPARE(checkLines, QStringList{S("第1行: 销售单") + SaleNo +
                                         S("销售商品[产品P] 只有:10.000 不能退 10.500")});
        QCOMPARE(checkColours.value(0), QColor(Qt::red));
        QCOMPARE(returns(), qint64(0));
        QCOMPARE(returnLines(), qint64(0));
        QCOMPARE(moneyRows(), qint64(0));
    }

    // A return of 2 at 10 refunded in cash: 20 paid out, stock back from 10 to 12, and return
    // counter 8 moved to 3.
    void returnWritesLinesAndRefundAndBooksAtAudit() {
        auto bill = savedReturn("2");
        QVERIFY2(prompt->said(SaleBackText::Saved), qPrintable(prompt->texts().join(S(" | "))));
        // The return number is XT-, today's date, and the counter's next value.
        const QString number = S("XT-") + today() + S("-0003");
        QCOMPARE(scalar(dm, S("SELECT SaleBackNo FROM tabSaleBack")).toString(), number);
        QCOMPARE(returnLines(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 3")), money("2"));
        QCOMPARE(scalar(dm, S("SELECT PriorSubID FROM TabStoreDuct WHERE WinFlag = 3")).toString(),
                 soldLine);
        // The goods go back to the batch the sold line drew on.
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabStoreDuct WHERE WinFlag = 3")).toString(),
                 batch);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 3")).toString(),
                 S("销售退货"));
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabSaleBack")), money("20"));
        QCOMPARE(moneyRows(), qint64(1));
        // The cash refund is a money row of -20 on bank 1, with the return number in its remark.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney WHERE WinFlag = 3")), money("-20"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabMoney WHERE WinFlag = 3")).toString(),
                 S("销售退货单[") + number + S("]支出"));
        QCOMPARE(scalar(dm, S("SELECT BankID FROM TabMoney WHERE WinFlag = 3")).toInt(), 1);
        QCOMPARE(stockOf(dm, W1, P), 12.0);
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 8")), qint64(3));
        screenshot(*bill, S("sales_return_saved"));

        // Saving again replaces the refund row.
        bill->findChild<QLineEdit*>(S("edtRemark"))->setText(S("再存"));
        // A second save after a changed remark rewrites instead of adding: one money row and one
        // stock line remain.
        QVERIFY(bill->Save());
        QCOMPARE(moneyRows(), qint64(1));
        QCOMPARE(returnLines(), qint64(1));

        // Audit books the returned 2 on the sold line's BackNum, leaving 10 - 2 = 8 returnable.
        bill->Audit();
        QVERIFY(prompt->said(SaleBackText::Audited));
        QCOMPARE(moneyOf(dm, S("SELECT BackNum FROM TabStoreDuct WHERE ID = ?"),
                         {soldLine.toLongLong()}),
                 money("2"));
        QCOMPARE(bill->ReturnableQuantity(soldLine), 8.0);

        // A second return of 9 is measured against what is left.
        bill->command(S("tbNewSallBill"))->trigger();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        bill->SelectSale();
        setQuantity(*bill, "9");
        chooseAccount(*bill, S("现金"));
        QVERIFY(!bill->Save());
        QCOMPARE(checkLines, QStringList{S("第1行: 销售单") + SaleNo +
                                         S("销售商品[产品P] 只有:8.000 不能退 9.000")});
        QCOMPARE(returns(), qint64(1));

        // Reloaded, the first return shows as audited. Audit on an audited return withdraws it,
        // and BackNum goes back to zero.
        QVERIFY(bill->LoadBillByNo(number));
        QVERIFY(bill->findChild<QCheckBox*>(S("ChkAudit"))->isChecked());
        prompt->clear();
        bill->Audit();
        QVERIFY(prompt->said(SaleBackText::Withdrawn));
        QCOMPARE(moneyOf(dm, S("SELECT BackNum FROM TabStoreDuct WHERE ID = ?"),
                         {soldLine.toLongLong()}),
                 Money());
    }

    // said is the message the check command alone gives, and saveSays what a save refused by the
    // check says. A return of 5 costs 50 against the 30 held by 工商银行. With 11, the quantity line,
    // a blank line and the account line are listed together.
    void accountCheck_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("said");
        // What a save stopped by the check says; empty: the save goes through.
        QTest::addColumn<QString>("saveSays");
        QTest::newRow("account short")
            << S("工商银行") << S("5") << QStringList{S("工商银行余款不够支付此退款单")}
            << QString() << S("工商银行余款不够支付此退款单，退货单没有保存！");
        QTest::newRow("account short and quantity above")
            << S("工商银行") << S("11")
            << QStringList{S("第1行: 销售单") + SaleNo +
                               S("销售商品[产品P] 只有:10.000 不能退 11.000"),
                           QString(), S("工商银行余款不够支付此退款单")}
            << QString()
            << S("退货数量超过销售单可退的数量；工商银行余款不够支付此退款单，退货单没有保存！");
        QTest::newRow("no account") << QString() << S("5") << QStringList()
                                    << S("退款帐户:不能为空!") << S("退款帐户:不能为空!");
        // Cash holds 1000, so 50 passes: the check reports success and the save goes through.
        QTest::newRow("passes") << S("现金") << S("5") << QStringList() << SaleBackText::CheckPassed
                                << QString();
    }
    void accountCheck() {
        QFETCH(QString, account);
        QFETCH(QString, quantity);
        QFETCH(QStringList, listed);
        QFETCH(QString, said);
        QFETCH(QString, saveSays);
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, qPrintable(quantity));
        auto* box = bill->findChild<QComboBox*>(S("pedtDirect"));
        box->setCurrentIndex(box->findText(account));
        // tbVertfiy runs the check without saving; the interceptor records what the check dialog
        // lists.
        bill->command(S("tbVertfiy"))->trigger();
        QCOMPARE(checkLines, listed);
        // When anything is listed, the last line (the account line in these rows) is expected in
        // blue.
        if (!listed.isEmpty())
            QCOMPARE(checkColours.last(), QColor(Qt::blue));
        if (!said.isEmpty())
            QVERIFY2(prompt->said(said), qPrintable(prompt->texts().join(S(" | "))));
        // The check alone stores nothing and says nothing of a save.
        QVERIFY(saveSays.isEmpty() || !prompt->said(saveSays) || saveSays == said);
        prompt->clear();
        // Save succeeds exactly when the row expects no refusal. A refused save keeps the window
        // visible and stores no header.
        QCOMPARE(bill->Save(), saveSays.isEmpty());
        QCOMPARE(returns(), qint64(saveSays.isEmpty() ? 1 : 0));
        if (!saveSays.isEmpty()) {
            QVERIFY2(prompt->said(saveSays), qPrintable(prompt->texts().join(S(" | "))));
            QVERIFY(bill->isVisible());
        }
    }

    // With cboxFinFlag set and no account, 2 x 10 = 20 goes to the client: one tabRemain row of 20
    // with WinFlag 3, AccountRec of 20 on client 10, and no money row. Saving again keeps a single
    // balance row. Switching back to cash removes it, returns AccountRec to 0 and writes one money
    // row.
    void refundIntoBalanceReplacesTheCashRow() {
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "2");
        // No account is asked for: the refund stays with the client.
        bill->findChild<QComboBox*>(S("pedtDirect"))->setCurrentIndex(-1);
        bill->findChild<QCheckBox*>(S("cboxFinFlag"))->setChecked(true);
        QVERIFY(bill->Save());
        QCOMPARE(balanceRows(), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain")), money("20"));
        QCOMPARE(scalar(dm, S("SELECT WinFlag FROM tabRemain")).toInt(), 3);
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")), money("20"));
        QCOMPARE(moneyRows(), qint64(0));
        QVERIFY(bill->Save());
        QCOMPARE(balanceRows(), qint64(1));

        bill->findChild<QCheckBox*>(S("cboxFinFlag"))->setChecked(false);
        chooseAccount(*bill, S("现金"));
        QVERIFY(bill->Save());
        QCOMPARE(balanceRows(), qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")), Money());
        QCOMPARE(moneyRows(), qint64(1));

        // Deleting the return takes its refund with it, whichever way it went.
        bill->findChild<QCheckBox*>(S("cboxFinFlag"))->setChecked(true);
        QVERIFY(bill->Save());
        QCOMPARE(balanceRows(), qint64(1));
        prompt->queue(PromptAnswer::Yes);
        bill->DeleteBill();
        QCOMPARE(returns(), qint64(0));
        QCOMPARE(returnLines(), qint64(0));
        QCOMPARE(moneyRows(), qint64(0));
        QCOMPARE(balanceRows(), qint64(0));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")), Money());
        // After the delete, stock is back at 10 and the window holds a new, unsaved return.
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QVERIFY(bill->document().isNew);
    }

    // Lines carry their totals to 1/10000; the refund the client gets, in
    // cash or into the balance, is that sum to the cent, as shown.
    void refundIsPaidToTheCent_data() {
        QTest::addColumn<bool>("intoBalance");
        QTest::newRow("cash") << false;
        QTest::newRow("balance") << true;
    }
    // Either way, 10 x 1.2345 = 12.345 is stored as 12.35: in the header's RecNum, in the refund,
    // and in the line's TotMoney.
    void refundIsPaidToTheCent() {
        QFETCH(bool, intoBalance);
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "1.2345"); // 12.345
        if (intoBalance) {
            bill->findChild<QComboBox*>(S("pedtDirect"))->setCurrentIndex(-1);
            bill->findChild<QCheckBox*>(S("cboxFinFlag"))->setChecked(true);
        } else {
            chooseAccount(*bill, S("现金"));
        }
        QVERIFY(bill->Save());
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabSaleBack")), money("12.35"));
        if (intoBalance) {
            QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM tabRemain")), money("12.35"));
            QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")),
                     money("12.35"));
        } else {
            QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney WHERE WinFlag = 3")),
                     money("-12.35"));
        }
        // The line holds the cents the refund pays.
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct WHERE WinFlag = 3")),
                 money("12.35"));
    }

    void drawingIntoAStoredReturnReplacesItsLines() {
        // batch is reassigned first, so sale 501 (XS-S2) draws on the second receipt.
        batch = receive(dm, P, 20, "5");
        const QString otherLine = sell(501, S("XS-S2"));
        auto bill = savedReturn("2");
        QCOMPARE(returnLines(), qint64(1));
        // The picker lists both sales; the second is taken this time.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* box = qobject_cast<TfrmSalePrompt*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            // Takes picker row 1, the second sale listed. Drawing it into the stored return
            // replaces the old line.
            box->takeRow(box->pickGrid(), 1);
            return box->result();
        });
        bill->SelectSale();
        QCOMPARE(bill->LineCount(), 1);
        QCOMPARE(bill->document().lines.row(0)->PriorNo, S("XS-S2"));
        QVERIFY(bill->Save());
        QCOMPARE(returnLines(), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT PriorSubID FROM TabStoreDuct WHERE WinFlag = 3")).toString(),
                 otherLine);
        // The replaced line is the full 10 of XS-S2, so the cash refund becomes 10 x 10 = 100,
        // paid out as -100.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 3")), money("10"));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney WHERE WinFlag = 3")), money("-100"));
    }

    // Runs the refund offset against receivables through the main window, in order: refused by
    // quantity, no unsettled sale, parts short of the refund, a failed header insert, and then a
    // stored offset. After that come the linked receipt shown in place of a save, the refused
    // delete of the return, and the receipt delete that frees the return. Each refused step must
    // store neither the return nor a receipt.
    void offsetAgainstReceivables() {
        RegisterSalesWindows();
        RegisterFinanceWindows();
        TfrmMain main;
        main.FormShow();
        // PowerList holds the menu codes the user may use; code 408 opens the return window.
        main.PowerList = {S("408"), S("407")};
        main.ExecMenuByCode(S("408"));
        auto* bill = qobject_cast<TfrmSaleBackBill*>(main.GetSaleBackBill());
        QVERIFY(bill);
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        interceptDialogs();
        bill->SelectSale();
        bill->findChild<QCheckBox*>(S("ChkToRec"))->setChecked(true);
        QVERIFY(!bill->findChild<QCheckBox*>(S("cboxFinFlag"))->isEnabled());
        QCOMPARE(bill->findChild<QComboBox*>(S("pedtDirect"))->currentIndex(), -1);

        // A refused return opens no receipt.
        setQuantity(*bill, "11");
        QVERIFY(!bill->Save());
        QCOMPARE(checkLines.size(), 1);
        QVERIFY(offsetCalls.isEmpty());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceive")), qint64(0));

        // No unsettled sale, nothing to set off against.
        setQuantity(*bill, "2");
        // With every sale marked settled (FinFlag 1) there is nothing to set off against, so the
        // save refuses with NoOpenSales. FinFlag is set back afterwards.
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET FinFlag = 1")));
        prompt->clear();
        QVERIFY(!bill->Save());
        QVERIFY(prompt->said(SaleBackText::NoOpenSales));
        QVERIFY(offsetCalls.isEmpty());
        QCOMPARE(returns(), qint64(0));
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET FinFlag = 0")));

        // Parts short of the refund: said, the dialog stays, nothing stored.
        const QString number = S("XT-") + today() + S("-0003");
        const QString opened = S(" 客户名称：客户C|销售退货单[") + number +
                               S("]退款冲应收|退款金额为:  ") + HeaderKit::amountText(money("20"));
        offsetPart = S("19.9");
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(offsetCalls, QStringList{opened});
        QVERIFY(prompt->said(S("收款金额明细与合计金额不等，请核对！")));
        QCOMPARE(returns(), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceive")), qint64(0));

        // The return's insert fails: no receipt either, every flag as it was.
        offsetPart.clear();
        prompt->clear();
        // A trigger makes the tabSaleBack insert fail after the offset dialog accepted. No receipt
        // may remain, the sales keep FinFlag 0, and Terminal stays -1, the value a return without
        // a receipt carries.
        QVERIFY(TestTriggers::failOn(dm, S("tabSaleBack"), S("INSERT"), true));
        const bool failed = bill->Save();
        QVERIFY(TestTriggers::failOn(dm, S("tabSaleBack"), S("INSERT"), false));
        QVERIFY(!failed);
        QVERIFY(!prompt->said(S("已完成收款. ")));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceive")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceiveSub")), qint64(0));
        // Here count reads MAX(FinFlag), where 0 means no sale was marked settled.
        QCOMPARE(count(dm, S("SELECT MAX(FinFlag) FROM tabSales")), qint64(0));
        QCOMPARE(bill->document().header.Terminal, S("-1"));

        prompt->clear();
        QVERIFY(bill->Save());
        QVERIFY(prompt->said(S("已完成收款. ")));
        QCOMPARE(scalar(dm, S("SELECT StrikeFlag FROM tabSaleBack")).toInt(), 1);
        const QString receiptId = scalar(dm, S("SELECT ID FROM tabReceive")).toString();
        QCOMPARE(scalar(dm, S("SELECT Terminal FROM tabSaleBack")).toString(), receiptId);
        // These count calls read column values, not row counts: the receipt's PayType is 3,
        // TypeFlag 1 and BankID -1.
        QCOMPARE(count(dm, S("SELECT PayType FROM tabReceive")), qint64(3));
        QCOMPARE(count(dm, S("SELECT TypeFlag FROM tabReceive")), qint64(1));
        QCOMPARE(count(dm, S("SELECT BankID FROM tabReceive")), qint64(-1));
        QCOMPARE(moneyOf(dm, S("SELECT ReceiveIt FROM tabReceive")), money("20"));
        QCOMPARE(moneyOf(dm, S("SELECT ReceiveIt FROM tabReceiveSub")), money("20"));
        QVERIFY(scalar(dm, S("SELECT RecNo FROM tabReceive")).toString().startsWith(S("CYS-")));
        // An offset moves no money: neither the return's WholeNo nor the receipt's has a TabMoney
        // row, and no balance row is written.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabMoney WHERE WholeNo IN (SELECT WholeNo FROM "
                             "tabSaleBack UNION SELECT WholeNo FROM tabReceive)")),
                 qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabRemain")), qint64(0));
        QVERIFY(bill->findChild<QCheckBox*>(S("ChkToRec"))->isChecked());

        // The save command now shows the receipt instead of saving.
        QVERIFY(!bill->Save());
        auto* receipt = qobject_cast<TfrmReceive*>(main.GetReceive());
        QVERIFY(receipt);
        QCOMPARE(receipt->document().header.ID, receiptId);
        QCOMPARE(receipt->findChild<QComboBox*>(S("pedtType"))->currentText(), S("销售退货冲应收"));
        // Three offset openings in all: the 19.9 attempt, the failed insert, and the successful
        // save. Opening the receipt opened no offset dialog.
        QCOMPARE(offsetCalls.size(), 3);

        prompt->clear();
        prompt->queue(PromptAnswer::Yes);
        // Deleting the offset return is refused with the Offset message, and the return stays.
        bill->DeleteBill();
        QVERIFY(prompt->said(SaleBackText::Offset));
        QCOMPARE(returns(), qint64(1));
        // Deleting the receipt frees the return.
        prompt->setDefault(PromptAnswer::Yes);
        QVERIFY(receipt->DeleteReceipt());
        QCOMPARE(scalar(dm, S("SELECT Terminal FROM tabSaleBack")).toInt(), -1);
        QCOMPARE(count(dm, S("SELECT MAX(FinFlag) FROM tabSales")), qint64(0));
        prompt->setDefault(PromptAnswer::No);
        main.CloseAllChild(true);
    }

    // A StrikeFlag of 1 alone still loads with ChkToRec ticked. Only a TabStrike row with the
    // return's strike type and number clears the box. Save is then refused with one message, and
    // StrikeFlag stays 1.
    void reversedReturnLoadsWithTheOffsetBoxClear() {
        auto bill = savedReturn("2");
        const QString number = bill->document().header.SaleBackNo;
        QVERIFY(dm.ExecSql(S("UPDATE tabSaleBack SET StrikeFlag = 1")));
        QVERIFY(bill->LoadBillByNo(number));
        QVERIFY(bill->findChild<QCheckBox*>(S("ChkToRec"))->isChecked());
        QVERIFY(dm.ExecSql(S("INSERT INTO TabStrike (BillType, BillNo, WholeNo) VALUES (?, ?, 9)"),
                           {SaleBackText::StrikeType, number}));
        QVERIFY(bill->LoadBillByNo(number));
        QVERIFY(!bill->findChild<QCheckBox*>(S("ChkToRec"))->isChecked());
        // It is not saved again, and stays reversed.
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("此记录已经红字反冲！")});
        QCOMPARE(scalar(dm, S("SELECT StrikeFlag FROM tabSaleBack")).toInt(), 1);
    }

    // A reversed return is not saved again, whether its window loads it
    // after the reversal or still shows it from before another clerk
    // reversed it: the save would pay its refund out again.
    void reversedReturnIsNotSavedAgain_data() {
        QTest::addColumn<bool>("loadedAfter");
        QTest::addColumn<bool>("balance"); // the refund into the client's balance, else cash
        QTest::newRow("loaded after its reversal, cash") << true << false;
        QTest::newRow("window open before it, cash") << false << false;
        QTest::newRow("window open before it, into the balance") << false << true;
    }
    void reversedReturnIsNotSavedAgain() {
        QFETCH(bool, loadedAfter);
        QFETCH(bool, balance);
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "2");
        if (balance)
            bill->findChild<QCheckBox*>(S("cboxFinFlag"))->setChecked(true);
        else
            chooseAccount(*bill, S("现金"));
        QVERIFY(bill->Save());
        const QString number = bill->document().header.SaleBackNo;
        QCOMPARE(moneyRows() + balanceRows(), qint64(1));
        {
            // A second connection, closed at the end of the block, reverses the return with code
            // 103, the same code the journal test opens with OpenDBTab. The reversal removes the
            // refund row, whichever way the refund went.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY(StrikeRules::DoStrike(
                other, 103, {number, QDate::currentDate().toString(Qt::ISODate), S("-1"), {}}));
        }
        QCOMPARE(moneyRows() + balanceRows(), qint64(0));
        // Only the first row reloads the return. The other rows save from the window's copy made
        // before the reversal.
        if (loadedAfter)
            QVERIFY(bill->LoadBillByNo(number));
        bill->findChild<QLineEdit*>(S("edtRemark"))->setText(S("再存一次"));
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->texts(), QStringList{S("此记录已经红字反冲！")});
        QCOMPARE(moneyRows() + balanceRows(), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleBack WHERE Remark = ?"), {S("再存一次")}),
                 qint64(0));
        // Every return line stays struck, so the refused save rewrote no lines.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 3 AND "
                             "COALESCE(StrikeFlag, 0) = 0")),
                 qint64(0));
    }

    // The reversal from the sales return journal, as a clerk reaches it: the
    // document's own right, the list window's checks, the dialog. A return
    // audited or not is reversed as other documents are: its lines struck,
    // the goods and the quantity it took back from the sold line given back
    // (an audited return's), its refund's money or balance row gone; the row
    // turns red and a second reversal is refused.
    void reversedFromTheReturnJournal_data() {
        QTest::addColumn<bool>("audited");
        QTest::addColumn<bool>("balance"); // the refund into the client's balance, else cash
        QTest::newRow("audited, cash") << true << false;
        QTest::newRow("audited, into the balance") << true << true;
        QTest::newRow("never audited") << false << false;
    }
    // After the sale is audited, a return of 4 is saved (and audited when asked), the window is
    // dropped, and the journal with code 103 reverses it through the strike dialog. The checks
    // compare each quantity before and after: BackNum, stock, free batch quantity, refund rows,
    // balance and AccountRec.
    void reversedFromTheReturnJournal() {
        QFETCH(bool, audited);
        QFETCH(bool, balance);
        // The sale audited: its 10 booked on the batch of 20.
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET AuditFlag = 1")));
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 10 WHERE ID = ?"),
                           {batch.toLongLong()}));
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "4");
        if (balance)
            bill->findChild<QCheckBox*>(S("cboxFinFlag"))->setChecked(true);
        else
            chooseAccount(*bill, S("现金"));
        QVERIFY(bill->Save());
        if (audited) {
            bill->Audit();
            QVERIFY(prompt->said(SaleBackText::Audited));
        }
        const QString number = bill->document().header.SaleBackNo;
        bill.reset();
        auto backNum = [this] {
            return moneyOf(dm, S("SELECT BackNum FROM TabStoreDuct WHERE ID = ?"),
                           {soldLine.toLongLong()});
        };
        auto clientBalance = [this] {
            return moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE "
                                 "ClientID = 10"));
        };
        // An audited return of 4 books BackNum 4; an unaudited one books nothing.
        QCOMPARE(backNum(), audited ? money("4") : Money());
        // Stock is 20 received - 10 sold + 4 returned = 14 in either case.
        QCOMPARE(stockOf(dm, W1, P), 14.0);
        // The batch has 20 - 10 booked = 10 free. An audited return gives its 4 back to make 14;
        // an unaudited one leaves 10.
        QCOMPARE(freeOf(dm, batch), audited ? 14.0 : 10.0);
        QCOMPARE(moneyRows() + balanceRows(), qint64(1));
        // Refunded into the balance, 4 x 10 = 40 stands on client 10 both in tabRemain and in
        // AccountRec.
        QCOMPARE(clientBalance(), balance ? money("40") : Money());
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")),
                 balance ? money("40") : Money());

        QVERIFY(SeedDataFolder(AppFolder()));
        QVERIFY(LoadDisplayFormats());
        RegisterMasterdataWindows();
        TfrmMain main;
        main.FormShow();
        auto* journal = qobject_cast<TfrmDBTab*>(main.OpenDBTab(103));
        QVERIFY(journal);
        QVERIFY(journal->button(S("tbStrike"))->isVisibleTo(journal));
        const FooterGrid* grid = journal->mainGrid();
        // The number column is found by its header caption and the row by the return number, so
        // neither column order nor row order matters.
        int numberColumn = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == S("销售退货单号"))
                numberColumn = c;
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, numberColumn).data().toString() == number)
                row = r;
        QVERIFY(row >= 0);
        const QModelIndex at = grid->model()->index(row, numberColumn);
        journal->mainGrid()->setCurrentIndex(at);
        QCOMPARE(journal->GetRowBillNo(), number);

        // Without the return's own right.
        main.PowerList = {};
        prompt->clear();
        journal->tbStrikeClick();
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));

        // Right 408 alone lets the reversal proceed. The interceptor records the strike dialog's
        // title and presses its OK.
        main.PowerList = {S("408")};
        QVERIFY(dm.ExecSql(S("DELETE FROM tabMan WHERE ManID = 'm9'")));
        QVERIFY(dm.ExecSql(
            S("INSERT INTO tabMan (ManID, OrgID, ManName, TypeID) VALUES ('m9', '0', '张三', 1)")));
        QString title;
        ModalRunner::setInterceptor([&title](QDialog& dialog) {
            auto* strike = qobject_cast<Tfm_Strike*>(&dialog);
            if (!strike)
                return int(QDialog::Rejected);
            title = strike->windowTitle();
            strike->btnOK->click();
            return strike->result();
        });
        journal->tbStrikeClick();
        QCOMPARE(title, S("销售退货红字反冲"));
        QCOMPARE(prompt->lastText(), S("是否要红字反冲！"));
        // Exactly one TabStrike row carries the strike type and number, every return line is
        // struck, and all the quantities return to their values before the return.
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM TabStrike WHERE BillType = '销售退货红字反冲' "
                         "AND BillNo = ?"),
                       {number}),
                 qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 3 AND "
                             "COALESCE(StrikeFlag, 0) = 0")),
                 qint64(0));
        QCOMPARE(backNum(), Money());
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QCOMPARE(freeOf(dm, batch), 10.0);
        QCOMPARE(moneyRows() + balanceRows(), qint64(0));
        QCOMPARE(clientBalance(), Money());
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = 10")), Money());
        QCOMPARE(journal->GetRowBillNo(), number);
        const QModelIndex current = grid->currentIndex();
        // The reversed row is drawn in pure red in the journal.
        QCOMPARE(grid->model()
                     ->index(current.row(), numberColumn)
                     .data(Qt::ForegroundRole)
                     .value<QColor>(),
                 QColor(255, 0, 0));

        // Twice: refused before the dialog opens.
        title.clear();
        // A second reversal is refused before the dialog opens, leaving one TabStrike row and the
        // stock unchanged.
        journal->tbStrikeClick();
        QCOMPARE(prompt->lastText(), S("此记录已经红字反冲！"));
        QVERIFY(title.isEmpty());
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabStrike")), qint64(1));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        main.CloseAllChild(true);
    }

    // A refund offset that its bill refuses at the save (given money or
    // reversed since the offset dialog listed it) says the bill's own
    // refusal, and neither the return nor the receipt is stored.
    void refusedOffsetSaysWhy_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("paid meanwhile")
            << S("INSERT INTO tabReceiveSub (RecID, SaleID, ReceiveIt) VALUES (77, 500, 90)")
            << S("单据 XS-S1 的收款超过了其金额！");
        QTest::newRow("reversed meanwhile")
            << S("UPDATE tabSales SET StrikeFlag = 1") << S("单据 XS-S1 已红字反冲，不能收款！");
    }
    // The meanwhile step runs on a second connection after the offset dialog listed sale 500 and
    // before its save. 90 already received plus the 20 offset exceeds the sale's 100, and a struck
    // sale cannot be received at all. Either way, the refusal is the only message and nothing is
    // stored.
    void refusedOffsetSaysWhy() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        RegisterFinanceWindows();
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "2");
        bill->findChild<QCheckBox*>(S("ChkToRec"))->setChecked(true);
        offsetMeanwhile = [this, meanwhile] {
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY(other.ExecSql(meanwhile));
        };
        prompt->clear();
        QVERIFY(!bill->Save());
        QCOMPARE(offsetCalls.size(), 1);
        QCOMPARE(prompt->texts(), QStringList{refusal});
        QCOMPARE(returns(), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabReceive")), qint64(0));
        // Terminal stays -1, so the return is not linked to any receipt.
        QCOMPARE(bill->document().header.Terminal, S("-1"));
    }

    // A trigger refuses every stock insert with WinFlag 3, the return's lines, written in each
    // backend's own syntax. The save must leave no header, line, money row or stock change, and
    // the window stays on a new return.
    void failedWriteLeavesNothing() {
        const bool pg = TestDatabase::backendUnderTest() == Backend::PostgreSQL;
        if (pg) {
            QVERIFY(dm.ExecSql(S("CREATE OR REPLACE FUNCTION fail_return() RETURNS trigger AS $$ "
                                 "BEGIN IF NEW.WinFlag = 3 THEN RAISE EXCEPTION 'forced'; END IF; "
                                 "RETURN NEW; END $$ LANGUAGE plpgsql")));
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER fail_return BEFORE INSERT ON TabStoreDuct FOR "
                                 "EACH ROW EXECUTE FUNCTION fail_return()")));
        } else {
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER fail_return BEFORE INSERT ON TabStoreDuct WHEN "
                                 "NEW.WinFlag = 3 BEGIN SELECT RAISE(ABORT, 'forced'); END")));
        }
        auto bill = savedReturn("2");
        // Dropped right after the failed save so the retry can succeed; the DROP syntax differs by
        // backend.
        QVERIFY(dm.ExecSql(pg ? S("DROP TRIGGER fail_return ON TabStoreDuct")
                              : S("DROP TRIGGER fail_return")));
        QVERIFY(prompt->said(SaleBackText::Failed));
        QCOMPARE(returns(), qint64(0));
        QCOMPARE(returnLines(), qint64(0));
        QCOMPARE(moneyRows(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QVERIFY(bill->document().isNew);
        prompt->clear();
        QVERIFY(bill->Save());
        QCOMPARE(returns(), qint64(1));
        QCOMPARE(moneyRows(), qint64(1));
    }

    // A second connection stores a return with the number the window shows, before the window
    // saves. The save is refused with Duplicate and writes no lines or refund, so the other return
    // remains the only one.
    void numberSavedByAnotherUserIsRefused() {
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "2");
        chooseAccount(*bill, S("现金"));
        const QString number = bill->findChild<QLineEdit*>(S("edtNo"))->text();
        TdmPublic other;
        QVERIFY(other.acnDB.open(db.params()));
        QVERIFY(other.ExecSql(S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo) VALUES (901, ?)"),
                              {number}));
        other.CloseMain();
        QVERIFY(!bill->Save());
        QVERIFY(prompt->said(SaleBackText::Duplicate));
        QCOMPARE(returns(), qint64(1));
        QCOMPARE(returnLines(), qint64(0));
        QCOMPARE(moneyRows(), qint64(0));
    }

    // Quotes, SQL comment markers, LIKE wildcards, backslashes, Chinese text and a 255-character
    // remark must all be stored and read back unchanged.
    void hostileTextIsStoredVerbatim_data() {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("remark");
        QTest::newRow("quotes and comment") << S("O'Brien \"x\" -- 1") << S("a'; DROP TABLE x; --");
        QTest::newRow("percent and backslash") << S("100% \\n \\") << S("_%\\'");
        QTest::newRow("chinese") << S("票号（甲）") << S("退货原因：破损");
        QTest::newRow("255 characters") << S("T-1") << QString(255, QLatin1Char('x'));
    }
    void hostileTextIsStoredVerbatim() {
        QFETCH(QString, ticket);
        QFETCH(QString, remark);
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "1");
        chooseAccount(*bill, S("现金"));
        bill->findChild<QLineEdit*>(S("edtContractNo"))->setText(ticket);
        bill->findChild<QLineEdit*>(S("edtRemark"))->setText(remark);
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT ContractNo FROM tabSaleBack")).toString(), ticket);
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabSaleBack")).toString(), remark);
        auto* edit = bill->findChild<QLineEdit*>(S("edtRemark"));
        // The edit fields cap what they accept: the remark at 255 characters and the contract
        // number at 50.
        edit->setText(QString(300, QLatin1Char('r')));
        QCOMPARE(edit->text().size(), 255);
        auto* ticketEdit = bill->findChild<QLineEdit*>(S("edtContractNo"));
        ticketEdit->setText(QString(80, QLatin1Char('t')));
        QCOMPARE(ticketEdit->text().size(), 50);
    }

    // Closing with unsaved changes asks SaveQuestion with No as the default. Yes keeps the window
    // open and stores nothing; No lets it close.
    void saveQuestionStopsOnYesWithoutSaving() {
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        chooseAccount(*bill, S("现金"));
        QVERIFY(bill->HasChanged());
        prompt->queue(PromptAnswer::Yes);
        QVERIFY(!bill->FormCloseQuery());
        QVERIFY(prompt->said(SaleBackText::SaveQuestion));
        QVERIFY(prompt->requests().last().defaultNo);
        QCOMPARE(returns(), qint64(0));
        QCOMPARE(bill->LineCount(), 1);
        prompt->queue(PromptAnswer::No);
        QVERIFY(bill->FormCloseQuery());
    }

    // After audit, every listed editing command is disabled. Triggering the disabled tbCancel
    // shows no message and keeps the return.
    void auditedReturnRefusesItsEditingCommands() {
        auto bill = savedReturn("2");
        bill->Audit();
        for (const char* name : {"tbOk", "tbRetry", "tbCancel", "tbVertfiy", "tbSelOrder",
                                 "tbQryClient", "tbNew", "tbUpdate", "tbDelete", "tbToRec"})
            QVERIFY2(!bill->command(S(name))->isEnabled(), name);
        prompt->clear();
        bill->command(S("tbCancel"))->trigger();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(returns(), qint64(1));
    }

    void lineCommandsUseTheReturnEditor() {
        auto bill = openReturn();
        interceptDialogs();
        bill->SelectSale();
        int mode = -1;
        QString title;
        int row = -2;
        // Records the editor's mode, title and row, then rejects it so no line changes.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmSaleInput*>(&dialog)) {
                mode = editor->mode();
                title = editor->windowTitle();
                row = editor->row();
            }
            return int(QDialog::Rejected);
        });
        bill->lineGrid()->setCurrentRowIndex(0);
        bill->command(S("tbUpdate"))->trigger();
        QCOMPARE(mode, 2);
        QCOMPARE(title, S("销售退货记录编辑"));
        QCOMPARE(row, 0);
        // A line the editor hands over keeps its positive amounts and its sold line.
        tagSaleSub l = SaleLineOf(*bill->document().lines.row(0));
        // A line handed back by the editor names its sale only in SourceBillNo. AddLine is
        // expected to set PriorNo from it and keep the positive quantity of 10 and the link to the
        // sold line.
        l.PriorNo.clear();
        l.SourceBillNo = SaleNo;
        QVERIFY(bill->AddLine(l));
        QCOMPARE(bill->document().lines.row(1)->Snumber, 10.0);
        QCOMPARE(bill->document().lines.row(1)->PriorNo, SaleNo);
        QCOMPARE(bill->document().lines.row(1)->PriorSubID, soldLine);
        // Without a warehouse nothing is taken.
        bill->findChild<QComboBox*>(S("dxpedtPlace"))->setCurrentIndex(-1);
        QVERIFY(!bill->AddLine(l));
        QVERIFY(prompt->said(SaleBackText::NoPlaceForLine));
        QVERIFY(!bill->ChangeLine(0, l));
        QVERIFY(prompt->said(SaleBackText::NoPlace));
        mode = -1;
        bill->command(S("tbNew"))->trigger();
        QCOMPARE(mode, -1);
        // tbDelete asks first; Yes removes row 1, the line just added.
        prompt->queue(PromptAnswer::Yes);
        bill->lineGrid()->setCurrentRowIndex(1);
        bill->command(S("tbDelete"))->trigger();
        QCOMPARE(bill->LineCount(), 1);
    }

    // Return B is struck (StrikeFlag 1) and is still reached. Going back from a new return gives
    // C, B, A; a step before A fails, leaves A shown and disables tbPrior.
    void pagingReachesEveryReturn() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, StrikeFlag, "
                             "PlaceID, ClientID) VALUES (101, 'A', 0, 1, 10), (102, 'B', 1, 1, "
                             "10), (103, 'C', 0, 1, 10)")));
        auto bill = openReturn();
        QVERIFY(bill->ShowPriorNext(-1));
        QCOMPARE(bill->document().header.SaleBackNo, S("C"));
        QVERIFY(bill->ShowPriorNext(-1));
        QCOMPARE(bill->document().header.SaleBackNo, S("B"));
        QVERIFY(bill->ShowPriorNext(-1));
        QVERIFY(!bill->ShowPriorNext(-1));
        QCOMPARE(bill->document().header.SaleBackNo, S("A"));
        QVERIFY(!bill->command(S("tbPrior"))->isEnabled());
        QVERIFY(bill->ShowPriorNext(1));
        QCOMPARE(bill->document().header.SaleBackNo, S("B"));
        // A new return pages back from the newest saved one, not from the one shown before.
        bill->command(S("tbNewSallBill"))->trigger();
        QVERIFY(bill->ShowPriorNext(-1));
        QCOMPARE(bill->document().header.SaleBackNo, S("C"));
    }

    void menuOpensTheReturnAndItPrints() {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterSalesWindows();
        TfrmMain main;
        main.FormShow();
        // 408 opens the return window; 406 is granted as well.
        main.PowerList = {S("408"), S("406")};
        main.ExecMenuByCode(S("408"));
        auto* bill = qobject_cast<TfrmSaleBackBill*>(main.GetSaleBackBill());
        QVERIFY(bill);
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        interceptDialogs();
        bill->SelectSale();
        setQuantity(*bill, "2");
        chooseAccount(*bill, S("现金"));
        QVERIFY(bill->Save());
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("sales_return_in_main_window"));

        // The sale-number cell opens the sale.
        bill->lineGrid()->setCurrentRowIndex(0);
        // Opens the sale named in the current line in the sale window, found there by its number.
        bill->OpenSaleOfLine();
        auto* sale = main.GetSaleBill();
        QVERIFY(sale);
        QCOMPARE(sale->findChild<QLineEdit*>(S("edtNo"))->text(), SaleNo);

        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("return.pdf"));
        // Writes the return to a PDF, then renders the same template to check that every field is
        // supplied and that the first page shows the return number and the sale number.
        QVERIFY(bill->printToPdf(pdf));
        const std::optional<PrintTemplate> layout =
            TemplatePrint::loadTemplate(TemplatePrint::templatePath(SaleBackTemplate));
        QVERIFY(layout);
        TemplateRenderer renderer(*layout, bill->printData());
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(S(", "))));
        QStringList placed;
        for (const PlacedItem& item : renderer.pages().value(0).items)
            placed << item.text;
        QVERIFY(placed.contains(S("单号: ") + bill->document().header.SaleBackNo));
        QVERIFY(placed.contains(SaleNo));
        main.CloseAllChild(true);
    }
};

// Test entry point. Because the class declares Q_OBJECT inside a .cpp file, the moc output
// included after it is needed.
SALES_DB_TEST_MAIN(TestSaleBack)
#include "tst_saleback.moc"
