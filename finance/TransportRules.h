#pragma once

#include "core/documents/SettlementLinks.h"
#include "core/documents/StoredDocumentCheck.h"
#include "core/platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class TdmPublic;

// The periods the transport and expense lists offer.
enum class ListPeriod { Range, Day, Week, Month, Year, All };

struct SqlCondition {
    QString sql; // empty: no condition
    QVariantList values;
};

namespace TransportRules {

inline constexpr int TranPayCounter = 18;
inline constexpr int ClaimCounter = 19;

// Monday of the week a list shows for `today`; on a Sunday the week that
// starts the next day.
QDate WeekStart(const QDate& today);
// The condition on a date column for a period: Range from `from` to `to`,
// Day `from` alone, Week from WeekStart(today) for seven days, Month the
// month number of today in any year, Year today's year, All none.
SqlCondition PeriodCondition(ListPeriod period, const QString& column, const QDate& from,
                             const QDate& to, const QDate& today);

// A new transport record's number: counter row 18 advanced, "TR" + yymmdd of
// `day` + the counter; empty when the counter could not be drawn.
QString NewTranNo(TdmPublic& dm, const QDate& day);
// A new claim's number: counter row 19, "FY-" + yyyymmdd of `day` + "-" + the counter.
QString NewClaimNo(TdmPublic& dm, const QDate& day);

// The code-list entries of a kind (3 transport modes, 5 expense types,
// 7 freight settlement) in list order.
QStringList CodeList(TdmPublic& dm, int typeId);

// What refused a transport record, with its warning; None when it may be saved.
enum class TranField { None, Number, Fee, Quantity, Carrier, Store };
struct Refusal {
    TranField field = TranField::None;
    QString text;
};
// The checks of the editor's 确定: `loadedNo` is the number the record was
// shown with (a number left as it was is not looked up).
Refusal CheckTranBill(TdmPublic& dm, const TranBillRec& record, const QString& loadedNo);
// Inserts (empty ID; the new ID comes back in the record) or updates the
// record, with its log row, in one transaction. False when nothing was written.
// A stored record is first checked against what the window read (`stored`):
// one deleted or saved by another clerk since is refused, `change` saying why.
// Without `stored`, one deleted since is still refused (Deleted): its UPDATE
// finds no row.
bool SaveTranBill(TdmPublic& dm, TranBillRec& record, const StoredDocumentCheck* stored = nullptr,
                  StoredChange* change = nullptr);
// The stored row of a record (an empty key for a new one).
DocumentHeaderRow TranBillRow(const QString& id);
// Reads one record; false when it is gone.
bool LoadTranBill(TdmPublic& dm, const QString& id, TranBillRec* record);
// Deletes the records, each with its log row ("编号为" + ID), all or none.
bool DeleteTranBills(TdmPublic& dm, const QList<qint64>& ids);
// Flips the arrival flag: "1" becomes 0, anything else 1.
bool ToggleArrival(TdmPublic& dm, qint64 id);

// One expense claim as the entry dialog writes it.
struct Claim {
    QString number;
    QString type; // tabEarningType.ID
    int external = 0;
    QString unit;
    QDate date;
    QString man;
    QString description;
    QString fee; // as typed
};
enum class ClaimField { None, Number, Type, Fee };
struct ClaimRefusal {
    ClaimField field = ClaimField::None;
    QString text;
};
ClaimRefusal CheckClaim(TdmPublic& dm, const Claim& claim);
// Inserts the claim with state 0; false when nothing was written.
bool SaveClaim(TdmPublic& dm, const Claim& claim);
// Deletes the claims in any state, each with its log row, all or none.
bool DeleteClaims(TdmPublic& dm, const QList<qint64>& ids);

// A decision of the approval: state 1 approved, 2 rejected.
struct Decision {
    qint64 id = 0;
    int state = 0;
    QString remark;
};
// What became of the decisions.
enum class DecisionOutcome { Written, DecidedMeanwhile, Failed };
// Said when a claim was decided by someone else after the list was read.
inline const QString DecidedMeanwhileText =
    QStringLiteral("费用已被他人批示，请重新查看待批示的费用。");
// Writes every decision with the signer as Leader, all or none. Rows still
// at 0 are left out by the caller. A claim no longer undecided (another
// approval decided it since the list was read) writes none of them.
DecisionOutcome WriteDecisions(TdmPublic& dm, const QList<Decision>& decisions,
                               const QString& signer);

// A claim an expense bill may take in as a line.
struct ImportableClaim {
    qint64 id = 0;
    QString type;
    QString description;
    Money fee;
};
// Of the claims `ids`, those approved, of a known expense type and not yet
// taken into a bill, in the order of `ids`.
QList<ImportableClaim> ImportableClaims(TdmPublic& dm, const QList<qint64>& ids);

} // namespace TransportRules

class FooterGrid;
struct GridDesign;
// The footer sums of a list in one aggregate over its unordered statement;
// false (footers left as they are) when the query failed.
bool LoadListFooters(FooterGrid& grid, TdmPublic& dm, const QString& listStatement,
                     const QVariantList& values, const GridDesign& design);

// The rows of "费用统计表": amounts summed by a key, in the order the keys
// first occur in the list.
struct SummaryRow {
    QString key;
    Money amount;
};

struct SummaryKey {
    QString expression; // over the list's result columns, e.g. "q.FinFlag"
    // The shown key of a stored one; nullopt skips the rows.
    std::function<std::optional<QString>(const QString& stored)> name;
};

// Sums `amountField` of the list by the key in one grouped query over the
// list's statement (ordered by its `orderField`, a unique column), then joins
// keys that show the same name. False when the query failed.
bool SumByKey(TdmPublic& dm, const QString& listStatement, const QVariantList& values,
              const SummaryKey& key, const QString& amountField, const QString& orderField,
              QList<SummaryRow>* rows);

// Names of keys the summaries share.
namespace SummaryNames {
// "03月份" for a month number.
std::optional<QString> month(const QString& stored);
// The entry at a stored position of a code list; nullopt outside it.
std::function<std::optional<QString>(const QString&)> position(const QStringList& entries);
// The text for each listed stored value; nullopt for any other.
std::function<std::optional<QString>(const QString&)>
fixed(const QList<QPair<QString, QString>>& names);
} // namespace SummaryNames
