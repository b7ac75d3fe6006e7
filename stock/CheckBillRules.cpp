/*
 * Keeps a stock count's rules and storage. BuildLines reads a warehouse's open batches into lines
 * with book quantities, setCounted turns typed counts into differences and values, and
 * computeTotals keeps the bill's sums in step. A save writes the tabCheck header, one TabSubCheck
 * row per counted line and one stock row per nonzero difference, replacing the bill's earlier
 * stock rows by serial, and load reads the header and lines back. The audit flips AuditFlag in one
 * guarded statement, then checks and rebuilds batch counts. A shared refusal record carries races,
 * reversals and shortages from the write step to the explanation step.
 */
#include "stock/CheckBillRules.h"

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/BatchRecount.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/ReturnBooking.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "core/widgets/NumberInput.h"

#include <memory>

using LedgerSupport::idValue;
using LedgerSupport::quantityValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The LEFT JOIN keeps a count whose warehouse row is gone. load reads these columns by position.
const QString HeaderSelect =
    S("SELECT c.ID, c.ChkNo, c.ChkDate, c.PlaceID, p.PlaceName, c.Remark, c.WholeNo, "
      "c.AuditFlag FROM tabCheck c LEFT JOIN tabPlace p ON p.ID = c.PlaceID ");

// What built and stored lines both read first: product ID, number, name,
// specs and unit, cost price, batch code and date, book quantity.
tagRecPrdt batchLine(DataQuery& query, const QString& placeId) {
    // Columns 0 to 8 are read by position, so every statement passed here must list them in this
    // order. The place comes from the caller, not from the query.
    tagRecPrdt line;
    line.ProductID = query.text(0);
    line.ProductNO = query.text(1);
    line.ProductName = query.text(2);
    line.specs = query.text(3);
    line.CUnit = query.text(4);
    line.Uprice = query.money(5);
    line.cBatch = query.text(6);
    line.BatDate = LedgerSupport::dateText(query.value(7));
    line.Quantity = query.money(8).toDouble();
    line.PlaceID = placeId;
    return line;
}

} // namespace

CheckBillDocument::CheckBillDocument(TdmPublic& dm)
    : m_dm(dm), m_number(dm, S("tabCheck"), S("ChkNo"), CheckBillCounter, CheckBillPrefix,
                         {CheckBillText::Duplicate}) {}

QString CheckBillDocument::NextNumber(const QDate& date) const {
    return m_number.propose(date);
}

void CheckBillDocument::clear(const QDate& today) {
    bill = TCheckPrdt{};
    bill.ChkDate = today;
    bill.ChkNo = NextNumber(today);
    isNew = true;
    proFlag = 0;
}

bool CheckBillDocument::BuildLines(const QString& placeId, const QString& productId) {
    // The open batches: incoming rows that draw on no other row, not
    // reversed, with something left. A batch's book quantity is what it
    // brought in less every row not reversed that draws on it, audited or
    // not, returns given back to it included: what the stock on hand holds of
    // it. (Its issued count follows audits only: an unaudited requisition
    // would read as a shortage, an unaudited return as a gain.) A sales
    // return waiting for its audit counts only what its sold line has left
    // for it: its audit refuses the rest.
    const QString book = S("%1 + COALESCE(n.Drawn, 0)").arg(WaitingReturnShare(S("d")));
    // The book expression appears twice, as column 8 and in the filter, so a batch with nothing
    // left is left out. The subquery sums per batch what the non-reversed drawing rows in the same
    // warehouse take from it.
    QString statement =
        S("SELECT d.DuctID, p.ProductNO, p.ProductName, p.specs, p.CUnit, d.CostPrice, d.cBatch, "
          "d.BatDate, %1, d.ID FROM TabStoreDuct d JOIN tabProduct p ON p.ID = d.DuctID LEFT JOIN "
          "(SELECT u.batrefID AS BatchID, SUM(%2) AS Drawn FROM TabStoreDuct u WHERE u.PlaceID = ? "
          "AND u.batrefID <> -1 AND COALESCE(u.StrikeFlag, 0) = 0 GROUP BY u.batrefID) n ON "
          "n.BatchID = d.ID WHERE d.PlaceID = ? AND d.SNumber > 0 AND d.batrefID = -1 AND %1 > 0 "
          "AND COALESCE(d.StrikeFlag, 0) = 0")
            .arg(book, WaitingReturnShare(S("u")));
    // The first placeholder is the subquery's warehouse and the second is the batch rows'
    // warehouse; the values must stay in that order.
    QVariantList values{idValue(placeId), idValue(placeId)};
    // An empty product means every product of the warehouse.
    if (!productId.isEmpty()) {
        statement += S(" AND d.DuctID = ?");
        values << idValue(productId);
    }
    statement += S(" ORDER BY p.ProductNO, d.ID");
    DataQuery query(m_dm.acnDB);
    // When the query fails, the lines stay as they were and false is returned.
    if (!TdmPublic::ExecQuery(query, statement, values, 1))
        return false;
    QList<tagRecPrdt> lines;
    for (; !query.eof(); query.next()) {
        tagRecPrdt line = batchLine(query, placeId);
        // Every line carries the current proFlag. Counted -1 marks it as not yet counted, and
        // batrefID holds the batch row's own ID, which the stock rows written later draw on.
        line.EditState = proFlag;
        line.batrefID = query.text(9);
        line.Counted = -1;
        lines.append(line);
    }
    // The lines are replaced outright, so counts typed before a rebuild are lost.
    bill.Lines = lines;
    computeTotals();
    return true;
}

