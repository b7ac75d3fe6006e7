// The payables and receivables ledgers on both backends: openings, running
// balances, reversed documents, footers, colours, export, PDF, drill-down
// into real document windows and the start state.

#include "LedgerCase.h"
#include "LedgerDocuments.h"

#include "core/platform/PublicDBUnit.h"
#include "core/shell/WindowRegistry.h"
#include "core/widgets/GridExporter.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "reports/SldPaySub.h"
#include "reports/SldRecSub.h"
#include "support/DialogScript.h"
#include "support/PreviewPdf.h"
#include "support/TestMain.h"
#include "support/TestRows.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>

using namespace ReportFixture;

class TestPartyLedgers : public LedgerCase {
    Q_OBJECT

    const QDate March1{2024, 3, 1};
    const QDate March31{2024, 3, 31};

    // Supplier 11: 1000 bought and 300 paid before March (a reversed 999
    // too); in March a payment of 200 and a purchase of 500 on one day, a
    // reversed purchase; supplier 12 buys 400 in March; April is outside.
    void purchases() {
        // Supplier 11's opening as of 1 March: 1000 bought, the reversed 999 (flag 1) left out,
        // less the 250 the February payment gave to bills rather than its 300, which gives 750.
        QVERIFY(purchase(dm, 1, S("JH-1"), S("2024-02-10"), 11, "1000", 1));
        QVERIFY(purchase(dm, 2, S("JH-R1"), S("2024-02-11"), 11, "999", 2, 1));
        QVERIFY(payment(dm, 1, S("FK-1"), S("2024-02-20"), 11, "300", "250", 3));
        QVERIFY(purchase(dm, 3, S("JH-2"), S("2024-03-05"), 11, "500", 10));
        // Same day as JH-2. The payment is passed 9 and the purchase 10 in the same argument
        // position, which puts FK-2 first. Only its 100 given to bills shows as credit.
        QVERIFY(payment(dm, 2, S("FK-2"), S("2024-03-05"), 11, "200", "100", 9));
        QVERIFY(purchase(dm, 4, S("JH-R2"), S("2024-03-06"), 11, "777", 11, 1));
        // Supplier 12's only March entry, passed an extra 4. It shows only when every supplier is
        // chosen, raising the last balance from 1150 to 1550.
        QVERIFY(purchase(dm, 5, S("JH-3"), S("2024-03-31"), 12, "400", 12, 0, 4));
        // 1 April lies past the range, so it appears in no row and not in the opening.
        QVERIFY(purchase(dm, 6, S("JH-4"), S("2024-04-01"), 11, "50", 13));
    }
    // Client 21: 800 sold and 300 received (350 in all) before March, a
    // reversed sale; in March a sales bill, a cash sale, a reversed sale, a
    // receipt and an offset.
    void sales() {
        // Client 21's opening: 800 sold, with XS-R0 (passed 1 in the last position) left out, less
        // the 300 that the 350 receipt gave to bills, which gives 500.
        QVERIFY(sale(dm, 1, S("XS-0"), S("2024-02-01"), 21, "800", 1));
        QVERIFY(sale(dm, 2, S("XS-R0"), S("2024-02-02"), 21, "500", 2, 0, 1));
        QVERIFY(receipt(dm, 1, S("SK-0"), S("2024-02-15"), 21, "350", "300", 3));
        QVERIFY(sale(dm, 3, S("XS-1"), S("2024-03-03"), 21, "600", 10));
        // The cash sale is listed twice: as a debit of 100, then as a receipt row crediting 100
        // right after it.
        QVERIFY(sale(dm, 4, S("LS-1"), S("2024-03-04"), 21, "100", 11, 1));
        QVERIFY(sale(dm, 5, S("XS-R1"), S("2024-03-05"), 21, "999", 12, 0, 1));
        QVERIFY(receipt(dm, 2, S("SK-1"), S("2024-03-10"), 21, "250", "200", 13));
        // Passed 1 in the last position, this receipt shows as 冲应收 and credits its 50.
        QVERIFY(receipt(dm, 3, S("CY-1"), S("2024-03-12"), 21, "50", "50", 14, 1));
        // Client 22's only March entry, so it appears in the all-client and two-client ledgers.
        QVERIFY(sale(dm, 6, S("XS-2"), S("2024-03-31"), 22, "70", 15));
    }

private slots:
    void payablesOfOneSupplierOverMarch() {
        purchases();
        TfrmSldPaySub ledger;
        ledger.ShowParty({11}, {S("北方供应")}, March1, March31);
        QCOMPARE(ledger.rowCount(), 3);
        QCOMPARE(ledger.panel()->line(0), S("所选供应商：北方供应"));
        QCOMPARE(ledger.panel()->line(1), S("所选时间范围：从 [2024-03-01] 到 [2024-03-31]"));
        // Opening = purchases − what payments gave to bills before (PayIt;
        // the reversed one left out).
        QCOMPARE(ledger.cellText(0, "Summary"), S("『期初金额』"));
        QCOMPARE(ledger.cellText(0, "ClientName"), S("北方供应"));
        QCOMPARE(ledger.cellText(0, "RowDate"), S("2024-03-01"));
        QCOMPARE(figure(ledger, 0, "DebitAmount"), Money::fromInt(750));
        // Same day: by WholeNo, the payment first.
        QCOMPARE(ledger.cellText(1, "BillNo"), S("FK-2"));
        QCOMPARE(ledger.cellText(1, "Summary"), S("付款"));
        QCOMPARE(ledger.cellText(1, "RowDate"), S("2024-03-05"));
        QCOMPARE(figure(ledger, 1, "CreditAmount"), Money::fromInt(100));
        QVERIFY(isNull(ledger, 1, "DebitAmount"));
        QCOMPARE(ledger.cellText(2, "Summary"), S("采购进货"));
        QCOMPARE(ledger.cellText(2, "ClientNo"), S("S11"));
        // Last balance = opening + purchases − payments.
        QCOMPARE(figure(ledger, 2, "Balance"), Money::fromInt(1150));
        QCOMPARE(footer(ledger, "RowDate"), S("合计: 3 项"));
        // The debit footer includes the opening: 750 + 500 = 1250. The balance column gets no
        // footer sum.
        QCOMPARE(footer(ledger, "DebitAmount"), S("￥1,250.00"));
        QCOMPARE(footer(ledger, "CreditAmount"), S("￥100.00"));
        QVERIFY(footer(ledger, "Balance").isEmpty());
        // The payment row is drawn red and the purchase row is not; a positive balance stays
        // uncoloured.
        QVERIFY(red(ledger, 1, "Summary"));
        QVERIFY(!red(ledger, 2, "Summary"));
        QVERIFY(!red(ledger, 1, "Balance"));

        // Every supplier: 12's purchase of any tabComeIn kind joins.
        ledger.ShowParty(QList<qint64>{}, {}, March1, March31);
        QCOMPARE(ledger.panel()->line(0), S("所选供应商：(全部供应商)"));
        // With no supplier chosen, the opening row is labelled 全部供应商. The fourth row's balance is
        // 1150 + 400 = 1550.
        QCOMPARE(ledger.cellText(0, "ClientName"), S("全部供应商"));
        QCOMPARE(ledger.rowCount(), 4);
        QCOMPARE(figure(ledger, 3, "Balance"), Money::fromInt(1550));
    }

