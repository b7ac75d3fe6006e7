// The invoicing list over fixture rows on both backends: the period with both
// end days whole, production rows without a client, reversed rows red, the
// footer sums, the invoiced-amount dialog (its refusals and a failed write),
// the source document of each kind, the column menu, export and the printed
// title.

#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/InvoiceEdit.h"
#include "finance/InvoiceManage.h"
#include "finance/InvoiceManageStore.h"
#include "production/Produce.h"
#include "production/ProductionWindows.h"
#include "sales/SalesWindows.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/ReportFixture.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QColor>
#include <QDateEdit>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace FinanceFixture;
using namespace InvoiceManage;

namespace {

const QDate March1(2025, 3, 1);
const QDate March31(2025, 3, 31);

} // namespace

class TestInvoiceManage : public AccountSetCase {
    Q_OBJECT

    void prepareAccountSet() override {
        // QVERIFY inside a helper only returns from that helper on failure; the test that called
        // it goes on running.
        QVERIFY(SeedDataFolder(AppFolder()));
        // The source-document tests open sales, stock and production bills, so each module's
        // windows are registered, not only the finance ones.
        RegisterFinanceWindows();
        RegisterSalesWindows();
        RegisterStockWindows();
        RegisterProductionWindows();
        // The expected dates and footer texts, such as ￥1,600.50, assume the display formats
        // loaded here.
        LoadDisplayFormats();
    }
    void resetRows() override {
        // After the report fixture is reset, the invoicing, work and both return tables are
        // emptied, so each test lists only the rows it inserts itself.
        QVERIFY(ReportFixture::reset(dm));
        QVERIFY(TestRows::clearTables(
            dm, {"TabInvoiceManage", "TabWork", "tabSaleBack", "tabComeInBack"}));
    }

