// The finance windows reached from the main window's menu, one per kind, with
// screenshots of each.

#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "finance/EarningType.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/InOutBank.h"
#include "finance/OtherEarning.h"
#include "finance/RemainBill.h"
#include "support/AccountSetCase.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QMdiArea>
#include <QPushButton>

using namespace FinanceFixture;

class TestFinanceWindows : public AccountSetCase {
    Q_OBJECT

public:
    TestFinanceWindows() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override { resetTables(dm); }

private slots:
    void menuOpensEveryWindow() {
        RecordingPrompt prompt;
        RegisterFinanceWindows();
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("207"), S("409"), S("410"), S("411"), S("420"), S("421")};
        main.resize(1280, 800);
        main.show();

        int typeDialogs = 0;
        bool editable = false;
        ModalRunner::setInterceptor([&typeDialogs, &editable](QDialog& dialog) -> int {
            if (auto* types = qobject_cast<TFrmEarningType*>(&dialog)) {
                ++typeDialogs;
                editable = !types->viewOnly();
                types->show();
                screenshot(*types, S("menu_earning_types"));
            }
            return int(QDialog::Rejected);
        });
        main.ExecMenuByCode(S("207"));
        QCOMPARE(typeDialogs, 1);
        QVERIFY(editable);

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
        QCOMPARE(main.GetActive<TfrmOtherEarning>(), income);
        QCOMPARE(main.GetActiveOtherEarning(), income);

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
        ModalRunner::setInterceptor({});
        QVERIFY(main.CloseAllChild(true));
    }
};

SALES_DB_TEST_MAIN(TestFinanceWindows)
#include "tst_financewindows.moc"
