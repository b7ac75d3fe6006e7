#include "sales/SaleBillRules.h"

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentController.h"
#include "core/ledger/DeleteGuards.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/OrderBooking.h"
#include "core/ledger/SaleDeletion.h"
#include "core/ledger/SettledFlags.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "sales/SalesCreditPanel.h"

#include <cmath>

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString LoadSelect =
    S("SELECT s.SaleID, s.SaleNO, s.SaleTime, s.ClientID, s.PayModeID, s.Rebate, s.RecNum, "
      "s.PlaceID, s.Remark, s.RecDate, s.FinFlag, m.ManName, c.ClientName, s.GoWhere, s.WholeNo, "
      "s.optType, s.AuditFlag, s.Givedate, s.BillNo, s.ManID, p.PlaceName ") +
    SaleRows::Joins;

// Every load skips cash sales: their orders were booked when they were
// saved, so auditing one here would book them again. Paging also skips
// reversed bills.
const BillPaging Paging{S("s.SaleID"), S("s.SaleNO"), S("COALESCE(s.SaleFlag, 0) = 0"),
                        S("s.StrikeFlag = 0"), S("s.ExchOrigin")};

} // namespace

SaleBillDocument::SaleBillDocument(TdmPublic& dm) : m_dm(dm) {}

QString SaleBillDocument::proposeNumber() const {
    return ProposeBillNo(m_dm, SaleBillCounter, SaleBillPrefix, header.SaleTime);
}

void SaleBillDocument::clear(const QDate& today) {
    const QString client = header.ClientID;
    const QString place = header.PlaceID;
    const QString placeName = header.PlaceName;
    const QString man = header.ManID;
    header = SaleBillHeader{};
    header.ClientID = client;
    header.PlaceID = place;
    header.PlaceName = placeName;
    header.ManID = man;
    header.SaleTime = today;
    header.RecDate = today;
    header.Givedate = today;
    header.SaleNO = proposeNumber();
    m_proposedNumber = header.SaleNO;
    m_proposedNumberDate = today;
    lines.clear();
    isNew = true;
    loadedFinFlag = false;
    drawnOrderNo.clear();
    received = Money();
}

QString SaleBillDocument::largestId() const {
    return BillLookup::NextId(m_dm, S("tabSales"), S("SaleID"));
}

bool SaleBillDocument::load(BillFind find, const QString& key) {
    DataQuery query(m_dm.acnDB);
    if (!BillLookup::Open(query, LoadSelect, Paging, find, key))
        return false;
    SaleBillHeader h;
    h.SaleID = query.text(0);
    h.SaleNO = query.text(1);
    h.SaleTime = query.date(2);
    h.ClientID = query.text(3);
    h.PayModeID = query.integer(4);
    h.RecNum = query.money(6);
    h.PlaceID = query.text(7);
    h.Remark = query.text(8);
    h.RecDate = query.date(9);
    h.FinFlag = query.integer(10) == 1;
    h.ManName = query.text(11);
    h.ClientName = query.text(12);
    h.GoWhere = query.text(13);
    h.WholeNo = query.text(14);
    h.optType = query.text(15);
    h.Audited = query.integer(16) == 1;
    h.Givedate = query.date(17);
    h.BillNo = query.text(18);
    h.ManID = query.text(19);
    h.PlaceName = query.text(20);
    query.close();

    StoreDuctRecordList stored;
    if (!LoadBillStoreDucts(m_dm, h.SaleID, S("1"), stored))
        return false;
    header = h;
    lines.assign(stored);
    received = ReceivedAgainst(m_dm, h.SaleID);
    isNew = false;
    loadedFinFlag = h.FinFlag;
    drawnOrderNo.clear();
    return true;
}

void SaleBillDocument::takeSaved() {
    // The header row was inserted from this very header in the save's
    // transaction, which has committed: only the serial drawn for it is new,
    // and no audit or receipt can name the bill yet. Reading the row back
    // would tell nothing more.
    header.SaleID = m_drawnWholeNo;
    header.WholeNo = m_drawnWholeNo;
    header.Audited = false;
    lines.assign(m_writtenLines);
    received = Money();
    isNew = false;
    loadedFinFlag = header.FinFlag;
    drawnOrderNo.clear();
}

