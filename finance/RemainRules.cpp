/*
 * Keeps the widget-free rules of the two advance bills stored in tabUsrRemain; the iflag of their
 * RemainKind tells the two apart. clear starts a bill under a freshly drawn number. load reads the
 * newest row of the kind that matches a condition, and loadByNo and loadBySerial both go through
 * it. The save is split into checkSave, prepareSave and writeSave overrides. writeSave replaces a
 * stored bill by deleting its header row and balance rows, inserting the row again and writing one
 * balance row, and a RemainGuard then checks whether the parties' balances still hold.
 */
#include "finance/RemainRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"
#include "core/schema/AccountSetSeed.h"

using LedgerSupport::idValue;

namespace {

// Reads the literals as UTF-8, so the Chinese texts below keep their characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Advance receipts: rows with iflag 2, parties with CSFlag 0, and the default client kept in
// filtered lists.
RemainKind AdvanceReceiptKind() {
    return {2, 0, S("预收款录入单["), S("你确认无误吗？"), AccountSetSeed::DefaultClientID};
}

// Prepayments: rows with iflag 1, parties with CSFlag 1, and the default supplier kept in filtered
// lists.
RemainKind PrepaymentKind() {
    return {1, 1, S("结余款录入单["), S("保存后将不能修改，你确认无误吗？"),
            AccountSetSeed::DefaultSupplierID};
}

RemainDocument::RemainDocument(TdmPublic& dm, RemainKind kind)
    : FinanceBillRules(dm), m_kind(kind) {
    // Restricts paging to tabUsrRemain rows that carry this kind's iflag.
    pageSerialsOf(S("tabUsrRemain"), S("iflag"), m_kind.iflag);
}

// Resets the header, dates it today and marks it new before drawing the counter. If the draw
// fails, the caller gets false with an empty number. On success, ComposeBillNo builds the number
// from RemainPrefix, today and the drawn value, using a short year.
bool RemainDocument::clear(const QDate& today) {
    header = RemainHeader{};
    header.RemTime = today;
    isNew = true;
    loadedParty.clear();
    const QString drawn = GetAuthorNum(m_dm, RemainCounter);
    if (drawn.isEmpty())
        return false;
    BillNoStyle style;
    style.shortYear = true;
    header.RemainNo = ComposeBillNo(RemainPrefix, today, drawn.toLongLong(), style);
    return true;
}

// The kind's prefix, then the bill number, then a closing bracket, so the balance row names the
// bill it came from.
QString RemainDocument::balanceRemark() const {
    return m_kind.remarkPrefix + header.RemainNo + S("]");
}

// Shared by both lookups. The condition is appended after the kind's iflag filter, and its one
// marker is bound to key. ORDER BY ID DESC LIMIT 1 takes the newest match, because a re-save
// writes the row again under a new ID. A failed query or no row returns false and leaves header
// and loadedParty as they were.
bool RemainDocument::load(const QString& condition, const QVariant& key) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT RemainNo, RemTime, ClientID, PayModeID, RecNum, ManID, "
                                "BillNo, Remark, WholeNo FROM tabUsrRemain WHERE iflag = ? AND ") +
                                  condition + S(" ORDER BY ID DESC LIMIT 1"),
                              {m_kind.iflag, key}, 1) ||
        query.eof())
        return false;
    RemainHeader h;
    h.RemainNo = query.text(0);
    h.RemTime = query.date(1);
    h.ClientID = query.text(2);
    h.PayModeID = query.text(3);
    h.RecNum = query.money(4);
    h.ManID = query.text(5);
    h.BillNo = query.text(6);
    h.Remark = query.text(7);
    h.WholeNo = query.text(8);
    header = h;
    // Remembers the stored party, so a refused re-save can tell whether the party field was
    // changed.
    loadedParty = h.ClientID;
    isNew = false;
    return true;
}

bool RemainDocument::loadByNo(const QString& number) {
    return load(S("RemainNo = ?"), number);
}

bool RemainDocument::loadBySerial(const QString& wholeNo) {
    // An empty serial is refused before any query runs.
    return !wholeNo.isEmpty() && load(S("WholeNo = ?"), idValue(wholeNo));
}

