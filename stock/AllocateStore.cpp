/*
 * Stores expense allocations. Each allocation has a TabAllocate header, TabAllocateSub expense
 * lines, and one TabStoreDuct cost line that carries the bill total onto a product in a warehouse.
 * Save runs Validate, then DrawCounters for a new bill, then Write inside a transaction.
 * AllocateDocument splits the same steps across the finance-bill hooks checkSave, prepareSave and
 * writeSave. Load reads a header with its lines, and Delete removes all three kinds of row. After
 * every write or delete, DuctChangedHook settles each affected product's cost.
 */
#include "stock/AllocateStore.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/StockPostings.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

namespace AllocateStore {

namespace {

const QString Table = QStringLiteral("TabAllocate");
const QString Number = QStringLiteral("AllNo");

// Each line's EditState picks the statement: 1 inserts, 2 updates by ID and bill, 3 deletes. Any
// other state is already stored unchanged and returns true with no SQL.
bool writeLine(TdmPublic& dm, int allocationId, const AllocateLine& line) {
    switch (line.EditState) {
    case 1:
        return dm.ExecSql(
            QStringLiteral("INSERT INTO TabAllocateSub (AllID, eType, CMoney, Remark) "
                           "VALUES (?, ?, ?, ?)"),
            {allocationId, line.eType, line.CMoney.toVariant(), line.remark});
    case 2:
        return dm.ExecSql(
            QStringLiteral("UPDATE TabAllocateSub SET eType = ?, CMoney = ?, Remark = "
                           "? WHERE ID = ? AND AllID = ?"),
            {line.eType, line.CMoney.toVariant(), line.remark, line.ID.toLongLong(), allocationId});
    case 3:
        // A line marked deleted that has no ID was never stored, so there is nothing to remove.
        return line.ID.isEmpty() ||
               dm.ExecSql(QStringLiteral("DELETE FROM TabAllocateSub WHERE ID = ? AND AllID = ?"),
                          {line.ID.toLongLong(), allocationId});
    default:
        return true;
    }
}

// A stored bill is updated by its number. If no row is affected, the header has been removed since
// it was read, and the result is Deleted rather than Saved.
SaveResult writeHeader(TdmPublic& dm, AllocateHeader& header, bool isNew, const Money& total) {
    if (!isNew) {
        if (!dm.ExecSql(QStringLiteral("UPDATE TabAllocate SET AllDate = ?, PlaceID = ?, DuctID = "
                                       "?, TotMoney = ?, ManID = ?, Remark = ? WHERE AllNo = ?"),
                        {header.date, header.placeId, header.productId, total.toVariant(),
                         header.manId, header.remark, header.allNo}))
            return SaveResult::Failed;
        return dm.qryCom1.rowsAffected() == 0 ? SaveResult::Deleted : SaveResult::Saved;
    }
    // A new bill's header is inserted with its serial and returns its generated ID. Failed covers
    // both a failed statement and an insert that returns no row.
    if (!dm.ExecSql(QStringLiteral("INSERT INTO TabAllocate (AllNo, AllDate, PlaceID, DuctID, "
                                   "TotMoney, ManID, Remark, WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                   "?) RETURNING ID"),
                    {header.allNo, header.date, header.placeId, header.productId, total.toVariant(),
                     header.manId, header.remark, header.wholeNo.toLongLong()},
                    1) ||
        dm.qryCom1.eof())
        return SaveResult::Failed;
    // The new ID goes into the header, because writeLine and writeCostLine key their rows on it.
    header.id = dm.qryCom1.integer(0);
    dm.qryCom1.close();
    return SaveResult::Saved;
}

// Deletes and re-inserts the cost line by the bill's serial, so a bill never has more than one
// cost line. The total goes in as CostMoney with quantity and unit price 0, and the row is tagged
// with CostLineKind.
bool writeCostLine(TdmPublic& dm, const AllocateHeader& header, const Money& total) {
    return dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE WholeNo = ?"),
                      {header.wholeNo.toLongLong()}) &&
           dm.ExecSql(
               QStringLiteral("INSERT INTO TabStoreDuct (PID, PlaceID, DuctID, RecDate, Remark, "
                              "SNumber, CostPrice, CostMoney, TotMoney, WinFlag, WholeNo, BillNo, "
                              "batrefID, batrefNum, BackNum, hasOutNo, StrikeFlag) "
                              "VALUES (?, ?, ?, ?, ?, 0, 0, ?, 0, ?, ?, ?, -1, 0, 0, 0, 0)"),
               {header.id, header.placeId, header.productId, header.date,
                QStringLiteral("费用分摊"), total.toVariant(), CostLineKind,
                header.wholeNo.toLongLong(), header.allNo});
}

} // namespace

