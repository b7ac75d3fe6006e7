/*
 * Data-driven Qt tests for the shared helpers: padding measured by GbkByteLength, checks on number
 * text, percent and capital-money text, pinyin initials and list search, the printer check,
 * picture resizing, grid-cell and header painting, and the tick tree of item types. Helpers in the
 * anonymous namespace build test images and a fixed type tree, and they measure the pixels that
 * painting leaves behind. Each *_data slot feeds rows to the slot of the same name without the
 * suffix. The tree tests all start from fillTypeTree, so their expected keys follow its node
 * order.
 */
#include "core/platform/CommonHelpers.h"
#include "core/platform/PictureResize.h"
#include "core/platform/PrinterCheck.h"
#include "core/widgets/CheckTree.h"
#include "core/widgets/GridPaint.h"
#include "support/RecordingPrompt.h"
#include "support/TestMain.h"

#include <QPainter>
#include <QPrinterInfo>
#include <QTreeWidget>

namespace {

// Text with QChar(0) written as "\0" placeholders, for codes of characters without an initial.
QString withNulls(const QString& text) {
    // replace works in place, so it runs on a copy and the caller's text stays unchanged.
    QString result = text;
    return result.replace(QStringLiteral("\\0"), QString(QChar(0)));
}

QImage flatImage(int width, int height, QColor colour) {
    // A 32-bit RGB image, so pixelColor reads back exactly the colour it was filled with.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Left part black, right part white, split at column `edge`.
QImage edgeImage(int width, int height, int edge, int dark = 0, int light = 255) {
    QImage image(width, height, QImage::Format_RGB32);
    // The whole image is filled light first, and then columns 0 to edge-1 are painted dark. With
    // edge 20 in an image 40 wide, the first light column is 20.
    image.fill(QColor(light, light, light));
    QPainter painter(&image);
    painter.fillRect(0, 0, edge, height, QColor(dark, dark, dark));
    return image;
}

// First column of the middle row whose red value reaches `level`.
int firstColumnAtLeast(const QImage& image, int level) {
    // Only the middle row is scanned, and -1 is returned if no pixel reaches the level.
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y).red() >= level)
            return x;
    }
    return -1;
}

// Columns of `area` holding dark (text) pixels.
QPair<int, int> inkColumns(const QImage& image, const QRect& area) {
    // The scan goes column by column and stops each column at its first dark pixel. The result is
    // the leftmost and rightmost columns with any ink, or (-1, -1) when there is none. A pixel
    // counts as ink when its lightness is below 128.
    int first = -1;
    int last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixelColor(x, y).lightness() < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// Every dark pixel in the area is counted, so bolder strokes give a larger count.
int inkCount(const QImage& image, const QRect& area) {
    int count = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            count += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    }
    return count;
}

QTreeWidgetItem* findKey(QTreeWidget& tree, const QString& key) {
    // QTreeWidgetItemIterator visits every item, nested ones included, and the first item whose
    // key column matches is returned. The result is null when no item has the key.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->text(CheckTree::KeyColumn) == key)
            return *it;
    }
    return nullptr;
}

