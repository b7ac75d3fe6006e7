#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/ledger/MyDataStruct.h"

#include <QString>
#include <functional>

class TdmPublic;

using StockLineList = DocumentLineList<StoreDuctRecord>;

// What the visible lines of a stock document come to. Outgoing documents
// store negative quantities and amounts; what is shown and checked is their size.
Money StockLinesAmount(const StockLineList& lines);
double StockLinesQuantity(const StockLineList& lines);

// Quantities compare at the ledger's precision, so 10 is not "above" 10.00001.
inline constexpr double StockQuantityEpsilon = 0.00005;
// A quantity as the stock-check messages show it.
QString StockCheckQuantity(double value);

// True when a visible line already came from the document numbered `sourceNo`.
bool LinesDrawnFrom(const StockLineList& lines, const QString& sourceNo);
// Takes every line of a stored source document (its stock rows under `sourceId`
// and `winFlag`) as the document's new lines, each named after `sourceNo` and
// then given to `adjust` (may be empty). The document's stored lines stay,
// marked for deletion, or they would linger in the ledger beside the drawn
// ones; its unsaved lines go. False, nothing changed, when the rows cannot be read.
bool DrawSourceLines(TdmPublic& dm, StockLineList& lines, const QString& sourceId,
                     const QString& winFlag, const QString& sourceNo,
                     const std::function<void(StoreDuctRecord&)>& adjust = {});
