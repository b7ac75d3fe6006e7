// The product dialog in edit mode closes after either answer to its save
// question, and a list whose query fails keeps the columns it showed.

#include "core/widgets/PagedQueryModel.h"
#include "masterdata/PrdtEdt.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QLineEdit>

using TestRows::S;

class TestSmallFaults : public AccountSetCase {
    Q_OBJECT

    void resetRows() override {
        // Empties the product table, then inserts the one product with ID 7 that each test edits
        // or lists; only the INSERT's result is checked.
        dm.ExecSql(S("DELETE FROM tabProduct"));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                             "SellPrice, UpLimit, LowLimit) VALUES (7, 'A-7', '扳手', '1', 3, 5, "
                             "0)")));
    }

private slots:
    // Each row pairs the answer to the save question with the name the table must hold afterward
    // and the dialog's result: OK writes the new name and accepts, while Cancel keeps the old name
    // and rejects.
    void editedProductClosesAfterEitherAnswer_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("result");
        QTest::newRow("OK saves and closes") << true << S("扳手二号") << int(QDialog::Accepted);
        QTest::newRow("Cancel closes unsaved") << false << S("扳手") << int(QDialog::Rejected);
    }
    void editedProductClosesAfterEitherAnswer() {
        QFETCH(bool, confirm);
        QFETCH(QString, storedName);
        QFETCH(int, result);
        TFrmPrdtEdt editor;
        editor.FillPickLists();
        editor.StartEdit(S("7"), S("1"), S("商品"));
        editor.show();
        editor.edtName->setText(S("扳手二号"));
        // The queued answer is what the prompt returns to the save question, so btnOKClick must
        // return true only when OK lets the save go through.
        prompt->queue(confirm ? PromptAnswer::Ok : PromptAnswer::Cancel);
        QCOMPARE(editor.btnOKClick(), confirm);
        QCOMPARE(prompt->texts(), QStringList{S("是否要覆盖该记录?")});
        // Both answers must hide the dialog; only the result code tells them apart.
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), result);
        // Reads the name back through its own query, so the check sees what reached the table, not
        // what is in the edit box.
        DataQuery row(dm.acnDB);
        QVERIFY(
            TdmPublic::ExecQuery(row, S("SELECT ProductName FROM tabProduct WHERE ID = 7"), {}, 1));
        QCOMPARE(row.text(0), storedName);
    }

    // A new product stays open for the next one after either answer.
    void newProductStaysOpen() {
        TFrmPrdtEdt editor;
        editor.FillPickLists();
        editor.ClearFields();
        editor.StartNew(S("1"), S("商品"));
        editor.show();
        editor.edtNo->setText(S("A-8"));
        editor.edtName->setText(S("钳子"));
        // Unlike edit mode, Cancel here must leave the dialog shown and return false.
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!editor.btnOKClick());
        QVERIFY(editor.isVisible());
    }

    // After a second query fails on the unknown column Missing, the model must keep its three
    // columns from the first query while its rows drop to none; fieldName(2) is compared in lower
    // case, so the check does not depend on how the backend spells the column.
    void failedQueryKeepsTheColumns() {
        PagedQueryModel model(dm.acnDB);
        QVERIFY(model.setQuery(S("SELECT ID, ProductNO, ProductName FROM tabProduct"), {}));
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.setQuery(S("SELECT ID, Missing FROM tabProduct"), {}));
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.fieldName(2).toLower(), S("productname"));
        QCOMPARE(model.rowCount(), 0);
    }
};

SALES_DB_TEST_MAIN(TestSmallFaults)
#include "tst_smallfaults.moc"
