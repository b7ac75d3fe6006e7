// A fresh account set has no staff, so its other-income bills and reversals
// cannot name a handler. The staff window's two menu items open one window
// on their pages; a department and a person made there are then taken by
// the other-income bill and by the reversal dialog.

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "finance/FinanceWindows.h"
#include "finance/OtherEarning.h"
#include "masterdata/un_Strike.h"
#include "staff/IntroPage.h"
#include "staff/Manager.h"
#include "staff/StaffFixture.h"
#include "staff/StaffWindows.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace StaffFixture;

class TestStaffFreshSet : public AccountSetCase {
    Q_OBJECT

public:
    TestStaffFreshSet() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }

private slots:
    void aPersonMadeInTheWindowHandlesBills() {
        QCOMPARE(rowsOf(dm, "tabMan"), qint64(0));
        RegisterStaffWindows();
        RegisterFinanceWindows();
        TfrmMain main;
        main.FormShow();
        main.PowerList = {S("101"), S("102"), S("410")};
        main.resize(1280, 800);
        main.show();

        // Before: no handler to choose.
        main.ExecMenuByCode(S("410"));
        auto* refused = main.GetActive<TfrmOtherEarning>();
        QVERIFY(refused);
        refused->AddLine(1, S("001"), Money::parse(S("25")).value(), QString());
        QVERIFY(!refused->Save());
        QCOMPARE(prompt->texts(), QStringList{S("经手人不能为空!")});
        // Closed without saving.
        prompt->queue(PromptAnswer::No);
        QVERIFY(refused->close());
        prompt->clear();

        main.ExecMenuByCode(S("101"));
        auto* window = qobject_cast<TfrmManager*>(main.GetManager());
        QVERIFY(window);
        QCOMPARE(window->PageControl1->currentIndex(), 0);
        QVERIFY(!window->PageControl1->isTabVisible(2));
        QVERIFY(window->SelectOrganisation(S("0")));
        window->N1Click(1);
        window->edtOrgName->setText(S("销售部"));
        window->bitOrgYes->click();
        window->N1Click(5);
        window->edtName->setText(S("张三"));
        window->bitManYes->click();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(column(dm, S("SELECT ManID || ManName FROM tabMan")),
                 QStringList{S("001001张三")});
        screenshot(main, S("staff_fresh_set_person"));

        // The second item switches the open window to its page.
        main.ExecMenuByCode(S("102"));
        QCOMPARE(qobject_cast<TfrmManager*>(main.GetManager()), window);
        QCOMPARE(window->PageControl1->currentIndex(), 1);
        // The recommendation table keeps its tab hidden and is reached by its key.
        window->SetPage(2);
        QCOMPARE(window->PageControl1->currentIndex(), 2);
        QVERIFY(window->introPage()->isVisible());
        QVERIFY(!window->PageControl1->isTabVisible(2));

        main.ExecMenuByCode(S("410"));
        auto* bill = main.GetActive<TfrmOtherEarning>();
        QVERIFY(bill);
        auto* handler = bill->findChild<QComboBox*>(S("pedtMan"));
        QCOMPARE(handler->currentText(), S("张三"));
        bill->AddLine(1, S("001"), Money::parse(S("25")).value(), QString());
        QVERIFY(bill->Save());
        QCOMPARE(scalar(dm, S("SELECT ManID FROM tabEarningOther")).toString(), S("001001"));
        screenshot(main, S("staff_fresh_set_income"));

        // The reversal dialog offers the person, so its name check passes.
        Tfm_Strike strike;
        QCOMPARE(strike.cbMan->currentData().toString(), S("001001"));
        QVERIFY(strike.CheckInput());
        prompt->setDefault(PromptAnswer::No);
        QVERIFY(main.CloseAllChild(true));
    }
};

SALES_DB_TEST_MAIN(TestStaffFreshSet)
#include "tst_stafffreshset.moc"
