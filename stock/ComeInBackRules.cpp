/*
 * Holds the purchase return's rules and storage behind the shared stock bill document. It covers
 * loading a return with its lines, line edits that always issue from a batch, the stock check,
 * drawing lines from a goods receipt, and the save, delete and audit actions. A save runs check,
 * prepare, write and done in turn. Check pulls the widgets through readControls, sets the refund
 * from the lines and refuses on header or stock faults. Prepare draws a new WholeNo, and write
 * locks the source batches before writing the header, money and stock lines. m_drawnWholeNo and
 * m_writeRefusal carry state between these steps and the audit booking.
 */
#include "stock/ComeInBackRules.h"

#include "core/documents/BillLookup.h"
#include "core/documents/DocumentController.h"
#include "core/documents/StockDocumentLines.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/ReturnBooking.h"
#include "core/ledger/StoreDuctLedger.h"
#include "core/pickers/SalePrompt.h"
#include "core/pickers/StockShortagePrompt.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"
#include "core/platform/Session.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <memory>

using LedgerSupport::idValue;

namespace {

// Decodes a UTF-8 literal so the Chinese SQL texts and messages stay intact.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// load reads these columns by position, 0 to 16, so any column added or moved here must be matched
// there. The left joins keep a return whose warehouse or person row is gone; its names then come
// back empty.
const QString LoadSelect =
    S("SELECT b.ComeInBackID, b.ComeInBackNo, b.ComeInBackTime, b.RecNum, b.RecModeID, "
      "b.PlaceID, b.ContractNo, b.Remark, b.SndFlag, b.BankID, b.WholeNo, b.ManID, b.optType, "
      "b.AuditFlag, b.ClientID, p.PlaceName, m.ManName "
      "FROM tabComeInBack b LEFT JOIN tabPlace p ON p.ID = b.PlaceID "
      "LEFT JOIN tabMan m ON m.ManID = b.ManID");

// Paging skips reversed returns.
const BillPaging Paging{S("b.ComeInBackID"), S("b.ComeInBackNo"), QString(),
                        S("COALESCE(b.StrikeFlag, 0) = 0"), S("b.ExchOrigin")};

// Products per stock read: well inside both backends' limits of bound values.
constexpr qsizetype ProductsPerRead = 500;

// Purchase-return lines are stored without a discount.
void withoutRebate(StoreDuctRecord& r) {
    // Called after every line is built, changed or drawn from a receipt, so no return line keeps a
    // discount.
    r.Rebate = Money();
}

} // namespace

const StockBillKind& ComeInBackKind() {
    // Built once on first use and shared by every return document. winFlag 2 matches the WinFlag
    // "2" that completedLines stamps and the header insert writes.
    static const StockBillKind kind = [] {
        StockBillKind k;
        k.winFlag = 2;
        k.counter = ComeInBackCounter;
        k.prefix = ComeInBackPrefix;
        k.noPlace = ComeInBackText::NoPlace;
        k.duplicate = ComeInBackText::Duplicate;
        k.saveQuestion = ComeInBackText::SaveQuestion;
        k.notSaved = ComeInBackText::NotSaved;
        k.alreadyAudited = ComeInBackText::AlreadyAudited;
        k.notAudited = ComeInBackText::NotAudited;
        return k;
    }();
    return kind;
}

ComeInBackDocument::ComeInBackDocument(TdmPublic& dm)
    : StockBillDocument(dm, ComeInBackKind()), m_dm(dm) {
    // The receipt lines given back keep count of it: their returned
    // quantity. A return line names the receipt line it gives back as the
    // batch it takes from.
    auditBooking = [this](StoreDuctRecordList stored, int sign) {
        for (StoreDuctRecord& r : stored)
            r.PriorSubID = r.batrefID;
        if (!AddBackNums(m_dm, stored, sign))
            return false;
        // Read again once this audit's update holds the receipt lines: a
        // receipt reversed since the return was saved gives nothing back.
        if (sign > 0) {
            QStringList taken;
            for (const StoreDuctRecord& r : stored)
                taken << r.batrefID;
            m_writeRefusal = ReversedSourceRefusal(m_dm, taken, ComeInBackText::Failed);
        }
        return m_writeRefusal.isEmpty();
    };
}

