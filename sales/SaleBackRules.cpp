#include "sales/SaleBackRules.h"

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentController.h"
#include "core/documents/StockDocumentLines.h"
#include "core/ledger/DeleteGuards.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/ReturnBooking.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"
#include "core/platform/Session.h"

#include <QHash>
#include <cmath>

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString LoadSelect =
    S("SELECT b.SaleBackID, b.SaleBackNo, b.SaleBackTime, b.RecNum, b.PayModeID, b.PlaceID, "
      "b.ContractNo, b.Remark, b.SndFlag, m.ManName, c.ClientName, b.BankID, b.WholeNo, "
      "b.Terminal, b.StrikeFlag, b.optType, b.AuditFlag, b.ClientID, b.ManID, p.PlaceName, "
      "k.BankName, (SELECT COUNT(*) FROM TabStrike t WHERE t.BillType = ? AND t.BillNo = "
      "b.SaleBackNo) "
      "FROM tabSaleBack b LEFT JOIN tabMan m ON m.ManID = b.ManID "
      "LEFT JOIN tabClient c ON c.ID = b.ClientID LEFT JOIN tabPlace p ON p.ID = b.PlaceID "
      "LEFT JOIN tabBank k ON k.ID = b.BankID");

// Every return is paged over, whatever its StrikeFlag holds: the flag also
// records the refund-offset choice.
const BillPaging Paging{S("b.SaleBackID"), S("b.SaleBackNo"), QString(), QString(),
                        S("b.ExchOrigin")};

const AuditTexts Audit{SaleBackText::NotSaved, SaleBackText::AlreadyAudited,
                       SaleBackText::NotAudited, SaleBackText::Audited, SaleBackText::Withdrawn};

bool isStoredId(const QString& id) {
    return LedgerSupport::isWholeNumber(id) && id.toLongLong() > 0;
}

// The lines that take back more than their sold line has left (`left`, by
// the sold line's ID), in the check's words; lines of one return taking back
// the same sold line share what it has left.
QStringList aboveReturnable(const QList<StoreDuctRecord>& rows,
                            const QHash<QString, double>& left) {
    QStringList found;
    QHash<QString, double> taken;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const StoreDuctRecord& r = rows[row];
        if (!isStoredId(r.PriorSubID))
            continue;
        const double returnable = left.value(r.PriorSubID) - taken.value(r.PriorSubID);
        taken[r.PriorSubID] += r.Snumber;
        if (returnable + StockQuantityEpsilon < r.Snumber)
            found << S("第") + QString::number(row + 1) + S("行: 销售单") + r.PriorNo +
                         S("销售商品[") + r.ProductName + S("] 只有:") +
                         StockCheckQuantity(returnable) + S(" 不能退 ") +
                         StockCheckQuantity(r.Snumber);
    }
    return found;
}

} // namespace

SaleBackDocument::SaleBackDocument(TdmPublic& dm) : m_dm(dm) {}

QString SaleBackDocument::proposeNumber() const {
    return ProposeBillNo(m_dm, SaleBackCounter, SaleBackPrefix, header.SaleBackTime);
}

QString SaleBackDocument::largestId() const {
    return BillLookup::NextId(m_dm, S("tabSaleBack"), S("SaleBackID"), S("1"));
}

void SaleBackDocument::clear(const QDate& today) {
    header = SaleBackHeader{};
    header.SaleBackTime = today;
    header.SaleBackNo = proposeNumber();
    lines.clear();
    isNew = true;
    m_loadedClientId.clear();
}

