#include "core/ledger/OrderBooking.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"

#include <cmath>

using LedgerSupport::idValue;

namespace OrderBooking {

namespace {

bool isLineId(const QString& text) {
    const QString id = text.trimmed();
    return !id.isEmpty() && id != QLatin1String("0") && id != QLatin1String("-1") &&
           LedgerSupport::isWholeNumber(id);
}

// The first value of a one-row query; `found` false when it returned no row.
bool firstText(TdmPublic& dm, const QString& sql, const QVariantList& values, QString* text) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, sql, values, 1)) {
        dm.acnDB.markFailed();
        return false;
    }
    text->clear();
    if (!query.eof())
        *text = query.text(0);
    return true;
}

} // namespace

bool TargetLine(TdmPublic& dm, const OrderTables& t, const StoreDuctRecord& line, QString* target) {
    target->clear();
    const QString order = line.PriorNo.trimmed();
    if (order.isEmpty())
        return true;
    const QString join = QStringLiteral("SELECT s.ID FROM ") + t.lines +
                         QStringLiteral(" s JOIN ") + t.header +
                         QStringLiteral(" o ON o.OrderID = s.OrderID WHERE o.OrderNO = ? AND "
                                        "s.ProductID = ? ");
    const QVariant product = idValue(line.Ductid);
    const QString own = line.PriorSubID.trimmed();
    const bool namesNoLine =
        own.isEmpty() || own == QLatin1String("-1") || own == QLatin1String("0");
    if (!namesNoLine && !isLineId(own))
        return true;
    if (isLineId(own)) {
        // Its own order line: a line of that order with its product. IDs of
        // order lines and of batch rows come from two tables and may be equal,
        // so a line's batch never tells it apart.
        if (!firstText(dm, join + QStringLiteral("AND s.ID = ?"), {order, product, idValue(own)},
                       target))
            return false;
        // Lines written before typed lines dropped the batch from PriorSubID
        // still carry it there: they name the order but none of its lines.
        if (!target->isEmpty() || own != line.batrefID.trimmed())
            return true;
    }
    return firstText(dm, join + QStringLiteral("ORDER BY s.ID LIMIT 1"), {order, product}, target);
}

bool AdjustOrderFetch(TdmPublic& dm, const OrderTables& t, const QString& lineId, double quantity) {
    if (!isLineId(lineId) || quantity == 0)
        return true;
    const QVariant q = LedgerSupport::quantityValue(quantity);
    // One statement: the clamp cannot be lost between an add and its check.
    return dm.ExecSql(
        QStringLiteral("UPDATE ") + t.lines +
            QStringLiteral(" SET FetchNum = CASE "
                           "WHEN COALESCE(FetchNum, 0) + ? < 0 THEN 0 "
                           "WHEN COALESCE(FetchNum, 0) + ? > CurNumber THEN CurNumber "
                           "ELSE COALESCE(FetchNum, 0) + ? END WHERE ID = ?"),
        {q, q, q, idValue(lineId)});
}

bool UpdateOrderFinFlags(TdmPublic& dm, const OrderTables& t, const QStringList& numbers) {
    for (const QString& number : numbers) {
        QString open;
        if (!firstText(dm,
                       QStringLiteral("SELECT COUNT(*) FROM ") + t.header +
                           QStringLiteral(" o JOIN ") + t.lines +
                           QStringLiteral(" s ON s.OrderID = o.OrderID WHERE o.OrderNO = ? AND "
                                          "ABS(COALESCE(s.CurNumber, 0) - COALESCE(s.FetchNum, 0)) "
                                          "> 0.001"),
                       {number}, &open))
            return false;
        if (!dm.ExecSql(QStringLiteral("UPDATE ") + t.header +
                            QStringLiteral(" SET FinFlag = ? WHERE OrderNO = ?"),
                        {open.toLongLong() == 0 ? 1 : 0, number}))
            return false;
    }
    return true;
}

QStringList OrderNumbers(const StoreDuctRecordList& lines) {
    QStringList numbers;
    for (const StoreDuctRecord& line : lines) {
        const QString number = line.PriorNo.trimmed();
        if (line.EditState < LineState::Deleted && !number.isEmpty() && !numbers.contains(number))
            numbers << number;
    }
    return numbers;
}

bool PostOrderFetch(TdmPublic& dm, const OrderTables& t, const StoreDuctRecordList& lines,
                    int sign) {
    for (const StoreDuctRecord& line : lines) {
        if (line.EditState >= LineState::Deleted)
            continue;
        QString target;
        if (!TargetLine(dm, t, line, &target) ||
            !AdjustOrderFetch(dm, t, target, sign * std::fabs(line.Snumber)))
            return false;
    }
    return UpdateOrderFinFlags(dm, t, OrderNumbers(lines));
}

} // namespace OrderBooking
