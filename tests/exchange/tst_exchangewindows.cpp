/*
 * Drives the business exchange window (TfrmDataUpLoad) and the base-data window (TfrmLoadBaseDate)
 * in mode 0 (upload) and mode 1 (download), and checks what each one lists, says and writes.
 * Before each test, resetRows empties the exchange tables and refills them from the fixture. A
 * test opens a window with opened<>, narrows its range to the fixture's Day with onDay, and reads
 * grid texts through listColumn. Dialogs are answered ahead of time: file pickers through
 * ModalRunner interceptors, questions through answers queued on prompt. prompt also records every
 * message, so tests can check its text, icon and count.
 */
#include "core/platform/AppFolder.h"
#include "core/platform/DisplayFormats.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "exchange/CopyEngine.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeFixture.h"
#include "exchange/ExchangeWindow.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QAction>
#include <QDateEdit>
#include <QTabWidget>

using namespace ExchangeFixture;
using TestRows::count;
using TestRows::execOrFail;

class TestExchangeWindows : public AccountSetCase {
    Q_OBJECT

protected:
    // Fixture rows written by fill() in resetRows; lines.sale is later used as the ID of the
    // sale's row in TabStoreDuct.
    Lines lines;

    // QVERIFY returns early from this void function, so fill() only runs once every listed table
    // has been cleared.
    void resetRows() override {
        QVERIFY(TestRows::clearTables(dm, {"TabStoreDuct", "tabStorage", "tabSales", "tabSaleSub",
                                           "tabComeIn", "tabSaleBack", "tabSaleBackSub", "tabCheck",
                                           "TabSubCheck", "tabProduct"}));
        QVERIFY(fill(dm, lines));
    }
    // Closes acnLocal. The tests expect it closed once a window closes or an import fails.
    void tidyUp() override { dm.acnLocal.close(); }

