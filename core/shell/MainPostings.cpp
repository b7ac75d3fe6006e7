// The counters and postings the main window offers the document windows.
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/StockPostings.h"
#include "core/ledger/UnitRates.h"
#include "core/platform/PublicDBUnit.h"
#include "core/shell/Main.h"

// The string counters give an empty QString while there is no dmPublic.
QString TfrmMain::GetWholeNo() {
    return dmPublic ? ::GetWholeNo(*dmPublic) : QString();
}

QString TfrmMain::GetAuthorNum(int counter) {
    return dmPublic ? ::GetAuthorNum(*dmPublic, counter) : QString();
}

// The && skips the call entirely without dmPublic and returns false. Every bool method below
// follows the same rule, and each one passes its arguments unchanged to the free function of the
// same name.
bool TfrmMain::SaveMoney(const MoneyRec& rec) {
    return dmPublic && ::SaveMoney(*dmPublic, rec);
}

bool TfrmMain::SaveRemain(const MoneyRec& rec, bool insert, bool deleteFirst) {
    return dmPublic && ::SaveRemain(*dmPublic, rec, insert, deleteFirst);
}

bool TfrmMain::DelMoney(const QString& wholeNo) {
    return dmPublic && ::DelMoney(*dmPublic, wholeNo);
}

bool TfrmMain::DelRemain(const QString& partyId, const QString& wholeNo) {
    return dmPublic && ::DelRemain(*dmPublic, partyId, wholeNo);
}

bool TfrmMain::CheckBankMoney(const QString& accountId, Money amount) {
    return dmPublic && ::CheckBankMoney(*dmPublic, accountId, amount);
}

bool TfrmMain::AddInvoiceManage(const QString& billNo, const QString& date, const QString& clientId,
                                const QString& productId, Money amount, const QString& remark,
                                const QString& wholeNo, const QString& formFlag) {
    return dmPublic && ::AddInvoiceManage(*dmPublic, billNo, date, clientId, productId, amount,
                                          remark, wholeNo, formFlag);
}

bool TfrmMain::DelInvoiceManage(const QString& wholeNo) {
    return dmPublic && ::DelInvoiceManage(*dmPublic, wholeNo);
}

bool TfrmMain::DelBillStoreDuct(const QString& wholeNo) {
    return dmPublic && ::DelBillStoreDuct(*dmPublic, wholeNo);
}

bool TfrmMain::StoreDuctHook(const StoreDuctRec& movement, qint64 pid) {
    return dmPublic && ::StoreDuctHook(*dmPublic, movement, pid);
}

// The one forward that needs no database module: it runs even when dmPublic is null.
double TfrmMain::GetUnitRate(const QString& productId, const QString& unitName) {
    return ::GetUnitRate(productId, unitName);
}

bool TfrmMain::DuctChangedHook(const QString& productId) {
    return dmPublic && ::DuctChangedHook(*dmPublic, productId);
}
