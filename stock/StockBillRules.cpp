#include "stock/StockBillRules.h"

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentController.h"
#include "core/documents/StockDocumentLines.h"
#include "core/ledger/DeleteGuards.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/GoodsReceiptDeletion.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/SettledFlags.h"
#include "core/ledger/StockKinds.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/Session.h"

#include <cmath>
#include <memory>
#include <optional>

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QString LoadSelect =
    S("SELECT c.ComeInID, c.ComeInNo, c.InDate, c.SupplyID, c.PayModeID, c.PayNum, c.ManID, "
      "c.Remark, c.PayDate, c.FinFlag, m.ManName, c.Contract, c.PlaceID, c.WholeNo, c.OptType, "
      "c.AuditFlag FROM tabComeIn c LEFT JOIN tabMan m ON m.ManID = c.ManID");

// Every load keeps to the member's kind; paging skips reversed documents.
const BillPaging Paging{S("c.ComeInID"), S("c.ComeInNo"), S("c.WinFlag = ?"), S("c.StrikeFlag = 0"),
                        S("c.ExchOrigin")};

// A stock line whose batch is drawn on: issued by an audited document
// (batrefNum) or named as the batch of any other stock row, audited or not.
const QString BatchInUseCondition = S("(d.batrefNum > 0 OR EXISTS (SELECT 1 FROM TabStoreDuct u "
                                      "WHERE u.batrefID = d.ID AND u.ID <> d.ID AND "
                                      "COALESCE(u.StrikeFlag, 0) = 0))");

// Whether the stock document `id` is still stored: nullopt when the
// statement failed.
std::optional<bool> storedBill(TdmPublic& dm, const QString& id) {
    DataQuery stored(dm.acnDB);
    if (!TdmPublic::ExecQuery(stored, S("SELECT 1 FROM tabComeIn WHERE ComeInID = ?"),
                              {idValue(id)}, 1))
        return std::nullopt;
    return !stored.eof();
}

} // namespace

int StockBillSign(const StockBillKind& kind) {
    const std::optional<StockKind> stock = FindStockKind(kind.winFlag);
    return stock && stock->direction == StockDirection::Out ? -1 : 1;
}

const StockBillKind& ComeInBillKind() {
    static const StockBillKind kind = [] {
        StockBillKind k;
        k.winFlag = 0;
        k.counter = 2;
        k.prefix = S("CG-");
        k.noPlace = S("请选择退货仓库!");
        k.duplicate = S("已有相同入库单号, 请重新输入入库单号。");
        k.saveQuestion = S("入库单发生变化，是否保存？");
        k.notSaved = S("此采购入库单未保存！");
        k.alreadyAudited = S("此采购开单已审核！");
        k.notAudited = S("此采购开单未审核！");
        k.paid = S("此进货单已付过款，不可删除！");
        k.issued = S("商品已经出库不能删除，不可删除！");
        k.deleteGuard = &ReceiptDeleteRefusal;
        return k;
    }();
    return kind;
}

StockBillDocument::StockBillDocument(TdmPublic& dm, const StockBillKind& kind)
    : m_dm(dm), m_kind(kind) {}

QString StockBillDocument::proposeNumber() const {
    return ProposeBillNo(m_dm, m_kind.counter, m_kind.prefix, header.InDate);
}

QString StockBillDocument::largestId() const {
    return BillLookup::NextId(m_dm, S("tabComeIn"), S("ComeInID"), S("1"));
}

void StockBillDocument::clear(const QDate& today) {
    StockBillHeader fresh;
    fresh.SupplyID = header.SupplyID;
    fresh.PlaceID = header.PlaceID;
    fresh.ManID = header.ManID;
    fresh.ManName = header.ManName;
    fresh.InDate = today;
    fresh.PayDate = today;
    header = fresh;
    header.ComeInNo = proposeNumber();
    lines.clear();
    isNew = true;
    loadedFinFlag = false;
}