Money SaleBillDocument::clientDebt(const QString& clientId) const {
    return SalesCredit::ClientDebt(m_dm, clientId);
}

void SaleBillDocument::readCreditLimit() {
    creditLimit = SalesCredit::CreditLimit(m_dm, header.ClientID);
}

bool SaleBillDocument::checkSave() {
    refusedField = Field::None;
    auto refuse = [this](const QString& text, Field field) {
        refusedField = field;
        Prompt::warning(text);
        return false;
    };
    if (!lines.hasRecords())
        return refuse(SaleBillText::NoLines, Field::None);
    if (header.SaleNO.trimmed().isEmpty())
        return refuse(SaleBillText::NoNumber, Field::Number);
    // A number left as proposed is drawn afresh by the save (prepareSave), so
    // only a typed one can already be taken here.
    if (isNew && header.SaleNO != m_proposedNumber) {
        // A lookup that fails counts as a duplicate: better refused than doubled.
        if (!BillNoFree(m_dm, S("tabSales"), S("SaleNO"), header.SaleNO))
            return refuse(SaleBillText::Duplicate, Field::Number);
    }
    if (header.PlaceID.isEmpty())
        return refuse(SaleBillText::NoPlace, Field::Place);
    return SaleRows::CreditAndStock(m_dm, header.ClientID, lines.records(), header.PlaceID,
                                    header.PlaceName);
}

bool SaleBillDocument::prepareSave() {
    if (!isNew)
        return true;
    // Serial and number are drawn together before the transaction and commit
    // on their own: two users never wait on each other's counters, and a number lost
    // to a failed save only leaves a gap. A number the user left as proposed
    // is the one drawn, so a clerk who saved in the meantime pushes this bill
    // to the next number instead of refusing it; a typed number is kept and
    // the counter still moves on, as every new bill moves it.
    const SerialAndBillNo drawn =
        DrawSerialAndBillNo(m_dm, SaleBillCounter, SaleBillPrefix, m_proposedNumberDate);
    m_drawnWholeNo = drawn.wholeNo;
    if (!drawn.ok()) {
        Prompt::warning(S("数据保存失败!"));
        return false;
    }
    if (header.SaleNO == m_proposedNumber)
        header.SaleNO = drawn.billNo;
    return true;
}

bool SaleBillDocument::writeHeader(DocumentController& controller) {
    const SaleBillHeader& h = header;
    if (isNew) {
        bool taken = false;
        const bool ok = BillLookup::InsertUnderNumber(
            m_dm, S("tabSales"), S("SaleNO"),
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PayModeID, Rebate, "
              "RecNum, ManID, Remark, RecDate, FinFlag, SndFlag, Terminal, GoWhere, PlaceID, "
              "WholeNo, SaleFlag, StrikeFlag, optType, WinFlag, Givedate, BillNo) "
              "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, 0, 0, ?, 0, ?, ?)"),
            {idValue(m_drawnWholeNo), h.SaleNO, h.SaleTime, idValue(h.ClientID), h.PayModeID,
             h.RecNum.toVariant(), h.ManID, h.Remark, h.RecDate, h.FinFlag ? 1 : 0, h.GoWhere,
             idValue(h.PlaceID), idValue(m_drawnWholeNo), h.optType, h.Givedate, h.BillNo},
            &taken);
        if (taken) {
            controller.setFailureText(SaleBillText::Duplicate);
            refusedField = Field::Number;
        }
        return ok;
    }
    QString statement =
        S("UPDATE tabSales SET SaleTime = ?, ClientID = ?, PayModeID = ?, RecNum = ?, ManID = ?, "
          "Remark = ?, RecDate = ?, GoWhere = ?, PlaceID = ?, optType = ?, Givedate = ?, "
          "BillNo = ?");
    QVariantList values{h.SaleTime,
                        idValue(h.ClientID),
                        h.PayModeID,
                        h.RecNum.toVariant(),
                        h.ManID,
                        h.Remark,
                        h.RecDate,
                        h.GoWhere,
                        idValue(h.PlaceID),
                        h.optType,
                        h.Givedate,
                        h.BillNo};
    // Another user may have settled the bill meanwhile; only a change made
    // here overwrites that.
    if (h.FinFlag != loadedFinFlag) {
        statement += S(", FinFlag = ?");
        values << (h.FinFlag ? 1 : 0);
    }
    statement += S(" WHERE SaleID = ?");
    values << idValue(h.SaleID);
    return controller.updateStoredHeader(statement, values);
}

