#include "core/ledger/StoreDuctLedger.h"

#include "core/ledger/BatchRecount.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StockOnHand.h"
#include "core/ledger/StockPostings.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <utility>

using LedgerSupport::dateValue;
using LedgerSupport::failed;
using LedgerSupport::idValue;
using LedgerSupport::quantityValue;

namespace {

const QString NoReference = QStringLiteral("-1");

// The columns a stock line writes, in the order of rowValues().
const QString InsertColumns =
    QStringLiteral("INSERT INTO TabStoreDuct (PID, WinFlag, PlaceID, DuctID, itemNo, RecDate, "
                   "Remark, SNumber, UPrice, "
                   "Rebate, TaxRate, CostPrice, CostMoney, TotMoney, cDefine, PriorSubID, PriorNo, "
                   "WholeNo, BillNo, "
                   "CUnit, cBatch, BatDate, batrefID, Number1, BackNum, hasOutNo, batrefNum) "
                   "VALUES ");
const QString InsertValues = QStringLiteral(
    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)");

// What an insert returns for the rows it wrote, in the columns of a load
// (the product's own columns are left to the lines, which hold them).
const QString WrittenColumns = QStringLiteral(
    " RETURNING ID, PID, PlaceID, DuctID, NULL, NULL, NULL, CUnit, itemNo, RecDate, Remark, "
    "SNumber, UPrice, Rebate, TaxRate, CostPrice, CostMoney, TotMoney, cDefine, PriorSubID, "
    "PriorNo, WinFlag, WholeNo, BillNo, batrefNum, cBatch, BatDate, batrefID, Number1, BackNum");

// Rows per INSERT when a list is written: one statement for a usual
// document, well inside both backends' limits of bound values.
constexpr qsizetype RowsPerInsert = 100;

// Returned quantity, issued quantity and the out-number stay as they are.
const QString UpdateRow = QStringLiteral(
    "UPDATE TabStoreDuct SET PID = ?, WinFlag = ?, PlaceID = ?, DuctID = ?, itemNo = ?, RecDate = "
    "?, "
    "Remark = ?, SNumber = ?, UPrice = ?, Rebate = ?, TaxRate = ?, CostPrice = ?, CostMoney = ?, "
    "TotMoney = ?, cDefine = ?, PriorSubID = ?, PriorNo = ?, WholeNo = ?, BillNo = ?, CUnit = ?, "
    "cBatch = ?, BatDate = ?, batrefID = ?, Number1 = ? WHERE ID = ?");

// What the stock on hand of a row depends on, in StockOnHandChanges::addRow order.
const QString StockColumns = QStringLiteral("PlaceID, DuctID, SNumber, WinFlag, StrikeFlag");

bool isReference(const QString& id) {
    return !id.isEmpty() && id != NoReference;
}

StoreDuctRecord withDefaults(StoreDuctRecord record, const QString& batchDate) {
    if (record.PriorSubID.isEmpty())
        record.PriorSubID = NoReference;
    if (record.batrefID.isEmpty())
        record.batrefID = NoReference;
    if (record.BatDate.isEmpty())
        record.BatDate = batchDate;
    return record;
}

QVariantList rowValues(const StoreDuctRecord& r) {
    return {idValue(r.Pid),
            idValue(r.WinFlag),
            idValue(r.PlaceId),
            idValue(r.Ductid),
            r.itemNo,
            dateValue(r.RecDate),
            r.Remark,
            quantityValue(r.Snumber),
            r.Uprice.toVariant(),
            r.Rebate.toVariant(),
            r.TaxRate.toVariant(),
            r.CostPrice.toVariant(),
            r.costMoney.toVariant(),
            r.TotMoney.toVariant(),
            r.cDefine,
            idValue(r.PriorSubID),
            r.PriorNo,
            idValue(r.WholeNo),
            r.BillNO,
            r.CUnit,
            r.cBatch,
            dateValue(r.BatDate),
            idValue(r.batrefID),
            r.Number1.toVariant()};
}

void addRecord(StockOnHandChanges& changes, const StoreDuctRecord& r, int sign) {
    changes.add(idValue(r.PlaceId), idValue(r.Ductid), idValue(r.WinFlag),
                Money::fromDouble(r.Snumber), sign);
}

bool wholeOrEmpty(const QString& text) {
    return text.trimmed().isEmpty() || LedgerSupport::isWholeNumber(text);
}

// What a line must hold before it is written: whole-number IDs, dates in the
// form "yyyy-mm-dd" (or a full date-time) and a quantity whose sign its kind allows.
bool writable(const StoreDuctRecord& r) {
    return LedgerSupport::isWholeNumber(r.PlaceId) && LedgerSupport::isWholeNumber(r.Ductid) &&
           LedgerSupport::isWholeNumber(r.WinFlag) && wholeOrEmpty(r.Pid) &&
           wholeOrEmpty(r.WholeNo) && wholeOrEmpty(r.PriorSubID) && wholeOrEmpty(r.batrefID) &&
           LedgerSupport::isDateText(r.RecDate) &&
           (r.BatDate.isEmpty() || LedgerSupport::isDateText(r.BatDate)) && LineFitsKind(r);
}

// Rows that a delete removed, as their stock contribution; the query is left closed.
void takeDeleted(DataQuery& query, StockOnHandChanges& changes) {
    for (; !query.eof(); query.next())
        changes.addRow(query, -1);
    query.close();
}

// The row is read, then updated only while it still holds what was read: a
// row another user changed in between is read again, so the stock on hand
// moves by exactly the difference this update makes.
bool updateRow(TdmPublic& dm, const StoreDuctRecord& record, StockOnHandChanges& changes) {
    if (!LedgerSupport::isWholeNumber(record.ID) || !writable(record))
        return failed(dm.acnDB);
    const QVariant id = idValue(record.ID);
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!dm.ExecSql(QStringLiteral("SELECT ") + StockColumns +
                            QStringLiteral(" FROM TabStoreDuct WHERE ID = ?"),
                        {id}, 1))
            return false;
        if (dm.qryCom1.eof()) // the row is gone: nothing to update
            return failed(dm.acnDB);
        const QVariantList old{dm.qryCom1.value(0), dm.qryCom1.value(1), dm.qryCom1.value(2),
                               dm.qryCom1.value(3), dm.qryCom1.value(4)};
        StockOnHandChanges before;
        before.addRow(dm.qryCom1, -1);
        dm.qryCom1.close();
        QVariantList values = rowValues(record);
        values << id << old;
        if (!dm.ExecSql(UpdateRow + QStringLiteral(" AND PlaceID = ? AND DuctID = ? AND "
                                                   "SNumber = ? AND WinFlag = ? AND "
                                                   "COALESCE(StrikeFlag, 0) = COALESCE(?, 0)"),
                        values))
            return false;
        if (dm.qryCom1.rowsAffected() == 1) {
            changes.merge(before);
            if (!LedgerSupport::isReversed(old[4]))
                addRecord(changes, record, +1);
            return true;
        }
    }
    return failed(dm.acnDB);
}

