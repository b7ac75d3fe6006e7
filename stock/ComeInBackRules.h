#pragma once

#include "core/documents/ComeInLine.h"
#include "core/documents/DocumentLineList.h"
#include "core/ledger/MyDataStruct.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class DocumentController;
struct DocumentAction;
class TdmPublic;

// The header of a purchase return (one tabComeInBack row).
struct ComeInBackHeader {
    QString ComeInBackID;
    QString ComeInBackNo;
    QDate ComeInBackTime;
    QString ClientID = QStringLiteral("1"); // the supplier
    int RecModeID = 0;
    Money RecNum; // the lines' amounts as stored: negative
    QString ManID = QStringLiteral("-1");
    QString Remark;
    QString ContractNo;
    QString PlaceID; // empty: no warehouse chosen
    QString PlaceName;
    QString BankID; // empty: no refund account chosen
    QString WholeNo;
    QString optType;
    // "退款转入结余款": the refund stays with the supplier as balance.
    bool ToBalance = false;
    bool Audited = false;
};

enum class ComeInBackFind { ById, ByNo, Prior, Next };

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

// A purchase return's rules and storage, without widgets: its outgoing
// lines, the warehouse stock check, the refund (into an account, or kept
// with the supplier as balance), delete, audit of the batch quantities.
class ComeInBackDocument {
public:
    explicit ComeInBackDocument(TdmPublic& dm);

    ComeInBackHeader header;
    DocumentLineList<StoreDuctRecord> lines;
    bool isNew = true;

    enum class Field { None, Number, Account, Place };
    Field refusedField = Field::None;

    void clear(const QDate& today);
    QString proposeNumber() const;
    QString largestId() const;
    bool load(ComeInBackFind find, const QString& key);

    // The refund as stored: the sum of the lines' amounts (negative).
    Money total() const;
    double totalQuantity() const;

    // The line interface (rows are visible rows). A line without a batch is
    // placed on the oldest open batch of its product in the warehouse.
    bool addLine(const tagComeInSub& line);
    bool changeLine(int row, const tagComeInSub& line);
    void deleteLine(int row);
    int findProduct(const QString& productId) const;
    tagComeInSub lineOfRow(int row) const;

    // The lines the warehouse cannot serve, as the check lists them (empty
    // when it passes). Stock this return already took out counts as there.
    QStringList stockShortages() const;
    // The refusals a save stops at before its stock check; empty when none.
    QString headerRefusal();

    // Replaces the lines by the receipt's lines as outgoing ones (stored
    // lines stay, marked deleted) and answers the receipt's warehouse; empty
    // when a line carries the number already or nothing could be read.
    QString drawReceipt(const QString& receiptId, const QString& receiptNo);

    DocumentAction saveAction(DocumentController& controller, std::function<bool()> checkStock,
                              std::function<void()> reload);
    DocumentAction deleteAction(std::function<void()> afterDelete);
    DocumentAction auditAction(bool audit, std::function<void()> after);

private:
    bool prepareSave();
    bool writeHeader(DocumentController& controller);
    bool writeMoney();
    bool removeBalanceRows(const QString& wholeNo);
    StoreDuctRecordList completedLines() const;

    TdmPublic& m_dm;
    QString m_drawnWholeNo;
};
