// Wage algorithms without widgets on both backends: the text splitter, the
// stored form of quotes, the item-name rule, the statement check against
// hostile text, the check's reading of each statement and the run of stored
// statements.

#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "staff/WageAlgorithmRun.h"
#include "staff/WageFormula.h"
#include "staff/WageItems.h"
#include "staff/WageScan.h"
#include "staff/WageTypes.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"
#include "support/TestRows.h"

using namespace TestRows;
using namespace WageFormula;

namespace {

// Adds the fragment directly after StatementPrefix with no space between, so each expected text
// spells out whether the splitter kept a leading space.
QString prefixed(const char* fragment) {
    return StatementPrefix + S(fragment);
}

} // namespace

class TestWageFormula : public AccountSetCase {
    Q_OBJECT

    // Two sheet rows the checks must leave as they are.
    void resetRows() override {
        // Removes the sheet rows, the modifiable items above ID 12 and every algorithm except 598,
        // so each slot begins with the same items and the seeded algorithm alone.
        dm.ExecSql(S("DELETE FROM TabSalary"));
        dm.ExecSql(S("DELETE FROM TabSalDefine WHERE MayModify = 1 AND ID > 12"));
        dm.ExecSql(S("DELETE FROM TabSalCount WHERE SalCntID <> 598"));
        execOrFail(dm, S("INSERT INTO TabSalary (人员编号, 月份, 基本工资, 实发工资, 签名) "
                         "VALUES ('001001', 1, 800, 1000, 'a'), ('001002', 2, 900, 1200, 'b')"));
        QVERIFY(rebuildSalaryEx(dm));
    }
    // Each row becomes one text of 编号/月份/实发工资/签名; 实发工资 is cast to INTEGER first, so the text
    // carries no places and the two rows read 001001/1/1000/a and 001002/2/1200/b.
    QStringList sheet() {
        return column(dm, S("SELECT 人员编号 || '/' || CAST(月份 AS VARCHAR(10)) || '/' || "
                            "CAST(CAST(实发工资 AS INTEGER) AS VARCHAR(20)) || '/' || 签名 "
                            "FROM TabSalary ORDER BY 人员编号"));
    }

private slots:
    void splitsTextIntoStatements_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("statements");
        // Indexes of lines, from 0, that hold statement text after the last semicolon; lines that
        // are only comments are left out.
        QTest::addColumn<QList<int>>("unterminated");