bool SaleBackDocument::load(BillFind find, const QString& key) {
    DataQuery query(m_dm.acnDB);
    if (!BillLookup::Open(query, LoadSelect, Paging, find, key, {SaleBackText::StrikeType}))
        return false;
    SaleBackHeader h;
    h.SaleBackID = query.text(0);
    h.SaleBackNo = query.text(1);
    h.SaleBackTime = query.date(2);
    h.RecNum = query.money(3);
    h.PayModeID = query.integer(4);
    h.PlaceID = query.text(5);
    h.ContractNo = query.text(6);
    h.Remark = query.text(7);
    h.ToBalance = query.integer(8) == 1;
    h.ManName = query.text(9);
    h.ClientName = query.text(10);
    h.BankID = query.isNull(11) || query.text(11) == S("-1") ? QString() : query.text(11);
    h.WholeNo = query.text(12);
    h.Terminal = query.isNull(13) || query.text(13).isEmpty() ? S("-1") : query.text(13);
    // StrikeFlag 1 is a refund offset only while no red-ink reversal names the return.
    h.Reversed = query.int64(21) > 0;
    h.ToReceivable = query.integer(14) == 1 && !h.Reversed;
    h.optType = query.text(15);
    h.Audited = query.integer(16) == 1;
    h.ClientID = query.text(17);
    h.ManID = query.text(18).isEmpty() ? S("-1") : query.text(18);
    h.PlaceName = query.text(19);
    h.BankName = query.text(20);
    query.close();

    StoreDuctRecordList stored;
    if (!LoadBillStoreDucts(m_dm, h.SaleBackID, S("3"), stored))
        return false;
    header = h;
    lines.assign(stored);
    isNew = false;
    m_loadedClientId = h.ClientID;
    return true;
}

Money SaleBackDocument::total() const {
    Money sum;
    for (const StoreDuctRecord& line : lines.rows())
        sum += line.TotMoney;
    return sum;
}

double SaleBackDocument::totalQuantity() const {
    double sum = 0;
    for (const StoreDuctRecord& line : lines.rows())
        sum += line.Snumber;
    return sum;
}

double SaleBackDocument::ReturnableQuantity(const QString& stockLineId) const {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ABS(SNumber) - COALESCE(BackNum, 0) FROM TabStoreDuct "
                                "WHERE ID = ?"),
                              {idValue(stockLineId)}, 1) ||
        query.eof())
        return 0;
    return query.money(0).toDouble();
}

bool SaleBackDocument::HasOpenSales(const QString& clientId) const {
    DataQuery query(m_dm.acnDB);
    // A reversed sale is owed nothing, so it cannot take a refund either.
    return TdmPublic::ExecQuery(query,
                                S("SELECT 1 FROM tabSales WHERE ClientID = ? AND FinFlag = 0 "
                                  "AND COALESCE(StrikeFlag, 0) = 0 LIMIT 1"),
                                {idValue(clientId)}, 1) &&
           !query.eof();
}

QString SaleBackDocument::accountName(const QString& accountId) const {
    DataQuery query(m_dm.acnDB);
    if (TdmPublic::ExecQuery(query, S("SELECT BankName FROM tabBank WHERE ID = ?"),
                             {idValue(accountId)}, 1) &&
        !query.eof())
        return query.text(0);
    return header.BankName;
}

QList<SaleBackCheckLine> SaleBackDocument::checkLines(QString* refusal) const {
    const bool cashRefund = !header.ToReceivable && !header.ToBalance;
    if (cashRefund && header.BankID.isEmpty()) {
        if (refusal)
            *refusal = SaleBackText::AccountLabel + SaleBackText::Empty;
        return {};
    }
    const QList<StoreDuctRecord> rows = lines.rows();
    QStringList sold;
    for (const StoreDuctRecord& r : rows)
        if (isStoredId(r.PriorSubID))
            sold << r.PriorSubID;
    // Returns still waiting for their audit have claimed their part already.
    const QHash<QString, double> left =
        ReturnableBesideWaiting(m_dm, sold, isNew ? QString() : header.WholeNo);
    QList<SaleBackCheckLine> found;
    for (const QString& text : aboveReturnable(rows, left))
        found.append({text, true});
    if (cashRefund && refundAccountShort().value_or(true)) {
        found.append({QString(), false});
        found.append({accountName(header.BankID) + SaleBackText::Short, false});
    }
    return found;
}

std::optional<bool> SaleBackDocument::refundAccountShort() const {
    // The account already paid this return's stored refund: only what the
    // save adds to it must be there.
    Money needed = refund();
    if (!isNew) {
        DataQuery own(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(own,
                                  S("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney "
                                    "WHERE WholeNo = ? AND BankID = ?"),
                                  {idValue(header.WholeNo), idValue(header.BankID)}, 1))
            return std::nullopt;
        if (!own.eof())
            needed += own.money(0);
    }
    if (!(needed > Money()))
        return false;
    const std::optional<Money> balance = BankBalance(m_dm, header.BankID);
    if (!balance)
        return std::nullopt;
    return *balance < needed;
}

