/*
 * Records a payment to a supplier: a tabPay header, one tabPaySub part per purchase bill
 * (tabComeIn) it pays, a bank journal row, and rows in the supplier's balance (tabRemain).
 * startNew lists the supplier's open bills and loadPayment reads a stored payment with its parts.
 * Each editing call first copies the header's amount and used balance into bills through
 * syncAmounts, then leaves the sharing out to bills. A save runs checkSave, prepareSave (keys for
 * a new payment), then writeSave: hold balances, post money, verify balances, write header and
 * parts, set the bills' paid flags, log. reloadSaved adopts the part rows just inserted.
 * deletePayment runs in its own transaction.
 */
#include "finance/PayRules.h"

#include "core/documents/DocumentController.h"
#include "core/ledger/DocumentCounters.h"
#include "core/ledger/LedgerSupport.h"
#include "core/ledger/MoneyPostings.h"
#include "core/ledger/MyDataStruct.h"
#include "core/platform/DataQuery.h"
#include "core/platform/Prompt.h"
#include "core/platform/PublicDBUnit.h"

using LedgerSupport::idValue;

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

const BillNoStyle PayNumberStyle{false, false};
// A bill is paid off when what is still open differs from its part by less than this.
const Money Settled = Money::fromUnits(10);
// The checks tolerate a cent between amount and parts.
const Money Cent = Money::fromUnits(100);

QVariant bankValue(const QString& id) {
    return id.isEmpty() ? QVariant() : idValue(id);
}

} // namespace

PayDocument::PayDocument(TdmPublic& dm) : FinanceBillRules(dm) {
    pageSerialsOf(S("tabPay"));
}

bool PayDocument::startNew(const QString& supplierId, const QDate& today) {
    // Bank, operation type and pay mode carry over to the next payment; the rest of the header is
    // reset.
    const QString bank = header.BankID;
    const QString type = header.optType;
    const int mode = header.PayModeID;
    header = PayHeader{};
    header.SupplyID = supplierId;
    header.PayDate = today;
    header.BankID = bank;
    header.optType = type;
    header.PayModeID = mode;
    header.PayNo = ProposeBillNo(m_dm, PayNumberCounter, PayPrefix, today, PayNumberStyle);
    isNew = true;
    m_insertedSubs.clear();
    bills.clear();
    DataQuery query(m_dm.acnDB);
    // Bills by date, then number: the distributions walk them in this order.
    const bool listed = TdmPublic::ExecQuery(
        query,
        S("SELECT c.ComeInID, c.ComeInNo, c.PayDate, c.PayNum, (SELECT COALESCE(SUM(s.PayIt), 0) "
          "FROM tabPaySub s WHERE s.ComeInID = c.ComeInID) FROM tabComeIn c WHERE c.SupplyID = ? "
          "AND COALESCE(c.FinFlag, 0) = 0 AND COALESCE(c.StrikeFlag, 0) = 0 AND c.PayNum > 0 "
          "ORDER BY c.PayDate, c.ComeInNo"),
        {idValue(supplierId)}, 1);
    // A failed query leaves bills empty and startNew returns false, but the header has already
    // been reset.
    for (; listed && !query.eof(); query.next()) {
        tagRecDuctMon bill;
        bill.SaleID = query.text(0);
        bill.SaleNo = query.text(1);
        bill.SaleDate = query.date(2).toString(Qt::ISODate);
        bill.TotMoney = query.money(3);
        // Received is every payment's parts of the bill so far, since the new payment has none
        // yet.
        bill.Received = query.money(4);
        bills.bills.append(bill);
    }
    // The snapshot is taken after the list is built, so IsChanged compares against this fresh
    // state.
    syncAmounts();
    takeSnapshot();
    return listed;
}

