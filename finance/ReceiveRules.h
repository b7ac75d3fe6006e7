#pragma once

#include "core/documents/FinanceBillRules.h"
#include "core/platform/Money.h"
#include "finance/ReceiptAllocation.h"

#include <QDate>
#include <QString>

namespace ReceiptText {
inline const QString Caption = QStringLiteral("销售收款单");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同的收款单，请重新输入收款单.");
inline const QString NoAccount = QStringLiteral("收款去向:不能为空!");
inline const QString Unchanged = QStringLiteral("收款单没有变化，不需保存.");
inline const QString AboveAvailable =
    QStringLiteral("本次收款不应该大于可用总金额，请重新分配本次收款。");
inline const QString NotEqual = QStringLiteral("本次付款与明细合计不等，请核对。");
inline const QString Saved = QStringLiteral("已完成收款. ");
inline const QString SaveQuestion = QStringLiteral("收款单发生变化，是否保存？");
inline const QString DeleteFailed = QStringLiteral("删除失败！");
inline const QString OffsetNotEqual = QStringLiteral("收款金额明细与合计金额不等，请核对！");
} // namespace ReceiptText

// The receipt types of the type list, by position.
enum class ReceiptType { Advance = 0, Receivable = 1, CashReceived = 2, ReturnOffset = 3 };

inline constexpr int ReceiptNumberCounter = 7;
inline constexpr int ReceiptIdCounter = 57;
inline constexpr int ReceiptSubKeyCounter = 23;

// A receipt's header as the window shows it (a tabReceive row).
struct ReceiptHeader {
    QString ID = QStringLiteral("-1");
    QString RecNo;
    QString ClientID;
    QDate RecDate;
    Money TotReceiveIt; // the amount field
    Money AccountRec;   // the balance used
    int PayModeID = 0;
    int PayType = int(ReceiptType::Receivable);
    QString BankID;        // empty: no account chosen
    bool UsrFlag = false;  // "使用结余款"
    bool UserFlag = false; // "收款余额归积为结余款"
    QString BillNo;
    QString Remark;
    QString optType;
    QString WholeNo = QStringLiteral("-1");
    int TypeFlag = 0; // 1: a refund offset
};

// Rows every receipt writes the same way, the window's and the refund
// offset's: the receipt row, its parts and the settled flags. Inside the
// caller's transaction.
namespace ReceiptRows {
// The proposed number: prefix + date + counter row 7 plus one.
QString ProposeNumber(TdmPublic& dm, const QString& prefix, const QDate& date);
bool NumberFree(TdmPublic& dm, const QString& number);
// Inserts the row (its ID given) and writes the parts and the flags.
// `duplicate` tells a number the unique index refused, `refusal` a bill the
// parts may not go to (ReceiptAllocation::settle).
bool Insert(TdmPublic& dm, const ReceiptHeader& h, ReceiptAllocation& alloc, qint64 firstKey,
            bool* duplicate = nullptr, QString* refusal = nullptr);
} // namespace ReceiptRows

// The customer receipt without widgets: start, load, checks, the save as one
// transaction (receipt, parts, settled flags, balance and cash rows, log) and
// the delete.
class ReceiptDocument : public FinanceBillRules {
public:
    explicit ReceiptDocument(TdmPublic& dm);

    ReceiptHeader header;
    ReceiptAllocation alloc;
    // The window's change test, asked by the save.
    std::function<bool()> isChanged;

    enum class Field { None, Number, Account, Amount };

    // A new receipt for the client: its open bills and a proposed number.
    bool startNew(const QString& clientId, const QDate& today);
    // A stored receipt by ID: its bills and header. False when there is none.
    bool load(const QString& receiptId);
    bool loadByNo(const QString& number) override;

    // The checks of the save (also "付款单正确性检验"): each failing one says
    // its warning, the result false when any failed.
    bool checkReceipt();
    // The delete as one transaction; false, said, when it failed.
    bool deleteReceipt();
    // The same, unsaid: false with `refusal` the reason (empty for a failed
    // statement). Inside a caller's transaction it joins it.
    bool removeStored(QString* refusal);

    QString remark(const char* what) const;
    // A refund offset (made by a sales return): it posts no money.
    bool isOffset() const;

protected:
    bool checkSave() override;
    bool prepareSave() override;
    bool writeSave(DocumentController& controller) override;
    void reloadSaved() override;

private:
    // The balance and cash rows of the receipt being saved.
    bool writePostings(ReceiptHeader& h, Money parts, const QString& date);

    ReceiptHeader m_saving;
    QString m_drawnId;
    qint64 m_firstKey = 0;
};
