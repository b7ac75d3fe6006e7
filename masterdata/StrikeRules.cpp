#include "masterdata/StrikeRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/BatchRecount.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/OrderBooking.h"
#include "core/ledger/ReturnBooking.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"

#include <QDate>
#include <QSet>

namespace StrikeRules {

const QString CheckFailedText = QStringLiteral("无法检查此单据，不能反冲！");

namespace {

using Reopen = StrikeKind::Reopen;

const QString SoldText = QStringLiteral("此单据已卖出商品，不能冲单！");
const QString MissingText = QStringLiteral("库中没有此单据，不能冲单！");

StrikeKind kind(QList<int> modes, const char* caption, const char* table, const char* number,
                const char* key, int lineKind, bool invoicing = false,
                Reopen reopen = Reopen::None) {
    StrikeKind k;
    k.modes = std::move(modes);
    k.caption = QString::fromUtf8(caption);
    k.table = QString::fromLatin1(table);
    k.numberColumn = QString::fromLatin1(number);
    k.keyColumn = QString::fromLatin1(key);
    k.lineKind = lineKind;
    k.invoicing = invoicing;
    k.reopen = reopen;
    k.headerTable = k.table;
    return k;
}

const QList<StrikeKind>& kinds() {
    static const QList<StrikeKind> all = [] {
        QList<StrikeKind> list{
            kind({3, 13}, "进货入库红字反冲", "tabComeIn", "ComeInNo", "ComeInID", 0, true,
                 Reopen::PurchaseOrders),
            kind({4, 14}, "销售单红字反冲", "tabSales", "SaleNO", "SaleID", 1, true,
                 Reopen::SalesOrders),
            kind({5, 15}, "付款单红字反冲", "", "PayNo", "ID", -1),
            kind({6, 16}, "收款单红字反冲", "", "RecNo", "ID", -1),
            kind({50, 61, 62}, "进仓单红字反冲", "tabComeIn", "ComeInNo", "ComeInID", 4),
            kind({51, 65}, "领料单红字反冲", "tabComeIn", "ComeInNo", "ComeInID", 8),
            kind({52, 66}, "退料单红字反冲", "tabComeIn", "ComeInNo", "ComeInID", 9),
            kind({53, 63}, "盘点单红字反冲", "TabCheck", "ChkNo", "ID", -2),
            kind({54, 64}, "调拨单红字反冲", "tabComeIn", "ComeInNo", "ComeInID", 7),
            kind({80, 180}, "库存报废红字反冲", "tabComeIn", "ComeInNo", "ComeInID", 11),
            kind({100, 104}, "进货订单红字反冲", "TabInOrder", "OrderNO", "OrderID", -1),
            kind({101, 105}, "进货退货红字反冲", "tabComeInBack", "ComeInBackNo", "ComeInBackID", 2,
                 true),
            kind({102, 106}, "销售订单红字反冲", "TabOutOrder", "OrderNO", "OrderID", -1),
            kind({103, 107}, "销售退货红字反冲", "tabSaleBack", "SaleBackNo", "SaleBackID", 3,
                 true),
            kind({189, 191}, "生产报废红字反冲", "TabWork", "WorkNo", "WorkId", -1),
        };
        // Payments and receipts mark no document, but their headers still
        // tell whether they were reversed.
        list[2].headerTable = QStringLiteral("tabPay");
        list[3].headerTable = QStringLiteral("tabReceive");
        return list;
    }();
    return all;
}

// The rows of a one-column query, read before anything else runs on the runner.
bool readColumn(TdmPublic& dm, const QString& statement, const QVariantList& values,
                QStringList* out) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return false;
    while (!query.eof()) {
        out->append(query.text(0));
        query.next();
    }
    return true;
}

bool sumAbove(TdmPublic& dm, const QString& statement, const QString& billNo, bool* above) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, statement, {billNo}, 1))
        return false;
    *above = !query.eof() && query.money(0) > Money();
    return true;
}

// The document's stock rows, held until the reversal ends, in key order as
// every save holds the batches it names.
bool holdStockLines(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    return RowLocks::HoldWhereInKeyOrder(
        dm, QStringLiteral("TabStoreDuct"), QStringLiteral("ID"),
        QStringLiteral("WholeNo IN (SELECT WholeNo FROM ") + kind.table +
            QStringLiteral(" WHERE ") + kind.numberColumn + QStringLiteral(" = ?") +
            OwnOriginOnly(kind.table) + QStringLiteral(" AND WholeNo IS NOT NULL)"),
        {billNo});
}