StoreDuctRecordList SaleBillDocument::completedLines() const {
    StoreDuctRecordList list = lines.records();
    StampStockHeader(list, {isNew ? m_drawnWholeNo : header.SaleID, header.PlaceID,
                            header.SaleTime.toString(Qt::ISODate), S("销售出货"), header.SaleNO,
                            S("1"), isNew ? m_drawnWholeNo : header.WholeNo});
    return list;
}

bool SaleBillDocument::writeSave(DocumentController& controller) {
    m_writtenLines.clear();
    const StoreDuctRecordList completed = completedLines();
    bool covered = true;
    if (!writeHeader(controller) || !resettle(controller) ||
        !WriteStoreDucts(m_dm, completed, isNew ? &m_writtenLines : nullptr) ||
        !SaleRows::ReturnsStillCovered(m_dm, completed, &covered))
        return false;
    if (!covered)
        controller.setFailureText(SaleBillText::BelowReturned);
    return covered;
}

bool SaleBillDocument::resettle(DocumentController& controller) {
    if (isNew)
        return true;
    // What receipts gave the bill, read with its new total in place: a
    // raised total opens it again, a lowered one may settle it, and none may
    // fall below what was received.
    QString refusal;
    // What invoices gave it likewise decides its invoiced flag.
    if (SettledFlags::Resettle(m_dm, SettledFlags::SalesReceipts, header.SaleID,
                               header.FinFlag != loadedFinFlag, &refusal) &&
        SettledFlags::Resettle(m_dm, SettledFlags::SalesInvoices, header.SaleID, false, &refusal))
        return true;
    if (!refusal.isEmpty())
        controller.setFailureText(refusal);
    return false;
}

DocumentAction SaleBillDocument::saveAction(DocumentController& controller,
                                            std::function<void()> reload) {
    DocumentAction action;
    action.check = [this] { return checkSave(); };
    action.prepare = [this] { return prepareSave(); };
    action.write = [this, &controller] { return writeSave(controller); };
    action.done = [this, reload = std::move(reload)] {
        // A new bill is what its save just wrote: its header as it stands and
        // the lines as their insert returned them.
        if (isNew && !m_writtenLines.isEmpty())
            takeSaved();
        else
            load(BillFind::ById, isNew ? m_drawnWholeNo : header.SaleID);
        m_writtenLines.clear();
        if (reload)
            reload();
    };
    action.successText = SaleBillText::Saved;
    // The write holds and reads again the batches the lines draw on: one
    // reversed or drawn down by another clerk since the check says so.
    action.explainRefusal = [this] {
        return SaleRows::ExplainBatchRefusal(m_dm, lines.records(), header.PlaceID,
                                             header.PlaceName);
    };
    return BillReversal::RefuseReversed(
        m_dm, {S("tabSales"), S("SaleID"), S("SaleNO"), QString()},
        [this] { return isNew ? QString() : header.SaleID; }, std::move(action));
}

bool SaleBillDocument::PostOrderFetch(const StoreDuctRecordList& stored, int sign) {
    return OrderBooking::PostOrderFetch(m_dm, OrderBooking::SalesOrders, stored, sign);
}

bool SaleBillDocument::UpdateOrderFinFlags(const StoreDuctRecordList& stored) {
    return OrderBooking::UpdateOrderFinFlags(m_dm, OrderBooking::SalesOrders,
                                             OrderBooking::OrderNumbers(stored));
}

