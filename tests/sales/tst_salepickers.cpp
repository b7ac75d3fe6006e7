// The batch picker and the special-price picker, and how the sales bill
// places a line that arrives without a batch.

#include "core/pickers/SalePrompt.h"
#include "core/platform/PublicDBUnit.h"
#include "sales/Bater.h"
#include "sales/SaleBill.h"
#include "sales/SaleBillFixture.h"
#include "sales/SelDuctPrice.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QTableWidget>

using namespace SaleBillFixture;

namespace {

// Collects every line the special-price picker adds, in arrival order, so tests can count and
// inspect them; AddLine always accepts, while ChangeLine refuses and ShowLine returns empty
// neighbours.
class PickerLineSink : public SaleLineOwner {
public:
    QList<tagSaleSub> lines;
    bool AddLine(const tagSaleSub& line) override {
        lines.append(line);
        return true;
    }
    bool ChangeLine(int, const tagSaleSub&) override { return false; }
    void DeleteLine(int) override {}
    Neighbours ShowLine(int) override { return {}; }
    int LineCount() const override { return int(lines.size()); }
};

} // namespace

// Each test starts from fresh tables holding two receipts of P in W1: older (4 at cost 5, dated
// 2024-01-01) and newer (8 at cost 7, dated 2024-06-01), whose row IDs the batch assertions
// compare against.
class TestSalePickers : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    QString older, newer;

    // Builds the outgoing line to be placed: outgoing quantities are negative, so need(10) asks
    // the picker to place 10.
    StoreDuctRecord need(double quantity) {
        StoreDuctRecord r = OutgoingStockLine(saleLine(QStringLiteral("-1"), "1"));
        r.Snumber = -quantity;
        return r;
    }
    // Inserts one tabRebate row with RType 3 for the product and client 10, valid through 2020, at
    // the given sell price; each row becomes one picker row, so two rules for one product give two
    // rows.
    void addRule(int id, int product, const char* price) {
        QVERIFY(dm.ExecSql(S("INSERT INTO tabRebate (ID, RType, ProductID, ClientID, SDate, EDate, "
                             "Rebate, SellPrice) VALUES (?, 3, ?, 10, ?, ?, 1, ?)"),
                           {id, product, QDate(2020, 1, 1).startOfDay(),
                            QDate(2020, 12, 31).startOfDay(), money(price).toVariant()}));
    }

