#pragma once

#include "core/ledger/MyDataStruct.h"
#include "core/platform/Money.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>

class TdmPublic;

// The money side of a document: its rows in the cash and bank ledger TabMoney,
// in the advance-balance ledger tabRemain (with the party's balance
// tabClient.AccountRec kept equal to the sum of its tabRemain amounts) and in
// the invoicing list TabInvoiceManage, all tagged with the document's WholeNo.
//
// Every routine runs on ExecSql (qryCom1) inside the caller's transaction (or
// its own when there is none) and answers false when a statement failed; the
// caller's transaction then cannot commit, so a document is posted whole or
// not at all. A caller walking qryCom1 must not call them inside its loop.

// Replaces the document's tabRemain rows: deletes them when deleteFirst,
// inserts one row from the record when insert, then recomputes the party's
// balance. The party's row is held first, so two postings to one party
// follow each other and the balance is summed from every committed row.
bool SaveRemain(TdmPublic& dm, const MoneyRec& rec, bool insert, bool deleteFirst);
// Deletes the document's tabRemain rows and recomputes the party's balance.
bool DelRemain(TdmPublic& dm, const QString& partyId, const QString& wholeNo);
// DelRemain for every party the document's tabRemain rows name: an earlier
// save may have booked them under another party than the one it has now.
bool DelRemainsOf(TdmPublic& dm, const QString& wholeNo);
// Replaces the document's TabMoney rows by one row from the record.
bool SaveMoney(TdmPublic& dm, const MoneyRec& rec);
// The row of a document whose serial was just drawn, so none is there to replace.
bool AddMoney(TdmPublic& dm, const MoneyRec& rec);
bool DelMoney(TdmPublic& dm, const QString& wholeNo);
// True when the account's balance (sum of its TabMoney amounts) is not below
// the amount; false when it is, and when it cannot be read.
bool CheckBankMoney(TdmPublic& dm, const QString& accountId, Money amount);
// What the cash or bank account holds; nullopt when it cannot be read.
std::optional<Money> BankBalance(TdmPublic& dm, const QString& accountId);
// The same without the rows of one document (serial `exceptWholeNo`): a document saved again
// must not count its own earlier rows against itself.
bool CheckBankMoney(TdmPublic& dm, const QString& accountId, Money amount,
                    const QString& exceptWholeNo);

// Holds the account's row (tabBank) for the rest of the transaction. A save
// that pays out of an account holds it before it reads the balance, so of
// two clerks paying out of one account the second waits, then reads what
// the first left.
bool HoldBankAccount(TdmPublic& dm, const QString& accountId);

// One document waiting to be invoiced.
bool AddInvoiceManage(TdmPublic& dm, const QString& billNo, const QString& date,
                      const QString& clientId, const QString& productId, Money amount,
                      const QString& remark, const QString& wholeNo, const QString& formFlag);
bool DelInvoiceManage(TdmPublic& dm, const QString& wholeNo);

// The balance of a party as the advance ledger gives it (what AccountRec is
// kept equal to); nullopt when it cannot be read.
std::optional<Money> RemainBalance(TdmPublic& dm, const QString& partyId);

// Holds the party's balance row (tabClient) for the rest of the transaction:
// a second posting to that party waits until this one has ended.
bool HoldRemain(TdmPublic& dm, const QString& partyId);

// The balances a document's save or delete may lower, watched inside its
// transaction: every party is held before the first change (a second clerk
// spending the same balance waits, then reads what this one left) and its
// balance read; after the postings, a balance the document lowered below 0
// is refused, naming what was available.
class RemainGuard {
public:
    RemainGuard(TdmPublic& dm, QString wholeNo);

    // Holds the party and reads its balance, once per party. False when a
    // statement failed.
    bool hold(const QString& partyId);
    // hold() for every party the document's balance rows name now, and for
    // `party` (a party the save posts to, empty for none), in ascending key
    // order: two saves holding the same parties queue instead of each
    // holding one the other waits for.
    bool holdOwners(const QString& party = QString());
    // After the postings: true when no held balance was lowered below 0.
    // False with `refusal` saying, for a document that takes back what it
    // gave the party, that it was spent (naming the balance as held), for one
    // that spends from it, the balance available to the document (the
    // party's without its rows); `refusal` empty when a statement failed.
    bool verify(QString* refusal);

private:
    std::optional<std::pair<Money, Money>> read(const QString& partyId) const;

    TdmPublic& m_dm;
    QString m_wholeNo;
    QList<QString> m_parties;
    // Per party, as held: its balance and what this document's rows gave it.
    QHash<QString, std::pair<Money, Money>> m_held;
};
