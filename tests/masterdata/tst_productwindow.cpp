/*
 * GUI tests for the product window, TFrm_Product, opened from the main window's menu on a
 * MasterdataFixture. init opens the fixture, seeds the data folder and grants user powers, and
 * cleanup closes everything after each test. Dialogs are answered by handlers queued in f.dialogs,
 * and message boxes by answers queued in f.prompt, which also records every text shown. The tests
 * cover category creation and deletes, product deletes and drag moves, the grid's stock column and
 * its footers filled after the first page is painted, export and print, the product dialog and
 * picture panel, and import.
 */
#include "MasterdataFixture.h"
#include "StoreFixture.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/MasterGrid.h"
#include "masterdata/PicturePanel.h"
#include "masterdata/PrdtEdt.h"
#include "masterdata/Product.h"
#include "support/ClerkScreen.h"
#include "support/FirstPaint.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

using TestRows::S;

namespace {

// A picture whose corners differ, so turns and flips can be told apart.
QImage cornerPicture() {
    QImage image(40, 20, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(39, 0, Qt::green);
    image.setPixelColor(0, 19, Qt::blue);
    return image;
}

} // namespace

class TestProductWindow : public QObject {
    Q_OBJECT
    MasterdataFixture f;

    // Opens the window through its menu command and class name. It can return null, so every
    // caller checks it with QVERIFY.
    TFrm_Product* openWindow() {
        return f.openChild<TFrm_Product>(S("商品资料表..."), S("TFrm_Product"));
    }

    // Queues the name the next category dialog will be given.
    void answerType(const QString& name) { f.answerCategoryDialog<TFrmPrdtTypeEdit>(name); }

    // Makes the tree item with this code current; the window's commands act on that node.
    void select(TFrm_Product& window, const QString& code) {
        window.tvType->setCurrentItem(CategoryTree::Find(*window.tvType, code));
    }

