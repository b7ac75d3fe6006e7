#include "core/ledger/DeleteGuards.h"

#include "core/ledger/BatchRecount.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/ReturnBooking.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <algorithm>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// One refusal check: the statement finds a row exactly when the document must
// stay. Read on a query of its own, so a caller walking qryCom1 keeps its rows.
enum class Found { Yes, No, Failed };

Found findsRow(TdmPublic& dm, const QString& statement, const QVariantList& values) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return Found::Failed;
    return query.eof() ? Found::No : Found::Yes;
}

struct Check {
    const char* statement;
    const char* refusal;
};

QString firstRefusal(TdmPublic& dm, const QString& id, std::initializer_list<Check> checks) {
    const QVariant key = LedgerSupport::idValue(id.trimmed());
    if (key.isNull() || key.typeId() == QMetaType::QString)
        return DeleteGuards::CheckFailedText;
    for (const Check& check : checks) {
        const QString statement = QString::fromLatin1(check.statement);
        const int markers = static_cast<int>(statement.count(QLatin1Char('?')));
        QVariantList values;
        for (int i = 0; i < markers; ++i)
            values << key;
        switch (findsRow(dm, statement, values)) {
        case Found::Yes:
            return S(check.refusal);
        case Found::Failed:
            return DeleteGuards::CheckFailedText;
        case Found::No:
            break;
        }
    }
    return {};
}

} // namespace

QString SaleDeleteRefusal(TdmPublic& dm, const QString& saleId) {
    return firstRefusal(
        dm, saleId,
        {
            {"SELECT 1 FROM tabSales WHERE SaleID = ? AND COALESCE(ExchOrigin, 0) <> 0",
             ImportedDocumentText},
            {"SELECT 1 FROM tabSales WHERE SaleID = ? AND COALESCE(AuditFlag, 0) <> 0",
             "此销售开单已审核！"},
            // A return line points at the sale's line; a cash-sale return names
            // the bill by its number, one of the return's own set (a line
            // without its return counts as the set's own).
            {"SELECT 1 FROM TabStoreDuct r WHERE r.PriorSubID IN "
             "(SELECT l.ID FROM TabStoreDuct l WHERE l.PID = ? AND l.WinFlag = 1) "
             "AND r.WinFlag = 3 "
             "UNION ALL SELECT 1 FROM tabSaleBackSub b LEFT JOIN tabSaleBack h ON h.SaleBackID = "
             "b.SaleBackID JOIN tabSales s ON s.SaleNO = b.SaleNo AND s.ExchOrigin = "
             "COALESCE(h.ExchOrigin, 0) WHERE s.SaleID = ?",
             "此销售单已被销售退货单引用过，不可删除！"},
            // Any receipt or invoice row, a part of 0 too: none may be left
            // naming a bill that is gone.
            {"SELECT 1 FROM tabReceiveSub WHERE SaleID = ? UNION ALL SELECT 1 FROM tabInvoiceSub "
             "WHERE SaleID = ? AND COALESCE(CTFlag, 0) = 0",
             "此销售单已付过款，不可删除！"},
        });
}

QString ReceiptDeleteRefusal(TdmPublic& dm, const QString& comeInId) {
    return firstRefusal(
        dm, comeInId,
        {
            {"SELECT 1 FROM tabComeIn WHERE ComeInID = ? AND COALESCE(ExchOrigin, 0) <> 0",
             ImportedDocumentText},
            {"SELECT 1 FROM tabComeIn WHERE ComeInID = ? AND COALESCE(AuditFlag, 0) <> 0",
             "此采购开单已审核！"},
            {"SELECT 1 FROM tabPaySub WHERE ComeInID = ? UNION ALL SELECT 1 FROM "
             "tabComeInvoiceSub WHERE SaleID = ? AND COALESCE(CTFlag, 0) = 0",
             "此进货单已付过款，不可删除！"},
            // Issued by an audited document (batrefNum), or named as the batch of
            // any other stock line, audited or not: deleting it would leave that
            // line drawing on nothing.
            {"SELECT 1 FROM TabStoreDuct d WHERE d.PID = ? AND d.WinFlag = 0 AND "
             "(d.batrefNum > 0 OR EXISTS (SELECT 1 FROM TabStoreDuct u "
             "WHERE u.batrefID = d.ID AND u.ID <> d.ID AND COALESCE(u.StrikeFlag, 0) = 0))",
             "商品已经出库不能删除，不可删除！"},
        });
}

