// Bills and the settlement lists that give them money, on both backends: a
// sales bill or goods receipt saved again after receipts or payments gave it
// money takes its settled flag from what they gave, and a total below that
// is refused naming them; every settlement window shows the chosen party's
// own bills after 新单 and a change of party, and a part typed on a row goes
// to the bill that row shows.

#include "core/documents/HeaderKit.h"
#include "core/documents/SaleLine.h"
#include "core/platform/AppFolder.h"
#include "core/platform/DataFolderSeed.h"
#include "finance/ComeInvoiceInput.h"
#include "finance/FinanceWindows.h"
#include "finance/InvoiceFixture.h"
#include "finance/InvoiceInput.h"
#include "finance/PayWin.h"
#include "finance/Receive.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "stock/ComeInBill.h"
#include "stock/ComeInFixture.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>

using namespace InvoiceFixture;

namespace {

// The windows built on the settlement list, by what they settle.
enum class Window { Payment, Receipt, SalesInvoice, PurchaseInvoice };

std::unique_ptr<SettlementBillWindow> openWindow(Window kind) {
    std::unique_ptr<SettlementBillWindow> window;
    switch (kind) {
    case Window::Payment:
        window = std::make_unique<TfrmPayWin>();
        break;
    case Window::Receipt:
        window = std::make_unique<TfrmReceive>();
        break;
    case Window::SalesInvoice:
        window = std::make_unique<TfrmInvoiceInput>();
        break;
    case Window::PurchaseInvoice:
        window = std::make_unique<TfrmComeInvoiceInput>();
        break;
    }
    window->resize(1200, 600);
    window->show();
    return window;
}

} // namespace

class TestSettledBills : public AccountSetCase {
    Q_OBJECT

    QString batch;

