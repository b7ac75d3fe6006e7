/*
 * Tests for ProductStore's static calls, run against one test database that initTestCase opens
 * with its schema. Before each test, init empties the category, product, unit, stock and
 * order/quotation line tables, keeping only root category 1, so no rows carry over from one test
 * to the next. The tests cover how child category codes are made and when they are refused, which
 * deletes are refused, the stock column of the product list query, numbers drawn from a tick
 * source, and workbook import. addType and ticks build the categories and tick sources the tests
 * pass in.
 */
#include "StoreFixture.h"
#include "masterdata/ProductStore.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

using namespace StoreFixture;

namespace {

// Inserts a category row from code, parent code and name through a parameterised statement. It
// returns ExecSql's result so callers can wrap it in QVERIFY.
bool addType(TdmPublic& dm, qint64 code, qint64 parent, const QString& name) {
    return dm.ExecSql(QStringLiteral("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) "
                                     "VALUES (?, ?, ?)"),
                      {code, parent, name});
}

// A tick count that moves on by one each time it is read.
ProductStore::TickSource ticks(qint64 start) {
    // The count sits in a shared_ptr so every copy of the returned function moves the same
    // counter. Each call returns the current value and then steps it, so ticks(5) yields 5, 6, 7
    // and so on.
    auto next = std::make_shared<qint64>(start);
    return [next] { return (*next)++; };
}

} // namespace

class TestProductStore : public QObject {
    Q_OBJECT

