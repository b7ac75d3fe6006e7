// Wage statements whose types the backends read differently, on both: each
// is refused by the statement check, fails alone (marked in the editor, told
// with the item and why while the run goes on) or runs, and the stored sheet
// comes out row for row the same on SQLite and PostgreSQL.

#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageSheet.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace WageFixture;

namespace {

enum class Outcome { Refused, FailsAlone, Runs };

// The sheet of the run's object, one line per row: number, basic pay, gross
// pay, month and signature ("-" for none).
QStringList sheetRows(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT 人员编号, 基本工资, 应发工资, 月份, 签名 FROM TabSalary ORDER BY 人员编号"),
            {}, 1))
        return {S("<failed>")};
    QStringList rows;
    for (; !query.eof(); query.next()) {
        QStringList cells{query.text(0)};
        for (int i : {1, 2})
            cells << Money::fromVariant(query.value(i)).value_or(Money()).toString(4);
        cells << query.text(3) << (query.value(4).isNull() ? S("-") : query.text(4));
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(Outcome)

class TestWageStatements : public AccountSetCase {
    Q_OBJECT

protected:
    void resetRows() override { WageFixture::resetRows(dm); }

private slots:
    // The run is for 销售部 "001": 张三 001001 sold 150 and 李四 00101001 200
    // in month 3. `first` writes the signature, then comes the statement,
    // then a statement that sets the basic pay to 2000 and shows the run
    // went on.
    void statementsReadAlikeOnBothBackends_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("sheet");
        const auto rows = [](const char* gross, const char* signature,
                             const char* other = nullptr) {
            return QStringList{
                S("001001|2000.0000|%1|3|%2").arg(S(gross), S(signature)),
                S("00101001|2000.0000|%1|3|%2").arg(S(gross), S(other ? other : signature))};
        };
        const QStringList untouched = rows("0.0000", "12.5");
        const QStringList signed_ = rows("0.0000", "已核");

        // An operator the type reading cannot type would hide what follows it.
        QTest::newRow("| before a text in ABS")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 0 | ABS(签名)") << Outcome::Refused
            << S("工资算法不能使用运算符“|”") << untouched;
        QTest::newRow("& before a text in ABS")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 & ABS(签名)") << Outcome::Refused
            << S("工资算法不能使用运算符“&”") << untouched;
        QTest::newRow("~ before a text in ABS")
            << S("set 签名 = '12.5'") << S("set 应发工资 = ~ABS(签名)") << Outcome::Refused
            << S("工资算法不能使用运算符“~”") << untouched;
        QTest::newRow("<< before a text in ABS")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 << ABS(签名)") << Outcome::Refused
            << S("工资算法不能使用运算符“<<”") << untouched;
        QTest::newRow(">> before a text put into a number item")
            << S("set 签名 = '已核'") << S("set 基本工资 = 1 >> 0, 月份 = 签名") << Outcome::Refused
            << S("工资算法不能使用运算符“>>”") << signed_;
        QTest::newRow("IS before a text in ABS")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 12.5 IS ABS(签名)")
            << Outcome::Refused << S("IS 后只能是 NULL 或 NOT NULL") << untouched;
        QTest::newRow("== that PostgreSQL lacks")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 == 3") << Outcome::Refused
            << S("工资算法不能使用运算符“==”") << untouched;
        QTest::newRow("|- read as one operator")
            << S("set 签名 = '12.5'") << S("set 签名 = 签名 ||-1") << Outcome::Refused
            << S("工资算法不能使用运算符“||-”") << untouched;

        // What each backend reads otherwise fails alone on both.
        QTest::newRow("a text item as the condition")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 签名") << Outcome::FailsAlone
            << S("文字项[签名]被当作条件使用") << untouched;
        QTest::newRow("a text item under NOT")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where not 签名") << Outcome::FailsAlone
            << S("文字项[签名]被当作条件使用") << untouched;
        QTest::newRow("a text item as a CASE condition")
            << S("set 签名 = '12.5'") << S("set 应发工资 = case when 签名 then 1 else 2 end")
            << Outcome::FailsAlone << S("文字项[签名]被当作条件使用") << untouched;
        QTest::newRow("a text item beside AND")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 > 0 and 签名")
            << Outcome::FailsAlone << S("文字项[签名]被当作条件使用") << untouched;
        QTest::newRow("a number item as the condition")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份") << Outcome::FailsAlone
            << S("数值项[月份]被当作条件使用") << untouched;
        QTest::newRow("LIKE against a number")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 签名 like 1")
            << Outcome::FailsAlone << S("数值1不是文字，不能用 LIKE 比较") << untouched;
        QTest::newRow("a number item in LIKE")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 like '3%'")
            << Outcome::FailsAlone << S("数值项[月份]不是文字，不能用 LIKE 比较") << untouched;
        QTest::newRow("a text item compared with a truth")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 签名 = (月份 > 0)")
            << Outcome::FailsAlone << S("条件的真假不能与文字项[签名]比较") << untouched;
        QTest::newRow("a truth put into money")
            << S("set 签名 = '12.5'") << S("set 应发工资 = (销售金额 > 0)") << Outcome::FailsAlone
            << S("条件的真假不能写入金额项[应发工资]") << untouched;
        QTest::newRow("a truth put into a number item")
            << S("set 签名 = '12.5'") << S("set 月份 = (销售金额 > 0)") << Outcome::FailsAlone
            << S("条件的真假不能写入数值项[月份]") << untouched;
        QTest::newRow("a truth put into a text item")
            << S("set 签名 = '12.5'") << S("set 签名 = (销售金额 > 0)") << Outcome::FailsAlone
            << S("条件的真假不能写入文字项[签名]") << untouched;
        QTest::newRow("a truth in arithmetic")
            << S("set 签名 = '12.5'") << S("set 应发工资 = (销售金额 > 0) + 1")
            << Outcome::FailsAlone << S("条件的真假被当作数值使用") << untouched;
        QTest::newRow("a number item compared with a text that is no number")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 销售金额 > 'abc'")
            << Outcome::FailsAlone << S("文字'abc'不是数值，不能与金额项[销售金额]比较或并列")
            << untouched;
        QTest::newRow("a computed number compared with a quoted number")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 销售金额 + 0 > '160'")
            << Outcome::FailsAlone
            << S("文字'160'与计算结果比较时两种数据库结果不同，数值不要加引号") << untouched;
        QTest::newRow("a number item compared with a quoted fraction")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 = '3.5'")
            << Outcome::FailsAlone << S("文字'3.5'不是整数，不能与数值项[月份]比较或并列")
            << untouched;
        QTest::newRow("a quoted fraction put into a number item")
            << S("set 签名 = '12.5'") << S("set 月份 = '3.5'") << Outcome::FailsAlone
            << S("文字'3.5'不是整数，不能写入数值项[月份]") << untouched;
        QTest::newRow("money joined to a text")
            << S("set 签名 = '12.5'") << S("set 签名 = 销售金额 || '元'") << Outcome::FailsAlone
            << S("金额项[销售金额]用 || 变成文字时两种数据库写法不同，请把它直接写入文字项")
            << untouched;
        QTest::newRow("a fraction in a remainder")
            << S("set 签名 = '12.5'") << S("set 应发工资 = (销售金额 + 0.5) % 7")
            << Outcome::FailsAlone << S("计算结果不是整数，不能取余数") << untouched;
        QTest::newRow("a fraction cut to an integer")
            << S("set 签名 = '12.5'") << S("set 应发工资 = CAST(销售金额 / 8 AS INTEGER)")
            << Outcome::FailsAlone << S("计算结果用 CAST 舍入时两种数据库结果不同，请用 ROUND")
            << untouched;

        QTest::newRow("an item set twice")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1, \"应发工资\" = 2")
            << Outcome::FailsAlone << S("金额项[应发工资]在 SET 中写了两次") << untouched;
        QTest::newRow("a text cut by its length")
            << S("set 签名 = '12.5'") << S("set 签名 = CAST(人员姓名 AS VARCHAR(1))")
            << Outcome::FailsAlone << S("CAST 到VARCHAR(1)时 PostgreSQL 截去多出的字，请去掉长度")
            << untouched;
        QTest::newRow("CHAR alone")
            << S("set 签名 = '12.5'") << S("set 签名 = CAST(月份 * 10 AS CHAR)")
            << Outcome::FailsAlone
            << S("CAST 到 CHAR 时 PostgreSQL 只留一个字，请用 VARCHAR 或 TEXT") << untouched;
        QTest::newRow("a precision too small")
            << S("set 签名 = '12.5'") << S("set 应发工资 = CAST(月份 * 10 AS NUMERIC(1))")
            << Outcome::FailsAlone
            << S("CAST 到有长度的NUMERIC须留足15位整数，否则两种数据库结果不同") << untouched;

        // And what runs comes out the same.
        QTest::newRow("casts that keep the figure")
            << S("set 签名 = '12.5'")
            << S("set 签名 = CAST(月份 AS VARCHAR(20)) || CAST(人员姓名 AS TEXT), 应发工资 = "
                 "CAST(月份 AS NUMERIC(19, 4))")
            << Outcome::Runs << QString()
            << QStringList{S("001001|2000.0000|3.0000|3|3张三"),
                           S("00101001|2000.0000|3.0000|3|3李四")};
        QTest::newRow("a number item compared with a quoted number")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 = '3'") << Outcome::Runs
            << QString() << rows("1.0000", "12.5");
        QTest::newRow("a number into a text item")
            << S("set 签名 = '12.5'") << S("set 签名 = 1.50") << Outcome::Runs << QString()
            << rows("0.0000", "1.5");
        QTest::newRow("money into a text item")
            << S("set 签名 = '12.5'") << S("set 签名 = 销售金额") << Outcome::Runs << QString()
            << rows("0.0000", "150", "200");
        QTest::newRow("a fraction into a text item, four places")
            << S("set 签名 = '12.5'") << S("set 签名 = 销售金额 / 3.0") << Outcome::Runs
            << QString() << rows("0.0000", "50", "66.6667");
        QTest::newRow("a rounded figure into a text item")
            << S("set 签名 = '12.5'") << S("set 签名 = ROUND(销售金额 * 1.1, 1)") << Outcome::Runs
            << QString() << rows("0.0000", "165", "220");
        QTest::newRow("a number into a text item on the picked rows only")
            << S("set 签名 = '1.50'") << S("set 签名 = 2.50 where 销售金额 < 160") << Outcome::Runs
            << QString() << rows("0.0000", "2.5", "1.50");
        QTest::newRow("a quoted number stays as written")
            << S("set 签名 = '12.5'") << S("set 签名 = '1.50'") << Outcome::Runs << QString()
            << rows("0.0000", "1.50");
        QTest::newRow("a number item joined to a text")
            << S("set 签名 = '12.5'") << S("set 签名 = 月份 || '月'") << Outcome::Runs << QString()
            << rows("0.0000", "3月");
    }
    void statementsReadAlikeOnBothBackends() {
        QFETCH(QString, first);
        QFETCH(QString, statement);
        QFETCH(Outcome, outcome);
        QFETCH(QString, why);
        QFETCH(QStringList, sheet);

        // The run: the sheet as expected, the statement told with why.
        const QString stored = WageFormula::StatementPrefix + S(" ") + statement;
        for (const QString& fragment : {first, statement, S("set 基本工资 = 2000")})
            execOrFail(
                dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (709, ?)"),
                {WageFormula::encodeQuotes(WageFormula::StatementPrefix + S(" ") + fragment)});
        WageRange r = range(S("001"), false);
        r.algorithmId = S("709");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QCOMPARE(sheetRows(dm), sheet);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, outcome == Outcome::Runs ? QStringList{} : QStringList{stored});
        QCOMPARE(result.reasons, outcome == Outcome::Runs ? QStringList{} : QStringList{why});

        // The editor's check: refused fails it, failing alone marks the line.
        const WageFormula::CheckResult checked =
            WageFormula::check(dm, first + S(";\n") + statement + S(";\nset 基本工资 = 2000;"));
        QCOMPARE(checked.passed, outcome != Outcome::Refused);
        QCOMPARE(checked.errorLines, outcome == Outcome::Runs ? QSet<int>{} : QSet<int>{1});
        QCOMPARE(checked.failsAlone, (QList<bool>{false, outcome == Outcome::FailsAlone, false}));
        QCOMPARE(checked.reasons, (QStringList{QString(), why, QString()}));
    }
};

SALES_DB_TEST_MAIN(TestWageStatements)
#include "tst_wagestatements.moc"
