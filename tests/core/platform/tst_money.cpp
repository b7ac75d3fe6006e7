/*
 * Tests Money, a signed count of ten-thousandths held in a qint64, so 0.0001 is one unit. It
 * covers parsing and printing decimal text, conversion to and from double, checked arithmetic, and
 * products and quotients with double factors. It also covers reading from a QVariant. Every
 * rounding case expects half away from zero, so -0.00005 becomes -1 unit just as 0.00005 becomes
 * 1. Each data function feeds its matching slot row by row through QFETCH. Overflow must throw
 * MoneyOverflow, while parse, a zero or NaN divisor and an empty QVariant give an empty optional
 * instead.
 */
#include "core/platform/Money.h"
#include "support/TestMain.h"

#include <bit>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // Units are the amount times 10000, so "12345678.9999" gives 123456789999. Outer spaces and a
    // comma separator are accepted: " 1,234.5 " reads as 1234.5, 12345000 units. Empty text, a
    // bare sign, letters, two points or a count beyond qint64 give no value.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("valid");
        QTest::newRow("tiny") << "0.0001" << qint64(1) << true;
        QTest::newRow("negative tiny") << "-0.0001" << qint64(-1) << true;
        QTest::newRow("large") << "12345678.9999" << qint64(123456789999) << true;
        QTest::newRow("large negative") << "-99999999999.9999" << qint64(-999999999999999) << true;
        QTest::newRow("thousands") << " 1,234.5 " << qint64(12345000) << true;
        QTest::newRow("round half up") << "0.00005" << qint64(1) << true;
        QTest::newRow("round half away from zero") << "-0.00005" << qint64(-1) << true;
        QTest::newRow("below half") << "0.00004" << qint64(0) << true;
        QTest::newRow("plus sign") << "+3" << qint64(30000) << true;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("sign only") << "-" << qint64(0) << false;
        QTest::newRow("letters") << "12a" << qint64(0) << false;
        QTest::newRow("two points") << "1.2.3" << qint64(0) << false;
        QTest::newRow("overflow") << "99999999999999999999" << qint64(0) << false;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QFETCH(bool, valid);
        const auto parsed = Money::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        // Units are read only for valid rows, since a failed parse has no value to dereference.
        if (valid)
            QCOMPARE(parsed->units(), units);
    }

    // Without an argument toString prints four places. With one, it rounds to that many places
    // half away from zero, so 12355 units (1.2355) print as 1.24 and -12355 as -1.24. A value that
    // rounds to zero loses its sign: -4999 units at zero places print as "0".
    void formatting() {
        QCOMPARE(Money::fromUnits(1).toString(), QStringLiteral("0.0001"));
        QCOMPARE(Money::fromUnits(-1).toString(), QStringLiteral("-0.0001"));
        QCOMPARE(Money::fromUnits(-999999999999999).toString(),
                 QStringLiteral("-99999999999.9999"));
        QCOMPARE(Money::fromUnits(12345).toString(2), QStringLiteral("1.23"));
        QCOMPARE(Money::fromUnits(12355).toString(2), QStringLiteral("1.24"));
        QCOMPARE(Money::fromUnits(-12355).toString(2), QStringLiteral("-1.24"));
        QCOMPARE(Money::fromUnits(-4999).toString(0), QStringLiteral("0"));
        QCOMPARE(Money::fromInt(7).toString(0), QStringLiteral("7"));
    }

    // fromDouble rounds by the decimal the double was written as, not by its binary value. 0.00015
    // is stored slightly below its decimal yet gives 2 units. 0.1 + 0.2 carries noise and still
    // gives 3000, and 0.12344951 is 1234.4951 units, so it drops to 1234.
    void fromDoubleRoundsToNearest_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("units");
        QTest::newRow("binary noise") << 0.1 + 0.2 << qint64(3000);
        QTest::newRow("half written in decimal") << 1.00005 << qint64(10001);
        QTest::newRow("half below its decimal") << 0.00015 << qint64(2);
        QTest::newRow("negative half") << -0.00015 << qint64(-2);
        QTest::newRow("half from arithmetic") << 3 * 0.00005 << qint64(2);
        QTest::newRow("just below a half") << 0.12344951 << qint64(1234);
        QTest::newRow("negative just below a half") << -0.12344951 << qint64(-1234);
        QTest::newRow("just above a half") << 0.12345001 << qint64(1235);
        QTest::newRow("negative whole") << -2.5 << qint64(-25000);
        QTest::newRow("large") << 99999999999.9999 << qint64(999999999999999);
        QTest::newRow("large negative") << -99999999999.9999 << qint64(-999999999999999);
        // 1e-20 is far below half a unit, so the result is zero rather than a failure.
        QTest::newRow("tiny") << 1e-20 << qint64(0);
        // Past 2^53 units the 15th significant digit decides, not binary noise.
        QTest::newRow("stored 99999999999999.9") << 99999999999999.9 << qint64(999999999999999000);
        QTest::newRow("stored 574890558051.93") << 574890558051.93 << qint64(5748905580519300);
        QTest::newRow("largest stored") << 922337203685477.0 << qint64(9223372036854770000);
        // Adding and taking away 0.1 disturbs the last bits, yet the amount must still read as
        // 574890558051.93.
        QTest::newRow("sum with noise") << 574890558051.93 + 0.1 - 0.1 << qint64(5748905580519300);
        // Below 2^39 a double keeps a sixteenth digit at the fourth place.
        QTest::newRow("stored 123456789012.3456") << 123456789012.3456 << qint64(1234567890123456);
        QTest::newRow("stored 549755813887.9999") << 549755813887.9999 << qint64(5497558138879999);
    }

    // The double bound for a stored amount is the one nearest the decimal, so
    // every figure of up to 15 significant digits reads back as it was.
    void toDoubleRoundsOnce_data() {
        QTest::addColumn<QString>("amount");
        for (const char* value :
             {"63065192531100", "99999999999999.9", "574890558051.93", "922337203685477",
              "-922337203685477", "12345678901.2345", "0.0001", "-0.3", "0"})
            QTest::newRow(value) << QString::fromLatin1(value);
    }
    void toDoubleRoundsOnce() {
        QFETCH(QString, amount);
        const Money money = *Money::parse(amount);
        // Bit for bit: QCOMPARE of doubles allows a difference in the last
        // places, where dividing the count by the scale goes wrong.
        QCOMPARE(std::bit_cast<quint64>(money.toDouble()),
                 std::bit_cast<quint64>(amount.toDouble()));
        QCOMPARE(Money::fromDouble(money.toDouble()), money);
        QVERIFY(money.fitsStored());
    }

    // significantDigits counts the digits of the units without trailing zeros: 100.5 is 1005000
    // units, hence 4. Zero has none, and qint64's minimum still counts all 19 digits. Both
    // 16-digit amounts below must fail fitsStored.
    void significantDigits() {
        QCOMPARE(Money().significantDigits(), 0);
        QCOMPARE(Money::parse("100.5")->significantDigits(), 4);
        QCOMPARE(Money::parse("-0.0001")->significantDigits(), 1);
        QCOMPARE(Money::parse("922337203685477")->significantDigits(), 15);
        QVERIFY(!Money::parse("922337203685477.5")->fitsStored());
        QVERIFY(!Money::parse("123456789012.3456")->fitsStored());
        QCOMPARE(Money::fromUnits(std::numeric_limits<qint64>::min()).significantDigits(), 19);
    }
    void fromDoubleRoundsToNearest() {
        QFETCH(double, value);
        QFETCH(qint64, units);
        QCOMPARE(Money::fromDouble(value).units(), units);
    }

    // 1e16 would be 1e20 units, past qint64's maximum of about 9.22e18, so it throws just as NaN
    // and infinity do.
    void fromDoubleRefusesWhatItCannotHold() {
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow,
                                 Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow,
                                 Money::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromDouble(1e300));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromDouble(1e16));
    }

    // Each operation checks the qint64 range. Adding one unit to the maximum, negating the minimum
    // (which has no positive counterpart) and doubling the maximum all throw. 5 minus one unit is
    // 4.9999, 49999 units.
    void arithmeticRefusesOverflow() {
        const Money max = Money::fromUnits(std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max + Money::fromUnits(1));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow,
                                 -Money::fromUnits(std::numeric_limits<qint64>::min()));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, max.times(Money::fromInt(2)));
        QCOMPARE((Money::fromInt(5) - Money::fromUnits(1)).units(), qint64(49999));
    }

    // times multiplies by a double and rounds once to a unit, half away from zero whatever the
    // signs. 0.0003 x 0.5 is 1.5 units, so it gives 2, with the sign of the product. 123.45 x 1.17
    // = 144.4365 gives 1444365. 0.001 x 0.15 is exactly half a unit in decimal and rounds to 2,
    // though 0.15 is inexact in binary.
    void products_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("factor");
        QTest::addColumn<qint64>("units");
        // price 3.3333 x quantity 3 = 9.9999; x 0.5 rebate rounds half away from zero
        QTest::newRow("whole quantity") << "3.3333" << 3.0 << qint64(99999);
        QTest::newRow("half up") << "0.0003" << 0.5 << qint64(2);
        QTest::newRow("half away from zero") << "-0.0003" << 0.5 << qint64(-2);
        QTest::newRow("negative factor") << "0.0003" << -0.5 << qint64(-2);
        QTest::newRow("both negative") << "-0.0003" << -0.5 << qint64(2);
        // A quantity keeps all its decimals: 2 x 1.23456 = 2.46912, not 2 x 1.2346
        QTest::newRow("six-decimal quantity") << "2" << 1.23456 << qint64(24691);
        QTest::newRow("negative six-decimal quantity") << "2" << -1.23456 << qint64(-24691);
        QTest::newRow("tiny quantity") << "1000" << 0.00004 << qint64(400);
        QTest::newRow("tax rate") << "123.45" << 1.17 << qint64(1444365);
        QTest::newRow("decimal half") << "0.001" << 0.15 << qint64(2);
    }
    void products() {
        QFETCH(QString, amount);
        QFETCH(double, factor);
        QFETCH(qint64, units);
        QCOMPARE(Money::parse(amount)->times(factor).units(), units);
    }

    // dividedBy rounds the quotient to a unit, half away from zero. 10 / 3 gives 33333, and 1 /
    // 0.33333 = 3.00003 gives 30000. -0.0001 / 2 is -0.5 units and gives -1. A divisor of 1e300
    // gives 0, not a failure.
    void quotients_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("divisor");
        QTest::addColumn<qint64>("units");
        QTest::newRow("thirds") << "10" << 3.0 << qint64(33333);
        QTest::newRow("negative thirds") << "-10" << 3.0 << qint64(-33333);
        QTest::newRow("negative divisor") << "10" << -3.0 << qint64(-33333);
        QTest::newRow("half away from zero") << "-0.0001" << 2.0 << qint64(-1);
        // Cost price of 1 over a quantity of 0.00004 is 25000, not a division by nothing
        QTest::newRow("tiny divisor") << "1" << 0.00004 << qint64(250000000);
        QTest::newRow("five-decimal divisor") << "1" << 0.33333 << qint64(30000);
        QTest::newRow("huge divisor") << "10" << 1e300 << qint64(0);
    }
    void quotients() {
        QFETCH(QString, amount);
        QFETCH(double, divisor);
        QFETCH(qint64, units);
        // Every row here expects a value, so the optional is checked before its units are read.
        const auto quotient = Money::parse(amount)->dividedBy(divisor);
        QVERIFY(quotient.has_value());
        QCOMPARE(quotient->units(), units);
    }

    // A zero or NaN divisor yields no value rather than throwing. An out-of-range result throws:
    // 1000000 x 1e15 and 1000000 / 1e-15 are both 1e21. A NaN factor also throws.
    void productsAndQuotientsRefuseWhatTheyCannotDo() {
        QVERIFY(!Money::parse("10")->dividedBy(0.0).has_value());
        QVERIFY(
            !Money::parse("10")->dividedBy(std::numeric_limits<double>::quiet_NaN()).has_value());
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromInt(1000000).times(1e15));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromInt(1000000).dividedBy(1e-15));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow,
                                 Money::fromInt(1).times(std::numeric_limits<double>::quiet_NaN()));
    }

    // A string is read as a decimal and may carry an exponent, so "1.5E2" is 150. A double rounds
    // to the nearest unit, so 0.9999999999999062 becomes 1.0000. An integer counts whole amounts,
    // and an empty QVariant gives no value.
    void fromVariant() {
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("12.3400")))->units(), qint64(123400));
        QCOMPARE(Money::fromVariant(QVariant(0.9999999999999062))->units(), qint64(10000));
        QCOMPARE(Money::fromVariant(QVariant(qint64(3)))->units(), qint64(30000));
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("1.5E2")))->units(), qint64(1500000));
        QVERIFY(!Money::fromVariant(QVariant()).has_value());
    }
};

SALES_TEST_MAIN(TestMoney)
#include "tst_money.moc"
