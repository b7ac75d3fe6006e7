/*
 * Holds a cash sale's header and lines, loads one from tabSales and its stock rows, and builds the
 * save, delete and audit actions a document controller runs. A save runs check, prepare, write and
 * done in that order. Check sets RecNum to the rounded total and validates. Prepare draws the
 * whole number for a new bill. Write stores the header and stock rows, tests return coverage and
 * books the orders. Done reloads the bill. m_drawnWholeNo carries the drawn number from prepare to
 * write and done. Order quantities are booked at save, line by line through FetchChange, while the
 * audit only moves batch quantities.
 */
#include "sales/CurSaleRules.h"

#include "core/documents/BillLookup.h"
#include "core/ledger/DeleteGuards.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/OrderBooking.h"
#include "core/ledger/SaleDeletion.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"
#include "sales/SaleBillRules.h"
#include "sales/SalesCreditPanel.h"

#include <cmath>

using LedgerSupport::idValue;
using OrderBooking::SalesOrders;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The column order here must match the indexes load reads, 0 to 18.
const QString LoadSelect =
    S("SELECT s.SaleID, s.SaleNO, s.SaleTime, s.ClientID, s.PayModeID, s.RecNum, s.PlaceID, "
      "s.Remark, m.ManName, c.ClientName, s.GoWhere, s.WholeNo, s.RecMonMode, s.BankID, s.BillNo, "
      "s.optType, s.AuditFlag, s.ManID, p.PlaceName ") +
    SaleRows::Joins;

// Every load skips sales bills, which book their orders at audit, not at
// save; paging also skips reversed cash sales.
const BillPaging Paging{S("s.SaleID"), S("s.SaleNO"), S("s.SaleFlag = 1"),
                        S("COALESCE(s.StrikeFlag, 0) = 0"), S("s.ExchOrigin")};

} // namespace

CurSaleDocument::CurSaleDocument(TdmPublic& dm) : m_dm(dm) {}

QString CurSaleDocument::proposeNumber() const {
    // One series with the sales bill.
    return ProposeBillNo(m_dm, SaleBillCounter, SaleBillPrefix, header.SaleTime);
}

// The client, warehouse, warehouse name, account and salesman of the bill just left are kept, so
// consecutive sales reuse them. Everything else resets and received money goes to zero. header is
// replaced before proposeNumber runs, because the number is proposed from header.SaleTime.
void CurSaleDocument::clear(const QDate& today) {
    CurSaleHeader h;
    h.ClientID = header.ClientID;
    h.PlaceID = header.PlaceID;
    h.PlaceName = header.PlaceName;
    h.BankID = header.BankID;
    h.ManID = header.ManID;
    h.SaleTime = today;
    header = h;
    header.SaleNO = proposeNumber();
    lines.clear();
    isNew = true;
    received = Money();
}

QString CurSaleDocument::largestId() const {
    return BillLookup::NextId(m_dm, S("tabSales"), S("SaleID"));
}

// The header is filled into a local copy. header and lines are replaced only when both the header
// row and the stock rows have loaded, so a failure leaves the current bill untouched.
bool CurSaleDocument::load(BillFind find, const QString& key) {
    DataQuery query(m_dm.acnDB);
    if (!BillLookup::Open(query, LoadSelect, Paging, find, key))
        return false;
    CurSaleHeader h;
    h.SaleID = query.text(0);
    h.SaleNO = query.text(1);
    h.SaleTime = query.date(2);
    h.ClientID = query.text(3);
    h.PayModeID = query.integer(4);
    h.RecNum = query.money(5);
    h.PlaceID = query.text(6);
    h.Remark = query.text(7);
    h.ManName = query.text(8);
    h.ClientName = query.text(9);
    h.GoWhere = query.text(10);
    h.WholeNo = query.text(11);
    h.RecMonMode = query.integer(12);
    h.BankID = query.text(13);
    h.BillNo = query.text(14);
    h.optType = query.text(15);
    // AuditFlag 1 is audited; any other value, null included, reads as not audited.
    h.Audited = query.integer(16) == 1;
    h.ManID = query.text(17);
    h.PlaceName = query.text(18);
    query.close();
    StoreDuctRecordList stored;
    if (!LoadBillStoreDucts(m_dm, h.SaleID, S("1"), stored))
        return false;
    header = h;
    lines.assign(stored);
    received = ReceivedAgainst(m_dm, h.SaleID);
    isNew = false;
    return true;
}

Money CurSaleDocument::clientDebt(const QString& clientId) const {
    return SalesCredit::ClientDebt(m_dm, clientId);
}

