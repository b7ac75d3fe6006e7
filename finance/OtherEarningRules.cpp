/*
 * Keeps an other income or expense bill in the database: its header in tabEarningOther, its lines
 * in tabEarningOtherSub, one journal row written through SaveMoney, and expense claims in
 * tabTransport tied to the bill by its number. load reads the header, then the lines, then links
 * claims to lines, and commits all three to the document only when every query succeeded. A save
 * runs checkSave, then prepareSave to draw the counter, then writeSave: journal row first, then
 * header, then lines with their claim marks. m_kind sets the sign of the journal amount and limits
 * paging and firstPosition to bills whose ExFlag matches it.
 */
#include "finance/OtherEarningRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Column order here is the order load reads by index, 0 for ID through 11 for CltId; changing one
// means changing the other.
const QString LoadSelect =
    S("SELECT ID, earningNo, eDate, PayModeID, ManID, goWhere, ContractNo, dxOpetType, pedtName, "
      "remark, WholeNo, CltId FROM tabEarningOther ");

// An empty key is stored as NULL, a chosen one as its number.
QVariant keyValue(const QString& key) {
    return key.isEmpty() ? QVariant() : idValue(key);
}

} // namespace

OtherEarningDocument::OtherEarningDocument(TdmPublic& dm, int kind)
    : FinanceBillRules(dm), m_kind(kind) {}

QString OtherEarningDocument::proposeNumber(const QDate& date) const {
    BillNoStyle style;
    style.shortYear = true;
    return ProposeBillNo(m_dm, OtherEarningCounter, OtherEarningPrefix, date, style);
}

void OtherEarningDocument::clear(const QDate& today) {
    // The old header is copied first so pay mode and account carry over to the next bill; every
    // other field, ID, WholeNo and CltId ("-1") included, returns to its default.
    const OtherEarningHeader kept = header;
    header = OtherEarningHeader{};
    header.PayModeID = kept.PayModeID;
    header.goWhere = kept.goWhere;
    header.eDate = today;
    header.earningNo = proposeNumber(today);
    lines.clear();
    // isNew makes checkSave test the number for duplicates and makes writeSave insert rather than
    // update.
    isNew = true;
}

Money OtherEarningDocument::total() const {
    return EarningTotal(lines.records());
}

QString OtherEarningDocument::journalRemark() const {
    // For bill number N, kind 1 gives 其他收支单[N]收入; any other kind gives 其他收支单[N]支出.
    return S("其他收支单[") + header.earningNo + (m_kind == 1 ? S("]收入") : S("]支出"));
}

bool OtherEarningDocument::load(OtherEarningFind find, const QString& key) {
    DataQuery query(m_dm.acnDB);
    QString condition;
    QVariantList values;
    switch (find) {
    // By number there is no ExFlag condition, so a bill of either kind can load.
    case OtherEarningFind::ByNo:
        condition = S("WHERE earningNo = ?");
        values << key;
        break;
    // Prior takes the largest ID below the key within the kind, and Next takes the smallest ID
    // above it; starting Prior from firstPosition therefore lands on the newest bill.
    case OtherEarningFind::Prior:
        condition = S("WHERE ExFlag = ? AND ID < ? ORDER BY ID DESC");
        values << m_kind << idValue(key);
        break;
    case OtherEarningFind::Next:
        condition = S("WHERE ExFlag = ? AND ID > ? ORDER BY ID");
        values << m_kind << idValue(key);
        break;
    }
    // With LIMIT 1 the ORDER BY picks the nearest match; no row returns false before any member is
    // touched.
    if (!TdmPublic::ExecQuery(query, LoadSelect + condition + S(" LIMIT 1"), values, 1) ||
        query.eof())
        return false;
    OtherEarningHeader h;
    h.ID = query.text(0);
    h.earningNo = query.text(1);
    h.eDate = query.date(2);
    h.PayModeID = query.text(3);
    h.ManID = query.text(4);
    h.goWhere = query.text(5);
    h.ContractNo = query.text(6);
    h.dxOpetType = query.text(7);
    h.pedtName = query.text(8);
    h.remark = query.text(9);
    h.WholeNo = query.text(10);
    h.CltId = query.text(11);

    DataQuery sub(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(sub,
                              S("SELECT ID, EarningID, eType, CMoney, remark FROM "
                                "tabEarningOtherSub WHERE EarningID = ? ORDER BY ID"),
                              {idValue(h.ID)}, 1))
        return false;
    // Every line starts as Loaded with an empty claim ID; linkClaims fills that in.
    QList<EarnSub> stored;
    for (; !sub.eof(); sub.next())
        stored.append({sub.text(0),
                       sub.text(1),
                       sub.text(2),
                       sub.money(3),
                       sub.text(4),
                       LineState::Loaded,
                       {}});
    // A failed claim query fails the whole load, so a bill is never shown with its claims
    // unlinked.
    if (!linkClaims(h.earningNo, stored))
        return false;
    // Header, lines and isNew change together, and only here, after every query succeeded.
    header = h;
    lines.assign(stored);
    isNew = false;
    return true;
}

