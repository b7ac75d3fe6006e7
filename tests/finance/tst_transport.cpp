// Transport records and the transport list on both backends: the editor as
// the bills open it, its numbers, checks and writes; the list's periods,
// overdue colour, arrival, deletes, grouped bands, summaries, the query
// mode's delivery sheets and the export.

#include "core/platform/AppFolder.h"
#include "core/platform/Clock.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/Prompt.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridExporter.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/ExpenseSummaryPanel.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/TranUnit.h"
#include "finance/TransBill.h"
#include "sales/CurSaleBill.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SalesWindows.h"
#include "stock/ComeInBill.h"
#include "stock/StockWindows.h"
#include "support/AccountSetCase.h"
#include "support/FailingTrigger.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace SaleBillFixture;

namespace {

// What the editor showed when a bill opened it.
struct Shown {
    // Holds each field as the text the widget showed; the two dates are ISO strings so they
    // compare directly with the expected day.
    QString number, date, toDate, store, receiver, address, man, tel, quantity;
};

// Reads the editor's widgets while the interceptor still has the dialog open, so the values are
// the ones the bill filled in before any save or reset.
Shown shownBy(TfrmTransBill& editor) {
    return {editor.edtNo->text(),
            editor.dtpDate->date().toString(Qt::ISODate),
            editor.dtpToDate->date().toString(Qt::ISODate),
            editor.cbbStore->currentText(),
            editor.cbbAccept->currentText(),
            editor.edtGoWhere->text(),
            editor.edtMan->text(),
            editor.edtTel->text(),
            editor.edtNum->text()};
}

} // namespace

// Each test works on tables that resetRows empties and refills, with the clock fixed to the
// Wednesday below. It drives the transport editor and list directly or through the bills that open
// them, then checks prompts, widget texts and what reached tabTranPay and the operation log.
class TestTransport : public AccountSetCase {
    Q_OBJECT

    const QDate day{2026, 3, 11}; // a Wednesday

    // Counts every row in tabTranPay; the tests use it to prove that a refused or failed action
    // wrote nothing.
    qint64 records() { return count(dm, S("SELECT COUNT(*) FROM tabTranPay")); }

    // A record as the list would hold it.
    void addRecord(const char* no, int unit, const QDate& date, const char* fee,
                   const QDate& due = {}, int isto = 0, int finFlag = 0, int tranType = 0,
                   const char* quantity = "1", int store = 1) {
        // Values go in as bound parameters. The receiver, address, contact, phone, description and
        // remark are fixed texts, which the delivery-sheet test reads back as '收货方' and '备注'. An
        // invalid due date falls back to the record's own date, so by default a record is due on
        // the day it is dated. Quantity and fee pass through money() so they are stored as money
        // values, not plain numbers.
        QVERIFY(dm.ExecSql(
            S("INSERT INTO tabTranPay (TranNo, TranUnitID, StoreID, RecDate, TranType, "
              "AcceptMan, GoWhere, TranMan, Tel, GoodNum, PayType, PayMoney, GoodDesc, Remark, "
              "FinFlag, isto, todate) VALUES (?, ?, ?, ?, ?, '收货方', '地址', '联系人', '电话', "
              "?, 1, ?, '货物', '备注', ?, ?, ?)"),
            {S(no), unit, store, date, tranType, money(quantity).toVariant(),
             money(fee).toVariant(), finFlag, isto, due.isValid() ? due : date}));
    }

    // The list is shown at a fixed size so its grid, footers and summary panel lay out and report
    // visibility, and so the screenshots have content.
    std::unique_ptr<TfrmTranUnit> openList() {
        auto list = std::make_unique<TfrmTranUnit>();
        list->resize(1200, 500);
        list->show();
        return list;
    }

    // fetchAll comes first because the model may hold only a first batch of rows; without it,
    // longer lists would come back short. The numbers are returned in the model's row order.
    QStringList listedNumbers(TfrmTranUnit& list) {
        list.model()->fetchAll();
        QStringList numbers;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            numbers << list.model()->cellText(row, TfrmTranUnit::ColTranNo);
        return numbers;
    }

    // SetRecord(true, {}) opens the editor for a new record; it fills in the next number, which
    // tests read from edtNo.
    std::unique_ptr<TfrmTransBill> newEditor() {
        auto editor = std::make_unique<TfrmTransBill>();
        editor->SetRecord(true, {});
        return editor;
    }

