// Two clerks paying out of one account at once, by transfers and by the
// cash refunds of sales returns: each payment is within the balance, the
// two together are not. The second clerk's save runs while the first one's
// transaction is open; the account is held and read again inside the save,
// so one of them is refused with its window's text, writes nothing, and the
// account never goes below 0.

#include "core/documents/DocumentController.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "finance/InOutBankRules.h"
#include "sales/SaleBackRules.h"
#include "sales/SaleBillFixture.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

using TestRows::S;

namespace OverlappingPayouts {

// The account both clerks pay out of, what it holds, what each pays.
const QString Bank = QStringLiteral("2");
const char* const Held = "30";
const char* const Paid = "20";
const QString BankName = QStringLiteral("工商银行");
const QString SaleId = QStringLiteral("500");
const QString SaleNo = QStringLiteral("XS-S1");

enum class Payout { Transfer, Refund };

// A transfer of 20 from the account to cash.
inline bool transfer(TdmPublic& own, const QString& number) {
    InOutBankDocument bill(own);
    bill.clear(QDate::currentDate());
    bill.header.InOutNo = number;
    bill.header.OutBankID = Bank;
    bill.header.InBankID = S("1");
    bill.header.InOutSum = LedgerFixture::money(Paid);
    DocumentController controller(own);
    return controller.run(bill.saveAction(controller, {}));
}

// A sales return of 2 of the sale's 10, refunding 20 in cash from the
// account, checked first as its window checks it.
inline bool refund(TdmPublic& own, const QString& number) {
    SaleBackDocument back(own);
    back.clear(QDate::currentDate());
    back.header.SaleBackNo = number;
    back.header.ClientID = SaleBillFixture::C;
    back.header.PlaceID = SaleBillFixture::W1;
    back.header.BankID = Bank;
    if (!back.drawSale(SaleId, SaleNo) || back.lines.rowCount() != 1)
        return false;
    StoreDuctRecord two = *back.lines.row(0);
    two.Snumber = 2;
    two.costMoney = LedgerFixture::money("10");
    two.TotMoney = LedgerFixture::money(Paid);
    back.lines.change(0, two);
    DocumentController controller(own);
    const auto verify = [&back] { return back.checkLines(nullptr).isEmpty(); };
    return controller.run(back.saveAction(controller, verify, {}));
}

} // namespace OverlappingPayouts

Q_DECLARE_METATYPE(OverlappingPayouts::Payout)

class TestOverlappingPayouts : public AccountSetCase {
    Q_OBJECT

    using Payout = OverlappingPayouts::Payout;

    void resetRows() override {
        using namespace SaleBillFixture;
        resetTables(dm);
        clearTables(dm, {"tabSaleBack", "TabMoney", "tabRemain", "TabStrike", "TabInvoiceManage",
                         "tabBank", "tabInOutBank"});
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET AccountRec = 0")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金'), (2, ?)"),
                           {OverlappingPayouts::BankName}));
        QVERIFY(dm.ExecSql(S("INSERT INTO TabMoney (BankID, SNumber, WinFlag, WholeNo) VALUES "
                             "(2, ?, 5, 1)"),
                           {money(OverlappingPayouts::Held).toVariant()}));
        const QString batch = receive(dm, P, 20, "5");
        // The sale both returns take back from: 10 P at 10.
        QVERIFY(dm.ExecSql(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, RecNum, "
                             "FinFlag, SaleFlag, StrikeFlag, AuditFlag, PlaceID, WholeNo) "
                             "VALUES (500, ?, ?, 10, 100, 0, 0, 0, 1, 1, 500)"),
                           {OverlappingPayouts::SaleNo, QDate::currentDate()}));
        StoreDuctRecord sold = line(W1, P, -10, S("1"), OverlappingPayouts::SaleId);
        sold.Pid = OverlappingPayouts::SaleId;
        sold.RecDate = QDate::currentDate().toString(Qt::ISODate);
        sold.Remark = S("销售出货");
        sold.Uprice = money("10");
        sold.Rebate = money("1");
        sold.CostPrice = money("5");
        sold.costMoney = money("-50");
        sold.TotMoney = money("-100");
        sold.BillNO = OverlappingPayouts::SaleNo;
        sold.batrefID = batch;
        QVERIFY(WriteStoreDucts(dm, {sold}));
    }

    static QString refusalOf(Payout payout) {
        return payout == Payout::Transfer ? InOutBankText::Short
                                          : OverlappingPayouts::BankName + SaleBackText::Short +
                                                SaleBackText::CheckStoppedSave;
    }