    static QComboBox* combo(QWidget& w, const char* name) { return child<QComboBox>(w, name); }
    static QLineEdit* edit(QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    // Chooses the party as the clerk does in the window's picker.
    static void choose(QWidget& w, const QString& party) {
        QComboBox* parties = combo(w, "pedtClnt");
        const int row = parties->findData(party);
        QVERIFY2(row >= 0, qPrintable(party));
        parties->setCurrentIndex(row);
    }
    // Gives the row's bill `part`: typed where the list takes typing, else by its tick.
    static void give(SettlementBillWindow& w, int row, const char* part) {
        SettlementTree* tree = w.tree();
        edit(w, "CurreyEdt")->setText(S(part));
        if (tree->partsTypable())
            tree->typePart(tree->billItem(row), S(part));
        else
            tree->clickTick(tree->billItem(row));
    }
    // A receipt (payment) of `amount`, all of it to the party's first open
    // bill; its number.
    QString settle(Window kind, const QString& party, const char* amount) {
        auto w = openWindow(kind);
        w->NewBillForClient(party);
        give(*w, 0, amount);
        if (!w->Save())
            return {};
        return edit(*w, "edtNo")->text();
    }
    // The flag that `by` sets on the bill: settled, or invoiced.
    int flagOf(Window by, const QString& id) {
        const bool invoice = by == Window::SalesInvoice || by == Window::PurchaseInvoice;
        const QString column = invoice ? S("InvoiceFinFlag") : S("FinFlag");
        return int(count(dm,
                         by == Window::Receipt || by == Window::SalesInvoice
                             ? S("SELECT %1 FROM tabSales WHERE SaleID = ?").arg(column)
                             : S("SELECT %1 FROM tabComeIn WHERE ComeInID = ?").arg(column),
                         {id.toLongLong()}));
    }
    static QString refusalOf(Window by, const QString& number) {
        switch (by) {
        case Window::Receipt:
            return S("此销售单已由收款单 %1 收款 42.12，金额不能少于已收金额！").arg(number);
        case Window::Payment:
            return S("此进货单已由付款单 %1 付款 42.12，金额不能少于已付金额！").arg(number);
        case Window::SalesInvoice:
            return S("此销售单已由发票 %1 开票 42.12，金额不能少于已开票金额！").arg(number);
        case Window::PurchaseInvoice:
            return S("此进货单已由发票 %1 开票 42.12，金额不能少于已开票金额！").arg(number);
        }
        return {};
    }
    Money totalOf(bool sale, const QString& id) {
        return moneyOf(dm,
                       sale ? S("SELECT RecNum FROM tabSales WHERE SaleID = ?")
                            : S("SELECT PayNum FROM tabComeIn WHERE ComeInID = ?"),
                       {id.toLongLong()});
    }

public:
    TestSettledBills() : AccountSetCase(QString()) {}

private:
    void prepareAccountSet() override {
        QVERIFY(SeedDataFolder(AppFolder()));
        RegisterFinanceWindows();
    }
    void resetRows() override {
        ComeInFixture::resetTables(dm);
        resetInvoices(dm);
        execOrFail(dm, S("UPDATE tabClient SET CreditDegree = 100000 WHERE ID IN (10, 12)"));
        execOrFail(dm, S("INSERT INTO tabClient (ID, ClientNO, ClientName, CSFlag, TypeID, "
                         "classID) VALUES (13, 'S13', '东海材料', 1, 0, 0)"));
        batch = SaleBillFixture::receive(dm, SaleBillFixture::P, 10, "5");
        QVERIFY(!batch.isEmpty());
        showMainWindow();
        main->PowerList = QStringList{S("1055"), S("1056")};
    }

private slots:
    // A bill of 42.12 (4 at 10.53) given `given` by a receipt, payment or
    // invoice, then saved again with the line at `quantity`: its settled
    // (invoiced) flag follows what was given, a new document of the same
    // window offers what is left open, and a total below what was given is
    // refused naming the document, nothing written.
    void editedBillFollowsWhatWasGiven_data() {
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("flag");      // after the save; -1: refused
        QTest::addColumn<QString>("total"); // stored after the save
        QTest::addColumn<QString>("open");  // offered to a new receipt; empty: not offered
        const std::pair<Window, const char*> givers[] = {
            {Window::Receipt, "sales bill received "},
            {Window::Payment, "goods receipt paid "},
            {Window::SalesInvoice, "sales bill invoiced "},
            {Window::PurchaseInvoice, "goods receipt invoiced "}};
        for (const auto& [by, kind] : givers) {
            QTest::addRow("%sraised", kind)
                << int(by) << S("42.12") << S("6") << 0 << S("63.18") << S("21.06");
            // A sales invoice takes a bill by its tick, whole.
            if (by != Window::SalesInvoice)
                QTest::addRow("%slowered to what was given", kind)
                    << int(by) << S("21.06") << S("2") << 1 << S("21.06") << QString();
            QTest::addRow("%slowered below what was given", kind)
                << int(by) << S("42.12") << S("2") << -1 << S("42.12") << QString();
        }
    }
    void editedBillFollowsWhatWasGiven() {
        QFETCH(int, by);
        QFETCH(QString, given);
        QFETCH(QString, quantity);
        QFETCH(int, flag);
        QFETCH(QString, total);
        QFETCH(QString, open);
        const Window settling = Window(by);
        const bool sale = settling == Window::Receipt || settling == Window::SalesInvoice;
        const QString party = sale ? S("10") : S("11");
        const int before = given == S("42.12") ? 1 : 0;
        const double changed = quantity.toDouble();
        QString billId;
        QString number;
        bool saved = false;
        if (sale) {
            auto bill = shown<TfrmSaleBill>();
            combo(*bill, "pedtClnt")->setCurrentText(S("华东商贸"));
            QVERIFY(bill->AddLine(SaleBillFixture::saleLine(batch, "4")));
            QVERIFY(bill->Save());
            billId = bill->document().header.SaleID;
            number = settle(settling, party, given.toUtf8().constData());
            QVERIFY2(!number.isEmpty(), qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(flagOf(settling, billId), before);
            QVERIFY(bill->LoadBillByID(billId));
            tagSaleSub line = SaleLineOf(*bill->document().lines.row(0));
            line.Quantity = Money::fromDouble(changed);
            line.CostMoney = SaleLineCost(line);
            line.TotMoney = SaleLineTotal(line);
            QVERIFY(bill->ChangeLine(0, line));
            prompt->clear();
            saved = bill->Save();
        } else {
            auto bill = shown<TfrmComeInBill>(1200, 600);
            bill->pedtSupply->setCurrentText(S("北方供应"));
            QVERIFY(bill->AddLine(ComeInFixture::receiptLine(ComeInFixture::P, 4, "10.53")));
            QVERIFY(bill->Save());
            billId = bill->document().header.ComeInID;
            number = settle(settling, party, given.toUtf8().constData());
            QVERIFY2(!number.isEmpty(), qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(flagOf(settling, billId), before);
            QVERIFY(bill->LoadBillByID(billId));
            QVERIFY(bill->ChangeLine(
                0, ComeInFixture::receiptLine(ComeInFixture::P, changed, "10.53")));
            prompt->clear();
            saved = bill->Save();
        }
        QCOMPARE(saved, flag >= 0);
        QCOMPARE(totalOf(sale, billId), money(total.toUtf8().constData()));
        const double stored = sale ? -changed : changed;
        QCOMPARE(moneyOf(dm, S("SELECT SNumber FROM TabStoreDuct WHERE PID = ? AND WinFlag = ?"),
                         {billId.toLongLong(), sale ? 1 : 0}),
                 Money::fromDouble(saved ? stored : (sale ? -4 : 4)));
        if (!saved) {
            QVERIFY2(prompt->said(refusalOf(settling, number)),
                     qPrintable(prompt->texts().join(S("|"))));
            QCOMPARE(flagOf(settling, billId), before);
            return;
        }
        QCOMPARE(flagOf(settling, billId), flag);
        // What a new receipt (payment) for the party offers of the bill.
        const QString billNo = scalar(dm,
                                      sale ? S("SELECT SaleNO FROM tabSales WHERE SaleID = ?")
                                           : S("SELECT ComeInNo FROM tabComeIn WHERE ComeInID = ?"),
                                      {billId.toLongLong()})
                                   .toString();
        auto next = openWindow(settling);
        next->NewBillForClient(party);
        QString offered;
        for (int row = 0; row < next->tree()->topLevelItemCount(); ++row)
            if (next->tree()->billItem(row)->text(SettlementTree::Number) == billNo)
                offered = next->tree()->billItem(row)->text(SettlementTree::Open);
        QCOMPARE(offered, open.isEmpty() ? QString()
                                         : HeaderKit::amountText(money(open.toUtf8().constData())));
    }

    // Two parties with one open bill each: the window chooses the first,
    // gives its bill 10.00 and saves; 新单; the second party chosen, its
    // own bill's number shows on the row, and a part typed there is saved
    // to that bill.
    void partyChangeShowsItsOwnBills_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("parts"); // SELECT of the saved parts' bills
        const QString payments = S("SELECT ComeInID FROM tabPaySub WHERE PayIt > 0 ORDER BY ID");
        const QString receipts =
            S("SELECT SaleID FROM tabReceiveSub WHERE ReceiveIt > 0 ORDER BY ID");
        QTest::newRow("payment") << int(Window::Payment) << S("11") << S("13") << payments;
        QTest::newRow("receipt") << int(Window::Receipt) << S("10") << S("12") << receipts;
        QTest::newRow("sales invoice")
            << int(Window::SalesInvoice) << S("10") << S("12")
            << S("SELECT SaleID FROM tabInvoiceSub WHERE ReceiveIt > 0 ORDER BY ID");
        QTest::newRow("purchase invoice")
            << int(Window::PurchaseInvoice) << S("11") << S("13")
            << S("SELECT SaleID FROM tabComeInvoiceSub WHERE ReceiveIt > 0 ORDER BY ID");
    }
    void partyChangeShowsItsOwnBills() {
        QFETCH(int, window);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, parts);
        const Window kind = Window(window);
        const bool sales = kind == Window::Receipt || kind == Window::SalesInvoice;
        // One open bill each, numbered as the clerk would see them.
        struct Bill {
            int id;
            const char* number;
        };
        const Bill a = sales ? Bill{41, "XS-20240301-0001"} : Bill{51, "CG-20240301-0004"};
        const Bill b = sales ? Bill{42, "XS-20240302-0002"} : Bill{52, "CG-20240302-0005"};
        if (sales) {
            addSale(dm, a.id, a.number, "2024-03-01", {"300"}, first.toInt());
            addSale(dm, b.id, b.number, "2024-03-02", {"500"}, second.toInt());
        } else {
            addComeIn(dm, a.id, a.number, "2024-03-01", {"300"}, first.toInt());
            addComeIn(dm, b.id, b.number, "2024-03-02", {"500"}, second.toInt());
        }
        auto w = openWindow(kind);
        choose(*w, first);
        QCOMPARE(w->tree()->topLevelItemCount(), 1);
        QCOMPARE(w->tree()->billItem(0)->text(SettlementTree::Number), S(a.number));
        give(*w, 0, "10");
        QVERIFY2(w->Save(), qPrintable(prompt->texts().join(S("|"))));

        w->NewBill();
        choose(*w, second);
        QCOMPARE(w->tree()->topLevelItemCount(), 1);
        QCOMPARE(w->tree()->billItem(0)->text(SettlementTree::Number), S(b.number));
        QCOMPARE(w->tree()->billItem(0)->text(SettlementTree::Total),
                 HeaderKit::amountText(money("500")));
        give(*w, 0, "10");
        QVERIFY2(w->Save(), qPrintable(prompt->texts().join(S("|"))));
        QStringList bills;
        DataQuery query(dm.acnDB);
        QVERIFY(TdmPublic::ExecQuery(query, parts, {}, 1));
        for (; !query.eof(); query.next())
            bills << query.text(0);
        QCOMPARE(bills, (QStringList{QString::number(a.id), QString::number(b.id)}));
    }
};

SALES_DB_TEST_MAIN(TestSettledBills)
#include "tst_settledbills.moc"
