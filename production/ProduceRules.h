#pragma once

#include "core/documents/DocumentController.h"
#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

class TdmPublic;

// The header of a production bill (TabWork) as the window edits it.
struct ProduceHeader {
    QString WorkId; // empty until stored
    QString WorkNo;
    QDate WorkDate;
    QString StepName;
    QString StepId; // TabWorkProcedure.Id
    Money PieceRate;
    QString ProductId; // tabProduct.ID of the finished product
    QString ProductNo;
    QString ProductName;
    QString Specs; // written to ColorStr
    QString QuantityText;
    QString ManId;
    QString ManName;
    QString PlaceId;
    QString PlaceName;
    QString Remark;
    bool Dismantle = false;
    QString WholeNo;
    int SavedQuantity = 0; // the quantity as last loaded or saved
};

// One material of the bill: the bill of materials times the quantity.
struct ProduceMaterial {
    QString ProductId;
    QString ProductNo;
    QString ProductName;
    QString CUnit;
    QString Specs;
    Money CostPrice;
    qint64 PerPiece = 0;
    qint64 Quantity = 0;
    Money amount() const { return CostPrice.times(double(Quantity)); }
};

// One line of the stock check's message; `counts` lines stop the save.
struct ProduceStockMessage {
    QString text;
    bool counts = true;
};

namespace ProduceText {
inline const QString NoNumber = QStringLiteral("生产单号不能为空！");
inline const QString Duplicate = QStringLiteral("已有相同的生产单号，请重输！");
inline const QString BadQuantity = QStringLiteral("数量为非法数值！");
inline const QString NoPlace = QStringLiteral("请选择仓库！");
inline const QString NoStep = QStringLiteral("请选择工序！");
inline const QString NoProduct = QStringLiteral("请选择商品！");
inline const QString NoMan = QStringLiteral("请选择员工！");
inline const QString Issued = QStringLiteral("商品已出库，不可修改！");
// The batches no longer held what the check found: another bill took it meanwhile.
inline const QString Short = QStringLiteral("库存不足，生产单没有保存！");
inline const QString SaveQuestion = QStringLiteral("生产单发生变化，是否保存？");
inline const QString NewStatus = QStringLiteral("状态: 新建生产单");
inline const QString StoredStatus = QStringLiteral("状态:查阅历史");
inline const QString Failed = QStringLiteral("数据保存失败!");
inline const QString PromptTitle = QStringLiteral("系统提示！");
inline const QString AssembleText = QStringLiteral("商品组装");
inline const QString DismantleText = QStringLiteral("商品拆卸");
} // namespace ProduceText

inline constexpr int ProduceCounter = 27;
inline const QString ProducePrefix = QStringLiteral("SC-");

// A production bill's rules and storage, without widgets: one employee's
// piece work on a whole quantity of one product in one warehouse, assembled
// from its bill of materials (or dismantled into it). Saving writes the
// TabWork row, the bill's invoicing row and its stock rows (the product one
// way, each material the other) in one transaction.
class ProduceDocument {
public:
    explicit ProduceDocument(TdmPublic& dm);

    ProduceHeader header;
    QList<ProduceMaterial> materials;
    bool isNew = true;

    void clear(const QDate& today);
    QString NextNumber(const QDate& date) const;
    bool loadById(const QString& workId);

    // The step's product: its ID, name and size are read by number,
    // and the step row of that product gives step ID and piece rate.
    bool takeProduct(const QString& productNo);
    // The quantity, or nothing when it is not a whole number of at least 1.
    std::optional<int> quantity() const;
    // The materials for the quantity typed (none while it is not valid): a
    // stored bill of its stored product and quantity keeps those its rows
    // took, whatever its bill of materials says since; otherwise the bill of
    // materials times the quantity.
    bool buildMaterials();
    Money materialTotal() const;

    // The warehouse's check of the bill: its messages, counting or not.
    QList<ProduceStockMessage> CheckStock() const;

    // Called with the stock check's messages when there are any.
    using ShowMessages = std::function<void(const QList<ProduceStockMessage>&)>;
    DocumentAction saveAction(DocumentController& controller, std::function<void()> reload,
                              ShowMessages show);

private:
    bool readHeader(const QString& workId);
    bool checkSave(const ShowMessages& show);
    bool prepareSave();
    bool writeSave(DocumentController& controller);
    bool writeMovements(int quantity, const QString& unit);
    bool readTaken();
    bool keepsTaken() const;
    QMap<QString, qint64> savedMaterials() const;

    TdmPublic& m_dm;
    QString m_drawn;
    // The stored bill as its rows stand: what it took (or, dismantling,
    // brought in) of each material, where and which way.
    struct Stored {
        QString productId;
        QString placeId;
        bool dismantle = false;
        QList<ProduceMaterial> taken;
    } m_stored;
    struct Written {
        QString number;
        int quantity = 0;
        QString manName;
    } m_written;
};
