// A sales bill drawing sales orders, on both backends: the open remainders
// placed on batches, the booking of each line into its own order line at
// audit and back at withdrawal, the clamp, the settled flag, and the
// overprint on delivery forms.

#include "core/documents/LineGrid.h"
#include "core/ledger/OrderBooking.h"
#include "core/pickers/PickAnswers.h"
#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/PagedOutput.h"
#include "sales/Bater.h"
#include "sales/OrderFixture.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillOverprint.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace OrderFixture;

// Checks, through the sales bill form, how lines are drawn from sales orders and booked back into
// them. Each slot seeds stock batches and orders with the fixture helpers, opens a bill for one
// client, draws or types lines, then saves and audits. After each step it reads back the order
// line's fetched quantity and the order's finished flag. A second audit reverses the first, so
// both directions are checked. resetRows clears the seeded rows, and two data-driven slots cover
// the booking clamp and the overprint form and page counts.
class TestSaleOrderDraw : public AccountSetCase {
    Q_OBJECT

    std::unique_ptr<TfrmSaleBill> openBill() {
        // The client has to be chosen before anything is drawn, because SelectOrder offers only
        // that client's open orders.
        auto bill = shown<TfrmSaleBill>();
        bill->findChild<QComboBox*>(S("pedtClnt"))->setCurrentText(S("客户C"));
        return bill;
    }
    // Gives the SNumber of every TabStoreDuct row with WinFlag = 1, ordered by ID.
    QList<double> billQuantities() {
        QList<double> out;
        DataQuery query(dm.acnDB);
        TdmPublic::ExecQuery(
            query, S("SELECT SNumber FROM TabStoreDuct WHERE WinFlag = 1 ORDER BY ID"), {}, 1);
        for (; !query.eof(); query.next())
            out << query.number(0);
        return out;
    }

    // Clears the stock tables and the orders together, since every slot seeds its own batches and
    // orders and reads back absolute fetched quantities.
    void resetRows() override {
        resetTables(dm);
        resetOrders(dm);
    }

private slots:
    void drawnOrderIsBookedAtAuditAndBackAtWithdrawal() {
        const QString batch = receive(dm, P, 20, "5");
        const QString orderId = addOrder(dm, S("XD-1"), {{"10"}});
        const QString line = orderLineIds(dm, orderId).value(0);
        auto bill = openBill();
        // Picked from the client's open orders.
        ModalRunner::setInterceptor(pickFirstRow(0));
        // The interceptor answers the picker modal by choosing its first row.
        bill->SelectOrder();
        QCOMPARE(bill->LineCount(), 1);
        const StoreDuctRecord drawn = bill->document().lines.rows().value(0);
        // A sale takes stock out, so the ordered 10 comes in as -10.
        QCOMPARE(drawn.Snumber, -10.0);
        QCOMPARE(drawn.batrefID, batch);
        QCOMPARE(drawn.PriorSubID, line);
        QCOMPARE(drawn.PriorNo, S("XD-1"));
        QCOMPARE(bill->findChild<QDateEdit*>(S("edRecDate"))->date(), QDate(2024, 3, 20));
        // The same order again adds nothing.
        bill->SelectOrder();
        QCOMPARE(bill->LineCount(), 1);
        ModalRunner::setInterceptor({});

        QVERIFY(bill->Save());
        // Saving stores the drawn order's ID as the bill number.
        QCOMPARE(scalar(dm, S("SELECT BillNo FROM tabSales")).toString(), orderId);
        // Saving alone books nothing; the fetched quantity changes only at audit.
        QCOMPARE(fetchOf(dm, line), 0.0);
        bill->Audit();
        QVERIFY(prompt->said(S("审核完毕！")));
        // The audit books all 10, which fills the order line, so the order is marked finished.
        QCOMPARE(fetchOf(dm, line), 10.0);
        QCOMPARE(finFlagOf(dm, S("XD-1")), 1);
        // A second call withdraws the audit, returns the 10 and clears the flag.
        bill->Audit();
        QCOMPARE(fetchOf(dm, line), 0.0);
        QCOMPARE(finFlagOf(dm, S("XD-1")), 0);
    }

