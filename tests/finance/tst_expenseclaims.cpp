// Expense claims on both backends: the list by period and state with its
// rights, the entry dialog, the signed approval (all or none), the summaries
// and the import into an expense bill, which takes each claim once.

#include "core/accounts/PwdHash.h"
#include "core/accounts/Sign.h"
#include "core/platform/AppFolder.h"
#include "core/platform/Clock.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DisplayFormats.h"
#include "core/shell/Main.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GroupBands.h"
#include "core/widgets/PagedQueryModel.h"
#include "finance/Approve.h"
#include "finance/ExpenseSummaryPanel.h"
#include "finance/FinanceFixture.h"
#include "finance/FinanceWindows.h"
#include "finance/OtherEarning.h"
#include "finance/Transport.h"
#include "finance/TransportAdd.h"
#include "finance/TransportRules.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace FinanceFixture;

// claim() writes claims straight into tabTransport, so each test sets up exactly the rows it
// needs, and the list, approval and entry windows then read them back. resetRows() pins today to
// the member day, which makes the default day filter and the dated claim numbers predictable. It
// also seeds two expense types under 002 and the account boss, whose password "pw" is used for
// signing.
class TestExpenseClaims : public AccountSetCase {
    Q_OBJECT

    const QDate day{2026, 5, 20};

    // state goes to FinFlag and external to ExpFlag. The list and summaries show FinFlag 0, 1 and
    // 2 as 新增, 批准 and 否决, and ExpFlag 0 and 1 as internal and external costs. The description is
    // "描述" plus the number, which the import test reads back as a bill line's remark.
    qint64 claim(const char* no, const QDate& date, const char* type, const char* fee,
                 int state = 0, int external = 0, const char* unit = "财务部",
                 const char* man = "张三") {
        dm.ExecSql(S("INSERT INTO tabTransport (TranBillNo, ExpType, ExpFlag, TranUnit, RecDate, "
                     "ManName, GoodDesc, TranFee, FinFlag, Leader, Remark) VALUES (?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, '', '')"),
                   {S(no), S(type), external, S(unit), date, S(man), QString(S("描述") + S(no)),
                    money(fee).toVariant(), state});
        // count() returns the selected value here, the new row's ID, looked up by bill number, so
        // each test gives its claims distinct numbers.
        return count(dm, S("SELECT ID FROM tabTransport WHERE TranBillNo = ?"), {S(no)});
    }
    qint64 stateOf(qint64 id) {
        return count(dm, S("SELECT FinFlag FROM tabTransport WHERE ID = ?"), {id});
    }
    // Loads all rows of the model before reading them, then returns the bill-number column in the
    // list's row order.
    QStringList listed(TfrmTransport& list) {
        list.model()->fetchAll();
        QStringList numbers;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            numbers << list.model()->cellText(row, TfrmTransport::ColNo);
        return numbers;
    }
    // Fetches every row before selecting, so the import sees every listed claim.
    void selectAll(TfrmTransport& list) {
        list.model()->fetchAll();
        list.grid()->selectAll();
    }
    // Signs as `account` with `password` when the approval asks.
    void signAs(const QString& account, const QString& password) {
        // The account and password are captured by value, so the interceptor outlives this call.
        // Dialogs other than the signing dialog are rejected. The signing dialog returns whatever
        // result its OK button left, which is how a wrong password reaches the approval as a
        // failed signature.
        ModalRunner::setInterceptor([account, password](QDialog& dialog) {
            auto* sign = qobject_cast<TfrmSign*>(&dialog);
            if (!sign)
                return int(QDialog::Rejected);
            sign->edtUser->setText(account);
            sign->edtPwd->setText(password);
            sign->btnOk->click();
            return sign->result();
        });
    }

