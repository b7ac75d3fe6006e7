/*
 * Drives the client window TFrm_client and the special-price window TfrmPrtDef through
 * MasterdataFixture, opened fresh in init and closed in cleanup. A slot queues handlers on
 * f.dialogs to answer the modal dialogs a command opens, and queues answers on f.prompt for
 * confirmations. It then checks the rows written to the database, the grid's cells and the prompt
 * texts. Helpers select categories in the tree and rows in the grid by their hidden ID column, the
 * way a user would before triggering a command. Several slots also save screenshots into the
 * fixture's screenshot folder.
 */
#include "MasterdataFixture.h"
#include "StoreFixture.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/widgets/PagedOutput.h"
#include "core/widgets/PagedQueryModel.h"
#include "core/widgets/TemplateRenderer.h"
#include "masterdata/CategoryDialogs.h"
#include "masterdata/Client.h"
#include "masterdata/DBEdit.h"
#include "masterdata/MasterGrid.h"
#include "masterdata/MasterPrint.h"
#include "masterdata/PrtDef.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

using TestRows::S;

class TestClientWindow : public QObject {
    Q_OBJECT
    MasterdataFixture f;

    // Opens the window through the main menu caption and class name; slots check the pointer
    // before using it.
    TFrm_client* openWindow() {
        return f.openChild<TFrm_client>(S("客户资料表..."), S("TFrm_client"));
    }

    // Answers the category dialog with a name.
    void answerCategory(const QString& name) { f.answerCategoryDialog<TFrmCltTypeEdit>(name); }

    // Making a category current is what filters the grid to its clients, as
    // categoriesSpellTheirPathAndListWhatBeginsWithThem shows.
    void selectCategory(TFrm_client& window, const QString& id) {
        window.TreePrdt->setCurrentItem(CategoryTree::Find(*window.TreePrdt, id));
    }

    // fetchAll first, because the grid model reads its rows in pages, so every cell read here
    // comes from loaded data.
    QStringList gridColumn(TFrm_client& window, int column) {
        window.grid->queryModel()->fetchAll();
        QStringList texts;
        for (int row = 0; row < window.grid->rows(); ++row)
            texts << window.grid->cellText(row, column);
        return texts;
    }

    // Matches IDs against hidden column 0, and IDs not in the grid are skipped. The first match
    // becomes current at visible column 1 with NoUpdate so the selection is left alone. Every
    // match then selects its whole row.
    void selectRows(MasterGrid& grid, const QStringList& ids) {
        grid.queryModel()->fetchAll();
        grid.clearSelection();
        bool first = true;
        for (const QString& id : ids)
            for (int row = 0; row < grid.rows(); ++row)
                if (grid.queryModel()->cell(row, 0).toString() == id) {
                    if (first)
                        grid.selectionModel()->setCurrentIndex(grid.model()->index(row, 1),
                                                               QItemSelectionModel::NoUpdate);
                    first = false;
                    grid.selectionModel()->select(grid.model()->index(row, 0),
                                                  QItemSelectionModel::Select |
                                                      QItemSelectionModel::Rows);
                }
    }

private slots:
    void init() {
        QVERIFY(f.open());
        // Seeds the data folder, which holds the label and import templates the later slots use,
        // and grants the listed powers to admin.
        QVERIFY(SeedDataFolder(AppFolder()));
        f.main->SetUserPower(S("208,209,"), S("admin"));
    }
    void cleanup() { f.close(); }

