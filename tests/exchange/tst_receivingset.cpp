#include "core/schema/AccountSetSchema.h"
#include "exchange/CopyEngine.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/MasterReferences.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <optional>

using namespace ExchangeFixture;
using TestRows::column;
using TestRows::count;
using TestRows::execOrFail;
using TestRows::scalar;

// What an import leaves of the receiving set: a later copy of a branch's
// documents keeps the lines the set's own documents name, base data takes
// away nothing any table names, and a damaged file is refused whole.
class TestReceivingSet : public AccountSetCase {
    Q_OBJECT

protected:
    Lines lines;
    QTemporaryDir folder;
    // The set's base data as the fill leaves it, made once.
    QString baseFile;
    // The row a column's test wrote, taken away before the next.
    struct Named {
        QString table, column;
        QVariant value;
    };
    std::optional<Named> namingRow;

    void resetRows() override {
        if (namingRow) {
            execOrFail(dm,
                       S("DELETE FROM ") + namingRow->table + S(" WHERE ") + namingRow->column +
                           S(" = ?"),
                       {namingRow->value});
            namingRow.reset();
        }
        execOrFail(dm, S("DELETE FROM tabClient WHERE ID = 8802"));
        execOrFail(dm, S("DELETE FROM tabMan WHERE ManID = '08803'"));
        execOrFail(dm, S("DELETE FROM tabPlace WHERE ID = 8804"));
        QVERIFY(clearDocuments(dm));
        QVERIFY(TestRows::clearTables(dm, {"TabOutOrder", "TabOutOrderSub", "tabRebate"}));
        execOrFail(dm, S("DELETE FROM tabExchangeOrigin WHERE ID <> 0"));
        QVERIFY(fill(dm, lines));
    }
    void tidyUp() override { dm.acnLocal.close(); }

    QString branchFile(const QString& name = S("branch.db")) {
        const QString path = folder.filePath(name);
        const auto made = CopyEngine::MakeBusinessFile(dm, path, Day, Day);
        if (!made.ok || !asBranch(path))
            return {};
        return path;
    }
    CopyEngine::Result
    importFile(const QString& file,
               ExchangeFiles::FileKind kind = ExchangeFiles::FileKind::Business) {
        if (!dm.ConnectAccessFile(file))
            return {false, S("未能成功连接")};
        auto result = kind == ExchangeFiles::FileKind::Business ? CopyEngine::ImportBusinessFile(dm)
                                                                : CopyEngine::ImportBaseFile(dm);
        dm.acnLocal.close();
        return result;
    }
    // Whether a damaged file is said before the clerk is asked anything.
    QString checkedBeforeTheQuestion(const QString& file) {
        if (!dm.ConnectAccessFile(file))
            return S("未能成功连接");
        const QString said = CopyEngine::CheckFile(dm, ExchangeFiles::FileKind::Business);
        dm.acnLocal.close();
        return said;
    }

    // Every table of the set.
    static QStringList allTables() {
        static const QRegularExpression head(QStringLiteral("^\\s*CREATE TABLE\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        QStringList tables;
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite))
            if (const auto match = head.match(statement); match.hasMatch())
                tables << match.captured(1);
        return tables;
    }
    QStringList everyRow() {
        QStringList rows = snapshot(dm.acnDB, allTables());
        rows.sort();
        return rows;
    }

