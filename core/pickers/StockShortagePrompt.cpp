/*
 * Asks FindStockShortages for the lines the place cannot serve; when there are any, each is listed
 * in red in one modal sale prompt and CheckStoreEnough answers false, otherwise true with nothing
 * shown.
 */
#include "core/pickers/StockShortagePrompt.h"

#include "core/pickers/SalePrompt.h"
#include "core/platform/Prompt.h"

bool CheckStoreEnough(TdmPublic& dm, const StoreDuctRecordList& list, const QString& placeId,
                      const QString& placeName, const QuantityText& quantityText) {
    const QList<StockShortage> shortages = FindStockShortages(dm, list, placeId);
    if (shortages.isEmpty())
        return true;
    ShowStockShortages(shortages, placeName, quantityText);
    return false;
}

void ShowStockShortages(const QList<StockShortage>& shortages, const QString& placeName,
                        const QuantityText& quantityText) {
    TfrmSalePrompt prompt;
    // A shortage's own place name wins; the caller's name is used only when that one is empty.
    for (const StockShortage& shortage : shortages)
        prompt.AddLine(StockShortageText(
                           shortage, shortage.placeName.isEmpty() ? placeName : shortage.placeName,
                           quantityText),
                       Qt::red);
    ModalRunner::exec(prompt);
}
