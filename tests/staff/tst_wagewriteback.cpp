// The wage algorithm writes the cells its statements changed back to the
// sheet once every statement ran, a few thousand rows a statement: over a
// sheet of 3,000 rows, more than one such statement, on both backends, every
// changed cell reads back as computed (a NULL and an empty text too) and
// every other cell exactly as it was stored, also where the same column
// changed in other rows of the same statement, and also a figure the run
// reads rounded (a money cell holding five places, as SQLite keeps one
// written by hand). SQLite runs with its own limit of 32,766 values a
// statement (a system's build may allow more): a batch that counts its
// values wrong is refused.

#include "staff/WageAlgorithmRun.h"
#include "staff/WageFixture.h"
#include "staff/WageFormula.h"
#include "staff/WageTypes.h"
#include "support/AccountSetCase.h"
#include "support/TestMain.h"

#include <QSqlDriver>
#include <sqlite3.h>

using namespace WageFixture;

namespace {

constexpr int Rows = 3000;

const char* const Items[] = {"人员编号", "人员姓名", "所在组织", "工资级别", "月份",     "销售金额",
                             "基本工资", "销售提成", "应发工资", "预扣待发", "实发工资", "签名"};
constexpr int ItemCount = int(std::size(Items));

int month(int i) {
    return i % 12 + 1;
}

// The rows as stored, by 人员编号: each cell's text as the driver reads it,
// "-" for NULL.
QMap<QString, QStringList> storedCells(TdmPublic& dm) {
    QStringList columns;
    for (const char* item : Items)
        columns << S(item);
    QMap<QString, QStringList> rows;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT ") + columns.join(S(", ")) + S(" FROM TabSalary"),
                              {}, 1))
        return rows;
    for (; !query.eof(); query.next()) {
        QStringList cells;
        for (int c = 0; c < ItemCount; ++c)
            cells << (query.value(c).isNull() ? S("-") : query.text(c));
        rows.insert(cells.first(), cells);
    }
    return rows;
}

// A money cell's figure with four places, or "-".
QString figure(const QString& cell) {
    if (cell == S("-"))
        return cell;
    return Money::parse(cell).value_or(Money::fromUnits(-1)).toString(4);
}

// The sheet of `Rows` rows: 001xxxxx, named Pxxx, month 1 to 12 in turn,
// sales of xxx, 预扣待发 with five places, every third 签名 "k" and every
// fourth of the others '' (the rest NULL).
bool fillSheet(TdmPublic& dm) {
    for (int from = 0; from < Rows; from += 200) {
        QStringList marks;
        QVariantList values;
        for (int i = from; i < from + 200; ++i) {
            marks << S("(?, ?, '销售部', '组长', ?, ?, 0, 0, 0, 1.23456, 0, ?)");
            values << QStringLiteral("001%1").arg(i, 5, 10, QChar(u'0'))
                   << QStringLiteral("P%1").arg(i) << month(i)
                   << QVariant::fromValue(Money::fromUnits(qint64(i) * 10000))
                   << (i % 3 == 0   ? QVariant(S("k"))
                       : i % 4 == 0 ? QVariant(QStringLiteral(""))
                                    : QVariant());
        }
        if (!dm.ExecSql(S("INSERT INTO TabSalary (人员编号, 人员姓名, 所在组织, 工资级别, 月份, "
                          "销售金额, 基本工资, 销售提成, 应发工资, 预扣待发, 实发工资, 签名) "
                          "VALUES ") +
                            marks.join(S(", ")),
                        values))
            return false;
    }
    return true;
}

// Per row number i: the cells the statements change, item to stored text.
using Changes = std::function<QHash<QString, QString>(int)>;

} // namespace