bool StockBillDocument::load(StockBillFind find, const QString& key) {
    DataQuery query(m_dm.acnDB);
    if (!BillLookup::Open(query, LoadSelect, Paging, find, key, {m_kind.winFlag}))
        return false;
    StockBillHeader h;
    h.ComeInID = query.text(0);
    h.ComeInNo = query.text(1);
    h.InDate = query.date(2);
    h.SupplyID = query.text(3);
    h.PayModeID = query.integer(4);
    h.PayNum = query.money(5);
    h.ManID = query.text(6);
    h.Remark = query.text(7);
    h.PayDate = query.date(8);
    h.FinFlag = query.integer(9) == 1;
    h.ManName = query.text(10);
    h.Contract = query.text(11);
    h.PlaceID = query.text(12);
    h.WholeNo = query.text(13);
    h.OptType = query.text(14);
    h.Audited = query.integer(15) == 1;
    query.close();
    if (m_kind.transfer) {
        // Stored: the target in PlaceID, the source in SupplyID. Shown: the
        // source as the warehouse, the target's name as the business type.
        const QString target = h.PlaceID;
        h.PlaceID = h.SupplyID;
        h.OptType = PlaceNameOf(m_dm, target);
    }

    StoreDuctRecordList stored;
    if (!LoadBillStoreDucts(m_dm, h.ComeInID, QString::number(m_kind.winFlag), stored))
        return false;
    header = h;
    lines.assign(stored);
    isNew = false;
    loadedFinFlag = h.FinFlag;
    return true;
}

void StockBillDocument::takeSaved() {
    // The header row was inserted from this header in the save's committed
    // transaction: the serial drawn for it, the amount of its lines and the
    // stand-ins for no supplier or staff member are what it holds beyond it.
    // Reading the row back would tell nothing more.
    header.ComeInID = m_drawnWholeNo;
    header.WholeNo = m_drawnWholeNo;
    header.PayNum = total();
    if (header.SupplyID.isEmpty())
        header.SupplyID = S("1");
    if (header.ManID.isEmpty()) {
        header.ManID = S("-1");
        header.ManName.clear();
    }
    header.Audited = false;
    lines.assign(m_writtenLines);
    isNew = false;
    loadedFinFlag = header.FinFlag;
}

bool StockBillDocument::numberExists(const QString& number) const {
    // A lookup that fails counts as used: better refused than doubled.
    return !BillNoFree(m_dm, S("tabComeIn"), S("ComeInNo"), number);
}

Money StockBillDocument::total() const {
    return StockLinesAmount(lines);
}

double StockBillDocument::totalQuantity() const {
    return StockLinesQuantity(lines);
}

bool StockBillDocument::addLine(const tagComeInSub& line) {
    if (header.PlaceID.isEmpty()) {
        Prompt::warning(m_kind.noPlace);
        return false;
    }
    lines.append(ComeInStockLine(line, StockBillSign(m_kind), false));
    return true;
}

bool StockBillDocument::changeLine(int row, const tagComeInSub& line) {
    if (header.PlaceID.isEmpty()) {
        Prompt::warning(m_kind.noPlace);
        return false;
    }
    const StoreDuctRecord* current = lines.row(row);
    if (!current)
        return false;
    StoreDuctRecord changed = *current;
    ApplyComeInLine(changed, line, StockBillSign(m_kind), true);
    return lines.change(row, changed);
}

void StockBillDocument::deleteLine(int row) {
    lines.remove(row);
}

int StockBillDocument::findProduct(const QString& productId) const {
    const QList<StoreDuctRecord> shown = lines.rows();
    for (qsizetype row = 0; row < shown.size(); ++row) {
        if (shown[row].Ductid == productId)
            return int(row);
    }
    return -1;
}

tagComeInSub StockBillDocument::lineOfRow(int row) const {
    const StoreDuctRecord* record = lines.row(row);
    return record ? ComeInLineOf(*record) : tagComeInSub{};
}

bool StockBillDocument::checkSave() {
    refusedField = Field::None;
    auto refuse = [this](const QString& text, Field field) {
        refusedField = field;
        Prompt::warning(text);
        return false;
    };
    if (!lines.hasRecords())
        return refuse(StockBillText::NoLines, Field::None);
    if (header.ComeInNo.trimmed().isEmpty())
        return refuse(StockBillText::NoNumber, Field::Number);
    if (isNew && numberExists(header.ComeInNo))
        return refuse(m_kind.duplicate, Field::Number);
    if (m_kind.checkStock && header.PlaceID.isEmpty())
        return refuse(m_kind.noSource, Field::None);
    if (m_kind.transfer && targetPlaceId().isEmpty())
        return refuse(m_kind.noTarget, Field::None);
    if (m_kind.transfer && !isNew) {
        bool failed = false;
        if (TransferTargetInUse(m_dm, header.WholeNo, &failed))
            return refuse(failed ? StockBillText::Failed : m_kind.targetInUse, Field::None);
    }
    if (m_kind.checkStock &&
        !CheckStoreEnough(m_dm, lines.records(), header.PlaceID, PlaceNameOf(m_dm, header.PlaceID)))
        return false;
    // Goods issued from a batch cannot lose the line that brought them in:
    // it is not deleted, lowered below what went out, or moved.
    if (!isNew && !m_kind.transfer && StockBillSign(m_kind) > 0) {
        const QString refusal =
            IncomingLinesRefusal(m_dm, header.WholeNo, completedLines(),
                                 m_kind.issued.isEmpty() ? StockBillText::Issued : m_kind.issued);
        if (!refusal.isEmpty())
            return refuse(refusal, Field::None);
    }
    return true;
}

