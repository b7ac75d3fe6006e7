/*
 * Checks that importing an exchange file into an account set either takes the whole file or
 * refuses it with a short reason in the program's own words and changes no row. Business files are
 * made from the set's own documents, and base files are made with CopyEngine. Each test edits the
 * file with SQL before the import, then compares a sorted snapshot of every schema table taken
 * before and after. NamingColumns is the hand-kept list of columns that name a base row: one test
 * checks that MasterReferences reports exactly that list, and another turns each listed column
 * into its own base-import case. resetRows undoes what a test adds and refills the set before the
 * next test.
 */
#include "core/schema/AccountSetSchema.h"
#include "exchange/CopyEngine.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/ExchangeSteps.h"
#include "exchange/MasterReferences.h"
#include "masterdata/CategoryTree.h"
#include "masterdata/ProductStore.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <optional>

using namespace ExchangeFixture;
using TestRows::column;
using TestRows::count;
using TestRows::execOrFail;
using TestRows::scalar;

namespace {

using MasterReferences::Holds;
using MasterReferences::Master;

// Every column of the set that names a base row, what it names and what it
// keeps of it: the base-data check must read each of these, and only these.
// Kept here, not read from the check, so that a column the check drops is
// missed by the rows below.
struct NamingColumn {
    // Table name as the schema spells it; every comparison below lower-cases it, so tabRebate and
    // tabReBate count as one table.
    const char* table;
    const char* column;
    // Which kind of base row the column names; the base-data test builds rows only for Product,
    // Client, Staff and Place entries.
    Master master;
    // Key means the column stores the base row's key (product ID 8801), Number means it stores the
    // row's number (product P8801); the data rows put whichever one this says into the column.
    Holds holds;
};
// Order is free: theCheckReadsTheListedColumns sorts both lists before comparing them, and
// baseDataKeepsWhatEveryColumnNames_data names each of its rows "table.column" from an entry here.
constexpr NamingColumn NamingColumns[] = {
    {"tabProduct", "TypeID", Master::ProductType, Holds::Key},
    {"tabPrdtType", "pPrdtType", Master::ProductType, Holds::Key},
    {"tabUnitSub", "masterID", Master::Product, Holds::Key},
    {"tabPlaceLow", "Placeid", Master::Place, Holds::Key},
    {"tabPlaceLow", "DuctID", Master::Product, Holds::Key},
    {"tabPrdtTract", "PrdtID", Master::Product, Holds::Key},
    {"tabPrdtTract", "SupplyID", Master::Client, Holds::Key},
    {"tabAskPrice", "SupplyID", Master::Client, Holds::Key},
    {"tabAskPrice", "DuctID", Master::Product, Holds::Key},
    {"tabAskPrice", "ManID", Master::Staff, Holds::Key},
    {"tabRebate", "ProductID", Master::Product, Holds::Key},
    {"tabRebate", "ClientID", Master::Client, Holds::Key},
    {"tabClient", "classID", Master::ClientType, Holds::Key},
    {"tabCltType", "pCltType", Master::ClientType, Holds::Key},
    {"tabOrg", "MangerID", Master::Staff, Holds::Key},
    {"tabQuote", "ClientID", Master::Client, Holds::Key},
    {"tabQuote", "ManID", Master::Staff, Holds::Key},
    {"tabQuoteSub", "ProductID", Master::Product, Holds::Key},
    {"TabOutOrder", "ClientID", Master::Client, Holds::Key},
    {"TabOutOrder", "ManID", Master::Staff, Holds::Key},
    {"TabOutOrderSub", "ProductID", Master::Product, Holds::Key},
    {"TabOutOrderSub", "PlanManId", Master::Staff, Holds::Key},
    {"tabSales", "ClientID", Master::Client, Holds::Key},
    {"tabSales", "ManID", Master::Staff, Holds::Key},
    {"tabSales", "PlaceID", Master::Place, Holds::Key},
    {"tabSaleSub", "ProductID", Master::Product, Holds::Key},
    {"tabSaleBack", "ClientID", Master::Client, Holds::Key},
    {"tabSaleBack", "ManID", Master::Staff, Holds::Key},
    {"tabSaleBack", "PlaceID", Master::Place, Holds::Key},
    {"tabSaleBackSub", "ProductID", Master::Product, Holds::Key},
    {"TabInOrder", "ClientID", Master::Client, Holds::Key},
    {"TabInOrder", "ManID", Master::Staff, Holds::Key},
    {"TabInOrderSub", "ProductID", Master::Product, Holds::Key},
    {"tabComeIn", "SupplyID", Master::Client, Holds::Key},
    {"tabComeIn", "ManID", Master::Staff, Holds::Key},
    {"tabComeIn", "PlaceID", Master::Place, Holds::Key},
    {"tabComeIn", "WastDuctID", Master::Product, Holds::Key},
    {"tabComeInBack", "ClientID", Master::Client, Holds::Key},
    {"tabComeInBack", "ManID", Master::Staff, Holds::Key},
    {"tabComeInBack", "PlaceID", Master::Place, Holds::Key},
    {"TabStoreDuct", "PlaceID", Master::Place, Holds::Key},
    {"TabStoreDuct", "DuctID", Master::Product, Holds::Key},
    {"tabStorage", "PlaceID", Master::Place, Holds::Key},
    {"tabStorage", "ProductID", Master::Product, Holds::Key},
    {"tabCheck", "PlaceID", Master::Place, Holds::Key},
    {"tabCheck", "ProductID", Master::Product, Holds::Key},
    {"TabSubCheck", "ProductID", Master::Product, Holds::Key},
    {"tabAssemble", "AssPlaceID", Master::Place, Holds::Key},
    {"tabAssemble", "AssProductID", Master::Product, Holds::Key},
    {"tabAssemble", "ProductID", Master::Product, Holds::Key},
    {"TabAllocate", "PlaceID", Master::Place, Holds::Key},
    {"TabAllocate", "DuctID", Master::Product, Holds::Key},
    {"TabAllocate", "ManID", Master::Staff, Holds::Key},
    {"tabRecProduct", "PlaceID", Master::Place, Holds::Key},
    {"tabRecProduct", "ProductID", Master::Product, Holds::Key},
    {"tabSendBack", "PlaceID", Master::Place, Holds::Key},
    {"tabSendBack", "BackManID", Master::Staff, Holds::Key},
    {"tabSendBack", "ProductID", Master::Product, Holds::Key},
    {"TabReject", "PlaceID", Master::Place, Holds::Key},
    {"TabReject", "ManID", Master::Staff, Holds::Key},
    {"TabSubReject", "PlaceID", Master::Place, Holds::Key},
    {"TabSubReject", "ProductID", Master::Product, Holds::Key},
    {"TabMove", "OutPlaceID", Master::Place, Holds::Key},
    {"TabMove", "InPlaceID", Master::Place, Holds::Key},
    {"TabMove", "ProductID", Master::Product, Holds::Key},
    {"TabDraw", "PlaceID", Master::Place, Holds::Key},
    {"TabDraw", "DrawManID", Master::Staff, Holds::Key},
    {"TabDraw", "ProductID", Master::Product, Holds::Key},
    {"tabPriceControl", "ProductID", Master::Product, Holds::Key},
    {"tabPriceControl", "ManID", Master::Staff, Holds::Key},
    {"TabStoreCost", "StoreID", Master::Place, Holds::Key},
    {"tabComeOut", "PlaceID", Master::Place, Holds::Key},
    {"tabComeOut", "ManID", Master::Staff, Holds::Key},
    {"tabComeOutSub", "ProductID", Master::Product, Holds::Key},
    {"tabRemain", "ClientID", Master::Client, Holds::Key},
    {"tabReceive", "ClientID", Master::Client, Holds::Key},
    {"tabReceive", "ManID", Master::Staff, Holds::Key},
    {"tabPay", "SupplyID", Master::Client, Holds::Key},
    {"tabPay", "ManID", Master::Staff, Holds::Key},
    {"tabUsrRemain", "ClientID", Master::Client, Holds::Key},
    {"tabUsrRemain", "ManID", Master::Staff, Holds::Key},
    {"tabInOutBank", "ManID", Master::Staff, Holds::Key},
    {"tabEarningOther", "ManID", Master::Staff, Holds::Key},
    {"tabEarningOther", "CltId", Master::Client, Holds::Key},
    {"tabInvoice", "ClientID", Master::Client, Holds::Key},
    {"tabInvoice", "ManID", Master::Staff, Holds::Key},
    {"tabComeInvoice", "ClientID", Master::Client, Holds::Key},
    {"tabComeInvoice", "ManID", Master::Staff, Holds::Key},
    {"TabInvoiceManage", "iClient", Master::Client, Holds::Key},
    {"TabInvoiceManage", "iProduct", Master::Product, Holds::Key},
    {"tabTranPay", "StoreID", Master::Place, Holds::Key},
    {"TabStrike", "strikeMan", Master::Staff, Holds::Key},
    {"TabWork", "ProductId", Master::Product, Holds::Number},
    {"TabWork", "ManId", Master::Staff, Holds::Key},
    {"TabWork", "PlaceId", Master::Place, Holds::Key},
    {"TabWork", "OutPlaceId", Master::Place, Holds::Key},
    {"TabWorkProcedure", "ProductGroupId", Master::Product, Holds::Number},
    {"TabWorkGroupWork", "ProductId", Master::Product, Holds::Key},
    {"TabGroupMaterial", "ProductId", Master::Product, Holds::Number},
    {"TabGroupMaterielGroup", "MaterielId", Master::Product, Holds::Key},
    {"TabCount", "ProductID", Master::Product, Holds::Key},
    {"TabWorkProduct", "ID", Master::Product, Holds::Key},
    {"TabWorkProduct", "ProductNO", Master::Product, Holds::Number},
    {"TabIntro", "IntroID", Master::Staff, Holds::Key},
    {"TabIntro", "IntroedID", Master::Staff, Holds::Key},
    {"TabBillAudit", "ManId", Master::Staff, Holds::Key},
    {"TabContract", "ClientID", Master::Client, Holds::Key},
    {"TabDefAudit", "ManId", Master::Staff, Holds::Key},
    {"TabHungSale", "ClientID", Master::Client, Holds::Key},
    {"TabHungSale", "ManID", Master::Staff, Holds::Key},
    {"TabHungSale", "PlaceID", Master::Place, Holds::Key},
    {"TabHungSaleSub", "ProductID", Master::Product, Holds::Key},
    {"TabProduceNotify", "ManId", Master::Staff, Holds::Key},
    {"TabProduceNotify", "ClientId", Master::Client, Holds::Key},
    {"TabProduceNotifySub", "ProductNO", Master::Product, Holds::Number},
    {"TabTempSaleSub", "ProductID", Master::Product, Holds::Key},
    {"tabOutSaleSub", "ProductID", Master::Product, Holds::Key},
    {"tabOutSales", "ClientID", Master::Client, Holds::Key},
    {"tabOutSales", "ManID", Master::Staff, Holds::Key},
    {"tabOutSales", "PlaceID", Master::Place, Holds::Key},
    {"tabSalAgio", "ProductID", Master::Product, Holds::Key},
    {"tabComeInSub", "ProductID", Master::Product, Holds::Key},
};

} // namespace