    // Mode 0 gives the upload captions and toolbar, mode 1 the download ones (see the data table
    // below). The caller owns the returned window.
    template <class Window> std::unique_ptr<Window> opened(int mode) {
        auto window = shown<Window>();
        window->SetMode(mode);
        return window;
    }
    // Setting both ends of the range to Day and refreshing lists the fixture's documents. Before
    // this, a freshly opened window lists nothing (see listsShowTheRangeAndLinesTheirDocument).
    static void onDay(ExchangeWindow& window) {
        window.fromEdit()->setDate(Day);
        window.toEdit()->setDate(Day);
        window.tbRefreshClick();
    }
    // fetchAll runs before rowCount, so the row count covers everything the model can fetch and
    // not only what is loaded. A grid without a PagedQueryModel yields the single text "<no
    // model>", so the comparison fails and shows why instead of crashing.
    static QStringList listColumn(FooterGrid* grid, int column) {
        QStringList texts;
        auto* model = qobject_cast<PagedQueryModel*>(grid->model());
        if (!model)
            return {S("<no model>")};
        model->fetchAll();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->cellText(row, column);
        return texts;
    }
    // The interceptor answers the save dialog with path and records the name the window offered.
    // It is cleared right after, so later dialogs are not answered by it. If the offered name does
    // not end in today's proposed name, the method returns "proposed …" in place of a path; the
    // caller's isFile check then fails and prints that text.
    QString makeFile(ExchangeWindow& window) {
        const QString path = ExchangeFiles::uploadFolder() + S("/made.db");
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        window.SaveUploadClick();
        ModalRunner::setInterceptor({});
        if (!offered.endsWith(ExchangeFiles::proposedName(QDate::currentDate())))
            return S("proposed ") + offered;
        return path;
    }

private slots:
    // Four rows: each window type in each mode. The upload toolbar shows Refresh, Save as upload
    // file, Upload and Close; the download toolbar swaps in Download and Open file for the two
    // middle actions.
    void modesCaptionTheWindowAndItsToolBar_data() {
        QTest::addColumn<bool>("business");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("shownItems");
        const QStringList upload{S("刷新"), S("保存成上传文件..."), S("上传"), S("关闭")};
        const QStringList download{S("刷新"), S("下载"), S("打开文件..."), S("关闭")};
        QTest::newRow("business upload") << true << 0 << S("数据文件上传") << upload;
        QTest::newRow("business download") << true << 1 << S("数据文件下载") << download;
        QTest::newRow("base upload") << false << 0 << S("基础数据文件上传") << upload;
        QTest::newRow("base download") << false << 1 << S("基础数据文件下载") << download;
    }
    // Checks the title, which toolbar actions are visible, the page count (7 for business, 6 for
    // base), that only the business window has a lines grid, and that the business window shows
    // its dates in upload mode only.
    void modesCaptionTheWindowAndItsToolBar() {
        QFETCH(bool, business);
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QStringList, shownItems);
        std::unique_ptr<ExchangeWindow> window;
        if (business)
            window = opened<TfrmDataUpLoad>(mode);
        else
            window = opened<TfrmLoadBaseDate>(mode);
        QCOMPARE(window->windowTitle(), caption);
        QStringList visible;
        // Walking the actions in a fixed order makes the list of visible actions come out in the
        // same order as shownItems.
        for (const QString& item :
             {S("刷新"), S("保存成上传文件..."), S("上传"), S("下载"), S("打开文件..."), S("关闭")})
            if (window->action(item)->isVisible())
                visible << item;
        QCOMPARE(visible, shownItems);
        QCOMPARE(window->pages()->count(), business ? 7 : 6);
        QCOMPARE(window->linesGrid() != nullptr, business);
        if (business)
            QCOMPARE(window->datesShown(), mode == 0);
        // The screenshot is named after the data tag with spaces turned to underscores, e.g.
        // "business upload" becomes "business_upload".
        TestRows::screenshot(*window,
                             QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    void listsShowTheRangeAndLinesTheirDocument() {
        auto window = opened<TfrmDataUpLoad>(0);
        QCOMPARE(listColumn(window->listGrid(), 2), QStringList());  // today: nothing
        QCOMPARE(listColumn(window->linesGrid(), 1), QStringList()); // lines of key -1
        onDay(*window);
        // After onDay the sales page lists XS-1 in column 2, and the lines grid follows the
        // selected document with one line.
        QCOMPARE(listColumn(window->listGrid(), 2), QStringList{S("XS-1")});
        QCOMPARE(listColumn(window->linesGrid(), 6).size(), 1);
        // The list footer's column 1 carries the record count, here 1.
        QCOMPARE(window->listGrid()->footerText(1), S("记录为: 1"));
        window->pages()->setCurrentIndex(1);
        // Page 1 holds purchases. Its number is in column 1, and the lines grid shows the
        // document's number in column 1 too.
        QCOMPARE(listColumn(window->listGrid(), 1), QStringList{S("JH-1")});
        QCOMPARE(listColumn(window->linesGrid(), 1), QStringList{S("JH-1")});
        window->pages()->setCurrentIndex(6);
        QCOMPARE(listColumn(window->listGrid(), 2), QStringList{S("PD-1")});
        // Only the count's lines with a gain or loss.
        QCOMPARE(listColumn(window->linesGrid(), 1), QStringList{S("P501")});
        TestRows::screenshot(*window, S("business_upload_count"));
    }

    // 9999-12-31 is the last day a date field takes: a range ending on it
    // lists what is dated on it, at any time of the day.
    void theLastDayIsListed_data() {
        // Each row gives the page to show, an UPDATE that moves one document onto the last day,
        // the list column of the document number, and the number expected there.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("number");
        QTest::newRow("sales") << 0 << "UPDATE tabSales SET SaleTime = ? WHERE SaleNO = 'XS-1'" << 2
                               << "XS-1";
        QTest::newRow("purchases")
            << 1 << "UPDATE tabComeIn SET InDate = ? WHERE ComeInNo = 'JH-1'" << 1 << "JH-1";
    }
    void theLastDayIsListed() {
        QFETCH(int, page);
        QFETCH(QString, moved);
        QFETCH(int, column);
        QFETCH(QString, number);
        const QDate last(9999, 12, 31);
        // The time is 23:00 so the check fails unless the range takes in the whole last day and
        // not only its midnight.
        execOrFail(dm, moved, {QDateTime(last, QTime(23, 0))});
        auto window = opened<TfrmDataUpLoad>(0);
        window->pages()->setCurrentIndex(page);
        window->fromEdit()->setDate(last);
        window->toEdit()->setDate(last);
        window->tbRefreshClick();
        QCOMPARE(listColumn(window->listGrid(), column), QStringList{number});
    }

    // The count stands in the first shown column, whose cells may be
    // narrower than "记录为: 151": the column widens to show it whole.
    void theListsCountIsShownWhole() {
        // Adds 150 sales (IDs 5001 to 5150, numbers S1 to S150) on 2024-03-10 through a recursive
        // CTE; together with the fixture's XS-1 the footer then counts 151.
        execOrFail(dm, S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PlaceID, "
                         "WholeNo, AuditFlag, RecNum) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                         "SELECT i + 1 FROM n WHERE i < 150) SELECT 5000 + i, 'S' || CAST(i AS "
                         "TEXT), '2024-03-10 00:00:00', 2, 1, 5000 + i, 1, 1 FROM n"));
        auto window = opened<TfrmDataUpLoad>(0);
        onDay(*window);
        FooterGrid* list = window->listGrid();
        QCOMPARE(list->footerText(1), S("记录为: 151"));
        // The column is at least as wide as the footer text drawn in the grid's font.
        QVERIFY(list->columnWidth(1) >= list->fontMetrics().horizontalAdvance(list->footerText(1)));
    }