bool deleteRow(TdmPublic& dm, const StoreDuctRecord& record, StockOnHandChanges& changes) {
    if (!LedgerSupport::isWholeNumber(record.ID))
        return failed(dm.acnDB);
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE ID = ? RETURNING ") +
                        StockColumns,
                    {idValue(record.ID)}, 1))
        return false;
    if (dm.qryCom1.eof()) // a row already gone is no deletion
        return failed(dm.acnDB);
    takeDeleted(dm.qryCom1, changes);
    return true;
}

// A loaded line by its state: changed or deleted; new lines are written apart.
bool writeExisting(TdmPublic& dm, const StoreDuctRecord& record, StockOnHandChanges& changes) {
    switch (record.EditState) {
    case LineState::Changed:
        return updateRow(dm, withDefaults(record, QStringLiteral("1999-01-01")), changes);
    case LineState::Deleted:
        return deleteRow(dm, record, changes);
    default:
        return true;
    }
}

void fillLoaded(const DataQuery& q, StoreDuctRecord& r);

// New lines of a list, written by a few multi-row INSERTs in list order (so
// their IDs follow the list) instead of one statement per line. Every line
// is checked before any is written.
class NewLines {
public:
    bool add(const StoreDuctRecord& record) {
        if (!writable(record))
            return false;
        m_records << record;
        return true;
    }
    // `stored`, when given, gets the rows as written, as a load would read them.
    bool write(TdmPublic& dm, StockOnHandChanges& changes, StoreDuctRecordList* stored = nullptr) {
        for (qsizetype first = 0; first < m_records.size(); first += RowsPerInsert) {
            const qsizetype last = std::min(m_records.size(), first + RowsPerInsert);
            QString statement = InsertColumns;
            QVariantList values;
            values.reserve((last - first) * 24);
            for (qsizetype i = first; i < last; ++i) {
                if (i > first)
                    statement += QStringLiteral(", ");
                statement += InsertValues;
                values << rowValues(m_records[i]);
            }
            if (stored)
                statement += WrittenColumns;
            if (!dm.ExecSql(statement, values, stored ? 1 : 0))
                return false;
            if (stored && !takeWritten(dm.qryCom1, first, last, *stored))
                return failed(dm.acnDB);
        }
        for (const StoreDuctRecord& record : m_records)
            addRecord(changes, record, +1);
        return true;
    }

private:
    // The rows of records [first, last) as the insert returned them, in ID
    // order, which is list order: their products' names are the lines' own.
    bool takeWritten(DataQuery& query, qsizetype first, qsizetype last,
                     StoreDuctRecordList& stored) const {
        StoreDuctRecordList rows;
        for (; !query.eof(); query.next()) {
            StoreDuctRecord record;
            fillLoaded(query, record);
            rows.append(record);
        }
        query.close();
        if (rows.size() != last - first)
            return false;
        std::sort(rows.begin(), rows.end(), [](const StoreDuctRecord& a, const StoreDuctRecord& b) {
            return a.ID.toLongLong() < b.ID.toLongLong();
        });
        for (qsizetype i = first; i < last; ++i) {
            StoreDuctRecord& row = rows[i - first];
            row.ProductNO = m_records[i].ProductNO;
            row.ProductName = m_records[i].ProductName;
            row.specs = m_records[i].specs;
            stored.append(row);
        }
        return true;
    }