bool PayDocument::loadPayment(const QString& payId) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, PayNo, PayDate, SupplyID, TotPayIt, PayModeID, "
                                "PayType, BankID, UsrFlag, AccountRec, Userflag, BillNo, Remark, "
                                "optType, WholeNo FROM tabPay WHERE ID = ?"),
                              {idValue(payId)}, 1) ||
        query.eof())
        return false;
    PayHeader h;
    h.ID = query.text(0);
    h.PayNo = query.text(1);
    h.PayDate = query.date(2);
    h.SupplyID = query.text(3);
    h.amount = query.money(4);
    h.PayModeID = query.integer(5);
    h.PayType = query.integer(6);
    h.BankID = query.text(7);
    // The columns map as follows: UsrFlag 1 is useBalance, AccountRec is balanceUsed, and Userflag
    // 1 is toBalance. writeHeaderAndBills writes them back under the same names.
    h.useBalance = query.integer(8) == 1;
    h.balanceUsed = query.money(9);
    h.toBalance = query.integer(10) == 1;
    h.BillNo = query.text(11);
    h.Remark = query.text(12);
    h.optType = query.text(13);
    h.WholeNo = query.text(14);

    // Paid before = every payment's part of the bill but this one's; a
    // reversed bill is left out.
    QList<tagRecDuctMon> listed;
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT c.ComeInID, c.ComeInNo, c.PayDate, c.PayNum, s.ID, s.PayIt, (SELECT "
              "COALESCE(SUM(x.PayIt), 0) FROM tabPaySub x WHERE x.ComeInID = c.ComeInID) FROM "
              "tabPaySub s JOIN tabComeIn c ON c.ComeInID = s.ComeInID WHERE s.PayID = ? AND "
              "COALESCE(c.StrikeFlag, 0) <> 1 ORDER BY c.PayDate, c.ComeInNo, s.ID"),
            {idValue(payId)}, 1))
        return false;
    for (; !query.eof(); query.next()) {
        tagRecDuctMon bill;
        bill.SaleID = query.text(0);
        bill.SaleNo = query.text(1);
        bill.SaleDate = query.date(2).toString(Qt::ISODate);
        bill.TotMoney = query.money(3);
        bill.SubID = query.text(4);
        bill.Part = query.money(5);
        // If all payments gave a bill 300 and this payment's part is 100, Received is 200; this
        // payment's own share is kept apart in Part.
        bill.Received = query.money(6) - bill.Part;
        listed.append(bill);
    }
    // The document changes only after both queries succeeded; a failure leaves the shown payment
    // as it was.
    header = h;
    bills.bills = listed;
    isNew = false;
    m_insertedSubs.clear();
    syncAmounts();
    takeSnapshot();
    return true;
}

bool PayDocument::loadByNo(const QString& number) {
    DataQuery query(m_dm.acnDB);
    // A number finds only rows with ExchOrigin 0, while loadBySerial has no such filter.
    if (!TdmPublic::ExecQuery(query, S("SELECT ID FROM tabPay WHERE PayNo = ? AND ExchOrigin = 0"),
                              {number}, 1) ||
        query.eof())
        return false;
    return loadPayment(query.text(0));
}

bool PayDocument::loadBySerial(const QString& wholeNo) {
    DataQuery query(m_dm.acnDB);
    if (!TdmPublic::ExecQuery(query, S("SELECT ID FROM tabPay WHERE WholeNo = ?"),
                              {idValue(wholeNo)}, 1) ||
        query.eof())
        return false;
    return loadPayment(query.text(0));
}

void PayDocument::syncAmounts() {
    // bills keeps its own copies of amount and balance, so each editing call syncs them first from
    // a header the user may have changed.
    bills.amount = header.amount;
    bills.balance = header.useBalance ? header.balanceUsed : Money();
}

Money PayDocument::supplierBalance() const {
    DataQuery query(m_dm.acnDB);
    // The balance is the sum of all the supplier's tabRemain rows; a failed query reads as zero.
    if (!TdmPublic::ExecQuery(
            query, S("SELECT COALESCE(SUM(SNumber), 0) FROM tabRemain WHERE ClientID = ?"),
            {idValue(header.SupplyID)}, 1) ||
        query.eof())
        return Money();
    return query.money(0);
}

bool PayDocument::typePart(int bill, const QString& text) {
    syncAmounts();
    return bills.typeBillPart(bill, text);
}

