#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/SerialPagedRules.h"
#include "core/ledger/MyDataStruct.h"

#include <QDate>
#include <QString>
#include <functional>

class TdmPublic;

// The header every tabAssemble row of a bill repeats.
struct AssembleBillHeader {
    QString AssembleNo;
    QDate AssembleDate;
    QString PlaceID; // empty: no warehouse chosen
    QString PlaceName;
    QString ProductID; // the assembled product; empty: none chosen
    QString ProductName;
    QString CUnit;
    Money CostPrice;
    double Quantity = 0;
    QString Remark;
    bool Assemble = true; // ZZFlag: assembly, or dismantling when false
    QString WholeNo;
};

namespace AssembleBillText {
inline const QString NoLines = QStringLiteral("单据无明细不需要保存!");
inline const QString NoNumber = QStringLiteral("编号不能为空!");
inline const QString Duplicate = QStringLiteral("已有相同单据号, 请重新输入单据号。");
inline const QString NoPlace = QStringLiteral("仓库不能为空!");
inline const QString NoProduct = QStringLiteral("商品不能为空!");
inline const QString DismantleShort = QStringLiteral("拆卸货品库存量不够!");
inline const QString DeleteShort = QStringLiteral("库存小于商品数量，不可删除！");
inline const QString Issued = QStringLiteral("商品已出库，不可删除！");
inline const QString Saved = QStringLiteral("数据保存完毕!");
inline const QString Failed = QStringLiteral("数据保存失败!");
inline const QString SaveQuestion = QStringLiteral("单据发生变化，是否保存？");
inline const QString AssembleText = QStringLiteral("商品组装");
inline const QString DismantleText = QStringLiteral("商品拆卸");
// "货品" + name + "库存量不够!"
QString ComponentShort(const QString& productName);
} // namespace AssembleBillText

inline constexpr int AssembleBillCounter = 12;
inline const QString AssembleBillPrefix = QStringLiteral("ZZ-");

// An assembly or dismantling bill's rules and storage, without widgets. A
// component moves header quantity x line quantity (out to assemble, in to
// dismantle) at its unit price; the assembled product moves the header
// quantity the other way at the header cost. The movements go through the
// main window's hook, which draws outgoing rows on batches and books them at
// once: the bill has no audit.
class AssembleBillDocument {
public:
    explicit AssembleBillDocument(TdmPublic& dm);

    AssembleBillHeader header;
    DocumentLineList<tagRecPrdt> lines;
    bool isNew = true;

    // A new bill dated `today`: warehouse, product and the assemble flag stay.
    void clear(const QDate& today);
    QString NextNumber(const QDate& date) const;

    bool loadByNo(const QString& number);
    bool loadBySerial(qint64 serial);

    // The line interface of the editor (rows are visible rows).
    void addLine(const tagRecPrdt& line);
    bool changeLine(int row, const tagRecPrdt& line);
    void deleteLine(int row);

    // The quantity a component moves: header quantity x line quantity,
    // negative to assemble.
    double componentQuantity(const tagRecPrdt& line) const;
    Money total() const { return header.CostPrice.times(header.Quantity); }

    // The refusal of the stock test of a save, empty when the stock serves.
    // A stored bill's own movements count back first.
    QString CheckStock() const;
    // The refusal of a delete: taking the bill back must not leave any
    // product it brought in below zero.
    QString CheckDeleteStock() const;

    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);
    DocumentAction deleteAction(std::function<void()> afterDelete);

private:
    bool load(const QString& condition, const QVariant& key);
    // Stock of the product in the bill's warehouse, without this bill's own rows.
    double stockBefore(const QString& productId) const;
    bool checkSave();
    bool prepareSave();
    bool writeSave(DocumentController& controller);
    bool writeMovements();

    TdmPublic& m_dm;
    SerialBillNumber m_number;
};
