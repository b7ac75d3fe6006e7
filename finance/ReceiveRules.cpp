/*
 * Keeps the rules and storage of a sales receipt. ReceiptRows proposes and checks receipt numbers
 * and inserts a new tabReceive row with its parts, while ReceiptDocument starts, loads, checks,
 * saves and deletes a receipt. A save runs checkSave, then prepareSave, which copies the header
 * into m_saving and draws serials and keys, then writeSave, which writes the postings, balance
 * rows, header and parts from m_saving, and finally reloadSaved, which makes the saved copy the
 * shown header. writeSave and remark read m_saving and m_firstKey, so prepareSave must run first.
 */
#include "finance/ReceiveRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/platform/DbConnection.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

// Turns a UTF-8 literal into a QString, for the SQL text and the Chinese remarks and log words.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// The tolerance checkReceipt allows between the amount and the parts, which is 100 money units.
const Money Cent = Money::fromUnits(100);

} // namespace

// Draws nothing; it only proposes the next number, as startNew does with the "SK-" prefix and
// today.
QString ReceiptRows::ProposeNumber(TdmPublic& dm, const QString& prefix, const QDate& date) {
    return ProposeBillNo(dm, ReceiptNumberCounter, prefix, date);
}

// True only when the query runs and finds no original row (ExchOrigin = 0) with that number, so a
// failed query also counts as taken.
bool ReceiptRows::NumberFree(TdmPublic& dm, const QString& number) {
    DataQuery query(dm.acnDB);
    // The number index leaves empty numbers out: the condition lets it be read.
    return TdmPublic::ExecQuery(query,
                                S("SELECT 1 FROM tabReceive WHERE RecNo = ? AND RecNo <> '' AND "
                                  "ExchOrigin = 0 LIMIT 1"),
                                {number}, 1) &&
           query.eof();
}

// Writes the header row, then the parts with keys counting up from firstKey, then settles the
// bills, stopping at the first failure. ReceiveIt stores the parts' sum, an empty BankID is stored
// as -1, and an offset stores a null optType.
bool ReceiptRows::Insert(TdmPublic& dm, const ReceiptHeader& h, ReceiptAllocation& alloc,
                         qint64 firstKey, bool* duplicate, QString* refusal) {
    const bool offset = h.TypeFlag == 1;
    if (!dm.ExecSql(
            S("INSERT INTO tabReceive (ID, RecNo, RecDate, TotReceiveIt, ClientID, PayModeID, "
              "PayType, UsrFlag, AccountRec, BankID, BillNo, Remark, WholeNo, ReceiveIt, "
              "UserFlag, TypeFlag, optType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
              "?, ?)"),
            {idValue(h.ID), h.RecNo, h.RecDate.toString(Qt::ISODate), h.TotReceiveIt.toVariant(),
             idValue(h.ClientID), h.PayModeID, h.PayType, h.UsrFlag ? 1 : 0,
             h.AccountRec.toVariant(), h.BankID.isEmpty() ? QVariant(-1) : idValue(h.BankID),
             h.BillNo, h.Remark, idValue(h.WholeNo), alloc.partsSum().toVariant(),
             h.UserFlag ? 1 : 0, h.TypeFlag,
             offset ? QVariant(QMetaType(QMetaType::QString)) : QVariant(h.optType)})) {
        // A duplicate is told apart from other failures only by "unique" in qryCom1's last error
        // text.
        if (duplicate)
            *duplicate =
                dm.qryCom1.lastErrorText().contains(QStringLiteral("unique"), Qt::CaseInsensitive);
        return false;
    }
    return alloc.writeParts(dm, h.ID, firstKey) && alloc.settle(dm, h.ID, refusal);
}

ReceiptDocument::ReceiptDocument(TdmPublic& dm) : FinanceBillRules(dm) {}

QString ReceiptDocument::remark(const char* what) const {
    return S("收款单[") + m_saving.RecNo + S("]") + S(what);
}

// Clears the amount and balance and lists the client's open bills; the result is whether that
// listing worked.
bool ReceiptDocument::startNew(const QString& clientId, const QDate& today) {
    header = ReceiptHeader{};
    header.ClientID = clientId;
    header.RecDate = today;
    header.RecNo = ReceiptRows::ProposeNumber(m_dm, S("SK-"), today);
    isNew = true;
    alloc.amount = Money();
    alloc.balance = Money();
    return alloc.listOpenBills(m_dm, clientId);
}