// The serials of the document's own rows (not those of another set's
// document typed with the same number).
QString ownSerials(const StrikeKind& kind) {
    return QStringLiteral("SELECT WholeNo FROM ") + kind.table + QStringLiteral(" WHERE ") +
           kind.numberColumn + QStringLiteral(" = ?") + OwnOriginOnly(kind.table) +
           QStringLiteral(" AND WholeNo IS NOT NULL");
}

// The batches the document's stock rows drew on, then the products' running
// totals they add to, each in key order: the order every save takes them in.
// Held before the document is marked, since marking it takes its rows off
// the monthly totals, and before the rows are flagged one by one.
bool holdBatchesAndTotals(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    const QString lines = QStringLiteral("(WholeNo IN (") + ownSerials(kind) +
                          QStringLiteral(") OR (BillNo = ? AND COALESCE(WholeNo, 0) = 0)) "
                                         "AND COALESCE(StrikeFlag, 0) = 0");
    return HoldBatchesThenTotalsOfLines(dm, lines, {billNo, billNo});
}

// The document's stock effect undone through the ledger, by its serial: its
// lines flagged, out of stock on hand, batches given back, products re-costed.
bool reverseStockLines(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    QStringList serials;
    if (!readColumn(dm, ownSerials(kind), {billNo}, &serials))
        return false;
    for (const QString& serial : serials)
        if (!ReverseBillStoreDucts(dm, serial))
            return false;
    // Lines that name the bill but carry no serial (imported documents) are
    // flagged as the bill's own. A line with a serial belongs to the document
    // of that serial: another kind's document typed with the same number keeps it.
    return dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET StrikeFlag = 1 WHERE BillNo = ? AND "
                                     "COALESCE(WholeNo, 0) = 0 AND COALESCE(StrikeFlag, 0) = 0"),
                      {billNo});
}

// A reversed document counts nowhere: the cash, bank and balance rows it
// posted (a return's refund) go, as when it is deleted, and the party's
// balance is recomputed. What it gave a balance that has been spent since
// is not taken back: the reversal is refused, saying so in `refusal`.
bool reverseMoneyRows(TdmPublic& dm, const StrikeKind& kind, const QString& billNo,
                      QString* refusal) {
    QStringList serials;
    if (!readColumn(dm,
                    QStringLiteral("SELECT WholeNo FROM ") + kind.table +
                        QStringLiteral(" WHERE ") + kind.numberColumn + QStringLiteral(" = ?") +
                        OwnOriginOnly(kind.table) +
                        QStringLiteral(" AND COALESCE(WholeNo, 0) <> 0"),
                    {billNo}, &serials))
        return false;
    for (const QString& serial : serials) {
        RemainGuard balances(dm, serial);
        if (!balances.holdOwners() || !DelMoney(dm, serial) || !DelRemainsOf(dm, serial) ||
            !balances.verify(refusal))
            return false;
    }
    return true;
}

// An audited return took its quantity from the lines it was drawn from
// (BackNum): its reversal gives that back, before its rows are struck.
bool giveBackReturned(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    if (kind.lineKind != 2 && kind.lineKind != 3)
        return true;
    QStringList serials;
    if (!readColumn(dm,
                    QStringLiteral("SELECT WholeNo FROM ") + kind.table +
                        QStringLiteral(" WHERE ") + kind.numberColumn + QStringLiteral(" = ?") +
                        OwnOriginOnly(kind.table) +
                        QStringLiteral(" AND WholeNo IS NOT NULL AND AuditFlag = 1"),
                    {billNo}, &serials))
        return false;
    for (const QString& serial : serials)
        if (!TakeBackReturnedQuantities(dm, serial))
            return false;
    return true;
}

