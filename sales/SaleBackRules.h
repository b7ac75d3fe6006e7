#pragma once

#include "core/documents/SaleLine.h"
#include "sales/SalesDocument.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DocumentController;
class TdmPublic;

// The header of a sales return (one tabSaleBack row).
struct SaleBackHeader {
    QString SaleBackID;
    QString SaleBackNo;
    QDate SaleBackTime;
    QString ClientID = QStringLiteral("2");
    QString ClientName;
    int PayModeID = 0;
    Money RecNum;
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString Remark;
    QString ContractNo;
    QString PlaceID; // empty: no warehouse chosen
    QString PlaceName;
    QString BankID; // empty: no refund account chosen
    QString BankName;
    QString WholeNo;
    QString optType;
    // "退款冲应收": the refund is set off against the client's open sales.
    bool ToReceivable = false;
    // "退款转入结余款": the refund goes to the client's balance.
    bool ToBalance = false;
    // The refund-offset receipt this return made; "-1" for none.
    QString Terminal = QStringLiteral("-1");
    // Reversed in red ink (a TabStrike row names it): kept through a save.
    bool Reversed = false;
    bool Audited = false;
};

using SaleBackFind = BillFind;

namespace SaleBackText {
inline const QString NoLines = QStringLiteral("单据无明细不需要保存!");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同销售退货单号, 请重新输入销售退货单号。");
inline const QString NoPlace = QStringLiteral("请选择退货仓库!");
inline const QString NoPlaceForLine = QStringLiteral("请选择出货仓库!");
inline const QString AccountLabel = QStringLiteral("退款帐户:");
inline const QString Empty = QStringLiteral("不能为空!");
inline const QString Saved = QStringLiteral("数据保存完毕!");
inline const QString Failed = QStringLiteral("数据保存失败!");
inline const QString CheckTitle = QStringLiteral("       销售退货单正确性检验：");
inline const QString CheckPassed = QStringLiteral("退货数量没有超过相对应的销售开单的记录.");
inline const QString Short = QStringLiteral("余款不够支付此退款单");
inline const QString AboveReturnable = QStringLiteral("退货数量超过销售单可退的数量");
inline const QString CheckStoppedSave = QStringLiteral("，退货单没有保存！");
inline const QString NoOpenSales = QStringLiteral("没有未结的销售单，不能冲应收！");
inline const QString Offset = QStringLiteral("此销售退货单已冲应收，不可删除！");
inline const QString NotSaved = QStringLiteral("此销售退货单未保存！");
inline const QString AlreadyAudited = QStringLiteral("此销售退货单已审核！");
// Goods this return gave back have gone out again (an assembly drew them).
inline const QString GoodsUsed = QStringLiteral("退回的商品已出库，不可删除！");
inline const QString GoodsUsedLowered = QStringLiteral("退回的商品已出库，退货数量不能减少！");
inline const QString Audited = QStringLiteral("审核完毕！");
inline const QString NotAudited = QStringLiteral("此销售退货单未审核！");
inline const QString Withdrawn = QStringLiteral("销审完毕！");
inline const QString SaveQuestion = QStringLiteral("销售退货单发生变化，是否保存？");
inline const QString NoSaleToShow = QStringLiteral("没要定位的销售单.");
inline const QString StrikeType = QStringLiteral("销售退货红字反冲");
} // namespace SaleBackText

// The printed sales return: this template of the data folder's "DB/" filled
// with the return's variables and one record per visible line.
inline const QString SaleBackTemplate = QStringLiteral("销售退货单.frf");

// The counter row and prefix of sales return numbers.
inline constexpr int SaleBackCounter = 8;
inline const QString SaleBackPrefix = QStringLiteral("XT-");

// One line of the return check, listed in the prompt in its colour.
struct SaleBackCheckLine {
    QString text;
    bool red = true; // red: a quantity; blue: the account
};

// A sales return's rules and storage, without widgets: what a save checks
// and writes (stock lines in, the refund out of an account, into the
// client's balance, or set off against receivables), the returnable
// quantities, delete, audit. The window copies its controls into `header`.
class SaleBackDocument : public SalesDocument {
public:
    explicit SaleBackDocument(TdmPublic& dm);