void ComeInBackDocument::clear(const QDate& today) {
    StockBillDocument::clear(today);
    // Lets the window reset its account combo to the first account for the new return.
    if (shown)
        shown();
}

QString ComeInBackDocument::largestId() const {
    return BillLookup::NextId(m_dm, S("tabComeInBack"), S("ComeInBackID"), S("1"));
}

bool ComeInBackDocument::load(StockBillFind find, const QString& key) {
    DataQuery query(m_dm.acnDB);
    // Every field is read into locals and assigned only after the lines have loaded too. A failed
    // read of the header or the lines leaves the document as it was.
    if (!BillLookup::Open(query, LoadSelect, Paging, find, key))
        return false;
    StockBillHeader h;
    h.ComeInID = query.text(0);
    h.ComeInNo = query.text(1);
    h.InDate = query.date(2);
    h.PayNum = query.money(3);
    h.PayModeID = query.integer(4);
    h.PlaceID = query.text(5);
    h.Contract = query.text(6);
    h.Remark = query.text(7);
    h.FinFlag = query.integer(8) == 1;
    // A null BankID or "-1" means no account and becomes empty, so showAccount selects none.
    const QString bank = query.isNull(9) || query.text(9) == S("-1") ? QString() : query.text(9);
    h.WholeNo = query.text(10);
    // An empty person ID is held as "-1".
    h.ManID = query.text(11).isEmpty() ? S("-1") : query.text(11);
    h.OptType = query.text(12);
    h.Audited = query.integer(13) == 1;
    h.SupplyID = query.text(14);
    const QString placeName = query.text(15);
    h.ManName = query.text(16);
    query.close();
    StoreDuctRecordList stored;
    if (!LoadBillStoreDucts(m_dm, h.ComeInID, S("2"), stored))
        return false;
    header = h;
    BankID = bank;
    PlaceName = placeName;
    lines.assign(stored);
    isNew = false;
    // Keeps the balance flag as stored, separate from whatever the user changes before saving.
    loadedFinFlag = h.FinFlag;
    if (shown)
        shown();
    return true;
}

bool ComeInBackDocument::numberExists(const QString& number) const {
    // A lookup that fails counts as used: better refused than doubled.
    return !BillNoFree(m_dm, S("tabComeInBack"), S("ComeInBackNo"), number);
}

Money ComeInBackDocument::storedAmount() const {
    // Example: two lines with costMoney -30 and -20 give -50. saveAction stores that in PayNum,
    // and writeMoney books its absolute value, 50.
    Money sum;
    for (const StoreDuctRecord& line : lines.rows())
        sum += line.costMoney;
    return sum;
}

bool ComeInBackDocument::addLine(const tagComeInSub& line) {
    // Refused while no warehouse is chosen, because the line's batch is looked up in that
    // warehouse.
    if (header.PlaceID.isEmpty()) {
        Prompt::warning(ComeInBackText::NoPlace);
        return false;
    }
    StoreDuctRecord r = ComeInStockLine(line, -1, false);
    withoutRebate(r);
    r.PlaceId = header.PlaceID;
    takeOpenBatch(r);
    lines.append(r);
    return true;
}

void ComeInBackDocument::takeOpenBatch(StoreDuctRecord& r) const {
    // Every outgoing line issues from a batch: a line that comes without one
    // (a special price, or one that no batch could serve before it was
    // lowered) takes the oldest batch that can serve it.
    if (r.batrefID != S("-1") && !r.batrefID.isEmpty())
        return;
    // Asks for the absolute quantity, because return lines hold negative quantities. When no batch
    // can serve it, the line stays as it was.
    const OpenBatch batch = FindOpenBatch(m_dm, r.Ductid, header.PlaceID, std::fabs(r.Snumber));
    if (batch.found()) {
        r.batrefID = batch.id;
        r.cBatch = batch.code;
        r.BatDate = batch.date;
    }
}