// A cash sale delivered its order lines when it was saved, a sales bill when
// it was audited; a bill never audited delivered nothing and gives nothing back.
bool giveBackSaleOrders(TdmPublic& dm, const QString& billNo) {
    QStringList booked;
    if (!readColumn(
            dm,
            QStringLiteral("SELECT SaleID FROM tabSales WHERE SaleNO = ? AND ExchOrigin = 0 "
                           "AND (COALESCE(SaleFlag, 0) <> 0 OR COALESCE(AuditFlag, 0) = 1)"),
            {billNo}, &booked))
        return false;
    for (const QString& saleId : booked) {
        StoreDuctRecordList stored;
        if (!LoadBillStoreDucts(dm, saleId, QStringLiteral("1"), stored) ||
            !OrderBooking::PostOrderFetch(dm, OrderBooking::SalesOrders, stored, -1))
            return false;
    }
    return true;
}

// The batch rebuild caps what a batch can no longer cover: once the rows
// are struck, the batches they gave back to (a count's gain, a material or
// sales return) are checked, so goods issued again since refuse the
// reversal instead of leaving a batch that issued more than it holds.
bool batchesStillCover(TdmPublic& dm, const StrikeKind& kind, const QString& billNo,
                       QList<StockShortage>* shortages) {
    QStringList serials;
    if (!readColumn(dm,
                    QStringLiteral("SELECT WholeNo FROM ") + kind.table +
                        QStringLiteral(" WHERE ") + kind.numberColumn + QStringLiteral(" = ?") +
                        OwnOriginOnly(kind.table) + QStringLiteral(" AND WholeNo IS NOT NULL"),
                    {billNo}, &serials))
        return false;
    for (const QString& serial : serials) {
        const auto found = BatchRecount::ShortAtRebuild(dm, serial, -1);
        if (!found)
            return false;
        if (!found->isEmpty()) {
            if (shortages)
                *shortages = *found;
            return false;
        }
    }
    return true;
}

// The header the reversal locks by number is not there: gone since the list
// was read, or the number is only one that another set's document carries.
// Empty when that cannot be read.
QString missingDocument(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    if (!CarriesOrigin(kind.table))
        return MissingText;
    QStringList numbers;
    if (!readColumn(dm,
                    QStringLiteral("SELECT ") + kind.numberColumn + QStringLiteral(" FROM ") +
                        kind.table + QStringLiteral(" WHERE ") + kind.numberColumn +
                        QStringLiteral(" = ?"),
                    {billNo}, &numbers))
        return {};
    return numbers.isEmpty() ? MissingText : ImportedText;
}

// The journals whose documents' stock lines the reversal checks.
bool hasStockLines(int mode) {
    static const QSet<int> withLines{3,  4,  13, 14,  50,  51,  52,  54,  61, 62,
                                     64, 65, 66, 101, 103, 105, 107, 189, 191};
    return withLines.contains(mode);
}

// The document's own stock lines in use: one that something went out of, or
// that another line, audited or not, draws on, refuses the reversal (so does
// one already reversed). Read by the list window and again under the
// reversal's lock.
QString stockLinesInUse(TdmPublic& dm, int mode, const QString& billNo) {
    const StrikeKind* k = kindOf(mode);
    // The document's own lines: those of its serial, or lines that name the
    // bill and carry no serial (imported documents); another kind's document
    // with the same number is not this one.
    QString own = QStringLiteral("COALESCE(d.WholeNo, 0) = 0 AND d.BillNo = ?");
    QVariantList values{billNo};
    if (k && !k->table.isEmpty()) {
        own = QStringLiteral("d.WholeNo IN (SELECT WholeNo FROM ") + k->table +
              QStringLiteral(" WHERE ") + k->numberColumn + QStringLiteral(" = ?") +
              OwnOriginOnly(k->table) + QStringLiteral(") OR (") + own + QStringLiteral(")");
        values.prepend(billNo);
    }
    DataQuery query(dm.acnDB);
    // An incoming row that another line, audited or not, draws on is in use:
    // reversing it would leave that line drawing on goods that are gone.
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT COALESCE(d.hasOutNo, 0), COALESCE(d.StrikeFlag, 0), "
                           "COALESCE(d.SNumber, 0), CASE WHEN COALESCE(d.batrefID, -1) = -1 THEN "
                           "COALESCE(d.batrefNum, 0) ELSE 0 END, "
                           "CASE WHEN EXISTS (SELECT 1 FROM TabStoreDuct u WHERE u.batrefID = d.ID "
                           "AND u.ID <> d.ID AND COALESCE(u.StrikeFlag, 0) = 0) THEN 1 ELSE 0 END "
                           "FROM TabStoreDuct d WHERE ") +
                own + QStringLiteral(" ORDER BY d.ID"),
            values, 1))
        return CheckFailedText;
    // A row that opens a batch counts what went out of it in batrefNum; a
    // row drawing on another (a return) holds its own quantity there.
    for (; !query.eof(); query.next()) {
        const bool drawnOn = query.money(2) > Money() && query.money(3) > Money();
        if (query.money(0) != Money() || drawnOn || query.integer(4) != 0)
            return SoldText;
        if (query.integer(1) != 0)
            return QStringLiteral("此单据已已反冲，不能再冲单！");
    }
    return {};
}

} // namespace

