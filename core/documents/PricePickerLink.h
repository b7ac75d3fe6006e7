#pragma once

#include <QString>

class QWidget;

// The special-price picker ("选择商品价格") for a document window of a folder
// that cannot name it: opened through the window registry, modally, with the
// window itself as the receiver of the chosen lines. Mode 4 purchase order,
// 5 goods receipt, 6 purchase return. False when nobody registered the picker.
bool OpenSpecialPrices(QWidget* window, int mode, const QString& partyId, const QString& partyName);