    StoreDuctRecordList m_records;
};

const QString LoadColumns = QStringLiteral(
    "SELECT d.ID, d.PID, d.PlaceID, d.DuctID, p.ProductNO, p.ProductName, p.specs, d.CUnit, "
    "d.itemNo, "
    "d.RecDate, d.Remark, d.SNumber, d.UPrice, d.Rebate, d.TaxRate, d.CostPrice, d.CostMoney, "
    "d.TotMoney, "
    "d.cDefine, d.PriorSubID, d.PriorNo, d.WinFlag, d.WholeNo, d.BillNo, d.batrefNum, d.cBatch, "
    "d.BatDate, "
    "d.batrefID, d.Number1, d.BackNum FROM TabStoreDuct d JOIN tabProduct p ON p.ID = d.DuctID "
    "WHERE d.PID = ? AND d.WinFlag = ? ORDER BY d.ID");

enum LoadField {
    fID,
    fPID,
    fPlaceID,
    fDuctID,
    fProductNO,
    fProductName,
    fspecs,
    fCUnit,
    fitemNo,
    fRecDate,
    fRemark,
    fSNumber,
    fUPrice,
    fRebate,
    fTaxRate,
    fCostPrice,
    fCostMoney,
    fTotMoney,
    fcDefine,
    fPriorSubID,
    fPriorNo,
    fWinFlag,
    fWholeNo,
    fBillNo,
    fbatrefNum,
    fcBatch,
    fBatDate,
    fbatrefID,
    fNumber1,
    fBackNum
};

// Quantities are stored to 1/10000; reading them that way keeps float noise out of the lines.
double quantityAt(const DataQuery& query, int field) {
    return query.money(field).toDouble();
}

