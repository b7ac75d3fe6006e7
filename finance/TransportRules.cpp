/*
 * Holds the database rules behind transport records and expense claims: numbering, period filters,
 * checks, saves, deletes, approval and import selection, plus list footers and grouped summaries.
 * Writes that touch several rows run inside one TransactionGuard and return before commit on the
 * first failure. Check functions return the first refused field with its warning. Save functions
 * parse the typed numbers again and refuse on their own, so a save does not depend on its check
 * having run. SumByKey groups in SQL and then merges rows by the names the SummaryNames helpers
 * give their keys.
 */
#include "finance/TransportRules.h"

#include "core/ledger/DocumentCounters.h"
#include "core/platform/CommonHelpers.h"
#include "core/platform/DataQuery.h"
#include "core/platform/DayBound.h"
#include "core/platform/DbConnection.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/GridDesign.h"
#include "core/widgets/NumberInput.h"

#include <QHash>

namespace {

// Converts the UTF-8 literals here to QString, as in the dialog.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Turns trimmed text into a 64-bit ID bound as a number. Text that is no number, such as a new
// record's empty ID, binds as SQL NULL. For example, " 42" gives 42 and "" gives a null QVariant.
QVariant idOrNull(const QString& id) {
    bool ok = false;
    const qint64 value = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(value) : QVariant();
}

// A quantity as typed: a number not below 0.
std::optional<Money> amountOf(const QString& text) {
    return NumberInput::parseNumber(text);
}

// A fee as typed: money, so whole cents, not below 0.
std::optional<Money> feeOf(const QString& text) {
    return NumberInput::parseCents(text);
}

// A record's fee: a stored one left unchanged keeps the places it was stored
// with (before typed fees were whole cents), so an unchanged save neither
// refuses nor rounds it.
std::optional<Money> feeOf(const TranBillRec& record) {
    return record.PayMoneyAsStored ? NumberInput::parseNumber(record.PayMoney)
                                   : feeOf(record.PayMoney);
}

// This order is the order of the values list in SaveTranBill and of the SET list in its UPDATE.
// LoadTranBill reads these columns from index 1, because it selects ID first.
const QString TranColumns =
    S("TranNo, TranUnitID, StoreID, RecDate, TranType, AcceptMan, GoWhere, TranMan, Tel, "
      "GoodNum, PayType, PayMoney, GoodDesc, Remark, FinFlag, todate");

// All deletes and their log rows share one transaction. The first failed delete returns before
// commit, and an empty id list just commits. table and caption come only from constants in this
// file.
bool deleteLogged(TdmPublic& dm, const QString& table, const QString& caption,
                  const QList<qint64>& ids) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    for (qint64 id : ids) {
        if (!dm.ExecSql(S("DELETE FROM ") + table + S(" WHERE ID = ?"), {id}))
            return false;
        dm.LogOperation(S("删除"), caption, S("编号为") + QString::number(id));
    }
    return guard.commit();
}

} // namespace

namespace TransportRules {

QDate WeekStart(const QDate& today) {
    // Monday 1 .. Sunday 7; a Sunday looks ahead to the coming week.
    const int weekday = today.dayOfWeek();
    // Example: a Wednesday (3) gives today minus 2 days, and a Sunday (7) gives the next day.
    return weekday == 7 ? today.addDays(1) : today.addDays(1 - weekday);
}

SqlCondition PeriodCondition(ListPeriod period, const QString& column, const QDate& from,
                             const QDate& to, const QDate& today) {
    // Every bounded period is half-open: it takes rows at or after the start and before the end.
    const QString range = column + S(" >= ? AND ") + column + S(" < ?");
    switch (period) {
    case ListPeriod::Range:
        // Range and Day take their upper bound from DayBound::endText of the last day.
        return {range, {from, DayBound::endText(to)}};
    case ListPeriod::Day:
        return {range, {from, DayBound::endText(from)}};
    case ListPeriod::Week: {
        const QDate start = WeekStart(today);
        // Seven days from the Monday, with the following Monday as the excluded bound.
        return {range, {start, start.addDays(7)}};
    }
    case ListPeriod::Month:
        // Matches by month number alone, so rows of that month in every year pass.
        return {S("MonthOf(") + column + S(") = ?"), {today.month()}};
    case ListPeriod::Year:
        return {range, {QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1)}};
    case ListPeriod::All:
        break;
    }
    // All, and any value the switch does not return for, give the empty condition, which callers
    // read as no condition.
    return {};
}

