// Wage statements that pay the same on both backends: each statement runs in
// a real wage run for 销售部 (张三 sold 150, 李四 200, month 3) on SQLite and
// on PostgreSQL, and the stored sheet comes out row for row as the one
// expected sheet, or the statement fails alone with the same reason. The
// rows are the kinds of statement that once paid differently: binary
// fractions, division by zero and overflow, decimal casts, the precedence of
// "||", ROUND's places, text compared without case, figures past 15 digits,
// quoted names and nesting, failures told without a reason, and figures made
// text, which the program writes in its one form.

#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageSheet.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace WageFixture;

namespace WageAlikeTest {

// The sheet's items as the expected rows list them.
const char* const Items[] = {"人员编号", "人员姓名", "月份",     "销售金额", "基本工资", "销售提成",
                             "应发工资", "预扣待发", "实发工资", "签名",     "bonus",    "天数"};
constexpr int ItemCount = int(std::size(Items));
const QSet<QString> MoneyItems = {S("销售金额"), S("基本工资"), S("销售提成"), S("应发工资"),
                                  S("预扣待发"), S("实发工资"), S("bonus")};

// The statement every algorithm ends with, to show the run went on.
const char* const Last = "set 预扣待发 = 1";

// One cell the algorithm left otherwise than step 1 and `Last`: 张三's and 李四's.
struct Cell {
    const char* item;
    const char* zhang;
    const char* li;
};

// The two rows, one line each: the items in `Items` order, money with four
// places, "-" for NULL.
QStringList expected(std::initializer_list<Cell> cells, const char* name = "张三") {
    QList<QStringList> rows = {
        {S("001001"), S(name), S("3"), S("150.0000"), S("0.0000"), S("0.0000"), S("0.0000"),
         S("1.0000"), S("0.0000"), S("-"), S("0.0000"), S("-")},
        {S("00101001"), S("李四"), S("3"), S("200.0000"), S("0.0000"), S("0.0000"), S("0.0000"),
         S("1.0000"), S("0.0000"), S("-"), S("0.0000"), S("-")}};
    for (const Cell& cell : cells) {
        int at = 0;
        while (at < ItemCount && S(Items[at]) != S(cell.item))
            ++at;
        rows[0][at] = S(cell.zhang);
        rows[1][at] = S(cell.li);
    }
    return {rows[0].join(u'|'), rows[1].join(u'|')};
}

QStringList storedSheet(TdmPublic& dm) {
    QStringList columns;
    for (const char* item : Items)
        columns << S(item);
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT ") + columns.join(S(", ")) + S(" FROM TabSalary ORDER BY 人员编号"),
            {}, 1))
        return {S("<failed>")};
    QStringList rows;
    for (; !query.eof(); query.next()) {
        QStringList cells;
        for (int i = 0; i < ItemCount; ++i) {
            const QVariant value = query.value(i);
            if (value.isNull())
                cells << S("-");
            else if (MoneyItems.contains(columns.at(i)))
                cells << Money::fromVariant(value).value_or(Money()).toString(4);
            else
                cells << query.text(i);
        }
        rows << cells.join(u'|');
    }
    return rows;
}

QString nested(int depth) {
    return S("set 基本工资 = ") + QString(depth, u'(') + S("1") + QString(depth, u')');
}

} // namespace WageAlikeTest

using namespace WageAlikeTest;