const StrikeKind* kindOf(int mode) {
    for (const StrikeKind& k : kinds())
        if (k.modes.contains(mode))
            return &k;
    return nullptr;
}

QString captionOf(int mode) {
    const StrikeKind* k = kindOf(mode);
    return k ? k->caption : QString();
}

bool offeredIn(int mode) {
    static const QSet<int> offered{3,  13, 4,   14,  50,  61,  62,  51,  65,  52,  66,  53,  63, 54,
                                   64, 80, 180, 100, 104, 101, 105, 102, 106, 103, 107, 189, 191};
    return offered.contains(mode);
}

int rightFor(int mode, bool cashSale) {
    switch (mode) {
    case 3:
    case 13:
        return 402;
    case 4:
    case 14:
        return cashSale ? 418 : 406;
    case 50:
    case 61:
    case 62:
        return 302;
    case 51:
    case 65:
        return 305;
    case 52:
    case 66:
        return 306;
    case 53:
    case 63:
        return 303;
    case 54:
    case 64:
        return 304;
    case 80:
    case 180:
        return 310;
    case 100:
    case 104:
        return 401;
    case 101:
    case 105:
        return 404;
    case 102:
    case 106:
        return 405;
    case 103:
    case 107:
        return 408;
    case 189:
    case 191:
        return 801;
    default:
        return 0;
    }
}

