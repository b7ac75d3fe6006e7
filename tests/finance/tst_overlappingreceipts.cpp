// A receipt that settles two sales bills, or an invoice of both, holds
// their rows in key order, whatever order they lie in: another clerk's
// transaction that holds the first and then asks for the second meets no
// deadlock, and the receipt or invoice is saved after it.

#include "core/documents/DocumentController.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "finance/InvoiceRules.h"
#include "finance/ReceiveRules.h"
#include "finance/SettlementFixture.h"
#include "support/AccountSetCase.h"
#include "support/OverlappingSaves.h"
#include "support/TestMain.h"

using namespace SettlementFixture;

class TestOverlappingReceipts : public AccountSetCase {
    Q_OBJECT

    // A receipt of 500.00 settling both bills whole, saved by its rules.
    static bool saveReceipt(TdmPublic& own) {
        ReceiptDocument receipt(own);
        if (!receipt.startNew(S("10"), QDate::currentDate()) || receipt.alloc.bills.size() != 2)
            return false;
        receipt.header.RecNo = S("SK-1");
        receipt.header.BankID = Cash;
        receipt.header.TotReceiveIt = money("500");
        receipt.alloc.amount = money("500");
        for (int i = 0; i < receipt.alloc.bills.size(); ++i)
            receipt.alloc.setBillPart(i, receipt.alloc.bills[i].open());
        DocumentController controller(own);
        return controller.run(receipt.saveAction(controller, {}));
    }

    // An invoice of both bills whole, saved by its rules.
    static bool saveInvoice(TdmPublic& own) {
        InvoiceDocument invoice(own, InvoiceAllocation::Mode::Sales);
        if (!invoice.startNew(S("10"), QDate::currentDate(), QDate::currentDate()) ||
            invoice.alloc.bills().size() != 2)
            return false;
        for (int i = 0; i < invoice.alloc.bills().size(); ++i)
            invoice.alloc.tickDocument(i);
        invoice.alloc.setAmount(invoice.alloc.amountSum());
        DocumentController controller(own);
        return controller.run(invoice.saveAction(controller, {}));
    }

private slots:
    void billsAreHeldInKeyOrder_data() {
        QTest::addColumn<bool>("invoice");
        QTest::newRow("receipt") << false;
        QTest::newRow("invoice") << true;
    }
    void billsAreHeldInKeyOrder() {
        QFETCH(bool, invoice);
        resetSettlement(dm);
        clearTables(dm, {"tabInvoice", "tabInvoiceSub", "TabInvoiceDuct"});
        // XS-B's row is written first, so it lies before XS-A's.
        addSale(dm, 2, "XS-B", "2026-03-01", {"300"});
        addSale(dm, 1, "XS-A", "2026-03-01", {"200"});

        const QString hold = invoice ? S("UPDATE tabSales SET InvoiceFinFlag = InvoiceFinFlag "
                                         "WHERE SaleID = ?")
                                     : S("UPDATE tabSales SET FinFlag = FinFlag WHERE SaleID = ?");
        const OverlappingSaves::Overlap overlap = OverlappingSaves::holdFirstThenSecond(
            dm, {hold, {1}}, {hold, {2}},
            [&](TdmPublic& own) { return invoice ? saveInvoice(own) : saveReceipt(own); });
        QVERIFY2(overlap.failure.isEmpty(), qPrintable(overlap.failure));
        QVERIFY2(overlap.tookSecond, qPrintable(overlap.otherError));
        QVERIFY(overlap.committed);
        QVERIFY2(overlap.saved, qPrintable(overlap.said.join(S("|"))));
        const QString flag = invoice ? S("InvoiceFinFlag") : S("FinFlag");
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales WHERE ") + flag + S(" = 1")),
                 qint64(2));
        QCOMPARE(count(dm, invoice ? S("SELECT COUNT(*) FROM tabInvoiceSub")
                                   : S("SELECT COUNT(*) FROM tabReceiveSub")),
                 qint64(2));
    }
};

SALES_DB_TEST_MAIN(TestOverlappingReceipts)
#include "tst_overlappingreceipts.moc"
