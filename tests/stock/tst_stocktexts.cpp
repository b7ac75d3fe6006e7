// A control character typed into a text field of the stock line editors
// (purchase and quotation lines, assembly lines, repricing lines) is refused
// with our message before the product is looked up, and no line is handed to
// the bill: a NUL would be stored by SQLite and refused by PostgreSQL.

#include "core/documents/ComeInInput.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/TextInput.h"
#include "stock/PriceInPut.h"
#include "stock/RecPrdtInput.h"
#include "stock/StockDocFixture.h"
#include "support/AccountSetCase.h"
#include "support/ControlTextTable.h"
#include "support/LineSink.h"
#include "support/TestMain.h"

#include <QLineEdit>

// The fixture's names stay inside this file's namespace: the folder's
// sources are compiled in batches.
namespace StockTextsCase {

using namespace StockDocFixture;

// The three editors below each hand finished lines to a sink, and every helper returns a count
// that ControlTextTable::verify compares with the prompt. Each row runs one editor on the stack,
// so nothing carries over between rows apart from the resetRows rows.
class TestStockTexts : public AccountSetCase {
    Q_OBJECT

    class PurchaseSink : public TestLines::LineSink<ComeInLineOwner, tagComeInSub> {
    public:
        // The purchase editor reads rows back from the lines already handed on, and FindProduct
        // answers -1 for any text. No earlier line can interfere with the one under test.
        tagComeInSub LineOfRow(int row) const override { return lines.value(row); }
        int FindProduct(const QString&) const override { return -1; }
    };

    // Each test function starts from cleared tables plus one receipt of P. The QVERIFY stops the
    // set-up if receive returns an empty result.
    void resetRows() override {
        resetTables(dm);
        QVERIFY(!receive(dm, P, 10, "5").isEmpty());
    }

    // Types `text` into the product edit and leaves it: the text is looked up.
    qint64 lookUp(DropDownEdit* product, const QString& text) {
        QLineEdit* typed = product->lineEdit();
        typed->setText(text);
        // setText does not emit textEdited, so it is emitted by hand. Together with
        // editingFinished, the edit reaches the editor as a user's typing would.
        emit typed->textEdited(text);
        emit typed->editingFinished();
        // A refusal counts as 0 lines handed on. A lookup that passes without the message returns
        // -1, which never equals the 0 or 1 verify expects, so such a row fails.
        return prompt->said(TextInput::ControlMessage) ? 0 : -1;
    }

    // The product, batch, price and number are all filled first, so a plain row differs from a
    // refused one only in the field under test.
    qint64 purchaseLine(const QString& field, const QString& text) {
        PurchaseSink sink;
        TfrmComeInInput editor(dm, &sink);
        editor.InitNew(QString(), 2);
        editor.TakeFoundProduct({P, S("产品P"), S("P10"), S("个"), S(""), money("5")});
        editor.edtBatchNo->setText(S("B1"));
        editor.cedtPrice->setText(S("5"));
        editor.cedtNumber->setText(S("1"));
        if (field == S("pedtDuct"))
            return lookUp(editor.pedtDuct, text);
        // Any field other than pedtDuct goes into the batch number, replacing B1. The plain row
        // "B2" therefore hands on exactly one line.
        editor.edtBatchNo->setText(text);
        editor.btnOKClick();
        return sink.lines.size();
    }

    qint64 assemblyLine(const QString& field, const QString& text) {
        TestLines::LineSink<RecPrdtLineOwner, tagRecPrdt> sink;
        TfrmRecPrdtInput editor(dm, &sink);
        editor.InitNew(5, W1);
        // The lookup row runs before any product is taken, so the typed text is the only product
        // the editor has seen.
        if (field == S("pedtDuct"))
            return lookUp(editor.pedtDuct, text);
        editor.TakeProduct(P, S("P10"), S("产品P"), QString(), S("个"), money("5"));
        editor.cedtNumber->setText(S("1"));
        // This is setText with no edit signals, so no lookup runs. The refusal must come from
        // btnYesClick checking the text it finds in the edit.
        editor.pedtDuct->lineEdit()->setText(text);
        editor.btnYesClick();
        return sink.lines.size();
    }

    qint64 repricingLine(const QString& field, const QString& text) {
        TestLines::LineSink<PriceLineOwner, tabRecPriceControl> sink;
        TfrmPriceInPut editor(dm, &sink);
        if (field == S("pedtDuct"))
            return lookUp(editor.pedtProduct, text);
        // A product that cannot be taken returns -1, which fails the row instead of passing as
        // "nothing handed on".
        if (!editor.TakeProduct(P.toLongLong()))
            return -1;
        editor.pedtProduct->lineEdit()->setText(text);
        editor.btnYesClick();
        return sink.lines.size();
    }

private slots:
    void controlCharactersAreRefused_data() {
        ControlTextTable::addColumns();
        // Six fields get a NUL row and an ESC row each, twelve refused rows in all. With head "B"
        // and tail "1", the NUL text is B, NUL, 1, and the ESC text is B1 followed by ESC.
        ControlTextTable::addRefused({{"purchase line", "edtBatchNo"},
                                      {"purchase line", "pedtDuct"},
                                      {"assembly line", "pedtDuct"},
                                      {"assembly line", "product text"},
                                      {"repricing line", "pedtDuct"},
                                      {"repricing line", "product text"}},
                                     S("B"), S("1"));
        QTest::newRow("purchase line plain batch")
            << S("purchase line") << S("edtBatchNo") << S("B2") << true;
        // The product-text rows type the product's own name, the one TakeProduct set, so these
        // rows are expected to be taken.
        QTest::newRow("assembly line plain")
            << S("assembly line") << S("product text") << S("产品P") << true;
        QTest::newRow("repricing line plain")
            << S("repricing line") << S("product text") << S("产品P") << true;
    }
    void controlCharactersAreRefused() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        // Any window other than the purchase or assembly line goes to the repricing editor.
        const qint64 handed = window == S("purchase line")   ? purchaseLine(field, text)
                              : window == S("assembly line") ? assemblyLine(field, text)
                                                             : repricingLine(field, text);
        ControlTextTable::verify(*prompt, handed, taken);
    }
};

} // namespace StockTextsCase

using StockTextsCase::TestStockTexts;

SALES_DB_TEST_MAIN(TestStockTexts)
#include "tst_stocktexts.moc"