QString SaleBackDocument::lockedRefundShort() {
    if (header.ToReceivable || header.ToBalance)
        return {};
    // The check before the save read the account outside this transaction:
    // another clerk's refund or transfer out of it may have been saved since.
    // Held, a second clerk's waits here and then reads what this one paid.
    if (!HoldBankAccount(m_dm, header.BankID))
        return SaleBackText::Failed;
    const std::optional<bool> isShort = refundAccountShort();
    if (!isShort)
        return SaleBackText::Failed;
    return *isShort
               ? accountName(header.BankID) + SaleBackText::Short + SaleBackText::CheckStoppedSave
               : QString();
}

QString SaleBackDocument::headerRefusal() {
    refusedField = Field::None;
    if (!lines.hasRecords())
        return SaleBackText::NoLines;
    if (header.SaleBackNo.trimmed().isEmpty()) {
        refusedField = Field::Number;
        return SaleBackText::NoNumber;
    }
    if (isNew) {
        // A lookup that fails counts as a duplicate: better refused than doubled.
        if (!BillNoFree(m_dm, S("tabSaleBack"), S("SaleBackNo"), header.SaleBackNo)) {
            refusedField = Field::Number;
            return SaleBackText::Duplicate;
        }
    }
    if (header.PlaceID.isEmpty()) {
        refusedField = Field::Place;
        return SaleBackText::NoPlace;
    }
    return {};
}

StoreDuctRecord SaleBackDocument::returnLine(const tagSaleSub& line) {
    StoreDuctRecord r;
    r.EditState = LineState::New;
    r.Ductid = line.Ductid;
    r.ProductNO = line.ProductNO;
    r.ProductName = line.ProductName;
    r.CUnit = line.CUnit;
    r.specs = line.specs;
    // Goods come back: quantity, cost and refund stay as the editor gave them.
    r.Snumber = line.Quantity.toDouble();
    r.CostPrice = line.CostPrice;
    r.Uprice = line.Uprice;
    r.Rebate = line.Rebate;
    r.TaxRate = line.TaxRate;
    r.costMoney = line.CostMoney;
    r.TotMoney = line.TotMoney;
    r.PriorNo = line.PriorNo.isEmpty() ? line.SourceBillNo : line.PriorNo;
    r.PriorSubID = line.PriorSubID.isEmpty() ? S("-1") : line.PriorSubID;
    r.ReturnedNum = line.BackNum.toDouble();
    r.cBatch = line.cBatch;
    r.BatDate = line.BatDate;
    r.batrefID = line.batrefID.isEmpty() ? S("-1") : line.batrefID;
    r.Number1 = Money::fromDouble(line.Pieces);
    return r;
}

bool SaleBackDocument::drawSale(const QString& saleId, const QString& saleNo) {
    return !LinesDrawnFrom(lines, saleNo) && DrawSourceLines(m_dm, lines, saleId, S("1"), saleNo);
}

bool SaleBackDocument::prepareSave() {
    if (!isNew)
        return true;
    // Serial and number counter are drawn before the transaction and commit
    // on their own; a number lost to a failed save only leaves a gap.
    m_drawnWholeNo = DrawWholeNoWithCounter(m_dm, SaleBackCounter);
    if (m_drawnWholeNo.isEmpty()) {
        Prompt::warning(SaleBackText::Failed);
        return false;
    }
    return true;
}