// Applies the edit to a copy of the current row, so the row's stored ID and other fields survive.
// A row out of range gives false. A line that already has a batch keeps it even when its quantity
// grows.
bool ComeInBackDocument::changeLine(int row, const tagComeInSub& line) {
    if (header.PlaceID.isEmpty()) {
        Prompt::warning(ComeInBackText::NoPlace);
        return false;
    }
    const StoreDuctRecord* current = lines.row(row);
    if (!current)
        return false;
    StoreDuctRecord r = *current;
    ApplyComeInLine(r, line, -1, true);
    withoutRebate(r);
    takeOpenBatch(r);
    return lines.change(row, r);
}

// Example: the warehouse holds 10 and this saved return took 4 (stored as -4), so 10 - (-4) = 14
// is available again. Lines of 8 and then 7 of the same product leave 6 and then -1, and the
// second line is reported with 6 left. A failed stock read gives only the single failure text.
QStringList ComeInBackDocument::stockShortages() const {
    // The warehouse's stock as the ledger keeps it (reversed rows left out),
    // read for the products of the lines only: a warehouse holds thousands.
    QHash<QString, double> stock;
    if (!readStock(stock))
        return {ComeInBackText::Failed};
    // What this stored return took out of the same warehouse is there for it again.
    for (const StoreDuctRecord& r : lines.records()) {
        // Skips lines never saved, lines stored under another warehouse, and products with no
        // stock row, since none of them took anything from this warehouse's stock.
        if (r.ID.isEmpty() || r.PlaceId != header.PlaceID || !stock.contains(r.Ductid))
            continue;
        stock[r.Ductid] -= r.LoadedSnumber;
    }
    QStringList found;
    const QList<StoreDuctRecord> rows = lines.rows();
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const StoreDuctRecord& r = rows[row];
        // Lines are numbered from 0, in grid order.
        const QString rowText = S("Line") + QString::number(row);
        auto entry = stock.find(r.Ductid);
        if (entry == stock.end()) {
            found << rowText + S(":") + PlaceName + S("中没有商品 ") + r.ProductName;
            continue;
        }
        // The amount left before this line goes into the message. The running value carries on to
        // later lines of the same product.
        const double left = entry.value();
        entry.value() -= std::fabs(r.Snumber);
        // The tolerance keeps rounding leftovers from counting as a shortage.
        if (entry.value() < -StockQuantityEpsilon)
            found << rowText + S(": 商品[") + r.ProductName + S("] 在仓库[") + PlaceName +
                         S("]中只剩:") + StockCheckQuantity(left) + S(" 不够出 ") +
                         StockCheckQuantity(r.Snumber);
    }
    return found;
}

bool ComeInBackDocument::readStock(QHash<QString, double>& stock) const {
    // Asks only for whole-number product IDs, each once, in chunks of ProductsPerRead. For
    // example, 1200 products take reads of 500, 500 and 200. Any failed read returns false.
    QList<QVariant> products;
    QSet<QString> seen;
    for (const StoreDuctRecord& r : lines.rows()) {
        if (LedgerSupport::isWholeNumber(r.Ductid) && !seen.contains(r.Ductid)) {
            seen.insert(r.Ductid);
            products << idValue(r.Ductid);
        }
    }
    DataQuery query(m_dm.acnDB);
    for (qsizetype first = 0; first < products.size(); first += ProductsPerRead) {
        const QList<QVariant> part = products.mid(first, ProductsPerRead);
        // One placeholder per product in this chunk, after the warehouse's placeholder.
        QStringList marks(part.size(), S("?"));
        QVariantList values{idValue(header.PlaceID)};
        values << part;
        if (!TdmPublic::ExecQuery(query,
                                  S("SELECT ProductID, SNumber FROM tabStorage WHERE PlaceID = ? "
                                    "AND ProductID IN (") +
                                      marks.join(S(", ")) + S(")"),
                                  values, 1))
            return false;
        for (; !query.eof(); query.next())
            stock.insert(query.text(0), query.money(1).toDouble());
        query.close();
    }
    return true;
}