    SaleBackHeader header;

    enum class Field { None, Number, Place, Account };
    Field refusedField = Field::None;

    void clear(const QDate& today) override;
    QString proposeNumber() const;
    QString largestId() const override;
    bool load(BillFind find, const QString& key) override;
    QString storedId() const override { return header.SaleBackID; }
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("tabSaleBack"), QStringLiteral("SaleBackID"),
                isNew ? QString() : header.SaleBackID,
                StoreDuctLines(QStringLiteral("tabSaleBack"), QStringLiteral("SaleBackID"))};
    }
    QString number() const override { return header.SaleBackNo; }
    bool audited() const override { return header.Audited; }
    void setAudited(bool audited) override { header.Audited = audited; }

    Money total() const override;
    // The refund the client gets: the lines' total to the cent, as shown.
    Money refund() const { return total().rounded(2); }
    double totalQuantity() const override;

    // What the stock line can still take back: |sold| - returned by audited
    // returns; 0 when the line is missing or cannot be read.
    double ReturnableQuantity(const QString& stockLineId) const;
    // The client has a sale not yet settled to set a refund off against.
    bool HasOpenSales(const QString& clientId) const;
    // The account's name, for the check's message.
    QString accountName(const QString& accountId) const;

    // The check of the return's quantities and, for a cash refund, of the
    // account: the lines to list (empty when it passes). A missing account
    // answers through `refusal` instead (said at once, nothing listed).
    QList<SaleBackCheckLine> checkLines(QString* refusal) const;
    // The refusals a save stops at before anything else (lines, number,
    // duplicate, warehouse); empty when none.
    QString headerRefusal();

    // A line of the editor as a return line (incoming, unsigned amounts kept).
    static StoreDuctRecord returnLine(const tagSaleSub& line);
    // Replaces the lines by the sale's sold lines, taken back whole; stored
    // lines stay in the list marked deleted so the save removes them. False
    // when a line already carries the sale number or nothing could be read.
    bool drawSale(const QString& saleId, const QString& saleNo);

    DocumentAction saveAction(DocumentController& controller, std::function<bool()> verify,
                              std::function<void()> reload);
    // Set while a save writes a refund-offset receipt with the return: runs
    // inside the return's transaction, so neither is stored without the other.
    // A refusal it answers (a bill it sets off against was paid, reversed or
    // deleted meanwhile) is what the failed save says.
    std::function<bool(QString* refusal)> offsetWrite;
    DocumentAction deleteAction(std::function<void()> afterDelete) override;
    DocumentAction auditAction(bool audit, std::function<void()> after) override;
    // The refusal of deleting the stored return; empty when it may go.
    QString deleteRefusal() const;

private:
    bool prepareSave();
    bool writeSave(DocumentController& controller);
    bool writeHeader(DocumentController& controller);
    bool writeMoney();
    // What the audit of the stored lines (their BackNum already raised) says
    // of the lines that took back more than was left; empty when none did.
    QString overReturned(const StoreDuctRecordList& stored) const;
    // Inside the save's transaction, the sold lines held: what the lines
    // take back beyond what their sold lines have left besides the other
    // waiting returns, in the check's words; empty when none do.
    QString lockedAboveReturnable(const StoreDuctRecordList& completed);
    // A cash refund: whether the refund account lacks what this save takes
    // from it beyond the return's stored refund; nullopt when unreadable.
    std::optional<bool> refundAccountShort() const;
    // Inside the save's transaction, the refund account held: the refusal of
    // a cash refund the account cannot pay; empty when it can.
    QString lockedRefundShort();
    // Refused when goods the stored return brought in have gone out again.
    QString goodsUsedRefusal() const;
    StoreDuctRecordList completedLines() const;

    TdmPublic& m_dm;
    QString m_drawnWholeNo;
    QString m_writeRefusal; // why the last write refused, said after its rollback
    QString m_loadedClientId;
};