// What an import leaves of the receiving set: a later copy of a branch's
// documents keeps the lines the set's own documents name, base data takes
// away nothing any table names, and a damaged file is refused whole.
class TestReceivingSet : public AccountSetCase {
    Q_OBJECT

protected:
    // Handed to fill each time resetRows refills the set.
    Lines lines;
    // Holds every file the tests make, reused by name across rows; rows that need a fresh file
    // remove the old one first.
    QTemporaryDir folder;
    // The set's base data as the fill leaves it, made once.
    QString baseFile;
    // The row a column's test wrote, taken away before the next.
    struct Named {
        // Where baseDataKeepsWhatEveryColumnNames put its row, spliced into resetRows' DELETE as
        // text.
        QString table, column;
        // The value the named column holds, bound as the DELETE's only parameter, so exactly the
        // rows naming it go.
        QVariant value;
    };
    // Set just before the naming row is inserted, so resetRows removes the row even if a check
    // after the insert fails; empty for every other test.
    std::optional<Named> namingRow;

    // The order matters: the row naming a base row goes before the base rows it names, the types
    // go before clients are moved back to root 0, and fill runs last on what is left.
    void resetRows() override {
        if (namingRow) {
            // For example table tabSales, column ClientID and value 8802 give "DELETE FROM
            // tabSales WHERE ClientID = ?" with 8802 bound.
            execOrFail(dm,
                       S("DELETE FROM ") + namingRow->table + S(" WHERE ") + namingRow->column +
                           S(" = ?"),
                       {namingRow->value});
            // Cleared so the next test's reset does not run the same DELETE again.
            namingRow.reset();
        }
        // Client 8802, staff member 08803 and warehouse 8804 are the new base rows
        // baseDataKeepsWhatEveryColumnNames adds to the set.
        execOrFail(dm, S("DELETE FROM tabClient WHERE ID = 8802"));
        execOrFail(dm, S("DELETE FROM tabMan WHERE ManID = '08803'"));
        execOrFail(dm, S("DELETE FROM tabPlace WHERE ID = 8804"));
        // The documents the tests add, such as sale XS-H1 and the lines imported from branch
        // files.
        QVERIFY(clearDocuments(dm));
        // The tables tests write directly: the sales order DD-1 and its line, price rules, and
        // bills of materials.
        QVERIFY(TestRows::clearTables(
            dm, {"TabOutOrder", "TabOutOrderSub", "tabRebate", "TabGroupMaterial"}));
        // Only the row of ID 0 is kept; the business-import checks look for receipts whose
        // ExchOrigin is not 0.
        execOrFail(dm, S("DELETE FROM tabExchangeOrigin WHERE ID <> 0"));
        // The types and the warehouse's own columns as the set was seeded.
        execOrFail(dm, S("DELETE FROM tabPrdtType WHERE PrdtTypeId <> 1"));
        // Client root 0 is kept and every other client type goes, including those a file brought.
        execOrFail(dm, S("DELETE FROM tabCltType WHERE id <> 0"));
        // A file wrongly taken may have left the set without its client root.
        execOrFail(dm, S("INSERT INTO tabCltType (id, pCltType, CltName, remark) SELECT 0, -1, "
                         "'总分类', '' WHERE NOT EXISTS (SELECT 1 FROM tabCltType WHERE id = 0)"));
        // Moves clients back to root 0 so none still names a type the line above deleted.
        execOrFail(dm, S("UPDATE tabClient SET classID = 0 WHERE classID <> 0"));
        // Clears the warehouse columns that the row for kept products and warehouses sets on
        // warehouse 1.
        execOrFail(dm, S("UPDATE tabPlace SET Fax = NULL, StoreCost = NULL, PlaceType = NULL, "
                         "IsMaster = NULL WHERE ID = 1"));
        // Refills the set, so each test starts from the same documents and base data.
        QVERIFY(fill(dm, lines));
    }
    // Closes the connection to an exchange file in case a failed test left one open.
    void tidyUp() override { dm.acnLocal.close(); }

    // Makes a business file of the set's documents from Day to Day under name, then makes it a
    // branch's file with asBranch; the path is empty if either step fails, which callers check
    // with QVERIFY.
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
        // A file that will not open gives a failed result whose reason says so, without running
        // the import.
        if (!dm.ConnectAccessFile(file))
            return {false, S("未能成功连接")};
        // A business file and a base file go through different imports on the same open
        // connection.
        auto result = kind == ExchangeFiles::FileKind::Business ? CopyEngine::ImportBusinessFile(dm)
                                                                : CopyEngine::ImportBaseFile(dm);
        // Closed after the import, whether or not it succeeded, so the next importFile or
        // checkedBeforeTheQuestion can connect to a file again.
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

