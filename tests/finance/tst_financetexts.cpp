// A control character typed into a text field of the finance dialogs that
// save on their own (expense lines, expense types, transport bills, expense
// claims, the refund offset) is refused with our message before any number
// is looked up, and nothing is written: a NUL would be stored by SQLite and
// refused by PostgreSQL (whose failing look-up read as "the number exists").

#include "core/documents/EarningLine.h"
#include "core/platform/AppFolder.h"
#include "core/platform/Clock.h"
#include "core/platform/DataFolderSeed.h"
#include "finance/ChargeReceive.h"
#include "finance/EarningEdit.h"
#include "finance/EarningType.h"
#include "finance/EarningTypes.h"
#include "finance/FinanceWindows.h"
#include "finance/SettlementFixture.h"
#include "finance/SettlementTree.h"
#include "finance/TransBill.h"
#include "finance/TransportAdd.h"
#include "support/AccountSetCase.h"
#include "support/ControlTextTable.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

// The fixture's names stay inside this file's namespace: the folder's
// sources are compiled in batches.
namespace FinanceTextsCase {

using namespace SettlementFixture;

// Runs one data-driven test over ten text fields in five finance dialogs. Each helper below fills
// its dialog so that only the field under test can decide the outcome, then presses OK and returns
// what was written. ControlTextTable::verify weighs that result against the row's expectation and
// the recorded prompts.
class TestFinanceTexts : public AccountSetCase {
    Q_OBJECT

    // Counts the expense lines the line dialog hands over.
    class LineSink : public EarningLineOwner {
    public:
        // Written count for expenseLine: each line the dialog hands to its owner adds one, whether
        // it was added or changed.
        int lines = 0;
        void AddLine(int, const QString&, Money, const QString&) override { ++lines; }
        void ChangeLine(int, int, Money, const QString&, const QString&) override { ++lines; }
        // Deleting and showing lines count as nothing written; these bodies only satisfy the owner
        // interface.
        void DeleteLine(int) override {}
        void ShowLines() override {}
    };

