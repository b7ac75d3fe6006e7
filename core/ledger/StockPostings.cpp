#include "core/ledger/StockPostings.h"

#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DisplayFormats.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

#include <cmath>

using LedgerSupport::failed;
using LedgerSupport::idValue;

bool DelBillStoreDuct(TdmPublic& dm, const QString& wholeNo) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE WholeNo = ? "
                                   "RETURNING PlaceID, DuctID, SNumber, WinFlag"),
                    {idValue(wholeNo)}, 1))
        return false;
    StockOnHandChanges changes;
    QStringList products;
    for (DataQuery& query = dm.qryCom1; !query.eof(); query.next()) {
        changes.addRow(query, -1);
        if (!products.contains(query.text(1)))
            products.append(query.text(1));
    }
    dm.qryCom1.close();
    if (!changes.apply(dm))
        return false;
    for (const QString& product : products) {
        if (!DuctChangedHook(dm, product))
            return false;
    }
    return guard.commit();
}

bool StoreDuctHook(TdmPublic& dm, const StoreDuctRec& movement, qint64 pid) {
    StoreDuctRecord line;
    line.EditState = LineState::New;
    line.Pid = QString::number(pid);
    line.PlaceId = movement.PlaceID;
    line.Ductid = movement.DuctID;
    line.RecDate = movement.RecDate;
    line.Remark = movement.Remark;
    line.BillNO = movement.BillNo;
    line.CUnit = movement.CUnit;
    line.Snumber = movement.SNumber.toDouble();
    line.Uprice = movement.CostPrice;
    line.CostPrice = movement.CostPrice;
    line.Rebate = Money::fromInt(1);
    const Money amount = movement.CostMoney.abs();
    line.costMoney = movement.SNumber.isNegative() ? -amount
                     : movement.SNumber.isZero()   ? movement.CostMoney
                                                   : amount;
    line.TotMoney = line.costMoney;
    line.WinFlag = movement.WinFlag;
    line.WholeNo = movement.WholeNo;
    return InsertStoreDuct(dm, line);
}

bool DuctChangedHook(TdmPublic& dm, const QString& productId) {
    const QVariant product = idValue(productId);
    if (!dm.ExecSql(
            QStringLiteral(
                "SELECT COALESCE(SUM(CostMoney), 0), COALESCE(SUM(SNumber), 0) "
                "FROM TabStoreDuct WHERE DuctID = ? AND (WinFlag < 12 OR WinFlag IN (22, 23))"),
            {product}, 1))
        return failed(dm.acnDB);
    const Money value = dm.qryCom1.eof() ? Money() : dm.qryCom1.money(0);
    const Money quantity = dm.qryCom1.eof() ? Money() : dm.qryCom1.money(1);
    dm.qryCom1.close();
    if (quantity <= Money())
        return true;
    const auto costPrice = value.dividedBy(quantity);
    if (!dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = ? WHERE ID = ?"),
                    {costPrice->toVariant(), product}))
        return failed(dm.acnDB);
    return true;
}

QList<StockShortage> FindStockShortages(TdmPublic& dm, const StoreDuctRecordList& list,
                                        const QString& placeId) {
    QList<StockShortage> shortages;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const StoreDuctRecord& line = list[i];
        if (line.EditState == LineState::Deleted)
            continue;
        const double needed =
            Money::fromDouble(std::fabs(line.Snumber) - std::fabs(line.LoadedSnumber)).toDouble();
        if (needed <= 0)
            continue;
        const double available = GetLineRemain(dm, placeId, line.batrefID);
        if (needed > available)
            shortages.append({i, line.ProductName, available, needed});
    }
    return shortages;
}

QString QtyFormatText(double quantity) {
    return DisplayFormat::format(QtyFormat, quantity);
}

QString StockShortageText(const StockShortage& shortage, const QString& placeName,
                          const QuantityText& quantityText) {
    return QStringLiteral("Line") + QString::number(shortage.index) + QStringLiteral(": 商品[") +
           shortage.productName + QStringLiteral("] 在仓库[") + placeName +
           QStringLiteral("]中只剩:") + quantityText(shortage.available) +
           QStringLiteral(" 不够出 ") + quantityText(shortage.needed);
}
