/*
 * Recomputes whether a bill is settled by the documents that pay or invoice it. Each SettlingParts
 * constant names the tables and columns of one pairing, and Resettle builds its SQL from those
 * names. One read gets the bill's total, flag, sum of parts and count of parts. A sum above the
 * total is refused with the documents' numbers; otherwise the flag is rewritten only when it
 * changes.
 */
#include "core/ledger/SettledFlags.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/DataQuery.h"
#include "core/platform/PublicDBUnit.h"

#include <QStringList>

using LedgerSupport::idValue;

namespace SettledFlags {

// The four constants differ in tables, within and refusal text; the two invoice ones also set
// InvoiceFinFlag and keep only part rows with CTFlag 0, and PurchasePayments alone uses
// Money::fromUnits(10) as within.
const SettlingParts SalesReceipts{"tabSales",
                                  "SaleID",
                                  "RecNum",
                                  "tabReceiveSub",
                                  "SaleID",
                                  "RecID",
                                  "ReceiveIt",
                                  "tabReceive",
                                  "RecNo",
                                  Money::fromUnits(100),
                                  "此销售单已由收款单 %1 收款 %2，金额不能少于已收金额！"};

const SettlingParts PurchasePayments{"tabComeIn",
                                     "ComeInID",
                                     "PayNum",
                                     "tabPaySub",
                                     "ComeInID",
                                     "PayID",
                                     "PayIt",
                                     "tabPay",
                                     "PayNo",
                                     Money::fromUnits(10),
                                     "此进货单已由付款单 %1 付款 %2，金额不能少于已付金额！"};

const SettlingParts SalesInvoices{"tabSales",
                                  "SaleID",
                                  "RecNum",
                                  "tabInvoiceSub",
                                  "SaleID",
                                  "RecID",
                                  "ReceiveIt",
                                  "tabInvoice",
                                  "RecNo",
                                  Money::fromUnits(100),
                                  "此销售单已由发票 %1 开票 %2，金额不能少于已开票金额！",
                                  "InvoiceFinFlag",
                                  "COALESCE(p.CTFlag, 0) = 0"};

const SettlingParts PurchaseInvoices{"tabComeIn",
                                     "ComeInID",
                                     "PayNum",
                                     "tabComeInvoiceSub",
                                     "SaleID",
                                     "RecID",
                                     "ReceiveIt",
                                     "tabComeInvoice",
                                     "RecNo",
                                     Money::fromUnits(100),
                                     "此进货单已由发票 %1 开票 %2，金额不能少于已开票金额！",
                                     "InvoiceFinFlag",
                                     "COALESCE(p.CTFlag, 0) = 0"};

namespace {

// Table and column names in the constants are Latin-1 text, pasted straight into the SQL.
QString name(const char* text) {
    return QString::fromLatin1(text);
}

// The numbers of the documents that give the bill a part, in order.
bool documentNumbers(TdmPublic& dm, const SettlingParts& t, const QVariant& bill,
                     QStringList* numbers) {
    // Only parts with a nonzero amount that pass partFilter count; each number appears once,
    // sorted.
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT DISTINCT d.%1 FROM %2 p JOIN %3 d ON d.ID = "
                                             "p.%4 WHERE p.%5 = ? AND p.%6 <> 0 AND %7 ORDER BY "
                                             "d.%1")
                                  .arg(name(t.docNumber), name(t.parts), name(t.documents),
                                       name(t.partDoc), name(t.partBill), name(t.part),
                                       name(t.partFilter)),
                              {bill}, 1))
        return false;
    for (; !query.eof(); query.next())
        *numbers << query.text(0);
    return true;
}

} // namespace

bool Resettle(TdmPublic& dm, const SettlingParts& t, const QString& billId, bool keepFlag,
              QString* refusal) {
    refusal->clear();
    const QVariant bill = idValue(billId);
    Money total;
    Money given;
    bool named = false;
    int flag = 0;
    {
        DataQuery query(dm.acnDB);
        // LEFT JOIN with GROUP BY yields one row even when no part names the bill (sum 0, count
        // 0); no row means the bill is missing, and the answer is false with refusal left empty.
        if (!TdmPublic::ExecQuery(
                query,
                QStringLiteral("SELECT b.%1, COALESCE(b.%7, 0), COALESCE(SUM(p.%2), 0), "
                               "COUNT(p.%3) FROM %4 b LEFT JOIN %5 p ON p.%3 = b.%6 AND %8 WHERE "
                               "b.%6 = ? GROUP BY b.%6, b.%1, b.%7")
                    .arg(name(t.total), name(t.part), name(t.partBill), name(t.bills),
                         name(t.parts), name(t.key), name(t.flag), name(t.partFilter)),
                {bill}, 1) ||
            query.eof())
            return false;
        total = query.money(0);
        // Any stored flag other than 1 reads as 0, so a stored 2 compares as unsettled.
        flag = query.integer(1) == 1 ? 1 : 0;
        given = query.money(2);
        named = query.int64(3) > 0;
    }
    // Example: a total of 500 with parts of 300 and 250 gives 550, refused with both numbers
    // joined by 、 and 550.00.
    if (given > total) {
        QStringList numbers;
        if (!documentNumbers(dm, t, bill, &numbers))
            return false;
        *refusal = QString::fromUtf8(t.belowText)
                       .arg(numbers.join(QStringLiteral("、")), given.toString(2));
        return false;
    }
    if (!named || keepFlag)
        return true;
    // Settled when total and given differ by less than within, so equal amounts give 1; the update
    // runs only when that differs from the flag read.
    const int settled = (total - given).abs() < t.within ? 1 : 0;
    if (settled == flag)
        return true;
    return dm.ExecSql(QStringLiteral("UPDATE %1 SET %3 = ? WHERE %2 = ?")
                          .arg(name(t.bills), name(t.key), name(t.flag)),
                      {settled, bill});
}

} // namespace SettledFlags