class TestWageAlike : public AccountSetCase {
    Q_OBJECT

protected:
    // An item "bonus" in lower case, which statements may name "BONUS" in
    // quotes, a text item 备注 as a clerk adds one (a column of 50) and a
    // number item "天数" of the clerk's own.
    void prepareAccountSet() override {
        QCOMPARE(WageItems::addItem(dm, S("bonus"), WageFormula::ItemType::Money, QString(), true),
                 WageItems::Outcome::Done);
        QCOMPARE(WageItems::addItem(dm, S("备注"), WageFormula::ItemType::Text, QString(), true),
                 WageItems::Outcome::Done);
        QCOMPARE(WageItems::addItem(dm, S("天数"), WageFormula::ItemType::Number, QString(), true),
                 WageItems::Outcome::Done);
    }
    void resetRows() override {
        WageFixture::resetRows(dm); // leaves the twelve seeded item rows
        execOrFail(dm, S("INSERT INTO TabSalDefine (fldName, fldType, MayModify, IsVisiable) "
                         "VALUES ('bonus', 0, 1, 1), ('备注', 2, 1, 1), ('天数', 1, 1, 1)"));
    }

private slots:
    void statementsPayAlikeOnBothBackends_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("name"); // 张三's name in the staff list
        QTest::addColumn<QStringList>("sheet");
        QTest::addColumn<QString>("failing"); // the statement that fails alone, if any
        QTest::addColumn<QString>("why");
        const auto runs = [](const char* row, QStringList statements, QStringList sheet,
                             const char* name = "张三") {
            QTest::newRow(row) << statements << S(name) << sheet << QString() << QString();
        };
        const auto fails = [](const char* row, QStringList statements, const char* failing,
                              const char* why, QStringList sheet = expected({})) {
            QTest::newRow(row) << statements << S("张三") << sheet << S(failing) << S(why);
        };

        // 1. Money inside a statement is exact, in conditions too.
        runs("a commission capped by an exact product",
             {S("set 销售提成 = 销售金额 * 0.07 where 销售金额 * 0.07 <= 10.5")},
             expected({{"销售提成", "10.5000", "0.0000"}}));
        runs("CASE over an exact product",
             {S("set 销售提成 = case when 销售金额 * 0.07 > 10.5 then 1 else 2 end")},
             expected({{"销售提成", "2.0000", "1.0000"}}));
        runs("0.1 + 0.2 is 0.3", {S("set 基本工资 = 1 where 0.1 + 0.2 = 0.3")},
             expected({{"基本工资", "1.0000", "1.0000"}}));

        // 2. Division by zero and overflow fail the statement alone, said alike.
        fails("COALESCE over a division by zero", {S("set 应发工资 = COALESCE(销售金额 / 0, 5)")},
              "set 应发工资 = COALESCE(销售金额 / 0, 5)", "除数为零");
        fails("a division by zero in the condition only",
              {S("set 基本工资 = 1 where 销售金额 / 0 > 1")},
              "set 基本工资 = 1 where 销售金额 / 0 > 1", "除数为零");
        fails("a remainder by zero", {S("set 基本工资 = 1 where 月份 % 0 = 1")},
              "set 基本工资 = 1 where 月份 % 0 = 1", "除数为零");
        fails("a division by zero into text", {S("set 签名 = 1 / 0")}, "set 签名 = 1 / 0",
              "除数为零");
        runs("a division by zero in a branch never taken",
             {S("set 应发工资 = CASE WHEN 销售金额 < 0 THEN 1 / 0 ELSE 2 END")},
             expected({{"应发工资", "2.0000", "2.0000"}}));
        runs("integers past 32 bits", {S("set 基本工资 = 100000 * 100000")},
             expected({{"基本工资", "10000000000.0000", "10000000000.0000"}}));
        runs("a number item times a billion", {S("set 应发工资 = 月份 * 1000000000")},
             expected({{"应发工资", "3000000000.0000", "3000000000.0000"}}));
        fails("past 64 bits", {S("set 基本工资 = 999999999999999999 * 10")},
              "set 基本工资 = 999999999999999999 * 10", "计算结果超出范围");
        fails("a number item past its column", {S("set 天数 = 月份 * 1000000000")},
              "set 天数 = 月份 * 1000000000", "数值项[天数]超出范围");