bool StockBillDocument::prepareSave() {
    if (!isNew)
        return true;
    // Serial and counter are drawn before the transaction and commit on their
    // own: two users never wait on each other's counters, and a number lost
    // to a failed save only leaves a gap.
    m_drawnWholeNo = DrawWholeNoWithCounter(m_dm, m_kind.counter);
    if (m_drawnWholeNo.isEmpty()) {
        Prompt::warning(StockBillText::Failed);
        return false;
    }
    return true;
}

bool StockBillDocument::writeHeader(DocumentController& controller) {
    StockBillHeader h = header;
    if (m_kind.transfer) {
        // Stored: source in SupplyID and by name in OptType, target in PlaceID.
        h.SupplyID = header.PlaceID;
        h.OptType = PlaceNameOf(m_dm, header.PlaceID);
        h.PlaceID = targetPlaceId();
    }
    const QVariant supplier = idValue(h.SupplyID.isEmpty() ? S("1") : h.SupplyID);
    const QString man = h.ManID.isEmpty() ? S("-1") : h.ManID;
    if (isNew) {
        bool taken = false;
        const bool ok = BillLookup::InsertUnderNumber(
            m_dm, S("tabComeIn"), S("ComeInNo"),
            S("INSERT INTO tabComeIn (ComeInID, ComeInNo, InDate, SupplyID, PayModeID, PayNum, "
              "ManID, Remark, PayDate, FinFlag, Contract, PlaceID, WholeNo, StrikeFlag, OptType, "
              "WinFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)"),
            {idValue(m_drawnWholeNo), h.ComeInNo, h.InDate, supplier, h.PayModeID,
             total().toVariant(), man, h.Remark, h.PayDate, h.FinFlag ? 1 : 0, h.Contract,
             idValue(h.PlaceID), idValue(m_drawnWholeNo), h.OptType, m_kind.winFlag},
            &taken);
        if (taken) {
            controller.setFailureText(m_kind.duplicate);
            refusedField = Field::Number;
        }
        return ok;
    }
    QString statement =
        S("UPDATE tabComeIn SET InDate = ?, SupplyID = ?, PayModeID = ?, PayNum = ?, ManID = ?, "
          "Remark = ?, PayDate = ?, Contract = ?, PlaceID = ?, OptType = ?");
    QVariantList values{h.InDate, supplier,  h.PayModeID, total().toVariant(), man,
                        h.Remark, h.PayDate, h.Contract,  idValue(h.PlaceID),  h.OptType};
    // Another user may have settled the document meanwhile; only a change
    // made here overwrites that.
    if (h.FinFlag != loadedFinFlag) {
        statement += S(", FinFlag = ?");
        values << (h.FinFlag ? 1 : 0);
    }
    statement += S(" WHERE ComeInID = ? AND WinFlag = ?");
    values << idValue(h.ComeInID) << m_kind.winFlag;
    return controller.updateStoredHeader(statement, values);
}

bool StockBillDocument::resettle(DocumentController& controller) {
    if (isNew)
        return true;
    // What payments gave the document, read with its new total in place: a
    // raised total opens it again, a lowered one may settle it, and none may
    // fall below what was paid.
    QString refusal;
    // What invoices gave it likewise decides its invoiced flag.
    if (SettledFlags::Resettle(m_dm, SettledFlags::PurchasePayments, header.ComeInID,
                               header.FinFlag != loadedFinFlag, &refusal) &&
        SettledFlags::Resettle(m_dm, SettledFlags::PurchaseInvoices, header.ComeInID, false,
                               &refusal))
        return true;
    if (!refusal.isEmpty())
        controller.setFailureText(refusal);
    return false;
}