QString NewTranNo(TdmPublic& dm, const QDate& day) {
    BillNoStyle style;
    style.shortYear = true;
    style.dashes = false;
    return DrawBillNo(dm, TranPayCounter, S("TR"), day, style);
}

QString NewClaimNo(TdmPublic& dm, const QDate& day) {
    return DrawBillNo(dm, ClaimCounter, S("FY-"), day);
}

QStringList CodeList(TdmPublic& dm, int typeId) {
    DataQuery query(dm.acnDB);
    QStringList entries;
    if (TdmPublic::ExecQuery(
            query, S("SELECT MyCode FROM TabGramCode WHERE TypeID = ? ORDER BY RecordID ASC"),
            {typeId}, 1)) {
        for (; !query.eof(); query.next())
            entries << query.text(0);
    }
    return entries;
}

Refusal CheckTranBill(TdmPublic& dm, const TranBillRec& record, const QString& loadedNo) {
    // Checks run in this order and the first failure is returned, so an empty number is reported
    // before a bad fee or a missing carrier.
    const QString number = record.TranNo.trimmed();
    if (number.isEmpty())
        return {TranField::Number, S("编号不能为空!")};
    // A number left as loadedNo is not looked up. Otherwise BillNoFree gets the record's own ID so
    // the record does not clash with itself; a new record's empty ID binds as NULL.
    if (number != loadedNo.trimmed() &&
        !BillNoFree(dm, S("tabTranPay"), S("TranNo"), number, S("ID"), idOrNull(record.ID)))
        return {TranField::Number, S("编号不能重复!")};
    if (!feeOf(record))
        return {TranField::Fee, S("数值非法!")};
    // A quantity that is no number cannot be stored; it is refused like the fee.
    if (!amountOf(record.GoodNum))
        return {TranField::Quantity, S("数值非法!")};
    if (record.TranUnitID.trimmed().isEmpty())
        return {TranField::Carrier, S("请选择承运商!")};
    if (record.StoreID.trimmed().isEmpty())
        return {TranField::Store, S("请选择出货的仓库!")};
    return {};
}

DocumentHeaderRow TranBillRow(const QString& id) {
    return {S("tabTranPay"), S("ID"), id.trimmed()};
}

