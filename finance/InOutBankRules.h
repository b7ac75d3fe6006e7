#pragma once

#include "core/documents/FinanceBillRules.h"
#include "core/platform/Money.h"

#include <QDate>
#include <QString>

// A transfer between two cash or bank accounts (a tabInOutBank row).
struct InOutBankHeader {
    QString InOutNo;
    QDate InOutDate;
    Money InOutSum;
    QString OutBankID; // empty: none chosen
    QString InBankID;
    QString BillNo;
    QString Remark;
    QString ManID; // the handler's name as chosen
    QString WholeNo;
};

namespace InOutBankText {
inline const QString NoOutBank = QStringLiteral("转出账户不能为空!");
inline const QString NoInBank = QStringLiteral("转入账户不能为空!");
inline const QString Negative = QStringLiteral("金额不能为负数!");
inline const QString Short = QStringLiteral("该转出帐户余额不足，请修改金额或选择其他帐户");
inline const QString Question = QStringLiteral("保存后将不能修改，你确认无误吗？");
inline const QString SaveQuestion = QStringLiteral("存取款单发生变化，是否保存？");
} // namespace InOutBankText

inline constexpr int InOutBankCounter = 15;
inline const QString InOutBankPrefix = QStringLiteral("CQ-");

// The transfer bill without widgets: checks, the one-transaction save of its
// row and its two journal rows, load and paging by serial.
class InOutBankDocument : public FinanceBillRules {
public:
    explicit InOutBankDocument(TdmPublic& dm);

    InOutBankHeader header;

    enum class Field { None, Number, OutBank, InBank, Amount };

    QString proposeNumber(const QDate& date) const;
    void clear(const QDate& today);
    bool loadByNo(const QString& number) override;
    // A save writes the row again under a new ID: the serial names the bill.
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("tabInOutBank"), QStringLiteral("WholeNo"),
                isNew ? QString() : header.WholeNo};
    }
    bool loadBySerial(const QString& wholeNo) override;

protected:
    bool checkSave() override;
    bool prepareSave() override;
    bool writeSave(DocumentController& controller) override;
    void reloadSaved() override { loadByNo(header.InOutNo); }

private:
    bool load(const QString& condition, const QVariant& key);
};