StoreDuctRecordList StockBillDocument::completedLines() const {
    const QString wholeNo = isNew ? m_drawnWholeNo : header.WholeNo;
    StoreDuctRecordList list = lines.records();
    StampStockHeader(list, {isNew ? m_drawnWholeNo : header.ComeInID, header.PlaceID,
                            header.InDate.toString(Qt::ISODate), QString(), header.ComeInNo,
                            QString::number(m_kind.winFlag), wholeNo});
    for (StoreDuctRecord& r : list)
        r.Rebate = Money::fromInt(1);
    return list;
}

StoreDuctRecordList StockBillDocument::transferRows() const {
    const QString target = targetPlaceId();
    StoreDuctRecordList rows;
    for (StoreDuctRecord out : completedLines()) {
        if (out.EditState == LineState::Deleted)
            continue;
        out.Number1 = Money();
        StoreDuctRecord in = out;
        in.Pid = S("-1");
        in.PlaceId = target;
        in.Snumber = std::fabs(out.Snumber);
        in.costMoney = out.costMoney.abs();
        in.TotMoney = out.TotMoney.abs();
        in.batrefID = S("-1");
        in.Remark = StockKindText(7, 1);
        rows << out << in;
    }
    return rows;
}

QString StockBillDocument::targetPlaceId() const {
    return PlaceIdOf(m_dm, header.OptType.trimmed());
}

QString StockBillDocument::PlaceIdOf(TdmPublic& dm, const QString& name) {
    if (name.isEmpty())
        return {};
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT ID FROM tabPlace WHERE PlaceName = ? ORDER BY ID"),
                              {name}, 1) ||
        query.eof())
        return {};
    return query.text(0);
}

QString StockBillDocument::PlaceNameOf(TdmPublic& dm, const QString& id) {
    DataQuery query(dm.acnDB);
    if (id.isEmpty() ||
        !TdmPublic::ExecQuery(query, S("SELECT PlaceName FROM tabPlace WHERE ID = ?"),
                              {idValue(id)}, 1) ||
        query.eof())
        return {};
    return query.text(0);
}

bool StockBillDocument::TransferTargetInUse(TdmPublic& dm, const QString& wholeNo, bool* failed) {
    DataQuery query(dm.acnDB);
    const bool ok = TdmPublic::ExecQuery(
        query,
        S("SELECT 1 FROM TabStoreDuct d WHERE d.WholeNo = ? AND d.WinFlag = 7 AND "
          "d.SNumber > 0 AND ") +
            BatchInUseCondition + S(" LIMIT 1"),
        {idValue(wholeNo)}, 1);
    if (!ok && failed)
        *failed = true;
    return !ok || !query.eof();
}

DocumentAction StockBillDocument::saveAction(DocumentController& controller,
                                             std::function<void()> reload) {
    DocumentAction action;
    action.check = [this] { return checkSave(); };
    action.prepare = [this] { return prepareSave(); };
    action.write = [this, &controller] {
        if (!writeHeader(controller) || !resettle(controller))
            return false;
        m_writtenLines.clear();
        if (!m_kind.transfer)
            return WriteStoreDucts(m_dm, completedLines(), isNew ? &m_writtenLines : nullptr);
        // Every save replaces the transfer's rows.
        return DeleteBillStoreDucts(m_dm, isNew ? m_drawnWholeNo : header.WholeNo) &&
               InsertStoreDucts(m_dm, transferRows());
    };
    action.done = [this, reload = std::move(reload)] {
        // A new document is what its save just wrote: its header as it
        // stands and the lines as their insert returned them.
        const bool keep = isNew && !m_writtenLines.isEmpty();
        if (keep)
            takeSaved();
        const bool found =
            keep || load(StockBillFind::ById, isNew ? m_drawnWholeNo : header.ComeInID);
        m_writtenLines.clear();
        if (reload)
            reload();
        if (found)
            Prompt::information(StockBillText::Saved);
        else
            Prompt::warning(StockBillText::Failed);
    };
    return BillReversal::RefuseReversed(
        m_dm, {S("tabComeIn"), S("ComeInID"), S("ComeInNo"), {}},
        [this] { return isNew ? QString() : header.ComeInID; }, std::move(action));
}

