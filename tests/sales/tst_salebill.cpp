// The sales bill on both backends: what a save writes, what it refuses, a
// failed write in the middle of a bill, audit and withdrawal, delete guards,
// and the window's commands on real widgets.

#include "core/documents/DocumentController.h"
#include "core/documents/LineGrid.h"
#include "core/ledger/DocumentCounters.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/PagedOutput.h"
#include "core/widgets/TemplateRenderer.h"
#include "finance/Receive.h"
#include "sales/CurSaleBill.h"
#include "sales/OutOrderBill.h"
#include "sales/Rebate.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleBillRules.h"
#include "sales/SalesWindows.h"
#include "support/AccountSetCase.h"
#include "support/ClerkScreen.h"
#include "support/RecordingPrompt.h"
#include "support/RecordingWindow.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

using namespace SaleBillFixture;

namespace {

using Recorder = RecordingWindow;

// Stands in for the record editor: adds a client when accepted.
class ClientEditor : public QDialog {
    Q_OBJECT
public:
    explicit ClientEditor(QWidget* parent = nullptr) : QDialog(parent) {}
    // Each invokable method appends its name and mode to the shared Recorder::calls list, so a
    // test can check which calls the bill made through Qt's meta-object system, and in what order;
    // laterWindowsCheckTheirRights expects mode 7 for all three.
    Q_INVOKABLE void SetMode(int mode) { Recorder::calls << S("SetMode %1").arg(mode); }
    Q_INVOKABLE void FillPickLists(int mode) { Recorder::calls << S("FillPickLists %1").arg(mode); }
    Q_INVOKABLE void ClearPage(int mode) { Recorder::calls << S("ClearPage %1").arg(mode); }
};

} // namespace

// Every test starts from the rows that resetRows lays down. Each test opens its own bill window
// and reads the results back through dm, the connection the bill writes on.
class TestSaleBill : public AccountSetCase {
    Q_OBJECT
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }
    // Holds the TabStoreDuct ID of the receipt line that resetRows writes. Sale lines draw on it,
    // and the batch shortage case updates that row by this ID.
    QString batch;

    // The unique_ptr owns the window, so each test's bill is destroyed when the test returns, even
    // after a failed check.
    std::unique_ptr<TfrmSaleBill> openBill() { return shown<TfrmSaleBill>(); }
    // Counts every tabSales row, including rows that tests insert directly. Refusal tests
    // therefore compare against a count taken after their own inserts.
    qint64 saleRows() { return count(dm, S("SELECT COUNT(*) FROM tabSales")); }
    // Only WinFlag 1 rows count as sold lines. The resetRows receipt is not one of them, since a
    // refused save must leave this at 0. The WinFlag 3 return rows that tests insert are not
    // counted either.
    qint64 stockLines() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 1"));
    }
    // Installs or removes a trigger that aborts the insert of a WinFlag 1 row once 29 such rows
    // already exist. With 50 lines of one bill, rows 1 to 29 are written and row 30 fails.
    void setTrigger(bool on) {
        // PostgreSQL needs a plpgsql function plus a trigger naming its table, while SQLite takes
        // the condition in a WHEN clause. Both drop and create must follow the backend.
        const bool pg = TestDatabase::backendUnderTest() == Backend::PostgreSQL;
        if (!on) {
            QVERIFY(dm.ExecSql(pg ? S("DROP TRIGGER IF EXISTS fail_thirtieth ON TabStoreDuct")
                                  : S("DROP TRIGGER IF EXISTS fail_thirtieth")));
            return;
        }
        // The thirtieth sold line of a bill cannot be written.
        if (pg) {
            // CREATE OR REPLACE lets the function survive between tests. Only the trigger is
            // dropped when the trigger is turned off.
            QVERIFY(dm.ExecSql(S(
                "CREATE OR REPLACE FUNCTION fail_thirtieth() RETURNS trigger AS $$ BEGIN "
                "IF NEW.WinFlag = 1 AND (SELECT COUNT(*) FROM TabStoreDuct WHERE WinFlag = 1) >= "
                "29 THEN RAISE EXCEPTION 'forced'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER fail_thirtieth BEFORE INSERT ON TabStoreDuct "
                                 "FOR EACH ROW EXECUTE FUNCTION fail_thirtieth()")));
        } else {
            // RAISE(ABORT) fails the single INSERT, so the save's own error handling decides what
            // happens to the rows already written.
            QVERIFY(dm.ExecSql(S("CREATE TRIGGER fail_thirtieth BEFORE INSERT ON TabStoreDuct "
                                 "WHEN NEW.WinFlag = 1 AND (SELECT COUNT(*) FROM TabStoreDuct "
                                 "WHERE WinFlag = 1) >= 29 BEGIN SELECT RAISE(ABORT, 'forced'); "
                                 "END")));
        }
    }

    // Empties the tables and receives 10 units of P at unit cost 5 into a fresh batch. Four sold
    // units therefore cost 4 × 5 = 20, as savedBillWritesHeaderLinesAndStock checks.
    void resetRows() override {
        resetTables(dm);
        batch = receive(dm, P, 10, "5");
        // A failed receipt would leave every later test without stock, so an empty batch ID stops
        // the test here.
        QVERIFY(!batch.isEmpty());
    }

