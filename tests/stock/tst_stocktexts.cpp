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
#include "support/LineSink.h"
#include "support/TestMain.h"

#include <QLineEdit>

// The fixture's names stay inside this file's namespace: the folder's
// sources are compiled in batches.
namespace StockTextsCase {

using namespace StockDocFixture;

class TestStockTexts : public AccountSetCase {
    Q_OBJECT

    class PurchaseSink : public TestLines::LineSink<ComeInLineOwner, tagComeInSub> {
    public:
        tagComeInSub LineOfRow(int row) const override { return lines.value(row); }
        int FindProduct(const QString&) const override { return -1; }
    };

    void resetRows() override {
        resetTables(dm);
        QVERIFY(!receive(dm, P, 10, "5").isEmpty());
    }

    // Types `text` into the product edit and leaves it: the text is looked up.
    qint64 lookUp(DropDownEdit* product, const QString& text) {
        QLineEdit* typed = product->lineEdit();
        typed->setText(text);
        emit typed->textEdited(text);
        emit typed->editingFinished();
        return prompt->said(TextInput::ControlMessage) ? 0 : -1;
    }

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
        editor.edtBatchNo->setText(text);
        editor.btnOKClick();
        return sink.lines.size();
    }

    qint64 assemblyLine(const QString& field, const QString& text) {
        TestLines::LineSink<RecPrdtLineOwner, tagRecPrdt> sink;
        TfrmRecPrdtInput editor(dm, &sink);
        editor.InitNew(5, W1);
        if (field == S("pedtDuct"))
            return lookUp(editor.pedtDuct, text);
        editor.TakeProduct(P, S("P10"), S("产品P"), QString(), S("个"), money("5"));
        editor.cedtNumber->setText(S("1"));
        editor.pedtDuct->lineEdit()->setText(text);
        editor.btnYesClick();
        return sink.lines.size();
    }

    qint64 repricingLine(const QString& field, const QString& text) {
        TestLines::LineSink<PriceLineOwner, tabRecPriceControl> sink;
        TfrmPriceInPut editor(dm, &sink);
        if (field == S("pedtDuct"))
            return lookUp(editor.pedtProduct, text);
        if (!editor.TakeProduct(P.toLongLong()))
            return -1;
        editor.pedtProduct->lineEdit()->setText(text);
        editor.btnYesClick();
        return sink.lines.size();
    }

private slots:
    void controlCharactersAreRefused_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        const QString nul = S("B") + QChar(0) + S("1");
        const QString escape = S("B1") + QChar(0x1b);
        const QList<std::pair<const char*, const char*>> fields{
            {"purchase line", "edtBatchNo"}, {"purchase line", "pedtDuct"},
            {"assembly line", "pedtDuct"},   {"assembly line", "product text"},
            {"repricing line", "pedtDuct"},  {"repricing line", "product text"}};
        for (const auto& [dialog, field] : fields) {
            QTest::addRow("%s %s NUL", dialog, field) << S(dialog) << S(field) << nul << false;
            QTest::addRow("%s %s ESC", dialog, field) << S(dialog) << S(field) << escape << false;
        }
        QTest::newRow("purchase line plain batch")
            << S("purchase line") << S("edtBatchNo") << S("B2") << true;
        QTest::newRow("assembly line plain")
            << S("assembly line") << S("product text") << S("产品P") << true;
        QTest::newRow("repricing line plain")
            << S("repricing line") << S("product text") << S("产品P") << true;
    }
    void controlCharactersAreRefused() {
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const qint64 handed = dialog == S("purchase line")   ? purchaseLine(field, text)
                              : dialog == S("assembly line") ? assemblyLine(field, text)
                                                             : repricingLine(field, text);
        QCOMPARE(prompt->said(TextInput::ControlMessage), !taken);
        QCOMPARE(handed, qint64(taken ? 1 : 0));
    }
};

} // namespace StockTextsCase

using StockTextsCase::TestStockTexts;

SALES_DB_TEST_MAIN(TestStockTexts)
#include "tst_stocktexts.moc"