    // The data folder must be seeded successfully, or the case fails here.
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterFinanceWindows();
    }
    // tabTransport is emptied explicitly, and the boss row and TabAuthor row 19 are deleted before
    // being inserted, so repeated resets never duplicate them. The password is stored through
    // PwdHash::stored from "pw", which signAs supplies later. MoneyFormat "0.00" makes amounts
    // read as "10.00" in bands and summaries.
    void resetRows() override {
        resetTables(dm);
        dm.ExecSql(S("DELETE FROM tabTransport"));
        dm.ExecSql(S("INSERT INTO tabEarningType (ID, pID, EarningName, mFlag, ChdNum) VALUES "
                     "('002001', '002', '运输费', 0, 0), ('002002', '002', '电费', 0, 0)"));
        dm.ExecSql(S("DELETE FROM TabAuthor WHERE ID = 19"));
        dm.ExecSql(S("INSERT INTO TabAuthor (ID, AuthorNum) VALUES (19, 2)"));
        dm.ExecSql(S("DELETE FROM tabPower WHERE Acct = 'boss'"));
        dm.ExecSql(S("INSERT INTO tabPower (Acct, Pwd, Qx) VALUES ('boss', ?, '112,')"),
                   {PwdHash::stored(S("pw"))});
        Clock::setToday(day);
        MoneyFormat = S("0.00");
    }
    // Clears the day pinned in resetRows.
    void tidyUp() override { Clock::setToday({}); }

