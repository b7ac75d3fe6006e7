/*
 * Compares rows written by SqliteRowInserter with rows written by a DataQuery insert into an
 * identical table. Both are read back through rowsOf, so the storage class and the literal value
 * are both compared. One SQLite file in a temporary folder is opened in initTestCase and shared by
 * every test, so each test works in tables of its own. The last test runs the inserter inside a
 * TransactionGuard: a refused row makes the connection refuse all further work until the guard
 * ends. A missing table leaves the inserter unready as soon as it is built.
 */
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/SqliteRowInserter.h"
#include "support/TestMain.h"

// Rows written straight to SQLite must land exactly as the runners write
// them (the same storage class and value), and a refused row must count as a
// refused statement of the connection.
class TestSqliteRowInserter : public QObject {
    Q_OBJECT
    QTemporaryDir folder;
    // One connection serves the whole class. It is opened in initTestCase and closed in
    // cleanupTestCase, so tables made by one test still exist in the next.
    DbConnection file{QStringLiteral("row_inserter_file")};

    // Every row of the table as "typeof:quote" per column, in rowid order.
    QStringList rowsOf(const QString& table) {
        // If the query fails, the result is a single marker line carrying the error text. The
        // comparison then fails with a readable message, instead of two empty lists matching.
        DataQuery query(file);
        QStringList out;
        if (!query.run(QStringLiteral("SELECT typeof(i) || ':' || quote(i) || '|' || typeof(r) || "
                                      "':' || quote(r) || '|' || typeof(t) || ':' || quote(t) "
                                      "FROM ") +
                           table + QStringLiteral(" ORDER BY rowid"),
                       {}, 1))
            return {QStringLiteral("<failed> ") + query.lastErrorText()};
        for (; !query.eof(); query.next())
            out << query.text(0);
        return out;
    }

private slots:
    // CreateIfMissing makes the database file on first open, inside the temporary folder that
    // lives as long as the test object.
    void initTestCase() {
        ConnectionParams params;
        params.backend = Backend::SQLite;
        params.database = folder.filePath(QStringLiteral("rows.db"));
        QVERIFY(file.open(params, DbConnection::OpenMode::CreateIfMissing));
    }
    void cleanupTestCase() { file.close(); }

