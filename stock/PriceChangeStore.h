#pragma once

#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class TdmPublic;

// One line of a re-pricing bill in memory (tabPriceControl row).
struct tabRecPriceControl {
    int ID = 0;        // 0 for a new line
    int EditState = 0; // 0 loaded, 1 new, 2 changed, 3 deleted
    QString PrcNo;
    int ProductID = 0;
    QString ProductNo;
    QString ProductName;
    QString Specs;
    QString Unit;
    Money Quantity; // on hand when the line was written
    Money CurCost;
    Money SellPrice;
    Money NewCost;
    int WholeNo = 0;
};
using PriceLineList = QList<tabRecPriceControl>;

// The header values every line of a re-pricing bill repeats.
struct PriceBillHeader {
    QString prcNo;
    QDate date;
    QString manId = QStringLiteral("-1");
    QString remark;
    QString wholeNo; // empty for a new bill until the save draws it
};

// The store of the re-pricing bill: tabPriceControl rows sharing a number,
// each with a quantity-0 cost line (kind 23) in the stock ledger that moves
// the product's stock value by (new cost - current cost) x quantity.
namespace PriceChangeStore {

inline constexpr int NumberCounter = 29;
inline constexpr int CostLineKind = 23;

// Deleted: a stored bill another clerk deleted since it was read.
enum class SaveResult { Saved, EmptyNumber, NumberTaken, Failed, Deleted };

// Saves a bill: a new one (`isNew`) draws its serial and advances counter
// row 29 once per new line before its transaction; inside it the number is
// checked, the lines are written by their states with their cost lines, each
// product's cost is settled (through the stock value when it had stock, else
// set to the new cost, or back to the old one for a deleted line) and the
// header values go to every row of the number. Nothing is written unless all
// of it is. The header's serial is filled in for a new bill.
SaveResult Save(TdmPublic& dm, PriceBillHeader& header, bool isNew, const PriceLineList& lines);
// The same in the pieces a document window's save runs: the checks before it
// (number given, and free for a new bill), the counters drawn before its
// transaction, and the writes inside it (NumberTaken or Failed doom it).
SaveResult Validate(TdmPublic& dm, const PriceBillHeader& header, bool isNew);
bool DrawCounters(TdmPublic& dm, PriceBillHeader& header, bool isNew, const PriceLineList& lines);
SaveResult Write(TdmPublic& dm, const PriceBillHeader& header, bool isNew,
                 const PriceLineList& lines);

// Deletes the bill's rows and cost lines and settles its products' costs in
// one transaction.
bool Delete(TdmPublic& dm, const QString& prcNo);

struct LoadedBill {
    int firstId = 0;
    PriceBillHeader header;
    PriceLineList lines;
};
// The bill of a number with its lines (state 0); nullopt when there is none
// or it cannot be read.
std::optional<LoadedBill> Load(TdmPublic& dm, const QString& prcNo);

// A line may be changed or deleted only while no re-pricing of its product
// has a greater serial.
bool IsLatest(TdmPublic& dm, int productId, int wholeNo);

// "重新计算成本": the cost price of every product from its stock on hand
// (value over quantity, as DuctChangedHook sets it), in one statement; a
// product without stock keeps its cost. False (nothing changed) when it failed.
bool RecalcCosts(TdmPublic& dm);
// "重新计算毛利": every sales line takes its product's cost price.
bool RecalcSaleCosts(TdmPublic& dm, const std::function<void()>& step = {});
// How many products the two tools step through.
int ProductCount(TdmPublic& dm);

} // namespace PriceChangeStore
