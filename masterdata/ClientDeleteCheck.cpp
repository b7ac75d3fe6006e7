/*
 * Lists the seven tables whose ClientID column can point at a client, each with its refusal text,
 * and passes them to FirstReference. CanDeleteClient turns a non-empty refusal into a warning and
 * false.
 */
#include "masterdata/ClientDeleteCheck.h"

#include "masterdata/ReferenceCheck.h"

#include "core/platform/Prompt.h"

QString ClientDeleteRefusal(TdmPublic& dm, const QString& clientId) {
    // The checks run in this order, so a client with both orders and sales is refused with the
    // order text.
    static const ReferenceCheck checks[] = {
        {"TabOutOrder", "ClientID", "销售订单中有该客户的记录，不能删除！"},
        {"tabSales", "ClientID", "销售开单中有该客户的记录，不能删除！"},
        {"tabReceive", "ClientID", "销售收款中有该客户的记录，不能删除！"},
        {"tabSaleBack", "ClientID", "销售退货中有该客户的记录，不能删除！"},
        {"tabRemain", "ClientID", "预收款中有该客户的记录，不能删除！"},
        {"tabQuote", "ClientID", "报价单中有该客户的记录，不能删除！"},
        {"tabInvoice", "ClientID", "销售发票中有该客户的记录，不能删除！"},
    };
    return FirstReference(dm, clientId, checks);
}

bool CanDeleteClient(TdmPublic& dm, const QString& clientId) {
    const QString refusal = ClientDeleteRefusal(dm, clientId);
    if (refusal.isEmpty())
        return true;
    Prompt::warning(refusal, QStringLiteral("系统提示！"));
    return false;
}
