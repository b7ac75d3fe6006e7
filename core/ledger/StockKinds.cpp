/*
 * Holds the table of stock movement kinds and the lookups built on it. FindStockKind picks a row
 * by WinFlag and text, StockKindText chooses a text by the quantity's sign, and QuantityFitsKind
 * checks a quantity's sign against the row's direction. StampStockHeader copies header values onto
 * lines, filling each Remark from that line's own sign when the header gives none.
 */
#include "core/ledger/StockKinds.h"

const QList<StockKind>& StockKinds() {
    using D = StockDirection;
    // Built once on first call; WinFlag 6 has two rows, and 商品拆卸 appears under both -6 and 6.
    static const QList<StockKind> kinds{
        {-6, QStringLiteral("商品拆卸"), D::BySign},
        {-5, QStringLiteral("商品盘亏"), D::Out},
        {0, QStringLiteral("进货入库"), D::In},
        {1, QStringLiteral("销售出货"), D::Out},
        {2, QStringLiteral("进货退货"), D::Out},
        {3, QStringLiteral("销售退货"), D::In},
        {4, QStringLiteral("商品入库"), D::In},
        {5, QStringLiteral("商品盘盈"), D::In},
        {6, QStringLiteral("商品组装"), D::BySign},
        {6, QStringLiteral("商品拆卸"), D::BySign},
        {7, QStringLiteral("商品出库(调拨)"), D::Out},
        {7, QStringLiteral("商品入库(调拨)"), D::In},
        {8, QStringLiteral("领料出库"), D::Out},
        {9, QStringLiteral("退料入库"), D::In},
        {11, QStringLiteral("商品报废"), D::Out},
        {22, QStringLiteral("费用分摊"), D::CostOnly},
        {23, QStringLiteral("库存调价"), D::CostOnly},
    };
    return kinds;
}

// An exact text match wins; otherwise the first row of that WinFlag. Example: (6, "商品拆卸") gives
// the second 6 row, (6) alone gives 商品组装.
std::optional<StockKind> FindStockKind(int winFlag, const QString& remark) {
    std::optional<StockKind> first;
    for (const StockKind& kind : StockKinds()) {
        if (kind.winFlag != winFlag)
            continue;
        if (kind.remark == remark)
            return kind;
        if (!first)
            first = kind;
    }
    return first;
}

QString StockKindText(int winFlag, double quantity) {
    // Zero counts as in for a transfer and as 商品组装 for kind 6; -> needs no check because the table
    // holds kind 7 rows.
    if (winFlag == 7)
        return FindStockKind(7, quantity < 0 ? QStringLiteral("商品出库(调拨)")
                                             : QStringLiteral("商品入库(调拨)"))
            ->remark;
    if (winFlag == 6)
        return quantity < 0 ? QStringLiteral("商品拆卸") : QStringLiteral("商品组装");
    const auto kind = FindStockKind(winFlag);
    return kind ? kind->remark : QString();
}

bool QuantityFitsKind(int winFlag, const QString& remark, double quantity) {
    // A transfer's text decides its direction; without one, either way fits.
    if (winFlag == 7 && remark != QStringLiteral("商品出库(调拨)") &&
        remark != QStringLiteral("商品入库(调拨)"))
        return true;
    const auto kind = FindStockKind(winFlag, remark);
    if (!kind)
        return false;
    // Example: kind 1 (Out) with quantity 3 fails, kind 22 passes only 0, and BySign kinds pass
    // any quantity.
    switch (kind->direction) {
    case StockDirection::In:
        return quantity >= 0;
    case StockDirection::Out:
        return quantity <= 0;
    case StockDirection::CostOnly:
        return quantity == 0;
    case StockDirection::BySign:
        return true;
    }
    return false;
}

bool LineFitsKind(const StoreDuctRecord& line) {
    bool ok = false;
    // The text is trimmed before toInt, so " 3" reads as 3.
    const int winFlag = line.WinFlag.trimmed().toInt(&ok);
    return ok && QuantityFitsKind(winFlag, line.Remark, line.Snumber);
}

void StampStockHeader(StoreDuctRecordList& lines, const StockHeader& header) {
    const int winFlag = header.winFlag.toInt();
    for (StoreDuctRecord& line : lines) {
        line.Pid = header.pid;
        if (!header.placeId.isEmpty())
            line.PlaceId = header.placeId;
        line.RecDate = header.recDate;
        line.Remark =
            header.remark.isEmpty() ? StockKindText(winFlag, line.Snumber) : header.remark;
        line.BillNO = header.billNo;
        line.WinFlag = header.winFlag;
        line.WholeNo = header.wholeNo;
    }
}
