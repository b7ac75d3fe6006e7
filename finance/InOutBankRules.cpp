/*
 * Stores and checks the transfer bill. clear and load fill the header. checkSave validates the
 * header and ends with a yes/no question. prepareSave draws the bill counter. writeSave holds the
 * paying account, removes an edited bill's stored row and journal rows, checks the number and the
 * balance again, then writes the transfer row and two TabMoney rows under one serial.
 */
#include "finance/InOutBankRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

InOutBankDocument::InOutBankDocument(TdmPublic& dm) : FinanceBillRules(dm) {
    // Serial paging runs over tabInOutBank.
    pageSerialsOf(S("tabInOutBank"));
}

QString InOutBankDocument::proposeNumber(const QDate& date) const {
    return ProposeBillNo(m_dm, InOutBankCounter, InOutBankPrefix, date);
}

void InOutBankDocument::clear(const QDate& today) {
    // Only the two accounts and the handler survive into the next bill; everything else is reset.
    // The date becomes today and the number is proposed for that date.
    const InOutBankHeader kept = header;
    header = InOutBankHeader{};
    header.OutBankID = kept.OutBankID;
    header.InBankID = kept.InBankID;
    header.ManID = kept.ManID;
    header.InOutDate = today;
    header.InOutNo = proposeNumber(today);
    isNew = true;
}

bool InOutBankDocument::load(const QString& condition, const QVariant& key) {
    DataQuery query(m_dm.acnDB);
    // The condition text comes only from loadByNo or loadBySerial, with its key bound as a
    // parameter. When several rows match, ORDER BY ID DESC picks the most recently written one.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT InOutNo, InOutDate, InOutSum, OutBankID, InBankID, BillNo, "
                                "Remark, ManID, WholeNo FROM tabInOutBank WHERE ") +
                                  condition + S(" ORDER BY ID DESC LIMIT 1"),
                              {key}, 1) ||
        query.eof())
        return false;
    InOutBankHeader h;
    h.InOutNo = query.text(0);
    h.InOutDate = query.date(1);
    h.InOutSum = query.money(2);
    h.OutBankID = query.text(3);
    h.InBankID = query.text(4);
    h.BillNo = query.text(5);
    h.Remark = query.text(6);
    h.ManID = query.text(7);
    h.WholeNo = query.text(8);
    header = h;
    isNew = false;
    return true;
}

bool InOutBankDocument::loadByNo(const QString& number) {
    return load(S("InOutNo = ?"), number);
}

bool InOutBankDocument::loadBySerial(const QString& wholeNo) {
    // An empty serial fails at once, without a query.
    return !wholeNo.isEmpty() && load(S("WholeNo = ?"), idValue(wholeNo));
}

bool InOutBankDocument::checkSave() {
    const InOutBankHeader& h = header;
    if (h.InOutNo.trimmed().isEmpty())
        return refuse(FinanceBillText::NoNumber, Field::Number);
    // The number is checked here only for a new bill; writeSave checks it again for every bill,
    // after any old row is deleted.
    if (isNew && !BillNoFree(m_dm, S("tabInOutBank"), S("InOutNo"), h.InOutNo))
        return refuse(FinanceBillText::Duplicate, Field::Number);
    if (h.OutBankID.isEmpty())
        return refuse(InOutBankText::NoOutBank, Field::OutBank);
    if (h.InBankID.isEmpty())
        return refuse(InOutBankText::NoInBank, Field::InBank);
    // A negative transfer would drain the receiving account unchecked.
    if (h.InOutSum.isNegative())
        return refuse(InOutBankText::Negative, Field::Amount);
    // A new bill passes an empty string where an edited bill passes its own serial.
    if (!CheckBankMoney(m_dm, h.OutBankID, h.InOutSum, isNew ? QString() : h.WholeNo))
        return refuse(InOutBankText::Short, Field::Amount);
    // The user's answer decides the result: declining stops the save without any refusal text.
    return Prompt::askYesNo(InOutBankText::Question, Prompt::DefaultTitle, PromptIcon::Information);
}

bool InOutBankDocument::prepareSave() {
    return drawCounters({InOutBankCounter});
}

bool InOutBankDocument::writeSave(DocumentController& controller) {
    InOutBankHeader& h = header;
    // A new bill takes the serial drawn during prepareSave; an edit keeps its stored serial.
    const QString wholeNo = isNew ? drawnWholeNo : h.WholeNo;
    // Held before the balance is read: another clerk paying out of the
    // account waits here until this save has ended.
    if (!HoldBankAccount(m_dm, h.OutBankID))
        return false;
    if (!isNew) {
        // An edit first deletes its stored row and its TabMoney rows by serial. Any failure there
        // ends the write.
        if (!controller.deleteStoredHeader(S("DELETE FROM tabInOutBank WHERE WholeNo = ?"),
                                           {idValue(wholeNo)}) ||
            !DelMoney(m_dm, wholeNo))
            return false;
    }
    // With the old row gone, an unchanged number passes, while a number another bill now holds is
    // refused.
    if (!BillNoFree(m_dm, S("tabInOutBank"), S("InOutNo"), h.InOutNo))
        return failWrite(controller, FinanceBillText::Duplicate, Field::Number);
    // Checked again with the account held: another clerk's payment out of it
    // may have been saved since the check before the save.
    if (!CheckBankMoney(m_dm, h.OutBankID, h.InOutSum))
        return failWrite(controller, InOutBankText::Short, Field::Amount);
    if (!insertBill(controller,
                    S("INSERT INTO tabInOutBank (InOutNo, InOutDate, InOutSum, OutBankID, "
                      "InBankID, BillNo, Remark, ManID, WholeNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                      "?)"),
                    {h.InOutNo, h.InOutDate, h.InOutSum.toVariant(), idValue(h.OutBankID),
                     idValue(h.InBankID), h.BillNo, h.Remark, h.ManID, idValue(wholeNo)},
                    Field::Number))
        return false;
    // Two journal rows share the date and serial. For example, an amount of 500 gives -500 on
    // OutBankID with the 支出 remark and +500 on InBankID with the 收入 remark.
    const QString insert = S("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, WholeNo) "
                             "VALUES (?, ?, ?, ?, ?)");
    const QString remark = S("银行存取款单[") + h.InOutNo;
    // The receiving row is inserted only if the paying row succeeded.
    return m_dm.ExecSql(insert, {idValue(h.OutBankID), h.InOutDate, QString(remark + S("]支出")),
                                 (-h.InOutSum).toVariant(), idValue(wholeNo)}) &&
           m_dm.ExecSql(insert, {idValue(h.InBankID), h.InOutDate, QString(remark + S("]收入")),
                                 h.InOutSum.toVariant(), idValue(wholeNo)});
}
