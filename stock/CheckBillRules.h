#pragma once

#include "core/documents/SerialPagedRules.h"
#include "core/ledger/MyDataStruct.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TdmPublic;

// A stock count as the window holds it (one tabCheck row and its counted
// batches in TabSubCheck). A line is a tagRecPrdt: product texts, the batch
// (batrefID, cBatch, BatDate), cost price in Uprice, book quantity in
// Quantity, counted quantity in Counted (-1: not counted), difference in
// MasterNumber, difference money in Amount, ProFlag in EditState.
struct TCheckPrdt {
    qint64 ID = 0; // tabCheck.ID; 0 for a count never saved
    QString ChkNo;
    QDate ChkDate;
    QString PlaceID;
    QString LoadedPlaceID;
    QString PlaceName;
    QString Remark;
    QString WholeNo;
    QList<tagRecPrdt> Lines;
    double TolStoreNum = 0;
    double MasterNumber = 0;
    double TolWinOrNot = 0;
    Money TolMoney;
    bool Audited = false;
};

namespace CheckBillText {
inline const QString NoLines = QStringLiteral("单据无明细不需要保存!");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同盘点单号, 请重新输入盘点单号。");
inline const QString Saved = QStringLiteral("数据保存完毕!");
inline const QString Failed = QStringLiteral("数据保存失败!");
inline const QString SaveQuestion = QStringLiteral("盘点单发生变化，是否保存？");
inline const QString NotSaved = QStringLiteral("此盘点单未保存！");
inline const QString AlreadyAudited = QStringLiteral("此盘点单已审核！");
inline const QString Audited = QStringLiteral("审核完毕！");
inline const QString NotAudited = QStringLiteral("此盘点单未审核！");
inline const QString Withdrawn = QStringLiteral("销审完毕！");
inline const QString Surplus = QStringLiteral("商品盘盈");
inline const QString Shortage = QStringLiteral("商品盘亏");
} // namespace CheckBillText

inline constexpr int CheckBillCounter = 10;
inline const QString CheckBillPrefix = QStringLiteral("PD-");

// A stock count's rules and storage, without widgets: the lines built from a
// warehouse's open batches, the counted-cell rule, what a save writes (the
// count, its counted batches, one surplus or shortage stock line per batch
// that differs), delete and audit. Stock lines book their batches at the
// audit: the rebuild of the issued quantities counts only audited counts.
class CheckBillDocument {
public:
    explicit CheckBillDocument(TdmPublic& dm);

    TCheckPrdt bill;
    bool isNew = true;
    // The count was narrowed to one product: lines built now get ProFlag 1.
    int proFlag = 0;

    // A new count dated `today` with the proposed number, no warehouse, no lines.
    void clear(const QDate& today);
    // "PD-" + yymmdd + "-" + counter row 10 plus one.
    QString NextNumber(const QDate& date) const;

    // One line per open batch of the warehouse (of one product when given),
    // by product number: book quantity = its free quantity, not counted.
    bool BuildLines(const QString& placeId, const QString& productId = QString());
    // Products with any stock line in the warehouse, (ID, name) by name.
    QList<QPair<QString, QString>> productsOfPlace(const QString& placeId) const;

    // The counted-cell rule: a number not below 0 is the counted quantity (to
    // four decimals), anything else leaves the line not counted.
    static void setCounted(tagRecPrdt& line, const QString& text);
    void setCounted(int row, const QString& text);
    // Totals from the lines: book, counted (counted lines only), difference, money.
    void computeTotals();

    bool loadByNo(const QString& number);
    bool loadBySerial(qint64 serial);
    // By the header's ID: a list row's count, the set's own or one another set sent.
    bool loadById(const QString& id);

    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);
    DocumentAction deleteAction(std::function<void()> afterDelete);
    DocumentAction auditAction(bool audit, std::function<void()> after);

private:
    bool load(const QString& condition, const QVariant& key);
    bool checkSave();
    bool prepareSave();
    bool writeSave(DocumentController& controller);
    bool writeLines();
    StoreDuctRecordList stockLines() const;

    TdmPublic& m_dm;
    SerialBillNumber m_number;
};
