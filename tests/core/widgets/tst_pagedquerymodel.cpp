#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/PagedQueryModel.h"
#include "support/TestMain.h"

#include <QFontMetrics>
#include <QHeaderView>

// A list paged by its order columns reads the same rows, in the same order,
// as one statement over the whole list would: page after page, in one go,
// and after a move straight to a row or to the end, from either side of it.
class TestPagedQueryModel : public QObject {
    Q_OBJECT
    TdmPublic dm;
    TestDatabase db;

    static constexpr int Rows = 500;
    static constexpr int Page = 7;

    // Every row of the list as one ordered statement gives it: the reference.
    QList<QVariantList> expected(const QString& condition = {}) {
        QList<QVariantList> rows;
        DataQuery query(dm.acnDB);
        if (!query.run(QStringLiteral("SELECT id, grp, name FROM t") + condition +
                           QStringLiteral(" ORDER BY grp, id"),
                       {}, 1))
            return rows;
        for (; !query.eof(); query.next())
            rows << QVariantList{query.int64(0), query.int64(1), query.text(2)};
        return rows;
    }

    // A row as the model shows it, read on to it first where it is not held yet.
    QVariantList shown(PagedQueryModel& model, int row) {
        model.fetchTo(row);
        return {model.cell(row, 0).toLongLong(), model.cell(row, 1).toLongLong(),
                model.cell(row, 2).toString()};
    }