bool ComeInBackDocument::CheckStock() {
    if (header.PlaceID.isEmpty()) {
        // refused tells the frame which field to point at.
        refused = Refused::Place;
        Prompt::warning(ComeInBackText::NoPlace);
        return false;
    }
    const QStringList shortages = stockShortages();
    if (shortages.isEmpty())
        return true;
    // Every shortage is listed in red in one prompt, and then the check fails.
    TfrmSalePrompt prompt;
    for (const QString& line : shortages)
        prompt.AddLine(line, Qt::red);
    ModalRunner::exec(prompt);
    return false;
}

QString ComeInBackDocument::headerRefusal() {
    refused = Refused::None;
    refusedField = Field::None;
    // Refusals are tested in a fixed order (lines, number, duplicate, account, warehouse), and the
    // first one found is returned. The duplicate test runs only for a new return, because the
    // update never changes ComeInBackNo.
    if (!lines.hasRecords())
        return ComeInBackText::NoLines;
    if (header.ComeInNo.trimmed().isEmpty()) {
        refused = Refused::Number;
        refusedField = Field::Number;
        return ComeInBackText::NoNumber;
    }
    if (isNew && numberExists(header.ComeInNo)) {
        refused = Refused::Number;
        refusedField = Field::Number;
        return ComeInBackText::Duplicate;
    }
    if (BankID.isEmpty()) {
        refused = Refused::Account;
        return ComeInBackText::AccountLabel + ComeInBackText::Empty;
    }
    if (header.PlaceID.isEmpty()) {
        refused = Refused::Place;
        return ComeInBackText::NoPlaceToSave;
    }
    return {};
}

QString ComeInBackDocument::drawReceipt(const QString& receiptId, const QString& receiptNo) {
    // Gives an empty place when the lines already came from this receipt number, when the receipt
    // row cannot be read, or when drawing fails.
    if (LinesDrawnFrom(lines, receiptNo))
        return {};
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT PlaceID FROM tabComeIn WHERE ComeInID = ?"),
                              {idValue(receiptId)}, 1) ||
        query.eof())
        return {};
    const QString place = query.text(0);
    query.close();
    const bool drawn =
        DrawSourceLines(m_dm, lines, receiptId, S("0"), receiptNo, [&place](StoreDuctRecord& r) {
            r.PlaceId = place;
            withoutRebate(r);
        });
    return drawn ? place : QString();
}

bool ComeInBackDocument::prepareSave() {
    if (!isNew)
        return true;
    // Only a new return needs a number here. The drawn value serves both as ComeInBackID and as
    // WholeNo in the insert and on the stock lines.
    m_drawnWholeNo = DrawWholeNoWithCounter(m_dm, ComeInBackCounter);
    if (m_drawnWholeNo.isEmpty()) {
        Prompt::warning(ComeInBackText::Failed);
        return false;
    }
    return true;
}

bool ComeInBackDocument::writeHeader(DocumentController& controller) {
    const StockBillHeader& h = header;
    if (isNew) {
        bool taken = false;
        // taken is set when another save stored the same number after the check passed. That
        // failure is then reported as a duplicate, and the number field is marked.
        const bool ok = BillLookup::InsertUnderNumber(
            m_dm, S("tabComeInBack"), S("ComeInBackNo"),
            S("INSERT INTO tabComeInBack (ComeInBackID, ComeInBackNo, ComeInBackTime, ClientID, "
              "RecModeID, RecNum, ManID, Remark, SndFlag, Terminal, ContractNo, PlaceID, BankID, "
              "WholeNo, StrikeFlag, optType, WinFlag, AuditFlag) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, ?, 2, 0)"),
            {idValue(m_drawnWholeNo), h.ComeInNo, h.InDate, idValue(h.SupplyID), h.PayModeID,
             h.PayNum.toVariant(), h.ManID, h.Remark, h.FinFlag ? 1 : 0, h.Contract,
             idValue(h.PlaceID), idValue(BankID), idValue(m_drawnWholeNo), h.OptType},
            &taken);
        if (taken) {
            controller.setFailureText(ComeInBackText::Duplicate);
            refusedField = Field::Number;
        }
        return ok;
    }
    // A stored return keeps its number, WholeNo, reversal flag and audit flag; only the other
    // header fields are rewritten.
    return controller.updateStoredHeader(
        S("UPDATE tabComeInBack SET ComeInBackTime = ?, ClientID = ?, RecModeID = ?, RecNum = ?, "
          "ManID = ?, Remark = ?, SndFlag = ?, ContractNo = ?, PlaceID = ?, optType = ?, "
          "BankID = ? WHERE ComeInBackID = ?"),
        {h.InDate, idValue(h.SupplyID), h.PayModeID, h.PayNum.toVariant(), h.ManID, h.Remark,
         h.FinFlag ? 1 : 0, h.Contract, idValue(h.PlaceID), h.OptType, idValue(BankID),
         idValue(h.ComeInID)});
}