private slots:
    // At 1280 px every command of the bar shows, none behind its overflow
    // button; the client panel stays inside the header's border.
    void everyCommandShowsAt1280() {
        // Shows one document window at 1280×1024 and lists any command pushed off the tool bar. It
        // then checks that the client panel lies inside the header area, with both rectangles
        // mapped into the window's coordinates.
        const auto check = [](DocumentWindow& window, QWidget* panel) {
            window.resize(1280, 1024);
            window.show();
            // Layout and tool-bar overflow are computed only once pending events run, so measuring
            // before this would see stale geometry.
            QCoreApplication::processEvents();
            screenshot(window, S("at1280_") + window.objectName());
            const QStringList off = ClerkScreen::commandsOffBar(*window.toolBar());
            QVERIFY2(off.isEmpty(), qPrintable(window.windowTitle() + S(": ") + off.join(S(", "))));
            QVERIFY(!window.statusText().isEmpty());
            // Mapping both widgets' origins to the same window makes the containment test
            // independent of how deeply each one is nested.
            const QRect header(window.headerArea()->mapTo(&window, QPoint(0, 0)),
                               window.headerArea()->size());
            const QRect shown(panel->mapTo(&window, QPoint(0, 0)), panel->size());
            QVERIFY2(header.contains(shown),
                     qPrintable(window.windowTitle() + QStringLiteral(" %1,%2 %3x%4 in %5,%6 %7x%8")
                                                           .arg(shown.x())
                                                           .arg(shown.y())
                                                           .arg(shown.width())
                                                           .arg(shown.height())
                                                           .arg(header.x())
                                                           .arg(header.y())
                                                           .arg(header.width())
                                                           .arg(header.height())));
        };
        // The sale bill, the cash sale bill and the order bill share the layout, and each has a
        // panel named PanelShowRemain.
        TfrmSaleBill bill;
        check(bill, bill.findChild<QWidget*>(S("PanelShowRemain")));
        TfrmCurSaleBill cash;
        check(cash, cash.findChild<QWidget*>(S("PanelShowRemain")));
        TfrmOutOrderBill order;
        check(order, order.findChild<QWidget*>(S("PanelShowRemain")));
    }

    void savedBillWritesHeaderLinesAndStock() {
        auto bill = openBill();
        // Counter row 6 of TabAuthor is the sale bill counter. After resetRows a new bill proposes
        // number 0003 of today.
        QCOMPARE(bill->findChild<QLineEdit*>(S("edtNo"))->text(), S("XS-") + today() + S("-0003"));
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(bill->AddLine(saleLine(batch, "4")));
        QVERIFY(bill->Save());
        QVERIFY(prompt->said(SaleBillText::Saved));
        screenshot(*bill, S("sale_bill_saved"));

        // After the save, counter row 6 holds 3, the number just used for XS-…-0003.
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 6")), qint64(3));
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabSales")), money("42.12"));
        // The header stores BillNo as -1 and the chosen client's ID C. The total of 4 units is
        // 42.12.
        QCOMPARE(scalar(dm, S("SELECT BillNo FROM tabSales")).toString(), S("-1"));
        QCOMPARE(scalar(dm, S("SELECT ClientID FROM tabSales")).toString(), C);
        QCOMPARE(scalar(dm, S("SELECT SaleNO FROM tabSales")).toString(),
                 S("XS-") + today() + S("-0003"));
        QCOMPARE(stockLines(), qint64(1));
        // A sold line is stored with negative figures: quantity -4, cost -20 (4 × 5) and total
        // -42.12. Its remark is the fixed text 销售出货 and it points back to the batch.
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 1")), money("-4"));
        QCOMPARE(moneyOf(dm, S("SELECT CostMoney FROM TabStoreDuct WHERE WinFlag = 1")),
                 money("-20"));
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct WHERE WinFlag = 1")),
                 money("-42.12"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM TabStoreDuct WHERE WinFlag = 1")).toString(),
                 S("销售出货"));
        QCOMPARE(scalar(dm, S("SELECT batrefID FROM TabStoreDuct WHERE WinFlag = 1")).toString(),
                 batch);
        // Saving alone moves warehouse stock from 10 to 6, but the batch's free quantity stays 10
        // until the bill is audited.
        QCOMPARE(stockOf(dm, W1, P), 6.0);
        QCOMPARE(freeOf(dm, batch), 10.0);
        QVERIFY(!bill->document().isNew);

        // Auditing takes the 4 units off the batch (10 → 6). A second Audit call withdraws the
        // audit and gives them back (6 → 10).
        bill->Audit();
        QVERIFY(prompt->said(SaleBillText::Audited));
        QCOMPARE(freeOf(dm, batch), 6.0);
        QCOMPARE(scalar(dm, S("SELECT AuditMan FROM tabSales")).toString(), S("admin"));
        bill->Audit();
        QVERIFY(prompt->said(SaleBillText::Withdrawn));
        QCOMPARE(freeOf(dm, batch), 10.0);
    }

    // A line's figures come back from the stock ledger and the bill as they
    // were on both backends, up to 15 significant digits, also past 2^53
    // units where SQLite keeps a double. The line's total keeps whole cents.
    void lineFiguresComeBackExact_data() {
        // Each row is named by its own figure, so a failure report shows the price that lost
        // digits.
        QTest::addColumn<QString>("price");
        for (const char* figure : {"574890558051.93", "999999999999.99", "900719925474.099",
                                   "99999999999.9999", "0.01"})
            QTest::newRow(figure) << S(figure);
    }
    void lineFiguresComeBackExact() {
        QFETCH(QString, price);
        // A quantity of 1 with Rebate 1 and an empty TaxRate makes the test expect the line total
        // to equal the price rounded to cents. For example, 99999999999.9999 becomes
        // 100000000000.00.
        tagSaleSub line = saleLine(batch, "1");
        line.Uprice = *Money::parse(price);
        line.Rebate = money("1");
        line.TaxRate = Money();
        line.TotMoney = SaleLineTotal(line);
        const Money total = line.Uprice.rounded(2);
        // Checks the total before any save, so a failure here points at SaleLineTotal rather than
        // at the database.
        QCOMPARE(line.TotMoney, total);
        auto bill = openBill();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(bill->AddLine(line));
        // On a refused save the prompt texts are printed, which tells a rejected line apart from a
        // lost digit.
        QVERIFY2(bill->Save(), qPrintable(prompt->texts().join(S("; "))));
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabSales")), total);
        // The header receipt holds the rounded total, and the stock line holds its negative. The
        // unit price comes back unrounded, with all its stored digits.
        QCOMPARE(moneyOf(dm, S("SELECT TotMoney FROM TabStoreDuct WHERE WinFlag = 1")), -total);
        QCOMPARE(moneyOf(dm, S("SELECT Uprice FROM TabStoreDuct WHERE WinFlag = 1")), line.Uprice);
    }

    void refusedSavesWriteNothing_data() {
        // Each row pairs a refusal key with the text the test looks for. For the batch case that
        // text is a fragment of the sale prompt's info lines, not a message box.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no lines") << "no lines" << SaleBillText::NoLines;
        QTest::newRow("no number") << "no number" << SaleBillText::NoNumber;
        QTest::newRow("duplicate") << "duplicate" << SaleBillText::Duplicate;
        QTest::newRow("duplicate from another connection")
            << "other connection" << SaleBillText::Duplicate;
        QTest::newRow("no warehouse") << "no warehouse" << SaleBillText::NoPlace;
        QTest::newRow("credit answered Cancel") << "credit" << SaleBillText::CreditQuestion;
        QTest::newRow("batch fell short") << "batch" << S("中只剩:");
    }
    // Each case sets up one reason to refuse, then requires that Save fails, that the expected
    // text appears, and that no sale, no stock line and no stock change is left.
    void refusedSavesWriteNothing() {
        QFETCH(QString, refusal);
        QFETCH(QString, expected);
        auto bill = openBill();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        const QString number = bill->findChild<QLineEdit*>(S("edtNo"))->text();
        // Eight units fit within the batch's 10, so only the batch case, which lowers batrefNum to
        // 5, runs short.
        if (refusal != S("no lines"))
            QVERIFY(bill->AddLine(saleLine(batch, "8")));
        if (refusal == S("no number"))
            bill->findChild<QLineEdit*>(S("edtNo"))->clear();
        if (refusal == S("duplicate"))
            QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleFlag) VALUES (900, ?, "
                                 "1)"),
                               {number}));
        if (refusal == S("other connection")) {
            // A second user, on a connection of his own, saves the same number first.
            TdmPublic other;
            QVERIFY(other.acnDB.open(db.params()));
            QVERIFY(other.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO) VALUES (901, ?)"),
                                  {number}));
            other.CloseMain();
        }
        if (refusal == S("no warehouse"))
            bill->findChild<QComboBox*>(S("dxpedtPlace"))->setCurrentIndex(-1);
        if (refusal == S("credit")) {
            // Client 10 gets a credit degree of 0 and an unsettled sale of 5 (FinFlag 0). The save
            // then asks the credit question, and Cancel refuses it.
            QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 0 WHERE ID = 10")));
            QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, ClientID, RecNum, FinFlag, "
                                 "SaleFlag) VALUES (902, 'OLD', 10, 5, 0, 1)")));
            prompt->queue(PromptAnswer::Cancel);
        }
        if (refusal == S("batch"))
            QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 5 WHERE ID = ?"),
                               {batch.toLongLong()}));
        // Counted after the setup inserts, so the duplicate and credit rows are not mistaken for
        // rows written by the save.
        const qint64 salesBefore = saleRows();
        QString shortage;
        // Rejects every modal dialog. When the dialog is the sale prompt, its info lines are kept
        // so the shortage text can be checked.
        ModalRunner::setInterceptor([&shortage](QDialog& dialog) {
            if (auto* box = qobject_cast<TfrmSalePrompt*>(&dialog))
                shortage = box->infoLines().join(QLatin1Char('\n'));
            return int(QDialog::Rejected);
        });
        QVERIFY(!bill->Save());
        if (refusal == S("batch"))
            QVERIFY2(shortage.contains(expected), qPrintable(shortage));
        else
            QVERIFY2(prompt->said(expected), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(saleRows(), salesBefore);
        QCOMPARE(stockLines(), qint64(0));
        // Stock of 10 and an unchanged isNew show that nothing of the refused bill reached the
        // ledger or the window's state.
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QVERIFY(bill->document().isNew);
    }

    // The bill proposes 0003 when it opens. Another connection then draws that same number from
    // the counter and stores it, so the save must move on to 0004.
    void proposedNumberTakenMeanwhileMovesOnTypedNumberStays() {
        auto bill = openBill();
        const QString proposed = bill->findChild<QLineEdit*>(S("edtNo"))->text();
        QCOMPARE(proposed, S("XS-") + today() + S("-0003"));
        // Another clerk saves a bill the program's way: counter drawn, number stored.
        {
            TdmPublic other;
            QVERIFY(other.acnDB.open(db.params()));
            const QString taken =
                DrawBillNo(other, SaleBillCounter, SaleBillPrefix, QDate::currentDate());
            QCOMPARE(taken, proposed);
            QVERIFY(
                other.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO) VALUES (901, ?)"), {taken}));
            other.CloseMain();
        }
        QVERIFY(bill->AddLine(saleLine(batch, "2")));
        QVERIFY(bill->Save());
        // The counter reads 4 after the save, so the bill drew a fresh number rather than reusing
        // its stale proposal.
        QCOMPARE(bill->document().header.SaleNO, S("XS-") + today() + S("-0004"));
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 6")), qint64(4));

        // A typed number is the bill's number; the counter moves on all the same.
        bill->NewBill();
        // A typed number, with a quote and non-ASCII text, is kept exactly. The counter still
        // advances to 5.
        bill->findChild<QLineEdit*>(S("edtNo"))->setText(S("手工-'01"));
        QVERIFY(bill->AddLine(saleLine(batch, "1")));
        QVERIFY(bill->Save());
        QCOMPARE(bill->document().header.SaleNO, S("手工-'01"));
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 6")), qint64(5));
    }

    void failedLineWriteLeavesNoTraceAndSavesWholeLater() {
        // Clears the ledger so no WinFlag 1 rows exist before the save. The trigger counts every
        // such row in the table, and the receipt of 1000 is the only stock.
        QVERIFY(dm.ExecSql(S("DELETE FROM TabStoreDuct")));
        QVERIFY(dm.ExecSql(S("DELETE FROM tabStorage")));
        batch = receive(dm, P, 1000, "5");
        auto bill = openBill();
        for (int i = 0; i < 50; ++i)
            QVERIFY(bill->AddLine(saleLine(batch, "1")));
        setTrigger(true);
        // Reads serial row 0 before the failing save to show afterwards that the save drew from
        // it.
        const qint64 serials = count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 0"));
        QVERIFY(!bill->Save());
        // The trigger is dropped right after the failure, so the retry below can write all 50
        // lines.
        setTrigger(false);
        QVERIFY(prompt->said(S("数据保存失败!")));
        // No header and none of the 29 lines written before the failure remain, stock stays 1000,
        // and the window keeps all 50 lines and stays new.
        QCOMPARE(saleRows(), qint64(0));
        QCOMPARE(stockLines(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 1000.0);
        QCOMPARE(bill->LineCount(), 50);
        QCOMPARE(bill->lineGrid()->model()->rowCount(), 50);
        QVERIFY(bill->document().isNew);
        // The serial drawn by the failed save stays used.
        QVERIFY(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 0")) > serials);

        prompt->clear();
        // The same window saves again without re-entering lines. It writes one bill and 50 lines
        // and takes stock from 1000 to 950.
        QVERIFY(bill->Save());
        QCOMPARE(saleRows(), qint64(1));
        QCOMPARE(stockLines(), qint64(50));
        QCOMPARE(stockOf(dm, W1, P), 950.0);
    }

    void auditedBillRefusesButtonsAndKeys() {
        auto bill = openBill();
        QVERIFY(bill->AddLine(saleLine(batch, "4")));
        QVERIFY(bill->Save());
        bill->Audit();
        // After the audit, the checkbox is ticked and the audit command reads 销审. Every editing,
        // deleting, client and receipt command is disabled.
        QVERIFY(bill->findChild<QCheckBox*>(S("ChkAudit"))->isChecked());
        QCOMPARE(bill->command(S("tbAudit"))->text(), S("销审"));
        for (const char* name : {"tbOk", "tbRetry", "tbCancel", "tbNew", "tbUpdate", "tbDelete",
                                 "tbSelClntPrt", "tbAddClnt", "tbQryClient", "tbReceive"})
            QVERIFY2(!bill->command(S(name))->isEnabled(), name);
        bill->activateWindow();
        // Key shortcuts only reach an active window, so the test waits for activation before
        // sending keys.
        QVERIFY(QTest::qWaitForWindowActive(bill.get()));
        bill->lineGrid()->setFocus();
        prompt->clear();
        // qFatal aborts the whole run, so any dialog opened by the keys or commands below fails
        // hard rather than blocking.
        ModalRunner::setInterceptor([](QDialog&) -> int {
            qFatal("no dialog may open on an audited bill");
            return 0;
        });
        // Ctrl+S, Delete and Alt+A/E/D on the grid, plus tbOk and tbCancel, must show no prompt
        // and change neither the line count nor the stored bill.
        QTest::keyClick(bill->lineGrid(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(bill->lineGrid(), Qt::Key_Delete);
        QTest::keyClick(bill->lineGrid(), Qt::Key_A, Qt::AltModifier);
        QTest::keyClick(bill->lineGrid(), Qt::Key_E, Qt::AltModifier);
        QTest::keyClick(bill->lineGrid(), Qt::Key_D, Qt::AltModifier);
        bill->command(S("tbOk"))->trigger();
        bill->command(S("tbCancel"))->trigger();
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(bill->LineCount(), 1);
        QCOMPARE(saleRows(), qint64(1));
        // Withdrawn, the same key asks to delete again.
        ModalRunner::setInterceptor({});
        // Withdrawing the audit re-enables tbCancel. Delete then asks its confirmation, and
        // answering No keeps the bill.
        bill->Audit();
        QVERIFY(bill->command(S("tbCancel"))->isEnabled());
        prompt->queue(PromptAnswer::No);
        QTest::keyClick(bill->lineGrid(), Qt::Key_Delete);
        QVERIFY2(prompt->lastText().startsWith(S("是否确认删除销售开单号为")),
                 qPrintable(prompt->texts().join(S(" | "))));
    }

    void deleteGuards() {
        auto bill = openBill();
        QVERIFY(bill->AddLine(saleLine(batch, "4")));
        QVERIFY(bill->Save());
        // The sale and line IDs are read back so the guard rows below can point at this bill and
        // its line.
        const QString saleId = bill->document().header.SaleID;
        const QString lineId =
            scalar(dm, S("SELECT ID FROM TabStoreDuct WHERE WinFlag = 1")).toString();

        // A sales return took the line back.
        QVERIFY(dm.ExecSql(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, "
                             "PriorSubID, WholeNo) VALUES (77, 1, 10, 1, 3, ?, 77)"),
                           {lineId.toLongLong()}));
        bill->DeleteBill();
        QVERIFY(prompt->said(SaleBillText::Returned));
        QCOMPARE(saleRows(), qint64(1));
        QVERIFY(dm.ExecSql(S("DELETE FROM TabStoreDuct WHERE WinFlag = 3")));

        // Receipt lines of 0 and then 50.
        QVERIFY(
            dm.ExecSql(S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (1, 0, ?)"),
                       {saleId.toLongLong()}));
        QVERIFY(
            dm.ExecSql(S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID) VALUES (1, 50, ?)"),
                       {saleId.toLongLong()}));
        prompt->clear();
        bill->DeleteBill();
        QVERIFY(prompt->said(SaleBillText::Paid));
        QCOMPARE(saleRows(), qint64(1));
        QCOMPARE(stockLines(), qint64(1));

        // A line of 0 alone still names the bill: no receipt row may be left
        // naming a sale that is gone.
        QVERIFY(dm.ExecSql(S("DELETE FROM tabReceiveSub WHERE ReceiveIt > 0")));
        prompt->clear();
        bill->DeleteBill();
        QVERIFY(prompt->said(SaleBillText::Paid));
        QCOMPARE(saleRows(), qint64(1));

        QVERIFY(dm.ExecSql(S("DELETE FROM tabReceiveSub")));
        prompt->clear();
        // With no return and no receipt left, deleting removes the header and its line, restores
        // stock to 10 and leaves a new bill in the window.
        bill->DeleteBill();
        QCOMPARE(saleRows(), qint64(0));
        QCOMPARE(stockLines(), qint64(0));
        QCOMPARE(stockOf(dm, W1, P), 10.0);
        QVERIFY(bill->document().isNew);
    }

    // A line sales returns take goods back from (waiting or audited) keeps
    // at least what they take: a change below it, or deleting the line, is
    // refused and writes nothing; a reversed return takes nothing.
    void returnedLineKeepsWhatReturnsTake_data() {
        QTest::addColumn<QString>("quantity"); // empty: the line is deleted
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("lowered to what returns take") << S("3") << false << true;
        QTest::newRow("lowered below it") << S("2") << false << false;
        QTest::newRow("deleted") << QString() << false << false;
        QTest::newRow("below what reversed returns took") << S("1") << true << true;
    }
    void returnedLineKeepsWhatReturnsTake() {
        QFETCH(QString, quantity);
        QFETCH(bool, reversed);
        QFETCH(bool, saved);
        auto bill = openBill();
        // A line of 4 and a line of 1 are saved. The returns below point only at the line of 4,
        // the lowest sold-line ID.
        QVERIFY(bill->AddLine(saleLine(batch, "4")));
        QVERIFY(bill->AddLine(saleLine(batch, "1")));
        QVERIFY(bill->Save());
        const QString saleId = bill->document().header.SaleID;
        // count returns the single value of the query, used here to read MIN(ID) as an integer.
        const qint64 lineId = count(dm, S("SELECT MIN(ID) FROM TabStoreDuct WHERE WinFlag = 1"));
        // Two returns take 2 and 1 back from the line of 4.
        for (int back : {2, 1})
            QVERIFY(dm.ExecSql(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, "
                                 "WinFlag, PriorSubID, WholeNo, StrikeFlag) VALUES (77, 1, 10, ?, "
                                 "3, ?, 77, ?)"),
                               {back, lineId, reversed ? 1 : 0}));
        // Reloads the bill after the returns were written straight into the ledger, so the change
        // starts from the stored bill.
        QVERIFY(bill->LoadBillByID(saleId));
        if (quantity.isEmpty()) {
            bill->DeleteLine(0);
        } else {
            tagSaleSub changed = SaleLineOf(*bill->document().lines.row(0));
            changed.Quantity = money(quantity.toUtf8().constData());
            // Cost and total are recomputed from the new quantity, so only the quantity differs
            // from the stored line.
            changed.CostMoney = SaleLineCost(changed);
            changed.TotMoney = SaleLineTotal(changed);
            QVERIFY(bill->ChangeLine(0, changed));
        }
        prompt->clear();
        QCOMPARE(bill->Save(), saved);
        QCOMPARE(prompt->said(SaleBillText::BelowReturned), !saved);
        // A saved change leaves the new quantity plus the untouched line of 1; a refusal leaves 4
        // + 1 = 5. For example, lowering to 3 gives sold 4 and stock 10 − 4 = 6.
        const double sold = saved ? quantity.toDouble() + 1 : 5;
        QCOMPARE(moneyOf(dm, S("SELECT SUM(SNumber) FROM TabStoreDuct WHERE WinFlag = 1")),
                 Money::fromDouble(-sold));
        QCOMPARE(stockOf(dm, W1, P), 10 - sold);
    }

    void hostileTextIsStoredVerbatim_data() {
        // The rows cover quotes with SQL comment text, LIKE wildcards with backslashes, Chinese
        // text, and exactly 255 characters, the remark edit's limit.
        QTest::addColumn<QString>("vehicle");
        QTest::addColumn<QString>("collector");
        QTest::newRow("quotes and comment")
            << S("O'Brien \"x\" -- 1") << S("a'; DROP TABLE tabSales; --");
        QTest::newRow("percent and backslash") << S("100% \\n \\") << S("_%\\'");
        QTest::newRow("chinese") << S("沪A·12345") << S("张三（代提）");
        QTest::newRow("255 characters") << QString(255, QLatin1Char('x')) << S("李四");
    }
    void hostileTextIsStoredVerbatim() {
        QFETCH(QString, vehicle);
        QFETCH(QString, collector);
        auto bill = openBill();
        QVERIFY(bill->AddLine(saleLine(batch, "1")));
        // insert on an empty edit gives the same text as setText. Both the vehicle and the
        // collector field must round-trip unchanged.
        bill->findChild<QLineEdit*>(S("edtRemark"))->insert(vehicle);
        bill->findChild<QLineEdit*>(S("edtGoWhere"))->setText(collector);
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabSales")).toString(), vehicle);
        QCOMPARE(scalar(dm, S("SELECT GoWhere FROM tabSales")).toString(), collector);
        // tabSales still holds exactly the one bill, so none of the text was run as SQL.
        QCOMPARE(scalar(dm, S("SELECT COUNT(*) FROM tabSales")).toInt(), 1);
    }

    void editsTakeNoMoreThanTheColumnHolds() {
        auto bill = openBill();
        auto* vehicle = bill->findChild<QLineEdit*>(S("edtRemark"));
        auto* collector = bill->findChild<QLineEdit*>(S("edtGoWhere"));
        // The edits cut input at their column widths: 300 characters become 255 and 80 become 50.
        // The number field also allows 50.
        vehicle->setText(QString(300, QLatin1Char('v')));
        collector->setText(QString(80, QLatin1Char('g')));
        QCOMPARE(vehicle->text().size(), 255);
        QCOMPARE(collector->text().size(), 50);
        QCOMPARE(bill->findChild<QLineEdit*>(S("edtNo"))->maxLength(), 50);
    }

    void saveQuestionGuardsWhatWasTyped() {
        auto bill = openBill();
        // A fresh bill counts as unchanged, and adding a line marks it changed.
        QVERIFY(!bill->HasChanged());
        QVERIFY(bill->AddLine(saleLine(batch, "2")));
        QVERIFY(bill->HasChanged());
        // Cancel keeps the bill; Yes with a save that fails keeps it too.
        prompt->queue(PromptAnswer::Cancel);
        // Cancel on the save question refuses the close and keeps the bill.
        QVERIFY(!bill->FormCloseQuery());
        QVERIFY(prompt->said(SaleBillText::SaveQuestion));
        bill->findChild<QLineEdit*>(S("edtNo"))->clear();
        prompt->queue(PromptAnswer::Yes);
        // Yes with an empty number runs a save that fails with NoNumber. The close is refused and
        // the line stays.
        QVERIFY(!bill->FormCloseQuery());
        QVERIFY(prompt->said(SaleBillText::NoNumber));
        QCOMPARE(bill->LineCount(), 1);
        bill->findChild<QLineEdit*>(S("edtNo"))->setText(S("XS-KEEP-1"));
        prompt->queue(PromptAnswer::Yes);
        // Yes with a valid number saves, allows the close and clears the changed state.
        QVERIFY(bill->FormCloseQuery());
        QCOMPARE(saleRows(), qint64(1));
        QVERIFY(!bill->HasChanged());

        // A stored bill counts header changes too; the settled flag is
        // written only when it was changed here.
        QVERIFY(dm.ExecSql(S("UPDATE tabSales SET FinFlag = 1")));
        bill->findChild<QLineEdit*>(S("edtGoWhere"))->setText(S("王五"));
        QVERIFY(bill->HasChanged());
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT FinFlag FROM tabSales")).toInt(), 1);
        QCOMPARE(scalar(dm, S("SELECT GoWhere FROM tabSales")).toString(), S("王五"));
    }

    void pagingSkipsCashSalesAndReversedBills() {
        // The test inserts four bills: A and D ordinary, B with SaleFlag 1 and C reversed. Paging
        // back from a new bill must reach D, then A, skipping B and C.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleFlag, StrikeFlag, PlaceID, "
                             "ClientID) VALUES (101, 'A', 0, 0, 1, 2), (102, 'B', 1, 0, 1, 2), "
                             "(103, 'C', 0, 1, 1, 2), (104, 'D', 0, 0, 1, 2)")));
        auto bill = openBill();
        QVERIFY(bill->ShowPriorNext(-1));
        QCOMPARE(bill->document().header.SaleNO, S("D"));
        QVERIFY(bill->ShowPriorNext(-1));
        QCOMPARE(bill->document().header.SaleNO, S("A"));
        // At the first bill, paging back fails, the window stays on A, tbPrior is disabled and
        // tbNext stays enabled.
        QVERIFY(!bill->ShowPriorNext(-1));
        QCOMPARE(bill->document().header.SaleNO, S("A"));
        QVERIFY(!bill->command(S("tbPrior"))->isEnabled());
        QVERIFY(bill->command(S("tbNext"))->isEnabled());
        QVERIFY(bill->LoadBillByNo(S("D")));
        // A failed load by an unknown ID keeps the bill that was shown.
        QVERIFY(!bill->LoadBillByID(S("999")));
        QCOMPARE(bill->document().header.SaleNO, S("D"));
    }

    void printsToPdf() {
        // Seeds the data folder so the sale bill template exists under DB/. Removing it at the end
        // makes printing fail.
        QVERIFY(SeedDataFolder(AppFolder()));
        auto bill = openBill();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(bill->AddLine(saleLine(batch, "4")));
        QVERIFY(bill->Save());
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("bill.pdf"));
        QVERIFY(bill->printToPdf(pdf));
        // pdftotext reads the Chinese glyphs as their compatibility forms; NFKC
        // gives the characters back.
        QProcess text;
        text.start(S("pdftotext"), {pdf, S("-")});
        QVERIFY(text.waitForFinished(30000));
        // Spaces are removed because pdftotext may split text. 戶 is mapped to 户 by hand, since
        // NFKC leaves that variant as it is.
        const QString out = QString::fromUtf8(text.readAllStandardOutput())
                                .normalized(QString::NormalizationForm_KC)
                                .remove(QLatin1Char(' '))
                                .replace(S("戶"), S("户"));
        // The PDF must hold the title, the number, the client, the product, the 42.12 total in
        // figures and in capital numerals (found as two pieces) and the warehouse name.
        for (const QString& expected :
             {S("销售出库单"), QString(S("单号:") + bill->document().header.SaleNO),
              S("客户:客户C"), S("产品P"), S("肆拾贰元壹"), S("贰分整"), S("42.12"), S("主仓库")})
            QVERIFY2(out.contains(expected), qPrintable(expected + S(" not in:\n") + out));
        const std::optional<PrintTemplate> layout =
            TemplatePrint::loadTemplate(TemplatePrint::templatePath(SaleBillTemplate));
        QVERIFY(layout);
        const TemplateData data = bill->printData();
        // Rendering the template directly shows that every field it names is supplied by
        // printData, and lets the test read the first page's placed texts.
        TemplateRenderer renderer(*layout, data);
        QVERIFY2(renderer.unknownFields().isEmpty(),
                 qPrintable(renderer.unknownFields().join(S(", "))));
        QStringList placed;
        // value(0) yields an empty page when none was rendered, so the checks below fail instead
        // of crashing.
        for (const PlacedItem& item : renderer.pages().value(0).items)
            placed << item.text;
        QVERIFY(placed.contains(S("单号: ") + bill->document().header.SaleNO));
        QVERIFY(placed.contains(S("P10")));

        QFile::remove(AppFolder() + S("DB/") + SaleBillTemplate);
        // Without the template file, printing fails with the missing-template message.
        QVERIFY(!bill->printToPdf(pdf + S("2")));
        QVERIFY(prompt->said(S("报表模板文件不存在!")));
    }

    // Without a printer the preview still shows the bill, and its print button
    // writes a PDF under the name the user gives; the PDF's text holds the
    // bill's number whole.
    void previewPrintsToANamedPdf() {
        // With a printer installed, the preview prints to it instead of asking for a PDF name, so
        // the test only runs without one.
        if (PagedOutput::hasPrinter())
            QSKIP("a printer is installed: the preview prints on it");
        QVERIFY(SeedDataFolder(AppFolder()));
        auto bill = openBill();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        QVERIFY(bill->AddLine(saleLine(batch, "4")));
        QVERIFY(bill->Save());
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("我的销售单.pdf"));
        int pages = 0;
        QString offered;
        // For the file dialog, the interceptor records the name offered, picks the target PDF and
        // accepts. For the preview, it renders the pages, counts them and triggers the Print
        // action. Every other dialog is rejected.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
                offered = files->selectedFiles().value(0);
                files->selectFile(pdf);
                return int(QDialog::Accepted);
            }
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            if (!preview)
                return int(QDialog::Rejected);
            auto* pagesShown = preview->findChild<QPrintPreviewWidget*>();
            pagesShown->updatePreview();
            pages = pagesShown->pageCount();
            // Matching the translated action text keeps the lookup working under any loaded Qt
            // translation.
            const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* action : preview->findChildren<QAction*>())
                if (action->text() == print) {
                    action->trigger();
                    break;
                }
            return preview->result();
        });
        prompt->clear();
        bill->command(S("tbPreview"))->trigger();
        // The preview path must raise no prompt. It must render exactly one page and offer a name
        // ending in .pdf.
        QVERIFY2(prompt->texts().isEmpty(), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(pages, 1);
        QVERIFY2(offered.endsWith(S(".pdf")), qPrintable(offered));
        QVERIFY(QFileInfo::exists(pdf));
        QProcess text;
        text.start(S("pdftotext"), {pdf, S("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput())
                                .normalized(QString::NormalizationForm_KC)
                                .remove(QLatin1Char(' '));
        QVERIFY2(out.contains(bill->document().header.SaleNO), qPrintable(out));

        // Cancelling the file choice writes nothing and keeps the preview open.
        QFile::remove(pdf);
        // The file dialog is now rejected, so triggering Print must write no file.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            if (qobject_cast<QFileDialog*>(&dialog))
                return int(QDialog::Rejected);
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            if (!preview)
                return int(QDialog::Rejected);
            const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
            for (QAction* action : preview->findChildren<QAction*>())
                if (action->text() == print)
                    action->trigger();
            return preview->result();
        });
        bill->command(S("tbPreview"))->trigger();
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void laterWindowsCheckTheirRights() {
        RegisterSalesWindows();
        TfrmMain main;
        main.FormShow();
        // With only code 406 granted, the receipt command, the client command and opening a line's
        // order each answer with the no-rights message.
        main.PowerList = {S("406")};
        main.ExecMenuByCode(S("406"));
        auto* bill = qobject_cast<TfrmSaleBill*>(main.GetSaleBill());
        QVERIFY(bill);
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        Recorder::calls.clear();

        for (const char* name : {"tbToReceive", "tbAddClnt"}) {
            prompt->clear();
            bill->command(S(name))->trigger();
            QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        }
        QVERIFY(bill->AddLine(saleLine(batch, "1")));
        prompt->clear();
        bill->OpenOrderOfLine();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});

        // With the other three codes granted, an unregistered receipt window shows a status
        // message instead of a prompt. A line without an order number gets the nothing-to-locate
        // prompt.
        main.PowerList = {S("406"), S("407"), S("209"), S("405")};
        // Nobody registered the receipt window yet.
        prompt->clear();
        bill->command(S("tbToReceive"))->trigger();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(main.statusMessage(), S("此功能暂未提供"));
        bill->OpenOrderOfLine();
        QVERIFY(prompt->said(S("没要定位的销售订单.")));

        // The real receipt window is registered, Recorder stands in for the order bill and
        // ClientEditor for the record editor. All three registrations are removed at the end so
        // later tests start without them.
        WindowRegistry::add<TfrmReceive>();
        WindowRegistry::add(S("TfrmOutOrderBill"),
                            [](QWidget*) -> QWidget* { return new Recorder; });
        WindowRegistry::add(S("TfrmDBEdit"),
                            [](QWidget* parent) -> QWidget* { return new ClientEditor(parent); });
        // The interceptor accepts only ClientEditor, and adds client 20 while that dialog runs.
        // The bill must then select 新客户.
        ModalRunner::setInterceptor([this](QDialog& dialog) {
            if (!qobject_cast<ClientEditor*>(&dialog))
                return int(QDialog::Rejected);
            dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES (20, "
                         "'C20', '新客户', 0)"));
            return int(QDialog::Accepted);
        });
        bill->command(S("tbToReceive"))->trigger();
        bill->command(S("tbAddClnt"))->trigger();
        auto* client = bill->findChild<QComboBox*>(S("pedtClnt"));
        QCOMPARE(client->currentText(), S("新客户"));
        bill->document().lines.records()[0].PriorNo = S("DD-1");
        bill->lineGrid()->setCurrentRowIndex(0);
        bill->OpenOrderOfLine();
        // The three calls with mode 7 come from the record editor opened by tbAddClnt, and
        // LoadBillByNo comes from the order window for the line's number, all in this order.
        QCOMPARE(Recorder::calls, (QStringList{S("SetMode 7"), S("FillPickLists 7"),
                                               S("ClearPage 7"), S("LoadBillByNo DD-1")}));
        // The real receipt window opened on a new receipt.
        auto* receipt = qobject_cast<TfrmReceive*>(main.GetReceive());
        QVERIFY(receipt);
        QCOMPARE(receipt->statusText(), S("状态：新的单据"));
        for (const char* window : {"TfrmReceive", "TfrmOutOrderBill", "TfrmDBEdit"})
            WindowRegistry::remove(S(window));
        main.CloseAllChild(true);
    }

    void menuOpensTheBillAndTheRules() {
        RegisterSalesWindows();
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("406"), S("214")};
        main.ExecMenuByCode(S("406"));
        // Menu code 406 opens the sale bill and 214 the rebate rules. The check requires
        // ChildWindows::invoke to return true for LoadBillByNo on the bill window.
        QWidget* bill = main.GetSaleBill();
        QVERIFY(qobject_cast<TfrmSaleBill*>(bill));
        QVERIFY(ChildWindows::invoke(bill, S("LoadBillByNo"), {S("none")}));
        main.ExecMenuByCode(S("214"));
        QVERIFY(qobject_cast<TfrmRebate*>(main.GetRebate()));
        // The main window is sized and shown for a screenshot of both child windows, and all
        // children are closed before main goes out of scope.
        main.resize(1280, 800);
        main.show();
        screenshot(main, S("sale_bill_and_rules_in_main_window"));
        main.CloseAllChild(true);
    }
};

SALES_DB_TEST_MAIN(TestSaleBill)
#include "tst_salebill.moc"
