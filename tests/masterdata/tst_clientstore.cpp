/*
 * Tests ClientStore's category numbering, deletion, moving, workbook import and text spreading
 * against one test database that initTestCase opens once. init calls resetClients before every
 * slot, so each slot starts from the same rows and needs no particular order. Prompts shown by the
 * store are captured by a RecordingPrompt created in the slot, and their texts and titles are
 * compared. Delete tests pass a lambda as the per-client check and record which IDs the store
 * asked about. This shows when checking stops and that nothing is deleted once one client is
 * refused.
 */
#include "StoreFixture.h"
#include "masterdata/ClientStore.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

using namespace StoreFixture;

class TestClientStore : public QObject {
    Q_OBJECT

    TestDatabase db;
    TdmPublic dm;

    // Keeps clients 1 and 2 and root category 0, and empties tabSales and tabRemain. It also
    // resets the counter in TabAuthor row 42 to 100, which importsAWorkbook reads before importing
    // and expects to grow by one per imported row.
    void resetClients() {
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabClient WHERE ID > 2")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabCltType WHERE id <> 0")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabSales")));
        QVERIFY(dm.ExecSql(QStringLiteral("DELETE FROM tabRemain")));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = 100 WHERE ID = 42")));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    void init() { resetClients(); }

    void newCategoryIdsSpellThePath() {
        RecordingPrompt prompt;
        // With no categories yet, the first child of the root is 1.
        QCOMPARE(ClientStore::NewCategoryId(dm, QStringLiteral("0")), std::optional<qint64>(1));
        QVERIFY(addCategory(dm, 1, 0, QStringLiteral("甲")));
        // The first child of a non-root parent p is p*1000+1, so under 1 it is 1001.
        QCOMPARE(ClientStore::NewCategoryId(dm, QStringLiteral("1")), std::optional<qint64>(1001));
        QVERIFY(addCategory(dm, 12, 0, QStringLiteral("十二")));
        // A new root child is the largest existing one plus one: with 1 and 12 present it is 13,
        // and the gap 2..11 is not filled.
        QCOMPARE(ClientStore::NewCategoryId(dm, QStringLiteral("0")), std::optional<qint64>(13));
        // Category 12 has no child yet, so its first is 12*1000+1 = 12001.
        QCOMPARE(ClientStore::NewCategoryId(dm, QStringLiteral("12")),
                 std::optional<qint64>(12001));
        QVERIFY(addCategory(dm, 12001, 12, QStringLiteral("a")));
        QCOMPARE(ClientStore::NewCategoryId(dm, QStringLiteral("12")),
                 std::optional<qint64>(12002));
        // Successful numbering never shows a prompt.
        QVERIFY(prompt.texts().isEmpty());
    }

    void categoryIdsThatCannotBeMadeAreRefused_data() {
        QTest::addColumn<qint64>("parent");
        QTest::addColumn<qint64>("largestChild");
        QTest::addColumn<QString>("text");
        // 2147484*1000+1 = 2147484001 exceeds 2147483647, the largest 32-bit int, so the id is
        // refused as too many levels. A largestChild of -1 means no child row is added first.
        QTest::newRow("beyond the int column")
            << qint64(2147484) << qint64(-1)
            << QStringLiteral("分类级数太多，不能再增加下级分类！");
        // With 5999 present the next child would be 6000, past the last slot 5*1000+999, so the
        // parent is reported full.
        QTest::newRow("a thousandth child")
            << qint64(5) << qint64(5999) << QStringLiteral("该分类的下级分类已满，不能再增加！");
    }
    void categoryIdsThatCannotBeMadeAreRefused() {
        QFETCH(qint64, parent);
        QFETCH(qint64, largestChild);
        QFETCH(QString, text);
        if (largestChild >= 0)
            QVERIFY(addCategory(dm, largestChild, parent, QStringLiteral("last")));
        RecordingPrompt prompt;
        // A refusal returns an empty optional and shows exactly one prompt, with the title checked
        // below.
        QVERIFY(!ClientStore::NewCategoryId(dm, QString::number(parent)));
        QCOMPARE(prompt.texts(), QStringList{text});
        QCOMPARE(prompt.requests()[0].title, QStringLiteral("系统提示"));
    }