QString CheckBillUnused(TdmPublic& dm, int mode, const QString& billNo) {
    struct Rule {
        QList<int> modes;
        const char* statement;
        const char* refusal;
    };
    static const Rule rules[] = {
        // Any payment or invoice row naming the bill, a part of 0 too: the
        // bill must not go while a document still counts on it.
        {{3, 13},
         "SELECT COUNT(*) FROM tabComeIn c WHERE c.ComeInNo = ? AND c.ExchOrigin = 0 AND "
         "c.WinFlag = 0 AND (EXISTS "
         "(SELECT 1 FROM tabPaySub p WHERE p.ComeInID = c.ComeInID) OR EXISTS (SELECT 1 FROM "
         "tabComeInvoiceSub i WHERE i.SaleID = c.ComeInID AND COALESCE(i.CTFlag, 0) = 0))",
         "此单据已付款，不能反冲！"},
        {{3, 13},
         "SELECT COALESCE(SUM(TabStoreDuct.BackNum), 0) FROM TabStoreDuct INNER JOIN tabComeIn ON "
         "tabComeIn.ComeInID = TabStoreDuct.PID WHERE tabComeIn.ComeInNo = ? AND "
         "tabComeIn.ExchOrigin = 0 AND tabComeIn.WinFlag = 0 AND TabStoreDuct.WinFlag = 0",
         "此单据已退货，不能反冲！"},
        {{3, 13},
         "SELECT COUNT(*) FROM TabStoreDuct r INNER JOIN TabStoreDuct s ON s.ID = r.batrefID "
         "INNER JOIN tabComeIn ON tabComeIn.ComeInID = s.PID WHERE tabComeIn.ComeInNo = ? AND "
         "tabComeIn.ExchOrigin = 0 AND tabComeIn.WinFlag = 0 AND s.WinFlag = 0 AND "
         "r.WinFlag = 2 AND COALESCE(r.StrikeFlag, 0) = 0",
         "此单据有未审核的退货单，不能反冲！"},
        {{4, 14},
         "SELECT COUNT(*) FROM tabSales s WHERE s.SaleNO = ? AND s.ExchOrigin = 0 AND (EXISTS "
         "(SELECT 1 FROM "
         "tabReceiveSub r WHERE r.SaleID = s.SaleID) OR EXISTS (SELECT 1 FROM tabInvoiceSub i "
         "WHERE i.SaleID = s.SaleID AND COALESCE(i.CTFlag, 0) = 0))",
         "此单据已收款，不能反冲！"},
        // A return an invoice still covers stays as invoiced bills do.
        {{101, 105},
         "SELECT COUNT(*) FROM tabComeInBack b WHERE b.ComeInBackNo = ? AND EXISTS (SELECT 1 "
         "FROM tabComeInvoiceSub i WHERE i.SaleID = b.ComeInBackID AND i.CTFlag = 1)",
         "此单据已付款，不能反冲！"},
        {{103, 107},
         "SELECT COUNT(*) FROM tabSaleBack b WHERE b.SaleBackNo = ? AND EXISTS (SELECT 1 FROM "
         "tabInvoiceSub i WHERE i.SaleID = b.SaleBackID AND i.CTFlag = 1)",
         "此单据已收款，不能反冲！"},
        {{4, 14},
         "SELECT COALESCE(MAX(TabStoreDuct.BackNum), 0) FROM TabStoreDuct INNER JOIN tabSales ON "
         "tabSales.SaleID = TabStoreDuct.PID WHERE tabSales.SaleNO = ? AND "
         "tabSales.ExchOrigin = 0 AND TabStoreDuct.WinFlag = 1",
         "此单据已经退货，不能反冲！"},
        // A return waiting for its audit raises no BackNum yet, but it still
        // takes back from the sold lines: the sale stays while it stands.
        {{4, 14},
         "SELECT COUNT(*) FROM TabStoreDuct r INNER JOIN TabStoreDuct s ON s.ID = r.PriorSubID "
         "INNER JOIN tabSales ON tabSales.SaleID = s.PID WHERE tabSales.SaleNO = ? AND "
         "tabSales.ExchOrigin = 0 AND s.WinFlag = 1 AND r.WinFlag = 3 AND "
         "COALESCE(r.StrikeFlag, 0) = 0",
         "此单据有未审核的退货单，不能反冲！"},
        // A refund set off against the client's sales stays on them while
        // its receipt stands: the return is not taken back without it.
        {{103, 107},
         "SELECT COUNT(*) FROM tabSaleBack b WHERE b.SaleBackNo = ? AND COALESCE(b.StrikeFlag, "
         "0) = 1 AND EXISTS (SELECT 1 FROM tabReceive r WHERE r.ID = b.Terminal)",
         "此销售退货单已冲应收，不能反冲！"},
        {{100, 104},
         "SELECT COALESCE(SUM(TabInOrderSub.FetchNum), 0) FROM TabInOrderSub INNER JOIN "
         "TabInOrder ON TabInOrder.OrderID = TabInOrderSub.OrderID WHERE TabInOrder.OrderNO = ?",
         "此订单已出货，不能反冲！"},
        {{102, 106},
         "SELECT COALESCE(SUM(TabOutOrderSub.FetchNum), 0) FROM TabOutOrderSub INNER JOIN "
         "TabOutOrder ON TabOutOrder.OrderID = TabOutOrderSub.OrderID WHERE "
         "TabOutOrder.OrderNO = ?",
         "此订单已出货，不能反冲！"},
    };
    for (const Rule& rule : rules) {
        if (!rule.modes.contains(mode))
            continue;
        bool above = false;
        if (!sumAbove(dm, QString::fromUtf8(rule.statement), billNo, &above))
            return CheckFailedText;
        if (above)
            return QString::fromUtf8(rule.refusal);
    }
    // Imported sales keep their returns in tabSaleSub.
    if (mode == 4 || mode == 14) {
        bool above = false;
        if (!sumAbove(dm,
                      QStringLiteral("SELECT COALESCE(MAX(tabSaleSub.BackNum), 0) FROM tabSaleSub "
                                     "INNER JOIN tabSales ON tabSales.SaleID = tabSaleSub.SaleID "
                                     "WHERE tabSales.SaleNO = ? AND tabSales.ExchOrigin = 0"),
                      billNo, &above))
            return CheckFailedText;
        if (above)
            return QStringLiteral("此单据已经退货，不能反冲！");
    }
    return {};
}