// Counts rows of this kind that carry the header's number. A failed query also gives false, so the
// number is then treated as taken. The shared qryCom3 is closed after it is read.
bool RemainDocument::numberFree() const {
    if (!m_dm.ExecSql3(S("SELECT COUNT(*) FROM tabUsrRemain WHERE RemainNo = ? AND iflag = ?"),
                       {header.RemainNo, m_kind.iflag}, 1) ||
        m_dm.qryCom3.eof())
        return false;
    const bool free = m_dm.qryCom3.int64(0) == 0;
    m_dm.qryCom3.close();
    return free;
}

// Checks run in a fixed order and stop at the first refusal, which names the field to focus. The
// duplicate check runs only for a new bill, because a stored bill keeps its number. A zero amount
// is refused, but a negative one passes. The kind's question comes last, and answering no stops
// the save.
bool RemainDocument::checkSave() {
    const RemainHeader& h = header;
    if (h.RemainNo.trimmed().isEmpty())
        return refuse(FinanceBillText::NoNumber, Field::Number);
    if (isNew && !numberFree())
        return refuse(FinanceBillText::Duplicate, Field::Number);
    if (h.ClientID.isEmpty())
        return refuse(RemainText::NoParty, Field::Party);
    if (!partyTypeChosen)
        return refuse(RemainText::NoPartyType, Field::PartyType);
    if (h.PayModeID.isEmpty())
        return refuse(RemainText::NoPayMode, Field::PayMode);
    if (h.ManID.isEmpty())
        return refuse(RemainText::NoMan, Field::Man);
    if (h.RecNum.isZero())
        return refuse(RemainText::NoAmount, Field::Amount);
    return Prompt::askYesNo(m_kind.question, Prompt::DefaultTitle, PromptIcon::Information);
}

bool RemainDocument::prepareSave() {
    // Only draws counters, passing an empty list; writeSave takes a new bill's serial from
    // drawnWholeNo.
    return drawCounters({});
}

bool RemainDocument::writeSave(DocumentController& controller) {
    const RemainHeader& h = header;
    // A stored bill keeps its serial, so its new header row and balance row stay under the serial
    // that paging and the guard use.
    const QString wholeNo = isNew ? drawnWholeNo : h.WholeNo;
    // A stored bill saved again takes back what it gave its party's balance, of which some may
    // have been spent since: every party its rows name, and the party it now names, is held
    // before anything changes. A new bill takes nothing back (a negative one is as typed).
    RemainGuard balances(m_dm, wholeNo);
    // For a stored bill, the parties are held first, then the old header row and its balance rows
    // are deleted. Any failure ends the write with false.
    if (!isNew) {
        if (!balances.holdOwners(h.ClientID) ||
            !controller.deleteStoredHeader(
                S("DELETE FROM tabUsrRemain WHERE WholeNo = ? AND iflag = ?"),
                {idValue(wholeNo), m_kind.iflag}) ||
            !DelRemainsOf(m_dm, wholeNo))
            return false;
    }
    // Checked again after the delete: for a re-save the old row is already gone, so the number
    // counts as taken only if another bill holds it.
    if (!numberFree())
        return failWrite(controller, FinanceBillText::Duplicate, Field::Number);
    if (!insertBill(controller,
                    S("INSERT INTO tabUsrRemain (RemainNo, RemTime, ClientID, PayModeID, RecNum, "
                      "ManID, BillNo, Remark, WholeNo, iflag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?)"),
                    {h.RemainNo, h.RemTime, idValue(h.ClientID), idValue(h.PayModeID),
                     h.RecNum.toVariant(), h.ManID, h.BillNo, h.Remark, idValue(wholeNo),
                     m_kind.iflag},
                    Field::Number))
        return false;
    // The balance row carries the bill's party, the full amount and the bill date in ISO form,
    // under the same serial as the bill.
    MoneyRec balance;
    balance.ID = h.ClientID;
    balance.RecDate = h.RemTime.toString(Qt::ISODate);
    balance.Remark = balanceRemark();
    balance.SNumber = h.RecNum;
    balance.WinFlag = S("6");
    balance.WholeNo = wholeNo;
    if (!SaveRemain(m_dm, balance, true, true))
        return false;
    QString refusal;
    // A new bill is accepted without verification. A re-save passes only when verify accepts the
    // held balances. A refusal with text names the amount when the party is unchanged and the
    // party otherwise. An empty refusal returns false without saying anything here.
    if (isNew || balances.verify(&refusal))
        return true;
    if (!refusal.isEmpty())
        failWrite(controller, refusal, h.ClientID == loadedParty ? Field::Amount : Field::Party);
    return false;
}
