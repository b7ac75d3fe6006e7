#pragma once

#include <QString>

class TdmPublic;

// Deletes a stored sales bill or cash sale (`tabSales.SaleID`): the header
// row and its stock rows, in the caller's transaction (or its own). A cash
// sale booked its lines into their sales order lines when it was saved, so
// it gives those quantities back and settles the orders again first; a sales
// bill books only at its audit, and an audited bill is never deleted. The
// bill windows and the record browser delete through this one routine, after
// SaleDeleteRefusal let them. False when the sale is gone or a statement failed.
bool DeleteSaleDocument(TdmPublic& dm, const QString& saleId);