QString OtherEarningDocument::firstPosition() const {
    DataQuery query(m_dm.acnDB);
    // With no bill of this kind, MAX gives NULL and the position is "1".
    if (!TdmPublic::ExecQuery(query, S("SELECT MAX(ID) FROM tabEarningOther WHERE ExFlag = ?"),
                              {m_kind}, 1) ||
        query.eof() || query.isNull(0))
        return S("1");
    // If the largest ID of the kind is 41, this returns "42", and Prior from there finds 41.
    return QString::number(query.int64(0) + 1);
}

bool OtherEarningDocument::checkSave() {
    // The checks stop at the first refusal, so the user is sent to one field at a time, in this
    // order.
    if (!lines.hasRecords())
        return refuse(OtherEarningText::NoLines, Field::Lines);
    if (header.earningNo.trimmed().isEmpty())
        return refuse(FinanceBillText::NoNumber, Field::Number);
    // A lookup that fails counts as taken: better refused than doubled.
    if (isNew && !BillNoFree(m_dm, S("tabEarningOther"), S("earningNo"), header.earningNo))
        return refuse(FinanceBillText::Duplicate, Field::Number);
    if (header.PayModeID.isEmpty())
        return refuse(OtherEarningText::NoPayMode, Field::PayMode);
    if (header.goWhere.isEmpty())
        return refuse(OtherEarningText::NoAccount, Field::Account);
    if (header.ManID.isEmpty())
        return refuse(OtherEarningText::NoMan, Field::Man);
    return true;
}

bool OtherEarningDocument::prepareSave() {
    // Only the bill's own counter is drawn here; writeSave copies drawnWholeNo into a new bill's
    // header.
    return drawCounters({OtherEarningCounter});
}

bool OtherEarningDocument::linkClaims(const QString& earningNo, QList<EarnSub>& stored) const {
    // A claim keeps the number of the bill that took it in; its line is the
    // bill's first unlinked line of the claim's type and description.
    DataQuery claims(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(claims,
                              S("SELECT ID, ExpType, GoodDesc FROM tabTransport WHERE EarningNo = "
                                "? ORDER BY ID"),
                              {earningNo}, 1))
        return false;
    // Claims are walked in ID order and lines in stored order, so two claims with the same type
    // and description take the first and second such lines. A claim with no free matching line
    // stays unlinked.
    for (; !claims.eof(); claims.next()) {
        for (EarnSub& line : stored) {
            if (line.ClaimID.isEmpty() && line.eType == claims.text(1) &&
                line.remark == claims.text(2)) {
                line.ClaimID = claims.text(0);
                break;
            }
        }
    }
    return true;
}

bool OtherEarningDocument::markClaim(const EarnSub& line) {
    // A line that came from no claim leaves tabTransport alone.
    if (line.ClaimID.isEmpty())
        return true;
    // Blanking EarningNo frees the claim of a deleted line so another bill can take it in.
    if (line.EditState == LineState::Deleted)
        return m_dm.ExecSql(S("UPDATE tabTransport SET EarningNo = '' WHERE ID = ?"),
                            {idValue(line.ClaimID)});
    // Loaded and Changed lines already carry their claim's mark.
    if (line.EditState != LineState::New)
        return true;
    // A claim another bill took in meanwhile fails the save instead of
    // being paid twice.
    DataQuery mark(m_dm.acnDB);
    // Zero rows affected means the claim is gone or already carries a number, and the save fails.
    return TdmPublic::ExecQuery(mark,
                                S("UPDATE tabTransport SET EarningNo = ? WHERE ID = ? AND "
                                  "COALESCE(EarningNo, '') = ''"),
                                {header.earningNo, idValue(line.ClaimID)}, 0) &&
           mark.rowsAffected() == 1;
}

