/*
 * Measures and cuts text by its GBK byte width, checks number texts with a small hand-written
 * parser, spells money in Chinese capitals, and turns Chinese characters into pinyin initials by a
 * range lookup on their GBK codes. gbkFormOf is where a character is encoded, and forEachCharacter
 * feeds it whole characters, surrogate pairs included; the width, padding and pinyin functions
 * build on those two. readNumber backs both PercentText and IsNumberText, so they accept the same
 * texts. The codecs are per thread, so threads share no encoder state.
 */
#include "core/platform/CommonHelpers.h"

#include "core/platform/PrinterCheck.h"
#include "core/platform/Prompt.h"

#include <QLocale>
#include <QPrinterInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// How one character is held in GBK.
struct GbkForm {
    int length = 1; // bytes
    int code = 0;   // the bytes as one number (first byte x 256 + second byte)
    bool held = true;
};

GbkForm gbkFormOf(QStringView character) {
    // ASCII goes straight through as one held byte without touching the codecs.
    if (character.size() == 1 && character.front().unicode() < 0x80)
        return {1, character.front().unicode(), true};
    thread_local QStringEncoder encoder("GBK");
    thread_local QStringDecoder decoder("GBK");
    // Without a GBK codec, every non-ASCII character counts as two bytes that are not held, so it
    // gets no pinyin initial.
    if (!encoder.isValid() || !decoder.isValid())
        return {2, 0, false};
    // A character the code page cannot hold comes back as something else; the
    // round trip tells, where the encoder's error flag would stay set for good.
    const QByteArray bytes = encoder.encode(character);
    if (bytes.isEmpty() || QString(decoder.decode(bytes)) != character)
        return {1, '?', false}; // stored as the substitute "?"
    int code = 0;
    // The bytes are read unsigned and joined big-endian: 0x81 0x40 gives 0x81 x 256 + 0x40 =
    // 33088.
    for (const char byte : bytes)
        code = code * 256 + static_cast<unsigned char>(byte);
    return {static_cast<int>(bytes.size()), code, true};
}

// Calls visit(view) for every character of the text; a surrogate pair is one character.
template <typename Visit> void forEachCharacter(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate with no low surrogate after it is taken as a character of its own.
        const qsizetype size =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        if (!visit(QStringView(text).mid(i, size)))
            return;
        i += size;
    }
}

// The longest start of the text that fits `width` bytes without splitting a character.
QString fittingStart(const QString& text, int width, int* usedBytes) {
    int used = 0;
    qsizetype end = 0;
    forEachCharacter(text, [&](QStringView character) {
        const int length = gbkFormOf(character).length;
        // Stops at the first character that does not fit, even when a narrower one after it would.
        // Example: "中文" at width 3 takes "中" with 2 bytes used, since the second character would
        // reach 4.
        if (used + length > width)
            return false;
        used += length;
        end += character.size();
        return true;
    });
    *usedBytes = used;
    return text.left(end);
}

