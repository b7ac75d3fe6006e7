// The receivables and payables on both backends over documents saved as
// clerks save them: a month's closing is the next month's opening, a party's
// summary row is its ledger, and what the ageing says is owed is what the
// ledger closes at, whatever part of a receipt or payment went to the
// advance balance, for cash sales and for returns set off against bills.

#include "LedgerCase.h"
#include "LedgerDocuments.h"

#include "finance/ChargeReceive.h"
#include "finance/FinanceWindows.h"
#include "finance/PayRules.h"
#include "finance/ReceiveRules.h"
#include "finance/SettlementTree.h"
#include "reports/ShwBillAnaly.h"
#include "reports/SldPaySub.h"
#include "reports/SldPaySum.h"
#include "reports/SldRecSub.h"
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
            ledger->ShowParty({party}, S("x"), from, to);
            return ledgerFigures(*ledger);
        };
        const Figures inMarch = ledgerOver(March1, March31);
        QCOMPARE(inMarch.text(), march);
        QCOMPARE(ledgerOver(April1, April30).opening, inMarch.closing);
        QCOMPARE(summaryFigures(payable, March1, March31).text(), march);
        QCOMPARE(summaryFigures(payable, April1, April30).opening, inMarch.closing);
        QCOMPARE(aged(payable, March31), inMarch.closing);
    }
};

SALES_DB_TEST_MAIN(TestReceivables)
#include "tst_receivables.moc"
