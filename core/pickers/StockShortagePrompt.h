#pragma once

#include "core/ledger/StockPostings.h"

// True when every line can be served; otherwise the short lines are shown to
// the user in one prompt and the answer is false.
bool CheckStoreEnough(TdmPublic& dm, const StoreDuctRecordList& list, const QString& placeId,
                      const QString& placeName, const QuantityText& quantityText = QtyFormatText);
