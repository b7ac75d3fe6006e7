// The bill of materials and its line dialog on both backends: save, paging,
// changed and deleted lines, one bill per product, the dialog's refusals,
// a bill whose lines are all gone, the close question and the print.

#include "core/documents/LineGrid.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/TemplateRenderer.h"
#include "production/PMBill.h"
#include "production/ProductionFixture.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLineEdit>

using namespace ProductionFixture;

namespace {

// Builds a bill line for material `id` the way the fixture numbers products, "P" + ID with specs
// "S" + ID, so C (21) named 货品C shows in the grid as "货品C(S21)". Only the quantity varies between
// callers.
tagRecPrdt material(const QString& id, const char* name, double quantity) {
    tagRecPrdt l;
    l.ProductID = id;
    l.ProductNO = QStringLiteral("P") + id;
    l.ProductName = S(name);
    l.specs = QStringLiteral("S") + id;
    l.CUnit = S("个");
    l.Quantity = quantity;
    return l;
}

} // namespace

// resetRows lays down the production rows but not A's bill of materials, so every test here starts
// with no TabGroupMaterial rows and counter 26 where a refused save leaves it.
class TestPMBill : public AccountSetCase {
    Q_OBJECT

    void resetRows() override { resetProduction(dm); }

    // Each call opens a separate window, so one test can page to a bill from a second window while
    // the first still holds it.
    std::unique_ptr<TfrmPM> openBill() { return shown<TfrmPM>(900, 520); }
    // A bill for A of C x2 and D x1, saved.
    QString saveBillForA(TfrmPM& bill) {
        // The name carries a quote and a comment dash and the remark SQL wildcards; the stored
        // name is checked later to prove such text goes in exactly as typed.
        bill.TakeProduct(S("P20"), S("货品A"), S("S20"));
        bill.dectName->setText(S("A的物料'--"));
        bill.edtRemark->setText(S("备注%_"));
        bill.AddLine(material(C, "货品C", 2));
        bill.AddLine(material(D, "货品D", 1));
        // The number is read before saving because an empty return is how callers tell a refused
        // save, as the duplicate-product case does.
        const QString number = bill.edtNo->text();
        if (!bill.Save())
            return {};
        return number;
    }
    // Counts the lines of the bill numbered `number` by joining each line to its header through
    // MaterielGroupId = MaterialID. It gives 0 both for a header without lines and for a number no
    // header has.
    qint64 rowsOf(const QString& number) {
        return count(dm,
                     S("SELECT COUNT(*) FROM TabGroupMaterielGroup g JOIN TabGroupMaterial b ON "
                       "b.MaterialID = g.MaterielGroupId WHERE b.MaterialNo = ?"),
                     {number});
    }

private slots:
    void billIsSavedPagedChangedAndPrinted() {
        auto bill = openBill();
        QCOMPARE(bill->windowTitle(), S("商品物料定义"));
        // The reset counter 26 stands at 2 (a refused save leaves it there), so a new bill is
        // offered sequence 0003 and saving raises the counter to 3.
        QCOMPARE(bill->edtNo->text(), S("WL-") + today() + S("-0003"));
        QCOMPARE(bill->statusText(), S("状态: 新建物料单"));
        const QString number = saveBillForA(*bill);
        QVERIFY(!number.isEmpty());
        QVERIFY(prompt->said(S("数据保存完毕!")));
        screenshot(*bill, S("bill_of_materials_saved"));
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 26")), qint64(3));
        QCOMPARE(scalar(dm, S("SELECT MaterialGroup FROM TabGroupMaterial WHERE MaterialNo = ?"),
                        {number})
                     .toString(),
                 S("A的物料'--"));
        // Two lines, each stored under its own WholeNo.
        QCOMPARE(rowsOf(number), qint64(2));
        QCOMPARE(count(dm, S("SELECT COUNT(DISTINCT WholeNo) FROM TabGroupMaterielGroup")),
                 qint64(2));
        // The production bill reads the bill through its view.
        QCOMPARE(count(dm, S("SELECT SUM(MaterielNumber) FROM TabProductMaterie WHERE DuctNo = "
                             "'P20'")),
                 qint64(3));
        QVERIFY(bill->edtNo->isReadOnly());
        QCOMPARE(bill->LineCount(), 2);
        QCOMPARE(bill->lineGrid()->cellText(0, 1), S("货品C(S21)"));

        // A window's first paging finds the latest bill; a change is asked about first.
        auto pager = openBill();
        // Only one bill exists, so paging back from a new window lands on it and a second step
        // back has nowhere to go.
        QVERIFY(pager->StepBill(-1));
        QCOMPARE(pager->edtNo->text(), number);
        QCOMPARE(pager->CbxProduct->text(), S("货品A(S20)"));
        QVERIFY(!pager->StepBill(-1));
        pager->ChangeLine(0, material(C, "货品C", 5));
        // Cancel to the save question keeps the window on the changed bill, so StepBill fails and
        // the edit survives for the save below.
        prompt->queue(PromptAnswer::Cancel);
        QVERIFY(!pager->StepBill(1));
        QCOMPARE(prompt->lastText(), S("物料单发生变化，是否保存？"));
        pager->DeleteLine(1);
        QVERIFY(pager->Save());
        QCOMPARE(rowsOf(number), qint64(1));
        QCOMPARE(count(dm, S("SELECT MaterielNumber FROM TabGroupMaterielGroup")), qint64(5));
        QCOMPARE(pager->LineCount(), 1);

        // A second bill for the same product is refused and writes nothing.
        bill->NewBill();
        prompt->clear();
        QVERIFY(saveBillForA(*bill).isEmpty());
        QCOMPARE(prompt->lastText(), S("已有相同的商品物料！请重输！"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterial")), qint64(1));

        QVERIFY(bill->LoadBillByNo(number));
        // The print variables and rows are copied key by key into TemplateData and rendered
        // through the bill's template; a non-empty file is the only check made on the output.
        const auto common = bill->printVariables();
        QCOMPARE(common.value(S("LibInNo")), number);
        QCOMPARE(common.value(S("mPrdt")), S("货品A(S20)"));
        QCOMPARE(bill->printRows().first().value(S("ProductName")), S("货品C(S21)"));
        QVERIFY(SeedDataFolder(AppFolder()));
        TemplateData data;
        for (auto it = common.cbegin(); it != common.cend(); ++it)
            data.common.set(it.key(), it.value());
        for (const auto& row : bill->printRows()) {
            TemplateValues values;
            for (auto it = row.cbegin(); it != row.cend(); ++it)
                values.set(it.key(), it.value());
            data.records.append(values);
        }
        const QString pdf = AppFolder() + S("materials.pdf");
        QVERIFY(
            TemplatePrint::writePdf(TemplatePrint::templatePath(S("Lib_PMBill.frf")), data, pdf));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }

    // Each row leaves out one of product, name or number; a name or number of one space counts as
    // empty.
    void checksBeforeSaving_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("said");
        QTest::newRow("no product")
            << QString() << S("名") << S("WL-1") << S("商品名称千万不能为空！真的！不骗你！");
        QTest::newRow("no name") << S("P20") << S(" ") << S("WL-1") << S("名称不能为空！");
        QTest::newRow("no number") << S("P20") << S("名") << S(" ") << S("编号不能为空！");
    }
    void checksBeforeSaving() {
        QFETCH(QString, product);
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, said);
        auto bill = openBill();
        if (!product.isEmpty())
            bill->TakeProduct(product, S("货品A"), QString());
        bill->dectName->setText(name);
        bill->edtNo->setText(number);
        bill->AddLine(material(C, "货品C", 2));
        QVERIFY(!bill->Save());
        QCOMPARE(prompt->lastText(), said);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterial")), qint64(0));
        // A refused save does not draw a number: the counter stays at 2.
        QCOMPARE(count(dm, S("SELECT AuthorNum FROM TabAuthor WHERE ID = 26")), qint64(2));
    }