bool OtherEarningDocument::writeLines() {
    // Each line's claim is marked before its row is written. The first failure returns false at
    // once, and earlier writes are not undone here.
    for (const EarnSub& line : lines.records()) {
        if (!markClaim(line))
            return false;
        bool ok = true;
        switch (line.EditState) {
        case LineState::New:
            ok = m_dm.ExecSql(
                S("INSERT INTO tabEarningOtherSub (EarningID, eType, CMoney, remark) "
                  "VALUES (?, ?, ?, ?)"),
                {idValue(header.ID), line.eType, line.CMoney.rounded(2).toVariant(), line.remark});
            break;
        case LineState::Changed:
            ok = m_dm.ExecSql(
                S("UPDATE tabEarningOtherSub SET eType = ?, CMoney = ?, remark = ? WHERE ID = ?"),
                {line.eType, line.CMoney.rounded(2).toVariant(), line.remark, idValue(line.ID)});
            break;
        case LineState::Deleted:
            ok = m_dm.ExecSql(S("DELETE FROM tabEarningOtherSub WHERE ID = ?"), {idValue(line.ID)});
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool OtherEarningDocument::writeSave(DocumentController& controller) {
    OtherEarningHeader& h = header;
    if (isNew) {
        // Checked again inside the transaction; the unique index turns away
        // another user saving the same number between the two.
        if (!BillNoFree(m_dm, S("tabEarningOther"), S("earningNo"), h.earningNo))
            return failWrite(controller, FinanceBillText::Duplicate, Field::Number);
        // Only a new bill takes the drawn serial; an edited bill keeps the WholeNo it loaded with.
        h.WholeNo = drawnWholeNo;
    }
    const Money sum = total();
    MoneyRec journal;
    journal.ID = h.goWhere;
    journal.RecDate = h.eDate.toString(Qt::ISODate);
    journal.Remark = journalRemark();
    // Income posts the total as positive and expense as negative: a 150 expense gives -150 on
    // account goWhere.
    journal.SNumber = m_kind == 1 ? sum : -sum;
    journal.WinFlag = S("5");
    journal.WholeNo = h.WholeNo;
    if (!SaveMoney(m_dm, journal))
        return false;
    // This order matches the columns after earningNo in the INSERT and the leading columns of the
    // UPDATE; a new column goes into both statements.
    const QVariantList common{h.eDate,          sum.toVariant(),     keyValue(h.PayModeID),
                              h.ManID,          keyValue(h.goWhere), h.ContractNo,
                              h.dxOpetType,     h.pedtName,          h.remark,
                              keyValue(h.CltId)};
    if (isNew) {
        QVariantList values{h.earningNo};
        values << common << m_kind << idValue(h.WholeNo);
        if (!insertBill(controller,
                        S("INSERT INTO tabEarningOther (earningNo, eDate, tolMoney, PayModeID, "
                          "ManID, goWhere, ContractNo, dxOpetType, pedtName, remark, CltId, "
                          "ExFlag, WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        values, Field::Number))
            return false;
        // The INSERT supplies no ID, so it is read back by the bill number. The lines written next
        // need it.
        if (!m_dm.ExecSql(S("SELECT ID FROM tabEarningOther WHERE earningNo = ?"), {h.earningNo},
                          1) ||
            m_dm.qryCom1.eof())
            return false;
        h.ID = m_dm.qryCom1.text(0);
        m_dm.qryCom1.close();
    } else {
        QVariantList values = common;
        values << idValue(h.ID);
        if (!controller.updateStoredHeader(
                S("UPDATE tabEarningOther SET eDate = ?, tolMoney = ?, PayModeID = ?, "
                  "ManID = ?, goWhere = ?, ContractNo = ?, dxOpetType = ?, pedtName = ?, "
                  "remark = ?, CltId = ? WHERE ID = ?"),
                values))
            return false;
    }
    // Lines are written last because new lines take h.ID, which a new bill only has after its
    // header is inserted.
    return writeLines();
}

DocumentAction OtherEarningDocument::deleteAction(std::function<void()> afterDelete) {
    DocumentAction action;
    // Everything that shares the bill's WholeNo goes. Claims are freed first and lines deleted
    // second, because both find their bills through tabEarningOther rows that the third statement
    // removes. The journal rows go last. The && chain stops at the first failure.
    action.write = [this] {
        const QVariant wholeNo = idValue(header.WholeNo);
        // The bill's claims may be taken in again.
        return m_dm.ExecSql(S("UPDATE tabTransport SET EarningNo = '' WHERE EarningNo IN "
                              "(SELECT earningNo FROM tabEarningOther WHERE WholeNo = ?)"),
                            {wholeNo}) &&
               m_dm.ExecSql(S("DELETE FROM tabEarningOtherSub WHERE EarningID IN (SELECT ID FROM "
                              "tabEarningOther WHERE WholeNo = ?)"),
                            {wholeNo}) &&
               m_dm.ExecSql(S("DELETE FROM tabEarningOther WHERE WholeNo = ?"), {wholeNo}) &&
               DelMoney(m_dm, header.WholeNo);
    };
    action.done = std::move(afterDelete);
    action.failureText = OtherEarningText::DeleteFailed;
    return action;
}