QString asciiUpper(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

qsizetype skipBlanks(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return i;
}

bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Reads a decimal number in the form IsNumberText accepts.
bool readNumber(const QString& text, double* value) {
    const QStringView view(text);
    // digits counts both sides of the point, so "5." and ".5" pass while a lone "." or sign fails;
    // an exponent needs at least one digit of its own.
    qsizetype i = skipBlanks(view);
    const qsizetype start = i;
    if (i < view.size() && (view.at(i) == QLatin1Char('+') || view.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0;
    while (i < view.size() && isDigit(view.at(i)))
        ++i, ++digits;
    if (i < view.size() && view.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < view.size() && isDigit(view.at(i)))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < view.size() && (view.at(i) == QLatin1Char('e') || view.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < view.size() && (view.at(i) == QLatin1Char('+') || view.at(i) == QLatin1Char('-')))
            ++i;
        int exponentDigits = 0;
        while (i < view.size() && isDigit(view.at(i)))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Trailing blanks or any other leftover character make the whole text fail.
    if (i != view.size())
        return false;
    bool ok = false;
    // A value beyond the range of a double is no number we can use.
    const double parsed = QLocale::c().toDouble(view.mid(start), &ok);
    if (ok && value)
        *value = parsed;
    return ok;
}

struct InitialRange {
    char letter;
    int first;
    int last;
};

constexpr std::array<InitialRange, 23> InitialRanges{{
    {'A', 45217, 45252}, {'B', 45253, 45760}, {'C', 45761, 46317}, {'D', 46318, 46825},
    {'E', 46826, 47009}, {'F', 47010, 47296}, {'G', 47297, 47613}, {'H', 47614, 48118},
    {'J', 48119, 49061}, {'K', 49062, 49323}, {'L', 49324, 49895}, {'M', 49896, 50370},
    {'N', 50371, 50613}, {'O', 50614, 50621}, {'P', 50622, 50905}, {'Q', 50906, 51386},
    {'R', 51387, 51445}, {'S', 51446, 52217}, {'T', 52218, 52697}, {'W', 52698, 52979},
    {'X', 52980, 53640}, {'Y', 53689, 54480}, {'Z', 54481, 55289},
}};

} // namespace

int GbkByteLength(const QString& text) {
    int bytes = 0;
    forEachCharacter(text, [&](QStringView character) {
        bytes += gbkFormOf(character).length;
        return true;
    });
    return bytes;
}

QString PadRight(const QString& text, int width) {
    if (width <= 0)
        return QString();
    int used = 0;
    // Example: "中文" at width 3 keeps "中" (2 bytes) and adds 1 space; "ab" at width 5 gets 3
    // spaces.
    const QString start = fittingStart(text, width, &used);
    return start + QString(width - used, QLatin1Char(' '));
}

QString PadLeft(const QString& text, int width) {
    if (width <= 0)
        return QString();
    int used = 0;
    const QString start = fittingStart(text, width, &used);
    return QString(width - used, QLatin1Char(' ')) + start;
}

// "42" at width 5 is "00042"; the zeros fill whatever byte width is left over.
QString ZeroPad(const QString& numberText, int width) {
    if (width <= 0)
        return QString();
    int used = 0;
    const QString start = fittingStart(numberText, width, &used);
    return QString(width - used, QLatin1Char('0')) + start;
}

QString RepeatText(const QString& text, int count) {
    return count <= 0 ? QString() : text.repeated(count);
}

QString RemoveSubText(const QString& text, const QString& part) {
    if (part.isEmpty())
        return text;
    QString result = text;
    qsizetype at = result.indexOf(part);
    // Example: removing "ab" from "aabb" finds the match at 1 and leaves "ab". The search restarts
    // at max(0, 1 - 2 + 1) = 0 and removes that match too, leaving "".
    while (at >= 0) {
        result.remove(at, part.size());
        // Nothing before `at` matched, so a new match can only begin where the
        // deletion joined two pieces; same answer as searching from the start.
        at = result.indexOf(part, std::max<qsizetype>(0, at - part.size() + 1));
    }
    return result;
}

QString ReplaceChar(const QString& text, QChar oldChar, QChar newChar) {
    QString result = text;
    return result.replace(oldChar, newChar);
}

QString StripMoneyText(const QString& moneyText, bool dropCommas) {
    QString result = moneyText;
    // Only the first fullwidth yen sign (U+FFE5) is taken out.
    const qsizetype at = result.indexOf(QChar(0xFFE5));
    if (at >= 0)
        result.remove(at, 1);
    if (dropCommas)
        result.remove(QLatin1Char(','));
    return result;
}

QString PercentText(const QString& countText, double total) {
    double count = 0;
    if (total == 0 || !readNumber(countText, &count))
        return QString();
    // A count of "1500" over a total of 10 gives 15000, shown as " 15,000.00%".
    const double percent = count * 100 / total;
    // A very small nonzero total can still overflow to infinity, which answers empty.
    if (!std::isfinite(percent))
        return QString();
    QLocale format = QLocale::c();
    format.setNumberOptions(QLocale::DefaultNumberOptions); // keep the thousands separators
    return QLatin1Char(' ') + format.toString(percent, 'f', 2) + QLatin1Char('%');
}

bool IsIntegerText(const QString& text, bool nonNegativeOnly) {
    const QStringView view(text);
    qsizetype i = skipBlanks(view);
    bool negative = false;
    if (i < view.size() && (view.at(i) == QLatin1Char('+') || view.at(i) == QLatin1Char('-'))) {
        negative = view.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == view.size())
        return false;
    // The magnitude may reach 2147483648, one past the 32-bit maximum, which only a minus sign
    // makes valid; stopping there also keeps a long run of digits from overflowing qint64.
    qint64 magnitude = 0;
    for (; i < view.size(); ++i) {
        if (!isDigit(view.at(i)))
            return false;
        magnitude = magnitude * 10 + (view.at(i).unicode() - '0');
        if (magnitude > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (!negative && magnitude > std::numeric_limits<qint32>::max())
        return false;
    return !(nonNegativeOnly && negative && magnitude != 0);
}

bool IsNumberText(const QString& text, bool nonNegativeOnly) {
    double value = 0;
    if (!readNumber(text, &value))
        return false;
    return !(nonNegativeOnly && value < 0);
}

int MonthDayCount(int year, int month) {
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // Years divisible by 400 give 29, while those divisible by 100 but not by 400 give 28.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
        return 0;
    }
}

QColor KindColour(int kind, const QColor& defaultColour) {
    switch (kind) {
    case 0:
        return QColor(240, 202, 166);
    case 1:
        return QColor(192, 220, 192);
    case 2:
        return QColor(240, 251, 255);
    case 3:
        return QColor(160, 160, 164);
    default:
        return defaultColour;
    }
}

QString MoneyToCapitals(Money amount) {
    static const QString digitWords = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // One word for every position of the 16-character text; "." has none.
    static const QString positionWords = QStringLiteral("万仟佰拾亿仟佰拾万仟佰拾元.角分");
    constexpr int Positions = 16;

    QString text;
    try {
        // toString(2) gives two decimals, as in "1234.50"; an amount it cannot write answers
        // empty.
        text = amount.toString(2);
    } catch (const MoneyOverflow&) {
        return QString();
    }
    QString result;
    if (text.startsWith(QLatin1Char('-'))) {
        result = QStringLiteral("负");
        text.remove(0, 1);
    }
    // The sign is stripped before this test, so the 16 positions hold 13 integer digits, the point
    // and two decimals.
    if (text.size() > Positions)
        return QString();
    text = text.rightJustified(Positions, QLatin1Char(' '));
    // Right-justifying lines each digit up with its position word. Example: "1234.50" becomes 9
    // spaces and then the digits, so '1' at index 9 takes 仟 and '5' at index 14 takes 角.
    for (int i = 0; i < Positions; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('.'))
            continue;
        result += digitWords.at(c.unicode() - '0');
        result += positionWords.at(i);
    }
    return result + QStringLiteral("整");
}

QChar PinyinInitialOfCode(int gbkCode) {
    for (const InitialRange& range : InitialRanges) {
        if (gbkCode >= range.first && gbkCode <= range.last)
            return QLatin1Char(range.letter);
    }
    return QChar(0);
}

QChar PinyinInitial(QChar character) {
    const GbkForm form = gbkFormOf(QStringView(&character, 1));
    // Only a held two-byte form is looked up; ASCII, unheld and other characters give QChar(0).
    return form.held && form.length == 2 ? PinyinInitialOfCode(form.code) : QChar(0);
}

QString PinyinCode(const QString& text) {
    QString code;
    code.reserve(text.size());
    forEachCharacter(text, [&](QStringView character) {
        // A held one-byte form is kept with a to z upper-cased, like the search text in
        // FindListItem; any other length gives QChar(0).
        const GbkForm form = gbkFormOf(character);
        if (!form.held)
            code += QChar(0);
        else if (form.length == 2)
            code += PinyinInitialOfCode(form.code);
        else if (form.length == 1)
            code += asciiUpper(character.toString());
        else
            code += QChar(0);
        return true;
    });
    return code;
}

int FindListItem(const QStringList& items, const QString& searchText, bool byPinyin) {
    const QString wanted = asciiUpper(searchText);
    int candidate = -1;
    // An exact match returns at once, even after an earlier item merely contained the text;
    // otherwise the first containing item wins. Example: items "AB" and "B" with the search "b"
    // give 1.
    for (int i = 0; i < items.size(); ++i) {
        const QString compared = byPinyin ? PinyinCode(items.at(i)) : items.at(i);
        if (compared == wanted)
            return i;
        // Skipping contains for an empty search keeps every item from matching it.
        if (candidate < 0 && !wanted.isEmpty() && compared.contains(wanted))
            candidate = i;
    }
    return candidate;
}

bool PrinterReadyAmong(const QStringList& names,
                       const std::function<bool(const QString&)>& described) {
    // No printer at all: previews still show the pages and printing writes a PDF.
    if (names.isEmpty())
        return true;
    // Names the print system lists but cannot describe mean its set-up is broken.
    if (std::any_of(names.cbegin(), names.cend(), described))
        return true;
    // Reached only when every listed name fails the description test; one describable printer is
    // enough to return true before this.
    Prompt::error(QStringLiteral("打印机设置错误!"), QStringLiteral("错误"));
    return false;
}

bool PrinterReady() {
    return PrinterReadyAmong(QPrinterInfo::availablePrinterNames(), [](const QString& name) {
        return !QPrinterInfo::printerInfo(name).isNull();
    });
}
