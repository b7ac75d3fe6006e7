#pragma once

#include "core/documents/SaleLine.h"
#include "core/documents/SubTableDocument.h"

#include <QDate>

// The header of a sales order (one TabOutOrder row).
struct OutOrderHeader {
    QString ClientID = QStringLiteral("2");
    QString ClientName;
    QString optType;
    QDate OrderTime;
    QDate RecDate;
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString contract;
    QString pingzhi; // transport mode
    QString GoWhere; // delivery place
    QString Remark;  // payment terms
    bool FinFlag = false;
    Money RecNum;
};

namespace OutOrderText {
inline const QString Duplicate = QStringLiteral("已有相同销售订单号, 请重新输入销售单号。");
inline const QString Delivered = QStringLiteral("此订单已被销售单引用过，不可删除！");
inline const QString SaveQuestion = QStringLiteral("销售订单发生变化，是否保存？");
inline const QString NoRows = QStringLiteral("订单中尚没有数据，不可出货!");
} // namespace OutOrderText

inline constexpr int OutOrderCounter = 5;

enum class OrderFind { ById, ByNo, Prior, Next };

// A sales order's rules and storage: lines are tagSaleSub records written to
// TabOutOrderSub by their states; the delivered quantity is never written here.
class OutOrderDocument : public SubTableDocument<tagSaleSub> {
public:
    explicit OutOrderDocument(TdmPublic& dm);

    OutOrderHeader header;
    bool loadedFinFlag = false;

    void clear(const QDate& today);
    bool load(OrderFind find, const QString& key);
    bool loadById(const QString& key) override { return load(OrderFind::ById, key); }

    Money total() const;
    Money totalQuantity() const;
    Money totalFetched() const;
    // Why the stored order must stay; empty when it may go.
    QString deleteRefusal() const;
    // The credit question is asked through this (client debt above the limit).
    std::function<bool()> creditCheck;

protected:
    RowFields headerFields() const override;
    RowFields insertOnlyFields() const override;
    RowFields lineFields(const tagSaleSub& line) const override;
    bool checkMore() override { return !creditCheck || creditCheck(); }
};

// The contract number a new order proposes: today and a fixed tail.
QString NewContractNumber(const QDate& today);
