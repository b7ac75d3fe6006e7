// The ageing analysis on both backends: the settings dialog (limits,
// parties, refusals) and the analysis window run from its command, its
// groups, totals, shares, reuse and PDF.

#include "LedgerCase.h"

#include "core/platform/PublicDBUnit.h"
#include "reports/BillAges.h"
#include "reports/ShwBillAnaly.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace ReportFixture;

// Runs the ageing tests on the fixture of the ledger tests, with a fixed cut-off of 2024-03-31
// that every expected figure and date in the grid is reckoned from.
class TestBillAges : public LedgerCase {
    Q_OBJECT

    const QDate Cut{2024, 3, 31};

protected:
    // Receipt and payment detail rows are cleared after the ledger reset, so a test starts with no
    // bill marked as partly received or paid unless it writes that link itself.
    void resetRows() override {
        LedgerCase::resetRows();
        QVERIFY(TestRows::clearTables(dm, {"tabReceiveSub", "tabPaySub"}));
    }

private:
    // Client 21's open sales by due date: 100 due 03-20, 1000 due 03-10
    // (400 of it received on April 5), 50 due 2022-01-01, 30 due after the
    // cut-off; a reversed sale, a settled one and one sold after the cut-off
    // count nowhere. Client 22 owes nothing.
    void openSales() {
        // One sale to client 21: ids, sale date, due date (written to RecDate), amount, reversal
        // flag and settled flag.
        struct Row {
            int id;
            const char* sold;
            const char* due;
            const char* amount;
            int strike;
            int settled;
        };
        // Worked against the cut-off, sale 1 is 11 days overdue and sale 4 not yet due, so
        // together they give 130 in the first column. Sale 2 is 21 days overdue and gives 600.
        // Sale 3 is more than 730 days overdue and gives 50. The total is 780. Sales 5 to 7 are
        // excluded by the reversal flag, the settled flag or a sale date after the cut-off.
        const Row rows[] = {{1, "2024-03-01", "2024-03-20", "100", 0, 0},
                            {2, "2024-02-10", "2024-03-10", "1000", 0, 0},
                            {3, "2021-12-01", "2022-01-01", "50", 0, 0},
                            {4, "2024-03-30", "2024-04-10", "30", 0, 0},
                            {5, "2024-02-10", "2024-03-10", "999", 1, 0},
                            {6, "2024-02-10", "2024-03-10", "888", 0, 1},
                            {7, "2024-04-02", "2024-04-20", "777", 0, 0}};
        // Each sale is written first, then its due date and settled flag are set by a second
        // statement.
        for (const Row& r : rows) {
            QVERIFY(
                sale(dm, r.id, S("XS-%1").arg(r.id), S(r.sold), 21, r.amount, r.id, 0, r.strike));
            QVERIFY(run(dm, S("UPDATE tabSales SET RecDate = ?, FinFlag = ? WHERE SaleID = ?"),
                        {QDate::fromString(S(r.due), Qt::ISODate), r.settled, r.id}));
        }
        // Receipt SK-1 is dated after the cut-off. Its detail rows put 400 against sale 2 and 50
        // against the reversed sale 5, and the expected 600 for sale 2 is that 1000 less the 400.
        QVERIFY(receipt(dm, 1, S("SK-1"), S("2024-04-05"), 21, "400", "400", 20));
        QVERIFY(run(dm,
                    S("INSERT INTO tabReceiveSub (RecID, ReceiveIt, SaleID, WholeNo) VALUES "
                      "(1, ?, 2, 20), (1, ?, 5, 20)"),
                    {amount("400"), amount("50")}));
    }

