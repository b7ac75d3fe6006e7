#pragma once

#include <QString>

class TdmPublic;

// Deletes a stored goods receipt (`tabComeIn.ComeInID`, kind 0): its stock
// rows and header, in the caller's transaction (or its own). The receipt is
// locked first and ReceiptDeleteRefusal asked again: a payment or invoice
// saved since the window's check keeps it (their saves lock it too). Its
// window and the record browser delete through this one routine. False when
// refused (`refusal` gets the guard's text), the receipt is gone or a
// statement failed (`refusal` left empty).
bool DeleteGoodsReceipt(TdmPublic& dm, const QString& comeInId, QString* refusal = nullptr);