    // The dialog accepts only positive whole quantities of a chosen product; an empty `said` means
    // the line was taken.
    void dialogTakesWholeQuantitiesOfAProduct_data() {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("said"); // empty: taken
        QTest::newRow("whole") << true << S("3") << QString();
        QTest::newRow("fraction") << true << S("2.5") << S("数量为非法数值！");
        QTest::newRow("zero") << true << S("0") << S("数量为非法数值！");
        QTest::newRow("text") << true << S("abc") << S("数量为非法数值！");
        QTest::newRow("negative") << true << S("-1") << S("数量为非法数值！");
        QTest::newRow("no product") << false << S("3") << S("请选择商品名称!");
    }
    void dialogTakesWholeQuantitiesOfAProduct() {
        QFETCH(bool, product);
        QFETCH(QString, quantity);
        QFETCH(QString, said);
        auto bill = openBill();
        // The first lambda acts on the TfrmMaterialInput dialog that the second lambda's
        // tbAddClick opens.
        scriptDialog<TfrmMaterialInput>(
            [&](TfrmMaterialInput& dialog) {
                QCOMPARE(dialog.windowTitle(), S("新增明细"));
                if (product)
                    dialog.TakeProduct(C, S("P21"), S("货品C"), S("S21"), S("个"));
                dialog.cedtNumber->setText(quantity);
                dialog.btnOkClick();
            },
            [&] { bill->tbAddClick(); });
        if (said.isEmpty()) {
            QCOMPARE(bill->LineCount(), 1);
            // Column 0 holds the product number, P21 for C.
            QCOMPARE(bill->lineGrid()->cellText(0, 0), S("P21"));
            QVERIFY(prompt->requests().isEmpty());
        } else {
            QCOMPARE(bill->LineCount(), 0);
            QCOMPARE(prompt->lastText(), said);
        }
    }