bool SaveTranBill(TdmPublic& dm, TranBillRec& record, const StoredDocumentCheck* stored,
                  StoredChange* change) {
    // Parsed again here, so a save called without CheckTranBill still refuses text that is no
    // number.
    const std::optional<Money> quantity = amountOf(record.GoodNum);
    const std::optional<Money> fee = feeOf(record);
    if (!quantity || !fee)
        return false;
    const QVariantList values{record.TranNo.trimmed(),
                              idOrNull(record.TranUnitID),
                              idOrNull(record.StoreID),
                              record.RecDate.date(),
                              record.TranType,
                              record.AcceptMan,
                              record.GoWhere,
                              record.TranMan,
                              record.Tel,
                              quantity->toVariant(),
                              record.PayType,
                              fee->toVariant(),
                              record.GoodDesc,
                              record.Remark,
                              record.FinFlag,
                              record.ToDate.date()};
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return false;
    // An empty ID means insert; any other ID means an update of that row.
    const bool isNew = record.ID.trimmed().isEmpty();
    // Checked again inside the transaction; the unique index turns away the
    // rare save that passes both checks at the same moment.
    if (!BillNoFree(dm, S("tabTranPay"), S("TranNo"), record.TranNo.trimmed(), S("ID"),
                    idOrNull(record.ID)))
        return false;
    QString id = record.ID;
    if (isNew) {
        DataQuery query(dm.acnDB);
        if (!TdmPublic::ExecQuery(query,
                                  S("INSERT INTO tabTranPay (") + TranColumns +
                                      S(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                        "?) RETURNING ID"),
                                  values, 1) ||
            query.eof())
            return false;
        id = query.text(0);
        dm.LogOperation(S("增加"), S("编辑运输记录"), S("增加运输单 ") + record.TranNo.trimmed());
    } else {
        // With stored given, a record changed or deleted since it was read is refused before any
        // UPDATE, and the reason goes to change when that is given.
        if (stored) {
            const StoredChange found = stored->recheck(dm, TranBillRow(record.ID));
            if (change)
                *change = found;
            if (found != StoredChange::None)
                return false;
        }
        QVariantList update = values;
        update << idOrNull(record.ID);
        if (!dm.ExecSql(S("UPDATE tabTranPay SET TranNo = ?, TranUnitID = ?, StoreID = ?, "
                          "RecDate = ?, TranType = ?, AcceptMan = ?, GoWhere = ?, TranMan = ?, "
                          "Tel = ?, GoodNum = ?, PayType = ?, PayMoney = ?, GoodDesc = ?, "
                          "Remark = ?, FinFlag = ?, todate = ? WHERE ID = ?"),
                        update))
            return false;
        // No row updated: another clerk deleted the record since it was read.
        if (dm.qryCom1.rowsAffected() == 0) {
            if (change)
                *change = StoredChange::Deleted;
            return false;
        }
        dm.LogOperation(S("修改"), S("编辑运输记录"), S("修改运输单 ") + record.TranNo.trimmed());
    }
    if (!guard.commit())
        return false;
    // Copied only after commit, so a failed save leaves the record's ID, empty for a new one, as
    // it was for another try.
    record.ID = id;
    return true;
}

bool LoadTranBill(TdmPublic& dm, const QString& id, TranBillRec* record) {
    DataQuery query(dm.acnDB);
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ID, ") + TranColumns + S(" FROM tabTranPay WHERE ID = ?"),
                              {idOrNull(id)}, 1) ||
        query.eof())
        return false;
    // Fills a local record and copies it out only when the row was found, so a missing row leaves
    // *record untouched.
    TranBillRec r;
    r.ID = query.text(0);
    r.TranNo = query.text(1);
    r.TranUnitID = query.text(2);
    r.StoreID = query.text(3);
    r.RecDate = query.dateTime(4);
    r.TranType = query.integer(5);
    r.AcceptMan = query.text(6);
    r.GoWhere = query.text(7);
    r.TranMan = query.text(8);
    r.Tel = query.text(9);
    // The quantity is shown with two places.
    r.GoodNum = query.money(10).toString(2);
    r.PayType = query.integer(11);
    r.PayMoney = query.money(12).toEditText();
    // Marks the fee as stored, so feeOf(record) parses it with parseNumber rather than parseCents
    // and an unchanged save keeps its places.
    r.PayMoneyAsStored = true;
    r.GoodDesc = query.text(13);
    r.Remark = query.text(14);
    r.FinFlag = query.integer(15);
    r.ToDate = query.dateTime(16);
    *record = r;
    return true;
}

bool DeleteTranBills(TdmPublic& dm, const QList<qint64>& ids) {
    return deleteLogged(dm, S("tabTranPay"), S("运输管理"), ids);
}

bool ToggleArrival(TdmPublic& dm, qint64 id) {
    // The CASE maps only 1 to 0; 0, NULL or any other value becomes 1.
    return dm.ExecSql(S("UPDATE tabTranPay SET isto = CASE WHEN isto = 1 THEN 0 ELSE 1 END "
                        "WHERE ID = ?"),
                      {id});
}

