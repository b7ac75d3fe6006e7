#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/SubTableDocument.h"

// The header of a quotation (one tabQuote row): quoted on `date`, goods
// given on `dueDate`.
struct QuoteHeader : SubTableHeader {
    int PayMode = 0; // item index of the payment modes
};

namespace QuoteText {
inline const QString Duplicate = QStringLiteral("已有相同报价单号, 请重新输入进货单号。");
inline const QString SaveQuestion = QStringLiteral("报价单发生变化，是否保存？");
} // namespace QuoteText

// Shared with the cost re-pricing document: both number from this row.
inline constexpr int QuoteCounter = 29;

// A quotation's rules and storage: lines are tagComeInSub records with a
// remark each, written to tabQuoteSub by their states. Nothing else reads it.
class QuoteDocument : public SubTableDocument<tagComeInSub, QuoteHeader> {
public:
    explicit QuoteDocument(TdmPublic& dm);

    Money total() const { return ComeInLinesAmount(lines); }
    double totalQuantity() const { return ComeInLinesQuantity(lines); }

protected:
    RowFields ownHeaderFields() const override;
    void readOwnHeader(const DataQuery& query, int column) override;
    RowFields lineFields(const tagComeInSub& line) const override;
    tagComeInSub readLine(const DataQuery& query) const override;
};
