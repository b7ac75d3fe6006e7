/*
 * Qt Test cases for the stock table window (TfrmStorage), run against an account set. Each test
 * seeds products and ledger rows with the StockFixture helpers, opens the window through the
 * main-menu command, and reads the model back as caption-to-value rows. The tests check free
 * quantities and values, footers, warehouse and product filters, literal type-code matching, zero
 * second-unit counts, rights on the hidden document buttons, the column chooser, the workbook
 * export and screenshots. resetRows leaves product 10 at cost 5 and grants only right 301, so
 * every test starts from the same data with the document buttons forbidden.
 */
#include "StockFixture.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "stock/StockFilterPicker.h"
#include "stock/StockTable.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <QTreeWidget>

using namespace StockFixture;

namespace {

// Finds a column by its header caption, comparing against S(caption). Returns -1 when no header
// matches, so callers that index with the result must check it first, as screenshots does.
int columnOf(const TfrmStorage* window, const char* caption) {
    const QAbstractItemModel* model = window->grid()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal).toString() == S(caption))
            return column;
    return -1;
}

// The rows of the window as (column caption -> raw value), read whole.
QList<QHash<QString, QVariant>> rowsOf(TfrmStorage* window) {
    // The model is paged, so fetchAll loads every row before counting; without it rowCount would
    // cover only the first page.
    PagedQueryModel* model = window->model();
    model->fetchAll();
    QList<QHash<QString, QVariant>> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QHash<QString, QVariant> values;
        for (int column = 0; column < model->columnCount(); ++column)
            values.insert(model->headerData(column, Qt::Horizontal).toString(),
                          model->cell(row, column));
        rows << values;
    }
    return rows;
}

// A value that is not money becomes -999999, so a comparison fails visibly instead of passing as
// zero or as an empty Money.
Money amount(const QVariant& value) {
    return Money::fromVariant(value).value_or(Money::fromInt(-999999));
}

// Stands in for the stock documents the hidden buttons open.
class BillProbe : public QWidget {
    Q_OBJECT
public:
    // Registered under the four bill window names in prepareAccountSet, so a button click creates
    // this empty widget and the test can check whether the window was remembered.
    explicit BillProbe(QWidget* parent = nullptr) : QWidget(parent) {}
};

} // namespace

class TestStockTable : public AccountSetCase {
    Q_OBJECT

    TfrmStorage* openFromMenu() {
        // Returns null when the main menu has no such command. A second call returns the window
        // already open, which is what the reopen check in freeQuantityFollowsTheAudit compares
        // against.
        QAction* item = main->commandAction(CommandBar::MainMenu, S("商品存储表..."));
        if (!item)
            return nullptr;
        item->trigger();
        return main->Get<TfrmStorage>();
    }

public:
    TestStockTable() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        // The bill names are registered after the stock windows, so the probes are what those
        // names resolve to.
        RegisterStockWindows();
        for (const char* name :
             {"TfrminStoreBill", "TfrmComeInBill", "TfrmCheckBill", "TfrmMoveBill"})
            WindowRegistry::add(QString::fromLatin1(name),
                                [](QWidget*) -> QWidget* { return new BillProbe; });
        LoadDisplayFormats();
    }
    void resetRows() override {
        // Every test starts from an emptied database holding one product: id 10, type 1001, cost
        // price 5.
        QVERIFY(clear(dm));
        QVERIFY(product(dm, 10, S("螺丝"), S("1001"), "5"));
        showMainWindow();
        // Only right 301 is granted, so the buttons that need 302, 303, 304 or 402 start
        // forbidden.
        main->PowerList = {QStringLiteral("301")};
    }

