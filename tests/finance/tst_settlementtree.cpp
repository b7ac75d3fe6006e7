// A settlement list's rows rewritten in place: a window that keeps its rows
// when the party changes hands each row another bill, and the row must show
// that bill whole (its number above all, which a part typed there is saved
// against), never a cell of the bill it held before.

#include "finance/SettlementTree.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

using TestRows::S;

class TestSettlementTree : public QObject {
    Q_OBJECT

    static SettlementTree::Row row(const char* number, const char* date, const char* total,
                                   const char* before, const char* part) {
        const Money t = Money::parse(S(total)).value_or(Money());
        const Money b = Money::parse(S(before)).value_or(Money());
        return {S(number), S(date), t, b, t - b, Money::parse(S(part)).value_or(Money())};
    }

private slots:
    void rewrittenRowShowsItsNewBill_data() {
        QTest::addColumn<bool>("line");     // the row rewritten is a line under its bill
        QTest::addColumn<QString>("shown"); // the number cell afterwards
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("bill row reused for another party's bill")
            << false << S("CG-20240302-0005") << S("2024-03-02") << true;
        QTest::newRow("line row: no number, settled mark when nothing is open")
            << true << S(" √ ") << S("螺母") << false;
    }
    void rewrittenRowShowsItsNewBill() {
        QFETCH(bool, line);
        QFETCH(QString, shown);
        QFETCH(QString, date);
        QFETCH(bool, ticked);
        SettlementTree tree(
            {S("单据编号"), S("日期"), S("金额"), S("已付"), S("未付"), S("本次"), S("选")});
        QTreeWidgetItem* bill =
            tree.addBill(row("CG-20240301-0004", "2024-03-01", "300", "0", "0"));
        QTreeWidgetItem* item = bill;
        if (line) {
            item = tree.addLine(bill, row("", "螺丝", "300", "0", "0"));
            tree.setRow(item, row("", "螺母", "500", "500", "0"));
        } else {
            tree.setRow(item, row("CG-20240302-0005", "2024-03-02", "500", "0", "10"));
        }
        QCOMPARE(item->text(SettlementTree::Number), shown);
        QCOMPARE(item->text(SettlementTree::Date), date);
        QVERIFY(item->text(SettlementTree::Total).contains(S("500")));
        QCOMPARE(tree.ticked(item), ticked);
        // The list still knows the row by its place, whichever bill it shows.
        QCOMPARE(SettlementTree::position(item),
                 line ? std::make_pair(0, 0) : std::make_pair(0, -1));
    }
};

SALES_TEST_MAIN(TestSettlementTree)
#include "tst_settlementtree.moc"
