/*
 * Stores re-pricing bills as tabPriceControl rows sharing a PrcNo, each paired with a cost line in
 * TabStoreDuct keyed by the bill's WholeNo serial and the product. Save runs Validate, then
 * DrawCounters outside any transaction, then Write, which locks the counter row, rechecks the
 * number, pushes the header onto stored rows and hands each line to writeLine by its EditState.
 * writeLine replaces the line's cost line and calls settleCost to set the product's cost price.
 * Delete and both recalculation tools each run inside one TransactionGuard, and stockValueOf's
 * tabDuctValue row feeds both the cost line and settleCost.
 */
#include "stock/PriceChangeStore.h"

#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StockPostings.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"

namespace PriceChangeStore {

namespace {

// Table and column that BillNoFree checks a new bill's number against inside Write.
const QString Table = QStringLiteral("tabPriceControl");
const QString Number = QStringLiteral("PrcNo");

// Removes this product's kind-23 cost line of the bill's serial. Writes run it before every
// insert, so a changed line keeps exactly one cost line, and a deleted line takes its value back
// out of the stock. A wholeNo that is not numeric converts to 0 through toLongLong.
bool deleteCostLine(TdmPublic& dm, int productId, const QString& wholeNo) {
    return dm.ExecSql(
        QStringLiteral("DELETE FROM TabStoreDuct WHERE DuctID = ? AND WholeNo = ? AND WinFlag = ?"),
        {productId, wholeNo.toLongLong(), CostLineKind});
}

// The value the cost line adds: what the stock on hand is worth at the new
// cost less what it is worth now, so the cost price becomes the new cost
// whatever the current one says (a card cost beside a receipt at another
// price, a value with its tax in). Nothing when nothing is on hand.
struct StockValue {
    Money quantity;
    Money value;
};

// Returns nullopt only when the query fails. A product with no tabDuctValue row gives zero
// quantity and value, which callers treat as no stock. Only the first row is read.
std::optional<StockValue> stockValueOf(TdmPublic& dm, int productId) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT SNumber, CostMoney FROM tabDuctValue WHERE ProductID = ?"),
            {productId}, 1))
        return std::nullopt;
    if (query.eof())
        return StockValue{};
    return StockValue{query.money(0), query.money(1)};
}

std::optional<Money> costLineValue(TdmPublic& dm, const tabRecPriceControl& line) {
    const std::optional<StockValue> stock = stockValueOf(dm, line.ProductID);
    if (!stock)
        return std::nullopt;
    // Zero or negative stock gives a zero change, so a cost line is still inserted, carrying 0.
    if (stock->quantity <= Money())
        return Money();
    // Example: new cost 12, 5 on hand worth 50 gives 12 × 5 − 50 = 10 added to the stock value,
    // which brings the value to 60, or 12 each.
    return line.NewCost.times(stock->quantity) - stock->value;
}

bool insertCostLine(TdmPublic& dm, const PriceBillHeader& header, const tabRecPriceControl& line) {
    const std::optional<Money> change = costLineValue(dm, line);
    // A failed stock read marks the connection failed as well as returning false.
    if (!change) {
        dm.acnDB.markFailed();
        return false;
    }
    // The cost line has quantity 0 and only CostMoney set to the change. It is tied to the bill by
    // WholeNo and BillNo and to the product by DuctID.
    return dm.ExecSql(
        QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, SNumber, "
                       "CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, batrefID, "
                       "batrefNum, BackNum, hasOutNo, StrikeFlag) "
                       "VALUES (0, -1, ?, ?, ?, 0, 0, ?, 0, ?, ?, ?, -1, 0, 0, 0, 0)"),
        {line.ProductID, header.date, QStringLiteral("库存调价"), change->toVariant(), CostLineKind,
         header.wholeNo.toLongLong(), header.prcNo});
}

// True only when the query succeeds and finds a row of the same product with a greater serial. A
// failed query counts as no later re-pricing.
bool repricedLater(TdmPublic& dm, const tabRecPriceControl& line) {
    DataQuery query(dm.acnDB);
    return TdmPublic::ExecQuery(query,
                                QStringLiteral("SELECT ID FROM tabPriceControl WHERE ProductID = ? "
                                               "AND WholeNo > ? LIMIT 1"),
                                {line.ProductID, line.WholeNo}, 1) &&
           !query.eof();
}