template <class Fill>
bool loadRows(TdmPublic& dm, const QString& pid, const QString& winFlag, StoreDuctRecordList& list,
              Fill fill) {
    FreeRecordList(list);
    if (!dm.OpenSel(LoadColumns, {idValue(pid), idValue(winFlag)}))
        return false;
    DataQuery& query = dm.qrySelCom;
    for (; !query.eof(); query.next()) {
        StoreDuctRecord record;
        fill(query, record);
        list.append(record);
    }
    query.close();
    return true;
}

void fillShared(const DataQuery& q, StoreDuctRecord& r) {
    r.PlaceId = q.text(fPlaceID);
    r.Ductid = q.text(fDuctID);
    r.ProductNO = q.text(fProductNO);
    r.ProductName = q.text(fProductName);
    r.specs = q.text(fspecs);
    r.CUnit = q.text(fCUnit);
    r.itemNo = q.text(fitemNo);
    r.RecDate = LedgerSupport::dateText(q.value(fRecDate));
    r.Remark = q.text(fRemark);
    r.Uprice = q.money(fUPrice);
    r.Rebate = q.money(fRebate);
    r.TaxRate = q.money(fTaxRate);
    r.CostPrice = q.money(fCostPrice);
    r.cDefine = q.text(fcDefine);
    r.WholeNo = q.text(fWholeNo);
    r.BillNO = q.text(fBillNo);
    r.cBatch = q.text(fcBatch);
    r.BatDate = LedgerSupport::dateText(q.value(fBatDate));
}

// A stored row as the windows hold it, state Loaded.
void fillLoaded(const DataQuery& q, StoreDuctRecord& r) {
    fillShared(q, r);
    r.ID = q.text(fID);
    r.EditState = LineState::Loaded;
    r.Pid = q.text(fPID);
    r.Snumber = quantityAt(q, fSNumber);
    r.costMoney = q.money(fCostMoney);
    r.TotMoney = q.money(fTotMoney);
    r.PriorSubID = q.text(fPriorSubID);
    r.PriorNo = q.text(fPriorNo);
    // The returned-quantity columns of the windows show what was returned so far.
    r.ReturnedNum = quantityAt(q, fBackNum);
    r.WinFlag = q.text(fWinFlag);
    r.batrefNum = quantityAt(q, fbatrefNum);
    r.batrefID = q.text(fbatrefID);
    r.Number1 = q.money(fNumber1);
    r.LoadedSnumber = r.Snumber;
}

bool addToColumn(TdmPublic& dm, const QString& column, const QString& rowId, double quantity) {
    if (!dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET ") + column +
                        QStringLiteral(" = COALESCE(") + column +
                        QStringLiteral(", 0) + ? WHERE ID = ?"),
                    {quantityValue(quantity), idValue(rowId)}))
        return failed(dm.acnDB);
    return true;
}

template <class Reference>
bool addToColumns(TdmPublic& dm, const QString& column, const StoreDuctRecordList& list, int sign,
                  Reference reference) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (const StoreDuctRecord& record : list) {
        const QString& id = reference(record);
        if (isReference(id) && !addToColumn(dm, column, id, std::fabs(record.Snumber) * sign))
            return false;
    }
    return guard.commit();
}