    void open(PagedQueryModel& model, const QString& condition = {}) {
        model.setPageSize(Page);
        QVERIFY2(model.setOrderedQuery(QStringLiteral("SELECT id, grp, name FROM t") + condition,
                                       {}, {QStringLiteral("grp"), QStringLiteral("id")}),
                 qPrintable(model.lastErrorText()));
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(db.openEmpty(dm, &error), qPrintable(error));
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, "
                                          "grp INTEGER NOT NULL, name VARCHAR(20))")));
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE INDEX ix_t_order ON t (grp, id)")));
        // Groups of uneven size and IDs out of the groups' order, so the
        // second order column decides within a group.
        for (int i = 0; i < Rows; ++i)
            QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO t (id, grp, name) VALUES (?, ?, ?)"),
                               {(i * 37) % Rows + 1, (i * i) % 23, QStringLiteral("n%1").arg(i)}));
    }

    // A journal's set widths are the least a column gets: a narrow mark
    // column still shows its caption whole.
    void designedWidthsLeaveCaptionsWhole() {
        PagedQueryModel model(dm.acnDB);
        QVERIFY(model.setQuery(QStringLiteral("SELECT id, grp, name FROM t ORDER BY id")));
        GridDesign design;
        design.columns = {Column("id", "id", "款项结清"), Column("grp", "grp", "使用结余款"),
                          Column("name", "name", "名")};
        design.columns[0].width = 45;
        design.columns[1].width = 45;
        design.columns[1].check();
        design.columns[2].width = 120;
        FooterGrid grid;
        grid.setModel(&model);
        ApplyGridDesign(grid, model, design);
        const QFontMetrics metrics(grid.horizontalHeader()->font());
        for (int c = 0; c < 2; ++c) {
            const QString caption = model.headerData(c, Qt::Horizontal).toString();
            QVERIFY2(grid.columnWidth(c) >= metrics.horizontalAdvance(caption) + 4,
                     qPrintable(caption));
        }
        QCOMPARE(grid.columnWidth(2), 120); // wide enough already: kept
    }

    void pagesFollowTheOrderWithoutGapsOrRepeats() {
        PagedQueryModel model(dm.acnDB);
        open(model);
        QCOMPARE(model.rowCount(), Page);
        int pages = 1;
        while (model.canFetchMore()) {
            model.fetchMore();
            ++pages;
        }
        QCOMPARE(pages, (Rows + Page - 1) / Page);
        const QList<QVariantList> all = expected();
        QCOMPARE(model.rowCount(), all.size());
        for (int row = 0; row < all.size(); ++row)
            QCOMPARE(shown(model, row), all[row]);
    }

    void restReadInOneGo_data() {
        QTest::addColumn<int>("readFirst");
        QTest::addColumn<bool>("byOrderColumns");
        for (const bool byOrder : {true, false}) {
            const char* kind = byOrder ? "by order columns" : "by offset";
            QTest::addRow("%s, from the first page", kind) << 0 << byOrder;
            QTest::addRow("%s, from row 300", kind) << 300 << byOrder;
            QTest::addRow("%s, from the last row", kind) << Rows - 1 << byOrder;
        }
    }
    void restReadInOneGo() {
        QFETCH(int, readFirst);
        QFETCH(bool, byOrderColumns);
        PagedQueryModel model(dm.acnDB);
        if (byOrderColumns) {
            open(model);
        } else {
            // A list paged by offset reads the rest in one statement and
            // keeps the rows it held: none twice, none left out.
            model.setPageSize(Page);
            QVERIFY2(model.setQuery(QStringLiteral("SELECT id, grp, name FROM t ORDER BY grp, id")),
                     qPrintable(model.lastErrorText()));
        }
        QVERIFY(model.fetchTo(readFirst));
        QVERIFY(model.rowCount() > readFirst);
        QVERIFY(model.fetchAll());
        QVERIFY(!model.canFetchMore());
        const QList<QVariantList> all = expected();
        QCOMPARE(model.rowCount(), all.size());
        for (int row = 0; row < all.size(); ++row)
            QCOMPARE(shown(model, row), all[row]);
    }

    void locateMovesStraightToTheRow_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("first") << 0;
        QTest::newRow("inside the first page") << 3;
        QTest::newRow("middle") << 251;
        QTest::newRow("one before the last") << Rows - 2;
        QTest::newRow("last") << Rows - 1;
    }
    void locateMovesStraightToTheRow() {
        QFETCH(int, position);
        const QList<QVariantList> all = expected();
        PagedQueryModel model(dm.acnDB);
        open(model);
        // A view (a footer summing its column) reads the top rows while the move is announced.
        connect(&model, &QAbstractItemModel::modelReset, this, [&model] { model.cell(0, 0); });
        const int row = model.locate(QStringLiteral("id"), all[position][0]);
        QCOMPARE(row, position);
        QCOMPARE(shown(model, row), all[position]);
        // Rows on either side, near and far, read as they are asked for.
        for (int at : {position - 1, position + 1, position + Page * 3, 0, Rows - 1,
                       position - Page * 5, Rows / 2})
            if (at >= 0 && at < Rows)
                QCOMPARE(shown(model, at), all[at]);
        QVERIFY(model.fetchAll());
        QCOMPARE(model.rowCount(), Rows);
        for (int r = 0; r < Rows; ++r)
            QCOMPARE(shown(model, r), all[r]);
    }

    void locateLastReadsOnlyTheEnd() {
        const QList<QVariantList> all = expected();
        PagedQueryModel model(dm.acnDB);
        open(model);
        connect(&model, &QAbstractItemModel::modelReset, this, [&model] { model.cell(0, 0); });
        QCOMPARE(model.locateLast(), Rows - 1);
        QCOMPARE(model.rowCount(), Rows);
        QCOMPARE(shown(model, Rows - 1), all.last());
        // Walking up from the end reads backwards through the order.
        for (int row = Rows - 1; row >= 0; --row)
            QCOMPARE(shown(model, row), all[row]);
    }

    void narrowedListsAndRowsItLacks_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<qlonglong>("id");
        QTest::addColumn<bool>("found");
        QTest::newRow("a row of the narrowed list")
            << QStringLiteral(" WHERE grp > 10") << 0LL << true;
        QTest::newRow("a row outside it") << QStringLiteral(" WHERE grp > 10") << -1LL << false;
        QTest::newRow("an ID no row has") << QString() << 99999LL << false;
        QTest::newRow("an empty list") << QStringLiteral(" WHERE grp > 100") << 1LL << false;
    }
    void narrowedListsAndRowsItLacks() {
        QFETCH(QString, condition);
        QFETCH(qlonglong, id);
        QFETCH(bool, found);
        const QList<QVariantList> all = expected(condition);
        PagedQueryModel model(dm.acnDB);
        open(model, condition);
        const QList<QVariantList> outside = expected(QStringLiteral(" WHERE grp <= 10"));
        // 0: the narrowed list's row 40; -1: a row only the complement has.
        const QVariant wanted = id == 0    ? all.value(40).value(0)
                                : id == -1 ? outside.value(0).value(0)
                                           : QVariant(id);
        const int row = model.locate(QStringLiteral("id"), wanted);
        QCOMPARE(row >= 0, found);
        if (found)
            QCOMPARE(row, 40);
        else
            QCOMPARE(model.rowCount(), std::min<int>(Page, all.size())); // what was read stays
        QCOMPARE(model.locateLast(), int(all.size()) - 1);
        if (!all.isEmpty())
            QCOMPARE(shown(model, int(all.size()) - 1), all.last());
    }

    // Dates show as "yyyy-MM-dd", with the time only when it is not
    // midnight, whether the backend hands back a value or its stored text;
    // anything else shows as it is.
    void dateTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("asDate");
        QTest::addColumn<QString>("asDateTime");
        QTest::newRow("date") << QVariant(QDate(2021, 6, 3)) << "2021-06-03"
                              << "2021-06-03";
        QTest::newRow("date-time at midnight")
            << QVariant(QDateTime(QDate(2021, 6, 3), QTime(0, 0))) << "2021-06-03"
            << "2021-06-03";
        QTest::newRow("date-time with a time")
            << QVariant(QDateTime(QDate(2021, 6, 3), QTime(14, 5, 9))) << "2021-06-03"
            << "2021-06-03 14:05:09";
        QTest::newRow("stored text at midnight")
            << QVariant(QStringLiteral("2020-02-29 00:00:00")) << "2020-02-29"
            << "2020-02-29";
        QTest::newRow("stored text with a time")
            << QVariant(QStringLiteral("2020-12-31 23:59:59")) << "2020-12-31"
            << "2020-12-31 23:59:59";
        QTest::newRow("day as text") << QVariant(QStringLiteral("2021-06-03")) << "2021-06-03"
                                     << "2021-06-03";
        QTest::newRow("no such day")
            << QVariant(QStringLiteral("2021-02-30 00:00:00")) << "2021-02-30 00:00:00"
            << "2021-02-30 00:00:00";
        QTest::newRow("text of that length")
            << QVariant(QStringLiteral("ABCD-EF-GH IJ:KL:MN")) << "ABCD-EF-GH IJ:KL:MN"
            << "ABCD-EF-GH IJ:KL:MN";
        QTest::newRow("null") << QVariant() << ""
                              << "";
    }
    void dateTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, asDate);
        QFETCH(QString, asDateTime);
        QCOMPARE(CellText::date(value), asDate);
        QCOMPARE(CellText::dateTime(value), asDateTime);
    }

    // A column without a format of its own shows a stored date-time as a
    // date column would, and other texts as they are.
    void plainColumnShowsStoredDates() {
        PagedQueryModel model(dm.acnDB);
        QVERIFY2(model.setQuery(QStringLiteral("SELECT '2021-06-03 00:00:00', '2021-06-03 "
                                               "08:30:00', 'n1', 'X021-06-03 00:00:00'")),
                 qPrintable(model.lastErrorText()));
        QCOMPARE(model.cellText(0, 0), QStringLiteral("2021-06-03"));
        QCOMPARE(model.cellText(0, 1), QStringLiteral("2021-06-03 08:30:00"));
        QCOMPARE(model.cellText(0, 2), QStringLiteral("n1"));
        QCOMPARE(model.cellText(0, 3), QStringLiteral("X021-06-03 00:00:00"));
    }

    // A decimal column without a format of its own shows its value alike on
    // both backends (PostgreSQL hands NUMERIC over as "-7.0000"); a text
    // column that holds digits shows them as stored.
    void plainDecimalsShowAlikeOnEveryBackend() {
        QVERIFY(dm.ExecSql(QStringLiteral("CREATE TABLE d (id INTEGER NOT NULL PRIMARY KEY, "
                                          "amount NUMERIC(19,4), note VARCHAR(20))")));
        QVERIFY(dm.ExecSql(QStringLiteral("INSERT INTO d (id, amount, note) VALUES (1, -7, "
                                          "'30.0000'), (2, 0.87, '-1'), (3, 25.5, NULL), (4, "
                                          "NULL, '007'), (5, 1234567.0001, 'a')")));
        PagedQueryModel model(dm.acnDB);
        QVERIFY2(model.setQuery(QStringLiteral("SELECT amount, note FROM d ORDER BY id")),
                 qPrintable(model.lastErrorText()));
        QStringList amounts, notes;
        for (int row = 0; row < model.rowCount(); ++row) {
            amounts << model.cellText(row, 0);
            notes << model.cellText(row, 1);
        }
        QCOMPARE(amounts,
                 (QStringList{QStringLiteral("-7"), QStringLiteral("0.87"), QStringLiteral("25.5"),
                              QString(), QStringLiteral("1234567.0001")}));
        QCOMPARE(notes, (QStringList{QStringLiteral("30.0000"), QStringLiteral("-1"), QString(),
                                     QStringLiteral("007"), QStringLiteral("a")}));
    }

    void refusedStatementLeavesAnEmptyModelThatSaysWhy() {
        PagedQueryModel model(dm.acnDB);
        QVERIFY(!model.setOrderedQuery(QStringLiteral("SELECT id FROM no_such_table"), {},
                                       {QStringLiteral("id")}));
        QVERIFY(!model.lastErrorText().isEmpty());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.locateLast(), -1);
        // An order column the statement does not give is refused as well.
        QVERIFY(!model.setOrderedQuery(QStringLiteral("SELECT id FROM t"), {},
                                       {QStringLiteral("grp")}));
        QCOMPARE(model.rowCount(), 0);
    }
};

SALES_DB_TEST_MAIN(TestPagedQueryModel)
#include "tst_pagedquerymodel.moc"
