// The receivables and payables on both backends over documents saved as
// clerks save them: a month's closing is the next month's opening, a party's
// summary row is its ledger, and what the ageing says is owed is what the
// ledger closes at, whatever part of a receipt or payment went to the
// advance balance, for cash sales and for returns set off against bills;
// and the contribution summaries owe what the ledgers close at, however a
// return was settled.

#include "LedgerCase.h"
#include "LedgerDocuments.h"

#include "finance/ChargeReceive.h"
#include "finance/FinanceWindows.h"
#include "finance/PayRules.h"
#include "finance/ReceiveRules.h"
#include "finance/SettlementTree.h"
#include "reports/Collection.h"
#include "reports/ShwBillAnaly.h"
#include "reports/SldPaySub.h"
#include "reports/SldPaySum.h"
#include "reports/SldRecSub.h"
#include "stock/ComeInBackRules.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

#include <QCheckBox>

using namespace LedgerDocuments;

class TestReceivables : public LedgerCase {
    Q_OBJECT

    const QDate March1{2024, 3, 1};
    const QDate March31{2024, 3, 31};
    const QDate April1{2024, 4, 1};
    const QDate April30{2024, 4, 30};
    QString m_batch;

protected:
    void resetRows() override {
        LedgerCase::resetRows();
        QVERIFY(TestRows::clearTables(dm, {"tabReceiveSub", "TabDuctReceive", "tabRemain",
                                           "tabSaleBack", "tabPaySub", "tabComeInBack"}));
        QVERIFY(dm.ExecSql(S("UPDATE tabClient SET CreditDegree = 100000000, AccountRec = 0")));
        // Goods to sell, and money in both accounts to pay with.
        const auto stock = stockBill(dm, ComeInBillKind(), QDate(2024, 1, 5), S("12"), S("1"),
                                     {stockLine(31, 100, "5")});
        QVERIFY(stock);
        m_batch = rowOf(dm, stock->number, 31);
        QVERIFY(ReportFixture::moneyRow(dm, 1, S("2024-01-01"), S("收入"), "100000", 1));
    }

private:
    std::optional<Saved> sell(const QDate& day, const char* quantity, bool cash = false) {
        if (cash) {
            auto window = shown<TfrmCurSaleBill>();
            return sale(*window, 21, 1, day, {saleLine(31, quantity, m_batch)});
        }
        auto window = shown<TfrmSaleBill>();
        return sale(*window, 21, 1, day, {saleLine(31, quantity, m_batch)});
    }
    // A receipt of `amount` in cash giving `part` to the first open bill;
    // the rest goes to the balance, or the balance makes up what is short.
    bool receive(const QDate& day, const char* amount, const char* part) {
        ReceiptDocument receipt(dm);
        if (!receipt.startNew(S("21"), day) || receipt.alloc.bills.isEmpty())
            return false;
        const Money cash = Money::parse(S(amount)).value();
        const Money given = Money::parse(S(part)).value();
        receipt.header.BankID = S("1");
        receipt.header.TotReceiveIt = cash;
        receipt.alloc.amount = cash;
        if (given < cash) {
            receipt.header.UserFlag = true;
        } else if (cash < given) {
            receipt.header.UsrFlag = true;
            receipt.header.AccountRec = given - cash;
            receipt.alloc.balance = given - cash;
        }
        receipt.alloc.setBillPart(0, given);
        DocumentController controller(dm);
        return controller.run(receipt.saveAction(controller, {}));
    }
    // A payment to supplier 11 of `amount`, `part` to its first open bill,
    // the rest to its advance balance.
    bool pay(const QDate& day, const char* amount, const char* part) {
        PayDocument payment(dm);
        if (!payment.startNew(S("11"), day))
            return false;
        payment.header.BankID = S("1");
        payment.header.amount = Money::parse(S(amount)).value();
        payment.header.toBalance = true;
        if (!payment.typePart(0, S(part)))
            return false;
        DocumentController controller(dm);
        return controller.run(payment.saveAction(controller, {}));
    }
    // The whole of a sale returned on `day`, its refund set off against the
    // client's open bills in the offset receipt.
    bool returnSetOff(const Saved& sold, const QDate& day) {
        RegisterFinanceWindows();
        auto window = shown<TfrmSaleBackBill>();
        window->NewBill();
        if (!prepare(*window, 21, 1, day) || !window->document().drawSale(sold.id, sold.number))
            return false;
        window->RefreshLines();
        window->findChild<QCheckBox*>(S("ChkToRec"))->setChecked(true);
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* offset = qobject_cast<TfrmChargeReceive*>(&dialog);
            if (!offset || offset->tree()->topLevelItemCount() == 0)
                return int(QDialog::Rejected);
            offset->tree()->clickTick(offset->tree()->billItem(0));
            offset->Save();
            return offset->result();
        });
        const bool saved = window->Save();
        ModalRunner::setInterceptor({});
        return saved;
    }

    // The whole of a sale returned on `day`, refunded in cash from the
    // first account or onto the client's advance balance.
    bool returnRefunded(const Saved& sold, const QDate& day, bool toBalance) {
        auto window = shown<TfrmSaleBackBill>();
        window->NewBill();
        if (!prepare(*window, 21, 1, day) || !window->document().drawSale(sold.id, sold.number))
            return false;
        window->RefreshLines();
        window->findChild<QCheckBox*>(S("cboxFinFlag"))->setChecked(toBalance);
        return window->Save();
    }
    // Three of supplier 11's purchase at 6 sent back on March 12, refunded
    // into account 1 or onto the supplier's advance balance.
    bool purchaseReturn(const Saved& bought, bool toBalance) {
        ComeInBackDocument back(dm);
        back.clear(QDate(2024, 3, 12));
        back.header.SupplyID = S("11");
        back.header.PlaceID = S("1");
        back.header.FinFlag = toBalance;
        back.BankID = S("1");
        if (!back.addLine(stockLine(31, 3, "6", rowOf(dm, bought.number, 31))))
            return false;
        DocumentController controller(dm);
        return controller.run(back.saveAction(controller, {}));
    }
    // The contribution summary's four figures of client 21 or supplier 11 in March.
    QString contribution(bool payable) {
        TfrmCollection window;
        window.FormCreate();
        window.SetMode(payable ? 13 : 12);
        CollectionState state;
        state.from = March1;
        state.to = March31;
        window.setState(state);
        window.fromPicker()->setDate(March1);
        window.toPicker()->setDate(March31);
        window.RunReport();
        window.model()->fetchAll();
        const QStringList captions =
            payable ? QStringList{S("进货金额"), S("退货金额"), S("已付金额"), S("累计欠款金额")}
                    : QStringList{S("销售金额"), S("退货金额"), S("已收金额"), S("欠款金额")};
        auto column = [&](const QString& caption) {
            for (int i = 0; i < window.model()->columnCount(); ++i)
                if (window.model()->headerData(i, Qt::Horizontal).toString() == caption)
                    return i;
            return -1;
        };
        const int nameColumn = column(payable ? S("供应商名称") : S("客户名称"));
        const QString name = payable ? S("北方供应") : S("华东商贸");
        QStringList shown;
        for (int row = 0; row < window.model()->rowCount(); ++row)
            if (window.model()->cellText(row, nameColumn) == name)
                for (const QString& caption : captions)
                    shown << Money::fromVariant(window.model()->cell(row, column(caption)))
                                 .value_or(Money())
                                 .toString(2);
        return shown.join(QLatin1Char(' '));
    }
    // The March closing of the party's advance balance in its summary.
    Money advanceClosing(bool payable) {
        showMainWindow();
        auto* summary =
            qobject_cast<TfrmSldPaySum*>(main->OpenHandler(S("ntPaySumClick"), payable ? 7 : 4));
        ReportConditions c;
        c.from = March1;
        c.to = March31;
        summary->ApplyConditions(c);
        summary->FetchAllRows();
        const QString name = payable ? S("北方供应") : S("华东商贸");
        for (int row = 0; row < summary->rowCount(); ++row)
            if (summary->cellText(row, "PartyName") == name)
                return figure(*summary, row, "Closing");
        return {};
    }

    // A ledger's opening, debits and credits of the period and its closing.
    struct Figures {
        Money opening, increase, decrease, closing;
        QString text() const {
            return QStringList{opening.toString(2), increase.toString(2), decrease.toString(2),
                               closing.toString(2)}
                .join(QLatin1Char(' '));
        }
    };
    static Figures ledgerFigures(PartyLedger& ledger) {
        ledger.FetchAllRows();
        Figures f;
        f.opening = figure(ledger, 0, "Balance");
        for (int row = 1; row < ledger.rowCount(); ++row) {
            f.increase += figure(ledger, row, "DebitAmount");
            f.decrease += figure(ledger, row, "CreditAmount");
        }
        f.closing = figure(ledger, ledger.rowCount() - 1, "Balance");
        return f;
    }
    Figures summaryFigures(bool payable, const QDate& from, const QDate& to) {
        showMainWindow();
        auto* summary =
            qobject_cast<TfrmSldPaySum*>(main->OpenHandler(S("ntPaySumClick"), payable ? 0 : 1));
        ReportConditions c;
        c.from = from;
        c.to = to;
        summary->ApplyConditions(c);
        summary->FetchAllRows();
        const QString name = payable ? S("北方供应") : S("华东商贸");
        Figures f;
        for (int row = 0; row < summary->rowCount(); ++row)
            if (summary->cellText(row, "PartyName") == name) {
                f.opening = figure(*summary, row, "Opening");
                f.increase = figure(*summary, row, "Increase");
                f.decrease = figure(*summary, row, "Decrease");
                f.closing = figure(*summary, row, "Closing");
            }
        return f;
    }
    static Money aged(bool payable, const QDate& cutOff) {
        TfrmBillAnaly ageing;
        QStringList ranges, limits;
        for (const char* limit : {"0", "15", "30", "60", "90", "180", "365", "540", "730", "-1"}) {
            ranges << QString();
            limits << S(limit);
        }
        ageing.ShowAnalysis(payable, {payable ? 11 : 21}, ranges, limits, {S("x")},
                            cutOff.endOfDay());
        return ageing.amount(10, 0);
    }

