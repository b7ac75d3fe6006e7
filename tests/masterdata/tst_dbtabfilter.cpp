/*
 * Drives the list window through its filter dialog and its reversal command, answering each modal
 * dialog through ModalRunner's interceptor instead of a user. Each test opens a journal window by
 * number and installs an interceptor that fills or inspects the TfrmDBQry or Tfm_Strike dialog. It
 * then triggers the window's command and checks Mode, the grid's rows, row colours, footers and
 * the prompt's last text. filterColumnOf and column read grid contents by header caption, so the
 * checks follow captions rather than column positions. Rights are granted by assigning
 * main->PowerList before the guarded command runs, and addRows adds two sales to the case's own
 * rows.
 */
#include "DBTabFixture.h"
#include "support/TestRows.h"

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabCase.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/uDBQuery.h"
#include "masterdata/un_Strike.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using TestRows::S;

namespace {

// Returns the first column whose horizontal header text equals caption, or -1 when no header
// matches.
int filterColumnOf(const FooterGrid* grid, const QString& caption) {
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        if (grid->model()->headerData(column, Qt::Horizontal).toString() == caption)
            return column;
    return -1;
}

// Collects every row's display text in the captioned column, top to bottom. With an unknown
// caption the column is -1, every index is invalid, and each entry is an empty string.
QStringList column(const FooterGrid* grid, const QString& caption) {
    QStringList texts;
    const int at = filterColumnOf(grid, caption);
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, at).data().toString();
    return texts;
}

// The journal that offers each filter page on its query button.
const QList<QPair<int, int>> PageJournals = {
    {0, 4},    {1, 4},    {2, 3},    {3, 3},    {4, 5},    {5, 6},    {6, 50},   {7, 50},
    {8, 53},   {9, 54},   {10, 100}, {11, 100}, {12, 102}, {13, 102}, {14, 101}, {15, 101},
    {16, 103}, {17, 103}, {18, 51},  {19, 52},  {21, 70},  {22, 70},  {80, 80},
};

} // namespace

// The filter dialog and the reversal as the list window and the main
// window's query menu reach them.
class TestDBTabFilter : public DBTabCase {
    Q_OBJECT

    // Answers the next filter dialog: `fill` sets its inputs, then its OK
    // button is pressed (or it is cancelled when `fill` answers false).
    void answerFilter(std::function<bool(TfrmDBQry&)> fill) {
        // Every modal dialog opened afterwards passes through this interceptor. A dialog that is
        // not a filter dialog, or whose fill returns false, is rejected so the test never blocks.
        // Otherwise OK is clicked on the page the dialog shows, and the dialog's own result after
        // that click is returned rather than a fixed Accepted.
        ModalRunner::setInterceptor([fill](QDialog& dialog) {
            auto* query = qobject_cast<TfrmDBQry*>(&dialog);
            if (!query)
                return int(QDialog::Rejected);
            if (!fill(*query))
                return int(QDialog::Rejected);
            query->okButton(query->page())->click();
            return query->result();
        });
    }

    // Finds number in the captioned column and makes that row current. It returns false when the
    // number is not listed, so callers can QVERIFY the selection before acting on it.
    bool selectBill(TfrmDBTab* window, const QString& caption, const QString& number) {
        const int row = int(column(window->mainGrid(), caption).indexOf(number));
        if (row < 0)
            return false;
        window->mainGrid()->setCurrentIndex(window->mainGrid()->model()->index(row, 1));
        return true;
    }

private:
    // XS-2 is dated today and XS-OLD long before, so the journal's usual dates show XS-2 but not
    // XS-OLD. The page-zero test relies on XS-OLD appearing only once the filter replaces the
    // list.
    void addRows() override {
        // A cash sale and a sale from long ago, outside the journal's dates.
        QVERIFY(fixture->run(
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, PlaceID, "
              "SaleFlag, WholeNo, StrikeFlag) VALUES (201, 'XS-2', ?, 10, 5, 1, 1, 201, 0), "
              "(202, 'XS-OLD', ?, 10, 5, 1, 0, 202, 0)"),
            {DBTabFixture::today(), QDateTime(QDate(2001, 1, 1), QTime(0, 0))}));
    }