class TestWageWriteBack : public AccountSetCase {
    Q_OBJECT

protected:
    // SQLite's own limit, which builds keep unless they raise it.
    void prepareAccountSet() override {
        if (dm.acnDB.backend() != Backend::SQLite)
            return;
        const QVariant handle = dm.acnDB.database().driver()->handle();
        QVERIFY(handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0);
        sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
        sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
        QCOMPARE(sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1), 32766);
    }
    void resetRows() override { WageFixture::resetRows(dm); }

    // Runs the statements over the sheet and compares every cell of every
    // row with what was stored, but for `changes`.
    void runAndCompare(const QStringList& fragments, const Changes& changes) {
        QVERIFY(fillSheet(dm));
        const QMap<QString, QStringList> before = storedCells(dm);
        QCOMPARE(before.size(), Rows);

        QStringList statements;
        for (const QString& fragment : fragments)
            statements << WageFormula::StatementPrefix + S(" ") + fragment;
        QList<WageAlgorithm::Column> columns;
        const WageFormula::ItemTypes types = WageFormula::itemTypes(dm);
        for (const char* item : Items)
            columns.append({S(item), types.value(S(item))});
        WageAlgorithm::Outcome outcome;
        {
            TransactionGuard guard(dm.acnDB);
            QVERIFY(guard.begun());
            QVERIFY(WageAlgorithm::run(
                dm, columns, statements, QString(), {}, [](const QString&) { return true; }, {},
                outcome));
            QVERIFY(guard.commit());
        }
        QCOMPARE(outcome.failed, QStringList{});

        const QMap<QString, QStringList> after = storedCells(dm);
        QCOMPARE(after.size(), Rows);
        QStringList wrong;
        for (int i = 0; i < Rows; ++i) {
            const QString number = QStringLiteral("001%1").arg(i, 5, 10, QChar(u'0'));
            const QHash<QString, QString> changed = changes(i);
            for (int c = 0; c < ItemCount; ++c) {
                const QString item = S(Items[c]);
                const QString now = after.value(number).value(c);
                const bool money = c >= 5 && c <= 10;
                const QString expected =
                    changed.contains(item) ? changed.value(item) : before.value(number).value(c);
                const QString read = changed.contains(item) && money ? figure(now) : now;
                if (read != expected)
                    wrong << QStringLiteral("%1 %2: %3, not %4").arg(number, item, now, expected);
            }
        }
        QCOMPARE(wrong.mid(0, 10), QStringList{});
    }

private slots:
    void changedCellsAreWrittenAndNoOthers() {
        runAndCompare(
            {S("set 基本工资 = 销售金额 * 2 where 月份 = 3"),
             S("set 签名 = 人员姓名 || '/' || 销售金额 * 0.5 where 月份 < 6"),
             S("set 应发工资 = 1"), S("set 实发工资 = NULL where 月份 = 5"),
             S("set 预扣待发 = 0 where 月份 = 1"),
             S("set 销售提成 = 销售金额 where 销售金额 > 2990"),
             S("set 签名 = 签名 where 月份 = 12")},
            [](int i) {
                QHash<QString, QString> changed{{S("应发工资"), S("1.0000")}};
                if (month(i) == 3)
                    changed.insert(S("基本工资"), Money::fromUnits(qint64(i) * 20000).toString(4));
                if (month(i) < 6)
                    changed.insert(S("签名"), i % 2 == 0
                                                  ? QStringLiteral("P%1/%2").arg(i).arg(i / 2)
                                                  : QStringLiteral("P%1/%2.5").arg(i).arg(i / 2));
                if (month(i) == 5)
                    changed.insert(S("实发工资"), S("-"));
                if (month(i) == 1)
                    changed.insert(S("预扣待发"), S("0.0000"));
                if (i > 2990)
                    changed.insert(S("销售提成"), Money::fromUnits(qint64(i) * 10000).toString(4));
                return changed;
            });
    }

    // Five columns, each changed on some rows only, so each bound value
    // comes with a flag: eleven values a row, 33,000 over the sheet, more
    // than one SQLite statement takes. An empty text goes over NULL and a
    // NULL over an empty text.
    void fiveChangedColumnsOverThreeThousandRows() {
        runAndCompare(
            {S("set 基本工资 = 销售金额 + 1 where 月份 <> 1"),
             S("set 销售提成 = 月份 where 月份 <> 2"),
             S("set 应发工资 = 销售金额 * 3 where 月份 <> 3"),
             S("set 实发工资 = NULL where 月份 <> 4"), S("set 签名 = '' where 签名 IS NULL"),
             S("set 签名 = NULL where 签名 = '' and 月份 = 5")},
            [](int i) {
                QHash<QString, QString> changed;
                const qint64 sales = qint64(i) * 10000;
                if (month(i) != 1)
                    changed.insert(S("基本工资"), Money::fromUnits(sales + 10000).toString(4));
                if (month(i) != 2)
                    changed.insert(S("销售提成"), Money::fromUnits(month(i) * 10000).toString(4));
                if (month(i) != 3)
                    changed.insert(S("应发工资"), Money::fromUnits(sales * 3).toString(4));
                if (month(i) != 4)
                    changed.insert(S("实发工资"), S("-"));
                if (i % 3 != 0)
                    changed.insert(S("签名"), month(i) == 5 ? S("-") : QStringLiteral(""));
                return changed;
            });
    }
};

SALES_DB_TEST_MAIN(TestWageWriteBack)
#include "tst_wagewriteback.moc"