    // fetchAll loads every row, not just the first page, so any row can be selected. The current
    // index is set on column 1 of the first listed row without touching the selection (NoUpdate),
    // and the listed rows are then selected whole.
    void selectRows(MasterGrid& grid, const QList<int>& rows) {
        grid.queryModel()->fetchAll();
        grid.clearSelection();
        grid.selectionModel()->setCurrentIndex(grid.model()->index(rows.first(), 1),
                                               QItemSelectionModel::NoUpdate);
        for (int row : rows)
            grid.selectionModel()->select(grid.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Runs the product dialog: `fill` sets its fields, then OK is pressed.
    void runDialog(const std::function<void(TFrmPrdtEdt&)>& fill) {
        // Dialogs that are not the product dialog are rejected. Otherwise the handler returns the
        // dialog's own result, so fill decides whether it is accepted, for example through
        // btnOKClick.
        f.dialogs.append([fill](QDialog& dialog) {
            auto* edit = qobject_cast<TFrmPrdtEdt*>(&dialog);
            if (!edit)
                return int(QDialog::Rejected);
            fill(*edit);
            return edit->result();
        });
    }

private slots:
    void init() {
        QVERIFY(f.open());
        QVERIFY(SeedDataFolder(AppFolder()));
        // Every test runs with these powers and the admin user.
        f.main->SetUserPower(S("208,209,"), S("admin"));
    }
    void cleanup() { f.close(); }

    // At 1280x1024 with the left panel shown, the category windows opened
    // from their menu show every command of their bars, at no less than
    // their smallest size.
    void everyCommandShowsAt1280_data() {
        // Each row names the menu command and the class of the window it opens.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("windowClass");
        QTest::newRow("products") << S("商品资料表...") << S("TFrm_Product");
        QTest::newRow("clients") << S("客户资料表...") << S("TFrm_client");
    }
    void everyCommandShowsAt1280() {
        QFETCH(QString, command);
        QFETCH(QString, windowClass);
        // showMain sets up the clerk's screen; the events processed next let the layout settle
        // before the screenshot is taken and ClerkScreen::faults measures it.
        ClerkScreen::showMain(*f.main);
        auto* window = f.openChild<QWidget>(command, windowClass);
        QVERIFY(window);
        QCoreApplication::processEvents();
        f.main->grab().save(MasterdataFixture::screenshotFolder() + S("/at1280_") + windowClass +
                            S(".png"));
        const QStringList faults = ClerkScreen::faults(*window);
        // faults returns a description of each command that is hidden or undersized; an empty list
        // passes.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(S("; "))));
    }

    // Category creation, a refused category delete, a product delete run that stops at a product
    // with stock lines, and moving products by dropping them on a category.
    void categoriesAndTheirDeletes() {
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), S("商品信息"));
        answerType(S("五金"));
        window->EditType(TFrm_Product::NewType);
        select(*window, S("1"));
        answerType(S("电料"));
        // With root 1 selected, the new category becomes 1002 because 1001 already exists. The new
        // node is then left selected, so the next new category goes under it as 1002001.
        window->EditType(TFrm_Product::NewType);
        QCOMPARE(window->selectedCode(), S("1002"));
        answerType(S("开关"));
        window->EditType(TFrm_Product::NewType);
        QCOMPARE(window->selectedCode(), S("1002001"));
        // TypePath joins the names from the root down with " - ".
        QCOMPARE(window->TypePath(S("1002001")), S("总分类 - 电料 - 开关"));

        select(*window, S("1002"));
        // Yes is queued for a possible confirmation; the expected text is the refusal, since 1002
        // still has a child, and the node stays in the tree.
        f.prompt->queue(PromptAnswer::Yes);
        window->DeleteType();
        QCOMPARE(f.prompt->lastText(), S("该分类还有下级分类，不能删除!"));
        QVERIFY(CategoryTree::Find(*window->tvType, S("1002")));

        // Three products, the second with stock lines: the first goes, the run stops.
        select(*window, S("1001"));
        for (int id : {1, 2, 3})
            QVERIFY(StoreFixture::addProduct(f.dm, id, S("1001")));
        QVERIFY(StoreFixture::addStockLine(f.dm, 2, 5));
        window->ReloadGrid();
        QCOMPARE(window->grid->rows(), 3);
        selectRows(*window->grid, {0, 1, 2});
        f.prompt->clear();
        f.prompt->queue(PromptAnswer::Yes);
        window->DeleteProducts();
        // The run asks once for confirmation, deletes product 1, then shows the refusal at product
        // 2 and stops, so product 3 is kept.
        QCOMPARE(f.prompt->texts(), (QStringList{S("你将要删除选中的商品，确认删除吗？"),
                                                 S("该商品在商品明细中有记录，不能删除！")}));
        QCOMPARE(StoreFixture::column(f.dm, S("SELECT ID FROM tabProduct ORDER BY ID")),
                 (QStringList{S("2"), S("3")}));

        // Dragging moves them, together.
        selectRows(*window->grid, {0, 1});
        // Both selected rows move together to 1002001, and the grid for 1001 is left empty.
        window->DropOnNode(CategoryTree::Find(*window->tvType, S("1002001")));
        QCOMPARE(StoreFixture::column(f.dm, S("SELECT DISTINCT TypeID FROM tabProduct")),
                 QStringList{S("1002001")});
        QCOMPARE(window->grid->rows(), 0);
    }

