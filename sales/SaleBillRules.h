#pragma once

#include "sales/SalesDocument.h"

#include <QDate>
#include <QString>
#include <optional>

class DocumentController;
class TdmPublic;

// The header of a sales bill (one tabSales row with SaleFlag 0).
struct SaleBillHeader {
    QString SaleID;
    QString SaleNO;
    QDate SaleTime;
    QString ClientID = QStringLiteral("2");
    QString ClientName;
    int PayModeID = 0;
    Money RecNum;
    QString PlaceID; // empty: no warehouse chosen
    QString PlaceName;
    QString Remark; // vehicle number
    QDate RecDate;
    bool FinFlag = false;
    QString ManID = QStringLiteral("-1");
    QString ManName;
    QString GoWhere;
    QString WholeNo;
    QString optType;
    bool Audited = false;
    QDate Givedate;
    QString BillNo = QStringLiteral("-1"); // drawn order ID
};

// Which stored bill a load asks for.
using SaleBillFind = BillFind;

// The texts of the sales bill's answers.
namespace SaleBillText {
inline const QString NoLines = QStringLiteral("单据无明细不需要保存!");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同销售单号, 请重新输入销售单号。");
inline const QString NoPlace = QStringLiteral("请选择出货仓库!");
inline const QString Saved = QStringLiteral("数据保存完毕!");
inline const QString Returned = QStringLiteral("此销售单已被销售退货单引用过，不可删除！");
// A line sales returns take goods back from may not drop below what they take.
inline const QString BelowReturned =
    QStringLiteral("此销售单的商品已被销售退货单退回，数量不能少于退货数量！");
inline const QString Paid = QStringLiteral("此销售单已付过款，不可删除！");
inline const QString NotSaved = QStringLiteral("此销售开单未保存！");
inline const QString AlreadyAudited = QStringLiteral("此销售开单已审核！");
inline const QString Audited = QStringLiteral("审核完毕！");
inline const QString NotAudited = QStringLiteral("此销售开单未审核！");
inline const QString Withdrawn = QStringLiteral("销审完毕！");
inline const QString SaveQuestion = QStringLiteral("销售单发生变化，是否保存？");
// A line's batch whose goods receipt was reversed since the line chose it.
inline const QString BatchReversed = QStringLiteral("单据 %1 已红字反冲，不能出货！");
inline const QString CreditQuestion =
    QStringLiteral("欠款已经超过其信誉额度，\n是否继续销售给该客户?");
} // namespace SaleBillText

// What the sales bill and the cash sale share of their tabSales row: the
// names its SELECT joins in (staff m, client c, warehouse p beside the row
// s) and the audit answers; both delete through DeleteSaleDocument.
namespace SaleRows {
inline const QString Joins = QStringLiteral(
    "FROM tabSales s LEFT JOIN tabMan m ON m.ManID = s.ManID "
    "LEFT JOIN tabClient c ON c.ID = s.ClientID LEFT JOIN tabPlace p ON p.ID = s.PlaceID");
inline const AuditTexts Audit{SaleBillText::NotSaved, SaleBillText::AlreadyAudited,
                              SaleBillText::NotAudited, SaleBillText::Audited,
                              SaleBillText::Withdrawn};
// The checks after the header's own: the client's credit question, then the
// warehouse's stock for the lines.
bool CreditAndStock(TdmPublic& dm, const QString& clientId, const StoreDuctRecordList& lines,
                    const QString& placeId, const QString& placeName);
// After a save's write was refused and rolled back: why, when a batch the
// new or changed lines draw on was reversed (BatchReversed, naming its
// document) or ran short (the stock check's list) since the check before the
// save; false, nothing said, when neither is the reason.
bool ExplainBatchRefusal(TdmPublic& dm, const StoreDuctRecordList& lines, const QString& placeId,
                         const QString& placeName);
// Whether the sale of that number is a cash sale; false when it cannot be read.
bool IsCashSale(TdmPublic& dm, const QString& saleNo, bool* cash);
// Inside a save, once its lines are written: whether every changed or
// deleted line that live sales returns (waiting or audited) take goods back
// from still sells at least what they take. False when it cannot be read.
bool ReturnsStillCovered(TdmPublic& dm, const StoreDuctRecordList& lines, bool* covered);
} // namespace SaleRows

// The printed sales bill (and cash sale): this template of the data folder's
// "DB/" filled with the bill's variables and one record per visible line.
inline const QString SaleBillTemplate = QStringLiteral("销售出库单.frf");

// The counter row and prefix of sales bill numbers.
inline constexpr int SaleBillCounter = 6;
inline const QString SaleBillPrefix = QStringLiteral("XS-");

// A sales bill's rules and storage, without widgets: what a save checks and
// writes, what a delete refuses, what audit books. The window copies its
// controls into `header` and its lines live in `lines`; tests drive it alone.
class SaleBillDocument : public SalesDocument {
public:
    explicit SaleBillDocument(TdmPublic& dm);

    SaleBillHeader header;
    // The settled flag as loaded: an update writes FinFlag only when the user changed it.
    bool loadedFinFlag = false;
    // The number of the order drawn last into this bill, which lines typed in
    // afterwards name. Only drawing sets it: a new bill and every load clear
    // it, so no line of another bill books into that order.
    QString drawnOrderNo;
    Money creditLimit;

    // Which check refused the save, so the window can move the focus there.
    enum class Field { None, Number, Place };
    Field refusedField = Field::None;

    // A fresh bill: today's dates, the proposed number, no lines.
    void clear(const QDate& today) override;
    QString proposeNumber() const;

    // Loads a stored bill and its lines; false (nothing changed) when none matched.
    bool load(BillFind find, const QString& key) override;
    QString largestId() const override;
    QString storedId() const override { return header.SaleID; }
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("tabSales"), QStringLiteral("SaleID"),
                isNew ? QString() : header.SaleID,
                StoreDuctLines(QStringLiteral("tabSales"), QStringLiteral("SaleID"))};
    }
    QString number() const override { return header.SaleNO; }
    bool audited() const override { return header.Audited; }
    void setAudited(bool audited) override { header.Audited = audited; }

    // The client's debt: its open, unreversed bills less what it paid against them.
    Money clientDebt(const QString& clientId) const;
    // Refreshes `creditLimit` from the client's row (0 when unknown).
    void readCreditLimit();

    // The steps the controller runs; `reload` is what the window does after a
    // save (it reloads the bill by ID and shows it).
    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);
    DocumentAction deleteAction(std::function<void()> afterDelete) override;
    DocumentAction auditAction(bool audit, std::function<void()> after) override;

    // Books the stored lines' quantities into the sales order lines they came
    // from (sign +1 at audit, -1 at its withdrawal) and settles those orders.
    bool PostOrderFetch(const StoreDuctRecordList& stored, int sign);
    bool UpdateOrderFinFlags(const StoreDuctRecordList& stored);

private:
    bool checkSave();
    bool prepareSave();
    bool writeSave(DocumentController& controller);
    bool writeHeader(DocumentController& controller);
    // A stored bill's settled flag from what receipts gave it.
    bool resettle(DocumentController& controller);
    StoreDuctRecordList completedLines() const;
    // After a new bill's save: the document is the bill as just written.
    void takeSaved();

    TdmPublic& m_dm;
    QString m_drawnWholeNo;             // serial of a new bill, drawn before its transaction
    StoreDuctRecordList m_writtenLines; // a new bill's lines as its save wrote them
    // The number a fresh bill proposed, and the date it was composed with.
    QString m_proposedNumber;
    QDate m_proposedNumberDate;
};