// A product that had stock takes its cost from its stock value; one without
// takes the price the line sets (or, for a line taken back, the one before,
// unless a later re-pricing set the price since).
bool settleCost(TdmPublic& dm, const tabRecPriceControl& line, bool removed) {
    // A written line is judged by the current stock, and a removed line by the quantity stored
    // when it was written. With stock, DuctChangedHook reprices the product from its stock value,
    // and nothing after it runs.
    if (!removed) {
        // Judged by the stock the cost line was worked out from.
        const std::optional<StockValue> stock = stockValueOf(dm, line.ProductID);
        if (!stock) {
            dm.acnDB.markFailed();
            return false;
        }
        if (stock->quantity > Money())
            return DuctChangedHook(dm, QString::number(line.ProductID));
    } else if (line.Quantity > Money()) {
        return DuctChangedHook(dm, QString::number(line.ProductID));
    }
    // A removed line whose product a later bill re-priced leaves the cost as that bill set it.
    if (removed && repricedLater(dm, line))
        return true;
    // Example: a removed line with CurCost 8 and NewCost 10 puts the product's cost back to 8. A
    // written line sets it to 10.
    const Money cost = removed ? line.CurCost : line.NewCost;
    return dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = ? WHERE ID = ?"),
                      {cost.toVariant(), line.ProductID});
}

bool writeLine(TdmPublic& dm, const PriceBillHeader& header, const tabRecPriceControl& line) {
    // State 0 (loaded and untouched) writes nothing. States 1 and 2 both end with a fresh cost
    // line and a settled cost.
    switch (line.EditState) {
    // A new line is inserted with the header values and the serial the save drew.
    case 1:
        return dm.ExecSql(
                   QStringLiteral("INSERT INTO tabPriceControl (PrcNo, PrcDate, ProductID, "
                                  "ProductNum, CurCost, SellPrice, ControlCost, ManID, Remark, "
                                  "WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {header.prcNo, header.date, line.ProductID, line.Quantity.toVariant(),
                    line.CurCost.toVariant(), line.SellPrice.toVariant(), line.NewCost.toVariant(),
                    header.manId, header.remark, header.wholeNo.toLongLong()}) &&
               deleteCostLine(dm, line.ProductID, header.wholeNo) &&
               insertCostLine(dm, header, line) && settleCost(dm, line, false);
    // A changed line updates only its new cost, because Write has already set the header fields on
    // every stored row.
    case 2:
        return dm.ExecSql(QStringLiteral("UPDATE tabPriceControl SET ControlCost = ? WHERE ID = ?"),
                          {line.NewCost.toVariant(), line.ID}) &&
               deleteCostLine(dm, line.ProductID, header.wholeNo) &&
               insertCostLine(dm, header, line) && settleCost(dm, line, false);
    // A deleted line's cost line is removed and not replaced. Its product is settled back from
    // CurCost or from the stored quantity.
    case 3:
        if (line.ID == 0)
            return true; // never saved
        return dm.ExecSql(QStringLiteral("DELETE FROM tabPriceControl WHERE ID = ?"), {line.ID}) &&
               deleteCostLine(dm, line.ProductID, header.wholeNo) && settleCost(dm, line, true);
    default:
        return true;
    }
}

// Looks for any row with the number. A failed query counts as a free number, and Write's
// BillNoFree check runs again under the lock.
bool numberExists(TdmPublic& dm, const QString& prcNo) {
    DataQuery query(dm.acnDB);
    return TdmPublic::ExecQuery(query,
                                QStringLiteral("SELECT ID FROM tabPriceControl WHERE PrcNo = ? "
                                               "LIMIT 1"),
                                {prcNo}, 1) &&
           !query.eof();
}

} // namespace

// A number of spaces only counts as empty. The check for a taken number applies to new bills only.
SaveResult Validate(TdmPublic& dm, const PriceBillHeader& header, bool isNew) {
    if (header.prcNo.trimmed().isEmpty())
        return SaveResult::EmptyNumber;
    if (isNew && numberExists(dm, header.prcNo))
        return SaveResult::NumberTaken;
    return SaveResult::Saved;
}