    // Runs the command with the dialog played: cut-off, the parties by name.
    TfrmBillAnaly* runAnalysis(int view, const QStringList& parties) {
        // The interceptor plays the settings dialog the command opens modally: it sets the
        // cut-off, ticks every listed party whose shown name is in `parties`, and presses OK. The
        // dialog's own result is returned, so a refusal still rejects.
        ModalRunner::setInterceptor([this, parties](QDialog& dialog) {
            auto& settings = static_cast<TfrmBillAge&>(dialog);
            settings.SetCutOff(Cut);
            for (int i = 0; i < settings.chkListBox->count(); ++i)
                if (parties.contains(settings.chkListBox->item(i)->text()))
                    settings.chkListBox->item(i)->setCheckState(Qt::Checked);
            settings.btnEdtYesClick();
            return settings.result();
        });
        // View 0 opens the receivables analysis and view 1 the payables one, as the two analysis
        // tests show.
        main->OpenHandler(S("naPayBillAgesClick"), view);
        // The interceptor is cleared at once, so no later modal dialog is answered by this script.
        ModalRunner::setInterceptor({});
        // Null when the command left no analysis window of that view among the main window's
        // children.
        return qobject_cast<TfrmBillAnaly*>(main->Children().find(S("TfrmBillAnaly"), view));
    }
    // An empty cell reads as an empty string rather than failing.
    static QString cell(const TfrmBillAnaly& analysis, int row, int column) {
        const QTableWidgetItem* item = analysis.grid()->item(row, column);
        return item ? item->text() : QString();
    }
    // Matches the grid's text: width 10, two decimals, padded on the left, so 130 reads "
    // 130.00".
    static QString figure(double value) { return QString::asprintf("%10.2f", value); }

private slots:
    // Mode false is the receivables dialog. Row 0 is the heading row, and each later row's range
    // runs from its own limit back to the previous one's, counted in days before the cut-off.
    void limitsFollowTheCutOffAndKeepTheirOrder() {
        TfrmBillAge dialog;
        dialog.SetMode(false);
        QCOMPARE(dialog.gbLimits->title(), S("应收账龄分组："));
        QCOMPARE(dialog.gbParties->title(), S("选择客户："));
        dialog.SetCutOff(Cut);
        const auto day = [this](int back) { return Cut.addDays(-back).toString(Qt::ISODate); };
        QCOMPARE(dialog.sgAgeDef->item(0, 1)->text(), S("具体时间段"));
        QCOMPARE(dialog.sgAgeDef->item(1, 1)->text(), QString(day(15) + S(" --> ") + day(0)));
        QCOMPARE(dialog.sgAgeDef->item(10, 1)->text(), QString(S("从前 --> ") + day(730)));
        QCOMPARE(dialog.sgAgeDef->item(10, 2)->text(), S("-1"));

        // 40 between 30 and 60 is taken: rows 3 and 4 read from it.
        dialog.sgAgeDef->item(3, 2)->setText(S("40"));
        // Setting row 3's text goes through the dialog's check, and the ranges of both row 3 and
        // row 4 are rebuilt from the new limit.
        QCOMPARE(dialog.limit(3), 40);
        QCOMPARE(dialog.sgAgeDef->item(3, 1)->text(), QString(day(40) + S(" --> ") + day(30)));
        QCOMPARE(dialog.sgAgeDef->item(4, 1)->text(), QString(day(60) + S(" --> ") + day(40)));
        // Out of order or no whole number: the old limit shows again.
        for (const char* bad : {"20", "70", "4.5", ""}) {
            dialog.sgAgeDef->item(3, 2)->setText(S(bad));
            QCOMPARE(dialog.sgAgeDef->item(3, 2)->text(), S("40"));
        }
        // Row 9 takes anything above row 8; row 10 and the ranges are not typed in.
        dialog.sgAgeDef->item(9, 2)->setText(S("5000"));
        QCOMPARE(dialog.limit(9), 5000);
        QVERIFY(!(dialog.sgAgeDef->item(10, 2)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(dialog.sgAgeDef->item(2, 1)->flags() & Qt::ItemIsSelectable));
        // This run's limits only: the account set keeps its own.
        QCOMPARE(TestRows::scalar(dm, S("SELECT NetMsg FROM tabNetMsg WHERE ID = 32")).toString(),
                 S("45"));

        // The key filter lets digits and "." through.
        QLineEdit editor;
        // The dialog works as an event filter on any editor, dropping the letter and the minus
        // sign from "4a-.5".
        editor.installEventFilter(&dialog);
        QTest::keyClicks(&editor, S("4a-.5"));
        QCOMPARE(editor.text(), S("4.5"));
    }

    void partiesAreTickedBeforeOk() {
        TfrmBillAge dialog;
        // Mode true is the payables dialog: it lists suppliers only, so the client's name is
        // absent.
        dialog.SetMode(true);
        QCOMPARE(dialog.gbLimits->title(), S("应付账龄分组："));
        QCOMPARE(dialog.cboxType->itemText(0), S("全部供应商"));
        QStringList names;
        for (int i = 0; i < dialog.chkListBox->count(); ++i)
            names << dialog.chkListBox->item(i)->text();
        QVERIFY(names.contains(OddName)); // verbatim
        QVERIFY(!names.contains(S("华东商贸")));
        // None ticked: the dialog stays.
        dialog.btnEdtYesClick();
        QCOMPARE(dialog.result(), 0);
        dialog.btnAll->click();
        QCOMPARE(dialog.chosenIds().size(), dialog.chkListBox->count());
        dialog.btnClear->click();
        QVERIFY(dialog.chosenIds().isEmpty());
        dialog.chkListBox->item(names.indexOf(OddName))->setCheckState(Qt::Checked);
        dialog.btnEdtYesClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Only the ticked supplier's id and name come back.
        QCOMPARE(dialog.chosenIds(), QList<qint64>{12});
        QCOMPARE(dialog.chosenNames(), QStringList{OddName});
        QVERIFY(prompt->texts().isEmpty());
    }

    void noPartiesToChooseCloses() {
        // A supplier class with no members is written, so choosing it empties the party list.
        QVERIFY(run(dm, S("INSERT INTO tabGramCode (TypeID, RecordID, MyCode) VALUES (1, 77, "
                          "'无人类')")));
        TfrmBillAge dialog;
        dialog.SetMode(true);
        dialog.cboxType->setCurrentIndex(dialog.cboxType->findText(S("无人类")));
        QCOMPARE(dialog.chkListBox->count(), 0);
        dialog.btnEdtYesClick();
        QCOMPARE(prompt->lastText(), S("没有可选的商户!"));
        QCOMPARE(prompt->requests().last().icon, PromptIcon::Error);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The row is deleted again at the end of the test.
        QVERIFY(run(dm, S("DELETE FROM tabGramCode WHERE TypeID = 1 AND RecordID = 77")));
    }

    void receivablesByAge() {
        openSales();
        showMainWindow();
        TfrmBillAnaly* analysis = runAnalysis(0, {S("华东商贸"), S("南方零售")});
        QVERIFY(analysis);
        QCOMPARE(analysis->windowTitle(), S("应收帐款帐龄分析"));
        QCOMPARE(analysis->memo()->toPlainText(), S("应收帐款帐龄分析\n截止日期: 2024-03-31"));
        QTableWidget* grid = analysis->grid();
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), S("客户名称"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), S("未过期"));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), S("1至30天"));
        QCOMPARE(grid->horizontalHeaderItem(3)->text(), S("31至45天"));
        QCOMPARE(grid->horizontalHeaderItem(10)->text(), S("731天以上"));
        QCOMPARE(grid->horizontalHeaderItem(11)->text(), S("合计"));
        // 11 days and a due date after the cut-off: not yet due; 21 days:
        // the first group, less the receipt dated after the cut-off.
        const int client21 = 0;
        QCOMPARE(cell(*analysis, client21, 0), S("华东商贸"));
        // 130, 600 and 50 land in the not-yet-due, first and last age columns, as traced in
        // openSales.
        QCOMPARE(cell(*analysis, client21, 1), figure(130));
        QCOMPARE(cell(*analysis, client21, 2), figure(600));
        QCOMPARE(cell(*analysis, client21, 10), figure(50));
        QCOMPARE(cell(*analysis, client21, 11), figure(780));
        // Client 22 is listed with zeros because it was ticked, even though it owes nothing.
        for (int column = 1; column <= 11; ++column)
            QCOMPARE(cell(*analysis, 1, column), figure(0));
        QCOMPARE(cell(*analysis, 2, 0), S("合计"));
        QCOMPARE(cell(*analysis, 2, 11), figure(780));
        QCOMPARE(cell(*analysis, 3, 0), S("比率%"));
        QCOMPARE(cell(*analysis, 3, 11), QString(figure(100) + S("%")));

        // One party: only its row, and its shares sum to 100.
        analysis->scope()->setCurrentIndex(1);
        QVERIFY(!grid->isRowHidden(0));
        QVERIFY(grid->isRowHidden(1));
        double shares = 0;
        for (int column = 1; column <= 10; ++column)
            shares += cell(*analysis, 3, column).remove(QLatin1Char('%')).toDouble();
        QVERIFY(qAbs(shares - 100) < 0.05);
        TestRows::screenshot(*analysis, S("ageing_receivables"));

        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("ageing.pdf"));
        // Once the PDF is saved, the scope reads index 0 again.
        QVERIFY(analysis->SavePdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(S("应收帐款帐龄分析")));
        QVERIFY(text.contains(S("截止日期:2024-03-31")));
        QCOMPARE(analysis->scope()->currentIndex(), 0);

        // The same kind again: the same window, computed again.
        TfrmBillAnaly* again = runAnalysis(0, {S("南方零售")});
        QCOMPARE(again, analysis);
        QCOMPARE(analysis->grid()->rowCount(), 3);
        QCOMPARE(cell(*analysis, 0, 0), S("南方零售"));
        // Nothing open at all: zero totals and shares of 0.00.
        for (int column = 1; column <= 11; ++column) {
            QCOMPARE(cell(*analysis, 1, column), figure(0));
            QCOMPARE(cell(*analysis, 2, column), QString(figure(0) + S("%")));
        }
    }

    void payablesByAge() {
        // Purchase 1 of 500 from supplier 12 stays open. Purchase 2 is written with its reversal
        // flag set and does not count.
        QVERIFY(purchase(dm, 1, S("JH-1"), S("2024-03-01"), 12, "500", 1, 0, 4));
        QVERIFY(purchase(dm, 2, S("JH-R"), S("2024-03-01"), 12, "999", 2, 1));
        // A due date of 03-25 is 6 days before the cut-off, which falls in the not-yet-due column.
        QVERIFY(run(dm, S("UPDATE tabComeIn SET PayDate = ?, FinFlag = 0"), {QDate(2024, 3, 25)}));
        // Payment FK-1 is dated before the cut-off and its detail row puts 200 against purchase 1,
        // so 500 less 200 leaves 300.
        QVERIFY(payment(dm, 1, S("FK-1"), S("2024-03-26"), 12, "200", "200", 3));
        QVERIFY(run(dm, S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (1, 1, ?)"),
                    {amount("200")}));
        showMainWindow();
        TfrmBillAnaly* analysis = runAnalysis(1, {OddName});
        QVERIFY(analysis);
        QCOMPARE(analysis->windowTitle(), S("应付帐款帐龄分析"));
        QCOMPARE(analysis->grid()->horizontalHeaderItem(0)->text(), S("供应商名称"));
        QCOMPARE(cell(*analysis, 0, 0), OddName);
        QCOMPARE(cell(*analysis, 0, 1), figure(300));
        QCOMPARE(cell(*analysis, 0, 11), figure(300));
        // The receivables analysis is a window of its own.
        QVERIFY(!main->Children().find(S("TfrmBillAnaly"), 0));
    }

    void failingReadListsNoParties() {
        openSales();
        showMainWindow();
        // While the detail table is renamed away, the analysis's read fails. It is renamed back
        // before the checks, so a failed check cannot leave it missing for the tests that follow.
        QVERIFY(run(dm, S("ALTER TABLE tabReceiveSub RENAME TO tabReceiveSubGone")));
        TfrmBillAnaly* analysis = runAnalysis(0, {S("华东商贸")});
        QVERIFY(run(dm, S("ALTER TABLE tabReceiveSubGone RENAME TO tabReceiveSub")));
        QVERIFY(analysis);
        QCOMPARE(analysis->grid()->rowCount(), 0);
        // The failure yields an empty grid and no message box; the only trace is the statement
        // text written to the error log.
        QVERIFY(prompt->texts().isEmpty());
        QFile log(TdmPublic::errorLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(S("tabReceiveSub b JOIN")));
    }
};

SALES_DB_TEST_MAIN(TestBillAges)
#include "tst_billages.moc"