QString StockBillDocument::deleteRefusal() const {
    // A window still showing a document another clerk deleted.
    const std::optional<bool> stored = storedBill(m_dm, header.ComeInID);
    if (!stored)
        return StockBillText::Failed;
    if (!*stored)
        return StoredText::Deleted;
    if (m_kind.deleteGuard)
        return m_kind.deleteGuard(m_dm, header.ComeInID);
    DataQuery query(m_dm.acnDB);
    // Every payment line counts, not only the first one found.
    if (!m_kind.paid.isEmpty()) {
        if (!TdmPublic::ExecQuery(
                query, S("SELECT 1 FROM tabPaySub WHERE ComeInID = ? AND PayIt > 0 LIMIT 1"),
                {idValue(header.ComeInID)}, 1))
            return StockBillText::Failed;
        if (!query.eof())
            return m_kind.paid;
    }
    if (!m_kind.issued.isEmpty()) {
        if (!TdmPublic::ExecQuery(query,
                                  S("SELECT 1 FROM TabStoreDuct d WHERE d.PID = ? AND "
                                    "d.WinFlag = ? AND ") +
                                      BatchInUseCondition + S(" LIMIT 1"),
                                  {idValue(header.ComeInID), m_kind.winFlag}, 1))
            return StockBillText::Failed;
        if (!query.eof())
            return m_kind.issued;
    }
    return {};
}

DocumentAction StockBillDocument::deleteAction(std::function<void()> afterDelete) {
    DocumentAction action;
    action.check = BillLookup::RefusalCheck([this] { return deleteRefusal(); });
    // Why the goods receipt's delete refused inside its transaction.
    auto refusal = std::make_shared<QString>();
    action.write = [this, refusal] {
        refusal->clear();
        if (m_kind.winFlag == 0)
            return DeleteGoodsReceipt(m_dm, header.ComeInID, refusal.get()) &&
                   (!m_kind.dropsInvoicing || DelInvoiceManage(m_dm, header.WholeNo));
        // The header goes first, and only while unaudited: the lines of an
        // audited document hold its batch booking, which a delete of them
        // would leave behind.
        if (!m_dm.ExecSql(S("DELETE FROM tabComeIn WHERE ComeInID = ? AND WinFlag = ? AND "
                            "COALESCE(AuditFlag, 0) = 0"),
                          {idValue(header.ComeInID), m_kind.winFlag}))
            return false;
        if (m_dm.qryCom1.rowsAffected() == 0) {
            const std::optional<bool> stored = storedBill(m_dm, header.ComeInID);
            if (stored)
                *refusal = *stored ? StoredText::Audited : StoredText::Deleted;
            return false;
        }
        return DeleteBillStoreDucts(m_dm, header.WholeNo) &&
               (!m_kind.dropsInvoicing || DelInvoiceManage(m_dm, header.WholeNo));
    };
    action.explainRefusal = [refusal] {
        if (refusal->isEmpty())
            return false;
        Prompt::warning(*refusal);
        return true;
    };
    action.done = std::move(afterDelete);
    return action;
}

DocumentAction StockBillDocument::auditAction(bool audit, std::function<void()> after) {
    return auditIn(S("tabComeIn"), S("ComeInID"), audit, std::move(after));
}

DocumentAction StockBillDocument::auditIn(const QString& table, const QString& idColumn, bool audit,
                                          std::function<void()> after) {
    auto book = [this, audit] {
        if (auditBooking) {
            StoreDuctRecordList stored;
            if (!LoadBillStoreDucts(m_dm, header.ComeInID, QString::number(m_kind.winFlag),
                                    stored) ||
                !auditBooking(stored, audit ? 1 : -1))
                return false;
        }
        // Outgoing members issue from the batches their lines name; incoming
        // lines that name a batch (a material return) give back to it. Lines
        // that open a batch name none. Books what is stored, not what the
        // screen holds.
        StoreDuctRecordList stored;
        return LoadBillStoreDucts(m_dm, header.ComeInID, QString::number(m_kind.winFlag), stored) &&
               AddBatchRefNums(m_dm, stored, -StockBillSign(m_kind) * (audit ? 1 : -1));
    };
    const AuditTexts texts{m_kind.notSaved, m_kind.alreadyAudited, m_kind.notAudited,
                           m_kind.audited, m_kind.withdrawn};
    return BillAudit::Action(
        m_dm, table, idColumn, [this] { return header.ComeInID; }, audit, texts, book,
        [this, audit, after = std::move(after)] {
            header.Audited = audit;
            if (after)
                after();
        });
}
