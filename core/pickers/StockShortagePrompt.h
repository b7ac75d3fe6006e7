#pragma once

#include "core/ledger/StockPostings.h"

// True when every line can be served; otherwise the short lines are shown to
// the user in one prompt and the answer is false.
bool CheckStoreEnough(TdmPublic& dm, const StoreDuctRecordList& list, const QString& placeId,
                      const QString& placeName, const QuantityText& quantityText = QtyFormatText);

// Shows the short lines in one prompt; a shortage that names its own
// warehouse is shown with it, the others with `placeName`.
void ShowStockShortages(const QList<StockShortage>& shortages, const QString& placeName = {},
                        const QuantityText& quantityText = QtyFormatText);