// Two top-level nodes: "全部" (key 0) with 食品 {水果, 蔬菜} and 日用, "其他" (key 1) with 杂项.
void fillTypeTree(QTreeWidget& tree) {
    tree.clear();
    tree.setColumnCount(4);
    // Top-level items are made directly. The tests later find 全部 under key 0 and 其他 under key 1,
    // and both start ticked with "1".
    auto* all = new QTreeWidgetItem(
        &tree, {QStringLiteral("全部"), QStringLiteral("1"), QStringLiteral("0"), QString()});
    auto* other = new QTreeWidgetItem(
        &tree, {QStringLiteral("其他"), QStringLiteral("1"), QStringLiteral("1"), QString()});
    // Each row holds a key, a name and a parent key, and parents are listed before their children.
    const QList<QStringList> rows = {
        {QStringLiteral("001"), QStringLiteral("食品"), QStringLiteral("0")},
        {QStringLiteral("001001"), QStringLiteral("水果"), QStringLiteral("001")},
        {QStringLiteral("001002"), QStringLiteral("蔬菜"), QStringLiteral("001")},
        {QStringLiteral("002"), QStringLiteral("日用"), QStringLiteral("0")},
        {QStringLiteral("101"), QStringLiteral("杂项"), QStringLiteral("1")},
    };
    // As the type picker does: each top-level node in turn until one accepts the row.
    for (const QStringList& row : rows) {
        // The || stops at the first top-level node that accepts the row, so no row is added twice.
        // A row that neither node accepts fails the test with its key.
        const bool added =
            AddTypeNode(all, row[0], row[1], row[2]) || AddTypeNode(other, row[0], row[1], row[2]);
        QVERIFY2(added, qPrintable(row[0]));
    }
}

} // namespace

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    // clang-format off
    void padding_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Widths count bytes as GbkByteLength does: one for each ASCII character and two for each
        // Chinese character.
        QTest::newRow("zero pad short") << "ZeroPad" << "7" << 4 << "0007";
        // Text longer than the width is cut to fit.
        QTest::newRow("zero pad longer is cut") << "ZeroPad" << "12345" << 4 << "1234";
        QTest::newRow("zero pad exact") << "ZeroPad" << "1234" << 4 << "1234";
        QTest::newRow("zero pad empty") << "ZeroPad" << "" << 3 << "000";
        QTest::newRow("zero pad width 0") << "ZeroPad" << "12" << 0 << "";
        QTest::newRow("pad left") << "PadLeft" << "ab" << 4 << "  ab";
        QTest::newRow("pad left longer is cut") << "PadLeft" << "abcdef" << 4 << "abcd";
        QTest::newRow("pad right") << "PadRight" << "ab" << 4 << "ab  ";
        QTest::newRow("pad right longer is cut") << "PadRight" << "abcdef" << 4 << "abcd";
        QTest::newRow("pad right negative width") << "PadRight" << "ab" << -1 << "";
        QTest::newRow("chinese two bytes each right") << "PadRight" << "中文" << 6 << "中文  ";
        QTest::newRow("chinese two bytes each left") << "PadLeft" << "中文" << 6 << "  中文";
        QTest::newRow("chinese exact") << "PadRight" << "中文" << 4 << "中文";
        // A Chinese character that would cross the width is dropped and the gap is padded. At
        // width 5, 中文字 gives 中文 (4 bytes) plus one space.
        QTest::newRow("chinese cut between") << "PadRight" << "中文字" << 4 << "中文";
        QTest::newRow("chinese split right") << "PadRight" << "中文字" << 5 << "中文 ";
        QTest::newRow("chinese split left") << "PadLeft" << "中文字" << 5 << " 中文";
        // 中 needs two bytes but only one is left after 'a', so it is dropped and a space fills the
        // gap.
        QTest::newRow("mixed split") << "PadRight" << "a中b" << 2 << "a ";
        QTest::newRow("mixed fits") << "PadLeft" << "a中b" << 5 << " a中b";
        // ZeroPad fills on the left with '0'. 中 does not fit after '1', so '1' is kept and padded
        // to 01.
        QTest::newRow("zero pad split") << "ZeroPad" << "1中" << 2 << "01";
    }
    // clang-format on
    void padding() {
        QFETCH(QString, function);
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QString result;
        if (function == QLatin1String("ZeroPad"))
            result = ZeroPad(text, width);
        else if (function == QLatin1String("PadLeft"))
            result = PadLeft(text, width);
        else
            result = PadRight(text, width);
        QCOMPARE(result, expected);
        // Every result must fill exactly the width in bytes, and a negative width counts as zero.
        QCOMPARE(GbkByteLength(result), std::max(width, 0));
    }

    // clang-format off
    void byteLength_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("ascii") << "abc" << 3;
        QTest::newRow("chinese") << "销售单" << 6;
        QTest::newRow("full-width yen") << "￥12" << 4;
        // An emoji, which is two UTF-16 units, counts as a single byte.
        QTest::newRow("outside the code page") << QString::fromUtf8("😀") << 1;
    }
    // clang-format on
    void byteLength() {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(GbkByteLength(text), bytes);
    }

    // clang-format off
    void removeSubText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every occurrence") << "a-b-c" << "-" << "abc";
        // After each removal the search starts again from the beginning. Removing "ab" from "aabb"
        // leaves "ab", which is removed in turn and gives an empty string.
        QTest::newRow("searched again from the start") << "aabb" << "ab" << "";
        // xaabbby loses its first "ab" to become xabby, and that loses another to become xby.
        QTest::newRow("nested joins") << "xaabbby" << "ab" << "xby";
        QTest::newRow("chinese") << "中文中文" << "文" << "中中";
        QTest::newRow("absent") << "abc" << "z" << "abc";
        // An empty part leaves the text as it is.
        QTest::newRow("empty part") << "abc" << "" << "abc";
    }
    // clang-format on
    void removeSubText() {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QFETCH(QString, expected);
        QCOMPARE(RemoveSubText(text, part), expected);
    }

    // clang-format off
    void stripMoneyText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropCommas");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dropping commas") << "￥1,234.00" << true << "1234.00";
        QTest::newRow("keeping commas") << "￥1,234.00" << false << "1,234.00";
        // Only the first full-width yen sign is removed, and the half-width U+00A5 sign is left in
        // place.
        QTest::newRow("only the first yen") << "￥￥5" << false << "￥5";
        QTest::newRow("no yen") << "1,2" << true << "12";
        QTest::newRow("half-width yen stays")
            << QString::fromUtf8("\u00a55") << false << QString::fromUtf8("\u00a55");
    }
    // clang-format on
    void stripMoneyText() {
        QFETCH(QString, text);
        QFETCH(bool, dropCommas);
        QFETCH(QString, expected);
        QCOMPARE(StripMoneyText(text, dropCommas), expected);
    }

    void smallTextHelpers() {
        QCOMPARE(RepeatText(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
        // A count of zero or below gives an empty string.
        QCOMPARE(RepeatText(QStringLiteral("ab"), 0), QString());
        QCOMPARE(RepeatText(QStringLiteral("ab"), -2), QString());
        QCOMPARE(ReplaceChar(QStringLiteral("a,b,c"), QLatin1Char(','), QLatin1Char(';')),
                 QStringLiteral("a;b;c"));
        // ReplaceChar matches Chinese characters as well as ASCII ones.
        QCOMPARE(ReplaceChar(QStringLiteral("中,文"), QChar(0x4E2D), QLatin1Char('z')),
                 QStringLiteral("z,文"));
    }

    // clang-format off
    void percentText_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("expected");
        // The result is a leading space, then the count divided by the total times 100 with two
        // places and thousands grouping, then '%'. One of eight gives " 12.50%".
        QTest::newRow("one in eight") << "1" << 8.0 << " 12.50%";
        // A zero total gives empty text, and so does a count that is not a number.
        QTest::newRow("zero total") << "1" << 0.0 << "";
        QTest::newRow("rounded") << "2" << 3.0 << " 66.67%";
        QTest::newRow("thousands") << "123456" << 10.0 << " 1,234,560.00%";
        // Leading blanks in the count are accepted, so " 1.5" out of 3 gives 50.00%.
        QTest::newRow("decimal count with blanks") << " 1.5" << 3.0 << " 50.00%";
        QTest::newRow("negative") << "-1" << 4.0 << " -25.00%";
        QTest::newRow("zero count") << "0" << 4.0 << " 0.00%";
        QTest::newRow("count not a number") << "x" << 8.0 << "";
    }
    // clang-format on
    void percentText() {
        QFETCH(QString, count);
        QFETCH(double, total);
        QFETCH(QString, expected);
        QCOMPARE(PercentText(count, total), expected);
    }

    // clang-format off
    void isIntegerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nonNegative");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << "12" << false << true;
        QTest::newRow("leading blanks") << "  12" << false << true;
        QTest::newRow("plus") << "+12" << false << true;
        QTest::newRow("minus") << "-12" << false << true;
        QTest::newRow("minus refused") << "-12" << true << false;
        // With nonNegative set, only values below zero are refused, so "-0" passes.
        QTest::newRow("minus zero is not negative") << "-0" << true << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("sign only") << "-" << false << false;
        // Leading blanks and a sign are allowed, but trailing blanks are not.
        QTest::newRow("trailing blank") << "12 " << false << false;
        QTest::newRow("decimal") << "1.0" << false << false;
        QTest::newRow("exponent") << "1e5" << false << false;
        // The value must fit a 32-bit int. 2147483647 and -2147483648 pass, and one beyond either
        // end fails.
        QTest::newRow("largest") << "2147483647" << false << true;
        QTest::newRow("beyond largest") << "2147483648" << false << false;
        QTest::newRow("smallest") << "-2147483648" << false << true;
        QTest::newRow("beyond smallest") << "-2147483649" << false << false;
        QTest::newRow("huge") << "99999999999999999999" << false << false;
    }
    // clang-format on
    void isIntegerText() {
        QFETCH(QString, text);
        QFETCH(bool, nonNegative);
        QFETCH(bool, expected);
        QCOMPARE(IsIntegerText(text, nonNegative), expected);
    }

    // clang-format off
    void isNumberText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nonNegative");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("sign only") << "-" << false << false;
        // A comma is accepted neither as a decimal mark nor as grouping.
        QTest::newRow("comma") << "1,5" << false << false;
        // Unlike IsIntegerText, this check accepts exponent forms as numbers.
        QTest::newRow("exponent") << "1e5" << false << true;
        QTest::newRow("leading blank") << " 12" << false << true;
        QTest::newRow("leading blank decimal") << " 1.5" << false << true;
        QTest::newRow("negative exponent form") << "-2E3" << false << true;
        QTest::newRow("negative exponent form refused") << "-2E3" << true << false;
        QTest::newRow("negative refused") << "-2" << true << false;
        QTest::newRow("zero allowed") << "0" << true << true;
        QTest::newRow("trailing blank") << "12 " << false << false;
        // An exponent marker, with or without a sign, must be followed by digits.
        QTest::newRow("exponent without digits") << "1e" << false << false;
        QTest::newRow("exponent sign without digits") << "1e+" << false << false;
        QTest::newRow("signed exponent") << "1.5e-3" << false << true;
        QTest::newRow("leading point") << ".5" << false << true;
        QTest::newRow("trailing point") << "5." << false << true;
        QTest::newRow("point only") << "." << false << false;
        QTest::newRow("two points") << "1.2.3" << false << false;
        QTest::newRow("letters") << "abc" << false << false;
        // A value too large for a double is refused.
        QTest::newRow("beyond a double") << "1e999" << false << false;
    }
    // clang-format on
    void isNumberText() {
        QFETCH(QString, text);
        QFETCH(bool, nonNegative);
        QFETCH(bool, expected);
        QCOMPARE(IsNumberText(text, nonNegative), expected);
    }

    // clang-format off
    void monthDayCount_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        // Leap years follow the Gregorian rule: divisible by 4, except for centuries that are not
        // divisible by 400.
        QTest::newRow("2000 leap by 400") << 2000 << 2 << 29;
        QTest::newRow("1900 not leap by 100") << 1900 << 2 << 28;
        QTest::newRow("2004 leap by 4") << 2004 << 2 << 29;
        QTest::newRow("2003 common") << 2003 << 2 << 28;
        QTest::newRow("january") << 2003 << 1 << 31;
        QTest::newRow("april") << 2003 << 4 << 30;
        QTest::newRow("august") << 2003 << 8 << 31;
        QTest::newRow("november") << 2003 << 11 << 30;
        QTest::newRow("december") << 2003 << 12 << 31;
        // Months outside 1 to 12 give 0.
        QTest::newRow("month 13") << 2003 << 13 << 0;
        QTest::newRow("month 0") << 2003 << 0 << 0;
    }
    // clang-format on
    void monthDayCount() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(MonthDayCount(year, month), days);
    }

    // clang-format off
    void kindColour_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("expected");
        // Kinds 0 to 3 have fixed colours. Any other kind, negative ones included, gets the
        // fallback colour passed in.
        QTest::newRow("0") << 0 << QColor(240, 202, 166);
        QTest::newRow("1") << 1 << QColor(192, 220, 192);
        QTest::newRow("2") << 2 << QColor(240, 251, 255);
        QTest::newRow("3") << 3 << QColor(160, 160, 164);
        QTest::newRow("other") << 4 << QColor(1, 2, 3);
        QTest::newRow("negative") << -1 << QColor(1, 2, 3);
    }
    // clang-format on
    void kindColour() {
        QFETCH(int, kind);
        QFETCH(QColor, expected);
        QCOMPARE(KindColour(kind, QColor(1, 2, 3)), expected);
    }

    // clang-format off
    void moneyToCapitals_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        // Every place from the highest non-zero digit down to fen is written, zeros included, and
        // 整 ends the text. So 100 gives 壹佰零拾零元零角零分整.
        QTest::newRow("zero") << "0" << "零元零角零分整";
        QTest::newRow("five fen") << "0.05" << "零元零角伍分整";
        QTest::newRow("ten") << "10" << "壹拾零元零角零分整";
        QTest::newRow("hundred") << "100" << "壹佰零拾零元零角零分整";
        QTest::newRow("with jiao") << "1234.50" << "壹仟贰佰叁拾肆元伍角零分整";
        QTest::newRow("inner zeros") << "100000.01" << "壹拾零万零仟零佰零拾零元零角壹分整";
        // 万 and 亿 mark the four-digit groups, so one hundred million writes out every place below
        // 亿.
        QTest::newRow("yi") << "100000000" << "壹亿零仟零佰零拾零万零仟零佰零拾零元零角零分整";
        // Thirteen integer digits is the most the tests accept, and the fourteen-digit row gives
        // empty text.
        QTest::newRow("thirteen digits") << "9999999999999.99" << "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
        // Amounts are rounded half up to fen before they are written, so 0.005 becomes one fen.
        QTest::newRow("rounds half up") << "0.005" << "零元零角壹分整";
        QTest::newRow("rounds down") << "0.0049" << "零元零角零分整";
        QTest::newRow("negative") << "-12.3" << "负壹拾贰元叁角零分整";
        // A negative amount that rounds to zero loses its 负 prefix.
        QTest::newRow("negative rounding to zero") << "-0.001" << "零元零角零分整";
        QTest::newRow("fourteen digits") << "10000000000000" << "";
    }
    // clang-format on
    void moneyToCapitals() {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        const auto money = Money::parse(amount);
        QVERIFY(money.has_value());
        QCOMPARE(MoneyToCapitals(*money), expected);
    }

    void moneyToCapitalsAtTheLimitsOfMoney() {
        // Both ends of the 64-bit unit range have fifteen integer digits, which is more than
        // thirteen, so both give empty text.
        QCOMPARE(MoneyToCapitals(Money::fromUnits(std::numeric_limits<qint64>::max())), QString());
        QCOMPARE(MoneyToCapitals(Money::fromUnits(std::numeric_limits<qint64>::min())), QString());
    }

    // clang-format off
    void pinyinInitialOfCode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QChar>("initial");
        // The rows sit on either side of each tested boundary. Codes below the A range, in the gap
        // before Y, above Z, and zero have no initial and give QChar(0). J follows H directly.
        QTest::newRow("before A") << 45216 << QChar(0);
        QTest::newRow("first A") << 45217 << QChar(u'A');
        QTest::newRow("last A") << 45252 << QChar(u'A');
        QTest::newRow("first B") << 45253 << QChar(u'B');
        QTest::newRow("last H") << 48118 << QChar(u'H');
        QTest::newRow("first J") << 48119 << QChar(u'J');
        QTest::newRow("last X") << 53640 << QChar(u'X');
        QTest::newRow("gap start") << 53641 << QChar(0);
        QTest::newRow("gap middle") << 53650 << QChar(0);
        QTest::newRow("gap end") << 53688 << QChar(0);
        QTest::newRow("first Y") << 53689 << QChar(u'Y');
        QTest::newRow("last Z") << 55289 << QChar(u'Z');
        QTest::newRow("after Z") << 55290 << QChar(0);
        QTest::newRow("zero") << 0 << QChar(0);
    }
    // clang-format on
    void pinyinInitialOfCode() {
        QFETCH(int, code);
        QFETCH(QChar, initial);
        QCOMPARE(PinyinInitialOfCode(code), initial);
    }

    // clang-format off
    void pinyinInitial_data() {
        QTest::addColumn<QChar>("character");
        QTest::addColumn<QChar>("initial");
        // The code named in a row is the one the test expects for that character. The character
        // must land on the same side of a range boundary as that code.
        QTest::newRow("first of A (45217)") << QChar(0x554A) << QChar(u'A'); // 啊
        QTest::newRow("zhong") << QChar(0x4E2D) << QChar(u'Z');              // 中
        QTest::newRow("wen") << QChar(0x6587) << QChar(u'W');                // 文
        QTest::newRow("in the gap (53688)") << QChar(0x8FC5) << QChar(0);    // 迅
        QTest::newRow("first of Y (53689)") << QChar(0x538B) << QChar(u'Y'); // 压
        // PinyinInitial gives QChar(0) for a single-byte character. PinyinCode below instead
        // upper-cases such characters.
        QTest::newRow("single byte") << QChar(u'a') << QChar(0);
        QTest::newRow("punctuation") << QChar(0xFF0C) << QChar(0); // ，
    }
    // clang-format on
    void pinyinInitial() {
        QFETCH(QChar, character);
        QFETCH(QChar, initial);
        QCOMPARE(PinyinInitial(character), initial);
    }

    // clang-format off
    void pinyinCode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // Single-byte characters are upper-cased and copied, Chinese characters are replaced by
        // their initial, and anything without an initial becomes QChar(0). An emoji yields a
        // single null, not one for each UTF-16 unit.
        QTest::newRow("last single byte included") << "ab" << "AB";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("mixed") << "中文ab1" << "ZWAB1";
        QTest::newRow("mixed order") << "Ab中-x" << "ABZ-X";
        QTest::newRow("fruit") << "苹果" << "PG";
        // The expected nulls are written as "\0" and turned into QChar(0) by withNulls.
        QTest::newRow("code 53650 gives a null") << "a褣b" << withNulls(QStringLiteral("A\\0B"));
        QTest::newRow("gap character first") << "迅速" << withNulls(QStringLiteral("\\0S"));
        QTest::newRow("punctuation") << "中，" << withNulls(QStringLiteral("Z\\0"));
        QTest::newRow("outside the code page")
            << QString::fromUtf8("a😀") << withNulls(QStringLiteral("A\\0"));
    }
    // clang-format on
    void pinyinCode() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(PinyinCode(text), code);
    }

    // clang-format off
    void findListItem_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("byPinyin");
        QTest::addColumn<int>("index");
        const QStringList fruit = {QStringLiteral("苹果"), QStringLiteral("香蕉"),
                                   QStringLiteral("葡萄")};
        // An exact match anywhere in the list wins. Failing that, the first item that contains the
        // search is returned. The search is upper-cased but the items are not, so "abc" misses an
        // item "abc".
        QTest::newRow("exact wins over earlier partial")
            << QStringList{"XABC", "ABC"} << "abc" << false << 1;
        QTest::newRow("first partial") << QStringList{"XABC", "YABC"} << "abc" << false << 0;
        QTest::newRow("items not upper-cased") << QStringList{"abc"} << "abc" << false << -1;
        QTest::newRow("by name") << fruit << "香蕉" << false << 1;
        QTest::newRow("by name partial") << fruit << "萄" << false << 2;
        // With byPinyin, items are compared by their initials: 葡萄 gives PT, which "pt" matches.
        QTest::newRow("by initials") << fruit << "pt" << true << 2;
        QTest::newRow("by initials partial") << fruit << "p" << true << 0;
        QTest::newRow("by initials exact later") << QStringList{"苹果园", "苹果"} << "PG" << true << 1;
        QTest::newRow("not found") << fruit << "zz" << true << -1;
        QTest::newRow("empty list") << QStringList{} << "a" << false << -1;
        // An empty search finds nothing as a partial match, but it does match an empty item
        // exactly.
        QTest::newRow("empty search") << fruit << "" << false << -1;
        QTest::newRow("empty search finds empty item") << QStringList{"a", ""} << "" << false << 1;
    }
    // clang-format on
    void findListItem() {
        QFETCH(QStringList, items);
        QFETCH(QString, search);
        QFETCH(bool, byPinyin);
        QFETCH(int, index);
        QCOMPARE(FindListItem(items, search, byPinyin), index);
    }

    // Without any printer the print commands go on (to a preview or a PDF):
    // nothing is refused and nothing said.
    void printerReady() {
        // RecordingPrompt captures the prompts requested while it is alive, so an empty list means
        // nothing was shown.
        RecordingPrompt prompt;
        QVERIFY(PrinterReady());
        QVERIFY(prompt.requests().isEmpty());
    }

    // The decision on what the print system lists: refused, with a word, only
    // when it lists printers and can describe none of them.
    void printerReadyAmong_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("described");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no printer") << QStringList{} << QStringList{} << true;
        QTest::newRow("one described")
            << QStringList{QStringLiteral("A")} << QStringList{QStringLiteral("A")} << true;
        QTest::newRow("the last described") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                                            << QStringList{QStringLiteral("B")} << true;
        QTest::newRow("none described")
            << QStringList{QStringLiteral("A"), QStringLiteral("B")} << QStringList{} << false;
    }
    void printerReadyAmong() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, described);
        QFETCH(bool, ready);
        RecordingPrompt prompt;
        // The lambda stands in for the print system's ability to describe a named printer. One
        // described printer is enough to pass.
        QCOMPARE(
            PrinterReadyAmong(names, [&](const QString& name) { return described.contains(name); }),
            ready);
        if (ready) {
            QVERIFY(prompt.requests().isEmpty());
        } else {
            // A refusal shows exactly one message, under the error title.
            QCOMPARE(prompt.texts(), QStringList{QStringLiteral("打印机设置错误!")});
            QCOMPARE(prompt.requests().last().title, QStringLiteral("错误"));
        }
    }

    // clang-format off
    void resizeRefusesBadInput_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("emptySource");
        QTest::newRow("width below 2") << 1 << 10 << false;
        QTest::newRow("height below 2") << 10 << 1 << false;
        QTest::newRow("negative") << -5 << 10 << false;
        QTest::newRow("empty source") << 10 << 10 << true;
        // A 2^30 by 2^30 target is too large to allocate and must be refused like the other bad
        // inputs.
        QTest::newRow("too large for memory") << (1 << 30) << (1 << 30) << false;
    }
    // clang-format on
    void resizeRefusesBadInput() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, emptySource);
        const QImage source = emptySource ? QImage() : flatImage(8, 8, Qt::red);
        QImage target = flatImage(3, 3, Qt::blue);
        // A refused resize must leave target unchanged and leave no override cursor set.
        QVERIFY(!ResizePicture(width, height, source, target));
        QCOMPARE(target, flatImage(3, 3, Qt::blue));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // clang-format off
    void resizeKeepsFlatColourFlat_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("enlarge") << 100 << 61;
        QTest::newRow("shrink") << 5 << 3;
        QTest::newRow("stretch one way") << 74 << 4;
    }
    // clang-format on
    void resizeKeepsFlatColourFlat() {
        QFETCH(int, width);
        QFETCH(int, height);
        const QColor colour(10, 200, 90);
        QImage target;
        QVERIFY(ResizePicture(width, height, flatImage(37, 23, colour), target));
        QCOMPARE(target.size(), QSize(width, height));
        // The result is RGB888 even though the source is RGB32.
        QCOMPARE(target.format(), QImage::Format_RGB888);
        QVERIFY(!QGuiApplication::overrideCursor());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                QCOMPARE(target.pixelColor(x, y), colour);
        }
    }

    // clang-format off
    void resizeKeepsAnEdgeInPlace_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expectedEdge");
        QTest::newRow("halve") << 20 << 10;
        QTest::newRow("quarter") << 10 << 5;
        QTest::newRow("double") << 80 << 40;
        // The dark half covers 20 of the 40 source columns, so the edge scales to width/2. For 57
        // that is 28.5, and one column either way is allowed for the filter's spread.
        QTest::newRow("odd factor") << 57 << 29;
    }
    // clang-format on
    void resizeKeepsAnEdgeInPlace() {
        QFETCH(int, width);
        QFETCH(int, expectedEdge);
        QImage target;
        QVERIFY(ResizePicture(width, 6, edgeImage(40, 12, 20), target));
        const int edge = firstColumnAtLeast(target, 128);
        QVERIFY2(std::abs(edge - expectedEdge) <= 1, qPrintable(QString::number(edge)));
        // Well away from the edge the two sides keep their values.
        QCOMPARE(target.pixelColor(0, 3).red(), 0);
        QCOMPARE(target.pixelColor(width - 1, 3).red(), 255);
    }

    void resizeIsLanczosNotBilinear() {
        // Enlarging a soft step rings on both sides, which a linear filter never does.
        QImage target;
        // The source steps from 50 to 200 at column 20. Enlarging it four times must undershoot
        // below 45 and overshoot above 205.
        QVERIFY(ResizePicture(160, 8, edgeImage(40, 8, 20, 50, 200), target));
        int lowest = 255;
        int highest = 0;
        for (int x = 0; x < target.width(); ++x) {
            lowest = std::min(lowest, target.pixelColor(x, 4).red());
            highest = std::max(highest, target.pixelColor(x, 4).red());
        }
        QVERIFY2(lowest < 45 && highest > 205,
                 qPrintable(QStringLiteral("%1..%2").arg(lowest).arg(highest)));
    }

    void resizeAveragesFineDetailWhenShrinking() {
        // A one-pixel checkerboard halved becomes even grey, not a copy of every other pixel.
        QImage board(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x)
                board.setPixelColor(x, y, (x + y) % 2 ? Qt::white : Qt::black);
        }
        QImage target;
        QVERIFY(ResizePicture(32, 32, board, target));
        // Only the inner 24 by 24 pixels are checked, and each must be within 8 of mid grey.
        for (int y = 4; y < 28; ++y) {
            for (int x = 4; x < 28; ++x)
                QVERIFY(std::abs(target.pixelColor(x, y).red() - 128) <= 8);
        }
    }

    // clang-format off
    void gridCellBordersAndAlignment_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("plain");
        QTest::newRow("left") << int(Qt::AlignLeft) << false;
        QTest::newRow("centre") << int(Qt::AlignHCenter) << false;
        QTest::newRow("right") << int(Qt::AlignRight) << false;
        QTest::newRow("plain") << int(Qt::AlignLeft) << true;
    }
    // clang-format on
    void gridCellBordersAndAlignment() {
        QFETCH(int, alignment);
        QFETCH(bool, plain);
        const QColor outside(255, 0, 255);
        const QColor background(255, 255, 255);
        // The border is drawn in the palette's button colour, so the test needs that colour to
        // differ from the background.
        const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
        QVERIFY(buttonFace != background);
        QImage image = flatImage(140, 40, outside);
        const QRect cell(10, 5, 120, 24);
        {
            QPainter painter(&image);
            if (plain)
                PaintGridCellPlain(painter, cell, QStringLiteral("888"), false, background,
                                   Qt::black);
            else
                PaintGridCell(painter, cell, QStringLiteral("888"), Qt::Alignment(alignment), false,
                              background, Qt::black);
        }
        // Nothing may be painted outside the cell.
        QCOMPARE(image.pixelColor(9, 10), outside);
        QCOMPARE(image.pixelColor(131, 10), outside);
        // The top-left pixel keeps the background while the right column and the bottom row take
        // the border colour, so the line runs only along the bottom and right. The plain variant
        // draws that line in the background colour.
        QCOMPARE(image.pixelColor(cell.left(), cell.top()), background);
        const QColor border = plain ? background : buttonFace;
        QCOMPARE(image.pixelColor(cell.left(), cell.bottom()), border);
        QCOMPARE(image.pixelColor(cell.center().x(), cell.bottom()), border);
        QCOMPARE(image.pixelColor(cell.right(), cell.top()), border);
        QCOMPARE(image.pixelColor(cell.right(), cell.center().y()), border);
        QCOMPARE(image.pixelColor(cell.right() - 1, cell.bottom() - 1), background);

        // Ink is searched for inside the cell minus its border row and column, and the text must
        // keep at least 2 pixels from each side.
        const auto [first, last] = inkColumns(image, cell.adjusted(0, 0, -1, -1));
        QVERIFY(first >= 0);
        QVERIFY(first >= cell.left() + 2 && last <= cell.right() - 2);
        if (alignment == Qt::AlignLeft)
            QVERIFY2(first <= cell.left() + 4, qPrintable(QString::number(first)));
        else if (alignment == Qt::AlignRight)
            QVERIFY2(last >= cell.right() - 5, qPrintable(QString::number(last)));
        else
            QVERIFY(std::abs((first + last) / 2 - cell.center().x()) <= 2);
    }

    void gridCellBoldAndPainterState() {
        const QRect cell(0, 0, 120, 24);
        QImage normal = flatImage(120, 24, Qt::white);
        QImage bold = normal;
        {
            QPainter painter(&normal);
            PaintGridCell(painter, cell, QStringLiteral("销售888"), Qt::AlignLeft, false, Qt::white,
                          Qt::black);
        }
        {
            QPainter painter(&bold);
            const QPen pen(Qt::green);
            painter.setPen(pen);
            PaintGridCell(painter, cell, QStringLiteral("销售888"), Qt::AlignLeft, true, Qt::white,
                          Qt::black);
            // PaintGridCell must leave the painter's font and pen as it found them, even after
            // drawing bold text.
            QVERIFY(!painter.font().bold());
            QCOMPARE(painter.pen(), pen);
        }
        // Bold text leaves more dark pixels than normal text of the same string.
        QVERIFY(inkCount(bold, cell) > inkCount(normal, cell));
    }

    // clang-format off
    void gradientHeader_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("expected");
        const QRect wide(0, 0, 200, 100);
        // step 7, dx 10, dy 5: the pixel at (150, 10) lies in bands 0..4.
        QTest::newRow("bottom right keeps the colour")
            << wide << QColor(100, 150, 200) << QPoint(190, 50) << QColor(100, 150, 200);
        // Band 4 at step 7 adds 28 to each channel, so (100, 150, 200) becomes (128, 178, 228).
        QTest::newRow("fifth band")
            << wide << QColor(100, 150, 200) << QPoint(150, 10) << QColor(128, 178, 228);
        // At the top left the addition wraps past 255: 100 + 133 gives 233, 150 + 133 gives 283,
        // which wraps to 27, and 200 + 133 gives 333, which wraps to 77.
        QTest::newRow("top left wraps")
            << wide << QColor(100, 150, 200) << QPoint(0, 0) << QColor(233, 27, 77);
        QTest::newRow("top left lightest")
            << wide << QColor(40, 40, 40) << QPoint(0, 0) << QColor(230, 230, 230);
        QTest::newRow("bottom left dark")
            << wide << QColor(40, 40, 40) << QPoint(0, 97) << QColor(40, 40, 40);
        // The right and bottom edges are a grey line, but at the top-right corner that line has
        // not started yet.
        QTest::newRow("right edge grey")
            << wide << QColor(40, 40, 40) << QPoint(199, 50) << QColor(128, 128, 128);
        QTest::newRow("bottom edge grey")
            << wide << QColor(40, 40, 40) << QPoint(100, 99) << QColor(128, 128, 128);
        QTest::newRow("grey edge starts below the top")
            << wide << QColor(40, 40, 40) << QPoint(199, 0) << QColor(40, 40, 40);
        QTest::newRow("white stays white")
            << wide << QColor(255, 255, 255) << QPoint(0, 0) << QColor(255, 255, 255);
        // Narrower than 20 pixels: dx is 0, so every band spans the full width.
        QTest::newRow("narrow keeps its width")
            << QRect(0, 0, 15, 100) << QColor(40, 40, 40) << QPoint(12, 2) << QColor(230, 230, 230);
        QTest::newRow("offset rectangle") << QRect(20, 10, 200, 100) << QColor(40, 40, 40)
                                          << QPoint(20, 10) << QColor(230, 230, 230);
    }
    // clang-format on
    void gradientHeader() {
        QFETCH(QRect, rect);
        QFETCH(QColor, colour);
        QFETCH(QPoint, point);
        QFETCH(QColor, expected);
        // The canvas is magenta and reaches 10 pixels past the rectangle's far sides.
        QImage image = flatImage(rect.right() + 10, rect.bottom() + 10, QColor(255, 0, 255));
        {
            QPainter painter(&image);
            PaintGradientHeader(painter, rect, colour);
        }
        QCOMPARE(image.pixelColor(point), expected);
    }

    void typeTreeIsBuiltUnderTheRightParents() {
        QTreeWidget tree;
        fillTypeTree(tree);
        QTreeWidgetItem* fruit = findKey(tree, QStringLiteral("001001"));
        QVERIFY(fruit);
        QCOMPARE(fruit->parent()->text(CheckTree::KeyColumn), QStringLiteral("001"));
        QCOMPARE(fruit->text(CheckTree::NameColumn), QStringLiteral("水果"));
        QCOMPARE(fruit->text(CheckTree::TickColumn), QStringLiteral("1"));
        QCOMPARE(fruit->text(CheckTree::ParentKeyColumn), QStringLiteral("001"));
        // Each type node carries image index 0 and selected image index 1 on its name column.
        QCOMPARE(fruit->data(CheckTree::NameColumn, CheckTree::ImageIndexRole).toInt(), 0);
        QCOMPARE(fruit->data(CheckTree::NameColumn, CheckTree::SelectedImageIndexRole).toInt(), 1);
        QCOMPARE(findKey(tree, QStringLiteral("101"))->parent()->text(CheckTree::KeyColumn),
                 QStringLiteral("1"));
        // A parent key that no node has makes AddTypeNode return false, and so does a null start
        // node.
        QVERIFY(!AddTypeNode(tree.topLevelItem(0), QStringLiteral("9"), QStringLiteral("x"),
                             QStringLiteral("777")));
        QVERIFY(
            !AddTypeNode(nullptr, QStringLiteral("9"), QStringLiteral("x"), QStringLiteral("0")));
    }

    // clang-format off
    void untickingPropagates_data() {
        QTest::addColumn<QStringList>("untick");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("names");
        // CollectCheckedNodes lists the ticked nodes in tree order, as comma-separated keys and
        // names.
        QTest::newRow("nothing") << QStringList{} << "0,001,001001,001002,002,1,101"
                                 << "全部,食品,水果,蔬菜,日用,其他,杂项";
        QTest::newRow("one child, sibling still ticked")
            << QStringList{"001001"} << "0,001,001002,002,1,101" << "全部,食品,蔬菜,日用,其他,杂项";
        // Unticking the last ticked child clears its parent as well, and the clearing climbs as
        // long as a parent has no ticked child left.
        QTest::newRow("both children clear their parent")
            << QStringList{"001001", "001002"} << "0,002,1,101" << "全部,日用,其他,杂项";
        QTest::newRow("whole branch up to the top")
            << QStringList{"001001", "001002", "002"} << "1,101" << "其他,杂项";
        // Unticking a node also unticks all of its descendants.
        QTest::newRow("a node with its descendants") << QStringList{"001"} << "0,002,1,101"
                                                     << "全部,日用,其他,杂项";
        QTest::newRow("a top-level node") << QStringList{"0"} << "1,101" << "其他,杂项";
        // With nothing ticked, both outputs are empty strings.
        QTest::newRow("everything") << QStringList{"0", "1"} << "" << "";
    }
    // clang-format on
    void untickingPropagates() {
        QFETCH(QStringList, untick);
        QFETCH(QString, keys);
        QFETCH(QString, names);
        QTreeWidget tree;
        fillTypeTree(tree);
        for (const QString& key : untick)
            UncheckTree(findKey(tree, key));
        // The outputs start out holding "stale", so the test shows they are replaced rather than
        // appended to.
        QString collectedKeys = QStringLiteral("stale");
        QString collectedNames = QStringLiteral("stale");
        CollectCheckedNodes(tree, collectedKeys, collectedNames);
        QCOMPARE(collectedKeys, keys);
        QCOMPARE(collectedNames, names);
    }

    void clearParentTicksStopsAtATickedSibling() {
        QTreeWidget tree;
        fillTypeTree(tree);
        // Only the node itself is cleared, its descendants keep their ticks.
        ClearParentTicks(findKey(tree, QStringLiteral("001")));
        QCOMPARE(findKey(tree, QStringLiteral("001"))->text(CheckTree::TickColumn),
                 QStringLiteral("0"));
        QCOMPARE(findKey(tree, QStringLiteral("001001"))->text(CheckTree::TickColumn),
                 QStringLiteral("1"));
        // Top-level node 0 stays ticked because its other child, 002, is still ticked.
        QCOMPARE(findKey(tree, QStringLiteral("0"))->text(CheckTree::TickColumn),
                 QStringLiteral("1"));
        // The last ticked node below a parent takes the parent with it.
        ClearParentTicks(findKey(tree, QStringLiteral("101")));
        QCOMPARE(findKey(tree, QStringLiteral("1"))->text(CheckTree::TickColumn),
                 QStringLiteral("0"));
    }
};

SALES_TEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