        // 3. Decimal casts divide as decimals.
        runs("a quoted number cast to NUMERIC", {S("set 基本工资 = CAST('150' AS NUMERIC) / 100")},
             expected({{"基本工资", "1.5000", "1.5000"}}));
        runs("a number item cast to DECIMAL",
             {S("set 天数 = 7"), S("set 基本工资 = CAST(天数 AS DECIMAL) / 2")},
             expected({{"天数", "7", "7"}, {"基本工资", "3.5000", "3.5000"}}));
        runs("a fraction cast to NUMERIC rounds to its places",
             {S("set 基本工资 = CAST(销售金额 / 7 AS NUMERIC(19, 2))")},
             expected({{"基本工资", "21.4300", "28.5700"}}));
        runs("a figure within a small precision",
             {S("set 基本工资 = CAST(月份 * 10.05 AS DECIMAL(3, 1))")},
             expected({{"基本工资", "30.2000", "30.2000"}}));
        fails("a figure past its NUMERIC's precision",
              {S("set 基本工资 = CAST(销售金额 AS NUMERIC(2))")},
              "set 基本工资 = CAST(销售金额 AS NUMERIC(2))", "计算结果超出范围");
        runs("a quoted number beside a decimal in COALESCE",
             {S("set 基本工资 = COALESCE('150', 0.0) / 100")},
             expected({{"基本工资", "1.5000", "1.5000"}}));

        // 4. "||" binds below arithmetic.
        runs("a text joined to a product", {S("set 签名 = '已核'"), S("set 签名 = 签名 || 2 * 3")},
             expected({{"签名", "已核6", "已核6"}}));
        runs("a product joined to a text", {S("set 签名 = 2 * 3 || 'x'")},
             expected({{"签名", "6x", "6x"}}));
        runs("a text joined to a quotient", {S("set 签名 = 'x' || 月份 / 2")},
             expected({{"签名", "x1", "x1"}}));
        runs("two numbers joined", {S("set 签名 = 1 || 2")}, expected({{"签名", "12", "12"}}));

        // 5. ROUND's places.
        runs("negative places round to tens, half away from zero",
             {S("set 基本工资 = ROUND(销售金额 + 5, -1)")},
             expected({{"基本工资", "160.0000", "210.0000"}}));
        fails("a fraction as places", {S("set 基本工资 = ROUND(销售金额, 1.5)")},
              "set 基本工资 = ROUND(销售金额, 1.5)",
              "ROUND 的位数只能写整数，如 ROUND(x, 2) 或 ROUND(x, -1)");
        fails("an item as places", {S("set 基本工资 = ROUND(销售金额, 月份)")},
              "set 基本工资 = ROUND(销售金额, 月份)",
              "ROUND 的位数只能写整数，如 ROUND(x, 2) 或 ROUND(x, -1)");

        // 6. Text compares without case by Unicode case folding, everywhere.
        runs("COALESCE keeps the comparison without case",
             {S("set 签名 = 'abc'"), S("set 基本工资 = 1 where COALESCE(签名, 'x') = 'ABC'")},
             expected({{"签名", "abc", "abc"}, {"基本工资", "1.0000", "1.0000"}}));
        runs("CASE keeps it",
             {S("set 签名 = 'abc'"),
              S("set 基本工资 = 1 where CASE WHEN 月份 = 3 THEN 签名 END = 'ABC'")},
             expected({{"签名", "abc", "abc"}, {"基本工资", "1.0000", "1.0000"}}));
        runs(
            "CAST keeps it",
            {S("set 签名 = 'abc'"), S("set 基本工资 = 1 where CAST(签名 AS VARCHAR(255)) = 'ABC'")},
            expected({{"签名", "abc", "abc"}, {"基本工资", "1.0000", "1.0000"}}));
        runs("LIKE folds full-width letters",
             {S("set 签名 = 'ＡＢＣ'"), S("set 基本工资 = 1 where 签名 like 'ａ%'")},
             expected({{"签名", "ＡＢＣ", "ＡＢＣ"}, {"基本工资", "1.0000", "1.0000"}}));
        runs("LIKE folds accented letters",
             {S("set 签名 = 'Émile'"), S("set 基本工资 = 1 where 签名 like 'é%'")},
             expected({{"签名", "Émile", "Émile"}, {"基本工资", "1.0000", "1.0000"}}));
        runs("a backslash in a pattern is a character",
             {S("set 基本工资 = 1 where 人员姓名 like 人员姓名")},
             expected({{"基本工资", "1.0000", "1.0000"}}, "a\\_b"), "a\\_b");
        runs("final sigma equals sigma",
             {S("set 签名 = 'ς'"), S("set 基本工资 = 1 where 签名 = 'σ'")},
             expected({{"签名", "ς", "ς"}, {"基本工资", "1.0000", "1.0000"}}));

