/*
 * Totals and formats the lines of stock documents and replaces a document's lines with those drawn
 * from a stored source document.
 */
#include "core/documents/StockDocumentLines.h"

#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DisplayFormats.h"

#include <cmath>

Money StockLinesAmount(const StockLineList& lines) {
    // Absolute values are summed, so lines of -3 and 2 give 5.
    return lines.sum<Money>([](const StoreDuctRecord& line) { return line.TotMoney.abs(); });
}

double StockLinesQuantity(const StockLineList& lines) {
    return lines.sum<double>([](const StoreDuctRecord& line) { return std::fabs(line.Snumber); });
}

QString StockCheckQuantity(double value) {
    return DisplayFormat::format(QStringLiteral(",0.000;-,0.000"), value);
}

// The comparison with PriorNo is exact, and the search stops at the first match.
bool LinesDrawnFrom(const StockLineList& lines, const QString& sourceNo) {
    for (const StoreDuctRecord& r : lines.rows()) {
        if (r.PriorNo == sourceNo)
            return true;
    }
    return false;
}

bool DrawSourceLines(TdmPublic& dm, StockLineList& lines, const QString& sourceId,
                     const QString& winFlag, const QString& sourceNo,
                     const std::function<void(StoreDuctRecord&)>& adjust) {
    StoreDuctRecordList drawn;
    // When the load fails, the function returns before lines is touched.
    if (!LoadBillStoreDuctsBasic(dm, sourceId, winFlag, drawn))
        return false;
    QList<StoreDuctRecord> next;
    // Stored lines are kept and marked Deleted, while unsaved lines are dropped. For example, two
    // stored lines, one unsaved line and three source lines give five: two deleted and three new.
    for (StoreDuctRecord r : lines.records()) {
        if (r.EditState == LineState::New)
            continue;
        r.EditState = LineState::Deleted;
        next.append(r);
    }
    for (StoreDuctRecord r : drawn) {
        // The ID is cleared so each drawn line is saved as a new row. adjust runs last, so it may
        // still change PriorNo.
        r.ID.clear();
        r.EditState = LineState::New;
        r.PriorNo = sourceNo;
        if (adjust)
            adjust(r);
        next.append(r);
    }
    lines.assign(next);
    return true;
}