    void overpaidOpeningShowsAsPaymentInRed() {
        // A 900 payment fully given to bills, with no purchases, leaves a negative opening. So it
        // lands in the credit column as 900, and the name and balance cells turn red.
        QVERIFY(payment(dm, 5, S("FK-9"), S("2024-02-01"), 12, "900", "900", 1));
        TfrmSldPaySub ledger;
        ledger.ShowParty({12}, {ReportFixture::OddName}, March1, March31);
        QCOMPARE(ledger.rowCount(), 1);
        QVERIFY(isNull(ledger, 0, "DebitAmount"));
        QCOMPARE(figure(ledger, 0, "CreditAmount"), Money::fromInt(900));
        QVERIFY(red(ledger, 0, "ClientName"));
        QVERIFY(red(ledger, 0, "Balance"));
        // Names with quotes, "--", "%" and "\" show verbatim.
        QCOMPARE(ledger.cellText(0, "ClientName"), ReportFixture::OddName);
        QCOMPARE(ledger.panel()->line(0), S("所选供应商：") + ReportFixture::OddName);
        QCOMPARE(footer(ledger, "CreditAmount"), S("￥900.00"));
    }

    void payablesExportAndPdf() {
        purchases();
        TfrmSldPaySub ledger;
        ledger.ShowParty({11}, {S("北方供应")}, March1, March31);
        QTemporaryDir folder;
        const QString path = folder.filePath(S("out.xlsx"));
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        ledger.tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        QCOMPARE(QFileInfo(offered).fileName(), S("应付明细帐 2024-03-01到2024-03-31.xlsx"));
        const QJsonArray rows = ReadWorkbookRows(path);
        QCOMPARE(rows.size(), 5); // captions, three rows, footer
        QCOMPARE(rows[0].toArray()[0].toString(), S("时间"));
        QCOMPARE(rows[0].toArray().size(), 8);
        QCOMPARE(rows[3].toArray()[4].toString(), S("JH-2"));
        // Row 3 is purchase JH-2: column 4 holds its number, and column 7 holds the balance 750 -
        // 100 + 500 = 1150 as a number.
        QCOMPARE(rows[3].toArray()[7].toDouble(), 1150.0);
        // No '.part' file may be left beside the finished workbook.
        QVERIFY(!QFile::exists(path + S(".part")));

        const QString pdf = folder.filePath(S("ledger.pdf"));
        QVERIFY(ledger.SavePdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(S("北方供应应付明细帐")), qPrintable(text.left(300)));
        QVERIFY(text.contains(S("起始日期:2024-03-01终止日期:2024-03-31")));
        // The title in the Song face at 9 points, not the page's own font.
        QVERIFY2(pdfFonts(pdf).contains(S("NotoSerifCJK")), qPrintable(pdfFonts(pdf)));
        const double title = wordHeight(pdf, S("起始日期"));
        // The height measured for 起始日期 must lie between 7 and 14, a window around the expected 9
        // points.
        QVERIFY2(title > 7 && title < 14, qPrintable(QString::number(title)));
    }

