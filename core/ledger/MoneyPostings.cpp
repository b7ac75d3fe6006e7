/*
 * Writes a document's money postings, keyed by its WholeNo, into the cash and bank ledger, the
 * advance-balance ledger and the invoicing list, and recomputes a party's AccountRec from its
 * advance rows after each change. Writes run on ExecSql and so share qryCom1; reads that loop over
 * rows use a DataQuery of their own, so postings can follow them. Balance rows are held through
 * no-op updates or RowLocks, and RemainGuard reads a balance only after holding it. RemainGuard is
 * used in order within one transaction: hold or holdOwners before the postings, then verify after
 * them against the balances kept from the first hold.
 */
#include "core/ledger/MoneyPostings.h"

#include "core/ledger/LedgerSupport.h"
#include "core/platform/PublicDBUnit.h"
#include "core/platform/RowLocks.h"

#include <QStringList>
#include <map>

using LedgerSupport::dateValue;
using LedgerSupport::failed;
using LedgerSupport::idValue;

namespace {

// Sets AccountRec to the sum of the party's tabRemain rows, 0 when it has none, so it follows
// every insert and delete made before it in the transaction.
bool recomputeAccountRec(TdmPublic& dm, const QString& partyId) {
    const QVariant party = idValue(partyId);
    return dm.ExecSql(
        QStringLiteral("UPDATE tabClient SET AccountRec = "
                       "(SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?) "
                       "WHERE ID = ?"),
        {party, party});
}

// The table name is joined into the text; it only ever comes from the literals in this file.
bool deleteByWholeNo(TdmPublic& dm, const QString& table, const QString& wholeNo) {
    return dm.ExecSql(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE WholeNo = ?"),
                      {idValue(wholeNo)});
}

// The order matches the column lists of both INSERTs; ID lands in ClientID or BankID.
QVariantList postingValues(const MoneyRec& rec) {
    return {idValue(rec.ID),         dateValue(rec.RecDate), rec.Remark,
            rec.SNumber.toVariant(), idValue(rec.WinFlag),   idValue(rec.WholeNo)};
}

std::optional<Money> sumOf(TdmPublic& dm, const QString& statement, const QString& id) {
    if (!dm.ExecSql(statement, {idValue(id)}, 1))
        return std::nullopt;
    // No row reads as zero, so a failing statement is the only nullopt; closing frees qryCom1 for
    // the next statement.
    const Money sum = dm.qryCom1.eof() ? Money() : dm.qryCom1.money(0);
    dm.qryCom1.close();
    return sum;
}

} // namespace

bool SaveRemain(TdmPublic& dm, const MoneyRec& rec, bool insert, bool deleteFirst) {
    TransactionGuard guard(dm.acnDB);
    // The party is held before its rows change, so the recompute below sums under that hold.
    if (!guard.begun() || !HoldRemain(dm, rec.ID))
        return false;
    if (deleteFirst && !deleteByWholeNo(dm, QStringLiteral("tabRemain"), rec.WholeNo))
        return false;
    if (insert &&
        !dm.ExecSql(QStringLiteral("INSERT INTO tabRemain (ClientID, RecDate, Remark, SNumber, "
                                   "WinFlag, WholeNo) VALUES (?, ?, ?, ?, ?, ?)"),
                    postingValues(rec)))
        return false;
    // With insert and deleteFirst both false, only the balance is recomputed.
    if (!recomputeAccountRec(dm, rec.ID))
        return false;
    return guard.commit();
}

bool DelRemain(TdmPublic& dm, const QString& partyId, const QString& wholeNo) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun() || !HoldRemain(dm, partyId))
        return false;
    if (!deleteByWholeNo(dm, QStringLiteral("tabRemain"), wholeNo) ||
        !recomputeAccountRec(dm, partyId))
        return false;
    return guard.commit();
}

