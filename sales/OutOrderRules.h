#pragma once

#include "core/documents/OrderDocument.h"
#include "core/documents/SaleLine.h"

#include <QDate>

// The header of a sales order (one TabOutOrder row); the remark holds the
// payment terms.
struct OutOrderHeader : OrderHeader {
    QString contract;
    QString pingzhi; // transport mode
};

namespace OutOrderText {
inline const QString Duplicate = QStringLiteral("已有相同销售订单号, 请重新输入销售单号。");
inline const QString Delivered = QStringLiteral("此订单已被销售单引用过，不可删除！");
inline const QString SaveQuestion = QStringLiteral("销售订单发生变化，是否保存？");
inline const QString NoRows = QStringLiteral("订单中尚没有数据，不可出货!");
} // namespace OutOrderText

inline constexpr int OutOrderCounter = 5;

// A sales order's rules and storage: lines are tagSaleSub records written to
// TabOutOrderSub by their states.
class OutOrderDocument : public OrderDocument<tagSaleSub, OutOrderHeader> {
public:
    explicit OutOrderDocument(TdmPublic& dm);

    Money total() const {
        return lines.sum<Money>([](const tagSaleSub& l) { return l.TotMoney; });
    }
    Money totalQuantity() const {
        return lines.sum<Money>([](const tagSaleSub& l) { return l.Quantity; });
    }
    Money totalFetched() const {
        return lines.sum<Money>([](const tagSaleSub& l) { return l.FetchNum; });
    }
    // The credit question is asked through this (client debt above the limit).
    std::function<bool()> creditCheck;

protected:
    RowFields orderFields() const override;
    void readOrderHeader(const DataQuery& query, int column) override;
    void clearOrder(const QDate& today) override;
    RowFields lineFields(const tagSaleSub& line) const override;
    tagSaleSub readLine(const DataQuery& query) const override;
    bool checkMore() override { return !creditCheck || creditCheck(); }
};

// The contract number a new order proposes: today and a fixed tail.
QString NewContractNumber(const QDate& today);
