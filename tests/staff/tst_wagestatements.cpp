// Wage statements whose types the backends read differently, on both: each
// is refused by the statement check, fails alone (marked in the editor, told
// with the item and why while the run goes on) or runs, and the stored sheet
// comes out row for row the same on SQLite and PostgreSQL.

#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageSheet.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace WageFixture;

namespace {

// How a statement ends up. Refused fails the editor's check as a whole. FailsAlone passes the
// check but marks its own line. Runs leaves nothing failed. In the run, Refused and FailsAlone are
// reported the same way: the statement with its reason.
enum class Outcome { Refused, FailsAlone, Runs };

// The sheet of the run's object, one line per row: number, basic pay, gross
// pay, month and signature ("-" for none).
QStringList sheetRows(TdmPublic& dm) {
    // The rows are read back from the run's object database. On failure, a single "<failed>" line
    // is returned, so the QCOMPARE against the expected sheet shows the failure instead of
    // silently comparing an empty list.
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT 人员编号, 基本工资, 应发工资, 月份, 签名 FROM TabSalary ORDER BY 人员编号"),
            {}, 1))
        return {S("<failed>")};
    QStringList rows;
    // Rows come in 人员编号 order, so the expected lists must be written as 001001 before 00101001.
    for (; !query.eof(); query.next()) {
        QStringList cells{query.text(0)};
        // Columns 1 and 2 are basic and gross pay. An unreadable value becomes a default Money,
        // and both are printed with four places so each backend's form compares alike. For
        // example, a stored 2000 reads "2000.0000".
        for (int i : {1, 2})
            cells << Money::fromVariant(query.value(i)).value_or(Money()).toString(4);
        // A NULL signature prints as "-", so it cannot be mistaken for an empty text.
        cells << query.text(3) << (query.value(4).isNull() ? S("-") : query.text(4));
        // Each row becomes one line, for example "001001|2000.0000|0.0000|3|12.5".
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

// Registering the enum lets QTest::addColumn<Outcome> and QFETCH carry it through the data table.
Q_DECLARE_METATYPE(Outcome)

class TestWageStatements : public AccountSetCase {
    Q_OBJECT

protected:
    // A number item of the clerk's own, "天数", beside the run's 月份.
    void prepareAccountSet() override {
        // QCOMPARE returns from this void method on a mismatch, so a refused item stops the
        // preparation at once.
        QCOMPARE(WageItems::addItem(dm, S("天数"), WageFormula::ItemType::Number, QString(), true),
                 WageItems::Outcome::Done);
    }
    void resetRows() override {
        WageFixture::resetRows(dm); // leaves the twelve seeded item rows
        // The fixture's reset leaves only the seeded item rows, so the definition of 天数 is written
        // again for each row. Without it, the rows naming 天数 would no longer find the item.
        execOrFail(dm, S("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                         "VALUES ('天数', 1, 1, 1)"));
    }

private slots:
    // The run is for 销售部 "001": 张三 001001 sold 150 and 李四 00101001 200
    // in month 3. `first` writes the signature, then comes the statement,
    // then a statement that sets the basic pay to 2000 and shows the run
    // went on.
    void statementsReadAlikeOnBothBackends_data() {
        // The columns are: three fragments run in order (first, the statement, then the basic-pay
        // one), the expected outcome, the reason given for the statement, and the stored sheet.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("sheet");
        // This builds the two expected rows with basic pay 2000 and month 3. The third argument
        // lets 李四's signature differ. For example, rows("0.0000", "150", "200") gives 张三 "150" and
        // 李四 "200".
        const auto rows = [](const char* gross, const char* signature,
                             const char* other = nullptr) {
            return QStringList{
                S("001001|2000.0000|%1|3|%2").arg(S(gross), S(signature)),
                S("00101001|2000.0000|%1|3|%2").arg(S(gross), S(other ? other : signature))};
        };
        // This is the sheet when the statement changes nothing. `first` left "12.5", gross stays
        // 0, and the basic pay of 2000 shows that the last fragment still ran after the failing
        // one.
        const QStringList untouched = rows("0.0000", "12.5");
        // The same untouched sheet, for the one row whose `first` writes '已核' instead.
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
        // == is refused because PostgreSQL lacks it, even though SQLite would accept it.
        QTest::newRow("== that PostgreSQL lacks")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 == 3") << Outcome::Refused
            << S("工资算法不能使用运算符“==”") << untouched;
        // "||-" is taken as a single operator token, not as || followed by -1. The reason names it
        // whole.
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
            << S("set 签名 = '12.5'") << S("set 天数 = (销售金额 > 0)") << Outcome::FailsAlone
            << S("条件的真假不能写入数值项[天数]") << untouched;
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
        // Only 李四's 200 gives 200 + 0 > 160, so only 00101001 gets gross 1. This shows the quoted
        // '160' is compared as a number.
        QTest::newRow("a computed number compared with a quoted number")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 销售金额 + 0 > '160'")
            << Outcome::Runs << QString()
            << QStringList{S("001001|2000.0000|0.0000|3|12.5"),
                           S("00101001|2000.0000|1.0000|3|12.5")};
        // COALESCE yields '150.00', which equals 张三's 150 × 1. So 001001 alone gets gross 1.
        QTest::newRow("a quoted number in COALESCE compared with a computed number")
            << S("set 签名 = '12.5'")
            << S("set 应发工资 = 1 where COALESCE('150.00', 0.0) = 销售金额 * 1") << Outcome::Runs
            << QString()
            << QStringList{S("001001|2000.0000|1.0000|3|12.5"),
                           S("00101001|2000.0000|0.0000|3|12.5")};
        // '3.5' is a fraction, so it cannot be compared with an integer item. A quoted '3' does
        // run (see the row further down).
        QTest::newRow("a number item compared with a quoted fraction")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 = '3.5'")
            << Outcome::FailsAlone << S("文字'3.5'不是整数，不能与数值项[月份]比较或并列")
            << untouched;
        QTest::newRow("a quoted fraction put into a number item")
            << S("set 签名 = '12.5'") << S("set 天数 = '3.5'") << Outcome::FailsAlone
            << S("文字'3.5'不是整数，不能写入数值项[天数]") << untouched;
        QTest::newRow("a truth joined to a text")
            << S("set 签名 = '12.5'") << S("set 签名 = 签名 || (销售金额 > 0)")
            << Outcome::FailsAlone << S("条件的真假不能用 || 变成文字") << untouched;
        QTest::newRow("a fraction in a remainder")
            << S("set 签名 = '12.5'") << S("set 应发工资 = (销售金额 + 0.5) % 7")
            << Outcome::FailsAlone << S("计算结果不是整数，不能取余数") << untouched;
        QTest::newRow("a fraction cut to an integer")
            << S("set 签名 = '12.5'") << S("set 应发工资 = CAST(销售金额 / 8 AS INTEGER)")
            << Outcome::FailsAlone
            << S("计算结果用 CAST 变成整数时是四舍五入还是舍去小数并无统一规定，请用 ROUND")
            << untouched;

        // ROUND settles the figure before the CAST: 150 / 8 = 18.75 rounds to 19, and 200 / 8 = 25
        // stays 25.
        QTest::newRow("a rounded figure cast to an integer")
            << S("set 签名 = '12.5'") << S("set 应发工资 = CAST(ROUND(销售金额 / 8) AS INTEGER)")
            << Outcome::Runs << QString()
            << QStringList{S("001001|2000.0000|19.0000|3|12.5"),
                           S("00101001|2000.0000|25.0000|3|12.5")};
        // Passing through NUMERIC(9, 1) still leaves a fraction: 150 / 8 gives 18.75, then one
        // place. So the CAST to INTEGER is refused the same way, this time blamed on CAST.
        QTest::newRow("a fraction of NUMERIC(p, 1) cut to an integer")
            << S("set 签名 = '12.5'")
            << S("set 应发工资 = CAST(CAST(销售金额 / 8 AS NUMERIC(9, 1)) AS INTEGER)")
            << Outcome::FailsAlone
            << S("CAST 的结果用 CAST 变成整数时是四舍五入还是舍去小数并无统一规定，请用 ROUND")
            << untouched;
        QTest::newRow("a figure cast to a text shorter than its longest")
            << S("set 签名 = '12.5'")
            << S("set 签名 = CAST(销售金额 * 1000000000000000000 / 7 AS VARCHAR(20))")
            << Outcome::FailsAlone
            << S("CAST 到VARCHAR(20)时过长的文字是截去还是算错并无统一规定，请去掉长度")
            << untouched;
        // The quoted "应发工资" names the same item as the bare one, so the SET writes it twice.
        QTest::newRow("an item set twice")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1, \"应发工资\" = 2")
            << Outcome::FailsAlone << S("金额项[应发工资]在 SET 中写了两次") << untouched;
        QTest::newRow("a text cut by its length")
            << S("set 签名 = '12.5'") << S("set 签名 = CAST(人员姓名 AS VARCHAR(1))")
            << Outcome::FailsAlone
            << S("CAST 到VARCHAR(1)时过长的文字是截去还是算错并无统一规定，请去掉长度")
            << untouched;
        QTest::newRow("CHAR alone")
            << S("set 签名 = '12.5'") << S("set 签名 = CAST(月份 * 10 AS CHAR)")
            << Outcome::FailsAlone
            << S("CAST 到 CHAR 不写长度时留几个字并无统一规定，请用 VARCHAR 或 TEXT") << untouched;
        QTest::newRow("more places than digits")
            << S("set 签名 = '12.5'") << S("set 应发工资 = CAST(月份 * 10 AS NUMERIC(1, 2))")
            << Outcome::FailsAlone
            << S("CAST 到NUMERIC的长度须为 NUMERIC(总位数) 或 NUMERIC(总位数, 小数位数)，"
                 "小数位数不多于总位数")
            << untouched;

        // What step 1 writes says whose row it is: no statement changes it,
        // while conditions and values may read it.
        const char* const identities[][3] = {
            {"set 人员编号 = '002001'", "文字项[人员编号]",
             "a number moved to another organisation"},
            {"set 人员编号 = NULL", "文字项[人员编号]", "a number taken away"},
            {"set 人员姓名 = '王五' where 人员编号 = '001001'", "文字项[人员姓名]", "a name"},
            {"set 所在组织 = '财务部'", "文字项[所在组织]", "an organisation"},
            {"set 工资级别 = 签名", "文字项[工资级别]", "a grade"},
            {"set 月份 = 4", "数值项[月份]", "the month"},
            {"set \"月份\" = 月份 + 1", "数值项[月份]", "the month quoted"},
            {"set 基本工资 = 1, 人员编号 = '002001'", "文字项[人员编号]", "beside another item"},
        };
        // Each entry shares the '12.5' first fragment and the untouched sheet, since the statement
        // writes nothing.
        for (const auto& [statement, item, name] : identities)
            QTest::newRow(name) << S("set 签名 = '12.5'") << S(statement) << Outcome::FailsAlone
                                << S(item) + S("由工资计算填写，工资算法不能修改") << untouched;
        // Reading identity items is allowed. The signature joins number, name, organisation, grade
        // and month, for example "001001" "张三" "销售部" "事业部经理" "3". Gross takes month 3. Both
        // numbers begin with "001", so both rows are picked.
        QTest::newRow("identity items read")
            << S("set 签名 = '12.5'")
            << S("set 签名 = 人员编号 || 人员姓名 || 所在组织 || 工资级别 || 月份, 应发工资 = 月份 "
                 "where 人员编号 like '001%' and 月份 = 3")
            << Outcome::Runs << QString()
            << QStringList{S("001001|2000.0000|3.0000|3|001001张三销售部事业部经理3"),
                           S("00101001|2000.0000|3.0000|3|00101001李四华东组事业部经理3")};

        // And what runs comes out the same.
        QTest::newRow("casts that keep the figure")
            << S("set 签名 = '12.5'")
            << S("set 签名 = CAST(月份 AS VARCHAR(20)) || CAST(人员姓名 AS TEXT), 应发工资 = "
                 "CAST(月份 AS NUMERIC(19, 4))")
            << Outcome::Runs << QString()
            << QStringList{S("001001|2000.0000|3.0000|3|3张三"),
                           S("00101001|2000.0000|3.0000|3|3李四")};
        // The quoted '3' compares equal to month 3 on both rows, so both get gross 1.
        QTest::newRow("a number item compared with a quoted number")
            << S("set 签名 = '12.5'") << S("set 应发工资 = 1 where 月份 = '3'") << Outcome::Runs
            << QString() << rows("1.0000", "12.5");
        // The number 1.50 written into text loses its trailing zero and reads "1.5". Contrast the
        // quoted '1.50' below, which keeps it.
        QTest::newRow("a number into a text item")
            << S("set 签名 = '12.5'") << S("set 签名 = 1.50") << Outcome::Runs << QString()
            << rows("0.0000", "1.5");
        QTest::newRow("money into a text item")
            << S("set 签名 = '12.5'") << S("set 签名 = 销售金额") << Outcome::Runs << QString()
            << rows("0.0000", "150", "200");
        // The text keeps up to four places with trailing zeros dropped: 150 / 3.0 gives "50", and
        // 200 / 3.0 gives "66.6667".
        QTest::newRow("a fraction into a text item, four places")
            << S("set 签名 = '12.5'") << S("set 签名 = 销售金额 / 3.0") << Outcome::Runs
            << QString() << rows("0.0000", "50", "66.6667");
        // ROUND(150 × 1.1, 1) = 165.0 reads "165", and 200 × 1.1 gives "220". The zero place is
        // not kept.
        QTest::newRow("a rounded figure into a text item")
            << S("set 签名 = '12.5'") << S("set 签名 = ROUND(销售金额 * 1.1, 1)") << Outcome::Runs
            << QString() << rows("0.0000", "165", "220");
        // Only 张三's 150 is below 160, so 001001 gets "2.5". 李四 keeps the '1.50' written by
        // `first`.
        QTest::newRow("a number into a text item on the picked rows only")
            << S("set 签名 = '1.50'") << S("set 签名 = 2.50 where 销售金额 < 160") << Outcome::Runs
            << QString() << rows("0.0000", "2.5", "1.50");
        QTest::newRow("a quoted number stays as written")
            << S("set 签名 = '12.5'") << S("set 签名 = '1.50'") << Outcome::Runs << QString()
            << rows("0.0000", "1.50");
        QTest::newRow("a number item joined to a text")
            << S("set 签名 = '12.5'") << S("set 签名 = 月份 || '月'") << Outcome::Runs << QString()
            << rows("0.0000", "3月");
        QTest::newRow("money joined to a text")
            << S("set 签名 = '12.5'") << S("set 签名 = 销售金额 || '元'") << Outcome::Runs
            << QString() << rows("0.0000", "150元", "200元");
        // The quotient keeps four places when joined: 150 / 7 gives 21.4286, and 200 / 7 gives
        // 28.5714. Both follow the "12.5/" already in the signature.
        QTest::newRow("a fraction joined to a text, four places")
            << S("set 签名 = '12.5'") << S("set 签名 = 签名 || '/' || 销售金额 / 7")
            << Outcome::Runs << QString() << rows("0.0000", "12.5/21.4286", "12.5/28.5714");
    }
    void statementsReadAlikeOnBothBackends() {
        QFETCH(QString, first);
        QFETCH(QString, statement);
        QFETCH(Outcome, outcome);
        QFETCH(QString, why);
        QFETCH(QStringList, sheet);

        // The run: the sheet as expected, the statement told with why.
        const QString stored = WageFormula::StatementPrefix + S(" ") + statement;
        // The three fragments go in as rows of the same algorithm 709, in this order. That way the
        // statement runs after `first` and before the basic pay, and the untouched sheet proves
        // the run went past it.
        for (const QString& fragment : {first, statement, S("set 基本工资 = 2000")})
            execOrFail(
                dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (709, ?)"),
                {WageFormula::encodeQuotes(WageFormula::StatementPrefix + S(" ") + fragment)});
        // algorithmId links the run to the 709 rows just inserted.
        WageRange r = range(S("001"), false);
        r.algorithmId = S("709");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        // The sheet is compared before ok, so a wrong row shows its contents rather than only a
        // flag.
        QCOMPARE(sheetRows(dm), sheet);
        // ok stays true even when the statement fails, because one failing statement does not stop
        // the run.
        QVERIFY(result.ok);
        // Refused and FailsAlone are reported alike in the run: one failed statement with its
        // reason.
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