    // "导出到EXCEL" once the footers are in: captions, a hostile name
    // verbatim, prices and stock as numbers, the footer figures last (sums
    // as numbers).
    void exportReadsBackInExcel() {
        // Two products: 8 gets a name with quotes, "--", "%" and ";" and a stock line of 6.5.
        QVERIFY(StoreFixture::addProduct(f.dm, 7, S("1")));
        QVERIFY(StoreFixture::addProduct(f.dm, 8, S("1")));
        const QString hostile = S("螺丝 \"M3\" -- 100% ';");
        QVERIFY(f.dm.ExecSql(S("UPDATE tabProduct SET ProductName = ? WHERE ID = 8"), {hostile}));
        QVERIFY(StoreFixture::addStockLine(f.dm, 8, 6.5));
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        // The export waits for the footers; rows then holds the caption row, two data rows and the
        // footer row.
        QTRY_VERIFY(!window->grid->footersPending());
        const QJsonArray rows = f.exportAndReadBack(window->actExport);
        QCOMPARE(rows.size(), 4);
        QStringList captions;
        for (const QJsonValue& caption : rows[0].toArray())
            captions << caption.toString();
        QCOMPARE(captions.first(), S("编号"));
        // The picture column is left out of the export.
        QVERIFY(!captions.contains(S("PImage")));
        const QJsonArray second = rows[2].toArray();
        QCOMPARE(second[captions.indexOf(S("产品名称"))].toString(), hostile);
        // The 12.5 sale price comes from the fixture's product row; the footer sum below is 2 ×
        // 12.5 = 25.
        QCOMPARE(second[captions.indexOf(S("销售价"))].toDouble(), 12.5);
        QCOMPARE(second[captions.indexOf(S("当前数量"))].toDouble(), 6.5);
        const QJsonArray footer = rows[3].toArray();
        QCOMPARE(footer[0].toString(), S("记录为: 2"));
        // The footer's sum is a number cell too, in the format it shows.
        QCOMPARE(footer[captions.indexOf(S("销售价"))].toDouble(), 25.0);
    }

