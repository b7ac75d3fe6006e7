#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/EarningLine.h"
#include "core/documents/FinanceBillRules.h"

#include <QDate>
#include <QString>
#include <functional>

// The header of an other income or expense bill (a tabEarningOther row).
// Keys are texts; an empty key means nothing chosen.
struct OtherEarningHeader {
    QString ID;
    QString earningNo;
    QDate eDate;
    QString PayModeID;
    QString ManID;
    QString goWhere; // tabBank.ID
    QString ContractNo;
    QString dxOpetType;
    QString pedtName;
    QString remark;
    QString WholeNo;
    QString CltId = QStringLiteral("-1");
};

// What a receipt or a payment hands to the bill before the user saves it.
struct HeadMsg {
    QString ClientID;
    QString SourceNo;
    QString BillNo;
    QString PayMode;
    QString GoWhere;
    QString OpetType;
    QString DeptName;
    QString ManName;
};

namespace OtherEarningText {
inline const QString NoLines = QStringLiteral("单据无明细不需要保存!");
inline const QString NoPayMode = QStringLiteral("收款方式不能为空!");
inline const QString NoAccount = QStringLiteral("收款去向不能为空!");
inline const QString NoMan = QStringLiteral("经手人不能为空!");
inline const QString DeleteFailed = QStringLiteral("删除失败！");
inline const QString SaveQuestion = QStringLiteral("其他收支单发生变化，是否保存？");
inline const QString NoType = QStringLiteral("请选择收支类别!");
inline const QString ZeroAmount = QStringLiteral("金额不能为零!");
} // namespace OtherEarningText

inline constexpr int OtherEarningCounter = 16;
inline const QString OtherEarningPrefix = QStringLiteral("QT-");

enum class OtherEarningFind { ByNo, Prior, Next };

// An other income (kind 1) or expense (kind 0) bill without widgets: its
// checks, its one-transaction save with the journal row, load, paging and delete.
class OtherEarningDocument : public FinanceBillRules {
public:
    OtherEarningDocument(TdmPublic& dm, int kind);

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }

    OtherEarningHeader header;
    DocumentLineList<EarnSub> lines;

    enum class Field { None, Lines, Number, PayMode, Account, Man };

    QString proposeNumber(const QDate& date) const;
    // A fresh bill dated `today`: proposed number, no lines.
    void clear(const QDate& today);
    // The total: the lines not deleted whose amount is not below zero.
    Money total() const;
    // The text of the bill's journal row (also the delete question).
    QString journalRemark() const;

    // Loads a bill of the kind (by number any bill); false, nothing changed, when none matched.
    bool load(OtherEarningFind find, const QString& key);
    bool loadByNo(const QString& number) override { return load(OtherEarningFind::ByNo, number); }
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("tabEarningOther"), QStringLiteral("ID"),
                isNew ? QString() : header.ID,
                QStringLiteral("SELECT * FROM tabEarningOtherSub WHERE EarningID = ? ORDER BY ID")};
    }
    // The paging position that shows the newest bill of the kind first: one past its largest ID.
    QString firstPosition() const;

    DocumentAction deleteAction(std::function<void()> afterDelete);

protected:
    bool checkSave() override;
    bool prepareSave() override;
    bool writeSave(DocumentController& controller) override;
    void reloadSaved() override { loadByNo(header.earningNo); }

private:
    bool writeLines();
    bool linkClaims(const QString& earningNo, QList<EarnSub>& stored) const;
    // Marks a new line's claim with the bill's number, clears a deleted one's.
    bool markClaim(const EarnSub& line);

    int m_kind;
};
