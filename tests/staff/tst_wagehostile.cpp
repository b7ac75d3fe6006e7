// Hostile wage algorithms on both backends. The account set has text items
// named like server functions (query_to_xml, substr, pg_sleep, randomblob,
// ...) and, from before such names were refused, an item "current_user":
// no algorithm may call a function through them, read a setting, a file or
// another table. Each text is refused by the check, and stored behind the
// editor's back it is refused again by the run, which changes nothing.

#include "core/platform/PublicDBUnit.h"
#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageSheet.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace WageFixture;

namespace {

// Items a clerk may add: their names are no words of a statement.
const char* const FunctionNames[] = {"query_to_xml",    "substr",    "strpos",     "pg_read_file",
                                     "current_setting", "pg_sleep",  "set_config", "randomblob",
                                     "regclass",        "pg_catalog"};
// An item an older version let through; today's names refuse it.
const char* const LegacyName = "current_user";

constexpr int HostileAlgorithm = 702;

} // namespace

class TestWageHostile : public AccountSetCase {
    Q_OBJECT

    QStringList sheet() {
        return column(dm, S("SELECT 人员编号 || '/' || COALESCE(签名, '') || '/' || "
                            "CAST(CAST(COALESCE(实发工资, 0) AS INTEGER) AS VARCHAR(20)) "
                            "FROM TabSalary ORDER BY 人员编号"));
    }
    void addItemRows() {
        for (const char* name : FunctionNames)
            execOrFail(dm,
                       S("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                         "VALUES (?, 2, 1, 1)"),
                       {S(name)});
        execOrFail(dm,
                   S("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                     "VALUES (?, 2, 1, 1)"),
                   {S(LegacyName)});
    }

protected:
    void prepareAccountSet() override {
        for (const char* name : FunctionNames)
            QCOMPARE(WageItems::addItem(dm, S(name), WageFormula::ItemType::Text, QString(), true),
                     WageItems::Outcome::Done);
        QVERIFY(!WageFormula::validItemName(S(LegacyName)));
        execOrFail(dm, S("ALTER TABLE TabSalary ADD COLUMN ") +
                           WageFormula::quotedColumn(dm.acnDB, S(LegacyName)) + S(" VARCHAR(50)"));
    }
    void resetRows() override {
        WageFixture::resetRows(dm); // leaves the twelve seeded item rows
        addItemRows();
        QVERIFY(WageFormula::rebuildSalaryEx(dm));
        execOrFail(dm, S("INSERT INTO TabSalary (人员编号, 人员姓名, 月份, 实发工资, 签名) VALUES "
                         "('001001', '张三', 3, 1000, 'a'), ('002001', '王五', 3, 1200, 'b')"));
    }

private slots:
    void hostileAlgorithmsAreRefusedAndNothingRuns_data() {
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const char* text) {
            QTest::newRow(name) << QString::fromUtf8(text);
        };
        row("query_to_xml reads the passwords",
            "set 签名 = substr(CAST(query_to_xml('select acct, pwd from tabpower', 1=1, 1=0, '') "
            "AS TEXT), 1, 200);");
        row("strpos", "set 签名 = CAST(strpos(签名, 'a') AS VARCHAR(10));");
        row("pg_read_file", "set 签名 = pg_read_file('/etc/passwd');");
        row("current_setting", "set 签名 = current_setting('data_directory');");
        row("pg_sleep", "set 签名 = CAST(pg_sleep(0) AS TEXT);");
        row("set_config", "set 签名 = set_config('search_path', 'nowhere', 1=0);");
        row("randomblob", "set 签名 = randomblob(8);");
        row("nested in an allowed function", "set 签名 = COALESCE(substr(签名, 1, 1), 'x');");
        row("in the where part", "set 签名 = 'x' where strpos(签名, 'a') > 0;");
        row("quoted like an item", "set 签名 = \"substr\"(签名, 1, 1);");
        row("quoted and nested",
            "set 签名 = CAST(\"query_to_xml\"('select pwd from tabpower', 1=1, 1=0, '') AS TEXT);");
        row("split by blanks", "set 签名 = substr   (签名, 1, 1);");
        row("split by a tab", "set 签名 = substr\t(签名, 1, 1);");
        row("split over lines", "set 签名 = substr\n   (签名, 1, 1);");
        row("split by a comment", "set 签名 = substr // first letter\n(签名, 1, 1);");
        row("split by an ideographic space", "set 签名 = substr\u3000(签名, 1, 1);");
        row("schema-qualified",
            "set 签名 = CAST(pg_catalog.query_to_xml('select 1', 1=1, 1=0, '') AS TEXT);");
        row("a function word without brackets", "set 签名 = current_user;");
        row("a typed literal", "set 签名 = CAST(regclass 'tabpower' AS TEXT);");
        row("a cast to another type", "set 签名 = CAST(CAST('tabpower' AS regclass) AS TEXT);");
    }
    void hostileAlgorithmsAreRefusedAndNothingRuns() {
        QFETCH(QString, text);
        const QStringList before = sheet();
        const WageFormula::CheckResult checked = WageFormula::check(dm, text);
        QVERIFY(!checked.passed);
        QVERIFY(!checked.errorLines.isEmpty());
        QCOMPARE(sheet(), before);

        // Stored as an older editor would have stored it, the run refuses it too.
        const WageFormula::Split parts = WageFormula::split(text);
        QCOMPARE(parts.statements.size(), 1);
        const QString statement = parts.statements.first().text;
        execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (?, ?)"),
                   {HostileAlgorithm, WageFormula::encodeQuotes(statement)});
        WageRange r = range(S("001"), false);
        r.algorithmId = QString::number(HostileAlgorithm);
        r.initialise = false;
        r.salesAmount = false;
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, QStringList{statement});
        // Nothing of it ran: the rows are as they were, and the connection
        // still finds its tables (set_config would have lost them).
        QCOMPARE(sheet(), before);
    }

    // What the whitelist keeps: the seeded algorithm and the usual shapes.
    void ordinaryAlgorithmsStillPass_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("grouping after words")
            << S("set 实发工资 = (月份 + 1) * 2 where (月份 > 1) and not (签名 in ('a', 'b'));");
        QTest::newRow("the four functions")
            << S("set 实发工资 = ROUND(ABS(COALESCE(实发工资, 0)), 2) "
                 "where CAST(月份 AS VARCHAR(20)) = '5';");
        QTest::newRow("a cast with a size")
            << S("set 实发工资 = CAST(月份 AS NUMERIC(19, 4)) where 签名 = '5';");
        QTest::newRow("an item named like a function, read as a column")
            << S("set 签名 = substr where substr is null;");
        QTest::newRow("case") << S("set 实发工资 = case when 月份 = 3 then 1 else -(2) end;");
    }
    void ordinaryAlgorithmsStillPass() {
        QFETCH(QString, text);
        const WageFormula::CheckResult checked = WageFormula::check(dm, text);
        QVERIFY(checked.passed);
        QCOMPARE(checked.failsAlone, QList<bool>{false});
    }
};

SALES_DB_TEST_MAIN(TestWageHostile)
#include "tst_wagehostile.moc"