    TestDatabase db;
    // The data module every ProductStore call receives. It is opened once in initTestCase and
    // stays open for every test.
    TdmPublic dm;

private slots:
    void initTestCase() {
        QString error;
        // If the schema cannot be set up, the error text is shown and the remaining tests do not
        // run.
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    void init() {
        // Category 1 is kept because the tests use it as the root: NextChildCode starts from "1",
        // and LoadTypes is expected to list it first.
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabPrdtType WHERE PrdtTypeId <> 1")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabProduct")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabUnitSub")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct")));
        // The sales order, purchase order and quotation line tables are emptied too, so a line
        // inserted by one data row of productsStillOrderedAreKept cannot refuse a delete in the
        // next.
        for (const char* lines : {"TabOutOrderSub", "TabInOrderSub", "tabQuoteSub"})
            QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM ") + QLatin1String(lines)));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = 100 WHERE ID = 41")));
    }

    // A child code is the parent's code followed by a three-digit counter. Root 1 first gets 1001;
    // once 1001 exists the next is 1002; the first child of 1002 is 1002001. None of these calls
    // shows a prompt.
    void childCodesAppendThreeDigits() {
        RecordingPrompt prompt;
        QCOMPARE(ProductStore::NextChildCode(dm, QStringLiteral("1")),
                 std::optional<QString>(QStringLiteral("1001")));
        QVERIFY(addType(dm, 1001, 1, QStringLiteral("a")));
        QCOMPARE(ProductStore::NextChildCode(dm, QStringLiteral("1")),
                 std::optional<QString>(QStringLiteral("1002")));
        QVERIFY(addType(dm, 1002, 1, QStringLiteral("b")));
        QCOMPARE(ProductStore::NextChildCode(dm, QStringLiteral("1002")),
                 std::optional<QString>(QStringLiteral("1002001")));
        QVERIFY(prompt.texts().isEmpty());
        QCOMPARE(ProductStore::LoadTypes(dm).first().code, QStringLiteral("1"));
    }

    // Two refusals. A parent that already has ten digits cannot gain another level. Root 1 with
    // child 1999 already holds the last three-digit suffix, 999. A largestChild of -1 means no
    // child row is added.
    void codesThatCannotBeMadeAreRefused_data() {
        QTest::addColumn<qint64>("parent");
        QTest::addColumn<qint64>("largestChild");
        QTest::addColumn<QString>("text");
        QTest::newRow("past ten digits") << qint64(1001001001) << qint64(-1)
                                         << QStringLiteral("分类级数太多，不能再增加下级分类！");
        QTest::newRow("a thousandth child")
            << qint64(1) << qint64(1999) << QStringLiteral("该分类的下级分类已满，不能再增加！");
    }
    void codesThatCannotBeMadeAreRefused() {
        QFETCH(qint64, parent);
        QFETCH(qint64, largestChild);
        QFETCH(QString, text);
        // Only the full-parent row needs an existing child; the ten-digit row is refused on its
        // length alone.
        if (largestChild >= 0)
            QVERIFY(addType(dm, largestChild, parent, QStringLiteral("last")));
        RecordingPrompt prompt;
        // A refused code comes back as an empty optional with exactly one message, and no partial
        // code is returned.
        QVERIFY(!ProductStore::NextChildCode(dm, QString::number(parent)));
        QCOMPARE(prompt.texts(), QStringList{text});
    }

    // Category 1001 has a child, so deleting it is refused. Category 1002 holds product 5, which
    // has a unit row and later a stock line. The delete is refused while the stock line exists and
    // goes through once it is gone.
    void categoryDeletes() {
        QVERIFY(addType(dm, 1001, 1, QStringLiteral("a")));
        QVERIFY(addType(dm, 1001001, 1001, QStringLiteral("aa")));
        QVERIFY(addType(dm, 1002, 1, QStringLiteral("b")));
        QVERIFY(addProduct(dm, 5, QStringLiteral("1002")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO tabUnitSub (masterID, unitName, conversion) "
                                          "VALUES (5, '箱', 12)")));
        // The prompt is created after the setup inserts, so it records only the texts the deletes
        // show. lastText reads the newest one.
        RecordingPrompt prompt;
        QVERIFY(!ProductStore::DeleteType(dm, QStringLiteral("1001"), QStringLiteral("a"),
                                          QStringLiteral("商品信息")));
        QCOMPARE(prompt.lastText(), QStringLiteral("该分类还有下级分类，不能删除!"));
        QVERIFY(addStockLine(dm, 5, 3));
        QVERIFY(!ProductStore::DeleteType(dm, QStringLiteral("1002"), QStringLiteral("b"),
                                          QStringLiteral("商品信息")));
        QCOMPARE(prompt.lastText(), QStringLiteral("该商品在商品明细中有记录，不能删除！"));
        // The refused delete leaves product 5 in place: a refusal removes nothing.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabProduct")), 1);
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct")));
        QVERIFY(ProductStore::DeleteType(dm, QStringLiteral("1002"), QStringLiteral("b"),
                                         QStringLiteral("商品信息")));
        // A successful category delete also removes the category's products and their tabUnitSub
        // rows (masterID 5). Only 1002 leaves the category table.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabProduct")), 0);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabUnitSub")), 0);
        QCOMPARE(
            column(dm, QStringLiteral("SELECT PrdtTypeId FROM tabPrdtType ORDER BY PrdtTypeId")),
            (QStringList{"1", "1001", "1001001"}));
    }

    // Products 1, 2 and 3 are deleted in that order. Product 1 goes; product 2 has a stock line,
    // so the run stops there and 3 is never tried. The return value 1 is the number actually
    // deleted.
    void productDeleteStopsAtStockLines() {
        for (int id : {1, 2, 3})
            QVERIFY(addProduct(dm, id, QStringLiteral("1")));
        QVERIFY(addStockLine(dm, 2, 1, 1)); // even a reversed line keeps the product
        RecordingPrompt prompt;
        QCOMPARE(ProductStore::DeleteProducts(dm, {"1", "2", "3"}), 1);
        QCOMPARE(prompt.texts(),
                 QStringList{QStringLiteral("该商品在商品明细中有记录，不能删除！")});
        QCOMPARE(column(dm, QStringLiteral("SELECT ID FROM tabProduct ORDER BY ID")),
                 (QStringList{"2", "3"}));
    }

    // A product an order or quotation line names stays, as one with stock lines
    // does, whether it is deleted alone or with its category.
    void productsStillOrderedAreKept_data() {
        // Each row inserts one order or quotation line that names product 2, together with the
        // refusal text that table should cause.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("sales order")
            << QStringLiteral(
                   "INSERT INTO TabOutOrderSub (OrderID, ProductID, CurNumber) VALUES (1, 2, 5)")
            << QStringLiteral("销售订单中有该商品的记录，不能删除！");
        QTest::newRow("purchase order")
            << QStringLiteral(
                   "INSERT INTO TabInOrderSub (OrderID, ProductID, CurNumber) VALUES (1, 2, 5)")
            << QStringLiteral("采购订单中有该商品的记录，不能删除！");
        QTest::newRow("quotation")
            << QStringLiteral("INSERT INTO tabQuoteSub (PID, ProductID) VALUES (1, 2)")
            << QStringLiteral("报价单中有该商品的记录，不能删除！");
    }
    void productsStillOrderedAreKept() {
        QFETCH(QString, line);
        QFETCH(QString, refusal);
        // The products get their own category, 1003, so that DeleteType covers exactly products 1
        // to 3.
        QVERIFY(addType(dm, 1003, 1, QStringLiteral("c")));
        for (int id : {1, 2, 3})
            QVERIFY(addProduct(dm, id, QStringLiteral("1003")));
        QVERIFY(dm.ExecSql(line));
        RecordingPrompt prompt;
        QVERIFY(!ProductStore::DeleteType(dm, QStringLiteral("1003"), QStringLiteral("c"),
                                          QStringLiteral("商品信息")));
        // A category delete is refused as a whole: all three products survive, and the message
        // names the table that holds the line.
        QCOMPARE(prompt.texts(), QStringList{refusal});
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabProduct")), 3);
        // Cleared so the next comparison sees only the text from DeleteProducts.
        prompt.clear();
        // As with stock lines, product 1 is deleted and the run stops at product 2, leaving 2 and
        // 3.
        QCOMPARE(ProductStore::DeleteProducts(dm, {"1", "2", "3"}), 1);
        QCOMPARE(prompt.texts(), QStringList{refusal});
        QCOMPARE(column(dm, QStringLiteral("SELECT ID FROM tabProduct ORDER BY ID")),
                 (QStringList{"2", "3"}));
    }

    // Product 7 has a line of 10 and a reversed line of 4 (third argument 1). The list statement's
    // column 15 reads 10, so the reversed line is neither added nor subtracted. The statement is
    // built for category "1", with its parameters written to values.
    void stockOnHandLeavesReversedLinesOut() {
        QVERIFY(addProduct(dm, 7, QStringLiteral("1")));
        QVERIFY(addStockLine(dm, 7, 10));
        QVERIFY(addStockLine(dm, 7, 4, 1));
        QVariantList values;
        const QString statement = ProductStore::ProductListStatement(QStringLiteral("1"), &values);
        DataQuery query(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(query, statement, values, 1));
        // The list has 27 columns. Column 15 is the stock on hand and column 26 a text column; the
        // window tests check the same layout.
        QCOMPARE(query.fieldCount(), 27);
        QCOMPARE(query.money(15), Money::fromInt(10));
        QCOMPARE(query.text(26), QStringLiteral("成品"));
    }

    // "B" is not in use, so it is returned unchanged. "A1" is in use, so numbers come from the
    // tick: 1234500007 gives 00007 and 1234500008 gives 00008, both in use, then 1234500009 gives
    // 00009. The results match the tick's last five digits, zero padded.
    void uniqueNumbersComeFromTheTick() {
        const QSet<QString> inUse{QStringLiteral("A1"), QStringLiteral("00007"),
                                  QStringLiteral("00008")};
        QCOMPARE(ProductStore::UniqueImportNo(QStringLiteral("B"), inUse, ticks(0)),
                 QStringLiteral("B"));
        QCOMPARE(ProductStore::UniqueImportNo(QStringLiteral("A1"), inUse, ticks(1234500007)),
                 QStringLiteral("00009"));
        // A tick stuck at 7 only ever gives 00007, which is in use, so the call gives up with an
        // empty string instead of looping.
        QCOMPARE(
            ProductStore::UniqueImportNo(QStringLiteral("A1"), inUse, [] { return qint64(7); }),
            QString());
    }

    // Product P1 exists before the import. The workbook has a caption row, three data rows and
    // then a row with no name, which ends the import, so "after the end" is never stored. All
    // imported rows go to category 1001, the one passed in.
    void importsAWorkbook() {
        QVERIFY(addProduct(dm, 1, QStringLiteral("1"), QStringLiteral("P1")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("products.xls"));
        QVERIFY(WriteXlsFixture(
            path, {{QStringLiteral("商品名称")},
                   {QStringLiteral("螺丝 M3"), QVariant(), QStringLiteral("M3"),
                    QStringLiteral("个"), QVariant(), QStringLiteral("备注")},
                   {QStringLiteral("ABC垫片"), QStringLiteral("P1"), QVariant(), QVariant(), 2.5},
                   {QStringLiteral("O'x -- 5%"), 1001.0},
                   {QVariant(), QStringLiteral("after the end")}}));
        RecordingPrompt prompt;
        // Ticks start at 4200042, so the row whose number P1 is taken receives 00042.
        QVERIFY(ProductStore::ImportProducts(dm, path, QStringLiteral("1001"), ticks(4200042)));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("客户数据成功导入！")});
        // ID > 100 leaves out product 1, added before the import. The expected numbers are 0001
        // for the row with no number, 00042 for the P1 clash, and 1001 for the numeric cell
        // 1001.0, stored without its decimal part.
        QCOMPARE(column(dm, QStringLiteral(
                                "SELECT ProductNO FROM tabProduct WHERE ID > 100 ORDER BY ID")),
                 (QStringList{"0001", "00042", "1001"}));
        // The name with a quote, "--" and "%" is stored verbatim, in workbook order.
        QCOMPARE(column(dm, QStringLiteral(
                                "SELECT ProductName FROM tabProduct WHERE ID > 100 ORDER BY ID")),
                 (QStringList{"螺丝 M3", "ABC垫片", "O'x -- 5%"}));
        QCOMPARE(
            column(dm, QStringLiteral("SELECT DISTINCT TypeID FROM tabProduct WHERE ID > 100")),
            QStringList{"1001"});
        // No bar code in the table may contain a NUL character, the imported rows included.
        for (const QString& code : column(dm, QStringLiteral("SELECT BarCode FROM tabProduct")))
            QVERIFY2(!code.contains(QChar(0)), qPrintable(code));
        // The 2.5 in the fifth cell of the ABC垫片 row becomes that product's SellPrice, and only
        // one product has it.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabProduct WHERE SellPrice = 2.5")),
                 1);
    }

    // The first data row has no name, so the import stops at once: nothing is stored, the row
    // after it is never read, and the call still reports success with the usual message.
    void anEmptyFirstRowImportsNothingButSucceeds() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.xls"));
        QVERIFY(WriteXlsFixture(path, {{QStringLiteral("商品名称")},
                                       {QVariant(), QStringLiteral("P9")},
                                       {QStringLiteral("never read")}}));
        RecordingPrompt prompt;
        QVERIFY(ProductStore::ImportProducts(dm, path, QStringLiteral("1"), ticks(0)));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("客户数据成功导入！")});
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabProduct")), 0);
    }

    // A price cell that is not a number fails the whole import. The valid row before it is not
    // kept either, so an import is all or nothing, and the only message shown is ImportFailed.
    void aFaultyRowImportsNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xls"));
        QVERIFY(WriteXlsFixture(path, {{QStringLiteral("商品名称")},
                                       {QStringLiteral("好")},
                                       {QStringLiteral("价格错"), QVariant(), QVariant(),
                                        QVariant(), QStringLiteral("十元")},
                                       {QStringLiteral("后")}}));
        RecordingPrompt prompt;
        QVERIFY(!ProductStore::ImportProducts(dm, path, QStringLiteral("1"), ticks(0)));
        QCOMPARE(prompt.texts(), QStringList{ImportFailed});
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabProduct")), 0);
    }
};

SALES_DB_TEST_MAIN(TestProductStore)
#include "tst_productstore.moc"