std::optional<QList<BatchInUse>> BatchesInUse(TdmPublic& dm, const QString& wholeNo) {
    const QVariant serial = LedgerSupport::idValue(wholeNo.trimmed());
    if (serial.isNull() || serial.typeId() == QMetaType::QString)
        return std::nullopt;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT d.ID, d.DuctID, d.PlaceID, d.batrefNum, n.Drawn FROM TabStoreDuct d "
                "LEFT JOIN (SELECT u.batrefID AS BatchID, -SUM(u.SNumber) AS Drawn FROM "
                "TabStoreDuct u JOIN TabStoreDuct o ON o.ID = u.batrefID WHERE o.WholeNo = ? "
                "AND u.ID <> o.ID AND COALESCE(u.StrikeFlag, 0) = 0 GROUP BY u.batrefID) n ON "
                "n.BatchID = d.ID WHERE d.WholeNo = ? AND d.SNumber > 0 AND d.batrefID = -1 AND "
                "COALESCE(d.StrikeFlag, 0) = 0 AND (d.batrefNum > 0 OR n.BatchID IS NOT NULL) "
                "ORDER BY d.ID"),
            {serial, serial}, 1))
        return std::nullopt;
    QList<BatchInUse> batches;
    for (; !query.eof(); query.next()) {
        const Money issued = query.money(3);
        const Money drawn = query.isNull(4) ? Money() : query.money(4);
        batches << BatchInUse{query.text(0), query.text(1), query.text(2), std::max(issued, drawn)};
    }
    return batches;
}

QString IncomingLinesRefusal(TdmPublic& dm, const QString& wholeNo,
                             const StoreDuctRecordList& lines, const QString& refusal) {
    if (wholeNo.trimmed().isEmpty())
        return {}; // a new document: none of its lines is stored yet
    const auto inUse = BatchesInUse(dm, wholeNo);
    if (!inUse)
        return DeleteGuards::CheckFailedText;
    for (const BatchInUse& batch : *inUse) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&batch](const auto& l) { return l.ID == batch.id; });
        // A stored line the list no longer holds is deleted as well.
        if (line == lines.end() || line->EditState == LineState::Deleted)
            return refusal;
        if (line->EditState == LineState::Loaded)
            continue;
        if (line->Ductid != batch.productId || line->PlaceId != batch.placeId ||
            Money::fromDouble(line->Snumber) < batch.inUse)
            return refusal;
    }
    return {};
}

QString SerialBatchesRefusal(TdmPublic& dm, const QString& wholeNo, const QString& refusal) {
    if (wholeNo.trimmed().isEmpty())
        return {};
    const auto inUse = BatchesInUse(dm, wholeNo);
    if (!inUse)
        return DeleteGuards::CheckFailedText;
    return inUse->isEmpty() ? QString() : refusal;
}

QString GiveBacksRefusal(TdmPublic& dm, const QString& wholeNo, const QHash<QString, Money>& kept,
                         const QString& refusal) {
    // Per batch the document gives back to: what the batch holds with every
    // give-back still waiting (this document's too), and this document's part.
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT b.ID, b.SNumber - b.batrefNum + COALESCE(gb.Back, 0), o.Own "
                           "FROM TabStoreDuct b JOIN (SELECT w.batrefID AS BatchID, SUM(%2) AS "
                           "Own FROM TabStoreDuct w WHERE w.WholeNo = ? AND w.batrefID <> -1 AND "
                           "w.SNumber > 0 AND COALESCE(w.StrikeFlag, 0) = 0 GROUP BY w.batrefID) "
                           "o ON o.BatchID = b.ID LEFT JOIN (%1) gb ON gb.BatchID = b.ID AND "
                           "gb.DuctID = b.DuctID AND gb.PlaceID = b.PlaceID WHERE "
                           "COALESCE(b.StrikeFlag, 0) = 0")
                .arg(BatchRecount::pendingGiveBacks(), WaitingReturnShare(QStringLiteral("w"))),
            {LedgerSupport::idValue(wholeNo)}, 1))
        return DeleteGuards::CheckFailedText;
    for (; !query.eof(); query.next()) {
        const Money after = query.money(1) - query.money(2) + kept.value(query.text(0));
        if (after < Money())
            return refusal;
    }
    return {};
}