Money CurSaleDocument::creditLimit() const {
    return SalesCredit::CreditLimit(m_dm, header.ClientID);
}

// With 5 loaded and 8 now, a Changed line gives 3; a Deleted line with 5 loaded gives -5; a New
// line of 4 gives 4. fabs makes the sign of the stored quantities irrelevant. Any other state
// gives 0 and books nothing.
double CurSaleDocument::FetchChange(const StoreDuctRecord& line) {
    switch (line.EditState) {
    case LineState::New:
        return std::fabs(line.Snumber);
    case LineState::Changed:
        return std::fabs(line.Snumber) - std::fabs(line.LoadedSnumber);
    case LineState::Deleted:
        return -std::fabs(line.LoadedSnumber);
    default:
        return 0;
    }
}

bool CurSaleDocument::AdjustOrderFetch(const QString& orderLineId, double quantity) {
    return OrderBooking::AdjustOrderFetch(m_dm, SalesOrders, orderLineId, quantity);
}

// Order numbers are trimmed, blanks skipped and duplicates dropped, so each order is settled once.
bool CurSaleDocument::UpdateOrderFinFlags(const StoreDuctRecordList& list) {
    QStringList numbers;
    for (const StoreDuctRecord& line : list) {
        const QString number = line.PriorNo.trimmed();
        if (!number.isEmpty() && !numbers.contains(number))
            numbers << number;
    }
    return OrderBooking::UpdateOrderFinFlags(m_dm, SalesOrders, numbers);
}

QString CurSaleDocument::CheckDeleteAllowed() const {
    return SaleDeleteRefusal(m_dm, header.SaleID);
}

// The checks run in order and stop at the first refusal. refusedField names the header field the
// window should focus, or None when the refusal concerns the lines. The duplicate-number lookup
// runs only for a new bill. The last step, credit and stock, is left to SaleRows::CreditAndStock.
bool CurSaleDocument::checkSave() {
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
    if (isNew) {
        // A lookup that fails counts as a duplicate: better refused than doubled.
        if (!BillNoFree(m_dm, S("tabSales"), S("SaleNO"), header.SaleNO))
            return refuse(SaleBillText::Duplicate, Field::Number);
    }
    if (header.PlaceID.isEmpty())
        return refuse(SaleBillText::NoPlace, Field::Place);
    if (header.BankID.isEmpty())
        return refuse(CurSaleText::NoAccount, Field::Account);
    return SaleRows::CreditAndStock(m_dm, header.ClientID, lines.records(), header.PlaceID,
                                    header.PlaceName);
}

// A new bill is inserted with SaleID and WholeNo both taken from the drawn whole number, and is
// written as settled (FinFlag 1) and marked as a cash sale (SaleFlag 1). When the number turns out
// to be taken at insert, the failure text and refusedField point at the number. A stored bill is
// updated by SaleID, and its SaleNO is left as it was.
bool CurSaleDocument::writeHeader(DocumentController& controller) {
    const CurSaleHeader& h = header;
    if (isNew) {
        bool taken = false;
        const bool ok = BillLookup::InsertUnderNumber(
            m_dm, S("tabSales"), S("SaleNO"),
            S("INSERT INTO tabSales (SaleID, SaleNO, SaleTime, ClientID, PayModeID, Rebate, "
              "RecNum, ManID, Remark, FinFlag, SndFlag, Terminal, GoWhere, PlaceID, WholeNo, "
              "SaleFlag, StrikeFlag, optType, WinFlag, RecMonMode, BankID, BillNo) "
              "VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, 1, 0, 0, ?, ?, ?, 1, 0, ?, 0, ?, ?, ?)"),
            {idValue(m_drawnWholeNo), h.SaleNO, h.SaleTime, idValue(h.ClientID), h.PayModeID,
             h.RecNum.toVariant(), h.ManID, h.Remark, h.GoWhere, idValue(h.PlaceID),
             idValue(m_drawnWholeNo), h.optType, h.RecMonMode, idValue(h.BankID), h.BillNo},
            &taken);
        if (taken) {
            controller.setFailureText(SaleBillText::Duplicate);
            refusedField = Field::Number;
        }
        return ok;
    }
    return controller.updateStoredHeader(
        S("UPDATE tabSales SET SaleTime = ?, ClientID = ?, PayModeID = ?, RecNum = ?, ManID = ?, "
          "Remark = ?, GoWhere = ?, optType = ?, PlaceID = ?, RecMonMode = ?, BankID = ?, "
          "BillNo = ? WHERE SaleID = ?"),
        {h.SaleTime, idValue(h.ClientID), h.PayModeID, h.RecNum.toVariant(), h.ManID, h.Remark,
         h.GoWhere, h.optType, idValue(h.PlaceID), h.RecMonMode, idValue(h.BankID), h.BillNo,
         idValue(h.SaleID)});
}

