// What a save may write as an amount, on both backends: a bill of any kind
// whose figures, or a balance or kept total the database sums from them,
// pass the 15 significant digits a stored amount keeps is refused naming the
// field and the limit, and writes nothing; one just under it is kept exact.

#include "core/documents/DocumentController.h"
#include "finance/OtherEarningRules.h"
#include "finance/RemainRules.h"
#include "sales/CurSaleBill.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "stock/ComeInFixture.h"
#include "stock/StockBillRules.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <algorithm>

namespace {

using TestRows::count;
using TestRows::moneyOf;
using TestRows::S;

const QString Limit = S("超出范围（最多15位有效数字，绝对值不超过922337203685477）");

// The stock ledger's product and warehouse, and the party of the money bills.
const QString Product = SaleBillFixture::P;
const QString Place = SaleBillFixture::W1;
const QString Party = SaleBillFixture::C;

} // namespace

class TestAmountLimit : public AccountSetCase {
    Q_OBJECT

    void resetRows() override {
        SaleBillFixture::resetTables(dm);
        QVERIFY(TestRows::clearTables(dm, {"tabComeIn", "tabEarningOther", "tabEarningOtherSub",
                                           "TabMoney", "tabRemain", "tabUsrRemain", "tabBank"}));
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET AccountRec = 0")));
        QVERIFY(dm.ExecSql(S("INSERT INTO tabBank (ID, BankName) VALUES (1, '现金')")));
    }

    // What a refused save must leave as it was: the rows of every table a
    // bill of these kinds writes, and the balances and kept totals.
    QStringList written() {
        QStringList state;
        for (const char* table : {"tabSales", "TabStoreDuct", "tabComeIn", "tabEarningOther",
                                  "tabEarningOtherSub", "TabMoney", "tabRemain", "tabUsrRemain"})
            state << S("%1 %2")
                         .arg(QLatin1String(table))
                         .arg(count(dm, S("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))));
        for (const char* sum :
             {"SELECT SUM(AccountRec) FROM tabClient", "SELECT SUM(CostMoney) FROM tabDuctValue",
              "SELECT SUM(SNumber) FROM tabRemainMonth", "SELECT SUM(SNumber) FROM tabStorage"})
            state << moneyOf(dm, S(sum)).toString();
        return state;
    }

    // The batch the sales bills draw on.
    QString batch;

    // A sales bill (or a cash sale) of `lines` lines of one piece at
    // `price`, typed into the window.
    template <class Window> bool sale(int lines, const QString& price) {
        auto window = shown<Window>();
        window->template findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        for (int i = 0; i < lines; ++i) {
            tagSaleSub line = SaleBillFixture::saleLine(batch, "1");
            line.Uprice = *Money::parse(price);
            line.Rebate = Money::fromInt(1);
            line.TaxRate = Money();
            line.TotMoney = SaleLineTotal(line);
            if (!window->AddLine(line))
                return false;
        }
        return window->Save();
    }
    // A goods receipt of `lines` lines of `quantity` at `price`.
    bool goodsReceipt(int lines, const QString& price, double quantity = 1) {
        StockBillDocument doc(dm, ComeInBillKind());
        DocumentController controller(dm);
        doc.header.PlaceID = Place;
        doc.clear(QDate::currentDate());
        for (int i = 0; i < lines; ++i)
            if (!doc.addLine(ComeInFixture::receiptLine(Product, quantity, qPrintable(price))))
                return false;
        return controller.run(doc.saveAction(controller, {}));
    }
    // An expense bill of `lines` lines of `amount`, paid from the cash account.
    bool expenseBill(int lines, const QString& amount) {
        OtherEarningDocument doc(dm, 0);
        DocumentController controller(dm);
        doc.clear(QDate::currentDate());
        doc.header.PayModeID = S("1");
        doc.header.goWhere = S("1");
        doc.header.ManID = S("1");
        for (int i = 0; i < lines; ++i) {
            EarnSub line;
            line.eType = S("2");
            line.CMoney = *Money::parse(amount);
            doc.lines.append(line);
        }
        return controller.run(doc.saveAction(controller, {}));
    }
    // An advance receipt of `amount` from the party, saved on `on`.
    static bool advanceReceiptOn(TdmPublic& on, const QString& amount) {
        RemainDocument doc(on, AdvanceReceiptKind());
        DocumentController controller(on);
        if (!doc.clear(QDate::currentDate()))
            return false;
        doc.header.ClientID = Party;
        doc.header.PayModeID = S("1");
        doc.header.ManID = S("1");
        doc.header.RecNum = *Money::parse(amount);
        return controller.run(doc.saveAction(controller, {}));
    }
    bool advanceReceipt(const QString& amount) {
        prompt->queue(PromptAnswer::Yes);
        return advanceReceiptOn(dm, amount);
    }
    // A balance of the party booked before, as a former advance receipt would.
    void balanceOf(const QString& amount) {
        QVERIFY(
            dm.ExecSql(S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, "
                         "WholeNo) VALUES (?, ?, '预收款录入单[JYK]', ?, 6, 1)"),
                       {Party.toInt(), QDate::currentDate(), Money::parse(amount)->toVariant()}));
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET AccountRec = ? WHERE ID = ?"),
                           {Money::parse(amount)->toVariant(), Party.toInt()}));
    }

