#pragma once

#include "stock/StockBillRules.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class DocumentController;
struct DocumentAction;
class TdmPublic;

namespace ComeInBackText {
inline const QString NoLines = QStringLiteral("单据无明细不需要保存!");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同进货退货单号, 请重新输入进货退货单号。");
inline const QString AccountLabel = QStringLiteral("退款帐户:");
inline const QString Empty = QStringLiteral("不能为空!");
inline const QString NoPlaceToSave = QStringLiteral("请选择退出仓库!");
inline const QString NoPlace = QStringLiteral("请选择退货仓库!");
inline const QString Saved = QStringLiteral("数据保存完毕!");
inline const QString Failed = QStringLiteral("数据保存失败!");
inline const QString CheckPassed = QStringLiteral("退货数量没有超过相对应的进货开单的记录.");
inline const QString NotSaved = QStringLiteral("此采购退货单未保存！");
inline const QString AlreadyAudited = QStringLiteral("此采购退货单已审核！");
inline const QString Audited = QStringLiteral("审核完毕！");
inline const QString NotAudited = QStringLiteral("此采购退货单未审核！");
inline const QString Withdrawn = QStringLiteral("销审完毕！");
inline const QString SaveQuestion = QStringLiteral("进货退货单发生变化，是否保存？");
} // namespace ComeInBackText

// The counter row and prefix of purchase return numbers.
inline constexpr int ComeInBackCounter = 4;
inline const QString ComeInBackPrefix = QStringLiteral("JT-");

// The purchase return as a member of the purchase and stock documents: kind
// 2, "JT-" numbers on counter row 4, lines out.
const StockBillKind& ComeInBackKind();

// A purchase return's rules and storage, without widgets: its outgoing
// lines, the warehouse stock check, the refund (into an account, or kept
// with the supplier as balance), delete, audit of the batch quantities. Its
// header lives in tabComeInBack; the shared header carries it as: ComeInID
// the return's ID, ComeInNo its number, InDate its date, SupplyID the
// supplier, PayModeID the way of the refund, PayNum the lines' amounts as
// stored (negative), Contract the ticket number, FinFlag "退款转入结余款".
class ComeInBackDocument : public StockBillDocument {
public:
    explicit ComeInBackDocument(TdmPublic& dm);

    // The refund account; empty when none is chosen.
    QString BankID;
    QString PlaceName;
    // Runs first in every action, so what the controls hold is what is checked.
    std::function<void()> readControls;
    // Runs after a document was cleared or loaded, for what the window shows beside the header.
    std::function<void()> shown;

    enum class Refused { None, Number, Account, Place };
    Refused refused = Refused::None;

    void clear(const QDate& today) override;
    QString largestId() const override;
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("tabComeInBack"), QStringLiteral("ComeInBackID"),
                isNew ? QString() : header.ComeInID,
                StoreDuctLines(QStringLiteral("tabComeInBack"), QStringLiteral("ComeInBackID"))};
    }
    bool load(StockBillFind find, const QString& key) override;
    bool numberExists(const QString& number) const override;
    // The refund as stored: the sum of the lines' amounts (negative).
    Money storedAmount() const;

    // A line without a batch is placed on the oldest open batch of its
    // product in the warehouse; lines are stored without a discount.
    bool addLine(const tagComeInSub& line) override;
    bool changeLine(int row, const tagComeInSub& line) override;

    // The lines the warehouse cannot serve, as the check lists them (empty
    // when it passes). Stock this return already took out counts as there.
    QStringList stockShortages() const;
    // A line without a batch takes the oldest of the warehouse that can serve it.
    void takeOpenBatch(StoreDuctRecord& r) const;
    // The check the save runs and the check command shows: false after
    // saying why (no warehouse) or listing the short lines.
    bool CheckStock();
    // The refusals a save stops at before its stock check; empty when none.
    QString headerRefusal();

    // Replaces the lines by the receipt's lines as outgoing ones (stored
    // lines stay, marked deleted) and answers the receipt's warehouse; empty
    // when a line carries the number already or nothing could be read.
    QString drawReceipt(const QString& receiptId, const QString& receiptNo);

    DocumentAction saveAction(DocumentController& controller,
                              std::function<void()> reload) override;
    DocumentAction deleteAction(std::function<void()> afterDelete) override;
    DocumentAction auditAction(bool audit, std::function<void()> after) override;
    QString deleteRefusal() const override;

private:
    // The warehouse's stock of the lines' products; false when it cannot be read.
    bool readStock(QHash<QString, double>& stock) const;
    bool prepareSave();
    bool writeHeader(DocumentController& controller);
    // `refusal` says why a refund to the prepayment may not be lowered.
    bool writeMoney(QString* refusal);
    StoreDuctRecordList completedLines() const;
    // Inside the save's transaction: the batches the lines take from held,
    // the refusal when one of them was reversed since; empty when none was.
    QString lockedSourceRefusal(const StoreDuctRecordList& completed);

    TdmPublic& m_dm;
    QString m_drawnWholeNo;
    QString m_writeRefusal; // why the last write refused, said after its rollback
};