void PayDocument::tick(int bill) {
    syncAmounts();
    bills.tickBill(bill);
}

void PayDocument::distributeByAmount() {
    syncAmounts();
    bills.distributeByAmount();
}

void PayDocument::distributeByOpen() {
    syncAmounts();
    bills.distributeByOpen();
    // Only this distribution writes back: the payment amount becomes what the open amounts took.
    header.amount = bills.amount;
}

bool PayDocument::CheckPayment() {
    // Reset first so a field from an earlier refusal does not linger.
    refusedField = 0;
    if (header.BankID.isEmpty())
        return refuse(PayText::NoAccount, Field::Account);
    // After the account check, the checks don't return early, so each failing one calls refuse and
    // the result stays false.
    bool ok = true;
    const Money parts = partsSum();
    const Money used = header.useBalance ? header.balanceUsed : Money();
    // With amount 500 and 100 of balance used, parts of 650 exceed 600 and are refused as too
    // much.
    if (parts > header.amount + used)
        ok = refuse(PayText::TooMuch, Field::Amount);
    // Without balance on either side, the parts must take up the amount: amount 500 with parts 450
    // leaves 50, more than a cent.
    if (!header.useBalance && !header.toBalance && header.amount - parts > Cent)
        ok = refuse(PayText::NotEqual, Field::None);
    // With balance used, parts of 250 against amount 300 and balance 100 are refused, since 250
    // beats the balance by 150 and falls short of 400 by 150. Parts of 80 pass, because the
    // balance alone covers them.
    if (header.useBalance && !header.toBalance && parts - header.balanceUsed > Cent &&
        header.amount + header.balanceUsed - parts > Cent)
        ok = refuse(PayText::NotEqual, Field::None);
    return ok;
}

void PayDocument::takeSnapshot() {
    m_snapshot = header;
    m_snapshotParts.clear();
    for (const tagRecDuctMon& bill : bills.bills)
        m_snapshotParts << bill.Part;
}

bool PayDocument::IsChanged() const {
    // Parts are compared by index; value() gives zero Money where the snapshot is shorter.
    for (int i = 0; i < bills.bills.size(); ++i)
        if (bills.bills[i].Part != m_snapshotParts.value(i))
            return true;
    // For a new payment only parts count as a change; header edits alone do not.
    if (isNew)
        return false;
    const PayHeader& s = m_snapshot;
    const PayHeader& h = header;
    // The amount may drift by Money::fromUnits(10) unnoticed. SupplyID, PayNo, toBalance and
    // balanceUsed are not compared.
    return h.PayDate != s.PayDate || (h.amount - s.amount).abs() > Money::fromUnits(10) ||
           h.PayModeID != s.PayModeID || h.PayType != s.PayType || h.BankID != s.BankID ||
           h.BillNo != s.BillNo || h.Remark != s.Remark || h.useBalance != s.useBalance ||
           h.optType != s.optType;
}

void PayDocument::undo() {
    // The number and the supplier survive the undo; the rest of the header and every part go back
    // to the snapshot.
    const QString number = header.PayNo;
    const QString supplier = header.SupplyID;
    header = m_snapshot;
    header.PayNo = number;
    header.SupplyID = supplier;
    for (int i = 0; i < bills.bills.size(); ++i)
        bills.bills[i].Part = m_snapshotParts.value(i);
    syncAmounts();
}

bool PayDocument::checkSave() {
    // A payment with no bills is refused with no message and no field.
    if (bills.bills.isEmpty())
        return false;
    if (header.PayNo.trimmed().isEmpty())
        return refuse(PayText::NoNumber, Field::Number);
    // A number another clerk took meanwhile, proposed or typed, is refused:
    // the clerk chooses the next one, as for receipts and invoices.
    if (isNew && !BillNoFree(m_dm, S("tabPay"), S("PayNo"), header.PayNo))
        return refuse(PayText::Duplicate, Field::Number);
    if (header.BankID.isEmpty())
        return refuse(PayText::NoAccount, Field::Account);
    if (header.amount.isNegative())
        return refuse(FinanceBillText::BadAmount, Field::Amount);
    // An unchanged payment is not saved; the user only gets an information prompt.
    if (!IsChanged()) {
        Prompt::information(PayText::Unchanged);
        return false;
    }
    return CheckPayment();
}

