/*
 * A second CanDeleteClient that is compiled only when masterdata/ClientDeleteCheck.h cannot be
 * included. It runs its own existence queries instead of FirstReference and shows the warnings
 * itself.
 */
#include "masterdata/ClientRefusal.h"

#if !__has_include("masterdata/ClientDeleteCheck.h")
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

bool CanDeleteClient(TdmPublic& dm, const QString& clientId) {
    static const struct {
        const char* statement;
        const char* refusal;
    } checks[] = {
        {"SELECT 1 FROM tabOutOrder WHERE ClientID = ? LIMIT 1",
         "销售订单中有该客户的记录，不能删除！"},
        {"SELECT 1 FROM tabSales WHERE ClientID = ? LIMIT 1",
         "销售开单中有该客户的记录，不能删除！"},
        {"SELECT 1 FROM tabReceive WHERE ClientID = ? LIMIT 1",
         "销售收款中有该客户的记录，不能删除！"},
        {"SELECT 1 FROM tabSaleBack WHERE ClientID = ? LIMIT 1",
         "销售退货中有该客户的记录，不能删除！"},
        {"SELECT 1 FROM tabRemain WHERE ClientID = ? LIMIT 1", "该客户有预收款记录，不能删除！"},
        {"SELECT 1 FROM tabQuote WHERE ClientID = ? LIMIT 1", "报价单中有该客户的记录，不能删除！"},
        {"SELECT 1 FROM tabInvoice WHERE ClientID = ? LIMIT 1", "发票中有该客户的记录，不能删除！"},
    };
    const QString title = QStringLiteral("系统提示！");
    for (const auto& check : checks) {
        DataQuery query(dm.acnDB);
        // The client id is bound as an integer, and LIMIT 1 stops each probe at the first matching
        // row. A probe the database refuses ends the loop as a refusal, not as a pass.
        if (!TdmPublic::ExecQuery(query, QString::fromUtf8(check.statement),
                                  {clientId.toLongLong()}, 1)) {
            Prompt::warning(QStringLiteral("删除失败！"), title);
            return false;
        }
        // Any row at all means a reference, so the check's own text is shown. The remaining tables
        // are not queried.
        if (!query.eof()) {
            Prompt::warning(QString::fromUtf8(check.refusal), title);
            return false;
        }
    }
    return true;
}
#endif
