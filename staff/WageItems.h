#pragma once

#include "core/platform/Money.h"
#include "staff/WageFormula.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class TdmPublic;

// The wage sheet's shape without widgets: its items (each one column of
// TabSalary, tabSaleRptSub and the stand-in TabSalaryEx), the grades, the
// commission table and the stored algorithms. Every change is one
// transaction with its operation-log row: a failure leaves tables and
// definitions as they were.
namespace WageItems {

inline const QString ItemsCaption = QStringLiteral("工资项定义");
inline const QString GradesCaption = QStringLiteral("工资级别定义");
inline const QString AlgorithmsCaption = QStringLiteral("工资算法定义");
inline const QString CommissionCaption = QStringLiteral("销售提成定义");
inline constexpr int AlgorithmCounter = 17;

struct TSalaryDef {
    QString ID;
    QString fldName;
    int fldType = 0;
    QString Remark;
    int MayModify = 0;
    bool IsVisiable = true;
};

QList<TSalaryDef> LoadSalaryItems(TdmPublic& dm);
// Saved report lines exist: the sheet's shape is then locked.
bool reportsSaved(TdmPublic& dm);
bool nameInUse(TdmPublic& dm, const QString& name);

using WageFormula::columnKey;
using WageFormula::ColumnNameBytes;
// The item (or the sheet's own column) the database could not keep apart
// from `name`; empty when there is none. `ownId`: the item being renamed.
QString indistinctFrom(TdmPublic& dm, const QString& name, const QString& ownId = {});
// Why a name cannot be an item's, for the clerk; empty when it can.
QString nameFault(const QString& name);
// Why an item read back from the set (a restored backup, a set from another
// machine) stays out of the sheet, naming it and how to remove it; empty
// when it passed the editor's check.
QString storedItemFault(const WageFormula::StoredItem& item);

enum class Outcome { Done, InvalidName, Duplicate, Indistinct, Failed };

Outcome addItem(TdmPublic& dm, const QString& name, WageFormula::ItemType type,
                const QString& remark, bool visible);
// Renames (values kept), retypes (the column comes back last, its values
// zero), or only rewrites remark and visibility when neither changed. An
// item without a column of its own (one left out when read back) gets a new
// one under its new name.
Outcome changeItem(TdmPublic& dm, const TSalaryDef& item, const QString& name,
                   WageFormula::ItemType type, const QString& remark, bool visible);
// Drops only the item's own columns (`WageFormula::ownColumn`): an item left
// out as alike to another or to the sheet's own columns takes none with it.
bool deleteItem(TdmPublic& dm, const TSalaryDef& item);
bool setVisible(TdmPublic& dm, const QString& id, bool visible);

struct Grade {
    QString name;
    QString remark;
    bool commission = false;
};
QList<Grade> loadGrades(TdmPublic& dm);
// Rewrites grades 1..n in the given order; a grade's number is its position.
// The log row (kind, remark) is written with it.
bool storeGrades(TdmPublic& dm, const QList<Grade>& grades, const QString& logKind,
                 const QString& logRemark);

struct Column {
    int id = 0;
    QString name;
};
// TabRule row 0 and every grade with department commission, in key order.
QList<Column> commissionColumns(TdmPublic& dm);
QList<Column> products(TdmPublic& dm);
// (product ID, column TypeID) -> amount.
using Commissions = QMap<QPair<int, int>, Money>;
Commissions loadCommissions(TdmPublic& dm);
bool storeCommissions(TdmPublic& dm, const Commissions& amounts);

struct Algorithm {
    int id = 0;
    QString name;
    QString text; // quotes restored
    int flag = 0;
};
QList<Algorithm> loadAlgorithms(TdmPublic& dm);

struct AlgorithmSave {
    bool stored = false;
    bool tooLong = false; // the whole text exceeds its column
    WageFormula::CheckResult check;
    int id = 0;
};
// Checks the text and, when it passes, stores its statements and its row in
// one transaction. `id` 0 draws a new number from counter row 17.
AlgorithmSave saveAlgorithm(TdmPublic& dm, int id, const QString& oldName, const QString& name,
                            const QString& text);
// Deletes the algorithm with its statements.
bool deleteAlgorithm(TdmPublic& dm, const Algorithm& algorithm);

} // namespace WageItems