// The same sum the line editor's bills use. For example, lines of 30 and -5 plus a deleted line of
// 10 give 30.
Money Total(const AllocateLineList& lines) {
    return EarningTotal(lines);
}

// Returns the first failed check in the order below. Saved only means every check passed; nothing
// is written here.
SaveResult Validate(TdmPublic& dm, const AllocateHeader& header, bool isNew) {
    if (header.allNo.trimmed().isEmpty())
        return SaveResult::EmptyNumber;
    if (isNew && !BillNoFree(dm, Table, Number, header.allNo))
        return SaveResult::NumberTaken;
    if (header.placeId <= 0)
        return SaveResult::NoPlace;
    if (header.productId <= 0)
        return SaveResult::NoProduct;
    return SaveResult::Saved;
}

// Fails when no serial comes back, and then the counter is not advanced.
bool DrawCounters(TdmPublic& dm, AllocateHeader& header) {
    header.wholeNo = GetWholeNo(dm);
    return !header.wholeNo.isEmpty() && AdvanceCounter(dm, NumberCounter);
}

SaveResult Write(TdmPublic& dm, AllocateHeader& header, bool isNew, const AllocateLineList& lines) {
    // The number is checked again inside the transaction, because another save may have taken it
    // after Validate.
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return SaveResult::Failed;
    if (isNew && !BillNoFree(dm, Table, Number, header.allNo)) {
        guard.rollback();
        return SaveResult::NumberTaken;
    }
    // The header's TotMoney and the cost line both get this total from the lines, not from any
    // stored figure.
    const Money total = Total(lines);
    if (const SaveResult written = writeHeader(dm, header, isNew, total);
        written != SaveResult::Saved)
        return written;
    // Stops at the first line that fails to write.
    for (const AllocateLine& line : lines)
        if (!writeLine(dm, header.id, line))
            return SaveResult::Failed;
    if (!writeCostLine(dm, header, total) ||
        !DuctChangedHook(dm, QString::number(header.productId)))
        return SaveResult::Failed;
    // When the bill was moved to another product, the old product's cost is settled as well. For
    // example, a bill loaded with product 7 and saved with product 9 calls the hook for 9 and then
    // for 7.
    if (header.loadedProductId > 0 && header.loadedProductId != header.productId &&
        !DuctChangedHook(dm, QString::number(header.loadedProductId)))
        return SaveResult::Failed;
    return guard.commit() ? SaveResult::Saved : SaveResult::Failed;
}

SaveResult Save(TdmPublic& dm, AllocateHeader& header, bool isNew, const AllocateLineList& lines) {
    if (const SaveResult refused = Validate(dm, header, isNew); refused != SaveResult::Saved)
        return refused;
    if (isNew && !DrawCounters(dm, header))
        return SaveResult::Failed;
    // Keeps the ID from before the save. On failure it is put back, so a new bill does not keep
    // the ID of a header insert that was not committed.
    const int id = header.id;
    SaveResult result = SaveResult::Failed;
    {
        TransactionGuard guard(dm.acnDB);
        if (guard.begun()) {
            result = Write(dm, header, isNew, lines);
            if (result == SaveResult::Saved && !guard.commit())
                result = SaveResult::Failed;
        }
    }
    if (result == SaveResult::Saved)
        return result;
    header.id = id;
    // Another save took the number between the check and the insert: the
    // unique index turned this one away.
    if (isNew && result == SaveResult::Failed && !BillNoFree(dm, Table, Number, header.allNo))
        return SaveResult::NumberTaken;
    return result;
}

// The header and its lines are read with two queries on one DataQuery. The header query joins the
// warehouse and product names in. Returns nullopt when no bill has this number or either query
// fails.
std::optional<LoadedAllocation> Load(TdmPublic& dm, const QString& allNo) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT a.ID, a.AllNo, a.AllDate, a.PlaceID, a.DuctID, a.TotMoney, "
                           "a.ManID, a.Remark, a.WholeNo, p.PlaceName, t.ProductName "
                           "FROM TabAllocate a LEFT JOIN tabPlace p ON p.ID = a.PlaceID "
                           "LEFT JOIN tabProduct t ON t.ID = a.DuctID WHERE a.AllNo = ?"),
            {allNo}, 1) ||
        query.eof())
        return std::nullopt;
    LoadedAllocation bill;
    bill.header.id = query.integer(0);
    bill.header.allNo = query.text(1);
    bill.header.date = query.date(2);
    bill.header.placeId = query.int64(3);
    bill.header.productId = query.int64(4);
    // Remembers the product the bill was read with, so Write can also settle that product if the
    // user changes it.
    bill.header.loadedProductId = bill.header.productId;
    // The total is the stored TotMoney; it is not recomputed from the lines.
    bill.total = query.money(5);
    bill.header.manId = query.text(6);
    bill.header.remark = query.text(7);
    bill.header.wholeNo = query.text(8);
    bill.placeName = query.text(9);
    bill.productName = query.text(10);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT ID, eType, CMoney, Remark FROM TabAllocateSub "
                                             "WHERE AllID = ? ORDER BY ID"),
                              {bill.header.id}, 1))
        return std::nullopt;
    for (; !query.eof(); query.next()) {
        EarnSub line;
        line.ID = query.text(0);
        line.EarningID = QString::number(bill.header.id);
        line.eType = query.text(1);
        line.CMoney = query.money(2);
        line.remark = query.text(3);
        // Marked as loaded, so writeLine skips these lines unless the editor changes their state.
        line.EditState = LineState::Loaded;
        bill.lines.append(line);
    }
    return bill;
}

