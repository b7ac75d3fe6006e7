/*
 * Tests Money, a fixed-point amount held as a whole number of units of 1/10000. The cases cover
 * parsing text, formatting to a chosen number of decimals, converting from double and QVariant,
 * and arithmetic. Rounding is to nearest with halves going away from zero. Invalid or out-of-range
 * text makes parse return an empty optional, while arithmetic or conversion beyond the qint64
 * range throws MoneyOverflow.
 */
#include "core/Money.h"
#include "support/TestMain.h"

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("valid");
        // One unit is 0.0001, so text is scaled by 10000: "12345678.9999" becomes 123456789999.
        QTest::newRow("tiny") << "0.0001" << qint64(1) << true;
        QTest::newRow("negative tiny") << "-0.0001" << qint64(-1) << true;
        QTest::newRow("large") << "12345678.9999" << qint64(123456789999) << true;
        QTest::newRow("large negative") << "-99999999999.9999" << qint64(-999999999999999) << true;
        // Surrounding spaces and thousands separators are accepted: " 1,234.5 " gives 1234.5 ×
        // 10000 = 12345000.
        QTest::newRow("thousands") << " 1,234.5 " << qint64(12345000) << true;
        // A fifth decimal is rounded away. 0.00005 is half a unit and becomes 1, -0.00005 becomes
        // -1, and 0.00004 drops to 0.
        QTest::newRow("round half up") << "0.00005" << qint64(1) << true;
        QTest::newRow("round half away from zero") << "-0.00005" << qint64(-1) << true;
        QTest::newRow("below half") << "0.00004" << qint64(0) << true;
        QTest::newRow("plus sign") << "+3" << qint64(30000) << true;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("sign only") << "-" << qint64(0) << false;
        QTest::newRow("letters") << "12a" << qint64(0) << false;
        QTest::newRow("two points") << "1.2.3" << qint64(0) << false;
        // The value is too large for qint64 once scaled, so parse reports invalid instead of
        // throwing.
        QTest::newRow("overflow") << "99999999999999999999" << qint64(0) << false;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QFETCH(bool, valid);
        const auto parsed = Money::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(parsed->units(), units);
    }

    void formatting() {
        QCOMPARE(Money::fromUnits(1).toString(), QStringLiteral("0.0001"));
        QCOMPARE(Money::fromUnits(-1).toString(), QStringLiteral("-0.0001"));
        QCOMPARE(Money::fromUnits(-999999999999999).toString(), QStringLiteral("-99999999999.9999"));
        // At 2 decimals, 1.2345 rounds to 1.23 and 1.2355 to 1.24; the negative value keeps its
        // sign and rounds the same way.
        QCOMPARE(Money::fromUnits(12345).toString(2), QStringLiteral("1.23"));
        QCOMPARE(Money::fromUnits(12355).toString(2), QStringLiteral("1.24"));
        QCOMPARE(Money::fromUnits(-12355).toString(2), QStringLiteral("-1.24"));
        // At no decimals, -0.4999 rounds to zero and is printed without a minus sign.
        QCOMPARE(Money::fromUnits(-4999).toString(0), QStringLiteral("0"));
        QCOMPARE(Money::fromInt(7).toString(0), QStringLiteral("7"));
    }

    void fromDoubleRoundsToNearest() {
        // In binary, 0.1 + 0.2 is 0.30000000000000004; rounding to the nearest unit still gives
        // exactly 3000.
        QCOMPARE(Money::fromDouble(0.1 + 0.2).units(), qint64(3000));
        QCOMPARE(Money::fromDouble(1.00005).units(), qint64(10001));
        QCOMPARE(Money::fromDouble(-2.5).units(), qint64(-25000));
        // NaN, and values beyond qint64 once scaled, are refused with an exception.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromDouble(1e300));
    }

    void arithmeticRefusesOverflow() {
        const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max + Money::fromUnits(1));
        // The smallest qint64 has no positive counterpart, so negating it throws.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, -Money::fromUnits(std::numeric_limits<qint64>::min()));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max.times(Money::fromInt(2)));
        QCOMPARE((Money::fromInt(5) - Money::fromUnits(1)).units(), qint64(49999));
    }

    void products() {
        // price 3.3333 x quantity 3 = 9.9999; x 0.5 rebate rounds half away from zero
        QCOMPARE(Money::parse("3.3333")->times(3.0).units(), qint64(99999));
        // 0.0003 × 0.5 is 1.5 units, which rounds away from zero to 2 (and to -2 for the
        // negative).
        QCOMPARE(Money::parse("0.0003")->times(0.5).units(), qint64(2));
        QCOMPARE(Money::parse("-0.0003")->times(0.5).units(), qint64(-2));
        // 10 / 3 = 3.33333… is kept to four decimals, giving 33333 units. Dividing by zero gives
        // an empty optional rather than an exception.
        QCOMPARE(Money::parse("10")->dividedBy(3.0)->units(), qint64(33333));
        QVERIFY(!Money::parse("10")->dividedBy(0.0).has_value());
    }

    void fromVariant() {
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("12.3400")))->units(), qint64(123400));
        // A double just below 1 rounds to exactly 1.0000. Strings in exponent form are read as
        // well, and an invalid QVariant gives no value.
        QCOMPARE(Money::fromVariant(QVariant(0.9999999999999062))->units(), qint64(10000));
        QCOMPARE(Money::fromVariant(QVariant(qint64(3)))->units(), qint64(30000));
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("1.5E2")))->units(), qint64(1500000));
        QVERIFY(!Money::fromVariant(QVariant()).has_value());
    }
};

SALES_TEST_MAIN(TestMoney)
#include "tst_money.moc"