bool PayDocument::prepareSave() {
    if (!isNew)
        return true;
    // Serial, one step of the number row and the key, drawn before the
    // transaction in one short one of their own; they stay used when the
    // save fails.
    const QList<qint64> drawn =
        DrawCounters(m_dm, {CounterDraw{WholeNoCounter}, CounterDraw{PayNumberCounter},
                            CounterDraw{PayIdCounter}});
    // Any count other than three means the draw failed, and nothing has been written.
    if (drawn.size() != 3) {
        Prompt::warning(FinanceBillText::SaveFailed);
        return false;
    }
    drawnWholeNo = QString::number(drawn[0]);
    m_drawnId = QString::number(drawn[2]);
    return true;
}

bool PayDocument::writePostings() {
    PayHeader& h = header;
    const QString date = h.PayDate.toString(Qt::ISODate);
    const QString tag = S("付款单[") + h.PayNo + S("]");
    const Money parts = partsSum();
    // Every balance row of this payment goes first, whoever it was booked to.
    if (!DelRemainsOf(m_dm, h.WholeNo))
        return false;
    // Surplus that goes to balance: with amount 500 and parts 420, the supplier's balance grows by
    // 80.
    if (h.toBalance && h.amount - parts > Money()) {
        const MoneyRec surplus{h.SupplyID, date, tag + S("增加"), h.amount - parts, S("0"),
                               h.WholeNo,  {}};
        if (!SaveRemain(m_dm, surplus, true, true))
            return false;
    }
    // Using balance: if the amount covers the parts, no balance is used, and without toBalance the
    // amount is cut down to the parts. Otherwise the shortfall comes from the balance: amount 300
    // and parts 380 give d = -80, a -80 balance row, and balanceUsed 80.
    if (h.useBalance) {
        const Money d = h.amount - parts;
        if (d >= Money()) {
            h.balanceUsed = Money();
            if (!h.toBalance)
                h.amount = parts;
        } else {
            const MoneyRec use{h.SupplyID, date, tag + S("减少"), d, S("0"), h.WholeNo, {}};
            if (!SaveRemain(m_dm, use, true, false))
                return false;
            h.balanceUsed = -d;
        }
    }
    // The bank row is negative: the parts when toBalance is set, otherwise the amount as adjusted
    // above.
    const MoneyRec paid{h.BankID,  date, tag + S("支出"), h.toBalance ? -parts : -h.amount, S("0"),
                        h.WholeNo, {}};
    return SaveMoney(m_dm, paid);
}

bool PayDocument::writeHeaderAndBills(DocumentController& controller) {
    const PayHeader& h = header;
    // This order matches the columns after ID, PayNo and WholeNo in the INSERT and after PayNo in
    // the UPDATE.
    const QVariantList common{h.PayDate,
                              idValue(h.SupplyID),
                              h.PayModeID,
                              h.PayType,
                              bankValue(h.BankID),
                              h.BillNo,
                              h.useBalance ? 1 : 0,
                              h.Remark,
                              h.amount.toVariant(),
                              partsSum().toVariant(),
                              h.toBalance ? 1 : 0,
                              h.balanceUsed.toVariant(),
                              h.optType};
    if (isNew) {
        QVariantList values{idValue(h.ID), h.PayNo, idValue(h.WholeNo)};
        values += common;
        if (!insertBill(controller,
                        S("INSERT INTO tabPay (ID, PayNo, WholeNo, PayDate, SupplyID, PayModeID, "
                          "PayType, BankID, BillNo, UsrFlag, Remark, TotPayIt, PayIt, Userflag, "
                          "AccountRec, optType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                          "?, ?)"),
                        values, Field::Number)) {
            // A refusal on the number field is shown with the duplicate-number text.
            if (refusedField == int(Field::Number))
                controller.setFailureText(PayText::Duplicate);
            return false;
        }
        return writeBills();
    }
    QVariantList values{h.PayNo};
    values += common;
    values << idValue(h.ID);
    if (!controller.updateStoredHeader(
            S("UPDATE tabPay SET PayNo = ?, PayDate = ?, SupplyID = ?, PayModeID = ?, "
              "PayType = ?, BankID = ?, BillNo = ?, UsrFlag = ?, Remark = ?, TotPayIt "
              "= ?, PayIt = ?, Userflag = ?, AccountRec = ?, optType = ? WHERE ID = ?"),
            values))
        return false;
    return writeBills();
}