QList<QPair<QString, QString>> CheckBillDocument::productsOfPlace(const QString& placeId) const {
    QList<QPair<QString, QString>> products;
    DataQuery query(m_dm.acnDB);
    // Lists each product that has any stock row in the warehouse, including products now at zero,
    // as ID and name pairs. A failed query gives an empty list.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT p.ID, p.ProductName FROM tabProduct p WHERE EXISTS "
                                "(SELECT 1 FROM TabStoreDuct d WHERE d.DuctID = p.ID AND "
                                "d.PlaceID = ?) ORDER BY p.ProductName, p.ID"),
                              {idValue(placeId)}, 1))
        return products;
    for (; !query.eof(); query.next())
        products.append({query.text(0), query.text(1)});
    return products;
}

void CheckBillDocument::setCounted(tagRecPrdt& line, const QString& text) {
    // Text that does not parse clears the count. For example, book 10, typed 12 and price 3 give a
    // difference of 2, an Amount of 6, Counted 12 and MasterNumber 2.
    const std::optional<Money> counted = NumberInput::parseNumber(text);
    try {
        if (counted) {
            const Money difference = *counted - Money::fromDouble(line.Quantity);
            line.Amount = difference.times(line.Uprice);
            line.Counted = counted->toDouble();
            line.MasterNumber = difference.toDouble();
            return;
        }
    } catch (const MoneyOverflow&) {
        // Too large to value: counted as not entered.
    }
    // Reached for empty or unreadable text and on overflow; the line goes back to uncounted.
    line.Counted = -1;
    line.MasterNumber = 0;
    line.Amount = Money();
}

void CheckBillDocument::setCounted(int row, const QString& text) {
    // Rows out of range are ignored. The totals are recomputed after each accepted edit.
    if (row < 0 || row >= bill.Lines.size())
        return;
    setCounted(bill.Lines[row], text);
    computeTotals();
}

void CheckBillDocument::computeTotals() {
    Money book;
    Money counted;
    Money difference;
    Money money;
    // The book total takes every line, and the other totals take only counted lines. For example,
    // with books of 10 and 5 and only the first counted at 12, TolStoreNum is 15, MasterNumber is
    // 12 and TolWinOrNot is 2.
    for (const tagRecPrdt& line : bill.Lines) {
        book += Money::fromDouble(line.Quantity);
        if (line.Counted >= 0) {
            counted += Money::fromDouble(line.Counted);
            difference += Money::fromDouble(line.MasterNumber);
            money += line.Amount;
        }
    }
    bill.TolStoreNum = book.toDouble();
    bill.MasterNumber = counted.toDouble();
    bill.TolWinOrNot = difference.toDouble();
    bill.TolMoney = money;
}

