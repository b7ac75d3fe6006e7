/*
 * Data-driven Qt tests that fix how DisplayFormat turns money amounts and plain quantities into
 * text under a mask, how CellFormatter picks a mask by number kind, and how many decimal places a
 * mask implies. Each *_data slot builds a table of rows, and the slot of the same name without the
 * suffix fetches one row at a time and compares the result with the expected column. Two mask
 * forms appear: a section form with an optional negative part after the semicolon, and a pattern
 * form built from '#' and '0'.
 */
#include "core/platform/DisplayFormats.h"
#include "support/TestMain.h"

class TestDisplayFormats : public QObject {
    Q_OBJECT

private slots:
    void money_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("shown");
        // In a section mask the part before ';' formats values that are not negative and the part
        // after it formats negatives. A leading comma asks for thousands grouping, and the zeros
        // after the point set the number of decimal places.
        const QString yuan2 = QStringLiteral("￥,0.00;-￥,0.00");
        const QString yuan0 = QStringLiteral("￥,0;-￥,0");
        QTest::newRow("two decimals") << yuan2 << "1234.5"
                                      << "￥1,234.50";
        QTest::newRow("negative section") << yuan2 << "-3"
                                          << "-￥3.00";
        QTest::newRow("zero") << yuan2 << "0"
                              << "￥0.00";
        QTest::newRow("millions") << yuan2 << "1234567.891"
                                  << "￥1,234,567.89";
        // Rounding is half away from zero at the mask's last place, so 0.005 becomes 0.01 and
        // -0.005 becomes -0.01.
        QTest::newRow("half rounds away") << yuan2 << "0.005"
                                          << "￥0.01";
        QTest::newRow("negative half rounds away") << yuan2 << "-0.005"
                                                   << "-￥0.01";
        // A negative that rounds to zero, such as -0.0049 to 0.00, is shown through the first
        // section and gets no minus sign.
        QTest::newRow("negative to zero shows zero") << yuan2 << "-0.0049"
                                                     << "￥0.00";
        // With no decimals the carry runs through the grouping: 999.5 rounds to 1000 and so gains
        // a separator.
        QTest::newRow("no decimals carries") << yuan0 << "999.5"
                                             << "￥1,000";
        QTest::newRow("no decimals below half") << yuan0 << "999.4999"
                                                << "￥999";
        QTest::newRow("six decimals pad") << QStringLiteral("￥,0.000000;-￥,0.000000") << "1.2345"
                                          << "￥1.234500";
        QTest::newRow("no grouping") << QStringLiteral("￥0.00;-￥0.00") << "1234.5"
                                     << "￥1234.50";
        // A pattern mask has no negative section, so a minus sign is put in front: -5 gives -5.00.
        QTest::newRow("pattern mask") << QStringLiteral("#,##0.00") << "1234.567"
                                      << "1,234.57";
        QTest::newRow("pattern mask negative") << QStringLiteral("#,##0.00") << "-5"
                                               << "-5.00";
        QTest::newRow("pattern mask zero") << QStringLiteral("#,##0.00") << "0"
                                           << "0.00";
        // '##' after the point drops trailing zeros, so 1.5 keeps one place and 2 shows no point
        // at all.
        QTest::newRow("optional decimals") << QStringLiteral("#,##0.##") << "1.5"
                                           << "1.5";
        QTest::newRow("optional decimals whole") << QStringLiteral("#,##0.##") << "2"
                                                 << "2";
        // Money counts ten-thousandths in 64-bit units, as fromUnits(12345000) shown as 1,234.50
        // below confirms. This row is the largest such value, and its .5807 rounds to .58.
        QTest::newRow("largest") << yuan2 << "922337203685477.5807"
                                 << "￥922,337,203,685,477.58";
        QTest::newRow("smallest") << yuan2 << "-922337203685477.5808"
                                  << "-￥922,337,203,685,477.58";
        // With no mask the amount is written plainly and its trailing zeros are dropped, so
        // -12.5000 becomes -12.5.
        QTest::newRow("empty mask") << QString() << "-12.5000"
                                    << "-12.5";
        // Text after the digits is copied as a suffix and does not scale the value: 12.25 shows as
        // 12.3%.
        QTest::newRow("suffix") << QStringLiteral("0.0%") << "12.25"
                                << "12.3%";
        QTest::newRow("quoted literal") << QStringLiteral("\"RMB\" ,0.00") << "1000"
                                        << "RMB 1,000.00";
    }
    void money() {
        QFETCH(QString, mask);
        QFETCH(QString, amount);
        QFETCH(QString, shown);
        // The smallest value is built from its units with fromUnits, and every other row goes
        // through parse. QVERIFY fails the row if parse gives no value.
        const std::optional<Money> value =
            amount == QLatin1String("-922337203685477.5808")
                ? Money::fromUnits(std::numeric_limits<std::int64_t>::min())
                : Money::parse(amount);
        QVERIFY(value);
        QCOMPARE(DisplayFormat::format(mask, *value), shown);
    }

    void quantity_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("shown");
        // Quantities are doubles. The rows expect 1.005 and 2.675, which binary cannot hold
        // exactly, to round up as their decimal text does.
        const QString qty0 = QStringLiteral(",0;-,0");
        const QString qty2 = QStringLiteral(",0.00;-,0.00");
        QTest::newRow("whole") << qty0 << 1234.0 << "1,234";
        QTest::newRow("half up") << qty0 << 2.5 << "3";
        QTest::newRow("negative half") << qty0 << -1234.5 << "-1,235";
        QTest::newRow("binary 1.005") << qty2 << 1.005 << "1.01";
        QTest::newRow("binary 2.675") << qty2 << 2.675 << "2.68";
        // -0.001 rounds to zero and, as with money, is shown without a sign.
        QTest::newRow("tiny negative") << qty2 << -0.001 << "0.00";
        QTest::newRow("small") << QStringLiteral(",0.000000;-,0.000000") << 0.0000015 << "0.000002";
        QTest::newRow("large") << qty0 << 1.0e15 << "1,000,000,000,000,000";
        // An empty mask gives the short plain form 0.1, not the long binary expansion.
        QTest::newRow("plain") << QString() << 0.1 << "0.1";
        QTest::newRow("infinite") << qty0 << std::numeric_limits<double>::infinity() << "";
    }
    void quantity() {
        QFETCH(QString, mask);
        QFETCH(double, quantity);
        QFETCH(QString, shown);
        QCOMPARE(DisplayFormat::format(mask, quantity), shown);
    }

    void valuesOfEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // NumberKind values go through the table as int and are cast back in the test slot.
        const int price = int(NumberKind::Price), quantity = int(NumberKind::Quantity),
                  money = int(NumberKind::Money);
        QTest::newRow("money value")
            << money << QVariant::fromValue(Money::fromUnits(12345000)) << "￥1,234.50";
        // Text that reads as a number is formatted as money too.
        QTest::newRow("money text") << money << QVariant(QStringLiteral("-3.0000")) << "-￥3.00";
        // Price uses the one-decimal PriceFormat, so 0.125 shows as 0.1.
        QTest::newRow("price number") << price << QVariant(0.125) << "￥0.1";
        QTest::newRow("quantity") << quantity << QVariant(1234.5) << "1,235";
        // A null variant gives empty text, and text that is not a number is passed through
        // unchanged.
        QTest::newRow("null") << money << QVariant() << "";
        QTest::newRow("not a number") << money << QVariant(QStringLiteral("合计")) << "合计";
    }
    void valuesOfEachKind() {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        // CellFormatter's output follows these shared mask settings, so each row sets all three
        // before formatting.
        MoneyFormat = QStringLiteral("￥,0.00;-￥,0.00");
        PriceFormat = QStringLiteral("￥,0.0;-￥,0.0");
        QtyFormat = QStringLiteral(",0;-,0");
        QCOMPARE(CellFormatter(NumberKind(kind))(value), shown);
    }

    void decimalsOfMask_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<int>("places");
        QTest::newRow("none") << QStringLiteral("￥,0;-￥,0") << 0;
        QTest::newRow("two") << QStringLiteral("￥,0.00;-￥,0.00") << 2;
        QTest::newRow("six") << QStringLiteral(",0.000000;-,0.000000") << 6;
        // Optional '#' decimals count as places just as '0' decimals do.
        QTest::newRow("optional") << QStringLiteral("#,##0.##") << 2;
        QTest::newRow("empty") << QString() << 0;
    }
    void decimalsOfMask() {
        QFETCH(QString, mask);
        QFETCH(int, places);
        QCOMPARE(DisplayFormat::decimals(mask), places);
    }
};

SALES_TEST_MAIN(TestDisplayFormats)
#include "tst_displayformats.moc"
