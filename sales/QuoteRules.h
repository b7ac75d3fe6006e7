#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/SubTableDocument.h"

#include <QDate>

// The header of a quotation (one tabQuote row).
struct QuoteHeader {
    QString ClientID = QStringLiteral("2");
    QString ClientName;
    QString optType;
    QDate QuoteDate;
    QDate GiveDate;
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString Remark;
    int PayMode = 0; // item index of the payment modes
};

namespace QuoteText {
inline const QString Duplicate = QStringLiteral("已有相同报价单号, 请重新输入进货单号。");
inline const QString SaveQuestion = QStringLiteral("报价单发生变化，是否保存？");
} // namespace QuoteText

// Shared with the cost re-pricing document: both number from this row.
inline constexpr int QuoteCounter = 29;

enum class QuoteFind { ById, Prior, Next };

// A quotation's rules and storage: lines are tagComeInSub records with a
// remark each, written to tabQuoteSub by their states. Nothing else reads it.
class QuoteDocument : public SubTableDocument<tagComeInSub> {
public:
    explicit QuoteDocument(TdmPublic& dm);

    QuoteHeader header;

    void clear(const QDate& today);
    bool load(QuoteFind find, const QString& key);
    bool loadById(const QString& key) override { return load(QuoteFind::ById, key); }

    Money total() const;
    double totalQuantity() const;

protected:
    RowFields headerFields() const override;
    RowFields lineFields(const tagComeInSub& line) const override;
};
