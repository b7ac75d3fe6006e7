// What a bill may be invoiced and what an advance balance may give, on both
// backends: a second invoice of a document beyond what is left to invoice
// (by document and by line, sales and purchase; a discounted bill whose lines
// are each within their amounts but together pass its total), a balance or prepayment
// used beyond what it holds or spent twice, and what a receipt added to the
// balance deleted after it was spent, each refused saying what is left; a
// sales return's refund to the balance neither deleted nor reversed once it
// was spent; a stored advance receipt or prepayment lowered, moved to another
// party or turned negative only as far as its balance still holds; and
// two clerks whose saves truly overlap (receipts for one bill, payments for
// one goods receipt, invoices of one bill, two uses of one balance, a spend
// of the balance and the advance lowered): the second waits for the first and
// is refused, money is never doubled.

#include "core/documents/DocumentController.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "core/platform/DbConnection.h"
#include "finance/InvoiceFixture.h"
#include "finance/InvoiceRules.h"
#include "finance/PayRules.h"
#include "finance/ReceiveRules.h"
#include "finance/RemainRules.h"
#include "masterdata/StrikeRules.h"
#include "sales/SaleBackRules.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

using namespace InvoiceFixture;

class TestMoneyCaps : public AccountSetCase {
    Q_OBJECT

