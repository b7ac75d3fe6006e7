#pragma once

#include "core/documents/DocumentLineList.h"
#include "core/documents/EarningLine.h"
#include "core/documents/FinanceBillRules.h"
#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TdmPublic;

// The expense lines of an allocation are the income and expense lines the
// line editor fills (TabAllocateSub rows).
using AllocateLine = EarnSub;
using AllocateLineList = QList<AllocateLine>;

struct AllocateHeader {
    int id = 0; // 0 for a new bill
    QString allNo;
    QDate date;
    qint64 placeId = 0;
    qint64 productId = 0;
    qint64 loadedProductId = 0; // the product the bill was loaded with (0: none)
    QString manId;
    QString remark;
    QString wholeNo; // empty for a new bill until the save draws it
};

// The store of the expense allocation: a TabAllocate header, its lines and
// one quantity-0 cost line (kind 22) that adds the total to the product's
// stock value.
namespace AllocateStore {

inline constexpr int NumberCounter = 22;
inline constexpr int CostLineKind = 22;

// The bill's total: the lines not deleted; a line below 0 counts 0.
Money Total(const AllocateLineList& lines);

// Deleted: a stored allocation another clerk deleted since it was read.
enum class SaveResult { Saved, EmptyNumber, NumberTaken, NoPlace, NoProduct, Failed, Deleted };

// The checks before a save, in the order the window asks them: number,
// number not yet used by another bill (a new one), warehouse, product.
// Saved when all pass.
SaveResult Validate(TdmPublic& dm, const AllocateHeader& header, bool isNew);
// A new bill's serial and counter row 22, drawn before the save's
// transaction. False when refused.
bool DrawCounters(TdmPublic& dm, AllocateHeader& header);
// Inside the caller's transaction: the number checked again, header, lines
// by state, the cost line replaced, the cost of the product (and of the one
// it was loaded with, when changed) settled through its stock value. Fills in
// a new bill's ID. NumberTaken or Failed doom the transaction.
SaveResult Write(TdmPublic& dm, AllocateHeader& header, bool isNew, const AllocateLineList& lines);
// The three in one transaction. A save that lost the number to another at
// the same moment answers NumberTaken and leaves nothing behind.
SaveResult Save(TdmPublic& dm, AllocateHeader& header, bool isNew, const AllocateLineList& lines);

struct LoadedAllocation {
    AllocateHeader header;
    QString placeName;
    QString productName;
    Money total;
    AllocateLineList lines;
};
std::optional<LoadedAllocation> Load(TdmPublic& dm, const QString& allNo);

// Deletes header, lines and cost line and settles the product's cost.
bool Delete(TdmPublic& dm, const QString& allNo);

} // namespace AllocateStore

// The expense allocation as its window keeps and saves it, with the rules of
// the finance bills over the store above: the checks in the store's order,
// the counters drawn before the save, the write inside it.
class AllocateDocument : public FinanceBillRules {
public:
    explicit AllocateDocument(TdmPublic& dm);

    AllocateHeader header;
    DocumentLineList<EarnSub> lines;
    // Of the stored bill last read.
    QString placeName;
    QString productName;

    enum class Field { None, Number, Place, Product };

    // A fresh bill: no ID, serial or lines; the chosen warehouse and product stay.
    void clear();
    bool loadByNo(const QString& number) override;
    DocumentHeaderRow storedRow() const override {
        return {QStringLiteral("TabAllocate"), QStringLiteral("ID"),
                isNew || header.id == 0 ? QString() : QString::number(header.id),
                QStringLiteral("SELECT * FROM TabAllocateSub WHERE AllID = ? ORDER BY ID")};
    }
    // Asks first, then deletes the bill and settles the product's cost.
    DocumentAction deleteAction(std::function<void()> afterDelete);

protected:
    bool checkSave() override;
    bool prepareSave() override;
    bool writeSave(DocumentController& controller) override;
    void reloadSaved() override { loadByNo(header.allNo); }
};