bool CheckBillDocument::load(const QString& condition, const QVariant& key) {
    DataQuery query(m_dm.acnDB);
    // The condition is appended to the header select and its key is bound as the only value.
    if (!TdmPublic::ExecQuery(query, HeaderSelect + condition + S(" LIMIT 1"), {key}, 1) ||
        query.eof())
        return false;
    // The bill is built in a local and assigned only after both queries succeed, so a failed load
    // leaves the current bill untouched.
    TCheckPrdt loaded;
    loaded.ID = query.int64(0);
    loaded.ChkNo = query.text(1);
    loaded.ChkDate = query.date(2);
    loaded.PlaceID = query.text(3);
    // LoadedPlaceID and LoadedCounted keep the values as they were stored.
    loaded.LoadedPlaceID = loaded.PlaceID;
    loaded.PlaceName = query.text(4);
    loaded.Remark = query.text(5);
    loaded.WholeNo = query.text(6);
    loaded.Audited = query.integer(7) == 1;
    query.close();
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT s.ProductID, p.ProductNO, p.ProductName, p.specs, s.CUnit, s.CostPrice, "
              "s.cBatch, s.BatDate, s.CStoreNumber, s.CNewStoreNumber, s.WinOrNot, s.WinMoney, "
              "s.ProFlag, s.batrefID FROM TabSubCheck s LEFT JOIN tabProduct p ON "
              "p.ID = s.ProductID WHERE s.CheckID = ? ORDER BY p.ProductNO, s.ID"),
            {loaded.ID}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        tagRecPrdt line = batchLine(query, loaded.PlaceID);
        // CStoreNumber sits at position 8, where batchLine reads the book quantity. Only counted
        // lines are stored, so a reloaded bill shows just those.
        line.Counted = query.money(9).toDouble();
        line.LoadedCounted = line.Counted;
        line.MasterNumber = query.money(10).toDouble();
        line.Amount = query.money(11);
        line.EditState = query.integer(12);
        line.batrefID = query.text(13);
        loaded.Lines.append(line);
    }
    bill = loaded;
    computeTotals();
    isNew = false;
    return true;
}

bool CheckBillDocument::loadByNo(const QString& number) {
    // Only rows whose ExchOrigin is 0 match a number.
    return load(S("WHERE c.ChkNo = ? AND c.ExchOrigin = 0"), number);
}

bool CheckBillDocument::loadById(const QString& id) {
    return load(S("WHERE c.ID = ?"), idValue(id));
}

bool CheckBillDocument::loadBySerial(qint64 serial) {
    // Paging skips reversed counts, that is, those with a nonzero StrikeFlag.
    return load(S("WHERE c.WholeNo = ? AND COALESCE(c.StrikeFlag, 0) = 0"), serial);
}

bool CheckBillDocument::checkSave() {
    // A bill without lines is refused with a warning. The number rules go to m_number, which is
    // told whether the bill is new.
    if (bill.Lines.isEmpty()) {
        Prompt::warning(CheckBillText::NoLines);
        return false;
    }
    return m_number.acceptable(bill.ChkNo, isNew);
}

bool CheckBillDocument::prepareSave() {
    computeTotals();
    // A stored bill keeps its serial. A new one must draw a serial, and the save stops if it
    // cannot.
    return !isNew || m_number.draw();
}

bool CheckBillDocument::writeSave(DocumentController& controller) {
    const TCheckPrdt& b = bill;
    // The totals follow the column order MasterNumber, TolStoreNum, TolWinOrNot, TolMoney, which
    // both statements share.
    const QVariantList totals{quantityValue(b.MasterNumber), quantityValue(b.TolStoreNum),
                              quantityValue(b.TolWinOrNot), b.TolMoney.toVariant()};
    if (isNew) {
        const QString number = b.ChkNo.trimmed();
        // The number is checked again just before the insert, because another user may have taken
        // it after checkSave.
        if (!m_number.stillFree(controller, number))
            return false;
        QVariantList values{number, b.ChkDate, idValue(b.PlaceID), b.Remark,
                            idValue(m_number.drawnSerial())};
        values << totals;
        if (!m_dm.ExecSql(S("INSERT INTO tabCheck (ChkNo, ChkDate, PlaceID, Remark, WholeNo, "
                            "MasterNumber, TolStoreNum, TolWinOrNot, TolMoney, StrikeFlag, "
                            "AuditFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0) RETURNING ID"),
                          values, 1)) {
            m_number.explainFailure(controller);
            return false;
        }
        if (m_dm.qryCom1.eof())
            return false;
        // RETURNING leaves the new ID in qryCom1. The drawn serial becomes the bill's WholeNo.
        bill.ID = m_dm.qryCom1.int64(0);
        bill.WholeNo = m_number.drawnSerial();
        m_dm.qryCom1.close();
    } else {
        // A stored bill keeps its number and serial. The header goes through the controller, and
        // the old lines are deleted so writeLines can write them afresh.
        QVariantList values{b.ChkDate, idValue(b.PlaceID), b.Remark};
        values << totals << b.ID;
        if (!controller.updateStoredHeader(
                S("UPDATE tabCheck SET ChkDate = ?, PlaceID = ?, Remark = ?, "
                  "MasterNumber = ?, TolStoreNum = ?, TolWinOrNot = ?, TolMoney = ? "
                  "WHERE ID = ?"),
                values) ||
            !m_dm.ExecSql(S("DELETE FROM TabSubCheck WHERE CheckID = ?"), {b.ID}))
            return false;
    }
    // The lines come first. Then the bill's earlier stock rows are removed by serial and the
    // current differences are inserted, so a resave never doubles them.
    return writeLines() && DeleteBillStoreDucts(m_dm, bill.WholeNo) &&
           InsertStoreDucts(m_dm, stockLines());
}