StoreDuctRecordList CurSaleDocument::completedLines() const {
    // A new bill's header.WholeNo is still empty after clear, so the number drawn in prepare is
    // used instead.
    const QString wholeNo = isNew ? m_drawnWholeNo : header.WholeNo;
    StoreDuctRecordList list = lines.records();
    StampStockHeader(list, {wholeNo, header.PlaceID, header.SaleTime.toString(Qt::ISODate),
                            S("销售出货"), header.SaleNO, S("1"), wholeNo});
    return list;
}

bool CurSaleDocument::bookLines(const StoreDuctRecordList& list) {
    for (const StoreDuctRecord& line : list) {
        const double change = FetchChange(line);
        QString target;
        if (change == 0)
            continue;
        // The order line to book against is resolved first, then its delivered quantity is
        // adjusted. The first failure ends the booking with false.
        if (!OrderBooking::TargetLine(m_dm, SalesOrders, line, &target) ||
            !AdjustOrderFetch(target, change))
            return false;
    }
    return UpdateOrderFinFlags(list);
}

// Order: header, stock rows, then the check that returned quantities are still covered, then order
// booking. When a line now ships less than was already returned, covered comes back false and the
// save fails with that text.
bool CurSaleDocument::writeSave(DocumentController& controller) {
    const StoreDuctRecordList list = completedLines();
    bool covered = true;
    if (!writeHeader(controller) || !WriteStoreDucts(m_dm, list) ||
        !SaleRows::ReturnsStillCovered(m_dm, list, &covered))
        return false;
    if (!covered) {
        controller.setFailureText(SaleBillText::BelowReturned);
        return false;
    }
    return bookLines(list);
}

DocumentAction CurSaleDocument::saveAction(DocumentController& controller,
                                           std::function<void()> reload) {
    DocumentAction action;
    action.check = [this] {
        // The money taken is the lines' total to the cent, as the bill shows it.
        header.RecNum = total().rounded(2);
        return checkSave();
    };
    action.prepare = [this] {
        // A stored bill keeps its number, so prepare draws nothing for it.
        if (!isNew)
            return true;
        m_drawnWholeNo = DrawWholeNoWithCounter(m_dm, SaleBillCounter);
        // An empty drawn number stops the save before anything is written.
        if (m_drawnWholeNo.isEmpty()) {
            Prompt::warning(S("数据保存失败!"));
            return false;
        }
        return true;
    };
    action.write = [this, &controller] { return writeSave(controller); };
    action.done = [this, reload = std::move(reload)] {
        // A new bill is reloaded under the drawn number, since it was inserted as its SaleID and
        // header.SaleID is still empty.
        loadById(isNew ? m_drawnWholeNo : header.SaleID);
        if (reload)
            reload();
    };
    action.successText = SaleBillText::Saved;
    // The action is wrapped by BillReversal::RefuseReversed with the table, key and number columns
    // and a lambda giving the stored id. That id is empty for a new bill.
    return BillReversal::RefuseReversed(
        m_dm, {S("tabSales"), S("SaleID"), S("SaleNO"), QString()},
        [this] { return isNew ? QString() : header.SaleID; }, std::move(action));
}

DocumentAction CurSaleDocument::deleteAction(std::function<void()> after) {
    DocumentAction action;
    // CheckDeleteAllowed returns an empty text when deletion is allowed; any text is the refusal
    // shown.
    action.check = BillLookup::RefusalCheck([this] { return CheckDeleteAllowed(); });
    // The record browser deletes a cash sale through the same routine.
    action.write = [this] { return DeleteSaleDocument(m_dm, header.SaleID); };
    // A receipt saved since the check is said as the refusal it is.
    action.explainRefusal = [check = action.check] { return !check(); };
    action.done = std::move(after);
    action.failureText = S("删除失败！");
    return action;
}

DocumentAction CurSaleDocument::auditAction(bool audit, std::function<void()> after) {
    // The save already booked the orders; the audit issues from the batches only.
    auto book = [this, audit] {
        StoreDuctRecordList stored;
        return LoadBillStoreDucts(m_dm, header.SaleID, S("1"), stored) &&
               AddBatchRefNums(m_dm, stored, audit ? 1 : -1);
    };
    return auditRow(m_dm, S("tabSales"), S("SaleID"), SaleRows::Audit, audit, book,
                    std::move(after));
}