    // Seeds the data folder and registers the finance, sales and stock windows that the tests
    // open.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterFinanceWindows();
        RegisterSalesWindows();
        RegisterStockWindows();
    }
    // Restores the sales fixture tables and empties the transport tables. It then adds two
    // carriers with IDs 1 and 2 (快运甲 and 物流乙). Warehouse 1's remark, keeper and phone feed the
    // delivery sheet, and client 10's address, contact and phone feed the editor opened from a
    // bill. MoneyFormat "0.00" gives the two-decimal texts compared below, such as "5.00".
    void resetRows() override {
        SaleBillFixture::resetTables(dm);
        clearTables(dm, {"tabTranPay", "tabTranUnit"});
        resetCounter(dm, 18);
        QVERIFY(dm.ExecSql(S("INSERT INTO tabTranUnit (ID, UnitNo, UnitName) VALUES "
                             "(1, 'U1', '快运甲'), (2, 'U2', '物流乙')")));
        QVERIFY(dm.ExecSql(S("UPDATE tabPlace SET Remark = '东门仓', ManName = '仓管王', "
                             "Tel = '555-1' WHERE ID = 1")));
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET Address = '人民路8号', ManName = '赵经理', "
                             "Phone = '021-1234' WHERE ID = 10")));
        Clock::setToday(day);
        MoneyFormat = S("0.00");
    }
    // Hands the clock an empty date so the fixed day set in resetRows does not carry past this
    // test.
    void tidyUp() override { Clock::setToday({}); }