ClaimRefusal CheckClaim(TdmPublic& dm, const Claim& claim) {
    const QString number = claim.number.trimmed();
    if (number.isEmpty())
        return {ClaimField::Number, S("编号不能为空!")};
    // Claims are only inserted, so no own ID is excluded from the lookup.
    if (!BillNoFree(dm, S("tabTransport"), S("TranBillNo"), number))
        return {ClaimField::Number, S("编号不能重复!")};
    if (claim.type.isEmpty())
        return {ClaimField::Type, S("请选择费用类型!")};
    if (!feeOf(claim.fee))
        return {ClaimField::Fee, S("数值非法!")};
    return {};
}

bool SaveClaim(TdmPublic& dm, const Claim& claim) {
    const std::optional<Money> fee = feeOf(claim.fee);
    if (!fee)
        return false;
    // A new claim starts undecided (FinFlag 0) with empty Leader, Remark and EarningNo.
    // ImportableClaims reads the empty EarningNo as not yet taken into a bill. ExpFlag takes the
    // external flag.
    return dm.ExecSql(S("INSERT INTO tabTransport (TranBillNo, ExpType, ExpFlag, TranUnit, "
                        "RecDate, ManName, GoodDesc, TranFee, FinFlag, Leader, Remark, "
                        "EarningNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', '')"),
                      {claim.number.trimmed(), claim.type, claim.external, claim.unit, claim.date,
                       claim.man, claim.description, fee->toVariant()});
}

bool DeleteClaims(TdmPublic& dm, const QList<qint64>& ids) {
    return deleteLogged(dm, S("tabTransport"), S("费用管理"), ids);
}

DecisionOutcome WriteDecisions(TdmPublic& dm, const QList<Decision>& decisions,
                               const QString& signer) {
    TransactionGuard guard(dm.acnDB);
    if (!guard.begun())
        return DecisionOutcome::Failed;
    for (const Decision& decision : decisions) {
        // Only an undecided claim takes a decision: a stale list never
        // overwrites one already made (and perhaps paid).
        if (!dm.ExecSql(S("UPDATE tabTransport SET FinFlag = ?, Remark = ?, Leader = ? "
                          "WHERE ID = ? AND FinFlag = 0"),
                        {decision.state, decision.remark, signer, decision.id}))
            return DecisionOutcome::Failed;
        // The count comes from the last UPDATE through qryCom1. None means the claim was already
        // decided or is gone, and rollback undoes the decisions this call already wrote. Example:
        // deciding claims 5 and 7, where 7 was approved since, leaves 5 undecided too.
        if (dm.qryCom1.rowsAffected() < 1) {
            guard.rollback();
            return DecisionOutcome::DecidedMeanwhile;
        }
    }
    // An empty list writes nothing, commits and gives Written.
    return guard.commit() ? DecisionOutcome::Written : DecisionOutcome::Failed;
}

QList<ImportableClaim> ImportableClaims(TdmPublic& dm, const QList<qint64>& ids) {
    QHash<qint64, ImportableClaim> found;
    // An empty list would build "IN ()", so it returns before querying.
    if (ids.isEmpty())
        return {};
    QStringList markers;
    QVariantList values;
    // Adds one placeholder per ID, bound in the same order.
    for (qint64 id : ids) {
        markers << S("?");
        values << id;
    }
    DataQuery query(dm.acnDB);
    // The join drops claims whose ExpType has no tabEarningType row, and COALESCE counts a NULL
    // EarningNo as empty.
    if (!TdmPublic::ExecQuery(
            query,
            S("SELECT t.ID, t.ExpType, t.GoodDesc, t.TranFee FROM tabTransport t JOIN "
              "tabEarningType e ON e.ID = t.ExpType WHERE t.FinFlag = 1 AND "
              "COALESCE(t.EarningNo, '') = '' AND t.ID IN (") +
                markers.join(S(", ")) + S(")"),
            values, 1))
        return {};
    for (; !query.eof(); query.next())
        found.insert(query.int64(0),
                     {query.int64(0), query.text(1), query.text(2), query.money(3)});
    QList<ImportableClaim> claims;
    // Rows come back in no set order. Walking ids restores the caller's order and drops IDs that
    // did not qualify. Example: ids 9, 4, 6 with 4 and 9 found give 9 then 4. An ID listed twice
    // appears twice.
    for (qint64 id : ids) {
        if (found.contains(id))
            claims << found.value(id);
    }
    return claims;
}

} // namespace TransportRules