    // The sums read every stock line: on screen the grid paints its first
    // page before it reads them.
    void firstPageIsPaintedBeforeTheFooters() {
        QVERIFY(StoreFixture::addProduct(f.dm, 7, S("1")));
        QVERIFY(StoreFixture::addStockLine(f.dm, 7, 10));
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        // On screen, as the clerk has it.
        window->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window->window()));
        // Waits up to 20 s for the first footers before anything is measured.
        QTRY_VERIFY_WITH_TIMEOUT(!window->grid->footersPending(), 20000);
        QVERIFY(FirstPaintWatch::settled(*window->grid));
        QVERIFY(window->grid->reopen());
        const FirstPaintWatch watch(*window->grid, 1);
        QTRY_VERIFY_WITH_TIMEOUT(watch.order.size() == 2, 20000);
        // The rows are painted first and the footers filled after, and at paint time the footer
        // cell was still empty.
        QCOMPARE(watch.order,
                 (QStringList{FirstPaintWatch::RowsPainted, FirstPaintWatch::FootersFilled}));
        QCOMPARE(watch.footerAtPaint, QString());
        QCOMPARE(window->grid->footerText(1), S("记录为: 1"));
        QCOMPARE(window->grid->footerText(15), S("￥10.00"));
    }

    // An export and a print taken at once after the window opened, before
    // the grid was painted, end with the footers of the whole list, not the
    // empty strip that waits for them.
    void exportAndPrintAtOnceCarryTheFooters() {
        QVERIFY(StoreFixture::addProduct(f.dm, 7, S("1")));
        QVERIFY(StoreFixture::addStockLine(f.dm, 7, 10));
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        // Right after opening, before any paint, the footers are still pending.
        QVERIFY(window->grid->footersPending());
        const QJsonArray rows = f.exportAndReadBack(window->actExport);
        // The export still ends with the footer row of the whole list: caption, one product,
        // footer.
        QCOMPARE(rows.size(), 3);
        QStringList captions;
        for (const QJsonValue& caption : rows[0].toArray())
            captions << caption.toString();
        const QJsonArray footer = rows[2].toArray();
        QCOMPARE(footer[0].toString(), S("记录为: 1"));
        QCOMPARE(footer[captions.indexOf(S("当前数量"))].toDouble(), 10.0);

        // Reopening makes the footers pending again before printing.
        QVERIFY(window->grid->reopen());
        QVERIFY(window->grid->footersPending());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("products.pdf"));
        f.dialogs.append(MasterdataFixture::chooseFile(pdf));
        window->actPrint->trigger();
        QProcess text;
        // pdftotext writes the PDF's text to standard output.
        text.start(S("pdftotext"), {pdf, S("-")});
        QVERIFY(text.waitForFinished(30000));
        // NFKC turns the full-width ￥ into ¥, and removing spaces joins "记录为: 1" into "记录为:1", so
        // the checks do not depend on how the PDF spaces its text.
        const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .normalized(QString::NormalizationForm_KC)
                                    .remove(QLatin1Char(' '));
        QVERIFY2(printed.contains(S("记录为:1")), qPrintable(printed));
        QVERIFY2(printed.contains(S("¥10.00")), qPrintable(printed));
    }

    // Stock 10 plus a reversed 4 shows as 10 in column 15. The grid has 27 columns, and the column
    // menu offers 18 actions.
    void gridShowsStockWithoutReversedLines() {
        QVERIFY(StoreFixture::addProduct(f.dm, 7, S("1")));
        QVERIFY(StoreFixture::addStockLine(f.dm, 7, 10));
        QVERIFY(StoreFixture::addStockLine(f.dm, 7, 4, 1));
        QVERIFY(f.dm.ExecSql(S("UPDATE tabProduct SET Factered = '红色' WHERE ID = 7")));
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->grid->model()->columnCount(), 27);
        QCOMPARE(window->grid->columnMenu()->actions().size(), 18);
        QCOMPARE(window->grid->model()->headerData(15, Qt::Horizontal).toString(), S("当前数量"));
        QCOMPARE(window->grid->queryModel()->cell(0, 15).toDouble(), 10.0);
        QCOMPARE(window->grid->cellText(0, 26), S("成品"));
        // The footers follow the first page: empty, never the page's own sums, until then.
        QVERIFY(window->grid->footersPending());
        // While pending, the footer is empty rather than showing a sum of the loaded page.
        QCOMPARE(window->grid->footerText(15), QString());
        QTRY_VERIFY(!window->grid->footersPending());
        QCOMPARE(window->grid->footerText(1), S("记录为: 1"));
        // The figures read as the money cells above them do.
        QCOMPARE(window->grid->cellText(0, 9), S("￥12.50"));
        QCOMPARE(window->grid->footerText(9), S("￥12.50"));
        QCOMPARE(window->grid->cellText(0, 15), S("￥10.00"));
        QCOMPARE(window->grid->footerText(15), S("￥10.00"));
        window->resize(980, 420);
        window->grab().save(MasterdataFixture::screenshotFolder() + S("/product-window.png"));
    }

    // Three dialog runs: equal stock limits are refused, a valid product is added, and a
    // 51-character name is refused. In between, the picture panel shows the saved picture.
    void productDialogChecksAndSaves() {
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        // Equal limits are refused and nothing is asked.
        runDialog([](TFrmPrdtEdt& edit) {
            edit.edtNo->setText(S("A-1"));
            edit.edtName->setText(S("扳手"));
            edit.edtUpLimit->setText(S("5"));
            edit.edtLowLimit->setText(S("5"));
            edit.btnOKClick();
        });
        window->EditProduct(TFrm_Product::NewProduct);
        // The only text is the limit refusal; no save confirmation was asked.
        QCOMPARE(f.prompt->texts(), QStringList{S("库存上限必须大于库存下限!")});

        // A unit without rate keeps its name and no unit row; the picture is stored as it is.
        QTemporaryDir dir;
        // The long file name lets the test check that the stored name is cut to its last 50
        // characters.
        const QString png =
            dir.filePath(S("这是一个很长的图片文件名称_abcdefghijklmnopqrstuvwxyz_0123456789.png"));
        QVERIFY(cornerPicture().save(png));
        QFile file(png);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        f.prompt->clear();
        runDialog([&](TFrmPrdtEdt& edit) {
            edit.edtNo->setText(S("A-2"));
            edit.edtName->setText(S("扳手 O'Neil -- 5%"));
            edit.NameLeft();
            // Unit1 has no rate and Unit2 has rate 12; only Unit2 should get a tabUnitSub row.
            edit.cbbUnit1->setCurrentText(S("箱"));
            edit.cbbUnit2->setCurrentText(S("盒"));
            edit.edtRate2->setText(S("12"));
            edit.ChoosePicture(png);
            edit.show();
            edit.grab().save(MasterdataFixture::screenshotFolder() + S("/product-dialog.png"));
            edit.btnOKClick();
            // The dialog stays open after an add; saving again is refused by the number test.
            edit.btnOKClick();
        });
        // The Ok answers the add confirmation. The second OK click then shows the duplicate-number
        // refusal, with no new confirmation.
        f.prompt->queue(PromptAnswer::Ok);
        window->EditProduct(TFrm_Product::NewProduct);
        QCOMPARE(f.prompt->texts(),
                 (QStringList{S("是否要新加该记录?"), S("编号已经存在，请重新输入!")}));
        DataQuery row(f.dm.acnDB);
        QVERIFY(
            TdmPublic::ExecQuery(row,
                                 S("SELECT ID, Unit1, Rate1, Unit2, Rate2, PImage, PImageExt, "
                                   "BarCode, ProductName FROM tabProduct WHERE ProductNO = 'A-2'"),
                                 {}, 1));
        QVERIFY(!row.eof());
        const QString id = row.text(0);
        QCOMPARE(row.text(1), S("箱"));
        // Rate1 was left empty and is stored as 0.
        QCOMPARE(row.number(2), 0.0);
        QCOMPARE(row.text(3), S("盒"));
        // The picture bytes are stored exactly as read from the file, and PImageExt keeps the last
        // 50 characters of the file name.
        QCOMPARE(row.value(5).toByteArray(), bytes);
        QCOMPARE(row.text(6), QFileInfo(png).fileName().right(50));
        QVERIFY(!row.text(7).contains(QChar(0)));
        QCOMPARE(row.text(8), S("扳手 O'Neil -- 5%"));
        QCOMPARE(StoreFixture::column(f.dm, S("SELECT unitName FROM tabUnitSub WHERE masterID = ?"),
                                      {id.toLongLong()}),
                 QStringList{S("盒")});

        // The picture panel shows it, zooms from 50 %, turns and flips.
        window->ReloadGrid();
        window->grid->setCurrentIndex(window->grid->model()->index(0, 1));
        window->TogglePicture();
        PicturePanel& panel = *window->picturePanel;
        // The first view shows the 40×20 picture at full size; ZoomIn sets 60 %, and 40×0.6 by
        // 20×0.6 gives 24×12.
        QCOMPARE(panel.shown().size(), QSize(40, 20));
        QCOMPARE(panel.windowTitle(), S("扳手 O'Neil -- 5%()的图片"));
        panel.ZoomIn();
        QCOMPARE(panel.zoom(), 60);
        QCOMPARE(panel.shown().size(), QSize(24, 12));
        panel.setPicture(cornerPicture());
        panel.TurnLeft(); // a quarter turn clockwise: top left goes to top right
        // The turn swaps width and height to 20×40 and puts red at the right end of the top row.
        QCOMPARE(panel.shown().size(), QSize(20, 40));
        QCOMPARE(panel.shown().pixelColor(19, 0), QColor(Qt::red));
        // TurnRight undoes the turn; the flip then moves red from the top-left to the bottom-left,
        // at (0, 19).
        panel.TurnRight();
        panel.FlipVertical();
        QCOMPARE(panel.shown().pixelColor(0, 19), QColor(Qt::red));
        panel.FlipVertical();
        // With the vertical flip undone, the horizontal flip moves red to the top-right, at (39,
        // 0).
        panel.FlipHorizontal();
        QCOMPARE(panel.shown().pixelColor(39, 0), QColor(Qt::red));
        panel.DragBy(QPoint(10, 10), QPoint(25, 5));
        // The offset is the end point minus the start point: (25−10, 5−10) = (15, −5).
        QCOMPARE(panel.offset(), QPoint(15, -5));
        panel.grab().save(MasterdataFixture::screenshotFolder() + S("/picture-panel.png"));

        // An over-long text is refused with the editor's message.
        f.prompt->clear();
        runDialog([](TFrmPrdtEdt& edit) {
            edit.edtNo->setText(S("A-3"));
            // A 51-character name, one over the limit named in the expected message.
            edit.edtName->setText(QString(51, QLatin1Char('x')));
            edit.btnOKClick();
        });
        window->EditProduct(TFrm_Product::NewProduct);
        QCOMPARE(f.prompt->texts(), QStringList{S("商品名称不能超过50个字符!")});
    }

    // Prices are kept to four places: a product opened to change its name keeps
    // a cost of 0.1234 and the shown texts carry every place that is there.
    void editedProductKeepsItsPricesToTheLastPlace() {
        // The prices below have up to four decimal places, to show none is lost on save.
        QVERIFY(StoreFixture::addProduct(f.dm, 7, S("0")));
        QVERIFY(
            f.dm.ExecSql(S("UPDATE tabProduct SET SellPrice = 0.35, CostPrice = 0.1234, "
                           "MaxInPrice = 12.3456, MinOutPrice = 5, UpLimit = 100 WHERE ID = 7")));
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        window->ReloadGrid();
        selectRows(*window->grid, {0});
        QStringList shown;
        runDialog([&shown](TFrmPrdtEdt& edit) {
            shown = {edit.edtSellPrice->text(), edit.edtCostPrice->text(),
                     edit.edtMaxInPrice->text(), edit.edtMinOutPrice->text()};
            edit.edtName->setText(S("电阻10K"));
            edit.btnOKClick();
        });
        // Ok answers the overwrite confirmation, the only text expected.
        f.prompt->queue(PromptAnswer::Ok);
        window->EditProduct(TFrm_Product::EditProductMode);
        QCOMPARE(f.prompt->texts(), QStringList{S("是否要覆盖该记录?")});
        // Stored places are shown in full (0.1234, 12.3456), and whole values get two (5.00).
        QCOMPARE(shown, (QStringList{S("0.35"), S("0.1234"), S("12.3456"), S("5.00")}));
        DataQuery row(f.dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(row,
                                     S("SELECT ProductName, SellPrice, CostPrice, MaxInPrice, "
                                       "MinOutPrice FROM tabProduct WHERE ID = 7"),
                                     {}, 1));
        QVERIFY(!row.eof());
        QCOMPARE(row.text(0), S("电阻10K"));
        // After saving, each price compares equal to its text parsed as Money.
        QCOMPARE(row.money(1), *Money::parse(S("0.35")));
        QCOMPARE(row.money(2), *Money::parse(S("0.1234")));
        QCOMPARE(row.money(3), *Money::parse(S("12.3456")));
        QCOMPARE(row.money(4), *Money::parse(S("5")));
    }

    void importsWithUniqueNumbers() {
        QVERIFY(StoreFixture::addProduct(f.dm, 1, S("1"), S("P1")));
        TFrm_Product* window = openWindow();
        QVERIFY(window);
        // The window's tick source is replaced by a counter starting at 77700031, so the row whose
        // number P1 is taken gets 00031.
        qint64 tick = 77700031;
        window->tickSource = [&tick] { return tick++; };
        QTemporaryDir dir;
        const QString path = dir.filePath(S("p.xls"));
        QVERIFY(WriteXlsFixture(path, {{S("商品名称")}, {S("重号"), S("P1")}, {S("新品")}}));
        f.dialogs.append(MasterdataFixture::chooseFile(path));
        window->ImportProducts();
        QCOMPARE(f.prompt->texts(), QStringList{S("客户数据成功导入！")});
        // The row with no number gets 0002; as text, 0002 sorts before 00031.
        QCOMPARE(StoreFixture::column(f.dm, S("SELECT ProductNO FROM tabProduct WHERE ID <> 1 "
                                              "ORDER BY ProductNO")),
                 (QStringList{S("0002"), S("00031")}));
        // After the import the grid shows all three products, the one added first included.
        QCOMPARE(window->grid->rows(), 3);
    }
};

SALES_DB_TEST_MAIN(TestProductWindow)
#include "tst_productwindow.moc"
