#pragma once

#include "core/platform/Money.h"

#include <QList>
#include <QString>

// Plain records passed between the document windows and the ledger routines.
// Identifiers travel as decimal texts, dates as "yyyy-mm-dd" texts, amounts as
// Money and stock quantities as doubles.

// One posting line of the cash and bank ledger (TabMoney: the ID is a tabBank
// ID) or of the advance-balance ledger (tabRemain: the ID is a tabClient ID).
struct MoneyRec {
    QString ID;
    QString RecDate;
    QString Remark;
    Money SNumber; // signed: money in is positive
    QString WinFlag;
    QString WholeNo;
    QString Extra; // carried for the caller; the postings never read it
};

// Edit states of every in-memory line list of the document windows. Lists
// show and total only lines below Deleted; saving inserts New, updates
// Changed, deletes Deleted and leaves Loaded alone.
namespace LineState {
inline constexpr int Loaded = 0;
inline constexpr int New = 1;
inline constexpr int Changed = 2;
inline constexpr int Deleted = 3;
} // namespace LineState

// One stock line of a document as its window keeps it (a TabStoreDuct row).
struct StoreDuctRecord {
    QString ID; // empty for a line not yet written
    qint32 EditState = LineState::Loaded;
    QString Pid;
    QString PlaceId;
    QString Ductid;
    QString ProductNO;   // display only
    QString ProductName; // display only
    QString specs;       // display only
    QString CUnit;
    QString itemNo;
    QString RecDate;
    QString Remark;
    double Snumber = 0; // positive in, negative out
    Money Uprice;
    Money Rebate; // price multiplier, 1 = full price
    Money TaxRate;
    Money CostPrice;
    Money costMoney; // signed like the quantity
    Money TotMoney;  // signed like the quantity
    QString cDefine;
    QString PriorSubID; // "-1" for none
    QString PriorNo;
    double ReturnedNum = 0;
    QString WinFlag;
    QString WholeNo;
    QString BillNO;
    double batrefNum = 0; // issued from this line, as loaded
    QString cBatch;
    QString BatDate;
    QString batrefID; // the batch row this line draws on; "-1" for none
    Money Number1;    // quantity in the product's second unit
    double LoadedSnumber = 0;
};

// A window's lines; the list owns its records, so emptying it frees them.
using StoreDuctRecordList = QList<StoreDuctRecord>;

// A stock movement that the assembly and production bills hand to the main
// window (StoreDuctHook) instead of writing it themselves.
struct StoreDuctRec {
    QString PlaceID;
    QString DuctID;
    QString RecDate;
    QString Remark; // "商品组装" or "商品拆卸"
    QString BillNo;
    Money CostPrice;
    Money SNumber; // positive in, negative out
    QString WinFlag;
    QString WholeNo;
    Money CostMoney;
    QString CUnit;
};

// One line of the assembly bill and its editor, a counted batch of the stock
// count, or a material of a bill of materials: each uses the fields it needs.
struct tagRecPrdt {
    QString ID; // stored row (tabAssemble.ID); empty for a new line
    QString BillNo;
    // Edit state of the assembly and bill-of-materials lines; the stock
    // count keeps ProFlag here (1: built for one chosen product).
    qint32 EditState = LineState::New;
    QString PlaceID;
    QString PlaceName;
    QString specs;
    QString ProductID;
    QString ProductNO;
    QString ProductName;
    QString CUnit;
    QString batrefID; // the counted batch row (stock count)
    QString cBatch;
    QString BatDate;
    Money Uprice; // unit price; the batch's cost price in a count
    Money Amount; // price x quantity; the difference money in a count
    Money LoadedAmount;
    double Quantity = 0; // component quantity; the book quantity in a count
    QString LoadedPlaceID;
    QString LoadedProductID;
    double LoadedQuantity = 0;
    QString HeadPlaceID;
    QString HeadProductID;
    QString LoadedHeadPlaceID;
    QString LoadedHeadProductID;
    double MasterNumber = 0; // master quantity; the difference in a count
    double LoadedMasterNumber = 0;
    double Counted = -1; // counted quantity; -1: not counted
    double LoadedCounted = -1;
    // Bill of materials.
    QString BillID;
    QString BillName;
    QString Remark;
    QString BillWholeNo;
    QString RowWholeNo;
};

// The edit-state rules shared by every line list (any record with EditState).
namespace LineList {

// List index of the n-th visible line (state below Deleted); -1 when none.
template <class List> qsizetype indexOfRow(const List& list, qsizetype row) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].EditState < LineState::Deleted && row-- == 0)
            return i;
    }
    return -1;
}

template <class List> qsizetype visibleCount(const List& list) {
    qsizetype count = 0;
    for (const auto& line : list)
        count += line.EditState < LineState::Deleted ? 1 : 0;
    return count;
}

// A changed line is updated on save, unless it was never written.
template <class Record> void markChanged(Record& line) {
    if (line.EditState != LineState::New)
        line.EditState = LineState::Changed;
}

// A new line simply goes; a written one is kept, marked for deletion on save.
template <class List> void deleteLine(List& list, qsizetype index) {
    if (index < 0 || index >= list.size())
        return;
    if (list[index].EditState == LineState::New)
        list.removeAt(index);
    else
        list[index].EditState = LineState::Deleted;
}

} // namespace LineList

// Empties a window's line list (the records go with it).
template <class List> void FreeRecordList(List& list) {
    list.clear();
}