    // Every table of the set, the running totals' too.
    static QStringList allTables() {
        // Takes the table name from each CREATE TABLE statement, with or without IF NOT EXISTS;
        // for example "CREATE TABLE IF NOT EXISTS tabSales (" gives tabSales. Statements of any
        // other form are passed over.
        static const QRegularExpression head(
            QStringLiteral("^\\s*CREATE TABLE\\s+(?:IF NOT EXISTS\\s+)?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
        QStringList tables;
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite))
            if (const auto match = head.match(statement); match.hasMatch())
                tables << match.captured(1);
        return tables;
    }
    // Sorted so that two snapshots compare equal whatever order the rows come back in; every
    // before-and-after comparison in this file relies on this.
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
    // Makes a branch file, imports it, finds the one imported receipt line, adds the set's own
    // sale XS-H1 the day after Day with a line drawing on that receipt, then recounts batch
    // references. Any failure returns an empty Drawn, whose empty file is what callers check.
    Drawn theSetDrawsOnABranchsBatch() {
        Drawn drawn;
        drawn.file = branchFile();
        if (drawn.file.isEmpty())
            return {};
        if (const auto result = importFile(drawn.file); !result.ok) {
            qWarning("first import: %s", qPrintable(result.reason));
            return {};
        }
        // Imported receipt headers are told apart from the set's own by a nonzero ExchOrigin, and
        // are joined to their stock lines on WholeNo.
        drawn.receiptLine =
            scalar(dm, S("SELECT d.ID FROM TabStoreDuct d JOIN tabComeIn h ON h.WholeNo = "
                         "d.WholeNo WHERE h.ExchOrigin <> 0"))
                .toString();
        // Sale header 1100, for client 2 from warehouse 1, audited, with WholeNo 1100 so that its
        // stock line can be tied to it.
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, "
                     "WholeNo, AuditFlag, RecNum) VALUES (1100, 'XS-H1', ?, 2, 1, 1100, 1, 14)"),
                   {Day.addDays(1).startOfDay()});
        // The -2 and the last argument, the receipt line's ID, give the set's line its quantity
        // and the batch it draws on, as the comment on Drawn describes.
        drawn.ownSaleLine = stockLine(dm, S("1100"), 1, S("1100"), S("XS-H1"), -2, S("2024-03-11"),
                                      drawn.receiptLine);
        // The recount settles batrefNum on the receipt line, so the later-copy row compares
        // against a settled value.
        if (drawn.ownSaleLine.isEmpty() || !RecalcBatchRefNums(dm))
            return {};
        return drawn;
    }
    // Lines of the set that name a line that is not there.
    int danglingLinks() {
        // Counts stock lines whose batrefID or PriorSubID is positive but names no stock line; 0
        // or a negative value counts as no link. A re-import that drops or renumbers a line the
        // set's sale names would show up here.
        return count(dm, S("SELECT COUNT(*) FROM TabStoreDuct r WHERE (r.batrefID > 0 AND NOT "
                           "EXISTS (SELECT 1 FROM TabStoreDuct l WHERE l.ID = r.batrefID)) OR "
                           "(r.PriorSubID > 0 AND NOT EXISTS (SELECT 1 FROM TabStoreDuct l WHERE "
                           "l.ID = r.PriorSubID))"));
    }

    // Row values for a generic row of `table` whose `named` column holds
    // `value`: the columns the schema requires get a value of their type.
    static std::pair<QStringList, QVariantList>
    rowNaming(const QString& table, const QString& named, const QVariant& value) {
        // Matches the CREATE TABLE head of the one table asked for; the column lines are then read
        // from the rest of that statement.
        static const QRegularExpression head(QStringLiteral("^\\s*CREATE TABLE\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        // Matches one indented column line per statement line; for example "  SaleTime DATETIME
        // NOT NULL," gives the name SaleTime and the rest "DATETIME NOT NULL,".
        static const QRegularExpression columnLine(QStringLiteral("^\\s+(\\w+)\\s+([^\\n]*)$"),
                                                   QRegularExpression::MultilineOption);
        // The named column and its value go first, so the pair lines up with the placeholders
        // built in baseDataKeepsWhatEveryColumnNames.
        QStringList columns{named};
        QVariantList values{value};
        for (const QString& statement : AccountSetSchema::statements(Backend::SQLite)) {
            const auto match = head.match(statement);
            // Table names match without regard to case, since the list and the schema spell some
            // of them differently.
            if (!match.hasMatch() || match.captured(1).compare(table, Qt::CaseInsensitive) != 0)
                continue;
            for (auto it = columnLine.globalMatch(statement); it.hasNext();) {
                const auto line = it.next();
                const QString name = line.captured(1);
                const QString rest = line.captured(2).toUpper();
                // Skips the named column, which is already first, and any column that may be NULL,
                // has a default or is AUTOINCREMENT, as well as a table-level PRIMARY KEY line.
                // What remains are the columns the insert would otherwise be rejected without.
                if (name.compare(named, Qt::CaseInsensitive) == 0 ||
                    !rest.contains(QLatin1String("NOT NULL")) ||
                    rest.contains(QLatin1String("DEFAULT")) ||
                    rest.contains(QLatin1String("AUTOINCREMENT")) ||
                    name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)
                    continue;
                columns << name;
                // Fills by type, reading the upper-cased rest of the line: VARCHAR or TEXT gets
                // "8", anything mentioning DATE or TIME gets the start of Day, and everything else
                // gets 987654.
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
        // If no statement matches the table, only the named column is returned.
        return {columns, values};
    }

private slots:
    // Each fault of the receiving set, as a row: what the set holds, the
    // file, and what must hold afterwards.
    void theReceivingSetStaysWhole_data() {
        // The one column picks the branch taken in theReceivingSetStaysWhole.
        QTest::addColumn<QString>("fault");
        QTest::newRow("a later copy of a branch's receipt keeps the set's batch link")
            << S("later copy");
        QTest::newRow("base data keeps what a sales order names") << S("sales order");
        QTest::newRow("a stock line of no document refuses the file") << S("stray line");
    }
    void theReceivingSetStaysWhole() {
        QFETCH(QString, fault);
        // Importing the same branch file again after the set's own sale drew on its receipt must
        // leave no dangling link, keep XS-H1 pointing at the receipt line and leave that line's
        // batrefNum as it was.
        if (fault == QLatin1String("later copy")) {
            const Drawn drawn = theSetDrawsOnABranchsBatch();
            QVERIFY(!drawn.file.isEmpty());
            // Read before the second import so that the count can be compared afterwards.
            const QString drawnBefore = scalar(dm,
                                               S("SELECT CAST(batrefNum AS INTEGER) FROM "
                                                 "TabStoreDuct WHERE ID = ?"),
                                               {drawn.receiptLine})
                                            .toString();
            const auto result = importFile(drawn.file);
            QVERIFY2(result.ok, qPrintable(result.reason));
            // A renumbered or dropped receipt line would leave XS-H1's batrefID dangling and be
            // counted here.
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
            // The base file is made before product 503, client 900 and sales order DD-1 are added,
            // so the file lacks what the order names. The import must refuse, naming both numbers,
            // and change nothing.
            const QString file = folder.filePath(S("base.db"));
            QVERIFY(CopyEngine::MakeBaseFile(dm, file).ok);
            // TypeID is written as text here, as the type joins elsewhere in the file compare it
            // with a type ID cast to text.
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
            // Copies XS-1's stock lines under IDs raised by 1000, as product 502 with quantity -1,
            // under WholeNo 99999, which no document in the file has.
            const QString file = branchFile();
            QVERIFY(!file.isEmpty());
            // The sale's second line names a serial no document of the file has.
            QVERIFY(onFile(file, {S("INSERT INTO TabStoreDuct (ID, PID, PlaceID, DuctID, RecDate, "
                                    "Remark, CUnit, SNumber, WinFlag, WholeNo, BillNo, batrefID, "
                                    "StrikeFlag) SELECT ID + 1000, PID, PlaceID, 502, RecDate, "
                                    "Remark, CUnit, -1, WinFlag, 99999, BillNo, -1, 0 FROM "
                                    "TabStoreDuct WHERE BillNo = 'XS-1'")}));
            // The check alone must already report the stray line before anything is imported.
            QVERIFY2(checkedBeforeTheQuestion(file).contains(S("不属于")),
                     qPrintable(checkedBeforeTheQuestion(file)));
            // Taken after the check, so the comparison covers only what the import does.
            const QStringList before = everyRow();
            const auto result = importFile(file);
            QVERIFY(!result.ok);
            // The refusal names the serial 99999 that no document of the file has.
            QVERIFY2(result.reason.contains(S("99999")), qPrintable(result.reason));
            QCOMPARE(everyRow(), before);
        }
    }

    // The same file twice changes no row of the set, nor does a later copy
    // that brings the same documents again, the set's own rows naming them.
    void theSameFileTwiceChangesNoRow() {
        // The first import happens inside theSetDrawsOnABranchsBatch; the second, timed here,
        // brings the same documents again while XS-H1 draws on one of them.
        const Drawn drawn = theSetDrawsOnABranchsBatch();
        QVERIFY(!drawn.file.isEmpty());
        const QStringList before = everyRow();
        const auto result = importFile(drawn.file);
        QVERIFY2(result.ok, qPrintable(result.reason));
        // differing gives the rows that do not match between the two snapshots, printed as lines
        // if any exist.
        const QStringList changed = differing(before, everyRow());
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(S("\n"))));
    }

    // A later copy may change a line the set's documents drew on, but not
    // take it away or lower it: refused, naming the set's document, and
    // nothing changes. A line nobody here names may go.
    void aLaterCopyKeepsWhatTheSetDrewOn_data() {
        // Statements run on the branch file, with its digest redone, before it is imported a
        // second time.
        QTest::addColumn<QStringList>("later");
        QTest::addColumn<QString>("refused"); // empty: imported
        // The row names this lowering the receipt line that XS-H1 draws 2 from; the refusal must
        // name XS-H1.
        QTest::newRow("the drawn line lowered")
            << QStringList{S("UPDATE TabStoreDuct SET SNumber = 4 WHERE BillNo = 'JH-1'")}
            << S("XS-H1");
        // With its ID changed to 9000, the line XS-H1 names is no longer in the file.
        QTest::newRow("the drawn line replaced by another")
            << QStringList{S("UPDATE TabStoreDuct SET ID = 9000 WHERE BillNo = 'JH-1'")}
            << S("XS-H1");
        // Product 502 instead of the product the set's sale drew, so XS-H1 would draw on another
        // product's batch.
        QTest::newRow("the drawn line of another product")
            << QStringList{S("UPDATE TabStoreDuct SET DuctID = 502 WHERE BillNo = 'JH-1'")}
            << S("XS-H1");
        // A higher quantity still covers what was drawn, so this later copy is taken.
        QTest::newRow("the drawn line raised")
            << QStringList{S("UPDATE TabStoreDuct SET SNumber = 12 WHERE BillNo = 'JH-1'")}
            << QString();
        // PD-1's lines are named by no line of the set, so the file may drop them.
        QTest::newRow("a line nobody here names dropped")
            << QStringList{S("DELETE FROM TabStoreDuct WHERE BillNo = 'PD-1'")} << QString();
    }
    // Each row imports the file once, before the change, inside theSetDrawsOnABranchsBatch, then
    // imports the changed file.
    void aLaterCopyKeepsWhatTheSetDrewOn() {
        QFETCH(QStringList, later);
        QFETCH(QString, refused);
        const Drawn drawn = theSetDrawsOnABranchsBatch();
        QVERIFY(!drawn.file.isEmpty());
        QVERIFY(onFile(drawn.file, later));
        const QStringList before = everyRow();
        const auto result = importFile(drawn.file);
        // When the file is taken, the set's sale must still point at the same receipt line ID.
        if (refused.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.reason));
            QCOMPARE(danglingLinks(), 0);
            QCOMPARE(column(dm, S("SELECT CAST(d.batrefID AS TEXT) FROM TabStoreDuct d WHERE "
                                  "d.BillNo = 'XS-H1'")),
                     QStringList{drawn.receiptLine});
            return;
        }
        // When the file is refused, the reason names the set's document and no row of any table
        // changes.
        QVERIFY(!result.ok);
        QVERIFY2(result.reason.contains(refused), qPrintable(result.reason));
        QCOMPARE(everyRow(), before);
    }

    // Every column of the schema that names a product, client, staff member
    // or warehouse keeps it: a base file without it is refused, naming it,
    // and nothing changes. Each row names the set's new product P8801 (ID
    // 8801), client C8802, staff member 08803 or warehouse W8804 in one
    // column only, with what the windows keep there (the list above says
    // which keep a number). Tables the file replaces are left out; they name
    // what the file brings.
    void baseDataKeepsWhatEveryColumnNames_data() {
        // One row per listed column, plus the rows written out below; the base file is made once
        // and shared by all of them.
        QTest::addColumn<QString>("table"); // empty: nothing names them
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("file"); // run on the base file first
        QTest::addColumn<QString>("refused");  // what the refusal names; empty: imported
        // Held as a text number, as a Number column keeps it.
        const QVariant productNo = S("P8801");
        const QVariant productId = 8801;
        const QVariant staff = S("08803");
        // For each kind, the value a Key column holds and the number the refusal must name; for
        // Client and Place the key is an ID (8802, 8804), while staff uses its ID text 08803 as
        // both key and number.
        const QHash<Master, std::pair<QVariant, QString>> kinds{
            {Master::Product, {productId, S("P8801")}},
            {Master::Client, {8802, S("C8802")}},
            {Master::Staff, {staff, S("08803")}},
            {Master::Place, {8804, S("W8804")}}};
        // Lower-cased names of the tables the base file replaces; rows in these would be replaced
        // along with what they name, so they are left out.
        QStringList replaced;
        for (const auto& table : ExchangeSteps::baseTables())
            replaced << table.table.toLower();
        for (const NamingColumn& named : NamingColumns) {
            // The ProductType and ClientType entries are not in kinds and get no row here.
            if (replaced.contains(S(named.table).toLower()) || !kinds.contains(named.master))
                continue;
            const auto& [key, number] = kinds.value(named.master);
            // A row such as "tabSales.ClientID" puts 8802 in the column, and the refusal must name
            // C8802. For a Number column such as TabWork.ProductId, the column holds "P8801"
            // instead.
            QTest::newRow(qPrintable(S(named.table) + S(".") + S(named.column)))
                << S(named.table) << S(named.column)
                << (named.holds == Holds::Number ? QVariant(number) : key) << QStringList()
                << number;
        }
        // Nothing names the new rows, so the import is taken and the file's products replace the
        // set's, leaving no P8801.
        QTest::newRow("nothing names them: imported")
            << QString() << QString() << QVariant() << QStringList() << QString();
        // TabWork.ProductId keeps a number, so "8801", which is the product's ID as text, names no
        // product's number, and the import is taken.
        QTest::newRow("a production bill names a number no product has: imported")
            << S("TabWork") << S("ProductId") << QVariant(S("8801")) << QStringList() << QString();
        // The file brings number P8801 under ID 9901; the bill of materials names the number, so
        // it still finds its product and the file is taken with one P8801.
        QTest::newRow("a bill of materials' product comes back under another ID: imported")
            << S("TabGroupMaterial") << S("ProductId") << productNo
            << QStringList{S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                             "VALUES (9901, 'P8801', '新品', '1', '个')")}
            << QString();
        // The file keeps ID 8801 but numbers it P8801-B, so the P8801 the bill of materials names
        // is gone; the refusal names P8801-B.
        QTest::newRow("a bill of materials' product comes back with another number")
            << S("TabGroupMaterial") << S("ProductId") << productNo
            << QStringList{S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                             "VALUES (8801, 'P8801-B', '新品', '1', '个')")}
            << S("P8801-B");
        // tabUnitSub names the product by its key 8801, which the file brings with another number;
        // the refusal names the file's number P8801-B.
        QTest::newRow("an extra unit's product comes back under its ID with another number")
            << S("tabUnitSub") << S("masterID") << productId
            << QStringList{S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                             "VALUES (8801, 'P8801-B', '新品', '1', '个')")}
            << S("P8801-B");
    }
    // Each row adds the four new base rows to the set and, unless table is empty, one row naming
    // one of them, then imports a base file that lacks them.
    void baseDataKeepsWhatEveryColumnNames() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QStringList, file);
        QFETCH(QString, refused);
        // baseFile persists across rows and is made on the first one, before the new base rows
        // exist, so it never carries P8801, C8802, 08803 or W8804.
        if (baseFile.isEmpty()) {
            const QString path = folder.filePath(S("every-column-base.db"));
            QVERIFY(CopyEngine::MakeBaseFile(dm, path).ok);
            baseFile = path;
        }
        QString path = baseFile;
        // Rows with file statements work on a copy, so the shared base file stays as made.
        if (!file.isEmpty()) {
            path = folder.filePath(S("changed-base.db"));
            // Removed first because QFile::copy will not overwrite an existing file.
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
        // Inserts a generic row of the table, with the column under test holding the value and
        // every required column filled by type.
        if (!table.isEmpty()) {
            const auto [columns, values] = rowNaming(table, column, value);
            QStringList marks;
            // One placeholder per column, so the insert binds each value in the order rowNaming
            // gave.
            for (qsizetype i = 0; i < columns.size(); ++i)
                marks << S("?");
            // Recorded before the insert so resetRows removes the row whatever happens afterwards.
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
        // A refusal changes no row, the naming row included.
        QCOMPARE(everyRow(), before);
    }

    // A base file's own price rules name what comes with the file or, when
    // the file does not carry that table, what the set keeps: a rule naming
    // anything else refuses the file, naming it, and nothing changes. A rule
    // of a kind without a product or client keeps -1 there.
    void aBaseFilesPriceRulesNameWhatItBrings_data() {
        QTest::addColumn<QStringList>("set");  // run on the set first
        QTest::addColumn<QStringList>("file"); // run on the base file
        QTest::addColumn<QString>("refused");  // what the refusal names; empty: imported
        // Price rule 7 of the given kind, for product and client IDs where -1 stands for none, as
        // the grade-discount row uses.
        const auto rule = [](int type, int product, int client) {
            return S("INSERT INTO tabReBate (ID, rType, ProductID, CltGrade, clientID, SDate, "
                     "EDate, Rebate, SellPrice, Remark, ExecFlag) VALUES (7, %1, %2, 'A', %3, "
                     "'2024-01-01', '2024-12-31', 1, 6, '', 0)")
                .arg(type)
                .arg(product)
                .arg(client);
        };
        // Product 8801 with number P8801, added either to the file or to the set depending on the
        // row.
        const QString newProduct = S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                     "CUnit) VALUES (8801, 'P8801', '新品', '1', '个')");
        // A file without tabProduct does not carry products, so its rules are checked against the
        // set's products instead.
        const QString noProducts = S("DROP TABLE tabProduct");
        // Product 501 and client 2 are in the set, and so in the file made from it.
        QTest::newRow("a client's price of a product the file brings: imported")
            << QStringList() << QStringList{rule(3, 501, 2)} << QString();
        QTest::newRow("a grade's discount names no product or client: imported")
            << QStringList() << QStringList{rule(1, -1, -1)} << QString();
        QTest::newRow("a new product the file brings: imported")
            << QStringList() << QStringList{newProduct, rule(0, 8801, -1)} << QString();
        // Neither the file nor the set has product 8801; the reason must name the rule, the
        // product and the wording for what the file lacks.
        QTest::newRow("a product neither has: refused")
            << QStringList() << QStringList{rule(0, 8801, -1)}
            << S("价格资料 ID 7|商品 ID 8801|文件中没有");
        QTest::newRow("a client neither has: refused")
            << QStringList() << QStringList{rule(2, -1, 8802)}
            << S("价格资料 ID 7|往来单位 ID 8802|文件中没有");
        // The set has 8801 but the file carries products without it, so the file's products would
        // replace it; the same wording as for what the file lacks is expected.
        QTest::newRow("a product only the set has, the file bringing its products: refused")
            << QStringList{newProduct} << QStringList{rule(0, 8801, -1)}
            << S("商品 ID 8801|文件中没有");
        QTest::newRow("a file without products: a product of the set: imported")
            << QStringList() << QStringList{noProducts, rule(0, 501, -1)} << QString();
        // With no products in the file, the set's products stand, and 8801 is not among them; the
        // expected wording is the one for what the set lacks.
        QTest::newRow("a file without products: a product the set lacks: refused")
            << QStringList() << QStringList{noProducts, rule(0, 8801, -1)}
            << S("商品 ID 8801|本账套中没有");
    }
    // The path is removed and the file made anew for every row, so no row's edits carry over to
    // the next.
    void aBaseFilesPriceRulesNameWhatItBrings() {
        QFETCH(QStringList, set);
        QFETCH(QStringList, file);
        QFETCH(QString, refused);
        const QString path = folder.filePath(S("price-rules-base.db"));
        QFile::remove(path);
        // Made before the set statements run, so products the set adds are not in the file.
        QVERIFY(CopyEngine::MakeBaseFile(dm, path).ok);
        QVERIFY(onFile(path, file));
        for (const QString& statement : set)
            execOrFail(dm, statement);
        const QStringList before = everyRow();
        const auto result = importFile(path, ExchangeFiles::FileKind::Base);
        if (refused.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.reason));
            // A file that is taken brings exactly one rule 7.
            QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabRebate WHERE ID = 7")), 1);
            return;
        }
        QVERIFY(!result.ok);
        // Every part of the expected reason must appear somewhere in it, in any order.
        for (const QString& part : refused.split(QLatin1Char('|')))
            QVERIFY2(result.reason.contains(part), qPrintable(result.reason));
        QCOMPARE(everyRow(), before);
    }

    // A file is taken whole or not at all. Base data must be whole in its own
    // links (a product's and a client's type, a type's parent), bring each
    // product number once, matched as the windows' joins match it, and keep
    // what it does not carry of the products and warehouses it keeps; a
    // file whose content is not what was made (its digest) is refused as
    // damaged, and one made before files carried a digest is read as it
    // stands. A refusal says in words what is wrong and changes nothing.
    void aFileIsTakenWholeOrNotAtAll_data() {
        // Each row makes a file of one kind, edits it, optionally damages it, then either expects
        // a refusal whose parts all appear or reads back the given query and compares the column
        // it returns.
        QTest::addColumn<QString>("kind");       // base or business
        QTest::addColumn<QStringList>("set");    // run on the set before the file is made
        QTest::addColumn<QStringList>("file");   // run on the file, its digest following
        QTest::addColumn<QStringList>("damage"); // run on the file, its digest left; or "byte:"
        QTest::addColumn<QString>("refused");    // what the refusal says ("|"); empty: imported
        QTest::addColumn<QString>("read");       // after an import
        QTest::addColumn<QStringList>("expected");
        const QString base = S("base");
        const QString business = S("business");
        // Product 9000 with the number filled in by each row, for rows about duplicate numbers and
        // new products.
        const QString newProduct = S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                     "CUnit) VALUES (9000, '%1', '新品', '1', '个')");
        // A bill of materials naming P8801 by number, added to the set before the file is made.
        const QString bomOf8801 =
            S("INSERT INTO TabGroupMaterial (MaterialNo, MaterialGroup, ProductId) VALUES "
              "('M1', 'G1', 'P8801')");
        const QString product8801 = S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                                      "CUnit) VALUES (8801, 'P8801', '成品', '1', '个')");
        // Rule 7 for the product ID filled in; two of them are put in a table without a key to
        // test duplicate IDs.
        const QString rule = S("INSERT INTO tabReBate (ID, rType, ProductID, CltGrade, clientID, "
                               "SDate, EDate, Rebate, SellPrice, Remark, ExecFlag) VALUES (7, 0, "
                               "%1, 'A', -1, '2024-01-01', '2024-12-31', 1, 6, '', 0)");
        // Yields "501" only if product 501 kept every column the file does not carry, its picture
        // included, alongside the file's new name; "new 9000" only if the file's new product has
        // them empty; and "place 1" only if warehouse 1 kept its own columns alongside the new
        // name.
        const QString keptRead = S("SELECT CAST(ID AS TEXT) FROM tabProduct WHERE Unit1 = '盒' AND "
                                   "Rate1 = 12 AND Unit2 = '箱' AND Rate2 = 144 AND SafeNum = 30 "
                                   "AND MaxInPrice = 6.5 AND MinOutPrice = 7.25 AND StorFlag = 1 "
                                   "AND BatFlag = 1 AND PriDay = 90 AND SafDay = 10 AND SimBatNum "
                                   "= 5 AND DuctClass = 2 AND PImageExt = 'png' AND PImage IS NOT "
                                   "NULL AND ProductName = '新名' UNION ALL SELECT 'new ' || "
                                   "CAST(ID AS TEXT) FROM tabProduct WHERE ID = 9000 AND Unit1 IS "
                                   "NULL AND Rate1 IS NULL AND PImage IS NULL AND StorFlag IS NULL "
                                   "UNION ALL SELECT 'place ' || CAST(ID AS TEXT) FROM tabPlace "
                                   "WHERE Fax = '010-1' AND StoreCost = 3.5 AND PlaceType = '成品' "
                                   "AND IsMaster = 1 AND PlaceName = '总仓'");

        // The file's own links.
        QTest::newRow("base: a product of a type the file lacks")
            << base << QStringList()
            << QStringList{S("UPDATE tabProduct SET TypeID = 99 WHERE "
                             "ID = 501")}
            << QStringList() << S("商品 P501（ID 501）|商品类别 ID 99|文件中没有") << QString()
            << QStringList();
        // Client 2's ClassID names type 99, which the file does not have.
        QTest::newRow("base: a client of a client type the file lacks")
            << base << QStringList()
            << QStringList{S("UPDATE tabClient SET ClassID = 99 WHERE ID = 2")} << QStringList()
            << S("往来单位 00001（ID 2）|客户类别 ID 99|文件中没有") << QString() << QStringList();
        QTest::newRow("base: a product type under a parent the file lacks")
            << base << QStringList()
            << QStringList{S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, remark) "
                             "VALUES (5, 99, '螺丝类', '')")}
            << QStringList() << S("商品类别 ID 5|商品类别 ID 99|文件中没有") << QString()
            << QStringList();
        QTest::newRow("base: a client type under a parent the file lacks")
            << base << QStringList()
            << QStringList{S("INSERT INTO tabCltType (id, pCltType, CltName, remark) VALUES (5, "
                             "99, '批发', '')")}
            << QStringList() << S("客户类别 ID 5|客户类别 ID 99|文件中没有") << QString()
            << QStringList();
        // Without tabPrdtType in the file, product types are checked against the set's types,
        // where 99 is also absent.
        QTest::newRow("base without product types: a type the set lacks")
            << base << QStringList()
            << QStringList{S("DROP TABLE tabPrdtType"),
                           S("UPDATE tabProduct SET TypeID = 99 WHERE ID = 502")}
            << QStringList() << S("商品 P502（ID 502）|商品类别 ID 99|本账套中没有") << QString()
            << QStringList();
        // Types 5 and 6 come with the file and 6 hangs under 5 and 5 under 1, so the file is taken
        // and product 501 joins to type 6.
        QTest::newRow("base: a type and its parent the file brings: imported")
            << base << QStringList()
            << QStringList{S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, remark) "
                             "VALUES (5, 1, '螺丝类', ''), (6, 5, '小螺丝', '')"),
                           S("UPDATE tabProduct SET TypeID = 6 WHERE ID = 501")}
            << QStringList() << QString()
            << S("SELECT TypeID FROM tabProduct p JOIN tabPrdtType t ON CAST(t.PrdtTypeId AS "
                 "VARCHAR(20)) = p.TypeID WHERE p.ID = 501")
            << QStringList{S("6")};
        // A product's or client's type names a type whatever its value; the
        // trees hang from their roots (a product type of parent -1, client
        // type 0 of parent -1) as the windows draw them.
        const QString types = S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, remark) "
                                "VALUES %1");
        // Filled with VALUES tuples (id, parent, name, remark) per row.
        const QString clientTypes = S("INSERT INTO tabCltType (id, pCltType, CltName, remark) "
                                      "VALUES %1");
        // Type values 0 and -1 are checked like any other; the file has neither as a product type.
        QTest::newRow("base: a product of type 0 the file lacks")
            << base << QStringList()
            << QStringList{S("UPDATE tabProduct SET TypeID = '0' WHERE ID = 501")} << QStringList()
            << S("商品 P501（ID 501）|商品类别 ID 0|文件中没有") << QString() << QStringList();
        QTest::newRow("base: a product of type -1 the file lacks")
            << base << QStringList()
            << QStringList{S("UPDATE tabProduct SET TypeID = '-1' WHERE ID = 502")} << QStringList()
            << S("商品 P502（ID 502）|商品类别 ID -1|文件中没有") << QString() << QStringList();
        QTest::newRow("base: a client of client type -1 the file lacks")
            << base << QStringList()
            << QStringList{S("UPDATE tabClient SET ClassID = -1 WHERE ID = 2")} << QStringList()
            << S("往来单位 00001（ID 2）|客户类别 ID -1|文件中没有") << QString() << QStringList();
        // 5 and 6 are each other's parent; the reason shows the loop as 5 → 6 → 5.
        QTest::newRow("base: a product-type cycle")
            << base << QStringList()
            << QStringList{types.arg(S("(5, 6, '甲', ''), (6, 5, '乙', '')")),
                           S("UPDATE tabProduct SET TypeID = '6' WHERE ID = 501")}
            << QStringList() << S("商品类别 ID 5：上级循环（5 → 6 → 5）") << QString()
            << QStringList();
        // 5 is its own parent, and 6 hangs under 5, so both are reported, 6 for never reaching the
        // root.
        QTest::newRow("base: a product type its own parent")
            << base << QStringList()
            << QStringList{types.arg(S("(5, 5, '甲', ''), (6, 5, '乙', '')"))} << QStringList()
            << S("商品类别 ID 5：上级是它自己|商品类别 ID 6：上级不通到总分类（6 → 5）")
            << QString() << QStringList();
        // A parent of -1 on a type other than the root makes a second root; 5 and its child 6 are
        // reported.
        QTest::newRow("base: product types under a second root")
            << base << QStringList()
            << QStringList{types.arg(S("(5, -1, '甲', ''), (6, 5, '乙', '')"))} << QStringList()
            << S("商品类别 ID 5：上级不通到总分类（5 → -1）|商品类别 ID 6") << QString()
            << QStringList();
        // 0 is the client tree's root, not the product tree's, so a product type under 0 does not
        // reach the root.
        QTest::newRow("base: a product type under parent 0")
            << base << QStringList() << QStringList{types.arg(S("(5, 0, '甲', '')"))}
            << QStringList() << S("商品类别 ID 5：上级不通到总分类（5 → 0）") << QString()
            << QStringList();
        QTest::newRow("base: a client-type cycle")
            << base << QStringList()
            << QStringList{clientTypes.arg(S("(5, 6, '批发', ''), (6, 5, '零售', '')"))}
            << QStringList() << S("客户类别 ID 5：上级循环（5 → 6 → 5）") << QString()
            << QStringList();
        // The root is renumbered to 7 and every client moved to it, so the links are whole but
        // there is no client type 0.
        QTest::newRow("base: no client type 0")
            << base << QStringList()
            << QStringList{S("UPDATE tabCltType SET id = 7 WHERE id = 0"),
                           S("UPDATE tabClient SET ClassID = 7")}
            << QStringList() << S("客户类别|没有总分类（ID 0") << QString() << QStringList();
        // Expected: client 1 stays under root 0 and product 502 under the product root, while 501
        // and client 2 join to the new deepest types.
        QTest::newRow("base: the trees as the windows make them: imported")
            << base << QStringList()
            << QStringList{types.arg(S("(1001, 1, '五金', ''), (1001001, 1001, '螺丝', '')")),
                           clientTypes.arg(S("(1, 0, '批发', ''), (1001, 1, '华北', '')")),
                           S("UPDATE tabProduct SET TypeID = '1001001' WHERE ID = 501"),
                           S("UPDATE tabClient SET ClassID = 1001 WHERE ID = 2")}
            << QStringList() << QString()
            << S("SELECT CAST(p.ID AS VARCHAR(20)) || ' ' || t.prdtName FROM tabProduct p JOIN "
                 "tabPrdtType t ON CAST(t.PrdtTypeId AS VARCHAR(20)) = p.TypeID WHERE p.ID IN "
                 "(501, 502) UNION ALL SELECT CAST(c.ID AS VARCHAR(20)) || ' ' || t.CltName FROM "
                 "tabClient c JOIN tabCltType t ON t.id = c.classID WHERE c.ID IN (1, 2) ORDER "
                 "BY 1")
            << QStringList{S("1 总分类"), S("2 华北"), S("501 螺丝"), S("502 总分类")};
        // Types 2 to 10001, each under the one before or, in a ring, after
        // it, made by the file itself so that the row is quick to build. The
        // windows draw CategoryTree::DeepestLevel levels below the root; a
        // cycle is named once, by a few of its IDs, however long it is.
        const QString typeRun =
            S("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
              "INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, remark) SELECT i, %2, "
              "'类' || i, '' FROM n");
        // Types 2 to DeepestLevel + 1 each hang under the one before, so the deepest is
        // DeepestLevel levels below root 1; with the root, that makes DeepestLevel + 1 types.
        QTest::newRow("base: product types as deep as the windows draw: imported")
            << base << QStringList()
            << QStringList{typeRun.arg(CategoryTree::DeepestLevel + 1).arg(S("i - 1"))}
            << QStringList() << QString()
            << S("SELECT CAST(COUNT(*) AS VARCHAR(10)) FROM tabPrdtType")
            << QStringList{QString::number(CategoryTree::DeepestLevel + 1)};
        // Type k sits k - 1 levels below root 1, so the types more than 64 levels down are 66 to
        // 10001, which makes 9936. Only the first three are named.
        QTest::newRow("base: a chain of 10,000 product types")
            << base << QStringList() << QStringList{typeRun.arg(10001).arg(S("i - 1"))}
            << QStringList() << S("商品类别 ID 66、67、68 等共 9936 个：在总分类下超过 64 层")
            << QString() << QStringList();
        // Each type's parent is the next one, and 10001's is 2, closing one ring of 10000 types;
        // it is reported once, from ID 2, with the path cut short.
        QTest::newRow("base: a ring of 10,000 product types")
            << base << QStringList()
            << QStringList{typeRun.arg(10001).arg(S("CASE WHEN i = 10001 THEN 2 ELSE i + 1 END"))}
            << QStringList() << S("商品类别 ID 2：上级循环（2 → 3 → 4 → … → 2，共 10000 个类别）")
            << QString() << QStringList();
        // Type 2 hangs under -1 and the rest chain down from it, so none reaches the root; paths
        // of more than a few steps are cut short, and a count of 10000 is given.
        QTest::newRow("base: a chain of 10,000 product types under a second root")
            << base << QStringList()
            << QStringList{typeRun.arg(10001).arg(S("CASE WHEN i = 2 THEN -1 ELSE i - 1 END"))}
            << QStringList()
            << S("商品类别 ID 4：上级不通到总分类（4 → 3 → 2 → -1）|商品类别 ID 5：上级不通到总"
                 "分类（5 → 4 → 3 → … → -1）|共 10000 项")
            << QString() << QStringList();
        // A type brought twice would double every join through it.
        QTest::newRow("base: a product type brought twice")
            << base << QStringList()
            << QStringList{types.arg(S("(5, 1, '甲', ''), (5, 1, '乙', '')"))} << QStringList()
            << S("商品类别 ID 5（2 行）|重复") << QString() << QStringList();
        // Two client types with ID 5; the reason gives the row count and the word for duplicate.
        QTest::newRow("base: a client type brought twice")
            << base << QStringList()
            << QStringList{clientTypes.arg(S("(5, 0, '批发', ''), (5, 0, '零售', '')"))}
            << QStringList() << S("客户类别 ID 5（2 行）|重复") << QString() << QStringList();

        // Product numbers, as the joins match them.
        QTest::newRow("base: two products under one number")
            << base << QStringList() << QStringList{newProduct.arg(S("P501"))} << QStringList()
            << S("商品编号|P501|ID 501|ID 9000") << QString() << QStringList();
        // p501 differs from P501 only in case, and the row expects that to be reported as two
        // products under one number, naming both IDs.
        QTest::newRow("base: two numbers the joins take for one")
            << base << QStringList() << QStringList{newProduct.arg(S("p501"))} << QStringList()
            << S("商品编号|p501|ID 501|ID 9000") << QString() << QStringList();
        // With a trailing space, the number the set's bill of materials names no longer matches,
        // and the reason names P8801 with its ID.
        QTest::newRow("base: a number with a trailing space, a bill of materials naming it")
            << base << QStringList{product8801, bomOf8801}
            << QStringList{S("UPDATE tabProduct SET ProductNO = 'P8801 ' WHERE ID = 8801")}
            << QStringList() << S("P8801（ID 8801") << QString() << QStringList();
        // A change of case alone is taken: the read expects the bill of materials' 'P8801' to join
        // to the file's 'p8801'.
        QTest::newRow("base: a number of another case, a bill of materials naming it: imported")
            << base << QStringList{product8801, bomOf8801}
            << QStringList{S("UPDATE tabProduct SET ProductNO = 'p8801' WHERE ID = 8801")}
            << QStringList() << QString()
            << S("SELECT p.ProductNO FROM TabGroupMaterial g JOIN tabProduct p ON p.ProductNO = "
                 "g.ProductId")
            << QStringList{S("p8801")};

        // What the file does not carry of what it keeps.
        QTest::newRow("base: a kept product and warehouse keep what the file does not carry")
            << base
            << QStringList{S("UPDATE tabProduct SET PImageExt = 'png', Unit1 = '盒', Rate1 = 12, "
                             "Unit2 = '箱', Rate2 = 144, SafeNum = 30, MaxInPrice = 6.5, "
                             "MinOutPrice = 7.25, StorFlag = 1, BatFlag = 1, PriDay = 90, SafDay "
                             "= 10, SimBatNum = 5, DuctClass = 2 WHERE ID = 501"),
                           S("UPDATE tabPlace SET Fax = '010-1', StoreCost = 3.5, PlaceType = "
                             "'成品', IsMaster = 1 WHERE ID = 1")}
            << QStringList{S("UPDATE tabProduct SET ProductName = '新名' WHERE ID = 501"),
                           newProduct.arg(S("P9000")),
                           S("UPDATE tabPlace SET PlaceName = '总仓' WHERE ID = 1")}
            << QStringList() << QString() << keptRead
            << QStringList{S("501"), S("new 9000"), S("place 1")};
        // A special price is a supplier's or a client's by its iFlag, which
        // the file does not carry: supplier 1's price 7 stays a supplier's
        // at the file's price, and rule 9, new from the file, a client's.
        QTest::newRow("base: a kept price rule keeps whose it is")
            << base
            << QStringList{S("INSERT INTO tabReBate (ID, RType, ProductID, CltGrade, ClientID, "
                             "SDate, EDate, Rebate, SellPrice, Remark, ExecFlag, iFlag) VALUES "
                             "(7, 3, 501, '', 1, '2024-01-01', '2024-12-31', 0, 6, '', 0, 1), "
                             "(8, 3, 501, '', 2, '2024-01-01', '2024-12-31', 0, 8, '', 0, 0)")}
            << QStringList{S("UPDATE tabReBate SET SellPrice = 6.5 WHERE ID = 7"),
                           S("INSERT INTO tabReBate (ID, rType, ProductID, CltGrade, clientID, "
                             "SDate, EDate, Rebate, SellPrice, Remark, ExecFlag) VALUES (9, 3, "
                             "502, '', 2, '2024-01-01', '2024-12-31', 0, 9, '', 0)")}
            << QStringList() << QString()
            << S("SELECT CAST(ID AS VARCHAR(10)) || ' ' || CAST(COALESCE(iFlag, -1) AS "
                 "VARCHAR(10)) || ' ' || CAST(CAST(SellPrice * 100 AS INTEGER) AS VARCHAR(20)) "
                 "FROM tabReBate ORDER BY ID")
            << QStringList{S("7 1 650"), S("8 0 800"), S("9 0 900")};

        // Refusals the database would have said.
        QTest::newRow("base: two price rules under one ID")
            << base << QStringList()
            << QStringList{S("CREATE TABLE r AS SELECT * FROM tabReBate"),
                           S("DROP TABLE tabReBate"), S("ALTER TABLE r RENAME TO tabReBate"),
                           rule.arg(501), rule.arg(502)}
            << QStringList() << S("价格资料|ID 7|重复") << QString() << QStringList();
        // Rebuilds tabPlace as a WITHOUT ROWID table of the same columns; the reason must say
        // tabPlace cannot be read.
        QTest::newRow("base: a table whose definition is damaged")
            << base << QStringList()
            << QStringList{S("CREATE TABLE p (ID INTEGER PRIMARY KEY, placeNo TEXT, PlaceName "
                             "TEXT, Remark TEXT, ManName TEXT, tel TEXT, posUseflag INTEGER) "
                             "WITHOUT ROWID"),
                           S("INSERT INTO p SELECT ID, placeNo, PlaceName, Remark, ManName, tel, "
                             "posUseflag FROM tabPlace"),
                           S("DROP TABLE tabPlace"), S("ALTER TABLE p RENAME TO tabPlace")}
            << QStringList() << S("tabPlace|不能读取") << QString() << QStringList();

        // The stock line columns that the exchange copies, ID included, used as is for the insert.
        QStringList lineColumns = ExchangeSteps::names(ExchangeSteps::stockColumns());
        const QString lineList = lineColumns.join(S(", "));
        // The CREATE below declares ID itself as the key, so the first name, which this row takes
        // to be ID, is dropped from the column list.
        lineColumns.removeFirst();
        // The business counterpart of the row above, for TabStoreDuct.
        QTest::newRow("business: a table whose definition is damaged")
            << business << QStringList()
            << QStringList{S("CREATE TABLE d (ID INTEGER PRIMARY KEY, ") +
                               lineColumns.join(S(", ")) + S(") WITHOUT ROWID"),
                           S("INSERT INTO d (") + lineList + S(") SELECT ") + lineList +
                               S(" FROM TabStoreDuct"),
                           S("DROP TABLE TabStoreDuct"), S("ALTER TABLE d RENAME TO TabStoreDuct")}
            << QStringList() << S("TabStoreDuct|不能读取") << QString() << QStringList();

        // Damage on the way.
        QTest::newRow("base: a cost price changed in its stored bytes")
            << base << QStringList{S("UPDATE tabProduct SET CostPrice = 5.2222 WHERE ID = 501")}
            << QStringList() << QStringList{S("byte:5.2222")} << S("文件已损坏") << QString()
            << QStringList();
        // The change is made after the digest is written and leaves it as it was, so the content
        // no longer matches the digest.
        QTest::newRow("base: a credit limit changed")
            << base << QStringList() << QStringList()
            << QStringList{S("UPDATE tabClient SET CreditDegree = -84549376 WHERE ID = 2")}
            << S("文件已损坏") << QString() << QStringList();
        // Renumbering a key after the digest is written counts as damage, just like changing a
        // value.
        QTest::newRow("base: a type key renumbered")
            << base
            << QStringList{S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName, remark) "
                             "VALUES (5, 1, '螺丝类', '')")}
            << QStringList()
            << QStringList{S("UPDATE tabPrdtType SET PrdtTypeId = 7 WHERE "
                             "PrdtTypeId = 5")}
            << S("文件已损坏") << QString() << QStringList();
        // A marker or digest record the program did not write is damage;
        // only one of its own form and a later version is a newer program's.
        QTest::newRow("base: a digest method of NULL")
            << base << QStringList() << QStringList()
            << QStringList{S("UPDATE ExchangeDigest SET Method = NULL")} << S("文件已损坏")
            << QString() << QStringList();
        // A method text holding SQL must be treated as damage, and the import must not run it.
        QTest::newRow("base: a digest method of SQL text")
            << base << QStringList() << QStringList()
            << QStringList{S("UPDATE ExchangeDigest SET Method = 'blake2b-256/1''); DROP TABLE "
                             "tabProduct; --'")}
            << S("文件已损坏") << QString() << QStringList();
        // Versions 0 and NULL are not forms the program writes, so they count as damage.
        QTest::newRow("base: a digest method of version 0")
            << base << QStringList() << QStringList()
            << QStringList{S("UPDATE ExchangeDigest SET Method = 'blake2b-256/0'")}
            << S("文件已损坏") << QString() << QStringList();
        // Only a well-formed method of a later version is reported as coming from a newer program.
        QTest::newRow("base: a digest method of a later version")
            << base << QStringList() << QStringList()
            << QStringList{S("UPDATE ExchangeDigest SET Method = 'blake2b-256/2'")}
            << S("文件来自较新的版本") << QString() << QStringList();
        // The same later version with a trailing newline is not of the program's form, so it
        // counts as damage.
        QTest::newRow("base: a digest method of a later version and a line break")
            << base << QStringList() << QStringList()
            << QStringList{S("UPDATE ExchangeDigest SET Method = 'blake2b-256/2' || char(10)")}
            << S("文件已损坏：文件校验码的记录有误") << QString() << QStringList();
        // A marker with no kind or an unknown kind counts as damage, not as a file of another
        // kind.
        QTest::newRow("base: a marker of no kind")
            << base << QStringList() << QStringList{S("UPDATE ExchangeInfo SET Kind = NULL")}
            << QStringList() << S("文件已损坏") << QString() << QStringList();
        QTest::newRow("base: a marker of a kind the program does not write")
            << base << QStringList() << QStringList{S("UPDATE ExchangeInfo SET Kind = 'basis'")}
            << QStringList() << S("文件已损坏") << QString() << QStringList();
        // A version that is text or NULL counts as damage.
        QTest::newRow("base: a marker's version as text")
            << base << QStringList()
            << QStringList{S("UPDATE ExchangeInfo SET SchemaVersion = 'abc'")} << QStringList()
            << S("文件已损坏") << QString() << QStringList();
        QTest::newRow("base: a marker's version NULL")
            << base << QStringList()
            << QStringList{S("UPDATE ExchangeInfo SET SchemaVersion = NULL")} << QStringList()
            << S("文件已损坏") << QString() << QStringList();
        // The marker must have exactly one row: none and two both count as damage.
        QTest::newRow("base: a marker of no rows")
            << base << QStringList() << QStringList{S("DELETE FROM ExchangeInfo")} << QStringList()
            << S("文件已损坏：交换文件的标记有误") << QString() << QStringList();
        QTest::newRow("base: a marker of two rows")
            << base << QStringList()
            << QStringList{S("INSERT INTO ExchangeInfo SELECT * FROM ExchangeInfo")}
            << QStringList() << S("文件已损坏") << QString() << QStringList();
        // A marker of a later version, like a later digest method, gives the newer-version reason.
        QTest::newRow("base: a marker of a later version")
            << base << QStringList() << QStringList{S("UPDATE ExchangeInfo SET SchemaVersion = 2")}
            << QStringList() << S("文件来自较新的版本") << QString() << QStringList();
        // A business file's marker, given to the base import, is refused as the wrong kind of
        // file.
        QTest::newRow("base: a business file's marker")
            << base << QStringList() << QStringList{S("UPDATE ExchangeInfo SET Kind = 'business'")}
            << QStringList() << S("文件不是基础资料文件") << QString() << QStringList();
        // Dropping the digest table makes the file one made before digests; the change after it is
        // then read as it stands.
        QTest::newRow("base made before files carried a digest: imported")
            << base << QStringList() << QStringList{S("DROP TABLE ExchangeDigest")}
            << QStringList{S("UPDATE tabProduct SET ProductName = '旧文件' WHERE ID = 502")}
            << QString() << S("SELECT ProductName FROM tabProduct WHERE ID = 502")
            << QStringList{S("旧文件")};
        // An old file is still checked against the schema: a missing column is refused by name.
        QTest::newRow("base made before files carried a digest: a column missing")
            << base << QStringList()
            << QStringList{S("DROP TABLE ExchangeDigest"),
                           S("ALTER TABLE tabPlace DROP COLUMN tel")}
            << QStringList() << S("tabPlace|缺少列 tel") << QString() << QStringList();
        // The same damage checks for business files: a value changed in its stored bytes, and a
        // quantity changed after the digest.
        QTest::newRow("business: a unit price changed in its stored bytes")
            << business
            << QStringList{S("UPDATE TabStoreDuct SET UPrice = 5.2222 WHERE BillNo = 'JH-1'")}
            << QStringList() << QStringList{S("byte:5.2222")} << S("文件已损坏") << QString()
            << QStringList();
        QTest::newRow("business: a quantity changed")
            << business << QStringList() << QStringList()
            << QStringList{S("UPDATE TabStoreDuct SET SNumber = 11 WHERE BillNo = 'JH-1'")}
            << S("文件已损坏") << QString() << QStringList();
        // An old business file is taken as it stands, quantity 11 included.
        QTest::newRow("business made before files carried a digest: imported")
            << business << QStringList() << QStringList{S("DROP TABLE ExchangeDigest")}
            << QStringList{S("UPDATE TabStoreDuct SET SNumber = 11 WHERE BillNo = 'JH-1'")}
            << QString()
            << S("SELECT CAST(d.SNumber AS INTEGER) FROM TabStoreDuct d JOIN tabComeIn h ON "
                 "h.WholeNo = d.WholeNo WHERE h.ExchOrigin <> 0")
            << QStringList{S("11")};
    }
    // Sets up, makes and edits a file of the row's kind, imports it and checks either the read and
    // the product tree, or the refusal's wording and that no row changed.
    void aFileIsTakenWholeOrNotAtAll() {
        QFETCH(QString, kind);
        QFETCH(QStringList, set);
        QFETCH(QStringList, file);
        QFETCH(QStringList, damage);
        QFETCH(QString, refused);
        QFETCH(QString, read);
        QFETCH(QStringList, expected);
        // Any kind other than "base" is treated as a business file.
        const bool base = kind == QLatin1String("base");
        // A picture of the product, which no file carries.
        execOrFail(dm, S("UPDATE tabProduct SET PImage = ? WHERE ID = 501"),
                   {QByteArray("\x89PNG\r\n\x1a\n", 8)});
        // Run on the set before the file is made, so these rows are in the file.
        for (const QString& statement : set)
            execOrFail(dm, statement);
        QString path = folder.filePath(S("whole.db"));
        QFile::remove(path);
        if (base)
            QVERIFY(CopyEngine::MakeBaseFile(dm, path).ok);
        else
            path = branchFile(S("whole.db"));
        QVERIFY(!path.isEmpty());
        // Edits run with the digest redone afterwards, so they are not damage.
        QVERIFY(onFile(path, file));
        // A "byte:" entry such as "byte:5.2222" gives 5.2222 to damageStoredValue, which changes
        // the value's stored bytes directly; other damage statements run with the digest left as
        // it was.
        if (damage.value(0).startsWith(QLatin1String("byte:")))
            QVERIFY(damageStoredValue(path, damage.value(0).mid(5).toDouble()));
        else if (!damage.isEmpty())
            QVERIFY(onFile(path, damage, false));
        // Taken after all editing, so the comparison covers only what the import does.
        const QStringList before = everyRow();
        const auto result = importFile(path, base ? ExchangeFiles::FileKind::Base
                                                  : ExchangeFiles::FileKind::Business);
        if (refused.isEmpty()) {
            QVERIFY2(result.ok, qPrintable(result.reason));
            QCOMPARE(column(dm, read), expected);
            // The product window draws every type the set now holds.
            QList<CategoryNode> types;
            // Draws the product types the set now holds as the product window would, then counts
            // every item at every depth; the count must equal the number of types, so none is left
            // out, even in the deepest chain.
            for (const prdtType& type : ProductStore::LoadTypes(dm))
                types << CategoryNode{type.code, type.parentCode, type.name};
            QTreeWidget tree;
            CategoryTree::Fill(tree, types, false);
            qsizetype drawn = 0;
            for (QTreeWidgetItemIterator it(&tree); *it; ++it)
                ++drawn;
            // qsizetype on both sides, so the two counts compare as the same type.
            QCOMPARE(drawn, types.size());
            return;
        }
        QVERIFY(!result.ok);
        // Every part of the expected reason must appear somewhere in it.
        for (const QString& part : refused.split(QLatin1Char('|')))
            QVERIFY2(result.reason.contains(part), qPrintable(result.reason));
        // Said in few words (a message box, a line of the log), ...
        QVERIFY2(result.reason.size() < 2000, qPrintable(result.reason.left(2000)));
        // ... in the program's, not the database's.
        static const QRegularExpression databaseWords(
            QStringLiteral("constraint|no such|duplicate key|syntax|SQL"),
            QRegularExpression::CaseInsensitiveOption);
        // Fails on database wording such as "constraint", "no such" or "syntax", matched without
        // regard to case.
        QVERIFY2(!result.reason.contains(databaseWords), qPrintable(result.reason));
        // A refusal leaves every row of every table as it was.
        QCOMPARE(everyRow(), before);
    }

    // The check reads exactly the columns listed above, each as naming what
    // the list says and keeping its key or its number.
    void theCheckReadsTheListedColumns() {
        // Lower-cases table.column so spelling differences between the list and the check do not
        // count. For example {"tabSales", "ClientID", Client, Key} becomes "tabsales.clientid",
        // then the Client enum's integer, then "key".
        auto said = [](const QString& table, const QString& column, Master master,
                       Holds holds) -> QString {
            return (table + S(".") + column).toLower() + S(" ") + QString::number(int(master)) +
                   (holds == Holds::Number ? S(" number") : S(" key"));
        };
        QStringList expected;
        for (const NamingColumn& named : NamingColumns)
            expected << said(S(named.table), S(named.column), named.master, named.holds);
        QStringList read;
        // What the check reads, turned into the same form as the list.
        for (const auto& reference : MasterReferences::references())
            read << said(reference.table, reference.column, reference.master, reference.holds);
        // Both are sorted, so order does not matter, but a column listed or read twice still
        // counts twice.
        expected.sort();
        read.sort();
        QCOMPARE(read, expected);
    }

    // A business file is whole or refused before the question: every stock
    // line and sub-table row names a document of the file, and a document
    // that moves stock has lines.
    void aDamagedFileIsRefusedBeforeTheQuestion_data() {
        // Damage run on a fresh branch file, and the parts CheckFile's message must contain,
        // compared without regard to case.
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<QString>("reason");
        // XT-1's line becomes WinFlag 2 and a WinFlag 3 line, ID 9002, is added under the same
        // serial, so a stock line no longer fits its document.
        QTest::newRow("a line of another kind under a sale's serial")
            << QStringList{S("UPDATE TabStoreDuct SET WinFlag = 2 WHERE BillNo = 'XT-1'"),
                           S("INSERT INTO TabStoreDuct (ID, PID, PlaceID, DuctID, RecDate, Remark, "
                             "CUnit, SNumber, WinFlag, WholeNo, BillNo, batrefID, StrikeFlag) "
                             "SELECT 9002, PID, PlaceID, DuctID, RecDate, Remark, CUnit, 1, 3, "
                             "WholeNo, BillNo, -1, 0 FROM TabStoreDuct WHERE BillNo = 'XT-1'")}
            << S("库存明细|不属于");
        // Removing XS-1's stock lines leaves a sale that moves stock with no lines; the reason
        // names XS-1.
        QTest::newRow("a sale without lines")
            << QStringList{S("DELETE FROM TabStoreDuct WHERE BillNo = 'XS-1'")}
            << S("XS-1|没有明细");
        // The count line for product 502 is moved to check 4242, which the file does not have.
        QTest::newRow("a count line of no count")
            << QStringList{S("UPDATE TabSubCheck SET CheckID = 4242 WHERE ProductID = 502")}
            << S("tabSubCheck|不属于");
    }
    // The check alone must report the damage; then the import itself must refuse the file and
    // leave every row as it was.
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