// A null PayModeID or PayType reads as -1, and the date keeps its first ten characters so any time
// part is dropped. The header is replaced only after the parts are listed, and the balance counts
// only when UsrFlag is set.
bool ReceiptDocument::load(const QString& receiptId) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT ID, ClientID, RecNo, RecDate, TotReceiveIt, AccountRec, PayModeID, PayType, "
              "BankID, BillNo, Remark, WholeNo, UsrFlag, UserFlag, optType, TypeFlag FROM "
              "tabReceive WHERE ID = ?"),
            {idValue(receiptId)}, 1) ||
        query.eof())
        return false;
    ReceiptHeader h;
    h.ID = query.text(0);
    h.ClientID = query.text(1);
    h.RecNo = query.text(2);
    h.RecDate = QDate::fromString(query.text(3).left(10), Qt::ISODate);
    h.TotReceiveIt = query.money(4);
    h.AccountRec = query.money(5);
    h.PayModeID = query.isNull(6) ? -1 : query.integer(6);
    h.PayType = query.isNull(7) ? -1 : query.integer(7);
    h.BankID = query.text(8);
    h.BillNo = query.text(9);
    h.Remark = query.text(10);
    h.WholeNo = query.text(11);
    h.UsrFlag = query.integer(12) == 1;
    h.UserFlag = query.integer(13) == 1;
    h.optType = query.text(14);
    h.TypeFlag = query.integer(15);
    query.close();
    if (!alloc.listReceipt(m_dm, h.ID))
        return false;
    header = h;
    alloc.amount = h.TotReceiveIt;
    alloc.balance = h.UsrFlag ? h.AccountRec : Money();
    isNew = false;
    return true;
}

// Looks only at original rows (ExchOrigin = 0) and loads the first ID found.
bool ReceiptDocument::loadByNo(const QString& number) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID FROM tabReceive WHERE RecNo = ? AND ExchOrigin = 0"),
                              {number}, 1) ||
        query.eof())
        return false;
    return load(query.text(0));
}

bool ReceiptDocument::isOffset() const {
    return header.TypeFlag == 1;
}

// Only an offset may lack an account. Parts must not go beyond the amount plus the balance used.
// After the account check, every rule still runs when an earlier one fails. Without the balance
// and without the surplus going to it, the parts must come within Cent of the amount: amount 1000
// and parts 850 leave 150, which is refused. With the balance, amount 500, balance 300 and parts
// 600 are refused, since 600-300 = 300 and 800-600 = 200 both exceed Cent.
bool ReceiptDocument::checkReceipt() {
    const ReceiptHeader& h = header;
    if (h.BankID.isEmpty() && !isOffset())
        return refuse(ReceiptText::NoAccount, Field::Account);
    const Money parts = alloc.partsSum();
    const Money balance = h.UsrFlag ? h.AccountRec : Money();
    bool passed = true;
    if (parts > h.TotReceiveIt + balance)
        passed = refuse(ReceiptText::AboveAvailable, Field::Amount);
    if (!h.UsrFlag && !h.UserFlag && h.TotReceiveIt - parts > Cent)
        passed = refuse(ReceiptText::NotEqual, Field::None);
    if (h.UsrFlag && !h.UserFlag && parts - h.AccountRec > Cent &&
        h.TotReceiveIt + h.AccountRec - parts > Cent)
        passed = refuse(ReceiptText::NotEqual, Field::None);
    return passed;
}

// A cash-received receipt, or one with no bills, fails with no message. The duplicate check runs
// only for new receipts, and the unchanged check runs only when isChanged is set.
bool ReceiptDocument::checkSave() {
    const ReceiptHeader& h = header;
    if (h.PayType == int(ReceiptType::CashReceived) || alloc.bills.isEmpty())
        return false;
    if (h.RecNo.trimmed().isEmpty())
        return refuse(ReceiptText::NoNumber, Field::Number);
    if (isNew && !ReceiptRows::NumberFree(m_dm, h.RecNo))
        return refuse(ReceiptText::Duplicate, Field::Number);
    // A refund offset moves no money: it has no account to name.
    if (h.BankID.isEmpty() && !isOffset())
        return refuse(ReceiptText::NoAccount, Field::Account);
    if (h.TotReceiveIt.isNegative())
        return refuse(FinanceBillText::BadAmount, Field::Amount);
    if (isChanged && !isChanged()) {
        Prompt::information(ReceiptText::Unchanged);
        return false;
    }
    return checkReceipt();
}

