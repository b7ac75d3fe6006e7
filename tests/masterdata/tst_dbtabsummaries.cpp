#include "DBTabFixture.h"
#include "support/TestRows.h"

#include "core/platform/DataQuery.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"
#include "masterdata/DBTab.h"
#include "masterdata/DBTabModes.h"
#include "support/TestMain.h"

#include <QMap>

using TestRows::S;

namespace {

// One yearly summary and how its figures were read from the stock lines
// before the months were kept: each line joined to its document, the
// document's date compared with bound ranges.
struct LineReading {
    const char* table;
    const char* key;
    const char* date;
    const char* counted; // condition on the document h and the line l
    QList<QPair<int, int>> months;
    bool sold;  // quantities shown with the sign turned
    bool total; // one absolute total instead of month sums
};

} // namespace

Q_DECLARE_METATYPE(LineReading)

// The yearly summaries read the kept monthly quantities; over lines of this
// year, last year's last hour and next year's first, reversed bills and
// lines, lines of no product or of a product that no longer exists, each
// product's figures and the footers must be what summing the lines says.
class TestDBTabSummaries : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;
    std::unique_ptr<DBTabFixture> fixture;
    const int year = QDate::currentDate().year();

    QVariant at(int y, int month, int day, int hour = 0) {
        return QDateTime(QDate(y, month, day), QTime(hour, 0));
    }

    // product ID -> figures, read from the lines as the summaries used to.
    QMap<qint64, QList<Money>> fromLines(const LineReading& reading) {
        QString select = QStringLiteral("SELECT l.DuctID");
        QVariantList values;
        const QString date = QStringLiteral("h.") + QString::fromLatin1(reading.date);
        for (const auto& [first, last] : reading.months) {
            select +=
                (reading.total ? QStringLiteral(", ABS(SUM(l.SNumber))")
                               : QStringLiteral(", %1SUM(CASE WHEN %2 >= ? AND %2 < ? THEN "
                                                "l.SNumber ELSE 0 END)")
                                     .arg(reading.sold ? QStringLiteral("-") : QString(), date));
            if (!reading.total)
                values << at(year, first, 1)
                       << QDateTime(QDate(year, last, 1).addMonths(1), QTime(0, 0));
        }
        select += QStringLiteral(" FROM TabStoreDuct l JOIN %1 h ON h.%2 = l.PID WHERE %3 >= ? "
                                 "AND %3 < ? AND %4 AND EXISTS (SELECT 1 FROM tabProduct p "
                                 "WHERE p.ID = l.DuctID) GROUP BY l.DuctID")
                      .arg(QString::fromLatin1(reading.table), QString::fromLatin1(reading.key),
                           date, QString::fromLatin1(reading.counted));
        values << at(year, 1, 1) << at(year + 1, 1, 1);
        QMap<qint64, QList<Money>> figures;
        DataQuery q(dm.acnDB);
        if (!q.run(select, values, 1))
            qWarning("%s", qPrintable(q.lastErrorText()));
        for (; !q.eof(); q.next())
            for (int i = 0; i < reading.months.size(); ++i)
                figures[q.value(0).toLongLong()] << q.money(1 + i);
        return figures;
    }

    void expectLinesAgree(int mode, const LineReading& reading) {
        TfrmDBTab window;
        window.LoadMode(mode, QString());
        PagedQueryModel* model = window.mainModel();
        QVERIFY2(model->lastErrorText().isEmpty(), qPrintable(model->lastErrorText()));
        model->fetchAll();
        const auto expected = fromLines(reading);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(model->rowCount(), expected.size());
        const int firstFigure = 4; // after ID, name, specs and unit
        QList<Money> sums(reading.months.size());
        for (int row = 0; row < model->rowCount(); ++row) {
            const qint64 id = model->index(row, 0).data(Qt::EditRole).toLongLong();
            QVERIFY2(expected.contains(id), qPrintable(QString::number(id)));
            for (int i = 0; i < reading.months.size(); ++i) {
                const Money shown = Money::fromDouble(
                    model->index(row, firstFigure + i).data(Qt::EditRole).toDouble());
                QVERIFY2(shown == expected[id][i],
                         qPrintable(QStringLiteral("product %1, figure %2: %3, lines say %4")
                                        .arg(id)
                                        .arg(i + 1)
                                        .arg(shown.toString(), expected[id][i].toString())));
                sums[i] += shown;
            }
        }
        const FooterGrid* grid = window.mainGrid();
        QCOMPARE(grid->footerText(1), S("记录为: %1").arg(expected.size()));
        for (int i = 0; i < reading.months.size(); ++i)
            QCOMPARE(grid->footerText(firstFigure + i),
                     FooterSumText(window.Definition().grid.columns[firstFigure + i], sums[i]));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openWithSchema(dm, &error), qPrintable(error));
        fixture = std::make_unique<DBTabFixture>(dm);
        QVERIFY(fixture->clear());
        QVERIFY(fixture->run(S("INSERT INTO tabProduct (ID, ProductNO, ProductName, TypeID, CUnit) "
                               "VALUES (5, 'P5', '螺丝', '001', '个'), (6, 'P6', '螺母', '001', "
                               "'个'), (7, 'P7', '垫圈', '001', '个')")));
        // Sales: three this year, one reversed, one at last year's last hour,
        // one at next year's first instant, one without a date.
        QVERIFY(
            fixture->run(S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, StrikeFlag) VALUES "
                           "(1, 'S1', ?, 0), (2, 'S2', ?, 0), (3, 'S3', ?, NULL), (4, 'S4', ?, 1), "
                           "(5, 'S5', ?, 0), (6, 'S6', ?, 0), (7, 'S7', NULL, 0)"),
                         {at(year, 1, 1), at(year, 3, 31, 23), at(year, 12, 31, 23), at(year, 2, 2),
                          at(year - 1, 12, 31, 23), at(year + 1, 1, 1)}));
        // Receipts: two this year, one last year.
        QVERIFY(fixture->run(S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate) VALUES "
                               "(11, 'C1', ?), (12, 'C2', ?), (13, 'C3', ?)"),
                             {at(year, 4, 1), at(year, 6, 30, 12), at(year - 1, 6, 1)}));
        // Lines of every bill; receipt lines reversed (1) or marked otherwise
        // (2); a line of no product and one of product 9, which is gone.
        QVERIFY(fixture->run(
            S("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, SNumber, WinFlag, StrikeFlag) "
              "VALUES (1, 1, 5, -2, 1, 0), (1, 1, 6, -1.25, 1, 0), (2, 1, 5, -3, 1, 1), "
              "(2, 1, 5, -4, 1, 0), (3, 1, 6, -10, 1, 0), (3, 1, 5, 2, 1, 0), "
              "(4, 1, 5, -100, 1, 0), (5, 1, 5, -50, 1, 0), (6, 1, 6, -60, 1, 0), "
              "(7, 1, 5, -70, 1, 0), (1, 1, NULL, -5, 1, 0), (2, 1, 9, -5, 1, 0), "
              "(11, 1, 5, 20, 0, 0), (11, 1, 6, 8, 0, 1), (11, 1, 6, 3, 0, 2), "
              "(12, 1, 6, 7.5, 0, NULL), (12, 1, 7, 1, 0, 0), (13, 1, 7, 99, 0, 0)")));
    }

    void summariesAgreeWithTheLines_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<LineReading>("reading");
        QList<QPair<int, int>> months, quarters;
        for (int month = 1; month <= 12; ++month)
            months << qMakePair(month, month);
        for (int quarter = 1; quarter <= 4; ++quarter)
            quarters << qMakePair(quarter * 3 - 2, quarter * 3);
        const char* const unreversedSale = "COALESCE(h.StrikeFlag, 0) = 0";
        QTest::newRow("monthly sales")
            << 21
            << LineReading{"tabSales", "SaleID", "SaleTime", unreversedSale, months, true, false};
        QTest::newRow("monthly receipts")
            << 22
            << LineReading{"tabComeIn", "ComeInID", "InDate", "COALESCE(l.StrikeFlag, 0) <> 1",
                           months,      false,      false};
        QTest::newRow("yearly sales")
            << 25 << LineReading{"tabSales", "SaleID", "SaleTime", unreversedSale,
                                 {{1, 12}},  false,    true};
        QTest::newRow("quarterly sales")
            << 26
            << LineReading{"tabSales", "SaleID", "SaleTime", unreversedSale, quarters, true, false};
    }
    void summariesAgreeWithTheLines() {
        QFETCH(int, mode);
        QFETCH(LineReading, reading);
        expectLinesAgree(mode, reading);
        // A bill moved to another month, reversed, or deleted moves its lines.
        QVERIFY(fixture->run(S("UPDATE tabSales SET SaleTime = ? WHERE SaleID = 1"),
                             {at(year, 7, 15)}));
        QVERIFY(fixture->run(S("UPDATE tabComeIn SET InDate = ? WHERE ComeInID = 11"),
                             {at(year, 8, 1)}));
        QVERIFY(fixture->run(S("UPDATE tabSales SET StrikeFlag = 1 WHERE SaleID = 3")));
        QVERIFY(fixture->run(S("UPDATE TabStoreDuct SET StrikeFlag = 1 WHERE PID = 12 AND "
                               "DuctID = 7")));
        expectLinesAgree(mode, reading);
        // Put back for the next row of the table.
        QVERIFY(
            fixture->run(S("UPDATE tabSales SET SaleTime = ? WHERE SaleID = 1"), {at(year, 1, 1)}));
        QVERIFY(fixture->run(S("UPDATE tabComeIn SET InDate = ? WHERE ComeInID = 11"),
                             {at(year, 4, 1)}));
        QVERIFY(fixture->run(S("UPDATE tabSales SET StrikeFlag = NULL WHERE SaleID = 3")));
        QVERIFY(fixture->run(S("UPDATE TabStoreDuct SET StrikeFlag = 0 WHERE PID = 12 AND "
                               "DuctID = 7")));
    }
};

SALES_DB_TEST_MAIN(TestDBTabSummaries)
#include "tst_dbtabsummaries.moc"
