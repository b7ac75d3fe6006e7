#pragma once

#include <QString>

class TdmPublic;

// What a save may write as an amount: every figure a stored column keeps
// exactly on both backends (Money::fitsStored). The data module refuses a
// statement that binds one past it (DbConnection::metPastStoredLimit); the
// sums the database adds up itself (a party's balance, the kept totals) are
// checked here, inside the save's transaction, before it commits.
namespace AmountLimit {

// The refusal naming the field a stored column holds and the limit:
// "总金额超出范围（最多15位有效数字，…）".
QString refusal(const QString& table, const QString& column);

// Inside the save's transaction, after its writes: whether every balance and
// kept total the database summed still fits. One that passes the limit is
// read again row by row, exactly, so both backends answer alike though
// SQLite keeps the sum as a double. False, with `refusal` set, when one does
// not fit; false with `refusal` empty when a statement failed.
bool keptSumsFit(TdmPublic& dm, QString* refusal);

} // namespace AmountLimit
