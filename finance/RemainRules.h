#pragma once

#include "core/documents/FinanceBillRules.h"
#include "core/platform/Money.h"

#include <QDate>
#include <QString>

// An advance receipt or prepayment (a tabUsrRemain row).
struct RemainHeader {
    QString RemainNo;
    QDate RemTime;
    QString ClientID; // empty: no party chosen
    QString PayModeID;
    Money RecNum;
    QString ManID;
    QString BillNo;
    QString Remark;
    QString WholeNo;
};

namespace RemainText {
inline const QString NoParty = QStringLiteral("客户名称不能为空!");
inline const QString NoPartyType = QStringLiteral("商户类型不能为空!");
inline const QString NoPayMode = QStringLiteral("付款方式不能为空!");
inline const QString NoMan = QStringLiteral("业务员不能为空!");
inline const QString NoAmount = QStringLiteral("请输入金额!");
inline const QString SaveQuestion = QStringLiteral("存取款单发生变化，是否保存？");
} // namespace RemainText

inline constexpr int RemainCounter = 15;
inline const QString RemainPrefix = QStringLiteral("JYK-");

// The two kinds of advance bills.
struct RemainKind {
    int iflag;            // 2 advance receipt (customers), 1 prepayment (suppliers)
    int csFlag;           // tabClient.CSFlag of the parties
    QString remarkPrefix; // the balance row's remark before the number
    QString question;     // asked before a save
    int defaultParty;     // the party every filtered list keeps
};
RemainKind AdvanceReceiptKind();
RemainKind PrepaymentKind();

// An advance bill without widgets: checks, the one-transaction save of the
// bill and its balance row, load and paging by serial within the kind.
class RemainDocument : public FinanceBillRules {
public:
    RemainDocument(TdmPublic& dm, RemainKind kind);

    const RemainKind& kind() const { return m_kind; }
    RemainHeader header;
    // The party the stored bill was saved with: a re-save refused for taking back a spent
    // balance names the party field when the party changed, else the amount.
    QString loadedParty;
    bool partyTypeChosen = true;

    enum class Field { None, Number, Party, PartyType, PayMode, Man, Amount };

    // A fresh bill: draws the next value of counter row 15 at once for its number (a bill never
    // saved has still used it). False when the counter could not be drawn.
    bool clear(const QDate& today);
    QString balanceRemark() const;
    bool loadByNo(const QString& number) override;
    // A save writes the row again under a new ID: the serial names the bill.
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("tabUsrRemain"), QStringLiteral("WholeNo"),
                isNew ? QString() : header.WholeNo};
    }
    // Paging steps within the kind but starts at the newest serial of either kind.
    bool loadBySerial(const QString& wholeNo) override;

protected:
    bool checkSave() override;
    bool prepareSave() override;
    bool writeSave(DocumentController& controller) override;
    void reloadSaved() override { loadByNo(header.RemainNo); }

private:
    bool load(const QString& condition, const QVariant& key);
    bool numberFree() const;

    RemainKind m_kind;
};
