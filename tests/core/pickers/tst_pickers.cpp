/*
 * Tests the product drop-down, the production pickers, the client, supplier and product trees, the
 * type tree and the small lookup list against one test database. initTestCase seeds that database
 * once with three named products, 250 filler products, product types and work steps. ProductEdit
 * wires a DropDownEdit to a TfmPopupTree so a test can type, press keys or click, then read what
 * the caller kept. Modal dialogs are driven through ModalRunner::setInterceptor: a lambda shows
 * the dialog, clicks or types in it and returns its result, and the previous interceptor is
 * restored after exec. Most tests that add rows delete them again, and init reseeds TabMan before
 * each test whose name starts with "smallList".
 */
#include "core/pickers/ProductPickers.h"
#include "core/pickers/ProductTypePop.h"
#include "core/pickers/SmallListPop.h"
#include "core/pickers/TreePickers.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSchema.h"
#include "core/widgets/DropDownEdit.h"
#include "core/widgets/PagedQueryModel.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using TestRows::S;

// Types text the way an input method hands it over, one character a key.
void typeText(QWidget* widget, const QString& text) {
    // Each character becomes a press and release pair that carries the character as text. ASCII
    // letters and digits also get their upper-case key code, while anything else gets key 0. For
    // example, "fd" sends keys F and D with texts "f" and "d", and "芬" or "%" send key 0 with that
    // text.
    for (const QChar character : text) {
        const bool ascii = character.unicode() < 128;
        const int key = ascii && character.isLetterOrNumber() ? character.toUpper().unicode() : 0;
        // sendEvent delivers at once, without the event loop, so the widget has handled each key
        // before the next one is built.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &release);
    }
}

// Number of filler products P0001 to P0250. With the three named products the table holds 253, the
// full row count several tests expect.
constexpr int FillerProducts = 250;

// What a document window keeps of the product its drop-down closed on.
struct CallerFields {
    QString id = S("old");
    QString number = S("old");
    QString name = S("old");
    Money sellPrice = Money::fromInt(-1);
    int closings = 0;
    bool lastAccepted = false;
};

// A product edit wired the way the line editors wire it: opening loads the
// grid, an accepted close-up copies the picker's fields.
struct ProductEdit {
    DropDownEdit edit;
    TfmPopupTree picker;
    CallerFields caller;
    // Both connections use the picker as their context object, so they go away with the picker.
    // Each opening reloads the products with both flags false, the plain sale-price grid.
    ProductEdit() {
        edit.setPicker(&picker);
        QObject::connect(&edit, &DropDownEdit::popupOpening, &picker,
                         [this] { picker.LoadProducts(false, false); });
        QObject::connect(&edit, &DropDownEdit::closedUp, &picker, [this](bool accepted) {
            ++caller.closings;
            caller.lastAccepted = accepted;
            // A rejected close is only counted; the escape test relies on the fields keeping their
            // old values.
            if (!accepted)
                return;
            caller.id = picker.ID;
            caller.number = picker.ProductNO;
            caller.name = picker.ProductName;
            caller.sellPrice = picker.SellPrice;
        });
        // The edit is sized and shown because the tests send it real key and mouse events and
        // check whether its popup is visible.
        edit.resize(240, 24);
        edit.show();
    }
    // Reads column 0, the number, of the grid's current row. It gives an empty string when no row
    // is current, which is what the no-match type-ahead rows expect.
    QString currentNumber() const {
        const QModelIndex current = picker.grid()->currentIndex();
        return current.isValid() ? picker.model()->cellText(current.row(), 0) : QString();
    }
};

} // namespace

// dm is declared before db, and initTestCase has db open its schema into dm. prompt records every
// prompt the pickers raise, so tests can demand none or check the exact text.
class TestPickers : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    RecordingPrompt prompt;

    // Values are bound as positional parameters in the order of the ? marks.
    void run(const QString& sql, const QVariantList& values = {}) {
        TestRows::execOrFail(dm, sql, values);
    }
    // BarCode receives PinyinCode(name), which the pickers search as pinyin initials. sell and
    // cost go through Money::parse and are dereferenced, so every string passed here must parse as
    // money. rebate defaults to 1.
    void addProduct(int id, const QString& number, const QString& name, const QString& specs,
                    const QString& unit, const QString& sell, const QString& cost,
                    const QString& type, double rebate = 1) {
        run(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, BarCode, TypeID, specs, CUnit, "
              "SellPrice, "
              "CostPrice, Rebate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, number, name, PinyinCode(name), type, specs, unit, Money::parse(sell)->toVariant(),
             Money::parse(cost)->toVariant(), rebate});
    }

