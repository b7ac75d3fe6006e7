#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/SubTableDocument.h"

#include <QDate>

// The header of a purchase order (one TabInOrder row).
struct InOrderHeader {
    QString ClientID = QStringLiteral("1"); // the supplier
    QString ClientName;
    QDate OrderTime;
    QDate RecDate; // delivery date
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString OptType;
    QString Remark;
    QString GoWhere;
    bool FinFlag = false;
    Money RecNum;
};

namespace InOrderText {
inline const QString Duplicate = QStringLiteral("已有相同进货订单号, 请重新输入进货单号。");
inline const QString Received = QStringLiteral("此订单已被进货单引用过，不可删除！");
inline const QString SaveQuestion = QStringLiteral("进货订单发生变化，是否保存？");
} // namespace InOrderText

inline constexpr int InOrderCounter = 1;

enum class InOrderFind { ById, ByNo, Prior, Next };

// A purchase order's rules and storage: tagComeInSub lines written to
// TabInOrderSub by their states; the received quantity belongs to the
// receipts and is never written here.
class InOrderDocument : public SubTableDocument<tagComeInSub> {
public:
    explicit InOrderDocument(TdmPublic& dm);

    InOrderHeader header;
    bool loadedFinFlag = false;

    void clear(const QDate& today);
    bool load(InOrderFind find, const QString& key);
    bool loadById(const QString& key) override { return load(InOrderFind::ById, key); }

    Money total() const;
    double totalQuantity() const;
    double totalReceived() const;
    QString deleteRefusal() const;

protected:
    RowFields headerFields() const override;
    RowFields insertOnlyFields() const override;
    RowFields lineFields(const tagComeInSub& line) const override;
};