    // What a clerk prints and exports comes out whole: each date and
    // document number of the printed ledger reads back from the PDF as the
    // screen shows it, and the workbook holds the dates as date cells and
    // the amounts, footer sums too, as numbers.
    void printedAndExportedValuesStayWhole_data() {
        QTest::addColumn<bool>("receivables");
        QTest::addColumn<QList<qint64>>("parties");
        QTest::newRow("receivables of every client") << true << QList<qint64>{};
        QTest::newRow("receivables of one client") << true << QList<qint64>{21};
        QTest::newRow("payables of one supplier") << false << QList<qint64>{11};
    }
    void printedAndExportedValuesStayWhole() {
        QFETCH(bool, receivables);
        QFETCH(QList<qint64>, parties);
        purchases();
        sales();
        // A long document number and a six-figure amount are added on 16 March for both client 21
        // and supplier 11. This way every data row's ledger prints them and must keep them whole.
        QVERIFY(sale(dm, 7, S("XS-20240316-0001"), S("2024-03-16"), 21, "123456.78", 16));
        QVERIFY(purchase(dm, 7, S("JH-20240316-0001"), S("2024-03-16"), 11, "123456.78", 16));
        TfrmSldRecSub recLedger;
        TfrmSldPaySub payLedger;
        // Both ledgers run the same checks through the shared PartyLedger base; each data row
        // picks one.
        PartyLedger& ledger = receivables ? static_cast<PartyLedger&>(recLedger)
                                          : static_cast<PartyLedger&>(payLedger);
        ledger.ShowParty(parties, {}, March1, March31);
        // Every row is fetched before printing and exporting, so the row loops below cover the
        // whole ledger.
        ledger.FetchAllRows();
        QVERIFY(ledger.rowCount() > 3);
        QTemporaryDir folder;

        const QString pdf = folder.filePath(S("ledger.pdf"));
        QVERIFY(ledger.SavePdf(pdf));
        const QStringList words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        for (int row = 0; row < ledger.rowCount(); ++row)
            for (const char* field : {"RowDate", "BillNo", "DebitAmount", "Balance"}) {
                // NFKC normalisation turns full-width and compatibility forms into their plain
                // counterparts before searching the PDF words. Empty cells, such as a null debit,
                // are skipped.
                const QString shown =
                    ledger.cellText(row, field).normalized(QString::NormalizationForm_KC);
                if (!shown.isEmpty())
                    QVERIFY2(words.contains(shown),
                             qPrintable(shown + S(" not in ") + words.join(QLatin1Char('|'))));
            }

        const QString path = folder.filePath(S("out.xlsx"));
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        ledger.tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        const QJsonArray rows = ReadWorkbookCells(path);
        // One caption row comes first, so ledger row r sits at workbook row r + 1, and the footer
        // row comes last.
        QCOMPARE(rows.size(), ledger.rowCount() + 2); // captions, rows, footer
        const int date = ledger.columnOf("RowDate");
        const QList<int> amounts{ledger.columnOf("DebitAmount"), ledger.columnOf("CreditAmount"),
                                 ledger.columnOf("Balance")};
        for (int row = 0; row < ledger.rowCount(); ++row) {
            const QJsonArray cells = rows[row + 1].toArray();
            const QJsonObject day = cells[date].toObject();
            // Each date cell must be stored as a date whose number format has a year part, and its
            // value text must equal the screen's yyyy-MM-dd.
            QVERIFY2(day[S("date")].toBool(),
                     qPrintable(S("row %1 ").arg(row) + day[S("format")].toString()));
            QVERIFY(day[S("format")].toString().contains(S("yy")));
            QCOMPARE(day[S("value")].toString(), ledger.cellText(row, "RowDate"));
            for (int column : amounts) {
                const QJsonObject amount = cells[column].toObject();
                // An amount is checked only where the screen shows one; a null debit or credit
                // exports as no number.
                if (!ledger.cellText(row, ledger.layoutOf().columns[column].field).isEmpty())
                    QVERIFY2(amount[S("number")].toBool(),
                             qPrintable(S("row %1 column %2").arg(row).arg(column)));
            }
        }
        const QJsonArray footers = rows.last().toArray();
        // Only debit and credit have footer sums; the balance footer is empty, so mid(0, 2) drops
        // it. Each sum, formatted back as money, must equal the footer shown.
        for (int column : amounts.mid(0, 2)) {
            const QJsonObject sum = footers[column].toObject();
            QVERIFY2(sum[S("number")].toBool(), qPrintable(sum[S("value")].toString()));
            QCOMPARE(
                DisplayFormat::format(MoneyFormat, Money::fromDouble(sum[S("value")].toDouble())),
                footer(ledger, ledger.layoutOf().columns[column].field));
        }
    }