    // A bill of materials never lists its own product, directly or through
    // the stored bill of one of its materials, however deep; bills that lead
    // elsewhere are no matter. Other bills are given as "product number:
    // material ID, ...".
    void billListingItsOwnProductIsRefused_data() {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("materials"); // the lines of A's bill
        QTest::addColumn<bool>("changeStored");     // A's bill saved with C, then changed
        QTest::addColumn<bool>("saved");
        // A's bill lists C and then A, so the loop is in the bill itself.
        QTest::newRow("A itself") << QStringList{} << QStringList{C, A} << false << false;
        QTest::newRow("stored bill changed to A itself")
            << QStringList{} << QStringList{A} << true << false;
        // C's stored bill lists A (20), so A made of C contains itself one level down.
        QTest::newRow("through C's bill")
            << QStringList{S("P21:20")} << QStringList{C} << false << false;
        // Two levels: C is made of D, and D of P (10) and A (20).
        QTest::newRow("through C's and D's bills")
            << QStringList{S("P21:22"), S("P22:10,20")} << QStringList{C} << false << false;
        // C leads to D and D only to P, so A made of C and D is saved.
        QTest::newRow("C's bill leads elsewhere")
            << QStringList{S("P21:22"), S("P22:10")} << QStringList{C, D} << false << true;
    }
    void billListingItsOwnProductIsRefused() {
        QFETCH(QStringList, others);
        QFETCH(QStringList, materials);
        QFETCH(bool, changeStored);
        QFETCH(bool, saved);
        // Every header and line inserted below takes the next serial as its WholeNo, so none share
        // one.
        int serial = 800;
        for (const QString& other : others) {
            // For "P22:10,20" this makes header WL-P22 for product P22 and then one line each,
            // quantity 1, for material IDs 10 and 20.
            const QString product = other.section(QLatin1Char(':'), 0, 0);
            TestRows::execOrFail(dm,
                                 S("INSERT INTO TabGroupMaterial (MaterialNo, MaterialGroup, "
                                   "WholeNo, ProductId) VALUES (?, ?, ?, ?)"),
                                 {QVariant(S("WL-") + product), product, serial++, product});
            for (const QString& id : other.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
                TestRows::execOrFail(dm,
                                     S("INSERT INTO TabGroupMaterielGroup (MaterielGroupId, "
                                       "MaterielId, MaterielNumber, WholeNo) SELECT MaterialID, "
                                       "?, 1, ? FROM TabGroupMaterial WHERE MaterialNo = ?"),
                                     {id.toLongLong(), serial++, QVariant(S("WL-") + product)});
            }
        }
        // The other bills' lines, taken before A's bill is touched, so every later count is
        // relative to them.
        const qint64 rowsBefore = count(dm, S("SELECT COUNT(*) FROM TabGroupMaterielGroup"));
        auto bill = openBill();
        bill->TakeProduct(S("P20"), S("货品A"), S("S20"));
        bill->dectName->setText(S("A的物料"));
        // Here A's bill is first stored with C and then changed in the window to A (the row's only
        // material), so the check must also catch a change to a stored bill.
        if (changeStored) {
            bill->AddLine(material(C, "货品C", 2));
            QVERIFY(bill->Save());
            QVERIFY(bill->ChangeLine(0, material(materials.first(), "货品A", 1)));
        } else {
            for (const QString& id : materials)
                bill->AddLine(material(id, "料", 1));
        }
        prompt->clear();
        QCOMPARE(bill->Save(), saved);
        // With a stored bill, its header and single C line must survive the refused save
        // unchanged.
        const qint64 billRows = changeStored ? 1 : 0;
        if (saved) {
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterielGroup")),
                     rowsBefore + materials.size());
            return;
        }
        QCOMPARE(prompt->lastText(), S("组装商品不能作为自身的物料！"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterial WHERE ProductId = 'P20'")),
                 billRows);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterielGroup")), rowsBefore + billRows);
        // Whatever happened, no line of A's bill names A (ID 20).
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterielGroup g JOIN "
                             "TabGroupMaterial b ON b.MaterialID = g.MaterielGroupId WHERE "
                             "b.ProductId = 'P20' AND g.MaterielId = 20")),
                 qint64(0));
    }

    // Two clerks on connections of their own save at once the bills of A
    // (made of C) and of C (made of A), each checked before the other was
    // written: the second save waits for the first and is refused with the
    // loop's text, so no pair of bills leads round in a circle.
    void twoClerksClosingALoopAtOnce() {
        // Builds a bill document without a window on the connection given. `::material` reaches
        // the file's helper, which the lambda's own `material` parameter hides.
        auto billOf = [](TdmPublic& db, const char* product, const QString& material) {
            auto doc = std::make_unique<PMBillDocument>(db);
            doc->clear(QDate::currentDate());
            doc->header.ProductNo = S(product);
            doc->header.MaterialGroup = S(product) + S("的物料");
            doc->lines.append(::material(material, "料", 1));
            return doc;
        };
        auto first = billOf(dm, "P20", C);
        DocumentController controller(dm);
        // The first clerk checks, prepares and writes A's bill inside a transaction left open, so
        // the rows exist but are not yet committed.
        const DocumentAction firstSave = first->saveAction(controller, {});
        QVERIFY(firstSave.check() && firstSave.prepare());
        TransactionGuard guard(dm.acnDB);
        QVERIFY(guard.begun());
        QVERIFY(firstSave.write());
        bool secondChecked = false;
        bool secondSaved = true;
        QString secondFailure;
        // The second clerk runs on a connection of its own opened from the same connection string.
        // Its check cannot see the first clerk's uncommitted rows, so it passes;
        // checkedBeforeCommit marks that point before prepare blocks.
        OverlappingSaves::SecondClerk clerk(
            dm.ConnStr, [&](TdmPublic& own, const std::function<void()>& checkedBeforeCommit) {
                auto second = billOf(own, "P21", A);
                DocumentController ownController(own);
                const DocumentAction save = second->saveAction(ownController, {});
                secondChecked = save.check();
                // SQLite's prepare waits for the first clerk's write lock.
                checkedBeforeCommit();
                const bool prepared = secondChecked && save.prepare();
                TransactionGuard transaction(own.acnDB);
                secondSaved =
                    prepared && transaction.begun() && save.write() && transaction.commit();
                secondFailure = ownController.failureText();
                return QString();
            });
        // The second clerk has checked and is in its save, waiting on the first.
        clerk.untilWaiting(dm);
        QVERIFY(guard.commit());
        // The lambda itself always returns an empty string, so a non-empty result reports a
        // failure from the clerk's own run.
        const QString failure = clerk.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(secondChecked);
        QVERIFY(!secondSaved);
        QCOMPARE(secondFailure, S("组装商品不能作为自身的物料！"));
        // Only the first clerk's header and its one line of C exist.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterial")), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterielGroup")), qint64(1));
    }

    // Loaded from its header, a bill whose lines were all deleted still
    // shows, takes new lines and can be deleted.
    void billWithoutLinesStaysReachable() {
        auto bill = openBill();
        const QString number = saveBillForA(*bill);
        QVERIFY(!number.isEmpty());
        // Index 0 twice: after the first delete the second line moves up to index 0.
        bill->DeleteLine(0);
        bill->DeleteLine(0);
        QVERIFY(bill->Save());
        QCOMPARE(rowsOf(number), qint64(0));
        bill->NewBill();
        QVERIFY(bill->LoadBillByNo(number));
        QCOMPARE(bill->LineCount(), 0);
        // The footer's record count still reads for a bill with no lines.
        QCOMPARE(bill->lineGrid()->footerText(0), S("记录数为：0"));
        bill->AddLine(material(D, "货品D", 4));
        QVERIFY(bill->Save());
        QCOMPARE(rowsOf(number), qint64(1));

        // Answering No leaves the header in place; the Yes after it removes the header and all
        // lines and returns the window to a new bill.
        prompt->queue(PromptAnswer::No);
        bill->DeleteBill();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterial")), qint64(1));
        prompt->queue(PromptAnswer::Yes);
        bill->DeleteBill();
        // The confirmation names the bill by its number.
        QCOMPARE(prompt->requests().at(prompt->requests().size() - 1).text,
                 S("是否确认删除物料组单号为: ") + number + S(" 的记录?"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterial")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabGroupMaterielGroup")), qint64(0));
        QCOMPARE(bill->statusText(), S("状态: 新建物料单"));
    }
};

SALES_DB_TEST_MAIN(TestPMBill)
#include "tst_pmbill.moc"