// The serial is drawn only for a new bill, and an empty serial fails the save. Counter 29 advances
// for each line in state 1, even on a stored bill, so two added lines advance it twice.
bool DrawCounters(TdmPublic& dm, PriceBillHeader& header, bool isNew, const PriceLineList& lines) {
    if (isNew) {
        header.wholeNo = GetWholeNo(dm);
        if (header.wholeNo.isEmpty())
            return false;
    }
    for (const tabRecPriceControl& line : lines)
        if (line.EditState == 1 && !AdvanceCounter(dm, NumberCounter))
            return false;
    return true;
}

SaveResult Write(TdmPublic& dm, const PriceBillHeader& header, bool isNew,
                 const PriceLineList& lines) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return SaveResult::Failed;
    // Lines share the number, so no unique index backs it: taking the
    // counter row's lock first makes two saves of one number meet here one
    // after the other, and the second sees the first's rows.
    if (!dm.ExecSql(QStringLiteral("UPDATE TabAuthor SET AuthorNum = AuthorNum WHERE ID = ?"),
                    {NumberCounter}))
        return SaveResult::Failed;
    // Rechecked after the lock, so a bill saved meanwhile under the same number is seen.
    if (isNew && !BillNoFree(dm, Table, Number, header.prcNo)) {
        guard.rollback();
        return SaveResult::NumberTaken;
    }
    // Every line carries the header: the stored lines take it here (new ones
    // are written with it). A stored bill another clerk deleted has none
    // left, and its lines must not make it again.
    if (!isNew) {
        // Pushes the header onto every stored row of the number before the lines are written.
        if (!dm.ExecSql(QStringLiteral("UPDATE tabPriceControl SET PrcDate = ?, Remark = ?, "
                                       "ManID = ? WHERE PrcNo = ?"),
                        {header.date, header.remark, header.manId, header.prcNo}))
            return SaveResult::Failed;
        // Zero affected rows (as qryCom1 reports them) means no row of the number is left, so the
        // bill was deleted elsewhere.
        if (dm.qryCom1.rowsAffected() == 0) {
            guard.rollback();
            return SaveResult::Deleted;
        }
    }
    // Lines are written in list order, and the first failing line stops the save without a commit.
    for (const tabRecPriceControl& line : lines)
        if (!writeLine(dm, header, line))
            return SaveResult::Failed;
    return guard.commit() ? SaveResult::Saved : SaveResult::Failed;
}

SaveResult Save(TdmPublic& dm, PriceBillHeader& header, bool isNew, const PriceLineList& lines) {
    if (const SaveResult refused = Validate(dm, header, isNew); refused != SaveResult::Saved)
        return refused;
    // Counters are drawn before the save's transaction, as every document does.
    if (!DrawCounters(dm, header, isNew, lines))
        return SaveResult::Failed;
    return Write(dm, header, isNew, lines);
}

// Rows come ordered by ID, so the header and firstId come from the lowest-ID row. The LEFT JOIN
// keeps lines whose product is gone, with empty product text. COALESCE turns a missing quantity,
// current cost or sale price into 0, but ControlCost is read as stored.
std::optional<LoadedBill> Load(TdmPublic& dm, const QString& prcNo) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral(
                "SELECT c.ID, c.PrcNo, c.PrcDate, c.ManID, c.Remark, c.WholeNo, c.ProductID, "
                "p.ProductNO, p.ProductName, p.specs, p.CUnit, COALESCE(c.ProductNum, 0), "
                "COALESCE(c.CurCost, 0), COALESCE(c.SellPrice, 0), c.ControlCost "
                "FROM tabPriceControl c LEFT JOIN tabProduct p ON p.ID = c.ProductID "
                "WHERE c.PrcNo = ? ORDER BY c.ID"),
            {prcNo}, 1) ||
        query.eof())
        return std::nullopt;
    LoadedBill bill;
    bill.firstId = query.integer(0);
    bill.header.prcNo = query.text(1);
    bill.header.date = query.date(2);
    bill.header.manId = query.text(3);
    bill.header.remark = query.text(4);
    bill.header.wholeNo = query.text(5);
    // Every row, the first included, becomes a line left in state 0.
    for (; !query.eof(); query.next()) {
        tabRecPriceControl line;
        line.ID = query.integer(0);
        line.PrcNo = query.text(1);
        line.WholeNo = query.integer(5);
        line.ProductID = query.integer(6);
        line.ProductNo = query.text(7);
        line.ProductName = query.text(8);
        line.Specs = query.text(9);
        line.Unit = query.text(10);
        line.Quantity = query.money(11);
        line.CurCost = query.money(12);
        line.SellPrice = query.money(13);
        line.NewCost = query.money(14);
        bill.lines << line;
    }
    return bill;
}