    void unwritableExportSaysWhyAndLeavesNoFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing folder") << S("/nonexistent-folder/x.xlsx") << S("不存在");
        // Ninety 长 characters take 270 bytes in UTF-8, past the 255-byte name limit, so this row
        // fails on length. The first row fails on its missing folder.
        QTest::newRow("name too long") << S("长").repeated(90) + S(".xlsx") << S("文件名过长");
    }
    void unwritableExportSaysWhyAndLeavesNoFile() {
        QFETCH(QString, file);
        QFETCH(QString, why);
        purchases();
        TfrmSldPaySub ledger;
        ledger.ShowParty({11}, {S("北方供应")}, March1, March31);
        QTemporaryDir folder;
        const QString path = file.startsWith(QLatin1Char('/')) ? file : folder.filePath(file);
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        // saveAsNamed returns the written path, or an empty string on failure.
        const QString written =
            GridExporter::saveAsNamed(*ledger.grid(), ledger.ExportName(), ledger.windowTitle());
        ModalRunner::setInterceptor({});
        QVERIFY(written.isEmpty());
        // Why, in the clerk's words, not the workbook writer's English.
        QVERIFY2(prompt->lastText().startsWith(S("导出失败！")) &&
                     prompt->lastText().contains(why) &&
                     !prompt->lastText().contains(S("error"), Qt::CaseInsensitive),
                 qPrintable(prompt->lastText()));
        // Neither the workbook nor its '.part' file may remain after the failure.
        QVERIFY(!QFile::exists(path) && !QFile::exists(path + S(".part")));
    }

    void longChosenNamesProposeAFileNameThatCanBeWritten() {
        sales();
        TfrmSldRecSub ledger;
        QStringList names;
        // Sixty joined names would make a proposed file name far longer than 255 bytes, so the
        // proposal must be cut to fit.
        for (int i = 0; i < 60; ++i)
            names << S("华联超市") + QString::number(i);
        ledger.ShowParty({21}, names, March1, March31);
        QString offered;
        // The proposed file as it stands.
        ModalRunner::setInterceptor([&offered](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            offered = files ? files->selectedFiles().value(0) : QString();
            return int(QDialog::Accepted);
        });
        ledger.tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        const QString name = QFileInfo(offered).fileName();
        // Even with 5 more bytes (the length of '.part'), the name fits in 255 bytes. It keeps the
        // leading names in order and the .xlsx suffix.
        QVERIFY2(name.toUtf8().size() + 5 <= 255, qPrintable(name));
        QVERIFY2(name.startsWith(S("华联超市0,华联超市1,")) && name.endsWith(S(".xlsx")),
                 qPrintable(name));
        // The accepted proposal is really written, and on failure the last prompt text explains
        // why. The file is removed afterwards because no temporary folder will clean it up.
        QVERIFY2(QFile::exists(offered), qPrintable(prompt->lastText()));
        QFile::remove(offered);
    }

    // Eight chosen clients printed through the preview: the page header
    // (their names and the ledger's) wraps within the page and reads whole
    // from the first client to the last, and the opening row's list of
    // names wraps in its cell instead of shrinking the whole grid.
    void receivablesOfEightClientsPrintReadably() {
        sales();
        const QStringList more{S("北方五金贸易有限公司"),   S("西部建材批发有限公司"),
                               S("东海电子科技有限公司"),   S("中原机械制造有限公司"),
                               S("江南纺织进出口有限公司"), S("岭南食品配送有限公司")};
        // Clients 23 to 28 are added with long company names, making eight chosen clients. The
        // sale to client 28, the last of them, puts a document row into the print.
        QList<qint64> ids{21, 22};
        for (int i = 0; i < more.size(); ++i) {
            ids << 23 + i;
            QVERIFY(run(dm,
                        S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                          "classID) VALUES (?, ?, ?, 0, 0, 0)"),
                        {23 + i, S("C%1").arg(23 + i), more[i]}));
        }
        QVERIFY(sale(dm, 7, S("XS-20240320-0001"), S("2024-03-20"), 28, "456.78", 16));
        const QStringList names = QStringList{S("华东商贸"), S("南方零售")} + more;
        TfrmSldRecSub ledger;
        ledger.ShowParty(ids, names, March1, March31);
        // The opening row's client cell holds all eight names joined by commas.
        QCOMPARE(ledger.cellText(0, "ClientName"), names.join(QLatin1Char(',')));
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("ledger.pdf"));
        PreviewPdf::Capture capture;
        // The preview's printing is redirected into the PDF, and capture counts its pages;
        // everything must fit on 1.
        ModalRunner::setInterceptor(PreviewPdf::printInto(pdf, capture));
        ledger.tbPreviewClick();
        ModalRunner::setInterceptor({});
        QCOMPARE(capture.pages, 1);
        const QString text = PreviewPdf::text(pdf);
        // The text starts with the first name, and the last name runs straight into 应收明细帐, so the
        // wrapped header lost none of the names.
        QVERIFY2(text.startsWith(names.first() + QLatin1Char(',')), qPrintable(text));
        QVERIFY2(text.contains(names.last() + S("应收明细帐")), qPrintable(text));
        QVERIFY2(text.contains(S("XS-20240320-0001")), qPrintable(text));
        // The grid's values in a readable size (a grid shrunk to fit the
        // names whole printed them about 4 points high).
        const double value = wordHeight(pdf, S("XS-20240320-0001"));
        QVERIFY2(value > 8, qPrintable(S("%1 pt").arg(value)));
    }

    void failingStatementLeavesTheLedgerEmpty() {
        purchases();
        TfrmSldPaySub ledger;
        // The payment table is renamed away so the ledger's statement fails. It is renamed back
        // before any check, so a failed assertion cannot leave it missing for later tests.
        QVERIFY(dm.ExecSql(S("ALTER TABLE tabPay RENAME TO tabPayAway")));
        ledger.ShowParty({11}, {S("北方供应")}, March1, March31);
        QVERIFY(dm.ExecSql(S("ALTER TABLE tabPayAway RENAME TO tabPay")));
        QCOMPARE(ledger.rowCount(), 0);
        QFile log(TdmPublic::errorLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The failing statement lands in the error log after 'F: ', and no prompt is shown to the
        // clerk.
        QVERIFY(QString::fromUtf8(log.readAll()).contains(S("F: SELECT RowDate")));
        QVERIFY(prompt->texts().isEmpty());
    }

    void payablesDrillDown() {
        purchases();
        // Registering TfrmPayWin lets a payment row open its own window.
        WindowRegistry::add<TfrmPayWin>();
        auto* ledger = openLedger<TfrmSldPaySub>("ntPaySubClick", {S("402"), S("403")});
        QVERIFY(ledger);
        QCOMPARE(ledger->windowTitle(), S("应付明细账"));
        // One row alone opens nothing.
        ledger->ShowParty({11}, {S("北方供应")}, QDate(2025, 1, 1), QDate(2025, 1, 31));
        ledger->grid()->setCurrentIndex(ledger->model()->index(0, 1));
        ledger->tbLocateClick();
        QVERIFY(!main->remembered("TfrmComeInBill"));

        ledger->ShowParty({11}, {S("北方供应")}, March1, March31);
        QVERIFY(focus(*ledger, "BillNo", S("JH-2")));
        ledger->tbLocateClick();
        QWidget* bill = main->remembered("TfrmComeInBill");
        QVERIFY(bill);
        // A payment opens in the payment window.
        QVERIFY(focus(*ledger, "BillNo", S("FK-2")));
        ledger->tbLocateClick();
        auto* pay = qobject_cast<TfrmPayWin*>(main->remembered("TfrmPayWin"));
        QVERIFY(pay);
        QCOMPARE(pay->edtNo->text(), S("FK-2"));
        QVERIFY(prompt->texts().isEmpty());

        // Keeping 403 but dropping 402 from the rights the ledger opened with makes the purchase
        // drill-down refuse, with an information prompt titled 系统提示.
        main->PowerList = {S("403")};
        QVERIFY(focus(*ledger, "BillNo", S("JH-2")));
        ledger->tbLocateClick();
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
        QCOMPARE(prompt->requests().last().icon, PromptIcon::Information);
        QCOMPARE(prompt->requests().last().title, S("系统提示"));
        TestRows::screenshot(*ledger, S("payables_ledger"));
    }

    void receivablesStartWithOneOpeningRowOfZero() {
        sales();
        auto* ledger = openLedger<TfrmSldRecSub>("ntRecSubClick", {});
        QVERIFY(ledger);
        QCOMPARE(ledger->rowCount(), 0);
        // Opening from the menu queries nothing. LoadLedger then builds one opening row for no
        // chosen client, dated the first of the current month, whose debit and credit add to zero.
        ledger->LoadLedger();
        QCOMPARE(ledger->rowCount(), 1);
        QCOMPARE(figure(*ledger, 0, "DebitAmount") + figure(*ledger, 0, "CreditAmount"), Money());
        QVERIFY(ledger->cellText(0, "ClientName").isEmpty());
        QCOMPARE(ledger->cellText(0, "RowDate"),
                 QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1)
                     .toString(S("yyyy-MM-dd")));
    }

    void receivablesOfOneClientOverMarch() {
        sales();
        TfrmSldRecSub ledger;
        ledger.ShowParty(S("21"), S("华东商贸"), S("2024-03-01"), S("2024-03-31"));
        QStringList summaries;
        for (int row = 0; row < ledger.rowCount(); ++row)
            summaries << ledger.cellText(row, "Summary");
        // The reversed sales are neither listed nor in the opening; a
        // receipt counts what it gave to bills (ReceiveIt), the cash sale is
        // received when made.
        QCOMPARE(summaries, (QStringList{S("『期初金额』"), S("销售开单"), S("销售开单"), S("收款"),
                                         S("收款"), S("冲应收")}));
        QCOMPARE(figure(ledger, 0, "DebitAmount"), Money::fromInt(500));
        QCOMPARE(ledger.cellText(3, "BillNo"), S("LS-1"));
        QCOMPARE(figure(ledger, 3, "CreditAmount"), Money::fromInt(100));
        QCOMPARE(figure(ledger, 4, "CreditAmount"), Money::fromInt(200));
        QCOMPARE(figure(ledger, 5, "CreditAmount"), Money::fromInt(50));
        // The balance after the offset is 500 + 600 + 100 - 100 - 200 - 50 = 850.
        QCOMPARE(figure(ledger, 5, "Balance"), Money::fromInt(850));
        // Debits are 500 + 600 + 100 = 1200, and credits are 100 + 200 + 50 = 350.
        QCOMPARE(footer(ledger, "DebitAmount"), S("￥1,200.00"));
        QCOMPARE(footer(ledger, "CreditAmount"), S("￥350.00"));
        // The export name carries the client name and the range, while the page header ends in a
        // space and has no range.
        QCOMPARE(ledger.ExportName(), S("华东商贸应收明细帐 2024-03-01到2024-03-31"));
        QCOMPARE(ledger.PageHeader(), S("华东商贸应收明细帐 "));
    }

    void receivablesDrillDown_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("opens");
        QTest::newRow("sales bill") << S("XS-1") << S("TfrmSaleBill");
        QTest::newRow("cash sale") << S("LS-1") << S("TfrmCurSaleBill");
        // The receipt row shares the number LS-1 and still opens the cash sale window; the offset
        // CY-1 opens nothing.
        QTest::newRow("cash sale's receipt row") << S("LS-1 收款") << S("TfrmCurSaleBill");
        QTest::newRow("offset opens nothing") << S("CY-1") << QString();
    }
    void receivablesDrillDown() {
        QFETCH(QString, number);
        QFETCH(QString, opens);
        sales();
        auto* ledger = openLedger<TfrmSldRecSub>("ntRecSubClick", {S("406"), S("407")});
        ledger->ShowParty({21}, {S("华东商贸")}, March1, March31);
        const QStringList words = number.split(QLatin1Char(' '));
        QVERIFY(focus(*ledger, "BillNo", words[0]));
        if (words.size() > 1) {
            // The row after the sale's own: what it was paid when made.
            const int row = ledger->grid()->currentIndex().row() + 1;
            ledger->grid()->setCurrentIndex(ledger->model()->index(row, 1));
            QCOMPARE(ledger->cellText(row, "Summary"), words[1]);
        }
        ledger->tbLocateClick();
        // Exactly the expected window is remembered, or none, and no prompt appears either way.
        for (const char* window : {"TfrmSaleBill", "TfrmCurSaleBill"})
            QCOMPARE(main->remembered(window) != nullptr, opens == QString::fromLatin1(window));
        QVERIFY(prompt->texts().isEmpty());
        if (!opens.isEmpty())
            TestRows::screenshot(*main, S("receivables_opens_") + opens);
    }

    void receiptsOpenTheReceiptWindow() {
        sales();
        // TfrmReceive is registered only for this check and removed again before the rights list
        // is cleared.
        WindowRegistry::add<TfrmReceive>();
        auto* ledger = openLedger<TfrmSldRecSub>("ntRecSubClick", {S("407")});
        ledger->ShowParty({21}, {S("华东商贸")}, March1, March31);
        QVERIFY(focus(*ledger, "BillNo", S("SK-1")));
        ledger->tbLocateClick();
        auto* receipt = qobject_cast<TfrmReceive*>(main->remembered("TfrmReceive"));
        QVERIFY(receipt);
        QCOMPARE(receipt->document().header.RecNo, S("SK-1"));
        WindowRegistry::remove(S("TfrmReceive"));
        // With an empty rights list, the sales bill drill-down is refused and nothing is
        // remembered.
        main->PowerList = {};
        QVERIFY(focus(*ledger, "BillNo", S("XS-1")));
        ledger->tbLocateClick();
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));
        QVERIFY(!main->remembered("TfrmSaleBill"));
    }

    void aThousandChosenSuppliersWork() {
        purchases();
        QList<qint64> ids;
        // 999 ids without entries plus supplier 11 must give exactly what choosing 11 alone gives:
        // 3 rows ending at 1150.
        for (int i = 0; i < 999; ++i)
            ids << 5000 + i;
        ids << 11;
        TfrmSldPaySub ledger;
        ledger.ShowParty(ids, {S("北方供应")}, March1, March31);
        QCOMPARE(ledger.rowCount(), 3);
        QCOMPARE(figure(ledger, 2, "Balance"), Money::fromInt(1150));
    }

    // Thousands of chosen clients are read in one pass from a list written
    // once, not bound item by item; one long list after another each shows
    // its own clients.
    void manyChosenClientsReadAsAFewDo_data() {
        QTest::addColumn<QList<qint64>>("chosen");
        QTest::addColumn<QList<qint64>>("few");
        QList<qint64> with21;
        QList<qint64> without;
        // 17,000 ids starting at 5000 or at 5001; neither range reaches clients 21 and 22. with21
        // then appends 21, and the expected ledger for the other row is built from -1 alone.
        for (qint64 id = 5000; id < 5000 + 17000; ++id) {
            with21 << id;
            without << id + 1;
        }
        with21 << 21;
        QTest::newRow("17,001 with client 21") << with21 << QList<qint64>{21};
        QTest::newRow("17,000 with neither") << without << QList<qint64>{-1};
        QTest::newRow("201 with both")
            << (QList<qint64>(200, 9999) << 21 << 22) << QList<qint64>{21, 22};
    }
    void manyChosenClientsReadAsAFewDo() {
        QFETCH(QList<qint64>, chosen);
        QFETCH(QList<qint64>, few);
        sales();
        TfrmSldRecSub expected;
        expected.ShowParty(few, {S("华联")}, March1, March31);
        // Two rounds, each in a fresh ledger, so the second long list must show its own clients
        // and nothing left over from the first.
        for (int round = 0; round < 2; ++round) {
            TfrmSldRecSub ledger;
            ledger.ShowParty(chosen, {S("华联")}, March1, March31);
            // Fewer than 40 bound values for up to 17,001 ids shows that the ids are not bound one
            // by one.
            QVERIFY(ledger.model()->boundValues().size() < 40);
            QCOMPARE(ledger.rowCount(), expected.rowCount());
            for (int row = 0; row < expected.rowCount(); ++row)
                for (const char* field : {"BillNo", "DebitAmount", "CreditAmount", "Balance"})
                    QCOMPARE(ledger.cellText(row, field), expected.cellText(row, field));
            QCOMPARE(footer(ledger, "DebitAmount"), footer(expected, "DebitAmount"));
        }
    }

    // Every client's ledger comes a few rows at a time, each page read only
    // up to its own last day: page after page it lists what the ledger of
    // the same clients named one by one lists, balances and footers alike,
    // across receipts between sales, a cash sale's two rows and reversed
    // sales that list nothing.
    void everyClientPageByPageListsTheWholeLedger_data() {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QDate>("from");
        // From 2 February, XS-0 falls into the opening and XS-R0 into the listed span. From 1900,
        // everything is listed.
        QTest::newRow("one row a page, opening before") << 1 << QDate(2024, 2, 2);
        QTest::newRow("two rows a page, all time") << 2 << QDate(1900, 1, 1);
        QTest::newRow("three rows a page, from March") << 3 << March1;
    }
    void everyClientPageByPageListsTheWholeLedger() {
        QFETCH(int, pageSize);
        QFETCH(QDate, from);
        sales();
        TfrmSldRecSub expected;
        // The reference ledger names clients 21 and 22 and reads all its rows at once.
        expected.ShowParty({21, 22}, {S("华联")}, from, March31);
        expected.FetchAllRows();
        TfrmSldRecSub ledger;
        // The page size is set before ShowParty so the ledger reads a few rows at a time, and
        // fetchAll pulls the remaining pages.
        ledger.model()->setPageSize(pageSize);
        ledger.ShowParty(QList<qint64>{}, {}, from, March31);
        QVERIFY(ledger.model()->fetchAll());
        QCOMPARE(ledger.rowCount(), expected.rowCount());
        // More than two pages' worth of rows means at least three reads, so page boundaries are
        // crossed more than once.
        QVERIFY(ledger.rowCount() > 2 * pageSize);
        for (int row = 0; row < expected.rowCount(); ++row)
            for (const char* field :
                 {"RowDate", "Summary", "BillNo", "DebitAmount", "CreditAmount", "Balance"})
                QCOMPARE(ledger.cellText(row, field), expected.cellText(row, field));
        for (const char* field : {"RowDate", "DebitAmount", "CreditAmount"})
            QCOMPARE(footer(ledger, field), footer(expected, field));
    }

    void columnMenuHidesAndShows() {
        purchases();
        TfrmSldPaySub ledger;
        ledger.ShowParty({11}, {S("北方供应")}, March1, March31);
        const QList<QAction*> items = ledger.columnMenu()->actions();
        QStringList texts;
        for (QAction* item : items)
            texts << item->text();
        QCOMPARE(texts, (QStringList{S("时间"), S("供应商编号"), S("供应商名称"), S("摘要"),
                                     S("单据号"), S("应付款"), S("付款"), S("期末结余")}));
        // Item 1 is the 供应商编号 column. Hidden through the menu, it stays hidden after LoadLedger
        // reloads, and the second trigger shows it again.
        items[1]->trigger();
        QVERIFY(ledger.grid()->isColumnHidden(1));
        ledger.LoadLedger();
        QVERIFY(ledger.grid()->isColumnHidden(1));
        items[1]->trigger();
        QVERIFY(!ledger.grid()->isColumnHidden(1));
    }

    // Goods receipts and a stock document saved through their document
    // class: the opening, rows and balances read what they stored, a
    // reversed receipt counts nowhere, and the drill-down opens the receipt.
    void payablesReadSavedDocuments() {
        using namespace LedgerDocuments;
        const auto february = stockBill(dm, ComeInBillKind(), QDate(2024, 2, 10), S("11"), S("1"),
                                        {stockLine(31, 10, "5")});
        QVERIFY(february);
        QVERIFY(payment(dm, 1, S("FK-1"), S("2024-02-20"), 11, "20", "20", 900001));
        const auto march = stockBill(dm, ComeInBillKind(), QDate(2024, 3, 5), S("11"), S("1"),
                                     {stockLine(31, 20, "5"), stockLine(32, 4, "2.5")});
        QVERIFY(march);
        const auto reversed = stockBill(dm, ComeInBillKind(), QDate(2024, 3, 6), S("11"), S("1"),
                                        {stockLine(31, 7, "5")});
        QVERIFY(reversed);
        // The receipt journal reverses this receipt the next day, so it must appear neither in the
        // rows nor in the opening.
        QVERIFY(reverse(dm, ReceiptJournal, reversed->number, QDate(2024, 3, 7)));
        const auto other = stockBill(dm, ComeInBillKind(), QDate(2024, 3, 8), S("12"), S("1"),
                                     {stockLine(33, 2, "3")});
        QVERIFY(other);
        // A goods-in of the default supplier is a tabComeIn document too.
        const auto goodsIn = stockBill(dm, InStoreBillKind(), QDate(2024, 3, 9), S("1"), S("1"),
                                       {stockLine(33, 3, "4")});
        QVERIFY(goodsIn);
        // 110 = 20 × 5 + 4 × 2.5 from the two stock lines.
        QCOMPARE(march->total, Money::fromInt(110));

        auto* ledger = openLedger<TfrmSldPaySub>("ntPaySubClick", {S("402")});
        ledger->ShowParty({11}, {S("北方供应")}, March1, March31);
        QCOMPARE(ledger->rowCount(), 2);
        // The opening is February's total less the 20 that FK-1 gave to bills.
        const Money opening = february->total - Money::fromInt(20);
        QCOMPARE(figure(*ledger, 0, "DebitAmount"), opening);
        QCOMPARE(ledger->cellText(1, "BillNo"), march->number);
        QCOMPARE(ledger->cellText(1, "RowDate"), S("2024-03-05"));
        QCOMPARE(figure(*ledger, 1, "DebitAmount"), march->total);
        QCOMPARE(figure(*ledger, 1, "Balance"), opening + march->total);

        ledger->ShowParty(QList<qint64>{}, {}, March1, March31);
        QStringList numbers;
        for (int row = 1; row < ledger->rowCount(); ++row)
            numbers << ledger->cellText(row, "BillNo");
        // Across all suppliers, the three March documents show in date order and the reversed one
        // is absent. The last balance adds all three totals to the opening.
        QCOMPARE(numbers, (QStringList{march->number, other->number, goodsIn->number}));
        QCOMPARE(figure(*ledger, ledger->rowCount() - 1, "Balance"),
                 opening + march->total + other->total + goodsIn->total);

        QVERIFY(focus(*ledger, "BillNo", march->number));
        ledger->tbLocateClick();
        QWidget* bill = main->remembered("TfrmComeInBill");
        QVERIFY(bill);
        QCOMPARE(bill->findChild<QLineEdit*>(S("edtNo"))->text(), march->number);
    }

    // Sales bills and a cash sale saved through their windows, one reversed
    // as the sales journal does it: the ledger shows what they stored.
    void receivablesReadSavedSales() {
        using namespace LedgerDocuments;
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 100000000")));
        const auto stock = stockBill(dm, ComeInBillKind(), QDate(2024, 1, 5), S("11"), S("1"),
                                     {stockLine(31, 100, "5")});
        QVERIFY(stock);
        // The sale lines draw on the batch row that this receipt created for product 31.
        const QString batch = rowOf(dm, stock->number, 31);
        auto bills = shown<TfrmSaleBill>();
        auto cash = shown<TfrmCurSaleBill>();
        const auto february =
            sale(*bills, 21, 1, QDate(2024, 2, 3), {LedgerDocuments::saleLine(31, "4", batch)});
        QVERIFY(february);
        QVERIFY(receipt(dm, 1, S("SK-0"), S("2024-02-15"), 21, "15", "10", 900001));
        const auto march =
            sale(*bills, 21, 1, QDate(2024, 3, 3), {LedgerDocuments::saleLine(31, "2", batch)});
        QVERIFY(march);
        const auto counter =
            sale(*cash, 21, 1, QDate(2024, 3, 4), {LedgerDocuments::saleLine(31, "1", batch)});
        QVERIFY(counter);
        const auto reversed =
            sale(*bills, 21, 1, QDate(2024, 3, 5), {LedgerDocuments::saleLine(31, "5", batch)});
        QVERIFY(reversed);
        QVERIFY(reverse(dm, SalesJournal, reversed->number, QDate(2024, 3, 6)));
        // Each saved total must equal the RecNum stored under its SaleNO in tabSales.
        for (const auto& saved : {february, march, counter})
            QCOMPARE(saved->total, TestRows::moneyOf(dm,
                                                     S("SELECT RecNum FROM tabSales WHERE "
                                                       "SaleNO = ?"),
                                                     {saved->number}));
        QVERIFY(march->total > Money());

        auto* ledger = openLedger<TfrmSldRecSub>("ntRecSubClick", {S("406")});
        ledger->ShowParty({21}, {S("华东商贸")}, March1, March31);
        QStringList numbers;
        for (int row = 0; row < ledger->rowCount(); ++row)
            numbers << ledger->cellText(row, "BillNo");
        // The cash sale is received when made: its receipt row follows it.
        QCOMPARE(numbers,
                 (QStringList{QString(), march->number, counter->number, counter->number}));
        // The opening is February's sale less the 10 that SK-0 gave to bills.
        const Money opening = february->total - Money::fromInt(10);
        QCOMPARE(figure(*ledger, 0, "DebitAmount"), opening);
        QCOMPARE(figure(*ledger, 2, "Balance"), opening + march->total + counter->total);
        QCOMPARE(figure(*ledger, 3, "CreditAmount"), counter->total);
        // After the cash sale's receipt row, the balance falls back to the opening plus the March
        // bill.
        QCOMPARE(figure(*ledger, 3, "Balance"), opening + march->total);
        // Four rows: the opening, the March bill and the cash sale's two rows, with the reversed
        // bill absent.
        QCOMPARE(footer(*ledger, "RowDate"), S("合计: 4 项"));

        QVERIFY(focus(*ledger, "BillNo", counter->number));
        ledger->tbLocateClick();
        QWidget* opened = main->remembered("TfrmCurSaleBill");
        QVERIFY(opened);
        QCOMPARE(opened->findChild<QLineEdit*>(S("edtNo"))->text(), counter->number);
    }
};

SALES_DB_TEST_MAIN(TestPartyLedgers)
#include "tst_partyledgers.moc"