    // One invoicing row; `invoiced` empty leaves InvoiceMoney unset (NULL).
    void row(const char* when, const char* billNo, int client, int product, const char* amount,
             int kind, const char* invoiced = nullptr, int strike = 0) {
        // Parameters bind in column order: `kind` goes to formFlag and `strike` to StrikeFlag, and
        // wholeNo is always 7. A NULL InvoiceMoney is bound as a null QString variant. The remark
        // is "摘要 " plus the bill number, which the listing test reads back.
        QVERIFY(dm.ExecSql(
            S("INSERT INTO TabInvoiceManage (BillNo, iDate, iClient, iProduct, iMoney, "
              "InvoiceMoney, remark, wholeNo, formFlag, StrikeFlag) VALUES (?, ?, ?, ?, ?, ?, ?, "
              "?, ?, ?)"),
            {S(billNo), QDateTime::fromString(S(when), Qt::ISODate), client, product,
             money(amount).toVariant(),
             invoiced ? money(invoiced).toVariant() : QVariant(QMetaType(QMetaType::QString)),
             QString(S("摘要 ") + S(billNo)), 7, kind, strike}));
    }
    // March 2025 with one row on each edge just outside it, a reversed return,
    // a production row and a row whose product is gone.
    void fixtureRows() {
        // Inside March the sum is 1000 + 500.5 + 300 − 200 = 1600.5, which is the expected Amount
        // footer. XS-0 and XS-9 fall one second before and at the very start of the neighbouring
        // months, and XS-GONE, with product 99, is never listed.
        row("2025-03-01T00:00:00", "XS-1", 21, 31, "1000", 3, "400");
        row("2025-03-31T23:30:00", "JH-1", 11, 32, "500.5", 1);
        row("2025-03-15T00:00:00", "SC-1", -1, 33, "300", 5);
        row("2025-03-10T00:00:00", "XT-1", 21, 31, "-200", 4, "0", 1);
        row("2025-02-28T23:59:59", "XS-0", 21, 31, "50", 3);
        row("2025-04-01T00:00:00", "XS-9", 21, 31, "70", 3);
        row("2025-03-05T00:00:00", "XS-GONE", 21, 99, "80", 3);
    }
    std::unique_ptr<TFrmInvoiceManage> openList(const QDate& from = March1,
                                                const QDate& to = March31) {
        // Both dates are set before LoadInvoiceList, because the list reads its period only when
        // it loads; changing a date afterwards has no effect until a refresh.
        auto list = shown<TFrmInvoiceManage>(1000, 500);
        list->dtpFrom->setDate(from);
        list->dtpTo->setDate(to);
        list->LoadInvoiceList();
        return list;
    }
    // Texts are collected in display order, so comparing the list also checks how the rows are
    // sorted.
    static QStringList column(const TFrmInvoiceManage& list, const char* field) {
        QStringList texts;
        for (int row = 0; row < list.rowCount(); ++row)
            texts << list.cellText(row, field);
        return texts;
    }
    // Only column 0's foreground role is checked; a reversed row is expected in plain Qt::red.
    static bool red(const TFrmInvoiceManage& list, int row) {
        return list.model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>() ==
               QColor(Qt::red);
    }
    // Focuses the first row with that bill number, at column 1. Returns false when the number is
    // not listed, so callers wrap it in QVERIFY.
    static bool focus(TFrmInvoiceManage& list, const QString& billNo) {
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.cellText(row, "BillNo") == billNo) {
                list.grid()->setCurrentIndex(list.model()->index(row, 1));
                return true;
            }
        return false;
    }
    static QString footer(const TFrmInvoiceManage& list, const char* field) {
        // Columns that carry no sum give an empty footer text, as the BillNo check shows.
        return list.grid()->footerText(list.columnOf(field));
    }
    Money invoicedOf(const char* billNo) {
        // COALESCE to −1 tells an unset InvoiceMoney apart from a stored 0; XS-9 is checked this
        // way to prove its NULL was not touched.
        return moneyOf(
            dm, S("SELECT COALESCE(InvoiceMoney, -1) FROM TabInvoiceManage WHERE BillNo = ?"),
            {S(billNo)});
    }
    // Runs "修改金额" with `typed` entered and OK pressed; answers what the
    // dialog proposed and whether it closed.
    struct DialogRun {
        // Stays a null QString when no dialog ran, which is how the "no focused row" case is
        // detected.
        QString proposed;
        QString billNo;
        bool closed = false;
    };
    // The ModalScript is in place before the button is clicked, so its handler runs inside the
    // modal dialog. The handler records the proposed amount and the bill number, types `typed`,
    // then presses OK or Cancel.
    DialogRun modify(TFrmInvoiceManage& list, const QString& typed, bool ok = true) {
        DialogRun run;
        ModalScript script({[&](QDialog& dialog) {
            auto& edit = as<TFrmInvoiceEdit>(dialog);
            run.proposed = edit.edtInvoiceMoney->text();
            run.billNo = edit.edtBillNo->text();
            edit.edtInvoiceMoney->setText(typed);
            if (ok)
                edit.btnOk->click();
            else
                edit.btnCancel->click();
            // Cancel always counts as closed. After OK, the dialog counts as closed only when its
            // result is Accepted, so a refused amount reads as not closed.
            run.closed = edit.result() == QDialog::Accepted || !ok;
        }});
        list.btnModifyMoney->click();
        return run;
    }