        // 7. Figures past 15 significant digits.
        runs("a long fraction into text, four places", {S("set 签名 = 1234567890123.45678")},
             expected({{"签名", "1234567890123.4568", "1234567890123.4568"}}));
        runs("twenty digits into text", {S("set 签名 = 12345678901234567890")},
             expected({{"签名", "12345678901234567890", "12345678901234567890"}}));
        fails("money past what both backends keep", {S("set 基本工资 = 12345678901234.5678")},
              "set 基本工资 = 12345678901234.5678",
              "金额项[基本工资]超出范围（最多15位有效数字，绝对值不超过922337203685477）");

        // 8. Quoted names and nesting.
        runs("a quoted name in another case",
             {S("set \"BONUS\" = 5"), S("set 实发工资 = \"Bonus\" + 1")},
             expected({{"bonus", "5.0000", "5.0000"}, {"实发工资", "6.0000", "6.0000"}}));
        fails("nesting past the limit", {nested(70)}, qPrintable(nested(70)),
              "括号、函数和 CASE 最多嵌套64层");

        // 9. A figure made text takes the one form it takes written into a
        // text item: four places at most, no trailing zeros.
        runs("a text joined to a commission",
             {S("set 签名 = 'A'"), S("set 签名 = 签名 || 销售金额 * 0.07")},
             expected({{"签名", "A10.5", "A14"}}));
        runs("a name joined to a commission", {S("set 签名 = 人员姓名 || 销售金额 * 0.07")},
             expected({{"签名", "张三10.5", "李四14"}}));
        runs("a text joined to money", {S("set 签名 = 'A'"), S("set 签名 = 签名 || 销售金额")},
             expected({{"签名", "A150", "A200"}}));
        runs("a text joined to a rounded commission",
             {S("set 签名 = 'A'"), S("set 签名 = 签名 || ROUND(销售金额 * 0.07, 2)")},
             expected({{"签名", "A10.5", "A14"}}));
        runs("a text joined to a commission in hundredths",
             {S("set 签名 = 'A'"), S("set 签名 = 签名 || 销售金额 * 7 / 100")},
             expected({{"签名", "A10.5", "A14"}}));
        runs("a fraction past four places",
             {S("set 签名 = 'A'"), S("set 签名 = 签名 || 销售金额 / 7")},
             expected({{"签名", "A21.4286", "A28.5714"}}));
        runs("a negative figure", {S("set 签名 = 'A' || -销售金额 * 0.5")},
             expected({{"签名", "A-75", "A-100"}}));
        runs("a quoted number beside a decimal is a number",
             {S("set 签名 = 'A' || COALESCE('1.50', 0.0)")}, expected({{"签名", "A1.5", "A1.5"}}));
        runs("money cast to text", {S("set 签名 = CAST(销售金额 * 0.07 AS VARCHAR(30)) || '元'")},
             expected({{"签名", "10.5元", "14元"}}));
        runs("a figure over four places cast to text", {S("set 签名 = CAST(1 / 3.0 AS TEXT)")},
             expected({{"签名", "0.3333", "0.3333"}}));
        runs("a commission joined and compared",
             {S("set 基本工资 = 1 where '¥' || 销售金额 * 0.07 = '¥10.5'")},
             expected({{"基本工资", "1.0000", "0.0000"}}));