    // If seeding the data folder fails, QVERIFY fails the set-up. RegisterFinanceWindows is called
    // once here rather than for each row.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterFinanceWindows();
    }
    // Rebuilds what every helper leans on: a 300 sale for the refund offset's first bill item,
    // emptied transport tables so the returned row counts start at zero, two transport units for
    // the bill's unit box, the 002001 expense type that the line editor and the claim choose, a
    // counter row with ID 19, and a fixed today.
    void resetRows() override {
        resetSettlement(dm);
        addSale(dm, 1, "XS-A", "2026-03-01", {"300"});
        clearTables(dm, {"tabTranPay", "tabTranUnit", "tabTransport"});
        resetCounter(dm, 18);
        QVERIFY(dm.ExecSql(S("INSERT INTO tabTranUnit (ID, UnitNo, UnitName) VALUES "
                             "(1, 'U1', '快运甲'), (2, 'U2', '物流乙')")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) "
                             "VALUES ('002001', '002', '运输费', 0, 0)")));
        // The row is deleted before the insert so that the counter row exists with AuthorNum 2
        // whether or not the reset left one; neither call's result is checked.
        dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID = 19"));
        dm.ExecSql(S("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (19, 2)"));
        // The offset's date, 2026-03-20, lies nine days after this fixed today.
        Clock::setToday(QDate(2026, 3, 11));
    }
    // Hands Clock a null QDate after each test, the counterpart of the day fixed in resetRows.
    void tidyUp() override { Clock::setToday({}); }

    // Sums AuthorNum over every counter row, so a draw on any counter raises the total;
    // refundOffset compares it before and after saving.
    qint64 drawnCounters() { return count(dm, S("SELECT SUM(AuthorNum) FROM TabAuthor")); }

    // Sets a valid line of type 002001 for 12, then overwrites only the tested field. The result
    // is the sink's count: 0 when OK was refused and 1 when the line was handed over.
    qint64 expenseLine(const QString& field, const QString& text) {
        LineSink sink;
        TFrmEarningEdit editor;
        editor.SetOwner(&sink);
        editor.InitEdit(true, 0, 0);
        editor.SetLine(S("002001"), S("运输费"), money("12"), QString());
        // findChild looks the widget up by objectName, so the table's field column must name a
        // QLineEdit the dialog has.
        editor.findChild<QLineEdit*>(field)->setText(text);
        editor.btnOkClick();
        return sink.lines;
    }

    qint64 expenseType(const QString& field, const QString& text) {
        // The type edit dialog runs modally, so this interceptor answers it in the user's place.
        // Any other dialog is rejected. The edit dialog gets a valid name, then the tested text,
        // then its OK, and its own result decides whether the add goes on.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            auto* edit = qobject_cast<TfrmEarningType_edit*>(&dialog);
            if (!edit)
                return int(QDialog::Rejected);
            // The name is set before the tested field so that an edtAbout row is judged on that
            // text alone, while an edtTypeName row overwrites this name with the tested text.
            edit->edtTypeName->setText(S("租金"));
            edit->findChild<QLineEdit*>(field)->setText(text);
            edit->btnOkClick();
            return edit->result();
        });
        // tabEarningType already holds rows, 002001 among them, so the written count is taken as a
        // difference.
        const qint64 before = rowsIn(dm, "tabEarningType");
        TFrmEarningType window;
        // The new type goes under the 002 node, which must be current before AddType.
        window.tree()->setCurrentItem(EarningTypes::FindType(window.tree(), S("002")));
        window.AddType();
        // Cleared before returning because the lambda captures field and text by reference and
        // would outlive them.
        ModalRunner::setInterceptor({});
        return rowsIn(dm, "tabEarningType") - before;
    }

    // A new transport bill with the unit at index 1 and a fee of 12.5. tabTranPay is empty after
    // resetRows, so the count is 0 or 1.
    qint64 transportBill(const QString& field, const QString& text) {
        TfrmTransBill editor;
        editor.SetRecord(true, {});
        editor.cbbUnit->setCurrentIndex(1);
        editor.edtFee->setText(S("12.5"));
        editor.findChild<QLineEdit*>(field)->setText(text);
        editor.btnOKClick();
        return rowsIn(dm, "tabTranPay");
    }

    // An expense claim for type 002001 with a fee of 5; tabTransport starts at zero rows after
    // resetRows.
    qint64 expenseClaim(const QString& field, const QString& text) {
        TfrmTransportAdd add;
        add.ChooseType(add.typeNode(S("002001")));
        add.edtFee->setText(S("5"));
        add.findChild<QLineEdit*>(field)->setText(text);
        add.btnOKClick();
        return rowsIn(dm, "tabTransport");
    }

    // The offset draws its receipt's counters when its OK is taken.
    qint64 refundOffset(const QString& field, const QString& text) {
        // Client 10 against 300, dated 2026-03-20. Ticking bill item 0 selects the 300 sale that
        // resetRows adds, so only the tested field can stop the save.
        TfrmChargeReceive offset;
        offset.InitOffset(S("10"), S("华东商贸"), S("销售退货单[XT-1]退款冲应收"), money("300"),
                          QDate(2026, 3, 20));
        offset.tree()->clickTick(offset.tree()->billItem(0));
        offset.findChild<QLineEdit*>(field)->setText(text);
        // Read after the text is set and before Save, so only counters drawn by this save move the
        // sum; any rise reads as 1.
        const qint64 before = drawnCounters();
        offset.Save();
        return drawnCounters() > before ? 1 : 0;
    }

private slots:
    // Adds the refused rows for every field from the control-text table. It then adds one plain
    // N-9 row per field that must be taken, which shows that each helper does write when the text
    // has no control character; without it, a refused row would also pass if nothing ever wrote.
    void controlCharactersAreRefused_data() {
        ControlTextTable::addColumns();
        const QList<ControlTextTable::Field> fields{
            {"expense line", "moAbout"},      {"expense type", "edtTypeName"},
            {"expense type", "edtAbout"},     {"transport bill", "edtNo"},
            {"transport bill", "edtGoWhere"}, {"transport bill", "edtRemark"},
            {"expense claim", "edtNo"},       {"expense claim", "edtDesc"},
            {"refund offset", "edtNo"},       {"refund offset", "edtRemark"}};
        ControlTextTable::addRefused(fields, S("N"), S("1"));
        for (const auto& [window, field] : fields)
            QTest::addRow("%s %s plain", window, field)
                << S(window) << S(field) << S("N-9") << true;
    }
    void controlCharactersAreRefused() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        // Any window name that the first four tests do not match goes to refundOffset.
        const qint64 written = window == S("expense line")     ? expenseLine(field, text)
                               : window == S("expense type")   ? expenseType(field, text)
                               : window == S("transport bill") ? transportBill(field, text)
                               : window == S("expense claim")  ? expenseClaim(field, text)
                                                               : refundOffset(field, text);
        // prompt comes from AccountSetCase; verify gets the recorded messages together with the
        // written count and the row's expectation.
        ControlTextTable::verify(*prompt, written, taken);
    }
};

} // namespace FinanceTextsCase

using FinanceTextsCase::TestFinanceTexts;

SALES_DB_TEST_MAIN(TestFinanceTexts)
#include "tst_financetexts.moc"
