// The exact decimal of wage statements at its edges: literals read to 16
// places, sums and products exact, quotients and rounding half away from
// zero, 19-digit figures, and every result past 22 whole digits refused
// rather than wrapped.

#include "staff/WageDecimal.h"
#include "support/TestMain.h"

using WageFormula::Decimal;

namespace WageDecimalTest {

// Maps an empty optional to "none" and any value to its own toString text, so every row states a
// missing result in the same string column as a present one.
QString text(const std::optional<Decimal>& value) {
    return value ? value->toString() : QStringLiteral("none");
}

} // namespace WageDecimalTest

using namespace WageDecimalTest;

class TestWageDecimal : public QObject {
    Q_OBJECT

private slots:
    // `op` on `a` (and `b`): the result as text, "none" when there is none.
    void edges_data() {
        // For parse and money rows the b column is left empty and never read; for round rows it
        // holds the number of places, read with toInt.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        const auto row = [](const char* name, const char* op, const char* a, const char* b,
                            const char* result) {
            QTest::newRow(name) << QString::fromUtf8(op) << QString::fromUtf8(a)
                                << QString::fromUtf8(b) << QString::fromUtf8(result);
        };
        row("a plain fraction", "parse", "0.1", "", "0.1");
        row("an exponent", "parse", "1e3", "", "1000");
        row("no leading digit", "parse", ".5", "", "0.5");
        row("no places after the point", "parse", "5.", "", "5");
        row("minus zero", "parse", "-0", "", "0");
        // The literal has 17 places but 16 are kept: the 17th digit is 5, so the value rounds away
        // from zero to 1.0000000000000001, and the negative row mirrors it.
        row("the 17th place rounds up, half away", "parse", "1.00000000000000005", "",
            "1.0000000000000001");
        row("negative half away", "parse", "-1.00000000000000005", "", "-1.0000000000000001");
        // A 17th digit of 4 is dropped, and the result prints with no trailing zeros or point, as
        // plain "1".
        row("below a half", "parse", "1.00000000000000004", "", "1");
        // Twenty-two whole digits are the most a value may hold: 22 nines parse, while ten to the
        // 22nd, with 23 digits, gives no value at all.
        row("22 whole digits", "parse", "9999999999999999999999", "", "9999999999999999999999");
        row("23 whole digits", "parse", "10000000000000000000000", "", "none");
        // A value below the 16th place is not refused; it rounds to zero.
        row("too small to keep", "parse", "1e-20", "", "0");
        // An exponent is held to the same 22-digit limit as written digits, so 1e22 is refused
        // like the 23-digit literal.
        row("a large exponent", "parse", "1e22", "", "none");
        row("no number", "parse", "abc", "", "none");
        row("two points", "parse", "1.2.3", "", "none");

        row("0.1 + 0.2", "+", "0.1", "0.2", "0.3");
        // The largest value plus one unit of the 16th place passes the limit, so the sum is
        // refused rather than wrapped.
        row("a sum past the range", "+", "9999999999999999999999.9999999999999999",
            "0.0000000000000001", "none");
        row("a difference past the range", "-", "-9999999999999999999999", "1", "none");

        row("150 times 0.07", "*", "150", "0.07", "10.5");
        row("a tenth squared", "*", "0.1", "0.1", "0.01");
        // A 19-digit operand times ten gives 20 digits and stays exact; times 1000 gives 22, the
        // most kept, and times 10000 would need 23 and is refused.
        row("19 digits times ten", "*", "1234567890123456789", "10", "12345678901234567890");
        row("19 digits to 22", "*", "9999999999999999999", "1000", "9999999999999999999000");
        row("19 digits past 22", "*", "9999999999999999999", "10000", "none");
        // The exact product 0.00000000000000005 has a 5 in the 17th place and rounds away from
        // zero to one unit; the 0.4 row gives 4 in that place and falls to 0.
        row("a product's 17th place, half away", "*", "0.0000000000000001", "0.5",
            "0.0000000000000001");
        row("negative, half away", "*", "-0.0000000000000001", "0.5", "-0.0000000000000001");
        row("below a half", "*", "0.0000000000000001", "0.4", "0");

        row("a third, 16 places", "/", "1", "3", "0.3333333333333333");
        row("two thirds round up", "/", "2", "3", "0.6666666666666667");
        row("negative two thirds", "/", "-2", "3", "-0.6666666666666667");
        row("by zero", "/", "1", "0", "none");
        // Ten over one unit of the 16th place is ten to the 17th, 18 digits, so it fits; a million
        // over the same unit is ten to the 22nd, 23 digits, and is refused.
        row("by the smallest", "/", "10", "0.0000000000000001", "100000000000000000");
        row("a quotient past the range", "/", "1000000", "0.0000000000000001", "none");
        // The exact quotient continues .7142857142857142857...; 16 places are kept and the
        // following 8 rounds the last place up to 3.
        row("19 digits by 7", "/", "1234567890123456789", "7",
            "176366841446208112.7142857142857143");