bool DelRemainsOf(TdmPublic& dm, const QString& wholeNo) {
    QStringList owners;
    {
        // Owners are read on a query of their own, and its scope closes before DelRemain runs; no
        // rows gives true.
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query, QStringLiteral("SELECT DISTINCT ClientID FROM tabRemain WHERE WholeNo = ?"),
                {idValue(wholeNo)}, 1))
            return false;
        for (; !query.eof(); query.next())
            owners << query.text(0);
    }
    for (const QString& owner : owners) {
        if (!DelRemain(dm, owner, wholeNo))
            return false;
    }
    return true;
}

bool SaveMoney(TdmPublic& dm, const MoneyRec& rec) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // The old rows go before the new one is added, in one transaction.
    if (!deleteByWholeNo(dm, QStringLiteral("TabMoney"), rec.WholeNo) || !AddMoney(dm, rec))
        return false;
    return guard.commit();
}

bool AddMoney(TdmPublic& dm, const MoneyRec& rec) {
    return dm.ExecSql(QStringLiteral("INSERT INTO TabMoney (BankID, RecDate, Remark, SNumber, "
                                     "WinFlag, WholeNo) VALUES (?, ?, ?, ?, ?, ?)"),
                      postingValues(rec));
}

bool DelMoney(TdmPublic& dm, const QString& wholeNo) {
    // Marks the connection failed, so the caller's transaction cannot commit.
    if (!deleteByWholeNo(dm, QStringLiteral("TabMoney"), wholeNo))
        return failed(dm.acnDB);
    return true;
}

std::optional<Money> BankBalance(TdmPublic& dm, const QString& accountId) {
    return sumOf(dm,
                 QStringLiteral("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney WHERE BankID = ?"),
                 accountId);
}

bool CheckBankMoney(TdmPublic& dm, const QString& accountId, Money amount) {
    const auto balance = BankBalance(dm, accountId);
    // An unreadable balance counts as too low; a balance equal to the amount passes.
    return balance && *balance >= amount;
}

bool CheckBankMoney(TdmPublic& dm, const QString& accountId, Money amount,
                    const QString& exceptWholeNo) {
    if (exceptWholeNo.isEmpty())
        return CheckBankMoney(dm, accountId, amount);
    // IS NULL keeps rows with no serial, which <> alone would drop as unknown.
    if (!dm.ExecSql(QStringLiteral("SELECT COALESCE(SUM(SNumber), 0) FROM TabMoney WHERE BankID = "
                                   "? AND (WholeNo IS NULL OR WholeNo <> ?)"),
                    {idValue(accountId), idValue(exceptWholeNo)}, 1))
        return false;
    const Money balance = dm.qryCom1.eof() ? Money() : dm.qryCom1.money(0);
    dm.qryCom1.close();
    return balance >= amount;
}

std::optional<Money> RemainBalance(TdmPublic& dm, const QString& partyId) {
    return sumOf(
        dm, QStringLiteral("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"),
        partyId);
}

bool AddInvoiceManage(TdmPublic& dm, const QString& billNo, const QString& date,
                      const QString& clientId, const QString& productId, Money amount,
                      const QString& remark, const QString& wholeNo, const QString& formFlag) {
    // The bill number and remark bind as text; the IDs, date and kind go through the converters.
    if (!dm.ExecSql(QStringLiteral(
                        "INSERT INTO TabInvoiceManage (BillNo, iDate, iClient, iProduct, iMoney, "
                        "remark, wholeNo, formFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {billNo, dateValue(date), idValue(clientId), idValue(productId),
                     amount.toVariant(), remark, idValue(wholeNo), idValue(formFlag)}))
        return failed(dm.acnDB);
    return true;
}

bool DelInvoiceManage(TdmPublic& dm, const QString& wholeNo) {
    if (!dm.ExecSql(QStringLiteral("DELETE FROM TabInvoiceManage WHERE wholeNo = ?"),
                    {idValue(wholeNo)}))
        return failed(dm.acnDB);
    return true;
}

bool HoldBankAccount(TdmPublic& dm, const QString& accountId) {
    return RowLocks::HoldInKeyOrder(dm, QStringLiteral("tabBank"), QStringLiteral("ID"),
                                    QVariantList{idValue(accountId)});
}