private slots:
    void closingIsTheNextOpening_data() {
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("march"); // opening, increase, decrease, closing
        // A receipt gives 90.00 of 100.00 to a bill of 140.00; 10.00 goes to the balance.
        QTest::newRow("receipt with an advance part") << "sale 14, receipt 100/90"
                                                      << "0.00 140.00 90.00 50.00";
        // February leaves 10.00 on the balance; March's 90.00 and that pay 100.00.
        QTest::newRow("receipt drawing on the balance")
            << "february sale 4, february receipt 50/40, sale 10, receipt 90/100"
            << "0.00 100.00 100.00 0.00";
        QTest::newRow("cash sale") << "cash sale 2"
                                   << "0.00 20.00 20.00 0.00";
        // Returned on March 20 and set off against the bill itself.
        QTest::newRow("return set off") << "sale 5, return set off"
                                        << "0.00 50.00 50.00 0.00";
        // A payment gives 90.00 of 100.00 to a purchase of 240.00.
        QTest::newRow("payment with an advance part") << "purchase 24, payment 100/90"
                                                      << "0.00 240.00 90.00 150.00";
    }
    void closingIsTheNextOpening() {
        QFETCH(QString, documents);
        QFETCH(QString, march);
        const bool payable = documents.startsWith(S("purchase"));
        const QDate february{2024, 2, 5};
        std::optional<Saved> sold;
        for (const QString& step : documents.split(S(", "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            const bool early = words[0] == S("february");
            const QStringList what = early ? words.mid(1) : words;
            const QDate day = early ? february : QDate(2024, 3, 3);
            if (what[0] == S("sale")) {
                sold = sell(day, qPrintable(what[1]));
                QVERIFY(sold);
            } else if (what[0] == S("cash")) {
                QVERIFY(sell(day, qPrintable(what[2]), true));
            } else if (what[0] == S("receipt")) {
                const QStringList parts = what[1].split(QLatin1Char('/'));
                QVERIFY2(receive(day.addDays(7), qPrintable(parts[0]), qPrintable(parts[1])),
                         qPrintable(prompt->texts().join(S("|"))));
            } else if (what[0] == S("return")) {
                QVERIFY2(returnSetOff(*sold, QDate(2024, 3, 20)),
                         qPrintable(prompt->texts().join(S("|"))));
            } else if (what[0] == S("purchase")) {
                QVERIFY(stockBill(dm, ComeInBillKind(), day, S("11"), S("1"),
                                  {stockLine(31, what[1].toDouble(), "10")}));
            } else if (what[0] == S("payment")) {
                const QStringList parts = what[1].split(QLatin1Char('/'));
                QVERIFY2(pay(day.addDays(7), qPrintable(parts[0]), qPrintable(parts[1])),
                         qPrintable(prompt->texts().join(S("|"))));
            }
        }

        const qint64 party = payable ? 11 : 21;
        auto ledgerOver = [&](const QDate& from, const QDate& to) {
            std::unique_ptr<PartyLedger> ledger;
            if (payable)
                ledger = std::make_unique<TfrmSldPaySub>();
            else
                ledger = std::make_unique<TfrmSldRecSub>();
            ledger->ShowParty({party}, {S("x")}, from, to);
            return ledgerFigures(*ledger);
        };
        const Figures inMarch = ledgerOver(March1, March31);
        QCOMPARE(inMarch.text(), march);
        QCOMPARE(ledgerOver(April1, April30).opening, inMarch.closing);
        QCOMPARE(summaryFigures(payable, March1, March31).text(), march);
        QCOMPARE(summaryFigures(payable, April1, April30).opening, inMarch.closing);
        QCOMPARE(aged(payable, March31), inMarch.closing);
    }

    // A return counts once wherever it shows: the contribution summaries
    // owe what the party's ledger and its summary row close at, and a refund
    // onto the advance balance shows there and nowhere else.
    void eachReturnCountsOnce_data() {
        QTest::addColumn<QString>("settlement");
        QTest::addColumn<QString>("march"); // the ledger's four figures, and its summary row's
        QTest::addColumn<QString>("contribution"); // sold, returned, came in, owed
        QTest::addColumn<QString>("advance");      // the advance balance's closing
        // Client 21 buys 5 at 10 (50.00); supplier 11 buys 40 at 6 (240.00) and pays 140.00.
        // What came in is what receipts gave to the bills (an offset receipt
        // too) and the cash sales, never net of a refund.
        QTest::newRow("sales return refunded in cash") << "sale received, cash"
                                                       << "0.00 50.00 50.00 0.00"
                                                       << "50.00 50.00 50.00 0.00"
                                                       << "0.00";
        QTest::newRow("sales return onto the balance") << "sale received, balance"
                                                       << "0.00 50.00 50.00 0.00"
                                                       << "50.00 50.00 50.00 0.00"
                                                       << "50.00";
        QTest::newRow("sales return set off against the bill") << "sale, offset"
                                                               << "0.00 50.00 50.00 0.00"
                                                               << "50.00 50.00 50.00 0.00"
                                                               << "0.00";
        // Refunded in cash before anything came in: the bill still owes it,
        // and nothing was received (not -50.00).
        QTest::newRow("sales return refunded in cash, never received") << "sale, cash"
                                                                       << "0.00 50.00 0.00 50.00"
                                                                       << "50.00 50.00 0.00 50.00"
                                                                       << "0.00";
        // The 18.00 came back as money: the bill still owes 100.00.
        QTest::newRow("purchase return refunded in cash") << "purchase, cash"
                                                          << "0.00 240.00 140.00 100.00"
                                                          << "240.00 18.00 140.00 100.00"
                                                          << "0.00";
        QTest::newRow("purchase return onto the advance balance") << "purchase, balance"
                                                                  << "0.00 240.00 140.00 100.00"
                                                                  << "240.00 18.00 140.00 100.00"
                                                                  << "18.00";
    }
    void eachReturnCountsOnce() {
        QFETCH(QString, settlement);
        QFETCH(QString, march);
        QFETCH(QString, contribution);
        QFETCH(QString, advance);
        RegisterFinanceWindows();
        const bool payable = settlement.startsWith(S("purchase"));
        const bool toBalance = settlement.endsWith(S("balance"));
        if (payable) {
            const auto bought = stockBill(dm, ComeInBillKind(), QDate(2024, 3, 2), S("11"), S("1"),
                                          {stockLine(31, 40, "6")});
            QVERIFY(bought);
            QVERIFY2(pay(QDate(2024, 3, 5), "140", "140"),
                     qPrintable(prompt->texts().join(S("|"))));
            QVERIFY2(purchaseReturn(*bought, toBalance), qPrintable(prompt->texts().join(S("|"))));
        } else {
            const auto sold = sell(QDate(2024, 3, 3), "5");
            QVERIFY(sold);
            if (settlement.contains(S("received")))
                QVERIFY2(receive(QDate(2024, 3, 10), "50", "50"),
                         qPrintable(prompt->texts().join(S("|"))));
            if (settlement.endsWith(S("offset")))
                QVERIFY2(returnSetOff(*sold, QDate(2024, 3, 20)),
                         qPrintable(prompt->texts().join(S("|"))));
            else
                QVERIFY2(returnRefunded(*sold, QDate(2024, 3, 20), toBalance),
                         qPrintable(prompt->texts().join(S("|"))));
        }

        std::unique_ptr<PartyLedger> ledger;
        if (payable)
            ledger = std::make_unique<TfrmSldPaySub>();
        else
            ledger = std::make_unique<TfrmSldRecSub>();
        ledger->ShowParty({payable ? 11 : 21}, {S("x")}, March1, March31);
        QCOMPARE(ledgerFigures(*ledger).text(), march);
        QCOMPARE(summaryFigures(payable, March1, March31).text(), march);
        QCOMPARE(this->contribution(payable), contribution);
        QCOMPARE(advanceClosing(payable).toString(2), advance);
    }
};

SALES_DB_TEST_MAIN(TestReceivables)
#include "tst_receivables.moc"
