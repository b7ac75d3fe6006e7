#pragma once

#include "core/platform/Money.h"

#include <QString>

class TdmPublic;

// Where the documents that settle a bill keep their parts of it: receipts
// for sales bills, payments for goods receipts.
struct SettlingParts {
    const char* bills;     // the bill headers
    const char* key;       // their key
    const char* total;     // what a bill is due
    const char* parts;     // one row per bill a document gives a part
    const char* partBill;  // the bill a part row names
    const char* partDoc;   // the document a part row belongs to
    const char* part;      // the part
    const char* documents; // the settling documents
    const char* docNumber; // their number
    // A bill within this of its total is settled, as the settling documents' own saves judge it.
    Money within;
    // The refusal of a total below what was given: "%1" the documents'
    // numbers, "%2" what they gave.
    const char* belowText;
    // The bill's flag the parts decide.
    const char* flag = "FinFlag";
    // Which part rows name a bill of this table ("p" the part row): invoice
    // parts name returns too, by the returns' own keys.
    const char* partFilter = "1 = 1";
};

namespace SettledFlags {

extern const SettlingParts SalesReceipts;
extern const SettlingParts PurchasePayments;
extern const SettlingParts SalesInvoices;
extern const SettlingParts PurchaseInvoices;

// Inside the save of a stored bill, once its header row (and so its total)
// is written, which holds the row: a receipt or payment saving a part of it
// waits for this transaction, or has committed before the parts are read.
// A total below what the parts give is refused (`refusal` names the
// documents; the caller rolls back). Otherwise, when parts name the bill and
// `keepFlag` is false, its flag (settled, or invoiced) follows them: set when
// they reach the total. A bill no part names keeps its flag, as does one
// whose flag the clerk set in this very save (`keepFlag`).
// False when refused or a statement failed (`refusal` left empty).
bool Resettle(TdmPublic& dm, const SettlingParts& tables, const QString& billId, bool keepFlag,
              QString* refusal);

} // namespace SettledFlags