QString CheckNotReversed(TdmPublic& dm, int mode, const QString& billNo) {
    const StrikeKind* k = kindOf(mode);
    if (!k)
        return {};
    DataQuery query(dm.acnDB);
    QString statement;
    QVariantList values{billNo};
    if (k->headerTable == QLatin1String("tabPay") ||
        k->headerTable == QLatin1String("tabReceive")) {
        // These headers carry no reversal flag: their reversal row tells.
        statement = QStringLiteral("SELECT COUNT(*) FROM TabStrike WHERE BillNo = ?");
    } else if (k->headerTable == QLatin1String("tabSaleBack")) {
        // A return's StrikeFlag also marks a refund set off against
        // receivables: only a reversal row of its own kind tells.
        statement = QStringLiteral("SELECT COUNT(*) FROM TabStrike WHERE BillType = ? AND "
                                   "BillNo = ?");
        values.prepend(k->caption);
    } else {
        statement = QStringLiteral("SELECT COALESCE(MAX(StrikeFlag), 0) FROM ") + k->headerTable +
                    QStringLiteral(" WHERE ") + k->numberColumn + QStringLiteral(" = ?") +
                    OwnOriginOnly(k->headerTable);
    }
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return CheckFailedText;
    if (!query.eof() && query.integer(0) != 0)
        return QStringLiteral("此记录已经红字反冲！");
    return {};
}

QString CheckStockLinesFree(TdmPublic& dm, int mode, const QString& billNo) {
    if (!hasStockLines(mode))
        return {};
    if (billNo.trimmed().isEmpty())
        return MissingText;
    if (const QString inUse = stockLinesInUse(dm, mode, billNo); !inUse.isEmpty())
        return inUse;
    const StrikeKind* k = kindOf(mode);
    // Goods the document gave back to a batch (a material or sales return)
    // that have gone out again: without them the batch would issue more than
    // it holds.
    if (k && !k->table.isEmpty()) {
        QStringList serials;
        if (!readColumn(dm,
                        QStringLiteral("SELECT WholeNo FROM ") + k->table +
                            QStringLiteral(" WHERE ") + k->numberColumn + QStringLiteral(" = ?") +
                            OwnOriginOnly(k->table) + QStringLiteral(" AND WholeNo IS NOT NULL"),
                        {billNo}, &serials))
            return CheckFailedText;
        for (const QString& serial : serials) {
            const auto shortages = BatchRecount::ShortWithout(dm, serial);
            if (!shortages)
                return CheckFailedText;
            if (!shortages->isEmpty())
                return SoldText;
        }
    }
    return {};
}

QString DocumentKey(TdmPublic& dm, int mode, const QString& billNo) {
    const StrikeKind* k = kindOf(mode);
    if (!k || k->headerTable.isEmpty())
        return {};
    QStringList keys;
    if (!readColumn(dm,
                    QStringLiteral("SELECT ") + k->keyColumn + QStringLiteral(" FROM ") +
                        k->headerTable + QStringLiteral(" WHERE ") + k->numberColumn +
                        QStringLiteral(" = ?") + OwnOriginOnly(k->headerTable),
                    {billNo}, &keys))
        return {};
    return keys.value(0);
}

const QString ImportedText = QStringLiteral("此单据是从其他账套导入的，不能在本账套反冲！");

QString CheckOwnDocument(TdmPublic& dm, int mode, const QString& billNo, const QString& rowKey) {
    const StrikeKind* k = kindOf(mode);
    if (!k || !CarriesOrigin(k->headerTable))
        return {};
    return DocumentKey(dm, mode, billNo) == rowKey ? QString() : ImportedText;
}

QString FirstRefusal(TdmPublic& dm, int mode, const QString& billNo) {
    QString refusal = CheckBillUnused(dm, mode, billNo);
    if (refusal.isEmpty())
        refusal = CheckNotReversed(dm, mode, billNo);
    if (refusal.isEmpty())
        refusal = CheckStockLinesFree(dm, mode, billNo);
    return refusal;
}