        QTest::newRow("one line") << S("set 实发工资 = 应发工资 - 预扣待发;")
                                  << QStringList{S(
                                         "UPDATE TabSalary  set 实发工资 = 应发工资 - 预扣待发")}
                                  << QList<int>{};
        // A statement that begins a line gets one leading space after the prefix, while the rest
        // of a line after a semicolon starts with no space.
        QTest::newRow("two on one line")
            << S("set 基本工资 = 1; set 预扣待发 = 2;")
            << QStringList{prefixed(" set 基本工资 = 1"), prefixed("set 预扣待发 = 2")}
            << QList<int>{};
        // The comment after "//", the comment-only line and the blank line are dropped, and the
        // continued line is trimmed and joined to the first with one space.
        QTest::newRow("lines joined, comments and blanks skipped")
            << S("set 基本工资 = 1 // base\n// only a comment\n   \n  where 月份 = 3 ;")
            << QStringList{prefixed(" set 基本工资 = 1 where 月份 = 3")} << QList<int>{};
        QTest::newRow("text left after the last semicolon")
            << S("set 基本工资 = 1;\nset 实发工资 = 2\n// note\n where 月份 = 1")
            << QStringList{prefixed(" set 基本工资 = 1")} << QList<int>{1, 3};
        QTest::newRow("rest of a line opens the next statement")
            << S("set 基本工资 = 1; set 实发工资 = 2\nwhere 月份 = 1;")
            << QStringList{prefixed(" set 基本工资 = 1"),
                           prefixed("set 实发工资 = 2 where 月份 = 1")}
            << QList<int>{};
        // A semicolon, slashes and a doubled quote inside quotes stay in the string; only the "//"
        // after the closing quote starts a comment.
        QTest::newRow("semicolon and slashes inside a string")
            << S("set 签名 = 'a;b//c''d'; // note")
            << QStringList{prefixed(" set 签名 = 'a;b//c''d'")} << QList<int>{};
        QTest::newRow("carriage returns as stored")
            << S("set 基本工资 = 1;\r\nset 签名 = 'x';")
            << QStringList{prefixed(" set 基本工资 = 1"), prefixed(" set 签名 = 'x'")}
            << QList<int>{};
        // Semicolons and blanks alone give no statements and no unterminated lines.
        QTest::newRow("empty statements") << S(";;\n  ;") << QStringList{} << QList<int>{};
    }
    void splitsTextIntoStatements() {
        QFETCH(QString, text);
        QFETCH(QStringList, statements);
        QFETCH(QList<int>, unterminated);
        const Split parts = split(text);
        QStringList texts;
        for (const Statement& statement : parts.statements)
            texts << statement.text;
        QCOMPARE(texts, statements);
        QCOMPARE(parts.unterminatedLines, unterminated);
    }

    // commentStart returns the index of "//" outside any string, or -1, and updates inString so a
    // string left open on one line carries over to the next call.
    void commentStartsOutsideStrings() {
        bool inString = false;
        // The slashes in the quoted URL are skipped; the comment begins after the closing quote at
        // index 20.
        QCOMPARE(commentStart(S("set 签名 = 'http://x' // why"), inString), 20);
        QVERIFY(!inString);
        QCOMPARE(commentStart(S("set 签名 = 'open // still text"), inString), -1);
        QVERIFY(inString);
        // With inString still set, the quote at index 6 closes the string, so the "//" at index 8
        // counts as a comment.
        QCOMPARE(commentStart(S("closed' // now a comment"), inString), 8);
        QVERIFY(!inString);
    }

    // A number put into a text item as either backend writes it, and the
    // one form kept.
    void numbersAsTextInOneForm_data() {
        // numberText turns a number into one form: at most four places, rounded half away from
        // zero, with trailing zeros and the point dropped; text that is not a number comes back
        // unchanged.
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("kept");
        QTest::newRow("PostgreSQL's places") << S("150.0000") << S("150");
        QTest::newRow("SQLite's fraction") << S("150.0") << S("150");
        QTest::newRow("a literal's places") << S("1.50") << S("1.5");
        QTest::newRow("an integer") << S("-42") << S("-42");
        // The fifth place is 6, so 66.66666666666667 rounds to 66.6667; below, 9.99995 carries all
        // the way to 10.
        QTest::newRow("four places, half away from zero") << S("66.66666666666667") << S("66.6667");
        QTest::newRow("negative half") << S("-2.00005") << S("-2.0001");
        QTest::newRow("a carry") << S("9.99995") << S("10");
        QTest::newRow("too small to keep") << S("-0.00001") << S("0");
        QTest::newRow("SQLite's exponent") << S("1.0e+20") << S("100000000000000000000");
        QTest::newRow("a small exponent") << S("1.5e-3") << S("0.0015");
        QTest::newRow("no leading digit") << S(".5") << S("0.5");
        // Every whole digit is kept, and the fifth place 8 rounds the fourth up to give .4568.
        QTest::newRow("past 15 significant digits")
            << S("1234567890123.45678") << S("1234567890123.4568");
        QTest::newRow("twenty whole digits")
            << S("12345678901234567890") << S("12345678901234567890");
        QTest::newRow("no number") << S("已核") << S("已核");
        QTest::newRow("a lone sign") << S("-") << S("-");
    }
    void numbersAsTextInOneForm() {
        QFETCH(QString, written);
        QFETCH(QString, kept);
        QCOMPARE(numberText(written), kept);
    }

    // encodeQuotes swaps each quote for the character QuoteCode: 'O''Neil' has four quotes and so
    // four codes and none left, and decodeQuotes restores the exact text.
    void quotesTravelAsCode30() {
        const QString text = S("set 签名 = 'O''Neil';");
        const QString stored = encodeQuotes(text);
        QVERIFY(!stored.contains(u'\''));
        QCOMPARE(stored.count(QChar(QuoteCode)), 4);
        QCOMPARE(decodeQuotes(stored), text);
    }

    void validatesItemNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("chinese") << S("奖金") << true;
        QTest::newRow("latin, digit, underscore") << S("bonus_2") << true;
        QTest::newRow("underscore first") << S("_x") << true;
        // Fifty characters are the most a name may have; fifty-one are refused.
        QTest::newRow("fifty") << QString(50, u'工') << true;
        QTest::newRow("bracket") << S("a]b") << false;
        QTest::newRow("dot") << S("x.y") << false;
        QTest::newRow("digit first") << S("1a") << false;
        QTest::newRow("semicolon") << S("实发;工资") << false;
        QTest::newRow("blank") << S("a b") << false;
        QTest::newRow("quote") << S("a'b") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("fifty-one") << QString(51, u'工') << false;
        // Reserved words are matched regardless of case, so "Where" and "User" are refused like
        // their lower-case forms.
        QTest::newRow("statement word") << S("Where") << false;
        QTest::newRow("structure word") << S("select") << false;
        QTest::newRow("read without brackets") << S("current_user") << false;
        QTest::newRow("user") << S("User") << false;
        QTest::newRow("function word") << S("round") << false;
        QTest::newRow("type word") << S("numeric") << false;
        // A name like a server function is fine: it is never called.
        QTest::newRow("server function's name") << S("query_to_xml") << true;
        // The databases fold bare names in ASCII only: such a column would be
        // made lower-case and never found again under the name.
        QTest::newRow("greek capital") << S("Ω奖金") << false;
        // Capitals outside ASCII are refused, since such a name could not be found again; small
        // letters outside ASCII pass.
        QTest::newRow("latin capital with umlaut") << S("Älter") << false;
        QTest::newRow("full-width capitals") << S("ＡＢ") << false;
        QTest::newRow("greek small letter") << S("ω奖金") << true;
        QTest::newRow("long s, a small letter") << S("maſs") << true;
        // A character outside the Basic Multilingual Plane is one letter or
        // digit, as the statements read it.
        QTest::newRow("extension B") << S("𠀀奖金") << true;
        QTest::newRow("extension B alone") << S("𠮷") << true;
        QTest::newRow("a digit outside the plane") << S("奖金𝟘") << true;
        QTest::newRow("a digit outside the plane first") << S("𝟘奖金") << false;
        QTest::newRow("an emoji") << S("😀奖金") << false;
        // An unpaired high surrogate is refused, while a full pair outside the plane counts as one
        // letter.
        QTest::newRow("a lone surrogate") << S("奖金") + QChar(0xD840) << false;
    }
    void validatesItemNames() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(validItemName(name), valid);
    }

    void statementWords_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("seeded") << prefixed(" set 实发工资 = 应发工资 - 预扣待发") << true;
        QTest::newRow("functions, lists, strings")
            << prefixed("set 销售提成 = ROUND(COALESCE(销售金额, 0) * 0.05, 2) where 工资级别 in "
                        "('组长', '老队员') and 签名 is not null")
            << true;
        QTest::newRow("case, cast, delimited name")
            << prefixed("SET \"签名\" = CASE WHEN 月份 BETWEEN 1 AND 6 THEN 'a''b' ELSE "
                        "CAST(月份 AS VARCHAR(10)) END")
            << true;
        QTest::newRow("leading dot number") << prefixed("set 实发工资 = .5 * 月份") << true;
        // A statement with bad syntax passes the word check; it fails only when read or run alone.
        QTest::newRow("bad syntax fails alone, later") << prefixed("set 实发工资 = = 1") << true;
        QTest::newRow("second statement")
            << prefixed("set 实发工资=1; delete from tabSales") << false;
        QTest::newRow("subquery") << prefixed("set 签名=(select Pwd from tabPower)") << false;
        QTest::newRow("line comment") << prefixed("set 实发工资=1 -- x") << false;
        QTest::newRow("block comment") << prefixed("set 实发工资=1 /* x */") << false;
        QTest::newRow("drop behind a where")
            << prefixed("set 实发工资=1 where 1=1; drop table TabSalary") << false;
        QTest::newRow("no such item") << prefixed("set 奖金 = 1") << false;
        QTest::newRow("delimited table name") << prefixed("set 签名 = \"tabPower\"") << false;
        QTest::newRow("qualified name") << prefixed("set TabSalary.签名 = 'x'") << false;
        QTest::newRow("escape string prefix")
            << prefixed("set 签名 = 月份'\\' ; drop table tabSales; '") << false;
        // A quote that is never closed is refused before any statement runs.
        QTest::newRow("open string") << prefixed("set 签名 = 'open") << false;
        QTest::newRow("exponent") << prefixed("set 基本工资 = 1e5") << false;
        QTest::newRow("parameter marker") << prefixed("set 基本工资 = $1") << false;
        QTest::newRow("cast operator") << prefixed("set 基本工资 = 月份::int") << false;
        QTest::newRow("another statement kind") << S("DELETE FROM TabSalary") << false;
        QTest::newRow("grouping and a sized cast")
            << prefixed("set 实发工资 = CAST(签名 AS NUMERIC(19, 4)) where (月份 = 1 or 月份 = 2) "
                        "and not (签名 like 'a%')")
            << true;
        QTest::newRow("an item called") << prefixed("set 实发工资 = 基本工资(1)") << false;
        QTest::newRow("a quoted item called")
            << prefixed("set 实发工资 = \"基本工资\" (1)") << false;
        QTest::newRow("a call after a closing bracket")
            << prefixed("set 实发工资 = (基本工资)(1)") << false;
        QTest::newRow("no SET first") << prefixed("where 月份 = 1") << false;
        QTest::newRow("a type word outside a cast") << prefixed("set 签名 = TEXT '1'") << false;
        QTest::newRow("a cast to an item")
            << prefixed("set 签名 = CAST(月份 AS 基本工资)") << false;
        QTest::newRow("a function word alone") << prefixed("set 实发工资 = ROUND") << false;
        QTest::newRow("a typed literal") << prefixed("set 签名 = 签名 '1'") << false;
        QTest::newRow("a backslash in a string")
            << prefixed("set 签名 = '\\' || 签名 || ', 签名 = 1'") << false;
        QTest::newRow("a space no backend skips")
            << prefixed("set 实发工资 = 基本工资\u00a0+ 1") << false;
        // Names match their words in ASCII only: Unicode upper-casing reads
        // these as ABS, COALESCE and CAST, which the server would then call.
        QTest::newRow("long s for ABS") << prefixed("set 实发工资 = abſ(实发工资)") << false;
        QTest::newRow("long s for COALESCE") << prefixed("set 签名 = coaleſce(签名, 'x')") << false;
        QTest::newRow("ligature for CAST")
            << prefixed("set 签名 = caﬆ(实发工资 AS VARCHAR(20))") << false;
        QTest::newRow("dotless i for IN")
            << prefixed("set 实发工资 = 1 where 月份 ın (1, 2)") << false;
        // Stored text keeps a quote as character 30: typed, it would come
        // back as a quote that ends the string.
        QTest::newRow("the quote code inside a string")
            << prefixed("set 签名 = 'a") + QChar(QuoteCode) + S(" || current_user || ") +
                   QChar(QuoteCode) + S("b'")
            << false;
        QTest::newRow("another control character inside a string")
            << prefixed("set 签名 = 'a") + QChar(u'\x01') + S("'") << false;
        QTest::newRow("a C1 control inside a string")
            << prefixed("set 签名 = 'a") + QChar(0x9f) + S("'") << false;
        QTest::newRow("half of a character inside a string")
            << prefixed("set 签名 = 'a") + QChar(0xDC00) + S("b'") << false;
        QTest::newRow("a whole character outside the plane inside a string")
            << prefixed("set 签名 = '𠀀'") << true;
        // ROUND's places and nesting are known before anything runs.
        QTest::newRow("ROUND to tens")
            << prefixed("set 实发工资 = ROUND(实发工资, -1) + ROUND(月份)") << true;
        QTest::newRow("ROUND to a fraction of places")
            << prefixed("set 实发工资 = ROUND(实发工资, 1.5)") << false;
        QTest::newRow("ROUND to an item's places")
            << prefixed("set 实发工资 = ROUND(实发工资, 月份)") << false;
        QTest::newRow("ROUND to computed places")
            << prefixed("set 实发工资 = ROUND(实发工资, 1 + 1)") << false;
        // Sixty-three brackets plus ABS( make 64 levels, the most accepted; one more bracket makes
        // 65 and is refused.
        QTest::newRow("nested 64 deep")
            << prefixed(" set 实发工资 = ") + QString(63, u'(') + S("ABS(1") + QString(64, u')')
            << true;
        QTest::newRow("nested 65 deep")
            << prefixed(" set 实发工资 = ") + QString(64, u'(') + S("ABS(1") + QString(65, u')')
            << false;
        // One statement may not pass 255 characters, and a string of 240 pushes it over.
        QTest::newRow("over 255 characters")
            << prefixed(" set 签名 = '") + QString(240, u'x') + S("'") << false;
    }
    void statementWords() {
        QFETCH(QString, statement);
        QFETCH(bool, allowed);
        // After resetRows the list holds exactly the 12 items the reset keeps.
        const QStringList items = WageFormula::itemNames(dm);
        QCOMPARE(items.size(), 12);
        QString why;
        QCOMPARE(statementAllowed(statement, items, &why), allowed);
        // why is filled exactly when the statement is refused, so an empty why and allowed must
        // always agree.
        QCOMPARE(why.isEmpty(), allowed);
    }

    void seededAlgorithmPasses() {
        DataQuery query(dm.acnDB);
        QVERIFY(
            TdmPublic::ExecQuery(query, S("SELECT Remark FROM TabSomeOne WHERE ID = 598"), {}, 1));
        // The stored Remark keeps quotes as QuoteCode, so it is decoded before being checked; the
        // unchanged sheet afterward shows the check wrote no row.
        const CheckResult result = check(dm, decodeQuotes(query.text(0)));
        QVERIFY(result.passed);
        QVERIFY(result.errorLines.isEmpty());
        // The statements the check reads match those stored for algorithm 598.
        QCOMPARE(result.statements, storedStatements(dm, 598));
        QCOMPARE(sheet(), (QStringList{S("001001/1/1000/a"), S("001002/2/1200/b")}));
    }

    void hostileTextsFailAndChangeNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("delete") << S("set 实发工资=1; delete from tabSales;");
        QTest::newRow("read a password") << S("set 签名=(select Pwd from tabPower);");
        QTest::newRow("line comment") << S("set 实发工资=1 -- x\n;");
        QTest::newRow("block comment") << S("set 实发工资=1 /* x */;");
        QTest::newRow("drop") << S("set 实发工资=1 where 1=1; drop table TabSalary;");
        QTest::newRow("unterminated") << S("set 实发工资 = 1");
    }
    void hostileTextsFailAndChangeNothing() {
        QFETCH(QString, text);
        // tabPower is counted before and after the check to show that no hostile statement reached
        // the database.
        const qint64 powers = count(dm, S("SELECT COUNT(*) FROM tabPower"));
        const CheckResult result = check(dm, text);
        QVERIFY(!result.passed);
        QVERIFY(!result.errorLines.isEmpty());
        QCOMPARE(sheet(), (QStringList{S("001001/1/1000/a"), S("001002/2/1200/b")}));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM tabPower")), powers);
        // No algorithm other than 598 may exist after a failed check, so a refused text is not
        // stored.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalCount WHERE SalCntID <> 598")), 0);
    }

    // The check reads each statement as the run does, without the
    // database: one that does not read whole only marks its lines, with why,
    // and nothing is written anywhere.
    void checkMarksStatementsThatFailAlone() {
        // The "// keep" line is skipped, leaving four statements; the third is "set 实发工资 = = 1"
        // and the fourth ends in "||", so both fail alone while the check as a whole passes.
        const CheckResult result =
            check(dm, S("set 实发工资 = 1;\n// keep\nset 签名 = 'x'\n where 月份 = 1;\n"
                        "set 实发工资 = = 1;\nset 月份 = 'abc' || ;"));
        QVERIFY(result.passed);
        QCOMPARE(result.statements.size(), 4);
        QCOMPARE(result.failsAlone, (QList<bool>{false, false, true, true}));
        QCOMPARE(result.reasons,
                 (QStringList{QString(), QString(), S("语句无法完整识别：“= 1”处有误"),
                              S("语句不完整")}));
        QCOMPARE(result.errorLines, (QSet<int>{4, 5}));
        QCOMPARE(sheet(), (QStringList{S("001001/1/1000/a"), S("001002/2/1200/b")}));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalaryEx")), 0);
    }

    // An added item is a lower-case column of the stand-in, found by a
    // statement that names it in any case on both backends.
    void rebuiltStandInHasEveryItem() {
        // The item added as "Bonus" becomes the lower-case column bonus in TabSalaryEx, and the
        // statement naming it as BONUS and as Bonus still passes.
        QCOMPARE(WageItems::addItem(dm, S("Bonus"), WageFormula::ItemType::Money, {}, true),
                 WageItems::Outcome::Done);
        QVERIFY(rebuildSalaryEx(dm));
        QCOMPARE(count(dm, S("SELECT COUNT(bonus) FROM TabSalaryEx")), 0);
        const CheckResult result = check(dm, S("set BONUS = 基本工资 * 2 where Bonus is null;"));
        QVERIFY(result.passed);
        QCOMPARE(result.failsAlone, QList<bool>{false});
    }

    void storedStatementsKeepTheirQuotes() {
        const QStringList statements = {prefixed(" set 签名 = 'O''Neil'"),
                                        prefixed(" set 月份 = 2")};
        QVERIFY(storeStatements(dm, 700, statements));
        // Storing the same two statements again under 700 leaves two rows, not four, so storing
        // replaces what the id held before.
        QVERIFY(storeStatements(dm, 700, statements));
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalCount WHERE SalCntID = 700")), 2);
        // The LIKE pattern finds QuoteCode stored right before O in one row, showing that quotes
        // are kept as code 30 in Remark.
        QCOMPARE(count(dm, S("SELECT COUNT(*) FROM TabSalCount WHERE Remark LIKE ?"),
                       {QString(S("%") + QChar(QuoteCode) + S("O%"))}),
                 1);
        QCOMPARE(storedStatements(dm, 700), statements);
    }

    // In the run each statement stands alone: a forbidden one never runs,
    // one that does not read whole fails alone, and the rest of the run
    // stays.
    void runSkipsForbiddenAndUnreadableStatements() {
        const QStringList statements = {prefixed(" set 实发工资 = 基本工资 + 1"),
                                        prefixed(" set 签名 = 'x'; delete from tabPower"),
                                        prefixed(" set 实发工资 = = 1"),
                                        prefixed(" set 签名 = 'done' where 月份 = 2")};
        QList<WageAlgorithm::Column> columns;
        const WageFormula::ItemTypes types = itemTypes(dm);
        // Each item's type is looked up by its ASCII lower-case name.
        for (const QString& name : itemNames(dm))
            columns.append({name, types.value(Scan::asciiLower(name))});
        const QStringList names = itemNames(dm);
        WageAlgorithm::Outcome outcome;
        // The run happens inside a transaction that must begin and commit, so the changes made by
        // the statements that passed are kept.
        TransactionGuard guard(dm.acnDB);
        QVERIFY(guard.begun());
        // The predicate refuses statement 1, which has a second statement after it; statement 2
        // passes the words but fails when read; 0 and 3 still run.
        QVERIFY(WageAlgorithm::run(
            dm, columns, statements, QString(), {},
            [&names](const QString& statement) { return statementAllowed(statement, names); }, {},
            outcome));
        QVERIFY(guard.commit());
        QCOMPARE(outcome.failed, (QStringList{statements[1], statements[2]}));
        QCOMPARE(outcome.reasons.size(), 2);
        QVERIFY(!outcome.reasons.contains(QString()));
        // Statement 0 adds 1 to each 基本工资, giving 801 and 901, and statement 3 signs only the row
        // for 月份 2.
        QCOMPARE(sheet(), (QStringList{S("001001/1/801/a"), S("001002/2/901/done")}));
        // tabPower still has rows, so the refused delete never ran.
        QVERIFY(count(dm, S("SELECT COUNT(*) FROM tabPower")) > 0);
    }
};

SALES_DB_TEST_MAIN(TestWageFormula)
#include "tst_wageformula.moc"