    // What an earlier bill booked, before the row's bill: the batch a sale
    // draws on, a receipt of the product, the party's balance.
    bool bookEarlier(const QString& kind, const QString& before) {
        if (kind == S("sales bill") || kind == S("cash sale")) {
            batch = SaleBillFixture::receive(dm, Product, 20, "5");
            return !batch.isEmpty();
        }
        if (kind == S("stock value"))
            return goodsReceipt(1, before, 100);
        if (kind == S("advance"))
            balanceOf(before);
        return !QTest::currentTestFailed();
    }
    bool runBill(const QString& kind, int lines, const QString& figure) {
        if (kind == S("sales bill"))
            return sale<TfrmSaleBill>(lines, figure);
        if (kind == S("cash sale"))
            return sale<TfrmCurSaleBill>(lines, figure);
        if (kind == S("goods receipt") || kind == S("stock value"))
            return goodsReceipt(lines, figure);
        if (kind == S("expense bill"))
            return expenseBill(lines, figure);
        return advanceReceipt(figure);
    }

    static void bills() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("before"); // what an earlier bill booked
    }

private slots:
    // 11 lines of a price the window takes add up past 15 digits: SQLite
    // would keep 10864197532086.40 where PostgreSQL keeps ...86.36. The sales
    // bill's total is its 收款金额 field, which refuses it as typed.
    void pastTheLimitIsRefusedWritingNothing_data() {
        bills();
        QTest::addColumn<QString>("said");
        const QString lines = S("987654321098.76");
        QTest::newRow("sales bill total") << S("sales bill") << 11 << lines << QString()
                                          << S("无效的收款金额!（数值最多12位整数、15位有效数字）");
        QTest::newRow("cash sale total")
            << S("cash sale") << 11 << lines << QString() << S("总金额") + Limit;
        QTest::newRow("goods receipt total")
            << S("goods receipt") << 11 << lines << QString() << S("总金额") + Limit;
        QTest::newRow("product's kept value") << S("stock value") << 1 << S("0.01")
                                              << S("987654321098.765") << S("库存成本金额") + Limit;
        QTest::newRow("expense bill total")
            << S("expense bill") << 11 << lines << QString() << S("金额") + Limit;
        QTest::newRow("advance balance")
            << S("advance") << 1 << S("0.01") << S("98765432109876.5") << S("结余款") + Limit;
    }
    void pastTheLimitIsRefusedWritingNothing() {
        QFETCH(QString, kind);
        QFETCH(int, lines);
        QFETCH(QString, figure);
        QFETCH(QString, before);
        QFETCH(QString, said);
        QVERIFY(bookEarlier(kind, before));
        const QStringList state = written();
        QVERIFY(!runBill(kind, lines, figure));
        QVERIFY2(prompt->said(said), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(written(), state);
    }

    // A balance already at the limit and a receipt as large again: past what
    // PostgreSQL's column holds, so its trigger fails where SQLite's sum is
    // checked after it. Both refuse for the amount, saying the limit.
    void pastWhatTheColumnHoldsIsRefusedForTheAmount() {
        const QString most = S("922337203685477");
        balanceOf(most);
        const QStringList state = written();
        QVERIFY(!advanceReceipt(most));
        const QStringList said = prompt->texts();
        QVERIFY2(std::any_of(said.begin(), said.end(),
                             [](const QString& text) { return text.endsWith(Limit); }),
                 qPrintable(said.join(S(" | "))));
        QCOMPARE(written(), state);
    }

    // Two clerks whose receipts each fit but together take the balance past
    // the limit: the second saves while the first's transaction is open, waits
    // on the party's row, and its check then reads the first's receipt.
    void twoOverlappingReceiptsPastTheLimitTogether() {
        balanceOf(S("922337203685000"));
        const auto receipt = [](TdmPublic& own) { return advanceReceiptOn(own, S("400")); };
        // The receipt writes the party's ledger after holding the party.
        const auto outcomes = OverlappingSaves::run(dm, receipt, receipt, S("tabRemain"));
        QString said;
        for (const OverlappingSaves::Outcome& outcome : outcomes) {
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
            said += outcome.said.join(S("|")) + S("; ");
        }
        QVERIFY2(outcomes[0].saved != outcomes[1].saved, qPrintable(said));
        const int refused = outcomes[0].saved ? 1 : 0;
        QVERIFY2(outcomes[refused].said.contains(S("结余款") + Limit), qPrintable(said));
        QCOMPARE(moneyOf(dm, S("SELECT AccountRec FROM tabClient WHERE ID = ?"), {Party.toInt()}),
                 *Money::parse(S("922337203685400")));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabRemain")), qint64(2));
    }

    // Just under the limit every figure comes back as it was saved.
    void justUnderTheLimitStaysExact_data() {
        bills();
        QTest::addColumn<QString>("stored"); // statement reading the figure back
        QTest::addColumn<QString>("expected");
        QTest::newRow("sales bill total")
            << S("sales bill") << 11 << S("90909090909.09") << QString()
            << S("SELECT RecNum FROM tabSales") << S("999999999999.99");
        QTest::newRow("cash sale total")
            << S("cash sale") << 11 << S("987654321098.7") << QString()
            << S("SELECT RecNum FROM tabSales") << S("10864197532085.7");
        QTest::newRow("goods receipt total")
            << S("goods receipt") << 11 << S("987654321098.7") << QString()
            << S("SELECT PayNum FROM tabComeIn") << S("10864197532085.7");
        QTest::newRow("product's kept value")
            << S("stock value") << 1 << S("0.5") << S("987654321098.765")
            << S("SELECT CostMoney FROM tabDuctValue WHERE ProductID = 10") << S("98765432109877");
        QTest::newRow("expense bill total")
            << S("expense bill") << 11 << S("987654321098.7") << QString()
            << S("SELECT ABS(SNumber) FROM TabMoney") << S("10864197532085.7");
        QTest::newRow("advance balance")
            << S("advance") << 1 << S("0.5") << S("98765432109876.5")
            << S("SELECT AccountRec FROM tabClient WHERE ID = 10") << S("98765432109877");
    }
    void justUnderTheLimitStaysExact() {
        QFETCH(QString, kind);
        QFETCH(int, lines);
        QFETCH(QString, figure);
        QFETCH(QString, before);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QVERIFY(bookEarlier(kind, before));
        QVERIFY2(runBill(kind, lines, figure), qPrintable(prompt->texts().join(S(" | "))));
        QCOMPARE(moneyOf(dm, stored), *Money::parse(expected));
    }
};

SALES_DB_TEST_MAIN(TestAmountLimit)
#include "tst_amountlimit.moc"