// The refund goes either to the supplier's balance (FinFlag) or as cash into the chosen account.
// Remains already booked under this WholeNo are deleted first, so a second save replaces them and
// does not add to them.
bool ComeInBackDocument::writeMoney(QString* refusal) {
    const QString wholeNo = isNew ? m_drawnWholeNo : header.WholeNo;
    const QString date = header.InDate.toString(Qt::ISODate);
    // The refund is money coming in: positive, as supplier prepayments book it.
    const Money refund = header.PayNum.abs();
    // A refund to the prepayment lowered or taken back may not take what
    // has been spent of it since.
    RemainGuard balances(m_dm, wholeNo);
    // Holds the supplier's balance only when the refund goes there; otherwise no owner is held.
    if (!balances.holdOwners(header.FinFlag ? header.SupplyID : QString()) ||
        !DelRemainsOf(m_dm, wholeNo))
        return false;
    bool written = false;
    if (header.FinFlag) {
        MoneyRec balance{
            header.SupplyID, date, S("采购退货单[") + header.ComeInNo + S("]收入"), refund, S("2"),
            wholeNo,         {}};
        // DelMoney removes any cash entry booked under this WholeNo before the balance entry is
        // written.
        written = DelMoney(m_dm, wholeNo) && SaveRemain(m_dm, balance, true, true);
    } else {
        MoneyRec cash{BankID, date,   S("进货退货单[") + header.ComeInNo + S("]收入"),
                      refund, S("2"), wholeNo,
                      {}};
        written = SaveMoney(m_dm, cash);
    }
    // verify runs after the writes and fills refusal when the balance has been spent below what it
    // now needs.
    return written && balances.verify(refusal);
}

// Stamps the header onto every record, with the same WholeNo and parent ID that the header insert
// uses. For a new return that value is m_drawnWholeNo, which prepareSave sets.
StoreDuctRecordList ComeInBackDocument::completedLines() const {
    const QString wholeNo = isNew ? m_drawnWholeNo : header.WholeNo;
    const QString backId = isNew ? m_drawnWholeNo : header.ComeInID;
    StoreDuctRecordList list = lines.records();
    for (StoreDuctRecord& r : list) {
        r.PlaceId = header.PlaceID;
        r.RecDate = header.InDate.toString(Qt::ISODate);
        r.Remark = S("进货退货");
        r.BillNO = header.ComeInNo;
        r.WinFlag = S("2");
        r.WholeNo = wholeNo;
        r.Pid = backId;
    }
    return list;
}

