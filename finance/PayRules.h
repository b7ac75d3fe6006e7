#pragma once

#include "core/documents/FinanceBillRules.h"
#include "core/platform/Money.h"
#include "finance/ReceiptAllocation.h"

#include <QDate>

class RemainGuard;
#include <QString>

// A purchase payment's header (a tabPay row).
struct PayHeader {
    QString ID = QStringLiteral("-1");
    QString PayNo;
    QDate PayDate;
    QString SupplyID;
    Money amount; // TotPayIt
    int PayModeID = 0;
    int PayType = 1;         // 0 "预付款", 1 "应付款", 2 "现款已付"
    QString BankID;          // empty: no account chosen
    bool useBalance = false; // UsrFlag: "使用预付款"
    Money balanceUsed;       // AccountRec
    bool toBalance = false;  // Userflag: "付款余额归集为预付款"
    QString BillNo;
    QString Remark;
    QString optType;
    QString WholeNo = QStringLiteral("-1");
};

namespace PayText {
inline const QString Caption = QStringLiteral("采购付款单");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同的付款单，请重新输入付款单.");
inline const QString NoAccount = QStringLiteral("付款帐户:不能为空!");
inline const QString Unchanged = QStringLiteral("付款单没有变化，不需保存.");
inline const QString TooMuch = QStringLiteral("本次付款不应该大于可用总金额，请重新分配本次付款。");
inline const QString NotEqual = QStringLiteral("本次付款与明细合计不等，请核对。");
inline const QString Saved = QStringLiteral("已完成付款. ");
inline const QString LeaveQuestion = QStringLiteral("付款单发生变化，是否保存？");
inline const QString DeleteFailed = QStringLiteral("删除失败！");
} // namespace PayText

inline constexpr int PayNumberCounter = 3;
inline constexpr int PayIdCounter = 53;
inline const QString PayPrefix = QStringLiteral("FK");

// A purchase payment without widgets: the supplier's open purchase bills or
// a stored payment's bills in the allocation engine (whole bills, no lines),
// the checks, the change test against the snapshot, the save as one
// transaction (balance rows, the cash or bank row, tabPay and tabPaySub,
// settled flags, the log) and the delete.
class PayDocument : public FinanceBillRules {
public:
    explicit PayDocument(TdmPublic& dm);

    enum class Field { None, Number, Account, Amount };

    PayHeader header;
    ReceiptAllocation bills;
    // The name of the supplier on screen, for the log.
    QString supplierName;

    // A new payment for the supplier: its open purchase bills (those with an
    // amount due; never a reversed one), every part 0, a proposed number. False
    // when a query failed.
    bool startNew(const QString& supplierId, const QDate& today);
    // A stored payment: its bills (a reversed one left out) and header.
    bool loadPayment(const QString& payId);
    bool loadByNo(const QString& number) override;
    bool loadBySerial(const QString& wholeNo) override;

    // The engine follows the header: what may be given out.
    void syncAmounts();
    // The supplier's prepayment balance (the sum of its tabRemain rows).
    Money supplierBalance() const;
    // The part of one bill typed as text; "无效的金额输入!" when it is no
    // amount or below zero.
    bool typePart(int bill, const QString& text);
    void tick(int bill);
    void distributeByAmount();
    // Every bill its open amount; the amount follows.
    void distributeByOpen();
    Money partsSum() const { return bills.partsSum(); }

    // The checks of the save, each failing one said; false when any failed.
    bool CheckPayment();
    bool IsChanged() const;
    void takeSnapshot();
    // Header and parts back to the snapshot.
    void undo();

    // Deletes the stored payment in one transaction; false, nothing changed,
    // when it failed or was refused (`refusal` then says why: the prepayment
    // it added has been spent).
    bool deletePayment(QString* refusal = nullptr);

protected:
    bool checkSave() override;
    bool prepareSave() override;
    bool writeSave(DocumentController& controller) override;
    void reloadSaved() override;

private:
    bool writeHeaderAndBills(DocumentController& controller);
    bool writeBills();
    bool writePostings();
    bool holdBalances(RemainGuard& balances);
    bool checkBalances(DocumentController& controller, RemainGuard& balances);
    bool settle(DocumentController& controller);

    PayHeader m_snapshot;
    QList<Money> m_snapshotParts;
    QString m_drawnId;
    QList<QString> m_insertedSubs;
};
