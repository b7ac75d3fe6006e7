#pragma once

#include <QString>

class TdmPublic;

// Whether a client may be deleted: no document, advance, quotation or invoice
// may point at it. Shared by the client window and the record browser.
//
// The refusal text, in the order the checks run ("销售订单中有该客户的记录，
// 不能删除！" ...), or empty when nothing refers to the client. A check that
// cannot be read refuses ("删除失败！"): a client with documents must never be
// deleted because a query failed.
QString ClientDeleteRefusal(TdmPublic& dm, const QString& clientId);

// The same check, telling the user the refusal (warning, title "系统提示！").
bool CanDeleteClient(TdmPublic& dm, const QString& clientId);