// Loads first to learn the serial and each line's product and stored quantity, and a number with
// no rows returns false. The ledger delete goes by WholeNo alone, so every TabStoreDuct row of
// that serial is removed, whatever its kind.
bool Delete(TdmPublic& dm, const QString& prcNo) {
    const std::optional<LoadedBill> bill = Load(dm, prcNo);
    if (!bill)
        return false;
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE WholeNo = ?"),
                    {bill->header.wholeNo.toLongLong()}) ||
        !dm.ExecSql(QStringLiteral("DELETE FROM tabPriceControl WHERE PrcNo = ?"), {prcNo}))
        return false;
    // Each product is settled as removed, so a later re-pricing keeps its price.
    for (const tabRecPriceControl& line : bill->lines)
        if (!settleCost(dm, line, true))
            return false;
    return guard.commit();
}

// A failed query gives false, so a line counts as not latest when the check cannot run.
// repricedLater treats a failed query the other way.
bool IsLatest(TdmPublic& dm, int productId, int wholeNo) {
    DataQuery query(dm.acnDB);
    return TdmPublic::ExecQuery(query,
                                QStringLiteral("SELECT COUNT(*) FROM tabPriceControl WHERE "
                                               "ProductID = ? AND WholeNo > ?"),
                                {productId, wholeNo}, 1) &&
           !query.eof() && query.int64(0) == 0;
}

// Returns 0 when the count cannot be read.
int ProductCount(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT COUNT(*) FROM tabProduct"), {}, 1) ||
        query.eof())
        return 0;
    return query.integer(0);
}

namespace {

// Ids come in ascending order, so the tools step through products in a fixed sequence.
std::optional<QList<qint64>> productIds(TdmPublic& dm) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, QStringLiteral("SELECT ID FROM tabProduct ORDER BY ID"), {},
                              1))
        return std::nullopt;
    QList<qint64> ids;
    for (; !query.eof(); query.next())
        ids << query.int64(0);
    return ids;
}

// The ids are read before the transaction opens. step runs only after each successful work call,
// so progress counts finished products. The first failure returns false without a commit.
bool eachProduct(TdmPublic& dm, const std::function<bool(qint64)>& work,
                 const std::function<void()>& step) {
    const std::optional<QList<qint64>> ids = productIds(dm);
    if (!ids)
        return false;
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (qint64 id : *ids) {
        if (!work(id))
            return false;
        if (step)
            step();
    }
    return guard.commit();
}

} // namespace

// DuctValueCostPrice supplies the cost expression. Only products with a positive SNumber are
// touched, and a NULL cost price counts as changed.
bool RecalcCosts(TdmPublic& dm) {
    // One statement for every product, as DuctChangedHook prices one; only
    // prices that change are written.
    TransactionGuard guard(dm.acnDB);
    return guard.begun() &&
           dm.ExecSql(QStringLiteral("UPDATE tabProduct SET CostPrice = c.Cost FROM (SELECT "
                                     "v.ProductID, ") +
                      DuctValueCostPrice() +
                      QStringLiteral(" AS Cost FROM tabDuctValue v WHERE v.SNumber > 0) c "
                                     "WHERE tabProduct.ID = c.ProductID AND "
                                     "(tabProduct.CostPrice IS NULL OR tabProduct.CostPrice <> "
                                     "c.Cost)")) &&
           guard.commit();
}

// One UPDATE per product sets all of its sales lines' CostPrice to the product's current cost. A
// product with no sales lines still takes a step.
bool RecalcSaleCosts(TdmPublic& dm, const std::function<void()>& step) {
    return eachProduct(
        dm,
        [&dm](qint64 id) {
            return dm.ExecSql(QStringLiteral("UPDATE tabSaleSub SET CostPrice = (SELECT CostPrice "
                                             "FROM tabProduct WHERE ID = ?) WHERE ProductID = ?"),
                              {id, id});
        },
        step);
}

} // namespace PriceChangeStore
