#pragma once

#include "core/platform/Money.h"
#include "core/reports/LedgerWindow.h"

#include <QDate>
#include <QString>

class TdmPublic;

// The invoicing list (TabInvoiceManage) without widgets: the rows of a
// period, the invoiced amount of one row, and where a production row's bill is.
namespace InvoiceManage {

// The source document of a row (formFlag).
enum class Kind { ComeIn = 1, ComeInBack = 2, Sale = 3, SaleBack = 4, Production = 5 };

// The list's result columns, in order.
enum Column { Date, BillNo, Remark, Client, Product, Amount, Invoiced, Strike, RowId, FormFlag };

// The rows dated from `from` to `to`, both days whole, with the client's
// name (empty when the row names none, as a production row does) and the
// product's name and size; a row whose product is gone is left
// out. Ordered by date, then row, so pages never overlap.
LedgerStatement listStatement(const QDate& from, const QDate& to);

// Sets the invoiced amount of row `id`. False when the database refused it
// or the row is gone (another clerk's delete), so the caller can say so.
bool setInvoiceMoney(TdmPublic& dm, qint64 id, Money amount);

// The WorkId of the production bill numbered `workNo`; empty when none.
QString productionBillId(TdmPublic& dm, const QString& workNo);

} // namespace InvoiceManage