DocumentAction SaleBillDocument::deleteAction(std::function<void()> afterDelete) {
    DocumentAction action;
    // The record browser asks the same guard before it deletes a sale.
    action.check =
        BillLookup::RefusalCheck([this] { return SaleDeleteRefusal(m_dm, header.SaleID); });
    action.write = [this] { return DeleteSaleDocument(m_dm, header.SaleID); };
    // The delete asks the guard again in its transaction: a receipt saved
    // since the check above is said as the refusal it is.
    action.explainRefusal = [check = action.check] { return !check(); };
    action.done = std::move(afterDelete);
    return action;
}

DocumentAction SaleBillDocument::auditAction(bool audit, std::function<void()> after) {
    // Books what is stored, not what the screen holds.
    auto book = [this, audit] {
        StoreDuctRecordList stored;
        return LoadBillStoreDucts(m_dm, header.SaleID, S("1"), stored) &&
               PostOrderFetch(stored, audit ? 1 : -1) &&
               AddBatchRefNums(m_dm, stored, audit ? 1 : -1);
    };
    return auditRow(m_dm, S("tabSales"), S("SaleID"), SaleRows::Audit, audit, book,
                    std::move(after));
}

namespace SaleRows {

bool CreditAndStock(TdmPublic& dm, const QString& clientId, const StoreDuctRecordList& lines,
                    const QString& placeId, const QString& placeName) {
    return SalesCredit::ConfirmOverLimit(dm, clientId) &&
           CheckStoreEnough(dm, lines, placeId, placeName);
}

bool ReturnsStillCovered(TdmPublic& dm, const StoreDuctRecordList& lines, bool* covered) {
    *covered = true;
    QVariantList ids;
    QStringList marks;
    for (const StoreDuctRecord& r : lines) {
        if ((r.EditState == LineState::Changed || r.EditState == LineState::Deleted) &&
            LedgerSupport::isWholeNumber(r.ID)) {
            ids << idValue(r.ID);
            marks << S("?");
        }
    }
    if (ids.isEmpty())
        return true;
    // Read after the write, in its transaction: a deleted line sells nothing.
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT r.PriorSubID FROM TabStoreDuct r LEFT JOIN TabStoreDuct s ON s.ID = "
              "r.PriorSubID AND s.WinFlag = 1 WHERE r.WinFlag = 3 AND COALESCE(r.StrikeFlag, 0) = "
              "0 AND r.PriorSubID IN (") +
                marks.join(S(", ")) +
                S(") GROUP BY r.PriorSubID, s.SNumber HAVING SUM(r.SNumber) > "
                  "COALESCE(-s.SNumber, 0) LIMIT 1"),
            ids, 1))
        return false;
    *covered = query.eof();
    return true;
}

bool ExplainBatchRefusal(TdmPublic& dm, const StoreDuctRecordList& lines, const QString& placeId,
                         const QString& placeName) {
    QVariantList batches;
    for (const StoreDuctRecord& r : lines)
        if ((r.EditState == LineState::New || r.EditState == LineState::Changed) &&
            LedgerSupport::isWholeNumber(r.batrefID) && r.batrefID.toLongLong() > 0 &&
            !batches.contains(idValue(r.batrefID)))
            batches << idValue(r.batrefID);
    if (batches.isEmpty())
        return false;
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT BillNo FROM TabStoreDuct WHERE ID IN (") +
                                  QStringList(batches.size(), S("?")).join(S(", ")) +
                                  S(") AND COALESCE(StrikeFlag, 0) <> 0 ORDER BY ID LIMIT 1"),
                              batches, 1))
        return false;
    if (!query.eof()) {
        Prompt::warning(SaleBillText::BatchReversed.arg(query.text(0).trimmed()));
        return true;
    }
    query.close();
    const QList<StockShortage> shortages = FindStockShortages(dm, lines, placeId);
    if (shortages.isEmpty())
        return false;
    ShowStockShortages(shortages, placeName);
    return true;
}

bool IsCashSale(TdmPublic& dm, const QString& saleNo, bool* cash) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT COALESCE(SaleFlag, 0) FROM tabSales WHERE SaleNO = ? AND ExchOrigin = 0"),
            {saleNo}, 1))
        return false;
    *cash = !query.eof() && query.integer(0) != 0;
    return true;
}

} // namespace SaleRows