    // The branch's goods receipt as imported here, its sale of 3 from its
    // batch, and the set's own sale of 2 from that batch.
    struct Drawn {
        QString file, receiptLine, ownSaleLine;
    };
    Drawn theSetDrawsOnABranchsBatch() {
        Drawn drawn;
        drawn.file = branchFile();
        if (drawn.file.isEmpty())
            return {};
        if (const auto result = importFile(drawn.file); !result.ok) {
            qWarning("first import: %s", qPrintable(result.reason));
            return {};
        }
        drawn.receiptLine =
            scalar(dm, S("SELECT d.ID FROM TabStoreDuct d JOIN tabComeIn h ON h.WholeNo = "
                         "d.WholeNo WHERE h.ExchOrigin <> 0"))
                .toString();
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, "
                     "WholeNo, AuditFlag, RecNum) VALUES (1100, 'XS-H1', ?, 2, 1, 1100, 1, 14)"),
                   {Day.addDays(1).startOfDay()});
        drawn.ownSaleLine = stockLine(dm, S("1100"), 1, S("1100"), S("XS-H1"), -2, S("2024-03-11"),
                                      drawn.receiptLine);
        if (drawn.ownSaleLine.isEmpty() || !RecalcBatchRefNums(dm))
            return {};
        return drawn;
    }
    // Lines of the set that name a line that is not there.
    int danglingLinks() {
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct r WHERE (r.batrefID > 0 AND NOT "
                           "EXISTS (SELECT 1 FROM TabStoreDuct l WHERE l.ID = r.batrefID)) OR "
                           "(r.PriorSubID > 0 AND NOT EXISTS (SELECT 1 FROM TabStoreDuct l WHERE "
                           "l.ID = r.PriorSubID))"));
    }

    // Row values for a generic row of `table` whose `named` column holds
    // `value`: the columns the schema requires get a value of their type.
    static std::pair<QStringList, QVariantList>
    rowNaming(const QString& table, const QString& named, const QVariant& value) {
        static const QRegularExpression head(QStringLiteral("^\\s*CREATE TABLE\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression columnLine(QStringLiteral("^\\s+(\\w+)\\s+([^\\n]*)$"),
                                                   QRegularExpression::MultilineOption);
        QStringList columns{named};
        QVariantList values{value};
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite)) {
            const auto match = head.match(statement);
            if (!match.hasMatch() || match.captured(1).compare(table, Qt::CaseInsensitive) != 0)
                continue;
            for (auto it = columnLine.globalMatch(statement); it.hasNext();) {
                const auto line = it.next();
                const QString name = line.captured(1);
                const QString rest = line.captured(2).toUpper();
                if (name.compare(named, Qt::CaseInsensitive) == 0 ||
                    !rest.contains(QLatin1String("NOT NULL")) ||
                    rest.contains(QLatin1String("DEFAULT")) ||
                    rest.contains(QLatin1String("AUTOINCREMENT")) ||
                    name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)
                    continue;
                columns << name;
                if (rest.startsWith(QLatin1String("VARCHAR")) ||
                    rest.startsWith(QLatin1String("TEXT")))
                    values << S("8");
                else if (rest.contains(QLatin1String("DATE")) ||
                         rest.contains(QLatin1String("TIME")))
                    values << Day.startOfDay();
                else
                    values << 987654;
            }
        }
        return {columns, values};
    }