    void menuOpensTheWindowWithItsGrid() {
        QVERIFY(StoreFixture::addClient(f.dm, 10, 0));
        TFrm_client* window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), S("客户信息"));
        // Eighteen columns with the ID in hidden column 0. The column menu has 17 actions, one per
        // other column. Action 1 hides column 2, so action i toggles column i+1.
        QCOMPARE(window->grid->model()->columnCount(), 18);
        QCOMPARE(window->grid->model()->headerData(17, Qt::Horizontal).toString(), S("节余款"));
        QVERIFY(window->grid->isColumnHidden(0));
        QCOMPARE(window->grid->columnMenu()->actions().size(), 17);
        QVERIFY(gridColumn(*window, 2).contains(S("客户10")));
        window->grid->columnMenu()->actions().at(1)->trigger();
        QVERIFY(window->grid->isColumnHidden(2));
        window->resize(900, 500);
        window->grab().save(MasterdataFixture::screenshotFolder() + S("/client-window.png"));
    }

    // "导出到EXCEL": the shown columns under their captions, a hostile name
    // verbatim, amounts as numbers, the footer row last; the file in xls/.
    void exportReadsBackInExcel() {
        // Quotes, SQL text and a percent sign plus 200 extra characters must come back unchanged.
        const QString hostile =
            S("'; DROP TABLE tabClient; -- 100% \"客户\"") + QString(200, QLatin1Char('x'));
        QVERIFY(StoreFixture::addClient(f.dm, 10, 0, hostile));
        QVERIFY(f.dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 1234.5 WHERE ID = 10")));
        TFrm_client* window = openWindow();
        QVERIFY(window);
        QString path;
        // Triggers the export action and returns the written workbook's rows as JSON, with the
        // file's path.
        const QJsonArray rows = f.exportAndReadBack(window->actExport, &path);
        QVERIFY2(path.endsWith(S("xls/客户信息") + QDate::currentDate().toString(S("yyyyMMdd")) +
                               S(".xlsx")),
                 qPrintable(path));
        // One caption row, one row per grid row, then the footer.
        QCOMPARE(rows.size(), 1 + window->grid->rows() + 1);
        QStringList captions;
        for (const QJsonValue& caption : rows[0].toArray())
            captions << caption.toString();
        QCOMPARE(captions.size(), 17); // the ID stays hidden
        QCOMPARE(captions.first(), S("客户编号"));
        QJsonArray client;
        // addClient gives client 10 the number "C10", which finds its row.
        for (const QJsonValue& row : rows)
            if (row.toArray()[0].toString() == S("C10"))
                client = row.toArray();
        QCOMPARE(client[captions.indexOf(S("客户名称"))].toString(), hostile);
        // Amounts are written as numbers, not text.
        QCOMPARE(client[captions.indexOf(S("信誉额度"))].toDouble(), 1234.5);
        QCOMPARE(rows.last().toArray()[0].toString(), S("记录为: %1").arg(window->grid->rows()));
    }

    void categoriesSpellTheirPathAndListWhatBeginsWithThem() {
        TFrm_client* window = openWindow();
        QVERIFY(window);
        answerCategory(S("华北"));
        // With no category selected, the new one is a root child, 1, and becomes current.
        window->EditCategory(TFrm_client::NewCategory);
        QCOMPARE(CategoryTree::IdOf(window->TreePrdt->currentItem()), S("1"));
        answerCategory(S("北京"));
        // The current category 1 becomes the parent, so the new id is 1001.
        window->EditCategory(TFrm_client::NewCategory);
        QCOMPARE(CategoryTree::IdOf(window->TreePrdt->currentItem()), S("1001"));
        for (qint64 id = 2; id <= 12; ++id)
            QVERIFY(StoreFixture::addCategory(f.dm, id, 0, S("类%1").arg(id)));
        // Refresh picks up categories 2..12 inserted directly into the table.
        window->Refresh();
        selectCategory(*window, S("12"));
        answerCategory(S("十二甲"));
        // Creating a category moves the current item to it, so 12 is selected again before the
        // second one, giving 12001 and then 12002.
        window->EditCategory(TFrm_client::NewCategory);
        answerCategory(S("十二乙"));
        selectCategory(*window, S("12"));
        window->EditCategory(TFrm_client::NewCategory);
        QCOMPARE(StoreFixture::column(f.dm, S("SELECT id FROM tabCltType WHERE pCltType = 12 "
                                              "ORDER BY id")),
                 (QStringList{S("12001"), S("12002")}));

        QVERIFY(StoreFixture::addCategory(f.dm, 2001, 2, S("二一")));
        // Clients go into categories 1, 1001, 10, 12001 and 2001.
        QVERIFY(StoreFixture::addClient(f.dm, 20, 1));
        QVERIFY(StoreFixture::addClient(f.dm, 21, 1001));
        QVERIFY(StoreFixture::addClient(f.dm, 22, 10));
        QVERIFY(StoreFixture::addClient(f.dm, 23, 12001));
        QVERIFY(StoreFixture::addClient(f.dm, 24, 2001));
        window->Refresh();
        window->Refresh(); // F5 twice shows each category once
        // After two refreshes the root has as many children as the table, so none are duplicated.
        QCOMPARE(window->TreePrdt->topLevelItem(0)->childCount(),
                 int(StoreFixture::count(f.dm,
                                         S("SELECT COUNT(*) FROM tabCltType WHERE pCltType = 0"))));
        // Selecting 1 lists clients whose category id begins with "1": 1, 1001, 10 and 12001.
        // Category 10 is included though it is not below 1, and 2001 is left out.
        selectCategory(*window, S("1"));
        QCOMPARE(gridColumn(*window, 1), (QStringList{S("C20"), S("C21"), S("C22"), S("C23")}));
        QCOMPARE(window->grid->footerText(1), S("记录为: 4"));

        // Two clients dragged onto category 2 move there.
        selectRows(*window->grid, {S("20"), S("22")});
        // Dropping on category 2 moves the selected clients there, so category 1's grid loses C20
        // and C22.
        window->DropOnNode(CategoryTree::Find(*window->TreePrdt, S("2")));
        QCOMPARE(
            StoreFixture::column(f.dm, S("SELECT ID FROM tabClient WHERE classID = 2 ORDER BY ID")),
            (QStringList{S("20"), S("22")}));
        QCOMPARE(gridColumn(*window, 1), (QStringList{S("C21"), S("C23")}));
        window->grab().save(MasterdataFixture::screenshotFolder() + S("/client-categories.png"));
    }

    // A clerk's first client: a new category, then "新增客户" in it with a
    // credit limit in cents; the record lands in that category with its amounts.
    void newClientIsSavedIntoTheChosenCategory() {
        TFrm_client* window = openWindow();
        QVERIFY(window);
        answerCategory(S("华东客户"));
        window->EditCategory(TFrm_client::NewCategory);
        QCOMPARE(CategoryTree::IdOf(window->TreePrdt->currentItem()), S("1"));
        // Any dialog other than the record editor is rejected; OK saves the typed fields.
        f.dialogs.append([](QDialog& dialog) {
            auto* editor = qobject_cast<TfrmDBEdit*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            editor->setFieldText(S("ClientNO"), S("C001"));
            editor->setFieldText(S("ClientName"), S("上海恒丰贸易有限公司"));
            editor->setFieldText(S("CreditDegree"), S("50000.55"));
            editor->setFieldText(S("SaleMin"), S("120000.5"));
            editor->btnOKClick();
            return editor->result();
        });
        // Saving a new client shows no prompt.
        window->EditClient(TFrm_client::NewClient);
        QCOMPARE(f.prompt->texts(), QStringList{});
        // The client lands in the current category, 1.
        QCOMPARE(StoreFixture::column(f.dm, S("SELECT classID FROM tabClient WHERE ClientNO = "
                                              "'C001' AND CSFlag = 0")),
                 QStringList{S("1")});
        // Compared as parsed Money, so the stored amount must match to the cent.
        QCOMPARE(Money::parse(StoreFixture::scalar(f.dm, S("SELECT CreditDegree FROM tabClient "
                                                           "WHERE ClientNO = 'C001'"))
                                  .toString()),
                 Money::parse(S("50000.55")));
        QCOMPARE(gridColumn(*window, 1), QStringList{S("C001")});

        // "修改客户" on that row changes the same record.
        selectRows(*window->grid, {StoreFixture::scalar(f.dm, S("SELECT ID FROM tabClient WHERE "
                                                                "ClientNO = 'C001'"))
                                       .toString()});
        f.dialogs.append([](QDialog& dialog) {
            auto* editor = qobject_cast<TfrmDBEdit*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            editor->setFieldText(S("CreditDegree"), S("60000.05"));
            editor->btnOKClick();
            return editor->result();
        });
        // Saving an edit asks whether to overwrite, answered with Ok.
        f.prompt->queue(PromptAnswer::Ok);
        window->EditClient(TFrm_client::EditClientMode);
        QCOMPARE(f.prompt->texts(), QStringList{S("是否要覆盖该记录?")});
        QCOMPARE(Money::parse(StoreFixture::scalar(f.dm, S("SELECT CreditDegree FROM tabClient "
                                                           "WHERE ClientNO = 'C001'"))
                                  .toString()),
                 Money::parse(S("60000.05")));
        // The count stays at two, so the edit updated the record in place.
        QCOMPARE(StoreFixture::count(f.dm, S("SELECT COUNT(*) FROM tabClient WHERE CSFlag = 0")),
                 2);
    }

    // A client added from the window in a list of many pages: the window
    // reloads onto the new row, where the order by number puts it, without
    // reading the pages before it.
    void addedClientIsTheCurrentRowOfALongList() {
        // Adds 450 clients with IDs 5001..5450. Each number is "C" plus the last four digits of
        // 10000+i: for i=300, 10300 gives "C0300".
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, classID) "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 450) SELECT 5000 + i, 'C' || SUBSTR(CAST(10000 + i AS "
                               "TEXT), 2), '客户' || CAST(i AS TEXT), 0, 0 FROM n")));
        TFrm_client* window = openWindow();
        QVERIFY(window);
        window->TreePrdt->setCurrentItem(window->TreePrdt->topLevelItem(0));
        // The root shows every client, and canFetchMore proves only the first page is loaded.
        QVERIFY(window->grid->queryModel()->canFetchMore());
        f.dialogs.append([](QDialog& dialog) {
            auto* editor = qobject_cast<TfrmDBEdit*>(&dialog);
            if (!editor)
                return int(QDialog::Rejected);
            // "C0300A" sorts between "C0300" and "C0301".
            editor->setFieldText(S("ClientNO"), S("C0300A"));
            editor->setFieldText(S("ClientName"), S("新客户"));
            editor->btnOKClick();
            return editor->result();
        });
        window->EditClient(TFrm_client::NewClient);
        QCOMPARE(f.prompt->texts(), QStringList{});
        const QString id =
            StoreFixture::scalar(f.dm, S("SELECT ID FROM tabClient WHERE ClientNO = 'C0300A'"))
                .toString();
        QVERIFY(!id.isEmpty());
        // The new row is both the current row and the only selected one.
        QCOMPARE(window->grid->currentId(), id);
        QCOMPARE(window->grid->selectedIds(), QStringList{id});
        const int row = window->grid->currentIndex().row();
        // Its row index equals the number of clients sorting before it.
        QCOMPARE(row, int(StoreFixture::count(f.dm, S("SELECT COUNT(*) FROM tabClient WHERE "
                                                      "CSFlag = 0 AND ClientNO < 'C0300A'"))));
        QCOMPARE(window->grid->cellText(row - 1, 1), S("C0300"));
        QCOMPARE(window->grid->cellText(row + 1, 1), S("C0301"));
        // rows() reports the full count without the earlier pages being read.
        QCOMPARE(
            window->grid->rows(),
            int(StoreFixture::count(f.dm, S("SELECT COUNT(*) FROM tabClient WHERE CSFlag = 0"))));
        // The rows above it read when they are shown.
        QVERIFY(!window->grid->cellText(0, 1).isEmpty());
    }

    void categoryDialogRefusesAnEmptyName() {
        TFrm_client* window = openWindow();
        QVERIFY(window);
        bool shot = false;
        // Types only spaces, then presses OK. The dialog refuses with a prompt and stays open,
        // which the screenshot shows.
        f.dialogs.append([&shot](QDialog& dialog) {
            auto* edit = qobject_cast<TFrmCltTypeEdit*>(&dialog);
            edit->edtName->setText(S("   "));
            edit->BitBtn1Click();
            edit->show();
            edit->grab().save(MasterdataFixture::screenshotFolder() +
                              S("/client-category-dialog.png"));
            shot = true;
            return edit->result();
        });
        window->EditCategory(TFrm_client::NewCategory);
        QVERIFY(shot);
        QCOMPARE(f.prompt->texts(), QStringList{S("客户分类不能为空，请重新输入!")});
        // Only the root category exists, so nothing was saved.
        QCOMPARE(StoreFixture::count(f.dm, S("SELECT COUNT(*) FROM tabCltType")), 1);
    }

    void deletesStopAtTheFirstClientInUse() {
        // Client 31 is used in tabSales and client 33 in tabRemain.
        for (int id : {30, 31, 32, 33})
            QVERIFY(StoreFixture::addClient(f.dm, id, 0));
        QVERIFY(
            f.dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, ClientID) VALUES (1, 'X', 31)")));
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabRemain (ClientID, SNumber) VALUES (33, 100)")));
        TFrm_client* window = openWindow();
        QVERIFY(window);
        selectRows(*window->grid, {S("30"), S("31"), S("32")});
        f.prompt->queue(PromptAnswer::Ok);
        // After the confirmation (warning title, No as default), 30 is deleted, 31 stops the run
        // with the sales message, and 32 is left untouched.
        window->DeleteClients();
        QCOMPARE(f.prompt->texts(), (QStringList{S("是否要删除所选行的记录?"),
                                                 S("销售开单中有该客户的记录，不能删除！")}));
        QCOMPARE(f.prompt->requests()[0].title, S("警告!"));
        QVERIFY(f.prompt->requests()[0].defaultNo);
        QCOMPARE(
            StoreFixture::column(f.dm, S("SELECT ID FROM tabClient WHERE ID >= 30 ORDER BY ID")),
            (QStringList{S("31"), S("32"), S("33")}));

        f.prompt->clear();
        selectRows(*window->grid, {S("33")});
        f.prompt->queue(PromptAnswer::Ok);
        window->DeleteClients();
        // Client 33 is refused through tabRemain: a confirmation plus one refusal prompt, and the
        // client stays.
        QCOMPARE(f.prompt->requests().size(), 2);
        QCOMPARE(StoreFixture::count(f.dm, S("SELECT COUNT(*) FROM tabClient WHERE ID = 33")), 1);

        f.prompt->clear();
        selectRows(*window->grid, {S("2"), S("32")});
        f.prompt->queue(PromptAnswer::Ok);
        // Client 2 is kept without any message, and 32 is deleted.
        window->DeleteClients();
        QCOMPARE(f.prompt->texts(), QStringList{S("是否要删除所选行的记录?")});
        QCOMPARE(StoreFixture::column(f.dm, S("SELECT ID FROM tabClient WHERE ID IN (2, 32)")),
                 QStringList{S("2")});
    }

    void labelsSpreadThePostCodeOnePerPage() {
        QVERIFY(StoreFixture::addClient(f.dm, 40, 0));
        QVERIFY(StoreFixture::addClient(f.dm, 41, 0));
        QVERIFY(f.dm.ExecSql(S("UPDATE tabClient SET Commerce = '100083' WHERE ID = 40")));
        TFrm_client* window = openWindow();
        QVERIFY(window);
        // LabelData gives one record per grid row.
        const TemplateData data = window->LabelData();
        const int rows = window->grid->rows();
        QCOMPARE(data.records.size(), rows);
        const int at = gridColumn(*window, 0).indexOf(S("40"));
        // mailno is the Commerce code spread one character per cell, and PageNum is the row index.
        QCOMPARE(data.records[at].value(S("mailno")).value_or(S("?")), S("1 0 0 0 8 3 "));
        QCOMPARE(data.records[at].value(S("PageNum")).value_or(S("?")), QString::number(at));
        QCOMPARE(data.records[at].value(S("WorkShip")).value_or(S("?")), S("经理"));

        const QString path = TemplatePrint::templatePath(S("MailTo.frf"));
        QVERIFY(QFile::exists(path)); // seeded into the data folder
        QTemporaryDir dir;
        QVERIFY(TemplatePrint::writePdf(path, data, dir.filePath(S("labels.pdf"))));
        int pages = -1;
        // Reads the preview's page count, which must equal the row count: one label per page.
        f.dialogs.append([&pages](QDialog& dialog) {
            auto* preview = dialog.findChild<QPrintPreviewWidget*>();
            preview->updatePreview();
            pages = preview->pageCount();
            return int(QDialog::Accepted);
        });
        QVERIFY(TemplatePrint::preview(path, data, window));
        QCOMPARE(pages, rows);

        // A label page as it prints.
        const auto layout = PrintTemplate::load(path);
        QVERIFY(layout);
        const TemplateRenderer renderer(*layout, data);
        QImage page(880, 440, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        // Paints label page at at scale 4.0 into an 880x440 image.
        renderer.paintPage(painter, at, 4.0);
        painter.end();
        page.save(MasterdataFixture::screenshotFolder() + S("/client-label.png"));

        QFile::remove(path);
        f.prompt->clear();
        // Without the template file, preview returns false and reports the missing file.
        QVERIFY(!TemplatePrint::preview(path, data, window));
        QCOMPARE(f.prompt->texts(), QStringList{S("报表模板文件不存在!")});
    }

    void importsFromTheWindowAndOpensTheTemplate() {
        TFrm_client* window = openWindow();
        QVERIFY(window);
        QTemporaryDir dir;
        const QString path = dir.filePath(S("c.xls"));
        QVERIFY(WriteXlsFixture(path, {{S("head")}, {S("N1"), S("导入客户")}}));
        // Answers the file dialog with the workbook path.
        f.dialogs.append(MasterdataFixture::chooseFile(path));
        window->ImportExcel();
        QCOMPARE(f.prompt->texts(), QStringList{S("客户数据成功导入！")});
        QVERIFY(gridColumn(*window, 2).contains(S("导入客户")));

        QList<QUrl> opened;
        // Replaces how files are opened so the URL is recorded instead; the old opener is restored
        // at the end.
        const auto previous = MasterPrint::SetFileOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        window->OpenImportTemplate();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].toLocalFile().endsWith(S("DB/客户资料模板.xls")));
        // Deleting the template copy makes the second attempt fail with a prompt.
        QFile::remove(opened[0].toLocalFile());
        f.prompt->clear();
        window->OpenImportTemplate();
        QCOMPARE(f.prompt->texts(),
                 QStringList{S("格式文件打开失败！请检查格式文件是否存在或Excel是否安装...")});
        MasterPrint::SetFileOpener(previous);
    }

    // "打印" of the client list and of a client's special prices on a machine
    // without a printer offers the pages as a PDF, as every print command does.
    void printWithoutAPrinterOffersAPdf() {
        // This slot relies on no printer being present.
        QVERIFY(!PagedOutput::hasPrinter());
        QVERIFY(StoreFixture::addClient(f.dm, 10, 0));
        QVERIFY(StoreFixture::addProduct(f.dm, 1, S("1")));
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, Rebate, "
                               "SellPrice, iFlag) VALUES (901, 3, 1, 10, 1, 9, 0)")));
        // Extracts a PDF's text with pdftotext, waiting up to 30 seconds. NFKC turns compatibility
        // forms into plain characters so contains() can match.
        auto pdfText = [](const QString& path) {
            QProcess text;
            text.start(S("pdftotext"), {path, S("-")});
            if (!text.waitForFinished(30000))
                return S("<pdftotext did not finish>");
            return QString::fromUtf8(text.readAllStandardOutput())
                .normalized(QString::NormalizationForm_KC);
        };
        QTemporaryDir dir;
        TFrm_client* window = openWindow();
        QVERIFY(window);
        const QString clients = dir.filePath(S("clients.pdf"));
        f.dialogs.append(MasterdataFixture::chooseFile(clients));
        // Printing without a printer asks for a PDF path through a file dialog.
        window->actPrint->trigger();
        QVERIFY2(pdfText(clients).contains(S("C10")), qPrintable(pdfText(clients)));

        TfrmPrtDef prices;
        prices.ShowClient(S("10"), S("客户10"), 0);
        QCOMPARE(prices.model->rowCount(), 1);
        const QString pricesPdf = dir.filePath(S("prices.pdf"));
        f.dialogs.append(MasterdataFixture::chooseFile(pricesPdf));
        prices.actPrint->trigger();
        QVERIFY2(pdfText(pricesPdf).contains(S("P1")), qPrintable(pdfText(pricesPdf)));
    }

    void specialPricesAreAddedOncePerProduct() {
        for (int id : {1, 2, 3})
            QVERIFY(StoreFixture::addProduct(f.dm, id, S("1")));
        QVERIFY(StoreFixture::addClient(f.dm, 50, 0, S("甲商行")));
        // The existing price of product 2, a discount rule without party kind, a supplier price.
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, Rebate, "
                               "SellPrice, iFlag) VALUES (901, 3, 2, 50, 1, 9, 0)")));
        // Product 3's row has a NULL iFlag and product 1's row has iFlag 1.
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, Rebate, "
                               "SellPrice, iFlag) VALUES (902, 3, 3, 50, 1, 7, NULL)")));
        QVERIFY(f.dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, Rebate, "
                               "SellPrice, iFlag) VALUES (903, 3, 1, 50, 1, 5, 1)")));
        TfrmPrtDef prices;
        prices.ShowClient(S("50"), S("甲商行"), 0);
        // Only row 901 (iFlag 0) is listed; rows 902 and 903 are not.
        QCOMPARE(prices.model->rowCount(), 1);
        QCOMPARE(prices.lblParty->text(), S("客户名称： 甲商行"));

        QStringList notice;
        bool datesRight = false;
        // Checks the default dates (today to January 1 of next year) and selects every product. It
        // prepends a handler so the notice box that AddSelected raises is the next dialog
        // answered, and records its lines. It queues Yes to go on despite the existing price.
        f.dialogs.append([&](QDialog& dialog) {
            auto* selection = qobject_cast<TfrmSelDuct*>(&dialog);
            if (!selection)
                return int(QDialog::Rejected);
            datesRight = selection->dtpStart->date() == QDate::currentDate() &&
                         selection->dtpEnd->date() == QDate(QDate::currentDate().year() + 1, 1, 1);
            selection->show();
            selection->grid->queryModel()->fetchAll();
            selection->grid->selectAll();
            f.dialogs.prepend([&notice](QDialog& box) {
                if (auto* prompt = qobject_cast<TfrmSalePrompt*>(&box))
                    notice = prompt->infoLines();
                return int(QDialog::Accepted);
            });
            f.prompt->queue(PromptAnswer::Yes);
            selection->AddSelected();
            selection->grab().save(MasterdataFixture::screenshotFolder() +
                                   S("/select-products.png"));
            return int(QDialog::Accepted);
        });
        prices.SelectProducts();
        QVERIFY(datesRight);
        // The notice names P2, which already has row 901.
        QVERIFY(notice.contains(S("客户[甲商行] 针对 商品[P2]已有折扣设置了!")));
        QCOMPARE(f.prompt->texts(), QStringList{S("已有折扣设置的信息提示，是否继续！")});
        DataQuery rows(f.dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(
            rows,
            S("SELECT ProductID, SDate, EDate, Rebate, SellPrice FROM tabRebate "
              "WHERE ClientID = 50 AND iFlag = 0 AND RType = 3 ORDER BY ProductID"),
            {}, 1));
        QList<int> products;
        // Product 2 keeps its old row. Products 1 and 3 get new rows with the chosen dates, rebate
        // 1 and price 12.5, since rows 902 and 903 did not count as existing prices.
        for (; !rows.eof(); rows.next()) {
            products << rows.integer(0);
            if (rows.integer(0) == 2)
                continue;
            QCOMPARE(rows.date(1), QDate::currentDate());
            QCOMPARE(rows.date(2), QDate(QDate::currentDate().year() + 1, 1, 1));
            QCOMPARE(rows.number(3), 1.0);
            QCOMPARE(rows.money(4), *Money::parse(S("12.5")));
        }
        QCOMPARE(products, (QList<int>{1, 2, 3}));
        QCOMPARE(prices.model->rowCount(), 3);

        // A price typed into its cell and the window closed at once is kept.
        prices.show();
        // A value typed into an open cell editor is saved when the window closes, without leaving
        // the cell first.
        const QModelIndex cell = prices.model->index(0, TfrmPrtDef::ColPrice);
        prices.grid->setCurrentIndex(cell);
        prices.grid->edit(cell);
        auto* editor = prices.grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(S("8.75"));
        prices.grab().save(MasterdataFixture::screenshotFolder() + S("/special-prices.png"));
        const QString id = prices.model->item(0, TfrmPrtDef::ColId)->text();
        prices.close();
        QCOMPARE(StoreFixture::scalar(f.dm, S("SELECT SellPrice FROM tabRebate WHERE ID = ?"),
                                      {id.toLongLong()})
                     .toDouble(),
                 8.75);

        // Delete: Cancel keeps, OK deletes the selected rows.
        prices.ShowClient(S("50"), S("甲商行"), 0);
        prices.grid->selectAll();
        f.prompt->clear();
        // Cancel keeps all three rows.
        f.prompt->queue(PromptAnswer::Cancel);
        prices.DeleteRows();
        QCOMPARE(prices.model->rowCount(), 3);
        f.prompt->queue(PromptAnswer::Ok);
        prices.grid->selectAll();
        prices.DeleteRows();
        QCOMPARE(prices.model->rowCount(), 0);
        // Rows 902 and 903, never listed, are the two left.
        QCOMPARE(StoreFixture::count(f.dm, S("SELECT COUNT(*) FROM tabRebate")), 2);
    }
};

SALES_DB_TEST_MAIN(TestClientWindow)
#include "tst_clientwindow.moc"