// A line's batch is a row of the line's own product and warehouse, not
// reversed: one query for the whole list reads the rows the new and changed
// lines name. A line naming a row that is gone, belongs elsewhere or was
// reversed is refused. The rows are held first, until the save ends, as a
// reversal of their document holds its lines: of the two, one waits for the
// other and then reads what it did. They are held in key order, so two
// saves naming the same batches in another order queue instead of each
// holding one the other waits for.
bool batchesBelongToLines(TdmPublic& dm, const StoreDuctRecordList& list, bool everyLine) {
    auto written = [everyLine](const StoreDuctRecord& r) {
        return everyLine || r.EditState == LineState::New || r.EditState == LineState::Changed;
    };
    QHash<qint64, const StoreDuctRecord*> named;
    for (const StoreDuctRecord& r : list) {
        if (written(r) && isReference(r.batrefID) && LedgerSupport::isWholeNumber(r.batrefID))
            named.insert(r.batrefID.toLongLong(), &r);
    }
    if (named.isEmpty())
        return true;
    QVariantList ids;
    QStringList marks;
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        ids << it.key();
        marks << QStringLiteral("?");
    }
    if (!RowLocks::HoldInKeyOrder(dm, QStringLiteral("TabStoreDuct"), QStringLiteral("ID"),
                                  named.keys()))
        return false;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              QStringLiteral("SELECT ID, DuctID, PlaceID FROM TabStoreDuct WHERE "
                                             "ID IN (") +
                                  marks.join(QStringLiteral(", ")) +
                                  QStringLiteral(") AND COALESCE(StrikeFlag, 0) = 0"),
                              ids, 1))
        return false;
    QHash<qint64, std::pair<QString, QString>> found;
    for (; !query.eof(); query.next())
        found.insert(query.int64(0), {query.text(1), query.text(2)});
    query.close();
    for (const StoreDuctRecord& r : list) {
        if (!written(r) || !isReference(r.batrefID))
            continue;
        const auto row = found.constFind(r.batrefID.toLongLong());
        if (row == found.cend() || row->first != r.Ductid.trimmed() ||
            row->second != r.PlaceId.trimmed())
            return false;
    }
    return true;
}

// The running totals of the products `condition` picks (their monthly rows,
// then their value rows, each in key order, as the ledger's statement
// triggers take them), held before statements that add to them one ledger
// row at a time in the order the rows come: changed and deleted lines, the
// lines of a reversal. Two saves over the same products in another order
// then queue on the first product they share. A product with no totals row
// yet has none to hold: its first row is made by the trigger, and a second
// save adding the same product waits for the first to end, then adds to it.
bool holdProductTotals(TdmPublic& dm, const QString& condition, const QVariantList& values) {
    return RowLocks::HoldWhereInKeyOrder(dm, QStringLiteral("tabMonthQuantity"),
                                         QStringLiteral("Source, Year, ProductID"), condition,
                                         values) &&
           RowLocks::HoldWhereInKeyOrder(dm, QStringLiteral("tabDuctValue"),
                                         QStringLiteral("ProductID"), condition, values);
}

// For a list: the products of its new and changed lines and the stored
// products of its changed and deleted ones. Only new lines that one insert
// writes need nothing: its triggers add to the products in key order.
bool holdTotalsOfList(TdmPublic& dm, const StoreDuctRecordList& list) {
    QVariantList products, stored;
    qsizetype added = 0;
    for (const StoreDuctRecord& r : list) {
        if (r.EditState == LineState::New)
            ++added;
        if (r.EditState == LineState::Changed || r.EditState == LineState::Deleted)
            stored << idValue(r.ID);
        if ((r.EditState == LineState::New || r.EditState == LineState::Changed) &&
            !products.contains(idValue(r.Ductid)))
            products << idValue(r.Ductid);
    }
    if (stored.isEmpty() && added <= RowsPerInsert)
        return true;
    QString condition =
        QStringLiteral("ProductID IN (") +
        QStringList(products.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
        QStringLiteral(")");
    if (products.isEmpty())
        condition = QStringLiteral("1 = 0");
    if (!stored.isEmpty())
        condition +=
            QStringLiteral(" OR ProductID IN (SELECT DuctID FROM TabStoreDuct WHERE ID IN (") +
            QStringList(stored.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
            QStringLiteral("))");
    return holdProductTotals(dm, condition, products + stored);
}

} // namespace

bool WriteStoreDuct(TdmPublic& dm, const StoreDuctRecord& record) {
    return WriteStoreDucts(dm, {record});
}

bool WriteStoreDucts(TdmPublic& dm, const StoreDuctRecordList& list) {
    return WriteStoreDucts(dm, list, nullptr);
}

bool WriteStoreDucts(TdmPublic& dm, const StoreDuctRecordList& list, StoreDuctRecordList* stored) {
    if (stored) {
        stored->clear();
        // Only a list of new lines is wholly what the inserts write.
        if (std::any_of(list.cbegin(), list.cend(),
                        [](const StoreDuctRecord& r) { return r.EditState != LineState::New; }))
            stored = nullptr;
    }
    NewLines added;
    for (const StoreDuctRecord& record : list) {
        if (record.EditState == LineState::New &&
            !added.add(withDefaults(record, QStringLiteral("1999-01-01"))))
            return failed(dm.acnDB);
    }
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!batchesBelongToLines(dm, list, false) || !holdTotalsOfList(dm, list))
        return failed(dm.acnDB);
    // Changed and deleted lines first, one statement each; the new lines
    // follow together. They touch different rows, so the order changes
    // nothing but the number of statements.
    StockOnHandChanges changes;
    for (const StoreDuctRecord& record : list) {
        if (!writeExisting(dm, record, changes))
            return false;
    }
    if (!added.write(dm, changes, stored) || !changes.apply(dm) || !guard.commit()) {
        if (stored)
            stored->clear();
        return false;
    }
    return true;
}