// Counters are drawn in a fixed order, so a new receipt's serial is drawn[0] and its ID is
// drawn[2]. The sub key block always comes last.
bool ReceiptDocument::prepareSave() {
    m_saving = header;
    m_drawnId.clear();
    // Serial, number row, ID and the keys of the new sub rows in one short
    // transaction of their own.
    const int keys = alloc.newSubRows();
    QList<CounterDraw> draws;
    if (isNew)
        draws << CounterDraw{WholeNoCounter} << CounterDraw{ReceiptNumberCounter}
              << CounterDraw{ReceiptIdCounter};
    if (keys > 0)
        draws << CounterDraw{ReceiptSubKeyCounter, keys};
    m_firstKey = 0;
    if (draws.isEmpty())
        return true;
    const QList<qint64> drawn = DrawCounters(m_dm, draws);
    if (drawn.size() != draws.size()) {
        Prompt::warning(FinanceBillText::SaveFailed);
        return false;
    }
    if (isNew) {
        m_saving.WholeNo = QString::number(drawn[0]);
        m_saving.ID = QString::number(drawn[2]);
    }
    if (keys > 0)
        m_firstKey = drawn.last() - keys + 1;
    return true;
}

// Changes h itself, so reloadSaved later shows what was stored.
bool ReceiptDocument::writePostings(ReceiptHeader& h, Money parts, const QString& date) {
    // A refund offset pays bills with goods that came back: no money moves,
    // to an account or to or from the balance (its balance rows are gone).
    if (h.TypeFlag == 1) {
        h.PayType = int(ReceiptType::ReturnOffset);
        h.BankID = QStringLiteral("-1");
        h.UsrFlag = false;
        h.UserFlag = false;
        h.AccountRec = Money();
        return DelMoney(m_dm, h.WholeNo);
    }
    MoneyRec rec;
    rec.ID = h.ClientID;
    rec.RecDate = date;
    rec.WinFlag = S("1");
    rec.WholeNo = h.WholeNo;
    // The document's balance rows are gone (above): each writes its row.
    if (h.UserFlag && h.TotReceiveIt - parts > Money()) {
        rec.Remark = remark("增加");
        rec.SNumber = h.TotReceiveIt - parts;
        if (!SaveRemain(m_dm, rec, true, false))
            return false;
    }
    // When the amount covers the parts, no balance is used and AccountRec is cleared. Unless the
    // surplus goes to the balance, the amount is cut to the parts. Amount 500 and parts 600 give d
    // = -100: a row of -100 lowers the balance and AccountRec becomes 100.
    if (h.UsrFlag) {
        const Money d = h.TotReceiveIt - parts;
        if (!d.isNegative()) {
            h.AccountRec = Money();
            if (!h.UserFlag)
                h.TotReceiveIt = parts;
        } else {
            rec.Remark = remark("减少");
            rec.SNumber = d;
            if (!SaveRemain(m_dm, rec, true, false))
                return false;
            h.AccountRec = -d;
        }
    }
    MoneyRec cash;
    cash.ID = h.BankID;
    cash.RecDate = date;
    cash.Remark = remark("收入");
    // The money row takes the parts when the surplus goes to the balance, otherwise the amount,
    // which may have been cut to the parts above.
    cash.SNumber = h.UserFlag ? parts : h.TotReceiveIt;
    cash.WinFlag = S("1");
    cash.WholeNo = h.WholeNo;
    return isNew ? AddMoney(m_dm, cash) : SaveMoney(m_dm, cash);
}