    // Tree: root 0, then 1 → 1001 → 1001001, and 2. Clients 10 and 11 sit below 1 and client 12
    // sits in 2. Default client 2 is moved into 1001 to show that it is reset rather than deleted.
    void categoryDeleteChecksEveryClientFirst() {
        QVERIFY(addCategory(dm, 1, 0, QStringLiteral("甲")));
        QVERIFY(addCategory(dm, 1001, 1, QStringLiteral("甲一")));
        QVERIFY(addCategory(dm, 1001001, 1001, QStringLiteral("甲一一")));
        QVERIFY(addCategory(dm, 2, 0, QStringLiteral("乙")));
        QVERIFY(addClient(dm, 10, 1));
        QVERIFY(addClient(dm, 11, 1001001));
        QVERIFY(addClient(dm, 12, 2));
        QVERIFY(dm.ExecSql(QStringLiteral("UPDATE tabClient SET classID = 1001 WHERE ID = 2")));
        const QList<cltType> categories = ClientStore::LoadCategories(dm);
        QCOMPARE(categories.first().id, QStringLiteral("0"));
        // The list holds the category itself and every level below it.
        QCOMPARE(ClientStore::CategoryWithDescendants(categories, QStringLiteral("1")),
                 (QStringList{"1", "1001", "1001001"}));

        QStringList asked;
        // Records each ID the store asks about and refuses only client 11.
        const auto refuseEleven = [&asked](const QString& id) {
            asked << id;
            return id != QLatin1String("11");
        };
        // One refused client makes the whole delete fail: both clients and all five category rows
        // remain, so every client is checked before anything is removed.
        QVERIFY(!ClientStore::DeleteCategory(dm, categories, QStringLiteral("1"),
                                             QStringLiteral("甲"), QStringLiteral("客户信息"),
                                             refuseEleven));
        QCOMPARE(asked, (QStringList{"10", "11"})); // the default client is never asked
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ID IN (10, 11)")),
                 2);
        // Five rows: root 0 plus the four added categories.
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabCltType")), 5);

