/*
 * Checks that ExcelSheetReader turns an .xls workbook into rows of text. Cell values become
 * strings, reading starts at the requested row, short rows are padded to the sheet's width, only
 * the first sheet is read, and a file that is not a workbook fails with an error text. Workbooks
 * are written into a temporary directory with WriteXlsFixture, and the shipped templates are
 * copied out of resources before reading.
 */
#include "masterdata/ExcelSheetReader.h"
#include "support/TestMain.h"
#include "support/XlsFixture.h"

class TestExcelSheetReader : public QObject {
    Q_OBJECT

private slots:
    void readsCellsAsTexts_data() {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("text");
        // Whole doubles read without a decimal part, and 0.1 must come back as typed rather than
        // as a longer binary expansion.
        QTest::newRow("whole number") << QVariant(1001.0) << QStringLiteral("1001");
        QTest::newRow("negative whole number") << QVariant(-1) << QStringLiteral("-1");
        QTest::newRow("fraction") << QVariant(12.5) << QStringLiteral("12.5");
        QTest::newRow("tenth a double cannot hold") << QVariant(0.1) << QStringLiteral("0.1");
        // Text stays text, so its leading zeros are kept.
        QTest::newRow("number typed as text")
            << QVariant(QStringLiteral("0012")) << QStringLiteral("0012");
        QTest::newRow("Chinese") << QVariant(QStringLiteral("北京市海淀区"))
                                 << QStringLiteral("北京市海淀区");
        QTest::newRow("quotes, dashes and percent")
            << QVariant(QStringLiteral("O'Neil \"x\" -- 100%"))
            << QStringLiteral("O'Neil \"x\" -- 100%");
        // An empty cell reads as an empty string.
        QTest::newRow("empty cell") << QVariant() << QString();
    }
    void readsCellsAsTexts() {
        QFETCH(QVariant, cell);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cells.xls"));
        QString error;
        QVERIFY2(WriteXlsFixture(
                     path,
                     {{QStringLiteral("head"), QStringLiteral("x")}, {cell, QStringLiteral("end")}},
                     &error),
                 qPrintable(error));
        // Reading from row 1 skips the header row, so exactly the cell's row remains.
        const auto rows = ExcelSheetReader::readFirstSheet(path, 1, &error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->at(0), (QStringList{text, QStringLiteral("end")}));
    }

    void readsTheFirstSheetFromTheRowAsked() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("two.xls"));
        // Two sheets: the first has rows of three, one and two cells, and the second must never be
        // read.
        QVERIFY(WriteXlsFixture(
            path, QList<QList<QVariantList>>{
                      {{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("C1")},
                       {QStringLiteral("A2")},
                       {QVariant(), QStringLiteral("B3")}},
                      {{QStringLiteral("other sheet")}}}));
        const auto all = ExcelSheetReader::readFirstSheet(path);
        QVERIFY(all);
        QCOMPARE(all->size(), 3);
        QCOMPARE(all->at(0), (QStringList{"A1", "B1", "C1"}));
        // The short row is padded with empty strings to three columns.
        QCOMPARE(all->at(1), (QStringList{"A2", "", ""}));
        // Starting at row 1 leaves two rows, and the last keeps its empty first cell.
        const auto fromSecond = ExcelSheetReader::readFirstSheet(path, 1);
        QVERIFY(fromSecond);
        QCOMPARE(fromSecond->size(), 2);
        QCOMPARE(fromSecond->at(1), (QStringList{"", "B3", ""}));
    }

    void refusesWhatIsNoWorkbook() {
        QTemporaryDir dir;
        QString error;
        // A missing path fails and sets error.
        QVERIFY(!ExcelSheetReader::readFirstSheet(dir.filePath(QStringLiteral("missing.xls")), 0,
                                                  &error));
        QVERIFY(!error.isEmpty());
        const QString text = dir.filePath(QStringLiteral("text.xls"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ClientNo,ClientName\n1,a\n");
        file.close();
        error.clear();
        // A comma-separated text file named .xls also fails and sets error.
        QVERIFY(!ExcelSheetReader::readFirstSheet(text, 0, &error));
        QVERIFY(!error.isEmpty());
    }

    void shippedTemplatesCarryTheirColumns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("clients") << QStringLiteral("客户资料模板.xls")
                                 << QStringList{"客户编号", "客户名称", "企业代表", "职务",
                                                "电话",     "传真",     "商务地址", "送货地址",
                                                "信誉等级", "信誉额度", "折扣",     "开户行",
                                                "帐号",     "税号",     "备注"};
        QTest::newRow("products") << QStringLiteral("商品资料模板.xls")
                                  << QStringList{"商品名称", "商品编号", "规格",
                                                 "单位",     "销售价",   "备注"};
    }
    void shippedTemplatesCarryTheirColumns() {
        QFETCH(QString, name);
        QFETCH(QStringList, captions);
        QTemporaryDir dir;
        const QString copy = dir.filePath(name);
        // The template is copied out of resources to a real file path before reading, and it must
        // hold exactly its header row.
        QVERIFY(QFile::copy(QStringLiteral(":/resources/DB/") + name, copy));
        QString error;
        const auto rows = ExcelSheetReader::readFirstSheet(copy, 0, &error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->size(), 1);
        QCOMPARE(rows->at(0), captions);
    }
};

SALES_TEST_MAIN(TestExcelSheetReader)
#include "tst_excelsheetreader.moc"
