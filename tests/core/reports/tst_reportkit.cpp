// The report kit on both backends: the filter dialog's pages, ticks and
// results, the pick list's kinds and ticks, bound list conditions and the
// proposed export names.

#include "core/pickers/PickerFilter.h"
#include "core/pickers/ProductTypePop.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataQuery.h"
#include "core/reports/QryCont.h"
#include "core/reports/QryShow.h"
#include "core/reports/ReportSql.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/ReportFixture.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

using TestRows::S;

// resetRows fills the tables from ReportFixture, so the IDs used below, such as suppliers 11 and
// 12, clients 21 and 22 and products 31 to 33, are that fixture's rows.
class TestReportKit : public AccountSetCase {
    Q_OBJECT

    void resetRows() override { QVERIFY(ReportFixture::reset(dm)); }

    // Ticks the rows of these IDs in a pick list and confirms it.
    static void pick(TfrmQryShow& list, const QList<qint64>& ids) {
        // viewRowOf maps an ID to its shown row, so ticking works whatever the sort. tbSumbitClick
        // then confirms the list with the ticked rows.
        for (qint64 id : ids)
            list.ToggleRow(list.viewRowOf(id));
        list.tbSumbitClick();
    }

private slots:
    // Each mode maps to a stacked page and a fixed dialog height. Modes 1 and 4 share the client
    // page, and modes 0 and 7 share page 0.
    void modeChoosesPageAndHeight_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("height");
        QTest::newRow("suppliers") << 0 << 0 << 178;
        QTest::newRow("clients") << 1 << 1 << 178;
        QTest::newRow("products") << 2 << 2 << 230;
        QTest::newRow("accounts") << 3 << 3 << 183;
        QTest::newRow("clients again") << 4 << 1 << 178;
        QTest::newRow("products and clients") << 5 << 4 << 208;
        QTest::newRow("advance payments") << 7 << 0 << 178;
        QTest::newRow("merchants and types") << 8 << 5 << 208;
    }
    void modeChoosesPageAndHeight() {
        QFETCH(int, mode);
        QFETCH(int, page);
        QFETCH(int, height);
        TfrmQryCont dialog;
        dialog.SetMode(mode);
        QCOMPARE(dialog.page(), page);
        QCOMPARE(dialog.height(), height);
        QCOMPARE(dialog.windowTitle(), S("选择查看范围"));
    }

    // The dates default to the first of this month and today. Setting them reversed and pressing
    // OK shows the dialog swaps them, so fromText holds the earlier day. CondValue(10) gives that
    // same start date.
    void okWithNothingTickedGivesDatesAndNoLists() {
        TfrmQryCont dialog;
        dialog.SetMode(2);
        const QDate today = QDate::currentDate();
        QCOMPARE(dialog.dpO_prior->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(dialog.dpO_Next->date(), today);
        dialog.dpO_prior->setDate(QDate(2024, 3, 31));
        dialog.dpO_Next->setDate(QDate(2024, 3, 1));
        dialog.btnO_YesClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const ReportConditions& c = dialog.conditions();
        // A reversed range comes back swapped.
        QCOMPARE(c.fromText(), S("2024-03-01"));
        QCOMPARE(c.toText(), S("2024-03-31"));
        QCOMPARE(dialog.CondValue(10), S("2024-03-01"));
        QVERIFY(c.productIds.isEmpty() && c.placeIds.isEmpty() && c.productTypeCodes.isEmpty());
        QVERIFY(c.productNames.isEmpty());
    }

    // The pick button is enabled only while its box is ticked.
    void pickThenUntickEmptiesNameAndList() {
        TfrmQryCont dialog;
        dialog.SetMode(0);
        QToolButton* button = dialog.pickButton(S("spSup"));
        QVERIFY(!button->isEnabled());
        dialog.box(S("cb_Sup"))->click();
        QVERIFY(button->isEnabled());
        // ModalScript answers the modal dialog that the next click opens with this step, so
        // button->click() returns after the pick list has been confirmed.
        ModalScript script({[](QDialog& d) {
            auto& list = as<TfrmQryShow>(d);
            QCOMPARE(list.windowTitle(), S("选择供应商"));
            pick(list, {12, 11});
        }});
        button->click();
        // Listed by ID: 11 comes before 12 whatever the ticking order.
        QCOMPARE(dialog.edit(S("edtSup"))->text(),
                 S("'北方供应','") + ReportFixture::OddName + S("'"));
        QCOMPARE(dialog.CondValue(2), S("11,12"));
        {
            // A second dialog opened meanwhile must not inherit the first one's choice.
            TfrmQryCont copy;
            copy.SetMode(0);
            copy.box(S("cb_Sup"))->click();
            copy.btnO_YesClick();
            // A new dialog starts fresh.
            QVERIFY(copy.conditions().supplierIds.isEmpty());
            QVERIFY(copy.edit(S("edtSup"))->text().isEmpty());
        }
        dialog.btnO_YesClick();
        QCOMPARE(dialog.conditions().supplierIds, (QList<qint64>{11, 12}));
        // Names come back as stored: a quote inside a name stays.
        QCOMPARE(dialog.conditions().supplierNames,
                 (QStringList{S("北方供应"), ReportFixture::OddName}));

        // Unticking the box clears the names, the IDs and CondValue(15), and disables the pick
        // button again.
        dialog.box(S("cb_Sup"))->click();
        QVERIFY(dialog.edit(S("edtSup"))->text().isEmpty());
        QVERIFY(!button->isEnabled());
        dialog.btnO_YesClick();
        QVERIFY(dialog.conditions().supplierIds.isEmpty());
        QVERIFY(dialog.conditions().supplierNames.isEmpty());
        QVERIFY(dialog.CondValue(15).isEmpty());
    }

    // Typing over the edit keeps the chosen IDs and changes only the names. The single quotes
    // typed around a word are dropped, so '北方' 总部 comes back as 北方 总部.
    void typedSupplierNameOnlyChangesTheWords() {
        TfrmQryCont dialog;
        dialog.SetMode(0);
        dialog.box(S("cb_Sup"))->click();
        ModalScript script({[](QDialog& d) { pick(as<TfrmQryShow>(d), {11}); }});
        dialog.pickButton(S("spSup"))->click();
        dialog.edit(S("edtSup"))->setText(S("'北方' 总部"));
        dialog.btnO_YesClick();
        QCOMPARE(dialog.conditions().supplierIds, QList<qint64>{11});
        QCOMPARE(dialog.conditions().supplierNames, QStringList{S("北方 总部")});
    }

    // Ticking one box unticks the other and switches which pick button is enabled. In the type
    // tree, unticking nodes 1 and 3 leaves only code 2. collectChecked gathers the ticks before
    // accept closes the tree.
    void productAndTypeBoxesExcludeEachOther() {
        TfrmQryCont dialog;
        dialog.SetMode(2);
        QCheckBox* duct = dialog.box(S("cb_Duct"));
        QCheckBox* type = dialog.box(S("cb_type"));
        duct->click();
        QVERIFY(duct->isChecked() && !type->isChecked());
        type->click();
        QVERIFY(type->isChecked() && !duct->isChecked());
        QVERIFY(dialog.pickButton(S("spDuctType"))->isEnabled());
        QVERIFY(!dialog.pickButton(S("spDuct"))->isEnabled());
        ModalScript script({[](QDialog& d) {
            auto& tree = as<TfrmProductTypePop>(d);
            // The tree opens with every type ticked.
            tree.setChecked(tree.findNode(S("1")), false);
            tree.setChecked(tree.findNode(S("3")), false);
            tree.collectChecked();
            tree.accept();
        }});
        dialog.pickButton(S("spDuctType"))->click();
        dialog.btnO_YesClick();
        QCOMPARE(dialog.conditions().productTypeCodes, QStringList{S("2")});
        QCOMPARE(dialog.conditions().typeNames, QStringList{S("五金")});
        QVERIFY(dialog.conditions().productIds.isEmpty());
    }

    // Names come back as the list they were chosen as, whatever they hold:
    // a client or a product type named with a comma is one name.
    void namesWithACommaComeBackWhole_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("clients") << 1 << S("Acme Trading, Inc.");
        QTest::newRow("product types") << 2 << S("五金, 配件");
    }
    // The fixture's client 21 or product type 2 is renamed so its name holds a comma. The client
    // run picks 21 and 22 and expects two names; the type run keeps only code 2 and expects one.
    // In both runs the comma does not split a name.
    void namesWithACommaComeBackWhole() {
        QFETCH(int, mode);
        QFETCH(QString, name);
        const bool clients = mode == 1;
        QVERIFY(ReportFixture::run(dm,
                                   clients ? S("UPDATE tabClient SET ClientName = ? WHERE ID = 21")
                                           : S("UPDATE tabPrdtType SET prdtName = ? WHERE "
                                               "PrdtTypeId = 2"),
                                   {name}));
        TfrmQryCont dialog;
        dialog.SetMode(mode);
        dialog.box(clients ? S("cb_Client") : S("cb_type"))->click();
        ModalScript script({[clients](QDialog& d) {
            if (clients) {
                pick(as<TfrmQryShow>(d), {21, 22});
                return;
            }
            auto& tree = as<TfrmProductTypePop>(d);
            tree.setChecked(tree.findNode(S("1")), false);
            tree.setChecked(tree.findNode(S("3")), false);
            tree.collectChecked();
            tree.accept();
        }});
        dialog.pickButton(clients ? S("spClient") : S("spDuctType"))->click();
        dialog.btnO_YesClick();
        const ReportConditions& c = dialog.conditions();
        const QStringList expected = clients ? QStringList{name, S("南方零售")} : QStringList{name};
        QCOMPARE(clients ? c.clientNames : c.typeNames, expected);
    }

    // Each kind gives a caption, a window size, the header labels and the number of fixture rows.
    // Kinds 3 and 6 open the same client list.
    void pickListKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("products") << 0 << S("选择商品") << QSize(680, 455)
                                  << QStringList{S("ID"),     S("编号"), S("商品名称"),
                                                 S("助记码"), S("分类"), S("规格"),
                                                 S("单位"),   S("备注"), S("选择")}
                                  << 3;
        QTest::newRow("places") << 1 << S("选择仓库") << QSize(480, 280)
                                << QStringList{S("ID"), S("编号"), S("仓库名称"), S("备注"),
                                               S("选择")}
                                << 2;
        QTest::newRow("suppliers") << 2 << S("选择供应商") << QSize(570, 320)
                                   << QStringList{S("ID"),       S("供应商编号"), S("供应商名称"),
                                                  S("单位类型"), S("备注"),       S("选择")}
                                   << 3;
        QTest::newRow("clients") << 3 << S("选择客户") << QSize(570, 320)
                                 << QStringList{S("ID"),       S("客户编号"), S("客户名称"),
                                                S("客户分类"), S("备注"),     S("选择")}
                                 << 3;
        QTest::newRow("accounts") << 4 << S("选择帐户") << QSize(450, 320)
                                  << QStringList{S("ID"),     S("类别"),     S("账户名称"),
                                                 S("开户行"), S("银行账号"), S("选择")}
                                  << 2;
        QTest::newRow("merchants") << 7 << S("选择商户") << QSize(450, 320)
                                   << QStringList{S("ID"),       S("商户编号"), S("商户名称"),
                                                  S("商户分类"), S("备注"),     S("选择")}
                                   << 6;
        QTest::newRow("second client button")
            << 6 << S("选择客户") << QSize(570, 320)
            << QStringList{S("ID"),       S("客户编号"), S("客户名称"),
                           S("客户分类"), S("备注"),     S("选择")}
            << 3;
    }
    // Column 0 holds the ID and is hidden. Footer cell 1 counts the rows, and every tick cell
    // starts at the text 0.
    void pickListKinds() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(QStringList, columns);
        QFETCH(int, rows);
        TfrmQryShow list;
        list.ShowList(kind, true);
        QCOMPARE(list.windowTitle(), caption);
        QCOMPARE(list.size(), size);
        QStringList shown;
        for (int c = 0; c < list.rows()->columnCount(); ++c)
            shown << list.rows()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, columns);
        QVERIFY(list.grid()->isColumnHidden(0));
        QCOMPARE(list.rows()->rowCount(), rows);
        QCOMPARE(list.grid()->footerText(1), S("记录为: ") + QString::number(rows));
        // Every row starts unticked.
        for (int r = 0; r < rows; ++r)
            QCOMPARE(list.rows()->index(r, list.rows()->tickColumn()).data().toString(), S("0"));
    }

    // A product whose TypeID 99 matches no type is still listed, with an empty type name, instead
    // of being dropped.
    void productsShowTheirTypeName() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID) VALUES "
                             "(34, 'P34', '无类', '99')")));
        TfrmQryShow list;
        list.ShowList(0, true);
        QStringList types;
        for (int r = 0; r < list.rows()->rowCount(); ++r)
            types << list.rows()->index(r, 4).data().toString();
        QCOMPARE(types, (QStringList{S("五金"), S("五金"), S("配件"), QString()}));
    }

    // Column 1 shows the account kind as a word, not as a code.
    void accountsShowTheirKind() {
        TfrmQryShow list;
        list.ShowList(4, true);
        QCOMPARE(list.rows()->index(0, 1).data().toString(), S("现金"));
        QCOMPARE(list.rows()->index(1, 1).data().toString(), S("银行"));
    }

    // With single selection, the set-selection button is hidden. Ticking a row unticks the one
    // ticked before, and ticking the ticked row clears it. Row 1 ends ticked, which is product 32,
    // and its name comes back quoted.
    void singleSelectMovesTheTick() {
        TfrmQryShow list;
        list.ShowList(0, false);
        QVERIFY(!list.button(S("tbSetSel"))->isVisibleTo(&list));
        list.ToggleRow(0);
        list.ToggleRow(2);
        QVERIFY(!list.rows()->ticked(0));
        QVERIFY(list.rows()->ticked(2));
        list.ToggleRow(2);
        QVERIFY(!list.rows()->ticked(2));
        list.ToggleRow(1);
        list.tbSumbitClick();
        QCOMPARE(list.ChosenIDs, S("32"));
        QCOMPARE(list.ChosenNames, S("'螺母'"));
    }

    // Rows 0 and 1 are ticked, and rows 1 and 2 are selected. tbSetSelClick flips the ticks of the
    // selected rows: row 1 goes off, row 2 comes on and row 0 keeps its tick, giving 31,33.
    void setSelInvertsAMixedSelection() {
        TfrmQryShow list;
        list.ShowList(5, true);
        QVERIFY(list.button(S("tbSetSel"))->isVisibleTo(&list));
        list.ToggleRow(0);
        list.ToggleRow(1);
        QItemSelectionModel* selection = list.grid()->selectionModel();
        for (int row : {1, 2})
            selection->select(list.sorted()->index(row, 1),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.tbSetSelClick();
        QVERIFY(list.rows()->ticked(0));
        QVERIFY(!list.rows()->ticked(1));
        QVERIFY(list.rows()->ticked(2));
        list.tbSumbitClick();
        QCOMPARE(list.ChosenIDs, S("31,33"));
    }

    // ChosenNames wraps each name in single quotes and leaves a quote inside the name as it is.
    // chosenNameList gives the bare names.
    void nameWithQuoteComesBackUnchanged() {
        TfrmQryShow list;
        list.ShowList(2, true);
        pick(list, {12});
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QCOMPARE(list.ChosenIDs, S("12"));
        QCOMPARE(list.ChosenNames, S("'") + ReportFixture::OddName + S("'"));
        QCOMPARE(list.chosenNameList(), QStringList{ReportFixture::OddName});
    }

    // Confirming with nothing ticked still accepts, but returns empty IDs and names.
    void okWithNothingTickedGivesEmptyLists() {
        TfrmQryShow list;
        list.ShowList(3, true);
        list.tbSumbitClick();
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QVERIFY(list.ChosenIDs.isEmpty());
        QVERIFY(list.ChosenNames.isEmpty());
        // And the filter dialog then names nobody.
        TfrmQryCont dialog;
        dialog.SetMode(1);
        dialog.box(S("cb_Client"))->click();
        // The scripted pick list is confirmed with no tick, so the filter dialog must leave both
        // its edit and its client IDs empty.
        ModalScript script({[](QDialog& d) { as<TfrmQryShow>(d).tbSumbitClick(); }});
        dialog.pickButton(S("spClient"))->click();
        QVERIFY(dialog.edit(S("edtClient"))->text().isEmpty());
        dialog.btnO_YesClick();
        QVERIFY(dialog.conditions().clientIds.isEmpty());
    }

    // Shown IDs of a pick list, top to bottom.
    static QList<qint64> shownIds(const TfrmQryShow& list) {
        QList<qint64> ids;
        for (int r = 0; r < list.sorted()->rowCount(); ++r)
            ids << list.sorted()->index(r, 0).data().toLongLong();
        return ids;
    }

    // Product 34 joins type 2, so that group holds three rows. Grouping by column 4 orders rows by
    // group, and only each group's first row carries a band text with its count. A descending sort
    // by number reorders rows inside each group only. Ungrouping clears the bands and leaves the
    // plain descending order 34, 33, 32, 31.
    void groupPanelCountsEachGroupAndKeepsGroupsWhateverTheSort() {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, specs) "
                             "VALUES (34, 'P34', '铆钉', '2', 'R2')")));
        TfrmQryShow list;
        list.ShowList(0, true);
        QCOMPARE(list.groupPanelText(), S("右击列标题可按该列分组"));
        list.SetGroupColumns({4});
        QCOMPARE(list.groupPanelText(), S("分组：分类"));
        QCOMPARE(shownIds(list), (QList<qint64>{31, 32, 34, 33}));
        QCOMPARE(list.GroupBandText(0), S("分类: 五金    记录为: 3; "));
        QVERIFY(list.GroupBandText(1).isEmpty());
        QVERIFY(list.GroupBandText(2).isEmpty());
        QCOMPARE(list.GroupBandText(3), S("分类: 配件    记录为: 1; "));
        // Sorted down by number inside the groups; the groups keep their order.
        list.grid()->sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(shownIds(list), (QList<qint64>{34, 32, 31, 33}));
        QCOMPARE(list.GroupBandText(0), S("分类: 五金    记录为: 3; "));
        QCOMPARE(list.GroupBandText(3), S("分类: 配件    记录为: 1; "));
        list.groupPanel()->findChild<QToolButton*>(S("tbUngroup"))->click();
        QCOMPARE(list.groupPanelText(), S("右击列标题可按该列分组"));
        QVERIFY(list.GroupBandText(0).isEmpty());
        QCOMPARE(shownIds(list), (QList<qint64>{34, 33, 32, 31}));
    }

    // Dragging header section 4 from the header to the middle of the group panel groups by that
    // column. Points are mapped through global coordinates because the panel and the header's
    // viewport are different widgets. A press and release at one point only sorts, so the panel
    // keeps its hint text.
    void aHeaderDroppedOnTheGroupPanelGroupsByIt() {
        TfrmQryShow list;
        list.ShowList(0, true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QHeaderView* header = list.grid()->horizontalHeader();
        const int x = header->sectionViewportPosition(4) + header->sectionSize(4) / 2;
        QWidget* panel = list.groupPanel();
        const QPoint onPanel = header->viewport()->mapFromGlobal(
            panel->mapToGlobal(QPoint(panel->width() / 2, panel->height() / 2)));
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, onPanel);
        QCOMPARE(list.groupPanelText(), S("分组：分类"));
        QCOMPARE(list.GroupBandText(0), S("分类: 五金    记录为: 2; "));
        // A click on a header only sorts.
        list.SetGroupColumns({});
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(list.groupPanelText(), S("右击列标题可按该列分组"));
    }

    // DistinctValues lists each value of a column once, and an all-empty column gives one empty
    // string. Product 31 is ticked, then the filter on column 5 hides its row. The submitted IDs
    // list the shown ticked row 33 first and the hidden 31 after it. Clearing the filter hides the
    // panel and brings back all three rows.
    void gridFilterShowsChosenValuesAndKeepsHiddenTicks() {
        TfrmQryShow list;
        list.ShowList(0, true);
        QCOMPARE(list.DistinctValues(4), (QStringList{S("五金"), S("配件")}));
        QCOMPARE(list.DistinctValues(7), QStringList{QString()});
        list.ToggleRow(list.viewRowOf(31));
        list.SetGroupColumns({4});
        list.SetColumnFilter(5, {S("M4"), S("D5")});
        QCOMPARE(shownIds(list), (QList<qint64>{32, 33}));
        QCOMPARE(list.grid()->footerText(1), S("记录为: 2"));
        QCOMPARE(list.GroupBandText(0), S("分类: 五金    记录为: 1; "));
        QCOMPARE(list.GroupBandText(1), S("分类: 配件    记录为: 1; "));
        QVERIFY(list.filterPanelText().contains(S("规格: D5, M4")));
        list.ToggleRow(list.viewRowOf(33));
        // The tick made before the filter hid its row still counts, after the shown ones.
        list.tbSumbitClick();
        QCOMPARE(list.ChosenIDs, S("33,31"));
        QCOMPARE(list.ChosenNames, S("'垫片','螺丝'"));
        list.filterPanel()->findChild<QToolButton*>(S("tbUnfilter"))->click();
        QCOMPARE(shownIds(list), (QList<qint64>{31, 32, 33}));
        QVERIFY(list.filterPanel()->isHidden());
        QCOMPARE(list.GroupBandText(0), S("分类: 五金    记录为: 2; "));
        // A new list starts with every row, ungrouped.
        list.SetColumnFilter(5, {S("M4")});
        // A fresh ShowList drops the filter set just before it, and any grouping too.
        list.ShowList(3, true);
        QCOMPARE(list.sorted()->rowCount(), 3);
        QVERIFY(list.GroupBandText(0).isEmpty());
        QCOMPARE(list.filterPanelText(), QString());
    }

    // Each row gives an ID list, the statement andIn should build from it, and the names that
    // statement must find. An empty list adds no condition. A list of only -1 finds nothing, and
    // its statement text is not compared.
    void listConditionsAreBound_data() {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("empty list: no condition")
            << QVariantList{} << S("SELECT ClientName FROM tabClient WHERE CSFlag = 1 ORDER BY ID")
            << QStringList{S("1普通供应商"), S("北方供应"), ReportFixture::OddName};
        QTest::newRow("one supplier")
            << QVariantList{12}
            << S("SELECT ClientName FROM tabClient WHERE CSFlag = 1 AND ID IN (?) ORDER BY ID")
            << QStringList{ReportFixture::OddName};
        QTest::newRow("the start list of -1") << QVariantList{-1} << QString() << QStringList{};
    }
    void listConditionsAreBound() {
        QFETCH(QVariantList, list);
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QString statement = S("SELECT ClientName FROM tabClient WHERE CSFlag = 1");
        QVariantList values;
        // andIn appends the condition text and pushes its values onto values, so placeholders and
        // bound values stay in step.
        statement += PickerFilter::andIn(S("ID"), list, values) + S(" ORDER BY ID");
        if (!sql.isEmpty())
            QCOMPARE(statement, sql);
        QCOMPARE(TestRows::column(dm, statement, values), names);

        // The same conditions built through PickerFilter's chained calls must select the same
        // names.
        PickerFilter filter;
        filter.where(S("CSFlag"), 1).whereIn(S("ID"), list).order(S("ID"));
        QString built = S("SELECT ClientName FROM tabClient");
        QVariantList bound;
        QVERIFY(filter.appendConditions(built, bound));
        QVERIFY(filter.appendOrder(built, S("ID")));
        QCOMPARE(TestRows::column(dm, built, bound), names);
    }

    // 1001 IDs in one list must still run. Only 11 among them is a fixture row, so the count is 1.
    void aThousandChosenIdsWork() {
        QVariantList ids;
        for (int i = 0; i < 1000; ++i)
            ids << 1000 + i;
        ids << 11;
        QVariantList values;
        const QString statement = S("SELECT COUNT(*) FROM tabClient WHERE 1 = 1") +
                                  PickerFilter::andIn(S("ID"), ids, values);
        QCOMPARE(TestRows::count(dm, statement, values), qint64(1));
    }

    // Of sale 1's two stock lines, only product 31's is expected, with its quantity shown as 2.
    // Sale 2 has no stock lines, so its tabSaleSub line is used, while sale 1's tabSaleSub line is
    // left out because sale 1 has stock lines.
    void saleLinesComeFromStockLinesElseFromOlderLines() {
        using namespace ReportFixture;
        QVERIFY(sale(dm, 1, S("XS-1"), S("2024-03-01"), 21, "30", 1));
        QVERIFY(stockLine(dm, 1, 31, S("2024-03-01"), S("销售出货"), "-2", 1, S("XS-1"), 1, 0, 1));
        QVERIFY(stockLine(dm, 1, 32, S("2024-03-01"), S("销售出货"), "-5", 1, S("XS-1"), 1, 1, 1));
        // Another kind's line of the same key is not the sale's.
        QVERIFY(stockLine(dm, 1, 33, S("2024-03-01"), S("进货入库"), "9", 0, S("JH-1"), 2, 0, 1));
        // An imported sale without stock lines keeps its lines in tabSaleSub.
        QVERIFY(sale(dm, 2, S("XS-2"), S("2024-03-02"), 21, "40", 2));
        QVERIFY(run(dm, S("INSERT INTO tabSaleSub (SaleID, ProductID, CurNumber, TolMoney) VALUES "
                          "(2, 33, 4, 40), (1, 32, 99, 99)")));
        // saleLines is wrapped as a subquery, so only three of its columns are read, in a fixed
        // order.
        const QString lines = S("SELECT SaleID, ProductID, Quantity FROM (") +
                              ReportSql::saleLines() + S(") q ORDER BY SaleID, ProductID");
        DataQuery query(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(query, lines, {}, 1));
        QStringList rows;
        for (; !query.eof(); query.next())
            rows << query.text(0) + S(":") + query.text(1) + S(":") +
                        QString::number(query.money(2).toDouble());
        QCOMPARE(rows, (QStringList{S("1:31:2"), S("2:33:4")}));
        // The same lines of the bills a condition picks, with the bill's day;
        // its values bound once for each branch.
        auto ofBills = [&](const QString& condition, const QVariantList& conditionValues) {
            QVariantList values;
            const QString sql = S("SELECT SaleID, ProductID, Quantity, DateText(SaleTime) FROM (") +
                                ReportSql::saleLinesOfBills(condition, conditionValues, values) +
                                S(") q ORDER BY SaleID, ProductID");
            QStringList out;
            if (!TdmPublic::ExecQuery(query, sql, values, 1))
                return QStringList{query.lastErrorText()};
            for (; !query.eof(); query.next())
                out << query.text(0) + S(":") + query.text(1) + S(":") +
                           QString::number(query.money(2).toDouble()) + S(":") + query.text(3);
            return out;
        };
        // From 1 March up to, but not including, 3 March takes both sales. From 2 March onward
        // takes only sale 2.
        QCOMPARE(ofBills(S("s.SaleTime >= ? AND s.SaleTime < ?"),
                         {QDate(2024, 3, 1), QDate(2024, 3, 3)}),
                 (QStringList{S("1:31:2:2024-03-01"), S("2:33:4:2024-03-02")}));
        QCOMPARE(ofBills(S("s.SaleTime >= ?"), {QDate(2024, 3, 2)}),
                 QStringList{S("2:33:4:2024-03-02")});
        QCOMPARE(ofBills(S("s.SaleID = ?"), {1}), QStringList{S("1:31:2:2024-03-01")});
        // The same lines of the bills a row set lists, its columns carried.
        auto ofRows = [&](const QString& bills, const QVariantList& billValues) {
            QVariantList values;
            const QString sql =
                S("SELECT SaleID, ProductID, Quantity, Amount FROM (") +
                ReportSql::saleLinesOfBillRows(bills, billValues, {S("SaleID")}, values) +
                S(") q ORDER BY SaleID, ProductID");
            QStringList out;
            if (!TdmPublic::ExecQuery(query, sql, values, 1))
                return QStringList{query.lastErrorText()};
            for (; !query.eof(); query.next())
                out << query.text(0) + S(":") + query.text(1) + S(":") +
                           QString::number(query.money(2).toDouble()) + S(":") +
                           QString::number(query.money(3).toDouble());
            return out;
        };
        // Amount is carried over from the bill rows, and for sale 2 it is the 40 of its tabSaleSub
        // line.
        QCOMPARE(ofRows(S("SELECT SaleID FROM tabSales"), {}),
                 (QStringList{S("1:31:2:2"), S("2:33:4:40")}));
        QCOMPARE(ofRows(S("SELECT SaleID FROM tabSales WHERE SaleID = ?"), {2}),
                 QStringList{S("2:33:4:40")});
        // Once sale 2 is struck, it drops out of saleLinesOfBills even under a condition that
        // every sale meets.
        QVERIFY(run(dm, S("UPDATE tabSales SET StrikeFlag = 1 WHERE SaleID = 2")));
        QCOMPARE(ofBills(S("s.SaleID > ?"), {0}), QStringList{S("1:31:2:2024-03-01")});
        QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM TabStoreDuct d WHERE ") +
                                         ReportSql::documentLines(S("d"), S("1"), 1)),
                 qint64(1));
    }

    // Slash, quotes, colon, star and question mark each become an underscore, and the trailing
    // space is trimmed. 81 three-byte characters take 243 bytes, and with .xlsx and .part that
    // makes 253, whereas 82 would make 256. Likewise 242 letters make 252, and the four-byte
    // character would reach 256, so it is dropped whole.
    void exportNamesHoldNoPathCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << S("应付明细帐 2024-03-01到2024-03-31")
                               << S("应付明细帐 2024-03-01到2024-03-31.xlsx");
        QTest::newRow("slash and quotes")
            << S("A/B\"C:D*E?应收明细帐 ") << S("A_B_C_D_E_应收明细帐.xlsx");
        // Cut so that the name with ".xlsx" and the partial file's ".part"
        // fits the 255 bytes a file system takes, between whole characters.
        QTest::newRow("long, three-byte characters")
            << S("单").repeated(100) << S("单").repeated(81) + S(".xlsx");
        QTest::newRow("long, a four-byte character at the cut")
            << S("a").repeated(242) + S("😀") << S("a").repeated(242) + S(".xlsx");
    }
    // namedPath places the file in the xls folder under AppFolder.
    void exportNamesHoldNoPathCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        const QString path = GridExporter::namedPath(name);
        QCOMPARE(path, AppFolder() + S("xls/") + file);
    }
};

SALES_DB_TEST_MAIN(TestReportKit)
#include "tst_reportkit.moc"