        // 10. An empty text is a text, apart from NULL: stored, joined and
        // compared as SQL has it.
        runs("an empty text is stored as one",
             {S("set 签名 = ''"), S("set 基本工资 = 1 where 签名 IS NOT NULL AND 签名 = ''")},
             expected({{"签名", "", ""}, {"基本工资", "1.0000", "1.0000"}}));
        runs("two empty texts joined", {S("set 签名 = '' || ''")}, expected({{"签名", "", ""}}));
        runs("an empty text joined to a NULL made empty",
             {S("set 签名 = '' || COALESCE(签名, '')")}, expected({{"签名", "", ""}}));
        runs("an empty text joined to a text", {S("set 签名 = ''"), S("set 签名 = 签名 || 'x'")},
             expected({{"签名", "x", "x"}}));
        runs("a NULL over an empty text", {S("set 签名 = ''"), S("set 签名 = NULL")}, expected({}));

        // 11. A figure already whole becomes an integer without ROUND's
        // advice; a quoted number beside a computed figure is a number.
        runs("a rounded figure cast to INTEGER",
             {S("set 天数 = CAST(ROUND(销售金额 * 0.07) AS INTEGER)")},
             expected({{"天数", "11", "14"}}));
        runs("a figure rounded to tens cast to INT",
             {S("set 天数 = CAST(ROUND(销售金额 * 0.07, -1) AS INT)")},
             expected({{"天数", "10", "10"}}));
        runs("a whole NUMERIC cast to INTEGER",
             {S("set 天数 = CAST(CAST(销售金额 / 7 AS NUMERIC(10, 0)) AS INTEGER)")},
             expected({{"天数", "21", "29"}}));
        runs("a rounded figure in arithmetic cast to INTEGER",
             {S("set 天数 = CAST(-ROUND(销售金额 * 0.07) + 1 AS INTEGER)")},
             expected({{"天数", "-10", "-13"}}));
        fails("a whole figure past an integer",
              {S("set 天数 = CAST(ROUND(销售金额 * 1000000000000000000) AS INTEGER)")},
              "set 天数 = CAST(ROUND(销售金额 * 1000000000000000000) AS INTEGER)",
              "计算结果超出范围");
        runs("a quoted number equal to a computed figure",
             {S("set 基本工资 = 1 where '10.50' = 销售金额 * 0.07")},
             expected({{"基本工资", "1.0000", "0.0000"}}));
        runs("a computed figure IN quoted numbers",
             {S("set 基本工资 = 1 where 销售金额 * 0.07 IN ('14.0', '99')")},
             expected({{"基本工资", "0.0000", "1.0000"}}));
        runs("a computed figure BETWEEN quoted numbers",
             {S("set 基本工资 = 1 where 销售金额 * 0.07 BETWEEN '10' AND '11'")},
             expected({{"基本工资", "1.0000", "0.0000"}}));
        runs("a quoted number in COALESCE beside a computed figure",
             {S("set 基本工资 = 1 where COALESCE('10.50', 0.0) = 销售金额 * 0.07")},
             expected({{"基本工资", "1.0000", "0.0000"}}));
        runs("a quoted number in CASE beside a computed figure",
             {S("set 基本工资 = CASE WHEN 月份 = 3 THEN '9.5' ELSE 0.0 END + 销售金额 * 0.07")},
             expected({{"基本工资", "20.0000", "23.5000"}}));
        runs("a long figure cast to the longest number text",
             {S("set 签名 = CAST(销售金额 * 1000000000000000000 / 7 AS VARCHAR(28))")},
             expected({{"签名", "21428571428571428571.4286", "28571428571428571428.5714"}}));