bool Delete(TdmPublic& dm, const QString& allNo) {
    // The bill is read first to get its ID and serial, which key the line and cost-line deletes.
    // An unknown number returns false.
    const std::optional<LoadedAllocation> bill = Load(dm, allNo);
    if (!bill)
        return false;
    TransactionGuard guard(dm.acnDB);
    return guard.begun() &&
           dm.ExecSql(QStringLiteral("DELETE FROM TabAllocate WHERE AllNo = ?"), {allNo}) &&
           dm.ExecSql(QStringLiteral("DELETE FROM TabAllocateSub WHERE AllID = ?"),
                      {bill->header.id}) &&
           dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE WholeNo = ?"),
                      {bill->header.wholeNo.toLongLong()}) &&
           DuctChangedHook(dm, QString::number(bill->header.productId)) && guard.commit();
}

} // namespace AllocateStore

AllocateDocument::AllocateDocument(TdmPublic& dm) : FinanceBillRules(dm) {}

// Clears the ID, serial, loaded product, lines and the stored flag. The number, date, warehouse
// and product in the header stay.
void AllocateDocument::clear() {
    header.id = 0;
    header.wholeNo.clear();
    header.loadedProductId = 0;
    lines.clear();
    isNew = true;
}

bool AllocateDocument::loadByNo(const QString& number) {
    const std::optional<AllocateStore::LoadedAllocation> bill = AllocateStore::Load(m_dm, number);
    if (!bill)
        return false;
    header = bill->header;
    placeName = bill->placeName;
    productName = bill->productName;
    lines.assign(bill->lines);
    isNew = false;
    return true;
}

// Turns each refusal from Validate into its message and the field to focus.
bool AllocateDocument::checkSave() {
    using AllocateStore::SaveResult;
    switch (AllocateStore::Validate(m_dm, header, isNew)) {
    case SaveResult::EmptyNumber:
        return refuse(FinanceBillText::NoNumber, Field::Number);
    case SaveResult::NumberTaken:
        return refuse(FinanceBillText::Duplicate, Field::Number);
    case SaveResult::NoPlace:
        return refuse(QStringLiteral("仓库名称不能为空!"), Field::Place);
    case SaveResult::NoProduct:
        return refuse(QStringLiteral("请选择商品名称!"), Field::Product);
    default:
        return true;
    }
}

bool AllocateDocument::prepareSave() {
    // Serials and counters are drawn only for a new bill; a stored bill keeps its own.
    return !isNew || AllocateStore::DrawCounters(m_dm, header);
}

// A number lost to another save is reported on the number field. A header removed since it was
// read goes to the controller's deleted-header refusal.
bool AllocateDocument::writeSave(DocumentController& controller) {
    const AllocateStore::SaveResult result =
        AllocateStore::Write(m_dm, header, isNew, lines.records());
    if (result == AllocateStore::SaveResult::NumberTaken)
        return failWrite(controller, FinanceBillText::Duplicate, Field::Number);
    if (result == AllocateStore::SaveResult::Deleted)
        return controller.refuseDeletedHeader();
    return result == AllocateStore::SaveResult::Saved;
}

DocumentAction AllocateDocument::deleteAction(std::function<void()> afterDelete) {
    DocumentAction action;
    // The delete runs only after the user confirms the prompt that names the bill's number.
    action.check = [this] {
        return Prompt::askYesNo(QStringLiteral("是否确认删除费用分摊单号为: ") + header.allNo +
                                QStringLiteral(" 的记录?"));
    };
    action.write = [this] { return AllocateStore::Delete(m_dm, header.allNo); };
    action.done = std::move(afterDelete);
    return action;
}