private slots:
    // By default the list shows today's claims of every state, so FY-4 from yesterday is missing
    // and the fee footer sums 10 + 20 + 30 = 60. The Approved filter leaves FY-2, and widening the
    // period to All brings back FY-4, approved yesterday.
    void listShowsTodaysClaimsByStateAndRights() {
        claim("FY-1", day, "002001", "10", 0);
        claim("FY-2", day, "002002", "20", 1);
        claim("FY-3", day, "002001", "30", 2);
        claim("FY-4", day.addDays(-1), "002001", "40", 1);
        TfrmTransport list;
        list.resize(1100, 500);
        list.show();
        QCOMPARE(listed(list), (QStringList{S("FY-1"), S("FY-2"), S("FY-3")}));
        QCOMPARE(list.model()->cellText(0, TfrmTransport::ColFinFlag), S("新增"));
        QCOMPARE(list.model()->cellText(1, TfrmTransport::ColType), S("电费"));
        QCOMPARE(list.model()->cellText(2, TfrmTransport::ColExpFlag), S("内部费用"));
        QVERIFY(list.grid()->footerText(TfrmTransport::ColFee).contains(S("60")));
        QVERIFY(list.grid()->isColumnHidden(TfrmTransport::ColDesc));
        list.SetState(TfrmTransport::State::Approved);
        QCOMPARE(listed(list), QStringList{S("FY-2")});
        list.SetPeriod(ListPeriod::All);
        QCOMPARE(listed(list), (QStringList{S("FY-2"), S("FY-4")}));

        // Before SetRights, add and approval are both hidden. The first flag shows add, delete and
        // the import, and the second shows approval; with the first flag false, the import is
        // hidden again.
        QVERIFY(!list.action("actAdd")->isVisible());
        QVERIFY(!list.action("actApprove")->isVisible());
        list.SetRights(true, false);
        for (const char* name : {"actAdd", "actDelete", "tbToExpense"})
            QVERIFY(list.action(name)->isVisible());
        QVERIFY(!list.action("actApprove")->isVisible());
        list.SetRights(false, true);
        QVERIFY(list.action("actApprove")->isVisible());
        QVERIFY(!list.action("tbToExpense")->isVisible());

        list.SetState(TfrmTransport::State::All);
        list.GroupBy(TfrmTransport::ColFinFlag);
        // Grouped by state, the first band holds the new claims, here FY-1 alone: one row of
        // 10.00.
        const QString band = list.bands()->bandText(0);
        QVERIFY2(band.contains(S("共 1 条;")) && band.contains(S("费用为: 10.00;")),
                 qPrintable(band));
        screenshot(list, S("claims_list_grouped"));
    }

    // Each expected row is the summary's label and amount joined by "|". The three claims give, by
    // type, 运输费 10 + 30 = 40 and 电费 20; by kind, internal 10 and external 20 + 30 = 50; one month
    // with all 60; and by handler, 张三 10 + 30 = 40 and 李四 20.
    void summariesOfClaims_data() {
        QTest::addColumn<int>("summary");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("type") << int(TfrmTransport::Summary::Type)
                              << QStringList{S("运输费|40.00"), S("电费|20.00")};
        QTest::newRow("kind") << int(TfrmTransport::Summary::Kind)
                              << QStringList{S("内部费用|10.00"), S("外部费用|50.00")};
        QTest::newRow("state") << int(TfrmTransport::Summary::State)
                               << QStringList{S("新增|10.00"), S("批准|20.00"), S("否决|30.00")};
        QTest::newRow("month") << int(TfrmTransport::Summary::Month)
                               << QStringList{S("05月份|60.00")};
        QTest::newRow("handler") << int(TfrmTransport::Summary::Man)
                                 << QStringList{S("张三|40.00"), S("李四|20.00")};
    }
    void summariesOfClaims() {
        QFETCH(int, summary);
        QFETCH(QStringList, rows);
        claim("FY-1", day, "002001", "10", 0, 0);
        claim("FY-2", day, "002002", "20", 1, 1, "华东商贸", "李四");
        claim("FY-3", day, "002001", "30", 2, 1, "华东商贸");
        TfrmTransport list;
        list.Summarise(static_cast<TfrmTransport::Summary>(summary));
        QStringList shown;
        for (int row = 0; row < list.summaryPanel()->rows().size(); ++row)
            shown << list.summaryPanel()->rowTexts(row).mid(0, 2).join(QLatin1Char('|'));
        QCOMPARE(shown, rows);
        // Every kind of summary totals the same 60.00 in footer column 1.
        QCOMPARE(list.summaryPanel()->grid()->footerText(1), S("合计：60.00"));
    }

    // The dialog opens on a number built from today's date and a four-digit sequence, on today's
    // date, and with the first organisation by OrgID as the unit. SetKind(1) offers 北方供应 and 华东商贸
    // as units, and the claim saved afterwards carries ExpFlag 1.
    void entryDialogSavesClaimsOneAfterAnother() {
        TfrmTransport list;
        TfrmTransportAdd add;
        const QString first = S("FY-") + day.toString(S("yyyyMMdd")) + S("-0003");
        QCOMPARE(add.edtNo->text(), first);
        QCOMPARE(add.dtpDate->date(), day);
        QCOMPARE(add.cbbUnit->itemText(0), scalar(dm, S("SELECT OrgName FROM tabOrg ORDER BY "
                                                        "OrgID"))
                                               .toString());
        add.SetKind(1);
        QVERIFY(add.cbbUnit->findText(S("北方供应")) >= 0);
        QVERIFY(add.cbbUnit->findText(S("华东商贸")) >= 0);

        // Refusals, each writing nothing.
        add.edtFee->setText(S("5"));
        // btnOKClick returns false on a refusal; the type is checked before the fee here, since
        // the fee "5" is valid.
        QVERIFY(!add.btnOKClick());
        QCOMPARE(prompt->lastText(), S("请选择费用类型!"));
        QVERIFY(add.typeNode(S("002001")));
        QCOMPARE(add.typeNode(S("002001"))->text(0), S("运输费【支出】"));
        QVERIFY(!add.typeNode(S("001"))); // income types are not offered
        add.ChooseType(add.typeNode(S("002001")));
        QCOMPARE(add.edtType->text(), S("运输费"));
        // A negative amount, text and 0.005 are all refused with the same message, and none of the
        // four refusals writes a row.
        add.edtFee->setText(S("-1"));
        QVERIFY(!add.btnOKClick());
        QCOMPARE(prompt->lastText(), S("数值非法!"));
        add.edtFee->setText(S("abc"));
        QVERIFY(!add.btnOKClick());
        QCOMPARE(prompt->lastText(), S("数值非法!"));
        add.edtFee->setText(S("0.005"));
        QVERIFY(!add.btnOKClick());
        QCOMPARE(prompt->lastText(), S("数值非法!"));
        QCOMPARE(rowsIn(dm, "tabTransport"), qint64(0));

        // The unit, handler and description are typed with quotes, "--" and "%", along with the
        // fee 88.5 and a date three days back. Each is stored as typed, the state starts at 0 and
        // the type id is 002001.
        add.cbbUnit->setCurrentText(S("华东'--%商贸"));
        add.cbbMan->setCurrentText(S("李四"));
        add.edtDesc->setText(S("差旅 \"100%\" --"));
        add.edtFee->setText(S("88.5"));
        add.dtpDate->setDate(day.addDays(-3));
        QVERIFY(add.btnOKClick());
        QCOMPARE(rowsIn(dm, "tabTransport"), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT TranBillNo FROM tabTransport")).toString(), first);
        QCOMPARE(count(dm, S("SELECT FinFlag FROM tabTransport")), qint64(0));
        QCOMPARE(count(dm, S("SELECT ExpFlag FROM tabTransport")), qint64(1));
        QCOMPARE(scalar(dm, S("SELECT ExpType FROM tabTransport")).toString(), S("002001"));
        QCOMPARE(scalar(dm, S("SELECT TranUnit FROM tabTransport")).toString(), S("华东'--%商贸"));
        QCOMPARE(scalar(dm, S("SELECT GoodDesc FROM tabTransport")).toString(),
                 S("差旅 \"100%\" --"));
        QCOMPARE(moneyOf(dm, S("SELECT TranFee FROM tabTransport")), money("88.5"));
        // The next claim: a fresh number of today, the type kept.
        QCOMPARE(add.edtNo->text(), S("FY-") + day.toString(S("yyyyMMdd")) + S("-0004"));
        QCOMPARE(add.edtType->text(), S("运输费"));
        QCOMPARE(add.edtFee->text(), S("0"));
        // Reusing the saved number is refused. Choosing the type tree's top item leaves the type
        // id a null string.
        add.edtNo->setText(first);
        QVERIFY(!add.btnOKClick());
        QCOMPARE(prompt->lastText(), S("编号不能重复!"));
        add.ChooseType(add.tvType->topLevelItem(0));
        QCOMPARE(add.typeId(), QString());
    }

    // The approval lists only undecided claims in date order, so FY-D, already approved, is left
    // out and yesterday's FY-B comes first. The fee footer is 100.25 + 50 + 7 = 157.25. Row 0 is
    // B, marked 2, and row 1 is A, marked 1, and the panel shows 100.25, the amount of A, the one
    // row marked 1.
    void approvalWritesSignedDecisionsAllOrNone() {
        const qint64 a = claim("FY-A", day, "002001", "100.25");
        const qint64 b = claim("FY-B", day.addDays(-1), "002002", "50");
        const qint64 c = claim("FY-C", day, "002001", "7");
        claim("FY-D", day, "002001", "9", 1);
        TfrmApprove approve;
        approve.resize(800, 400);
        approve.show();
        QCOMPARE(approve.rowCount(), 3);
        QCOMPARE(approve.rowId(0), b); // date order
        QCOMPARE(approve.grid()->footerText(TfrmApprove::ColState), S("共 3 条"));
        QCOMPARE(approve.grid()->footerText(TfrmApprove::ColFee), S("￥157.25"));
        approve.SetState(0, 2);
        approve.SetState(1, 1);
        approve.SetRemark(1, S("同意 '--"));
        approve.SetRemark(0, S("不合规"));
        QCOMPARE(approve.panel()->text(), S("金额:  100.25"));
        screenshot(approve, S("approval_marked"));

        // A wrong password writes nothing and the dialog stays.
        signAs(S("boss"), S("wrong"));
        QVERIFY(!approve.btnOKClick());
        QCOMPARE(stateOf(a), qint64(0));
        QCOMPARE(stateOf(b), qint64(0));
        // A failing write writes nothing either.
        signAs(S("boss"), S("pw"));
        // failOn makes UPDATEs of tabTransport fail. Neither A nor B changes, so a failure leaves
        // none of the marked decisions written.
        QVERIFY(TestTriggers::failOn(dm, S("tabTransport"), S("UPDATE"), true));
        prompt->clear();
        QVERIFY(!approve.btnOKClick());
        // The failure is switched off before the retry, so the same marks then go through.
        TestTriggers::failOn(dm, S("tabTransport"), S("UPDATE"), false);
        QVERIFY(prompt->said(S("数据保存失败!")));
        QCOMPARE(stateOf(b), qint64(0));
        QVERIFY(approve.btnOKClick());
        QCOMPARE(approve.result(), int(QDialog::Accepted));
        // Only the marked claims change: A becomes 1 and B becomes 2, each signed by boss with its
        // remark. The unmarked C keeps state 0 and an empty Leader.
        QCOMPARE(stateOf(a), qint64(1));
        QCOMPARE(stateOf(b), qint64(2));
        QCOMPARE(stateOf(c), qint64(0));
        QCOMPARE(scalar(dm, S("SELECT Leader FROM tabTransport WHERE ID = ?"), {a}).toString(),
                 S("boss"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabTransport WHERE ID = ?"), {a}).toString(),
                 S("同意 '--"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabTransport WHERE ID = ?"), {b}).toString(),
                 S("不合规"));
        QCOMPARE(scalar(dm, S("SELECT Leader FROM tabTransport WHERE ID = ?"), {c}).toString(),
                 QString());

        // Nothing marked: signed, closed, nothing changed.
        TfrmApprove again;
        QCOMPARE(again.rowCount(), 1);
        QVERIFY(again.btnOKClick());
        QCOMPARE(stateOf(c), qint64(0));
        // Still two rows are signed by boss: the empty approval wrote no Leader to C.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabTransport WHERE Leader = 'boss'")),
                 qint64(2));
    }

    // Two managers open the approval on the same claims; the first decides
    // (and the claim may even be imported and paid); the second, still
    // showing it undecided, is refused, writes none of its decisions and
    // sees the list of what is still open.
    void staleApprovalIsRefused_data() {
        QTest::addColumn<int>("first"); // the first manager's decision
        QTest::addColumn<int>("stale"); // what the stale dialog marks
        QTest::addColumn<bool>("paid"); // the claim imported into an expense bill meanwhile
        QTest::newRow("approved, then rejected") << 1 << 2 << false;
        QTest::newRow("approved and paid, then rejected") << 1 << 2 << true;
        QTest::newRow("rejected, then approved") << 2 << 1 << false;
    }
    // The approval is built before the other connection writes, so its rows still show A undecided
    // when OK is pressed.
    void staleApprovalIsRefused() {
        QFETCH(int, first);
        QFETCH(int, stale);
        QFETCH(bool, paid);
        const qint64 a = claim("FY-A", day, "002001", "100");
        const qint64 b = claim("FY-B", day, "002001", "40");
        TdmPublic other;
        // other opens a separate connection with the same parameters as the test's own database.
        QVERIFY(other.acnDB.open(db.params()));
        TfrmApprove approve;
        QCOMPARE(approve.rowCount(), 2);
        approve.SetState(0, stale);
        approve.SetState(1, 1);

        // The other manager, on a connection of his own, decides claim A.
        QVERIFY(TransportRules::WriteDecisions(other, {{a, first, S("先批")}}, S("lead")) ==
                TransportRules::DecisionOutcome::Written);
        // In the paid case A also gets an expense bill number, as an import leaves on a claim.
        if (paid)
            QVERIFY(
                other.ExecSql(S("UPDATE tabTransport SET EarningNo = 'ZC-1' WHERE ID = ?"), {a}));
        other.CloseMain();

        signAs(S("boss"), S("pw"));
        prompt->clear();
        // The refusal leaves A exactly as the other manager wrote it and writes nothing for B,
        // although B was marked approved.
        QVERIFY(!approve.btnOKClick());
        QVERIFY2(prompt->said(TransportRules::DecidedMeanwhileText),
                 qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(stateOf(a), qint64(first));
        QCOMPARE(scalar(dm, S("SELECT Leader FROM tabTransport WHERE ID = ?"), {a}).toString(),
                 S("lead"));
        QCOMPARE(scalar(dm, S("SELECT Remark FROM tabTransport WHERE ID = ?"), {a}).toString(),
                 S("先批"));
        QCOMPARE(stateOf(b), qint64(0));
        // What is still open is listed again and may be decided.
        QCOMPARE(approve.rowCount(), 1);
        QCOMPARE(approve.rowId(0), b);
        approve.SetState(0, 1);
        // Marking B again and signing now succeeds, and A still keeps the first manager's
        // decision.
        QVERIFY(approve.btnOKClick());
        QCOMPARE(stateOf(b), qint64(1));
        QCOMPARE(stateOf(a), qint64(first));
    }

    // Both claims are new and dated today. The unit filter keeps the claim of 华东商贸. Kind index 0
    // keeps only FY-A, whose ExpFlag is 0; index 2 does not exclude FY-B's external kind, so the
    // type filter decides next.
    void approvalFilters() {
        claim("FY-A", day, "002001", "1", 0, 0, "财务部");
        claim("FY-B", day, "002002", "2", 0, 1, "华东商贸");
        TfrmApprove approve;
        QCOMPARE(approve.rowCount(), 2);
        approve.cbbUnit->setCurrentIndex(approve.cbbUnit->findText(S("华东商贸")));
        QCOMPARE(approve.rowCount(), 1);
        approve.cbbUnit->setCurrentIndex(0);
        approve.cbbKind->setCurrentIndex(0);
        QCOMPARE(approve.rowCount(), 1);
        QCOMPARE(approve.rowId(0),
                 count(dm, S("SELECT ID FROM tabTransport WHERE TranBillNo = 'FY-A'")));
        approve.cbbKind->setCurrentIndex(2);
        // The entry "电费" of the type list selects the claims of the type of that name.
        approve.cbbType->setCurrentIndex(approve.cbbType->findText(S("电费")));
        QCOMPARE(approve.rowCount(), 1);
        QCOMPARE(approve.rowId(0),
                 count(dm, S("SELECT ID FROM tabTransport WHERE TranBillNo = 'FY-B'")));
    }

    // Only FY-1 and FY-5 are imported. FY-2 (new) and FY-3 (rejected) are skipped, and so is FY-4,
    // which is approved but of the missing type 009999. With rights 412 and 111 the import button
    // shows, yet the import itself is refused and opens no bill. Adding 411 and 205 lets it open
    // an expense bill of kind 0.
    void importTakesApprovedClaimsOnce() {
        showMainWindow();
        const qint64 approved = claim("FY-1", day, "002001", "30", 1);
        claim("FY-2", day, "002002", "20", 0);
        claim("FY-3", day, "002002", "15", 2);
        claim("FY-4", day, "009999", "99", 1); // type deleted since
        const qint64 second = claim("FY-5", day, "002002", "12.5", 1);
        main->PowerList = {S("412"), S("111")};
        main->ExecMenuByCode(S("412"));
        auto* list = qobject_cast<TfrmTransport*>(main->GetTransport());
        QVERIFY(list);
        QVERIFY(list->action("tbToExpense")->isVisible());
        selectAll(*list);
        list->ImportToExpense();
        QCOMPARE(prompt->texts(), QStringList{S("您没有被授权使用该功能！")});
        QVERIFY(!main->GetActiveOtherEarning());

        main->PowerList << S("411") << S("205");
        prompt->clear();
        list->ImportToExpense();
        auto* bill = qobject_cast<TfrmOtherEarning*>(main->GetActiveOtherEarning());
        QVERIFY(bill);
        QCOMPARE(bill->kind(), 0);
        QCOMPARE(bill->document().lines.rows().size(), 2);
        QCOMPARE(bill->document().lines.rows().value(0).CMoney, money("30"));
        QCOMPARE(bill->document().lines.rows().value(1).remark, S("描述FY-5"));
        // Taken in twice before saving: still once.
        list->ImportToExpense();
        QCOMPARE(bill->document().lines.rows().size(), 2);
        // Saving writes one TabMoney row of -(30 + 12.5) = -42.5 and stamps the new bill number on
        // both claims.
        QVERIFY(bill->Save());
        QCOMPARE(rowsIn(dm, "TabMoney"), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabMoney")), money("-42.5"));
        const QString number = scalar(dm, S("SELECT earningNo FROM tabEarningOther")).toString();
        QCOMPARE(
            scalar(dm, S("SELECT EarningNo FROM tabTransport WHERE ID = ?"), {approved}).toString(),
            number);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabTransport WHERE EarningNo = ?"), {number}),
                 qint64(2));

        // A second import adds nothing.
        bill->NewBill();
        list->ImportToExpense();
        // Both claims already carry a bill number, so the fresh bill receives none.
        QCOMPARE(bill->document().lines.rows().size(), 0);

        // Deleting a line of the saved bill frees its claim; deleting the bill frees the rest.
        QVERIFY(bill->LoadBillByNo(number));
        QCOMPARE(bill->document().lines.rows().value(1).ClaimID, QString::number(second));
        bill->DeleteLine(1);
        QVERIFY(bill->Save());
        QCOMPARE(
            scalar(dm, S("SELECT EarningNo FROM tabTransport WHERE ID = ?"), {second}).toString(),
            QString());
        QCOMPARE(
            scalar(dm, S("SELECT EarningNo FROM tabTransport WHERE ID = ?"), {approved}).toString(),
            number);
        // With Yes as the default answer the bill deletion goes through. It removes the bill and
        // clears every claim's bill number, after which a fresh import takes both claims again.
        prompt->setDefault(PromptAnswer::Yes);
        bill->DeleteBill();
        QCOMPARE(rowsIn(dm, "tabEarningOther"), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabTransport WHERE EarningNo <> ''")),
                 qint64(0));
        bill->NewBill();
        list->ImportToExpense();
        QCOMPARE(bill->document().lines.rows().size(), 2);
        prompt->setDefault(PromptAnswer::No);
    }

    // Row 0 is FY-1, which is approved. With Ok as the default answer it is deleted, and the
    // question carries the title 警告! with No as its default button. The list then shows FY-2
    // alone, and one operation record under 费用管理 is written.
    void deleteAsksWithWarningTitle() {
        claim("FY-1", day, "002001", "30", 1);
        claim("FY-2", day, "002001", "30", 0);
        TfrmTransport list;
        list.SetRights(true, true);
        list.grid()->selectRow(0);
        prompt->setDefault(PromptAnswer::Ok);
        list.DeleteClaim();
        QCOMPARE(prompt->requests().value(0).title, S("警告!"));
        QVERIFY(prompt->requests().value(0).defaultNo);
        QCOMPARE(listed(list), QStringList{S("FY-2")});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabOperRecord WHERE WinFlag = '费用管理'")),
                 qint64(1));
    }
};

SALES_DB_TEST_MAIN(TestExpenseClaims)
#include "tst_expenseclaims.moc"
