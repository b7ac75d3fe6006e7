// The wage-run range dialog on both backends: the last run's choices come
// back, either order of the dates gives one period, the choice is written to
// tabNetMsg only when taken, and an organisation wins over an employee
// numbered like it.

#include "core/widgets/DateInput.h"
#include "staff/QryWages.h"
#include "staff/WageFixture.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

using namespace WageFixture;

// Each case starts from resetRows' seeded tabNetMsg rows 10 to 19, which the dialog reads on
// opening and writes back when a range is taken.
class TestWageRange : public AccountSetCase {
    Q_OBJECT

    void setNetMsg(int id, const QString& value) {
        execOrFail(dm, S("UPDATE tabNetMsg SET NetMsg = ? WHERE ID = ?"), {value, id});
    }
    // Values come back in ID order, so value(i) is the row with ID 10 + i.
    QStringList netMsg() {
        return column(dm,
                      S("SELECT NetMsg FROM tabNetMsg WHERE ID >= 10 AND ID <= 19 ORDER BY ID"));
    }

protected:
    void resetRows() override {
        WageFixture::resetRows(dm);
        // Index i goes to ID 10 + i, so the ten values fill IDs 10 to 19 exactly.
        const QStringList seeded = {S("1"),          S("总公司"),     S("0"), S("598"), S("摘要"),
                                    S("2002-09-01"), S("2002-10-10"), S("0"), S("1"),   S("1")};
        for (int i = 0; i < seeded.size(); ++i)
            setNetMsg(10 + i, seeded[i]);
    }

private slots:
    void restoresTheLastRunsChoices() {
        // ID 11 still says 总公司, but the dialog shows 财务部 for the id "002" put in ID 12, so the
        // object is found by its id rather than by the stored name.
        setNetMsg(10, S("0"));
        setNetMsg(12, S("002"));
        setNetMsg(17, S("0"));
        setNetMsg(19, S("0"));
        TfrmQryWages dialog;
        QCOMPARE(dialog.cbObject->currentText(), S("财务部"));
        QVERIFY(!dialog.cbAlgorithm->isEnabled());
        QCOMPARE(dialog.cbAlgorithm->currentText(), S("算法1"));
        QVERIFY(dialog.ckInitialise->isChecked());
        QVERIFY(!dialog.ckSales->isChecked());
        QVERIFY(!dialog.ckAlgorithm->isChecked());
        QCOMPARE(dialog.memoText(),
                 S("所选对象: 财务部\n所选算法: 算法1\n计算时间: 从 2002-09-01 到 2002-10-10"));
    }

    // The new employee shares the id "002" with 财务部, and ID 17 is set to "1". The chosen entry
    // still comes out as the organisation, with exact false.
    void organisationWinsOverAnEmployeeNumberedLikeIt() {
        execOrFail(dm, S("INSERT INTO tabMan (ManID, OrgID, ManName, TypeID) "
                         "VALUES ('002', '0', '同号人', 1)"));
        setNetMsg(12, S("002"));
        setNetMsg(17, S("1"));
        TfrmQryWages dialog;
        const MangeRec chosen = dialog.entries().value(dialog.cbObject->currentIndex());
        QCOMPARE(chosen.id, S("002"));
        QVERIFY(!chosen.exact);
        QCOMPARE(chosen.name, S("财务部"));
    }

    // 昨天 cannot be read as a date, and an empty text gives none, so both pickers fall back to the
    // current date.
    void unreadableDatesGiveToday() {
        setNetMsg(15, S("昨天"));
        setNetMsg(16, QString());
        TfrmQryWages dialog;
        QCOMPARE(dialog.dtpStart->date(), QDate::currentDate());
        QCOMPARE(dialog.dtpEnd->date(), QDate::currentDate());
    }

    void eitherDateOrderGivesOnePeriod_data() {
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QDate>("before");
        // Both rows must give start 2026-03-25 and end 2026-04-10, with month 3 taken from the
        // start. The summary keeps the dates in the order they were entered.
        QTest::newRow("in order") << QDate(2026, 3, 25) << QDate(2026, 4, 10);
        QTest::newRow("reversed") << QDate(2026, 4, 10) << QDate(2026, 3, 25);
    }
    void eitherDateOrderGivesOnePeriod() {
        QFETCH(QDate, after);
        QFETCH(QDate, before);
        TfrmQryWages dialog;
        dialog.cbObject->setCurrentIndex(1); // 销售部 "001" after 总公司
        dialog.dtpStart->setDate(after);
        dialog.dtpEnd->setDate(before);
        const std::optional<WageRange> range = dialog.GetWageRange();
        QVERIFY(range);
        QCOMPARE(range->objectId, S("001"));
        QVERIFY(!range->exact);
        QCOMPARE(range->start, QDate(2026, 3, 25));
        QCOMPARE(range->end, QDate(2026, 4, 10));
        QCOMPARE(range->month(), 3);
        QCOMPARE(range->algorithmId, S("598"));
        const QString summary = S("对象: 销售部,  算法: 算法1, 时间: 从 ") +
                                after.toString(S("yyyy-MM-dd")) + S(" 到 ") +
                                before.toString(S("yyyy-MM-dd"));
        QCOMPARE(range->summary, summary);
        // Rows 15 and 16 get the sorted dates, while row 14 keeps the summary with the dates as
        // entered. Row 11 gets the name 销售部 and row 12 its id 001.
        QCOMPARE(netMsg(), (QStringList{S("1"), S("销售部"), S("001"), S("598"), summary,
                                        S("2026-03-25"), S("2026-04-10"), S("0"), S("1"), S("1")}));
        // The next dialog starts from what was taken.
        TfrmQryWages next;
        QCOMPARE(next.cbObject->currentText(), S("销售部"));
        QCOMPARE(next.dtpStart->date(), QDate(2026, 3, 25));
    }

    // Entries are searched by id because the employee's index in the combo depends on the seeded
    // organisations and people.
    void anEmployeeRangeMatchesHisNumberOnly() {
        TfrmQryWages dialog;
        int index = -1;
        for (int i = 0; i < dialog.entries().size(); ++i)
            if (dialog.entries()[i].id == S("001001"))
                index = i;
        QVERIFY(index >= 0);
        dialog.cbObject->setCurrentIndex(index);
        const std::optional<WageRange> range = dialog.GetWageRange();
        QVERIFY(range && range->exact);
        // Position 7 is ID 17, which is "1" after an exact range. Position 1 is ID 11, which holds
        // the employee's name.
        QCOMPARE(netMsg().value(7), S("1"));
        QCOMPARE(netMsg().value(1), S("张三"));
    }

    // The dialog is destroyed when the block ends, so anything it wrote on closing would already
    // be in the rows compared below.
    void closedWithoutTakingWritesNothing() {
        const QStringList before = netMsg();
        {
            TfrmQryWages dialog;
            dialog.cbObject->setCurrentIndex(2);
            dialog.ckSales->setChecked(false);
            dialog.reject();
        }
        QCOMPARE(netMsg(), before);
    }
};

SALES_DB_TEST_MAIN(TestWageRange)
#include "tst_wagerange.moc"