private slots:
    // A batch of 10 with a sale of 4 drawing on it: the sale counts once its
    // bill is audited (F5 recounts), the value is the free quantity at the
    // product's cost price, a batch issued in full and a reversed one are
    // not listed.
    void freeQuantityFollowsTheAudit() {
        // The default ledger row is a batch of 10 for product 10; its id is the batch reference
        // for the sale below.
        const qint64 batch = ledger(dm, {});
        QVERIFY(batch);
        // The sale takes 4 from the batch, but its header 901 is created unaudited, so the first
        // load must still show 10.
        QVERIFY(ledger(dm, {.quantity = "-4", .winFlag = 1, .batrefId = batch, .wholeNo = 901}));
        QVERIFY(saleHeader(dm, 901, false));
        QVERIFY(product(dm, 11, S("螺母"), S("1001"), "2"));
        // Product 11 gets a batch that is then issued in full (-10), and a struck receipt of 7.
        // Neither may appear, which leaves exactly one row.
        const qint64 gone = ledger(dm, {.product = 11, .wholeNo = 902});
        QVERIFY(ledger(
            dm,
            {.product = 11, .quantity = "-10", .winFlag = 1, .batrefId = gone, .wholeNo = 903}));
        QVERIFY(ledger(dm, {.product = 11, .quantity = "7", .wholeNo = 904, .strike = 1}));

        TfrmStorage* window = openFromMenu();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), S("商品存储表"));
        auto rows = rowsOf(window);
        QCOMPARE(rows.size(), 1);
        // Before the audit, the free quantity is 10 and the value is 10 × 5 = 50.
        QCOMPARE(amount(rows[0][S("主单位库存数")]), Money::fromInt(10));
        QCOMPARE(amount(rows[0][S("库存金额")]), Money::fromInt(50));

        QVERIFY(run(dm, QStringLiteral("UPDATE tabSales SET AuditFlag = 1 WHERE WholeNo = 901")));
        // LoadStock is the recount that F5 triggers. After the audit the sale counts: 10 − 4 = 6
        // and 6 × 5 = 30.
        window->LoadStock();
        rows = rowsOf(window);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(amount(rows[0][S("主单位库存数")]), Money::fromInt(6));
        QCOMPARE(amount(rows[0][S("库存金额")]), Money::fromInt(30));
        // These two follow from 6 through the fixture's default unit rates for product 10.
        QCOMPARE(amount(rows[0][S("库存数1")]), Money::fromInt(12));
        QCOMPARE(amount(rows[0][S("库存数2")]), Money::fromInt(72));
        QCOMPARE(rows[0][S("仓库名称")].toString(), S("主仓库"));
        QCOMPARE(rows[0][S("商品名称")].toString(), S("螺丝"));
        QCOMPARE(rows[0][S("批次")].toString(), S("B900"));

        // The footers: count and the sums, the value in yuan.
        const FooterGrid* grid = window->grid();
        // The first visible caption column carries the record count; the value footer shows the
        // sum with two decimals.
        QCOMPARE(grid->footerText(columnOf(window, "仓库编号")), S("记录为: 1"));
        QVERIFY2(grid->footerText(columnOf(window, "库存金额")).contains(S("30.00")),
                 qPrintable(grid->footerText(columnOf(window, "库存金额"))));
        // Column 0 is kept hidden.
        QVERIFY(window->grid()->isColumnHidden(0));

        // Opening it again brings the same window to the front and recounts:
        // a withdrawn audit gives the 4 back.
        QVERIFY(run(dm, QStringLiteral("UPDATE tabSales SET AuditFlag = 0")));
        // Reopening must not create a second window, and it recounts: with the audit withdrawn,
        // the 4 come back.
        QCOMPARE(openFromMenu(), window);
        QCOMPARE(amount(rowsOf(window)[0][S("主单位库存数")]), Money::fromInt(10));
        // No prompt may appear anywhere in the flow.
        QVERIFY(prompt->requests().isEmpty());
    }

    void allWarehousesOrOne() {
        // Place 1 holds 10, and place 2 holds 3, which is listed under the name "1号仓库".
        QVERIFY(ledger(dm, {.place = 1, .wholeNo = 910}));
        QVERIFY(ledger(dm, {.place = 2, .quantity = "3", .wholeNo = 911}));
        TfrmStorage* window = openFromMenu();
        QVERIFY(window);
        QCOMPARE(window->placeBox()->itemText(0), S("所有仓库"));
        // The combo holds the "all warehouses" entry plus one entry per warehouse.
        QCOMPARE(window->placeBox()->count(), 3);
        QCOMPARE(rowsOf(window).size(), 2);
        QCOMPARE(window->ReportTitle(), S("仓库：所有仓库"));

        // Selecting a warehouse reloads the rows and retitles the report; index 0 brings back
        // every warehouse.
        window->SelectPlace(window->placeBox()->findText(S("1号仓库")));
        const auto rows = rowsOf(window);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(amount(rows[0][S("主单位库存数")]), Money::fromInt(3));
        QCOMPARE(window->ReportTitle(), S("仓库：1号仓库"));
        window->SelectPlace(0);
        QCOMPARE(rowsOf(window).size(), 2);
    }

    // The "商品：" drop-down: a type lists the products of it and its
    // sub-types, a product itself, an emptied edit everything.
    void productOrTypeFromTheDropDown() {
        // Type 1001 has the child 1001001, so choosing 1001 must also include product 11 filed
        // under the child.
        QVERIFY(run(dm, S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) VALUES "
                          "(1001, 1, '五金'), (1001001, 1001, '紧固件'), (1002, 1, '电子')")));
        // The empty last argument gives product 11 no size, which the leaf text below relies on.
        QVERIFY(product(dm, 11, S("弹簧垫"), S("1001001"), "1", 1.0, 1.0, QString()));
        QVERIFY(product(dm, 12, S("电阻"), S("1002"), "1"));
        QVERIFY(ledger(dm, {.product = 10, .wholeNo = 920}));
        QVERIFY(ledger(dm, {.product = 11, .wholeNo = 921}));
        QVERIFY(ledger(dm, {.product = 12, .wholeNo = 922}));
        TfrmStorage* window = openFromMenu();
        QCOMPARE(rowsOf(window).size(), 3);

        window->productEdit()->showPopup();
        StockFilterPicker* picker = window->picker();
        QTreeWidgetItem* hardware = picker->findGroup(QStringLiteral("1001"));
        QVERIFY(hardware);
        // Choosing a type node writes the type name into the edit and filters by that type and its
        // sub-types.
        QVERIFY(picker->chooseNode(hardware));
        QCOMPARE(window->productEdit()->text(), S("五金"));
        QStringList names;
        for (const auto& row : rowsOf(window))
            names << row[S("商品名称")].toString();
        names.sort();
        QCOMPARE(names, (QStringList{S("弹簧垫"), S("螺丝")}));

        window->productEdit()->showPopup();
        QTreeWidgetItem* fasteners = picker->findGroup(QStringLiteral("1001001"));
        QVERIFY(fasteners);
        // The group is expanded first so that its child items exist before they are searched.
        fasteners->setExpanded(true);
        QCOMPARE(fasteners->childCount(), 1);
        QTreeWidgetItem* leaf = nullptr;
        // Only leaf nodes are products; a group could hold both leaves and sub-groups.
        for (int i = 0; i < fasteners->childCount(); ++i)
            if (StockFilterPicker::isLeaf(fasteners->child(i)))
                leaf = fasteners->child(i);
        QVERIFY(leaf);
        QVERIFY(picker->chooseNode(leaf));
        QCOMPARE(window->productEdit()->text(), S("弹簧垫")); // no size: the name alone
        auto rows = rowsOf(window);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][S("商品名称")].toString(), S("弹簧垫"));

        // Emptying the edit removes the filter, and the popup stays closed.
        window->productEdit()->lineEdit()->clear();
        QCOMPARE(rowsOf(window).size(), 3);
        QVERIFY(!window->productEdit()->isPopupVisible());
    }

    // Type codes match from their start and literally: "%" and "_" are no
    // wildcards.
    void typeCodesMatchLiterally_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("listed");
        // Each row gives a filter code and the product names it must list. "1_" must not match
        // "129" through a single-character wildcard, and "2%" must not match "23".
        QTest::newRow("underscore") << S("1_") << QStringList{S("1_9")};
        QTest::newRow("percent") << S("2%") << QStringList{S("2%x")};
        QTest::newRow("prefix") << S("1") << QStringList{S("129"), S("1_9")};
        QTest::newRow("backslash") << S("3\\") << QStringList{S("3\\4")};
    }
    void typeCodesMatchLiterally() {
        QFETCH(QString, code);
        QFETCH(QStringList, listed);
        int id = 20;
        // Each product's type code and name are the same string, so the names returned show which
        // codes matched.
        for (const QString& type : {S("1_9"), S("129"), S("2%x"), S("23"), S("3\\4"), S("34")}) {
            QVERIFY(product(dm, id, type, type, "1"));
            QVERIFY(ledger(dm, {.product = id, .wholeNo = 930 + id}));
            ++id;
        }
        StockFilter filter;
        filter.kind = StockFilter::Kind::Type;
        filter.typeCode = code;
        // The statement is run directly instead of through the window, so only the filter's SQL is
        // tested. Column 4 of the result is read as the product name.
        const StockStatement list = StockTableStatement(filter);
        DataQuery query(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(query, list.statement, list.values, 1));
        QStringList names;
        for (; !query.eof(); query.next())
            names << query.text(4);
        names.sort();
        QCOMPARE(names, listed);
    }

    // A product without a second unit rate shows 0 in "库存数2".
    void missingRateShowsZero() {
        // The second rate is null while the first is 4.0, so "库存数1" is 5 × 4 = 20 and "库存数2" must
        // come out as zero.
        QVERIFY(product(dm, 11, S("胶水"), S("1001"), "3", 4.0, QVariant()));
        QVERIFY(ledger(dm, {.product = 11, .quantity = "5", .wholeNo = 940}));
        TfrmStorage* window = openFromMenu();
        const auto rows = rowsOf(window);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(amount(rows[0][S("库存数2")]), Money());
        QCOMPARE(amount(rows[0][S("库存数1")]), Money::fromInt(20));
        const int column = columnOf(window, "库存数2");
        // The displayed text must also parse as 0, not just the raw value.
        QCOMPARE(window->model()->index(0, column).data().toString().toDouble(), 0.0);
    }

    // The hidden document buttons check their right first.
    void documentButtonsNeedTheirRights_data() {
        // Each row gives a button name, the right it needs, and the window name it should open.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("opens");
        QTest::newRow("goods-in") << "tbInStore"
                                  << "302"
                                  << "TfrminStoreBill";
        QTest::newRow("receipt") << "tbComeIn"
                                 << "402"
                                 << "TfrmComeInBill";
        QTest::newRow("count") << "tbCheck"
                               << "303"
                               << "TfrmCheckBill";
        QTest::newRow("transfer") << "tbMove"
                                  << "304"
                                  << "TfrmMoveBill";
    }
    void documentButtonsNeedTheirRights() {
        QFETCH(QString, button);
        QFETCH(QString, right);
        QFETCH(QString, opens);
        TfrmStorage* window = openFromMenu();
        QToolButton* tool = window->button(button);
        // The buttons are hidden but still clickable. Without the right, a click only shows the
        // refusal prompt under the title "系统提示", and no window is remembered.
        QVERIFY(tool && tool->isHidden());
        tool->click();
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
        QCOMPARE(prompt->requests().last().title, S("系统提示"));
        QVERIFY(!main->remembered(opens.toLatin1().constData()));
        prompt->clear();
        // Once the right is added, the same click opens the window silently.
        main->PowerList << right;
        tool->click();
        QVERIFY(prompt->requests().isEmpty());
        QVERIFY(main->remembered(opens.toLatin1().constData()));
    }

    // The column chooser lists every shown caption ticked; unticking hides
    // the column, a reload shows it again.
    void columnChooser() {
        QVERIFY(ledger(dm, {}));
        TfrmStorage* window = openFromMenu();
        const QList<QAction*> items = window->columnMenu()->actions();
        // There is one action per shown caption, 15 in all, from "仓库编号" to "库存数2", all ticked.
        QCOMPARE(items.size(), 15);
        QCOMPARE(items.first()->text(), S("仓库编号"));
        QCOMPARE(items.last()->text(), S("库存数2"));
        for (QAction* item : items)
            QVERIFY(item->isChecked());
        // Action 1 belongs to "仓库名称". Unticking it hides that column at once, and LoadStock
        // restores both the column and the tick.
        items[1]->setChecked(false);
        QVERIFY(window->grid()->isColumnHidden(columnOf(window, "仓库名称")));
        window->LoadStock();
        QVERIFY(!window->grid()->isColumnHidden(columnOf(window, "仓库名称")));
        QVERIFY(window->columnMenu()->actions()[1]->isChecked());
    }

    // The export reads back with the grid's texts under the shown captions.
    void exportReadsBack() {
        // The name mixes quotes, a SQL comment marker, % , _ and a backslash, and it must be
        // written to the workbook unchanged.
        QVERIFY(run(dm, S("UPDATE tabProduct SET ProductName = ? WHERE ID = 10"),
                    {S("螺丝 \"M6\" -- 50%_\\")}));
        QVERIFY(ledger(dm, {}));
        TfrmStorage* window = openFromMenu();
        const QString path = QDir::temp().filePath(
            QStringLiteral("stock-export-%1.xlsx").arg(QCoreApplication::applicationPid()));
        QString offered;
        // The interceptor answers the save dialog with the temp path and records the file name
        // that was offered. The offered name must end in xls/ plus the window title, today's date
        // as yyyyMMdd, and .xlsx.
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        window->tbSaveToXlsClick();
        QVERIFY2(offered.endsWith(S("xls/商品存储表") +
                                  QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                  S(".xlsx")),
                 qPrintable(offered));
        const QJsonArray rows = ReadWorkbookRows(path);
        QFile::remove(path);
        // The workbook has three rows: the captions, one data row, and the footer row with the
        // record count in its first cell.
        QCOMPARE(rows.size(), 3);
        QStringList captions;
        for (const QJsonValue& caption : rows[0].toArray())
            captions << caption.toString();
        QCOMPARE(captions.first(), S("仓库编号"));
        QCOMPARE(captions.size(), 15);
        const QJsonArray first = rows[1].toArray();
        QCOMPARE(first[captions.indexOf(S("商品名称"))].toString(), S("螺丝 \"M6\" -- 50%_\\"));
        QCOMPARE(first[captions.indexOf(S("主单位库存数"))].toDouble(), 10.0);
        QCOMPARE(first[captions.indexOf(S("库存金额"))].toDouble(), 50.0);
        QCOMPARE(rows[2].toArray()[0].toString(), S("记录为: 1"));
    }

    void screenshots() {
        QVERIFY(run(dm, S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) VALUES "
                          "(1001, 1, '五金')")));
        QVERIFY(product(dm, 11, S("弹簧垫"), S("1001"), "1.5", 10.0, 100.0, S("Φ8")));
        QVERIFY(ledger(dm, {.wholeNo = 950}));
        QVERIFY(ledger(dm, {.place = 2, .product = 11, .quantity = "25", .wholeNo = 951}));
        TfrmStorage* window = openFromMenu();
        QVERIFY(window);
        // The window is resized and events are processed so the layout settles before the cells
        // are read and the picture is taken.
        window->parentWidget()->resize(1320, 420);
        QCoreApplication::processEvents();
        // What the picture must show: the caption, both products with their
        // warehouse, size (规格) and quantity, and the count under the rows.
        QCOMPARE(window->parentWidget()->windowTitle(), S("商品存储表"));
        const FooterGrid* grid = window->grid();
        QStringList shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            QStringList cells;
            // Each caption must exist and be visible, otherwise the row text would be built from
            // the wrong column.
            for (const char* caption : {"仓库名称", "商品名称", "规格", "主单位库存数"}) {
                const int column = columnOf(window, caption);
                QVERIFY2(column >= 0 && !grid->isColumnHidden(column), caption);
                cells << grid->model()->index(row, column).data().toString();
            }
            shown << cells.join(S("|"));
        }
        QCOMPARE(shown.size(), 2);
        const QString rows = shown.join(S(", "));
        QVERIFY2(rows.contains(S("主仓库|螺丝|")), qPrintable(rows));
        // The second product sits in warehouse 2 with size Φ8 and quantity 25.
        QVERIFY2(rows.contains(S("|弹簧垫|Φ8|25")), qPrintable(rows));
        QCOMPARE(grid->footerText(columnOf(window, "仓库编号")), S("记录为: 2"));
        screenshot(*window->parentWidget(), QStringLiteral("stock_table"));
        window->productEdit()->showPopup();
        QCoreApplication::processEvents();
        // The filter popup is shown and checked visible before its picture is taken, then hidden
        // again.
        QVERIFY(window->productEdit()->popup()->isVisible());
        screenshot(*window->productEdit()->popup(), QStringLiteral("stock_table_filter"));
        window->productEdit()->hidePopup();
    }
};

// Builds the test executable's main for this case.
SALES_DB_TEST_MAIN(TestStockTable)
#include "tst_stocktable.moc"