// New receipts hold balances by the client they spend from, while stored ones hold the owners of
// their existing balance rows. A stored receipt's old balance rows are deleted so writePostings
// can write each one fresh.
bool ReceiptDocument::writeSave(DocumentController& controller) {
    ReceiptHeader& h = m_saving;
    const Money parts = alloc.partsSum();
    const QString date = h.RecDate.toString(Qt::ISODate);
    // The balances this save may lower are held before anything changes;
    // a receipt that moves no balance holds none.
    RemainGuard balances(m_dm, h.WholeNo);
    // An offset uses no balance even if UsrFlag is still set, because writePostings clears it.
    const bool usesBalance = h.UsrFlag && h.TypeFlag != 1;
    const QString spent = usesBalance ? h.ClientID : QString();
    if (!(isNew ? balances.hold(spent) : balances.holdOwners(spent)))
        return false;
    // A new receipt's serial was drawn for it: no rows carry it yet.
    if (!isNew && !DelRemainsOf(m_dm, h.WholeNo))
        return false;
    QString refusal;
    if (!writePostings(h, parts, date))
        return false;
    // The check runs after the postings, so the new balance rows count. A refusal is shown against
    // the amount.
    if (!balances.verify(&refusal)) {
        if (!refusal.isEmpty())
            failWrite(controller, refusal, Field::Amount);
        return false;
    }
    if (isNew) {
        bool duplicate = false;
        if (!ReceiptRows::Insert(m_dm, h, alloc, m_firstKey, &duplicate, &refusal)) {
            if (duplicate)
                failWrite(controller, ReceiptText::Duplicate, Field::Number);
            else if (!refusal.isEmpty())
                failWrite(controller, refusal, Field::None);
            return false;
        }
        m_dm.LogOperation(S("新增"), ReceiptText::Caption, S("新增收款单[") + h.RecNo + S("]"));
        return true;
    }
    // A unique violation is reported on the number field; other failures return with no message
    // here.
    if (!controller.updateStoredHeader(
            S("UPDATE tabReceive SET RecNo = ?, RecDate = ?, ClientID = ?, TotReceiveIt "
              "= ?, PayModeID = ?, PayType = ?, BankID = ?, UsrFlag = ?, AccountRec = ?, "
              "BillNo = ?, Remark = ?, ReceiveIt = ?, optType = ?, UserFlag = ? WHERE ID "
              "= ?"),
            {h.RecNo, date, idValue(h.ClientID), h.TotReceiveIt.toVariant(), h.PayModeID, h.PayType,
             idValue(h.BankID), h.UsrFlag ? 1 : 0, h.AccountRec.toVariant(), h.BillNo, h.Remark,
             parts.toVariant(), h.optType, h.UserFlag ? 1 : 0, idValue(h.ID)})) {
        if (m_dm.qryCom1.lastErrorText().contains(S("unique"), Qt::CaseInsensitive))
            failWrite(controller, ReceiptText::Duplicate, Field::Number);
        return false;
    }
    // Parts are written with the keys prepareSave drew, then the bills are settled again.
    if (!alloc.writeParts(m_dm, h.ID, m_firstKey) || !alloc.settle(m_dm, h.ID, &refusal)) {
        if (!refusal.isEmpty())
            failWrite(controller, refusal, Field::None);
        return false;
    }
    m_dm.LogOperation(S("修改"), ReceiptText::Caption, S("修改收款单[") + h.RecNo + S("]"));
    return true;
}

// Takes the saved copy, including any cut amount, cleared AccountRec or offset fields, so amount
// and balance match the stored row.
void ReceiptDocument::reloadSaved() {
    header = m_saving;
    alloc.keepWritten();
    alloc.amount = header.TotReceiveIt;
    alloc.balance = header.UsrFlag ? header.AccountRec : Money();
    isNew = false;
}

// Shows the refusal from removeStored or, when there is none, the generic delete failure.
bool ReceiptDocument::deleteReceipt() {
    QString refusal;
    if (removeStored(&refusal))
        return true;
    Prompt::warning(refusal.isEmpty() ? ReceiptText::DeleteFailed : refusal);
    return false;
}

// Everything runs in one transaction, and refusal must not be null. Sales lose FinFlag, and
// TabDuctReceive rows go, before tabReceiveSub, because both subqueries find their rows through
// it. Returned sales tied to this ID get Terminal -1 again. The balance check comes after the
// balance rows are deleted, so a receipt whose added balance has since been spent fails.
bool ReceiptDocument::removeStored(QString* refusal) {
    const ReceiptHeader& h = header;
    TransactionGuard guard(m_dm.acnDB);
    const QVariant id = idValue(h.ID);
    // What the receipt added to the balance may have been spent since.
    RemainGuard balances(m_dm, h.WholeNo);
    refusal->clear();
    const bool written =
        guard.begun() && balances.holdOwners() &&
        m_dm.ExecSql(S("UPDATE tabSales SET FinFlag = 0 WHERE SaleID IN (SELECT SaleID FROM "
                       "tabReceiveSub WHERE RecID = ?)"),
                     {id}) &&
        m_dm.ExecSql(S("DELETE FROM TabDuctReceive WHERE RecSubID IN (SELECT ID FROM "
                       "tabReceiveSub WHERE RecID = ?)"),
                     {id}) &&
        m_dm.ExecSql(S("DELETE FROM tabReceiveSub WHERE RecID = ?"), {id}) &&
        m_dm.ExecSql(S("UPDATE tabSaleBack SET Terminal = -1 WHERE Terminal = ?"), {id}) &&
        m_dm.ExecSql(S("DELETE FROM tabReceive WHERE ID = ?"), {id}) && DelMoney(m_dm, h.WholeNo) &&
        DelRemainsOf(m_dm, h.WholeNo) && balances.verify(refusal) && guard.commit();
    // Any failed step, including the balance check, undoes every change.
    if (!written)
        guard.rollback();
    return written;
}
