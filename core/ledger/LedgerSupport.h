#pragma once

#include "core/platform/Money.h"

#include <QString>
#include <QVariant>

class DbConnection;

// Small conversions shared by the ledger routines: records carry texts and
// doubles, the database takes typed bound values.
namespace LedgerSupport {

// A decimal ID text as an integer; empty text as NULL; anything else as it
// stands, so that the database refuses it rather than storing a guess.
QVariant idValue(const QString& text);
// A "yyyy-mm-dd" (or full date-time) text as a date-time; empty or unreadable as NULL.
QVariant dateValue(const QString& text);
// A quantity for a money column: rounded to 1/10000 on the way in.
QVariant quantityValue(double quantity);
// A stored date read back as "yyyy-mm-dd" (empty for NULL).
QString dateText(const QVariant& stored);

// A whole number, as IDs, kinds and serials are written ("12", "-1").
bool isWholeNumber(const QString& text);
// A date in the form the documents write it: "yyyy-mm-dd", or a full
// "yyyy-mm-dd hh:mm:ss" date-time.
bool isDateText(const QString& text);
// A stored StrikeFlag that marks a reversed row.
inline bool isReversed(const QVariant& strikeFlag) {
    return !strikeFlag.isNull() && strikeFlag.toLongLong() == 1;
}

// A step of a routine failed: the caller's transaction, when there is one, can
// no longer commit. Always returns false, for `return failed(...)`.
bool failed(DbConnection& connection);

} // namespace LedgerSupport
