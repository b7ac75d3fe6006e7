#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

// A transport record handed to the transport record editor. The fields a
// caller leaves alone stay empty or 0.
struct TranBillRec {
    QString ID;
    qint32 FinFlag = 0;
    QString TranNo;
    QString TranUnitID;
    QString StoreID;
    QDateTime RecDate;
    QDateTime ToDate;
    qint32 TranType = 0;
    QString AcceptMan;
    QString GoWhere;
    QString TranMan;
    QString Tel;
    QString GoodNum;
    QString PayMoney;
    // PayMoney is the stored fee, shown to its last place and left as it
    // was: saved as it stands, though a typed fee is whole cents.
    bool PayMoneyAsStored = false;
    qint32 PayType = 0;
    QString GoodDesc;
    QString Remark;
};

// The part of the transport record editor ("编辑运输记录") a document uses: a
// record cannot travel through an invokable call, so the editor offers this
// beside being a dialog.
class TransBillEditor {
public:
    virtual ~TransBillEditor() = default;
    virtual void SetRecord(bool isNew, const TranBillRec& record) = 0;
    // The goods-count box, written again after SetRecord.
    virtual void SetGoodsCount(const QString& count) = 0;
};

// The documents' links to the settlement windows: each checks its right first
// ("您没有被授权使用该功能！" otherwise) and says "此功能暂未提供" while nobody has
// registered the window it needs.
namespace SettlementLinks {

// Opens the transport list and then the transport record editor, modally,
// filled from `record` with `goodsCount` (right 308).
void OpenTransportEditor(const TranBillRec& record, const QString& goodsCount);
// A new receipt for the client (right 407).
void NewReceiptForClient(const QString& clientId);
// A new payment for the supplier (right 403).
void NewPaymentForSupplier(const QString& supplierId);
// Whether the user holds the right; says "您没有被授权使用该功能！" when not.
bool CheckRight(int right);

} // namespace SettlementLinks