bool NotifyLines(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    // A document whose save and audit left the cost price alone leaves it
    // alone when reversed too: re-costing from what stays would replace the
    // price with one its own lines never set.
    if (kind.lineKind == -1 || kind.table.isEmpty() || !SetsCostWhenWritten(kind.lineKind))
        return true;
    QStringList keys;
    if (!readColumn(dm,
                    QStringLiteral("SELECT ") + kind.keyColumn + QStringLiteral(" FROM ") +
                        kind.table + QStringLiteral(" WHERE ") + kind.numberColumn +
                        QStringLiteral(" = ?") + OwnOriginOnly(kind.table),
                    {billNo}, &keys))
        return false;
    QStringList products;
    for (const QString& key : keys) {
        const bool ok =
            kind.lineKind == -2
                ? readColumn(dm,
                             QStringLiteral("SELECT DISTINCT ProductID FROM TabSubCheck WHERE "
                                            "CheckID = ? AND COALESCE(WinOrNot, 0) <> 0"),
                             {key.toLongLong()}, &products)
                : readColumn(dm,
                             QStringLiteral("SELECT DISTINCT DuctID FROM TabStoreDuct WHERE "
                                            "PID = ? AND WinFlag = ?"),
                             {key.toLongLong(), kind.lineKind}, &products);
        if (!ok)
            return false;
    }
    products.removeDuplicates();
    for (const QString& product : products)
        if (!DuctChangedHook(dm, product))
            return false;
    return true;
}

bool MarkInvoicing(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    if (!kind.invoicing)
        return true;
    return dm.ExecSql(QStringLiteral("UPDATE TabInvoiceManage SET StrikeFlag = 1 WHERE BillNo = ?"),
                      {billNo});
}

bool ReopenOrders(TdmPublic& dm, const StrikeKind& kind, const QString& billNo) {
    QStringList orders;
    QString update;
    if (kind.reopen == StrikeKind::Reopen::SalesOrders) {
        // What the sale delivered goes back to its order lines first.
        if (!giveBackSaleOrders(dm, billNo))
            return false;
        // Imported bills name their orders on tabSaleSub, bills made here on
        // their stock lines.
        if (!readColumn(dm,
                        QStringLiteral("SELECT tabSaleSub.OrderNo FROM tabSaleSub INNER JOIN "
                                       "tabSales ON tabSales.SaleID = tabSaleSub.SaleID WHERE "
                                       "tabSales.SaleNO = ? AND tabSales.ExchOrigin = 0"),
                        {billNo}, &orders) ||
            !readColumn(dm,
                        QStringLiteral("SELECT TabStoreDuct.PriorNo FROM TabStoreDuct INNER JOIN "
                                       "tabSales ON tabSales.SaleID = TabStoreDuct.PID WHERE "
                                       "tabSales.SaleNO = ? AND tabSales.ExchOrigin = 0 AND "
                                       "TabStoreDuct.WinFlag = 1"),
                        {billNo}, &orders))
            return false;
        update = QStringLiteral("UPDATE TabOutOrder SET FinFlag = 0 WHERE OrderNO = ?");
    } else if (kind.reopen == StrikeKind::Reopen::PurchaseOrders) {
        if (!readColumn(dm,
                        QStringLiteral("SELECT TabStoreDuct.PriorNo FROM TabStoreDuct INNER JOIN "
                                       "tabComeIn ON tabComeIn.ComeInID = TabStoreDuct.PID WHERE "
                                       "tabComeIn.ComeInNo = ? AND tabComeIn.ExchOrigin = 0 AND "
                                       "tabComeIn.WinFlag = 0 AND "
                                       "TabStoreDuct.WinFlag = 0"),
                        {billNo}, &orders))
            return false;
        update = QStringLiteral("UPDATE TabInOrder SET FinFlag = 0 WHERE OrderNO = ?");
    } else {
        return true;
    }
    orders.removeDuplicates();
    for (const QString& order : orders) {
        if (order.trimmed().isEmpty())
            continue;
        if (!dm.ExecSql2(update, {order}))
            return false;
    }
    return true;
}

DocumentAction StrikeAction(TdmPublic& dm, int mode, const StrikeInput& input,
                            StrikeOutcome* outcome) {
    DocumentAction action;
    // The serial is drawn before the transaction; a failed reversal leaves it used. Drawn or
    // not, the write goes on to fail, so the caller says why.
    action.prepare = [&dm, outcome] {
        *outcome = {};
        outcome->serial = GetWholeNo(dm);
        return true;
    };
    action.write = [&dm, mode, input, outcome] {
        outcome->shortages.clear();
        const StrikeKind* k = kindOf(mode);
        return k && !k->table.isEmpty() && !outcome->serial.isEmpty() &&
               StrikeWrite(dm, mode, input, outcome->serial, &outcome->shortages,
                           &outcome->refusal);
    };
    action.failureText.clear();
    return action;
}