    // The row of a listed document by its number; -1 when not listed.
    static int row(const QList<tagRecDuctMon>& docs, const char* number) {
        for (int i = 0; i < docs.size(); ++i)
            if (docs[i].SaleNo == S(number))
                return i;
        return -1;
    }
    void balanceOf(int party, const char* amount) {
        execOrFail(dm,
                   S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                     "VALUES (?, '2026-01-01', '预收款录入单[JYK]', ?, 6, 1)"),
                   {party, money(amount).toVariant()});
        execOrFail(dm, S("UPDATE tabClient SET AccountRec = ? WHERE ID = ?"),
                   {money(amount).toVariant(), party});
    }
    static bool save(TdmPublic& own, FinanceBillRules& doc) {
        DocumentController controller(own);
        return controller.run(doc.saveAction(controller, {}));
    }

    // A sales invoice (client 10) or a purchase invoice (supplier 11) of the
    // listed documents: ticked whole by number, or given typed parts
    // ("JH-A" whole-document text, "JH-A:0" its first line).
    struct InvoiceStep {
        bool sales = true;
        QString number;
        QList<std::pair<QString, QString>> parts; // document[:line], typed amount (empty: tick)
    };
    static std::unique_ptr<InvoiceDocument> listInvoice(TdmPublic& own, bool sales) {
        auto doc = std::make_unique<InvoiceDocument>(
            own, sales ? InvoiceAllocation::Mode::Sales : InvoiceAllocation::Mode::Purchase);
        if (!doc->startNew(sales ? S("10") : S("11"), QDate::currentDate(), QDate::currentDate()))
            return nullptr;
        return doc;
    }
    static bool giveInvoice(InvoiceDocument& doc, const InvoiceStep& step) {
        doc.header.RecNo = step.number;
        doc.alloc.setAmount(money("100000"));
        for (const auto& [target, typed] : step.parts) {
            const QStringList at = target.split(QLatin1Char(':'));
            const int d = row(doc.alloc.bills(), qPrintable(at[0]));
            if (d < 0)
                return false;
            if (at.size() == 1 && typed.isEmpty())
                doc.alloc.tickDocument(d);
            else if (at.size() == 1 && !doc.alloc.typeDocumentPart(d, typed))
                return false;
            else if (at.size() == 2 && !doc.alloc.typeLinePart(d, at[1].toInt(), typed))
                return false;
        }
        doc.header.Amount = doc.alloc.amountSum();
        return true;
    }

    // A customer receipt of client 10: `amount` received, `balance` typed
    // in "使用结余款" (empty: not ticked), `toBalance` the surplus to the
    // balance, and parts by bill number.
    struct ReceiptStep {
        QString number;
        QString amount;
        QString balance;
        bool toBalance = false;
        QList<std::pair<QString, QString>> parts;
    };
    static std::unique_ptr<ReceiptDocument> listReceipt(TdmPublic& own) {
        auto doc = std::make_unique<ReceiptDocument>(own);
        if (!doc->startNew(S("10"), QDate::currentDate()))
            return nullptr;
        return doc;
    }
    static bool giveReceipt(ReceiptDocument& doc, const ReceiptStep& step) {
        ReceiptHeader& h = doc.header;
        h.RecNo = step.number;
        h.BankID = Cash;
        h.TotReceiveIt = money(qPrintable(step.amount));
        h.UsrFlag = !step.balance.isEmpty();
        h.AccountRec = h.UsrFlag ? money(qPrintable(step.balance)) : Money();
        h.UserFlag = step.toBalance;
        doc.alloc.amount = h.TotReceiveIt;
        doc.alloc.balance = h.AccountRec;
        for (const auto& [number, part] : step.parts) {
            const int b = row(doc.alloc.bills, qPrintable(number));
            if (b < 0)
                return false;
            doc.alloc.setBillPart(b, money(qPrintable(part)));
            if (doc.alloc.bills[b].Part != money(qPrintable(part)))
                return false;
        }
        return true;
    }

    // A payment to supplier 11, alike.
    struct PaymentStep {
        QString number;
        QString amount;
        QString balance;
        QList<std::pair<QString, QString>> parts;
    };
    static std::unique_ptr<PayDocument> listPayment(TdmPublic& own) {
        auto doc = std::make_unique<PayDocument>(own);
        if (!doc->startNew(S("11"), QDate::currentDate()))
            return nullptr;
        return doc;
    }
    static bool givePayment(PayDocument& doc, const PaymentStep& step) {
        doc.header.PayNo = step.number;
        doc.header.BankID = Cash;
        doc.header.amount = money(qPrintable(step.amount));
        doc.header.useBalance = !step.balance.isEmpty();
        doc.header.balanceUsed = doc.header.useBalance ? money(qPrintable(step.balance)) : Money();
        for (const auto& [number, part] : step.parts) {
            const int b = row(doc.bills.bills, qPrintable(number));
            if (b < 0 || !doc.typePart(b, part) ||
                doc.bills.bills[b].Part != money(qPrintable(part)))
                return false;
        }
        return true;
    }

    // Client 10's advance receipt or supplier 11's prepayment, as its window saves a new one;
    // its number, empty when it was not saved.
    static QString saveAdvance(TdmPublic& own, bool client, const char* amount) {
        RemainDocument bill(own, client ? AdvanceReceiptKind() : PrepaymentKind());
        if (!bill.clear(QDate::currentDate()))
            return {};
        bill.header.ClientID = client ? S("10") : S("11");
        bill.header.PayModeID = S("0");
        bill.header.ManID = S("M01");
        bill.header.RecNum = money(amount);
        return save(own, bill) ? bill.header.RemainNo : QString();
    }
    // The stored advance loaded, given another party (0: kept) or amount (null: kept) and
    // saved again as its window saves it, the stored bill read again inside the save.
    static bool changeAdvance(TdmPublic& own, bool client, const QString& number, int party,
                              const char* amount) {
        RemainDocument bill(own, client ? AdvanceReceiptKind() : PrepaymentKind());
        if (!bill.loadByNo(number))
            return false;
        if (party != 0)
            bill.header.ClientID = QString::number(party);
        if (amount)
            bill.header.RecNum = money(amount);
        DocumentController controller(own);
        controller.setStoredRow([&bill] { return bill.storedRow(); });
        controller.takeSnapshot();
        return controller.run(bill.saveAction(controller, {}));
    }
    // 250.00 of the balance of client 10 (a receipt for XS-B) or supplier 11 (a payment for
    // JH-B) spent, as the window saves it.
    static bool spendBalance(TdmPublic& own, bool client) {
        if (client) {
            auto receipt = listReceipt(own);
            return receipt &&
                   giveReceipt(*receipt,
                               {S("SK-SPEND"), S("0"), S("250"), false, {{S("XS-B"), S("250")}}}) &&
                   save(own, *receipt);
        }
        auto payment = listPayment(own);
        return payment &&
               givePayment(*payment, {S("FK-SPEND"), S("0"), S("250"), {{S("JH-B"), S("250")}}}) &&
               save(own, *payment);
    }
    Money heldBy(int party) {
        return moneyOf(dm, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"),
                       {party});
    }

    // What no step may ever leave: no document or line invoiced, received
    // or paid above its amount, no balance below 0 or apart from its rows.
    void moneyIsNotDoubled() {
        const struct {
            const char* what;
            const char* sql;
        } checks[] = {
            {"sales bills invoiced above their amount",
             "SELECT COUNT(*) FROM tabSales b WHERE (SELECT COALESCE(SUM(x.ReceiveIt), 0) FROM "
             "tabInvoiceSub x WHERE x.SaleID = b.SaleID AND COALESCE(x.CTFlag, 0) = 0) > b.RecNum"},
            {"sales returns invoiced above their amount",
             "SELECT COUNT(*) FROM tabSaleBack b WHERE 0 - (SELECT COALESCE(SUM(x.ReceiveIt), 0) "
             "FROM tabInvoiceSub x WHERE x.SaleID = b.SaleBackID AND x.CTFlag = 1) > b.RecNum"},
            {"goods receipts invoiced above their amount",
             "SELECT COUNT(*) FROM tabComeIn b WHERE (SELECT COALESCE(SUM(x.ReceiveIt), 0) FROM "
             "tabComeInvoiceSub x WHERE x.SaleID = b.ComeInID) > b.PayNum"},
            {"lines invoiced above their amount",
             "SELECT COUNT(*) FROM TabStoreDuct d WHERE (SELECT ABS(COALESCE(SUM(x.ReceiveIt), 0)) "
             "FROM TabInvoiceDuct x WHERE x.SaleSubID = d.ID) > ABS(d.TotMoney) OR (SELECT "
             "COALESCE(SUM(y.ReceiveIt), 0) FROM TabComeInvoiceDuct y WHERE y.SaleSubID = d.ID) "
             "> ABS(d.TotMoney)"},
            {"sales bills received above their amount",
             "SELECT COUNT(*) FROM tabSales b WHERE (SELECT COALESCE(SUM(x.ReceiveIt), 0) FROM "
             "tabReceiveSub x WHERE x.SaleID = b.SaleID) > b.RecNum"},
            {"goods receipts paid above their amount",
             "SELECT COUNT(*) FROM tabComeIn b WHERE (SELECT COALESCE(SUM(x.PayIt), 0) FROM "
             "tabPaySub x WHERE x.ComeInID = b.ComeInID) > b.PayNum"},
            {"balances below 0",
             "SELECT COUNT(*) FROM tabClient c WHERE (SELECT COALESCE(SUM(r.SNumber), 0) FROM "
             "tabRemain r WHERE r.ClientID = c.ID) < 0"},
            {"balances apart from their rows",
             "SELECT COUNT(*) FROM tabClient c WHERE COALESCE(c.AccountRec, 0) <> (SELECT "
             "COALESCE(SUM(r.SNumber), 0) FROM tabRemain r WHERE r.ClientID = c.ID)"},
        };
        for (const auto& check : checks)
            QVERIFY2(count(dm, S(check.sql)) == 0, check.what);
    }