bool HoldRemain(TdmPublic& dm, const QString& partyId) {
    // Sets AccountRec to itself: nothing changes, but the row stays locked until the transaction
    // ends.
    return dm.ExecSql(QStringLiteral("UPDATE tabClient SET AccountRec = AccountRec WHERE ID = ?"),
                      {idValue(partyId)});
}

RemainGuard::RemainGuard(TdmPublic& dm, QString wholeNo)
    : m_dm(dm), m_wholeNo(std::move(wholeNo)) {}

// The party's balance and what this document's rows give it.
std::optional<std::pair<Money, Money>> RemainGuard::read(const QString& partyId) const {
    // One pass gives the party's whole balance and the part of it that this document's rows carry.
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(
            query,
            QStringLiteral("SELECT COALESCE(SUM(SNumber), 0), COALESCE(SUM(CASE WHEN WholeNo = ? "
                           "THEN SNumber ELSE 0 END), 0) FROM tabRemain WHERE ClientID = ?"),
            {idValue(m_wholeNo), idValue(partyId)}, 1) ||
        query.eof())
        return std::nullopt;
    return std::pair{query.money(0), query.money(1)};
}

bool RemainGuard::hold(const QString& partyId) {
    // A party held earlier is not read again, so m_held keeps the balance from the first hold.
    if (partyId.isEmpty() || m_held.contains(partyId))
        return true;
    if (!HoldRemain(m_dm, partyId))
        return false;
    // Read after the hold: every posting committed before it is counted, and
    // none can come between this reading and the commit.
    const auto balance = read(partyId);
    if (!balance)
        return false;
    // m_parties keeps the order of holding for verify.
    m_parties << partyId;
    m_held.insert(partyId, *balance);
    return true;
}

bool RemainGuard::holdOwners(const QString& party) {
    // The map sorts by numeric key and drops duplicates.
    std::map<qint64, QString> owners; // by key
    {
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query, QStringLiteral("SELECT DISTINCT ClientID FROM tabRemain WHERE WholeNo = ?"),
                {idValue(m_wholeNo)}, 1))
            return false;
        for (; !query.eof(); query.next())
            owners.emplace(query.int64(0), query.text(0));
    }
    bool whole = false;
    const qint64 key = party.trimmed().toLongLong(&whole);
    // A whole-number party joins the sorted set; any other is held at once, ahead of them.
    if (whole)
        owners.emplace(key, party);
    else if (!hold(party))
        return false;
    for (const auto& owner : owners)
        if (!hold(owner.second))
            return false;
    return true;
}

bool RemainGuard::verify(QString* refusal) {
    // refusal must not be null.
    refusal->clear();
    for (const QString& party : m_parties) {
        const auto now = read(party);
        if (!now)
            return false;
        const auto [before, ownBefore] = m_held.value(party);
        // What the party holds without this document: what it may take.
        const Money available = before - ownBefore;
        // Example: before 100 and ownBefore 30 give available 70; with the document's rows now at
        // -120, after is -50.
        const Money after = available + now->second;
        // Allowed when not negative, or when not lower than before: a balance already at -20 that
        // the document leaves alone passes.
        if (!after.isNegative() || after >= before)
            continue;
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query, QStringLiteral("SELECT COALESCE(CSFlag, 0) FROM tabClient WHERE ID = ?"),
                {idValue(party)}, 1) ||
            query.eof())
            return false;
        // CSFlag 1 picks the first label; anything else, with NULL read as 0, picks the second.
        const QString balance =
            query.integer(0) == 1 ? QStringLiteral("预付款") : QStringLiteral("结余款");
        // In the example ownBefore is 30, so the text says the balance was used and names 100.
        if (ownBefore > Money() || !now->second.isNegative())
            // The document takes back what it gave the party (lowered, turned negative, its rows
            // gone or moved): what it gave has been spent since.
            *refusal = QStringLiteral("%1已被使用，不能减少！现有%1为 %2。")
                           .arg(balance, before.toString(2));
        else
            *refusal = QStringLiteral("%1不足，可用%1为 %2！").arg(balance, available.toString(2));
        // The first refused party ends the check; later ones are not read.
        return false;
    }
    return true;
}