bool DoStrike(TdmPublic& dm, int mode, const StrikeInput& input, QString* serial,
              QList<StockShortage>* shortages, QString* refusal) {
    StrikeOutcome outcome;
    DocumentController controller(dm);
    const bool done = kindOf(mode) && controller.run(StrikeAction(dm, mode, input, &outcome));
    if (serial)
        *serial = outcome.serial;
    if (shortages)
        *shortages = outcome.shortages;
    if (refusal)
        *refusal = outcome.refusal;
    return done;
}

bool StrikeWrite(TdmPublic& dm, int mode, const StrikeInput& input, const QString& wholeNo,
                 QList<StockShortage>* shortages, QString* refusal) {
    QString said;
    if (!refusal)
        refusal = &said;
    refusal->clear();
    // A check's refusal is said as it stands; a check that could not read
    // is a failed statement like any other.
    auto refuse = [refusal](const QString& text) {
        if (text != CheckFailedText)
            *refusal = text;
        return false;
    };
    const StrikeKind* k = kindOf(mode);
    if (!k || k->table.isEmpty() || !LedgerSupport::isWholeNumber(wholeNo))
        return false;
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // The header locked first, then read again: a reversal of the same
    // document by another clerk has committed by now, and giving its goods
    // and quantities back a second time is refused.
    if (!dm.ExecSql(QStringLiteral("UPDATE ") + k->table +
                        QStringLiteral(" SET StrikeFlag = StrikeFlag WHERE ") + k->numberColumn +
                        QStringLiteral(" = ?") + OwnOriginOnly(k->table),
                    {input.billNo}))
        return false;
    if (dm.qryCom1.rowsAffected() < 1)
        return refuse(missingDocument(dm, *k, input.billNo));
    if (const QString reversed = CheckNotReversed(dm, mode, input.billNo); !reversed.isEmpty())
        return refuse(reversed);
    // Its stock lines held too: a return saved or audited meanwhile holds
    // the lines it takes back from, so one of the two waits for the other
    // and the check below sees the return (or the return sees this reversal).
    // Then what a sale from the same batches takes, in the sale's order.
    if (!holdStockLines(dm, *k, input.billNo) || !holdBatchesAndTotals(dm, *k, input.billNo))
        return false;
    if (!dm.ExecSql(QStringLiteral("UPDATE ") + k->table +
                        QStringLiteral(" SET StrikeFlag = 1 WHERE ") + k->numberColumn +
                        QStringLiteral(" = ?") + OwnOriginOnly(k->table),
                    {input.billNo}) ||
        dm.qryCom1.rowsAffected() < 1)
        return false;
    // Again under the document's lock: a receipt, payment, invoice or
    // return saved since the list window's check keeps the bill.
    if (const QString used = CheckBillUnused(dm, mode, input.billNo); !used.isEmpty())
        return refuse(used);
    // Its stock lines again, now they are held: a document saved since the
    // list window's check that draws on a batch this one brought in keeps
    // it. A document drawing on a batch holds the batch's row as it writes,
    // so it has committed by now, or it waits for this reversal and then
    // finds the batch gone.
    if (hasStockLines(mode))
        if (const QString inUse = stockLinesInUse(dm, mode, input.billNo); !inUse.isEmpty())
            return refuse(inUse);
    if (!dm.ExecSql(QStringLiteral("INSERT INTO TabStrike (BillType, BillNo, strikeDate, "
                                   "strikeMan, Remark, WholeNo) VALUES (?, ?, ?, ?, ?, ?)"),
                    {k->caption, input.billNo,
                     QDate::fromString(input.date, QStringLiteral("yyyy-MM-dd")), input.manId,
                     input.remark, wholeNo.toLongLong()}))
        return false;
    if (!giveBackReturned(dm, *k, input.billNo) || !reverseStockLines(dm, *k, input.billNo) ||
        !reverseMoneyRows(dm, *k, input.billNo, refusal))
        return false;
    if (k->lineKind != -1 && !batchesStillCover(dm, *k, input.billNo, shortages))
        return false;
    if (!NotifyLines(dm, *k, input.billNo) || !MarkInvoicing(dm, *k, input.billNo) ||
        !ReopenOrders(dm, *k, input.billNo))
        return false;
    return guard.commit();
}

} // namespace StrikeRules