DocumentAction ComeInBackDocument::saveAction(DocumentController& controller,
                                              std::function<void()> reload) {
    DocumentAction action;
    action.check = [this] {
        if (readControls)
            readControls();
        // The refund always equals the lines' stored amount; it is never typed.
        header.PayNum = storedAmount();
        const QString refusal = headerRefusal();
        if (!refusal.isEmpty()) {
            Prompt::warning(refusal);
            return false;
        }
        // The warehouse must hold the goods, and each line's own batch too.
        return CheckStock() && CheckStoreEnough(m_dm, completedLines(), header.PlaceID, PlaceName);
    };
    action.prepare = [this] { return prepareSave(); };
    action.write = [this, &controller] {
        const StoreDuctRecordList completed = completedLines();
        // Locks and checks the source batches before anything is written. explainRefusal shows the
        // refusal that is kept here.
        m_writeRefusal = lockedSourceRefusal(completed);
        if (!m_writeRefusal.isEmpty())
            return false;
        QString refusal;
        const bool written =
            writeHeader(controller) && writeMoney(&refusal) && WriteStoreDucts(m_dm, completed);
        if (!refusal.isEmpty())
            controller.setFailureText(refusal);
        return written;
    };
    action.done = [this, reload = std::move(reload)] {
        // Reloads from storage, so the document is no longer new and holds its stored IDs.
        load(StockBillFind::ById, isNew ? m_drawnWholeNo : header.ComeInID);
        if (reload)
            reload();
    };
    action.failureText = ComeInBackText::Failed;
    action.successText = ComeInBackText::Saved;
    action.explainRefusal = [this] {
        if (m_writeRefusal.isEmpty())
            return false;
        Prompt::warning(m_writeRefusal);
        return true;
    };
    // Wrapped so that a stored return which has since been reversed is refused. A new return gives
    // an empty ID and passes.
    return BillReversal::RefuseReversed(
        m_dm, {S("tabComeInBack"), S("ComeInBackID"), S("ComeInBackNo"), QString()},
        [this] { return isNew ? QString() : header.ComeInID; }, std::move(action));
}

QString ComeInBackDocument::deleteRefusal() const {
    DataQuery query(m_dm.acnDB);
    // A failed read refuses the delete. A missing row gives no refusal.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT AuditFlag FROM tabComeInBack WHERE ComeInBackID = ?"),
                              {idValue(header.ComeInID)}, 1))
        return ComeInBackText::Failed;
    return !query.eof() && query.integer(0) == 1 ? ComeInBackText::AlreadyAudited : QString();
}

DocumentAction ComeInBackDocument::deleteAction(std::function<void()> afterDelete) {
    DocumentAction action;
    action.check = BillLookup::RefusalCheck([this] { return deleteRefusal(); });
    // What the refund gave the prepayment may have been spent since.
    auto refusal = std::make_shared<QString>();
    action.write = [this, refusal] {
        const QString wholeNo = header.WholeNo;
        RemainGuard balances(m_dm, wholeNo);
        // Removes the stock lines, the header, the money entries and the remains in that order,
        // then checks whether the balance had been spent.
        return balances.holdOwners() && DeleteBillStoreDucts(m_dm, wholeNo) &&
               m_dm.ExecSql(S("DELETE FROM tabComeInBack WHERE ComeInBackID = ?"),
                            {idValue(header.ComeInID)}) &&
               DelMoney(m_dm, wholeNo) && DelRemainsOf(m_dm, wholeNo) &&
               balances.verify(refusal.get());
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

QString ComeInBackDocument::lockedSourceRefusal(const StoreDuctRecordList& completed) {
    // Collects the distinct positive whole-number batch IDs of lines not marked deleted. When
    // there are none, nothing is locked and nothing is refused.
    QVariantList batches;
    QStringList ids;
    for (const StoreDuctRecord& r : completed) {
        if (r.EditState == LineState::Deleted || !LedgerSupport::isWholeNumber(r.batrefID) ||
            r.batrefID.toLongLong() <= 0 || ids.contains(r.batrefID))
            continue;
        ids << r.batrefID;
        batches << idValue(r.batrefID);
    }
    if (ids.isEmpty())
        return {};
    // The batch rows are held until the save ends, in key order, as the
    // reversal of their receipt holds its lines: of the two, one waits for
    // the other and then reads what it did.
    if (!RowLocks::HoldInKeyOrder(m_dm, S("TabStoreDuct"), S("ID"), batches))
        return ComeInBackText::Failed;
    return ReversedSourceRefusal(m_dm, ids, ComeInBackText::Failed);
}

DocumentAction ComeInBackDocument::auditAction(bool audit, std::function<void()> after) {
    // Clears m_writeRefusal before each audit write, so a refusal left from an earlier save does
    // not show up here. A refusal from auditBooking is shown first; otherwise the base action's
    // explanation, if any, runs.
    DocumentAction action = auditIn(S("tabComeInBack"), S("ComeInBackID"), audit, std::move(after));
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