bool SaleBackDocument::writeHeader(DocumentController& controller) {
    const SaleBackHeader& h = header;
    const QVariant bank = idValue(h.BankID.isEmpty() ? S("-1") : h.BankID);
    const int strike = h.ToReceivable || h.Reversed ? 1 : 0;
    if (isNew) {
        bool taken = false;
        const bool ok = BillLookup::InsertUnderNumber(
            m_dm, S("tabSaleBack"), S("SaleBackNo"),
            S("INSERT INTO tabSaleBack (SaleBackID, SaleBackNo, SaleBackTime, ClientID, "
              "PayModeID, RecNum, ManID, Remark, SndFlag, Terminal, ContractNo, PlaceID, BankID, "
              "WholeNo, StrikeFlag, optType, AuditFlag) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {idValue(m_drawnWholeNo), h.SaleBackNo, h.SaleBackTime, idValue(h.ClientID),
             h.PayModeID, h.RecNum.toVariant(), h.ManID, h.Remark, h.ToBalance ? 1 : 0,
             idValue(h.Terminal), h.ContractNo, idValue(h.PlaceID), bank, idValue(m_drawnWholeNo),
             strike, h.optType},
            &taken);
        if (taken) {
            controller.setFailureText(SaleBackText::Duplicate);
            refusedField = Field::Number;
        }
        return ok;
    }
    return controller.updateStoredHeader(
        S("UPDATE tabSaleBack SET SaleBackTime = ?, ClientID = ?, PayModeID = ?, RecNum = ?, "
          "ManID = ?, Remark = ?, SndFlag = ?, ContractNo = ?, PlaceID = ?, optType = ?, "
          "BankID = ?, Terminal = ?, StrikeFlag = ? WHERE SaleBackID = ?"),
        {h.SaleBackTime, idValue(h.ClientID), h.PayModeID, h.RecNum.toVariant(), h.ManID, h.Remark,
         h.ToBalance ? 1 : 0, h.ContractNo, idValue(h.PlaceID), h.optType, bank,
         idValue(h.Terminal), strike, idValue(h.SaleBackID)});
}

bool SaleBackDocument::writeMoney() {
    const QString wholeNo = isNew ? m_drawnWholeNo : header.WholeNo;
    const QString remark = S("销售退货单[") + header.SaleBackNo + S("]支出");
    const QString date = header.SaleBackTime.toString(Qt::ISODate);
    // A refund to the balance lowered or taken back may not take what the
    // client has spent of it since.
    RemainGuard balances(m_dm, wholeNo);
    // Balance rows an earlier save left, under whichever client they were,
    // and the client a refund to the balance goes to.
    if (!balances.holdOwners(header.ToBalance ? header.ClientID : QString()) ||
        !DelRemainsOf(m_dm, wholeNo))
        return false;
    bool written = false;
    if (header.ToReceivable) {
        written = DelMoney(m_dm, wholeNo);
    } else if (header.ToBalance) {
        MoneyRec balance{header.ClientID, date, remark, header.RecNum, S("3"), wholeNo, {}};
        written = DelMoney(m_dm, wholeNo) && SaveRemain(m_dm, balance, true, true);
    } else {
        MoneyRec cash{header.BankID, date, remark, -header.RecNum, S("3"), wholeNo, {}};
        written = SaveMoney(m_dm, cash);
    }
    return written && balances.verify(&m_writeRefusal);
}

StoreDuctRecordList SaleBackDocument::completedLines() const {
    StoreDuctRecordList list = lines.records();
    StampStockHeader(list, {isNew ? m_drawnWholeNo : header.SaleBackID, header.PlaceID,
                            header.SaleBackTime.toString(Qt::ISODate), S("销售退货"),
                            header.SaleBackNo, S("3"), isNew ? m_drawnWholeNo : header.WholeNo});
    return list;
}

bool SaleBackDocument::writeSave(DocumentController& controller) {
    const QString wholeNo = isNew ? m_drawnWholeNo : header.WholeNo;
    StoreDuctRecordList completed = completedLines();
    m_writeRefusal.clear();
    if (!ReturnToSoldBatches(m_dm, completed))
        return false;
    // The check before the save read the sold lines outside this
    // transaction: another clerk's return of them may have been saved since.
    m_writeRefusal = lockedAboveReturnable(completed);
    if (!m_writeRefusal.isEmpty())
        return false;
    if (!isNew) {
        // What the changed return still gives back to each batch.
        QHash<QString, Money> kept;
        for (const StoreDuctRecord& r : completed)
            if (r.EditState != LineState::Deleted && r.Snumber > 0 && isStoredId(r.batrefID))
                kept[r.batrefID] += Money::fromDouble(r.Snumber);
        m_writeRefusal = GiveBacksRefusal(m_dm, wholeNo, kept, SaleBackText::GoodsUsedLowered);
        // A line returned into another warehouse opened a batch of its own:
        // while any line draws on it, it is neither deleted, lowered below
        // what is drawn, nor moved.
        if (m_writeRefusal.isEmpty())
            m_writeRefusal =
                IncomingLinesRefusal(m_dm, wholeNo, completed, SaleBackText::GoodsUsed);
        if (!m_writeRefusal.isEmpty())
            return false;
    }
    m_writeRefusal = lockedRefundShort();
    if (!m_writeRefusal.isEmpty())
        return false;
    return writeHeader(controller) && writeMoney() && DelInvoiceManage(m_dm, wholeNo) &&
           WriteStoreDucts(m_dm, completed) && (!offsetWrite || offsetWrite(&m_writeRefusal));
}