private slots:
    // The schema is opened once for the whole suite; on failure the error text is shown.
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
    }
    // Runs before every test, so the row IDs and free quantities of both batches are the same in
    // each test.
    void init() {
        resetTables(dm);
        older = receive(dm, P, 4, "5", S("2024-01-01"));
        newer = receive(dm, P, 8, "7", S("2024-06-01"));
    }

    // Ticking in row order fills the oldest batch first: row 0 takes all 4 of older, row 1 the
    // remaining 6 of newer. Costs come from each batch: 4 × 5 = 20 and 6 × 7 = 42, both negative
    // because the lines go out.
    void aNeedIsSplitOverTheOldestBatchesFirst() {
        TfrmBater bater(dm);
        QVERIFY(bater.LoadBatches(need(10), W1));
        QCOMPARE(bater.rowCount(), 2);
        bater.toggle(0);
        bater.toggle(1);
        QCOMPARE(bater.issueOf(0), 4.0);
        QCOMPARE(bater.issueOf(1), 6.0);
        QCOMPARE(bater.toPlace(), 0.0);
        StoreDuctRecordList chosen;
        bater.GetChosen(chosen);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(chosen[0].Snumber, -4.0);
        QCOMPARE(chosen[0].batrefID, older);
        QCOMPARE(chosen[0].costMoney, money("-20"));
        QCOMPARE(chosen[1].Snumber, -6.0);
        QCOMPARE(chosen[1].batrefID, newer);
        QCOMPARE(chosen[1].costMoney, money("-42"));
        QCOMPARE(chosen[1].TotMoney, money("-63.18")); // 1.17 x 10 x 0.9 x 6
    }

    // A return into the warehouse its goods left gives them back to their
    // batch: its own row is no batch, and neither picker offers it (drawing
    // on it would leave the batches holding more than the stock on hand).
    void aGiveBackRowIsNoBatchToPick() {
        // The give-back line is a sales return (WinFlag 3) into W1 that names older as its batch.
        StoreDuctRecord back = line(W1, P, 2, S("3"), S("501"));
        back.Remark = S("销售退货");
        back.batrefID = older;
        QVERIFY(WriteStoreDucts(dm, {back}));
        // Zeroing batrefNum makes the return row look like it has 2 free, which is exactly what
        // the pickers must still skip.
        QVERIFY(dm.ExecSql(S("UPDATE TabStoreDuct SET batrefNum = 0 WHERE WinFlag = 3")));

        TfrmBater bater(dm);
        QVERIFY(bater.LoadBatches(need(1), W1));
        // Only the two receipts are offered, not the return row.
        QCOMPARE(bater.rowCount(), 2);

        TfrmSalePrompt prompt;
        QVERIFY(prompt.ShowPickList(6, P));
        // Column 0 of the pick grid holds the batch IDs, which must come out as the two receipts,
        // oldest first.
        const QAbstractItemModel* rows = prompt.pickGrid()->model();
        QStringList ids;
        for (int row = 0; row < rows->rowCount(); ++row)
            ids << rows->index(row, 0).data().toString();
        QCOMPARE(ids, (QStringList{older, newer}));
    }

    // Older holds 4, so issuing 5 from it is refused with a message and the dialog stays Rejected.
    void aBatchCannotIssueMoreThanItHolds() {
        RecordingPrompt prompt;
        TfrmBater bater(dm);
        QVERIFY(bater.LoadBatches(need(10), W1));
        bater.setIssue(0, 5);
        bater.confirm();
        QVERIFY(prompt.said(S("出库数量不能大于库存数量")));
        QCOMPARE(bater.result(), int(QDialog::Rejected));
        // Ticking after all is placed adds nothing; less than needed is accepted.
        bater.setIssue(0, 4);
        bater.setIssue(1, 6);
        bater.toggle(0);
        bater.toggle(0);
        QCOMPARE(bater.issueOf(0), 0.0);
        // Issuing less than the need of 10 is accepted: only row 1 comes back, as one line of -3.
        bater.setIssue(1, 3);
        bater.confirm();
        StoreDuctRecordList chosen;
        bater.GetChosen(chosen);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0].Snumber, -3.0);
    }

    // Only plain ASCII decimals, with surrounding spaces allowed, are read; a blank cell counts as
    // zero and yields no chosen line.
    void aTypedQuantityIsReadAsEveryNumberField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("issued");
        QTest::newRow("letters") << S("abc") << false << 0.0;
        QTest::newRow("negative") << S("-5") << false << 0.0;
        QTest::newRow("decimal comma") << S("0,9") << false << 0.0;
        QTest::newRow("wide digit") << S("２") << false << 0.0;
        QTest::newRow("exponent") << S("1e0") << false << 0.0;
        QTest::newRow("emptied: nothing from the batch") << S(" ") << true << 0.0;
        QTest::newRow("decimal") << S(" 2.5 ") << true << 2.5;
    }
    void aTypedQuantityIsReadAsEveryNumberField() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, issued);
        RecordingPrompt prompt;
        TfrmBater bater(dm);
        QVERIFY(bater.LoadBatches(need(10), W1));
        // The text goes straight into row 1's issue cell, so confirm must parse it rather than
        // rely on setIssue.
        bater.grid()->item(1, TfrmBater::ColIssue)->setText(typed);
        bater.confirm();
        QCOMPARE(prompt.said(S("出库数量为非法数值！")), !taken);
        QCOMPARE(bater.result(), int(taken ? QDialog::Accepted : QDialog::Rejected));
        if (!taken) {
            // On a bad value, focus returns to the cell that was refused.
            QCOMPARE(bater.grid()->currentRow(), 1);
            QCOMPARE(bater.grid()->currentColumn(), int(TfrmBater::ColIssue));
            return;
        }
        StoreDuctRecordList chosen;
        bater.GetChosen(chosen);
        QCOMPARE(chosen.size(), issued > 0 ? 1 : 0);
        if (issued > 0)
            QCOMPARE(chosen[0].Snumber, -issued);
    }

    // The mode picks the wording: mode 1 is sales, mode 5 is purchase.
    void specialPricePickerChecksEveryQuantityFirst_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("sales") << 1 << S("无效的销售数量!");
        QTest::newRow("purchase") << 5 << S("无效的进货数量!");
    }
    // One bad quantity in row 1 refuses the whole OK, even though row 0's quantity is valid:
    // nothing reaches the sink.
    void specialPricePickerChecksEveryQuantityFirst() {
        QFETCH(int, mode);
        QFETCH(QString, message);
        addRule(201, 10, "9");
        addRule(202, 11, "8");
        addRule(203, 10, "8.5"); // two rules for one product: listed twice
        RecordingPrompt prompt;
        PickerLineSink sink;
        TfrmSelDuctPrice picker(dm);
        picker.setTarget(&sink);
        QVERIFY(picker.LoadClientPrices(mode, C, S("客户C")));
        QCOMPARE(picker.grid()->rowCount(), 3);
        picker.toggle(0);
        picker.toggle(1);
        picker.setQuantity(0, S("2"));
        picker.setQuantity(1, S("abc"));
        picker.tbOKClick();
        QVERIFY(prompt.said(message));
        QVERIFY(sink.lines.isEmpty());
        QCOMPARE(picker.result(), int(QDialog::Rejected));
    }

    // Row 0 gives 2 × 9 = 18. Row 1 is ticked without a quantity and is still sent.
    void specialPriceLinesReachTheDocument() {
        addRule(201, 10, "9");
        addRule(202, 11, "8");
        PickerLineSink sink;
        TfrmSelDuctPrice picker(dm);
        picker.setTarget(&sink);
        QVERIFY(picker.LoadClientPrices(1, C, S("客户C")));
        picker.toggle(0);
        picker.toggle(1);
        picker.setQuantity(0, S("2"));
        picker.tbOKClick();
        QCOMPARE(sink.lines.size(), 2);
        QCOMPARE(sink.lines[0].Uprice, money("9"));
        QCOMPARE(sink.lines[0].TotMoney, money("18"));
        QCOMPARE(sink.lines[1].Quantity, Money()); // an empty quantity arrives as 0
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }

    // The clerk ticks "选择" and types "数量": both stand in view when the
    // picker opens, not past its right edge.
    void specialPriceTickColumnIsInView() {
        // A wide price, so a widening price column could push the tick and quantity columns out of
        // view.
        addRule(201, 10, "1234.5");
        TfrmSelDuctPrice picker(dm);
        QVERIFY(picker.LoadClientPrices(1, C, S("客户C")));
        picker.show();
        QTableWidget* grid = picker.grid();
        // Each column's left edge must be at or after 0 and its right edge within the viewport
        // width.
        for (int column : {TfrmSelDuctPrice::ColQuantity, TfrmSelDuctPrice::ColChecked}) {
            const int right = grid->columnViewportPosition(column) + grid->columnWidth(column);
            QVERIFY2(grid->columnViewportPosition(column) >= 0 &&
                         right <= grid->viewport()->width(),
                     qPrintable(QString::number(column)));
        }
    }

    // A quantity still in its cell editor when "确定" is pressed counts.
    void quantityBeingTypedIsTaken() {
        addRule(201, 10, "9");
        PickerLineSink sink;
        TfrmSelDuctPrice picker(dm);
        picker.setTarget(&sink);
        QVERIFY(picker.LoadClientPrices(1, C, S("客户C")));
        picker.show();
        picker.toggle(0);
        QTableWidget* grid = picker.grid();
        QTableWidgetItem* cell = grid->item(0, TfrmSelDuctPrice::ColQuantity);
        grid->setCurrentItem(cell);
        grid->editItem(cell);
        // The cell editor is open but its text is not yet committed to the item.
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(S("3"));
        // The action is found by its text, so the button's own wiring is exercised rather than
        // tbOKClick.
        QAction* ok = nullptr;
        for (QAction* action : picker.findChildren<QAction*>())
            if (action->text() == S("确定"))
                ok = action;
        QVERIFY(ok);
        ok->trigger();
        QCOMPARE(sink.lines.size(), 1);
        // The typed 3 was committed before the lines were built: 3 × 9 = 27.
        QCOMPARE(sink.lines[0].Quantity, money("3"));
        QCOMPARE(sink.lines[0].TotMoney, money("27"));
    }

    // No target is set (mode 0), yet OK still closes the picker as Accepted.
    void aTargetThatIsNotOpenGetsNothing() {
        addRule(201, 10, "9");
        TfrmSelDuctPrice picker(dm);
        QVERIFY(picker.LoadClientPrices(0, C, S("客户C")));
        picker.toggle(0);
        picker.setQuantity(0, S("1"));
        picker.tbOKClick();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }

    // The bill places a batch-less line by itself when one batch can hold it, and opens the batch
    // picker when none can.
    void theBillPlacesALineWithoutABatch() {
        RecordingPrompt prompt;
        TfrmSaleBill bill;
        // 3 fits the older batch (free 4): taken without asking.
        QVERIFY(bill.AddLine(saleLine(QStringLiteral("-1"), "3")));
        // Older is used first, at its cost: 3 × 5 = 15, negative for goods going out.
        QCOMPARE(bill.document().lines.row(0)->batrefID, older);
        QCOMPARE(bill.document().lines.row(0)->costMoney, money("-15"));
        // 10 fits no single batch: the user splits it, and Cancel drops it.
        ModalRunner::setInterceptor([](QDialog&) { return int(QDialog::Rejected); });
        QVERIFY(!bill.AddLine(saleLine(QStringLiteral("-1"), "10")));
        QCOMPARE(bill.LineCount(), 1);
        // Ticking both rows places 4 from older and 6 from newer; any other dialog is rejected.
        ModalRunner::setInterceptor([](QDialog& dialog) {
            auto* bater = qobject_cast<TfrmBater*>(&dialog);
            if (!bater)
                return int(QDialog::Rejected);
            bater->toggle(0);
            bater->toggle(1);
            return int(QDialog::Accepted);
        });
        QVERIFY(bill.AddLine(saleLine(QStringLiteral("-1"), "10")));
        // Clearing the interceptor lets later dialogs run as normal.
        ModalRunner::setInterceptor({});
        // The split of 10 becomes two bill lines, after the line of 3.
        QCOMPARE(bill.LineCount(), 3);
        QCOMPARE(bill.document().lines.row(1)->Snumber, -4.0);
        QCOMPARE(bill.document().lines.row(2)->Snumber, -6.0);
    }
};

SALES_DB_TEST_MAIN(TestSalePickers)
#include "tst_salepickers.moc"
