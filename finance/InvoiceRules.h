#pragma once

#include "core/documents/FinanceBillRules.h"
#include "core/platform/Money.h"
#include "finance/InvoiceAllocation.h"

#include <QDate>
#include <QString>

// The texts of the two invoices; where they differ, each mode's own.
struct InvoiceTexts {
    QString caption;
    QString unchanged;
    QString saveQuestion;
    QString noDeleteRight;
    QString deleteQuestion; // followed by the number and " 的记录?"
    int deleteRight;
    static const InvoiceTexts& of(InvoiceAllocation::Mode mode);
};

namespace InvoiceText {
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同的发票，请重新输入发票号.");
inline const QString Saved = QStringLiteral("已完成开发票. ");
inline const QString AboveAmount =
    QStringLiteral("本次开票金额不应该大于开票总金额，请重新分配本次开票金额。");
inline const QString DeleteFailed = QStringLiteral("删除失败！");
} // namespace InvoiceText

// An invoice's header as the window shows it (a tabInvoice or tabComeInvoice
// row; the quantity, type and mailing fields are the sales invoice's).
struct InvoiceHeader {
    QString ID = QStringLiteral("-1");
    QString RecNo;
    QString ClientID;
    QDate RecDate;
    Money Amount; // TotReceiveIt and ReceiveIt
    Money Quantity;
    QString BillNo;
    QString Remark;
    QString WholeNo = QStringLiteral("-1");
    QString InvoiceType;
    QString MailType;
    QDate MailDate;
    QString MailCode;
};

// A sales or purchase invoice without widgets: start, load, the check, the
// save as one transaction (header, document and line rows, invoiced flags,
// log) and the delete as another.
class InvoiceDocument : public FinanceBillRules {
public:
    InvoiceDocument(TdmPublic& dm, InvoiceAllocation::Mode mode);

    InvoiceHeader header;
    InvoiceAllocation alloc;
    // The window's change test, asked by the save.
    std::function<bool()> isChanged;

    enum class Field { None, Number, Amount };

    bool sales() const { return alloc.mode() == InvoiceAllocation::Mode::Sales; }
    const InvoiceTexts& texts() const { return InvoiceTexts::of(alloc.mode()); }
    QString table() const {
        return sales() ? QStringLiteral("tabInvoice") : QStringLiteral("tabComeInvoice");
    }
    int numberCounter() const { return sales() ? 34 : 36; }

    // "FP" (sales) or "CP" + the date as yyyymmdd + the number row plus one.
    QString proposeNumber(const QDate& date) const;
    // A new invoice for the party: its open documents; the number proposed
    // from `numberDate`, the date today.
    bool startNew(const QString& partyId, const QDate& today, const QDate& numberDate);
    // A stored invoice by ID: its documents and header. False when there is none.
    bool load(const QString& invoiceId);
    bool loadByNo(const QString& number) override;

    // "付款单正确性检验": the parts above the amount are refused.
    bool checkAmounts();
    // The delete as one transaction: the documents open again, the rows
    // gone, the log written; false, said, when it failed. `partyText` names
    // the party in the log.
    bool deleteInvoice(const QString& partyText);
    // The same, unsaid. Inside a caller's transaction it joins it.
    bool removeStored(const QString& partyText);

protected:
    bool checkSave() override;
    bool prepareSave() override;
    bool writeSave(DocumentController& controller) override;
    void reloadSaved() override;

private:
    InvoiceHeader m_saving;
    qint64 m_firstKey = 0;
};
