// The finance windows reached from the main window's menu, one per kind, with
// screenshots of each.

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "finance/ComeInvoiceInput.h"
#include "finance/EarningType.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/InOutBank.h"
#include "finance/InvoiceInput.h"
#include "finance/OtherEarning.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "finance/RemainBill.h"
#include "finance/SettlementTree.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

using namespace FinanceFixture;

class TestFinanceWindows : public AccountSetCase {
    Q_OBJECT

public:
    TestFinanceWindows() : AccountSetCase(QString()) {}

private:
    // The tables are emptied once in set-up; moneyFieldsTakeWholeCents then expects every table it
    // checks to hold no rows.
    void prepareAccountSet() override { resetTables(dm); }

private slots:
    // Opens each finance window through its menu code on a shown main window. PowerList is filled
    // after FormShow with exactly the six codes run here.
    void menuOpensEveryWindow() {
        RecordingPrompt prompt;
        RegisterFinanceWindows();
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("207"), S("409"), S("410"), S("411"), S("420"), S("421")};
        main.resize(1280, 800);
        main.show();

        // typeDialogs counts the types dialogs opened, and editable records whether the last one
        // allowed editing.
        int typeDialogs = 0;
        bool editable = false;
        // The types dialog is modal, so the interceptor inspects it, shows it long enough for the
        // screenshot and then rejects it; every other dialog is rejected too.
        ModalRunner::setInterceptor([&typeDialogs, &editable](QDialog& dialog) -> int {
            if (auto* types = qobject_cast<TFrmEarningType*>(&dialog)) {
                ++typeDialogs;
                editable = !types->viewOnly();
                types->show();
                screenshot(*types, S("menu_earning_types"));
            }
            return int(QDialog::Rejected);
        });
        // Code 207 must open the types dialog exactly once, in its editable form.
        main.ExecMenuByCode(S("207"));
        QCOMPARE(typeDialogs, 1);
        QVERIFY(editable);

        // 410 and 411 open the same window class as two separate windows, kind 1 for income and
        // kind 0 for expense.
        main.ExecMenuByCode(S("410"));
        auto* income = main.GetActive<TfrmOtherEarning>();
        QVERIFY(income);
        QCOMPARE(income->kind(), 1);
        screenshot(main, S("menu_other_income"));
        main.ExecMenuByCode(S("411"));
        auto* expense = main.GetActive<TfrmOtherEarning>();
        QVERIFY(expense && expense != income);
        QCOMPARE(expense->kind(), 0);
        screenshot(main, S("menu_expense"));
        // Again: the open window of the kind comes to the front.
        main.ExecMenuByCode(S("410"));
        // GetActive and GetActiveOtherEarning must agree that the first income window is in front
        // again, not a third window.
        QCOMPARE(main.GetActive<TfrmOtherEarning>(), income);
        QCOMPARE(main.GetActiveOtherEarning(), income);

        // The transfer, advance receipt and prepayment windows are found by class name through
        // remembered, and each cast confirms the class.
        main.ExecMenuByCode(S("409"));
        QVERIFY(qobject_cast<TfrmInOutBank*>(main.remembered("TfrmInOutBank")));
        screenshot(main, S("menu_inout_bank"));
        main.ExecMenuByCode(S("420"));
        QVERIFY(qobject_cast<TFrmRemain*>(main.remembered("TFrmRemain")));
        screenshot(main, S("menu_advance_receipt"));
        main.ExecMenuByCode(S("421"));
        QVERIFY(qobject_cast<TFrmpayRemain*>(main.remembered("TFrmpayRemain")));
        screenshot(main, S("menu_prepayment"));

