#include "core/pickers/StockShortagePrompt.h"

#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"

bool CheckStoreEnough(TdmPublic& dm, const StoreDuctRecordList& list, const QString& placeId,
                      const QString& placeName, const QuantityText& quantityText) {
    const QList<StockShortage> shortages = FindStockShortages(dm, list, placeId);
    if (shortages.isEmpty())
        return true;
    TfrmSalePrompt prompt;
    for (const StockShortage& shortage : shortages)
        prompt.AddLine(StockShortageText(shortage, placeName, quantityText), Qt::red);
    ModalRunner::exec(prompt);
    return false;
}
