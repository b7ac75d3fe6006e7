// The program's evaluation of wage statements against the database's own,
// on the backend the test runs on: each row's statements, where SQL gives
// them one meaning on both backends, run once as the database runs them
// (the stored update itself) and once in the wage run, each over the sheet
// steps 1 and 2 left for 销售部 (张三 sold 150, 李四 200); the two sheets
// come out the same, an empty text apart from NULL as SQL keeps it.

#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageSheet.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

using namespace WageFixture;

namespace {

// The cells the rows write, one line a row: 签名 with "-" for NULL and "''"
// for an empty text, then two money items with four places.
QStringList sheetCells(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query, S("SELECT 人员编号, 签名, 基本工资, 应发工资 FROM TabSalary ORDER BY 人员编号"),
            {}, 1))
        return {S("<failed>")};
    QStringList rows;
    for (; !query.eof(); query.next()) {
        const QString text = query.value(1).isNull()   ? S("-")
                             : query.text(1).isEmpty() ? S("''")
                                                       : query.text(1);
        QStringList cells{query.text(0), text};
        for (int i : {2, 3})
            cells << (query.value(i).isNull()
                          ? S("-")
                          : Money::fromVariant(query.value(i)).value_or(Money()).toString(4));
        rows << cells.join(u'|');
    }
    return rows;
}

} // namespace

class TestWageDifferential : public AccountSetCase {
    Q_OBJECT

protected:
    void resetRows() override { WageFixture::resetRows(dm); }

    // Steps 1 and 2 for 销售部, without the algorithm.
    bool freshSheet() {
        WageRange r = range(S("001"), false);
        r.algorithm = false;
        return WageSheet::run(dm, r).ok;
    }

private slots:
    void programComputesAsTheDatabase_data() {
        QTest::addColumn<QStringList>("statements");
        const auto row = [](const char* name, std::initializer_list<const char*> statements) {
            QStringList list;
            for (const char* statement : statements)
                list << S(statement);
            QTest::newRow(name) << list;
        };
        row("an empty text", {"set 签名 = ''"});
        row("two empty texts joined", {"set 签名 = '' || ''"});
        row("an empty text joined to a NULL made empty", {"set 签名 = '' || COALESCE(签名, '')"});
        row("an empty text joined to a text", {"set 签名 = ''", "set 签名 = 签名 || 'x'"});
        row("a NULL joined to a text", {"set 签名 = 签名 || 'x'"});
        row("an empty text compared", {"set 签名 = ''", "set 基本工资 = 1 where 签名 = ''",
                                       "set 应发工资 = 1 where 签名 IS NULL"});
        row("an empty text from CASE", {"set 签名 = CASE WHEN 销售金额 > 160 THEN '' END",
                                        "set 基本工资 = 1 where 签名 IS NOT NULL"});
        row("a NULL over an empty text", {"set 签名 = ''", "set 签名 = NULL where 签名 = ''"});
        row("an empty text in COALESCE", {"set 签名 = COALESCE(签名, '') || 人员姓名"});
        row("a rounded figure cast to INTEGER",
            {"set 基本工资 = CAST(ROUND(销售金额 / 8) AS INTEGER)"});
    }
    void programComputesAsTheDatabase() {
        QFETCH(QStringList, statements);
        QStringList stored;
        for (const QString& statement : statements)
            stored << WageFormula::StatementPrefix + S(" ") + statement;

        QVERIFY(freshSheet());
        for (const QString& statement : stored)
            execOrFail(dm, statement);
        const QStringList database = sheetCells(dm);

        QVERIFY(freshSheet());
        for (const QString& statement : stored)
            execOrFail(dm, S("INSERT INTO TabSalCount (SalCntID, Remark) VALUES (712, ?)"),
                       {WageFormula::encodeQuotes(statement)});
        WageRange r = range(S("001"), false);
        r.algorithmId = S("712");
        r.initialise = false;
        r.salesAmount = false;
        const WageSheet::RunResult result = WageSheet::run(dm, r);
        QVERIFY(result.ok);
        QCOMPARE(result.failed, QStringList{});
        QCOMPARE(sheetCells(dm), database);
    }
};

SALES_DB_TEST_MAIN(TestWageDifferential)
#include "tst_wagedifferential.moc"