bool InsertStoreDuct(TdmPublic& dm, const StoreDuctRecord& record) {
    return InsertStoreDucts(dm, {record});
}

namespace {

bool insertNewLines(TdmPublic& dm, const StoreDuctRecordList& list, bool checkOwners) {
    NewLines added;
    for (const StoreDuctRecord& record : list) {
        if (!added.add(withDefaults(record, QStringLiteral("3000-01-01"))))
            return failed(dm.acnDB);
    }
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (checkOwners && !batchesBelongToLines(dm, list, true))
        return failed(dm.acnDB);
    StockOnHandChanges changes;
    return added.write(dm, changes) && changes.apply(dm) && guard.commit();
}

} // namespace

bool InsertStoreDucts(TdmPublic& dm, const StoreDuctRecordList& list) {
    return insertNewLines(dm, list, true);
}

bool InsertStoreDuctsOnOwnBatches(TdmPublic& dm, const StoreDuctRecordList& list) {
    return insertNewLines(dm, list, false);
}

bool DeleteBillStoreDucts(TdmPublic& dm, const QString& wholeNo) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabStoreDuct WHERE WholeNo = ? RETURNING ") +
                        StockColumns,
                    {idValue(wholeNo)}, 1))
        return false;
    StockOnHandChanges changes;
    takeDeleted(dm.qryCom1, changes);
    return changes.apply(dm) && guard.commit();
}

bool LoadBillStoreDucts(TdmPublic& dm, const QString& pid, const QString& winFlag,
                        StoreDuctRecordList& list) {
    return loadRows(dm, pid, winFlag, list, fillLoaded);
}

bool LoadBillStoreDuctsBasic(TdmPublic& dm, const QString& pid, const QString& winFlag,
                             StoreDuctRecordList& list) {
    return loadRows(dm, pid, winFlag, list, [](const DataQuery& q, StoreDuctRecord& r) {
        fillShared(q, r);
        r.ID = q.text(fID);
        r.EditState = LineState::New;
        r.Snumber = -quantityAt(q, fSNumber);
        r.costMoney = -q.money(fCostMoney);
        r.TotMoney = -q.money(fTotMoney);
        r.PriorSubID = r.ID;
        r.batrefID = r.ID;
        r.PriorNo = q.text(fBillNo);
    });
}

OpenBatch FindOpenBatch(TdmPublic& dm, const QString& productId, const QString& placeId,
                        double quantity) {
    OpenBatch batch;
    DataQuery& query = dm.cdsSel;
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT ID, cBatch, BatDate, CostMoney FROM TabStoreDuct "
                           "WHERE DuctID = ? AND PlaceID = ? AND SNumber > 0 AND batrefID = -1 "
                           "AND SNumber > batrefNum AND COALESCE(StrikeFlag, 0) = 0 "
                           "AND SNumber - batrefNum > ? ORDER BY RecDate, ID LIMIT 1"),
            {idValue(productId), idValue(placeId), quantityValue(std::fabs(quantity))}, 1))
        return batch;
    if (!query.eof()) {
        batch.id = query.text(0);
        batch.code = query.text(1);
        batch.date = LedgerSupport::dateText(query.value(2));
    }
    query.close();
    return batch;
}