bool CheckBillDocument::writeLines() {
    for (const tagRecPrdt& line : bill.Lines) {
        // Uncounted lines are not stored, so they do not come back on load.
        if (line.Counted < 0)
            continue;
        if (!m_dm.ExecSql(
                S("INSERT INTO TabSubCheck (CheckID, ProductID, CUnit, CostPrice, CStoreNumber, "
                  "CNewStoreNumber, WinOrNot, WinMoney, WholeNo, ProFlag, batrefID, cBatch, "
                  "BatDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {bill.ID, idValue(line.ProductID), line.CUnit, line.Uprice.toVariant(),
                 quantityValue(line.Quantity), quantityValue(line.Counted),
                 quantityValue(line.MasterNumber), line.Amount.toVariant(), bill.WholeNo,
                 line.EditState, line.batrefID, line.cBatch,
                 LedgerSupport::dateValue(line.BatDate)}))
            return false;
    }
    return true;
}

StoreDuctRecordList CheckBillDocument::stockLines() const {
    StoreDuctRecordList rows;
    for (const tagRecPrdt& line : bill.Lines) {
        // A line that is uncounted, or whose difference is zero, books nothing.
        if (line.Counted < 0 || Money::fromDouble(line.MasterNumber).isZero())
            continue;
        // A surplus books WinFlag 5 and a shortage books -5, with Snumber as the signed
        // difference. For example, a difference of -2 at price 3 books -2 with money -6 on the
        // line's batch.
        const bool surplus = line.MasterNumber > 0;
        StoreDuctRecord r;
        r.EditState = LineState::New;
        r.Pid = S("-1");
        r.PlaceId = bill.PlaceID;
        r.Ductid = line.ProductID;
        r.CUnit = line.CUnit;
        r.RecDate = bill.ChkDate.toString(Qt::ISODate);
        r.Remark = surplus ? CheckBillText::Surplus : CheckBillText::Shortage;
        r.WinFlag = surplus ? S("5") : S("-5");
        r.Snumber = line.MasterNumber;
        r.TotMoney = line.Amount;
        r.costMoney = line.Amount;
        r.Rebate = Money::fromInt(1);
        r.WholeNo = bill.WholeNo;
        r.BillNO = bill.ChkNo.trimmed();
        r.cBatch = line.cBatch;
        r.BatDate = line.BatDate;
        r.batrefID = line.batrefID;
        rows.append(r);
    }
    return rows;
}

DocumentAction CheckBillDocument::saveAction(DocumentController& controller,
                                             std::function<void()> reload) {
    // A reversed bill is refused a save, and a new bill gives an empty ID. The steps run as check,
    // prepare, write, reload by the trimmed number, then the window's reload, with Failed as the
    // failure text.
    return BillReversal::RefuseReversed(
        m_dm, {S("TabCheck"), S("ID"), S("ChkNo"), QString()},
        [this] { return isNew || bill.ID == 0 ? QString() : QString::number(bill.ID); },
        SerialBillSaveAction([this] { return checkSave(); }, [this] { return prepareSave(); },
                             [this, &controller] { return writeSave(controller); },
                             [this] { loadByNo(bill.ChkNo.trimmed()); }, std::move(reload),
                             CheckBillText::Failed));
}

DocumentAction CheckBillDocument::deleteAction(std::function<void()> afterDelete) {
    return SerialBillDeleteAction(
        {},
        [this] {
            // Deletes the lines, then the header, then the stock rows by serial. Batch counts are
            // recalculated last, because the removed rows drew on batches.
            return m_dm.ExecSql(S("DELETE FROM TabSubCheck WHERE CheckID = ?"), {bill.ID}) &&
                   m_dm.ExecSql(S("DELETE FROM tabCheck WHERE ID = ?"), {bill.ID}) &&
                   DeleteBillStoreDucts(m_dm, bill.WholeNo) && RecalcBatchRefNums(m_dm);
        },
        std::move(afterDelete));
}