bool PayDocument::writeBills() {
    // A stored part is rewritten, and one taken back to 0 goes (the bill is
    // named only by what pays it); a bill without a row of this payment gets
    // one when it is given a part. Each bill's row as it now stands is kept
    // for the reload ("-1" none, empty unchanged).
    m_insertedSubs.clear();
    for (const tagRecDuctMon& bill : bills.bills) {
        QString inserted;
        // A SubID that is empty or "-1" means this payment has no row for the bill.
        const bool stored = !bill.SubID.isEmpty() && bill.SubID != QStringLiteral("-1");
        if (stored && !(bill.Part > Money())) {
            if (!m_dm.ExecSql(S("DELETE FROM tabPaySub WHERE ID = ?"), {idValue(bill.SubID)}))
                return false;
            inserted = QStringLiteral("-1");
        } else if (stored) {
            if (!m_dm.ExecSql(S("UPDATE tabPaySub SET PayIt = ? WHERE ID = ?"),
                              {bill.Part.toVariant(), idValue(bill.SubID)}))
                return false;
        } else if (bill.Part > Money()) {
            if (!m_dm.ExecSql(S("INSERT INTO tabPaySub (PayID, ComeInID, PayIt) VALUES (?, ?, ?) "
                                "RETURNING ID"),
                              {idValue(header.ID), idValue(bill.SaleID), bill.Part.toVariant()},
                              1) ||
                m_dm.qryCom1.eof())
                return false;
            inserted = m_dm.qryCom1.text(0);
            m_dm.qryCom1.close();
        }
        // There is one entry per bill, in list order, so reloadSaved can pair them by index.
        m_insertedSubs << inserted;
    }
    return true;
}

bool PayDocument::settle(DocumentController& controller) {
    QString refusal;
    if (!BillSettlement::Recheck(m_dm, BillSettlement::Payments, bills.bills, header.ID,
                                 &refusal)) {
        // Recheck may fail with no text; then the failure is left for the caller to report.
        if (!refusal.isEmpty())
            failWrite(controller, refusal, Field::None);
        return false;
    }
    // Only the bills this payment names: another bill's flag is another
    // clerk's to set, and this window's figures for it may be stale.
    for (const tagRecDuctMon& bill : bills.bills) {
        if (!BillSettlement::Touched(bill))
            continue;
        // A bill whose open amount minus this part is under Settled is flagged paid. Otherwise the
        // flag is set to 0, which also clears an earlier paid flag.
        const bool paid = (bill.open() - bill.Part).abs() < Settled;
        if (!m_dm.ExecSql(S("UPDATE tabComeIn SET FinFlag = ? WHERE ComeInID = ?"),
                          {paid ? 1 : 0, idValue(bill.SaleID)}))
            return false;
    }
    return true;
}

bool PayDocument::holdBalances(RemainGuard& balances) {
    // The balances this save may lower are held before anything changes; a
    // payment that moves no balance holds none.
    const QString spent = header.useBalance ? header.SupplyID : QString();
    // A new payment holds only the supplier it spends from; an edited one holds through
    // holdOwners, given the same supplier.
    return isNew ? balances.hold(spent) : balances.holdOwners(spent);
}

bool PayDocument::checkBalances(DocumentController& controller, RemainGuard& balances) {
    QString refusal;
    if (balances.verify(&refusal))
        return true;
    if (!refusal.isEmpty())
        failWrite(controller, refusal, Field::Amount);
    return false;
}