bool ReturnToSoldBatches(TdmPublic& dm, StoreDuctRecordList& lines) {
    auto returning = [](const StoreDuctRecord& r) {
        return (r.EditState == LineState::New || r.EditState == LineState::Changed) &&
               r.Snumber > 0 && isReference(r.batrefID) && LedgerSupport::isWholeNumber(r.batrefID);
    };
    QVariantList ids;
    QStringList marks;
    for (const StoreDuctRecord& r : lines) {
        if (returning(r) && !ids.contains(r.batrefID.toLongLong())) {
            ids << r.batrefID.toLongLong();
            marks << QStringLiteral("?");
        }
    }
    if (ids.isEmpty())
        return true;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT s.ID, s.SNumber, b.ID, b.DuctID, b.PlaceID FROM TabStoreDuct s "
                           "LEFT JOIN TabStoreDuct b ON b.ID = s.batrefID AND b.SNumber > 0 AND "
                           "b.batrefID = -1 WHERE s.ID IN (") +
                marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
            ids, 1))
        return false;
    struct Sold {
        bool goesOut = false;
        QString batch, product, place;
    };
    QHash<QString, Sold> named;
    for (; !query.eof(); query.next())
        named.insert(query.text(0),
                     {query.money(1) < Money(), query.isNull(2) ? QString() : query.text(2),
                      query.text(3), query.text(4)});
    query.close();
    for (StoreDuctRecord& r : lines) {
        if (!returning(r))
            continue;
        const auto sold = named.constFind(r.batrefID);
        if (sold == named.cend() || !sold->goesOut)
            continue;
        const bool sameBatch = !sold->batch.isEmpty() && sold->product == r.Ductid.trimmed() &&
                               sold->place == r.PlaceId.trimmed();
        r.batrefID = sameBatch ? sold->batch : NoReference;
    }
    return true;
}

double GetLineRemain(TdmPublic& dm, const QString& placeId, const QString& rowId) {
    if (!dm.ExecSql(QStringLiteral(
                        "SELECT SNumber - batrefNum FROM TabStoreDuct WHERE ID = ? AND PlaceID = ? "
                        "AND COALESCE(StrikeFlag, 0) = 0"),
                    {idValue(rowId), idValue(placeId)}, 1))
        return 0;
    const double remain = dm.qryCom1.eof() ? 0.0 : quantityAt(dm.qryCom1, 0);
    dm.qryCom1.close();
    return remain;
}

namespace {

// One quantity per ledger row of `rowIds`, in one read (bound in chunks so a
// long list stays within either backend's limit of markers); `more` binds the
// markers of `condition`, which follows the ID list.
QHash<QString, double> quantitiesById(TdmPublic& dm, const QString& expression,
                                      const QString& condition, const QStringList& rowIds,
                                      const QVariantList& more) {
    QHash<QString, double> found;
    constexpr qsizetype Chunk = 500;
    for (qsizetype from = 0; from < rowIds.size(); from += Chunk) {
        const QStringList part = rowIds.mid(from, Chunk);
        QVariantList values;
        for (const QString& id : part)
            values << idValue(id);
        values << more;
        const QStringList markers(part.size(), QStringLiteral("?"));
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                QStringLiteral("SELECT ID, %1 FROM TabStoreDuct WHERE ID IN (%2)%3")
                    .arg(expression, markers.join(QStringLiteral(", ")), condition),
                values, 1))
            continue;
        for (; !query.eof(); query.next())
            found.insert(query.text(0), quantityAt(query, 1));
    }
    return found;
}

} // namespace

QHash<QString, double> BatchesFree(TdmPublic& dm, const QString& placeId,
                                   const QStringList& rowIds) {
    return quantitiesById(dm, QStringLiteral("SNumber - batrefNum"),
                          QStringLiteral(" AND PlaceID = ? AND COALESCE(StrikeFlag, 0) = 0"),
                          rowIds, {idValue(placeId)});
}