    // One value in columns of the three affinities the exchange files use.
    void valuesLandAsTheRunnerWritesThem_data() {
        // The rows cover untyped and typed nulls, a null and an empty text, a numeric text, whole
        // and fractional numbers, Money, bool and date values. Each value is written into all
        // three columns, so INTEGER, NUMERIC and TEXT affinity each convert it.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("empty variant") << QVariant();
        // A null QVariant that still carries a type, kept apart from the untyped one above so each
        // kind of null is compared on its own.
        QTest::newRow("typed null text") << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("typed null number") << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("null string") << QVariant(QString());
        QTest::newRow("empty string") << QVariant(QStringLiteral(""));
        QTest::newRow("text") << QVariant(QStringLiteral("销售 \"x\" 😀"));
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12"));
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("long long") << QVariant(qint64(123456789012345));
        QTest::newRow("whole double") << QVariant(10.0);
        QTest::newRow("double") << QVariant(-15.375);
        // Money travels as a custom type through QVariant::fromValue, so the inserter must accept
        // the same variant the runner does.
        QTest::newRow("money") << QVariant::fromValue(Money::fromDouble(0.3333));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 10), QTime(8, 5, 9)));
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
    }

    void valuesLandAsTheRunnerWritesThem() {
        QFETCH(QVariant, value);
        // Both tables are dropped and made anew for each data row, so each comparison sees only
        // the one row written in that run.
        for (const char* table : {"by_runner", "by_inserter"}) {
            DataQuery query(file);
            QVERIFY(
                query.run(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table), {}, 0));
            QVERIFY(query.run(QStringLiteral("CREATE TABLE ") + QLatin1String(table) +
                                  QStringLiteral(" (i INTEGER, r NUMERIC REAL(19,4), t TEXT)"),
                              {}, 0));
        }
        DataQuery runner(file);
        QVERIFY2(runner.run(QStringLiteral("INSERT INTO by_runner (i, r, t) VALUES (?, ?, ?)"),
                            {value, value, value}, 0),
                 qPrintable(runner.lastErrorText()));
        // The inserter is given the column names in the order its values follow: i, r, t.
        SqliteRowInserter inserter(file, QStringLiteral("by_inserter"),
                                   {QStringLiteral("i"), QStringLiteral("r"), QStringLiteral("t")});
        QVERIFY2(inserter.isReady(), qPrintable(inserter.lastErrorText()));
        QVERIFY2(inserter.insert({value, value, value}), qPrintable(inserter.lastErrorText()));
        // Equal lists mean every column holds the same storage class and the same quoted value.
        QCOMPARE(rowsOf(QStringLiteral("by_inserter")), rowsOf(QStringLiteral("by_runner")));
    }

    // Values bound one by one land as the runner writes their Qt forms.
    void boundValuesLandAsTheRunnerWritesThem() {
        // The typed bind calls take raw values: bindUtf8 gets the UTF-8 bytes and their length,
        // not a QString. For that reason the runner's row is built from the same bytes decoded
        // back. Each row binds all three columns before insertBound.
        DataQuery query(file);
        for (const char* table : {"bound_by_runner", "bound_by_inserter"})
            QVERIFY(query.run(QStringLiteral("CREATE TABLE ") + QLatin1String(table) +
                                  QStringLiteral(" (i INTEGER, r NUMERIC REAL(19,4), t TEXT)"),
                              {}, 0));
        const QByteArray text = QStringLiteral("销售 \"x\" 😀").toUtf8();
        // Three rows: a large negative whole number with a fraction and the text; a typed null
        // text beside 0.0 and an empty text; and 7 beside a typed null number and the numeric text
        // 12.
        const QList<QVariantList> rows{
            {qint64(-123456789012345), -15.375, QString::fromUtf8(text)},
            {QVariant(QMetaType(QMetaType::QString)), 0.0, QStringLiteral("")},
            {7, QVariant(QMetaType(QMetaType::Double)), QStringLiteral("12")}};
        DataQuery runner(file);
        for (const QVariantList& row : rows)
            QVERIFY2(
                runner.run(QStringLiteral("INSERT INTO bound_by_runner (i, r, t) VALUES (?, ?, "
                                          "?)"),
                           row, 0),
                qPrintable(runner.lastErrorText()));
        SqliteRowInserter inserter(file, QStringLiteral("bound_by_inserter"),
                                   {QStringLiteral("i"), QStringLiteral("r"), QStringLiteral("t")});
        // Columns are numbered from 1, as in SQLite's own bind calls. The && chain stops at the
        // first bind that fails, so a failing bind fails the check.
        QVERIFY(inserter.bindWhole(1, -123456789012345) && inserter.bindReal(2, -15.375) &&
                inserter.bindUtf8(3, text.constData(), int(text.size())) && inserter.insertBound());
        QVERIFY(inserter.bindNull(1) && inserter.bindReal(2, 0.0) && inserter.bindUtf8(3, "", 0) &&
                inserter.insertBound());
        QVERIFY(inserter.bindWhole(1, 7) && inserter.bindNull(2) && inserter.bindUtf8(3, "12", 2) &&
                inserter.insertBound());
        QCOMPARE(rowsOf(QStringLiteral("bound_by_inserter")),
                 rowsOf(QStringLiteral("bound_by_runner")));
    }

    // A refused row dooms the transaction: nothing written in it stays.
    void aRefusedRowDoomsTheTransaction() {
        // Column t is NOT NULL, so the second row, whose t is a typed null text, is refused by the
        // database itself.
        DataQuery query(file);
        QVERIFY(query.run(QStringLiteral("CREATE TABLE keyed (i INTEGER PRIMARY KEY, r REAL, t "
                                         "TEXT NOT NULL)"),
                          {}, 0));
        {
            TransactionGuard guard(file);
            QVERIFY(guard.begun());
            SqliteRowInserter inserter(
                file, QStringLiteral("keyed"),
                {QStringLiteral("i"), QStringLiteral("r"), QStringLiteral("t")});
            QVERIFY(inserter.insert({1, 1.5, QStringLiteral("a")}));
            // The error must name the NOT NULL constraint, which shows the refusal came from the
            // database and not from the inserter.
            QVERIFY(!inserter.insert({2, 2.5, QVariant(QMetaType(QMetaType::QString))}));
            QVERIFY2(inserter.lastErrorText().contains(QLatin1String("NOT NULL")),
                     qPrintable(inserter.lastErrorText()));
            // After the refusal the connection takes no more work, so even the valid third row and
            // the commit fail. Only when the guard leaves scope does the connection accept work
            // again, and row 1 has gone with the transaction.
            QVERIFY(!file.acceptsWork());
            QVERIFY(!inserter.insert({3, 3.5, QStringLiteral("c")}));
            QVERIFY(!guard.commit());
        }
        QVERIFY(file.acceptsWork());
        QCOMPARE(rowsOf(QStringLiteral("keyed")), QStringList());
        // A table that is not there is said at once.
        SqliteRowInserter missing(file, QStringLiteral("absent"), {QStringLiteral("i")});
        // The table is checked when the inserter is built, so isReady is false before any insert,
        // and the error names the table.
        QVERIFY(!missing.isReady());
        QVERIFY2(missing.lastErrorText().contains(QLatin1String("absent")),
                 qPrintable(missing.lastErrorText()));
    }
};

SALES_TEST_MAIN(TestSqliteRowInserter)
#include "tst_sqliterowinserter.moc"
