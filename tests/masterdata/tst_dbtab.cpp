/*
 * Drives the record browser window TfrmDBTab through its modes against a filled test database,
 * with one Qt Test slot per behaviour. Most slots seed rows with fixture->run, open a window with
 * open(mode) or from a main-menu action, then read the grid's model, header and footer back
 * through the helpers below. Modal dialogs are caught by the ModalRunner interceptor a slot
 * installs, so export and print preview run without a user, and the interceptor's return value
 * stands for the button pressed. Each data slot feeds the test slot of the same name through
 * QFETCH.
 */
#include "DBTabFixture.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/LedgerFixture.h"
#include "core/ledger/StoreDuctLedger.h"
#include "sales/SaleBillRules.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/SqlDialect.h"
#include "core/shell/Main.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridPrinter.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabCase.h"
#include "masterdata/DBTabModes.h"
#include "masterdata/MasterdataWindows.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <algorithm>

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolButton>

using TestRows::S;

namespace {

// Lists the header captions of the columns that are not hidden, in model column order rather than
// the header's visual order, so moved sections do not change the result.
QStringList shownCaptions(const TfrmDBTab* window) {
    QStringList captions;
    const QAbstractItemModel* model = window->mainGrid()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        if (!window->mainGrid()->isColumnHidden(column))
            captions << model->headerData(column, Qt::Horizontal).toString();
    return captions;
}

// Reads the display-role text of one cell; a column of -1 from dbtabColumnOf gives an invalid
// index, whose data converts to an empty string.
QString cellText(const FooterGrid* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

// Scans left to right and returns the first column whose horizontal header caption equals the
// given text, or -1 when no column has it.
int dbtabColumnOf(const FooterGrid* grid, const QString& caption) {
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (grid->model()->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

using TestRows::screenshot;

} // namespace

class TestDBTab : public DBTabCase {
    Q_OBJECT

private slots:
    // Every mode opens over a fixture that fills every source: no error, the
    // captions of the mode table in order, and its detail loads.
    void walkEveryMode() {
        // Each mode opens in turn and is closed at the end of its iteration before the next one
        // opens.
        for (int mode : AllModes()) {
            TfrmDBTab* window = open(mode);
            QVERIFY2(window, qPrintable(QString::number(mode)));
            QCOMPARE(window->Mode, mode);
            QVERIFY2(window->mainModel()->lastErrorText().isEmpty(),
                     qPrintable(QStringLiteral("mode %1: %2")
                                    .arg(mode)
                                    .arg(window->mainModel()->lastErrorText())));
            const ModeDef& def = window->Definition();
            // The model carries every designed column, hidden ones included, so the count is
            // checked against the whole design list while the captions below are checked only for
            // the shown ones.
            QCOMPARE(window->mainModel()->columnCount(), def.grid.columns.size());
            QStringList expected;
            for (const ColumnDesign& column : def.grid.columns)
                if (!column.hidden)
                    expected << column.caption;
            QCOMPARE(shownCaptions(window), expected);
            // Every shown column opens at its fixed width, or as wide as its
            // caption needs ("款项结清" in 45 px); the column under the record
            // count widens when its count would be cut off.
            FooterGrid* grid = window->mainGrid();
            for (int column = 0; column < def.grid.columns.size(); ++column) {
                if (def.grid.columns[column].hidden)
                    continue;
                // The count column is checked apart because its width may grow past both the
                // design width and the header hint to fit the footer count.
                if (column != def.grid.countColumn) {
                    // The expected width is the larger of the design width and the header's own
                    // size hint, e.g. a design width of 45 with a caption needing 60 px gives 60.
                    QCOMPARE(grid->columnWidth(column),
                             std::max(def.grid.columns[column].width,
                                      grid->horizontalHeader()->sectionSizeHint(column)));
                    continue;
                }
                QVERIFY(grid->columnWidth(column) >= def.grid.columns[column].width);
                // The column must be strictly wider than the footer text's pixel advance, so the
                // record count fits without being cut off.
                QVERIFY2(
                    grid->columnWidth(column) >
                        grid->fontMetrics().horizontalAdvance(grid->footerText(column)),
                    qPrintable(
                        QStringLiteral("mode %1: %2").arg(mode).arg(grid->footerText(column))));
            }
            QCOMPARE(window->windowTitle(), def.caption);
            QVERIFY2(window->detailModel()->lastErrorText().isEmpty(),
                     qPrintable(QStringLiteral("detail of mode %1: %2")
                                    .arg(mode)
                                    .arg(window->detailModel()->lastErrorText())));
            // An empty footer in the count column would mean no count was written for that mode.
            QVERIFY2(!window->mainGrid()->footerText(def.grid.countColumn).isEmpty(),
                     qPrintable(QString::number(mode)));
            window->close();
        }
        // Across all modes the prompt must have recorded no request.
        QVERIFY(prompt->requests().isEmpty());
    }

    // A few modes against their captions as the mode table of the record
    // browser gives them, typed here rather than read from the window's own
    // table: a column renamed, dropped or moved there shows up here.
    void modesShowTheirListedColumns_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<bool>("detail");
        // Builds a QStringList from literal texts, passing each one through S as the expected
        // captions are typed.
        auto list = [](std::initializer_list<const char*> texts) {
            QStringList all;
            for (const char* text : texts)
                all << S(text);
            return all;
        };
        QTest::newRow("warehouses")
            << 1 << S("仓库表")
            << list({"仓库编号", "仓库名称", "所在地", "库管", "联系电话", "仓库类型"}) << false;
        QTest::newRow("clients") << 7 << S("客户资料表")
                                 << list({"客户编号", "客户名称", "信誉等级", "信誉额度",
                                          "综合折扣", "结余款", "类型", "企业代表", "电话", "传真",
                                          "移动电话", "开户行", "帐号", "税号", "送货地址",
                                          "商务地址", "备注"})
                                 << false;
        QTest::newRow("carriers") << 9 << S("承运商资料表")
                                  << list({"承运商编号", "承运商名称", "联系人", "联系方式", "邮编",
                                           "地址", "备注"})
                                  << false;
        QTest::newRow("cash and bank")
            << 18 << S("现金银行") << list({"账户名称", "类别", "开户行", "银行账号", "电话"})
            << false;
        QTest::newRow("documents of a period")
            << 110 << S("时间段流水帐")
            << list({"类型", "单号", "开单日期", " 客户（供应商）", "金额"}) << true;
        QTest::newRow("reversals")
            << 120 << S("红字反冲流水帐")
            << list({"单据类型", "单据号", "冲单日期", "冲单人", "备注"}) << false;
    }
    void modesShowTheirListedColumns() {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QStringList, columns);
        QFETCH(bool, detail);
        TfrmDBTab* window = open(mode);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(shownCaptions(window), columns);
        // isVisibleTo(window) tells whether the detail grid would show along with the window,
        // whether or not the window itself is on screen.
        QCOMPARE(window->detailGrid()->isVisibleTo(window), detail);
        window->close();
    }

    // "进货入库流水帐..." with its right: the receipts of the swapped range (the
    // pickers keep the user's values), the first row's lines in the detail, a
    // click loads another's, footers over the whole list, a reversed one red
    // and outside the sums.
    void purchaseJournalFromItsMenu() {
        const QDate today = QDate::currentDate();
        // Adds a reversed receipt JH-2 three days back (StrikeFlag 1, 7.5) and JH-OLD forty days
        // back, which the ten-day range below must leave out.
        QVERIFY(fixture->run(
            S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, "
              "FinFlag, StrikeFlag, PlaceID, WholeNo, WinFlag) VALUES "
              "(110, 'JH-2', ?, 11, ?, 0, 1, 1, 110, 0), "
              "(111, 'JH-OLD', ?, 11, ?, 0, 0, 1, 111, 0)"),
            {QDateTime(today.addDays(-3), QTime(0, 0)), DBTabFixture::money("7.5"),
             QDateTime(today.addDays(-40), QTime(0, 0)), DBTabFixture::money("1000")}));
        // JH-2 gets two stock lines, for products 6 and 5, so the detail of the second row holds
        // two rows.
        QVERIFY(fixture->run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, UPrice, "
                               "WinFlag, WholeNo, BillNo) VALUES (110, 1, 6, 5, 1.5, 0, 110, "
                               "'JH-2'), (110, 1, 5, 1, 0, 0, 110, 'JH-2')")));
        // Granting right "502" opens the menu item to this user; the QVERIFY stops the slot if no
        // action comes back.
        main->PowerList = {QStringLiteral("502")};
        QAction* item = main->commandAction(CommandBar::MainMenu, S("进货入库流水帐..."));
        QVERIFY(item);
        item->trigger();
        auto* window = qobject_cast<TfrmDBTab*>(main->GetActiveDBTab());
        QVERIFY(window);
        QCOMPARE(window->Mode, 3);
        QCOMPARE(window->windowTitle(), S("入库流水账"));
        // From lies after To on purpose: the list must still cover today-10 through today+1, and
        // both pickers must keep the values set here, as the two compares after the refresh check.
        const QDate from = today.addDays(1), to = today.addDays(-10);
        window->dtpFrom->setDate(from);
        window->dtpTo->setDate(to);
        window->command(QStringLiteral("refresh"))->trigger();
        QCOMPARE(window->dtpFrom->date(), from);
        QCOMPARE(window->dtpTo->date(), to);
        const FooterGrid* grid = window->mainGrid();
        const int number = dbtabColumnOf(grid, S("入库单据号"));
        // Two rows: the fixture's JH-1 and the new JH-2; JH-OLD falls outside the range.
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(cellText(grid, 0, number), S("JH-1"));
        QCOMPARE(cellText(grid, 1, number), S("JH-2"));
        // Footer column 1 holds the record count, and the reversed row is counted in it.
        QCOMPARE(grid->footerText(1), S("记录为: 2"));
        // The reversed receipt of 7.5 is listed but stays out of the total.
        QCOMPARE(grid->footerText(dbtabColumnOf(grid, S("总金额"))),
                 DisplayFormat::format(MoneyFormat, *Money::parse(QStringLiteral("120"))));
        // Reversed receipts are red, the others keep the view's colour.
        QVERIFY(!grid->model()->index(0, number).data(Qt::ForegroundRole).isValid());
        QCOMPARE(grid->model()->index(1, number).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(255, 0, 0));
        // The first receipt's lines, then the second's after a click.
        QCOMPARE(window->detailModel()->rowCount(), 1);
        QCOMPARE(
            cellText(window->detailGrid(), 0, dbtabColumnOf(window->detailGrid(), S("商品名称"))),
            S("螺丝"));
        // Moving the current index to JH-2 reloads the detail with its two lines, the first being
        // 螺母.
        window->mainGrid()->setCurrentIndex(grid->model()->index(1, number));
        QCOMPARE(window->detailModel()->rowCount(), 2);
        QCOMPARE(
            cellText(window->detailGrid(), 0, dbtabColumnOf(window->detailGrid(), S("商品名称"))),
            S("螺母"));
        QVERIFY(!window->detailGrid()->isHidden());
    }

    // The export of a journal read back: captions, √, code names, amounts as
    // numbers, the footer row, a hostile supplier name verbatim; the file is
    // offered in xls/ under the caption and today's date.
    void exportReadBack() {
        // The supplier name carries quote, semicolon, SQL comment, percent and double-quote
        // characters plus 200 'x', is bound as a parameter, and must come back from the workbook
        // unchanged.
        const QString hostile =
            S("'; DROP TABLE tabComeIn; -- 100% \"中\"") + QString(200, QLatin1Char('x'));
        QVERIFY(fixture->run(S("UPDATE tabClient SET ClientName = ? WHERE ID = 11"), {hostile}));
        // The result is ORed with true, so the slot goes on whether or not this code-name row is
        // inserted.
        QVERIFY(fixture->run(S("INSERT INTO tabGramCode (TypeID, RecordID, MyCode) VALUES "
                               "(8, 0, '增值税票')")) ||
                true);
        TfrmDBTab* window = open(3);
        QString offered;
        // The interceptor records the path the file dialog offers and accepts it, so the export
        // writes there without a user.
        ModalRunner::setInterceptor([&offered](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            offered = files ? files->selectedFiles().value(0) : QString();
            return int(QDialog::Accepted);
        });
        window->command(QStringLiteral("export"))->trigger();
        // The offered file sits under xls/ and is named from the window caption plus today's date
        // as yyyyMMdd, with an .xlsx extension.
        QVERIFY(offered.endsWith(S("xls/入库流水账") +
                                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                 S(".xlsx")));
        const QJsonArray rows = ReadWorkbookRows(offered);
        // Three workbook rows: the header captions, one receipt, and the footer row.
        QCOMPARE(rows.size(), 3);
        QStringList captions;
        for (const QJsonValue& caption : rows[0].toArray())
            captions << caption.toString();
        QCOMPARE(captions, shownCaptions(window));
        const QJsonArray first = rows[1].toArray();
        QCOMPARE(first[captions.indexOf(S("结清"))].toString(), S(" √"));
        QCOMPARE(first[captions.indexOf(S("供应商名称"))].toString(), hostile);
        // The total is stored as a number, so it reads back as the double 120.0 rather than as
        // formatted text.
        QCOMPARE(first[captions.indexOf(S("总金额"))].toDouble(), 120.0);
        // The invoice type shows as the first name in InvoiceTypeNames, or as the raw "0" when
        // that list is empty.
        QCOMPARE(first[captions.indexOf(S("发票类型"))].toString(),
                 window->InvoiceTypeNames.value(0, S("0")));
        // The footer row carries the record count under the 结清 column.
        QCOMPARE(rows[2].toArray()[captions.indexOf(S("结清"))].toString(), S("记录为: 1"));
    }

    // With every receipt deleted, the export must return before any file dialog opens, so the
    // dialog counter stays at zero. The footer still shows a count of 0 and the detail stays
    // empty.
    void emptyListExportsNothing() {
        QVERIFY(fixture->run(S("DELETE FROM tabComeIn")));
        TfrmDBTab* window = open(3);
        int dialogs = 0;
        ModalRunner::setInterceptor([&dialogs](QDialog&) {
            ++dialogs;
            return int(QDialog::Accepted);
        });
        window->tbSaveToXlsClick();
        QCOMPARE(dialogs, 0);
        QCOMPARE(window->mainGrid()->footerText(1), S("记录为: 0"));
        QCOMPARE(window->detailModel()->rowCount(), 0);
    }

    // Renderings in the lists: √ for 1 and -1, empty for 0; "-1" as "现金"; a
    // position beyond the code list as stored; POS type names; no "票号" for
    // a bill drawn from no order ("-1").
    void renderingsInTheSalesJournal() {
        // Adds two bills to the fixture's one: 201 with SaleFlag 2, FinFlag -1, RecMonMode 99 and
        // BillNo '-1', and 202 with SaleFlag 1, FinFlag 3, RecMonMode 0 and BillNo '7'.
        QVERIFY(
            fixture->run(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, SaleFlag, "
                           "FinFlag, RecMonMode, WholeNo, BillNo) VALUES (201, 'XS-2', ?, 10, 2, "
                           "-1, 99, 201, '-1'), (202, 'XS-3', ?, 10, 1, 3, 0, 202, '7')"),
                         {DBTabFixture::today(), DBTabFixture::today()}));
        TfrmDBTab* window = open(4);
        const FooterGrid* grid = window->mainGrid();
        const int kind = dbtabColumnOf(grid, S("销售类型")),
                  fin = dbtabColumnOf(grid, S("款项结清")),
                  mode = dbtabColumnOf(grid, S("收款方式"));
        // Row 0 is the fixture bill: a credit sale, not settled, paid as 现金.
        QCOMPARE(cellText(grid, 0, kind), S("赊销"));
        QCOMPARE(cellText(grid, 0, fin), QString());
        QCOMPARE(cellText(grid, 0, mode), S("现金"));
        // Row 1 is bill 201: SaleFlag 2 shows as POS, FinFlag -1 as √, and RecMonMode 99, past the
        // pay-mode list, as the raw "99".
        QCOMPARE(cellText(grid, 1, kind), S("POS"));
        QCOMPARE(cellText(grid, 1, fin), S(" √"));
        QCOMPARE(cellText(grid, 1, mode), S("99"));
        // Row 2 is bill 202: FinFlag 3 is neither 0, 1 nor -1 and so shows as "3", and RecMonMode
        // 0 takes the first pay-mode name.
        QCOMPARE(cellText(grid, 2, kind), S("现款"));
        QCOMPARE(cellText(grid, 2, fin), S("3"));
        QCOMPARE(cellText(grid, 2, mode), window->PayModeNames.value(0));
        const int order = dbtabColumnOf(grid, S("票号"));
        // Bill 201's BillNo '-1' leaves 票号 blank, while 202's '7' shows as is.
        QCOMPARE(cellText(grid, 1, order), QString());
        QCOMPARE(cellText(grid, 2, order), S("7"));
    }

    // A reversal row makes a sales return red; its refund-offset flag alone does not.
    void salesReturnsRedOnlyWhenReversed() {
        TfrmDBTab* window = open(103);
        const QAbstractItemModel* model = window->mainGrid()->model();
        // Before any reversal row exists, the first row of mode 103 has no foreground role, so it
        // keeps the view's colour.
        QVERIFY(!model->index(0, 2).data(Qt::ForegroundRole).isValid());
        QVERIFY(fixture->run(
            S("INSERT INTO TabStrike (BillType, BillNo) VALUES ('销售退货单', 'XT-1')")));
        // The refresh rereads the list, so the new TabStrike row for XT-1 turns column 2 of the
        // first row red.
        window->tbRefreshClick();
        QCOMPARE(model->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    }

    // The operation log: header filters of distinct values, several at once,
    // and the group panel ordering rows by a column.
    void operationLogFiltersAndGroups() {
        TfrmDBTab* window = open(30);
        QVERIFY(!window->groupPanel()->isHidden());
        QVERIFY(window->mainGrid()->horizontalHeader()->sectionsMovable());
        const int man = dbtabColumnOf(window->mainGrid(), S("操作员"));
        // The log's distinct operator values come back as admin and boss, in that order.
        QCOMPARE(window->DistinctValues(man), (QStringList{S("admin"), S("boss")}));
        window->SetHeaderFilter(man, {S("boss")});
        QCOMPARE(window->mainModel()->rowCount(), 1);
        QCOMPARE(window->mainGrid()->footerText(1), S("记录为: 1"));
        // Several values at once act as alternatives: boss or admin gives all three rows.
        window->SetHeaderFilter(man, {S("boss"), S("admin")});
        QCOMPARE(window->mainModel()->rowCount(), 3);
        // An empty value list clears the operator filter before grouping starts.
        window->SetHeaderFilter(man, {});
        const int type = dbtabColumnOf(window->mainGrid(), S("操作类型"));
        // Grouping by operation type orders the rows so that 修改 comes before 删除.
        window->SetGroupColumns({type});
        QCOMPARE(cellText(window->mainGrid(), 0, type), S("修改"));
        QCOMPARE(cellText(window->mainGrid(), 1, type), S("删除"));
        // A band opens each group, twice the height of a row; a row within its
        // group has none.
        QCOMPARE(window->GroupBandText(0), S("操作类型: 修改"));
        QCOMPARE(window->GroupBandText(1), S("操作类型: 删除"));
        QHeaderView* rows = window->mainGrid()->verticalHeader();
        // The first row of a group is twice the default section height, to hold its band.
        QCOMPARE(rows->sectionSize(0), 2 * rows->defaultSectionSize());
        // From row 2 on, a band appears exactly where the type differs from the row above; rows 0
        // and 1 were already checked by name.
        for (int row = 2; row < window->mainModel()->rowCount(); ++row) {
            const bool opens = cellText(window->mainGrid(), row, type) !=
                               cellText(window->mainGrid(), row - 1, type);
            QCOMPARE(window->GroupBandText(row).isEmpty(), !opens);
        }
        // Ungrouping removes the bands and restores the default row height.
        window->SetGroupColumns({});
        QCOMPARE(window->GroupBandText(0), QString());
        QCOMPARE(rows->sectionSize(0), rows->defaultSectionSize());
    }

    // The monthly sales summary: a product's sold quantities of this year in
    // their months; a reversed sale and last year's sale count nowhere.
    // After an add (or a reversal) the list reloads onto the record: deep in
    // a long list only the page around it is read, and the rows on either
    // side read on as they are shown.
    void reloadLandsOnTheRecordInALongList_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // Each row names the mode, the key passed to ReloadAndLocate, and the key the window must
        // land on; an empty or unknown key falls to the last record.
        QTest::newRow("supplier in the middle") << 8 << S("1333") << S("1333");
        QTest::newRow("new supplier without an ID: the last") << 8 << QString() << S("1649");
        QTest::newRow("an ID the list lacks: the last") << 8 << S("99999") << S("1649");
        QTest::newRow("sales bill in the middle") << 4 << S("2400") << S("2400");
        QTest::newRow("newest sales bill") << 4 << QString() << S("2649");
    }
    void reloadLandsOnTheRecordInALongList() {
        QFETCH(int, mode);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        // Adds suppliers 1000 to 1649 (650 rows, CSFlag 1) and sales 2000 to 2649 dated today, so
        // the list is longer than one read.
        QVERIFY(fixture->run(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag) "
                               "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 1649) SELECT i, 'G' || CAST(i AS TEXT), "
                               "'供应商' || CAST(i AS TEXT), 1 FROM n")));
        QVERIFY(fixture->run(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, "
                               "SaleFlag, StrikeFlag, WholeNo) WITH RECURSIVE n(i) AS (SELECT "
                               "2000 UNION ALL SELECT i + 1 FROM n WHERE i < 2649) SELECT i, "
                               "'XS' || CAST(i AS TEXT), ?, 10, 0, 0, i FROM n"),
                             {QDateTime(QDate::currentDate(), QTime(0, 0))}));
        TfrmDBTab* window = open(mode);
        QVERIFY(window);
        // canFetchMore must still be true after opening, showing the list is read in pages.
        QVERIFY(window->mainModel()->canFetchMore());
        window->ReloadAndLocate(id);
        QCOMPARE(window->CurrentKey(), expected);
        // The row stands where the list's order puts it, the list spans every row.
        QSqlQuery count(dm.acnDB.database());
        // Mode 8 lists suppliers keyed by ID; mode 4 lists sales keyed by SaleID within the
        // pickers' dates.
        const QString key = mode == 8 ? S("ID") : S("SaleID");
        const QString list = mode == 8 ? S("tabClient WHERE CSFlag = 1")
                                       : S("tabSales WHERE SaleTime >= ? AND SaleTime <= ?");
        // The query counts every row in the list and the rows with a smaller key. With the list
        // ordered by key, the second count is the row the record must sit on; for example, keys
        // 1000 to 1332 alone put 333 rows ahead of 1333.
        QVERIFY(count.prepare(S("SELECT COUNT(*), SUM(CASE WHEN ") + key +
                              S(" < ? THEN 1 ELSE 0 END) FROM ") + list));
        count.bindValue(0, expected.toLongLong());
        if (mode == 4) {
            // The date bounds come from the window's pickers and are converted for the backend in
            // use, so the count sees the same range as the list.
            count.bindValue(1, SqlDialect::bindable(QDateTime(window->dtpFrom->date(), QTime(0, 0)),
                                                    dm.acnDB.backend()));
            count.bindValue(2, SqlDialect::bindable(QDateTime(window->dtpTo->date(), QTime(0, 0)),
                                                    dm.acnDB.backend()));
        }
        QVERIFY(count.exec() && count.next());
        const int row = window->CurrentRow();
        QCOMPARE(row, count.value(1).toInt());
        // rowCount equals the full count, although only a page around the record was read.
        QCOMPARE(window->mainModel()->rowCount(), count.value(0).toInt());
        const int column = window->Definition().keyColumn;
        // The row above the record is read on demand and holds the key one less, e.g. 1332 above
        // 1333.
        QCOMPARE(window->mainModel()->cell(row - 1, column).toLongLong(),
                 expected.toLongLong() - 1);
        // The first row is readable too, so rows far from the located page still load.
        QVERIFY(!window->mainModel()->cell(0, column).isNull());
    }

    void monthlySalesSummary() {
        const QDate today = QDate::currentDate();
        const QDate january(today.year(), 1, 1);
        // Product 990 gets four sales: January 1 (2 sold), today (3 and 4 on two lines), December
        // 31 of last year (50), and a reversed one today (100).
        QVERIFY(fixture->run(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                               "CUnit) VALUES (990, 'P990', '汇总品', '001', '个')")));
        QVERIFY(fixture->run(
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, SaleFlag, StrikeFlag, "
              "WholeNo) VALUES (901, 'S-JAN', ?, 10, 0, 0, 901), (902, 'S-NOW', ?, 10, 0, 0, 902), "
              "(903, 'S-OLD', ?, 10, 0, 0, 903), (904, 'S-RED', ?, 10, 0, 1, 904)"),
            {QDateTime(january, QTime(0, 0)), QDateTime(today, QTime(9, 30)),
             QDateTime(january.addDays(-1), QTime(23, 0)), QDateTime(today, QTime(0, 0))}));
        // Sold quantities are stored as negative SNumber values, yet the summary figures below
        // compare as positive.
        QVERIFY(fixture->run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, "
                               "WholeNo) VALUES (901, 1, 990, -2, 1, 901), "
                               "(902, 1, 990, -3, 1, 902), (902, 1, 990, -4, 1, 902), "
                               "(903, 1, 990, -50, 1, 903), (904, 1, 990, -100, 1, 904)")));
        TfrmDBTab* window = open(21);
        // fetchAll reads every row so the search below sees the whole list; when several rows
        // match, the loop keeps the last one.
        window->mainModel()->fetchAll();
        const FooterGrid* grid = window->mainGrid();
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (cellText(grid, r, dbtabColumnOf(grid, S("产品名称"))) == S("汇总品"))
                row = r;
        QVERIFY(row >= 0);
        // Month m takes design column 3 + m, so January is design column 4; its caption is then
        // looked up to find the model column.
        const auto monthFigure = [&](int month) {
            const int column =
                dbtabColumnOf(grid, window->Definition().grid.columns[3 + month].caption);
            return grid->model()->index(row, column).data(Qt::EditRole).toDouble();
        };
        // This month is 3 + 4 = 7; in January, the January 1 sale falls in the same month, giving
        // 2 + 3 + 4 = 9. The 50 from last year and the reversed 100 count in no month.
        const double thisMonth = today.month() == 1 ? 9.0 : 7.0;
        QCOMPARE(monthFigure(today.month()), thisMonth);
        if (today.month() != 1)
            QCOMPARE(monthFigure(1), 2.0);
        // Every other month must sum to zero for this product.
        double others = 0;
        for (int month = 1; month <= 12; ++month)
            if (month != 1 && month != today.month())
                others += monthFigure(month);
        QCOMPARE(others, 0.0);
        // The footers, from their own statement, agree with the rows.
        QCOMPARE(grid->footerText(1), S("记录为: %1").arg(grid->model()->rowCount()));
        const int column =
            dbtabColumnOf(grid, window->Definition().grid.columns[3 + today.month()].caption);
        // The footer of this month's column must equal FooterSumText built from the column's
        // design and the column's sum.
        QCOMPARE(grid->footerText(column),
                 FooterSumText(window->Definition().grid.columns[column], grid->columnSum(column)));
    }

    // "时间段流水帐" lists a sales bill saved and audited in the program; its
    // lines show only once its row is clicked, and each click loads the row's.
    void periodJournalListsAnAuditedBill() {
        QVERIFY(fixture->run(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, "
                               "CUnit) VALUES (991, 'P991', '时段品', '001', '个')")));
        // Raises client 10's CreditDegree to 100000 before a sale is saved for that client.
        QVERIFY(fixture->run(S("UPDATE tabClient SET CreditDegree = 100000 WHERE ID = 10")));
        // Books 10 units of product 991 into place 1 first and keeps that stock row's id, which
        // the sold line points at through batrefID.
        StoreDuctRecord incoming = LedgerFixture::line(S("1"), S("991"), 10);
        QVERIFY(WriteStoreDucts(dm, {incoming}));
        const QString batch = LedgerFixture::lastStockRowId(dm);
        DocumentController controller(dm);
        SaleBillDocument bill(dm);
        controller.setSaveAction(bill.saveAction(controller, {}));
        bill.header.PlaceID = S("1");
        bill.header.ClientID = S("10");
        // clear is given today's date after the place and client are set on the header.
        bill.clear(QDate::currentDate());
        // The sold line is -3 units with a total of -37.5, i.e. 12.5 each, and RecNum is set to
        // the bill's own total before saving.
        StoreDuctRecord sold = LedgerFixture::line(S("1"), S("991"), -3, S("1"));
        sold.batrefID = batch;
        sold.TotMoney = LedgerFixture::money("-37.5");
        bill.lines.append(sold);
        bill.header.RecNum = bill.total();
        // save must succeed before the audit action runs; SaleNO is read only after both.
        QVERIFY(controller.save());
        QVERIFY(controller.run(bill.auditAction(true, {})));
        const QString number = bill.header.SaleNO;

        TfrmDBTab* window = open(110);
        // A range from yesterday to tomorrow covers the bill dated today, and the refresh applies
        // it.
        window->dtpFrom->setDate(QDate::currentDate().addDays(-1));
        window->dtpTo->setDate(QDate::currentDate().addDays(1));
        window->tbRefreshClick();
        const FooterGrid* grid = window->mainGrid();
        window->mainModel()->fetchAll();
        int row = -1;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (cellText(grid, r, dbtabColumnOf(grid, S("单号"))) == number)
                row = r;
        QVERIFY2(row >= 0, qPrintable(number));
        QCOMPARE(cellText(grid, row, dbtabColumnOf(grid, S("类型"))), S("销售开单"));
        // In this mode the detail stays empty after opening until a row is clicked.
        QCOMPARE(window->detailModel()->rowCount(), 0);
        // Opening lists no lines; a click on the row (current already or not) does.
        window->mainGrid()->setCurrentIndex(grid->model()->index(row, 1));
        emit window->mainGrid()->clicked(grid->model()->index(row, 1));
        QCOMPARE(window->detailModel()->rowCount(), 1);
        // The detail's statement reads from TabStoreDuct, the stock lines of the bill.
        QVERIFY(window->detailModel()->statement().contains(S("TabStoreDuct")));
    }

    void screenshotsFromTheMenus() {
        // Rights 211, 502 and 807 open the menu items used here, and the main window is set to
        // 1200 by 800 before the shots.
        main->PowerList = {QStringLiteral("211"), QStringLiteral("502"), QStringLiteral("807")};
        main->resize(1200, 800);
        main->commandAction(CommandBar::MainMenu, S("仓库资料表..."))->trigger();
        auto* places = qobject_cast<TfrmDBTab*>(main->GetActiveDBTab());
        QVERIFY(places && places->Mode == 1);
        screenshot(*main, QStringLiteral("dbtab_warehouses"));
        main->commandAction(CommandBar::MainMenu, S("进货入库流水帐..."))->trigger();
        auto* journal = qobject_cast<TfrmDBTab*>(main->GetActiveDBTab());
        QVERIFY(journal && journal->Mode == 3);
        journal->parentWidget()->showMaximized();
        screenshot(*main, QStringLiteral("dbtab_purchase_journal"));
        // Sidebar item 4 opens the operation log, mode 30, which is grouped by column 1 before its
        // shot.
        main->MainSdBarItemClick(4);
        auto* log = qobject_cast<TfrmDBTab*>(main->GetActiveDBTab());
        QVERIFY(log && log->Mode == 30);
        log->parentWidget()->showMaximized();
        log->SetGroupColumns({1});
        screenshot(*main, QStringLiteral("dbtab_operation_log"));
        bool previewed = false;
        // The interceptor sizes and shows the print preview, processes events so it paints, takes
        // its screenshot, then rejects the dialog.
        ModalRunner::setInterceptor([&previewed](QDialog& dialog) {
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog)) {
                preview->resize(900, 700);
                preview->show();
                QCoreApplication::processEvents();
                screenshot(*preview, QStringLiteral("dbtab_preview"));
                previewed = true;
            }
            return int(QDialog::Rejected);
        });
        // previewed stays false unless a QPrintPreviewDialog reached the interceptor.
        GridPrinter::previewCaptioned(*journal->mainGrid(), journal->Caption(), journal);
        QVERIFY(previewed);
    }
};

// Runs the test class through the SALES_DB_TEST_MAIN macro; the moc include after it is needed
// because the class declares Q_OBJECT inside this .cpp file.
SALES_DB_TEST_MAIN(TestDBTab)
#include "tst_dbtab.moc"
