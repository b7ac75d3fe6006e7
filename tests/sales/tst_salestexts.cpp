// A control character typed into a text field of the sales dialogs that hand
// lines to a bill or write a record of their own is refused with our message,
// before the product is looked up, and nothing is handed on or stored: a
// NUL would be stored by SQLite and refused by PostgreSQL.

#include "core/widgets/DropDownEdit.h"
#include "core/widgets/TextInput.h"
#include "sales/Rebate.h"
#include "sales/SaleBillFixture.h"
#include "sales/SaleInput.h"
#include "support/AccountSetCase.h"
#include "support/ControlTextTable.h"
#include "support/LineSink.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>

// The fixture's names stay inside this file's namespace: the folder's
// sources are compiled in batches.
namespace SalesTextsCase {

using namespace SaleBillFixture;

class TestSalesTexts : public AccountSetCase {
    Q_OBJECT

    using SaleSink = TestLines::LineSink<SaleLineOwner, tagSaleSub>;

    void resetRows() override {
        resetTables(dm);
        QVERIFY(!receive(dm, P, 10, "5").isEmpty());
    }

    // The lines a sales return's line editor hands on with `text` in `field`.
    qint64 saleLine(const QString& field, const QString& text) {
        SaleSink sink;
        TfrmSaleInput editor(dm, &sink);
        editor.InitNew(C, W1, 2);
        editor.TakeProductRow({P, S("产品P"), S("P10"), S("个"), S(""), money("10"), money("5")},
                              true);
        editor.edtBatchNo->setText(S("B1"));
        editor.cedtNumber->setText(S("1"));
        if (field == S("pedtDuct")) {
            // Typed and left: the typed text is looked up at once.
            QLineEdit* typed = editor.pedtDuct->lineEdit();
            typed->setText(text);
            emit typed->textEdited(text);
            emit typed->editingFinished();
            return prompt->said(TextInput::ControlMessage) ? 0 : -1;
        }
        editor.edtBatchNo->setText(text);
        editor.btnYesClick();
        return sink.lines.size();
    }

    // The discount rules stored by the rule dialog with `text` in `field`.
    qint64 discountRule(const QString& field, const QString& text) {
        TfrmRebate list;
        TfrmRebateAdd editor(dm, &list);
        editor.setKind(0);
        editor.pedtProduct->setCurrentIndex(editor.pedtProduct->findData(P));
        editor.edtRebate->setText(S("0.9"));
        Q_UNUSED(field); // the remark, the dialog's one text field
        editor.edtRemark->setText(text);
        editor.btnOkClick();
        return count(dm, S("SELECT COUNT(*) FROM tabRebate"));
    }

private slots:
    void controlCharactersAreRefused_data() {
        ControlTextTable::addColumns();
        ControlTextTable::addRefused({{"sale line", "edtBatchNo"},
                                      {"sale line", "pedtDuct"},
                                      {"discount rule", "edtRemark"}},
                                     S("B"), S("1"));
        QTest::newRow("sale line plain batch")
            << S("sale line") << S("edtBatchNo") << S("B2") << true;
        QTest::newRow("discount remark plain")
            << S("discount rule") << S("edtRemark") << S("年终") << true;
    }
    void controlCharactersAreRefused() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const qint64 written =
            window == S("sale line") ? saleLine(field, text) : discountRule(field, text);
        ControlTextTable::verify(*prompt, written, taken);
    }
};

} // namespace SalesTextsCase

using SalesTextsCase::TestSalesTexts;

SALES_DB_TEST_MAIN(TestSalesTexts)
#include "tst_salestexts.moc"
