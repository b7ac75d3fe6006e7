#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/OrderDocument.h"

// The header of a purchase order (one TabInOrder row): the party is the
// supplier, the due date the delivery date.
struct InOrderHeader : OrderHeader {};

namespace InOrderText {
inline const QString Duplicate = QStringLiteral("已有相同进货订单号, 请重新输入进货单号。");
inline const QString Received = QStringLiteral("此订单已被进货单引用过，不可删除！");
inline const QString SaveQuestion = QStringLiteral("进货订单发生变化，是否保存？");
} // namespace InOrderText

inline constexpr int InOrderCounter = 1;

// A purchase order's rules and storage: tagComeInSub lines written to
// TabInOrderSub by their states.
class InOrderDocument : public OrderDocument<tagComeInSub, InOrderHeader> {
public:
    explicit InOrderDocument(TdmPublic& dm);

    Money total() const { return ComeInLinesAmount(lines); }
    double totalQuantity() const { return ComeInLinesQuantity(lines); }
    double totalReceived() const {
        return lines.sum<double>([](const tagComeInSub& l) { return l.FetchNum.toDouble(); });
    }

protected:
    RowFields lineFields(const tagComeInSub& line) const override;
    tagComeInSub readLine(const DataQuery& query) const override;
};
