#pragma once

#include <QString>

class TdmPublic;

// Whether a stored document may be deleted, asked once for every window that
// deletes one (its own window and the record browser). Each answers the
// refusal text as the user reads it, or an empty text when the document may
// go. A check that cannot be read refuses: a lost answer must not let a paid
// document be deleted.
namespace DeleteGuards {

// What a refusal says when a check query failed.
inline const QString CheckFailedText = QStringLiteral("删除失败！");

} // namespace DeleteGuards

// A sales bill or cash sale (`tabSales.SaleID`): audited ("此销售开单已审核！"),
// taken back by a sales return ("此销售单已被销售退货单引用过，不可删除！"),
// or received on by any receipt line above 0 ("此销售单已付过款，不可删除！").
QString SaleDeleteRefusal(TdmPublic& dm, const QString& saleId);

// A goods receipt (`tabComeIn.ComeInID`): audited ("此采购开单已审核！"), paid
// by any payment line above 0 ("此进货单已付过款，不可删除！"), or issued from
// one of its batches or drawn on by any stock line, audited or not
// ("商品已经出库不能删除，不可删除！").
QString ReceiptDeleteRefusal(TdmPublic& dm, const QString& comeInId);