private slots:
    // The interceptor records what each editor showed and rejects the dialog, so nothing is saved;
    // records() is still 0 at the end. The first attempt lacks right 308 and is refused. Once 308
    // is granted, an empty bill is refused next. Only with a line does the editor open.
    void billsOpenTheEditorWithTheirGoods() {
        showMainWindow();
        main->PowerList = {S("418"), S("419"), S("201")};
        const QString batch = receive(dm, P, 20, "5");
        QList<Shown> seen;
        ModalRunner::setInterceptor([&seen](QDialog& dialog) {
            if (auto* editor = qobject_cast<TfrmTransBill*>(&dialog))
                seen << shownBy(*editor);
            return int(QDialog::Rejected);
        });
        auto sale = shown_<TfrmCurSaleBill>();
        sale->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        sale->tbToTransClick();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        main->PowerList << S("308");
        prompt->clear();
        sale->tbToTransClick();
        QCOMPARE(prompt->texts(), QStringList{S("出库单中尚没有数据，不可出货!")});
        QVERIFY(sale->AddLine(saleLine(batch, "3")));
        sale->findChild<QLineEdit*>(S("edtGoWhere"))->setText(S("南京路1号"));
        sale->tbToTransClick();
        QCOMPARE(seen.size(), 1);
        const QString today = day.toString(Qt::ISODate);
        // For 2026-03-11 this is TR2603110003. The next opening below gets 0004, so each opening
        // takes a new number even though the dialog was rejected.
        const QString no = S("TR") + day.toString(S("yyMMdd")) + S("0003");
        QCOMPARE(seen[0].number, no);
        QCOMPARE(seen[0].date, today);
        QCOMPARE(seen[0].toDate, today);
        // With no warehouse chosen on the bill, the editor shows warehouse 1's name.
        QCOMPARE(seen[0].store, scalar(dm, S("SELECT PlaceName FROM tabPlace WHERE ID = 1")));
        QCOMPARE(seen[0].receiver, S("客户C"));
        QCOMPARE(seen[0].address, S("南京路1号"));
        // The contact and phone come from the client record set up in resetRows, not from the
        // bill.
        QCOMPARE(seen[0].man, S("赵经理"));
        QCOMPARE(seen[0].tel, S("021-1234"));
        // The quantity is the bill line's quantity of 3.
        QCOMPARE(seen[0].quantity, S("3"));
        QVERIFY(main->GetTranUnit());

        // The sales bill has no delivery address: the client's own is proposed.
        auto bill = shown_<TfrmSaleBill>();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        prompt->clear();
        bill->command(S("tbToTrans"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{S("出库单中尚没有数据，不可出货!")});
        QVERIFY(bill->AddLine(saleLine(batch, "2")));
        bill->command(S("tbToTrans"))->trigger();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[1].number, S("TR") + day.toString(S("yyMMdd")) + S("0004"));
        // Because the bill has no address field, the client's stored address is used.
        QCOMPARE(seen[1].address, S("人民路8号"));
        QCOMPARE(seen[1].quantity, S("2"));

        // The goods receipt needs no lines: warehouse, date and a quantity of 0.
        auto receipt = shown_<TfrmComeInBill>();
        receipt->command(S("tbToTrans"))->trigger();
        QCOMPARE(seen.size(), 3);
        // A receipt opens the editor even without lines, with quantity 0 and the same warehouse as
        // the sales bill.
        QCOMPARE(seen[2].quantity, S("0"));
        QCOMPARE(seen[2].store, seen[0].store);
        QCOMPARE(records(), qint64(0));
        prompt->setDefault(PromptAnswer::No);
    }

    // The first save leaves the editor open on the next number, with the fee reset to 0 and the
    // description cleared. A second save then stores another record. The receiver and address hold
    // quotes, percent signs and comment dashes, and reading them back unchanged shows that they
    // were stored as data.
    void newRecordsSaveInARowAndChangesKeepNumbersUnique() {
        auto editor = newEditor();
        const QString first = editor->edtNo->text();
        editor->cbbUnit->setCurrentIndex(1);
        editor->cbbAccept->setEditText(S("华东'; DROP TABLE tabTranPay; --"));
        editor->edtGoWhere->setText(S("100% \"直达\" -- 路"));
        editor->edtDesc->setText(S("箱子 50%"));
        editor->edtFee->setText(S("12.5"));
        editor->edtNum->setText(S("4"));
        editor->cbbFinFlag->setCurrentIndex(1);
        QVERIFY(editor->btnOKClick());
        const QString second = editor->edtNo->text();
        // The second number's last four digits are one more than the first's, e.g. 0003 then 0004.
        QCOMPARE(second.right(4).toInt(), first.right(4).toInt() + 1);
        QCOMPARE(editor->edtFee->text(), S("0"));
        QCOMPARE(editor->edtDesc->text(), QString());
        editor->edtFee->setText(S("3"));
        QVERIFY(editor->btnOKClick());
        QCOMPARE(records(), qint64(2));
        QCOMPARE(scalar(dm, S("SELECT AcceptMan FROM tabTranPay WHERE TranNo = ?"), {first}),
                 QVariant(S("华东'; DROP TABLE tabTranPay; --")));
        QCOMPARE(scalar(dm, S("SELECT GoWhere FROM tabTranPay WHERE TranNo = ?"), {first}),
                 QVariant(S("100% \"直达\" -- 路")));
        QCOMPARE(
            moneyOf(dm, S("SELECT PayMoney FROM tabTranPay WHERE TranNo = '") + first + S("'")),
            money("12.5"));
        // count reads the first column of the first row as a number. Here it shows that carrier
        // index 1 was stored as unit ID 2, and that FinFlag index 1 was stored as 1.
        QCOMPARE(
            count(dm, S("SELECT TranUnitID FROM tabTranPay WHERE TranNo = '") + first + S("'")),
            qint64(2));
        QCOMPARE(count(dm, S("SELECT FinFlag FROM tabTranPay WHERE TranNo = '") + first + S("'")),
                 qint64(1));
        // Each new record leaves one operation-log entry whose remark is "增加运输单 " followed by the
        // number.
        QCOMPARE(count(dm,
                       S("SELECT COUNT(*) FROM TabOperRecord WHERE WinFlag = '编辑运输记录' "
                         "AND Remark = ?"),
                       {QString(S("增加运输单 ") + first)}),
                 qint64(1));

        // Changing the first: another record's number is refused, its own kept.
        TranBillRec stored;
        // Reloads the first record through the rules and opens it for change; carrier ID 2 selects
        // combo index 1 again.
        QVERIFY(TransportRules::LoadTranBill(
            dm, scalar(dm, S("SELECT ID FROM tabTranPay WHERE TranNo = ?"), {first}).toString(),
            &stored));
        TfrmTransBill change;
        change.SetRecord(false, stored);
        QCOMPARE(change.cbbUnit->currentIndex(), 1);
        QCOMPARE(change.edtNo->text(), first);
        // Taking another record's number is refused as a duplicate. Keeping the record's own
        // number is accepted, so the uniqueness check leaves out the record being changed.
        change.edtNo->setText(second);
        prompt->clear();
        QVERIFY(!change.btnOKClick());
        QCOMPARE(prompt->texts(), QStringList{S("编号不能重复!")});
        change.edtNo->setText(first);
        change.edtRemark->setText(S("改过"));
        QVERIFY(change.btnOKClick());
        QCOMPARE(records(), qint64(2));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabTranPay WHERE TranNo = ?"), {first}),
                 QVariant(S("改过")));
        // A change logs "修改运输单 " followed by the number, once.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE Remark = ?"),
                       {QString(S("修改运输单 ") + first)}),
                 qint64(1));
    }

    // For combo fields the value column is ignored; the test clears the selection with index -1
    // instead.
    void refusalsWriteNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("said");
        QTest::newRow("no number") << "edtNo"
                                   << ""
                                   << "编号不能为空!";
        QTest::newRow("negative fee") << "edtFee"
                                      << "-1"
                                      << "数值非法!";
        QTest::newRow("fee no number") << "edtFee"
                                       << "abc"
                                       << "数值非法!";
        // A fee with three decimal places is refused like a non-number, since typed fees must be
        // whole cents.
        QTest::newRow("fee of a part of a cent") << "edtFee"
                                                 << "12.345"
                                                 << "数值非法!";
        QTest::newRow("quantity no number") << "edtNum"
                                            << "3x"
                                            << "数值非法!";
        QTest::newRow("no carrier") << "cbbUnit"
                                    << ""
                                    << "请选择承运商!";
        QTest::newRow("no warehouse") << "cbbStore"
                                      << ""
                                      << "请选择出货的仓库!";
    }
    // Each case expects a false return and exactly one prompt. Focus must land on the offending
    // field, and no row may be written.
    void refusalsWriteNothing() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, said);
        auto editor = newEditor();
        // Shown so that focusWidget reports where the refusal moved focus.
        editor->show();
        if (auto* box = editor->findChild<QComboBox*>(field))
            box->setCurrentIndex(-1);
        else
            editor->findChild<QLineEdit*>(field)->setText(value);
        QVERIFY(!editor->btnOKClick());
        QCOMPARE(prompt->texts(), QStringList{said});
        QCOMPARE(editor->focusWidget(), editor->findChild<QWidget*>(field));
        QCOMPARE(records(), qint64(0));
    }

    // A fee stored to more places than cents (before typed fees were whole
    // cents) is shown with them: the record saved with its fee untouched
    // keeps it, neither refused nor rounded, while a typed fee is whole cents.
    void aStoredFeeOfMorePlacesSavesUnchanged() {
        auto editor = newEditor();
        editor->edtFee->setText(S("12"));
        QVERIFY(editor->btnOKClick());
        // Writes a three-place fee straight into the table, past the editor's checks.
        QVERIFY(dm.ExecSql(S("UPDATE tabTranPay SET PayMoney = ?"), {money("12.345").toVariant()}));
        TranBillRec stored;
        QVERIFY(TransportRules::LoadTranBill(
            dm, scalar(dm, S("SELECT ID FROM tabTranPay")).toString(), &stored));
        TfrmTransBill change;
        change.SetRecord(false, stored);
        QCOMPARE(change.edtFee->text(), S("12.345"));
        change.edtRemark->setText(S("改过"));
        prompt->clear();
        QVERIFY2(change.btnOKClick(), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(moneyOf(dm, S("SELECT PayMoney FROM tabTranPay")), money("12.345"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabTranPay")), QVariant(S("改过")));
        // Changing the fee makes it a typed fee, so three places are refused again and the stored
        // 12.345 stays.
        change.edtFee->setText(S("12.355"));
        prompt->clear();
        QVERIFY(!change.btnOKClick());
        QCOMPARE(prompt->texts(), QStringList{S("数值非法!")});
        QCOMPARE(moneyOf(dm, S("SELECT PayMoney FROM tabTranPay")), money("12.345"));
    }

    // A trigger makes the INSERT fail. The editor must report the failure and keep the number and
    // text, and it logs nothing. Once the trigger is removed, the same editor saves on its first
    // try.
    void aFailedSaveKeepsWhatWasTyped() {
        auto editor = newEditor();
        const QString number = editor->edtNo->text();
        editor->edtDesc->setText(S("保留"));
        QVERIFY(TestTriggers::failOn(dm, S("tabTranPay"), S("INSERT"), true));
        QVERIFY(!editor->btnOKClick());
        // The trigger is removed right after the failing click, so the final save is not blocked.
        TestTriggers::failOn(dm, S("tabTranPay"), S("INSERT"), false);
        QCOMPARE(prompt->texts(), QStringList{S("数据保存失败!")});
        QCOMPARE(editor->edtNo->text(), number);
        QCOMPARE(editor->edtDesc->text(), S("保留"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord")), qint64(0));
        QVERIFY(editor->btnOKClick());
        QCOMPARE(records(), qint64(1));
    }

    // Another clerk deletes a stored record while it is open here: its save
    // is refused with the deleted record's text, writes nothing and logs
    // nothing, through the editor (which reads the record again first) and
    // through the rules alone.
    void aRecordDeletedElsewhereIsNotSaved_data() {
        QTest::addColumn<bool>("throughEditor");
        QTest::newRow("editor") << true;
        QTest::newRow("rules alone") << false;
    }
    void aRecordDeletedElsewhereIsNotSaved() {
        QFETCH(bool, throughEditor);
        addRecord("TR-1", 1, day, "12");
        const QString id = scalar(dm, S("SELECT ID FROM tabTranPay")).toString();
        TranBillRec stored;
        QVERIFY(TransportRules::LoadTranBill(dm, id, &stored));
        TfrmTransBill editor;
        editor.SetRecord(false, stored);
        {
            // A second connection stands in for another clerk. It is scoped so that it is closed
            // before this side tries to save.
            TdmPublic other;
            QVERIFY(other.ConnectMain(dm.ConnStr));
            QVERIFY(TransportRules::DeleteTranBills(other, {id.toLongLong()}));
            other.CloseMain();
        }
        // Taken after the other connection's delete, so entries written by that delete do not
        // count against the refused save.
        const qint64 logged = count(dm, S("SELECT COUNT(*) FROM TabOperRecord"));
        prompt->clear();
        if (throughEditor) {
            editor.edtRemark->setText(S("改过"));
            QVERIFY(!editor.btnOKClick());
            QCOMPARE(prompt->texts(), QStringList{StoredText::Deleted});
        } else {
            stored.Remark = S("改过");
            StoredChange change = StoredChange::None;
            // The rules report the reason through the StoredChange out-parameter, and the editor's
            // prompt text is derived from it.
            QVERIFY(!TransportRules::SaveTranBill(dm, stored, nullptr, &change));
            QCOMPARE(change, StoredChange::Deleted);
            QCOMPARE(StoredDocumentCheck::text(change), StoredText::Deleted);
        }
        QCOMPARE(records(), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord")), logged);
    }

    // The stored carrier, warehouse and transport type match no list entry, so each combo falls
    // back to its first item while the number still shows.
    void aGoneCarrierOpensOnTheFirst() {
        TranBillRec record;
        record.ID = S("77");
        record.TranNo = S("TR-OLD");
        record.TranUnitID = S("999");
        record.StoreID = S("999");
        record.TranType = 9;
        TfrmTransBill editor;
        editor.SetRecord(false, record);
        QCOMPARE(editor.cbbUnit->currentIndex(), 0);
        QCOMPARE(editor.cbbStore->currentIndex(), 0);
        QCOMPARE(editor.cbbTranType->currentIndex(), 0);
        QCOMPARE(editor.edtNo->text(), S("TR-OLD"));
    }

    void periodsFollowTheClock_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("period");
        QTest::addColumn<QStringList>("listed");
        const QStringList all{S("A"), S("B"), S("C"), S("D"), S("E"), S("F")};
        // A 2026-03-08 Sunday, B 03-09 Monday, C 03-15 Sunday, D 03-16 Monday,
        // E 2025-03-20, F 2026-04-01.
        QTest::newRow("Sunday looks ahead")
            << QDate(2026, 3, 8) << int(ListPeriod::Week) << QStringList{S("B"), S("C")};
        // Weeks run Monday to Sunday: 03-11 lists Monday 03-09 through Sunday 03-15.
        QTest::newRow("Wednesday")
            << QDate(2026, 3, 11) << int(ListPeriod::Week) << QStringList{S("B"), S("C")};
        // On Monday 03-16 a new week starts, so only D is listed.
        QTest::newRow("Monday") << QDate(2026, 3, 16) << int(ListPeriod::Week)
                                << QStringList{S("D")};
        // Month compares only the month, so E from March 2025 is listed and F from April is not.
        QTest::newRow("March of every year") << QDate(2026, 3, 2) << int(ListPeriod::Month)
                                             << QStringList{S("A"), S("B"), S("C"), S("D"), S("E")};
        // Year keeps every 2026 date and leaves out E.
        QTest::newRow("this year") << QDate(2026, 3, 2) << int(ListPeriod::Year)
                                   << QStringList{S("A"), S("B"), S("C"), S("D"), S("F")};
        QTest::newRow("all") << QDate(2026, 3, 2) << int(ListPeriod::All) << all;
        // From the 1st of the month through the 15th: A, B and C, but not D on the 16th.
        QTest::newRow("month start to today")
            << QDate(2026, 3, 15) << int(ListPeriod::Range) << QStringList{S("A"), S("B"), S("C")};
    }
    // The expected lists run A to F in both number order and the order the records were added, not
    // in date order, since E from 2025 follows D.
    void periodsFollowTheClock() {
        QFETCH(QDate, today);
        QFETCH(int, period);
        QFETCH(QStringList, listed);
        addRecord("A", 1, QDate(2026, 3, 8), "1");
        addRecord("B", 1, QDate(2026, 3, 9), "1");
        addRecord("C", 1, QDate(2026, 3, 15), "1");
        addRecord("D", 1, QDate(2026, 3, 16), "1");
        addRecord("E", 1, QDate(2025, 3, 20), "1");
        addRecord("F", 1, QDate(2026, 4, 1), "1");
        // Set before the list opens and before the period is chosen, so the period is worked out
        // from this day.
        Clock::setToday(today);
        auto list = openList();
        list->SetPeriod(static_cast<ListPeriod>(period));
        QCOMPARE(listedNumbers(*list), listed);
    }

    // 9999-12-31 is the last day a date field takes: a range or a day
    // ending on it still lists what is dated on it.
    void theLastDayIsListed_data() {
        QTest::addColumn<bool>("queryMode");
        QTest::newRow("month start to today") << false;
        QTest::newRow("one day per carrier") << true;
    }
    // Query mode lists only the chosen day, Z. The month-to-today range also lists Y on the 30th.
    // Sorting removes order from the check.
    void theLastDayIsListed() {
        QFETCH(bool, queryMode);
        const QDate last(9999, 12, 31);
        addRecord("Z", 1, last, "1");
        addRecord("Y", 1, QDate(9999, 12, 30), "1");
        Clock::setToday(last);
        auto list = openList();
        if (queryMode) {
            list->SetMode(TfrmTranUnit::Mode::Query);
            // Moving to the 30th first makes setting the 31st a real change; QDateEdit emits no
            // change signal when given the date it already holds.
            list->findChild<QDateEdit*>(S("dtpFrom"))->setDate(QDate(9999, 12, 30));
            list->findChild<QDateEdit*>(S("dtpFrom"))->setDate(last);
        } else {
            list->SetPeriod(ListPeriod::Range);
        }
        QStringList listed = listedNumbers(*list);
        listed.sort();
        QCOMPARE(listed, (queryMode ? QStringList{S("Z")} : QStringList{S("Y"), S("Z")}));
    }

    // A record is red when it is due today or earlier and has not arrived. DUE is due today and
    // red. LATER is due tomorrow. IN is overdue but arrived (isto 1), so neither of those is red.
    void overdueRowsAreRedUntilArrived() {
        addRecord("DUE", 1, day.addDays(-2), "5", day);
        addRecord("LATER", 1, day.addDays(-2), "5", day.addDays(1));
        addRecord("IN", 1, day.addDays(-2), "5", day.addDays(-1), 1);
        auto list = openList();
        const auto colour = [&list](int row) {
            return list->model()->index(row, 3).data(Qt::ForegroundRole).value<QColor>();
        };
        QCOMPARE(listedNumbers(*list), (QStringList{S("DUE"), S("LATER"), S("IN")}));
        QCOMPARE(colour(0), QColor(Qt::red));
        QVERIFY(colour(1) != QColor(Qt::red));
        QVERIFY(colour(2) != QColor(Qt::red));
        QCOMPARE(list->model()->cellText(0, TfrmTranUnit::ColIsto), S("未"));
        QCOMPARE(list->model()->cellText(2, TfrmTranUnit::ColIsto), S("到"));
        screenshot(*list, S("transport_list_overdue"));
        // Marking the current row as arrived clears its red and shows 到.
        list->grid()->setCurrentIndex(list->model()->index(0, 3));
        list->findChild<QAction*>(S("btnIsto"))->trigger();
        QVERIFY(colour(0) != QColor(Qt::red));
        QCOMPARE(list->model()->cellText(0, TfrmTranUnit::ColIsto), S("到"));
        // The fee footer sums the three listed fees, 5 + 5 + 5 = 15.
        QVERIFY(list->grid()->footerText(TfrmTranUnit::ColPayMoney).contains(S("15")));
    }

    // With nothing selected, deleting is refused. X1 and X3 are then selected. The confirmation
    // defaults to No, so Cancel deletes nothing. When the DELETE trigger fails, all three rows
    // remain and nothing is logged, so the two deletes happen together or not at all.
    void deletesAskAndRunAllOrNone() {
        addRecord("X1", 1, day, "1");
        addRecord("X2", 1, day, "2");
        addRecord("X3", 1, day, "3");
        auto list = openList();
        list->findChild<QAction*>(S("actDelete"))->trigger();
        QCOMPARE(prompt->texts(), QStringList{S("没有记录可以删除!")});
        list->grid()->selectRow(0);
        list->grid()->selectionModel()->select(
            list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        prompt->clear();
        prompt->setDefault(PromptAnswer::Cancel);
        list->DeleteRecords();
        QCOMPARE(prompt->requests().value(0).defaultNo, true);
        QCOMPARE(records(), qint64(3));
        prompt->setDefault(PromptAnswer::Ok);
        QVERIFY(TestTriggers::failOn(dm, S("tabTranPay"), S("DELETE"), true));
        prompt->clear();
        list->DeleteRecords();
        TestTriggers::failOn(dm, S("tabTranPay"), S("DELETE"), false);
        QVERIFY(prompt->said(S("删除失败！")));
        QCOMPARE(records(), qint64(3));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord")), qint64(0));
        // Rows 0 and 2 (X1 and X3) are selected again before the delete that succeeds.
        list->grid()->selectRow(0);
        list->grid()->selectionModel()->select(
            list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->DeleteRecords();
        QCOMPARE(listedNumbers(*list), QStringList{S("X2")});
        // One log entry per deleted record.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE WinFlag = '运输管理'")),
                 qint64(2));
    }

    // Grouping by carrier orders G1 and G3 (快运甲) before G2 (物流乙). Only a group's first row carries
    // band text, so row 1 has none. 快运甲's band counts 2 records, quantity 2 + 3 = 5.00 and fee 10
    // + 20 = 30.00.
    void groupRowsCarryCountsAndSums() {
        addRecord("G1", 1, day, "10", {}, 0, 0, 0, "2");
        addRecord("G2", 2, day, "7", {}, 0, 0, 0, "1");
        addRecord("G3", 1, day, "20", {}, 0, 0, 0, "3");
        auto list = openList();
        list->GroupBy(TfrmTranUnit::ColUnitName);
        QCOMPARE(listedNumbers(*list), (QStringList{S("G1"), S("G3"), S("G2")}));
        const QString first = list->bands()->bandText(0);
        QVERIFY2(first.contains(S("承运商: 快运甲")) && first.contains(S("共 2 条;")) &&
                     first.contains(S("数量5.00;")) && first.contains(S("费用30.00;")),
                 qPrintable(first));
        QCOMPARE(list->bands()->bandText(1), QString());
        QVERIFY(list->bands()->bandText(2).contains(S("共 1 条;")));
        QVERIFY(list->bands()->bandText(2).contains(S("费用7.00;")));
        screenshot(*list, S("transport_list_grouped"));
        // Passing -1 removes the grouping and its bands.
        list->GroupBy(-1);
        QCOMPARE(list->bands()->bandText(0), QString());
    }

    void summariesSumTheListedFees_data() {
        QTest::addColumn<int>("summary");
        QTest::addColumn<QStringList>("rows");
        // S1 has FinFlag 0 (60); S2 and S3 have FinFlag 1 (30 + 10 = 40).
        QTest::newRow("settled") << int(TfrmTranUnit::Summary::Settled)
                                 << QStringList{S("未结清|60.00"), S("已结清|40.00")};
        // Carrier 1 holds S1 and S3 (60 + 10 = 70); carrier 2 holds S2 (30).
        QTest::newRow("carrier") << int(TfrmTranUnit::Summary::Carrier)
                                 << QStringList{S("快运甲|70.00"), S("物流乙|30.00")};
        QTest::newRow("month") << int(TfrmTranUnit::Summary::Month)
                               << QStringList{S("03月份|100.00")};
        // Type 0 sums to 60 and type 1 to 30. S3's type 7 has no name and is left out of the
        // summary.
        QTest::newRow("mode, outside the list skipped")
            << int(TfrmTranUnit::Summary::Mode) << QStringList{S("押金|60.00"), S("保险|30.00")};
        // addRecord gives every record the same PayType, so a single row holds all 100.00.
        QTest::newRow("settlement")
            << int(TfrmTranUnit::Summary::Settlement) << QStringList{S("结2|100.00")};
    }
    // Each summary row is compared as its first two cells joined by '|'. The footer counts the
    // rows, and the third cell is a share ending in '%'.
    void summariesSumTheListedFees() {
        QFETCH(int, summary);
        QFETCH(QStringList, rows);
        addRecord("S1", 1, day, "60", {}, 0, 0, 0);
        addRecord("S2", 2, day, "30", {}, 0, 1, 1);
        addRecord("S3", 1, day, "10", {}, 0, 1, 7);
        auto list = openList();
        list->Summarise(static_cast<TfrmTranUnit::Summary>(summary));
        ExpenseSummaryPanel* panel = list->summaryPanel();
        QVERIFY(panel->isVisible());
        QStringList shown;
        for (int row = 0; row < panel->rows().size(); ++row)
            shown << panel->rowTexts(row).mid(0, 2).join(QLatin1Char('|'));
        QCOMPARE(shown, rows);
        QCOMPARE(panel->grid()->footerText(0), S("共") + QString::number(rows.size()) + S("条"));
        QVERIFY(panel->rowTexts(0).at(2).endsWith(QLatin1Char('%')));
    }

    // An empty list still shows the summary, with zero rows and a zero total. Rows supplied by
    // hand then test the shares and sorting: 9 of 5.004 + 9 + 5 = 19.004 gives 47.36%.
    void summaryOfAnEmptyListAndItsSorting() {
        auto list = openList();
        list->Summarise(TfrmTranUnit::Summary::Carrier);
        ExpenseSummaryPanel* panel = list->summaryPanel();
        QCOMPARE(panel->rows().size(), 0);
        QCOMPARE(panel->grid()->footerText(0), S("共0条"));
        QCOMPARE(panel->grid()->footerText(1), S("合计：￥0.00"));

        panel->showRows({{S("甲"), money("5.004")}, {S("乙"), money("9")}, {S("丙"), money("5")}});
        QCOMPARE(panel->rowTexts(1).at(2), S("47.36%"));
        // Sorting by amount ascending: 甲 (5.004) and 丙 (5) are both 5.00 to the cent and keep
        // their order, and 乙 (9) comes last.
        panel->grid()->horizontalHeader()->sectionClicked(1);
        // Amounts equal to the cent keep their order.
        QCOMPARE(panel->rowTexts(0).at(0), S("甲"));
        QCOMPARE(panel->rowTexts(1).at(0), S("丙"));
        QCOMPARE(panel->rowTexts(2).at(0), S("乙"));
        // Sorting by share puts 乙, the largest share, first.
        panel->grid()->horizontalHeader()->sectionClicked(2);
        QCOMPARE(panel->rowTexts(0).at(0), S("乙"));
    }

    // Query mode shows one page for each carrier and warehouse with records on the chosen day. Q1
    // and Q3 (carrier 1) make page 1 and Q2 (carrier 2) makes page 2. Q4, dated the day before, is
    // not listed.
    void queryModePagesPerCarrierAndWarehouse() {
        addRecord("Q1", 1, day, "10", day.addDays(2), 0, 0, 1, "2");
        addRecord("Q2", 2, day, "7", day.addDays(2), 0, 0, 0, "1");
        addRecord("Q3", 1, day, "5", day.addDays(2), 0, 0, 1, "3");
        addRecord("Q4", 1, day.addDays(-1), "5");
        auto list = openList();
        list->SetMode(TfrmTranUnit::Mode::Query);
        QVERIFY(!list->findChild<QAction*>(S("actNew"))->isVisible());
        QVERIFY(list->findChild<QAction*>(S("actNext"))->isVisible());
        QCOMPARE(list->pageText(), S("第 1 页, 共 2 页"));
        QCOMPARE(listedNumbers(*list), (QStringList{S("Q1"), S("Q3")}));
        // The sheet header describes the current page: warehouse 1's remark, keeper and phone, the
        // page's quantity 2 + 3 = 5.00, the type name for type 1 and the due date. Each listed
        // record gives one entry in records.
        const TemplateData sheet = list->DeliverySheet();
        QCOMPARE(sheet.common.value(S("cell1")), std::optional<QString>(S("承运商:   快运甲")));
        QCOMPARE(sheet.common.value(S("Cell2")), std::optional<QString>(S("提货地址: 东门仓")));
        QCOMPARE(sheet.common.value(S("Cell3")), std::optional<QString>(S("提货数量: 5.00")));
        QCOMPARE(sheet.common.value(S("Cell4")), std::optional<QString>(S("联系人:   仓管王")));
        QCOMPARE(sheet.common.value(S("Cell5")), std::optional<QString>(S("联系电话: 555-1")));
        QCOMPARE(sheet.common.value(S("Cell7")), std::optional<QString>(S("运输方式: 保险")));
        QCOMPARE(sheet.common.value(S("Cell8")),
                 std::optional<QString>(S("送货日期: ") + day.addDays(2).toString(Qt::ISODate)));
        QCOMPARE(sheet.records.size(), 2);
        QCOMPARE(sheet.records[1].value(S("Cell9")), std::optional<QString>(S("收货方")));
        QCOMPARE(sheet.records[1].value(S("Cell17")), std::optional<QString>(S("备注")));
        QVERIFY(sheet.records[1].value(S("Cell15")) == std::optional<QString>(S("结2")));
        // Lays the sheet out with the Trans.frf template; no "unknown:" text means the template
        // knows every cell name the sheet fills.
        QCOMPARE(FinanceLaidOut(sheet).contains(S("unknown:")), false);
        list->NextPage();
        QCOMPARE(list->pageText(), S("第 2 页, 共 2 页"));
        QCOMPARE(listedNumbers(*list), QStringList{S("Q2")});
        // NextPage on the last page stays there.
        list->NextPage();
        QCOMPARE(list->pageText(), S("第 2 页, 共 2 页"));
        screenshot(*list, S("transport_list_query_mode"));
        // A start date with no records empties the list, and printing is then refused.
        list->findChild<QDateEdit*>(S("dtpFrom"))->setDate(day.addDays(5));
        QCOMPARE(list->pageText(), S("无记录."));
        QCOMPARE(list->model()->rowCount(), 0);
        prompt->clear();
        list->Print();
        QCOMPARE(prompt->texts(), QStringList{S("报表记录不能为空！")});
        // Back in edit mode the new action shows again, and the All period lists all four records.
        list->SetMode(TfrmTranUnit::Mode::Edit);
        QVERIFY(list->findChild<QAction*>(S("actNew"))->isVisible());
        list->SetPeriod(ListPeriod::All);
        QCOMPARE(listedNumbers(*list).size(), 4);
    }

    // Exports the grid to a workbook in a temporary folder and reads it back. Row 0 holds the
    // headers. Column 7 shows type 2 by its name, 标志费, and the fee comes back as the number 12.5,
    // not as text.
    void exportReadsBack() {
        addRecord("E1", 1, day, "12.5", {}, 0, 1, 2, "3");
        auto list = openList();
        QTemporaryDir folder;
        const QString path = folder.filePath(S("trans.xlsx"));
        QString error;
        QVERIFY2(GridExporter::write(*list->grid(), path, S("运输管理"), &error),
                 qPrintable(error));
        const QJsonArray rows = ReadWorkbookRows(path);
        QVERIFY(rows.size() >= 2);
        const QJsonArray header = rows.at(0).toArray();
        QCOMPARE(header.at(0).toString(), S("到货"));
        QCOMPARE(header.at(2).toString(), S("单号"));
        const QJsonArray first = rows.at(1).toArray();
        QCOMPARE(first.at(2).toString(), S("E1"));
        QCOMPARE(first.at(3).toString(), S("快运甲"));
        QCOMPARE(first.at(7).toString(), S("标志费"));
        QCOMPARE(first.at(14).toDouble(), 12.5);
    }

private:
    template <class Window> std::unique_ptr<Window> shown_() { return shown<Window>(); }
    // Returns the texts that the Trans.frf layout produces from the sheet, for checks on its
    // content.
    static QString FinanceLaidOut(const TemplateData& data) {
        return FinanceFixture::laidOutTexts(S("Trans.frf"), data);
    }
};

SALES_DB_TEST_MAIN(TestTransport)
#include "tst_transport.moc"
