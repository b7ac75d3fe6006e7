#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/SerialPagedRules.h"
#include "core/ledger/MyDataStruct.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class TdmPublic;

// The header of a bill of materials (TabGroupMaterial).
struct PMBillHeader {
    QString MaterialID; // empty until stored
    QString MaterialNo;
    QString MaterialGroup; // the bill's name
    QString Remark;
    QString WholeNo;
    QString ProductNo;   // the finished product's number
    QString ProductText; // its name (size), as the product box shows it
};

namespace PMBillText {
inline const QString NoProduct = QStringLiteral("商品名称千万不能为空！真的！不骗你！");
inline const QString NoName = QStringLiteral("名称不能为空！");
inline const QString NoNumber = QStringLiteral("编号不能为空！");
inline const QString SameProduct = QStringLiteral("已有相同的商品物料！请重输！");
inline const QString Duplicate = QStringLiteral("已有相同的物料单号，请重输！");
// A product cannot be made of itself, directly or through a material's own bill.
inline const QString OwnProduct = QStringLiteral("组装商品不能作为自身的物料！");
inline const QString SaveQuestion = QStringLiteral("物料单发生变化，是否保存？");
inline const QString DeleteQuestion = QStringLiteral("是否确认删除物料组单号为: ");
inline const QString NewStatus = QStringLiteral("状态: 新建物料单");
inline const QString Failed = QStringLiteral("数据保存失败!");
} // namespace PMBillText

inline constexpr int PMBillCounter = 26;
inline const QString PMBillPrefix = QStringLiteral("WL-");

// A finished product's bill of materials, without widgets: each line names a
// material and the whole quantity one piece takes. A save or delete is one
// transaction; the serials of the bill and its new rows are drawn before it.
class PMBillDocument {
public:
    explicit PMBillDocument(TdmPublic& dm);

    PMBillHeader header;
    DocumentLineList<tagRecPrdt> lines;
    bool isNew = true;

    void clear(const QDate& today);
    // From the header, so a bill whose lines were all deleted still shows.
    bool loadByNo(const QString& number);
    bool loadBySerial(qint64 serial);

    // The finished product's display text: name (size).
    static QString productText(const QString& name, const QString& specs);

    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload);
    DocumentAction deleteAction(std::function<void()> afterDelete);

private:
    bool load(const QString& condition, const QVariant& key);
    bool checkSave();
    // Whether the bill's lines lead back to its own product, through the
    // other products' stored bills; nullopt when it cannot be read.
    std::optional<bool> listsOwnProduct() const;
    bool prepareSave();
    bool writeSave(DocumentController& controller);

    TdmPublic& m_dm;
    SerialBillNumber m_number;
    qint64 m_firstRowSerial = 0;
};