bool PayDocument::writeSave(DocumentController& controller) {
    if (isNew) {
        // A new payment takes the keys prepareSave drew.
        header.WholeNo = drawnWholeNo;
        header.ID = m_drawnId;
    }
    // The postings settle amount and balance used; a failed save puts them back.
    const PayHeader before = header;
    RemainGuard balances(m_dm, header.WholeNo);
    // The log goes last, after every check of the save.
    const bool written = holdBalances(balances) && writePostings() &&
                         checkBalances(controller, balances) && writeHeaderAndBills(controller) &&
                         settle(controller);
    if (written)
        m_dm.LogOperation(isNew ? S("新增") : S("修改"), PayText::Caption,
                          (isNew ? S("新增付款单[") : S("修改付款单[")) + header.PayNo + S("]"));
    if (!written) {
        header = before;
        // isNew is still set, so a retried save runs prepareSave again and draws fresh keys.
        if (isNew) {
            header.ID = QStringLiteral("-1");
            header.WholeNo = QStringLiteral("-1");
        }
    }
    return written;
}

void PayDocument::reloadSaved() {
    // Rows just inserted give their IDs; "-1" marks a deleted part and empty leaves the SubID as
    // it was.
    for (int i = 0; i < bills.bills.size() && i < m_insertedSubs.size(); ++i)
        if (!m_insertedSubs[i].isEmpty())
            bills.bills[i].SubID = m_insertedSubs[i];
    m_insertedSubs.clear();
    isNew = false;
    syncAmounts();
    takeSnapshot();
}

bool PayDocument::deletePayment(QString* refusal) {
    // A payment never saved has nothing in the database, and it counts as deleted.
    if (isNew)
        return true;
    // Every step below is inside this transaction; returning before commit() leaves it
    // uncommitted.
    TransactionGuard guard(m_dm.acnDB);
    // What the payment added to the prepayment may have been spent since.
    RemainGuard balances(m_dm, header.WholeNo);
    if (!guard.begun() || !balances.holdOwners())
        return false;
    QList<QPair<QString, QString>> paid; // sub row, bill number
    {
        DataQuery query(m_dm.acnDB);
        if (!TdmPublic::ExecQuery(
                query,
                S("SELECT s.ID, s.ComeInID, c.ComeInNo FROM tabPaySub s JOIN tabPay p ON p.ID = "
                  "s.PayID LEFT JOIN tabComeIn c ON c.ComeInID = s.ComeInID WHERE p.ID = ? "
                  "ORDER BY s.ID"),
                {idValue(header.ID)}, 1))
            return false;
        for (; !query.eof(); query.next()) {
            // Each bill this payment paid loses its paid flag before its part goes.
            if (!m_dm.ExecSql(S("UPDATE tabComeIn SET FinFlag = 0 WHERE ComeInID = ?"),
                              {idValue(query.text(1))}))
                return false;
            paid.append({query.text(0), query.text(2)});
        }
    }
    for (const auto& [subId, billNo] : paid) {
        // One log entry per part, naming the bill number, which is empty when the LEFT JOIN found
        // no bill.
        m_dm.LogOperation(S("删除"), PayText::Caption,
                          S("删除付款单：") + header.PayNo + S("中采购开单为：") + billNo +
                              S("的记录"));
        if (!m_dm.ExecSql(S("DELETE FROM tabPaySub WHERE ID = ?"), {idValue(subId)}))
            return false;
    }
    // Header, bank rows and balance rows all carrying this payment's serial are removed.
    if (!m_dm.ExecSql(S("DELETE FROM tabPay WHERE ID = ?"), {idValue(header.ID)}) ||
        !DelMoney(m_dm, header.WholeNo) || !DelRemainsOf(m_dm, header.WholeNo))
        return false;
    QString unsaid;
    // Balance rows this payment added may have been spent since; a failed check stops before
    // commit, and without a caller's pointer its text is dropped.
    if (!balances.verify(refusal ? refusal : &unsaid))
        return false;
    m_dm.LogOperation(S("删除"), PayText::Caption,
                      S("删除供应商：") + supplierName + S("的付款开单：") + header.PayNo);
    return guard.commit();
}