        // The bill's own view of the types hides the edit button.
        typeDialogs = 0;
        // Same counting without the screenshot, this time for the types view that the income bill
        // opens itself.
        ModalRunner::setInterceptor([&typeDialogs, &editable](QDialog& dialog) -> int {
            if (auto* types = qobject_cast<TFrmEarningType*>(&dialog)) {
                ++typeDialogs;
                editable = !types->viewOnly();
            }
            return int(QDialog::Rejected);
        });
        income->ShowTypes();
        QCOMPARE(typeDialogs, 1);
        QVERIFY(!editable);
        // Cleared because the lambda holds references to this test's locals; CloseAllChild must
        // then close every child window.
        ModalRunner::setInterceptor({});
        QVERIFY(main.CloseAllChild(true));
    }

    // What a clerk types into a money field of any document here is whole
    // cents, and a receipt's or payment's own amount is not negative: any
    // other text is refused with the field's message before anything is
    // read or written.
    void moneyFieldsTakeWholeCents_data() {
        // Rows type fractions of a cent, such as 100.005 or 0.015, into each money field. They
        // also type negatives into the receipt's amount with the balance box ticked and into the
        // payment's amount. The RemainEdt rows tick cboxFinFlag first because that field only
        // opens then.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("box"); // ticked first, to open the field; empty: none
        QTest::addColumn<QString>("typed");
        QTest::newRow("transfer") << S("transfer") << S("edtCurrency") << QString() << S("100.005");
        QTest::newRow("advance receipt")
            << S("advance") << S("edtCurrency") << QString() << S("0.015");
        QTest::newRow("sales invoice")
            << S("sales invoice") << S("CurreyEdt") << QString() << S("100.005");
        QTest::newRow("purchase invoice")
            << S("purchase invoice") << S("CurreyEdt") << QString() << S("1.001");
        QTest::newRow("receipt") << S("receipt") << S("CurreyEdt") << QString() << S("0.015");
        QTest::newRow("receipt, negative with the balance")
            << S("receipt") << S("CurreyEdt") << S("cboxFinFlag") << S("-100");
        QTest::newRow("receipt, balance used")
            << S("receipt") << S("RemainEdt") << S("cboxFinFlag") << S("1.005");
        QTest::newRow("payment") << S("payment") << S("CurreyEdt") << QString() << S("100.005");
        QTest::newRow("payment, negative")
            << S("payment") << S("CurreyEdt") << QString() << S("-100");
        QTest::newRow("payment, prepayment used")
            << S("payment") << S("RemainEdt") << S("cboxFinFlag") << S("0.005");
    }
    // The balance panel stands under the bill list, inside the window, and
    // hides none of the list's rows.
    void balancePanelLeavesTheBillListClear() {
        // inWindow maps each widget's rectangle into the bill window's coordinates, so the tree
        // and the panel are compared in one frame.
        RecordingPrompt prompt;
        const auto inWindow = [](QWidget* w, QWidget* window) {
            return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        };
        // Receipt, payment and sales invoice windows share the SettlementBillWindow base that
        // provides tree and balancePanel.
        std::vector<std::unique_ptr<SettlementBillWindow>> windows;
        windows.push_back(std::make_unique<TfrmReceive>());
        windows.push_back(std::make_unique<TfrmPayWin>());
        windows.push_back(std::make_unique<TfrmInvoiceInput>());
        for (auto& bill : windows) {
            bill->resize(1280, 1024);
            bill->show();
            // Lets the layout run, so the geometry read below is current.
            QCoreApplication::processEvents();
            QFrame* panel = bill->balancePanel();
            QVERIFY(panel->isVisible());
            const QRect list = inWindow(bill->tree(), bill.get());
            const QRect shown = inWindow(panel, bill.get());
            // The panel must not touch the list's rectangle and must lie wholly inside the window;
            // the window title names any window that fails.
            QVERIFY2(!shown.intersects(list), qPrintable(bill->windowTitle()));
            QVERIFY2(bill->rect().contains(shown), qPrintable(bill->windowTitle()));
            // Also at a smaller size.
            bill->resize(900, 600);
            // At 900 by 600 only the overlap is checked again, not containment.
            QCoreApplication::processEvents();
            QVERIFY2(!inWindow(panel, bill.get()).intersects(inWindow(bill->tree(), bill.get())),
                     qPrintable(bill->windowTitle()));
        }
    }

    void moneyFieldsTakeWholeCents() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        RecordingPrompt prompt;
        // Any window name other than the five matched below opens a payment window.
        std::unique_ptr<FinanceBillWindow> bill;
        if (window == S("transfer"))
            bill = std::make_unique<TfrmInOutBank>();
        else if (window == S("advance"))
            bill = std::make_unique<TFrmRemain>();
        else if (window == S("sales invoice"))
            bill = std::make_unique<TfrmInvoiceInput>();
        else if (window == S("purchase invoice"))
            bill = std::make_unique<TfrmComeInvoiceInput>();
        else if (window == S("receipt"))
            bill = std::make_unique<TfrmReceive>();
        else
            bill = std::make_unique<TfrmPayWin>();
        bill->show();
        if (!box.isEmpty())
            bill->findChild<QCheckBox*>(box)->click();
        auto* edit = bill->findChild<QLineEdit*>(field);
        // Typing into a read-only field would change nothing, and the row would then test nothing.
        QVERIFY(!edit->isReadOnly());
        edit->setText(typed);
        // Cleared after the box click so the save's refusal is message 0.
        prompt.clear();
        // Save must fail, show the amount message first and put the focus back on the typed field.
        QVERIFY(!bill->Save());
        QCOMPARE(prompt.texts().value(0), S("无效的金额!"));
        QCOMPARE(bill->focusWidget(), edit);
        // None of the eight tables these bills write holds a row, so the refusal came before any
        // write.
        for (const char* table : {"tabInOutBank", "tabUsrRemain", "tabInvoice", "tabComeInvoice",
                                  "tabReceive", "tabPay", "TabMoney", "tabRemain"})
            QCOMPARE(rowsIn(dm, table), qint64(0));
    }
};

SALES_DB_TEST_MAIN(TestFinanceWindows)
#include "tst_financewindows.moc"