DocumentAction SaleBackDocument::saveAction(DocumentController& controller,
                                            std::function<bool()> verify,
                                            std::function<void()> reload) {
    DocumentAction action;
    action.check = [this, verify = std::move(verify)] {
        header.RecNum = refund();
        const QString refusal = headerRefusal();
        if (!refusal.isEmpty()) {
            Prompt::warning(refusal);
            return false;
        }
        return !verify || verify();
    };
    action.prepare = [this] { return prepareSave(); };
    action.write = [this, &controller] { return writeSave(controller); };
    action.done = [this, reload = std::move(reload)] {
        const QString id = isNew ? m_drawnWholeNo : header.SaleBackID;
        load(SaleBackFind::ById, id);
        if (reload)
            reload();
    };
    action.failureText = SaleBackText::Failed;
    action.successText = SaleBackText::Saved;
    action.explainRefusal = [this] {
        if (m_writeRefusal.isEmpty())
            return false;
        Prompt::warning(m_writeRefusal);
        return true;
    };
    // Its StrikeFlag also marks a refund offset: the reversal's own row tells.
    return BillReversal::RefuseReversed(
        m_dm, {S("tabSaleBack"), S("SaleBackID"), S("SaleBackNo"), SaleBackText::StrikeType},
        [this] { return isNew ? QString() : header.SaleBackID; }, std::move(action));
}

QString SaleBackDocument::goodsUsedRefusal() const {
    // Given back to the sold batches and issued again, or a batch of its own
    // (returned into another warehouse) that a line draws on.
    const QString given = GiveBacksRefusal(m_dm, header.WholeNo, {}, SaleBackText::GoodsUsed);
    return given.isEmpty() ? SerialBatchesRefusal(m_dm, header.WholeNo, SaleBackText::GoodsUsed)
                           : given;
}

QString SaleBackDocument::deleteRefusal() const {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT AuditFlag FROM tabSaleBack WHERE SaleBackID = ?"),
                              {idValue(header.SaleBackID)}, 1))
        return DeleteGuards::CheckFailedText;
    if (!query.eof() && query.integer(0) == 1)
        return SaleBackText::AlreadyAudited;
    const QString used = goodsUsedRefusal();
    if (!used.isEmpty())
        return used;
    if (header.Terminal == S("-1") || header.Terminal.isEmpty())
        return {};
    // The offset receipt is deleted first, in the receipt window.
    if (!TdmPublic::ExecQuery(query, S("SELECT 1 FROM tabReceive WHERE ID = ?"),
                              {idValue(header.Terminal)}, 1))
        return DeleteGuards::CheckFailedText;
    return query.eof() ? QString() : SaleBackText::Offset;
}

DocumentAction SaleBackDocument::deleteAction(std::function<void()> afterDelete) {
    DocumentAction action;
    action.check = BillLookup::RefusalCheck([this] { return deleteRefusal(); });
    action.write = [this] {
        const QString wholeNo = header.WholeNo;
        // Asked again inside the delete's transaction: a line may have been
        // drawn on the returned goods since the check.
        m_writeRefusal = goodsUsedRefusal();
        if (!m_writeRefusal.isEmpty())
            return false;
        // What the refund gave the balance may have been spent since.
        RemainGuard balances(m_dm, wholeNo);
        if (!balances.holdOwners() || !DeleteBillStoreDucts(m_dm, wholeNo) ||
            !m_dm.ExecSql(S("DELETE FROM tabSaleBack WHERE SaleBackID = ?"),
                          {idValue(header.SaleBackID)}) ||
            !DelMoney(m_dm, wholeNo) || !DelInvoiceManage(m_dm, wholeNo))
            return false;
        return DelRemainsOf(m_dm, wholeNo) && balances.verify(&m_writeRefusal);
    };
    action.done = std::move(afterDelete);
    action.explainRefusal = [this] {
        if (m_writeRefusal.isEmpty())
            return false;
        Prompt::warning(m_writeRefusal);
        return true;
    };
    return action;
}