DocumentAction CheckBillDocument::auditAction(bool audit, std::function<void()> after) {
    DocumentAction action;
    action.check = [this, audit] {
        // AuditFlag is read again from the database rather than taken from bill.Audited, so a
        // change made by another user is seen. A new bill counts as not stored.
        DataQuery query(m_dm.acnDB);
        const bool stored =
            !isNew &&
            TdmPublic::ExecQuery(query, S("SELECT AuditFlag FROM tabCheck WHERE ID = ?"), {bill.ID},
                                 1) &&
            !query.eof();
        if (!stored) {
            Prompt::warning(audit ? CheckBillText::NotSaved : CheckBillText::NotAudited);
            return false;
        }
        const bool audited = query.integer(0) == 1;
        if (audit && audited) {
            Prompt::warning(CheckBillText::AlreadyAudited);
            return false;
        }
        if (!audit && !audited) {
            Prompt::warning(CheckBillText::NotAudited);
            return false;
        }
        return true;
    };
    // The rebuild counts the rows of audited counts only: it books them at
    // the audit and gives them back at the withdrawal.
    // The flag changes only while it still differs, in the same statement:
    // of two users auditing one count at once, the second changes nothing
    // and is refused.
    // The rebuild caps a batch's count at what it brought in: the batches the
    // count draws on are checked first, so a shortage (or, at the withdrawal,
    // a surplus that documents audited since have issued) refuses the whole
    // step instead of being hidden.
    // A reversed count books nothing more, as no reversed document does: its
    // reversal took its stock lines away.
    struct Refusal {
        bool raced = false;
        bool reversed = false;
        QList<StockShortage> shortages;
    };
    // The write and explanation steps are separate callables, and they share this record through
    // the pointer. It is reset at each write.
    auto refusal = std::make_shared<Refusal>();
    action.write = [this, audit, refusal] {
        *refusal = {};
        const int flag = audit ? 1 : 0;
        // The statement returns the StrikeFlag only when it changed the row, so an empty result
        // means the flag already had this value.
        if (!m_dm.ExecSql(S("UPDATE tabCheck SET AuditFlag = ?, AuditMan = ? WHERE ID = ? AND "
                            "COALESCE(AuditFlag, 0) <> ? RETURNING COALESCE(StrikeFlag, 0)"),
                          {flag, CurAcct, bill.ID, flag}, 1))
            return false;
        const bool changed = !m_dm.qryCom1.eof();
        refusal->reversed = changed && m_dm.qryCom1.integer(0) != 0;
        m_dm.qryCom1.close();
        if (!changed) {
            refusal->raced = true;
            return false;
        }
        // A reversed count stops here, and explainRefusal reports it as reversed.
        if (refusal->reversed)
            return false;
        // A count without a serial has no stock rows to recount. The rebuild gets +1 at the audit
        // and -1 at the withdrawal; an empty optional means the check itself failed, and a
        // non-empty list means shortages.
        if (!bill.WholeNo.trimmed().isEmpty()) {
            const auto shortages = BatchRecount::ShortAtRebuild(m_dm, bill.WholeNo, audit ? 1 : -1);
            if (!shortages)
                return false;
            refusal->shortages = *shortages;
            if (!shortages->isEmpty())
                return false;
        }
        return RecalcBatchRefNums(m_dm);
    };
    action.explainRefusal = [refusal, audit] {
        // Shortages are explained first, then a reversal, then a lost race. Returning false means
        // there is nothing particular to explain.
        if (!refusal->shortages.isEmpty()) {
            ShowStockShortages(refusal->shortages);
            return true;
        }
        if (refusal->reversed) {
            Prompt::warning(BillAudit::ReversedText);
            return true;
        }
        if (!refusal->raced)
            return false;
        Prompt::warning(audit ? CheckBillText::AlreadyAudited : CheckBillText::NotAudited);
        return true;
    };
    action.done = [this, audit, after = std::move(after)] {
        // Runs on completion: the in-memory flag follows the step, and the window's callback
        // redraws.
        bill.Audited = audit;
        if (after)
            after();
    };
    action.failureText = CheckBillText::Failed;
    action.successText = audit ? CheckBillText::Audited : CheckBillText::Withdrawn;
    return action;
}