private slots:
    // All seeding runs inside one TransactionGuard and only counts once commit succeeds. Every
    // later test reads these rows.
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        TransactionGuard guard(dm.acnDB);
        addProduct(1, S("A001"), S("可口可乐"), S("330ml"), S("罐"), S("3.5"), S("2.1234"),
                   S("1001"));
        addProduct(2, S("A002"), S("芬达"), QString(), S("瓶"), S("4"), S("2.5"), S("1001"), 0.9);
        addProduct(3, S("B100%"), S("橙汁_特"), S("1L"), S("盒"), S("12.8"), S("9.9"),
                   S("1001001"));
        // The number and name are padded to four digits. For example, i = 7 gives "P0007" and
        // "配件0007" with ID 107, type 2001, sell 1.25 and cost 1.
        for (int i = 1; i <= FillerProducts; ++i)
            addProduct(100 + i, QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("配件%1").arg(i, 4, 10, QLatin1Char('0')), QString(), S("个"),
                       S("1.25"), S("1"), S("2001"));
        // Product types under the seeded root 1; 9001's parent never appears.
        for (const QVariantList& type : QList<QVariantList>{{1001, 1, S("饮料")},
                                                            {1001001, 1001, S("果汁")},
                                                            {2001, 1, S("配件")},
                                                            {9001001, 9001, S("孤儿")}})
            run(S("INSERT INTO tabPrdtType (PrdtTypeId, pPrdtType, prdtName) VALUES (?, ?, ?)"),
                type);
        // Steps with their rates: a step offers the products it has a rate for.
        run(S("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece, ProductGroupId) "
              "VALUES (?, 1, ?, ?)"),
            {S("装配"), Money::parse(S("1.5"))->toVariant(), S("A002")});
        // A second step, with rate 0.5, ties 包装 to A001. productionPickersKeepTheirFields filters
        // on 装配 and so must see only A002.
        run(S("INSERT INTO TabWorkProcedure (WorkName, WorkTypeId, WorkPiece, ProductGroupId) "
              "VALUES (?, 1, ?, ?)"),
            {S("包装"), Money::parse(S("0.5"))->toVariant(), S("A001")});
        // Links a material group to A002. productionPickersKeepTheirFields compares the picker's
        // MaterielGroupId with this row's MaterialID.
        run(S("INSERT INTO TabGroupMaterial (MaterialNo, MaterialGroup, WholeNo, ProductId) "
              "VALUES (?, ?, 5, ?)"),
            {S("WL-240101-0001"), S("芬达料"), S("A002")});
        QVERIFY(guard.commit());
    }

    // --- the product drop-down --------------------------------------------

    void typeAheadFindsTheProduct_data() {
        // typed is what the user types. number and name are the row the grid should make current.
        // An empty number means nothing matches and the grid must stay empty.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        // P0249 lies past the first page of rows, so the match can only come from a new search,
        // not from rows already loaded.
        QTest::newRow("number, beyond the first page") << S("P0249") << S("P0249") << S("配件0249");
        QTest::newRow("number in lower case") << S("p0249") << S("P0249") << S("配件0249");
        QTest::newRow("start of the name") << S("芬") << S("A002") << S("芬达");
        // This drop-down matches only at the start of the name. TFrmWorkAdd, further down, does
        // find "达" inside 芬达.
        QTest::newRow("middle of a name is not searched") << S("达") << QString() << QString();
        QTest::newRow("pinyin initials") << S("fd") << S("A002") << S("芬达");
        QTest::newRow("pinyin initials, longer") << S("KKKL") << S("A001") << S("可口可乐");
        QTest::newRow("percent sign in a number") << S("b100%") << S("B100%") << S("橙汁_特");
        // "A%" finds nothing although A001 and A002 start with A, so % is compared as a plain
        // character.
        QTest::newRow("percent sign is no wildcard") << S("A%") << QString() << QString();
        QTest::newRow("underscore is literal") << S("橙汁_") << S("B100%") << S("橙汁_特");
        QTest::newRow("underscore is no wildcard") << S("橙_") << QString() << QString();
        QTest::newRow("quote is plain text") << S("'") << QString() << QString();
    }
    // After typing, the popup must be open with the expected row current. For a match, Enter on
    // the grid must close the popup once as accepted, copy the row into the caller and show the
    // name in the edit, without any prompt.
    void typeAheadFindsTheProduct() {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        QFETCH(QString, name);
        ProductEdit product;
        typeText(product.edit.lineEdit(), typed);
        QVERIFY(product.edit.isPopupVisible());
        QCOMPARE(product.currentNumber(), number);
        // With no match there is no row to take, so the test ends after checking that none were
        // loaded.
        if (number.isEmpty()) {
            QCOMPARE(product.picker.loadedRows(), 0);
            return;
        }
        // Enter on the list takes the row and fills the caller's fields.
        QTest::keyClick(product.picker.grid(), Qt::Key_Return);
        QVERIFY(!product.edit.isPopupVisible());
        QCOMPARE(product.caller.closings, 1);
        QVERIFY(product.caller.lastAccepted);
        QCOMPARE(product.caller.number, number);
        QCOMPARE(product.caller.name, name);
        QCOMPARE(product.edit.text(), name);
        QVERIFY(prompt.requests().isEmpty());
    }

    // "A00" matches A001 and A002 and makes A001 current. Down moves to A002, and Return in the
    // edit takes that row just as Enter in the list does. The ID arrives as the string "2" and the
    // sell price as 4.
    void enterInTheEditTakesTheCurrentRow() {
        ProductEdit product;
        QTest::keyClicks(product.edit.lineEdit(), S("A00"));
        QCOMPARE(product.currentNumber(), S("A001"));
        QTest::keyClick(product.edit.lineEdit(), Qt::Key_Down);
        QCOMPARE(product.currentNumber(), S("A002"));
        QTest::keyClick(product.edit.lineEdit(), Qt::Key_Return);
        QVERIFY(product.caller.lastAccepted);
        QCOMPARE(product.caller.id, S("2"));
        QCOMPARE(product.caller.sellPrice, Money::fromInt(4));
    }

    void escapeLeavesTheCallerUnchanged_data() {
        QTest::addColumn<bool>("inTheList");
        QTest::newRow("Esc in the list") << true;
        QTest::newRow("Esc in the edit") << false;
    }
    // Escape from either widget must close the popup as one rejected close-up. The caller keeps
    // "old" and -1, and the edit keeps the typed "fd".
    void escapeLeavesTheCallerUnchanged() {
        QFETCH(bool, inTheList);
        ProductEdit product;
        typeText(product.edit.lineEdit(), S("fd"));
        QCOMPARE(product.currentNumber(), S("A002"));
        QTest::keyClick(inTheList ? static_cast<QWidget*>(product.picker.grid())
                                  : product.edit.lineEdit(),
                        Qt::Key_Escape);
        QVERIFY(!product.edit.isPopupVisible());
        QCOMPARE(product.caller.closings, 1);
        QVERIFY(!product.caller.lastAccepted);
        QCOMPARE(product.caller.id, S("old"));
        QCOMPARE(product.caller.number, S("old"));
        QCOMPARE(product.caller.sellPrice, Money::fromInt(-1));
        QCOMPARE(product.edit.text(), S("fd")); // what the user typed stays
    }

    // showPopup loads all products in number order: A001, A002, B100%, then the fillers. A single
    // click on row 2, column 1, takes B100% and closes the popup as accepted.
    void clickTakesTheRowUnderTheMouse() {
        ProductEdit product;
        product.edit.showPopup();
        QTableView* grid = product.picker.grid();
        QVERIFY(product.picker.loadedRows() > 2);
        const QRect row = grid->visualRect(product.picker.model()->index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
        QVERIFY(!product.edit.isPopupVisible());
        QVERIFY(product.caller.lastAccepted);
        QCOMPARE(product.caller.number, S("B100%"));
        QCOMPARE(product.caller.sellPrice, Money::parse(S("12.8")).value());
    }

    // Keys typed on the grid go into the edit's text and search again. "P02" makes P0200 current,
    // the first of P0200 to P0249. Backspace leaves "P0", and P0001 becomes current.
    void typingInTheListKeepsSearching() {
        ProductEdit product;
        product.edit.showPopup();
        QTest::keyClicks(product.picker.grid(), S("P02"));
        QCOMPARE(product.edit.text(), S("P02"));
        QCOMPARE(product.currentNumber(), S("P0200"));
        QTest::keyClick(product.picker.grid(), Qt::Key_Backspace);
        QCOMPARE(product.edit.text(), S("P0"));
        QCOMPARE(product.currentNumber(), S("P0001"));
    }

    // Loading without a search fills the picker's fields from row 0 (A001) before any choice is
    // made. The field keeps the cost's four decimals, while the grid text shows the sell price
    // with two ("3.50").
    void loadTakesTheFirstRowAndFetchesLazily() {
        TfmPopupTree picker;
        QVERIFY(picker.LoadProducts(false, false));
        QCOMPARE(picker.ProductNO, S("A001"));
        QCOMPARE(picker.CostPrice, Money::parse(S("2.1234")).value());
        QCOMPARE(picker.model()->headerData(4, Qt::Horizontal).toString(), S("销售价"));
        QCOMPARE(picker.model()->cellText(0, 4), S("3.50"));
        // One page so far; the rest comes as the grid scrolls, without gaps or repeats.
        QVERIFY(picker.loadedRows() < FillerProducts + 3);
        // fetchAll must bring all 253 rows. Column 6 holds the ID, and 253 distinct IDs means no
        // page repeated or skipped a row. P0250 must come last.
        QVERIFY(picker.model()->canFetchMore());
        QVERIFY(picker.model()->fetchAll());
        QCOMPARE(picker.loadedRows(), FillerProducts + 3);
        QSet<QString> ids;
        for (int row = 0; row < picker.loadedRows(); ++row)
            ids.insert(picker.model()->cell(row, 6).toString());
        QCOMPARE(ids.size(), FillerProducts + 3);
        QCOMPARE(picker.model()->cellText(FillerProducts + 2, 0), S("P0250"));
    }

    // Pages are read by (number, ID): many products sharing a number and
    // products without one must all come once, also from a search.
    void pagesByKeyMissNothing_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("sharingAName");
        QTest::newRow("all products") << QString() << FillerProducts + 3 + 130 + 150 << 0;
        QTest::newRow("number prefix and a shared number") << S("p01") << 100 + 130 << 0;
        QTest::newRow("one shared number") << S("P0100") << 1 + 130 << 0;
        QTest::newRow("number and pinyin both match") << S("p") << FillerProducts + 130 + 150 << 0;
        QTest::newRow("products without a number") << S("无号") << 150 << 0;
        // Few matches are read through the name's index and sorted; this many
        // walk the number's index in page order.
        QTest::newRow("a name a thousand products share") << S("常见") << 1100 << 1100;
    }
    void pagesByKeyMissNothing() {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(int, sharingAName);
        // The extra rows are committed so that the picker's own queries see them.
        TransactionGuard guard(dm.acnDB);
        // Numbers run down while IDs run up: i = 0 gives Q01100 with ID 5000, and i = 1099 gives
        // Q00001 with ID 6099. So number order and ID order disagree.
        for (int i = 0; i < sharingAName; ++i)
            addProduct(5000 + i, S("Q%1").arg(sharingAName - i, 5, 10, QLatin1Char('0')),
                       S("常见%1").arg(i), QString(), S("个"), S("1"), S("1"), S("2001"));
        for (int i = 0; i < 130; ++i)
            addProduct(1000 + i, S("P0100"), S("同号%1").arg(i), QString(), S("个"), S("1"), S("1"),
                       S("2001"));
        for (int i = 0; i < 150; ++i)
            addProduct(2000 + i, QString(), S("无号%1").arg(i), QString(), S("个"), S("1"), S("1"),
                       S("2001"));
        // Whatever the empty QString bound as, this makes the numbers of IDs 2000 and up NULL.
        run(S("UPDATE tabProduct SET ProductNO = NULL WHERE ID >= 2000"));
        // Gives the number-less products a code starting with P, so that the search "p" matches
        // them by pinyin code.
        run(S("UPDATE tabProduct SET BarCode = 'PWH' WHERE ID >= 2000"));
        QVERIFY(guard.commit());
        TfmPopupTree picker;
        QVERIFY(picker.LoadProducts(false, false));
        picker.search(typed);
        QVERIFY(picker.model()->fetchAll());
        QSet<int> ids;
        QString lastNumber;
        int lastId = -1;
        // Every row's ID goes into the set. Rows with a number must be in strictly rising
        // lower-cased order, or equal with a higher ID. For example, filler P0100 (ID 200) must
        // come before the 130 shared P0100 rows, which follow in ID order 1000, 1001 and so on.
        for (int row = 0; row < picker.loadedRows(); ++row) {
            const QVariant number = picker.model()->cell(row, 0);
            const int id = picker.model()->cell(row, 6).toInt();
            ids.insert(id);
            if (number.isNull())
                continue;
            const QString folded = number.toString().toLower();
            QVERIFY2(folded > lastNumber || (folded == lastNumber && id > lastId),
                     qPrintable(folded));
            // lastNumber starts empty, so the first numbered row always passes the order check.
            lastNumber = folded;
            lastId = id;
        }
        // The extra rows are deleted before the counts are compared, so a count mismatch still
        // leaves the table as seeded.
        run(S("DELETE FROM tabProduct WHERE ID >= 1000"));
        QCOMPARE(picker.loadedRows(), rows);
        QCOMPARE(ids.size(), rows);
        QVERIFY(prompt.requests().isEmpty());
    }

    // An account set made before the pickers searched by index gains the
    // indexes when it is opened.
    void olderSetsGainThePickerIndexes() {
        const QStringList names{S("ix_tabproduct_numberkey"), S("ix_tabproduct_productname"),
                                S("ix_tabproduct_barcode")};
        // Asks PostgreSQL through pg_indexes and SQLite through sqlite_master, lower-casing the
        // SQLite names. present() gives the count, or -1 when the query fails or returns no row.
        const QString catalog =
            dm.acnDB.backend() == Backend::PostgreSQL
                ? S("SELECT COUNT(*) FROM pg_indexes WHERE indexname IN (?, ?, ?)")
                : S("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                    "AND lower(name) IN (?, ?, ?)");
        const auto present = [&] {
            DataQuery query(dm.acnDB);
            return query.run(catalog, {names[0], names[1], names[2]}, 1) && !query.eof()
                       ? query.value(0).toInt()
                       : -1;
        };
        QCOMPARE(present(), 3);
        // Dropping all three indexes and then running upgrade must bring the count from 0 back to
        // 3.
        for (const QString& name : names)
            run(S("DROP INDEX ") + name);
        QCOMPARE(present(), 0);
        QString error;
        QVERIFY2(AccountSetSchema::upgrade(dm.acnDB, &error), qPrintable(error));
        QCOMPARE(present(), 3);
    }

    void columnsOfTheProductGrids_data() {
        // picker chooses the class: 0 and 1 are TfmPopupTree with the cost flag false or true, 2
        // is TFrmWorkAdd, 3 is TFrmWorkProductAdd, and any other value is TFrmPmAdd. Only visible
        // columns are compared, in order, with their widths in pixels.
        QTest::addColumn<int>("picker");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("line editors")
            << 0 << QStringList{S("商品编号"), S("商品名称"), S("规格"), S("单位"), S("销售价")}
            << QList<int>{55, 70, 40, 60, 60};
        QTest::newRow("line editors, cost shown")
            << 1 << QStringList{S("商品编号"), S("商品名称"), S("规格"), S("单位"), S("成本价")}
            << QList<int>{55, 70, 40, 60, 60};
        QTest::newRow("production") << 2 << QStringList{S("商品编号"), S("商品名称"), S("单位"),
                                                        S("规格"),     S("销售价"),   S("折扣")}
                                    << QList<int>{55, 70, 40, 60, 60, 40};
        QTest::newRow("piece-work") << 3 << QStringList{S("商品编号"), S("商品名称"), S("单位"),
                                                        S("规格"),     S("成本价"),   S("折扣")}
                                    << QList<int>{55, 70, 40, 60, 60, 40};
        QTest::newRow("materials") << 4 << QStringList{S("商品编号"), S("商品名称"), S("单位"),
                                                       S("规格"),     S("成本价"),   S("折扣")}
                                   << QList<int>{55, 70, 40, 60, 60, 40};
    }
    void columnsOfTheProductGrids() {
        QFETCH(int, picker);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, widths);
        // Each picker is owned through its ProductGridPicker base right after new, so a failing
        // QVERIFY that returns early still frees it.
        std::unique_ptr<ProductGridPicker> grid;
        switch (picker) {
        case 0:
        case 1: {
            auto* tree = new TfmPopupTree;
            grid.reset(tree);
            QVERIFY(tree->LoadProducts(picker == 1, false));
            break;
        }
        case 2: {
            auto* work = new TFrmWorkAdd;
            grid.reset(work);
            QVERIFY(work->LoadProducts());
            break;
        }
        case 3: {
            auto* work = new TFrmWorkProductAdd;
            grid.reset(work);
            QVERIFY(work->LoadProducts());
            break;
        }
        default: {
            auto* materials = new TFrmPmAdd;
            grid.reset(materials);
            QVERIFY(materials->LoadProducts());
        }
        }
        QStringList shown;
        QList<int> shownWidths;
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->grid()->isColumnHidden(column))
                continue;
            shown << grid->model()->headerData(column, Qt::Horizontal).toString();
            shownWidths << grid->grid()->columnWidth(column);
        }
        QCOMPARE(shown, captions);
        QCOMPARE(shownWidths, widths);
        // The price column shows what its caption names.
        const int priceColumn = captions.size() == 5 ? 4 : 4;
        // Row 0 is A001 in every picker. A cost caption must show its cost 2.1234 as "2.12", and a
        // sale-price caption its 3.5 as "3.50".
        const QString expected = captions[priceColumn] == S("成本价") ? S("2.12") : S("3.50");
        QCOMPARE(grid->model()->cellText(0, priceColumn), expected);
    }

    // Filtering TFrmWorkProductAdd on the step 装配 leaves only A002, the product that step's
    // ProductGroupId names. Its fields carry the cost, the rebate 0.9 as text, an empty Specs and
    // Is_finished_product 1.
    void productionPickersKeepTheirFields() {
        TFrmWorkProductAdd work;
        QVERIFY(work.LoadProducts(PickerFilter().where(S("WorkName"), S("装配"))));
        QCOMPARE(work.loadedRows(), 1);
        QCOMPARE(work.ID, S("2"));
        QCOMPARE(work.ProductName, S("芬达"));
        QCOMPARE(work.CUnit, S("瓶"));
        QCOMPARE(work.Specs, QString());
        QCOMPARE(work.CostPrice, Money::parse(S("2.5")).value());
        QCOMPARE(work.Rebate, S("0.9"));
        QCOMPARE(work.MaterielGroupId,
                 TestRows::scalar(dm, S("SELECT MaterialID FROM TabGroupMaterial WHERE "
                                        "ProductId = 'A002'"))
                     .toString());
        QCOMPARE(work.Is_finished_product, 1);

        TFrmWorkAdd sale;
        // The piece-work picker finds any part of the number, name or code.
        QVERIFY(sale.LoadProducts(PickerFilter()));
        // Each of these searches matches only one row: "达" inside 芬达, "100%" inside B100%, "KL"
        // inside the code KKKL, and "_" as a literal in 橙汁_特 and its code.
        sale.search(S("达"));
        QCOMPARE(sale.loadedRows(), 1);
        sale.search(S("100%"));
        QCOMPARE(sale.loadedRows(), 1);
        sale.search(S("KL"));
        QCOMPARE(sale.loadedRows(), 1);
        sale.search(S("_"));
        QCOMPARE(sale.loadedRows(), 1);
        // A filter on ProductNO loads A002's fields from the first row; this picker reports
        // Is_finished_product as 0.
        QVERIFY(sale.LoadProducts(PickerFilter().where(S("ProductNO"), S("A002"))));
        QCOMPARE(sale.ID, S("2"));
        QCOMPARE(sale.SellPrice, Money::fromInt(4));
        QCOMPARE(sale.Rebate, S("0.9"));
        QCOMPARE(sale.Is_finished_product, 0);

        TFrmPmAdd materials;
        // Only B100% costs more than 9 (9.9). The fillers cost 1, A001 2.1234 and A002 2.5.
        QVERIFY(materials.LoadProducts(
            PickerFilter().where(S("CostPrice"), PickerCompare::Greater, 9)));
        QCOMPARE(materials.ProductNO, S("B100%"));
        QCOMPARE(materials.CostPrice, Money::parse(S("9.9")).value());
        QCOMPARE(materials.loadedRows(), 1);
    }

    void callerConditionsAreBound_data() {
        // Expected counts come from the seeded products only. TypeID equal to 1001 gives A001 and
        // A002. Starts with 1001 adds B100% of type 1001001. "0%" as contains matches only B100%.
        // The quoted SQL-like value is bound as a value and matches no name. Not equal to 2001
        // drops all 250 fillers, leaving 3.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("compare");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("rows");
        QTest::newRow("equal") << S("TypeID") << int(PickerCompare::Equal) << QVariant(S("1001"))
                               << 2;
        QTest::newRow("starts with")
            << S("TypeID") << int(PickerCompare::StartsWith) << QVariant(S("1001")) << 3;
        QTest::newRow("contains, wildcard literal")
            << S("ProductNO") << int(PickerCompare::Contains) << QVariant(S("0%")) << 1;
        QTest::newRow("a value that looks like SQL")
            << S("ProductName") << int(PickerCompare::Equal) << QVariant(S("x' OR '1'='1")) << 0;
        QTest::newRow("not equal")
            << S("TypeID") << int(PickerCompare::NotEqual) << QVariant(S("2001")) << 3;
    }
    void callerConditionsAreBound() {
        QFETCH(QString, column);
        QFETCH(int, compare);
        QFETCH(QVariant, value);
        QFETCH(int, rows);
        TfmPopupTree picker;
        QVERIFY(picker.LoadProducts(false, false,
                                    PickerFilter().where(column, PickerCompare(compare), value)));
        // fetchAll makes the count include rows past the first page.
        picker.model()->fetchAll();
        QCOMPARE(picker.loadedRows(), rows);
        QVERIFY(prompt.requests().isEmpty());
    }

    // Product 2 is stocked at place 2 and product 1 at place 1. whereListed keeps the products
    // whose ID appears as ProductID in tabStorage rows with PlaceID 2, leaving only 芬达. The
    // storage rows are deleted at the end.
    void stockedProductsOnly() {
        run(S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (2, 2, 5)"));
        run(S("INSERT INTO tabStorage (PlaceID, ProductID, SNumber) VALUES (1, 1, 1)"));
        TfmPopupTree picker;
        QVERIFY(picker.LoadProducts(
            true, true,
            PickerFilter().whereListed(S("ID"), S("tabStorage"), S("ProductID"), S("PlaceID"), 2)));
        QCOMPARE(picker.loadedRows(), 1);
        QCOMPARE(picker.ProductName, S("芬达"));
        run(S("DELETE FROM tabStorage"));
    }

    // A column text that is not a plain column name makes LoadProducts return false. It empties
    // the grid and raises one prompt with a fixed message that quotes no SQL. Clearing prompt
    // before and after keeps the other tests' empty-prompt checks valid.
    void refusedConditionsSayItPlainly() {
        prompt.clear();
        TfmPopupTree picker;
        QVERIFY(picker.LoadProducts(false, false));
        QVERIFY(!picker.LoadProducts(false, false, PickerFilter().where(S("ID = 1 OR 1"), 1)));
        QCOMPARE(picker.loadedRows(), 0);
        QCOMPARE(prompt.requests().size(), 1);
        QCOMPARE(prompt.lastText(), S("读取商品资料失败！"));
        QVERIFY(!prompt.lastText().contains(S("SELECT"), Qt::CaseInsensitive));
        // A query the database refuses is told the same way.
        QVERIFY(!picker.LoadProducts(false, false, PickerFilter().where(S("NoSuchColumn"), 1)));
        QCOMPARE(prompt.requests().size(), 2);
        QVERIFY(!prompt.lastText().contains(S("NoSuchColumn")));
        prompt.clear();
    }

    // --- the tree pickers --------------------------------------------------

    void clientTreeLoadsGroupsAndLeaves() {
        // These client types and clients are committed so the tree's queries see them. Client 22
        // sits in group 3, which never shows, so it is never listed.
        TransactionGuard guard(dm.acnDB);
        // 3's parent 5 is listed after it, so 3 never shows.
        for (const QVariantList& type : QList<QVariantList>{
                 {1, 0, S("批发")}, {3, 5, S("迟到")}, {5, 0, S("零售")}, {1001, 1, S("华东")}})
            run(S("INSERT INTO tabCltType (id, pCltType, CltName) VALUES (?, ?, ?)"), type);
        for (const QVariantList& client :
             QList<QVariantList>{{20, S("C20"), S("东方商行"), 1001, 0, S("8000")},
                                 {21, S("C21"), S("西城超市"), 1001, 0, S("0")},
                                 {22, S("C22"), S("南门小店"), 3, 0, S("0")}})
            run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, classID, CSFlag, CreditDegree) "
                  "VALUES (?, ?, ?, ?, ?, ?)"),
                {client[0], client[1], client[2], client[3], client[4],
                 Money::parse(client[5].toString())->toVariant()});
        QVERIFY(guard.commit());

        DropDownEdit edit;
        TFrmClientPop picker;
        edit.setPicker(&picker);
        // All groups hang under a single top-level item. Group 1001 appears under 批发 with an
        // expand indicator but no children until it opens.
        QVERIFY(picker.LoadClientTypes());
        QTreeWidget* tree = picker.tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), S("总分类"));
        QVERIFY(picker.findGroup(S("5")));
        QVERIFY(!picker.findGroup(S("3")));
        QTreeWidgetItem* east = picker.findGroup(S("1001"));
        QVERIFY(east);
        QCOMPARE(east->parent()->text(0), S("批发"));
        QCOMPARE(east->childCount(), 0); // nothing read before the group opens
        QCOMPARE(east->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

        // Expanding reads the group's clients once, 东方商行 first. Collapsing and expanding again
        // rereads nothing, so client 23, added meanwhile, stays out.
        east->setExpanded(true);
        QCOMPARE(east->childCount(), 2);
        QCOMPARE(east->child(0)->text(0), S("东方商行"));
        // Opening again reads nothing more, even when clients were added since.
        run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, classID, CSFlag) VALUES (23, "
              "'C23', 'X', 1001, 0)"));
        east->setExpanded(false);
        east->setExpanded(true);
        QCOMPARE(east->childCount(), 2);

        bool accepted = true;
        int closings = 0;
        // Counts every close-up and records its flag, so the test can check that a leaf
        // double-click closes exactly once.
        connect(&edit, &DropDownEdit::closedUp, this, [&](bool ok) {
            accepted = ok;
            ++closings;
        });
        edit.show();
        edit.showPopup();
        // A double-click on a group does nothing.
        emit tree->itemDoubleClicked(east, 0);
        QVERIFY(edit.isPopupVisible());
        QCOMPARE(picker.ID, QString());
        emit tree->itemDoubleClicked(east->child(0), 0);
        QVERIFY(!edit.isPopupVisible());
        QCOMPARE(closings, 1);
        QVERIFY(!accepted); // the described close flag; the owner reads the fields
        QCOMPARE(picker.ID, S("20"));
        QCOMPARE(picker.ClientName, S("东方商行"));
        QCOMPARE(picker.ClientNo, S("C20"));
        QCOMPARE(picker.CreditDegree, Money::fromInt(8000));
        run(S("DELETE FROM tabClient WHERE ID >= 20"));
    }

    // Both clients share TypeID 1, but the group lists only one of them, the one with CSFlag 1.
    // The tree is flat: groups sit at the top level and hold clients directly.
    void supplierTreeIsFlatAndKeepsToSuppliers() {
        run(S(
            "INSERT INTO tabClient (ID, ClientNO, ClientName, TypeID, CSFlag, CreditDegree) VALUES "
            "(30, 'S30', '远东五金', 1, 1, 100), (31, 'K31', '同类客户', 1, 0, 0)"));
        TFrmSupPop picker;
        QVERIFY(picker.LoadSupplyTypes());
        QTreeWidget* tree = picker.tree();
        QCOMPARE(tree->topLevelItemCount(), 4); // code list 1
        QCOMPARE(tree->topLevelItem(1)->text(0), S("50万元， 20人"));
        QTreeWidgetItem* group = tree->topLevelItem(1);
        group->setExpanded(true);
        QCOMPARE(group->childCount(), 1);
        QCOMPARE(group->child(0)->text(0), S("远东五金"));
        // chooseLeaf returns true for a client item and copies its number and credit 100 into the
        // picker's fields.
        QVERIFY(picker.chooseLeaf(group->child(0)));
        QCOMPARE(picker.ID, S("30"));
        QCOMPARE(picker.ClientNo, S("S30"));
        QCOMPARE(picker.CreditDegree, Money::fromInt(100));
        run(S("DELETE FROM tabClient WHERE ID IN (30, 31)"));
    }

    // Type 9001001 has no listed parent and is left out. 1001 hangs under the single top-level
    // item.
    void productTreeCaptions() {
        TfrmProductPop picker;
        QVERIFY(picker.LoadProductTypes());
        QVERIFY(!picker.findGroup(S("9001001")));
        QTreeWidgetItem* drinks = picker.findGroup(S("1001"));
        QVERIFY(drinks);
        QCOMPARE(drinks->parent(), picker.tree()->topLevelItem(0));
        drinks->setExpanded(true);
        // Ordered by size (规格): the one without comes first.
        QStringList captions;
        QList<QTreeWidgetItem*> leaves;
        // The drinks group also holds its sub-type 果汁 as a child, so only isLeaf items are
        // collected. Captions read "[code]name", with "(specs)" only when specs is not empty; the
        // code is the pinyin code, such as KKKL.
        for (int i = 0; i < drinks->childCount(); ++i) {
            if (GroupTreePicker::isLeaf(drinks->child(i))) {
                captions << drinks->child(i)->text(0);
                leaves << drinks->child(i);
            }
        }
        QCOMPARE(captions, (QStringList{S("[A002]芬达"), S("[KKKL]可口可乐(330ml)")}));
        // A group item returns false. The second leaf, 可口可乐, fills every product field, keeping
        // the cost's four decimals.
        QVERIFY(!picker.chooseLeaf(drinks)); // a group is no choice
        QVERIFY(picker.chooseLeaf(leaves.at(1)));
        QCOMPARE(picker.ID, S("1"));
        QCOMPARE(picker.ProductNO, S("A001"));
        QCOMPARE(picker.Specs, S("330ml"));
        QCOMPARE(picker.CUnit, S("罐"));
        QCOMPARE(picker.CostPrice, Money::parse(S("2.1234")).value());
        QCOMPARE(picker.SellPrice, Money::parse(S("3.5")).value());
        // The sub-type sits under its parent and loads its own products.
        QTreeWidgetItem* juice = picker.findGroup(S("1001001"));
        QCOMPARE(juice->parent(), drinks);
        juice->setExpanded(true);
        QCOMPARE(juice->child(0)->text(0), S("[CZ_T]橙汁_特(1L)"));
    }

    // --- the type tree -----------------------------------------------------

    void typeTreeChecks_data() {
        // kind picks the tree, multi allows several checks, clicks are node codes clicked in
        // order, and codes and names are the comma-joined results after OK. In multi mode every
        // node but the root starts checked. Clicking 1001 unchecks it and clicking the root 1
        // checks it, giving "1,1001001,2001". In single mode the last click wins, and clicking the
        // checked node again clears it.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("names");
        QTest::newRow("multi: every node but the root starts checked")
            << 2 << true << QStringList{} << S("1001,1001001,2001") << S("饮料,果汁,配件");
        QTest::newRow("multi: a click toggles one node")
            << 2 << true << QStringList{S("1001"), S("1")} << S("1,1001001,2001")
            << S("总分类,果汁,配件");
        QTest::newRow("single: nothing checked at first")
            << 2 << false << QStringList{} << QString() << QString();
        QTest::newRow("single: the last click wins")
            << 2 << false << QStringList{S("1001"), S("2001")} << S("2001") << S("配件");
        QTest::newRow("single: clicking the checked node clears it")
            << 2 << false << QStringList{S("2001"), S("2001")} << QString() << QString();
        QTest::newRow("income and expense types")
            << 8 << true << QStringList{} << S("001,002") << S("收入,支出");
    }
    void typeTreeChecks() {
        QFETCH(int, kind);
        QFETCH(bool, multi);
        QFETCH(QStringList, clicks);
        QFETCH(QString, codes);
        QFETCH(QString, names);
        TfrmProductTypePop dialog;
        QVERIFY(dialog.LoadTypeTree(kind, multi));
        QVERIFY(!dialog.findNode(S("9001001"))); // its parent is missing
        // ModalRunner::exec calls this lambda instead of running a modal loop. It shows the
        // dialog, clicks the centre of each listed node, presses OK and returns the dialog's
        // result. The previous interceptor is put back straight after exec.
        const auto previous = ModalRunner::setInterceptor([&](QDialog& shown) {
            shown.show();
            for (const QString& code : clicks) {
                QTreeWidgetItem* node = dialog.findNode(code);
                const QRect place = dialog.tree()->visualItemRect(node);
                QTest::mouseClick(dialog.tree()->viewport(), Qt::LeftButton, {}, place.center());
            }
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            return shown.result();
        });
        const int result = ModalRunner::exec(dialog);
        ModalRunner::setInterceptor(previous);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(dialog.TypeCodes, codes);
        QCOMPARE(dialog.TypeNames, names);
    }

    // Closing with the close button must give Rejected and leave TypeCodes empty. LoadTypeTree
    // with kind 5 must return false.
    void typeTreeCloseCancels() {
        TfrmProductTypePop dialog;
        QVERIFY(dialog.LoadTypeTree(2, true));
        const auto previous = ModalRunner::setInterceptor([&](QDialog& shown) {
            shown.show();
            QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
            return shown.result();
        });
        QCOMPARE(ModalRunner::exec(dialog), int(QDialog::Rejected));
        ModalRunner::setInterceptor(previous);
        QCOMPARE(dialog.TypeCodes, QString());
        QVERIFY(!dialog.LoadTypeTree(5, true));
    }

    // --- the small lookup list ----------------------------------------------

    void smallListTypeAhead_data() {
        // The typed text starts as start and grows with each key, shown as the window title. The
        // first code with that prefix becomes the choice. For example, 0 then 1 gives "01",
        // choosing 010; start "1" plus 0 gives "10", choosing 100. With "019" no code matches: the
        // title shows 019 but 010 stays chosen. Down after "01" moves to 011, and the title
        // follows.
        QTest::addColumn<QString>("start");   // what the caller put in the caption
        QTest::addColumn<QList<int>>("keys"); // keys pressed on the list
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("chosen"); // GetFindRec().ID after Enter
        QTest::newRow("0 then 1 finds the first code starting 01")
            << QString() << QList<int>{Qt::Key_0, Qt::Key_1} << S("01") << S("010");
        QTest::newRow("the caller's first character counts")
            << S("1") << QList<int>{Qt::Key_0} << S("10") << S("100");
        QTest::newRow("backspace drops the last character")
            << QString() << QList<int>{Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_Backspace}
            << S("01") << S("010");
        QTest::newRow("backspace on nothing leaves nothing")
            << QString() << QList<int>{Qt::Key_Backspace} << QString() << S("001");
        QTest::newRow("no match keeps the last choice")
            << QString() << QList<int>{Qt::Key_0, Qt::Key_1, Qt::Key_9} << S("019") << S("010");
        QTest::newRow("arrow keys move the choice")
            << QString() << QList<int>{Qt::Key_0, Qt::Key_1, Qt::Key_Down} << S("011") << S("011");
    }
    void smallListTypeAhead() {
        QFETCH(QString, start);
        QFETCH(QList<int>, keys);
        QFETCH(QString, caption);
        QFETCH(QString, chosen);
        TfrmSmall small;
        QVERIFY(small.LoadList(0));
        small.setTypedText(start);
        // The same interceptor pattern presses the keys, checks the title and then Enter, which
        // must accept.
        const auto previous = ModalRunner::setInterceptor([&](QDialog& shown) {
            shown.show();
            for (int key : keys)
                QTest::keyClick(small.grid(), Qt::Key(key));
            // QCOMPARE returns from the function it is in, and the interceptor must return an int.
            // Wrapping it in a void lambda called at once lets a failure be reported without
            // breaking the int return.
            [&] { QCOMPARE(small.windowTitle(), caption); }();
            QTest::keyClick(small.grid(), Qt::Key_Return);
            return shown.result();
        });
        const int result = ModalRunner::exec(small);
        ModalRunner::setInterceptor(previous);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(small.GetFindRec().ID, chosen);
    }

    // For kind 0 the code column is 80 wide and the name column 60. The ▼ marks the search column.
    // A right-click on a name cell moves the search to column 1, moves the marker and sorts the
    // records by name. Typing Z and S then finds 张三 by pinyin initials, and Escape rejects.
    void smallListByPinyinAndCancel() {
        TfrmSmall small;
        QVERIFY(small.LoadList(0));
        QCOMPARE(small.grid()->columnWidth(0), 80);
        QCOMPARE(small.grid()->columnWidth(1), 60);
        QCOMPARE(small.grid()->horizontalHeaderItem(0)->text(), S("▼编号"));
        // Without any choice the first row is handed back.
        QCOMPARE(small.GetFindRec().ID, S("001"));
        small.show();
        // A right-click on the name column searches names by pinyin initials.
        const QRect nameCell = small.grid()->visualRect(small.grid()->model()->index(0, 1));
        QTest::mouseClick(small.grid()->viewport(), Qt::RightButton, {}, nameCell.center());
        QCOMPARE(small.searchColumn(), 1);
        QCOMPARE(small.grid()->horizontalHeaderItem(1)->text(), S("▼名称"));
        QCOMPARE(small.records().first().Name, S("孙八")); // sorted by name, ordinal
        QTest::keyClick(small.grid(), Qt::Key_Z);
        QTest::keyClick(small.grid(), Qt::Key_S);
        QCOMPARE(small.windowTitle(), S("ZS"));
        QCOMPARE(small.GetFindRec().Name, S("张三"));
        QTest::keyClick(small.grid(), Qt::Key_Escape);
        QCOMPARE(small.result(), int(QDialog::Rejected));

        TfrmSmall again;
        QVERIFY(again.LoadList(0));
        again.show();
        // On a fresh list Home also ends the dialog as Rejected.
        QTest::keyClick(again.grid(), Qt::Key_Home);
        QCOMPARE(again.result(), int(QDialog::Rejected));
    }

    // A left click on row 2 chooses nothing and leaves the title empty. Up then moves the
    // selection to row 1, which becomes the choice and the title. A click followed by a
    // double-click on row 4 chooses that row and accepts.
    void smallListMouseTakesNothingAtFirst() {
        TfrmSmall small;
        QVERIFY(small.LoadList(0));
        small.show();
        const QRect third = small.grid()->visualRect(small.grid()->model()->index(2, 0));
        QTest::mouseClick(small.grid()->viewport(), Qt::LeftButton, {}, third.center());
        QCOMPARE(small.chosenIndex(), -1);
        QCOMPARE(small.windowTitle(), QString());
        // After a key that types nothing, moving the selection chooses.
        QTest::keyClick(small.grid(), Qt::Key_Up);
        QCOMPARE(small.GetFindRec().ID, small.records().at(1).ID);
        QCOMPARE(small.windowTitle(), small.records().at(1).ID);
        // A double-click chooses and closes with OK.
        const QRect fifth = small.grid()->visualRect(small.grid()->model()->index(4, 0));
        QTest::mouseClick(small.grid()->viewport(), Qt::LeftButton, {}, fifth.center());
        QTest::mouseDClick(small.grid()->viewport(), Qt::LeftButton, {}, fifth.center());
        QCOMPARE(small.result(), int(QDialog::Accepted));
        QCOMPARE(small.GetFindRec().ID, small.records().at(4).ID);
    }

    // Kind 1 lists all 253 products, 可口可乐 first, with the widths the other way round: 60 and 80.
    // Kind 3 starts with 总公司. Kind 2 returns false yet keeps one empty row, so GetFindRec gives an
    // empty ID.
    void smallListKinds() {
        TfrmSmall products;
        QVERIFY(products.LoadList(1));
        QCOMPARE(products.records().size(), FillerProducts + 3);
        QCOMPARE(products.records().first().Name, S("可口可乐"));
        QCOMPARE(products.grid()->columnWidth(0), 60);
        QCOMPARE(products.grid()->columnWidth(1), 80);
        TfrmSmall organisations;
        QVERIFY(organisations.LoadList(3));
        QCOMPARE(organisations.records().first().Name, S("总公司"));
        TfrmSmall unknown;
        QVERIFY(!unknown.LoadList(2));
        QCOMPARE(unknown.grid()->rowCount(), 1); // the empty grid still has its one row
        QCOMPARE(unknown.GetFindRec().ID, QString());
    }

    // Runs before every test. Only the small-list tests get TabMan replaced by six known people,
    // so codes 001 to 101 and their order are fixed; other tests leave the table alone.
    void init() {
        if (QByteArray(QTest::currentTestFunction()).startsWith("smallList")) {
            run(S("DELETE FROM TabMan"));
            for (const QVariantList& man : QList<QVariantList>{{S("001"), S("王五")},
                                                               {S("010"), S("张三")},
                                                               {S("011"), S("赵六")},
                                                               {S("012"), S("李四")},
                                                               {S("100"), S("钱七")},
                                                               {S("101"), S("孙八")}})
                run(S("INSERT INTO TabMan (ManID, ManName) VALUES (?, ?)"), man);
        }
    }
};

// TestPickers is declared with Q_OBJECT inside this .cpp, so the moc output for this file is
// included after it.
SALES_DB_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
