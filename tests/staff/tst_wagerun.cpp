// The wage run and its reports on both backends: the three steps for an
// organisation or one employee, other objects' figures left alone, the
// algorithm's failing statements told while the run goes on, reports saved,
// summed, exported and deleted through the wage window, and figures typed in
// the grid reaching the sheet.

#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/widgets/DateInput.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GroupBands.h"
#include "staff/MonthSalary.h"
#include "staff/QryWages.h"
#include "staff/StaffStore.h"
#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageSheet.h"
#include "staff/WageSheetModel.h"
#include "staff/Wages.h"
#include "support/AccountSetCase.h"
#include "support/DialogScript.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace WageFixture;

namespace {

Money M(const char* text) {
    return *Money::parse(QString::fromUtf8(text));
}

// The range dialog's answer: the object of `id` chosen, the fixture's period.
ModalScript::Handler chooseObject(const QString& id) {
    return [id](QDialog& dialog) {
        auto& ranging = static_cast<TfrmQryWages&>(dialog);
        for (int i = 0; i < ranging.entries().size(); ++i)
            if (ranging.entries()[i].id == id)
                ranging.cbObject->setCurrentIndex(i);
        ranging.dtpStart->setDate(QDate(2026, 4, 10)); // either order gives the same period
        ranging.dtpEnd->setDate(QDate(2026, 3, 25));
        ranging.ckInitialise->setChecked(true);
        ranging.ckSales->setChecked(true);
        ranging.ckAlgorithm->setChecked(true);
        ranging.btnOk->click();
    };
}

ModalScript::Handler nameReport(const QString& name) {
    return [name](QDialog& dialog) {
        auto& naming = static_cast<TfrmMonthSalary&>(dialog);
        naming.edtName->setText(name);
        naming.btnOk->click();
    };
}

} // namespace