        // 12. Every failure says why.
        fails("a statement both databases refused",
              {S("set 基本工资 = 2000"), S("set 应发工资 = ROUND(销售金额, 2, 1)")},
              "set 应发工资 = ROUND(销售金额, 2, 1)", "语句无法完整识别：“, 1)”处有误",
              expected({{"基本工资", "2000.0000", "2000.0000"}}));
    }
    void statementsPayAlikeOnBothBackends() {
        QFETCH(QStringList, statements);
        QFETCH(QString, name);
        QFETCH(QStringList, sheet);
        QFETCH(QString, failing);
        QFETCH(QString, why);
        execOrFail(dm, S("UPDATE tabMan SET ManName = ? WHERE ManID = '001001'"), {name});
        for (const QString& statement : statements + QStringList{S(Last)})
            execOrFail(
                dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (710, ?)"),
                {WageFormula::encodeQuotes(WageFormula::StatementPrefix + S(" ") + statement)});
        WageRange r = range(S("001"), false);
        r.algorithmId = S("710");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QCOMPARE(storedSheet(dm), sheet);
        QVERIFY(result.ok);
        const QString stored = WageFormula::StatementPrefix + S(" ") + failing;
        QCOMPARE(result.failed, failing.isEmpty() ? QStringList{} : QStringList{stored});
        QCOMPARE(result.reasons, failing.isEmpty() ? QStringList{} : QStringList{why});
    }

    // A text longer than its item's column fails its statement alone on
    // both backends, the cells as the statements before it left them
    // (PostgreSQL would refuse the whole write, SQLite keep the text
    // whole); a text that fits, counted in characters of any plane, is
    // written whole. 备注 holds 50 characters, 签名 255.
    void textsLongerThanTheirColumnFailAlone_data() {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("stored"); // both rows' cell afterwards, "-" for NULL
        QTest::addColumn<QString>("why");    // the last statement's failure; empty: none
        const auto set = [](const char* item, const QString& text) -> QString {
            return S("set ") + S(item) + S(" = '") + text + S("'");
        };
        const QString fifty(50, QChar(0x5907));
        QString outsideThePlane;
        for (int i = 0; i < 50; ++i)
            outsideThePlane += QString::fromUcs4(U"\U00020000", 1);
        const QString thirty(30, u'x');
        const QString twoHundred(200, u'y');
        const QString note = S("文字项[备注]最多50个字");
        QTest::newRow("fifty Chinese characters")
            << QStringList{set("备注", fifty)} << S("备注") << fifty << QString();
        QTest::newRow("fifty characters outside the basic plane")
            << QStringList{set("备注", outsideThePlane)} << S("备注") << outsideThePlane
            << QString();
        QTest::newRow("fifty-one characters")
            << QStringList{set("备注", fifty + S("x"))} << S("备注") << S("-") << note;
        QTest::newRow("a join past the column")
            << QStringList{set("备注", thirty), S("set 备注 = 备注 || 备注")} << S("备注") << thirty
            << note;
        QTest::newRow("a join past 255")
            << QStringList{set("签名", twoHundred), S("set 签名 = 签名 || 签名")} << S("签名")
            << twoHundred << S("文字项[签名]最多255个字");
    }
    void textsLongerThanTheirColumnFailAlone() {
        QFETCH(QStringList, statements);
        QFETCH(QString, item);
        QFETCH(QString, stored);
        QFETCH(QString, why);
        for (const QString& statement : statements + QStringList{S(Last)})
            execOrFail(
                dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (711, ?)"),
                {WageFormula::encodeQuotes(WageFormula::StatementPrefix + S(" ") + statement)});
        WageRange r = range(S("001"), false);
        r.algorithmId = S("711");
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        const QString failing = WageFormula::StatementPrefix + S(" ") + statements.constLast();
        QCOMPARE(result.failed, why.isEmpty() ? QStringList{} : QStringList{failing});
        QCOMPARE(result.reasons, why.isEmpty() ? QStringList{} : QStringList{why});
        QCOMPARE(
            column(dm, S("SELECT COALESCE(") + item + S(", '-') FROM TabSalary ORDER BY 人员编号")),
            (QStringList{stored, stored}));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalary WHERE 预扣待发 = 1")), qint64(2));
    }
};

SALES_DB_TEST_MAIN(TestWageAlike)
#include "tst_wagealike.moc"
