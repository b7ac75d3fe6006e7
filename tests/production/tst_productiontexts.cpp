// A control character typed into a text field of the production windows
// (piece-work trades, product groups, the material line editor of a bill of
// materials and the bill itself) is refused with our message before any
// look-up, and nothing is written; a remark, which takes several lines,
// keeps its line breaks.

#include "core/widgets/DropDownEdit.h"
#include "core/widgets/TextInput.h"
#include "production/MaterialInput.h"
#include "production/PMBill.h"
#include "production/ProGroup.h"
#include "production/ProductionFixture.h"
#include "production/WorkSpecial.h"
#include "support/AccountSetCase.h"
#include "support/ControlTextTable.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

// The fixture's names stay inside this file's namespace: the folder's
// sources are compiled in batches.
namespace ProductionTextsCase {

using namespace ProductionFixture;

class TestProductionTexts : public AccountSetCase {
    Q_OBJECT

    void resetRows() override {
        resetProduction(dm);
        TestRows::clearTables(dm, {"TabWorkProcedure", "TabWorkType"});
    }

    static void type(QWidget& window, const QString& field, const QString& text) {
        if (auto* memo = window.findChild<QPlainTextEdit*>(field))
            memo->setPlainText(text);
        else
            window.findChild<QLineEdit*>(field)->setText(text);
    }

    qint64 trade(const QString& field, const QString& text) {
        TfrmWorkSpecial trades;
        scriptDialog<TfrmSubWorkType>(
            [&](TfrmSubWorkType& dialog) {
                dialog.dedtTypeName->setText(S("钳工"));
                type(dialog, field, text);
                dialog.btn_SubWorkTypeClick();
            },
            [&] { trades.N4Click(TfrmWorkSpecial::AddTag); });
        return count(dm, S("SELECT COUNT(*) FROM TabWorkType"));
    }

    qint64 productGroup(const QString& field, const QString& text) {
        TfrmProGroup groups;
        groups.Init();
        groups.N2Click();
        groups.edtName->setText(S("组一"));
        groups.lbPro->setCurrentRow(0);
        groups.SpeedButton1Click(TfrmProGroup::AddOne);
        type(groups, field, text);
        groups.BitBtn1Click();
        return count(dm, S("SELECT COUNT(*) FROM TabProductGroup"));
    }

    // A line of the bill of materials: the product typed and left (it is
    // looked up), or a product taken and its shown text changed.
    qint64 materialLine(const QString& field, const QString& text) {
        auto bill = shown<TfrmPM>(900, 520);
        scriptDialog<TfrmMaterialInput>(
            [&](TfrmMaterialInput& dialog) {
                QLineEdit* product = dialog.pedtDuct->lineEdit();
                if (field == S("pedtDuct")) {
                    product->setText(text);
                    emit product->textEdited(text);
                    emit product->editingFinished();
                    if (prompt->said(TextInput::ControlMessage))
                        return;
                    // Not refused: a product is taken so that a line follows.
                }
                dialog.TakeProduct(C, S("P21"), S("货品C"), S("S21"), S("个"));
                if (field != S("pedtDuct"))
                    product->setText(text);
                dialog.cedtNumber->setText(S("2"));
                dialog.btnOkClick();
            },
            [&] { bill->tbAddClick(); });
        return bill->LineCount();
    }

    qint64 billOfMaterials(const QString& field, const QString& text) {
        auto bill = shown<TfrmPM>(900, 520);
        bill->TakeProduct(S("P20"), S("货品A"), S("S20"));
        bill->dectName->setText(S("A的物料"));
        tagRecPrdt line;
        line.ProductID = C;
        line.ProductNO = S("P21");
        line.ProductName = S("货品C");
        line.CUnit = S("个");
        line.Quantity = 2;
        bill->AddLine(line);
        type(*bill, field, text);
        bill->Save();
        return count(dm, S("SELECT COUNT(*) FROM TabGroupMaterial"));
    }

private slots:
    void controlCharactersAreRefused_data() {
        ControlTextTable::addColumns();
        ControlTextTable::addRefused({{"trade", "dedtTypeName"},
                                      {"trade", "dmRemark"},
                                      {"product group", "edtName"},
                                      {"product group", "mRemark"},
                                      {"material line", "pedtDuct"},
                                      {"material line", "product text"},
                                      {"bill of materials", "dectName"},
                                      {"bill of materials", "edtRemark"}},
                                     S("甲"), S("乙"));
        QTest::newRow("trade name plain") << S("trade") << S("dedtTypeName") << S("电工") << true;
        QTest::newRow("group name plain")
            << S("product group") << S("edtName") << S("组二") << true;
        QTest::newRow("material line plain")
            << S("material line") << S("product text") << S("货品C") << true;
        QTest::newRow("bill remark plain")
            << S("bill of materials") << S("edtRemark") << S("备注") << true;
        // Multi-line remarks keep line breaks and tabs.
        const QString lines = S("第一行\n\t第二行");
        QTest::newRow("trade remark lines") << S("trade") << S("dmRemark") << lines << true;
        QTest::newRow("group remark lines") << S("product group") << S("mRemark") << lines << true;
    }
    void controlCharactersAreRefused() {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const qint64 written = window == S("trade")           ? trade(field, text)
                               : window == S("product group") ? productGroup(field, text)
                               : window == S("material line") ? materialLine(field, text)
                                                              : billOfMaterials(field, text);
        ControlTextTable::verify(*prompt, written, taken);
    }
};

} // namespace ProductionTextsCase

using ProductionTextsCase::TestProductionTexts;

SALES_DB_TEST_MAIN(TestProductionTexts)
#include "tst_productiontexts.moc"
