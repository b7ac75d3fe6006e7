#pragma once

#include <QString>

class TdmPublic;

// Whether a client may be deleted: no order, sale, receipt, return, advance,
// quotation or invoice may point at it. The first refusal is told (warning,
// title "系统提示！"); a check that cannot be read refuses ("删除失败！"), so a
// client with documents is never deleted because a query failed.
bool CanDeleteClient(TdmPublic& dm, const QString& clientId);