private slots:
    void oneAccountPaysOutOnce_data() {
        QTest::addColumn<Payout>("first");
        QTest::addColumn<Payout>("second");
        QTest::newRow("two transfers") << Payout::Transfer << Payout::Transfer;
        QTest::newRow("two cash refunds") << Payout::Refund << Payout::Refund;
        QTest::newRow("a transfer, then a cash refund") << Payout::Transfer << Payout::Refund;
        QTest::newRow("a cash refund, then a transfer") << Payout::Refund << Payout::Transfer;
    }
    void oneAccountPaysOutOnce() {
        QFETCH(Payout, first);
        QFETCH(Payout, second);
        const std::array<Payout, 2> payouts{first, second};
        const std::array<QString, 2> numbers{S("A-1"), S("B-2")};
        const auto clerk = [&](int which) -> OverlappingSaves::Clerk {
            return [&, which](TdmPublic& own) {
                return payouts[which] == Payout::Transfer
                           ? OverlappingPayouts::transfer(own, numbers[which])
                           : OverlappingPayouts::refund(own, numbers[which]);
            };
        };
        // Both saves write the journal after they read the account: held
        // there, the first waits with its transaction open.
        const auto outcomes = OverlappingSaves::run(dm, clerk(0), clerk(1), S("TabMoney"));
        for (const OverlappingSaves::Outcome& outcome : outcomes)
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        const QString said = S("first: ") + outcomes[0].said.join(S("|")) + S("; second: ") +
                             outcomes[1].said.join(S("|"));
        QVERIFY2(outcomes[0].saved != outcomes[1].saved, qPrintable(said));
        // PostgreSQL lets the first clerk's save through first; SQLite's
        // writer lock goes to whichever clerk asks again first.
        if (dm.acnDB.backend() == Backend::PostgreSQL)
            QVERIFY2(outcomes[0].saved, qPrintable(said));
        const int refused = outcomes[0].saved ? 1 : 0;
        QVERIFY2(outcomes[refused].said.contains(refusalOf(payouts[refused])), qPrintable(said));
        QCOMPARE(TestRows::moneyOf(
                     dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney WHERE BankID = 2")),
                 LedgerFixture::money("10"));
        // The refused clerk wrote nothing.
        const QString number = numbers[refused];
        QCOMPARE(TestRows::count(dm,
                                 S("SELECT (SELECT COUNT(*) FROM tabInOutBank WHERE InOutNo = ?) + "
                                   "(SELECT COUNT(*) FROM tabSaleBack WHERE SaleBackNo = ?) + "
                                   "(SELECT COUNT(*) FROM TabMoney WHERE Remark LIKE ?) + "
                                   "(SELECT COUNT(*) FROM TabStoreDuct WHERE BillNO = ?)"),
                                 {number, number, QString(S("%[") + number + S("]%")), number}),
                 qint64(0));
        // The opening row and the saved clerk's: two for a transfer, one for a refund.
        const qint64 rows = payouts[1 - refused] == Payout::Transfer ? 3 : 2;
        QCOMPARE(TestRows::count(dm, S("SELECT COUNT(*) FROM TabMoney")), rows);
    }
};

SALES_DB_TEST_MAIN(TestOverlappingPayouts)
#include "tst_overlappingpayouts.moc"