        // When every check passes, clients 10 and 11 go, client 12 in category 2 stays, and client
        // 2 is kept with classID reset to 0. Only categories 0 and 2 remain, and one log row
        // carries the deleted category's name in its remark.
        QVERIFY(ClientStore::DeleteCategory(dm, categories, QStringLiteral("1"),
                                            QStringLiteral("甲"), QStringLiteral("客户信息"),
                                            [](const QString&) { return true; }));
        QCOMPARE(column(dm, QStringLiteral("SELECT ID FROM tabClient WHERE ID >= 2 ORDER BY ID")),
                 (QStringList{"2", "12"}));
        QCOMPARE(scalar(dm, QStringLiteral("SELECT classID FROM tabClient WHERE ID = 2")).toInt(),
                 0);
        QCOMPARE(column(dm, QStringLiteral("SELECT id FROM tabCltType ORDER BY id")),
                 (QStringList{"0", "2"}));
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QStringLiteral("删除分类甲")}),
                 1);
    }

    void clientDeleteStopsAtTheFirstRefusal() {
        for (int id : {10, 11, 12})
            QVERIFY(addClient(dm, id, 0));
        QStringList asked;
        const auto check = [&asked](const QString& id) {
            asked << id;
            return id != QLatin1String("11");
        };
        // The return value counts deleted clients: 10 is deleted, 11 stops the run, and 12 is
        // never asked, although it would pass.
        QCOMPARE(ClientStore::DeleteClients(dm, {"10", "11", "12"}, check), 1);
        QCOMPARE(asked, (QStringList{"10", "11"}));
        QCOMPARE(column(dm, QStringLiteral("SELECT ID FROM tabClient WHERE ID > 2 ORDER BY ID")),
                 (QStringList{"11", "12"}));
        // Client 2 is kept and not counted, so only 12 is deleted and the result is 1.
        QCOMPARE(ClientStore::DeleteClients(dm, {"2", "12"}, [](const QString&) { return true; }),
                 1);
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE ID = 2")), 1);
    }

    void movesClientsTogether() {
        QVERIFY(addCategory(dm, 2, 0, QStringLiteral("乙")));
        QVERIFY(addClient(dm, 10, 0));
        QVERIFY(addClient(dm, 11, 0));
        QVERIFY(ClientStore::MoveClients(dm, {"10", "11"}, QStringLiteral("2")));
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabClient WHERE classID = 2")), 2);
    }

    void importsAWorkbook() {
        // With 40 as the largest client ID, a row without a number gets the running number 41,
        // padded to four digits: "0041".
        QVERIFY(addClient(dm, 40, 0));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clients.xls"));
        const QVariantList header{QStringLiteral("客户编号"), QStringLiteral("客户名称")};
        const QString quoted = QStringLiteral("O'Neil \"大\" -- 100%");
        QString error;
        // The header row is skipped. By the reads below, cell 0 is ClientNO, 1 ClientName, 2
        // ManName, 6 Commerce, 9 CreditDegree, 10 Rebate and 11 ImpInfo. The "X1" row has an empty
        // name, so reading stops there and the last row is never imported.
        QVERIFY2(WriteXlsFixture(
                     path,
                     {header,
                      {QVariant(), QStringLiteral("无编号"), QStringLiteral("李四"),
                       QStringLiteral("经理"), QStringLiteral("010-1"), QVariant(),
                       QStringLiteral("100083"), QStringLiteral("送货"), QStringLiteral("A"),
                       QStringLiteral("abc"), -1},
                      {1001.0, quoted, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                       QVariant(), QVariant(), 5000.5, 0.9, QStringLiteral("工行"),
                       QStringLiteral("6222"), QStringLiteral("税1"), QStringLiteral("备注")},
                      {QStringLiteral("X1"), QVariant()},
                      {QStringLiteral("after the end"), QStringLiteral("not read")}},
                     &error),
                 qPrintable(error));
        const qint64 counterBefore =
            count(dm, QStringLiteral("SELECT AuthorNum FROM TabAuthor WHERE ID = 42"));
        RecordingPrompt prompt;
        // Only the two named rows are imported.
        QVERIFY(ClientStore::ImportClients(dm, path));
        QCOMPARE(prompt.texts(), QStringList{QStringLiteral("客户数据成功导入！")});
        // IDs come from the counter as one block; the running number follows the largest ID.
        QCOMPARE(column(dm,
                        QStringLiteral("SELECT ClientNO FROM tabClient WHERE ID > ? ORDER BY ID"),
                        {counterBefore}),
                 (QStringList{"0041", "1001"}));
        // The counter grows by exactly the two imported rows.
        QCOMPARE(count(dm, QStringLiteral("SELECT AuthorNum FROM TabAuthor WHERE ID = 42")),
                 counterBefore + 2);
        DataQuery first(dm.acnDB);
        QVERIFY(
            TdmPublic::ExecQuery(first,
                                 QStringLiteral("SELECT CreditDegree, Rebate, Commerce, ManName, "
                                                "CSFlag FROM tabClient WHERE ClientName = ?"),
                                 {QStringLiteral("无编号")}, 1));
        // Unparsable "abc" becomes an empty Money, and a rebate of -1 is stored as 1.0.
        QCOMPARE(first.money(0), Money());
        QCOMPARE(first.number(1), 1.0);
        QCOMPARE(first.text(2), QStringLiteral("100083"));
        QCOMPARE(first.text(3), QStringLiteral("李四"));
        QCOMPARE(first.integer(4), 0);
        DataQuery second(dm.acnDB);
        QVERIFY(
            TdmPublic::ExecQuery(second,
                                 QStringLiteral("SELECT ClientName, CreditDegree, Rebate, ImpInfo "
                                                "FROM tabClient WHERE ClientNO = '1001'"),
                                 {}, 1));
        // Apostrophe, double quotes, "--" and "%" are stored unchanged.
        QCOMPARE(second.text(0), quoted);
        // Numeric cells keep their value: 5000.5 here, and 1001.0 became the number "1001" without
        // decimals.
        QCOMPARE(second.money(1), *Money::parse(QStringLiteral("5000.5")));
        QCOMPARE(second.number(2), 0.9);
        QCOMPARE(second.text(3), QStringLiteral("工行"));
    }

    // Two ways to break row four: a 256-character name, or, when badName is invalid, a
    // 256-character cell 11 (ImpInfo).
    void aFaultyRowImportsNothing_data() {
        QTest::addColumn<QVariant>("badName");
        QTest::newRow("a name longer than its column") << QVariant(QString(256, QLatin1Char('x')));
        QTest::newRow("a bank longer than its column") << QVariant();
    }
    void aFaultyRowImportsNothing() {
        QFETCH(QVariant, badName);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xls"));
        // Rows one to three and five are valid, yet a fault in row four leaves the client count
        // unchanged: the import is all or nothing.
        QList<QVariantList> rows{{QStringLiteral("head")}};
        for (int i = 1; i <= 3; ++i)
            rows << QVariantList{QVariant(), QStringLiteral("客户%1").arg(i)};
        QVariantList fourth{QVariant(), badName.isValid() ? badName : QStringLiteral("第四")};
        if (!badName.isValid()) {
            // Pads the row so that the long text lands in cell 11.
            while (fourth.size() < 11)
                fourth << QVariant();
            fourth << QString(256, QLatin1Char('y')); // ImpInfo holds 255
        }
        rows << fourth << QVariantList{QVariant(), QStringLiteral("第五")};
        QVERIFY(WriteXlsFixture(path, rows));
        const qint64 before = count(dm, QStringLiteral("SELECT COUNT(*) FROM tabClient"));
        RecordingPrompt prompt;
        QVERIFY(!ClientStore::ImportClients(dm, path));
        QCOMPARE(prompt.texts(), QStringList{ImportFailed});
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM tabClient")), before);
    }

    void aFileThatIsNoWorkbookSaysSo() {
        RecordingPrompt prompt;
        // A missing file gives the same failure prompt as a faulty row.
        QVERIFY(!ClientStore::ImportClients(dm, QStringLiteral("/nonexistent/x.xls")));
        QCOMPARE(prompt.texts(), QStringList{ImportFailed});
    }

    void spreadsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spread");
        // Width 1 puts one space after every character, the last included; empty text stays empty.
        QTest::newRow("post code") << QStringLiteral("100083") << QStringLiteral("1 0 0 0 8 3 ");
        QTest::newRow("Chinese") << QStringLiteral("北京") << QStringLiteral("北 京 ");
        QTest::newRow("empty") << QString() << QString();
    }
    void spreadsText() {
        QFETCH(QString, text);
        QFETCH(QString, spread);
        QCOMPARE(ClientStore::SpreadText(text, 1), spread);
    }
};

SALES_DB_TEST_MAIN(TestClientStore)
#include "tst_clientstore.moc"