public:
    TestMoneyCaps() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override { QVERIFY(SeedDataFolder(AppFolder())); }
    void resetRows() override {
        resetInvoices(dm);
        QVERIFY(clearTables(dm, {"tabPay", "tabPaySub"}));
        for (int counter : {3, 53})
            resetCounter(dm, counter);
        // Client 10: bills of 500 (200 + 300) and two of 300, a return of 100.
        addSale(dm, 1, "XS-A", "2026-03-01", {"200", "300"});
        addSale(dm, 2, "XS-B", "2026-03-02", {"300"});
        addSale(dm, 3, "XS-C", "2026-03-03", {"300"});
        addReturn(dm, 4, "TH-A", "2026-03-04", {"100"});
        // Supplier 11: goods receipts of 400 (100 + 300) and two of 300.
        addComeIn(dm, 5, "JH-A", "2026-03-01", {"100", "300"});
        addComeIn(dm, 6, "JH-B", "2026-03-02", {"300"});
        addComeIn(dm, 7, "JH-C", "2026-03-03", {"300"});
        execOrFail(dm, S("UPDATE tabComeIn SET PayDate = InDate, FinFlag = 0"));
    }

private slots:
    // Each fault a row: a first document saved, then a second one from a
    // window listed before the first was saved (or a delete); the second
    // step is refused saying what is left, and changes nothing.
    void secondStepIsRefused_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one sales bill invoiced by two windows")
            << S("sales invoice") << S("单据 XS-A 的开票超过了其金额！尚可开票 0.00。");
        QTest::newRow("one sales return invoiced by two windows")
            << S("return invoice") << S("单据 TH-A 的开票超过了其金额！尚可开票 0.00。");
        QTest::newRow("a goods receipt invoiced beyond what is left")
            << S("purchase invoice") << S("单据 JH-A 的开票超过了其金额！尚可开票 100.00。");
        QTest::newRow("one line invoiced by two windows")
            << S("line invoice") << S("单据 JH-A 中 螺丝 的开票超过了其金额！尚可开票 0.00。");
        // A bill discounted to 450: each window invoices a line of its own,
        // within that line, but together the lines pass the bill's total.
        QTest::newRow("a discounted bill's lines invoiced by two windows")
            << S("discounted invoice") << S("单据 XS-A 的开票超过了其金额！尚可开票 150.00。");
        QTest::newRow("the balance used beyond what it holds")
            << S("balance beyond") << S("结余款不足，可用结余款为 300.00！");
        QTest::newRow("one balance spent by two windows")
            << S("balance twice") << S("结余款不足，可用结余款为 0.00！");
        QTest::newRow("the prepayment used beyond what it holds")
            << S("prepayment beyond") << S("预付款不足，可用预付款为 300.00！");
        QTest::newRow("one prepayment spent by two windows")
            << S("prepayment twice") << S("预付款不足，可用预付款为 0.00！");
        QTest::newRow("a receipt's surplus deleted after it was spent")
            << S("surplus deleted") << S("结余款已被使用，不能减少！现有结余款为 0.00。");
    }
    void secondStepIsRefused() {
        QFETCH(QString, fault);
        QFETCH(QString, refusal);
        const QStringList tables{
            S("tabInvoice"),     S("tabInvoiceSub"),     S("TabInvoiceDuct"),
            S("tabComeInvoice"), S("tabComeInvoiceSub"), S("TabComeInvoiceDuct"),
            S("tabReceive"),     S("tabReceiveSub"),     S("tabPay"),
            S("tabPaySub"),      S("TabMoney"),          S("tabRemain")};
        QList<qint64> before;
        bool refused = false;
        auto snapshot = [&] {
            before.clear();
            for (const QString& table : tables)
                before << count(dm, S("SELECT COUNT(*) FROM ") + table);
        };
        auto refusedSecond = [&](FinanceBillRules& second) {
            snapshot();
            prompt->clear();
            refused = !save(dm, second);
        };
        if (fault == S("discounted invoice")) {
            execOrFail(dm, S("UPDATE tabSales SET Rebate = 0.9, RecNum = 450 WHERE SaleID = 1"));
            auto one = listInvoice(dm, true);
            auto two = listInvoice(dm, true);
            QVERIFY(one && two);
            QVERIFY(giveInvoice(*one, {true, S("FP-ONE"), {{S("XS-A:1"), S("300")}}}));
            QVERIFY(giveInvoice(*two, {true, S("FP-TWO"), {{S("XS-A:0"), S("200")}}}));
            QVERIFY2(save(dm, *one), qPrintable(prompt->texts().join(S("|"))));
            refusedSecond(*two);
        } else if (fault.endsWith(S("invoice"))) {
            const bool sales = fault == S("sales invoice") || fault == S("return invoice");
            const QString target = fault == S("sales invoice")    ? S("XS-A")
                                   : fault == S("return invoice") ? S("TH-A")
                                   : fault == S("line invoice")   ? S("JH-A:0")
                                                                  : S("JH-A");
            const QString first = fault == S("purchase invoice") ? S("300")
                                  : fault == S("line invoice")   ? S("100")
                                                                 : QString();
            const QString second = fault == S("purchase invoice") ? S("400") : first;
            auto one = listInvoice(dm, sales);
            auto two = listInvoice(dm, sales);
            QVERIFY(one && two);
            QVERIFY(giveInvoice(*one, {sales, S("FP-ONE"), {{target, first}}}));
            QVERIFY(giveInvoice(*two, {sales, S("FP-TWO"), {{target, second}}}));
            QVERIFY2(save(dm, *one), qPrintable(prompt->texts().join(S("|"))));
            refusedSecond(*two);
        } else if (fault == S("balance beyond")) {
            balanceOf(10, "300");
            auto one = listReceipt(dm);
            QVERIFY(one);
            QVERIFY(giveReceipt(*one, {S("SK-ONE"),
                                       S("0"),
                                       S("600"),
                                       false,
                                       {{S("XS-B"), S("300")}, {S("XS-C"), S("300")}}}));
            refusedSecond(*one);
        } else if (fault == S("balance twice")) {
            balanceOf(10, "300");
            auto one = listReceipt(dm);
            auto two = listReceipt(dm);
            QVERIFY(one && two);
            QVERIFY(
                giveReceipt(*one, {S("SK-ONE"), S("0"), S("300"), false, {{S("XS-B"), S("300")}}}));
            QVERIFY(
                giveReceipt(*two, {S("SK-TWO"), S("0"), S("300"), false, {{S("XS-C"), S("300")}}}));
            QVERIFY2(save(dm, *one), qPrintable(prompt->texts().join(S("|"))));
            refusedSecond(*two);
        } else if (fault == S("prepayment beyond")) {
            balanceOf(11, "300");
            auto one = listPayment(dm);
            QVERIFY(one);
            QVERIFY(givePayment(
                *one,
                {S("FK-ONE"), S("0"), S("600"), {{S("JH-B"), S("300")}, {S("JH-C"), S("300")}}}));
            refusedSecond(*one);
        } else if (fault == S("prepayment twice")) {
            balanceOf(11, "300");
            auto one = listPayment(dm);
            auto two = listPayment(dm);
            QVERIFY(one && two);
            QVERIFY(givePayment(*one, {S("FK-ONE"), S("0"), S("300"), {{S("JH-B"), S("300")}}}));
            QVERIFY(givePayment(*two, {S("FK-TWO"), S("0"), S("300"), {{S("JH-C"), S("300")}}}));
            QVERIFY2(save(dm, *one), qPrintable(prompt->texts().join(S("|"))));
            refusedSecond(*two);
        } else if (fault == S("surplus deleted")) {
            // 400 received for a bill of 300: 100 to the balance, then spent.
            auto one = listReceipt(dm);
            QVERIFY(one);
            QVERIFY(giveReceipt(*one,
                                {S("SK-ONE"), S("400"), QString(), true, {{S("XS-B"), S("300")}}}));
            QVERIFY2(save(dm, *one), qPrintable(prompt->texts().join(S("|"))));
            auto two = listReceipt(dm);
            QVERIFY(two);
            QVERIFY(
                giveReceipt(*two, {S("SK-TWO"), S("0"), S("100"), false, {{S("XS-C"), S("100")}}}));
            QVERIFY2(save(dm, *two), qPrintable(prompt->texts().join(S("|"))));
            snapshot();
            prompt->clear();
            refused = !one->deleteReceipt();
        } else {
            QFAIL("unknown fault");
        }
        QVERIFY(refused);
        QCOMPARE(prompt->texts(), QStringList{refusal});
        for (int i = 0; i < tables.size(); ++i)
            QVERIFY2(count(dm, S("SELECT COUNT(*) FROM ") + tables[i]) == before[i],
                     qPrintable(tables[i]));
        moneyIsNotDoubled();
    }

    // A sales return of 100 refunded to the client's balance, and the
    // balance then spent by a receipt: the return is neither deleted nor
    // reversed, so the balance does not go below 0.
    void spentRefundIsNotTakenBack_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("the return deleted") << S("delete");
        QTest::newRow("the return reversed") << S("reverse");
    }
    void spentRefundIsNotTakenBack() {
        QFETCH(QString, step);
        execOrFail(dm,
                   S("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, WinFlag, WholeNo) "
                     "VALUES (10, '2026-03-04', '销售退货单[TH-A]支出', 100, 3, 100004)"));
        execOrFail(dm, S("UPDATE tabClient SET AccountRec = 100 WHERE ID = 10"));
        execOrFail(dm, S("UPDATE tabSaleBack SET SndFlag = 1, AuditFlag = 0 WHERE SaleBackID = 4"));
        auto receipt = listReceipt(dm);
        QVERIFY(receipt);
        QVERIFY(
            giveReceipt(*receipt, {S("SK-ONE"), S("0"), S("100"), false, {{S("XS-B"), S("100")}}}));
        QVERIFY2(save(dm, *receipt), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(moneyOf(dm, S("SELECT SUM(SNumber) FROM tabRemain WHERE ClientID = 10")), Money());
        prompt->clear();
        if (step == S("delete")) {
            SaleBackDocument back(dm);
            QVERIFY(back.load(BillFind::ById, S("4")));
            DocumentController controller(dm);
            QVERIFY(!controller.run(back.deleteAction({})));
            QCOMPARE(prompt->texts(),
                     QStringList{S("结余款已被使用，不能减少！现有结余款为 0.00。")});
        } else {
            QVERIFY(!StrikeRules::DoStrike(
                dm, 103,
                {S("TH-A"), QDate::currentDate().toString(Qt::ISODate), S("-1"), QString()}));
            QCOMPARE(count(dm, S("SELECT COALESCE(StrikeFlag, 0) FROM tabSaleBack WHERE "
                                 "SaleBackID = 4")),
                     qint64(0));
        }
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleBack WHERE SaleBackID = 4")), qint64(1));
        QCOMPARE(moneyOf(dm, S("SELECT SUM(SNumber) FROM tabRemain WHERE ClientID = 10")), Money());
        moneyIsNotDoubled();
    }

    // Two clerks on connections of their own save at the same time: the
    // second runs while the first's transaction is still open. On
    // PostgreSQL the second waits on the rows the first holds, then is
    // refused; on SQLite the writer lock puts them one after the other (or
    // turns the second away as busy). Money is never doubled.
    void overlappingClerks_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("refusal"); // what PostgreSQL tells the second clerk
        QTest::newRow("two receipts for one bill")
            << S("receipts") << S("单据 XS-A 的收款超过了其金额！");
        QTest::newRow("two payments for one goods receipt")
            << S("payments") << S("单据 JH-A 的付款超过了其金额！");
        QTest::newRow("two invoices of one bill")
            << S("invoices") << S("单据 XS-A 的开票超过了其金额！尚可开票 0.00。");
        QTest::newRow("two receipts using one balance")
            << S("balance") << S("结余款不足，可用结余款为 0.00！");
        QTest::newRow("two payments using one prepayment")
            << S("prepayment") << S("预付款不足，可用预付款为 0.00！");
    }
    void overlappingClerks() {
        QFETCH(QString, what);
        QFETCH(QString, refusal);
        if (what == S("balance"))
            balanceOf(10, "300");
        if (what == S("prepayment"))
            balanceOf(11, "300");
        auto clerk = [what](int which) -> OverlappingSaves::Clerk {
            const bool first = which == 0;
            return [what, first](TdmPublic& own) {
                const QString suffix = first ? S("ONE") : S("TWO");
                if (what == S("receipts") || what == S("balance")) {
                    auto doc = listReceipt(own);
                    const ReceiptStep step =
                        what == S("receipts")
                            ? ReceiptStep{S("SK-") + suffix,
                                          S("500"),
                                          QString(),
                                          false,
                                          {{S("XS-A"), S("500")}}}
                            : ReceiptStep{S("SK-") + suffix,
                                          S("0"),
                                          S("300"),
                                          false,
                                          {{first ? S("XS-B") : S("XS-C"), S("300")}}};
                    return doc && giveReceipt(*doc, step) && save(own, *doc);
                }
                if (what == S("payments") || what == S("prepayment")) {
                    auto doc = listPayment(own);
                    const PaymentStep step =
                        what == S("payments")
                            ? PaymentStep{S("FK-") + suffix,
                                          S("400"),
                                          QString(),
                                          {{S("JH-A"), S("400")}}}
                            : PaymentStep{S("FK-") + suffix,
                                          S("0"),
                                          S("300"),
                                          {{first ? S("JH-B") : S("JH-C"), S("300")}}};
                    return doc && givePayment(*doc, step) && save(own, *doc);
                }
                auto doc = listInvoice(own, true);
                return doc && giveInvoice(*doc, {true, S("FP-") + suffix, {{S("XS-A"), {}}}}) &&
                       save(own, *doc);
            };
        };
        const auto outcomes = OverlappingSaves::run(dm, clerk(0), clerk(1));
        for (const OverlappingSaves::Outcome& outcome : outcomes)
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        const QString said =
            outcomes[0].said.join(S("|")) + S(" / ") + outcomes[1].said.join(S("|"));
        QVERIFY2(!(outcomes[0].saved && outcomes[1].saved), qPrintable(said));
        moneyIsNotDoubled();
        if (dm.acnDB.backend() == Backend::PostgreSQL) {
            QVERIFY2(outcomes[0].saved, qPrintable(said));
            QCOMPARE(outcomes[1].said, QStringList{refusal});
        }
    }

    // An advance of 300.00 (client 10's advance receipt, supplier 11's
    // prepayment), `spent` of it spent by a receipt (payment), then the
    // stored bill changed and saved again: it takes back only what its
    // balance still holds, refused under the balance's hold with what is
    // there now, nothing changed. A new bill of a negative amount is
    // accepted as typed.
    void storedAdvanceTakesBackOnlyWhatIsLeft_data() {
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("spent");
        QTest::addColumn<int>("party");      // the party it is moved to; 0: kept
        QTest::addColumn<QString>("amount"); // saved again at; empty: kept
        QTest::addColumn<bool>("asNew");     // `amount` as a new bill instead
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("left"); // the first party's balance afterwards
        const QString spentAdvance = S("结余款已被使用，不能减少！现有结余款为 50.00。");
        const QString spentPrepayment = S("预付款已被使用，不能减少！现有预付款为 50.00。");
        QTest::newRow("advance lowered below what is left")
            << true << S("250") << 0 << S("100") << false << spentAdvance << S("50");
        QTest::newRow("prepayment lowered below what is left")
            << false << S("250") << 0 << S("100") << false << spentPrepayment << S("50");
        QTest::newRow("advance moved to another client")
            << true << S("250") << 12 << QString() << false << spentAdvance << S("50");
        QTest::newRow("prepayment moved to another supplier")
            << false << S("250") << 1 << QString() << false << spentPrepayment << S("50");
        QTest::newRow("advance turned into money paid back")
            << true << S("250") << 0 << S("-100") << false << spentAdvance << S("50");
        QTest::newRow("prepayment moved and lowered")
            << false << S("250") << 1 << S("50") << false << spentPrepayment << S("50");
        QTest::newRow("advance lowered to what is left")
            << true << S("250") << 0 << S("250") << false << QString() << S("0");
        QTest::newRow("prepayment lowered within what is left")
            << false << S("250") << 0 << S("260") << false << QString() << S("10");
        QTest::newRow("advance raised")
            << true << S("250") << 0 << S("400") << false << QString() << S("150");
        QTest::newRow("advance moved before any was spent")
            << true << S("0") << 12 << QString() << false << QString() << S("0");
        QTest::newRow("a new negative advance beyond the balance")
            << true << S("250") << 0 << S("-100") << true << QString() << S("-50");
        QTest::newRow("a new negative prepayment")
            << false << S("250") << 0 << S("-30") << true << QString() << S("20");
    }
    void storedAdvanceTakesBackOnlyWhatIsLeft() {
        QFETCH(bool, client);
        QFETCH(QString, spent);
        QFETCH(int, party);
        QFETCH(QString, amount);
        QFETCH(bool, asNew);
        QFETCH(QString, refusal);
        QFETCH(QString, left);
        const int first = client ? 10 : 11;
        const QString number = saveAdvance(dm, client, "300");
        QVERIFY2(!number.isEmpty(), qPrintable(prompt->texts().join(S("|"))));
        if (spent != S("0"))
            QVERIFY2(spendBalance(dm, client), qPrintable(prompt->texts().join(S("|"))));
        QCOMPARE(heldBy(first), money("300") - money(qPrintable(spent)));
        const QStringList tables{S("tabUsrRemain"), S("tabRemain"), S("tabReceive"), S("tabPay")};
        const auto snapshot = [&] {
            QStringList rows;
            for (const QString& table : tables)
                rows << table + S(" ") +
                            QString::number(count(dm, S("SELECT COUNT(*) FROM ") + table));
            rows << S("remain ") + moneyOf(dm,
                                           S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain "
                                             "WHERE ClientID = ?"),
                                           {first})
                                       .toString();
            rows << S("usr ") + moneyOf(dm,
                                        S("SELECT COALESCE(SUM(RecNum), 0) FROM tabUsrRemain "
                                          "WHERE ClientID = ?"),
                                        {first})
                                    .toString();
            return rows;
        };
        const QStringList before = snapshot();
        prompt->clear();
        const QByteArray typed = amount.toLatin1();
        const bool saved = asNew ? !saveAdvance(dm, client, typed.constData()).isEmpty()
                                 : changeAdvance(dm, client, number, party,
                                                 amount.isEmpty() ? nullptr : typed.constData());
        const QString question =
            client ? S("你确认无误吗？") : S("保存后将不能修改，你确认无误吗？");
        if (!refusal.isEmpty()) {
            QVERIFY(!saved);
            QCOMPARE(prompt->texts(), (QStringList{question, refusal}));
            QCOMPARE(snapshot(), before);
            QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabUsrRemain WHERE RemainNo = ?"), {number}),
                     money("300"));
        } else {
            QVERIFY2(saved, qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(prompt->texts(), (QStringList{question, S("数据保存完毕!")}));
        }
        QCOMPARE(heldBy(first), money(qPrintable(left)));
        if (party != 0 && refusal.isEmpty())
            QCOMPARE(heldBy(party), money("300"));
        if (!money(qPrintable(left)).isNegative())
            moneyIsNotDoubled();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabClient c WHERE COALESCE(c.AccountRec, 0) <> "
                             "(SELECT COALESCE(SUM(r.SNumber), 0) FROM tabRemain r WHERE "
                             "r.ClientID = c.ID)")),
                 qint64(0));
    }

    // One clerk spends 250.00 of an advance of 300.00 while another lowers
    // the advance to 100.00, each on a connection of its own, the second
    // running while the first's transaction is open, in both orders. On
    // PostgreSQL the second waits for the first and is refused with what
    // the first left; on SQLite they queue (or one is turned away as busy).
    // Never both: the balance is what the saved documents leave, never
    // below 0, and the advance is stored whole at one amount.
    void advanceLoweredWhileItIsSpent_data() {
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("spendFirst");
        QTest::addColumn<QString>("refusal"); // what PostgreSQL tells the second clerk
        QTest::newRow("receipt first, then the advance lowered")
            << true << true << S("结余款已被使用，不能减少！现有结余款为 50.00。");
        QTest::newRow("advance lowered first, then the receipt")
            << true << false << S("结余款不足，可用结余款为 100.00！");
        QTest::newRow("payment first, then the prepayment lowered")
            << false << true << S("预付款已被使用，不能减少！现有预付款为 50.00。");
        QTest::newRow("prepayment lowered first, then the payment")
            << false << false << S("预付款不足，可用预付款为 100.00！");
    }
    void advanceLoweredWhileItIsSpent() {
        QFETCH(bool, client);
        QFETCH(bool, spendFirst);
        QFETCH(QString, refusal);
        const int party = client ? 10 : 11;
        const QString number = saveAdvance(dm, client, "300");
        QVERIFY(!number.isEmpty());
        const OverlappingSaves::Clerk spend = [client](TdmPublic& own) {
            return spendBalance(own, client);
        };
        const OverlappingSaves::Clerk lower = [client, number](TdmPublic& own) {
            return changeAdvance(own, client, number, 0, "100");
        };
        // Both write the balance rows after holding the party: the rows held
        // keep the first inside its transaction until the second waits too.
        const auto outcomes = OverlappingSaves::run(dm, spendFirst ? spend : lower,
                                                    spendFirst ? lower : spend, S("tabRemain"));
        for (const OverlappingSaves::Outcome& outcome : outcomes)
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        const QString said =
            outcomes[0].said.join(S("|")) + S(" / ") + outcomes[1].said.join(S("|"));
        const bool spent = outcomes[spendFirst ? 0 : 1].saved;
        const bool lowered = outcomes[spendFirst ? 1 : 0].saved;
        QVERIFY2(!(spent && lowered), qPrintable(said));
        QCOMPARE(moneyOf(dm, S("SELECT RecNum FROM tabUsrRemain WHERE RemainNo = ?"), {number}),
                 lowered ? money("100") : money("300"));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabUsrRemain")), qint64(1));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM ") + S(client ? "tabReceive" : "tabPay")),
                 qint64(spent ? 1 : 0));
        QCOMPARE(heldBy(party), money(lowered ? "100" : "300") - money(spent ? "250" : "0"));
        moneyIsNotDoubled();
        if (dm.acnDB.backend() == Backend::PostgreSQL) {
            QVERIFY2(outcomes[0].saved, qPrintable(said));
            QCOMPARE(outcomes[1].said.last(), refusal);
        }
    }
};

SALES_DB_TEST_MAIN(TestMoneyCaps)
#include "tst_moneycaps.moc"