private slots:
    // Each fault of the receiving set, as a row: what the set holds, the
    // file, and what must hold afterwards.
    void theReceivingSetStaysWhole_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("a later copy of a branch's receipt keeps the set's batch link")
            << S("later copy");
        QTest::newRow("base data keeps what a sales order names") << S("sales order");
        QTest::newRow("a stock line of no document refuses the file") << S("stray line");
    }
    void theReceivingSetStaysWhole() {
        QFETCH(QString, fault);
        if (fault == QLatin1String("later copy")) {
            const Drawn drawn = theSetDrawsOnABranchsBatch();
            QVERIFY(!drawn.file.isEmpty());
            const QString drawnBefore = scalar(dm,
                                               S("SELECT CAST(batrefNum AS INTEGER) FROM "
                                                 "TabStoreDuct WHERE ID = ?"),
                                               {drawn.receiptLine})
                                            .toString();
            const auto result = importFile(drawn.file);
            QVERIFY2(result.ok, qPrintable(result.reason));
            QCOMPARE(danglingLinks(), 0);
            QCOMPARE(column(dm, S("SELECT CAST(d.batrefID AS TEXT) FROM TabStoreDuct d WHERE "
                                  "d.BillNo = 'XS-H1'")),
                     QStringList{drawn.receiptLine});
            // The batch's issued count still counts the set's own sale.
            QCOMPARE(scalar(dm,
                            S("SELECT CAST(batrefNum AS INTEGER) FROM TabStoreDuct WHERE "
                              "ID = ?"),
                            {drawn.receiptLine})
                         .toString(),
                     drawnBefore);
        } else if (fault == QLatin1String("sales order")) {
            const QString file = folder.filePath(S("base.db"));
            QVERIFY(CopyEngine::MakeBaseFile(dm, file).ok);
            execOrFail(dm, S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                             "VALUES (503, 'P503', '垫片', '1', '个')"));
            execOrFail(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                             "(900, 'C900', '订货客户', 0)"));
            execOrFail(dm, S("INSERT INTO TabOutOrder (OrderID, OrderNO, ClientID, WholeNo) "
                             "VALUES (70, 'DD-1', 900, 70)"));
            execOrFail(dm, S("INSERT INTO TabOutOrderSub (OrderID, ProductID, CurNumber) VALUES "
                             "(70, 503, 4)"));
            const QStringList before = everyRow();
            const auto result = importFile(file, ExchangeFiles::FileKind::Base);
            QVERIFY(!result.ok);
            QVERIFY2(result.reason.contains(S("P503")) && result.reason.contains(S("C900")),
                     qPrintable(result.reason));
            QCOMPARE(everyRow(), before);
        } else {
            const QString file = branchFile();
            QVERIFY(!file.isEmpty());
            // The sale's second line names a serial no document of the file has.
            QVERIFY(onFile(file, {S("INSERT INTO TabStoreDuct (ID, PID, PlaceID, DuctID, RecDate, "
                                    "Remark, CUnit, SNumber, WinFlag, WholeNo, BillNo, batrefID, "
                                    "StrikeFlag) SELECT ID + 1000, PID, PlaceID, 502, RecDate, "
                                    "Remark, CUnit, -1, WinFlag, 99999, BillNo, -1, 0 FROM "
                                    "TabStoreDuct WHERE BillNo = 'XS-1'")}));
            QVERIFY2(checkedBeforeTheQuestion(file).contains(S("不属于")),
                     qPrintable(checkedBeforeTheQuestion(file)));
            const QStringList before = everyRow();
            const auto result = importFile(file);
            QVERIFY(!result.ok);
            QVERIFY2(result.reason.contains(S("99999")), qPrintable(result.reason));
            QCOMPARE(everyRow(), before);
        }
    }

    // The same file twice changes no row of the set, nor does a later copy
    // that brings the same documents again, the set's own rows naming them.
    void theSameFileTwiceChangesNoRow() {
        const Drawn drawn = theSetDrawsOnABranchsBatch();
        QVERIFY(!drawn.file.isEmpty());
        const QStringList before = everyRow();
        const auto result = importFile(drawn.file);
        QVERIFY2(result.ok, qPrintable(result.reason));
        const QStringList after = everyRow();
        QStringList changed;
        for (const QString& row : before)
            if (!after.contains(row))
                changed << S("- ") + row;
        for (const QString& row : after)
            if (!before.contains(row))
                changed << S("+ ") + row;
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(S("\n"))));
    }

    // A later copy may change a line the set's documents drew on, but not
    // take it away or lower it: refused, naming the set's document, and
    // nothing changes. A line nobody here names may go.
    void aLaterCopyKeepsWhatTheSetDrewOn_data() {
        QTest::addColumn<QStringList>("later");
        QTest::addColumn<QString>("refused"); // empty: imported
        QTest::newRow("the drawn line lowered")
            << QStringList{S("UPDATE TabStoreDuct SET SNumber = 4 WHERE BillNo = 'JH-1'")}
            << S("XS-H1");
        QTest::newRow("the drawn line replaced by another")
            << QStringList{S("UPDATE TabStoreDuct SET ID = 9000 WHERE BillNo = 'JH-1'")}
            << S("XS-H1");
        QTest::newRow("the drawn line of another product")
            << QStringList{S("UPDATE TabStoreDuct SET DuctID = 502 WHERE BillNo = 'JH-1'")}
            << S("XS-H1");
        QTest::newRow("the drawn line raised")
            << QStringList{S("UPDATE TabStoreDuct SET SNumber = 12 WHERE BillNo = 'JH-1'")}
            << QString();
        QTest::newRow("a line nobody here names dropped")
            << QStringList{S("DELETE FROM TabStoreDuct WHERE BillNo = 'PD-1'")} << QString();
    }
    void aLaterCopyKeepsWhatTheSetDrewOn() {
        QFETCH(QStringList, later);
        QFETCH(QString, refused);
        const Drawn drawn = theSetDrawsOnABranchsBatch();
        QVERIFY(!drawn.file.isEmpty());
        QVERIFY(onFile(drawn.file, later));
        const QStringList before = everyRow();
        const auto result = importFile(drawn.file);
        if (refused.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.reason));
            QCOMPARE(danglingLinks(), 0);
            QCOMPARE(column(dm, S("SELECT CAST(d.batrefID AS TEXT) FROM TabStoreDuct d WHERE "
                                  "d.BillNo = 'XS-H1'")),
                     QStringList{drawn.receiptLine});
            return;
        }
        QVERIFY(!result.ok);
        QVERIFY2(result.reason.contains(refused), qPrintable(result.reason));
        QCOMPARE(everyRow(), before);
    }

    // Every column of the schema that names a product, client, staff member
    // or warehouse keeps it: a base file without it is refused, naming it,
    // and nothing changes. Each row names the set's new product P8801 (ID
    // 8801), client C8802, staff member 08803 or warehouse W8804 in one
    // column only, with what the windows keep there: the production tables
    // keep a product's number where their names say ID. Tables the file
    // replaces are left out; they name what the file brings.
    void baseDataKeepsWhatEveryColumnNames_data() {
        QTest::addColumn<QString>("table"); // empty: nothing names them
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("file"); // run on the base file first
        QTest::addColumn<QString>("refused");  // what the refusal names; empty: imported
        const QVariant productNo = S("P8801");
        const QVariant productId = 8801;
        const QVariant staff = S("08803");
        struct Row {
            const char* table;
            const char* column;
            QVariant value;
            const char* refused;
        };
        const Row rows[] = {
            {"TabGroupMaterial", "ProductId", productNo, "P8801"},
            {"TabGroupMaterielGroup", "MaterielId", productId, "P8801"},
            {"TabWorkProcedure", "ProductGroupId", productNo, "P8801"},
            {"TabWork", "ProductId", productNo, "P8801"},
            {"TabWorkGroupWork", "ProductId", productId, "P8801"},
            {"TabWorkProduct", "ID", productId, "P8801"},
            {"TabWorkProduct", "ProductNO", productNo, "P8801"},
            {"TabProduceNotifySub", "ProductNO", productNo, "P8801"},
            {"TabInvoiceManage", "iProduct", productId, "P8801"},
            {"TabInvoiceManage", "iClient", 8802, "C8802"},
            {"TabStrike", "strikeMan", staff, "08803"},
            {"TabIntro", "IntroID", staff, "08803"},
            {"TabIntro", "IntroedID", staff, "08803"},
            {"tabOrg", "MangerID", staff, "08803"},
        };
        QSet<QString> listed;
        for (const Row& row : rows) {
            const QString where = S(row.table) + S(".") + S(row.column);
            listed.insert(where.toLower());
            QTest::newRow(qPrintable(where))
                << S(row.table) << S(row.column) << row.value << QStringList() << S(row.refused);
        }
        // Every other column the schema's names tell, with the key.
        using MasterReferences::Master;
        const QHash<Master, std::pair<QVariant, QString>> kinds{
            {Master::Product, {8801, S("P8801")}},
            {Master::Client, {8802, S("C8802")}},
            {Master::Staff, {staff, S("08803")}},
            {Master::Place, {8804, S("W8804")}}};
        QStringList replaced;
        for (const auto& table : ExchangeSteps::baseTables())
            replaced << table.table.toLower();
        for (const auto& reference : MasterReferences::references()) {
            const QString where = reference.table + S(".") + reference.column;
            if (replaced.contains(reference.table.toLower()) || !kinds.contains(reference.master) ||
                listed.contains(where.toLower()))
                continue;
            const auto& [key, number] = kinds.value(reference.master);
            const QVariant value = reference.holds == MasterReferences::Holds::Number ? number
                                   : reference.text ? QVariant(key.toString())
                                                    : key;
            QTest::newRow(qPrintable(where))
                << reference.table << reference.column << value << QStringList() << number;
        }
        QTest::newRow("nothing names them: imported")
            << QString() << QString() << QVariant() << QStringList() << QString();
        QTest::newRow("a production bill names a number no product has: imported")
            << S("TabWork") << S("ProductId") << QVariant(S("8801")) << QStringList() << QString();
        QTest::newRow("a bill of materials' product comes back under another ID: imported")
            << S("TabGroupMaterial") << S("ProductId") << productNo
            << QStringList{S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                             "VALUES (9901, 'P8801', '新品', '1', '个')")}
            << QString();
        QTest::newRow("a bill of materials' product comes back with another number")
            << S("TabGroupMaterial") << S("ProductId") << productNo
            << QStringList{S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                             "VALUES (8801, 'P8801-B', '新品', '1', '个')")}
            << S("P8801-B");
    }
    void baseDataKeepsWhatEveryColumnNames() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QStringList, file);
        QFETCH(QString, refused);
        if (baseFile.isEmpty()) {
            const QString path = folder.filePath(S("every-column-base.db"));
            QVERIFY(CopyEngine::MakeBaseFile(dm, path).ok);
            baseFile = path;
        }
        QString path = baseFile;
        if (!file.isEmpty()) {
            path = folder.filePath(S("changed-base.db"));
            QFile::remove(path);
            QVERIFY(QFile::copy(baseFile, path));
            QVERIFY(onFile(path, file));
        }
        execOrFail(dm, S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                         "VALUES (8801, 'P8801', '新品', '1', '个')"));
        execOrFail(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) VALUES "
                         "(8802, 'C8802', '新客户', 0)"));
        execOrFail(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName) VALUES ('08803', '0', "
                         "'新职员')"));
        execOrFail(dm, S("INSERT INTO tabPlace (ID, PlaceNo, PlaceName) VALUES (8804, 'W8804', "
                         "'新仓库')"));
        if (!table.isEmpty()) {
            const auto [columns, values] = rowNaming(table, column, value);
            QStringList marks;
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << S("?");
            namingRow = {table, column, value};
            QVERIFY2(dm.ExecSql(S("INSERT INTO ") + table + S(" (") + columns.join(S(", ")) +
                                    S(") VALUES (") + marks.join(S(", ")) + S(")"),
                                values),
                     qPrintable(dm.qryCom1.lastErrorText()));
        }
        const QStringList before = everyRow();
        const auto result = importFile(path, ExchangeFiles::FileKind::Base);
        if (refused.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.reason));
            // The file's products replace the set's: P8801 stays only when the file has it.
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabProduct WHERE ProductNO = 'P8801'")),
                     file.isEmpty() ? 0 : 1);
            return;
        }
        QVERIFY(!result.ok);
        QVERIFY2(result.reason.contains(refused), qPrintable(result.reason));
        QCOMPARE(everyRow(), before);
    }

    // The documents' and masters' columns the schema's names must lead to,
    // so that the rows above cover them.
    void theNamesFindTheDocumentsColumns() {
        for (const char* expected :
             {"TabOutOrder.ClientID", "TabOutOrderSub.ProductID", "tabQuote.ClientID",
              "TabInOrder.ClientID", "tabInvoice.ClientID", "TabStoreDuct.DuctID",
              "TabMove.InPlaceID", "TabDraw.DrawManID", "tabTranPay.StoreID",
              "tabAssemble.AssProductID"}) {
            bool found = false;
            for (const auto& reference : MasterReferences::references())
                found = found || QString(reference.table + S(".") + reference.column)
                                         .compare(S(expected), Qt::CaseInsensitive) == 0;
            QVERIFY2(found, expected);
        }
        QVERIFY(MasterReferences::references().size() > 40);
    }

    // A business file is whole or refused before the question: every stock
    // line and sub-table row names a document of the file, and a document
    // that moves stock has lines.
    void aDamagedFileIsRefusedBeforeTheQuestion_data() {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a line of another kind under a sale's serial")
            << QStringList{S("UPDATE TabStoreDuct SET WinFlag = 2 WHERE BillNo = 'XT-1'"),
                           S("INSERT INTO TabStoreDuct (ID, PID, PlaceID, DuctID, RecDate, Remark, "
                             "CUnit, SNumber, WinFlag, WholeNo, BillNo, batrefID, StrikeFlag) "
                             "SELECT 9002, PID, PlaceID, DuctID, RecDate, Remark, CUnit, 1, 3, "
                             "WholeNo, BillNo, -1, 0 FROM TabStoreDuct WHERE BillNo = 'XT-1'")}
            << S("库存明细|不属于");
        QTest::newRow("a sale without lines")
            << QStringList{S("DELETE FROM TabStoreDuct WHERE BillNo = 'XS-1'")}
            << S("XS-1|没有明细");
        QTest::newRow("a count line of no count")
            << QStringList{S("UPDATE TabSubCheck SET CheckID = 4242 WHERE ProductID = 502")}
            << S("tabSubCheck|不属于");
    }
    void aDamagedFileIsRefusedBeforeTheQuestion() {
        QFETCH(QStringList, damage);
        QFETCH(QString, reason);
        const QString file = branchFile();
        QVERIFY(!file.isEmpty());
        QVERIFY(onFile(file, damage));
        const QString said = checkedBeforeTheQuestion(file);
        for (const QString& part : reason.split(QLatin1Char('|')))
            QVERIFY2(said.contains(part, Qt::CaseInsensitive), qPrintable(said));
        const QStringList before = everyRow();
        QVERIFY(!importFile(file).ok);
        QCOMPARE(everyRow(), before);
    }
};

SALES_DB_TEST_MAIN(TestReceivingSet)
#include "tst_receivingset.moc"