        row("a fraction's remainder", "%", "7.5", "2", "1.5");
        // The remainder takes the dividend's sign: -7 by 2 leaves -1, and 7 by -2 leaves 1.
        row("the dividend's sign", "%", "-7", "2", "-1");
        row("not the divisor's", "%", "7", "-2", "1");
        row("a remainder by zero", "%", "7", "0", "none");

        // Negative places round to the left of the point: -1 rounds to tens, so 154 gives 150 and
        // 155, a half, goes away from zero to 160.
        row("to tens", "round", "154", "-1", "150");
        row("to tens, half away", "round", "155", "-1", "160");
        row("negative to tens", "round", "-155", "-1", "-160");
        row("four places, half away", "round", "2.00005", "4", "2.0001");
        row("negative four places", "round", "-2.00005", "4", "-2.0001");
        row("a half to a whole", "round", "0.5", "0", "1");
        row("a negative half", "round", "-0.5", "0", "-1");
        // Rounding this half up to a whole would reach ten to the 22nd, so the result is refused.
        row("rounding past the range", "round", "9999999999999999999999.5", "0", "none");
        // Minus 30 places clears every digit and gives 0, not a failure; 20 places, more than the
        // 16 kept, leave the value as it is.
        row("past every digit", "round", "123", "-30", "0");
        row("more places than kept", "round", "1.23", "20", "1.23");

        row("the largest money", "money", "922337203685477.5807", "", "922337203685477.5807");
        // Money keeps four places: the fifth-place 5 rounds half away from zero, which carries one
        // unit past the largest money accepted in the row above, so no money results.
        row("money past it by rounding", "money", "922337203685477.58075", "", "none");
        row("money rounds half away", "money", "-0.00005", "", "-0.0001");
    }
    void edges() {
        QFETCH(QString, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const std::optional<Decimal> left = Decimal::parse(a);
        if (op == QStringLiteral("parse")) {
            QCOMPARE(text(left), result);
            return;
        }
        // Every row other than parse needs its first operand to parse; the check fails the row
        // instead of dereferencing an empty optional.
        QVERIFY(left);
        if (op == QStringLiteral("round")) {
            QCOMPARE(text(left->rounded(b.toInt())), result);
            return;
        }
        if (op == QStringLiteral("money")) {
            const std::optional<Money> money = left->toMoney();
            // Money prints with four places, so the regular expression strips trailing zeros and
            // then a bare point, turning 10.5000 into 10.5 and 5.0000 into 5 to match the expected
            // Decimal text.
            QCOMPARE(money
                         ? money->toString(4).remove(QRegularExpression(QStringLiteral("\\.?0+$")))
                         : QStringLiteral("none"),
                     result);
            return;
        }
        const std::optional<Decimal> right = Decimal::parse(b);
        QVERIFY(right);
        std::optional<Decimal> value;
        // Any op not named above falls through to remainder, so only "%" rows should reach the
        // final branch.
        if (op == QStringLiteral("+"))
            value = left->plus(*right);
        else if (op == QStringLiteral("-"))
            value = left->minus(*right);
        else if (op == QStringLiteral("*"))
            value = left->times(*right);
        else if (op == QStringLiteral("/"))
            value = left->dividedBy(*right);
        else
            value = left->remainder(*right);
        QCOMPARE(text(value), result);
    }

    // Comparisons are exact: what binary doubles would tell apart or join.
    void comparesExactly() {
        // Dereferences parse's result without a check, so only literals known to parse are passed.
        const auto d = [](const char* text) { return *Decimal::parse(QString::fromLatin1(text)); };
        // 150 times 0.07 and 0.1 plus 0.2 compare equal to 10.5 and 0.3 exactly, with compare
        // returning 0.
        QCOMPARE(d("150").times(d("0.07"))->compare(d("10.5")), 0);
        QCOMPARE(d("0.1").plus(d("0.2"))->compare(d("0.3")), 0);
        // The two neighbouring 16-digit integers still compare as different, because every digit
        // is kept.
        QVERIFY(d("9007199254740993").compare(d("9007199254740992")) > 0);
        QVERIFY(d("-0.0000000000000001").compare(Decimal()) < 0);
        // The qint64 minimum converts with all its digits and its sign.
        QCOMPARE(Decimal::fromInteger(std::numeric_limits<qint64>::min()).toString(),
                 QStringLiteral("-9223372036854775808"));
        // Fifteen negative money units read as -0.0015, so one unit is a ten-thousandth.
        QCOMPARE(Decimal::fromMoney(Money::fromUnits(-15)).toString(), QStringLiteral("-0.0015"));
        // toInteger yields no value for a fraction and for one past the qint64 maximum, and yields
        // the integer for -12.
        QCOMPARE(d("12.5").toInteger(), std::nullopt);
        QCOMPARE(d("-12").toInteger(), std::optional<qint64>(-12));
        QCOMPARE(d("9223372036854775808").toInteger(), std::nullopt);
    }
};

SALES_TEST_MAIN(TestWageDecimal)
#include "tst_wagedecimal.moc"
