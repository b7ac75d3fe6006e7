#pragma once

#include "core/platform/Money.h"

#include <QChar>
#include <QColor>
#include <QString>
#include <QStringList>

// Small helpers used by windows everywhere: padding and cleaning of texts,
// number checks, money words for printed bills, pinyin initials for type-ahead.
//
// Widths are counted in bytes of the Chinese code page GBK, as fixed-width
// printed columns need: an ASCII character is one byte, a Chinese
// character two. A character GBK cannot hold counts as the one byte ("?") it
// becomes in that code page.

// Bytes the text takes in GBK.
int GbkByteLength(const QString& text);

// The text followed by spaces up to `width` bytes; a longer text is cut to its
// first `width` bytes. A cut never splits a double-byte character: the
// character is left out and a space takes its place, so the result is always
// exactly `width` bytes wide.
QString PadRight(const QString& text, int width);
// Spaces, then the text, up to `width` bytes; a longer text is cut like PadRight,
// the space that replaces a split character going in front.
QString PadLeft(const QString& text, int width);
// Leading "0"s up to `width` bytes; a longer text is cut to its first `width`
// bytes ("12345" to 4 is "1234"), a split character replaced by a leading "0".
QString ZeroPad(const QString& numberText, int width);

// The text repeated `count` times; empty for a count of 0 or less.
QString RepeatText(const QString& text, int count);
// The text with every occurrence of `part` deleted, searching again from the
// start after each deletion ("aabb" without "ab" is empty). An empty part
// changes nothing.
QString RemoveSubText(const QString& text, const QString& part);
QString ReplaceChar(const QString& text, QChar oldChar, QChar newChar);
// The text without its first "￥" and, when asked, without every ",".
QString StripMoneyText(const QString& moneyText, bool dropCommas);
// " " + count x 100 / total as "#,##0.00" + "%" (" 12.50%"); empty when the
// total is 0 or the count text is not a number.
QString PercentText(const QString& countText, double total);

// Whole text a signed 32-bit integer (leading blanks and a sign allowed).
bool IsIntegerText(const QString& text, bool nonNegativeOnly = false);
// Whole text a decimal number: leading blanks, sign, "." and an exponent
// allowed; nothing may follow; the empty text is not a number.
bool IsNumberText(const QString& text, bool nonNegativeOnly = false);

// Days of the month (Gregorian leap years); 0 for a month outside 1..12.
int MonthDayCount(int year, int month);

// Row colour of a record kind 0..3; any other kind gets the default.
QColor KindColour(int kind, const QColor& defaultColour);

// The amount in Chinese capital money words, one word pair for every position
// of its 16-character text with two decimals, zeros kept as they stand:
// 1234.50 is "壹仟贰佰叁拾肆元伍角零分整". A negative amount gets "负" in front.
// Empty when the amount has more than 13 integer digits (no words for them).
QString MoneyToCapitals(Money amount);

// Pinyin initial "A".."Z" of a Chinese character from its GBK code (first
// byte x 256 + second byte); QChar(0) when the code lies in no letter's range.
// The ranges are kept exactly as the stored mnemonic codes were made, so the
// codes 53641..53688 give QChar(0) too.
QChar PinyinInitial(QChar character);
QChar PinyinInitialOfCode(int gbkCode);

// The mnemonic code of a text, one character for every character of the text:
// a double-byte character gives its pinyin initial, or QChar(0) when it has
// none (also a character GBK cannot hold); any other character gives itself,
// ASCII letters upper-cased. The QChar(0)s stay in place, so codes line up with
// their texts and compare as they were stored.
QString PinyinCode(const QString& text);

// Index of the item equal to the search text (ASCII letters upper-cased) or,
// failing that, of the first item containing it; -1 when none. With byPinyin
// the items' PinyinCode is compared instead of their text. The empty search
// text is found only in an empty item.
int FindListItem(const QStringList& items, const QString& searchText, bool byPinyin);

// False (after telling the user, titled "错误") when the print system lists
// printers it cannot describe. A machine without any printer is ready: its
// previews show the pages and printing writes a PDF. Print commands call it first.
bool PrinterReady();