    void batchesTooSmallAreSplitByTheUser() {
        const QString older = receive(dm, P, 4, "5", S("2023-01-01"));
        const QString newer = receive(dm, P, 8, "6", S("2024-01-01"));
        const QString orderId = addOrder(dm, S("XD-2"), {{"10"}});
        auto bill = openBill();
        // Ticks both batches in the batch dialog and confirms; any other dialog is rejected.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* bater = qobject_cast<TfrmBater*>(&dialog);
            if (!bater)
                return int(QDialog::Rejected);
            bater->toggle(0);
            bater->toggle(1);
            bater->confirm();
            return bater->result();
        });
        bill->DrawOrderLines(orderId, S("XD-2"));
        const QList<StoreDuctRecord> rows = bill->document().lines.rows();
        QCOMPARE(rows.size(), 2);
        // Neither batch covers 10 alone, so the older batch gives all 4 and the newer one the
        // remaining 6 (10 - 4).
        QCOMPARE(rows[0].Snumber, -4.0);
        QCOMPARE(rows[0].batrefID, older);
        QCOMPARE(rows[1].Snumber, -6.0);
        QCOMPARE(rows[1].batrefID, newer);
        QCOMPARE(rows[1].PriorSubID, orderLineIds(dm, orderId).value(0));
        // Both parts deliver into the one order line.
        QVERIFY(bill->Save());
        bill->Audit();
        QCOMPARE(fetchOf(dm, orderLineIds(dm, orderId).value(0)), 10.0);
        QCOMPARE(finFlagOf(dm, S("XD-2")), 1);
    }

    void partlyDeliveredLineDrawsItsRemainder() {
        receive(dm, P, 20, "5");
        // The first line has 10 ordered and 4 already fetched. The second has 3 ordered and 3
        // fetched, so nothing is left to draw from it.
        const QString orderId = addOrder(dm, S("XD-3"), {{"10", "4"}, {"3", "3", S("11")}});
        auto bill = openBill();
        bill->DrawOrderLines(orderId, S("XD-3"));
        // Only the first line still has a remainder, so it is the only one drawn.
        QCOMPARE(bill->LineCount(), 1);
        const StoreDuctRecord r = bill->document().lines.rows().value(0);
        QCOMPARE(r.Snumber, -6.0);
        QCOMPARE(r.TotMoney, money("-63.18")); // 1.17 x 10 x 0.9 x -6
        // The cost comes from the batch: 5 per unit x -6 = -30.
        QCOMPARE(r.costMoney, money("-30"));
    }

    void eachLineBooksOnlyItsOwnOrderLine() {
        const QString batch = receive(dm, P, 50, "5");
        const QString first = addOrder(dm, S("XD-4"), {{"5"}, {"5"}});
        const QString second = addOrder(dm, S("XD-5"), {{"3"}});
        const QStringList firstLines = orderLineIds(dm, first);
        const QString secondLine = orderLineIds(dm, second).value(0);
        auto bill = openBill();
        bill->DrawOrderLines(first, S("XD-4"));
        bill->DrawOrderLines(second, S("XD-5"));
        // The first order gives two lines and the second gives one.
        QCOMPARE(bill->LineCount(), 3);
        // The second line of the first order is not delivered now.
        bill->DeleteLine(1);
        // A line typed in after drawing names the last drawn order and books
        // into its first line of the product.
        QVERIFY(bill->AddLine(saleLine(batch, "1")));
        QVERIFY(bill->Save());
        bill->Audit();
        QCOMPARE(fetchOf(dm, firstLines[0]), 5.0);
        QCOMPARE(fetchOf(dm, firstLines[1]), 0.0);
        QCOMPARE(fetchOf(dm, secondLine), 3.0); // 3 drawn + 1 typed, clamped at 3
        // XD-4 stays open because its second line booked 0 of 5.
        QCOMPARE(finFlagOf(dm, S("XD-4")), 0);
        QCOMPARE(finFlagOf(dm, S("XD-5")), 1);
        // Withdrawing the audit takes every booked quantity back to zero.
        bill->Audit();
        QCOMPARE(fetchOf(dm, firstLines[0]), 0.0);
        QCOMPARE(fetchOf(dm, secondLine), 0.0);
    }

    void bookingStaysWithinTheOrderedQuantity_data() {
        QTest::addColumn<double>("fetched");
        QTest::addColumn<double>("change");
        QTest::addColumn<double>("expected");
        // 8 + 5 = 13 is held at the ordered 10.
        QTest::newRow("above the ordered") << 8.0 << 5.0 << 10.0;
        // 2 - 5 = -3 is held at 0.
        QTest::newRow("below nothing") << 2.0 << -5.0 << 0.0;
        // 2 + 3.5 = 5.5 lies within 0..10 and is booked as it is.
        QTest::newRow("within") << 2.0 << 3.5 << 5.5;
    }
    void bookingStaysWithinTheOrderedQuantity() {
        QFETCH(double, fetched);
        QFETCH(double, change);
        QFETCH(double, expected);
        const QString id = addOrder(dm, S("XD-6"), {{"10"}});
        const QString line = orderLineIds(dm, id).value(0);
        // There is no WHERE clause, so every TabOutOrderSub row gets the starting quantity. The
        // line seeded just above is the only one read back.
        QVERIFY(dm.ExecSql(S("UPDATE TabOutOrderSub SET FetchNum = ?"), {fetched}));
        QVERIFY(OrderBooking::AdjustOrderFetch(dm, OrderBooking::SalesOrders, line, change));
        QCOMPARE(fetchOf(dm, line), expected);
        // Booking a line ID of another order (a batch row) changes nothing.
        StoreDuctRecord stray;
        stray.PriorNo = S("XD-6");
        stray.PriorSubID = S("999999");
        stray.Ductid = P;
        QString target;
        // TargetLine still succeeds, but it leaves the target empty when the ID is not a line of
        // the named order.
        QVERIFY(OrderBooking::TargetLine(dm, OrderBooking::SalesOrders, stray, &target));
        QVERIFY(target.isEmpty());
    }

    void overprintFillsFormsAndPages_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("forms");
        QTest::addColumn<int>("pages");
        // Expected form and page counts for the given number of bill lines, as OverprintFormCount
        // and OverprintToPdf must report them.
        QTest::newRow("3 lines") << 3 << 2 << 1;
        QTest::newRow("9 lines") << 9 << 5 << 2;
    }
    void overprintFillsFormsAndPages() {
        QFETCH(int, lines);
        QFETCH(int, forms);
        QFETCH(int, pages);
        const QString batch = receive(dm, P, 100, "5");
        auto bill = openBill();
        // Clears earlier messages so the next check sees only the warning from this call.
        prompt->clear();
        // An empty bill has nothing to overprint and only shows the empty-record warning.
        bill->Overprint();
        QVERIFY(prompt->said(S("报表记录不能为空！")));
        for (int i = 0; i < lines; ++i)
            QVERIFY(bill->AddLine(saleLine(batch, "1")));
        bill->findChild<QLineEdit*>(S("edtGoWhere"))->setText(S("提货人甲"));
        const OverprintBill form = bill->overprintBill();
        QCOMPARE(OverprintFormCount(form), forms);
        QCOMPARE(form.rows.value(0).product, S("产品P"));
        QCOMPARE(form.collector, S("提货人甲"));
        QTemporaryDir folder;
        const QString pdf = folder.filePath(S("forms.pdf"));
        int used = 0;
        // The number of pages used is returned through the pointer.
        QVERIFY(OverprintToPdf(form, pdf, &used));
        QCOMPARE(used, pages);
        QProcess info;
        // pdfinfo checks the page count from the written file itself, not from the count the call
        // returned.
        info.start(S("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY2(QString::fromUtf8(info.readAllStandardOutput())
                     .contains(QRegularExpression(S("Pages:\\s+%1\\b").arg(pages))),
                 "page count of the PDF");
        // Without a printer the command itself offers the forms as a PDF.
        QVERIFY(!PagedOutput::hasPrinter());
        const QString offeredPdf = folder.filePath(S("offered.pdf"));
        QString proposed;
        // Answers the save dialog with offeredPdf and captures the file name the command proposed.
        ModalRunner::setInterceptor(chooseFileAs(offeredPdf, &proposed));
        bill->Overprint();
        ModalRunner::setInterceptor({});
        QVERIFY2(proposed.endsWith(S(".pdf")), qPrintable(proposed));
        QProcess text;
        text.start(S("pdftotext"), {offeredPdf, S("-")});
        QVERIFY(text.waitForFinished(30000));
        // NFKC folds the compatibility characters that pdftotext may emit, so the collector's name
        // compares equal.
        const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .normalized(QString::NormalizationForm_KC);
        QVERIFY2(printed.contains(S("提货人甲")), qPrintable(printed));
    }
};

SALES_DB_TEST_MAIN(TestSaleOrderDraw)
#include "tst_saleorderdraw.moc"