QHash<QString, double> ReturnableQuantities(TdmPublic& dm, const QStringList& rowIds) {
    return quantitiesById(dm, QStringLiteral("ABS(SNumber) - COALESCE(BackNum, 0)"), QString(),
                          rowIds, {});
}

bool AddBatchRefNum(TdmPublic& dm, const QString& rowId, double quantity) {
    return addToColumn(dm, QStringLiteral("batrefNum"), rowId, quantity);
}

bool AddBatchRefNums(TdmPublic& dm, const StoreDuctRecordList& list, int sign) {
    return addToColumns(dm, QStringLiteral("batrefNum"), list, sign,
                        [](const StoreDuctRecord& r) -> const QString& { return r.batrefID; });
}

bool AddBackNum(TdmPublic& dm, const QString& rowId, double quantity) {
    return addToColumn(dm, QStringLiteral("BackNum"), rowId, quantity);
}

bool AddBackNums(TdmPublic& dm, const StoreDuctRecordList& list, int sign) {
    return addToColumns(dm, QStringLiteral("BackNum"), list, sign,
                        [](const StoreDuctRecord& r) -> const QString& { return r.PriorSubID; });
}

bool HoldTotalsOfLines(TdmPublic& dm, const QString& lineCondition, const QVariantList& values) {
    return holdProductTotals(
        dm,
        QStringLiteral("ProductID IN (SELECT DuctID FROM TabStoreDuct WHERE ") + lineCondition +
            QStringLiteral(")"),
        values);
}

bool HoldBatchesThenTotalsOfLines(TdmPublic& dm, const QString& lineCondition,
                                  const QVariantList& values) {
    return RowLocks::HoldWhereInKeyOrder(
               dm, QStringLiteral("TabStoreDuct"), QStringLiteral("ID"),
               QStringLiteral("ID IN (SELECT batrefID FROM TabStoreDuct WHERE ") + lineCondition +
                   QStringLiteral(")"),
               values) &&
           HoldTotalsOfLines(dm, lineCondition, values);
}

bool ReverseBillStoreDucts(TdmPublic& dm, const QString& wholeNo) {
    if (!LedgerSupport::isWholeNumber(wholeNo))
        return failed(dm.acnDB);
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // The batches the rows gave back to before the totals, as a save takes them.
    const QString lines = QStringLiteral("WholeNo = ? AND COALESCE(StrikeFlag, 0) = 0");
    if (!HoldBatchesThenTotalsOfLines(dm, lines, {idValue(wholeNo)}))
        return failed(dm.acnDB);
    if (!dm.ExecSql(QStringLiteral("UPDATE TabStoreDuct SET StrikeFlag = 1 WHERE WholeNo = ? "
                                   "AND COALESCE(StrikeFlag, 0) = 0 "
                                   "RETURNING PlaceID, DuctID, SNumber, WinFlag, batrefID"),
                    {idValue(wholeNo)}, 1))
        return false;
    StockOnHandChanges changes;
    QStringList products;
    QVariantList batches;
    for (DataQuery& q = dm.qryCom1; !q.eof(); q.next()) {
        changes.add(q.value(0), q.value(1), q.value(3), q.money(2), -1);
        if (SetsCostWhenWritten(q.integer(3)) && !products.contains(q.text(1)))
            products << q.text(1);
        const QVariant batch = q.isNull(4) ? QVariant() : QVariant(q.int64(4));
        if (batch.isValid() && batch.toLongLong() != -1 && !batches.contains(batch))
            batches << batch;
    }
    dm.qryCom1.close();
    if (!changes.apply(dm))
        return false;
    // The batches these rows drew on are counted again as the rebuild counts
    // them: what a waiting sales return gives back still lets a batch issue
    // more than it brought in, and rows never booked give nothing back.
    if (!BatchRecount::RecountBatches(dm, batches))
        return false;
    for (const QString& product : products) {
        if (!DuctChangedHook(dm, product))
            return false;
    }
    return guard.commit();
}