class TestWageRun : public AccountSetCase {
    Q_OBJECT

protected:
    // Money columns show in the set's money format, as after a login. The
    // sheet has a column for a number item "天数" of the clerk's own, which
    // a test defines when it needs the item (`numberItem`).
    void prepareAccountSet() override {
        QVERIFY(LoadDisplayFormats());
        QCOMPARE(WageItems::addItem(dm, S("天数"), WageFormula::ItemType::Number, QString(), true),
                 WageItems::Outcome::Done);
    }
    void numberItem() {
        execOrFail(dm, S("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                         "VALUES ('天数', 1, 1, 1)"));
    }
    void resetRows() override { WageFixture::resetRows(dm); }

private slots:
    void runForOrganisationFillsItsStaffFromTheirSettledSales() {
        // 王五's hand-corrected figures from an earlier run must survive.
        execOrFail(dm, S("INSERT INTO TabSalary (人员编号, 人员姓名, 基本工资, 实发工资) "
                         "VALUES ('002001', '王五', 3000, 123)"));
        const WageSheet::RunResult result = WageSheet::run(dm, range(S("001"), false));
        QVERIFY(result.ok);
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(column(dm, S("SELECT 人员编号 FROM TabSalary ORDER BY 人员编号")),
                 (QStringList{S("001001"), S("00101001"), S("002001")}));
        QCOMPARE(column(dm, S("SELECT 人员姓名 || '/' || 所在组织 || '/' || 工资级别 || '/' || "
                              "月份 FROM TabSalary WHERE 人员编号 = '00101001'")),
                 QStringList{S("李四/华东组/事业部经理/3")});
        // Both ends whole days; unsettled bills and bills outside the period left out.
        QCOMPARE(sheetMoney(dm, "销售金额", S("001001")), M("150"));
        QCOMPARE(sheetMoney(dm, "销售提成", S("001001")), M("7.5"));
        QCOMPARE(sheetMoney(dm, "实发工资", S("001001")), M("7.5"));
        QCOMPARE(sheetMoney(dm, "销售提成", S("00101001")), M("10"));
        QCOMPARE(sheetMoney(dm, "基本工资", S("002001")), M("3000"));
        QCOMPARE(sheetMoney(dm, "实发工资", S("002001")), M("123"));
        QCOMPARE(sheetMoney(dm, "销售金额", S("002001")), Money());
    }

    // 9999-12-31 is the last day a date field takes: a period ending on it
    // counts the bills settled on it, at any time of the day.
    void periodEndingOnTheLastDay_data() {
        QTest::addColumn<QString>("time");
        QTest::newRow("at midnight") << "9999-12-31 00:00:00";
        QTest::newRow("late in the evening") << "9999-12-31 23:59:00";
    }
    void periodEndingOnTheLastDay() {
        QFETCH(QString, time);
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, RecNum, ManID, FinFlag) "
                     "VALUES (90, 'XS90', ?, ?, '001001', 1)"),
                   {QDateTime::fromString(time, S("yyyy-MM-dd HH:mm:ss")),
                    QVariant::fromValue(*Money::parse(S("40")))});
        WageRange last = range(S("001001"), true);
        last.start = QDate(9999, 12, 1);
        last.end = QDate(9999, 12, 31);
        QVERIFY(WageSheet::run(dm, last).ok);
        QCOMPARE(sheetMoney(dm, "销售金额", S("001001")), M("40"));
    }

    void employeeRunReplacesOnlyThatRow() {
        QVERIFY(WageSheet::run(dm, range(S("001"), false)).ok);
        execOrFail(dm, S("UPDATE TabSalary SET 基本工资 = 500, 实发工资 = 1 "
                         "WHERE 人员编号 = '00101001'"));
        execOrFail(dm, S("UPDATE TabSalary SET 基本工资 = 800 WHERE 人员编号 = '001001'"));
        QVERIFY(WageSheet::run(dm, range(S("001001"), true)).ok);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalary")), qint64(2));
        QCOMPARE(sheetMoney(dm, "基本工资", S("001001")), Money()); // a fresh row
        QCOMPARE(sheetMoney(dm, "实发工资", S("001001")), M("7.5"));
        QCOMPARE(sheetMoney(dm, "基本工资", S("00101001")), M("500"));
        QCOMPARE(sheetMoney(dm, "实发工资", S("00101001")), M("1"));
    }

    // A person deleted since a run belongs to no object any more: the next
    // organisation's run takes his row away.
    void aRunRemovesThePeopleDeletedSince_data() {
        QTest::addColumn<QString>("object");
        QTest::newRow("the whole company") << S("0");
        QTest::newRow("another organisation") << S("002");
    }
    void aRunRemovesThePeopleDeletedSince() {
        QFETCH(QString, object);
        QVERIFY(WageSheet::run(dm, range(S("0"), false)).ok);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalary")), qint64(3));
        execOrFail(dm, S("DELETE FROM tabMan WHERE ManID = '00101001'"));
        QVERIFY(WageSheet::run(dm, range(object, false)).ok);
        QCOMPARE(column(dm, S("SELECT 人员编号 FROM TabSalary ORDER BY 人员编号")),
                 (QStringList{S("001001"), S("002001")}));
    }

    // Step 1 writes the object's rows in the order of the staff numbers,
    // whatever order the staff were entered in and whichever way a backend
    // joins the staff to their organisations: SalaryID, which orders the
    // rows within an organisation on screen, in a saved report and in the
    // run's own reading, follows the numbers alike on both backends. 孙八
    // "001009" was entered before 周九 "001005", both after 华东组's 李四.
    void stepOneWritesTheRowsInStaffNumberOrder_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("staff");
        QTest::newRow("销售部") << S("001")
                                << QStringList{S("001001"), S("001005"), S("001009"),
                                               S("00101001")};
        QTest::newRow("总公司") << S("0")
                                << QStringList{S("001001"), S("001005"), S("001009"), S("00101001"),
                                               S("002001")};
    }
    void stepOneWritesTheRowsInStaffNumberOrder() {
        QFETCH(QString, object);
        QFETCH(QStringList, staff);
        seedMan(dm, S("001009"), S("001"), S("孙八"));
        seedMan(dm, S("001005"), S("001"), S("周九"));
        QVERIFY(WageSheet::run(dm, range(object, false)).ok);
        QCOMPARE(column(dm, S("SELECT 人员编号 FROM TabSalary ORDER BY SalaryID")), staff);
        const qint64 report = WageSheet::createReport(dm, S("四月"), QDate(2026, 4, 30));
        QVERIFY(WageSheet::saveReport(dm, report, range(object, false)));
        QCOMPARE(column(dm, S("SELECT 人员编号 FROM tabSaleRptSub WHERE RptID = ? ORDER BY ID"),
                        {report}),
                 staff);
    }

    // A text item in arithmetic: PostgreSQL refuses the statement, SQLite
    // would read the text as a number. On both the statement is told as
    // failed and the run goes on.
    void textInArithmeticFailsAloneOnBothBackends_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("bare") << S("UPDATE TabSalary  set 应发工资 = 签名 + 1");
        QTest::newRow("in brackets") << S("UPDATE TabSalary  set 应发工资 = 2 * (签名)");
        QTest::newRow("quoted") << S("UPDATE TabSalary  set 应发工资 = 1 - \"签名\"");
        QTest::newRow("in the where part")
            << S("UPDATE TabSalary  set 应发工资 = 1 where 签名 / 2 > 0");
    }
    void textInArithmeticFailsAloneOnBothBackends() {
        QFETCH(QString, statement);
        const QStringList statements = {statement, S("UPDATE TabSalary  set 基本工资 = 2000")};
        for (const QString& text : statements)
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (706, ?)"), {text});
        WageRange r = range(S("00101001"), true);
        r.algorithmId = S("706");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, QStringList{statement});
        QCOMPARE(sheetMoney(dm, "基本工资", S("00101001")), M("2000"));
        QCOMPARE(sheetMoney(dm, "应发工资", S("00101001")), Money());
        // The editor's check marks it the same way on both.
        const WageFormula::CheckResult checked =
            WageFormula::check(dm, statement.mid(WageFormula::StatementPrefix.size()) + S(";"));
        QCOMPARE(checked.failsAlone, QList<bool>{true});
    }

    // A text item where a number belongs fails its statement alone on both
    // backends, decided before the database sees it: PostgreSQL refuses the
    // statement (a cast refuses the whole run when the text is no number),
    // SQLite would read the text as a number, or store it in the money item
    // and refuse the whole run. A money item in the same places works.
    void itemUsedAsANumber_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value"); // the item's value, written first
        QTest::addColumn<QString>("form");  // %1 the item
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("gross"); // 应发工资 after the run
        const struct {
            const char* name;
            const char* form;
            const char* gross; // for the money item at 7.125
        } forms[] = {
            {"ABS", " set 应发工资 = ABS(%1)", "7.125"},
            {"ROUND", " set 应发工资 = ROUND(%1, 2)", "7.13"},
            {"compared with a number", " set 应发工资 = 1 where %1 > 0", "1"},
            {"cast to a number", " set 应发工资 = CAST(%1 AS NUMERIC)", "7.125"},
            {"assigned to a money item", " set 应发工资 = %1", "7.125"},
        };
        for (const auto& form : forms) {
            QTest::addRow("%s, text like a number", form.name)
                << S("签名") << S("-7.125") << S(form.form) << true << S("0");
            QTest::addRow("%s, text no number", form.name)
                << S("签名") << S("已核") << S(form.form) << true << S("0");
            QTest::addRow("%s, money item", form.name)
                << S("预扣待发") << S("7.125") << S(form.form) << false << S(form.gross);
        }
    }
    void itemUsedAsANumber() {
        QFETCH(QString, item);
        QFETCH(QString, value);
        QFETCH(QString, form);
        QFETCH(bool, fails);
        QFETCH(QString, gross);
        const bool text = item == S("签名");
        const QString statement = WageFormula::StatementPrefix + form.arg(item);
        const QStringList statements = {WageFormula::StatementPrefix + S(" set ") + item +
                                            S(" = ") + (text ? S("'") + value + S("'") : value),
                                        statement,
                                        WageFormula::StatementPrefix + S(" set 基本工资 = 2000")};
        for (const QString& line : statements)
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (707, ?)"),
                       {WageFormula::encodeQuotes(line)});
        WageRange r = range(S("00101001"), true);
        r.algorithmId = S("707");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, fails ? QStringList{statement} : QStringList{});
        QCOMPARE(sheetMoney(dm, "应发工资", S("00101001")), M(gross.toUtf8().constData()));
        QCOMPARE(sheetMoney(dm, "基本工资", S("00101001")), M("2000"));
        if (text)
            QCOMPARE(column(dm, S("SELECT 签名 FROM TabSalary")), QStringList{value});
        else
            QCOMPARE(sheetMoney(dm, "预扣待发", S("00101001")), M("7.125"));
        // The editor's check marks the same statement, and only that one.
        const WageFormula::CheckResult checked = WageFormula::check(
            dm, S("set 基本工资 = 1;\n") + form.arg(item) + S(";\nset 实发工资 = 2;"));
        QVERIFY(checked.passed);
        QCOMPARE(checked.failsAlone, (QList<bool>{false, fails, false}));
        QCOMPARE(checked.errorLines, fails ? QSet<int>{1} : QSet<int>{});
    }

    // What the clerk sees: each such statement in a message of its own that
    // names the item and why, and the run's figures from the statements that
    // could run.
    void windowTellsEachTextUsedAsANumber() {
        QStringList forms;
        for (const char* form : {" set 应发工资 = ABS(签名)", " set 应发工资 = ROUND(签名, 2)",
                                 " set 应发工资 = 1 where 签名 > 0",
                                 " set 应发工资 = CAST(签名 AS NUMERIC)", " set 应发工资 = 签名"})
            forms << WageFormula::StatementPrefix + S(form);
        const QStringList statements =
            QStringList{WageFormula::StatementPrefix + S(" set 签名 = '已核'")} + forms +
            QStringList{WageFormula::StatementPrefix + S(" set 基本工资 = 2000")};
        execOrFail(dm, S("DELETE FROM TabSomeOne WHERE ID = 707"));
        execOrFail(dm, S("INSERT INTO TabSomeOne (ID, MyCode, Remark, ChkFlg) VALUES (707, "
                         "'签名算法', '', 1)"));
        for (const QString& line : statements)
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (707, ?)"),
                       {WageFormula::encodeQuotes(line)});
        WageRange last = range(S("00101001"), true);
        last.algorithmId = S("707");
        QVERIFY(WageRangeStore::save(dm, last));
        auto window = shown<TfrmWages>();
        {
            ModalScript script({nameReport(S("四月工资")), chooseObject(S("00101001"))});
            window->tbCalMoneyClick();
        }
        execOrFail(dm, S("DELETE FROM TabSomeOne WHERE ID = 707"));
        // Each box names the item and why, under the statement as written.
        QStringList told;
        for (const char* form : {"set 应发工资 = ABS(签名)", "set 应发工资 = ROUND(签名, 2)",
                                 "set 应发工资 = 1 where 签名 > 0",
                                 "set 应发工资 = CAST(签名 AS NUMERIC)", "set 应发工资 = 签名"})
            told << S(form) + S("\n文字项[签名]被当作数值使用");
        QCOMPARE(prompt->texts(), told);
        QCOMPARE(window->view(), TfrmWages::View::Calculation);
        WageSheetModel& model = *window->model;
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.cellText(0, window->columnOf(S("基本工资"))), S("￥2,000.00"));
        QCOMPARE(model.cellText(0, window->columnOf(S("应发工资"))), S("￥0.00"));
        QCOMPARE(model.cellText(0, window->columnOf(S("签名"))), S("已核"));
    }

    // Names with a character outside the Basic Multilingual Plane (CJK
    // Extension B, of personal and trade names) are items like any other:
    // statements name them bare or quoted, the run fills them, and the wage
    // window shows them in the sheet and in a saved report.
    void itemNamedOutsideTheBasicPlane_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("algorithm"); // %1 the item
        QTest::addColumn<QString>("cell");      // the item's cell in both views
        QTest::addColumn<QString>("pay");       // 实发工资
        QTest::newRow("extension B first, money")
            << S("𠀀奖金") << 0
            << S("set %1 = 销售金额 + 100 where %1 = 0;\nset 实发工资 = \"%1\" * 2;")
            << S("￥300.00") << S("600");
        QTest::newRow("extension B last, number")
            << S("奖金𠀀") << 1 << S("set %1 = 月份 * 10;\nset 实发工资 = ROUND(%1 + 0.5, 0);")
            << S("30") << S("31");
        QTest::newRow("one character, text") << S("𠮷") << 2
                                             << S("set %1 = '𠮷' || 人员姓名 where %1 is null;\n"
                                                  "set 实发工资 = 1 where \"%1\" like '𠮷%';")
                                             << S("𠮷李四") << S("1");
        QTest::newRow("a digit outside the plane")
            << S("奖金𝟘") << 0 << S("set %1 = 5;\nset 实发工资 = %1 + %1;") << S("￥5.00")
            << S("10");
    }
    void itemNamedOutsideTheBasicPlane() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, algorithm);
        QFETCH(QString, cell);
        QFETCH(QString, pay);
        QCOMPARE(WageItems::addItem(dm, name, WageFormula::ItemType(type), QString(), true),
                 WageItems::Outcome::Done);
        execOrFail(dm, S("DELETE FROM TabSomeOne WHERE ID = 708"));
        execOrFail(dm, S("INSERT INTO TabSomeOne (ID, MyCode, Remark, ChkFlg) VALUES (708, "
                         "'生僻字', '', 1)"));
        const WageItems::AlgorithmSave saved =
            WageItems::saveAlgorithm(dm, 708, S("生僻字"), S("生僻字"), algorithm.arg(name));
        QVERIFY(saved.stored);
        QVERIFY(saved.check.errorLines.isEmpty());
        QCOMPARE(saved.check.failsAlone, (QList<bool>{false, false}));
        WageRange last = range(S("00101001"), true);
        last.algorithmId = S("708");
        QVERIFY(WageRangeStore::save(dm, last));

        auto window = shown<TfrmWages>();
        {
            ModalScript script({nameReport(S("四月工资")), chooseObject(S("00101001"))});
            window->tbCalMoneyClick();
        }
        execOrFail(dm, S("DELETE FROM TabSomeOne WHERE ID = 708"));
        QCOMPARE(prompt->texts(), QStringList{});
        QCOMPARE(window->view(), TfrmWages::View::Calculation);
        QCOMPARE(sheetMoney(dm, "实发工资", S("00101001")), M(pay.toUtf8().constData()));
        WageSheetModel& model = *window->model;
        QCOMPARE(model.rowCount(), 1);
        const int item = window->columnOf(name);
        QVERIFY(item >= 0);
        QCOMPARE(model.headerData(item, Qt::Horizontal).toString(), name);
        QCOMPARE(model.cellText(0, item), cell);

        window->tbSaveRptClick();
        window->tbSumRptClick();
        QCOMPARE(window->ckboxRptLst->count(), 1);
        window->ckboxRptLst->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.cellText(0, window->columnOf(name)), cell);
    }

    void hostileStoredStatementsAreToldAndNeverRun() {
        // Text put into the table behind the editor's back is checked again.
        const QStringList statements = {
            S("UPDATE TabSalary  set 实发工资 = 1; delete from tabSales"),
            S("UPDATE TabSalary  set 签名 = (select Pwd from tabPower)"),
            S("UPDATE TabSalary  set 实发工资 = 2 where 1=1; drop table TabSalary"),
            S("UPDATE TabSalary  set 实发工资 = 3 -- x")};
        for (const QString& statement : statements)
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (701, ?)"),
                       {statement});
        WageRange r = range(S("001001"), true);
        r.algorithmId = S("701");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, statements);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSales")), qint64(7));
        QCOMPARE(sheetMoney(dm, "实发工资", S("001001")), Money());
        QCOMPARE(column(dm, S("SELECT COALESCE(签名, '') FROM TabSalary")), QStringList{QString()});
    }

    void failingStatementIsToldAndTheRunGoesOn() {
        const QChar quote(30);
        const QStringList statements = {
            S("UPDATE TabSalary  set 奖金 = 1"), // an item deleted since
            S("UPDATE TabSalary  set 基本工资 = 2000"),
            S("UPDATE TabSalary  set 签名 = ") + quote + S("已核") + quote,
            S("UPDATE TabSalary  set 实发工资 = 基本工资 + 销售金额")};
        for (const QString& statement : statements)
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (700, ?)"),
                       {statement});
        WageRange r = range(S("00101001"), true);
        r.algorithmId = S("700");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, QStringList{statements[0]});
        QCOMPARE(sheetMoney(dm, "实发工资", S("00101001")), M("2200"));
        QCOMPARE(column(dm, S("SELECT 签名 FROM TabSalary")), QStringList{S("已核")});
    }

    void statementRefusedBeforeItRunsIsToldAndSkipped() {
        WageRange r = range(S("001001"), true);
        const WageSheet::RunResult result = WageSheet::run(
            dm, r, {}, [](const QString& statement) { return !statement.contains(S("实发")); });
        QVERIFY(result.ok);
        QCOMPARE(result.failed,
                 QStringList{S("UPDATE TabSalary  set 实发工资 = 应发工资 - 预扣待发")});
        QCOMPARE(sheetMoney(dm, "应发工资", S("001001")), M("7.5"));
        QCOMPARE(sheetMoney(dm, "实发工资", S("001001")), Money());
    }

    // A figure the sheet cannot keep, or a division by zero, fails its
    // statement alone on both backends, with why: none of its cells change,
    // and the statements before and after it stay.
    void figuresOutOfRangeFailAlone_data() {
        QTest::addColumn<QStringList>("statements"); // the last one fails
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("basic"); // 基本工资 of both rows after the run, in 1/10000
        const auto row = [](const char* name, std::initializer_list<const char*> fragments,
                            const char* why, const char* basic = "0") {
            QStringList statements;
            for (const char* fragment : fragments)
                statements << WageFormula::StatementPrefix + S(fragment);
            QTest::newRow(name) << statements << S(why) << S(basic);
        };
        const char* money =
            "金额项[基本工资]超出范围（最多15位有效数字，绝对值不超过922337203685477）";
        row("past the money column", {" set 基本工资 = 99999999999999999999"}, money);
        row("below it", {" set 基本工资 = -99999999999999999999"}, money);
        row("past what money holds", {" set 基本工资 = 999999999999999"}, money);
        row("past what SQLite keeps exactly", {" set 基本工资 = 12345678901234.5678"}, money);
        row("sixteen digits under the money range", {" set 基本工资 = 922337203685477.5"}, money);
        row("a product past it", {" set 实发工资 = 销售金额 * 100000000000000"},
            "金额项[实发工资]超出范围（最多15位有效数字，绝对值不超过922337203685477）");
        row("past the computed range", {" set 实发工资 = 999999999999999999 * 10"},
            "计算结果超出范围");
        row("division by zero", {" set 实发工资 = 销售金额 / 0"}, "除数为零");
        row("division by an item at zero", {" set 销售提成 = 100 / 基本工资"}, "除数为零");
        row("a text in a money item", {" set 实发工资 = 'abc'"},
            "文字'abc'不是数值，不能写入金额项[实发工资]");
        row("a number item past INTEGER", {" set 天数 = 3000000000"}, "数值项[天数]超出范围");
        row("a later statement", {" set 基本工资 = 100", " set 实发工资 = 基本工资 / (月份 - 3)"},
            "除数为零", "1000000");
    }
    void figuresOutOfRangeFailAlone() {
        QFETCH(QStringList, statements);
        QFETCH(QString, why);
        QFETCH(QString, basic);
        numberItem();
        QVERIFY(WageSheet::run(dm, range(S("0"), false)).ok);
        execOrFail(dm, S("UPDATE TabSalary SET 基本工资 = 0, 实发工资 = 42"));
        const QString snapshot =
            S("SELECT 人员编号 || '/' || CAST(月份 AS VARCHAR(10)) || '/' || "
              "CAST(CAST(基本工资 * 10000 AS BIGINT) AS VARCHAR(30)) || '/' || "
              "CAST(CAST(销售提成 * 10000 AS BIGINT) AS VARCHAR(30)) || '/' || "
              "CAST(CAST(实发工资 * 10000 AS BIGINT) AS VARCHAR(30)) || '/' || "
              "CAST(CAST(预扣待发 * 10000 AS BIGINT) AS VARCHAR(30)) FROM TabSalary ORDER BY 1");
        const QStringList after =
            statements + QStringList{WageFormula::StatementPrefix + S(" set 预扣待发 = 5")};
        for (const QString& statement : after)
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (703, ?)"),
                       {WageFormula::encodeQuotes(statement)});
        WageRange r = range(S("001"), false);
        r.algorithmId = S("703");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, QStringList{statements.constLast()});
        QCOMPARE(result.reasons, QStringList{why});
        // Step 1 made the object's rows afresh; the failed statement left
        // them as the statements before it did; 王五 of 002 is untouched.
        const QString& b = basic;
        QCOMPARE(column(dm, snapshot), (QStringList{S("001001/3/%1/0/0/50000").arg(b),
                                                    S("00101001/3/%1/0/0/50000").arg(b),
                                                    S("002001/3/0/150000/420000/0")}));
    }

    // The wage window tells the statement that failed alone, with why, and
    // shows the run.
    void windowTellsAStatementThatFailsAlone() {
        execOrFail(dm, S("DELETE FROM TabSomeOne WHERE ID = 705"));
        execOrFail(dm, S("INSERT INTO TabSomeOne (ID, MyCode, Remark, ChkFlg) VALUES (705, "
                         "'坏算法', '', 1)"));
        const QString failing = WageFormula::StatementPrefix + S(" set 基本工资 = 销售金额 / 0");
        for (const QString& statement :
             {failing, QString(WageFormula::StatementPrefix + S(" set 实发工资 = 销售金额 + 1"))})
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (705, ?)"),
                       {statement});
        WageRange last = range(S("001"), false);
        last.algorithmId = S("705");
        QVERIFY(WageRangeStore::save(dm, last));
        auto window = shown<TfrmWages>();
        {
            ModalScript script({nameReport(S("四月工资")), chooseObject(S("001"))});
            window->tbCalMoneyClick();
        }
        execOrFail(dm, S("DELETE FROM TabSomeOne WHERE ID = 705"));
        QCOMPARE(prompt->texts(), QStringList{S("set 基本工资 = 销售金额 / 0\n除数为零")});
        QCOMPARE(window->view(), TfrmWages::View::Calculation);
        QVERIFY(window->tbSaveRpt->isVisible());
        QCOMPARE(sheetMoney(dm, "实发工资", S("001001")), M("151"));
        QCOMPARE(sheetMoney(dm, "基本工资", S("001001")), Money());
    }

    // Money keeps four decimals and a number item whole numbers on both
    // backends, after every statement, so the next one reads the same.
    void figuresAreRoundedLikeTheirColumns_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("pay");
        QTest::newRow("a third") << S("set 基本工资 = 1 / 3.0") << S("set 实发工资 = 基本工资 * 3")
                                 << S("0.9999");
        QTest::newRow("half away from zero")
            << S("set 基本工资 = 2.00005") << S("set 实发工资 = 基本工资 * 10000") << S("20001");
        QTest::newRow("negative half")
            << S("set 基本工资 = -2.00005") << S("set 实发工资 = 基本工资 * 10000") << S("-20001");
        QTest::newRow("a number item")
            << S("set 天数 = 2.5") << S("set 实发工资 = 天数 * 10") << S("30");
        QTest::newRow("fifteen digits kept exactly")
            << S("set 基本工资 = 99999999999.9999") << S("set 实发工资 = 基本工资 - 0.0001")
            << S("99999999999.9998");
        // Figures a double rounds past the fourth place unless bound and read
        // back as their nearest double and its 15 significant digits.
        for (const char* figure : {"922337203685477", "-922337203685477", "63065192531100",
                                   "99999999999999.9", "574890558051.93", "12345678901.2345"})
            QTest::newRow(figure) << S("set 基本工资 = %1").arg(QLatin1String(figure))
                                  << S("set 实发工资 = 基本工资") << QString::fromLatin1(figure);
    }
    void figuresAreRoundedLikeTheirColumns() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, pay);
        numberItem();
        for (const QString& fragment : {first, second})
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (704, ?)"),
                       {QString(WageFormula::StatementPrefix + fragment)});
        WageRange r = range(S("001001"), true);
        r.algorithmId = S("704");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QVERIFY(result.failed.isEmpty());
        QCOMPARE(sheetMoney(dm, "实发工资", S("001001")), M(pay.toUtf8().constData()));
    }

    // An organisation's staff are the persons of it and of the organisations
    // below it in the tree, not the numbers that begin with its code: 钱七
    // "0010" works at the top and 孙八 "001010" in 销售部, not in 华东组.
    void organisationsTakeTheStaffOfTheirTree_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QStringList>("staff");
        QTest::addColumn<QStringList>("scope");
        // Everyone of the tree, 赵六 "001002" too, who draws no wage.
        QTest::addColumn<QStringList>("persons");
        QTest::newRow("销售部") << S("001") << QStringList{S("001001"), S("001010"), S("00101001")}
                                << QStringList{S("001"),    S("00101"),  S("001001"),
                                               S("001002"), S("001010"), S("00101001")}
                                << QStringList{S("001001"), S("001002"), S("001010"),
                                               S("00101001")};
        QTest::newRow("华东组") << S("00101") << QStringList{S("00101001")}
                                << QStringList{S("00101"), S("00101001")}
                                << QStringList{S("00101001")};
        QTest::newRow("总公司") << S("0")
                                << QStringList{S("0010"), S("001001"), S("001010"), S("00101001"),
                                               S("002001")}
                                << QStringList{S("0"),        S("001"),    S("00101"),  S("002"),
                                               S("0010"),     S("001001"), S("001002"), S("001010"),
                                               S("00101001"), S("002001")}
                                << QStringList{S("0010"),   S("001001"),   S("001002"),
                                               S("001010"), S("00101001"), S("002001")};
    }
    void organisationsTakeTheStaffOfTheirTree() {
        QFETCH(QString, object);
        QFETCH(QStringList, staff);
        QFETCH(QStringList, scope);
        QFETCH(QStringList, persons);
        seedMan(dm, S("0010"), S("0"), S("钱七"));
        seedMan(dm, S("001010"), S("001"), S("孙八"));
        execOrFail(dm,
                   S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, RecNum, ManID, FinFlag) "
                     "VALUES (8, 'XS8', ?, 400, '0010', 1)"),
                   {QDateTime(QDate(2026, 4, 1), QTime(9, 0))});
        // Everyone's row from an earlier run, marked: the run replaces its
        // object's rows only, and its algorithm reaches no other row.
        QVERIFY(WageSheet::run(dm, range(S("0"), false)).ok);
        execOrFail(dm, S("UPDATE TabSalary SET 基本工资 = 777, 预扣待发 = 1"));
        QVERIFY(WageSheet::run(dm, range(object, false)).ok);
        QCOMPARE(column(dm, S("SELECT 人员编号 FROM TabSalary WHERE 基本工资 = 0 ORDER BY 1")),
                 staff);
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalary WHERE 基本工资 = 777 AND 实发工资 = "
                             "应发工资 - 1")),
                 qint64(0));

        // The report keeps the object's rows.
        const qint64 report = WageSheet::createReport(dm, S("四月"), QDate(2026, 4, 30));
        QVERIFY(WageSheet::saveReport(dm, report, range(object, false)));
        QCOMPARE(column(dm, S("SELECT 人员编号 FROM tabSaleRptSub WHERE RptID = ? ORDER BY 1"),
                        {report}),
                 staff);

        // The wage window's scope list: the organisations of the tree, then their staff.
        WageRange last = range(object, false);
        QVERIFY(WageRangeStore::save(dm, last));
        auto window = shown<TfrmWages>();
        QStringList entries;
        for (const MangeRec& entry : window->scopeEntries())
            entries << entry.id;
        QCOMPARE(entries, scope);

        // A department's manager list offers the same persons, the row's own
        // (not what the window's query makes of the tree), and leaves out the
        // one it is told to.
        auto managersBut = [this, &object](const QString& except) {
            QStringList managers;
            for (const StaffStore::Entry& entry : StaffStore::ManagerCandidates(dm, object, except))
                managers << entry.code;
            return managers;
        };
        const QStringList managers = managersBut(QString());
        QCOMPARE(managers, persons);
        QCOMPARE(managersBut(persons.constLast()), persons.mid(0, persons.size() - 1));
        QStringList shown;
        for (const MangeRec& entry : window->scopeEntries())
            if (entry.exact)
                shown << entry.id;
        QCOMPARE(managers, shown);
    }

    void reportHoldsTheObjectsRowsOnly() {
        QVERIFY(WageSheet::run(dm, range(S("002"), false)).ok);
        QVERIFY(WageSheet::run(dm, range(S("001"), false)).ok);
        const qint64 report = WageSheet::createReport(dm, S("四月"), QDate(2026, 4, 30));
        QVERIFY(report > 0);
        QVERIFY(WageSheet::saveReport(dm, report, range(S("001"), false)));
        QCOMPARE(column(dm, S("SELECT 人员编号 FROM tabSaleRptSub WHERE RptID = ? ORDER BY ID"),
                        {report}),
                 (QStringList{S("001001"), S("00101001")}));
        QCOMPARE(moneyOf(dm, S("SELECT SUM(销售提成) FROM tabSaleRptSub")), M("17.5"));
        QVERIFY(WageSheet::deleteReports(dm, {report}));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleRptSub")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleRpt")), qint64(0));
    }

    void windowRunsCorrectsSavesSumsExportsAndDeletes() {
        execOrFail(dm, S("INSERT INTO TabSalary (人员编号, 人员姓名, 所在组织, 基本工资) "
                         "VALUES ('002001', '王五', '财务部', 3000)"));
        auto window = shown<TfrmWages>();
        QCOMPARE(window->view(), TfrmWages::View::Report);
        {
            ModalScript script({[this](QDialog& dialog) {
                                    auto& naming = static_cast<TfrmMonthSalary&>(dialog);
                                    naming.btnOk->click(); // no name yet
                                    QCOMPARE(prompt->lastText(), S("报表名称不能为空！"));
                                    QVERIFY(!naming.result());
                                    nameReport(S("四月工资"))(dialog);
                                },
                                chooseObject(S("001"))});
            window->tbCalMoneyClick();
            QCOMPARE(script.shown(), 2);
        }
        QCOMPARE(window->view(), TfrmWages::View::Calculation);
        QVERIFY(window->tbSaveRpt->isVisible());
        QVERIFY(!window->tbSumRpt->isVisible());
        QVERIFY(!window->ckboxRptLst->isVisible());
        QCOMPARE(window->tb_Statu->text(),
                 S("对象: 销售部,  算法: 算法1, 时间: 从 2026-04-10 到 2026-03-25"));
        QCOMPARE(window->scopeEntries().size(), 5); // 001, 00101, then 001001, 001002, 00101001
        WageSheetModel& model = *window->model;
        QCOMPARE(model.rowCount(), 2);
        const int org = window->columnOf(S("所在组织"));
        const int pay = window->columnOf(S("实发工资"));
        const int basic = window->columnOf(S("基本工资"));
        QCOMPARE(model.headerData(pay, Qt::Horizontal).toString(), S("实发工资"));
        QVERIFY(window->bands->bandText(0).contains(S("人数为: 1; ")));
        QCOMPARE(window->grid->footerText(window->columnOf(S("人员编号"))), S("人数为: 2"));
        QCOMPARE(window->grid->footerText(pay), S("￥17.50"));
        QVERIFY(!(model.flags(model.index(0, org)) & Qt::ItemIsEditable));

        // A scope entry restricts the view; the status panel's double-click lifts it.
        window->cbScope->setCurrentIndex(1); // 华东组 "00101"
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(window->grid->footerText(pay), S("￥10.00"));
        window->ShowWholeView();
        QCOMPARE(model.rowCount(), 3); // 王五's row of an earlier run too
        QCOMPARE(window->cbScope->currentIndex(), 0);
        window->cbScope->setCurrentIndex(0);
        window->cbScope->setCurrentIndex(2); // 001001 张三 alone
        window->cbScope->setCurrentIndex(0); // 销售部 again
        QCOMPARE(model.rowCount(), 2);

        // A corrected figure reaches the sheet; a word does not.
        const int row = model.cellText(0, window->columnOf(S("人员编号"))) == S("001001") ? 0 : 1;
        QVERIFY(model.setData(model.index(row, basic), S("1,234.5")));
        QCOMPARE(sheetMoney(dm, "基本工资", S("001001")), M("1234.5"));
        QCOMPARE(window->grid->footerText(basic), S("￥1,234.50"));
        QCOMPARE(window->grid->currentIndex(), model.index(row, basic));
        QVERIFY(!model.setData(model.index(row, basic), S("abc")));
        QCOMPARE(prompt->lastText(), S("数值非法!"));
        QCOMPARE(sheetMoney(dm, "基本工资", S("001001")), M("1234.5"));

        window->tbSaveRptClick();
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleRptSub WHERE RptID = ?"),
                       {window->reportBeingFilled()}),
                 qint64(2));
        QVERIFY(!window->tbSaveRpt->isVisible());
        QVERIFY(window->tbSumRpt->isVisible());

        window->tbSumRptClick(); // nothing ticked: no rows
        QCOMPARE(window->view(), TfrmWages::View::Report);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(window->ckboxRptLst->count(), 1);
        window->ckboxRptLst->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), S("报表名称"));
        QCOMPARE(model.cellText(0, 0), S("四月工资"));
        QCOMPARE(window->grid->footerText(0), S("记录数为: 2"));
        QCOMPARE(window->grid->footerText(window->columnOf(S("基本工资"))), S("￥1,234.50"));

        QTemporaryDir folder;
        const QString path = folder.filePath(S("wages.xlsx"));
        QString offered;
        ModalRunner::setInterceptor(chooseFileAs(path, &offered));
        window->tbSaveToXlsClick();
        ModalRunner::setInterceptor({});
        const QJsonArray rows = ReadWorkbookRows(path);
        QCOMPARE(rows.size(), 4); // captions, two lines, footer
        QCOMPARE(rows[0].toArray()[0].toString(), S("报表名称"));
        QCOMPARE(rows[1].toArray()[0].toString(), S("四月工资"));

        window->ckboxRptLst->item(0)->setSelected(true);
        prompt->queue(PromptAnswer::Yes);
        window->tbDeleteRptClick();
        QCOMPARE(prompt->lastText(), S("是否确认要删除所选报表? "));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleRpt")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleRptSub")), qint64(0));
        QCOMPARE(window->ckboxRptLst->count(), 0);
        QCOMPARE(model.rowCount(), 0);
        screenshot(*window, S("wages_report_view"));
    }

    void cancelledRangeLeavesTheReportWithoutLines() {
        const QStringList before =
            column(dm, S("SELECT NetMsg FROM tabNetMsg WHERE ID >= 10 AND ID <= 19 ORDER BY ID"));
        auto window = shown<TfrmWages>();
        {
            ModalScript script({nameReport(S("空报表")), [](QDialog& dialog) { dialog.reject(); }});
            window->tbCalMoneyClick();
        }
        QCOMPARE(column(dm, S("SELECT RptName FROM tabSaleRpt")), QStringList{S("空报表")});
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabSaleRptSub")), qint64(0));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalary")), qint64(0));
        QCOMPARE(
            column(dm, S("SELECT NetMsg FROM tabNetMsg WHERE ID >= 10 AND ID <= 19 ORDER BY ID")),
            before);
        QCOMPARE(window->view(), TfrmWages::View::Report);
        QCOMPARE(window->ckboxRptLst->count(), 1);
    }

    void viewFindsItemsByNameWhereverTheirColumnStands() {
        // A retyped or renamed item's column moves last; an added one follows.
        QVERIFY(WageSheet::run(dm, range(S("001001"), true)).ok);
        execOrFail(dm, S("ALTER TABLE TabSalary DROP COLUMN 基本工资"));
        execOrFail(dm, S("ALTER TABLE TabSalary ADD COLUMN 基本工资 NUMERIC(19,4)"));
        execOrFail(dm, S("ALTER TABLE TabSalary ADD COLUMN 奖金 NUMERIC(19,4)"));
        execOrFail(dm, S("ALTER TABLE tabSaleRptSub ADD COLUMN 奖金 NUMERIC(19,4)"));
        execOrFail(dm, S("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                         "VALUES ('奖金', 0, 1, 1)"));
        execOrFail(dm, S("UPDATE TabSalary SET 基本工资 = 800, 奖金 = 66"));
        execOrFail(dm, S("UPDATE TabSalDefine SET IsVisiable = 0 WHERE fldName = '签名'"));
        auto window = shown<TfrmWages>();
        {
            ModalScript script({nameReport(S("五月")), [](QDialog& dialog) {
                                    auto& ranging = static_cast<TfrmQryWages&>(dialog);
                                    ranging.ckInitialise->setChecked(false);
                                    ranging.ckSales->setChecked(false);
                                    ranging.ckAlgorithm->setChecked(false);
                                    for (int i = 0; i < ranging.entries().size(); ++i)
                                        if (ranging.entries()[i].id == S("001001"))
                                            ranging.cbObject->setCurrentIndex(i);
                                    ranging.btnOk->click();
                                }});
            window->tbCalMoneyClick();
        }
        WageSheetModel& model = *window->model;
        QCOMPARE(model.rowCount(), 1);
        const int basic = window->columnOf(S("基本工资"));
        const int bonus = window->columnOf(S("奖金"));
        QCOMPARE(model.headerData(basic, Qt::Horizontal).toString(), S("基本工资"));
        QCOMPARE(model.index(0, basic).data().toString(), S("￥800.00"));
        QCOMPARE(model.index(0, bonus).data().toString(), S("￥66.00"));
        QCOMPARE(window->grid->footerText(bonus), S("￥66.00"));
        QVERIFY(window->grid->isColumnHidden(window->columnOf(S("签名"))));
        QVERIFY(!window->grid->isColumnHidden(basic));
        QVERIFY(window->bands->bandText(0).contains(S("奖金为: ￥66.00")));
        QVERIFY(model.setData(model.index(0, bonus), S("70")));
        QCOMPARE(sheetMoney(dm, "奖金", S("001001")), M("70"));
    }
};

SALES_DB_TEST_MAIN(TestWageRun)
#include "tst_wagerun.moc"