private slots:
    // Journal 4 lists two bills before filtering. Accepting page 0 with nothing ticked switches
    // the window to mode 14 and lists three, XS-OLD included.
    void pageZeroWithNothingTickedListsEverySalesBill() {
        TfrmDBTab* window = open(4);
        QCOMPARE(window->mainModel()->rowCount(), 2);
        answerFilter([](TfrmDBQry&) { return true; });
        window->N1Click(0);
        QCOMPARE(window->Mode, 14);
        QCOMPARE(column(window->mainGrid(), S("销售单据号")),
                 (QStringList{S("XS-1"), S("XS-2"), S("XS-OLD")}));
    }

    // Page 1 accepted with no condition ticked leaves the window in mode 4 with its two rows,
    // unlike page 0.
    void pageOneWithNothingTickedKeepsTheList() {
        TfrmDBTab* window = open(4);
        answerFilter([](TfrmDBQry&) { return true; });
        window->N1Click(1);
        QCOMPARE(window->Mode, 4);
        QCOMPARE(window->mainModel()->rowCount(), 2);
    }

    // Ticking row 0 of page 1 and typing a product name narrows the result to XS-1 and moves the
    // window to mode 14. XS-2, which addRows gives no lines, is left out.
    void pageOneByProductName() {
        TfrmDBTab* window = open(4);
        answerFilter([](TfrmDBQry& dialog) {
            dialog.row(1, 0)->check()->setChecked(true);
            dialog.row(1, 0)->lineEdit()->setText(S("螺丝"));
            return true;
        });
        window->N1Click(1);
        QCOMPARE(window->Mode, 14);
        QCOMPARE(column(window->mainGrid(), S("销售单据号")), QStringList{S("XS-1")});
    }

    // With journals 3 and 4 open, the query drop-down's item opens page 3 on
    // the journal of view 3.
    void queryMenuOpensThePageOnItsJournal() {
        main->PowerList = {S("502"), S("505")};
        TfrmDBTab* receipts = open(3);
        TfrmDBTab* sales = open(4);
        QVERIFY(receipts && sales && receipts != sales);
        int page = -1;
        QWidget* list = nullptr;
        // Records which page and list window the dialog was built for and saves a picture of it.
        // It then rejects the dialog, so the receipts window keeps mode 3 afterwards.
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            if (auto* query = qobject_cast<TfrmDBQry*>(&dialog)) {
                page = query->page();
                list = query->listWindow();
                query->show();
                QDir().mkpath(S("screenshots"));
                query->grab().save(S("screenshots/filter_from_menu_page_03.png"));
            }
            return int(QDialog::Rejected);
        });
        // The item is looked up by its caption on the new toolbar. Although the sales window was
        // opened last, the dialog must still land on the receipts window.
        QAction* item = main->commandAction(CommandBar::NewToolBar, S("进货入库明细查询..."));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(page, 3);
        QCOMPARE(list, receipts);
        QCOMPARE(receipts->Mode, 3);
    }

    // The page on top is the one asked for: its conditions and its OK button
    // are visible and lie whole inside the dialog.
    static bool showsItsConditions(TfrmDBQry& query, int page) {
        // A part counts when it is visible and its rectangle, mapped into the dialog's
        // coordinates, lies fully inside the dialog's rect. A clipped or hidden widget fails.
        auto whole = [&query](const QWidget* w) {
            return w && w->isVisible() &&
                   query.rect().contains(QRect(w->mapTo(&query, QPoint(0, 0)), w->size()));
        };
        QList<const QWidget*> parts{query.okButton(page)};
        for (const auto& row : query.rows(page))
            parts << row->check();
        // A page with no condition rows fails outright, whatever its OK button shows.
        bool ok = !query.rows(page).empty();
        for (const QWidget* part : parts)
            ok = ok && whole(part);
        if (!ok)
            qWarning("page %d does not show its conditions whole", page);
        return ok;
    }

    void screenshotsOfEveryPageFromItsJournal() {
        QDir().mkpath(S("screenshots"));
        // Each pair is a filter page and the journal that offers it. The window opens on that
        // journal, and N1Click asks for that page.
        for (const auto& [page, journal] : PageJournals) {
            TfrmDBTab* window = open(journal);
            QVERIFY(window);
            bool shown = false;
            // page is init-captured because a lambda can capture a structured binding directly
            // only from C++20 on. Dialogs showing another page are rejected without setting shown.
            ModalRunner::setInterceptor([&, page = page](QDialog& dialog) {
                auto* query = qobject_cast<TfrmDBQry*>(&dialog);
                if (query && query->page() == page) {
                    query->show();
                    // && short-circuits, so the layout check runs only when the picture was saved.
                    // The file name pads the page to two digits; for example, page 3 gives
                    // filter_page_03_from_journal.png.
                    shown = query->grab().save(S("screenshots/filter_page_%1_from_journal.png")
                                                   .arg(page, 2, 10, QLatin1Char('0'))) &&
                            showsItsConditions(*query, page);
                }
                return int(QDialog::Rejected);
            });
            window->N1Click(page);
            // The page number is the failure message, so a failure names the pair that broke.
            QVERIFY2(shown, qPrintable(QString::number(page)));
        }
    }

    void reversalFromThePurchaseJournal() {
        // JH-9 is a receipt of today with FinFlag 0 and one stock line for product 6, so the
        // reversal can act on it. JH-1, used below, is the paid one.
        QVERIFY(fixture->run(
            S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayNum, FinFlag, "
              "StrikeFlag, PlaceID, WholeNo, WinFlag, ManID) VALUES "
              "(120, 'JH-9', ?, 11, 10, 0, 0, 1, 120, 0, '001')"),
            {DBTabFixture::today()}));
        QVERIFY(fixture->run(S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, UPrice, "
                               "WinFlag, WholeNo, BillNo, RecDate) VALUES (120, 1, 6, 5, 2, 0, "
                               "120, 'JH-9', ?)"),
                             {DBTabFixture::today()}));
        TfrmDBTab* window = open(3);
        QVERIFY(window->button(S("tbStrike"))->isVisibleTo(window));

        // Without the receipt's own right.
        main->PowerList = {S("502")};
        QVERIFY(selectBill(window, S("入库单据号"), S("JH-9")));
        // With only 502 granted, the command stops at the rights check with the no-right prompt
        // and opens no dialog.
        window->tbStrikeClick();
        QCOMPARE(prompt->lastText(), S("您没有被授权使用该功能！"));

        // A paid receipt is refused before the dialog opens.
        main->PowerList = {S("502"), S("402")};
        QVERIFY(selectBill(window, S("入库单据号"), S("JH-1")));
        window->tbStrikeClick();
        QCOMPARE(prompt->lastText(), S("此单据已付款，不能反冲！"));

        // From here on the strike dialog is accepted: its title and bill number field are
        // recorded, a picture is saved, OK is clicked, and its own result is returned.
        bool dialogShown = false;
        QString title, billNo;
        ModalRunner::setInterceptor([&](QDialog& dialog) {
            auto* strike = qobject_cast<Tfm_Strike*>(&dialog);
            if (!strike)
                return int(QDialog::Rejected);
            dialogShown = true;
            title = strike->windowTitle();
            billNo = strike->edtBillNo->text();
            strike->show();
            QDir().mkpath(S("screenshots"));
            strike->grab().save(S("screenshots/strike_from_journal.png"));
            strike->btnOK->click();
            return strike->result();
        });
        QVERIFY(selectBill(window, S("入库单据号"), S("JH-9")));
        window->tbStrikeClick();
        QVERIFY(dialogShown);
        QCOMPARE(title, S("进货入库红字反冲"));
        QCOMPARE(billNo, S("JH-9"));
        // After the reversal the window stays in mode 3 and keeps JH-9 current, with its bill
        // number cell painted pure red.
        QCOMPARE(window->Mode, 3);
        QCOMPARE(window->GetRowBillNo(), S("JH-9"));
        const FooterGrid* grid = window->mainGrid();
        const QModelIndex current = grid->currentIndex();
        QCOMPARE(grid->model()
                     ->index(current.row(), filterColumnOf(grid, S("入库单据号")))
                     .data(Qt::ForegroundRole)
                     .value<QColor>(),
                 QColor(255, 0, 0));

        // Twice: refused.
        window->tbStrikeClick();
        QCOMPARE(prompt->lastText(), S("此记录已经红字反冲！"));

        // The reversal journal lists it.
        TfrmDBTab* strikes = open(120);
        // The reversal journal, mode 120, lists JH-9 with a type caption equal to the strike
        // dialog's title.
        const int at = int(column(strikes->mainGrid(), S("单据号")).indexOf(S("JH-9")));
        QVERIFY(at >= 0);
        QCOMPARE(column(strikes->mainGrid(), S("单据类型")).at(at), S("进货入库红字反冲"));
    }

    // A reversed sale stays in the sales journal, red, and leaves its total.
    void reversedSaleRedAndOutsideTheTotal() {
        TfrmDBTab* window = open(4);
        const FooterGrid* grid = window->mainGrid();
        // The total column is found by caption, and its footer text is kept for comparison once
        // the sale is reversed.
        const int total = filterColumnOf(grid, S("总金额"));
        const QString before = grid->footerText(total);
        QVERIFY(fixture->run(
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PayModeID, RecNum, "
              "ManID, RecDate, FinFlag, SndFlag, PlaceID, SaleFlag, RecMonMode, BankID, "
              "WholeNo, StrikeFlag) VALUES (209, 'XS-9', ?, 10, 0, ?, '001', ?, 0, 1, 1, "
              "0, -1, 1, 209, 0)"),
            {DBTabFixture::today(), DBTabFixture::money("1234.5"), DBTabFixture::today()}));
        // Reloads the list and selects the new sale by ID 209, so its 1234.5 enters the footer
        // sum.
        window->ReloadAndLocate(S("209"));
        const QString withSale = grid->footerText(total);
        QVERIFY2(withSale != before, qPrintable(withSale));
        // The sale's day reads alike on both backends: a date, no midnight.
        const int at = int(column(grid, S("销售单据号")).indexOf(S("XS-9")));
        // If XS-9 were missing, at would be -1 and value returns an empty string, which fails the
        // comparison instead of indexing out of range.
        QCOMPARE(column(grid, S("销售时间")).value(at),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

        // Rights 505 and 406 are granted, and the interceptor accepts the strike dialog unchanged.
        main->PowerList = {S("505"), S("406")};
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* strike = qobject_cast<Tfm_Strike*>(&dialog);
            if (!strike)
                return int(QDialog::Rejected);
            strike->btnOK->click();
            return strike->result();
        });
        QVERIFY(selectBill(window, S("销售单据号"), S("XS-9")));
        window->tbStrikeClick();
        // The flag is read straight from the table, where 1 marks the sale reversed.
        QVERIFY(dm.ExecSql(S("SELECT StrikeFlag FROM tabSales WHERE SaleID = 209"), {}, 1));
        QCOMPARE(dm.qryCom1.integer(0), 1);
        // The footer returns exactly to its text from before XS-9 was added, while the row itself
        // stays listed.
        QCOMPARE(grid->footerText(total), before);
        const QStringList numbers = column(grid, S("销售单据号"));
        for (int row = 0; row < numbers.size(); ++row) {
            const QColor colour = grid->model()
                                      ->index(row, filterColumnOf(grid, S("销售单据号")))
                                      .data(Qt::ForegroundRole)
                                      .value<QColor>();
            // Each row is red exactly when it is XS-9, so no other sale's colour changed.
            QCOMPARE(colour == QColor(255, 0, 0), numbers[row] == S("XS-9"));
        }
    }

    void reversalHiddenWhereItCannotWork() {
        // isVisibleTo checks the button against its window, so the window itself need not be shown
        // on screen.
        for (int mode : {5, 6, 120, 1}) {
            TfrmDBTab* window = open(mode);
            QVERIFY2(!window->button(S("tbStrike"))->isVisibleTo(window),
                     qPrintable(QString::number(mode)));
        }
        // These journals must offer the reversal button.
        for (int mode : {4, 50, 53, 80, 100, 102, 103}) {
            TfrmDBTab* window = open(mode);
            QVERIFY2(window->button(S("tbStrike"))->isVisibleTo(window),
                     qPrintable(QString::number(mode)));
        }
    }

    // Drops the test database once every slot has run.
    void cleanupTestCase() { db.drop(); }
};

SALES_DB_TEST_MAIN(TestDBTabFilter)
#include "tst_dbtabfilter.moc"