    // Full round trip: an upload window writes a file, then a download window imports it, first
    // refused and then accepted.
    void makingOpeningAndImportingThroughTheWindows() {
        auto upload = opened<TfrmDataUpLoad>(0);
        onDay(*upload);
        const QString file = makeFile(*upload);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QVERIFY(prompt->said(S("数据转移完成！")));
        QCOMPARE(upload->windowTitle(), S("当前上传文件：") + file);
        upload->close();
        // release() drops ownership after close(), so the unique_ptr does not delete the window
        // afterwards.
        upload.release();
        QVERIFY(!dm.acnLocal.isOpen());

        auto download = opened<TfrmDataUpLoad>(1);
        prompt->clear();
        // Loading a list in download mode with no file open only gives the prompt asking for a
        // file to be opened.
        download->LoadList(1, 0);
        QCOMPARE(prompt->lastText(), S("没有连接要导入的数据库, 请打开文件"));
        // A branch's file: its sale comes on Yes only.
        execOrFail(dm, S("UPDATE tabSales SET Remark = '本地' WHERE SaleID = 1002"));
        // The file is turned into a branch's file and given a set code and name, which the import
        // question must quote.
        QVERIFY(asBranch(file));
        QVERIFY(
            onFile(file, {S("UPDATE ExchangeOrigin SET SetCode = 'B01', SetName = '华北分店'")}));
        // Answering No makes ImportFile return false, leaves no file open and keeps the local row
        // as it was.
        prompt->queue(PromptAnswer::No);
        QVERIFY(!download->ImportFile(file));
        // The question names the set that made the file.
        QCOMPARE(prompt->lastText(),
                 S("文件来自账套：B01 华北分店\n导入将替换数据库中已有的相同单据，是否继续？"));
        QVERIFY(!download->fileOpen());
        QCOMPARE(TestRows::column(dm, S("SELECT Remark FROM tabSales WHERE SaleID = 1002")),
                 QStringList{S("本地")});
        // Yes is queued before OpenFileClick because the picker's choice leads straight into the
        // same question.
        prompt->queue(PromptAnswer::Yes);
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(file, &offered));
        download->OpenFileClick();
        ModalRunner::setInterceptor({});
        QVERIFY(download->fileOpen());
        // The branch's sale came beside this set's own, which stays as it was.
        QCOMPARE(TestRows::column(dm, S("SELECT Remark FROM tabSales WHERE SaleID = 1002")),
                 QStringList{S("本地")});
        // The imported sale sits beside the local one; it is told apart by a non-zero ExchOrigin
        // and carries the file's remark.
        QCOMPARE(
            TestRows::column(
                dm, S("SELECT Remark FROM tabSales WHERE SaleNO = 'XS-1' AND ExchOrigin <> 0")),
            QStringList{S("新")});
        // The lists now read the file: every page shows its rows.
        const QStringList expected[] = {{S("XS-1")}, {S("JH-1")}, {S("XT-1")}, {},
                                        {},          {},          {S("PD-1")}};
        const int numberColumn[] = {2, 1, 1, 1, 1, 1, 1};
        for (int page = 0; page < 7; ++page) {
            download->pages()->setCurrentIndex(page);
            QCOMPARE(listColumn(download->listGrid(), numberColumn[page]), expected[page]);
        }
        TestRows::screenshot(*download, S("business_download_file"));
        download->close();
        download.release();
        QVERIFY(!dm.acnLocal.isOpen());
    }

    // Where a document keeps a code or an ID the clerk reads its name ("-1"
    // and empty read as none), and every quantity, price and amount shows in
    // the set's format: the same texts on both backends.
    void listsShowNamesAndTheSetsFormats() {
        // LoadDisplayFormats replaces the global formats, so the old ones are kept here and put
        // back at the end of the test.
        const QString price = PriceFormat, quantity = QtyFormat, amount = MoneyFormat;
        QVERIFY(LoadDisplayFormats());
        // Deleting first lets the INSERT succeed whether or not bank 7 already exists.
        execOrFail(dm, S("DELETE FROM tabBank WHERE ID = 7"));
        execOrFail(dm, S("INSERT INTO tabBank (ID, BankName, TypeID) VALUES (7, '工商银行', '2')"));
        // Gives sale 1002 a value in every coded field. Per the expectations below, SaleFlag 1
        // reads 现款, bank 7 reads 工商银行, and 1234.5 shows as ￥1,234.50.
        execOrFail(dm, S("UPDATE tabSales SET SaleFlag = 1, PayModeID = 2, RecMonMode = 1, "
                         "BankID = 7, BillNo = 'PJ-9', RecNum = 1234.5 WHERE SaleID = 1002"));
        // Moves sale 1005 onto Day with -1 and '-1' in every coded field; each must read as an
        // empty text, and SaleFlag 0 reads 赊销.
        execOrFail(dm, S("UPDATE tabSales SET SaleTime = '2024-03-10 00:00:00', SaleFlag = 0, "
                         "PayModeID = -1, RecMonMode = -1, BankID = -1, BillNo = '-1' WHERE "
                         "SaleID = 1005"));
        // Rebate 0.87 shows as "0.87" and TaxRate 0.17 as "17%".
        execOrFail(dm, S("UPDATE TabStoreDuct SET Rebate = 0.87, TaxRate = 0.17 WHERE ID = ?"),
                   {lines.sale.toLongLong()});
        // The count's totals show as quantities 8.00, 10.00 and -7.00, and the amount as ￥25.50.
        execOrFail(dm, S("UPDATE tabCheck SET TolStoreNum = 8, MasterNumber = 10, TolWinOrNot = "
                         "-7, TolMoney = 25.5 WHERE ID = 1004"));
        auto window = opened<TfrmDataUpLoad>(0);
        onDay(*window);
        // Reads the cells of one row without fetchAll, which is enough for rows 0 and 1.
        auto texts = [](FooterGrid* grid, int row, const QList<int>& columns) {
            auto* model = qobject_cast<PagedQueryModel*>(grid->model());
            QStringList out;
            for (int column : columns)
                out << (model ? model->cellText(row, column) : S("<no model>"));
            return out;
        };
        // Column 8 is the account the money went to, which the bank name fills.
        QCOMPARE(window->listGrid()->model()->headerData(8, Qt::Horizontal).toString(),
                 S("收款去向"));
        const QList<int> saleColumns{1, 2, 6, 7, 8, 9, 11};
        QCOMPARE(texts(window->listGrid(), 0, saleColumns),
                 (QStringList{S("现款"), S("XS-1"), S("增值税票"), S("转帐支票"), S("工商银行"),
                              S("PJ-9"), S("￥1,234.50")}));
        QCOMPARE(texts(window->listGrid(), 1, saleColumns),
                 (QStringList{S("赊销"), S("XS-2"), QString(), QString(), QString(), QString(),
                              S("￥5.00")}));
        // A file's sale keeps 0 where the set kept none: no account is named.
        execOrFail(dm, S("UPDATE tabSales SET BankID = 0 WHERE SaleID = 1005"));
        onDay(*window);
        // A BankID of 0 reads as empty, the same as -1.
        QCOMPARE(texts(window->listGrid(), 1, {8}), QStringList{QString()});
        // 数量, 销售价, 折扣, 税率, 收款金额 of the sale's line.
        QCOMPARE(texts(window->linesGrid(), 0, {6, 7, 8, 9, 10}),
                 (QStringList{S("-3.00"), S("￥5.00"), S("0.87"), S("17%"), S("-￥15.00")}));
        // Page 6 is the stock count; its list and lines show quantities in the quantity format.
        window->pages()->setCurrentIndex(6);
        QCOMPARE(texts(window->listGrid(), 0, {5, 6, 7, 8}),
                 (QStringList{S("8.00"), S("10.00"), S("-7.00"), S("￥25.50")}));
        QCOMPARE(texts(window->linesGrid(), 0, {6, 7, 8}),
                 (QStringList{S("8.00"), S("10.00"), S("2.00")}));
        PriceFormat = price;
        QtyFormat = quantity;
        MoneyFormat = amount;
    }

    void aMissingTemplateIsNamed() {
        // Putting a plain file where the RADIZADB folder belongs means no template can be found
        // there. removeRecursively deletes that folder's contents under AppFolder.
        QDir(AppFolder() + S("RADIZADB")).removeRecursively();
        QVERIFY(writeFileAt(AppFolder() + S("RADIZADB"))); // a file where the folder belongs
        auto window = opened<TfrmLoadBaseDate>(0);
        // MakeUploadFile fails, and the prompt names the base template's full path.
        QVERIFY(!window->MakeUploadFile(ExchangeFiles::uploadFolder() + S("/b.db")));
        QCOMPARE(prompt->lastText(),
                 S("不存在 ") + ExchangeFiles::templatePath(ExchangeFiles::FileKind::Base));
        // Removing the file afterwards leaves AppFolder without RADIZADB.
        QVERIFY(QFile::remove(AppFolder() + S("RADIZADB")));
    }

    // Importing a path that does not exist fails, and the prompt names that path.
    void aMissingFileIsNamed() {
        auto window = opened<TfrmLoadBaseDate>(1);
        const QString path = ExchangeFiles::downloadFolder() + S("/none.db");
        QVERIFY(!window->ImportFile(path));
        QCOMPARE(prompt->lastText(), S("未能创建 ") + path);
    }

    // Makes a base file, renames a product locally, then imports the file and checks that the
    // file's name wins.
    void baseWindowListsAndImports() {
        auto upload = opened<TfrmLoadBaseDate>(0);
        upload->pages()->setCurrentIndex(4);
        QCOMPARE(listColumn(upload->listGrid(), 1), (QStringList{S("P501"), S("P502")}));
        // Quantity on hand from the stock table.
        QCOMPARE(listColumn(upload->listGrid(), 11).value(0).toDouble(),
                 TestRows::stockOf(dm, S("1"), S("501")));
        const QString file = ExchangeFiles::uploadFolder() + S("/base.db");
        QVERIFY(upload->MakeUploadFile(file));
        upload->close();
        upload.release();
        // A product the documents name comes back with its number: a rename is taken.
        execOrFail(dm, S("UPDATE tabProduct SET ProductName = '本地名' WHERE ID = 502"));
        auto download = opened<TfrmLoadBaseDate>(1);
        prompt->queue(PromptAnswer::Yes);
        QVERIFY(download->ImportFile(file));
        // The clear-and-replace question is the second-to-last request; one more message follows
        // it after the import.
        QCOMPARE(
            prompt->requests().at(prompt->requests().size() - 2).text,
            S("导入基础资料将清空并替换商品类别、商品、客户类别、客户、业务员、仓库和价格资料，是否"
              "继续？"));
        download->tbRefreshClick();
        download->pages()->setCurrentIndex(4);
        QCOMPARE(listColumn(download->listGrid(), 1), (QStringList{S("P501"), S("P502")}));
        // The local rename is replaced by the name carried in the file.
        QCOMPARE(TestRows::column(dm, S("SELECT ProductName FROM tabProduct WHERE ID = 502")),
                 QStringList{S("螺母")});
        TestRows::screenshot(*download, S("base_download_file"));
    }

    // A damaged file is said to be one, before the question is asked, and
    // the window stays as it was.
    void aDamagedFileIsSaidBeforeAnythingIsAsked_data() {
        // Two kinds of damage: cutting a real file to a third of its size, or replacing it with
        // plain text.
        QTest::addColumn<QString>("damage");
        QTest::newRow("truncated") << S("truncate");
        QTest::newRow("not sqlite") << S("text");
    }
    void aDamagedFileIsSaidBeforeAnythingIsAsked() {
        QFETCH(QString, damage);
        const QString file = ExchangeFiles::downloadFolder() + S("/damaged.db");
        QVERIFY(ExchangeFiles::ensureFolder(ExchangeFiles::downloadFolder()));
        // Removes any file left by the other data row before a fresh business file is made.
        QFile::remove(file);
        QVERIFY(CopyEngine::MakeBusinessFile(dm, file, Day, Day).ok);
        QFile f(file);
        if (damage == QLatin1String("truncate")) {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 3));
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not an exchange file\n");
        }
        f.close();
        auto window = opened<TfrmDataUpLoad>(1);
        const QString caption = window->windowTitle();
        prompt->clear();
        QVERIFY(!window->ImportFile(file));
        // Exactly one request, a warning about the damaged file, so no question was asked first.
        QCOMPARE(prompt->requests().size(), 1);
        QVERIFY2(prompt->lastText().contains(S("文件已损坏")), qPrintable(prompt->lastText()));
        QCOMPARE(prompt->requests().last().icon, PromptIcon::Warning);
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(!window->fileOpen());
        QVERIFY(!dm.acnLocal.isOpen());
    }

    // After an import the window lists the file; a later file that is
    // refused leaves it listing the first, and a refresh says nothing.
    void aRefusedImportShowsAgainWhatWasShown() {
        // Builds two branch files from the same data. The second sets a negative quantity on
        // JH-1's stock lines and a different remark, so its import must be refused.
        QVERIFY(ExchangeFiles::ensureFolder(ExchangeFiles::downloadFolder()));
        const QString first = ExchangeFiles::downloadFolder() + S("/first.db");
        const QString second = ExchangeFiles::downloadFolder() + S("/second.db");
        QFile::remove(first);
        QFile::remove(second);
        QVERIFY(CopyEngine::MakeBusinessFile(dm, first, Day, Day).ok);
        QVERIFY(asBranch(first));
        QVERIFY(QFile::copy(first, second));
        QVERIFY(onFile(second, {S("UPDATE TabStoreDuct SET SNumber = -100 WHERE BillNo = 'JH-1'"),
                                S("UPDATE tabSales SET Remark = '第二'")}));
        auto window = opened<TfrmDataUpLoad>(1);
        prompt->queue(PromptAnswer::Yes);
        QVERIFY(window->ImportFile(first));
        QCOMPARE(listColumn(window->listGrid(), 2), QStringList{S("XS-1")});
        const QString caption = window->windowTitle();
        QCOMPARE(caption, S("当前上传文件：") + first);

        // A snapshot of the business tables taken after the first import; the refused import must
        // leave it unchanged.
        const QStringList before = snapshot(dm.acnDB, BusinessTables);
        prompt->queue(PromptAnswer::Yes);
        QVERIFY(!window->ImportFile(second));
        QVERIFY2(prompt->lastText().contains(S("进货入库的数量不能小于 0")),
                 qPrintable(prompt->lastText()));
        QCOMPARE(snapshot(dm.acnDB, BusinessTables), before);
        QVERIFY(window->fileOpen());
        QCOMPARE(window->windowTitle(), caption);
        // Column 14 still shows the first file's remark 新, not the second file's 第二.
        QCOMPARE(listColumn(window->listGrid(), 14), QStringList{S("新")});
        prompt->clear();
        window->tbRefreshClick();
        // A refresh after the refusal shows no prompt and still lists the first file.
        QCOMPARE(prompt->requests().size(), 0);
        QCOMPARE(listColumn(window->listGrid(), 14), QStringList{S("新")});
    }

    // The database's own refusal goes to the error log; the user reads ours,
    // naming the document where the refusal names its row.
    void aDatabaseRefusalIsSaidInOurWords() {
        QVERIFY(ExchangeFiles::ensureFolder(ExchangeFiles::downloadFolder()));
        const QString file = ExchangeFiles::downloadFolder() + S("/refused.db");
        QFile::remove(file);
        QVERIFY(CopyEngine::MakeBusinessFile(dm, file, Day, Day).ok);
        QVERIFY(asBranch(file));
        // The trigger is created in each backend's own syntax. Both versions abort every insert
        // into tabSales with the same server text.
        const bool pg = dm.acnDB.backend() == Backend::PostgreSQL;
        if (pg) {
            execOrFail(dm, S("CREATE OR REPLACE FUNCTION refuse_sale() RETURNS trigger AS $$ BEGIN "
                             "RAISE EXCEPTION 'refused by the server'; END $$ LANGUAGE plpgsql"));
            execOrFail(dm, S("CREATE TRIGGER refuse_sale BEFORE INSERT ON tabSales FOR EACH ROW "
                             "EXECUTE FUNCTION refuse_sale()"));
        } else {
            execOrFail(dm, S("CREATE TRIGGER refuse_sale BEFORE INSERT ON tabSales BEGIN SELECT "
                             "RAISE(ABORT, 'refused by the server'); END"));
        }
        // Removing the log means the check below can only find text written by this import.
        QFile::remove(TdmPublic::errorLogPath());
        auto window = opened<TfrmDataUpLoad>(1);
        prompt->queue(PromptAnswer::Yes);
        const bool imported = window->ImportFile(file);
        // The trigger is dropped before the QVERIFYs, because a failing QVERIFY returns at once
        // and would leave it in place for later tests. PostgreSQL needs the table named in DROP
        // TRIGGER.
        execOrFail(dm, S("DROP TRIGGER refuse_sale") + (pg ? S(" ON tabSales") : QString()));
        QVERIFY(!imported);
        const QString said = prompt->lastText();
        QVERIFY2(said.contains(S("数据库拒绝写入")), qPrintable(said));
        // The user's message must not repeat the server's own text; that text must appear in the
        // error log instead.
        QVERIFY2(!said.contains(S("refused by the server")), qPrintable(said));
        // The bulk copy into PostgreSQL names the row it refused.
        if (pg)
            QVERIFY2(said.contains(S("销售出库单 XS-1")), qPrintable(said));
        QFile log(TdmPublic::errorLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(S("refused by the server")));
        QVERIFY(!window->fileOpen());
    }

private:
    // Returns true only when the file opened and its single byte was written.
    static bool writeFileAt(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }
};

SALES_DB_TEST_MAIN(TestExchangeWindows)
#include "tst_exchangewindows.moc"