private slots:
    void listsThePeriodWithItsMarksAndSums() {
        fixtureRows();
        auto list = openList();
        QCOMPARE(list->windowTitle(), S("开票管理"));
        // Rows are in date order: 03-01, 03-10, 03-15, 03-31. XS-GONE, dated 03-05, is missing
        // because its product does not exist.
        QCOMPARE(column(*list, "BillNo"),
                 (QStringList{S("XS-1"), S("XT-1"), S("SC-1"), S("JH-1")}));
        QCOMPARE(column(*list, "RowDate"),
                 (QStringList{S("2025-03-01"), S("2025-03-10"), S("2025-03-15"), S("2025-03-31")}));
        // SC-1 has client −1, so its client name is empty rather than a looked-up name.
        QCOMPARE(column(*list, "ClientName"),
                 (QStringList{S("华东商贸"), S("华东商贸"), QString(), S("北方供应")}));
        QCOMPARE(column(*list, "Product"),
                 (QStringList{S("螺丝 (M3)"), S("螺丝 (M3)"), S("垫片 (D5)"), S("螺母 (M4)")}));
        QCOMPARE(column(*list, "Remark").first(), S("摘要 XS-1"));
        // Only XT-1, the row with StrikeFlag 1, shows the star, even though the Strike column is
        // hidden.
        QCOMPARE(column(*list, "Strike"), (QStringList{QString(), S("★"), QString(), QString()}));
        QVERIFY(!red(*list, 0) && red(*list, 1) && !red(*list, 2) && !red(*list, 3));
        // An unset invoiced amount reads as 0.
        QCOMPARE(Money::fromVariant(list->model()->cell(3, Invoiced)), Money());
        // Every row counts, the reversed negative one too.
        QCOMPARE(footer(*list, "Amount"), S("￥1,600.50"));
        // Invoiced = 400 (XS-1) + 0 (XT-1) + 0 + 0, with the two unset amounts counted as 0.
        QCOMPARE(footer(*list, "Invoiced"), S("￥400.00"));
        QVERIFY(footer(*list, "BillNo").isEmpty());
        QVERIFY(list->grid()->isColumnHidden(Strike));
        screenshot(*list, S("invoice_manage_march"));

        // A new period waits for "重新计算".
        list->dtpFrom->setDate(QDate(2025, 4, 1));
        // Both dates now cover April, yet the four March rows stay until the refresh button
        // reloads.
        list->dtpTo->setDate(QDate(2025, 4, 30));
        QCOMPARE(list->rowCount(), 4);
        list->button(S("tbRefresh"))->click();
        // April holds only XS-9, so both the list and the Amount footer come down to that one row
        // of 70.
        QCOMPARE(column(*list, "BillNo"), QStringList{S("XS-9")});
        QCOMPARE(footer(*list, "Amount"), S("￥70.00"));
    }

    // Each row lists the bill numbers expected and the Amount footer. A day includes its last
    // second (XS-0 at 23:59:59). Crossed ends are not swapped; they simply list nothing.
    void periodIncludesBothEndDays_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("sum");
        QTest::newRow("last day with a late time")
            << March31 << March31 << QStringList{S("JH-1")} << S("￥500.50");
        QTest::newRow("first day at midnight")
            << March1 << March1 << QStringList{S("XS-1")} << S("￥1,000.00");
        QTest::newRow("the day before, to its last second")
            << QDate(2025, 2, 28) << QDate(2025, 2, 28) << QStringList{S("XS-0")} << S("￥50.00");
        QTest::newRow("no rows") << QDate(2025, 5, 1) << QDate(2025, 5, 31) << QStringList{}
                                 << S("￥0.00");
        QTest::newRow("ends crossed") << March31 << March1 << QStringList{} << S("￥0.00");
    }
    // The Invoiced footer is 400 only when XS-1 is listed. Every other fixture row holds NULL or
    // 0, or falls outside the period.
    void periodIncludesBothEndDays() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, listed);
        QFETCH(QString, sum);
        fixtureRows();
        auto list = openList(from, to);
        QCOMPARE(column(*list, "BillNo"), listed);
        QCOMPARE(footer(*list, "Amount"), sum);
        QCOMPARE(footer(*list, "Invoiced"),
                 listed == QStringList{S("XS-1")} ? S("￥400.00") : S("￥0.00"));
    }

    void opensOnThisMonthFromTheMenu() {
        const QDate today = QDate::currentDate();
        // One row is dated today and one a month earlier, both at 08:00, so the default period of
        // this month lists only XS-NOW.
        row(qPrintable(today.toString(Qt::ISODate) + S("T08:00:00")), "XS-NOW", 21, 31, "10", 3);
        row(qPrintable(today.addMonths(-1).toString(Qt::ISODate) + S("T08:00:00")), "XS-OLD", 21,
            31, "10", 3);
        showMainWindow();
        // Right 529 is granted before the menu runs; without it the menu code would not open the
        // list.
        main->PowerList = {S("529")};
        main->ExecMenuByCode(S("529"));
        auto* list = main->Get<TFrmInvoiceManage>();
        QVERIFY(list);
        // Opening from the menu sets the period from the first of the current month to today.
        QCOMPARE(list->dtpFrom->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(list->dtpTo->date(), today);
        QCOMPARE(column(*list, "BillNo"), QStringList{S("XS-NOW")});
        auto* frame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
        QVERIFY(frame);
        // Maximizing can happen after later events are processed, so the check polls with
        // QTRY_VERIFY.
        QTRY_VERIFY(frame->isMaximized());
        // Again: the open window comes to the front.
        main->ExecMenuByCode(S("529"));
        // Running the menu a second time returns the same instance; no second window is created.
        QCOMPARE(main->Get<TFrmInvoiceManage>(), list);
        screenshot(*main, S("invoice_manage_menu"));
    }

    void columnMenuShowsAndHidesColumns() {
        fixtureRows();
        auto list = openList();
        QStringList items;
        for (QAction* item : list->columnMenu()->actions()) {
            items << item->text();
            QVERIFY(item->isChecked());
        }
        // The column menu offers seven visible columns, all checked; the hidden Strike column is
        // not among them.
        QCOMPARE(items, (QStringList{S("日期"), S("单据编号"), S("摘要"), S("往来单位"), S("商品"),
                                     S("金额"), S("开票金额")}));
        // Index 4 is the 商品 item in the caption order above, which is the Product column.
        list->columnMenu()->actions()[4]->trigger();
        QVERIFY(list->grid()->isColumnHidden(Product));
        // A reload keeps the choice.
        list->LoadInvoiceList();
        QVERIFY(list->grid()->isColumnHidden(Product));
        list->columnMenu()->actions()[4]->trigger();
        QVERIFY(!list->grid()->isColumnHidden(Product));
    }

    void modifyMoneyStoresTheEnteredAmount() {
        fixtureRows();
        auto list = openList();
        // Without a focused row nothing opens.
        list->grid()->setCurrentIndex({});
        DialogRun none = modify(*list, S("1"));
        QVERIFY(none.proposed.isNull());

        QVERIFY(focus(*list, S("JH-1")));
        DialogRun run = modify(*list, S("123.45"));
        QCOMPARE(run.billNo, S("JH-1"));
        // JH-1's InvoiceMoney is NULL, so 0.00 is proposed.
        QCOMPARE(run.proposed, S("0.00"));
        QVERIFY(run.closed);
        QCOMPARE(invoicedOf("JH-1"), money("123.45"));
        QCOMPARE(list->cellText(list->grid()->currentIndex().row(), "BillNo"), S("JH-1"));
        // JH-1 is model row 3, the last by date. The footer becomes 400 + 123.45 = 523.45.
        QCOMPARE(Money::fromVariant(list->model()->cell(3, Invoiced)), money("123.45"));
        QCOMPARE(footer(*list, "Invoiced"), S("￥523.45"));
        // A successful save shows no message at all.
        QVERIFY(prompt->texts().isEmpty());

        // A stored amount is proposed with two places; Cancel changes nothing.
        QVERIFY(focus(*list, S("XS-1")));
        run = modify(*list, S("999"), false);
        QCOMPARE(run.proposed, S("400.00"));
        QCOMPARE(invoicedOf("XS-1"), money("400"));
        // Another row keeps its amount.
        QCOMPARE(invoicedOf("XS-9"), Money::fromInt(-1));
    }

    // Past the first page the changed row is read again and stays focused, the
    // footer counting the new amount.
    void modifyMoneyOnADeepRowKeepsItInFocus() {
        // Inserts 450 rows D1 to D450 through a recursive CTE, each of amount 10, kind 3 and
        // wholeNo n, all dated 03-20 08:00. InvoiceMoney is left NULL on every one.
        QVERIFY(dm.ExecSql(S("INSERT INTO TabInvoiceManage (BillNo, iDate, iClient, iProduct, "
                             "iMoney, wholeNo, formFlag) SELECT 'D' || CAST(n AS VARCHAR(10)), ?, "
                             "21, 31, 10, n, 3 FROM (WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL "
                             "SELECT n + 1 FROM r WHERE n < 450) SELECT n FROM r) numbers"),
                           {QDateTime(QDate(2025, 3, 20), QTime(8, 0))}));
        auto list = openList();
        // Row 420 lies past the first page, so the model has to fetch up to it first.
        QVERIFY(list->model()->fetchTo(420));
        list->grid()->setCurrentIndex(list->model()->index(420, 2));
        const QString billNo = list->cellText(420, "BillNo");
        modify(*list, S("7.5"));
        QCOMPARE(list->grid()->currentIndex().row(), 420);
        QCOMPARE(list->cellText(420, "BillNo"), billNo);
        QCOMPARE(Money::fromVariant(list->model()->cell(420, Invoiced)), money("7.5"));
        // Only the edited row holds an invoiced amount, so the footer is 7.50. The Amount footer
        // stays 450 × 10 = 4,500.00.
        QCOMPARE(footer(*list, "Invoiced"), S("￥7.50"));
        QCOMPARE(footer(*list, "Amount"), S("￥4,500.00"));
    }

    // An amount stored to more places than cents (before amounts were whole
    // cents) is shown to the cent; OK on it unchanged keeps what is stored,
    // a typed amount replaces it.
    void unchangedAmountKeepsItsPlaces_data() {
        // An empty `typed` leaves the proposed text in the field as the dialog shows it.
        QTest::addColumn<QString>("typed"); // empty: left as shown
        QTest::addColumn<QString>("stored");
        QTest::newRow("left as shown") << QString() << S("400.005");
        QTest::newRow("typed") << S("401") << S("401");
    }
    void unchangedAmountKeepsItsPlaces() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        fixtureRows();
        // Stores an amount with more places than cents, which the dialog cannot show exactly.
        QVERIFY(dm.ExecSql(S("UPDATE TabInvoiceManage SET InvoiceMoney = ? WHERE BillNo = 'XS-1'"),
                           {money("400.005").toVariant()}));
        auto list = openList();
        QVERIFY(focus(*list, S("XS-1")));
        DialogRun run;
        ModalScript script({[&](QDialog& dialog) {
            auto& edit = as<TFrmInvoiceEdit>(dialog);
            run.proposed = edit.edtInvoiceMoney->text();
            // When nothing is typed, OK is pressed on the shown cent text, and the stored 400.005
            // must survive unchanged.
            if (!typed.isEmpty())
                edit.edtInvoiceMoney->setText(typed);
            edit.btnOk->click();
            run.closed = edit.result() == QDialog::Accepted;
        }});
        list->btnModifyMoney->click();
        QVERIFY(run.closed);
        // No refusal appears here, even though typing 400.005 directly is refused in the next
        // test.
        QCOMPARE(prompt->texts(), QStringList{});
        QCOMPARE(invoicedOf("XS-1"), money(qPrintable(stored)));
    }

    void modifyMoneyRefusesWhatIsNoAmount_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("letters") << S("abc");
        QTest::newRow("negative") << S("-5");
        QTest::newRow("empty") << QString();
        QTest::newRow("quote and dashes") << S("1'--");
        QTest::newRow("percent") << S("10%");
        // The same 400.005 that a stored amount may keep is refused when typed.
        QTest::newRow("part of a cent") << S("400.005");
    }
    void modifyMoneyRefusesWhatIsNoAmount() {
        QFETCH(QString, typed);
        fixtureRows();
        auto list = openList();
        QVERIFY(focus(*list, S("XS-1")));
        const DialogRun run = modify(*list, typed);
        QVERIFY(!run.closed);
        // Each refused input gives exactly one message, and both the stored amount and the footer
        // keep 400.
        QCOMPARE(prompt->texts(), QStringList{S("无效的金额输入!")});
        QCOMPARE(invoicedOf("XS-1"), money("400"));
        QCOMPARE(footer(*list, "Invoiced"), S("￥400.00"));
    }

    void failedChangeKeepsTheOldAmount() {
        fixtureRows();
        auto list = openList();
        QVERIFY(focus(*list, S("XS-1")));
        // failOn makes UPDATEs on TabInvoiceManage fail. It is switched off again before the
        // checks so later steps can write.
        QVERIFY(failOn(dm, S("TabInvoiceManage"), S("UPDATE"), true));
        const DialogRun run = modify(*list, S("600"));
        QVERIFY(failOn(dm, S("TabInvoiceManage"), S("UPDATE"), false));
        // The dialog still closes; the failed write is reported after it.
        QVERIFY(run.closed);
        QCOMPARE(prompt->texts(), QStringList{S("数据保存失败!")});
        QCOMPARE(invoicedOf("XS-1"), money("400"));
        // Row 0 is XS-1, and it keeps 400 in the model rather than the typed 600.
        QCOMPARE(Money::fromVariant(list->model()->cell(0, Invoiced)), money("400"));
        QCOMPARE(footer(*list, "Invoiced"), S("￥400.00"));

        // A row another clerk removed meanwhile is not reported as changed.
        prompt->clear();
        // XS-1 is deleted while the list still shows and focuses it. The update then matches no
        // row, is reported as a failure, and inserts nothing.
        QVERIFY(dm.ExecSql(S("DELETE FROM TabInvoiceManage WHERE BillNo = 'XS-1'")));
        modify(*list, S("600"));
        QCOMPARE(prompt->texts(), QStringList{S("数据保存失败!")});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabInvoiceManage WHERE BillNo = 'XS-1'")),
                 qint64(0));
    }

    void opensTheSourceDocumentOfEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        // Kinds 1–4 each map to a bill window and the right that window needs.
        QTest::newRow("purchase receipt") << 1 << S("JH-7") << S("TfrmComeInBill") << S("402");
        QTest::newRow("purchase return") << 2 << S("JT-7") << S("TfrmComeInBackBill") << S("404");
        QTest::newRow("sales bill") << 3 << S("XS-7") << S("TfrmSaleBill") << S("406");
        QTest::newRow("sales return") << 4 << S("XT-7") << S("TfrmSaleBackBill") << S("408");
    }
    void opensTheSourceDocumentOfEachKind() {
        QFETCH(int, kind);
        QFETCH(QString, billNo);
        QFETCH(QString, window);
        QFETCH(QString, right);
        // The fixtures create JH-7 and XS-7 with ids 1 and 2; the two returns get ids 3 and 4
        // directly. Each carries the bill number the invoicing row points at.
        QVERIFY(ReportFixture::purchase(dm, 1, S("JH-7"), S("2025-03-02"), 11, "500", 71));
        QVERIFY(ReportFixture::sale(dm, 2, S("XS-7"), S("2025-03-02"), 21, "800", 72));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, "
                             "ComeInBackTime, ClientID, RecNum, PlaceID, WholeNo) VALUES (3, "
                             "'JT-7', ?, 11, 100, 1, 73)"),
                           {QDate(2025, 3, 2)}));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, "
                             "ClientID, RecNum, PlaceID, WholeNo, Terminal) VALUES (4, 'XT-7', ?, "
                             "21, 100, 1, 74, -1)"),
                           {QDate(2025, 3, 2)}));
        // `kind` becomes formFlag, which decides which window the row opens.
        row("2025-03-02T00:00:00", qPrintable(billNo), 21, 31, "100", kind);
        showMainWindow();
        main->PowerList = {S("529"), right};
        main->ExecMenuByCode(S("529"));
        auto* list = main->Get<TFrmInvoiceManage>();
        list->dtpFrom->setDate(March1);
        list->dtpTo->setDate(March31);
        list->LoadInvoiceList();
        QCOMPARE(list->rowCount(), 1);

        // Without the document's right: refused, nothing opens.
        main->PowerList = {S("529")};
        list->grid()->setCurrentIndex(list->model()->index(0, 1));
        list->button(S("tbLocate"))->click();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        // A refused open leaves no window of that name remembered by the main window.
        QVERIFY(!main->remembered(qPrintable(window)));

        main->PowerList = {S("529"), right};
        prompt->clear();
        // A double-click opens the source just as tbLocate does.
        emit list->grid()->doubleClicked(list->model()->index(0, 1));
        QWidget* bill = main->remembered(qPrintable(window));
        QVERIFY(bill);
        bool shown = false;
        // The opened bill is accepted if any of its line edits shows the bill number.
        for (const QLineEdit* field : bill->findChildren<QLineEdit*>())
            shown = shown || field->text() == billNo;
        QVERIFY2(shown, qPrintable(billNo));
        QVERIFY(prompt->texts().isEmpty());
    }

    void productionAndUnknownKinds() {
        row("2025-03-15T00:00:00", "SC-1", -1, 33, "300", 5);
        row("2025-03-16T00:00:00", "ZZ-1", 21, 31, "300", 0);
        QVERIFY(dm.ExecSql(S("INSERT INTO TabWork (WorkNo, WrokData, WholeNo) VALUES ('SC-0', ?, "
                             "1), ('SC-1', ?, 2)"),
                           {QDate(2025, 3, 14), QDate(2025, 3, 15)}));
        // WorkId is assigned by the database, so it is read back before the lookup is compared.
        const QString workId =
            scalar(dm, S("SELECT WorkId FROM TabWork WHERE WorkNo = 'SC-1'")).toString();
        QCOMPARE(productionBillId(dm, S("SC-1")), workId);
        // The lookup ignores case: "sc-1" finds SC-1. An unknown number gives an empty id.
        QCOMPARE(productionBillId(dm, S("sc-1")), workId);
        QVERIFY(productionBillId(dm, S("SC-9")).isEmpty());

        showMainWindow();
        main->PowerList = {S("529"), S("801")};
        main->ExecMenuByCode(S("529"));
        auto* list = main->Get<TFrmInvoiceManage>();
        list->dtpFrom->setDate(March1);
        list->dtpTo->setDate(March31);
        list->LoadInvoiceList();
        // A kind-0 row is still listed; only opening its source does nothing.
        QCOMPARE(column(*list, "BillNo"), (QStringList{S("SC-1"), S("ZZ-1")}));
        QVERIFY(list->cellText(0, "ClientName").isEmpty());
        // A production row opens its bill in the production window.
        QVERIFY(focus(*list, S("SC-1")));
        list->OpenSource();
        auto* produce = qobject_cast<TFrmProduce*>(main->remembered("TFrmProduce"));
        QVERIFY(produce);
        QCOMPARE(produce->document().header.WorkId, workId);
        produce->close();
        // Without right 801 it is refused first.
        main->PowerList = {S("529")};
        // Without right 801 the production bill is refused, with the same message as the other
        // kinds.
        list->OpenSource();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});

        // A kind no window stands for opens nothing and says nothing.
        main->PowerList = {S("529"), S("402"), S("404"), S("406"), S("408"), S("801")};
        prompt->clear();
        QVERIFY(focus(*list, S("ZZ-1")));
        // Counting child widgets before and after proves that opening kind 0 created no window.
        const int children = main->findChildren<QWidget*>().size();
        list->OpenSource();
        QVERIFY(prompt->texts().isEmpty());
        QCOMPARE(main->findChildren<QWidget*>().size(), children);
    }

    void exportAndPrintedTitle() {
        fixtureRows();
        auto list = openList();
        QTemporaryDir folder;
        const QString path = folder.filePath(S("list.xlsx"));
        QString offered;
        // The interceptor answers the save-file dialog with `path` and records the name that was
        // offered. It is cleared right after, so later modal dialogs are not caught.
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        list->tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        // The offered file name is the list title followed by the loaded period.
        QCOMPARE(QFileInfo(offered).fileName(), S("开票管理 2025-03-01到2025-03-31.xlsx"));
        const QJsonArray rows = ReadWorkbookRows(path);
        // 1 caption row + 4 data rows + 1 footer row = 6.
        QCOMPARE(rows.size(), 6); // captions, four rows, footer
        QCOMPARE(rows[0].toArray()[0].toString(), S("日期"));
        QCOMPARE(rows[1].toArray()[1].toString(), S("XS-1"));
        // Column 5 holds the amount as a number, 1000, not as formatted text.
        QCOMPARE(rows[1].toArray()[5].toDouble(), 1000.0);

        QCOMPARE(list->TitleLines().first(), S("起始日期: 2025-03-01 终止日期： 2025-03-31"));
        // The title tells the period of the rows shown, not of fields changed since.
        list->dtpTo->setDate(QDate(2025, 12, 31));
        const QString pdf = folder.filePath(S("list.pdf"));
        QVERIFY(list->SavePdf(pdf));
        const QString text = pdfText(pdf);
        // Unlike TitleLines, the expected text has no spaces and a plain colon, so the match
        // follows how pdfText returns the printed line.
        QVERIFY2(text.contains(S("起始日期:2025-03-01终止日期:2025-03-31")),
                 qPrintable(text.left(300)));
        QVERIFY(text.contains(S("开票管理")));
        // The reversed XT-1 and the late-evening JH-1 both appear in the printout.
        QVERIFY(text.contains(S("XT-1")) && text.contains(S("JH-1")));
    }
};

SALES_DB_TEST_MAIN(TestInvoiceManage)
#include "tst_invoicemanage.moc"