QString SaleBackDocument::lockedAboveReturnable(const StoreDuctRecordList& completed) {
    QList<StoreDuctRecord> rows;
    QVariantList sold;
    for (const StoreDuctRecord& r : completed) {
        if (r.EditState == LineState::Deleted)
            continue;
        rows << r;
        if (isStoredId(r.PriorSubID) && !sold.contains(idValue(r.PriorSubID)))
            sold << idValue(r.PriorSubID);
    }
    if (sold.isEmpty())
        return {};
    // The sold rows are held until the save ends, so of two clerks saving
    // returns of one line the second waits here and then reads the first
    // one's return as waiting (SQLite's write lock does the same). An audit
    // that takes back from them holds them the same way. Held in key order,
    // two returns naming the same lines in another order queue.
    if (!RowLocks::HoldInKeyOrder(m_dm, S("TabStoreDuct"), S("ID"), sold))
        return SaleBackText::Failed;
    QStringList ids;
    for (const QVariant& id : sold)
        ids << id.toString();
    // A sale reversed since the return was drawn takes nothing back.
    const QString reversed = ReversedSourceRefusal(m_dm, ids, SaleBackText::Failed);
    if (!reversed.isEmpty())
        return reversed;
    const QHash<QString, double> left =
        ReturnableBesideWaiting(m_dm, ids, isNew ? QString() : header.WholeNo);
    // A sold line that could not be read counts as having nothing left.
    return aboveReturnable(rows, left).join(QLatin1Char('\n'));
}

QString SaleBackDocument::overReturned(const StoreDuctRecordList& stored) const {
    QStringList sold;
    for (const StoreDuctRecord& r : stored)
        if (isStoredId(r.PriorSubID))
            sold << r.PriorSubID;
    if (sold.isEmpty())
        return {};
    // Read after this return's own BackNum went on, so what each sold line
    // had left before it is that plus this return's part of it.
    QHash<QString, double> left = ReturnableQuantities(m_dm, sold);
    for (const StoreDuctRecord& r : stored)
        if (isStoredId(r.PriorSubID))
            left[r.PriorSubID] += r.Snumber;
    return aboveReturnable(stored, left).join(QLatin1Char('\n'));
}

DocumentAction SaleBackDocument::auditAction(bool audit, std::function<void()> after) {
    // Books what is stored, not what the screen holds.
    auto book = [this, audit] {
        StoreDuctRecordList stored;
        if (!LoadBillStoreDucts(m_dm, header.SaleBackID, S("3"), stored) ||
            !AddBackNums(m_dm, stored, audit ? 1 : -1))
            return false;
        // Another return of the same sold line may have been audited since
        // this one was saved, or its sale reversed: the sold lines are read
        // again here, after this audit's update holds them, so of two clerks
        // the second is refused.
        if (audit) {
            QStringList sold;
            for (const StoreDuctRecord& r : stored)
                sold << r.PriorSubID;
            m_writeRefusal = ReversedSourceRefusal(m_dm, sold, SaleBackText::Failed);
            if (!m_writeRefusal.isEmpty())
                return false;
            m_writeRefusal = overReturned(stored);
            if (!m_writeRefusal.isEmpty())
                return false;
        }
        // The goods go back to the batch the sold line drew on (a line that
        // names its sold line itself books nothing there).
        StoreDuctRecordList toBatches;
        for (const StoreDuctRecord& r : stored) {
            if (r.batrefID != r.PriorSubID)
                toBatches << r;
        }
        return AddBatchRefNums(m_dm, toBatches, audit ? -1 : 1);
    };
    DocumentAction action =
        auditRow(m_dm, S("tabSaleBack"), S("SaleBackID"), Audit, audit, book, std::move(after));
    action.write = [this, write = std::move(action.write)] {
        m_writeRefusal.clear();
        return write();
    };
    action.explainRefusal = [this, explain = std::move(action.explainRefusal)] {
        if (m_writeRefusal.isEmpty())
            return explain && explain();
        Prompt::warning(m_writeRefusal);
        return true;
    };
    return action;
}