bool LoadListFooters(FooterGrid& grid, TdmPublic& dm, const QString& listStatement,
                     const QVariantList& values, const GridDesign& design) {
    QList<int> sums;
    DataQuery query(dm.acnDB);
    // AggregateStatement builds one query over the list statement and fills sums with the footer
    // columns. The value for sums[i] is read from result column i+1, and column 0 is not read
    // here.
    if (!TdmPublic::ExecQuery(query, AggregateStatement(listStatement, design, &sums), values, 1) ||
        query.eof())
        return false;
    for (int i = 0; i < sums.size(); ++i)
        grid.setSummaryValue(sums[i], query.money(i + 1).toVariant());
    return true;
}

bool SumByKey(TdmPublic& dm, const QString& listStatement, const QVariantList& values,
              const SummaryKey& key, const QString& amountField, const QString& orderField,
              QList<SummaryRow>* rows) {
    // Cleared first, so a failed query leaves no rows.
    rows->clear();
    DataQuery query(dm.acnDB);
    // Grouping by the key in SQL and ordering by each group's smallest orderField puts groups in
    // the order their key first occurs in the list.
    if (!TdmPublic::ExecQuery(query,
                              S("SELECT ") + key.expression + S(", SUM(q.") + amountField +
                                  S(") FROM (") + listStatement + S(") q GROUP BY ") +
                                  key.expression + S(" ORDER BY MIN(q.") + orderField + S(")"),
                              values, 1))
        return false;
    QHash<QString, int> at;
    for (; !query.eof(); query.next()) {
        // Without a name function, the stored key text is the shown name. A nullopt name drops
        // that group.
        const std::optional<QString> name =
            key.name ? key.name(query.text(0)) : std::optional<QString>(query.text(0));
        if (!name)
            continue;
        const Money amount = query.money(1);
        // Different stored keys that show the same name add into the row of the first one. For
        // example, two stored values that fixed maps to one text share a row.
        if (at.contains(*name)) {
            (*rows)[at.value(*name)].amount += amount;
        } else {
            at.insert(*name, int(rows->size()));
            rows->append({*name, amount});
        }
    }
    return true;
}

namespace SummaryNames {

std::optional<QString> month(const QString& stored) {
    bool ok = false;
    // "3" gives "03月份" and "12" gives "12月份"; text that is not an integer gives nullopt.
    const int number = stored.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + S("月份");
}

std::function<std::optional<QString>(const QString&)> position(const QStringList& entries) {
    // The entries are captured by value, so the function outlives the caller's list. Example: with
    // three entries, "2" gives the third, while "3" or "-1" gives nullopt.
    return [entries](const QString& stored) -> std::optional<QString> {
        bool ok = false;
        const int at = stored.toInt(&ok);
        if (!ok || at < 0 || at >= entries.size())
            return std::nullopt;
        return entries.at(at);
    };
}

std::function<std::optional<QString>(const QString&)>
fixed(const QList<QPair<QString, QString>>& names) {
    return [names](const QString& stored) -> std::optional<QString> {
        // The first pair whose value equals the stored text exactly wins; nothing is trimmed.
        for (const auto& [value, text] : names) {
            if (value == stored)
                return text;
        }
        return std::nullopt;
    };
}

} // namespace SummaryNames
